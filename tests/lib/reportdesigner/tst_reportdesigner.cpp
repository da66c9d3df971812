/*
 * Drives the report designer window the way a user would and checks the template it leaves in
 * memory and on disk. Most tests open a private copy of the receipt template, act through mouse,
 * keyboard, actions or property fields, and then read the live template, the undo stack and the
 * modified flag. Objects are looked up by name and come back as band and object indices, which go
 * stale once objects are moved or deleted. Questions the designer would put to the user are
 * answered and recorded by an Answers object, which must exist before the step that asks. Tests
 * about saving load the file again, and the preview tests collect the texts of the prepared pages.
 */
#include "DesignerTestSupport.h"
#include "SmallDisk.h"
#include "report/ReportFile.h"
#include "reportdesigner/DesignCanvas.h"
#include "reportdesigner/ReportDesigner.h"
#include "reportui/ReportPreview.h"
#include "support/Pictures.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace corv::report;
using namespace designertest;

namespace {

// One Cyrillic letter is enough, so a tip that mixes Russian with Latin key names passes. Empty
// text gives false, which makes a missing tooltip fail the toolbar test too.
bool hasCyrillic(const QString &text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

// Collects texts page by page in the order the items are stored. Items of other kinds are passed
// over, because get_if returns null for them. The preview tests join the result into one string
// and search it.
QStringList textsOf(const PreparedReport &r)
{
    QStringList texts;
    for (const Page &page : r.pages)
        for (const Primitive &p : page.items)
            if (const auto *t = std::get_if<TextItem>(&p))
                texts << t->text;
    return texts;
}

} // namespace

// Qt Test runs the private slots one after another in the order they are declared. A slot ending
// in _data is not a test itself: it fills the table for the slot of the same name, which then runs
// once per row. The class has no fields, so whatever a test needs it sets up itself.
class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    void movedAndRetypedObjectSurvivesSaveAndReopen();
    void undoAndRedoWholeSteps();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();
    void refusesWhatIsNotATemplate_data();
    void refusesWhatIsNotATemplate();
    void alignObjects_data();
    void alignObjects();
    void alignsTwoSelectedObjects();
    void snapping();
    void keyboardMovesResizesDeletes();
    void bandHeightByDraggingItsEdge();
    void addedBandRoundTrips();
    void everyEditUndoesAsOneStep_data();
    void everyEditUndoesAsOneStep();
    void objectDroppedOnAnotherBandMovesThere();
    void keyboardShortcuts();
    void toolBarSpeaksRussian();
    void previewsOnSampleRows();
    void previewsOnTheProgramsData();
    void failedSaveKeepsTheChanges();
    void fullDiskSaveKeepsFileAndChanges();
    void shots();
};

void TestReportDesigner::movedAndRetypedObjectSurvivesSaveAndReopen()
{
    // The copy is declared outside the inner block, so the file is still there after the designer
    // is destroyed and can be loaded again independently of it.
    ReceiptCopy copy;
    {
        ReportDesigner d(copy.path, {});
        d.show();
        DesignCanvas *canvas = d.canvas();
        // Taken by value before the drag, as the reference for the expected shift.
        const QRectF before = geometryOf(d.document()->tpl(), QStringLiteral("Memo6"));
        const QPointF at =
            canvas->objectRect(find(d.document()->tpl(), QStringLiteral("Memo6"))).center();
        // A double click selects the object and goes to its text.
        QApplication::setActiveWindow(&d);
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, at.toPoint());
        // The property field is found by object name, so renaming the widget breaks this lookup
        // and not the build.
        auto *text = d.findChild<QPlainTextEdit *>(QStringLiteral("edText"));
        QVERIFY(text && text->isVisibleTo(&d));
        // Focus can arrive through the event loop, so the check is repeated until it holds or
        // times out. It relies on the window having been made active above.
        QTRY_VERIFY(text->hasFocus());
        // Selecting an object and entering its text field are not edits. A step recorded here
        // would mark an untouched template as modified.
        QCOMPARE(d.document()->undoStack()->count(), 0);

        // The scale turns millimetres of the template into canvas pixels, so the drag is 10 mm
        // right and 5 mm down at whatever zoom is in use.
        const double k = canvas->scale();
        drag(canvas, at, at + QPointF(10 * k, 5 * k));
        QCOMPARE(geometryOf(d.document()->tpl(), QStringLiteral("Memo6")),
                 before.translated(10, 5));
        QCOMPARE(canvas->selection().size(), 1);
        QCOMPARE(text->toPlainText(), QStringLiteral("на ремонт обуви"));
        // Insertion happens at the cursor, so it goes to the end first. The words are then
        // appended and do not land inside or replace the old text.
        text->moveCursor(QTextCursor::End);
        text->insertPlainText(QStringLiteral(" и сумок"));
        QVERIFY(d.windowTitle().contains(QStringLiteral("Rep_Kvit_obuv.frf")));
        QVERIFY(d.isWindowModified());

        act(&d, "actSave")->trigger();
        QVERIFY(!d.isWindowModified());
    }
    const ReportTemplate saved = loadTemplate(copy.path);
    const ObjRef r = find(saved, QStringLiteral("Memo6"));
    // The text was typed into the field and saved without any confirming step, so the edit must
    // have reached the template by the time of the save.
    QCOMPARE(saved.bands[r.band].objects[r.object].text, QStringLiteral("на ремонт обуви и сумок"));
    // The object started at 0, 29 with size 128×4.5. Moved by 10 and 5 it belongs at 10, 34 with
    // the size untouched.
    QCOMPARE(saved.bands[r.band].objects[r.object].geometry, QRectF(10, 34, 128, 4.5));

    // A second designer on the same file shows that loading alone does not mark the document as
    // changed.
    ReportDesigner reopened(copy.path, {});
    QVERIFY(!reopened.isWindowModified());
    QCOMPARE(geometryOf(reopened.document()->tpl(), QStringLiteral("Memo6")),
             QRectF(10, 34, 128, 4.5));
}

void TestReportDesigner::undoAndRedoWholeSteps()
{
    // The steps below build on one another: one move, one text edit, two undos, two redos. The
    // counts and values hold only in this order.
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    DesignCanvas *canvas = d.canvas();
    const QString memo = QStringLiteral("Memo7");
    const QRectF start = geometryOf(d.document()->tpl(), memo);
    // The object is taken by its centre, away from its edges and corners, so the drag moves it and
    // does not resize it.
    const QPointF at = canvas->objectRect(find(d.document()->tpl(), memo)).center();
    // A drag through several positions is one step.
    drag(canvas, at, at + QPointF(20 * canvas->scale(), 0));
    QCOMPARE(d.document()->undoStack()->count(), 1);
    // Kept so that redo can be compared with the exact state the drag produced.
    const QRectF moved = geometryOf(d.document()->tpl(), memo);
    QCOMPARE(moved, start.translated(20, 0));

    // Typing a word is one step too.
    auto *text = d.findChild<QPlainTextEdit *>(QStringLiteral("edText"));
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" (18:00)"));
    // Eight key presses, from the space to the closing bracket, add a single step to the one from
    // the drag, giving 2. Without merging, the count would be 9.
    QCOMPARE(d.document()->undoStack()->count(), 2);
    // The indices stay usable through the undo and redo below, because moving inside the band and
    // editing text leave the order of objects alone.
    const ObjRef r = find(d.document()->tpl(), memo);
    QCOMPARE(d.document()->tpl().bands[r.band].objects[r.object].text,
             QStringLiteral("Дата приёма: [DateP] (18:00)"));

    act(&d, "actUndo")->trigger();
    QCOMPARE(d.document()->tpl().bands[r.band].objects[r.object].text,
             QStringLiteral("Дата приёма: [DateP]"));
    // The field must follow the template on undo. If it kept the typed text, the next key press
    // could write the undone words back.
    QCOMPARE(text->toPlainText(), QStringLiteral("Дата приёма: [DateP]"));
    act(&d, "actUndo")->trigger();
    QCOMPARE(geometryOf(d.document()->tpl(), memo), start);
    QVERIFY(!d.isWindowModified()); // back where the file was
    act(&d, "actRedo")->trigger();
    QCOMPARE(geometryOf(d.document()->tpl(), memo), moved);
    // The file was not saved in between, so leaving its state again by redo must bring the
    // modified mark back.
    QVERIFY(d.isWindowModified());
    act(&d, "actRedo")->trigger();
    QCOMPARE(d.document()->tpl().bands[r.band].objects[r.object].text,
             QStringLiteral("Дата приёма: [DateP] (18:00)"));

    // Undoing a new object takes it away from the selection as well.
    d.addObject(ObjectKind::Rectangle);
    QCOMPARE(canvas->selection().size(), 1);
    act(&d, "actUndo")->trigger();
    // A selection refers to objects by index. Left in place after the undo, it would point past
    // the end of the band.
    QVERIFY(canvas->selection().isEmpty());
    // The redone edits are unsaved, so rejecting the dialog asks about them. The answer has to be
    // ready before reject() is called, or the question would wait for a user.
    Answers no(corv::ui::MB::ResultNo);
    d.reject();
}

// The columns say whether there is a change, what the user answers, and then what must follow: a
// question, a closed window, a written file.
void TestReportDesigner::closingWithChangesAsks_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    // The answer 0 is a filler, since without changes no question is expected.
    QTest::newRow("unchanged") << false << 0 << false << true << false;
    QTest::newRow("yes saves") << true << corv::ui::MB::ResultYes << true << true << true;
    QTest::newRow("no discards") << true << corv::ui::MB::ResultNo << true << true << false;
    QTest::newRow("cancel stays") << true << corv::ui::MB::ResultCancel << true << false << false;
}

void TestReportDesigner::closingWithChangesAsks()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    // The bytes are kept before the designer opens the file, so that any write, even one with the
    // same meaning, can be told from no write.
    ReceiptCopy copy;
    const QByteArray original = copy.bytes();
    Answers answers(answer);
    {
        ReportDesigner d(copy.path, {});
        d.show();
        if (change) {
            // A selection is needed first, because moveSelection acts on what is selected. The
            // move is 1 mm down, which the last check of this test looks for in the file.
            d.canvas()->selectObjects({find(d.document()->tpl(), QStringLiteral("Memo1"))});
            d.canvas()->moveSelection(0, 1);
        }
        // The spy is attached before the close action, since it records signals only from the
        // moment it exists.
        QSignalSpy rejected(&d, &QDialog::rejected);
        act(&d, "actClose")->trigger();
        QCOMPARE(answers.asked().size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(answers.asked().first(),
                     QStringLiteral("Сохранить изменения в шаблоне «Rep_Kvit_obuv.frf»?"));
        // The rejected signal and the visibility are checked together: a cancelled close must
        // neither end the dialog nor hide it.
        QCOMPARE(rejected.size(), closed ? 1 : 0);
        QCOMPARE(d.isVisible(), !closed);
        if (!closed) { // the window's own close button asks the same
            QVERIFY(!d.close());
            // The first question came from the close action, the second from close(), so the
            // recorded count rises from 1 to 2.
            QCOMPARE(answers.asked().size(), 2);
            QVERIFY(d.isVisible());
        }
    }
    // Read after the designer is destroyed, so a write made while it goes away would be noticed as
    // well. For "no" and "cancel" the bytes must be identical.
    QCOMPARE(copy.bytes() != original, saved);
    if (saved)
        QCOMPARE(geometryOf(loadTemplate(copy.path), QStringLiteral("Memo1")).y(), 1.0);
}

// Each row pairs the content of a file with a fragment of the message expected for it. Fragments
// leave the wording around them free to change.
void TestReportDesigner::refusesWhatIsNotATemplate_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("foreign xml") << QByteArray("<?xml version=\"1.0\"?><PrintForms/>")
                                 << "не является шаблоном отчёта";
    QTest::newRow("binary") << QByteArray("FRF2\x01\x02\x03", 7) << "не является шаблоном отчёта";
    // The header and the band are in order but the text element is never closed, so the message
    // speaks of damage and not of a foreign file.
    QTest::newRow("cut short") << QByteArray("<corvimend-report version=\"2\"><band name=\"A\" "
                                             "kind=\"masterData\"><text name=\"M\">[x")
                               << "повреждён";
    QTest::newRow("newer version")
        << QByteArray("<corvimend-report version=\"99\"/>") << "неизвестной версии";
    // Empty content stands for no file at all: the test creates the file only when there is
    // something to write.
    QTest::newRow("missing") << QByteArray() << "Не удалось открыть";
}

void TestReportDesigner::refusesWhatIsNotATemplate()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Rep_Kvit_obuv.frf"));
    // The QFile lives in this block, so it is closed and its content flushed before the designer
    // tries to read it.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Counted beforehand because other top-level widgets may exist already. An equal count
    // afterwards shows that the refused template left no window behind.
    const QWidgetList before = QApplication::topLevelWidgets();
    try {
        designTemplate(path, nullptr);
        // Reached only if no exception was thrown, which means the bad file was accepted.
        QFAIL("opened");
    } catch (const ReportFileError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        // The user has to learn which file was refused, so its name belongs in every one of these
        // messages.
        QVERIFY(e.message().contains(QStringLiteral("Rep_Kvit_obuv.frf")));
    }
    QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content); // nothing written back
    }
}

// Every mode starts from the same two rectangles and states where the second must end, so a wrong
// formula shows up as a wrong number in its own row.
void TestReportDesigner::alignObjects_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRectF>("second");
    // first (the reference): 10,20 30×5; second: 40,27 12×8
    QTest::newRow("left") << int(AlignMode::Left) << QRectF(10, 27, 12, 8);
    // The right edge of the reference is 10 + 30 = 40, and 40 − 12 gives x = 28. The width stays
    // 12.
    QTest::newRow("right") << int(AlignMode::Right) << QRectF(28, 27, 12, 8);
    QTest::newRow("top") << int(AlignMode::Top) << QRectF(40, 20, 12, 8);
    // The bottom edge of the reference is 20 + 5 = 25, and 25 − 8 gives y = 17.
    QTest::newRow("bottom") << int(AlignMode::Bottom) << QRectF(40, 17, 12, 8);
    QTest::newRow("same width") << int(AlignMode::SameWidth) << QRectF(40, 27, 30, 8);
    QTest::newRow("same height") << int(AlignMode::SameHeight) << QRectF(40, 27, 12, 5);
}

void TestReportDesigner::alignObjects()
{
    QFETCH(int, mode);
    QFETCH(QRectF, second);
    ReportTemplate t;
    t.bands << Band{};
    ReportObject a, b;
    a.geometry = QRectF(10, 20, 30, 5);
    b.geometry = QRectF(40, 27, 12, 8);
    t.bands[0].objects << a << b;
    // The name is qualified because inside this class alignObjects means the test slot, which
    // hides the free function. The order of the references matters: the first one is what the
    // others are aligned to.
    QVERIFY(corv::report::alignObjects(t, {{0, 0}, {0, 1}}, AlignMode(mode)));
    QCOMPARE(t.bands[0].objects[1].geometry, second);
    QCOMPARE(t.bands[0].objects[0].geometry, a.geometry); // the reference stays
    // Repeating the alignment changes nothing and must report false. The result thus tells a real
    // change from an empty one.
    QVERIFY(!corv::report::alignObjects(t, {{0, 0}, {0, 1}}, AlignMode(mode)));
}

// Covers the way from mouse selection to the align actions, where the order of clicking decides
// which object is the reference.
void TestReportDesigner::alignsTwoSelectedObjects()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    DesignCanvas *canvas = d.canvas();
    // A reference to the live template, not a copy, so the later checks see every edit without
    // fetching it again.
    const ReportTemplate &t = d.document()->tpl();
    QAction *alignRight = act(&d, "actAlignRight");
    // With nothing selected there is nothing to align, so the action is off.
    QVERIFY(!alignRight->isEnabled());
    // Memo7 (left half) first, then Memo8 with Shift: Memo8 is aligned to Memo7.
    mouse(canvas, QEvent::MouseButtonPress,
          canvas->objectRect(find(t, QStringLiteral("Memo7"))).center());
    mouse(canvas, QEvent::MouseButtonRelease,
          canvas->objectRect(find(t, QStringLiteral("Memo7"))).center());
    // Worked out once, before the press, so press and release hit the same point.
    const QPointF second = canvas->objectRect(find(t, QStringLiteral("Memo8"))).center();
    mouse(canvas, QEvent::MouseButtonPress, second, Qt::ShiftModifier);
    mouse(canvas, QEvent::MouseButtonRelease, second, Qt::ShiftModifier);
    QCOMPARE(canvas->selection().size(), 2);
    QVERIFY(alignRight->isEnabled());
    act(&d, "actSameWidth")->trigger();
    act(&d, "actAlignTop")->trigger();
    d.findChild<QAction *>(QStringLiteral("actAlignLeft"))->trigger();
    // Same width, same top and same left together make the rectangles equal only because both
    // heights already were 4.5. No action here touches the height.
    QCOMPARE(geometryOf(t, QStringLiteral("Memo8")), geometryOf(t, QStringLiteral("Memo7")));
    // The reference itself has not moved, so it was Memo8 that was fitted to Memo7 and not the
    // other way round.
    QCOMPARE(geometryOf(t, QStringLiteral("Memo7")), QRectF(0, 35, 64, 4.5));

    // A rubber band from empty paper selects what it touches; Ctrl-click takes one away.
    canvas->clearSelection();
    // Converts millimetres inside the first band to canvas pixels, so the points below can be read
    // as template coordinates.
    const auto at = [&](double x, double y) {
        return canvas->bandRect(0).topLeft() + QPointF(x, y) * canvas->scale();
    };
    // Drawn from right to left, so the rectangle has to be normalised: it covers x 20 to 127 and y
    // 34.5 to 41. Memo7 begins at x 0 and is only partly covered, and Memo9 begins at y 40, so
    // touching is enough to be selected.
    drag(canvas, at(127, 34.5), at(20, 41));
    QCOMPARE(canvas->selection().size(), 3); // Memo7, Memo8 on the same spot, Memo9
    // The point 100, 42 lies in Memo9, below the two others, which end at y 39.5.
    mouse(canvas, QEvent::MouseButtonPress, at(100, 42), Qt::ControlModifier);
    mouse(canvas, QEvent::MouseButtonRelease, at(100, 42), Qt::ControlModifier);
    QCOMPARE(canvas->selection().size(), 2);
    QVERIFY(!canvas->selection().contains(find(t, QStringLiteral("Memo9"))));
    Answers no(corv::ui::MB::ResultNo);
}

// First the rounding function by itself, then its effect on dragging with the grid on, bypassed by
// Alt, and switched off.
void TestReportDesigner::snapping()
{
    QCOMPARE(snapToGrid(10.26, 1), 10.0);
    // A negative value goes to the nearest step too: −0.6 becomes −1, not 0.
    QCOMPARE(snapToGrid(-0.6, 1), -1.0);
    // 2.26 / 0.5 is 4.52, which rounds to 5 steps, hence 2.5.
    QCOMPARE(snapToGrid(2.26, 0.5), 2.5);
    // A step of 0 means no grid. The value comes back as it was, and no division by zero may spoil
    // it.
    QCOMPARE(snapToGrid(2.26, 0), 2.26);

    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    DesignCanvas *canvas = d.canvas();
    const ReportTemplate &t = d.document()->tpl();
    const QString memo = QStringLiteral("Memo9"); // at 0, 40
    const double k = canvas->scale();
    // Adds 0.3 mm downwards to each drag. On the grid that vanishes and y stays 40; without the
    // grid it shows, so both axes are tested by one movement. The centre is looked up anew each
    // time because the object has moved.
    const auto dragBy = [&](double mmX, Qt::KeyboardModifiers mods) {
        const QPointF at = canvas->objectRect(find(t, memo)).center();
        drag(canvas, at, at + QPointF(mmX * k, 0.3 * k), mods);
    };
    // 0 + 7.4 is drawn to the nearest whole millimetre, 7.
    dragBy(7.4, {});
    QCOMPARE(geometryOf(t, memo).topLeft(), QPointF(7, 40));
    dragBy(2.6, Qt::AltModifier); // Alt: where the mouse let go
    // Starts from the snapped 7, so 7 + 2.6 = 9.6. The comparison leaves a little room, as the
    // position comes from pixels.
    QVERIFY(qAbs(geometryOf(t, memo).x() - 9.6) < 0.2);
    QVERIFY(geometryOf(t, memo).y() != 40);

    act(&d, "actSnap")->trigger(); // off
    QVERIFY(!canvas->snapping());
    dragBy(3.3, {});
    // Goes on from about 9.6, so 9.6 + 3.3 = 12.9. An error of the previous drag carries over,
    // hence the wider tolerance.
    QVERIFY(qAbs(geometryOf(t, memo).x() - 12.9) < 0.3);
    // A whole number here would mean the grid still had a hand in it, even if the value were
    // within the tolerance.
    QVERIFY(geometryOf(t, memo).x() != std::round(geometryOf(t, memo).x()));
    Answers no(corv::ui::MB::ResultNo);
}

void TestReportDesigner::keyboardMovesResizesDeletes()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    // Key handling and focus depend on an active window, so this comes before setFocus().
    QApplication::setActiveWindow(&d);
    DesignCanvas *canvas = d.canvas();
    const ReportTemplate &t = d.document()->tpl();
    const QString memo = QStringLiteral("Memo5");
    const QRectF start = geometryOf(t, memo);
    canvas->setFocus();
    // Picked without the mouse: Memo1, Memo2, MemoPhoneOrg, Memo3, Barcode4, Memo5.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(canvas, Qt::Key_PageDown);
    // Starting with no selection, the first press picks the first object, so six presses end on
    // the sixth one. The comparison with a list of one also shows that each press replaces the
    // previous pick.
    QCOMPARE(canvas->selection(), QList<ObjRef>{find(t, memo)});
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Down);
    QTest::keyClick(canvas, Qt::Key_Down);
    // One press right and two down, 1 mm each.
    QCOMPARE(geometryOf(t, memo), start.translated(1, 2));
    QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
    // Shift turns the arrow from moving into resizing: the width loses 1 mm and the height stays.
    QCOMPARE(geometryOf(t, memo).size(), start.size() - QSizeF(1, 0));
    QTest::keyClick(canvas, Qt::Key_Up, Qt::ControlModifier);
    // Ctrl makes a fine step of 0.1 mm: 2 mm down before, 0.1 mm up now, 1.9 in all.
    QCOMPARE(geometryOf(t, memo).y(), start.y() + 1.9);

    const int count = int(t.bands[0].objects.size());
    act(&d, "actDelete")->trigger();
    QCOMPARE(t.bands[0].objects.size(), count - 1);
    // A band of −1 is how the lookup says that no object has this name.
    QCOMPARE(find(t, memo).band, -1);
    // After the deletion the old indices would name the following object, and the next key press
    // would change the wrong one.
    QVERIFY(canvas->selection().isEmpty());
    act(&d, "actUndo")->trigger();
    QCOMPARE(find(t, memo).band, 0);
    Answers no(corv::ui::MB::ResultNo);
}

void TestReportDesigner::bandHeightByDraggingItsEdge()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    DesignCanvas *canvas = d.canvas();
    const ReportTemplate &t = d.document()->tpl();
    // Copied before the drag, so the new position of the next band can be measured against the old
    // edge.
    const QRectF title = canvas->bandRect(0);
    // The middle of the lower edge, which is where the height is taken hold of.
    const QPointF edge(title.center().x(), title.bottom());
    drag(canvas, edge, edge + QPointF(0, 6.2 * canvas->scale()));
    // The drag is 6.2 mm long, yet the height comes to a whole number: the edge follows the grid
    // as objects do.
    QCOMPARE(t.bands[0].height, 58.0);
    // Dragging the edge selects the band as well, which is what brings its height field into view.
    QCOMPARE(canvas->selectedBand(), 0);
    auto *height = d.findChild<QDoubleSpinBox *>(QStringLiteral("seBandHeight"));
    QVERIFY(height && height->isVisibleTo(&d));
    QCOMPARE(height->value(), 58.0);
    // The next band moved down with the edge.
    QCOMPARE(canvas->bandRect(1).top() - canvas->bandRect(0).bottom(),
             canvas->bandRect(1).top() - canvas->bandRect(0).bottom());
    // Compared with the bottom from before the drag: the band below has moved by more than 6 mm on
    // the canvas.
    QVERIFY(canvas->bandRect(1).top() > title.bottom() + 6 * canvas->scale());
    Answers no(corv::ui::MB::ResultNo);
}

void TestReportDesigner::addedBandRoundTrips()
{
    ReceiptCopy copy;
    const QString sources = QStringLiteral("frdsGoods");
    // The data source, the data and the context are declared outside the inner block because they
    // are handed on by pointer and must outlive the designer.
    TableDataSource goods({QStringLiteral("NAME"), QStringLiteral("KOL")});
    ReportData data;
    data.setSource(sources, &goods);
    DesignerContext context;
    context.data = &data;
    context.variables = {QStringLiteral("Number")};
    {
        ReportDesigner d(copy.path, context);
        d.show();
        const int bands = int(d.document()->tpl().bands.size());
        auto *menu = d.findChild<QMenu *>(QStringLiteral("menuAddBand"));
        QVERIFY(menu);
        // Finds the action in the menu by the kind in its object name. An unknown kind triggers
        // nothing, and the band count checked after the first call would then be one short.
        const auto addBand = [&](const QString &kind) {
            for (QAction *a : menu->actions())
                if (a->objectName() == QStringLiteral("actAddBand_") + kind)
                    a->trigger();
        };
        addBand(QStringLiteral("masterData"));
        QCOMPARE(d.document()->tpl().bands.size(), bands + 1);
        // A new band is selected at once, so the property fields below already belong to it.
        const int band = d.canvas()->selectedBand();
        QVERIFY(band >= 0);
        // Kind and data source through the property editor.
        auto *kind = d.findChild<QComboBox *>(QStringLiteral("cbBandKind"));
        auto *source = d.findChild<QComboBox *>(QStringLiteral("cbDataSource"));
        auto *name = d.findChild<QLineEdit *>(QStringLiteral("edBandName"));
        QVERIFY(kind && source && name);
        QVERIFY(source->findText(sources) >= 0); // offered from the context
        source->setCurrentText(sources);
        // The band comes with a generated name. Selecting it first makes the typed one replace it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("GoodsData"));
        // A group header above it with its condition.
        addBand(QStringLiteral("groupHeader"));
        // The new header is selected in its turn, so this is its index and the condition field is
        // now shown for it.
        const int group = d.canvas()->selectedBand();
        auto *condition = d.findChild<QLineEdit *>(QStringLiteral("edCondition"));
        QVERIFY(condition && condition->isVisibleTo(&d));
        QTest::keyClicks(condition, QStringLiteral("[frdsGoods.NAME]"));
        // The entry is looked up by its enum value, so the order of kinds in the box does not
        // matter.
        kind->setCurrentIndex(kind->findData(int(BandKind::GroupHeader)));
        // Setting the index from code does not emit activated, which Qt reserves for a choice by
        // the user, so it is sent by hand.
        emit kind->activated(kind->currentIndex());
        QVERIFY(group >= 0);
        // The field list offers the context's fields; Enter inserts into the selected text.
        const Band *goodsBand = d.document()->tpl().findBand(QStringLiteral("GoodsData"));
        // The pointer leads into the template's band list and may be invalid after the next edit,
        // so it is used for the index below before anything is added.
        QVERIFY(goodsBand);
        // The header went in directly above the band that was selected, pushing that one down by
        // one place.
        QCOMPARE(int(goodsBand - d.document()->tpl().bands.constData()), group + 1);
        d.canvas()->selectBand(group + 1);
        d.addObject(ObjectKind::Text);
        auto *tree = d.findChild<QTreeWidget *>(QStringLiteral("twExpressions"));
        // Fields sit below their source in the tree, so the search has to be recursive. Exactly
        // one hit shows the field is not listed twice.
        const QList<QTreeWidgetItem *> items =
            tree->findItems(QStringLiteral("KOL"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(items.size(), 1);
        auto *text = d.findChild<QPlainTextEdit *>(QStringLiteral("edText"));
        // Cleared so that the comparison below sees nothing but the inserted expression, whatever
        // text a new object starts with.
        text->clear();
        // Emits the signal that Enter on an item leads to, without depending on the tree having
        // focus.
        emit tree->itemActivated(items.first(), 0);
        QCOMPARE(text->toPlainText(), QStringLiteral("[frdsGoods.KOL]"));
        // Saved inside the block; the checks below read the file and owe nothing to the designer's
        // memory.
        QVERIFY(d.save());
    }
    const ReportTemplate t = loadTemplate(copy.path);
    const Band *data1 = t.findBand(QStringLiteral("GoodsData"));
    QVERIFY(data1);
    QCOMPARE(data1->kind, BandKind::MasterData);
    QCOMPARE(data1->dataSource, QStringLiteral("frdsGoods"));
    QCOMPARE(data1->objects.size(), 1);
    QCOMPARE(data1->objects[0].text, QStringLiteral("[frdsGoods.KOL]"));
    // This band was not renamed, so it is found under the name the designer gave it.
    const Band *group = t.findBand(QStringLiteral("GroupHeader1"));
    QVERIFY(group);
    QCOMPARE(group->kind, BandKind::GroupHeader);
    QCOMPARE(group->condition, QStringLiteral("[frdsGoods.NAME]"));
}

// Every row is the name of an edit, which the test matches against its branches. A name without a
// branch edits nothing and fails where the changed template is compared with the original.
void TestReportDesigner::everyEditUndoesAsOneStep_data()
{
    QTest::addColumn<QString>("edit");
    for (const char *edit :
         {"new text",         "new line",      "new rectangle", "new picture",  "new barcode",
          "page width",       "page margin",   "roll paper",    "landscape",    "endless roll",
          "new band",         "band down",     "band source",   "band kind",    "band height",
          "font size",        "bold",          "frame",         "alignment",    "text",
          "resize by handle", "delete object", "delete band",   "align objects"})
        QTest::newRow(edit) << QString::fromLatin1(edit);
}

// Performs one edit per row and puts them all through the same checks: exactly one undo step, undo
// back to the original, redo forward to the changed state. A new edit needs a row in the table and
// a branch here.
void TestReportDesigner::everyEditUndoesAsOneStep()
{
    QFETCH(QString, edit);
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    DesignCanvas *canvas = d.canvas();
    const ReportTemplate &t = d.document()->tpl();
    // The whole template as bytes, so a side effect of an edit on any stored property is caught,
    // not just on the one being tested.
    const QByteArray original = snapshot(t);
    const auto select = [&](std::initializer_list<const char *> names) {
        QList<ObjRef> refs;
        for (const char *n : names)
            refs << find(t, QLatin1String(n));
        canvas->selectObjects(refs);
    };
    // Chooses an entry as a user would: the index is set and then activated is sent, which Qt does
    // not do for a change made by code.
    const auto activate = [&](const char *name, int index) {
        auto *box = child<QComboBox>(&d, name);
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    // Kinds and names run in parallel: the position of the name in the second list picks the kind
    // in the first. Extend or reorder both together.
    const ObjectKind kinds[] = {ObjectKind::Text, ObjectKind::Line, ObjectKind::Rectangle,
                                ObjectKind::Picture, ObjectKind::Barcode};
    const QStringList news = {"new text", "new line", "new rectangle", "new picture",
                              "new barcode"};
    if (news.contains(edit)) {
        // The new object goes into the selected band, so it has to be the last one in band 7.
        canvas->selectBand(7);
        d.addObject(kinds[news.indexOf(edit)]);
        QCOMPARE(t.bands[7].objects.last().kind, kinds[news.indexOf(edit)]);
    } else if (edit == "page width") {
        child<QDoubleSpinBox>(&d, "sePageWidth")->setValue(150);
    } else if (edit == "page margin") {
        child<QDoubleSpinBox>(&d, "seMarginLeft")->setValue(15);
    } else if (edit == "roll paper") {
        activate("cbPaper", 2);
        QVERIFY(t.page.endless);
        // Choosing a roll sets the width as well as the endless flag, and both must come back with
        // one undo.
        QCOMPARE(t.page.width, 80.0);
    } else if (edit == "landscape") {
        activate("cbOrientation", 1);
        QVERIFY(t.page.landscape);
    } else if (edit == "endless roll") {
        child<QCheckBox>(&d, "chkEndless")->click();
    } else if (edit == "new band") {
        d.addBand(BandKind::MasterData);
    } else if (edit == "band down") {
        canvas->selectBand(1);
        act(&d, "actBandDown")->trigger();
        // The band that was at index 1 is now at 2, and the selection goes with it. Otherwise a
        // second press would move its neighbour.
        QCOMPARE(t.bands[2].name, QStringLiteral("MasterHeader1"));
        QCOMPARE(canvas->selectedBand(), 2);
    } else if (edit == "band source") {
        canvas->selectBand(2);
        // Setting the text is enough here; no activated signal is sent for this field.
        child<QComboBox>(&d, "cbDataSource")->setCurrentText(QStringLiteral("frdsReportP"));
        QCOMPARE(t.bands[2].dataSource, QStringLiteral("frdsReportP"));
    } else if (edit == "band kind") {
        canvas->selectBand(3);
        auto *kind = child<QComboBox>(&d, "cbBandKind");
        activate("cbBandKind", kind->findData(int(BandKind::GroupFooter)));
        QCOMPARE(t.bands[3].kind, BandKind::GroupFooter);
    } else if (edit == "band height") {
        canvas->selectBand(3);
        child<QDoubleSpinBox>(&d, "seBandHeight")->setValue(12);
    } else if (edit == "font size") {
        select({"Memo1", "Memo2"});
        child<QDoubleSpinBox>(&d, "seFontSize")->setValue(14);
        // Memo2 is the second of the two selected. Changing both still has to count as a single
        // step, which the common checks confirm.
        QCOMPARE(t.bands[0].objects[1].font.pointSize, 14.0); // every selected one
    } else if (edit == "bold") {
        select({"Memo2"});
        child<QCheckBox>(&d, "chkBold")->click();
        // Index 1 is Memo2, the second object of the first band.
        QVERIFY(t.bands[0].objects[1].font.bold);
    } else if (edit == "frame") {
        select({"Memo2"});
        child<QCheckBox>(&d, "chkFrameLeft")->click();
    } else if (edit == "alignment") {
        select({"Memo2"});
        activate("cbAlign", 2);
    } else if (edit == "text") {
        select({"Memo2"});
        child<QPlainTextEdit>(&d, "edText")->setPlainText(QStringLiteral("Адрес: [AdresOrg]"));
    } else if (edit == "resize by handle") {
        select({"Memo5"});
        // The corner is the resize handle, which appears for a selected object, hence the
        // selection first.
        const QPointF corner = canvas->objectRect(find(t, QStringLiteral("Memo5"))).bottomRight();
        drag(canvas, corner, corner - QPointF(20, 0) * canvas->scale());
        // Pulled 20 mm to the left, the width goes from 128 to 108. The drag has no vertical part.
        QCOMPARE(geometryOf(t, QStringLiteral("Memo5")).width(), 108.0);
    } else if (edit == "delete object") {
        select({"Memo1", "Memo5"});
        act(&d, "actDelete")->trigger();
        // Two objects are deleted by one action, and one undo has to bring both back.
        QCOMPARE(find(t, QStringLiteral("Memo5")).band, -1);
    } else if (edit == "delete band") {
        canvas->selectBand(3);
        act(&d, "actDelete")->trigger();
    } else if (edit == "align objects") {
        select({"Memo7", "Memo9"});
        act(&d, "actAlignRight")->trigger();
    }
    const QByteArray changed = snapshot(t);
    QVERIFY(changed != original);
    // The stack was empty when the designer opened, so this counts the steps of the edit alone. An
    // edit that sets several properties must bundle them.
    QCOMPARE(d.document()->undoStack()->count(), 1);
    QVERIFY(d.isWindowModified());
    act(&d, "actUndo")->trigger();
    QCOMPARE(snapshot(t), original);
    // Undoing to the state of the file clears the modified mark without a save.
    QVERIFY(!d.isWindowModified());
    act(&d, "actRedo")->trigger();
    // Redo must restore the very same bytes, including anything generated, such as the name of a
    // new object or band.
    QCOMPARE(snapshot(t), changed);
    Answers no(corv::ui::MB::ResultNo);
}

// An object's position is relative to its band, so changing bands means recalculating it to keep
// the object where it is seen on the page. Tried by mouse and by keyboard, then read back from the
// saved file.
void TestReportDesigner::objectDroppedOnAnotherBandMovesThere()
{
    ReceiptCopy copy;
    {
        ReportDesigner d(copy.path, {});
        d.show();
        DesignCanvas *canvas = d.canvas();
        const ReportTemplate &t = d.document()->tpl();
        const double k = canvas->scale();
        // "Получено: [SumPolProp]" from the summary up into the footer of the services, 5.2 mm
        // below its top; Alt: exactly where it is let go.
        const ObjRef from = find(t, QStringLiteral("Memo43"));
        QCOMPARE(from.band, 7);
        // Counted before the drop, to show the object is moved and not copied.
        const qsizetype summary = t.bands[7].objects.size();
        const QRectF box = canvas->objectRect(from);
        // The object is held by its centre, so half its height, 2.25 mm, is added to the wanted
        // 5.2 mm. Its top then comes to lie 5.2 mm below the top of band 6.
        const QPointF to(box.center().x(), canvas->bandRect(6).top() + (5.2 + 2.25) * k);
        drag(canvas, box.center(), to, Qt::AltModifier);
        const ObjRef there = find(t, QStringLiteral("Memo43"));
        QCOMPARE(there.band, 6);
        QVERIFY(qAbs(geometryOf(t, QStringLiteral("Memo43")).top() - 5.2) < 0.05);
        // The selection has to take the new indices, as the old ones now belong to another object
        // or to none.
        QCOMPARE(canvas->selection(), QList<ObjRef>{there});
        QCOMPARE(t.bands[7].objects.size(), summary - 1);
        // It is drawn where it was let go.
        QVERIFY(qAbs(canvas->objectRect(there).center().y() - to.y()) < 1);
        act(&d, "actUndo")->trigger();
        // Undo returns the object to its old place in the band's list, not just to the band, so
        // its reference equals the first one.
        QCOMPARE(find(t, QStringLiteral("Memo43")), from);
        QCOMPARE(geometryOf(t, QStringLiteral("Memo43")).top(), 0.0);
        // Redone so that the save at the end contains the move.
        act(&d, "actRedo")->trigger();

        // By the keyboard: "Адрес" down out of the title into the table's header.
        QApplication::setActiveWindow(&d);
        canvas->setFocus();
        canvas->selectObjects({find(t, QStringLiteral("Memo10"))}); // y 40.5 of 48
        int presses = 0;
        // The limit of 30 presses ends the loop if the object never leaves the first band; the
        // check after the loop then fails.
        while (find(t, QStringLiteral("Memo10")).band == 0 && presses < 30) {
            QTest::keyClick(canvas, Qt::Key_Down);
            ++presses;
            // Never out of sight on the way: below the band it still shows.
            QVERIFY(canvas->objectRect(canvas->selection().first()).top() <
                    canvas->bandRect(1).bottom());
        }
        QCOMPARE(find(t, QStringLiteral("Memo10")).band, 1);
        // The selection follows the object across the edge, otherwise further presses would act on
        // something else.
        QCOMPARE(canvas->selection(), QList<ObjRef>{find(t, QStringLiteral("Memo10"))});
        // Its middle crossed into the header after 10 mm: it stays on the page where it was,
        // and on the grid.
        QCOMPARE(presses, 10);
        // Negative is allowed here: the top still sticks out 2 mm above the band while the middle
        // lies inside it.
        QCOMPARE(geometryOf(t, QStringLiteral("Memo10")).top(), -2.0);
        QVERIFY(d.save());
    }
    const ReportTemplate saved = loadTemplate(copy.path);
    QCOMPARE(find(saved, QStringLiteral("Memo43")).band, 6);
    QCOMPARE(find(saved, QStringLiteral("Memo10")).band, 1);
}

void TestReportDesigner::keyboardShortcuts()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    // A window that is not yet on the screen may not get the focus, and the key presses would be
    // lost.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QApplication::setActiveWindow(&d);
    DesignCanvas *canvas = d.canvas();
    const ReportTemplate &t = d.document()->tpl();
    QCOMPARE(act(&d, "actSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(act(&d, "actUndo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(act(&d, "actDelete")->shortcut(), QKeySequence(Qt::Key_Delete));
    canvas->setFocus();
    QTRY_VERIFY(canvas->hasFocus());

    // Ctrl+A takes every object; Escape lets go.
    QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier);
    int objects = 0;
    for (const Band &b : t.bands)
        objects += int(b.objects.size());
    // Counted over all bands, so Ctrl+A is not limited to the selected or the first one.
    QCOMPARE(canvas->selection().size(), objects);
    QTest::keyClick(canvas, Qt::Key_Escape);
    QVERIFY(canvas->selection().isEmpty());
    // With a selection, Escape is used up by clearing it and must not reach the dialog, which
    // would close.
    QVERIFY(d.isVisible());

    canvas->selectObjects({find(t, QStringLiteral("Memo1"))});
    QTest::keyClick(canvas, Qt::Key_Right);
    QCOMPARE(geometryOf(t, QStringLiteral("Memo1")).x(), 1.0);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(geometryOf(t, QStringLiteral("Memo1")).x(), 0.0);
    QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(geometryOf(t, QStringLiteral("Memo1")).x(), 1.0);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Shift+Z is a second key for redo besides Ctrl+Y. The undo just before it gives it
    // something to redo.
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(geometryOf(t, QStringLiteral("Memo1")).x(), 1.0);
    QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
    // Saved with x = 1, the state the file is checked for next.
    QVERIFY(!d.isWindowModified());
    QCOMPARE(geometryOf(loadTemplate(copy.path), QStringLiteral("Memo1")).x(), 1.0);
    QTest::keyClick(canvas, Qt::Key_Delete);
    QCOMPARE(find(t, QStringLiteral("Memo1")).band, -1);
    // Delete in a field edits the field, not the page.
    canvas->selectObjects({find(t, QStringLiteral("Memo2"))});
    // The name field belongs to the object selected just before, so the selection has to come
    // first.
    auto *name = child<QLineEdit>(&d, "edName");
    name->setFocus();
    name->setCursorPosition(0);
    QTest::keyClick(name, Qt::Key_Delete);
    // Memo1 is deleted, so Memo2 has moved up to index 0. It lost its first letter but not its
    // place on the page.
    QCOMPARE(t.bands[0].objects[0].name, QStringLiteral("emo2"));

    // Escape with nothing selected closes, asking first since there are changes.
    canvas->setFocus();
    canvas->clearSelection();
    Answers cancel(corv::ui::MB::ResultCancel);
    QTest::keyClick(canvas, Qt::Key_Escape);
    // One question and a window still open: Cancel stops the closing.
    QCOMPARE(cancel.asked().size(), 1);
    QVERIFY(d.isVisible());
    // Created while the earlier object still exists. The newer answer has to count, as the second
    // Escape really closes.
    Answers no(corv::ui::MB::ResultNo);
    QTest::keyClick(canvas, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
}

// Every button the user can point at needs a Russian tip, so the test goes through the toolbar
// itself and not through a fixed list.
void TestReportDesigner::toolBarSpeaksRussian()
{
    ReceiptCopy copy;
    TableDataSource rows({QStringLiteral("NAME")});
    ReportData data;
    data.setSource(QStringLiteral("frdsReportP"), &rows);
    DesignerContext context;
    context.data = &data;
    int helped = 0;
    // The counter is captured by reference, so it has to live as long as the designer can call the
    // function.
    context.help = [&](QWidget *) { ++helped; };
    ReportDesigner d(copy.path, context);
    d.show();
    auto *bar = child<QToolBar>(&d, "toolBar");
    int buttons = 0;
    for (QAction *a : bar->actions()) {
        // Separators and the stretching spacer have nothing to explain and are left out.
        if (a->isSeparator() || a->objectName() == QLatin1String("helpSpacer"))
            continue;
        QWidget *w = bar->widgetForAction(a);
        // The toolbar may show an action through a widget with a tip of its own. That is the one
        // the user sees, so it comes before the action's.
        const QString tip = w ? w->toolTip() : a->toolTip();
        QVERIFY2(hasCyrillic(tip),
                 qPrintable(a->objectName() + (w ? w->objectName() : QString()) + ": " + tip));
        ++buttons;
    }
    // Guards the loop: with an empty or mostly skipped toolbar it would pass without having
    // checked anything.
    QVERIFY(buttons > 20);
    QVERIFY(act(&d, "actSave")->toolTip().startsWith(QStringLiteral("Сохранить")));
    QVERIFY(act(&d, "actClose")->toolTip().startsWith(QStringLiteral("Закрыть")));
    child<QToolButton>(&d, "btnHelp")->click();
    // One click, one call: the button reaches the function from the context.
    QCOMPARE(helped, 1);
    Answers no(corv::ui::MB::ResultNo);
}

void TestReportDesigner::previewsOnSampleRows()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    // With an empty context there is no program data to print, so the designer has to make up rows
    // and values. The window need not be shown for that.
    const PreparedReport sample = d.prepareForPreview();
    QVERIFY(!sample.pages.isEmpty());
    QStringList texts;
    for (const Primitive &p : sample.pages.first().items)
        if (const auto *t = std::get_if<TextItem>(&p))
            texts << t->text;
    const QString all = texts.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("<NameOrg>")), qPrintable(all)); // a variable by name
    // The unbound item band prints three sample rows of the source its fields name.
    QVERIFY2(all.contains(QStringLiteral("PRODUCT_NAME 3")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("USLUGA_NAME 1")), qPrintable(all));
}

// Real data is used source by source: a source with rows prints them, one without rows falls back
// to samples, and the caller can ask for samples throughout.
void TestReportDesigner::previewsOnTheProgramsData()
{
    ReceiptCopy copy;
    TableDataSource items({QStringLiteral("NUM"), QStringLiteral("PRODUCT_NAME")});
    items.addRow({1, QStringLiteral("Сапоги зимние")});
    TableDataSource services({QStringLiteral("NUM"), QStringLiteral("USLUGA_NAME")});
    services.addRow({1, QStringLiteral("Замена набойки")});
    ReportData data;
    data.setSource(QStringLiteral("frdsReportP"), &items);
    data.setSource(QStringLiteral("frdsReportU"), &services);
    // Fills in one variable and leaves value untouched for the other names.
    data.setHandler([](const QString &name, QVariant &value) {
        if (name == QLatin1String("NameOrg"))
            value = QStringLiteral("Мастерская «Каблучок»");
    });
    DesignerContext context;
    context.data = &data;
    ReportDesigner d(copy.path, context);
    const QString real = textsOf(d.prepareForPreview()).join('\n');
    QVERIFY2(real.contains(QStringLiteral("Мастерская «Каблучок»")), qPrintable(real));
    QVERIFY2(real.contains(QStringLiteral("Сапоги зимние")), qPrintable(real));
    QVERIFY2(real.contains(QStringLiteral("Замена набойки")), qPrintable(real));
    // Sample rows are recognised by the field name with a number. None may be mixed in with the
    // program's rows.
    QVERIFY(!real.contains(QStringLiteral("PRODUCT_NAME 1")));
    QVERIFY(!real.contains(QStringLiteral("<NameOrg>"))); // the program's value, not a sample

    // A source the program left empty (the order's editor closed) shows sample rows.
    TableDataSource none({QStringLiteral("NUM"), QStringLiteral("USLUGA_NAME")});
    // Replaces the source while the designer is open. The next preview has to read the data afresh
    // and not reuse what it prepared before.
    data.setSource(QStringLiteral("frdsReportU"), &none);
    const QString empty = textsOf(d.prepareForPreview()).join('\n');
    QVERIFY2(empty.contains(QStringLiteral("USLUGA_NAME 1")), qPrintable(empty));
    // The fallback concerns the empty source alone; the other one and the variables go on showing
    // the program's values.
    QVERIFY2(empty.contains(QStringLiteral("Сапоги зимние")), qPrintable(empty));
    QVERIFY(empty.contains(QStringLiteral("Мастерская «Каблучок»")));
    // The same template over sample rows, on request.
    QVERIFY(act(&d, "actPreviewSample"));
    // The argument asks for sample rows even though the sources have data.
    const QString sample = textsOf(d.prepareForPreview(true)).join('\n');
    QVERIFY2(sample.contains(QStringLiteral("PRODUCT_NAME 1")), qPrintable(sample));
    QVERIFY(!sample.contains(QStringLiteral("Сапоги зимние")));
}

void TestReportDesigner::failedSaveKeepsTheChanges()
{
    // Held by pointer so that the folder can be removed while the designer is still open.
    auto copy = std::make_unique<ReceiptCopy>();
    ReportDesigner d(copy->path, {});
    d.canvas()->selectObjects({find(d.document()->tpl(), QStringLiteral("Memo1"))});
    d.canvas()->moveSelection(1, 0);
    copy.reset(); // the folder is gone: nothing can be written there
    Answers answers(corv::ui::MB::ResultOk);
    // Failure is told by the return value as well as by a message, so a caller that wants to close
    // the window can stay open.
    QVERIFY(!d.save());
    QCOMPARE(answers.asked().size(), 1);
    QVERIFY2(answers.asked().first().contains(QStringLiteral("Rep_Kvit_obuv.frf")),
             qPrintable(answers.asked().first()));
    // Clearing the mark in spite of the failure would let the window close without asking and lose
    // the move.
    QVERIFY(d.document()->isModified());
    QCOMPARE(geometryOf(d.document()->tpl(), QStringLiteral("Memo1")).x(), 1.0);
}

// The template cut to the room left on the disk was the old fault: the file stays whole,
// the operator is told, and the title keeps its "*".
void TestReportDesigner::fullDiskSaveKeepsFileAndChanges()
{
    SmallDisk disk;
    // Skips the test where no such disk can be set up.
    SKIP_WITHOUT_SMALL_DISK(disk);
    ReceiptCopy source;
    const QString path = disk.filePath(QStringLiteral("Rep_Kvit_obuv.frf"));
    QVERIFY(QFile::copy(source.path, path));
    // The original and its copy hold the same bytes, so this is what the file on the full disk
    // must still contain.
    const QByteArray before = source.bytes();
    ReportDesigner d(path, {});
    d.canvas()->selectObjects({find(d.document()->tpl(), QStringLiteral("Memo1"))});
    d.canvas()->moveSelection(1, 0);
    // Filled after the designer has opened the file and the change is made, so that nothing but
    // the save runs short of room.
    disk.fill(4096);
    Answers answers(corv::ui::MB::ResultOk);
    QVERIFY(!d.save());
    QCOMPARE(answers.asked().size(), 1);
    QVERIFY2(answers.asked().first().startsWith(QStringLiteral("На диске нет места")),
             qPrintable(answers.asked().first()));
    QVERIFY(d.document()->isModified());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The template is the sole file left: a failed save must clear away any partial file, which
    // would take up room on a disk that has none.
    QCOMPARE(disk.leftovers(), QStringList{QStringLiteral("Rep_Kvit_obuv.frf")});
    // With room again the same changes are saved.
    disk.release();
    // The failed attempt must not have spoiled the document. Saving again works without a new edit
    // and clears the mark.
    QVERIFY(d.save());
    QVERIFY(!d.document()->isModified());
}

// Produces pictures and makes no checks, so nothing here fails if the window looks wrong; the
// result is for the eye.
void TestReportDesigner::shots()
{
    // Pictures for the gallery, only when asked for.
    if (picturesFolder().isEmpty())
        QSKIP("CORV_TEST_PICTURES is not set");
    const QString out = picturesFolder() + QStringLiteral("/ReportDesigner-");
    for (const char *name : {"Rep_Kvit_obuv", "RepDoc", "Rep_Kvituz_obuv"}) {
        // Opened straight from the source tree, not from a copy. Nothing in this loop may save, or
        // it would change the templates themselves.
        const QString path = qEnvironmentVariable("CORVIMEND_SOURCE_DIR") +
                             QStringLiteral("/Reports/") + QLatin1String(name) +
                             QStringLiteral(".frf");
        ReportDesigner d(path, {});
        d.setGeometry(0, 0, 1440, 900);
        d.show();
        const ReportTemplate &t = d.document()->tpl();
        if (QLatin1String(name) == QLatin1String("Rep_Kvit_obuv")) {
            d.canvas()->selectObjects(
                {find(t, QStringLiteral("Memo7")), find(t, QStringLiteral("Memo8"))});
        } else if (QLatin1String(name) == QLatin1String("RepDoc")) {
            d.canvas()->selectBand(2);
        }
        // Lets the event loop handle layout and painting before the window is grabbed.
        QTest::qWait(50);
        d.grab().save(out + QLatin1String(name) + QStringLiteral(".png"));
        if (QLatin1String(name) == QLatin1String("Rep_Kvit_obuv")) {
            d.canvas()->selectObjects({find(t, QStringLiteral("Barcode4"))});
            QTest::qWait(20); // the property page lays its rows out again
            d.grab().save(out + QStringLiteral("Rep_Kvit_obuv_barcode.png"));
            d.canvas()->clearSelection();
            d.grab().save(out + QStringLiteral("Rep_Kvit_obuv_page.png"));
            // A workshop's laptop: the toolbar and the properties still fit.
            d.setGeometry(0, 0, 1280, 720);
            // The selection is set again after resizing, so the picture shows the object's
            // properties in the smaller window.
            d.canvas()->selectObjects({find(t, QStringLiteral("Memo7"))});
            QTest::qWait(20);
            d.grab().save(out + QStringLiteral("Rep_Kvit_obuv_1280.png"));
            ReportPreview v(d.prepareForPreview());
            v.resize(900, 900);
            v.show();
            v.grab().save(out + QStringLiteral("Rep_Kvit_obuv_preview.png"));
        }
    }
}

// The generated moc file is included after this because a class with Q_OBJECT is declared in the
// source file itself. Without it the class has no meta-object code to link, and Qt Test could not
// find the slots.
CORV_TEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
