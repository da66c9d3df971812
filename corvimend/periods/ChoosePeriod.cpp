/*
 * Lets the operator pick the working period the session works in. Each showing rereads the list of
 * periods and puts the cursor on the current one. Ok passes the selected row to
 * ChooseCurrentPeriod, which works on the session state GL, then runs AfterChoose and closes the
 * dialog. Cancel leaves GL alone, and done closes the list on either way out.
 */
#include "ChoosePeriod.h"

#include "PeriodRules.h"
#include "bindings/GridBinding.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "help/HelpContext.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using corv::data::CachedList;

constinit TGlobalWindow<TfrmChoosePeriod> frmChoosePeriod;

TfrmChoosePeriod::TfrmChoosePeriod(QWidget *parent) : QDialog(parent)
{
    // The list takes its connection from DM below, so construction stops here with a message
    // instead of dereferencing a null pointer.
    if (!DM)
        throw corv::AppError(QStringLiteral("Модуль данных не создан."));
    setObjectName(QStringLiteral("frmChoosePeriod"));
    setWindowTitle(QStringLiteral("Выберите рабочий период"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(corv::ui::scaled(380, 300));

    cdsRPeriod = new CachedList(this);
    cdsRPeriod->setObjectName(QStringLiteral("cdsRPeriod"));
    cdsRPeriod->setConnection(&DM->xConnection);
    cdsRPeriod->setSql(ChoosePeriodSql());
    cdsRPeriod->setReadOnly(true);
    DeclareChoosePeriodFields(*cdsRPeriod);

    DBG = new QTableView(this);
    DBG->setObjectName(QStringLiteral("DBG"));
    DBG->setAccessibleName(QStringLiteral("Рабочие периоды"));
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG->verticalHeader()->setVisible(false);
    corv::data::bindGrid(DBG, cdsRPeriod);

    // The style's help icon draws as an unrelated picture on some platforms: a plain "?".
    btnHelp = new QPushButton(corv::ui::HelpCaption);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setToolTip(QStringLiteral("Справка"));
    btnHelp->setAccessibleName(QStringLiteral("Справка"));
    // Push buttons in a QDialog are auto-default and take over Enter while they have the focus.
    // Switching that off here and on btnCancel keeps Enter on Ok.
    btnHelp->setAutoDefault(false);
    btnOk = new QPushButton(corv::ui::OkCaption);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, corv::ui::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            corv::ui::guarded([this] { HelpContext(this, QStringLiteral("_vyb_rabper.htm")); }));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    // The buttons were created without a parent; installing this layout on the dialog and adding
    // their row to it makes the dialog their owner.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBG, 1);
    layout->addLayout(buttons);
}

TfrmChoosePeriod::~TfrmChoosePeriod() = default;

void TfrmChoosePeriod::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Closing and opening again picks up periods created or deleted since the last showing. The result
// of locate is not checked: GL.PeriodId may match no row, for instance when it is -1 after the
// period manager deleted the current period.
void TfrmChoosePeriod::FormShow()
{
    cdsRPeriod->close();
    cdsRPeriod->open();
    cdsRPeriod->locate(QStringLiteral("ID"), GL.PeriodId);
    DBG->setFocus();
}

void TfrmChoosePeriod::btnOkClick()
{
    // A list that could not be read tells nothing about the periods: the session stays.
    if (!cdsRPeriod->isOpen()) {
        reject();
        return;
    }
    // The choice is read from the list's current row, so it must come before accept, which closes
    // the list through done.
    ChooseCurrentPeriod(GL, *cdsRPeriod);
    // The callback is optional, and calling an empty std::function would throw.
    if (AfterChoose)
        AfterChoose();
    accept();
}

void TfrmChoosePeriod::done(int result)
{
    cdsRPeriod->close();
    QDialog::done(result);
}
