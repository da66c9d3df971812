#pragma once

#include "BookSimple.h"

#include <QString>
#include <QVariant>

class QFrame;
class QLineEdit;
class QSplitter;
class QStandardItem;
class TfrmNewGroup;
struct ExchangePart;

namespace corv::data {
class TDBTreeView;
}

/**
 * The window of a directory whose records are sorted into groups: the group tree on the
 * left, the records of the selected group (or all records, in the plain view) on the right.
 * Made from the directory's settings, their groups part included. The record
 * machinery (dialog, copy, delete, sort, fast find, pick with acEnter and SelectedId) is the
 * flat window's; groups are stored as soon as the group dialog is confirmed.
 */
class TfrmBookTT : public TfrmBookSimple
{
    Q_OBJECT
public:
    TfrmBookTT(const BookSettings &settings, TfrmNewItem *itemForm, QWidget *parent = nullptr);
    ~TfrmBookTT() override;

    /** Document kind of the services' group query (0: every kind); set by callers. */
    int KindDocFilter = 0;

    // ---- data (cdsBook, inherited, is the record list with the parameter PAR_GR) ---------
    /** The groups of the tree: ID, PARENT_ID, NAME, LEVELI[, KINDDOC_ID]. */
    corv::data::CachedList *cdsBookGroup = nullptr;
    /** The same groups with FULLPATH, for the group combos of the dialogs. */
    corv::data::CachedList *cdsBookGroupLU = nullptr;
    /** Export and import of groups and of records. */
    corv::data::CachedList *cdsExportG = nullptr;
    corv::data::CachedList *cdsExportR = nullptr;
    /** The services' consumed goods as a third file; null for the other directories. */
    corv::data::CachedList *cdsExportU = nullptr;
    QString ExportUslTovFileName;

    // ---- widgets (ToolBar1 of the flat window is named ToolBar2 here) ---------------------
    QToolBar *ToolBar2 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QFrame *PanelLeft = nullptr;
    QFrame *PanelMain = nullptr;
    corv::data::TDBTreeView *DBTV = nullptr;
    /** Finds a group by a part of its name; Enter goes on to the next one. */
    QLineEdit *edTreeFind = nullptr;

    QAction *acTreeNew = nullptr;
    QAction *acTreeDelete = nullptr;
    QAction *acTreeRename = nullptr;
    QAction *acViewTree = nullptr;
    QAction *acViewPlain = nullptr;
    /** Moves the records selected in the grid into another group. */
    QAction *acMoveToGroup = nullptr;
    /** The group the next acMoveToGroup moves to without asking (tests); -1: ask. */
    int MoveTarget = -1;

    /** Whether the records of the selected group are shown (acViewTree checked). */
    bool ByGroups() const;
    void UpdateStatusBar() override;
    void ActionListUpdate() override;

    /** The records' codes in a drag from the grid to the tree. */
    static const QString RecordsMimeType;
    /** Moves the records `ids` into `group` after the group's own check; reloads. */
    void MoveRecords(const QList<int> &ids, int group);

public slots:
    void acTreeNewExecute();
    void acTreeDeleteExecute();
    void acTreeRenameExecute();
    /** acViewTree and acViewPlain. */
    void acViewTreeExecute();
    void acMoveToGroupExecute();
    /** With "с подгруппами" the search covers the selected group's whole branch. */
    void FrameFastFindbtnSearchClick() override;
    void acReloadExecute() override;
    /** Export and import of groups and records as two text files. */
    void acExportExecute() override;
    void acImportExecute() override;
    /** The user selected a group: its records are listed. */
    void DBTVChange();

protected:
    /** Why records may not go into `group` (services, products: a group of no kind). */
    virtual QString MoveRefusal(int group)
    {
        Q_UNUSED(group);
        return QString();
    }
    /** Runs first in every showing (the services set the group query's KINDDOC_ID here). */
    virtual void BeforeShow() {}
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void AfterAppend() override;
    void AfterRecordEdited() override;
    void AfterRecordStored() override;

private:
    /** The group dialog of the program. */
    TfrmNewGroup *GroupForm = nullptr;
    /**
     * The group table behind the group list: its updates, the group lookup (the name as the
     * full path) and the export of every group but the root.
     */
    void SetGroupTable(const QString &table);
    void ReopenLookups();
    /** The lists of an export or import: groups, records[, consumed goods]. */
    QList<corv::data::CachedList *> exchangeLists() const;
    /** Offers every column of each list in the two-file dialog, all chosen. */
    void offerFields();
    /** The files the dialog names, with the columns chosen there. */
    QList<ExchangePart> exchangeParts() const;
    /** The node that gathers groups cut off from the tree is selected. */
    bool RecoverySelected() const;
    /** Says why a group action does not apply to that node; true when it is selected. */
    bool RefuseOnRecovery();
    QAction *makeTreeAction(const char *name, const QString &caption, int icon);
    /** Codes of the records selected in the grid (the current one when none is). */
    QList<int> SelectedRecordIds() const;
    bool GridDragEvent(QEvent *event);
    bool TreeDropEvent(QEvent *event);
    QPoint m_dragStart;
    /** The group selected when the window last closed, selected again when it opens. */
    QVariant m_lastGroup;
};
