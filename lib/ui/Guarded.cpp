#include "Guarded.h"

#include "Application.h"

#include <cstdio>

namespace corv::ui {

bool runGuarded(const std::function<void()> &handler)
{
    std::exception_ptr error;
    try {
        handler();
        return true;
    } catch (...) {
        error = std::current_exception();
    }
    // Outside the catch block: the handler may open a modal window with a loop of its own.
    if (Application *app = Application::instance())
        app->handleError(error);
    else
        std::fprintf(stderr, "%s\n", Application::errorText(error).toLocal8Bit().constData());
    return false;
}

} // namespace corv::ui
