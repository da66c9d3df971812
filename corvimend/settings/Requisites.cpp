/*
 * Checks tax and bank numbers by form first and by check digit second, so that a wrong length and
 * a misprint get different messages. CheckRequisites trims its input, skips blank values and
 * returns at the first problem; an empty result means that nothing was refused. The digit helpers
 * rely on allDigits having passed before them, and the accounts are checked last because their
 * keys need a BIK of known form.
 */
#include "Requisites.h"

#include <QRegularExpression>
#include <initializer_list>

namespace {

bool allDigits(const QString &s, int length)
{
    // Only ASCII 0 to 9 pass, because digit() subtracts '0' and would give wrong values for the
    // digits of other scripts.
    if (s.size() != length)
        return false;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int digit(const QString &s, int i)
{
    return s.at(i).unicode() - '0';
}

/** Σ digit × weight over the first weights.size() digits, mod 11, mod 10. */
int innControl(const QString &s, std::initializer_list<int> weights)
{
    int sum = 0;
    int i = 0;
    for (const int w : weights)
        sum += digit(s, i++) * w;
    // A remainder of 10 does not fit in one digit and becomes 0.
    return sum % 11 % 10;
}

/** The first `length` digits as a number mod `m` (long division: 14 digits fit in 64 bits). */
int remainder(const QString &s, int length, int m)
{
    qint64 n = 0;
    for (int i = 0; i < length; ++i)
        n = n * 10 + digit(s, i);
    return int(n % m);
}

} // namespace

bool InnValid(const QString &inn)
{
    // For 123456789 the weighted sum is 279, and 279 mod 11 is 4, so 1234567894 passes.
    if (allDigits(inn, 10))
        return innControl(inn, {2, 4, 10, 3, 5, 9, 4, 6, 8}) == digit(inn, 9);
    // The second control digit covers eleven digits, the first control digit among them, so both
    // have to match.
    if (allDigits(inn, 12))
        return innControl(inn, {7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == digit(inn, 10) &&
               innControl(inn, {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == digit(inn, 11);
    return false;
}

bool OgrnValid(const QString &ogrn)
{
    // For example, 100000000000 leaves 10 when divided by 11, and the second mod turns that into
    // check digit 0.
    if (allDigits(ogrn, 13))
        return remainder(ogrn, 12, 11) % 10 == digit(ogrn, 12);
    if (allDigits(ogrn, 15))
        return remainder(ogrn, 14, 13) % 10 == digit(ogrn, 14);
    return false;
}

bool AccountValid(const QString &account, const QString &bik, bool correspondent)
{
    if (!allDigits(account, 20) || !allDigits(bik, 9))
        return false;
    // For BIK 012345678 the key is 678 for a settlement account and 045 for a correspondent one.
    const QString key = correspondent ? QLatin1Char('0') + bik.mid(4, 2) : bik.right(3);
    const QString all = key + account;
    static const int weights[3] = {7, 1, 3};
    int sum = 0;
    // Only the last digit of each product counts: 8 with weight 7 gives 56 and adds 6. The three
    // key digits use up one round of weights, so the account's first digit starts again at 7.
    for (int i = 0; i < all.size(); ++i)
        sum += digit(all, i) * weights[i % 3] % 10;
    return sum % 10 == 0;
}

RequisiteProblem CheckRequisites(const Requisites &r)
{
    const QString inn = r.inn.trimmed();
    const QString kpp = r.kpp.trimmed();
    const QString ogrn = r.ogrn.trimmed();
    const QString bik = r.bik.trimmed();
    const QString schet = r.schet.trimmed();
    const QString korSchet = r.korSchet.trimmed();

    if (!inn.isEmpty() && !allDigits(inn, 10) && !allDigits(inn, 12))
        return {QStringLiteral("INN"),
                QStringLiteral("ИНН должен состоять из 10 цифр (организация) или 12 цифр "
                               "(индивидуальный предприниматель).")};
    if (!inn.isEmpty() && !InnValid(inn))
        return {QStringLiteral("INN"),
                QStringLiteral("ИНН %1 не прошел проверку контрольного числа: проверьте, нет ли "
                               "в нем опечатки.")
                    .arg(inn)};
    static const QRegularExpression kppForm(QStringLiteral("^\\d{4}[0-9A-Z]{2}\\d{3}$"));
    if (!kpp.isEmpty() && !kppForm.match(kpp).hasMatch())
        return {QStringLiteral("KPP"),
                QStringLiteral("КПП должен состоять из 9 знаков: цифр, пятым и шестым знаком "
                               "могут быть заглавные латинские буквы.")};
    if (!ogrn.isEmpty() && !allDigits(ogrn, 13) && !allDigits(ogrn, 15))
        return {QStringLiteral("OGRN"),
                QStringLiteral("ОГРН должен состоять из 13 цифр (ОГРНИП индивидуального "
                               "предпринимателя — из 15).")};
    if (!ogrn.isEmpty() && !OgrnValid(ogrn))
        return {QStringLiteral("OGRN"),
                QStringLiteral("ОГРН %1 не прошел проверку контрольного числа: проверьте, нет "
                               "ли в нем опечатки.")
                    .arg(ogrn)};
    if (!bik.isEmpty() && !allDigits(bik, 9))
        return {QStringLiteral("BANKBIK"), QStringLiteral("БИК должен состоять из 9 цифр.")};

    const auto account = [&bik](const QString &number, const char *column, const QString &name,
                                bool correspondent) -> RequisiteProblem {
        if (number.isEmpty())
            return {};
        if (!allDigits(number, 20))
            return {QLatin1String(column),
                    QStringLiteral("%1 должен состоять из 20 цифр.").arg(name)};
        // An account cannot be checked without a BIK, so the problem is put on BANKBIK and not on
        // the account's own column.
        if (bik.isEmpty())
            return {
                QStringLiteral("BANKBIK"),
                QStringLiteral("Укажите БИК банка: по нему проверяется %1.").arg(name.toLower())};
        // By now the number has 20 digits and the BIK has 9, so a failure here can only mean that
        // the key does not match.
        if (!AccountValid(number, bik, correspondent))
            return {QLatin1String(column),
                    QStringLiteral("%1 %2 не соответствует БИК %3: проверьте, нет ли опечатки в "
                                   "номере счета или в БИК.")
                        .arg(name, number, bik)};
        return {};
    };
    if (RequisiteProblem p = account(schet, "SCHET", QStringLiteral("Расчетный счет"), false);
        !p.isEmpty())
        return p;
    return account(korSchet, "KORSCHET", QStringLiteral("Корреспондентский счет"), true);
}
