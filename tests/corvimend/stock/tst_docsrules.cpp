/*
 * Checks the stock document rules on a scratch copy of a template database: the rounding of line
 * sums, the direction of document kinds, the fields a line computes for itself, the header totals
 * and the joint store of header and lines. openDatabase builds a data module and two cached lists,
 * one with the header of document 900 and one with its lines. The tests change these lists in
 * memory, call the rule under test, then compare the lists and the database file. A refused store
 * has to leave both the file and the pending changes as they were.
 */
#include "StockTestDb.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "db/DatabaseError.h"
#include "session/DataModule.h"
#include "stock/DocsRules.h"
#include "support/TestSupport.h"

#include <QtTest>

using corv::Decimal;
using corv::data::CachedList;

namespace {

// Parses a literal of the test itself, so a bad one is a mistake in the test and stops the whole
// run through qFatal instead of failing one case.
Decimal dec(const char *text)
{
    Decimal d;
    if (!Decimal::parse(QString::fromLatin1(text), &d))
        qFatal("bad decimal %s", text);
    return d;
}

// Writes an invalid value as "null", so a comparison tells a sum that was never computed from one
// that is 0.00.
QString money(const QVariant &v)
{
    return v.isValid() ? v.value<Decimal>().toString() : QStringLiteral("null");
}

} // namespace

/** Line sums, the totals of a document and storing header and lines together. */
class TestDocsRules : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<CachedList> m_docs;
    std::unique_ptr<CachedList> m_moves;
    QString m_path;
    // The callback given to DeclareMovesFields captures this and returns the current value, so a
    // test can change the kind after openDatabase. openDatabase does not reset it, and a value set
    // by one test lasts into the next.
    int m_kind = 101;

    /** DM on a fresh database with the fixture; the header list on document 900. */
    void openDatabase()
    {
        // The lists were given a pointer to the connection inside m_dm, so they are destroyed
        // before the module. Destroying the module first would leave them with a dangling pointer.
        m_moves.reset();
        m_docs.reset();
        m_dm.reset();
        m_path = m_db.copy(QStringLiteral("rules.fdb"));
        // The fixture needs the key of an existing period, and the newest one by ID is passed on
        // to it.
        const int period =
            selectValue(m_path, "SELECT FIRST 1 ID FROM RPERIOD ORDER BY ID DESC").toInt();
        execSql(m_path, stockFixtureSql(period));
        m_dm = std::make_unique<TDM>();
        m_dm->xConnection.open(localParams(m_path));
        m_dm->OpenLookups();
        m_docs = std::make_unique<CachedList>();
        m_docs->setConnection(&m_dm->xConnection);
        m_docs->setSql(QStringLiteral("SELECT * FROM DOCS WHERE ID=900"));
        m_docs->setUpdateTable(QStringLiteral("DOCS"));
        m_docs->open();
        m_moves = std::make_unique<CachedList>();
        m_moves->setConnection(&m_dm->xConnection);
        DeclareMovesFields(*m_moves, *m_dm, [this] { return m_kind; });
        // The document is bound before open, because open runs the query with the parameters set
        // so far.
        m_moves->setParam(QStringLiteral("CURDOC_ID"), 900);
        m_moves->open();
    }

private slots:
    void initTestCase() { QVERIFY(m_db.create(false)); }
    void cleanupTestCase()
    {
        m_moves.reset();
        m_docs.reset();
        m_dm.reset();
    }

    void lineSum_data()
    {
        QTest::addColumn<QString>("kolvo");
        QTest::addColumn<QString>("cena");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "2.500"
                               << "120.00"
                               << "300.00";
        QTest::newRow("half a kopeck up") << "0.333"
                                          << "10.50"
                                          << "3.50"; // 3.4965
        QTest::newRow("below half down") << "0.001"
                                         << "4.99"
                                         << "0.00"; // 0.00499
        QTest::newRow("half away from zero") << "-0.333"
                                             << "10.50"
                                             << "-3.50";
        // 0.500 × 0.01 is exactly 0.005. The expected 0.01 rules out rounding halves to the even
        // digit, which would give 0.00.
        QTest::newRow("exactly half") << "0.500"
                                      << "0.01"
                                      << "0.01"; // 0.005
        // The exact product is 9999998900.00001. Its fifteen significant digits must survive the
        // multiplication before the sum is cut to two decimals.
        QTest::newRow("large") << "99999.999"
                               << "99999.99"
                               << "9999998900.00";
    }
    void lineSum()
    {
        QFETCH(QString, kolvo);
        QFETCH(QString, cena);
        QFETCH(QString, expected);
        const Decimal sum = LineSum(dec(qPrintable(kolvo)), dec(qPrintable(cena)));
        QCOMPARE(sum.scale(), 2);
        QCOMPARE(sum.toString(), expected);
    }

    // Kind 103 is both outgoing and a sale, while 102 is outgoing but no sale, so the two
    // predicates cannot stand in for each other.
    void kinds()
    {
        for (int k : {101, 107})
            QVERIFY(!IsOutgoingKind(k));
        for (int k : {102, 103, 108})
            QVERIFY(IsOutgoingKind(k));
        QVERIFY(IsSaleKind(103));
        QVERIFY(!IsSaleKind(102));
    }

    void lineReaction_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("summaRealiz");
        // 0.333 × 20.00 is 6.66 without rounding. The second row sets the same sale price and
        // still expects no realization sum, so the kind alone decides.
        QTest::newRow("sale computes the realization sum") << 103 << "6.66";
        QTest::newRow("other kinds leave it empty") << 101 << "null";
    }
    void lineReaction()
    {
        QFETCH(int, kind);
        QFETCH(QString, summaRealiz);
        openDatabase();
        m_kind = kind;
        m_moves->append();
        m_moves->fieldByName("TOVAR_ID").setValue(903);
        m_moves->fieldByName("KOLVO").setValue(QVariant::fromValue(dec("0.333")));
        // With goods and quantity set but no price yet, the sum is already 0.00 and not null.
        // Writing CENA then recomputes it: 0.333 × 10.50 = 3.4965, stored as 3.50.
        QCOMPARE(money(m_moves->fieldByName("SUMMA").value()), QStringLiteral("0.00"));
        m_moves->fieldByName("CENA").setValue(QVariant::fromValue(dec("10.50")));
        m_moves->fieldByName("CENA_REALIZ").setValue(QVariant::fromValue(dec("20.00")));
        QCOMPARE(money(m_moves->fieldByName("SUMMA").value()), QStringLiteral("3.50"));
        QCOMPARE(money(m_moves->fieldByName("SUMMA_REALIZ").value()), summaRealiz);
        // The grid's companions come from the goods.
        QCOMPARE(m_moves->fieldByName("TOVAR_NAME").asString(), QStringLiteral("Шнурки"));
        QCOMPARE(m_moves->fieldByName("TOVAR_CENA_PROD").asDecimal().toString(),
                 QStringLiteral("20.00"));
    }

    void recalcTotal()
    {
        openDatabase();
        m_kind = 103;
        m_moves->last();
        m_moves->edit();
        m_moves->fieldByName("CENA_REALIZ").setValue(QVariant::fromValue(dec("130.01")));
        m_moves->post();
        m_moves->first();
        // The line list stands on its first row here although the last one was changed, so the
        // totals have to come from both lines and not from the current one.
        RecalcDocsTotal(*m_docs, *m_moves);
        QCOMPARE(m_docs->state(), CachedList::State::Browse);
        QCOMPARE(money(m_docs->fieldByName("SUMMA").value()), QStringLiteral("550.00"));
        // 2.5 × 130.01 = 325.025; the other line has none.
        QCOMPARE(money(m_docs->fieldByName("SUMMA_REALIZ").value()), QStringLiteral("325.03"));
        // Summing must leave the list's current row where it was, or the grid's selection would
        // jump on each recalculation.
        QCOMPARE(m_moves->currentRow(), 0);
    }

    void storeTogether()
    {
        openDatabase();
        // The header is put into edit and never posted by the test. The new comment must reach the
        // database all the same.
        m_docs->edit();
        m_docs->fieldByName("COMMENT").setValue(QStringLiteral("Новый комментарий"));
        m_moves->first();
        m_moves->edit();
        m_moves->fieldByName("KOLVO").setValue(4);
        m_moves->post();
        RecalcDocsTotal(*m_docs, *m_moves);
        // StoreDocs returns a refusal that is empty on success, hence the negation.
        QVERIFY(!StoreDocs(*m_docs, *m_moves, m_dm->xConnection));
        QVERIFY(!m_docs->hasPendingChanges());
        QVERIFY(!m_moves->hasPendingChanges());
        QCOMPARE(selectValue(m_path, "SELECT COMMENT FROM DOCS WHERE ID=900").toString(),
                 QStringLiteral("Новый комментарий"));
        // The first line becomes 4 × 25.00 = 100.00 and the other one keeps its 300.00, which
        // makes 400.00.
        QCOMPARE(money(selectValue(m_path, "SELECT SUMMA FROM DOCS WHERE ID=900")),
                 QStringLiteral("400.00"));
        QCOMPARE(money(selectValue(m_path, "SELECT SUMMA FROM MOVES WHERE ID=9001")),
                 QStringLiteral("100.00"));
    }

    void refusedStoresNothing_data()
    {
        QTest::addColumn<QString>("otherWorkstation");
        // The first case clashes on the header, the second only on a line. In both, the store has
        // to undo what it had already written of the other part.
        QTest::newRow("header changed") << "UPDATE DOCS SET COMMENT='чужой' WHERE ID=900";
        QTest::newRow("line deleted") << "DELETE FROM MOVES WHERE ID=9002";
    }
    void refusedStoresNothing()
    {
        QFETCH(QString, otherWorkstation);
        openDatabase();
        // Another attachment changes the rows this one has read.
        execSql(m_path, {otherWorkstation});
        m_docs->edit();
        m_docs->fieldByName("NUMBER").setValue(QStringLiteral("58"));
        m_docs->post();
        m_moves->last();
        m_moves->edit();
        m_moves->fieldByName("KOLVO").setValue(1);
        m_moves->post();
        m_moves->append();
        // The first pair spells out its type, which lets the remaining entries be written as bare
        // braces.
        for (const auto &[name, value] : {std::pair<const char *, QVariant>{"ID", 9100},
                                          {"DOC_ID", 900},
                                          {"TOVAR_ID", 903},
                                          {"KOLVO", 1},
                                          {"CENA", 5},
                                          {"NPP", 100}})
            m_moves->fieldByName(QLatin1String(name)).setValue(value);
        m_moves->post();

        const auto refused = StoreDocs(*m_docs, *m_moves, m_dm->xConnection);
        QVERIFY(refused);
        QCOMPARE(refused->error.kind(), corv::db::DatabaseError::Kind::Refused);
        // Nothing of either list reached the database, and nothing was lost in the window.
        QCOMPARE(selectValue(m_path, "SELECT NUMBER FROM DOCS WHERE ID=900").toString(),
                 QStringLiteral("57"));
        QCOMPARE(selectValue(m_path, "SELECT COUNT(*) FROM MOVES WHERE ID=9100").toInt(), 0);
        QVERIFY(m_docs->hasPendingChanges());
        QCOMPARE(m_moves->pendingChangeCount(), 2);
        QCOMPARE(m_docs->fieldByName("NUMBER").asString(), QStringLiteral("58"));

        // StoreDocs hands the refusal back as a value, and ThrowDocsRefusal turns it into an
        // exception. Its text must say that the document was not saved and that another user is
        // the cause.
        try {
            ThrowDocsRefusal(*refused);
            QFAIL("no error thrown");
        } catch (const corv::db::DatabaseError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Документ не сохранён")));
            QVERIFY(e.message().contains(QStringLiteral("другой пользователь")));
        }
    }
};

CORV_TEST_MAIN(TestDocsRules)

#include "tst_docsrules.moc"
