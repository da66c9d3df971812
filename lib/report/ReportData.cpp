/*
 * Finds a report's sources, fields and variables by name and turns raw values into printed text.
 * Source names are lower-cased on the way in and on lookup, with a second hash keeping the
 * registered spelling under the same key. TableDataSource::text() hands its value to valueText(),
 * which sends Decimals on to decimalText(), so amounts follow the default locale.
 */
#include "ReportData.h"

#include "core/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace corv::report {

int ReportDataSource::fieldIndex(const QString &name) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TableDataSource::text(int row, int field) const
{
    return valueText(value(row, field));
}

void ReportData::setSource(const QString &name, const ReportDataSource *source)
{
    m_sources[name.toLower()] = source;
    m_sourceNames[name.toLower()] = name;
}

QStringList ReportData::sourceNames() const
{
    QStringList names;
    // A source registered as null stays in the hash but is left out of the list.
    for (auto it = m_sources.begin(); it != m_sources.end(); ++it)
        if (it.value())
            names << m_sourceNames.value(it.key());
    names.sort(Qt::CaseInsensitive);
    return names;
}

const ReportDataSource *ReportData::source(const QString &name) const
{
    return m_sources.value(name.toLower());
}

QVariant ReportData::variable(const QString &name) const
{
    QVariant value = m_variables.value(name);
    // The handler runs last and sees the stored value, so it can replace a known variable or
    // answer an unknown one.
    if (m_handler)
        m_handler(name, value);
    return value;
}

QString decimalText(const corv::Decimal &value)
{
    QString plain = value.toString(); // "-1234.50"
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? plain : plain.left(point);
    const QString frac = point < 0 ? QString() : plain.mid(point + 1);

    const QLocale locale;
    QString group = locale.groupSeparator();
    // A narrow or plain blank would let a printed amount break over two lines.
    if (group == QString(QChar(0x202F)) || group == QLatin1String(" "))
        group = QString(QChar(0x00A0));
    QString out;
    // Counting from the right puts a separator wherever the digits left are a multiple of three:
    // 1234567 gets one before 2 and one before 5.
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            out += group;
        out += intPart.at(i);
    }
    if (!frac.isEmpty())
        out += locale.decimalPoint() + frac;
    return (negative ? locale.negativeSign() : QString()) + out;
}

QString valueText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<corv::Decimal>())
        return decimalText(value.value<corv::Decimal>());
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    return value.toString();
}

} // namespace corv::report
