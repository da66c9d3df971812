/*
 * Opens the program's database, decides whether this program can work with it, and loads the data
 * a session starts from. ConnDB builds the name from the settings, opens the connection owned by
 * DM, compares the database version with ProgramVersion and, when they are equal, checks that the
 * needed objects exist; the helpers above it word the messages. The outcome is left in
 * GL.Connected, which LoadSessionData relies on having been reached successfully before it reads
 * the lookup lists and fills GL.
 */
#include "ConnectDB.h"

#include "DataModule.h"
#include "Global.h"
#include "audit/AuditLog.h"
#include "common/MsgBox.h"
#include "common/RoutsString.h"
#include "core/AppError.h"
#include "db/ConnectFailure.h"
#include "db/DatabaseError.h"
#include "db/DatabasePassword.h"
#include "db/SchemaCompleteness.h"

#include <QLabel>
#include <QVBoxLayout>

using corv::db::ConnectParams;
using corv::db::DatabaseError;

QString BuildDatabaseName(const TMyApplicationOptions &options)
{
    // With Server "srv", Port "3050" and ServerDBName "D:\base.fdb", kind 2 gives
    // "srv/3050:D:\base.fdb". The empty name of the default case is what ConnDB tests for before
    // it opens anything.
    switch (options.ConnectKind) {
    case 1:
        return options.LocalDBName;
    case 2:
        return options.Server + QLatin1Char('/') + options.Port + QLatin1Char(':') +
               options.ServerDBName;
    default:
        return QString();
    }
}

TfrmConnectDB *frmConnectDB = nullptr;

TfrmConnectDB::TfrmConnectDB(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmConnectDB"));
    // The layout and the label are children of this widget, so Qt deletes them together with it.
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Подключение к базе данных..."), this);
    label->setObjectName(QStringLiteral("lbConnect"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

TfrmConnectDB::~TfrmConnectDB() = default;

namespace {

QString lowerVersionText(const QString &verName)
{
    return QStringLiteral("Ошибка при подключении к базе данных.\rВерсия базы данных ниже версии "
                          "программы.\r\rВерсия базы данных: ") +
           verName + QStringLiteral("\r") + QStringLiteral("Версия программы: ") + ProgramVersion +
           QStringLiteral("\r\r") +
           QStringLiteral("Для преобразования базы данных воспользуйтесь программой "
                          "\"Конвертор базы данных\".") +
           QStringLiteral("\r") +
           QStringLiteral("Запустить ее можно через Пуск->Все программы->Корвименд->Конвертор "
                          "базы данных.");
}

QString higherVersionText(const QString &verName)
{
    return QStringLiteral("Ошибка при подключении к базе данных.\rВерсия программы ниже версии "
                          "базы данных.\r\rВерсия базы данных: ") +
           verName + QStringLiteral("\r") + QStringLiteral("Версия программы: ") + ProgramVersion +
           QStringLiteral("\r\r") + QStringLiteral("Необходимо обновить программу.") +
           QStringLiteral("\r") +
           QStringLiteral("Воспользуйтесь инсталлятором программы нужной версии.") +
           QStringLiteral("\r");
}

QString incompleteText(const QString &verName, const QStringList &missing)
{
    // The missing objects are joined with the same carriage return that breaks the other lines, so
    // each name stands on its own line of the message.
    return QStringLiteral("Ошибка при подключении к базе данных.\rВ базе данных версии ") +
           verName + QStringLiteral(" нет объектов, нужных программе:\r\r") +
           missing.join(QStringLiteral("\r")) + QStringLiteral("\r\r") +
           QStringLiteral("Дополните базу данных программой \"Конвертор базы данных\": она "
                          "добавит недостающее, не изменяя данных.");
}

/**
 * Databases that earlier converters brought to this version lack objects the program relies
 * on. The narrow password column is widened here so that the workshop can go on; for the
 * rest the converter is needed. True when the program can work with the database.
 */
bool schemaComplete(corv::db::Connection &connection, const QString &verName)
{
    // Widening is a best effort: a DatabaseError here doesn't stop the check of the remaining
    // objects below.
    try {
        corv::db::schema::widenPasswordColumn(connection);
    } catch (const DatabaseError &) {
        // Saving a password then reports the database's refusal; signing in still works.
    }
    // The period counts are folded only once nothing is missing; an incomplete database gets the
    // message instead, and the false result makes ConnDB close the connection.
    const QStringList missing = corv::db::schema::missingObjects(connection, true);
    if (missing.isEmpty()) {
        corv::db::schema::foldPeriodCounts(connection);
        return true;
    }
    MsgBox2(incompleteText(verName, missing), corv::ui::MB::IconWarning);
    return false;
}

/** The database has no version procedure at all: it belongs to another program. */
bool isForeignDatabase(const DatabaseError &e)
{
    // Both texts must occur in the server's lines: an unknown procedure with another name, or a
    // different error that mentions P_VERSION, doesn't mark the database as foreign.
    const QString lines = e.serverLines().join(u'\n');
    return lines.contains(QLatin1String("Procedure unknown")) &&
           lines.contains(QLatin1String("P_VERSION"));
}

QString foreignDatabaseText(const QString &database)
{
    return QStringLiteral("База данных \"%1\" не является базой данных программы: в ней нет "
                          "процедуры версии P_VERSION. Возможно, это база данных другой "
                          "программы.\r\rУкажите в настройках программы базу данных "
                          "Корвименда.")
        .arg(database);
}

/** Why there is no database name when the settings name no known connection kind. */
QString unknownKindText(const TMyApplicationOptions &o)
{
    // The message shows the value that was rejected. A stored kind of 7 with ConnectKind 0 is
    // reported as 7; if the stored kind is 1 or 2, it isn't the unknown one, and ConnectKind is
    // shown.
    const bool known = o.StoredConnectKind == 1 || o.StoredConnectKind == 2;
    return QStringLiteral("Неизвестный вид подключения к базе данных: DB_ConnectKind=%1 в файле "
                          "настроек. Допустимы 1 (локальный файл базы данных) и 2 (база данных "
                          "на сервере).\r\nВыберите вид подключения в настройках программы.")
        .arg(known ? o.ConnectKind : o.StoredConnectKind);
}

/**
 * The message of a failed connection. The common failures get a Russian headline that says
 * what to do, and the message with the server's words goes to the details.
 */
void reportConnectFailure(const QString &database, const corv::AppError &e)
{
    const QString text = QStringLiteral("При подключении к базе данных ") + database +
                         QStringLiteral(" произошла ошибка.") + QStringLiteral("\r\n\r\n") +
                         QStringLiteral("Ошибка: ") + e.typeName() + QStringLiteral("\r\n") +
                         QStringLiteral("Сообщение: ") + e.message();
    // Only a DatabaseError can yield a headline. Any other AppError, or a database error without a
    // headline of its own, shows the full text as the main message, so the cause is displayed
    // either way.
    const auto *dbError = dynamic_cast<const DatabaseError *>(&e);
    const QString headline =
        dbError ? corv::db::connectFailureHeadline(*dbError, database) : QString();
    if (headline.isEmpty())
        MsgBox2(text, corv::ui::MB::IconError);
    else
        MsgBox2(headline, corv::ui::MB::IconError, text);
}

} // namespace

void TfrmConnectDB::ConnDB()
{
    corv::db::Connection &connection = DM->xConnection;
    // Cleared before anything can fail, so the early returns and rethrows below leave the program
    // marked as not connected.
    GL.Connected = false;

    ConnectParams params;
    params.database = BuildDatabaseName(MyApplicationOptions);
    params.user = QStringLiteral("SYSDBA");
    params.password = corv::db::databasePassword();
    params.charset = QStringLiteral("WIN1251");
    params.dialect = 3;

    // A missing name is thrown as a Connect error inside this block, so it is reported by the same
    // handler as a refused connection. ConnectKind 0 gets the text about the unknown kind; kind 1
    // or 2 with a blank name gets the shorter one.
    try {
        // Without a name the client library would attach to whatever its defaults point at.
        if (params.database.trimmed().isEmpty())
            throw DatabaseError(DatabaseError::Kind::Connect,
                                MyApplicationOptions.ConnectKind == 0
                                    ? unknownKindText(MyApplicationOptions)
                                    : QStringLiteral("Не указано имя базы данных."));
        audit::NameProgram(connection);
        connection.open(params);
    } catch (const corv::AppError &e) {
        reportConnectFailure(params.database, e);
        return;
    }

    QString verName;
    int dbVersion = 0;
    int programVersion = 0;
    // The versions are turned into integers because they are compared by order below, not just for
    // equality.
    try {
        verName = DM->xpDBVersion.execute();
        dbVersion = VersionToInt(verName);
        programVersion = VersionToInt(ProgramVersion);
    } catch (const DatabaseError &e) {
        // An unreadable version leaves the program without a connection. A file that opened
        // but cannot be read (cut short, damaged) is a failed connection for the user.
        connection.close();
        // Tested before the general classification, so that a missing version procedure gets the
        // advice to choose another database.
        if (isForeignDatabase(e)) {
            MsgBox2(foreignDatabaseText(params.database), corv::ui::MB::IconWarning);
            return;
        }
        // Failures the classifier doesn't recognise go on to the caller; the recognised ones are
        // reported here, and ConnDB then returns normally with GL.Connected still false.
        if (corv::db::classifyConnectFailure(e) == corv::db::ConnectFailure::Other)
            throw;
        reportConnectFailure(params.database, e);
        return;
    } catch (...) {
        // Catches what isn't a DatabaseError, so that no exception from reading or converting the
        // version leaves the connection open.
        connection.close();
        throw;
    }

    if (dbVersion == programVersion) {
        // Equal versions are not enough: the connection is kept only if the schema check succeeds
        // too.
        GL.Connected = schemaComplete(connection, verName);
        if (!GL.Connected)
            connection.close();
    } else if (dbVersion < programVersion) {
        MsgBox2(lowerVersionText(verName), corv::ui::MB::IconWarning);
        GL.Connected = false;
        connection.close();
    } else {
        // GL.Connected needs no assignment here, as it has been false since the start of the
        // routine.
        MsgBox2(higherVersionText(verName), corv::ui::MB::IconInformation);
        connection.close();
    }
}

void LoadSessionData()
{
    // The lists must be open before the period and organisation rows are read from them below.
    DM->OpenLookups();

    corv::data::CachedList *periods = DM->cdsRPeriod;
    if (periods->isEmpty()) {
        // With no periods, -1 stands for "no current period", and the dates and the open flag keep
        // the values they had.
        GL.PeriodId = -1;
    } else {
        // The current period is the last row in the list's own order, so that order decides which
        // period the session works in.
        periods->last();
        GL.PeriodId = periods->fieldByName(QStringLiteral("ID")).asInt();
        GL.PeriodDate1 = periods->fieldByName(QStringLiteral("DATE_1")).asDate();
        GL.PeriodDate2 = periods->fieldByName(QStringLiteral("DATE_2")).asDate();
        // A period counts as open only when ACT is exactly "*"; any other text, including an empty
        // one, means closed.
        GL.PeriodOpen =
            periods->fieldByName(QStringLiteral("ACT")).asString() == QLatin1String("*");
    }
    // Closed only after its fields have been copied to GL, which is where the session's period is
    // kept from then on.
    periods->close();

    UpdateVariables();
    corv::data::CachedList *uch = DM->cdsUchInfo;
    GL.NameOrg =
        uch->isEmpty() ? QString() : uch->fieldByName(QStringLiteral("NAMEORG")).asString();
    // Set as the last step, after the lists have been read without an exception.
    GL.Connected = true;
}
