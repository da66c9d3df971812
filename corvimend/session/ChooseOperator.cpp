#include "ChooseOperator.h"

#include "DataModule.h"
#include "Global.h"
#include "Rights.h"
#include "SignIn.h"
#include "audit/AuditLog.h"
#include "common/MsgBox.h"
#include "common/RoutsDB.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "platform/Process.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QDateTime>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

TfrmChooseOperator *frmChooseOperator = nullptr;

namespace {

/** Notes the time of the first paint of the window it watches. */
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : QObject(window) { window->installEventFilter(this); }
    long long ms = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (ms < 0 && event->type() == QEvent::Paint) {
            ms = corv::platform::millisecondsSinceProcessStart();
            watched->removeEventFilter(this);
        }
        return false;
    }
};

/**
 * The benchmarks' measuring point (environment variable CORVIMEND_BENCH_SIGNIN set): once the
 * dialog is painted and the lists that load meanwhile have every row, the times from the process
 * start to both and the memory high-water mark go to standard output, and the dialog is
 * cancelled, which ends the program.
 */
void benchSignInShown(QDialog *dialog)
{
    if (!qEnvironmentVariableIsSet("CORVIMEND_BENCH_SIGNIN"))
        return;
    // Shown means painted: on a real display the window appears only then.
    auto *painted = new FirstPaint(dialog);
    auto *poll = new QTimer(dialog);
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, painted] {
        if (painted->ms < 0 || corv::data::CachedList::fetchesPending())
            return;
        const long long shown = painted->ms;
        poll->stop();
        poll->deleteLater();
        std::printf("signin-shown-ms %lld loaded-ms %lld maxrss-kb %lld\n", shown,
                    corv::platform::millisecondsSinceProcessStart(),
                    corv::platform::peakMemoryKilobytes());
        std::fflush(stdout);
        dialog->reject();
    });
    poll->start();
}

} // namespace

TfrmChooseOperator::TfrmChooseOperator(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChooseOperator"));
    setWindowTitle(QStringLiteral("Оператор"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setSelectionMode(QAbstractItemView::SingleSelection);

    edPassword = corv::ui::lineEdit("edPassword", false, this);
    edPassword->setEchoMode(QLineEdit::Password);
    lbPassword = corv::ui::buddyLabel(QStringLiteral("Пароль"), edPassword, this, "lbPassword");

    btnOk = new QPushButton(corv::ui::OkCaption, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lbNoOperators = new QLabel(QStringLiteral("В базе данных нет ни одного оператора, войти "
                                              "в программу нельзя.\nОбратитесь к "
                                              "администратору или создайте базу данных "
                                              "заново."),
                               this);
    lbNoOperators->setObjectName(QStringLiteral("lbNoOperators"));
    lbNoOperators->setWordWrap(true);
    lbNoOperators->hide();
    connect(btnOk, &QPushButton::clicked, this, corv::ui::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox, 1);
    layout->addWidget(lbNoOperators);
    layout->addWidget(lbPassword);
    layout->addWidget(edPassword);
    layout->addLayout(buttons);

    setFixedSize(corv::ui::scaled(320, 360));
}

TfrmChooseOperator::~TfrmChooseOperator() = default;

void TfrmChooseOperator::showEvent(QShowEvent *event)
{
    // In the middle of the screen, before the window appears there.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormShow();
    QDialog::showEvent(event);
    benchSignInShown(this);
}

void TfrmChooseOperator::FormShow()
{
    // Without DM nothing is filled in, so a new dialog has a count of 0 and shows the message
    // about missing operators.
    if (DM)
        FillListBox(ListBox, *DM->cdsPriemschikLU, QStringLiteral("FIO"));
    edPassword->clear();
    // Nobody to sign in as (a database built only in part): say so and offer only Cancel.
    const bool none = ListBox->count() == 0;
    lbNoOperators->setVisible(none);
    lbPassword->setVisible(!none);
    edPassword->setVisible(!none);
    btnOk->setVisible(!none);
    btnOk->setEnabled(!none);
    // The default button moves to Cancel when there is nobody to choose, so that Enter still works
    // while Ok is hidden.
    btnOk->setDefault(!none);
    btnCancel->setDefault(none);
    if (none)
        btnCancel->setFocus();
    else
        ListBox->setFocus();
}

void TfrmChooseOperator::btnOkClick()
{
    const int index = ListBox->currentRow();
    QListWidgetItem *item = ListBox->currentItem();
    if (index < 0 || !item)
        throw corv::AppError(
            QStringLiteral("Ошибка индекса списка: не выбран ни один элемент (%1)").arg(index));
    if (!DM)
        throw corv::AppError(QStringLiteral("Модуль данных не создан."));
    const int id = item->data(Qt::UserRole).toInt();
    const QString name = item->text();
    const auto refusedAsLocked = [&] {
        const QDateTime until = SignInLockedUntil(DM->xConnection, id);
        if (!until.isValid())
            return false;
        edPassword->clear();
        MsgBox(SignInLockedText(name, until), corv::ui::MB::IconError);
        return true;
    };
    // Checked before the password, so that a locked operator's right password is refused too
    // and the answer tells nothing about it.
    if (refusedAsLocked())
        return;
    switch (SignInOperator(*DM->cdsPriemschikLU, id, name, edPassword->text())) {
    case SignInResult::NotFound:
        MsgBox(QStringLiteral("Не найден пользователь"), corv::ui::MB::IconError);
        return;
    case SignInResult::WrongPassword: {
        // Each wrong password of the operator, here or at another workstation, makes the next
        // try wait longer; the dialog takes no input meanwhile.
        const int failures = NoteFailedSignIn(DM->xConnection, id);
        setEnabled(false);
        QEventLoop wait;
        QTimer::singleShot(SignInDelayMs(failures), &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        setEnabled(true);
        if (!refusedAsLocked())
            MsgBox(QStringLiteral("Неверный пароль"), corv::ui::MB::IconError);
        return;
    }
    case SignInResult::Ok:
        break;
    }
    if (IsAdministrator(GL)) {
        const QString report = FailedSignInsReport(DM->xConnection);
        if (!report.isEmpty())
            MsgBox(report, corv::ui::MB::IconWarning);
    }
    audit::NameOperator(DM->xConnection, GL.OperatorId, GL.OperatorName);
    // The dialog lives for the whole run: it keeps no password once it is done.
    edPassword->clear();
    accept();
}

bool ShowChooseOperator()
{
    if (!frmChooseOperator)
        throw corv::AppError(QStringLiteral("Окно выбора оператора не создано."));
    // Accepted comes only from accept() in btnOkClick; Cancel, Esc and closing the window all give
    // false.
    return frmChooseOperator->exec() == QDialog::Accepted;
}
