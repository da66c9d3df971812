/*
 * Checks how a window's position, size and state are applied, read back and written to an ini
 * file. fitToScreens() is tested on plain rectangles; the other tests show real windows and wait
 * for the window system after each change. Throughout, a placement means the outer bounds, frame
 * included, that the window has when neither maximized nor minimized, together with a maximized
 * flag.
 */
#include "core/IniFile.h"
#include "support/TestSupport.h"
#include "ui/WindowPlacement.h"

#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using corv::WindowPlacement;

namespace corv {
// Shown when a comparison fails.
char *toString(const WindowPlacement &p)
{
    // Qt Test finds this overload through the namespace of the argument and releases the result
    // with delete[], so it has to be a copy made by qstrdup().
    return qstrdup(QStringLiteral("{%1, %2, %3, %4, %5}")
                       .arg(p.left)
                       .arg(p.top)
                       .arg(p.width)
                       .arg(p.height)
                       .arg(p.maximized ? "maximized" : "normal")
                       .toUtf8()
                       .constData());
}
} // namespace corv

namespace {

// Reads one key of the main form's section. A missing key gives a text that no test expects, so it
// shows up clearly in the failure.
QString iniText(const QString &path, const char *key)
{
    return corv::IniFile(path).readString(QStringLiteral("MainForm"), QLatin1String(key),
                                          QStringLiteral("<missing>"));
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void fitsTheScreens_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("fitted");
        const QList<QRect> one{QRect(0, 0, 1920, 1040)};
        // Two screens side by side, the right one smaller and lower.
        const QList<QRect> two{QRect(0, 0, 1920, 1040), QRect(1920, 200, 1280, 984)};
        QTest::newRow("on the screen stays")
            << one << QRect(100, 100, 600, 400) << QRect(100, 100, 600, 400);
        QTest::newRow("far left and up")
            << one << QRect(-99999, -99999, 600, 400) << QRect(0, 0, 600, 400);
        // Moved back just far enough to be whole: left is 1920 - 600 = 1320, top is 1040 - 400 =
        // 640. The size stays.
        QTest::newRow("far right and down")
            << one << QRect(5000, 3000, 600, 400) << QRect(1320, 640, 600, 400);
        QTest::newRow("partly off")
            << one << QRect(1700, 900, 600, 400) << QRect(1320, 640, 600, 400);
        // The width is cut to the screen's 1920, which leaves 0 as the only left edge; the top of
        // 10 already fits and is kept.
        QTest::newRow("wider than the screen")
            << one << QRect(-99999, 10, 999999999, 400) << QRect(0, 10, 1920, 400);
        QTest::newRow("larger both ways")
            << one << QRect(0, 0, 16777215, 16777215) << QRect(0, 0, 1920, 1040);
        QTest::newRow("second screen keeps it")
            << two << QRect(2000, 300, 800, 600) << QRect(2000, 300, 800, 600);
        // The second screen spans 1920 to 3200 across and 200 to 1184 down, so left becomes 3200 -
        // 800 = 2400 and top 1184 - 600 = 584.
        QTest::newRow("mostly on the second")
            << two << QRect(2900, 900, 800, 600) << QRect(2400, 584, 800, 600);
        // With no area to fit into, the rectangle comes back unchanged.
        QTest::newRow("no screen known")
            << QList<QRect>{} << QRect(-5, -5, 10, 10) << QRect(-5, -5, 10, 10);
    }
    void fitsTheScreens()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, wanted);
        QFETCH(QRect, fitted);
        QCOMPARE(corv::ui::fitToScreens(wanted, areas), fitted);
    }

    void restoresNormalAndMaximized_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximized") << true;
    }
    void restoresNormalAndMaximized()
    {
        QFETCH(bool, maximized);
        QMainWindow w;
        corv::ui::applyPlacement(&w, {40, 50, 640, 480, maximized});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.isMaximized(), maximized);
        // Also for the maximized row the bounds are the normal ones, not those of the full screen.
        QCOMPARE(corv::ui::windowPlacement(&w), (WindowPlacement{40, 50, 640, 480, maximized}));
        // Width and Height are the outer size: the frame is part of the 640 × 480, also for a
        // window first shown maximized and then restored.
        w.showNormal();
        QTRY_VERIFY(!w.isMaximized());
        // Without a frame the inner and outer sizes are equal, and the next check could not tell
        // which of them was applied.
        QVERIFY2(w.frameGeometry().size() != w.size(),
                 "no frame here: the test would show nothing");
        QTRY_COMPARE(w.frameGeometry().size(), QSize(640, 480));
    }

    void storesWhatTheWindowHasAtClose_data()
    {
        QTest::addColumn<Qt::WindowState>("closedAs");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("placedFromFile"); // false: Qt's own restored bounds
        // Gives six rows, three states for each way of placing the window. The row's name also
        // becomes the ini file's name, so it has to be unique.
        for (bool placed : {true, false}) {
            const char *how = placed ? "placed" : "unplaced";
            QTest::addRow("normal, %s", how) << Qt::WindowNoState << "wsNormal" << placed;
            QTest::addRow("maximized, %s", how) << Qt::WindowMaximized << "wsMaximized" << placed;
            QTest::addRow("minimized, %s", how) << Qt::WindowMinimized << "wsNormal" << placed;
        }
    }
    void storesWhatTheWindowHasAtClose()
    {
        QFETCH(Qt::WindowState, closedAs);
        QFETCH(QString, state);
        QFETCH(bool, placedFromFile);
        const QString path = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentDataTag()));
        QMainWindow w;
        // Smaller than the 720 × 510 set below, so it does not interfere with that size.
        w.setMinimumSize(550, 250);
        if (placedFromFile)
            corv::ui::restoreMainFormPlacement(&w, path); // no file: the defaults
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The user moves and sizes it, then changes its state.
        w.setGeometry(70, 80, 720, 510);
        QTRY_COMPARE(w.geometry(), QRect(70, 80, 720, 510));
        // Both values are taken while the window is still normal. pos() is the corner of the
        // frame, whereas setGeometry() placed the inner area.
        const QPoint outer = w.pos();
        const QSize frame = w.frameGeometry().size() - w.size();
        w.setWindowState(closedAs);
        QTRY_COMPARE(w.windowState(), Qt::WindowStates(closedAs));
        // The state can change before the new size arrives, so this waits until the window really
        // has its maximized bounds; storing those by mistake would then be noticed.
        if (closedAs == Qt::WindowMaximized)
            QTRY_VERIFY(w.geometry().size() != QSize(720, 510));

        corv::ui::storeMainFormPlacement(&w, path);
        QCOMPARE(iniText(path, "Left"), QString::number(outer.x()));
        QCOMPARE(iniText(path, "Top"), QString::number(outer.y()));
        // Right minus left and bottom minus top of the outer bounds.
        QCOMPARE(iniText(path, "Width"), QString::number(720 + frame.width()));
        QCOMPARE(iniText(path, "Height"), QString::number(510 + frame.height()));
        QCOMPARE(iniText(path, "WindowState"), state);
    }

    void centredOnTheScreen()
    {
        QWidget w;
        w.setFixedSize(560, 420);
        w.move(3, 3); // placed: the platform no longer centres it by itself
        corv::ui::centreOnScreen(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect area = w.screen()->availableGeometry();
        // Measured from the frame's centre to the centre of the available area, which leaves out
        // panels and taskbars.
        const QPoint offCentre = w.frameGeometry().center() - area.center();
        // Within the frame's few pixels: the frame was not known before the window showed.
        QVERIFY2(
            qAbs(offCentre.x()) <= 4 && qAbs(offCentre.y()) <= 4,
            qPrintable(
                QStringLiteral("%1, %2 off the centre").arg(offCentre.x()).arg(offCentre.y())));
    }

    void minimizedFromMaximizedIsStoredNormal()
    {
        QMainWindow w;
        corv::ui::applyPlacement(&w, {10, 20, 600, 400, false});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showMaximized();
        QTRY_VERIFY(w.isMaximized());
        // Adds the minimized flag to the maximized one, so the window holds both. The result must
        // still be a normal placement with the bounds from before maximizing.
        w.setWindowState(w.windowState() | Qt::WindowMinimized);
        QTRY_VERIFY(w.isMinimized());
        const WindowPlacement p = corv::ui::windowPlacement(&w);
        QCOMPARE(p, (WindowPlacement{10, 20, 600, 400, false}));
    }
};

CORV_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
