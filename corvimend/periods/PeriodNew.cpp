#include "PeriodNew.h"

#include "PeriodRules.h"
#include "common/MsgBox.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPeriodNew *frmPeriodNew = nullptr;

namespace {

QDateEdit *datePicker(const char *name)
{
    auto *edit = new QDateEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

TfrmPeriodNew::TfrmPeriodNew(QWidget *parent) : QDialog(parent)
{
    if (!frmPeriodNew)
        frmPeriodNew = this;
    setObjectName(QStringLiteral("frmPeriodNew"));
    setWindowTitle(QStringLiteral("Новый период"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    dtpDate1 = datePicker("dtpDate1");
    dtpDate2 = datePicker("dtpDate2");
    QLabel *label1 = corv::ui::buddyLabel(QStringLiteral("Начало"), dtpDate1, nullptr, "lbDate1");
    QLabel *label2 =
        corv::ui::buddyLabel(QStringLiteral("Окончание"), dtpDate2, nullptr, "lbDate2");

    btnOk = new QPushButton(QStringLiteral("Ok"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, corv::ui::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(label1, dtpDate1);
    form->addRow(label2, dtpDate2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(layout->spacing());
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(corv::ui::scaled(260), 0)));
}

TfrmPeriodNew::~TfrmPeriodNew()
{
    if (frmPeriodNew == this)
        frmPeriodNew = nullptr;
}

void TfrmPeriodNew::showEvent(QShowEvent *event)
{
    const PeriodDates month = MonthOf(Today());
    dtpDate1->setDate(month.date1);
    dtpDate2->setDate(month.date2);
    dtpDate1->setFocus();
    QDialog::showEvent(event);
}

void TfrmPeriodNew::btnOkClick()
{
    const QString problem = CheckPeriodDates(dtpDate1->date(), dtpDate2->date());
    if (!problem.isEmpty()) {
        MsgBox(problem, corv::ui::MB::IconError);
        dtpDate1->setFocus();
        return;
    }
    accept();
}
