#pragma once

class TfrmMain;

/**
 * Gives the main window's "Настройка" actions their dialogs: acOptionsApp (always, so that
 * settings that failed to connect can be corrected for the next start) and acOptionsUchet.
 */
void WireSettingsDialogs(TfrmMain &main);
