// Pictures of the real windows for the help pages, made by the build on the offscreen
// platform from a fresh demo database, so the pages never show a window as it used to be.
// Usage: help_screenshots OUTPUT_DIR [PROGRAM_DIR]; the templates are read from
// PROGRAM_DIR/Reports.

#include "WindowShots.h"
#include "app/CorvimendApp.h"
#include "data/CachedList.h"
#include "journal/FindOrder.h"
#include "journal/Main.h"
#include "orders/Docu.h"
#include "reports/SelectRep.h"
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
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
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
        if (argc > 2)
            windows.window<TfrmSelectRep>().SetProgramDir(QString::fromLocal8Bit(argv[2]));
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
        shots.shootModal(
            [&] { trigger(main.acOptionsUchet); }, QStringLiteral("frmOptionsUchet_notify.png"),
            [](QWidget *w) {
                if (auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl1")))
                    pages->setCurrentIndex(2);
            });
        // An order with services: the editor, and the service line dialog inside it.
        main.cdsDocu->first();
        shots.shootModal([&] { trigger(main.acDocsEdit); }, QStringLiteral("frmDocu.png"), {},
                         [&shots](QWidget *docu) {
                             auto *editor = qobject_cast<TfrmDocu *>(docu);
                             if (editor) {
                                 shots.shootModal([editor] { trigger(editor->acUMovesEdit); },
                                                  QStringLiteral("frmUsluga.png"));
                                 shots.shootModal([editor] { editor->btnHistory->click(); },
                                                  QStringLiteral("frmDocuHistory.png"));
                             }
                         });
        // The day of that order: its status and a payment.
        main.cdsDocu->first();
        main.UpdateActionsWorkingWithDB();
        shots.shootModal([&] { trigger(main.acDocuStatus); }, QStringLiteral("frmDocuStatus.png"));
        shots.shootModal([&] { trigger(main.acDocuPayment); },
                         QStringLiteral("frmDocuPayment.png"));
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
        // Export and import, as the customers' directory opens them.
        const auto exchange = [&shots](QWidget *book) {
            for (const auto &[name, file] :
                 {std::pair{"acExport", "frmExport.png"}, std::pair{"acImport", "frmImport.png"}}) {
                auto *action = book->findChild<QAction *>(QLatin1String(name));
                // The file as a workshop would have it, not the build's folder.
                const auto workshopPath = [](QWidget *dialog) {
                    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edFilename")))
                        edit->setText(QDir(QStringLiteral("/home/master"))
                                          .filePath(QFileInfo(edit->text()).fileName()));
                };
                if (action)
                    shots.shootModal([action] { trigger(action); }, QLatin1String(file),
                                     workshopPath);
            }
        };
        for (const auto &[action, file] : books)
            shots.shootModal([action = action] { trigger(action); }, QLatin1String(file), {},
                             action == main.acBookZakazch ? exchange
                                                          : std::function<void(QWidget *)>());
        // The report dialogs, each as its menu item opens it.
        const std::pair<QAction *, const char *> reports[] = {
            {main.acRepSummaKvit, "frmRpSummaKvit.png"}, {main.acRepKartaZak, "frmRpKartaZak.png"},
            {main.acRepPrihod, "frmRpPrihod.png"},       {main.acRepRashod, "frmRpRashod.png"},
            {main.acRepRealiz, "frmRpRealiz.png"},       {main.acRepNalich, "frmRpNalich.png"},
            {main.acRepAuditLog, "frmRpAuditLog.png"},
        };
        for (const auto &[action, file] : reports)
            shots.shootModal([action = action] { trigger(action); }, QLatin1String(file));
        // The print forms, and the designer on the first of them.
        shots.shootModal(
            [&] { trigger(main.acManagePrintForms); }, QStringLiteral("frmSelectRep.png"), {},
            [&shots](QWidget *forms) {
                auto *open = forms->findChild<QPushButton *>(QStringLiteral("btnOpen"));
                if (open)
                    // Room for the page beside the property panel.
                    shots.shootModal([open] { open->click(); },
                                     QStringLiteral("ReportDesigner.png"),
                                     [](QWidget *w) { w->resize(corv::ui::scaled(1100, 760)); });
            });
        // Backup and restore, as an administrator opens them from the menu.
        shots.shootModal([&] { trigger(main.acDbBackup); }, QStringLiteral("frmDbBackup.png"));
        shots.shootModal([&] { trigger(main.acDbRestore); }, QStringLiteral("frmDbRestore.png"));
        // The messages to customers, one of them sent.
        DM->xConnection.execute(QStringLiteral(
            "INSERT INTO NOTIFY_OUTBOX (DOCU_ID, EVENT, CHANNEL, RECIPIENT, BODY, STATE, "
            "ATTEMPTS, SENT_AT) VALUES ((SELECT MIN(ID) FROM DOCU), 2, 1, '+79001234567', "
            "'Здравствуйте! Ваш заказ АА 000001 готов, к оплате 800,00 руб.', 2, 1, "
            "CURRENT_TIMESTAMP)"));
        shots.shootModal([&] { trigger(main.acNotifications); },
                         QStringLiteral("frmNotifications.png"));
        if (auto *channels = main.findChild<QAction *>(QStringLiteral("acNotifyChannels")))
            shots.shootModal([channels] { trigger(channels); },
                             QStringLiteral("frmNotifyChannels.png"));
        // The order search with what it found for a customer's name.
        shots.shootModal(
            [&] { windows.window<TfrmFindOrder>().Execute(QStringLiteral("Смирнов")); },
            QStringLiteral("frmFindOrder.png"));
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
