#include "WindowPlacement.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace corv::ui {

namespace {

const char *const NormalBounds = "corvNormalBounds";
const QString KeeperName = QStringLiteral("corvNormalBoundsKeeper");

bool isRestored(Qt::WindowStates state)
{
    return !(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

/**
 * Remembers a window's outer corner and size whenever it moves or changes size while it is
 * shown normal. Qt's normalGeometry() is the inner rectangle, and for a window maximized
 * before it was first shown it holds the requested corner rather than the inner one, so
 * turning it back into an outer corner would shift the window by its frame at every start.
 */
class NormalBoundsKeeper : public QObject
{
public:
    explicit NormalBoundsKeeper(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(KeeperName);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::WindowStateChange:
                if (m_window->isVisible() && isRestored(m_window->windowState()))
                    m_window->setProperty(NormalBounds, QRect(m_window->pos(), m_window->size()));
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void applyPlacement(QWidget *window, const WindowPlacement &p)
{
    if (!window->findChild<QObject *>(KeeperName, Qt::FindDirectChildrenOnly))
        new NormalBoundsKeeper(window);
    // Left/Top place the outer corner (pos()), Width/Height size the window itself (size()).
    window->move(p.left, p.top);
    window->resize(p.width, p.height);
    window->setProperty(NormalBounds, QRect(window->pos(), window->size()));
    const Qt::WindowStates state = window->windowState();
    window->setWindowState(p.maximized ? (state | Qt::WindowMaximized)
                                       : (state & ~Qt::WindowMaximized));
}

WindowPlacement windowPlacement(const QWidget *window)
{
    const Qt::WindowStates state = window->windowState();
    QRect outer(window->pos(), window->size());
    if (!isRestored(state)) {
        const QVariant kept = window->property(NormalBounds);
        if (kept.isValid()) {
            outer = kept.toRect();
        } else {
            // A window placed elsewhere: Qt's restored inner rectangle, moved by the frame.
            const QRect inner = window->normalGeometry();
            const QPoint frame = window->geometry().topLeft() - window->pos();
            outer = QRect(inner.topLeft() - frame, inner.size());
        }
    }
    WindowPlacement p;
    p.left = outer.x();
    p.top = outer.y();
    p.width = outer.width();
    p.height = outer.height();
    // A window minimized from maximized keeps both flags; minimized counts as normal.
    p.maximized = state.testFlag(Qt::WindowMaximized) && !state.testFlag(Qt::WindowMinimized);
    return p;
}

void restoreMainFormPlacement(QWidget *window, const QString &iniPath)
{
    applyPlacement(window, readMainFormPlacement(iniPath));
}

void storeMainFormPlacement(const QWidget *window, const QString &iniPath)
{
    writeMainFormPlacement(iniPath, windowPlacement(window));
}

} // namespace corv::ui
