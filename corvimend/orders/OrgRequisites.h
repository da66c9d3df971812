#pragma once

#include <QString>

namespace corv::data {
class CachedList;
}

/** The organisation's requisites (the UCHINFO row) that print forms show. */
struct OrgRequisites
{
    QString nameOrg, rukovod, glavbuh, adresOrg, phoneOrg, inn, kpp, ogrn;
    QString bankName, bankBik, schet, korSchet, dened;
};

/** The requisites of the current row of `uchInfo`; empty texts when it has no row. */
OrgRequisites OrgRequisitesOf(const corv::data::CachedList &uchInfo);

/** The print variables of the requisites, named as the templates use them. */
struct OrgVariables
{
    QString NameOrg, Rukovod, Glavbuh, AdresOrg, PhoneOrg, INN, KPP, OGRN;
    QString Bankname, BankBik, Schet, KorSchet, Dened;
};

void FillOrgVariables(OrgVariables &vars, const OrgRequisites &org);
