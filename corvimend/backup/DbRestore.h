#pragma once

#include "BusyDialog.h"
#include "common/GlobalPointer.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TfrmDbRestore;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmDbRestore> frmDbRestore;

/**
 * "Восстановить из копии": restores a backup into a new database (never over an existing
 * file), through the engine the program has open or the server of its database, with a
 * progress bar. The program goes on working with its own database.
 */
class TfrmDbRestore : public TBusyDialog
{
    Q_OBJECT
public:
    explicit TfrmDbRestore(const QString &iniPath, QWidget *parent = nullptr);
    ~TfrmDbRestore() override;

    /** The open dialog for the backup and the save dialog for the new file; tests answer them. */
    std::function<QString(const QString &suggested)> askBackup;
    std::function<QString(const QString &suggested)> askDatabase;

    QLineEdit *edBackupFile;
    QPushButton *btnSelectBackup;
    QLineEdit *edNewDatabase;
    QPushButton *btnSelectNew;
    QLabel *lbInfo;
    QProgressBar *ProgressBar;
    QPushButton *btnStart;
    QPushButton *btnClose;
    QPushButton *btnHelp;

public slots:
    void btnStartClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setBusy(bool busy);

    QString m_iniPath;

private:
    TGlobalPointer<TfrmDbRestore> m_global{frmDbRestore, this};
};
