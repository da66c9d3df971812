#pragma once

#include <QString>
#include <QStringList>

class QDateTime;

namespace basemover {

/**
 * The converter's log, "Basemover.log" beside the program: Windows-1251, lines ended by
 * CR LF. Every call opens the file and closes it again, so the log is never held open between
 * calls. Failures throw AppError.
 */

/** The log's path and the process id written into every head line. */
void SetLogFile(const QString &path, qint64 processId);

/** Opens the log for appending, creating it when missing. */
void OpenLog();
void CloseLog();
/** Trims the log when it has grown too big, then writes a head line with time, process id and
 *  text. */
void LogLine(const QString &text);
/** Writes every line with a leading tab. */
void LogLines(const QStringList &lines);

/** A log of this many 128-byte blocks or more... */
inline constexpr qint64 LogTrimBlocks = 800;
/** ...loses this many lines from its start before the next head line. */
inline constexpr int LogTrimLines = 1001;

/** The head line without its line end, for a given local time. */
QString LogHeadLine(const QString &text, const QDateTime &time, qint64 processId);

} // namespace basemover
