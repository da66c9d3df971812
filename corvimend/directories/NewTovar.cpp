/*
 * Builds the goods form with the base class's helpers, giving each edit the name of the record
 * field it shows, and checks the record before it is accepted. The check reads the fields of
 * BookDataSet and not the edits, so BookDataSet must be set by then and a typed value counts once
 * it has reached the record.
 */
#include "NewTovar.h"

#include "common/MsgBox.h"
#include "data/CachedList.h"
#include "ui/Scale.h"

#include <QComboBox>
#include <QLineEdit>

constinit TGlobalWindow<TfrmNewTovar> frmNewTovar;

TfrmNewTovar::TfrmNewTovar(QWidget *parent) : TfrmNewItem(parent)
{
    setObjectName(QStringLiteral("frmNewTovar"));
    edId = AddEdit(QStringLiteral("Код"), QStringLiteral("edId"), QStringLiteral("ID"));
    std::tie(edArtikul, edEan13) = AddEditPair(
        QStringLiteral("Артикул"), QStringLiteral("edArtikul"), QStringLiteral("ARTIKUL"),
        QStringLiteral("Штрих-код"), QStringLiteral("edEan13"), QStringLiteral("EAN13"));
    edName =
        AddEdit(QStringLiteral("Наименование"), QStringLiteral("edName"), QStringLiteral("NAME"));
    edEdizm =
        AddEdit(QStringLiteral("Ед.изм."), QStringLiteral("edEdizm"), QStringLiteral("EDIZM"));
    std::tie(edCena, edCenaProd) = AddEditPair(
        QStringLiteral("Цена"), QStringLiteral("edCena"), QStringLiteral("CENA"),
        QStringLiteral("Цена реализ."), QStringLiteral("edCenaProd"), QStringLiteral("CENA_PROD"));
    // setAlignment replaces the whole set of flags, so the vertical centring has to be given again
    // beside the right alignment.
    for (QLineEdit *money : {edCena, edCenaProd})
        money->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbGroup = AddGroupCombo();
    setMinimumWidth(corv::ui::scaled(420));
}

bool TfrmNewTovar::ValidateRecord()
{
    const auto text = [this](const char *field) {
        return BookDataSet->fieldByName(QLatin1String(field)).asString();
    };
    // The code, the bar code and both prices are not in this list, so a record passes without
    // them. An empty message means that nothing is missing.
    const QString message =
        MissingFieldsMessage({{text("ARTIKUL"), QStringLiteral("Артикул")},
                              {text("NAME"), QStringLiteral("Наименование")},
                              {text("GR_ID"), QStringLiteral("Группа")},
                              {text("EDIZM"), QStringLiteral("Единица измерения")}},
                             QStringLiteral("Заполните поля:\n\r\n\r"), QStringLiteral("\n\r"));
    if (message.isEmpty())
        return true;
    MsgBox(message, corv::ui::MB::Ok | corv::ui::MB::IconWarning);
    return false;
}
