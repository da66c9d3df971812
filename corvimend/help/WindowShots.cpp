/*
 * Opens windows, grabs their pictures and collects what was wrong with them in lists the caller
 * reads afterwards. shootModal starts a timer, runs the opening code, which blocks in the modal
 * window's event loop, and does its work from the timer inside that loop; save does the checking
 * and grabbing for it and can be called directly too. The free functions prepare the demo
 * database, settings and signed-in operator such pictures need.
 */
#include "WindowShots.h"

#include "session/CreateDatabase.h"
#include "session/Global.h"
#include "ui/CutTexts.h"
#include "ui/Guarded.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

TWindowShots::TWindowShots(const QString &folder) : m_folder(folder)
{
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
}

void TWindowShots::save(QWidget *window, const QString &file)
{
    if (!window) {
        m_missing << file;
        return;
    }
    m_seen << QLatin1String(window->metaObject()->className());
    // Lets pending layout and paint events run, so that texts are measured and grabbed at their
    // final size.
    QApplication::processEvents();
    for (const QString &text : corv::ui::CutTexts(window))
        m_cut << file + QStringLiteral(": ") + text;
    for (const QString &text : corv::ui::OddCaptions(window))
        m_cut << file + QStringLiteral(": another caption: ") + text;
    // Tested only after the checks above, so a run without a folder still fills the seen and cut
    // lists.
    if (m_folder.isEmpty())
        return;
    if (!window->grab().save(m_folder + QLatin1Char('/') + file))
        m_missing << file;
}

bool TWindowShots::shootModal(const std::function<void()> &open, const QString &file,
                              const std::function<void(QWidget *)> &prepare,
                              const std::function<void(QWidget *)> &inside)
{
    bool taken = false;
    // Remembers the modal window already open, if there is one. In a nested call from `inside`
    // that is the outer window, which must not be taken for the new one.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    // Local: a window that never opens leaves no timer behind.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == before || !w->isVisible())
            return;
        // Stopped before anything below handles events; otherwise the next tick would come in the
        // middle and picture the same window again.
        timer.stop();
        if (prepare)
            prepare(w);
        QApplication::processEvents();
        const QString name = QLatin1String(w->metaObject()->className());
        // For a TfrmNewColor an empty `file` gives "TfrmNewColor.png"; a name without a leading
        // "-" is used as it is.
        save(w, file.isEmpty()                      ? name + QStringLiteral(".png")
                : file.startsWith(QLatin1Char('-')) ? name + file
                                                    : file);
        taken = true;
        if (inside)
            inside(w);
        // Closing ends the modal loop, which lets `open` return to the code below.
        w->close();
    });
    timer.start();
    corv::ui::runGuarded(open);
    if (!taken)
        m_missing << (file.isEmpty() ? QStringLiteral("a window") : file);
    // True means the window came up; whether its picture could be written shows only in missing().
    return taken;
}

bool WriteLocalSettings(const QString &iniPath, const QString &database)
{
    QFile f(iniPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The path is written as UTF-8, so folders with Cyrillic names survive.
    f.write("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=" + database.toUtf8() + "\r\n");
    return true;
}

QString CreateDemoSettings(const QString &folder, const QString &org)
{
    const QString db = folder + QStringLiteral("/shop.fdb");
    try {
        CreateDatabase(db, true, QString(), org);
    } catch (const std::exception &) {
        return QString();
    }
    const QString ini = folder + QStringLiteral("/Corvimend.ini");
    // A settings file that cannot be written also gives an empty string, although the database
    // then exists.
    return WriteLocalSettings(ini, db) ? ini : QString();
}

void SignInAsAdministrator()
{
    // Fills the session's globals directly, without a login or a query.
    GL.OperatorId = 1;
    GL.OperatorName = QStringLiteral("Администратор");
    GL.RoleId = 2;
    GL.RoleName = QStringLiteral("Администратор");
    GL.ZakView = GL.ZakInsert = GL.ZakEdit = GL.ZakDelete = true;
    GL.SklView = GL.SklInsert = GL.SklEdit = GL.SklDelete = true;
    GL.DostupBook = GL.DostupBookUser = true;
}
