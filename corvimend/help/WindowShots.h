#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

/**
 * Pictures of the program's windows (the help's pictures, the gallery of every window): each
 * window is opened as the operator opens it, grabbed, and closed again. With no folder the
 * windows still open and close, and nothing is written.
 */
class TWindowShots
{
public:
    explicit TWindowShots(const QString &folder);

    /** Writes the window's picture as `file`; a picture that cannot be written is missing. */
    void save(QWidget *window, const QString &file);

    /**
     * Runs `open`, which shows a modal window, and once that window is up: `prepare` (a page
     * to show), the picture, `inside` (pictures of windows it opens), then closes it. A window
     * that never comes up is missing. An empty `file` names the picture after the window's
     * class, and a `file` that begins with "-" is put after the class name
     * ("-new.png": TfrmNewColor-new.png). Returns whether it came up.
     */
    bool shootModal(const std::function<void()> &open, const QString &file,
                    const std::function<void(QWidget *)> &prepare = {},
                    const std::function<void(QWidget *)> &inside = {});

    const QStringList &missing() const { return m_missing; }
    /**
     * What the pictured windows showed cut (corv::ui::CutTexts) or captioned otherwise than the
     * standard buttons are (corv::ui::OddCaptions), "window: text …".
     */
    const QStringList &cut() const { return m_cut; }
    void clearCut() { m_cut.clear(); }
    /** The class names of the windows grabbed so far. */
    const QStringList &seen() const { return m_seen; }

private:
    QString m_folder;
    QStringList m_missing;
    QStringList m_seen;
    QStringList m_cut;
};

/**
 * A fresh demo database `shop.fdb` of the organisation `org` in `folder`, and its settings file
 * Corvimend.ini; returns the settings file's path, or an empty string when the database could
 * not be made.
 */
QString CreateDemoSettings(const QString &folder, const QString &org);

/** Writes a settings file that opens the local database `database`. */
bool WriteLocalSettings(const QString &iniPath, const QString &database);

/** Signs the session in as the administrator with every right, as the pictures show it. */
void SignInAsAdministrator();
