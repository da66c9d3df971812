#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>
#include <QLabel>

class QPlainTextEdit;
class QPushButton;

/** A label that opens an address: underlined with a hand cursor while the mouse is over it. */
class TLinkLabel : public QLabel
{
    Q_OBJECT
public:
    /** `scheme` goes before the text when opening it ("mailto:"); empty for a web address. */
    TLinkLabel(const QString &text, const QString &scheme, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHover(bool on);
    QString m_scheme;
};

class TfrmAbout;
/** The one About box of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmAbout> frmAbout;

/** The About box "О программе": the product, its version, the database and the organisation. */
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    ~TfrmAbout() override;

    QLabel *imgLogo;
    QLabel *lbProduct;
    QLabel *lbVersion;
    QLabel *lbDataBase;
    QPlainTextEdit *mmDataBase;
    QPlainTextEdit *mmOrg;
    QLabel *lbSupport;
    TLinkLabel *lbWeb;
    TLinkLabel *lbMail;
    QPushButton *btnOk;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

private:
    TGlobalPointer<TfrmAbout> m_global{frmAbout, this};
};
