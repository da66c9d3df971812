#include "journal/Main.h"

#include "app/CorvimendApp.h"
#include "db/Locale.h"
#include "errors/ErrorHandler.h"
#include "session/BackupCommand.h"
#include "session/CreateDatabase.h"
#include "session/Global.h"
#include "ui/Application.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    // Before the database client reads the locale: Cyrillic file names under "C" too.
    corv::db::restartWithUtf8CharacterType(argv);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // Creating a database needs no display: it runs on servers and in scripts.
    if (IsCreateDatabaseCommand(args)) {
        QCoreApplication app(argc, argv);
        return RunCreateDatabaseCommand(args);
    }
    // So do backups and restores, for scheduled jobs.
    if (IsBackupCommand(args)) {
        QCoreApplication app(argc, argv);
        return RunBackupCommand(args, SettingsFilePath());
    }

    // Before the application object starts threads of its own.
    corv::ui::Application::handleTerminationSignals();
    corv::ui::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvimend"));
    QCoreApplication::setApplicationVersion(ProgramVersion);
    app.setErrorTitle(QStringLiteral("Корвименд"));
    corv::ui::installRussianTranslations(app);

    // The windows and the data module exist once for the whole run.
    TCorvimendApp windows;
    windows.wireSignIn();
    // Errors no window handles now reach the error windows instead of a plain box.
    InstallErrorHandler();

    windows.main().show();
    return app.exec();
}
