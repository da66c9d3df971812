#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class TfrmNewOperator;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewOperator> frmNewOperator;

/**
 * The record dialog of the operators directory: name, password, role and the ten rights.
 * The password box never shows what is stored; it starts empty, and only a typed password
 * replaces the stored one.
 */
class TfrmNewOperator : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewOperator(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    QLineEdit *edID;
    QLineEdit *edFio;
    QLineEdit *edPassword;
    QLineEdit *DBEdit1;
    QGroupBox *rgRole;
    QRadioButton *rbRole[2];
    /** Parallel to RightsColumns(). */
    QCheckBox *chbRights[10];

public slots:
    /** Role `index` (0 "Приемщик", 1 "Администратор") was clicked: ROLE_ID and the rights. */
    void rgRoleClick(int index);

protected:
    void PrepareRecord() override;
    void AfterShow() override;

private:
    QButtonGroup *m_roles;

private:
    TGlobalPointer<TfrmNewOperator> m_global{frmNewOperator, this};
};
