#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmErrorMes;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TfrmErrorMes *frmErrorMes;

/** The general error window: the text of an error that is not the database's. */
class TfrmErrorMes : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmErrorMes(QWidget *parent = nullptr);
    ~TfrmErrorMes() override;

    /** Stores the error's text; the window shows it when it is next shown. */
    void SetError(const QString &text) { m_errorText = text; }
    const QString &ErrorText() const { return m_errorText; }

    QLabel *imgError;
    QPlainTextEdit *MemoMes;
    QPushButton *btnOk;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_errorText;

private:
    TGlobalPointer<TfrmErrorMes> m_global{frmErrorMes, this};
};
