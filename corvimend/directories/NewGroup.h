#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TfrmNewGroup;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewGroup> frmNewGroup;

/**
 * The group dialog of the tree directories, on the current row of the window's group list
 * (GroupDataSet). It stores the group itself when confirmed; a group the database refuses
 * stays open with what was typed. A group may not hang under itself or one of its own
 * subgroups. The root group (PARENT_ID -1) keeps its name and place.
 */
class TfrmNewGroup : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewGroup(QWidget *parent = nullptr);

    /** Whether the document kind is offered (services and products). */
    bool ShowKindDoc = false;
    /** The edited group list (the window's cdsBookGroup); BookDataSet is the same list. */
    corv::data::CachedList *GroupDataSet = nullptr;
    /** Every group of the directory with FULLPATH (the window's cdsBookGroupLU). */
    corv::data::CachedList *DataSourceGroup = nullptr;

    /** Binds the dialog to a window's lists; each tree window does this when shown. */
    void Bind(corv::data::CachedList *groups, corv::data::CachedList *groupsLU, bool showKindDoc);

    bool ValidateRecord() override;

    QLineEdit *edName;
    QComboBox *cbGroup;
    QLabel *lbKinddoc;
    QComboBox *cbKinddoc;

protected:
    void AfterShow() override;

private:
    TGlobalPointer<TfrmNewGroup> m_global{frmNewGroup, this};
};
