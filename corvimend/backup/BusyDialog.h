#pragma once

#include <QCloseEvent>
#include <QDialog>
#include <QWidget>
#include <initializer_list>

/**
 * A dialog that runs one long piece of work: while it is busy it neither closes nor takes the
 * controls it names, and it tells whether the last run succeeded.
 */
class TBusyDialog : public QDialog
{
public:
    using QDialog::QDialog;

    /** Whether the last run succeeded. */
    bool Succeeded() const { return m_succeeded; }

protected:
    /** Marks the dialog busy or idle and disables or enables `controls` with it. */
    void markBusy(bool busy, std::initializer_list<QWidget *> controls)
    {
        m_busy = busy;
        for (QWidget *w : controls)
            w->setEnabled(!busy);
    }

    void closeEvent(QCloseEvent *event) override
    {
        if (m_busy) {
            event->ignore();
            return;
        }
        QDialog::closeEvent(event);
    }

    void reject() override
    {
        if (!m_busy)
            QDialog::reject();
    }

    bool m_succeeded = false;

private:
    bool m_busy = false;
};
