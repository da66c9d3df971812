#include "HelpContext.h"

#include "HelpWindow.h"
#include "common/MsgBox.h"
#include "core/AppError.h"
#include "session/Global.h"

#include <QFileInfo>

namespace MB = corv::ui::MB;

namespace {

/** Shows the missing help file's path; true when the file is there. */
bool helpFileFound()
{
    if (QFileInfo::exists(GL.HelpFile))
        return true;
    MsgBox(QStringLiteral("Не найден файл справки ") + GL.HelpFile, MB::IconError);
    return false;
}

/** Opens the help collection in the help window; a damaged file is reported with its path. */
bool helpWindowReady()
{
    if (!frmHelp)
        throw corv::AppError(QStringLiteral("Окно справки не создано."));
    if (frmHelp->OpenCollection(GL.HelpFile))
        return true;
    MsgBox(QStringLiteral("Не удалось открыть файл справки ") + GL.HelpFile, MB::IconError);
    return false;
}

} // namespace

void HelpContext(QWidget *window, const QString &topic)
{
    if (helpFileFound() && helpWindowReady())
        frmHelp->ShowTopic(window, topic);
}

void HelpContents(QWidget *window)
{
    if (helpFileFound() && helpWindowReady())
        frmHelp->ShowContents(window);
}
