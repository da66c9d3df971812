#include "Main.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/AppError.h"
#include "data/CachedList.h"
#include "data/CachedListModel.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/RoutsDB.h"
#include "session/RoutsFormat.h"
#include "session/RoutsGrid.h"
#include "session/RoutsString.h"
#include "ui/WindowPlacement.h"

using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldKind;
using corv::data::FieldType;

TfrmMain *frmMain = nullptr;

namespace {

const QString Caption = QStringLiteral("Корвименд");

// ---- fields of the two document lists -------------------------------------------------

/** How a field shows its value. */
enum class Text { Plain, Money, Zeros6 };

/** One field of a document list; the lists are declared from tables of these. */
struct FieldDef
{
    const char *name;
    FieldKind kind;
    FieldType type;
    int size;           // characters of a text
    bool required;
    const char *label;  // nullptr: the field's name
    int width;          // grid column in characters, 0: from the size
    bool visible;
    Text text = Text::Plain;
    // Lookup fields: resultField of the DM list's row whose ID equals keyField.
    CachedList *TDM::*lookupList = nullptr;
    const char *keyField = nullptr;
    const char *resultField = nullptr;
    // Calculated fields.
    QVariant (*calc)(const CachedList &, int row) = nullptr;
};

constexpr FieldKind D = FieldKind::Data;
constexpr FieldKind L = FieldKind::Lookup;
constexpr FieldKind C = FieldKind::Calculated;
constexpr FieldType Int = FieldType::Integer;
constexpr FieldType Str = FieldType::String;
constexpr FieldType Dec = FieldType::Decimal;
constexpr FieldType Date = FieldType::Date;

QVariant serNum(const CachedList &list, int row)
{
    return list.valueAt(row, QStringLiteral("SERIES")).toString() + QLatin1Char(' ')
           + IntToStrZ(list.valueAt(row, QStringLiteral("NUMBER")).toLongLong(), 6);
}

// clang-format off
const FieldDef DocuFields[] = {
    {"ID",             D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_NAME",   L, Str,  40,  false, "Документ",       25, true,  Text::Plain,
                        &TDM::cdsKindDoc, "KINDDOC_ID", "NAME"},
    {"RPERIOD_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"SERIES",         D, Str,  6,   true,  "Серия",          8,  false},
    {"NUMBER",         D, Int,  0,   true,  "№",              14, false, Text::Zeros6},
    {"SERNUM",         C, Str,  0,   false, "№",              12, true,  Text::Plain,
                        nullptr, nullptr, nullptr, serNum},
    {"DATEP",          D, Date, 0,   true,  "Д/приема",       12, true},
    {"DATEV",          D, Date, 0,   false, "Д/выполн",       12, true},
    {"ZAKAZCH_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"ZAKAZCH_NAME",   L, Str,  60,  false, "Заказчик",       25, false, Text::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "NAME"},
    {"ZAKAZCH_ADRES",  L, Str,  60,  false, nullptr,          0,  false, Text::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "ADRES"},
    {"ZAKAZCH_PHONE",  L, Str,  30,  false, nullptr,          0,  false, Text::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "PHONE"},
    {"ZAKAZCH_NAMEAP", L, Str,  60,  false, "Заказчик",       30, true,  Text::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "NAMEAP"},
    {"PRIEMSCHIK_ID",  D, Int,  0,   true,  nullptr,          0,  false},
    {"PRIEMSCHIK_FIO", L, Str,  60,  false, "Приемщик",       25, true,  Text::Plain,
                        &TDM::cdsPriemschikLU, "PRIEMSCHIK_ID", "FIO"},
    {"COMMENT",        D, Str,  100, false, "Особые отметки", 25, true},
    {"TOTAL",          D, Dec,  0,   true,  "Итого",          12, true,  Text::Money},
    {"OTKLTYPE",       D, Int,  0,   true,  nullptr,          0,  false},
    {"OTKLPROC",       D, Int,  0,   true,  nullptr,          0,  false},
    {"OTKLSUM",        D, Dec,  0,   true,  nullptr,          0,  false, Text::Money},
    {"TOTAL_WOTKL",    D, Dec,  0,   true,  "Итого с откл.",  12, true,  Text::Money},
    {"RECEIVED",       D, Dec,  0,   true,  "Получено",       14, false, Text::Money},
    {"DEBT",           D, Dec,  0,   true,  "Долг",           14, false, Text::Money},
    {"GARANT",         D, Int,  0,   false, nullptr,          0,  false},
    {"GARANT_NAME",    L, Str,  30,  false, nullptr,          0,  false, Text::Plain,
                        &TDM::cdsGarantLU, "GARANT", "NAME"},
    {"DATEVYD",        D, Date, 0,   false, nullptr,          0,  false},
    {"VREMVYD",        D, Str,  20,  false, nullptr,          0,  false},
};

const FieldDef DocsFields[] = {
    {"ID",             D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_NAME",   L, Str,  40,  false, "Документ",       20, true,  Text::Plain,
                        &TDM::cdsKindDoc, "KINDDOC_ID", "NAME"},
    {"RPERIOD_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"DATEDOC",        D, Date, 0,   true,  "Дата",           12, true},
    {"NUMBER",         D, Str,  20,  true,  "№",              12, true},
    {"SUMMA",          D, Dec,  0,   true,  "Сумма",          0,  true,  Text::Money},
    {"SUMMA_REALIZ",   D, Dec,  0,   false, "Сумма реализ.",  0,  true,  Text::Money},
    {"COMMENT",        D, Str,  50,  false, "Комментарий",    40, true},
    {"DOCU_ID",        D, Int,  0,   false, nullptr,          0,  false},
    {"DOCU_TITLE",     L, Str,  60,  false, "Основание (документ-услуга)", 50, true, Text::Plain,
                        &TDM::cdsDocuLU, "DOCU_ID", "DOCTITLE"},
};
// clang-format on

QString moneyAt(const Field &field, int row)
{
    const QVariant v = field.valueAt(row);
    return v.isValid() ? FormatMoney(v.value<corv::Decimal>()) : QString();
}

template<std::size_t N>
void declareFields(CachedList &list, const FieldDef (&defs)[N], TDM &dm)
{
    for (const FieldDef &def : defs) {
        const QString name = QString::fromLatin1(def.name);
        Field *field = nullptr;
        switch (def.kind) {
        case FieldKind::Data:
            field = &list.addDataField(name, def.type, def.size);
            if (def.type == FieldType::Decimal)
                field->setScale(2);
            break;
        case FieldKind::Lookup:
            field = &list.addLookupField(name, def.type, dm.*def.lookupList,
                                         QString::fromLatin1(def.keyField), QStringLiteral("ID"),
                                         QString::fromLatin1(def.resultField), def.size);
            break;
        case FieldKind::Calculated:
            field = &list.addCalculatedField(name, def.type, def.calc, def.size);
            break;
        }
        field->setRequired(def.required);
        if (def.label)
            field->setLabel(QString::fromUtf8(def.label));
        field->setDisplayWidth(def.width);
        field->setVisible(def.visible);
        switch (def.text) {
        case Text::Plain:
            break;
        case Text::Money:
            field->setOnGetText(moneyAt);
            break;
        case Text::Zeros6:
            field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            field->setOnGetText([](const Field &f, int row) {
                const QVariant v = f.valueAt(row);
                return v.isValid() ? IntToStrZ(v.toLongLong(), 6) : QString();
            });
            break;
        }
    }
}

QString docListSql(const char *table, const char *order)
{
    return QStringList{QStringLiteral("/*проверка комментария*/"), QStringLiteral("SELECT *"),
                       QStringLiteral("FROM"), QString::fromLatin1(table),
                       QStringLiteral("WHERE"), QStringLiteral("RPERIOD_ID=:RPERIOD_ID"),
                       QStringLiteral("ORDER BY ") + QString::fromLatin1(order)}
        .join(QLatin1Char('\n'));
}

} // namespace

// ---- construction -----------------------------------------------------------------------

TfrmMain::TfrmMain(const QString &iniPath, QWidget *parent)
    : QMainWindow(parent), m_iniPath(iniPath.isEmpty() ? SettingsFilePath() : iniPath)
{
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Caption);
    setMinimumSize(550, 250);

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

    createActions();
    createMenus();
    createCentralArea();
    createStatusBar();

    GL.HelpFile = QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("mendhelp.chm"));
    if (DM)
        CreateFields();
}

TfrmMain::~TfrmMain()
{
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::createActions()
{
    acDocsReload = new QAction(QStringLiteral("Обновить список документов"), this);
    acDocsReload->setObjectName(QStringLiteral("acDocsReload"));
    acDocsReload->setToolTip(QStringLiteral("Обновить список документов"));
    acDocsReload->setStatusTip(acDocsReload->toolTip());
    acDocsReload->setShortcut(Qt::Key_F5);
    acDocsReload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(acDocsReload, &QAction::triggered, this, &TfrmMain::acDocsReloadExecute);

    acDocsExit = new QAction(QStringLiteral("Выход"), this);
    acDocsExit->setObjectName(QStringLiteral("acDocsExit"));
    connect(acDocsExit, &QAction::triggered, this, &QWidget::close);

    // In no menu: the start-up sequence runs it once.
    acDBConnect = new QAction(QStringLiteral("Подключиться к базе данных..."), this);
    acDBConnect->setObjectName(QStringLiteral("acDBConnect"));
    acDBConnect->setToolTip(QStringLiteral("Подключиться к базе данных"));
    connect(acDBConnect, &QAction::triggered, this, &TfrmMain::acDBConnectExecute);

    UpdateActions();
}

void TfrmMain::createMenus()
{
    auto menu = [this](const char *name, const QString &title) {
        QMenu *m = menuBar()->addMenu(title);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    miDocs = menu("miDocs", QStringLiteral("Документы"));
    miDocs->addAction(acDocsReload);
    miDocs->addSeparator();
    miDocs->addAction(acDocsExit);
    miBooks = menu("miBooks", QStringLiteral("Справочники"));
    miReports = menu("miReports", QStringLiteral("Отчеты"));
    miPeriods = menu("miPeriods", QStringLiteral("Рабочие периоды"));
    miOptions = menu("miOptions", QStringLiteral("Настройка"));
    miHelp = menu("miHelp", QStringLiteral("Справка"));

    ToolBar1 = addToolBar(QStringLiteral("Панель инструментов"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->addAction(acDocsReload);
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
    layout->addWidget(DBG, 1);

    tcDocs = new QTabBar(central);
    tcDocs->setObjectName(QStringLiteral("tcDocs"));
    tcDocs->setShape(QTabBar::RoundedSouth);
    tcDocs->setExpanding(false);
    tcDocs->setDrawBase(false);
    tcDocs->addTab(QStringLiteral("Предоставление услуг"));
    tcDocs->addTab(QStringLiteral("Складские операции"));
    layout->addWidget(tcDocs);
    connect(tcDocs, &QTabBar::currentChanged, this, &TfrmMain::TabChange);

    setCentralWidget(central);
    BindGrid();
}

void TfrmMain::createStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("SB"));
    sb->setSizeGripEnabled(true);
    const int widths[6] = {0, 170, 210, 34, 34, 50};
    for (int i = 0; i < 6; ++i) {
        auto *panel = new QLabel(sb);
        panel->setObjectName(QStringLiteral("SB%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        if (i == 0) {
            // Sized on every resize; it must never hold the window wider than it is.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        } else {
            panel->setFixedWidth(widths[i]);
        }
        panel->setIndent(2);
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
    declareFields(*cdsDocu, DocuFields, *DM);
    declareFields(*cdsDocs, DocsFields, *DM);
}

// ---- start-up ---------------------------------------------------------------------------

void TfrmMain::setVisible(bool visible)
{
    // The placement is set before the window first appears, so it never jumps.
    if (visible && !m_placed) {
        m_placed = true;
        RestorePlacement();
    }
    QMainWindow::setVisible(visible);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // From the event loop rather than from inside show(): the steps open modal boxes and a
    // cancelled sign-in closes this window again.
    QTimer::singleShot(0, this, &TfrmMain::FormShow);
}

void TfrmMain::RestorePlacement()
{
    corv::ui::restoreMainFormPlacement(this, m_iniPath);
}

void TfrmMain::FormShow()
{
    SetGridIndicators(false);
    GL.Connected = false;
    try {
        acDBConnectExecute();
    } catch (...) {
        // The error goes on to the application's handler; the window shows it is not connected.
        UpdateActions();
        UpdateStatusBar();
        throw;
    }
    UpdateStatusBar();
    // Key indicators and the hint panel of the repair order editor join here later.
    if (GL.Connected && m_afterConnect && !m_afterConnect()) {
        close();
        return;
    }
    UpdateStatusBar();
}

// ---- actions ----------------------------------------------------------------------------

void TfrmMain::acDBConnectExecute()
{
    CreateFields();
    if (!frmConnectDB)
        throw corv::AppError(QStringLiteral("Окно подключения к базе данных не создано."));
    frmConnectDB->ConnDB();
    UpdateActions();
    if (!GL.Connected)
        return;
    LoadSessionData();
    for (CachedList *list : {cdsDocu, cdsDocs}) {
        list->close();
        list->setParam(QStringLiteral("RPERIOD_ID"), GL.PeriodId);
        list->open();
    }
    UpdateActions();
    UpdateStatusBar();
}

void TfrmMain::acDocsReloadExecute()
{
    if (!GL.Connected)
        return;
    ReopenKeepId(*ActiveList());
    UpdateStatusBar();
}

void TfrmMain::UpdateActions()
{
    acDBConnect->setEnabled(!GL.Connected);
    acDocsReload->setEnabled(GL.Connected);
}

// ---- tabs and grid ----------------------------------------------------------------------

int TfrmMain::TabIndex() const
{
    return tcDocs->currentIndex() == 1 ? 1 : 0;
}

CachedList *TfrmMain::ActiveList() const
{
    return TabIndex() == 1 ? cdsDocs : cdsDocu;
}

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
            Reopen(*DM->cdsDocuLU);
            ReopenKeepId(*cdsDocs);
        } else {
            ReopenKeepId(*cdsDocu);
        }
    }
    UpdateStatusBar();
}

// ---- status bar -------------------------------------------------------------------------

void TfrmMain::UpdateStatusBar()
{
    if (GL.Connected) {
        const CachedList *list = ActiveList();
        const int count = list->isOpen() ? list->recordCount() : 0;
        SBPanels[0]->setText(QStringLiteral("Документов в списке: ") + QString::number(count));
        SBPanels[1]->setText(QStringLiteral("Роль: ") + GL.RoleName);
        if (GL.PeriodId < 0) {
            SBPanels[2]->setText(QStringLiteral("РП: < не выбран >"));
        } else {
            const QLocale locale;
            SBPanels[2]->setText(QStringLiteral("РП: ")
                                 + locale.toString(GL.PeriodDate1, QLocale::ShortFormat)
                                 + QStringLiteral(" - ")
                                 + locale.toString(GL.PeriodDate2, QLocale::ShortFormat)
                                 + QLatin1Char(' ')
                                 + (GL.PeriodOpen ? QStringLiteral("(Открыт)")
                                                  : QStringLiteral("(Закрыт)")));
        }
    } else {
        SBPanels[0]->setText(QStringLiteral("<Соединения нет>"));
    }
    setWindowTitle(Caption);
    // A narrow window cuts the first panel's text; the tooltip still tells it.
    for (int i = 0; i < 3; ++i)
        SBPanels[i]->setToolTip(SBPanels[i]->text());
    fitPanel(1, 170);
    fitPanel(2, 210);
    fitPanel(3, 34);
    fitPanel(4, 34);
}

void TfrmMain::fitPanel(int panel, int width)
{
    // The widths suit the classic 8-point Windows font; a wider font would cut the text
    // (the period's "(Открыт)"/"(Закрыт)" first), so a panel grows to hold its text.
    QLabel *p = SBPanels[panel];
    const int needed = p->fontMetrics().horizontalAdvance(p->text()) + 2 * p->frameWidth()
                       + 2 * p->margin() + p->indent() + 4;
    p->setFixedWidth(p->text().isEmpty() ? width : qMax(width, needed));
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The status bar's own resize: the window's comes before its layout has moved the bar.
    // The first panel takes what the others leave, up to the bar's width less 490 (the
    // bar's spacing and size grip take a few pixels of that).
    if (watched == statusBar() && event->type() == QEvent::Resize)
        SBPanels[0]->setMaximumWidth(qMax(0, statusBar()->width() - 490));
    return QMainWindow::eventFilter(watched, event);
}

// ---- closing ----------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent *event)
{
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
