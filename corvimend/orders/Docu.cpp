/*
 * Runs the modal editor of one repair order: the header is the current record of a list passed in,
 * while the item and service lines live in two cached lists of the window itself. Execute() opens
 * the lines and enters the dialog; the actions lead to the line methods, which post the header,
 * call a line dialog and recalculate the total. m_mayChange, worked out at each opening, decides
 * what may be touched. Accepting and rejecting both end in done(), where m_modified, m_stored and
 * NewDoc decide between storing, restoring, deleting a new order and staying open.
 */
#include "Docu.h"

#include "CustomerCombo.h"
#include "DocuPrint.h"
#include "DocuRules.h"
#include "DocuSave.h"
#include "MovesFields.h"
#include "OrderFieldNames.h"
#include "Product.h"
#include "ReceiptVariables.h"
#include "SoputTovar.h"
#include "Usluga.h"
#include "ZakazchInfo.h"
#include "audit/DocuHistory.h"
#include "bindings/DataBindings.h"
#include "bindings/GridBinding.h"
#include "common/DocKind.h"
#include "common/EditorRules.h"
#include "common/MsgBox.h"
#include "common/OtklType.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "directories/BookZakazch.h"
#include "help/HelpContext.h"
#include "reports/ReportObjects.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/Rights.h"
#include "ui/Application.h"
#include "ui/FieldShortcuts.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using corv::data::CachedList;
using corv::data::DataBinding;
using corv::data::Field;
namespace MB = corv::ui::MB;

// constinit makes the compiler refuse a run-time initialiser, so this global does not depend on
// the order in which static objects are constructed.
constinit TGlobalWindow<TfrmDocu> frmDocu;

using corv::ui::buddyLabel;
using corv::ui::setGrey;

namespace {

// SetModified() recognises the mark by the end of the title, so no title text of its own may end
// with these two characters.
const QString ModifiedMark = QStringLiteral(" *");

// Hands the widget back with its own type, so that creating, naming and assigning fit in one
// expression. The name is read as Latin-1.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

/** Reports an error through the application's error handling, as an uncaught one would be. */
void report(const std::exception_ptr &error)
{
    // Without an application object nobody could show the error, so it goes on to the caller
    // instead of being lost.
    if (auto *app = corv::ui::Application::instance())
        app->handleError(error);
    else
        std::rethrow_exception(error);
}

} // namespace

// ---- construction -----------------------------------------------------------------------

TfrmDocu::TfrmDocu(CachedList &docu, QWidget *parent)
    : QDialog(parent), cdsDocu(&docu), IniPath(SettingsFilePath())
{
    setObjectName(QStringLiteral("frmDocu"));
    setWindowTitle(QStringLiteral("Редактирование документа"));
    setMinimumSize(corv::ui::scaled(626, 460));
    resize(corv::ui::scaled(700, 640));

    // The line lists, their field declarations and the header bindings below all take something
    // from DM, so construction stops here without it.
    if (!DM)
        throw corv::AppError(QStringLiteral("Окно документа создается после модуля данных."));

    // Both line lists are children of the window and live as long as it does. They get fields and
    // a connection here but stay closed until FormShow() knows the order's key.
    cdsPMoves = new CachedList(this);
    cdsPMoves->setObjectName(QStringLiteral("cdsPMoves"));
    DeclarePMovesFields(*cdsPMoves, *DM);
    cdsPMoves->setConnection(&DM->xConnection);
    cdsUMoves = new CachedList(this);
    cdsUMoves->setObjectName(QStringLiteral("cdsUMoves"));
    DeclareUMovesFields(*cdsUMoves, *DM);
    cdsUMoves->setConnection(&DM->xConnection);

    // The header's rules now tell this window whether the deviation may be typed.
    AttachDocuReactions(*cdsDocu, [this](bool on) { SetOtklEditable(on); });
    // cdsDocuAfterEdit: any change of the header marks the order.
    connect(cdsDocu, &CachedList::afterEdit, this, corv::ui::guarded([this] {
                // The list belongs to the caller and may be edited while no order is open here;
                // such an edit must not mark this window's title.
                if (m_open)
                    SetModified(true);
            }));

    // The order counts: createLayout() puts the actions on buttons and into the print menu, and
    // bindHeader() binds the edits that createLayout() has made.
    createActions();
    createLayout();
    bindHeader();
    // The editor opens with the focus in "№": the line keys must work from the fields too.
    corv::ui::takeShortcutsFromFields(this,
                                      {acPMovesAppend, acUMovesAppend, acComEdit, acComDelete});
}

TfrmDocu::~TfrmDocu() = default;

// Creates the window's actions and connects them. One slot serves the item and the service variant
// of a command; listOf() tells from the action's name which list is meant.
void TfrmDocu::createActions()
{
    // Takes the member pointer by reference and fills it, so every call below both creates the
    // action and stores it in the class.
    auto make = [this](QAction *&action, const char *name, const QString &text,
                       const QKeySequence &key, QStyle::StandardPixmap icon) {
        action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(text);
        action->setStatusTip(text);
        if (!key.isEmpty())
            action->setShortcut(key);
        // SP_CustomBase serves here as "no icon", since the parameter has no empty value.
        if (icon != QStyle::SP_CustomBase)
            action->setIcon(corv::ui::standardIcon(this, icon));
        // Adding the action to the window itself keeps its shortcut working wherever the focus is
        // in the window, even when the button that shows it is on a hidden page.
        addAction(action);
    };
    using SP = QStyle::StandardPixmap;
    // clang-format off
    make(acPMovesAppend, "acPMovesAppend", QStringLiteral("Добавить изделие"),
         QKeySequence(Qt::SHIFT | Qt::Key_Insert), SP::SP_FileIcon);
    // The key stands in the text but is not set on the action. F2 belongs to acComEdit, which
    // picks the list; the same shortcut on several actions of one window would be ambiguous and Qt
    // would trigger none of them.
    make(acPMovesEdit, "acPMovesEdit", QStringLiteral("Редактировать изделие (F2)"), {},
         SP::SP_FileDialogDetailedView);
    make(acPMovesDelete, "acPMovesDelete", QStringLiteral("Убрать изделие (Ctrl-Del)"), {},
         SP::SP_DialogDiscardButton);
    make(acPMovesUp, "acPMovesUp", QStringLiteral("Переместить изделие вверх"), {},
         SP::SP_ArrowUp);
    make(acPMovesDown, "acPMovesDown", QStringLiteral("Переместить изделие вниз"), {},
         SP::SP_ArrowDown);
    make(acUMovesAppend, "acUMovesAppend", QStringLiteral("Добавить услугу"),
         QKeySequence(Qt::Key_Insert), SP::SP_FileIcon);
    make(acUMovesEdit, "acUMovesEdit", QStringLiteral("Редактировать услугу (F2)"), {},
         SP::SP_FileDialogDetailedView);
    make(acUMovesDelete, "acUMovesDelete", QStringLiteral("Убрать услугу (Ctrl-Del)"), {},
         SP::SP_DialogDiscardButton);
    make(acUMovesUp, "acUMovesUp", QStringLiteral("Переместить услугу вверх"), {},
         SP::SP_ArrowUp);
    make(acUMovesDown, "acUMovesDown", QStringLiteral("Переместить услугу вниз"), {},
         SP::SP_ArrowDown);
    // These two only carry a key: they have no text or icon and appear on no button, and their
    // slots pass the command on to an item or a service action.
    make(acComEdit, "acComEdit", QString(), QKeySequence(Qt::Key_F2), SP::SP_CustomBase);
    make(acComDelete, "acComDelete", QString(), QKeySequence(Qt::CTRL | Qt::Key_Delete),
         SP::SP_CustomBase);
    make(acPrintKvit, "acPrintKvit", QStringLiteral("Квитанция"), {}, SP::SP_CustomBase);
    make(acPrintKvitUz, "acPrintKvitUz", QStringLiteral("Квитанция узкая"), {},
         SP::SP_CustomBase);
    // clang-format on

    for (QAction *a : {acPMovesAppend, acUMovesAppend})
        connect(a, &QAction::triggered, this,
                corv::ui::guarded([this, a] { AppendMove(listOf(a)); }));
    for (QAction *a : {acPMovesEdit, acUMovesEdit})
        connect(a, &QAction::triggered, this,
                corv::ui::guarded([this, a] { EditMove(listOf(a)); }));
    for (QAction *a : {acPMovesDelete, acUMovesDelete})
        connect(a, &QAction::triggered, this,
                corv::ui::guarded([this, a] { DeleteMove(listOf(a)); }));
    for (QAction *a : {acPMovesUp, acUMovesUp})
        connect(a, &QAction::triggered, this, corv::ui::guarded([this, a] { MoveUp(listOf(a)); }));
    for (QAction *a : {acPMovesDown, acUMovesDown})
        connect(a, &QAction::triggered, this,
                corv::ui::guarded([this, a] { MoveDown(listOf(a)); }));

    // F2 and Ctrl+Del act on the list whose grid has the focus; from any other field, on the
    // list of the page in front. Only when its action may run.
    auto forLineList = [this](QAction *items, QAction *services) {
        // Example: with the focus in edNumber and the services page in front, F2 triggers
        // acUMovesEdit; with the focus in DBGP it triggers acPMovesEdit.
        QWidget *focus = focusWidget();
        const bool itemList = focus == DBGP   ? true
                              : focus == DBGU ? false
                                              : pcMoves->currentWidget() == tsPMoves;
        QAction *target = itemList ? items : services;
        if (target->isEnabled())
            target->trigger();
    };
    connect(acComEdit, &QAction::triggered, this,
            corv::ui::guarded([this, forLineList] { forLineList(acPMovesEdit, acUMovesEdit); }));
    connect(acComDelete, &QAction::triggered, this, corv::ui::guarded([this, forLineList] {
                forLineList(acPMovesDelete, acUMovesDelete);
            }));

    // KvitTemplate() gives an empty name for a kind of document that has no receipt, and then
    // nothing is printed.
    connect(acPrintKvit, &QAction::triggered, this, corv::ui::guarded([this] {
                const QString name = KvitTemplate(false);
                if (!name.isEmpty())
                    PrintDoc(name);
            }));
    connect(acPrintKvitUz, &QAction::triggered, this, corv::ui::guarded([this] {
                const QString name = KvitTemplate(true);
                if (!name.isEmpty())
                    PrintDoc(name);
            }));
}

// Builds the upper part on a grid of eight columns. It creates and places the widgets only; their
// values come later through bindHeader().
QWidget *TfrmDocu::createHeader()
{
    auto *header = named(new QWidget(this), "PanelTop");
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);

    lbNameDoc = named(new QLabel(header), "lbNameDoc");
    QFont bold = lbNameDoc->font();
    bold.setBold(true);
    lbNameDoc->setFont(bold);
    // The dots run to the window's edge, however wide it is.
    lbNameDoc->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(lbNameDoc, 0, 0, 1, 8);

    edSeries = named(new QLineEdit(header), "edSeries");
    // The series is shown but not typed here, and without a focus policy the Tab key passes it by.
    edSeries->setReadOnly(true);
    edSeries->setFocusPolicy(Qt::NoFocus);
    edSeries->setMaximumWidth(corv::ui::scaled(60));
    setGrey(edSeries, true);
    edNumber = named(new QLineEdit(header), "edNumber");
    edNumber->setMaximumWidth(corv::ui::scaled(90));
    auto *number = new QHBoxLayout;
    number->addWidget(edSeries);
    number->addWidget(edNumber);
    grid->addWidget(buddyLabel(QStringLiteral("№"), edSeries, header), 1, 0);
    grid->addLayout(number, 1, 1);
    edDateP = named(new QDateEdit(header), "edDateP");
    grid->addWidget(buddyLabel(QStringLiteral("дата приема"), edDateP, header), 1, 2);
    grid->addWidget(edDateP, 1, 3);

    cbZakazch = named(new QComboBox(header), "cbZakazch");
    cbZakazch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // bindCustomerCombo() sizes the combo by its minimum contents rather than by its items, so
    // this number of characters sets the width it asks for.
    cbZakazch->setMinimumContentsLength(20);
    sbZakazchInfo = named(new QToolButton(header), "sbZakazchInfo");
    sbZakazchInfo->setText(QStringLiteral("Инф."));
    sbBookZakazch = named(new QToolButton(header), "sbBookZakazch");
    sbBookZakazch->setText(QStringLiteral("..."));
    sbBookZakazch->setToolTip(QStringLiteral("Справочник заказчиков"));
    auto *customer = new QHBoxLayout;
    customer->addWidget(cbZakazch, 1);
    customer->addWidget(sbZakazchInfo);
    customer->addWidget(sbBookZakazch);
    // The customer row spans columns 1 to 7 and so includes the stretching column 6: the combo
    // grows with the window while the date fields keep their width.
    grid->addWidget(buddyLabel(QStringLiteral("заказчик"), cbZakazch, header), 2, 0);
    grid->addLayout(customer, 2, 1, 1, 7);

    edDateV = named(new QDateEdit(header), "edDateV");
    edDateVyd = named(new QDateEdit(header), "edDateVyd");
    edVremVyd = named(new QLineEdit(header), "edVremVyd");
    edVremVyd->setMaximumWidth(corv::ui::scaled(120));
    grid->addWidget(buddyLabel(QStringLiteral("дата выполнения"), edDateV, header), 3, 0);
    grid->addWidget(edDateV, 3, 1);
    grid->addWidget(buddyLabel(QStringLiteral("дата выдачи"), edDateVyd, header), 3, 2);
    grid->addWidget(edDateVyd, 3, 3);
    grid->addWidget(buddyLabel(QStringLiteral("время выдачи"), edVremVyd, header), 3, 4);
    grid->addWidget(edVremVyd, 3, 5);
    grid->setColumnStretch(6, 1);
    for (QDateEdit *date : {edDateP, edDateV, edDateVyd})
        date->setCalendarPopup(true);

    connect(sbBookZakazch, &QToolButton::clicked, this,
            corv::ui::guarded([this] { sbBookZakazchClick(); }));
    connect(sbZakazchInfo, &QToolButton::clicked, this,
            corv::ui::guarded([this] { sbZakazchInfoClick(); }));
    return header;
}

// Builds one page of lines: the grid on the left, a column of tool buttons on the right. The grid
// comes back through the reference. The page has no parent yet; the tab widget takes it over when
// createLayout() adds it as a tab.
QWidget *TfrmDocu::createLinePage(QTableView *&grid, const QString &gridName,
                                  const QList<QAction *> &actions)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    auto *layout = new QHBoxLayout;
    column->addLayout(layout, 1);
    grid = new QTableView(page);
    grid->setObjectName(gridName);
    layout->addWidget(grid, 1);
    auto *buttons = new QVBoxLayout;
    for (QAction *action : actions) {
        auto *button = new QToolButton(page);
        // The button's name follows from the action's by changing the first two letters:
        // "acPMovesUp" gives "sbPMovesUp".
        button->setObjectName(QStringLiteral("sb") + action->objectName().mid(2));
        // A default action lends the button its icon, tool tip and enabled state, so applyMode()
        // needs to switch the actions and not the buttons.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

// Builds the deviation, the sums, the remark and the guarantee. Totals and debt are results and
// cannot be typed; the deviation edits are opened and closed later by SetOtklEditable().
QWidget *TfrmDocu::createBottom()
{
    auto *bottom = named(new QWidget(this), "PanelBottom");
    auto *grid = new QGridLayout(bottom);
    grid->setContentsMargins(0, 0, 0, 0);

    GroupBox1 = named(new QGroupBox(QStringLiteral("Отклонение"), bottom), "GroupBox1");
    // The three buttons share GroupBox1 as parent, which makes them exclude one another;
    // ShowOtklType() has to lift this to show none of them checked.
    rbNone = named(new QRadioButton(QStringLiteral("нет"), GroupBox1), "rbNone");
    rbSkid = named(new QRadioButton(QStringLiteral("скидка"), GroupBox1), "rbSkid");
    rbNadb = named(new QRadioButton(QStringLiteral("надбавка"), GroupBox1), "rbNadb");
    auto *radios = new QVBoxLayout(GroupBox1);
    for (QRadioButton *rb : {rbNone, rbSkid, rbNadb})
        radios->addWidget(rb);
    // Connected to clicked and not to toggled: clicked comes from the operator, while setChecked()
    // in the code does not emit it.
    connect(rbNone, &QRadioButton::clicked, this,
            corv::ui::guarded([this] { rbClick(OtklType::NoDeviation); }));
    connect(rbSkid, &QRadioButton::clicked, this,
            corv::ui::guarded([this] { rbClick(OtklType::Discount); }));
    connect(rbNadb, &QRadioButton::clicked, this,
            corv::ui::guarded([this] { rbClick(OtklType::Markup); }));
    grid->addWidget(GroupBox1, 0, 0, 3, 1);

    edOtklProc = named(new QLineEdit(bottom), "edOtklProc");
    edOtklSum = named(new QLineEdit(bottom), "edOtklSum");
    edTolalWOtkl = named(new QLineEdit(bottom), "edTolalWOtkl");
    edReceived = named(new QLineEdit(bottom), "edReceived");
    edDebt = named(new QLineEdit(bottom), "edDebt");
    for (QLineEdit *grey : {edTolalWOtkl, edDebt}) {
        grey->setReadOnly(true);
        setGrey(grey, true);
    }
    grid->addWidget(buddyLabel(QStringLiteral("Откл - %"), edOtklProc, bottom), 0, 1);
    grid->addWidget(edOtklProc, 0, 2);
    grid->addWidget(buddyLabel(QStringLiteral("Откл - сумма"), edOtklSum, bottom), 1, 1);
    grid->addWidget(edOtklSum, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("ИТОГО с откл."), edTolalWOtkl, bottom), 2, 1);
    grid->addWidget(edTolalWOtkl, 2, 2);
    grid->addWidget(buddyLabel(QStringLiteral("Получено:"), edReceived, bottom), 0, 4,
                    Qt::AlignRight);
    grid->addWidget(edReceived, 0, 5);
    grid->addWidget(buddyLabel(QStringLiteral("Долг:"), edDebt, bottom), 1, 4, Qt::AlignRight);
    grid->addWidget(edDebt, 1, 5);
    grid->setColumnStretch(3, 1);

    cbComment = named(new QComboBox(bottom), "cbComment");
    // The remark is a text of the order itself, so it may be typed freely; the guarantee below
    // stays a plain choice from its list.
    cbComment->setEditable(true);
    cbGarant = named(new QComboBox(bottom), "cbGarant");
    grid->addWidget(buddyLabel(QStringLiteral("особые отметки ~"), cbComment, bottom), 3, 0);
    grid->addWidget(cbComment, 3, 1, 1, 5);
    grid->addWidget(buddyLabel(QStringLiteral("гарантия"), cbGarant, bottom), 4, 0);
    grid->addWidget(cbGarant, 4, 1, 1, 2);
    return bottom;
}

// Puts the window together from top to bottom. The children are created in the order in which they
// stand, which also gives the default order of the Tab key.
void TfrmDocu::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(createHeader());

    pcMoves = named(new QTabWidget(this), "pcMoves");
    tsPMoves =
        createLinePage(DBGP, QStringLiteral("DBGP"),
                       {acPMovesAppend, acPMovesEdit, acPMovesDelete, acPMovesUp, acPMovesDown});
    tsPMoves->setObjectName(QStringLiteral("tsPMoves"));
    tsUMoves =
        createLinePage(DBGU, QStringLiteral("DBGU"),
                       {acUMovesAppend, acUMovesEdit, acUMovesDelete, acUMovesUp, acUMovesDown});
    tsUMoves->setObjectName(QStringLiteral("tsUMoves"));
    // The total stands on the services page because RecalcTotal() works it out from the service
    // lines; item lines add nothing to it.
    edTotal = named(new QLineEdit(tsUMoves), "edTotal");
    edTotal->setReadOnly(true);
    edTotal->setMaximumWidth(corv::ui::scaled(120));
    setGrey(edTotal, true);
    auto *total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(buddyLabel(QStringLiteral("ИТОГО:"), edTotal, tsUMoves));
    total->addWidget(edTotal);
    // The cast relies on createLinePage() giving the page a QVBoxLayout as its outer layout; a
    // change there has to be followed here.
    static_cast<QVBoxLayout *>(tsUMoves->layout())->addLayout(total);
    pcMoves->addTab(tsPMoves, QStringLiteral("Список изделий"));
    pcMoves->addTab(tsUMoves, QStringLiteral("Список услуг"));
    layout->addWidget(pcMoves, 1);

    for (QTableView *grid : {DBGP, DBGU}) {
        corv::data::bindGrid(grid, grid == DBGP ? cdsPMoves : cdsUMoves);
        // Cells are not edited in place. A line changes through its dialog, which lets EditMove()
        // recalculate the total and mark the order afterwards.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->setVisible(false);
        grid->setWordWrap(false);
    }
    connect(DBGP, &QAbstractItemView::doubleClicked, this, corv::ui::guarded([this] {
                if (!cdsPMoves->isEmpty() && acPMovesEdit->isEnabled())
                    acPMovesEdit->trigger();
            }));
    connect(DBGU, &QAbstractItemView::doubleClicked, this, corv::ui::guarded([this] {
                if (!cdsUMoves->isEmpty() && acUMovesEdit->isEnabled())
                    acUMovesEdit->trigger();
            }));

    layout->addWidget(createBottom());

    auto *buttons = new QHBoxLayout;
    auto *operatorCaption = new QLabel(QStringLiteral("Приемщик:"), this);
    lbPriemschikFio = named(new QLabel(this), "lbPriemschikFio");
    QFont bold = lbPriemschikFio->font();
    bold.setBold(true);
    lbPriemschikFio->setFont(bold);
    lbPriemschikFio->setStyleSheet(QStringLiteral("color: green"));
    buttons->addWidget(operatorCaption);
    buttons->addWidget(lbPriemschikFio);
    buttons->addStretch();
    BitBtn1 = named(new QToolButton(this), "BitBtn1");
    BitBtn1->setText(corv::ui::HelpCaption);
    BitBtn1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BitBtn1->setToolTip(QStringLiteral("Справка"));
    connect(BitBtn1, &QToolButton::clicked, this,
            corv::ui::guarded([this] { HelpContext(this, QStringLiteral("_docum_edit.htm")); }));
    btnPrint = named(new QPushButton(QStringLiteral("Печать"), this), "btnPrint");
    pmPrint = named(new QMenu(btnPrint), "pmPrint");
    pmPrint->addAction(acPrintKvit);
    pmPrint->addAction(acPrintKvitUz);
    btnPrint->setMenu(pmPrint);
    btnHistory = named(new QPushButton(QStringLiteral("История изменений"), this), "btnHistory");
    btnHistory->setAutoDefault(false);
    connect(btnHistory, &QPushButton::clicked, this, corv::ui::guarded([this] {
                // The history window is made at the first click and then found again among the
                // children, so later clicks only load it anew.
                auto *history = findChild<TfrmDocuHistory *>();
                if (!history)
                    history = new TfrmDocuHistory(this);
                // The title takes the texts of the edits, so a number typed but not yet stored
                // already shows in it.
                const QString title =
                    QStringLiteral("Квитанция %1 %2").arg(edSeries->text(), edNumber->text());
                history->Load(DM->xConnection, cdsDocu->fieldByName(DocuField::ID).asInt(), title);
                history->exec();
            }));
    btnOk = named(new QPushButton(QStringLiteral("Сохранить"), this), "btnOk");
    btnCancel = named(new QPushButton(QStringLiteral("Закрыть"), this), "btnCancel");
    // Enter in an edit must not store the order.
    for (QPushButton *b : {btnPrint, btnOk, btnCancel})
        b->setAutoDefault(false);
    // QDialog leads accept(), reject(), the Esc key and the window's close button to done(), so
    // the questions about storing are asked in that one place.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnHistory);
    buttons->addSpacing(12);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    // Called before the button row is added, so anything it appends to this layout stands above
    // that row.
    createDayButtons(layout);
    layout->addLayout(buttons);

    PanelHint = named(new QFrame(this), "PanelHint");
    PanelHint->setFrameShape(QFrame::StyledPanel);
    // A frame does not paint its own background by default; without this the tool-tip colours set
    // below would not show.
    PanelHint->setAutoFillBackground(true);
    QPalette hintColours = PanelHint->palette();
    hintColours.setColor(QPalette::Window, hintColours.color(QPalette::ToolTipBase));
    hintColours.setColor(QPalette::WindowText, hintColours.color(QPalette::ToolTipText));
    PanelHint->setPalette(hintColours);
    auto *hintText = named(new QLabel(QStringLiteral("Поля отмеченные знаком ~ допускают ввод "
                                                     "не только значений из справочников, но "
                                                     "и произвольных значений"),
                                      PanelHint),
                           "lbHint");
    hintText->setWordWrap(true);
    sbHideHint = named(new QToolButton(PanelHint), "sbHideHint");
    sbHideHint->setText(QStringLiteral("X"));
    sbHideHint->setToolTip(QStringLiteral("Убрать  сообщение"));
    sbHideHint->setAutoRaise(true);
    connect(sbHideHint, &QToolButton::clicked, this,
            corv::ui::guarded([this] { sbHideHintClick(); }));
    auto *hint = new QHBoxLayout(PanelHint);
    hint->setContentsMargins(6, 2, 2, 2);
    hint->addWidget(hintText, 1);
    hint->addWidget(sbHideHint, 0, Qt::AlignTop);
    // The panel is the last entry of the layout, so hideHint() can give back its height and one
    // spacing.
    layout->addWidget(PanelHint);
}

// Ties the widgets to the fields of cdsDocu. The bindings fall into three groups with different
// rules for typing: those that follow m_mayChange, the deviation pair, and results that are never
// typed.
void TfrmDocu::bindHeader()
{
    // This list is walked by FormShow() to refresh, by applyMode() to lock and by closeWith() to
    // commit. A new header field that may be typed belongs here, or its last input would not be
    // committed on closing.
    m_headerBindings = {
        DataBinding::bind(edNumber, cdsDocu, DocuField::NUMBER),
        DataBinding::bind(edDateP, cdsDocu, DocuField::DATEP),
        bindCustomerCombo(cbZakazch, cdsDocu, DM->cdsZakazchLU, DM->lmZakazchLU),
        DataBinding::bind(edDateV, cdsDocu, DocuField::DATEV),
        DataBinding::bind(edDateVyd, cdsDocu, DocuField::DATEVYD),
        DataBinding::bind(edVremVyd, cdsDocu, DocuField::VREMVYD),
        DataBinding::bind(cbComment, cdsDocu, DocuField::COMMENT),
        DataBinding::bind(cbGarant, cdsDocu, DocuField::GARANT, DM->cdsGarantLU,
                          QStringLiteral("ID"), QStringLiteral("NAME")),
        DataBinding::bind(edReceived, cdsDocu, DocuField::RECEIVED),
    };
    // Kept apart from the list because they also depend on the type of deviation: applyMode()
    // would otherwise open them for an order without one.
    m_otklProcBinding = DataBinding::bind(edOtklProc, cdsDocu, DocuField::OTKLPROC);
    m_otklSumBinding = DataBinding::bind(edOtklSum, cdsDocu, DocuField::OTKLSUM);
    // Results of calculations: made read-only once and not remembered, since no later mode opens
    // them.
    for (auto [edit, field] : {std::pair{edSeries, &DocuField::SERIES},
                               {edTotal, &DocuField::TOTAL},
                               {edTolalWOtkl, &DocuField::TOTAL_WOTKL},
                               {edDebt, &DocuField::DEBT}})
        DataBinding::bind(edit, cdsDocu, *field)->setReadOnly(true);
}

// ---- opening ----------------------------------------------------------------------------

int TfrmDocu::Execute(bool isNew)
{
    try {
        Open(isNew);
    } catch (...) {
        // The journal stored a new order for this editor; one that cannot be edited is not
        // left behind in DOCU. The reason the editor failed is what the operator must read.
        if (isNew) {
            // An error of the deletion is dropped on purpose: the bare throw after this block
            // still rethrows the error that kept the editor from opening.
            try {
                deleteNewOrder();
            } catch (...) {
            }
        }
        throw;
    }
    // Reached only when the order has been opened. The result is the one that done() passes on
    // when it lets the window close.
    return exec();
}

void TfrmDocu::Open(bool isNew)
{
    // Must be set before FormShow(), which reads it for the right to change, the title and the
    // first focus.
    NewDoc = isNew;
    FormShow();
}

// Loads the current record of cdsDocu into the window and resets everything left by the order
// edited before, as the same window can be used again. The caller must have placed the list on the
// order.
void TfrmDocu::FormShow()
{
    // The key is remembered because later steps move or rebuild the list; discardChanges(),
    // deleteNewOrder() and SaveDocu() find the order again by it.
    DocId = cdsDocu->fieldByName(DocuField::ID).asInt();
    KindDocId = cdsDocu->fieldByName(DocuField::KINDDOC_ID).asInt();
    KindName = cdsDocu->fieldByName(DocuField::KINDDOC_NAME).asString();

    // Closed first, so that no lines of another order remain, then pointed at this one before they
    // are opened.
    for (CachedList *lines : {cdsPMoves, cdsUMoves}) {
        lines->close();
        lines->setParam(QStringLiteral("CURDOC_ID"), DocId);
    }
    // Either both lists are open or neither: if the services fail to open, the items already
    // loaded are closed too, and the error goes up to Execute().
    try {
        cdsPMoves->open();
        cdsUMoves->open();
    } catch (...) {
        cdsPMoves->close();
        cdsUMoves->close();
        throw;
    }

    lbPriemschikFio->setText(cdsDocu->fieldByName(DocuField::PRIEMSCHIK_FIO).asString());

    // The remarks are offered; any other text may be typed.
    const QString comment = cdsDocu->fieldByName(DocuField::COMMENT).asString();
    // Filling the list is no change of the order's remark.
    const QSignalBlocker quiet(cbComment);
    cbComment->clear();
    CachedList &remarks = *DM->cdsCommentLU;
    if (remarks.isOpen()) {
        for (int row = 0, n = remarks.recordCount(); row < n; ++row)
            cbComment->addItem(remarks.valueAt(row, QStringLiteral("NAME")).toString());
    }
    // Adding to an empty combo selects its first item. The selection is taken off before the
    // order's own remark is put back, so the first remark of the directory is not shown as the
    // order's.
    cbComment->setCurrentIndex(-1);
    cbComment->setEditText(comment);

    // The flags start anew with each order: edits mark it from here on, and nothing has yet been
    // stored from this editor.
    m_open = true;
    m_stored = false;
    SetModified(false);

    // All three conditions must hold, otherwise the order is only shown. The answer is kept for
    // the whole session of the window, and the methods below rely on it instead of asking again.
    m_mayChange =
        GL.PeriodOpen && MayChangeDocument(GL, DocFamily::Orders, NewDoc) && orderPeriodOpen();
    // Replaces the whole title, which is why the mark was cleared before: title and m_modified
    // agree from the start.
    setWindowTitle(NewDoc        ? QStringLiteral("Новый документ")
                   : m_mayChange ? QStringLiteral("Редактирование документа")
                                 : QStringLiteral("Просмотр"));
    // Uses m_mayChange, so it has to come after the line that works it out.
    applyMode();
    showDay();

    // 144 dots serve as a leader after the kind's name. The label ignores its width hint, so the
    // surplus is cut off instead of widening the window.
    lbNameDoc->setText(KindName + QLatin1Char(' ') + QString(144, QLatin1Char('.')));
    applyKind();
    for (DataBinding *b : m_headerBindings)
        b->refresh();
    // The percentage and the sum can be typed only when OtklSign() gives a sign other than 0 for
    // the order's deviation.
    if (m_mayChange)
        SetOtklEditable(OtklSign(*cdsDocu) != 0);
    ShowOtklType();
    // A new order begins with its customer; an existing one with its lines.
    if (NewDoc && m_mayChange)
        cbZakazch->setFocus(Qt::OtherFocusReason);
    else
        gridOf(pcMoves->currentWidget() == tsPMoves ? *cdsPMoves : *cdsUMoves)->setFocus();
}

// Brings every control that changes the order in line with m_mayChange. Printing, the history and
// the customer information are left out, so they remain usable for an order that is only viewed.
void TfrmDocu::applyMode()
{
    const bool may = m_mayChange;
    for (QAction *a : {acPMovesAppend, acPMovesEdit, acPMovesDelete, acPMovesUp, acPMovesDown,
                       acUMovesAppend, acUMovesEdit, acUMovesDelete, acUMovesUp, acUMovesDown})
        a->setEnabled(may);
    btnOk->setEnabled(may);
    sbBookZakazch->setEnabled(may);
    GroupBox1->setEnabled(may);
    for (DataBinding *b : m_headerBindings)
        b->setReadOnly(!may);
    // The deviation edits are missing here because the call at the end of this method handles
    // their colour together with their lock.
    for (QLineEdit *edit : {edNumber, edVremVyd, edReceived})
        setGrey(edit, !may);
    SetOtklEditable(may && OtklSign(*cdsDocu) != 0);
}

// Fits the pages and columns to the kind of document. An order for keys has services only; pair,
// colour and material are shown for footwear alone.
void TfrmDocu::applyKind()
{
    const bool items = KindDocId != DocKind::Keys;
    // Hiding the tab also disarms the item shortcut, as AppendMove() refuses to add to a page that
    // is not visible.
    pcMoves->setTabVisible(pcMoves->indexOf(tsPMoves), items);
    pcMoves->setCurrentWidget(items ? tsPMoves : tsUMoves);
    const bool footwear = KindDocId == DocKind::Shoes;
    for (const QString *name :
         {&PMovesField::PPARA_NAME, &PMovesField::COLOR_NAME, &PMovesField::MATERIAL_NAME}) {
        if (Field *f = cdsPMoves->findField(*name))
            f->setVisible(footwear);
    }
    // Without the three footwear columns the product name gets their room: a width of 70 instead
    // of 30.
    if (Field *product = cdsPMoves->findField(PMovesField::PRODUCT_NAME))
        product->setDisplayWidth(footwear ? 30 : 70);
    // The grid was bound in the constructor, before the kind was known, so the widths are applied
    // once more.
    if (auto *binding = DBGP->findChild<corv::data::GridBinding *>())
        binding->applyWidths();
}

void TfrmDocu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done once in the life of the window: a panel already hidden must not shorten it again at the
    // next order.
    if (m_firstShow) {
        m_firstShow = false;
        if (!MyApplicationOptions.ShowHintMes)
            hideHint();
    }
}

void TfrmDocu::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The type may have changed while another window was in front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_open &&
        cdsDocu->isOpen() && !cdsDocu->isEmpty()) {
        if (m_mayChange)
            SetOtklEditable(OtklSign(*cdsDocu) != 0);
        ShowOtklType();
    }
}

// ---- header -----------------------------------------------------------------------------

void TfrmDocu::SetModified(bool on)
{
    // closeWith() passes this flag on to decide whether there is anything to ask about. The title
    // only mirrors it: repeated calls with true leave a single mark, and false cuts exactly that
    // mark off.
    m_modified = on;
    QString title = windowTitle();
    if (on && !title.endsWith(ModifiedMark))
        setWindowTitle(title + ModifiedMark);
    else if (!on && title.endsWith(ModifiedMark))
        setWindowTitle(title.chopped(ModifiedMark.size()));
}

void TfrmDocu::SetOtklEditable(bool on)
{
    // The caller speaks for the type of deviation, m_mayChange for the right to change; the edits
    // open only when both agree.
    const bool editable = on && m_mayChange;
    // The header's reactions are attached in the constructor before bindHeader() makes these
    // bindings, hence the test for null.
    for (DataBinding *b : {m_otklProcBinding, m_otklSumBinding}) {
        if (b)
            b->setReadOnly(!editable);
    }
    setGrey(edOtklProc, !editable);
    setGrey(edOtklSum, !editable);
}

// Shows the stored type on the radio buttons without writing anything to the order.
void TfrmDocu::ShowOtklType()
{
    // While this is set rbClick() returns at once, so showing the type cannot turn into an edit of
    // the order.
    m_settingRadio = true;
    QRadioButton *checked = nullptr;
    if (const auto type = OtklTypeOf(cdsDocu->fieldByName(DocuField::OTKLTYPE).asInt())) {
        switch (*type) {
        case OtklType::NoDeviation:
            checked = rbNone;
            break;
        case OtklType::Discount:
            checked = rbSkid;
            break;
        case OtklType::Markup:
            checked = rbNadb;
            break;
        }
    }
    if (checked) {
        checked->setChecked(true);
    } else {
        // A type the form does not know: no button stands for it.
        for (QRadioButton *rb : {rbNone, rbSkid, rbNadb}) {
            // A checked button of an exclusive group cannot be unchecked by setChecked(false). The
            // exclusion is lifted for that moment and restored right after.
            rb->setAutoExclusive(false);
            rb->setChecked(false);
            rb->setAutoExclusive(true);
        }
    }
    // A focus resting on one of the three buttons moves to the checked one. Example: the focus is
    // on rbNone and the type has become a discount, so rbSkid gets it; a focus elsewhere stays
    // put.
    QWidget *focus = focusWidget();
    if (checked && (focus == rbNone || focus == rbSkid || focus == rbNadb))
        checked->setFocus();
    m_settingRadio = false;
}

// Writes the chosen type to the header record. The record stays in edit state until postHeader()
// posts it.
void TfrmDocu::rbClick(OtklType otklType)
{
    if (m_settingRadio || !m_mayChange)
        return;
    // Starting the edit raises afterEdit, which marks the order as changed. An edit already
    // running is simply continued.
    if (cdsDocu->state() == CachedList::State::Browse)
        cdsDocu->edit();
    cdsDocu->fieldByName(DocuField::OTKLTYPE).setValue(StoredOtklType(otklType));
}

// Ends a running edit of the header and does nothing in any other state. The line methods and
// SaveDocu() call it first, so that they work with a posted record.
void TfrmDocu::postHeader()
{
    if (cdsDocu->state() == CachedList::State::Edit)
        cdsDocu->post();
}

// Guards storing: an order without a customer is refused with a message, and closeWith() then
// keeps the window open.
bool TfrmDocu::CheckZakazch()
{
    if (!cdsDocu->fieldByName(DocuField::ZAKAZCH_ID).isNull())
        return true;
    MsgBox2(QStringLiteral("Не заполнено обязательное поле Заказчик.\rЗаполните указанное поле."),
            MB::IconWarning);
    return false;
}

void TfrmDocu::sbBookZakazchClick()
{
    if (!m_mayChange)
        return;
    if (!frmBookZakazch)
        throw corv::AppError(QStringLiteral("Справочник заказчиков не создан."));
    // Picking mode: the directory lets the operator change records only with the right to
    // the directories (TfrmBookSimple::MayChange).
    frmBookZakazch->acEnter->setVisible(true);
    if (frmBookZakazch->exec() != QDialog::Accepted)
        return;
    // Reached only after a customer was picked; cancelling the directory leaves the order unedited
    // and unmarked.
    if (cdsDocu->state() == CachedList::State::Browse)
        cdsDocu->edit();
    cdsDocu->fieldByName(DocuField::ZAKAZCH_ID).setValue(frmBookZakazch->SelectedId);
}

// Reads the order's customer and changes nothing, so it needs no right to change and also works
// while viewing.
void TfrmDocu::sbZakazchInfoClick()
{
    if (!ZakazchInfoDialog)
        throw corv::AppError(QStringLiteral("Окно информации о заказчике не создано."));
    ZakazchInfoDialog(cdsDocu->fieldByName(DocuField::ZAKAZCH_ID).asInt(),
                      cdsDocu->fieldByName(DocuField::ZAKAZCH_NAME).asString());
}

// ---- lines ------------------------------------------------------------------------------

CachedList &TfrmDocu::listOf(QAction *action) const
{
    // Rests on the object names given in createActions(): a name starting with "acPMoves" means
    // the items, any other name the services. A new item action has to keep this prefix.
    return action->objectName().startsWith(QLatin1String("acPMoves")) ? *cdsPMoves : *cdsUMoves;
}

// Compares addresses, so the argument must be one of the window's own two lists and not a copy.
// The line methods tell items from services the same way.
QTableView *TfrmDocu::gridOf(const CachedList &lines) const
{
    return &lines == cdsPMoves ? DBGP : DBGU;
}

// Adds a line in steps that can each be undone: append, fill in the keys, let the dialog edit it,
// then check the total. The line remains only if all of them succeed.
void TfrmDocu::AppendMove(CachedList &lines)
{
    const bool items = &lines == cdsPMoves;
    QWidget *page = items ? tsPMoves : tsUMoves;
    // The shortcuts also reach pages that are hidden: in an order for keys Shift+Ins ends here.
    if (!m_mayChange || !pcMoves->isTabVisible(pcMoves->indexOf(page)))
        return;
    // The dialogs are functions plugged in from elsewhere. A missing one is reported before the
    // header is posted or a row is added.
    const LineDialog &dialog = items ? ProductDialog : UslugaDialog;
    if (!dialog)
        throw corv::AppError(items ? QStringLiteral("Окно изделия не создано.")
                                   : QStringLiteral("Окно услуги не создано."));
    pcMoves->setCurrentWidget(page);
    // Taken before the append, so the new blank row is not among the lines from which the number
    // is worked out.
    const int num = NextLineNum(lines);
    postHeader();
    gridOf(lines)->setFocus();
    const QString table = items ? QStringLiteral("PMOVES") : QStringLiteral("UMOVES");
    lines.append();
    // Getting the keys asks the database and can fail; the half-filled row is then cancelled and
    // the error passed on.
    try {
        lines.fieldByName(MovesField::ID).setValue(DM->xpGetMovesId.execute(table));
        lines.fieldByName(MovesField::DOC_ID).setValue(DocId);
        lines.fieldByName(MovesField::NPP).setValue(DM->xpGetMovesNpp.execute(table));
        // Starting values the dialog can change: 50 for an item's PROCIZN, and for a service a sum
        // of zero with the scale of money, so that the total can be calculated with it.
        if (items)
            lines.fieldByName(PMovesField::PROCIZN).setValue(50);
        else
            lines.fieldByName(UMovesField::SUMMA)
                .setValue(QVariant::fromValue(corv::Decimal(0, corv::MoneyScale)));
        lines.fieldByName(MovesField::NUM).setValue(num);
    } catch (...) {
        lines.cancel();
        throw;
    }
    // Remembered so that the line can be found again after the dialog, even if it is no longer the
    // current one.
    const QVariant lineId = lines.fieldByName(MovesField::ID).value();
    // Global state shared with the dialogs: true here, false in EditMove(), and set each time just
    // before the dialog is called.
    GL.AddingLine = true;
    const int result = dialog(&lines, KindDocId, [this](bool on) { SetModified(on); });
    // A dialog that did not post leaves nothing behind.
    if (lines.state() != CachedList::State::Browse)
        lines.cancel();
    if (result == QDialog::Accepted) {
        try {
            RecalcTotal(*cdsDocu, *cdsUMoves);
        } catch (const corv::AppError &e) {
            // The order always adds up: a line its total cannot hold does not enter it.
            if (lines.locate(MovesField::ID, lineId))
                lines.deleteRecord();
            throw corv::AppError(TotalOverflowMessage(e.message()));
        }
        // Not reached when the total failed: the new line has then been taken out again and the
        // error has left the method.
        SetModified(true);
    }
}

// Edits the current line in its dialog. As the total can refuse the new sum, the old service and
// sum are read beforehand and put back in that case.
void TfrmDocu::EditMove(CachedList &lines)
{
    if (!m_mayChange || lines.isEmpty())
        return;
    const bool items = &lines == cdsPMoves;
    const LineDialog &dialog = items ? ProductDialog : UslugaDialog;
    if (!dialog)
        throw corv::AppError(items ? QStringLiteral("Окно изделия не создано.")
                                   : QStringLiteral("Окно услуги не создано."));
    postHeader();
    gridOf(lines)->setFocus();
    const QVariant lineId = lines.fieldByName(MovesField::ID).value();
    // Taken only for services: items do not enter the total, so nothing of them would need to be
    // put back for its sake.
    const QVariant summa = items ? QVariant() : lines.fieldByName(UMovesField::SUMMA).value();
    const QVariant usluga = items ? QVariant() : lines.fieldByName(UMovesField::USLUGA_ID).value();
    lines.edit();
    GL.AddingLine = false;
    const int result = dialog(&lines, KindDocId, [this](bool on) { SetModified(on); });
    // After a cancelled dialog the row is still being edited; this drops the typed values, so the
    // list is in browse state whatever the result was.
    if (lines.state() != CachedList::State::Browse)
        lines.cancel();
    if (result == QDialog::Accepted) {
        try {
            RecalcTotal(*cdsDocu, *cdsUMoves);
        } catch (const corv::AppError &e) {
            // The line keeps what it had: the order must add up.
            if (!items && lines.locate(MovesField::ID, lineId)) {
                // The dialog has already posted the new values, so restoring them takes an edit
                // and a post of its own.
                lines.edit();
                lines.fieldByName(UMovesField::USLUGA_ID).setValue(usluga);
                lines.fieldByName(UMovesField::SUMMA).setValue(summa);
                lines.post();
            }
            throw corv::AppError(TotalOverflowMessage(e.message()));
        }
        SetModified(true);
    }
}

// Deletes the current line without asking. The row leaves the list at once, and the order is
// marked so that closing asks about storing it.
void TfrmDocu::DeleteMove(CachedList &lines)
{
    if (!m_mayChange)
        return;
    postHeader();
    // The focus goes to the grid even when there is nothing to delete, so the next key acts on the
    // same list.
    gridOf(lines)->setFocus();
    if (lines.isEmpty())
        return;
    lines.deleteRecord();
    // Recalculated for items as well, though only services count; for an item the total comes out
    // the same.
    RecalcTotal(*cdsDocu, *cdsUMoves);
    SetModified(true);
}

// The number passed to MoveLine() is the direction, -1 for up and +1 for down. If it answers None
// nothing has moved, and the order is not marked as changed.
void TfrmDocu::MoveUp(CachedList &lines)
{
    if (m_mayChange && MoveLine(lines, -1) != LineMove::None)
        SetModified(true);
}

void TfrmDocu::MoveDown(CachedList &lines)
{
    if (m_mayChange && MoveLine(lines, +1) != LineMove::None)
        SetModified(true);
}

// ---- storing and closing ----------------------------------------------------------------

void TfrmDocu::SaveDocu()
{
    // Storing reads the posted record, so a header edit still running is ended first.
    postHeader();
    // Stays empty when goods are not written off automatically; StoreDocu() is then called without
    // a further step.
    StoreStep writeOff;
    if (MyUchetOptions.AutoSklad) {
        // Checked before anything is stored, so a missing write-off function leaves the order
        // unstored and the window open.
        if (!SaveSoputTovar)
            throw corv::AppError(QStringLiteral("Списание сопутствующих товаров не подключено."));
        // Makes sure that the date is read from this order and not from another row of the shared
        // list.
        cdsDocu->locate(DocuField::ID, DocId);
        const QDate dateP = cdsDocu->fieldByName(DocuField::DATEP).asDate();
        // The step gets copies of all it needs and so does not read the lists while StoreDocu() is
        // working on them.
        const QList<int> services = ServiceIds(*cdsUMoves);
        const int docId = DocId;
        const int periodId = GL.PeriodId;
        writeOff = [this, dateP, services, docId, periodId](corv::db::Transaction &tx) {
            SaveSoputTovar(DM->xConnection, tx, docId, dateP, periodId, services);
        };
    }
    // Two kinds of failure: an exception leaves here at once and m_stored keeps its value, while a
    // failed write-off comes back as a value, with the order itself stored.
    const std::exception_ptr writeOffError =
        StoreDocu(DM->xConnection, *cdsDocu, *cdsPMoves, *cdsUMoves, writeOff);
    // From here on the order is the operator's: closing never deletes it.
    m_stored = true;
    if (writeOffError) {
        // The order is stored, its goods are not written off: the mark stays, so closing
        // asks and "Да" tries the write-off again.
        SetModified(true);
        // done() catches this, reports it and keeps the window open.
        std::rethrow_exception(WriteOffNotStored(writeOffError));
    }
    SetModified(false);
}

// Takes back what was changed in the header since it was last stored: first the edit in progress,
// then the changes already posted to the list.
void TfrmDocu::discardChanges()
{
    if (cdsDocu->state() != CachedList::State::Browse)
        cdsDocu->cancel();
    cdsDocu->cancelUpdates();
    // Dropping the updates may leave the list on another row; callers expect the order to be
    // current afterwards.
    cdsDocu->locate(DocuField::ID, DocId);
}

void TfrmDocu::deleteNewOrder()
{
    discardChanges();
    // An order no longer in the list needs no deletion, and the window may close as after a
    // successful one.
    if (!cdsDocu->locate(DocuField::ID, DocId))
        return;
    try {
        DeleteDocu(DM->xConnection, *cdsDocu);
    } catch (...) {
        // The order stays as stored; the window stays open on it.
        cdsDocu->cancelUpdates();
        cdsDocu->locate(DocuField::ID, DocId);
        // Passed on to done(), which reports it and stays open, or to Execute(), which drops it in
        // favour of the error that came first.
        throw;
    }
}

// Carries out the operator's wish to close and returns whether the window may do so. An exception
// counts as staying open as well, since done() catches it.
bool TfrmDocu::closeWith(int result)
{
    // Done before m_modified is read below. Example: a number typed just before Esc is written to
    // the record by commit(), which marks the order, so the question takes it into account.
    if (m_mayChange) {
        // An edit the operator has not left yet counts as typed.
        for (DataBinding *b : m_headerBindings)
            b->commit();
        m_otklProcBinding->commit();
        m_otklSumBinding->commit();
    }
    // A new order is deleted only while it has never been stored from this editor.
    switch (AskHowToClose(
        {result == QDialog::Accepted, m_mayChange, m_modified, NewDoc && !m_stored})) {
    case CloseStep::Store:
        if (!CheckZakazch())
            return false;
        // If storing fails, the exception skips the return, so the window is not closed over
        // changes that were not stored.
        SaveDocu();
        return true;
    case CloseStep::DeleteNew:
        deleteNewOrder();
        return true;
    case CloseStep::Restore:
        discardChanges();
        return true;
    case CloseStep::StayOpen:
        break;
    }
    return false;
}

// The single exit of the window. Returning without the base call leaves the dialog running, so
// exec() in Execute() goes on waiting.
void TfrmDocu::done(int result)
{
    if (m_open) {
        bool close = false;
        try {
            close = closeWith(result);
        } catch (...) {
            // The error is reported and the window stays open with the operator's changes.
            report(std::current_exception());
            return;
        }
        if (!close)
            return;
        // Cleared before the lists are closed, so that edits and activations coming later are not
        // taken for work on an open order.
        m_open = false;
        cdsPMoves->close();
        cdsUMoves->close();
    }
    QDialog::done(result);
}

// ---- hint panel -------------------------------------------------------------------------

void TfrmDocu::hideHint()
{
    // The window must shrink once only; a second call finds the panel hidden and leaves the size
    // alone.
    if (PanelHint->isHidden())
        return;
    // A panel not yet on the screen has no reliable height, so its size hint stands in.
    const int height =
        PanelHint->isVisible() ? PanelHint->height() : PanelHint->sizeHint().height();
    const int spacing = layout() ? layout()->spacing() : 0;
    PanelHint->hide();
    // Gives the freed room back instead of letting the grids take it. Example: a panel of 40 and a
    // spacing of 6 turn a height of 640 into 594. The this-> is needed because the local variable
    // hides the method.
    resize(width(), this->height() - height - spacing);
}

void TfrmDocu::sbHideHintClick()
{
    hideHint();
    // Set in memory for windows shown later in this run, and written to the settings file for the
    // next start.
    MyApplicationOptions.ShowHintMes = false;
    corv::writeShowHintMes(IniPath, false);
}

// ---- printing ---------------------------------------------------------------------------

QString TfrmDocu::KvitTemplate(bool narrow) const
{
    // Puts the template's name together from the width and the kind. Example: a narrow receipt for
    // keys gives Reports\Rep_Kvituz_kluchi.
    QString suffix;
    switch (KindDocId) {
    case DocKind::Shoes:
        suffix = QStringLiteral("obuv");
        break;
    case DocKind::Keys:
        suffix = QStringLiteral("kluchi");
        break;
    case DocKind::Engraving:
        suffix = QStringLiteral("grav");
        break;
    default:
        // An empty name tells the print actions that this kind has no receipt.
        return QString();
    }
    return (narrow ? QStringLiteral("Reports\\Rep_Kvituz_")
                   : QStringLiteral("Reports\\Rep_Kvit_")) +
           suffix;
}

// Prints what the editor holds at the moment: the lines are bound from the window's own lists and
// the order is not stored first.
void TfrmDocu::PrintDoc(const QString &templateName)
{
    const TDOCVAR vars = MakeDOCVAR(ReceiptSourceOf(*cdsDocu, *DM->cdsUchInfo));

    if (!frReport)
        throw corv::AppError(QStringLiteral("Объекты отчетов не созданы."));
    TReportObjects &report = *frReport;
    report.LoadTemplate(templateName);
    // The handler keeps its own copy of the variables, because the report object holds it beyond
    // this call and may ask for values later.
    report.SetVariableHandler(
        [vars](const QString &name, QVariant &value) { frReportDocGetValue(vars, name, value); });
    report.BindSource(QStringLiteral("frdsReportP"), cdsPMoves);
    report.BindSource(QStringLiteral("frdsReportU"), cdsUMoves);
    // Only these two templates get their first band bound to the items; the services band is bound
    // for every kind.
    if (KindDocId == DocKind::Shoes || KindDocId == DocKind::Engraving)
        report.BindBand(QStringLiteral("MasterData1"), QStringLiteral("frdsReportP"));
    report.BindBand(QStringLiteral("MasterData2"), QStringLiteral("frdsReportU"));
    // A setting of the workstation: the receipt straight to the default printer.
    if (corv::readDirectPrint(IniPath))
        report.PrintReport();
    else
        report.ShowReport(this);
}
