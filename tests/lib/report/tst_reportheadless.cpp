// The report engine without widgets: a tool on a machine without a desktop prepares and
// exports reports through it, so nothing in it may need Qt Widgets.
#include "report/ReportEngine.h"
#include "report/ReportExport.h"
#include "report/ReportFile.h"
#include "report/ReportRender.h"

#include <QtTest>

// Qt Widgets defines this for every target that links it, directly or through a library.
#ifdef QT_WIDGETS_LIB
#error "corv_report must link without Qt Widgets"
#endif

using namespace corv::report;

class TestReportHeadless : public QObject
{
    Q_OBJECT
private slots:
    void runsOnAGuiApplication();
    void templateFileToPdfAndCsv();
};

// QTEST_MAIN makes a QApplication as soon as Widgets is linked; a plain one proves it is not.
void TestReportHeadless::runsOnAGuiApplication()
{
    QVERIFY(qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    QCOMPARE(QCoreApplication::instance()->metaObject()->className(), "QGuiApplication");
}

void TestReportHeadless::templateFileToPdfAndCsv()
{
    ReportObject name;
    name.name = QStringLiteral("Memo1");
    name.geometry = QRectF(0, 0, 70, 6);
    name.text = QStringLiteral("[S.NAME]");
    ReportObject footer = name;
    footer.name = QStringLiteral("Memo2");
    footer.text = QStringLiteral("Страница [PAGE#] из [TOTALPAGES]");
    ReportTemplate t;
    t.page = PageSetup::a5();
    t.bands << Band{
        BandKind::MasterData, QStringLiteral("MasterData1"), 8, QStringLiteral("S"), false, {name}};
    t.bands << Band{BandKind::PageFooter, QStringLiteral("PageFooter1"), 6, {}, false, {footer}};

    QTemporaryDir dir;
    const QString frf = dir.filePath(QStringLiteral("list.frf"));
    saveTemplate(t, frf);
    const ReportTemplate loaded = loadTemplate(frf);

    TableDataSource src({QStringLiteral("NAME")});
    for (int i = 1; i <= 40; ++i)
        src.addRow({QStringLiteral("Строка %1").arg(i)});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    const PreparedReport r = ReportEngine().prepare(loaded, data);
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    QVERIFY2(r.pages.size() > 1, "forty rows of 8 mm do not fit one A5 page");

    const QString pdfPath = dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    QVERIFY2(writePdf(r, pdfPath, &error), qPrintable(error));
    QFile pdf(pdfPath);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(pdf.readAll());
    QVERIFY(text.startsWith(QLatin1String("%PDF-")));
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\["));
    int pages = 0;
    for (auto it = box.globalMatch(text); it.hasNext(); it.next())
        ++pages;
    QCOMPARE(pages, r.pages.size());

    const QString csvPath = dir.filePath(QStringLiteral("list.csv"));
    QVERIFY2(exportCsv(r, csvPath, &error, CsvEncoding::Utf8), qPrintable(error));
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString rows = QString::fromUtf8(csv.readAll());
    QVERIFY(rows.contains(QStringLiteral("Строка 1")));
    QVERIFY(rows.contains(QStringLiteral("Строка 40")));
}

QTEST_MAIN(TestReportHeadless)
#include "tst_reportheadless.moc"
