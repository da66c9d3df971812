#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QVariant;

using TStringArray = QStringList;
using TIntegerArray = QList<int>;

/** A flag of the database ("T"/"F") is set when its text begins with T, t, Y or y. */
bool FlagIsTrue(const QVariant &value);
/** True when nothing but spaces and control characters is left after trimming. */
bool IsBlank(const QString &text);
/**
 * Decimal text padded on the left with "0" to `width` characters. Never cut: a longer
 * number keeps all its digits. A negative number keeps its sign in front ("-005").
 */
QString IntToStrZ(qint64 value, int width);
/** The text without non-breaking spaces (U+00A0), the grouping of Russian number texts. */
QString StripNbsp(const QString &text);
/**
 * Pieces between occurrences of `separator`, in order; at least one piece ("a;b;" gives
 * "a", "b", ""). An empty separator gives the whole text.
 */
TStringArray SplitString(const QString &text, const QString &separator);
/** Index of the first element equal to value, or -1. */
int IndexOfInt(const TIntegerArray &array, int value);
TIntegerArray CopyIntArray(const TIntegerArray &array);
TStringArray CopyStringArray(const TStringArray &array);
/**
 * A version text as a number for comparison: "CM_1.1.6" -> 10106. Leading non-digits and a
 * trailing "A" are ignored ("CM_1.0.0A" equals "1.0.0"); missing pieces count 0 ("1.2" ->
 * 10200); pieces after the third are ignored. A text without digits gives -1, lower than any
 * version. A piece that is not a whole number throws corv::AppError.
 */
int VersionToInt(const QString &text);
