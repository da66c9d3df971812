/*
 * Checks the life of the application's windows: which exist after the start, which are made on
 * first use, in what order they go, and that the global names follow them. A table of probes pairs
 * each listed global with the application's own window of that type, so one loop can compare them
 * and a second can find what was left set after the teardown. The other tests follow a few windows
 * closely through creation and destruction. Each test clears the session state and builds an
 * application of its own on a temporary settings file.
 */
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
#include "notify/Notifications.h"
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
    // Shown in the failure message, since two differing addresses would not tell which window is
    // meant.
    const char *name;
    // A function and not a stored address, because the global is to be read at the moment of the
    // check: set during the run, null after it.
    std::function<const void *()> global;
    // Asks the application for its window of the same type, which creates it when it is not there
    // yet.
    std::function<const void *(TCorvimendApp &)> made;
};

// Holds the global by reference, so each call reads its present value. Both sides become untyped
// pointers from the same T *, which lets windows of different types share one table and keeps the
// addresses comparable.
template <class T> Probe probe(const char *name, T *const &global)
{
    return {name, [&global] { return static_cast<const void *>(global); },
            [](TCorvimendApp &app) { return static_cast<const void *>(&app.window<T>()); }};
}

/** A window made on first use: reading the global may make it, while the run lasts. */
template <class T> Probe probe(const char *name, const TGlobalWindow<T> &global)
{
    // Uses get(), which may create the window, and not existing(). After the run this also shows
    // whether a builder was left behind, since get() would then return a new window.
    return {name, [&global] { return static_cast<const void *>(global.get()); },
            [](TCorvimendApp &app) { return static_cast<const void *>(&app.window<T>()); }};
}

// Only globals listed here are checked, so a new window with a global name needs a line of its
// own. The list is built afresh on each call, and building it reads no global yet.
std::vector<Probe> probes()
{
    return {
        probe("DM", DM),
        probe("frReport", frReport),
        probe("frmAbout", frmAbout),
        probe("frmBookColor", frmBookColor),
        probe("frmBookComment", frmBookComment),
        probe("frmBookMaterial", frmBookMaterial),
        probe("frmBookOperator", frmBookOperator),
        probe("frmBookProduct", frmBookProduct),
        probe("frmBookTovar", frmBookTovar),
        probe("frmBookUsluga", frmBookUsluga),
        probe("frmBookZakazch", frmBookZakazch),
        probe("frmChooseOperator", frmChooseOperator),
        probe("frmChoosePeriod", frmChoosePeriod),
        probe("frmConnectDB", frmConnectDB),
        probe("frmDbBackup", frmDbBackup),
        probe("frmDbRestore", frmDbRestore),
        probe("frmDocs", frmDocs),
        probe("frmDocu", frmDocu),
        probe("frmErrorDB", frmErrorDB),
        probe("frmErrorMes", frmErrorMes),
        probe("frmEximTT", frmEximTT),
        probe("frmExport", frmExport),
        probe("frmFindOrder", frmFindOrder),
        probe("frmHelp", frmHelp),
        probe("frmImport", frmImport),
        probe("frmMain", frmMain),
        probe("frmNewColor", frmNewColor),
        probe("frmNewComment", frmNewComment),
        probe("frmNewDoc", frmNewDoc),
        probe("frmNewGroup", frmNewGroup),
        probe("frmNewMaterial", frmNewMaterial),
        probe("frmNewOperator", frmNewOperator),
        probe("frmNewProduct", frmNewProduct),
        probe("frmNewTovar", frmNewTovar),
        probe("frmNewUslTov", frmNewUslTov),
        probe("frmNewUsluga", frmNewUsluga),
        probe("frmNewZakazch", frmNewZakazch),
        probe("frmNotifications", frmNotifications),
        probe("frmOptions", frmOptions),
        probe("frmOptionsUchet", frmOptionsUchet),
        probe("frmOrgName", frmOrgName),
        probe("frmPeriodMan", frmPeriodMan),
        probe("frmPeriodNew", frmPeriodNew),
        probe("frmProduct", frmProduct),
        probe("frmProgress", frmProgress),
        probe("frmRpAuditLog", frmRpAuditLog),
        probe("frmRpCashDay", frmRpCashDay),
        probe("frmRpKartaZak", frmRpKartaZak),
        probe("frmRpNalich", frmRpNalich),
        probe("frmRpPrihod", frmRpPrihod),
        probe("frmRpRashod", frmRpRashod),
        probe("frmRpRealiz", frmRpRealiz),
        probe("frmRpSummaKvit", frmRpSummaKvit),
        probe("frmRpUslugaKind", frmRpUslugaKind),
        probe("frmSelFields", frmSelFields),
        probe("frmSelGroup", frmSelGroup),
        probe("frmSelTovar", frmSelTovar),
        probe("frmSelectRep", frmSelectRep),
        probe("frmTovar", frmTovar),
        probe("frmUsluga", frmUsluga),
        probe("frmZakazchInfo", frmZakazchInfo),
    };
}

} // namespace

/**
 * The application object makes every window of the run once, at the start or on first use, and
 * takes them all down again.
 */
class TestCorvimendApp : public QObject
{
    Q_OBJECT

private slots:
    void globalsNameTheRunsObjectsAndGoWithThem()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The session state is global and outlives an application object, so it is put back to its
        // defaults before each run.
        GL = TGL();
        auto app = std::make_unique<TCorvimendApp>(dir.filePath(QStringLiteral("Corvimend.ini")));
        QStringList wrong;
        for (const Probe &p : probes()) {
            // The application is asked first, so the window exists before the global is read. A
            // global that named or made a second object of the type would give a different
            // address. Names are collected, so one run reports all mismatches.
            const void *made = p.made(*app);
            if (p.global() != made)
                wrong << QLatin1String(p.name);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("not the run's: ") + wrong.join(u' ')));

        // A pointer left behind would name a window that is gone; a builder left behind would
        // make a window of a run that is over.
        app.reset();
        // The list of names is empty at this point, as the check above would have ended the test
        // otherwise. It now gathers only the globals still set after the teardown.
        for (const Probe &p : probes()) {
            if (p.global())
                wrong << QLatin1String(p.name);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("left set: ") + wrong.join(u' ')));
    }

    void onlyWhatTheStartNeedsIsMadeAtOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        GL = TGL();
        TCorvimendApp app(dir.filePath(QStringLiteral("Corvimend.ini")));
        // The start, the connection, the sign-in and the error windows.
        QVERIFY(frmMain && DM && frmConnectDB && frmChooseOperator && frmErrorDB && frmErrorMes);
        QStringList made;
        // existing() looks without creating, whereas get() or a conversion to a pointer would make
        // the window and spoil the check. The pointers are taken here, before the test uses any of
        // these windows.
        const std::pair<const char *, const void *> later[] = {
            {"frmDocu", frmDocu.existing()},
            {"frmDocs", frmDocs.existing()},
            {"frmBookZakazch", frmBookZakazch.existing()},
            {"frmNewZakazch", frmNewZakazch.existing()},
            {"frmRpNalich", frmRpNalich.existing()},
            {"frmDbBackup", frmDbBackup.existing()},
            {"frmPeriodMan", frmPeriodMan.existing()},
        };
        for (const auto &[name, window] : later) {
            if (window)
                made << QLatin1String(name);
        }
        QVERIFY2(made.isEmpty(), qPrintable(QStringLiteral("made at once: ") + made.join(u' ')));

        // The first reading makes it, with the record dialog its constructor takes; the next
        // reading finds the same one.
        TfrmBookZakazch *book = frmBookZakazch;
        QVERIFY(book);
        QVERIFY(frmNewZakazch.existing());
        QCOMPARE(frmBookZakazch.get(), book);
        QCOMPARE(&app.window<TfrmBookZakazch>(), book);
        // The editor made on first use is joined to its line dialogs as the start once did.
        QVERIFY(app.window<TfrmDocu>().ProductDialog);
        // Going through the arrow creates this window as well, and its callback has to be
        // connected by the time the caller gets it.
        QVERIFY(frmChoosePeriod->AfterChoose);
    }

    void teardownReversesTheOrderWindowsWereMadeIn()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        GL = TGL();
        auto app = std::make_unique<TCorvimendApp>(dir.filePath(QStringLiteral("Corvimend.ini")));
        QStringList gone;
        // The name is copied into the handler, because destroyed comes from the QObject
        // destructor, when the window's own part is already gone and could not be asked what it
        // was.
        auto watch = [&gone](QObject *window, const QString &name) {
            QObject::connect(window, &QObject::destroyed, [&gone, name] { gone << name; });
        };
        // Made in an order of use the start does not know: the stock editor, then the
        // customers (their record dialog first), then the repair order editor.
        watch(frmDocs.get(), QStringLiteral("Docs"));
        watch(frmBookZakazch.get(), QStringLiteral("BookZakazch"));
        // Already made by the line above, as the customers' window needs its record dialog. This
        // call only finds it, so the dialog counts as older than the window that uses it.
        watch(frmNewZakazch.get(), QStringLiteral("NewZakazch"));
        watch(frmDocu.get(), QStringLiteral("Docu"));
        watch(frmMain, QStringLiteral("Main"));
        watch(frmChooseOperator, QStringLiteral("ChooseOperator"));
        app.reset();
        // The main window goes first, although it was made at the start. The others go newest
        // first: made as ChooseOperator, Docs, NewZakazch, BookZakazch, Docu, they leave in the
        // opposite order. A window is thus gone before the dialog it was given at its creation.
        QCOMPARE(gone, QStringList({"Main", "Docu", "BookZakazch", "NewZakazch", "Docs",
                                    "ChooseOperator"}));
        // Nothing is made once the run is over.
        QVERIFY(!frmDocu.get());
        // get() answers null after the run, while the arrow throws, so a late call ends in an
        // error that can be caught and not in a null pointer being followed.
        QVERIFY_THROWS_EXCEPTION(corv::AppError, frmDocu->Execute(false));
    }

    void aWindowNotMadeIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        GL = TGL();
        TCorvimendApp app(dir.filePath(QStringLiteral("Corvimend.ini")));
        // The lookup goes by the exact type asked for. QWidget itself is not one of the
        // application's windows, so the request throws and does not return some window derived
        // from it.
        QVERIFY_THROWS_EXCEPTION(corv::AppError, app.window<QWidget>());
    }
};

QTEST_MAIN(TestCorvimendApp)
#include "tst_corvimendapp.moc"
