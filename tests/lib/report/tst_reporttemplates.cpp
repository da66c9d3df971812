/*
 * Loads the report templates from the Reports folder of the source tree and checks them against
 * generated rows. For each template the data table names a kind of rows and a total field; the
 * kind picks the builder and the variables, then the engine prepares the pages and the test reads
 * their text items. The expected totals and group counts are worked out from the same rows, not
 * written down. A second test prepares nothing and only compares column captions with the fields
 * below them. Rows, clock and locale are fixed, so a run gives the same pages each time.
 */
#include "core/Decimal.h"
#include "report/ReportEngine.h"
#include "report/ReportFile.h"
#include "report/ReportRender.h"
#include "report/TextLayout.h"
#include "support/Pictures.h"

#include <QtTest>

using namespace corv::report;

/**
 * The delivered stock and order report templates, filled with several pages of rows as their
 * dialogs give them. With CORV_TEST_PICTURES set, every page is also written there as a PNG.
 */
class TestReportTemplates : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before the first test function, so code that uses the default locale sees
    // Russian number and date formats on any machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void rendersSeveralPages_data();
    void rendersSeveralPages();
    void dateColumnsAreCaptionedAsTheirFields_data();
    void dateColumnsAreCaptionedAsTheirFields();
};

// Tells which builder makes the rows and which variables are set. StockPeriod serves three
// templates; the test table carries the value as an int and casts it back.
enum class Kind { StockPeriod, StockOnHand, CustomerCard, OrdersByDay, ServicesByKind };

// Takes kopecks, so sums stay exact whole numbers until they become a Decimal with two places:
// 35000 is 350.00.
static QVariant money(qint64 cents)
{
    return QVariant::fromValue(corv::Decimal(cents, 2));
}

/** Goods in groups, ordered as the stock queries order them: by group, then by name. */
static TableDataSource stockRows(Kind kind, int seed)
{
    // The name and path are plain UTF-8 literals and need fromUtf8 wherever they become a QString.
    struct Group
    {
        int id;
        const char *name;
        const char *path;
        QStringList goods;
        const char *unit;
    };
    // The groups are listed out of order on purpose of neither sort key, so the order of the rows
    // comes only from the sort below. Groups 7 and 33 share a name but not a path.
    const QList<Group> groups = {
        {7,
         "Клей",
         "Материалы / Клей",
         {"Клей Десмокол 1 л", "Клей Наирит 0,75 л",
          "Клей полиуретановый ПУ-1 для подошв, "
          "высокая эластичность, 200 мл",
          "Клей-расплав, стержни 11 мм", "Клей Момент Кристалл 125 мл"},
         "шт"},
        {3,
         "Кожа",
         "Материалы / Кожа",
         {"Кожа подкладочная бежевая", "Кожа подкладочная чёрная", "Кожа юфть коричневая",
          "Кожа хромовая чёрная", "Кожа наплака", "Замша натуральная серая", "Нубук тёмно-синий",
          "Велюр коричневый"},
         "дм²"},
        {12,
         "Ключи-заготовки",
         "Ключи / Ключи-заготовки",
         {"Заготовка английская АП-1", "Заготовка английская АП-2", "Заготовка цилиндровая ЦАМ",
          "Заготовка КАЛE-1", "Заготовка Аблой", "Заготовка ЧИЗА", "Заготовка сейфовая С-4",
          "Заготовка домофонная ТМ-01", "Заготовка домофонная RFID EM-Marine",
          "Заготовка автомобильная ВАЗ", "Заготовка с чипом Т5", "Заготовка Мотура",
          "Заготовка Гардиан", "Заготовка Апекс", "Заготовка Кале Килит"},
         "шт"},
        {21,
         "Молнии",
         "Фурнитура / Молнии",
         {"Молния витая 18 см", "Молния витая 20 см", "Молния витая 25 см",
          "Молния металлическая 30 см, никель", "Молния металлическая 40 см, латунь",
          "Молния трактор 50 см", "Бегунок для молнии Т5", "Бегунок для молнии Т8"},
         "шт"},
        {22,
         "Набойки",
         "Фурнитура / Набойки",
         {"Набойка полиуретановая 8 мм, чёрная", "Набойка полиуретановая 8 мм, коричневая",
          "Набойка металлокерамическая", "Набойка резиновая 10 мм", "Набойка пластиковая 7 мм",
          "Набойка на шпильку 9×12", "Набойка на шпильку 10×13", "Профилактика Vibram 2 мм",
          "Профилактика каучук 1,8 мм", "Профилактика Topy"},
         "пара"},
        {24,
         "Нитки и шнурки",
         "Фурнитура / Нитки и шнурки",
         {"Нитка капроновая 40 ЛШ", "Нитка лавсановая 60 ЛЛ", "Шнурки круглые 75 см",
          "Шнурки плоские 90 см", "Шнурки вощёные 120 см", "Дратва льняная"},
         "шт"},
        {31,
         "Средства ухода",
         "Химия / Средства ухода",
         {"Крем для обуви бесцветный", "Крем для обуви чёрный", "Краска для замши чёрная",
          "Водоотталкивающая пропитка", "Растяжитель для обуви", "Очиститель для кожи"},
         "шт"},
        {40,
         "Гравировка",
         "Гравировка",
         {"Пластина латунная 60×20", "Пластина стальная 80×30", "Жетон алюминиевый",
          "Табличка акриловая", "Кулон под гравировку"},
         "шт"},
        // A second group of the same name elsewhere in the tree.
        {33, "Клей", "Химия / Клей", {"Клей для замши", "Клей резиновый 50 мл"}, "шт"},
    };
    // Switches three things at once: the name of the group id field, the sort key and whether a
    // quantity may be zero.
    const bool onHand = kind == Kind::StockOnHand;
    // The order of these fields must match the order of the values in addRow below.
    TableDataSource src(
        {QString::fromLatin1(onHand ? "TOVARGR_ID" : "GR_ID"), QStringLiteral("TOVARGR_NAME"),
         QStringLiteral("FULLPATH"), QStringLiteral("TOVAR_ARTIKUL"), QStringLiteral("TOVAR_NAME"),
         QStringLiteral("TOVAR_EDIZM"), QStringLiteral("KOLVO"), QStringLiteral("SUMMA")});
    // The period reports order by group name, the stock on hand by the group's path; then
    // both by goods name, so goods of two groups of one name come mixed in a period report.
    QList<std::pair<const Group *, QString>> goods;
    // The list keeps pointers into groups, which is const and lives to the end of the function, so
    // they stay valid through the sort and the loop that adds the rows.
    for (const Group &g : groups)
        for (const QString &name : g.goods)
            goods.append({&g, name});
    // By name, the five goods of group 7 and the two of group 33 form one run of seven under
    // "Клей". By path they stay apart, as one path begins with "Материалы" and the other with
    // "Химия".
    std::sort(goods.begin(), goods.end(), [onHand](const auto &a, const auto &b) {
        const QString ka = QString::fromUtf8(onHand ? a.first->path : a.first->name);
        const QString kb = QString::fromUtf8(onHand ? b.first->path : b.first->name);
        return ka != kb ? ka < kb : a.second < b.second;
    });
    int n = seed;
    for (const auto &[g, name] : goods) {
        // A fixed arithmetic sequence stands in for random numbers, so each run gets equal rows; n
        // stays within 0 to 996. The seed is the length of the template name: "RepPrihod" gives 9,
        // and the first n is 9 * 37 + 11 = 344.
        n = (n * 37 + 11) % 997;
        // On hand a goods item may have run out; it is still listed.
        const qint64 milli = onHand && n % 9 == 0 ? 0 : (n % 40 + 1) * 1000 + (n % 4) * 250;
        // With n = 344 the quantity is 25000 thousandths, that is 25.000, and the price is 1500 +
        // 18232 = 19732 kopecks.
        const qint64 price = 1500 + (n * 53) % 90000; // kopecks per unit
        // Thousandths times kopecks has to be divided by 1000 to give kopecks again: 25000 * 19732
        // / 1000 = 493300, or 4933.00. The division drops a fraction of a kopeck. The article is
        // the group id and n padded to four digits, here 7-0344.
        src.addRow({g->id, QString::fromUtf8(g->name), QString::fromUtf8(g->path),
                    QStringLiteral("%1-%2").arg(g->id).arg(n, 4, 10, QLatin1Char('0')), name,
                    QString::fromUtf8(g->unit), QVariant::fromValue(corv::Decimal(milli, 3)),
                    money(milli * price / 1000)});
    }
    return src;
}

// Makes 75 orders of one customer with discounts, part payments, empty comments and long ones, so
// that the narrow columns of the card are tried with uneven content.
static TableDataSource customerCard()
{
    TableDataSource src({QStringLiteral("DATEP"), QStringLiteral("DATEV"), QStringLiteral("SERIES"),
                         QStringLiteral("NUMBER"), QStringLiteral("KINDDOC_ID"),
                         QStringLiteral("KINDDOC_NAME"), QStringLiteral("TOTAL"),
                         QStringLiteral("TOTAL_WOTKL"), QStringLiteral("RECEIVED"),
                         QStringLiteral("DEBT"), QStringLiteral("COMMENT")});
    const char *kinds[] = {"Ремонт обуви", "Изготовление ключей", "Гравировка"};
    const char *comments[] = {"",
                              "Срочно",
                              "Клиент заберёт после 18:00, позвонить заранее",
                              "",
                              "Постоянный клиент, скидка 5%",
                              "Потёртости на носке"};
    QDate d(2026, 9, 1);
    for (int i = 0; i < 75; ++i) {
        // The test for 2 comes first and wins where both hold: i = 31 leaves 3 by 7 and 1 by 5,
        // and becomes "Гравировка".
        const int kind = i % 7 == 3 ? 2 : i % 5 == 1 ? 1 : 0;
        const qint64 total = 35000 + (i * 7919) % 420000;
        // Every fourth order has 5% off: for i = 0 the total of 35000 becomes 35000 - 1750 =
        // 33250.
        const qint64 wotkl = i % 4 == 0 ? total - total / 20 : total;
        // Every sixth order is half paid. For i = 5 the sum 74595 splits into 37297 received and
        // 37298 owed; the debt is found by subtraction, so the two add up even when the halving
        // rounds down.
        const qint64 received = i % 6 == 5 ? wotkl / 2 : wotkl;
        src.addRow({d, d.addDays(3 + i % 5), QStringLiteral("АБ"), 1000 + i * 3, kind + 1,
                    QString::fromUtf8(kinds[kind]), money(total), money(wotkl), money(received),
                    money(wotkl - received), QString::fromUtf8(comments[i % 6])});
        // Steps of one and two days in turn bring the last order to 21 December 2026, inside the
        // period the test sets.
        d = d.addDays(1 + i % 2);
    }
    return src;
}

static TableDataSource ordersByDay()
{
    TableDataSource src(
        {QStringLiteral("DATEP"), QStringLiteral("KOLVO"), QStringLiteral("SUMMA_WOTKL")});
    QDate d(2026, 9, 1);
    // The day counter i also advances over the Sundays that are skipped. The 122 days less 17
    // Sundays leave 105 rows.
    for (int i = 0; d <= QDate(2026, 12, 31); ++i, d = d.addDays(1)) {
        if (d.dayOfWeek() == 7) // closed on Sundays: no orders, no line
            continue;
        const qint64 count = 3 + (i * 13) % 17;
        // The count goes in as a plain integer and the sum as a Decimal, the two value types that
        // total() tells apart. The first day has 3 orders at 450.00, so 1350.00.
        src.addRow({d, count, money(count * (45000 + (i * 611) % 30000))});
    }
    return src;
}

static TableDataSource servicesByKind()
{
    const char *services[] = {"Замена набоек полиуретановых",
                              "Замена набоек на шпильку",
                              "Профилактика подошвы",
                              "Замена молнии в голенище сапога с подгонкой по длине",
                              "Замена бегунка",
                              "Прошивка шва",
                              "Подклейка подошвы",
                              "Замена подошвы полностью",
                              "Растяжка обуви",
                              "Покраска замши",
                              "Ремонт задника",
                              "Изготовление ключа английского",
                              "Изготовление ключа цилиндрового",
                              "Изготовление ключа сейфового",
                              "Копирование домофонного ключа",
                              "Изготовление автомобильного ключа с чипом",
                              "Гравировка на металле, до 20 знаков",
                              "Гравировка на металле, каждый следующий знак",
                              "Гравировка на стекле",
                              "Заточка ножей",
                              "Заточка ножниц",
                              "Ремонт сумки: замена фурнитуры",
                              "Ремонт ремня: новая пряжка",
                              "Чистка обуви",
                              "Срочность (надбавка)"};
    TableDataSource src({QStringLiteral("USLUGA_ID"), QStringLiteral("USLUGA_NAME"),
                         QStringLiteral("USLUGA_NUMPR"), QStringLiteral("KOLVO"),
                         QStringLiteral("SUMMA")});
    // These 25 rows take ids from 100 and the 40 after them ids from 200, so no id repeats, while
    // the printed position runs on from 25 to 26.
    for (int i = 0; i < int(std::size(services)); ++i) {
        const qint64 count = 1 + (i * 29) % 140;
        src.addRow({100 + i, QString::fromUtf8(services[i]), QString::number(i + 1), count,
                    money(count * (20000 + (i * 3571) % 150000))});
    }
    // Services by kind is one page; more of them make it go over a page like the others.
    for (int i = 0; i < 40; ++i)
        src.addRow({200 + i, QStringLiteral("Ремонт изделия по прайсу, позиция %1").arg(i + 26),
                    QString::number(i + 26), 1 + i % 3, money(15000 + i * 250)});
    return src;
}

// Adds up a column without floating point, so the result can be compared as text with the printed
// grand total. A value that is not a Decimal is read as a whole number.
static corv::Decimal total(const TableDataSource &src, const QString &field)
{
    corv::Decimal sum(0, 2);
    const int f = src.fieldIndex(field);
    for (int r = 0; r < src.rowCount(); ++r) {
        const QVariant v = src.value(r, f);
        sum += v.metaType() == QMetaType::fromType<corv::Decimal>()
                   ? v.value<corv::Decimal>()
                   : corv::Decimal::fromInt(v.toLongLong());
    }
    return sum;
}

// The total field differs by template because each grand total is looked up in the column it sums;
// for the card that is the amount after discount.
void TestReportTemplates::rendersSeveralPages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kindNumber");
    QTest::addColumn<QString>("totalField");
    QTest::newRow("RepPrihod") << "RepPrihod" << int(Kind::StockPeriod) << "SUMMA";
    QTest::newRow("RepRashod") << "RepRashod" << int(Kind::StockPeriod) << "SUMMA";
    QTest::newRow("RepRealiz") << "RepRealiz" << int(Kind::StockPeriod) << "SUMMA";
    QTest::newRow("RepNalich") << "RepNalich" << int(Kind::StockOnHand) << "SUMMA";
    QTest::newRow("RepKartaZak") << "RepKartaZak" << int(Kind::CustomerCard) << "TOTAL_WOTKL";
    QTest::newRow("Rep_SummaKvit") << "Rep_SummaKvit" << int(Kind::OrdersByDay) << "SUMMA_WOTKL";
    QTest::newRow("Rep_UslugaKind") << "Rep_UslugaKind" << int(Kind::ServicesByKind) << "SUMMA";
}

void TestReportTemplates::rendersSeveralPages()
{
    QFETCH(QString, name);
    QFETCH(int, kindNumber);
    const Kind kind = Kind(kindNumber);
    QFETCH(QString, totalField);
    // The folder comes from the environment; with the variable unset the path would start at
    // /Reports.
    const ReportTemplate tpl =
        loadTemplate(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + QStringLiteral("/Reports/") +
                     name + QStringLiteral(".frf"));
    const bool stock = kind == Kind::StockPeriod || kind == Kind::StockOnHand;
    // The data object gets only the address of src, so src is declared before it and must live
    // until prepare has run.
    const TableDataSource src = stock                        ? stockRows(kind, name.size())
                                : kind == Kind::CustomerCard ? customerCard()
                                : kind == Kind::OrdersByDay  ? ordersByDay()
                                                             : servicesByKind();
    // The variables the report dialogs set, and no others.
    ReportData data;
    // The cells of the templates name this source, as in [frdsReport.DATEP], so the name must
    // match theirs.
    data.setSource(QStringLiteral("frdsReport"), &src);
    data.setVariable(QStringLiteral("NameOrg"),
                     QStringLiteral("ИП Сапожников А. А., мастерская «Каблучок»"));
    data.setVariable(QStringLiteral("Dened"), QStringLiteral("руб."));
    data.setVariable(QStringLiteral("Date_1"), QStringLiteral("01.09.2026"));
    // Stock on hand is given a single date, the other kinds a start and an end.
    if (kind != Kind::StockOnHand)
        data.setVariable(QStringLiteral("Date_2"), QStringLiteral("31.12.2026"));
    if (stock)
        data.setVariable(QStringLiteral("NOMENK_TEXT"), QStringLiteral("Вся номенклатура"));
    if (kind == Kind::CustomerCard)
        data.setVariable(QStringLiteral("ZakazchName"),
                         QStringLiteral("Иванов Иван Иванович, тел. +7 900 000-00-00"));
    ReportEngine engine;
    // A fixed clock makes the printed time stamp predictable; it is looked for word for word after
    // the page loop.
    engine.setNow(QDateTime(QDate(2027, 1, 11), QTime(9, 30)));
    const PreparedReport r = engine.prepare(tpl, data);
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    QVERIFY2(r.pages.size() >= 2, "several pages of rows");

    // Gathers the texts of all pages, because totals and the time stamp may fall on any of them.
    QStringList all;
    for (int p = 0; p < r.pages.size(); ++p) {
        const Page &page = r.pages[p];
        QCOMPARE(page.size, QSizeF(210, 297));
        bool numbered = false;
        for (const Primitive &item : page.items) {
            const auto *t = std::get_if<TextItem>(&item);
            if (!t)
                continue;
            all << t->text;
            // Stays true once the page's own number has been met. The whole text must match, so
            // page 2 of 3 needs exactly "Стр. 2 из 3".
            numbered = numbered ||
                       t->text == QStringLiteral("Стр. %1 из %2").arg(p + 1).arg(r.pages.size());
            // Nothing cut: every line fits its cell and the cell the printable area.
            QVERIFY2(textWidthMm(t->font, t->text) <= t->rect.width() + 0.05, qPrintable(t->text));
            // The area runs from 15 to 200 mm across and 10 to 287 mm down an A4 sheet. Shrinking
            // the cell by 0.1 mm on each side lets one that lies on the border pass despite
            // rounding.
            QVERIFY2(QRectF(15, 10, 185, 277).contains(t->rect.adjusted(0.1, 0.1, -0.1, -0.1)),
                     qPrintable(t->text));
        }
        QVERIFY2(numbered, qPrintable(QStringLiteral("page %1 numbered").arg(p + 1)));
        // The column header heads every page.
        QVERIFY(std::any_of(page.items.begin(), page.items.end(), [](const Primitive &item) {
            // get_if gives null for an item that is not text, so t has to be tested before its
            // text is read.
            const auto *t = std::get_if<TextItem>(&item);
            return t && t->text.startsWith(QStringLiteral("Сумма"));
        }));
        // File names count pages from 1, as in RepPrihod-1.png.
        if (!picturesFolder().isEmpty())
            QVERIFY(renderPage(page, 150).save(
                QDir(picturesFolder()).filePath(QStringLiteral("%1-%2.png").arg(name).arg(p + 1))));
    }
    QVERIFY(all.contains(QStringLiteral("Напечатано 11.01.2027 09:30")));
    // The grand total is that of all rows; each group of goods has its subtotal.
    QVERIFY2(all.contains(decimalText(total(src, totalField))),
             qPrintable(decimalText(total(src, totalField))));
    if (stock) {
        // One subtotal per group as the query orders them: by name in the period reports
        // (two groups of one name are one), by path on hand.
        const int key = src.fieldIndex(
            QString::fromLatin1(kind == Kind::StockOnHand ? "FULLPATH" : "TOVARGR_NAME"));
        // The set holds each group key once. The nine groups give nine paths on hand but eight
        // names in a period report, so eight subtotals are expected there.
        QSet<QString> groups;
        for (int row = 0; row < src.rowCount(); ++row)
            groups.insert(src.text(row, key));
        QCOMPARE(all.count(QStringLiteral("Итого по отчёту:")), 1);
        // A group broken up by wrongly ordered rows would print its subtotal more than once and
        // raise this count. The cast gives both sides of the comparison one type.
        QCOMPARE(std::count_if(all.begin(), all.end(),
                               [](const QString &t) {
                                   return t.startsWith(QStringLiteral("Итого по группе"));
                               }),
                 qsizetype(groups.size()));
    }
}

void TestReportTemplates::dateColumnsAreCaptionedAsTheirFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    // DATEV is the planned completion; the date of issue is DATEVYD, which the card does not read.
    QTest::newRow("card: acceptance") << "RepKartaZak"
                                      << "DATEP"
                                      << "Дата приёма";
    QTest::newRow("card: completion") << "RepKartaZak"
                                      << "DATEV"
                                      << "Дата выполнения";
}

// Ties a caption to a field by position: finds the cell that prints the field in the data band,
// then the header cell standing over it. Only the loaded template is read; no rows are needed.
void TestReportTemplates::dateColumnsAreCaptionedAsTheirFields()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    const ReportTemplate tpl =
        loadTemplate(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + QStringLiteral("/Reports/") +
                     name + QStringLiteral(".frf"));
    // Both point into tpl, which is const and outlives them. If a kind occurs twice the last band
    // is used, and a missing one stops the test before it is dereferenced.
    const Band *header = nullptr;
    const Band *rows = nullptr;
    for (const Band &b : tpl.bands) {
        if (b.kind == BandKind::MasterHeader)
            header = &b;
        else if (b.kind == BandKind::MasterData)
            rows = &b;
    }
    QVERIFY(header && rows);
    const QString cell = QStringLiteral("[frdsReport.%1]").arg(field);
    // Compares the whole cell text, so a cell that prints the field together with other words is
    // not found.
    const auto printed = std::find_if(rows->objects.begin(), rows->objects.end(),
                                      [&](const ReportObject &o) { return o.text == cell; });
    QVERIFY2(printed != rows->objects.end(), qPrintable(cell));
    QString above;
    // A header cell belongs to the column if left edge and width agree within 0.01 mm. With no
    // such cell the caption stays empty and the comparison fails.
    for (const ReportObject &o : header->objects)
        if (qAbs(o.geometry.left() - printed->geometry.left()) < 0.01 &&
            qAbs(o.geometry.width() - printed->geometry.width()) < 0.01)
            above = o.text;
    QCOMPARE(above, caption);
}

// Creates the application object before the tests run, which Qt needs for fonts and text painting.
QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
