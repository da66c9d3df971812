#include <QtTest>

#include "core/Decimal.h"
#include "data/CachedList.h"
#include "report/ReportEngine.h"

using namespace corv::report;

class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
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
};

static ReportObject text(const QString &name, const QRectF &g, const QString &expr)
{
    ReportObject o;
    o.name = name;
    o.geometry = g;
    o.text = expr;
    return o;
}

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

static QList<Line> lines(const PreparedReport &r)
{
    QList<Line> out;
    for (int p = 0; p < r.pages.size(); ++p)
        for (const Primitive &item : r.pages[p].items)
            if (const auto *t = std::get_if<TextItem>(&item))
                out << Line{p, t->rect.top(), t->text};
    return out;
}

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
    QTest::newRow("literal") << "Итого" << "Итого";
    QTest::newRow("variable") << "№ [Number]" << "№ 000042";
    QTest::newRow("field, any case") << "[ITEMS.name] [items.PRICE]" << "Сапоги 150.50";
    QTest::newRow("sum") << "[SUM(Items.PRICE)]" << "200.50";
    QTest::newRow("date") << "[DATE] [TIME]" << "05.03.2026 14:07";
    QTest::newRow("pages") << "[PAGE#]/[TOTALPAGES]" << "1/1";
    QTest::newRow("escaped bracket") << "[[Number]" << "[Number]";
    QTest::newRow("unclosed bracket") << "a [b" << "a [b";
    QTest::newRow("unknown variable") << "<[Nothing]>" << "<>";
    QTest::newRow("variable with a dot") << "[Org.Name]" << "ООО Ремонт";
}

void TestReportEngine::expressions()
{
    QFETCH(QString, expression);
    QFETCH(QString, result);
    TableDataSource items({QStringLiteral("NAME"), QStringLiteral("PRICE")});
    items.addRow({QStringLiteral("Сапоги"), QVariant::fromValue(corv::Decimal(15050, 2))});
    items.addRow({QStringLiteral("Ключ"), QVariant::fromValue(corv::Decimal(50, 0))});
    ReportData data;
    data.setSource(QStringLiteral("Items"), &items);
    data.setVariable(QStringLiteral("Number"), QStringLiteral("000042"));
    data.setVariable(QStringLiteral("Org.Name"), QStringLiteral("ООО Ремонт"));
    ReportTemplate t;
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData1"), 6,
                    {text(QStringLiteral("Memo1"), QRectF(0, 0, 150, 6), expression)},
                    QStringLiteral("Items"));
    ReportEngine engine;
    engine.setNow(QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
    const PreparedReport r = engine.prepare(t, data);
    const QList<Line> ls = lines(r);
    QVERIFY(!ls.isEmpty());
    QCOMPARE(ls.first().text, result);
}

void TestReportEngine::handlerAnswersAfterOwnVariables()
{
    ReportData data;
    data.setVariable(QStringLiteral("A"), QStringLiteral("own"));
    data.setVariable(QStringLiteral("B"), QStringLiteral("own"));
    data.setHandler([](const QString &name, QVariant &value) {
        if (name == QLatin1String("B")) // exact case, as the receipt handler compares
            value = QStringLiteral("handler");
    });
    QCOMPARE(data.variable(QStringLiteral("A")).toString(), QStringLiteral("own"));
    QCOMPARE(data.variable(QStringLiteral("B")).toString(), QStringLiteral("handler"));
    QVERIFY(!data.variable(QStringLiteral("b")).isValid());
}

// Page 100 mm high with 10 mm margins: 80 mm of body, less 10 mm of page header and 10 mm of
// page footer. Rows are 5 mm: the first page holds the 5 mm master header and 11 rows, each
// further page 12 rows; 50 rows end on page 5 after 3 rows, followed by footer and summary.
void TestReportEngine::paginationOfLongList()
{
    TableDataSource src({QStringLiteral("N"), QStringLiteral("AMOUNT")});
    for (int i = 1; i <= 50; ++i)
        src.addRow({i, QVariant::fromValue(corv::Decimal(110 * i, 2))});
    ReportData data;
    data.setSource(QStringLiteral("frdsReport"), &src);

    ReportTemplate t;
    t.page = PageSetup{148, 100};
    const auto one = [](const char *name, const char *expr) {
        return QList<ReportObject>{text(QString::fromLatin1(name), QRectF(0, 0, 100, 5),
                                        QString::fromUtf8(expr))};
    };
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
        const QString footer = QStringLiteral("Стр. %1 из 5").arg(p + 1);
        const Line *f = find(ls, footer);
        QVERIFY2(f, qPrintable(footer));
        QCOMPARE(f->page, p);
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
        QCOMPARE(rows, p == 0 ? 11 : p == 4 ? 3 : 12);
    }
    QCOMPARE(find(ls, QStringLiteral("Строка 11"))->page, 0);
    QCOMPARE(find(ls, QStringLiteral("Строка 12"))->page, 1);
    const Line *last = find(ls, QStringLiteral("Строка 50"));
    const Line *total = find(ls, QStringLiteral("Итого 1402.50"));
    const Line *end = find(ls, QStringLiteral("Конец отчёта"));
    QVERIFY(last && total && end);
    QCOMPARE(last->page, 4);
    QCOMPARE(total->page, 4);
    QCOMPARE(end->page, 4);
    QVERIFY(total->top > last->top);
    QVERIFY(end->top > total->top);
    QCOMPARE(ls.count(), 1 + 50 + 1 + 1 + 5 + 5);
}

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
    QCOMPARE(frameHeights.size(), 4);
    QCOMPARE(frameHeights[0], frameHeights[1]);
    QCOMPARE(frameHeights[2], 5.0); // the short second row does not grow
    QList<Line> ls = lines(r);
    ls.removeIf([](const Line &l) { return l.text == QLatin1String("1"); });
    QVERIFY2(ls.size() >= 4, "long text wraps into several lines");
    const Line *second = find(ls, QStringLiteral("Ключ"));
    QVERIFY(second);
    // The second row starts below every line of the first one.
    for (const Line &l : ls)
        if (l.text != QStringLiteral("Ключ"))
            QVERIFY(l.top < second->top);
    QVERIFY(second->top - ls.first().top > 5 * 3);
    // Every wrapped line fits the box width.
    for (const Primitive &item : r.pages.first().items)
        if (const auto *t = std::get_if<TextItem>(&item))
            QVERIFY(t->rect.width() <= 30);
    // The frame grows with the text.
    double frameHeight = 0;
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
    ReportObject memo = text(QStringLiteral("Memo1"), QRectF(0, 0, 15, 5), QStringLiteral("[Long]"));
    memo.wordWrap = true;
    ReportTemplate t;
    t.bands << band(BandKind::ReportTitle, QStringLiteral("T"), 5, {memo});
    const PreparedReport r = ReportEngine().prepare(t, data);
    const QList<Line> ls = lines(r);
    QVERIFY(!ls.isEmpty());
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
    t.bands << band(BandKind::MasterHeader, QStringLiteral("MasterHeader1"), 5,
                    {text(QStringLiteral("a"), QRectF(0, 0, 50, 5), QStringLiteral("Изделия"))});
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData1"), 5,
                    {text(QStringLiteral("b"), QRectF(0, 0, 50, 5), QStringLiteral("изделие"))});
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData2"), 5,
                    {text(QStringLiteral("c"), QRectF(0, 0, 50, 5), QStringLiteral("услуга"))});
    QVERIFY(t.bindBand(QStringLiteral("masterdata2"), QStringLiteral("frdsReportU")));
    const QList<Line> ls = lines(ReportEngine().prepare(t, data));
    QCOMPARE(ls.size(), 1);
    QCOMPARE(ls.first().text, QStringLiteral("услуга"));
}

void TestReportEngine::repeatedHeaderOnEveryPage()
{
    TableDataSource src({QStringLiteral("N")});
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
        const auto it = std::find_if(ls.begin(), ls.end(), [p](const Line &l) {
            return l.page == p;
        });
        QVERIFY(it != ls.end());
        QCOMPARE(it->text, QStringLiteral("Шапка"));
    }
    // The summary after the rows gets no header of its own.
    QCOMPARE(std::count_if(ls.begin(), ls.end(), [](const Line &l) {
                 return l.text == QStringLiteral("Шапка");
             }), 3);
}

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
    list.addCalculatedField(QStringLiteral("NAME_UP"), corv::data::FieldType::String,
                            [](const corv::data::CachedList &l, int row) {
                                return QVariant(l.valueAt(row, QStringLiteral("NAME"))
                                                    .toString().toUpper());
                            });
    CachedListDataSource src(&list);
    QVERIFY(src.fieldNames().contains(QStringLiteral("NAME_UP")));
    QCOMPARE(src.fieldIndex(QStringLiteral("price")), 1);
    ReportData data;
    data.setSource(QStringLiteral("frdsReportU"), &src);
    ReportTemplate t;
    t.bands << band(BandKind::MasterData, QStringLiteral("MasterData2"), 5,
                    {text(QStringLiteral("m"), QRectF(0, 0, 150, 5),
                          QStringLiteral("[frdsReportU.NAME_UP] [frdsReportU.PRICE]"))});
    t.bands << band(BandKind::ReportSummary, QStringLiteral("S"), 5,
                    {text(QStringLiteral("t"), QRectF(0, 0, 150, 5),
                          QStringLiteral("[SUM(frdsReportU.PRICE)]"))});
    QVERIFY(t.bindBand(QStringLiteral("masterdata2"), QStringLiteral("frdsReportU")));
    const QList<Line> ls = lines(ReportEngine().prepare(t, data));
    QCOMPARE(ls.size(), 3);
    QCOMPARE(ls[0].text, QStringLiteral("НАБОЙКИ ") + list.field(1).displayTextAt(0));
    QCOMPARE(ls[2].text, QStringLiteral("1550.50"));
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
