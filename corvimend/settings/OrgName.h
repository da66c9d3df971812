#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace corv::data {
class CachedList;
}
namespace corv::db {
class Connection;
}

/** Whether the signed-in operator may rename the organisation: administrators (role 2). */
bool MayRenameOrganisation();

/** Whether the organisation's name is still blank (a database created without it). */
bool OrganisationNameMissing(const corv::data::CachedList &uchInfo);

/**
 * Stores the organisation's name into a database that has none yet, reads the row again and
 * refreshes MyUchetOptions and GL.NameOrg. A name set meanwhile by another workstation stays.
 * Throws AppError for a blank name.
 */
void StoreOrganisationName(corv::db::Connection &db, corv::data::CachedList &uchInfo,
                           const QString &name);

class TfrmOrgName;
extern TfrmOrgName *frmOrgName;

/**
 * "Название организации": asked once of the first administrator who signs in to a database
 * created without the name; everything else of the requisites is in the accounting settings.
 */
class TfrmOrgName : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOrgName(QWidget *parent = nullptr);
    ~TfrmOrgName() override;

    QLineEdit *edNameOrg;
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    void btnOkClick();

private:
    TGlobalPointer<TfrmOrgName> m_global{frmOrgName, this};
};

/**
 * After a sign-in: an administrator (role 2) of a database without the organisation's name
 * is asked for it. Cancel leaves it blank, to be asked at the next sign-in.
 */
void AskOrganisationNameIfMissing();
