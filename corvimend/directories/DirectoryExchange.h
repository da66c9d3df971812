#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace corv::db {
class Connection;
}
namespace corv::data {
class CachedList;
struct ApplyError;
} // namespace corv::data

/**
 * Export and import of directories as delimited text files: Windows-1251, CR LF, no header.
 * A value that holds the separator, a double quote or a line break is written in double
 * quotes with inner quotes doubled, so the file reads back column for column; files of the
 * older version (never quoted) read as before.
 */

/** One file of an export or import: its list, its column choice and the file name. */
struct ExchangePart
{
    corv::data::CachedList *list = nullptr;
    /** Every column offered, in the list's order. */
    QStringList fieldNames;
    /** Chosen columns: indices into fieldNames, in file order. */
    QList<int> selected;
    QString fileName;
    /** Columns whose values must be "T" or "F" (the operators' rights). */
    QStringList flagColumns;
    /** Generator moved above the imported codes when "ID" is chosen; empty for none. */
    QString generator;
    /** Rows written or read by the last export or import. */
    int count = 0;
};

/** Rows done of rows total in the current file; returns false to cancel. */
using ExchangeProgress = std::function<bool(int done, int total)>;

/** The data columns of an open list, without `hidden` (letter case ignored). */
QStringList ExchangeFieldNames(const corv::data::CachedList &list, const QStringList &hidden = {});
/** Indices 0..n-1: every column, in the list's order. */
QList<int> AllFields(const QStringList &fieldNames);

/** One line of a file (without its line break). */
QString ExchangeLine(const QStringList &values, QChar separator);

/** One row of a file and the line it starts on (1 for the first). */
struct ExchangeRecord
{
    int line = 0;
    QStringList values;
};
/** Splits a file's text into rows; CR LF, CR and LF end a line outside quotes. */
QList<ExchangeRecord> ParseExchangeText(const QString &text, QChar separator);

/**
 * Writes every row of each part's list to its file. Nothing is written when cancelled
 * (returns false) or when a value cannot be written; a file that cannot be written throws
 * AppError with a Russian message.
 */
bool ExportParts(QList<ExchangePart> &parts, QChar separator,
                 const ExchangeProgress &progress = {});

enum class ImportOutcome { Done, Cancelled, Refused };
struct ImportResult
{
    ImportOutcome outcome = ImportOutcome::Done;
    /** The refused row when the database refused the import. */
    std::shared_ptr<corv::data::ApplyError> error;
};

/**
 * Appends the rows of each part's file to its list and stores all parts in one transaction:
 * every row of every file or none. A line that cannot be converted throws AppError naming
 * the file, the line and the column; then, and on a cancel or a refusal, the lists keep no
 * appended row. After a stored import each part's generator is moved up to its largest
 * imported code, never down.
 */
ImportResult ImportParts(corv::db::Connection &connection, QList<ExchangePart> &parts,
                         QChar separator, const ExchangeProgress &progress = {});

/** Moves a generator up to `code` when it stands lower; never moves it back. */
void RaiseGenerator(corv::db::Connection &connection, const QString &generator, qint64 code);
