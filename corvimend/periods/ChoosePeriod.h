#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace corv::data {
class CachedList;
}

/**
 * "Выберите рабочий период": makes another working period current. Ok sets the period of the
 * session (GL) and the main window's status bar; the caller then reopens the document lists.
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

public slots:
    void btnOkClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};

/** The one period chooser of the run (set by its constructor). */
extern TfrmChoosePeriod *frmChoosePeriod;
