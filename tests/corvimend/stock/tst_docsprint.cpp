/*
 * Tests the printed form of a stock document without the editor or a database. A hand-filled
 * source becomes the set of variables, which is checked by name, and both delivered templates are
 * then run through the report engine with three sample lines. The variables reach the engine
 * through a handler and the lines through a named data source, and both have to be set before the
 * report is prepared.
 */
#include "common/RoutsFormat.h"
#include "core/Decimal.h"
#include "report/ReportData.h"
#include "report/ReportEngine.h"
#include "report/ReportFile.h"
#include "report/ReportRender.h"
#include "stock/DocsPrint.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace corv::report;

namespace {

/** Lines as the editor's list gives them: money as its text, values for the totals. */
class Lines : public TableDataSource
{
public:
    using TableDataSource::TableDataSource;
    // Only a Decimal with two decimals is formatted as money; quantities have three and fall
    // through to the base class. The type is tested first because value<Decimal>() on another type
    // may give a default number instead of failing.
    QString text(int row, int field) const override
    {
        const QVariant v = value(row, field);
        if (v.metaType() == QMetaType::fromType<corv::Decimal>() &&
            v.value<corv::Decimal>().scale() == 2)
            return FormatMoney(v.value<corv::Decimal>());
        return TableDataSource::text(row, field);
    }
};

// Takes hundredths: m(2500) is 25.00. The scale of 2 is what makes Lines print it as money.
QVariant m(qint64 units)
{
    return QVariant::fromValue(corv::Decimal(units, 2));
}
// Takes thousandths: q(2500) is 2.500. The scale of 3 keeps it out of the money format.
QVariant q(qint64 units)
{
    return QVariant::fromValue(corv::Decimal(units, 3));
}
QVariant t(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

/** The variables of a stock document and the two delivered templates. */
class TestDocsPrint : public QObject
{
    Q_OBJECT

    static DocsPrintSource demo()
    {
        // The values all differ, so a variable tied to the wrong field gives a wrong text and not
        // an accidental match.
        DocsPrintSource s;
        s.nameOrg = QStringLiteral("ИП Сапожников А. А., мастерская «Каблучок»");
        s.adresOrg = QStringLiteral("г. Тверь, ул. Мира, д. 1");
        s.phoneOrg = QStringLiteral("22-33-44");
        s.inn = QStringLiteral("690000000001");
        s.kpp = QStringLiteral("690001001");
        s.ogrn = QStringLiteral("304690000000011");
        s.rukovod = QStringLiteral("Сапожников А. А.");
        s.glavbuh = QStringLiteral("Счетова Б. Б.");
        s.bankName = QStringLiteral("ПАО «Банк»");
        s.bankBik = QStringLiteral("042809001");
        s.schet = QStringLiteral("40802810000000000001");
        s.korSchet = QStringLiteral("30101810000000000001");
        s.kindName = QStringLiteral("Расход со склада");
        s.dateDoc = QDate(2026, 3, 5);
        s.number = QStringLiteral("57");
        s.docuTitle = QStringLiteral("Квитанция (обувь) от 05.03.2026 № АБ 42");
        s.comment = QStringLiteral("Списание по квитанции");
        return s;
    }

    static QVariant value(const TDOCSVAR &vars, const QString &name)
    {
        // The handler leaves the value alone for a name it does not know, so getting the marker
        // back means that the name is left to the engine.
        QVariant v = QStringLiteral("<engine>");
        frReportDocsGetValue(vars, name, v);
        return v;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // A whole number is trimmed and padded with zeros to six digits: 57 becomes 000057, while the
    // seven digits of 1234567 stay as they are. Empty stays empty and does not turn into zeros.
    void numberText_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << "57"
                                << "000057";
        QTest::newRow("long keeps its digits") << "1234567"
                                               << "1234567";
        QTest::newRow("blanks around") << " 57 "
                                       << "000057";
        // Typed by hand: printed as it stands instead of failing the print.
        QTest::newRow("not a whole number") << "57-А"
                                            << "57-А";
        QTest::newRow("empty") << ""
                               << "";
    }
    void numberText()
    {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        QCOMPARE(DocsNumberText(number), expected);
    }

    void variables()
    {
        const TDOCSVAR vars = MakeDOCSVAR(demo());
        // The caption carries the number as entered, 57, while the separate Number variable
        // carries the padded form.
        QCOMPARE(value(vars, "DocCaption").toString(),
                 QStringLiteral("Расход со склада от 05.03.2026 № 57"));
        QCOMPARE(value(vars, "Number").toString(), QStringLiteral("000057"));
        QCOMPARE(value(vars, "Datedoc").toString(), QStringLiteral("05.03.2026"));
        QCOMPARE(value(vars, "DocuTitle").toString(), demo().docuTitle);
        QCOMPARE(value(vars, "Comment").toString(), demo().comment);
        QCOMPARE(value(vars, "OGRN").toString(), demo().ogrn);
        QCOMPARE(value(vars, "Bankname").toString(), demo().bankName);
        // Names are exact: the receipt's date and other cases are the engine's.
        QCOMPARE(value(vars, "DateP").toString(), QStringLiteral("<engine>"));
        QCOMPARE(value(vars, "datedoc").toString(), QStringLiteral("<engine>"));
    }

    // Only the sale has a template of its own; the other four stock kinds share one. A kind that
    // is not a stock document gives an empty name.
    void templateOfKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        for (int k : {101, 102, 107, 108})
            QTest::newRow(qPrintable(QString::number(k))) << k << "Reports\\RepDoc";
        QTest::newRow("sale") << 103 << "Reports\\RepDoc_Realiz";
        QTest::newRow("repair order") << 1 << "";
    }
    void templateOfKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QCOMPARE(DocsTemplateOfKind(kind), name);
    }

    // The totals are the sums of the three lines: 1000.00 + 300.00 + 346.50 = 1646.50 and 1500.00
    // + 375.00 + 561.00 = 2436.00. They are expected with a no-break space between the thousands.
    void renders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("RepDoc") << "RepDoc"
                                << QStringList{"Расход со склада от 05.03.2026 № 57",
                                               "Основание: Квитанция (обувь)", "000,00",
                                               "1\u00A0646,50", "Главный бухгалтер"};
        QTest::newRow("RepDoc_Realiz")
            << "RepDoc_Realiz"
            << QStringList{"ТОВАРНЫЙ ЧЕК",  "реализ.",    "500,00",
                           "2\u00A0436,00", "Покупатель", "40802810000000000001"};
    }
    void renders()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        const QString file = qEnvironmentVariable("CORVIMEND_SOURCE_DIR") +
                             QStringLiteral("/Reports/") + name + QStringLiteral(".frf");
        ReportTemplate tpl = loadTemplate(file);
        const TDOCSVAR vars = MakeDOCSVAR(demo());

        // The values in each row below have to follow this order, since a row is filled by
        // position.
        const QStringList fields{"TOVAR_ARTIKUL", "TOVAR_NAME", "TOVAR_EDIZM", "KOLVO",
                                 "CENA",          "SUMMA",      "CENA_REALIZ", "SUMMA_REALIZ"};
        Lines lines(fields);
        // The sums are given and not calculated, so they must agree with quantity and price: 40 ×
        // 25.00 = 1000.00 and 40 × 37.50 = 1500.00.
        lines.addRow({t("NB-01"), t("Набойка полиуретановая, пара, размер 38–40"), t("пара"),
                      q(40000), m(2500), m(100000), m(3750), m(150000)});
        lines.addRow({t("KL-2"), t("Клей Момент"), t("шт"), q(2500), m(12000), m(30000), m(15000),
                      m(37500)});
        lines.addRow(
            {t("SH-3"), t("Шнурки"), t("пара"), q(33000), m(1050), m(34650), m(1700), m(56100)});

        ReportData data;
        // The engine gets a pointer to the lines and a handler that refers to `vars`, so both must
        // live until prepare() has returned. The source name has to be the one bound to the band
        // below.
        data.setSource(QStringLiteral("frdsReport"), &lines);
        data.setHandler(
            [&vars](const QString &n, QVariant &v) { frReportDocsGetValue(vars, n, v); });
        QVERIFY(tpl.bindBand(QStringLiteral("MasterData1"), QStringLiteral("frdsReport")));
        const PreparedReport r = ReportEngine().prepare(tpl, data);
        QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
        QCOMPARE(r.pages.size(), 1);
        QString all;
        for (const Primitive &item : r.pages.first().items) {
            if (const auto *t = std::get_if<TextItem>(&item))
                all += t->text + QLatin1Char('\n');
            std::visit(
                [&](const auto &p) {
                    // Everything but a line must lie wholly inside the page. The check is chosen
                    // at compile time, so LineItem does not need a `rect` member.
                    if constexpr (!std::is_same_v<std::decay_t<decltype(p)>, LineItem>)
                        QVERIFY(QRectF(QPointF(0, 0), r.pages.first().size).contains(p.rect));
                },
                item);
        }
        for (const QString &text : expected)
            QVERIFY2(all.contains(text), qPrintable(text + " not in:\n" + all));
        // Only the first word of the long goods name is looked for, so the test does not depend on
        // how the rest is wrapped.
        QVERIFY(all.contains(QStringLiteral("Набойка")));

        const QString dump = picturesFolder();
        // Pictures are written only when a folder is set for them; then a failed save fails the
        // test.
        if (!dump.isEmpty())
            QVERIFY(renderPage(r.pages.first(), 110).save(dump + '/' + name + ".png"));
    }
};

CORV_TEST_MAIN(TestDocsPrint)

#include "tst_docsprint.moc"
