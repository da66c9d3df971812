// Pictures of the real windows for the help pages, made by the build on the offscreen
// platform from a fresh demo database, so the pages never show a window as it used to be.
// Usage: help_screenshots OUTPUT_DIR

#include "WindowShots.h"
#include "app/CorvimendApp.h"
#include "data/CachedList.h"
#include "journal/Main.h"
#include "orders/Docu.h"
#include "session/ConnectDB.h"
#include "session/CreateDatabase.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"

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
    TWindowShots shots(QString::fromLocal8Bit(argv[1]));

    QTemporaryDir dir;
    const QString ini = CreateDemoSettings(dir.path(), QStringLiteral("Мастерская «Каблучок»"));
    if (ini.isEmpty()) {
        QTextStream(stderr) << "help_screenshots: cannot create the demo database\n";
        return 1;
    }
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
        main.resize(corv::ui::scaled(820, 520));
        main.show();
        for (int i = 0; i < 50 && !GL.Connected; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 100);
        if (!GL.Connected) {
            QTextStream(stderr) << "help_screenshots: cannot open the demo database\n";
            return 1;
        }
        // What the settings dialog shows: a path as a workshop would have it.
        WriteLocalSettings(ini, QStringLiteral("/home/master/shop.fdb"));
        SignInAsAdministrator();
        main.OpenDocLists();
        QApplication::processEvents();
        shots.save(&main, QStringLiteral("frmMain.png"));

        shots.shootModal([&] { trigger(main.acOptionsApp); }, QStringLiteral("frmOptions.png"));
        shots.shootModal([&] { trigger(main.acOptionsUchet); },
                         QStringLiteral("frmOptionsUchet_sved.png"));
        shots.shootModal(
            [&] { trigger(main.acOptionsUchet); }, QStringLiteral("frmOptionsUchet_param.png"),
            [](QWidget *w) {
                if (auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl1")))
                    pages->setCurrentIndex(1);
            });
        // An order with services: the editor, and the service line dialog inside it.
        main.cdsDocu->first();
        shots.shootModal([&] { trigger(main.acDocsEdit); }, QStringLiteral("frmDocu.png"), {},
                         [&shots](QWidget *docu) {
                             auto *editor = qobject_cast<TfrmDocu *>(docu);
                             if (editor)
                                 shots.shootModal([editor] { trigger(editor->acUMovesEdit); },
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
            shots.shootModal([action = action] { trigger(action); }, QLatin1String(file));
        main.hide();
        DM->xConnection.close();
    }
    if (!shots.missing().isEmpty()) {
        QTextStream(stderr) << "help_screenshots: no picture of " << shots.missing().join(", ")
                            << "\n";
        rc = 1;
    }
    return rc;
}
