#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmChooseOperator;
/** The one sign-in dialog of the run (held while it exists: TGlobalPointer). */
extern TfrmChooseOperator *frmChooseOperator;

/**
 * The sign-in dialog "Оператор": the operator is chosen from the list and the password typed
 * below it. Ok ends it only for a known operator with the right password, having filled GL
 * with the operator, role and rights (SignInOperator); anything else keeps it open.
 */
class TfrmChooseOperator : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChooseOperator(QWidget *parent = nullptr);
    ~TfrmChooseOperator() override;

    QListWidget *ListBox;
    QLabel *lbPassword;
    QLineEdit *edPassword;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    /** Shown instead of the password and Ok when the database has no operator at all. */
    QLabel *lbNoOperators;

public slots:
    /** Throws AppError when the list has no selected entry (an empty list). */
    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

private:
    TGlobalPointer<TfrmChooseOperator> m_global{frmChooseOperator, this};
};

/**
 * The sign-in step of the start-up: shows frmChooseOperator modally; true when it ended with
 * Ok. Throws AppError when the dialog was not created.
 */
bool ShowChooseOperator();
