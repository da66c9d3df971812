/*
 * Checks that directory tables survive a trip through delimited text files, and that files which
 * can't be stored exactly are refused whole. The pure text functions are tested on strings. The
 * rest runs against a fresh copy of one template database: seed the table by SQL, open a cached
 * list on a connection, wrap it in an exchange part, export or import, close, then read the table
 * back through a separate connection and compare it as text. Tests are mostly data-driven, and an
 * empty expected text or row list often stands for "refused" or "accepted", depending on the
 * column. Copies and exchange files take their names from the test or data row, and some names are
 * reused and overwritten.
 */
#include "DirectoryTestDb.h"
#include "SmallDisk.h"
#include "core/AppError.h"
#include "core/CodePage.h"
#include "core/Decimal.h"
#include "data/CachedList.h"
#include "directories/DirectoryExchange.h"
#include "directories/LaterColumns.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using corv::data::CachedList;

namespace {

/** Every row of a table as text, in the order of its codes. */
QStringList tableRows(const QString &path, const QString &sql)
{
    // A connection of its own reads what is really stored in the database, not what the cached
    // list or the connection under test still holds. The result set is complete once select
    // returns, so the connection is closed before the rows are walked.
    corv::db::Connection c;
    c.open(localParams(path));
    const corv::db::ResultSet r = c.select(sql);
    c.close();
    QStringList rows;
    for (const QVariantList &row : r.rows) {
        QStringList values;
        // A null becomes "<null>" and an empty text stays empty, so "4||x" and "4|<null>|x"
        // compare as different. Decimals go through their own toString, which keeps the scale: a
        // stored price of one and a half reads "1.50".
        for (const QVariant &v : row)
            values << (!v.isValid() ? QStringLiteral("<null>")
                       : v.typeId() == qMetaTypeId<corv::Decimal>()
                           ? v.value<corv::Decimal>().toString()
                           : v.toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Replaces any earlier content; the data reaches the file when f goes out of scope. A failed open
// marks the test as failed but leaves only this helper, since QVERIFY returns from the function it
// stands in, so the calling test goes on.
void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives an empty array for a file that can't be opened, so a missing file and an empty one look
// alike here. Callers compare against content they expect to be there.
QByteArray readBytes(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One object serves the whole run: the template and the temporary directory are shared by its
// tests, while each database a test changes is a copy made from the template.
class TestDirectoryExchange : public QObject
{
    Q_OBJECT

    TemplateDatabase m_template;
    // Holds the exchange files and is removed with its contents when the object goes. Names such
    // as "lines.csv" are reused by successive data rows, each writing the file anew before reading
    // it.
    QTemporaryDir m_dir;

    /** An export/import list over `sql` storing into `table`, opened on `c`. */
    static std::unique_ptr<CachedList> openList(corv::db::Connection &c, const QString &sql,
                                                const QString &table)
    {
        // Connection, SQL and target table are set before open, which runs the query. The list
        // works through the connection it was given, so callers declare the connection first; C++
        // then destroys the list before the connection.
        auto l = std::make_unique<CachedList>();
        l->setConnection(&c);
        l->setSql(sql);
        l->setUpdateTable(table);
        l->open();
        return l;
    }

    // Selects every field of the list except the hidden ones. The part refers to the list by plain
    // pointer, so the caller's unique_ptr has to live as long as the part is used. `selected`
    // holds positions in `fieldNames`, not names, and can be narrowed afterwards, as the tree test
    // does.
    static ExchangePart part(CachedList *l, const QString &file, const QStringList &hidden = {})
    {
        ExchangePart p;
        p.list = l;
        p.fieldNames = ExchangeFieldNames(*l, hidden);
        p.selected = AllFields(p.fieldNames);
        p.fileName = file;
        return p;
    }

    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // Runs once before the other tests. If either check fails here, QtTest runs none of them,
        // so they can rely on the template and the directory.
        QVERIFY(m_template.create(false));
        QVERIFY(m_dir.isValid());
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows"); // values joined with '|', then ":line"
        QTest::newRow("plain lines, CR LF, CR and LF, final break adds nothing")
            << "1;a\r\n2;b\r3;c\n4;d\r\n"
            << QStringList{"1|a:1", "2|b:2", "3|c:3", "4|d:4"};
        QTest::newRow("quoted separator, doubled quote, line break inside")
            << "1;\"x;y\";\"say \"\"hi\"\"\"\r\n2;\"two\r\nlines\";z\r\n3;e"
            << QStringList{"1|x;y|say \"hi\":1", "2|two\r\nlines|z:2", "3|e:4"};
        QTest::newRow("older files: quotes inside plain values stay text")
            << "1;\"Ромашка\" ООО;x\r\n2;\"open;y\r\n3;a\"b"
            << QStringList{"1|\"Ромашка\" ООО|x:1", "2|\"open|y:2", "3|a\"b:3"};
        // Two separators make three values even when the last two are empty, hence "1||". A line
        // without a separator is still a record, with a single value.
        QTest::newRow("empty values and a line without separator")
            << "1;;\r\nword" << QStringList{"1||:1", "word:2"};
        QTest::newRow("empty file") << "" << QStringList{};
        // One value the export would never quote makes the whole file an older one: every
        // line is a row and the quotes of every line are text.
        QTest::newRow("older file with quotes that look like quoting")
            << "1;1;\"Рубин\"\r\n2;1;\"Сапоги\r\n3;1;Ключ 1/2\"\r\n4;1;Туфли\r\n"
            << QStringList{"1|1|\"Рубин\":1", "2|1|\"Сапоги:2", "3|1|Ключ 1/2\":3", "4|1|Туфли:4"};
        QTest::newRow("quoting broken only near the end: the whole file is older text")
            << "1;\"a;b\"\r\n\r\n2;\"Сапоги\r\n"
            << QStringList{"1|\"a|b\":1", "2|\"Сапоги:3"};
        QTest::newRow("blank lines are no rows, the lines keep their numbers")
            << "1;a\r\n  \r\n\r\n2;\"x;y\"" << QStringList{"1|a:1", "2|x;y:4"};
        QTest::newRow("a quoted value without separator or quote is older text")
            << "1;\"Рубин\"" << QStringList{"1|\"Рубин\":1"};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QStringList got;
        // Values and starting line are folded into one string per record, so a wrong split and a
        // wrong line number both show up in the same comparison.
        for (const ExchangeRecord &r : ParseExchangeText(text, QLatin1Char(';')))
            got << r.values.join(QLatin1Char('|')) + QStringLiteral(":%1").arg(r.line);
        QCOMPARE(got, rows);
    }

    void lineQuotesOnlyWhatNeedsIt()
    {
        // One value for each case: plain, holding the separator, holding a quote, holding a line
        // break, empty, and starting with a quote. Quotes inside are doubled and the whole is
        // wrapped, so q"x becomes "q""x". The empty value is written as nothing, because no
        // position is given as an empty text here.
        const QStringList values{"plain", "a;b", "q\"x", "two\r\nlines", "", "\"lead"};
        const QString line = ExchangeLine(values, QLatin1Char(';'));
        QCOMPARE(line, QStringLiteral("plain;\"a;b\";\"q\"\"x\";\"two\r\nlines\";;\"\"\"lead\""));
        // value(0) yields a default record when nothing was parsed, so a failure shows as a
        // mismatch instead of an out-of-range stop.
        QCOMPARE(ParseExchangeText(line, QLatin1Char(';')).value(0).values, values);
        // Only one value: no separator at all.
        QCOMPARE(ExchangeLine({"Красный"}, QLatin1Char(';')), QStringLiteral("Красный"));
        // An empty text is "", a null nothing; both read back as they were written.
        const QString empties = ExchangeLine({"1", "", ""}, QLatin1Char(';'), {1});
        // The last argument names the positions whose empty value is an empty text, not a null.
        // Position 1 is listed and gets two quotes; position 2 is not and gets nothing.
        QCOMPARE(empties, QStringLiteral("1;\"\";"));
        const ExchangeRecord r = ParseExchangeText(empties, QLatin1Char(';')).value(0);
        QCOMPARE(r.values, QStringList({"1", "", ""}));
        // Both empty values parse to the same empty string, so `values` alone can't tell a null
        // from an empty text. `emptyTexts` carries that difference to the import.
        QCOMPARE(r.emptyTexts, QList<int>{1});
        // In a file the quoting rule does not apply to, "" is two quotes of text.
        const ExchangeRecord old = ParseExchangeText("1;\"\";\"Рубин\"", QLatin1Char(';')).value(0);
        // The last value is quoted without need, which marks the line as older text. The two
        // quotes in the middle are then two ordinary characters, and no position may be reported
        // as an empty text.
        QCOMPARE(old.values, QStringList({"1", "\"\"", "\"Рубин\""}));
        QVERIFY(old.emptyTexts.isEmpty());
    }

    /** Export, empty the table, import: the same rows and codes come back. */
    void roundTripFlat_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("seed");
        // The seeds carry the characters that matter to the format: one name holds the separator,
        // the other holds quotes. A writer that failed to quote either would change the row on the
        // way back.
        QTest::newRow("colours") << "COLOR"
                                 << "SELECT ID, NAME FROM COLOR ORDER BY ID"
                                 << QStringList{"INSERT INTO COLOR VALUES (3, 'Синий; тёмный')",
                                                "INSERT INTO COLOR VALUES (7, 'Цвет \"морской\"')"};
        QTest::newRow("materials") << "MATERIAL"
                                   << "SELECT ID, NAME FROM MATERIAL ORDER BY ID"
                                   << QStringList{"INSERT INTO MATERIAL VALUES (1, 'Кожа')"};
        // ASCII_CHAR(13) and ASCII_CHAR(10) put a real CR LF inside the stored text, so the
        // exported record spans two lines and the import has to join them again.
        QTest::newRow("remarks") << "COMMENT"
                                 << "SELECT ID, NAME FROM COMMENT ORDER BY ID"
                                 << QStringList{"INSERT INTO COMMENT VALUES (2, 'строка 1' || "
                                                "ASCII_CHAR(13) || ASCII_CHAR(10) || 'строка 2')"};
        QTest::newRow("customers")
            << "ZAKAZCH"
            << "SELECT ID, NAME, ADRES, PHONE, DTR, EMAIL, NOTIFY_OK FROM ZAKAZCH ORDER BY ID"
            << QStringList{"INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR, EMAIL, NOTIFY_OK) "
                           "VALUES (4, 'ООО \"Ромашка\"; филиал', 'ул. Мира, 1', NULL, "
                           "'2020-03-01', 'info@romashka.ru', 1)",
                           "INSERT INTO ZAKAZCH (ID, NAME) VALUES (9, 'Иванов')",
                           // An empty address stays empty, a missing phone stays null.
                           "INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE) VALUES (11, 'Петров', "
                           "'', NULL)"};
    }
    void roundTripFlat()
    {
        QFETCH(QString, table);
        QFETCH(QString, sql);
        QFETCH(QStringList, seed);
        const QString path = m_template.copy(QStringLiteral("rt_%1.fdb").arg(table));
        // The delete comes first because the template may already hold rows in this table, and the
        // counts below are compared with the number of seeds alone.
        execSql(path, QStringList{"DELETE FROM " + table} + seed);
        const QStringList before = tableRows(path, sql);
        corv::db::Connection c;
        c.open(localParams(path));
        {
            // The block ends the list and its part before the table is emptied. The import below
            // then opens a new list over the empty table, so no row can come from the one that was
            // exported.
            auto l = openList(c, sql, table);
            QList<ExchangePart> parts{part(l.get(), file(table + ".csv"))};
            QVERIFY(ExportParts(parts, QLatin1Char(';')));
            QCOMPARE(parts[0].count, seed.size());
            // The last record ends with a line break too, which the parser must not turn into an
            // extra record.
            QVERIFY(readBytes(parts[0].fileName).endsWith("\r\n"));
        }
        c.execute("DELETE FROM " + table);
        {
            auto l = openList(c, sql, table);
            QList<ExchangePart> parts{part(l.get(), file(table + ".csv"))};
            QCOMPARE(ImportParts(c, parts, QLatin1Char(';')).outcome, ImportOutcome::Done);
            QCOMPARE(parts[0].count, seed.size());
        }
        c.close();
        QCOMPARE(tableRows(path, sql), before);
    }

    /**
     * Files written before the customers had an e-mail and a consent still import, the
     * table's defaults filling those; a file short of any other column is still refused.
     */
    void olderCustomerFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("rows"); // empty: refused
        // Five values a line match ID, NAME, ADRES, PHONE and DTR; for instance "5;Petrov;;+7
        // 900;" has four separators. EMAIL and NOTIFY_OK are missing from the file, so the
        // expected null and 0 come from the table.
        QTest::newRow("without e-mail and consent")
            << QByteArray("5;Petrov;;+7 900;\r\n\r\n6;Sidorova;;;\r\n")
            << QStringList{"5|Petrov|<null>|+7 900|<null>|<null>|0",
                           "6|Sidorova|<null>|<null>|<null>|<null>|0"};
        QTest::newRow("without the consent")
            << QByteArray("5;Petrov;;;;petrov@mail.ru\r\n")
            << QStringList{"5|Petrov|<null>|<null>|<null>|petrov@mail.ru|0"};
        QTest::newRow("as written now")
            << QByteArray("5;Petrov;;;;petrov@mail.ru;1\r\n")
            << QStringList{"5|Petrov|<null>|<null>|<null>|petrov@mail.ru|1"};
        // Four values leave DTR out as well, which is not among the columns that may be absent.
        // The next row mixes five and seven values, so no one set of columns fits the whole file.
        QTest::newRow("short of the birth date too")
            << QByteArray("5;Petrov;;\r\n") << QStringList();
        QTest::newRow("rows of different widths")
            << QByteArray("5;Petrov;;;\r\n6;Sidorova;;;;s@mail.ru;1\r\n") << QStringList();
    }
    void olderCustomerFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, rows);
        // ID > 1 leaves out the first customer that the database already has. Both the list and
        // the final comparison use this SQL, so only rows from the file can appear.
        const QString sql =
            QStringLiteral("SELECT ID, NAME, ADRES, PHONE, DTR, EMAIL, NOTIFY_OK FROM ZAKAZCH "
                           "WHERE ID > 1 ORDER BY ID");
        const QString path = m_template.copy(QStringLiteral("older.fdb"));
        const QString name = file(QStringLiteral("older.csv"));
        writeBytes(name, text);
        corv::db::Connection c;
        c.open(localParams(path));
        {
            auto l = openList(c, sql, QStringLiteral("ZAKAZCH"));
            QList<ExchangePart> parts{part(l.get(), name)};
            // Has to come after the file is written and before the import, because the values in
            // the file decide which of the two columns the part does without. The names are given
            // in the order in which they close the line.
            LeaveOutLaterColumns(parts[0], {QStringLiteral("EMAIL"), QStringLiteral("NOTIFY_OK")},
                                 QLatin1Char(';'));
            if (rows.isEmpty()) {
                QVERIFY_THROWS_EXCEPTION(corv::AppError, ImportParts(c, parts, QLatin1Char(';')));
            } else {
                QCOMPARE(ImportParts(c, parts, QLatin1Char(';')).outcome, ImportOutcome::Done);
            }
        }
        c.close();
        // Serves both outcomes: for a refused file `rows` is empty, so this also proves that
        // nothing was stored.
        QCOMPARE(tableRows(path, sql), rows);
    }

    /** Operators: the password is neither offered nor written; rights are "T"/"F" only. */
    void operators()
    {
        const QString path = m_template.copy(QStringLiteral("operators.fdb"));
        const QString cols = "ID, FIO, ROLE_ID, ZAK_VIEW, ZAK_INSERT, ZAK_EDIT, ZAK_DELETE, "
                             "SKL_VIEW, SKL_INSERT, SKL_EDIT, SKL_DELETE, DOSTUP_BOOK, "
                             "DOSTUP_BOOKUSER";
        // mid(9) cuts "ID, FIO, " (4 + 5 characters) off the front of `cols`, so the rest starts
        // at ROLE_ID and PASSWD can be put in between. Changing the first two names of `cols`
        // means changing the 9 as well, here and in the insert below.
        const QString sql =
            "SELECT ID, FIO, PASSWD, " + cols.mid(9) + " FROM PRIEMSCHIK ORDER BY ID";
        execSql(
            path,
            {"DELETE FROM PRIEMSCHIK",
             "INSERT INTO PRIEMSCHIK (ID, FIO, PASSWD, " + cols.mid(9) +
                 ") VALUES (5, 'Петров', 'SECRET1', 2, 'T','T','T','T','T','T','T','T','T','T')"});
        // Taken without PASSWD, because the import can't bring the password back and the rows
        // would otherwise differ by design.
        const QStringList before =
            tableRows(path, "SELECT " + cols + " FROM PRIEMSCHIK ORDER BY ID");
        corv::db::Connection c;
        c.open(localParams(path));
        const QStringList rights{"ZAK_VIEW",    "ZAK_INSERT",     "ZAK_EDIT", "ZAK_DELETE",
                                 "SKL_VIEW",    "SKL_INSERT",     "SKL_EDIT", "SKL_DELETE",
                                 "DOSTUP_BOOK", "DOSTUP_BOOKUSER"};
        {
            auto l = openList(c, sql, "PRIEMSCHIK");
            // The list itself does select PASSWD; only the part hides it. That is what the two
            // checks below prove: the field is not offered, and its value is nowhere in the bytes
            // of the file.
            QList<ExchangePart> parts{part(l.get(), file("op.csv"), {"PASSWD"})};
            QVERIFY(!parts[0].fieldNames.contains("PASSWD"));
            QVERIFY(ExportParts(parts, QLatin1Char(';')));
            QVERIFY(!readBytes(file("op.csv")).contains("SECRET1"));
        }
        c.execute("DELETE FROM PRIEMSCHIK");
        {
            auto l = openList(c, sql, "PRIEMSCHIK");
            QList<ExchangePart> parts{part(l.get(), file("op.csv"), {"PASSWD"})};
            parts[0].flagColumns = rights;
            QCOMPARE(ImportParts(c, parts, QLatin1Char(';')).outcome, ImportOutcome::Done);
        }
        QCOMPARE(tableRows(path, "SELECT " + cols + " FROM PRIEMSCHIK ORDER BY ID"), before);
        // The column is null after the import, not an empty text or the old password: a field that
        // is hidden from the part is left unset in the new rows.
        QCOMPARE(tableRows(path, "SELECT PASSWD FROM PRIEMSCHIK"), QStringList{"<null>"});

        // A right that is not "T" or "F" is refused with its line; nothing is stored.
        writeBytes(file("opbad.csv"), corv::toCp1251("6;Сидоров;1;T;T;T;T;T;T;T;T;T;F\r\n"
                                                     "7;Козлов;1;T;T;да;T;T;T;T;T;T;F\r\n"));
        c.execute("DELETE FROM PRIEMSCHIK");
        auto l = openList(c, sql, "PRIEMSCHIK");
        QList<ExchangePart> parts{part(l.get(), file("opbad.csv"), {"PASSWD"})};
        parts[0].flagColumns = rights;
        try {
            // Must throw. QFAIL is reached only if it returns, and it leaves the test at once.
            ImportParts(c, parts, QLatin1Char(';'));
            QFAIL("a right \"да\" was accepted");
        } catch (const corv::AppError &e) {
            // The fields are ID, FIO, ROLE_ID and then the rights, so the sixth value on a line is
            // the third right, ZAK_EDIT. The message gives positions counted from 1.
            QVERIFY2(e.message().contains("строка 2, столбец 6 («ZAK_EDIT»)"),
                     qPrintable(e.message()));
        }
        QCOMPARE(l->recordCount(), 0);
        c.close();
        QCOMPARE(tableRows(path, "SELECT ID FROM PRIEMSCHIK"), QStringList{});
    }

    /** UTF-8 with or without its mark reads as text; a file in no code page is refused. */
    void codePages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // empty: refused
        const QString name = QStringLiteral("1;Товар один;Ёлка");
        QTest::newRow("Windows-1251") << corv::toCp1251(name) << name;
        QTest::newRow("UTF-8") << name.toUtf8() << name;
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + name.toUtf8() << name;
        QTest::newRow("ASCII") << QByteArray("1;abc") << QStringLiteral("1;abc");
        // The literal is split after the mark because a hex escape takes as many hex digits as
        // follow, and the "1" would become part of it. The length 6 is given since the text holds
        // zero bytes, at which a plain C string would end: 2 for the mark and 2 for each of the
        // two characters.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                              "1\0;\0",
                                              6)
                                << QString();
        // Without the mark these 8 bytes are the ASCII codes of "1;ab" with a zero after each, so
        // the zero bytes are all that tells this file from plain ASCII.
        QTest::newRow("UTF-16 without its mark") << QByteArray("1\0;\0a\0b\0", 8) << QString();
        // The mark promises UTF-8 but the Cyrillic bytes after it are not valid UTF-8. Such a file
        // must be refused and not read as Windows-1251, which would turn the mark itself into
        // text.
        QTest::newRow("UTF-8 mark, then 1251")
            << QByteArray("\xEF\xBB\xBF") + corv::toCp1251(name) << QString();
    }
    void codePages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // An empty expected text stands for a refusal, so an empty file can't be described by this
        // table. The refusal has to name the file as passed in, since that is all the user sees.
        if (text.isEmpty()) {
            try {
                DecodeExchangeFile(bytes, QStringLiteral("f.csv"));
                QFAIL("a file in no code page was read");
            } catch (const corv::AppError &e) {
                QVERIFY2(e.message().startsWith("Файл f.csv не в кодировке"),
                         qPrintable(e.message()));
            }
            return;
        }
        QCOMPARE(DecodeExchangeFile(bytes, QStringLiteral("f.csv")), text);
    }

    /** The import reads a file's values the same in every code page and with any separator. */
    void importReadsEveryCodePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("separator");
        // The quoted value holds the separator and doubled quotes at once. Its last three quotes
        // are one doubled quote and the closing one, so the stored name ends in a single quote.
        const QString line = QStringLiteral("5;\"Ёлка «зимняя»; \"\"синяя\"\"\"\r\n6;Б\r\n");
        QTest::newRow("Windows-1251") << corv::toCp1251(line) << ";";
        QTest::newRow("UTF-8") << line.toUtf8() << ";";
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + line.toUtf8() << ";";
        // Only the separators after the codes are replaced; the semicolon inside the quoted name
        // stays and is now ordinary text. The value still needs its quotes because it holds
        // quotes. The new separator takes two bytes in UTF-8, so lines have to be split after
        // decoding, not by bytes.
        QString other = line;
        other.replace(QStringLiteral("5;"), QStringLiteral("5¦"))
            .replace(QStringLiteral("6;"), QStringLiteral("6¦"));
        QTest::newRow("a separator beyond ASCII") << other.toUtf8() << "¦";
    }
    void importReadsEveryCodePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, separator);
        const QString path =
            m_template.copy(QStringLiteral("cp_%1.fdb").arg(QTest::currentDataTag()));
        execSql(path, {"DELETE FROM COLOR"});
        writeBytes(file("cp.csv"), bytes);
        corv::db::Connection c;
        c.open(localParams(path));
        {
            auto l = openList(c, "SELECT ID, NAME FROM COLOR ORDER BY ID", "COLOR");
            QList<ExchangePart> parts{part(l.get(), file("cp.csv"))};
            QCOMPARE(ImportParts(c, parts, separator.at(0)).outcome, ImportOutcome::Done);
        }
        c.close();
        QCOMPARE(
            tableRows(path, "SELECT ID, NAME FROM COLOR ORDER BY ID"),
            QStringList({QStringLiteral("5|Ёлка «зимняя»; \"синяя\""), QStringLiteral("6|Б")}));
    }

    void previewShowsTheFirstLinesDecoded()
    {
        const QString name = file(QStringLiteral("preview.csv"));
        QByteArray text;
        // Seven lines are more than the two asked for below, so the preview really has to cut. Its
        // lines are joined with a bare LF and no break follows the last one.
        for (int i = 1; i <= 7; ++i)
            text += QStringLiteral("%1;Товар %1\r\n").arg(i).toUtf8();
        writeBytes(name, text);
        QCOMPARE(ExchangePreview(name, 2), QStringLiteral("1;Товар 1\n2;Товар 2"));
        writeBytes(name, QByteArray("\xFF\xFE"
                                    "1\0",
                                    4));
        // The preview reports an undecodable file by returning the message as its text, where the
        // import throws. A file that does not exist gives an empty preview and no message.
        QVERIFY(ExchangePreview(name).startsWith(QStringLiteral("Файл ")));
        QCOMPARE(ExchangePreview(file(QStringLiteral("none.csv"))), QString());
    }

    void separatorsThatCannotRoundTrip()
    {
        // The result is the reason for refusing, so an empty text means the separator is accepted.
        // The quote can't serve as one because it already marks quoted values.
        QVERIFY(!SeparatorRefusal(QLatin1Char('"')).isEmpty());
        QVERIFY(SeparatorRefusal(QLatin1Char(';')).isEmpty());
        QVERIFY(SeparatorRefusal(QLatin1Char(',')).isEmpty());
    }

    /**
     * A line that could only be stored changed, or not at all, is refused with its file, line,
     * column and field; nothing of the file is stored. Blank lines are skipped.
     */
    void refusedLines_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::addColumn<QString>("stored");  // the table afterwards, rows joined by ' '
        const QString customers = "SELECT ID, NAME, ADRES, PHONE, DTR FROM ZAKAZCH ORDER BY ID";
        const QString goods = "SELECT ID, GR_ID, NAME, CENA FROM TOVAR ORDER BY ID";
        QTest::newRow("blank lines skipped")
            << customers << "ZAKAZCH"
            << "\r\n5;Пятый;;;\r\n   \r\n6;Шестой;;;\r\n\r\n"
            << QString() << "5|Пятый|<null>|<null>|<null> 6|Шестой|<null>|<null>|<null>";
        QTest::newRow("too few values")
            << customers << "ZAKAZCH"
            << "5;Пятый;;;\r\n6;Шестой\r\n"
            << "строка 2: значений в строке 2, а выбрано полей 5" << QString();
        QTest::newRow("too many values")
            << customers << "ZAKAZCH"
            << "5;Пятый;;;;лишнее\r\n"
            << "строка 1: значений в строке 6, а выбрано полей 5" << QString();
        QTest::newRow("letters in a code") << customers << "ZAKAZCH"
                                           << "5;Пятый;;;\r\nx;Икс;;;\r\n"
                                           << "строка 2, столбец 1 («ID»)" << QString();
        // The carriage return in the expected text is part of the message: it stands between the
        // place (line, column, field) and the reason. Later rows check it the same way.
        QTest::newRow("a required value empty")
            << customers << "ZAKAZCH"
            << "5;;;;\r\n"
            << "строка 1, столбец 2 («NAME»):\rзначение обязательно" << QString();
        // The zero character is added as a QChar, since one inside a plain literal would end the
        // text when it is turned into a QString.
        QTest::newRow("NUL in a text")
            << customers << "ZAKAZCH"
            << QStringLiteral("5;Пя") + QChar(0) + QStringLiteral("тый;;;")
            << "строка 1, столбец 2 («NAME»):\rв значении есть нулевой" << QString();
        QTest::newRow("a code twice")
            << customers << "ZAKAZCH"
            << "5;А;;;\r\n6;Б;;;\r\n5;В;;;\r\n"
            << "строка 3, столбец 1 («ID»):\rкод 5 уже был в строке 1" << QString();
        // Codes far beyond those seen so far are kept apart from the dense ones, and found
        // also once the dense ones have grown past them.
        QString spread = "70000;А;;;\r\n";
        for (int id = 1; id <= 1200; ++id)
            spread += QStringLiteral("%1;Н;;;\r\n").arg(id);
        QTest::newRow("a far code twice, the near ones grown past it")
            << customers << "ZAKAZCH" << spread + "70001;Б;;;\r\n70000;В;;;\r\n"
            << "строка 1203, столбец 1 («ID»):\rкод 70000 уже был в строке 1" << QString();
        QTest::newRow("a negative and a huge code twice")
            << customers << "ZAKAZCH"
            << "-3;А;;;\r\n2000000000;Б;;;\r\n-3;В;;;\r\n"
            << "строка 3, столбец 1 («ID»):\rкод -3 уже был в строке 1" << QString();
        // The file has a decimal comma and three decimals for a column with two. 1,500 loses
        // nothing when stored as 1.50 and is accepted, while 1,005 below would have to be rounded
        // and is refused.
        QTest::newRow("money exact with more zeros") << goods << "TOVAR"
                                                     << "5;0;Клей;1,500\r\n"
                                                     << QString() << "5|0|Клей|1.50";
        QTest::newRow("money with a third decimal")
            << goods << "TOVAR"
            << "5;0;Клей;1,005\r\n"
            << "строка 1, столбец 4 («CENA»):\rв числе «1,005» больше знаков" << QString();
        QTest::newRow("money with four decimals") << goods << "TOVAR"
                                                  << "5;0;Клей;2,9999\r\n"
                                                  << "в числе «2,9999»" << QString();
        QTest::newRow("negative price")
            << goods << "TOVAR"
            << "5;0;Клей;-1\r\n"
            << "строка 1, столбец 4 («CENA»):\rотрицательное значение «-1»" << QString();
        // Blank lines are no rows, so this file counts as empty. It is refused instead of ending
        // as an import of zero rows.
        QTest::newRow("empty file") << customers << "ZAKAZCH"
                                    << "\r\n\r\n"
                                    << "пуст: импортировать нечего" << QString();
    }
    void refusedLines()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        const QString path =
            m_template.copy(QStringLiteral("lines_%1.fdb").arg(QTest::currentDataTag()));
        execSql(path, {"DELETE FROM " + table});
        const QString name = file(QStringLiteral("lines.csv"));
        writeBytes(name, corv::toCp1251(text));
        corv::db::Connection c;
        c.open(localParams(path));
        auto l = openList(c, sql, table);
        QList<ExchangePart> parts{part(l.get(), name)};
        // Set for every data row, also where the list has no CENA. The customer rows show that
        // naming a field the part lacks does not hinder the import.
        parts[0].nonNegative = QStringList{"CENA"};
        // One body covers both outcomes. If the import returns, the row must expect no refusal; if
        // it throws, the row must expect one, and the message must start with the file and contain
        // the expected text. Neither branch can pass by accident for the other kind of row.
        try {
            QCOMPARE(ImportParts(c, parts, QLatin1Char(';')).outcome, ImportOutcome::Done);
            QVERIFY2(refusal.isEmpty(), "the file was stored");
        } catch (const corv::AppError &e) {
            QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal) &&
                         e.message().startsWith(QStringLiteral("Файл ") + name),
                     qPrintable(e.message()));
            QCOMPARE(l->recordCount(), 0);
        }
        c.close();
        // A refused row leaves `stored` empty, which equals the join of no rows, so this line also
        // checks that nothing stayed in the table.
        QCOMPARE(tableRows(path, sql).join(QLatin1Char(' ')), stored);
    }

    /**
     * A row whose code exists is refused, skipped or replaced as chosen; the first customer,
     * which every database has, is skipped unless replacing was chosen.
     */
    void existingCodes_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("added");
        QTest::newRow("refuse") << int(ExistingCodes::Refuse)
                                << "строка 3, столбец 1 («ID»):\rзапись с кодом 2 уже есть"
                                << "1|Частное лицо 2|Старый" << 0;
        QTest::newRow("refuse, without the existing 2")
            << int(ExistingCodes::Refuse) << QString() << "1|Частное лицо 3|Новый" << 1;
        QTest::newRow("skip") << int(ExistingCodes::Skip) << QString()
                              << "1|Частное лицо 2|Старый 3|Новый" << 1;
        // Codes 1 and 2 are overwritten and 3 is new, yet 1 is expected: the part's count covers
        // added rows and not replaced ones.
        QTest::newRow("replace") << int(ExistingCodes::Replace) << QString()
                                 << "1|Из файла 2|Заменён 3|Новый" << 1;
    }
    void existingCodes()
    {
        QFETCH(int, existing);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        QFETCH(int, added);
        const QString path = m_template.copy(QStringLiteral("codes.fdb"));
        // The name of the data row decides the setup: with "without" in it, code 2 is missing from
        // both the table and the file. Renaming that row would change what it tests.
        const bool without2 = QByteArray(QTest::currentDataTag()).contains("without");
        execSql(path,
                {"DELETE FROM ZAKAZCH", "INSERT INTO ZAKAZCH (ID, NAME) VALUES (1, 'Частное лицо')",
                 "INSERT INTO ZAKAZCH (ID, NAME) VALUES (2, 'Старый')"});
        if (without2)
            execSql(path, {"DELETE FROM ZAKAZCH WHERE ID = 2"});
        const QString name = file(QStringLiteral("codes.csv"));
        writeBytes(name, corv::toCp1251(without2 ? "1;Из файла\r\n3;Новый\r\n"
                                                 : "1;Из файла\r\n3;Новый\r\n2;Заменён\r\n"));
        const QString sql = "SELECT ID, NAME FROM ZAKAZCH ORDER BY ID";
        corv::db::Connection c;
        c.open(localParams(path));
        auto l = openList(c, sql, "ZAKAZCH");
        QList<ExchangePart> parts{part(l.get(), name)};
        parts[0].builtInCodes = {1};
        try {
            // The fourth argument is the progress callback, left empty here. The mode travels
            // through the data table as an int and is cast back.
            const ImportResult r =
                ImportParts(c, parts, QLatin1Char(';'), {}, ExistingCodes(existing));
            QCOMPARE(r.outcome, ImportOutcome::Done);
            QVERIFY2(refusal.isEmpty(), "the file was stored");
            QCOMPARE(parts[0].count, added);
        } catch (const corv::AppError &e) {
            QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal), qPrintable(e.message()));
        }
        c.close();
        QCOMPARE(tableRows(path, sql).join(QLatin1Char(' ')), stored);
    }

    /**
     * An empty consent cell is 0 whatever is done with existing codes (the column takes no
     * NULL); any other value than 0 or 1 names its line and stores nothing.
     */
    void consentCells_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        const int replace = int(ExistingCodes::Replace);
        // The table as it is seeded. Refused rows expect exactly this text, and accepted ones that
        // only add a row expect it with the new row at the end.
        const QString before = "1|Частное лицо|<null>|0 2|Старый|old@mail.ru|1";
        // Empty cells overwrite on a replace: the stored address turns null and the consent goes
        // from 1 to 0. A cell that holds only a blank, as in the next row, counts as empty too.
        QTest::newRow("replace, empty")
            << replace << "2;Заменён;;\r\n"
            << QString() << "1|Частное лицо|<null>|0 2|Заменён|<null>|0";
        QTest::newRow("replace, blank")
            << replace << "2;Заменён;; \r\n"
            << QString() << "1|Частное лицо|<null>|0 2|Заменён|<null>|0";
        QTest::newRow("replace, given")
            << replace << "2;Заменён;new@mail.ru;1\r\n"
            << QString() << "1|Частное лицо|<null>|0 2|Заменён|new@mail.ru|1";
        QTest::newRow("new, empty") << int(ExistingCodes::Refuse) << "3;Новый;;\r\n"
                                    << QString() << before + " 3|Новый|<null>|0";
        QTest::newRow("skip, empty") << int(ExistingCodes::Skip) << "2;Заменён;;\r\n3;Новый;;\r\n"
                                     << QString() << before + " 3|Новый|<null>|0";
        QTest::newRow("two") << replace << "3;Новый;;\r\n2;Заменён;;2\r\n"
                             << "строка 2, столбец 4 («NOTIFY_OK»):\rожидается 0 или 1 "
                                "(пустое значение — 0), в файле \"2\"."
                             << before;
        QTest::newRow("a word") << int(ExistingCodes::Refuse) << "3;Новый;;да\r\n"
                                << "строка 1, столбец 4 («NOTIFY_OK»):\rожидается 0 или 1"
                                << before;
        QTest::newRow("minus one") << replace << "2;Заменён;;-1\r\n"
                                   << "строка 1, столбец 4 («NOTIFY_OK»)" << before;
    }
    void consentCells()
    {
        QFETCH(int, existing);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        const QString path = m_template.copy(QStringLiteral("consent.fdb"));
        execSql(path,
                {"DELETE FROM ZAKAZCH", "INSERT INTO ZAKAZCH (ID, NAME) VALUES (1, 'Частное лицо')",
                 "INSERT INTO ZAKAZCH (ID, NAME, EMAIL, NOTIFY_OK) VALUES "
                 "(2, 'Старый', 'old@mail.ru', 1)"});
        const QString name = file(QStringLiteral("consent.csv"));
        writeBytes(name, corv::toCp1251(text));
        const QString sql = "SELECT ID, NAME, EMAIL, NOTIFY_OK FROM ZAKAZCH ORDER BY ID";
        corv::db::Connection c;
        c.open(localParams(path));
        {
            auto l = openList(c, sql, "ZAKAZCH");
            QList<ExchangePart> parts{part(l.get(), name)};
            // Names the column whose cells must be 0, 1 or empty. Without it the part has no such
            // rule for NOTIFY_OK.
            parts[0].zeroOneColumns = QStringList{"NOTIFY_OK"};
            try {
                const ImportResult r =
                    ImportParts(c, parts, QLatin1Char(';'), {}, ExistingCodes(existing));
                QCOMPARE(r.outcome, ImportOutcome::Done);
                QVERIFY2(refusal.isEmpty(), "the file was stored");
            } catch (const corv::AppError &e) {
                QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal) &&
                             e.message().startsWith(QStringLiteral("Файл ") + name),
                         qPrintable(e.message()));
            }
        }
        c.close();
        QCOMPARE(tableRows(path, sql).join(QLatin1Char(' ')), stored);
    }

    /** Groups that would stand in no tree are refused with their line and column. */
    void groupsOutsideTheTree_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("missing parent") << "5;0;А;1\r\n6;99;Б;2\r\n"
                                        << "строка 2, столбец 2 («PARENT_ID»):\rродительской "
                                           "группы с кодом 99 нет";
        QTest::newRow("own parent") << "5;0;А;1\r\n6;6;Б;2\r\n"
                                    << "строка 2, столбец 2";
        // Each group names the other as its parent, 7 to 8 and 8 to 7, so both parents exist and
        // only following the chain finds the loop. It is reported at the first line that takes
        // part in it.
        QTest::newRow("each other's parent") << "7;8;А;1\r\n8;7;Б;2\r\n"
                                             << "строка 1, столбец 2 («PARENT_ID»):\rродительские "
                                                "группы группы 7 идут по кругу";
        QTest::newRow("a second root") << "5;-1;А;0\r\n"
                                       << "родительская группа -1 есть только";
        QTest::newRow("the root itself") << "0;-1;Товары;0\r\n"
                                         << "у корневой группы";
        // Group 6 comes before its parent 5, so parents can't be judged line by line; the codes of
        // the whole file have to be known first.
        QTest::newRow("a parent later in the file") << "6;5;Б;2\r\n5;0;А;1\r\n" << QString();
    }
    void groupsOutsideTheTree()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        const QString path = m_template.copy(QStringLiteral("outside.fdb"));
        // Goods refer to groups and are deleted first. The condition keeps the root, the one group
        // whose parent is -1, for the imported groups to hang on.
        execSql(path, {"DELETE FROM TOVAR", "DELETE FROM TOVARGR WHERE PARENT_ID<>-1"});
        const QString name = file(QStringLiteral("groups.csv"));
        writeBytes(name, corv::toCp1251(text));
        // The root is left out of the list by this condition, yet the files name it as parent 0.
        // The accepted row shows that a parent may be stored in the table without being in the
        // list.
        const QString sql = "SELECT ID, PARENT_ID, NAME, LEVELI FROM TOVARGR WHERE PARENT_ID<>-1 "
                            "ORDER BY ID";
        corv::db::Connection c;
        c.open(localParams(path));
        auto l = openList(c, sql, "TOVARGR");
        QList<ExchangePart> parts{part(l.get(), name)};
        parts[0].parentColumn = QStringLiteral("PARENT_ID");
        try {
            QCOMPARE(ImportParts(c, parts, QLatin1Char(';')).outcome, ImportOutcome::Done);
            QVERIFY2(refusal.isEmpty(), "the groups were stored");
        } catch (const corv::AppError &e) {
            QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal), qPrintable(e.message()));
        }
        c.close();
        // The only accepted data row brings two groups, hence 2; a refused file leaves none
        // besides the root, which this SQL does not show.
        QCOMPARE(tableRows(path, sql).size(), refusal.isEmpty() ? 2 : 0);
    }

    /** A record whose group is neither stored nor in the groups file is named by its line. */
    void missingGroupNamedByItsLine()
    {
        const QString path = m_template.copy(QStringLiteral("missinggroup.fdb"));
        execSql(path, {"DELETE FROM TOVAR", "DELETE FROM TOVARGR WHERE PARENT_ID<>-1"});
        writeBytes(file("mg_groups.csv"), corv::toCp1251("5;0;Клей;1\r\n"));
        writeBytes(file("mg_goods.csv"),
                   corv::toCp1251("1;5;Момент\r\n2;77;Без группы\r\n3;0;В корне\r\n"));
        corv::db::Connection c;
        c.open(localParams(path));
        auto g = openList(
            c, "SELECT ID, PARENT_ID, NAME, LEVELI FROM TOVARGR WHERE PARENT_ID<>-1 ORDER BY ID",
            "TOVARGR");
        auto r = openList(c, "SELECT ID, GR_ID, NAME FROM TOVAR ORDER BY ID", "TOVAR");
        QList<ExchangePart> parts{part(g.get(), file("mg_groups.csv")),
                                  part(r.get(), file("mg_goods.csv"))};
        parts[0].parentColumn = QStringLiteral("PARENT_ID");
        parts[1].references = {{QStringLiteral("GR_ID"), 0, QString(), QStringLiteral("Группы")}};
        try {
            ImportParts(c, parts, QLatin1Char(';'));
            QFAIL("a goods item of no group was stored");
        } catch (const corv::AppError &e) {
            QVERIFY2(e.message().contains("строка 2, столбец 2 («GR_ID»):\rГруппы с кодом 77 нет"),
                     qPrintable(e.message()));
        }
        c.close();
        QCOMPARE(tableRows(path, "SELECT ID FROM TOVAR"), QStringList{});
        // The groups file has no error of its own, but both files are stored together or not at
        // all, so its group 5 must be missing too.
        QCOMPARE(tableRows(path, "SELECT ID FROM TOVARGR WHERE ID = 5"), QStringList{});
    }

    /** A row the database refuses is named by its line; nothing of the files is stored. */
    void databaseRefusalNamesTheLine()
    {
        const QString path = m_template.copy(QStringLiteral("dbrefusal.fdb"));
        execSql(path, {"DELETE FROM TOVAR"});
        const QString name = file(QStringLiteral("goods.csv"));
        writeBytes(name, corv::toCp1251("5;0;Клей\r\n6;77;Нет группы\r\n"));
        corv::db::Connection c;
        c.open(localParams(path));
        // No references are set on this part, so the missing group 77 is not noticed while the
        // file is checked and comes to light only when the database rejects the row.
        auto l = openList(c, "SELECT ID, GR_ID, NAME FROM TOVAR ORDER BY ID", "TOVAR");
        QList<ExchangePart> parts{part(l.get(), name)};
        // A rejection by the database is returned, not thrown: the outcome says Refused, `place`
        // names file and line, and `error` keeps the cause. Errors found in the file itself arrive
        // as an AppError instead, so a caller has to handle both.
        const ImportResult r = ImportParts(c, parts, QLatin1Char(';'));
        QCOMPARE(r.outcome, ImportOutcome::Refused);
        QCOMPARE(r.place, QStringLiteral("Файл %1, строка 2").arg(name));
        QVERIFY(r.error);
        QCOMPARE(l->recordCount(), 0);
        // A cancel stores nothing either.
        QList<ExchangePart> cancelled{part(l.get(), name)};
        // The callback asks to go on while it returns true. It does so for 0 rows done and returns
        // false from 1 on, so the import stops before the rejected second line can turn the
        // outcome into Refused.
        QCOMPARE(ImportParts(c, cancelled, QLatin1Char(';'), [](int done, int) { return done < 1; })
                     .outcome,
                 ImportOutcome::Cancelled);
        c.close();
        QCOMPARE(tableRows(path, "SELECT ID FROM TOVAR"), QStringList{});
    }

    /** Tree directories: groups and records round trip together; a failing record file
     *  keeps the groups out too. Generators move up to the imported codes, never down. */
    void tree_data()
    {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("recordCols");
        QTest::newRow("goods") << "TOVARGR"
                               << "TOVAR"
                               << "ID, GR_ID, NAME, CENA";
        QTest::newRow("services") << "USLUGAGR"
                                  << "USLUGA"
                                  << "ID, GR_ID, NAME, SUMMA";
        QTest::newRow("products") << "PRODUCTGR"
                                  << "PRODUCT"
                                  << "ID, GR_ID, NAME";
    }
    void tree()
    {
        // An AppError from the long body is turned into a failure with its message, where QtTest
        // would otherwise only report an unhandled exception.
        try {
            treeBody();
        } catch (const corv::AppError &e) {
            QFAIL(e.what());
        }
    }

private:
    // Kept out of the slots so that QtTest does not run it as a test. QFETCH works here because it
    // reads the data row of the test now running, which is tree().
    void treeBody()
    {
        QFETCH(QString, groups);
        QFETCH(QString, records);
        QFETCH(QString, recordCols);
        const QString path = m_template.copy(QStringLiteral("tree_%1.fdb").arg(records));
        const QString gsql = "SELECT * FROM " + groups + " WHERE PARENT_ID<>-1 ORDER BY ID";
        const QString rsql = "SELECT * FROM " + records + " ORDER BY ID";
        // The root's code is looked up since it need not be the same in each table. MIN over no
        // rows is null, and then a root with code 1 is inserted for the groups below to refer to.
        QVariant root = selectValue(path, "SELECT MIN(ID) FROM " + groups + " WHERE PARENT_ID=-1");
        if (!root.isValid()) {
            execSql(path, {"INSERT INTO " + groups +
                           " (ID, PARENT_ID, NAME, LEVELI) VALUES (1, -1, 'Все', 0)"});
            root = 1;
        }
        // Three commas mean four columns, the last being the price or sum, so a value is added for
        // it. Products have two commas and get none.
        const QString values = recordCols.count(',') == 3 ? ", 12.50" : QString();
        // The order follows the references: records are deleted before groups, group 5 is inserted
        // before 12, which lies inside it, and the record in group 12 comes last.
        execSql(path,
                {"DELETE FROM " + records, "DELETE FROM " + groups + " WHERE PARENT_ID<>-1",
                 QStringLiteral(
                     "INSERT INTO %1 (ID, PARENT_ID, NAME, LEVELI) VALUES (5, %2, 'Группа; 5', 1)")
                     .arg(groups, root.toString()),
                 QStringLiteral(
                     "INSERT INTO %1 (ID, PARENT_ID, NAME, LEVELI) VALUES (12, 5, 'Вложенная', 2)")
                     .arg(groups),
                 QStringLiteral("INSERT INTO %1 (%2) VALUES (3, 12, 'Запись \"3\"'%3)")
                     .arg(records, recordCols, values)});
        const QStringList gBefore = tableRows(path, gsql);
        const QStringList rBefore = tableRows(path, rsql);
        const QString gen = "GEN_" + groups + "_ID";
        corv::db::Connection c;
        c.open(localParams(path));
        {
            auto g = openList(c, gsql, groups);
            auto r = openList(c, rsql, records);
            QList<ExchangePart> parts{part(g.get(), file(groups + ".csv")),
                                      part(r.get(), file(records + ".csv"))};
            QVERIFY(ExportParts(parts, QLatin1Char(';')));
            QCOMPARE(parts[0].count, 2);
            QCOMPARE(parts[1].count, 1);
        }
        // A records file with a bad line: the groups are not stored either.
        writeBytes(file("badrec.csv"), corv::toCp1251("8;12;Хорошая\r\nx;12;Плохая\r\n"));
        // The highest imported code is 12. A generator at 3 has to be raised to it, and one at 20
        // has to stay. The tables are emptied at the start of each pass because the pass before
        // ends with a successful import.
        for (const int generatorAt : {3, 20}) {
            c.execute("DELETE FROM " + records);
            c.execute("DELETE FROM " + groups + " WHERE PARENT_ID<>-1");
            c.execute(QStringLiteral("SET GENERATOR %1 TO %2").arg(gen).arg(generatorAt));
            auto g = openList(c, gsql, groups);
            auto r = openList(c, rsql, records);
            QList<ExchangePart> bad{part(g.get(), file(groups + ".csv")),
                                    part(r.get(), file("badrec.csv"))};
            // The bad file has three values a line, while the list selects every column of the
            // table. The selection is cut to the first two fields and NAME, so the import fails on
            // the code "x" and not on the number of values.
            bad[1].selected = {0, 1, int(ExchangeFieldNames(*r).indexOf("NAME"))};
            bad[0].generator = gen;
            QVERIFY_THROWS_EXCEPTION(corv::AppError, ImportParts(c, bad, QLatin1Char(';')));
            QCOMPARE(tableRows(path, gsql), QStringList{});
            // GEN_ID with a step of 0 reads the generator without moving it. The failed import
            // must leave it as set, even though the groups file by itself was correct.
            QCOMPARE(
                selectValue(path, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(gen))
                    .toInt(),
                generatorAt);

            // The same two lists are used again after the failed import, so that import must have
            // left them without rows of its own; otherwise the comparison below would not match.
            QList<ExchangePart> parts{part(g.get(), file(groups + ".csv")),
                                      part(r.get(), file(records + ".csv"))};
            parts[0].generator = gen;
            QCOMPARE(ImportParts(c, parts, QLatin1Char(';')).outcome, ImportOutcome::Done);
            QCOMPARE(tableRows(path, gsql), gBefore);
            QCOMPARE(tableRows(path, rsql), rBefore);
            // Codes 5 and 12 imported: the next code is 13 from 3, and 21 from 20.
            QCOMPARE(
                selectValue(path, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(gen))
                    .toInt(),
                generatorAt == 3 ? 13 : 21);
        }
        c.close();
    }

private slots:
    /** A file of some megabytes with a byte-order mark reads every row. */
    void bigFileReadsEveryRow()
    {
        const QString path = m_template.copy(QStringLiteral("big.fdb"));
        execSql(path, {"DELETE FROM ZAKAZCH"});
        QByteArray text = "\xEF\xBB\xBF"; // the rows start after the byte-order mark
        const int rows = 60000;
        // Each address holds the separator inside quotes, so the quoting rule has to hold over the
        // whole file and not just at its start.
        for (int id = 1; id <= rows; ++id)
            text += QStringLiteral("%1;Заказчик %1;\"ул. Длинная; дом %1\"\r\n").arg(id).toUtf8();
        // Guards the purpose of the test: if the rows are made shorter or fewer, this fails
        // instead of quietly testing a small file.
        QVERIFY(text.size() > 2 * 1024 * 1024);
        const QString name = file(QStringLiteral("big.csv"));
        writeBytes(name, text);
        const QString sql = "SELECT ID, NAME, ADRES FROM ZAKAZCH ORDER BY ID";
        corv::db::Connection c;
        c.open(localParams(path));
        auto l = openList(c, sql, "ZAKAZCH");
        QList<ExchangePart> parts{part(l.get(), name)};
        QCOMPARE(ImportParts(c, parts, QLatin1Char(';')).outcome, ImportOutcome::Done);
        QCOMPARE(parts[0].count, rows);
        c.close();
        const QStringList stored = tableRows(path, sql);
        QCOMPARE(stored.size(), rows);
        QCOMPARE(stored.first(), QStringLiteral("1|Заказчик 1|ул. Длинная; дом 1"));
        QCOMPARE(stored.last(), QStringLiteral("60000|Заказчик 60000|ул. Длинная; дом 60000"));
    }

    void unwritableFileIsRefused()
    {
        const QString path = m_template.copy(QStringLiteral("unwritable.fdb"));
        corv::db::Connection c;
        c.open(localParams(path));
        auto l = openList(c, "SELECT ID, NAME FROM COLOR ORDER BY ID", "COLOR");
        // The directories in this path do not exist, so the file can't be created. The second part
        // below names a file that is not there, and the import has to throw for it as well.
        QList<ExchangePart> parts{part(l.get(), m_dir.filePath("no/such/dir/x.csv"))};
        QVERIFY_THROWS_EXCEPTION(corv::AppError, ExportParts(parts, QLatin1Char(';')));
        QList<ExchangePart> in{part(l.get(), m_dir.filePath("missing.csv"))};
        QVERIFY_THROWS_EXCEPTION(corv::AppError, ImportParts(c, in, QLatin1Char(';')));
        c.close();
    }

    void fullDiskKeepsTheEarlierExport()
    {
        SmallDisk disk;
        // Comes before any database work, as a machine that can't provide the small disk skips the
        // test here.
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString path = m_template.copy(QStringLiteral("fulldisk.fdb"));
        corv::db::Connection c;
        c.open(localParams(path));
        // Rows enough for a few KB, from the engine's own tables.
        auto l = openList(c,
                          "SELECT RDB$RELATION_ID AS ID, RDB$RELATION_NAME AS NAME "
                          "FROM RDB$RELATIONS ORDER BY 1",
                          "COLOR");
        // With only a few rows the export might fit in the space that is left, and the failure
        // this test needs would not occur.
        QVERIFY(l->recordCount() > 20);
        const QString csv = disk.filePath(QStringLiteral("colors.csv"));
        const QByteArray earlier = QByteArray(6000, 'e') + "\r\n";
        writeBytes(csv, earlier);
        // The order matters: the earlier export must be in place before the disk is filled, or
        // there would be no room to write it.
        disk.fill();
        QList<ExchangePart> parts{part(l.get(), csv)};
        // Stays empty if the export does not throw, and the check of its beginning then fails, so
        // no separate QFAIL is needed.
        QString error;
        try {
            ExportParts(parts, QLatin1Char(';'));
        } catch (const corv::AppError &e) {
            error = e.message();
        }
        c.close();
        QVERIFY2(error.startsWith(QStringLiteral("На диске нет места")), qPrintable(error));
        // The old file must be intact to the byte, so the export can't write straight over it. The
        // next check adds that no partly written file is left beside it on the disk.
        QCOMPARE(readBytes(csv), earlier);
        QCOMPARE(disk.leftovers(), QStringList{QStringLiteral("colors.csv")});
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// after it; without that include its meta-object code is missing and the program does not link.
CORV_TEST_MAIN(TestDirectoryExchange)
#include "tst_directoryexchange.moc"
