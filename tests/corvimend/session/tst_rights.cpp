/*
 * Checks the permission functions against tables of roles and flags, without a database or a
 * window. For document and directory rights, operatorWith() builds a session record from flag
 * names, granted() puts each question to it and lists those answered yes, and the joined list is
 * compared whole, so an extra right fails the row just as a missing one does. For administrative
 * actions the record is filled by hand, and AdminRefusal() must return either an empty text or one
 * with the expected beginning.
 */
#include "session/Global.h"
#include "session/Rights.h"

#include <QtTest>

// Needed so that AdminAction can be a test data column and be fetched again. It must stand at
// global scope, before the first template that uses the type as a metatype.
Q_DECLARE_METATYPE(AdminAction)

namespace {

/** The session record with the named flags of TGL granted ("ZakView,SklEdit"). */
TGL operatorWith(int role, const QString &flags)
{
    // Maps a flag's name to a pointer to the member, so that data rows can name flags as text. A
    // flag added to TGL needs an entry here before a row can use it.
    static const QHash<QString, bool TGL::*> byName{
        {"ZakView", &TGL::ZakView},       {"ZakInsert", &TGL::ZakInsert},
        {"ZakEdit", &TGL::ZakEdit},       {"ZakDelete", &TGL::ZakDelete},
        {"SklView", &TGL::SklView},       {"SklInsert", &TGL::SklInsert},
        {"SklEdit", &TGL::SklEdit},       {"SklDelete", &TGL::SklDelete},
        {"DostupBook", &TGL::DostupBook}, {"DostupBookUser", &TGL::DostupBookUser},
    };
    TGL gl;
    gl.RoleId = role;
    // Skipping empty parts makes "" mean no flags at all. Otherwise it would give one empty name,
    // which is not in the table.
    for (const QString &name : flags.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The name has to be known before the write below, because value() returns a null member
        // pointer for a missing key.
        Q_ASSERT(byName.contains(name));
        gl.*byName.value(name) = true;
    }
    return gl;
}

/** Every question the rights answer, named; the granted ones, in a fixed order. */
QStringList granted(const TGL &gl)
{
    QStringList out;
    // Names are appended in the order of the calls, and that order is part of the result: the
    // expected strings in operatorRights_data() must list them the same way.
    const auto add = [&](const char *name, bool yes) {
        if (yes)
            out << QLatin1String(name);
    };
    // Seven answers for orders come first, then the same seven for stock, then the four questions
    // that belong to neither family.
    for (const DocFamily f : {DocFamily::Orders, DocFamily::Stock}) {
        const bool orders = f == DocFamily::Orders;
        add(orders ? "orders view" : "stock view", MayDocument(gl, f, DocRight::View));
        add(orders ? "orders create" : "stock create", MayDocument(gl, f, DocRight::Create));
        add(orders ? "orders edit" : "stock edit", MayDocument(gl, f, DocRight::Edit));
        add(orders ? "orders delete" : "stock delete", MayDocument(gl, f, DocRight::Delete));
        add(orders ? "orders open" : "stock open", MayOpenDocument(gl, f));
        // The last argument tells a new document from an existing one. With ZakInsert alone the
        // answer is yes for true and no for false, and with ZakEdit alone it is the reverse.
        add(orders ? "orders change new" : "stock change new", MayChangeDocument(gl, f, true));
        add(orders ? "orders change existing" : "stock change existing",
            MayChangeDocument(gl, f, false));
    }
    add("directories", MayOpenDirectories(gl));
    add("operators", MayOpenOperators(gl));
    add("administrator", IsAdministrator(gl));
    add("both deletes", HasBothDeleteRights(gl));
    return out;
}

} // namespace

/** Who may take the administrative actions, and what a refused operator reads. */
class TestRights : public QObject
{
    Q_OBJECT

private slots:
    void operatorRights_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("granted");
        QTest::newRow("no rights") << 0 << ""
                                   << "";
        // View brings opening and insert brings changing a new document. Without an edit flag
        // neither family gets "change existing", and without DostupBookUser the operators'
        // directory stays closed.
        QTest::newRow("receiver as the role fills it")
            << 1 << "ZakView,ZakInsert,SklView,SklInsert,DostupBook"
            << "orders view,orders create,orders open,orders change new,"
               "stock view,stock create,stock open,stock change new,directories";
        QTest::newRow("administrator as the role fills it")
            << AdministratorRoleId
            << "ZakView,ZakInsert,ZakEdit,ZakDelete,SklView,SklInsert,SklEdit,SklDelete,"
               "DostupBook,DostupBookUser"
            << "orders view,orders create,orders edit,orders delete,orders open,"
               "orders change new,orders change existing,"
               "stock view,stock create,stock edit,stock delete,stock open,"
               "stock change new,stock change existing,"
               "directories,operators,administrator,both deletes";
        // The role alone grants no document right: the flags do.
        QTest::newRow("administrator's role, no flags") << AdministratorRoleId << ""
                                                        << "administrator";
        // Each flag answers for its own family and nothing else.
        QTest::newRow("orders view only") << 1 << "ZakView"
                                          << "orders view,orders open";
        // Edit opens a document even without the view flag, but does not grant "orders view"
        // itself.
        QTest::newRow("orders edit only: opens to change")
            << 1 << "ZakEdit"
            << "orders edit,orders open,orders change existing";
        // Creating does not imply opening: "orders open" is absent although a new order may be
        // changed.
        QTest::newRow("orders create only") << 1 << "ZakInsert"
                                            << "orders create,orders change new";
        QTest::newRow("orders delete only") << 1 << "ZakDelete"
                                            << "orders delete";
        QTest::newRow("stock view only") << 1 << "SklView"
                                         << "stock view,stock open";
        QTest::newRow("stock edit only") << 1 << "SklEdit"
                                         << "stock edit,stock open,stock change existing";
        QTest::newRow("stock create only") << 1 << "SklInsert"
                                           << "stock create,stock change new";
        QTest::newRow("stock delete only") << 1 << "SklDelete"
                                           << "stock delete";
        // Having both flags adds "both deletes". The two rows with a single delete flag show that
        // one of them is not enough.
        QTest::newRow("both delete rights") << 1 << "ZakDelete,SklDelete"
                                            << "orders delete,stock delete,both deletes";
        QTest::newRow("directories only") << 1 << "DostupBook"
                                          << "directories";
        // This flag is independent of DostupBook: it opens the operators' directory without
        // opening the others.
        QTest::newRow("operator directory only") << 1 << "DostupBookUser"
                                                 << "operators";
    }
    void operatorRights()
    {
        QFETCH(int, role);
        QFETCH(QString, flags);
        QFETCH(QString, granted);
        // The scope operator is required, because QFETCH has declared a local string named granted
        // that hides the function.
        QCOMPARE(::granted(operatorWith(role, flags)).join(QLatin1Char(',')), granted);
    }

    void adminActions_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("deleteRights"); // deleting both kinds of documents
        QTest::addColumn<AdminAction>("action");
        QTest::addColumn<QString>("refusal"); // beginning; empty when allowed

        const QString onlyAdmin = QStringLiteral("может только администратор.");
        // Each noun ends in a space and is completed by onlyAdmin, so "close" expects "Закрывать
        // рабочие периоды может только администратор." The row names are built from the short
        // name, such as "close, role 1".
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
        // Every action gives three rows: refused for roles 1 and 0, allowed for the administrator.
        // All of them have the delete rights, so the role alone decides.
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
        // The counterpart of the row above: missing delete rights block the deletion of a period,
        // not its closing.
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
        // All other rights are granted, so a refusal can come only from the role or from the
        // delete rights.
        gl.ZakView = gl.ZakInsert = gl.ZakEdit = gl.SklView = gl.SklInsert = gl.SklEdit = true;
        gl.DostupBook = gl.DostupBookUser = true;
        // Both delete flags move together, so a record with just one of them is not covered by
        // this table.
        gl.ZakDelete = gl.SklDelete = deleteRights;
        const QString got = AdminRefusal(gl, action);
        // The empty case needs its own comparison, because any text starts with an empty string
        // and a refusal would pass unnoticed.
        if (refusal.isEmpty())
            QCOMPARE(got, QString());
        else
            QVERIFY2(got.startsWith(refusal), qPrintable(got));
    }
};

// No widgets are involved, so the tests run on a core application and need no display.
QTEST_GUILESS_MAIN(TestRights)

#include "tst_rights.moc"
