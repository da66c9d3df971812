#pragma once

#include "RpBase.h"
#include "common/GlobalPointer.h"

class QComboBox;
class QDateEdit;
class QLabel;

class TfrmRpAuditLog;
/** The one dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmRpAuditLog> frmRpAuditLog;

/**
 * "Журнал изменений": the audit log's records of a range of days, of one kind and by one
 * operator (or by other clients), described in plain Russian. For an administrator only.
 */
class TfrmRpAuditLog : public TfrmRpBase
{
    Q_OBJECT
public:
    explicit TfrmRpAuditLog(QWidget *parent = nullptr);
    ~TfrmRpAuditLog() override;

    QDateEdit *dtpDate1;
    QDateEdit *dtpDate2;
    QComboBox *cbOperator;
    QComboBox *cbKind;

protected:
    void FormShow() override;
    bool MakeRequest(ReportRequest &request) override;

private:
    TGlobalPointer<TfrmRpAuditLog> m_global{frmRpAuditLog, this};
};
