// The repair order editor's part in the order's day: its status and its payments.

#include "Docu.h"
#include "DocuPayment.h"
#include "DocuPrint.h"
#include "DocuStatus.h"
#include "OrderDay.h"
#include "OrderFieldNames.h"
#include "ReceiptVariables.h"
#include "common/DocKind.h"
#include "common/MsgBox.h"
#include "common/RoutsDB.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "periods/PeriodRules.h"
#include "reports/ReportObjects.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/Rights.h"
#include "ui/Guarded.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

void TfrmDocu::createDayButtons(QBoxLayout *layout)
{
    // A row of its own above the closing buttons: beside them the operator's name has no room.
    auto *buttons = new QHBoxLayout;
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    btnStatus = new QPushButton(QStringLiteral("Изменить статус..."), this);
    btnStatus->setObjectName(QStringLiteral("btnStatus"));
    btnPayment = new QPushButton(QStringLiteral("Принять оплату..."), this);
    btnPayment->setObjectName(QStringLiteral("btnPayment"));
    for (QPushButton *b : {btnStatus, btnPayment})
        b->setAutoDefault(false);
    connect(btnStatus, &QPushButton::clicked, this,
            corv::ui::guarded([this] { runDayDialog(false); }));
    connect(btnPayment, &QPushButton::clicked, this,
            corv::ui::guarded([this] { runDayDialog(true); }));
    QFont bold = lbStatus->font();
    bold.setBold(true);
    lbStatus->setFont(bold);
    buttons->addWidget(lbStatus);
    buttons->addStretch(1);
    buttons->addWidget(btnStatus);
    buttons->addWidget(btnPayment);
    layout->addLayout(buttons);

    acPrintTags = new QAction(QStringLiteral("Бирки изделий"), this);
    acPrintTags->setObjectName(QStringLiteral("acPrintTags"));
    connect(acPrintTags, &QAction::triggered, this, corv::ui::guarded([this] { PrintTags(); }));
    pmPrint->addAction(acPrintTags);
}

void TfrmDocu::showDay()
{
    if (!lbStatus)
        return;
    // Keys come without item lines: there is nothing to tag.
    acPrintTags->setEnabled(KindDocId != DocKind::Keys);
    const int status = cdsDocu->fieldByName(DocuField::STATUS).asInt();
    lbStatus->setText(QStringLiteral("Статус: ") + orderday::StatusName(status));
    // Rights as for editing orders, whatever the state of the order's period.
    for (QPushButton *b : {btnStatus, btnPayment})
        b->setEnabled(MayDocument(GL, DocFamily::Orders, DocRight::Edit));
}

void TfrmDocu::runDayDialog(bool payment)
{
    // The dialogs write to the database at once; the editor's own changes would then be
    // refused as changed by another user, and a new order closed unsaved would take its
    // payments with it.
    if (m_modified || (NewDoc && !m_stored)) {
        MsgBox(QStringLiteral("Сначала сохраните квитанцию."), corv::ui::MB::IconWarning);
        return;
    }
    bool done = false;
    if (payment) {
        ReloadCurrentPeriod(GL, DM->xConnection);
        TfrmDocuPayment dialog(this);
        dialog.Prepare(DM->xConnection, DocId, GL.OperatorId, GL.PeriodId, GL.PeriodOpen);
        done = dialog.exec() == QDialog::Accepted;
    } else {
        TfrmDocuStatus dialog(this);
        dialog.Prepare(DM->xConnection, DocId, GL.OperatorId);
        done = dialog.exec() == QDialog::Accepted;
    }
    if (!done)
        return;
    // The order as the database holds it now: the editor opens on it again.
    const bool stored = m_stored;
    const int id = DocId;
    ReopenKeepId(*cdsDocu);
    if (cdsDocu->fieldByName(DocuField::ID).asInt() != id) {
        // The order left the journal's waiting list: the editor must not open another one.
        // Nothing of it is pending (see above), so it simply closes.
        m_open = false;
        cdsPMoves->close();
        cdsUMoves->close();
        QDialog::done(QDialog::Rejected);
        return;
    }
    Open(NewDoc);
    m_stored = stored;
}

bool TfrmDocu::orderPeriodOpen() const
{
    const int period = cdsDocu->fieldByName(DocuField::RPERIOD_ID).asInt();
    if (period == GL.PeriodId)
        return GL.PeriodOpen;
    const corv::db::ResultSet rs = DM->xConnection.select(
        QStringLiteral("SELECT ACT FROM RPERIOD WHERE ID = :ID"), {{QStringLiteral("ID"), period}});
    return !rs.rows.isEmpty() && IsPeriodOpen(rs.rows.first().first());
}

void TfrmDocu::PrintTags()
{
    if (cdsPMoves->isEmpty()) {
        MsgBox(QStringLiteral("В квитанции нет изделий: бирки печатать не для чего."),
               corv::ui::MB::IconWarning);
        return;
    }
    const TDOCVAR vars = MakeDOCVAR(ReceiptSourceOf(*cdsDocu, *DM->cdsUchInfo));
    if (!frReport)
        throw corv::AppError(QStringLiteral("Объекты отчетов не созданы."));
    TReportObjects &report = *frReport;
    report.LoadTemplate(QStringLiteral("Reports\\Rep_Birka"));
    // The surname alone: the tag is 58 mm wide.
    const QString surname = vars.Zakazch_Name.section(u' ', 0, 0, QString::SectionSkipEmpty);
    report.SetVariableHandler([vars, surname](const QString &name, QVariant &value) {
        if (name == QLatin1String("Surname"))
            value = surname;
        else
            frReportDocGetValue(vars, name, value);
    });
    report.BindSource(QStringLiteral("frdsReportP"), cdsPMoves);
    report.BindBand(QStringLiteral("MasterData1"), QStringLiteral("frdsReportP"));
    report.ShowReport(this);
}
