/*
 * Settles for the directory windows what needs no window: codes for new records, the
 * missing-fields message, the sort order of a list query, the row a typed search lands on, role
 * rights, the password to store and whether a group can take a record. The functions keep no state
 * between calls; the two that query use the connection passed in. Text is compared by its
 * Windows-1251 bytes, so that the search follows the order in which the database sorted the list.
 * Refusals come back as text, empty when there is no objection, while an unusable sort field
 * throws.
 */
#include "DirectoryRules.h"

#include "common/RoutsString.h"
#include "core/AppError.h"
#include "core/CodePage.h"
#include "data/CachedList.h"
#include "data/FieldValue.h"
#include "db/Connection.h"
#include "session/PasswordHash.h"

#include <QDate>
#include <QRegularExpression>

using corv::data::CachedList;
using corv::data::FieldType;

int NextCodeAfter(const QVariant &maxId)
{
    // A largest code of 41 gives 42. toInt() yields 0 for a value it cannot convert, so such a
    // value gives 1 as well.
    return maxId.isValid() && !maxId.isNull() ? maxId.toInt() + 1 : 1;
}

int NextCode(corv::db::Connection &connection, const QString &maxIdProcedure)
{
    const corv::db::ResultSet r = connection.executeProcedure(maxIdProcedure);
    // No row at all is treated like a null maximum, so the first code is then 1.
    return NextCodeAfter(r.isEmpty() ? QVariant() : r.value(0, QStringLiteral("ID")));
}

QString MissingFieldsMessage(const QList<RequiredValue> &values)
{
    return MissingFieldsMessage(values, QStringLiteral("Заполните поля:\r\r"),
                                QStringLiteral("\r"));
}

QString MissingFieldsMessage(const QList<RequiredValue> &values, const QString &header,
                             const QString &lineEnd)
{
    QString missing;
    for (const RequiredValue &v : values) {
        if (IsBlank(v.text))
            missing += v.label + lineEnd;
    }
    // The header is added only when a label was collected, so a caller can test the result for
    // emptiness.
    return missing.isEmpty() ? QString() : header + missing;
}

QString SortedSql(const QString &sql, const QString &field)
{
    // The name is pasted into the SQL text, because a column cannot be a bound parameter; hence
    // the check. A qualified name such as G.NAME is refused for its dot.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!plainName.match(field).hasMatch())
        throw corv::AppError(QStringLiteral("Недопустимое поле сортировки: %1").arg(field));
    const QString orderBy = QStringLiteral("ORDER BY");
    QStringList lines = sql.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // The search is case-sensitive. Everything after the phrase on that line is dropped:
        // "ORDER BY NAME DESC" with the field ID becomes "ORDER BY ID". A query without the phrase
        // comes back unchanged.
        const qsizetype at = line.indexOf(orderBy);
        if (at >= 0)
            line = line.left(at) + orderBy + QLatin1Char(' ') + field;
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

QByteArray databaseBytes(const QString &text)
{
    QString t = text;
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    QByteArray bytes;
    if (corv::toCp1251(t, &bytes))
        return bytes;
    // Cannot be stored at all; keep an order anyway, after every storable text of the prefix.
    bytes.clear();
    // Converted one character at a time, so that an unstorable one becomes 0xFF, the highest byte,
    // while its neighbours keep their own codes.
    for (const QChar c : t) {
        QByteArray one;
        bytes += corv::toCp1251(QString(c), &one) ? one : QByteArray("\xFF");
    }
    return bytes;
}

} // namespace

int CompareLikeDatabase(const QString &a, const QString &b)
{
    const QByteArray x = databaseBytes(a), y = databaseBytes(b);
    const int n = int(qMin(x.size(), y.size()));
    for (int i = 0; i < n; ++i) {
        // The casts matter where char is signed: bytes from 0x80 up, the Cyrillic letters among
        // them, would turn negative and sort before Latin ones.
        const auto cx = quint8(x[i]), cy = quint8(y[i]);
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

// Scans from the top and stops at the first value that is large enough. In a list ordered by this
// field, 3, 7, 12 searched for 5 stops at 7.
int NearestMatchRow(const CachedList &list, const QString &field, const QString &text)
{
    const corv::data::Field &f = list.fieldByName(field);
    const bool asText = f.type() == FieldType::String || f.type() == FieldType::FixedChar;
    QVariant wanted;
    if (!asText) {
        QString why;
        // Converted once to the field's own type, so the loop compares values, not spellings: as
        // text, "10" would stand before "9".
        const auto typed =
            corv::data::detail::convertValue(text.trimmed(), f.type(), f.scale(), 0, &why);
        if (!typed || !typed->isValid())
            return -1;
        wanted = *typed;
    }
    for (int row = 0; row < list.recordCount(); ++row) {
        const QVariant v = f.valueAt(row);
        // Without this a null would read as 0 or an empty text below and could match, for example
        // in a search for -1.
        if (!v.isValid())
            continue;
        bool notLess = false;
        switch (f.type()) {
        case FieldType::String:
        case FieldType::FixedChar:
            notLess = CompareLikeDatabase(v.toString(), text) >= 0;
            break;
        case FieldType::Integer:
        case FieldType::BigInt:
            notLess = v.toLongLong() >= wanted.toLongLong();
            break;
        case FieldType::Decimal:
            notLess = v.value<corv::Decimal>() >= wanted.value<corv::Decimal>();
            break;
        case FieldType::Float:
            notLess = v.toDouble() >= wanted.toDouble();
            break;
        case FieldType::Date:
            notLess = v.toDate() >= wanted.toDate();
            break;
        case FieldType::DateTime:
            notLess = v.toDateTime() >= wanted.toDateTime();
            break;
        case FieldType::Time:
            notLess = v.toTime() >= wanted.toTime();
            break;
        default:
            notLess = CompareLikeDatabase(v.toString(), text) >= 0;
            break;
        }
        if (notLess)
            return row;
    }
    return -1;
}

bool IsPlausibleEmail(const QString &email)
{
    // Letters of any script: a Cyrillic domain (почта.рф) is an address too.
    static const QRegularExpression address(
        QStringLiteral("^[^\\s@]+@([^\\s@.]+\\.)+[^\\s@.]{2,}$"));
    return address.match(email).hasMatch();
}

QString EmailRefusal(const QString &email)
{
    return QStringLiteral("Адрес электронной почты «%1» указан неверно.\rАдрес пишется как "
                          "имя@домен, например ivanova@mail.ru.")
        .arg(email);
}

const QStringList &RightsColumns()
{
    // RolePreset() matches these by position: a column added or moved here needs the same change
    // in both of its lists.
    static const QStringList columns{
        QStringLiteral("ZAK_VIEW"),    QStringLiteral("ZAK_INSERT"),
        QStringLiteral("ZAK_EDIT"),    QStringLiteral("ZAK_DELETE"),
        QStringLiteral("SKL_VIEW"),    QStringLiteral("SKL_INSERT"),
        QStringLiteral("SKL_EDIT"),    QStringLiteral("SKL_DELETE"),
        QStringLiteral("DOSTUP_BOOK"), QStringLiteral("DOSTUP_BOOKUSER")};
    return columns;
}

QStringList RolePreset(int roleId)
{
    const QString T = QStringLiteral("T"), F = QStringLiteral("F");
    switch (roleId) {
    case 1: // receiving clerk: creates and views, changes nothing stored, no operator directory
        return {T, T, F, F, T, T, F, F, T, F};
    case 2: // administrator: everything
        return {T, T, T, T, T, T, T, T, T, T};
    default:
        return {};
    }
}

QVariant PasswordToStore(const QVariant &stored, const QString &typed)
{
    // The typed text is not trimmed, so spaces alone count as a password.
    if (!typed.isEmpty())
        return ProtectPassword(typed);
    // A protected value must go back as it is: protecting it again would treat the protected form
    // as the password.
    if (!stored.isValid() || stored.toString().isEmpty() || IsProtectedPassword(stored))
        return stored;
    return ProtectPassword(stored.toString());
}

QString GroupKindRefusal(corv::db::Connection &connection, const QString &groupTable,
                         const QVariant &groupId, const QString &what)
{
    if (!groupId.isValid())
        return QString();
    // The table name cannot be a bound parameter, so it is quoted as an identifier; the group's
    // code is bound.
    const corv::db::ResultSet r = connection.select(
        QStringLiteral("SELECT G.KINDDOC_ID, G.PARENT_ID, G.NAME FROM %1 G WHERE G.ID = :ID")
            .arg(corv::db::quoteIdentifier(groupTable)),
        {{QStringLiteral("ID"), groupId}});
    // A group that is not found is not refused either, so an empty answer does not prove that the
    // group exists.
    if (r.isEmpty() || r.rows[0].value(0).isValid())
        return QString();
    // A parent of -1 marks the root group; a null parent reads as 0 and gets the wording for an
    // ordinary group.
    const bool root = r.rows[0].value(1).toInt() == -1;
    const QString name = r.rows[0].value(2).toString();
    // Both values go in through one arg() call, so a "%1" inside a group's name is not taken for a
    // placeholder.
    return (root ? QStringLiteral("%1 в корневой группе «%2» не предлагается ни в одной квитанции.")
                       .arg(what, name)
                 : QStringLiteral("Группа «%2» не привязана к виду квитанции, поэтому %1 в ней "
                                  "не предлагается ни в одной квитанции.")
                       .arg(what.toLower(), name)) +
           QStringLiteral("\rВыберите группу, привязанную к виду квитанции (обувь, ключи, "
                          "гравировка), или укажите вид документа у группы в «Редактировать "
                          "группу».");
}
