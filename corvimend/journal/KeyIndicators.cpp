#include "KeyIndicators.h"

#include <QGuiApplication>

#ifdef CORV_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

// Last: Xlib defines macros (None, Bool, KeyPress...) that clash with Qt's names.
#include <X11/XKBlib.h>
#endif

KeyLocks ReadKeyLocks()
{
    KeyLocks locks;
#if defined(CORV_HAVE_X11) && QT_CONFIG(xcb)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return locks;
    // The indicators by name: their numbers depend on the keyboard map.
    static const Atom capsAtom = XInternAtom(display, "Caps Lock", False);
    static const Atom numAtom = XInternAtom(display, "Num Lock", False);
    Bool caps = False;
    Bool num = False;
    const bool gotCaps =
        XkbGetNamedIndicator(display, capsAtom, nullptr, &caps, nullptr, nullptr) == True;
    const bool gotNum =
        XkbGetNamedIndicator(display, numAtom, nullptr, &num, nullptr, nullptr) == True;
    locks.known = gotCaps || gotNum;
    locks.caps = gotCaps && caps;
    locks.num = gotNum && num;
#endif
    return locks;
}
