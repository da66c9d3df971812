/*
 * Keeps one log file for the process and appends lines to it. SetLogFile must come first, since
 * the path is empty until then. LogLine writes a head line and LogLines the indented details under
 * it; both go through OpenLog, write and CloseLog.
 */
#include "RoutsLog.h"

#include "core/AppError.h"
#include "core/CodePage.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace {

struct LogState
{
    QString path;
    qint64 pid = 0;
    QFile file;
};

LogState &state()
{
    static LogState s;
    return s;
}

[[noreturn]] void fail(const QFile &f)
{
    throw corv::AppError(
        QStringLiteral("Не удалось записать журнал \"%1\": %2").arg(f.fileName(), f.errorString()));
}

void write(const QString &line)
{
    QFile &f = state().file;
    const QByteArray bytes = corv::toCp1251(line) + "\r\n";
    if (f.write(bytes) != bytes.size())
        fail(f);
}

/** Drops the first LogTrimLines lines of the closed log file. */
void trim()
{
    QFile &f = state().file;
    if (!f.open(QIODevice::ReadOnly))
        fail(f);
    QByteArray all = f.readAll();
    f.close();
    QList<QByteArray> lines = all.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray rest;
    // With 1500 lines the last 499 stay; a log of 1001 lines or fewer becomes empty.
    for (qsizetype i = LogTrimLines; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        rest += line + "\r\n";
    }
    // Written beside and renamed over: a crash in the middle leaves the old log, not half of it.
    QSaveFile out(f.fileName());
    if (!out.open(QIODevice::WriteOnly) || out.write(rest) != rest.size() || !out.commit())
        throw corv::AppError(QStringLiteral("Не удалось записать журнал \"%1\": %2")
                                 .arg(out.fileName(), out.errorString()));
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

QString LogFilePath()
{
    return state().path;
}

void OpenLog()
{
    QFile &f = state().file;
    if (f.isOpen())
        return;
    f.setFileName(state().path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(f);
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
    // Opening first gives the QFile its name and creates a missing file, so that the size can be
    // read and trim has a file to open.
    OpenLog();
    // The division drops the remainder: trimming begins at 801 * 128 = 102528 bytes.
    if (state().file.size() / 128 > LogTrimBlocks) {
        CloseLog();
        trim();
        OpenLog();
    }
    try {
        write(LogHeadLine(text, QDateTime::currentDateTime(), state().pid));
    } catch (...) {
        // write throws on a short write, and toCp1251 may throw for the text itself; the file must
        // not stay open after either.
        CloseLog();
        throw;
    }
    CloseLog();
}

void LogLines(const QStringList &lines)
{
    OpenLog();
    try {
        for (const QString &line : lines)
            write(u'\t' + line);
    } catch (...) {
        CloseLog();
        throw;
    }
    CloseLog();
}
