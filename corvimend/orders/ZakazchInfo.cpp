#include "ZakazchInfo.h"

#include "bindings/GridBinding.h"
#include "common/RoutsFormat.h"
#include "data/CachedList.h"
#include "session/DataModule.h"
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
using corv::data::Field;
using corv::data::FieldType;

TfrmZakazchInfo *frmZakazchInfo = nullptr;

TfrmZakazchInfo::TfrmZakazchInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZakazchInfo"));
    setWindowTitle(QStringLiteral("Информация о заказчике"));
    resize(corv::ui::scaled(489, 298));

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
    cdsZakazchInfo->addDataField(QStringLiteral("YEARP"), FieldType::Integer)
        .setLabel(QStringLiteral("Год"))
        .setDisplayWidth(8);
    cdsZakazchInfo->addDataField(QStringLiteral("DOCU_CNT"), FieldType::BigInt)
        .setLabel(QStringLiteral("Заказы"))
        .setDisplayWidth(10);
    cdsZakazchInfo->addDataField(QStringLiteral("IZD_CNT"), FieldType::BigInt)
        .setLabel(QStringLiteral("Изделия"))
        .setDisplayWidth(10);
    cdsZakazchInfo->addDataField(QStringLiteral("TOTAL"), FieldType::Decimal)
        .setScale(corv::MoneyScale)
        .setLabel(QStringLiteral("Сумма"))
        .setDisplayWidth(16)
        .setOnGetText([](const Field &f, int row) {
            const QVariant v = f.valueAt(row);
            return v.isValid() ? FormatMoney(v.value<corv::Decimal>()) : QString();
        });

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

void TfrmZakazchInfo::SetZakazch(int zakazchId, const QString &zakazchName)
{
    m_zakazchId = zakazchId;
    m_zakazchName = zakazchName;
}

void TfrmZakazchInfo::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        lbZakazchName->setText(m_zakazchName);
        if (!cdsZakazchInfo->connection() && DM)
            cdsZakazchInfo->setConnection(&DM->xConnection);
        cdsZakazchInfo->close();
        cdsZakazchInfo->setParam(QStringLiteral("ZAKAZCH_ID"), m_zakazchId);
        cdsZakazchInfo->open();
    }
    QDialog::showEvent(event);
}

void TfrmZakazchInfo::done(int result)
{
    cdsZakazchInfo->close();
    QDialog::done(result);
}
