/*
 * Checks how a conversion script is cut into commands and how a step is picked by version, with
 * neither database nor window. A script is a list of lines in which a separator line opens a
 * command; whatever stands before the first separator is its head. Commands are counted from 1 and
 * lines from 0, and an empty range has its last line before its first. The small made-up scripts
 * pin the edge cases, then the real chain of steps is held to the same rules.
 */
#include "Steps.h"

#include <QTest>

using namespace basemover;

namespace {

// The one form the real scripts use: 82 stars between two slashes, 84 characters in all.
const QString Sep = QStringLiteral("/") + QString(82, u'*') + QStringLiteral("/");

// Empty parts are kept, so "B||" gives three lines, the last two of them blank.
QStringList lines(const char *text)
{
    return QString::fromUtf8(text).split(u'|');
}

} // namespace

class tst_Steps : public QObject
{
    Q_OBJECT
private slots:
    // A separator begins and ends with a slash and has nothing but stars between, possibly none. A
    // single slash cannot serve as both ends, and the line is not trimmed, so one blank on either
    // side makes it ordinary text.
    void separator_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("separator");
        QTest::newRow("scripts' own") << Sep << true;
        QTest::newRow("two slashes") << QStringLiteral("//") << true;
        QTest::newRow("one star") << QStringLiteral("/*/") << true;
        QTest::newRow("one slash") << QStringLiteral("/") << false;
        QTest::newRow("trailing blank") << Sep + u' ' << false;
        QTest::newRow("leading blank") << u' ' + Sep << false;
        QTest::newRow("comment") << QStringLiteral("/* x */") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no closing slash") << QStringLiteral("/***") << false;
    }
    void separator()
    {
        QFETCH(QString, line);
        QFETCH(bool, separator);
        QCOMPARE(IsSeparatorLine(line), separator);
    }

    void extract_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("command");
        // The lines are head 0, blank 1, separator 2, A1 3, A2 4, separator 5, B1 6. Command 1 is
        // therefore 3 to 4 and command 2 is 6 to 6. A third does not exist, which is told by first
        // = 7, the line count, and last = -1.
        const QStringList s1 = lines("head||//|A1|A2|//|B1");
        QTest::newRow("first of two") << s1 << 1 << 3 << 4 << lines("A1|A2");
        QTest::newRow("last runs to the end") << s1 << 2 << 6 << 6 << lines("B1");
        QTest::newRow("k beyond count") << s1 << 3 << 7 << -1 << QStringList();
        const QStringList s2 = lines("//|A|//|B||");
        QTest::newRow("blank lines at the end belong to the last")
            << s2 << 2 << 3 << 5 << lines("B||");
        // Separators at 0 and 1 leave command 1 without lines: it would start at 1 and ends at 0.
        // Command 2 still keeps its own number.
        const QStringList s3 = lines("//|//|X");
        QTest::newRow("empty command between separators") << s3 << 1 << 1 << 0 << QStringList();
        QTest::newRow("after an empty one") << s3 << 2 << 2 << 2 << lines("X");
        const QStringList s4 =
            QStringList{QStringLiteral("//"), QStringLiteral("A"), Sep + u' ', QStringLiteral("B")};
        QTest::newRow("separator with a blank stays inside")
            << s4 << 1 << 1 << 3
            << QStringList{QStringLiteral("A"), Sep + u' ', QStringLiteral("B")};
        // The closing separator opens a second command that exists but is empty, hence last = 2,
        // the end of the script, and not the -1 of a missing command.
        const QStringList s5 = lines("//|A|//");
        QTest::newRow("separator as the last line") << s5 << 2 << 3 << 2 << QStringList();
        QTest::newRow("no separators") << lines("A|B") << 1 << 2 << -1 << QStringList();
    }
    void extract()
    {
        QFETCH(QStringList, script);
        QFETCH(int, k);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, command);
        QCOMPARE(CommandFirstLine(script, k), first);
        QCOMPARE(CommandLastLine(script, k), last);
        // Filled beforehand to show that the list is replaced and not added to, also when the
        // command is empty or missing.
        QStringList list{QStringLiteral("left over")};
        ExtractCommand(script, k, list);
        QCOMPARE(list, command);
    }

    void commandText()
    {
        // Each line is closed by a line break, the last one too, while no lines give no text at
        // all.
        QCOMPARE(CommandText(lines("A||B")), QStringLiteral("A\n\nB\n"));
        QCOMPARE(CommandText({}), QString());
    }

    void chain()
    {
        const QList<tVerInfo> &c = Chain();
        QCOMPARE(c.size(), 8);
        // The number of commands in each step's script. Adding or removing a command in a script
        // has to be matched here.
        const int counts[] = {27, 8, 9, 4, 10, 3, 2, 3};
        // Nine versions for eight steps: step i leads from names[i] to names[i + 1], so
        // neighbouring steps must join without a gap.
        const char *names[] = {"CM_1.0.0", "CM_1.0.0A", "CM_1.1.0", "CM_1.1.1", "CM_1.1.2",
                               "CM_1.1.3", "CM_1.1.4",  "CM_1.1.5", "CM_1.1.6"};
        for (int i = 0; i < 8; ++i) {
            const tVerInfo &v = c[i];
            QCOMPARE(v.VerFrom, QLatin1String(names[i]));
            QCOMPARE(v.VerTo, QLatin1String(names[i + 1]));
            QCOMPARE(v.StepCaption, QStringLiteral("Версия ") + v.VerFrom +
                                        QStringLiteral(" ---> Версия ") + v.VerTo);
            const QStringList &s = *v.Script;
            QCOMPARE(CommandCount(s), counts[i]);
            // The head: a comment naming both versions, a blank line, the first separator.
            QCOMPARE(s.value(0), QStringLiteral("/* преобразование БД от версии ") + v.VerFrom +
                                     QStringLiteral(" до ") + v.VerTo + QStringLiteral(" */"));
            QCOMPARE(s.value(1), QString());
            QCOMPARE(s.value(2), Sep);
            // IsSeparatorLine also accepts short forms such as "//", which would split a command
            // in two. The real scripts may hold the full-length form only.
            for (const QString &line : s)
                QVERIFY2(!IsSeparatorLine(line) || line == Sep, qPrintable(line));
            // The last command sets the step's target version.
            QStringList last;
            // Commands count from 1, so the count is also the number of the last. The version is
            // looked for with its quotes, which keep 'CM_1.0.0' from being found in 'CM_1.0.0A'.
            ExtractCommand(s, counts[i], last);
            QVERIFY(last.join(u'\n').contains(u'\'' + v.VerTo + u'\''));
            QVERIFY(last.first().startsWith(QLatin1String("ALTER PROCEDURE P_VERSION")));
        }
    }

    // Versions are matched exactly, with no trimming or change of case. The last version has no
    // step either, but gets a text of its own, so the end of the chain is told apart from an
    // unknown version.
    void findStep_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << "CM_1.0.0"
                               << "Версия CM_1.0.0 ---> Версия CM_1.0.0A" << 0;
        QTest::newRow("middle") << "CM_1.1.3"
                                << "Версия CM_1.1.3 ---> Версия CM_1.1.4" << 5;
        QTest::newRow("last version") << "CM_1.1.6"
                                      << "<Это последняя версия БД. Конвертация закончена>" << -1;
        const QString none = QStringLiteral("<Не найдено подходящее преобразование>");
        QTest::newRow("unknown") << "CM_2.0" << none << -1;
        QTest::newRow("unreadable") << "<версия не определена>" << none << -1;
        QTest::newRow("letter case") << "cm_1.1.0" << none << -1;
        QTest::newRow("blanks") << " CM_1.1.0" << none << -1;
        QTest::newRow("last with blank") << "CM_1.1.6 " << none << -1;
    }
    void findStep()
    {
        QFETCH(QString, version);
        QFETCH(QString, text);
        QFETCH(int, index);
        // Starts at a real step, so a null afterwards shows that FindStep cleared it.
        const tVerInfo *step = &Chain().first();
        QCOMPARE(FindStep(version, &step), text);
        // Compares addresses: the step found is the element of the chain itself, so Chain() has to
        // return the same list on each call.
        QCOMPARE(step, index < 0 ? nullptr : &Chain()[index]);
        QCOMPARE(IsLastVersion(version), version == QLatin1String("CM_1.1.6"));
    }
};

QTEST_GUILESS_MAIN(tst_Steps)
#include "tst_steps.moc"
