/*
 * Drives the preview widget without a user: the tests find its buttons and labels by object name,
 * turn pages, zoom, export and read the results back. Most start from the report of threePages(),
 * while the warning and huge page tests prepare their own. Export is checked in two halves:
 * exportTo() picks the format from the file name, and static helpers turn a chosen filter into a
 * suffix and a CSV encoding.
 */
#include "report/ReportEngine.h"
#include "reportui/ReportPreview.h"
#include "support/TestSupport.h"
#include "ui/MessageBox.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace corv::report;

class TestReportPreview : public QObject
{
    Q_OBJECT
private slots:
    void navigationAndZoom();
    void exportsByFileKind_data();
    void exportsByFileKind();
    void filterSuffix_data();
    void filterSuffix();
    void warningsShowInABar();
    void hugePageDrawsWithinMemory();
};

// Two bands would need 30 mm of the 20 mm body, so each band opens a page of its own. The text
// uses only the page number, so empty data is enough.
static PreparedReport threePages()
{
    ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.geometry = QRectF(0, 0, 50, 5);
    memo.text = QStringLiteral("Страница [PAGE#]");
    ReportTemplate t;
    t.page = PageSetup{100, 40}; // 20 mm of body: one 15 mm band a page
    for (int i = 0; i < 3; ++i)
        t.bands << Band{BandKind::ReportTitle, QStringLiteral("T%1").arg(i), 15, {}, false, {memo}};
    return ReportEngine().prepare(t, ReportData());
}

// currentPage() counts from 0 while the label counts from 1, so index 2 is shown as page 3 of 3.
void TestReportPreview::navigationAndZoom()
{
    ReportPreview preview(threePages());
    auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPage"));
    auto *image = preview.findChild<QLabel *>(QStringLiteral("lblImage"));
    auto *next = preview.findChild<QToolButton *>(QStringLiteral("btnNext"));
    auto *last = preview.findChild<QToolButton *>(QStringLiteral("btnLast"));
    auto *first = preview.findChild<QToolButton *>(QStringLiteral("btnFirst"));
    // findChild returns null for an unknown name, so this ends the test before a pointer is used.
    // Renaming one of these widgets breaks the test.
    QVERIFY(label && image && next && last && first);
    QCOMPARE(preview.pageCount(), 3);
    QCOMPARE(label->text(), QStringLiteral("Страница 1 из 3"));
    QVERIFY(!first->isEnabled());
    next->click();
    QCOMPARE(preview.currentPage(), 1);
    last->click();
    QCOMPARE(label->text(), QStringLiteral("Страница 3 из 3"));
    QVERIFY(!next->isEnabled());
    // Index 7 lies past the end and must be held at the last page, index 2.
    preview.setCurrentPage(7);
    QCOMPARE(preview.currentPage(), 2);

    const int width = image->pixmap().width();
    // The preview opens at 100 % and 96 dots per inch: 100 mm × 96 / 25.4 is 377.95, rounded to
    // 378 pixels. At 200 % the same sum gives 756.
    QCOMPARE(width, qRound(100 * 96 / 25.4));
    preview.setZoom(200);
    QCOMPARE(image->pixmap().width(), qRound(100 * 2 * 96 / 25.4));
}

// The second column holds the first bytes expected in the file; an empty value marks a kind that
// must be refused. The capitals in out.CSV check that the case of the suffix does not matter.
void TestReportPreview::exportsByFileKind_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("pdf") << "out.pdf" << QByteArray("%PDF-");
    // Windows-1251 by default: "Страница" in its bytes, no byte order mark.
    QTest::newRow("csv") << "out.CSV" << QByteArray("\xD1\xF2\xF0");
    QTest::newRow("rtf") << "out.rtf" << QByteArray("{\\rtf1");
    QTest::newRow("xlsx") << "out.xlsx" << QByteArray("PK\x03\x04"); // a ZIP
    QTest::newRow("unknown") << "out.doc" << QByteArray();
}

void TestReportPreview::exportsByFileKind()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, start);
    MessageBoxRecorder boxes;
    boxes.recordErrors = false;
    boxes.install();
    ReportPreview preview(threePages());
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QCOMPARE(preview.exportTo(path), !start.isEmpty());
    boxes.uninstall();
    // Holds the text of the last message box, or nothing if none was shown. A successful export
    // must stay silent, while a refusal must name the file.
    const QString shown = boxes.boxes.isEmpty() ? QString() : boxes.boxes.last().text;
    if (start.isEmpty()) {
        // A refused export must not leave an empty file behind.
        QVERIFY(!QFile::exists(path));
        QVERIFY(shown.contains(QStringLiteral("out.doc")));
        return;
    }
    QVERIFY(shown.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith(start));
}

// The filter column is an index into exportFilters(), so reordering that list means renumbering
// these rows.
void TestReportPreview::filterSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("pdf without suffix") << "/tmp/Отчёт" << 0 << "/tmp/Отчёт.pdf" << false;
    QTest::newRow("csv 1251") << "/tmp/list" << 1 << "/tmp/list.csv" << false;
    QTest::newRow("csv utf-8") << "/tmp/list" << 2 << "/tmp/list.csv" << true;
    QTest::newRow("rtf") << "/tmp/a" << 3 << "/tmp/a.rtf" << false;
    // The .12 belongs to the date and is no export suffix, so .pdf is still added.
    QTest::newRow("a dot in the name")
        << "/tmp/Отчёт 01.12" << 0 << "/tmp/Отчёт 01.12.pdf" << false;
    // A known suffix typed by the user wins over the PDF filter and keeps its capitals.
    QTest::newRow("own suffix kept") << "/tmp/a.RTF" << 0 << "/tmp/a.RTF" << false;
    QTest::newRow("xlsx") << "/tmp/book" << 4 << "/tmp/book.xlsx" << false;
}

void TestReportPreview::filterSuffix()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(bool, utf8);
    const QString f = ReportPreview::exportFilters().at(filter);
    QCOMPARE(ReportPreview::withFilterSuffix(typed, f), written);
    // Both CSV filters give the same suffix, so only the filter itself can tell the encoding.
    QCOMPARE(ReportPreview::csvEncodingOf(f) == CsvEncoding::Utf8, utf8);
}

void TestReportPreview::warningsShowInABar()
{
    ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.geometry = QRectF(0, 0, 50, 5);
    memo.text = QStringLiteral("X=[NoSuchVar]");
    ReportTemplate t;
    t.bands << Band{BandKind::ReportTitle, QStringLiteral("T"), 10, {}, false, {memo}};
    ReportPreview preview(ReportEngine().prepare(t, ReportData()));
    auto *bar = preview.findChild<QLabel *>(QStringLiteral("lblWarnings"));
    QVERIFY(bar);
    // The preview has not been shown yet, so isVisible() would be false for any child.
    // isVisibleTo() tells whether the bar would appear with its parent.
    QVERIFY(bar->isVisibleTo(&preview));
    QVERIFY2(bar->text().contains(QStringLiteral("«NoSuchVar»")), qPrintable(bar->text()));
    // The picture is saved only when a folder is given; no check depends on it.
    if (const QString dir = picturesFolder(); !dir.isEmpty()) {
        preview.show();
        preview.grab().save(QDir(dir).filePath(QStringLiteral("ReportPreview-warnings.png")));
    }

    ReportPreview clean(threePages());
    QVERIFY(!clean.findChild<QLabel *>(QStringLiteral("lblWarnings"))->isVisibleTo(&clean));
}

// At 400 % a side of 2000 mm would take about 30,236 pixels, some 914 million for the page. The
// preview must draw a smaller picture instead of failing.
void TestReportPreview::hugePageDrawsWithinMemory()
{
    PreparedReport r;
    r.pages.append(Page{QSizeF(2000, 2000), {}, {}});
    ReportPreview preview(std::move(r));
    preview.setZoom(400);
    const QPixmap pm = preview.findChild<QLabel *>(QStringLiteral("lblImage"))->pixmap();
    QVERIFY(!pm.isNull());
    // The limit is 40 million pixels, with 1 % allowed for rounding the sides to whole pixels.
    QVERIFY(double(pm.width()) * pm.height() <= 40e6 * 1.01);
}

CORV_TEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
