#pragma once

class TfrmMain;

/**
 * Gives the main window's "Уведомления..." (acNotifications) its window, and shows above the
 * journal's grid the state of the current order's latest message (lblNotify), read with the
 * journal's list.
 */
void WireNotifications(TfrmMain &main);
