// The journal's part in the day of a repair order: status, payments and the waiting lists.

#include "Main.h"
#include "common/RoutsDB.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "orders/DocuPayment.h"
#include "orders/DocuStatus.h"
#include "orders/OrderDay.h"
#include "orders/OrderFieldNames.h"
#include "periods/PeriodRules.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Guarded.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

using corv::data::CachedList;

namespace {

/** The journal's repair orders: of the period, or of every period in a waiting list. */
QString docuListSql(orderday::WaitList list, const QDate &today)
{
    const QString where = orderday::WaitListCondition(list, QString(), today);
    // The period stays a parameter of the list, as every other caller sets it.
    return QStringList{
        QStringLiteral("SELECT *"),
        QStringLiteral("FROM"),
        QStringLiteral("DOCU"),
        QStringLiteral("WHERE"),
        where.isEmpty() ? QStringLiteral("RPERIOD_ID=:RPERIOD_ID")
                        : QStringLiteral("CAST(:RPERIOD_ID AS INTEGER) IS NOT NULL AND ") + where,
        QStringLiteral("ORDER BY DATEP, NUMBER")}
        .join(QLatin1Char('\n'));
}

} // namespace

void TfrmMain::createDayActions()
{
    struct Def
    {
        QAction *TfrmMain::*member;
        const char *name;
        const char *caption;
        Rule rule;
    };
    const Def defs[] = {
        {&TfrmMain::acDocuStatus, "acDocuStatus", "Изменить статус...", Rule::DocuDay},
        {&TfrmMain::acDocuPayment, "acDocuPayment", "Принять оплату...", Rule::DocuDay},
        {&TfrmMain::acRepCashDay, "acRepCashDay", "Касса за день...", Rule::Connected},
        {&TfrmMain::acNotifications, "acNotifications", "Уведомления...", Rule::Connected},
    };
    for (const Def &def : defs) {
        auto *action = new QAction(QString::fromUtf8(def.caption), this);
        this->*def.member = action;
        action->setObjectName(QLatin1String(def.name));
        QString hint = action->text();
        hint.chop(3);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        m_rules.insert(action, def.rule);
        connect(action, &QAction::triggered, this,
                corv::ui::guarded([this, action] { runAction(action); }));
    }
    SetActionHandler(acDocuStatus, [this] { acDocuStatusExecute(); });
    SetActionHandler(acDocuPayment, [this] { acDocuPaymentExecute(); });

    // After "Удалить документ", before the list's refresh.
    miDocs->insertAction(acDocsReload, acDocuStatus);
    miDocs->insertAction(acDocsReload, acDocuPayment);
    miDocs->insertAction(acDocsReload, acNotifications);
    miDocs->insertSeparator(acDocsReload);
    // Beside the other reports of orders.
    const QList<QAction *> reports = miReports->actions();
    const qsizetype karta = reports.indexOf(acRepKartaZak);
    miReports->insertAction(reports.value(karta + 1), acRepCashDay);

    // Above the grid, so the toolbar keeps its width and the window its smallest size.
    auto *row = new QWidget(centralWidget());
    row->setObjectName(QStringLiteral("pnlShow"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 2);
    cbShow = new QComboBox(row);
    cbShow->setObjectName(QStringLiteral("cbShow"));
    cbShow->addItems(orderday::WaitListNames());
    cbShow->setToolTip(QStringLiteral("Все квитанции рабочего периода или ожидающие квитанции "
                                      "всех периодов"));
    cbShow->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbShow->setFocusPolicy(Qt::StrongFocus);
    QLabel *label = corv::ui::buddyLabel(QStringLiteral("Показать:"), cbShow, row, "lbShow");
    rowLayout->addWidget(label);
    rowLayout->addWidget(cbShow);
    rowLayout->addStretch(1);
    lblWaiting = new QLabel(row);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    rowLayout->addWidget(lblWaiting);
    if (auto *layout = qobject_cast<QBoxLayout *>(centralWidget()->layout()))
        layout->insertWidget(0, row);
    connect(cbShow, &QComboBox::currentIndexChanged, this,
            corv::ui::guarded([this](int index) { ShowWaitList(index); }));
}

void TfrmMain::ShowWaitList(int index)
{
    const auto list = orderday::WaitList(qBound(0, index, 3));
    const bool wasOpen = cdsDocu->isOpen();
    cdsDocu->close();
    cdsDocu->setSql(docuListSql(list, Today()));
    if (GL.Connected)
        cdsDocu->setParam(QStringLiteral("RPERIOD_ID"), GL.PeriodId);
    if (tcDocs && TabIndex() != 0) {
        // The change of tab opens the orders' list, already with the new text.
        tcDocs->setCurrentIndex(0);
        return;
    }
    if (wasOpen && GL.Connected)
        cdsDocu->open();
    UpdateStatusBar();
}

void TfrmMain::UpdateWaitingLine()
{
    QLabel *panel = lblWaiting;
    // The counts come with the journal after the sign-in: counting every period's orders is
    // no work for the sign-in dialog to wait for.
    if (!GL.Connected || !DM || m_beforeSignIn) {
        panel->clear();
        return;
    }
    try {
        panel->setText(orderday::WaitCountsText(orderday::CountWaiting(DM->xConnection, Today())));
    } catch (const corv::AppError &) {
        // A database without the order status yet: the line stays empty, the rest works.
        panel->clear();
    }
    panel->setToolTip(panel->text());
}

void TfrmMain::acDocuStatusExecute()
{
    const int id = cdsDocu->fieldByName(DocuField::ID).asInt();
    TfrmDocuStatus dialog(this);
    dialog.Prepare(DM->xConnection, id, GL.OperatorId);
    const bool done = dialog.exec() == QDialog::Accepted;
    if (done)
        ReopenKeepId(*cdsDocu);
    UpdateStatusBar();
}

void TfrmMain::acDocuPaymentExecute()
{
    const int id = cdsDocu->fieldByName(DocuField::ID).asInt();
    // The payment goes into the current period: its state is read again first.
    ReloadCurrentPeriod(GL, DM->xConnection);
    TfrmDocuPayment dialog(this);
    dialog.Prepare(DM->xConnection, id, GL.OperatorId, GL.PeriodId, GL.PeriodOpen);
    const bool done = dialog.exec() == QDialog::Accepted;
    if (done)
        ReopenKeepId(*cdsDocu);
    UpdateStatusBar();
}
