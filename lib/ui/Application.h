#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace corv::ui {

/**
 * The application object. Every exception that leaves an event handler (a slot, a timer, a
 * click) ends in one replaceable error handler instead of ending the program; the event loop
 * then goes on with the next event.
 */
class Application : public QApplication
{
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(const std::exception_ptr &)>;

    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    /** Replaces the error handler; an empty function restores the default one. */
    void setErrorHandler(ErrorHandler handler);
    const ErrorHandler &errorHandler() const { return m_handler; }

    /** Title of the default handler's message box; the display name when not set. */
    void setErrorTitle(const QString &title) { m_errorTitle = title; }
    QString errorTitle() const;

    /**
     * Hands an error to the handler. A handler that throws in turn is not called again for
     * its own error (that could loop); its error goes to standard error output.
     */
    void handleError(const std::exception_ptr &error);

    /**
     * Makes SIGINT, SIGTERM and SIGHUP close every window (each closes what it holds, the
     * database connection included) and end the event loop. Call it first in main(), before
     * any thread exists: the signals are blocked in every thread and taken by one thread of
     * our own. Delivered to an engine thread of the embedded Firebird instead, they broke its
     * waits and hung the program in its next detach, and the client's own handlers only shut
     * the engine down, leaving the program running without its database. On Windows the
     * console's requests (Ctrl+C, closing it) do the same (platform/Process.h).
     */
    static void handleTerminationSignals();

    /**
     * What a termination signal does: from now on nothing waits for a person (errors and
     * message boxes go to standard error), every window closes and the event loop ends.
     */
    static void terminate();
    /** Whether a termination signal arrived. */
    static bool isTerminating();
    /** Tests only: back to normal after terminate(). */
    static void resetTerminationForTesting();

    /** The running Application, or nullptr when the application object is of another class. */
    static Application *instance();

    /** Text of an error for the user: the message of an AppError, what() of others. */
    static QString errorText(const std::exception_ptr &error);

private:
    void showDefault(const std::exception_ptr &error);

    ErrorHandler m_handler;
    QString m_errorTitle;
    int m_handling = 0;
};

/**
 * Loads Qt's own Russian texts (standard buttons and dialogs, Qt Help's search) into the
 * application and, when the system locale is the bare "C"/POSIX one, makes Russian the
 * default locale; any other system locale stays, so dates and money follow the user's
 * settings. Returns false when Qt's base translation file is missing (package
 * qt6-translations-l10n).
 */
bool installRussianTranslations(QCoreApplication &app);

} // namespace corv::ui
