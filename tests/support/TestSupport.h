#pragma once

#include "support/Pictures.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <exception>
#include <functional>

namespace testsupport {

/** The running test case: function and data row. */
inline QString currentCase()
{
    return QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/') +
           QString::fromLatin1(QTest::currentDataTag());
}

/**
 * Ends a modal window as Escape would, without asking it: a dialog whose done() is overridden
 * may refuse to close or ask a question of its own.
 */
inline void closeModal(QWidget *modal)
{
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->QDialog::done(QDialog::Rejected);
    else
        modal->close();
}

/**
 * Once a check of the running case has failed, every modal window that comes up is closed:
 * nobody is left to answer it, and the case must end with its failure instead of waiting for
 * ctest's timeout.
 */
inline void closeModalsAfterFailures()
{
    static QPointer<QTimer> sweeper;
    if (sweeper || !QCoreApplication::instance())
        return;
    sweeper = new QTimer(QCoreApplication::instance());
    sweeper->setInterval(20);
    QObject::connect(sweeper, &QTimer::timeout, sweeper, [] {
        if (!QTest::currentTestFailed())
            return;
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            closeModal(modal);
    });
    sweeper->start();
}

/** Watchers in the order they were made, to tell those that `act` made. */
inline quint64 &lastWatcher()
{
    static quint64 last = 0;
    return last;
}

/** Whether a watcher made after `since` still waits for its window. */
inline bool watcherWaitsSince(quint64 since)
{
    const auto timers = QCoreApplication::instance()->findChildren<QTimer *>(
        QStringLiteral("whenModal"), Qt::FindDirectChildrenOnly);
    for (const QTimer *t : timers)
        if (t->isActive() && t->property("watcher").toULongLong() > since)
            return true;
    return false;
}

/**
 * The error handler of a window test while no recorder takes the errors: one that nobody
 * expected fails the running case with its text, instead of a message box nobody answers.
 * Outside a case (a helper process of a test) the program's own handling stays.
 */
inline void failOnUnexpectedError(const std::exception_ptr &error)
{
    auto *app = corv::ui::Application::instance();
    if (!QTest::currentTestFunction()) {
        app->setErrorHandler({});
        app->handleError(error);
        app->setErrorHandler(failOnUnexpectedError);
        return;
    }
    const QString text =
        QStringLiteral("unexpected error: ") + corv::ui::Application::errorText(error);
    QTest::qFail(qPrintable(text), __FILE__, __LINE__);
}

/** Whether window tests fail on unexpected errors (the shared main sets it). */
inline bool &failingOnErrors()
{
    static bool on = false;
    return on;
}

} // namespace testsupport

/**
 * Runs `act` once on the next visible modal window named `name` (any modal window when the
 * name is empty), the way a user answers it; the caller then starts what shows it. A window
 * that `act` leaves open is closed after it as Escape would close it, unless `act` left a
 * watcher of its own waiting (the next step answers it), so a check that fails inside `act`
 * fails the case at once instead of leaving the window waiting. The watcher belongs to the
 * case that made it: it never acts in a later one. Delete it when the window is expected not
 * to come.
 */
inline QTimer *whenModal(const QString &name, std::function<void(QWidget *)> act,
                         QWidget *besides = nullptr)
{
    testsupport::closeModalsAfterFailures();
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setObjectName(QStringLiteral("whenModal"));
    timer->setProperty("watcher", ++testsupport::lastWatcher());
    timer->setInterval(10);
    const QString owner = testsupport::currentCase();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, act, besides, owner] {
        if (testsupport::currentCase() != owner) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == besides ||
            (!name.isEmpty() && modal->objectName() != name))
            return;
        timer->stop();
        timer->deleteLater();
        const QPointer<QWidget> shown = modal;
        const quint64 before = testsupport::lastWatcher();
        act(modal);
        if (shown && shown->isVisible() &&
            (QTest::currentTestFailed() || !testsupport::watcherWaitsSince(before)))
            testsupport::closeModal(shown);
    });
    timer->start();
    return timer;
}

/** The same for the next visible modal window other than `besides`. */
inline QTimer *whenModal(std::function<void(QWidget *)> act, QWidget *besides = nullptr)
{
    return whenModal(QString(), std::move(act), besides);
}

/** Types text into a widget key by key, Cyrillic too (QTest::keyClicks takes ASCII only). */
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

/** A picture of a window for a person to look at, written only when pictures are asked for. */
inline void savePicture(QWidget *window, const QString &name)
{
    const QString dir = picturesFolder();
    if (!dir.isEmpty())
        QVERIFY(window->grab().save(dir + QLatin1Char('/') + name));
}

/**
 * Answers every message box as the test says and records it, with every error that reached
 * the application's error handler, from install() until uninstall() or its end.
 */
class MessageBoxRecorder
{
public:
    struct Box
    {
        QString title;
        QString text;
        int flags = 0;
    };

    QList<Box> boxes;
    QStringList errors;
    std::exception_ptr lastError;
    /** The answer of every box while `answers` is empty. */
    int answer = corv::ui::MB::ResultOk;
    /** Decides each box's answer when set. */
    std::function<int(const Box &)> answers;
    /** False: the application's error handler is left as it is (set before install()). */
    bool recordErrors = true;

    explicit MessageBoxRecorder(int firstAnswer = corv::ui::MB::ResultOk) : answer(firstAnswer) {}
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;
    ~MessageBoxRecorder() { uninstall(); }

    /**
     * Routes the boxes and the errors here; a recorder installed before gives way until this
     * one is uninstalled.
     */
    void install()
    {
        unlink();
        m_previous = active();
        active() = this;
        reinstallActive();
    }

    void uninstall()
    {
        unlink();
        reinstallActive();
    }

    /** Forgets what was recorded; the answer is Ok again. */
    void clear()
    {
        boxes.clear();
        errors.clear();
        lastError = nullptr;
        answer = corv::ui::MB::ResultOk;
    }

    QStringList texts() const
    {
        QStringList t;
        for (const Box &b : boxes)
            t << b.text;
        return t;
    }

    /**
     * Puts the hooks of the installed recorders back: the boxes go to the last one installed,
     * the errors to the last one that records them. Without one, the real message boxes come
     * back, and so does the tests' own error handler if a recorder had taken it (the session
     * reset calls this).
     */
    static void reinstallActive()
    {
        if (MessageBoxRecorder *r = active())
            corv::ui::setMessageBoxHook([r](const QString &title, const QString &text, int flags) {
                r->boxes.append({title, text, flags});
                return r->answers ? r->answers(r->boxes.last()) : r->answer;
            });
        else
            corv::ui::setMessageBoxHook(nullptr);
        MessageBoxRecorder *e = active();
        while (e && !e->recordErrors)
            e = e->m_previous;
        auto *app = corv::ui::Application::instance();
        if (!app)
            return;
        if (e) {
            app->setErrorHandler([e](const std::exception_ptr &error) {
                e->errors << corv::ui::Application::errorText(error);
                e->lastError = error;
            });
            recordedErrors() = true;
        } else if (recordedErrors()) {
            app->setErrorHandler(
                testsupport::failingOnErrors()
                    ? corv::ui::Application::ErrorHandler(testsupport::failOnUnexpectedError)
                    : corv::ui::Application::ErrorHandler());
            recordedErrors() = false;
        }
    }

private:
    MessageBoxRecorder *m_previous = nullptr;

    /** Takes this recorder out of the installed ones, wherever it is among them. */
    void unlink()
    {
        if (active() == this) {
            active() = m_previous;
        } else {
            for (MessageBoxRecorder *r = active(); r; r = r->m_previous)
                if (r->m_previous == this) {
                    r->m_previous = m_previous;
                    break;
                }
        }
        m_previous = nullptr;
    }

    static MessageBoxRecorder *&active()
    {
        static MessageBoxRecorder *current = nullptr;
        return current;
    }
    /** Whether the error handler is a recorder's, to be taken back with it. */
    static bool &recordedErrors()
    {
        static bool recorded = false;
        return recorded;
    }
};

namespace testsupport {

/**
 * What every test program with windows sets up once its application object exists: the
 * Russian locale the program's texts are written for, modal windows closed after a failed
 * check, and an error that no recorder expects failing the case.
 */
inline void setUpWindowTests()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    closeModalsAfterFailures();
    if (auto *app = corv::ui::Application::instance()) {
        failingOnErrors() = true;
        app->setErrorHandler(failOnUnexpectedError);
    }
}

} // namespace testsupport

/** main() of a test program with windows, on the program's application object. */
#define CORV_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        corv::ui::Application app(argc, argv);                                                     \
        testsupport::setUpWindowTests();                                                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
