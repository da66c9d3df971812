#pragma once

class QWidget;

/**
 * Shows (true) or hides (false) the row indicator, the vertical header, of every table view
 * in every top-level window of the application, and of the windows made after it.
 */
void SetGridIndicators(bool visible);

/** Gives a window made after SetGridIndicators() the row indicators it set; else nothing. */
void ApplyGridIndicators(QWidget *window);
