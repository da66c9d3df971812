#include "Main.h"

#include "About.h"
#include "DocCreate.h"
#include "KeyIndicators.h"
#include "LeftOrders.h"
#include "NewDoc.h"
#include "audit/AuditLog.h"
#include "bindings/GridBinding.h"
#include "common/MsgBox.h"
#include "common/RoutsDB.h"
#include "common/RoutsGrid.h"
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "data/CachedList.h"
#include "help/HelpContext.h"
#include "orders/DocuFields.h"
#include "orders/DocuSave.h"
#include "orders/OrderFieldNames.h"
#include "periods/PeriodRules.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/Rights.h"
#include "stock/DocsFields.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

using corv::data::CachedList;
namespace MB = corv::ui::MB;

TfrmMain *frmMain = nullptr;

namespace {

const QString Caption = QStringLiteral("Корвименд");

/**
 * A status bar panel. It asks for its nominal width, or its text's when that is wider; when
 * the bar is short of room its layout narrows the panel down to its text, never below, so a
 * narrow window shortens the gaps and empty panels before any text.
 */
class StatusPanel : public QLabel
{
public:
    using QLabel::QLabel;

    void setNominalWidth(int width)
    {
        if (width == m_nominal)
            return;
        m_nominal = width;
        updateGeometry();
    }

    int textWidth() const
    {
        const int frame = 2 * frameWidth() + 2 * margin() + std::max(indent(), 0);
        return text().isEmpty() ? frame : fontMetrics().horizontalAdvance(text()) + frame + 4;
    }

    QSize sizeHint() const override
    {
        return QSize(std::max(m_nominal, textWidth()), QLabel::sizeHint().height());
    }
    QSize minimumSizeHint() const override
    {
        return QSize(textWidth(), QLabel::minimumSizeHint().height());
    }

private:
    int m_nominal = 0;
};

// Table and sort order are pasted into the text, so they must be constants of the program. The
// period is a parameter, which lets the same statement be reopened for another period.
QString docListSql(const char *table, const char *order)
{
    return QStringList{QStringLiteral("/*проверка комментария*/"),
                       QStringLiteral("SELECT *"),
                       QStringLiteral("FROM"),
                       QString::fromLatin1(table),
                       QStringLiteral("WHERE"),
                       QStringLiteral("RPERIOD_ID=:RPERIOD_ID"),
                       QStringLiteral("ORDER BY ") + QString::fromLatin1(order)}
        .join(QLatin1Char('\n'));
}

} // namespace

// ---- construction -----------------------------------------------------------------------

TfrmMain::TfrmMain(const QString &iniPath, QWidget *parent)
    : QMainWindow(parent), m_iniPath(iniPath.isEmpty() ? SettingsFilePath() : iniPath)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Caption);
    setMinimumSize(corv::ui::scaled(550, 250));

    cdsDocu = new CachedList(this);
    cdsDocu->setObjectName(QStringLiteral("cdsDocu"));
    cdsDocu->setSql(docListSql("DOCU", "DATEP, NUMBER"));
    cdsDocu->setParam(QStringLiteral("RPERIOD_ID"), -1);
    cdsDocu->setUpdateTable(QStringLiteral("DOCU"));

    cdsDocs = new CachedList(this);
    cdsDocs->setObjectName(QStringLiteral("cdsDocs"));
    cdsDocs->setSql(docListSql("DOCS", "DATEDOC, NUMBER"));
    cdsDocs->setParam(QStringLiteral("RPERIOD_ID"), -1);
    cdsDocs->setUpdateTable(QStringLiteral("DOCS"));
    // A period holds a hundred thousand orders: the journal shows the first ones while the
    // rest come (the status bar says so), and the sign-in does not wait for them.
    cdsDocu->setIncrementalFetch(true);
    cdsDocs->setIncrementalFetch(true);

    // Rows coming, going or moving change what edit and delete may do.
    for (CachedList *list : {cdsDocu, cdsDocs}) {
        connect(list, &CachedList::opened, this,
                corv::ui::guarded([this] { UpdateActionsWorkingWithDB(); }));
        connect(list, &CachedList::closed, this,
                corv::ui::guarded([this] { UpdateActionsWorkingWithDB(); }));
        connect(list, &CachedList::reset, this,
                corv::ui::guarded([this] { UpdateActionsWorkingWithDB(); }));
        connect(list, &CachedList::rowInserted, this,
                corv::ui::guarded([this] { UpdateActionsWorkingWithDB(); }));
        connect(list, &CachedList::rowRemoved, this,
                corv::ui::guarded([this] { UpdateActionsWorkingWithDB(); }));
        connect(list, &CachedList::currentRowChanged, this,
                corv::ui::guarded([this] { UpdateActionsWorkingWithDB(); }));
        connect(list, &CachedList::rowsFetched, this, corv::ui::guarded([this, list] {
                    if (GL.Connected && list == ActiveList())
                        UpdateDocCount();
                }));
        connect(list, &CachedList::fetchFinished, this, corv::ui::guarded([this, list] {
                    UpdateStatusBar();
                    // Rows that stopped coming (the connection went) are reported; the list
                    // keeps what came, and the status bar says it is not the whole list.
                    if (!list->isComplete() && list->isOpen())
                        list->fetchAll();
                }));
    }

    createActions();
    createMenus();
    createCentralArea();
    createStatusBar();
    createDayActions();

    // The help collection that the build makes beside the program (Qt's help format), or the
    // installed one; the help writes its search index beside the collection, so a collection
    // in a folder the user cannot write is used from a copy in the user's cache.
    GL.HelpFile = corv::dataFilePath(QStringLiteral("mendhelp.qhc"));
    if (QFileInfo::exists(GL.HelpFile) && !QFileInfo(QFileInfo(GL.HelpFile).path()).isWritable())
        GL.HelpFile = corv::writableCopy(GL.HelpFile, {QStringLiteral("mendhelp.qch")},
                                         corv::userCacheDir() + QStringLiteral("/help"));
    if (DM)
        CreateFields();
    UpdateActionsWorkingWithDB();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::createActions()
{
    struct ActionDef
    {
        QAction *TfrmMain::*member;
        const char *name;
        const char *caption;
        const char *hint; // nullptr: none; "=": the caption
        const char *shortcut;
        const char *themeIcon; // freedesktop icon name, nullptr: no picture
        QStyle::StandardPixmap fallback;
        Rule rule;
    };
    using SP = QStyle::StandardPixmap;
    // clang-format off
    const ActionDef defs[] = {
        {&TfrmMain::acDocsNew, "acDocsNew", "Создать документ", "Создать документ", "Ctrl+N",
         "document-new", SP::SP_FileIcon, Rule::DocsNew},
        {&TfrmMain::acDocsEdit, "acDocsEdit", "Редактировать документ",
         "Редактировать документ", nullptr,
         "document-open", SP::SP_FileDialogContentsView, Rule::DocsEdit},
        {&TfrmMain::acDocsDelete, "acDocsDelete", "Удалить документ", "Удалить документ",
         "Ctrl+Del", "edit-delete", SP::SP_TrashIcon, Rule::DocsDelete},
        {&TfrmMain::acDocsReload, "acDocsReload", "Обновить список документов",
         "Обновить список документов", "F5",
         "view-refresh", SP::SP_BrowserReload, Rule::Connected},
        {&TfrmMain::acChoosePeriod, "acChoosePeriod", "Выбрать рабочий период...",
         "Выбрать рабочий период", nullptr, nullptr, SP::SP_CustomBase, Rule::Always},
        {&TfrmMain::acDocsExit, "acDocsExit", "Выход", nullptr, nullptr,
         "application-exit", SP::SP_DialogCloseButton, Rule::Always},
        {&TfrmMain::acBookTovar, "acBookTovar", "Справочник товаров", "=", nullptr,
         "package-x-generic", SP::SP_DriveHDIcon, Rule::Book},
        {&TfrmMain::acBookUsluga, "acBookUsluga", "Справочник услуг", "=", nullptr,
         "applications-engineering", SP::SP_ComputerIcon, Rule::Book},
        {&TfrmMain::acBookProduct, "acBookProduct", "Справочник изделий", "=", nullptr,
         "x-office-document", SP::SP_FileDialogDetailedView, Rule::Book},
        {&TfrmMain::acBookColor, "acBookColor", "Справочник цветов", "=", nullptr,
         "preferences-desktop-theme", SP::SP_DesktopIcon, Rule::Book},
        {&TfrmMain::acBookMaterial, "acBookMaterial", "Справочник материалов", "=", nullptr,
         "x-office-spreadsheet", SP::SP_FileDialogListView, Rule::Book},
        {&TfrmMain::acBookComment, "acBookComment", "Справочник особых отметок", "=", nullptr,
         nullptr, SP::SP_CustomBase, Rule::Book},
        {&TfrmMain::acBookZakazch, "acBookZakazch", "Справочник заказчиков", "=", nullptr,
         "x-office-address-book", SP::SP_DirHomeIcon, Rule::Book},
        {&TfrmMain::acBookOperator, "acBookOperator", "Справочник операторов", "=", nullptr,
         "system-users", SP::SP_DirLinkIcon, Rule::BookUser},
        {&TfrmMain::acRepSummaKvit, "acRepSummaKvit", "Сумма заказов по дням...",
         "Сумма заказов по дням", nullptr, nullptr, SP::SP_CustomBase, Rule::Connected},
        {&TfrmMain::acRepUslugaKind, "acRepUslugaKind", "Предоставленные услуги по видам...",
         "Предоставленные услуги по видам", nullptr, nullptr, SP::SP_CustomBase,
         Rule::Connected},
        {&TfrmMain::acRepKartaZak, "acRepKartaZak", "Карточка заказчика...",
         "Карточка заказчика", nullptr, nullptr, SP::SP_CustomBase, Rule::Connected},
        {&TfrmMain::acRepPrihod, "acRepPrihod", "Приход на склад за период...",
         "Приход на склад за период", nullptr, nullptr, SP::SP_CustomBase, Rule::Connected},
        {&TfrmMain::acRepRashod, "acRepRashod", "Расход со склада за период...",
         "Расход со склада за период", nullptr, nullptr, SP::SP_CustomBase, Rule::Connected},
        {&TfrmMain::acRepRealiz, "acRepRealiz", "Реализация со склада за период...",
         "Реализация со склада за период", nullptr, nullptr, SP::SP_CustomBase,
         Rule::Connected},
        {&TfrmMain::acRepNalich, "acRepNalich", "Наличие на складе...", "Наличие на складе",
         nullptr, nullptr, SP::SP_CustomBase, Rule::Connected},
        {&TfrmMain::acRepAuditLog, "acRepAuditLog", "Журнал изменений...", "Журнал изменений",
         nullptr, nullptr, SP::SP_CustomBase, Rule::AdministratorShown},
        {&TfrmMain::acManagePrintForms, "acManagePrintForms", "Управление печатными формами",
         nullptr, nullptr, nullptr, SP::SP_CustomBase, Rule::Always},
        {&TfrmMain::acRPeriodMan, "acRPeriodMan", "Управление рабочими периодами", "=",
         nullptr, nullptr, SP::SP_CustomBase, Rule::Always},
        {&TfrmMain::acOptionsUchet, "acOptionsUchet", "Настройка параметров...",
         "Настройка параметров", nullptr, nullptr, SP::SP_CustomBase, Rule::AccountingSettings},
        {&TfrmMain::acOptionsApp, "acOptionsApp", "Настройка программы...",
         "Настройка программы", nullptr, nullptr, SP::SP_CustomBase, Rule::Always},
        {&TfrmMain::acHelpHelp, "acHelpHelp", "Справка", "Справка", "F1",
         "help-contents", SP::SP_DialogHelpButton, Rule::Always},
        {&TfrmMain::acHelpAbout, "acHelpAbout", "О программе...", "О программе", nullptr,
         "help-about", SP::SP_MessageBoxInformation, Rule::Always},
        {&TfrmMain::acDbBackup, "acDbBackup", "Резервная копия базы данных...",
         "Сделать резервную копию базы данных", nullptr, "document-save", SP::SP_DialogSaveButton,
         Rule::Admin},
        {&TfrmMain::acDbRestore, "acDbRestore", "Восстановить из копии...",
         "Восстановить базу данных из резервной копии в новый файл", nullptr, nullptr,
         SP::SP_CustomBase, Rule::Admin},
        {&TfrmMain::acDBConnect, "acDBConnect", "Подключиться к базе данных...",
         "Подключиться к базе данных", nullptr, nullptr, SP::SP_CustomBase, Rule::NotConnected},
    };
    // clang-format on

    for (const ActionDef &def : defs) {
        auto *action = new QAction(QString::fromUtf8(def.caption), this);
        this->*def.member = action;
        action->setObjectName(QLatin1String(def.name));
        if (def.hint) {
            const QString hint =
                qstrcmp(def.hint, "=") == 0 ? action->text() : QString::fromUtf8(def.hint);
            action->setToolTip(hint);
            action->setStatusTip(hint);
        }
        if (def.shortcut)
            action->setShortcut(QKeySequence(QLatin1String(def.shortcut)));
        if (def.themeIcon)
            action->setIcon(QIcon::fromTheme(QLatin1String(def.themeIcon),
                                             corv::ui::standardIcon(this, def.fallback)));
        m_rules.insert(action, def.rule);
        connect(action, &QAction::triggered, this,
                corv::ui::guarded([this, action] { runAction(action); }));
    }

    // The handlers of this window; the other windows bring theirs when they exist.
    SetActionHandler(acDocsNew, [this] { acDocsNewExecute(); });
    SetActionHandler(acDocsEdit, [this] { acDocsEditExecute(); });
    SetActionHandler(acDocsDelete, [this] { acDocsDeleteExecute(); });
    SetActionHandler(acDocsReload, [this] { acDocsReloadExecute(); });
    SetActionHandler(acDocsExit, [this] { close(); });
    SetActionHandler(acHelpHelp, [this] { acHelpHelpExecute(); });
    SetActionHandler(acHelpAbout, [this] { acHelpAboutExecute(); });
    SetActionHandler(acDBConnect, [this] { acDBConnectExecute(); });
}

void TfrmMain::createMenus()
{
    // nullptr: a separator.
    auto menu = [this](const char *name, const QString &title,
                       std::initializer_list<QAction *> actions) {
        QMenu *m = menuBar()->addMenu(title);
        m->setObjectName(QLatin1String(name));
        for (QAction *a : actions) {
            if (a)
                m->addAction(a);
            else
                m->addSeparator();
        }
        // Qt has no idle moment to refresh actions in: a menu about to open is the last one.
        connect(m, &QMenu::aboutToShow, this,
                corv::ui::guarded([this] { UpdateActionsWorkingWithDB(); }));
        return m;
    };
    miDocs = menu("miDocs", QStringLiteral("Документы"),
                  {acDocsNew, acDocsEdit, acDocsDelete, nullptr, acDocsReload, nullptr,
                   acChoosePeriod, nullptr, acDbBackup, acDbRestore, nullptr, acDocsExit});
    miBooks = menu("miBooks", QStringLiteral("Справочники"),
                   {acBookTovar, acBookUsluga, acBookProduct, acBookColor, acBookMaterial,
                    acBookComment, acBookZakazch, acBookOperator});
    miReports = menu("miReports", QStringLiteral("Отчеты"),
                     {acRepSummaKvit, acRepUslugaKind, nullptr, acRepKartaZak, nullptr, acRepPrihod,
                      acRepRashod, acRepRealiz, acRepNalich, nullptr, acRepAuditLog, nullptr,
                      acManagePrintForms});
    miPeriods = menu("miPeriods", QStringLiteral("Рабочие периоды"), {acRPeriodMan});
    miOptions = menu("miOptions", QStringLiteral("Настройка"), {acOptionsUchet, acOptionsApp});
    miHelp = menu("miHelp", QStringLiteral("Справка"), {acHelpHelp, nullptr, acHelpAbout});

    ToolBar1 = addToolBar(QStringLiteral("Панель инструментов"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction *const separator = nullptr;
    for (QAction *a : {acDocsNew, acDocsEdit, acDocsDelete, separator, acDocsReload, separator,
                       acBookTovar, acBookUsluga, acBookProduct, acBookColor, acBookMaterial,
                       acBookZakazch, acBookOperator, separator, acHelpHelp}) {
        if (a)
            ToolBar1->addAction(a);
        else
            ToolBar1->addSeparator();
    }
}

void TfrmMain::createCentralArea()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(0);

    DBG = new QTableView(central);
    DBG->setObjectName(QStringLiteral("DBG"));
    // Cells are never edited in place; documents are changed through the editors that acDocsEdit
    // opens.
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG->setShowGrid(true);
    DBG->setTabKeyNavigation(true);
    DBG->setWordWrap(false);
    DBG->verticalHeader()->setVisible(false);
    DBG->horizontalHeader()->setVisible(true);
    DBG->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBG->horizontalHeader()->setHighlightSections(false);
    DBG->installEventFilter(this);
    // Goes through the action and not straight to the handler, so a double click does nothing
    // while editing is disabled.
    connect(DBG, &QAbstractItemView::doubleClicked, acDocsEdit, &QAction::trigger);
    layout->addWidget(DBG, 1);

    tcDocs = new QTabBar(central);
    tcDocs->setObjectName(QStringLiteral("tcDocs"));
    tcDocs->setShape(QTabBar::RoundedSouth);
    tcDocs->setExpanding(false);
    tcDocs->setDrawBase(false);
    // The positions carry meaning: 0 is the repair orders and 1 the stock documents in TabIndex
    // and TabChange, and OpenFoundOrder selects tab 0 by number.
    tcDocs->addTab(QStringLiteral("Предоставление услуг"));
    tcDocs->addTab(QStringLiteral("Складские операции"));
    layout->addWidget(tcDocs);
    // Connected after the tabs are added, because the first addTab already changes the current
    // index and would run TabChange before the status panels exist.
    connect(tcDocs, &QTabBar::currentChanged, this,
            corv::ui::guarded([this](int index) { TabChange(index); }));

    setCentralWidget(central);
    // Needs the tab bar, which decides the list that the grid shows.
    BindGrid();
}

void TfrmMain::createStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("SB"));
    sb->setSizeGripEnabled(true);
    // Widths for the classic 8-point font, scaled to ours; the first panel takes the rest.
    const int widths[6] = {0, 170, 210, 34, 34, 50};
    for (int i = 0; i < 6; ++i) {
        auto *panel = new StatusPanel(sb);
        panel->setObjectName(QStringLiteral("SB%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setIndent(2);
        // Never wider than asked: what the first panel leaves stays free at the end.
        panel->setSizePolicy(i == 0 ? QSizePolicy::Preferred : QSizePolicy::Maximum,
                             QSizePolicy::Preferred);
        panel->setNominalWidth(corv::ui::scaled(widths[i]));
        sb->addWidget(panel, i == 0 ? 1 : 0);
        SBPanels[i] = panel;
    }
    sb->installEventFilter(this);
}

void TfrmMain::CreateFields()
{
    if (m_fieldsCreated || !DM)
        return;
    m_fieldsCreated = true;
    cdsDocu->setConnection(&DM->xConnection);
    cdsDocs->setConnection(&DM->xConnection);
    // The grid rebuilds its columns on every change of a field: once for the whole
    // declaration, not once for each setting of each field.
    {
        const QSignalBlocker docu(cdsDocu);
        const QSignalBlocker docs(cdsDocs);
        DeclareDocuFields(*cdsDocu, *DM);
        DeclareDocsFields(*cdsDocs, *DM);
    }
    emit cdsDocu->fieldsChanged();
    emit cdsDocs->fieldsChanged();
}

// ---- start-up ---------------------------------------------------------------------------

void TfrmMain::setVisible(bool visible)
{
    // The placement is set before the window first appears, so it never jumps.
    if (visible && !m_placed) {
        // Set before restoring, so that a setVisible call made during the restoring would not
        // start it again.
        m_placed = true;
        RestorePlacement();
    }
    QMainWindow::setVisible(visible);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window gets a show event each time it reappears, but start-up must run only once.
    if (m_shown)
        return;
    m_shown = true;
    // From the event loop rather than from inside show(): the steps open modal boxes and a
    // cancelled sign-in closes this window again.
    QTimer::singleShot(0, this, &TfrmMain::FormShow);
}

void TfrmMain::RestorePlacement()
{
    // Wide enough for every column of either list, as far as the screen allows.
    int columns = 0;
    for (CachedList *list : {cdsDocs, cdsDocu})
        columns = std::max(columns, corv::data::bindGrid(DBG, list)->totalWidth());
    BindGrid();
    const int chrome = 2 * DBG->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, DBG) +
                       corv::ui::scaled(12);
    corv::ui::restoreMainFormPlacement(this, m_iniPath,
                                       QSize(columns + chrome, corv::ui::scaled(540)));
}

void TfrmMain::FormShow()
{
    SetGridIndicators(false);
    // The lock keys of every window of the program; the state is read again on each of them.
    qApp->installEventFilter(this);
    UpdateKeyIndicators();
    GL.Connected = false;
    // The journal holds customers' names and addresses: hidden until someone has signed in.
    DBG->hide();
    m_beforeSignIn = true;
    try {
        acDBConnectExecute();
    } catch (...) {
        // The error goes on to the application's handler; the window shows it is not connected.
        m_beforeSignIn = false;
        DBG->show();
        UpdateStatusBar();
        throw;
    }
    UpdateStatusBar();
    // The hint panel of the repair order editor joins here when the editor exists.
    if (GL.Connected && m_afterConnect && !m_afterConnect()) {
        close();
        return;
    }
    m_beforeSignIn = false;
    DBG->show();
    UpdateStatusBar();
}

// ---- actions ----------------------------------------------------------------------------

void TfrmMain::SetActionHandler(QAction *action, std::function<void()> handler)
{
    // An empty function withdraws the handler, and the refresh below then disables the action.
    if (handler)
        m_handlers.insert(action, std::move(handler));
    else
        m_handlers.remove(action);
    UpdateActionsWorkingWithDB();
}

// The opener gets true for a row that appendNewDoc has just stored and false for an existing one.
// While none is set, the edit action stays disabled on the orders tab.
void TfrmMain::SetDocuEditor(EditorOpener opener)
{
    m_docuEditor = std::move(opener);
    UpdateActionsWorkingWithDB();
}

// The counterpart for the stock tab; each tab's edit action depends on its own opener.
void TfrmMain::SetDocsEditor(EditorOpener opener)
{
    m_docsEditor = std::move(opener);
    UpdateActionsWorkingWithDB();
}

void TfrmMain::runAction(QAction *action)
{
    // The state may have changed since the last refresh; the rule decides at the last moment.
    UpdateActionsWorkingWithDB();
    // A shortcut or a click can arrive while the action still shows an older state, for example
    // after the connection was lost; the refreshed state decides.
    if (!action->isEnabled())
        return;
    // A copy: the handler may replace itself.
    const std::function<void()> handler = m_handlers.value(action);
    // An action whose handler was removed yields an empty function, which must not be called.
    if (handler)
        handler();
}

bool TfrmMain::ruleHolds(Rule rule) const
{
    const bool stock = TabIndex() == 1;
    const DocFamily family = stock ? DocFamily::Stock : DocFamily::Orders;
    const CachedList *list = ActiveList();
    // The rows fetched so far: the check must not wait for the rest of the list.
    const bool hasRows = list->isOpen() && list->fetchedCount() > 0;
    switch (rule) {
    case Rule::Always:
        return true;
    case Rule::Connected:
        return GL.Connected;
    case Rule::NotConnected:
        return !GL.Connected;
    case Rule::DocsNew:
        return GL.Connected && MayDocument(GL, family, DocRight::Create);
    case Rule::DocsEdit:
        return GL.Connected && hasRows && MayOpenDocument(GL, family) &&
               (stock ? bool(m_docsEditor) : bool(m_docuEditor));
    case Rule::DocsDelete:
        return GL.Connected && hasRows && MayDocument(GL, family, DocRight::Delete);
    case Rule::Book:
        return GL.Connected && MayOpenDirectories(GL);
    case Rule::BookUser:
        return GL.Connected && MayOpenOperators(GL);
    case Rule::Admin:
        return GL.Connected && IsAdministrator(GL);
    case Rule::AccountingSettings:
        return GL.Connected && AdminRefusal(GL, AdminAction::AccountingSettings).isEmpty();
    case Rule::AdministratorShown:
        return MaySeeAuditLog(GL);
    case Rule::DocuDay:
        return GL.Connected && hasRows && !stock &&
               MayDocument(GL, DocFamily::Orders, DocRight::Edit);
    }
    return false;
}

void TfrmMain::UpdateActionsWorkingWithDB()
{
    if (!tcDocs)
        return; // still being built
    for (auto it = m_rules.cbegin(); it != m_rules.cend(); ++it) {
        it.key()->setEnabled(m_handlers.contains(it.key()) && ruleHolds(it.value()));
        if (it.value() == Rule::AdministratorShown)
            it.key()->setVisible(ruleHolds(it.value()));
    }
    // An administrator's action disabled for a signed-in operator says why.
    const QString refusal =
        GL.Connected ? AdminRefusal(GL, AdminAction::AccountingSettings) : QString();
    acOptionsUchet->setStatusTip(refusal);
    acOptionsUchet->setToolTip(refusal.isEmpty() ? QStringLiteral("Настройка параметров")
                                                 : refusal);
}

void TfrmMain::acDBConnectExecute()
{
    CreateFields();
    if (!frmConnectDB)
        throw corv::AppError(QStringLiteral("Окно подключения к базе данных не создано."));
    frmConnectDB->ConnDB();
    UpdateActionsWorkingWithDB();
    if (!GL.Connected)
        return;
    LoadSessionData();
    LeftOrders(m_iniPath).removeLeftEmpty(DM->xConnection, DM->xConnection.params().database);
    OpenDocLists();
}

// Reads both lists, not just the visible one, so it is the call to use when the period itself has
// changed. Each list is closed before its parameter is replaced.
void TfrmMain::OpenDocLists()
{
    for (CachedList *list : {cdsDocu, cdsDocs}) {
        list->close();
        list->setParam(QStringLiteral("RPERIOD_ID"), GL.PeriodId);
        list->open();
    }
    UpdateStatusBar();
}

void TfrmMain::acDocsNewExecute()
{
    if (!frmNewDoc)
        throw corv::AppError(QStringLiteral("Окно выбора вида документа не создано."));
    // The state is read again: a document inserted into a period closed elsewhere would
    // change balances already carried into the next period.
    if (GL.Connected)
        ReloadCurrentPeriod(GL, DM->xConnection);
    // The refusal is a text for the operator; an empty one means that a document may be created.
    const QString refusal = NewDocumentRefusal(GL);
    if (!refusal.isEmpty()) {
        // The period's state has just been read again and may be the very reason for the refusal,
        // so the bar shows it before the message box opens.
        UpdateStatusBar();
        MsgBox(refusal, MB::IconError);
        return;
    }
    const bool stock = TabIndex() == 1;
    // Tells the modal window which kinds to offer, 1 for repair orders and 2 for stock documents,
    // and so must be set before exec.
    frmNewDoc->TypeDoc = stock ? 2 : 1;
    if (frmNewDoc->exec() != QDialog::Accepted)
        return;
    const int kind = frmNewDoc->SelectedKind();
    if (stock)
        AppendNewDocs(kind);
    else
        AppendNewDocu(kind);
}

void TfrmMain::AppendNewDocu(int kind)
{
    appendNewDoc(
        *cdsDocu, DocuNumbering(),
        [this, kind](int id, int number, QDate date) {
            FillNewDocu(*cdsDocu, id, kind, number, date);
        },
        m_docuEditor);
}

void TfrmMain::AppendNewDocs(int kind)
{
    appendNewDoc(
        *cdsDocs, DocsNumbering(),
        [this, kind](int id, int number, QDate date) {
            FillNewDocs(*cdsDocs, id, kind, number, date);
        },
        m_docsEditor);
}

void TfrmMain::appendNewDoc(CachedList &list, const DocNumbering &numbering,
                            const std::function<void(int, int, QDate)> &fill,
                            const EditorOpener &editor)
{
    try {
        StoreNewDocument(DM->xConnection, list, numbering, [&](int id, int number) {
            fill(id, number, DocumentDate(Today(), GL.PeriodDate1, GL.PeriodDate2));
        });
    } catch (...) {
        UpdateStatusBar();
        throw;
    }
    // A new order is noted until its editor closes: one a killed program leaves empty goes
    // at the next start.
    const bool order = &list == cdsDocu;
    const int id = list.fieldByName(QStringLiteral("ID")).asInt();
    const QString database = DM->xConnection.params().database;
    LeftOrders notes(m_iniPath);
    if (order)
        notes.remember(database, id);
    try {
        if (editor)
            editor(true);
    } catch (...) {
        if (order)
            notes.forget(database, id);
        UpdateStatusBar();
        throw;
    }
    if (order)
        notes.forget(database, id);
    UpdateStatusBar();
}

void TfrmMain::acDocsEditExecute()
{
    // OpenFoundOrder calls this directly, past the action's rule, so the check for an empty opener
    // is needed here as well. The tab must already be the one that holds the document.
    const EditorOpener editor = TabIndex() == 1 ? m_docsEditor : m_docuEditor;
    if (editor)
        editor(false);
}

void TfrmMain::acDocsDeleteExecute()
{
    CachedList *list = ActiveList();
    const bool stock = TabIndex() == 1;
    const QDate date =
        list->fieldByName(stock ? QStringLiteral("DATEDOC") : DocuField::DATEP).asDate();
    const QString number = list->fieldByName(QStringLiteral("NUMBER")).value().toString();
    const QString question = QStringLiteral("Удалить документ от ") +
                             QLocale().toString(date, QLocale::ShortFormat) +
                             QStringLiteral(" № ") + number + QStringLiteral(" ?");
    if (MsgBox(question, MB::YesNo | MB::IconQuestion) != MB::ResultYes)
        return;

    const QVariant id = list->fieldByName(QStringLiteral("ID")).value();
    try {
        if (stock) {
            list->deleteRecord();
            list->applyUpdatesOrThrow();
        } else {
            // The order's write-offs go with it, in the same transaction.
            DeleteDocu(DM->xConnection, *list);
        }
    } catch (...) {
        // Refused (another document refers to it, or it changed meanwhile): the row stays,
        // read again as the database holds it, and the refusal goes to the error windows.
        const std::exception_ptr refusal = std::current_exception();
        list->cancelUpdates();
        list->locate(QStringLiteral("ID"), id);
        try {
            ReopenKeepId(*list);
        } catch (...) {
            // The refusal is the cause and is what the operator sees.
        }
        UpdateStatusBar();
        std::rethrow_exception(refusal);
    }
    UpdateStatusBar();
}

void TfrmMain::acDocsReloadExecute()
{
    if (!GL.Connected)
        return;
    // Another workstation may have closed, reopened or deleted the period meanwhile: its
    // documents must open as the period now allows.
    const int periodId = GL.PeriodId;
    ReloadCurrentPeriod(GL, DM->xConnection);
    // Only a changed period makes both lists out of date. Otherwise just the active one is read
    // again, since TabChange rereads the other when its tab is chosen.
    if (GL.PeriodId != periodId) {
        OpenDocLists();
        return;
    }
    ReopenKeepId(*ActiveList());
    UpdateStatusBar();
}

void TfrmMain::acHelpHelpExecute()
{
    HelpContents(this);
}

void TfrmMain::acHelpAboutExecute()
{
    if (!frmAbout)
        throw corv::AppError(QStringLiteral("Окно «О программе» не создано."));
    frmAbout->exec();
}

// ---- tabs and grid ----------------------------------------------------------------------

int TfrmMain::TabIndex() const
{
    // Every index but 1 counts as the orders tab, including the -1 of a tab bar without a current
    // tab.
    return tcDocs->currentIndex() == 1 ? 1 : 0;
}

CachedList *TfrmMain::ActiveList() const
{
    return TabIndex() == 1 ? cdsDocs : cdsDocu;
}

// One grid serves both lists, so it has to be bound again after each tab change.
void TfrmMain::BindGrid()
{
    corv::data::bindGrid(DBG, ActiveList());
}

void TfrmMain::TabChange(int index)
{
    BindGrid();
    // Without a connection the lists stay closed: reopening them could only fail.
    if (GL.Connected) {
        if (index == 1) {
            DM->ReopenDocuLU(GL.PeriodId);
            ReopenKeepId(*cdsDocs);
        } else {
            ReopenKeepId(*cdsDocu);
        }
    }
    UpdateStatusBar();
}

// ---- status bar -------------------------------------------------------------------------

namespace {

/** The count of panel 0. */
QString docCountText(const CachedList &list)
{
    if (!list.isOpen())
        return QStringLiteral("0");
    if (list.isComplete())
        return QString::number(list.recordCount());
    // Not the whole list yet: the rows so far, with an ellipsis, never a count that looks
    // final. About as wide as the final count, so the window need not widen meanwhile.
    if (list.isFetching())
        return QStringLiteral("%1…").arg(list.fetchedCount());
    return QStringLiteral("загрузка прервана (%1)").arg(list.fetchedCount());
}

} // namespace

void TfrmMain::UpdateDocCount()
{
    const QString text = QStringLiteral("Документов в списке: ") + docCountText(*ActiveList());
    if (text == SBPanels[0]->text())
        return;
    SBPanels[0]->setText(text);
    SBPanels[0]->setToolTip(ActiveList()->isFetching() ? QStringLiteral("Список ещё загружается")
                                                       : text);
    keepStatusTextsWhole();
}

void TfrmMain::UpdateStatusBar()
{
    if (GL.Connected) {
        UpdateDocCount();
        SBPanels[1]->setText(QStringLiteral("Роль: ") + GL.RoleName);
        if (GL.PeriodId < 0) {
            SBPanels[2]->setText(QStringLiteral("РП: < не выбран >"));
        } else {
            const QLocale locale;
            SBPanels[2]->setText(
                QStringLiteral("РП: ") + locale.toString(GL.PeriodDate1, QLocale::ShortFormat) +
                QStringLiteral(" - ") + locale.toString(GL.PeriodDate2, QLocale::ShortFormat) +
                QLatin1Char(' ') +
                (GL.PeriodOpen ? QStringLiteral("(Открыт)") : QStringLiteral("(Закрыт)")));
        }
    } else {
        SBPanels[0]->setText(QStringLiteral("<Соединения нет>"));
        SBPanels[0]->setToolTip(SBPanels[0]->text());
    }
    setWindowTitle(Caption);
    for (int i = 1; i < 3; ++i)
        SBPanels[i]->setToolTip(SBPanels[i]->text());
    fitPanel(1, 170);
    fitPanel(2, 210);
    fitPanel(3, 34);
    fitPanel(4, 34);
    UpdateWaitingLine();
    fitFirstPanel();
    keepStatusTextsWhole();
    // Every caller has just changed the connection, the period, the tab or a list.
    UpdateActionsWorkingWithDB();
}

void TfrmMain::UpdateKeyIndicators()
{
    const KeyLocks locks = ReadKeyLocks();
    const QString caps = locks.caps ? QStringLiteral("CAPS") : QString();
    const QString num = locks.num ? QStringLiteral("NUM") : QString();
    if (caps == SBPanels[3]->text() && num == SBPanels[4]->text())
        return;
    SBPanels[3]->setText(caps);
    SBPanels[4]->setText(num);
    keepStatusTextsWhole();
}

void TfrmMain::fitPanel(int panel, int width)
{
    static_cast<StatusPanel *>(SBPanels[panel])->setNominalWidth(corv::ui::scaled(width));
}

void TfrmMain::keepStatusTextsWhole()
{
    // The panels give way down to their texts (StatusPanel); the window is never narrower
    // than the texts need, so none of them is ever cut. The bar's inner layout keeps the
    // sizes of the texts it had until it is activated again.
    if (QLayout *bar = statusBar()->layout()) {
        bar->invalidate();
        bar->activate();
    }
    setMinimumWidth(std::max(corv::ui::scaled(550), statusBar()->minimumSizeHint().width()));
}

void TfrmMain::fitFirstPanel()
{
    // The bar's width less 490 (scaled), but never less than the panel's own text: in a
    // narrow window the other panels give way first (see StatusPanel).
    auto *first = static_cast<StatusPanel *>(SBPanels[0]);
    first->setMaximumWidth(
        std::max(first->textWidth(), statusBar()->width() - corv::ui::scaled(490)));
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // The status bar's own resize: the window's comes before its layout has moved the
        // bar. The first panel takes what the others leave, up to the bar's width less 490
        // (the bar's spacing and size grip take a few pixels of that).
        if (watched == statusBar())
            fitFirstPanel();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock) {
            UpdateKeyIndicators();
        } else if (watched == DBG && event->type() == QEvent::KeyPress &&
                   (key == Qt::Key_Return || key == Qt::Key_Enter) &&
                   !(ScanInProgress && ScanInProgress())) {
            acDocsEdit->trigger();
            return true;
        }
        break;
    }
    case QEvent::ApplicationActivate:
        // The locks may have changed in another program meanwhile.
        UpdateKeyIndicators();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- closing ----------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Rows still to come are not wanted any more; without this the closed connection would
    // stop their fetch as a failure.
    cdsDocu->close();
    cdsDocs->close();
    if (DM && DM->xConnection.isOpen()) {
        try {
            DM->xConnection.close();
        } catch (const corv::AppError &) {
            // A connection the server has dropped already: the program ends anyway.
        }
    }
    event->accept();
    // After the connection is closed; a failure to write reaches the error window, and the
    // window closes all the same.
    corv::ui::storeMainFormPlacement(this, m_iniPath);
}
