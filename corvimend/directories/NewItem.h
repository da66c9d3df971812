#pragma once

#include "DirectoryRules.h"

#include <QDialog>
#include <QList>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace corv::data {
class CachedList;
}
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
    /** Puts a widget into the editing area (row by row, below the heading). */
    void AddWidget(QWidget *widget);
    /** Remembers a widget to bind to `field` of BookDataSet on every show. */
    void BindOnShow(QWidget *widget, const QString &field);

    /** The required-field check: shows the message of MissingFieldsMessage() and says no. */
    bool CheckRequired(const QList<std::pair<QString, QString>> &fieldsAndLabels);

    /** Last changes to the record before it is posted (the operator's password). */
    virtual void PrepareRecord() {}
    /** After the base binding on show. */
    virtual void AfterShow() {}

    void showEvent(QShowEvent *event) override;

public:
    void done(int result) override;

private:
    QVBoxLayout *m_edits;
    QList<std::pair<QWidget *, QString>> m_bound;
};

/**
 * Explains a change the database refused in the database error window, shown modally
 * (a plain error box when that window does not exist).
 */
void ShowRefusedChange(const corv::db::DatabaseError &error);
