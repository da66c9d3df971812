#pragma once

#include <QString>
#include <functional>

namespace corv::data {
class CachedList;
}

/**
 * Deviation sign of the current order: 0 for no deviation, -1 for a discount, +1 for a
 * markup; any other type, and a null one, counts as no deviation.
 */
int OtklSign(const corv::data::CachedList &docu);

/**
 * Hangs the money rules of the repair order header on the list's fields, so every window
 * that edits the current order keeps TOTAL_WOTKL and DEBT consistent. `setOtklEditable`
 * is told whether the percent and amount of the deviation may be typed (may be empty).
 */
void AttachDocuReactions(corv::data::CachedList &docu, std::function<void(bool)> setOtklEditable);

/**
 * TOTAL := the exact sum of SUMMA over `services`, assigned to the current order and posted
 * into the list (the database is not touched). The services' current row is left as it was.
 * A sum the order cannot hold throws and leaves the order as it was.
 */
void RecalcTotal(corv::data::CachedList &docu, corv::data::CachedList &services);

/** Why a line was refused: the order's total would not hold it (`reason` the error's). */
QString TotalOverflowMessage(const QString &reason);
