/*
 * Shows the recorded changes of one order in a grid of three columns. The constructor builds the
 * empty widgets, Load queries the audit log and turns each record into a row, and showEvent sets
 * the row heights. Load belongs before the dialog is shown, because heights are fitted to wrapped
 * text only on showing.
 */
#include "DocuHistory.h"

#include "ui/Scale.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns the same pointer with its concrete type, so a widget can be created, named and assigned
// to its member in one expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TfrmDocuHistory::TfrmDocuHistory(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDocuHistory"));
    setWindowTitle(QStringLiteral("История изменений"));
    resize(corv::ui::scaled(760, 420));
    auto *layout = new QVBoxLayout(this);
    lbDocu = named(new QLabel(this), "lbDocu");
    QFont bold = lbDocu->font();
    bold.setBold(true);
    lbDocu->setFont(bold);
    layout->addWidget(lbDocu);

    DBGHistory = named(new QTableWidget(0, 3, this), "DBGHistory");
    DBGHistory->setHorizontalHeaderLabels(
        {QStringLiteral("Дата и время"), QStringLiteral("Кто"), QStringLiteral("Изменение")});
    DBGHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGHistory->setWordWrap(true);
    DBGHistory->verticalHeader()->hide();
    DBGHistory->horizontalHeader()->setStretchLastSection(true);
    DBGHistory->setColumnWidth(0, corv::ui::scaled(130));
    DBGHistory->setColumnWidth(1, corv::ui::scaled(150));
    lbDocu->setBuddy(DBGHistory);
    layout->addWidget(DBGHistory, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnClose = named(new QPushButton(QStringLiteral("Закрыть"), this), "btnClose");
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
}

void TfrmDocuHistory::Load(corv::db::Connection &db, int docuId, const QString &title)
{
    lbDocu->setText(title);
    const QList<audit::Record> records = audit::OrderHistory(db, docuId);
    // Made once, outside the loop, so that all rows share the names already read; one per row
    // would read the same names again.
    const audit::NameOf names = audit::DatabaseNames(db);
    // Dropping to zero rows first deletes the items and row heights of an earlier Load.
    DBGHistory->setRowCount(0);
    // The rows must exist before the loop, since setItem ignores a row beyond the row count.
    DBGHistory->setRowCount(int(records.size()));
    const QLocale locale;
    for (int row = 0; row < records.size(); ++row) {
        const audit::Record &r = records.at(row);
        const QString cells[] = {
            locale.toString(r.moment, QStringLiteral("dd.MM.yyyy HH:mm:ss")),
            audit::WhoText(r),
            audit::Describe(r, names),
        };
        // The bound matches both the cells array and the three columns set in the constructor. The
        // table takes ownership of each new item.
        for (int c = 0; c < 3; ++c)
            DBGHistory->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    // With no records the grid stays empty, so the label says that nothing was recorded.
    if (records.isEmpty())
        lbDocu->setText(title + QStringLiteral(": изменений не записано"));
}

void TfrmDocuHistory::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Wrapped texts take their height from the widths the shown grid has.
    DBGHistory->resizeRowsToContents();
}
