#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace corv::data {
class CachedList;
}

class TfrmZakazchInfo;
/** The one customer history window of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmZakazchInfo> frmZakazchInfo;

/**
 * "Информация о заказчике": a customer's orders, items and amounts year by year, over every
 * working period, as stored. Read-only.
 */
class TfrmZakazchInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmZakazchInfo(QWidget *parent = nullptr);
    ~TfrmZakazchInfo() override;

    /** The customer to show; read when the window is shown. */
    void SetZakazch(int zakazchId, const QString &zakazchName);

    QLabel *lbZakazchName;
    QLabel *Label1;
    QTableView *DBGrid1;
    QPushButton *btnClose;
    /** The yearly list (YEARP, DOCU_CNT, IZD_CNT, TOTAL); open while the window is shown. */
    corv::data::CachedList *cdsZakazchInfo;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_zakazchId = 0;
    QString m_zakazchName;

private:
    TGlobalPointer<TfrmZakazchInfo> m_global{frmZakazchInfo, this};
};
