/*
 * Asks for the start and end dates of a new period and checks them, but creates nothing itself.
 * The caller passes a proposal through Propose, runs the dialog, and after Ok reads the dates from
 * dtpDate1 and dtpDate2. showEvent turns the proposal into field values, and btnOkClick lets the
 * dialog close only with dates that pass the check.
 */
#include "PeriodNew.h"

#include "common/MsgBox.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

constinit TGlobalWindow<TfrmPeriodNew> frmPeriodNew;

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
    setObjectName(QStringLiteral("frmPeriodNew"));
    setWindowTitle(QStringLiteral("Новый период"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    dtpDate1 = datePicker("dtpDate1");
    dtpDate2 = datePicker("dtpDate2");
    QLabel *label1 = corv::ui::buddyLabel(QStringLiteral("Начало"), dtpDate1, nullptr, "lbDate1");
    QLabel *label2 =
        corv::ui::buddyLabel(QStringLiteral("Окончание"), dtpDate2, nullptr, "lbDate2");

    btnOk = new QPushButton(corv::ui::OkCaption);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, corv::ui::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    lbProposal = new QLabel;
    lbProposal->setObjectName(QStringLiteral("lbProposal"));
    lbProposal->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(label1, dtpDate1);
    form->addRow(label2, dtpDate2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbProposal);
    layout->addLayout(form);
    layout->addSpacing(layout->spacing());
    layout->addLayout(buttons);
    lbProposal->setFixedWidth(corv::ui::scaled(300));
    // The dialog always takes the size its layout asks for and cannot be resized by hand. The
    // fixed label width gives the wrapped text a definite height, so the window fits either
    // proposal text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmPeriodNew::~TfrmPeriodNew() = default;

// Kept until the next call, so a later showing without a new Propose would offer the same dates
// again.
void TfrmPeriodNew::Propose(const PeriodDates &dates, const QDate &lastDate2)
{
    m_proposed = dates;
    m_lastDate2 = lastDate2;
}

void TfrmPeriodNew::showEvent(QShowEvent *event)
{
    // Both dates must be valid to be used; otherwise the month of Today() is offered. The text
    // depends on m_lastDate2 instead, so the caller has to pass the two consistently. The fields
    // are refilled at each showing, which discards dates typed earlier.
    const bool following = m_proposed.date1.isValid() && m_proposed.date2.isValid();
    const PeriodDates dates = following ? m_proposed : MonthOf(Today());
    lbProposal->setText(
        m_lastDate2.isValid()
            ? QStringLiteral("Последний период заканчивается %1. Предлагается следующий за "
                             "ним; даты можно изменить.")
                  .arg(QLocale().toString(m_lastDate2, QLocale::ShortFormat))
            : QStringLiteral("Предлагается текущий месяц; даты можно изменить."));
    dtpDate1->setDate(dates.date1);
    dtpDate2->setDate(dates.date2);
    dtpDate1->setFocus();
    QDialog::showEvent(event);
}

void TfrmPeriodNew::btnOkClick()
{
    // An empty text means the dates are acceptable. On a problem the dialog stays open with the
    // entered dates intact and the focus on the start. For a first period m_lastDate2 is invalid,
    // as there is no earlier period to compare with.
    const QString problem = CheckPeriodDates(dtpDate1->date(), dtpDate2->date(), m_lastDate2);
    if (!problem.isEmpty()) {
        MsgBox(problem, corv::ui::MB::IconError);
        dtpDate1->setFocus();
        return;
    }
    accept();
}
