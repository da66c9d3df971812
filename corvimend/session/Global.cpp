/*
 * Holds the run's global state and fills two parts of it: the organisation's details from the open
 * cdsUchInfo list, and the connection options from the settings file. Both functions overwrite
 * earlier values, so they can be called again after a change.
 */
#include "Global.h"

#include "DataModule.h"
#include "core/Settings.h"

TGL GL;
TMyApplicationOptions MyApplicationOptions;
TMyUchetOptions MyUchetOptions;

void UpdateVariables()
{
    // May be called before the data module exists or its lists are open; the options then return
    // to their defaults.
    corv::data::CachedList *list = DM ? DM->cdsUchInfo : nullptr;
    if (!list || !list->isOpen() || list->isEmpty()) {
        MyUchetOptions = TMyUchetOptions();
        return;
    }
    auto text = [list](const char *name) {
        return list->fieldByName(QLatin1String(name)).asString();
    };
    // Filled aside and assigned at the end, so an exception while reading leaves the old options
    // whole.
    TMyUchetOptions o;
    o.NameOrg = text("NAMEORG");
    o.Rukovod = text("RUKOVOD");
    o.Glavbuh = text("GLAVBUH");
    o.AdresOrg = text("ADRESORG");
    o.PhoneOrg = text("PHONEORG");
    o.INN = text("INN");
    o.KPP = text("KPP");
    o.BankName = text("BANKNAME");
    o.Schet = text("SCHET");
    o.KorSchet = text("KORSCHET");
    o.BankBIK = text("BANKBIK");
    o.Dened = text("DENED");
    o.SerDef = text("SERDEF");
    o.VremDef = text("VREMDEF");
    o.AutoSklad = list->fieldByName(QStringLiteral("AUTOSKLAD")).asBoolean();
    o.DVDelta = list->fieldByName(QStringLiteral("DVDELTA")).asInt();
    MyUchetOptions = o;
}

QString SettingsFilePath()
{
    return corv::corvimendSettingsPath();
}

void ReadApplicationOptions(const QString &iniPath)
{
    const corv::DatabaseSettings db = corv::readDatabaseSettings(iniPath);
    TMyApplicationOptions &o = MyApplicationOptions;
    // A stored kind of 7 gives ConnectKind 0, while StoredConnectKind keeps the 7 for a message.
    o.ConnectKind = (db.connectKind == 1 || db.connectKind == 2) ? db.connectKind : 0;
    o.StoredConnectKind = db.connectKind;
    o.LocalDBName = db.localDBName;
    o.Server = db.server;
    o.ServerDBName = db.serverDBName;
    o.Port = db.port;
    o.ShowHintMes = corv::readShowHintMes(iniPath);
}
