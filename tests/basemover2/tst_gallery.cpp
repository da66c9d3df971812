// The converter's windows at each state of a run, on an old workshop database. With
// CORV_TEST_PICTURES set each is written there as a picture named after its class and state
// (TfrmMain-converter-running.png); without it the windows still open, as a smoke test.

#include "ChangePassword.h"
#include "ConvertFixture.h"
#include "Error.h"
#include "Main.h"
#include "Script.h"
#include "db/Connection.h"
#include "support/TestSupport.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace basemover;

class TestConverterGallery : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

    QString m_out = picturesFolder();
    std::unique_ptr<TfrmScript> m_script;
    std::unique_ptr<TfrmError> m_error;
    std::unique_ptr<TfrmChangePassword> m_password;

    void save(QWidget *w, const QString &name)
    {
        QVERIFY(w->isVisible());
        QApplication::processEvents();
        if (!m_out.isEmpty())
            QVERIFY2(w->grab().save(m_out + QLatin1Char('/') + name + QStringLiteral(".png")),
                     qPrintable(name));
    }

    /**
     * An old database (the first version) in its own folder, as the folder's settings file
     * names it; the folder is the program's (its backups and log go there).
     */
    QString oldDatabase(const QTemporaryDir &dir, const QString &extraSql = {})
    {
        const QString path = dir.filePath(QStringLiteral("shop.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        if (!extraSql.isEmpty()) {
            corv::db::Connection c;
            c.open(fixture::local(path));
            c.execute(extraSql);
        }
        writeSettings(dir, path);
        return path;
    }

    /** The folder's settings file, naming the local database `path`. */
    static bool writeSettings(const QTemporaryDir &dir, const QString &path)
    {
        QFile f(dir.filePath(QStringLiteral("Corvimend.ini")));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write("[Database]\r\nDB_LocalDBName=" + path.toLocal8Bit() + "\r\n") > 0;
    }

private slots:
    void initTestCase()
    {
        if (!m_out.isEmpty())
            QDir().mkpath(m_out);
        m_rec.recordErrors = false;
        m_rec.install();
        m_script = std::make_unique<TfrmScript>();
        m_error = std::make_unique<TfrmError>();
        m_password = std::make_unique<TfrmChangePassword>();
        frmScript = m_script.get();
        frmError = m_error.get();
        frmChangePassword = m_password.get();
    }

    void startAndDialogs()
    {
        QTemporaryDir empty;
        TfrmMain w(empty.path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        save(&w, QStringLiteral("TfrmMain-converter-start"));
        w.rbRemote->click();
        save(&w, QStringLiteral("TfrmMain-converter-network"));
        whenShown(frmChangePassword, [this] {
            save(frmChangePassword, QStringLiteral("TfrmChangePassword"));
            frmChangePassword->reject();
        });
        w.btnPasChange->click();
        w.rbRemoteInt->click();
        save(&w, QStringLiteral("TfrmMain-converter-internet"));
    }

    /** Connected to an old database, its step's script; a run that fails on a command. */
    void failedRun()
    {
        QTemporaryDir dir;
        oldDatabase(dir, QStringLiteral("CREATE GENERATOR GEN_SDOCS_ID"));
        TfrmMain w(dir.path());
        w.show();
        w.btnConnect->click();
        QVERIFY(w.connected());
        save(&w, QStringLiteral("TfrmMain-converter-connected"));
        whenShown(frmScript, [this] {
            save(frmScript, QStringLiteral("TfrmScript"));
            frmScript->accept();
        });
        w.btnScript->click();
        // The error window stops the run halfway: the window as it runs, then the error.
        whenShown(frmError, [this, &w] {
            save(&w, QStringLiteral("TfrmMain-converter-running"));
            save(frmError, QStringLiteral("TfrmError"));
            frmError->findChild<QPushButton *>(QStringLiteral("btnAbort"))->click();
        });
        w.btnGo->click();
        QVERIFY(w.ProgressBar->value() > 0);
        save(&w, QStringLiteral("TfrmMain-converter-failed"));
        w.btnDisconnect->click();
    }

    void doneRun()
    {
        QTemporaryDir dir;
        oldDatabase(dir);
        TfrmMain w(dir.path());
        w.show();
        w.btnConnect->click();
        QVERIFY(w.connected());
        w.btnGo->click();
        // Done: the window offers the next step.
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Версия CM_1.0.0A ---> Версия CM_1.1.0"));
        save(&w, QStringLiteral("TfrmMain-converter-done"));
        w.btnDisconnect->click();
    }

    /** A database at the version Corvimend needs: nothing left to convert. */
    void lastVersion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shop.fdb"));
        fixture::create(path, QStringLiteral("cm_1.1.6.sql"));
        QVERIFY(writeSettings(dir, path));
        TfrmMain w(dir.path());
        w.show();
        w.btnConnect->click();
        QVERIFY(w.connected());
        QVERIFY(!w.btnGo->isEnabled());
        save(&w, QStringLiteral("TfrmMain-converter-last"));
        w.btnDisconnect->click();
    }

    /** A file that is no database: the connection report and no step. */
    void connectionFailed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shop.fdb"));
        QFile notBase(path);
        QVERIFY(notBase.open(QIODevice::WriteOnly));
        notBase.write("not a database");
        notBase.close();
        QVERIFY(writeSettings(dir, path));
        TfrmMain w(dir.path());
        w.show();
        w.btnConnect->click();
        QVERIFY(!w.connected());
        save(&w, QStringLiteral("TfrmMain-converter-notconnected"));
    }
};

CORV_TEST_MAIN(TestConverterGallery)

#include "tst_gallery.moc"
