/*
 * Exports reports to RTF and XLSX, has headless LibreOffice convert the files to flat XML and PDF,
 * and searches the results for expected text, tables, pictures and page counts. Each data row of
 * opens() builds a Report, which loads a template, feeds it made-up rows and variables, adds a
 * logo and prepares the pages; converted() then runs the office program on an exported file.
 * initTestCase() has to find that program first, because converted() starts it through m_office.
 * CORVIMEND_SOURCE_DIR must point to the source tree, where the templates are read.
 */
#include "report/ReportEngine.h"
#include "report/ReportExport.h"
#include "report/ReportFile.h"
#include "reportdesigner/DesignDocument.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace corv::report;

/**
 * The exports of delivered reports opened by LibreOffice (headless, converted to its flat
 * formats): the values, the frames, the pictures and the numbers are where they belong.
 */
class TestExportOffice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opens_data();
    void opens();

private:
    /** The file converted by LibreOffice to `format`; empty when it could not. */
    QString converted(const QString &file, const QString &format);

    // Exports and conversions of the whole run share this folder, so file names must differ
    // between data rows; the report name in them sees to that.
    QTemporaryDir m_dir;
    QString m_office;
};

namespace {

/** A report of a delivered template over rows whose values name their fields. */
struct Report
{
    // The order matters: the sources are registered before bindDataBands() asks for their names,
    // and prepare() comes last, once the logo is in the template.
    explicit Report(const QString &name)
    {
        tpl = loadTemplate(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") +
                           QStringLiteral("/Reports/") + name + QStringLiteral(".frf"));
        const QMap<QString, QStringList> fields = referencedFields(tpl);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            auto source = std::make_unique<TableDataSource>(it.value());
            for (int row = 1; row <= 3; ++row) {
                // Decimal takes the unscaled number and its scale: row 2 gives 246900 at scale 2,
                // so 2469,00. A text field of that row reads "PRODUCT_NAME 2", the kind of value
                // opens_data() lists.
                QVariantList values;
                for (const QString &f : it.value()) {
                    // Amounts as amounts, so that a spreadsheet gets numbers.
                    if (f.contains(QLatin1String("SUMMA")) || f.contains(QLatin1String("KOLVO")) ||
                        f.contains(QLatin1String("CENA")))
                        values << QVariant::fromValue(corv::Decimal(123450 * row, 2));
                    else
                        values << QStringLiteral("%1 %2").arg(f).arg(row);
                }
                source->addRow(values);
            }
            data.setSource(it.key(), source.get());
            sources.push_back(std::move(source));
        }
        // Fills in just the names that have no value yet. The suffix is what opens() searches for
        // to see that variables reached the file.
        data.setHandler([](const QString &n, QVariant &v) {
            if (!v.isValid())
                v = n == QLatin1String("Number") ? QStringLiteral("000123")
                                                 : n + QStringLiteral("-знач");
        });
        bindDataBands(tpl, data.sourceNames());
        // A logo, as the owner adds one.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(QColor(0x30, 0x60, 0xb0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.name = QStringLiteral("Logo");
        picture.geometry = QRectF(0, 0, 20, 10);
        picture.imageData = png;
        // The template must have at least one band, as first() may not be called on an empty list.
        tpl.bands.first().objects << picture;
        prepared = ReportEngine().prepare(tpl, data);
    }
    ReportTemplate tpl;
    // Owns the tables whose raw pointers were handed to data. It is declared before data and so
    // destroyed after it.
    std::vector<std::unique_ptr<TableDataSource>> sources;
    ReportData data;
    PreparedReport prepared;
};

} // namespace

void TestExportOffice::initTestCase()
{
    m_office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // A failure here keeps Qt Test from running the test functions, so converted() is not reached
    // with an empty m_office.
    QVERIFY2(!m_office.isEmpty(), "LibreOffice (scripts/deps.sh installs it) is needed");
}

QString TestExportOffice::converted(const QString &file, const QString &format)
{
    // A profile of its own: tests running at once do not share LibreOffice's.
    QTemporaryDir profile;
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(m_office, {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                            QStringLiteral("--outdir"), m_dir.path(), file});
    if (!office.waitForFinished(120000))
        return {};
    // Success is judged by the output file, which is named after the input with the format as its
    // extension: RepDoc.rtf becomes RepDoc.pdf. So `format` has to work both as a LibreOffice
    // format name and as an extension.
    QFile out(m_dir.filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + format));
    if (!out.open(QIODevice::ReadOnly)) {
        qWarning() << office.readAll();
        return {};
    }
    const QByteArray bytes = out.readAll();
    // Latin-1 turns each PDF byte into one character, so binary parts do not disturb the search
    // for page objects. The flat formats are XML in UTF-8.
    return format == QLatin1String("pdf") ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

void TestExportOffice::opens_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("value"); // a text of the report's rows
    QTest::addColumn<bool>("barcode");
    QTest::newRow("receipt") << "Rep_Kvit_obuv"
                             << "PRODUCT_NAME 2" << true;
    QTest::newRow("stock document") << "RepDoc"
                                    << "TOVAR_NAME 3" << false;
    QTest::newRow("goods received") << "RepPrihod"
                                    << "TOVAR_NAME 1" << false;
}

void TestExportOffice::opens()
{
    QFETCH(QString, report);
    QFETCH(QString, value);
    QFETCH(bool, barcode);
    const Report r(report);
    QVERIFY(r.prepared.warnings.isEmpty() || !r.prepared.pages.isEmpty());
    QString error;

    const QString rtf = m_dir.filePath(report + QStringLiteral(".rtf"));
    QVERIFY2(exportRtf(r.prepared, rtf, &error), qPrintable(error));
    const QString text = converted(rtf, QStringLiteral("fodt"));
    QVERIFY2(!text.isEmpty(), "LibreOffice did not open the RTF");
    QVERIFY2(text.contains(value), qPrintable(value));
    QVERIFY2(text.contains(QStringLiteral("-знач")), "the variables");
    QVERIFY2(text.contains(QLatin1String("solid")), "the frames as borders");
    QVERIFY2(text.contains(QLatin1String("table:table-cell")), "the rows as tables");
    const int pictures = int(text.count(QLatin1String("<draw:image")));
    // The logo added by Report accounts for one picture; a template with a barcode has to bring at
    // least one more.
    QVERIFY2(pictures >= (barcode ? 2 : 1), qPrintable(QString::number(pictures)));
    // Page for page: a page of the report is a page of the document.
    const QString pdf = converted(rtf, QStringLiteral("pdf"));
    // The [^s] leaves out "/Type /Pages", the node of the page tree, which would otherwise count
    // as an extra page.
    QCOMPARE(int(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")))),
             int(r.prepared.pages.size()));

    const QString xlsx = m_dir.filePath(report + QStringLiteral(".xlsx"));
    QVERIFY2(exportXlsx(r.prepared, xlsx, &error), qPrintable(error));
    const QString sheet = converted(xlsx, QStringLiteral("fods"));
    QVERIFY2(!sheet.isEmpty(), "LibreOffice did not open the XLSX");
    QVERIFY2(sheet.contains(value), qPrintable(value));
    QVERIFY2(sheet.contains(QLatin1String("office:value-type=\"float\"")), "numbers as numbers");

    // EXPORT_DIR=<folder> keeps the files, to be looked at.
    const QString keep = qEnvironmentVariable("EXPORT_DIR");
    if (!keep.isEmpty())
        for (const QString &f : {rtf, xlsx})
            QFile::copy(f, QDir(keep).filePath(QFileInfo(f).fileName()));
}

CORV_TEST_MAIN(TestExportOffice)
#include "tst_exportoffice.moc"
