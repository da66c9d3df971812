// A database brought up to date by the converter is one the workshop program accepts and reads.
#include "Conversion.h"
#include "ConvertFixture.h"
#include "RoutsLog.h"
#include "Steps.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

class TestConvertedOpens : public QObject
{
    Q_OBJECT
private slots:
    void corvimendOpensConvertedDatabase()
    {
        QTemporaryDir dir;
        SetLogFile(dir.filePath(QStringLiteral("Basemover.log")), 1);
        const QString path = dir.filePath(QStringLiteral("old.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        {
            corv::db::Connection db;
            db.open(fixture::local(path));
            conversion::Hooks hooks;
            for (const tVerInfo &step : Chain())
                QVERIFY(conversion::RunStep(db, step, hooks).completed);
        }

        QStringList boxes;
        corv::ui::setMessageBoxHook([&](const QString &, const QString &text, int) {
            boxes << text;
            return corv::ui::MB::ResultOk;
        });
        TDM dm;
        TfrmConnectDB frm;
        MyApplicationOptions.ConnectKind = 1;
        MyApplicationOptions.LocalDBName = path;
        frm.ConnDB();
        corv::ui::setMessageBoxHook(nullptr);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        QVERIFY(GL.Connected);

        LoadSessionData();
        QCOMPARE(GL.PeriodId, 1);
        QVERIFY(GL.PeriodOpen);
        QCOMPARE(GL.NameOrg, QStringLiteral("Мастерская"));
        QCOMPARE(MyUchetOptions.DVDelta, 5);
        QCOMPARE(dm.cdsPriemschikLU->recordCount(), 2);
        QCOMPARE(dm.cdsPriemschikLU->fieldByName(QStringLiteral("ROLE_NAME")).asString(),
                 QStringLiteral("Администратор"));
        dm.xConnection.close();
    }
};

QTEST_MAIN(TestConvertedOpens)
#include "tst_convertedopens.moc"
