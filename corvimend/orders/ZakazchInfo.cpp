/*
 * Shows one customer's order history grouped by year in a read-only grid. The constructor builds
 * the list, its query and the widgets but reads no data. SetZakazch stores the customer, showEvent
 * then runs the query for it, and done drops the rows again, so SetZakazch has to come before the
 * window is shown.
 */
#include "ZakazchInfo.h"

#include "bindings/GridBinding.h"
#include "data/CachedList.h"
#include "session/DataModule.h"
#include "session/FieldTable.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using corv::data::CachedList;

// constinit guarantees constant initialization, so the holder is ready before any startup code
// with a dynamic initializer can run.
constinit TGlobalWindow<TfrmZakazchInfo> frmZakazchInfo;

namespace {

using namespace FieldTable;

// The customer's orders by year.
const FieldDef InfoFields[] = {
    {"YEARP", D, Int, 0, false, "Год", 8, true},
    {"DOCU_CNT", D, BigInt, 0, false, "Заказы", 10, true},
    {"IZD_CNT", D, BigInt, 0, false, "Изделия", 10, true},
    {"TOTAL", D, Dec, 0, false, "Сумма", 16, true, FieldText::Money},
};

} // namespace

TfrmZakazchInfo::TfrmZakazchInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZakazchInfo"));
    setWindowTitle(QStringLiteral("Информация о заказчике"));
    resize(corv::ui::scaled(489, 298));

    // Items are counted by a subquery for each order, not by a join with PMOVES. A join would
    // repeat D.TOTAL for each item: an order of 100 with 3 items would add 300 to its year instead
    // of 100.
    cdsZakazchInfo = new CachedList(this);
    cdsZakazchInfo->setObjectName(QStringLiteral("cdsZakazchInfo"));
    // clang-format off
    const QStringList sql{
        "SELECT",
        "  EXTRACT(YEAR FROM D.DATEP) AS YEARP,",
        "  COUNT(D.ID) AS DOCU_CNT,",
        "  SUM( (SELECT COUNT(*) FROM PMOVES WHERE DOC_ID=D.ID )) AS IZD_CNT,",
        "  SUM(D.TOTAL) AS TOTAL",
        "FROM DOCU D",
        "WHERE",
        "  D.ZAKAZCH_ID=:ZAKAZCH_ID",
        "GROUP BY",
        "  YEARP",
        "ORDER BY",
        "  YEARP"};
    // clang-format on
    cdsZakazchInfo->setSql(sql.join(QLatin1Char('\n')));
    cdsZakazchInfo->setReadOnly(true);
    DeclareFields(*cdsZakazchInfo, InfoFields);

    lbZakazchName = new QLabel(this);
    lbZakazchName->setObjectName(QStringLiteral("lbZakazchName"));
    QFont bold = lbZakazchName->font();
    bold.setBold(true);
    lbZakazchName->setFont(bold);
    lbZakazchName->setStyleSheet(QStringLiteral("color: green"));
    lbZakazchName->setWordWrap(true);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    Label1 = corv::ui::buddyLabel(QStringLiteral("Заказы сгруппированные по годам"), DBGrid1, this,
                                  "Label1");
    corv::data::bindGrid(DBGrid1, cdsZakazchInfo);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbZakazchName);
    layout->addWidget(Label1);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);

    // Esc closes the window as QDialog's reject does.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmZakazchInfo::~TfrmZakazchInfo() = default;

// Only stores the values. A call while the window is already visible changes nothing on screen
// until the next showing.
void TfrmZakazchInfo::SetZakazch(int zakazchId, const QString &zakazchName)
{
    m_zakazchId = zakazchId;
    m_zakazchName = zakazchName;
}

void TfrmZakazchInfo::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They skip the reload, so the query runs only when the program shows the window.
    if (!event->spontaneous()) {
        lbZakazchName->setText(m_zakazchName);
        // The connection is bound at the first showing that finds DM, so the window can be
        // constructed before the data module exists.
        if (!cdsZakazchInfo->connection() && DM)
            cdsZakazchInfo->setConnection(&DM->xConnection);
        // Closed first, so that open runs the query with the customer just set.
        cdsZakazchInfo->close();
        cdsZakazchInfo->setParam(QStringLiteral("ZAKAZCH_ID"), m_zakazchId);
        cdsZakazchInfo->open();
    }
    QDialog::showEvent(event);
}

// Close button, Esc and the window's own close box all reach this through reject, so the list is
// closed whichever way the operator leaves.
void TfrmZakazchInfo::done(int result)
{
    cdsZakazchInfo->close();
    QDialog::done(result);
}
