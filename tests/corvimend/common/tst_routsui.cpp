/*
 * Checks two shared interface helpers. The message box wrappers run against a recorder that
 * answers No, so title, text and flags can be compared without a box on screen. The row-header
 * switch is tried on real tables inside a window and on one standing alone.
 */
#include "common/MsgBox.h"
#include "common/RoutsGrid.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace MB = corv::ui::MB;

class TestRoutsUi : public QObject
{
    Q_OBJECT
private slots:
    void msgBoxTitles()
    {
        MessageBoxRecorder rec(MB::ResultNo);
        rec.recordErrors = false;
        rec.install();
        QCOMPARE(MsgBox(QStringLiteral("Удалить?"), MB::YesNo + MB::IconQuestion), MB::ResultNo);
        QCOMPARE(MsgBox2(QStringLiteral("Строка 1\rСтрока 2"), MB::IconError), MB::ResultNo);
        QStringList titles;
        QList<int> flagsSeen;
        for (const MessageBoxRecorder::Box &b : rec.boxes) {
            titles << b.title;
            flagsSeen << b.flags;
        }
        const QStringList textsSeen = rec.texts();
        QCOMPARE(titles, (QStringList{QStringLiteral("Корвименд "), QStringLiteral("TL-MARVO")}));
        QCOMPARE(textsSeen.at(1), QStringLiteral("Строка 1\rСтрока 2"));
        // 36 is the Yes/No button set plus the question icon (4 + 32); 16 is the error icon alone,
        // so MsgBox2 adds no buttons.
        QCOMPARE(flagsSeen, (QList<int>{36, 16}));
    }

    void gridIndicators()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new QTableView;
        auto *tableWidget = new QTableWidget(2, 2);
        layout->addWidget(grid);
        layout->addWidget(tableWidget);
        QTableView lonely; // a grid that is a window of its own
        window.show();
        lonely.show();
        QVERIFY(!grid->verticalHeader()->isHidden());

        // The call names no window, so it must find nested tables and top-level ones by itself.
        SetGridIndicators(false);
        QVERIFY(grid->verticalHeader()->isHidden());
        QVERIFY(tableWidget->verticalHeader()->isHidden());
        QVERIFY(lonely.verticalHeader()->isHidden());
        // Column titles stay, because the switch concerns row headers.
        QVERIFY(!grid->horizontalHeader()->isHidden());

        SetGridIndicators(true);
        QVERIFY(!grid->verticalHeader()->isHidden());
        QVERIFY(!lonely.verticalHeader()->isHidden());
    }
};

CORV_TEST_MAIN(TestRoutsUi)
#include "tst_routsui.moc"
