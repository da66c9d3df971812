/*
 * Sets up the lookup lists that share one database connection, and the helpers that run the
 * version and line-number procedures on it. The TDM constructor only prepares queries, parameters,
 * field tables and the two customer models. Rows come later, when OpenLookups() opens the lists
 * through xConnection, so the connection has to be ready by then. The orders list depends on a
 * period and goes through ReopenDocuLU() instead. On destruction the models go first, then the
 * lists, then the connection, as each uses the next.
 */
#include "DataModule.h"

#include "core/AppError.h"
#include "session/FieldTable.h"

#include <QLocale>
#include <QRegularExpression>

using corv::data::CachedList;

// Null at start-up. No function here assigns it: TDM's m_global member is given this pointer
// together with the module.
TDM *DM = nullptr;

// An empty result gives a null string and no exception, so the caller has to handle a database
// that reports no version.
QString TDBVersionProc::execute()
{
    const corv::db::ResultSet r = m_connection.executeProcedure(QStringLiteral("P_VERSION"));
    if (r.isEmpty())
        return QString();
    return r.value(0, QStringLiteral("VER_NAME")).toString();
}

// Upper-cases the table name and puts it between "GET_" and the suffix: "docs" with the suffix
// "_ID" gives "GET_DOCS_ID".
QString TLineProc::procedureName(const QString &lineTable) const
{
    // Compiled once and kept for later calls. An empty name, a leading digit or a space inside the
    // name fails the match and ends in the exception below.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (!plain.match(lineTable).hasMatch())
        throw corv::AppError(
            QStringLiteral("Недопустимое имя таблицы строк документа: \"%1\".").arg(lineTable));
    return QStringLiteral("GET_") + lineTable.toUpper() + m_suffix;
}

int TLineProc::execute(const QString &lineTable)
{
    const QString name = procedureName(lineTable);
    const corv::db::ResultSet r = m_connection.executeProcedure(name);
    // No row leaves v invalid, so a missing row and an invalid value share one error. Without that
    // check toInt() would turn them into 0, which a caller could take for a real number.
    const QVariant v = r.isEmpty() ? QVariant() : r.value(0, m_output);
    if (!v.isValid())
        throw corv::AppError(QStringLiteral("Процедура %1 не вернула значение.").arg(name));
    return v.toInt();
}

QString DocuTitle(const QString &kindName, const QDate &date, const QString &series, int number)
{
    // QLocale() is the program's default locale, so the date part changes with it. The number is
    // written without padding: series "AB" and number 7 end the title with "№ AB 7".
    return kindName + QStringLiteral(" от ") + QLocale().toString(date, QLocale::ShortFormat) +
           QStringLiteral(" № ") + series + QLatin1Char(' ') + QString::number(number);
}

namespace {

using namespace FieldTable;

// clang-format off
const FieldDef UchInfoFields[] = {
    {"NAMEORG",   D, Str,  100, true,  nullptr, 0, true},
    {"RUKOVOD",   D, Str,  50,  false, nullptr, 0, true},
    {"GLAVBUH",   D, Str,  50,  false, nullptr, 0, true},
    {"ADRESORG",  D, Str,  100, false, nullptr, 0, true},
    {"PHONEORG",  D, Str,  30,  false, nullptr, 0, true},
    {"INN",       D, Str,  12,  false, nullptr, 0, true},
    {"KPP",       D, Str,  9,   false, nullptr, 0, true},
    {"OGRN",      D, Str,  15,  false, nullptr, 0, true},
    {"BANKNAME",  D, Str,  100, false, nullptr, 0, true},
    {"SCHET",     D, Str,  20,  false, nullptr, 0, true},
    {"KORSCHET",  D, Str,  20,  false, nullptr, 0, true},
    {"BANKBIK",   D, Str,  9,   false, nullptr, 0, true},
    {"DENED",     D, Str,  10,  false, nullptr, 0, true},
    {"SERDEF",    D, Str,  6,   false, nullptr, 0, true},
    {"VREMDEF",   D, Str,  20,  false, nullptr, 0, true},
    {"AUTOSKLAD", D, Char, 1,   true,  nullptr, 0, true},
    {"DVDELTA",   D, Int,  0,   true,  nullptr, 0, true},
};

// The data fields carry the column names of the cdsRPeriod query, so a change to one needs the
// same change in the other. STATUS_NAME is calculated and therefore absent from the query.
const FieldDef RPeriodFields[] = {
    {"ID",          D, Int,  0,  true,  nullptr,          0, false},
    {"DATE_1",      D, Date, 0,  false, "Начало",         0, true},
    {"DATE_2",      D, Date, 0,  false, "Окончание",      0, true},
    {"ACT",         D, Char, 1,  false, nullptr,          0, false},
    // Filled by the period windows that show it; this list only reads the current period.
    {"STATUS_NAME", C, Str,  30, false, "Состояние",      0, true, FieldText::Plain, nullptr,
                     nullptr, nullptr, [](const CachedList &, int) { return QVariant(); }},
    {"SUM_OST",     D, Dec,  0,  false, "Остатки нач.",   0, true},
    {"SUM_OST1",    D, Dec,  0,  false, "Остатки оконч.", 0, true},
};

// Calculates DOCTITLE from four columns of the same row, read by name. They have to stay both in
// the cdsDocuLU query and in the table below.
QVariant docTitle(const CachedList &list, int row)
{
    return DocuTitle(list.valueAt(row, QStringLiteral("KDNAME")).toString(),
                     list.valueAt(row, QStringLiteral("DATEP")).toDate(),
                     list.valueAt(row, QStringLiteral("SERIES")).toString(),
                     list.valueAt(row, QStringLiteral("NUMBER")).toInt());
}

// The rows are filled by position: the three nullptr values before docTitle take the places of the
// lookup members, so that the function lands in calc.
const FieldDef DocuLUFields[] = {
    {"ID",         D, Int,  0,  true,  nullptr, 0, true},
    {"KINDDOC_ID", D, Int,  0,  true,  nullptr, 0, true},
    {"DATEP",      D, Date, 0,  true,  nullptr, 0, true},
    {"SERIES",     D, Str,  6,  true,  nullptr, 0, true},
    {"NUMBER",     D, Int,  0,  true,  nullptr, 0, true},
    {"KDNAME",     D, Str,  40, true,  nullptr, 0, true},
    {"DOCTITLE",   C, Str,  60, false, nullptr, 0, true, FieldText::Plain, nullptr, nullptr,
                    nullptr, docTitle},
};
// clang-format on

} // namespace

// No list is opened here, so the module can be created before the connection is made. xConnection
// is declared ahead of the procedure helpers, which keep a reference to it.
TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));

    cdsTovarLU = makeList("cdsTovarLU", {"SELECT *", "FROM TOVAR", "ORDER BY NAME"});
    // NAME is selected twice: FULLPATH holds the same text as NAME here.
    cdsTovarGrLU = makeList("cdsTovarGrLU", {"SELECT", "ID,", "NAME,", "NAME AS FULLPATH",
                                             "FROM TOVARGR", "ORDER BY NAME"});
    // The kind of document belongs to the group, hence the join. Being an inner join, it leaves
    // out a service whose group is missing; the products below work the same way.
    cdsUslugaLU =
        makeList("cdsUslugaLU", {"SELECT", "U.ID,", "U.GR_ID,", "U.NAME,", "U.EAN13,", "U.NUMPR,",
                                 "U.SUMMA,", "UG.KINDDOC_ID", "FROM", "USLUGA U",
                                 "JOIN USLUGAGR UG ON UG.ID=U.GR_ID", "ORDER BY", "NAME"});
    cdsProductLU = makeList(
        "cdsProductLU", {"SELECT", "P.ID,", "P.GR_ID,", "P.NAME,", "PG.KINDDOC_ID", "FROM",
                         "PRODUCT P", "JOIN PRODUCTGR PG ON PG.ID=P.GR_ID", "ORDER BY", "NAME"});
    cdsColorLU = makeList("cdsColorLU", {"SELECT *", "FROM COLOR", "ORDER BY ID"});
    cdsMaterialLU = makeList("cdsMaterialLU", {"SELECT *", "FROM MATERIAL", "ORDER BY ID"});
    cdsPparaLU = makeList("cdsPparaLU", {"SELECT *", "FROM PPARA", "ORDER BY ID"});
    cdsGarantLU = makeList("cdsGarantLU", {"SELECT *", "FROM GARANT", "ORDER BY ID"});
    cdsCommentLU = makeList("cdsCommentLU", {"SELECT *", "FROM COMMENT", "ORDER BY NAME"});
    // In SQL a null operand makes the whole concatenation null, so a missing address or phone is
    // replaced by an empty text. Name "N", address "A" and no phone give "N, A, т. ".
    cdsZakazchLU = makeList(
        "cdsZakazchLU",
        {"SELECT ID, NAME, ADRES, PHONE, DTR,",
         "NAME||', '||IIF(NOT ADRES IS NULL, ADRES, '')||', т. '||IIF(NOT PHONE IS NULL, PHONE, "
         "'') AS NAMEAP",
         "FROM ZAKAZCH", "ORDER BY NAME"});
    // An operator appears only if the ROLE_ID has its row in ROLETAB, as the join is an inner one.
    cdsPriemschikLU = makeList("cdsPriemschikLU",
                               {"SELECT", "P.ID, P.FIO, P.PASSWD, P.ROLE_ID, R.NAME AS ROLE_NAME,",
                                "P.ZAK_VIEW, P.ZAK_INSERT, P.ZAK_EDIT, P.ZAK_DELETE,",
                                "P.SKL_VIEW, P.SKL_INSERT, P.SKL_EDIT, P.SKL_DELETE,",
                                "P.DOSTUP_BOOK, P.DOSTUP_BOOKUSER", "FROM PRIEMSCHIK P",
                                "JOIN ROLETAB R ON R.ID=P.ROLE_ID", "ORDER BY P.ID"});
    cdsKindDoc = makeList("cdsKindDoc", {"SELECT *", "FROM KINDDOC", "ORDER BY ID"});
    cdsUchInfo = makeList("cdsUchInfo", {"SELECT * FROM UCHINFO"});
    cdsRPeriod = makeList("cdsRPeriod", {"SELECT", "ID, DATE_1, DATE_2, ACT,", "SUM_OST,",
                                         "SUM_OST1", "FROM RPERIOD", "ORDER BY ID"});
    // Only the orders that the period's stock documents name: every order of every period
    // would make the stock tab slower and bigger with each month of the workshop.
    cdsDocuLU =
        makeList("cdsDocuLU",
                 {"SELECT DISTINCT", "D.ID,", "D.KINDDOC_ID,", "D.DATEP,", "D.SERIES,", "D.NUMBER,",
                  "KD.NAME AS KDNAME", "FROM DOCS S", "JOIN DOCU D ON D.ID=S.DOCU_ID",
                  "JOIN KINDDOC KD ON KD.ID=D.KINDDOC_ID", "WHERE S.RPERIOD_ID=:RPERIOD_ID"});
    // A placeholder until ReopenDocuLU() sets a real period; TGL::PeriodId uses the same -1 for no
    // working period.
    cdsDocuLU->setParam(QStringLiteral("RPERIOD_ID"), -1);
    // Has no query yet, so it must be given one before it is opened.
    xqReportCom = makeList("xqReportCom", {});
    // Fifty thousand customers need not be in before the sign-in: they come meanwhile, and
    // whatever looks one up waits for the rest (see CachedList::setIncrementalFetch).
    cdsZakazchLU->setIncrementalFetch(true);
    // Both models read the same customer list by ID and differ only in the column shown, so the
    // customers are loaded once.
    lmZakazchLU = new corv::data::LookupListModel(cdsZakazchLU, QStringLiteral("ID"),
                                                  QStringLiteral("NAMEAP"), this);
    lmZakazchNameLU = new corv::data::LookupListModel(cdsZakazchLU, QStringLiteral("ID"),
                                                      QStringLiteral("NAME"), this);

    // The accounting settings dialog stores the edited row back into its table.
    cdsUchInfo->setUpdateTable(QStringLiteral("UCHINFO"));
    // The field tables are applied last because they need the lists created above.
    declareUchInfoFields();
    declareRPeriodFields();
    declareDocuLUFields();
}

TDM::~TDM()
{
    // The lists are children; they go before the connection they use.
    delete lmZakazchLU;
    delete lmZakazchNameLU;
    // The lists are found by type, so one added through makeList() needs no line here. Leaving
    // them to QObject would be too late: it deletes children after the members, xConnection
    // included, are gone.
    const QList<CachedList *> lists = findChildren<CachedList *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(lists);
    xConnection.close();
}

// Making the module the parent is what lets the destructor find the list. An empty sqlLines skips
// setSql().
CachedList *TDM::makeList(const char *name, const QStringList &sqlLines)
{
    auto *list = new CachedList(this);
    list->setObjectName(QLatin1String(name));
    list->setConnection(&xConnection);
    if (!sqlLines.isEmpty())
        list->setSql(sqlLines.join(QLatin1Char('\n')));
    return list;
}

// None of the three tables has a lookup field, so the overload without a data module is enough.
void TDM::declareUchInfoFields()
{
    DeclareFields(*cdsUchInfo, UchInfoFields);
}

void TDM::declareRPeriodFields()
{
    DeclareFields(*cdsRPeriod, RPeriodFields);
}

void TDM::declareDocuLUFields()
{
    DeclareFields(*cdsDocuLU, DocuLUFields);
}

// The parameter is set between close() and open(), so that the new read uses the new period.
void TDM::ReopenDocuLU(int periodId)
{
    cdsDocuLU->close();
    cdsDocuLU->setParam(QStringLiteral("RPERIOD_ID"), periodId);
    cdsDocuLU->open();
}

// An exception from one open() ends the loop: earlier lists stay open and later ones are not
// reached.
void TDM::OpenLookups()
{
    for (CachedList *l : {cdsTovarLU, cdsTovarGrLU, cdsUslugaLU, cdsProductLU, cdsColorLU,
                          cdsMaterialLU, cdsPparaLU, cdsGarantLU, cdsCommentLU, cdsZakazchLU,
                          cdsPriemschikLU, cdsKindDoc, cdsUchInfo, cdsRPeriod})
        l->open();
}
