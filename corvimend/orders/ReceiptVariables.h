#pragma once

#include "core/Decimal.h"
#include "orders/OrgRequisites.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

/** What a receipt is filled from: the organisation row and the order's header as edited. */
struct ReceiptSource : OrgRequisites
{
    // order header; an empty optional is an absent value
    QString series;
    std::optional<int> number;
    std::optional<QDate> dateP, dateV, dateVyd;
    QString vremVyd;
    QString zakazchName, zakazchAdres, zakazchPhone, priemschikFio;
    std::optional<corv::Decimal> received, debt, total, totalWotkl;
    std::optional<int> otklProc;
    QString comment;
    std::optional<int> garant;
    QString garantName;
};

/** Texts of a receipt's variables, formatted for print; one member per variable. */
struct TDOCVAR : OrgVariables
{
    QString Series, Number, DateP, DateV, DateVyd, VremVyd;
    QString Zakazch_Name, Zakazch_Adres, Zakazch_Phone, Priemschik_Fio;
    QString Received, Debt, TOTAL, OTKL, TOTAL_WOTKL, Comment;
    /**
     * The deviation as printed: "Скидка 10 %:" or "Наценка 5 %:" with its amount, both empty
     * when the total has none.
     */
    QString OtklCaption, OtklAmount;
    /** "Адрес: … Телефон: …" of what the customer has, empty when neither. */
    QString Zakazch_Contacts;
    /** "Тел.: …" of the narrow receipt, empty without a phone. */
    QString Zakazch_PhoneLine;
    QString g_1, g_2, g_3, GarantName, SumPolProp;
};

/** Fills every variable; values of a previous order never remain. */
TDOCVAR MakeDOCVAR(const ReceiptSource &source);

/**
 * Answers the report's request for a variable from the record: a name of the receipt's table
 * (letter case included) sets value to its text; any other name leaves value untouched.
 */
void frReportDocGetValue(const TDOCVAR &vars, const QString &name, QVariant &value);
/** Every name frReportDocGetValue answers, in its table's order (the designer lists them). */
QStringList ReceiptVariableNames();
