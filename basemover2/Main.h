#pragma once

#include "Steps.h"
#include "db/Connection.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace basemover {

/** The converter's one window: choose and connect a database, see its step, run it. */
class TfrmMain : public QWidget
{
    Q_OBJECT
public:
    /** exeDir: the program's settings folder (corv::settingsDir()), where Corvimend.ini and the
        log lie and a server database's backup goes. */
    explicit TfrmMain(const QString &exeDir, QWidget *parent = nullptr);
    ~TfrmMain() override;

    /** The version of the connected database, or "<версия не определена>". */
    QString ReadVersion();
    void RefreshState();

    bool connected() const { return m_connected; }
    const tVerInfo *currentStep() const { return m_step; }
    corv::db::Connection &connection() { return m_db; }
    QString NetPassword() const { return m_netPassword; }
    QString IntPassword() const { return m_intPassword; }

    QRadioButton *rbLocal, *rbRemote, *rbRemoteInt;
    QWidget *PanelLocal, *PanelRemote, *PanelRemoteInt;
    QLineEdit *edLocalFilename;
    QPushButton *btnSelect;
    QLineEdit *edRemoteServer, *edRemoteFilename, *edRemoteLogin, *edRemotePassword;
    QPushButton *btnPasChange;
    QLineEdit *edRemoteIntServer, *edRemoteIntFilename, *edRemoteIntLogin, *edRemoteIntPassword;
    QPushButton *btnPasIntChange;
    QPushButton *btnConnect, *btnDisconnect;
    QPushButton *btnBackup, *btnRestore;
    QPlainTextEdit *memConInfo;
    QLabel *lbConvType;
    QPushButton *btnScript, *btnGo;
    QLabel *lbInfo;
    QProgressBar *ProgressBar;

public slots:
    void btnSelectClick();
    void btnPasChangeClick();
    void btnPasIntChangeClick();
    void btnConnectClick();
    void btnDisconnectClick();
    void btnBackupClick();
    void btnRestoreClick();
    void btnScriptClick();
    void btnGoClick();

public:
    /** The file choices of the backup buttons (file dialogs; tests replace them). An empty
     *  name cancels. */
    std::function<QString(const QString &suggested)> askBackupFile;
    std::function<QString(const QString &folder)> askRestoreSource;
    std::function<QString(const QString &folder)> askRestoreTarget;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void kindChanged();
    void setInfo(const QString &text);
    void showError(const QString &text);
    bool needsCompletion(const QString &version);
    bool backupBeforeRun();

    QString m_exeDir;
    bool m_shown = false;
    bool m_connected = false;
    /** The database whose conversion session has its backup: one backup per session. */
    QString m_backedUp;
    QString m_netPassword;
    QString m_intPassword;
    const tVerInfo *m_step = nullptr;
    corv::db::Connection m_db;
};

} // namespace basemover
