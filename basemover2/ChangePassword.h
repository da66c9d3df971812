#pragma once

#include <QDialog>

class QLineEdit;

namespace basemover {

/** Asks for a new server password; it is kept in memory only. */
class TfrmChangePassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChangePassword(QWidget *parent = nullptr);

    QLineEdit *edPassword;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfrmChangePassword *frmChangePassword;

} // namespace basemover
