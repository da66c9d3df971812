/*
 * Takes a report from its template to the preview window or the printer. A caller loads a
 * template, binds bands to sources and lists to those sources, supplies variables, then shows or
 * prints. LoadTemplate() must come before BindBand(), because bindings live in the template and
 * loading replaces it; lists and variables live in the report data and survive a load.
 */
#include "ReportObjects.h"

#include "core/AppError.h"
#include "report/ReportEngine.h"
#include "report/ReportFile.h"
#include "report/ReportModel.h"
#include "reportsource/CachedListDataSource.h"
#include "reportui/ReportPreview.h"
#include "reportui/ReportPrint.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

TReportObjects *frReport = nullptr;

using namespace corv::report;

// When set, a hook receives the prepared report in place of the preview window or the printer.
// Both are static and so apply to every instance.
std::function<void(const PreparedReport &)> TReportObjects::PreviewHook;
std::function<void(const PreparedReport &)> TReportObjects::PrintHook;

struct TReportObjects::Private
{
    ReportTemplate tpl;
    QString file; // the loaded template's file, for messages; empty: nothing loaded
    ReportData data;
    CachedListDataSource frdsReportP, frdsReportU, frdsReport;
};

TReportObjects::TReportObjects() : d(std::make_unique<Private>())
{
    // The sources are registered by address, so they sit in the same Private object as the data
    // that refers to them.
    d->data.setSource(QStringLiteral("frdsReportP"), &d->frdsReportP);
    d->data.setSource(QStringLiteral("frdsReportU"), &d->frdsReportU);
    d->data.setSource(QStringLiteral("frdsReport"), &d->frdsReport);
}

TReportObjects::~TReportObjects() = default;

void TReportObjects::LoadTemplate(const QString &name)
{
    // A failed load leaves no template behind, so a stale one is never shown instead.
    d->tpl = ReportTemplate();
    d->file.clear();
    const QString path = templatePath(name);
    d->tpl = loadTemplate(path);
    // Set only after loading succeeded: an empty file name is what makes ShowReport() and
    // PrintReport() refuse.
    d->file = path;
}

void TReportObjects::SetVariableHandler(VariableHandler handler)
{
    d->data.setHandler(std::move(handler));
}

void TReportObjects::ClearVariables()
{
    d->data.clearVariables();
}

void TReportObjects::SetVariable(const QString &name, const QVariant &value)
{
    d->data.setVariable(name, value);
}

void TReportObjects::BindSource(const QString &sourceName, const corv::data::CachedList *list)
{
    // The two arrays match by index and must keep the same order. Names are compared without
    // regard to case.
    CachedListDataSource *sources[] = {&d->frdsReportP, &d->frdsReportU, &d->frdsReport};
    const char *names[] = {"frdsReportP", "frdsReportU", "frdsReport"};
    for (int i = 0; i < 3; ++i) {
        if (sourceName.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            sources[i]->setList(list);
            return;
        }
    }
    throw corv::AppError(QStringLiteral("Нет источника данных отчёта «%1»").arg(sourceName));
}

void TReportObjects::BindBand(const QString &bandName, const QString &sourceName)
{
    if (!d->tpl.bindBand(bandName, sourceName))
        throw corv::AppError(QStringLiteral("В шаблоне отчёта «%1» нет полосы «%2»")
                                 .arg(QDir::toNativeSeparators(d->file), bandName));
}

void TReportObjects::ShowReport(QWidget *parent)
{
    if (d->file.isEmpty())
        throw corv::AppError(QStringLiteral("Шаблон отчёта не загружен"));
    PreparedReport report = ReportEngine().prepare(d->tpl, d->data);
    // The report is prepared before the hook is looked at, so errors in preparing it appear with
    // or without a hook.
    if (PreviewHook) {
        PreviewHook(report);
        return;
    }
    ReportPreview preview(std::move(report), parent);
    preview.exec();
}

void TReportObjects::PrintReport()
{
    if (d->file.isEmpty())
        throw corv::AppError(QStringLiteral("Шаблон отчёта не загружен"));
    const PreparedReport report = ReportEngine().prepare(d->tpl, d->data);
    if (PrintHook) {
        PrintHook(report);
        return;
    }
    // Tested after the hook, so hooked printing needs no default printer.
    if (QPrinterInfo::defaultPrinter().isNull())
        throw corv::AppError(QStringLiteral("Принтер по умолчанию не задан: квитанция не "
                                            "напечатана. Выберите принтер в системе или "
                                            "отключите печать без просмотра в настройках "
                                            "программы."));
    QPrinter printer(QPrinterInfo::defaultPrinter());
    if (!corv::report::printReport(report, printer))
        throw corv::AppError(QStringLiteral("Принтер по умолчанию не начал печать: квитанция "
                                            "не напечатана."));
}

ReportTemplate &TReportObjects::Template()
{
    // Gives access to the template in place: changes show in the next report, and the next
    // LoadTemplate() overwrites them.
    return d->tpl;
}

const ReportData &TReportObjects::Data() const
{
    return d->data;
}
