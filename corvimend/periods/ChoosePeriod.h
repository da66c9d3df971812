#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;

namespace corv::data {
class CachedList;
}

class TfrmChoosePeriod;
/** The one period chooser of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmChoosePeriod> frmChoosePeriod;

/**
 * "Выберите рабочий период": makes another working period current. Ok sets the period of the
 * session (GL) and runs AfterChoose (the main window's status bar); the caller then reopens the
 * document lists.
 */
class TfrmChoosePeriod : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChoosePeriod(QWidget *parent = nullptr);
    ~TfrmChoosePeriod() override;

    corv::data::CachedList *cdsRPeriod;
    QTableView *DBG;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnHelp;
    /** Runs when Ok has made a period current, before the dialog closes. */
    std::function<void()> AfterChoose;

public slots:
    void btnOkClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

private:
    TGlobalPointer<TfrmChoosePeriod> m_global{frmChoosePeriod, this};
};
