#pragma once

#include "core/SaveFile.h"
#include "orders/Usluga.h"
#include "reports/ReportObjects.h"
#include "reports/SelectRep.h"
#include "session/CreateDatabase.h"
#include "session/Global.h"
#include "stock/Tovar.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

/**
 * Every piece of Corvimend's session state back to how a fresh run starts: the session,
 * both option records, the report, designer, file and database creation hooks, the
 * directory pickers (the application sets them again; left over they would open windows of a
 * run that is gone), the termination state; the message boxes and the error handler go to
 * the installed recorder, or back to the real ones without one.
 */
inline void resetSession()
{
    GL = TGL();
    MyApplicationOptions = TMyApplicationOptions();
    MyUchetOptions = TMyUchetOptions();
    TReportObjects::PreviewHook = {};
    TReportObjects::PrintHook = {};
    TfrmSelectRep::DesignHook = {};
    TfrmUsluga::PickUsluga = {};
    TfrmTovar::PickTovar = {};
    corv::SaveFile::setBeforeCommitHookForTesting({});
    setCreateDatabaseStepHookForTesting({});
    corv::ui::Application::resetTerminationForTesting();
    MessageBoxRecorder::reinstallActive();
}
