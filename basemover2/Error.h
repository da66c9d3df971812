#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace basemover {

/** A failed command of a run: the step, the command's text and the database's error.
 *  "Продолжить" (Ignore) tries the command again, "Прервать" (Abort) ends the run. */
class TfrmError : public QDialog
{
    Q_OBJECT
public:
    enum Result { Ignore = 5, Abort = 3 };

    explicit TfrmError(QWidget *parent = nullptr);

    /** Shows the window modally and returns Ignore or Abort (closing it counts as Abort). */
    int ShowError(const QString &step, const QString &sql, const QString &error);

    QLabel *lbStep;
    QPlainTextEdit *MemoSQL;
    QPlainTextEdit *MemoError;
};

extern TfrmError *frmError;

} // namespace basemover
