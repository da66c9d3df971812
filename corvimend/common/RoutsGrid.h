#pragma once

/**
 * Shows (true) or hides (false) the row indicator, the vertical header, of every table view
 * in every top-level window of the application.
 */
void SetGridIndicators(bool visible);
