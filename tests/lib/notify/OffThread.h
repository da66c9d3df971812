#pragma once

#include <QEventLoop>
#include <QThread>
#include <memory>

/** Runs `f` on a thread of its own while this thread's event loop runs (the loopback servers
 *  live on it), and gives back what `f` returned. */
template <class F> auto offThread(F f)
{
    using R = decltype(f());
    auto result = std::make_shared<R>();
    QEventLoop loop;
    QThread *thread = QThread::create([f, result] { *result = f(); });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    return *result;
}
