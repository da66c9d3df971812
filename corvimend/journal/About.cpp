/*
 * Shows the About box and the clickable address labels it uses. The constructor builds the fixed
 * parts once, while FormShow runs at each show and fills in the version, database, organisation
 * and support addresses, so the box follows a changed connection or settings file. The support
 * labels start empty and are hidden when the settings name nobody. A click on one goes from the
 * mouse release through the clicked signal to the system's handler for the address.
 */
#include "About.h"

#include "Main.h"
#include "common/RoutsString.h"
#include "core/IniFile.h"
#include "session/Global.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// constinit makes the compiler refuse an initialiser that would need code at start-up, so the
// global is ready before the constructors of other static objects run.
constinit TGlobalWindow<TfrmAbout> frmAbout;

namespace {

// Who supports the workshop's installation says so in the settings file; without it there is
// nobody to name, and no made-up address is shown.
const QString SupportSection = QStringLiteral("Support");

// Read-only rather than a label, so that a long path can be scrolled, selected and copied.
QPlainTextEdit *memo(QWidget *parent, const char *name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setFixedHeight(corv::ui::scaled(48));
    return m;
}

} // namespace

TLinkLabel::TLinkLabel(const QString &text, const QString &scheme, QWidget *parent)
    : QLabel(text, parent), m_scheme(scheme)
{
    // The text is shown literally, even if it looks like markup; the same text is used as the
    // address.
    setTextFormat(Qt::PlainText);
    QPalette p = palette();
    // Takes the link colour from the current palette, so the label looks like a link in a dark
    // theme as well.
    p.setColor(QPalette::WindowText, p.color(QPalette::Link));
    setPalette(p);
    // The text is read at the moment of the click, so the address set later by FormShow is the one
    // opened. The scheme is simply put in front: "mailto:" for mail, nothing for the web, whose
    // text must therefore be a complete address.
    connect(this, &TLinkLabel::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl(m_scheme + this->text())); });
}

void TLinkLabel::setHover(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TLinkLabel::enterEvent(QEnterEvent *event)
{
    setHover(true);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent *event)
{
    setHover(false);
    QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // As with a button, moving off the label before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // The program's icon, as the desktop menu shows it.
    Q_INIT_RESOURCE(about);
    // The path can be found only after the resource has been registered by Q_INIT_RESOURCE, which
    // is needed when the resource is linked in from a static library.
    imgLogo->setPixmap(QIcon(QStringLiteral(":/about/corvimend.png"))
                           .pixmap(corv::ui::scaled(48), corv::ui::scaled(48)));

    lbProduct = new QLabel(QStringLiteral("Корвименд"), this);
    lbProduct->setObjectName(QStringLiteral("lbProduct"));
    QFont big = lbProduct->font();
    // Twice the dialog's own font size, so the heading follows the system's setting: 9 points
    // become 18.
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    lbProduct->setFont(big);

    lbVersion = new QLabel(this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));

    // The memo is made before its label, because the label needs it as its buddy.
    mmDataBase = memo(this, "mmDataBase");
    lbDataBase =
        corv::ui::buddyLabel(QStringLiteral("База данных:"), mmDataBase, this, "lbDataBase");
    mmOrg = memo(this, "mmOrg");
    mmOrg->setAccessibleName(QStringLiteral("Организация"));

    lbSupport = new QLabel(QStringLiteral("Поддержка:"), this);
    lbSupport->setObjectName(QStringLiteral("lbSupport"));
    lbWeb = new TLinkLabel(QString(), QString(), this);
    lbWeb->setObjectName(QStringLiteral("lbWeb"));
    lbMail = new TLinkLabel(QString(), QStringLiteral("mailto:"), this);
    lbMail->setObjectName(QStringLiteral("lbMail"));

    btnOk = new QPushButton(corv::ui::OkCaption, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *head = new QGridLayout;
    head->addWidget(imgLogo, 0, 0, 2, 1, Qt::AlignTop);
    head->addWidget(lbProduct, 0, 1);
    head->addWidget(lbVersion, 1, 1);
    head->setColumnStretch(1, 1);

    auto *support = new QGridLayout;
    support->addWidget(lbSupport, 0, 0);
    support->addWidget(lbWeb, 0, 1);
    support->addWidget(lbMail, 1, 1);
    support->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(lbDataBase);
    layout->addWidget(mmDataBase);
    layout->addWidget(mmOrg);
    layout->addLayout(support);
    // The window's size is fixed, so this stretch takes up the room left when the support lines
    // are hidden.
    layout->addStretch(1);
    layout->addLayout(buttons);

    setFixedSize(corv::ui::scaled(460, 330));
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::showEvent(QShowEvent *event)
{
    // Filled before the base class handles the event, so the box does not appear with the texts of
    // its last showing.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmAbout::FormShow()
{
    lbVersion->setText(QStringLiteral("Версия: ") + ProgramVersion);
    // The box can be shown again and the lines below are appended, so without clearing they would
    // pile up.
    mmDataBase->clear();
    mmOrg->clear();
    if (GL.Connected) {
        // The local path whatever the connection kind, as the settings name it.
        mmDataBase->appendPlainText(QStringLiteral("База данных: ") +
                                    MyApplicationOptions.LocalDBName);
        // Appended as plain text, so the angle brackets of the substitute text stay visible
        // instead of being read as a tag.
        mmOrg->appendPlainText(QStringLiteral("Организация: ") +
                               (IsBlank(GL.NameOrg)
                                    ? QStringLiteral("<название организации отсутствует>")
                                    : GL.NameOrg));
    } else {
        const QString none = QStringLiteral("<Подключение к базе данных отсутствует>");
        mmDataBase->appendPlainText(none);
        mmOrg->appendPlainText(none);
    }
    // The settings file the main window works with comes first; the default path serves when there
    // is no main window or it has no path.
    const corv::IniFile settings(frmMain && !frmMain->iniPath().isEmpty() ? frmMain->iniPath()
                                                                          : SettingsFilePath());
    // Trimmed, so that a value of spaces only counts as empty and hides its label below.
    lbWeb->setText(settings.readString(SupportSection, QStringLiteral("Web")).trimmed());
    lbMail->setText(settings.readString(SupportSection, QStringLiteral("Mail")).trimmed());
    lbWeb->setVisible(!lbWeb->text().isEmpty());
    lbMail->setVisible(!lbMail->text().isEmpty());
    // isVisibleTo asks whether the label would show together with the dialog, whatever the
    // dialog's own state is at this moment. The heading stays if at least one address does.
    lbSupport->setVisible(lbWeb->isVisibleTo(this) || lbMail->isVisibleTo(this));
    // Set at each show, so Enter or Space closes the box wherever the focus was left last time.
    btnOk->setFocus();
}
