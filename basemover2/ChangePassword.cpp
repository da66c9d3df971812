/*
 * Builds a small modal form with one masked edit and the OK and Cancel buttons, and empties the
 * edit whenever the form is shown. The caller runs exec() and reads edPassword after Accepted,
 * since the typed text stays in the edit until the next showing.
 */
#include "ChangePassword.h"

#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace basemover {

TfrmChangePassword *frmChangePassword = nullptr;

TfrmChangePassword::TfrmChangePassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Изменить пароль"));
    edPassword = corv::ui::lineEdit("edPassword", false, this);
    edPassword->setEchoMode(QLineEdit::Password);
    auto *label = corv::ui::buddyLabel(QStringLiteral("Введите новый пароль"), edPassword, this);
    auto *btnOk = new QPushButton(corv::ui::OkCaption, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    auto *btnCancel = new QPushButton(corv::ui::CancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edPassword);
    layout->addLayout(buttons);
}

void TfrmChangePassword::showEvent(QShowEvent *event)
{
    // Cleared before the form appears, so one instance can serve several passwords: what was typed
    // for one server is gone when the form opens for another.
    edPassword->clear();
    QDialog::showEvent(event);
}

} // namespace basemover
