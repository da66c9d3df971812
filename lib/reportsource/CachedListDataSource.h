#pragma once

#include "report/ReportData.h"

namespace corv::data {
class CachedList;
}

namespace corv::report {

/** Data source over a cached list: its fields and their display texts. */
class CachedListDataSource : public ReportDataSource
{
public:
    explicit CachedListDataSource(const corv::data::CachedList *list = nullptr) : m_list(list) {}
    void setList(const corv::data::CachedList *list) { m_list = list; }
    int rowCount() const override;
    QStringList fieldNames() const override;
    QString text(int row, int field) const override;
    QVariant value(int row, int field) const override;

private:
    const corv::data::CachedList *m_list;
};

} // namespace corv::report
