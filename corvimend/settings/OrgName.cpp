/*
 * Asks an administrator for the organisation's name when the stored one is blank, and writes it
 * into UCHINFO. AskOrganisationNameIfMissing decides whether to show the dialog; btnOkClick passes
 * the typed text to StoreOrganisationName, which updates the table directly, reads the cached row
 * again and refreshes the settings kept in memory. The dialog must have been created beforehand,
 * as the asking function only uses the instance in frmOrgName.
 */
#include "OrgName.h"

#include "common/MsgBox.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/Rights.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using corv::data::CachedList;

TfrmOrgName *frmOrgName = nullptr;

bool MayRenameOrganisation()
{
    return IsAdministrator(GL);
}

bool OrganisationNameMissing(const CachedList &uchInfo)
{
    if (!uchInfo.isOpen() || uchInfo.isEmpty())
        return false; // nothing to put a name into; the connect step reports such a database
    // A name made of spaces alone counts as missing, in step with the TRIM in the UPDATE below.
    return uchInfo.fieldByName(QStringLiteral("NAMEORG")).asString().trimmed().isEmpty();
}

void StoreOrganisationName(corv::db::Connection &db, CachedList &uchInfo, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw corv::AppError(QStringLiteral("Введите название организации."));
    // The WHERE clause matches only a blank name, so the UPDATE finds no row if a name was stored
    // since the check.
    db.execute(QStringLiteral("UPDATE UCHINFO SET NAMEORG = :NAMEORG WHERE TRIM(NAMEORG) = ''"),
               {{QStringLiteral("NAMEORG"), trimmed}});
    // The UPDATE went past the cached list, so the list is closed and opened to read the new
    // value. GL.NameOrg comes last because it is copied from MyUchetOptions.
    uchInfo.close();
    uchInfo.open();
    UpdateVariables();
    GL.NameOrg = MyUchetOptions.NameOrg;
}

TfrmOrgName::TfrmOrgName(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOrgName"));
    setWindowTitle(QStringLiteral("Название организации"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *text =
        new QLabel(QStringLiteral("В базе данных не указано название организации. Оно печатается в "
                                  "квитанциях и отчетах. Исправить его потом может администратор в "
                                  "настройках учета."),
                   this);
    text->setWordWrap(true);
    edNameOrg = corv::ui::lineEdit("edNameOrg", false, this);
    edNameOrg->setMaxLength(100);
    edNameOrg->setMinimumWidth(corv::ui::scaled(360));
    btnOk = new QPushButton(corv::ui::OkCaption, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default on, Cancel would become the default button while focused, and Enter would
    // drop the typed name.
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(
        corv::ui::buddyLabel(QStringLiteral("&Название организации"), edNameOrg, this));
    layout->addWidget(edNameOrg);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, corv::ui::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmOrgName::~TfrmOrgName() = default;

void TfrmOrgName::btnOkClick()
{
    if (edNameOrg->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Введите название организации."), corv::ui::MB::IconError);
        edNameOrg->setFocus();
        return;
    }
    // If storing throws, accept() is not reached and the dialog stays open with the typed text.
    StoreOrganisationName(DM->xConnection, *DM->cdsUchInfo, edNameOrg->text());
    accept();
}

void AskOrganisationNameIfMissing()
{
    if (!frmOrgName || !DM || !GL.Connected || !MayRenameOrganisation())
        return;
    if (!OrganisationNameMissing(*DM->cdsUchInfo))
        return;
    // The same dialog instance is used again at a later sign-in, so text left from a cancelled
    // attempt is removed first.
    frmOrgName->edNameOrg->clear();
    frmOrgName->exec();
}
