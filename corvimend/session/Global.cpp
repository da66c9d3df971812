#include "Global.h"

#include "DataModule.h"
#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TGL GL;
TMyApplicationOptions MyApplicationOptions;
TMyUchetOptions MyUchetOptions;

void UpdateVariables()
{
    corv::data::CachedList *list = DM ? DM->cdsUchInfo : nullptr;
    if (!list || !list->isOpen() || list->isEmpty()) {
        MyUchetOptions = TMyUchetOptions();
        return;
    }
    auto text = [list](const char *name) {
        return list->fieldByName(QLatin1String(name)).asString();
    };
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
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(exe.completeBaseName() + QStringLiteral(".ini"));
}

void ReadApplicationOptions(const QString &iniPath)
{
    const corv::IniFile ini(iniPath);
    const QString db = QStringLiteral("Database");
    TMyApplicationOptions &o = MyApplicationOptions;
    const int kind = ini.readInteger(db, QStringLiteral("DB_ConnectKind"), 1);
    o.ConnectKind = (kind == 1 || kind == 2) ? kind : 0;
    o.LocalDBName = ini.readString(db, QStringLiteral("DB_LocalDBName"));
    o.Server = ini.readString(db, QStringLiteral("DB_Server"));
    o.ServerDBName = ini.readString(db, QStringLiteral("DB_ServerDBName"));
    o.Port = ini.readString(db, QStringLiteral("DB_Port"), QStringLiteral("3052"));
    o.ShowHintMes = ini.readBool(QStringLiteral("Misc"), QStringLiteral("MS_ShowHintMes"), true);
}
