/*
 * Builds the program settings dialog and moves the connection choice between the settings file,
 * the controls and the global MyApplicationOptions; the direct printing choice goes between the
 * file and its check box only. ReadSettings runs at construction and at each showing, from file to
 * controls and then, through UpdateVariables, on to the options. btnOkClick goes the other way,
 * writing the file before the options. The port has no control and travels through
 * MyApplicationOptions.Port, so Ok relies on an earlier ReadSettings. Cancel writes nothing, and
 * the next showing reads the file afresh.
 */
#include "Options.h"

#include "OptionsRules.h"
#include "core/Settings.h"
#include "help/HelpContext.h"
#include "journal/Main.h"
#include "session/Global.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using corv::ui::guarded;

TfrmOptions *frmOptions = nullptr;

namespace {

const QString DBFilter = QStringLiteral("База данных (*.fdb)");

} // namespace

// The path is settled once: the argument, else the main window's when frmMain exists, else
// SettingsFilePath(). Later reads and writes of this dialog all use m_iniPath, even if the main
// window appears afterwards.
TfrmOptions::TfrmOptions(const QString &iniPath, QWidget *parent)
    : QDialog(parent), m_iniPath(!iniPath.isEmpty() ? iniPath
                                 : frmMain          ? frmMain->iniPath()
                                                    : SettingsFilePath())
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tshDB = new QWidget;
    tshDB->setObjectName(QStringLiteral("tshDB"));
    PageControl1->addTab(tshDB, QStringLiteral("Подключение"));

    rbLocalConnect = new QRadioButton(QStringLiteral("Локальное"), tshDB);
    rbLocalConnect->setObjectName(QStringLiteral("rbLocalConnect"));
    edLocalDBName = corv::ui::lineEdit("edLocalDBName", false, tshDB);
    edLocalDBName->setMinimumWidth(corv::ui::scaled(320));
    btnSelectDB = new QPushButton(QStringLiteral("..."), tshDB);
    btnSelectDB->setObjectName(QStringLiteral("btnSelectDB"));
    btnSelectDB->setToolTip(QStringLiteral("Выбрать файл базы данных"));
    btnSelectDB->setAccessibleName(QStringLiteral("Выбрать файл базы данных"));
    btnSelectDB->setAutoDefault(false);
    // Measured in the button's own font, one dot wider than the caption plus 16 pixels, so the
    // button stays small but grows with the font.
    btnSelectDB->setFixedWidth(
        btnSelectDB->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    rbRemoteLANConnect = new QRadioButton(QStringLiteral("По сети"), tshDB);
    rbRemoteLANConnect->setObjectName(QStringLiteral("rbRemoteLANConnect"));
    edRemoteLANServer = corv::ui::lineEdit("edRemoteLANServer", false, tshDB);
    edRemoteLANFilename = corv::ui::lineEdit("edRemoteLANFilename", false, tshDB);

    auto *grid = new QGridLayout(tshDB);
    // Column 0 serves as an indent: the radio buttons start in it and span the row, while the
    // labels and fields start in column 1 under the choice they belong to.
    grid->setColumnMinimumWidth(0, corv::ui::scaled(20));
    grid->addWidget(rbLocalConnect, 0, 0, 1, 3);
    grid->addWidget(corv::ui::buddyLabel(QStringLiteral("Файл базы данных"), edLocalDBName, tshDB),
                    1, 1);
    auto *localRow = new QHBoxLayout;
    localRow->addWidget(edLocalDBName, 1);
    localRow->addWidget(btnSelectDB);
    grid->addLayout(localRow, 2, 1, 1, 2);
    grid->addWidget(rbRemoteLANConnect, 3, 0, 1, 3);
    grid->addWidget(corv::ui::buddyLabel(QStringLiteral("Сервер"), edRemoteLANServer, tshDB), 4, 1);
    grid->addWidget(edRemoteLANServer, 5, 1, 1, 2);
    grid->addWidget(corv::ui::buddyLabel(QStringLiteral("Файл базы данных на сервере"),
                                         edRemoteLANFilename, tshDB),
                    6, 1);
    grid->addWidget(edRemoteLANFilename, 7, 1, 1, 2);
    // The empty row below the last field takes the spare height, which keeps the fields together
    // at the top.
    grid->setRowStretch(8, 1);

    tshPrint = new QWidget;
    tshPrint->setObjectName(QStringLiteral("tshPrint"));
    PageControl1->addTab(tshPrint, QStringLiteral("Печать"));
    chkDirectPrint = new QCheckBox(
        QStringLiteral("Печатать квитанцию сразу на принтер по умолчанию, без просмотра"),
        tshPrint);
    chkDirectPrint->setObjectName(QStringLiteral("chkDirectPrint"));
    auto *printLayout = new QVBoxLayout(tshPrint);
    printLayout->addWidget(chkDirectPrint);
    printLayout->addStretch(1);

    // The style's help icon draws as an unrelated picture on some platforms: a plain "?".
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(corv::ui::HelpCaption);
    BitBtn1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BitBtn1->setToolTip(QStringLiteral("Справка"));
    BitBtn1->setAccessibleName(QStringLiteral("Справка"));
    btnOk = new QPushButton(corv::ui::OkCaption, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter presses Ok. Push buttons in a QDialog are auto-default, and a focused one would take
    // Enter over, which is why the file button and Cancel have that switched off.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    // Holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // setTabOrder links only widgets of the same window; the fields belong to this one since tshDB
    // was added to PageControl1.
    setTabOrder(rbLocalConnect, edLocalDBName);
    setTabOrder(edLocalDBName, btnSelectDB);
    setTabOrder(btnSelectDB, rbRemoteLANConnect);
    setTabOrder(rbRemoteLANConnect, edRemoteLANServer);
    setTabOrder(edRemoteLANServer, edRemoteLANFilename);
    setTabOrder(edRemoteLANFilename, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, BitBtn1);

    // A cancelled file dialog returns an empty string, which btnSelectDBClick takes as "no
    // choice". A replacement must keep to that.
    ChooseFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Файл базы данных"), QString(),
                                            DBFilter);
    };

    // Ok can throw, for example AppError from StoreConnectChoice, and Qt does not support
    // exceptions leaving a slot; a new handler that may throw needs the same wrapper.
    connect(btnOk, &QPushButton::clicked, this, guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelectDB, &QPushButton::clicked, this, guarded([this] { btnSelectDBClick(); }));
    connect(BitBtn1, &QToolButton::clicked, this,
            guarded([this] { HelpContext(this, QStringLiteral("_options_db.htm")); }));

    // The connection options of the run come from here (the program reads them at start).
    ReadSettings();
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::showEvent(QShowEvent *event)
{
    // Another program or a hand edit may have changed the file since the last showing.
    ReadSettings();
    QDialog::showEvent(event);
}

void TfrmOptions::ReadSettings()
{
    const ConnectChoice c = ReadConnectChoice(m_iniPath);
    // Both buttons have the parent tshDB, so checking one unchecks the other. A kind of 0 checks
    // neither.
    if (c.kind == 1)
        rbLocalConnect->setChecked(true);
    else if (c.kind == 2)
        rbRemoteLANConnect->setChecked(true);
    edLocalDBName->setText(c.localDBName);
    edRemoteLANServer->setText(c.server);
    edRemoteLANFilename->setText(c.serverDBName);
    // Set directly, because no control holds the port and ApplyConnectChoice does not copy it;
    // btnOkClick picks it up from here.
    MyApplicationOptions.Port = c.port;
    MyApplicationOptions.ShowHintMes = corv::readShowHintMes(m_iniPath);
    chkDirectPrint->setChecked(corv::readDirectPrint(m_iniPath));
    // Has to follow the setText calls: it reads the controls, and run earlier it would copy their
    // previous texts into the options.
    UpdateVariables();
}

void TfrmOptions::WriteShowHintMes()
{
    corv::writeShowHintMes(m_iniPath, MyApplicationOptions.ShowHintMes);
}

// The 0 for "neither checked" is treated differently by its two receivers: StoreConnectChoice
// writes it to the file, ApplyConnectChoice skips it and the options keep their kind.
int TfrmOptions::chosenKind() const
{
    if (rbRemoteLANConnect->isChecked())
        return 2;
    return rbLocalConnect->isChecked() ? 1 : 0;
}

// The port of `c` stays at the struct's default here, which has no effect because
// ApplyConnectChoice does not read it.
void TfrmOptions::UpdateVariables()
{
    ConnectChoice c;
    c.kind = chosenKind();
    c.localDBName = edLocalDBName->text();
    c.server = edRemoteLANServer->text();
    c.serverDBName = edRemoteLANFilename->text();
    ApplyConnectChoice(MyApplicationOptions, c);
}

void TfrmOptions::btnOkClick()
{
    ConnectChoice c;
    c.kind = chosenKind();
    c.localDBName = edLocalDBName->text();
    c.server = edRemoteLANServer->text();
    c.serverDBName = edRemoteLANFilename->text();
    // Without this line the struct's default "3052" would replace whatever port the file had.
    c.port = MyApplicationOptions.Port;
    // The file comes first: if writing throws, the lines below do not run, so the options keep
    // their values and the dialog is not accepted.
    StoreConnectChoice(m_iniPath, c);
    // Only a change is written: the file keeps no key the workshop never set.
    if (chkDirectPrint->isChecked() != corv::readDirectPrint(m_iniPath))
        corv::writeDirectPrint(m_iniPath, chkDirectPrint->isChecked());
    UpdateVariables();
    accept();
}

void TfrmOptions::btnSelectDBClick()
{
    // An unset chooser counts as a cancelled one, and the field keeps its text. A chosen path goes
    // into the field only; the file and the options get it at Ok.
    const QString path = ChooseFile ? ChooseFile(this) : QString();
    if (!path.isEmpty())
        edLocalDBName->setText(path);
}
