#pragma once

#include "RpBase.h"
#include "common/GlobalPointer.h"

class QComboBox;
class QLabel;
class TFramePeriod;

class TfrmRpKartaZak;
/** The one dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmRpKartaZak> frmRpKartaZak;

/** "Карточка заказчика": one customer's repair orders over a period. */
class TfrmRpKartaZak : public TfrmRpBase
{
    Q_OBJECT
public:
    explicit TfrmRpKartaZak(QWidget *parent = nullptr);
    ~TfrmRpKartaZak() override;

    TFramePeriod *framePeriod;
    QLabel *lblZakazch;
    QComboBox *cbZakazch;

protected:
    void FormShow() override;
    bool MakeRequest(ReportRequest &request) override;

private:
    TGlobalPointer<TfrmRpKartaZak> m_global{frmRpKartaZak, this};
};
