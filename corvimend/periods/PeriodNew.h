#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

class QDateEdit;
class QPushButton;

/**
 * "Новый период": the dates of the first period of a database. It opens on the current
 * month; Ok refuses a start after the end and keeps the dialog open.
 */
class TfrmPeriodNew : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPeriodNew(QWidget *parent = nullptr);
    ~TfrmPeriodNew() override;

    /** Today's date for the month offered; tests put the clock elsewhere. */
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    QDateEdit *dtpDate1;
    QDateEdit *dtpDate2;
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;
};

/** The one new period dialog of the run (set by its constructor). */
extern TfrmPeriodNew *frmPeriodNew;
