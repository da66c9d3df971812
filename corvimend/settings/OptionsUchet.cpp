/*
 * Builds the accounting settings dialog, whose organisation and parameter fields are bound to the
 * shared list DM->cdsUchInfo, while the notification page loads and hands back its own rows. Each
 * showing decides anew whether the organisation name may be edited and reloads the templates. Ok
 * checks the requisites, the name and the templates in turn, then stores row and templates in one
 * transaction through StoreUchInfo. Because the fields work on the list and not on a copy, done()
 * discards the pending edits whenever the dialog ends without being accepted.
 */
#include "OptionsUchet.h"

#include "OptionsRules.h"
#include "OrgName.h"
#include "Requisites.h"
#include "bindings/DataBindings.h"
#include "common/MsgBox.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "help/HelpContext.h"
#include "notify/NotifyTemplatesPage.h"
#include "session/DataModule.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using corv::data::DataBinding;
using corv::ui::guarded;

// constinit makes the compiler reject this definition unless it is initialised at compile time, so
// code running during static initialisation cannot meet it before it is set up.
constinit TGlobalWindow<TfrmOptionsUchet> frmOptionsUchet;

namespace {

// One line of a page: the dialog member that receives the edit, its object name, its label and the
// bound column. The label is read as UTF-8 because it is Cyrillic; the column is read as Latin-1
// and must stay plain ASCII.
struct EditDef
{
    QLineEdit *TfrmOptionsUchet::*member;
    const char *name;
    const char *label;
    const char *column;
};

} // namespace

TfrmOptionsUchet::TfrmOptionsUchet(QWidget *parent) : QDialog(parent)
{
    // Checked before any widget is made, since the list is taken from DM just below and the
    // bindings need it.
    if (!DM)
        throw corv::AppError(QStringLiteral("Модуль данных не создан."));
    setObjectName(QStringLiteral("frmOptionsUchet"));
    setWindowTitle(QStringLiteral("Настройки учета"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    corv::data::CachedList *uch = DM->cdsUchInfo;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tshSved = new QWidget;
    tshSved->setObjectName(QStringLiteral("tshSved"));
    tshParam = new QWidget;
    tshParam->setObjectName(QStringLiteral("tshParam"));
    PageControl1->addTab(tshSved, QStringLiteral("Сведения"));
    PageControl1->addTab(tshParam, QStringLiteral("Параметры"));
    tshNotify = new TNotifyTemplatesPage;
    PageControl1->addTab(tshNotify, QStringLiteral("Уведомления"));

    // Makes one form row for each definition, so the order of the table is both the order on
    // screen and the Tab order. `previous` starts at null in each call, which leaves the chains of
    // the two pages separate.
    auto addEdits = [this, uch](QWidget *page, std::initializer_list<EditDef> defs) {
        auto *form = new QFormLayout(page);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        QWidget *previous = nullptr;
        for (const EditDef &d : defs) {
            QLineEdit *edit = corv::ui::lineEdit(d.name, false, page);
            edit->setMinimumWidth(corv::ui::scaled(300));
            // The member has no usable value before this line, so anything that touches an edit,
            // such as the validator or the length limit further down, must come after the addEdits
            // call for its page.
            this->*d.member = edit;
            DataBinding::bind(edit, uch, QLatin1String(d.column));
            form->addRow(corv::ui::buddyLabel(QString::fromUtf8(d.label), edit, page), edit);
            if (previous)
                setTabOrder(previous, edit);
            previous = edit;
        }
        return form;
    };
    // clang-format off
    addEdits(tshSved, {
        {&TfrmOptionsUchet::edNameOrg, "edNameOrg", "Название организации", "NAMEORG"},
        {&TfrmOptionsUchet::edRukovod, "edRukovod", "Руководитель", "RUKOVOD"},
        {&TfrmOptionsUchet::edGlavbuh, "edGlavbuh", "Главный бухгалтер", "GLAVBUH"},
        {&TfrmOptionsUchet::edAdresOrg, "edAdresOrg", "Адрес", "ADRESORG"},
        {&TfrmOptionsUchet::edPhoneOrg, "edPhoneOrg", "Телефон", "PHONEORG"},
        {&TfrmOptionsUchet::edINN, "edINN", "ИНН", "INN"},
        {&TfrmOptionsUchet::edKPP, "edKPP", "КПП", "KPP"},
        {&TfrmOptionsUchet::edOGRN, "edOGRN", "ОГРН", "OGRN"},
        {&TfrmOptionsUchet::edBankname, "edBankname", "Наименование банка", "BANKNAME"},
        {&TfrmOptionsUchet::edBankBik, "edBankBik", "БИК", "BANKBIK"},
        {&TfrmOptionsUchet::edSchet, "edSchet", "Счет", "SCHET"},
        {&TfrmOptionsUchet::edKorSchet, "edKorSchet", "Корр.счет", "KORSCHET"},
    });
    // The form is kept this time, because the check box row is appended to it below.
    QFormLayout *param = addEdits(tshParam, {
        {&TfrmOptionsUchet::edSerdef, "edSerdef", "Серия документов", "SERDEF"},
        {&TfrmOptionsUchet::edDVDelta, "edDVDelta", "Срок выполн., дней (умолч.)", "DVDELTA"},
        {&TfrmOptionsUchet::edVremdef, "edVremdef", "Время выдачи (умолч.)", "VREMDEF"},
        {&TfrmOptionsUchet::edDened, "edDened", "Денежная единица", "DENED"},
    });
    // clang-format on
    // An integer column refuses any other character as it is typed, not only at Ok.
    edDVDelta->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[+-]?[0-9]*")), edDVDelta));
    chbAutoSklad = new QCheckBox(
        QStringLiteral("Автоматически списывать со склада сопутствующие товары"), tshParam);
    chbAutoSklad->setObjectName(QStringLiteral("chbAutoSklad"));
    DataBinding::bind(chbAutoSklad, uch, QStringLiteral("AUTOSKLAD"));
    param->addRow(chbAutoSklad);
    // The check box is not made by addEdits, so it is linked into the Tab order by hand, after the
    // last edit of its page.
    setTabOrder(edDened, chbAutoSklad);

    edNameOrg->setMaxLength(100);

    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(corv::ui::HelpCaption);
    BitBtn1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BitBtn1->setToolTip(QStringLiteral("Справка"));
    BitBtn1->setAccessibleName(QStringLiteral("Справка"));
    btnOk = new QPushButton(corv::ui::OkCaption, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Continues the chain of the parameters page: edDened, chbAutoSklad, Ok, Cancel, help.
    setTabOrder(chbAutoSklad, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, BitBtn1);

    connect(btnOk, &QPushButton::clicked, this, guarded([this] { btnOkClick(); }));
    // reject() ends in done(), which discards the edits, so Cancel needs no handler of its own.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QToolButton::clicked, this,
            guarded([this] { HelpContext(this, HelpTopic()); }));
}

TfrmOptionsUchet::~TfrmOptionsUchet() = default;

// Evaluated at each click on the help button, so the topic follows the page on top. A page without
// a case of its own gets the topic of the first page; a new page needs a branch here.
QString TfrmOptionsUchet::HelpTopic() const
{
    if (PageControl1->currentWidget() == tshNotify)
        return QStringLiteral("_notify.htm");
    return PageControl1->currentWidget() == tshParam ? QStringLiteral("_options_param.htm")
                                                     : QStringLiteral("_options_sved.htm");
}

void TfrmOptionsUchet::showEvent(QShowEvent *event)
{
    // Who signed in decides: the same dialog serves the whole run.
    const bool mayRename = MayRenameOrganisation();
    // The binding is looked up among the edit's child objects; read-only is set on it in both
    // directions, so a right gained or lost by a new sign-in takes effect at the next showing.
    if (auto *binding = edNameOrg->findChild<DataBinding *>())
        binding->setReadOnly(!mayRename);
    corv::ui::setGrey(edNameOrg, !mayRename);
    // NoFocus keeps a locked name out of both Tab and mouse clicks; StrongFocus allows both again.
    edNameOrg->setFocusPolicy(mayRename ? Qt::StrongFocus : Qt::NoFocus);
    // The templates as stored now: another workstation may have changed them.
    if (DM && DM->xConnection.isOpen())
        tshNotify->Load(DM->xConnection);
    QDialog::showEvent(event);
}

// Stops at the first check that fails, with a message and before anything is posted. StoreUchInfo
// repeats the requisite and name checks on the row itself; here they run on the edits' texts so
// that the field at fault can be shown.
void TfrmOptionsUchet::btnOkClick()
{
    // The operator is sent to the field the check refuses, with what was typed kept.
    const RequisiteProblem problem =
        CheckRequisites({edINN->text(), edKPP->text(), edOGRN->text(), edBankBik->text(),
                         edSchet->text(), edKorSchet->text()});
    if (!problem.isEmpty()) {
        // Pairs the column names CheckRequisites reports with their edits. A requisite added to
        // the check needs an entry here, otherwise its message appears but no field is selected.
        const std::pair<const char *, QLineEdit *> edits[] = {
            {"INN", edINN},         {"KPP", edKPP},     {"OGRN", edOGRN},
            {"BANKBIK", edBankBik}, {"SCHET", edSchet}, {"KORSCHET", edKorSchet}};
        MsgBox(problem.message, corv::ui::MB::IconError);
        for (const auto &[column, edit] : edits) {
            if (problem.column == QLatin1String(column)) {
                // The page is switched first, so that the field is visible when it takes the
                // focus; the operator may have pressed Ok on another page.
                PageControl1->setCurrentWidget(tshSved);
                edit->setFocus();
                edit->selectAll();
            }
        }
        return;
    }
    if (edNameOrg->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Введите название организации."), corv::ui::MB::IconError);
        PageControl1->setCurrentWidget(tshSved);
        edNameOrg->setFocus();
        return;
    }
    // Taken once, so the rows that pass the check are the very ones stored below.
    const QList<notify::TemplateRow> templates = tshNotify->Rows();
    if (const QString bad = notify::CheckTemplates(templates); !bad.isEmpty()) {
        MsgBox(bad, corv::ui::MB::IconError);
        PageControl1->setCurrentWidget(tshNotify);
        return;
    }
    // A refusal throws before accept(): the dialog stays open with the typed values.
    StoreUchInfo(*DM->cdsUchInfo, [&templates](corv::db::Transaction &tx) {
        // Runs inside StoreUchInfo, after the organisation row was applied and before the commit:
        // a throw here stores neither. Capturing `templates` by reference works because the step
        // is called before StoreUchInfo returns.
        notify::StoreTemplates(tx, templates);
    });
    // Reaches done() with Accepted, which skips the discarding there.
    accept();
}

// Cancel, Escape and the window's close button all arrive here through reject(), so this one
// override covers them.
void TfrmOptionsUchet::done(int result)
{
    // After Ok the row is already stored, so there is nothing to take back. For other results the
    // list is restored before the base class hides the dialog and emits finished(), so whoever
    // listens finds the values as they were read.
    if (result != QDialog::Accepted && DM)
        DiscardUchInfo(*DM->cdsUchInfo);
    QDialog::done(result);
}
