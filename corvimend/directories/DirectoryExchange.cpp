#include "DirectoryExchange.h"

#include "core/AppError.h"
#include "core/CodePage.h"
#include "core/Decimal.h"
#include "core/SaveFile.h"
#include "data/CachedList.h"
#include "data/DataError.h"
#include "db/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <vector>

using corv::AppError;
using corv::data::CachedList;
using corv::data::DataError;
using corv::data::FieldKind;

namespace {

/**
 * A file's text as the parser reads it: its bytes where every mark of the format is one byte
 * (an ASCII separator in Windows-1251 or UTF-8, whose other characters never hold such a
 * byte), decoded value by value; otherwise the decoded text. The bytes take half the memory.
 */
struct Source
{
    const QString *text = nullptr;
    const QByteArray *bytes = nullptr; // used when set
    bool utf8 = false;

    qsizetype size() const { return bytes ? bytes->size() : text->size(); }
    char16_t at(qsizetype i) const
    {
        return bytes ? char16_t(uchar(bytes->at(i))) : text->at(i).unicode();
    }
    QString mid(qsizetype i, qsizetype n) const
    {
        if (!bytes)
            return text->mid(i, n);
        const QByteArray part = QByteArray::fromRawData(bytes->constData() + i, n);
        return utf8 ? QString::fromUtf8(part) : corv::fromCp1251(part);
    }
};

bool isLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

/** Index after the line break at i (CR LF counts as one). */
qsizetype skipLineBreak(const Source &text, qsizetype i)
{
    if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
        return i + 2;
    return i + 1;
}

/**
 * Reads a quoted value starting at the quote at `start`. Returns the index after the closing
 * quote, or -1 when the value is not a well-formed quoted one (no closing quote, or text
 * after it): older files wrote such values as they were, so they are read as plain text.
 */
qsizetype readQuoted(const Source &text, qsizetype start, char16_t separator, QString *value,
                     int *breaks)
{
    QString v;
    int b = 0;
    qsizetype run = start + 1; // the text since the last doubled quote
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        const char16_t c = text.at(i);
        if (c == u'"') {
            if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                v += text.mid(run, i + 1 - run); // with one of the two quotes
                ++i;
                run = i + 1;
                continue;
            }
            if (i + 1 == text.size() || text.at(i + 1) == separator ||
                isLineBreak(text.at(i + 1))) {
                v += text.mid(run, i - run);
                *value = v;
                *breaks = b;
                return i + 1;
            }
            return -1;
        }
        if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text.at(i + 1) == u'\n')))
            ++b;
    }
    return -1;
}

QString captionOf(const ExchangePart &part, const QString &name)
{
    const int i = part.fieldNames.indexOf(name);
    const QString caption = i >= 0 ? part.captions.value(i) : QString();
    return caption.isEmpty() ? name : caption;
}

QString locationText(const QString &fileName, int line, int column, const QString &field,
                     const QString &reason)
{
    return QStringLiteral("Файл %1, строка %2, столбец %3 («%4»):\r%5")
        .arg(fileName)
        .arg(line)
        .arg(column)
        .arg(field, reason);
}

void discardAppended(QList<ExchangePart> &parts)
{
    // A failed conversion leaves its row still being entered, so that row is cancelled first and
    // the pending ones are dropped after it. The loop covers all parts, including those not yet
    // filled.
    for (ExchangePart &p : parts) {
        if (p.list->state() == CachedList::State::Insert ||
            p.list->state() == CachedList::State::Edit)
            p.list->cancel();
        p.list->cancelUpdates();
    }
}

enum class FileCode { Ascii, Utf8, Cp1251 };

/**
 * The code page of an exchange file: UTF-8 when it has the byte-order mark (*bom) or is valid
 * UTF-8 with characters beyond ASCII, Windows-1251 otherwise. A file in neither (UTF-16,
 * binary data) throws AppError naming it.
 */
FileCode exchangeCode(const QByteArray &bytes, const QString &fileName, bool *bom)
{
    const auto refuse = [&](const QString &what) {
        return AppError(QStringLiteral("Файл %1 не в кодировке Windows-1251 или UTF-8 (%2). "
                                       "Сохраните его в одной из них и повторите импорт.")
                            .arg(fileName, what));
    };
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        throw refuse(QStringLiteral("похоже на UTF-16"));
    *bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = QByteArrayView(bytes).sliced(*bom ? 3 : 0);
    // A megabyte at a time, a chunk never ending inside a UTF-8 sequence.
    qsizetype nuls = 0;
    bool ascii = true, utf8 = true;
    constexpr qsizetype Chunk = qsizetype(1) << 20;
    for (qsizetype at = 0; at < body.size();) {
        qsizetype end = std::min(body.size(), at + Chunk);
        for (int n = 0; n < 3 && end < body.size() && (uchar(body[end]) & 0xC0) == 0x80; ++n)
            ++end;
        const QByteArrayView part = body.sliced(at, end - at);
        nuls += std::count(part.begin(), part.end(), '\0');
        if (ascii)
            ascii = std::all_of(part.begin(), part.end(), [](char b) { return uchar(b) < 0x80; });
        if (!ascii && utf8)
            utf8 = part.isValidUtf8();
        at = end;
    }
    // Text of either code page has at most a stray NUL; a file full of them is not text.
    if (nuls * 8 > body.size())
        throw refuse(QStringLiteral("в нём много нулевых байтов, это не текст"));
    if (ascii)
        return FileCode::Ascii;
    if (utf8)
        return FileCode::Utf8;
    if (*bom)
        throw refuse(QStringLiteral("метка UTF-8 есть, но текст не в UTF-8"));
    // Cyrillic in Windows-1251 is never valid UTF-8: every other byte string is 1251.
    return FileCode::Cp1251;
}

std::unique_ptr<ExchangeReader> readFile(const QString &fileName, QChar separator)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("Не удалось прочитать файл %1:\r%2").arg(fileName, f.errorString()));
    // Read at its size: readAll() of a big file reserves about twice what it holds.
    QByteArray bytes(f.size(), Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const qint64 n = f.read(bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    bytes += f.readAll(); // a file that grew meanwhile
    if (f.error() != QFileDevice::NoError)
        throw AppError(
            QStringLiteral("Не удалось прочитать файл %1:\r%2").arg(fileName, f.errorString()));
    f.close();
    bool bom = false;
    const FileCode code = exchangeCode(bytes, fileName, &bom);
    if (separator.unicode() < 0x80) {
        // Read in its own bytes: every mark of the format is one byte in either code page.
        if (bom)
            bytes.remove(0, 3);
        return std::make_unique<ExchangeReader>(std::move(bytes), code == FileCode::Utf8,
                                                separator);
    }
    QString text = DecodeExchangeFile(bytes, fileName);
    bytes = QByteArray(); // only the text is kept while the rows are stored
    return std::make_unique<ExchangeReader>(std::move(text), separator);
}

/** Why `text` cannot go into `field` unchanged; empty when it can. */
QString valueRefusal(const ExchangePart &part, const corv::data::Field &field, const QString &text)
{
    if (text.contains(QChar(0)))
        return QStringLiteral("в значении есть нулевой символ (NUL), текст его хранить не может.");
    const QString name = field.name();
    if (part.flagColumns.contains(name, Qt::CaseInsensitive) && text != QLatin1String("T") &&
        text != QLatin1String("F"))
        return QStringLiteral("ожидается \"T\" или \"F\", в файле \"%1\".").arg(text);
    if (part.zeroOneColumns.contains(name, Qt::CaseInsensitive) &&
        text.trimmed() != QLatin1String("0") && text.trimmed() != QLatin1String("1"))
        return QStringLiteral("ожидается 0 или 1 (пустое значение — 0), в файле \"%1\".").arg(text);
    const bool textual = field.type() == corv::data::FieldType::String ||
                         field.type() == corv::data::FieldType::FixedChar;
    if (field.isRequired() && (textual ? text.isEmpty() : text.trimmed().isEmpty()))
        return QStringLiteral("значение обязательно, а в файле оно пустое.");
    if (field.type() != corv::data::FieldType::Decimal || text.trimmed().isEmpty())
        return QString();
    corv::Decimal d;
    if (!corv::Decimal::parse(text, &d))
        return QString(); // the field's own conversion names what is wrong
    if (d.scale() > field.scale()) {
        qint64 unit = 1;
        for (int i = field.scale(); i < d.scale(); ++i)
            unit *= 10;
        if (d.units() % unit != 0)
            return QStringLiteral("в числе «%1» больше знаков после запятой, чем хранит поле (%2); "
                                  "округлять его при импорте программа не будет.")
                .arg(text.trimmed())
                .arg(field.scale());
    }
    if (d.units() < 0 && part.nonNegative.contains(name, Qt::CaseInsensitive))
        return QStringLiteral("отрицательное значение «%1» здесь не допускается.")
            .arg(text.trimmed());
    return QString();
}

/** The value stored for `text`: an empty cell of a 0/1 column is 0, as the table's default. */
QString importedText(const ExchangePart &part, const corv::data::Field &field, const QString &text)
{
    if (text.trimmed().isEmpty() && part.zeroOneColumns.contains(field.name(), Qt::CaseInsensitive))
        return QStringLiteral("0");
    return text;
}

/** The key of a row from its key texts, or empty when a text is not a whole number. */
QString keyOfTexts(const QStringList &texts)
{
    QStringList parts;
    for (const QString &t : texts) {
        bool ok = false;
        const qint64 v = t.trimmed().toLongLong(&ok);
        if (!ok)
            return QString();
        parts << QString::number(v);
    }
    return parts.join(QLatin1Char('/'));
}

/** Codes of the root groups of a group table (PARENT_ID -1). */
QSet<qint64> rootCodes(const ExchangePart &part)
{
    QSet<qint64> roots;
    if (part.parentColumn.isEmpty() || !part.list->connection())
        return roots;
    const corv::db::ResultSet r = part.list->connection()->select(
        QStringLiteral("SELECT ID FROM %1 WHERE %2 = -1")
            .arg(corv::db::quoteIdentifier(part.list->updateTable()),
                 corv::db::quoteIdentifier(part.parentColumn)));
    for (const QVariantList &row : r.rows)
        roots.insert(row.value(0).toLongLong());
    return roots;
}

/** The 1-based column of `name` among the part's chosen fields, 0 when it is not chosen. */
int columnOf(const ExchangePart &part, const QString &name)
{
    for (int j = 0; j < part.selected.size(); ++j)
        if (part.fieldNames.value(part.selected[j]).compare(name, Qt::CaseInsensitive) == 0)
            return j + 1;
    return 0;
}

/**
 * What the checks across rows keep of a part's rows while they stream into the database:
 * codes and lines, never the rows themselves.
 */
struct PartTrace
{
    /** The largest imported code, -1 when "ID" is not chosen. */
    qint64 maxCode = -1;
    /** Group tables: every group added or replaced, in file order. */
    struct Group
    {
        int line;
        qint64 code;
        qint64 parent;
    };
    std::vector<Group> groups;
    /** Codes of the rows added or replaced, kept only for a part that others refer to. */
    QSet<qint64> codes;
    bool keepCodes = false;
    /** References to a part read later: (line, code named), checked once every part is in. */
    QList<std::vector<std::pair<int, qint64>>> later;
};

/**
 * Every group the file brings must lead to a root group through groups of the directory or
 * of the file: a missing parent, a second root or a circle would leave it in no tree.
 */
void checkTree(const ExchangePart &part, const PartTrace &trace, const QSet<qint64> &roots)
{
    if (part.parentColumn.isEmpty())
        return;
    const CachedList &list = *part.list;
    // The stored groups (a replaced one shows its stored values again), then the file's.
    QHash<qint64, qint64> parentOf;
    for (int row = 0; row < list.recordCount(); ++row)
        parentOf.insert(list.valueAt(row, QStringLiteral("ID")).toLongLong(),
                        list.valueAt(row, part.parentColumn).toLongLong());
    for (const PartTrace::Group &g : trace.groups)
        parentOf.insert(g.code, g.parent);
    const int column = columnOf(part, part.parentColumn);
    const QString caption = captionOf(part, part.parentColumn);
    QSet<qint64> whole(roots.begin(), roots.end());
    for (const PartTrace::Group &g : trace.groups) {
        const qint64 start = g.code;
        QList<qint64> chain;
        qint64 code = start;
        QString why;
        while (!whole.contains(code)) {
            if (chain.contains(code)) {
                why = QStringLiteral("родительские группы группы %1 идут по кругу и не ведут к "
                                     "корневой группе.")
                          .arg(start);
                break;
            }
            chain << code;
            const qint64 parent = parentOf.value(code, -2);
            if (parent == -1) {
                why = QStringLiteral("родительская группа -1 есть только у корневой группы, а она "
                                     "в справочнике уже есть.");
                break;
            }
            if (!parentOf.contains(parent) && !whole.contains(parent)) {
                why = QStringLiteral("родительской группы с кодом %1 нет ни в справочнике, ни в "
                                     "файле.")
                          .arg(parent);
                break;
            }
            code = parent;
        }
        if (!why.isEmpty())
            throw AppError(locationText(part.fileName, g.line, column, caption, why));
        for (qint64 c : std::as_const(chain))
            whole.insert(c);
    }
}

/** The codes a reference may name: of the stored records and of the rows imported so far. */
QSet<qint64> knownCodes(const QList<ExchangePart> &parts, const QList<PartTrace> &traces,
                        const ExchangePart::Reference &ref, const ExchangePart &from)
{
    QSet<qint64> known;
    if (ref.part >= 0 && ref.part < parts.size()) {
        const CachedList &target = *parts[ref.part].list;
        for (int row = 0; row < target.recordCount(); ++row)
            known.insert(target.valueAt(row, QStringLiteral("ID")).toLongLong());
        known.unite(rootCodes(parts[ref.part]));
        if (ref.part < traces.size())
            known.unite(traces[ref.part].codes);
    }
    if (!ref.table.isEmpty() && from.list->connection()) {
        const corv::db::ResultSet r = from.list->connection()->select(
            QStringLiteral("SELECT ID FROM %1").arg(corv::db::quoteIdentifier(ref.table)));
        for (const QVariantList &row : r.rows)
            known.insert(row.value(0).toLongLong());
    }
    return known;
}

QString missingReference(const ExchangePart &part, const ExchangePart::Reference &ref, int line,
                         qint64 code)
{
    return locationText(
        part.fileName, line, columnOf(part, ref.column), captionOf(part, ref.column),
        QStringLiteral("%1 с кодом %2 нет ни в справочнике, ни в файле.").arg(ref.what).arg(code));
}

/** The references to parts read later, once every part is in. */
void checkLaterReferences(const QList<ExchangePart> &parts, const QList<PartTrace> &traces, int k)
{
    const ExchangePart &part = parts[k];
    for (qsizetype i = 0; i < part.references.size() && i < traces[k].later.size(); ++i) {
        const auto &named = traces[k].later[i];
        if (named.empty())
            continue;
        const QSet<qint64> known = knownCodes(parts, traces, part.references[i], part);
        for (const auto &[line, code] : named)
            if (!known.contains(code))
                throw AppError(missingReference(part, part.references[i], line, code));
    }
}

/**
 * Lines of the codes a file has brought: an array over the range the codes mostly fill (a
 * directory's codes run from 1), a hash for codes far beyond it. Four bytes a code, where a
 * hash takes some thirty: an import of a million rows keeps this and little else.
 */
class CodeLines
{
public:
    /** The line of `code`, 0 when the file has not brought it. */
    int value(qint64 code) const
    {
        if (code >= 0 && code < qint64(m_dense.size()) && m_dense[size_t(code)] > 0)
            return m_dense[size_t(code)];
        // A code kept in the hash before the array grew over it is still found there.
        return m_sparse.isEmpty() ? 0 : m_sparse.value(code, 0);
    }
    void insert(qint64 code, int line)
    {
        ++m_count;
        if (code >= 0 && code < 4 * m_count + 65536) {
            if (code >= qint64(m_dense.size()))
                m_dense.resize(size_t(code + 1 + code / 2), 0);
            m_dense[size_t(code)] = line;
        } else {
            m_sparse.insert(code, line);
        }
    }

private:
    std::vector<int> m_dense;
    QHash<qint64, int> m_sparse;
    qint64 m_count = 0;
};

/** Puts one value of the file into its field: "" of a quoted file is an empty text. */
void assignValue(corv::data::Field &field, const QString &text, bool emptyText)
{
    const bool textual = field.type() == corv::data::FieldType::String ||
                         field.type() == corv::data::FieldType::FixedChar;
    if (text.isEmpty() && textual && emptyText)
        field.setEmptyText();
    else
        field.setText(text);
}

/** Where a streamed import stands: its transaction and the statements kept prepared. */
struct ImportStream
{
    corv::db::Transaction &tx;
    std::unique_ptr<CachedList::StatementCache> statements =
        std::make_unique<CachedList::StatementCache>();
    /** Set when the database refused a row. */
    std::optional<corv::data::ApplyError> refused;
    int refusedLine = 0;
};

/**
 * Reads the part's rows, checks each and writes it at once inside the import's transaction;
 * the list keeps none of them. False when cancelled or when the database refused a row
 * (`stream.refused`). `traces[k]` collects what the checks across rows need.
 */
bool fillPart(QList<ExchangePart> &allParts, int k, ExchangeReader &records,
              const ExchangeProgress &progress, ExistingCodes existing, ImportStream &stream,
              QList<PartTrace> &traces)
{
    ExchangePart &part = allParts[k];
    PartTrace &trace = traces[k];
    CachedList &list = *part.list;
    part.count = part.replaced = part.skipped = 0;
    QList<corv::data::Field *> fields;
    QStringList captions;
    for (int index : std::as_const(part.selected)) {
        const QString name = part.fieldNames.value(index);
        fields << &list.fieldByName(name);
        captions << captionOf(part, name);
    }
    if (records.count() > 0) {
        for (const QString &name : std::as_const(part.fieldNames)) {
            const corv::data::Field &f = list.fieldByName(name);
            bool chosen = false;
            for (const corv::data::Field *c : std::as_const(fields))
                chosen = chosen || c == &f;
            if (f.isRequired() && !chosen)
                throw AppError(QStringLiteral("Файл %1: поле «%2» обязательно, но не выбрано. "
                                              "Выберите его в «Выбрать поля...» в том месте, где "
                                              "оно стоит в файле.")
                                   .arg(part.fileName, captionOf(part, name)));
        }
    }
    QList<int> keyAt;
    for (const QString &k : std::as_const(part.keyColumns))
        for (int j = 0; j < fields.size(); ++j)
            if (fields[j]->name().compare(k, Qt::CaseInsensitive) == 0)
                keyAt << j;
    const bool keyed = !part.keyColumns.isEmpty() && keyAt.size() == part.keyColumns.size();
    const bool singleId = keyed && keyAt.size() == 1 &&
                          part.keyColumns[0].compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
    corv::data::Field *idField = list.findField(QStringLiteral("ID"));
    corv::data::Field *parentField =
        part.parentColumn.isEmpty() ? nullptr : list.findField(part.parentColumn);

    // Rows of the directory by key (-1: a root group, which the list does not hold).
    QHash<QString, int> stored;
    const QSet<qint64> roots = rootCodes(part);
    if (keyed) {
        for (int row = 0; row < list.recordCount(); ++row) {
            QStringList texts;
            for (const QString &k : std::as_const(part.keyColumns))
                texts << list.valueAt(row, k).toString();
            stored.insert(keyOfTexts(texts), row);
        }
        if (keyAt.size() == 1)
            for (qint64 root : roots)
                stored.insert(QString::number(root), -1);
    }
    // References to the directory, a table or a part read before: checked as each row comes,
    // before the database sees it. Those to a part read later wait for it.
    struct RefCheck
    {
        const ExchangePart::Reference *ref;
        corv::data::Field *field;
        std::optional<QSet<qint64>> known; // empty: checked once every part is in
        int at;                            // index into trace.later
    };
    std::vector<RefCheck> refChecks;
    trace.later.clear();
    for (const ExchangePart::Reference &ref : part.references) {
        trace.later.append(std::vector<std::pair<int, qint64>>());
        if (columnOf(part, ref.column) == 0)
            continue;
        RefCheck c{&ref, &list.fieldByName(ref.column), std::nullopt, int(trace.later.size() - 1)};
        if (ref.part < k)
            c.known = knownCodes(allParts, traces, ref, part);
        refChecks.push_back(std::move(c));
    }
    // Lines by key; one whole-number key (nearly every directory) as a number: no string a row.
    QHash<QString, int> seen;
    CodeLines seenCodes;
    const auto lineOf = [&](const QString &key) {
        return keyAt.size() == 1 ? seenCodes.value(key.toLongLong()) : seen.value(key, 0);
    };
    qint64 maxCode = 0;
    const int total = records.count();
    if (progress && !progress(0, total))
        return false;
    int done = 0;
    records.rewind();
    ExchangeRecord r;
    while (records.next(&r)) {
        if (r.values.size() != fields.size())
            throw AppError(QStringLiteral("Файл %1, строка %2: значений в строке %3, а выбрано "
                                          "полей %4. Выберите поля файла в его порядке или "
                                          "исправьте строку.")
                               .arg(part.fileName)
                               .arg(r.line)
                               .arg(r.values.size())
                               .arg(fields.size()));
        QString key;
        if (keyed) {
            QStringList texts;
            for (int j : std::as_const(keyAt))
                texts << r.values[j];
            key = keyOfTexts(texts);
        }
        int replaceRow = -1;
        if (!key.isEmpty()) {
            const int at = keyAt[0];
            if (const int earlier = lineOf(key); earlier > 0)
                throw AppError(
                    locationText(part.fileName, r.line, at + 1, captions[at],
                                 QStringLiteral("код %1 уже был в строке %2 этого файла.")
                                     .arg(key)
                                     .arg(earlier)));
            if (keyAt.size() == 1)
                seenCodes.insert(key.toLongLong(), r.line);
            else
                seen.insert(key, r.line);
            const auto it = stored.constFind(key);
            if (it != stored.constEnd()) {
                const bool builtIn = singleId && part.builtInCodes.contains(key.toLongLong());
                if (existing == ExistingCodes::Skip ||
                    (builtIn && existing == ExistingCodes::Refuse)) {
                    ++part.skipped;
                    continue;
                }
                if (it.value() < 0)
                    throw AppError(
                        locationText(part.fileName, r.line, at + 1, captions[at],
                                     QStringLiteral("код %1 у корневой группы: её нельзя "
                                                    "ни добавить второй раз, ни заменить.")
                                         .arg(key)));
                if (existing == ExistingCodes::Refuse)
                    throw AppError(locationText(
                        part.fileName, r.line, at + 1, captions[at],
                        QStringLiteral("запись с кодом %1 уже есть в справочнике. Чтобы её "
                                       "пропустить или заменить, выберите это перед импортом.")
                            .arg(key)));
                replaceRow = it.value();
            }
        }
        if (replaceRow >= 0) {
            list.setCurrentRow(replaceRow);
            list.edit();
        } else {
            list.append();
        }
        for (int j = 0; j < fields.size(); ++j) {
            const QString text = importedText(part, *fields[j], r.values[j]);
            const QString why = valueRefusal(part, *fields[j], text);
            if (!why.isEmpty())
                throw AppError(locationText(part.fileName, r.line, j + 1, captions[j], why));
            try {
                assignValue(*fields[j], text, r.emptyTexts.contains(j));
            } catch (const AppError &e) {
                throw AppError(
                    locationText(part.fileName, r.line, j + 1, captions[j], e.message()));
            }
        }
        if (singleId)
            maxCode = std::max(maxCode, fields[keyAt[0]]->asInt64());
        for (RefCheck &c : refChecks) {
            const QVariant v = c.field->value();
            if (!v.isValid())
                continue;
            if (!c.known)
                trace.later[c.at].push_back({r.line, v.toLongLong()});
            else if (!c.known->contains(v.toLongLong()))
                throw AppError(missingReference(part, *c.ref, r.line, v.toLongLong()));
        }
        const qint64 code = idField ? idField->asInt64() : 0;
        if (parentField)
            trace.groups.push_back({r.line, code, parentField->asInt64()});
        if (trace.keepCodes)
            trace.codes.insert(code);
        try {
            list.post();
        } catch (const AppError &e) {
            throw AppError(QStringLiteral("Файл %1, строка %2:\r%3")
                               .arg(part.fileName)
                               .arg(r.line)
                               .arg(e.message()));
        }
        if (auto error = list.writeCurrentRow(stream.tx, *stream.statements)) {
            stream.refused = std::move(error);
            stream.refusedLine = r.line;
            return false;
        }
        if (replaceRow >= 0)
            ++part.replaced;
        else
            ++part.count;
        ++done;
        if (progress && !progress(done, total))
            return false;
    }
    trace.maxCode = singleId ? maxCode : -1;
    checkTree(part, trace, roots);
    return true;
}

/** Whether a quoted value holds what the export quotes; other quoted values are old text. */
bool needsQuotes(const QString &v, QChar separator)
{
    return v.contains(separator) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\r')) ||
           v.contains(QLatin1Char('\n'));
}

/**
 * Reads the row starting at `*i` with the quoting rule into `r` (its line from `*line`) and
 * moves both past it; false when the text is not a file the export wrote.
 */
bool readQuotedRecord(const Source &text, char16_t separator, qsizetype *i, int *line,
                      ExchangeRecord *r)
{
    r->line = *line;
    r->values.clear();
    r->emptyTexts.clear();
    while (true) {
        QString value;
        int breaks = 0;
        qsizetype next = -1;
        if (*i < text.size() && text.at(*i) == u'"') {
            next = readQuoted(text, *i, separator, &value, &breaks);
            // "" is an empty text, as the export writes it; any other quoted value must hold
            // what the export quotes.
            if (next < 0 || (!value.isEmpty() && !needsQuotes(value, QChar(separator))))
                return false;
            if (value.isEmpty())
                r->emptyTexts << int(r->values.size());
        } else {
            next = *i;
            while (next < text.size() && text.at(next) != separator &&
                   !isLineBreak(text.at(next))) {
                if (text.at(next) == u'"')
                    return false;
                ++next;
            }
            value = text.mid(*i, next - *i);
        }
        r->values << value;
        *line += breaks;
        *i = next;
        if (*i < text.size() && text.at(*i) == separator) {
            ++*i;
            continue;
        }
        break;
    }
    if (*i < text.size()) {
        *i = skipLineBreak(text, *i);
        ++*line;
    }
    return true;
}

/** Reads one line of a file without quoting: quotes are part of the values. */
void readPlainRecord(const Source &text, char16_t separator, qsizetype *i, int *line,
                     ExchangeRecord *r)
{
    qsizetype end = *i;
    while (end < text.size() && !isLineBreak(text.at(end)))
        ++end;
    r->line = *line;
    r->values = text.mid(*i, end - *i).split(QChar(separator));
    r->emptyTexts.clear();
    *i = end < text.size() ? skipLineBreak(text, end) : end;
    ++*line;
}

/** A blank line holds no record: skipped, not stored as a row of nulls. */
bool isBlankRecord(const ExchangeRecord &r)
{
    return r.values.size() == 1 && r.values[0].trimmed().isEmpty();
}

} // namespace

ExchangeReader::ExchangeReader(QString text, QChar separator)
    : m_text(std::move(text)), m_separator(separator)
{
    countRows();
}

ExchangeReader::ExchangeReader(QByteArray bytes, bool utf8, QChar separator)
    : m_bytes(std::move(bytes)), m_inBytes(true), m_utf8(utf8), m_separator(separator)
{
    countRows();
}

void ExchangeReader::countRows()
{
    // The whole file decides the rule; the rows are then made one at a time, as they are
    // stored, so that a big file is never held as values as well as text.
    ExchangeRecord r;
    m_quoted = true;
    while (next(&r))
        ++m_count;
    rewind();
}

void ExchangeReader::rewind()
{
    m_at = 0;
    m_line = 1;
}

bool ExchangeReader::next(ExchangeRecord *r)
{
    Source text;
    text.text = &m_text;
    text.bytes = m_inBytes ? &m_bytes : nullptr;
    text.utf8 = m_utf8;
    const char16_t separator = m_separator.unicode();
    while (m_at < text.size()) {
        if (m_quoted) {
            if (!readQuotedRecord(text, separator, &m_at, &m_line, r)) {
                // Not a file the export wrote: every line is one row from the start.
                m_quoted = false;
                m_count = 0;
                rewind();
                continue;
            }
        } else {
            readPlainRecord(text, separator, &m_at, &m_line, r);
        }
        if (!isBlankRecord(*r))
            return true;
    }
    return false;
}

QStringList ExchangeFieldNames(const CachedList &list, const QStringList &hidden)
{
    QStringList names;
    for (int i = 0; i < list.fieldCount(); ++i) {
        const auto &f = list.field(i);
        // Visibility is not looked at, so a column not shown in the grid is still offered unless
        // it is named in hidden.
        if (f.kind() == FieldKind::Data && !hidden.contains(f.name(), Qt::CaseInsensitive))
            names << f.name();
    }
    return names;
}

QList<int> AllFields(const QStringList &fieldNames)
{
    QList<int> all;
    for (int i = 0; i < fieldNames.size(); ++i)
        all << i;
    return all;
}

QString ExchangeLine(const QStringList &values, QChar separator, const QList<int> &emptyTexts)
{
    QStringList out;
    for (qsizetype j = 0; j < values.size(); ++j) {
        const QString &v = values[j];
        if (v.isEmpty() && emptyTexts.contains(int(j))) {
            out << QStringLiteral("\"\"");
            continue;
        }
        const bool quote = v.contains(separator) || v.contains(QLatin1Char('"')) ||
                           v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n'));
        if (quote) {
            QString q = v;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << v;
        }
    }
    return out.join(separator);
}

QList<ExchangeRecord> ParseExchangeText(const QString &text, QChar separator)
{
    QList<ExchangeRecord> records;
    ExchangeReader reader(text, separator);
    ExchangeRecord r;
    while (reader.next(&r))
        records.append(r);
    return records;
}

std::unique_ptr<ExchangeReader> OpenExchangeFile(const QString &fileName, QChar separator)
{
    return readFile(fileName, separator);
}

QString DecodeExchangeFile(const QByteArray &bytes, const QString &fileName)
{
    bool bom = false;
    const FileCode code = exchangeCode(bytes, fileName, &bom);
    const QByteArray body = bom ? bytes.mid(3) : bytes;
    switch (code) {
    case FileCode::Ascii:
        return QString::fromLatin1(body);
    case FileCode::Utf8:
        return QString::fromUtf8(body);
    case FileCode::Cp1251:
        break;
    }
    return corv::fromCp1251(body);
}

QString ExchangePreview(const QString &fileName, int lines)
{
    QFile f(fileName);
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return QString();
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Файл не читается: %1").arg(f.errorString());
    // Enough for the first lines; a UTF-8 character cut at the end is dropped with its line.
    QByteArray head = f.read(64 * 1024);
    const bool whole = f.atEnd();
    if (!whole) {
        const qsizetype lastBreak = head.lastIndexOf('\n');
        if (lastBreak > 0)
            head.truncate(lastBreak + 1);
    }
    try {
        const QString text = DecodeExchangeFile(head, fileName);
        QStringList out = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        if (whole && !out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out.mid(0, lines).join(QLatin1Char('\n'));
    } catch (const AppError &e) {
        return e.message();
    }
}

QString SeparatorRefusal(QChar separator)
{
    if (separator == QLatin1Char('"'))
        return QStringLiteral("Кавычку нельзя выбрать разделителем: ею в файле обрамляются "
                              "значения с разделителем внутри.");
    if (separator == QLatin1Char('\r') || separator == QLatin1Char('\n') || separator == QChar(0))
        return QStringLiteral("Этот символ нельзя выбрать разделителем.");
    return QString();
}

bool ExportParts(QList<ExchangePart> &parts, QChar separator, const ExchangeProgress &progress)
{
    QList<QByteArray> files;
    for (ExchangePart &part : parts) {
        CachedList &list = *part.list;
        const int total = list.recordCount();
        part.count = 0;
        if (progress && !progress(0, total))
            return false;
        // Encoded line by line: the file is held once, in its own bytes.
        QByteArray bytes;
        QList<corv::data::Field *> fields;
        for (int index : part.selected)
            fields << &list.fieldByName(part.fieldNames.value(index));
        for (int row = 0; row < total; ++row) {
            list.setCurrentRow(row);
            QStringList values;
            QList<int> emptyTexts;
            for (const corv::data::Field *f : std::as_const(fields)) {
                if (f->isEmptyText())
                    emptyTexts << int(values.size());
                values << f->editText();
            }
            bytes +=
                corv::toCp1251(ExchangeLine(values, separator, emptyTexts) + QLatin1String("\r\n"));
            ++part.count;
            if (progress && !progress(part.count, total))
                return false;
        }
        files << bytes;
    }
    for (int k = 0; k < parts.size(); ++k)
        corv::writeFileSafely(parts[k].fileName, files[k]);
    return true;
}

ImportResult ImportParts(corv::db::Connection &connection, QList<ExchangePart> &parts,
                         QChar separator, const ExchangeProgress &progress, ExistingCodes existing)
{
    ImportResult result;
    if (const QString why = SeparatorRefusal(separator); !why.isEmpty())
        throw AppError(why);
    std::vector<std::unique_ptr<ExchangeReader>> files;
    bool any = false;
    for (const ExchangePart &part : std::as_const(parts)) {
        files.push_back(readFile(part.fileName, separator));
        any = any || files.back()->count() > 0;
    }
    if (!any) {
        QStringList names;
        for (const ExchangePart &part : std::as_const(parts))
            names << part.fileName;
        throw AppError(parts.size() == 1
                           ? QStringLiteral("Файл %1 пуст: импортировать нечего.").arg(names[0])
                           : QStringLiteral("Файлы %1 пусты: импортировать нечего.")
                                 .arg(names.join(QStringLiteral(", "))));
    }
    QList<PartTrace> traces(parts.size());
    for (const ExchangePart &part : std::as_const(parts))
        for (const ExchangePart::Reference &ref : part.references)
            if (ref.part >= 0 && ref.part < traces.size())
                traces[ref.part].keepCodes = true;
    // Every row goes to the database as it is read, all in this one transaction: a fault
    // found later, a refusal or a cancel rolls every file back.
    corv::db::Transaction tx(connection);
    ImportStream stream{tx, std::make_unique<CachedList::StatementCache>(), std::nullopt, 0};
    int at = 0;
    bool finished = false;
    try {
        // Changes the lists had before are stored with the import, as before it.
        for (; at < parts.size(); ++at) {
            if (auto error = parts[at].list->applyUpdates(tx)) {
                stream.refused = std::move(error);
                break;
            }
        }
        if (!stream.refused) {
            for (at = 0; at < parts.size(); ++at)
                if (!fillPart(parts, at, *files[size_t(at)], progress, existing, stream, traces))
                    break;
            finished = at == parts.size();
        }
        if (finished)
            for (int k = 0; k < parts.size(); ++k)
                checkLaterReferences(parts, traces, k);
    } catch (...) {
        stream.statements.reset();
        tx.rollback();
        discardAppended(parts);
        throw;
    }
    if (!finished) {
        stream.statements.reset();
        tx.rollback();
        discardAppended(parts);
        if (!stream.refused) {
            result.outcome = ImportOutcome::Cancelled;
            return result;
        }
        result.outcome = ImportOutcome::Refused;
        result.error = std::make_shared<corv::data::ApplyError>(*stream.refused);
        const QString &fileName = parts[std::min(at, int(parts.size()) - 1)].fileName;
        result.place =
            stream.refusedLine > 0
                ? QStringLiteral("Файл %1, строка %2").arg(fileName).arg(stream.refusedLine)
                : QStringLiteral("Файл %1").arg(fileName);
        return result;
    }
    files.clear();
    stream.statements.reset(); // the handles go before their transaction ends
    tx.commit();
    // The rows went straight to the database: a list that is to show them reads them back.
    for (ExchangePart &part : parts)
        part.list->commitUpdates();
    for (int k = 0; k < parts.size(); ++k)
        if (!parts[k].generator.isEmpty() && traces[k].maxCode >= 0)
            RaiseGenerator(connection, parts[k].generator, traces[k].maxCode);
    return result;
}

void RaiseGenerator(corv::db::Connection &connection, const QString &generator, qint64 code)
{
    // The name goes into the statements as text, because an identifier cannot be a bound
    // parameter; a name that does not fit this pattern is refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!plain.match(generator).hasMatch())
        throw AppError(QStringLiteral("Недопустимое имя генератора: %1").arg(generator));
    // GEN_ID with a step of 0 reads the value without moving it.
    const corv::db::ResultSet r =
        connection.select(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator));
    const qint64 current = r.rows.value(0).value(0).toLongLong();
    // With the generator at 120, code 150 sets it to 150, while code 90 changes nothing.
    if (code > current)
        connection.execute(QStringLiteral("SET GENERATOR %1 TO %2").arg(generator).arg(code));
}
