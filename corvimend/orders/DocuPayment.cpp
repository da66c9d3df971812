/*
 * Takes a payment or a refund for one order in a modal dialog. The caller runs Prepare before
 * exec: it reads the order, starts a fresh payment for the given operator and period, and proposes
 * the debt as the amount. OK turns the typed text into a signed amount, passes the whole payment
 * through CheckPayment and writes it with RecordPayment. Until that call m_payment is only a
 * draft, whose amount, kind and reason are filled again at each accepted entry of a sum. The
 * dialog ends as accepted only after the write, which is the caller's cue to read the order again.
 */
#include "DocuPayment.h"

#include "common/MsgBox.h"
#include "common/RoutsFormat.h"
#include "help/HelpContext.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace MB = corv::ui::MB;
using corv::Decimal;
using namespace orderday;

TfrmDocuPayment::TfrmDocuPayment(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDocuPayment"));
    setWindowTitle(QStringLiteral("Оплата квитанции"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The widgets are created without a parent; they become children of the dialog when the form
    // and the button row are added to its layout below.
    lblOrder = new QLabel;
    lblOrder->setObjectName(QStringLiteral("lblOrder"));
    lblOrder->setWordWrap(true);
    edSumma = new QLineEdit;
    edSumma->setObjectName(QStringLiteral("edSumma"));
    cbKind = new QComboBox;
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->addItems(PaymentKinds());
    chkRefund = new QCheckBox(QStringLiteral("Возврат денег заказчику"));
    chkRefund->setObjectName(QStringLiteral("chkRefund"));
    edReason = new QLineEdit;
    edReason->setObjectName(QStringLiteral("edReason"));
    edReason->setMaxLength(100);
    QLabel *lbSumma = corv::ui::buddyLabel(QStringLiteral("Сумма"), edSumma, nullptr, "lbSumma");
    QLabel *lbKind = corv::ui::buddyLabel(QStringLiteral("Вид оплаты"), cbKind, nullptr, "lbKind");
    QLabel *lbReason =
        corv::ui::buddyLabel(QStringLiteral("Причина возврата"), edReason, nullptr, "lbReason");
    connect(chkRefund, &QCheckBox::toggled, this, corv::ui::guarded([this] { refundToggled(); }));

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
    form->addRow(lblOrder);
    form->addRow(lbSumma, edSumma);
    form->addRow(lbKind, cbKind);
    form->addRow(chkRefund);
    form->addRow(lbReason, edReason);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(layout->spacing());
    layout->addLayout(buttons);
    setMinimumWidth(corv::ui::scaled(360));
    // No toggled signal has come yet, so the reason field is matched to the unchecked box by hand.
    refundToggled();
}

void TfrmDocuPayment::Prepare(corv::db::Connection &db, int docuId, int operatorId, int periodId,
                              bool periodOpen)
{
    // Only the address is kept: the connection must outlive the dialog's use of it.
    m_db = &db;
    m_periodOpen = periodOpen;
    m_order = ReadOrder(db, docuId);
    m_payment = Payment{};
    m_payment.docuId = docuId;
    m_payment.operatorId = operatorId;
    m_payment.periodId = periodId;
    lblOrder->setText(QStringLiteral("К оплате: %1, получено: %2, долг: %3")
                          .arg(FormatMoney(m_order.totalWotkl), FormatMoney(m_order.received),
                               FormatMoney(m_order.debt)));
    chkRefund->setChecked(false);
    edReason->clear();
    cbKind->setCurrentIndex(0);
    // A debt of 150 is proposed as the amount; a debt of 0 or -20 leaves the field empty.
    edSumma->setText(m_order.debt > Decimal() ? FormatMoney(m_order.debt) : QString());
    edSumma->selectAll();
    edSumma->setFocus();
}

void TfrmDocuPayment::refundToggled()
{
    edReason->setEnabled(chkRefund->isChecked());
}

void TfrmDocuPayment::btnOkClick()
{
    if (!m_db)
        return;
    Decimal summa;
    // The sign comes from the refund box, so a typed minus is refused. An amount that money()
    // would change is refused rather than silently rounded: 10.50 passes, 10.005 does not. Zero
    // passes here and goes on to CheckPayment.
    if (!Decimal::parse(edSumma->text(), &summa) || summa < Decimal() ||
        !(corv::money(summa) == summa)) {
        MsgBox(QStringLiteral("Сумма — положительное число с точностью до копейки."),
               MB::IconError);
        edSumma->setFocus();
        return;
    }
    // A refund travels as a negative amount: 500 with the box checked becomes -500.
    m_payment.summa = chkRefund->isChecked() ? -summa : summa;
    // The displayed text is itself the value passed on, so rewording an entry of PaymentKinds()
    // changes the kind in new payments too.
    m_payment.kind = cbKind->currentText();
    // Unchecking the box disables the reason but keeps its text, so it is dropped here for an
    // ordinary payment.
    m_payment.reason = chkRefund->isChecked() ? edReason->text() : QString();
    const QString problem = CheckPayment(m_payment, m_periodOpen);
    if (!problem.isEmpty()) {
        MsgBox(problem, MB::IconError);
        (m_payment.summa.isZero() ? edSumma : edReason)->setFocus();
        return;
    }
    // An exception here skips accept(), so the dialog stays open with what was typed.
    RecordPayment(*m_db, m_payment);
    accept();
}
