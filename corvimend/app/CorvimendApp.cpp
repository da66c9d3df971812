#include "app/CorvimendApp.h"

#include "backup/BackupActions.h"
#include "backup/DbBackup.h"
#include "backup/DbRestore.h"
#include "common/GlobalPointer.h"
#include "common/RoutsGrid.h"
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

#include <type_traits>

void *TCorvimendApp::find(const std::type_info &type)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (const Made &made : m_made) {
            if (made.type == type && made.object)
                return made.object.get();
        }
        if (pass == 0)
            makeLater(type);
    }
    throw corv::AppError(QStringLiteral("Окно %1 не создано.").arg(QLatin1String(type.name())));
}

template <class W, class... Args> W &TCorvimendApp::make(Args &&...args)
{
    auto object = std::make_shared<W>(std::forward<Args>(args)...);
    m_made.push_back({typeid(W *), object});
    // A window made after the start looks like those made with it.
    if constexpr (std::is_base_of_v<QWidget, W>)
        ApplyGridIndicators(object.get());
    return *object;
}

template <class W> void TCorvimendApp::buildLater(void *app)
{
    static_cast<TCorvimendApp *>(app)->makeLater(typeid(W *));
}

template <class W> void TCorvimendApp::later(TGlobalWindow<W> &global)
{
    later(global, [this] { make<W>(); });
}

template <class W> void TCorvimendApp::later(TGlobalWindow<W> &global, std::function<void()> build)
{
    m_later.push_back({typeid(W *), &global, std::move(build)});
    global.setBuilder(&TCorvimendApp::buildLater<W>, this);
}

void TCorvimendApp::makeLater(const std::type_info &type)
{
    for (Later &later : m_later) {
        if (later.type != type || !later.build)
            continue;
        // Made once: the record then finds it, and a stand-in a test made keeps its place.
        const std::function<void()> build = std::move(later.build);
        later.build = nullptr;
        try {
            build();
        } catch (...) {
            later.build = build;
            throw;
        }
        return;
    }
}

void TCorvimendApp::makeAll()
{
    for (std::size_t i = 0; i < m_later.size(); ++i)
        makeLater(m_later[i].type);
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
    // Made at once: what the start, the connection, the sign-in and an error need. The main
    // window first, the data module second. Every other window is made on first use, which
    // keeps the start short; a new one is one later() line here.
    TfrmMain &main = make<TfrmMain>(settingsPath);
    make<TDM>();
    main.CreateFields();
    make<TReportObjects>();
    // One help window for the run; F1 in a window presses its help button.
    make<TfrmHelp>();
    InstallHelpKey();
    // The connection settings and the hint-panel flag, read once for the run; the program
    // settings dialog reads the connection keys again whenever it is shown.
    ReadApplicationOptions(settingsPath.isEmpty() ? SettingsFilePath() : settingsPath);
    make<TfrmOptions>(main.iniPath());
    make<TfrmConnectDB>();
    make<TfrmErrorDB>();
    make<TfrmErrorMes>();
    make<TfrmChooseOperator>();
    make<TfrmOrgName>();
    // The search field sits on the main window's toolbar from the start.
    WireOrderSearch(main, make<TfrmFindOrder>());

    // On first use. A window's constructor that takes another one (a directory its record
    // dialog) makes that one first, so the teardown still takes each before those it calls.
    later(frmAbout);
    later(frmOptionsUchet);
    WireSettingsDialogs(main);
    later(frmNewZakazch);
    later(frmNewOperator);
    later(frmNewColor);
    later(frmNewMaterial);
    later(frmNewComment);
    later(frmSelFields);
    later(frmExport);
    later(frmImport);
    later(frmEximTT);
    later(frmProgress);
    later(frmBookZakazch);
    later(frmBookColor);
    later(frmBookMaterial);
    later(frmBookComment);
    later(frmBookOperator);
    WireFlatDirectories(main);
    later(frmNewGroup);
    later(frmNewTovar);
    later(frmBookTovar);
    later(frmNewUslTov);
    later(frmNewUsluga);
    later(frmNewProduct);
    later(frmBookUsluga);
    later(frmBookProduct);
    WireTreeDirectories(main);
    later(frmNewDoc);
    later(frmProduct);
    later(frmUsluga);
    later(frmZakazchInfo);
    later(frmDocu, [this, &main] {
        make<TfrmDocu>(*main.cdsDocu);
        WireDocuEditor(main);
    });
    WireDocuOpener(main);
    later(frmTovar);
    later(frmDocs);
    WireStockEditor(main);
    later(frmChoosePeriod, [this, &main] { WireChoosePeriod(main, make<TfrmChoosePeriod>()); });
    later(frmPeriodNew);
    later(frmPeriodMan);
    WirePeriodWindows(main);
    later(frmSelTovar);
    later(frmSelGroup);
    later(frmSelectRep, [this] { WireSelectRepDesigner(make<TfrmSelectRep>()); });
    WireSelectRep(main);
    later(frmRpSummaKvit);
    later(frmRpUslugaKind);
    later(frmRpCashDay);
    later(frmRpKartaZak);
    later(frmRpPrihod);
    later(frmRpRashod);
    later(frmRpRealiz);
    later(frmRpNalich);
    later(frmRpAuditLog);
    WireReportDialogs(main);
    // The program's own backup and restore, for an administrator.
    later(frmDbBackup, [this, &main] { make<TfrmDbBackup>(main.iniPath()); });
    later(frmDbRestore, [this, &main] { make<TfrmDbRestore>(main.iniPath()); });
    WireBackupWindows(main);
    // The messages to customers, beside the day of an order.
    later(frmNotifications);
    WireNotifications(main);
}

TCorvimendApp::~TCorvimendApp()
{
    // The end of the run, while the error windows can still say why a write failed.
    corv::ui::runGuarded([this] { window<TfrmOptions>().WriteShowHintMes(); });
    teardown();
}

void TCorvimendApp::teardown()
{
    // Nothing is made any more: a window that asks for another while going finds it or none.
    for (Later &later : m_later)
        later.global->setBuilder(nullptr, nullptr);
    m_later.clear();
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
