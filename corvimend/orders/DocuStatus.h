#pragma once

#include "OrderDay.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace corv::db {
class Connection;
}

/**
 * "Изменить статус...": moves a repair order one step forward, or back once the operator
 * agrees; "Выдан" with a debt only when the operator confirms it. The journal and the order
 * editor both open it on their current order.
 */
class TfrmDocuStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDocuStatus(QWidget *parent = nullptr);

    /** Reads the order and offers its next status; throws corv::AppError when it is gone. */
    void Prepare(corv::db::Connection &db, int docuId, int operatorId);

    QLabel *lblCurrent;
    QComboBox *cbStatus;
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    /** Checks the move, asks what needs asking, records it and closes. */
    void btnOkClick();

private:
    corv::db::Connection *m_db = nullptr;
    orderday::OrderState m_order;
    int m_operatorId = 0;
};
