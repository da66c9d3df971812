/*
 * Builds the fixed window for errors that are not the database's: a picture, a read-only memo and
 * one OK button. SetError only stores the text, and showEvent moves it into the memo each time the
 * window appears, so SetError has to be called before exec().
 */
#include "ErrorMes.h"

#include "ErrorPicture.h"
#include "core/ShortText.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmErrorMes *frmErrorMes = nullptr;

TfrmErrorMes::TfrmErrorMes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmErrorMes"));
    setWindowTitle(QStringLiteral("Ошибка"));

    imgError = ErrorPicture(this);
    MemoMes = new QPlainTextEdit(this);
    MemoMes->setObjectName(QStringLiteral("MemoMes"));
    MemoMes->setAccessibleName(QStringLiteral("Сообщение об ошибке"));
    MemoMes->setReadOnly(true);
    SetWindowColour(MemoMes);
    btnOk = new QPushButton(corv::ui::OkCaption, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(imgError, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(MemoMes, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    layout->addLayout(buttons, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    // The size does not follow the text: a message too long for the memo scrolls inside it.
    setFixedSize(corv::ui::scaled(460, 200));
}

TfrmErrorMes::~TfrmErrorMes() = default;

void TfrmErrorMes::showEvent(QShowEvent *event)
{
    // A huge value inside a message would take minutes to lay out: long lines are shortened
    // to their start and end.
    MemoMes->setPlainText(corv::shortenLongLines(m_errorText));
    QDialog::showEvent(event);
    // The memo precedes the button in the tab order, so the focus is moved to OK and the keyboard
    // can close the window at once.
    btnOk->setFocus();
}
