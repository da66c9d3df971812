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
 * quotes with inner quotes doubled, so the file reads back column for column. Files are read
 * in Windows-1251 or UTF-8 (with or without a byte-order mark). A file is read with the
 * quoting rule only when every quoted value in it is one the export writes; any other file
 * (the older version never quoted) reads line by line with its quotes kept as text. In a
 * quoted file "" is an empty text and nothing between two separators is null.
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
    /** Russian captions of fieldNames, for messages (a missing one: the name itself). */
    QStringList captions;
    /** Columns whose values may not be negative (prices, quantities). */
    QStringList nonNegative;
    /** Columns holding 0 or 1 (the customers' consent): an empty value there means 0. */
    QStringList zeroOneColumns;
    /** Key columns of an existing record ("ID"; the consumed goods: the service and goods). */
    QStringList keyColumns{QStringLiteral("ID")};
    /** Codes that every database has (the first customer and operator): skipped when present,
     *  unless the operator chose to replace existing records. */
    QList<qint64> builtInCodes;
    /** Group tables: the parent column; every group must lead to the root group. */
    QString parentColumn;
    /** A column that must name a record of another part of the import (`part`, its stored
     *  rows and the file's) or of a table (`table`); `what` names it in the refusal. */
    struct Reference
    {
        QString column;
        int part = -1;
        QString table;
        QString what;
    };
    QList<Reference> references;
    /** Rows written, or added by the last import. */
    int count = 0;
    /** Rows of the last import that replaced an existing record, and that were skipped. */
    int replaced = 0;
    int skipped = 0;
};

/** What an import does with a row whose code the directory has already. */
enum class ExistingCodes { Refuse, Skip, Replace };

/** Rows done of rows total in the current file; returns false to cancel. */
using ExchangeProgress = std::function<bool(int done, int total)>;

/** The data columns of an open list, without `hidden` (letter case ignored). */
QStringList ExchangeFieldNames(const corv::data::CachedList &list, const QStringList &hidden = {});
/** Indices 0..n-1: every column, in the list's order. */
QList<int> AllFields(const QStringList &fieldNames);

/**
 * One line of a file (without its line break). The values at `emptyTexts` are empty texts,
 * not nulls: written as "" (a null is nothing between the separators).
 */
QString ExchangeLine(const QStringList &values, QChar separator, const QList<int> &emptyTexts = {});

/** One row of a file and the line it starts on (1 for the first). */
struct ExchangeRecord
{
    int line = 0;
    QStringList values;
    /** Values written as "": empty texts, where an empty value is null. */
    QList<int> emptyTexts;
};
/**
 * The rows of a file's text, read one at a time. The quoting rule applies only when every
 * value that starts with a quote is well formed and holds what the export quotes (the
 * separator, a quote or a line break); otherwise every line is one row and quotes are text.
 * CR LF, CR and LF end a line outside quotes; blank lines are skipped.
 */
class ExchangeReader
{
public:
    ExchangeReader(QString text, QChar separator);
    /** Over a file's bytes (without a byte-order mark), `separator` an ASCII character. */
    ExchangeReader(QByteArray bytes, bool utf8, QChar separator);
    /** Rows of the file, blank lines not counted. */
    int count() const { return m_count; }
    /** The next row; false after the last. */
    bool next(ExchangeRecord *record);
    /** Back to the first row. */
    void rewind();

private:
    void countRows();

    QString m_text;
    /** The file's bytes instead of m_text, decoded value by value. */
    QByteArray m_bytes;
    bool m_inBytes = false;
    bool m_utf8 = false;
    QChar m_separator;
    bool m_quoted = true;
    int m_count = 0;
    qsizetype m_at = 0;
    int m_line = 1;
};

/**
 * Splits a file's text into rows (blank lines skipped); CR LF, CR and LF end a line outside quotes.
 * The quoting rule applies only when every value that starts with a quote is well formed and holds
 * what the export quotes (the separator, a quote or a line break); otherwise every line is one row
 * and quotes are text.
 */
QList<ExchangeRecord> ParseExchangeText(const QString &text, QChar separator);

/**
 * The rows of an exchange file as the import reads them (its code page found as
 * DecodeExchangeFile finds it). A file that cannot be read or is in no code page throws
 * AppError naming it.
 */
std::unique_ptr<ExchangeReader> OpenExchangeFile(const QString &fileName, QChar separator);

/**
 * The text of an exchange file: UTF-8 when it has the byte-order mark or is valid UTF-8 with
 * characters beyond ASCII, Windows-1251 otherwise. A file in neither (UTF-16, binary data)
 * throws AppError naming it.
 */
QString DecodeExchangeFile(const QByteArray &bytes, const QString &fileName);

/**
 * The first `lines` lines of an exchange file as the import would decode them, for a look
 * before the import; a Russian note when the file cannot be read or is in no code page.
 */
QString ExchangePreview(const QString &fileName, int lines = 5);

/** Why `separator` cannot carry values there and back; empty when it can. */
QString SeparatorRefusal(QChar separator);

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
    /** "Файл F, строка N" of the refused row; empty when the row is not known. */
    QString place;
};

/**
 * Stores the rows of each part's file through its list in one transaction: every row of every
 * file or none. Each row is checked and written as it is read, and the list keeps none of
 * them (a replaced record shows its stored values again): a list that is to show the import
 * reads it back. A line that cannot be taken as it is (a value that does not convert or would
 * change, a wrong number of values, a repeated or existing code under Refuse, a group that
 * does not lead to the root, a reference to no record) throws AppError naming the file, the
 * line, the column and the field; then, and on a cancel or a refusal, the transaction rolls
 * back and nothing is stored. Blank lines are skipped; when no file has a row the import
 * throws that the files are empty. After a stored import each part's generator is moved up to
 * its largest imported code, never down.
 */
ImportResult ImportParts(corv::db::Connection &connection, QList<ExchangePart> &parts,
                         QChar separator, const ExchangeProgress &progress = {},
                         ExistingCodes existing = ExistingCodes::Refuse);

/** Moves a generator up to `code` when it stands lower; never moves it back. */
void RaiseGenerator(corv::db::Connection &connection, const QString &generator, qint64 code);
