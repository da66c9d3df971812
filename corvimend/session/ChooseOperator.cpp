#include "ChooseOperator.h"

#include "DataModule.h"
#include "SignIn.h"
#include "common/MsgBox.h"
#include "common/RoutsDB.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

TfrmChooseOperator *frmChooseOperator = nullptr;

namespace {

/** Milliseconds since the kernel started this process (in steps of its clock tick). */
long long msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the program's name, which may hold spaces; the start time is the 22nd.
    std::size_t pos = text.rfind(')');
    if (pos == std::string::npos)
        return -1;
    long long start = -1;
    for (int field = 3; field <= 22 && pos != std::string::npos; ++field) {
        pos = text.find(' ', pos + 1);
        if (field == 22 && pos != std::string::npos)
            start = std::stoll(text.substr(pos + 1));
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const long long ticks = sysconf(_SC_CLK_TCK);
    if (start < 0 || ticks <= 0)
        return -1;
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000 - start * 1000LL / ticks;
}

/**
 * The benchmarks' measuring point (environment variable CORVIMEND_BENCH_SIGNIN set): once the
 * dialog is shown and the lists that load meanwhile have every row, the times from the process
 * start to both and the memory high-water mark go to standard output, and the dialog is
 * cancelled, which ends the program.
 */
void benchSignInShown(QDialog *dialog)
{
    if (!qEnvironmentVariableIsSet("CORVIMEND_BENCH_SIGNIN"))
        return;
    const long long shown = msSinceProcessStart();
    auto *poll = new QTimer(dialog);
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, shown] {
        if (corv::data::CachedList::fetchesPending())
            return;
        poll->stop();
        poll->deleteLater();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("signin-shown-ms %lld loaded-ms %lld maxrss-kb %ld\n", shown,
                    msSinceProcessStart(), usage.ru_maxrss);
        std::fflush(stdout);
        dialog->reject();
    });
    poll->start();
}

} // namespace

TfrmChooseOperator::TfrmChooseOperator(QWidget *parent) : QDialog(parent)
{
    if (!frmChooseOperator)
        frmChooseOperator = this;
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

TfrmChooseOperator::~TfrmChooseOperator()
{
    if (frmChooseOperator == this)
        frmChooseOperator = nullptr;
}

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
    switch (SignInOperator(*DM->cdsPriemschikLU, item->data(Qt::UserRole).toInt(), item->text(),
                           edPassword->text())) {
    case SignInResult::NotFound:
        MsgBox(QStringLiteral("Не найден пользователь"), corv::ui::MB::IconError);
        return;
    case SignInResult::WrongPassword:
        MsgBox(QStringLiteral("Неверный пароль"), corv::ui::MB::IconError);
        return;
    case SignInResult::Ok:
        break;
    }
    // The dialog lives for the whole run: it keeps no password once it is done.
    edPassword->clear();
    accept();
}

bool ShowChooseOperator()
{
    if (!frmChooseOperator)
        throw corv::AppError(QStringLiteral("Окно выбора оператора не создано."));
    return frmChooseOperator->exec() == QDialog::Accepted;
}
