#pragma once

class TDM;

namespace corv::data {
class CachedList;
}

/**
 * Declares the fields of a repair order's item list (PMOVES): data fields, the display
 * companions PPARA_NAME, PRODUCT_NAME, COLOR_NAME, MATERIAL_NAME looked up into `dm`, labels
 * and widths of the grid columns, and the query "SELECT * FROM PMOVES WHERE
 * DOC_ID=:CURDOC_ID ORDER BY NPP" with its table to write.
 */
void DeclarePMovesFields(corv::data::CachedList &lines, TDM &dm);

/**
 * The same for the service list (UMOVES): USLUGA_NAME, USLUGA_EAN13, USLUGA_NUMPR from the
 * service lookup list, SUMMA shown as money text, and the reaction on every assignment of
 * USLUGA_ID: SUMMA := the chosen service's price.
 */
void DeclareUMovesFields(corv::data::CachedList &lines, TDM &dm);
