#include "ErrorHandler.h"

#include "ErrorDB.h"
#include "ErrorMes.h"
#include "ErrorTexts.h"
#include "common/MsgBox.h"
#include "data/DataError.h"
#include "db/DatabaseError.h"
#include "session/DataModule.h"
#include "ui/Application.h"

bool IsDatabaseError(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const corv::db::DatabaseError &) {
        return true;
    } catch (const corv::data::DataError &) {
        return true;
    } catch (...) {
    }
    return false;
}

void ApplicationException(const std::exception_ptr &error)
{
    if (!error)
        return;
    const QString text = corv::ui::Application::errorText(error);
    // A second error while the window shows the first one (a timer, a nested loop) must not
    // replace the first one's text under the user's eyes; exec() would refuse anyway.
    if (IsDatabaseError(error)) {
        if (frmErrorDB && !frmErrorDB->isVisible()) {
            frmErrorDB->SetError(text);
            const QString database = DM ? DM->xConnection.params().database : QString();
            if (const auto own = ExplainOwnError(error, database))
                frmErrorDB->ShowExplanation(*own);
            else
                frmErrorDB->Message1();
            frmErrorDB->exec();
            return;
        }
    } else if (frmErrorMes && !frmErrorMes->isVisible()) {
        frmErrorMes->SetError(text);
        frmErrorMes->exec();
        return;
    }
    MsgBox(text, corv::ui::MB::Ok | corv::ui::MB::IconError);
}

void InstallErrorHandler()
{
    if (auto *app = corv::ui::Application::instance())
        app->setErrorHandler(ApplicationException);
}
