/*
 * Replaces a file so that its name leads to either the earlier content or the complete new one.
 * Bytes gather in a memory buffer, go to a temporary file in the target's folder, and take the
 * target's name by a rename in commit(). The calls run open, write, commit. The first error of a
 * write stays in m_error and makes every later step fail, so commit() is where a caller learns of
 * it, and the destructor removes what was not committed. The free functions at the end share the
 * same path conversion and wording for callers that only rename a file or write through a QFile of
 * their own.
 */
#include "core/SaveFile.h"

#include "core/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace corv {

namespace {

/** Writes reach the disk in pieces of this size; small enough to keep memory flat. */
constexpr qsizetype BufferSize = 64 * 1024;

// One hook serves every SaveFile of the process. It is empty until a test sets it, so commit()
// checks it before the call.
SaveFile::BeforeCommitHook &beforeCommitHook()
{
    static SaveFile::BeforeCommitHook hook;
    return hook;
}

// toStdString() encodes as UTF-8, whatever the system's locale.
std::string systemPath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

/** Why, in the words of a sentence's end. */
QString reason(const platform::Error &e)
{
    switch (e.kind) {
    case platform::Failure::None:
        return {};
    case platform::Failure::NoSpace:
        return QStringLiteral("на диске нет места");
    case platform::Failure::Denied:
        return QStringLiteral("нет права записи в эту папку или в этот файл");
    case platform::Failure::NotFound:
        return QStringLiteral("папка не найдена");
    case platform::Failure::Exists:
        return QStringLiteral("файл с таким именем уже есть");
    case platform::Failure::Busy:
        return QStringLiteral("файл занят другой программой");
    case platform::Failure::Other:
        break;
    }
    return QStringLiteral("ошибка системы (%1)").arg(QString::fromStdString(e.text));
}

} // namespace

SaveFile::SaveFile(const QString &target, const QString &what) : m_target(target), m_what(what)
{
    // A link is followed: the file it names is replaced, the link stays a link.
    const QFileInfo info(target);
    // canonicalFilePath() is empty for a link whose file is missing, so such a link keeps its own
    // path as the target.
    if (info.isSymLink() && info.exists())
        m_target = info.canonicalFilePath();
}

SaveFile::~SaveFile()
{
    discard();
}

void SaveFile::setBeforeCommitHookForTesting(BeforeCommitHook hook)
{
    beforeCommitHook() = std::move(hook);
}

bool SaveFile::open(OpenMode mode)
{
    // ReadWrite holds the ReadOnly flag and is refused too. A second open() of an open device also
    // ends here, before the resets below, so the write in progress keeps its buffer and temporary
    // file.
    if (isOpen() || (mode & ReadOnly) || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("Файл %1 открыт не для записи.").arg(shown(m_target)));
        return false;
    }
    // Reset so that the object can be opened again after a failure: an m_error left standing would
    // make every writeData() return -1.
    m_error = {};
    m_reason.clear();
    m_cancelled = false;
    m_buffer.clear();
    const QFileInfo target(m_target);
    m_targetExisted = target.exists();
    // On POSIX systems a rename asks only for rights to the folder, so without this test a
    // read-only file could be replaced.
    if (m_targetExisted && (!target.isFile() || !target.isWritable())) {
        m_error = {platform::Failure::Denied, 0, {}};
        m_reason = target.isDir() ? QStringLiteral("под этим именем папка")
                   : target.isFile() ? QStringLiteral("файл доступен только для чтения")
                                     : QStringLiteral("под этим именем не обычный файл");
        setErrorString(failureText());
        return false;
    }
    // The earlier file's permissions carry over, as a settings file or a template made
    // private stays private.
    const int mode0 = m_targetExisted ? platform::fileMode(systemPath(m_target)) : -1;
    // Only a name already taken is worth another try with a new random number. Attempts 0 to 21
    // make 22 tries at most; any other error ends the loop at once.
    for (int attempt = 0;; ++attempt) {
        // For "app.ini" and the number 0x1a2b the name is ".app.ini.00001a2b.saving". It lies in
        // the target's folder because a rename is one step only within one file system. arg()
        // applies to the last literal alone, so a "%1" in the file's own name stays untouched.
        m_temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                      QStringLiteral(".%1.saving")
                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        m_error = m_file.create(systemPath(m_temporary), mode0);
        if (!m_error)
            break;
        if (m_error.kind != platform::Failure::Exists || attempt > 20) {
            // The file was not created by this object, so discard() must not find a name to
            // remove.
            m_temporary.clear();
            setErrorString(failureText());
            return false;
        }
    }
    return QIODevice::open(mode | Unbuffered);
}

void SaveFile::openOrThrow()
{
    if (!open(WriteOnly))
        throw AppError(errorString());
}

// Success means that the bytes were taken, not that they are on the disk: a failure may show only
// at a later write or in commit().
qint64 SaveFile::writeData(const char *data, qint64 size)
{
    if (m_error)
        return -1;
    m_buffer.append(data, size);
    // The data was appended whole, so a single write of 200 KiB leaves in one piece rather than in
    // slices of BufferSize.
    if (m_buffer.size() >= BufferSize && !flushBuffer())
        return -1;
    return size;
}

bool SaveFile::flushBuffer()
{
    if (m_error)
        return false;
    if (!m_buffer.isEmpty())
        m_error = m_file.write(m_buffer.constData(), std::size_t(m_buffer.size()));
    // Cleared after a failure as well. The lost bytes cannot leave a gap in a committed file,
    // since m_error bars all further writes.
    m_buffer.clear();
    if (m_error) {
        setErrorString(failureText());
        return false;
    }
    return true;
}

void SaveFile::cancelWriting()
{
    m_cancelled = true;
}

void SaveFile::commit()
{
    if (!isOpen())
        throw AppError(errorString().isEmpty()
                           ? QStringLiteral("Файл %1 не открыт для записи.").arg(shown(m_target))
                           : errorString());
    // The buffer may still hold bytes here, so the hook can write more or cancel, and both take
    // effect below.
    if (beforeCommitHook())
        beforeCommitHook()(*this);
    // Each step runs only when all before it succeeded; the first failure is the one told.
    if (flushBuffer() && !(m_error = m_file.flush()))
        m_error = m_file.close();
    // Looked at only when the disk steps succeeded, so a real disk error is told rather than the
    // cancelling.
    if (!m_error && m_cancelled) {
        m_error = {platform::Failure::Other, 0, {}};
        m_reason = QStringLiteral("запись прервана");
    }
    if (!m_error) {
        const std::string to = systemPath(m_target);
        m_error = platform::renameReplacing(systemPath(m_temporary), to);
        if (!m_error) {
            // The new name is an entry of the folder, and on POSIX systems it is sure to survive a
            // power loss only once the folder is synced too.
            platform::syncFolderOf(to);
            // The temporary name no longer exists; with it emptied, the destructor removes
            // nothing.
            m_temporary.clear();
        }
    }
    QIODevice::close();
    if (m_error) {
        const QString text = failureText();
        discard();
        // The device is closed by now, so another commit() throws this same text.
        setErrorString(text);
        throw AppError(text);
    }
}

void SaveFile::discard()
{
    // Closed before the removal, as Windows normally refuses to delete an open file.
    m_file.close();
    if (!m_temporary.isEmpty()) {
        platform::removeFile(systemPath(m_temporary));
        m_temporary.clear();
    }
    m_buffer.clear();
    if (isOpen())
        QIODevice::close();
}

namespace {

// A full disk is named first and `why` is then unused. The single arg() call fills all places in
// one pass, so a "%1" inside a path is not taken for a place to fill. `tail` brings its own
// leading space.
QString failureSentence(const QString &what, const QString &path, platform::Failure kind,
                        const QString &why, const QString &tail = {})
{
    if (kind == platform::Failure::NoSpace)
        return QStringLiteral("На диске нет места: не удалось записать %1 %2.%3")
            .arg(what, shown(path), tail);
    return QStringLiteral("Не удалось записать %1 %2: %3.%4").arg(what, shown(path), why, tail);
}

} // namespace

QString SaveFile::failureText() const
{
    const QString kept = m_targetExisted ? QStringLiteral(" Прежний файл не изменён.") : QString();
    return failureSentence(m_what, m_target, m_error.kind,
                           m_reason.isEmpty() ? reason(m_error) : m_reason, kept);
}

QString writeFailureText(const QString &what, const QString &path, const platform::Error &error)
{
    return failureSentence(what, path, error.kind, reason(error));
}

QString writeFailureText(const QString &what, const QString &path, const QFileDevice &file)
{
    // Qt reports a full disk (ENOSPC) as a resource error.
    if (file.error() == QFileDevice::ResourceError)
        return failureSentence(what, path, platform::Failure::NoSpace, {});
    if (file.error() == QFileDevice::PermissionsError)
        return failureSentence(what, path, platform::Failure::Denied,
                               reason({platform::Failure::Denied, 0, {}}));
    return failureSentence(what, path, platform::Failure::Other,
                           QStringLiteral("ошибка системы (%1)").arg(file.errorString()));
}

void writeFileSafely(const QString &path, const QByteArray &bytes, const QString &what)
{
    SaveFile file(path, what);
    file.openOrThrow();
    // The result needs no test, as commit() throws for a failed write. If it throws, the
    // destructor finds the temporary file already gone.
    file.write(bytes);
    file.commit();
}

void publish(const QString &from, const QString &to, const QString &existsMessage)
{
    const platform::Error e = platform::renameNoReplace(systemPath(from), systemPath(to));
    if (!e) {
        platform::syncFolderOf(systemPath(to));
        return;
    }
    if (e.kind == platform::Failure::Exists)
        throw AppError(existsMessage.arg(to));
    throw AppError(QStringLiteral("Не удалось переименовать %1 в %2: %3")
                       .arg(from, to, QString::fromStdString(e.text)));
}

void replaceFile(const QString &from, const QString &to)
{
    const platform::Error e = platform::renameReplacing(systemPath(from), systemPath(to));
    if (!e) {
        platform::syncFolderOf(systemPath(to));
        return;
    }
    throw AppError(QStringLiteral("Не удалось переименовать %1 в %2: %3")
                       .arg(from, to, QString::fromStdString(e.text)));
}

} // namespace corv
