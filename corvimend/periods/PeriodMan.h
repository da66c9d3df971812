#pragma once

#include "common/GlobalPointer.h"
#include "session/Rights.h"

#include <QDialog>

class QAction;
class QTableView;
class QToolBar;

namespace corv::data {
class CachedList;
}

class TfrmPeriodMan;
/** The one period manager of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmPeriodMan> frmPeriodMan;

/**
 * "Управление рабочими периодами": creates, closes, reopens and deletes working periods.
 * It changes the session's period state as its actions say, never the current period
 * (deleting the current one leaves none), and does not reload the journal's lists.
 */
class TfrmPeriodMan : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPeriodMan(QWidget *parent = nullptr);
    ~TfrmPeriodMan() override;

    corv::data::CachedList *cdsRPeriod;
    QToolBar *ToolBar1;
    QTableView *DBG;

    QAction *acPeriodClose;
    QAction *acPeriodOpen;
    QAction *acPeriodNew;
    QAction *acPeriodDelete;
    QAction *acPeriodReload;
    QAction *acHelp;

public slots:
    void acPeriodCloseExecute();
    void acPeriodOpenExecute();
    void acPeriodNewExecute();
    void acPeriodDeleteExecute();
    void acPeriodReloadExecute();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /** ID of the selected period; invalid when the list is empty. */
    QVariant selectedId() const;
    /** The administrative actions enabled for the signed-in operator, or saying why not. */
    void applyRights();
    /** Tells the operator why `action` is not theirs; false when it is. */
    bool refused(AdminAction action);

private:
    TGlobalPointer<TfrmPeriodMan> m_global{frmPeriodMan, this};
};
