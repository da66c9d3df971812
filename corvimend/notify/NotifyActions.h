#pragma once

class TfrmMain;
class TfrmNotifications;

/**
 * Gives the main window "Уведомления..." (acNotifications, beside the day of an order in
 * "Документы") with `window`, and keeps the journal's column of message states read with the
 * journal's list.
 */
void WireNotifications(TfrmMain &main, TfrmNotifications &window);
