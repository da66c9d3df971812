/*
 * Exercises CachedList, a list that keeps rows in memory, logs posted edits, inserts and deletions
 * as pending changes, and writes them to a Firebird-style table on request. The first two groups
 * of tests fill lists from in-memory result sets, so they need no table; the database group
 * creates a table of its own per test in one temporary database shared by the whole run. A typical
 * path is open, edit or append, assign through Field, post, then applyUpdates. When the caller
 * supplies the transaction, commitUpdates must follow its commit, because until then the list
 * still counts the changes as pending.
 */
#include "core/Decimal.h"
#include "data/CachedList.h"
#include "data/DataError.h"
#include "lib/data/ListFixtures.h"

#include <QDate>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace corv;
using namespace corv::data;
using namespace fixtures;
using State = CachedList::State;

namespace {

// Goes through the money() fixture so that expected values are built the same way as the inputs. A
// variant that holds no Decimal would come back as a default-constructed one, so use it only with
// number texts.
Decimal dec(const char *text)
{
    return money(text).value<Decimal>();
}

/** The DataError message thrown by f, or "" when it throws none. */
template <typename F> QString errorOf(F &&f)
{
    // Catches DataError alone; another exception type leaves the helper and fails the test. Since
    // "" stands for "nothing thrown", callers test for a non-empty result or for part of the text,
    // which also fails when the call went through.
    try {
        f();
    } catch (const DataError &e) {
        return e.message();
    }
    return QString();
}

// Walks the visible rows in view order, so a filtered list yields just its subset. Null becomes ""
// through toString(), which makes null and empty text look alike here; use isNull() where the
// difference matters.
QStringList names(const CachedList &list, const QString &field = QStringLiteral("NAME"))
{
    QStringList result;
    for (int r = 0; r < list.recordCount(); ++r)
        result.append(list.valueAt(r, field).toString());
    return result;
}

} // namespace

// Qt Test runs the private slots on one object, with initTestCase first and cleanupTestCase last.
// The connection and database therefore carry over from test to test, and table names must not
// repeat between tests.
class TestCachedList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // fields and values
    void undeclaredListTakesColumns();
    void declaredFieldsAreMatchedByName();
    void onlyUpdateTableColumnsAreWritten();
    void assignmentConverts_data();
    void assignmentConverts();
    void assignmentNeedsEditState();
    void lookupAndCalculatedFields();
    void lookupFollowsLookupListChanges();
    void findRowConvertsAndPrefersFirst();

    // states
    void reactionsRunOnEveryAssignment();
    void deviationChainsFollowTheWorkedExample();
    void requiredFieldErrorText();
    void cancelRestoresEditAndDropsInsert();
    void movingPostsOrDropsTheEdit();
    void deleteLogsOnlyStoredRows();
    void filterShowsSubset();
    void singleRowChangesDoNotReset();
    void cancelAndRevertPendingChanges();

    // database
    void openRunsQueryWithParams();
    void applyWritesInsertUpdateDelete();
    void refusedChangesStayPending_data();
    void refusedChangesStayPending();
    void nullOriginalStillFindsRow();
    void emptyTextIsNotNull();
    void joinedColumnsAreNeverWritten();
    void applyInCallersTransaction();
    void changesBetweenApplyAndCommit();
    void writtenRowsLeaveTheList();
    void reopenKeepIdLandsOnFirstWhenGone();

private:
    // Fills the new table with IDs 1 to 3; row 3 has a null NAME, which the null and empty text
    // tests rely on. Calling it twice with one name fails, since the database lives as long as the
    // run.
    void createTable(const QString &name);
    // Returns a new, already opened list that belongs to parent. Tests pass a local QObject, so
    // the list is freed even when a failed check returns early.
    CachedList *openTable(const QString &name, QObject *parent);

    // Declared before the connection, so it is destroyed after it: the directory, with the
    // database file in it, is removed once the connection object is gone.
    QTemporaryDir m_dir;
    // Shared by the database tests. A test that plays another workstation opens a second
    // connection instead, because it needs changes made outside this one.
    db::Connection m_db;
    // Kept as a member so that a test can open a second connection to the same database file.
    db::ConnectParams m_params;
};

// A failure here keeps Qt Test from running the test slots, so they can take the open connection
// for granted.
void TestCachedList::initTestCase()
{
    // Set before a list is used: the tests expect texts in Russian form, such as "320,50" for
    // 320.50 and 14.12.2017 for a date, whatever the locale of the machine that runs them.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QVERIFY(m_dir.isValid());
    m_params.database = m_dir.filePath(QStringLiteral("lists.fdb"));
    m_params.password = QStringLiteral("masterkey");
    // The database has to exist before the connection can open it, and both calls take the same
    // parameters.
    db::Connection::createDatabase(m_params);
    m_db.open(m_params);
}

// Closes the connection while the temporary directory still exists, so the file is no longer in
// use when the directory is removed.
void TestCachedList::cleanupTestCase()
{
    m_db.close();
}

// ---- fields and values --------------------------------------------------------------------

void TestCachedList::undeclaredListTakesColumns()
{
    // With no field declared, openFrom builds the fields from the result set's columns, including
    // type, scale, size and the required flag.
    CachedList list;
    list.openFrom(goods());
    QCOMPARE(list.fieldCount(), 4);
    // The lower-case name finds the column PRICE: field names are matched without regard to case.
    const Field &price = list.fieldByName(QStringLiteral("price"));
    QCOMPARE(price.type(), FieldType::Decimal);
    QCOMPARE(price.scale(), 2);
    QVERIFY(!price.isRequired());
    QCOMPARE(list.fieldByName("NAME").size(), 20);
    QVERIFY(list.fieldByName("NAME").isRequired());
    QCOMPARE(list.fieldByName("ID").type(), FieldType::Integer);
    QCOMPARE(list.recordCount(), 4);
    QCOMPARE(list.currentRow(), 0);
    // valueAt on a field takes a row number and leaves the cursor alone; the cursor is still on
    // row 0 here.
    QCOMPARE(price.valueAt(1).value<Decimal>(), dec("320.50"));
    // A null in the column reads as an invalid QVariant, not as zero.
    QVERIFY(!price.valueAt(2).isValid());
    QCOMPARE(price.displayTextAt(1), QStringLiteral("320,50"));
    QCOMPARE(price.alignment(), Qt::AlignRight);
    QCOMPARE(list.fieldByName("NAME").alignment(), Qt::AlignLeft);
    QVERIFY(errorOf([&] { list.fieldByName("NOPE"); }).contains("NOPE"));

    // A reopen keeps the fields (windows hold references to them).
    Field *before = &list.fieldByName("NAME");
    list.openFrom(goods());
    // Compares addresses, not contents: the Field object itself must survive the second open,
    // otherwise the reference price taken above would dangle as well.
    QCOMPARE(&list.fieldByName("NAME"), before);
    QCOMPARE(list.fieldCount(), 4);
}

// Declared fields decide which columns the list takes and in what order. Of the four columns in
// goods() three are declared here, so the list has three fields, with NAME first although the
// result set has its own order.
void TestCachedList::declaredFieldsAreMatchedByName()
{
    CachedList list;
    list.addDataField("NAME", FieldType::String).setLabel("Наименование");
    list.addDataField("PRICE", FieldType::Decimal);
    list.addDataField("ID", FieldType::Integer).setVisible(false);
    list.openFrom(goods());
    QCOMPARE(list.fieldCount(), 3);
    QCOMPARE(list.field(0).name(), QStringLiteral("NAME"));
    QCOMPARE(list.fieldByName("PRICE").scale(), 2); // from the column
    QCOMPARE(list.fieldByName("NAME").size(), 20);
    QVERIFY(!list.fieldByName("NAME").isRequired()); // declared fields keep their declaration
    // ID is hidden but still a full field: it is missing from visibleFields(), while valueAt reads
    // it as usual on the next line.
    QCOMPARE(list.visibleFields().size(), 2);
    QCOMPARE(list.valueAt(3, "ID").toInt(), 4);

    // Lookup and calculated fields keep their place among declared ones (grid order).
    CachedList mixed;
    mixed.addDataField("ID", FieldType::Integer);
    // The callback gets the list and a row number and reads the other field by name, so it works
    // for a row that is not current. Row 2 has ID 3, hence 6 below.
    mixed.addCalculatedField("TWICE", FieldType::Integer, [](const CachedList &l, int row) {
        return QVariant(l.valueAt(row, "ID").toInt() * 2);
    });
    mixed.addDataField("NAME", FieldType::String);
    mixed.openFrom(goods());
    QCOMPARE(mixed.field(1).name(), QStringLiteral("TWICE"));
    QCOMPARE(mixed.valueAt(2, "TWICE").toInt(), 6);
    QCOMPARE(mixed.valueAt(2, "NAME").toString(), QStringLiteral("Каблук"));

    CachedList missing;
    missing.addDataField("NOPE", FieldType::String);
    QVERIFY(errorOf([&] { missing.openFrom(goods()); }).contains("NOPE"));
    // A declared field without a matching column makes the open fail as a whole; the list must not
    // stay half open.
    QVERIFY(!missing.isOpen());

    // Data fields have to be declared before the open. On an open list the call throws, since the
    // rows were read without that column.
    QVERIFY(!errorOf([&] { list.addDataField("X", FieldType::String); }).isEmpty());
}

// A field goes into the written statements if its column comes from the update table under its own
// name. The result set is built by hand so that it covers a plain column, an alias, a joined
// column and an expression without a table.
void TestCachedList::onlyUpdateTableColumnsAreWritten()
{
    db::ResultSet rs;
    rs.columns = {
        column("ID", SqlType::Integer, "TOVARGR"), column("NAME", SqlType::VarChar, "TOVARGR"),
        column("FULLPATH", SqlType::VarChar, "TOVARGR"),
        column("KDNAME", SqlType::VarChar, "KINDDOC"), column("TOTAL", SqlType::Integer, "")};
    // field is the column's name in its table, while the constructor argument is the name in the
    // result. With both NAME and FULLPATH pointing at NAME, an update would otherwise set one
    // column twice.
    rs.columns[2].field = "NAME"; // NAME AS FULLPATH
    rs.rows = {{1, "a", "a", "k", 5}};
    CachedList list;
    list.setUpdateTable("TOVARGR");
    list.openFrom(rs);
    QVERIFY(list.fieldByName("ID").inUpdate());
    QVERIFY(list.fieldByName("NAME").inUpdate());
    QVERIFY(!list.fieldByName("FULLPATH").inUpdate()); // the column is written once, as NAME
    QVERIFY(!list.fieldByName("KDNAME").inUpdate());
    QVERIFY(!list.fieldByName("TOTAL").inUpdate());
    // The flag worked out from the columns is a default that the caller may override, here for a
    // column with no table behind it.
    list.fieldByName("TOTAL").setInUpdate(true);
    QVERIFY(list.fieldByName("TOTAL").inUpdate());
    // Naming another update table on an open list works the flags out again: KDNAME becomes
    // writable and ID stops being so, with no reopen.
    list.setUpdateTable("KINDDOC");
    QVERIFY(list.fieldByName("KDNAME").inUpdate());
    QVERIFY(!list.fieldByName("ID").inUpdate());
}

// Each row gives a field type, the assigned value, the value that must be read back and whether
// the assignment must throw. The type travels as int and is cast back in the test. For refused
// rows the expected column is not looked at.
void TestCachedList::assignmentConverts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("expected"); // invalid: null
    QTest::addColumn<bool>("refused");

    const int decimal = int(FieldType::Decimal), integer = int(FieldType::Integer);
    const int text = int(FieldType::String), date = int(FieldType::Date);
    QTest::newRow("money from text, comma")
        << decimal << QVariant("1234,5") << money("1234.50") << false;
    QTest::newRow("money grouped") << decimal << QVariant("1 234.56") << money("1234.56") << false;
    // The exact half goes up at scale 2: 0.125 becomes 0.13. The next row shows that the rule is
    // away from zero, since rounding towards plus infinity would turn -0.125 into -0.12.
    QTest::newRow("money rounds half up") << decimal << QVariant("0.125") << money("0.13") << false;
    QTest::newRow("money rounds half away")
        << decimal << QVariant("-0.125") << money("-0.13") << false;
    // As a double, 1.005 is stored slightly below that number, so rounding its exact binary value
    // would give 1.00. The expected 1.01 needs a conversion that sees the shortest decimal form.
    QTest::newRow("money from double") << decimal << QVariant(1.005) << money("1.01") << false;
    // 10005 at scale 3 is 10.005; the field has scale 2, so a Decimal is rescaled and rounded like
    // a text, to 10.01.
    QTest::newRow("money from decimal of scale 3")
        << decimal << QVariant::fromValue(Decimal(10005, 3)) << money("10.01") << false;
    QTest::newRow("money from int") << decimal << QVariant(7) << money("7") << false;
    QTest::newRow("money not a number") << decimal << QVariant("12a") << QVariant() << true;
    // Empty text is no error for a number: it clears the field. The field holds 1 before the
    // assignment, so the null read back proves that the value was replaced.
    QTest::newRow("money empty text is null") << decimal << QVariant("") << QVariant() << false;
    QTest::newRow("int from text") << integer << QVariant(" 42 ") << QVariant(42) << false;
    // A fraction is refused rather than rounded, so an integer field cannot silently change what
    // the user typed.
    QTest::newRow("int from fraction refused") << integer << QVariant("1,5") << QVariant() << true;
    // The text is a valid number but exceeds the 32-bit maximum of 2147483647; it must be refused,
    // not wrapped around.
    QTest::newRow("int out of range") << integer << QVariant("9999999999") << QVariant() << true;
    QTest::newRow("int from words") << integer << QVariant("abc") << QVariant() << true;
    // The field is declared with size 5, so five characters are the longest text accepted and the
    // six of the next row are refused, not cut off.
    QTest::newRow("text fits") << text << QVariant("12345") << QVariant("12345") << false;
    QTest::newRow("text too long") << text << QVariant("123456") << QVariant() << true;
    // Texts are kept in the code page's bytes where it holds them, as strings otherwise.
    QTest::newRow("text cyrillic") << text << QVariant("Ёжик№") << QVariant("Ёжик№") << false;
    QTest::newRow("text outside the code page")
        << text << QVariant("a中b") << QVariant("a中b") << false;
    QTest::newRow("text with the undefined byte") << text << QVariant(QStringLiteral("x\u0098y"))
                                                  << QVariant(QStringLiteral("x\u0098y")) << false;
    QTest::newRow("date typed") << date << QVariant("14.12.2017") << QVariant(QDate(2017, 12, 14))
                                << false;
    // A two-digit year lands in the current century: 17 means 2017, not 1917.
    QTest::newRow("date two-digit year")
        << date << QVariant("14.12.17") << QVariant(QDate(2017, 12, 14)) << false;
    // The form is right but February has no 31st day, so the text must not roll over into March.
    QTest::newRow("date nonsense") << date << QVariant("31.02.2017") << QVariant() << true;
}

// Runs once per data row on a fresh one-row list. The declared type of V governs the conversion,
// not the VarChar type of its column, which is why one result set serves the four field types.
void TestCachedList::assignmentConverts()
{
    QFETCH(int, type);
    QFETCH(QVariant, input);
    QFETCH(QVariant, expected);
    QFETCH(bool, refused);

    db::ResultSet rs;
    rs.columns = {column("ID", SqlType::Integer), column("V", SqlType::VarChar)};
    rs.rows = {{1, QVariant()}};
    CachedList list;
    list.addDataField("ID", FieldType::Integer);
    // Size 5 matters to the text rows and scale 2 to the money rows. The label is what the error
    // message must quote.
    Field &v = list.addDataField("V", FieldType(type), 5).setLabel("Значение").setScale(2);
    list.openFrom(rs);
    list.edit();
    // A value the refusal must keep.
    v.setValue(FieldType(type) == FieldType::Date ? QVariant(QDate(2000, 1, 1)) : QVariant(1));
    // Read back from the field instead of reusing the raw 1, because the field has already
    // converted it, for instance to a Decimal or to the text "1".
    const QVariant before = v.value();
    const QString error = errorOf([&] { v.setValue(input); });
    if (refused) {
        QVERIFY2(error.contains("«Значение»"), qPrintable(error));
        // A refused assignment must leave the field as it was, so conversion has to succeed before
        // anything is stored.
        QCOMPARE(v.value(), before);
    } else {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(v.value(), expected);
    }
}

// Goes through the conditions in turn: the state of the list, then the read-only flag of the
// field, then that of the list. Each must refuse by throwing.
void TestCachedList::assignmentNeedsEditState()
{
    CachedList list;
    list.openFrom(goods());
    Field &name = list.fieldByName("NAME");
    // Looks for the stem of the word without its ending, so the check does not depend on the
    // grammatical case used in the message.
    QVERIFY(errorOf([&] { name.setValue("x"); }).contains("редактировани"));
    list.edit();
    // The list is in Edit state now, so a refusal can come from the field's own flag alone.
    name.setReadOnly(true);
    QVERIFY(!errorOf([&] { name.setValue("x"); }).isEmpty());
    name.setReadOnly(false);
    // Back to Browse first, so that the read-only list below is asked to start an edit, not to
    // continue one.
    list.cancel();

    list.setReadOnly(true);
    QVERIFY(!errorOf([&] { list.edit(); }).isEmpty());
    QVERIFY(!errorOf([&] { list.append(); }).isEmpty());
    QVERIFY(!errorOf([&] { list.deleteRecord(); }).isEmpty());
    // None of the three refused calls may have changed the state on its way to the error.
    QCOMPARE(list.state(), State::Browse);
}

void TestCachedList::lookupAndCalculatedFields()
{
    // Declared before the list that looks into it, so it is destroyed after it; the lookup field
    // is given its address.
    CachedList gr;
    gr.openFrom(groups());
    CachedList list;
    list.openFrom(goods());
    // Takes GR_ID of this list, finds the row of gr with that ID and returns its NAME. It is added
    // after the open, which addDataField does not allow, as it needs no column.
    Field &grName = list.addLookupField("GR_NAME", FieldType::String, &gr, "GR_ID", "ID", "NAME");
    // Reads the lookup field by name, so a calculated field may build on a lookup field for any
    // row: row 0 gives "Набойка / Обувь".
    list.addCalculatedField("TITLE", FieldType::String, [](const CachedList &l, int row) {
        return QVariant(l.valueAt(row, "NAME").toString() + " / " +
                        l.valueAt(row, "GR_NAME").toString());
    });
    QCOMPARE(grName.valueAt(1).toString(), QStringLiteral("Одежда"));
    QCOMPARE(list.valueAt(0, "TITLE").toString(), QStringLiteral("Набойка / Обувь"));
    QCOMPARE(list.fieldByName("TITLE").displayTextAt(3), QStringLiteral("Ключ / Ключи"));

    // The lookup follows the key as it is assigned, and a missing key gives null.
    list.setCurrentRow(2);
    list.edit();
    list.fieldByName("GR_ID").setValue(30);
    QCOMPARE(grName.value().toString(), QStringLiteral("Ключи"));
    list.fieldByName("GR_ID").setValue(99);
    QVERIFY(grName.isNull());
    // A null key must give a null result too, like the unmatched 99 before it.
    list.fieldByName("GR_ID").clear();
    QVERIFY(grName.isNull());
    // The list is still in Edit state, so the refusal comes from the kind of field: a looked-up
    // value has no column to go to.
    QVERIFY(!errorOf([&] { grName.setValue("x"); }).isEmpty());
}

// Only the lookup list changes here; the list that shows the names is neither edited nor reopened,
// and its values must follow all the same.
void TestCachedList::lookupFollowsLookupListChanges()
{
    CachedList gr;
    gr.openFrom(groups());
    CachedList list;
    list.openFrom(goods());
    Field &grName = list.addLookupField("GR_NAME", FieldType::String, &gr, "GR_ID", "ID", "NAME");
    QCOMPARE(grName.valueAt(0).toString(), QStringLiteral("Обувь"));

    // A changed key in the lookup list moves the match (its key index is rebuilt).
    gr.edit();
    gr.fieldByName("ID").setValue(11);
    gr.post();
    // Group 10 became 11, while row 0 of the goods still points at 10, so there is no match until
    // a new group 10 is posted.
    QVERIFY(!grName.valueAt(0).isValid());
    gr.append();
    gr.fieldByName("ID").setValue(10);
    gr.fieldByName("NAME").setValue("Новая");
    gr.post();
    QCOMPARE(grName.valueAt(0).toString(), QStringLiteral("Новая"));
    // After post the cursor is still on the appended row, so this removes the new group 10.
    gr.deleteRecord();
    QVERIFY(!grName.valueAt(0).isValid());
    // Reopening replaces the rows, so the change of ID to 11 is gone and 10 matches the original
    // name again.
    gr.openFrom(groups());
    QCOMPARE(grName.valueAt(0).toString(), QStringLiteral("Обувь"));
}

void TestCachedList::findRowConvertsAndPrefersFirst()
{
    CachedList list;
    list.openFrom(goods());
    // The searched value is converted to the field's type first, so the text "3", a qlonglong or a
    // price typed as "99,99" finds its row.
    QCOMPARE(list.findRow("ID", "3"), 2);
    QCOMPARE(list.findRow("ID", qlonglong(4)), 3);
    // Rows 0 and 2 both have group 10; with duplicates the lowest row number wins.
    QCOMPARE(list.findRow("GR_ID", 10), 0);
    QCOMPARE(list.findRow("PRICE", "99,99"), 3);
    // An invalid QVariant searches for null and finds the row without a price.
    QCOMPARE(list.findRow("PRICE", QVariant()), 2);
    // A value that cannot be converted is simply not found: the search returns -1 and does not
    // throw as an assignment would.
    QCOMPARE(list.findRow("ID", "x"), -1);
    QCOMPARE(list.findRow("ID", 5), -1);
    QVERIFY(list.locate("NAME", QStringLiteral("Ключ")));
    QCOMPARE(list.currentRow(), 3);
    // A failed locate leaves the cursor where the last hit put it, on row 3.
    QVERIFY(!list.locate("NAME", QStringLiteral("Нет такого")));
    QCOMPARE(list.currentRow(), 3);

    {
        // A search while the list is closed (a bound combo refreshing on the close) leaves
        // nothing behind that hides the rows of the next open.
        CachedList reopened;
        reopened.openFrom(goods());
        // The second openFrom closes the list first and so runs this search with no rows loaded. A
        // search index built at that moment would be empty, and keeping it would make the check
        // after the open return -1.
        connect(&reopened, &CachedList::closed, &reopened,
                [&reopened] { QCOMPARE(reopened.findRow("ID", 1), -1); });
        reopened.openFrom(goods());
        QCOMPARE(reopened.findRow("ID", 1), 0);
    }

    // The index follows assignments.
    list.edit();
    list.fieldByName("ID").setValue(7);
    // The row is still in Edit state: the assignment alone must move the key in the index, without
    // waiting for post.
    QCOMPARE(list.findRow("ID", 7), 3);
    QCOMPARE(list.findRow("ID", 4), -1);
}

// ---- states -------------------------------------------------------------------------------

void TestCachedList::reactionsRunOnEveryAssignment()
{
    // The fixture's rules are change handlers that assign further fields, so one assignment can
    // run down a chain ending in DEBT. The handler set below counts how often that end is reached.
    CachedList docu;
    docu.openFrom(docuHeader());
    addDocuRules(docu);
    int debtRuns = 0;
    docu.fieldByName("DEBT").setOnChange([&](Field &) { ++debtRuns; });
    QSignalSpy edits(&docu, &CachedList::afterEdit);

    docu.edit();
    docu.edit();
    // The second edit() is a no-op in Edit state, so afterEdit comes once.
    QCOMPARE(edits.count(), 1);
    docu.fieldByName("RECEIVED").setValue(0); // equal to the old value: the rule still runs
    QCOMPARE(debtRuns, 1);
    // Typed text must set off the handlers just as setValue does, again although the value stays
    // 0.
    docu.fieldByName("RECEIVED").setText("0");
    QCOMPARE(debtRuns, 2);
    // OTKLPROC -> OTKLSUM -> TOTAL_WOTKL -> DEBT
    docu.fieldByName("OTKLPROC").setValue(0);
    // The chain of three steps must reach DEBT exactly once: the counter goes from 2 to 3, not
    // further.
    QCOMPARE(debtRuns, 3);
}

// Follows one document through its rules: OTKLTYPE 1 takes the deviation off the total, 2 adds it
// and 0 removes it. DEBT is TOTAL_WOTKL less RECEIVED, worked out by the handlers at each
// assignment.
void TestCachedList::deviationChainsFollowTheWorkedExample()
{
    CachedList docu;
    docu.openFrom(docuHeader());
    addDocuRules(docu);
    auto value = [&](const char *f) { return docu.fieldByName(f).asDecimal(); };

    docu.edit();
    docu.fieldByName("TOTAL").setValue(1000);
    docu.fieldByName("OTKLTYPE").setValue(1);
    docu.fieldByName("OTKLPROC").setText("10");
    // 10 percent of 1000 is 100, and type 1 takes it off: 1000 - 100 = 900.
    QCOMPARE(value("OTKLSUM"), dec("100"));
    QCOMPARE(value("TOTAL_WOTKL"), dec("900"));
    docu.fieldByName("RECEIVED").setValue(500);
    QCOMPARE(value("DEBT"), dec("400"));
    docu.fieldByName("TOTAL").setValue(1200);
    // A new total keeps the deviation's sum and does not apply the percentage again, which would
    // give 120. So 1200 - 100 = 1100, less the 500 received leaves 600.
    QCOMPARE(value("OTKLSUM"), dec("100"));
    QCOMPARE(value("TOTAL_WOTKL"), dec("1100"));
    QCOMPARE(value("DEBT"), dec("600"));
    docu.fieldByName("OTKLTYPE").setValue(2);
    // Type 2 turns the sign round: 1200 + 100 = 1300, and the debt becomes 800.
    QCOMPARE(value("TOTAL_WOTKL"), dec("1300"));
    QCOMPARE(value("DEBT"), dec("800"));
    docu.fieldByName("OTKLTYPE").setValue(0);
    // Type 0 clears both the percentage and the sum, which brings the total back to 1200 and the
    // debt to 700.
    QCOMPARE(docu.fieldByName("OTKLPROC").asInt(), 0);
    QCOMPARE(value("OTKLSUM"), dec("0"));
    QCOMPARE(value("TOTAL_WOTKL"), dec("1200"));
    QCOMPARE(value("DEBT"), dec("700"));
    docu.post();
    // However many fields were assigned by hand or by the rules, one edit of one row makes one
    // pending change.
    QCOMPARE(docu.pendingChangeCount(), 1);
}

void TestCachedList::requiredFieldErrorText()
{
    CachedList list;
    list.addDataField("ID", FieldType::Integer).setRequired(true);
    list.addDataField("NAME", FieldType::String).setRequired(true).setLabel("Наименование");
    list.openFrom(goods());
    list.append();
    // Fields are checked in their declared order, so ID is reported first. Without a label the
    // message falls back on the field's name.
    QCOMPARE(errorOf([&] { list.post(); }), QStringLiteral("Field 'ID' must have a value"));
    list.fieldByName("ID").setValue(5);
    QCOMPARE(errorOf([&] { list.post(); }),
             QStringLiteral("Field 'Наименование' must have a value"));
    // A refused post keeps the new row open for correction and logs nothing.
    QCOMPARE(list.state(), State::Insert);
    QCOMPARE(list.pendingChangeCount(), 0);
    // Emptying the text by hand counts as having no value, so it does not satisfy a required
    // field.
    list.fieldByName("NAME").setText("");
    QCOMPARE(errorOf([&] { list.post(); }),
             QStringLiteral("Field 'Наименование' must have a value"));
    list.fieldByName("NAME").setValue("Шнурки");
    list.post();
    QCOMPARE(list.state(), State::Browse);
    QCOMPARE(list.pendingChangeCount(), 1);
}

void TestCachedList::cancelRestoresEditAndDropsInsert()
{
    CachedList list;
    list.openFrom(goods());
    QSignalSpy cancels(&list, &CachedList::afterCancel);
    list.setCurrentRow(1);
    list.edit();
    list.fieldByName("NAME").setValue("Другое");
    list.fieldByName("PRICE").clear();
    list.cancel();
    QCOMPARE(list.state(), State::Browse);
    QCOMPARE(list.fieldByName("NAME").asString(), QStringLiteral("Молния"));
    QCOMPARE(list.fieldByName("PRICE").asDecimal(), dec("320.50"));
    QVERIFY(!list.hasPendingChanges());

    list.insert();
    QCOMPARE(list.recordCount(), 5);
    // insert() puts the new row at the cursor: it takes row 1 and pushes "Молния" to row 2.
    // Cancelling gives the place back, with the cursor still on row 1.
    QCOMPARE(list.currentRow(), 1);
    list.fieldByName("NAME").setValue("Новое");
    list.cancel();
    QCOMPARE(list.recordCount(), 4);
    QCOMPARE(names(list), QStringList({"Набойка", "Молния", "Каблук", "Ключ"}));
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(cancels.count(), 2);

    // An edit of a row inserted and posted earlier comes back to its posted values.
    list.append();
    list.fieldByName("ID").setValue(5);
    list.fieldByName("NAME").setValue("Пятое");
    list.post();
    list.edit();
    list.fieldByName("NAME").setValue("Шестое");
    list.cancel();
    QCOMPARE(list.fieldByName("NAME").asString(), QStringLiteral("Пятое"));
    // Cancelling the edit undoes that edit alone. The earlier insert of the row stays posted and
    // pending.
    QCOMPARE(list.pendingChangeCount(), 1);
}

void TestCachedList::movingPostsOrDropsTheEdit()
{
    CachedList list;
    list.openFrom(goods());
    list.edit();
    list.fieldByName("NAME").setValue("Набойка-2");
    // Leaving a row posts its edit, with the same checks as an explicit post().
    list.next();
    QCOMPARE(list.state(), State::Browse);
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(list.valueAt(0, "NAME").toString(), QStringLiteral("Набойка-2"));
    QCOMPARE(list.pendingChangeCount(), 1);

    // A new row nobody filled in goes away when the cursor leaves it.
    list.append();
    QCOMPARE(list.recordCount(), 5);
    // No field was assigned since append(), so the row is dropped instead of posted; a post would
    // have left an empty row and a second pending change.
    list.first();
    QCOMPARE(list.recordCount(), 4);
    QCOMPARE(list.currentRow(), 0);

    // A refused post keeps the cursor and the edit.
    list.fieldByName("NAME").setRequired(true);
    list.setCurrentRow(2);
    list.edit();
    list.fieldByName("NAME").clear();
    // The move posts first, and the error of the post comes out of setCurrentRow before the cursor
    // has moved.
    QVERIFY(errorOf([&] { list.setCurrentRow(0); }).contains("must have a value"));
    QCOMPARE(list.currentRow(), 2);
    QCOMPARE(list.state(), State::Edit);
    // Needed before first(): with the required NAME still empty, that move would throw as well.
    list.cancel();

    // Eof after walking off the end.
    list.first();
    int seen = 0;
    // atEnd() turns true only when next() is called on the last row, not on reaching it. That is
    // what lets the loop visit the last row and count 4.
    while (!list.atEnd()) {
        ++seen;
        list.next();
    }
    QCOMPARE(seen, 4);
}

void TestCachedList::deleteLogsOnlyStoredRows()
{
    CachedList list;
    list.openFrom(goods());
    list.append();
    list.fieldByName("ID").setValue(9);
    list.fieldByName("NAME").setValue("Временное");
    list.post();
    QCOMPARE(list.pendingChangeCount(), 1);
    list.deleteRecord();
    // The database has not seen this row, so its deletion cancels the pending insert and leaves
    // nothing to write.
    QCOMPARE(list.pendingChangeCount(), 0);
    QCOMPARE(list.recordCount(), 4);

    list.setCurrentRow(1);
    list.deleteRecord();
    QCOMPARE(list.pendingChangeCount(), 1);
    QCOMPARE(names(list), QStringList({"Набойка", "Каблук", "Ключ"}));
    // The cursor keeps its number, and the row that followed the deleted one moves up under it.
    QCOMPARE(list.currentRow(), 1);
    list.last();
    list.deleteRecord();
    // Deleting the last row, number 2, leaves no row with that number, so the cursor steps back to
    // 1.
    QCOMPARE(list.currentRow(), 1);
    list.first();
    list.deleteRecord();
    list.deleteRecord();
    QVERIFY(list.isEmpty());
    // An empty list has no current row, shown as -1, and a further deletion throws instead of
    // being ignored.
    QCOMPARE(list.currentRow(), -1);
    QVERIFY(!errorOf([&] { list.deleteRecord(); }).isEmpty());
    // One change for each of the four stored rows, though the list itself is empty by now.
    QCOMPARE(list.pendingChangeCount(), 4);
}

// Row numbers, recordCount and searches refer to the filtered view; hidden rows stay in the list
// and come back when the filter goes.
void TestCachedList::filterShowsSubset()
{
    CachedList list;
    list.openFrom(goods());
    list.setCurrentRow(3);
    list.setFilter(
        [](const CachedList &l, int row) { return l.valueAt(row, "GR_ID").toInt() == 10; });
    QVERIFY(list.isFiltered());
    QCOMPARE(names(list), QStringList({"Набойка", "Каблук"}));
    QCOMPARE(list.recordCount(), 2);
    QCOMPARE(list.currentRow(), 1); // its row is hidden: clamped to the view
    // The row exists but is hidden, and a row number must be valid in the view, so the search
    // reports it as not found.
    QCOMPARE(list.findRow("NAME", QStringLiteral("Молния")), -1);
    QVERIFY(list.locate("ID", 3));
    QCOMPARE(list.currentRow(), 1);

    // A new row stays in sight until it is posted; then the filter decides.
    list.append();
    list.fieldByName("ID").setValue(5);
    list.fieldByName("NAME").setValue("Пояс");
    list.fieldByName("GR_ID").setValue(20);
    // Group 20 fails the filter, yet the row must not vanish under the user's hands while it is
    // still being entered.
    QCOMPARE(list.recordCount(), 3);
    list.post();
    QCOMPARE(list.recordCount(), 2);
    list.append();
    list.fieldByName("ID").setValue(6);
    list.fieldByName("GR_ID").setValue(10);
    list.fieldByName("NAME").setValue("Стелька");
    list.post();
    QCOMPARE(names(list), QStringList({"Набойка", "Каблук", "Стелька"}));

    list.setFilter(nullptr);
    // Four original rows and both new ones, including the one the filter had hidden since its
    // post.
    QCOMPARE(list.recordCount(), 6);
    // The cursor follows its record, not its number: it was on the last row of the filtered view
    // and stays on that record in the full one.
    QCOMPARE(list.valueAt(list.currentRow(), "NAME").toString(), QStringLiteral("Стелька"));
}

// A view that gets a reset loses its selection and scroll position, so changes to a single row
// must be announced by the narrower signals.
void TestCachedList::singleRowChangesDoNotReset()
{
    CachedList list;
    list.openFrom(goods());
    QSignalSpy resets(&list, &CachedList::reset);
    QSignalSpy changes(&list, &CachedList::rowChanged);
    QSignalSpy inserted(&list, &CachedList::rowInserted);
    QSignalSpy removed(&list, &CachedList::rowRemoved);
    QSignalSpy states(&list, &CachedList::stateChanged);
    list.setCurrentRow(2);
    list.edit();
    list.fieldByName("NAME").setValue("X");
    list.post();
    list.insert();
    list.cancel();
    list.deleteRecord();
    QCOMPARE(resets.count(), 0);
    // The one assignment is the one rowChanged, with the row and the field index as arguments;
    // post() adds none.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toInt(), 2);
    QCOMPARE(changes.at(0).at(1).toInt(), list.fieldByName("NAME").index());
    QCOMPARE(inserted.count(), 1);
    // One removal comes from cancelling the inserted row and one from the deletion.
    QCOMPARE(removed.count(), 2);
    // Edit and back to Browse, then Insert and back to Browse. The deletion happens within Browse
    // and adds no change of state.
    QCOMPARE(states.count(), 4);
}

void TestCachedList::cancelAndRevertPendingChanges()
{
    CachedList list;
    list.openFrom(goods());
    list.edit();
    list.fieldByName("NAME").setValue("Изменено");
    list.post();
    list.setCurrentRow(1);
    list.deleteRecord();
    list.append();
    list.fieldByName("ID").setValue(5);
    list.fieldByName("NAME").setValue("Новое");
    list.post();
    // One change of each kind: an update of ID 1, a deletion of ID 2 and an insert of ID 5.
    QCOMPARE(list.pendingChangeCount(), 3);

    list.revertRecord(); // the new row goes
    QCOMPARE(list.pendingChangeCount(), 2);
    QCOMPARE(list.recordCount(), 3);
    // ID 1 was changed, not deleted, so there is no deletion to take back and the call returns
    // false.
    QVERIFY(!list.revertDeleted(1));
    // The key is converted like a searched value, so "2" matches the integer 2. The row returns to
    // its old place and becomes the current one.
    QVERIFY(list.revertDeleted("2"));
    QCOMPARE(list.valueAt(list.currentRow(), "NAME").toString(), QStringLiteral("Молния"));
    QCOMPARE(names(list), QStringList({"Изменено", "Молния", "Каблук", "Ключ"}));

    list.setCurrentRow(3);
    list.deleteRecord();
    // Takes back both the update of row 0 and the fresh deletion at once, restoring values and row
    // order.
    list.cancelUpdates();
    QVERIFY(!list.hasPendingChanges());
    QCOMPARE(names(list), QStringList({"Набойка", "Молния", "Каблук", "Ключ"}));
}

// ---- database -----------------------------------------------------------------------------

void TestCachedList::createTable(const QString &name)
{
    // The table name is put in with arg() because SQL parameters stand for values, not for names.
    // KIND has a default, so the tests can tell a column left out of an INSERT from one written as
    // null.
    m_db.execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, "
                                "NAME VARCHAR(30), SUMMA DECIMAL(18,2), "
                                "KIND VARCHAR(10) DEFAULT 'обычный', K_ID INTEGER)")
                     .arg(name));
    const db::Params rows[] = {
        {{"ID", 1}, {"NAME", "Первая"}, {"SUMMA", money("10.50")}},
        {{"ID", 2}, {"NAME", "Вторая"}, {"SUMMA", money("20")}},
        {{"ID", 3}, {"NAME", QVariant()}, {"SUMMA", money("30")}},
    };
    for (const auto &p : rows)
        m_db.execute(QStringLiteral("INSERT INTO %1 (ID, NAME, SUMMA, K_ID) "
                                    "VALUES (:ID, :NAME, :SUMMA, 1)")
                         .arg(name),
                     p);
}

CachedList *TestCachedList::openTable(const QString &name, QObject *parent)
{
    auto *list = new CachedList(parent);
    list->setConnection(&m_db);
    // Ordering by ID ties row numbers to keys: in a fresh list, row 0 is ID 1, row 1 is ID 2 and
    // row 2 is ID 3.
    list->setSql(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(name));
    list->setUpdateTable(name);
    list->open();
    return list;
}

void TestCachedList::openRunsQueryWithParams()
{
    createTable("P_OPEN");
    CachedList list;
    list.setConnection(&m_db);
    list.setSql("SELECT ID, NAME FROM P_OPEN WHERE ID >= :MINID ORDER BY ID");
    list.setParam("MINID", 2);
    list.open();
    QCOMPARE(list.recordCount(), 2);
    // Parameter names ignore case, so setting "minid" below replaces the value of MINID instead of
    // adding a second parameter.
    QCOMPARE(list.param("minid").toInt(), 2);
    list.setParam("minid", 3);
    // Runs the same SQL again with the present parameter values; IDs from 3 upwards leave one row.
    list.reopen();
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.fieldByName("ID").valueAt(0).toInt(), 3);
    QCOMPARE(list.fieldByName("NAME").size(), 30);
}

void TestCachedList::applyWritesInsertUpdateDelete()
{
    createTable("P_APPLY");
    QObject owner;
    CachedList *list = openTable("P_APPLY", &owner);
    list->edit();
    list->fieldByName("NAME").setValue("Первая*");
    list->post();
    list->setCurrentRow(1);
    list->deleteRecord();
    list->append();
    list->fieldByName("ID").setValue(4);
    list->fieldByName("NAME").setValue("О'Брайен; --");
    list->post();
    QCOMPARE(list->pendingChangeCount(), 3);
    // The result holds an error or is empty, so a false result means success. Without a
    // transaction argument the call commits by itself and clears the pending changes, and no
    // commitUpdates() is needed.
    QVERIFY(!list->applyUpdates());
    QVERIFY(!list->hasPendingChanges());

    const db::ResultSet rs = m_db.select("SELECT ID, NAME, KIND, SUMMA FROM P_APPLY ORDER BY ID");
    QCOMPARE(rs.rows.size(), 3);
    QCOMPARE(rs.value(0, "NAME").toString(), QStringLiteral("Первая*"));
    QCOMPARE(rs.value(1, "ID").toInt(), 3);
    // The quote, semicolon and dashes must arrive as plain text, which shows that values do not
    // end up in the SQL text unescaped.
    QCOMPARE(rs.value(2, "NAME").toString(), QStringLiteral("О'Брайен; --"));
    // Null columns of an insert are left to the table's defaults.
    QCOMPARE(rs.value(2, "KIND").toString(), QStringLiteral("обычный"));

    // The stored values are the new originals: a second change finds its row.
    list->locate("ID", 4);
    list->edit();
    list->fieldByName("SUMMA").setValue("5,5");
    list->post();
    QVERIFY(!list->applyUpdates());
    QCOMPARE(
        m_db.select("SELECT SUMMA FROM P_APPLY WHERE ID = 4").rows.at(0).at(0).value<Decimal>(),
        dec("5.50"));
}

// An update and a deletion go through different statements but must be refused under the same
// condition.
void TestCachedList::refusedChangesStayPending_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("update") << false;
    QTest::newRow("delete") << true;
}

void TestCachedList::refusedChangesStayPending()
{
    QFETCH(bool, deleting);
    // Both data rows run against the same database, so each needs its own table.
    const QString table = deleting ? "P_REFDEL" : "P_REFUPD";
    createTable(table);
    QObject owner;
    CachedList *list = openTable(table, &owner);

    // Another workstation changes row 2 after it was read.
    db::Connection other;
    other.open(m_params);
    // Touches SUMMA, which the list itself does not change. The refusal must still come, so a row
    // is matched by the values that were read and not by its key alone.
    other.execute(QStringLiteral("UPDATE %1 SET SUMMA = 21 WHERE ID = 2").arg(table));

    list->edit(); // a change of row 1 that alone would be fine
    list->fieldByName("NAME").setValue("Первая*");
    list->post();
    list->setCurrentRow(1);
    if (deleting) {
        list->deleteRecord();
    } else {
        list->edit();
        list->fieldByName("NAME").setValue("Вторая*");
        list->post();
    }
    const auto error = list->applyUpdates();
    // Here a true result is the expected outcome: it carries the error together with the key, the
    // kind of change and the row.
    QVERIFY(error);
    QCOMPARE(error->error.kind(), db::DatabaseError::Kind::Refused);
    QCOMPARE(error->error.message(),
             QStringLiteral("Запись не найдена или изменена другим пользователем"));
    QCOMPARE(error->id.toInt(), 2);
    QCOMPARE(error->change, deleting ? ApplyError::Change::Delete : ApplyError::Change::Update);
    // A deleted row is no longer in the list, so it has no row number and gets -1. The key still
    // identifies it.
    QCOMPARE(error->row, deleting ? -1 : 1);

    // Nothing of the list was stored, and everything is still pending.
    const db::ResultSet rs =
        other.select(QStringLiteral("SELECT NAME, SUMMA FROM %1 ORDER BY ID").arg(table));
    // Read through the second connection, which sees committed data. The change of row 1 was fine
    // by itself, but one refusal holds back the whole list.
    QCOMPARE(rs.rows.size(), 3);
    QCOMPARE(rs.value(0, "NAME").toString(), QStringLiteral("Первая"));
    QCOMPARE(rs.value(1, "NAME").toString(), QStringLiteral("Вторая"));
    QCOMPARE(rs.value(1, "SUMMA").value<Decimal>(), dec("21"));
    QCOMPARE(list->pendingChangeCount(), 2);
    QVERIFY(list->applyUpdates()); // refused again, not overwritten

    // Reverting the refused change lets the rest through.
    list->revertChange(*error);
    QCOMPARE(list->pendingChangeCount(), 1);
    // In both cases three rows: a reverted deletion brings its row back, a reverted update never
    // removed one.
    QCOMPARE(list->recordCount(), 3);
    QVERIFY(!list->applyUpdates());
    QCOMPARE(other.select(QStringLiteral("SELECT NAME FROM %1 WHERE ID = 1").arg(table))
                 .rows.at(0)
                 .at(0)
                 .toString(),
             QStringLiteral("Первая*"));
    QCOMPARE(
        other.select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).rows.at(0).at(0).toInt(),
        3);
    other.close();
}

// In SQL a comparison with NULL by "=" is not true even for two nulls, so a WHERE built that way
// would find no row and report a refusal. Row 3 was created without a NAME to show that null
// originals are matched.
void TestCachedList::nullOriginalStillFindsRow()
{
    createTable("P_NULL");
    QObject owner;
    CachedList *list = openTable("P_NULL", &owner);
    QVERIFY(list->locate("ID", 3));
    QVERIFY(list->fieldByName("NAME").isNull());
    list->edit();
    list->fieldByName("SUMMA").setValue(31);
    list->post();
    // Each apply makes the stored values the new originals. The next change has to look for SUMMA
    // 31, and the deletion for the new NAME too.
    QVERIFY(!list->applyUpdates());
    list->edit();
    list->fieldByName("NAME").setValue("Третья");
    list->post();
    QVERIFY(!list->applyUpdates());
    list->deleteRecord();
    QVERIFY(!list->applyUpdates());
    QCOMPARE(m_db.select("SELECT COUNT(*) FROM P_NULL").rows.at(0).at(0).toInt(), 2);
}

void TestCachedList::emptyTextIsNotNull()
{
    createTable("P_EMPTY");
    m_db.execute("UPDATE P_EMPTY SET NAME = '' WHERE ID = 1");
    QObject owner;
    CachedList *list = openTable("P_EMPTY", &owner);
    // A Field gives the value of the current row, so this one reference serves for rows 1, 2 and 3
    // as the cursor moves.
    Field &name = list->fieldByName("NAME");
    // Read as an empty text, the row is found again by its WHERE.
    QVERIFY(list->locate("ID", 1));
    QVERIFY(!name.isNull());
    QVERIFY(name.isEmptyText());
    list->edit();
    list->fieldByName("SUMMA").setValue(11);
    list->post();
    // Success here means that the WHERE looked for '' and not for null; the two are different
    // values in the database.
    QVERIFY(!list->applyUpdates());
    // An empty text assigned as such is stored as ''; one typed stays null.
    QVERIFY(list->locate("ID", 2));
    list->edit();
    name.setEmptyText();
    list->post();
    QVERIFY(list->locate("ID", 3));
    list->edit();
    name.setText(QString());
    list->post();
    QVERIFY(name.isNull());
    QVERIFY(!list->applyUpdates());
    list->commitUpdates();
    const auto rs = m_db.select("SELECT ID, NAME IS NULL, NAME FROM P_EMPTY ORDER BY ID");
    QCOMPARE(rs.rows.size(), 3);
    for (int i = 0; i < 2; ++i) {
        // Asks the server by IS NULL, since toString() gives "" for both cases. IDs 1 and 2 hold
        // empty texts, ID 3 a null.
        QCOMPARE(rs.rows[i][1].toBool(), false);
        QCOMPARE(rs.rows[i][2].toString(), QString());
    }
    QCOMPARE(rs.rows[2][1].toBool(), true);
    list->edit();
    // Only text can be empty without being null, so a number field refuses the call even in Edit
    // state.
    QVERIFY(errorOf([&] { list->fieldByName("SUMMA").setEmptyText(); }).contains("не текстовое"));
    list->cancel();
}

void TestCachedList::joinedColumnsAreNeverWritten()
{
    createTable("P_JOIN");
    m_db.execute("CREATE TABLE P_KIND (ID INTEGER NOT NULL PRIMARY KEY, KNAME VARCHAR(20))");
    m_db.execute("INSERT INTO P_KIND VALUES (1, 'Вид')");
    CachedList list;
    list.setConnection(&m_db);
    // Covers the two kinds of foreign column: one joined from another table and one calculated by
    // the query.
    list.setSql("SELECT J.ID, J.NAME, K.KNAME, J.SUMMA * 2 AS DOUBLED "
                "FROM P_JOIN J JOIN P_KIND K ON K.ID = J.K_ID ORDER BY J.ID");
    list.setUpdateTable("P_JOIN");
    list.open();
    QVERIFY(!list.fieldByName("KNAME").inUpdate());
    QVERIFY(!list.fieldByName("DOUBLED").inUpdate());
    list.edit();
    list.fieldByName("NAME").setValue("Новое имя");
    list.fieldByName("KNAME").setValue("Другой вид");
    // The list accepts values for both foreign fields, but they must not reach the statement:
    // P_JOIN has no column KNAME or DOUBLED, so an UPDATE naming them would fail.
    list.fieldByName("DOUBLED").setValue(0);
    list.post();
    const auto error = list.applyUpdates();
    QVERIFY2(!error, error ? qPrintable(error->error.message()) : "");
    QCOMPARE(m_db.select("SELECT KNAME FROM P_KIND").rows.at(0).at(0).toString(),
             QStringLiteral("Вид"));
    QCOMPARE(m_db.select("SELECT NAME FROM P_JOIN WHERE ID = 1").rows.at(0).at(0).toString(),
             QStringLiteral("Новое имя"));
}

// Head and lines are stored together or not at all, so the caller owns the transaction.
// applyUpdates(tx) sends the statements but keeps the changes pending, since it cannot know how
// the transaction will end.
void TestCachedList::applyInCallersTransaction()
{
    createTable("P_HEAD");
    createTable("P_LINES");
    QObject owner;
    CachedList *head = openTable("P_HEAD", &owner);
    CachedList *lines = openTable("P_LINES", &owner);
    head->edit();
    head->fieldByName("NAME").setValue("Заголовок");
    head->post();
    lines->append();
    lines->fieldByName("ID").setValue(10);
    lines->fieldByName("NAME").setValue("Строка");
    lines->post();

    {
        // Rolled back: nothing stored, everything pending.
        db::Transaction tx(m_db);
        QVERIFY(!head->applyUpdates(tx));
        QVERIFY(!lines->applyUpdates(tx));
        tx.rollback();
    }
    // The rollback needs no call to the lists: what was applied is still pending and can be
    // applied again as it is.
    QCOMPARE(head->pendingChangeCount(), 1);
    QCOMPARE(lines->pendingChangeCount(), 1);
    QCOMPARE(m_db.select("SELECT COUNT(*) FROM P_LINES").rows.at(0).at(0).toInt(), 3);

    db::Transaction tx(m_db);
    QVERIFY(!head->applyUpdates(tx));
    QVERIFY(!lines->applyUpdates(tx));
    tx.commit();
    // Called after the commit has succeeded. Doing so earlier would drop the pending changes of a
    // transaction that might still fail.
    head->commitUpdates();
    lines->commitUpdates();
    QVERIFY(!head->hasPendingChanges());
    QVERIFY(!lines->hasPendingChanges());
    QCOMPARE(m_db.select("SELECT COUNT(*) FROM P_LINES").rows.at(0).at(0).toInt(), 4);
    QCOMPARE(m_db.select("SELECT NAME FROM P_HEAD WHERE ID = 1").rows.at(0).at(0).toString(),
             QStringLiteral("Заголовок"));

    // A refusal inside the caller's transaction is reported; the caller rolls back.
    m_db.execute("UPDATE P_LINES SET NAME = 'чужое' WHERE ID = 10");
    // The list still has "Строка" as the original of row 10 while the table now has another text,
    // so the deletion finds no matching row.
    lines->locate("ID", 10);
    lines->deleteRecord();
    db::Transaction tx2(m_db);
    const auto error = lines->applyUpdates(tx2);
    QVERIFY(error);
    tx2.rollback();
    QCOMPARE(lines->pendingChangeCount(), 1);
    // Takes the refused deletion back by its key, as the row itself is no longer in the list.
    QVERIFY(lines->revertDeleted(10));
    QVERIFY(!lines->hasPendingChanges());
}

void TestCachedList::changesBetweenApplyAndCommit()
{
    createTable("P_LATE");
    QObject owner;
    CachedList *list = openTable("P_LATE", &owner);
    // Rows of one form in a row: one statement serves them, each with its own values.
    for (int id = 10; id < 15; ++id) {
        list->append();
        list->fieldByName("ID").setValue(id);
        list->fieldByName("NAME").setValue(QStringLiteral("Новая %1").arg(id));
        list->post();
    }
    // Adds an update and a deletion to the five inserts, so each kind of change is applied before
    // the later edits come in.
    QVERIFY(list->locate("ID", 2));
    list->edit();
    list->fieldByName("NAME").setValue("Изменена");
    list->post();
    QVERIFY(list->locate("ID", 3));
    list->deleteRecord();

    db::Transaction tx(m_db);
    QVERIFY(!list->applyUpdates(tx));
    tx.commit();
    // After the apply, before the commit: a stored insert changed again, a stored update
    // deleted.
    QVERIFY(list->locate("ID", 11));
    list->edit();
    list->fieldByName("NAME").setValue("Снова");
    list->post();
    QVERIFY(list->locate("ID", 2));
    list->deleteRecord();
    // Must tell what was stored by the apply from what was changed after it; clearing the whole
    // log would lose the two late changes.
    list->commitUpdates();

    // The change after the apply is now an update of the stored row, the deletion stays
    // pending, and the stored deletion has left the list.
    QCOMPARE(list->pendingChangeCount(), 2);
    // Three original and five new rows make eight, less ID 3, whose deletion is stored, and ID 2,
    // whose deletion is pending.
    QCOMPARE(list->recordCount(), 6);
    QCOMPARE(list->findRow("ID", 3), -1);
    QStringList stored;
    for (const QVariantList &r : m_db.select("SELECT ID, NAME FROM P_LATE ORDER BY ID").rows)
        stored << r.at(0).toString() + u'=' + r.at(1).toString();
    // The table shows the state at the apply: ID 3 is gone, while ID 2 and the first name of ID 11
    // are still there.
    QCOMPARE(stored.join(u','), QStringLiteral("1=Первая,2=Изменена,10=Новая 10,11=Новая 11,"
                                               "12=Новая 12,13=Новая 13,14=Новая 14"));
    // Row 11 must go out as an UPDATE now; a second INSERT would hit the primary key. ID 2 must be
    // found by "Изменена", the value stored by the first apply.
    QVERIFY(!list->applyUpdates());
    QVERIFY(!list->hasPendingChanges());
    QCOMPARE(m_db.select("SELECT COUNT(*) FROM P_LATE").rows.at(0).at(0).toInt(), 6);
    QCOMPARE(m_db.select("SELECT NAME FROM P_LATE WHERE ID = 11").rows.at(0).at(0).toString(),
             QStringLiteral("Снова"));
    QCOMPARE(m_db.select("SELECT COUNT(*) FROM P_LATE WHERE ID = 2").rows.at(0).at(0).toInt(), 0);
}

/** Rows written one at a time leave the list; the rows it holds keep their values. */
void TestCachedList::writtenRowsLeaveTheList()
{
    createTable("P_STREAM");
    QObject owner;
    CachedList *list = openTable("P_STREAM", &owner);
    // A change made before stays pending: only the current row is written.
    list->edit();
    list->fieldByName("SUMMA").setValue("11");
    list->post();
    // Thirty characters fill the VARCHAR(30) column exactly.
    const QString longName = QString(30, QChar(u'ж'));
    {
        db::Transaction tx(m_db);
        // Handed to each write so that statements can be reused between rows. Declared after the
        // transaction, so it is destroyed before it.
        CachedList::StatementCache statements;
        // Enough rows of long texts to take new blocks of the list's text store: what the
        // written rows took is given back, the stored rows' texts must stay whole.
        for (int id = 10; id < 3010; ++id) {
            list->append();
            list->fieldByName("ID").setValue(id);
            list->fieldByName("NAME").setValue(longName);
            // Takes the row straight from Insert state, without a post(); it is written and
            // removed from the list in one step, which is why the count stays at 3.
            QVERIFY(!list->writeCurrentRow(tx, statements));
            QCOMPARE(list->recordCount(), 3);
        }
        list->setCurrentRow(1);
        list->edit();
        list->fieldByName("NAME").setValue("Заменённая");
        QVERIFY(!list->writeCurrentRow(tx, statements));
        // The new text went to the database alone. The list goes back to the value it had read,
        // since a row written this way is not kept up to date in memory.
        QCOMPARE(list->valueAt(1, "NAME").toString(), QStringLiteral("Вторая"));
        QCOMPARE(names(*list), (QStringList{"Первая", "Вторая", ""}));
        // The pending change is the SUMMA of row 1 from before the block; the writes neither add
        // to the log nor take from it.
        QCOMPARE(list->pendingChangeCount(), 1);

        // A refused row is dropped all the same and reported with its key.
        list->append();
        list->fieldByName("ID").setValue(10);
        // ID 10 was already written by the loop, so the primary key refuses this insert.
        const auto error = list->writeCurrentRow(tx, statements);
        QVERIFY(error);
        QCOMPARE(error->id.toInt(), 10);
        QCOMPARE(list->recordCount(), 3);
        QCOMPARE(list->state(), CachedList::State::Browse);
        // The refused row does not spoil the transaction: the 3000 inserts and the update before
        // it are committed.
        tx.commit();
    }
    QCOMPARE(m_db.select("SELECT COUNT(*) FROM P_STREAM WHERE NAME = '" + longName + "'")
                 .rows.at(0)
                 .at(0)
                 .toInt(),
             3000);
    QCOMPARE(m_db.select("SELECT NAME FROM P_STREAM WHERE ID = 2").rows.at(0).at(0).toString(),
             QStringLiteral("Заменённая"));
    QCOMPARE(list->pendingChangeCount(), 1);
    // The change made before the streaming still matches its stored row and goes through the
    // ordinary way.
    QVERIFY(!list->applyUpdates());
    QCOMPARE(
        m_db.select("SELECT SUMMA FROM P_STREAM WHERE ID = 1").rows.at(0).at(0).value<Decimal>(),
        dec("11.00"));
}

void TestCachedList::reopenKeepIdLandsOnFirstWhenGone()
{
    createTable("P_KEEP");
    QObject owner;
    CachedList *list = openTable("P_KEEP", &owner);
    // Hides ID 1, which makes the first visible row ID 2 and lets the test tell "first in view"
    // from "first in the table".
    list->setFilter([](const CachedList &l, int row) { return l.valueAt(row, "ID").toInt() != 1; });
    QVERIFY(list->locate("ID", 3));
    // Remembers the current key, runs the query again and looks the key up among the new rows.
    list->reopenKeepId();
    QCOMPARE(list->fieldByName("ID").asInt(), 3);
    QCOMPARE(list->recordCount(), 2); // the filter survives a reopen
    m_db.execute("DELETE FROM P_KEEP WHERE ID = 3");
    list->reopenKeepId();
    // With ID 3 deleted its key is not found, so the cursor falls back on the first visible row,
    // ID 2, instead of having no row.
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->fieldByName("ID").asInt(), 2);
}

// Runs the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in a .cpp file, which is why its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestCachedList)
#include "tst_cachedlist.moc"
