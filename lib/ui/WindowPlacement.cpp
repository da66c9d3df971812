#include "WindowPlacement.h"

#include "Scale.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace corv::ui {

namespace {

const char *const NormalBounds = "corvNormalBounds";
// The outer size asked for before the window system told the frame's size.
const char *const WantedOuterSize = "corvWantedOuterSize";
const QString KeeperName = QStringLiteral("corvNormalBoundsKeeper");

bool isRestored(Qt::WindowStates state)
{
    return !(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

/** What the frame adds to the window's own size; nothing until the window system tells. */
QSize frameExtra(const QWidget *window)
{
    return window->frameGeometry().size() - window->size();
}

/** The outer bounds: the corner of the frame and the size with the frame. */
QRect outerBounds(const QWidget *window)
{
    return QRect(window->pos(), window->frameGeometry().size());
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
                if (m_window->isVisible() && isRestored(m_window->windowState())) {
                    // The frame's size comes from the window system after the window shows.
                    const QVariant wanted = m_window->property(WantedOuterSize);
                    if (wanted.isValid() && !frameExtra(m_window).isNull()) {
                        m_window->setProperty(WantedOuterSize, QVariant());
                        m_window->resize(wanted.toSize() - frameExtra(m_window));
                    }
                    m_window->setProperty(NormalBounds, outerBounds(m_window));
                }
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
    // Left/Top place the outer corner (pos()); Width/Height are the outer size, frame included
    // ("right minus left"), so a window keeps its size from one start to the next.
    window->move(p.left, p.top);
    const QSize outer(p.width, p.height);
    const QSize extra = frameExtra(window);
    window->resize(outer - extra);
    // Until the frame is known (a window not shown yet), the keeper corrects the size then.
    window->setProperty(WantedOuterSize, extra.isNull() ? QVariant(outer) : QVariant());
    window->setProperty(NormalBounds, QRect(QPoint(p.left, p.top), QSize(p.width, p.height)));
    const Qt::WindowStates state = window->windowState();
    window->setWindowState(p.maximized ? (state | Qt::WindowMaximized)
                                       : (state & ~Qt::WindowMaximized));
}

WindowPlacement windowPlacement(const QWidget *window)
{
    const Qt::WindowStates state = window->windowState();
    QRect outer = outerBounds(window);
    if (!isRestored(state)) {
        const QVariant kept = window->property(NormalBounds);
        if (kept.isValid()) {
            outer = kept.toRect();
        } else {
            // A window placed elsewhere: Qt's restored inner rectangle, moved by the frame.
            const QRect inner = window->normalGeometry();
            const QPoint frame = window->geometry().topLeft() - window->pos();
            outer = QRect(inner.topLeft() - frame, inner.size() + frameExtra(window));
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

void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Before the first show the frame is unknown: the window's own size stands for it.
    const QSize outer = window->isVisible() ? window->frameGeometry().size() : window->size();
    const QRect area = screen->availableGeometry();
    window->move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
}

QRect fitToScreens(const QRect &bounds, const QList<QRect> &areas)
{
    if (areas.isEmpty())
        return bounds;
    // Sizes from a damaged file may be absurd: keep the arithmetic in range first.
    const QRect wanted(
        std::clamp(bounds.x(), -1000000, 1000000), std::clamp(bounds.y(), -1000000, 1000000),
        std::clamp(bounds.width(), 1, 100000), std::clamp(bounds.height(), 1, 100000));
    QRect area = areas.first();
    qint64 best = -1;
    for (const QRect &a : areas) {
        if (a.contains(wanted.center())) {
            area = a;
            break;
        }
        const QRect overlap = a.intersected(wanted);
        const qint64 size = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (size > best) {
            best = size;
            area = a;
        }
    }
    const int width = std::min(wanted.width(), area.width());
    const int height = std::min(wanted.height(), area.height());
    const int left = std::clamp(wanted.x(), area.x(), area.x() + area.width() - width);
    const int top = std::clamp(wanted.y(), area.y(), area.y() + area.height() - height);
    return QRect(left, top, width, height);
}

namespace {

/** Applies a stored placement; one off every screen, or larger than the screen, comes back
    within it. */
void applyOnScreen(QWidget *window, WindowPlacement p)
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    const QRect fitted = fitToScreens(QRect(p.left, p.top, p.width, p.height), areas);
    p.left = fitted.x();
    p.top = fitted.y();
    p.width = fitted.width();
    p.height = fitted.height();
    applyPlacement(window, p);
}

} // namespace

void restoreMainFormPlacement(QWidget *window, const QString &iniPath, QSize wanted)
{
    WindowPlacement defaults;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    wanted = wanted.expandedTo(scaled(defaults.width, defaults.height));
    if (screen) {
        const QRect area = screen->availableGeometry();
        wanted = wanted.boundedTo(area.size());
        defaults.left = area.x() + (area.width() - wanted.width()) / 2;
        defaults.top = area.y() + (area.height() - wanted.height()) / 2;
    }
    defaults.width = wanted.width();
    defaults.height = wanted.height();
    applyOnScreen(window, readMainFormPlacement(iniPath, defaults));
}

void restoreMainFormPlacement(QWidget *window, const QString &iniPath)
{
    // The default size is in the classic font's pixels like every size of the windows; a
    // stored size is the window's own.
    WindowPlacement defaults;
    const QSize size = scaled(defaults.width, defaults.height);
    defaults.width = size.width();
    defaults.height = size.height();
    applyOnScreen(window, readMainFormPlacement(iniPath, defaults));
}

void storeMainFormPlacement(const QWidget *window, const QString &iniPath)
{
    writeMainFormPlacement(iniPath, windowPlacement(window));
}

} // namespace corv::ui
