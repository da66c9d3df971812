/*
 * Checks the report exporters by writing real files and reading them back with small readers kept
 * here. Most tests build a template and data in memory, run ReportEngine::prepare, export into a
 * temporary directory and compare what the readers recover with the cells the report should show.
 * CSV goes through readCsv for the encoding and parseCsv for the quoting, XLSX parts come from the
 * external unzip program, and RTF is turned back into table rows by rtfRows and rtfText. Number
 * recognition and RTF escaping are also tested directly, without a file. Tests that depend on
 * number format switch the default locale to Russian and put the old one back on exit.
 */
#include "core/CodePage.h"
#include "report/ReportEngine.h"
#include "report/ReportExport.h"

#include <QProcess>
#include <QtTest>

using namespace corv::report;

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table of rows for the slot of the same name, which then runs once per row.
class TestReportExport : public QObject
{
    Q_OBJECT
private slots:
    void csvReadsBack_data();
    void csvReadsBack();
    void csvCellsAsTheTableShows();
    void csv1251RefusesWhatItLacks();
    void unwritableCsvFails();
    void spreadsheetNumbers_data();
    void spreadsheetNumbers();
    void xlsxHoldsNumbersAsNumbers();
    void rtfIsWellFormed();
    void rtfCyrillicFallback_data();
    void rtfCyrillicFallback();
};

/** A small CSV reader: ";" separated, quoted cells with doubled quotes and line breaks. */
static QList<QStringList> parseCsv(const QString &text)
{
    // A record is stored when its line feed is reached, so text after the last line feed is
    // dropped: an export whose last line is unterminated would come back one record short. An
    // empty line reads as a record with one empty cell.
    QList<QStringList> records;
    QStringList record;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one character, so the second is skipped; a
            // single one closes the quoted part. For "a""b" the cell becomes a"b. This test must
            // come before the closing-quote test, or the first of the pair would end the cell.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                // Separators and line breaks inside quotes land here as plain text, so they
                // neither split the cell nor end the record.
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            record << cell;
            cell.clear();
        } else if (c == QLatin1Char('\r')) {
            // Outside quotes CR is ignored and LF ends the record, so CRLF and LF files read the
            // same.
            continue;
        } else if (c == QLatin1Char('\n')) {
            record << cell;
            records << record;
            record.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    return records;
}

/** The file's text as the encoding wrote it; fails on a missing or wrong byte order mark. */
static QString readCsv(const QString &path, CsvEncoding encoding)
{
    QFile f(path);
    // Failures come back as marker text instead of an assertion, because QVERIFY needs a void
    // function. The marker has no line feed, so parseCsv yields no records and the caller's
    // comparison fails.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    const QByteArray bytes = f.readAll();
    if (encoding == CsvEncoding::Utf8)
        return bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3))
                                                : QStringLiteral("<no BOM>");
    return bytes.startsWith("\xEF\xBB\xBF") ? QStringLiteral("<BOM in 1251>")
                                            : corv::fromCp1251(bytes);
}

void TestReportExport::csvReadsBack_data()
{
    QTest::addColumn<CsvEncoding>("encoding");
    QTest::newRow("windows-1251") << CsvEncoding::Windows1251;
    QTest::newRow("utf-8") << CsvEncoding::Utf8;
}

void TestReportExport::csvReadsBack()
{
    QFETCH(CsvEncoding, encoding);
    TableDataSource src({QStringLiteral("NAME"), QStringLiteral("PRICE")});
    // The first row carries the separator inside a cell and the second carries quotes, so both
    // force the writer to quote.
    src.addRow({QStringLiteral("Набойки; резина"), QStringLiteral("350.00")});
    src.addRow({QStringLiteral("Ключ \"Цилиндр\""), QStringLiteral("120.50")});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    ReportObject name;
    name.name = QStringLiteral("Memo1");
    name.geometry = QRectF(0, 0, 100, 5);
    name.text = QStringLiteral("[S.NAME]");
    ReportObject price = name;
    price.name = QStringLiteral("Memo2");
    price.geometry = QRectF(110, 0, 30, 5);
    price.text = QStringLiteral("[S.PRICE]");
    ReportObject title = name;
    title.name = QStringLiteral("Memo0");
    title.text = QStringLiteral("Услуги");
    ReportTemplate t;
    t.bands << Band{BandKind::ReportTitle, QStringLiteral("T"), 8, {}, false, {title}};
    // Price before name in the band: cells still come left to right.
    t.bands << Band{BandKind::MasterData, QStringLiteral("D"), 5, QStringLiteral("S"), false,
                    {price, name}};

    // The directory is deleted when this object goes out of scope, which also covers a failed
    // check, since the QVERIFY and QCOMPARE macros return from the function.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString error;
    QVERIFY2(exportCsv(ReportEngine().prepare(t, data), path, &error, encoding), qPrintable(error));
    const QList<QStringList> records = parseCsv(readCsv(path, encoding));
    const QList<QStringList> expected = {
        {QStringLiteral("Услуги")},
        {QStringLiteral("Набойки; резина"), QStringLiteral("350.00")},
        {QStringLiteral("Ключ \"Цилиндр\""), QStringLiteral("120.50")}};
    QCOMPARE(records, expected);
}

static ReportObject cell(const QString &text, double x, double width)
{
    ReportObject o;
    // The name comes from x alone, so cells at the same x share it: both title cells in
    // csvCellsAsTheTableShows are Memo0.
    o.name = QStringLiteral("Memo%1").arg(x);
    o.geometry = QRectF(x, 0, width, 5);
    o.text = text;
    o.wordWrap = true;
    o.stretch = true;
    return o;
}

// A wrapped cell stays one cell of its row, an empty one keeps its column, and a band of two
// lines of texts gives two rows.
void TestReportExport::csvCellsAsTheTableShows()
{
    TableDataSource src({QStringLiteral("N"), QStringLiteral("KIND"), QStringLiteral("NAME"),
                         QStringLiteral("COLOR"), QStringLiteral("MATERIAL"),
                         QStringLiteral("PRICE")});
    // This row has no COLOR and the next has no MATERIAL. Each must still give six cells, with the
    // empty one in its place and later values not shifted left.
    src.addRow({1, QStringLiteral("Пара"), QStringLiteral("Сапоги женские"), QString(),
                QStringLiteral("Кожа натуральная"), 30});
    src.addRow(
        {2, QStringLiteral("Шт"), QStringLiteral("Ключ"), QStringLiteral("Черный"), QString(), 5});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    Band rows{BandKind::MasterData, QStringLiteral("D"), 5, QStringLiteral("S"), false, {}};
    const QStringList fields = src.fieldNames();
    // Columns start every 15 units. The fifth, MATERIAL, is 14 wide and so covers 60 to 74,
    // leaving a gap of 1 before PRICE at 75; that gap must not add a cell to the row.
    for (int i = 0; i < fields.size(); ++i)
        rows.objects << cell(QStringLiteral("[S.%1]").arg(fields[i]), i * 15, i == 4 ? 14 : 15);
    Band title{BandKind::ReportTitle, QStringLiteral("T"), 12, {}, false, {}};
    title.objects << cell(QStringLiteral("Квитанция"), 0, 60)
                  << cell(QStringLiteral("от 01.02.2027"), 0, 60);
    // The first text covers 0 to 5 and the second 6 to 11, both inside the band's height of 12.
    // They do not overlap vertically, so one band is expected to give two records.
    title.objects[1].geometry.moveTop(6);
    ReportTemplate t;
    t.bands << title << rows;

    const PreparedReport prepared = ReportEngine().prepare(t, data);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    QString error;
    // No encoding is passed, and the file is read back as Windows-1251 below, so this also pins
    // the default encoding.
    QVERIFY2(exportCsv(prepared, path, &error), qPrintable(error));
    const QList<QStringList> expected = {
        {QStringLiteral("Квитанция")},
        {QStringLiteral("от 01.02.2027")},
        {QStringLiteral("1"), QStringLiteral("Пара"), QStringLiteral("Сапоги женские"), QString(),
         QStringLiteral("Кожа натуральная"), QStringLiteral("30")},
        {QStringLiteral("2"), QStringLiteral("Шт"), QStringLiteral("Ключ"),
         QStringLiteral("Черный"), QString(), QStringLiteral("5")}};
    QCOMPARE(parseCsv(readCsv(path, CsvEncoding::Windows1251)), expected);
}

void TestReportExport::csv1251RefusesWhatItLacks()
{
    ReportTemplate t;
    t.bands << Band{BandKind::ReportTitle,
                    QStringLiteral("T"),
                    8,
                    {},
                    false,
                    {cell(QStringLiteral("Готово ✓"), 0, 60)}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString error;
    // The check mark has no code in Windows-1251. The export must fail, name the character and
    // UTF-8 in its message, and leave no file behind; the same report must then export as UTF-8.
    QVERIFY(!exportCsv(ReportEngine().prepare(t, ReportData()), path, &error));
    QVERIFY2(error.contains(QStringLiteral("UTF-8")) && error.contains(QStringLiteral("✓")),
             qPrintable(error));
    QVERIFY(!QFile::exists(path));
    QVERIFY2(exportCsv(ReportEngine().prepare(t, ReportData()), path, &error, CsvEncoding::Utf8),
             qPrintable(error));
}

void TestReportExport::unwritableCsvFails()
{
    QString error;
    QVERIFY(!exportCsv(PreparedReport{}, QStringLiteral("/nonexistent/dir/out.csv"), &error));
    QVERIFY(error.contains(QStringLiteral("out.csv")));
}

void TestReportExport::spreadsheetNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::newRow("money grouped") << QStringLiteral("1\u00A0234,50") << true << 1234.5 << 2;
    QTest::newRow("money with a space") << "12 345,00" << true << 12345.0 << 2;
    QTest::newRow("whole") << "30" << true << 30.0 << 0;
    QTest::newRow("negative") << "-5,5" << true << -5.5 << 1;
    QTest::newRow("zero point") << "0,75" << true << 0.75 << 2;
    // A point is accepted as the decimal separator too, although the test runs under the Russian
    // locale.
    QTest::newRow("point") << "150.50" << true << 150.5 << 2;
    QTest::newRow("code with a leading zero") << "000123" << false << 0.0 << 0;
    // There is no leading zero here, yet this run of 14 digits must still be left as text.
    QTest::newRow("phone") << "89161234567890" << false << 0.0 << 0;
    QTest::newRow("text") << "Пара" << false << 0.0 << 0;
    QTest::newRow("date") << "03.01.2027" << false << 0.0 << 0;
    // A space is accepted as a group separator only before groups of three digits: 12 345,00 above
    // is a number, 12 34 is not.
    QTest::newRow("badly grouped") << "12 34" << false << 0.0 << 0;
}

void TestReportExport::spreadsheetNumbers()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The guard runs on every way out, including the early return of a failed QCOMPARE, so the
    // Russian default does not leak into later tests or rows.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    QFETCH(int, decimals);
    double v = 0;
    int d = -1;
    QCOMPARE(spreadsheetNumber(text, &v, &d), number);
    // Value and decimals are compared just for texts accepted as numbers; the zeros in the refused
    // rows are fillers.
    if (number) {
        QCOMPARE(v, value);
        QCOMPARE(d, decimals);
    }
}

/** A part of an XLSX file (a ZIP), read with unzip. */
static QByteArray xlsxPart(const QString &path, const QString &part)
{
    QProcess unzip;
    // With -p unzip writes the part's contents to standard output and nothing else. The program
    // must be on the PATH; if it cannot start, the result is empty and the callers' contains
    // checks fail.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

void TestReportExport::xlsxHoldsNumbersAsNumbers()
{
    // Numbers print as a Russian reads them; the sheet holds them as numbers.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    TableDataSource src({QStringLiteral("NAME"), QStringLiteral("PRICE"), QStringLiteral("CODE")});
    // 123450 with scale 2 is 1234.50, which the sheet must hold as 1234.5: a point, no grouping
    // and no trailing zero, whatever the locale prints. The code 007 would lose its zeros as a
    // number, so it is expected among the shared strings.
    src.addRow({QStringLiteral("Набойки"), QVariant::fromValue(corv::Decimal(123450, 2)),
                QStringLiteral("007")});
    ReportData data;
    data.setSource(QStringLiteral("S"), &src);
    ReportObject name;
    name.name = QStringLiteral("Memo1");
    name.geometry = QRectF(0, 0, 60, 5);
    name.text = QStringLiteral("[S.NAME]");
    name.frame = FrameAll;
    ReportObject price = name;
    price.name = QStringLiteral("Memo2");
    price.geometry = QRectF(60, 0, 30, 5);
    price.text = QStringLiteral("[S.PRICE]");
    ReportObject code = name;
    code.name = QStringLiteral("Memo3");
    code.geometry = QRectF(90, 0, 20, 5);
    code.text = QStringLiteral("[S.CODE]");
    ReportTemplate t;
    t.bands << Band{BandKind::MasterData, QStringLiteral("D"), 5, QStringLiteral("S"), false,
                    {name, price, code}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QString error;
    QVERIFY2(exportXlsx(ReportEngine().prepare(t, data), path, &error), qPrintable(error));
    const QByteArray sheet = xlsxPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray strings = xlsxPart(path, QStringLiteral("xl/sharedStrings.xml"));
    QVERIFY2(sheet.contains("<v>1234.5</v>"), sheet.constData()); // the number itself
    QVERIFY(QString::fromUtf8(strings).contains(QStringLiteral("Набойки")));
    QVERIFY(strings.contains("007")); // a code stays a text
    // A successful export must not leave its .tmp file beside the result.
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));

    QVERIFY(!exportXlsx(ReportEngine().prepare(t, data), QStringLiteral("/nonexistent/x.xlsx"),
                        &error));
    QVERIFY(error.contains(QStringLiteral("x.xlsx")));
}

/** Plain text of a piece of RTF: \uN as its character, escapes undone, control words dropped. */
static QString rtfText(const QString &rtf)
{
    QString text;
    for (int i = 0; i < rtf.size();) {
        const QChar c = rtf[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('\n')) {
            ++i;
        } else if (c == QLatin1Char('\\')) {
            // A backslash before a non-letter is an escape of two characters: \{ gives a brace and
            // \~ a no-break space. Before a letter it starts a control word, made of letters, an
            // optional signed number and one optional space that only ends the word and is not
            // text.
            const QChar next = rtf[i + 1];
            if (!next.isLetter()) { // escaped character
                text += next == QLatin1Char('~') ? QChar(0x00A0) : next;
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < rtf.size() && rtf[j].isLetter())
                ++j;
            const QString word = rtf.mid(i + 1, j - i - 1);
            int k = j;
            while (k < rtf.size() && (rtf[k].isDigit() || rtf[k] == QLatin1Char('-')))
                ++k;
            const int param = rtf.mid(j, k - j).toInt();
            if (k < rtf.size() && rtf[k] == QLatin1Char(' '))
                ++k;
            if (word == QLatin1String("u")) {
                // RTF writes N as a signed 16-bit number, so code units above 32767 appear
                // negative; the cast to ushort brings them back. For example -3913 becomes 61623,
                // or U+F0F7.
                text += QChar(ushort(qint16(param)));
                if (rtf[k] == QLatin1Char('?'))
                    ++k;
                else if (rtf.mid(k, 2) == QLatin1String("\\'"))
                    k += 4; // the code page fallback
            } else if (word == QLatin1String("line")) {
                text += QLatin1Char('\n');
            }
            i = k;
        } else {
            text += c;
            ++i;
        }
    }
    return text;
}

/** The texts of each table row, tab-separated; the empty cells that keep places left out. */
static QStringList rtfRows(const QString &rtf)
{
    QStringList out;
    // The match is lazy, so it stops at the first \cell and each cell of a row is captured
    // separately.
    static const QRegularExpression Cell(QStringLiteral("\\\\pard\\\\intbl(.*?)\\\\cell"));
    // The \trowd that opens a row does not match this separator, because a t stands between its
    // backslash and "row". Text after the last \row gives no cells and is dropped below.
    for (const QString &row : rtf.split(QStringLiteral("\\row"))) {
        QStringList cells;
        for (auto it = Cell.globalMatch(row); it.hasNext();) {
            const QString t = rtfText(it.next().captured(1).section(QLatin1Char(' '), 0, -1));
            if (!t.trimmed().isEmpty())
                cells << t.trimmed();
        }
        if (!cells.isEmpty())
            out << cells.join(QLatin1Char('\t'));
    }
    return out;
}

void TestReportExport::rtfIsWellFormed()
{
    ReportData data;
    // Braces and the backslash are RTF syntax, so this value comes back whole only if the exporter
    // escapes them.
    data.setVariable(QStringLiteral("A"), QStringLiteral("Заказчик {Иванов} \\ 100%"));
    ReportObject a;
    a.name = QStringLiteral("Memo1");
    a.geometry = QRectF(0, 0, 60, 5);
    a.text = QStringLiteral("[A]");
    a.font.bold = true;
    ReportObject b = a;
    b.name = QStringLiteral("Memo2");
    b.geometry = QRectF(70, 0, 30, 5);
    b.text = QStringLiteral("стр. [PAGE#]");
    ReportTemplate t;
    t.page = PageSetup{148, 40}; // 20 mm of body: two bands a page
    // Each band is 8 high: two take 16 of the 20 mm, and a third would need 24, so it moves to
    // page 2. Hence one page break and the page numbers 1, 1, 2 expected below.
    for (int i = 0; i < 3; ++i)
        t.bands << Band{BandKind::ReportTitle, QStringLiteral("T%1").arg(i), 8, {}, false, {a, b}};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.rtf"));
    QString error;
    QVERIFY2(exportRtf(ReportEngine().prepare(t, data), path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Where char is signed, a byte above 0x7F is negative and would pass the comparison without
    // the cast to uchar.
    for (char c : bytes)
        QVERIFY(uchar(c) < 0x80); // RTF is 7-bit; letters go as \u
    const QString rtf = QString::fromLatin1(bytes);
    QVERIFY(rtf.startsWith(QLatin1String("{\\rtf1")));
    int depth = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        // The character after a backslash is skipped, so escaped braces from the text do not count
        // as groups. Depth must not drop below zero on the way and must end at zero.
        if (rtf[i] == QLatin1Char('\\'))
            ++i;
        else if (rtf[i] == QLatin1Char('{'))
            ++depth;
        else if (rtf[i] == QLatin1Char('}'))
            QVERIFY(--depth >= 0);
    }
    QCOMPARE(depth, 0);
    // Page size is in twips, 1440 to the inch: 148 mm / 25.4 * 1440 = 8390.6, rounded to 8391, and
    // 40 mm gives 2267.7, rounded to 2268.
    QVERIFY(rtf.contains(QLatin1String("\\paperw8391\\paperh2268")));
    QCOMPARE(rtf.count(QLatin1String("\\page\n")), 1);
    // The percent sign after 100 is followed by a tab, not a digit, so arg() replaces just the %1
    // at the end.
    const QString line = QStringLiteral("Заказчик {Иванов} \\ 100%\tстр. %1");
    QCOMPARE(rtfRows(rtf), QStringList({line.arg(1), line.arg(1), line.arg(2)}));
}

// A reader that skips \u reads the Windows-1251 fallback the header declares.
void TestReportExport::rtfCyrillicFallback_data()
{
    QTest::addColumn<QString>("text");
    // Ё and ё lie outside the unbroken run of А to я in Windows-1251 (0xA8 and 0xB8 against 0xC0
    // to 0xFF), so a plain offset from Unicode would get them wrong.
    QTest::newRow("letters") << "Заказчик Ёлкин, ёж";
    QTest::newRow("number sign and quotes") << "№ 5 «Каблучок»";
}

void TestReportExport::rtfCyrillicFallback()
{
    QFETCH(QString, text);
    const QString escaped = rtfEscape(text);
    QVERIFY(QRegularExpression(QStringLiteral("^[\\x20-\\x7e]*$")).match(escaped).hasMatch());
    QVERIFY(escaped.startsWith(text.at(0).unicode() < 0x80 ? QString(text.at(0))
                                                           : QStringLiteral("\\u")));
    QCOMPARE(
        escaped.count(QLatin1String("\\u")),
        int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; })));
    // Drop the \uN and read what is left as the old readers do.
    QString ansi = escaped;
    ansi.remove(QRegularExpression(QStringLiteral("\\\\u-?\\d+")));
    QByteArray bytes;
    for (int i = 0; i < ansi.size(); ++i) {
        if (ansi.mid(i, 2) == QLatin1String("\\'")) {
            bytes += char(ansi.mid(i + 2, 2).toInt(nullptr, 16));
            // Three here and one from the loop step over the four characters of \'xx.
            i += 3;
        } else {
            bytes += ansi[i].toLatin1();
        }
    }
    // Qt's own decoder is used rather than corv::fromCp1251, so the check does not rest on the
    // project's conversion. If Qt has no such codec, isValid() fails the test before the text is
    // compared.
    auto decode = QStringDecoder("windows-1251");
    QVERIFY(decode.isValid());
    QCOMPARE(QString(decode(bytes)), text);
}

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class definition, for the slots to be found and linked.
QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
