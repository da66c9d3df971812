#include <QCoreApplication>
#include <QStringList>

#include "db/Locale.h"
#include "errors/ErrorDB.h"
#include "errors/ErrorHandler.h"
#include "directories/BookColor.h"
#include "directories/BookComment.h"
#include "directories/BookMaterial.h"
#include "directories/BookOperator.h"
#include "directories/BookZakazch.h"
#include "directories/DirectoryActions.h"
#include "directories/NewColor.h"
#include "directories/NewComment.h"
#include "directories/NewMaterial.h"
#include "directories/NewOperator.h"
#include "directories/NewZakazch.h"
#include "errors/ErrorMes.h"
#include "journal/About.h"
#include "journal/Main.h"
#include "journal/NewDoc.h"
#include "orders/Docu.h"
#include "orders/Product.h"
#include "orders/Usluga.h"
#include "orders/ZakazchInfo.h"
#include "periods/ChoosePeriod.h"
#include "periods/PeriodActions.h"
#include "periods/PeriodMan.h"
#include "periods/PeriodNew.h"
#include "stock/Docs.h"
#include "stock/Tovar.h"
#include "session/BackupCommand.h"
#include "session/ChooseOperator.h"
#include "session/ConnectDB.h"
#include "session/CreateDatabase.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Application.h"

#include <memory>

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

    // The windows and the data module exist once for the whole run: the main window first,
    // the data module second, then the other windows.
    auto frmMainWindow = std::make_unique<TfrmMain>();
    auto dataModule = std::make_unique<TDM>();
    frmMainWindow->CreateFields();
    auto about = std::make_unique<TfrmAbout>();
    // The connection settings; the program settings dialog takes this over when it comes.
    ReadApplicationOptions(SettingsFilePath());
    // Record dialogs before the directory windows that use them.
    auto newZakazch = std::make_unique<TfrmNewZakazch>();
    auto newOperator = std::make_unique<TfrmNewOperator>();
    auto newColor = std::make_unique<TfrmNewColor>();
    auto newMaterial = std::make_unique<TfrmNewMaterial>();
    auto newComment = std::make_unique<TfrmNewComment>();
    auto bookZakazch = std::make_unique<TfrmBookZakazch>();
    auto bookColor = std::make_unique<TfrmBookColor>();
    auto bookMaterial = std::make_unique<TfrmBookMaterial>();
    auto bookComment = std::make_unique<TfrmBookComment>();
    auto connectDB = std::make_unique<TfrmConnectDB>();
    auto errorDB = std::make_unique<TfrmErrorDB>();
    auto errorMes = std::make_unique<TfrmErrorMes>();
    auto bookOperator = std::make_unique<TfrmBookOperator>();
    WireFlatDirectories(*frmMainWindow);
    auto chooseOperator = std::make_unique<TfrmChooseOperator>();
    auto newDoc = std::make_unique<TfrmNewDoc>();
    // The line dialogs and the customer history before the repair order editor that calls them.
    auto product = std::make_unique<TfrmProduct>();
    auto usluga = std::make_unique<TfrmUsluga>();
    auto zakazchInfo = std::make_unique<TfrmZakazchInfo>();
    auto docu = std::make_unique<TfrmDocu>();
    WireDocuEditor(*frmMainWindow);
    auto tovar = std::make_unique<TfrmTovar>();
    auto docs = std::make_unique<TfrmDocs>();
    WireStockEditor(*frmMainWindow);
    // The new period dialog before the manager that calls it.
    auto choosePeriod = std::make_unique<TfrmChoosePeriod>();
    auto periodNew = std::make_unique<TfrmPeriodNew>();
    auto periodMan = std::make_unique<TfrmPeriodMan>();
    WirePeriodWindows(*frmMainWindow);
    // Sign-in after a successful connect; anything but Ok closes the main window.
    frmMainWindow->setAfterConnect(ShowChooseOperator);
    // Errors no window handles now reach the error windows instead of a plain box.
    InstallErrorHandler();

    frmMainWindow->show();
    const int code = app.exec();

    // The main window's lists look up into the data module's lists: they go first.
    frmMainWindow.reset();
    periodMan.reset();
    periodNew.reset();
    choosePeriod.reset();
    // The editor before the dialogs it calls.
    docs.reset();
    tovar.reset();
    docu.reset();
    zakazchInfo.reset();
    usluga.reset();
    product.reset();
    newDoc.reset();
    chooseOperator.reset();
    bookOperator.reset();
    errorMes.reset();
    errorDB.reset();
    connectDB.reset();
    // Directory windows before their record dialogs.
    bookComment.reset();
    bookMaterial.reset();
    bookColor.reset();
    bookZakazch.reset();
    newComment.reset();
    newMaterial.reset();
    newColor.reset();
    newOperator.reset();
    newZakazch.reset();
    about.reset();
    dataModule.reset();
    return code;
}
