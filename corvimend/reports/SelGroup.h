#pragma once

#include <QDialog>

class QPushButton;

namespace corv::data {
class CachedList;
class TDBTreeView;
} // namespace corv::data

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
};

/** The one group picker of the run (set by its constructor). */
extern TfrmSelGroup *frmSelGroup;
