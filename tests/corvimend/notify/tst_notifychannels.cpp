/*
 * Tests the dialog that sets up the e-mail and SMS channels, from its fields to the two files it
 * writes and the test messages it sends. fill() enters the same settings for both tests, with
 * ports that the second one takes from loopback servers, so no message leaves the machine. A timer
 * closes message boxes and records their texts, which lets a click that ends in a box run through
 * unattended.
 */
#include "lib/notify/LoopbackServers.h"
#include "notify/NotifyChannels.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Two distinct texts that occur nowhere else in the settings, so finding one in a file or a
// message means that the secret itself got there.
const QString Password = QStringLiteral("Smtp-Pa55-771");
const QString Token = QStringLiteral("Gw-T0ken-993");

// A file that cannot be opened reads as empty, so a check that it contains something fails.
QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestNotifyChannels : public QObject
{
    Q_OBJECT

    QStringList m_boxes;
    // Runs all through the tests. A modal box has its own event loop, in which the timer goes on
    // firing.
    QTimer m_closer;

    static void fill(TfrmNotifyChannels &d, quint16 smtpPort, quint16 gatewayPort)
    {
        d.chbEmailOn->setChecked(true);
        d.edSmtpHost->setText(QStringLiteral("127.0.0.1"));
        d.edSmtpPort->setValue(smtpPort);
        d.cbSmtpSecurity->setCurrentIndex(0);
        d.edSmtpUser->setText(QStringLiteral("shop"));
        d.edSmtpPassword->setText(Password);
        d.edSmtpFrom->setText(QStringLiteral("shop@kabluchok.ru"));
        d.chbSmsOn->setChecked(true);
        // arg() puts in the port only; the names in braces stay in the setting and are replaced
        // when a message is sent.
        d.edSmsUrl->setText(
            QStringLiteral("http://127.0.0.1:%1/sms?key={Токен}&to={Телефон}&msg={Текст}")
                .arg(gatewayPort));
        // The empty line and the final line break are there on purpose: Settings() has to return
        // just the two headers.
        d.edSmsHeaders->setPlainText(QStringLiteral("X-Shop: 1\n\nX-Key: {Токен}\n"));
        d.edSmsSuccess->setText(QStringLiteral("\"OK\""));
        d.edSmsToken->setText(Token);
    }

private slots:
    void initTestCase()
    {
        // Message boxes are closed as they come, their texts kept.
        connect(&m_closer, &QTimer::timeout, this, [this] {
            // Only a message box is closed; any other modal window is left alone.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                m_boxes << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        m_closer.start(20);
    }

    /** OK writes the secrets to database.conf only; the dialog shows them as password fields. */
    void secretsGoToDatabaseConf()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Corvimend.ini"));
        const QString conf = dir.filePath(QStringLiteral("database.conf"));
        {
            // The first dialog is gone at the end of this block, so the second one below can know
            // the values from the files only.
            TfrmNotifyChannels d;
            d.Prepare(ini, conf);
            fill(d, 2525, 8080);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        const QByteArray iniText = fileText(ini);
        // Shows that the settings were written at all. On an empty file the next check, that no
        // secret is in it, would mean nothing.
        QVERIFY(iniText.contains("127.0.0.1"));
        QVERIFY(!iniText.contains(Password.toUtf8()) && !iniText.contains(Token.toUtf8()));
        const QByteArray confText = fileText(conf);
        QVERIFY(confText.contains(Password.toUtf8()) && confText.contains(Token.toUtf8()));

        TfrmNotifyChannels d;
        d.Prepare(ini, conf);
        QCOMPARE(d.edSmtpPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(d.edSmsToken->echoMode(), QLineEdit::Password);
        QCOMPARE(d.edSmtpPassword->text(), Password);
        QCOMPARE(d.edSmsToken->text(), Token);
        QCOMPARE(d.edSmtpPort->value(), 2525);
        QCOMPARE(d.Settings().gateway.headers,
                 (QStringList{QStringLiteral("X-Shop: 1"), QStringLiteral("X-Key: {Токен}")}));
    }

    /** "Проверить" sends a test message through each channel and tells how it went; a
     *  refusal's reason hides the token. */
    void testButtons()
    {
        QTemporaryDir dir;
        LoopbackSmtp smtp;
        LoopbackGateway gw;
        // The servers listen first, because fill() needs the ports they were given.
        QVERIFY(smtp.listen() && gw.listen());
        TfrmNotifyChannels d;
        d.Prepare(dir.filePath(QStringLiteral("Corvimend.ini")),
                  dir.filePath(QStringLiteral("database.conf")));
        fill(d, smtp.port(), gw.port());
        d.show();
        savePicture(&d, QStringLiteral("TfrmNotifyChannels.png"));
        // Created before the click, so that the signal cannot be missed.
        QSignalSpy finished(&d, &TfrmNotifyChannels::testFinished);

        d.edTestEmail->setText(QStringLiteral("owner@example.org"));
        QTest::mouseClick(d.btnTestEmail, Qt::LeftButton);
        // The message goes out while the event loop runs, so the result is waited for. An empty
        // text in the signal means success.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toString(), QString());
        QCOMPARE(smtp.mails.size(), 1);
        QCOMPARE(smtp.mails[0].password, Password.toUtf8());
        // The box may come after the signal, and value(0) gives an empty text until the timer has
        // recorded it.
        QTRY_COMPARE(m_boxes.value(0), QStringLiteral("Проверочное письмо отправлено."));

        gw.status = 401;
        // The gateway repeats the token in its refusal, so the checks below fail if its answer is
        // shown as received.
        gw.answer = "wrong key " + Token.toUtf8();
        d.edTestPhone->setText(QStringLiteral("+7 912 345-67-89"));
        QTest::mouseClick(d.btnTestSms, Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 2);
        const QString error = finished[1][0].toString();
        QVERIFY2(error.startsWith(QStringLiteral("Шлюз SMS отказал: HTTP 401")), qPrintable(error));
        QVERIFY(!error.contains(Token));
        QCOMPARE(gw.requests.size(), 1);
        // The header was entered with the placeholder, and the gateway must get the token in its
        // place.
        QCOMPARE(gw.requests[0].headers.value("x-key"), Token.toUtf8());
        QTRY_COMPARE(m_boxes.size(), 2);
        QVERIFY(!m_boxes[1].contains(Token));
        // The dialog must be usable again after a refused test.
        QVERIFY(d.isEnabled());
    }
};

CORV_TEST_MAIN(TestNotifyChannels)
#include "tst_notifychannels.moc"
