#include "AppPaths.h"

#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

// Set by the build from the install layout (GNUInstallDirs).
#ifndef CORV_INSTALL_FULL_BINDIR
#define CORV_INSTALL_FULL_BINDIR "/usr/local/bin"
#endif
#ifndef CORV_BIN_TO_DATA
#define CORV_BIN_TO_DATA "../share/corvimend"
#endif

namespace corv {

namespace {

QString clean(const QString &dir)
{
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

} // namespace

QString programDir()
{
    return QCoreApplication::applicationDirPath();
}

QString installedDataDir(const QString &programDir)
{
    return clean(QDir(programDir).filePath(QStringLiteral(CORV_BIN_TO_DATA)));
}

QString dataFilePath(const QString &relative, const QString &programDir,
                     const QString &installedDataDir, const QString &userDataDir)
{
    if (!userDataDir.isEmpty()) {
        const QString own = QDir(userDataDir).filePath(relative);
        if (QFileInfo::exists(own))
            return own;
    }
    const QString beside = QDir(programDir).filePath(relative);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir(installedDataDir).filePath(relative);
    if (QFileInfo::exists(installed))
        return installed;
    return beside;
}

QString dataFilePath(const QString &relative)
{
    const QString dir = programDir();
    return dataFilePath(relative, dir, installedDataDir(dir),
                        isInstalledProgram(dir) ? userDataDir() : QString());
}

QString writableDataFilePath(const QString &relative, const QString &programDir,
                             const QString &userDataDir)
{
    return QDir(isInstalledProgram(programDir) ? userDataDir : programDir).filePath(relative);
}

QString writableDataFilePath(const QString &relative)
{
    const QString path = writableDataFilePath(relative, programDir(), userDataDir());
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

bool isInstalledProgram(const QString &programDir)
{
    const QString dir = clean(programDir);
    if (dir == clean(QStringLiteral(CORV_INSTALL_FULL_BINDIR)))
        return true;
    if (QFileInfo(installedDataDir(dir)).isDir())
        return true;
    // Asked of the system: on Windows "Program Files" refuses by its access list, which the
    // folder's attributes do not show.
    return !platform::folderIsWritable(QDir::toNativeSeparators(dir).toStdString());
}

QString settingsDir(const QString &programDir, const QString &userConfigDir)
{
    return isInstalledProgram(programDir) ? userConfigDir : programDir;
}

QString userConfigDir()
{
    return QDir(QString::fromStdString(platform::userConfigFolder()))
        .filePath(QStringLiteral("Corvimend"));
}

QString userDataDir()
{
    return QDir(QString::fromStdString(platform::userDataFolder()))
        .filePath(QStringLiteral("Corvimend"));
}

QString userCacheDir()
{
    return QDir(QString::fromStdString(platform::userCacheFolder()))
        .filePath(QStringLiteral("Corvimend"));
}

QString settingsDir()
{
    const QString dir = programDir();
    if (!isInstalledProgram(dir))
        return dir;
    const QString user = userConfigDir();
    // The settings file and the log are written there without asking for the folder first.
    QDir().mkpath(user);
    return user;
}

QString writableCopy(const QString &file, const QStringList &companions, const QString &targetDir)
{
    const QFileInfo original(file);
    if (!QDir().mkpath(targetDir))
        return file;
    QStringList names{original.fileName()};
    names << companions;
    for (const QString &name : names) {
        const QFileInfo from(original.dir().filePath(name));
        const QString to = QDir(targetDir).filePath(name);
        const QFileInfo copy(to);
        if (copy.exists() && copy.size() == from.size() &&
            copy.lastModified() >= from.lastModified())
            continue;
        QFile::remove(to);
        if (!QFile::copy(from.filePath(), to))
            return file;
        QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::WriteOwner);
    }
    return QDir(targetDir).filePath(original.fileName());
}

} // namespace corv
