/*
 * Keeps widgets and the fields of a list's current row in step, in both directions. List signals
 * lead to refresh(), which finds the fields by name, sets the read-only state and lets the
 * concrete binding show the value. User changes either mark the binding pending and wait for
 * commit(), or go straight to write(), which puts a browsing list into edit and assigns to the
 * field. Two flags hold this together: m_updating marks changes the code makes to the widget
 * itself, and m_pending marks user input not yet written. The bind() overloads first remove a
 * widget's earlier binding, then build the fitting one and refresh it.
 */
#include "bindings/DataBindings.h"

#include "ui/Guarded.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

namespace corv::data {

// Commits reached through widget signals: an error goes to the application, not into Qt.
using corv::ui::guarded;

// ---- base ---------------------------------------------------------------------------------

DataBinding::DataBinding(QWidget *widget, CachedList *list, const QString &field)
    : QObject(widget), m_list(list), m_fieldName(field)
{
    // A refresh that fails (a field the list does not have) is reported; the list goes on.
    connect(list, &CachedList::reset, this, guarded([this] { refresh(); }));
    connect(list, &CachedList::currentRowChanged, this, guarded([this] { refresh(); }));
    // Only the current row matters. For a data field with index 3, a change of field 5 is ignored,
    // while 3 or a negative index refreshes the widget.
    connect(list, &CachedList::rowChanged, this, guarded([this](int row, int changed) {
                if (!m_list || !m_field || !m_watched || row != m_list->currentRow())
                    return;
                // Looked-up and computed values may follow any field of the row.
                if (changed < 0 || m_field->kind() != FieldKind::Data ||
                    changed == m_watched->index())
                    refresh();
            }));
    // Not a signal: a value the field refuses must fail the post that asked for it.
    list->addPendingWriter(this, [this] { commit(); });
}

void DataBinding::replaceOn(QWidget *widget)
{
    // Bindings are direct children of their widget, so this finds the earlier one whatever its
    // concrete class. It has to run before the new binding is constructed, which would otherwise
    // be found and deleted too.
    qDeleteAll(widget->findChildren<DataBinding *>(Qt::FindDirectChildrenOnly));
}

bool DataBinding::resolve()
{
    // Tried again on each refresh until the field is found; from then on the pointer is kept.
    if (!m_field) {
        m_field = m_list->findField(m_fieldName);
        if (!m_field && m_list->isOpen())
            m_list->fieldByName(m_fieldName); // throws the unknown name
    }
    // By default the field shown is also the field written. The lookup combo overrides resolve()
    // to keep the two apart.
    if (m_field && !m_watched)
        m_watched = m_field;
    return m_watched != nullptr;
}

bool DataBinding::hasRow() const
{
    // The order counts: the list pointer turns null when the list is destroyed, and is tested
    // before anything is asked of it. The show() methods rely on this check before they use
    // m_field.
    return m_list && m_field && m_watched && m_list->isOpen() && m_list->currentRow() >= 0;
}

void DataBinding::setReadOnly(bool readOnly)
{
    // Kept apart from the effective state, so that a refresh can combine it anew with what the
    // list and the fields allow.
    m_readOnlyWish = readOnly;
    updateReadOnly();
}

bool DataBinding::isReadOnly() const
{
    // Only the written field has to be of kind Data. A lookup combo shows a Lookup field but
    // writes its key, so it can be edited; a line edit bound to that same Lookup field writes what
    // it shows and is read-only.
    return !m_list || !m_field || !m_watched || m_readOnlyWish || m_list->isReadOnly() ||
           !m_list->isOpen() || m_field->isReadOnly() || m_watched->isReadOnly() ||
           m_watched->kind() != FieldKind::Data;
}

void DataBinding::updateReadOnly()
{
    applyReadOnly(isReadOnly());
}

void DataBinding::commit()
{
    // May be called repeatedly: after editingFinished has written the text, the commit asked for
    // by the list's post finds m_pending false and does nothing.
    if (!m_pending || m_updating || !m_list || !m_field || !m_watched)
        return;
    save();
}

void DataBinding::refresh()
{
    // From here on the widget is to show the field's value, so what the user typed no longer
    // counts as a change.
    m_pending = false;
    if (!m_list)
        return;
    // Setting a widget can fire the same signals as the user does, QDateEdit::dateChanged for one.
    // The handlers return while this flag is set, so showing a row does not put the list into
    // edit.
    m_updating = true;
    try {
        // The order matters: the read-only state needs the resolved fields, and show() in turn may
        // depend on that state, as the line edit does when it chooses between edit text and
        // display text.
        resolve();
        updateReadOnly();
        show();
    } catch (...) {
        // Without this reset a failed refresh would leave the binding deaf to user input, since
        // the handlers and commit() give up while the flag is set.
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void DataBinding::beginChange()
{
    // In any other state the list is left as it is, so this can be called on each keystroke.
    if (m_list && m_list->state() == CachedList::State::Browse)
        m_list->edit();
}

void DataBinding::write(const std::function<void()> &assign)
{
    // Cleared before the assignment: if the field's reaction leads to another commit(), that one
    // finds nothing pending and does not write a second time.
    m_pending = false;
    try {
        beginChange();
        assign();
    } catch (...) {
        // The widget goes back to the field's value first; the rethrow then lets a post that asked
        // for the commit fail.
        refresh();
        throw;
    }
}

namespace {

/** A text field's size; 32767 (QLineEdit's own limit) for numbers, dates and free text. */
int maxLength(const Field &f)
{
    const bool text = f.type() == FieldType::String || f.type() == FieldType::FixedChar;
    // A String of size 20 gives 20; a String of size 0 has no limit of its own and gives 32767.
    return text && f.size() > 0 ? f.size() : 32767;
}

// ---- line edit ----------------------------------------------------------------------------

class LineEditBinding final : public DataBinding
{
public:
    LineEditBinding(QLineEdit *edit, CachedList *list, const QString &field)
        : DataBinding(edit, list, field), m_edit(edit)
    {
        // textEdited comes from typing only, not from setText(). The first keystroke already puts
        // the list into edit, but the text reaches the field only with commit().
        connect(edit, &QLineEdit::textEdited, this, corv::ui::guarded([this] {
                    if (m_updating)
                        return;
                    m_pending = true;
                    beginChange();
                }));
        connect(edit, &QLineEdit::editingFinished, this, guarded([this] { commit(); }));
        edit->installEventFilter(this);
    }

protected:
    // Qt has already moved the focus when these events arrive, so show() sees the new state
    // through hasFocus(). A pending text is left alone: a refresh at FocusOut would drop it before
    // editingFinished could write it. Returning false lets the edit handle the event as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The edit text while typing, the display text (money grouping, say) otherwise.
        if (watched == m_edit && !m_pending &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            refresh();
        return false;
    }

    void show() override
    {
        if (!hasRow()) {
            m_edit->clear();
            return;
        }
        // Set before the text, because QLineEdit cuts a text to the limit in force. It is set here
        // and not in the constructor, as the field may be unknown until the list is opened.
        m_edit->setMaxLength(maxLength(*m_field));
        // A read-only edit keeps the display text even with the focus, since nothing can be typed
        // into it.
        if (m_edit->hasFocus() && !isReadOnly()) {
            m_edit->setText(m_field->editText());
        } else {
            m_edit->setText(m_field->displayText());
            // A text longer than the edit shows its beginning, not its end.
            m_edit->setCursorPosition(0);
        }
    }

    void save() override
    {
        // Read before write() is entered, so that a refresh caused by entering edit cannot change
        // what is written.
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
    TextComboBinding(QComboBox *combo, CachedList *list, const QString &field)
        : DataBinding(combo, list, field), m_combo(combo)
    {
        // Must come first: a combo that is not editable has no line edit to connect to.
        combo->setEditable(true);
        // Typed texts go into the field but are not added to the suggestions.
        combo->setInsertPolicy(QComboBox::NoInsert);
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, corv::ui::guarded([this] {
                    if (m_updating)
                        return;
                    m_pending = true;
                    beginChange();
                }));
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                guarded([this] { commit(); }));
        connect(combo, &QComboBox::textActivated, this, guarded([this](const QString &text) {
                    if (m_updating)
                        return;
                    // The chosen text replaces whatever was typed, so a later editingFinished has
                    // nothing left to write.
                    m_pending = false;
                    // The combo also "activates" a listed text when the focus merely leaves it: the
                    // same text is no change of the record.
                    if (m_field && hasRow() && text == m_field->editText())
                        return;
                    write([&] { m_field->setText(text); });
                }));
    }

protected:
    void show() override
    {
        if (!hasRow()) {
            m_combo->setEditText(QString());
            return;
        }
        m_combo->lineEdit()->setMaxLength(maxLength(*m_field));
        // The text is set, not an index, so a value that is not among the items is still shown.
        m_combo->setEditText(m_field->editText());
    }

    void save() override
    {
        const QString text = m_combo->currentText();
        write([&] { m_field->setText(text); });
    }

    // QComboBox has no read-only mode, so the combo is disabled instead.
    void applyReadOnly(bool readOnly) override { m_combo->setEnabled(!readOnly); }

private:
    QComboBox *m_combo;
};

/** Combo listing the rows of a lookup list; choosing a row writes its key. */
class LookupComboBinding final : public DataBinding
{
public:
    // `shown` becomes m_field and `key` becomes m_watched, the field that is written. Both names
    // may be the same.
    LookupComboBinding(QComboBox *combo, CachedList *list, const QString &shown, const QString &key,
                       CachedList *lookup, const QString &lookupKey, const QString &display)
        : DataBinding(combo, list, shown), m_combo(combo), m_keyName(key), m_lookup(lookup),
          m_lookupKeyName(lookupKey), m_displayName(display)
    {
        // activated comes from the user's choice, not from setCurrentIndex(). The key stored with
        // the item is written at once, without going through m_pending.
        connect(combo, &QComboBox::activated, this, guarded([this](int index) {
                    if (m_updating || index < 0 || !m_watched)
                        return;
                    const QVariant id = m_combo->itemData(index);
                    write([&] { m_watched->setValue(id); });
                }));
        // Both steps are needed in this order: swapping the model loses the combo's selection, and
        // refresh() then finds the row of the current key among the new items.
        const auto itemsChanged = [this] {
            rebuildItems();
            refresh();
        };
        connect(lookup, &CachedList::reset, this, corv::ui::guarded(itemsChanged));
        connect(lookup, &CachedList::rowInserted, this, corv::ui::guarded(itemsChanged));
        connect(lookup, &CachedList::rowRemoved, this, corv::ui::guarded(itemsChanged));
        connect(lookup, &CachedList::rowChanged, this, corv::ui::guarded(itemsChanged));
        rebuildItems();
    }

protected:
    bool resolve() override
    {
        if (!m_field) {
            m_field = m_list->findField(m_fieldName);
            if (!m_field && m_list->isOpen())
                m_list->fieldByName(m_fieldName);
        }
        if (!m_watched) {
            m_watched = m_list->findField(m_keyName);
            if (!m_watched && m_list->isOpen())
                m_list->fieldByName(m_keyName);
        }
        // The two fields of the lookup list are found as a pair. While that list is closed they
        // may be missing without an error: the combo is then empty, and the result of resolve()
        // depends on the bound list's fields alone.
        if (m_lookup && (!m_lookupKey || !m_display)) {
            m_lookupKey = m_lookup->findField(m_lookupKeyName);
            m_display = m_lookup->findField(m_displayName);
            if ((!m_lookupKey || !m_display) && m_lookup->isOpen()) {
                // At least one of the names is unknown to an open list; asking for both throws for
                // the one that is missing.
                m_lookup->fieldByName(m_lookupKeyName);
                m_lookup->fieldByName(m_displayName);
            }
        }
        return m_field && m_watched;
    }

    void rebuildItems()
    {
        resolve();
        // Filled off the combo: one model swap instead of a signal per item.
        auto *model = new QStandardItemModel(this);
        if (m_lookup && m_lookup->isOpen() && m_lookupKey && m_display) {
            const int n = m_lookup->recordCount();
            // Item r stands for row r of the lookup list. show() depends on this, as it uses the
            // row found by findRow() directly as combo index, so no row may be skipped or sorted
            // here.
            for (int r = 0; r < n; ++r) {
                auto *item = new QStandardItem(m_display->displayTextAt(r));
                item->setData(m_lookupKey->valueAt(r), Qt::UserRole);
                model->appendRow(item);
            }
        }
        // The combo deletes a model of its own; ours goes here.
        QAbstractItemModel *old = m_combo->model();
        // On the first call the combo still has its own model, whose parent is not this binding,
        // so it is not deleted here. On the next call the old model is the one made here, and it
        // is deleted only after the combo has let go of it.
        const bool ours = old && old->parent() == this;
        m_updating = true;
        m_combo->setModel(model);
        m_updating = false;
        if (ours)
            delete old;
    }

    void show() override
    {
        // -1 selects nothing: used without a row and for a null key.
        int index = -1;
        if (hasRow() && m_lookup && m_lookupKey) {
            const QVariant id = m_watched->value();
            if (id.isValid())
                index = m_lookup->findRow(m_lookupKeyName, id);
        }
        // The lookup list can be ahead of the items until they are rebuilt. With 3 items, row 3
        // has no item yet and the combo shows nothing.
        m_combo->setCurrentIndex(index < m_combo->count() ? index : -1);
    }

    // Nothing in this class sets m_pending, so commit() has no work here: the choice was already
    // written in the activated handler.
    void save() override {}

    void applyReadOnly(bool readOnly) override { m_combo->setEnabled(!readOnly); }

private:
    QComboBox *m_combo;
    QString m_keyName;
    QPointer<CachedList> m_lookup;
    QString m_lookupKeyName, m_displayName;
    // Not owned here; used only after m_lookup has been checked, since they are of no use once
    // that list is gone.
    Field *m_lookupKey = nullptr;
    Field *m_display = nullptr;
};

// ---- date, check box, label ---------------------------------------------------------------

class DateEditBinding final : public DataBinding
{
public:
    DateEditBinding(QDateEdit *edit, CachedList *list, const QString &field, QCheckBox *hasDate)
        : DataBinding(edit, list, field), m_edit(edit), m_hasDate(hasDate)
    {
        // The minimum date stands for null and shows as a blank.
        edit->setMinimumDate(QDate(1900, 1, 1));
        // Qt shows the special text at the minimum only if it is not an empty string, hence the
        // single space.
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setCalendarPopup(true);
        m_text = edit->findChild<QLineEdit *>();
        // The calendar is made when the user may open it (eventFilter): every window is
        // built at start, and a calendar for each of their dates takes long.
        edit->installEventFilter(this);
        // Unlike textEdited, dateChanged also follows setDate(). show() is kept out by m_updating,
        // while makeNull() and the digit typed into a blank count on being taken as user changes.
        connect(edit, &QDateEdit::dateChanged, this, corv::ui::guarded([this] {
                    if (m_updating)
                        return;
                    m_pending = true;
                    beginChange();
                }));
        connect(edit, &QDateEdit::editingFinished, this, guarded([this] { commit(); }));
        if (hasDate) {
            connect(hasDate, &QCheckBox::clicked, this, guarded([this](bool checked) {
                        if (m_updating || !m_field)
                            return;
                        // Left invalid, it writes null. Checking the box over the blank 01.01.1900
                        // writes today; over 05.03.2020 it writes that date.
                        QVariant v;
                        if (checked)
                            v = isNullDate(m_edit->date()) ? QDate::currentDate() : m_edit->date();
                        write([&] { m_field->setValue(v); });
                    }));
        }
    }

protected:
    // The minimum is reserved: save() turns it into null, so 01.01.1900 itself cannot be entered
    // as a date.
    bool isNullDate(const QDate &d) const { return d == m_edit->minimumDate(); }

    /** A date the user may remove from the edit itself: the field takes null. */
    bool mayEmpty() const { return !m_hasDate && m_field && !m_field->isRequired(); }

    /** Whether what the user left in the edit holds no digit at all (nothing typed). */
    bool textEmpty() const
    {
        // Without the inner line edit the text cannot be judged; false keeps the date from being
        // emptied by mistake.
        if (!m_text)
            return false;
        for (const QChar c : m_text->text()) {
            if (c.isDigit())
                return false;
        }
        return true;
    }

    void makeNull()
    {
        // If the date is already the minimum, setDate() would emit nothing and there is no change
        // to record; only the blank text has to be put back.
        if (!isNullDate(m_edit->date()))
            m_edit->setDate(m_edit->minimumDate()); // dateChanged marks the change
        else if (m_text)
            m_text->setText(m_edit->specialValueText());
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on two objects, the edit and its calendar; what is not the edit is the
        // calendar.
        if (watched != m_edit) {
            // The calendar of an empty date opens on today's month, not on the blank's 1900.
            if (event->type() == QEvent::Show && isNullDate(m_edit->date()))
                m_edit->calendarWidget()->setCurrentPage(QDate::currentDate().year(),
                                                         QDate::currentDate().month());
            return false;
        }
        if (!m_calendarWatched &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
            // Set before the calendar is asked for, so this is done once.
            m_calendarWatched = true;
            if (QCalendarWidget *calendar = m_edit->calendarWidget())
                calendar->installEventFilter(this);
        }
        // The keys below change the date, which a read-only edit must not allow.
        if (m_updating || m_edit->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Delete on the keypad counts as plain; Shift+Delete does not and is left to the edit.
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (plain && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) &&
                mayEmpty() && m_text && m_text->hasSelectedText() &&
                m_text->selectedText() == m_text->text()) {
                // The whole date removed: no date.
                makeNull();
                // Keeps the blank selected as a whole, so the next digit replaces it. The key is
                // consumed, as the edit would otherwise apply it to the blank as well.
                m_text->selectAll();
                return true;
            }
            // Done before the edit sees the key, because it would restore the old date on Return.
            // The key then goes on to the edit, whose editingFinished commits the null.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mayEmpty() &&
                textEmpty())
                makeNull();
            // The digit itself is not consumed. With a day-first format on 20 May, typing 7 sets
            // 20 May, selects the 20 and lets the edit put the 7 in its place.
            if (isNullDate(m_edit->date()) && !key->text().isEmpty() && key->text()[0].isDigit()) {
                // Typing into the blank starts from today, at the day, as over any date.
                m_edit->setDate(QDate::currentDate());
                m_edit->setSelectedSection(m_edit->sectionAt(0));
            }
            return false;
        }
        // The filter runs before the edit's own focus handling, so the null is in place when
        // editingFinished commits.
        case QEvent::FocusOut:
            // Nothing left in the edit (the whole text cut): the edit would bring the old
            // date back.
            if (mayEmpty() && textEmpty())
                makeNull();
            return false;
        default:
            return false;
        }
    }

    void show() override
    {
        const QVariant v = hasRow() ? m_field->value() : QVariant();
        const QDate date = v.toDate();
        // An invalid value is null and shows as the minimum date; save() maps it back the other
        // way.
        m_edit->setDate(v.isValid() ? date : m_edit->minimumDate());
        if (m_hasDate) {
            m_hasDate->setChecked(v.isValid());
            m_edit->setEnabled(v.isValid());
        }
    }

    void save() override
    {
        const QDate date = m_edit->date();
        write([&] { m_field->setValue(isNullDate(date) ? QVariant() : QVariant(date)); });
    }

    void applyReadOnly(bool readOnly) override
    {
        m_edit->setReadOnly(readOnly);
        if (m_hasDate) {
            m_hasDate->setEnabled(!readOnly);
            // Enabled means that there is a date, not that it may be changed: a read-only edit
            // with a date stays enabled. In a refresh show() sets this again after updating the
            // box.
            m_edit->setEnabled(m_hasDate->isChecked());
        }
    }

private:
    QDateEdit *m_edit;
    QPointer<QLineEdit> m_text;
    QPointer<QCheckBox> m_hasDate;
    bool m_calendarWatched = false;
};

class CheckBoxBinding final : public DataBinding
{
public:
    CheckBoxBinding(QCheckBox *box, CachedList *list, const QString &field)
        : DataBinding(box, list, field), m_box(box)
    {
        connect(box, &QCheckBox::clicked, this, guarded([this] {
                    if (m_updating)
                        return;
                    // The box has already toggled when clicked arrives. commit() ignores a binding
                    // that is not pending, so the flag is set just for this call, and the click is
                    // written at once.
                    m_pending = true;
                    commit();
                }));
    }

protected:
    // setChecked() does not emit clicked, so showing a row writes nothing. Without a row the box
    // is unchecked.
    void show() override { m_box->setChecked(hasRow() && m_field->asBoolean()); }

    void save() override
    {
        const bool on = m_box->isChecked();
        QVariant v;
        switch (m_field->type()) {
        case FieldType::String:
        case FieldType::FixedChar:
            v = on ? QStringLiteral("T") : QStringLiteral("F");
            break;
        case FieldType::Boolean:
            v = on;
            break;
        default:
            v = on ? 1 : 0;
            break;
        }
        write([&] { m_field->setValue(v); });
    }

    void applyReadOnly(bool readOnly) override { m_box->setEnabled(!readOnly); }

private:
    QCheckBox *m_box;
};

// Shows the display text and nothing more: a label takes no input, so it never becomes pending and
// has nothing to save or to make read-only.
class LabelBinding final : public DataBinding
{
public:
    LabelBinding(QLabel *label, CachedList *list, const QString &field)
        : DataBinding(label, list, field), m_label(label)
    {
    }

protected:
    void show() override { m_label->setText(hasRow() ? m_field->displayText() : QString()); }
    void save() override {}
    void applyReadOnly(bool) override {}

private:
    QLabel *m_label;
};

template <class B, class W, class... Args>
DataBinding *make(W *widget, CachedList *list, Args &&...args)
{
    auto *b = new B(widget, list, std::forward<Args>(args)...);
    // Called here and not in the base constructor, where the overrides of show() and
    // applyReadOnly() cannot be reached yet. If it throws for an unknown field, the binding still
    // belongs to the widget.
    b->refresh();
    return b;
}

} // namespace

// ---- factories ----------------------------------------------------------------------------

DataBinding *DataBinding::bind(QLineEdit *edit, CachedList *list, const QString &field)
{
    replaceOn(edit);
    return make<LineEditBinding>(edit, list, field);
}

DataBinding *DataBinding::bind(QComboBox *combo, CachedList *list, const QString &field)
{
    replaceOn(combo);
    // Lookup fields are always declared, so the list knows them before it is opened.
    const Field *f = list->findField(field);
    // A Lookup field without a lookup list falls through to the text combo, which is then disabled
    // because the field's kind is not Data.
    if (f && f->kind() == FieldKind::Lookup && f->lookupList()) {
        return make<LookupComboBinding>(combo, list, field, f->keyField(), f->lookupList(),
                                        f->lookupKeyField(), f->lookupResultField());
    }
    return make<TextComboBinding>(combo, list, field);
}

DataBinding *DataBinding::bind(QComboBox *combo, CachedList *list, const QString &keyField,
                               CachedList *lookupList, const QString &lookupKeyField,
                               const QString &displayField)
{
    replaceOn(combo);
    // The key is passed as shown and as written field. For a data key, a change of another field
    // in the row therefore does not refresh the combo, whereas a combo bound to a Lookup field
    // follows each change of the row.
    return make<LookupComboBinding>(combo, list, keyField, keyField, lookupList, lookupKeyField,
                                    displayField);
}

DataBinding *DataBinding::bind(QDateEdit *edit, CachedList *list, const QString &field,
                               QCheckBox *hasDate)
{
    replaceOn(edit);
    return make<DateEditBinding>(edit, list, field, hasDate);
}

DataBinding *DataBinding::bind(QCheckBox *box, CachedList *list, const QString &field)
{
    replaceOn(box);
    return make<CheckBoxBinding>(box, list, field);
}

DataBinding *DataBinding::bind(QLabel *label, CachedList *list, const QString &field)
{
    replaceOn(label);
    return make<LabelBinding>(label, list, field);
}

} // namespace corv::data
