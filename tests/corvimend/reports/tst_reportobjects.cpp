/*
 * Writes a small four-band template and a foreign file into a folder beside the program, then
 * loads, binds and prints them through TReportObjects. Data goes from hand-made result sets into
 * cached lists, from there to named sources and bound bands, and ends as text items on the
 * prepared pages. A test that prints catches those pages in the static PreviewHook, which
 * cleanup() resets after each test because the hooks hold references to test locals. The folder
 * lives from initTestCase to cleanupTestCase, and each test builds its own TReportObjects on the
 * files in it.
 */
#include "core/Decimal.h"
#include "data/CachedList.h"
#include "report/ReportFile.h"
#include "report/ReportPages.h"
#include "reports/ReportObjects.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace corv::report;

/**
 * The shared report objects as a printing window drives them: a template named the program's
 * way, band binding, data sources over cached lists and the variable handler, up to the
 * prepared pages that the preview would show.
 */
class TestReportObjects : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { TReportObjects::PreviewHook = nullptr; }
    void loadsByProgramName();
    void refusedFileNamesIt_data();
    void refusedFileNamesIt();
    void missingBandNamesBandAndTemplate();
    void bindingAndVariablesReachPages();

private:
    /** Program-style name of a template in the test's folder beside the program. */
    QString name(const QString &base) const { return m_folder + QLatin1Char('\\') + base; }
    // Where the template really lies on disk. The tests load by name() but write and check files
    // through this path, so both must lead to the same place.
    QString file(const QString &base) const { return templatePath(name(base)); }

    // Folder name relative to the program's own folder. It carries the process id, so two runs at
    // the same time do not write or remove each other's templates.
    QString m_folder;
};

// A text object at the left edge, 120 wide and 5 high, with its top at y. The parts of expr in
// square brackets are filled in when the report is prepared.
static ReportObject memo(const QString &name, double y, const QString &expr)
{
    ReportObject o;
    o.name = name;
    o.geometry = QRectF(0, y, 120, 5);
    o.text = expr;
    return o;
}

void TestReportObjects::initTestCase()
{
    // Amounts print in the Russian form, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Templates lie beside the program, so the test makes its own folder there.
    m_folder = QStringLiteral("ReportsTest%1").arg(QCoreApplication::applicationPid());
    QDir app(QCoreApplication::applicationDirPath());
    QVERIFY(app.mkpath(m_folder));

    // The two master bands start without rows to print: a band gets its data when a test calls
    // BindBand. The title takes variables, the summary takes a sum over the services source.
    ReportTemplate t;
    t.page = PageSetup::a5();
    t.bands << Band{
        BandKind::ReportTitle,
        QStringLiteral("ReportTitle1"),
        10,
        {},
        false,
        {memo(QStringLiteral("Memo1"), 0, QStringLiteral("Квитанция № [Number], [Own], [Other]"))}};
    t.bands << Band{
        BandKind::MasterData,
        QStringLiteral("MasterData1"),
        5,
        {},
        false,
        {memo(QStringLiteral("Memo2"), 0, QStringLiteral("Изделие [frdsReportP.NAME]"))}};
    t.bands << Band{BandKind::MasterData,
                    QStringLiteral("MasterData2"),
                    5,
                    {},
                    false,
                    {memo(QStringLiteral("Memo3"), 0,
                          QStringLiteral("Услуга [frdsReportU.NAME] [frdsReportU.SUMMA]"))}};
    t.bands << Band{
        BandKind::ReportSummary,
        QStringLiteral("ReportSummary1"),
        5,
        {},
        false,
        {memo(QStringLiteral("Memo4"), 0, QStringLiteral("Итого [SUM(frdsReportU.SUMMA)]"))}};
    saveTemplate(t, file(QStringLiteral("Rep_Test")));

    // This file exists and can be read but is no report template, so loading it has to fail on its
    // content and not on a missing file.
    QFile foreign(file(QStringLiteral("Rep_Foreign")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("TPF0\x0cTfrReport\0binary");
}

void TestReportObjects::cleanupTestCase()
{
    QDir(QDir(QCoreApplication::applicationDirPath()).filePath(m_folder)).removeRecursively();
}

void TestReportObjects::loadsByProgramName()
{
    TReportObjects frReport;
    frReport.LoadTemplate(name(QStringLiteral("Rep_Test")));
    QCOMPARE(frReport.Template().bands.size(), 4);
    // A5 in millimetres, which shows that the page setup survived saving and loading.
    QCOMPARE(frReport.Template().page.size(), QSizeF(148, 210));
    // Loading again replaces what was there, edits included.
    frReport.Template().bands.removeLast();
    // The first load separated folder and file with a backslash, this one uses a slash; both
    // spellings must reach the same file.
    frReport.LoadTemplate(m_folder + QStringLiteral("/Rep_Test"));
    QCOMPARE(frReport.Template().bands.size(), 4);
}

void TestReportObjects::refusedFileNamesIt_data()
{
    QTest::addColumn<QString>("base");
    // A fragment the error text must contain, not the whole message; the file path is checked
    // separately.
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "Rep_Nope"
                             << "Не удалось открыть шаблон отчёта";
    QTest::newRow("not ours") << "Rep_Foreign"
                              << "не является шаблоном отчёта";
}

void TestReportObjects::refusedFileNamesIt()
{
    QFETCH(QString, base);
    QFETCH(QString, message);
    TReportObjects frReport;
    // A good template goes in first, so the empty band list checked further down can come only
    // from the refused load.
    frReport.LoadTemplate(name(QStringLiteral("Rep_Test")));
    bool shown = false;
    TReportObjects::PreviewHook = [&shown](const PreparedReport &) { shown = true; };
    try {
        frReport.LoadTemplate(name(base));
        QFAIL("a refused template loads");
    } catch (const ReportFileError &e) {
        // The path is expected with the separators of the platform, as a user would see it in the
        // message.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(file(base))),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // The template loaded before is gone: nothing is shown in place of the refused one.
    QVERIFY(frReport.Template().bands.isEmpty());
    // Printing with no template left throws and does not reach the preview hook.
    QVERIFY_THROWS_EXCEPTION(corv::AppError, frReport.ShowReport(nullptr));
    QVERIFY(!shown);
}

void TestReportObjects::missingBandNamesBandAndTemplate()
{
    TReportObjects frReport;
    frReport.LoadTemplate(name(QStringLiteral("Rep_Test")));
    // Band names match whatever their case: the source lands on the band the template calls
    // MasterData2.
    frReport.BindBand(QStringLiteral("masterDATA2"), QStringLiteral("frdsReportU"));
    QCOMPARE(frReport.Template().findBand(QStringLiteral("MasterData2"))->dataSource,
             QStringLiteral("frdsReportU"));
    try {
        frReport.BindBand(QStringLiteral("MasterData3"), QStringLiteral("frdsReportP"));
        QFAIL("a missing band binds");
    } catch (const corv::AppError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("MasterData3")), qPrintable(e.message()));
        // The template was loaded without an extension, yet the message must give the file name
        // with it.
        QVERIFY2(e.message().contains(QStringLiteral("Rep_Test.frf")), qPrintable(e.message()));
    }
}

// Describes one result column. Name and field are the same text, and scale matters here just for
// the Decimal column, where 2 means kopecks.
static corv::db::ColumnInfo column(const char *name, corv::db::SqlType type, int scale = 0)
{
    corv::db::ColumnInfo c;
    c.name = c.field = QString::fromLatin1(name);
    c.relation = QStringLiteral("DOCU_U");
    c.type = type;
    c.scale = scale;
    c.length = 60;
    return c;
}

// Collects the text items in page and drawing order and skips the other primitives. The comparison
// of whole lists below therefore also fails on a text too many or out of place.
static QStringList pageTexts(const PreparedReport &r)
{
    QStringList out;
    for (const Page &page : r.pages)
        for (const Primitive &item : page.items)
            if (const auto *t = std::get_if<TextItem>(&item))
                out << t->text;
    return out;
}

void TestReportObjects::bindingAndVariablesReachPages()
{
    corv::db::ResultSet items;
    items.columns = {column("NAME", corv::db::SqlType::VarChar)};
    items.rows.append({QStringLiteral("Сапоги")});
    corv::db::ResultSet services;
    services.columns = {column("NAME", corv::db::SqlType::VarChar),
                        column("SUMMA", corv::db::SqlType::Decimal, 2)};
    // Decimal takes the digits and the scale: 35000 with scale 2 is 350.00, and 120050 below is
    // 1200.50, so the summary has to print 1550.50.
    services.rows.append({QStringLiteral("Набойки"), QVariant::fromValue(corv::Decimal(35000, 2))});
    services.rows.append({QStringLiteral("Молния"), QVariant::fromValue(corv::Decimal(120050, 2))});
    corv::data::CachedList cdsP, cdsU;
    cdsP.openFrom(items);
    cdsU.openFrom(services);

    TReportObjects frReport;
    QList<PreparedReport> shown;
    TReportObjects::PreviewHook = [&shown](const PreparedReport &r) { shown << r; };
    frReport.LoadTemplate(name(QStringLiteral("Rep_Test")));
    frReport.SetVariable(QStringLiteral("Own"), QStringLiteral("своя"));
    // Set to a wrong value on purpose: the handler supplies Number as well, and its answer must
    // win over the variable.
    frReport.SetVariable(QStringLiteral("Number"), QStringLiteral("не та"));
    // The handler changes v for Number alone. Own keeps the value set above, and Other, which has
    // neither a variable nor a handler's answer, prints as empty text.
    frReport.SetVariableHandler([](const QString &n, QVariant &v) {
        if (n == QLatin1String("Number"))
            v = QStringLiteral("000042");
    });
    frReport.BindSource(QStringLiteral("frdsReportP"), &cdsP);
    frReport.BindSource(QStringLiteral("frdsReportU"), &cdsU);
    // A kind-2 receipt binds only the services; the item band prints nothing.
    frReport.BindBand(QStringLiteral("MasterData2"), QStringLiteral("frdsReportU"));
    frReport.ShowReport(nullptr);
    QCOMPARE(shown.size(), 1);
    QStringList texts = pageTexts(shown.first());
    // Column 1 is SUMMA. The expected text of the first service comes from the field itself, so
    // the page must show the amount as the cached list displays it.
    const QString money0 = cdsU.field(1).displayTextAt(0);
    QCOMPARE(texts, QStringList({QStringLiteral("Квитанция № 000042, своя, "),
                                 QStringLiteral("Услуга Набойки ") + money0,
                                 // A row's amount as the total's: grouped.
                                 QStringLiteral("Услуга Молния 1\u00A0200,50"),
                                 QStringLiteral("Итого 1\u00A0550,50")}));

    // The report's form: no handler, the engine's own variables, the item band bound too.
    frReport.LoadTemplate(name(QStringLiteral("Rep_Test")));
    // Both the handler and the old variables have to go. With either left, Number or Own would
    // still appear in the title, which must now read with two gaps and Other alone.
    frReport.SetVariableHandler({});
    frReport.ClearVariables();
    frReport.SetVariable(QStringLiteral("Other"), QStringLiteral("другая"));
    // Reloading dropped the band bindings but kept the sources: frdsReportP still leads to cdsP
    // without a second BindSource, while MasterData2 prints nothing until it is bound again.
    frReport.BindBand(QStringLiteral("MasterData1"), QStringLiteral("frdsReportP"));
    frReport.ShowReport(nullptr);
    QCOMPARE(shown.size(), 2);
    texts = pageTexts(shown.last());
    QCOMPARE(texts.first(), QStringLiteral("Квитанция № , , другая"));
    QVERIFY(texts.contains(QStringLiteral("Изделие Сапоги")));
    QVERIFY(!texts.contains(QStringLiteral("Услуга Набойки ") + money0)); // unbound again
}

CORV_TEST_MAIN(TestReportObjects)
#include "tst_reportobjects.moc"
