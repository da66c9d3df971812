#pragma once

#include "common/GlobalPointer.h"
#include "data/CachedList.h"
#include "data/LookupListModel.h"
#include "db/Connection.h"

#include <QDate>
#include <QObject>

/** Executes P_VERSION and gives VER_NAME, the database's version name ("CM_1.1.6"). */
class TDBVersionProc
{
public:
    explicit TDBVersionProc(corv::db::Connection &connection) : m_connection(connection) {}
    QString execute();

private:
    corv::db::Connection &m_connection;
};

/**
 * Executes "GET_" + line table + suffix ("_ID" or "_NPP") and gives its one output.
 * The table name becomes part of the procedure name, so only a plain identifier is accepted.
 */
class TLineProc
{
public:
    TLineProc(corv::db::Connection &connection, QString suffix, QString output)
        : m_connection(connection), m_suffix(std::move(suffix)), m_output(std::move(output))
    {
    }
    /** Throws AppError for a table name that is not a plain identifier. */
    int execute(const QString &lineTable);
    /** The procedure that execute() would call for the table. */
    QString procedureName(const QString &lineTable) const;

private:
    corv::db::Connection &m_connection;
    QString m_suffix;
    QString m_output;
};

class TDM;
/** The one data module of the run (held while it exists: TGlobalPointer). */
extern TDM *DM;

/** The data module: the one database connection and the lookup lists many windows share. */
class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    /** Opens the lookup lists in the order of the connect step (not cdsDocuLU). */
    void OpenLookups();
    /** Reads cdsDocuLU again: the orders named by the stock documents of the period. */
    void ReopenDocuLU(int periodId);

    corv::db::Connection xConnection;

    corv::data::CachedList *cdsTovarLU;
    corv::data::CachedList *cdsTovarGrLU;
    corv::data::CachedList *cdsUslugaLU;
    corv::data::CachedList *cdsProductLU;
    corv::data::CachedList *cdsColorLU;
    corv::data::CachedList *cdsMaterialLU;
    corv::data::CachedList *cdsPparaLU;
    corv::data::CachedList *cdsGarantLU;
    corv::data::CachedList *cdsCommentLU;
    corv::data::CachedList *cdsZakazchLU;
    corv::data::CachedList *cdsPriemschikLU;
    corv::data::CachedList *cdsKindDoc;
    corv::data::CachedList *cdsUchInfo;
    corv::data::CachedList *cdsRPeriod;
    corv::data::CachedList *cdsDocuLU;
    /** The customers' one-line texts (NAMEAP) for every customer combo: one model, shared. */
    corv::data::LookupListModel *lmZakazchLU;
    /** The customers' names alone (the customer card's choice), shared the same way. */
    corv::data::LookupListModel *lmZakazchNameLU;

    TDBVersionProc xpDBVersion{xConnection};
    TLineProc xpGetMovesId{xConnection, QStringLiteral("_ID"), QStringLiteral("ID")};
    TLineProc xpGetMovesNpp{xConnection, QStringLiteral("_NPP"), QStringLiteral("NPP")};
    /** Shared by the report dialogs, which give it their own query text. */
    corv::data::CachedList *xqReportCom;

private:
    corv::data::CachedList *makeList(const char *name, const QStringList &sqlLines);
    void declareUchInfoFields();
    void declareRPeriodFields();
    void declareDocuLUFields();

private:
    TGlobalPointer<TDM> m_global{DM, this};
};

/** DOCTITLE of a repair order: "<kind> от <date> № <series> <number>". */
QString DocuTitle(const QString &kindName, const QDate &date, const QString &series, int number);
