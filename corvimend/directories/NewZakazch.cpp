#include "NewZakazch.h"

#include "ui/Widgets.h"

#include <QDateEdit>
#include <QLabel>
TfrmNewZakazch *frmNewZakazch = nullptr;

TfrmNewZakazch::TfrmNewZakazch(QWidget *parent) : TfrmNewItem(parent)
{
    setObjectName(QStringLiteral("frmNewZakazch"));
    edID = AddEdit(QStringLiteral("Код"), QStringLiteral("edID"), QStringLiteral("ID"));
    edName = AddEdit(QStringLiteral("ФИО"), QStringLiteral("edName"), QStringLiteral("NAME"));
    edAdres = AddEdit(QStringLiteral("Адрес"), QStringLiteral("edAdres"), QStringLiteral("ADRES"));
    edPhone =
        AddEdit(QStringLiteral("Телефон"), QStringLiteral("edPhone"), QStringLiteral("PHONE"));
    edDtr = new QDateEdit(PanelMain);
    edDtr->setObjectName(QStringLiteral("edDtr"));
    auto *dtrLabel = corv::ui::buddyLabel(QStringLiteral("Дата рождения"), edDtr, PanelMain);
    AddWidget(dtrLabel);
    AddWidget(edDtr);
    BindOnShow(edDtr, QStringLiteral("DTR"));
}

bool TfrmNewZakazch::ValidateRecord()
{
    return CheckRequired({{QStringLiteral("ID"), QStringLiteral("Код")},
                          {QStringLiteral("NAME"), QStringLiteral("Наименование")}});
}
