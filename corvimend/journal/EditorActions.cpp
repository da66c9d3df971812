/*
 * Fills in the callbacks that lead from the repair order editor to its dialogs and the write-off,
 * and gives the journal the functions that open both document editors. The dialogs are looked up
 * when a callback runs, not when it is set, while WireDocuEditor itself needs frmDocu at once.
 */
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
    TfrmDocu &docu = *frmDocu;
    docu.ProductDialog = [](CachedList *lines, int kind, std::function<void(bool)> mark) {
        frmProduct->SetLine(lines, kind, std::move(mark));
        return frmProduct->exec();
    };
    docu.UslugaDialog = [](CachedList *lines, int kind, std::function<void(bool)> mark) {
        frmUsluga->SetLine(lines, kind, std::move(mark));
        return frmUsluga->exec();
    };
    docu.ZakazchInfoDialog = [](int id, const QString &name) {
        frmZakazchInfo->SetZakazch(id, name);
        frmZakazchInfo->exec();
    };
    docu.SaveSoputTovar = [](corv::db::Connection &c, corv::db::Transaction &tx, int docuId,
                             const QDate &dateP, int periodId, const QList<int> &services) {
        ::SaveSoputTovar(c, tx, docuId, dateP, periodId, services);
    };
    docu.IniPath = main.iniPath();
    WireDocuOpener(main);
}

void WireDocuOpener(TfrmMain &main)
{
    main.SetDocuEditor([](bool isNew) {
        if (!frmDocu)
            throw corv::AppError(QStringLiteral("Окно документа-услуги не создано."));
        frmDocu->Execute(isNew);
    });
}

void WireStockEditor(TfrmMain &main)
{
    // The lambda keeps a reference to main, and main holds the lambda, so the reference lasts as
    // long as it is needed. The stock editor is handed its list on each opening.
    main.SetDocsEditor([&main](bool isNew) {
        if (!frmDocs)
            throw corv::AppError(QStringLiteral("Окно складского документа не создано."));
        frmDocs->Execute(*main.cdsDocs, isNew);
    });
}
