#pragma once

#include "platform/Files.h"

#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <functional>

namespace corv {

/**
 * Writes a file beside its target and gives it the target's name only once every write, the
 * flush to the disk and the close have succeeded: on any failure (a full disk, a short write,
 * a failed flush) the earlier file stays whole, the temporary file goes, and commit() throws
 * AppError in Russian ("На диске нет места: ..."). Unlike QSaveFile of Qt 6.4, a failure that
 * only the flush reveals is never committed.
 *
 * A QIODevice, so that streams and XML writers write into it; writes are buffered, and after
 * the first failure every further write fails too.
 */
class SaveFile : public QIODevice
{
public:
    /** `what` names the file in messages ("файл настроек", "шаблон"). */
    explicit SaveFile(const QString &target, const QString &what = QStringLiteral("файл"));
    /** Removes the temporary file when commit() did not run. */
    ~SaveFile() override;

    /** Creates the temporary file (WriteOnly only); false with errorString() in Russian. */
    bool open(OpenMode mode) override;
    /** The same, throwing AppError in Russian. */
    void openOrThrow();
    /** Replaces the target with what was written. Throws AppError; the target is then as it
        was. */
    void commit();
    /** Makes the next commit() fail: for a writer that found its own data bad. */
    void cancelWriting();

    const QString &fileName() const { return m_target; }
    const QString &temporaryFileName() const { return m_temporary; }
    bool isSequential() const override { return true; }

    /** Tests only: runs after the writes, before the flush and the rename. */
    using BeforeCommitHook = std::function<void(SaveFile &)>;
    static void setBeforeCommitHookForTesting(BeforeCommitHook hook);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool flushBuffer();
    void discard();
    QString failureText() const;

    QString m_target;
    QString m_what;
    QString m_temporary;
    QByteArray m_buffer;
    platform::OutputFile m_file;
    platform::Error m_error;
    /** Said instead of the system's reason, where this class found the fault itself. */
    QString m_reason;
    bool m_cancelled = false;
    bool m_targetExisted = false;
};

/** The Russian message for a write to `path` that failed ("На диске нет места: ..."), for a
    writer that cannot use SaveFile (a log appended to): from the QFile that failed, or from
    the platform's error. */
QString writeFailureText(const QString &what, const QString &path, const QFileDevice &file);
QString writeFailureText(const QString &what, const QString &path, const platform::Error &error);

/** Writes `bytes` to `path` through SaveFile; throws AppError in Russian. */
void writeFileSafely(const QString &path, const QByteArray &bytes,
                     const QString &what = QStringLiteral("файл"));

/**
 * Gives the finished file `from` the name `to`, never replacing a file that appeared there
 * meanwhile. Throws AppError: `existsMessage` (its %1 the target) when the name is taken,
 * otherwise a message naming both files.
 */
void publish(
    const QString &from, const QString &to,
    const QString &existsMessage = QStringLiteral("Файл %1 уже существует и не перезаписывается."));

/** Gives `from` the name `to`, replacing a file of that name in one step; throws AppError. */
void replaceFile(const QString &from, const QString &to);

} // namespace corv
