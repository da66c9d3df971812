// Export and import actions of the directory windows (flat and tree).
#include "BookTT.h"
#include "DirectoryExchange.h"
#include "DirectoryRules.h"
#include "ExchangeDialogs.h"
#include "LaterColumns.h"
#include "common/MsgBox.h"
#include "core/AppPaths.h"
#include "data/CachedList.h"
#include "errors/ErrorDB.h"
#include "errors/ErrorTexts.h"
#include "session/DataModule.h"

#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QLineEdit>

using corv::AppError;
using corv::data::CachedList;
using corv::data::FieldType;
namespace MB = corv::ui::MB;

namespace {

/** The password never leaves the database and is never read from a file. */
const QStringList hiddenFields{QStringLiteral("PASSWD")};

// Asked before an import when a target list already has rows; any answer but yes ends the import
// before its dialog opens.
const QString notEmptyQuestion = QStringLiteral(
    "Справочник не пуст.\rПри импорте данных в непустой справочник возможны конфликты с "
    "имеющимися данными.\rПеред импортом справочник рекомендуется очистить.\r\rВы все-таки "
    "хотите продолжить импорт?");

// Just proposes a path: the exports read the file name back from the dialog after it is accepted.
QString programFile(const QString &name)
{
    // Beside the program for a copied folder, the user's folder for an installed program.
    return QDir(corv::settingsDir()).filePath(name);
}

/** Captions of the columns no grid shows (groups, rights, consumed goods). */
QString standardCaption(const QString &name)
{
    // Built once, on the first call. The keys are upper case because the lookup below upper-cases
    // the asked name, so "gr_id" and "GR_ID" both give "Группа"; a key added in lower case would
    // not be found.
    static const QHash<QString, QString> captions{
        {QStringLiteral("ID"), QStringLiteral("Код")},
        {QStringLiteral("GR_ID"), QStringLiteral("Группа")},
        {QStringLiteral("PARENT_ID"), QStringLiteral("Родительская группа")},
        {QStringLiteral("NAME"), QStringLiteral("Наименование")},
        {QStringLiteral("LEVELI"), QStringLiteral("Уровень")},
        {QStringLiteral("KINDDOC_ID"), QStringLiteral("Вид документа")},
        {QStringLiteral("PASSWD"), QStringLiteral("Пароль")},
        {QStringLiteral("ROLE_ID"), QStringLiteral("Роль")},
        {QStringLiteral("ZAK_VIEW"), QStringLiteral("Услуги: просмотр")},
        {QStringLiteral("ZAK_INSERT"), QStringLiteral("Услуги: создание")},
        {QStringLiteral("ZAK_EDIT"), QStringLiteral("Услуги: редактирование")},
        {QStringLiteral("ZAK_DELETE"), QStringLiteral("Услуги: удаление")},
        {QStringLiteral("SKL_VIEW"), QStringLiteral("Склад: просмотр")},
        {QStringLiteral("SKL_INSERT"), QStringLiteral("Склад: создание")},
        {QStringLiteral("SKL_EDIT"), QStringLiteral("Склад: редактирование")},
        {QStringLiteral("SKL_DELETE"), QStringLiteral("Склад: удаление")},
        {QStringLiteral("DOSTUP_BOOK"), QStringLiteral("Доступ к справочникам")},
        {QStringLiteral("DOSTUP_BOOKUSER"), QStringLiteral("Доступ к справочнику операторов")},
        {QStringLiteral("USLUGA_ID"), QStringLiteral("Код услуги")},
        {QStringLiteral("TOVAR_ID"), QStringLiteral("Код товара")},
        {QStringLiteral("KOLVO"), QStringLiteral("Количество")},
        {QStringLiteral("CENA"), QStringLiteral("Цена")},
    };
    // A column missing from the table keeps its own name as caption, so a newly added database
    // column still appears in the dialogs.
    return captions.value(name.toUpper(), name);
}

/** The Russian caption of each column: the directory grid's title where it has one. */
QStringList captionsOf(const QStringList &names, const CachedList *titled)
{
    // The result runs parallel to names, one caption for each. A null titled list means there is
    // no grid to take titles from, and the standard captions decide alone.
    QStringList captions;
    for (const QString &name : names) {
        // A field whose label equals its name has no title of its own and falls back too: an
        // untitled ZAK_VIEW becomes "Услуги: просмотр", while a titled FIO keeps "ФИО".
        const corv::data::Field *f = titled ? titled->findField(name) : nullptr;
        captions << (f && f->label() != f->name() ? f->label() : standardCaption(name));
    }
    return captions;
}

/** One file of an export or import: the list, its offered and chosen columns, the file. */
ExchangePart part(corv::data::CachedList *list, const QStringList &names,
                  const QList<int> &selected, const QString &fileName,
                  const QStringList &captions = {})
{
    // Called after the list is opened, because the type check below looks up its columns. That
    // check runs over all offered names, not just the selected ones.
    ExchangePart p;
    p.list = list;
    p.fieldNames = names;
    p.selected = selected;
    p.fileName = fileName;
    p.captions = captions;
    // Prices and quantities of the directories are never below zero.
    for (const QString &name : names)
        if (list->fieldByName(name).type() == FieldType::Decimal)
            p.nonNegative << name;
    return p;
}

/**
 * One export or import of a window, from its first question to its last message: the
 * window's actions are off and it stays open; afterwards the lists are closed and the
 * progress window gone, however the action ends.
 */
struct ExchangeScope
{
    TfrmBookSimple *window;
    QList<CachedList *> lists;
    // Created after the IsExchanging() check, since it sets the flag that check reads. Later
    // returns and exceptions then pass through the destructor, so the actions can leave at any
    // point without cleaning up themselves.
    ExchangeScope(TfrmBookSimple *w, QList<CachedList *> l) : window(w), lists(std::move(l))
    {
        window->SetExchanging(true);
    }
    // The progress window goes first and the actions come back last, so none can be started while
    // the exchange lists are still being closed. Finish() may already have run before a message,
    // so it has to bear a second call.
    ~ExchangeScope()
    {
        if (frmProgress)
            frmProgress->Finish();
        for (CachedList *l : lists)
            l->close();
        window->SetExchanging(false);
    }
    // A copy would close the lists and switch the actions back on a second time, perhaps while the
    // exchange still runs.
    ExchangeScope(const ExchangeScope &) = delete;
    ExchangeScope &operator=(const ExchangeScope &) = delete;
};

ExchangeProgress progressStep()
{
    // Looks at frmProgress on each step. Without a progress window the step answers true, so a
    // missing display does not read as a stop.
    return [](int done, int total) { return !frmProgress || frmProgress->Step(done, total); };
}

void startProgress(QWidget *owner)
{
    if (frmProgress)
        frmProgress->Start(owner);
}

/** The rights columns of the list, which take only "T" or "F". */
QStringList flagFields(const QStringList &names)
{
    // Walks RightsColumns() rather than names, so the result has the spelling and order of that
    // list even where a name differs in case. A directory without rights columns gets an empty
    // list.
    QStringList flags;
    for (const QString &r : RightsColumns())
        if (names.contains(r, Qt::CaseInsensitive))
            flags << r;
    return flags;
}

/** The fields shown as "да"/"нет", which hold 0 or 1. */
QStringList zeroOneFields(std::span<const FieldDef> fields)
{
    // Read from the directory's field table, not from the exchange list, because the yes/no
    // display is declared there.
    QStringList names;
    for (const FieldDef &f : fields)
        if (f.text == FieldText::YesNo)
            names << QLatin1String(f.name);
    return names;
}

/** The Russian reason of a row the database refused, with the server's own text beneath. */
void showRefusal(const ImportResult &r, const QString &message)
{
    // The text is put together as message, blank line, place with a colon, reason. Without an
    // error in the result just the given message is shown and the details stay empty.
    QString text = message;
    QString details;
    if (r.error) {
        const corv::db::DatabaseError &e = r.error->error;
        QString why = e.message();
        // An error of kind Refused is shown with its own message. The other kinds go through
        // ExplainServerError, with the recommendation on a new line when there is one, and the raw
        // text moves to the details.
        if (e.kind() != corv::db::DatabaseError::Kind::Refused) {
            const TErrorExplanation x = ExplainServerError(e.message());
            why = x.Explanation;
            if (!x.Recommendation.isEmpty())
                why += QLatin1Char('\r') + x.Recommendation;
            details = e.message();
        }
        text += QStringLiteral("\r\r") +
                (r.place.isEmpty() ? QString() : r.place + QStringLiteral(":\r")) + why;
    }
    MsgBox2(text, MB::Ok | MB::IconWarning, details);
}

/** Runs an import; a line refused before anything is stored is told the same way. */
ImportResult runImport(corv::db::Connection &connection, QList<ExchangePart> &parts,
                       QChar separator, ExistingCodes existing, const QString &failure)
{
    try {
        return ImportParts(connection, parts, separator, progressStep(), existing);
    } catch (const AppError &e) {
        // Finished before the message, so that no progress window stays beside it.
        if (frmProgress)
            frmProgress->Finish();
        // Database errors go on to the handler around the action. Other AppErrors are told here
        // and turned into Cancelled, which makes the callers return without a second message.
        if (dynamic_cast<const corv::db::DatabaseError *>(&e))
            throw;
        MsgBox2(failure + QStringLiteral("\r\r") + e.message(), MB::Ok | MB::IconWarning);
        ImportResult r;
        r.outcome = ImportOutcome::Cancelled;
        return r;
    }
}

/** "Добавлено строк: N", with what was replaced or skipped when there was any. */
QString importedText(const QString &what, const ExchangePart &p)
{
    // With count 5, replaced 2 and skipped 1 this gives "Добавлено строк: 5 (заменено: 2)
    // (пропущено с имеющимися кодами: 1)"; zero counts leave their brackets out.
    QString text = what + QString::number(p.count);
    if (p.replaced > 0)
        text += QStringLiteral(" (заменено: %1)").arg(p.replaced);
    if (p.skipped > 0)
        text += QStringLiteral(" (пропущено с имеющимися кодами: %1)").arg(p.skipped);
    return text;
}

} // namespace

void TfrmBookSimple::acExportExecute()
{
    if (!frmExport || IsExchanging())
        return;
    ExchangeScope scope(this, {cdsExport});
    frmExport->edFilename->setText(programFile(Settings().exportFile));
    // Takes the query of cdsBook as it stands, so the file follows the order chosen in the window.
    // The rows are read through a separate list, which leaves the grid's current record alone.
    cdsExport->setSql(cdsBook->sql());
    cdsExport->open();
    frmExport->setWindowTitle(QStringLiteral("Экспорт справочника"));
    // Needs the list open: the constructor declares fields for cdsBook, not for cdsExport, whose
    // columns come with the query. Names left out here are offered neither in the dialog nor to
    // the export.
    frmExport->FieldNames = ExchangeFieldNames(*cdsExport, hiddenFields);
    frmExport->FieldCaptions = captionsOf(frmExport->FieldNames, cdsBook);
    frmExport->SelectedFields = AllFields(frmExport->FieldNames);
    if (frmExport->exec() != QDialog::Accepted)
        return;
    QList<ExchangePart> parts{part(cdsExport, frmExport->FieldNames, frmExport->SelectedFields,
                                   frmExport->edFilename->text().trimmed())};
    startProgress(this);
    // A false result ends the action without the closing message; the scope's destructor finishes
    // the progress window.
    if (!ExportParts(parts, frmExport->edSeparator->text().at(0), progressStep()))
        return;
    if (frmProgress)
        frmProgress->Finish();
    MsgBox2(QStringLiteral("Экспорт содержимого справочника закончен.\rСохранено строк: ") +
                QString::number(parts[0].count),
            MB::Ok | MB::IconInformation);
}

void TfrmBookSimple::acImportExecute()
{
    // The connection is checked up front because it is dereferenced for runImport, by which time
    // the user has already filled in the dialog.
    if (!frmImport || !cdsExport->connection() || IsExchanging())
        return;
    ExchangeScope scope(this, {cdsExport});
    cdsExport->setSql(cdsBook->sql());
    // An import stores rows, so the list needs the table name of cdsBook; the export can do
    // without it because it just reads.
    cdsExport->setUpdateTable(cdsBook->updateTable());
    cdsExport->open();
    if (!cdsExport->isEmpty() &&
        MsgBox2(notEmptyQuestion, MB::YesNo | MB::IconWarning) != MB::ResultYes)
        return;
    frmImport->setWindowTitle(QStringLiteral("Импорт справочника"));
    frmImport->FieldNames = ExchangeFieldNames(*cdsExport, hiddenFields);
    frmImport->FieldCaptions = captionsOf(frmImport->FieldNames, cdsBook);
    frmImport->SelectedFields = AllFields(frmImport->FieldNames);
    if (frmImport->exec() != QDialog::Accepted)
        return;
    ExchangePart one = part(cdsExport, frmImport->FieldNames, frmImport->SelectedFields,
                            frmImport->edFilename->text().trimmed(), frmImport->FieldCaptions);
    // The rules for incoming values are set on the part before it is handed over: rights columns,
    // built-in codes (1 for the operators) and yes/no columns.
    one.flagColumns = flagFields(one.fieldNames);
    one.builtInCodes = Settings().builtInCodes;
    one.zeroOneColumns = zeroOneFields(Settings().fields);
    // Has to run before the next line, which copies the part into the list; a change made to it
    // afterwards would not reach the import.
    LeaveOutLaterColumns(one, Settings().laterColumns, frmImport->edSeparator->text().at(0));
    QList<ExchangePart> parts{one};
    const QString failure =
        QStringLiteral("При импорте произошли ошибки.\rДобавление строк отменено.");
    startProgress(this);
    // The counts come back in the parts passed by reference, so the closing message reads parts[0]
    // and not the copy it was made from.
    const ImportResult r =
        runImport(*cdsExport->connection(), parts, frmImport->edSeparator->text().at(0),
                  ExistingCodesOf(frmImport->cbExisting), failure);
    if (frmProgress)
        frmProgress->Finish();
    if (r.outcome == ImportOutcome::Cancelled)
        return;
    if (r.outcome == ImportOutcome::Refused) {
        showRefusal(r, failure);
        return;
    }
    // Still inside the scope: the grid is refreshed with the stored rows while the exchange flag
    // keeps the actions off until the last message is closed.
    acReloadExecute();
    UpdateStatusBar();
    MsgBox2(QStringLiteral("Импорт в справочник закончен.\r") +
                importedText(QStringLiteral("Добавлено строк: "), parts[0]),
            MB::Ok | MB::IconInformation);
}

void TfrmBookTT::acExportExecute()
{
    if (!frmEximTT || IsExchanging())
        return;
    ExchangeScope scope(this, exchangeLists());
    // One dialog serves both directions, told apart by Mode: 1 for export, 2 for import.
    frmEximTT->Mode = 1;
    frmEximTT->edFilenameGroups->setText(programFile(Settings().groups.exportFile));
    frmEximTT->edFilenameRecords->setText(programFile(Settings().exportFile));
    // Emptied when the directory has no goods list, so that a name from another directory does not
    // linger in the shared dialog.
    frmEximTT->edFilenameUslTov->setText(cdsExportU ? programFile(ExportUslTovFileName)
                                                    : QString());
    for (CachedList *l : exchangeLists())
        l->open();
    offerFields();
    if (frmEximTT->exec() != QDialog::Accepted)
        return;
    QList<ExchangePart> parts = exchangeParts();
    startProgress(this);
    if (!ExportParts(parts, frmEximTT->edSeparator->text().at(0), progressStep()))
        return;
    if (frmProgress)
        frmProgress->Finish();
    QString text = QStringLiteral("Экспорт содержимого справочника закончен.\rСохранено групп: ") +
                   QString::number(parts[0].count) + QStringLiteral("\rСохранено записей: ") +
                   QString::number(parts[1].count);
    // The third part exists just when there is a goods list and its file name was filled in, hence
    // the size check before index 2.
    if (parts.size() > 2)
        text +=
            QStringLiteral("\rСохранено сопутствующих товаров: ") + QString::number(parts[2].count);
    MsgBox2(text, MB::Ok | MB::IconInformation);
}

void TfrmBookTT::acImportExecute()
{
    if (!frmEximTT || !cdsExportG->connection() || IsExchanging())
        return;
    ExchangeScope scope(this, exchangeLists());
    frmEximTT->Mode = 2;
    // Clears the names an earlier export proposed, so that the files to import are chosen afresh.
    frmEximTT->edFilenameGroups->clear();
    frmEximTT->edFilenameRecords->clear();
    frmEximTT->edFilenameUslTov->clear();
    cdsExportG->setUpdateTable(cdsBookGroup->updateTable());
    cdsExportR->setUpdateTable(cdsBook->updateTable());
    bool any = false;
    for (CachedList *l : exchangeLists()) {
        // Opened in a statement of its own: folded into the "or" below, the lists after the first
        // non-empty one would stay closed, and offerFields() needs their columns.
        l->open();
        any = any || !l->isEmpty();
    }
    if (any && MsgBox2(notEmptyQuestion, MB::YesNo | MB::IconWarning) != MB::ResultYes)
        return;
    offerFields();
    if (frmEximTT->exec() != QDialog::Accepted)
        return;
    QList<ExchangePart> parts = exchangeParts();
    parts[0].parentColumn = QStringLiteral("PARENT_ID");
    // The number is the index of the part a column points into: GR_ID to part 0, the groups, and
    // USLUGA_ID to part 1, the records. TOVAR_ID has -1 and a table name instead, as the goods are
    // not among the files. The order in exchangeParts() must match these numbers.
    parts[1].references = {{QStringLiteral("GR_ID"), 0, QString(), QStringLiteral("Группы")}};
    if (parts.size() > 2)
        parts[2].references = {
            {QStringLiteral("USLUGA_ID"), 1, QString(), QStringLiteral("Услуги")},
            {QStringLiteral("TOVAR_ID"), -1, QStringLiteral("TOVAR"), QStringLiteral("Товара")}};
    // Products, for example, name GEN_PRODUCTGR_ID for the groups and leave the record generator
    // empty; their new record codes come from GET_MAX_PRODUCT_ID.
    parts[0].generator = Settings().groups.generator;
    parts[1].generator = Settings().groups.recordGenerator;
    const QString failure = QStringLiteral("При импорте произошли ошибки.\rДобавление отменено.");
    startProgress(this);
    const ImportResult r =
        runImport(*cdsExportG->connection(), parts, frmEximTT->edSeparator->text().at(0),
                  ExistingCodesOf(frmEximTT->cbExisting), failure);
    if (frmProgress)
        frmProgress->Finish();
    if (r.outcome == ImportOutcome::Cancelled)
        return;
    if (r.outcome == ImportOutcome::Refused) {
        showRefusal(r, failure);
        return;
    }
    acReloadExecute();
    UpdateStatusBar();
    QString text = QStringLiteral("Импорт в справочник закончен.\r") +
                   importedText(QStringLiteral("Добавлено групп: "), parts[0]) + QLatin1Char('\r') +
                   importedText(QStringLiteral("Добавлено записей: "), parts[1]);
    if (parts.size() > 2)
        text += QLatin1Char('\r') +
                importedText(QStringLiteral("Добавлено сопутствующих товаров: "), parts[2]);
    MsgBox2(text, MB::Ok | MB::IconInformation);
}

QList<CachedList *> TfrmBookTT::exchangeLists() const
{
    // The actions open what is listed here and their scope closes the same lists, so a list added
    // here takes part in both.
    QList<CachedList *> lists{cdsExportG, cdsExportR};
    if (cdsExportU)
        lists << cdsExportU;
    return lists;
}

void TfrmBookTT::offerFields()
{
    // Groups and goods have no titled grid, so they pass null and take the standard captions; the
    // records take theirs from cdsBook.
    frmEximTT->GroupFieldNames = ExchangeFieldNames(*cdsExportG);
    frmEximTT->GroupFieldCaptions = captionsOf(frmEximTT->GroupFieldNames, nullptr);
    frmEximTT->GroupFields = AllFields(frmEximTT->GroupFieldNames);
    frmEximTT->RecordFieldNames = ExchangeFieldNames(*cdsExportR);
    frmEximTT->RecordFieldCaptions = captionsOf(frmEximTT->RecordFieldNames, cdsBook);
    frmEximTT->RecordFields = AllFields(frmEximTT->RecordFieldNames);
    // Set on each call, also to false and empty, because the shared dialog would otherwise keep
    // the goods columns of the directory used before.
    frmEximTT->WithUslTov = cdsExportU != nullptr;
    frmEximTT->UslTovFieldNames = cdsExportU ? ExchangeFieldNames(*cdsExportU) : QStringList();
    frmEximTT->UslTovFieldCaptions = captionsOf(frmEximTT->UslTovFieldNames, nullptr);
    frmEximTT->UslTovFields = AllFields(frmEximTT->UslTovFieldNames);
}

QList<ExchangePart> TfrmBookTT::exchangeParts() const
{
    QList<ExchangePart> parts{
        part(cdsExportG, frmEximTT->GroupFieldNames, frmEximTT->GroupFields,
             frmEximTT->edFilenameGroups->text().trimmed(), frmEximTT->GroupFieldCaptions),
        part(cdsExportR, frmEximTT->RecordFieldNames, frmEximTT->RecordFields,
             frmEximTT->edFilenameRecords->text().trimmed(), frmEximTT->RecordFieldCaptions)};
    const QString uslTov = frmEximTT->edFilenameUslTov->text().trimmed();
    // Leaving the goods file name empty is the user's way to exchange groups and records alone.
    if (cdsExportU && !uslTov.isEmpty()) {
        // One row a service and goods item.
        ExchangePart u = part(cdsExportU, frmEximTT->UslTovFieldNames, frmEximTT->UslTovFields,
                              uslTov, frmEximTT->UslTovFieldCaptions);
        // The two columns identify a row together: service 5 with goods 7 and service 5 with goods
        // 8 are different rows, though USLUGA_ID repeats.
        u.keyColumns = QStringList{QStringLiteral("USLUGA_ID"), QStringLiteral("TOVAR_ID")};
        parts << u;
    }
    return parts;
}
