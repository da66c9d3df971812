#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>

class QPushButton;
class QTableView;

namespace corv::data {
class CachedList;
class TDBTreeView;
} // namespace corv::data

class TfrmSelTovar;
/** The one goods picker of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmSelTovar> frmSelTovar;

/**
 * Picks one goods item: the goods group tree on the left, the goods of the selected group on
 * the right. Created once; SelectedTovarId and StartGroupId carry the choice in and out.
 */
class TfrmSelTovar : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelTovar(QWidget *parent = nullptr);
    ~TfrmSelTovar() override;

    /** The goods item shown selected; afterwards the one the user selected (0: none). */
    int SelectedTovarId = 0;
    /** The group the tree opens at. */
    int StartGroupId = 0;

    corv::data::CachedList *cdsGroups;
    corv::data::CachedList *cdsTovar;
    corv::data::TDBTreeView *DBTV;
    QTableView *DBGrid;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /** Shows the goods of the tree's current group. */
    void DBTVChange();

private:
    TGlobalPointer<TfrmSelTovar> m_global{frmSelTovar, this};
};
