/*
 * Tests how an operator signs in, from the single rules for rights, passwords, waiting and lockout
 * up to the dialog that uses them. Tests that need data call openOperators first: it copies the
 * template database, adds operators and opens a new data module, which the tests then read through
 * DM and m_dm. A successful sign-in writes to the shared GL, so GL is filled with marks before
 * each test and a refusal must leave those marks in place. Message boxes are collected by a
 * recorder and compared by text and flags. The tests of pure rules pass plain values and open no
 * database copy.
 */
#include "SessionTestDb.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "session/ChooseOperator.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/PasswordHash.h"
#include "session/SignIn.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <memory>

// Lets SignInResult travel in a QVariant, which addColumn and QFETCH need for the result column of
// the password table.
Q_DECLARE_METATYPE(SignInResult)

namespace {

// Has letters in both cases, so toLower() and toUpper() each give a different password that must
// be refused.
const QString Protected = QStringLiteral("Секрет-1");

/** GL with marks in every field that sign-in writes, to see what it changed. */
TGL markedGL()
{
    // Four of the ten rights are set to true, so a sign-in that merely adds rights and never takes
    // one away is noticed. The remaining rights keep the value TGL gives them.
    TGL g;
    g.OperatorId = -5;
    g.OperatorName = QStringLiteral("<before>");
    g.RoleId = -5;
    g.RoleName = QStringLiteral("<before>");
    g.ZakView = g.ZakDelete = g.SklEdit = g.DostupBookUser = true;
    return g;
}

// Keeps the order of the right columns in the INSERT of openOperators, so an expected list can be
// read off the letters stored for an operator, position by position.
QList<bool> rightsOf(const TGL &g)
{
    return {g.ZakView,   g.ZakInsert, g.ZakEdit,   g.ZakDelete,  g.SklView,
            g.SklInsert, g.SklEdit,   g.SklDelete, g.DostupBook, g.DostupBookUser};
}

// Compares the four identity fields and the ten rights. Tests call it with a new markedGL() to
// prove that a refused or cancelled sign-in wrote nothing.
bool sameGL(const TGL &a, const TGL &b)
{
    return a.OperatorId == b.OperatorId && a.OperatorName == b.OperatorName &&
           a.RoleId == b.RoleId && a.RoleName == b.RoleName && rightsOf(a) == rightsOf(b);
}

} // namespace

// QtTest runs the private slots in order of declaration and feeds a slot from the one with the
// same name plus "_data". The tests do not build on each other's data: each one that needs a
// database makes its own with openOperators.
class TestChooseOperator : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

    // Owns the temporary directory that holds the template and the copies, so it has to outlive
    // the connections to them. It is declared before m_dm and therefore destroyed after it.
    TemplateDatabase m_template;
    // Numbers the copies: case1.fdb, case2.fdb and so on. A new name is needed each time because
    // openOperators makes the copy while the previous data module still exists.
    int m_case = 0;
    // Path of the current copy, kept so that a test can open a second connection to the same
    // database.
    QString m_path;
    // The data module of the current case, replaced by each openOperators call. References into
    // it, such as its xConnection, are invalid after the next call.
    std::unique_ptr<TDM> m_dm;

    /**
     * A fresh database with four operators, connected through a new data module with the
     * operator list open:
     *   1 "Администратор": no password (NULL), role 2, every right "T";
     *   2 "Клара": legacy clear "Pass", role 1, rights Y y T F '' t N F Y F;
     *   3 "Пётр": the protected form of Protected, role 2;
     *   4 "Пустой": an empty PASSWD, role 1.
     */
    void openOperators()
    {
        const QString path = m_template.copy(QStringLiteral("case%1.fdb").arg(++m_case));
        m_path = path;
        // The rows are inserted over a separate connection, closed before the data module opens,
        // so that the operator list is first read with the operators in place.
        corv::db::Connection c;
        c.open(localParams(path));
        const QString insert = QStringLiteral(
            "INSERT INTO PRIEMSCHIK (ID, FIO, PASSWD, ROLE_ID, ZAK_VIEW, ZAK_INSERT, ZAK_EDIT, "
            "ZAK_DELETE, SKL_VIEW, SKL_INSERT, SKL_EDIT, SKL_DELETE, DOSTUP_BOOK, "
            "DOSTUP_BOOKUSER) VALUES (:ID, :FIO, :PASSWD, :ROLE, :R1, :R2, :R3, :R4, :R5, :R6, "
            ":R7, :R8, :R9, :R10)");
        // Operator 1 is not added here, since it comes with the template. The rights must be ten
        // strings, one for each of the parameters :R1 to :R10.
        auto add = [&](int id, const QString &fio, const QVariant &passwd, int role,
                       const QStringList &rights) {
            corv::db::Params p{{QStringLiteral("ID"), id},
                               {QStringLiteral("FIO"), fio},
                               {QStringLiteral("PASSWD"), passwd},
                               {QStringLiteral("ROLE"), role}};
            // Parameters count from 1 and the list from 0: for operator 2 the "t" at index 5 is
            // bound to :R6, which is SKL_INSERT.
            for (int i = 0; i < rights.size(); ++i)
                p.append({QStringLiteral("R%1").arg(i + 1), rights.at(i)});
            c.execute(insert, p);
        };
        add(2, QStringLiteral("Клара"), QStringLiteral("Pass"), 1,
            {"Y", "y", "T", "F", "", "t", "N", "F", "Y", "F"});
        // The protected form is computed at run time, so the test depends on ProtectPassword and
        // the sign-in check agreeing, not on a fixed stored text.
        add(3, QStringLiteral("Пётр"), ProtectPassword(Protected), 2,
            {"T", "T", "T", "T", "T", "T", "T", "T", "T", "T"});
        // QStringLiteral("") is empty but not null, unlike QString(), which keeps this case apart
        // from the NULL of operator 1.
        add(4, QStringLiteral("Пустой"), QStringLiteral(""), 1,
            {"F", "F", "F", "F", "F", "F", "F", "F", "F", "F"});
        c.close();

        // Without this reset make_unique would build the new module before the assignment
        // destroyed the old one, and two would exist for a moment.
        m_dm.reset();
        m_dm = std::make_unique<TDM>();
        m_dm->xConnection.open(localParams(path));
        m_dm->cdsPriemschikLU->open();
    }

    // Reads the cached operator list, not the database, so openOperators must have run and the id
    // must be in the list.
    QString storedPasswd(int id)
    {
        const int row = DM->cdsPriemschikLU->findRow(QStringLiteral("ID"), id);
        return DM->cdsPriemschikLU->valueAt(row, QStringLiteral("PASSWD")).toString();
    }

    /** A shown dialog on the operator list. */
    std::unique_ptr<TfrmChooseOperator> shownDialog()
    {
        // The password edit is filled before the dialog is shown, so that a test can see that
        // showing clears it.
        auto dlg = std::make_unique<TfrmChooseOperator>();
        dlg->edPassword->setText(QStringLiteral("left from before"));
        dlg->show();
        // A window that is not exposed in time gives just a warning; the checks of the calling
        // test then decide.
        if (!QTest::qWaitForWindowExposed(dlg.get()))
            qWarning("the dialog was not shown");
        return dlg;
    }

    // The list is filled when the dialog is shown, so call this after that. QVERIFY returns from
    // this helper alone: on a missing or doubled name the test is marked as failed, but the caller
    // runs on.
    static void choose(TfrmChooseOperator &dlg, const QString &fio)
    {
        const QList<QListWidgetItem *> items = dlg.ListBox->findItems(fio, Qt::MatchExactly);
        QVERIFY(items.size() == 1);
        dlg.ListBox->setCurrentItem(items.first());
    }

private slots:
    // Runs once before the tests. If the template cannot be built, the failed QVERIFY makes QtTest
    // skip the test functions.
    void initTestCase()
    {
        QVERIFY(m_template.create(false));
        m_rec.install();
    }

    // Runs before each test function and also before each row of a data table, so neither boxes
    // nor sign-ins carry over from one row to the next.
    void init()
    {
        m_rec.clear();
        GL = markedGL();
    }

    // Releases the data module of the last database test, which no further openOperators call
    // would replace.
    void cleanupTestCase() { m_dm.reset(); }

    // The first character decides, in either case and without trimming: "Yes" grants, while " T"
    // does not because it begins with a space.
    void rightGrantedRule_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("granted");
        QTest::newRow("T") << QVariant(QStringLiteral("T")) << true;
        QTest::newRow("t") << QVariant(QStringLiteral("t")) << true;
        QTest::newRow("Y") << QVariant(QStringLiteral("Y")) << true;
        QTest::newRow("y") << QVariant(QStringLiteral("y")) << true;
        QTest::newRow("longer text beginning with Y") << QVariant(QStringLiteral("Yes")) << true;
        QTest::newRow("F") << QVariant(QStringLiteral("F")) << false;
        QTest::newRow("N") << QVariant(QStringLiteral("N")) << false;
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << false;
        // A QVariant that holds a string, although an empty one; the "null" row below passes a
        // QVariant that holds nothing.
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("blank, as CHAR(1) holds an empty text")
            << QVariant(QStringLiteral(" ")) << false;
        QTest::newRow("space before T") << QVariant(QStringLiteral(" T")) << false;
        QTest::newRow("null") << QVariant() << false;
    }
    void rightGrantedRule()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, granted);
        QCOMPARE(RightGranted(value), granted);
    }

    // Covers the ways a password can be stored: NULL, empty, clear text and protected. The
    // comparison is exact in each, so another case or an added space is refused, and an empty
    // entry succeeds just where no password is set.
    void signInChecksThePassword_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("password"); // "<stored>": the stored PASSWD typed in
        QTest::addColumn<SignInResult>("result");

        const auto ok = SignInResult::Ok;
        const auto wrong = SignInResult::WrongPassword;
        QTest::newRow("no password, empty entry") << 1 << "" << ok;
        QTest::newRow("no password, something typed") << 1 << "x" << wrong;
        QTest::newRow("empty password, empty entry") << 4 << "" << ok;
        QTest::newRow("empty password, a space typed") << 4 << " " << wrong;
        QTest::newRow("legacy clear value, right") << 2 << "Pass" << ok;
        QTest::newRow("legacy clear value, other case") << 2 << "pass" << wrong;
        QTest::newRow("legacy clear value, upper case") << 2 << "PASS" << wrong;
        QTest::newRow("legacy clear value, a space after") << 2 << "Pass " << wrong;
        QTest::newRow("legacy clear value, empty") << 2 << "" << wrong;
        QTest::newRow("protected value, right") << 3 << Protected << ok;
        QTest::newRow("protected value, other case") << 3 << Protected.toLower() << wrong;
        QTest::newRow("protected value, empty") << 3 << "" << wrong;
        // Typing the stored text must fail; otherwise reading the PASSWD column would be enough to
        // sign in. It guards against comparing a protected value as if it were clear text.
        QTest::newRow("protected value, the hash itself") << 3 << "<stored>" << wrong;
        // The id is looked up before the password counts: 99 is none of the ids 1 to 4, and the
        // result is NotFound, not WrongPassword.
        QTest::newRow("unknown operator") << 99 << "" << SignInResult::NotFound;
    }
    void signInChecksThePassword()
    {
        QFETCH(int, id);
        QFETCH(QString, password);
        QFETCH(SignInResult, result);
        openOperators();
        // The marker can be replaced only now, because the stored value is read from the list that
        // openOperators has just opened.
        if (password == QLatin1String("<stored>"))
            password = storedPasswd(id);
        // Makes sure operator 3 really has a protected value; with clear text the "protected" rows
        // would pass through the legacy comparison unnoticed.
        QVERIFY(IsProtectedPassword(storedPasswd(3)));

        // The name passed in matches no FIO in the list, so the later check of GL.OperatorName
        // shows that the name is taken from the argument and not looked up.
        QCOMPARE(SignInOperator(*DM->cdsPriemschikLU, id, QStringLiteral("Имя в списке"), password),
                 result);
        // Each refusal, NotFound included, has to leave GL exactly as init() marked it.
        if (result != SignInResult::Ok) {
            QVERIFY(sameGL(GL, markedGL()));
            return;
        }
        QCOMPARE(GL.OperatorId, id);
        QCOMPARE(GL.OperatorName, QStringLiteral("Имя в списке"));
        // Mirrors the test data: operators 1 and 3 have role 2, operators 2 and 4 have role 1.
        const int roleId = (id == 1 || id == 3) ? 2 : 1;
        QCOMPARE(GL.RoleId, roleId);
        QCOMPARE(GL.RoleName,
                 roleId == 2 ? QStringLiteral("Администратор") : QStringLiteral("Приемщик"));
    }

    // Signs in three operators in turn: mixed letters, no rights and full rights. The mixed row
    // shows that each column reaches its own field, which rows of equal letters could not.
    void rightsFollowTheLetterRule()
    {
        openOperators();
        QCOMPARE(SignInOperator(*DM->cdsPriemschikLU, 2, QStringLiteral("Клара"),
                                QStringLiteral("Pass")),
                 SignInResult::Ok);
        // Columns hold Y y T F '' t N F Y F.
        QCOMPARE(rightsOf(GL),
                 (QList<bool>{true, true, true, false, false, true, false, false, true, false}));

        // The marks are set again so that operator 4 starts with four rights on; expecting ten
        // times false proves that a sign-in also takes rights away.
        GL = markedGL();
        QCOMPARE(SignInOperator(*DM->cdsPriemschikLU, 4, QStringLiteral("Пустой"), QString()),
                 SignInResult::Ok);
        QCOMPARE(rightsOf(GL), QList<bool>(10, false));
        GL = markedGL();
        QCOMPARE(
            SignInOperator(*DM->cdsPriemschikLU, 1, QStringLiteral("Администратор"), QString()),
            SignInResult::Ok);
        QCOMPARE(rightsOf(GL), QList<bool>(10, true));
    }

    void dialogLayout()
    {
        openOperators();
        auto dlg = shownDialog();
        QCOMPARE(dlg->objectName(), QStringLiteral("frmChooseOperator"));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Оператор"));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
        auto *label = dlg->findChild<QLabel *>(QStringLiteral("lbPassword"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Пароль"));
        QCOMPARE(label->buddy(), dlg->findChild<QLineEdit *>(QStringLiteral("edPassword")));
        QCOMPARE(dlg->edPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg->findChild<QPushButton *>(QStringLiteral("btnOk"))->text(),
                 corv::ui::OkCaption);
        QVERIFY(dlg->btnOk->isDefault());
        QCOMPARE(dlg->findChild<QPushButton *>(QStringLiteral("btnCancel"))->text(),
                 QStringLiteral("Отмена"));
        QVERIFY(dlg->findChild<QListWidget *>(QStringLiteral("ListBox")));
        // In the middle of the screen.
        const QRect screen = dlg->screen()->availableGeometry();
        // Two pixels of tolerance allow for rounding, since QRect::center() works in whole pixels
        // and the frame or screen may have an even size.
        QVERIFY(qAbs(dlg->frameGeometry().center().x() - screen.center().x()) <= 2);
        QVERIFY(qAbs(dlg->frameGeometry().center().y() - screen.center().y()) <= 2);
    }

    void showingFillsTheListAndClearsThePassword()
    {
        openOperators();
        auto dlg = shownDialog();
        QStringList names;
        QList<int> ids;
        for (int i = 0; i < dlg->ListBox->count(); ++i) {
            names << dlg->ListBox->item(i)->text();
            // The operator's id travels with the list item under Qt::UserRole, so the row number
            // need not match the id.
            ids << dlg->ListBox->item(i)->data(Qt::UserRole).toInt();
        }
        QCOMPARE(names, (QStringList{"Администратор", "Клара", "Пётр", "Пустой"}));
        QCOMPARE(ids, (QList<int>{1, 2, 3, 4}));
        QCOMPARE(dlg->ListBox->currentRow(), 0);
        QVERIFY(dlg->edPassword->text().isEmpty());

        // Shown again, it starts over.
        choose(*dlg, QStringLiteral("Пётр"));
        dlg->edPassword->setText(QStringLiteral("typed"));
        // The same dialog object is hidden and shown again: the reset has to happen on each
        // showing, not just in the constructor.
        dlg->hide();
        dlg->show();
        QCOMPARE(dlg->ListBox->currentRow(), 0);
        QVERIFY(dlg->edPassword->text().isEmpty());
    }

    void okSignsInOrKeepsTheDialogOpen()
    {
        openOperators();
        auto dlg = shownDialog();
        choose(*dlg, QStringLiteral("Пётр"));
        // QTest types Latin-1 only: the Cyrillic password goes in as a paste would.
        dlg->edPassword->insert(Protected.toUpper());
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes.first().text, QStringLiteral("Неверный пароль"));
        QCOMPARE(m_rec.boxes.first().flags, 16);
        QVERIFY(sameGL(GL, markedGL()));

        // Again, without limit; Enter in the password edit answers Ok.
        dlg->edPassword->clear();
        // insert() adds at the cursor, so the edit is cleared first to keep earlier text out of
        // the second try. The focus is set because the answer is given by the Enter key in this
        // edit.
        dlg->edPassword->setFocus();
        dlg->edPassword->insert(Protected);
        QTest::keyClick(dlg->edPassword, Qt::Key_Return);
        // Polls while events are handled, so the dialog may close some time after the key press.
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // An administrator, he is shown the wrong passwords not seen yet: his own one.
        QCOMPARE(m_rec.boxes.size(), 2);
        QVERIFY2(m_rec.boxes[1].text.startsWith(QStringLiteral("Неудачные попытки входа")),
                 qPrintable(m_rec.boxes[1].text));
        QVERIFY(m_rec.boxes[1].text.contains(QStringLiteral("Пётр")));
        QCOMPARE(GL.OperatorId, 3);
        QCOMPARE(GL.OperatorName, QStringLiteral("Пётр"));
        QCOMPARE(GL.RoleName, QStringLiteral("Администратор"));
        QCOMPARE(rightsOf(GL), QList<bool>(10, true));
        // The dialog keeps no password once it is done.
        QVERIFY(dlg->edPassword->text().isEmpty());
        QVERIFY(m_rec.errors.isEmpty());
    }

    // The wait doubles from 500 ms: 500, 1000, 2000, 4000. The fifth would be 8000 and is cut to
    // 5000. The row with 1000 failures guards against doubling that often, which would overflow an
    // int.
    void waitGrowsWithEachWrongPassword_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("ms");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("first") << 1 << 500;
        QTest::newRow("second") << 2 << 1000;
        QTest::newRow("third") << 3 << 2000;
        QTest::newRow("fourth") << 4 << 4000;
        QTest::newRow("fifth, at most five seconds") << 5 << 5000;
        QTest::newRow("many") << 1000 << 5000;
    }
    void waitGrowsWithEachWrongPassword()
    {
        QFETCH(int, failures);
        QFETCH(int, ms);
        QCOMPARE(SignInDelayMs(failures), ms);
    }

    /** Wrong passwords are counted per operator in the database and shown once. */
    void failedAttemptsAreNotedAndShownOnce()
    {
        openOperators();
        corv::db::Connection &db = m_dm->xConnection;
        // The returned count includes the attempt just noted and belongs to one operator: operator
        // 2 gets 1 and 2, then operator 4 starts at 1 again.
        QCOMPARE(NoteFailedSignIn(db, 2), 1);
        QCOMPARE(NoteFailedSignIn(db, 2), 2);
        QCOMPARE(NoteFailedSignIn(db, 4), 1);
        const QString report = FailedSignInsReport(db);
        QVERIFY2(report.startsWith(QStringLiteral("Неудачные попытки входа (неверный пароль) с "
                                                  "прошлого просмотра: 3.")),
                 qPrintable(report));
        // The total of 3 is two attempts for one operator and one for the other; each attempt is
        // listed by itself, so the first name occurs twice.
        QCOMPARE(report.count(QStringLiteral("Клара")), 2);
        QCOMPARE(report.count(QStringLiteral("Пустой")), 1);
        // Reading the report marks its attempts as seen, so a second call right after it has
        // nothing to tell. An empty QString equals a null one in this comparison.
        QCOMPARE(FailedSignInsReport(db), QString());
        // Seen, they still make the operator wait.
        QCOMPARE(NoteFailedSignIn(db, 2), 3);
    }

    /** The lockout rule on a fixed clock: times are seconds before 14:20:00. */
    void lockoutRule_data()
    {
        // The lock ends 900 seconds after the tenth newest failure, and failures 900 or more
        // seconds old do not count. Fewer than ten that count give no lock.
        QTest::addColumn<QList<int>>("secondsAgo");
        QTest::addColumn<int>("lockedFor"); // seconds from now; -1: not locked
        // Gives n ages starting at "from" and growing by "step": times(10, 10, 10) is 10, 20 and
        // so on to 100. A step of 0 repeats one age.
        const auto times = [](int n, int from, int step) {
            QList<int> t;
            for (int i = 0; i < n; ++i)
                t << from + i * step;
            return t;
        };
        QTest::newRow("none") << QList<int>() << -1;
        QTest::newRow("one short of the limit") << times(9, 60, 0) << -1;
        // Ten failures 60 seconds ago: 900 - 60 leaves 840 seconds of lock.
        QTest::newRow("the limit reached") << times(10, 60, 0) << 840;
        QTest::newRow("spread: the oldest of ten decides") << times(10, 10, 10) << 800;
        // The ages run from 10 to 140. The tenth newest is 100 seconds old, so 900 - 100 = 800;
        // counting from the very oldest would give 760 and free the operator too early.
        QTest::newRow("more than ten: the tenth newest decides") << times(14, 10, 10) << 800;
        QTest::newRow("in any order") << QList<int>{100, 10, 90, 20, 80, 30, 70, 40, 60, 50} << 800;
        QTest::newRow("the oldest exactly a window ago no longer counts")
            << times(9, 60, 0) + QList<int>{900} << -1;
        // Both sides of the limit: an age of 900 leaves nine failures that count and no lock,
        // while 899 makes the tenth and locks for 900 - 899 = 1 second.
        QTest::newRow("a second inside the window still counts")
            << times(9, 60, 0) + QList<int>{899} << 1;
        QTest::newRow("an old burst has ended by itself") << times(30, 901, 1) << -1;
    }
    void lockoutRule()
    {
        QFETCH(QList<int>, secondsAgo);
        QFETCH(int, lockedFor);
        // A fixed time is passed as "now", so the result does not depend on the clock or on how
        // long the test runs.
        const QDateTime now(QDate(2027, 1, 4), QTime(14, 20));
        QList<QDateTime> failures;
        for (int s : secondsAgo)
            failures << now.addSecs(-s);
        const QDateTime until = SignInLockedUntil(failures, now);
        // An invalid QDateTime is the answer for "not locked"; callers must test isValid() before
        // using the time.
        if (lockedFor < 0)
            QVERIFY2(!until.isValid(), qPrintable(until.toString()));
        else
            QCOMPARE(until, now.addSecs(lockedFor));
    }

    // The time is shown in whole minutes, rounded up, because a minute rounded down would name a
    // moment when the lock still holds. At 23:59:30 the rounding passes midnight and gives
    // "00:00", without a date.
    void lockoutTextNamesATrueTime_data()
    {
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QString>("shown");
        const QDate d(2027, 1, 4);
        QTest::newRow("a whole minute") << QDateTime(d, QTime(14, 35)) << "14:35";
        QTest::newRow("seconds round up") << QDateTime(d, QTime(14, 34, 20)) << "14:35";
        QTest::newRow("a millisecond rounds up") << QDateTime(d, QTime(9, 5, 0, 1)) << "09:06";
        QTest::newRow("past midnight") << QDateTime(d, QTime(23, 59, 30)) << "00:00";
    }
    void lockoutTextNamesATrueTime()
    {
        QFETCH(QDateTime, until);
        QFETCH(QString, shown);
        QCOMPARE(SignInLockedText(QStringLiteral("Клара"), until),
                 QStringLiteral("Слишком много неверных паролей. Вход для «Клара» возможен "
                                "после %1.")
                     .arg(shown));
    }

    /** The wrong passwords of every workstation lock one operator, and age out by themselves. */
    void lockoutCountsTheDatabaseNotes()
    {
        openOperators();
        corv::db::Connection &db = m_dm->xConnection;
        // Another program instance, as at a second workstation.
        corv::db::Connection other;
        other.open(localParams(m_path));
        // Stops one short of the limit, with odd attempts noted over one connection and even ones
        // over the other, so neither connection alone makes all of them.
        for (int i = 1; i < SignInLockFailures; ++i)
            NoteFailedSignIn(i % 2 ? db : other, 2);
        // A failure of another operator must not be the one that fills up the limit for operator
        // 2.
        NoteFailedSignIn(db, 4);
        QVERIFY(!SignInLockedUntil(other, 2).isValid());
        QVERIFY(!SignInLockedUntil(db, 2).isValid());
        QCOMPARE(NoteFailedSignIn(db, 2), SignInLockFailures);
        const QDateTime until = SignInLockedUntil(db, 2);
        QVERIFY(until.isValid());
        // Both connections have to give the same end time, as it follows from the stored failures
        // and not from who asks.
        QCOMPARE(SignInLockedUntil(other, 2), until);
        // The server's clock is asked because the stored times are compared with it; the local
        // clock could differ.
        const QDateTime serverNow =
            db.select(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"))
                .rows.value(0)
                .value(0)
                .toDateTime();
        // The lock runs one window from failures noted moments ago, so its end lies at most a
        // window ahead. The lower bound grants the test 60 seconds to get here.
        QVERIFY2(until > serverNow.addSecs(60 * SignInWindowMinutes - 60) &&
                     until <= serverNow.addSecs(60 * SignInWindowMinutes),
                 qPrintable(until.toString()));
        QVERIFY(!SignInLockedUntil(db, 4).isValid());

        // Ages the stored notes by a whole window instead of waiting; a failure exactly that old
        // no longer counts.
        db.execute(QStringLiteral("UPDATE SIGNIN_FAIL SET FAILED_AT = "
                                  "DATEADD(-%1 MINUTE TO FAILED_AT)")
                       .arg(SignInWindowMinutes));
        QVERIFY(!SignInLockedUntil(db, 2).isValid());
    }

    /**
     * The wrong password that reaches the limit says so; then even the right password is
     * refused with the same words and is not counted, until the window has passed.
     */
    void lockedOperatorIsRefusedEvenWithTheRightPassword()
    {
        openOperators();
        corv::db::Connection &db = m_dm->xConnection;
        // Nine earlier wrong passwords at a whole minute and 20 s, so the time shown rounds up.
        QDateTime first = db.select(QStringLiteral("SELECT DATEADD(-5 MINUTE TO CURRENT_TIMESTAMP) "
                                                   "FROM RDB$DATABASE"))
                              .rows.value(0)
                              .value(0)
                              .toDateTime();
        // Setting the seconds moves the time by less than a minute, so the failures stay about
        // five minutes old and well inside the window. It also drops the milliseconds, which the
        // text inserted below could not carry.
        first.setTime(QTime(first.time().hour(), first.time().minute(), 20));
        for (int i = 1; i < SignInLockFailures; ++i)
            db.execute(QStringLiteral("INSERT INTO SIGNIN_FAIL (PRIEMSCHIK_ID, FAILED_AT, "
                                      "WORKSTATION) VALUES (3, CAST('%1' AS TIMESTAMP), 'касса 2')")
                           .arg(first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        // The lock ends at second 20 of a minute, and 40 more seconds reach the next whole minute,
        // the one the message must name. With a 15-minute window, 14:10:20 gives 14:25:20 and so
        // "14:26".
        const QString refusal =
            QStringLiteral("Слишком много неверных паролей. Вход для «Пётр» возможен после %1.")
                .arg(
                    first.addSecs(60 * SignInWindowMinutes + 40).toString(QStringLiteral("HH:mm")));
        // Counts the notes of every operator, so a note written under a wrong id would show up
        // too.
        const auto failures = [&] {
            return db.select(QStringLiteral("SELECT COUNT(*) FROM SIGNIN_FAIL"))
                .rows.value(0)
                .value(0)
                .toInt();
        };

        auto dlg = shownDialog();
        choose(*dlg, QStringLiteral("Пётр"));
        // The attempt that completes the limit. It is noted itself, which brings the count to
        // SignInLockFailures, and its box already carries the refusal text.
        dlg->edPassword->insert(QStringLiteral("не тот"));
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes.last().text, refusal);
        QCOMPARE(failures(), SignInLockFailures);

        dlg->edPassword->insert(Protected);
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QCOMPARE(m_rec.boxes.size(), 2);
        QCOMPARE(m_rec.boxes.last().text, refusal);
        QCOMPARE(m_rec.boxes.last().flags, 16);
        QVERIFY(dlg->edPassword->text().isEmpty());
        QVERIFY(sameGL(GL, markedGL()));
        // The refused attempt added no row. If it did, each try during a lock would push the end
        // of the lock further away.
        QCOMPARE(failures(), SignInLockFailures);

        // Another operator is not locked.
        choose(*dlg, QStringLiteral("Клара"));
        dlg->edPassword->insert(QStringLiteral("Pass"));
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(GL.OperatorId, 2);

        // Once the window has passed the administrator gets in again.
        db.execute(QStringLiteral("UPDATE SIGNIN_FAIL SET FAILED_AT = "
                                  "DATEADD(-%1 MINUTE TO FAILED_AT)")
                       .arg(SignInWindowMinutes + 6));
        // Needed because the other operator's sign-in has filled GL; the id checked below must
        // come from this sign-in.
        GL = markedGL();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        choose(*dlg, QStringLiteral("Пётр"));
        dlg->edPassword->insert(Protected);
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(GL.OperatorId, 3);
        // Boxes are not counted here, since an administrator may be shown the report of failed
        // attempts after signing in.
        QVERIFY(m_rec.errors.isEmpty());
    }

    void escapeCancels()
    {
        openOperators();
        auto dlg = shownDialog();
        QTest::keyClicks(dlg->edPassword, QStringLiteral("abc"));
        QTest::keyClick(dlg->edPassword, Qt::Key_Escape);
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QVERIFY(sameGL(GL, markedGL()));

        // The same dialog is used again to show that the button rejects just as Escape does.
        // Neither way brings up a message box.
        dlg->show();
        QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QVERIFY(m_rec.boxes.isEmpty());
    }

    // The operator disappears after being chosen, in two ways: the row is deleted and the list
    // read again, or the row stays in the database and a filter hides it.
    void vanishedOperatorIsNotFound_data()
    {
        QTest::addColumn<bool>("deleteInDatabase");
        QTest::newRow("deleted in the database, list reopened") << true;
        QTest::newRow("gone from the list") << false;
    }
    void vanishedOperatorIsNotFound()
    {
        QFETCH(bool, deleteInDatabase);
        openOperators();
        auto dlg = shownDialog();
        // Choosing comes before the removal, so the dialog still shows a name that the operator
        // list no longer has.
        choose(*dlg, QStringLiteral("Клара"));
        if (deleteInDatabase) {
            DM->xConnection.execute(QStringLiteral("DELETE FROM PRIEMSCHIK WHERE ID = 2"));
            // The list is a cache: without reopening it would still hold the deleted row.
            DM->cdsPriemschikLU->reopen();
        } else {
            // The filter keeps rows for which it returns true, so here it hides operator 2 alone.
            DM->cdsPriemschikLU->setFilter([](const corv::data::CachedList &l, int row) {
                return l.valueAt(row, QStringLiteral("ID")).toInt() != 2;
            });
        }
        QTest::keyClicks(dlg->edPassword, QStringLiteral("Pass"));
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes.first().text, QStringLiteral("Не найден пользователь"));
        QCOMPARE(m_rec.boxes.first().flags, 16);
        QVERIFY(sameGL(GL, markedGL()));
        DM->cdsPriemschikLU->setFilter(nullptr);
    }

    void emptyListOffersOnlyCancel()
    {
        // A database without operators (a creation cut short) once gave an Ok whose answer
        // was "Ошибка индекса списка…".
        openOperators();
        DM->xConnection.execute(QStringLiteral("DELETE FROM PRIEMSCHIK"));
        // Has to come before the dialog is shown, because showing is what fills the list box from
        // this cached list.
        DM->cdsPriemschikLU->reopen();
        auto dlg = shownDialog();
        QCOMPARE(dlg->ListBox->count(), 0);
        QVERIFY(dlg->lbNoOperators->isVisible());
        QVERIFY2(dlg->lbNoOperators->text().startsWith(
                     QStringLiteral("В базе данных нет ни одного оператора")),
                 qPrintable(dlg->lbNoOperators->text()));
        QVERIFY(!dlg->btnOk->isVisible());
        QVERIFY(!dlg->edPassword->isVisible());
        QVERIFY(!dlg->lbPassword->isVisible());
        QVERIFY(dlg->btnCancel->isVisible());
        QCOMPARE(dlg->btnCancel->text(), QStringLiteral("Отмена"));
        // Enter means the only choice there is.
        QTest::keyClick(dlg.get(), Qt::Key_Return);
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QVERIFY(m_rec.errors.isEmpty());
        QVERIFY(m_rec.boxes.isEmpty());
        QVERIFY(sameGL(GL, markedGL()));

        // With operators again the dialog is the usual one.
        openOperators();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        QVERIFY(dlg->ListBox->count() > 0);
        QVERIFY(!dlg->lbNoOperators->isVisible());
        QVERIFY(dlg->btnOk->isVisible());
        QVERIFY(dlg->edPassword->isVisible());
        dlg->reject();
    }
};

// The include that follows brings in the output of moc, needed here because the Q_OBJECT class is
// defined in a .cpp file and not in a header.
CORV_TEST_MAIN(TestChooseOperator)

#include "tst_chooseoperator.moc"
