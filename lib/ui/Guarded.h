#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace corv::ui {

/**
 * Runs a handler reached through a signal and hands any exception it throws to the
 * application's error handling (Application::handleError; standard error output when the
 * application object is of another class). An exception must not leave a slot: Qt's signal
 * code is not written for it. Returns whether the handler finished without one.
 */
bool runGuarded(const std::function<void()> &handler);

/**
 * A slot that runs `handler` under runGuarded, for connect():
 *     connect(button, &QPushButton::clicked, this, corv::ui::guarded([this] { Save(); }));
 * The slot takes as many of the signal's arguments as the handler takes.
 */
template <typename Handler> auto guarded(Handler handler)
{
    return [handler = std::move(handler)]<typename... Args>(
        Args && ...args) mutable requires std::is_invocable_v<Handler &, Args...>
    {
        runGuarded([&] { std::invoke(handler, std::forward<Args>(args)...); });
    };
}

} // namespace corv::ui
