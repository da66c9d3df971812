#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace basemover {

/** Read-only view of a step's script. */
class TfrmScript : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmScript(QWidget *parent = nullptr);

    QPlainTextEdit *Memo;
};

extern TfrmScript *frmScript;

} // namespace basemover
