/*
 * Drives the converter's main window against a Firebird server started for the run, once through
 * each of the two remote connection kinds. The set-up slot makes the global dialogs and the
 * message recorder first, because the window's buttons work through them. The test then builds a
 * 1.0.0 database on the server, is refused with a wrong password, converts four steps in one
 * session and the remaining four in the next. The second session starts from the version the first
 * one left, so the two halves cannot be swapped or run apart.
 */
#include "ChangePassword.h"
#include "ConvertFixture.h"
#include "Error.h"
#include "FirebirdServer.h"
#include "Main.h"
#include "Script.h"
#include "support/TestSupport.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace corv::db;
using namespace basemover;

/** The network and internet connection kinds against a real server on a loopback port. */
class tst_ServerMain : public QObject
{
    Q_OBJECT
private:
    MessageBoxRecorder m_rec;

    void setPassword(TfrmMain &w, QPushButton *button, const QString &password)
    {
        // Queued before the click, because a zero timer fires only when an event loop runs: here
        // the loop of the dialog the click opens. Queued after the click it would come too late to
        // fill in a dialog that blocks.
        QTimer::singleShot(0, [password] {
            frmChangePassword->edPassword->setText(password);
            frmChangePassword->accept();
        });
        button->click();
    }

private slots:
    void initTestCase()
    {
        m_rec.recordErrors = false;
        m_rec.install();
        frmChangePassword = new TfrmChangePassword;
        frmScript = new TfrmScript;
        frmError = new TfrmError;
    }

    void convertsOverTheServer()
    {
        if (!FirebirdServer::available())
            QSKIP("The Firebird server (package firebird3.0-server) is not installed.");
        const QString password = QStringLiteral("Srv-test-7");
        FirebirdServer server;
        QVERIFY2(server.start(password), qPrintable(server.why()));

        const QString path = server.filePath(QStringLiteral("remote.fdb"));
        {
            // The inner scope destroys the set-up connection before the window connects to the
            // same database.
            ConnectParams p;
            p.database = server.address(path);
            p.password = password;
            Connection::createDatabase(p);
            Connection db;
            db.open(p);
            executeScript(db,
                          fixture::readText(fixture::schemaPath(QStringLiteral("cm_1.0.0.sql"))));
            executeScript(db, QString::fromUtf8(fixture::BaseData));
        }

        // The window takes this empty folder as the program's own, so the backups listed at the
        // end can only come from this run.
        QTemporaryDir exeDir;
        TfrmMain w(exeDir.path());
        w.show();

        // A wrong password is refused by the server.
        w.rbRemote->click();
        w.edRemoteServer->setText(server.host());
        w.edRemoteFilename->setText(path);
        w.edRemoteLogin->setText(QStringLiteral("SYSDBA"));
        setPassword(w, w.btnPasChange, QStringLiteral("wrong"));
        // Emptied so that the single box expected below is the one from this attempt.
        m_rec.boxes.clear();
        w.btnConnect->click();
        QVERIFY(!w.connected());
        // Named in Russian, the server's words in the details of the box.
        const QString refused =
            QStringLiteral("Сервер базы данных не принял имя пользователя или пароль.");
        QCOMPARE(w.memConInfo->toPlainText().split(u'\n').mid(0, 2),
                 QStringList({QStringLiteral("Подключение не удалось установить..."), refused}));
        QCOMPARE(m_rec.texts().size(), 1);
        QVERIFY(m_rec.texts()[0].startsWith(refused));

        // The network kind converts the first half.
        setPassword(w, w.btnPasChange, password);
        w.btnConnect->click();
        QVERIFY(w.connected());
        QCOMPARE(w.memConInfo->toPlainText(),
                 QStringLiteral("Подключение прошло успешно...\nВерсия: CM_1.0.0"));
        // Four of the eight steps: 1.0.0 to 1.0.0A, 1.1.0, 1.1.1 and 1.1.2. The label then offers
        // the fifth.
        for (int i = 0; i < 4; ++i)
            w.btnGo->click();
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Версия CM_1.1.2 ---> Версия CM_1.1.3"));
        w.btnDisconnect->click();

        // The internet kind, with its own fields and password, the rest.
        w.rbRemoteInt->click();
        w.edRemoteIntServer->setText(server.host());
        w.edRemoteIntFilename->setText(path);
        w.edRemoteIntLogin->setText(QStringLiteral("SYSDBA"));
        setPassword(w, w.btnPasIntChange, password);
        w.btnConnect->click();
        QVERIFY(w.connected());
        // The other four steps, from 1.1.2 through 1.1.3, 1.1.4 and 1.1.5 to 1.1.6, after which no
        // step is left to offer.
        for (int i = 0; i < 4; ++i)
            w.btnGo->click();
        QCOMPARE(w.lbConvType->text(),
                 QStringLiteral("<Это последняя версия БД. Конвертация закончена>"));
        w.btnDisconnect->click();

        // Each session began with a backup of the server's database, brought to this machine
        // (the converter's folder), named by the version it started from.
        QStringList backups =
            QDir(exeDir.path()).entryList({QStringLiteral("remote_CM_*.fbk")}, QDir::Files);
        // Cuts the name from the underscore before a four-digit year, leaving the stem and the
        // version. The list is sorted by name, QDir's default, so the order of the two is fixed.
        backups.replaceInStrings(QRegularExpression(QStringLiteral("_\\d{4}-.*")), QString());
        QCOMPARE(backups, (QStringList{QStringLiteral("remote_CM_1.0.0"),
                                       QStringLiteral("remote_CM_1.1.2")}));
    }
};

CORV_TEST_MAIN(tst_ServerMain)
#include "tst_servermain.moc"
