#pragma once

#include "core/Decimal.h"

#include <QString>

/** Money amounts written in Russian words for receipts; plain functions without state. */

/** Rouble and kopeck digits of an amount's plain text ("150,5" -> "150", "50"). */
struct RubKop
{
    QString rub;
    QString kop;
};
RubKop SplitRubKop(const QString &text);

/**
 * Words of a whole number given in decimal digits, each word followed by one blank
 * ("21000" -> "двадцать одна тысяча "). A leading "-" gives "минус " first. Up to twelve
 * digits; anything else that is not digits gives an empty text.
 */
QString IntPropis(const QString &digits);

/**
 * "Сто пятьдесят руб. 50 коп. " for 150.50. A text that is not an amount gives an empty
 * text; 2 000 000 000 roubles or more give "<Слишком большое число>".
 */
QString SumPropis(const QString &moneyText);
QString SumPropis(corv::Decimal amount);
