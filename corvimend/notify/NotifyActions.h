#pragma once

class TfrmMain;
class TfrmNotifications;

/**
 * Gives the main window's "Уведомления..." (acNotifications) its window, and keeps the
 * journal's marks of the orders' messages read with the journal's list.
 */
void WireNotifications(TfrmMain &main, TfrmNotifications &window);
