#pragma once

#include "PrintForms.h"
#include "common/GlobalPointer.h"

#include <QDialog>
#include <functional>

class QLayout;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace corv::report {
class ReportData;
struct DesignerContext;
} // namespace corv::report

class TfrmSelectRep;
/** The one print form manager of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmSelectRep> frmSelectRep;

/**
 * "Управление печатными формами": the program's templates with the date of their last change;
 * opens one in the designer, replaces one with a file, or saves a copy of one.
 */
class TfrmSelectRep : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectRep(QWidget *parent = nullptr);
    ~TfrmSelectRep() override;

    /** Reads the fixed list into Docs and Reports, in document order. */
    void LoadPrintFormList();
    /** The date text of every entry from its file. */
    void ReadPrintFormDates();
    /** Both lists from the arrays, the first row of each selected. */
    void FillPrintFormLists();

    /** Folder the templates' names are relative to: the program's folder unless set. */
    void SetProgramDir(const QString &dir);
    const QString &ProgramDir() const { return m_programDir; }
    /** Data the designer previews with (the shared report objects'); may be null. */
    void SetDesignerData(const corv::report::ReportData *data) { m_designerData = data; }

    /** The selected entry of the active tab, or null. */
    const tXmlData *SelectedForm() const;
    /** Full path of a form's template. */
    QString FormPath(const tXmlData &form) const;

    /** Replaces the designer (tests); empty: the designer opens. */
    static std::function<void(const QString &path, QWidget *parent,
                              const corv::report::DesignerContext &context)>
        DesignHook;
    /** The open and save dialogs; tests replace them. An empty name means cancelled. */
    std::function<QString(QWidget *parent)> ChooseOpenFile;
    std::function<QString(QWidget *parent)> ChooseSaveFile;

    QList<tXmlData> Docs;
    QList<tXmlData> Reports;

    QTabWidget *PageControl1;
    QWidget *tshDocs;
    QWidget *tshReports;
    QTreeWidget *lwDocs;
    QTreeWidget *lwReports;
    QPushButton *btnOpen;
    QPushButton *btnLoad;
    QPushButton *btnSave;
    QPushButton *btnClose;
    QToolButton *btnHelp;
    QPlainTextEdit *Memo1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOpenClick();
    void btnLoadClick();
    void btnSaveClick();
    QTreeWidget *activeList() const;
    /** Default size: every caption, its date and every line of the note readable. */
    void fitToContents(QLayout *layout);

    QString m_programDir;
    const corv::report::ReportData *m_designerData = nullptr;

private:
    TGlobalPointer<TfrmSelectRep> m_global{frmSelectRep, this};
};

class TfrmMain;

/** A window just made edits templates on the run's report objects. */
void WireSelectRepDesigner(TfrmSelectRep &window);
/** The main window's "Управление печатными формами" opens frmSelectRep, modally. */
void WireSelectRep(TfrmMain &main);
