#pragma once

#include "common/GlobalPointer.h"
#include "common/OtklType.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QComboBox;
class QDate;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QBoxLayout;
class QTableView;
class QToolButton;
class QWidget;

namespace corv::data {
class CachedList;
class DataBinding;
} // namespace corv::data
namespace corv::db {
class Connection;
class Transaction;
} // namespace corv::db

class TfrmDocu;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmDocu> frmDocu;

/**
 * The repair order editor. It edits the journal's current row of cdsDocu in place, keeps the
 * order's item and service lines in cdsPMoves and cdsUMoves until "Сохранить", and stores
 * the three in one transaction. Created once (after the main window, the data module, the
 * customers directory and the line dialogs) on the main window's list, and shown modally by
 * Execute().
 */
class TfrmDocu : public QDialog
{
    Q_OBJECT
public:
    /** `docu`: the journal's list of orders, its fields declared (DeclareDocuFields). */
    explicit TfrmDocu(corv::data::CachedList &docu, QWidget *parent = nullptr);
    ~TfrmDocu() override;

    /** Opens the editor on the journal's current order; `isNew`: just created. */
    int Execute(bool isNew);
    /** The opening steps alone (Execute runs them before showing the window). */
    void Open(bool isNew);

    // ---- the windows it calls; main() joins them, tests may stand in for them ----------
    /** A line dialog on the current line of `lines` (in insert or edit state). */
    using LineDialog = std::function<int(corv::data::CachedList *lines, int kindDocId,
                                         std::function<void(bool)> setModified)>;
    LineDialog ProductDialog;
    LineDialog UslugaDialog;
    /** The customer history (id and name of the order's customer). */
    std::function<void(int zakazchId, const QString &zakazchName)> ZakazchInfoDialog;
    /**
     * The write-off of goods consumed by the services, run with AUTOSKLAD in the transaction
     * that stores the order.
     */
    using WriteOff =
        std::function<void(corv::db::Connection &, corv::db::Transaction &, int docuId,
                           const QDate &dateP, int periodId, const QList<int> &uslugaIds)>;
    WriteOff SaveSoputTovar;

    // ---- state -------------------------------------------------------------------------
    bool NewDoc = false;
    int DocId = 0;
    int KindDocId = 0;
    QString KindName;
    bool IsModified() const { return m_modified; }
    /** Decided at each opening from the period's state and the operator's rights. */
    bool MayChange() const { return m_mayChange; }

    // ---- operations --------------------------------------------------------------------
    void SetModified(bool on);
    void SetOtklEditable(bool on);
    void ShowOtklType();
    void AppendMove(corv::data::CachedList &lines);
    void EditMove(corv::data::CachedList &lines);
    void DeleteMove(corv::data::CachedList &lines);
    void MoveUp(corv::data::CachedList &lines);
    void MoveDown(corv::data::CachedList &lines);
    bool CheckZakazch();
    /**
     * Stores the order with its write-off; throws when nothing could be stored (the changes
     * stay), or with the write-off's error when the order was stored without it.
     */
    void SaveDocu();
    /** Whether the order has been stored since the editor opened (it is no longer new). */
    bool IsStored() const { return m_stored; }
    /** Shows the receipt of a template ("Reports\\Rep_Kvit_obuv") in the report preview. */
    void PrintDoc(const QString &templateName);
    /** The receipt template of the order's kind; empty for a kind without one. */
    QString KvitTemplate(bool narrow) const;

    // ---- data --------------------------------------------------------------------------
    corv::data::CachedList *cdsDocu;
    /** The workstation's settings file: direct printing, the hint panel. */
    QString IniPath;
    corv::data::CachedList *cdsPMoves;
    corv::data::CachedList *cdsUMoves;

    // ---- widgets -----------------------------------------------------------------------
    QLabel *lbNameDoc;
    QLineEdit *edSeries;
    QLineEdit *edNumber;
    QDateEdit *edDateP;
    QComboBox *cbZakazch;
    QToolButton *sbZakazchInfo;
    QToolButton *sbBookZakazch;
    QDateEdit *edDateV;
    QDateEdit *edDateVyd;
    QLineEdit *edVremVyd;
    QTabWidget *pcMoves;
    QWidget *tsPMoves;
    QWidget *tsUMoves;
    QTableView *DBGP;
    QTableView *DBGU;
    QLineEdit *edTotal;
    QGroupBox *GroupBox1;
    QRadioButton *rbNone;
    QRadioButton *rbSkid;
    QRadioButton *rbNadb;
    QLineEdit *edOtklProc;
    QLineEdit *edOtklSum;
    QLineEdit *edTolalWOtkl;
    QComboBox *cbComment;
    QComboBox *cbGarant;
    QLineEdit *edReceived;
    QLineEdit *edDebt;
    QLabel *lbPriemschikFio;
    QToolButton *BitBtn1;
    QPushButton *btnPrint;
    /** "История изменений": the order's records in the audit log. */
    QPushButton *btnHistory;
    QMenu *pmPrint;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QFrame *PanelHint;
    QToolButton *sbHideHint;
    /** The order's day: its status, "Изменить статус..." and "Принять оплату...". */
    QLabel *lbStatus = nullptr;
    QPushButton *btnStatus = nullptr;
    QPushButton *btnPayment = nullptr;

    QAction *acPMovesAppend;
    QAction *acPMovesEdit;
    QAction *acPMovesDelete;
    QAction *acPMovesUp;
    QAction *acPMovesDown;
    QAction *acUMovesAppend;
    QAction *acUMovesEdit;
    QAction *acUMovesDelete;
    QAction *acUMovesUp;
    QAction *acUMovesDown;
    QAction *acComEdit;
    QAction *acComDelete;
    QAction *acPrintKvit;
    QAction *acPrintKvitUz;
    /** "Бирки изделий": a 58 × 40 mm tag for each item line, in DocuDay.cpp. */
    QAction *acPrintTags = nullptr;

public slots:
    void sbBookZakazchClick();
    void sbZakazchInfoClick();
    void sbHideHintClick();

    /** Closing by the closing rules: stores, asks, deletes a new order or discards. */
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createActions();
    void createLayout();
    QWidget *createHeader();
    QWidget *createLinePage(QTableView *&grid, const QString &gridName,
                            const QList<QAction *> &actions);
    QWidget *createBottom();
    void bindHeader();
    /** Opening steps: lists, labels, mode, kind. */
    void FormShow();
    void applyMode();
    void applyKind();
    void rbClick(OtklType otklType);
    /** The closing table; false keeps the window open. */
    bool closeWith(int result);
    /** Drops the lines and the header's pending changes. */
    void discardChanges();
    void deleteNewOrder();
    corv::data::CachedList &listOf(QAction *action) const;
    QTableView *gridOf(const corv::data::CachedList &lines) const;
    void postHeader();
    void hideHint();
    /** Status and payment, in DocuDay.cpp: they work also on an order of a closed period. */
    void createDayButtons(QBoxLayout *layout);
    void showDay();
    void PrintTags();
    void runDayDialog(bool payment);
    /** Whether the order's own period is open: a waiting list shows orders of every period. */
    bool orderPeriodOpen() const;

    bool m_modified = false;
    bool m_stored = false;
    bool m_mayChange = false;
    bool m_settingRadio = false;
    bool m_open = false;
    bool m_firstShow = true;
    QList<corv::data::DataBinding *> m_headerBindings;
    corv::data::DataBinding *m_otklProcBinding = nullptr;
    corv::data::DataBinding *m_otklSumBinding = nullptr;

private:
    TGlobalPointer<TfrmDocu> m_global{frmDocu, this};
};
