#pragma once

class TfrmMain;

/**
 * Joins the repair order editor (frmDocu, made now if it is not yet) to the windows it calls
 * (frmProduct, frmUsluga, frmZakazchInfo, each made when first called), to the write-off and to
 * the journal, which then opens it on its orders.
 */
void WireDocuEditor(TfrmMain &main);

/** Makes the journal open its orders in frmDocu, which is made on the first order opened. */
void WireDocuOpener(TfrmMain &main);

/** Makes the journal open its stock documents in frmDocs. */
void WireStockEditor(TfrmMain &main);
