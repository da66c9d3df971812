#include "app/CorvimendApp.h"

#include "backup/BackupActions.h"
#include "backup/DbBackup.h"
#include "backup/DbRestore.h"
#include "core/AppError.h"
#include "directories/BookColor.h"
#include "directories/BookComment.h"
#include "directories/BookMaterial.h"
#include "directories/BookOperator.h"
#include "directories/BookProduct.h"
#include "directories/BookTovar.h"
#include "directories/BookUsluga.h"
#include "directories/BookZakazch.h"
#include "directories/ExchangeDialogs.h"
#include "directories/NewColor.h"
#include "directories/NewComment.h"
#include "directories/NewGroup.h"
#include "directories/NewMaterial.h"
#include "directories/NewOperator.h"
#include "directories/NewProduct.h"
#include "directories/NewTovar.h"
#include "directories/NewUslTov.h"
#include "directories/NewUsluga.h"
#include "directories/NewZakazch.h"
#include "errors/ErrorDB.h"
#include "errors/ErrorMes.h"
#include "help/HelpWindow.h"
#include "journal/About.h"
#include "journal/DirectoryActions.h"
#include "journal/EditorActions.h"
#include "journal/FindOrder.h"
#include "journal/Main.h"
#include "journal/NewDoc.h"
#include "journal/PeriodActions.h"
#include "notify/Notifications.h"
#include "notify/NotifyActions.h"
#include "notify/NotifySender.h"
#include "orders/Docu.h"
#include "orders/Product.h"
#include "orders/Usluga.h"
#include "orders/ZakazchInfo.h"
#include "periods/ChoosePeriod.h"
#include "periods/PeriodMan.h"
#include "periods/PeriodNew.h"
#include "reports/ReportActions.h"
#include "reports/ReportObjects.h"
#include "reports/RpAuditLog.h"
#include "reports/RpCashDay.h"
#include "reports/RpKartaZak.h"
#include "reports/RpNalich.h"
#include "reports/RpPrihod.h"
#include "reports/RpRashod.h"
#include "reports/RpRealiz.h"
#include "reports/RpSummaKvit.h"
#include "reports/RpUslugaKind.h"
#include "reports/SelGroup.h"
#include "reports/SelTovar.h"
#include "reports/SelectRep.h"
#include "session/ChooseOperator.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "settings/Options.h"
#include "settings/OptionsUchet.h"
#include "settings/OrgName.h"
#include "settings/SettingsActions.h"
#include "stock/Docs.h"
#include "stock/Tovar.h"
#include "ui/Guarded.h"

void *TCorvimendApp::find(const std::type_info &type) const
{
    for (const Made &made : m_made) {
        if (made.type == type && made.object)
            return made.object.get();
    }
    throw corv::AppError(QStringLiteral("Окно %1 не создано.").arg(QLatin1String(type.name())));
}

template <class W, class... Args> W &TCorvimendApp::make(Args &&...args)
{
    auto object = std::make_shared<W>(std::forward<Args>(args)...);
    m_made.push_back({typeid(W *), object});
    return *object;
}

TCorvimendApp::TCorvimendApp(const QString &settingsPath)
{
    // A window that cannot be made leaves the ones before it to the same teardown.
    try {
        build(settingsPath);
    } catch (...) {
        teardown();
        throw;
    }
}

void TCorvimendApp::build(const QString &settingsPath)
{
    // The main window first, the data module second, then the other windows. A new window is
    // one line here, after the windows it calls.
    TfrmMain &main = make<TfrmMain>(settingsPath);
    make<TDM>();
    main.CreateFields();
    make<TReportObjects>();
    make<TfrmAbout>();
    // One help window for the run; F1 in a window presses its help button.
    make<TfrmHelp>();
    InstallHelpKey();
    // The connection settings and the hint-panel flag, read once for the run; the program
    // settings dialog reads the connection keys again whenever it is shown.
    ReadApplicationOptions(settingsPath.isEmpty() ? SettingsFilePath() : settingsPath);
    make<TfrmOptions>(main.iniPath());
    // Record dialogs before the directory windows that use them.
    make<TfrmNewZakazch>();
    make<TfrmNewOperator>();
    make<TfrmNewColor>();
    make<TfrmNewMaterial>();
    make<TfrmNewComment>();
    // The export and import dialogs before the directory windows that show them.
    make<TfrmSelFields>();
    make<TfrmExport>();
    make<TfrmImport>();
    make<TfrmEximTT>();
    make<TfrmProgress>();
    make<TfrmBookZakazch>();
    make<TfrmBookColor>();
    make<TfrmBookMaterial>();
    make<TfrmBookComment>();
    make<TfrmConnectDB>();
    make<TfrmErrorDB>();
    make<TfrmErrorMes>();
    make<TfrmOptionsUchet>();
    WireSettingsDialogs(main);
    make<TfrmBookOperator>();
    WireFlatDirectories(main);
    // The tree directories: the group and record dialogs before their windows.
    make<TfrmNewGroup>();
    make<TfrmNewTovar>();
    make<TfrmBookTovar>();
    // A service's dialog calls the consumed-good dialog.
    make<TfrmNewUslTov>();
    make<TfrmNewUsluga>();
    make<TfrmNewProduct>();
    make<TfrmBookUsluga>();
    make<TfrmBookProduct>();
    WireTreeDirectories(main);
    make<TfrmChooseOperator>();
    make<TfrmOrgName>();
    make<TfrmNewDoc>();
    // The line dialogs and the customer history before the repair order editor that calls them.
    make<TfrmProduct>();
    make<TfrmUsluga>();
    make<TfrmZakazchInfo>();
    make<TfrmDocu>(*main.cdsDocu);
    WireDocuEditor(main);
    // The search opens orders in the editor.
    WireOrderSearch(main, make<TfrmFindOrder>());
    make<TfrmTovar>();
    make<TfrmDocs>();
    WireStockEditor(main);
    // The new period dialog before the manager that calls it.
    make<TfrmChoosePeriod>();
    make<TfrmPeriodNew>();
    make<TfrmPeriodMan>();
    WirePeriodWindows(main);
    // The goods pickers before the report dialogs whose filters open them.
    make<TfrmSelTovar>();
    make<TfrmSelGroup>();
    WireSelectRep(main, make<TfrmSelectRep>());
    // The report dialogs of the main window's "Отчеты" menu.
    make<TfrmRpSummaKvit>();
    make<TfrmRpUslugaKind>();
    make<TfrmRpCashDay>();
    make<TfrmRpKartaZak>();
    make<TfrmRpPrihod>();
    make<TfrmRpRashod>();
    make<TfrmRpRealiz>();
    make<TfrmRpNalich>();
    make<TfrmRpAuditLog>();
    WireReportDialogs(main);
    // The program's own backup and restore, for an administrator.
    make<TfrmDbBackup>(main.iniPath());
    make<TfrmDbRestore>(main.iniPath());
    WireBackupWindows(main);
    // The messages to customers, beside the day of an order.
    WireNotifications(main, make<TfrmNotifications>());
}

TCorvimendApp::~TCorvimendApp()
{
    // The end of the run, while the error windows can still say why a write failed.
    corv::ui::runGuarded([this] { window<TfrmOptions>().WriteShowHintMes(); });
    teardown();
}

void TCorvimendApp::teardown()
{
    // The main window's lists look up into the data module's lists: it goes first, then
    // everything else in the reverse order of its making, each window before those it calls.
    for (Made &made : m_made) {
        if (made.type == typeid(TfrmMain *))
            made.object.reset();
    }
    while (!m_made.empty())
        m_made.pop_back();
}

void TCorvimendApp::wireSignIn()
{
    // Sign-in after a successful connect; anything but Ok closes the main window. An
    // administrator of a database created without the organisation's name gives it then.
    TfrmMain &main = this->main();
    main.setAfterConnect([&main] {
        if (!ShowChooseOperator())
            return false;
        AskOrganisationNameIfMissing();
        RemindOfBackup(main.iniPath());
        notify::StartSender(&main, DM->xConnection, main.iniPath());
        return true;
    });
}
