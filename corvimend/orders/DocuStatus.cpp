/*
 * Moves an order to another status in a modal dialog. Prepare must run before exec: it keeps the
 * connection and the operator, reads the order and preselects a status. OK reads the order again,
 * lets Classify decide whether the move is refused, needs a confirmation or goes straight on, asks
 * about a remaining debt when the order is issued, and only then calls RecordStatus. Positions in
 * the status box serve as the status numbers themselves, so the order of StatusNames() must match
 * them.
 */
#include "DocuStatus.h"

#include "common/MsgBox.h"
#include "help/HelpContext.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace MB = corv::ui::MB;
using namespace orderday;

TfrmDocuStatus::TfrmDocuStatus(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDocuStatus"));
    setWindowTitle(QStringLiteral("Статус квитанции"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lblCurrent = new QLabel;
    lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    cbStatus = new QComboBox;
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->addItems(StatusNames());
    QLabel *label =
        corv::ui::buddyLabel(QStringLiteral("Новый статус"), cbStatus, nullptr, "lbStatus");

    btnOk = new QPushButton(corv::ui::OkCaption);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, corv::ui::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this,
            corv::ui::guarded([this] { HelpContext(this, QStringLiteral("_docum_day.htm")); }));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Текущий статус:"), lblCurrent);
    form->addRow(label, cbStatus);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(layout->spacing());
    layout->addLayout(buttons);
    setMinimumWidth(corv::ui::scaled(300));
}

void TfrmDocuStatus::Prepare(corv::db::Connection &db, int docuId, int operatorId)
{
    m_db = &db;
    m_operatorId = operatorId;
    m_order = ReadOrder(db, docuId);
    lblCurrent->setText(StatusName(m_order.status));
    // Below Issued the next status is proposed, n + 1 for n; from Issued on the current one stays
    // selected, so the proposal never steps past Issued by itself.
    cbStatus->setCurrentIndex(m_order.status < Issued ? m_order.status + 1 : m_order.status);
    cbStatus->setFocus();
}

void TfrmDocuStatus::btnOkClick()
{
    if (!m_db)
        return;
    const int to = cbStatus->currentIndex();
    // Read again: another workstation may have moved or paid the order meanwhile.
    m_order = ReadOrder(*m_db, m_order.id);
    // The label follows the fresh reading, so it agrees with the messages below and stays right if
    // the dialog remains open; the operator's choice in the box is left alone.
    lblCurrent->setText(StatusName(m_order.status));
    switch (Classify(m_order.status, to)) {
    case Move::Refused:
        MsgBox(RefusedMoveText(m_order.status, to), MB::IconError);
        return;
    case Move::Back:
        // Any answer but Yes returns with nothing recorded and the dialog still open.
        if (MsgBox(BackQuestion(m_order.status, to), MB::YesNo | MB::IconQuestion) != MB::ResultYes)
            return;
        break;
    case Move::Forward:
        break;
    }
    // The debt is the one just read. The question comes only for a move to Issued with a debt
    // above zero: 200 owed asks, 0 or an overpayment does not, and Yes lets the order go with its
    // debt.
    if (to == Issued && m_order.debt > corv::Decimal() &&
        MsgBox(DebtQuestion(m_order.debt), MB::YesNo | MB::IconWarning) != MB::ResultYes)
        return;
    // If this throws, accept() is not reached and the caller does not see a change.
    RecordStatus(*m_db, m_order.id, to, m_operatorId);
    accept();
}
