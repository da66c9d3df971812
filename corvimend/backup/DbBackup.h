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

class TfrmDbBackup;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmDbBackup> frmDbBackup;

/**
 * "Резервная копия базы данных": a backup of the database the program has open, through the
 * engine that has it open (a local file needs no closing), with a progress bar. The file is
 * offered from the settings with the date in its name.
 */
class TfrmDbBackup : public TBusyDialog
{
    Q_OBJECT
public:
    explicit TfrmDbBackup(const QString &iniPath, QWidget *parent = nullptr);
    ~TfrmDbBackup() override;

    /** The save dialog of "..."; tests answer it. Returns the chosen file or empty. */
    std::function<QString(const QString &suggested)> askFile;

    QLabel *lbDatabase;
    QLineEdit *edFile;
    QPushButton *btnSelect;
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
    TGlobalPointer<TfrmDbBackup> m_global{frmDbBackup, this};
};

/**
 * Shows a failed backup's or restore's message: the Russian headline, the engine's text under
 * the details of the database error window.
 */
void ShowBackupFailure(const QString &message);
