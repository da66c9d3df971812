#pragma once

#include <QDateTime>
#include <QLatin1String>
#include <QString>

/**
 * The program's own backups: where they go by default, when the administrator is reminded,
 * and how a failed one is told. The settings are in [Backup] of the settings file.
 */
namespace backup {

inline constexpr QLatin1String Section("Backup");
/** The folder of the next backup; empty: the database's folder (or the settings' folder). */
inline constexpr QLatin1String Folder("Folder");
/** The start of a backup's name; empty: the database file's name. The date follows it. */
inline constexpr QLatin1String Prefix("Prefix");
/** Days after the last backup until the administrator is reminded at sign-in; 0: never. */
inline constexpr QLatin1String ReminderDays("ReminderDays");
/** When this program last made a good backup (ISO date and time). */
inline constexpr QLatin1String LastBackup("LastBackup");

inline constexpr int DefaultReminderDays = 7;

struct Settings
{
    QString folder;
    QString prefix;
    int reminderDays = DefaultReminderDays;
    QDateTime last;
};

Settings ReadSettings(const QString &iniPath);
/** Records a good backup: its time, and its folder as the next one's default. Throws AppError. */
void RecordBackup(const QString &iniPath, const QString &file, const QDateTime &when);

/**
 * The file the backup window offers: the folder of the settings (else beside a local database,
 * else beside the settings file), the prefix (else the database's name) and the date and time.
 */
QString DefaultBackupPath(const Settings &settings, const QString &database, const QString &iniPath,
                          const QDateTime &now);

/** A new database file beside the current one (or the settings file), named with the date. */
QString DefaultRestorePath(const QString &database, const QString &iniPath, const QDateTime &now);

/** The reminder's text when one is due (never made, or older than the days set), else empty. */
QString ReminderText(const Settings &settings, const QDateTime &now);

/**
 * A failed backup's or restore's message cut in two: the Russian lines for the operator, and
 * the engine's own lines (in English) for the details; the whole text when there are none.
 */
struct SplitMessage
{
    QString headline;
    QString details;
};
SplitMessage Split(const QString &message);

} // namespace backup
