/*
 * Builds the settings page and moves texts between one set of widgets and m_rows, which holds a
 * row for each event and channel. The widgets show one row at a time, the one at m_shown: an edit
 * goes through keepCurrent into that row and on to UpdatePreview, while a new event or channel
 * keeps the old row and then has showCurrent fill in the new one. m_loading silences the signals
 * that this filling raises. Load has to come first, since until then there are no rows to keep and
 * no connection to find an order with. Nothing is written to the database here; the texts leave
 * through Rows().
 */
#include "NotifyTemplatesPage.h"

#include "NotifyOutbox.h"
#include "NotifyValues.h"
#include "db/DatabaseError.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

using corv::notify::Channel;
using corv::notify::Event;
using corv::ui::guarded;

namespace {

// Returns the widget with its own type, so that creating, naming and assigning it to a member fit
// in one expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

const Channel Channels[] = {Channel::Sms, Channel::Email};

/** What the preview shows where the database has no order yet. */
corv::notify::Values sampleValues()
{
    // The same eight fields as OrderValues fills in, so a template previews alike on the sample
    // and on a real order.
    return {{QStringLiteral("Заказчик"), QStringLiteral("Анна Сергеевна")},
            {QStringLiteral("Номер"), QStringLiteral("АА 000123")},
            {QStringLiteral("К оплате"), QStringLiteral("450,00")},
            {QStringLiteral("Сумма"), QStringLiteral("450,00")},
            {QStringLiteral("Срок"), QStringLiteral("15.01.2027")},
            {QStringLiteral("Дата приёма"), QStringLiteral("10.01.2027")},
            {QStringLiteral("Организация"), QStringLiteral("Мастерская")},
            {QStringLiteral("Телефон организации"), QStringLiteral("+7 900 000-00-00")}};
}

} // namespace

// The signals are connected after the combo boxes are filled, so adding their items runs no slot.
// The closing showCurrent finds m_rows still empty and shows a default template.
TNotifyTemplatesPage::TNotifyTemplatesPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tshNotify"));
    auto *form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    cbNotifyEvent = named(new QComboBox(this), "cbNotifyEvent");
    // The enum value goes along as item data and lookups use it, so the order and wording of the
    // items may change freely.
    for (Event e : notify::TemplateEvents())
        cbNotifyEvent->addItem(notify::EventName(e), int(e));
    cbNotifyChannel = named(new QComboBox(this), "cbNotifyChannel");
    for (Channel c : Channels)
        cbNotifyChannel->addItem(notify::ChannelName(c), int(c));
    auto *which = new QHBoxLayout;
    which->addWidget(cbNotifyEvent, 1);
    which->addSpacing(corv::ui::scaled(12));
    which->addWidget(corv::ui::buddyLabel(QStringLiteral("&Канал:"), cbNotifyChannel, this));
    which->addWidget(cbNotifyChannel, 1);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Событие:"), cbNotifyEvent, this), which);

    chbNotifyActive = named(new QCheckBox(QStringLiteral("&Отправлять"), this), "chbNotifyActive");
    sbNotifyDays = named(new QSpinBox(this), "sbNotifyDays");
    // Starts at 1, the least that CheckTemplates accepts for an active overdue template.
    sbNotifyDays->setRange(1, 365);
    auto *send = new QHBoxLayout;
    send->addWidget(chbNotifyActive);
    send->addStretch(1);
    QLabel *daysLabel =
        corv::ui::buddyLabel(QStringLiteral("&Дней после срока:"), sbNotifyDays, this);
    send->addWidget(daysLabel);
    send->addWidget(sbNotifyDays);
    form->addRow(QString(), send);

    edNotifySubject = corv::ui::lineEdit("edNotifySubject", false, this);
    // Has to agree with SubjectLength in NotifyTemplates.cpp. The body has no limit while typing;
    // CheckTemplates reports one that is too long.
    edNotifySubject->setMaxLength(200);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Тема письма:"), edNotifySubject, this),
                 edNotifySubject);

    edNotifyBody = named(new QPlainTextEdit(this), "edNotifyBody");
    edNotifyBody->setTabChangesFocus(true);
    const int line = edNotifyBody->fontMetrics().lineSpacing();
    edNotifyBody->setFixedHeight(line * 5 + corv::ui::scaled(10));
    edNotifyBody->setMinimumWidth(corv::ui::scaled(420));
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Т&екст:"), edNotifyBody, this), edNotifyBody);

    btnNotifyField = named(new QToolButton(this), "btnNotifyField");
    btnNotifyField->setText(QStringLiteral("Вставить по&ле"));
    btnNotifyField->setToolTip(QStringLiteral("Вставить в текст поле квитанции там, где курсор"));
    btnNotifyField->setPopupMode(QToolButton::InstantPopup);
    btnNotifyField->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *fields = new QMenu(btnNotifyField);
    fields->setObjectName(QStringLiteral("pmNotifyFields"));
    // Built from the list of placeholders, so a field added there appears in the menu without a
    // change here.
    for (const QString &name : corv::notify::placeholders()) {
        const QString field = u'{' + name + u'}';
        // The field is captured by value because the action fires long after the loop has ended.
        // The insertion raises textChanged, which keeps the text and refreshes the preview.
        fields->addAction(field, this, guarded([this, field] {
                              edNotifyBody->insertPlainText(field);
                              edNotifyBody->setFocus();
                          }));
    }
    btnNotifyField->setMenu(fields);
    form->addRow(QString(), btnNotifyField);

    edNotifyOrder = corv::ui::lineEdit("edNotifyOrder", false, this);
    edNotifyOrder->setPlaceholderText(QStringLiteral("последняя"));
    edNotifyOrder->setToolTip(QStringLiteral("Номер квитанции, на которой показан пример; "
                                             "пусто — последняя принятая"));
    edNotifyOrder->setMaximumWidth(corv::ui::scaled(140));
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Пример на кв&итанции:"), edNotifyOrder, this),
                 edNotifyOrder);

    // Read-only and of a fixed height, so that a long text scrolls instead of growing the
    // fixed-size dialog.
    edNotifyPreview = named(new QPlainTextEdit(this), "edNotifyPreview");
    edNotifyPreview->setReadOnly(true);
    edNotifyPreview->setTabChangesFocus(true);
    edNotifyPreview->setFixedHeight(line * 5 + corv::ui::scaled(10));
    edNotifyPreview->setMinimumWidth(corv::ui::scaled(420));
    edNotifyPreview->setBackgroundRole(QPalette::Window);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Пример:"), edNotifyPreview, this),
                 edNotifyPreview);

    lbNotifyUnknown = named(new QLabel(this), "lbNotifyUnknown");
    lbNotifyUnknown->setWordWrap(true);
    // The names shown are whatever was typed between braces, so they must not be read as markup.
    lbNotifyUnknown->setTextFormat(Qt::PlainText);
    lbNotifyUnknown->setStyleSheet(QStringLiteral("color: #c00000;"));
    // Keeps room for one line while there is no warning, so the page does not shift when one
    // appears.
    lbNotifyUnknown->setMinimumHeight(lbNotifyUnknown->fontMetrics().lineSpacing());
    form->addRow(QString(), lbNotifyUnknown);
    lbNotifySmsSize = named(new QLabel(this), "lbNotifySmsSize");
    form->addRow(QString(), lbNotifySmsSize);

    // keepCurrent goes first: it writes by m_shown, which still means the row on screen, while the
    // combo boxes already name the new one.
    auto shown = [this] {
        if (m_loading)
            return;
        keepCurrent();
        showCurrent();
    };
    connect(cbNotifyEvent, &QComboBox::currentIndexChanged, this, guarded(shown));
    connect(cbNotifyChannel, &QComboBox::currentIndexChanged, this, guarded(shown));
    // Runs on each change of a widget, so Rows() is up to date without a separate step before
    // storing.
    auto edited = [this] {
        if (m_loading)
            return;
        keepCurrent();
        UpdatePreview();
    };
    connect(chbNotifyActive, &QCheckBox::toggled, this, guarded(edited));
    connect(sbNotifyDays, &QSpinBox::valueChanged, this, guarded(edited));
    connect(edNotifySubject, &QLineEdit::textChanged, this, guarded(edited));
    connect(edNotifyBody, &QPlainTextEdit::textChanged, this, guarded(edited));
    // Waits for Enter or the loss of focus instead of following each letter, because the lookup
    // queries the database.
    connect(edNotifyOrder, &QLineEdit::editingFinished, this,
            guarded([this] { ChoosePreviewOrder(); }));
    showCurrent();
}

// Keeps the address of `db` for later lookups of the preview order, so the connection has to
// outlive the use of the page.
void TNotifyTemplatesPage::Load(corv::db::Connection &db)
{
    m_db = &db;
    m_rows.clear();
    // With -1 keepCurrent does nothing, so texts left in the widgets by an earlier load cannot
    // land in the rows read now.
    m_shown = -1;
    // A database that refuses the read leaves the page empty and says why; the other pages
    // still work.
    try {
        m_rows = notify::ReadTemplates(db);
        setEnabled(true);
        showCurrent();
        ChoosePreviewOrder();
    } catch (const corv::db::DatabaseError &e) {
        // The templates may have been read and the query for the order refused, so the rows are
        // dropped here as well and Rows() gives the caller nothing to store.
        m_rows.clear();
        m_shown = -1;
        setEnabled(false);
        edNotifyPreview->setPlainText(QStringLiteral("Шаблоны уведомлений не прочитаны: ") +
                                      e.message());
    }
}

QList<notify::TemplateRow> TNotifyTemplatesPage::Rows() const
{
    return m_rows;
}

// Setting an index raises the same signals as a choice by hand, so the row on screen is kept
// first. When both boxes change, the new event is shown briefly with the old channel.
void TNotifyTemplatesPage::ShowTemplate(Event event, Channel channel)
{
    cbNotifyEvent->setCurrentIndex(cbNotifyEvent->findData(int(event)));
    cbNotifyChannel->setCurrentIndex(cbNotifyChannel->findData(int(channel)));
}

// Searches by event and channel instead of computing a position, so it does not depend on the
// order of m_rows. Gives -1 while there are no rows.
int TNotifyTemplatesPage::currentIndex() const
{
    const int event = cbNotifyEvent->currentData().toInt();
    const int channel = cbNotifyChannel->currentData().toInt();
    for (int i = 0; i < m_rows.size(); ++i)
        if (int(m_rows[i].event) == event && int(m_rows[i].channel) == channel)
            return i;
    return -1;
}

void TNotifyTemplatesPage::keepCurrent()
{
    if (m_shown < 0 || m_shown >= m_rows.size())
        return;
    notify::TemplateRow &t = m_rows[m_shown];
    t.active = chbNotifyActive->isChecked();
    // Days and subject are taken over where the template uses them. Elsewhere the widget is
    // disabled and shows a filler: without this test a "Готов" row with 0 days would come back
    // with 1.
    if (t.event == Event::Overdue)
        t.days = sbNotifyDays->value();
    if (t.channel == Channel::Email)
        t.subject = edNotifySubject->text();
    t.body = edNotifyBody->toPlainText();
}

void TNotifyTemplatesPage::showCurrent()
{
    // Without the flag setChecked could raise toggled, and keepCurrent would copy the previous
    // template's text, still in the widgets, into the row just chosen.
    m_loading = true;
    m_shown = currentIndex();
    // A default shown for want of a row is not added to m_rows, so what is typed over it is not
    // kept.
    const notify::TemplateRow t =
        m_shown >= 0 ? m_rows[m_shown]
                     : notify::DefaultTemplate(Event(cbNotifyEvent->currentData().toInt()),
                                               Channel(cbNotifyChannel->currentData().toInt()));
    chbNotifyActive->setChecked(t.active);
    const bool overdue = t.event == Event::Overdue;
    sbNotifyDays->setEnabled(overdue);
    // A stored 0 is lifted to 1, the least the box can show; the row takes that over at the next
    // keepCurrent.
    sbNotifyDays->setValue(overdue ? qMax(1, t.days) : sbNotifyDays->minimum());
    const bool email = t.channel == Channel::Email;
    edNotifySubject->setEnabled(email);
    edNotifySubject->setText(email ? t.subject : QString());
    edNotifyBody->setPlainText(t.body);
    m_loading = false;
    // The slots skipped their refresh while m_loading was set, so the preview is brought up to
    // date once here.
    UpdatePreview();
}

// A database error is not caught here; when Load is the caller, its handler disables the page.
void TNotifyTemplatesPage::ChoosePreviewOrder()
{
    if (!m_db)
        return;
    const QString number = edNotifyOrder->text().trimmed();
    const int id =
        number.isEmpty() ? notify::LatestOrderId(*m_db) : notify::OrderIdByNumber(*m_db, number);
    if (id) {
        // Read once and kept in m_values, so that typing renders the preview again without going
        // to the database.
        m_values = notify::OrderValues(*m_db, id);
        m_orderNote.clear();
    } else {
        m_values = sampleValues();
        m_orderNote = number.isEmpty()
                          ? QStringLiteral("Квитанций ещё нет: пример на вымышленном заказе.")
                          : QStringLiteral("Квитанция «%1» не найдена: пример на вымышленном "
                                           "заказе.")
                                .arg(number);
    }
    UpdatePreview();
}

// Renders the widgets, not m_rows, so it works before Load as well, on the sample values.
void TNotifyTemplatesPage::UpdatePreview()
{
    const bool email = Channel(cbNotifyChannel->currentData().toInt()) == Channel::Email;
    const corv::notify::Values values = m_values.isEmpty() ? sampleValues() : m_values;
    const corv::notify::Rendered body = corv::notify::render(edNotifyBody->toPlainText(), values);
    QStringList unknown = body.unknown;
    QString text = body.text;
    if (email) {
        const corv::notify::Rendered subject =
            corv::notify::render(edNotifySubject->text(), values);
        // A field unknown in both places is listed once: {Имя} in the body and {Имя}, {Дом} in the
        // subject give two names, not three.
        for (const QString &u : subject.unknown)
            if (!unknown.contains(u))
                unknown << u;
        text = QStringLiteral("Тема: ") + subject.text + QStringLiteral("\n\n") + text;
    }
    if (!m_orderNote.isEmpty())
        text = m_orderNote + QStringLiteral("\n") + text;
    edNotifyPreview->setPlainText(text);
    lbNotifyUnknown->setText(notify::UnknownFieldsText(unknown));
    // Counts body.text, not `text`, which by now may begin with the note about the order that is
    // not part of the message.
    lbNotifySmsSize->setText(email ? QStringLiteral("Символов: %1").arg(body.text.size())
                                   : notify::SmsSizeText(corv::notify::smsSize(body.text)));
}
