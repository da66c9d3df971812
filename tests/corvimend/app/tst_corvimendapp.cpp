#include "app/CorvimendApp.h"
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
#include "journal/FindOrder.h"
#include "journal/Main.h"
#include "journal/NewDoc.h"
#include "orders/Docu.h"
#include "orders/Product.h"
#include "orders/Usluga.h"
#include "orders/ZakazchInfo.h"
#include "periods/ChoosePeriod.h"
#include "periods/PeriodMan.h"
#include "periods/PeriodNew.h"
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
#include "stock/Docs.h"
#include "stock/Tovar.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

/** One global pointer of the run and the object of the application it must name. */
struct Probe
{
    const char *name;
    std::function<const void *()> global;
    std::function<const void *(const TCorvimendApp &)> made;
};

template <class T> Probe probe(const char *name, T *const &global)
{
    return {name, [&global] { return static_cast<const void *>(global); },
            [](const TCorvimendApp &app) { return static_cast<const void *>(&app.window<T>()); }};
}

std::vector<Probe> probes()
{
    return {
        probe<TDM>("DM", DM),
        probe<TReportObjects>("frReport", frReport),
        probe<TfrmAbout>("frmAbout", frmAbout),
        probe<TfrmBookColor>("frmBookColor", frmBookColor),
        probe<TfrmBookComment>("frmBookComment", frmBookComment),
        probe<TfrmBookMaterial>("frmBookMaterial", frmBookMaterial),
        probe<TfrmBookOperator>("frmBookOperator", frmBookOperator),
        probe<TfrmBookProduct>("frmBookProduct", frmBookProduct),
        probe<TfrmBookTovar>("frmBookTovar", frmBookTovar),
        probe<TfrmBookUsluga>("frmBookUsluga", frmBookUsluga),
        probe<TfrmBookZakazch>("frmBookZakazch", frmBookZakazch),
        probe<TfrmChooseOperator>("frmChooseOperator", frmChooseOperator),
        probe<TfrmChoosePeriod>("frmChoosePeriod", frmChoosePeriod),
        probe<TfrmConnectDB>("frmConnectDB", frmConnectDB),
        probe<TfrmDbBackup>("frmDbBackup", frmDbBackup),
        probe<TfrmDbRestore>("frmDbRestore", frmDbRestore),
        probe<TfrmDocs>("frmDocs", frmDocs),
        probe<TfrmDocu>("frmDocu", frmDocu),
        probe<TfrmErrorDB>("frmErrorDB", frmErrorDB),
        probe<TfrmErrorMes>("frmErrorMes", frmErrorMes),
        probe<TfrmEximTT>("frmEximTT", frmEximTT),
        probe<TfrmExport>("frmExport", frmExport),
        probe<TfrmFindOrder>("frmFindOrder", frmFindOrder),
        probe<TfrmHelp>("frmHelp", frmHelp),
        probe<TfrmImport>("frmImport", frmImport),
        probe<TfrmMain>("frmMain", frmMain),
        probe<TfrmNewColor>("frmNewColor", frmNewColor),
        probe<TfrmNewComment>("frmNewComment", frmNewComment),
        probe<TfrmNewDoc>("frmNewDoc", frmNewDoc),
        probe<TfrmNewGroup>("frmNewGroup", frmNewGroup),
        probe<TfrmNewMaterial>("frmNewMaterial", frmNewMaterial),
        probe<TfrmNewOperator>("frmNewOperator", frmNewOperator),
        probe<TfrmNewProduct>("frmNewProduct", frmNewProduct),
        probe<TfrmNewTovar>("frmNewTovar", frmNewTovar),
        probe<TfrmNewUslTov>("frmNewUslTov", frmNewUslTov),
        probe<TfrmNewUsluga>("frmNewUsluga", frmNewUsluga),
        probe<TfrmNewZakazch>("frmNewZakazch", frmNewZakazch),
        probe<TfrmOptions>("frmOptions", frmOptions),
        probe<TfrmOptionsUchet>("frmOptionsUchet", frmOptionsUchet),
        probe<TfrmOrgName>("frmOrgName", frmOrgName),
        probe<TfrmPeriodMan>("frmPeriodMan", frmPeriodMan),
        probe<TfrmPeriodNew>("frmPeriodNew", frmPeriodNew),
        probe<TfrmProduct>("frmProduct", frmProduct),
        probe<TfrmProgress>("frmProgress", frmProgress),
        probe<TfrmRpAuditLog>("frmRpAuditLog", frmRpAuditLog),
        probe<TfrmRpCashDay>("frmRpCashDay", frmRpCashDay),
        probe<TfrmRpKartaZak>("frmRpKartaZak", frmRpKartaZak),
        probe<TfrmRpNalich>("frmRpNalich", frmRpNalich),
        probe<TfrmRpPrihod>("frmRpPrihod", frmRpPrihod),
        probe<TfrmRpRashod>("frmRpRashod", frmRpRashod),
        probe<TfrmRpRealiz>("frmRpRealiz", frmRpRealiz),
        probe<TfrmRpSummaKvit>("frmRpSummaKvit", frmRpSummaKvit),
        probe<TfrmRpUslugaKind>("frmRpUslugaKind", frmRpUslugaKind),
        probe<TfrmSelFields>("frmSelFields", frmSelFields),
        probe<TfrmSelGroup>("frmSelGroup", frmSelGroup),
        probe<TfrmSelTovar>("frmSelTovar", frmSelTovar),
        probe<TfrmSelectRep>("frmSelectRep", frmSelectRep),
        probe<TfrmTovar>("frmTovar", frmTovar),
        probe<TfrmUsluga>("frmUsluga", frmUsluga),
        probe<TfrmZakazchInfo>("frmZakazchInfo", frmZakazchInfo),
    };
}

} // namespace

/** The application object makes every window of the run once and takes them all down again. */
class TestCorvimendApp : public QObject
{
    Q_OBJECT

private slots:
    void globalsNameTheRunsObjectsAndGoWithThem()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        GL = TGL();
        auto app = std::make_unique<TCorvimendApp>(dir.filePath(QStringLiteral("Corvimend.ini")));
        QStringList wrong;
        for (const Probe &p : probes()) {
            if (p.global() != p.made(*app))
                wrong << QLatin1String(p.name);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("not the run's: ") + wrong.join(u' ')));

        // A pointer left behind would name a window that is gone.
        app.reset();
        for (const Probe &p : probes()) {
            if (p.global())
                wrong << QLatin1String(p.name);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("left set: ") + wrong.join(u' ')));
    }

    void aWindowNotMadeIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        GL = TGL();
        TCorvimendApp app(dir.filePath(QStringLiteral("Corvimend.ini")));
        QVERIFY_THROWS_EXCEPTION(corv::AppError, app.window<QWidget>());
    }
};

QTEST_MAIN(TestCorvimendApp)
#include "tst_corvimendapp.moc"
