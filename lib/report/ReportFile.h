#pragma once

#include "ReportModel.h"
#include "core/AppError.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace corv::report {

/** A template that cannot be read or written; the message names the file. */
class ReportFileError : public corv::AppError
{
public:
    using AppError::AppError;
    QString typeName() const override { return QStringLiteral("ReportFileError"); }
};

/**
 * Newest version read; files of a newer version are refused, older ones read.
 * 2: endless roll paper (page attribute "endless"), page totals [PAGESUM(...)], objects moved
 * down by a stretching text above them. 3: group header and footer bands, the group header's
 * condition, totals of a group. 4: calculations and functions in brackets, COUNT/AVG/MIN/MAX,
 * display formats, conditions of visibility and highlighting.
 */
inline constexpr int TemplateFormatVersion = 4;

/**
 * Version saveTemplate writes for a template: 4 when it uses what version 4 added, else 3, so
 * that a program reading version 3 still opens what it can print the same.
 */
int templateVersion(const ReportTemplate &tpl);

/** Limits of a template we read (and the designer lets one reach); beyond them a file is damaged.
 */
inline constexpr double MaxTemplatePageMm = 2000;
inline constexpr int MaxTemplateBands = 1000;
inline constexpr int MaxTemplateObjects = 50000;

ReportTemplate loadTemplate(const QString &fileName);                  // throws ReportFileError
void saveTemplate(const ReportTemplate &tpl, const QString &fileName); // throws ReportFileError
/** The same from and to memory (the designer's clipboard); fileName names it in messages. */
ReportTemplate readTemplate(QIODevice *device, const QString &fileName);
void writeTemplate(const ReportTemplate &tpl, QIODevice *device);
QByteArray templateBytes(const ReportTemplate &tpl);
ReportTemplate templateFromBytes(const QByteArray &bytes, const QString &shownName);

/**
 * File of a template named as the program names it, "Reports\Rep_Kvit_obuv": relative to the
 * program's folder, either slash accepted, ".frf" appended.
 */
QString templatePath(const QString &name);

} // namespace corv::report
