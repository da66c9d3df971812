#include "ChangePassword.h"
#include "ConvertFixture.h"
#include "Error.h"
#include "Main.h"
#include "PasswordScrambler.h"
#include "Script.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace corv::db;

namespace {

struct Box
{
    QString title, text;
    int flags;
};

void writeIni(const QString &dir, const QByteArray &body)
{
    QFile f(dir + QStringLiteral("/Corvimend.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Database]\r\n" + body);
}

/** Runs action on the next modal dialog that shows up while trigger() runs. */
void whenShown(QWidget *dialog, const std::function<void()> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, dialog, action] {
        if (dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action();
        }
    });
    timer->start();
}

} // namespace

class tst_Main : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    QList<Box> boxes;
    std::unique_ptr<TfrmScript> script;
    std::unique_ptr<TfrmError> error;
    std::unique_ptr<TfrmChangePassword> changePassword;

    QString db(const char *name) { return dir.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        corv::ui::setMessageBoxHook([this](const QString &t, const QString &x, int f) {
            boxes << Box{t, x, f};
            return corv::ui::MB::ResultOk;
        });
        script = std::make_unique<TfrmScript>();
        error = std::make_unique<TfrmError>();
        changePassword = std::make_unique<TfrmChangePassword>();
        frmScript = script.get();
        frmError = error.get();
        frmChangePassword = changePassword.get();
    }
    void init() { boxes.clear(); }

    void startsWithoutSettings()
    {
        QTemporaryDir empty;
        TfrmMain w(empty.path());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Corvimend Конвертор базы данных"));
        QVERIFY(w.rbLocal->isChecked());
        QVERIFY(w.PanelLocal->isVisible());
        QVERIFY(!w.PanelRemote->isVisible() && !w.PanelRemoteInt->isVisible());
        QVERIFY(w.edLocalFilename->text().isEmpty());
        QVERIFY(w.edRemotePassword->text().isEmpty());
        QVERIFY(w.lbConvType->text().isEmpty());
        QVERIFY(!w.btnGo->isEnabled() && !w.btnScript->isEnabled());

        // Choosing a kind shows its panel only.
        w.rbRemoteInt->click();
        QVERIFY(w.PanelRemoteInt->isVisible() && !w.PanelLocal->isVisible());
        w.rbRemote->click();
        QVERIFY(w.PanelRemote->isVisible() && !w.PanelRemoteInt->isVisible());
    }

    void readsItsSettings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("checked");
        QTest::newRow("network") << 2 << "rbRemote";
        QTest::newRow("internet") << 3 << "rbRemoteInt";
        QTest::newRow("other value keeps local") << 7 << "rbLocal";
    }
    void readsItsSettings()
    {
        QFETCH(int, kind);
        QFETCH(QString, checked);
        QTemporaryDir d;
        writeIni(d.path(), "DB_ConnectKind=3\r\nDB_KonnectKind=" + QByteArray::number(kind) +
                               "\r\nDB_Server=srv\r\nDB_ServerDBName=/db/a.fdb\r\n"
                               "DB_RemoteLogin=SYSDBA\r\nDB_RemotePassword=" +
                               EncodePassword(QStringLiteral("секрет")).toLatin1() +
                               "\r\nDB_IntServer=host.example\r\nDB_IntRemoteLogin=web\r\n"
                               "DB_IntRemotePassword=" +
                               EncodePassword(QStringLiteral("pw")).toLatin1() + "\r\n");
        TfrmMain w(d.path());
        w.show();
        QVERIFY(w.findChild<QRadioButton *>(checked)->isChecked());
        QCOMPARE(w.edRemoteServer->text(), QStringLiteral("srv"));
        QCOMPARE(w.edRemoteFilename->text(), QStringLiteral("/db/a.fdb"));
        QCOMPARE(w.edRemoteLogin->text(), QStringLiteral("SYSDBA"));
        QCOMPARE(w.NetPassword(), QStringLiteral("секрет"));
        QCOMPARE(w.edRemotePassword->text(), QStringLiteral("******"));
        QCOMPARE(w.edRemoteIntServer->text(), QStringLiteral("host.example"));
        QCOMPARE(w.edRemoteIntLogin->text(), QStringLiteral("web"));
        QCOMPARE(w.IntPassword(), QStringLiteral("pw"));
        QCOMPARE(w.edRemoteIntPassword->text(), QStringLiteral("**"));

        // A new password lives in memory only.
        whenShown(frmChangePassword, [] {
            QVERIFY(frmChangePassword->edPassword->text().isEmpty());
            frmChangePassword->edPassword->setText(QStringLiteral("новый1"));
            frmChangePassword->accept();
        });
        w.btnPasChange->click();
        QCOMPARE(w.NetPassword(), QStringLiteral("новый1"));
        QCOMPARE(w.edRemotePassword->text(), QStringLiteral("******"));
        whenShown(frmChangePassword, [] {
            frmChangePassword->edPassword->setText(QStringLiteral("x"));
            frmChangePassword->reject();
        });
        w.btnPasIntChange->click();
        QCOMPARE(w.IntPassword(), QStringLiteral("pw"));
        // The settings file is read, never written.
        QFile ini(d.filePath(QStringLiteral("Corvimend.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("новый1"));
    }

    void refusedLocalFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << ""
                               << "Введите имя файла базы данных.";
        QTest::newRow("blanks") << "   "
                                << "Введите имя файла базы данных.";
        QTest::newRow("missing") << "/no/such/file.fdb"
                                 << "Файл не найден.";
    }
    void refusedLocalFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QTemporaryDir d;
        TfrmMain w(d.path());
        w.show();
        w.edLocalFilename->setText(file);
        w.btnConnect->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(boxes[0].text, text);
        QVERIFY(!w.connected());
        QVERIFY(w.memConInfo->toPlainText().isEmpty());
    }

    void blankPaddedNameIsLookedUpAsWritten()
    {
        const QString path = db("padded.fdb");
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"));
        TfrmMain w(dir.path());
        w.show();
        w.edLocalFilename->setText(path + u' ');
        w.btnConnect->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Файл не найден."));
    }

    void failedServerConnection()
    {
        QTemporaryDir d;
        TfrmMain w(d.path());
        w.show();
        w.rbRemote->click();
        w.edRemoteServer->setText(QStringLiteral("127.0.0.1/1"));
        w.edRemoteFilename->setText(QStringLiteral("/nowhere.fdb"));
        w.edRemoteLogin->setText(QStringLiteral("SYSDBA"));
        w.btnConnect->click();
        QCOMPARE(w.memConInfo->toPlainText(),
                 QStringLiteral("Подключение не удалось установить..."));
        QVERIFY(!w.btnGo->isEnabled());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("TL-MARVO Конвертор"));
        QVERIFY(!boxes[0].text.isEmpty());
    }

    /** A new user: the settings file names an old database; eight runs bring it up to date. */
    void convertsToTheLastVersion()
    {
        const QString path = db("old.fdb");
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        writeIni(dir.path(), "DB_LocalDBName=" + path.toLocal8Bit() + "\r\n");
        TfrmMain w(dir.path());
        w.show();
        QCOMPARE(w.edLocalFilename->text(), path);
        w.btnConnect->click();
        QVERIFY(w.connected());
        QCOMPARE(w.memConInfo->toPlainText(),
                 QStringLiteral("Подключение прошло успешно...\nВерсия: CM_1.0.0"));
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Версия CM_1.0.0 ---> Версия CM_1.0.0A"));

        const int counts[] = {27, 8, 9, 4, 10, 3, 2, 3};
        w.ProgressBar->setMaximum(1);
        for (int i = 0; i < 8; ++i) {
            QVERIFY(w.btnGo->isEnabled());
            if (i == 5) {
                QCOMPARE(w.lbConvType->text(),
                         QStringLiteral("Версия CM_1.1.3 ---> Версия CM_1.1.4"));
                QString shown;
                whenShown(frmScript, [&] {
                    shown = frmScript->Memo->toPlainText();
                    frmScript->accept();
                });
                w.btnScript->click();
                QVERIFY(shown.startsWith(
                    QStringLiteral("/* преобразование БД от версии CM_1.1.3 до CM_1.1.4 */\n\n")));
                QVERIFY(shown.contains(QLatin1String("CREATE PROCEDURE P_NALICHD1")));
            }
            boxes.clear();
            w.btnGo->click();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, QStringLiteral("Конвертация закончена"));
            QCOMPARE(boxes[0].text,
                     QStringLiteral("Преобразование закончено успешно.\rОшибок нет."));
            QCOMPARE(boxes[0].flags, corv::ui::MB::IconInformation);
            QCOMPARE(w.ProgressBar->maximum(), counts[i]);
        }
        QCOMPARE(w.lbConvType->text(),
                 QStringLiteral("<Это последняя версия БД. Конвертация закончена>"));
        QVERIFY(!w.btnGo->isEnabled() && !w.btnScript->isEnabled());
        QVERIFY(w.lbInfo->text().isEmpty());
        QCOMPARE(w.ProgressBar->value(), 0);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Basemover.log"))));

        // Connecting again while connected reports the same connection.
        w.btnConnect->click();
        QCOMPARE(w.memConInfo->toPlainText(),
                 QStringLiteral("Подключение прошло успешно...\nВерсия: CM_1.1.6"));
        w.btnDisconnect->click();
        QVERIFY(!w.connected());
        QVERIFY(w.memConInfo->toPlainText().isEmpty());
        QVERIFY(w.lbConvType->text().isEmpty());
        QVERIFY(!w.btnGo->isEnabled());

        // What the workshop application checks at connection.
        Connection c;
        c.open(fixture::local(path));
        QCOMPARE(c.executeProcedure(QStringLiteral("P_VERSION")).rows.first().first().toString(),
                 QStringLiteral("CM_1.1.6"));
    }

    void failedRunIsResumed()
    {
        const QString path = db("stuck.fdb");
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        {
            Connection c;
            c.open(fixture::local(path));
            c.execute(QStringLiteral("CREATE GENERATOR GEN_SDOCS_ID"));
        }
        writeIni(dir.path(), "DB_LocalDBName=" + path.toLocal8Bit() + "\r\n");
        TfrmMain w(dir.path());
        w.show();
        w.btnConnect->click();
        QString shownStep, shownSql, shownError;
        whenShown(frmError, [&] {
            shownStep = frmError->lbStep->text();
            shownSql = frmError->MemoSQL->toPlainText();
            shownError = frmError->MemoError->toPlainText();
            QVERIFY(!w.btnConnect->isEnabled() && !w.btnGo->isEnabled());
            frmError->findChild<QPushButton *>(QStringLiteral("btnAbort"))->click();
        });
        w.btnGo->click();
        QCOMPARE(shownStep, QStringLiteral("Версия CM_1.0.0 ---> Версия CM_1.0.0A"));
        QCOMPARE(shownSql, QStringLiteral("CREATE GENERATOR GEN_SDOCS_ID\n\n"));
        QVERIFY(shownError.contains(QLatin1String("GEN_SDOCS_ID")));
        QVERIFY(boxes.isEmpty()); // no final message
        QCOMPARE(w.lbInfo->text(), QStringLiteral("Выполняется команда 12 из 27"));
        QCOMPARE(w.ProgressBar->value(), 11);
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Версия CM_1.0.0 ---> Версия CM_1.0.0A"));
        QVERIFY(w.btnGo->isEnabled());

        // "Продолжить" after the cause is gone: the same command again, then the rest.
        whenShown(frmError, [&] {
            Connection c;
            c.open(fixture::local(path));
            c.execute(QStringLiteral("DROP GENERATOR GEN_SDOCS_ID"));
            frmError->findChild<QPushButton *>(QStringLiteral("btnContinue"))->click();
        });
        w.btnGo->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Преобразование закончено.\rВ процессе "
                                               "преобразования возникли ошибки.\r\r"
                                               "Количество ошибок: 1"));
        QCOMPARE(boxes[0].flags, corv::ui::MB::IconError);
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Версия CM_1.0.0A ---> Версия CM_1.1.0"));
    }
};

QTEST_MAIN(tst_Main)
#include "tst_main.moc"
