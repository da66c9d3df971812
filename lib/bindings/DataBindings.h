#pragma once

#include "data/CachedList.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QWidget;

namespace corv::data {

/**
 * A widget bound to a field of a cached list's current row (the data-aware controls).
 * The widget shows the field and follows row moves and value changes; what the user changes
 * is written through the field, so its reaction runs. The first change of a row in browse
 * puts the list into edit. Owned by the widget; binding the widget again replaces it.
 *
 * A text the field refuses (not a number, too long) throws the field's DataError out of
 * commit() after the widget has gone back to the field's value; the application's error
 * handler shows it.
 *
 * The binding sets the widget's read-only state (or enabled state for combos and check
 * boxes) on every refresh: a window that wants the widget read-only says so through
 * setReadOnly() of the binding.
 */
class DataBinding : public QObject
{
    Q_OBJECT
public:
    /**
     * Text edit: shows the display text, and the edit text while it has the focus; writes on
     * editingFinished and before the list posts. maxLength follows a text field's size.
     */
    static DataBinding *bind(QLineEdit *edit, CachedList *list, const QString &field);
    /**
     * Combo box. For a lookup field: the items are the lookup list's rows (their result
     * field), choosing one writes the key field. For any other field: an editable combo
     * whose items the window fills; any typed text or chosen item is written.
     */
    static DataBinding *bind(QComboBox *combo, CachedList *list, const QString &field);
    /** Lookup combo over a key field: items = displayField of lookupList's rows. */
    static DataBinding *bind(QComboBox *combo, CachedList *list, const QString &keyField,
                             CachedList *lookupList, const QString &lookupKeyField,
                             const QString &displayField);
    /**
     * Date edit with a calendar. Null shows as an empty edit: the edit's minimum date, set to
     * 01.01.1900, stands for null and shows a blank special text; typing a digit into the blank
     * starts from today's date at the day, and the calendar opens on today's month.
     * With `hasDate` the date may be removed: unchecking writes null and disables the edit,
     * checking writes the shown date (today when empty). Without it, a field that is not
     * required is emptied from the edit itself (Delete or Backspace on the whole text, or the
     * whole text cut) and takes null; a required one keeps refusing empty (the edit brings its
     * date back).
     */
    static DataBinding *bind(QDateEdit *edit, CachedList *list, const QString &field,
                             QCheckBox *hasDate = nullptr);
    /** Check box: "T"/"F" for a text field, true/false or 1/0 otherwise; writes on click. */
    static DataBinding *bind(QCheckBox *box, CachedList *list, const QString &field);
    /** Label: the display text. */
    static DataBinding *bind(QLabel *label, CachedList *list, const QString &field);

    CachedList *list() const { return m_list; }
    /** The bound field; nullptr until the list has it (see resolve()). */
    Field *field() const { return m_list ? m_field : nullptr; }

    /** The window's wish; the widget is also read-only for a read-only field or list. */
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    /** Writes what the user changed and has not been written yet. */
    void commit();
    /** Shows the field's value again, dropping an unwritten change. */
    void refresh();

protected:
    DataBinding(QWidget *widget, CachedList *list, const QString &field);
    /**
     * Finds the fields by name. A list without declared fields has them only from its first
     * open, and windows are bound before that: until then the widget stays empty and
     * read-only. An unknown name in an open list throws DataError. False while one is missing.
     */
    virtual bool resolve();
    /** A user change began: the list enters edit when in browse. */
    void beginChange();
    /** Writes through the field; on refusal shows the field again and rethrows. */
    void write(const std::function<void()> &assign);
    void updateReadOnly();
    /** Whether the list is open on a row whose fields are all resolved. */
    bool hasRow() const;

    virtual void show() = 0;
    virtual void save() = 0;
    virtual void applyReadOnly(bool readOnly) = 0;

    QPointer<CachedList> m_list;
    QString m_fieldName;
    Field *m_field = nullptr;
    /** Field written and watched: the key field of a lookup combo, else m_field. */
    Field *m_watched = nullptr;
    bool m_pending = false;  // the user changed the widget since it was last written or shown
    bool m_updating = false; // the widget is being set from the field

private:
    static void replaceOn(QWidget *widget);
    bool m_readOnlyWish = false;
};

} // namespace corv::data
