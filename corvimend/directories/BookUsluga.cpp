/*
 * Sets up the services directory on top of TfrmBookTT and adds two things to it: the goods a
 * service consumes, and a restriction to one kind of order. The constructor makes two lists over
 * the consumed goods, one for the exchange files and one lent to the service dialog. A caller sets
 * KindDocFilter before showing the window; BeforeShow then passes it to the group query and
 * filters the records to match. The refusal methods answer with a reason, or with an empty text
 * when nothing stands in the way.
 */
#include "BookUsluga.h"

#include "DirectoryRules.h"
#include "NewUsluga.h"
#include "UslugaRules.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

using corv::data::CachedList;

constinit TGlobalWindow<TfrmBookUsluga> frmBookUsluga;

namespace {

using namespace FieldTable;

// clang-format off
const FieldDef Fields[] = {
    {"ID",    D, Int, 0, false, "Код",          8,  true},
    {"GR_ID", D, Int, 0, false, nullptr,        0,  false},
    {"NAME",  D, Str, 0, false, "Наименование", 40, true},
    {"EAN13", D, Str, 0, false, "Штрих-код",    0,  true},
    {"NUMPR", D, Int, 0, false, "№ по прейск.", 8,  true},
    {"SUMMA", D, Dec, 0, false, "Сумма",        12, true, FieldText::Money},
};
// clang-format on

const BookSettings Directory{
    .name = "frmBookUsluga",
    .title = "Услуги",
    .heading = "Услуга",
    .sql = SqlText(
        {"SELECT *", "FROM USLUGA", "WHERE", "    (GR_ID=:PAR_GR OR -1=:PAR_GR)", "ORDER BY ID"}),
    .table = "USLUGA",
    .fields = Fields,
    .maxIdProcedure = "GET_MAX_USLUGA_ID",
    .lookup = &TDM::cdsUslugaLU,
    .helpTopic = "_books_.htm",
    .sorts = {{"сортировать по коду", "ID", "Код"},
              {"сортировать по наименованию", "NAME", "Наименование"}},
    .copyFields = {"ID", "GR_ID", "NAME", "SUMMA"},
    .exportFile = "СПР_УСЛУГ_ЗАПИСИ.csv",
    .groups =
        {
            .table = "USLUGAGR",
            .sql = SqlText({"SELECT", "    ID,", "    PARENT_ID,", "    NAME,", "    LEVELI,",
                            "    KINDDOC_ID", "FROM", "    USLUGAGR", "WHERE",
                            "    (KINDDOC_ID=:KINDDOC_ID) OR (0=:KINDDOC_ID) OR (LEVELI=0)",
                            "ORDER BY", "    LEVELI, NAME"}),
            .idProcedure = "GET_USLUGAGR_ID",
            .exportFile = "СПР_УСЛУГ_ГРУППЫ.csv",
            .generator = "GEN_USLUGAGR_ID",
            .showKindDoc = true,
        },
};

} // namespace

// The service dialog has to exist before this window is built: its pointer is read here, once for
// the base class and once to lend it the list of consumed goods.
TfrmBookUsluga::TfrmBookUsluga(QWidget *parent) : TfrmBookTT(Directory, frmNewUsluga, parent)
{

    // The goods each service consumes travel with the services as a third file.
    cdsExportU = new CachedList(this);
    cdsExportU->setObjectName(QStringLiteral("cdsExportU"));
    cdsExportU->setSql(QStringLiteral(
        "SELECT USLUGA_ID, TOVAR_ID, KOLVO, CENA FROM USLTOV ORDER BY USLUGA_ID, TOVAR_ID"));
    // An import writes its rows through the list's update table, so the list needs one besides its
    // query.
    cdsExportU->setUpdateTable(QStringLiteral("USLTOV"));
    cdsExportU->setKeyFieldName(QStringLiteral("USLUGA_ID"));
    ExportUslTovFileName = QStringLiteral("СПР_УСЛУГ_СОПУТСТВУЮЩИЕ.csv");

    cdsBookUsltov = new CachedList(this);
    cdsBookUsltov->setObjectName(QStringLiteral("cdsBookUsltov"));
    // Without the data module both lists still exist but have no connection, so code that only
    // tests the pointers keeps working.
    if (DM) {
        cdsExportU->setConnection(&DM->xConnection);
        cdsBookUsltov->setConnection(&DM->xConnection);
        SetupUslTovList(*cdsBookUsltov, *DM);
    }
    if (frmNewUsluga)
        frmNewUsluga->UslTovDataSet = cdsBookUsltov;
}

void TfrmBookUsluga::BeforeShow()
{
    // The parameter has to be set before the groups are read. With 0 the query returns groups of
    // every kind; with 2 it returns those of kind 2 and the LEVELI 0 root.
    cdsBookGroup->setParam(QStringLiteral("KINDDOC_ID"), KindDocFilter);
    // The window is one shared instance, so a filter left from an earlier restricted showing must
    // be removed here.
    if (KindDocFilter == 0) {
        cdsBook->setFilter(nullptr);
        return;
    }
    // Restricted to one kind of order, the plain list too offers only that kind's services:
    // a service of another kind would not even show in the order's service box.
    const int kind = KindDocFilter;
    CachedList *groups = cdsBookGroup;
    // The filter looks groups up each time it runs, so it follows the group list as it is
    // reloaded; while that list is closed no service passes.
    cdsBook->setFilter([kind, groups](const CachedList &list, int row) {
        if (!groups->isOpen())
            return false;
        const int group =
            groups->findRow(QStringLiteral("ID"), list.valueAt(row, QStringLiteral("GR_ID")));
        // For kind 2, a service in a group of kind 2 stays; one whose group was not fetched gets a
        // negative row and drops out. The kind is compared as well because the root group is
        // fetched whatever its kind.
        return group >= 0 && groups->valueAt(group, QStringLiteral("KINDDOC_ID")).toInt() == kind;
    });
}

QString TfrmBookUsluga::DeleteRefusal()
{
    return cdsBook->connection()
               ? ServiceDeleteRefusal(*cdsBook->connection(),
                                      cdsBook->fieldByName(QStringLiteral("ID")).asInt())
               : QString();
}

// Asks about the target group, not the records, so one answer covers the whole selection being
// moved.
QString TfrmBookUsluga::MoveRefusal(int group)
{
    return cdsBook->connection()
               ? GroupKindRefusal(*cdsBook->connection(), QStringLiteral("USLUGAGR"), group,
                                  QStringLiteral("Услуга"))
               : QString();
}
