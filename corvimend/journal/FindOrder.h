#pragma once

#include "OrderSearch.h"
#include "common/GlobalPointer.h"

#include <QDialog>
#include <QList>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TfrmMain;

class TfrmFindOrder;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TfrmFindOrder *frmFindOrder;

/**
 * The repair orders of every working period that match a search: date, number, customer,
 * total, debt and period. Enter or a double click opens the chosen order in the editor; the
 * list is read again when the editor closes. Modal, created once.
 */
class TfrmFindOrder : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFindOrder(QWidget *parent = nullptr);
    ~TfrmFindOrder() override;

    /** Searches for `text` and shows the result. */
    int Execute(const QString &text);
    /** Runs the search of the text in edFindText. */
    void Search();
    /** Opens the selected order (nothing when none is selected). */
    void OpenSelected();

    const QList<OrderFound> &Found() const { return m_found; }

    /** Opens an order in the repair order editor; set by WireOrderSearch. */
    std::function<void(const OrderFound &)> OpenOrder;

    QLineEdit *edFindText;
    QPushButton *btnFind;
    QTableView *DBGFound;
    QLabel *lbFound;
    QPushButton *btnOpen;
    QPushButton *btnClose;
    /** "_find_order.htm", which also tells how the scanner opens a receipt. */
    QPushButton *btnHelp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();

    QStandardItemModel *m_model;
    QList<OrderFound> m_found;

private:
    TGlobalPointer<TfrmFindOrder> m_global{frmFindOrder, this};
};

/**
 * Opens a repair order of any working period in the editor, in the mode its period allows:
 * an order of another period is opened with that period made current for as long as the
 * editor is open (a closed period's order is then only shown), and the journal returns to
 * its own period afterwards.
 */
void OpenFoundOrder(TfrmMain &main, int orderId);

/**
 * Joins the search to the journal: the field "edFindOrder" on the toolbar after the reload
 * button, the action acDocsFind (Ctrl+F) in the menu Документы, and the barcode scanner,
 * whose receipt opens at once when exactly one order carries its number.
 */
void WireOrderSearch(TfrmMain &main, TfrmFindOrder &find);
