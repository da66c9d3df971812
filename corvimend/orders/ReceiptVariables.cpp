/*
 * Turns an order's header and the organisation's requisites into the finished texts of a receipt
 * and hands them to the report by name. MakeDOCVAR formats everything once into a new record, so
 * answering a request is just a copy of a ready string. One table pairs each name with its member
 * and serves both the lookup and the list of names, which keeps the two in agreement. A new
 * variable therefore needs a member, its filling in MakeDOCVAR and a row in the table.
 */
#include "ReceiptVariables.h"

#include "common/RoutsFormat.h"
#include "common/RoutsString.h"
#include "orders/AmountInWords.h"

#include <QLocale>
#include <QStringList>
#include <cstdlib>
#include <iterator>

namespace {

// An absent or invalid date gives an empty text; a valid one follows the short format of the
// application's default locale.
QString dateText(const std::optional<QDate> &d)
{
    return d && d->isValid() ? QLocale().toString(*d, QLocale::ShortFormat) : QString();
}

// An absent amount is formatted as zero, not left blank as an absent date is.
QString moneyText(const std::optional<corv::Decimal> &d)
{
    return FormatMoney(d.value_or(corv::Decimal(0, 2)));
}

struct Entry
{
    const char *name;
    // Members inherited from OrgVariables fit here as well, because a pointer to a base member
    // converts to one of the derived record.
    QString TDOCVAR::*member;
};

// The strings are the keys the report asks for, compared exactly. A changed spelling here leaves a
// request under the old one unanswered.
const Entry Table[] = {
    {"NameOrg", &TDOCVAR::NameOrg},
    {"Rukovod", &TDOCVAR::Rukovod},
    {"Glavbuh", &TDOCVAR::Glavbuh},
    {"AdresOrg", &TDOCVAR::AdresOrg},
    {"PhoneOrg", &TDOCVAR::PhoneOrg},
    {"INN", &TDOCVAR::INN},
    {"KPP", &TDOCVAR::KPP},
    {"OGRN", &TDOCVAR::OGRN},
    {"Bankname", &TDOCVAR::Bankname},
    {"BankBik", &TDOCVAR::BankBik},
    {"Schet", &TDOCVAR::Schet},
    {"KorSchet", &TDOCVAR::KorSchet},
    {"Dened", &TDOCVAR::Dened},
    {"Series", &TDOCVAR::Series},
    {"Number", &TDOCVAR::Number},
    {"DateP", &TDOCVAR::DateP},
    {"DateV", &TDOCVAR::DateV},
    {"DateVyd", &TDOCVAR::DateVyd},
    {"VremVyd", &TDOCVAR::VremVyd},
    {"Zakazch_Name", &TDOCVAR::Zakazch_Name},
    {"Zakazch_Adres", &TDOCVAR::Zakazch_Adres},
    {"Zakazch_Phone", &TDOCVAR::Zakazch_Phone},
    {"Priemschik_Fio", &TDOCVAR::Priemschik_Fio},
    {"Received", &TDOCVAR::Received},
    {"Debt", &TDOCVAR::Debt},
    {"TOTAL", &TDOCVAR::TOTAL},
    {"OTKL", &TDOCVAR::OTKL},
    {"OtklCaption", &TDOCVAR::OtklCaption},
    {"OtklAmount", &TDOCVAR::OtklAmount},
    {"Zakazch_Contacts", &TDOCVAR::Zakazch_Contacts},
    {"Zakazch_PhoneLine", &TDOCVAR::Zakazch_PhoneLine},
    {"TOTAL_WOTKL", &TDOCVAR::TOTAL_WOTKL},
    {"Comment", &TDOCVAR::Comment},
    {"g_1", &TDOCVAR::g_1},
    {"g_2", &TDOCVAR::g_2},
    {"g_3", &TDOCVAR::g_3},
    {"GarantName", &TDOCVAR::GarantName},
    {"SumPolProp", &TDOCVAR::SumPolProp},
};

/** A phone never broken across lines: the layout breaks at plain spaces only. */
QString unbroken(QString text)
{
    return text.trimmed().replace(QLatin1Char(' '), QChar(0x00A0));
}

} // namespace

TDOCVAR MakeDOCVAR(const ReceiptSource &s)
{
    TDOCVAR v;
    // Has to come before the rework of PhoneOrg further down, which starts from the value filled
    // in here.
    FillOrgVariables(v, s);
    v.Series = s.series;
    v.Number = s.number ? IntToStrZ(*s.number, 6) : QString();
    v.DateP = dateText(s.dateP);
    v.DateV = dateText(s.dateV);
    v.DateVyd = dateText(s.dateVyd);
    v.VremVyd = s.vremVyd;
    v.Zakazch_Name = s.zakazchName;
    v.Zakazch_Adres = s.zakazchAdres;
    v.Zakazch_Phone = s.zakazchPhone;
    v.Priemschik_Fio = s.priemschikFio;
    v.Received = moneyText(s.received);
    v.Debt = moneyText(s.debt);
    v.TOTAL = moneyText(s.total);
    // The percent keeps its sign here, while the caption below drops it: -10 gives "-10" in OTKL
    // and 10 in OtklCaption.
    v.OTKL = s.otklProc ? QString::number(*s.otklProc) : QString();
    v.TOTAL_WOTKL = moneyText(s.totalWotkl);
    // The deviation is what the totals differ by; its percent when one was given.
    const corv::Decimal zero(0, 2);
    // For a total of 1000.00 and 900.00 with the deviation this is -100.00, so with a percent of
    // -10 the caption reads "Скидка 10 %:" and the amount is formatted from 100.00. The sign of
    // the difference picks the word, not the sign of the percent.
    const corv::Decimal deviation = s.totalWotkl.value_or(zero) - s.total.value_or(zero);
    if (deviation != zero) {
        const int percent = std::abs(s.otklProc.value_or(0));
        const QString kind =
            deviation < zero ? QStringLiteral("Скидка") : QStringLiteral("Наценка");
        // Without a percent, or with a percent of 0, the caption is the bare word and a colon, as
        // in "Скидка:".
        v.OtklCaption = percent ? QStringLiteral("%1 %2\u00a0%:").arg(kind).arg(percent)
                                : kind + QLatin1Char(':');
        v.OtklAmount = FormatMoney(deviation < zero ? zero - deviation : deviation);
    }
    QStringList contacts;
    if (!s.zakazchAdres.trimmed().isEmpty())
        contacts << QStringLiteral("Адрес: ") + s.zakazchAdres.trimmed();
    if (!s.zakazchPhone.trimmed().isEmpty())
        contacts << QStringLiteral("Телефон: ") + s.zakazchPhone.trimmed();
    // The separator appears only when both parts exist, so a lone address or phone gets no stray
    // spaces.
    v.Zakazch_Contacts = contacts.join(QStringLiteral("   "));
    if (!s.zakazchPhone.trimmed().isEmpty())
        v.Zakazch_PhoneLine = QStringLiteral("Тел.: ") + s.zakazchPhone.trimmed();
    v.PhoneOrg = unbroken(v.PhoneOrg);
    v.Comment = s.comment;
    // At most one of the three marks gets the asterisk. An absent value counts as 0 and, like any
    // number outside 1 to 3, leaves all three empty.
    const int garant = s.garant.value_or(0);
    v.g_1 = garant == 1 ? QStringLiteral("*") : QString();
    v.g_2 = garant == 2 ? QStringLiteral("*") : QString();
    v.g_3 = garant == 3 ? QStringLiteral("*") : QString();
    v.GarantName = s.garantName;
    // An absent payment leaves the words empty, although Received itself is then formatted as
    // zero.
    v.SumPolProp = s.received ? SumPropis(*s.received) : QString();
    return v;
}

void frReportDocGetValue(const TDOCVAR &vars, const QString &name, QVariant &value)
{
    for (const Entry &e : Table) {
        if (name == QLatin1String(e.name)) {
            value = vars.*e.member;
            return;
        }
    }
}

QStringList ReceiptVariableNames()
{
    QStringList names;
    for (const Entry &e : Table)
        names << QLatin1String(e.name);
    return names;
}
