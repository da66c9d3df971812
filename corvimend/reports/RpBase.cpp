/*
 * Gives the report dialogs their common frame and their one path from OK to the preview. Showing
 * the dialog calls the derived FormShow to reset the controls; OK calls MakeRequest to turn them
 * into a request, which RunReport then runs on the shared list and report objects. A derived
 * constructor adds its controls to Body, which this constructor has already placed between the
 * title and the buttons.
 */
#include "RpBase.h"

#include "ReportObjects.h"
#include "ReportQueries.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "help/HelpContext.h"
#include "session/DataModule.h"
#include "ui/Guarded.h"
#include "ui/Widgets.h"

#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRpBase::TfrmRpBase(const char *objectName, const QString &repName, const QString &helpTopic,
                       QWidget *parent)
    : QDialog(parent), m_repName(repName), m_helpTopic(helpTopic)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(QStringLiteral("Получить отчет"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    stRepName = new QLabel(this);
    stRepName->setObjectName(QStringLiteral("stRepName"));
    stRepName->setAlignment(Qt::AlignCenter);
    QFont bold = stRepName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    stRepName->setFont(bold);

    // The style's help icon draws as an unrelated picture on some platforms: a plain "?".
    btnHelp = new QPushButton(corv::ui::HelpCaption, this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setToolTip(QStringLiteral("Справка"));
    btnHelp->setAccessibleName(QStringLiteral("Справка"));
    // Buttons in a QDialog are autoDefault unless told otherwise, and a focused one would take
    // over Enter. Switching it off here and on Cancel leaves Enter with OK.
    btnHelp->setAutoDefault(false);
    btnOk = new QPushButton(corv::ui::OkCaption, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    // The slot throws on failure; the guarded wrapper catches that, as an exception must not pass
    // through Qt's event loop.
    connect(btnOk, &QPushButton::clicked, this, corv::ui::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            corv::ui::guarded([this] { HelpContext(this, m_helpTopic); }));

    Body = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stRepName);
    layout->addLayout(Body);
    layout->addLayout(buttons);
    // Holds the dialog at its size hint: the user cannot resize it, and it follows its contents
    // when a derived dialog shows or hides controls.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QDateEdit *TfrmRpBase::datePicker(const char *name, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(corv::data::dateDisplayFormat());
    return edit;
}

// The reset happens here and not in the constructor, where a virtual call would not reach the
// derived FormShow. A dialog object that is kept and shown again is therefore reset again.
void TfrmRpBase::showEvent(QShowEvent *event)
{
    stRepName->setText(m_repName);
    // A failed reset must not keep the dialog from showing; the error is reported.
    corv::ui::runGuarded([this] { FormShow(); });
    btnOk->setFocus();
    QDialog::showEvent(event);
}

// Both globals are checked before MakeRequest, because derived versions use DM without testing it.
// The dialog closes only after RunReport has returned normally; an exception skips accept() and
// leaves the choices in place for another try.
void TfrmRpBase::btnOkClick()
{
    if (!DM)
        throw corv::AppError(QStringLiteral("Модуль данных не создан."));
    if (!frReport)
        throw corv::AppError(QStringLiteral("Печать недоступна: объекты отчётов не созданы."));
    ReportRequest request;
    if (!MakeRequest(request))
        return;
    RunReport(*DM->xqReportCom, *frReport, request, this);
    if (CloseAfterReport())
        accept();
}
