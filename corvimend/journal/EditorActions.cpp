#include "EditorActions.h"

#include "Main.h"
#include "core/AppError.h"
#include "orders/Docu.h"
#include "orders/Product.h"
#include "orders/SoputTovar.h"
#include "orders/Usluga.h"
#include "orders/ZakazchInfo.h"
#include "stock/Docs.h"

using corv::data::CachedList;

void WireDocuEditor(TfrmMain &main)
{
    if (!frmDocu || !frmProduct || !frmUsluga || !frmZakazchInfo)
        throw corv::AppError(QStringLiteral("Окна документа-услуги не созданы."));
    frmDocu->ProductDialog = [](CachedList *lines, int kind, std::function<void(bool)> mark) {
        frmProduct->SetLine(lines, kind, std::move(mark));
        return frmProduct->exec();
    };
    frmDocu->UslugaDialog = [](CachedList *lines, int kind, std::function<void(bool)> mark) {
        frmUsluga->SetLine(lines, kind, std::move(mark));
        return frmUsluga->exec();
    };
    frmDocu->ZakazchInfoDialog = [](int id, const QString &name) {
        frmZakazchInfo->SetZakazch(id, name);
        frmZakazchInfo->exec();
    };
    frmDocu->SaveSoputTovar = [](corv::db::Connection &c, corv::db::Transaction &tx, int docuId,
                                 const QDate &dateP, int periodId, const QList<int> &services) {
        ::SaveSoputTovar(c, tx, docuId, dateP, periodId, services);
    };
    frmDocu->IniPath = main.iniPath();
    main.SetDocuEditor([](bool isNew) { frmDocu->Execute(isNew); });
}

void WireStockEditor(TfrmMain &main)
{
    main.SetDocsEditor([&main](bool isNew) {
        if (!frmDocs)
            throw corv::AppError(QStringLiteral("Окно складского документа не создано."));
        frmDocs->Execute(*main.cdsDocs, isNew);
    });
}
