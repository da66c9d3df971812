#include "KeyIndicators.h"

#include <QGuiApplication>
#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#endif

KeyLocks ReadKeyLocks()
{
    void *display = nullptr;
#if QT_CONFIG(xcb)
    // The X11 connection where the program runs on X11; elsewhere the platform asks its own way.
    if (auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        display = x11->display();
#endif
    return corv::platform::readKeyLocks(display);
}
