#include "NewOperator.h"

#include "DirectoryRules.h"
#include "data/CachedList.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using corv::data::CachedList;

constinit TGlobalWindow<TfrmNewOperator> frmNewOperator;

namespace {
// Order matters: index i here must match RightCaptions[i] and RightsColumns().at(i). Entries 0 to
// 3 go into the orders box, 4 to 7 into the stock box, and 8 and 9 stand alone below them.
const char *const RightNames[10] = {
    "chbZakView",   "chbZakInsert", "chbZakEdit",   "chbZakDelete",  "chbSklView",
    "chbSklInsert", "chbSklEdit",   "chbSklDelete", "chbDostupBook", "chbDostupBookUser"};
const char *const RightCaptions[10] = {"Просмотр",
                                       "Создание",
                                       "Редактирование",
                                       "Удаление",
                                       "Просмотр",
                                       "Создание",
                                       "Редактирование",
                                       "Удаление",
                                       "Доступ к справочникам",
                                       "Доступ к справочнику операторов"};
} // namespace

TfrmNewOperator::TfrmNewOperator(QWidget *parent) : TfrmNewItem(parent)
{
    setObjectName(QStringLiteral("frmNewOperator"));
    edID = AddEdit(QStringLiteral("Код"), QStringLiteral("edID"), QStringLiteral("ID"));
    edFio = AddEdit(QStringLiteral("ФИО"), QStringLiteral("edFio"), QStringLiteral("FIO"));

    // The password box is not bound: what is stored is never shown, only replaced.
    auto *passwordRow = new QWidget(PanelMain);
    edPassword = corv::ui::lineEdit("edPassword", false, passwordRow);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setPlaceholderText(QStringLiteral("не изменяется"));
    auto *passwordLabel = corv::ui::buddyLabel(QStringLiteral("Пароль"), edPassword, passwordRow);
    DBEdit1 = new QLineEdit(passwordRow);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setAccessibleName(QStringLiteral("Код роли"));
    DBEdit1->setMaximumWidth(corv::ui::scaled(60));
    auto *pl = new QGridLayout(passwordRow);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(passwordLabel, 0, 0);
    pl->addWidget(edPassword, 1, 0);
    pl->addWidget(DBEdit1, 1, 1);
    AddWidget(passwordRow);
    BindOnShow(DBEdit1, QStringLiteral("ROLE_ID"));

    rgRole = new QGroupBox(QStringLiteral("Роль"), PanelMain);
    rgRole->setObjectName(QStringLiteral("rgRole"));
    m_roles = new QButtonGroup(this);
    auto *roleLayout = new QHBoxLayout(rgRole);
    const QString roleNames[2] = {QStringLiteral("Приемщик"), QStringLiteral("Администратор")};
    for (int i = 0; i < 2; ++i) {
        rbRole[i] = new QRadioButton(roleNames[i], rgRole);
        rbRole[i]->setObjectName(QStringLiteral("rbRole%1").arg(i + 1));
        m_roles->addButton(rbRole[i], i);
        roleLayout->addWidget(rbRole[i]);
    }
    AddWidget(rgRole);
    // Only a click presets the rights; setting the role from the record does not.
    connect(m_roles, &QButtonGroup::idClicked, this,
            corv::ui::guarded([this](int index) { rgRoleClick(index); }));

    auto *orders = new QGroupBox(QStringLiteral("Предоставление услуг"), PanelMain);
    orders->setObjectName(QStringLiteral("gbZak"));
    auto *stock = new QGroupBox(QStringLiteral("Складские операции"), PanelMain);
    stock->setObjectName(QStringLiteral("gbSkl"));
    auto *ordersLayout = new QVBoxLayout(orders);
    auto *stockLayout = new QVBoxLayout(stock);
    for (int i = 0; i < 10; ++i) {
        QWidget *owner = i < 4 ? static_cast<QWidget *>(orders)
                               : (i < 8 ? static_cast<QWidget *>(stock) : PanelMain);
        chbRights[i] = new QCheckBox(QString::fromUtf8(RightCaptions[i]), owner);
        chbRights[i]->setObjectName(QString::fromLatin1(RightNames[i]));
        if (i < 4)
            ordersLayout->addWidget(chbRights[i]);
        else if (i < 8)
            stockLayout->addWidget(chbRights[i]);
        BindOnShow(chbRights[i], RightsColumns().at(i));
    }
    auto *groups = new QWidget(PanelMain);
    auto *gl = new QHBoxLayout(groups);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(orders);
    gl->addWidget(stock);
    AddWidget(groups);
    AddWidget(chbRights[8]);
    AddWidget(chbRights[9]);
}

// The role is checked through ROLE_ID in the record, so it counts whether it came from a radio
// button or from DBEdit1.
bool TfrmNewOperator::ValidateRecord()
{
    // The role (and with it the rights) is asked for here too, rather than leaving a new
    // operator to the list's technical refusal.
    return CheckRequired({{QStringLiteral("ID"), QStringLiteral("Код")},
                          {QStringLiteral("FIO"), QStringLiteral("ФИО")},
                          {QStringLiteral("ROLE_ID"), QStringLiteral("Роль")}});
}

void TfrmNewOperator::AfterShow()
{
    // The dialog object can be shown again for another operator, so text typed last time must not
    // be carried over to this one.
    edPassword->clear();
    const int role = BookDataSet->fieldByName(QStringLiteral("ROLE_ID")).asInt();
    // An exclusive group does not let its checked button be unchecked directly. Lifting the rule
    // allows both to end up clear, as for a new record without a role; with ROLE_ID 2 only the
    // second button is checked.
    m_roles->setExclusive(false);
    for (int i = 0; i < 2; ++i)
        rbRole[i]->setChecked(role == i + 1);
    m_roles->setExclusive(true);
}

void TfrmNewOperator::rgRoleClick(int index)
{
    const QStringList preset = RolePreset(index + 1);
    // With no preset for the role, neither ROLE_ID nor the rights are touched.
    if (preset.isEmpty() || !BookDataSet)
        return;
    // Fields are changed only in an editing state, so a record merely being browsed is switched to
    // edit first.
    if (BookDataSet->state() == CachedList::State::Browse)
        BookDataSet->edit();
    BookDataSet->fieldByName(QStringLiteral("ROLE_ID")).setValue(index + 1);
    // Overwrites all the rights, including those ticked by hand before the click. The preset must
    // hold a value for each column, in the order of RightsColumns().
    for (int i = 0; i < RightsColumns().size(); ++i)
        BookDataSet->fieldByName(RightsColumns().at(i)).setValue(preset.at(i));
}

// Called by SaveRecord between entering the edit state and post, so the password goes out with the
// same change as the other fields.
void TfrmNewOperator::PrepareRecord()
{
    corv::data::Field &passwd = BookDataSet->fieldByName(QStringLiteral("PASSWD"));
    const QVariant stored = passwd.value();
    const QVariant toStore = PasswordToStore(stored, edPassword->text());
    // The field is written only when the value really differs, which leaves an unchanged password
    // out of the edit.
    if (toStore != stored)
        passwd.setValue(toStore);
}
