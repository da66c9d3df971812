// Damaged report templates (".frf") for the template loader (corv::report::loadTemplate) and
// the engine that lays a loaded template out.
//
// Built with clang and -DCORV_LIBFUZZER=ON it is a libFuzzer target; otherwise main() below
// feeds it a bounded number of mutated templates from a fixed seed:
//   fuzz_reportfile [count] [seed] [file]
// (file: each input is written there first, so the one that killed the process stays)
// Every file must either load or be refused with a ReportFileError; a template that loads
// must lay out into a bounded number of pages, and its first page must paint, in bounded time.
#include "report/ReportEngine.h"
#include "report/ReportFile.h"
#include "report/ReportRender.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace corv::report;

// The directory is made on the first call and shared by all inputs, each of which overwrites the
// same file.
QString scratchPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("fuzz.frf"));
}

// Prints the input as hex, since a damaged template may hold bytes that a terminal cannot show,
// then aborts. libFuzzer takes the abort as a crash and keeps the input.
[[noreturn]] void fail(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "fuzz_reportfile: %s\ninput (hex): %s\n", what, input.toHex().constData());
    std::abort();
}

// Called for each input because libFuzzer brings its own main, which leaves no other place to
// create the application. After the first call it returns at once.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Must be set before the application is constructed. The offscreen platform lets the run do
    // without a display, and a platform chosen by the caller is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps a reference to argc and the argv pointer for as long as
    // it lives, which is longer than this function runs.
    static int argc = 1;
    static char name[] = "fuzz_reportfile";
    static char *argv[] = {name, nullptr};
    // Kept to the end of the process: destroyed among the static objects it would crash.
    new QGuiApplication(argc, argv);
}

// Takes one input through writing, loading, layout and painting. A ReportFileError from the loader
// is the only exception handled; any other one leaves this function and ends the run.
void runOne(const QByteArray &input)
{
    ensureApplication();
    const QString path = scratchPath();
    {
        // The inner block closes the file, and so flushes it, before the loader opens it by name.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write the scratch file", input);
        f.write(input);
    }
    // Started after the scratch file is written, so the limit at the end covers loading, layout
    // and painting but not this write.
    QElapsedTimer clock;
    clock.start();
    ReportTemplate tpl;
    try {
        tpl = loadTemplate(path);
    } catch (const ReportFileError &e) {
        // A refusal is a valid outcome, but only if it carries a message that could be shown to a
        // user.
        if (e.message().isEmpty())
            fail("a refusal without a message", input);
        return;
    }
    // What printing a loaded template does: lay it out over a few rows and paint a page.
    TableDataSource rows({QStringLiteral("NAME"), QStringLiteral("SUMMA")});
    // Three rows with the amounts 0, 10.5 and 21. The long names give the wrapping and stretching
    // text of the data band something to break.
    for (int i = 0; i < 3; ++i)
        rows.addRow({QStringLiteral("Строка %1 с довольно длинным текстом").arg(i), 10.5 * i});
    ReportData data;
    // Source and column names must match those in Seed, otherwise the untouched template would lay
    // out no rows from this table.
    data.setSource(QStringLiteral("frdsReportP"), &rows);
    ReportEngine engine;
    const PreparedReport report = engine.prepare(tpl, data);
    // Three short rows need few pages, so a count above 10000 means that a damaged size has made
    // the layout run away.
    if (report.pages.size() > 10000)
        fail("too many pages", input);
    // A template may load and still give no pages, and first() must not be called on an empty
    // list.
    if (!report.pages.isEmpty())
        renderPage(report.pages.first(), 20);
    if (clock.elapsed() > 10000)
        fail("a template took more than 10 s", input);
}

// The starting point of every mutated input in main. It uses text, line, rectangle, picture and
// barcode objects and bands from title to summary, so that a mutation can reach the code for each.
// The EAN-13 value has twelve digits, one short of the full code, whose last digit is a check
// digit.
const char Seed[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<corvimend-report version="2">
  <page width="80" height="200" orientation="portrait" left="3" top="3" right="3" bottom="3"
        endless="1"/>
  <band name="ReportTitle1" kind="reportTitle" height="20">
    <text name="Memo1" x="0" y="0" width="74" height="6" font="DejaVu Sans" size="12"
          style="b" align="center" valign="top" frame="ltrb" line-width="0.2"
          color="#000000" wrap="1" stretch="1">Квитанция № [Number] от [DATE] [PAGE#]</text>
    <line name="Line1" x="0" y="7" width="74" height="0" line-width="0.3"/>
    <rect name="Shape1" x="0" y="0" width="74" height="20" fill="#eeeeee"/>
    <picture name="Picture1" x="60" y="8" width="14" height="10">iVBORw0KGgo=</picture>
    <barcode name="Barcode1" x="0" y="8" width="40" height="12" type="code128">[Number]</barcode>
  </band>
  <band name="PageHeader1" kind="pageHeader" height="5">
    <text name="Memo2" x="0" y="0" width="74" height="5">[PAGE#] / [TOTALPAGES]</text>
  </band>
  <band name="MasterHeader1" kind="masterHeader" height="5" repeat="1">
    <text name="Memo3" x="0" y="0" width="74" height="5" frame="lb">Наименование</text>
  </band>
  <band name="MasterData1" kind="masterData" height="5" data-source="frdsReportP">
    <text name="Memo4" x="0" y="0" width="50" height="5" wrap="1" stretch="1">[frdsReportP.NAME]</text>
    <text name="Memo5" x="50" y="0" width="24" height="5" align="right">[frdsReportP.SUMMA]</text>
    <text name="Memo6" x="0" y="5" width="74" height="5">[LINE#]</text>
  </band>
  <band name="MasterFooter1" kind="masterFooter" height="5">
    <text name="Memo7" x="0" y="0" width="74" height="5">[SUM(frdsReportP.SUMMA)]</text>
  </band>
  <band name="PageFooter1" kind="pageFooter" height="5">
    <text name="Memo8" x="0" y="0" width="74" height="5">[PAGESUM(frdsReportP.SUMMA)]</text>
  </band>
  <band name="ReportSummary1" kind="reportSummary" height="8">
    <barcode name="Barcode2" x="0" y="0" width="40" height="8" type="ean13">460123456789</barcode>
  </band>
</corvimend-report>
)";

/** One mutation of a template: a value, a piece of markup or raw bytes changed. */
void mutate(QByteArray &t, QRandomGenerator &rng)
{
    // Replacements for an attribute value or a text body: numbers at or beyond the limits,
    // keywords, broken expressions, invalid UTF-8 and odd entities. They are not matched to the
    // place they land in, so "pageFooter" may become a width.
    static const QByteArray values[] = {"0",
                                        "-1",
                                        "-0",
                                        "1e308",
                                        "-1e308",
                                        "1e-300",
                                        "nan",
                                        "inf",
                                        "-inf",
                                        "1e6",
                                        "99999",
                                        "0.0001",
                                        "",
                                        " ",
                                        "abc",
                                        "2147483648",
                                        "landscape",
                                        "1",
                                        "3",
                                        "#zzzzzz",
                                        "masterData",
                                        "pageFooter",
                                        "pageHeader",
                                        "masterHeader",
                                        "reportTitle",
                                        "bogus",
                                        "ltrb",
                                        "bui",
                                        "ean13",
                                        "code128",
                                        "[",
                                        "[[",
                                        "]",
                                        "[SUM(",
                                        "[PAGESUM(frdsReportP.SUMMA)]",
                                        "[TOTALPAGES]",
                                        "frdsReportP",
                                        "\xD0\x91",
                                        "\xC0\xFF",
                                        "&amp;",
                                        "&#0;",
                                        "&bogus;"};
    // Pieces inserted at any position, even inside a tag. Some break the XML, others are well
    // formed but carry extreme sizes, so they can get past the parser and reach the layout.
    static const QByteArray markup[] = {
        "<",
        ">",
        "/>",
        "</band>",
        "<band kind=\"masterData\" height=\"0\" data-source=\"frdsReportP\">",
        "<text height=\"1e9\" stretch=\"1\" wrap=\"1\">x</text>",
        "<text width=\"0\" height=\"0\" wrap=\"1\" stretch=\"1\">a b c</text>",
        "<page width=\"1e-9\" height=\"1e-9\"/>",
        "<page endless=\"1\"/>",
        "<![CDATA[",
        "]]>",
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>",
        "&a;",
        "<?xml version=\"1.0\"?>",
        "\"",
        "=",
        "\0",
        "<picture>/9j/4AAQ</picture>",
        "<barcode type=\"ean13\">1</barcode>"};
    // Kinds 0 and 1 replace a value, 2 inserts markup, 3 deletes, 4 duplicates and 5 overwrites a
    // byte. On an empty template kinds 3 to 5 do nothing.
    const int kind = int(rng.bounded(6));
    if (kind <= 1) {
        // An attribute value or a text body replaced.
        qsizetype from = -1;
        // A start near the end may have no quote or bracket after it, so up to four starts are
        // tried before the mutation is given up.
        for (int tries = 0; tries < 4 && from < 0; ++tries) {
            // The + 1 makes the end of the text a possible position and keeps the bound above zero
            // when the template is empty.
            const qsizetype at = rng.bounded(int(t.size()) + 1);
            from = t.indexOf(kind == 0 ? '"' : '>', at);
        }
        if (from < 0)
            return;
        // The quote found may as well be a closing one; then the stretch up to the next opening
        // quote, such as the name of the following attribute, is what gets replaced.
        const qsizetype to = t.indexOf(kind == 0 ? '"' : '<', from + 1);
        if (to < 0)
            return;
        // Only what lies between the two delimiters goes. In width="80" they are at 6 and 9, so 9
        // - 6 - 1 = 2 characters are replaced and the result may be width="nan".
        t.replace(from + 1, to - from - 1, values[rng.bounded(int(std::size(values)))]);
    } else if (kind == 2) {
        const qsizetype at = rng.bounded(int(t.size()) + 1);
        t.insert(at, markup[rng.bounded(int(std::size(markup)))]);
    } else if (kind == 3 && !t.isEmpty()) {
        const qsizetype at = rng.bounded(int(t.size()));
        // Removes 1 to 79 bytes, as the upper bound is exclusive; near the end it removes just
        // what is left.
        t.remove(at, rng.bounded(1, 80));
    } else if (kind == 4 && !t.isEmpty()) {
        const qsizetype at = rng.bounded(int(t.size()));
        const qsizetype len = rng.bounded(1, 300);
        // mid() copies up to 299 bytes, fewer at the end, before insert changes the text. This can
        // repeat whole objects or leave half a tag in the middle of another.
        t.insert(rng.bounded(int(t.size()) + 1), t.mid(at, len));
    } else if (!t.isEmpty()) {
        // One byte of any value, which can also split a multi-byte Cyrillic character.
        t[rng.bounded(int(t.size()))] = char(rng.bounded(256));
    }
}

} // namespace

// The entry point that libFuzzer calls with each input. The bytes are copied, so the fuzzer's
// buffer is not touched.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runOne(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}

#ifndef CORV_LIBFUZZER
int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 16u;
    // The same seed gives the same sequence of mutations, so a failing run can be repeated with
    // the same count and seed.
    QRandomGenerator rng(seed);
    const QByteArray start(Seed);
    // The undamaged template goes first: if it fails, the fault does not come from a mutation.
    runOne(start);
    for (int i = 0; i < count; ++i) {
        // Each input starts from the original again, so damage does not build up from one input to
        // the next; it gets 1 to 6 mutations.
        QByteArray input = start;
        const int steps = 1 + int(rng.bounded(6));
        for (int s = 0; s < steps; ++s)
            mutate(input, rng);
        // Written and closed before runOne, because a crash there would leave no chance to save
        // the input. Each one replaces the one before.
        if (argc > 3) {
            QFile keep(QString::fromLocal8Bit(argv[3]));
            if (keep.open(QIODevice::WriteOnly | QIODevice::Truncate))
                keep.write(input);
        }
        runOne(input);
    }
    // Reached only if no input failed, since fail() aborts. The count leaves out the undamaged
    // template run at the start.
    std::printf("fuzz_reportfile: %d inputs, seed %u, no fault\n", count, seed);
    return 0;
}
#endif
