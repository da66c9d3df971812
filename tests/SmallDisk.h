#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

/**
 * A small tmpfs of its own, for what a full disk does to a writer. Needs the right to mount
 * (root); a test skips with the reason when it has not.
 */
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes = 512 * 1024)
    {
        if (!m_dir.isValid()) {
            m_skip = QStringLiteral("no temporary folder");
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), m_dir.path()});
        if (!mount.waitForFinished(20000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0) {
            m_skip = QStringLiteral("a small tmpfs cannot be mounted here (needs root): %1")
                         .arg(QString::fromLocal8Bit(mount.readAllStandardError()).trimmed());
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &skipReason() const { return m_skip; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    /** Fills the disk, then frees `leave` bytes again (0: not one byte is left). */
    void fill(qint64 leave = 0)
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        const QByteArray block(4096, 'F');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        if (leave > 0)
            filler.resize(qMax<qint64>(0, filler.size() - leave));
    }
    /** Room again. */
    void release() { QFile::remove(filePath(QStringLiteral(".filler"))); }

    /** The files a writer left, the filler aside. */
    QStringList leftovers() const
    {
        QStringList names =
            QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    QTemporaryDir m_dir;
    QString m_skip;
    bool m_mounted = false;
};

#define SKIP_WITHOUT_SMALL_DISK(disk)                                                              \
    do {                                                                                           \
        if (!(disk).isMounted())                                                                   \
            QSKIP(qPrintable((disk).skipReason()));                                                \
    } while (0)
