/*
 * Lists the customer messages of the outbox in a grid and lets the operator queue one again or
 * cancel it. A read takes the filter controls through Filter() and ReadOutbox() to fill(), which
 * replaces m_rows and the grid together, so a grid row number is also an index into m_rows.
 * Prepare() has to supply the connection first; until then Refresh() and change() return without
 * reading. Both buttons go through change(), which runs one rule on the current message and reads
 * the list again whether the rule accepted or refused.
 */
#include "Notifications.h"

#include "common/MsgBox.h"
#include "help/HelpContext.h"
#include "session/Global.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using corv::notify::Channel;
using corv::notify::OutboxState;
using corv::ui::guarded;

// constinit makes the compiler reject any start-up code here, so static objects in other units
// cannot meet the pointer before it is initialised.
constinit TGlobalWindow<TfrmNotifications> frmNotifications;

namespace {

// Hands back the pointer with its own type, so a widget is created, named and stored in one
// expression. The name is read as Latin-1, so keep it to ASCII.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The order is shared by the header labels and the widths in the constructor and by the cells in
// fill(): a new column needs an entry at the same place in all three. ColumnCount sizes the arrays
// and must stay last.
enum Column {
    ColCreated,
    ColNumber,
    ColCustomer,
    ColChannel,
    ColRecipient,
    ColText,
    ColState,
    ColAttempts,
    ColNextTry,
    ColError,
    ColumnCount
};

// A moment that is not set gives an empty cell. The pattern is fixed, so the fifth of March at
// seven past two in the afternoon reads 05.03 with the year, then 14:07, under any locale.
QString momentText(const QDateTime &t)
{
    return t.isValid() ? QLocale().toString(t, QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

} // namespace

// The signals are connected last, so filling the combo boxes and setting the dates here starts no
// reads.
TfrmNotifications::TfrmNotifications(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNotifications"));
    setWindowTitle(QStringLiteral("Уведомления"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(corv::ui::scaled(1180, 520));

    cbState = named(new QComboBox(this), "cbState");
    // This entry carries no data, and that is how Filter() tells "all" from a real state.
    cbState->addItem(QStringLiteral("Все"));
    // The state travels as item data, not as the row number, so the entries can be reordered
    // without touching Filter().
    for (OutboxState s : {OutboxState::Waiting, OutboxState::Sending, OutboxState::Sent,
                          OutboxState::Failed, OutboxState::Cancelled})
        cbState->addItem(notify::StateName(s), int(s));
    cbChannel = named(new QComboBox(this), "cbChannel");
    cbChannel->addItem(QStringLiteral("Все"));
    for (Channel c : {Channel::Sms, Channel::Email})
        cbChannel->addItem(notify::ChannelName(c), int(c));
    // A month back by default: the outbox of a year is long, the recent days matter.
    const QDate today = QDate::currentDate();
    // addMonths() stays within the shorter month: from 31 March it gives the last day of February.
    edDateFrom = named(new QDateEdit(today.addMonths(-1), this), "edDateFrom");
    edDateTo = named(new QDateEdit(today, this), "edDateTo");
    for (QDateEdit *e : {edDateFrom, edDateTo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    edNumber = corv::ui::lineEdit("edNumber", false, this);
    edNumber->setPlaceholderText(QStringLiteral("АА 000123"));
    edNumber->setClearButtonEnabled(true);
    btnRefresh = named(new QPushButton(QStringLiteral("Обновить"), this), "btnRefresh");
    btnRefresh->setToolTip(QStringLiteral("Прочитать список заново (F5)"));
    // Enter in the receipt field already refreshes through returnPressed; an auto-default button
    // would be pressed by the same key.
    btnRefresh->setAutoDefault(false);

    auto *filters = new QHBoxLayout;
    // Each label is the buddy of its control, so its & letter moves the focus there. Those letters
    // share one window with the buttons below and have to differ from theirs.
    auto addFilter = [this, filters](const QString &label, QWidget *w) {
        filters->addWidget(corv::ui::buddyLabel(label, w, this));
        filters->addWidget(w);
        filters->addSpacing(corv::ui::scaled(8));
    };
    addFilter(QStringLiteral("Сос&тояние:"), cbState);
    addFilter(QStringLiteral("Ка&нал:"), cbChannel);
    addFilter(QStringLiteral("П&ериод с:"), edDateFrom);
    addFilter(QStringLiteral("по:"), edDateTo);
    addFilter(QStringLiteral("&Квитанция:"), edNumber);
    filters->addStretch(1);
    filters->addWidget(btnRefresh);

    DBGOutbox = named(new QTableWidget(0, ColumnCount, this), "DBGOutbox");
    DBGOutbox->setHorizontalHeaderLabels(
        {QStringLiteral("Создано"), QStringLiteral("Квитанция"), QStringLiteral("Заказчик"),
         QStringLiteral("Канал"), QStringLiteral("Получатель"), QStringLiteral("Текст"),
         QStringLiteral("Состояние"), QStringLiteral("Попыток"),
         QStringLiteral("Следующая попытка"), QStringLiteral("Ошибка")});
    DBGOutbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGOutbox->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The buttons act on the grid's current row, so one selected row is all the window can use.
    DBGOutbox->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGOutbox->setWordWrap(false);
    DBGOutbox->verticalHeader()->hide();
    DBGOutbox->horizontalHeader()->setStretchLastSection(true);
    // Widths before scaling, in the order of Column. They add up to 1095 and so fit the window's
    // 1180; the last one is only nominal, because that section stretches.
    const int widths[ColumnCount] = {105, 80, 130, 70, 130, 195, 85, 60, 140, 100};
    for (int c = 0; c < ColumnCount; ++c)
        DBGOutbox->setColumnWidth(c, corv::ui::scaled(widths[c]));

    lbCount = named(new QLabel(this), "lbCount");
    btnResend = named(new QPushButton(QStringLiteral("Отправить &снова"), this), "btnResend");
    btnResend->setToolTip(QStringLiteral("Сообщение с ошибкой или отменённое ждёт отправки "
                                         "заново"));
    btnCancelMessage =
        named(new QPushButton(QStringLiteral("&Отменить"), this), "btnCancelMessage");
    btnCancelMessage->setToolTip(QStringLiteral("Ожидающее сообщение или сообщение с ошибкой "
                                                "больше не отправляется"));
    btnClose = named(new QPushButton(QStringLiteral("Закрыть"), this), "btnClose");
    BitBtn1 = named(new QToolButton(this), "BitBtn1");
    BitBtn1->setText(corv::ui::HelpCaption);
    BitBtn1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BitBtn1->setToolTip(QStringLiteral("Справка"));
    BitBtn1->setAccessibleName(QStringLiteral("Справка"));
    for (QPushButton *b : {btnResend, btnCancelMessage, btnClose})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addSpacing(corv::ui::scaled(8));
    buttons->addWidget(lbCount);
    buttons->addStretch(1);
    buttons->addWidget(btnResend);
    buttons->addWidget(btnCancelMessage);
    buttons->addSpacing(corv::ui::scaled(16));
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(DBGOutbox, 1);
    layout->addLayout(buttons);

    // Tab order can be set only once the widgets exist. It follows the screen: filters, grid,
    // buttons, help.
    setTabOrder(cbState, cbChannel);
    setTabOrder(cbChannel, edDateFrom);
    setTabOrder(edDateFrom, edDateTo);
    setTabOrder(edDateTo, edNumber);
    setTabOrder(edNumber, btnRefresh);
    setTabOrder(btnRefresh, DBGOutbox);
    setTabOrder(DBGOutbox, btnResend);
    setTabOrder(btnResend, btnCancelMessage);
    setTabOrder(btnCancelMessage, btnClose);
    setTabOrder(btnClose, BitBtn1);

    connect(btnRefresh, &QPushButton::clicked, this, guarded([this] { Refresh(); }));
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, guarded([this] { Refresh(); }));
    // A choice in a list filters at once; typed filters when Enter is pressed.
    connect(cbState, &QComboBox::currentIndexChanged, this, guarded([this] { Refresh(); }));
    connect(cbChannel, &QComboBox::currentIndexChanged, this, guarded([this] { Refresh(); }));
    connect(edNumber, &QLineEdit::returnPressed, this, guarded([this] { Refresh(); }));
    // editingFinished comes on Enter or on leaving the field, so a half-typed date starts no read.
    for (QDateEdit *e : {edDateFrom, edDateTo})
        connect(e, &QDateEdit::editingFinished, this, guarded([this] { Refresh(); }));
    // This also fires while fill() rebuilds the rows, which is why updateButtons() checks the row
    // against m_rows.
    connect(DBGOutbox, &QTableWidget::currentCellChanged, this,
            guarded([this] { updateButtons(); }));
    connect(btnResend, &QPushButton::clicked, this, guarded([this] { btnResendClick(); }));
    connect(btnCancelMessage, &QPushButton::clicked, this,
            guarded([this] { btnCancelMessageClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QToolButton::clicked, this,
            guarded([this] { HelpContext(this, QStringLiteral("_notify.htm")); }));
    updateButtons();
}

TfrmNotifications::~TfrmNotifications() = default;

// Keeps only the address of the connection, which must stay alive as long as the window can
// refresh.
void TfrmNotifications::Prepare(corv::db::Connection &db)
{
    m_db = &db;
    // The window lives for the run: a day that has begun since shows too.
    const QDate today = QDate::currentDate();
    // Only an end date in the past moves: left at 4 May and opened on 6 May, it becomes 6 May,
    // while a later date and the start date stay. setDate() does not emit editingFinished, so the
    // list is read once, below.
    if (edDateTo->date() < today)
        edDateTo->setDate(today);
    Refresh();
    DBGOutbox->setFocus();
}

notify::OutboxFilter TfrmNotifications::Filter() const
{
    notify::OutboxFilter f;
    // With "all" chosen the field keeps the default it has in a new OutboxFilter.
    if (cbState->currentData().isValid())
        f.state = OutboxState(cbState->currentData().toInt());
    if (cbChannel->currentData().isValid())
        f.channel = Channel(cbChannel->currentData().toInt());
    f.from = edDateFrom->date();
    f.to = edDateTo->date();
    f.number = edNumber->text().trimmed();
    return f;
}

int TfrmNotifications::CurrentId() const
{
    const int row = DBGOutbox->currentRow();
    // The range check covers an empty grid, where the current row is -1.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : 0;
}

// A failed check returns before the read, so the previous list stays on the screen with the focus
// in the field to correct.
void TfrmNotifications::Refresh()
{
    if (!m_db)
        return;
    const notify::OutboxFilter f = Filter();
    if (!f.number.isEmpty() && !notify::ParseOrderNumber(f.number)) {
        MsgBox(QStringLiteral("Введите номер квитанции, например «АА 000123» или «123»."),
               corv::ui::MB::IconError);
        edNumber->setFocus();
        edNumber->selectAll();
        return;
    }
    // Equal dates pass and mean a single day.
    if (f.from > f.to) {
        MsgBox(QStringLiteral("Начало периода позже его конца."), corv::ui::MB::IconError);
        edDateFrom->setFocus();
        return;
    }
    // The id is taken before fill() replaces m_rows. If the read throws, fill() does not run and
    // the grid still matches the old rows.
    fill(notify::ReadOutbox(*m_db, f), CurrentId());
}

// m_rows is replaced first, because changing the grid below raises signals that look rows up in
// it.
void TfrmNotifications::fill(const QList<notify::OutboxRow> &rows, int keepId)
{
    m_rows = rows;
    // Going through zero rows deletes the old items and drops the current cell, so nothing of the
    // former list remains.
    DBGOutbox->setRowCount(0);
    DBGOutbox->setRowCount(int(rows.size()));
    // If the kept message moved from row 4 to row 2, row 2 becomes current; if it is gone, row 0;
    // with an empty list -1 leaves no current row.
    int keepRow = rows.isEmpty() ? -1 : 0;
    for (int row = 0; row < rows.size(); ++row) {
        const notify::OutboxRow &r = rows.at(row);
        if (r.id == keepId)
            keepRow = row;
        // The time of the next try is shown for waiting messages only; in other states the cell is
        // blank.
        const bool waiting = r.state == OutboxState::Waiting;
        // Line breaks and runs of blanks become single blanks, so a message fits one grid line;
        // the tooltip keeps the original breaks.
        QString text = r.body.simplified();
        if (!r.subject.isEmpty())
            text = r.subject.simplified() + QStringLiteral(" — ") + text;
        const QString cells[ColumnCount] = {
            momentText(r.created),
            r.docuId ? r.number : QStringLiteral("удалена"),
            r.customer,
            notify::ChannelName(r.channel),
            r.recipient,
            text,
            notify::StateName(r.state),
            QString::number(r.attempts),
            waiting ? momentText(r.nextTry) : QString(),
            r.lastError.simplified(),
        };
        for (int c = 0; c < ColumnCount; ++c) {
            // The table takes ownership of the item in setItem() and deletes it when the rows are
            // dropped.
            auto *item = new QTableWidgetItem(cells[c]);
            // The whole text where the column is too narrow for it.
            if (c == ColText)
                item->setToolTip(r.subject.isEmpty() ? r.body : r.subject + u'\n' + r.body);
            else if (c == ColError && !r.lastError.isEmpty())
                item->setToolTip(r.lastError);
            if (c == ColAttempts)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGOutbox->setItem(row, c, item);
        }
    }
    // Without a current cell currentColumn() is -1, which qMax turns into the first column.
    if (keepRow >= 0)
        DBGOutbox->setCurrentCell(keepRow, qMax(0, DBGOutbox->currentColumn()));
    lbCount->setText(QStringLiteral("Сообщений: %1").arg(rows.size()));
    // Called directly as well, since an empty list that stays empty changes no current cell and
    // raises no signal.
    updateButtons();
}

void TfrmNotifications::updateButtons()
{
    const int row = DBGOutbox->currentRow();
    const bool may = notify::ChangeRefusal(GL).isEmpty();
    const bool any = row >= 0 && row < m_rows.size();
    // Sent stands in when there is no row, being a state that allows neither action. A failed
    // message enables both buttons, a waiting one only cancelling, a cancelled one only resending.
    const OutboxState s = any ? m_rows.at(row).state : OutboxState::Sent;
    // Enabled as the row was read; the rules check the state again when pressed.
    btnResend->setEnabled(may && any && (s == OutboxState::Failed || s == OutboxState::Cancelled));
    btnCancelMessage->setEnabled(may && any &&
                                 (s == OutboxState::Waiting || s == OutboxState::Failed));
    // When the operator may not change messages, the tooltip of the disabled button tells the
    // reason.
    const QString why = notify::ChangeRefusal(GL);
    btnResend->setToolTip(why.isEmpty() ? QStringLiteral("Сообщение с ошибкой или отменённое "
                                                         "ждёт отправки заново")
                                        : why);
}

// The rule answers with an empty string on success and with the text of its refusal otherwise. The
// right to change is asked again here, because the buttons show it as it was at their last update.
void TfrmNotifications::change(QString (*rule)(corv::db::Connection &, int))
{
    const int id = CurrentId();
    if (!m_db || !id)
        return;
    if (const QString why = notify::ChangeRefusal(GL); !why.isEmpty()) {
        MsgBox(why, corv::ui::MB::IconError);
        return;
    }
    const QString why = rule(*m_db, id);
    if (!why.isEmpty())
        MsgBox(why, corv::ui::MB::IconWarning);
    // After a refusal the list is read too, since the row on screen may be out of date. A message
    // that no longer passes the filter, such as one cancelled while only waiting ones are shown,
    // leaves the list and the first row becomes current.
    fill(notify::ReadOutbox(*m_db, Filter()), id);
}

void TfrmNotifications::btnResendClick()
{
    change(&notify::Resend);
}

void TfrmNotifications::btnCancelMessageClick()
{
    change(&notify::Cancel);
}
