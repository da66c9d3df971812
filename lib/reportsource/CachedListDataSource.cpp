/*
 * Presents a cached list to the report code as rows and named fields, reading through the stored
 * pointer on each call. Counting rows and naming fields treat a null list as empty, while reading
 * a cell needs a list and valid indexes.
 */
#include "reportsource/CachedListDataSource.h"

#include "core/Decimal.h"
#include "data/CachedList.h"
#include "report/ReportData.h"

namespace corv::report {

int CachedListDataSource::rowCount() const
{
    return m_list ? m_list->recordCount() : 0;
}

QStringList CachedListDataSource::fieldNames() const
{
    QStringList names;
    if (m_list)
        for (int i = 0; i < m_list->fieldCount(); ++i)
            names << m_list->field(i).name();
    return names;
}

QString CachedListDataSource::text(int row, int field) const
{
    // Amounts print as the report's totals do ("1 015,00"), never as the list keeps them.
    const QVariant v = m_list->field(field).valueAt(row);
    if (v.metaType() == QMetaType::fromType<corv::Decimal>())
        return decimalText(v.value<corv::Decimal>());
    return m_list->field(field).displayTextAt(row);
}

QVariant CachedListDataSource::value(int row, int field) const
{
    // The stored variant goes out unformatted, so a Decimal stays a Decimal here, unlike in
    // text().
    return m_list->field(field).valueAt(row);
}

} // namespace corv::report
