#pragma once

#include "RpBase.h"

class QComboBox;
class QLabel;
class TFramePeriod;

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
};

/** The one dialog of the run (set by its constructor). */
extern TfrmRpKartaZak *frmRpKartaZak;
