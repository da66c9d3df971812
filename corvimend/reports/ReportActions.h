#pragma once

class TfrmMain;

/** Gives the main window's seven report actions their dialogs, shown modally. */
void WireReportDialogs(TfrmMain &main);
