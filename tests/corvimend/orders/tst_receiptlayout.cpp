#include "orders/ReceiptVariables.h"
#include "report/Fonts.h"
#include "report/ReportEngine.h"
#include "report/ReportFile.h"
#include "report/ReportRender.h"
#include "report/TextLayout.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"

#include <QFontDatabase>
#include <QtTest>

using namespace corv::report;

/**
 * The six delivered receipts laid out for a demo order, short and with a long service list:
 * the roll receipts grow, the wide ones go on over pages, and every page's primitives (texts
 * and their positions, lines, frames, barcodes) match a reviewed golden file.
 *
 * After a deliberate change of a template or of the engine's layout, look at the receipts
 * (CORV_TEST_PICTURES=folder writes each page as PNG) and refresh the goldens with
 * UPDATE_GOLDEN=1; review the diff of tests/corvimend/orders/golden before committing.
 *
 * The layout depends on the fonts the templates name, which ship inside the program; a family
 * neither shipped nor installed fails as "font missing" before any golden is compared.
 * FONTS_WITHOUT_DEJAVU=1 states that the run's font configuration has no DejaVu of its own
 * (ctest's case tst_receiptlayout_nodejavu), so the shipped fonts alone must give the goldens.
 */
class TestReceiptLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shippedFonts();
    void receipts_data();
    void receipts();
};

namespace {

QString sourceDir()
{
    // An unset variable gives an empty string, and the paths built from it then start at the file
    // system root.
    return qEnvironmentVariable("CORVIMEND_SOURCE_DIR");
}

ReceiptSource demoOrder()
{
    ReceiptSource o;
    o.nameOrg = QStringLiteral("ИП Сапожников А. А., мастерская «Каблучок»");
    o.rukovod = QStringLiteral("Сапожников А. А.");
    o.adresOrg = QStringLiteral("г. Тверь, Тверской пр-т, д. 15, оф. 2");
    // Long enough to reach the end of a roll's line.
    o.phoneOrg = QStringLiteral("+7 (4822) 22-33-44");
    o.inn = QStringLiteral("690000000001");
    o.kpp = QStringLiteral("690001001");
    o.ogrn = QStringLiteral("304690000000011");
    o.dened = QStringLiteral("руб.");
    o.series = QStringLiteral("АБ");
    o.number = 42;
    o.dateP = QDate(2026, 3, 5);
    o.dateV = QDate(2026, 3, 12);
    o.dateVyd = QDate(2026, 3, 12);
    o.vremVyd = QStringLiteral("с 10:00 до 19:00");
    o.zakazchName = QStringLiteral("Иванов Иван Иванович");
    o.zakazchAdres = QStringLiteral("ул. Ленина, 5, кв. 12");
    o.zakazchPhone = QStringLiteral("+7 900 000-00-00");
    o.priemschikFio = QStringLiteral("Иванова Мария Петровна");
    o.total = corv::Decimal(211100, 2);
    o.otklProc = 5;
    o.totalWotkl = corv::Decimal(200545, 2);
    o.received = corv::Decimal(150050, 2);
    o.debt = corv::Decimal(50495, 2);
    o.garant = 2;
    o.garantName = QStringLiteral("Гарантия 14 дней");
    o.comment = QStringLiteral("Потёртости на носке");
    return o;
}

// The first two words of an entry must stay unique and stand at the start of its text, since
// receipts() recognises a service by them; three entries share the first word alone. The literals
// are read back as UTF-8.
const char *const ServiceNames[] = {
    "Замена набоек полиуретановых",
    "Замена молнии в голенище сапога с подгонкой по длине",
    "Чистка",
    "Прошивка подошвы по периметру",
    "Замена супинатора",
    "Растяжка голенища на полразмера",
};

/** Short: the demo order's three services; long: forty, for growth and pagination. */
void fillServices(TableDataSource &s, int count)
{
    for (int i = 0; i < count; ++i) {
        // The price repeats after nine rows and the name after six. For i = 1 it is 42550, printed
        // "425,50"; the zero padding turns a remainder of 0 into "00". The highest is 95400, or
        // "954,00", so no thousands separator is needed.
        const int price = 35000 + 7550 * (i % 9); // kopecks
        s.addRow(
            {i + 1, QString::fromUtf8(ServiceNames[i % 6]), QString::number(10 + i),
             QStringLiteral("%1,%2").arg(price / 100).arg(price % 100, 2, 10, QLatin1Char('0'))});
    }
}

QString mm(double v)
{
    // QString::number ignores the default locale, so the dump has a decimal point even under the
    // Russian one. Rounding to one decimal keeps tiny floating-point differences out of the
    // goldens: 12.34 becomes "12.3".
    return QString::number(v, 'f', 1);
}

/** One line per primitive; runs of barcode bars become one line, so a golden stays readable. */
QStringList dump(const PreparedReport &r)
{
    QStringList out;
    for (int p = 0; p < r.pages.size(); ++p) {
        const Page &page = r.pages[p];
        out << QStringLiteral("page %1 %2x%3")
                   .arg(p + 1)
                   .arg(mm(page.size.width()), mm(page.size.height()));
        int bars = 0;
        QRectF barBox;
        // Writes the pending run of bars, if there is one, and resets the count. It has to run
        // before another kind of primitive is written and again at the end of the page, or the
        // bars would appear out of order or be lost.
        const auto flushBars = [&] {
            if (bars)
                out << QStringLiteral("bars %1 %2 %3 %4 n=%5")
                           .arg(mm(barBox.x()), mm(barBox.y()), mm(barBox.width()),
                                mm(barBox.height()))
                           .arg(bars);
            bars = 0;
        };
        for (const Primitive &item : page.items) {
            const auto *rect = std::get_if<RectItem>(&item);
            // A bar is a rectangle with a fill and no stroke. Any other rectangle falls through to
            // the "rect" line below, so a frame between bars ends the run.
            if (rect && rect->fill.isValid() && !rect->stroke.isValid()) {
                // With a count of zero the box starts afresh; uniting with the old one would
                // stretch it over the previous run.
                barBox = bars ? barBox.united(rect->rect) : rect->rect;
                ++bars;
                continue;
            }
            flushBars();
            if (const auto *t = std::get_if<TextItem>(&item)) {
                // The text goes in with the last arg() call, so a percent sign followed by a digit
                // inside it is not taken for a placeholder.
                out << QStringLiteral("text %1 %2 %3 %4 %5%6%7 %8 \"%9\"")
                           .arg(mm(t->rect.x()), mm(t->rect.y()), mm(t->rect.width()),
                                mm(t->rect.height()), QString::number(t->font.pointSize),
                                t->font.bold ? QStringLiteral("b") : QString(),
                                t->font.italic ? QStringLiteral("i") : QString())
                           .arg(int(t->align))
                           .arg(t->text);
            } else if (const auto *l = std::get_if<LineItem>(&item)) {
                out << QStringLiteral("line %1 %2 %3 %4 w=%5")
                           .arg(mm(l->line.x1()), mm(l->line.y1()), mm(l->line.x2()),
                                mm(l->line.y2()))
                           .arg(l->width);
            } else if (rect) {
                out << QStringLiteral("rect %1 %2 %3 %4 w=%5")
                           .arg(mm(rect->rect.x()), mm(rect->rect.y()), mm(rect->rect.width()),
                                mm(rect->rect.height()))
                           .arg(rect->width);
            } else if (const auto *im = std::get_if<ImageItem>(&item)) {
                out << QStringLiteral("image %1 %2 %3 %4")
                           .arg(mm(im->rect.x()), mm(im->rect.y()), mm(im->rect.width()),
                                mm(im->rect.height()));
            }
        }
        flushBars();
    }
    return out;
}

/** Compares with the golden file, or writes it when UPDATE_GOLDEN is set. */
void compareGolden(const QStringList &actual, const QString &name)
{
    const QString path = sourceDir() + QStringLiteral("/tests/corvimend/orders/golden/") + name +
                         QStringLiteral(".txt");
    // Any non-empty value switches to writing, even "0". Nothing is compared in that mode, so the
    // run says nothing about whether the layout changed.
    if (!qEnvironmentVariableIsEmpty("UPDATE_GOLDEN")) {
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        f.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly),
             qPrintable(QStringLiteral("no golden %1: run with UPDATE_GOLDEN=1").arg(path)));
    // Skipping empty parts drops the piece after the final newline, which would otherwise make the
    // sizes differ by one.
    const QStringList expected =
        QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The common part is compared first so that a failure shows the first differing line; the size
    // check after the loop catches lines missing or added at the end.
    for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
        QVERIFY2(actual[i] == expected[i],
                 qPrintable(QStringLiteral("%1, line %2:\n  got      %3\n  expected %4")
                                .arg(name)
                                .arg(i + 1)
                                .arg(actual[i], expected[i])));
    QCOMPARE(actual.size(), expected.size());
}

// Looks inside one TextItem at a time, so a phrase split between two items is not found. The page
// index must be valid.
bool contains(const PreparedReport &r, int page, const QString &text)
{
    for (const Primitive &item : r.pages[page].items)
        if (const auto *t = std::get_if<TextItem>(&item))
            if (t->text.contains(text))
                return true;
    return false;
}

/** Lowest text of a page, in millimetres from its top. */
double lastTextTop(const Page &page, const QString &prefix)
{
    // Stays -1 when no text starts with the prefix, which is above any position on the paper.
    double top = -1;
    for (const Primitive &item : page.items)
        if (const auto *t = std::get_if<TextItem>(&item))
            if (t->text.startsWith(prefix))
                top = qMax(top, t->rect.top());
    return top;
}

} // namespace

void TestReceiptLayout::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (!qEnvironmentVariableIsEmpty("FONTS_WITHOUT_DEJAVU")) {
        // Before the shipped fonts are added: otherwise the run proves nothing.
        const QStringList system = QFontDatabase::families();
        QVERIFY2(system.filter(QStringLiteral("DejaVu"), Qt::CaseInsensitive).isEmpty(),
                 qPrintable(system.join(QStringLiteral(", "))));
    }
}

/** The templates' family and its bold face come from the program, and a family that is
 *  nowhere counts as missing rather than as its substitute. */
void TestReceiptLayout::shippedFonts()
{
    QVERIFY(registerReportFonts().contains(QStringLiteral("DejaVu Sans")));
    QVERIFY(fontFamilyAvailable(QStringLiteral("DejaVu Sans")));
    QVERIFY(QFontDatabase::styles(QStringLiteral("DejaVu Sans")).contains(QStringLiteral("Bold")));
    QVERIFY(!fontFamilyAvailable(QStringLiteral("Шрифт, которого нет")));
}

void TestReceiptLayout::receipts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("roll");
    QTest::addColumn<int>("services");
    const char *kinds[] = {"obuv", "kluchi", "grav"};
    // Gives twelve rows: three kinds, two paper forms, two lengths. kind is k + 1, so "kluchi" is
    // 2, the one for which receipts() leaves MasterData1 unbound.
    for (int k = 0; k < 3; ++k) {
        for (const char *prefix : {"Rep_Kvit_", "Rep_Kvituz_"}) {
            const QString name = QString::fromLatin1(prefix) + QString::fromLatin1(kinds[k]);
            const bool roll = name.contains(QLatin1String("uz"));
            QTest::newRow(qPrintable(name)) << name << k + 1 << roll << 3;
            QTest::newRow(qPrintable(name + "_long")) << name << k + 1 << roll << 40;
        }
    }
}

void TestReceiptLayout::receipts()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, roll);
    QFETCH(int, services);
    ReportTemplate tpl =
        loadTemplate(sourceDir() + QStringLiteral("/Reports/") + name + QStringLiteral(".frf"));
    QCOMPARE(tpl.page.endless, roll);

    const TDOCVAR vars = MakeDOCVAR(demoOrder());
    TableDataSource items({QStringLiteral("NUM"), QStringLiteral("PPARA_NAME"),
                           QStringLiteral("PRODUCT_NAME"), QStringLiteral("COLOR_NAME"),
                           QStringLiteral("MATERIAL_NAME"), QStringLiteral("PROCIZN")});
    items.addRow({1, QStringLiteral("Пара"), QStringLiteral("Сапоги женские зимние"),
                  QStringLiteral("Чёрный"), QStringLiteral("Кожа"), 30});
    items.addRow({2, QStringLiteral("Левая"), QStringLiteral("Туфли мужские"),
                  QStringLiteral("Коричневый"), QStringLiteral("Замша"), 50});
    TableDataSource uslugi({QStringLiteral("NUM"), QStringLiteral("USLUGA_NAME"),
                            QStringLiteral("USLUGA_NUMPR"), QStringLiteral("SUMMA")});
    fillServices(uslugi, services);
    ReportData data;
    data.setSource(QStringLiteral("frdsReportP"), &items);
    data.setSource(QStringLiteral("frdsReportU"), &uslugi);
    data.setHandler([&vars](const QString &n, QVariant &v) { frReportDocGetValue(vars, n, v); });
    if (kind == 1 || kind == 3)
        QVERIFY(tpl.bindBand(QStringLiteral("MasterData1"), QStringLiteral("frdsReportP")));
    QVERIFY(tpl.bindBand(QStringLiteral("MasterData2"), QStringLiteral("frdsReportU")));

    ReportEngine engine;
    engine.setNow(QDateTime(QDate(2026, 3, 5), QTime(11, 30)));
    const PreparedReport r = engine.prepare(tpl, data);
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    // A substituted font moves every line: say so instead of a page of golden diffs.
    for (const Page &page : r.pages)
        for (const Primitive &item : page.items)
            if (const auto *t = std::get_if<TextItem>(&item))
                if (!fontFamilyAvailable(t->font.family))
                    QFAIL(qPrintable(QStringLiteral("font missing: ") + t->font.family));

    const QString dir = picturesFolder();
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    for (int p = 0; !dir.isEmpty() && p < r.pages.size(); ++p)
        QVERIFY(renderPage(r.pages[p], 150)
                    .save(QStringLiteral("%1/%2_p%3.png").arg(dir, tag).arg(p + 1)));

    // Every service once, the totals after the last one, the amount in words.
    const int last = int(r.pages.size()) - 1;
    QString all;
    int serviceLines = 0;
    double lastServiceTop = -1;
    int lastServicePage = -1;
    static const QRegularExpression numbered(QStringLiteral("^\\d+\\. "));
    for (int p = 0; p <= last; ++p) {
        for (const Primitive &item : r.pages[p].items) {
            const auto *t = std::get_if<TextItem>(&item);
            if (!t)
                continue;
            all += t->text + QLatin1Char('\n');
            const QString plain = QString(t->text).remove(numbered);
            for (const char *service : ServiceNames) {
                if (plain.startsWith(QString::fromUtf8(service).section(QLatin1Char(' '), 0, 1))) {
                    ++serviceLines;
                    if (p > lastServicePage)
                        lastServiceTop = -1;
                    lastServicePage = p;
                    lastServiceTop = qMax(lastServiceTop, t->rect.top());
                    break;
                }
            }
        }
    }
    QCOMPARE(serviceLines, services);
    QVERIFY(all.contains(QStringLiteral("АБ 000042")));
    QVERIFY(all.contains(QStringLiteral("Тысяча пятьсот руб. 50 коп.")));
    QCOMPARE(all.contains(QStringLiteral("Сапоги женские")), kind != 2);
    QVERIFY(contains(r, last, QStringLiteral("Тысяча пятьсот руб.")));
    // The totals come after the last service: further down its page, or on a later one.
    int debtPage = last;
    while (debtPage >= 0 && !contains(r, debtPage, QStringLiteral("Долг")))
        --debtPage;
    QVERIFY(debtPage >= 0);
    QVERIFY(debtPage > lastServicePage ||
            lastTextTop(r.pages[debtPage], QStringLiteral("Долг")) > lastServiceTop);

    // No text runs out of its box into a line or a neighbour; the workshop's phone stays
    // whole on one line; a discount is named with its amount.
    QStringList overflowing;
    bool phoneWhole = false;
    for (int p = 0; p <= last; ++p) {
        for (const Primitive &item : r.pages[p].items) {
            if (const auto *t = std::get_if<TextItem>(&item)) {
                if (corv::report::textWidthMm(t->font, t->text) > t->rect.width() + 0.2)
                    overflowing << t->text;
                phoneWhole = phoneWhole || QString(t->text)
                                               .replace(QChar(0x00A0), QLatin1Char(' '))
                                               .contains(QStringLiteral("+7 (4822) 22-33-44"));
            }
        }
    }
    QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(QLatin1Char('\n'))));
    QVERIFY(phoneWhole);
    QVERIFY(all.contains(QStringLiteral("Скидка 5\u00a0%:")));
    QVERIFY(all.contains(QStringLiteral("105,55")));
    QVERIFY(!all.contains(QStringLiteral("Отклонение")));

    for (int p = 0; p <= last; ++p) {
        const QRectF paper(QPointF(0, 0), r.pages[p].size);
        for (const Primitive &item : r.pages[p].items)
            std::visit(
                [&](const auto &x) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, LineItem>)
                        QVERIFY(paper.contains(x.line.p1()) && paper.contains(x.line.p2()));
                    else
                        QVERIFY2(paper.contains(x.rect), qPrintable(tag));
                },
                item);
    }
    if (roll) {
        QCOMPARE(r.pages.size(), 1); // a roll is cut where the receipt ends
        QCOMPARE(r.pages[0].size.width(), 80.0);
    } else {
        QCOMPARE(r.pages[0].size, QSizeF(148, 210));
        if (services > 3) {
            QVERIFY(r.pages.size() > 1); // forty services do not fit one A5 sheet
            for (int p = 0; p <= last; ++p)
                QVERIFY(contains(r, p, QStringLiteral("Стр. %1 из %2").arg(p + 1).arg(last + 1)));
        } else {
            QCOMPARE(r.pages.size(), 1);
        }
    }
    compareGolden(dump(r), tag);
}

CORV_TEST_MAIN(TestReceiptLayout)
#include "tst_receiptlayout.moc"
