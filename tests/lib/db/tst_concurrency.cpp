/*
 * Checks how database errors are sorted into conflicts and duplicates, and how retryConflictOnce
 * acts on them. The errors are built by hand with serverError, so no database is needed. The retry
 * counter is shared by the process, so the test compares its change and not its value.
 */
#include "db/Concurrency.h"

#include <QtTest>

using namespace corv::db;

namespace {

// The same code goes in twice, through the constructor and through setDetails, and the lines are
// kept both joined in the message and as a list. The -913 is the same for every code, so it cannot
// be what tells a conflict from another error.
DatabaseError serverError(long code, const QStringList &lines)
{
    DatabaseError e(DatabaseError::Kind::Server, DatabaseError::serverPrefix() + lines.join(u'\n'),
                    lines, -913, code);
    e.setDetails({code}, 0);
    return e;
}

DatabaseError updateConflict()
{
    return serverError(335544336L, {QStringLiteral("deadlock"),
                                    QStringLiteral("update conflicts with concurrent update")});
}

} // namespace

/** What counts as a conflict with another workstation, and the one more try it gets. */
class TestConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void conflicts_data()
    {
        QTest::addColumn<long>("code");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("deadlock") << 335544336L << true;
        QTest::newRow("update conflict") << 335544451L << true;
        QTest::newRow("lock conflict") << 335544345L << true;
        QTest::newRow("unique key") << 335544665L << false;
        QTest::newRow("foreign key") << 335544466L << false;
    }
    void conflicts()
    {
        QFETCH(long, code);
        QFETCH(bool, conflict);
        // The text is a bare "x", so the answer has to come from the code.
        QCOMPARE(isConflict(serverError(code, {QStringLiteral("x")})), conflict);
    }

    void duplicateNamesItsConstraint()
    {
        const DatabaseError e =
            serverError(335544665L, {QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint "
                                                    "\"UNQ_DOCU_NUMBER\" on table \"DOCU\"")});
        QVERIFY(isDuplicateIn(e, QStringLiteral("UNQ_DOCU_NUMBER")));
        // One letter differs from the name in the error, so a loose match on the table or on part
        // of the name would fail here.
        QVERIFY(!isDuplicateIn(e, QStringLiteral("UNQ_DOCS_NUMBER")));
        QVERIFY(!isDuplicateIn(updateConflict(), QStringLiteral("UNQ_DOCU_NUMBER")));
    }

    void triedOnceMore_data()
    {
        QTest::addColumn<int>("conflicts"); // how many tries conflict before one succeeds
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("told");
        QTest::newRow("none") << 0 << 1 << false;
        QTest::newRow("one") << 1 << 2 << false;
        // The second conflict ends it: there is no third try, and the caller gets the message.
        QTest::newRow("two: told") << 2 << 2 << true;
    }
    void triedOnceMore()
    {
        QFETCH(int, conflicts);
        QFETCH(int, tries);
        QFETCH(bool, told);
        int calls = 0;
        const int retriesBefore = conflictRetries();
        const QString message = QStringLiteral("Не сохранено: повторите.");
        bool thrown = false;
        try {
            const int result = retryConflictOnce(
                [&] {
                    // With one conflict, call 1 throws since 1 <= 1, and call 2 returns 7.
                    if (++calls <= conflicts)
                        throw updateConflict();
                    return 7;
                },
                message);
            QCOMPARE(result, 7);
        } catch (const DatabaseError &e) {
            thrown = true;
            QCOMPARE(e.message(), message);
            // The error that reaches the caller has the given message and a new kind, yet still
            // carries the server's lines for diagnosis.
            QCOMPARE(e.kind(), DatabaseError::Kind::Refused);
            QCOMPARE(e.serverLines().last(),
                     QStringLiteral("update conflicts with concurrent update"));
        }
        QCOMPARE(calls, tries);
        QCOMPARE(thrown, told);
        // The counter goes up by one for a second try, not for each conflict: two conflicts also
        // add just 1.
        QCOMPARE(conflictRetries() - retriesBefore, conflicts > 0 ? 1 : 0);
    }

    void otherErrorsAreNotTriedAgain()
    {
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, retryConflictOnce([&] {
                                     ++calls;
                                     throw serverError(335544466L, {QStringLiteral("fk")});
                                 }));
        // A broken foreign key would fail the same way again, so the function must run once and
        // its error pass on.
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestConcurrency)

#include "tst_concurrency.moc"
