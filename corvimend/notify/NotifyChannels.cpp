/*
 * Edits, tries out and saves the settings of two message channels, mail over SMTP and SMS through
 * an HTTP gateway. Prepare() reads the stored settings and SetSettings() puts them into the
 * controls, which from then on hold the only working copy. Settings() collects them again both for
 * OK and for the test buttons, so a test uses what is on the screen, saved or not. OK checks,
 * writes and then starts the sender with the new settings if a database is connected. The menu
 * action at the end makes a new dialog for each use.
 */
#include "NotifyChannels.h"

#include "NotifySender.h"
#include "common/MsgBox.h"
#include "core/AppError.h"
#include "db/DatabasePassword.h"
#include "help/HelpContext.h"
#include "journal/Main.h"
#include "notify/Mime.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/Rights.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace MB = corv::ui::MB;
using corv::notify::ChannelSettings;
using corv::notify::SmtpSecurity;

namespace {

// Read from the test thread as well; it never changes after start-up, so it needs no lock.
const QString TestText = QStringLiteral("Проверка уведомлений: канал настроен верно.");

// The limit also applies to setText(): a longer stored value is cut when shown, and OK writes back
// what is shown. A limit must therefore cover the longest value the setting can need.
QLineEdit *edit(const char *name, QWidget *parent, int maxLength = 200)
{
    QLineEdit *e = corv::ui::lineEdit(name, false, parent);
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

// Builds and connects the controls only; the stored values arrive with Prepare().
TfrmNotifyChannels::TfrmNotifyChannels(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNotifyChannels"));
    setWindowTitle(QStringLiteral("Каналы уведомлений"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *email = new QGroupBox(QStringLiteral("Электронная почта (SMTP)"), this);
    email->setObjectName(QStringLiteral("gbEmail"));
    chbEmailOn = new QCheckBox(QStringLiteral("Отправлять &e-mail"), email);
    chbEmailOn->setObjectName(QStringLiteral("chbEmailOn"));
    edSmtpHost = edit("edSmtpHost", email);
    edSmtpPort = new QSpinBox(email);
    edSmtpPort->setObjectName(QStringLiteral("edSmtpPort"));
    // The valid TCP ports without 0. The spin box also pulls a stored value into this range, so 0
    // would show as 1.
    edSmtpPort->setRange(1, 65535);
    // The usual port for mail submission, shown until SetSettings() puts in the stored one.
    edSmtpPort->setValue(587);
    cbSmtpSecurity = new QComboBox(email);
    cbSmtpSecurity->setObjectName(QStringLiteral("cbSmtpSecurity"));
    // The row number is cast to and from SmtpSecurity, so the entries must keep the order of its
    // values: 0 no encryption, 1 STARTTLS, 2 TLS from the start.
    cbSmtpSecurity->addItems(
        {QStringLiteral("Нет"), QStringLiteral("STARTTLS"), QStringLiteral("SSL/TLS")});
    edSmtpUser = edit("edSmtpUser", email);
    edSmtpPassword = edit("edSmtpPassword", email);
    edSmtpPassword->setEchoMode(QLineEdit::Password);
    edSmtpFrom = edit("edSmtpFrom", email, 100);
    edSmtpFromName = edit("edSmtpFromName", email, 100);
    edTestEmail = edit("edTestEmail", email, 100);
    btnTestEmail = new QPushButton(QStringLiteral("Проверить"), email);
    btnTestEmail->setObjectName(QStringLiteral("btnTestEmail"));
    // Enter in a field belongs to OK, the default button; a test runs only when its own button is
    // pressed.
    btnTestEmail->setAutoDefault(false);
    auto *emailForm = new QFormLayout(email);
    emailForm->addRow(chbEmailOn);
    emailForm->addRow(corv::ui::buddyLabel(QStringLiteral("&Сервер:"), edSmtpHost, email),
                      edSmtpHost);
    emailForm->addRow(corv::ui::buddyLabel(QStringLiteral("П&орт:"), edSmtpPort, email),
                      edSmtpPort);
    emailForm->addRow(corv::ui::buddyLabel(QStringLiteral("&Защита:"), cbSmtpSecurity, email),
                      cbSmtpSecurity);
    emailForm->addRow(corv::ui::buddyLabel(QStringLiteral("&Пользователь:"), edSmtpUser, email),
                      edSmtpUser);
    emailForm->addRow(corv::ui::buddyLabel(QStringLiteral("Паро&ль:"), edSmtpPassword, email),
                      edSmtpPassword);
    emailForm->addRow(
        corv::ui::buddyLabel(QStringLiteral("&Адрес отправителя:"), edSmtpFrom, email), edSmtpFrom);
    emailForm->addRow(
        corv::ui::buddyLabel(QStringLiteral("&Имя отправителя:"), edSmtpFromName, email),
        edSmtpFromName);
    // The test address is not part of the settings: it is neither read by Settings() nor saved.
    // The same holds for the test number below.
    auto *testEmail = new QHBoxLayout;
    testEmail->addWidget(edTestEmail, 1);
    testEmail->addWidget(btnTestEmail);
    emailForm->addRow(
        corv::ui::buddyLabel(QStringLiteral("Проверочный а&дрес:"), edTestEmail, email), testEmail);

    auto *sms = new QGroupBox(QStringLiteral("SMS через HTTP-шлюз"), this);
    sms->setObjectName(QStringLiteral("gbSms"));
    chbSmsOn = new QCheckBox(QStringLiteral("Отправлять &SMS"), sms);
    chbSmsOn->setObjectName(QStringLiteral("chbSmsOn"));
    edSmsUrl = edit("edSmsUrl", sms, 1000);
    edSmsUrl->setPlaceholderText(
        QStringLiteral("https://шлюз/send?api_id={Токен}&to={Телефон}&msg={Текст}"));
    cbSmsMethod = new QComboBox(sms);
    cbSmsMethod->setObjectName(QStringLiteral("cbSmsMethod"));
    // SetSettings() picks the method by row, 0 or 1, while Settings() takes the text, so both the
    // order and the wording matter.
    cbSmsMethod->addItems({QStringLiteral("GET"), QStringLiteral("POST")});
    edSmsBody = edit("edSmsBody", sms, 1000);
    edSmsHeaders = new QPlainTextEdit(sms);
    edSmsHeaders->setObjectName(QStringLiteral("edSmsHeaders"));
    // Otherwise Tab would insert a tab character and the keyboard could not leave the field.
    edSmsHeaders->setTabChangesFocus(true);
    edSmsHeaders->setFixedHeight(corv::ui::scaled(56));
    edSmsHeaders->setPlaceholderText(QStringLiteral("Content-Type: application/json"));
    edSmsSuccess = edit("edSmsSuccess", sms, 200);
    edSmsToken = edit("edSmsToken", sms, 500);
    edSmsToken->setEchoMode(QLineEdit::Password);
    edTestPhone = edit("edTestPhone", sms, 30);
    btnTestSms = new QPushButton(QStringLiteral("Проверить"), sms);
    btnTestSms->setObjectName(QStringLiteral("btnTestSms"));
    btnTestSms->setAutoDefault(false);
    auto *hint = new QLabel(
        QStringLiteral("В адресе, теле и заголовках: {Телефон}, {Текст}, {Токен}. Тело с "
                       "заголовком Content-Type: …json получает значения в виде JSON, иначе — "
                       "как поля формы. Признак успеха — регулярное выражение для ответа шлюза."),
        sms);
    hint->setObjectName(QStringLiteral("lblSmsHint"));
    hint->setWordWrap(true);
    auto *smsForm = new QFormLayout(sms);
    smsForm->addRow(chbSmsOn);
    smsForm->addRow(corv::ui::buddyLabel(QStringLiteral("Ад&рес запроса:"), edSmsUrl, sms),
                    edSmsUrl);
    smsForm->addRow(corv::ui::buddyLabel(QStringLiteral("&Метод:"), cbSmsMethod, sms), cbSmsMethod);
    smsForm->addRow(corv::ui::buddyLabel(QStringLiteral("&Тело запроса:"), edSmsBody, sms),
                    edSmsBody);
    smsForm->addRow(corv::ui::buddyLabel(QStringLiteral("&Заголовки:"), edSmsHeaders, sms),
                    edSmsHeaders);
    smsForm->addRow(corv::ui::buddyLabel(QStringLiteral("Приз&нак успеха:"), edSmsSuccess, sms),
                    edSmsSuccess);
    smsForm->addRow(corv::ui::buddyLabel(QStringLiteral("То&кен:"), edSmsToken, sms), edSmsToken);
    auto *testPhone = new QHBoxLayout;
    testPhone->addWidget(edTestPhone, 1);
    testPhone->addWidget(btnTestSms);
    smsForm->addRow(corv::ui::buddyLabel(QStringLiteral("Проверочный &номер:"), edTestPhone, sms),
                    testPhone);
    smsForm->addRow(hint);

    btnOk = new QPushButton(corv::ui::OkCaption, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter in a one-line field presses OK; in the headers field it starts a new line.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(corv::ui::HelpCaption);
    BitBtn1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BitBtn1->setToolTip(QStringLiteral("Справка"));
    BitBtn1->setAccessibleName(QStringLiteral("Справка"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *columns = new QHBoxLayout;
    columns->addWidget(email, 1);
    columns->addWidget(sms, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    setMinimumWidth(corv::ui::scaled(900));

    connect(btnOk, &QPushButton::clicked, this, corv::ui::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // One handler serves both the help key and the help button, so they open the same page.
    const auto showHelp =
        corv::ui::guarded([this] { HelpContext(this, QStringLiteral("_notify_channels.htm")); });
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, showHelp);
    connect(BitBtn1, &QToolButton::clicked, this, showHelp);
    connect(btnTestEmail, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnTestEmailClick(); }));
    connect(btnTestSms, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnTestSmsClick(); }));
}

// Both paths are kept, because OK writes to the same two files that are read here. An empty
// secrets path stands for the file that holds the database password.
void TfrmNotifyChannels::Prepare(const QString &iniPath, const QString &secretsPath)
{
    m_iniPath = iniPath;
    m_secretsPath = secretsPath.isEmpty() ? corv::db::databasePasswordFilePath() : secretsPath;
    SetSettings(corv::notify::readChannelSettings(m_iniPath, m_secretsPath));
    chbEmailOn->setFocus();
}

// The counterpart of Settings(), field by field. Settings() starts from a new object, so a field
// left out of either method would be saved with its default over the stored value.
void TfrmNotifyChannels::SetSettings(const ChannelSettings &s)
{
    chbEmailOn->setChecked(s.emailOn);
    edSmtpHost->setText(s.smtp.host);
    edSmtpPort->setValue(s.smtp.port);
    cbSmtpSecurity->setCurrentIndex(int(s.smtp.security));
    edSmtpUser->setText(s.smtp.user);
    edSmtpPassword->setText(s.smtp.password);
    edSmtpFrom->setText(s.smtp.fromAddress);
    edSmtpFromName->setText(s.smtp.fromName);
    chbSmsOn->setChecked(s.smsOn);
    edSmsUrl->setText(s.gateway.urlTemplate);
    // Letter case does not matter: "post" selects row 1. Any other method, an empty one included,
    // shows as GET and is saved as GET.
    cbSmsMethod->setCurrentIndex(
        s.gateway.method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    edSmsBody->setText(s.gateway.bodyTemplate);
    edSmsHeaders->setPlainText(s.gateway.headers.join(QLatin1Char('\n')));
    edSmsSuccess->setText(s.gateway.successPattern);
    edSmsToken->setText(s.gateway.token);
}

// Collects the values without judging them; btnOkClick() does the checks before saving.
ChannelSettings TfrmNotifyChannels::Settings() const
{
    ChannelSettings s;
    s.emailOn = chbEmailOn->isChecked();
    s.smtp.host = edSmtpHost->text().trimmed();
    s.smtp.port = edSmtpPort->value();
    s.smtp.security = SmtpSecurity(cbSmtpSecurity->currentIndex());
    s.smtp.user = edSmtpUser->text().trimmed();
    // Taken as typed, without trimming, because a blank can be part of a password. The body, the
    // success pattern and the token are treated the same way.
    s.smtp.password = edSmtpPassword->text();
    s.smtp.fromAddress = edSmtpFrom->text().trimmed();
    s.smtp.fromName = edSmtpFromName->text().trimmed();
    s.smsOn = chbSmsOn->isChecked();
    s.gateway.urlTemplate = edSmsUrl->text().trimmed();
    s.gateway.method = cbSmsMethod->currentText();
    s.gateway.bodyTemplate = edSmsBody->text();
    // One header per line. Blank lines are dropped, so an empty line between two headers or a last
    // Enter adds nothing to the count that OK checks.
    for (const QString &line : edSmsHeaders->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            s.gateway.headers << line.trimmed();
    s.gateway.successPattern = edSmsSuccess->text();
    s.gateway.token = edSmsToken->text();
    return s;
}

// The checks come before the first write, so a refusal leaves the files as they were and the
// dialog open at the field concerned.
void TfrmNotifyChannels::btnOkClick()
{
    const ChannelSettings s = Settings();
    // The sender address is required only while mail is switched on; unfinished mail settings can
    // be saved with the channel off.
    if (s.emailOn && !corv::notify::isMailAddress(s.smtp.fromAddress)) {
        MsgBox(QStringLiteral("Укажите адрес отправителя, например shop@example.ru."),
               MB::IconWarning);
        edSmtpFrom->setFocus();
        return;
    }
    // Five headers pass and six are refused, even while SMS is switched off.
    if (s.gateway.headers.size() > 5) {
        MsgBox(QStringLiteral("Заголовков запроса может быть не больше пяти."), MB::IconWarning);
        edSmsHeaders->setFocus();
        return;
    }
    // The sender is given the path of the settings file, not these values, so the file has to be
    // written first. If writing throws, the sender is not started and the dialog is not accepted.
    corv::notify::writeChannelSettings(m_iniPath, m_secretsPath, s);
    // Without a connected database the settings are only saved.
    if (frmMain && DM && GL.Connected)
        notify::StartSender(frmMain, DM->xConnection, m_iniPath);
    accept();
}

void TfrmNotifyChannels::btnTestEmailClick()
{
    runTest(true);
}

void TfrmNotifyChannels::btnTestSmsClick()
{
    runTest(false);
}

// Sends one test message over the chosen channel and tells the outcome. The check box that
// switches the channel on is not consulted, so a channel can be tried before it is put to use.
void TfrmNotifyChannels::runTest(bool email)
{
    const ChannelSettings s = Settings();
    const QString to = (email ? edTestEmail : edTestPhone)->text().trimmed();
    if (to.isEmpty()) {
        MsgBox(email ? QStringLiteral("Укажите адрес, на который отправить проверочное письмо.")
                     : QStringLiteral("Укажите номер, на который отправить проверочное SMS."),
               MB::IconWarning);
        (email ? edTestEmail : edTestPhone)->setFocus();
        return;
    }
    // The transfer runs on a thread; the window waits without blocking the event loop.
    auto result = std::make_shared<corv::notify::SendResult>();
    // The thread works on copies of the settings and the recipient and touches no widget. The
    // result is shared, but this side reads it only after wait(), so the two never use it at once.
    QThread *thread = QThread::create([s, to, email, result] {
        *result = email ? corv::notify::sendMail(s.smtp, to, QStringLiteral("Проверка уведомлений"),
                                                 TestText)
                        : corv::notify::sendSms(s.gateway, to, TestText);
    });
    QEventLoop loop;
    // The loop lives in this thread, so quit() arrives as a queued event. Even a transfer that
    // ends before exec() starts is not missed: the waiting event then ends the loop at once.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    // The event loop goes on delivering clicks and keys; the disabled controls keep a second test
    // or OK from starting meanwhile.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    thread->start();
    loop.exec();
    // finished is emitted shortly before the thread has really ended, and a QThread must not be
    // deleted while it runs.
    thread->wait();
    delete thread;
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // An empty string reports success. It is emitted before the message box opens, so a listener
    // does not wait for the operator to close the box.
    emit testFinished(result->ok ? QString() : result->error);
    if (result->ok)
        MsgBox(email ? QStringLiteral("Проверочное письмо отправлено.")
                     : QStringLiteral("Проверочное SMS принято шлюзом."),
               MB::IconInformation);
    else
        MsgBox(result->error, MB::IconError);
}

void WireNotifyChannels(TfrmMain &main)
{
    // The main window owns the action, and the menu only shows it.
    auto *action = new QAction(QStringLiteral("Каналы уведомлений..."), &main);
    action->setObjectName(QStringLiteral("acNotifyChannels"));
    action->setStatusTip(QStringLiteral("Каналы уведомлений"));
    main.miOptions->addAction(action);
    auto allowed = [] { return GL.Connected && IsAdministrator(GL); };
    // The connection and the user can change during the run, so the right is worked out each time
    // the menu opens.
    QObject::connect(main.miOptions, &QMenu::aboutToShow, action,
                     [action, allowed] { action->setEnabled(allowed()); });
    QObject::connect(action, &QAction::triggered, &main, corv::ui::guarded([&main, allowed] {
                         // The enabled state dates from the last opening of the menu, and an
                         // action can also be triggered without it, so the right is checked again
                         // here.
                         if (!allowed())
                             throw corv::AppError(
                                 QStringLiteral("Каналы уведомлений настраивает администратор."));
                         // The dialog lives for this one call and reads the files afresh, so
                         // values given up with Cancel do not come back at the next opening.
                         TfrmNotifyChannels dialog(&main);
                         dialog.Prepare(main.iniPath());
                         dialog.exec();
                     }));
}
