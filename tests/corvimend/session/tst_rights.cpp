#include "session/Global.h"
#include "session/Rights.h"

#include <QtTest>

Q_DECLARE_METATYPE(AdminAction)

/** Who may take the administrative actions, and what a refused operator reads. */
class TestRights : public QObject
{
    Q_OBJECT

private slots:
    void adminActions_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("deleteRights"); // deleting both kinds of documents
        QTest::addColumn<AdminAction>("action");
        QTest::addColumn<QString>("refusal"); // beginning; empty when allowed

        const QString onlyAdmin = QStringLiteral("может только администратор.");
        const struct
        {
            const char *name;
            AdminAction action;
            const char *noun;
        } actions[] = {
            {"close", AdminAction::ClosePeriod, "Закрывать рабочие периоды "},
            {"reopen", AdminAction::ReopenPeriod, "Открывать закрытые рабочие периоды "},
            {"delete", AdminAction::DeletePeriod, "Удалять рабочие периоды "},
            {"accounting", AdminAction::AccountingSettings, "Изменять параметры учета "},
            {"templates", AdminAction::ReplacePrintForm, "Загружать и изменять печатные формы "},
        };
        for (const auto &a : actions) {
            const QString refused = QString::fromUtf8(a.noun) + onlyAdmin;
            // A receiver (role 1), an operator without a role, even with every right.
            for (const int role : {1, 0})
                QTest::addRow("%s, role %d", a.name, role) << role << true << a.action << refused;
            QTest::addRow("%s, administrator", a.name)
                << AdministratorRoleId << true << a.action << QString();
        }
        // Deleting a period deletes its documents: the administrator needs those rights too.
        QTest::newRow("delete, administrator without delete rights")
            << AdministratorRoleId << false << AdminAction::DeletePeriod
            << QStringLiteral("Удаление периода удаляет все его документы");
        QTest::newRow("close, administrator without delete rights")
            << AdministratorRoleId << false << AdminAction::ClosePeriod << QString();
    }

    void adminActions()
    {
        QFETCH(int, role);
        QFETCH(bool, deleteRights);
        QFETCH(AdminAction, action);
        QFETCH(QString, refusal);
        TGL gl;
        gl.RoleId = role;
        gl.ZakView = gl.ZakInsert = gl.ZakEdit = gl.SklView = gl.SklInsert = gl.SklEdit = true;
        gl.DostupBook = gl.DostupBookUser = true;
        gl.ZakDelete = gl.SklDelete = deleteRights;
        const QString got = AdminRefusal(gl, action);
        if (refusal.isEmpty())
            QCOMPARE(got, QString());
        else
            QVERIFY2(got.startsWith(refusal), qPrintable(got));
    }
};

QTEST_GUILESS_MAIN(TestRights)

#include "tst_rights.moc"
