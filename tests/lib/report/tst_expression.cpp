/*
 * Checks what bracket expressions in report texts print, which warnings they raise, and which file
 * version a template needs for them. grammar() sends each data row through Fixture::print(), which
 * prepares a one-object report over fixed data and returns the text of its first cell. The other
 * tests prepare or save templates directly, because they look at colours, at delivered files or at
 * the saved bytes. initTestCase() sets the Russian locale before anything is formatted, and the
 * expected texts depend on it.
 */
#include "report/Expression.h"
#include "report/ReportEngine.h"
#include "report/ReportFile.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QtTest>

using namespace corv::report;

/** The bracket language: calculations, functions, totals, formats and conditions. */
class TestExpression : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void grammar_data();
    void grammar();
    void visibilityAndHighlight();
    void deliveredTemplatesReadAsBefore();
    void versionFollowsWhatIsUsed();
};

namespace {

/** One row of an order line (R), three rows to total (T), the receipt's variables. */
struct Fixture
{
    Fixture()
    {
        // Decimal takes the unscaled number and its scale, so KOLVO is 2,000 and CENA is 150,50.
        // Their product, 301,00, is the first result expected in grammar_data().
        row.addRow({QVariant::fromValue(corv::Decimal(2000, 3)),
                    QVariant::fromValue(corv::Decimal(15050, 2)), QStringLiteral("Набойки"),
                    QDate(2027, 1, 3), QVariant()});
        // The three amounts are 100,00, 200,00 and 300,50, so the sum is 600,50, the smallest
        // 100,00 and the largest 300,50.
        for (qint64 c : {10000, 20000, 30050})
            totals.addRow({QVariant::fromValue(corv::Decimal(c, 2))});
        // The data is given the addresses of members of this very object, so a Fixture has to be
        // used where it was built, not copied or moved.
        data.setSource(QStringLiteral("R"), &row);
        data.setSource(QStringLiteral("T"), &totals);
        data.setVariable(QStringLiteral("Number"), QStringLiteral("000123"));
        data.setVariable(QStringLiteral("Series"), QStringLiteral("АБ"));
        // A date held as text, for the rows that check that FORMATDATE and a display format can
        // read one.
        data.setVariable(QStringLiteral("DateV"), QStringLiteral("10.01.2027"));
        data.setVariable(QStringLiteral("Garant"), 30);
    }
    /** What one text object prints, and the warnings of preparing it. */
    QString print(const ReportObject &o, QStringList *warnings = nullptr) const
    {
        ReportTemplate t;
        t.bands << Band{
            BandKind::MasterData, QStringLiteral("D"), 10, QStringLiteral("R"), false, {o}};
        const PreparedReport r = ReportEngine().prepare(t, data);
        if (warnings)
            *warnings = r.warnings;
        return r.pages.isEmpty() || r.pages[0].cells.empty() ? QStringLiteral("<none>")
                                                             : r.pages[0].cells[0].text;
    }
    // The columns must stand in the order in which the constructor passes the values to addRow().
    TableDataSource row{{QStringLiteral("KOLVO"), QStringLiteral("CENA"), QStringLiteral("NAME"),
                         QStringLiteral("DATEP"), QStringLiteral("EMPTY")}};
    TableDataSource totals{{QStringLiteral("CENA")}};
    ReportData data;
};

ReportObject text(const QString &content, const QString &format = {})
{
    ReportObject o;
    o.name = QStringLiteral("Memo1");
    o.geometry = QRectF(0, 0, 100, 5);
    o.text = content;
    o.format = format;
    return o;
}

} // namespace

void TestExpression::initTestCase()
{
    // The decimal commas in the expected texts come from this locale. grammar_data() also asks
    // QLocale() for the group separator, so the default must be set before the data rows are
    // built.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestExpression::grammar_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("warning"); // a part of the one warning expected, or empty
    const QString none;
    // arithmetic, exact: a product keeps its decimals, at least two
    QTest::newRow("product") << "[R.KOLVO * R.CENA]" << none << "301,00" << none;
    QTest::newRow("sum with a number") << "[R.CENA + 10]" << none << "160,50" << none;
    QTest::newRow("quotient") << "[R.CENA / 4]" << none << "37,625" << none;
    // 3 * 3 is 9 and 4 / 2 is 2, which leaves 7. Worked strictly from left to right it would be (9
    // - 4) / 2, so 2,5.
    QTest::newRow("precedence and parentheses") << "[(1 + 2) * 3 - 4 / 2]" << none << "7" << none;
    QTest::newRow("unary minus") << "[-R.CENA]" << none << "-150,50" << none;
    // A calculation that fails prints nothing, but the text around it stays and the reason goes to
    // the warnings.
    QTest::newRow("division by zero") << "X=[10 / 0]" << none << "X="
                                      << "деление на ноль";
    // comparison and logic
    QTest::newRow("comparison") << "[R.CENA >= 150.5]" << none << "Да" << none;
    // R.CENA is 150,50, so the NOT part is false and the result has to come from the part after
    // OR.
    QTest::newRow("and, or, not") << "[NOT (R.CENA > 100) OR Garant = 30 AND R.NAME <> 'x']" << none
                                  << "Да" << none;
    // Both texts count as false when used as a condition, so each IIF takes its last argument.
    QTest::newRow("a text that says no")
        << "[IIF('Нет', 'a', 'b')][IIF('0', 'a', 'b')]" << none << "bb" << none;
    QTest::newRow("iif") << "[IIF(R.CENA > 100, 'дорого', 'дёшево')]" << none << "дорого" << none;
    QTest::newRow("iif on a variable")
        << "[IIF(Garant = 30, 'Гарантия 30 дней', '')]" << none << "Гарантия 30 дней" << none;
    // texts
    QTest::newRow("texts join") << "[Series + '-' + Number]" << none << "АБ-000123" << none;
    QTest::newRow("doubled quote") << "[\"it\"\"s\"]" << none << "it\"s" << none;
    QTest::newRow("upper") << "[UPPER(R.NAME)]" << none << "НАБОЙКИ" << none;
    QTest::newRow("left, mid, right") << "[LEFT(R.NAME, 3)]/[MID(R.NAME, 2, 3)]/[RIGHT(R.NAME, 2)]"
                                      << none << "Наб/або/ки" << none;
    QTest::newRow("length and trim") << "[LENGTH(R.NAME)] [TRIM('  x ')]" << none << "7 x" << none;
    // dates
    QTest::newRow("date parts") << "[DAY(R.DATEP)].[MONTH(R.DATEP)].[YEAR(R.DATEP)]" << none
                                << "3.1.2027" << none;
    // 3 January plus 30 days is 2 February, so the month has to roll over.
    QTest::newRow("date plus days") << "[DATEADD(R.DATEP, 30)]" << none << "02.02.2027" << none;
    // Worked from left to right: the date plus 7 is a date, and a date less a date is a number of
    // days.
    QTest::newRow("days between") << "[R.DATEP + 7 - R.DATEP]" << none << "7" << none;
    QTest::newRow("a date given as text")
        << "[FORMATDATE(DateV, 'dd.MM.yy')]" << none << "10.01.27" << none;
    // totals beside SUM
    QTest::newRow("sum") << "[SUM(T.CENA)]" << none << "600,50" << none;
    QTest::newRow("count of rows") << "[COUNT(T)]" << none << "3" << none;
    QTest::newRow("count of a field") << "[COUNT(T.CENA)]" << none << "3" << none;
    // 600,50 / 3 is 200,1666..., printed with two decimals as 200,17.
    QTest::newRow("average, rounded half away") << "[AVG(T.CENA)]" << none << "200,17" << none;
    QTest::newRow("min and max") << "[MIN(T.CENA)]–[MAX(T.CENA)]" << none << "100,00–300,50"
                                 << none;
    QTest::newRow("a total in a calculation")
        << "[SUM(T.CENA) - MAX(T.CENA)]" << none << "300,00" << none;
    // 150,50 / 4 is 37,625, and the half goes up to 37,63. The group separator is taken from the
    // locale rather than typed, since it is a kind of space that is hard to tell apart in source
    // text.
    QTest::newRow("rounding") << "[ROUND(R.CENA / 4, 2)] [FORMATNUM(1234.5)]" << none
                              << QStringLiteral("37,63 1") + QLocale().groupSeparator() +
                                     QStringLiteral("234,50")
                              << none;
    // display formats
    QTest::newRow("money format") << "[R.KOLVO]"
                                  << "money"
                                  << "2,00" << none;
    QTest::newRow("decimals format") << "[R.CENA]"
                                     << "0.0"
                                     << "150,5" << none;
    // The format applies to the value of the bracket, not to the words before it; 600,50 without
    // decimals becomes 601.
    QTest::newRow("whole format") << "Итого: [SUM(T.CENA)]"
                                  << "0"
                                  << "Итого: 601" << none;
    QTest::newRow("date format") << "[R.DATEP]"
                                 << "dd.MM.yy"
                                 << "03.01.27" << none;
    QTest::newRow("date format of a text") << "[DateV]"
                                           << "d.M.yyyy"
                                           << "10.1.2027" << none;
    // the plain references read as they always did
    QTest::newRow("variable") << "№ [Number]" << none << "№ 000123" << none;
    QTest::newRow("field") << "[R.NAME]" << none << "Набойки" << none;
    QTest::newRow("empty field") << "<[R.EMPTY]>" << none << "<>" << none;
    // Words with spaces between them make no calculation, so the whole bracket is looked up as one
    // variable name. It is unknown here: nothing is printed and the warning quotes the name.
    QTest::newRow("a name with spaces is a variable") << "X=[Итого с откл.]" << none << "X="
                                                      << "«Итого с откл.»";
    QTest::newRow("misspelt variable") << "X=[NoSuchVar]" << none << "X="
                                       << "«NoSuchVar»";
    QTest::newRow("escaped bracket") << "[[x]" << none << "[x]" << none;
    // Without its closing bracket the text is printed as it stands, and no warning is raised.
    QTest::newRow("unclosed bracket") << "a [R.CENA + 1" << none << "a [R.CENA + 1" << none;
    // The call prints as empty text, and the warning quotes it with its arguments.
    QTest::newRow("unknown function") << "[NOSUCH(1)]" << none << ""
                                      << "«NOSUCH(1)»";
    QTest::newRow("wrong argument count") << "[LEFT('abc')]" << none << ""
                                          << "LEFT";
}

void TestExpression::grammar()
{
    QFETCH(QString, content);
    QFETCH(QString, format);
    QFETCH(QString, printed);
    QFETCH(QString, warning);
    const Fixture f;
    QStringList warnings;
    QCOMPARE(f.print(text(content, format), &warnings), printed);
    if (warning.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    } else {
        // Exactly one warning is allowed, so a problem reported twice fails as well. The data row
        // holds just a part of its wording.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].contains(warning), qPrintable(warnings[0]));
    }
}

void TestExpression::visibilityAndHighlight()
{
    const Fixture f;
    ReportObject o = text(QStringLiteral("[R.CENA]"));
    // The price is 150,50, so this condition is false and the object leaves no cell.
    o.visibleIf = QStringLiteral("R.CENA > 1000");
    QCOMPARE(f.print(o), QStringLiteral("<none>"));
    o.visibleIf = QStringLiteral("[R.CENA] > 100"); // brackets are welcome too
    QCOMPARE(f.print(o), QStringLiteral("150,50"));

    o.visibleIf.clear();
    o.highlightIf = QStringLiteral("R.CENA > 100");
    o.highlightColor = QColor(0xc0, 0, 0);
    o.highlightFill = QColor(0xff, 0xee, 0xee);
    ReportTemplate t;
    t.bands << Band{BandKind::MasterData, QStringLiteral("D"), 10, QStringLiteral("R"), false, {o}};
    // Prepared here rather than through print(), which returns the text but not the colours.
    const PreparedReport r = ReportEngine().prepare(t, f.data);
    QCOMPARE(r.pages[0].cells[0].color, QColor(0xc0, 0, 0));
    QCOMPARE(r.pages[0].cells[0].fill, QColor(0xff, 0xee, 0xee));
    // With a false condition the cell has to fall back to the object's own colour, black by
    // default.
    o.highlightIf = QStringLiteral("R.CENA > 1000");
    t.bands[0].objects = {o};
    QCOMPARE(ReportEngine().prepare(t, f.data).pages[0].cells[0].color, QColor(Qt::black));
}

// Every text of the templates we deliver reads as before: no bracket became a calculation.
void TestExpression::deliveredTemplatesReadAsBefore()
{
    const QDir dir(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + QStringLiteral("/Reports"));
    const QStringList files = dir.entryList({QStringLiteral("*.frf")});
    // With an empty list, for example from a wrong CORVIMEND_SOURCE_DIR, the loop below would pass
    // without checking anything.
    QVERIFY(!files.isEmpty());
    for (const QString &file : files) {
        const ReportTemplate t = loadTemplate(dir.filePath(file));
        for (const Band &b : t.bands)
            for (const ReportObject &o : b.objects)
                QVERIFY2(
                    !Expression::parse(o.text, [](const QString &) { return true; }).usesFormulas(),
                    qPrintable(file + QStringLiteral(": ") + o.text));
        // Version 4 is the one that calculations, display formats and conditions call for, as
        // versionFollowsWhatIsUsed() shows, so these files have to stay below it.
        QVERIFY2(templateVersion(t) <= 3, qPrintable(file));
    }
}

void TestExpression::versionFollowsWhatIsUsed()
{
    // Saves a one-object template, reads the version from the raw bytes and loads the file again.
    // It gives 3 or 4 for the version found, 0 for neither, and -1 when the format or a condition
    // did not survive the round trip, so a lost property fails the comparison too.
    const auto versionOf = [](const ReportObject &o) {
        ReportTemplate t;
        t.bands << Band{BandKind::ReportTitle, QStringLiteral("T"), 10, {}, false, {o}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v.frf"));
        saveTemplate(t, path);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        const ReportTemplate back = loadTemplate(path);
        if (back.bands[0].objects[0].format != o.format ||
            back.bands[0].objects[0].visibleIf != o.visibleIf ||
            back.bands[0].objects[0].highlightIf != o.highlightIf)
            return -1;
        return bytes.contains("version=\"4\"") ? 4 : bytes.contains("version=\"3\"") ? 3 : 0;
    };
    // Plain references and SUM stay at version 3. Each case below adds one newer feature, a
    // calculation, COUNT, a format or a condition, and that alone has to raise the version to 4.
    QCOMPARE(versionOf(text(QStringLiteral("[Number] [SUM(T.CENA)]"))), 3);
    QCOMPARE(versionOf(text(QStringLiteral("[Number + 1]"))), 4);
    QCOMPARE(versionOf(text(QStringLiteral("[COUNT(T)]"))), 4);
    QCOMPARE(versionOf(text(QStringLiteral("[Number]"), QStringLiteral("money"))), 4);
    ReportObject visible = text(QStringLiteral("x"));
    visible.visibleIf = QStringLiteral("Garant = 30");
    QCOMPARE(versionOf(visible), 4);
    ReportObject lit = text(QStringLiteral("x"));
    lit.highlightIf = QStringLiteral("Garant = 30");
    QCOMPARE(versionOf(lit), 4);
}

QTEST_MAIN(TestExpression)
#include "tst_expression.moc"
