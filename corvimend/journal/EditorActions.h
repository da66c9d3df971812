#pragma once

class TfrmMain;

/**
 * Joins the repair order editor to the windows it calls (frmProduct, frmUsluga,
 * frmZakazchInfo, the write-off) and to the journal, which then opens it on its orders. They
 * must exist.
 */
void WireDocuEditor(TfrmMain &main);

/** Makes the journal open its stock documents in frmDocs. */
void WireStockEditor(TfrmMain &main);
