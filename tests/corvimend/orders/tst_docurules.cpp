/*
 * Builds one in-memory order header and checks how its money fields react to each other when one
 * is assigned. The setup declares the fields, opens the list from a hand-made row and puts it in
 * edit mode, so a test can assign at once. Script-driven cases assign fields in order and compare
 * the results as text; others check the sign of the deviation, the editor callback and the
 * recalculation from the service rows. No test opens a database connection, and the header is
 * built anew for each data row, so no case depends on an earlier one.
 */
#include "core/Decimal.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "orders/DocuFields.h"
#include "orders/DocuRules.h"
#include "session/DataModule.h"

#include <QtTest>

using corv::Decimal;
using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldType;
using corv::db::ColumnInfo;
using corv::db::ResultSet;
using corv::db::SqlType;

namespace {

// Scale matters for money columns and length for text ones; the other columns leave both at 0.
ColumnInfo column(const char *name, SqlType type, int scale = 0, int length = 0)
{
    ColumnInfo c;
    c.name = c.field = QString::fromLatin1(name);
    c.relation = QStringLiteral("DOCU");
    c.type = type;
    c.scale = scale;
    c.length = length;
    return c;
}

/** One order as the journal's query returns it; the money fields and the deviation null. */
ResultSet docuRow()
{
    ResultSet r;
    // An invalid QVariant stands for SQL NULL in the row.
    const QVariant null;
    const struct
    {
        const char *name;
        SqlType type;
        QVariant value;
    } cols[] = {
        {"ID", SqlType::Integer, 1},
        {"KINDDOC_ID", SqlType::Integer, 1},
        {"RPERIOD_ID", SqlType::Integer, 1},
        {"SERIES", SqlType::VarChar, QStringLiteral("АБ")},
        {"NUMBER", SqlType::Integer, 57},
        {"DATEP", SqlType::Date, QDate(2026, 3, 2)},
        {"DATEV", SqlType::Date, null},
        {"ZAKAZCH_ID", SqlType::Integer, 1},
        {"PRIEMSCHIK_ID", SqlType::Integer, 1},
        {"COMMENT", SqlType::VarChar, null},
        {"TOTAL", SqlType::Decimal, null},
        {"OTKLTYPE", SqlType::Integer, null},
        {"OTKLPROC", SqlType::Integer, null},
        {"OTKLSUM", SqlType::Decimal, null},
        {"TOTAL_WOTKL", SqlType::Decimal, null},
        {"RECEIVED", SqlType::Decimal, null},
        {"DEBT", SqlType::Decimal, null},
        {"GARANT", SqlType::Integer, 3},
        {"DATEVYD", SqlType::Date, null},
        {"VREMVYD", SqlType::VarChar, null},
        {"STATUS", SqlType::Integer, 0},
    };
    // Columns and values are appended in the same pass, so value i always belongs to column i.
    // Adding a field means adding one line to the table above.
    QVariantList row;
    for (const auto &c : cols) {
        const bool text = c.type == SqlType::VarChar;
        r.columns << column(c.name, c.type, c.type == SqlType::Decimal ? 2 : 0, text ? 100 : 0);
        row << c.value;
    }
    r.rows << row;
    return r;
}

// Builds the service list that RecalcTotal sums, one row per text, with ids counted from 1. Both
// "null" and text that does not parse become a null SUMMA; an empty list gives the columns with no
// rows.
ResultSet serviceRows(const QStringList &sums)
{
    ResultSet r;
    r.columns << column("ID", SqlType::Integer) << column("SUMMA", SqlType::Decimal, 2);
    int id = 0;
    for (const QString &s : sums) {
        Decimal d;
        const QVariant v = s == QLatin1String("null")
                               ? QVariant()
                               : (Decimal::parse(s, &d) ? QVariant::fromValue(d) : QVariant());
        r.rows << QVariantList{++id, v};
    }
    return r;
}

// Sets a field from script text, by the type of the field: money goes through Decimal so that no
// binary fraction gets in, anything else is read as an integer. The word "null" clears the field.
void assign(Field &f, const QString &text)
{
    if (text == QLatin1String("null")) {
        f.clear();
    } else if (f.type() == FieldType::Decimal) {
        Decimal d;
        // On failure this leaves only assign(), not the test that called it, which is why chains()
        // checks for failure after each call.
        QVERIFY2(Decimal::parse(text, &d), qPrintable(text));
        f.setValue(QVariant::fromValue(d));
    } else {
        f.setValue(text.toInt());
    }
}

// Null is tested first so that it stays distinct from zero: an untouched OTKLSUM shows "null",
// while a computed zero shows "0.00".
QString shown(const Field &f)
{
    if (f.isNull())
        return QStringLiteral("null");
    return f.type() == FieldType::Decimal ? f.asDecimal().toString() : f.asString();
}

} // namespace

/** The money rules of the order header, on the journal's own field table. */
class TestDocuRules : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void chains_data();
    void chains();
    void otklSign_data();
    void otklSign();
    void typeTellsTheEditor();
    void recalcTotal_data();
    void recalcTotal();
    void recalcTotalKeepsServicesPosition();

private:
    std::unique_ptr<TDM> dm;
    std::unique_ptr<CachedList> docu;
};

// Qt Test runs this before every test function and every data row. The fields are declared before
// the list is opened, and edit() comes last because the tests start assigning straight away.
void TestDocuRules::init()
{
    dm = std::make_unique<TDM>();
    docu = std::make_unique<CachedList>();
    DeclareDocuFields(*docu, *dm);
    docu->openFrom(docuRow());
    docu->edit();
}

void TestDocuRules::cleanup()
{
    // The list goes first because its fields were declared with a reference to the data module.
    docu.reset();
    dm.reset();
}

/*
 * A script of steps "A=1 B=2 ? C=3 D=4" separated by ";": the assignments run left to right,
 * then every named field must show the value (money with two decimals, "null" for null).
 */
void TestDocuRules::chains_data()
{
    QTest::addColumn<QString>("script");
    // clang-format off
    QTest::newRow("worked example") << QStringLiteral(
        "TOTAL=1000 OTKLTYPE=1 OTKLPROC=10 ? OTKLSUM=100.00 TOTAL_WOTKL=900.00;"
        "RECEIVED=500 ? DEBT=400.00;"
        "TOTAL=1200 ? OTKLPROC=10 OTKLSUM=100.00 TOTAL_WOTKL=1100.00 DEBT=600.00;"
        "OTKLTYPE=2 ? OTKLPROC=10 OTKLSUM=100.00 TOTAL_WOTKL=1300.00 DEBT=800.00;"
        "OTKLTYPE=0 ? OTKLPROC=0 OTKLSUM=0.00 TOTAL_WOTKL=1200.00 DEBT=700.00");
    // 20 % of 250 is 50, so the markup gives 300, less 50 received is 250. Type 0 clears both
    // percent and amount. The later 30 stays in OTKLSUM but is multiplied by a sign of 0.
    QTest::newRow("type set to none") << QStringLiteral(
        "TOTAL=250 RECEIVED=50 OTKLTYPE=2 OTKLPROC=20 ?"
        " OTKLSUM=50.00 TOTAL_WOTKL=300.00 DEBT=250.00;"
        "OTKLTYPE=0 ? OTKLPROC=0 OTKLSUM=0.00 TOTAL_WOTKL=250.00 DEBT=200.00;"
        // with no deviation a typed amount changes nothing
        "OTKLSUM=30 ? TOTAL_WOTKL=250.00 DEBT=200.00");
    // Changing between 1 and 2 keeps percent and amount and only flips the sign: 500 - 25 = 475,
    // then 500 + 25 = 525.
    QTest::newRow("switching discount and markup") << QStringLiteral(
        "TOTAL=500 OTKLTYPE=1 OTKLPROC=5 ? OTKLSUM=25.00 TOTAL_WOTKL=475.00 DEBT=475.00;"
        "OTKLTYPE=2 ? OTKLPROC=5 OTKLSUM=25.00 TOTAL_WOTKL=525.00 DEBT=525.00;"
        "OTKLTYPE=1 ? OTKLPROC=5 OTKLSUM=25.00 TOTAL_WOTKL=475.00 DEBT=475.00");
    // A zero percent recomputes the amount to 0 while the type stays a discount.
    QTest::newRow("percent of 0") << QStringLiteral(
        "TOTAL=800 OTKLTYPE=1 OTKLPROC=10 ? OTKLSUM=80.00 TOTAL_WOTKL=720.00;"
        "OTKLPROC=0 ? OTKLSUM=0.00 TOTAL_WOTKL=800.00 DEBT=800.00");
    // The percent sets the amount only when the percent itself is assigned. With 150 typed by
    // hand, a new total of 2000 gives 1850, not 2000 less 10 %.
    QTest::newRow("typed amount keeps the percent") << QStringLiteral(
        "TOTAL=1000 OTKLTYPE=1 OTKLPROC=10 OTKLSUM=150 ?"
        " OTKLPROC=10 TOTAL_WOTKL=850.00 DEBT=850.00;"
        "TOTAL=2000 ? OTKLSUM=150.00 TOTAL_WOTKL=1850.00");
    // Types other than 1 and 2 act like 0, including the zeroing of percent and amount.
    QTest::newRow("unknown type is none") << QStringLiteral(
        "TOTAL=400 OTKLTYPE=2 OTKLPROC=25 ? OTKLSUM=100.00 TOTAL_WOTKL=500.00;"
        "OTKLTYPE=5 ? OTKLPROC=0 OTKLSUM=0.00 TOTAL_WOTKL=400.00 DEBT=400.00;"
        "OTKLTYPE=-1 ? TOTAL_WOTKL=400.00");
    // 0.0525 is rounded to 0.05 before it is subtracted, so the total is 0.30.
    QTest::newRow("15 % of 0.35") << QStringLiteral(
        "TOTAL=0.35 OTKLTYPE=1 OTKLPROC=15 ? OTKLSUM=0.05 TOTAL_WOTKL=0.30");
    // Exactly half a kopeck, 0.005, goes up to 0.01.
    QTest::newRow("10 % of 0.05") << QStringLiteral(
        "TOTAL=0.05 OTKLTYPE=2 OTKLPROC=10 ? OTKLSUM=0.01 TOTAL_WOTKL=0.06");
    // 0.525 rounds up to 0.53, and the total is taken from the rounded amount: 1.05 - 0.53 = 0.52.
    // Rounding half to even would give 0.52 and 0.53 instead.
    QTest::newRow("50 % of 1.05") << QStringLiteral(
        "TOTAL=1.05 OTKLTYPE=1 OTKLPROC=50 ? OTKLSUM=0.53 TOTAL_WOTKL=0.52");
    QTest::newRow("33 % of 0.01 rounds down") << QStringLiteral(
        "TOTAL=0.01 OTKLTYPE=1 OTKLPROC=33 ? OTKLSUM=0.00 TOTAL_WOTKL=0.01");
    // A discount above 100 % and a payment above the total are both accepted, and the results go
    // negative: 100 - 150 = -50, then 100 - 300 = -200.
    QTest::newRow("no limits on values") << QStringLiteral(
        "TOTAL=100 OTKLTYPE=1 OTKLPROC=150 ? OTKLSUM=150.00 TOTAL_WOTKL=-50.00 DEBT=-50.00;"
        "OTKLTYPE=0 RECEIVED=300 ? DEBT=-200.00");
    // Choosing a discount leaves a null percent and amount null, but the totals computed from them
    // become 0.00. A null type acts as no deviation and writes real zeros into percent and amount.
    QTest::newRow("nulls count 0") << QStringLiteral(
        "OTKLTYPE=1 ? OTKLPROC=null OTKLSUM=null TOTAL_WOTKL=0.00 DEBT=0.00;"
        "OTKLPROC=null ? OTKLSUM=0.00 TOTAL_WOTKL=0.00;"
        "RECEIVED=10 ? DEBT=-10.00;"
        "TOTAL=90 OTKLTYPE=null ? OTKLPROC=0 OTKLSUM=0.00 TOTAL_WOTKL=90.00 DEBT=80.00");
    // A field assigned its own value reacts all the same: stale results are put right.
    QTest::newRow("equal value reacts") << QStringLiteral(
        "TOTAL=1000 OTKLTYPE=1 OTKLPROC=10 RECEIVED=500 ? DEBT=400.00;"
        "DEBT=1 RECEIVED=500 ? DEBT=400.00;"
        "TOTAL_WOTKL=7 TOTAL=1000 ? TOTAL_WOTKL=900.00 DEBT=400.00;"
        "OTKLSUM=100 TOTAL_WOTKL=3 OTKLSUM=100 ? TOTAL_WOTKL=900.00;"
        "OTKLSUM=55 OTKLPROC=10 ? OTKLSUM=100.00 TOTAL_WOTKL=900.00;"
        "TOTAL_WOTKL=2 OTKLTYPE=1 ? TOTAL_WOTKL=900.00 DEBT=400.00;"
        "TOTAL_WOTKL=2 DEBT=5 TOTAL_WOTKL=2 ? DEBT=-498.00");
    // clang-format on
}

void TestDocuRules::chains()
{
    QFETCH(QString, script);
    int n = 0;
    for (const QString &step : script.split(QLatin1Char(';'))) {
        ++n;
        const QStringList parts = step.split(QLatin1Char('?'));
        // Each step needs exactly one "?"; a stray ";" at the end of a script would fail here.
        QCOMPARE(parts.size(), 2);
        for (const QString &a : parts[0].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList kv = a.split(QLatin1Char('='));
            assign(docu->fieldByName(kv[0]), kv[1]);
            // Stops at the first value that did not parse, since later comparisons would only
            // report its consequences.
            if (QTest::currentTestFailed())
                return;
        }
        for (const QString &c : parts[1].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList kv = c.split(QLatin1Char('='));
            // Compares text, so the number of decimals counts too: "900" would not match "900.00".
            // The message names the step, counted from 1, because one data row holds several.
            QVERIFY2(shown(docu->fieldByName(kv[0])) == kv[1],
                     qPrintable(QStringLiteral("step %1: %2 is %3, expected %4")
                                    .arg(n)
                                    .arg(kv[0], shown(docu->fieldByName(kv[0])), kv[1])));
        }
    }
}

// The type column is a QVariant so that null can be passed as well as integers. The sign is what
// the amount is multiplied by before it is added to TOTAL.
void TestDocuRules::otklSign_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<int>("sign");
    QTest::newRow("none") << QVariant(0) << 0;
    QTest::newRow("discount") << QVariant(1) << -1;
    QTest::newRow("markup") << QVariant(2) << 1;
    QTest::newRow("unknown 5") << QVariant(5) << 0;
    QTest::newRow("negative") << QVariant(-1) << 0;
    QTest::newRow("null") << QVariant() << 0;
}

void TestDocuRules::otklSign()
{
    QFETCH(QVariant, type);
    QFETCH(int, sign);
    docu->fieldByName(QStringLiteral("OTKLTYPE")).setValue(type);
    QCOMPARE(OtklSign(*docu), sign);
}

void TestDocuRules::typeTellsTheEditor()
{
    // Collects each callback in order, so the final comparison checks both the values and how many
    // times it was called.
    QList<bool> told;
    // The editor hangs its own switch on the same list later; the rules stay the same.
    AttachDocuReactions(*docu, [&told](bool editable) { told << editable; });
    Field &type = docu->fieldByName(QStringLiteral("OTKLTYPE"));
    Field &proc = docu->fieldByName(QStringLiteral("OTKLPROC"));
    assign(docu->fieldByName(QStringLiteral("TOTAL")), QStringLiteral("200"));
    type.setValue(1);
    proc.setValue(10);
    type.setValue(2);
    type.setValue(0);
    type.setValue(7);
    type.setValue(1);
    // One entry per assignment of the type, in the order 1, 2, 0, 7, 1; assigning TOTAL or the
    // percent adds none. The repeated true and false show that the callback comes even when the
    // answer has not changed.
    QCOMPARE(told, (QList<bool>{true, true, false, false, true}));
    // the three steps in order: zeroing happened before the total was taken
    QCOMPARE(shown(docu->fieldByName(QStringLiteral("TOTAL_WOTKL"))), QStringLiteral("200.00"));
    // Type 0 wiped the 10 %, and going back to a discount does not restore it.
    QCOMPARE(shown(proc), QStringLiteral("0"));
}

void TestDocuRules::recalcTotal_data()
{
    QTest::addColumn<QStringList>("sums");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("totalWotkl");
    QTest::addColumn<QString>("debt");
    // Before: TOTAL 1000, discount 10 % (OTKLSUM 100), RECEIVED 500.
    QTest::newRow("one more service") << QStringList{"1000", "200"} << "1200.00"
                                      << "1100.00"
                                      << "600.00";
    QTest::newRow("exact kopecks") << QStringList{"0.10", "0.20", "0.70", "999.99"} << "1000.99"
                                   << "900.99"
                                   << "400.99";
    // 300 - 100 = 200, and 200 - 500 received leaves -300.
    QTest::newRow("null price counts 0") << QStringList{"300", "null"} << "300.00"
                                         << "200.00"
                                         << "-300.00";
    // the amount of the discount stays, so the total with it goes below zero
    QTest::newRow("last service deleted") << QStringList{} << "0.00"
                                          << "-100.00"
                                          << "-600.00";
}

void TestDocuRules::recalcTotal()
{
    QFETCH(QStringList, sums);
    QFETCH(QString, total);
    QFETCH(QString, totalWotkl);
    QFETCH(QString, debt);
    assign(docu->fieldByName(QStringLiteral("TOTAL")), QStringLiteral("1000"));
    docu->fieldByName(QStringLiteral("OTKLTYPE")).setValue(1);
    docu->fieldByName(QStringLiteral("OTKLPROC")).setValue(10);
    assign(docu->fieldByName(QStringLiteral("RECEIVED")), QStringLiteral("500"));
    // Posting first puts the header in Browse, so the call below has to open the edit itself.
    docu->post();
    QCOMPARE(docu->state(), CachedList::State::Browse);

    CachedList services;
    services.openFrom(serviceRows(sums));
    int afterEdit = 0;
    // Connected only now, so the edit made by init() is not counted.
    connect(docu.get(), &CachedList::afterEdit, this, [&afterEdit] { ++afterEdit; });
    RecalcTotal(*docu, services);

    // TOTAL and everything that follows from it must be written within a single edit, which is
    // also closed again.
    QCOMPARE(afterEdit, 1);
    QCOMPARE(docu->state(), CachedList::State::Browse);
    QVERIFY(docu->hasPendingChanges());
    QCOMPARE(shown(docu->fieldByName(QStringLiteral("TOTAL"))), total);
    // The amount stays at 100 whatever the new total is, because 10 % is not applied again.
    QCOMPARE(shown(docu->fieldByName(QStringLiteral("OTKLSUM"))), QStringLiteral("100.00"));
    QCOMPARE(shown(docu->fieldByName(QStringLiteral("TOTAL_WOTKL"))), totalWotkl);
    QCOMPARE(shown(docu->fieldByName(QStringLiteral("DEBT"))), debt);
}

void TestDocuRules::recalcTotalKeepsServicesPosition()
{
    CachedList services;
    services.openFrom(serviceRows({"10", "20", "30"}));
    // The middle row, so that a cursor left at either end after the summing would be noticed.
    services.setCurrentRow(1);
    assign(docu->fieldByName(QStringLiteral("TOTAL")), QStringLiteral("0"));
    assign(docu->fieldByName(QStringLiteral("RECEIVED")), QStringLiteral("0"));
    docu->fieldByName(QStringLiteral("OTKLTYPE")).setValue(0);
    docu->post();
    RecalcTotal(*docu, services);
    QCOMPARE(services.currentRow(), 1);
    QCOMPARE(shown(docu->fieldByName(QStringLiteral("TOTAL"))), QStringLiteral("60.00"));

    // also when the header is already being edited
    docu->edit();
    services.setCurrentRow(2);
    RecalcTotal(*docu, services);
    QCOMPARE(services.currentRow(), 2);
    // RecalcTotal posts the header even when the edit was begun by the caller.
    QCOMPARE(docu->state(), CachedList::State::Browse);
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDocuRules)
#include "tst_docurules.moc"
