/*
 * Runs a database backup from a modal window and reports how it ended. Each showing fills in a
 * fresh file name from the settings; btnStartClick then checks the input, locks the controls, runs
 * the backup with progress shown and unlocks them before any result is told. A failure goes
 * through ShowBackupFailure, which divides the message between explanation and technical text. A
 * success is recorded in the settings file, where the next default folder and the sign-in reminder
 * find it.
 */
#include "DbBackup.h"

#include "BackupRules.h"
#include "common/MsgBox.h"
#include "core/AppError.h"
#include "db/Backup.h"
#include "errors/ErrorDB.h"
#include "errors/ErrorTexts.h"
#include "help/HelpContext.h"
#include "session/DataModule.h"
#include "session/Global.h"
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

// constinit guarantees that no run-time initialiser is needed, so the holder can be tested at any
// point of start-up. Callers test it for a window before use.
constinit TGlobalWindow<TfrmDbBackup> frmDbBackup;

void ShowBackupFailure(const QString &message)
{
    const backup::SplitMessage parts = backup::Split(message);
    // Falls back to a plain message box when the error window doesn't exist or is already on
    // screen, since a visible window can't be opened modally a second time.
    if (!frmErrorDB || frmErrorDB->isVisible()) {
        MsgBox(message, corv::ui::MB::IconError);
        return;
    }
    // Without engine lines the headline fills both places, so the technical text isn't left blank.
    frmErrorDB->SetError(parts.details.isEmpty() ? parts.headline : parts.details);
    TErrorExplanation e;
    e.Kind = QStringLiteral("C1");
    e.Explanation = parts.headline;
    e.Recommendation = QStringLiteral("Устраните причину и повторите. Прежние копии и база данных "
                                      "не изменены.");
    frmErrorDB->ShowExplanation(e);
    frmErrorDB->exec();
}

TfrmDbBackup::TfrmDbBackup(const QString &iniPath, QWidget *parent)
    : TBusyDialog(parent), m_iniPath(iniPath)
{
    setObjectName(QStringLiteral("frmDbBackup"));
    setWindowTitle(QStringLiteral("Резервная копия базы данных"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lbDatabase = new QLabel;
    lbDatabase->setObjectName(QStringLiteral("lbDatabase"));
    lbDatabase->setWordWrap(true);
    edFile = new QLineEdit;
    edFile->setObjectName(QStringLiteral("edFile"));
    btnSelect = new QPushButton(QStringLiteral("..."));
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setToolTip(QStringLiteral("Выбрать файл резервной копии"));
    btnSelect->setAccessibleName(btnSelect->toolTip());
    // Buttons in a dialog are auto-default, so this one would take over Enter when focused;
    // switched off, Enter stays with btnStart.
    btnSelect->setAutoDefault(false);
    btnSelect->setFixedWidth(btnSelect->fontMetrics().horizontalAdvance(QStringLiteral("....")) +
                             16);
    QLabel *lbFile = corv::ui::buddyLabel(QStringLiteral("Файл копии"), edFile, nullptr, "lbFile");
    lbInfo = new QLabel;
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The range is in thousandths, to match the permille that the backup's progress callback
    // passes straight to setValue.
    ProgressBar->setRange(0, 1000);
    ProgressBar->setTextVisible(false);

    btnStart = new QPushButton(QStringLiteral("Сделать копию"));
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnHelp = new QPushButton(corv::ui::HelpCaption);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));

    // The file dialog sits behind a callable member, so the button's handler depends only on
    // getting a path back.
    askFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Файл резервной копии"), suggested,
                                            QStringLiteral("Резервная копия (*.fbk)"));
    };
    connect(btnSelect, &QPushButton::clicked, this, corv::ui::guarded([this] {
                // A cancelled dialog returns an empty string, as does an unset askFile; either way
                // the typed path stays.
                const QString file = askFile ? askFile(edFile->text()) : QString();
                if (!file.isEmpty())
                    edFile->setText(QDir::toNativeSeparators(file));
            }));
    connect(btnStart, &QPushButton::clicked, this, corv::ui::guarded([this] { btnStartClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            corv::ui::guarded([this] { HelpContext(this, QStringLiteral("_backup.htm")); }));

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(btnSelect);
    auto *form = new QFormLayout;
    form->addRow(lbFile, fileRow);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnClose);
    // Installing the layout on the dialog makes it the parent of the widgets created above without
    // one, and so their owner.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbDatabase);
    layout->addLayout(form);
    layout->addWidget(lbInfo);
    layout->addWidget(ProgressBar);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Only the width has a minimum; the zero height leaves the height of the size hint.
    resize(sizeHint().expandedTo(QSize(corv::ui::scaled(560), 0)));
}

TfrmDbBackup::~TfrmDbBackup() = default;

// Starts each showing afresh: the path is worked out again with the current time and the folder
// last recorded, replacing whatever was typed before, and the result of the previous run is
// cleared.
void TfrmDbBackup::showEvent(QShowEvent *event)
{
    const QString database = DM ? DM->xConnection.params().database : QString();
    lbDatabase->setText(QStringLiteral("База данных: %1").arg(database));
    edFile->setText(QDir::toNativeSeparators(backup::DefaultBackupPath(
        backup::ReadSettings(m_iniPath), database, m_iniPath, QDateTime::currentDateTime())));
    lbInfo->clear();
    ProgressBar->setValue(0);
    m_succeeded = false;
    setBusy(false);
    QDialog::showEvent(event);
    btnStart->setFocus();
}

void TfrmDbBackup::setBusy(bool busy)
{
    // The close button is locked with the rest, while TBusyDialog refuses Esc and the title bar's
    // close, so the window can't go away during a run.
    markBusy(busy, {edFile, btnSelect, btnStart, btnClose, btnHelp});
}

void TfrmDbBackup::btnStartClick()
{
    if (!DM || !DM->xConnection.isOpen()) {
        MsgBox(QStringLiteral("Нет соединения с базой данных."), corv::ui::MB::IconError);
        return;
    }
    const QString file = QDir::fromNativeSeparators(edFile->text().trimmed());
    if (file.isEmpty()) {
        MsgBox(QStringLiteral("Укажите файл резервной копии."), corv::ui::MB::IconError);
        edFile->setFocus();
        return;
    }
    // Asked before the controls are locked, so declining returns to the window with nothing
    // changed.
    if (QFileInfo::exists(file) &&
        MsgBox(QStringLiteral("Файл %1 уже существует.\rЗаменить его новой копией? Прежняя копия "
                              "заменяется, только когда новая проверена.")
                   .arg(QDir::toNativeSeparators(file)),
               corv::ui::MB::YesNo | corv::ui::MB::IconQuestion) != corv::ui::MB::ResultYes)
        return;

    // Cleared before the work starts, so a failed run after a good one doesn't still count as
    // succeeded.
    m_succeeded = false;
    setBusy(true);
    ProgressBar->setValue(0);
    corv::db::BackupOutcome outcome;
    // Keeps the error text until the controls are unlocked; showing it inside the catch would open
    // a modal window over a dialog still marked busy.
    QString failure;
    try {
        // Read inside the try, so an AppError while measuring the database is reported like a
        // failed backup.
        const qint64 bytes = corv::db::databaseBytes(DM->xConnection);
        outcome = corv::db::backupDatabase(
            DM->xConnection.params(), file,
            [this](int permille, const QString &stage) {
                // The backup runs on the window's own thread, so the bar and the stage text change
                // on screen only because events are processed here.
                ProgressBar->setValue(permille);
                lbInfo->setText(stage);
                // The window repaints and stays responsive to the system, not to input.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            },
            bytes, corv::db::BackupCheck::Read);
    } catch (const corv::AppError &e) {
        failure = e.message();
    }
    setBusy(false);
    if (!failure.isEmpty()) {
        ProgressBar->setValue(0);
        lbInfo->setText(QStringLiteral("Резервная копия не сделана."));
        ShowBackupFailure(failure);
        return;
    }
    // Set before the settings are written: the copy already exists, and failing to record its date
    // must not make the run count as failed.
    m_succeeded = true;
    // Fills the bar even if the last progress report was below 1000.
    ProgressBar->setValue(ProgressBar->maximum());
    lbInfo->setText(QStringLiteral("Резервная копия сохранена: %1")
                        .arg(QDir::toNativeSeparators(outcome.file)));
    QString note;
    try {
        // Takes the path from the outcome, and the time at the end of the run; ReminderText counts
        // its days from that moment.
        backup::RecordBackup(m_iniPath, outcome.file, QDateTime::currentDateTime());
    } catch (const corv::AppError &e) {
        note = QStringLiteral("\r\rДата копии не записана в файл настроек: ") + e.message();
    }
    MsgBox(QStringLiteral("Резервная копия базы данных сохранена в файл\r%1\r(версия %2).")
                   .arg(QDir::toNativeSeparators(outcome.file), outcome.version) +
               note,
           corv::ui::MB::IconInformation);
}
