#include "RpKartaZak.h"

#include "FramePeriod.h"
#include "ReportQueries.h"
#include "common/MsgBox.h"
#include "data/CachedList.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

using corv::data::CachedList;

constinit TGlobalWindow<TfrmRpKartaZak> frmRpKartaZak;

// The order reports' page describes this dialog, not the stock-in one.
TfrmRpKartaZak::TfrmRpKartaZak(QWidget *parent)
    : TfrmRpBase("frmRpKartaZak", QStringLiteral("Карточка заказчика"),
                 QStringLiteral("_rep_kvit.htm"), parent)
{
    framePeriod = new TFramePeriod(this);
    framePeriod->setObjectName(QStringLiteral("framePeriod"));
    cbZakazch = new QComboBox(this);
    cbZakazch->setObjectName(QStringLiteral("cbZakazch"));
    cbZakazch->setMinimumWidth(corv::ui::scaled(260));
    cbZakazch->setMaxVisibleItems(20);
    // The customers' own model: fifty thousand names are not copied at every showing, nor
    // measured (the combo is sized by its minimum contents).
    cbZakazch->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *view = qobject_cast<QListView *>(cbZakazch->view()))
        view->setUniformItemSizes(true);
    if (DM)
        cbZakazch->setModel(DM->lmZakazchNameLU);
    lblZakazch = corv::ui::buddyLabel(QStringLiteral("&Заказчик"), cbZakazch, this, "lblZakazch");
    auto *row = new QHBoxLayout;
    row->addWidget(lblZakazch);
    row->addWidget(cbZakazch, 1);
    Body->addWidget(framePeriod);
    Body->addLayout(row);
}

TfrmRpKartaZak::~TfrmRpKartaZak() = default;

void TfrmRpKartaZak::FormShow()
{
    framePeriod->PreparePeriod(GL.PeriodDate1, GL.PeriodDate2);
    // Every customer, the first chosen: the list comes whole first if it is still loading.
    if (DM->cdsZakazchLU->isOpen())
        DM->cdsZakazchLU->fetchAll();
    cbZakazch->setCurrentIndex(cbZakazch->count() > 0 ? 0 : -1);
}

bool TfrmRpKartaZak::MakeRequest(ReportRequest &request)
{
    if (cbZakazch->currentIndex() < 0) {
        MsgBox(QStringLiteral("Выберите заказчика."), corv::ui::MB::IconWarning);
        return false;
    }
    request = KartaZakRequest(framePeriod->PeriodStart(), framePeriod->PeriodEnd(),
                              cbZakazch->currentData().toInt(), cbZakazch->currentText());
    return true;
}
