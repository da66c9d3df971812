/*
 * Fills six receipt templates, three kinds in two paper widths, with one demo order and checks the
 * resulting page. The order passes through MakeDOCVAR() into a set of named texts, while goods and
 * services go in as table sources; ReportEngine joins both with the loaded template. The finished
 * page is then searched for its width, its texts and its filled rectangles. The sources and the
 * variables are handed over by address or reference, so they have to live until prepare() returns.
 */
#include "orders/ReceiptVariables.h"
#include "report/ReportEngine.h"
#include "report/ReportFile.h"
#include "report/ReportRender.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace corv::report;

/** The delivered receipt templates, filled with a demo order as the editor prints it. */
class TestReceiptTemplates : public QObject
{
    Q_OBJECT
private slots:
    // The texts looked for below are in Russian form, so the default locale is fixed and not taken
    // from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void rendersDemoOrder_data();
    void rendersDemoOrder();
};

void TestReceiptTemplates::rendersDemoOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("width");
    const char *kinds[] = {"obuv", "kluchi", "grav"};
    // The kind number is the array index plus one: obuv is 1, kluchi 2, grav 3. Reordering the
    // array changes which bands the test binds.
    for (int k = 0; k < 3; ++k) {
        // The width is chosen by the prefix alone: "Rep_Kvituz_" contains "uz" and gives 80,
        // "Rep_Kvit_" gives 148.
        for (const char *prefix : {"Rep_Kvit_", "Rep_Kvituz_"}) {
            const QString name = QString::fromLatin1(prefix) + QString::fromLatin1(kinds[k]);
            QTest::newRow(qPrintable(name))
                << name << k + 1 << (QString::fromLatin1(prefix).contains("uz") ? 80.0 : 148.0);
        }
    }
}

void TestReceiptTemplates::rendersDemoOrder()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(double, width);
    // With the variable unset this path begins at "/Reports/", so the test needs
    // CORVIMEND_SOURCE_DIR in its environment.
    const QString file = qEnvironmentVariable("CORVIMEND_SOURCE_DIR") +
                         QStringLiteral("/Reports/") + name + QStringLiteral(".frf");
    // Loaded anew for each row, because bindBand() below changes the template.
    ReportTemplate tpl = loadTemplate(file);

    ReceiptSource order;
    order.nameOrg = QStringLiteral("ИП Сапожников А. А., мастерская «Каблучок»");
    order.adresOrg = QStringLiteral("г. Тверь, ул. Мира, д. 1");
    order.phoneOrg = QStringLiteral("22-33-44");
    order.inn = QStringLiteral("690000000001");
    order.kpp = QStringLiteral("690001001");
    order.ogrn = QStringLiteral("304690000000011");
    order.series = QStringLiteral("АБ");
    order.number = 42;
    order.dateP = QDate(2026, 3, 5);
    order.dateV = QDate(2026, 3, 12);
    order.zakazchName = QStringLiteral("Иванов Иван Иванович");
    order.zakazchAdres = QStringLiteral("ул. Ленина, 5, кв. 12");
    order.zakazchPhone = QStringLiteral("+7 900 000-00-00");
    order.priemschikFio = QStringLiteral("Смирнова В. В.");
    // Amounts are whole kopecks with a scale of 2, and they agree with each other: 5 % off 2111.00
    // leaves 2005.45, and less the 1500.50 received a debt of 504.95 remains.
    order.total = corv::Decimal(211100, 2);
    order.otklProc = 5;
    order.totalWotkl = corv::Decimal(200545, 2);
    order.received = corv::Decimal(150050, 2);
    order.debt = corv::Decimal(50495, 2);
    order.garant = 2;
    order.garantName = QStringLiteral("30 дней");
    order.comment = QStringLiteral("Потёртости на носке");
    const TDOCVAR vars = MakeDOCVAR(order);

    TableDataSource items({QStringLiteral("NUM"), QStringLiteral("PPARA_NAME"),
                           QStringLiteral("PRODUCT_NAME"), QStringLiteral("COLOR_NAME"),
                           QStringLiteral("MATERIAL_NAME"), QStringLiteral("PROCIZN")});
    items.addRow({1, QStringLiteral("Пара"), QStringLiteral("Сапоги женские зимние"),
                  QStringLiteral("Чёрный"), QStringLiteral("Кожа"), 30});
    items.addRow({2, QStringLiteral("Левая"), QStringLiteral("Туфли мужские"),
                  QStringLiteral("Коричневый"), QStringLiteral("Замша"), 50});
    // Rows are matched to these columns by position. The three sums add up to the order total:
    // 350.00 + 1200.50 + 560.50 = 2111.00.
    TableDataSource services({QStringLiteral("NUM"), QStringLiteral("USLUGA_NAME"),
                              QStringLiteral("USLUGA_NUMPR"), QStringLiteral("SUMMA")});
    services.addRow({1, QStringLiteral("Замена набоек полиуретановых"), QStringLiteral("12"),
                     QStringLiteral("350,00")});
    services.addRow({2, QStringLiteral("Замена молнии в голенище сапога с подгонкой по длине"),
                     QStringLiteral("31"), QStringLiteral("1 200,50")});
    services.addRow({3, QStringLiteral("Чистка"), QStringLiteral("4"), QStringLiteral("560,50")});

    ReportData data;
    data.setSource(QStringLiteral("frdsReportP"), &items);
    data.setSource(QStringLiteral("frdsReportU"), &services);
    // The engine asks this handler for a value by name; names the receipt does not know leave the
    // value as it came.
    data.setHandler([&vars](const QString &n, QVariant &v) { frReportDocGetValue(vars, n, v); });
    // Kind 2 gets no goods band, which is why the goods name must be absent from its page at the
    // end.
    if (kind == 1 || kind == 3)
        QVERIFY(tpl.bindBand(QStringLiteral("MasterData1"), QStringLiteral("frdsReportP")));
    QVERIFY(tpl.bindBand(QStringLiteral("MasterData2"), QStringLiteral("frdsReportU")));

    const PreparedReport r = ReportEngine().prepare(tpl, data);
    // A warning fails the row and its text becomes the failure message.
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(r.pages.size(), 1);
    QCOMPARE(r.pages.first().size.width(), width);
    QString all;
    bool bars = false;
    // Texts are joined with line breaks, so a phrase sought below has to lie within a single text
    // item.
    for (const Primitive &item : r.pages.first().items) {
        if (const auto *t = std::get_if<TextItem>(&item))
            all += t->text + QLatin1Char('\n');
        // A rectangle counts when it has a fill and no outline; one such item on the page is
        // enough.
        if (const auto *rect = std::get_if<RectItem>(&item))
            bars = bars || (rect->fill.isValid() && !rect->stroke.isValid());
        // Nothing is printed outside the paper.
        std::visit(
            [&](const auto &p) {
                // LineItem is left out at compile time; the other item types must have a rect
                // member for this to build.
                if constexpr (!std::is_same_v<std::decay_t<decltype(p)>, LineItem>)
                    QVERIFY(QRectF(QPointF(0, 0), r.pages.first().size).contains(p.rect));
            },
            item);
    }
    QVERIFY(bars);
    // The number is padded to six digits after the series: 42 becomes 000042.
    QVERIFY(all.contains(QStringLiteral("АБ 000042")));
    QVERIFY(all.contains(QStringLiteral("Тысяча пятьсот руб. 50 коп.")));
    QVERIFY(all.contains(QStringLiteral("Чистка")));
    QCOMPARE(all.contains(QStringLiteral("Сапоги женские")), kind != 2);

    // An empty folder name means no picture is saved. Otherwise the file is named after the
    // template, so the six rows do not overwrite one another.
    const QString dump = picturesFolder();
    if (!dump.isEmpty())
        QVERIFY(renderPage(r.pages.first(), 150).save(dump + QLatin1Char('/') + name + ".png"));
}

CORV_TEST_MAIN(TestReceiptTemplates)
#include "tst_receipttemplates.moc"
