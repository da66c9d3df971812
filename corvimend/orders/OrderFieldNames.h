#pragma once

#include <QString>

/**
 * Names of the fields of a repair order's lists, for code that reads or writes them by name:
 * a misspelt name is a build error here instead of a failure at run time. The values are the
 * database's column names (and the names of the lists' lookup and calculated fields).
 */

/** The order's header list (DOCU) with its lookup and calculated fields. */
namespace DocuField {
inline const QString ID = QStringLiteral("ID");
inline const QString KINDDOC_ID = QStringLiteral("KINDDOC_ID");
inline const QString KINDDOC_NAME = QStringLiteral("KINDDOC_NAME");
inline const QString RPERIOD_ID = QStringLiteral("RPERIOD_ID");
inline const QString SERIES = QStringLiteral("SERIES");
inline const QString NUMBER = QStringLiteral("NUMBER");
inline const QString SERNUM = QStringLiteral("SERNUM");
inline const QString DATEP = QStringLiteral("DATEP");
inline const QString DATEV = QStringLiteral("DATEV");
inline const QString ZAKAZCH_ID = QStringLiteral("ZAKAZCH_ID");
inline const QString ZAKAZCH_NAME = QStringLiteral("ZAKAZCH_NAME");
inline const QString ZAKAZCH_ADRES = QStringLiteral("ZAKAZCH_ADRES");
inline const QString ZAKAZCH_PHONE = QStringLiteral("ZAKAZCH_PHONE");
inline const QString ZAKAZCH_NAMEAP = QStringLiteral("ZAKAZCH_NAMEAP");
inline const QString PRIEMSCHIK_ID = QStringLiteral("PRIEMSCHIK_ID");
inline const QString PRIEMSCHIK_FIO = QStringLiteral("PRIEMSCHIK_FIO");
inline const QString COMMENT = QStringLiteral("COMMENT");
inline const QString TOTAL = QStringLiteral("TOTAL");
/** The kind of the deviation, an OtklType (common/OtklType.h). */
inline const QString OTKLTYPE = QStringLiteral("OTKLTYPE");
inline const QString OTKLPROC = QStringLiteral("OTKLPROC");
inline const QString OTKLSUM = QStringLiteral("OTKLSUM");
inline const QString TOTAL_WOTKL = QStringLiteral("TOTAL_WOTKL");
inline const QString RECEIVED = QStringLiteral("RECEIVED");
inline const QString DEBT = QStringLiteral("DEBT");
inline const QString GARANT = QStringLiteral("GARANT");
inline const QString GARANT_NAME = QStringLiteral("GARANT_NAME");
inline const QString DATEVYD = QStringLiteral("DATEVYD");
inline const QString VREMVYD = QStringLiteral("VREMVYD");
inline const QString STATUS = QStringLiteral("STATUS");
inline const QString STATUS_NAME = QStringLiteral("STATUS_NAME");
} // namespace DocuField

/** The fields both line lists of an order have (PMOVES and UMOVES). */
namespace MovesField {
inline const QString ID = QStringLiteral("ID");
inline const QString DOC_ID = QStringLiteral("DOC_ID");
/** The line's number as the receipt shows it. */
inline const QString NUM = QStringLiteral("NUM");
/** The line's place in the list, ascending down the grid. */
inline const QString NPP = QStringLiteral("NPP");
} // namespace MovesField

/** The item lines' own fields (PMOVES) with their lookup fields. */
namespace PMovesField {
inline const QString PPARA = QStringLiteral("PPARA");
inline const QString PPARA_NAME = QStringLiteral("PPARA_NAME");
inline const QString PRODUCT_ID = QStringLiteral("PRODUCT_ID");
inline const QString PRODUCT_NAME = QStringLiteral("PRODUCT_NAME");
inline const QString COLOR_ID = QStringLiteral("COLOR_ID");
inline const QString COLOR_NAME = QStringLiteral("COLOR_NAME");
inline const QString MATERIAL_ID = QStringLiteral("MATERIAL_ID");
inline const QString MATERIAL_NAME = QStringLiteral("MATERIAL_NAME");
inline const QString PROCIZN = QStringLiteral("PROCIZN");
} // namespace PMovesField

/** The service lines' own fields (UMOVES) with their lookup fields. */
namespace UMovesField {
inline const QString USLUGA_ID = QStringLiteral("USLUGA_ID");
inline const QString USLUGA_NAME = QStringLiteral("USLUGA_NAME");
inline const QString USLUGA_EAN13 = QStringLiteral("USLUGA_EAN13");
inline const QString USLUGA_NUMPR = QStringLiteral("USLUGA_NUMPR");
inline const QString SUMMA = QStringLiteral("SUMMA");
} // namespace UMovesField
