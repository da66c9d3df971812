/*
 * Tests the database layer against real Firebird files in a temporary folder. One shared
 * connection is opened before the first test and closed after the last; tests that need a second
 * one, or a database they may destroy, open their own. Errors are provoked through errorOf, which
 * turns a thrown DatabaseError into a value whose kind, lines and message can be compared. Tables
 * and procedures stay in the shared file from one test to the next, so tests create theirs under
 * names that no other test uses. The scanner and script splitter tests compare plain text and send
 * no SQL.
 */
#include "core/Decimal.h"
#include "db/Connection.h"
#include "db/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

using namespace corv;
using namespace corv::db;
using Kind = DatabaseError::Kind;

// Lets the type travel in a QVariant. The macro has to stand outside any namespace, hence the
// fully qualified name.
Q_DECLARE_METATYPE(corv::db::SqlType)

namespace {

// A password that must never show up in a message.
const QString Password = QStringLiteral("s3cret-Пароль");

// Sets only the path and the password and leaves the other fields at their defaults, so the
// connections differ in nothing but the file. The password goes into each attempt, which lets the
// failure test look for it in the message.
ConnectParams paramsFor(const QString &path)
{
    ConnectParams p;
    p.database = path;
    p.password = Password;
    return p;
}

/** Runs f and returns the DatabaseError it throws; fails the test when it throws none. */
template <typename F> DatabaseError errorOf(F &&f)
{
    // Only DatabaseError is caught here; an exception of another type passes on to the caller.
    try {
        f();
    } catch (const DatabaseError &e) {
        return e;
    }
    return DatabaseError(Kind::Client, QStringLiteral("<no error was thrown>"));
}

// Decimals are written as text because a double cannot hold a value such as 1.005 exactly, and the
// rounding rows depend on that exact half.
QVariant dec(const char *text)
{
    Decimal d;
    // A bad literal is a mistake in the test itself, so the whole run stops. QVERIFY would not
    // compile here: it returns without a value, and this function must return one.
    if (!Decimal::parse(QString::fromLatin1(text), &d))
        qFatal("bad decimal literal %s", text);
    return QVariant::fromValue(d);
}

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows these two names and runs them once, before and after all the other slots; the
    // rest run in the order of declaration.
    void initTestCase();
    void cleanupTestCase();

    void createdDatabaseHasDialect3AndWin1251();
    void createDatabaseTakesAnyPath();
    void connectFailuresNeverShowThePassword();
    void tooLongNamesAreRefusedNotCut();

    // A slot ending in _data fills a table for the slot of the same name without the suffix, which
    // then runs once for each row.
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void nullsRoundTrip_data();
    void nullsRoundTrip();
    void badValuesAreRefused_data();
    void badValuesAreRefused();
    void tableColumnsAndPadding();
    void blobsLongerThanOneSegment();

    void namedParamScanner_data();
    void namedParamScanner();
    void namedParamsRepeatedAndInsideLiterals();
    void unknownOrMissingParams();
    void executeReportsChangedRows();
    void preparedStatementRunsWithNewValues();
    void statementsAreFreed();

    void procedures();
    void procedureNameIsValidated();

    void serverErrors_data();
    void serverErrors();
    void commitKeepsEveryError();

    void guardRollsBackUnlessCommitted();
    void closeRollsBackOpenTransactions();
    void readCommittedSeesOtherCommits();
    void lockConflictWaits();
    void cursorReadsRowByRow();
    void cursorEndsWithItsConnection();

    void splitScript_data();
    void splitScript();
    void executeScriptBuildsSchema();
    void quoting();
    void dropDatabase();

private:
    // Members are destroyed in reverse order, so the connection declared below is gone before this
    // folder and the database in it are deleted.
    QTemporaryDir m_dir;
    // The shared database. Tests that need a second connection open this path again.
    QString m_path;
    // Calls on it that take no Transaction commit their own work, so other connections see the
    // result at once. Tests that need uncommitted changes create a Transaction and pass it in.
    Connection m_db;
};

// When a check fails here, Qt Test runs none of the test slots, so they can take an open m_db for
// granted.
void TestConnection::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    // Creating is a static call that leaves no connection behind; the file has to be opened
    // separately afterwards.
    Connection::createDatabase(paramsFor(m_path));
    m_db.open(paramsFor(m_path));
    QVERIFY(m_db.isOpen());
}

// Closes the file while the temporary folder still exists. On Windows a file that is still open
// could not be deleted with its folder.
void TestConnection::cleanupTestCase()
{
    m_db.close();
}

void TestConnection::createdDatabaseHasDialect3AndWin1251()
{
    // Both system tables hold one row, so the cross join gives exactly one. TRIM is needed because
    // the character set name is a padded CHAR column and would not equal "WIN1251" as stored.
    const ResultSet rs = m_db.select(
        QStringLiteral("SELECT M.MON$SQL_DIALECT AS DIALECT, TRIM(D.RDB$CHARACTER_SET_NAME) AS CS "
                       "FROM MON$DATABASE M CROSS JOIN RDB$DATABASE D"));
    QCOMPARE(rs.rows.size(), 1);
    // The server reports the alias as DIALECT; the lower-case spelling here also checks that
    // columns are found regardless of case.
    QCOMPARE(rs.value(0, QStringLiteral("dialect")).toInt(), 3);
    QCOMPARE(rs.value(0, QStringLiteral("CS")).toString(), QStringLiteral("WIN1251"));
    QCOMPARE(m_db.params().database, m_path);
}

void TestConnection::createDatabaseTakesAnyPath()
{
    // Quotes and Cyrillic in a path reach the file system as they are.
    const QString path = m_dir.filePath(QStringLiteral("O'Брайен \"база\".fdb"));
    Connection::createDatabase(paramsFor(path));
    QVERIFY(QFile::exists(path));
    Connection c;
    c.open(paramsFor(path));
    QCOMPARE(c.select(QStringLiteral("SELECT 1 AS X FROM RDB$DATABASE")).rows.size(), 1);
    c.close();

    // The file exists by now, so a second creation must be refused and not overwrite it. The
    // refusal comes from the server but has the kind Connect, the same as a failed open.
    const DatabaseError again = errorOf([&] { Connection::createDatabase(paramsFor(path)); });
    QCOMPARE(again.kind(), Kind::Connect);
    QVERIFY(again.message().startsWith(DatabaseError::serverPrefix()));
}

void TestConnection::connectFailuresNeverShowThePassword()
{
    const QString missing = m_dir.filePath(QStringLiteral("нет такой.fdb"));
    Connection c;
    const DatabaseError e = errorOf([&] { c.open(paramsFor(missing)); });
    QCOMPARE(e.kind(), Kind::Connect);
    QVERIFY2(e.message().startsWith(DatabaseError::serverPrefix()), qPrintable(e.message()));
    // The message must be exactly the prefix and the server's lines, joined by line feeds. This
    // leaves no room for connection parameters to be added to it.
    QCOMPARE(e.message(), DatabaseError::serverPrefix() + e.serverLines().join(u'\n'));
    QVERIFY2(e.message().contains(missing), qPrintable(e.message()));
    QVERIFY(!e.message().contains(Password));
    // A non-zero code shows that the server's own error number was carried over with the text.
    QVERIFY(e.gdsCode() != 0);
    QVERIFY(!c.isOpen());

    // After the failed open the object is still closed, and using it is a Client error: it is
    // raised on this side, with no server involved.
    const DatabaseError notOpen =
        errorOf([&] { c.select(QStringLiteral("SELECT 1 FROM RDB$DATABASE")); });
    QCOMPARE(notOpen.kind(), Kind::Client);
}

void TestConnection::tooLongNamesAreRefusedNotCut()
{
    // 65 536 more bytes once wrapped a 16-bit length around to the bare "d.fdb".
    const QString base = m_dir.filePath(QStringLiteral("d.fdb"));
    // Taken modulo 65536, a length increased by 65536 is the old length again, which is how the
    // name shrank to its beginning. With 5000 more bytes the length still fits 16 bits, so that
    // case shows that the limit itself is checked, not just the wraparound.
    for (const int extra : {65536, 5000}) {
        const QString path = base + QString(extra, u'a');
        const DatabaseError created = errorOf([&] { Connection::createDatabase(paramsFor(path)); });
        QCOMPARE(created.kind(), Kind::Client);
        QVERIFY2(created.message().startsWith(QStringLiteral("Слишком длинное имя базы данных")),
                 qPrintable(created.message()));
        // If this file appeared, the name would have been cut to its first part and a wrong
        // database created.
        QVERIFY(!QFile::exists(base));
        Connection c;
        const DatabaseError opened = errorOf([&] { c.open(paramsFor(path)); });
        // Opening must refuse the name with the same text as creating.
        QCOMPARE(opened.message(), created.message());
        QVERIFY(!c.isOpen());
    }
    // A long but acceptable path works: nested folders of 200 letters each.
    QString dir = m_dir.path();
    // The size is counted in UTF-8 bytes. Each round adds a slash and 100 letters of two bytes,
    // 201 bytes in all, so a short temporary path ends up between 1200 and 1400 bytes. Several
    // folders are needed because file systems commonly limit one name to 255 bytes.
    while (dir.toUtf8().size() < 1200)
        dir += u'/' + QString(100, u'я');
    QVERIFY(QDir().mkpath(dir));
    const QString longPath = dir + QStringLiteral("/долгий.fdb");
    Connection::createDatabase(paramsFor(longPath));
    Connection c;
    c.open(paramsFor(longPath));
    QCOMPARE(c.select(QStringLiteral("SELECT 1 AS X FROM RDB$DATABASE")).rows.size(), 1);

    // A zero character ends a C string, so code that passes the name on as one would see only
    // "d.fdb". The name must be refused as a whole, and the next check shows that no such file was
    // made.
    const DatabaseError zero = errorOf([&] { c.open(paramsFor(base + QChar(0) + u'x')); });
    QCOMPARE(zero.kind(), Kind::Client);
    QVERIFY(!QFile::exists(base));
}

void TestConnection::valuesRoundTrip_data()
{
    // The type is pasted into CAST(:V AS type), which makes the server describe the parameter with
    // that type. The binding code then has to convert the bound value to it.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QVariant>("expected");

    const QVariant money = dec("12345678901234.57");
    // The lowest 16-bit value; the next row takes the highest 32-bit one.
    QTest::newRow("smallint") << "SMALLINT" << QVariant(-32768) << QVariant(-32768);
    QTest::newRow("integer") << "INTEGER" << QVariant(2147483647) << QVariant(2147483647);
    // One above the 64-bit minimum: the literal is a positive number negated, and
    // 9223372036854775808 itself would not fit. The expected value is cast to qlonglong because
    // the test compares the types as well as the values.
    QTest::newRow("bigint") << "BIGINT" << QVariant(Q_INT64_C(-9223372036854775807))
                            << QVariant(qlonglong(Q_INT64_C(-9223372036854775807)));
    // Spaces around and between the digits are ignored, so " 1 234 " is 1234.
    QTest::newRow("integer from text")
        << "INTEGER" << QVariant(QStringLiteral(" 1 234 ")) << QVariant(1234);
    QTest::newRow("money max") << "DECIMAL(18,2)" << money << money;
    QTest::newRow("money -0.01") << "DECIMAL(18,2)" << dec("-0.01") << dec("-0.01");
    // A whole number takes on the scale of the column: 5 goes in and 5.00 comes back.
    QTest::newRow("money from int") << "DECIMAL(18,2)" << QVariant(5) << dec("5.00");
    // A comma is accepted as the decimal separator and a space between groups of digits; the
    // missing second decimal is filled with a zero.
    QTest::newRow("money from text")
        << "DECIMAL(18,2)" << QVariant(QStringLiteral("1 234,5")) << dec("1234.50");
    // An exact half is rounded away from zero, in both directions: 1.005 becomes 1.01 and, in the
    // next row, -1.005 becomes -1.01.
    QTest::newRow("money rounds up") << "DECIMAL(18,2)" << dec("1.005") << dec("1.01");
    QTest::newRow("money rounds away") << "DECIMAL(18,2)" << dec("-1.005") << dec("-1.01");
    // 0.285 has no exact double, and multiplying it by 100 gives 28.499999999999996, which would
    // round to 0.28. The expected 0.29 is the rounding of the number as it is written.
    QTest::newRow("money from double") << "DECIMAL(18,2)" << QVariant(0.285) << dec("0.29");
    QTest::newRow("quantity") << "DECIMAL(18,3)" << dec("-1234.567") << dec("-1234.567");
    // Firebird keeps a NUMERIC of up to four digits in 16 bits and one of up to nine in 32, so
    // this row and the next cover the narrower storage: -123.4 travels as the integer -1234.
    QTest::newRow("numeric smallint") << "NUMERIC(4,1)" << dec("-123.4") << dec("-123.4");
    QTest::newRow("numeric integer") << "NUMERIC(9,2)" << dec("1234567.89") << dec("1234567.89");
    QTest::newRow("double") << "DOUBLE PRECISION" << QVariant(1.5) << QVariant(1.5);
    QTest::newRow("double from decimal") << "DOUBLE PRECISION" << dec("2.25") << QVariant(2.25);
    // 0.25 is a sum of powers of two, as are 1.5 and 2.25 above, so it survives even the 32-bit
    // format and can be compared for equality.
    QTest::newRow("float") << "FLOAT" << QVariant(0.25) << QVariant(0.25);
    // WIN1251 has all of these characters, but Ё, ё, № and € lie outside its unbroken run from А
    // to я, so a conversion by a fixed offset would spoil them.
    QTest::newRow("varchar cyrillic")
        << "VARCHAR(30)" << QVariant(QStringLiteral("Привет, мир! Ёё №1 €"))
        << QVariant(QStringLiteral("Привет, мир! Ёё №1 €"));
    // The column has another character set than the database, and the text must still come back
    // unchanged.
    QTest::newRow("utf8 column") << "VARCHAR(10) CHARACTER SET UTF8"
                                 << QVariant(QStringLiteral("Ёжик"))
                                 << QVariant(QStringLiteral("Ёжик"));
    // OCTETS holds raw bytes, so the value must come back as a QByteArray and not as text. 0x98 is
    // the one code that WIN1251 leaves unassigned, so a text conversion could lose it.
    QTest::newRow("octets") << "CHAR(3) CHARACTER SET OCTETS"
                            << QVariant(QByteArray("\x01\xFF\x98"))
                            << QVariant(QByteArray("\x01\xFF\x98"));
    // Empty text is not NULL: an invalid QVariant coming back would fail the type comparison.
    QTest::newRow("varchar empty")
        << "VARCHAR(5)" << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    QTest::newRow("varchar from int")
        << "VARCHAR(5)" << QVariant(42) << QVariant(QStringLiteral("42"));
    // A bool bound to a character column becomes a letter, here "T" for true.
    QTest::newRow("flag from bool") << "CHAR(1)" << QVariant(true) << QVariant(QStringLiteral("T"));
    // CHAR values keep their padding: two letters in a CHAR(4) come back with two spaces after
    // them.
    QTest::newRow("char pads") << "CHAR(4)" << QVariant(QStringLiteral("Ан"))
                               << QVariant(QStringLiteral("Ан  "));
    QTest::newRow("date") << "DATE" << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
    // Firebird counts days from 17 November 1858, so this date is day -1 and covers negative day
    // numbers.
    QTest::newRow("old date") << "DATE" << QVariant(QDate(1858, 11, 16))
                              << QVariant(QDate(1858, 11, 16));
    QTest::newRow("date from text")
        << "DATE" << QVariant(QStringLiteral("2023-01-31")) << QVariant(QDate(2023, 1, 31));
    // The time of day is dropped, not rounded: 23:00 still belongs to 6 May.
    QTest::newRow("date from timestamp")
        << "DATE" << QVariant(QDateTime(QDate(2020, 5, 6), QTime(23, 0)))
        << QVariant(QDate(2020, 5, 6));
    // Firebird counts time in ten-thousandths of a second, so the 123 milliseconds are 1230 units
    // and must not be lost.
    QTest::newRow("time") << "TIME" << QVariant(QTime(13, 45, 30, 123))
                          << QVariant(QTime(13, 45, 30, 123));
    QTest::newRow("timestamp") << "TIMESTAMP"
                               << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)))
                               << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)));
    // A date without a time becomes midnight at the start of that day.
    QTest::newRow("timestamp from date") << "TIMESTAMP" << QVariant(QDate(2001, 1, 2))
                                         << QVariant(QDateTime(QDate(2001, 1, 2), QTime(0, 0)));
    QTest::newRow("boolean") << "BOOLEAN" << QVariant(true) << QVariant(true);
    QTest::newRow("text blob") << "BLOB SUB_TYPE TEXT"
                               << QVariant(QStringLiteral("Примечание;\nвторая"))
                               << QVariant(QStringLiteral("Примечание;\nвторая"));
    // The size is given because the data begins with a zero byte; without it QByteArray would take
    // the text as ending there and be empty.
    QTest::newRow("binary blob") << "BLOB SUB_TYPE BINARY" << QVariant(QByteArray("\0\x98\xFF", 3))
                                 << QVariant(QByteArray("\0\x98\xFF", 3));
}

void TestConnection::valuesRoundTrip()
{
    QFETCH(QString, type);
    QFETCH(QVariant, bound);
    QFETCH(QVariant, expected);
    // The value makes the whole way round: bound by the client, cast by the server, then read back
    // by the client.
    const ResultSet rs = m_db.select(
        QStringLiteral("SELECT CAST(:V AS %1) AS V FROM RDB$DATABASE").arg(type), {{"V", bound}});
    QCOMPARE(rs.rows.size(), 1);
    const QVariant got = rs.rows[0][0];
    // Types are compared first because QVariant may find values of different numeric types equal,
    // such as an int and a qlonglong that both hold 5.
    QCOMPARE(got.metaType(), expected.metaType());
    if (expected.metaType() == QMetaType::fromType<Decimal>()) {
        // Same value and the column's own scale.
        QCOMPARE(got.value<Decimal>().toString(), expected.value<Decimal>().toString());
    } else {
        QCOMPARE(got, expected);
    }
}

void TestConnection::nullsRoundTrip_data()
{
    QTest::addColumn<QString>("type");
    for (const char *t : {"INTEGER", "DECIMAL(18,2)", "VARCHAR(10)", "CHAR(1)", "DATE", "TIMESTAMP",
                          "BLOB SUB_TYPE TEXT", "BOOLEAN", "DOUBLE PRECISION"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TestConnection::nullsRoundTrip()
{
    QFETCH(QString, type);
    // An invalid QVariant binds as NULL. V is a NULL sent by the client, N one made by the server,
    // and both must be read back as invalid. The single arg() fills both places of %1.
    const ResultSet rs = m_db.select(
        QStringLiteral("SELECT CAST(:V AS %1) AS V, CAST(NULL AS %1) AS N FROM RDB$DATABASE")
            .arg(type),
        {{"V", QVariant()}});
    QVERIFY(!rs.rows[0][0].isValid());
    QVERIFY(!rs.rows[0][1].isValid());
    // A bare NULL has its own type on the wire.
    QVERIFY(
        !m_db.select(QStringLiteral("SELECT NULL AS N FROM RDB$DATABASE")).rows[0][0].isValid());
}

void TestConnection::badValuesAreRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("text to number") << "DECIMAL(18,2)" << QVariant(QStringLiteral("12a")) << "12a";
    // NUMERIC(4,2) is stored in 16 bits with two decimals: 400 would be 40000 there, above the
    // limit of 32767.
    QTest::newRow("smallint overflow") << "NUMERIC(4,2)" << dec("400") << "400";
    // One more than the highest 32-bit value.
    QTest::newRow("integer overflow")
        << "INTEGER" << QVariant(Q_INT64_C(2147483648)) << "2147483648";
    // The number itself fits 64 bits, but at scale 2 it would have to be multiplied by 100, giving
    // 92233720368547758000, which is more than 9223372036854775807. The overflow has to be noticed
    // in the rescaling.
    QTest::newRow("rescale overflow")
        << "DECIMAL(18,2)" << QVariant::fromValue(Decimal(Q_INT64_C(922337203685477580), 0))
        << "922337203685477580";
    // The message names the character by its code point, which stays readable where the character
    // itself cannot be shown.
    QTest::newRow("not cp1251") << "VARCHAR(10)" << QVariant(QStringLiteral("a\u4E2Db"))
                                << "U+4E2D";
    // This character takes two UTF-16 units in a QString. The message must give the one code point
    // and not either half of the pair.
    QTest::newRow("emoji in blob")
        << "BLOB SUB_TYPE TEXT" << QVariant(QStringLiteral("\U0001F600")) << "U+1F600";
    // Where the type itself does not suit the column, the message gives the name of the type that
    // was bound.
    QTest::newRow("date to number") << "INTEGER" << QVariant(QDate(2020, 1, 1)) << "QDate";
    QTest::newRow("double to date") << "DATE" << QVariant(1.5) << "double";
    // For NaN the row looks for the name of the parameter in the message instead of the value.
    QTest::newRow("nan") << "DECIMAL(18,2)" << QVariant(qQNaN()) << ":V";
}

void TestConnection::badValuesAreRefused()
{
    QFETCH(QString, type);
    QFETCH(QVariant, bound);
    QFETCH(QString, messagePart);
    const DatabaseError e = errorOf([&] {
        m_db.select(QStringLiteral("SELECT CAST(:V AS %1) FROM RDB$DATABASE").arg(type),
                    {{"V", bound}});
    });
    // The kind Client shows that the value is refused while it is being bound, before the server
    // could cut or convert it in its own way.
    QCOMPARE(e.kind(), Kind::Client);
    QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
    QVERIFY2(e.message().contains(u':'), qPrintable(e.message()));
}

void TestConnection::tableColumnsAndPadding()
{
    m_db.execute(QStringLiteral(
        "CREATE TABLE COLS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), FLAG CHAR(1) "
        "DEFAULT 'F' NOT NULL, CODE CHAR(6), SUMMA DECIMAL(18,2), KOLVO DECIMAL(18,3), D DATE)"));
    // FLAG is left out to get its default, and KOLVO and D to stay NULL; the checks below rely on
    // this.
    m_db.execute(
        QStringLiteral("INSERT INTO COLS (ID, NAME, CODE, SUMMA) VALUES (1, :N, :C, :S)"),
        {{"N", QStringLiteral("Сапоги")}, {"C", QStringLiteral("ЯК")}, {"S", dec("-0.01")}});
    // The alias makes the label of a column differ from the field behind it, and ID + 1 gives a
    // column with no field at all.
    const ResultSet rs = m_db.select(QStringLiteral(
        "SELECT C.ID, C.NAME AS NAMEAP, C.FLAG, C.CODE, C.SUMMA, C.KOLVO, C.D, C.ID + 1 AS NEXT_ID "
        "FROM COLS C"));
    QCOMPARE(rs.columns.size(), 8);
    const ColumnInfo &name = rs.columns[1];
    QCOMPARE(name.name, QStringLiteral("NAMEAP"));
    QCOMPARE(name.field, QStringLiteral("NAME"));
    QCOMPARE(name.relation, QStringLiteral("COLS"));
    QCOMPARE(name.type, SqlType::VarChar);
    // The length is in characters, as declared.
    QCOMPARE(name.length, 40);
    QVERIFY(name.nullable);
    QVERIFY(!rs.columns[0].nullable);
    QCOMPARE(rs.columns[2].type, SqlType::Char);
    QCOMPARE(rs.columns[2].length, 1);
    QCOMPARE(rs.columns[4].type, SqlType::Decimal);
    QCOMPARE(rs.columns[4].scale, 2);
    QCOMPARE(rs.columns[5].scale, 3);
    QCOMPARE(rs.columns[6].type, SqlType::Date);
    QCOMPARE(rs.columns[7].name, QStringLiteral("NEXT_ID"));
    // A computed column comes from no table, so its relation and field are empty while its label
    // is still there.
    QCOMPARE(rs.columns[7].relation, QString());
    QCOMPARE(rs.columns[7].field, QString());

    QCOMPARE(rs.value(0, QStringLiteral("nameap")).toString(), QStringLiteral("Сапоги"));
    QCOMPARE(rs.value(0, QStringLiteral("FLAG")).toString(), QStringLiteral("F"));
    // CODE is a CHAR(6), so the two letters come back with four spaces.
    QCOMPARE(rs.value(0, QStringLiteral("CODE")).toString(), QStringLiteral("ЯК    "));
    // Decimal is built here from an unscaled integer and a scale: -1 at scale 2 is -0.01.
    QCOMPARE(rs.value(0, QStringLiteral("SUMMA")).value<Decimal>(), Decimal(-1, 2));
    QVERIFY(!rs.value(0, QStringLiteral("KOLVO")).isValid());
    // Looking for an unknown column by index gives -1, whereas asking for its value throws, as the
    // next check shows.
    QCOMPARE(rs.indexOf(QStringLiteral("nope")), -1);
    QCOMPARE(errorOf([&] { rs.value(0, QStringLiteral("nope")); }).kind(), Kind::Client);

    // More columns and parameters than the first description has room for.
    QStringList items;
    Params params;
    // Both places of %1 take the same number, so P30 is bound to 300 and comes back in C30, the
    // last column checked below.
    for (int i = 1; i <= 30; ++i) {
        items << QStringLiteral("CAST(:P%1 AS INTEGER) AS C%1").arg(i);
        params.append({QStringLiteral("P%1").arg(i), i * 10});
    }
    const ResultSet wide =
        m_db.select(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(items.join(u',')), params);
    QCOMPARE(wide.columns.size(), 30);
    QCOMPARE(wide.value(0, QStringLiteral("C30")).toInt(), 300);
}

void TestConnection::blobsLongerThanOneSegment()
{
    // A BLOB declared without a subtype holds binary data, so the two columns must be reported as
    // different types.
    m_db.execute(QStringLiteral("CREATE TABLE NOTES (ID INTEGER, T BLOB SUB_TYPE TEXT, B BLOB)"));
    QString text;
    // One blob segment holds at most 65535 bytes. This text grows to 248 890 characters, one byte
    // each in WIN1251, so it cannot go in fewer than four. The running number makes every piece
    // different, which would show up segments that were lost or swapped.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("Строка %1;").arg(i);
    // The cast keeps the low byte of i * 7. As 7 is odd, all 256 byte values occur before the
    // pattern repeats, zero bytes among them.
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes.append(char(i * 7));
    m_db.execute(QStringLiteral("INSERT INTO NOTES VALUES (1, :T, :B)"),
                 {{"T", text}, {"B", bytes}});
    const ResultSet rs = m_db.select(QStringLiteral("SELECT T, B FROM NOTES"));
    QCOMPARE(rs.columns[0].type, SqlType::TextBlob);
    QCOMPARE(rs.columns[1].type, SqlType::Blob);
    QCOMPARE(rs.rows[0][0].toString(), text);
    QCOMPARE(rs.rows[0][1].toByteArray(), bytes);
}

void TestConnection::namedParamScanner_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // Names come out in upper case, so :a is reported as "A". Digits, underscores and dollar signs
    // belong to the name.
    QTest::newRow("plain") << "SELECT * FROM T WHERE A = :a AND B = :B_2$"
                           << "SELECT * FROM T WHERE A = ? AND B = ?" << QStringList{"A", "B_2$"};
    // A repeated name is listed once for each place where it occurs, so the list always runs
    // parallel to the question marks.
    QTest::newRow("repeated") << "UPDATE T SET X = :V WHERE Y = :v"
                              << "UPDATE T SET X = ? WHERE Y = ?" << QStringList{"V", "V"};
    // A doubled apostrophe does not end the literal, so :B is still inside it and stays as it is.
    QTest::newRow("literal") << "SELECT ':A', 'it''s :B', :C FROM T"
                             << "SELECT ':A', 'it''s :B', ? FROM T" << QStringList{"C"};
    // Text in double quotes is an identifier, and a colon in it is part of the name.
    QTest::newRow("quoted identifier") << "SELECT \":X\" FROM T WHERE A=:Y"
                                       << "SELECT \":X\" FROM T WHERE A=?" << QStringList{"Y"};
    // The line comment ends at the line feed, so :C after it is a parameter again.
    QTest::newRow("comments") << "SELECT /* :A */ 1 -- :B\n, :C FROM T"
                              << "SELECT /* :A */ 1 -- :B\n, ? FROM T" << QStringList{"C"};
    // In this form of literal an apostrophe is ordinary text; only the closing brace followed by
    // an apostrophe ends it.
    QTest::newRow("q string") << "SELECT q'{it's :A}', :B FROM T"
                              << "SELECT q'{it's :A}', ? FROM T" << QStringList{"B"};
    QTest::newRow("colon alone") << "SELECT ': ' || :X FROM T"
                                 << "SELECT ': ' || ? FROM T" << QStringList{"X"};
    // A literal that is never closed runs to the end of the text. The scanner reports no error and
    // changes nothing.
    QTest::newRow("unterminated literal") << "SELECT 'abc :X"
                                          << "SELECT 'abc :X" << QStringList{};
    // Inside a procedure body :X is a variable of the procedure, so the whole statement is left
    // alone. The comment in front checks that the leading keyword is still recognised.
    QTest::newRow("procedure body")
        << "/* c */ CREATE OR ALTER PROCEDURE P RETURNS (X INT) AS BEGIN "
           "SELECT 1 FROM RDB$DATABASE INTO :X; SUSPEND; END"
        << "/* c */ CREATE OR ALTER PROCEDURE P RETURNS (X INT) AS BEGIN "
           "SELECT 1 FROM RDB$DATABASE INTO :X; SUSPEND; END"
        << QStringList{};
    // The same holds for EXECUTE BLOCK, here in lower case.
    QTest::newRow("execute block")
        << "execute block returns (x int) as begin x = 1; :x = 2; end"
        << "execute block returns (x int) as begin x = 1; :x = 2; end" << QStringList{};
}

void TestConnection::namedParamScanner()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    const sqltext::Translated t = sqltext::translateNamedParams(sql);
    QCOMPARE(t.text, text);
    QCOMPARE(t.names, names);
}

void TestConnection::namedParamsRepeatedAndInsideLiterals()
{
    // The value list may give a name with or without its colon. A is bound once and used four
    // times, so 21 + 21 gives 42. The line feed after :D ends the comment, which keeps the WHERE
    // clause in force.
    const ResultSet rs =
        m_db.select(QStringLiteral("SELECT CAST(:A AS INTEGER) + CAST(:a AS INTEGER) AS TWICE, "
                                   "':A' AS LIT, '--' || CAST(:b AS VARCHAR(5)) AS B /* :C */ "
                                   "FROM RDB$DATABASE -- :D\n WHERE CAST(:A AS INTEGER) = :A"),
                    {{":A", 21}, {"B", QStringLiteral("х")}});
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.value(0, QStringLiteral("TWICE")).toLongLong(), 42);
    QCOMPARE(rs.value(0, QStringLiteral("LIT")).toString(), QStringLiteral(":A"));
    QCOMPARE(rs.value(0, QStringLiteral("B")).toString(), QStringLiteral("--х"));
}

void TestConnection::unknownOrMissingParams()
{
    const QString sql = QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE 1 = :ONE");
    // A parameter without a value is an error that names it; it is not taken for NULL.
    const DatabaseError missing = errorOf([&] { m_db.select(sql); });
    QCOMPARE(missing.kind(), Kind::Client);
    QVERIFY2(missing.message().contains(QStringLiteral(":ONE")), qPrintable(missing.message()));

    // A value that the statement has no use for is refused too, so a misspelled name cannot pass
    // unnoticed.
    const DatabaseError unknown = errorOf([&] { m_db.select(sql, {{"ONE", 1}, {"TWO", 2}}); });
    QCOMPARE(unknown.kind(), Kind::Client);
    QVERIFY2(unknown.message().contains(QStringLiteral(":TWO")), qPrintable(unknown.message()));

    // A question mark written in the statement has no name, so no value could be assigned to it.
    const DatabaseError positional =
        errorOf([&] { m_db.select(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE 1 = ?")); });
    QCOMPARE(positional.kind(), Kind::Client);

    // The statement text has to fit the character set just as bound values do, and the message
    // names the offending character in the same way.
    const DatabaseError badText =
        errorOf([&] { m_db.select(QStringLiteral("SELECT '\u4E2D' FROM RDB$DATABASE")); });
    QCOMPARE(badText.kind(), Kind::Client);
    QVERIFY(badText.message().contains(QStringLiteral("U+4E2D")));
}

void TestConnection::executeReportsChangedRows()
{
    m_db.execute(QStringLiteral("CREATE TABLE CNT (ID INTEGER, V INTEGER)"));
    QCOMPARE(m_db.execute(QStringLiteral("INSERT INTO CNT VALUES (1, 0)")), 1);
    m_db.execute(QStringLiteral("INSERT INTO CNT VALUES (2, 0)"));
    QCOMPARE(m_db.execute(QStringLiteral("UPDATE CNT SET V = :V"), {{"V", 5}}), 2);
    // Changing no rows gives 0, which is distinct from the -1 of a statement that has no row
    // count, such as the one below.
    QCOMPARE(m_db.execute(QStringLiteral("DELETE FROM CNT WHERE ID = 7")), 0);
    QCOMPARE(m_db.execute(QStringLiteral("CREATE INDEX CNT_IDX ON CNT (ID)")), -1);
    // INSERT with RETURNING goes through select(), since it gives values back; they arrive as a
    // single row.
    const ResultSet returned =
        m_db.select(QStringLiteral("INSERT INTO CNT VALUES (3, 1) RETURNING ID, V"));
    QCOMPARE(returned.rows.size(), 1);
    QCOMPARE(returned.rows[0][0].toInt(), 3);
    // Transactions belong to Transaction, not to statement text.
    QCOMPARE(errorOf([&] { m_db.execute(QStringLiteral("COMMIT")); }).kind(), Kind::Client);
}

void TestConnection::preparedStatementRunsWithNewValues()
{
    m_db.execute(QStringLiteral("CREATE TABLE PREP (ID INTEGER NOT NULL PRIMARY KEY, "
                                "NAME VARCHAR(30), SUMMA NUMERIC(15, 2), D DATE)"));
    {
        // The transaction is declared before the statements, so it is destroyed after them, and
        // the block ends them all before the rows are read back.
        Transaction tx(m_db);
        PreparedStatement insert(
            tx, QStringLiteral("INSERT INTO PREP (ID, NAME, SUMMA, D) VALUES (:ID, :N, :S, :D)"));
        // A text binds with its own length, a null with none: every run starts afresh.
        QCOMPARE(insert.execute({{"ID", 1},
                                 {"N", QStringLiteral("Длинное имя заказчика")},
                                 {"S", dec("12.34")},
                                 {"D", QDate(2026, 1, 2)}}),
                 1);
        // The short name after a long one would show leftovers of the first run. Empty braces
        // stand for NULL.
        QCOMPARE(insert.execute({{"ID", 2}, {"N", QStringLiteral("Я")}, {"S", 7}, {"D", {}}}), 1);
        QCOMPARE(insert.execute({{"ID", 3}, {"N", {}}, {"S", {}}, {"D", QDate(2026, 3, 4)}}), 1);
        // A refused row leaves the statement usable, as the next row shows.
        QCOMPARE(errorOf([&] {
                     insert.execute({{"ID", 1}, {"N", {}}, {"S", {}}, {"D", {}}});
                 }).kind(),
                 Kind::Server);
        // A prepared statement needs the full set of values in each run: N, S and D are not
        // carried over from the run before.
        QCOMPARE(errorOf([&] { insert.execute({{"ID", 4}}); }).kind(), Kind::Client);
        // The number 4 is still free, because the incomplete run above stored nothing.
        QCOMPARE(insert.execute({{"ID", 4}, {"N", QStringLiteral("ab")}, {"S", 1}, {"D", {}}}), 1);
        PreparedStatement update(tx, QStringLiteral("UPDATE PREP SET SUMMA = :S WHERE ID > :ID"));
        // IDs 3 and 4 are above 2, so two rows change and their SUMMA becomes 5. The next run,
        // with other values, matches none.
        QCOMPARE(update.execute({{"S", 5}, {"ID", 2}}), 2);
        QCOMPARE(update.execute({{"S", 6}, {"ID", 9}}), 0);
        // A query is refused when the statement is prepared, not when it is first run.
        QCOMPARE(
            errorOf([&] { PreparedStatement(tx, QStringLiteral("SELECT 1 FROM PREP")); }).kind(),
            Kind::Client);
        tx.commit();
        // The statement still exists here, but its transaction has ended, so running it is a
        // Client error.
        QCOMPARE(errorOf([&] { update.execute({{"S", 5}, {"ID", 2}}); }).kind(), Kind::Client);
    }
    const ResultSet rows = m_db.select(QStringLiteral("SELECT ID, NAME, SUMMA, D FROM PREP "
                                                      "ORDER BY ID"));
    QCOMPARE(rows.rows.size(), 4);
    QCOMPARE(rows.rows[0][1].toString(), QStringLiteral("Длинное имя заказчика"));
    QCOMPARE(rows.rows[0][2], dec("12.34"));
    QCOMPARE(rows.rows[0][3].toDate(), QDate(2026, 1, 2));
    QCOMPARE(rows.rows[1][1].toString(), QStringLiteral("Я"));
    QVERIFY(rows.rows[1][3].isNull());
    QVERIFY(rows.rows[2][1].isNull());
    // ID 3 was inserted with a NULL here; the 5.00 comes from the update.
    QCOMPARE(rows.rows[2][2], dec("5.00"));
    QCOMPARE(rows.rows[3][1].toString(), QStringLiteral("ab"));
}

void TestConnection::statementsAreFreed()
{
    // The monitoring table lists the statements held by this connection. The counting query is
    // itself one of them, but it adds the same amount to both counts.
    const QString count = QStringLiteral(
        "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    Transaction tx(m_db);
    const qlonglong before = m_db.select(tx, count).rows[0][0].toLongLong();
    // Each round takes three ways out: a query that succeeds, one the server refuses to prepare,
    // and one that is prepared but fails while its value is bound. A statement left behind on any
    // of them would add 100 to the count.
    for (int i = 0; i < 100; ++i) {
        m_db.select(tx, QStringLiteral("SELECT CAST(:I AS VARCHAR(9)) AS I FROM RDB$DATABASE"),
                    {{"I", QString::number(i)}});
        errorOf([&] { m_db.select(tx, QStringLiteral("SELECT NO_SUCH FROM RDB$DATABASE")); });
        errorOf([&] {
            m_db.select(tx, QStringLiteral("SELECT CAST(:V AS INTEGER) FROM RDB$DATABASE"),
                        {{"V", QStringLiteral("x")}});
        });
    }
    // Firebird freezes the monitoring tables at their first read in a transaction. Within tx the
    // second count would repeat the first, so it is taken in a new one.
    tx.commit();
    Transaction check(m_db);
    QCOMPARE(m_db.select(check, count).rows[0][0].toLongLong(), before);
}

void TestConnection::procedures()
{
    // The statement text is sent as it is: :A and :B in the body are the procedure's own
    // parameters, so no values are passed.
    m_db.execute(QStringLiteral("CREATE PROCEDURE P_ADD (A INTEGER, B DECIMAL(18,2)) RETURNS (S "
                                "DECIMAL(18,2), T VARCHAR(20)) "
                                "AS BEGIN S = :A + :B; T = 'сумма'; END"));
    m_db.execute(
        QStringLiteral("CREATE PROCEDURE P_ROWS (N INTEGER) RETURNS (I INTEGER) AS BEGIN I = 0; "
                       "WHILE (I < :N) DO BEGIN I = I + 1; SUSPEND; END END"));
    m_db.execute(QStringLiteral("CREATE TABLE PLOG (V INTEGER)"));
    m_db.execute(QStringLiteral(
        "CREATE PROCEDURE P_LOG (V INTEGER) AS BEGIN INSERT INTO PLOG VALUES (:V); END"));

    // Arguments are given by position here, not by name: 2 goes to A and 0.57 to B, which gives
    // 2.57.
    ResultSet rs = m_db.executeProcedure(QStringLiteral("P_ADD"), {2, dec("0.57")});
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.value(0, QStringLiteral("S")).value<Decimal>().toString(), QStringLiteral("2.57"));
    QCOMPARE(rs.value(0, QStringLiteral("T")).toString(), QStringLiteral("сумма"));

    // A selectable procedure executed gives its first SUSPEND; selected, all its rows.
    rs = m_db.executeProcedure(QStringLiteral("p_rows"), {3});
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.rows[0][0].toInt(), 1);
    rs = m_db.select(QStringLiteral("SELECT I FROM P_ROWS(:N)"), {{"N", 3}});
    QCOMPARE(rs.rows.size(), 3);
    QCOMPARE(rs.rows[2][0].toInt(), 3);

    // A procedure without output parameters gives no rows, not one empty row.
    rs = m_db.executeProcedure(QStringLiteral("P_LOG"), {7});
    QVERIFY(rs.rows.isEmpty());
    QCOMPARE(m_db.select(QStringLiteral("SELECT V FROM PLOG")).rows.size(), 1);
    {
        // The transaction is destroyed uncommitted at the end of the block, so the 8 is rolled
        // back and PLOG still holds one row.
        Transaction tx(m_db);
        m_db.executeProcedure(tx, QStringLiteral("P_LOG"), {8});
    }
    QCOMPARE(m_db.select(QStringLiteral("SELECT V FROM PLOG")).rows.size(), 1);
}

void TestConnection::procedureNameIsValidated()
{
    // SQL has no placeholder for an identifier, so the name needs a check of its own. Refused here
    // are a second statement, empty text, a leading digit, a space, quotes even around a name that
    // exists, and letters outside the Latin alphabet.
    for (const char *name :
         {"P_LOG(1); DELETE FROM PLOG", "", "1P", "P LOG", "\"P_LOG\"", "Процедура"}) {
        const DatabaseError e = errorOf([&] { m_db.executeProcedure(QString::fromUtf8(name)); });
        QCOMPARE(e.kind(), Kind::Client);
    }
    // A plain identifier passes the check and reaches the server.
    const DatabaseError unknown =
        errorOf([&] { m_db.executeProcedure(QStringLiteral("P_NO$SUCH_1")); });
    QCOMPARE(unknown.kind(), Kind::Server);
    // The server's answer repeats the name with its digit, underscore and dollar sign, which shows
    // that it arrived whole.
    QVERIFY(unknown.serverLines().contains(QStringLiteral("P_NO$SUCH_1")));
}

void TestConnection::serverErrors_data()
{
    // Each row expects the server's lines in full and in order. The statements all fail and so
    // leave the data made in serverErrors() as it was, which lets the rows run in any order.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("sqlCode");
    QTest::newRow("foreign key")
        << "INSERT INTO CHLD (ID, P_ID) VALUES (1, 5)"
        << QStringList{"violation of FOREIGN KEY constraint \"FK_CHLD_1\" on table \"CHLD\"",
                       "Foreign key reference target does not exist",
                       "Problematic key value is (\"P_ID\" = 5)"}
        << -530;
    // The parent with ID 1 is still used by the child row, so the same constraint is now broken
    // from the other side.
    QTest::newRow("foreign key on delete")
        << "DELETE FROM PRNT"
        << QStringList{"violation of FOREIGN KEY constraint \"FK_CHLD_1\" on table \"CHLD\"",
                       "Foreign key references are present for the record",
                       "Problematic key value is (\"ID\" = 1)"}
        << -530;
    QTest::newRow("primary key") << "INSERT INTO PRNT (ID, NAME) VALUES (1, 'x')"
                                 << QStringList{"violation of PRIMARY or UNIQUE KEY constraint "
                                                "\"PK_PRNT\" on table \"PRNT\"",
                                                "Problematic key value is (\"ID\" = 1)"}
                                 << -803;
    // The offending value is part of the server's text, so its Cyrillic letters must be decoded
    // correctly there too. ID 2 is new, so only the name clashes.
    QTest::newRow("unique cyrillic") << "INSERT INTO PRNT (ID, NAME) VALUES (2, 'Ёлка')"
                                     << QStringList{"violation of PRIMARY or UNIQUE KEY constraint "
                                                    "\"UNQ1_PRNT\" on table \"PRNT\"",
                                                    "Problematic key value is (\"NAME\" = 'Ёлка')"}
                                     << -803;
}

void TestConnection::serverErrors()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, lines);
    QFETCH(int, sqlCode);
    // This runs for each data row, but the tables are made just once. Checking here, and not
    // relying on the first row, also lets one row be run by itself.
    if (m_db.select(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PRNT'"))
            .isEmpty()) {
        m_db.execute(QStringLiteral(
            "CREATE TABLE PRNT (ID INTEGER NOT NULL, NAME VARCHAR(20), "
            "CONSTRAINT PK_PRNT PRIMARY KEY (ID), CONSTRAINT UNQ1_PRNT UNIQUE (NAME))"));
        m_db.execute(
            QStringLiteral("CREATE TABLE CHLD (ID INTEGER NOT NULL, P_ID INTEGER, "
                           "CONSTRAINT FK_CHLD_1 FOREIGN KEY (P_ID) REFERENCES PRNT (ID))"));
        m_db.execute(QStringLiteral("INSERT INTO PRNT VALUES (1, 'Ёлка')"));
        m_db.execute(QStringLiteral("INSERT INTO CHLD VALUES (1, 1)"));
    }
    const DatabaseError e = errorOf([&] { m_db.execute(sql); });
    QCOMPARE(e.kind(), Kind::Server);
    QCOMPARE(e.serverLines(), lines);
    // The prefix is written out in full, unlike in the other tests, so a change to its wording
    // shows up here.
    QCOMPARE(e.message(), QStringLiteral("Database Server Error: ") + lines.join(u'\n'));
    QCOMPARE(e.sqlCode(), sqlCode);
    // Firebird numbers its own errors from 335544321 upwards.
    QVERIFY(e.gdsCode() > 335544000);
}

void TestConnection::commitKeepsEveryError()
{
    // Columns added NOT NULL without a default to a table with rows are refused only at
    // commit, one error per column: more than the legacy status vector could carry, which cut
    // the list and put "<Missing arg #2 - possibly status vector overflow>" for the names.
    m_db.execute(QStringLiteral("CREATE TABLE NN_WORKSHOP_ORDERS (ID INTEGER)"));
    m_db.execute(QStringLiteral("INSERT INTO NN_WORKSHOP_ORDERS VALUES (1)"));
    QStringList columns;
    for (int i = 1; i <= 8; ++i)
        columns << QStringLiteral("NN_COLUMN_%1").arg(i);
    // All eight changes share one transaction, so that their errors come together at its commit.
    Transaction tx(m_db);
    for (const QString &c : std::as_const(columns))
        m_db.execute(
            tx, QStringLiteral("ALTER TABLE NN_WORKSHOP_ORDERS ADD %1 INTEGER NOT NULL").arg(c));
    const DatabaseError e = errorOf([&] { tx.commit(); });
    QCOMPARE(e.kind(), Kind::Server);
    QVERIFY2(e.message().startsWith(DatabaseError::serverPrefix()), qPrintable(e.message()));
    // Looking for each column by name shows that no error is missing from the list, the last one
    // included.
    for (const QString &c : std::as_const(columns))
        QVERIFY2(e.message().contains(QStringLiteral("Cannot make field %1 of table "
                                                     "NN_WORKSHOP_ORDERS NOT NULL")
                                          .arg(c)),
                 qPrintable(c + u'\n' + e.message()));
    QVERIFY2(!e.message().contains(QStringLiteral("overflow")), qPrintable(e.message()));
    QVERIFY2(!e.message().contains(QStringLiteral("Missing arg")), qPrintable(e.message()));
    // A failed commit leaves the transaction to be rolled back, and nothing of it stays.
    QVERIFY(tx.isActive());
    tx.rollback();
    QVERIFY(!tx.isActive());
    // Only ID is left, so the eight added columns are gone.
    QCOMPARE(m_db.select(QStringLiteral("SELECT * FROM NN_WORKSHOP_ORDERS")).columns.size(), 1);
}

void TestConnection::guardRollsBackUnlessCommitted()
{
    m_db.execute(QStringLiteral("CREATE TABLE TX (ID INTEGER)"));
    {
        Transaction tx(m_db);
        m_db.execute(tx, QStringLiteral("INSERT INTO TX VALUES (1)"));
        // The transaction sees its own uncommitted row, which shows that the insert did take
        // effect before it was undone.
        QCOMPARE(m_db.select(tx, QStringLiteral("SELECT ID FROM TX")).rows.size(), 1);
    }
    QVERIFY(m_db.select(QStringLiteral("SELECT ID FROM TX")).isEmpty());
    {
        Transaction tx(m_db);
        m_db.execute(tx, QStringLiteral("INSERT INTO TX VALUES (2)"));
        tx.commit();
        QVERIFY(!tx.isActive());
        // An ended transaction cannot be used again, neither for a statement nor, below, for
        // another commit.
        QCOMPARE(
            errorOf([&] { m_db.execute(tx, QStringLiteral("INSERT INTO TX VALUES (3)")); }).kind(),
            Kind::Client);
        QCOMPARE(errorOf([&] { tx.commit(); }).kind(), Kind::Client);
    }
    {
        Transaction tx(m_db);
        m_db.execute(tx, QStringLiteral("INSERT INTO TX VALUES (4)"));
        tx.rollback();
        tx.rollback(); // harmless once ended
    }
    // Row 2 alone is left: 1 and 4 were rolled back, and 3 was refused.
    const ResultSet rs = m_db.select(QStringLiteral("SELECT ID FROM TX"));
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.rows[0][0].toInt(), 2);
}

void TestConnection::closeRollsBackOpenTransactions()
{
    // A connection of its own, because closing the shared one would break the tests that follow.
    Connection c;
    c.open(paramsFor(m_path));
    c.execute(QStringLiteral("CREATE TABLE TX2 (ID INTEGER)"));
    Transaction tx(c);
    c.execute(tx, QStringLiteral("INSERT INTO TX2 VALUES (1)"));
    // The guard is still in scope and outlives the connection it was started on, so close() has to
    // mark it as ended.
    c.close();
    QVERIFY(!tx.isActive());
    // Read through the other connection, since c is closed. CREATE TABLE committed by itself, so
    // the table is there and only the row is gone.
    QVERIFY(m_db.select(QStringLiteral("SELECT ID FROM TX2")).isEmpty());
}

void TestConnection::readCommittedSeesOtherCommits()
{
    m_db.execute(QStringLiteral("CREATE TABLE RC (ID INTEGER)"));
    Connection other;
    other.open(paramsFor(m_path));
    Transaction tx(other);
    QVERIFY(other.select(tx, QStringLiteral("SELECT ID FROM RC")).isEmpty());
    m_db.execute(QStringLiteral("INSERT INTO RC VALUES (1)"));
    // The same transaction now sees a row committed after its first read. With snapshot isolation
    // it would still find the table empty.
    QCOMPARE(other.select(tx, QStringLiteral("SELECT ID FROM RC")).rows.size(), 1);
}

void TestConnection::lockConflictWaits()
{
    m_db.execute(QStringLiteral("CREATE TABLE LCK (ID INTEGER, V INTEGER)"));
    m_db.execute(QStringLiteral("INSERT INTO LCK VALUES (1, 0)"));
    Transaction holder(m_db);
    // The row stays locked until the holder ends, as long as this change is neither committed nor
    // rolled back.
    m_db.execute(holder, QStringLiteral("UPDATE LCK SET V = 1"));

    // Written by the worker while this thread reads it, hence atomic.
    std::atomic<bool> done = false;
    // This one needs no lock: the worker writes it, and it is read only after wait() has returned.
    QString failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            // The worker opens its own connection: two transactions have to compete here, and m_db
            // is in use by the other thread. The catch below is needed because an exception must
            // not leave the thread function.
            Connection other;
            other.open(paramsFor(m_path));
            other.execute(QStringLiteral("UPDATE LCK SET V = 2"));
        } catch (const DatabaseError &e) {
            failure = e.message();
        }
        done = true;
    }));
    // Whatever the outcome, release the row before joining the worker.
    const auto join = qScopeGuard([&] {
        // A failed check returns from the test early, and destroying a thread that still runs
        // would end the program. On the normal path both calls merely repeat what was done
        // already, without effect.
        holder.rollback();
        worker->wait();
    });
    worker->start();
    // The worker's update must wait for the holder, not fail at once.
    QTest::qWait(300);
    // 300 milliseconds after the start the worker must still be waiting; an update that failed at
    // once would have set the flag by now.
    QVERIFY(!done);
    holder.rollback();
    // The time limit turns a worker that never gets the lock into a failed check.
    QVERIFY(worker->wait(10000));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The holder's 1 was rolled back, so the 2 comes from the worker, whose update went on once
    // the row was released.
    QCOMPARE(m_db.select(QStringLiteral("SELECT V FROM LCK")).rows[0][0].toInt(), 2);
}

void TestConnection::splitScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // Statements come out without their terminator and without the white space around them.
    QTest::newRow("simple") << "CREATE TABLE A (X INT);\n\n  INSERT INTO A VALUES (1) ;"
                            << QStringList{"CREATE TABLE A (X INT)", "INSERT INTO A VALUES (1)"};
    QTest::newRow("literals") << "INSERT INTO A VALUES ('a;b^c', 'it''s;');"
                              << QStringList{"INSERT INTO A VALUES ('a;b^c', 'it''s;')"};
    // Comments between statements are dropped, and semicolons in them do not count. The next row
    // shows that a comment inside a statement is kept.
    QTest::newRow("comments between") << "/* head; */\n-- line; note\nSELECT 1 FROM R; -- tail;\n"
                                      << QStringList{"SELECT 1 FROM R"};
    QTest::newRow("comment inside")
        << "SELECT /* ; */ 1 -- ;\n FROM R;" << QStringList{"SELECT /* ; */ 1 -- ;\n FROM R"};
    QTest::newRow("quoted identifier")
        << "SELECT \"A;B\" FROM R;" << QStringList{"SELECT \"A;B\" FROM R"};
    // SET TERM changes the terminator and is not passed on as a statement. While ^ is in force,
    // semicolons in the body are plain text, and the ^ in the literal does not end the statement
    // either.
    QTest::newRow("set term") << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X = ';^'; END^\n"
                                 "SET TERM ; ^\nCOMMIT WORK;"
                              << QStringList{"CREATE PROCEDURE P AS BEGIN X = ';^'; END",
                                             "COMMIT WORK"};
    // A terminator may have more than one character, and the space in front of the new one's
    // partner is optional.
    QTest::newRow("set term lower case")
        << "set term !! ;\nselect 1 from r!!\nset term ;!!\nselect 2 from r;"
        << QStringList{"select 1 from r", "select 2 from r"};
    // Settings meant for the isql tool are left out, but SET GENERATOR is a real statement of the
    // server and has to stay.
    QTest::newRow("isql settings") << "SET SQL DIALECT 3;\nSET NAMES WIN1251;\nSET AUTODDL ON;\n"
                                      "SET GENERATOR G TO 5;"
                                   << QStringList{"SET GENERATOR G TO 5"};
    // The last statement counts even when nothing ends it.
    QTest::newRow("last without terminator") << "SELECT 1 FROM R;\nSELECT 2 FROM R\n"
                                             << QStringList{"SELECT 1 FROM R", "SELECT 2 FROM R"};
    QTest::newRow("empty statements") << ";;\n;" << QStringList{};
    QTest::newRow("only comments") << "/* a */ -- b" << QStringList{};
}

void TestConnection::splitScript()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    // The namespace is needed: inside the class, the bare name means this test slot and hides the
    // function.
    QCOMPARE(db::splitScript(script), statements);
}

void TestConnection::executeScriptBuildsSchema()
{
    const QString script = QStringLiteral(
        "SET SQL DIALECT 3;\n"
        "SET NAMES WIN1251;\n"
        "/* Справочник; цвета */\n"
        "CREATE DOMAIN DOM_SUMMA AS DECIMAL(18,2);\n"
        "CREATE TABLE SCOLOR (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), S DOM_SUMMA);\n"
        "CREATE GENERATOR GEN_SCOLOR_ID;\n"
        "COMMIT WORK;\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER SCOLOR_BI FOR SCOLOR ACTIVE BEFORE INSERT POSITION 0 AS\n"
        "BEGIN\n"
        "  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_SCOLOR_ID, 1); -- ключ; из генератора\n"
        "END^\n"
        "CREATE PROCEDURE GET_MAX_SCOLOR_ID RETURNS (MAX_ID INTEGER) AS\n"
        "BEGIN\n"
        "  SELECT MAX(ID) FROM SCOLOR INTO :MAX_ID;\n"
        "  SUSPEND;\n"
        "END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO SCOLOR (NAME, S) VALUES ('Красный; ^ тёмный', 1.50);\n"
        "INSERT INTO SCOLOR (NAME) VALUES ('Синий');\n"
        "COMMIT;\n");
    executeScript(m_db, script);
    const ResultSet rs = m_db.select(QStringLiteral("SELECT ID, NAME, S FROM SCOLOR ORDER BY ID"));
    QCOMPARE(rs.rows.size(), 2);
    // The script gave no IDs, so 1 and 2 come from the trigger and its generator. This shows that
    // the trigger arrived in one piece, with the semicolons in its body and its comment.
    QCOMPARE(rs.rows[0][0].toInt(), 1);
    QCOMPARE(rs.rows[0][1].toString(), QStringLiteral("Красный; ^ тёмный"));
    QCOMPARE(rs.rows[0][2].value<Decimal>(), Decimal(150, 2));
    QCOMPARE(m_db.executeProcedure(QStringLiteral("GET_MAX_SCOLOR_ID")).rows[0][0].toInt(), 2);

    // A failing statement stops the script; what ran before it stays.
    const DatabaseError e = errorOf([&] {
        executeScript(m_db, QStringLiteral("INSERT INTO SCOLOR (NAME) VALUES ('Белый');\n"
                                           "INSERT INTO NO_TABLE VALUES (1);\n"
                                           "INSERT INTO SCOLOR (NAME) VALUES ('Чёрный');"));
    });
    QCOMPARE(e.kind(), Kind::Server);
    // Two rows from the first script and the one before the failing statement; the one after it
    // never ran.
    QCOMPARE(m_db.select(QStringLiteral("SELECT ID FROM SCOLOR")).rows.size(), 3);
    // COMMIT is accepted in a script, as above, but ROLLBACK is refused.
    QCOMPARE(errorOf([&] { executeScript(m_db, QStringLiteral("ROLLBACK;")); }).kind(),
             Kind::Client);
}

void TestConnection::quoting()
{
    // Quotes are escaped by doubling them: apostrophes in literals, double quotes in identifiers.
    QCOMPARE(quoteLiteral(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    QCOMPARE(quoteLiteral(QString()), QStringLiteral("''"));
    QCOMPARE(quoteIdentifier(QStringLiteral("A\"B")), QStringLiteral("\"A\"\"B\""));
    // The text would end the literal, start another statement and comment out the rest if its
    // apostrophe were not doubled. It must come back from the server as plain data.
    const QString tricky = QStringLiteral("x'; DROP TABLE T; --");
    const ResultSet rs =
        m_db.select(QStringLiteral("SELECT %1 AS V FROM RDB$DATABASE").arg(quoteLiteral(tricky)));
    QCOMPARE(rs.rows[0][0].toString(), tricky);
}

void TestConnection::dropDatabase()
{
    const QString path = m_dir.filePath(QStringLiteral("drop.fdb"));
    Connection::createDatabase(paramsFor(path));
    Connection c;
    c.open(paramsFor(path));
    // Left open on purpose: dropping the database has to end the transactions of the connection.
    Transaction tx(c);
    c.dropDatabase();
    QVERIFY(!c.isOpen());
    QVERIFY(!tx.isActive());
    QVERIFY(!QFile::exists(path));
    // The connection is closed by now, so there is nothing left to drop.
    QCOMPARE(errorOf([&] { c.dropDatabase(); }).kind(), Kind::Client);
}

void TestConnection::cursorReadsRowByRow()
{
    m_db.execute(QStringLiteral("CREATE TABLE CUR (ID INTEGER NOT NULL PRIMARY KEY, "
                                "NAME VARCHAR(20), CODE CHAR(3), SUMMA DECIMAL(18,2), D DATE)"));
    // The character U+0098 corresponds to the byte that WIN1251 leaves unassigned; it must still
    // survive the way there and back.
    m_db.execute(QStringLiteral("INSERT INTO CUR VALUES (1, :N, 'АБ', 12.5, '2025-12-31')"),
                 {{"N", QStringLiteral("Ёлка \u0098 №1")}});
    m_db.execute(QStringLiteral("INSERT INTO CUR (ID) VALUES (2)"));
    const QString sql = QStringLiteral("SELECT * FROM CUR WHERE ID >= :FROM ORDER BY ID");
    // Read in the ordinary way first, to serve as the reference for the cursor.
    const ResultSet rs = m_db.select(sql, {{"FROM", 1}});

    Cursor cursor(m_db, sql, {{"FROM", 1}});
    QCOMPARE(cursor.columns().size(), rs.columns.size());
    QCOMPARE(cursor.columns().at(3).scale, 2);
    for (int r = 0; r < 2; ++r) {
        QVERIFY(cursor.next());
        for (int c = 0; c < rs.columns.size(); ++c)
            QCOMPARE(cursor.value(c), rs.rows[r][c]);
    }
    QVERIFY(!cursor.next());
    // Reading past the last row closes the cursor by itself.
    QVERIFY(!cursor.isOpen());
    QVERIFY(!cursor.next()); // the end stays the end

    // The raw reads give the same values without a QVariant.
    Cursor raw(m_db, sql, {{"FROM", 1}});
    QVERIFY(raw.next());
    // The raw reads go by column number, counted from 0.
    QCOMPARE(raw.integer(0), 1);
    QCOMPARE(Cursor::decode(raw.text(1)), QStringLiteral("Ёлка \u0098 №1"));
    QCOMPARE(Cursor::decode(raw.text(2)), QStringLiteral("АБ ")); // CHAR as stored
    // The unscaled integer: 12.5 in a column with two decimals is stored as 1250. The caller has
    // to apply the scale given in columns().
    QCOMPARE(raw.integer(3), 1250);
    QCOMPARE(raw.julianDay(4), QDate(2025, 12, 31).toJulianDay());
    QVERIFY(raw.next());
    // NULL is asked for separately, since the raw reads return plain values that have no way to
    // express it.
    QVERIFY(raw.isNull(1) && raw.isNull(4) && !raw.isNull(0));
    // A cursor may be closed before its end has been reached.
    raw.close();

    // Parameters bind as they do for select(): a text, a number in a text, a date.
    Cursor bound(m_db,
                 QStringLiteral("SELECT ID FROM CUR WHERE NAME = :N AND SUMMA = :S AND D = :D"),
                 {{"N", QStringLiteral("Ёлка \u0098 №1")},
                  {"S", QStringLiteral("12,50")},
                  {"D", QDate(2025, 12, 31)}});
    QVERIFY(bound.next());
    QCOMPARE(bound.integer(0), 1);
    QVERIFY(!bound.next());

    // In the caller's transaction the cursor sees what that transaction did.
    Transaction tx(m_db);
    m_db.execute(tx, QStringLiteral("INSERT INTO CUR (ID) VALUES (3)"));
    // Given a transaction in place of a connection, the cursor runs inside it: the count is 3,
    // with the uncommitted row, where other transactions would find 2.
    Cursor inside(tx, QStringLiteral("SELECT COUNT(*) FROM CUR"));
    QVERIFY(inside.next());
    QCOMPARE(inside.integer(0), 3);
    tx.rollback();

    // Other statements give their output parameters as the one row, as select() does.
    Transaction write(m_db);
    Cursor returning(write, QStringLiteral("INSERT INTO CUR (ID) VALUES (42) RETURNING ID"));
    QVERIFY(returning.next());
    QCOMPARE(returning.integer(0), 42);
    QVERIFY(!returning.next());
    write.rollback();
    // Statements that end a transaction are refused here as they are by execute(). The fragment
    // looked for is the Russian word for transactions.
    QVERIFY(errorOf([&] { Cursor(m_db, QStringLiteral("COMMIT")); })
                .message()
                .contains(QStringLiteral("транзакциями")));
}

void TestConnection::cursorEndsWithItsConnection()
{
    Connection other;
    other.open(paramsFor(m_path));
    // The system tables alone give many rows, so the cursor is still far from its end when the
    // connection goes.
    Cursor cursor(other, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS"));
    QVERIFY(cursor.next());
    other.close();
    QVERIFY(!cursor.isOpen());
    // Not the end of the rows: a reader must not take what it has for all of them.
    const DatabaseError e = errorOf([&] { cursor.next(); });
    QCOMPARE(e.kind(), Kind::Client);
    QVERIFY(e.message().contains(QStringLiteral("соединение")));
}

// Provides a main() with a QCoreApplication, which needs no display and still gives qWait() its
// event loop. The include below brings in the meta-object code, as the class with Q_OBJECT is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
