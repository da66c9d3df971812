/*
 * Asks for a backup file and a new database path, then runs the restore with the program's own
 * connection settings and shows its progress. The constructor builds the widgets and default file
 * dialogs, and each show proposes paths again and resets the progress display. Start checks both
 * fields, locks the controls, calls the database layer and unlocks them before reporting success
 * or failure. The open connection is only read for its parameters, so the program stays on its
 * current database.
 */
#include "DbRestore.h"

#include "BackupRules.h"
#include "DbBackup.h"
#include "common/MsgBox.h"
#include "core/AppError.h"
#include "db/Backup.h"
#include "db/DatabasePassword.h"
#include "help/HelpContext.h"
#include "session/DataModule.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// constinit makes the compiler reject any initialiser that would have to run at startup, so other
// files' static initialisation can already use this pointer.
constinit TGlobalWindow<TfrmDbRestore> frmDbRestore;

namespace {

// Builds a "..." button for a path field. The hint doubles as the accessible name, because the
// dots tell a screen reader nothing.
QPushButton *pickButton(const char *name, const QString &hint)
{
    auto *b = new QPushButton(QStringLiteral("..."));
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    // Push buttons in a dialog are auto-default, so a focused picker would take the Enter key over
    // from the start button.
    b->setAutoDefault(false);
    // Wide enough for four dots plus 16 pixels, measured in the button's own font so the caption
    // fits at other font sizes.
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    return b;
}

} // namespace

// Widgets are created without a parent and get one when their layouts join the dialog's. A new
// widget must therefore be added to a layout, or it never appears in the window and is not deleted
// with it.
TfrmDbRestore::TfrmDbRestore(const QString &iniPath, QWidget *parent)
    : TBusyDialog(parent), m_iniPath(iniPath)
{
    setObjectName(QStringLiteral("frmDbRestore"));
    setWindowTitle(QStringLiteral("Восстановить из копии"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    edBackupFile = new QLineEdit;
    edBackupFile->setObjectName(QStringLiteral("edBackupFile"));
    btnSelectBackup = pickButton("btnSelectBackup", QStringLiteral("Выбрать файл резервной копии"));
    edNewDatabase = new QLineEdit;
    edNewDatabase->setObjectName(QStringLiteral("edNewDatabase"));
    btnSelectNew = pickButton("btnSelectNew", QStringLiteral("Выбрать файл новой базы данных"));
    QLabel *lbBackup =
        corv::ui::buddyLabel(QStringLiteral("Файл копии"), edBackupFile, nullptr, "lbBackupFile");
    QLabel *lbNew = corv::ui::buddyLabel(QStringLiteral("Новая база данных"), edNewDatabase,
                                         nullptr, "lbNewDatabase");
    auto *note = new QLabel(QStringLiteral("Копия восстанавливается только в новый файл; "
                                           "существующая база данных не перезаписывается. "
                                           "Программа продолжает работать с текущей базой."));
    note->setObjectName(QStringLiteral("lbNote"));
    note->setWordWrap(true);
    lbInfo = new QLabel;
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // Counts in thousandths, matching the permille value that the restore callback passes straight
    // to setValue.
    ProgressBar->setRange(0, 1000);
    ProgressBar->setTextVisible(false);
    btnStart = new QPushButton(QStringLiteral("Восстановить"));
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnHelp = new QPushButton(corv::ui::HelpCaption);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));

    // The default pickers are plain function members, so a caller can replace them after
    // construction; the click handlers read them at the moment of the click.
    askBackup = [this](const QString &suggested) {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Файл резервной копии"), suggested,
            QStringLiteral("Резервная копия (*.fbk);;Все файлы (*)"));
    };
    // A save dialog, since the file need not exist yet. The overwrite question is switched off
    // because agreeing to it would promise something the restore does not do.
    askDatabase = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Новая база данных"), suggested,
                                            QStringLiteral("База данных FDB (*.fdb)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    connect(btnSelectBackup, &QPushButton::clicked, this, corv::ui::guarded([this] {
                // A cancelled dialog and an unset picker both give an empty string, which leaves
                // the typed path as it was.
                const QString f = askBackup ? askBackup(edBackupFile->text()) : QString();
                if (!f.isEmpty())
                    edBackupFile->setText(QDir::toNativeSeparators(f));
            }));
    connect(btnSelectNew, &QPushButton::clicked, this, corv::ui::guarded([this] {
                const QString f = askDatabase ? askDatabase(edNewDatabase->text()) : QString();
                if (!f.isEmpty())
                    edNewDatabase->setText(QDir::toNativeSeparators(f));
            }));
    connect(btnStart, &QPushButton::clicked, this, corv::ui::guarded([this] { btnStartClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            corv::ui::guarded([this] { HelpContext(this, QStringLiteral("_backup.htm")); }));

    // Stretch 1 gives the path field all the spare width, while the button keeps its fixed size.
    auto row = [](QWidget *edit, QWidget *button) {
        auto *r = new QHBoxLayout;
        r->addWidget(edit, 1);
        r->addWidget(button);
        return r;
    };
    auto *form = new QFormLayout;
    form->addRow(lbBackup, row(edBackupFile, btnSelectBackup));
    form->addRow(lbNew, row(edNewDatabase, btnSelectNew));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(lbInfo);
    layout->addWidget(ProgressBar);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // At least 600 scaled units wide, so long paths stay readable; the 0 leaves the height to the
    // size hint.
    resize(sizeHint().expandedTo(QSize(corv::ui::scaled(600), 0)));
}

TfrmDbRestore::~TfrmDbRestore() = default;

// Runs on each show, so a reopened window starts with a cleared result and a freshly proposed
// target. A backup path already entered is kept.
void TfrmDbRestore::showEvent(QShowEvent *event)
{
    // Without a data module the name is empty; the path rules below are still asked and then work
    // from the settings and the ini path.
    const QString database = DM ? DM->xConnection.params().database : QString();
    const backup::Settings settings = backup::ReadSettings(m_iniPath);
    if (edBackupFile->text().isEmpty()) {
        // The newest backup of the folder the backups go to.
        const QString folder = QFileInfo(backup::DefaultBackupPath(settings, database, m_iniPath,
                                                                   QDateTime::currentDateTime()))
                                   .absolutePath();
        // QDir::Time sorts by modification time with the newest first, so the first entry is the
        // one to propose.
        const QFileInfoList found =
            QDir(folder).entryInfoList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Time);
        if (!found.isEmpty())
            edBackupFile->setText(QDir::toNativeSeparators(found.first().absoluteFilePath()));
    }
    // Worked out for a server database too, because that branch borrows its file name.
    const QString local =
        backup::DefaultRestorePath(database, m_iniPath, QDateTime::currentDateTime());
    if (corv::db::isServerDatabase(database)) {
        // On the server beside the current database: the server creates the file.
        const qsizetype colon = database.indexOf(u':');
        // Only the first colon separates the host, so a drive letter after it stays in the path.
        // With "srv:/data/shop.fdb" the colon is at 3, the path is "/data/shop.fdb" and its last
        // slash is at 5, which gives "srv:/data/" plus the new file name. Both slash kinds are
        // searched, as the server may run another system. Without a slash the folder part is
        // empty.
        const QString path = database.mid(colon + 1);
        const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
        edNewDatabase->setText(database.left(colon + 1) + path.left(slash + 1) +
                               QFileInfo(local).fileName());
    } else {
        edNewDatabase->setText(QDir::toNativeSeparators(local));
    }
    lbInfo->clear();
    ProgressBar->setValue(0);
    m_succeeded = false;
    setBusy(false);
    QDialog::showEvent(event);
    edBackupFile->setFocus();
}

void TfrmDbRestore::setBusy(bool busy)
{
    // btnSelectNew is missing from this list because its state also depends on the kind of
    // database; unlocking it with the others would offer a local file dialog for a server path.
    markBusy(busy, {edBackupFile, edNewDatabase, btnSelectBackup, btnStart, btnClose, btnHelp});
    // The server creates a server database's file: no file dialog picks its name.
    btnSelectNew->setEnabled(
        !busy && !(DM && corv::db::isServerDatabase(DM->xConnection.params().database)));
}

// Validates, restores and reports in one call that returns only when the restore has ended. Each
// rejected field gets the focus, and nothing has been locked or changed by then.
void TfrmDbRestore::btnStartClick()
{
    const QString file = QDir::fromNativeSeparators(edBackupFile->text().trimmed());
    QString target = edNewDatabase->text().trimmed();
    // The backup is looked up on this computer, even when the target lies on a server.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        MsgBox(QStringLiteral("Укажите существующий файл резервной копии."),
               corv::ui::MB::IconError);
        edBackupFile->setFocus();
        return;
    }
    if (target.isEmpty()) {
        MsgBox(QStringLiteral("Укажите файл новой базы данных."), corv::ui::MB::IconError);
        edNewDatabase->setFocus();
        return;
    }
    // A server target keeps its separators as typed, since they follow the server's conventions
    // and not this computer's.
    if (!corv::db::isServerDatabase(target))
        target = QDir::fromNativeSeparators(target);

    // A local copy: replacing the database name below does not touch the parameters of the open
    // connection.
    corv::db::ConnectParams params;
    if (DM)
        params = DM->xConnection.params();
    // A missing user or password is filled in separately, so values the connection does have take
    // precedence.
    if (params.user.isEmpty())
        params.user = QStringLiteral("SYSDBA");
    if (params.password.isEmpty())
        params.password = corv::db::databasePassword();
    params.database = target;

    // Cleared before the run and set only after it, so a failed second attempt does not keep the
    // success of the first.
    m_succeeded = false;
    setBusy(true);
    QString version, failure;
    try {
        version =
            corv::db::restoreDatabase(file, params, [this](int permille, const QString &stage) {
                ProgressBar->setValue(permille);
                lbInfo->setText(stage);
                // The restore runs on this thread, so the window repaints only when events are
                // processed here. User input is left out, so that no click or key can start
                // something else in the middle of the restore.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    } catch (const corv::AppError &e) {
        // The error is kept as text and shown later, so that the controls are unlocked first on
        // this path as well.
        failure = e.message();
    }
    setBusy(false);
    if (!failure.isEmpty()) {
        // An empty bar keeps a half-finished restore from looking like a partial result.
        ProgressBar->setValue(0);
        lbInfo->setText(QStringLiteral("База данных не восстановлена."));
        ShowBackupFailure(failure);
        return;
    }
    m_succeeded = true;
    // Fills the bar whatever value the last progress callback left.
    ProgressBar->setValue(ProgressBar->maximum());
    lbInfo->setText(QStringLiteral("Восстановлена база данных %1 (версия %2).")
                        .arg(QDir::toNativeSeparators(target), version));
    MsgBox(QStringLiteral("База данных восстановлена из копии в новый файл\r%1\r(версия %2).\r\r"
                          "Программа работает с прежней базой данных. Чтобы перейти на "
                          "восстановленную, проверьте её и укажите в «Настройка программы...».")
               .arg(QDir::toNativeSeparators(target), version),
           corv::ui::MB::IconInformation);
}
