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
#include <QVBoxLayout>

using corv::data::CachedList;

TfrmRpKartaZak *frmRpKartaZak = nullptr;

TfrmRpKartaZak::TfrmRpKartaZak(QWidget *parent)
    : TfrmRpBase("frmRpKartaZak", QStringLiteral("Карточка заказчика"),
                 QStringLiteral("_rep_prihod.htm"), parent)
{
    if (!frmRpKartaZak)
        frmRpKartaZak = this;
    framePeriod = new TFramePeriod(this);
    framePeriod->setObjectName(QStringLiteral("framePeriod"));
    cbZakazch = new QComboBox(this);
    cbZakazch->setObjectName(QStringLiteral("cbZakazch"));
    cbZakazch->setMinimumWidth(corv::ui::scaled(260));
    cbZakazch->setMaxVisibleItems(20);
    lblZakazch = corv::ui::buddyLabel(QStringLiteral("&Заказчик"), cbZakazch, this, "lblZakazch");
    auto *row = new QHBoxLayout;
    row->addWidget(lblZakazch);
    row->addWidget(cbZakazch, 1);
    Body->addWidget(framePeriod);
    Body->addLayout(row);
}

TfrmRpKartaZak::~TfrmRpKartaZak()
{
    if (frmRpKartaZak == this)
        frmRpKartaZak = nullptr;
}

void TfrmRpKartaZak::FormShow()
{
    framePeriod->PreparePeriod(GL.PeriodDate1, GL.PeriodDate2);
    cbZakazch->clear();
    const CachedList &customers = *DM->cdsZakazchLU;
    if (customers.isOpen()) {
        const corv::data::Field &id = customers.fieldByName(QStringLiteral("ID"));
        const corv::data::Field &name = customers.fieldByName(QStringLiteral("NAME"));
        for (int row = 0; row < customers.recordCount(); ++row)
            cbZakazch->addItem(name.valueAt(row).toString(), id.valueAt(row));
    }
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
