/*
 * Finds repair orders by typed text or a scanned barcode and opens the chosen one in the journal's
 * editor. Typed text passes through ParseOrderQuery and FindOrders into m_found, which fill()
 * turns into table rows, while a scan builds its query from the digits directly. Both ways end in
 * OpenFoundOrder, which reads the order's period afresh and, when it is not the current one, swaps
 * the period in GL through PeriodVisit while the editor runs. WireOrderSearch has to run first: it
 * sets OpenOrder, without which OpenSelected does nothing.
 */
#include "FindOrder.h"

#include "Main.h"
#include "common/MsgBox.h"
#include "common/RoutsDB.h"
#include "common/RoutsFormat.h"
#include "data/CachedList.h"
#include "help/HelpContext.h"
#include "orders/OrderFieldNames.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/Rights.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

using corv::data::CachedList;
namespace MB = corv::ui::MB;

namespace {
/** The columns' least widths in average characters: date, number, customer, sums, period. */
constexpr int MinChars[] = {12, 12, 30, 14, 12, 28};
} // namespace

TfrmFindOrder *frmFindOrder = nullptr;

namespace {

const QString NoRights = QStringLiteral("Нет прав на просмотр документов-услуг.");

bool mayViewOrders()
{
    return MayOpenDocument(GL, DocFamily::Orders);
}

/**
 * The journal's period while an order of another period is open: the editor decides its mode
 * and stores the write-off by the current period, so that period becomes the order's own
 * until the editor closes, and the journal's list and row come back afterwards.
 */
class PeriodVisit
{
public:
    // The initialisers save the period and the current row's ID before the body overwrites GL. A
    // closed or empty list leaves m_row invalid, and no row is then looked for on the way back.
    PeriodVisit(TfrmMain &main, int periodId, const QDate &date1, const QDate &date2, bool open)
        : m_main(main), m_id(GL.PeriodId), m_date1(GL.PeriodDate1), m_date2(GL.PeriodDate2),
          m_open(GL.PeriodOpen), m_row(main.cdsDocu->isOpen() && !main.cdsDocu->isEmpty()
                                           ? main.cdsDocu->fieldByName(DocuField::ID).value()
                                           : QVariant())
    {
        GL.PeriodId = periodId;
        GL.PeriodDate1 = date1;
        GL.PeriodDate2 = date2;
        GL.PeriodOpen = open;
        // The destructor does not run for an object whose constructor throws, so the old period is
        // put back here before the error goes on.
        try {
            reopen(periodId);
        } catch (...) {
            restore();
            throw;
        }
    }

    ~PeriodVisit() { restore(); }

private:
    // GL gets its old values before the list is read, so they are right even when that reading
    // fails; the status bar, which shows them, is refreshed last.
    void restore()
    {
        GL.PeriodId = m_id;
        GL.PeriodDate1 = m_date1;
        GL.PeriodDate2 = m_date2;
        GL.PeriodOpen = m_open;
        // This can run while an error of the editor unwinds the stack, and a second exception
        // leaving the destructor would end the program.
        try {
            reopen(m_id);
            if (m_row.isValid())
                m_main.cdsDocu->locate(DocuField::ID, m_row);
        } catch (...) {
            // The list stays closed; F5 reads it again. An error of the editor, if any, is
            // what the operator must see.
        }
        m_main.UpdateStatusBar();
    }

    // The list's query selects by RPERIOD_ID, so closing it, changing the parameter and opening it
    // replaces its rows with those of the given period.
    void reopen(int periodId)
    {
        CachedList &docu = *m_main.cdsDocu;
        docu.close();
        docu.setParam(QStringLiteral("RPERIOD_ID"), periodId);
        docu.open();
    }

    TfrmMain &m_main;
    int m_id;
    QDate m_date1;
    QDate m_date2;
    bool m_open;
    QVariant m_row;
};

/**
 * Watches the keys of the journal for a barcode scanner: digits typed within milliseconds and
 * Enter open the receipt with that number. Everything else goes on to the journal untouched.
 */
class ScanFilter : public QObject
{
public:
    ScanFilter(TfrmMain &main, TfrmFindOrder &find) : QObject(&main), m_main(main), m_find(find)
    {
        // Installed on the application because keys go to whichever child of the journal has the
        // focus, not to the window. Qt calls the filter installed last first, so the journal's own
        // filter can meet Enter before this one and has to ask ScanInProgress.
        qApp->installEventFilter(this);
        // The journal's grid opens its current document on Enter; not the one ending a scan.
        main.ScanInProgress = [this] { return m_detector.pending(); };
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !journalHasKeys(watched))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            // A key with Ctrl or Alt is a command, not a scanned character, so it breaks off the
            // digits collected so far.
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                m_detector.reset();
            else
                m_detector.key(key->text());
            // Characters reach the journal as well: until Enter comes, nothing tells a scan from
            // typing.
            return false;
        }
        // An empty result means that no scan ended here, and Enter keeps its usual meaning for the
        // journal.
        const QString digits = m_detector.enter();
        if (digits.isEmpty())
            return false;
        corv::ui::runGuarded([this, &digits] { openScanned(digits); });
        // Enter is consumed; passed on, it could open the grid's current document besides the
        // scanned one.
        return true;
    }

private:
    /** A key for the journal itself, not for a window it opened; counted once. */
    bool journalHasKeys(QObject *watched) const
    {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false;
        QWidget *focus = QApplication::focusWidget();
        QWidget *first = focus ? focus : &m_main;
        // Qt offers a key that a widget ignores to its parents in turn, and each offer passes this
        // filter. Accepting just the focus widget, or the main window when nothing has the focus,
        // keeps one key press from entering the detector several times.
        return watched == first && first->window() == &m_main;
    }

    void openScanned(const QString &digits)
    {
        if (!GL.Connected)
            return;
        if (!mayViewOrders()) {
            MsgBox(NoRights, MB::IconError);
            return;
        }
        // Only the number is set, so series and customer play no part; leading zeros drop out in
        // toInt, and "000123" looks for 123. One match opens directly, while none or several go to
        // the results window, which searches again by the same digits.
        OrderQuery query;
        query.number = digits.toInt();
        const QList<OrderFound> found = FindOrders(DM->xConnection, query);
        if (found.size() == 1)
            OpenFoundOrder(m_main, found.first().id);
        else
            m_find.Execute(digits);
    }

    TfrmMain &m_main;
    TfrmFindOrder &m_find;
    ScanDetector m_detector;
};

// The item has no parent yet; the model takes ownership of it in appendRow.
QStandardItem *item(const QString &text, Qt::Alignment align = Qt::AlignLeft)
{
    auto *it = new QStandardItem(text);
    it->setTextAlignment(align | Qt::AlignVCenter);
    it->setEditable(false);
    return it;
}

} // namespace

// ---- results window ---------------------------------------------------------------------

TfrmFindOrder::TfrmFindOrder(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFindOrder"));
    setWindowTitle(QStringLiteral("Поиск документов"));
    setMinimumSize(corv::ui::scaled(600, 300));
    resize(corv::ui::scaled(820, 420));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    edFindText = corv::ui::lineEdit("edFindText", false, this);
    edFindText->setMaxLength(100);
    edFindText->setPlaceholderText(
        QStringLiteral("серия и номер, штрих-код квитанции, часть фамилии или телефона"));
    top->addWidget(corv::ui::buddyLabel(QStringLiteral("&Найти:"), edFindText, this));
    top->addWidget(edFindText, 1);
    btnFind = new QPushButton(QStringLiteral("Искать"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    // Push buttons in a dialog are auto-default, so Enter in edFindText would also click one of
    // them after starting the search. The other buttons switch this off for the same reason.
    btnFind->setAutoDefault(false);
    top->addWidget(btnFind);
    layout->addLayout(top);

    m_model = new QStandardItemModel(0, 6, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Д/приема"), QStringLiteral("№"),
                                        QStringLiteral("Заказчик"), QStringLiteral("Итого с откл."),
                                        QStringLiteral("Долг"), QStringLiteral("Период")});
    DBGFound = new QTableView(this);
    DBGFound->setObjectName(QStringLiteral("DBGFound"));
    DBGFound->setModel(m_model);
    DBGFound->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGFound->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGFound->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the buttons instead of walking from cell to cell.
    DBGFound->setTabKeyNavigation(false);
    DBGFound->setWordWrap(false);
    DBGFound->verticalHeader()->setVisible(false);
    DBGFound->horizontalHeader()->setStretchLastSection(true);
    // Starting widths before the first search; fill() computes them again from the contents. With
    // an average character of 7 pixels the date column gets 12 * 7 + 8 = 92.
    const int w = DBGFound->fontMetrics().averageCharWidth();
    for (int c = 0; c < 6; ++c)
        DBGFound->setColumnWidth(c, MinChars[c] * w + 8);
    DBGFound->installEventFilter(this);
    layout->addWidget(DBGFound, 1);

    auto *bottom = new QHBoxLayout;
    btnHelp = new QPushButton(corv::ui::HelpCaption, this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);
    bottom->addWidget(btnHelp);
    lbFound = new QLabel(this);
    lbFound->setObjectName(QStringLiteral("lbFound"));
    bottom->addWidget(lbFound, 1);
    btnOpen = new QPushButton(QStringLiteral("Открыть"), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    bottom->addWidget(btnOpen);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    connect(btnFind, &QPushButton::clicked, this, corv::ui::guarded([this] { Search(); }));
    connect(edFindText, &QLineEdit::returnPressed, this, corv::ui::guarded([this] { Search(); }));
    connect(btnOpen, &QPushButton::clicked, this, corv::ui::guarded([this] { OpenSelected(); }));
    connect(DBGFound, &QAbstractItemView::doubleClicked, this,
            corv::ui::guarded([this] { OpenSelected(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            corv::ui::guarded([this] { HelpContext(this, QStringLiteral("_find_order.htm")); }));
}

TfrmFindOrder::~TfrmFindOrder() = default;

// The search runs before the window appears, so the focus can follow its result: the field when
// the text must be retyped, the table when Enter can open the first row at once. Text beyond the
// field's 100 characters is cut off by setText.
int TfrmFindOrder::Execute(const QString &text)
{
    edFindText->setText(text.trimmed());
    Search();
    if (m_found.isEmpty())
        edFindText->setFocus();
    else
        DBGFound->setFocus();
    return exec();
}

void TfrmFindOrder::Search()
{
    // Emptied before the query: if FindOrders throws, the old rows stay in the table, but
    // OpenSelected finds their numbers beyond the end of m_found and opens nothing.
    m_found.clear();
    const OrderQuery query = ParseOrderQuery(edFindText->text());
    if (!query.isEmpty() && GL.Connected && DM)
        m_found = FindOrders(DM->xConnection, query);
    fill();
}

// Table row r always shows m_found[r], and OpenSelected relies on this to get from the selected
// row to its order. Sorting the table without sorting m_found would open the wrong one.
void TfrmFindOrder::fill()
{
    // removeRows keeps the header labels set in the constructor, which clear() would drop as well.
    m_model->removeRows(0, m_model->rowCount());
    for (const OrderFound &o : m_found) {
        const QLocale locale;
        m_model->appendRow({item(locale.toString(o.dateP, QLocale::ShortFormat)), item(o.serNum()),
                            item(o.customer), item(FormatMoney(o.total), Qt::AlignRight),
                            item(FormatMoney(o.debt), Qt::AlignRight), item(o.periodText())});
    }
    if (m_found.isEmpty())
        lbFound->setText(QStringLiteral("Документы не найдены."));
    else if (m_found.size() >= OrderSearchLimit)
        lbFound->setText(QStringLiteral("Показаны первые %1 документов; уточните запрос.")
                             .arg(OrderSearchLimit));
    else
        lbFound->setText(QStringLiteral("Найдено документов: %1").arg(m_found.size()));
    btnOpen->setEnabled(!m_found.isEmpty());
    if (!m_found.isEmpty())
        DBGFound->selectRow(0);
    // A customer's whole name where the grid has room: the period, last, takes what is left.
    const QFontMetrics fm = DBGFound->fontMetrics();
    QFont bold = DBGFound->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    const int w = fm.averageCharWidth();
    // The last column is left out because it stretches over the remaining width.
    for (int c = 0; c + 1 < m_model->columnCount(); ++c) {
        // The header's label, drawn bold by the style, is never cut.
        int content =
            title.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString()) + 10;
        for (int r = 0; r < m_model->rowCount(); ++r)
            content =
                std::max(content, fm.horizontalAdvance(m_model->index(r, c).data().toString()));
        // Content plus 12 pixels, held between the column's minimum and 45 characters. With w = 7
        // the customer column ranges from 218 to 315: a name 250 wide gives 262, one 400 wide is
        // cut to 315. The largest minimum, 30 * w + 8, stays below 45 * w for w of 1 or more, as
        // std::clamp requires.
        DBGFound->setColumnWidth(c, std::clamp(content + 12, MinChars[c] * w + 8, 45 * w));
    }
}

void TfrmFindOrder::OpenSelected()
{
    const QModelIndex current = DBGFound->currentIndex();
    if (!current.isValid() || current.row() >= m_found.size() || !OpenOrder)
        return;
    const int row = current.row();
    // Copied now because Search() below replaces m_found, after which the same row may hold
    // another order.
    const int id = m_found.at(row).id;
    OpenOrder(m_found.at(row));
    // The editor may have changed the total, the debt or the customer.
    Search();
    // Finds the order again by its ID, since its position may have changed. If it no longer
    // matches the search, the first row selected by fill() stays selected.
    for (int r = 0; r < m_found.size(); ++r)
        if (m_found.at(r).id == id)
            DBGFound->selectRow(r);
}

bool TfrmFindOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGFound && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            corv::ui::runGuarded([this] { OpenSelected(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- opening an order -------------------------------------------------------------------

void OpenFoundOrder(TfrmMain &main, int orderId)
{
    if (!GL.Connected)
        return;
    // acDocsEditExecute is called directly further down, past the rule check that runAction makes
    // for the menu, so the right to view orders is checked here.
    if (!mayViewOrders()) {
        MsgBox(NoRights, MB::IconError);
        return;
    }
    // The period as it is now: another workstation may have closed or reopened it.
    const corv::db::ResultSet rs = DM->xConnection.select(
        QStringLiteral("SELECT D.RPERIOD_ID, P.DATE_1, P.DATE_2, P.ACT FROM DOCU D "
                       "JOIN RPERIOD P ON P.ID = D.RPERIOD_ID WHERE D.ID = :ID"),
        {{QStringLiteral("ID"), orderId}});
    if (rs.isEmpty()) {
        MsgBox(QStringLiteral("Документ не найден: возможно, он удален на другом рабочем месте."),
               MB::IconWarning);
        return;
    }
    const int periodId = rs.value(0, QStringLiteral("RPERIOD_ID")).toInt();
    // The editor edits the row of the repair order list.
    main.tcDocs->setCurrentIndex(0);
    CachedList &docu = *main.cdsDocu;
    if (periodId == GL.PeriodId) {
        // "*" in ACT marks an open period. GL is brought up to date before the editor opens,
        // because the editor takes its mode from there.
        GL.PeriodOpen = rs.value(0, QStringLiteral("ACT")).toString().trimmed() == u"*";
        // An order stored elsewhere after the list was read is not in it yet, so the list is read
        // once more before the second attempt.
        if (!docu.locate(DocuField::ID, orderId)) {
            ReopenKeepId(docu);
            docu.locate(DocuField::ID, orderId);
        }
        main.acDocsEditExecute();
        main.UpdateStatusBar();
        return;
    }
    // The object needs a name: a temporary would be destroyed at the end of this statement, and
    // the old period would be back before the editor opened. If the order is not found below,
    // nothing opens and the period still returns.
    const PeriodVisit visit(main, periodId, rs.value(0, QStringLiteral("DATE_1")).toDate(),
                            rs.value(0, QStringLiteral("DATE_2")).toDate(),
                            rs.value(0, QStringLiteral("ACT")).toString().trimmed() == u"*");
    if (docu.locate(DocuField::ID, orderId))
        main.acDocsEditExecute();
}

// ---- wiring -----------------------------------------------------------------------------

void WireOrderSearch(TfrmMain &main, TfrmFindOrder &find)
{
    find.OpenOrder = [&main](const OrderFound &o) { OpenFoundOrder(main, o.id); };

    // The field on the toolbar, right after the reload button.
    auto *box = new QWidget(main.ToolBar1);
    box->setObjectName(QStringLiteral("pnlFindOrder"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 0, 2, 0);
    QLineEdit *field = corv::ui::lineEdit("edFindOrder", false, box);
    field->setMaxLength(100);
    // Narrow enough that the whole toolbar fits the main window at its default size.
    field->setMinimumWidth(corv::ui::scaled(120));
    field->setClearButtonEnabled(true);
    field->setToolTip(QStringLiteral("Найти квитанцию любого периода: серия и номер, штрих-код, "
                                     "часть фамилии или телефона (Ctrl+F)"));
    row->addWidget(corv::ui::buddyLabel(QStringLiteral("Найти:"), field, box, "lbFindOrder"));
    row->addWidget(field);
    // In the toolbar as TfrmMain builds it, reload is at index 4 and a separator at 5, so the box
    // goes in before that separator. If reload is missing or last, before is null and insertWidget
    // appends the box at the end.
    const QList<QAction *> tools = main.ToolBar1->actions();
    const int reload = tools.indexOf(main.acDocsReload);
    QAction *before = reload >= 0 && reload + 1 < tools.size() ? tools.at(reload + 1) : nullptr;
    main.ToolBar1->insertWidget(before, box);

    // This action is not entered in the journal's rules, so it stays enabled without a connection;
    // the connection and the rights are checked when Enter starts the search.
    auto *acDocsFind = new QAction(QStringLiteral("Найти документ..."), &main);
    acDocsFind->setObjectName(QStringLiteral("acDocsFind"));
    acDocsFind->setToolTip(QStringLiteral("Найти документ"));
    acDocsFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    acDocsFind->setShortcutContext(Qt::WindowShortcut);
    const QList<QAction *> menu = main.miDocs->actions();
    const int reloadItem = menu.indexOf(main.acDocsReload);
    main.miDocs->insertAction(
        reloadItem >= 0 && reloadItem + 1 < menu.size() ? menu.at(reloadItem + 1) : nullptr,
        acDocsFind);
    QObject::connect(acDocsFind, &QAction::triggered, field, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    });

    QObject::connect(field, &QLineEdit::returnPressed, &find, corv::ui::guarded([&find, field] {
                         // Without a connection or with nothing to search for, Enter does nothing,
                         // rather than showing an empty results window.
                         if (!GL.Connected || ParseOrderQuery(field->text()).isEmpty())
                             return;
                         if (!mayViewOrders()) {
                             MsgBox(NoRights, MB::IconError);
                             return;
                         }
                         find.Execute(field->text());
                     }));

    // Owned by main through the parent passed to QObject, so no pointer to it is kept.
    new ScanFilter(main, find);
}
