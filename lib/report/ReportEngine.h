#pragma once

#include "ReportData.h"
#include "ReportModel.h"
#include "ReportPages.h"

#include <QDateTime>

namespace corv::report {

/**
 * Lays a template out over its data into pages of primitives. Bands that do not fit go to the
 * next page; page numbers and the page count are filled in a second pass over the pages.
 */
class ReportEngine
{
public:
    /** Moment printed by [DATE] and [TIME]; now when not set (tests fix it). */
    void setNow(const QDateTime &now) { m_now = now; }
    PreparedReport prepare(const ReportTemplate &tpl, const ReportData &data) const;

private:
    QDateTime m_now;
};

} // namespace corv::report
