#include "DirectoryExchange.h"

#include "core/AppError.h"
#include "core/CodePage.h"
#include "core/SaveFile.h"
#include "data/CachedList.h"
#include "data/DataError.h"
#include "db/Connection.h"

#include <QFile>
#include <QRegularExpression>

using corv::AppError;
using corv::data::CachedList;
using corv::data::DataError;
using corv::data::FieldKind;

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

/** Index after the line break at i (CR LF counts as one). */
qsizetype skipLineBreak(const QString &text, qsizetype i)
{
    if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() &&
        text.at(i + 1) == QLatin1Char('\n'))
        return i + 2;
    return i + 1;
}

/**
 * Reads a quoted value starting at the quote at `start`. Returns the index after the closing
 * quote, or -1 when the value is not a well-formed quoted one (no closing quote, or text
 * after it): older files wrote such values as they were, so they are read as plain text.
 */
qsizetype readQuoted(const QString &text, qsizetype start, QChar separator, QString *value,
                     int *breaks)
{
    QString v;
    int b = 0;
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                v += c;
                ++i;
                continue;
            }
            if (i + 1 == text.size() || text.at(i + 1) == separator ||
                isLineBreak(text.at(i + 1))) {
                *value = v;
                *breaks = b;
                return i + 1;
            }
            return -1;
        }
        if (c == QLatin1Char('\n') ||
            (c == QLatin1Char('\r') &&
             !(i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))))
            ++b;
        v += c;
    }
    return -1;
}

QString locationText(const QString &fileName, int line, int column, const QString &field,
                     const QString &reason)
{
    return QStringLiteral("Файл %1, строка %2, столбец %3 (%4):\r%5")
        .arg(fileName)
        .arg(line)
        .arg(column)
        .arg(field, reason);
}

void discardAppended(QList<ExchangePart> &parts)
{
    for (ExchangePart &p : parts) {
        if (p.list->state() == CachedList::State::Insert ||
            p.list->state() == CachedList::State::Edit)
            p.list->cancel();
        p.list->cancelUpdates();
    }
}

QList<ExchangeRecord> readFile(const QString &fileName, QChar separator)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("Не удалось прочитать файл %1:\r%2").arg(fileName, f.errorString()));
    return ParseExchangeText(corv::fromCp1251(f.readAll()), separator);
}

/** Fills the part's list from its file; false when cancelled. Returns the largest code. */
bool fillPart(ExchangePart &part, QChar separator, const ExchangeProgress &progress,
              qint64 *maxCode)
{
    const QList<ExchangeRecord> records = readFile(part.fileName, separator);
    CachedList &list = *part.list;
    part.count = 0;
    *maxCode = 0;
    const int idColumn = [&] {
        for (int j = 0; j < part.selected.size(); ++j)
            if (part.fieldNames.value(part.selected[j])
                    .compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                return j;
        return -1;
    }();
    if (progress && !progress(0, int(records.size())))
        return false;
    for (const ExchangeRecord &r : records) {
        list.append();
        for (int j = 0; j < part.selected.size(); ++j) {
            const QString name = part.fieldNames.value(part.selected[j]);
            const QString text = j < r.values.size() ? r.values[j] : QString();
            if (part.flagColumns.contains(name, Qt::CaseInsensitive) &&
                text != QLatin1String("T") && text != QLatin1String("F"))
                throw AppError(locationText(
                    part.fileName, r.line, j + 1, name,
                    QStringLiteral("ожидается \"T\" или \"F\", в файле \"%1\".").arg(text)));
            try {
                list.fieldByName(name).setText(text);
            } catch (const AppError &e) {
                throw AppError(locationText(part.fileName, r.line, j + 1, name, e.message()));
            }
        }
        if (idColumn >= 0)
            *maxCode = std::max(
                *maxCode,
                list.fieldByName(part.fieldNames.value(part.selected[idColumn])).asInt64());
        try {
            list.post();
        } catch (const AppError &e) {
            throw AppError(QStringLiteral("Файл %1, строка %2:\r%3")
                               .arg(part.fileName)
                               .arg(r.line)
                               .arg(e.message()));
        }
        ++part.count;
        if (progress && !progress(part.count, int(records.size())))
            return false;
    }
    if (idColumn < 0)
        *maxCode = -1;
    return true;
}

} // namespace

QStringList ExchangeFieldNames(const CachedList &list, const QStringList &hidden)
{
    QStringList names;
    for (int i = 0; i < list.fieldCount(); ++i) {
        const auto &f = list.field(i);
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

QString ExchangeLine(const QStringList &values, QChar separator)
{
    QStringList out;
    for (const QString &v : values) {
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
    qsizetype i = 0;
    int line = 1;
    while (i < text.size()) {
        ExchangeRecord r;
        r.line = line;
        while (true) {
            QString value;
            int breaks = 0;
            qsizetype next = -1;
            if (i < text.size() && text.at(i) == QLatin1Char('"'))
                next = readQuoted(text, i, separator, &value, &breaks);
            if (next < 0) {
                next = i;
                while (next < text.size() && text.at(next) != separator &&
                       !isLineBreak(text.at(next)))
                    ++next;
                value = text.mid(i, next - i);
                breaks = 0;
            }
            r.values << value;
            line += breaks;
            i = next;
            if (i < text.size() && text.at(i) == separator) {
                ++i;
                continue;
            }
            break;
        }
        if (i < text.size()) {
            i = skipLineBreak(text, i);
            ++line;
        }
        records << r;
    }
    return records;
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
        QString text;
        for (int row = 0; row < total; ++row) {
            list.setCurrentRow(row);
            QStringList values;
            for (int index : part.selected)
                values << list.fieldByName(part.fieldNames.value(index)).editText();
            text += ExchangeLine(values, separator) + QLatin1String("\r\n");
            ++part.count;
            if (progress && !progress(part.count, total))
                return false;
        }
        files << corv::toCp1251(text);
    }
    for (int k = 0; k < parts.size(); ++k)
        corv::writeFileSafely(parts[k].fileName, files[k]);
    return true;
}

ImportResult ImportParts(corv::db::Connection &connection, QList<ExchangePart> &parts,
                         QChar separator, const ExchangeProgress &progress)
{
    ImportResult result;
    QList<qint64> maxCodes;
    try {
        for (ExchangePart &part : parts) {
            qint64 maxCode = -1;
            if (!fillPart(part, separator, progress, &maxCode)) {
                discardAppended(parts);
                result.outcome = ImportOutcome::Cancelled;
                return result;
            }
            maxCodes << maxCode;
        }
    } catch (...) {
        discardAppended(parts);
        throw;
    }

    corv::db::Transaction tx(connection);
    for (ExchangePart &part : parts) {
        if (auto error = part.list->applyUpdates(tx)) {
            tx.rollback();
            discardAppended(parts);
            result.outcome = ImportOutcome::Refused;
            result.error = std::make_shared<corv::data::ApplyError>(*error);
            return result;
        }
    }
    tx.commit();
    for (ExchangePart &part : parts)
        part.list->commitUpdates();
    for (int k = 0; k < parts.size(); ++k)
        if (!parts[k].generator.isEmpty() && maxCodes[k] >= 0)
            RaiseGenerator(connection, parts[k].generator, maxCodes[k]);
    return result;
}

void RaiseGenerator(corv::db::Connection &connection, const QString &generator, qint64 code)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!plain.match(generator).hasMatch())
        throw AppError(QStringLiteral("Недопустимое имя генератора: %1").arg(generator));
    const corv::db::ResultSet r =
        connection.select(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator));
    const qint64 current = r.rows.value(0).value(0).toLongLong();
    if (code > current)
        connection.execute(QStringLiteral("SET GENERATOR %1 TO %2").arg(generator).arg(code));
}
