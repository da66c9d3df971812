// Pictures of the real windows for the help pages, made by the build on the offscreen
// platform from a fresh demo database, so the pages never show a window as it used to be.
// Usage: help_screenshots OUTPUT_DIR

#include "app/CorvimendApp.h"
#include "data/CachedList.h"
#include "journal/Main.h"
#include "orders/Docu.h"
#include "session/ConnectDB.h"
#include "session/CreateDatabase.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Guarded.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdlib>
#include <functional>

namespace {

QString g_out;
QStringList g_missing;

void save(QWidget *window, const QString &file)
{
    if (!window || !window->grab().save(g_out + QLatin1Char('/') + file))
        g_missing << file;
}

/**
 * Opens a modal window through `open`, and once it is up: `prepare` (a page to show), the
 * picture, `inside` (pictures of windows it opens), then closes it.
 */
void shootModal(const std::function<void()> &open, const QString &file,
                const std::function<void(QWidget *)> &prepare = {},
                const std::function<void(QWidget *)> &inside = {})
{
    bool taken = false;
    // Local: a window that never opens leaves no timer behind.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (prepare)
            prepare(w);
        QApplication::processEvents();
        save(w, file);
        taken = true;
        if (inside)
            inside(w);
        w->close();
    });
    timer.start(300);
    corv::ui::runGuarded(open);
    if (!taken)
        g_missing << file;
}

void trigger(QAction *action)
{
    action->trigger();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Dates and numbers as a Russian workshop sees them, whatever the build machine's locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (argc < 2) {
        QTextStream(stderr) << "usage: help_screenshots OUTPUT_DIR\n";
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("shop.fdb"));
    try {
        CreateDatabase(db, true, QString(), QStringLiteral("Мастерская «Каблучок»"));
    } catch (const std::exception &) {
        QTextStream(stderr) << "help_screenshots: cannot create the demo database\n";
        return 1;
    }
    const QString ini = dir.filePath(QStringLiteral("Corvimend.ini"));
    auto writeIni = [&ini](const QString &path) {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=" + path.toUtf8() + "\r\n");
        return true;
    };
    if (!writeIni(db))
        return 1;
    // A window that waits for an answer nobody gives must not hold the build up.
    QTimer::singleShot(180000, qApp, [] {
        QTextStream(stderr) << "help_screenshots: gave up waiting for a window\n";
        std::_Exit(1);
    });

    int rc = 0;
    {
        TCorvimendApp windows(ini);
        TfrmMain &main = windows.main();
        // The start-up sequence connects as the program does (no sign-in is wired here).
        main.resize(820, 520);
        main.show();
        for (int i = 0; i < 50 && !GL.Connected; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 100);
        if (!GL.Connected) {
            QTextStream(stderr) << "help_screenshots: cannot open the demo database\n";
            return 1;
        }
        // What the settings dialog shows: a path as a workshop would have it.
        writeIni(QStringLiteral("/home/master/shop.fdb"));
        GL.OperatorId = 1;
        GL.OperatorName = QStringLiteral("Администратор");
        GL.RoleId = 2;
        GL.RoleName = QStringLiteral("Администратор");
        GL.ZakView = GL.ZakInsert = GL.ZakEdit = GL.ZakDelete = true;
        GL.SklView = GL.SklInsert = GL.SklEdit = GL.SklDelete = true;
        GL.DostupBook = GL.DostupBookUser = true;
        main.OpenDocLists();
        QApplication::processEvents();
        save(&main, QStringLiteral("frmMain.png"));

        shootModal([&] { trigger(main.acOptionsApp); }, QStringLiteral("frmOptions.png"));
        shootModal([&] { trigger(main.acOptionsUchet); },
                   QStringLiteral("frmOptionsUchet_sved.png"));
        shootModal([&] { trigger(main.acOptionsUchet); },
                   QStringLiteral("frmOptionsUchet_param.png"),
                   [](QWidget *w) {
                       if (auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl1")))
                           pages->setCurrentIndex(1);
                   });
        // An order with services: the editor, and the service line dialog inside it.
        main.cdsDocu->first();
        shootModal([&] { trigger(main.acDocsEdit); }, QStringLiteral("frmDocu.png"), {},
                   [](QWidget *docu) {
                       auto *editor = qobject_cast<TfrmDocu *>(docu);
                       if (editor)
                           shootModal([editor] { trigger(editor->acUMovesEdit); },
                                      QStringLiteral("frmUsluga.png"));
                   });
        const std::pair<QAction *, const char *> books[] = {
            {main.acBookZakazch, "frmBookZakazch.png"},
            {main.acBookColor, "frmBookColor.png"},
            {main.acBookMaterial, "frmBookMaterial.png"},
            {main.acBookComment, "frmBookComment.png"},
            {main.acBookOperator, "frmBookOperator.png"},
            {main.acBookTovar, "frmBookTovar.png"},
            {main.acBookUsluga, "frmBookUsluga.png"},
            {main.acBookProduct, "frmBookProduct.png"},
            {main.acChoosePeriod, "frmChoosePeriod.png"},
            {main.acRPeriodMan, "frmPeriodMan.png"},
        };
        for (const auto &[action, file] : books)
            shootModal([action = action] { trigger(action); }, QLatin1String(file));
        main.hide();
        DM->xConnection.close();
    }
    if (!g_missing.isEmpty()) {
        QTextStream(stderr) << "help_screenshots: no picture of " << g_missing.join(", ") << "\n";
        rc = 1;
    }
    return rc;
}
