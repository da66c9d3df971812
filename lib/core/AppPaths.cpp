#include "AppPaths.h"

#include "core/AppError.h"
#include "core/SaveFile.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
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

bool askInstalled(const QString &dir)
{
    if (dir == clean(QStringLiteral(CORV_INSTALL_FULL_BINDIR)))
        return true;
    if (QFileInfo(installedDataDir(dir)).isDir())
        return true;
    // Asked of the system: on Windows "Program Files" refuses by its access list, which the
    // folder's attributes do not show.
    return !platform::folderIsWritable(QDir::toNativeSeparators(dir).toStdString());
}

/** Copies `from` over `to` through a file beside it, so that a failed copy leaves `to` as it
    was. */
bool copyReplacing(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // An older copy made read-only would refuse to be replaced.
    const QFileInfo old(to);
    if (old.isFile() && !old.isWritable())
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    try {
        SaveFile out(to, QStringLiteral("копию"));
        out.openOrThrow();
        for (QByteArray block; !(block = in.read(64 * 1024)).isEmpty();)
            if (out.write(block) != block.size())
                break;
        if (in.error() != QFileDevice::NoError)
            out.cancelWriting();
        out.commit();
    } catch (const AppError &) {
        return false;
    }
    return true;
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
    // Asked on every lookup of a data file; on Windows the answer costs a probe file, and a
    // program's folder does not move during a run.
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QString dir = clean(programDir);
    {
        const QMutexLocker lock(&mutex);
        const auto it = known.constFind(dir);
        if (it != known.constEnd())
            return *it;
    }
    const bool installed = askInstalled(dir);
    const QMutexLocker lock(&mutex);
    known.insert(dir, installed);
    return installed;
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
        if (!copyReplacing(from.filePath(), to))
            return file;
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    }
    return QDir(targetDir).filePath(original.fileName());
}

} // namespace corv
