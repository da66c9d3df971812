#pragma once

#include "AuditLog.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace corv::db {
class Connection;
}

/**
 * "История изменений" of a repair order: what the audit log holds of the order and its lines,
 * oldest first, with the moment and who made each change. Read-only.
 */
class TfrmDocuHistory : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDocuHistory(QWidget *parent = nullptr);

    /** Reads the history of order `docuId` (`title` names it) and fills the grid. */
    void Load(corv::db::Connection &db, int docuId, const QString &title);

    QLabel *lbDocu;
    QTableWidget *DBGHistory;
    QPushButton *btnClose;

protected:
    void showEvent(QShowEvent *event) override;
};
