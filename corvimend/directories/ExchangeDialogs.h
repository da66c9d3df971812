#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

enum class ExistingCodes;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TfrmSelFields;
extern TGlobalWindow<TfrmSelFields> frmSelFields;

/** Chooses the columns of an export or import file and their order. */
class TfrmSelFields : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelFields(QWidget *parent = nullptr);
    ~TfrmSelFields() override;
    /** Every column, in the data set's order. */
    QStringList FieldNames;
    /** What the lists show for FieldNames (a missing caption: the name). */
    QStringList FieldCaptions;
    /** Indices into FieldNames, in file order; set on OK only. */
    QList<int> SelectedFields;

    QListWidget *lbAv;
    QListWidget *lbSel;
    QToolButton *sbRR, *sbRight, *sbLeft, *sbLL, *sbUp, *sbDown;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void moveItem(QListWidget *from, QListWidget *to, bool all);
    void swapSelected(int step);

private:
    TGlobalPointer<TfrmSelFields> m_global{frmSelFields, this};
};

/**
 * The memo text of a field choice: every chosen caption (the name where there is none)
 * followed by "; ".
 */
QString SelectedFieldsText(const QStringList &names, const QList<int> &selected,
                           const QStringList &captions = {});
/** The separator box's character; a Russian refusal when it is empty or cannot round-trip. */
bool SeparatorOf(QLineEdit *edit, QChar *separator);
/** The choice of what an import does with existing codes: refuse, skip or replace. */
QComboBox *ExistingCodesCombo(QWidget *parent);
ExistingCodes ExistingCodesOf(const QComboBox *combo);

/** Export (`exporting`) or import dialog of a flat directory. */
class TfrmExchangeFile : public QDialog
{
    Q_OBJECT
public:
    TfrmExchangeFile(bool exporting, QWidget *parent);
    QStringList FieldNames;
    QStringList FieldCaptions;
    QList<int> SelectedFields;

    QLabel *lblFile;
    QLineEdit *edFilename;
    QPushButton *btnSel;
    QLineEdit *edSeparator;
    QPushButton *btnSelFields;
    QPlainTextEdit *MemoSF;
    /** Import only: what happens to a row whose code exists already. */
    QComboBox *cbExisting = nullptr;
    /** Import only: the first lines of the chosen file. */
    QPlainTextEdit *MemoPreview = nullptr;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *BitBtn1;

    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_exporting;
};

class TfrmExport;
extern TGlobalWindow<TfrmExport> frmExport;

class TfrmExport : public TfrmExchangeFile
{
    Q_OBJECT
public:
    explicit TfrmExport(QWidget *parent = nullptr);
    ~TfrmExport() override;

private:
    TGlobalPointer<TfrmExport> m_global{frmExport, this};
};

class TfrmImport;
extern TGlobalWindow<TfrmImport> frmImport;

class TfrmImport : public TfrmExchangeFile
{
    Q_OBJECT
public:
    explicit TfrmImport(QWidget *parent = nullptr);
    ~TfrmImport() override;

private:
    TGlobalPointer<TfrmImport> m_global{frmImport, this};
};

class TfrmEximTT;
extern TGlobalWindow<TfrmEximTT> frmEximTT;

/**
 * Export (Mode 1) or import (Mode 2) of a tree directory: a groups and a records file, and for
 * the services a third file of the goods they consume (WithUslTov).
 */
class TfrmEximTT : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEximTT(QWidget *parent = nullptr);
    ~TfrmEximTT() override;
    int Mode = 1;
    QStringList GroupFieldNames;
    QStringList GroupFieldCaptions;
    QList<int> GroupFields;
    QStringList RecordFieldNames;
    QStringList RecordFieldCaptions;
    QList<int> RecordFields;
    /** The services' consumed goods: a third file (may stay empty on import). */
    bool WithUslTov = false;
    QStringList UslTovFieldNames;
    QStringList UslTovFieldCaptions;
    QList<int> UslTovFields;

    QLabel *lblGroups;
    QLineEdit *edFilenameGroups;
    QPushButton *btnSelGroups;
    QPushButton *btnSelFieldsGroups;
    QPlainTextEdit *MemoSFDocs;
    QLabel *lblRecords;
    QLineEdit *edFilenameRecords;
    QPushButton *btnSelRecords;
    QPushButton *btnSelFieldsRecords;
    QPlainTextEdit *MemoSFMoves;
    QLabel *lblUslTov;
    QLineEdit *edFilenameUslTov;
    QPushButton *btnSelUslTov;
    QPushButton *btnSelFieldsUslTov;
    QPlainTextEdit *MemoSFUslTov;
    QLineEdit *edSeparator;
    /** Shown in Mode 2: what happens to a row whose code exists already. */
    QLabel *lblExisting;
    QComboBox *cbExisting;
    /** Mode 2: the first lines of the file whose name changed last. */
    QLabel *lblPreview;
    QPlainTextEdit *MemoPreview;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *BitBtn1;

    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TGlobalPointer<TfrmEximTT> m_global{frmEximTT, this};
};

class TfrmProgress;
extern TGlobalWindow<TfrmProgress> frmProgress;

/** Rows done of rows total during a long export or import; Cancel stops it. */
class TfrmProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *parent = nullptr);
    ~TfrmProgress() override;
    QProgressBar *PB;
    QPushButton *btnCancel;
    /**
     * Shows the window on top of `owner`, centred over it, and clears the cancel. Until
     * Finish() the rest of the program takes no input: one long work at a time.
     */
    void Start(QWidget *owner = nullptr);
    /** Moves the bar and lets the window repaint; false once Cancel was pressed. */
    bool Step(int done, int total);
    void Finish();
    /** Escape cancels the work; the window itself closes only with Finish(). */
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_cancelled = false;
    /** Between Start() and Finish(). */
    bool m_running = false;

private:
    TGlobalPointer<TfrmProgress> m_global{frmProgress, this};
};
