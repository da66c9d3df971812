#pragma once

class TfrmMain;

/**
 * Gives the journal's acChoosePeriod and acRPeriodMan their windows: a period chosen with Ok
 * reopens both document lists; the status bar follows the session after either window.
 */
void WirePeriodWindows(TfrmMain &main);
