#include "DirectoryTestDb.h"
#include "SmallDisk.h"
#include "core/AppError.h"
#include "core/CodePage.h"
#include "data/CachedList.h"
#include "directories/DirectoryExchange.h"

#include <QTemporaryDir>
#include <QtTest>

using corv::data::CachedList;

namespace {

/** Every row of a table as text, in the order of its codes. */
QStringList tableRows(const QString &path, const QString &sql)
{
    corv::db::Connection c;
    c.open(localParams(path));
    const corv::db::ResultSet r = c.select(sql);
    c.close();
    QStringList rows;
    for (const QVariantList &row : r.rows) {
        QStringList values;
        for (const QVariant &v : row)
            values << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDirectoryExchange : public QObject
{
    Q_OBJECT

    TemplateDatabase m_template;
    QTemporaryDir m_dir;

    /** An export/import list over `sql` storing into `table`, opened on `c`. */
    static std::unique_ptr<CachedList> openList(corv::db::Connection &c, const QString &sql,
                                                const QString &table)
    {
        auto l = std::make_unique<CachedList>();
        l->setConnection(&c);
        l->setSql(sql);
        l->setUpdateTable(table);
        l->open();
        return l;
    }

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
        QTest::newRow("empty values and a line without separator")
            << "1;;\r\nword" << QStringList{"1||:1", "word:2"};
        QTest::newRow("empty file") << "" << QStringList{};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QStringList got;
        for (const ExchangeRecord &r : ParseExchangeText(text, QLatin1Char(';')))
            got << r.values.join(QLatin1Char('|')) + QStringLiteral(":%1").arg(r.line);
        QCOMPARE(got, rows);
    }

    void lineQuotesOnlyWhatNeedsIt()
    {
        const QStringList values{"plain", "a;b", "q\"x", "two\r\nlines", "", "\"lead"};
        const QString line = ExchangeLine(values, QLatin1Char(';'));
        QCOMPARE(line, QStringLiteral("plain;\"a;b\";\"q\"\"x\";\"two\r\nlines\";;\"\"\"lead\""));
        QCOMPARE(ParseExchangeText(line, QLatin1Char(';')).value(0).values, values);
        // Only one value: no separator at all.
        QCOMPARE(ExchangeLine({"Красный"}, QLatin1Char(';')), QStringLiteral("Красный"));
    }

    /** Export, empty the table, import: the same rows and codes come back. */
    void roundTripFlat_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("seed");
        QTest::newRow("colours") << "COLOR"
                                 << "SELECT ID, NAME FROM COLOR ORDER BY ID"
                                 << QStringList{"INSERT INTO COLOR VALUES (3, 'Синий; тёмный')",
                                                "INSERT INTO COLOR VALUES (7, 'Цвет \"морской\"')"};
        QTest::newRow("materials") << "MATERIAL"
                                   << "SELECT ID, NAME FROM MATERIAL ORDER BY ID"
                                   << QStringList{"INSERT INTO MATERIAL VALUES (1, 'Кожа')"};
        QTest::newRow("remarks") << "COMMENT"
                                 << "SELECT ID, NAME FROM COMMENT ORDER BY ID"
                                 << QStringList{"INSERT INTO COMMENT VALUES (2, 'строка 1' || "
                                                "ASCII_CHAR(13) || ASCII_CHAR(10) || 'строка 2')"};
        QTest::newRow("customers")
            << "ZAKAZCH"
            << "SELECT ID, NAME, ADRES, PHONE, DTR FROM ZAKAZCH ORDER BY ID"
            << QStringList{"INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR) VALUES (4, "
                           "'ООО \"Ромашка\"; филиал', 'ул. Мира, 1', NULL, '2020-03-01')",
                           "INSERT INTO ZAKAZCH (ID, NAME) VALUES (9, 'Иванов')"};
    }
    void roundTripFlat()
    {
        QFETCH(QString, table);
        QFETCH(QString, sql);
        QFETCH(QStringList, seed);
        const QString path = m_template.copy(QStringLiteral("rt_%1.fdb").arg(table));
        execSql(path, QStringList{"DELETE FROM " + table} + seed);
        const QStringList before = tableRows(path, sql);
        corv::db::Connection c;
        c.open(localParams(path));
        {
            auto l = openList(c, sql, table);
            QList<ExchangePart> parts{part(l.get(), file(table + ".csv"))};
            QVERIFY(ExportParts(parts, QLatin1Char(';')));
            QCOMPARE(parts[0].count, seed.size());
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

    /** Operators: the password is neither offered nor written; rights are "T"/"F" only. */
    void operators()
    {
        const QString path = m_template.copy(QStringLiteral("operators.fdb"));
        const QString cols = "ID, FIO, ROLE_ID, ZAK_VIEW, ZAK_INSERT, ZAK_EDIT, ZAK_DELETE, "
                             "SKL_VIEW, SKL_INSERT, SKL_EDIT, SKL_DELETE, DOSTUP_BOOK, "
                             "DOSTUP_BOOKUSER";
        const QString sql =
            "SELECT ID, FIO, PASSWD, " + cols.mid(9) + " FROM PRIEMSCHIK ORDER BY ID";
        execSql(
            path,
            {"DELETE FROM PRIEMSCHIK",
             "INSERT INTO PRIEMSCHIK (ID, FIO, PASSWD, " + cols.mid(9) +
                 ") VALUES (5, 'Петров', 'SECRET1', 2, 'T','T','T','T','T','T','T','T','T','T')"});
        const QStringList before =
            tableRows(path, "SELECT " + cols + " FROM PRIEMSCHIK ORDER BY ID");
        corv::db::Connection c;
        c.open(localParams(path));
        const QStringList rights{"ZAK_VIEW",    "ZAK_INSERT",     "ZAK_EDIT", "ZAK_DELETE",
                                 "SKL_VIEW",    "SKL_INSERT",     "SKL_EDIT", "SKL_DELETE",
                                 "DOSTUP_BOOK", "DOSTUP_BOOKUSER"};
        {
            auto l = openList(c, sql, "PRIEMSCHIK");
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
        QCOMPARE(tableRows(path, "SELECT PASSWD FROM PRIEMSCHIK"), QStringList{"<null>"});

        // A right that is not "T" or "F" is refused with its line; nothing is stored.
        writeBytes(file("opbad.csv"), corv::toCp1251("6;Сидоров;1;T;T;T;T;T;T;T;T;T;F\r\n"
                                                     "7;Козлов;1;T;T;да;T;T;T;T;T;T;F\r\n"));
        c.execute("DELETE FROM PRIEMSCHIK");
        auto l = openList(c, sql, "PRIEMSCHIK");
        QList<ExchangePart> parts{part(l.get(), file("opbad.csv"), {"PASSWD"})};
        parts[0].flagColumns = rights;
        try {
            ImportParts(c, parts, QLatin1Char(';'));
            QFAIL("a right \"да\" was accepted");
        } catch (const corv::AppError &e) {
            QVERIFY2(e.message().contains("строка 2, столбец 6 (ZAK_EDIT)"),
                     qPrintable(e.message()));
        }
        QCOMPARE(l->recordCount(), 0);
        c.close();
        QCOMPARE(tableRows(path, "SELECT ID FROM PRIEMSCHIK"), QStringList{});
    }

    /** Fewer values leave columns empty, extra values are ignored; a bad value stores nothing. */
    void linesOfOtherLengths()
    {
        const QString path = m_template.copy(QStringLiteral("lengths.fdb"));
        execSql(path, {"DELETE FROM ZAKAZCH"});
        const QString sql = "SELECT ID, NAME, ADRES, PHONE, DTR FROM ZAKAZCH ORDER BY ID";
        writeBytes(file("len.csv"), corv::toCp1251("1;Один\r\n2;Два;Адрес;555;;лишнее;ещё\r\n"));
        corv::db::Connection c;
        c.open(localParams(path));
        {
            auto l = openList(c, sql, "ZAKAZCH");
            QList<ExchangePart> parts{part(l.get(), file("len.csv"))};
            QCOMPARE(ImportParts(c, parts, QLatin1Char(';')).outcome, ImportOutcome::Done);
        }
        QCOMPARE(tableRows(path, sql),
                 (QStringList{"1|Один|<null>|<null>|<null>", "2|Два|Адрес|555|<null>"}));

        writeBytes(file("bad.csv"), corv::toCp1251("3;Три\r\n4;Четыре\r\nпять;Пять\r\n"));
        auto l = openList(c, sql, "ZAKAZCH");
        QList<ExchangePart> parts{part(l.get(), file("bad.csv"))};
        try {
            ImportParts(c, parts, QLatin1Char(';'));
            QFAIL("letters in the code were accepted");
        } catch (const corv::AppError &e) {
            QVERIFY2(e.message().contains(file("bad.csv")) &&
                         e.message().contains("строка 3, столбец 1"),
                     qPrintable(e.message()));
        }
        QCOMPARE(l->recordCount(), 2);
        // A row the database refuses (a code already stored) stores nothing of the file.
        writeBytes(file("dup.csv"), corv::toCp1251("5;Пять\r\n1;Снова один\r\n"));
        QList<ExchangePart> dup{part(l.get(), file("dup.csv"))};
        const ImportResult r = ImportParts(c, dup, QLatin1Char(';'));
        QCOMPARE(r.outcome, ImportOutcome::Refused);
        QVERIFY(r.error);
        QCOMPARE(l->recordCount(), 2);
        // A cancel stores nothing either.
        QList<ExchangePart> cancelled{part(l.get(), file("dup.csv"))};
        QCOMPARE(ImportParts(c, cancelled, QLatin1Char(';'), [](int done, int) { return done < 1; })
                     .outcome,
                 ImportOutcome::Cancelled);
        c.close();
        QCOMPARE(tableRows(path, "SELECT ID FROM ZAKAZCH ORDER BY ID"), (QStringList{"1", "2"}));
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
        try {
            treeBody();
        } catch (const corv::AppError &e) {
            QFAIL(e.what());
        }
    }

private:
    void treeBody()
    {
        QFETCH(QString, groups);
        QFETCH(QString, records);
        QFETCH(QString, recordCols);
        const QString path = m_template.copy(QStringLiteral("tree_%1.fdb").arg(records));
        const QString gsql = "SELECT * FROM " + groups + " WHERE PARENT_ID<>-1 ORDER BY ID";
        const QString rsql = "SELECT * FROM " + records + " ORDER BY ID";
        QVariant root = selectValue(path, "SELECT MIN(ID) FROM " + groups + " WHERE PARENT_ID=-1");
        if (!root.isValid()) {
            execSql(path, {"INSERT INTO " + groups +
                           " (ID, PARENT_ID, NAME, LEVELI) VALUES (1, -1, 'Все', 0)"});
            root = 1;
        }
        const QString values = recordCols.count(',') == 3 ? ", 12.50" : QString();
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
        for (const int generatorAt : {3, 20}) {
            c.execute("DELETE FROM " + records);
            c.execute("DELETE FROM " + groups + " WHERE PARENT_ID<>-1");
            c.execute(QStringLiteral("SET GENERATOR %1 TO %2").arg(gen).arg(generatorAt));
            auto g = openList(c, gsql, groups);
            auto r = openList(c, rsql, records);
            QList<ExchangePart> bad{part(g.get(), file(groups + ".csv")),
                                    part(r.get(), file("badrec.csv"))};
            bad[1].selected = {0, 1, int(ExchangeFieldNames(*r).indexOf("NAME"))};
            bad[0].generator = gen;
            QVERIFY_THROWS_EXCEPTION(corv::AppError, ImportParts(c, bad, QLatin1Char(';')));
            QCOMPARE(tableRows(path, gsql), QStringList{});
            QCOMPARE(
                selectValue(path, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(gen))
                    .toInt(),
                generatorAt);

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
    void unwritableFileIsRefused()
    {
        const QString path = m_template.copy(QStringLiteral("unwritable.fdb"));
        corv::db::Connection c;
        c.open(localParams(path));
        auto l = openList(c, "SELECT ID, NAME FROM COLOR ORDER BY ID", "COLOR");
        QList<ExchangePart> parts{part(l.get(), m_dir.filePath("no/such/dir/x.csv"))};
        QVERIFY_THROWS_EXCEPTION(corv::AppError, ExportParts(parts, QLatin1Char(';')));
        QList<ExchangePart> in{part(l.get(), m_dir.filePath("missing.csv"))};
        QVERIFY_THROWS_EXCEPTION(corv::AppError, ImportParts(c, in, QLatin1Char(';')));
        c.close();
    }

    void fullDiskKeepsTheEarlierExport()
    {
        SmallDisk disk;
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString path = m_template.copy(QStringLiteral("fulldisk.fdb"));
        corv::db::Connection c;
        c.open(localParams(path));
        // Rows enough for a few KB, from the engine's own tables.
        auto l = openList(c,
                          "SELECT RDB$RELATION_ID AS ID, RDB$RELATION_NAME AS NAME "
                          "FROM RDB$RELATIONS ORDER BY 1",
                          "COLOR");
        QVERIFY(l->recordCount() > 20);
        const QString csv = disk.filePath(QStringLiteral("colors.csv"));
        const QByteArray earlier = QByteArray(6000, 'e') + "\r\n";
        writeBytes(csv, earlier);
        disk.fill();
        QList<ExchangePart> parts{part(l.get(), csv)};
        QString error;
        try {
            ExportParts(parts, QLatin1Char(';'));
        } catch (const corv::AppError &e) {
            error = e.message();
        }
        c.close();
        QVERIFY2(error.startsWith(QStringLiteral("На диске нет места")), qPrintable(error));
        QCOMPARE(readBytes(csv), earlier);
        QCOMPARE(disk.leftovers(), QStringList{QStringLiteral("colors.csv")});
    }
};

QTEST_MAIN(TestDirectoryExchange)
#include "tst_directoryexchange.moc"
