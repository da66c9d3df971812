#pragma once

#include <QObject>
#include <QPointer>

#include "data/CachedList.h"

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
 * A text the field refuses (not a number, too long) throws the field's AppError out of
 * commit() after the widget has gone back to the field's value; the application's error
 * handler shows it.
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
     * Date edit. Null shows as an empty edit (the edit's minimum date, shown with a blank
     * special text). With `hasDate` the date may be removed: unchecking writes null and
     * disables the edit, checking writes the shown date (today when empty). Without it a
     * null date can be filled but not emptied.
     */
    static DataBinding *bind(QDateEdit *edit, CachedList *list, const QString &field,
                             QCheckBox *hasDate = nullptr);
    /** Check box: "T"/"F" for a text field, true/false or 1/0 otherwise; writes on click. */
    static DataBinding *bind(QCheckBox *box, CachedList *list, const QString &field);
    /** Label: the display text. */
    static DataBinding *bind(QLabel *label, CachedList *list, const QString &field);

    CachedList *list() const { return m_list; }
    Field *field() const { return m_list ? m_field : nullptr; }

    /** The window's wish; the widget is also read-only for a read-only field or list. */
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    /** Writes what the user changed and has not been written yet. */
    void commit();
    /** Shows the field's value again, dropping an unwritten change. */
    void refresh();

protected:
    DataBinding(QWidget *widget, CachedList *list, Field *field);
    /** Field whose changes the widget shows (the key field of a lookup combo). */
    void setWatchedField(Field *field) { m_watched = field; }
    /** A user change began: the list enters edit when in browse. */
    void beginChange();
    /** Writes through the field; on refusal shows the field again and rethrows. */
    void write(const std::function<void()> &assign);
    void updateReadOnly();

    virtual void show() = 0;
    virtual void save() = 0;
    virtual void applyReadOnly(bool readOnly) = 0;

    QPointer<CachedList> m_list;
    Field *m_field;
    Field *m_watched;
    bool m_pending = false;  // the user changed the widget since it was last written or shown
    bool m_updating = false; // the widget is being set from the field

private:
    static void replaceOn(QWidget *widget);
    bool m_readOnlyWish = false;
};

} // namespace corv::data
