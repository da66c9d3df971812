#pragma once

#include "common/GlobalPointer.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;

namespace corv::data {
class CachedList;
}
namespace corv::report {
class ReportData;
class ReportTemplate;
struct PreparedReport;
} // namespace corv::report

class TReportObjects;
/** The report objects of the run (held while they exist: TGlobalPointer). */
extern TReportObjects *frReport;

/**
 * The report objects shared by every printing window, created once by the application object:
 * the report "frReport" (template, variable handler, band bindings) and the data sources
 * "frdsReportP", "frdsReportU" and "frdsReport".
 */
class TReportObjects
{
public:
    TReportObjects();
    ~TReportObjects();

    using VariableHandler = std::function<void(const QString &name, QVariant &value)>;

    /**
     * Loads a template named as the program names it ("Reports\\Rep_Kvit_obuv", relative to
     * the program's folder, ".frf" appended); replaces whatever was loaded. Throws
     * corv::report::ReportFileError naming the file when it is missing or not ours.
     */
    void LoadTemplate(const QString &name);
    /** The variable handler; an empty one clears it. */
    void SetVariableHandler(VariableHandler handler);
    /** Clears the engine's own variable list; SetVariable fills it (the reports' form). */
    void ClearVariables();
    void SetVariable(const QString &name, const QVariant &value);
    /** Ties a data source ("frdsReportP", "frdsReportU", "frdsReport") to a list. */
    void BindSource(const QString &sourceName, const corv::data::CachedList *list);
    /**
     * Ties the loaded template's band (found by name, letter case ignored) to a data source.
     * Throws corv::AppError naming the band and the template when the band is missing.
     */
    void BindBand(const QString &bandName, const QString &sourceName);
    /** Prepares the report and shows its preview modally over `parent`. */
    void ShowReport(QWidget *parent);
    /**
     * Prepares the report and prints it on the default printer without the preview. Throws
     * corv::AppError when there is no default printer or it cannot start.
     */
    void PrintReport();

    /** The loaded template (for tests and the designer). */
    corv::report::ReportTemplate &Template();
    /** The sources and variables the shared report prints from (the designer previews them). */
    const corv::report::ReportData &Data() const;
    /** Replaces showing the preview (tests receive the prepared report). Empty: it opens. */
    static std::function<void(const corv::report::PreparedReport &)> PreviewHook;
    /** Replaces the printer of PrintReport (tests receive the prepared report). */
    static std::function<void(const corv::report::PreparedReport &)> PrintHook;

private:
    struct Private;
    std::unique_ptr<Private> d;
    TGlobalPointer<TReportObjects> m_global{frReport, this};
};
