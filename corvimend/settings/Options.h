#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;

class TfrmOptions;
/** The one program settings dialog of the run (held while it exists: TGlobalPointer). */
extern TfrmOptions *frmOptions;

/**
 * "Настройки программы": where the database is. Reads the [Database] keys of the settings
 * file when created and whenever shown; Ok writes them and copies the choice into
 * MyApplicationOptions. The change takes effect at the next start.
 *
 * MS_ShowHintMes is read into MyApplicationOptions with the connection keys and written back
 * from it at program end (WriteShowHintMes); the hint panel of the repair order editor also
 * writes it at once when closed, so a run that is killed keeps the choice.
 */
class TfrmOptions : public QDialog
{
    Q_OBJECT
public:
    /** `iniPath`: the settings file; empty: the main window's. */
    explicit TfrmOptions(const QString &iniPath = QString(), QWidget *parent = nullptr);
    ~TfrmOptions() override;

    /** Copies the dialog's connection choice into MyApplicationOptions. */
    void UpdateVariables();
    /** Fills the controls, MyApplicationOptions.Port and .ShowHintMes from the settings file. */
    void ReadSettings();
    /** Program end: MS_ShowHintMes from MyApplicationOptions.ShowHintMes. */
    void WriteShowHintMes();

    QTabWidget *PageControl1;
    QWidget *tshDB;
    QRadioButton *rbLocalConnect;
    QLineEdit *edLocalDBName;
    QPushButton *btnSelectDB;
    QRadioButton *rbRemoteLANConnect;
    QLineEdit *edRemoteLANServer;
    QLineEdit *edRemoteLANFilename;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QToolButton *BitBtn1;
    /** "Печать": MS_DirectPrint of the settings file. */
    QWidget *tshPrint = nullptr;
    QCheckBox *chkDirectPrint = nullptr;

    /** Chooses the database file; tests put their own chooser here. */
    std::function<QString(QWidget *parent)> ChooseFile;

public slots:
    void btnOkClick();
    void btnSelectDBClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int chosenKind() const;

    QString m_iniPath;

private:
    TGlobalPointer<TfrmOptions> m_global{frmOptions, this};
};
