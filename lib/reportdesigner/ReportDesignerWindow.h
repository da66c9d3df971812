#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace corv::report {

class ReportData;

/** What the designer offers beside the template: data to preview with, names to use. */
struct DesignerContext
{
    /** Data the preview prints; null: the preview shows the template over sample rows. */
    const ReportData *data = nullptr;
    /** Variables an expression may use, listed for the user beside the data sources' fields. */
    QStringList variables;
    /** Fields of the sources the form prints from, as the program's own lists give them. */
    QMap<QString, QStringList> fields;
    /** Opens the designer's help page over the window; empty: the designer has no help. */
    std::function<void(QWidget *window)> help;
    /** Where "Сохранить" writes, when not over the file opened (one the user may not write). */
    QString savePath;
    /**
     * Bands the program binds its rows to when it prints this form ("MasterData1"): a template
     * without one is named in the problems and saved only when the user insists.
     */
    QStringList requiredBands;
};

/**
 * Opens the template file in the band designer, modally; returns when the designer closes
 * (saving happens inside it). Throws ReportFileError naming the file when it cannot be read.
 */
void designTemplate(const QString &path, QWidget *parent, const DesignerContext &context = {});

} // namespace corv::report
