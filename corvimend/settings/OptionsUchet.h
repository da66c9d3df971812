#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TNotifyTemplatesPage;

class TfrmOptionsUchet;
/** The one accounting settings dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmOptionsUchet> frmOptionsUchet;

/**
 * "Настройки учета": the organisation's requisites and the parameters of new repair orders,
 * edited in the one row of DM->cdsUchInfo. Ok stores the row at once and refreshes
 * MyUchetOptions; a row refused by the field rules or by the database keeps the dialog open
 * with what was typed. Cancel brings the row back as read.
 *
 * The organisation's name comes with the database; only an administrator may change it here.
 * The requisites are checked by their check digits before anything is stored.
 */
class TfrmOptionsUchet : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOptionsUchet(QWidget *parent = nullptr);
    ~TfrmOptionsUchet() override;

    /** The help topic of the active page. */
    QString HelpTopic() const;

    QTabWidget *PageControl1;
    QWidget *tshSved;
    QLineEdit *edNameOrg;
    QLineEdit *edRukovod;
    QLineEdit *edGlavbuh;
    QLineEdit *edAdresOrg;
    QLineEdit *edPhoneOrg;
    QLineEdit *edINN;
    QLineEdit *edKPP;
    QLineEdit *edOGRN;
    QLineEdit *edBankname;
    QLineEdit *edBankBik;
    QLineEdit *edSchet;
    QLineEdit *edKorSchet;

    QWidget *tshParam;
    QLineEdit *edSerdef;
    QLineEdit *edDVDelta;
    QLineEdit *edVremdef;
    QLineEdit *edDened;
    QCheckBox *chbAutoSklad;

    /** "Уведомления": the messages to customers. */
    TNotifyTemplatesPage *tshNotify;

    QPushButton *btnOk;
    QPushButton *btnCancel;
    QToolButton *BitBtn1;

public slots:
    void btnOkClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TGlobalPointer<TfrmOptionsUchet> m_global{frmOptionsUchet, this};
};
