/*
 * Sends one small report out three ways, as a PDF file, a page image and a printer job, and checks
 * the result itself. receiptLike prepares the report that most of the tests share; the text test
 * builds its own, because it needs enough rows for two pages. PDF checks search the raw bytes for
 * page boxes or hand the file to pdftotext. A failed write has to return false with a message and,
 * on a full disk, leave the earlier file untouched. The class holds no state, so the tests do not
 * depend on their order.
 */
#include "SmallDisk.h"
#include "report/ReportEngine.h"
#include "report/ReportRender.h"
#include "reportui/ReportPrint.h"
#include "support/TestSupport.h"

#include <QPrinter>
#include <QtTest>

using namespace corv::report;

class TestReportRender : public QObject
{
    Q_OBJECT
private slots:
    void pdfHasExactPageSize_data();
    void pdfHasExactPageSize();
    void pngIsDrawn();
    void unwritablePdfFails();
    void fullDiskKeepsTheEarlierPdf();
    void pdfReadsBackAsText();
    void printerGetsEveryPageAtItsSize();
};

// Prepares a framed bold text with a barcode below it, both filled from the variable Number.
// Template and data are locals that end on return, so the result has to stand without them.
// Lengths are millimetres: the barcode ends at 10 + 15 = 25, inside the band's 30.
static PreparedReport receiptLike(const PageSetup &page)
{
    ReportTemplate t;
    t.page = page;
    ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.geometry = QRectF(0, 0, 60, 8);
    memo.text = QStringLiteral("Квитанция № [Number]");
    memo.font.bold = true;
    memo.frame = FrameAll;
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    code.name = QStringLiteral("Barcode1");
    code.geometry = QRectF(0, 10, 50, 15);
    code.text = QStringLiteral("[Number]");
    t.bands << Band{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 30, {}, false,
                    {memo, code}};
    ReportData data;
    data.setVariable(QStringLiteral("Number"), QStringLiteral("000042"));
    return ReportEngine().prepare(t, data);
}

void TestReportRender::pdfHasExactPageSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("receipt roll 80 x 150") << 80.0 << 150.0 << false;
    QTest::newRow("A4") << 210.0 << 297.0 << false;
    // The numbers stay those of the upright sheet and the flag alone turns it, so this row expects
    // a box 210 wide and 148 high.
    QTest::newRow("A5 landscape") << 148.0 << 210.0 << true;
}

void TestReportRender::pdfHasExactPageSize()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, landscape);
    PageSetup page = PageSetup::roll(width, height);
    page.landscape = landscape;
    const PreparedReport r = receiptLike(page);
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QString error;
    QVERIFY2(writePdf(r, path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    // Latin-1 turns each byte into one character, so binary streams in the file cannot upset the
    // search. Only the first box is looked at.
    const auto m = box.match(QString::fromLatin1(pdf));
    QVERIFY2(m.hasMatch(), "MediaBox in the file");
    // PDF sizes are in points, 72 to the inch: 80 mm is 80 * 72 / 25.4 = 226.77 points. The half
    // point allowed is about 0.18 mm.
    const double w = landscape ? height : width, h = landscape ? width : height;
    QVERIFY2(qAbs(m.captured(1).toDouble() - w * 72 / 25.4) < 0.5, qPrintable(m.captured(0)));
    QVERIFY2(qAbs(m.captured(2).toDouble() - h * 72 / 25.4) < 0.5, qPrintable(m.captured(0)));
}

// The margin scan stops a pixel short of 3 mm: 3 * 150 / 25.4 is 17.7, floored to 17, less 1, so
// columns 0 to 15 must be pure white.
void TestReportRender::pngIsDrawn()
{
    const PreparedReport r = receiptLike(PageSetup::roll(80, 60));
    const QImage image = renderPage(r.pages.first(), 150);
    // At 150 dots per inch 80 mm gives 472.4 and 60 mm gives 354.3, so the image must be 472 by
    // 354.
    QCOMPARE(image.size(), QSize(qRound(80 * 150 / 25.4), qRound(60 * 150 / 25.4)));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    QVERIFY2(dark > 500, "text, frame and bars are painted");
    // Nothing is painted inside the left margin.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < qFloor(3 * 150 / 25.4) - 1; ++x)
            QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.png"));
    QVERIFY(image.save(path));
    QCOMPARE(QImage(path).size(), image.size());
}

void TestReportRender::unwritablePdfFails()
{
    QString error;
    QVERIFY(!writePdf(receiptLike(PageSetup::a4()), QStringLiteral("/nonexistent/dir/out.pdf"),
                      &error));
    QVERIFY(error.contains(QStringLiteral("out.pdf")));
}

void TestReportRender::fullDiskKeepsTheEarlierPdf()
{
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString path = disk.filePath(QStringLiteral("Квитанция.pdf"));
    QString error;
    QVERIFY2(writePdf(receiptLike(PageSetup::a4()), path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray earlier = f.readAll();
    f.close();
    disk.fill();
    // A roll page instead of A4 makes the new content differ from the old, so an overwrite would
    // show in the byte comparison below.
    QVERIFY(!writePdf(receiptLike(PageSetup::roll(80, 150)), path, &error));
    QVERIFY2(error.startsWith(QStringLiteral("На диске нет места")), qPrintable(error));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), earlier);
    // The failed write must not leave a partial or temporary file beside the report either.
    QCOMPARE(disk.leftovers(), QStringList{QStringLiteral("Квитанция.pdf")});
}

// The printer is given no page size here, so printReport has to set it from the report. The file
// is read while the printer object still exists, which means the painting must be finished when
// printReport returns.
void TestReportRender::printerGetsEveryPageAtItsSize()
{
    PreparedReport r = receiptLike(PageSetup::roll(80, 150));
    r.pages.append(r.pages.first());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QVERIFY(printReport(r, printer));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString pdf = QString::fromLatin1(f.readAll());
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    int pages = 0;
    for (auto it = box.globalMatch(pdf); it.hasNext(); ++pages) {
        const auto m = it.next();
        QVERIFY2(qAbs(m.captured(1).toDouble() - 80 * 72 / 25.4) < 0.5, qPrintable(m.captured(0)));
        QVERIFY2(qAbs(m.captured(2).toDouble() - 150 * 72 / 25.4) < 0.5, qPrintable(m.captured(0)));
    }
    QCOMPARE(pages, 2);
}

// A standard reader finds every text, Cyrillic included, on the page it was laid out on.
void TestReportRender::pdfReadsBackAsText()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils, scripts/deps.sh) is not installed");
    // 30 rows of 8 mm need 240 mm, more than one A5 page holds. Name and amount carry the same
    // number, so a row torn apart can be recognised later.
    TableDataSource src({QStringLiteral("NAME"), QStringLiteral("SUMMA")});
    for (int i = 1; i <= 30; ++i)
        src.addRow({QStringLiteral("Замена набоек №%1").arg(i), QStringLiteral("%1,50").arg(i)});
    ReportData data;
    // The source is passed by address, so src must outlive the prepare call.
    data.setSource(QStringLiteral("S"), &src);
    ReportObject name;
    name.name = QStringLiteral("Memo1");
    name.geometry = QRectF(0, 0, 60, 6);
    name.text = QStringLiteral("[S.NAME]");
    ReportObject sum = name;
    sum.name = QStringLiteral("Memo2");
    sum.geometry = QRectF(70, 0, 30, 6);
    sum.text = QStringLiteral("[S.SUMMA] руб.");
    ReportObject footer = name;
    footer.name = QStringLiteral("Memo3");
    footer.text = QStringLiteral("Страница [PAGE#] из [TOTALPAGES]");
    ReportTemplate t;
    t.page = PageSetup::a5();
    t.bands << Band{
        BandKind::MasterData, QStringLiteral("MasterData1"), 8, QStringLiteral("S"), false,
        {name, sum}};
    t.bands << Band{BandKind::PageFooter, QStringLiteral("PageFooter1"), 6, {}, false, {footer}};
    const PreparedReport r = ReportEngine().prepare(t, data);
    QCOMPARE(r.pages.size(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчёт.pdf"));
    QString error;
    QVERIFY2(writePdf(r, path, &error), qPrintable(error));
    QProcess p;
    // The layout option keeps cells of one row on one line, and the final dash sends the text to
    // standard output.
    p.start(pdftotext, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                        path, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // pdftotext ends each page with a form feed, the last one too; skipping empty parts drops the
    // piece after it.
    const QStringList pages =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages[0].contains(QStringLiteral("Страница 1 из 2")), qPrintable(pages[0]));
    QVERIFY(pages[1].contains(QStringLiteral("Страница 2 из 2")));
    // Rows stay whole and in order: name and amount on one line of the text.
    QRegularExpression row(QStringLiteral("Замена набоек №(\\d+) +(\\d+),50 руб\\."));
    QList<int> numbers;
    for (const QString &page : pages) {
        for (auto it = row.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            QCOMPARE(m.captured(1), m.captured(2));
            numbers << m.captured(1).toInt();
        }
    }
    // The count catches lost or repeated rows, and the loop after it wants 1 to 30 in order across
    // the page break.
    QCOMPARE(numbers.size(), 30);
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(numbers[i], i + 1);
}

CORV_TEST_MAIN(TestReportRender)
#include "tst_reportrender.moc"
