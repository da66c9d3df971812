/*
 * Shows a failed command in a modal window and turns the operator's answer into a result code.
 * ShowError fills the step, SQL and error fields, runs exec() and reduces its result to Ignore or
 * Abort; the two buttons end exec() through done(). Each call overwrites the previous texts, so
 * one instance serves any number of failures.
 */
#include "Error.h"

#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace basemover {

TfrmError *frmError = nullptr;

TfrmError::TfrmError(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(QStringLiteral("Ошибка"));
    resize(corv::ui::scaled(600, 450));

    QFont bold = font();
    bold.setBold(true);
    lbStep = new QLabel(this);
    lbStep->setObjectName(QStringLiteral("lbStep"));
    lbStep->setFont(bold);
    auto *lbHead = new QLabel(QStringLiteral("При конвертации произошла ошибка"), this);
    lbHead->setFont(bold);

    auto *upper = new QWidget(this);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    MemoSQL = new QPlainTextEdit(upper);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    MemoSQL->setReadOnly(true);
    // SQL keeps the line breaks of the script and scrolls sideways. MemoError has no such setting
    // and wraps, so a long message can be read without scrolling.
    MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *lbSql =
        corv::ui::buddyLabel(QStringLiteral("Выполняемый блок SQL-команд"), MemoSQL, upper);
    upperLayout->addWidget(lbStep);
    upperLayout->addWidget(lbHead);
    upperLayout->addWidget(lbSql);
    upperLayout->addWidget(MemoSQL);

    auto *lower = new QWidget(this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    MemoError = new QPlainTextEdit(lower);
    MemoError->setObjectName(QStringLiteral("MemoError"));
    MemoError->setReadOnly(true);
    auto *lbError = corv::ui::buddyLabel(QStringLiteral("Ошибка"), MemoError, lower);
    lowerLayout->addWidget(lbError);
    lowerLayout->addWidget(MemoError);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(upper);
    splitter->addWidget(lower);

    auto *btnContinue = new QPushButton(QStringLiteral("Продолжить"), this);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    auto *btnAbort = new QPushButton(QStringLiteral("Прервать"), this);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    // done() returns the class's own codes. accept() and reject() would give QDialog's 1 and 0,
    // which ShowError does not take for Ignore.
    connect(btnContinue, &QPushButton::clicked, this, [this] { done(Ignore); });
    connect(btnAbort, &QPushButton::clicked, this, [this] { done(Abort); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnContinue);
    buttons->addWidget(btnAbort);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addLayout(buttons);
}

int TfrmError::ShowError(const QString &step, const QString &sql, const QString &error)
{
    lbStep->setText(step);
    MemoSQL->setPlainText(sql);
    MemoError->setPlainText(error);
    const int r = exec();
    // Escape and the close box end exec() with 0, which is neither code. Folding every other value
    // into Abort means that a command is repeated only after an explicit press of the button.
    return r == Ignore ? Ignore : Abort;
}

} // namespace basemover
