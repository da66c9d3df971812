/*
 * Writes rouble amounts out in Russian words. SumPropis for text parses it and passes the value to
 * SumPropis for Decimal, which splits it into roubles and kopecks and leaves the roubles to
 * IntPropis. That cuts the digits into groups of three, and groupWords words each group with its
 * thousand, million or milliard. SplitRubKop stands apart: it only cuts a text at its separator
 * and produces no words.
 */
#include "AmountInWords.h"

#include <QRegularExpression>

namespace {

// Each word carries its own trailing blank, so pieces are joined without separators; the empty
// entry at 0 lets a zero digit add nothing.
const char *const Units[] = {"",      "один ",  "два ",  "три ",    "четыре ",
                             "пять ", "шесть ", "семь ", "восемь ", "девять "};
// Thousands are feminine: "одна тысяча", "две тысячи".
const char *const UnitsFem[] = {"",      "одна ",  "две ",  "три ",    "четыре ",
                                "пять ", "шесть ", "семь ", "восемь ", "девять "};
const char *const Teens[] = {"десять ",       "одиннадцать ", "двенадцать ",  "тринадцать ",
                             "четырнадцать ", "пятнадцать ",  "шестнадцать ", "семнадцать ",
                             "восемнадцать ", "девятнадцать "};
// Entries 0 and 1 are empty: a tail below 10 has no tens word, and 10 to 19 come from Teens.
const char *const Tens[] = {"",
                            "",
                            "двадцать ",
                            "тридцать ",
                            "сорок ",
                            "пятьдесят ",
                            "шестьдесят ",
                            "семьдесят ",
                            "восемьдесят ",
                            "девяносто "};
const char *const Hundreds[] = {"",         "сто ",      "двести ",  "триста ",    "четыреста ",
                                "пятьсот ", "шестьсот ", "семьсот ", "восемьсот ", "девятьсот "};

struct GroupName
{
    const char *one, *few, *many; // 1, 2-4, 5-20
    bool feminine;
};
// Indexed by the group's place from the right. Four entries cover twelve digits, the limit
// IntPropis enforces.
const GroupName Groups[] = {{"", "", "", false},
                            {"тысяча ", "тысячи ", "тысяч ", true},
                            {"миллион ", "миллиона ", "миллионов ", false},
                            {"миллиард ", "миллиарда ", "миллиардов ", false}};

// Expects n from 1 to 999. `alone` means no higher group has been written: 1000 gives "тысяча ",
// but 1001000 ends in "одна тысяча ".
QString groupWords(int n, const GroupName &g, bool alone)
{
    QString r = QString::fromUtf8(Hundreds[n / 100]);
    const int tail = n % 100;
    if (tail >= 10 && tail < 20) {
        r += QString::fromUtf8(Teens[tail - 10]);
    } else {
        r += QString::fromUtf8(Tens[tail / 10]);
        // A lone thousand reads "тысяча", as receipts have always written it.
        if (!(alone && n == 1 && g.feminine))
            r += QString::fromUtf8((g.feminine ? UnitsFem : Units)[tail % 10]);
    }
    // The last digit picks the form unless the tail is 10 to 19: 21 takes "тысяча", 22 "тысячи",
    // while 11 and 112 keep "тысяч".
    const int last = tail % 10;
    const char *word = g.many;
    if (tail < 10 || tail >= 20) {
        if (last == 1)
            word = g.one;
        else if (last >= 2 && last <= 4)
            word = g.few;
    }
    return r + QString::fromUtf8(word);
}

} // namespace

RubKop SplitRubKop(const QString &text)
{
    QString s = text;
    // One-based position of the separator, 0 when there is none; a comma is preferred to a dot.
    int p = s.indexOf(QLatin1Char(',')) + 1;
    if (p == 0)
        p = s.indexOf(QLatin1Char('.')) + 1;
    if (p > 0)
        s.remove(p - 1, 1);
    const int len = s.size();
    // No separator, or nothing after it: "150," has p = 4 but only 3 characters left, giving "150"
    // and "00".
    if (p == 0 || len < p)
        return {s, QStringLiteral("00")};
    if (p == 1)
        return {QStringLiteral("0"), s};
    RubKop r{s.left(p - 1), s.mid(p - 1)};
    // A single digit after the separator means tens of kopecks: "12,5" becomes "125" with p = 3
    // and gives "12" and "50".
    if (len == p)
        r.kop += QLatin1Char('0');
    return r;
}

QString IntPropis(const QString &digits)
{
    QString s = digits;
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    if (!digitsOnly.match(s).hasMatch())
        return QString();
    // Stripped before the length check, so zero padding does not count towards the twelve digits.
    while (s.size() > 1 && s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    if (s.size() > 12)
        return QString();
    // Needs its own answer, because the loop below skips zero groups and would return nothing.
    if (s == QLatin1String("0"))
        return QStringLiteral("Ноль ");

    QString r;
    // Rounds up, so the leading group may be short: "1234567" makes 3 groups, read as 1, 234 and
    // 567.
    const int groups = (s.size() + 2) / 3;
    for (int g = groups - 1; g >= 0; --g) {
        const int end = s.size() - 3 * g;
        const int begin = qMax(0, end - 3);
        const int n = s.mid(begin, end - begin).toInt();
        // A group of zeros says nothing: 1 000 000 is "один миллион", not "... тысяч".
        if (n != 0)
            r += groupWords(n, Groups[g], r.isEmpty());
    }
    return negative ? QStringLiteral("минус ") + r : r;
}

QString SumPropis(corv::Decimal amount)
{
    const corv::Decimal m = corv::money(amount);
    const std::int64_t units = m.units();
    // Words are built from the absolute value and the sign is added later, so -0.50 keeps its
    // minus although its roubles are 0: "Минус ноль руб. 50 коп. ".
    const std::int64_t absUnits = units < 0 ? -units : units;
    const std::int64_t rub = absUnits / 100;
    const int kop = int(absUnits % 100);
    if (rub >= 2000000000)
        return QStringLiteral("<Слишком большое число>");

    QString words = IntPropis(QString::number(rub)) + QStringLiteral("руб. ");
    if (units < 0) {
        // The capital of "Ноль" has to go before "минус" is put in front; the first letter of the
        // whole text is raised afterwards.
        words[0] = words[0].toLower();
        words = QStringLiteral("минус ") + words;
    }
    words[0] = words[0].toUpper();
    const QString kopText = kop == 0 ? QStringLiteral("00") : QString::number(kop);
    return words + kopText + QStringLiteral(" коп. ");
}

QString SumPropis(const QString &moneyText)
{
    const QString t = moneyText.trimmed();
    // A separator with nothing after it ("150,") still reads as whole roubles.
    QString text = t;
    if (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char('.')))
        text.chop(1);
    corv::Decimal d;
    if (corv::Decimal::parse(text, &d))
        return SumPropis(d);
    // Digits too many for any amount are still an amount, only too large.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+([.,][0-9]*)?$"));
    if (number.match(text).hasMatch())
        return QStringLiteral("<Слишком большое число>");
    // Reached when the text neither parses nor has the form of a number; the empty result differs
    // from the message for too large amounts.
    return QString();
}
