/*
 * Lets the operator sign in through a modal dialog with a name list and a password field.
 * ShowChooseOperator runs the registered instance; each showing refills the list from DM's
 * operator lookup, and btnOkClick passes the selected entry and the password to SignInOperator.
 * Only a successful sign-in accepts the dialog; wrong input leaves it open for another try. The
 * dialog must have been constructed before ShowChooseOperator is called, and DM must exist before
 * Ok can work.
 */
#include "ChooseOperator.h"

#include "DataModule.h"
#include "SignIn.h"
#include "common/MsgBox.h"
#include "common/RoutsDB.h"
#include "core/AppError.h"
#include "ui/Guarded.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmChooseOperator *frmChooseOperator = nullptr;

TfrmChooseOperator::TfrmChooseOperator(QWidget *parent) : QDialog(parent)
{
    // The first instance registers itself; a later one leaves the pointer alone, and the
    // destructor clears it only for the registered instance.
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

    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lbNoOperators = new QLabel(QStringLiteral("В базе данных нет ни одного оператора, войти "
                                              "в программу нельзя.\nОбратитесь к "
                                              "администратору или создайте базу данных "
                                              "заново."),
                               this);
    lbNoOperators->setObjectName(QStringLiteral("lbNoOperators"));
    lbNoOperators->setWordWrap(true);
    lbNoOperators->hide();
    // btnOkClick reports some failures by throwing, and Qt does not support exceptions that escape
    // from a slot into its signal dispatch, hence the wrapper.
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

    setFixedSize(320, 360);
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
    // The contents are prepared before the base class handles the event, so the dialog appears
    // with a fresh list and an empty password.
    FormShow();
    QDialog::showEvent(event);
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
    // Qt gives row -1 and a null item when nothing is current; both are checked before the item is
    // dereferenced below.
    const int index = ListBox->currentRow();
    QListWidgetItem *item = ListBox->currentItem();
    if (index < 0 || !item)
        throw corv::AppError(
            QStringLiteral("Ошибка индекса списка: не выбран ни один элемент (%1)").arg(index));
    if (!DM)
        throw corv::AppError(QStringLiteral("Модуль данных не создан."));
    switch (SignInOperator(*DM->cdsPriemschikLU, item->data(Qt::UserRole).toInt(), item->text(),
                           edPassword->text())) {
    // Both refusals return without accept(), so the dialog stays open with the selection and the
    // typed password kept.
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
    // Accepted comes only from accept() in btnOkClick; Cancel, Esc and closing the window all give
    // false.
    return frmChooseOperator->exec() == QDialog::Accepted;
}
