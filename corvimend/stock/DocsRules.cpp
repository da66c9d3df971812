#include "DocsRules.h"

#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "session/DataModule.h"
#include "common/RoutsFormat.h"

using corv::Decimal;
using corv::data::ApplyError;
using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldType;

bool IsOutgoingKind(int kind)
{
    return kind == 102 || kind == 103 || kind == 108;
}

bool IsSaleKind(int kind)
{
    return kind == 103;
}

Decimal LineSum(Decimal kolvo, Decimal cena)
{
    return corv::money(kolvo * cena);
}

namespace {

QString moneyText(const Field &field, int row)
{
    const QVariant v = field.valueAt(row);
    return v.isValid() ? FormatMoney(v.value<Decimal>()) : QString();
}

void setMoney(Field &field, Decimal value)
{
    field.setValue(QVariant::fromValue(corv::money(value)));
}

} // namespace

void DeclareMovesFields(CachedList &moves, TDM &dm, std::function<int()> kind)
{
    moves.setSql(QStringLiteral("SELECT * FROM MOVES WHERE DOC_ID=:CURDOC_ID ORDER BY NPP"));
    moves.setUpdateTable(QStringLiteral("MOVES"));
    moves.setParam(QStringLiteral("CURDOC_ID"), -1);

    const auto data = [&moves](const char *name, FieldType type, bool required) -> Field & {
        Field &f = moves.addDataField(QLatin1String(name), type);
        f.setRequired(required);
        return f;
    };
    const auto lookup = [&moves, &dm](const char *name, FieldType type, const char *result,
                                      int size) -> Field & {
        return moves.addLookupField(QLatin1String(name), type, dm.cdsTovarLU,
                                    QStringLiteral("TOVAR_ID"), QStringLiteral("ID"),
                                    QLatin1String(result), size);
    };

    // The grid shows the visible fields in the order declared here.
    data("ID", FieldType::Integer, true).setVisible(false);
    data("DOC_ID", FieldType::Integer, true).setVisible(false);
    data("TOVAR_ID", FieldType::Integer, true).setVisible(false);
    lookup("TOVAR_ARTIKUL", FieldType::String, "ARTIKUL", 20)
        .setLabel(QStringLiteral("Артикул"))
        .setDisplayWidth(10);
    lookup("TOVAR_EAN13", FieldType::String, "EAN13", 14)
        .setLabel(QStringLiteral("Штрих-код"))
        .setVisible(false);
    lookup("TOVAR_NAME", FieldType::String, "NAME", 100)
        .setLabel(QStringLiteral("Наименование"))
        .setDisplayWidth(30);
    lookup("TOVAR_EDIZM", FieldType::String, "EDIZM", 10)
        .setLabel(QStringLiteral("Ед.изм."))
        .setDisplayWidth(7);
    Field &kolvo = data("KOLVO", FieldType::Decimal, true)
                       .setScale(corv::QuantityScale)
                       .setLabel(QStringLiteral("Кол-во"))
                       .setDisplayWidth(9);
    Field &cena = data("CENA", FieldType::Decimal, true)
                      .setScale(corv::MoneyScale)
                      .setLabel(QStringLiteral("Цена"))
                      .setDisplayWidth(11);
    Field &summa = data("SUMMA", FieldType::Decimal, true)
                       .setScale(corv::MoneyScale)
                       .setLabel(QStringLiteral("Сумма"))
                       .setDisplayWidth(12);
    Field &cenaRealiz = data("CENA_REALIZ", FieldType::Decimal, false)
                            .setScale(corv::MoneyScale)
                            .setLabel(QStringLiteral("Цена реализ."))
                            .setDisplayWidth(11);
    Field &summaRealiz = data("SUMMA_REALIZ", FieldType::Decimal, false)
                             .setScale(corv::MoneyScale)
                             .setLabel(QStringLiteral("Сумма реализ."))
                             .setDisplayWidth(12);
    data("NPP", FieldType::Integer, true).setVisible(false);
    lookup("TOVAR_CENA", FieldType::Decimal, "CENA", 0).setScale(2).setVisible(false);
    lookup("TOVAR_CENA_PROD", FieldType::Decimal, "CENA_PROD", 0).setScale(2).setVisible(false);

    for (Field *f : {&cena, &summa, &cenaRealiz, &summaRealiz})
        f->setOnGetText(moneyText);

    // cdsMovesCENAChange: nulls count 0; the product is rounded to kopecks.
    const auto reaction = [&kolvo, &cena, &summa, &cenaRealiz, &summaRealiz,
                           kind = std::move(kind)](Field &) {
        setMoney(summa, LineSum(kolvo.asDecimal(), cena.asDecimal()));
        if (kind && IsSaleKind(kind()))
            setMoney(summaRealiz, LineSum(kolvo.asDecimal(), cenaRealiz.asDecimal()));
    };
    kolvo.setOnChange(reaction);
    cena.setOnChange(reaction);
    cenaRealiz.setOnChange(reaction);
}

void RecalcDocsTotal(CachedList &docs, const CachedList &moves)
{
    // Read by row, not by moving the cursor: the lines' position and any edit stay.
    const Field &summa = moves.fieldByName(QStringLiteral("SUMMA"));
    const Field &summaRealiz = moves.fieldByName(QStringLiteral("SUMMA_REALIZ"));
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
    if (docs.isEmpty())
        return;
    if (docs.state() == CachedList::State::Browse)
        docs.edit();
    setMoney(docs.fieldByName(QStringLiteral("SUMMA")), sum);
    setMoney(docs.fieldByName(QStringLiteral("SUMMA_REALIZ")), sumRealiz);
    docs.post();
}

std::optional<ApplyError> StoreDocs(CachedList &docs, CachedList &moves,
                                    corv::db::Connection &connection)
{
    docs.post();
    moves.post();
    corv::db::Transaction tx(connection);
    // The header first: new lines refer to it, and a conflict on it stops everything.
    for (CachedList *list : {&docs, &moves}) {
        if (auto refused = list->applyUpdates(tx)) {
            tx.rollback();
            return refused;
        }
    }
    tx.commit();
    docs.commitUpdates();
    moves.commitUpdates();
    return std::nullopt;
}

void ThrowDocsRefusal(const ApplyError &error)
{
    using corv::db::DatabaseError;
    if (error.error.kind() != DatabaseError::Kind::Refused)
        throw error.error;
    throw DatabaseError(
        DatabaseError::Kind::Refused,
        QStringLiteral("Документ не сохранён: пока он был открыт, другой пользователь изменил "
                       "или удалил его или его строки.\nВаши изменения остались в окне "
                       "документа. Чтобы увидеть документ таким, каким он стал, закройте его "
                       "без сохранения и откройте снова."));
}
