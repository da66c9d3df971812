/*
 * Ties single widgets to a field of the list's current row, in both directions. The list's signals
 * lead to refresh(), which sets the read-only state and lets the subclass show the value, with
 * m_updating raised so that the widget's own signals are not taken for input. Typing sets
 * m_pending and puts the list into edit; commit() later hands the input to save(), which assigns
 * it through write(). Choices such as a combo item or a check box are written at once. The bind()
 * functions resolve the fields, remove an earlier binding and show the first value.
 */
#include "data/DataBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

namespace corv::data {

// ---- base ---------------------------------------------------------------------------------

DataBinding::DataBinding(QWidget *widget, CachedList *list, Field *field)
    : QObject(widget), m_list(list), m_field(field), m_watched(field)
{
    connect(list, &CachedList::reset, this, [this] { refresh(); });
    connect(list, &CachedList::currentRowChanged, this, [this] { refresh(); });
    connect(list, &CachedList::rowChanged, this, [this](int row, int changed) {
        // Only the current row is on display; changes elsewhere in the list do not concern the
        // widget.
        if (!m_list || row != m_list->currentRow())
            return;
        // Looked-up and computed values may follow any field of the row.
        if (changed < 0 || m_field->kind() != FieldKind::Data || changed == m_watched->index())
            refresh();
    });
    // Input may still sit in the widget when the row is posted, for instance if the focus never
    // left it.
    connect(list, &CachedList::aboutToPost, this, [this] { commit(); });
}

// Two bindings on one widget would both write. The search stops at direct children, so bindings of
// widgets nested inside this one survive.
void DataBinding::replaceOn(QWidget *widget)
{
    qDeleteAll(widget->findChildren<DataBinding *>(Qt::FindDirectChildrenOnly));
}

void DataBinding::setReadOnly(bool readOnly)
{
    m_readOnlyWish = readOnly;
    updateReadOnly();
}

// Asks both fields: a lookup combo shows one field but writes its key, so the watched field has to
// be a writable Data field. The test of m_list comes first, since the fields may be gone with the
// list.
bool DataBinding::isReadOnly() const
{
    return !m_list || m_readOnlyWish || m_list->isReadOnly() || !m_list->isOpen()
           || m_field->isReadOnly() || m_watched->isReadOnly()
           || m_watched->kind() != FieldKind::Data;
}

void DataBinding::updateReadOnly()
{
    applyReadOnly(isReadOnly());
}

void DataBinding::commit()
{
    // Without pending input nothing is written, so merely passing through a widget leaves the row
    // unchanged.
    if (!m_pending || m_updating || !m_list)
        return;
    save();
}

// Shows the stored value and drops input not yet committed.
void DataBinding::refresh()
{
    m_pending = false;
    if (!m_list)
        return;
    m_updating = true;
    try {
        updateReadOnly();
        show();
    } catch (...) {
        // If the flag stayed up, the binding would ignore the user from then on.
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void DataBinding::beginChange()
{
    // In Edit or Insert the row is already open, and an inactive list cannot be edited.
    if (m_list && m_list->state() == CachedList::State::Browse)
        m_list->edit();
}

// Opens the edit if needed and runs the assignment. When either throws, the widget goes back to
// the stored value and the caller still gets the exception.
void DataBinding::write(const std::function<void()> &assign)
{
    // Cleared before the assignment, so that a commit() triggered by the list's signals does not
    // save a second time.
    m_pending = false;
    try {
        beginChange();
        assign();
    } catch (...) {
        refresh();
        throw;
    }
}

namespace {

bool hasRow(const CachedList *list)
{
    return list->isOpen() && list->currentRow() >= 0;
}

// ---- line edit ----------------------------------------------------------------------------

class LineEditBinding final : public DataBinding
{
public:
    LineEditBinding(QLineEdit *edit, CachedList *list, Field *field)
        : DataBinding(edit, list, field), m_edit(edit)
    {
        // textEdited reports typing only, not setText(). The first key opens the edit, while the
        // value waits for editingFinished, as half-typed text may not convert.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (m_updating)
                return;
            m_pending = true;
            beginChange();
        });
        connect(edit, &QLineEdit::editingFinished, this, [this] { commit(); });
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The edit text while typing, the display text (money grouping, say) otherwise.
        if (watched == m_edit && !m_pending
            && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            refresh();
        // The event is only observed; the edit must still get it.
        return false;
    }

    void show() override
    {
        const bool text = m_field->type() == FieldType::String
                          || m_field->type() == FieldType::FixedChar;
        // Only text fields limit the length: a String of size 20 takes 20 characters, while a
        // number field or size 0 gets 32767, the widget's default.
        m_edit->setMaxLength(text && m_field->size() > 0 ? m_field->size() : 32767);
        if (!hasRow(m_list))
            m_edit->clear();
        else if (m_edit->hasFocus() && !isReadOnly())
            m_edit->setText(m_field->editText());
        else
            m_edit->setText(m_field->displayText());
    }

    void save() override
    {
        // Copied before write(), because opening the edit can refresh the widget and replace its
        // text.
        const QString text = m_edit->text();
        write([&] { m_field->setText(text); });
    }

    void applyReadOnly(bool readOnly) override { m_edit->setReadOnly(readOnly); }

private:
    QLineEdit *m_edit;
};

// ---- combo boxes --------------------------------------------------------------------------

/** Editable combo of a text field: items are suggestions, any text is taken. */
class TextComboBinding final : public DataBinding
{
public:
    TextComboBinding(QComboBox *combo, CachedList *list, Field *field)
        : DataBinding(combo, list, field), m_combo(combo)
    {
        // Has to come first: a combo that is not editable has no line edit to connect to.
        combo->setEditable(true);
        // Keeps typed text from becoming a new item.
        combo->setInsertPolicy(QComboBox::NoInsert);
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (m_updating)
                return;
            m_pending = true;
            beginChange();
        });
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this] { commit(); });
        connect(combo, &QComboBox::textActivated, this, [this](const QString &text) {
            if (m_updating)
                return;
            // Choosing an item replaces whatever was typed, and the chosen text is written at
            // once.
            m_pending = false;
            write([&] { m_field->setText(text); });
        });
    }

protected:
    void show() override
    {
        const bool text = m_field->type() == FieldType::String
                          || m_field->type() == FieldType::FixedChar;
        m_combo->lineEdit()->setMaxLength(text && m_field->size() > 0 ? m_field->size() : 32767);
        m_combo->setEditText(hasRow(m_list) ? m_field->editText() : QString());
    }

    void save() override
    {
        const QString text = m_combo->currentText();
        write([&] { m_field->setText(text); });
    }

    // A combo box has no read-only mode, so it is disabled instead.
    void applyReadOnly(bool readOnly) override { m_combo->setEnabled(!readOnly); }

private:
    QComboBox *m_combo;
};

/** Combo listing the rows of a lookup list; choosing a row writes its key. */
class LookupComboBinding final : public DataBinding
{
public:
    // shown is the field the binding stands for and key the one it writes; both can be the same
    // field.
    LookupComboBinding(QComboBox *combo, CachedList *list, Field *shown, Field *key,
                       CachedList *lookup, Field *lookupKey, Field *display)
        : DataBinding(combo, list, shown), m_combo(combo), m_key(key), m_lookup(lookup),
          m_lookupKey(lookupKey), m_display(display)
    {
        // The combo must follow the key: its changes refresh the selection, and its restrictions
        // decide whether the combo is enabled.
        setWatchedField(key);
        connect(combo, &QComboBox::activated, this, [this](int index) {
            if (m_updating || index < 0)
                return;
            const QVariant id = m_combo->itemData(index);
            write([&] { m_key->setValue(id); });
        });
        // Swapping the model moves the selection, so refresh() has to follow to select the current
        // key again.
        const auto itemsChanged = [this] {
            rebuildItems();
            refresh();
        };
        connect(lookup, &CachedList::reset, this, itemsChanged);
        connect(lookup, &CachedList::rowInserted, this, itemsChanged);
        connect(lookup, &CachedList::rowRemoved, this, itemsChanged);
        connect(lookup, &CachedList::rowChanged, this, itemsChanged);
        rebuildItems();
    }

protected:
    void rebuildItems()
    {
        // Filled off the combo: one model swap instead of a signal per item.
        auto *model = new QStandardItemModel(this);
        if (m_lookup && m_lookup->isOpen()) {
            const int n = m_lookup->recordCount();
            for (int r = 0; r < n; ++r) {
                auto *item = new QStandardItem(m_display->displayTextAt(r));
                // Stored under the role that itemData() reads by default. Items stand in the order
                // of the lookup rows, so item 3 is row 3, which show() relies on.
                item->setData(m_lookupKey->valueAt(r), Qt::UserRole);
                model->appendRow(item);
            }
        }
        QAbstractItemModel *old = m_combo->model();
        m_updating = true;
        m_combo->setModel(model);
        m_updating = false;
        if (old && old->parent() == this)
            delete old;
    }

    void show() override
    {
        int index = -1;
        if (hasRow(m_list) && m_lookup) {
            const QVariant id = m_key->value();
            if (id.isValid())
                index = m_lookup->findRow(m_lookupKey->name(), id);
        }
        // The lookup list may already have a row the items do not show yet; the combo then stays
        // without a selection until they are rebuilt.
        m_combo->setCurrentIndex(index < m_combo->count() ? index : -1);
    }

    // The choice is written on activation and m_pending is never set here, so nothing is left to
    // save.
    void save() override {}

    void applyReadOnly(bool readOnly) override { m_combo->setEnabled(!readOnly); }

private:
    QComboBox *m_combo;
    Field *m_key;
    QPointer<CachedList> m_lookup;
    Field *m_lookupKey;
    Field *m_display;
};

// ---- date, check box, label ---------------------------------------------------------------

class DateEditBinding final : public DataBinding
{
public:
    DateEditBinding(QDateEdit *edit, CachedList *list, Field *field, QCheckBox *hasDate)
        : DataBinding(edit, list, field), m_edit(edit), m_hasDate(hasDate)
    {
        // The minimum date stands for null and shows as a blank.
        edit->setMinimumDate(QDate(1900, 1, 1));
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setCalendarPopup(true);
        // dateChanged also fires when show() sets the date, which is why m_updating is tested.
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            if (m_updating)
                return;
            m_pending = true;
            beginChange();
        });
        connect(edit, &QDateEdit::editingFinished, this, [this] { commit(); });
        if (hasDate) {
            connect(hasDate, &QCheckBox::clicked, this, [this](bool checked) {
                if (m_updating)
                    return;
                QVariant v;
                // Ticking the box over a blank date proposes today; a date already there is kept.
                // Unticking leaves v invalid and so writes null.
                if (checked)
                    v = isNullDate(m_edit->date()) ? QDate::currentDate() : m_edit->date();
                write([&] { m_field->setValue(v); });
            });
        }
    }

protected:
    bool isNullDate(const QDate &d) const { return d == m_edit->minimumDate(); }

    void show() override
    {
        const QVariant v = hasRow(m_list) ? m_field->value() : QVariant();
        const QDate date = v.toDate();
        m_edit->setDate(v.isValid() ? date : m_edit->minimumDate());
        if (m_hasDate) {
            m_hasDate->setChecked(v.isValid());
            m_edit->setEnabled(v.isValid());
        }
    }

    void save() override
    {
        const QDate date = m_edit->date();
        // The minimum date goes back as null, so 1 January 1900 cannot be stored through this
        // widget.
        write([&] { m_field->setValue(isNullDate(date) ? QVariant() : QVariant(date)); });
    }

    void applyReadOnly(bool readOnly) override
    {
        m_edit->setReadOnly(readOnly);
        if (m_hasDate) {
            m_hasDate->setEnabled(!readOnly);
            // With a check box the edit is enabled by the tick alone; setReadOnly() above is what
            // blocks changes. In a refresh, show() runs afterwards and sets both for the new row.
            m_edit->setEnabled(m_hasDate->isChecked());
        }
    }

private:
    QDateEdit *m_edit;
    QPointer<QCheckBox> m_hasDate;
};

class CheckBoxBinding final : public DataBinding
{
public:
    CheckBoxBinding(QCheckBox *box, CachedList *list, Field *field)
        : DataBinding(box, list, field), m_box(box)
    {
        // clicked comes from the user, not from setChecked(). The new state is written at once
        // through the usual commit().
        connect(box, &QCheckBox::clicked, this, [this] {
            if (m_updating)
                return;
            m_pending = true;
            commit();
        });
    }

protected:
    void show() override { m_box->setChecked(hasRow(m_list) && m_field->asBoolean()); }

    void save() override
    {
        const bool on = m_box->isChecked();
        QVariant v;
        // The value takes the form of the field's type: a ticked box gives T in a text field, true
        // in a Boolean and 1 elsewhere.
        switch (m_field->type()) {
        case FieldType::String:
        case FieldType::FixedChar: v = on ? QStringLiteral("T") : QStringLiteral("F"); break;
        case FieldType::Boolean: v = on; break;
        default: v = on ? 1 : 0; break;
        }
        write([&] { m_field->setValue(v); });
    }

    void applyReadOnly(bool readOnly) override { m_box->setEnabled(!readOnly); }

private:
    QCheckBox *m_box;
};

class LabelBinding final : public DataBinding
{
public:
    LabelBinding(QLabel *label, CachedList *list, Field *field)
        : DataBinding(label, list, field), m_label(label)
    {
    }

protected:
    void show() override { m_label->setText(hasRow(m_list) ? m_field->displayText() : QString()); }
    void save() override {}
    void applyReadOnly(bool) override {}

private:
    QLabel *m_label;
};

// refresh() is called here because show() is virtual and cannot reach the subclass from the base
// constructor. The widget owns the binding as its parent.
template<class B, class W, class... Args>
DataBinding *make(W *widget, CachedList *list, Args &&...args)
{
    auto *b = new B(widget, list, std::forward<Args>(args)...);
    b->refresh();
    return b;
}

} // namespace

// ---- factories ----------------------------------------------------------------------------

DataBinding *DataBinding::bind(QLineEdit *edit, CachedList *list, const QString &field)
{
    // Resolved before replaceOn(), so that a name that fails leaves the old binding in place.
    Field &f = list->fieldByName(field);
    replaceOn(edit);
    return make<LineEditBinding>(edit, list, &f);
}

DataBinding *DataBinding::bind(QComboBox *combo, CachedList *list, const QString &field)
{
    Field &f = list->fieldByName(field);
    // A lookup field gets a list of choices; other fields take free text. A lookup field without a
    // list also ends in the text combo, but disabled, as it is not a Data field.
    if (f.kind() == FieldKind::Lookup && f.lookupList()) {
        CachedList *lookup = f.lookupList();
        Field &key = list->fieldByName(f.keyField());
        Field &lookupKey = lookup->fieldByName(f.lookupKeyField());
        Field &display = lookup->fieldByName(f.lookupResultField());
        replaceOn(combo);
        return make<LookupComboBinding>(combo, list, &f, &key, lookup, &lookupKey, &display);
    }
    replaceOn(combo);
    return make<TextComboBinding>(combo, list, &f);
}

DataBinding *DataBinding::bind(QComboBox *combo, CachedList *list, const QString &keyField,
                               CachedList *lookupList, const QString &lookupKeyField,
                               const QString &displayField)
{
    Field &key = list->fieldByName(keyField);
    Field &lookupKey = lookupList->fieldByName(lookupKeyField);
    Field &display = lookupList->fieldByName(displayField);
    replaceOn(combo);
    // There is no separate lookup field in this form, so the key is both shown and written.
    return make<LookupComboBinding>(combo, list, &key, &key, lookupList, &lookupKey, &display);
}

DataBinding *DataBinding::bind(QDateEdit *edit, CachedList *list, const QString &field,
                               QCheckBox *hasDate)
{
    Field &f = list->fieldByName(field);
    replaceOn(edit);
    return make<DateEditBinding>(edit, list, &f, hasDate);
}

DataBinding *DataBinding::bind(QCheckBox *box, CachedList *list, const QString &field)
{
    Field &f = list->fieldByName(field);
    replaceOn(box);
    return make<CheckBoxBinding>(box, list, &f);
}

DataBinding *DataBinding::bind(QLabel *label, CachedList *list, const QString &field)
{
    Field &f = list->fieldByName(field);
    replaceOn(label);
    return make<LabelBinding>(label, list, &f);
}

} // namespace corv::data
