/*
 * Converts between Qt values and the buffers of Firebird's XSQLVARs, turns status vectors into
 * DatabaseError, and builds the name and parameter block of an attach. On the way out, describe()
 * gives a column's properties and read(), or the narrower readInteger(), readText() and
 * readJulianDay(), decodes the current row in place. On the way in, Buffers owns the memory and
 * bind() checks a value, may turn its variable into a text, and stores it. Blobs alone make either
 * direction call the server, through the handles passed in.
 */
#include "Isc.h"

#include "Backup.h"
#include "core/CodePage.h"
#include "core/Decimal.h"
#include "platform/Locale.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringDecoder>
#include <QTime>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace corv::db::isc {

namespace {

using Kind = DatabaseError::Kind;

// Firebird's character set numbers, as charsetOf() gives them.
constexpr int CharsetOctets = 1;
constexpr int CharsetUnicodeFss = 3;
constexpr int CharsetUtf8 = 4;
// ISC_DATE counts days from 17 November 1858, whose Julian day number is 2400001.
constexpr qint64 IscDateEpoch = 2400001;
// The blob subtype whose content is text; other subtypes are handled as plain bytes.
constexpr int TextBlob = 1;
// A segment's length travels as an unsigned short, so this has to stay below 65536.
constexpr int MaxSegment = 32 * 1024;

// The type without the nullable flag in its low bit. Comparing sqltype itself with SQL_LONG (496)
// would miss a nullable column, whose type is 497.
int baseType(const XSQLVAR &v)
{
    return v.sqltype & ~1;
}

bool isScaled(const XSQLVAR &v)
{
    const int t = baseType(v);
    // sqlsubtype 1 and 2 mark NUMERIC and DECIMAL even when their scale is 0.
    return (t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64) &&
           (v.sqlscale < 0 || v.sqlsubtype == 1 || v.sqlsubtype == 2);
}

// The low byte is the character set, the high byte the collation: 0x0134 gives 0x34, which is 52,
// WIN1251.
int charsetOf(const XSQLVAR &v)
{
    return v.sqlsubtype & 0xFF;
}

QString varName(const XSQLVAR &v)
{
    return QString::fromLatin1(v.aliasname, v.aliasname_length);
}

/**
 * Statement errors come in the connection's code page. Attach errors may quote the file name
 * as UTF-8 (the parameter block gave it so), or the server's own code page.
 */
QString decodeServerText(const QByteArray &bytes, Kind kind)
{
    // One invalid sequence is enough to take the whole line as Windows-1251 instead; Cyrillic text
    // in that code page is seldom valid UTF-8.
    if (kind == Kind::Connect) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString asUtf8 = utf8(bytes);
        if (!utf8.hasError())
            return asUtf8;
    }
    return fromCp1251(bytes);
}

// Copies the bytes because p need not be aligned for T, and reading through a cast pointer would
// be undefined.
template <typename T> T load(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> void store(char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Day 51544 gives Julian day 2451545, which is 1 January 2000.
QDate dateOf(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + IscDateEpoch);
}

// ISC_TIME counts ten-thousandths of a second; the last digit is cut, so 12345 gives 1234 ms.
QTime timeOf(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

// Reads a whole blob into memory. The id is good only together with the database and transaction
// it was read in.
QByteArray readBlob(ISC_QUAD id, const Handles &h)
{
    ISC_STATUS_ARRAY st;
    isc_blob_handle blob = 0;
    isc_open_blob2(st, h.db, h.tr, &blob, &id, 0, nullptr);
    check(st);
    QByteArray data;
    char segment[MaxSegment];
    for (;;) {
        unsigned short got = 0;
        // isc_segment is no failure: the segment is longer than the buffer, and the next call
        // brings its next part. Only isc_segstr_eof ends the loop normally.
        const ISC_STATUS rc = isc_get_segment(st, &blob, &got, sizeof segment, segment);
        if (rc != 0 && rc != isc_segment) {
            if (rc == isc_segstr_eof)
                break;
            // The error is taken out first and the close gets a status of its own, so its result
            // cannot replace the reason for the failure.
            const DatabaseError err = errorFrom(st, Kind::Server);
            ISC_STATUS_ARRAY ignored;
            isc_close_blob(ignored, &blob);
            throw err;
        }
        data.append(segment, got);
    }
    isc_close_blob(st, &blob);
    check(st);
    return data;
}

// Creates a blob in the transaction and returns its id for the parameter. Empty data still creates
// a blob, so an empty text does not turn into a null.
ISC_QUAD writeBlob(const QByteArray &data, const Handles &h)
{
    ISC_STATUS_ARRAY st;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    isc_create_blob2(st, h.db, h.tr, &blob, &id, 0, nullptr);
    check(st);
    // Cuts the data into segments: 70000 bytes go as 32768, 32768 and 4464.
    for (qsizetype pos = 0; pos < data.size(); pos += MaxSegment) {
        const auto len =
            static_cast<unsigned short>(qMin<qsizetype>(MaxSegment, data.size() - pos));
        isc_put_segment(st, &blob, len, data.constData() + pos);
        if (failed(st)) {
            const DatabaseError err = errorFrom(st, Kind::Server);
            ISC_STATUS_ARRAY ignored;
            // Cancelling discards the half-written blob, where closing would keep it.
            isc_cancel_blob(ignored, &blob);
            throw err;
        }
    }
    isc_close_blob(st, &blob);
    check(st);
    return id;
}

// ---- input conversions --------------------------------------------------------------------

bool isDecimal(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Decimal>();
}

[[noreturn]] void refuseType(const QVariant &value, const QString &name)
{
    throwClient(QStringLiteral("Значение типа %1 нельзя передать в параметр :%2")
                    .arg(QString::fromLatin1(value.metaType().name()), name));
}

// A letter that the code page lacks is refused and named in the message, not replaced by another
// sign.
QByteArray encode(const QString &text, const QString &name)
{
    QByteArray out;
    char32_t bad = 0;
    if (!toCp1251(text, &out, &bad))
        throwClient(QStringLiteral("Параметр :%1: %2").arg(name, cp1251RefusalText(bad)));
    return out;
}

// The exact decimal value behind every numeric parameter. Leaving the switch by break means a
// number of a fitting type that cannot be held: it ends in the "does not fit" message at the
// bottom, while a wrong type goes to refuseType().
Decimal decimalOf(const QVariant &value, const QString &name)
{
    if (isDecimal(value))
        return value.value<Decimal>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return Decimal::fromInt(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // toLongLong() would turn a larger value negative.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            break;
        return Decimal::fromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        Decimal out;
        // The shortest text that reads back as the same double, so 0.285 stays 0.285.
        if (std::isfinite(d) &&
            Decimal::parse(QString::number(d, 'f', QLocale::FloatingPointShortest), &out))
            return out;
        break;
    }
    case QMetaType::QString: {
        Decimal out;
        if (Decimal::parse(value.toString(), &out))
            return out;
        throwClient(QStringLiteral("Значение «%1» параметра :%2 не является числом")
                        .arg(value.toString(), name));
    }
    default:
        refuseType(value, name);
    }
    throwClient(
        QStringLiteral("Число %1 не помещается в параметр :%2").arg(value.toString(), name));
}

// The integer that the server stores for the value: 12.345 for a NUMERIC(9,2), whose sqlscale is
// -2, becomes 12.35 and so 1235. The limits are those of the storage type, not of the declared
// precision: 400 for a NUMERIC(4,2) in a SQL_SHORT would be 40000, above 32767, and is refused.
qint64 unitsFor(const QVariant &value, const XSQLVAR &var, const QString &name)
{
    const Decimal d = decimalOf(value, name);
    qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    if (baseType(var) == SQL_SHORT)
        lo = std::numeric_limits<qint16>::min(), hi = std::numeric_limits<qint16>::max();
    else if (baseType(var) == SQL_LONG)
        lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    try {
        // Rounds half away from zero when the value has more decimals than the parameter.
        const qint64 units = d.rescaled(-var.sqlscale).units();
        if (units >= lo && units <= hi)
            return units;
    } catch (const AppError &) {
        // overflow of the rescaled value, reported below
    }
    // Stands outside the try, since DatabaseError is itself an AppError and the catch would
    // swallow it.
    throwClient(
        QStringLiteral("Число %1 не помещается в параметр :%2").arg(d.toPlainString(), name));
}

double doubleOf(const QVariant &value, const QString &name)
{
    if (isDecimal(value))
        return value.value<Decimal>().toDouble();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        // Goes through Decimal so that a text is accepted as a number by the same rules for every
        // numeric parameter.
        return decimalOf(value, name).toDouble();
    default:
        refuseType(value, name);
    }
}

/** Text form of a value bound to a text parameter. */
QByteArray textOf(const QVariant &value, const QString &name)
{
    if (isDecimal(value))
        return value.value<Decimal>().toString().toLatin1();
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return encode(value.toString(), name);
    // Bytes are passed on unchanged, so they must already be in the form the column expects.
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::Bool:
        // Flags in this database are CHAR(1) "T"/"F".
        return value.toBool() ? "T" : "F";
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        // The text carries no time zone, so the moment is first turned into local time; bind()
        // does the same for dates and timestamps.
        return value.toDateTime()
            .toLocalTime()
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            .toLatin1();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::QChar:
        return value.toString().toLatin1();
    default:
        refuseType(value, name);
    }
}

/** Sends the value as text and lets the server convert it to the parameter's type. */
void bindAsText(XSQLVAR &var, int i, Buffers &buffers, const QByteArray &text)
{
    // sqllen is a signed short, so 32767 bytes is the most one parameter can take.
    if (text.size() > std::numeric_limits<short>::max())
        throwClient(QStringLiteral("Слишком длинный текст параметра"));
    // Overwrites the type the server described: the text "2024-05-01" for a DATE parameter becomes
    // a SQL_TEXT of 10 bytes. A variable bound again needs its description restored first, or its
    // real type is lost.
    var.sqltype = SQL_TEXT | 1;
    var.sqlsubtype = 0;
    var.sqlscale = 0;
    var.sqllen = static_cast<ISC_SHORT>(text.size());
    var.sqldata = buffers.reserve(i, size_t(text.size()));
    std::memcpy(var.sqldata, text.constData(), size_t(text.size()));
}

// The check matters because an invalid QDate still returns a number from toJulianDay(), which
// would be stored as some date.
ISC_DATE iscDate(const QDate &d, const QString &name)
{
    if (!d.isValid())
        throwClient(QStringLiteral("Неверная дата в параметре :%1").arg(name));
    return ISC_DATE(d.toJulianDay() - IscDateEpoch);
}

// The reverse of timeOf(): 01:00:00.001 is 3600001 ms and becomes 36000010.
ISC_TIME iscTime(const QTime &t, const QString &name)
{
    if (!t.isValid())
        throwClient(QStringLiteral("Неверное время в параметре :%1").arg(name));
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

} // namespace

// Walks the status vector twice: fb_interpret() turns it into message lines and moves p along,
// then the loop below collects the codes. The message has the prefix, the separate lines do not.
DatabaseError errorFrom(const ISC_STATUS *status, DatabaseError::Kind kind)
{
    QStringList lines;
    const ISC_STATUS *p = status;
    char buf[1024];
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        lines << decodeServerText(QByteArray(buf), kind);
    const int sqlCode = int(isc_sqlcode(status));
    DatabaseError error(kind, DatabaseError::serverPrefix() + lines.join(u'\n'), lines, sqlCode,
                        long(status[1]));
    QList<long> codes;
    int osError = 0;
    // The vector is a row of type and value pairs up to isc_arg_end. A counted string takes three
    // places, its type, length and address, so it is skipped by two more. From gds 335544344, unix
    // 2, end come the codes {335544344} and osError 2.
    for (const ISC_STATUS *q = status; *q != isc_arg_end;) {
        const ISC_STATUS type = *q++;
        if (type == isc_arg_cstring) {
            q += 2;
            continue;
        }
        const ISC_STATUS value = *q++;
        if (type == isc_arg_gds)
            codes << long(value);
        else if (type == isc_arg_unix && !osError)
            osError = int(value);
    }
    error.setDetails(codes, osError);
    return error;
}

void throwClient(const QString &message)
{
    throw DatabaseError(DatabaseError::Kind::Client, message);
}

// Fetched at the first call and kept for the life of the process.
Firebird::IMaster *master()
{
    static Firebird::IMaster *const m = Firebird::fb_get_master_interface();
    return m;
}

// Gives the bytes of the name to attach with, or throws a Client error that says what is wrong
// with it.
QByteArray databaseName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    // An empty name or one with a null character skips the file name conversion and gets its own
    // message below. A server database's name is not a local file, so it stays as typed.
    if (!bytes.isEmpty() && !bytes.contains('\0') && !isServerDatabase(name)) {
        // The Windows client turns the name into the ANSI code page; where that lacks a letter
        // of it, the short name stands in (nothing changes on POSIX).
        const std::string client = platform::clientFileName(bytes.toStdString());
        if (client.empty())
            throwClient(QStringLiteral("Имя файла базы данных %1 содержит буквы, которых нет в "
                                       "кодовой странице Windows, а короткого имени у файла нет. "
                                       "Переименуйте файл или папку латинскими буквами.")
                            .arg(name));
        bytes = QByteArray::fromStdString(client);
    }
    if (bytes.isEmpty())
        throwClient(QStringLiteral("Не указано имя базы данных."));
    if (bytes.contains('\0'))
        throwClient(QStringLiteral("Имя базы данных содержит нулевой символ."));
    // Measured after the conversion, on the name really sent, and in bytes: a Cyrillic letter
    // takes two in UTF-8, so 100 of them count as 200.
    if (bytes.size() > MaxDatabaseNameBytes)
        throwClient(QStringLiteral("Слишком длинное имя базы данных: %1 байт при наибольшей "
                                   "допустимой длине %2 байт. Укажите более короткий путь.")
                        .arg(bytes.size())
                        .arg(MaxDatabaseNameBytes));
    return bytes;
}

// ---- SqlDa, Buffers -----------------------------------------------------------------------

SqlDa::~SqlDa()
{
    // Allocated with calloc in resize(), so it must go back through free, not delete.
    std::free(m_da);
}

void SqlDa::resize(int capacity)
{
    // Makes an empty XSQLDA and drops the old one with its variables, so the statement has to be
    // described again. The new block is allocated before the old is freed: when memory runs out,
    // the old one is still intact.
    capacity = qMax(capacity, 1);
    auto *da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(capacity)));
    if (!da)
        throw std::bad_alloc();
    std::free(m_da);
    m_da = da;
    m_da->version = SQLDA_VERSION1;
    // sqln is the room for variables; sqld, the number in use, starts at 0 from calloc.
    m_da->sqln = static_cast<ISC_SHORT>(capacity);
}

void Buffers::allocateFor(const SqlDa &da)
{
    // Frees the buffers of an earlier call, so pointers taken from them are dead; every variable
    // gets new ones here. The types and lengths in da must already be set.
    const int n = da.count();
    m_data.clear();
    m_data.resize(size_t(n));
    m_ind.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = da.var(i);
        size_t size = size_t(v.sqllen);
        // Room for the two-byte length in front of the text, which sqllen does not count.
        if (baseType(v) == SQL_VARYING)
            size += sizeof(short);
        v.sqldata = reserve(i, size);
        v.sqlind = indicator(i);
    }
}

// Replaces the buffer of variable i and frees the old one, so the caller must store the returned
// pointer in sqldata. The new bytes are not initialised, and i must lie within the count given to
// allocateFor().
char *Buffers::reserve(int i, size_t size)
{
    // At least 8 bytes so that a null of any type has room; new[] aligns for every type.
    m_data[size_t(i)].reset(new char[qMax<size_t>(size, 8)]);
    return m_data[size_t(i)].get();
}

// ---- describe, read, bind -----------------------------------------------------------------

ColumnInfo describe(const XSQLVAR &v)
{
    ColumnInfo c;
    c.name = varName(v);
    c.relation = QString::fromLatin1(v.relname, v.relname_length);
    // A computed column belongs to no table, so its field stays empty and it has only its name.
    if (!c.relation.isEmpty())
        c.field = QString::fromLatin1(v.sqlname, v.sqlname_length);
    c.nullable = v.sqltype & 1;
    switch (baseType(v)) {
    case SQL_TEXT:
    case SQL_VARYING: {
        c.type = baseType(v) == SQL_TEXT ? SqlType::Char : SqlType::VarChar;
        const int cs = charsetOf(v);
        // sqllen is in bytes, length in characters: a VARCHAR(20) in UTF-8 has sqllen 80, and 80 /
        // 4 gives 20.
        const int perChar = cs == CharsetUtf8 ? 4 : cs == CharsetUnicodeFss ? 3 : 1;
        c.length = v.sqllen / perChar;
        c.octets = cs == CharsetOctets;
        break;
    }
    case SQL_SHORT:
        c.type = SqlType::SmallInt;
        break;
    case SQL_LONG:
        c.type = SqlType::Integer;
        break;
    case SQL_INT64:
        c.type = SqlType::BigInt;
        break;
    case SQL_FLOAT:
        c.type = SqlType::Float;
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        c.type = SqlType::Double;
        break;
    case SQL_TYPE_DATE:
        c.type = SqlType::Date;
        break;
    case SQL_TYPE_TIME:
        c.type = SqlType::Time;
        break;
    case SQL_TIMESTAMP:
        c.type = SqlType::Timestamp;
        break;
    case SQL_BLOB:
        c.type = v.sqlsubtype == TextBlob ? SqlType::TextBlob : SqlType::Blob;
        break;
    case SQL_BOOLEAN:
        c.type = SqlType::Boolean;
        break;
    // Not an error yet: such a column can be listed, and read() refuses it only when a value that
    // is not null is asked for.
    default:
        c.type = SqlType::Unknown;
        break;
    }
    // Comes after the switch to override the integer type: a NUMERIC(9,2) arrives as SQL_LONG with
    // sqlscale -2 and becomes Decimal with scale 2.
    if (isScaled(v)) {
        c.type = SqlType::Decimal;
        c.scale = -v.sqlscale;
    }
    return c;
}

// The value of the current row as a QVariant of its own, which later fetches do not touch; a null
// gives an invalid QVariant.
QVariant read(const XSQLVAR &v, const Handles &h)
{
    if ((v.sqltype & 1) && *v.sqlind < 0)
        return {};
    const char *p = v.sqldata;
    const int type = baseType(v);
    // Must come before the switch, which would return the units as a plain integer: 1250 instead
    // of 12.50.
    if (isScaled(v)) {
        const qint64 units = type == SQL_SHORT  ? load<qint16>(p)
                             : type == SQL_LONG ? load<qint32>(p)
                                                : load<qint64>(p);
        return QVariant::fromValue(Decimal(units, -v.sqlscale));
    }
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        const QByteArrayView bytes = readText(v);
        // OCTETS columns hold bytes, not letters, so they are not decoded.
        return charsetOf(v) == CharsetOctets ? QVariant(bytes.toByteArray())
                                             : QVariant(decodeText(bytes));
    }
    case SQL_SHORT:
        return int(load<qint16>(p));
    case SQL_LONG:
        return int(load<qint32>(p));
    case SQL_INT64:
        return qlonglong(load<qint64>(p));
    case SQL_FLOAT:
        return double(load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_TYPE_DATE:
        return dateOf(load<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return timeOf(load<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        return QDateTime(dateOf(ts.timestamp_date), timeOf(ts.timestamp_time));
    }
    case SQL_BLOB: {
        const QByteArray data = readBlob(load<ISC_QUAD>(p), h);
        return v.sqlsubtype == TextBlob ? QVariant(fromCp1251(data)) : QVariant(data);
    }
    case SQL_BOOLEAN:
        return load<FB_BOOLEAN>(p) != 0;
    case SQL_NULL:
        return {};
    default:
        throwClient(
            QStringLiteral("Тип данных %1 столбца %2 не поддерживается").arg(type).arg(varName(v)));
    }
}

// Looks at neither the null flag nor the scale: the caller asks for null first and scales the
// result itself.
qint64 readInteger(const XSQLVAR &v)
{
    const char *p = v.sqldata;
    switch (baseType(v)) {
    case SQL_SHORT:
        return load<qint16>(p);
    case SQL_LONG:
        return load<qint32>(p);
    case SQL_INT64:
        return load<qint64>(p);
    case SQL_BOOLEAN:
        return load<FB_BOOLEAN>(p) != 0;
    default:
        throwClient(QStringLiteral("Столбец %1 не является целым числом").arg(varName(v)));
    }
}

// Gives the day number directly, without building a QDate; the null flag is not looked at.
qint64 readJulianDay(const XSQLVAR &v)
{
    if (baseType(v) != SQL_TYPE_DATE)
        throwClient(QStringLiteral("Столбец %1 не является датой").arg(varName(v)));
    return qint64(load<ISC_DATE>(v.sqldata)) + IscDateEpoch;
}

// Returns a view into the row buffer. A CHAR comes at its full sqllen with the padding blanks, so
// "AB" in a one-byte CHAR(5) is 5 bytes; a VARCHAR comes at the length stored in its first two
// bytes.
QByteArrayView readText(const XSQLVAR &v)
{
    const char *p = v.sqldata;
    switch (baseType(v)) {
    case SQL_TEXT:
        return QByteArrayView(p, v.sqllen);
    case SQL_VARYING:
        return QByteArrayView(p + sizeof(short), load<short>(p));
    default:
        throwClient(QStringLiteral("Столбец %1 не является текстом").arg(varName(v)));
    }
}

QString decodeText(QByteArrayView bytes)
{
    // The upper half of the code page, taken once from the code page's own conversion.
    static const auto upper = [] {
        std::array<char16_t, 128> t{};
        QByteArray all(128, Qt::Uninitialized);
        for (int i = 0; i < 128; ++i)
            all[i] = char(0x80 + i);
        const QString text = fromCp1251(all);
        for (int i = 0; i < 128; ++i)
            t[size_t(i)] = text.at(i).unicode();
        return t;
    }();
    // Each byte of the code page makes exactly one UTF-16 unit, so the size is known beforehand.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (const char c : bytes) {
        // char may be signed, and a negative value would index outside the table. 0xC0 takes
        // upper[0x40], the letter U+0410.
        const auto b = uchar(c);
        *o++ = b < 0x80 ? char16_t(b) : upper[b - 0x80];
    }
    return out;
}

// Expects var as the server described it, since type, length and scale decide the conversion. The
// data goes into memory owned by buffers, which must therefore live until the statement has run.
void bind(XSQLVAR &var, int i, Buffers &buffers, const QVariant &value, const QString &name,
          const Handles &h)
{
    const int type = baseType(var);
    var.sqltype |= 1;
    var.sqlind = buffers.indicator(i);
    if (value.isNull()) {
        *var.sqlind = -1;
        // A null keeps the described type and still gets a buffer, so sqldata never points at
        // nothing.
        var.sqldata = buffers.reserve(i, size_t(var.sqllen) + sizeof(short));
        return;
    }
    *var.sqlind = 0;
    const int id = value.metaType().id();
    // Texts for dates, times and booleans are the server's to parse.
    const bool serverParses =
        id == QMetaType::QString && (type == SQL_TYPE_DATE || type == SQL_TYPE_TIME ||
                                     type == SQL_TIMESTAMP || type == SQL_BOOLEAN);
    // Any value for a text parameter goes as text, so the number 5 for a VARCHAR is sent as "5".
    if (type == SQL_TEXT || type == SQL_VARYING || serverParses) {
        bindAsText(var, i, buffers, textOf(value, name));
        return;
    }
    char *p = var.sqldata = buffers.reserve(i, size_t(var.sqllen));
    // unitsFor() has checked the range of the storage type, so the casts to qint16 and qint32 lose
    // nothing.
    switch (type) {
    case SQL_SHORT:
        store(p, qint16(unitsFor(value, var, name)));
        break;
    case SQL_LONG:
        store(p, qint32(unitsFor(value, var, name)));
        break;
    case SQL_INT64:
        store(p, qint64(unitsFor(value, var, name)));
        break;
    case SQL_FLOAT:
        store(p, float(doubleOf(value, name)));
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        store(p, doubleOf(value, name));
        break;
    // A date with a time is accepted and loses its time, after the change to local time that can
    // move it to another day.
    case SQL_TYPE_DATE:
        if (id == QMetaType::QDate)
            store(p, iscDate(value.toDate(), name));
        else if (id == QMetaType::QDateTime)
            store(p, iscDate(value.toDateTime().toLocalTime().date(), name));
        else
            refuseType(value, name);
        break;
    case SQL_TYPE_TIME:
        if (id == QMetaType::QTime)
            store(p, iscTime(value.toTime(), name));
        else if (id == QMetaType::QDateTime)
            store(p, iscTime(value.toDateTime().toLocalTime().time(), name));
        else
            refuseType(value, name);
        break;
    // A date alone becomes midnight of that day.
    case SQL_TIMESTAMP: {
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = value.toDateTime().toLocalTime();
        else if (id == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else
            refuseType(value, name);
        ISC_TIMESTAMP ts;
        ts.timestamp_date = iscDate(dt.date(), name);
        ts.timestamp_time = iscTime(dt.time(), name);
        store(p, ts);
        break;
    }
    // Any number other than 0 counts as true; texts were already sent for the server to parse.
    case SQL_BOOLEAN:
        if (id != QMetaType::Bool && id != QMetaType::Int && id != QMetaType::LongLong)
            refuseType(value, name);
        store(p, FB_BOOLEAN(value.toLongLong() != 0 ? FB_TRUE : FB_FALSE));
        break;
    // The content is written to the server now, and the parameter holds only its id. Bytes go
    // unchanged; other values go as their text, letters in Windows-1251.
    case SQL_BLOB: {
        QByteArray data;
        if (id == QMetaType::QByteArray)
            data = value.toByteArray();
        else
            data = textOf(value, name);
        store(p, writeBlob(data, h));
        break;
    }
    default:
        throwClient(
            QStringLiteral("Тип данных %1 параметра :%2 не поддерживается").arg(type).arg(name));
    }
}

// ---- parameter blocks ---------------------------------------------------------------------

void ParamBlock::add(char tag, const QByteArray &value)
{
    // The length takes one byte, so 255 is the limit. "SYSDBA" is written as the tag, 6 and the
    // six letters.
    if (value.size() > 255)
        throwClient(QStringLiteral("Слишком длинное значение параметра подключения"));
    m_bytes.append(tag);
    m_bytes.append(char(value.size()));
    m_bytes.append(value);
}

void ParamBlock::addInt(char tag, int value)
{
    // Four bytes, lowest first, whatever the machine's own order: 3 gives the tag, 4, 3, 0, 0, 0.
    m_bytes.append(tag);
    m_bytes.append(char(4));
    for (int k = 0; k < 4; ++k)
        m_bytes.append(char((unsigned(value) >> (8 * k)) & 0xFF));
}

void ParamBlock::addFlag(char tag)
{
    // A flag is an item of length 0: its presence is the value.
    m_bytes.append(tag);
    m_bytes.append(char(0));
}

// Collects the settings of an attach. A user, password or character set longer than 255 bytes in
// UTF-8 makes add() throw before any attach is tried.
ParamBlock connectBlock(const ConnectParams &params)
{
    ParamBlock dpb;
    // All strings of the block, the file name included, are UTF-8.
    dpb.addFlag(isc_dpb_utf8_filename);
    dpb.add(isc_dpb_user_name, params.user.toUtf8());
    dpb.add(isc_dpb_password, params.password.toUtf8());
    dpb.add(isc_dpb_lc_ctype, params.charset.toUtf8());
    dpb.addInt(isc_dpb_sql_dialect, params.dialect);
    return dpb;
}

} // namespace corv::db::isc
