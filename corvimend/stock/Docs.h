#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>
#include <QMetaObject>
#include <QString>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TReportObjects;

namespace corv::data {
class CachedList;
class DataBinding;
} // namespace corv::data

class TfrmDocs;
/** The one stock document editor of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmDocs> frmDocs;

/**
 * The stock document editor: edits the current row of the journal's list of stock documents
 * in place and keeps the goods lines in a list of its own (`cdsMoves`) until "Сохранить",
 * which stores header and lines together.
 */
class TfrmDocs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDocs(QWidget *parent = nullptr);
    ~TfrmDocs() override;

    /**
     * Opens the editor modally on the current row of `docs`; `isNew` says the document was
     * just created (closing without saving deletes it). Returns the dialog's result.
     */
    int Execute(corv::data::CachedList &docs, bool isNew);

    /** The report objects printing goes through; null: the run's (frReport). */
    TReportObjects *ReportObjects = nullptr;

    // Editor state, taken when the window opens.
    int DocId = 0;
    int KindDoc = 0;
    QString KindName;
    bool NewDoc = false;
    bool Modified() const { return m_modified; }
    /** Whether the document may be changed (edit or new), decided at opening. */
    bool CanChange() const { return m_canChange; }

    void SetModified(bool on);
    void RecalcTotal();
    void AppendMove();
    void EditMove();
    void DeleteMove();
    void MoveUp();
    void MoveDown();
    /** Stores header and lines; a refusal goes to the error reporting and nothing closes. */
    void SaveDocs();
    /** Prints through a template named as the program names it ("Reports\\RepDoc"). */
    void PrintDoc(const QString &templateName);

    corv::data::CachedList *cdsDocs() const { return m_docs; }
    corv::data::CachedList *cdsMoves;

    QLabel *lbNameDoc;
    QDateEdit *edDateP;
    QLineEdit *edNumber;
    QTableView *DBGP;
    QLineEdit *edDocuTitle;
    QLineEdit *edComment;
    QLineEdit *edSumma;
    QLineEdit *edSummaRealiz;
    QLabel *lbSummaRealiz;
    QPushButton *BitBtn1;
    QPushButton *btnPrint;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    QAction *acMovesAppend;
    QAction *acMovesEdit;
    QAction *acMovesDelete;
    QAction *acMovesUp;
    QAction *acMovesDown;
    QAction *acPrint;
    /** F2 and Ctrl+Del: the line actions while the grid has the focus. */
    QAction *acComEdit;
    QAction *acComDelete;

public slots:
    void done(int result) override;

private:
    void FormShow();
    void bindHeader();
    void postHeader();
    void moveLine(int step);
    /** Takes the step the closing rule gives; false keeps the window open. */
    bool closeWith(int result);
    void deleteNewDoc();
    void discardChanges();
    int showLineDialog(bool newLine);

    corv::data::CachedList *m_docs = nullptr;
    QList<corv::data::DataBinding *> m_header;
    QMetaObject::Connection m_afterEdit;
    bool m_modified = false;
    bool m_canChange = false;
    bool m_open = false;

private:
    TGlobalPointer<TfrmDocs> m_global{frmDocs, this};
};
