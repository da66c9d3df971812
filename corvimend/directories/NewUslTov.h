#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QComboBox;
class QLineEdit;

class TfrmNewUslTov;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewUslTov> frmNewUslTov;

/**
 * One good a service consumes: the goods item, its unit, the quantity and the price. Bound to
 * the services window's consumed-goods list; OK only checks the row, which the service dialog
 * posts, and nothing reaches the database until the service is saved.
 */
class TfrmNewUslTov : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewUslTov(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    QComboBox *cbTovar;
    QLineEdit *edEdizm;
    QLineEdit *edKolvo;
    QLineEdit *edCena;

protected:
    void AfterShow() override;
    bool SaveRecord() override { return true; }

private:
    TGlobalPointer<TfrmNewUslTov> m_global{frmNewUslTov, this};
};
