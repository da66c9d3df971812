/*
 * Runs small templates through ReportEngine and compares the printed texts, in order, with
 * expected lists, which pins down where group bands print, what they total and how they break over
 * pages. The helpers build bands with a single text and tables of rows, and texts() flattens the
 * prepared report into strings, with page numbers where the breaks matter. In the engine tests a
 * local table is registered under the name S, to which the data band and the bracketed fields
 * refer. The last test checks instead that group bands pass through the template file.
 */
#include "core/Decimal.h"
#include "report/ReportEngine.h"
#include "report/ReportFile.h"

#include <QtTest>

using namespace corv::report;

/** Group header and footer bands: where they print, their totals, nesting and page breaks. */
class TestReportGroups : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other tests. The expected sums have a decimal comma, so
    // the locale is fixed here and not taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void headersFootersAndTotals_data();
    void headersFootersAndTotals();
    void nestedGroupsCloseInnerFirst();
    void groupOverPages();
    void headerKeptWithFirstRowOfGroup();
    void misplacedGroupBandsWarn();
    void templateFileReadsGroups();
};

// The height of 5 mm equals that of the bands made by band(), so one text fills its band exactly.
static ReportObject text(const QString &expr, double width = 150)
{
    ReportObject o;
    o.name = QStringLiteral("Memo");
    o.geometry = QRectF(0, 0, width, 5);
    o.text = expr;
    return o;
}

// The band is named after its kind, so two bands of one kind share a name. Tests that look for a
// name in a warning set their own.
static Band band(BandKind kind, const QString &expr, const QString &source = {})
{
    Band b;
    b.kind = kind;
    b.name = bandKindName(kind);
    // The page tests rest on this height: a body of 35 mm holds seven such bands.
    b.height = 5;
    b.dataSource = source;
    b.objects << text(expr);
    return b;
}

// The condition is an expression worked out for the rows; a new group starts where its value
// differs from that of the row before.
static Band group(const QString &condition, const QString &expr)
{
    Band b = band(BandKind::GroupHeader, expr);
    b.condition = condition;
    return b;
}

/** Every printed line in order, with the page it is on when pages matter. */
static QStringList texts(const PreparedReport &r, bool withPage = false)
{
    // Only text items are collected, so lines and frames on a page do not disturb the comparison.
    // Pages are numbered from 1, and the text is filled in last, so a percent sign with a digit in
    // it would not be taken for a placeholder.
    QStringList out;
    for (int p = 0; p < r.pages.size(); ++p)
        for (const Primitive &item : r.pages[p].items)
            if (const auto *t = std::get_if<TextItem>(&item))
                out << (withPage ? QStringLiteral("%1: %2").arg(p + 1).arg(t->text) : t->text);
    return out;
}

/** Goods of two groups; the rows come as a query ordered by group gives them. */
static TableDataSource goods(const QList<std::pair<const char *, int>> &rows)
{
    // Names are numbered through all groups, so т5 is the fifth row of the table whatever its
    // group. Amounts are given in hundredths: 100 with two decimal places is 1,00.
    TableDataSource src({QStringLiteral("GR"), QStringLiteral("NAME"), QStringLiteral("SUMMA")});
    int n = 0;
    for (const auto &[gr, cents] : rows)
        src.addRow({QString::fromUtf8(gr), QStringLiteral("т%1").arg(++n),
                    QVariant::fromValue(corv::Decimal(cents, 2))});
    return src;
}

// Each row gives the condition, the group value of each table row and the full print. Amounts are
// not listed, since the test gives the rows 1,00, 2,00, 3,00 in turn. For A, A, B that makes 1,00
// + 2,00 = 3,00 for A, 3,00 for B and 6,00 in all.
void TestReportGroups::headersFootersAndTotals_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("printed");
    const QStringList two{"A", "A", "B"};
    const QStringList groupsAB{"Шапка",   "Группа A: 3,00", "т1 1,00",
                               "т2 2,00", "Итого A: 3,00",  "Группа B: 3,00",
                               "т3 3,00", "Итого B: 3,00",  "Всего 6,00"};
    // This row and the next two spell one condition in different ways and must print the same:
    // constant text around a field does not change where the value changes.
    QTest::newRow("field in brackets") << "[S.GR]" << two << groupsAB;
    QTest::newRow("field without brackets") << "S.GR" << two << groupsAB;
    QTest::newRow("expression with text") << "гр. [S.GR]" << two << groupsAB;
    // A value that comes back after another one starts a group of its own.
    QTest::newRow("value comes back")
        << "[S.GR]" << QStringList{"A", "B", "A"}
        << QStringList{"Шапка",          "Группа A: 1,00", "т1 1,00",       "Итого A: 1,00",
                       "Группа B: 2,00", "т2 2,00",        "Итого B: 2,00", "Группа A: 3,00",
                       "т3 3,00",        "Итого A: 3,00",  "Всего 6,00"};
    // An empty condition never changes, so all rows fall into one group of 1,00 + 2,00 + 3,00 =
    // 6,00. Its header shows A from the first row and its footer B from the last.
    QTest::newRow("no condition: one group")
        << "" << two << QStringList{"Шапка",   "Группа A: 6,00", "т1 1,00",   "т2 2,00",
                                    "т3 3,00", "Итого B: 6,00",  "Всего 6,00"};
    // Without rows there is no value to open a group with, but the column heading and the master
    // footer still print, and a sum over nothing is 0,00.
    QTest::newRow("no rows: headings and a zero total, no groups")
        << "[S.GR]" << QStringList{} << QStringList{"Шапка", "Всего 0,00"};
}

// Builds the same five bands for each table row and compares everything printed, so an extra or
// missing band shows up as well as a wrong total.
void TestReportGroups::headersFootersAndTotals()
{
    QFETCH(QString, condition);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, printed);
    TableDataSource src({QStringLiteral("GR"), QStringLiteral("NAME"), QStringLiteral("SUMMA")});
    for (int i = 0; i < rows.size(); ++i)
        src.addRow({rows[i], QStringLiteral("т%1").arg(i + 1),
                    QVariant::fromValue(corv::Decimal(100 * (i + 1), 2))});
    ReportData data;
    // The address of the local table is passed, so src has to live until prepare() is done.
    data.setSource(QStringLiteral("S"), &src);

    ReportTemplate t;
    t.bands << band(BandKind::MasterHeader, QStringLiteral("Шапка"));
    // A total in the group header is that of the rows still to come in the group.
    t.bands << group(condition, QStringLiteral("Группа [S.GR]: [SUM(S.SUMMA)]"));
    t.bands << band(BandKind::MasterData, QStringLiteral("[S.NAME] [S.SUMMA]"),
                    QStringLiteral("S"));
    // The footer must show the group that has just ended, not the one about to start: Итого A
    // comes out before Группа B.
    t.bands << band(BandKind::GroupFooter, QStringLiteral("Итого [S.GR]: [SUM(S.SUMMA)]"));
    // The same SUM expression stands in three bands, and the band decides its range: the rows of
    // the group in the group header and footer, all rows here.
    t.bands << band(BandKind::MasterFooter, QStringLiteral("Всего [SUM(S.SUMMA)]"));
    const PreparedReport r = ReportEngine().prepare(t, data);
    // Checked before the texts, so that a complaint from the engine is shown in words and not as
    // two differing lists.
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(texts(r), printed);
}

// An inner group ends where an outer one does, even when its own value stays the same.
void TestReportGroups::nestedGroupsCloseInnerFirst()
{
    TableDataSource src({QStringLiteral("OUTER"), QStringLiteral("INNER"), QStringLiteral("N")});
    // Values without decimal places print as they are, 1 or 2, while their sums print with two
    // places, as in 3,00.
    src.addRow({"X", "1", QVariant::fromValue(corv::Decimal(1, 0))});
    src.addRow({"X", "1", QVariant::fromValue(corv::Decimal(2, 0))});
    src.addRow({"X", "2", QVariant::fromValue(corv::Decimal(3, 0))});
    // Only the outer value changes here, the inner one stays 2. Both groups must still close,
    // which gives /X.2 3,00 and later /Y.2 4,00 and not one inner group of 7,00.
    src.addRow({"Y", "2", QVariant::fromValue(corv::Decimal(4, 0))});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    ReportTemplate t;
    t.bands << group(QStringLiteral("[S.OUTER]"), QStringLiteral("[S.OUTER]"));
    t.bands << group(QStringLiteral("[S.INNER]"), QStringLiteral("[S.OUTER].[S.INNER]"));
    t.bands << band(BandKind::MasterData, QStringLiteral("[S.N]"), QStringLiteral("S"));
    // Headers go from outer to inner and footers from inner to outer, so the first footer belongs
    // to the nearest header.
    t.bands << band(BandKind::GroupFooter, QStringLiteral("/[S.OUTER].[S.INNER] [SUM(S.N)]"));
    t.bands << band(BandKind::GroupFooter, QStringLiteral("/[S.OUTER] [SUM(S.N)]"));
    const PreparedReport r = ReportEngine().prepare(t, data);
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(texts(r), (QStringList{"X", "X.1", "1", "2", "/X.1 3,00", "X.2", "3", "/X.2 3,00",
                                    "/X 6,00", "Y", "Y.2", "4", "/Y.2 4,00", "/Y 4,00"}));
}

// A long group goes on over pages under the repeated column and group headers; its footer
// counts all its rows, not those of the last page.
void TestReportGroups::groupOverPages()
{
    // Nine rows of 1,00 make 9,00 for A, more rows than one page holds, and a single row of 5,00
    // follows for B.
    QList<std::pair<const char *, int>> rows;
    for (int i = 0; i < 9; ++i)
        rows.append({"A", 100});
    rows.append({"B", 500});
    TableDataSource src = goods(rows);
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    ReportTemplate t;
    t.page = PageSetup{100, 55}; // 35 mm of body: seven bands of 5 mm
    Band head = band(BandKind::MasterHeader, QStringLiteral("Шапка"));
    head.repeatOnEveryPage = true;
    t.bands << head;
    Band gh = group(QStringLiteral("[S.GR]"), QStringLiteral("Группа [S.GR] [SUM(S.SUMMA)]"));
    // The group header repeats only because of this flag, just as the column heading does through
    // its own.
    gh.repeatOnEveryPage = true;
    t.bands << gh;
    t.bands << band(BandKind::MasterData, QStringLiteral("[S.NAME]"), QStringLiteral("S"));
    t.bands << band(BandKind::GroupFooter, QStringLiteral("Итого [S.GR] [SUM(S.SUMMA)]"));
    const PreparedReport r = ReportEngine().prepare(t, data);
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    // Page 1 takes two headings and five rows, seven bands. Page 2 takes the two repeated
    // headings, four rows and the footer, again seven, so B starts on page 3. The repeated group
    // header still shows 9,00, the total of the whole group and not of the rows left.
    QCOMPARE(texts(r, true), (QStringList{"1: Шапка", "1: Группа A 9,00", "1: т1", "1: т2", "1: т3",
                                          "1: т4", "1: т5", "2: Шапка", "2: Группа A 9,00", "2: т6",
                                          "2: т7", "2: т8", "2: т9", "2: Итого A 9,00", "3: Шапка",
                                          "3: Группа B 5,00", "3: т10", "3: Итого B 5,00"}));
}

// A group header at the foot of a page goes to the next one with the group's first row.
void TestReportGroups::headerKeptWithFirstRowOfGroup()
{
    // Four rows of A matter here: with the header and footer they take six of the seven places. A
    // fifth would fill the page, and B would move on for lack of room without testing the rule.
    TableDataSource src = goods({{"A", 100}, {"A", 100}, {"A", 100}, {"A", 100}, {"B", 100}});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    ReportTemplate t;
    t.page = PageSetup{100, 55}; // seven bands a page: four rows of A, header, footer; B's header
    t.bands << group(QStringLiteral("[S.GR]"), QStringLiteral("Группа [S.GR]"));
    t.bands << band(BandKind::MasterData, QStringLiteral("[S.NAME]"), QStringLiteral("S"));
    t.bands << band(BandKind::GroupFooter, QStringLiteral("Итого [S.GR]"));
    const PreparedReport r = ReportEngine().prepare(t, data);
    // The header of B would fit as the seventh band, but its row т5 would not, so both open page
    // 2.
    QCOMPARE(texts(r, true), (QStringList{"1: Группа A", "1: т1", "1: т2", "1: т3", "1: т4",
                                          "1: Итого A", "2: Группа B", "2: т5", "2: Итого B"}));
}

// A title band cuts the group header off from the data band, and the footer has no header to
// close. Neither may print, each must be named in a warning, and the other bands come out as
// usual.
void TestReportGroups::misplacedGroupBandsWarn()
{
    TableDataSource src = goods({{"A", 100}});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    ReportTemplate t;
    t.bands << band(BandKind::ReportTitle, QStringLiteral("Отчёт"));
    Band lone = group(QStringLiteral("[S.GR]"), QStringLiteral("Одинокая группа"));
    lone.name = QStringLiteral("GroupHeader9");
    t.bands << lone;
    t.bands << band(BandKind::ReportTitle, QStringLiteral("Между"));
    t.bands << band(BandKind::MasterData, QStringLiteral("[S.NAME]"), QStringLiteral("S"));
    Band extra = band(BandKind::GroupFooter, QStringLiteral("Лишний подвал"));
    extra.name = QStringLiteral("GroupFooter7");
    t.bands << extra;
    const PreparedReport r = ReportEngine().prepare(t, data);
    QCOMPARE(texts(r), (QStringList{"Отчёт", "Между", "т1"}));
    // One warning for each stray group band, and none for the title standing between the header
    // and the data.
    QCOMPARE(r.warnings.size(), 2);
    QVERIFY(r.warnings.join(QLatin1Char('\n')).contains(QStringLiteral("GroupHeader9")));
    QVERIFY(r.warnings.join(QLatin1Char('\n')).contains(QStringLiteral("GroupFooter7")));
}

// Group bands and their condition survive saving; a template written before groups existed
// still reads, and a group band in it is refused by nobody.
void TestReportGroups::templateFileReadsGroups()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RepGroups.frf"));
    ReportTemplate t;
    // The ampersand and angle brackets would break the XML if the condition were written without
    // escaping.
    Band gh = group(QStringLiteral("[S.GR] & <[S.NAME]>"), QStringLiteral("Группа"));
    gh.repeatOnEveryPage = true;
    t.bands << gh << band(BandKind::MasterData, QStringLiteral("[S.NAME]"), QStringLiteral("S"))
            << band(BandKind::GroupFooter, QStringLiteral("Итого [SUM(S.SUMMA)]"));
    saveTemplate(t, path);
    const ReportTemplate back = loadTemplate(path);
    QCOMPARE(back.bands.size(), 3);
    QCOMPARE(back.bands[0].kind, BandKind::GroupHeader);
    QCOMPARE(back.bands[0].condition, gh.condition);
    QVERIFY(back.bands[0].repeatOnEveryPage);
    QCOMPARE(back.bands[2].kind, BandKind::GroupFooter);
    // A band without a condition must come back with an empty one and not pick up that of the
    // group header before it.
    QVERIFY(back.bands[1].condition.isEmpty());

    QFile f(path);
    // The same path now gets a shorter file written by hand. Truncating drops the earlier content,
    // whose tail would otherwise follow the closing tag.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<corvimend-report version=\"2\"><page width=\"210\" height=\"297\"/>"
            "<band name=\"MasterData1\" kind=\"masterData\" height=\"5\" "
            "data-source=\"frdsReport\"/></corvimend-report>");
    f.close();
    const ReportTemplate old = loadTemplate(path);
    QCOMPARE(old.bands.size(), 1);
    QVERIFY(old.bands[0].condition.isEmpty());
    QVERIFY(old.moveBelowStretch);
}

QTEST_MAIN(TestReportGroups)
#include "tst_reportgroups.moc"
