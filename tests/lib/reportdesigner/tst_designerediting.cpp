/*
 * Drives ReportDesigner windows with simulated keys, wheel turns and a drag on copies of template
 * files, and checks alignObjects() and restackObjects() on templates built in memory. Window tests
 * mostly read results back through document()->tpl(); two of them also reload the saved file.
 * Shortcuts reach the active window and the focused widget, so tests that send keys first activate
 * a window and focus its canvas. One message recorder is shared: installed at the start and
 * inspected after each test, it fails a test whose own checks passed.
 */
#include "DesignerTestSupport.h"
#include "reportdesigner/DesignCanvas.h"
#include "reportdesigner/ReportDesigner.h"
#include "reportui/ReportPreview.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QWheelEvent>
#include <QtTest>

using namespace corv::report;
using namespace designertest;

/** Editing as the designers users know do it: clipboard, arranging, locking, zoom, keys. */
class TestDesignerEditing : public QObject
{
    Q_OBJECT

    /** A command that throws shows the user an error: none may. */
    MessageBoxRecorder m_rec;

private slots:
    void initTestCase() { m_rec.install(); }
    // Qt Test calls this after each test and, for arrange(), after each data row, so a recorded
    // message fails the run that caused it.
    void cleanup()
    {
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
        m_rec.clear();
    }
    void arrange_data();
    void arrange();
    void restack();
    void copyAndPasteBetweenTemplates();
    void lockedObjectStays();
    void zoomByWheelAndFitting();
    void menusHoldEveryCommand();
    void receiptChangedByKeyboardAlone();
};

void TestDesignerEditing::arrange_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<QRectF>>("after");
    // Before: 10,0 20×4 (the first, the reference); 40,10 10×6; 70,20 6×2. Band 60 mm wide.
    QTest::newRow("centres on one vertical")
        << int(AlignMode::CenterX)
        << QList<QRectF>{{10, 0, 20, 4}, {15, 10, 10, 6}, {17, 20, 6, 2}};
    // The reference has its centre at y = 2, so the others start at 2 - 3 = -1 and 2 - 1 = 1; a
    // place above the band's top edge is kept. In the row above, the centre x = 20 gives 15 and 17
    // the same way.
    QTest::newRow("centres on one horizontal")
        << int(AlignMode::CenterY) << QList<QRectF>{{10, 0, 20, 4}, {40, -1, 10, 6}, {70, 1, 6, 2}};
    // 10..76 holds 36 mm of objects: two gaps of 15 mm.
    QTest::newRow("equal gaps across")
        << int(AlignMode::SpreadX)
        << QList<QRectF>{{10, 0, 20, 4}, {45, 10, 10, 6}, {70, 20, 6, 2}};
    // 0..22 holds 12 mm: two gaps of 5 mm.
    QTest::newRow("equal gaps down")
        << int(AlignMode::SpreadY) << QList<QRectF>{{10, 0, 20, 4}, {40, 9, 10, 6}, {70, 20, 6, 2}};
    // Each object is centred by itself, not the three as a block: (60 - 20) / 2 = 20, (60 - 10) /
    // 2 = 25, (60 - 6) / 2 = 27.
    QTest::newRow("centred in the band")
        << int(AlignMode::CenterInBand)
        << QList<QRectF>{{20, 0, 20, 4}, {25, 10, 10, 6}, {27, 20, 6, 2}};
}

void TestDesignerEditing::arrange()
{
    QFETCH(int, mode);
    QFETCH(QList<QRectF>, after);
    ReportTemplate t;
    t.page = PageSetup{80, 100};
    Band b{BandKind::ReportTitle, QStringLiteral("T"), 30, {}, false, {}};
    for (const QRectF &r : {QRectF(10, 0, 20, 4), QRectF(40, 10, 10, 6), QRectF(70, 20, 6, 2)}) {
        ReportObject o;
        o.geometry = r;
        b.objects << o;
    }
    t.bands << b;
    // An ObjRef is a band index and an object index. The one listed first is the reference for the
    // centre modes, and the return value tells whether anything moved.
    QVERIFY(alignObjects(t, {{0, 0}, {0, 1}, {0, 2}}, AlignMode(mode)));
    QList<QRectF> got;
    for (const ReportObject &o : t.bands[0].objects)
        got << o.geometry;
    QCOMPARE(got, after);
    QVERIFY(!alignObjects(t, {{0, 0}, {0, 1}, {0, 2}}, AlignMode(mode))); // nothing left to do
}

// The object list is the stacking order, its end being the front. D is passed before B, against
// that order, to show that moved objects keep their order among themselves while the returned
// references follow the request.
void TestDesignerEditing::restack()
{
    ReportTemplate t;
    Band b{BandKind::ReportTitle, QStringLiteral("T"), 30, {}, false, {}};
    for (const char *name : {"A", "B", "C", "D"}) {
        ReportObject o;
        o.name = QLatin1String(name);
        b.objects << o;
    }
    t.bands << b;
    const auto order = [](const ReportTemplate &tpl) {
        QString s;
        for (const ReportObject &o : tpl.bands[0].objects)
            s += o.name;
        return s;
    };
    // ABCD becomes ACBD: D stays at index 3 and B goes from 1 to 2. Sent to the back instead, B
    // and D give BDAC, with D at 1 and B at 0.
    ReportTemplate front = t;
    QCOMPARE(restackObjects(front, {{0, 3}, {0, 1}}, true), (QList<ObjRef>{{0, 3}, {0, 2}}));
    QCOMPARE(order(front), QStringLiteral("ACBD"));
    ReportTemplate back = t;
    QCOMPARE(restackObjects(back, {{0, 3}, {0, 1}}, false), (QList<ObjRef>{{0, 1}, {0, 0}}));
    QCOMPARE(order(back), QStringLiteral("BDAC"));
}

// Follows the object count of the target band from before to + 2, + 4 and + 6, then back to + 4 by
// one undo. New objects are appended, so before, before + 2 and before + 4 are the first of each
// pair.
void TestDesignerEditing::copyAndPasteBetweenTemplates()
{
    ReceiptCopy receipt;
    ReceiptCopy stock(QStringLiteral("RepDoc.frf"));
    ReportDesigner from(receipt.path, {});
    ReportDesigner to(stock.path, {});
    from.show();
    to.show();
    const ObjRef memo1 = find(from.document()->tpl(), QStringLiteral("Memo1"));
    const ObjRef memo2 = find(from.document()->tpl(), QStringLiteral("Memo2"));
    from.canvas()->selectObjects({memo1, memo2});
    QApplication::setActiveWindow(&from); // keys reach the active window's shortcuts
    from.canvas()->setFocus();
    QTest::keySequence(from.canvas(), QKeySequence::Copy);
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    QVERIFY(clip && clip->hasFormat(QLatin1String(ObjectsMimeType)));

    QApplication::setActiveWindow(&to);
    // Paste goes into the selected band, so band 0 is chosen before its objects are counted.
    to.canvas()->selectBand(0);
    to.canvas()->setFocus();
    const qsizetype before = to.document()->tpl().bands[0].objects.size();
    QTest::keySequence(to.canvas(), QKeySequence::Paste);
    const Band &band = to.document()->tpl().bands[0];
    QCOMPARE(band.objects.size(), before + 2);
    const ReportObject &first = band.objects[before];
    QCOMPARE(first.text, from.document()->tpl().bands[memo1.band].objects[memo1.object].text);
    QCOMPARE(first.geometry.size(),
             from.document()->tpl().bands[memo1.band].objects[memo1.object].geometry.size());
    // Names are compared in lower case, so Memo1 and MEMO1 would clash. Equal names collapse in
    // the set, which then holds fewer entries than there are objects.
    QSet<QString> names;
    for (const Band &b : to.document()->tpl().bands)
        for (const ReportObject &o : b.objects)
            names.insert(o.name.toLower());
    int count = 0;
    for (const Band &b : to.document()->tpl().bands)
        count += int(b.objects.size());
    QCOMPARE(names.size(), count); // every name its own
    QCOMPARE(to.canvas()->selection().size(), 2);

    // Pasted again, and duplicated: beside, not on top of, what is there.
    const QPointF at = first.geometry.topLeft();
    // The corner was copied out beforehand, because first refers into the template that this paste
    // changes.
    QTest::keySequence(to.canvas(), QKeySequence::Paste);
    QCOMPARE(to.document()->tpl().bands[0].objects[before + 2].geometry.topLeft(),
             at + QPointF(2, 2));
    QTest::keyClick(to.canvas(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(to.document()->tpl().bands[0].objects.size(), before + 6);
    // Ctrl+D copies the selected pair, the one from the second paste at +2, and shifts it by 2 mm
    // more, hence +4.
    QCOMPARE(to.document()->tpl().bands[0].objects[before + 4].geometry.topLeft(),
             at + QPointF(4, 4));
    // One step each.
    to.document()->undoStack()->undo();
    QCOMPARE(to.document()->tpl().bands[0].objects.size(), before + 4);
}

// Tries an arrow key, Shift with an arrow and a mouse drag on a locked object, and compares the
// geometry once after all three. Unlocking it at the end shows that the arrow key does move it
// otherwise.
void TestDesignerEditing::lockedObjectStays()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    const ObjRef memo = find(d.document()->tpl(), QStringLiteral("Memo1"));
    const QRectF start = geometryOf(d.document()->tpl(), QStringLiteral("Memo1"));
    d.canvas()->selectObjects({memo});
    QApplication::setActiveWindow(&d);
    d.canvas()->setFocus();
    // Ctrl+K toggles the lock: on here, off again after the save.
    QTest::keyClick(d.canvas(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(d.document()->tpl().bands[memo.band].objects[memo.object].locked);
    QTest::keyClick(d.canvas(), Qt::Key_Right);
    QTest::keyClick(d.canvas(), Qt::Key_Down, Qt::ShiftModifier);
    const QPointF c = d.canvas()->objectRect(memo).center();
    drag(d.canvas(), c, c + QPointF(40, 30));
    QCOMPARE(geometryOf(d.document()->tpl(), QStringLiteral("Memo1")), start);

    QVERIFY(d.save());
    QVERIFY(loadTemplate(copy.path).bands[memo.band].objects[memo.object].locked);
    QTest::keyClick(d.canvas(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(d.canvas(), Qt::Key_Right);
    QCOMPARE(geometryOf(d.document()->tpl(), QStringLiteral("Memo1")).x(), start.x() + 1);
}

void TestDesignerEditing::zoomByWheelAndFitting()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.resize(1200, 800);
    d.show();
    auto *zoom = child<QComboBox>(&d, "cbZoom");
    QVERIFY(zoom);
    const QPointF at(100, 100);
    // An angle delta of 120 is one notch of a common wheel. The event is sent straight to the
    // canvas, so this needs neither focus nor an active window.
    QWheelEvent up(at, d.canvas()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(d.canvas(), &up);
    QCOMPARE(d.canvas()->zoom(), 110);
    QCOMPARE(zoom->currentText(), QStringLiteral("110%"));

    auto *scroll = child<QScrollArea>(&d, "canvasScroll");
    act(&d, "actFitWidth")->trigger();
    // Measured after the fit, since scroll bars that come or go change the viewport's width.
    const int room = scroll->viewport()->width();
    // Both bounds matter: the page must fit and must also nearly fill the width. With 1000 pixels
    // of room, 971 to 1000 pass.
    QVERIFY2(d.canvas()->sizeHint().width() <= room && d.canvas()->sizeHint().width() > room - 30,
             qPrintable(QStringLiteral("%1 in %2").arg(d.canvas()->sizeHint().width()).arg(room)));
    act(&d, "actWholePage")->trigger();
    QVERIFY(d.canvas()->sizeHint().height() <= scroll->viewport()->height() + 2);
    QCOMPARE(zoom->currentData().toInt(), d.canvas()->zoom());
}

void TestDesignerEditing::menusHoldEveryCommand()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    auto *menus = child<QMenuBar>(&d, "menuBar");
    QVERIFY(menus);
    QSet<QAction *> inMenus;
    // A std::function, because the lambda has to call itself for submenus. An action that opens a
    // submenu is recorded too.
    std::function<void(QMenu *)> walk = [&](QMenu *m) {
        for (QAction *a : m->actions()) {
            inMenus.insert(a);
            if (a->menu())
                walk(a->menu());
        }
    };
    for (QAction *a : menus->actions())
        if (a->menu())
            walk(a->menu());
    for (QAction *a : d.findChildren<QAction *>()) {
        // findChildren() descends through the whole window and can yield actions that child
        // widgets made for themselves; those without a shortcut or a name are passed over.
        if (a->shortcut().isEmpty() || a->objectName().isEmpty())
            continue;
        QVERIFY2(inMenus.contains(a), qPrintable(a->objectName()));
        // The menu says the key.
        QVERIFY2(!a->text().isEmpty(), qPrintable(a->objectName()));
    }
    // Tab reaches the toolbars' buttons.
    auto *bar = child<QToolBar>(&d, "toolBar");
    QVERIFY(bar);
    // widgetForAction() gives the button the toolbar made for the action, or null if the action is
    // not on this bar, hence the test before the focus policy is read.
    QWidget *save = bar->widgetForAction(act(&d, "actSave"));
    QVERIFY(save && (save->focusPolicy() & Qt::TabFocus));

    // The right mouse button offers what fits what is under it.
    const ObjRef memo = find(d.document()->tpl(), QStringLiteral("Memo1"));
    d.canvas()->selectObjects({memo});
    QVERIFY(d.contextMenu()->actions().contains(act(&d, "actCopy")));
    d.canvas()->clearSelection();
    QVERIFY(d.contextMenu()->actions().contains(act(&d, "actAddText")));
}

// The owner's change of the receipt, without the mouse: move the organisation's name, make it
// bold in another font, add the guarantee line and a logo, make a band taller, undo and redo,
// save, preview.
void TestDesignerEditing::receiptChangedByKeyboardAlone()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    QApplication::setActiveWindow(&d);
    QWidget *canvas = d.canvas();
    canvas->setFocus();
    // Keys go to whatever has the focus at that moment, so the sequence below depends on each
    // command moving the focus as expected.
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : canvas, k, m);
    };
    // Empty unless exactly one object is selected, so a lost or multiple selection fails the
    // comparisons.
    const auto name = [&] {
        const QList<ObjRef> sel = d.canvas()->selection();
        return sel.size() == 1 ? d.document()->tpl().bands[sel[0].band].objects[sel[0].object].name
                               : QString();
    };
    const ObjRef org = find(d.document()->tpl(), QStringLiteral("Memo1")); // [NameOrg]
    QVERIFY(d.document()->tpl().bands[org.band].objects[org.object].text.contains(
        QLatin1String("[NameOrg]")));
    // Noted before the edits: the saved file must show this corner moved by 3 mm and, as Ctrl+B
    // toggles, the opposite of wasBold.
    const QRectF start = geometryOf(d.document()->tpl(), QStringLiteral("Memo1"));
    const bool wasBold = d.document()->tpl().bands[org.band].objects[org.object].font.bold;

    // PageDown to the name, three steps right, bold (or not), another font.
    for (int i = 0; i < 200 && name() != QLatin1String("Memo1"); ++i)
        key(Qt::Key_PageDown);
    // The loop gives up after 200 presses, so an object PageDown cannot reach ends in a failure
    // here, not in an endless run.
    QCOMPARE(name(), QStringLiteral("Memo1"));
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Right);
    key(Qt::Key_B, Qt::ControlModifier);
    // Puts the focus into the font field. Return there takes the typed name and hands the focus
    // back to the canvas.
    key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("DejaVu Serif"));
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), canvas);

    // A new text in free space, typed in, and back to the page.
    key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    // The new object is the sole selection, so name() gives its name, kept to find it in the saved
    // file.
    const QString added = name();
    QVERIFY(added.startsWith(QLatin1String("Memo")));
    key(Qt::Key_Return);
    QVERIFY(qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()));
    typeText(QApplication::focusWidget(), QStringLiteral("Гарантия 30 дней"));
    key(Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), canvas);

    // The logo: a picture, its file chosen in the dialog the button opens.
    QTemporaryDir dir;
    const QString logoFile = dir.filePath(QStringLiteral("logo.png"));
    // Three to one; the picture's box must have the same proportion at the end.
    QImage logo(60, 20, QImage::Format_RGB32);
    logo.fill(QColor(0x30, 0x60, 0xb0));
    QVERIFY(logo.save(logoFile));
    key(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    const QString picture = name();
    key(Qt::Key_Return);
    bool chosen = false;
    // Queued before Space is sent, because the modal dialog keeps that key call from returning
    // until it closes. The timer fires inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            dialog->selectFile(logoFile);
            chosen = true;
            QMetaObject::invokeMethod(dialog, "accept"); // as its "Open" button does
        }
    });
    key(Qt::Key_Space);
    QVERIFY(chosen);
    QApplication::setActiveWindow(&d); // the window manager's part when the dialog closes
    key(Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), canvas);

    // The first band one millimetre taller, undone and done again.
    key(Qt::Key_Escape);
    key(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(d.canvas()->selectedBand(), 0);
    const double height = d.document()->tpl().bands[0].height;
    key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(d.document()->tpl().bands[0].height, height + 1);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(d.document()->tpl().bands[0].height, height);
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(d.document()->tpl().bands[0].height, height + 1);

    key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!d.document()->isModified());
    // From here the checks read the file just written, not the open document, and look the objects
    // up by name.
    const ReportTemplate saved = loadTemplate(copy.path);
    const ObjRef o = find(saved, QStringLiteral("Memo1"));
    const ReportObject &memo = saved.bands[o.band].objects[o.object];
    QCOMPARE(memo.geometry.topLeft(), start.topLeft() + QPointF(3, 0));
    QCOMPARE(memo.font.bold, !wasBold);
    QCOMPARE(memo.font.family, QStringLiteral("DejaVu Serif"));
    const ObjRef g = find(saved, added);
    QCOMPARE(saved.bands[g.band].objects[g.object].text, QStringLiteral("Гарантия 30 дней"));
    QCOMPARE(saved.bands[0].height, height + 1);
    const ObjRef l = find(saved, picture);
    const ReportObject &pic = saved.bands[l.band].objects[l.object];
    QVERIFY(!pic.imageData.isEmpty());
    QVERIFY(pic.keepAspect);
    QVERIFY(qAbs(pic.geometry.width() - 3 * pic.geometry.height()) < 0.001); // as the logo

    // F5: the preview shows the new line; Esc closes it.
    bool shown = false;
    // Set up before F5, as a modal preview holds up the key call. A failed QVERIFY in here leaves
    // just the lambda, so shown is tested again outside.
    whenModal([&](QWidget *w) {
        auto *p = qobject_cast<ReportPreview *>(w);
        QVERIFY(p);
        shown = true;
        QTest::keyClick(p, Qt::Key_Escape);
    });
    key(Qt::Key_F5);
    QVERIFY(shown);
    bool printed = false;
    // Prepares the report without a window and looks for a cell whose whole text is the added
    // line, on whichever page it falls.
    for (const Page &page : d.prepareForPreview().pages)
        for (const CellItem &c : page.cells)
            printed = printed || c.text == QStringLiteral("Гарантия 30 дней");
    QVERIFY(printed);
}

// The Q_OBJECT class is declared in this .cpp, so its moc output is included below, after the
// declaration it needs.
CORV_TEST_MAIN(TestDesignerEditing)
#include "tst_designerediting.moc"
