// Export and import actions of the directory windows (flat and tree).
#include "BookTT.h"
#include "DirectoryExchange.h"
#include "DirectoryRules.h"
#include "ExchangeDialogs.h"
#include "common/MsgBox.h"
#include "core/AppPaths.h"
#include "data/CachedList.h"
#include "errors/ErrorDB.h"
#include "session/DataModule.h"

#include <QDir>
#include <QLineEdit>

using corv::data::CachedList;
namespace MB = corv::ui::MB;

namespace {

/** The password never leaves the database and is never read from a file. */
const QStringList hiddenFields{QStringLiteral("PASSWD")};

const QString notEmptyQuestion = QStringLiteral(
    "Справочник не пуст.\rПри импорте данных в непустой справочник возможны конфликты с "
    "имеющимися данными.\rПеред импортом справочник рекомендуется очистить.\r\rВы все-таки "
    "хотите продолжить импорт?");

QString programFile(const QString &name)
{
    // Beside the program for a copied folder, the user's folder for an installed program.
    return QDir(corv::settingsDir()).filePath(name);
}

/** One file of an export or import: the list, its offered and chosen columns, the file. */
ExchangePart part(corv::data::CachedList *list, const QStringList &names,
                  const QList<int> &selected, const QString &fileName)
{
    ExchangePart p;
    p.list = list;
    p.fieldNames = names;
    p.selected = selected;
    p.fileName = fileName;
    return p;
}

/** Closes the lists and the progress window however the action ends. */
struct ExchangeScope
{
    QList<CachedList *> lists;
    ~ExchangeScope()
    {
        if (frmProgress)
            frmProgress->Finish();
        for (CachedList *l : lists)
            l->close();
    }
};

ExchangeProgress progressStep()
{
    return [](int done, int total) { return !frmProgress || frmProgress->Step(done, total); };
}

void startProgress()
{
    if (frmProgress)
        frmProgress->Start();
}

/** The rights columns of the list, which take only "T" or "F". */
QStringList flagFields(const QStringList &names)
{
    QStringList flags;
    for (const QString &r : RightsColumns())
        if (names.contains(r, Qt::CaseInsensitive))
            flags << r;
    return flags;
}

void showRefusal(const ImportResult &r, const QString &message)
{
    if (r.error && frmErrorDB && !frmErrorDB->isVisible()) {
        frmErrorDB->Message2(r.error->error.message());
        frmErrorDB->exec();
    }
    MsgBox2(message, MB::Ok | MB::IconInformation);
}

} // namespace

void TfrmBookSimple::acExportExecute()
{
    if (!frmExport)
        return;
    ExchangeScope scope{{cdsExport}};
    frmExport->edFilename->setText(programFile(ExportFileName));
    cdsExport->setSql(cdsBook->sql());
    cdsExport->open();
    frmExport->setWindowTitle(QStringLiteral("Экспорт справочника"));
    frmExport->FieldNames = ExchangeFieldNames(*cdsExport, hiddenFields);
    frmExport->SelectedFields = AllFields(frmExport->FieldNames);
    if (frmExport->exec() != QDialog::Accepted)
        return;
    QList<ExchangePart> parts{part(cdsExport, frmExport->FieldNames, frmExport->SelectedFields,
                                   frmExport->edFilename->text().trimmed())};
    startProgress();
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
    if (!frmImport || !cdsExport->connection())
        return;
    ExchangeScope scope{{cdsExport}};
    cdsExport->setSql(cdsBook->sql());
    cdsExport->setUpdateTable(cdsBook->updateTable());
    cdsExport->open();
    if (!cdsExport->isEmpty() &&
        MsgBox2(notEmptyQuestion, MB::YesNo | MB::IconWarning) != MB::ResultYes)
        return;
    frmImport->setWindowTitle(QStringLiteral("Импорт справочника"));
    frmImport->FieldNames = ExchangeFieldNames(*cdsExport, hiddenFields);
    frmImport->SelectedFields = AllFields(frmImport->FieldNames);
    if (frmImport->exec() != QDialog::Accepted)
        return;
    ExchangePart one = part(cdsExport, frmImport->FieldNames, frmImport->SelectedFields,
                            frmImport->edFilename->text().trimmed());
    one.flagColumns = flagFields(one.fieldNames);
    QList<ExchangePart> parts{one};
    startProgress();
    const ImportResult r = ImportParts(*cdsExport->connection(), parts,
                                       frmImport->edSeparator->text().at(0), progressStep());
    if (frmProgress)
        frmProgress->Finish();
    if (r.outcome == ImportOutcome::Cancelled)
        return;
    if (r.outcome == ImportOutcome::Refused) {
        showRefusal(r, QStringLiteral("При импорте произошли ошибки.\rДобавление строк отменено."));
        return;
    }
    acReloadExecute();
    UpdateStatusBar();
    MsgBox2(QStringLiteral("Импорт в справочник закончен.\rДобавлено строк: ") +
                QString::number(parts[0].count),
            MB::Ok | MB::IconInformation);
}

void TfrmBookTT::acExportExecute()
{
    if (!frmEximTT)
        return;
    ExchangeScope scope{{cdsExportG, cdsExportR}};
    frmEximTT->Mode = 1;
    frmEximTT->edFilenameGroups->setText(programFile(ExportGroupsFileName));
    frmEximTT->edFilenameRecords->setText(programFile(ExportRecordsFileName));
    cdsExportG->open();
    cdsExportR->open();
    frmEximTT->GroupFieldNames = ExchangeFieldNames(*cdsExportG);
    frmEximTT->GroupFields = AllFields(frmEximTT->GroupFieldNames);
    frmEximTT->RecordFieldNames = ExchangeFieldNames(*cdsExportR);
    frmEximTT->RecordFields = AllFields(frmEximTT->RecordFieldNames);
    if (frmEximTT->exec() != QDialog::Accepted)
        return;
    QList<ExchangePart> parts{part(cdsExportG, frmEximTT->GroupFieldNames, frmEximTT->GroupFields,
                                   frmEximTT->edFilenameGroups->text().trimmed()),
                              part(cdsExportR, frmEximTT->RecordFieldNames, frmEximTT->RecordFields,
                                   frmEximTT->edFilenameRecords->text().trimmed())};
    startProgress();
    if (!ExportParts(parts, frmEximTT->edSeparator->text().at(0), progressStep()))
        return;
    if (frmProgress)
        frmProgress->Finish();
    MsgBox2(QStringLiteral("Экспорт содержимого справочника закончен.\rСохранено групп: ") +
                QString::number(parts[0].count) + QStringLiteral("\rСохранено записей: ") +
                QString::number(parts[1].count),
            MB::Ok | MB::IconInformation);
}

void TfrmBookTT::acImportExecute()
{
    if (!frmEximTT || !cdsExportG->connection())
        return;
    ExchangeScope scope{{cdsExportG, cdsExportR}};
    frmEximTT->Mode = 2;
    frmEximTT->edFilenameGroups->clear();
    frmEximTT->edFilenameRecords->clear();
    cdsExportG->setUpdateTable(cdsBookGroup->updateTable());
    cdsExportR->setUpdateTable(cdsBook->updateTable());
    cdsExportG->open();
    cdsExportR->open();
    if ((!cdsExportG->isEmpty() || !cdsExportR->isEmpty()) &&
        MsgBox2(notEmptyQuestion, MB::YesNo | MB::IconWarning) != MB::ResultYes)
        return;
    frmEximTT->GroupFieldNames = ExchangeFieldNames(*cdsExportG);
    frmEximTT->GroupFields = AllFields(frmEximTT->GroupFieldNames);
    frmEximTT->RecordFieldNames = ExchangeFieldNames(*cdsExportR);
    frmEximTT->RecordFields = AllFields(frmEximTT->RecordFieldNames);
    if (frmEximTT->exec() != QDialog::Accepted)
        return;
    ExchangePart groups = part(cdsExportG, frmEximTT->GroupFieldNames, frmEximTT->GroupFields,
                               frmEximTT->edFilenameGroups->text().trimmed());
    if (SetGroupGenerator)
        groups.generator = GroupGeneratorName;
    ExchangePart records = part(cdsExportR, frmEximTT->RecordFieldNames, frmEximTT->RecordFields,
                                frmEximTT->edFilenameRecords->text().trimmed());
    if (SetRecordGenerator)
        records.generator = RecordGeneratorName;
    QList<ExchangePart> parts{groups, records};
    startProgress();
    const ImportResult r = ImportParts(*cdsExportG->connection(), parts,
                                       frmEximTT->edSeparator->text().at(0), progressStep());
    if (frmProgress)
        frmProgress->Finish();
    if (r.outcome == ImportOutcome::Cancelled)
        return;
    if (r.outcome == ImportOutcome::Refused) {
        showRefusal(r, QStringLiteral("При импорте произошли ошибки.\rДобавление отменено."));
        return;
    }
    acReloadExecute();
    UpdateStatusBar();
    MsgBox2(QStringLiteral("Импорт в справочник закончен.\rДобавлено групп: ") +
                QString::number(parts[0].count) + QStringLiteral("\rДобавлено записей: ") +
                QString::number(parts[1].count),
            MB::Ok | MB::IconInformation);
}
