/*
 * Checks the rules behind editing directory records: numbering, required fields, e-mail, sorting,
 * nearest-match search, role presets, stored passwords and group parents. The tests are mostly
 * table-driven: a slot ending in _data fills named columns, and Qt Test then runs the slot of the
 * same name once per row, which fetches those columns by name and compares the rule's result with
 * the expected one. Code numbering and name ordering are checked against a real database, using
 * copies of one template that must exist before any test runs. The other tests work on values in
 * memory.
 */
#include "DirectoryTestDb.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "directories/DirectoryRules.h"
#include "directories/GroupRules.h"
#include "session/PasswordHash.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <algorithm>

using corv::data::CachedList;
using corv::data::FieldType;

class TestDirectoryRules : public QObject
{
    Q_OBJECT

    TemplateDatabase m_template;

private slots:
    // Qt Test runs this slot before all the others. If creating the template fails here, no test
    // runs, so the later copies can count on it.
    void initTestCase() { QVERIFY(m_template.create(false)); }

    void nextCode_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("next");
        QTest::newRow("empty table starts at 1") << QStringList() << 1;
        // The next code is the largest one plus one: with 3 and 41 stored the result is 42, and
        // the gap from 4 to 40 is not filled.
        QTest::newRow("largest 41 gives 42, free lower codes stay free")
            << QStringList{QStringLiteral("3"), QStringLiteral("41")} << 42;
        QTest::newRow("one record") << QStringList{QStringLiteral("1")} << 2;
    }
    void nextCode()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, next);
        // Each row asks for its own copy, because the expected numbers hold only when COLOR
        // contains nothing but that row's codes.
        const QString path = m_template.copy(QStringLiteral("nextcode.fdb"));
        QStringList inserts;
        // The marker %1 occurs twice and one arg() call fills both, so code 3 becomes VALUES (3,
        // 'c3').
        for (const QString &c : codes)
            inserts << QStringLiteral("INSERT INTO COLOR (ID, NAME) VALUES (%1, 'c%1')").arg(c);
        execSql(path, inserts);
        corv::db::Connection c;
        c.open(localParams(path));
        QCOMPARE(NextCode(c, QStringLiteral("GET_MAX_COLOR_ID")), next);
        c.close();
    }

    // The expected text is a heading, two carriage returns, then each missing label followed by
    // one carriage return. When nothing is missing the message is empty, which lets a caller use
    // it as the verdict too.
    void missingFieldsMessage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing missing") << "7"
                                         << "Красный" << QString();
        QTest::newRow("name missing") << "7"
                                      << ""
                                      << "Заполните поля:\r\rНаименование\r";
        QTest::newRow("spaces only count as missing") << "7"
                                                      << "   "
                                                      << "Заполните поля:\r\rНаименование\r";
        QTest::newRow("both, in the listed order") << ""
                                                   << ""
                                                   << "Заполните поля:\r\rКод\rНаименование\r";
    }
    void missingFieldsMessage()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Each pair holds a value and the label to show for it. The order of the pairs sets the
        // order of labels in the message.
        QCOMPARE(MissingFieldsMessage(
                     {{code, QStringLiteral("Код")}, {name, QStringLiteral("Наименование")}}),
                 message);
    }

    void plausibleEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("plain") << "ivanova@mail.ru" << true;
        QTest::newRow("dots and plus") << "anna.s+orders@shop.example.com" << true;
        QTest::newRow("Cyrillic domain") << "мастер@почта.рф" << true;
        QTest::newRow("no domain") << "ivanova@" << false;
        QTest::newRow("no top-level domain") << "ivanova@mail" << false;
        // The last label needs more than one character: "mail.r" is refused while "mail.ru"
        // passes.
        QTest::newRow("one-letter top-level domain") << "ivanova@mail.r" << false;
        QTest::newRow("no name") << "@mail.ru" << false;
        QTest::newRow("two at signs") << "ivanova@@mail.ru" << false;
        QTest::newRow("empty label") << "ivanova@mail..ru" << false;
        QTest::newRow("space inside") << "ivanova @mail.ru" << false;
        // Refused on two counts: there is no at sign, and there are spaces inside.
        QTest::newRow("phone typed in") << "+7 912 345-67-01" << false;
    }
    void plausibleEmail()
    {
        QFETCH(QString, email);
        QFETCH(bool, plausible);
        QCOMPARE(IsPlausibleEmail(email), plausible);
    }

    void sortedSql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sorted");
        QTest::newRow("one line") << "SELECT ID, NAME FROM COLOR ORDER BY ID"
                                  << "NAME"
                                  << "SELECT ID, NAME FROM COLOR ORDER BY NAME";
        // The text before the marker, with its line breaks and the twice-used parameter, must come
        // through unchanged, since the query still has to be run with that parameter.
        QTest::newRow("only the ORDER BY line changes")
            << "SELECT *\nFROM USLUGA\nWHERE\n    (GR_ID=:PAR_GR OR -1=:PAR_GR)\nORDER BY ID"
            << "NAME"
            << "SELECT *\nFROM USLUGA\nWHERE\n    (GR_ID=:PAR_GR OR -1=:PAR_GR)\nORDER BY NAME";
        // The whole tail is replaced, not just the first column: "NAME DESC, ID" becomes "PHONE",
        // so the direction and the second key are both dropped.
        QTest::newRow("anything after ORDER BY goes")
            << "SELECT ID FROM ZAKAZCH ORDER BY NAME DESC, ID"
            << "PHONE"
            << "SELECT ID FROM ZAKAZCH ORDER BY PHONE";
        // The search for the marker is case-sensitive. Without a match the statement comes back as
        // it was, with no error and no new sorting.
        QTest::newRow("lower-case order by is not the marker")
            << "SELECT ID FROM COLOR order by ID"
            << "NAME"
            << "SELECT ID FROM COLOR order by ID";
    }
    void sortedSql()
    {
        QFETCH(QString, sql);
        QFETCH(QString, field);
        QFETCH(QString, sorted);
        QCOMPARE(SortedSql(sql, field), sorted);
    }

    // The field name becomes part of the SQL text and cannot be bound as a parameter, so anything
    // other than a bare column name must raise AppError. That covers even "ID DESC", which would
    // be valid SQL after ORDER BY.
    void sortedSqlTakesOnlyColumnNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("a second statement") << "ID; DELETE FROM COLOR";
        QTest::newRow("an expression") << "ID DESC";
        QTest::newRow("empty") << "";
    }
    void sortedSqlTakesOnlyColumnNames()
    {
        QFETCH(QString, field);
        QVERIFY_THROWS_EXCEPTION(
            corv::AppError, SortedSql(QStringLiteral("SELECT ID FROM COLOR ORDER BY ID"), field));
    }

    /** The nearest match must agree with the order the database gives the same names. */
    void compareAgreesWithDatabaseOrder()
    {
        const QString path = m_template.copy(QStringLiteral("order.fdb"));
        // The names are chosen where orderings tend to differ: the letter Ё in both cases, the
        // same surname with a capital and a small first letter, a Latin name among Cyrillic ones,
        // and "Абрам" as a prefix of "Абрамов".
        const QStringList names{QStringLiteral("Ёлкин"),   QStringLiteral("ёжиков"),
                                QStringLiteral("Яковлев"), QStringLiteral("Абрамов"),
                                QStringLiteral("абрамов"), QStringLiteral("Petrov"),
                                QStringLiteral("Юрьев"),   QStringLiteral("Жуков"),
                                QStringLiteral("Абрам"),   QStringLiteral("Иванов")};
        QStringList inserts;
        // Codes run from 10 to 19, so the query's ID >= 10 condition picks exactly these records,
        // whatever lower codes the template may hold.
        for (int i = 0; i < names.size(); ++i)
            inserts << QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME) VALUES (%1, '%2')")
                           .arg(i + 10)
                           .arg(names[i]);
        execSql(path, inserts);
        corv::db::Connection c;
        c.open(localParams(path));
        const corv::db::ResultSet r =
            c.select(QStringLiteral("SELECT NAME FROM ZAKAZCH WHERE ID >= 10 ORDER BY NAME"));
        // The rows are already held in the result set, so the connection can be closed before they
        // are read.
        c.close();
        QStringList database;
        for (const QVariantList &row : r.rows)
            database << row.value(0).toString();
        QStringList ours = names;
        // std::sort needs a strict ordering, hence the test for below zero: names that compare
        // equal must give false in both directions.
        std::sort(ours.begin(), ours.end(),
                  [](const QString &a, const QString &b) { return CompareLikeDatabase(a, b) < 0; });
        QCOMPARE(ours, database);
        // Trailing spaces do not count in the comparison, so the padded name equals the plain one.
        QCOMPARE(CompareLikeDatabase(QStringLiteral("Абрам  "), QStringLiteral("Абрам")), 0);
    }

    // The expected record is the first one, in sort order, whose value is not below the typed
    // text. For example "Б" comes after "Абрамов" and before "Иванов", so it finds code 2.
    void nearestMatch_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id"); // -1: no record qualifies
        QTest::newRow("first letters") << "NAME"
                                       << "Пе" << 3;
        QTest::newRow("exact name") << "NAME"
                                    << "Иванов" << 2;
        QTest::newRow("between names") << "NAME"
                                       << "Б" << 2;
        // A small "и" sorts after every capital letter in the list, so no name is at or beyond it,
        // although "Иванов" begins with the same letter.
        QTest::newRow("small letters sort after capitals") << "NAME"
                                                           << "и" << -1;
        QTest::newRow("empty text: the first record") << "NAME"
                                                      << "" << 5;
        QTest::newRow("past the last") << "NAME"
                                       << "Я" << -1;
        // As numbers, 2, 3 and 5 are below 10, so 12 is found. Compared as text, "2" would already
        // follow "10" and code 2 would win.
        QTest::newRow("code as a number, not as text") << "ID"
                                                       << "10" << 12;
        QTest::newRow("code that is no number") << "ID"
                                                << "abc" << -1;
        // The record without a phone comes first and is passed over, "111" is below "2", and "222"
        // is the first value that is not.
        QTest::newRow("phone skips empty values") << "PHONE"
                                                  << "2" << 3;
        // The missing date is skipped and 1970 is too early, so the record dated 1985 is the
        // nearest.
        QTest::newRow("date") << "DTR"
                              << "01.01.1980" << 3;
    }
    void nearestMatch()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, id);
        CachedList list;
        corv::db::ResultSet rows;
        // The column types matter as much as the rows: the same kind of typed text has to be
        // compared as a number, a string or a date depending on the field.
        rows.columns = {{QStringLiteral("ID"), {}, {}, corv::db::SqlType::Integer},
                        {QStringLiteral("NAME"), {}, {}, corv::db::SqlType::VarChar},
                        {QStringLiteral("PHONE"), {}, {}, corv::db::SqlType::VarChar},
                        {QStringLiteral("DTR"), {}, {}, corv::db::SqlType::Date}};
        // In the order the database sorts the field asked for.
        const QList<QVariantList> byName{
            {5, QStringLiteral("Абрамов"), QVariant(), QVariant()},
            {2, QStringLiteral("Иванов"), QStringLiteral("111"), QDate(1970, 5, 1)},
            {3, QStringLiteral("Петров"), QStringLiteral("222"), QDate(1985, 1, 1)},
            {12, QStringLiteral("Сидоров"), QStringLiteral("333"), QDate(1990, 1, 1)}};
        rows.rows = byName;
        // Name order already suits these two fields: the record with neither phone nor date is
        // first, and both values then rise from row to row.
        if (field == QLatin1String("PHONE") || field == QLatin1String("DTR")) {
            // Nulls first, as the database orders them.
            rows.rows = {byName[0], byName[1], byName[2], byName[3]};
        } else if (field == QLatin1String("ID")) {
            // Reordered by code to 2, 3, 5, 12, because the search relies on rows sorted by the
            // field it looks in.
            rows.rows = {byName[1], byName[2], byName[0], byName[3]};
        }
        list.openFrom(rows);
        const int row = NearestMatchRow(list, field, text);
        // The search returns a row index, which is turned into a record code here. A negative
        // index means no match and must not be used to read a value.
        QCOMPARE(row < 0 ? -1 : list.valueAt(row, QStringLiteral("ID")).toInt(), id);
    }

    void rolePresets_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("rights");
        QTest::newRow("Приемщик") << 1 << "TTFFTTFFTF";
        QTest::newRow("Администратор") << 2 << "TTTTTTTTTT";
        QTest::newRow("no role") << 0 << "";
    }
    void rolePresets()
    {
        QFETCH(int, role);
        QFETCH(QString, rights);
        QCOMPARE(RolePreset(role).join(QString()), rights);
        // Ten columns match the ten letters of each preset above. Pinning the first and last names
        // catches a column added or moved at either end.
        QCOMPARE(RightsColumns().size(), 10);
        QCOMPARE(RightsColumns().first(), QStringLiteral("ZAK_VIEW"));
        QCOMPARE(RightsColumns().last(), QStringLiteral("DOSTUP_BOOKUSER"));
    }

    void passwordToStore_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("signsInWith"); // what the stored result accepts
        QTest::addColumn<bool>("kept");           // the stored value is kept as it was
        // Protected once while the table is built, so the rows using it start from the same stored
        // value.
        const QVariant hashed = ProtectPassword(QStringLiteral("старый"));
        QTest::newRow("typed over nothing") << QVariant() << "Новый1"
                                            << "Новый1" << false;
        QTest::newRow("typed over a protected one") << hashed << "Новый1"
                                                    << "Новый1" << false;
        // Leaving the field blank means no change: the old password still signs in and the stored
        // value must stay identical.
        QTest::newRow("untouched protected one is kept") << hashed << ""
                                                         << "старый" << true;
        // A clear value is replaced by a protected one even when nothing is typed. The user still
        // signs in with "secret", but the stored value is no longer equal to the old one.
        QTest::newRow("legacy clear value gets protected")
            << QVariant(QStringLiteral("secret")) << ""
            << "secret" << false;
        QTest::newRow("no password stays none") << QVariant() << ""
                                                << "" << true;
        QTest::newRow("empty password stays empty") << QVariant(QString(QLatin1String(""))) << ""
                                                    << "" << true;
    }
    void passwordToStore()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(QString, signsInWith);
        QFETCH(bool, kept);
        const QVariant result = PasswordToStore(stored, typed);
        // The result is judged by whether it accepts the password, not by comparing it with an
        // expected protected text.
        QVERIFY(CheckPassword(signsInWith, result));
        QCOMPARE(result == stored, kept);
        // Rows without a password skip these checks, as there is nothing to protect and an empty
        // string is contained in any text.
        if (!signsInWith.isEmpty()) {
            QVERIFY(IsProtectedPassword(result));
            QVERIFY(!result.toString().contains(signsInWith));
            // The added letter makes the attempt wrong even for a password that upper-casing would
            // leave unchanged.
            QVERIFY(!CheckPassword(signsInWith.toUpper() + QLatin1Char('x'), result));
        }
    }

    void groupParent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("parent");
        QTest::addColumn<QString>("message");
        // Messages are compared character by character, including the "\n\r" endings and the space
        // that opens the second line.
        const QString self = QStringLiteral("Родительской группой не может быть сама группа.\n\r"
                                            " Выберите другую родительскую группу.\n\r");
        const QString below =
            QStringLiteral("Родительской группой не может быть подгруппа этой группы.\n\r"
                           " Выберите другую родительскую группу.\n\r");
        const QString blank = QStringLiteral("Заполните поле \"Наименование группы\".\n\r");
        QTest::newRow("under another branch") << "Обувь" << 10 << 12 << QString();
        // Group 99 is not in the parent table, as for a group not saved yet, so no chain can lead
        // back to it.
        QTest::newRow("new group under a leaf") << "Новая" << 99 << 11 << QString();
        QTest::newRow("itself") << "Обувь" << 10 << 10 << self;
        QTest::newRow("its child") << "Обувь" << 10 << 11 << below;
        // The walk goes up from the chosen parent: 14 to 11 to 10, which is the group being
        // edited, so the choice is refused at any depth.
        QTest::newRow("its grandchild") << "Обувь" << 10 << 14 << below;
        // Problems are collected rather than stopping at the first, with the blank name reported
        // before the parent. A name of spaces counts as blank.
        QTest::newRow("blank and itself") << "  " << 10 << 10 << blank + self;
        // A chain that comes back on itself in the data ends the search.
        QTest::newRow("through a broken cycle") << "Обувь" << 10 << 20 << QString();
    }
    void groupParent()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(int, parent);
        QFETCH(QString, message);
        // Maps each group to its parent: 0 is the top with parent -1, 10 and 12 lie under it, 11
        // under 10, and 14 under 11. Groups 20 and 21 name each other, so a walk from 20 never
        // reaches the top and has to notice the repeat to end.
        const QHash<int, int> parentOf{{0, -1}, {10, 0},  {11, 10}, {14, 11},
                                       {12, 0}, {20, 21}, {21, 20}};
        QCOMPARE(GroupProblems(name, id, true, parent, parentOf), message);
    }
};

// Because the Q_OBJECT class is declared in a .cpp file, its generated moc code has to be included
// here, after the class.
CORV_TEST_MAIN(TestDirectoryRules)
#include "tst_directoryrules.moc"
