/*
 * Prints the audit log for a range of days, narrowed by operator and by kind of record. The rows
 * are not fetched by the report's own query: MakeRequest reads the records, turns each into four
 * texts and passes them as a ready result set, which RunReport opens in place of a query. FormShow
 * refills the operator list at each showing, and the data attached to its entries tells
 * MakeRequest whom to select.
 */
#include "RpAuditLog.h"

#include "ReportQueries.h"
#include "audit/AuditLog.h"
#include "common/MsgBox.h"
#include "periods/PeriodRules.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/Rights.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

// constinit makes the compiler reject any initialiser that would have to run at startup, so the
// pointer is usable before other globals are constructed.
constinit TGlobalWindow<TfrmRpAuditLog> frmRpAuditLog;

namespace {

// Stored as the data of the "other programs" entry, where the other entries hold an operator's ID.
// It must stay a value that no PRIEMSCHIK row uses.
constexpr int OtherClients = -1;

// Describes a column for rows that come from the program, where no database supplies the type and
// length.
corv::db::ColumnInfo textColumn(const char *name)
{
    corv::db::ColumnInfo c;
    c.name = QLatin1String(name);
    c.type = corv::db::SqlType::VarChar;
    c.length = 4000;
    return c;
}

} // namespace

TfrmRpAuditLog::TfrmRpAuditLog(QWidget *parent)
    : TfrmRpBase("frmRpAuditLog", QStringLiteral("Журнал изменений"),
                 QStringLiteral("_rep_auditlog.htm"), parent)
{
    dtpDate1 = datePicker("dtpDate1", this);
    dtpDate2 = datePicker("dtpDate2", this);
    cbOperator = new QComboBox(this);
    cbOperator->setObjectName(QStringLiteral("cbOperator"));
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    // MakeRequest casts the chosen index straight to audit::Kind, so these names must be in the
    // order of that enumeration's values, starting from 0.
    cbKind->addItems(audit::KindNames());
    auto *grid = new QGridLayout;
    grid->addWidget(
        corv::ui::buddyLabel(QStringLiteral("За период &с"), dtpDate1, this, "lblDate1"), 0, 0);
    grid->addWidget(dtpDate1, 0, 1);
    grid->addWidget(corv::ui::buddyLabel(QStringLiteral("&по"), dtpDate2, this, "lblDate2"), 0, 2);
    grid->addWidget(dtpDate2, 0, 3);
    grid->addWidget(corv::ui::buddyLabel(QStringLiteral("&Кто"), cbOperator, this, "lblOperator"),
                    1, 0);
    grid->addWidget(cbOperator, 1, 1, 1, 3);
    grid->addWidget(corv::ui::buddyLabel(QStringLiteral("&Что"), cbKind, this, "lblKind"), 2, 0);
    grid->addWidget(cbKind, 2, 1, 1, 3);
    Body->addSpacing(6);
    Body->addLayout(grid);
    Body->addSpacing(6);
}

TfrmRpAuditLog::~TfrmRpAuditLog() = default;

// The dates go back to the current month at each showing, but the operator stays chosen. The
// choice is remembered by ID and not by position, since the list is read anew and may have
// changed.
void TfrmRpAuditLog::FormShow()
{
    const PeriodDates month = MonthOf(QDate::currentDate());
    dtpDate1->setDate(month.date1);
    dtpDate2->setDate(month.date2);
    const QVariant chosen = cbOperator->currentData();
    cbOperator->clear();
    // This entry carries no data, and MakeRequest takes the resulting invalid variant as no
    // restriction by operator.
    cbOperator->addItem(QStringLiteral("Все"));
    if (DM) {
        const corv::db::ResultSet rs =
            DM->xConnection.select(QStringLiteral("SELECT ID, FIO FROM PRIEMSCHIK ORDER BY FIO"));
        for (const QVariantList &row : rs.rows)
            cbOperator->addItem(row.value(1).toString(), row.value(0));
    }
    cbOperator->addItem(QStringLiteral("Другие программы"), OtherClients);
    // An operator who is no longer in the list gives -1 from findData, and the choice falls back
    // to the first entry, everyone. The same entry is taken when the combo was still empty at the
    // first showing.
    const int at = chosen.isValid() ? cbOperator->findData(chosen) : 0;
    cbOperator->setCurrentIndex(at < 0 ? 0 : at);
}

bool TfrmRpAuditLog::MakeRequest(ReportRequest &request)
{
    // The menu hides the report from others; a dialog kept open must not outlive the right.
    if (!MaySeeAuditLog(GL)) {
        MsgBox(QStringLiteral("Журнал изменений доступен только администратору."),
               corv::ui::MB::IconWarning);
        return false;
    }
    const QDate d1 = dtpDate1->date(), d2 = dtpDate2->date();
    // Equal dates are allowed and mean a single day.
    if (d1 > d2) {
        MsgBox(QStringLiteral("Начало периода позже его конца."), corv::ui::MB::IconWarning);
        return false;
    }
    audit::Who who;
    const QVariant op = cbOperator->currentData();
    // With no data on the entry, `who` keeps its default state. For other clients operatorId also
    // becomes -1, so `which` has to be looked at first.
    if (op.isValid()) {
        who.which = op.toInt() == OtherClients ? audit::Who::OtherClients : audit::Who::Operator;
        who.operatorId = op.toInt();
    }
    // An empty selection has index -1, which qMax turns into 0, the first kind.
    const auto kind = audit::Kind(qMax(0, cbKind->currentIndex()));
    const QList<audit::Record> records = audit::Journal(DM->xConnection, d1, d2, kind, who);
    const audit::NameOf names = audit::DatabaseNames(DM->xConnection);
    corv::db::ResultSet rows;
    // Values are matched to columns by position, so the texts appended in the loop must keep this
    // order: moment, who, object, what.
    rows.columns = {textColumn("MOMENT"), textColumn("WHO"), textColumn("OBJ"), textColumn("WHAT")};
    const QLocale locale;
    for (const audit::Record &r : records)
        rows.rows << QVariantList{locale.toString(r.moment, QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                  audit::WhoText(r), audit::TableText(r.table),
                                  audit::Describe(r, names)};
    // Starting from an empty request leaves sql and params blank, which is fine because `rows` is
    // set and the query is not run.
    request = ReportRequest();
    request.templateName = QStringLiteral("Reports\\Rep_AuditLog");
    request.rows = rows;
    request.variables = {{QStringLiteral("Date_1"), ReportDateText(d1)},
                         {QStringLiteral("Date_2"), ReportDateText(d2)},
                         {QStringLiteral("Who"), cbOperator->currentText()},
                         {QStringLiteral("Kind"), cbKind->currentText()}};
    return true;
}
