/*
 * Answers the ShortcutOverride event, which Qt sends to the focused widget before it tries
 * shortcuts, so that a field cannot claim a key of an enabled action.
 */
#include "ui/FieldShortcuts.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace corv::ui {

namespace {

class FieldShortcutFilter final : public QObject
{
public:
    // The window owns the filter. A QPointer turns null when its action is deleted, and
    // eventFilter() then skips it.
    FieldShortcutFilter(QWidget *window, const QList<QAction *> &actions) : QObject(window)
    {
        for (QAction *a : actions)
            m_actions << a;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QPointer<QAction> &a : std::as_const(m_actions)) {
            if (!a || !a->isEnabled())
                continue;
            for (const QKeySequence &s : a->shortcuts()) {
                if (s.matches(pressed) == QKeySequence::ExactMatch) {
                    // Not accepted: the key goes to the window's shortcut, not to the field.
                    event->ignore();
                    // Returning true keeps the event from the field, which could accept it and
                    // take the key as ordinary input.
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QAction>> m_actions;
};

} // namespace

void takeShortcutsFromFields(QWidget *window, const QList<QAction *> &actions)
{
    auto *filter = new FieldShortcutFilter(window, actions);
    // Only children that exist now get the filter; a widget added later keeps its keys.
    for (QWidget *w : window->findChildren<QWidget *>())
        w->installEventFilter(filter);
}

} // namespace corv::ui
