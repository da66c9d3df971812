#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>

class QPushButton;

namespace corv::data {
class CachedList;
class TDBTreeView;
} // namespace corv::data

class TfrmSelGroup;
/** The one group picker of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmSelGroup> frmSelGroup;

/** Picks one goods group in the group tree; SelectedGroupId carries the choice in and out. */
class TfrmSelGroup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelGroup(QWidget *parent = nullptr);
    ~TfrmSelGroup() override;

    int SelectedGroupId = 0;

    corv::data::CachedList *cdsGroups;
    corv::data::TDBTreeView *DBTV;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TGlobalPointer<TfrmSelGroup> m_global{frmSelGroup, this};
};
