#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

/** One print form of the list: the name shown, its template relative to the program folder. */
class TDM;

struct tXmlData
{
    QString Caption;
    QString Filename; // "Reports\Rep_Kvit_obuv.frf"
    QString DateText; // last change of the file as a short date; empty when it is missing
};

struct PrintFormList
{
    QList<tXmlData> Documents;
    QList<tXmlData> Reports;
};

/** The fixed list of the program's print forms, as the Windows-1251 XML text it carries. */
QByteArray printFormListXml();
/** Parses such a text (its declared encoding honoured); throws corv::AppError when malformed. */
PrintFormList parsePrintFormList(const QByteArray &xml);
/**
 * The template's file by its name with either slash: beside the program in `programDir`, or in
 * the installed data folder when the program was installed and it lies there.
 */
QString printFormPath(const QString &programDir, const QString &filename);
/**
 * Where a changed template is written: over the one beside the program for a copied folder;
 * for an installed program, whose templates are not the user's to write, into the user's data
 * folder, which printFormPath() and the printing read first from then on.
 */
QString printFormSavePath(const QString &programDir, const QString &filename);
/** Last write time of a file (not a folder) as a short date in local time; empty otherwise. */
QString printFormDate(const QString &path);

/**
 * Replaces the template at `target` by the file `source`. The source is read as a template
 * first: a file that is not one of ours is refused (ReportFileError naming it) and nothing is
 * touched. The bytes go in through a file written beside and renamed over the target, so a
 * failed copy leaves the old template whole; the copy keeps the source's last write time.
 * Replacing a file with itself changes nothing. Throws corv::AppError when the copy fails.
 */
void replacePrintForm(const QString &source, const QString &target);
/**
 * Copies the template at `source` to `target` in the same way (no check of the content).
 * Copying a file onto itself leaves it as it is. Throws corv::AppError when it fails.
 */
void copyPrintForm(const QString &source, const QString &target);
/** Names of the variables the template's texts use, sorted; empty when it cannot be read. */
QStringList templateVariables(const QString &path);
/**
 * Variables an expression of `form` may use: those its kind's templates use, since forms of one
 * kind are filled by the same printing (the receipts share theirs, so do the stock documents).
 */
QStringList printFormVariables(const QString &programDir, const QList<tXmlData> &forms,
                               const tXmlData &form);
/**
 * Bands the program binds rows to when it prints `form`: the receipts of shoes and engraving
 * their items and services (MasterData1, MasterData2), the keys only services (MasterData2),
 * the stock documents and the reports their one list (MasterData1).
 */
QStringList printFormBands(const tXmlData &form);
/**
 * Fields of the data sources `form` prints from, as the printing's own lists declare and its
 * queries give them: a receipt's item and service lines and a stock document's goods lines
 * (opened on no document), a report's query (prepared, not run). Empty when the database is not
 * connected; a query the database refuses leaves its source out.
 */
QMap<QString, QStringList> printFormFields(TDM &dm, const tXmlData &form);
