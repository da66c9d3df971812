/*
 * Holds the rules for the goods lines of a stock document, its totals and the way it is stored.
 * Changing a quantity or price recalculates that line's sums at once; the document totals change
 * only when RecalcDocsTotal is called, so a caller does that after the lines change and before
 * StoreDocs. StoreDocs writes both lists in one transaction and hands a refusal back as a value,
 * which ThrowDocsRefusal turns into an exception with a text for the user.
 */
#include "DocsRules.h"

#include "common/DocKind.h"
#include "common/RoutsFormat.h"
#include "db/Concurrency.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/DatabaseFile.h"
#include "session/DataModule.h"
#include "session/FieldTable.h"

using corv::Decimal;
using corv::data::ApplyError;
using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldType;

bool IsOutgoingKind(int kind)
{
    return kind == DocKind::StockOut || kind == DocKind::Sale || kind == DocKind::StockOutOther;
}

bool IsSaleKind(int kind)
{
    return kind == DocKind::Sale;
}

Decimal LineSum(Decimal kolvo, Decimal cena)
{
    // Rounding happens per line, after the multiplication: 1.5 × 10.33 = 15.495 is kept as 15.50.
    // The document total therefore adds up rounded sums and matches the printed column.
    return corv::money(kolvo * cena);
}

namespace {

using namespace FieldTable;

// clang-format off
// The grid shows the visible fields in the order declared here.
const FieldDef MovesFields[] = {
    {"ID",              D, Int, 0,   true,  nullptr,         0,  false},
    {"DOC_ID",          D, Int, 0,   true,  nullptr,         0,  false},
    {"TOVAR_ID",        D, Int, 0,   true,  nullptr,         0,  false},
    {"TOVAR_ARTIKUL",   L, Str, 20,  false, "Артикул",       10, true,  FieldText::Plain,
                         &TDM::cdsTovarLU, "TOVAR_ID", "ARTIKUL"},
    {"TOVAR_EAN13",     L, Str, 14,  false, "Штрих-код",     0,  false, FieldText::Plain,
                         &TDM::cdsTovarLU, "TOVAR_ID", "EAN13"},
    {"TOVAR_NAME",      L, Str, 100, false, "Наименование",  30, true,  FieldText::Plain,
                         &TDM::cdsTovarLU, "TOVAR_ID", "NAME"},
    {"TOVAR_EDIZM",     L, Str, 10,  false, "Ед.изм.",       7,  true,  FieldText::Plain,
                         &TDM::cdsTovarLU, "TOVAR_ID", "EDIZM"},
    {"KOLVO",           D, Dec, 0,   true,  "Кол-во",        9,  true,  FieldText::Plain,
                         nullptr, nullptr, nullptr, nullptr, corv::QuantityScale},
    {"CENA",            D, Dec, 0,   true,  "Цена",          11, true,  FieldText::Money},
    {"SUMMA",           D, Dec, 0,   true,  "Сумма",         12, true,  FieldText::Money},
    {"CENA_REALIZ",     D, Dec, 0,   false, "Цена реализ.",  11, true,  FieldText::Money},
    {"SUMMA_REALIZ",    D, Dec, 0,   false, "Сумма реализ.", 12, true,  FieldText::Money},
    {"NPP",             D, Int, 0,   true,  nullptr,         0,  false},
    {"TOVAR_CENA",      L, Dec, 0,   false, nullptr,         0,  false, FieldText::Plain,
                         &TDM::cdsTovarLU, "TOVAR_ID", "CENA"},
    {"TOVAR_CENA_PROD", L, Dec, 0,   false, nullptr,         0,  false, FieldText::Plain,
                         &TDM::cdsTovarLU, "TOVAR_ID", "CENA_PROD"},
};
// clang-format on

void setMoney(Field &field, Decimal value)
{
    field.setValue(QVariant::fromValue(corv::money(value)));
}

} // namespace

void DeclareMovesFields(CachedList &moves, TDM &dm, std::function<int()> kind)
{
    moves.setSql(QStringLiteral("SELECT * FROM MOVES WHERE DOC_ID=:CURDOC_ID ORDER BY NPP"));
    moves.setUpdateTable(QStringLiteral("MOVES"));
    // Until a document is set, the query asks for DOC_ID -1 instead of running with an unset
    // parameter.
    moves.setParam(QStringLiteral("CURDOC_ID"), -1);

    DeclareFields(moves, MovesFields, dm);
    // The reaction below keeps references to these fields, so they must stay declared for as long
    // as it can fire.
    Field &kolvo = moves.fieldByName(QStringLiteral("KOLVO"));
    Field &cena = moves.fieldByName(QStringLiteral("CENA"));
    Field &summa = moves.fieldByName(QStringLiteral("SUMMA"));
    Field &cenaRealiz = moves.fieldByName(QStringLiteral("CENA_REALIZ"));
    Field &summaRealiz = moves.fieldByName(QStringLiteral("SUMMA_REALIZ"));

    // cdsMovesCENAChange: nulls count 0; the product is rounded to kopecks.
    const auto reaction = [&kolvo, &cena, &summa, &cenaRealiz, &summaRealiz,
                           kind = std::move(kind)](Field &) {
        setMoney(summa, LineSum(kolvo.asDecimal(), cena.asDecimal()));
        // The kind is asked at each change, not at declaration, so one list can serve documents of
        // different kinds. With an empty `kind`, or for any kind but a sale, SUMMA_REALIZ is left
        // as it is.
        if (kind && IsSaleKind(kind()))
            setMoney(summaRealiz, LineSum(kolvo.asDecimal(), cenaRealiz.asDecimal()));
    };
    // SUMMA and SUMMA_REALIZ get no reaction here, so writing them does not start the calculation
    // again.
    kolvo.setOnChange(reaction);
    cena.setOnChange(reaction);
    cenaRealiz.setOnChange(reaction);
}

void RecalcDocsTotal(CachedList &docs, const CachedList &moves)
{
    // Read by row, not by moving the cursor: the lines' position and any edit stay.
    const Field &summa = moves.fieldByName(QStringLiteral("SUMMA"));
    const Field &summaRealiz = moves.fieldByName(QStringLiteral("SUMMA_REALIZ"));
    // Starting from zero at money scale makes a document without lines total 0.00, not null.
    Decimal sum(0, corv::MoneyScale);
    Decimal sumRealiz(0, corv::MoneyScale);
    for (int row = 0, n = moves.recordCount(); row < n; ++row) {
        const QVariant s = summa.valueAt(row);
        if (s.isValid())
            sum += s.value<Decimal>();
        const QVariant r = summaRealiz.valueAt(row);
        if (r.isValid())
            sumRealiz += r.value<Decimal>();
    }
    // With no current document there is nowhere to put the totals.
    if (docs.isEmpty())
        return;
    // A header already being edited or inserted keeps that state; only a browsed row has to be
    // opened for writing first.
    if (docs.state() == CachedList::State::Browse)
        docs.edit();
    setMoney(docs.fieldByName(QStringLiteral("SUMMA")), sum);
    setMoney(docs.fieldByName(QStringLiteral("SUMMA_REALIZ")), sumRealiz);
    // Posting ends the edit, so header values already entered in the row are posted together with
    // the totals.
    docs.post();
}

namespace {

std::optional<ApplyError> storeOnce(CachedList &docs, CachedList &moves,
                                    corv::db::Connection &connection)
{
    // Both lists share this transaction, so a refused line also takes back a header that was
    // already written.
    corv::db::Transaction tx(connection);
    // The header first: new lines refer to it, and a conflict on it stops everything.
    for (CachedList *list : {&docs, &moves}) {
        if (auto refused = list->applyUpdates(tx)) {
            tx.rollback();
            return refused;
        }
    }
    tx.commit();
    // The lists are told only after the database has committed; if the commit throws, they still
    // hold their changes as pending.
    docs.commitUpdates();
    moves.commitUpdates();
    return std::nullopt;
}

} // namespace

std::optional<ApplyError> StoreDocs(CachedList &docs, CachedList &moves,
                                    corv::db::Connection &connection)
{
    // A row still being edited is posted first, so that what was entered last is among the changes
    // to store.
    docs.post();
    moves.post();
    corv::db::checkDatabaseFile(connection);
    std::optional<ApplyError> refused = storeOnce(docs, moves, connection);
    // Every change is still pending after a refusal: a conflict is tried once more.
    if (refused && corv::db::isConflict(refused->error)) {
        ++corv::db::conflictRetries();
        // The rollback undid the header too, so the second attempt sends both lists again. A
        // second conflict is returned to the caller, and other refusals are not retried.
        refused = storeOnce(docs, moves, connection);
    }
    return refused;
}

void ThrowDocsRefusal(const ApplyError &error)
{
    using corv::db::DatabaseError;
    // The order of the tests matters: conflicts go first with their own error, then every kind
    // other than Refused passes unchanged, and only what remains gets the text about another
    // user's change.
    if (corv::db::isConflict(error.error))
        throw corv::db::conflictError(error.error);
    if (error.error.kind() != DatabaseError::Kind::Refused)
        throw error.error;
    throw DatabaseError(
        DatabaseError::Kind::Refused,
        QStringLiteral("Документ не сохранён: пока он был открыт, другой пользователь изменил "
                       "или удалил его или его строки.\nВаши изменения остались в окне "
                       "документа. Чтобы увидеть документ таким, каким он стал, закройте его "
                       "без сохранения и откройте снова."));
}
