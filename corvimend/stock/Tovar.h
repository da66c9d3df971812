#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corv::data {
class CachedList;
class DataBinding;
} // namespace corv::data

/**
 * The goods line dialog of a stock document: writes straight into the current line of the
 * editor's list, which is in the insert or edit state while the dialog is open. The goods
 * are found by article, barcode or name; the three boxes are kept in step.
 */
class TfrmTovar : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTovar(QWidget *parent = nullptr);
    ~TfrmTovar() override;

    /** The editor's line list and document kind; set before every showing. */
    corv::data::CachedList *Moves = nullptr;
    int KindDoc = 0;
    /** Set by the editor: true for a line being added, false for one being changed. */
    bool NewLine = false;

    /**
     * Picks goods from the goods directory; empty until that window exists, and the button
     * next to the name stays disabled while it is.
     */
    static std::function<std::optional<int>(QWidget *parent)> PickTovar;

    /** Whether the document takes goods out of stock (102, 103, 108). */
    bool Outgoing() const;

    /** Warns about a missing goods item, quantity or price; true when none is missing. */
    bool CheckFields();
    /** Posts the line. */
    void AddZapis();

    QComboBox *cbArtikul;
    QComboBox *cbEan13;
    QComboBox *cbTov;
    QToolButton *sbPickTovar;
    QLineEdit *edEdizm;
    QLineEdit *edKolvo;
    QLineEdit *edCena;
    QLineEdit *edSumma;
    QLineEdit *edNalichKol;
    QLineEdit *edCenaRealiz;
    QLineEdit *edSummaRealiz;
    QPushButton *BitBtn1;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    /** Stock on hand of the current working period, by goods; open while the dialog is. */
    corv::data::CachedList *cdsNalich;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void bindLine();
    /** cbTovChange, cbArtikulChange (letter case ignored) and cbEan13Change (exact). */
    void boxChanged(QComboBox *box, bool exactCase);
    void selectGoods(int id, QComboBox *except);
    void AfterTovarChange();
    void ChangeCenaNal();
    void sbPickTovarClick();
    void btnOkClick();

    QLabel *lbNalichKol;
    QLabel *lbCenaRealiz;
    QLabel *lbSummaRealiz;
    QList<corv::data::DataBinding *> m_edits;
    bool m_syncing = false;
};

/** The one goods line dialog of the run (set by its constructor). */
extern TfrmTovar *frmTovar;
