/*
 * The converter's main window: it connects to a local, network or internet database, backs it up,
 * restores a copy into a new file and runs the conversion. The first showing loads the settings;
 * connecting opens m_db, and RefreshState then picks m_step and enables the buttons that fit.
 * btnGoClick makes sure of a backup and hands the step to the conversion, whose hooks feed the
 * info label, the progress bar and the error window. The handlers share m_connected, m_step and
 * m_backedUp, which have to follow the real state of m_db. The passwords live in members, while
 * the edits show asterisks.
 */
#include "Main.h"

#include "ChangePassword.h"
#include "Conversion.h"
#include "Error.h"
#include "PasswordScrambler.h"
#include "RoutsLog.h"
#include "RunBackup.h"
#include "Script.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "db/Backup.h"
#include "db/ConnectFailure.h"
#include "db/DatabasePassword.h"
#include "ui/Guarded.h"
#include "ui/MessageBox.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace corv::ui;

namespace basemover {

namespace {

const QString ApplicationTitle = QStringLiteral("TL-MARVO Конвертор");
// Stands in for the version when P_VERSION gives none, on screen and also as the argument that
// RefreshState passes to FindStep and IsLastVersion.
const QString VersionUnknown = QStringLiteral("<версия не определена>");

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

/** A server panel: four labelled edits and the password button. */
QWidget *serverPanel(QWidget *parent, const char *name, QLineEdit *edits[4], const char *names[4],
                     QPushButton **change, const char *changeName)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    auto *form = new QFormLayout(panel);
    form->setContentsMargins(0, 0, 0, 0);
    const QString labels[4] = {QStringLiteral("Сервер"), QStringLiteral("Файл базы данных"),
                               QStringLiteral("Логин"), QStringLiteral("Пароль")};
    // The order is fixed as server, file, login, password. The callers' name arrays and their
    // reading of edits[] after the call rely on it.
    for (int i = 0; i < 4; ++i) {
        edits[i] = edit(panel, names[i]);
        auto *label = corv::ui::buddyLabel(labels[i], edits[i], panel);
        if (i == 3) {
            // This edit shows asterisks in place of the password, so typing into it would change
            // nothing; the button beside it is the way to set a new one.
            edits[i]->setReadOnly(true);
            *change = button(panel, QStringLiteral("Изменить"), changeName);
            auto *row = new QHBoxLayout;
            row->addWidget(edits[i]);
            row->addWidget(*change);
            form->addRow(label, row);
        } else {
            form->addRow(label, edits[i]);
        }
    }
    return panel;
}

} // namespace

TfrmMain::TfrmMain(const QString &exeDir, QWidget *parent) : QWidget(parent), m_exeDir(exeDir)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Corvimend Конвертор базы данных"));

    auto *gbBase = new QGroupBox(QStringLiteral("База данных"), this);
    rbLocal = new QRadioButton(QStringLiteral("Локальная"), gbBase);
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    rbLocal->setChecked(true);
    rbRemote = new QRadioButton(QStringLiteral("Удаленная (локальная сеть)"), gbBase);
    rbRemote->setObjectName(QStringLiteral("rbRemote"));
    rbRemoteInt = new QRadioButton(QStringLiteral("Удаленная (интернет)"), gbBase);
    rbRemoteInt->setObjectName(QStringLiteral("rbRemoteInt"));

    PanelLocal = new QWidget(gbBase);
    PanelLocal->setObjectName(QStringLiteral("PanelLocal"));
    auto *localLayout = new QHBoxLayout(PanelLocal);
    localLayout->setContentsMargins(0, 0, 0, 0);
    edLocalFilename = edit(PanelLocal, "edLocalFilename");
    auto *lbLocal =
        corv::ui::buddyLabel(QStringLiteral("Файл базы данных"), edLocalFilename, PanelLocal);
    btnSelect = button(PanelLocal, QStringLiteral("..."), "btnSelect");
    btnSelect->setToolTip(QStringLiteral("Выбрать файл базы данных"));
    localLayout->addWidget(lbLocal);
    localLayout->addWidget(edLocalFilename);
    localLayout->addWidget(btnSelect);

    // Filled by serverPanel and copied into the members below. The array is local, but the edits
    // belong to the panel and live as long as it does.
    QLineEdit *remote[4];
    const char *remoteNames[4] = {"edRemoteServer", "edRemoteFilename", "edRemoteLogin",
                                  "edRemotePassword"};
    PanelRemote =
        serverPanel(gbBase, "PanelRemote", remote, remoteNames, &btnPasChange, "btnPasChange");
    edRemoteServer = remote[0];
    edRemoteFilename = remote[1];
    edRemoteLogin = remote[2];
    edRemotePassword = remote[3];
    QLineEdit *internet[4];
    const char *internetNames[4] = {"edRemoteIntServer", "edRemoteIntFilename", "edRemoteIntLogin",
                                    "edRemoteIntPassword"};
    PanelRemoteInt = serverPanel(gbBase, "PanelRemoteInt", internet, internetNames,
                                 &btnPasIntChange, "btnPasIntChange");
    edRemoteIntServer = internet[0];
    edRemoteIntFilename = internet[1];
    edRemoteIntLogin = internet[2];
    edRemoteIntPassword = internet[3];

    btnConnect = button(gbBase, QStringLiteral("Подключиться"), "btnConnect");
    btnDisconnect = button(gbBase, QStringLiteral("Отключиться"), "btnDisconnect");
    btnBackup = button(gbBase, QStringLiteral("Резервная копия..."), "btnBackup");
    btnBackup->setToolTip(QStringLiteral("Сделать резервную копию подключенной базы данных"));
    btnRestore = button(gbBase, QStringLiteral("Восстановить из копии..."), "btnRestore");
    btnRestore->setToolTip(
        QStringLiteral("Восстановить базу данных из резервной копии в новый файл"));
    memConInfo = new QPlainTextEdit(gbBase);
    memConInfo->setObjectName(QStringLiteral("memConInfo"));
    memConInfo->setReadOnly(true);
    // Five lines: the report of a failed connection with its explanation.
    memConInfo->setMaximumHeight(corv::ui::scaled(90));

    auto *kinds = new QHBoxLayout;
    kinds->addWidget(rbLocal);
    kinds->addWidget(rbRemote);
    kinds->addWidget(rbRemoteInt);
    auto *connectRow = new QHBoxLayout;
    connectRow->addWidget(btnConnect);
    connectRow->addWidget(btnDisconnect);
    connectRow->addStretch();
    connectRow->addWidget(btnBackup);
    connectRow->addWidget(btnRestore);
    auto *baseLayout = new QVBoxLayout(gbBase);
    baseLayout->addLayout(kinds);
    baseLayout->addWidget(PanelLocal);
    baseLayout->addWidget(PanelRemote);
    baseLayout->addWidget(PanelRemoteInt);
    // The one line of a local file sits under the kinds, as the servers' first line does.
    baseLayout->addStretch();
    baseLayout->addLayout(connectRow);
    baseLayout->addWidget(memConInfo);

    auto *gbConv = new QGroupBox(QStringLiteral("Преобразование"), this);
    lbConvType = new QLabel(gbConv);
    lbConvType->setObjectName(QStringLiteral("lbConvType"));
    QFont bold = lbConvType->font();
    bold.setBold(true);
    lbConvType->setFont(bold);
    lbConvType->setStyleSheet(QStringLiteral("color: green;"));
    btnScript = button(gbConv, QStringLiteral("Посмотреть скрипт"), "btnScript");
    btnGo = button(gbConv, QStringLiteral("Конвертировать"), "btnGo");
    btnGo->setToolTip(QStringLiteral("Начать преобразование"));
    lbInfo = new QLabel(gbConv);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    ProgressBar = new QProgressBar(gbConv);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // A range of 0 to 0 would make Qt draw a moving busy bar, so an idle bar gets a maximum of 1.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    auto *stepRow = new QHBoxLayout;
    stepRow->addWidget(btnScript);
    stepRow->addWidget(btnGo);
    stepRow->addStretch();
    auto *convLayout = new QVBoxLayout(gbConv);
    convLayout->addWidget(lbConvType);
    convLayout->addLayout(stepRow);
    convLayout->addWidget(lbInfo);
    convLayout->addWidget(ProgressBar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbBase);
    layout->addWidget(gbConv);
    setFixedSize(corv::ui::scaled(560, 420));

    // A change of choice fires toggled twice, for the button going off and for the one going on.
    // kindChanged only reads the buttons' state, so the second call repeats the first without
    // harm.
    for (QRadioButton *rb : {rbLocal, rbRemote, rbRemoteInt})
        connect(rb, &QRadioButton::toggled, this, corv::ui::guarded([this] { kindChanged(); }));
    connect(btnSelect, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnSelectClick(); }));
    connect(btnPasChange, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnPasChangeClick(); }));
    connect(btnPasIntChange, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnPasIntChangeClick(); }));
    connect(btnConnect, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnConnectClick(); }));
    connect(btnDisconnect, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnDisconnectClick(); }));
    connect(btnBackup, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnBackupClick(); }));
    connect(btnRestore, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnRestoreClick(); }));
    // The file dialogs are held in replaceable members, so the choice can come from elsewhere than
    // a dialog. The handlers treat an unset one like a cancelled dialog.
    askBackupFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Резервная копия"), suggested,
                                            QStringLiteral("Резервная копия (*.fbk)"));
    };
    askRestoreSource = [this](const QString &folder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Резервная копия"), folder,
                                            QStringLiteral("Резервная копия (*.fbk)"));
    };
    askRestoreTarget = [this](const QString &folder) {
        // The file must be new: restoring never replaces a database, so nothing to confirm.
        return QFileDialog::getSaveFileName(this, QStringLiteral("Новый файл базы данных"), folder,
                                            QStringLiteral("База данных FDB (*.fdb)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    connect(btnScript, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnScriptClick(); }));
    connect(btnGo, &QPushButton::clicked, this, corv::ui::guarded([this] { btnGoClick(); }));
    // rbLocal was checked before its signal was connected, so the panels have not followed it yet.
    kindChanged();
    // There is no step and no connection to work with yet; RefreshState enables these buttons when
    // there is.
    btnScript->setEnabled(false);
    btnGo->setEnabled(false);
    btnBackup->setEnabled(false);
}

TfrmMain::~TfrmMain()
{
    // Covers a window destroyed without a close event.
    m_db.close();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events also come when the window returns from being minimised. Loading the settings
    // then would overwrite what the operator has typed, passwords included.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    m_db.close();
    // Follows the closed connection, so that btnGoClick and btnBackupClick return at once should
    // the window be shown again.
    m_connected = false;
    QWidget::closeEvent(event);
}

void TfrmMain::FormShow()
{
    // Set before anything else here, since the conversion's log lines go to this file.
    SetLogFile(QDir(m_exeDir).filePath(QStringLiteral("Basemover.log")),
               QCoreApplication::applicationPid());

    const corv::ConverterSettings s =
        corv::readConverterSettings(QDir(m_exeDir).filePath(QStringLiteral("Corvimend.ini")));
    edLocalFilename->setText(s.localDBName);
    edRemoteServer->setText(s.server);
    edRemoteFilename->setText(s.serverDBName);
    edRemoteLogin->setText(s.remoteLogin);
    // The decoded password stays in the member, and the edit below gets one asterisk for each
    // character: 8 characters give 8 asterisks. The edit's text must therefore not be used as the
    // password when connecting.
    m_netPassword = DecodePassword(s.remotePassword);
    edRemoteIntServer->setText(s.intServer);
    edRemoteIntFilename->setText(s.intServerDBName);
    edRemoteIntLogin->setText(s.intRemoteLogin);
    m_intPassword = DecodePassword(s.intRemotePassword);
    edRemotePassword->setText(QString(m_netPassword.size(), u'*'));
    edRemoteIntPassword->setText(QString(m_intPassword.size(), u'*'));
    // 1 is the local file, 2 the local network, 3 the internet. Any other value leaves the present
    // choice, which is rbLocal from the constructor.
    switch (s.konnectKind) {
    case 1:
        rbLocal->setChecked(true);
        break;
    case 2:
        rbRemote->setChecked(true);
        break;
    case 3:
        rbRemoteInt->setChecked(true);
        break;
    default:
        break;
    }
    // Checking a button that is checked already sends no signal, so the panels are set explicitly.
    kindChanged();
    Chain();
    btnSelect->setFocus();
    RefreshState();
}

void TfrmMain::kindChanged()
{
    PanelLocal->setVisible(rbLocal->isChecked());
    PanelRemote->setVisible(rbRemote->isChecked());
    PanelRemoteInt->setVisible(rbRemoteInt->isChecked());
}

// Gives VersionUnknown both when the procedure returns no row and when the call fails, so callers
// can show or compare the result without handling errors themselves.
QString TfrmMain::ReadVersion()
{
    try {
        const corv::db::ResultSet rs = m_db.executeProcedure(QStringLiteral("P_VERSION"));
        if (rs.rows.isEmpty())
            return VersionUnknown;
        return rs.value(0, QStringLiteral("VER_NAME")).toString();
    } catch (const std::exception &) {
        return VersionUnknown;
    }
}

bool TfrmMain::needsCompletion(const QString &version)
{
    try {
        return conversion::NeedsCompletion(m_db, version);
    } catch (const std::exception &) {
        return false; // unreadable system tables: nothing to offer
    }
}

// Works out the captions and the enabled buttons afresh from m_connected and the database. Called
// after each change of either, it keeps m_step from pointing at a step that no longer fits the
// version.
void TfrmMain::RefreshState()
{
    // Null first, so that the paths below which find nothing to do leave no earlier step behind.
    m_step = nullptr;
    if (m_connected) {
        const QString v = ReadVersion();
        const tVerInfo *step = nullptr;
        lbConvType->setText(FindStep(v, &step));
        // Three outcomes: an older version gets the step FindStep chose, the last version gets the
        // completion if something is lacking, and a complete database keeps m_step null, which
        // disables both buttons.
        if (!IsLastVersion(v)) {
            m_step = step;
        } else if (needsCompletion(v)) {
            // Brought here by an earlier converter: the completion is the step left to do.
            m_step = &CompletionStep();
            lbConvType->setText(m_step->StepCaption);
        }
    } else {
        lbConvType->clear();
    }
    btnScript->setEnabled(m_step != nullptr);
    btnGo->setEnabled(m_step != nullptr);
    btnBackup->setEnabled(m_connected);
    // Also wipes the last message and the progress, so a result has to be shown before this is
    // called.
    lbInfo->clear();
    ProgressBar->setValue(0);
}

void TfrmMain::btnSelectClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), edLocalFilename->text(),
                                                      QStringLiteral("База данных FDB (*.fdb)"));
    // A cancelled dialog returns an empty name, and the edit keeps its text.
    if (!file.isEmpty())
        edLocalFilename->setText(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
}

void TfrmMain::btnPasChangeClick()
{
    // The form is a global pointer that may still be null, in which case nothing happens. The new
    // password takes effect at the next connection; an open one is not touched.
    if (frmChangePassword && frmChangePassword->exec() == QDialog::Accepted) {
        m_netPassword = frmChangePassword->edPassword->text();
        edRemotePassword->setText(QString(m_netPassword.size(), u'*'));
    }
}

void TfrmMain::btnPasIntChangeClick()
{
    if (frmChangePassword && frmChangePassword->exec() == QDialog::Accepted) {
        // Kept apart from m_netPassword: the two server panels have separate logins and passwords,
        // and btnConnectClick takes the one that belongs to the chosen kind.
        m_intPassword = frmChangePassword->edPassword->text();
        edRemoteIntPassword->setText(QString(m_intPassword.size(), u'*'));
    }
}

void TfrmMain::showError(const QString &text)
{
    messageBox(ApplicationTitle, text, MB::IconError, this);
}

void TfrmMain::btnConnectClick()
{
    // Connected already: the open connection stays and is reported again.
    if (m_connected && m_db.isOpen()) {
        memConInfo->clear();
        memConInfo->appendPlainText(QStringLiteral("Подключение прошло успешно..."));
        memConInfo->appendPlainText(QStringLiteral("Версия: ") + ReadVersion());
        // The version may have changed since the last look, so the step is worked out again.
        RefreshState();
        return;
    }
    // The parameters depend on the chosen kind; everything after them is the same for all three.
    corv::db::ConnectParams params;
    params.charset = QStringLiteral("WIN1251");
    params.dialect = 3;
    if (rbLocal->isChecked()) {
        const QString path = edLocalFilename->text();
        // trimmed() serves this test only: a name of nothing but blanks is refused, while any
        // other is passed on as typed.
        if (path.trimmed().isEmpty()) {
            messageBox(QStringLiteral("Ошибка"), QStringLiteral("Введите имя файла базы данных."),
                       MB::IconError, this);
            return;
        }
        // Checked here for a plain message instead of a server error. This works for the local
        // kind alone, as the servers' files lie on other machines.
        if (!QFileInfo(path).isFile()) {
            messageBox(QStringLiteral("Ошибка"), QStringLiteral("Файл не найден."), MB::IconError,
                       this);
            return;
        }
        params.database = path;
        params.user = QStringLiteral("SYSDBA");
        params.password = corv::db::databasePassword();
    } else if (rbRemote->isChecked()) {
        // The server and its file are joined as server:file, so "srv" and "D:\base.fdb" give
        // "srv:D:\base.fdb". The path is one as the server sees it.
        params.database = edRemoteServer->text() + u':' + edRemoteFilename->text();
        params.user = edRemoteLogin->text();
        params.password = m_netPassword;
    } else {
        params.database = edRemoteIntServer->text() + u':' + edRemoteIntFilename->text();
        params.user = edRemoteIntLogin->text();
        params.password = m_intPassword;
    }

    memConInfo->clear();
    // Cleared before the attempt, so that whatever exception leaves this method, the window does
    // not count as connected.
    m_connected = false;
    QString error;
    QString headline;
    QString version;
    try {
        m_db.open(params);
        // A file whose header opens but whose pages are damaged (cut short, say) attaches
        // fine and fails at the first read: that is no successful connection.
        version = VersionUnknown;
        // A refusal that is not a connection failure, such as a database without this procedure,
        // keeps the connection and leaves the version unknown. A recognised connection failure is
        // passed on to the outer handler.
        try {
            const corv::db::ResultSet rs = m_db.executeProcedure(QStringLiteral("P_VERSION"));
            if (!rs.rows.isEmpty())
                version = rs.value(0, QStringLiteral("VER_NAME")).toString();
        } catch (const corv::db::DatabaseError &e) {
            if (corv::db::classifyConnectFailure(e) != corv::db::ConnectFailure::Other)
                throw;
        }
        // Reached only when both the attachment and the trial read have gone through.
        m_connected = true;
    } catch (const corv::AppError &e) {
        // The attachment may have succeeded before the trial read failed, so it has to be closed
        // here.
        m_db.close();
        error = e.message();
        // A headline can be made for database errors only. For another AppError it stays empty,
        // and the error's own text is shown at the end.
        if (const auto *dbError = dynamic_cast<const corv::db::DatabaseError *>(&e))
            headline = corv::db::connectFailureHeadline(*dbError, params.database);
    }
    if (m_connected) {
        memConInfo->appendPlainText(QStringLiteral("Подключение прошло успешно..."));
        memConInfo->appendPlainText(QStringLiteral("Версия: ") + version);
    } else {
        memConInfo->appendPlainText(QStringLiteral("Подключение не удалось установить..."));
        if (!headline.isEmpty())
            memConInfo->appendPlainText(headline);
    }
    // Comes before the message box, so that the window behind it already shows the new state.
    RefreshState();
    if (!m_connected) {
        // A Russian headline for the common failures; the server's words stay in the details.
        if (headline.isEmpty())
            showError(error);
        else
            messageBox(ApplicationTitle, headline, MB::IconError, this, error);
    }
}

void TfrmMain::btnDisconnectClick()
{
    m_db.close();
    m_connected = false;
    // Disconnecting ends the session: after connecting again the next run makes a new backup, even
    // of the same database.
    m_backedUp.clear();
    memConInfo->clear();
    RefreshState();
}

void TfrmMain::btnScriptClick()
{
    if (!m_step || !frmScript)
        return;
    // The whole step is shown, including commands that an interrupted run has already done.
    frmScript->Memo->setPlainText(m_step->Script->join(u'\n'));
    frmScript->exec();
}

void TfrmMain::setInfo(const QString &text)
{
    lbInfo->setText(text);
    // setText() alone only schedules a redraw, and a long call right after it would keep the event
    // loop from drawing the text. repaint() draws it now.
    lbInfo->repaint();
}

void TfrmMain::btnGoClick()
{
    if (!m_step || !m_connected)
        return;
    // A reference and not a copy, because the conversion recognises the completion by its address.
    const tVerInfo &step = *m_step;
    conversion::Hooks hooks;
    // The window repaints between commands; input waits for the run's end.
    hooks.info = [this](const QString &text) {
        setInfo(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.progress = [this](int done, int count) {
        // Set on every call: a backup leaves the maximum at 1000, and a completion that follows
        // the step may have another number of commands.
        ProgressBar->setMaximum(count);
        ProgressBar->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.failed = [](const tVerInfo &s, int, const QString &command, const QString &error) {
        // Ignore is the code of the button that continues, and here it means trying the same
        // command again. Without an error window the run ends at the first failure that reaches
        // this hook.
        if (frmError && frmError->ShowError(s.StepCaption, command, error) == TfrmError::Ignore)
            return conversion::ErrorChoice::Retry;
        return conversion::ErrorChoice::Abort;
    };

    // No input during the run; the group boxes, not the window, so that the error window
    // (a child of this one) stays usable.
    const QList<QGroupBox *> boxes = findChildren<QGroupBox *>();
    auto enableInput = [&boxes](bool on) {
        for (QGroupBox *box : boxes)
            box->setEnabled(on);
    };
    conversion::Outcome outcome;
    enableInput(false);
    // No change without a backup, unless the operator chooses to go on without one. One
    // backup per conversion session: the runs after it change what it already holds.
    if (m_backedUp != m_db.params().database) {
        // False means that the operator chose to stop or that the decision could not be logged.
        // Nothing in the database has been converted yet, so enabling the input is all there is to
        // undo.
        if (!backupBeforeRun()) {
            enableInput(true);
            return;
        }
    }
    try {
        outcome = conversion::RunStepAndComplete(m_db, step, hooks);
    } catch (const corv::AppError &e) {
        // Reached for failures outside a command, such as the log or the bookkeeping. The input is
        // enabled before the message, and the step stays chosen, so that the run can be resumed.
        enableInput(true);
        // The run closes and reopens the connection on its way, so its state is asked of m_db and
        // not assumed.
        m_connected = m_db.isOpen();
        showError(e.message());
        return;
    }
    enableInput(true);
    m_connected = m_db.isOpen();
    // An ended run leaves the window as it is: the same step, resumed by the next run. When
    // the step itself was done and its completion stopped, the completion is what resumes.
    if (!outcome.completed) {
        // Without this the next press would run the finished step again from command 1, since its
        // last commit cleared its progress. The version is read only on a live connection.
        if (&step != &CompletionStep() && m_connected && IsLastVersion(ReadVersion())) {
            m_step = &CompletionStep();
            lbConvType->setText(m_step->StepCaption);
        }
        return;
    }

    setInfo(QStringLiteral("Конвертация закончена"));
    // A completed run can still have errors: each failure that was shown to the operator and then
    // retried with success was counted.
    if (outcome.errors == 0)
        messageBox(QStringLiteral("Конвертация закончена"),
                   QStringLiteral("Преобразование закончено успешно.\rОшибок нет."),
                   MB::IconInformation, this);
    else
        messageBox(QStringLiteral("Конвертация закончена"),
                   QStringLiteral("Преобразование закончено.\rВ процессе преобразования "
                                  "возникли ошибки.\r\rКоличество ошибок: %1")
                       .arg(outcome.errors),
                   MB::IconError, this);
    // After the message box, because it clears the label and the bar. It also finds the step that
    // follows from the new version, or none.
    RefreshState();
}

// True means go on: either the backup is made, or the operator agreed to do without and that
// decision is in the log. The caller runs the conversion only then.
bool TfrmMain::backupBeforeRun()
{
    setInfo(QStringLiteral("Резервное копирование базы данных..."));
    try {
        const corv::db::BackupOutcome outcome =
            conversion::BackupBeforeRun(m_db, ReadVersion(), m_exeDir, [this](int permille) {
                // The backup reports in thousandths, so 250 stands for a quarter done. The
                // conversion sets its own maximum again.
                ProgressBar->setMaximum(1000);
                ProgressBar->setValue(permille);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        // Set after success only. It holds the database's name, so connecting to another database
        // makes the check in btnGoClick ask for a backup again.
        m_backedUp = m_db.params().database;
        ProgressBar->setValue(0);
        setInfo(QStringLiteral("Резервная копия: ") + QDir::toNativeSeparators(outcome.file));
        return true;
    } catch (const corv::AppError &e) {
        setInfo(QString());
        // Only Yes goes on; No or any other result stops the run. The server's message goes along
        // as the details.
        if (messageBox(ApplicationTitle, conversion::BackupFailedQuestion(),
                       MB::YesNo | MB::IconWarning, this, e.message()) != MB::ResultYes)
            return false;
    }
    try {
        LogLine(QStringLiteral("Преобразование без резервной копии: так решил оператор"));
    } catch (const corv::AppError &e) {
        // The decision to go on without a backup has to be on record: when it cannot be logged,
        // the run does not start.
        showError(e.message());
        return false;
    }
    // m_backedUp stays as it was on this path, so the next run tries the backup again and asks
    // again if it fails.
    return true;
}

void TfrmMain::btnBackupClick()
{
    if (!m_connected || !m_db.isOpen())
        return;
    // A proposal only; the file actually written is the one the operator picks.
    const QString suggested =
        conversion::BackupPath(m_db.params().database, ReadVersion(), m_exeDir);
    const QString file = askBackupFile ? askBackupFile(suggested) : QString();
    if (file.isEmpty())
        return;
    setInfo(QStringLiteral("Резервное копирование базы данных..."));
    try {
        // This copy does not set m_backedUp, so the next run still makes its own. The parameters
        // are those of the open connection, whichever kind it is.
        const corv::db::BackupOutcome outcome = corv::db::backupDatabase(m_db.params(), file);
        setInfo(QString());
        messageBox(ApplicationTitle,
                   QStringLiteral("Резервная копия базы данных сохранена в файл\r%1")
                       .arg(QDir::toNativeSeparators(outcome.file)),
                   MB::IconInformation, this);
    } catch (const corv::AppError &e) {
        // The label must not go on saying that a copy is being made while the error is on screen.
        setInfo(QString());
        showError(e.message());
    }
}

// Works without a connection and leaves m_db and the chosen step alone, so it can be used when the
// database itself no longer opens.
void TfrmMain::btnRestoreClick()
{
    const QString folder = QFileInfo(edLocalFilename->text()).absolutePath();
    const QString source = askRestoreSource ? askRestoreSource(folder) : QString();
    if (source.isEmpty())
        return;
    // The second dialog starts in the folder of the chosen copy, which need not be that of the
    // local database.
    const QString target =
        askRestoreTarget ? askRestoreTarget(QFileInfo(source).absolutePath()) : QString();
    if (target.isEmpty())
        return;
    corv::db::ConnectParams params;
    // A plain path without a server, used with the same account as a local connection.
    params.database = target;
    params.user = QStringLiteral("SYSDBA");
    params.password = corv::db::databasePassword();
    setInfo(QStringLiteral("Восстановление базы данных..."));
    try {
        // The restored file is neither opened nor entered as the local file: the operator selects
        // it and connects. The returned version goes into the message.
        const QString version = corv::db::restoreDatabase(source, params);
        setInfo(QString());
        messageBox(
            ApplicationTitle,
            QStringLiteral("База данных восстановлена из копии в файл\r%1\r\rВерсия: "
                           "%2\rБаза данных готова к работе.")
                .arg(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()), version),
            MB::IconInformation, this);
    } catch (const corv::AppError &e) {
        setInfo(QString());
        showError(e.message());
    }
}

} // namespace basemover
