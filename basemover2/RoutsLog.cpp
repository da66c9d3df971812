#include "RoutsLog.h"

#include "core/AppError.h"
#include "core/CodePage.h"
#include "core/SaveFile.h"
#include "platform/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace basemover {

namespace {

struct LogState
{
    QString path;
    qint64 pid = 0;
    corv::platform::OutputFile file;
};

LogState &state()
{
    static LogState s;
    return s;
}

const QString What = QStringLiteral("журнал");

std::string systemPath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

[[noreturn]] void fail(const corv::platform::Error &e)
{
    throw corv::AppError(corv::writeFailureText(What, state().path, e));
}

/**
 * Appends the lines of one call as a whole: written and on the disk, or cut off again, so
 * that a full disk never leaves half a line and an error is never silent.
 */
void append(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += corv::toCp1251(line) + "\r\n";
    corv::platform::OutputFile &f = state().file;
    const long long before = f.size();
    corv::platform::Error e = f.write(bytes.constData(), std::size_t(bytes.size()));
    if (!e)
        e = f.flush();
    if (!e)
        return;
    if (before >= 0)
        f.truncate(before);
    fail(e);
}

/** Drops the first LogTrimLines lines of the closed log file. */
void trim()
{
    QFile f(state().path);
    if (!f.open(QIODevice::ReadOnly))
        throw corv::AppError(QStringLiteral("Не удалось прочитать журнал %1: %2")
                                 .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
    QByteArray all = f.readAll();
    f.close();
    QList<QByteArray> lines = all.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray rest;
    for (qsizetype i = LogTrimLines; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        rest += line + "\r\n";
    }
    // Written beside and renamed over: a crash or a full disk in the middle leaves the old
    // log, not half of it.
    corv::writeFileSafely(state().path, rest, What);
}

} // namespace

void SetLogFile(const QString &path, qint64 processId)
{
    // OpenLog returns early on an open file, so without this close new lines would still go to the
    // old path.
    CloseLog();
    state().path = path;
    state().pid = processId;
}

void OpenLog()
{
    corv::platform::OutputFile &f = state().file;
    if (f.isOpen())
        return;
    if (const corv::platform::Error e = f.openForAppend(systemPath(state().path)))
        fail(e);
}

void CloseLog()
{
    state().file.close();
}

QString LogHeadLine(const QString &text, const QDateTime &time, qint64 processId)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QString::asprintf("%2.2d.%2.2d.%4.4d %2.2d:%2.2d:%2.2d", d.day(), d.month(), d.year(),
                             t.hour(), t.minute(), t.second()) +
           QStringLiteral(" [PID: %1] - ").arg(processId) + text;
}

void LogLine(const QString &text)
{
    OpenLog();
    if (state().file.size() / 128 > LogTrimBlocks) {
        CloseLog();
        trim();
        OpenLog();
    }
    try {
        append({LogHeadLine(text, QDateTime::currentDateTime(), state().pid)});
    } catch (...) {
        CloseLog();
        throw;
    }
    CloseLog();
}

void LogLines(const QStringList &lines)
{
    OpenLog();
    QStringList tabbed;
    for (const QString &line : lines)
        tabbed << u'\t' + line;
    try {
        append(tabbed);
    } catch (...) {
        CloseLog();
        throw;
    }
    CloseLog();
}

} // namespace basemover
