/*
 * Keeps the list of print forms, finds and replaces their template files, and tells what an
 * expression in a template may refer to. The list is held as XML text and parsed into captions and
 * file names; those file names then lead to a path on disk and, by their prefix, to the kind of
 * form. The kind decides which variables, bands and fields are offered: receipts begin with
 * Rep_Kvit, stock documents with RepDoc, and other names are treated as reports. Template files
 * are written through one helper, which keeps the source's date.
 */
#include "PrintForms.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/CodePage.h"
#include "core/SaveFile.h"
#include "data/CachedList.h"
#include "orders/MovesFields.h"
#include "orders/ReceiptVariables.h"
#include "report/Expression.h"
#include "report/ReportFile.h"
#include "reports/ReportQueries.h"
#include "session/DataModule.h"
#include "stock/DocsPrint.h"
#include "stock/DocsRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// The text is UTF-16 in the program although its declaration names windows-1251;
// printFormListXml() encodes it so that bytes and declaration agree. It is a raw string, so the
// backslashes of the file names stand for themselves.
const char16_t ListText[] = uR"xml(<?xml version="1.0" encoding="windows-1251"?>
<PrintForms>
  <Documents>
    <PrintForm Caption="Документ - квитанция-договор (обувь)" Filename="Reports\Rep_Kvit_obuv.frf"/>
    <PrintForm Caption="Документ - квитанция-договор (ключи)" Filename="Reports\Rep_Kvit_kluchi.frf"/>
    <PrintForm Caption="Документ - квитанция-договор (гравировка)" Filename="Reports\Rep_Kvit_grav.frf"/>
    <PrintForm Caption="Документ - квитанция-договор узкая (обувь)" Filename="Reports\Rep_Kvituz_obuv.frf"/>
    <PrintForm Caption="Документ - квитанция-договор узкая (ключи)" Filename="Reports\Rep_Kvituz_kluchi.frf"/>
    <PrintForm Caption="Документ - квитанция-договор узкая (гравировка)" Filename="Reports\Rep_Kvituz_grav.frf"/>
    <PrintForm Caption="Документ - Склад - Документ" Filename="Reports\RepDoc.frf"/>
    <PrintForm Caption="Документ - Склад - Документ реализация" Filename="Reports\RepDoc_Realiz.frf"/>
    <PrintForm Caption="Документ - бирка изделия" Filename="Reports\Rep_Birka.frf"/>
  </Documents>
  <Reports>
    <PrintForm Caption="Отчет - Сумма заказов по дням" Filename="Reports\Rep_SummaKvit.frf"/>
    <PrintForm Caption="Отчет - Предоставленные услуги по видам" Filename="Reports\Rep_UslugaKind.frf"/>
    <PrintForm Caption="Отчет - Карточка заказчика" Filename="Reports\RepKartaZak.frf"/>
    <PrintForm Caption="Отчет - Склад - Приход за период" Filename="Reports\RepPrihod.frf"/>
    <PrintForm Caption="Отчет - Склад - Расход за период" Filename="Reports\RepRashod.frf"/>
    <PrintForm Caption="Отчет - Склад - Реализация за период" Filename="Reports\RepRealiz.frf"/>
    <PrintForm Caption="Отчет - Склад - Наличие" Filename="Reports\RepNalich.frf"/>
    <PrintForm Caption="Отчет - Касса за день" Filename="Reports\Rep_CashDay.frf"/>
  </Reports>
</PrintForms>
)xml";

// Expects the reader on the start tag of a section and leaves it on that section's end tag, ready
// for the caller to go on. Elements other than PrintForm are passed over, and a missing attribute
// gives an empty string. DateText stays empty here.
QList<tXmlData> readSection(QXmlStreamReader &r)
{
    QList<tXmlData> list;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("PrintForm")) {
            const QXmlStreamAttributes a = r.attributes();
            list.append({a.value(QStringLiteral("Caption")).toString(),
                         a.value(QStringLiteral("Filename")).toString(), QString()});
        }
        // Moves to the end tag of the current element. Without it the next readNextStartElement()
        // would meet that end tag, return false and end the list after its first form.
        r.skipCurrentElement();
    }
    return list;
}

/** Writes `bytes` over `target` through a file beside it, then gives it `modified`. */
void writeBeside(const QByteArray &bytes, const QString &target, const QDateTime &modified)
{
    // The content goes first: if this throws, the date is not touched.
    corv::writeFileSafely(target, bytes);
    // The copy carries the source's date, as a copy made by the system does; a date that
    // cannot be set leaves a whole file all the same.
    QFile done(target);
    // The file time can only be set on an open file, and Append opens it for writing without
    // cutting off what was just written.
    if (modified.isValid() && done.open(QIODevice::Append))
        done.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Compares canonical paths, so links and ".." in a path do not hide that both lead to one file.
// Both files must exist, because a missing file has an empty canonical path and two missing files
// would look the same.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

QByteArray readAll(const QString &source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw corv::AppError(QStringLiteral("Не удалось прочитать файл %1: %2")
                                 .arg(QDir::toNativeSeparators(source), in.errorString()));
    return in.readAll();
}

} // namespace

QByteArray printFormListXml()
{
    return corv::toCp1251(QString::fromUtf16(ListText));
}

// Sections may come in either order, and unknown ones are skipped. A well-formed text with another
// root element gives an empty list, not an error, while empty input counts as malformed.
PrintFormList parsePrintFormList(const QByteArray &xml)
{
    // The reader decodes the text by the encoding its declaration names.
    PrintFormList list;
    QXmlStreamReader r(xml);
    if (r.readNextStartElement() && r.name() == QLatin1String("PrintForms")) {
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("Documents"))
                list.Documents = readSection(r);
            else if (r.name() == QLatin1String("Reports"))
                list.Reports = readSection(r);
            else
                r.skipCurrentElement();
        }
    }
    // readNextStartElement() returns false both at the end of an element and on an error, so the
    // loops stop the same way for either. Only this test tells a complete list from one cut short.
    if (r.hasError())
        throw corv::AppError(
            QStringLiteral("Список печатных форм повреждён: %1").arg(r.errorString()));
    return list;
}

QString printFormPath(const QString &programDir, const QString &filename)
{
    QString relative = filename;
    // The list writes "Reports\RepDoc.frf"; the lookup gets "Reports/RepDoc.frf", which works as a
    // path on every platform.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The same file the printing uses: an installed program keeps its templates in the data
    // folder, not beside itself, and the ones its user changed in the user's own folder.
    return corv::dataFilePath(relative, programDir, corv::installedDataDir(programDir),
                              corv::isInstalledProgram(programDir) ? corv::userDataDir()
                                                                   : QString());
}

QString printFormSavePath(const QString &programDir, const QString &filename)
{
    QString relative = filename;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = corv::writableDataFilePath(relative, programDir, corv::userDataDir());
    // Asking for the path also creates its folder, since the user's data folder may not have a
    // Reports folder before the first template is saved.
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

QString printFormDate(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    // Converts to local time before taking the date: a file written at 22:30 UTC shows the next
    // day where the clock is three hours ahead.
    return info.lastModified().toLocalTime().date().toString(corv::data::dateDisplayFormat());
}

void replacePrintForm(const QString &source, const QString &target)
{
    // Refuses a foreign or damaged file before anything is written (the error names it).
    corv::report::loadTemplate(source);
    // Stands after the loading, so a damaged template is refused even when source and target are
    // the same file.
    if (sameFile(source, target))
        return;
    writeBeside(readAll(source), target, QFileInfo(source).lastModified());
}

void copyPrintForm(const QString &source, const QString &target)
{
    // isFile() is false for a folder as well as for a missing path, so both end in this message.
    if (!QFileInfo(source).isFile())
        throw corv::AppError(QStringLiteral("Файл печатной формы %1 не найден.")
                                 .arg(QDir::toNativeSeparators(source)));
    if (sameFile(source, target))
        return;
    writeBeside(readAll(source), target, QFileInfo(source).lastModified());
}

// Works in two passes over the bands: the first gathers the data sources they name, the second
// parses the text of each object. The sources must be complete before parsing starts, as a text
// may refer to a source that only a later band names.
QStringList templateVariables(const QString &path)
{
    QSet<QString> names;
    try {
        const corv::report::ReportTemplate tpl = corv::report::loadTemplate(path);
        QSet<QString> sources;
        for (const corv::report::Band &b : tpl.bands)
            if (!b.dataSource.isEmpty())
                sources.insert(b.dataSource.toLower());
        // The shared report's sources count as sources wherever a band names none.
        const auto known = [&sources](const QString &s) {
            // The parser asks this to tell a reference to a data source from a variable. The set
            // holds lower-case names, hence the lowering here too.
            return sources.contains(s.toLower()) ||
                   s.startsWith(QLatin1String("frds"), Qt::CaseInsensitive);
        };
        for (const corv::report::Band &b : tpl.bands)
            for (const corv::report::ReportObject &o : b.objects)
                for (const auto &part : corv::report::Expression::parse(o.text, known).parts)
                    if (part.kind == corv::report::Expression::Kind::Variable)
                        names.insert(part.text);
    } catch (const corv::AppError &) {
        // A failure at any point gives an empty list, not the names found up to then.
        return {};
    }
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

QStringList printFormVariables(const QString &programDir, const QList<tXmlData> &forms,
                               const tXmlData &form)
{
    // Reduces a file name to its kind: "Reports\Rep_Kvituz_grav.frf" loses its folder and becomes
    // "Rep_Kvit", so narrow and wide receipts fall together, and "RepDoc_Realiz.frf" becomes
    // "RepDoc". A report matches neither prefix and is a kind of its own under its whole file
    // name.
    const auto kind = [](const tXmlData &f) {
        QString name = f.Filename;
        name = name.replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
        for (const char *prefix : {"Rep_Kvit", "RepDoc"})
            if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
                return QString::fromLatin1(prefix);
        return name;
    };
    // What the printing of this kind answers, from its own table, so the list cannot fall
    // behind; and what the kind's templates use besides (a name the program has dropped).
    QSet<QString> names;
    // The report branch below passes the name with its folder and without the extension, such as
    // "Reports\Rep_CashDay".
    const QString k = kind(form);
    QStringList answered;
    if (k == QLatin1String("Rep_Kvit"))
        answered = ReceiptVariableNames();
    else if (k == QLatin1String("RepDoc"))
        answered = DocsVariableNames();
    else
        answered = ReportVariableNames(
            QString(form.Filename)
                .remove(QRegularExpression(QStringLiteral("\\.frf$"),
                                           QRegularExpression::CaseInsensitiveOption)));
    for (const QString &v : answered)
        names.insert(v);
    // Reads the templates of all forms of the same kind, so a name used in one receipt is offered
    // in the others. The form's own template is read only as an entry of `forms`. An unreadable
    // template adds nothing and does not stop the rest.
    for (const tXmlData &f : forms)
        if (kind(f) == kind(form))
            for (const QString &v : templateVariables(printFormPath(programDir, f.Filename)))
                names.insert(v);
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

QStringList printFormBands(const tXmlData &form)
{
    QString name = form.Filename;
    name = name.replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    // As Docu's receipt printing binds them: key receipts have no item lines.
    if (name.startsWith(QLatin1String("Rep_Kvit"), Qt::CaseInsensitive))
        return name.contains(QLatin1String("kluchi"), Qt::CaseInsensitive)
                   ? QStringList{QStringLiteral("MasterData2")}
                   : QStringList{QStringLiteral("MasterData1"), QStringLiteral("MasterData2")};
    return {QStringLiteral("MasterData1")};
}

namespace {

// The list has to be opened before its fields can be read, and is closed again once the names are
// taken, in field order.
QStringList fieldsOf(corv::data::CachedList &list)
{
    QStringList names;
    list.open();
    for (int i = 0; i < list.fieldCount(); ++i)
        names << list.field(i).name();
    list.close();
    return names;
}

} // namespace

// Receipts give two sources, frdsReportP and frdsReportU; stock documents and reports give one,
// frdsReport. A report name for which ReportRequestFor() has no request gives an empty map.
QMap<QString, QStringList> printFormFields(TDM &dm, const tXmlData &form)
{
    QMap<QString, QStringList> fields;
    if (!dm.xConnection.isOpen())
        return fields;
    QString name = form.Filename;
    name = name.replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    // Each source gets a list of its own that lives only for this call. The insert comes last, so
    // when opening fails the source is absent from the map, not present with no fields, and the
    // next source is still tried.
    const auto take = [&](const QString &source,
                          const std::function<void(corv::data::CachedList &)> &declare) {
        try {
            corv::data::CachedList list;
            list.setConnection(&dm.xConnection);
            declare(list);
            fields.insert(source, fieldsOf(list));
        } catch (const corv::AppError &) {
            // a database that refuses the query: the designer lists what the template uses
        }
    };
    if (name.startsWith(QLatin1String("Rep_Kvit"), Qt::CaseInsensitive)) {
        take(QStringLiteral("frdsReportP"), [&](corv::data::CachedList &l) {
            DeclarePMovesFields(l, dm);
            l.setParam(QStringLiteral("CURDOC_ID"), -1);
        });
        take(QStringLiteral("frdsReportU"), [&](corv::data::CachedList &l) {
            DeclareUMovesFields(l, dm);
            l.setParam(QStringLiteral("CURDOC_ID"), -1);
        });
    } else if (name.startsWith(QLatin1String("RepDoc"), Qt::CaseInsensitive)) {
        take(QStringLiteral("frdsReport"), [&](corv::data::CachedList &l) {
            DeclareMovesFields(l, dm, [] { return 0; });
            l.setParam(QStringLiteral("CURDOC_ID"), -1);
        });
    } else if (const std::optional<ReportRequest> r = ReportRequestFor(
                   QString(form.Filename)
                       .remove(QRegularExpression(QStringLiteral("\\.frf$"),
                                                  QRegularExpression::CaseInsensitiveOption)))) {
        // Prepared, not run: a report's query may take long, its columns are known at once.
        try {
            // The request's parameters are handed over in their order together with the SQL text.
            corv::db::Params params;
            for (const auto &[param, value] : r->params)
                params.append({param, value});
            // Only the column descriptions are taken from the cursor; no row is fetched before it
            // is closed.
            corv::db::Cursor cursor(dm.xConnection, r->sql, params);
            QStringList names;
            for (const corv::db::ColumnInfo &c : cursor.columns())
                names << c.name;
            cursor.close();
            fields.insert(QStringLiteral("frdsReport"), names);
        } catch (const corv::AppError &) {
            // refused: the designer lists what the template uses
        }
    }
    return fields;
}
