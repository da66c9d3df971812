/*
 * Turns groups of keys in an ini file into plain structs and back, and works out where that file
 * lies. A reader builds one IniFile and takes all its keys from that one snapshot; a writer sets
 * its whole group and then calls save() once, so the group reaches the disk together. Nothing is
 * kept between calls, so each read sees the file as it is at that moment.
 */
#include "Settings.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace corv {

QString corvimendSettingsPath(const QString &executablePath)
{
    // completeBaseName() drops only the last suffix: "app.v2.exe" gives "app.v2.ini", and a name
    // without a suffix just gains ".ini".
    const QFileInfo exe(executablePath);
    return exe.dir().filePath(exe.completeBaseName() + QStringLiteral(".ini"));
}

// An installed program keeps the file in the user's folder, under the same name.
QString corvimendSettingsPath()
{
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The program's name is placed in the settings folder as if the program stood there, so the
    // overload above applies its rule unchanged.
    return corvimendSettingsPath(QDir(settingsDir()).filePath(exe));
}

QString converterSettingsPath(const QString &executablePath)
{
    return QFileInfo(executablePath).dir().filePath(QStringLiteral("Corvimend.ini"));
}

QString converterSettingsPath()
{
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Only the folder of this path matters: the overload replaces the program's name with the
    // fixed one.
    return converterSettingsPath(QDir(settingsDir()).filePath(exe));
}

DatabaseSettings readDatabaseSettings(const QString &iniPath)
{
    const IniFile f(iniPath);
    // A fresh struct supplies the defaults, so they are stated only in its declaration. The three
    // keys read without a default come out empty when missing.
    const DatabaseSettings d;
    DatabaseSettings s;
    s.connectKind = f.readInteger(ini::Database, ini::ConnectKind, d.connectKind);
    s.localDBName = f.readString(ini::Database, ini::LocalDBName);
    s.server = f.readString(ini::Database, ini::Server);
    s.serverDBName = f.readString(ini::Database, ini::ServerDBName);
    s.port = f.readString(ini::Database, ini::Port, d.port);
    return s;
}

void writeDatabaseSettings(const QString &iniPath, const DatabaseSettings &s)
{
    // If a setter refuses a value, it throws before save(), and none of the five keys reaches the
    // file.
    IniFile f(iniPath);
    f.setInteger(ini::Database, ini::ConnectKind, s.connectKind);
    f.setString(ini::Database, ini::LocalDBName, s.localDBName);
    f.setString(ini::Database, ini::Server, s.server);
    f.setString(ini::Database, ini::ServerDBName, s.serverDBName);
    f.setString(ini::Database, ini::Port, s.port);
    f.save();
}

bool readShowHintMes(const QString &iniPath)
{
    return IniFile(iniPath).readBool(ini::Misc, ini::ShowHintMes, true);
}

void writeShowHintMes(const QString &iniPath, bool show)
{
    IniFile f(iniPath);
    f.setBool(ini::Misc, ini::ShowHintMes, show);
    f.save();
}

bool readDirectPrint(const QString &iniPath)
{
    return IniFile(iniPath).readBool(ini::Misc, ini::DirectPrint, false);
}

void writeDirectPrint(const QString &iniPath, bool direct)
{
    IniFile f(iniPath);
    f.setBool(ini::Misc, ini::DirectPrint, direct);
    f.save();
}

WindowPlacement readMainFormPlacement(const QString &iniPath, const WindowPlacement &d)
{
    const IniFile f(iniPath);
    WindowPlacement p;
    // Each key falls back on its own: with only Left=40 in the file and the standard defaults, the
    // result is 40, 100, 600, 400. Negative or huge numbers pass as stored; nothing here fits them
    // to a screen.
    p.left = f.readInteger(ini::MainForm, ini::Left, d.left);
    p.top = f.readInteger(ini::MainForm, ini::Top, d.top);
    p.width = f.readInteger(ini::MainForm, ini::Width, d.width);
    p.height = f.readInteger(ini::MainForm, ini::Height, d.height);
    // A missing key reads as the normal state, so `d.maximized` has no influence.
    p.maximized =
        f.readString(ini::MainForm, ini::WindowState, ini::StateNormal) == ini::StateMaximized;
    return p;
}

void writeMainFormPlacement(const QString &iniPath, const WindowPlacement &p)
{
    IniFile f(iniPath);
    f.setInteger(ini::MainForm, ini::Left, p.left);
    f.setInteger(ini::MainForm, ini::Top, p.top);
    f.setInteger(ini::MainForm, ini::Width, p.width);
    f.setInteger(ini::MainForm, ini::Height, p.height);
    f.setString(ini::MainForm, ini::WindowState,
                p.maximized ? ini::StateMaximized : ini::StateNormal);
    f.save();
}

ConverterSettings readConverterSettings(const QString &iniPath)
{
    const IniFile f(iniPath);
    auto text = [&f](QLatin1String key) { return f.readString(ini::Database, key); };
    ConverterSettings s;
    s.localDBName = text(ini::LocalDBName);
    // A number outside 1 to 3 is passed on unchanged; only a missing or malformed one becomes 1.
    s.konnectKind = f.readInteger(ini::Database, ini::KonnectKind, ConverterSettings().konnectKind);
    s.server = text(ini::Server);
    s.serverDBName = text(ini::ServerDBName);
    s.remoteLogin = text(ini::RemoteLogin);
    s.remotePassword = text(ini::RemotePassword);
    s.intServer = text(ini::IntServer);
    s.intServerDBName = text(ini::IntServerDBName);
    s.intRemoteLogin = text(ini::IntRemoteLogin);
    s.intRemotePassword = text(ini::IntRemotePassword);
    return s;
}

} // namespace corv
