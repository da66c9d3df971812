/*
 * Exercises the operator dialog opened from the operator directory: the rights a role presets, the
 * way a password is stored, and signing in with the result. Each test starts from its own database
 * copy, changes rows by SQL before the windows are built, and edits through the dialog. It then
 * checks the stored row directly or through SignInOperator, which also fills the session globals.
 * Rights are compared as strings of T and F, where the boxes and the stored columns share one
 * order.
 */
#include "DirectoryTestDb.h"
#include "common/RoutsDB.h"
#include "data/CachedList.h"
#include "directories/BookOperator.h"
#include "directories/DirectoryRules.h"
#include "directories/NewOperator.h"
#include "session/Global.h"
#include "session/PasswordHash.h"
#include "session/SignIn.h"
#include "support/SessionReset.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

/** The operator directory over a fresh database. */
struct Run
{
    // Has to come before the windows, which are built over it and destroyed ahead of it.
    DirectoryDb db;
    std::unique_ptr<TfrmNewOperator> dialog = std::make_unique<TfrmNewOperator>();
    std::unique_ptr<TfrmBookOperator> book = std::make_unique<TfrmBookOperator>();
    explicit Run(const QString &path) : db(path) {}
};

/** Rights of operator `id` as stored, "T"/"F" in the order of the dialog. */
QString storedRights(const QString &path, int id)
{
    // Joins the rights columns with || into one string, so a single query gives a value that can
    // be set against the boxes. A NULL in one column would make the whole result NULL and the
    // string empty.
    return selectValue(path, QStringLiteral("SELECT %1 FROM PRIEMSCHIK WHERE ID = %2")
                                 .arg(RightsColumns().join(QStringLiteral(" || ")))
                                 .arg(id))
        .toString();
}

// Reads the boxes in the order of chbRights, which must match RightsColumns() for the two strings
// to be comparable.
QString shownRights(TfrmNewOperator *d)
{
    QString rights;
    for (QCheckBox *box : d->chbRights)
        rights += box->isChecked() ? QLatin1Char('T') : QLatin1Char('F');
    return rights;
}

void typeInto(QLineEdit *e, const QString &text)
{
    // As typing does (textEdited), for any letters; key events carry only Latin ones.
    e->selectAll();
    e->del();
    e->insert(text);
}

} // namespace

class TestNewOperator : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

    TemplateDatabase m_template;

    // Runs the SQL before the windows exist, so the directory opens on the changed rows. A window
    // that fails to show gives only a warning, because QVERIFY returns without a value and cannot
    // be used in a function that returns one. The caller must keep the result, which owns the
    // windows.
    std::unique_ptr<Run> start(const QString &name, const QStringList &sql = {})
    {
        const QString path = m_template.copy(name + QStringLiteral(".fdb"));
        execSql(path, sql);
        auto run = std::make_unique<Run>(path);
        run->book->show();
        if (!QTest::qWaitForWindowExposed(run->book.get()))
            qWarning("the window was not shown");
        return run;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_template.create(false));
        m_rec.install();
    }

    // Runs before each test and each data row, so boxes, errors and session values from one do not
    // reach the next.
    void init()
    {
        m_rec.clear();
        resetSession();
    }

    void cleanup() { QCOMPARE(m_rec.errors, QStringList()); }

    /** Clicking a role presets all ten rights; each may then be changed by itself. */
    void rolePresets()
    {
        auto run = start(QStringLiteral("roles"));
        // Values are collected in the handler and compared after the dialog has closed. A failed
        // QCOMPARE in the handler would return from it before the click on OK and leave the modal
        // dialog open.
        QString shownBefore, afterAdmin, afterClerk, roleId;
        bool noRoleChosen = false;
        whenModal(QStringLiteral("frmNewOperator"), [&](QWidget *w) {
            auto *d = static_cast<TfrmNewOperator *>(w);
            noRoleChosen = !d->rbRole[0]->isChecked() && !d->rbRole[1]->isChecked();
            shownBefore = shownRights(d);
            typeInto(d->edFio, QStringLiteral("Сидорова"));
            // The role with all rights goes first, so the second click has to clear boxes and not
            // just tick them: ten T become TTFFTTFFTF.
            QTest::mouseClick(d->rbRole[1], Qt::LeftButton);
            afterAdmin = shownRights(d);
            QTest::mouseClick(d->rbRole[0], Qt::LeftButton);
            afterClerk = shownRights(d);
            roleId = d->DBEdit1->text();
            // One right changed by hand after the preset.
            QTest::mouseClick(d->chbRights[2], Qt::LeftButton);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        run->book->acAppend->trigger();
        QVERIFY(noRoleChosen);
        QCOMPARE(shownBefore, QStringLiteral("FFFFFFFFFF"));
        QCOMPARE(afterAdmin, QStringLiteral("TTTTTTTTTT"));
        QCOMPARE(afterClerk, QStringLiteral("TTFFTTFFTF"));
        QCOMPARE(roleId, QStringLiteral("1"));
        // The preset TTFFTTFFTF with its third letter turned by hand gives TTTFTTFFTF. The change
        // must be stored while the role stays 1.
        QCOMPARE(storedRights(run->db.path, 2), QStringLiteral("TTTFTTFFTF"));
        QCOMPARE(selectValue(run->db.path, "SELECT ROLE_ID FROM PRIEMSCHIK WHERE ID = 2").toInt(),
                 1);
        QCOMPARE(m_rec.texts(), QStringList());
    }

    /** Opening an operator sets the role shown but leaves the stored rights alone. */
    void openingDoesNotPreset()
    {
        // Takes two rights away from an operator whose role presets all ten. If opening the dialog
        // applied the preset, the boxes would read ten T and OK would store them.
        auto run =
            start(QStringLiteral("open"), {QStringLiteral("UPDATE PRIEMSCHIK SET ZAK_EDIT = 'F', "
                                                          "DOSTUP_BOOKUSER = 'F' WHERE ID = 1")});
        bool admin = false;
        QString shown;
        whenModal(QStringLiteral("frmNewOperator"), [&](QWidget *w) {
            auto *d = static_cast<TfrmNewOperator *>(w);
            admin = d->rbRole[1]->isChecked();
            shown = shownRights(d);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        run->book->acEdit->trigger();
        QVERIFY(admin);
        QCOMPARE(shown, QStringLiteral("TTFTTTTTTF"));
        QCOMPARE(storedRights(run->db.path, 1), QStringLiteral("TTFTTTTTTF"));
    }

    /**
     * The password box: never shows the stored form; a typed password is stored protected;
     * an untouched box keeps the stored value, protecting a clear one left from before.
     */
    void password_data()
    {
        // A value starting with "#hash:" is not stored as written: the test protects the text
        // after the mark at run time, since the protected form cannot be spelled out in the table.
        QTest::addColumn<QString>("stored"); // "" for none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("signsInWith");
        // Tells whether PASSWD must be the same after OK. It is false for the untouched clear
        // value too, because saving replaces it with its protected form.
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("typed for an operator without one") << ""
                                                           << "Ключ-7"
                                                           << "Ключ-7" << false;
        QTest::newRow("legacy clear value, untouched") << "secret"
                                                       << ""
                                                       << "secret" << false;
        QTest::newRow("legacy clear value, new one typed") << "secret"
                                                           << "другой"
                                                           << "другой" << false;
        QTest::newRow("protected value, untouched") << "#hash:старый"
                                                    << ""
                                                    << "старый" << true;
        QTest::newRow("no password, untouched") << ""
                                                << ""
                                                << "" << true;
    }
    void password()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, signsInWith);
        QFETCH(bool, unchanged);
        QString value = stored;
        // Drops the six characters of the mark and protects the rest, so "#hash:старый" becomes
        // the stored form of "старый".
        if (stored.startsWith(QLatin1String("#hash:")))
            value = ProtectPassword(stored.mid(6));
        // An empty value is written as NULL, the state of an operator without a password. The name
        // is set as well, because the sign-in below has to give the same one.
        auto run = start(QStringLiteral("password"),
                         {value.isEmpty()
                              ? QStringLiteral("UPDATE PRIEMSCHIK SET PASSWD = NULL")
                              : QStringLiteral("UPDATE PRIEMSCHIK SET PASSWD = '%1'").arg(value),
                          QStringLiteral("UPDATE PRIEMSCHIK SET FIO = 'Администратор'")});
        QString shown;
        bool masked = false;
        whenModal(QStringLiteral("frmNewOperator"), [&](QWidget *w) {
            auto *d = static_cast<TfrmNewOperator *>(w);
            shown = d->edPassword->text();
            masked = d->edPassword->echoMode() == QLineEdit::Password;
            // Left alone when nothing is to be typed, so that the box counts as untouched;
            // clearing it would already be an edit.
            if (!typed.isEmpty())
                typeInto(d->edPassword, typed);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        run->book->acEdit->trigger();
        QCOMPARE(shown, QString());
        QVERIFY(masked);
        const QVariant after =
            selectValue(run->db.path, QStringLiteral("SELECT PASSWD FROM PRIEMSCHIK WHERE ID = 1"));
        // Compared as text, so a NULL that stays NULL counts as unchanged. The protected value
        // must come back exactly, as protecting it a second time would lock the operator out.
        QCOMPARE(after.toString() == value, unchanged);
        if (!signsInWith.isEmpty()) {
            QVERIFY(IsProtectedPassword(after));
            QVERIFY(!after.toString().contains(signsInWith));
        }
        // The operator signs in with it (the window reopened the sign-in list on close).
        run->book->close();
        QCOMPARE(SignInOperator(*run->db.dm->cdsPriemschikLU, 1, QStringLiteral("Администратор"),
                                signsInWith),
                 SignInResult::Ok);
        // The same password with one more letter must be refused, which shows that the success
        // above came from a real comparison. It holds for the operator without a password as well.
        QCOMPARE(SignInOperator(*run->db.dm->cdsPriemschikLU, 1, QStringLiteral("Администратор"),
                                signsInWith + QLatin1Char('x')),
                 SignInResult::WrongPassword);
    }

    /** A new operator saved with a password signs in with it and gets the role's rights. */
    void newOperatorSignsIn()
    {
        // Follows one operator from the dialog to the session: the role click presets the boxes,
        // OK stores them with the protected password, and the sign-in loads them into GL.
        auto run = start(QStringLiteral("signin"));
        whenModal(QStringLiteral("frmNewOperator"), [&](QWidget *w) {
            auto *d = static_cast<TfrmNewOperator *>(w);
            typeInto(d->edFio, QStringLiteral("Кузнецов"));
            typeInto(d->edPassword, QStringLiteral("Пароль-1"));
            QTest::mouseClick(d->rbRole[0], Qt::LeftButton);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        run->book->acAppend->trigger();
        run->book->close();
        // Rereads the sign-in list, so that operator 2, who did not exist when the window was
        // opened, can be found in it.
        Reopen(*run->db.dm->cdsPriemschikLU);
        QCOMPARE(SignInOperator(*run->db.dm->cdsPriemschikLU, 2, QStringLiteral("Кузнецов"),
                                QStringLiteral("Пароль-1")),
                 SignInResult::Ok);
        QCOMPARE(GL.OperatorId, 2);
        QCOMPARE(GL.RoleId, 1);
        // These three agree with the preset of the first role, which grants only some of the
        // rights, so a sign-in that granted everything or nothing would fail here.
        QVERIFY(GL.ZakInsert);
        QVERIFY(!GL.ZakDelete);
        QVERIFY(!GL.DostupBookUser);
    }
};

CORV_TEST_MAIN(TestNewOperator)

#include "tst_newoperator.moc"
