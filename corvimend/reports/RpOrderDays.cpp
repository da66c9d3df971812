#include "RpOrderDays.h"

#include "ReportQueries.h"
#include "periods/PeriodRules.h"
#include "ui/Widgets.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmRpOrderDays::TfrmRpOrderDays(const char *objectName, const QString &repName, QWidget *parent)
    : TfrmRpBase(objectName, repName, QStringLiteral("_rep_kvit.htm"), parent)
{
    dtpDate1 = datePicker("dtpDate1", this);
    dtpDate2 = datePicker("dtpDate2", this);
    lblDate1 = corv::ui::buddyLabel(QStringLiteral("За период &с"), dtpDate1, this, "lblDate1");
    lblDate2 = corv::ui::buddyLabel(QStringLiteral("&по"), dtpDate2, this, "lblDate2");
    auto *row = new QHBoxLayout;
    row->addWidget(lblDate1);
    row->addWidget(dtpDate1);
    row->addSpacing(8);
    row->addWidget(lblDate2);
    row->addWidget(dtpDate2);
    row->addStretch(1);
    Body->addSpacing(6);
    Body->addLayout(row);
    Body->addSpacing(6);
}

void TfrmRpOrderDays::FormShow()
{
    // The current month, as the new period dialog offers it.
    const PeriodDates month = MonthOf(QDate::currentDate());
    dtpDate1->setDate(month.date1);
    dtpDate2->setDate(month.date2);
}

bool TfrmRpOrderDays::MakeRequest(ReportRequest &request)
{
    request = RequestFor(dtpDate1->date(), dtpDate2->date());
    return true;
}
