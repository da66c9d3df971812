/*
 * Holds the decisions behind the backup and restore windows: which file to offer, whether a
 * reminder is due and how to divide an error text. ReadSettings supplies the values that
 * DefaultBackupPath and ReminderText work from, and RecordBackup writes back the folder and time
 * that they use next. The current time is passed in by the caller, so the results don't depend on
 * a hidden clock.
 */
#include "BackupRules.h"

#include "core/IniFile.h"
#include "db/Backup.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace backup {

namespace {

/** The folder of a local database file, or of the settings file for a server's database. */
QString homeFolder(const QString &database, const QString &iniPath)
{
    // A server database's path belongs to the server's file system, so only a local path can give
    // a folder here.
    if (!database.trimmed().isEmpty() && !corv::db::isServerDatabase(database))
        return QFileInfo(database).absolutePath();
    return QFileInfo(iniPath).absolutePath();
}

QString databaseBaseName(const QString &database)
{
    QString base = database;
    // Cuts at the first colon only, which keeps a drive letter: on Windows, "srv:C:\data\shop.fdb"
    // becomes "C:\data\shop.fdb" and then "shop". Without a colon indexOf gives -1, and mid(0)
    // keeps the whole text.
    if (corv::db::isServerDatabase(base))
        base = base.mid(base.indexOf(u':') + 1);
    base = QFileInfo(QDir::fromNativeSeparators(base)).completeBaseName();
    return base.isEmpty() ? QStringLiteral("corvimend") : base;
}

QString safeName(QString name)
{
    // Slashes are replaced too, so a prefix such as "a/b" becomes "a_b" and can't point into a
    // subfolder.
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    return name.replace(unsafe, QStringLiteral("_"));
}

} // namespace

Settings ReadSettings(const QString &iniPath)
{
    const corv::IniFile f(iniPath);
    Settings s;
    s.folder = f.readString(Section, Folder).trimmed();
    s.prefix = f.readString(Section, Prefix).trimmed();
    s.reminderDays = f.readInteger(Section, ReminderDays, DefaultReminderDays);
    // A missing or malformed value gives an invalid QDateTime, which ReminderText takes as no
    // backup made yet.
    s.last = QDateTime::fromString(f.readString(Section, LastBackup), Qt::ISODate);
    return s;
}

void RecordBackup(const QString &iniPath, const QString &file, const QDateTime &when)
{
    corv::IniFile f(iniPath);
    f.setString(Section, Folder, QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    f.setString(Section, LastBackup, when.toString(Qt::ISODate));
    f.save();
}

QString DefaultBackupPath(const Settings &settings, const QString &database, const QString &iniPath,
                          const QDateTime &now)
{
    const QString folder =
        settings.folder.isEmpty() ? homeFolder(database, iniPath) : settings.folder;
    const QString prefix =
        safeName(settings.prefix.isEmpty() ? databaseBaseName(database) : settings.prefix);
    // The name goes down to the minute, so two offers within one minute are the same file. Hyphens
    // stand in the time because Windows forbids colons in file names.
    return QDir(folder).filePath(prefix + u'_' + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm")) +
                                 QStringLiteral(".fbk"));
}

QString DefaultRestorePath(const QString &database, const QString &iniPath, const QDateTime &now)
{
    return QDir(homeFolder(database, iniPath))
        .filePath(safeName(databaseBaseName(database)) + QStringLiteral("_восстановлена_") +
                  now.toString(QStringLiteral("yyyy-MM-dd_HH-mm")) + QStringLiteral(".fdb"));
}

QString ReminderText(const Settings &settings, const QDateTime &now)
{
    // Zero or a negative number also silences the reminder for a backup never made.
    if (settings.reminderDays <= 0)
        return QString();
    if (!settings.last.isValid())
        return QStringLiteral("Резервная копия базы данных этой программой ещё не делалась.\r\r"
                              "Сделать резервную копию сейчас?");
    // daysTo counts calendar days, not 24-hour spans: from 23:59 to 00:01 is one day. With 7 days
    // set, a difference of 7 stays silent and 8 reminds; a last backup in the future gives a
    // negative number and stays silent.
    const qint64 days = settings.last.daysTo(now);
    if (days <= settings.reminderDays)
        return QString();
    return QStringLiteral("Последняя резервная копия базы данных сделана %1 (дней назад: %2).\r\r"
                          "Сделать резервную копию сейчас?")
        .arg(QLocale().toString(settings.last, QLocale::ShortFormat))
        .arg(days);
}

SplitMessage Split(const QString &message)
{
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    QStringList russian, rest;
    bool engine = false;
    for (const QString &line : message.split(u'\n', Qt::SkipEmptyParts)) {
        // Once a line counts as the engine's, so do all after it, even Russian ones. For the lines
        // "Нет места", "I/O error", "диск D", the headline is the first and the details are the
        // other two.
        engine = engine || line.startsWith(QLatin1String("Database Server Error")) ||
                 !cyrillic.match(line).hasMatch();
        (engine ? rest : russian) << line;
    }
    // If the very first line is already the engine's, the whole message becomes the headline, so
    // the operator never gets an empty one.
    if (russian.isEmpty())
        return {message, QString()};
    return {russian.join(u'\n'), rest.join(u'\n')};
}

} // namespace backup
