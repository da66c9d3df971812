/*
 * Copies the organisation's requisites from the current row of a cached list into a plain record,
 * and from that record into the variables that print templates read. The record holds only texts,
 * so a receipt can be filled from it without the list.
 */
#include "OrgRequisites.h"

#include "data/CachedList.h"

OrgRequisites OrgRequisitesOf(const corv::data::CachedList &uchInfo)
{
    OrgRequisites org;
    if (!uchInfo.isOpen() || uchInfo.isEmpty())
        return org;
    // A column the list lacks gives an empty text instead of an error, so a requisite can be blank
    // although the row exists.
    const auto text = [&uchInfo](const char *name) {
        const corv::data::Field *f = uchInfo.findField(QLatin1String(name));
        return f ? f->asString() : QString();
    };
    org.nameOrg = text("NAMEORG");
    org.rukovod = text("RUKOVOD");
    org.glavbuh = text("GLAVBUH");
    org.adresOrg = text("ADRESORG");
    org.phoneOrg = text("PHONEORG");
    org.inn = text("INN");
    org.kpp = text("KPP");
    org.ogrn = text("OGRN");
    org.bankName = text("BANKNAME");
    org.bankBik = text("BANKBIK");
    org.schet = text("SCHET");
    org.korSchet = text("KORSCHET");
    org.dened = text("DENED");
    return org;
}

void FillOrgVariables(OrgVariables &v, const OrgRequisites &org)
{
    v.NameOrg = org.nameOrg;
    v.Rukovod = org.rukovod;
    v.Glavbuh = org.glavbuh;
    v.AdresOrg = org.adresOrg;
    v.PhoneOrg = org.phoneOrg;
    v.INN = org.inn;
    v.KPP = org.kpp;
    v.OGRN = org.ogrn;
    v.Bankname = org.bankName;
    v.BankBik = org.bankBik;
    v.Schet = org.schet;
    v.KorSchet = org.korSchet;
    v.Dened = org.dened;
}
