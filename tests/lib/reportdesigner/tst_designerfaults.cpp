/*
 * Checks single behaviours of the designer, some in a ReportDesigner window on a copied template,
 * others by calling freePlace(), templateProblems(), designItems() and the report engine on
 * templates built in memory. Window tests find widgets by object name, act on them as a user
 * would, then compare the document, the undo stack or the file. The test class holds no state:
 * each test builds its own window or template and depends on no other.
 */
#include "DesignerTestSupport.h"
#include "report/Expression.h"
#include "report/ReportEngine.h"
#include "reportdesigner/DesignCanvas.h"
#include "reportdesigner/PropertyPanel.h"
#include "reportdesigner/ReportDesigner.h"

#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

using namespace corv::report;
using namespace designertest;

/** What the designer did wrong before: keys that opened dialogs, objects placed badly. */
class TestDesignerFaults : public QObject
{
    Q_OBJECT
private slots:
    void enterInAFieldOpensNoDialog();
    void typedFontNameIsOneStep();
    void freePlace_data();
    void freePlace();
    void addedObjectsDoNotOverlap();
    void picturesKeepTheirProportions();
    void designShowsWhatPrints_data();
    void designShowsWhatPrints();
    void saveWarnsOfMissingBands_data();
    void saveWarnsOfMissingBands();
    void marginsLeavingNoRoomAreRefused();
    void templateProblems_data();
    void templateProblems();
    void problemsPanelLeadsToTheObject();
    void programFieldsAreOffered();
};

// Presses Return in four number fields and notes the class of a modal window that comes up. The
// designer window must stay open as well.
void TestDesignerFaults::enterInAFieldOpensNoDialog()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    d.canvas()->selectObjects({find(d.document()->tpl(), QStringLiteral("Memo1"))});
    QStringList opened;
    // Were a dialog to open, it would be modal: note it and close it so the test goes on.
    const auto watch = [&] {
        // Started before Return is sent: a modal dialog would hold up keyClick(), and the timer
        // would then fire in the dialog's event loop and close it.
        QTimer::singleShot(0, [&] {
            if (QWidget *w = QApplication::activeModalWidget(); w && w != &d) {
                opened << w->metaObject()->className();
                w->close();
            }
        });
    };
    for (const char *name : {"seX", "seWidth", "seFontSize", "seLineWidth"}) {
        auto *box = child<QDoubleSpinBox>(&d, name);
        QVERIFY(box);
        box->setFocus();
        watch();
        QTest::keyClick(box, Qt::Key_Return);
        // With no dialog, this wait is what runs the pending timer before the next field starts
        // its own.
        QTest::qWait(1);
    }
    QCOMPARE(opened, QStringList());
    QVERIFY(d.isVisible());
}

void TestDesignerFaults::typedFontNameIsOneStep()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    const ObjRef memo = find(d.document()->tpl(), QStringLiteral("Memo1"));
    d.canvas()->selectObjects({memo});
    auto *font = child<QFontComboBox>(&d, "cbFont");
    QVERIFY(font && font->lineEdit());
    const int steps = d.document()->undoStack()->count();
    font->lineEdit()->setFocus();
    // Selecting the old name makes the typed one replace it instead of being added to it.
    font->lineEdit()->selectAll();
    QTest::keyClicks(font->lineEdit(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(d.document()->undoStack()->count(), steps); // nothing taken while typing
    QTest::keyClick(font->lineEdit(), Qt::Key_Return);
    QCOMPARE(d.document()->tpl().bands[memo.band].objects[memo.object].font.family,
             QStringLiteral("DejaVu Serif"));
    // Twelve typed characters and one Return leave a single undo step.
    QCOMPARE(d.document()->undoStack()->count(), steps + 1);
}

// Each row gives the boxes already there, the size of the new one and its expected corner. The
// rows show the preference: the highest free spot first, and the leftmost at that height.
void TestDesignerFaults::freePlace_data()
{
    QTest::addColumn<QList<QRectF>>("objects");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("place");
    // The band: 20 mm high, 60 mm wide (page 80, margins 10).
    QTest::newRow("empty band") << QList<QRectF>{} << QSizeF(30, 5) << QPointF(0, 0);
    // 30 + 30 = 60 fills the width exactly, so boxes that share an edge do not count as
    // overlapping.
    QTest::newRow("beside the first")
        << QList<QRectF>{{0, 0, 30, 5}} << QSizeF(30, 5) << QPointF(30, 0);
    QTest::newRow("row full: under it")
        << QList<QRectF>{{0, 0, 30, 5}, {30, 0, 30, 5}} << QSizeF(30, 5) << QPointF(0, 5);
    // The gap from 10 to 45 is 35 mm wide, enough for 30, and the box goes to its left end.
    QTest::newRow("a gap between")
        << QList<QRectF>{{0, 0, 10, 20}, {45, 0, 15, 20}} << QSizeF(30, 5) << QPointF(10, 0);
    // With no room inside, the answer is y = 20, at the band's lower edge; the band would need 5
    // mm more height to hold the box.
    QTest::newRow("band full: below everything")
        << QList<QRectF>{{0, 0, 60, 20}} << QSizeF(30, 5) << QPointF(0, 20);
}

void TestDesignerFaults::freePlace()
{
    QFETCH(QList<QRectF>, objects);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, place);
    ReportTemplate t;
    t.page = PageSetup{80, 100};
    Band b{BandKind::ReportTitle, QStringLiteral("T"), 20, {}, false, {}};
    for (const QRectF &r : objects) {
        ReportObject o;
        o.kind = r.height() == 0 ? ObjectKind::Line : ObjectKind::Text;
        o.geometry = r;
        b.objects << o;
    }
    t.bands << b;
    // The qualified name is needed: inside this class, freePlace alone means the test method.
    QCOMPARE(corv::report::freePlace(t, 0, size), place);
}

void TestDesignerFaults::addedObjectsDoNotOverlap()
{
    ReceiptCopy copy;
    ReportDesigner d(copy.path, {});
    d.show();
    const int band = 0;
    d.canvas()->selectBand(band);
    const qsizetype before = d.document()->tpl().bands[band].objects.size();
    for (int i = 0; i < 3; ++i) {
        // Selected anew in each round, so the target is the band whatever the previous addObject()
        // left selected.
        d.canvas()->selectBand(band);
        d.addObject(ObjectKind::Text);
    }
    const Band &b = d.document()->tpl().bands[band];
    QCOMPARE(b.objects.size(), before + 3);
    for (qsizetype i = before; i < b.objects.size(); ++i) {
        // Shrunk by 0.01 mm on each side, so that neighbours which merely touch, or differ by
        // rounding, do not count as overlapping.
        const QRectF g = b.objects[i].geometry.adjusted(0.01, 0.01, -0.01, -0.01);
        for (qsizetype j = 0; j < b.objects.size(); ++j) {
            if (j == i || b.objects[j].kind == ObjectKind::Rectangle)
                continue; // frames drawn round everything do not count as taken
            // normalized() turns a box with negative width or height the right way round before
            // the comparison.
            QVERIFY2(!g.intersects(b.objects[j].geometry.normalized()),
                     qPrintable(b.objects[i].name + QStringLiteral(" over ") + b.objects[j].name));
        }
        // A free place can lie below the band's end, as the last row of freePlace_data() shows, so
        // the band must have had room or have grown with the object.
        QVERIFY(g.bottom() <= b.height);
    }
}

// Puts the same 2:1 picture into two 20 × 20 mm boxes, with and without keepAspect, and follows
// the flag through printing and through the file.
void TestDesignerFaults::picturesKeepTheirProportions()
{
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    ReportTemplate t;
    ReportObject pic = newObject(t, ObjectKind::Picture, QPointF(0, 0));
    QVERIFY(pic.keepAspect); // a new one keeps them
    pic.geometry = QRectF(0, 0, 20, 20);
    pic.imageData = png;
    ReportObject stretched = pic;
    stretched.keepAspect = false;
    stretched.geometry.moveLeft(30);
    t.bands << Band{BandKind::ReportTitle, QStringLiteral("T"), 20, {}, false, {pic, stretched}};

    QList<QRectF> drawn;
    const PreparedReport prepared = ReportEngine().prepare(t, ReportData());
    // Page items are variants: the images are picked out and moved from page to band coordinates
    // by taking off the margins, which suffices as the band is the first on the page.
    for (const Primitive &p : prepared.pages[0].items)
        if (const auto *im = std::get_if<ImageItem>(&p))
            drawn << im->rect.translated(-t.page.marginLeft, -t.page.marginTop);
    // With proportions kept, 100 × 50 becomes 20 × 10, centred by (20 - 10) / 2 = 5. The stretched
    // one fills its box.
    QCOMPARE(drawn, (QList<QRectF>{{0, 5, 20, 10}, {30, 0, 20, 20}}));

    // The choice is kept in the file; one without it was drawn stretched and stays so.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.frf"));
    saveTemplate(t, path);
    const ReportTemplate back = loadTemplate(path);
    QVERIFY(back.bands[0].objects[0].keepAspect);
    QVERIFY(!back.bands[0].objects[1].keepAspect);
}

void TestDesignerFaults::designShowsWhatPrints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("stretch");
    QTest::newRow("one line") << "Гарантия 30 дней" << false << false;
    QTest::newRow("longer than its box") << "Мастерская Каблучок, ремонт обуви и изготовление "
                                            "ключей"
                                         << false << false;
    QTest::newRow("wrapped and cut")
        << "Кожа натуральная, подошва резиновая, набойки" << true << false;
    // The text is that of the row above, so stretch is the one difference between them.
    QTest::newRow("wrapped and stretching")
        << "Кожа натуральная, подошва резиновая, набойки" << true << true;
}

// A text without references prints what the designer shows: the same lines in the same places.
void TestDesignerFaults::designShowsWhatPrints()
{
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(bool, stretch);
    ReportObject o;
    o.name = QStringLiteral("Memo1");
    o.geometry = QRectF(5, 2, 25, 5);
    o.text = text;
    o.wordWrap = wrap;
    o.stretch = stretch;
    ReportTemplate t;
    // With zero margins and the band first on the page, page and band coordinates agree, so the
    // two lists compare without shifting.
    t.page.marginLeft = t.page.marginTop = 0;
    t.bands << Band{BandKind::ReportTitle, QStringLiteral("T"), 10, {}, false, {o}};
    // Reduces the items to the text and box of each line; other primitives stay out of the
    // comparison.
    const auto lines = [](const std::vector<Primitive> &items) {
        QList<QPair<QString, QRectF>> out;
        for (const Primitive &p : items)
            if (const auto *ti = std::get_if<TextItem>(&p))
                out << qMakePair(ti->text, ti->rect);
        return out;
    };
    const PreparedReport prepared = ReportEngine().prepare(t, ReportData());
    const auto printed = lines(prepared.pages[0].items);
    // Two empty lists would also be equal, so at least one line must have been printed.
    QVERIFY(!printed.isEmpty());
    QCOMPARE(lines(designItems(o)), printed);
}

// saved stands for three things at once: what save() returns, whether the file's bytes change and
// whether the document ends up unmodified.
void TestDesignerFaults::saveWarnsOfMissingBands_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("no keeps the file") << corv::ui::MB::ResultNo << false;
    QTest::newRow("yes saves anyway") << corv::ui::MB::ResultYes << true;
}

void TestDesignerFaults::saveWarnsOfMissingBands()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    ReceiptCopy copy;
    DesignerContext context;
    context.requiredBands = {QStringLiteral("MasterData1"), QStringLiteral("MasterData2")};
    ReportDesigner d(copy.path, context);
    {
        // Would answer Yes, but with both bands present no question may come. The block ends this
        // object before the next Answers is set up.
        Answers none(corv::ui::MB::ResultYes);
        QVERIFY(d.save()); // the receipt as delivered has both
        QVERIFY(none.asked().isEmpty());
    }
    // Read after the first save, as writing may change the bytes even without an edit; a later
    // difference then comes from the deleted band.
    const QByteArray original = copy.bytes();
    const ReportTemplate &t = d.document()->tpl();
    for (int b = 0; b < t.bands.size(); ++b)
        if (t.bands[b].name.compare(QLatin1String("masterdata2"), Qt::CaseInsensitive) == 0)
            d.canvas()->selectBand(b);
    d.canvas()->deleteSelection();
    QCOMPARE(d.missingBands(), QStringList{QStringLiteral("MasterData2")});
    Answers answers(answer);
    QCOMPARE(d.save(), saved);
    QCOMPARE(answers.asked().size(), 1);
    QVERIFY2(answers.asked()[0].contains(QStringLiteral("«MasterData2»")),
             qPrintable(answers.asked()[0]));
    QCOMPARE(copy.bytes() != original, saved);
    QCOMPARE(d.document()->isModified(), !saved);
}

void TestDesignerFaults::marginsLeavingNoRoomAreRefused()
{
    ReceiptCopy copy(QStringLiteral("Rep_Kvituz_obuv.frf")); // an 80 mm roll
    ReportDesigner d(copy.path, {});
    d.show();
    d.canvas()->clearSelection();
    auto *left = child<QDoubleSpinBox>(&d, "seMarginLeft");
    QVERIFY(left);
    const double before = d.document()->tpl().page.marginLeft;
    // A left margin of 90 mm exceeds the 80 mm roll. Neither the template nor the field may keep
    // it: the field goes back to the old value.
    left->setValue(90);
    QCOMPARE(d.document()->tpl().page.marginLeft, before);
    QCOMPARE(left->value(), before);
    // A workable value is still accepted after the refusal.
    left->setValue(5);
    QCOMPARE(d.document()->tpl().page.marginLeft, 5.0);
}

// The texts are checked against the names set up in templateProblems(): variables Number and
// DateP, and fields NAME and SUMMA of frdsReportU. Several messages for one text are expected in
// the order the names occur in it.
void TestDesignerFaults::templateProblems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<QStringList>("found");
    const QRectF inside(0, 0, 30, 5);
    QTest::newRow("all known") << "[Number] [frdsReportU.NAME] [SUM(frdsReportU.SUMMA)]" << inside
                               << QStringList();
    QTest::newRow("misspelt variable")
        << "X=[NoSuchVar]" << inside
        << QStringList{QStringLiteral("«Memo1»: неизвестная переменная «NoSuchVar»")};
    QTest::newRow("missing field, said once")
        << "[frdsReportU.NAMEE] [frdsReportU.NAMEE]" << inside
        << QStringList{QStringLiteral("«Memo1»: нет поля «NAMEE» в источнике «frdsReportU»")};
    QTest::newRow("field of a total")
        << "[SUM(frdsReportU.SUMA)]" << inside
        << QStringList{QStringLiteral("«Memo1»: нет поля «SUMA» в источнике «frdsReportU»")};
    // References are followed into conditions, products and nested totals; the valid SUMMA between
    // the two unknown names yields no message.
    QTest::newRow("inside a calculation")
        << "[IIF(NoSuchVar > 0, frdsReportU.SUMMA * 2, AVG(frdsReportU.SUMA))]" << inside
        << QStringList{QStringLiteral("«Memo1»: неизвестная переменная «NoSuchVar»"),
                       QStringLiteral("«Memo1»: нет поля «SUMA» в источнике «frdsReportU»")};
    QTest::newRow("unknown source")
        << "[frdsReportX.NAME]" << inside
        << QStringList{QStringLiteral("«Memo1»: неизвестный источник данных «frdsReportX»")};
    // 50 + 30 = 80 mm, past the 60 mm between the margins.
    QTest::newRow("beyond the right margin")
        << "Гарантия" << QRectF(50, 0, 30, 5)
        << QStringList{QStringLiteral("«Memo1» выходит за край печатной области страницы")};
}

void TestDesignerFaults::templateProblems()
{
    QFETCH(QString, text);
    QFETCH(QRectF, box);
    QFETCH(QStringList, found);
    ReportObject o;
    o.name = QStringLiteral("Memo1");
    o.geometry = box;
    o.text = text;
    ReportTemplate t;
    t.page = PageSetup{80, 100}; // 60 mm between the margins
    // Carries the one band name required at first, so the first pass yields no message about
    // bands.
    t.bands << Band{BandKind::MasterData, QStringLiteral("MasterData2"), 5, {}, false, {o}};
    TemplateNames names;
    names.variables = {QStringLiteral("Number"), QStringLiteral("DateP")};
    names.fields.insert(QStringLiteral("frdsReportU"),
                        {QStringLiteral("NAME"), QStringLiteral("SUMMA")});
    names.requiredBands = {QStringLiteral("MasterData2")};
    QStringList texts;
    for (const TemplateProblem &p : corv::report::templateProblems(t, names)) {
        texts << p.text;
        // There is a single object, so each message must point at band 0, object 0.
        QCOMPARE(p.object, (ObjRef{0, 0}));
    }
    QCOMPARE(texts, found);

    // Now a required band is missing, and its message must lead the list, ahead of those about the
    // object.
    names.requiredBands << QStringLiteral("MasterData1");
    const QList<TemplateProblem> more = corv::report::templateProblems(t, names);
    QVERIFY(!more.isEmpty());
    QCOMPARE(more.first().text,
             QStringLiteral("Нет полосы «MasterData1»: в неё программа выводит строки документа"));
}

void TestDesignerFaults::problemsPanelLeadsToTheObject()
{
    ReceiptCopy copy;
    DesignerContext context;
    // What the receipt uses is what its printing answers.
    for (const Band &b : loadTemplate(copy.path).bands)
        for (const ReportObject &o : b.objects)
            for (const auto &p : Expression::parse(o.text, [](const QString &s) {
                                     return s.startsWith(QLatin1String("frds"));
                                 }).parts)
                if (p.kind == Expression::Kind::Variable)
                    context.variables << p.text;
    // The variables gathered above are the ones this receipt refers to, so the check starts
    // without unknown names.
    context.requiredBands = {QStringLiteral("MasterData1"), QStringLiteral("MasterData2")};
    ReportDesigner d(copy.path, context);
    d.show();
    auto *list = child<QListWidget>(&d, "lwProblems");
    QVERIFY(list);
    QCOMPARE(d.problems(), QStringList());
    // With no problems the list still has one row, the placeholder. The count is 1 again after the
    // fault below, so problems() is what tells the two states apart.
    QCOMPARE(list->count(), 1); // "Замечаний нет"

    const ObjRef memo = find(d.document()->tpl(), QStringLiteral("Memo1"));
    // The template is copied, changed and handed back through apply(), after which problems() must
    // already report the fault.
    ReportTemplate t = d.document()->tpl();
    t.bands[memo.band].objects[memo.object].text = QStringLiteral("X=[NoSuchVar]");
    d.document()->apply(t, QStringLiteral("Текст"));
    QCOMPARE(d.problems(),
             QStringList{QStringLiteral("«Memo1»: неизвестная переменная «NoSuchVar»")});
    QCOMPARE(list->count(), 1);
    // Emptied, so that the selection checked below comes from pressing Return on the list row.
    d.canvas()->clearSelection();
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(d.canvas()->selection(), QList<ObjRef>{memo});
    // The window's own focusWidget() is asked, which answers even when the window is not the
    // active one.
    QCOMPARE(d.focusWidget(), static_cast<QWidget *>(d.canvas()));
}

// The fields the program's lists have are offered before anything was printed, and a field
// they lack is a problem.
void TestDesignerFaults::programFieldsAreOffered()
{
    ReceiptCopy copy;
    DesignerContext context;
    context.fields.insert(QStringLiteral("frdsReportU"),
                          {QStringLiteral("USLUGA_NAME"), QStringLiteral("USLUGA_NUMPR"),
                           QStringLiteral("SUMMA"), QStringLiteral("NUM"),
                           QStringLiteral("USLUGA_EAN13")});
    ReportDesigner d(copy.path, context);
    auto *tree = child<QTreeWidget>(&d, "twExpressions");
    QVERIFY(tree);
    // findItems() looks at the top level alone unless MatchRecursive is given. Nothing has been
    // prepared or printed yet, so the field can come just from the context.
    QVERIFY(!tree->findItems(QStringLiteral("USLUGA_EAN13"), Qt::MatchExactly | Qt::MatchRecursive)
                 .isEmpty());
    const ObjRef memo = find(d.document()->tpl(), QStringLiteral("Memo1"));
    ReportTemplate t = d.document()->tpl();
    t.bands[memo.band].objects[memo.object].text = QStringLiteral("[frdsReportU.USLUGA_NAMEE]");
    d.document()->apply(t, QStringLiteral("Текст"));
    // Tests for one message, not for the whole list: the context names no variables, so other
    // objects may bring messages of their own.
    QVERIFY2(d.problems().contains(
                 QStringLiteral("«Memo1»: нет поля «USLUGA_NAMEE» в источнике «frdsReportU»")),
             qPrintable(d.problems().join('\n')));
}

// The moc include has to follow the class declaration, as the Q_OBJECT class lives in this .cpp.
CORV_TEST_MAIN(TestDesignerFaults)
#include "tst_designerfaults.moc"
