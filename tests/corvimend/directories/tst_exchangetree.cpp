/*
 * Takes the goods directory through a full exchange in its window: groups and records go out to
 * two files, the tables are emptied, and both files are read back. The tables are read as strings
 * before and after, so codes, parents, names and prices must all return unchanged. Export and
 * import share one dialog name and are told apart by the window title. The group number generator
 * is also set back in between, so the import has to move it past the codes it brings in.
 */
#include "core/CodePage.h"
#include "corvimend/stock/StockTestDb.h"
#include "data/CachedList.h"
#include "directories/BookTovar.h"
#include "directories/ExchangeDialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/** Values of one expression over a table, in the order of its codes. */
QStringList columnValues(const QString &path, const QString &table, const QString &column)
{
    // Reads through a connection of its own, so it sees what the window has committed and not what
    // it merely holds in memory. The rows stay usable after close() because they are already in
    // the result set.
    corv::db::Connection c;
    c.open(localParams(path));
    const corv::db::ResultSet r =
        c.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(column, table));
    c.close();
    QStringList values;
    for (const QVariantList &row : r.rows)
        values << row.value(0).toString();
    return values;
}

} // namespace

/** Export and import of the goods directory (groups and records) through its window. */
class TestExchangeTree : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    QTemporaryDir m_dir;
    MessageBoxRecorder m_reports;

    // Sets both names and presses OK, so a call is one attempt to finish the dialog. An empty name
    // is allowed and is how the refusal is tested.
    static void fill(QWidget *d, const QString &groups, const QString &records)
    {
        // The first element names std::pair so that the type of the list can be deduced; the
        // second takes its type from it.
        for (const auto &[name, text] :
             {std::pair{"edFilenameGroups", groups}, {"edFilenameRecords", records}}) {
            auto *e = d->findChild<QLineEdit *>(QString::fromLatin1(name));
            QVERIFY(e);
            e->setText(text);
        }
        QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.create(false));
        m_reports.install();
    }

    void exportThenImport()
    {
        const QString path = m_db.copy(QStringLiteral("exchangetree.fdb"));
        // Group 12 lies inside group 5 and the goods item inside 12, so links on two levels must
        // survive. The names contain a semicolon and double quotes, the characters that need care
        // in the file.
        execSql(
            path,
            {"INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (5, 0, 'Клей; разный', 1)",
             "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (12, 5, 'Момент', 2)",
             "INSERT INTO TOVAR (ID, GR_ID, NAME, CENA) VALUES (7, 12, 'Клей \"Момент\"', "
             "120.50)"});
        const QStringList groupsBefore =
            columnValues(path, "TOVARGR", "ID || '/' || PARENT_ID || '/' || NAME");
        const QStringList goodsBefore =
            columnValues(path, "TOVAR", "ID || '/' || GR_ID || '/' || NAME || '/' || CENA");
        StockRun run(path, m_dir.filePath("exchangetree.ini"));
        GL.DostupBook = true;
        TfrmBookTovar &w = *run.bookTovar;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString groups = m_dir.filePath("groups.csv"),
                      records = m_dir.filePath("records.csv");

        whenModal(QStringLiteral("frmEximTT"), [&](QWidget *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Экспорт справочника"));
            QVERIFY(d->findChild<QLineEdit *>("edFilenameGroups")
                        ->text()
                        .endsWith("СПР_ТОВАРОВ_ГРУППЫ.csv"));
            // The missing groups name brings up a message and the dialog stays open, so the second
            // call fills in the same dialog and completes the export.
            fill(d, QString(), records);
            QCOMPARE(m_reports.boxes.takeLast().text,
                     QStringLiteral("Введите имена файлов для экспорта"));
            fill(d, groups, records);
        });
        w.acExport->trigger();
        QCOMPARE(m_reports.boxes.takeLast().text,
                 QStringLiteral("Экспорт содержимого справочника закончен.\rСохранено групп: "
                                "2\rСохранено записей: 1"));

        // Goods go first because they refer to groups. Groups with parent -1 or code 0 are kept,
        // as the export did not count them among its two. The generator restarts at 3, well below
        // the codes 5 and 12 in the file.
        execSql(path, {"DELETE FROM TOVAR", "DELETE FROM TOVARGR WHERE PARENT_ID<>-1 AND ID<>0",
                       "ALTER SEQUENCE GEN_TOVARGR_ID RESTART WITH 3"});
        whenModal(QStringLiteral("frmEximTT"), [&](QWidget *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Импорт справочника"));
            QVERIFY(d->findChild<QLineEdit *>("edFilenameGroups")->text().isEmpty());
            fill(d, groups, records);
        });
        w.acImport->trigger();
        QCOMPARE(m_reports.boxes.takeLast().text,
                 QStringLiteral(
                     "Импорт в справочник закончен.\rДобавлено групп: 2\rДобавлено записей: 1"));
        QCOMPARE(columnValues(path, "TOVARGR", "ID || '/' || PARENT_ID || '/' || NAME"),
                 groupsBefore);
        QCOMPARE(columnValues(path, "TOVAR", "ID || '/' || GR_ID || '/' || NAME || '/' || CENA"),
                 goodsBefore);
        // A step of 0 reads the generator without advancing it. It must stand at 12, the highest
        // imported group code, or new groups would in time be given codes already taken.
        QCOMPARE(selectValue(path, "SELECT GEN_ID(GEN_TOVARGR_ID, 0) FROM RDB$DATABASE").toInt(),
                 12);
        w.reject();
        QVERIFY2(m_reports.errors.isEmpty(), qPrintable(m_reports.errors.join('\n')));
    }
};

CORV_TEST_MAIN(TestExchangeTree)
#include "tst_exchangetree.moc"
