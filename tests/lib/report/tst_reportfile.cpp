/*
 * Checks that report templates survive being written by saveTemplate and read back by
 * loadTemplate, and that files which are no valid template are refused with a ReportFileError.
 * sample() builds one template with many kinds of bands and objects, and the lookup, round-trip
 * and full-disk tests start from it. Tests that write files make their own temporary folder or
 * small disk, so no state passes from one to the next. The refusal cases form a table of file
 * contents and expected message fragments, through which one test runs row by row.
 */
#include "SmallDisk.h"
#include "report/ReportFile.h"

#include <QtTest>

using namespace corv::report;

class TestReportFile : public QObject
{
    Q_OBJECT
private slots:
    void findBandIgnoresCase();
    void roundTrip();
    void endlessRollRoundTrip();
    void olderVersionReads();
    // Qt Test finds this table by the _data suffix, so it must be renamed together with
    // refusesForeignFile.
    void refusesForeignFile_data();
    void refusesForeignFile();
    void templatePathIsPortable();
    // The definition stands after QTEST_MAIN and the moc include, which need only this
    // declaration.
    void fullDiskKeepsTheEarlierTemplate();
};

// Sizes such as 4.5, 22.5 and 70.5 have fractions, so a writer or reader that cut numbers to
// integers would fail the comparisons in roundTrip.
static ReportTemplate sample()
{
    ReportTemplate t;
    t.page = PageSetup::roll(80, 200);
    // Set after roll(), because that assignment replaces the whole page setup, margins included.
    t.page.marginTop = 4.5;
    // The braces give kind, name, height, data source, repeat flag and objects in that order. The
    // condition is not among them and is assigned by name for the group header below.
    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 22.5, {}, false, {}};
    ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.geometry = QRectF(1, 2, 70.5, 8);
    // Characters reserved in XML stand next to Cyrillic letters: the text comes back equal only if
    // it is escaped on writing and its encoding is kept.
    memo.text = QStringLiteral("Квитанция № [Number] от [DateP] <&> \"[[x]\"");
    memo.font.bold = true;
    memo.font.pointSize = 12.5;
    memo.hAlign = HAlign::Center;
    memo.vAlign = VAlign::Bottom;
    // Two edges out of the set, so restoring the frame as all or nothing would not compare equal.
    memo.frame = FrameLeft | FrameBottom;
    memo.wordWrap = true;
    memo.stretch = true;
    title.objects << memo;
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line1");
    // A horizontal line has zero height, so the loader must accept a size of zero while it refuses
    // negative ones.
    line.geometry = QRectF(0, 10, 74, 0);
    line.lineWidth = 0.5;
    title.objects << line;
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    code.name = QStringLiteral("Barcode1");
    code.geometry = QRectF(0, 12, 40, 10);
    code.barcode = BarcodeType::Ean13;
    code.text = QStringLiteral("[Number]");
    title.objects << code;
    ReportObject pic;
    pic.kind = ObjectKind::Picture;
    pic.name = QStringLiteral("Picture1");
    pic.geometry = QRectF(50, 12, 10, 10);
    // The length is spelled out because of the zero byte inside: from the pointer alone QByteArray
    // would stop after 8 bytes. The 16 counts the 15 characters and the closing zero of the
    // literal.
    pic.imageData = QByteArray("\x89PNG\r\n\x1a\n\0binary", 16);
    title.objects << pic;
    ReportObject box;
    box.kind = ObjectKind::Rectangle;
    box.name = QStringLiteral("Shape1");
    box.geometry = QRectF(0, 0, 74, 22);
    box.fill = QColor(QStringLiteral("#eeeeee"));
    title.objects << box;
    t.bands << title;
    t.bands << Band{BandKind::MasterHeader, QStringLiteral("MasterHeader1"), 6, {}, true, {}};
    Band group{BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 5, {}, true, {}};
    // Quotes, an ampersand and angle brackets make the condition depend on XML escaping as well.
    group.condition = QStringLiteral("[frdsReportP.GR_ID] <\"&\">");
    t.bands << group;
    t.bands << Band{BandKind::MasterData,
                    QStringLiteral("MasterData1"),
                    5,
                    QStringLiteral("frdsReportP"),
                    false,
                    {}};
    t.bands << Band{BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 5, {}, false, {}};
    t.bands << Band{BandKind::PageFooter, QStringLiteral("PageFooter1"), 5, {}, false, {}};
    return t;
}

// Looks bands up in lower and upper case. A name that is not there makes findBand give nothing and
// bindBand return false.
void TestReportFile::findBandIgnoresCase()
{
    ReportTemplate t = sample();
    QVERIFY(t.findBand(QStringLiteral("masterdata1")));
    QCOMPARE(t.findBand(QStringLiteral("MASTERDATA1"))->kind, BandKind::MasterData);
    QVERIFY(!t.findBand(QStringLiteral("MasterData2")));
    // The sample binds this band to frdsReportP, so reading frdsReportU back shows that the call
    // changed the band in the template and not a copy.
    QVERIFY(t.bindBand(QStringLiteral("masterDATA1"), QStringLiteral("frdsReportU")));
    QCOMPARE(t.findBand(QStringLiteral("MasterData1"))->dataSource, QStringLiteral("frdsReportU"));
    QVERIFY(!t.bindBand(QStringLiteral("MasterData2"), QStringLiteral("frdsReportU")));
    QVERIFY(t.findObject(QStringLiteral("memo1")));
}

// Compares the loaded template field by field. A field added to Band or ReportObject is not
// covered until it gets a line here and a telling value in sample().
void TestReportFile::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Rep.frf"));
    const ReportTemplate t = sample();
    saveTemplate(t, path);
    const ReportTemplate back = loadTemplate(path);

    QCOMPARE(back.page.size(), QSizeF(80, 200));
    // QCOMPARE compares doubles with a small relative tolerance, so a last-digit difference from
    // the text form passes.
    QCOMPARE(back.page.marginTop, 4.5);
    // A failed QCOMPARE leaves the test, so the loop cannot index past the end of back.bands when
    // bands were lost. The objects are guarded the same way further down.
    QCOMPARE(back.bands.size(), t.bands.size());
    for (int b = 0; b < t.bands.size(); ++b) {
        const Band &x = t.bands[b], &y = back.bands[b];
        QCOMPARE(y.name, x.name);
        QCOMPARE(y.kind, x.kind);
        QCOMPARE(y.height, x.height);
        QCOMPARE(y.dataSource, x.dataSource);
        QCOMPARE(y.repeatOnEveryPage, x.repeatOnEveryPage);
        QCOMPARE(y.condition, x.condition);
        QCOMPARE(y.objects.size(), x.objects.size());
        for (int i = 0; i < x.objects.size(); ++i) {
            const ReportObject &o = x.objects[i], &p = y.objects[i];
            QCOMPARE(p.kind, o.kind);
            QCOMPARE(p.name, o.name);
            QCOMPARE(p.geometry, o.geometry);
            QCOMPARE(p.text, o.text);
            QCOMPARE(p.lineWidth, o.lineWidth);
            QCOMPARE(p.fill, o.fill);
            QCOMPARE(p.imageData, o.imageData);
            // Font, alignment, frame, wrapping and stretching are set only on the text object of
            // the sample, so they are not demanded of the other kinds.
            if (o.kind == ObjectKind::Text) {
                QVERIFY(p.font == o.font);
                QCOMPARE(p.hAlign, o.hAlign);
                QCOMPARE(p.vAlign, o.vAlign);
                QCOMPARE(p.frame, o.frame);
                QCOMPARE(p.wordWrap, o.wordWrap);
                QCOMPARE(p.stretch, o.stretch);
            }
            if (o.kind == ObjectKind::Barcode)
                QCOMPARE(p.barcode, o.barcode);
        }
    }
}

// Saves a roll without a fixed length and reads it back, then writes an ordinary page over the
// same path to show that the endless flag follows the file.
void TestReportFile::endlessRollRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Roll.frf"));
    ReportTemplate t = sample();
    t.page = PageSetup::endlessRoll(80);
    saveTemplate(t, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Nothing of version 4 in it: a program reading version 3 opens it.
    QVERIFY(f.readAll().contains("version=\"3\""));
    const ReportTemplate back = loadTemplate(path);
    QVERIFY(back.page.endless);
    QCOMPARE(back.page.size().width(), 80.0);
    // Nothing in this test sets the flag, so true is what a template saved with its defaults must
    // come back with.
    QVERIFY(back.moveBelowStretch);
    saveTemplate(sample(), path);
    QVERIFY(!loadTemplate(path).page.endless);
}

// A file written before endless rolls and moving objects reads as it was laid out then.
void TestReportFile::olderVersionReads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Old.frf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written out by hand so that it stays a version 1 file whatever saveTemplate writes.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<corvimend-report version=\"1\">\n"
            "  <page width=\"80\" height=\"200\" left=\"3\" top=\"3\" right=\"3\" bottom=\"3\"/>\n"
            "  <band name=\"ReportTitle1\" kind=\"reportTitle\" height=\"10\">\n"
            "    <text name=\"Memo1\" x=\"0\" y=\"0\" width=\"74\" height=\"5\" "
            "stretch=\"1\">Принят</text>\n"
            "  </band>\n"
            "</corvimend-report>\n");
    // Closing flushes the buffered bytes. loadTemplate opens the path itself and could otherwise
    // find the file empty or cut short.
    f.close();
    const ReportTemplate t = loadTemplate(path);
    QVERIFY(!t.page.endless);
    // The file says nothing about moving objects, so the value follows from its version: false for
    // version 1, whereas a version 2 file without the setting reads as true.
    QVERIFY(!t.moveBelowStretch);
    QCOMPARE(t.bands.size(), 1);
    QCOMPARE(t.bands[0].objects[0].text, QStringLiteral("Принят"));

    // Saved again it keeps its layout: what stood under the stretching text stays there.
    const QString again = dir.filePath(QStringLiteral("Again.frf"));
    saveTemplate(t, again);
    QVERIFY(!loadTemplate(again).moveBelowStretch);
    // The same template with the flag turned on goes over the same file, so the reader has to
    // return what was written and not a fixed value.
    ReportTemplate moving = t;
    moving.moveBelowStretch = true;
    saveTemplate(moving, again);
    QVERIFY(loadTemplate(again).moveBelowStretch);
}

// Each row holds the bytes of a file and a fragment of the expected message, which leaves the
// wording around the fragment free to change.
void TestReportFile::refusesForeignFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("binary report of another engine")
        << QByteArray("FRF\x02\x00\x00binary", 12) << QStringLiteral("не является шаблоном");
    // Well-formed XML with another root element gets the same message as a binary file.
    QTest::newRow("other xml") << QByteArray("<?xml version=\"1.0\"?><html/>")
                               << QStringLiteral("не является шаблоном");
    // The root element is right here, so the version number alone must cause the refusal.
    QTest::newRow("newer version")
        << QByteArray("<corvimend-report version=\"99\"/>") << QStringLiteral("версии формата");
    QTest::newRow("unknown band kind")
        << QByteArray("<corvimend-report version=\"1\"><band kind=\"x\"/></corvimend-report>")
        << QStringLiteral("вид полосы");
    // A failed conversion yields 0 in Qt, so without a check the page would silently become 0 mm
    // wide.
    QTest::newRow("bad number")
        << QByteArray("<corvimend-report version=\"1\"><page width=\"a\"/></corvimend-report>")
        << QStringLiteral("неверное число");
    // Found by bench/fuzz_reportfile: an endless object laid out into pages until memory ran out.
    QTest::newRow("infinite object height")
        << QByteArray("<corvimend-report version=\"2\"><band kind=\"masterData\" height=\"5\" "
                      "data-source=\"frdsReportP\"><text x=\"50\" width=\"24\" height=\"inf\">"
                      "[frdsReportP.SUMMA]</text></band></corvimend-report>")
        << QStringLiteral("неверное число в атрибуте «height»");
    QTest::newRow("not a number")
        << QByteArray("<corvimend-report version=\"2\"><page width=\"nan\"/></corvimend-report>")
        << QStringLiteral("неверное число в атрибуте «width»");
    // 1e308 is still a finite double, so only an upper limit on the height catches it. Two such
    // heights added together would already overflow to infinity.
    QTest::newRow("kilometres of band")
        << QByteArray("<corvimend-report version=\"2\"><band kind=\"pageHeader\" "
                      "height=\"1e308\"/></corvimend-report>")
        << QStringLiteral("больше допустимого");
    // Limits a drawn form never reaches: the preview of such a page would not fit in memory.
    QTest::newRow("ten metres of page")
        << QByteArray("<corvimend-report version=\"3\"><page width=\"10000\" "
                      "height=\"10000\"/></corvimend-report>")
        << QStringLiteral("страница 10000 × 10000 мм больше допустимой");
    // Each margin fits the page by itself, but 50 + 40 = 90 mm exceeds the width of 80 mm, so the
    // sum has to be checked.
    QTest::newRow("margins wider than the page")
        << QByteArray("<corvimend-report version=\"3\"><page width=\"80\" height=\"100\" "
                      "left=\"50\" right=\"40\"/></corvimend-report>")
        << QStringLiteral("поля страницы");
    // The message must give both the band name and the value, so that the faulty band can be found
    // in the template.
    QTest::newRow("negative band height")
        << QByteArray("<corvimend-report version=\"3\"><band name=\"MasterData1\" "
                      "kind=\"masterData\" height=\"-50\"/></corvimend-report>")
        << QStringLiteral("высота полосы «MasterData1» (-50 мм)");
    // The band around the text is valid, so the refusal has to come from the check of the object
    // itself.
    QTest::newRow("negative text width")
        << QByteArray("<corvimend-report version=\"3\"><band kind=\"reportTitle\" "
                      "height=\"5\"><text name=\"Memo1\" width=\"-3\" height=\"5\"/></band>"
                      "</corvimend-report>")
        << QStringLiteral("«Memo1» отрицательная");
    // The loop below counts from 0 up to and including MaxTemplateBands, which makes one band more
    // than the limit: a limit of 3 would give 4 bands.
    QByteArray manyBands("<corvimend-report version=\"3\">");
    for (int i = 0; i <= MaxTemplateBands; ++i)
        manyBands += "<band kind=\"reportTitle\" height=\"1\"/>";
    QTest::newRow("too many bands")
        << manyBands + "</corvimend-report>" << QStringLiteral("полос больше допустимого");
}

// Writes the bytes of the row to a file and expects the message to hold both the fragment and the
// file name. A missing file must raise the same exception type; that part does not depend on the
// row.
void TestReportFile::refusesForeignFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Rep_Kvit_obuv.frf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    try {
        loadTemplate(path);
        // Reached only when loadTemplate returns normally; QFAIL then records the failure and
        // leaves the test.
        QFAIL("a foreign file was loaded");
    } catch (const ReportFileError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("Rep_Kvit_obuv.frf")),
                 qPrintable(e.message()));
    }
    try {
        loadTemplate(dir.filePath(QStringLiteral("missing.frf")));
        QFAIL("a missing file was loaded");
    } catch (const ReportFileError &e) {
        QVERIFY(e.message().contains(QStringLiteral("missing.frf")));
    }
}

// A name with a Windows backslash must come out with a forward slash, the .frf suffix added and
// the program's own folder in front, not the current directory. The file need not exist.
void TestReportFile::templatePathIsPortable()
{
    const QString p = templatePath(QStringLiteral("Reports\\Rep_Kvit_obuv"));
    QCOMPARE(p, QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("Reports/Rep_Kvit_obuv.frf")));
}

// The class is declared in a source file, so its moc output has to be included here, or its
// meta-object would be undefined at link time.
QTEST_MAIN(TestReportFile)
#include "tst_reportfile.moc"

// A template longer than the room left: the write fails part-way, the earlier file stays.
void TestReportFile::fullDiskKeepsTheEarlierTemplate()
{
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString path = disk.filePath(QStringLiteral("Rep_Kvit_1.frf"));
    saveTemplate(sample(), path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray earlier = f.readAll();
    // Closed so that the same QFile can be opened again below and read from the start.
    f.close();
    ReportTemplate bigger = sample();
    // The text of Memo1 has 42 characters, so 300 copies hold 12,600 characters of text alone,
    // well over the 4096 passed to fill(). The names run from Memo2 to Memo301 and do not repeat
    // Memo1.
    for (int i = 0; i < 300; ++i) {
        ReportObject memo = bigger.bands.first().objects.first();
        memo.name = QStringLiteral("Memo%1").arg(i + 2);
        bigger.bands.first().objects << memo;
    }
    // Comes after the first save, which needs the room to succeed.
    disk.fill(4096);
    // Stays empty if the save does not throw, and the check of the message then fails.
    QString error;
    try {
        saveTemplate(bigger, path);
    } catch (const ReportFileError &e) {
        error = e.message();
    }
    QVERIFY2(error.startsWith(QStringLiteral("На диске нет места: не удалось записать шаблон")),
             qPrintable(error));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), earlier);
    // The template must be the only name listed, so a half-written file left beside it would fail
    // the test.
    QCOMPARE(disk.leftovers(), QStringList{QStringLiteral("Rep_Kvit_1.frf")});
}
