#pragma once

class QApplication;

namespace corv::ui {

/**
 * Makes a click into any date or time edit of the application select the section under the
 * mouse (day, month, year), as a Tab does: digits typed then replace it. Without it the cursor
 * sits after the section's last digit and typing changes nothing.
 */
void selectDateSectionsOnClick(QApplication &app);

} // namespace corv::ui
