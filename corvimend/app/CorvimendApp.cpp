#include "app/CorvimendApp.h"

#include "backup/BackupActions.h"
#include "backup/DbBackup.h"
#include "backup/DbRestore.h"
#include "directories/BookColor.h"
#include "directories/BookComment.h"
#include "directories/BookMaterial.h"
#include "directories/BookOperator.h"
#include "directories/BookProduct.h"
#include "directories/BookTovar.h"
#include "directories/BookUsluga.h"
#include "directories/BookZakazch.h"
#include "directories/DirectoryActions.h"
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
#include "journal/FindOrder.h"
#include "journal/Main.h"
#include "journal/NewDoc.h"
#include "notify/Notifications.h"
#include "notify/NotifyActions.h"
#include "orders/Docu.h"
#include "orders/Product.h"
#include "orders/Usluga.h"
#include "orders/ZakazchInfo.h"
#include "periods/ChoosePeriod.h"
#include "periods/PeriodActions.h"
#include "periods/PeriodMan.h"
#include "periods/PeriodNew.h"
#include "reports/ReportActions.h"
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

TCorvimendApp::TCorvimendApp(const QString &settingsPath)
{
    // The main window first, the data module second, then the other windows.
    m_main = std::make_unique<TfrmMain>(settingsPath);
    m_dm = std::make_unique<TDM>();
    m_main->CreateFields();
    m_about = std::make_unique<TfrmAbout>();
    // One help window for the run; F1 in a window presses its help button.
    m_help = std::make_unique<TfrmHelp>();
    InstallHelpKey();
    // The connection settings and the hint-panel flag, read once for the run; the program
    // settings dialog reads the connection keys again whenever it is shown.
    ReadApplicationOptions(settingsPath.isEmpty() ? SettingsFilePath() : settingsPath);
    m_options = std::make_unique<TfrmOptions>(m_main->iniPath());
    // Record dialogs before the directory windows that use them.
    m_newZakazch = std::make_unique<TfrmNewZakazch>();
    m_newOperator = std::make_unique<TfrmNewOperator>();
    m_newColor = std::make_unique<TfrmNewColor>();
    m_newMaterial = std::make_unique<TfrmNewMaterial>();
    m_newComment = std::make_unique<TfrmNewComment>();
    // The export and import dialogs before the directory windows that show them.
    m_selFields = std::make_unique<TfrmSelFields>();
    m_export = std::make_unique<TfrmExport>();
    m_import = std::make_unique<TfrmImport>();
    m_eximTT = std::make_unique<TfrmEximTT>();
    m_progress = std::make_unique<TfrmProgress>();
    m_bookZakazch = std::make_unique<TfrmBookZakazch>();
    m_bookColor = std::make_unique<TfrmBookColor>();
    m_bookMaterial = std::make_unique<TfrmBookMaterial>();
    m_bookComment = std::make_unique<TfrmBookComment>();
    m_connectDB = std::make_unique<TfrmConnectDB>();
    m_errorDB = std::make_unique<TfrmErrorDB>();
    m_errorMes = std::make_unique<TfrmErrorMes>();
    m_optionsUchet = std::make_unique<TfrmOptionsUchet>();
    WireSettingsDialogs(*m_main);
    m_bookOperator = std::make_unique<TfrmBookOperator>();
    WireFlatDirectories(*m_main);
    // The tree directories: the group and record dialogs before their windows.
    m_newGroup = std::make_unique<TfrmNewGroup>();
    m_newTovar = std::make_unique<TfrmNewTovar>();
    m_bookTovar = std::make_unique<TfrmBookTovar>();
    // A service's dialog calls the consumed-good dialog.
    m_newUslTov = std::make_unique<TfrmNewUslTov>();
    m_newUsluga = std::make_unique<TfrmNewUsluga>();
    m_newProduct = std::make_unique<TfrmNewProduct>();
    m_bookUsluga = std::make_unique<TfrmBookUsluga>();
    m_bookProduct = std::make_unique<TfrmBookProduct>();
    WireTreeDirectories(*m_main);
    m_chooseOperator = std::make_unique<TfrmChooseOperator>();
    m_orgName = std::make_unique<TfrmOrgName>();
    m_newDoc = std::make_unique<TfrmNewDoc>();
    // The line dialogs and the customer history before the repair order editor that calls them.
    m_product = std::make_unique<TfrmProduct>();
    m_usluga = std::make_unique<TfrmUsluga>();
    m_zakazchInfo = std::make_unique<TfrmZakazchInfo>();
    m_docu = std::make_unique<TfrmDocu>();
    WireDocuEditor(*m_main);
    // The search opens orders in the editor.
    m_findOrder = std::make_unique<TfrmFindOrder>();
    WireOrderSearch(*m_main, *m_findOrder);
    m_tovar = std::make_unique<TfrmTovar>();
    m_docs = std::make_unique<TfrmDocs>();
    WireStockEditor(*m_main);
    // The new period dialog before the manager that calls it.
    m_choosePeriod = std::make_unique<TfrmChoosePeriod>();
    m_periodNew = std::make_unique<TfrmPeriodNew>();
    m_periodMan = std::make_unique<TfrmPeriodMan>();
    WirePeriodWindows(*m_main);
    // The goods pickers before the report dialogs whose filters open them.
    m_selTovar = std::make_unique<TfrmSelTovar>();
    m_selGroup = std::make_unique<TfrmSelGroup>();
    m_selectRep = std::make_unique<TfrmSelectRep>();
    WireSelectRep(*m_main, *m_selectRep);
    // The report dialogs of the main window's "Отчеты" menu.
    m_rpSummaKvit = std::make_unique<TfrmRpSummaKvit>();
    m_rpUslugaKind = std::make_unique<TfrmRpUslugaKind>();
    m_rpCashDay = std::make_unique<TfrmRpCashDay>();
    m_rpKartaZak = std::make_unique<TfrmRpKartaZak>();
    m_rpPrihod = std::make_unique<TfrmRpPrihod>();
    m_rpRashod = std::make_unique<TfrmRpRashod>();
    m_rpRealiz = std::make_unique<TfrmRpRealiz>();
    m_rpNalich = std::make_unique<TfrmRpNalich>();
    m_rpAuditLog = std::make_unique<TfrmRpAuditLog>();
    WireReportDialogs(*m_main);
    // The program's own backup and restore, for an administrator.
    m_dbBackup = std::make_unique<TfrmDbBackup>(m_main->iniPath());
    m_dbRestore = std::make_unique<TfrmDbRestore>(m_main->iniPath());
    WireBackupWindows(*m_main);
    // The messages to customers, beside the day of an order.
    m_notifications = std::make_unique<TfrmNotifications>();
    WireNotifications(*m_main, *m_notifications);
}

TCorvimendApp::~TCorvimendApp()
{
    // The end of the run, while the error windows can still say why a write failed.
    corv::ui::runGuarded([this] { m_options->WriteShowHintMes(); });
    // The main window's lists look up into the data module's lists: they go first.
    m_main.reset();
    m_notifications.reset();
    m_dbRestore.reset();
    m_dbBackup.reset();
    // The report dialogs before the pickers their filters open.
    m_rpAuditLog.reset();
    m_rpNalich.reset();
    m_rpRealiz.reset();
    m_rpRashod.reset();
    m_rpPrihod.reset();
    m_rpKartaZak.reset();
    m_rpCashDay.reset();
    m_rpUslugaKind.reset();
    m_rpSummaKvit.reset();
    m_selectRep.reset();
    m_selGroup.reset();
    m_selTovar.reset();
    m_periodMan.reset();
    m_periodNew.reset();
    m_choosePeriod.reset();
    // The editor before the dialogs it calls.
    m_docs.reset();
    m_tovar.reset();
    m_findOrder.reset();
    m_docu.reset();
    m_zakazchInfo.reset();
    m_usluga.reset();
    m_product.reset();
    m_newDoc.reset();
    m_chooseOperator.reset();
    m_bookProduct.reset();
    m_bookUsluga.reset();
    m_newProduct.reset();
    m_newUsluga.reset();
    m_newUslTov.reset();
    m_bookTovar.reset();
    m_newTovar.reset();
    m_newGroup.reset();
    m_progress.reset();
    m_eximTT.reset();
    m_import.reset();
    m_export.reset();
    m_selFields.reset();
    m_bookOperator.reset();
    m_errorMes.reset();
    m_errorDB.reset();
    m_connectDB.reset();
    // Directory windows before their record dialogs.
    m_bookComment.reset();
    m_bookMaterial.reset();
    m_bookColor.reset();
    m_bookZakazch.reset();
    m_newComment.reset();
    m_newMaterial.reset();
    m_newColor.reset();
    m_newOperator.reset();
    m_newZakazch.reset();
    m_options.reset();
    m_help.reset();
    m_about.reset();
    m_dm.reset();
}

void TCorvimendApp::wireSignIn()
{
    // Sign-in after a successful connect; anything but Ok closes the main window. An
    // administrator of a database created without the organisation's name gives it then.
    m_main->setAfterConnect([this] {
        if (!ShowChooseOperator())
            return false;
        AskOrganisationNameIfMissing();
        RemindOfBackup(m_main->iniPath());
        return true;
    });
}
