#pragma once

class TfrmChoosePeriod;
class TfrmMain;

/** A period chooser just made updates the journal's status bar after a choice. */
void WireChoosePeriod(TfrmMain &main, TfrmChoosePeriod &choose);

/**
 * Gives the journal's acChoosePeriod and acRPeriodMan their windows: a period chosen with Ok
 * reopens both document lists; the status bar follows the session after either window.
 */
void WirePeriodWindows(TfrmMain &main);
