/*
 * Builds the customer form and guards the record's e-mail address. The check tests a trimmed copy
 * of the address and leaves the field as typed, while PrepareRecord writes the trimmed text, or
 * null, into the record. Both work on BookDataSet, which must be set before they run.
 */
#include "NewZakazch.h"

#include "DirectoryRules.h"
#include "common/MsgBox.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
constinit TGlobalWindow<TfrmNewZakazch> frmNewZakazch;

namespace {
const QString EmailField = QStringLiteral("EMAIL");
}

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
    // The date edit and the check box are made by hand, so each needs its own AddWidget and
    // BindOnShow call to be placed and tied to its field.
    BindOnShow(edDtr, QStringLiteral("DTR"));
    edEmail = AddEdit(QStringLiteral("E-mail"), QStringLiteral("edEmail"), EmailField);
    edEmail->setPlaceholderText(QStringLiteral("ivanova@mail.ru"));
    chbNotifyOk = new QCheckBox(QStringLiteral("Согласен получать уведомления"), PanelMain);
    chbNotifyOk->setObjectName(QStringLiteral("chbNotifyOk"));
    chbNotifyOk->setToolTip(
        QStringLiteral("Заказчик согласен, чтобы ему сообщали о готовности заказа"));
    AddWidget(chbNotifyOk);
    BindOnShow(chbNotifyOk, QStringLiteral("NOTIFY_OK"));
}

bool TfrmNewZakazch::ValidateRecord()
{
    if (!CheckRequired({{QStringLiteral("ID"), QStringLiteral("Код")},
                        {QStringLiteral("NAME"), QStringLiteral("Наименование")}}))
        return false;
    const QString email = BookDataSet->fieldByName(EmailField).asString().trimmed();
    // The address is optional: one made of spaces trims to empty and passes, and only a non-empty
    // one is tested.
    if (email.isEmpty() || IsPlausibleEmail(email))
        return true;
    // The dialog stays open on what was typed, to be corrected.
    MsgBox(EmailRefusal(email), corv::ui::MB::Ok | corv::ui::MB::IconWarning);
    edEmail->setFocus();
    return false;
}

void TfrmNewZakazch::PrepareRecord()
{
    corv::data::Field &email = BookDataSet->fieldByName(EmailField);
    const QString typed = email.asString();
    const QString trimmed = typed.trimmed();
    // Blank text is stored as null, so "no address" has one form in the record. A field that is
    // already null, or text with nothing to trim, is not written at all; " abc " becomes "abc".
    if (trimmed.isEmpty()) {
        if (!email.isNull())
            email.clear();
    } else if (trimmed != typed) {
        email.setValue(trimmed);
    }
}
