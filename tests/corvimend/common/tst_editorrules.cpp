/*
 * Checks how a document editor moves a line and what it does when it closes. MoveLine runs on a
 * CachedList filled from memory, so no database is needed. DecideClose receives the question as a
 * callback, which lets the table set the answer and count how often it was asked. AskHowToClose is
 * tested separately through the message box hook, since it puts the question to the user itself.
 */
#include "common/EditorRules.h"
#include "data/CachedList.h"
#include "ui/MessageBox.h"

#include <QtTest>

using corv::data::CachedList;
namespace MB = corv::ui::MB;

// Lets QTest store the two enums in data columns and QFETCH read them back.
Q_DECLARE_METATYPE(LineMove)
Q_DECLARE_METATYPE(CloseStep)

namespace {

/** `count` lines with ID 1.., NUM as ID, NPP 10, 20, ..., read as from the database. */
void fill(CachedList &lines, int count)
{
    corv::db::ResultSet rows;
    for (const char *name : {"ID", "NUM", "NPP"}) {
        corv::db::ColumnInfo c;
        c.name = c.field = QLatin1String(name);
        c.type = corv::db::SqlType::Integer;
        rows.columns << c;
    }
    // NUM repeats ID so that a move can be seen to take the whole line along. The third row, for
    // example, is 3, 3, 30.
    for (int i = 0; i < count; ++i)
        rows.rows << QVariantList{i + 1, i + 1, (i + 1) * 10};
    lines.openFrom(rows);
}

// Reads by row number and not through the current row, which moveLine compares after its calls to
// this function.
QString column(const CachedList &lines, const char *field)
{
    QStringList values;
    for (int row = 0; row < lines.recordCount(); ++row)
        values << lines.valueAt(row, QLatin1String(field)).toString();
    return values.join(QLatin1Char(','));
}

} // namespace

/** The line order and the closing rule that both document editors follow. */
class TestEditorRules : public QObject
{
    Q_OBJECT

private slots:
    void moveLine_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("steps"); // pressed one after another
        QTest::addColumn<LineMove>("last");    // what the last press did
        QTest::addColumn<QString>("ids");      // top to bottom afterwards
        QTest::addColumn<int>("after");        // the current row afterwards
        const QList<int> up{-1}, down{1};
        QTest::newRow("down") << 3 << 0 << down << LineMove::Moved << "2,1,3" << 1;
        QTest::newRow("up") << 3 << 2 << up << LineMove::Moved << "1,3,2" << 1;
        QTest::newRow("middle down") << 3 << 1 << down << LineMove::Moved << "1,3,2" << 2;
        // At the edge nothing changes, and the result differs from None, so a caller can tell "no
        // further" from "nothing to move".
        QTest::newRow("first up") << 3 << 0 << up << LineMove::AtEdge << "1,2,3" << 0;
        QTest::newRow("last down") << 3 << 2 << down << LineMove::AtEdge << "1,2,3" << 2;
        // A single line has no neighbour to change places with, so the result is None although the
        // line is also at the edge.
        QTest::newRow("one line") << 1 << 0 << down << LineMove::None << "1" << 0;
        QTest::newRow("no lines") << 0 << -1 << up << LineMove::None << "" << -1;
        // A second press moves the line further instead of swapping the numbers back.
        QTest::newRow("down twice")
            << 3 << 0 << QList<int>{1, 1} << LineMove::Moved << "2,3,1" << 2;
        // The order ends as it began, yet the test expects pending changes, because both presses
        // did move a line.
        QTest::newRow("down, then up")
            << 3 << 0 << QList<int>{1, -1} << LineMove::Moved << "1,2,3" << 0;
    }
    void moveLine()
    {
        QFETCH(int, lines);
        QFETCH(int, current);
        QFETCH(QList<int>, steps);
        QFETCH(LineMove, last);
        QFETCH(QString, ids);
        QFETCH(int, after);
        CachedList list;
        fill(list, lines);
        // An empty list has no row to select; it keeps the -1 that the table expects afterwards.
        if (current >= 0)
            list.setCurrentRow(current);
        LineMove move = LineMove::None;
        // Set by a successful step and kept over later ones, while "move" holds the result of the
        // last step alone.
        bool moved = false;
        for (const int step : steps) {
            move = MoveLine(list, step);
            moved = moved || move == LineMove::Moved;
        }
        QCOMPARE(move, last);
        // The rows are in their new order at once, NPP still ascending down the list: the
        // order the grid shows, a document printed before saving and the order stored.
        QCOMPARE(column(list, "ID"), ids);
        QCOMPARE(column(list, "NUM"), ids);
        // The numbers expected from the top are the same for each case, 10, 20 and so on: a move
        // changes which line holds a number, never the set of numbers.
        QStringList npps;
        for (int i = 1; i <= lines; ++i)
            npps << QString::number(i * 10);
        QCOMPARE(column(list, "NPP"), npps.join(QLatin1Char(',')));
        QCOMPARE(list.currentRow(), after);
        // The changed numbers are already posted; no row is left in editing.
        QCOMPARE(list.state(), CachedList::State::Browse);
        // An attempt that moved nothing must not mark the document as changed.
        QCOMPARE(list.hasPendingChanges(), moved);
    }

    void close_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("mayChange");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("unsavedNew");
        QTest::addColumn<int>("answer"); // 0: the question must not be asked
        QTest::addColumn<CloseStep>("step");
        const bool t = true, f = false;
        // OK stores without a question, even for a new document that was not changed.
        QTest::newRow("OK, changed") << t << t << t << f << 0 << CloseStep::Store;
        QTest::newRow("OK, unchanged new") << t << t << f << t << 0 << CloseStep::Store;
        QTest::newRow("closed, changed, Yes")
            << f << t << t << f << MB::ResultYes << CloseStep::Store;
        QTest::newRow("closed, changed, No")
            << f << t << t << f << MB::ResultNo << CloseStep::Restore;
        // When the changes are refused, unsavedNew decides: a new document is deleted, while an
        // existing one gets its old contents back.
        QTest::newRow("closed, changed new, No")
            << f << t << t << t << MB::ResultNo << CloseStep::DeleteNew;
        // Closing the question is not a No: the editor stays open and nothing is stored or
        // deleted.
        QTest::newRow("closed, question closed unanswered")
            << f << t << t << t << MB::ResultCancel << CloseStep::StayOpen;
        QTest::newRow("closed, unchanged") << f << t << f << f << 0 << CloseStep::Restore;
        // With no changes there is nothing to ask about, but the new document still has to be
        // removed.
        QTest::newRow("closed, unchanged new") << f << t << f << t << 0 << CloseStep::DeleteNew;
        // Nothing could be changed: nothing is stored or asked, whatever the mark says.
        QTest::newRow("view mode, OK") << t << f << t << f << 0 << CloseStep::Restore;
        QTest::newRow("view mode, closed, marked") << f << f << t << f << 0 << CloseStep::Restore;
        QTest::newRow("view mode, new") << t << f << t << t << 0 << CloseStep::DeleteNew;
    }
    void close()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, mayChange);
        QFETCH(bool, modified);
        QFETCH(bool, unsavedNew);
        QFETCH(int, answer);
        QFETCH(CloseStep, step);
        int asked = 0;
        // The values go in by position: accepted, mayChange, modified, unsavedNew. The callback
        // runs only if the rule needs an answer.
        const CloseStep got = DecideClose({accepted, mayChange, modified, unsavedNew}, [&] {
            ++asked;
            return answer;
        });
        QCOMPARE(got, step);
        // Exactly one question where the table gives an answer, and none where it has 0.
        QCOMPARE(asked, answer ? 1 : 0);
    }

    void closeAsksThroughTheProgramsBox()
    {
        QString title, text;
        int flags = 0;
        // Stands in for the user: it keeps what would have been shown and answers No.
        corv::ui::setMessageBoxHook([&](const QString &t, const QString &x, int f) {
            title = t;
            text = x;
            flags = f;
            return MB::ResultNo;
        });
        // The same state as the row "closed, changed, No", so the result has to be Restore again.
        const CloseStep got = AskHowToClose({false, true, true, false});
        // The hook refers to locals of this test, so it is taken out before they go.
        corv::ui::setMessageBoxHook({});
        QCOMPARE(got, CloseStep::Restore);
        // Compared to the letter: the space at the end of the title and the \r breaks in the text
        // are part of what is expected.
        QCOMPARE(title, QStringLiteral("Корвименд "));
        QCOMPARE(text, QStringLiteral("Документ был изменен.\rСохранить внесенные в документ "
                                      "изменения?\r\r"));
        QCOMPARE(flags, MB::YesNo | MB::IconQuestion);
    }
};

QTEST_MAIN(TestEditorRules)
#include "tst_editorrules.moc"
