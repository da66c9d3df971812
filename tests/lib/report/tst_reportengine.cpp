/*
 * Prepares reports from templates and data built in code and checks the pages: what expressions
 * print, where bands break, how texts and bands grow, and which warnings come out. A typical test
 * fills a TableDataSource, registers it in a ReportData, adds bands with band() and text(), calls
 * prepare(), then flattens the pages with lines() and looks texts up with find(). Positions are
 * millimetres from the top of the page, and cut sheets have 10 mm margins, so their body starts at
 * 10. ReportData is given the address of each source, so the sources have to live until prepare()
 * returns.
 */
#include "core/Decimal.h"
#include "data/CachedList.h"
#include "report/ReportEngine.h"
#include "reportsource/CachedListDataSource.h"

#include <QtTest>

using namespace corv::report;

// Qt Test runs initTestCase() first and calls a slot once for each row of the slot with the same
// name plus _data, so such pairs must keep their names in step.
class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    // Amounts print in the Russian form, whatever the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void expressions_data();
    void expressions();
    void handlerAnswersAfterOwnVariables();
    void paginationOfLongList();
    void headerKeptWithFirstRow();
    void stretchingTextGrowsBand();
    void textWithoutStretchIsCut();
    void unboundBandPrintsNothing();
    void repeatedHeaderOnEveryPage();
    void cachedListSource();
    void endlessRollGrowsWithContent();
    void pageSumsPerPage();
    void tallBandGoesOverPages();
    void tallFixedBandKeepsItsObjects();
    void objectsBelowStretchMoveDown_data();
    void objectsBelowStretchMoveDown();
    void warningsNameWhatIsMissing_data();
    void warningsNameWhatIsMissing();
};

// The rectangle is relative to the band, in millimetres. An object at top 0 in the first band of a
// cut sheet prints its text at 10,2: the 10 mm margin plus a small inset inside the box.
static ReportObject text(const QString &name, const QRectF &g, const QString &expr)
{
    ReportObject o;
    o.name = name;
    o.geometry = g;
    o.text = expr;
    return o;
}

// Without a source a data band stays unbound and prints nothing, unless bindBand() gives it one
// before prepare().
static Band band(BandKind kind, const QString &name, double h, QList<ReportObject> objects = {},
                 const QString &source = {})
{
    return Band{kind, name, h, source, false, std::move(objects)};
}

/** Texts of all pages: page index, top and text of each line. */
struct Line
{
    int page;
    double top;
    QString text;
};

// A wrapped text gives one entry for each printed line, while frames, lines and shapes are left
// out. Entries follow the pages and, within a page, the order of its items;
// repeatedHeaderOnEveryPage() relies on that order.
static QList<Line> lines(const PreparedReport &r)
{
    QList<Line> out;
    for (int p = 0; p < r.pages.size(); ++p)
        for (const Primitive &item : r.pages[p].items)
            if (const auto *t = std::get_if<TextItem>(&item))
                out << Line{p, t->rect.top(), t->text};
    return out;
}

// Returns the first match, so a text repeated on several pages is found on the earliest one. The
// pointer leads into the list passed in, which has to be kept in a variable and left unchanged
// while the pointer is used. It is null when nothing matches.
static const Line *find(const QList<Line> &ls, const QString &text)
{
    for (const Line &l : ls)
        if (l.text == text)
            return &l;
    return nullptr;
}

void TestReportEngine::expressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("result");
    QTest::newRow("literal") << "Итого"
                             << "Итого";
    QTest::newRow("variable") << "№ [Number]"
                              << "№ 000042";
    // Source and field names are matched without regard to case. The values are those of the first
    // row, where 15050 at scale 2 is 150,50.
    QTest::newRow("field, any case") << "[ITEMS.name] [items.PRICE]"
                                     << "Сапоги 150,50";
    // Adds amounts of different scales: 150,50 and a whole 50 give 200,50.
    QTest::newRow("sum") << "[SUM(Items.PRICE)]"
                         << "200,50";
    // Whole numbers stay whole when summed: 1000 + 2 prints without decimals, with a no-break
    // space between the thousands.
    QTest::newRow("sum of a count") << "[SUM(Items.ORDERS)]"
                                    << "1\u00A0002";
    // The moment comes from setNow() in expressions(), so the result does not depend on the clock.
    QTest::newRow("date") << "[DATE] [TIME]"
                          << "05.03.2026 14:07";
    // Both rows fit on one page, so the page number and the total are both 1.
    QTest::newRow("pages") << "[PAGE#]/[TOTALPAGES]"
                           << "1/1";
    QTest::newRow("escaped bracket") << "[[Number]"
                                     << "[Number]";
    QTest::newRow("unclosed bracket") << "a [b"
                                      << "a [b";
    // An unknown name prints as empty text here; the warning for it is checked in
    // warningsNameWhatIsMissing().
    QTest::newRow("unknown variable") << "<[Nothing]>"
                                      << "<>";
    // No source is called Org, so the dotted name has to be found among the variables instead of
    // being treated as a missing field.
    QTest::newRow("variable with a dot") << "[Org.Name]"
                                         << "ООО Ремонт";
}

void TestReportEngine::expressions()
{
    QFETCH(QString, expression);
    QFETCH(QString, result);
    TableDataSource items(
        {QStringLiteral("NAME"), QStringLiteral("PRICE"), QStringLiteral("ORDERS")});
    items.addRow(
        {QStringLiteral("Сапоги"), QVariant::fromValue(corv::Decimal(15050, 2)), qint64(1000)});
    items.addRow({QStringLiteral("Ключ"), QVariant::fromValue(corv::Decimal(50, 0)), 2});
    ReportData data;
    data.setSource(QStringLiteral("Items"), &items);
    data.setVariable(QStringLiteral("Number"), QStringLiteral("000042"));
    data.setVariable(QStringLiteral("Org.Name"), QStringLiteral("ООО Ремонт"));
    ReportTemplate t;
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData1"), 6,
                    {text(QStringLiteral("Memo1"), QRectF(0, 0, 150, 6), expression)},
                    QStringLiteral("Items"));
    ReportEngine engine;
    // A fixed moment, 5 March 2026 at 14:07, which the data row for DATE and TIME expects.
    engine.setNow(QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
    const PreparedReport r = engine.prepare(t, data);
    const QList<Line> ls = lines(r);
    QVERIFY(!ls.isEmpty());
    // The band prints once for each of the two items, and the comparison takes the first line, so
    // expected field values are those of the first item.
    QCOMPARE(ls.first().text, result);
}

void TestReportEngine::handlerAnswersAfterOwnVariables()
{
    ReportData data;
    data.setVariable(QStringLiteral("A"), QStringLiteral("own"));
    data.setVariable(QStringLiteral("B"), QStringLiteral("own"));
    // The handler is asked even when a variable has a value, and what it writes wins: B changes
    // from "own" to "handler", while A is left as it was.
    data.setHandler([](const QString &name, QVariant &value) {
        if (name == QLatin1String("B")) // exact case, as the receipt handler compares
            value = QStringLiteral("handler");
    });
    QCOMPARE(data.variable(QStringLiteral("A")).toString(), QStringLiteral("own"));
    QCOMPARE(data.variable(QStringLiteral("B")).toString(), QStringLiteral("handler"));
    // Variable names are case sensitive, unlike field names: "b" matches neither the variable B
    // nor the handler's comparison.
    QVERIFY(!data.variable(QStringLiteral("b")).isValid());
}

// Page 100 mm high with 10 mm margins: 80 mm of body, less 10 mm of page header and 10 mm of
// page footer. Rows are 5 mm: the first page holds the 5 mm master header and 11 rows, each
// further page 12 rows; 50 rows end on page 5 after 3 rows, followed by footer and summary.
void TestReportEngine::paginationOfLongList()
{
    TableDataSource src({QStringLiteral("N"), QStringLiteral("AMOUNT")});
    // Row i holds i * 1,10, so the total of 50 rows is 1,10 * 1275 = 1402,50, the figure the
    // master footer has to print.
    for (int i = 1; i <= 50; ++i)
        src.addRow({i, QVariant::fromValue(corv::Decimal(110 * i, 2))});
    ReportData data;
    data.setSource(QStringLiteral("frdsReport"), &src);

    ReportTemplate t;
    t.page = PageSetup{148, 100};
    const auto one = [](const char *name, const char *expr) {
        return QList<ReportObject>{
            text(QString::fromLatin1(name), QRectF(0, 0, 100, 5), QString::fromUtf8(expr))};
    };
    // The page footer stands first in the template and still prints at the bottom of each page:
    // the kind of a band decides its place here, not its position in the list.
    t.bands << band(BandKind::PageFooter, QStringLiteral("PageFooter1"), 10,
                    one("Memo4", "Стр. [PAGE#] из [TOTALPAGES]"));
    t.bands << band(BandKind::PageHeader, QStringLiteral("PageHeader1"), 10,
                    one("Memo0", "Заголовок страницы"));
    t.bands << band(BandKind::MasterHeader, QStringLiteral("MasterHeader1"), 5,
                    one("Memo1", "Шапка"));
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData1"), 5,
                    one("Memo2", "Строка [frdsReport.N]"), QStringLiteral("frdsReport"));
    t.bands << band(BandKind::MasterFooter, QStringLiteral("MasterFooter1"), 5,
                    one("Memo3", "Итого [SUM(frdsReport.AMOUNT)]"));
    t.bands << band(BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 5,
                    one("Memo5", "Конец отчёта"));

    const PreparedReport r = ReportEngine().prepare(t, data);
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(r.pages.size(), 5);
    const QList<Line> ls = lines(r);

    for (int p = 0; p < 5; ++p) {
        // Even the footer of page 1 must name 5 pages, a number that is known only when the last
        // row has been placed.
        const QString footer = QStringLiteral("Стр. %1 из 5").arg(p + 1);
        const Line *f = find(ls, footer);
        QVERIFY2(f, qPrintable(footer));
        QCOMPARE(f->page, p);
        // The body ends at 90 and the footer is 10 mm high, so it starts at 80. The hundredth of a
        // millimetre allows for rounding of doubles.
        QVERIFY(f->top >= 80 - 0.01); // at the bottom of the body
        int headers = 0, rows = 0;
        for (const Line &l : ls) {
            if (l.page != p)
                continue;
            headers += l.text == QStringLiteral("Заголовок страницы");
            rows += l.text.startsWith(QStringLiteral("Строка"));
            QVERIFY(l.top < f->top + 0.01); // nothing below the page footer
        }
        QCOMPARE(headers, 1);
        // The counts add up to the whole list: 11 + 12 + 12 + 12 + 3 = 50.
        QCOMPARE(rows, p == 0 ? 11 : p == 4 ? 3 : 12);
    }
    QCOMPARE(find(ls, QStringLiteral("Строка 11"))->page, 0);
    QCOMPARE(find(ls, QStringLiteral("Строка 12"))->page, 1);
    const Line *last = find(ls, QStringLiteral("Строка 50"));
    const Line *total = find(ls, QStringLiteral("Итого 1\u00A0402,50"));
    const Line *end = find(ls, QStringLiteral("Конец отчёта"));
    // find() gives null for a missing text, so the pointers are checked before the lines below
    // read through them.
    QVERIFY(last && total && end);
    QCOMPARE(last->page, 4);
    QCOMPARE(total->page, 4);
    QCOMPARE(end->page, 4);
    QVERIFY(total->top > last->top);
    QVERIFY(end->top > total->top);
    // One master header, 50 rows, one master footer, one summary, and five each of page headers
    // and page footers make 63 lines. A band printed twice or dropped changes the count.
    QCOMPARE(ls.count(), 1 + 50 + 1 + 1 + 5 + 5);
}

// The title takes 32 of the 40 mm, which leaves 8. The 5 mm header alone would fit, but not the
// header with its first row, 10 mm together, so both have to move to the second page rather than
// leave the header alone at the foot of the first.
void TestReportEngine::headerKeptWithFirstRow()
{
    TableDataSource src({QStringLiteral("N")});
    src.addRow({1});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    ReportTemplate t;
    t.page = PageSetup{100, 60}; // 40 mm of body
    t.bands << band(BandKind::ReportTitle, QStringLiteral("Title"), 32,
                    {text(QStringLiteral("T"), QRectF(0, 0, 50, 5), QStringLiteral("Титул"))});
    t.bands << band(BandKind::MasterHeader, QStringLiteral("H"), 5,
                    {text(QStringLiteral("H1"), QRectF(0, 0, 50, 5), QStringLiteral("Шапка"))});
    t.bands << band(BandKind::MasterData, QStringLiteral("D"), 5,
                    {text(QStringLiteral("D1"), QRectF(0, 0, 50, 5), QStringLiteral("Строка"))},
                    QStringLiteral("S"));
    const PreparedReport r = ReportEngine().prepare(t, data);
    QCOMPARE(r.pages.size(), 2);
    const QList<Line> ls = lines(r);
    QCOMPARE(find(ls, QStringLiteral("Шапка"))->page, 1);
    QCOMPARE(find(ls, QStringLiteral("Строка"))->page, 1);
}

void TestReportEngine::stretchingTextGrowsBand()
{
    TableDataSource src({QStringLiteral("T")});
    src.addRow({QStringLiteral("Набойки, замена супинатора, подклейка подошвы, чистка и "
                               "покраска кожи, растяжка голенища на полразмера")});
    src.addRow({QStringLiteral("Ключ")});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    // The box is 30 mm wide and 5 mm high. Word wrap breaks the long text into lines, and stretch
    // lets the box and its band grow to hold them.
    ReportObject memo = text(QStringLiteral("Memo1"), QRectF(0, 0, 30, 5), QStringLiteral("[S.T]"));
    memo.wordWrap = true;
    memo.stretch = true;
    memo.frame = FrameAll;
    // A neighbouring cell of the row keeps the row's height, so the row's frames line up.
    ReportObject price = text(QStringLiteral("Memo2"), QRectF(30, 0, 20, 5), QStringLiteral("1"));
    price.stretch = true;
    price.frame = FrameAll;
    ReportTemplate t;
    t.bands << band(BandKind::MasterData, QStringLiteral("D"), 5, {memo, price},
                    QStringLiteral("S"));
    const PreparedReport r = ReportEngine().prepare(t, data);
    QCOMPARE(r.pages.size(), 1);
    QList<double> frameHeights;
    for (const Primitive &item : r.pages.first().items)
        if (const auto *box = std::get_if<RectItem>(&item))
            frameHeights << box->rect.height();
    // Two rows of two framed cells. The boxes come row by row, so 0 and 1 belong to the long first
    // row and 2 and 3 to the short second one.
    QCOMPARE(frameHeights.size(), 4);
    QCOMPARE(frameHeights[0], frameHeights[1]);
    QCOMPARE(frameHeights[2], 5.0); // the short second row does not grow
    QList<Line> ls = lines(r);
    // Drops the texts of the price column, so that the lines left are those of the memo: the
    // wrapped first row and the single word of the second.
    ls.removeIf([](const Line &l) { return l.text == QLatin1String("1"); });
    QVERIFY2(ls.size() >= 4, "long text wraps into several lines");
    const Line *second = find(ls, QStringLiteral("Ключ"));
    QVERIFY(second);
    // The second row starts below every line of the first one.
    for (const Line &l : ls)
        if (l.text != QStringLiteral("Ключ"))
            QVERIFY(l.top < second->top);
    // The first row must be more than 15 mm high, three times its designed 5 mm.
    QVERIFY(second->top - ls.first().top > 5 * 3);
    // Every wrapped line fits the box width.
    for (const Primitive &item : r.pages.first().items)
        if (const auto *t = std::get_if<TextItem>(&item))
            QVERIFY(t->rect.width() <= 30);
    // The frame grows with the text.
    double frameHeight = 0;
    // The tallest box on the page is that of the first row, so its height shows whether the frame
    // followed the text.
    for (const Primitive &item : r.pages.first().items)
        if (const auto *box = std::get_if<RectItem>(&item))
            frameHeight = qMax(frameHeight, box->rect.height());
    QVERIFY(frameHeight > 15);
}

void TestReportEngine::textWithoutStretchIsCut()
{
    ReportData data;
    data.setVariable(QStringLiteral("Long"), QStringLiteral("один два три четыре пять шесть "
                                                            "семь восемь девять десять"));
    ReportObject memo =
        text(QStringLiteral("Memo1"), QRectF(0, 0, 15, 5), QStringLiteral("[Long]"));
    memo.wordWrap = true;
    ReportTemplate t;
    t.bands << band(BandKind::ReportTitle, QStringLiteral("T"), 5, {memo});
    const PreparedReport r = ReportEngine().prepare(t, data);
    const QList<Line> ls = lines(r);
    QVERIFY(!ls.isEmpty());
    // The box reaches from 10 to 15 on the page. Lines that would start below it must be left out,
    // not printed over what follows.
    for (const Line &l : ls)
        QVERIFY(l.top < 10 + 5); // inside the 5 mm box below the top margin
}

void TestReportEngine::unboundBandPrintsNothing()
{
    TableDataSource src({QStringLiteral("N")});
    src.addRow({1});
    ReportData data;
    data.setSource(QStringLiteral("frdsReportU"), &src);
    ReportTemplate t;
    // This header belongs to MasterData1, which stays unbound, so neither of them may print.
    t.bands << band(BandKind::MasterHeader, QStringLiteral("MasterHeader1"), 5,
                    {text(QStringLiteral("a"), QRectF(0, 0, 50, 5), QStringLiteral("Изделия"))});
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData1"), 5,
                    {text(QStringLiteral("b"), QRectF(0, 0, 50, 5), QStringLiteral("изделие"))});
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData2"), 5,
                    {text(QStringLiteral("c"), QRectF(0, 0, 50, 5), QStringLiteral("услуга"))});
    // The band name is matched without regard to case, and a false result would mean that no such
    // band was found.
    QVERIFY(t.bindBand(QStringLiteral("masterdata2"), QStringLiteral("frdsReportU")));
    const QList<Line> ls = lines(ReportEngine().prepare(t, data));
    QCOMPARE(ls.size(), 1);
    QCOMPARE(ls.first().text, QStringLiteral("услуга"));
}

void TestReportEngine::repeatedHeaderOnEveryPage()
{
    TableDataSource src({QStringLiteral("N")});
    // 20 rows make pages of 7, 7 and 6. The third page holds the header, 30 mm of rows and the 5
    // mm summary, exactly the 40 mm available, so the report ends there.
    for (int i = 0; i < 20; ++i)
        src.addRow({i});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    ReportTemplate t;
    t.page = PageSetup{100, 60}; // 40 mm of body: header and 7 rows a page
    Band header = band(BandKind::MasterHeader, QStringLiteral("H"), 5,
                       {text(QStringLiteral("H1"), QRectF(0, 0, 50, 5), QStringLiteral("Шапка"))});
    header.repeatOnEveryPage = true;
    t.bands << header;
    t.bands << band(BandKind::MasterData, QStringLiteral("D"), 5,
                    {text(QStringLiteral("D1"), QRectF(0, 0, 50, 5), QStringLiteral("[S.N]"))},
                    QStringLiteral("S"));
    t.bands << band(BandKind::ReportSummary, QStringLiteral("Sum"), 5,
                    {text(QStringLiteral("E"), QRectF(0, 0, 50, 5), QStringLiteral("Конец"))});
    const PreparedReport r = ReportEngine().prepare(t, data);
    QCOMPARE(r.pages.size(), 3);
    const QList<Line> ls = lines(r);
    for (int p = 0; p < 3; ++p) {
        // Takes the first text of page p in item order. The repeated header has to be placed
        // before the rows of its page, so it must be this one.
        const auto it =
            std::find_if(ls.begin(), ls.end(), [p](const Line &l) { return l.page == p; });
        QVERIFY(it != ls.end());
        QCOMPARE(it->text, QStringLiteral("Шапка"));
    }
    // The summary after the rows gets no header of its own.
    QCOMPARE(std::count_if(ls.begin(), ls.end(),
                           [](const Line &l) { return l.text == QStringLiteral("Шапка"); }),
             3);
}

// Describes one result column. The same text serves as column name and field name, and the scale
// matters for Decimal columns, where it gives the number of decimals.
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

void TestReportEngine::cachedListSource()
{
    corv::db::ResultSet rs;
    rs.columns = {column("NAME", corv::db::SqlType::VarChar),
                  column("PRICE", corv::db::SqlType::Decimal, 2)};
    rs.rows.append({QStringLiteral("Набойки"), QVariant::fromValue(corv::Decimal(35000, 2))});
    rs.rows.append({QStringLiteral("Молния"), QVariant::fromValue(corv::Decimal(120050, 2))});
    corv::data::CachedList list;
    list.openFrom(rs);
    // The calculated field exists in the list alone, not in the result set, and is worked out from
    // NAME for the row asked for. The report has to reach it like any other field.
    list.addCalculatedField(QStringLiteral("NAME_UP"), corv::data::FieldType::String,
                            [](const corv::data::CachedList &l, int row) {
                                return QVariant(
                                    l.valueAt(row, QStringLiteral("NAME")).toString().toUpper());
                            });
    CachedListDataSource src(&list);
    QVERIFY(src.fieldNames().contains(QStringLiteral("NAME_UP")));
    // PRICE is the second column of the result set, so its index is 1, found although the case
    // differs.
    QCOMPARE(src.fieldIndex(QStringLiteral("price")), 1);
    ReportData data;
    data.setSource(QStringLiteral("frdsReportU"), &src);
    ReportTemplate t;
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData2"), 5,
                    {text(QStringLiteral("m"), QRectF(0, 0, 150, 5),
                          QStringLiteral("[frdsReportU.NAME_UP] [frdsReportU.PRICE]"))});
    // The summary has no source of its own; SUM names the list itself and still adds up all its
    // rows.
    t.bands << band(BandKind::ReportSummary, QStringLiteral("S"), 5,
                    {text(QStringLiteral("t"), QRectF(0, 0, 150, 5),
                          QStringLiteral("[SUM(frdsReportU.PRICE)]"))});
    QVERIFY(t.bindBand(QStringLiteral("masterdata2"), QStringLiteral("frdsReportU")));
    const QList<Line> ls = lines(ReportEngine().prepare(t, data));
    QCOMPARE(ls.size(), 3);
    // The price is expected exactly as the list displays it, so the report and the list have to
    // format an amount alike.
    QCOMPARE(ls[0].text, QStringLiteral("НАБОЙКИ ") + list.field(1).displayTextAt(0));
    // 350,00 + 1200,50 = 1550,50, printed with a no-break space between the thousands.
    QCOMPARE(ls[2].text, QStringLiteral("1\u00A0550,50"));
}

/** Texts of one page with everything but TextItems dropped. */
static QList<const TextItem *> texts(const Page &page)
{
    // The pointers lead into page.items, so the page must outlive the list and stay unchanged
    // while it is used.
    QList<const TextItem *> out;
    for (const Primitive &item : page.items)
        if (const auto *t = std::get_if<TextItem>(&item))
            out << t;
    return out;
}

void TestReportEngine::endlessRollGrowsWithContent()
{
    TableDataSource src({QStringLiteral("N")});
    for (int i = 1; i <= 80; ++i) // 400 mm of rows: longer than any cut-sheet paper
        src.addRow({i});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    ReportTemplate t;
    // The roll is 80 mm wide and has no fixed height: the page ends where its content does, with
    // margins of 3 mm.
    t.page = PageSetup::endlessRoll(80);
    const auto one = [](const char *name, const char *expr) {
        return QList<ReportObject>{
            text(QString::fromLatin1(name), QRectF(0, 0, 70, 5), QString::fromUtf8(expr))};
    };
    t.bands << band(BandKind::PageHeader, QStringLiteral("PageHeader1"), 6, one("H", "Шапка"));
    t.bands << band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 10, one("T", "Титул"));
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData1"), 5,
                    one("D", "Строка [S.N]"), QStringLiteral("S"));
    t.bands << band(BandKind::PageFooter, QStringLiteral("PageFooter1"), 7,
                    one("F", "Стр. [PAGE#] из [TOTALPAGES]"));
    const PreparedReport r = ReportEngine().prepare(t, data);
    // However many rows there are, a roll is never broken into pages.
    QCOMPARE(r.pages.size(), 1);
    // Margins 3 + 3, header 6, title 10, rows 400, footer 7.
    QCOMPARE(r.pages[0].size, QSizeF(80, 3 + 6 + 10 + 400 + 7 + 3));
    const QList<Line> ls = lines(r);
    const Line *footer = find(ls, QStringLiteral("Стр. 1 из 1"));
    QVERIFY(footer);
    // The page footer follows the last row, since a roll has no fixed bottom to put it at.
    QVERIFY(footer->top > find(ls, QStringLiteral("Строка 80"))->top);
    // Header, title, 80 rows and footer, 83 lines in all, each printed once.
    QCOMPARE(ls.count(), 1 + 1 + 80 + 1);

    // A short receipt is cut short as well.
    TableDataSource few({QStringLiteral("N")});
    few.addRow({1});
    // Setting a source under a name already in use replaces it, so the same template now runs over
    // a single row. The page shrinks to 3 + 6 + 10 + 5 + 7 + 3 = 34 mm.
    data.setSource(QStringLiteral("S"), &few);
    QCOMPARE(ReportEngine().prepare(t, data).pages[0].size.height(), 3 + 6 + 10 + 5 + 7 + 3.0);
}

// Page 100 mm high, 10 mm margins, page header and footer of 10 mm: 12 rows of 5 mm a page.
void TestReportEngine::pageSumsPerPage()
{
    TableDataSource src({QStringLiteral("N"), QStringLiteral("AMOUNT")});
    // Row i holds an amount of i,00, so a page sum is simply the sum of its row numbers.
    for (int i = 1; i <= 30; ++i)
        src.addRow({i, QVariant::fromValue(corv::Decimal(100 * i, 2))});
    ReportData data;
    data.setSource(QStringLiteral("frdsReport"), &src);
    ReportTemplate t;
    t.page = PageSetup{148, 100};
    // The page header asks for the page sum before any row of the page is placed, so it has to
    // read 0,00 on each page, the later ones included. A sum carried over from the page before
    // would show up here.
    t.bands << band(BandKind::PageHeader, QStringLiteral("PageHeader1"), 10,
                    {text(QStringLiteral("H"), QRectF(0, 0, 100, 5),
                          QStringLiteral("С начала страницы: [PAGESUM(frdsReport.AMOUNT)]"))});
    t.bands << band(
        BandKind::MasterData, QStringLiteral("MasterData1"), 5,
        {text(QStringLiteral("D"), QRectF(0, 0, 100, 5), QStringLiteral("[frdsReport.N]"))},
        QStringLiteral("frdsReport"));
    // The footer writes the source and the field in another case than the header does, so PAGESUM
    // has to match names without regard to case as well.
    t.bands << band(BandKind::PageFooter, QStringLiteral("PageFooter1"), 10,
                    {text(QStringLiteral("F"), QRectF(0, 0, 100, 5),
                          QStringLiteral("По странице [PAGE#]: [PAGESUM(frdsreport.amount)] "
                                         "из [SUM(frdsReport.AMOUNT)]"))});
    const PreparedReport r = ReportEngine().prepare(t, data);
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(r.pages.size(), 3);
    const QList<Line> ls = lines(r);
    // Rows 1-12, 13-24, 25-30.
    QVERIFY(find(ls, QStringLiteral("По странице 1: 78,00 из 465,00")));
    // 1 to 12 add up to 78, 13 to 24 to 222 and 25 to 30 to 165. Together they make 465, the total
    // that each footer repeats.
    QVERIFY(find(ls, QStringLiteral("По странице 2: 222,00 из 465,00")));
    QVERIFY(find(ls, QStringLiteral("По странице 3: 165,00 из 465,00")));
    int headers = 0;
    for (const Line &l : ls)
        headers += l.text == QStringLiteral("С начала страницы: 0,00");
    QCOMPARE(headers, 3); // a page header comes before the page's rows

    // A field that is not there is told, not summed as zero.
    t.bands.last().objects[0].text = QStringLiteral("[PAGESUM(frdsReport.NOPE)]");
    QVERIFY(!ReportEngine().prepare(t, data).warnings.isEmpty());
}

void TestReportEngine::tallBandGoesOverPages()
{
    QStringList words;
    for (int i = 1; i <= 60; ++i)
        words << QStringLiteral("строка%1").arg(i, 2, 10, QLatin1Char('0'));
    TableDataSource src({QStringLiteral("T")});
    src.addRow({QStringLiteral("Первая")});
    // One value of 60 lines, far more than a page can hold, between two rows of a single line.
    src.addRow({words.join(QLatin1Char('\n'))});
    src.addRow({QStringLiteral("Последняя")});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    ReportObject memo = text(QStringLiteral("Memo1"), QRectF(0, 0, 60, 5), QStringLiteral("[S.T]"));
    memo.stretch = true;
    // With two sides only, the frame comes out as separate LineItems rather than the RectItem that
    // FrameAll gives, so the check of its lower end below looks for lines.
    memo.frame = FrameLeft | FrameRight;
    ReportTemplate t;
    t.page = PageSetup{100, 80}; // 60 mm of body, 50 with the page header
    t.bands << band(BandKind::PageHeader, QStringLiteral("PageHeader1"), 10,
                    {text(QStringLiteral("H"), QRectF(0, 0, 60, 5), QStringLiteral("Шапка"))});
    t.bands << band(BandKind::MasterData, QStringLiteral("D"), 5, {memo}, QStringLiteral("S"));
    const PreparedReport r = ReportEngine().prepare(t, data);
    // The number of pages depends on the height of a printed line, so a range is checked instead
    // of an exact count.
    QVERIFY(r.pages.size() >= 5);
    QVERIFY(r.pages.size() < 10);

    // Every line once, in order, none cut by the paper's lower margin.
    QStringList seen;
    for (const Page &page : r.pages) {
        int headers = 0;
        for (const TextItem *item : texts(page)) {
            // The paper is 80 mm high with a 10 mm margin, so nothing may reach below 70.
            QVERIFY2(item->rect.bottom() <= 70 + 0.01, qPrintable(item->text));
            if (item->text == QStringLiteral("Шапка"))
                ++headers;
            else
                seen << item->text;
        }
        // The page header has to print on the pages that merely continue the tall row, too.
        QCOMPARE(headers, 1);
        // The frame goes on down each page the text reaches.
        double frameBottom = 0;
        for (const Primitive &item : page.items)
            if (const auto *l = std::get_if<LineItem>(&item))
                frameBottom = qMax(frameBottom, qMax(l->line.y1(), l->line.y2()));
        QVERIFY(frameBottom <= 70 + 0.01);
    }
    // Compares the whole sequence, so a line that is lost, doubled or moved at a page break fails
    // the test.
    QCOMPARE(seen, QStringList{QStringLiteral("Первая")} + words +
                       QStringList{QStringLiteral("Последняя")});
    // The tall row starts right below the first one rather than on a page of its own.
    QVERIFY(texts(r.pages[0]).size() > 2);
}

void TestReportEngine::tallFixedBandKeepsItsObjects()
{
    ReportTemplate t;
    t.page = PageSetup{100, 60}; // 40 mm of body
    ReportObject box;
    box.kind = ObjectKind::Rectangle;
    box.name = QStringLiteral("Shape1");
    // The shape is as high as its band, 100 mm, so it has to be divided wherever the band is.
    box.geometry = QRectF(0, 0, 50, 100);
    t.bands << band(BandKind::ReportTitle, QStringLiteral("T"), 100,
                    {box, text(QStringLiteral("A"), QRectF(0, 0, 50, 5), QStringLiteral("верх")),
                     text(QStringLiteral("B"), QRectF(0, 55, 50, 5), QStringLiteral("середина")),
                     text(QStringLiteral("C"), QRectF(0, 95, 50, 5), QStringLiteral("низ"))});
    t.bands << band(BandKind::ReportSummary, QStringLiteral("S"), 5,
                    {text(QStringLiteral("E"), QRectF(0, 0, 50, 5), QStringLiteral("конец"))});
    const PreparedReport r = ReportEngine().prepare(t, ReportData());
    QCOMPARE(r.pages.size(), 3); // 100 mm over 40 mm pages; the summary fits below the rest
    // The band is cut every 40 mm. The text at 55 falls in the part from 40 to 80, so on the
    // second page, and the one at 95 in the last part, on the third. That part takes 20 mm, which
    // leaves room for the 5 mm summary.
    const QList<Line> ls = lines(r);
    QCOMPARE(find(ls, QStringLiteral("верх"))->page, 0);
    QCOMPARE(find(ls, QStringLiteral("середина"))->page, 1);
    QCOMPARE(find(ls, QStringLiteral("низ"))->page, 2);
    QCOMPARE(find(ls, QStringLiteral("конец"))->page, 2);
    // The outline is drawn in parts, 40 + 40 + 20 mm, each inside its page.
    double total = 0;
    for (const Page &page : r.pages)
        for (const Primitive &item : page.items)
            if (const auto *rect = std::get_if<RectItem>(&item)) {
                // The body ends at 50, the 60 mm page less its 10 mm margin.
                QVERIFY(rect->rect.bottom() <= 50 + 0.01);
                total += rect->rect.height();
            }
    // The parts must add up to the full height, so nothing of the outline is lost or drawn twice
    // at the breaks.
    QCOMPARE(qRound(total), 100);

    // Starting with less than a millimetre left, it begins on the next page, whole.
    t.bands.prepend(
        band(BandKind::ReportTitle, QStringLiteral("T0"), 39.6,
             {text(QStringLiteral("Z"), QRectF(0, 0, 50, 5), QStringLiteral("титул"))}));
    const PreparedReport again = ReportEngine().prepare(t, ReportData());
    // The new title leaves 0,4 mm of the 40, too little to start the tall band. The title keeps
    // page 1, and the three parts follow on pages 2 to 4.
    QCOMPARE(again.pages.size(), 4);
    const QList<Line> ls2 = lines(again);
    QCOMPARE(find(ls2, QStringLiteral("верх"))->page, 1);
    QCOMPARE(find(ls2, QStringLiteral("низ"))->page, 3);
    for (const Page &page : again.pages)
        for (const Primitive &item : page.items)
            if (const auto *rect = std::get_if<RectItem>(&item))
                QVERIFY(rect->rect.bottom() <= 50 + 0.01);
}

void TestReportEngine::objectsBelowStretchMoveDown_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("current format") << true;
    // Files of version 1 keep the older layout, in which objects stay where they were designed
    // even when a text above them grows.
    QTest::newRow("version 1 file") << false;
}

void TestReportEngine::objectsBelowStretchMoveDown()
{
    QFETCH(bool, move);
    ReportData data;
    data.setVariable(QStringLiteral("Long"), QStringLiteral("один два три четыре пять шесть "
                                                            "семь восемь девять десять"));
    ReportObject memo =
        text(QStringLiteral("Memo1"), QRectF(0, 0, 20, 5), QStringLiteral("[Long]"));
    memo.wordWrap = true;
    memo.stretch = true;
    // Lies below the growing text and within its width, so this is an object that has to make way.
    ReportObject below = text(QStringLiteral("Memo2"), QRectF(0, 6, 40, 5), QStringLiteral("ниже"));
    ReportObject beside =
        text(QStringLiteral("Memo3"), QRectF(30, 6, 40, 5), QStringLiteral("сбоку"));
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line1");
    // Runs from 0 to 70 mm across, so part of it lies below the growing text and the line has to
    // move as a whole.
    line.geometry = QRectF(0, 11, 70, 0);
    ReportTemplate t;
    t.page = PageSetup{100, 200};
    t.moveBelowStretch = move;
    t.bands << band(BandKind::ReportTitle, QStringLiteral("T"), 12, {memo, below, beside, line});
    t.bands << band(BandKind::ReportSummary, QStringLiteral("S"), 5,
                    {text(QStringLiteral("E"), QRectF(0, 0, 50, 5), QStringLiteral("конец"))});
    const PreparedReport r = ReportEngine().prepare(t, data);
    const QList<Line> ls = lines(r);
    // Finds the top of the lowest printed line of the memo by leaving out the three other texts.
    double lastMemoLine = 0;
    for (const Line &l : ls)
        if (l.text != QStringLiteral("ниже") && l.text != QStringLiteral("сбоку") &&
            l.text != QStringLiteral("конец"))
            lastMemoLine = qMax(lastMemoLine, l.top);
    // How far the last line, taken as 5 mm high, reaches below the designed box, which ends at 15.
    // With a last line at 25 this would be 25 + 5 - 15 = 15. The check below makes sure that the
    // text has grown enough for the rest to mean something.
    const double grown = lastMemoLine + 5 - (10 + 5); // text is several lines of the 5 mm box
    QVERIFY(grown > 5);
    const Line *b = find(ls, QStringLiteral("ниже"));
    const Line *s = find(ls, QStringLiteral("сбоку"));
    // "сбоку" starts at 30, right of the 20 mm text: it never moves.
    QCOMPARE(s->top, 10 + 6 + 0.2);
    double lineY = 0;
    for (const Primitive &item : r.pages[0].items)
        if (const auto *l = std::get_if<LineItem>(&item))
            lineY = l->line.y1();
    const Line *end = find(ls, QStringLiteral("конец"));
    if (move) {
        QVERIFY(b->top > lastMemoLine);
        // The text was designed at 16,2 and the line at 21, the margin plus 11. The distance each
        // one moved has to be the same, or their spacing would change.
        QVERIFY(qAbs(b->top - (10 + 6 + 0.2) - (lineY - 21)) < 0.01); // both moved alike
        QVERIFY(lineY > 21 + 5);
        QVERIFY(end->top > lineY); // the band grew with what moved
    } else {
        // Without moving, both stay at their designed places although the text now runs over them.
        QCOMPARE(b->top, 10 + 6 + 0.2);
        QCOMPARE(lineY, 21.0);
    }
}

void TestReportEngine::warningsNameWhatIsMissing_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("warning");
    QTest::newRow("variable set, even empty") << "[NameOrg][Empty] [S.N]"
                                              << "S" << QString();
    QTest::newRow("unknown variable") << "[Dened]"
                                      << "S"
                                      << "Неизвестная переменная «Dened»";
    // The warning names the missing source and also quotes the whole reference, so that it can be
    // found in the template.
    QTest::newRow("unknown source") << "[frdsRep.N]"
                                    << "S"
                                    << "Источник данных «frdsRep» не найден (ссылка «frdsRep.N»)";
    QTest::newRow("unknown field") << "[S.SUMMA]"
                                   << "S"
                                   << "Нет поля «S.SUMMA»";
    QTest::newRow("total of unknown field") << "[SUM(S.SUMMA)]"
                                            << "S"
                                            << "Нет поля «S.SUMMA» для суммы";
    // The reference itself is right, but the band has no rows to print it for, so the missing
    // source of the band is the one problem reported.
    QTest::newRow("band bound to a missing source") << "[S.N]"
                                                    << "frdsReport"
                                                    << "Источник данных «frdsReport» полосы "
                                                       "«MasterData1» не найден";
}

// Each problem is reported once, however many rows repeat it.
void TestReportEngine::warningsNameWhatIsMissing()
{
    QFETCH(QString, expression);
    QFETCH(QString, dataSource);
    QFETCH(QString, warning);
    TableDataSource src({QStringLiteral("N")});
    // Three rows evaluate the same expression three times, which would show a warning that is
    // repeated for each row.
    for (int i = 0; i < 3; ++i)
        src.addRow({i});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    data.setVariable(QStringLiteral("NameOrg"), QStringLiteral("Мастерская"));
    data.setVariable(QStringLiteral("Empty"), QString());
    ReportTemplate t;
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData1"), 5,
                    {text(QStringLiteral("M"), QRectF(0, 0, 50, 5), expression)}, dataSource);
    const PreparedReport r = ReportEngine().prepare(t, data);
    // Compares the complete list, so the wording must match exactly, and a second warning or an
    // unexpected one fails the test.
    QCOMPARE(r.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
}

// The moc output has to be included below, because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
