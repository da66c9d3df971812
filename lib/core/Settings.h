#pragma once

#include <QLatin1String>
#include <QString>

namespace corv {

/**
 * The settings file that Corvimend writes and both programs read: its location, its keys
 * with their defaults, and one reader or writer per group of keys. Each call is one access
 * to the file (open, read or write, close); missing keys read as their defaults.
 */
namespace ini {
// [Database]: Corvimend reads and writes these.
inline constexpr QLatin1String Database("Database");
inline constexpr QLatin1String ConnectKind("DB_ConnectKind");
inline constexpr QLatin1String LocalDBName("DB_LocalDBName");
inline constexpr QLatin1String Server("DB_Server");
inline constexpr QLatin1String ServerDBName("DB_ServerDBName");
inline constexpr QLatin1String Port("DB_Port");
// [Database]: only Basemover2 reads these; Corvimend never writes them.
inline constexpr QLatin1String KonnectKind("DB_KonnectKind");
inline constexpr QLatin1String RemoteLogin("DB_RemoteLogin");
inline constexpr QLatin1String RemotePassword("DB_RemotePassword");
inline constexpr QLatin1String IntServer("DB_IntServer");
inline constexpr QLatin1String IntServerDBName("DB_IntServerDBName");
inline constexpr QLatin1String IntRemoteLogin("DB_IntRemoteLogin");
inline constexpr QLatin1String IntRemotePassword("DB_IntRemotePassword");
// [Misc]
inline constexpr QLatin1String Misc("Misc");
inline constexpr QLatin1String ShowHintMes("MS_ShowHintMes");
inline constexpr QLatin1String DirectPrint("MS_DirectPrint");
// [MainForm]
inline constexpr QLatin1String MainForm("MainForm");
inline constexpr QLatin1String Left("Left");
inline constexpr QLatin1String Top("Top");
inline constexpr QLatin1String Width("Width");
inline constexpr QLatin1String Height("Height");
inline constexpr QLatin1String WindowState("WindowState");
inline constexpr QLatin1String StateMaximized("wsMaximized");
inline constexpr QLatin1String StateNormal("wsNormal");
} // namespace ini

/** Corvimend's settings file: beside the executable, its base name with ".ini". */
QString corvimendSettingsPath(const QString &executablePath);
/** The same for the running program, in its settings folder (AppPaths.h: beside the program,
    or the user's configuration folder for an installed one). */
QString corvimendSettingsPath();
/** Basemover2's: "Corvimend.ini" in the folder of the converter's own executable. */
QString converterSettingsPath(const QString &executablePath);
QString converterSettingsPath();

/** Corvimend's connection keys as stored. */
struct DatabaseSettings
{
    /** 1 local file, 2 server; the dialog writes 0 when neither is chosen. */
    int connectKind = 1;
    QString localDBName;
    QString server;
    QString serverDBName;
    QString port = QStringLiteral("3052");

    bool operator==(const DatabaseSettings &) const = default;
};

DatabaseSettings readDatabaseSettings(const QString &iniPath);
/** Writes all five keys at once. Throws AppError. */
void writeDatabaseSettings(const QString &iniPath, const DatabaseSettings &settings);

/** MS_ShowHintMes, true when missing. */
bool readShowHintMes(const QString &iniPath);
/** Throws AppError. */
void writeShowHintMes(const QString &iniPath, bool show);

/** MS_DirectPrint: a receipt goes to the default printer without the preview; false when missing.
 */
bool readDirectPrint(const QString &iniPath);
/** Throws AppError. */
void writeDirectPrint(const QString &iniPath, bool direct);

/**
 * The main window's placement: Left and Top are the outer corner, Width and Height the
 * window's size, all of the restored (normal) window.
 */
struct WindowPlacement
{
    int left = 100;
    int top = 100;
    int width = 600;
    int height = 400;
    /** Stored as "wsMaximized"; anything else, minimized included, as "wsNormal". */
    bool maximized = false;

    bool operator==(const WindowPlacement &) const = default;
};

/** Maximized only for WindowState exactly "wsMaximized" (letter case counts); a key that is
    missing or not a number takes its value from `defaults`. */
WindowPlacement readMainFormPlacement(const QString &iniPath, const WindowPlacement &defaults = {});
/** Writes the five [MainForm] keys at once. Throws AppError. */
void writeMainFormPlacement(const QString &iniPath, const WindowPlacement &placement);

/**
 * The keys that the converter reads. The kind is its own key, DB_KonnectKind, never
 * Corvimend's DB_ConnectKind. The two passwords are the stored (scrambled) texts.
 */
struct ConverterSettings
{
    QString localDBName;
    /** 1 local, 2 server of the local network, 3 server over the internet. */
    int konnectKind = 1;
    QString server;
    QString serverDBName;
    QString remoteLogin;
    QString remotePassword;
    QString intServer;
    QString intServerDBName;
    QString intRemoteLogin;
    QString intRemotePassword;

    bool operator==(const ConverterSettings &) const = default;
};

ConverterSettings readConverterSettings(const QString &iniPath);

} // namespace corv
