#include "OrderSearch.h"

#include "common/RoutsString.h"
#include "core/CodePage.h"
#include "db/Connection.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

namespace {

// Widths of ZAKAZCH.NAME and ZAKAZCH.PHONE: a longer piece cannot be part of either.
constexpr int NameWidth = 60;
constexpr int PhoneWidth = 30;
// Receipt numbers are INTEGER; nine digits always fit.
constexpr int MaxNumberDigits = 9;
constexpr int MinPhoneOnlyDigits = 7;

const QString Columns = QStringLiteral(
    "D.ID, D.KINDDOC_ID, D.RPERIOD_ID, D.DATEP, D.SERIES, D.NUMBER, Z.NAME, Z.PHONE, "
    "D.TOTAL_WOTKL, D.DEBT, P.DATE_1, P.DATE_2, P.ACT");

/**
 * A pattern for SIMILAR TO that finds the digits in a phone with anything but digits between
 * them: "912" gives "%9[^0-9]*1[^0-9]*2%". Faster on the server than taking the marks out of
 * every phone with REPLACE, and it ignores every kind of mark, not only the usual ones.
 */
QString phonePattern(const QString &digits)
{
    QStringList each;
    for (const QChar c : digits)
        each << QString(c);
    return u'%' + each.join(QStringLiteral("[^0-9]*")) + u'%';
}

bool inCp1251(const QString &text)
{
    QByteArray bytes;
    return corv::toCp1251(text, &bytes);
}

/**
 * The statement of one search form. `fewRows`: the condition picks few orders through an index
 * of its own, and sorting them is cheaper than walking the date index past all the others
 * ("+ 0" keeps the optimizer off it).
 */
QString selectSql(int limit, const QString &from, const QString &where, bool fewRows = true)
{
    return QStringLiteral("SELECT FIRST %1 %2 FROM %3 WHERE %4 ORDER BY %5 DESC, D.ID DESC")
        .arg(limit)
        .arg(Columns, from, where,
             fewRows ? QStringLiteral("D.DATEP + 0") : QStringLiteral("D.DATEP"));
}

OrderFound rowToOrder(const corv::db::ResultSet &rs, int r)
{
    OrderFound o;
    o.id = rs.value(r, QStringLiteral("ID")).toInt();
    o.kindDocId = rs.value(r, QStringLiteral("KINDDOC_ID")).toInt();
    o.periodId = rs.value(r, QStringLiteral("RPERIOD_ID")).toInt();
    o.dateP = rs.value(r, QStringLiteral("DATEP")).toDate();
    o.series = rs.value(r, QStringLiteral("SERIES")).toString().trimmed();
    o.number = rs.value(r, QStringLiteral("NUMBER")).toInt();
    o.customer = rs.value(r, QStringLiteral("NAME")).toString();
    o.phone = rs.value(r, QStringLiteral("PHONE")).toString();
    o.total = rs.value(r, QStringLiteral("TOTAL_WOTKL")).value<corv::Decimal>();
    o.debt = rs.value(r, QStringLiteral("DEBT")).value<corv::Decimal>();
    o.periodDate1 = rs.value(r, QStringLiteral("DATE_1")).toDate();
    o.periodDate2 = rs.value(r, QStringLiteral("DATE_2")).toDate();
    o.periodOpen = rs.value(r, QStringLiteral("ACT")).toString().trimmed() == QLatin1String("*");
    return o;
}

} // namespace

QString PhoneSearchDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    const bool plusSeven = text.trimmed().startsWith(QLatin1String("+7"));
    if (plusSeven || (digits.size() == 11 && (digits[0] == u'7' || digits[0] == u'8')))
        digits.remove(0, 1);
    return digits;
}

bool IsReceiptBarcode(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{6,%1}$").arg(MaxNumberDigits));
    return re.match(text).hasMatch();
}

OrderQuery ParseOrderQuery(const QString &text)
{
    OrderQuery q;
    QString t = text;
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    t = t.trimmed();
    if (t.isEmpty())
        return q;

    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression seriesNumber(
        QStringLiteral("^([^\\W\\d_]{1,6})\\s*№?\\s*([0-9]{1,%1})$").arg(MaxNumberDigits),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression phone(QStringLiteral("^[0-9\\s()+\\-./]+$"));

    if (digitsOnly.match(t).hasMatch()) {
        if (t.size() <= MaxNumberDigits)
            q.number = t.toInt();
        if (t.size() >= MinPhoneOnlyDigits)
            q.phoneDigits = PhoneSearchDigits(t);
        return q;
    }
    if (const QRegularExpressionMatch m = seriesNumber.match(t); m.hasMatch()) {
        q.series = m.captured(1).toUpper();
        q.number = m.captured(2).toInt();
        // A series is two letters as a rule; more may be a name with digits ("Иванов2").
        if (m.captured(1).size() > 2)
            q.namePart = t;
        return q;
    }
    if (phone.match(t).hasMatch()) {
        q.phoneDigits = PhoneSearchDigits(t);
        return q;
    }
    q.namePart = t;
    return q;
}

QString OrderFound::serNum() const
{
    return series + QLatin1Char(' ') + IntToStrZ(number, 6);
}

QString OrderFound::periodText() const
{
    const QLocale locale;
    return locale.toString(periodDate1, QLocale::ShortFormat) + QStringLiteral(" - ") +
           locale.toString(periodDate2, QLocale::ShortFormat) + QLatin1Char(' ') +
           (periodOpen ? QStringLiteral("(Открыт)") : QStringLiteral("(Закрыт)"));
}

namespace {

/** One statement of a search with its parameters. */
struct Part
{
    QString sql;
    corv::db::Params params;
};

// Up to this many customers, their orders are read through the index of DOCU.ZAKAZCH_ID;
// more, and the orders are read newest first through IDX_DOCU_DATEP_ID_DESC until enough
// match, which for a common name ends after a few pages.
constexpr int FewCustomers = 500;

// A missing customer or period must not hide an order found by its number.
const QString OrdersFrom =
    QStringLiteral("DOCU D LEFT JOIN ZAKAZCH Z ON Z.ID = D.ZAKAZCH_ID LEFT JOIN RPERIOD P ON "
                   "P.ID = D.RPERIOD_ID");

/** The orders of the customers that `where` picks from ZAKAZCH Z. */
std::optional<Part> byCustomers(corv::db::Connection &db, int limit, const QString &where,
                                const corv::db::Params &params)
{
    const corv::db::ResultSet customers =
        db.select(QStringLiteral("SELECT FIRST %1 Z.ID FROM ZAKAZCH Z WHERE %2")
                      .arg(FewCustomers + 1)
                      .arg(where),
                  params);
    if (customers.isEmpty())
        return std::nullopt;
    if (customers.rows.size() > FewCustomers) {
        return Part{selectSql(limit,
                              QStringLiteral("DOCU D JOIN ZAKAZCH Z ON Z.ID = D.ZAKAZCH_ID "
                                             "LEFT JOIN RPERIOD P ON P.ID = D.RPERIOD_ID"),
                              where, false),
                    params};
    }
    QStringList names;
    corv::db::Params ids;
    for (int r = 0; r < customers.rows.size(); ++r) {
        const QString name = QStringLiteral("Z%1").arg(r);
        names << u':' + name;
        ids.append({name, customers.rows.at(r).first()});
    }
    return Part{
        selectSql(limit, OrdersFrom, QStringLiteral("D.ZAKAZCH_ID IN (%1)").arg(names.join(u','))),
        ids};
}

} // namespace

QList<OrderFound> FindOrders(corv::db::Connection &db, const OrderQuery &query, int limit)
{
    // One statement per form, each able to use its own index; the forms are joined here.
    QList<Part> parts;
    if (query.number) {
        if (query.series.isEmpty()) {
            parts.append({selectSql(limit, OrdersFrom, QStringLiteral("D.NUMBER = :NUMBER")),
                          {{QStringLiteral("NUMBER"), *query.number}}});
        } else if (query.series.size() <= 6 && inCp1251(query.series)) {
            parts.append({selectSql(limit, OrdersFrom,
                                    QStringLiteral("D.NUMBER = :NUMBER AND "
                                                   "UPPER(TRIM(D.SERIES)) = :SERIES")),
                          {{QStringLiteral("NUMBER"), *query.number},
                           {QStringLiteral("SERIES"), query.series}}});
        }
    }
    if (!query.phoneDigits.isEmpty() && query.phoneDigits.size() <= PhoneWidth) {
        // The pattern is built from digits alone and still travels as a parameter.
        if (auto part = byCustomers(db, limit,
                                    QStringLiteral("Z.PHONE SIMILAR TO CAST(:P AS VARCHAR(400))"),
                                    {{QStringLiteral("P"), phonePattern(query.phoneDigits)}}))
            parts.append(*part);
    }
    // A text the column cannot hold cannot be part of a name.
    if (!query.namePart.isEmpty() && query.namePart.size() <= NameWidth &&
        inCp1251(query.namePart)) {
        if (auto part = byCustomers(db, limit, QStringLiteral("Z.NAME CONTAINING :NAME"),
                                    {{QStringLiteral("NAME"), query.namePart}}))
            parts.append(*part);
    }

    QList<OrderFound> found;
    QSet<int> seen;
    for (const Part &part : parts) {
        const corv::db::ResultSet rs = db.select(part.sql, part.params);
        for (int r = 0; r < rs.rows.size(); ++r) {
            OrderFound o = rowToOrder(rs, r);
            if (!seen.contains(o.id)) {
                seen.insert(o.id);
                found.append(std::move(o));
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const OrderFound &a, const OrderFound &b) {
        return a.dateP != b.dateP ? a.dateP > b.dateP : a.id > b.id;
    });
    if (found.size() > limit)
        found.erase(found.begin() + limit, found.end());
    return found;
}

// ---- scanner ----------------------------------------------------------------------------

ScanDetector::ScanDetector(std::function<qint64()> clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

void ScanDetector::key(const QString &text)
{
    if (text.isEmpty())
        return; // Shift and the like: scanners press it for nothing here
    const qint64 now = m_clock();
    const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
    if (!digit) {
        reset();
        return;
    }
    // Digits after a pause start a scan afresh: what came before was typed by hand.
    if (m_digits.isEmpty() || now - m_last > MaxGapMs)
        m_digits.clear();
    m_digits += text;
    m_last = now;
}

bool ScanDetector::pending() const
{
    return !m_digits.isEmpty() && m_clock() - m_last <= MaxGapMs;
}

QString ScanDetector::enter()
{
    const QString digits = pending() && IsReceiptBarcode(m_digits) ? m_digits : QString();
    reset();
    return digits;
}

void ScanDetector::reset()
{
    m_digits.clear();
    m_last = 0;
}
