#pragma once

#include <QString>

/** The organisation's requisites as typed: blank ones are not checked. */
struct Requisites
{
    QString inn;
    QString kpp;
    QString ogrn;
    QString bik;
    QString schet;
    QString korSchet;
};

/** A requisite that the tax or bank rules refuse: its UCHINFO column and why, in Russian. */
struct RequisiteProblem
{
    QString column;
    QString message;
    bool isEmpty() const { return column.isEmpty(); }
};

/**
 * Checks the requisites by the rules of their check digits: INN of 10 (organisation) or 12
 * (entrepreneur) digits, KPP of 9 characters (the 5th and 6th may be Latin capitals), BIK of
 * 9 digits, OGRN of 13 or OGRNIP of 15 digits, the settlement and correspondent accounts of
 * 20 digits with the key that ties them to the BIK. The first problem, in the dialog's order.
 */
RequisiteProblem CheckRequisites(const Requisites &r);

/** Whether `inn` (10 or 12 digits) has the right check digits. */
bool InnValid(const QString &inn);
/** Whether `ogrn` (13 digits, or 15 of an entrepreneur) has the right check digit. */
bool OgrnValid(const QString &ogrn);
/**
 * Whether the 20-digit `account` fits the bank's `bik`: a settlement account keys on the BIK's
 * last three digits, a correspondent one on "0" and the BIK's 5th and 6th.
 */
bool AccountValid(const QString &account, const QString &bik, bool correspondent);
