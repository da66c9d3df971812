/*
 * Turns the choice made in a report's period frame into the first and last day of the period,
 * reading only the fields of the chosen mode.
 */
#include "ReportPeriod.h"

QDate reportPeriodStart(const ReportPeriodChoice &c)
{
    switch (c.mode) {
    case ReportPeriodMode::CurrentPeriod:
        return c.current1;
    case ReportPeriodMode::Day:
        return c.day;
    case ReportPeriodMode::Month:
        return QDate(c.monthYear, c.month, 1);
    case ReportPeriodMode::Quarter:
        // Quarters count from 0, so quarter 2 starts in month 3*2+1 = 7, July.
        return QDate(c.quarterYear, 3 * c.quarter + 1, 1);
    case ReportPeriodMode::Range:
        return c.custom1;
    }
    return {};
}

QDate reportPeriodEnd(const ReportPeriodChoice &c)
{
    switch (c.mode) {
    case ReportPeriodMode::CurrentPeriod:
        return c.current2;
    case ReportPeriodMode::Day:
        return c.day;
    case ReportPeriodMode::Month: {
        const QDate first(c.monthYear, c.month, 1);
        return first.addDays(first.daysInMonth() - 1);
    }
    case ReportPeriodMode::Quarter: {
        // Starts from the quarter's last month: quarter 2 gives 3*2+3 = 9, so the period ends on
        // 30 September.
        const QDate first(c.quarterYear, 3 * c.quarter + 3, 1);
        return first.addDays(first.daysInMonth() - 1);
    }
    case ReportPeriodMode::Range:
        return c.custom2;
    }
    return {};
}
