#pragma once

#include "OrderDay.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corv::db {
class Connection;
}

/**
 * "Принять оплату...": a payment of the current order, the debt proposed as its amount, cash or
 * card; a refund is taken back with its reason. The payment belongs to the current working
 * period, which must be open; the order itself may be of a closed one.
 */
class TfrmDocuPayment : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDocuPayment(QWidget *parent = nullptr);

    void Prepare(corv::db::Connection &db, int docuId, int operatorId, int periodId,
                 bool periodOpen);

    QLabel *lblOrder;
    QLineEdit *edSumma;
    QComboBox *cbKind;
    QCheckBox *chkRefund;
    QLineEdit *edReason;
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    void btnOkClick();

private:
    void refundToggled();

    corv::db::Connection *m_db = nullptr;
    orderday::OrderState m_order;
    orderday::Payment m_payment;
    bool m_periodOpen = false;
};
