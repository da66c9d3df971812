#include <QCoreApplication>
#include <QStringList>

#include "errors/ErrorDB.h"
#include "errors/ErrorHandler.h"
#include "errors/ErrorMes.h"
#include "journal/Main.h"
#include "session/ChooseOperator.h"
#include "session/ConnectDB.h"
#include "session/CreateDatabase.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Application.h"

#include <memory>

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // Creating a database needs no display: it runs on servers and in scripts.
    if (IsCreateDatabaseCommand(args)) {
        QCoreApplication app(argc, argv);
        return RunCreateDatabaseCommand(args);
    }

    // Before the application object starts threads of its own.
    corv::ui::Application::handleTerminationSignals();
    corv::ui::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvimend"));
    QCoreApplication::setApplicationVersion(ProgramVersion);
    app.setErrorTitle(QStringLiteral("Корвименд"));
    corv::ui::installRussianTranslations(app);

    // The windows and the data module exist once for the whole run: the main window first,
    // the data module second, then the other windows.
    auto frmMainWindow = std::make_unique<TfrmMain>();
    auto dataModule = std::make_unique<TDM>();
    frmMainWindow->CreateFields();
    // The connection settings; the program settings dialog takes this over when it comes.
    ReadApplicationOptions(SettingsFilePath());
    auto connectDB = std::make_unique<TfrmConnectDB>();
    auto errorDB = std::make_unique<TfrmErrorDB>();
    auto errorMes = std::make_unique<TfrmErrorMes>();
    auto chooseOperator = std::make_unique<TfrmChooseOperator>();
    // Sign-in after a successful connect; anything but Ok closes the main window.
    frmMainWindow->setAfterConnect(ShowChooseOperator);
    // Errors no window handles now reach the error windows instead of a plain box.
    InstallErrorHandler();

    frmMainWindow->show();
    const int code = app.exec();

    // The main window's lists look up into the data module's lists: they go first.
    frmMainWindow.reset();
    chooseOperator.reset();
    errorMes.reset();
    errorDB.reset();
    connectDB.reset();
    dataModule.reset();
    return code;
}
