#pragma once

#include "common/GlobalPointer.h"
#include "orders/LineDialog.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace corv::data {
class CachedList;
class DataBinding;
} // namespace corv::data

class TfrmTovar;
/** The one goods line dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmTovar> frmTovar;

/**
 * The goods line dialog of a stock document, on the editor's line list. The goods are found
 * by article, barcode or name; the three boxes are kept in step.
 */
class TfrmTovar : public TLineDialog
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
    bool CheckFields() override;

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
    /** Stock on hand of the current working period, by goods; open while the dialog is. */
    corv::data::CachedList *cdsNalich;

protected:
    corv::data::CachedList *lineList() const override { return Moves; }
    void FormShow() override;
    void closing() override;

private:
    void bindLine();
    /** cbTovChange, cbArtikulChange (letter case ignored) and cbEan13Change (exact). */
    void boxChanged(QComboBox *box, bool exactCase);
    void selectGoods(int id, QComboBox *except);
    void AfterTovarChange();
    void ChangeCenaNal();
    void sbPickTovarClick();

    QLabel *lbNalichKol;
    QLabel *lbCenaRealiz;
    QLabel *lbSummaRealiz;
    bool m_syncing = false;

private:
    TGlobalPointer<TfrmTovar> m_global{frmTovar, this};
};
