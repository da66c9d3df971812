#pragma once

#include "common/GlobalPointer.h"
#include "notify/NotifyOutbox.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace corv::db {
class Connection;
}

class TfrmNotifications;
/** The one outbox window of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNotifications> frmNotifications;

/**
 * "Уведомления": the messages to customers with their state, filtered by state, channel,
 * period and order; a failed or cancelled one is sent again, a waiting or failed one
 * cancelled. Operators who see orders see the list; those who edit orders change it.
 */
class TfrmNotifications : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNotifications(QWidget *parent = nullptr);
    ~TfrmNotifications() override;

    /** Reads the list on `db` with the filters as they stand. */
    void Prepare(corv::db::Connection &db);

    /** The filters as the controls give them. */
    notify::OutboxFilter Filter() const;
    /** The message of the grid's current row, 0 for none. */
    int CurrentId() const;

    QComboBox *cbState;
    QComboBox *cbChannel;
    QDateEdit *edDateFrom;
    QDateEdit *edDateTo;
    QLineEdit *edNumber;
    QPushButton *btnRefresh;
    QTableWidget *DBGOutbox;
    QLabel *lbCount;
    QPushButton *btnResend;
    QPushButton *btnCancelMessage;
    QPushButton *btnClose;
    QToolButton *BitBtn1;

public slots:
    /** Reads the list again, keeping the current message where it still shows. */
    void Refresh();
    void btnResendClick();
    void btnCancelMessageClick();

private:
    void fill(const QList<notify::OutboxRow> &rows, int keepId);
    void updateButtons();
    /** Runs a change of the current message; a refusal is told, the list read again. */
    void change(QString (*rule)(corv::db::Connection &, int));

    corv::db::Connection *m_db = nullptr;
    QList<notify::OutboxRow> m_rows;
    TGlobalPointer<TfrmNotifications> m_global{frmNotifications, this};
};
