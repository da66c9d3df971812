#pragma once

#include "common/GlobalPointer.h"

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QHelpEngine;
class QLineEdit;
class QTabWidget;

/** The namespace and folder of the program's pages inside the help collection. */
inline const QString HelpNamespace = QStringLiteral("ru.corvimend.help");
/** The address of a topic ("_docum_edit.htm") in the help collection. */
QUrl HelpTopicUrl(const QString &topic);

/** Shows pages of the help collection: links, pictures and styles come from the collection. */
class THelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit THelpBrowser(QWidget *parent = nullptr) : QTextBrowser(parent) {}
    void setEngine(QHelpEngine *engine) { m_engine = engine; }
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QHelpEngine *m_engine = nullptr;
};

class TfrmHelp;
/** The one help window of the run (held while it exists: TGlobalPointer). */
extern TfrmHelp *frmHelp;

/**
 * "Справка Корвименд": the help collection with its contents, index and full-text search
 * beside the page. One window for the run; HelpContext and acHelpHelp show it. Opened from a
 * modal window it is modal too, so that it can be read and closed; otherwise it stays beside
 * the journal.
 */
class TfrmHelp : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget *parent = nullptr);
    ~TfrmHelp() override;

    /** Opens the collection file once; false when it cannot be read. */
    bool OpenCollection(const QString &collectionFile);
    /** Shows a topic of the collection; the window comes up above `window`. */
    void ShowTopic(QWidget *window, const QString &topic);
    /** Shows the contents with the first page. */
    void ShowContents(QWidget *window);
    /** The file name of the page shown ("_docum_edit.htm"); empty before any. */
    QString CurrentTopic() const;
    /** Whether the collection holds the topic's page. */
    bool HasTopic(const QString &topic) const;
    /** Starts a full-text search as the "Поиск" tab does (the index is built first if needed). */
    void Search(const QString &text);

    QHelpEngine *engine() const { return m_engine; }

    QTabWidget *tabs;
    QLineEdit *edIndexFilter;
    THelpBrowser *browser;

signals:
    /** The full-text search ended with this many pages found. */
    void searchFinished(int hits);

private:
    void bringUp(QWidget *window);
    void runPendingSearch();

    QHelpEngine *m_engine = nullptr;
    QString m_collection;
    bool m_indexed = false;
    bool m_indexing = false;
    QString m_pendingSearch;

private:
    TGlobalPointer<TfrmHelp> m_global{frmHelp, this};
};

/**
 * F1 in a window with a help button ("BitBtn1" or "btnHelp") presses that button; a window
 * with an F1 action of its own keeps it. Installed once on the application.
 */
void InstallHelpKey();
