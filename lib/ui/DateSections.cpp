/*
 * Watches the application's events for a release of the left button in a date or time edit that
 * can be changed, and selects the section the cursor is in. The filter only looks: the event goes
 * on to the edit, and the selection follows from a zero timer once the edit has handled the click.
 */
#include "DateSections.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace corv::ui {

namespace {

class DateSectionSelector : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        auto *edit = qobject_cast<QDateTimeEdit *>(watched);
        // The mouse events go to the line edit inside, whose parent is the date edit.
        if (!edit && watched->parent())
            edit = qobject_cast<QDateTimeEdit *>(watched->parent());
        if (!edit || edit->isReadOnly())
            return false;
        // After the edit has put its cursor where the mouse was; a dragged selection stays.
        QPointer<QDateTimeEdit> guard(edit);
        QTimer::singleShot(0, edit, [guard] {
            QLineEdit *line = guard ? guard->findChild<QLineEdit *>() : nullptr;
            if (line && !line->hasSelectedText())
                guard->setSelectedSection(guard->currentSection());
        });
        return false;
    }
};

} // namespace

void selectDateSectionsOnClick(QApplication &app)
{
    app.installEventFilter(new DateSectionSelector(&app));
}

} // namespace corv::ui
