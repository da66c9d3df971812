#pragma once

class TfrmMain;

/**
 * Joins the flat directories to the main window: its directory actions open their windows
 * (the main window enables them by the operator's rights), and F1 in a directory opens its
 * help topic. The windows must exist.
 */
void WireFlatDirectories(TfrmMain &main);

/**
 * Joins the tree directories: the main window's actions open them, and the line dialogs'
 * directory buttons open them as pickers. The windows must exist.
 */
void WireTreeDirectories(TfrmMain &main);
