#pragma once

#include "core/Decimal.h"

#include <QString>

namespace corv::data {
class Field;
}

/**
 * Money text in the current locale: grouping, the locale's decimal separator and exactly two
 * decimals, rounded half away from zero ("1 234,50" in Russian, "1,234.50" in English).
 * Grouping uses U+00A0 where the locale separates groups by a (narrow) space, so that
 * StripNbsp always removes it.
 */
QString FormatMoney(corv::Decimal value);
/** The same for a double, first reduced to its 15 significant digits. */
QString FormatMoney(double value);
/** `nullText` when the field is null, otherwise FormatMoney of its value. */
QString FieldMoneyText(const corv::data::Field &field, const QString &nullText);
/**
 * Shortest text of the number (up to 15 significant digits, no grouping) with a point as
 * decimal separator whatever the locale: the form numbers take inside SQL text.
 */
QString FloatToStrDot(double value);
QString FloatToStrDot(corv::Decimal value);
