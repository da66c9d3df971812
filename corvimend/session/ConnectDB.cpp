#include "ConnectDB.h"

#include "DataModule.h"
#include "Global.h"
#include "MsgBox.h"
#include "RoutsString.h"
#include "core/AppError.h"
#include "db/DatabaseError.h"
#include "db/DatabasePassword.h"

#include <QLabel>
#include <QVBoxLayout>

using corv::db::ConnectParams;
using corv::db::DatabaseError;

QString BuildDatabaseName(const TMyApplicationOptions &options)
{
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
    frmConnectDB = this;
    setObjectName(QStringLiteral("frmConnectDB"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Подключение к базе данных..."), this);
    label->setObjectName(QStringLiteral("lbConnect"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

TfrmConnectDB::~TfrmConnectDB()
{
    if (frmConnectDB == this)
        frmConnectDB = nullptr;
}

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

} // namespace

void TfrmConnectDB::ConnDB()
{
    corv::db::Connection &connection = DM->xConnection;
    GL.Connected = false;

    ConnectParams params;
    params.database = BuildDatabaseName(MyApplicationOptions);
    params.user = QStringLiteral("SYSDBA");
    params.password = corv::db::databasePassword();
    params.charset = QStringLiteral("WIN1251");
    params.dialect = 3;

    try {
        // Without a name the client library would attach to whatever its defaults point at.
        if (params.database.trimmed().isEmpty())
            throw DatabaseError(DatabaseError::Kind::Connect,
                                QStringLiteral("Не указано имя базы данных."));
        connection.open(params);
    } catch (const corv::AppError &e) {
        MsgBox2(QStringLiteral("При подключении к базе данных ") + params.database +
                    QStringLiteral(" произошла ошибка.") + QStringLiteral("\r\n\r\n") +
                    QStringLiteral("Ошибка: ") + e.typeName() + QStringLiteral("\r\n") +
                    QStringLiteral("Сообщение: ") + e.message(),
                16);
        return;
    }

    QString verName;
    int dbVersion = 0;
    int programVersion = 0;
    try {
        verName = DM->xpDBVersion.execute();
        dbVersion = VersionToInt(verName);
        programVersion = VersionToInt(ProgramVersion);
    } catch (...) {
        // An unreadable version leaves the program without a connection.
        connection.close();
        throw;
    }

    if (dbVersion == programVersion) {
        GL.Connected = true;
    } else if (dbVersion < programVersion) {
        MsgBox2(lowerVersionText(verName), 48);
        GL.Connected = false;
        connection.close();
    } else {
        MsgBox2(higherVersionText(verName), 64);
        connection.close();
    }
}

void LoadSessionData()
{
    DM->OpenLookups();

    corv::data::CachedList *periods = DM->cdsRPeriod;
    if (periods->isEmpty()) {
        GL.PeriodId = -1;
    } else {
        periods->last();
        GL.PeriodId = periods->fieldByName(QStringLiteral("ID")).asInt();
        GL.PeriodDate1 = periods->fieldByName(QStringLiteral("DATE_1")).asDate();
        GL.PeriodDate2 = periods->fieldByName(QStringLiteral("DATE_2")).asDate();
        GL.PeriodOpen =
            periods->fieldByName(QStringLiteral("ACT")).asString() == QLatin1String("*");
    }
    periods->close();

    UpdateVariables();
    corv::data::CachedList *uch = DM->cdsUchInfo;
    GL.NameOrg =
        uch->isEmpty() ? QString() : uch->fieldByName(QStringLiteral("NAMEORG")).asString();
    GL.Connected = true;
}
