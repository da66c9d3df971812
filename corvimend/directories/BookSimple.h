#pragma once

#include "BookSettings.h"
#include "FrameFastFind.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;
class TfrmNewItem;

namespace corv::data {
class CachedList;
}

/**
 * The list window of a directory without groups, made from the directory's settings. Shown as a
 * maintenance window, or as a picker when the caller makes acEnter visible and reads SelectedId
 * after an OK result. Every change is stored at once; nothing stays pending after an action.
 */
class TfrmBookSimple : public QDialog
{
    Q_OBJECT
public:
    /** `itemForm` edits the records: it gets cdsBook and the heading of `settings`. */
    TfrmBookSimple(const BookSettings &settings, TfrmNewItem *itemForm, QWidget *parent = nullptr);
    ~TfrmBookSimple() override;

    const BookSettings &Settings() const { return m_settings; }
    TfrmNewItem *ItemForm = nullptr;
    /** The data module's list of the same table (null without a data module). */
    corv::data::CachedList *LookupDataSet() const { return m_lookup; }

    /** The ID picked with acEnter; read it only after an OK result. */
    int SelectedId = 0;

    // ---- data -------------------------------------------------------------------------
    corv::data::CachedList *cdsBook;
    /** Export and import (their own window); no persistent fields. */
    corv::data::CachedList *cdsExport;

    // ---- widgets ----------------------------------------------------------------------
    QToolBar *ToolBar1;
    QToolButton *btnSort;
    QMenu *popSort;
    QAction *miSort[FindFieldCount];
    TFrameFastFind *FrameFastFind;
    QTableView *DBG;
    QStatusBar *StatusBar;

    QAction *acAppend;
    QAction *acAppendCopy;
    QAction *acDelete;
    QAction *acEdit;
    QAction *acReload;
    QAction *acHelp;
    QAction *acEnter;
    QAction *acExport;
    QAction *acImport;
    QAction *acFastFind;

    /** Code of a new record: largest code of the table + 1, 1 for an empty table. */
    int NextCode();
    virtual void UpdateStatusBar();
    /** Enabled state of the actions (the platform's action update). */
    virtual void ActionListUpdate();
    /** Whether records may be changed: always as a maintenance window; when picking, only
     *  with the right to the directories. */
    bool MayChange() const;

    /**
     * Whether an export or import runs: then every action is disabled and the window does not
     * close, so that nothing takes the lists from under it.
     */
    bool IsExchanging() const { return m_exchanging; }
    void SetExchanging(bool on);

    /**
     * Opens a directory's help topic; the main window installs its help routine here.
     * Without one F1 does nothing.
     */
    static std::function<void(QWidget *, const QString &)> HelpRoutine;

public slots:
    void acAppendExecute();
    void acAppendCopyExecute();
    void acDeleteExecute();
    void acEditExecute();
    virtual void acReloadExecute();
    void acHelpExecute();
    void acEnterExecute();
    void acFastFindExecute();
    /** Export and import of the directory's records as a text file. */
    virtual void acExportExecute();
    virtual void acImportExecute();
    /** Sort item `index` (from 0) is chosen: the list is ordered by its field. */
    void miSort1Click(int index);
    virtual void FrameFastFindbtnSearchClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    /** A new record was appended (not copied), before it gets its code. */
    virtual void AfterAppend() {}
    /** The record dialog stored an edited record. */
    virtual void AfterRecordEdited() {}
    /** A record was stored or deleted (the dialog saved it, or the delete went through). */
    virtual void AfterRecordStored() {}
    /** Why the current record may not be deleted (what uses it, what to do); empty: it may. */
    virtual QString DeleteRefusal() { return QString(); }

private:
    BookSettings m_settings;
    corv::data::CachedList *m_lookup = nullptr;
    bool m_exchanging = false;
    QAction *makeAction(const QString &name, const QString &caption, const QKeySequence &key,
                        int icon);
    /** Shows the record dialog on a record just put into insert state. */
    void ShowNewRecord();
    int CheckedSort() const;
    /** Sort item `i` (from 0), empty past the directory's last. */
    SortSetting Sort(int i) const { return m_settings.sorts.value(i); }
};
