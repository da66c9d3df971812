#pragma once

#include <QDate>

/** How the period frame of the report dialogs chooses its dates. */
enum class ReportPeriodMode { CurrentPeriod, Day, Month, Quarter, Range };

/** Everything the period frame shows; only the fields of the chosen mode count. */
struct ReportPeriodChoice
{
    ReportPeriodMode mode = ReportPeriodMode::CurrentPeriod;
    QDate current1, current2; // the working period
    QDate day;
    int month = 1; // 1..12
    int monthYear = 2000;
    int quarter = 0; // 0..3
    int quarterYear = 2000;
    QDate custom1, custom2;
};

/** First day of the chosen period. */
QDate reportPeriodStart(const ReportPeriodChoice &choice);
/** Last day of the chosen period; a range may end before it starts (the report is empty). */
QDate reportPeriodEnd(const ReportPeriodChoice &choice);
