#include "ui/Application.h"

#include "core/AppError.h"
#include "platform/Process.h"
#include "ui/DateSections.h"
#include "ui/MessageBox.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace corv::ui {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    selectDateSectionsOnClick(*this);
}

Application::~Application() = default;

bool Application::notify(QObject *receiver, QEvent *event)
{
    std::exception_ptr error;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        error = std::current_exception();
    }
    // Outside the catch block: the handler may open a modal window with a loop of its own.
    handleError(error);
    // The event was dealt with, if badly: nobody else is to act on it.
    return true;
}

void Application::setErrorHandler(ErrorHandler handler)
{
    m_handler = std::move(handler);
}

QString Application::errorTitle() const
{
    return m_errorTitle.isEmpty() ? applicationDisplayName() : m_errorTitle;
}

namespace {
std::atomic<bool> terminating{false};
} // namespace

bool Application::isTerminating()
{
    return terminating;
}

void Application::resetTerminationForTesting()
{
    terminating = false;
}

void Application::terminate()
{
    terminating = true;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void Application::handleError(const std::exception_ptr &error)
{
    if (!error)
        return;
    // Nobody is there to press Ok while the system stops the program (a settings file that
    // cannot be written at shutdown must not keep it running).
    if (terminating) {
        std::fprintf(stderr, "%s\n", errorText(error).toLocal8Bit().constData());
        return;
    }
    try {
        if (m_handler)
            m_handler(error);
        else
            showDefault(error);
    } catch (...) {
        const QString text = errorText(std::current_exception());
        std::fprintf(stderr, "Error in the error handler: %s\nOriginal error: %s\n",
                     text.toLocal8Bit().constData(), errorText(error).toLocal8Bit().constData());
    }
}

void Application::showDefault(const std::exception_ptr &error)
{
    messageBox(errorTitle(), errorText(error), MB::Ok | MB::IconError, activeWindow());
}

void Application::handleTerminationSignals()
{
    platform::watchTerminationRequests([](int request) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            std::_Exit(128 + request); // no event loop yet or any more: nothing to close
        QMetaObject::invokeMethod(
            app, [] { terminate(); }, Qt::QueuedConnection);
    });
}

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

QString Application::errorText(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Неизвестная ошибка.");
}

bool installRussianTranslations(QCoreApplication &app)
{
    // "C" and "POSIX" mean the locale was never set (a service, a bare container): the users
    // of this program are Russian, so dates and money take the Russian form then.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool base = false;
    // qt_help: the help window's search field and its results come from Qt Help.
    for (const QString &name : {QStringLiteral("qtbase_ru"), QStringLiteral("qt_help_ru")}) {
        auto *translator = new QTranslator(&app);
        if (!translator->load(name, folder)) {
            delete translator;
            continue;
        }
        app.installTranslator(translator);
        base = base || name == QLatin1String("qtbase_ru");
    }
    return base;
}

} // namespace corv::ui
