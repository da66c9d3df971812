#include "ChangePassword.h"
#include "Error.h"
#include "Main.h"
#include "Script.h"
#include "core/AppPaths.h"
#include "db/Locale.h"
#include "ui/Application.h"
#include "ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>

int main(int argc, char *argv[])
{
    // Before the database client reads the locale: Cyrillic file names under "C" too.
    corv::db::restartWithUtf8CharacterType(argv);
    corv::ui::Application::handleTerminationSignals();
    corv::ui::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Basemover2"));
    app.setErrorTitle(QStringLiteral("TL-MARVO Конвертор"));
    corv::ui::installRussianTranslations(app);

    // Beside the program for a copied folder, the user's folder for an installed program.
    auto main = std::make_unique<basemover::TfrmMain>(corv::settingsDir());
    auto script = std::make_unique<basemover::TfrmScript>(main.get());
    auto error = std::make_unique<basemover::TfrmError>(main.get());
    auto changePassword = std::make_unique<basemover::TfrmChangePassword>(main.get());
    basemover::frmScript = script.get();
    basemover::frmError = error.get();
    basemover::frmChangePassword = changePassword.get();

    corv::ui::centreOnScreen(main.get());
    main->show();
    const int code = app.exec();
    basemover::frmChangePassword = nullptr;
    basemover::frmError = nullptr;
    basemover::frmScript = nullptr;
    changePassword.reset();
    error.reset();
    script.reset();
    main.reset();
    return code;
}
