/*
 * Drives the preview window through its own buttons and checks the page label, the size of the
 * page image and the export to a file. Both tests show the same three-page report, made by
 * threePages(). The export test catches message boxes with a hook, so a refusal can be read as
 * text and does not wait for a user.
 */
#include "report/ReportEngine.h"
#include "reportui/ReportPreview.h"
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
};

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

void TestReportPreview::navigationAndZoom()
{
    ReportPreview preview(threePages());
    // The widgets are looked up by object name, so renaming one in the window gives a null pointer
    // here, which the check below catches before use.
    auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPage"));
    auto *image = preview.findChild<QLabel *>(QStringLiteral("lblImage"));
    auto *next = preview.findChild<QToolButton *>(QStringLiteral("btnNext"));
    auto *last = preview.findChild<QToolButton *>(QStringLiteral("btnLast"));
    auto *first = preview.findChild<QToolButton *>(QStringLiteral("btnFirst"));
    QVERIFY(label && image && next && last && first);
    QCOMPARE(preview.pageCount(), 3);
    QCOMPARE(label->text(), QStringLiteral("Страница 1 из 3"));
    QVERIFY(!first->isEnabled());
    next->click();
    // Page indexes start at 0 while the label counts from 1, so index 1 is the second page.
    QCOMPARE(preview.currentPage(), 1);
    last->click();
    QCOMPARE(label->text(), QStringLiteral("Страница 3 из 3"));
    QVERIFY(!next->isEnabled());
    // An index past the end is brought back to the last page, 2, and not ignored or refused.
    preview.setCurrentPage(7);
    QCOMPARE(preview.currentPage(), 2);

    const int width = image->pixmap().width();
    // At the starting zoom, the image has 96 pixels to the inch: 100 mm gives 378 pixels, and 200
    // percent gives 756.
    QCOMPARE(width, qRound(100 * 96 / 25.4));
    preview.setZoom(200);
    QCOMPARE(image->pixmap().width(), qRound(100 * 2 * 96 / 25.4));
}

void TestReportPreview::exportsByFileKind_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("pdf") << "out.pdf" << QByteArray("%PDF-");
    // The upper-case extension checks that the file kind is chosen without regard to case.
    QTest::newRow("csv") << "out.CSV" << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("rtf") << "out.rtf" << QByteArray("{\\rtf1");
    // An empty start marks a kind that must be refused.
    QTest::newRow("unknown") << "out.doc" << QByteArray();
}

void TestReportPreview::exportsByFileKind()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, start);
    QString shown;
    corv::ui::setMessageBoxHook([&](const QString &, const QString &text, int) {
        shown = text;
        return corv::ui::MB::ResultOk;
    });
    ReportPreview preview(threePages());
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QCOMPARE(preview.exportTo(path), !start.isEmpty());
    // The hook refers to the local variable shown, so it is removed before the remaining checks,
    // which may leave the function early.
    corv::ui::setMessageBoxHook({});
    if (start.isEmpty()) {
        QVERIFY(!QFile::exists(path));
        QVERIFY(shown.contains(QStringLiteral("out.doc")));
        return;
    }
    QVERIFY(shown.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith(start));
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
