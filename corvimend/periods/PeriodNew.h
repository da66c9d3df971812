#pragma once

#include "PeriodRules.h"
#include "common/GlobalPointer.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;

class TfrmPeriodNew;
/** The one new period dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmPeriodNew> frmPeriodNew;

/**
 * "Новый период": the dates of a new period, shown before anything is created. The first
 * period of a database opens on the current month, a later one on the dates that follow the
 * last period (Propose); the operator may change them. Ok refuses a start after the end or
 * within the last period and keeps the dialog open.
 */
class TfrmPeriodNew : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPeriodNew(QWidget *parent = nullptr);
    ~TfrmPeriodNew() override;

    /** Today's date for the month offered; tests put the clock elsewhere. */
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    /**
     * The next showing offers `dates`, following a last period that ends `lastDate2`; invalid
     * dates (the first period) offer the current month.
     */
    void Propose(const PeriodDates &dates, const QDate &lastDate2);

    QLabel *lbProposal;
    QDateEdit *dtpDate1;
    QDateEdit *dtpDate2;
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    PeriodDates m_proposed;
    QDate m_lastDate2;

private:
    TGlobalPointer<TfrmPeriodNew> m_global{frmPeriodNew, this};
};
