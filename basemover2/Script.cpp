/*
 * Builds a dialog filled edge to edge by one read-only text box; the text itself is put in from
 * outside through the public Memo.
 */
#include "Script.h"

#include "ui/Scale.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace basemover {

TfrmScript *frmScript = nullptr;

TfrmScript::TfrmScript(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmScript"));
    setWindowTitle(QStringLiteral("Скрипт (только просмотр)"));
    resize(corv::ui::scaled(700, 500));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    // One script line stays on one row, so long lines need the horizontal bar.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);
}

} // namespace basemover
