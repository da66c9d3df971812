#pragma once

#include <QDate>
#include <QString>

/** The program's version; the database must report the same one through P_VERSION. */
inline const QString ProgramVersion = QStringLiteral("1.1.6");

/** ROLE_ID of the administrator's role. */
inline constexpr qint32 AdministratorRoleId = 2;

/** Session state of the run: connection, organisation, operator with rights, working period. */
struct TGL
{
    bool Connected = false;
    QString NameOrg;
    QString HelpFile;
    /** True while a line dialog of a repair order is open for a new line. */
    bool AddingLine = false;

    qint32 OperatorId = 0;
    QString OperatorName;
    qint32 RoleId = 0;
    QString RoleName;
    bool ZakView = false;
    bool ZakInsert = false;
    bool ZakEdit = false;
    bool ZakDelete = false;
    bool SklView = false;
    bool SklInsert = false;
    bool SklEdit = false;
    bool SklDelete = false;
    bool DostupBook = false;
    bool DostupBookUser = false;

    /** RPERIOD.ID of the current working period; -1 when the database has none. */
    qint32 PeriodId = 0;
    QDate PeriodDate1;
    QDate PeriodDate2;
    bool PeriodOpen = false;
};

/** Connection settings and the hint-panel flag, read from the settings file. */
struct TMyApplicationOptions
{
    /** 1 local database file, 2 database on a server; 0 for anything else. */
    qint32 ConnectKind = 0;
    /** DB_ConnectKind as the settings file holds it, to name an unknown kind. */
    qint32 StoredConnectKind = 1;
    QString LocalDBName;
    QString Server;
    QString ServerDBName;
    QString Port = QStringLiteral("3052");
    bool ShowHintMes = true;
};

/** A copy of the single UCHINFO row (OGRN excepted). */
struct TMyUchetOptions
{
    QString NameOrg;
    QString Rukovod;
    QString Glavbuh;
    QString AdresOrg;
    QString PhoneOrg;
    QString INN;
    QString KPP;
    QString BankName;
    QString Schet;
    QString KorSchet;
    QString BankBIK;
    QString Dened;
    QString SerDef;
    QString VremDef;
    bool AutoSklad = false;
    qint32 DVDelta = 0;
};

extern TGL GL;
extern TMyApplicationOptions MyApplicationOptions;
extern TMyUchetOptions MyUchetOptions;

/** Fills MyUchetOptions from the current row of DM->cdsUchInfo; empty values without a row. */
void UpdateVariables();

/** The settings file, named after the executable with the extension ".ini": beside it, or in
    the user's configuration folder for an installed program (core/AppPaths.h). */
QString SettingsFilePath();

/** Fills MyApplicationOptions from the [Database] keys and MS_ShowHintMes of the file. */
void ReadApplicationOptions(const QString &iniPath);
