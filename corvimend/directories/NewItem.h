#pragma once

#include "DirectoryRules.h"
#include "data/CachedList.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace corv::db {
class DatabaseError;
}

/**
 * The record dialog of the directories: edits the current record of BookDataSet, which the
 * owning window has put into insert or edit state, and closes with OK only once the record
 * is stored. A record the database refuses stays this dialog's own, with what was typed,
 * until it is stored or the dialog is cancelled; cancelling reverts it.
 */
class TfrmNewItem : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNewItem(QWidget *parent = nullptr);

    /** Set by the owning window. */
    corv::data::CachedList *BookDataSet = nullptr;
    /**
     * Groups of a tree directory (ID, FULLPATH) offered by the "Группа" combo; set by the
     * owning tree window.
     */
    corv::data::CachedList *GroupLookup = nullptr;

    /** Whether the record may be saved; the concrete check shows its own message. */
    virtual bool ValidateRecord() { return true; }

    QFrame *PanelMain;
    QLabel *Label1;
    QFrame *PanelBottom;
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    void btnOkClick();

protected:
    /** A label above a text edit bound to `field` (bound when the dialog is shown). */
    QLineEdit *AddEdit(const QString &label, const QString &name, const QString &field);
    /** Two labelled text edits side by side (the second "beside" the first). */
    std::pair<QLineEdit *, QLineEdit *> AddEditPair(const QString &label1, const QString &name1,
                                                    const QString &field1, const QString &label2,
                                                    const QString &name2, const QString &field2);
    /**
     * The "Группа" combo of a tree directory's record: the key field (GR_ID) chosen among
     * the FULLPATH texts of GroupLookup, bound when the dialog is shown.
     */
    QComboBox *AddGroupCombo(const QString &label = QStringLiteral("Группа"),
                             const QString &name = QStringLiteral("cbGroup"),
                             const QString &field = QStringLiteral("GR_ID"));
    /** Puts a widget into the editing area (row by row, below the heading). */
    void AddWidget(QWidget *widget);
    /** Remembers a widget to bind to `field` of BookDataSet on every show. */
    void BindOnShow(QWidget *widget, const QString &field);

    /** The required-field check: shows the message of MissingFieldsMessage() and says no. */
    bool CheckRequired(const QList<std::pair<QString, QString>> &fieldsAndLabels);
    /** Refuses a record (`what`: "Услуга") whose group GR_ID of `groupTable` has no kind of
     *  order, since no order would offer it (GroupKindRefusal). */
    bool CheckGroupKind(const QString &groupTable, const QString &what);

    /** Last changes to the record before it is posted (the operator's password). */
    virtual void PrepareRecord() {}
    /**
     * Stores the posted record (and whatever belongs to it) in one go; the refusal, if any.
     * By default applies BookDataSet. A refusal keeps the dialog open on this record.
     */
    virtual std::optional<corv::data::ApplyError> StoreRecord();
    /** After the base binding on show. */
    virtual void AfterShow() {}
    /**
     * Saves the checked record; true closes the dialog with OK. The base posts the record,
     * stores it (StoreRecord) and stays on it; a refusal is explained and keeps the dialog
     * open on the operator's values. A dialog of a row its caller posts only says yes.
     */
    virtual bool SaveRecord();

    /** Whether closing without saving reverts the record (not for a row the caller posts). */
    bool RevertOnCancel = true;

    void showEvent(QShowEvent *event) override;

public:
    void done(int result) override;

private:
    QVBoxLayout *m_edits;
    QList<std::pair<QWidget *, QString>> m_bound;
    QList<std::pair<QComboBox *, QString>> m_groupCombos;
};

/**
 * Explains a change the database refused in the database error window, shown modally
 * (a plain error box when that window does not exist).
 */
void ShowRefusedChange(const corv::db::DatabaseError &error);
