/*
 * Shows a finished report one page at a time in a dialog and sends the same report to a printer or
 * a file. Page and zoom changes clamp their value and then go through showPage, which redraws the
 * image and refreshes the label and buttons. Printing and export take the whole report, so the
 * page and zoom on screen do not affect them. The export dialog's filter supplies a missing suffix
 * and the CSV encoding; after that the suffix alone picks the writer.
 */
#include "reportui/ReportPreview.h"

#include "report/ReportExport.h"
#include "report/ReportRender.h"
#include "reportui/ReportPrint.h"
#include "ui/Guarded.h"
#include "ui/MessageBox.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace corv::report {

namespace {

// Resolution at 100 % zoom: a page 210 mm wide comes to about 794 pixels.
constexpr double ScreenDpi = 96;
// Choices of the zoom box, in percent; setZoom also takes values between and beyond them.
const int Zooms[] = {50, 75, 100, 150, 200};
/** Largest page image the preview draws, pixels: a huge page shows smaller, not out of memory. */
constexpr double MaxImagePixels = 40e6;
/** Warnings the bar lists before "и ещё N". */
constexpr int ShownWarnings = 5;

QToolButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    return b;
}

} // namespace

ReportPreview::ReportPreview(PreparedReport report, QWidget *parent)
    : QDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    resize(corv::ui::scaled(900, 700));

    auto *bar = new QHBoxLayout;
    m_first = button(QStringLiteral("<<"), QStringLiteral("btnFirst"), this);
    m_prev = button(QStringLiteral("<"), QStringLiteral("btnPrev"), this);
    m_next = button(QStringLiteral(">"), QStringLiteral("btnNext"), this);
    m_last = button(QStringLiteral(">>"), QStringLiteral("btnLast"), this);
    m_first->setToolTip(QStringLiteral("Первая страница"));
    m_prev->setToolTip(QStringLiteral("Предыдущая страница"));
    m_next->setToolTip(QStringLiteral("Следующая страница"));
    m_last->setToolTip(QStringLiteral("Последняя страница"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    // Each item carries its percent as data, so the zoom is looked up as a number and not parsed
    // from the text.
    for (int z : Zooms)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    auto *zoomLabel = corv::ui::buddyLabel(QStringLiteral("&Масштаб:"), m_zoomBox, this);
    auto *printButton = button(QStringLiteral("Печать..."), QStringLiteral("btnPrint"), this);
    auto *exportButton = button(QStringLiteral("Экспорт..."), QStringLiteral("btnExport"), this);
    auto *closeButton = button(QStringLiteral("Закрыть"), QStringLiteral("btnClose"), this);
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_prev),
                       static_cast<QWidget *>(m_pageLabel), static_cast<QWidget *>(m_next),
                       static_cast<QWidget *>(m_last), static_cast<QWidget *>(zoomLabel),
                       static_cast<QWidget *>(m_zoomBox)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(printButton);
    bar->addWidget(exportButton);
    bar->addWidget(closeButton);

    // Needs no parent: setWidget below makes the scroll area its owner. The area does not resize
    // its widget, so showPage has to size the label itself.
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("lblImage"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPage"));
    m_scroll->setWidget(m_image);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    // What the template refers to and the data lacks prints empty: say so above the page.
    m_warnings = new QLabel(this);
    m_warnings->setObjectName(QStringLiteral("lblWarnings"));
    m_warnings->setWordWrap(true);
    // Plain text keeps a "<" in a warning from being taken for markup.
    m_warnings->setTextFormat(Qt::PlainText);
    m_warnings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_warnings->setStyleSheet(QStringLiteral("QLabel { background: #fff4c4; color: #000000; "
                                             "border: 1px solid #d8b84a; padding: 4px; }"));
    const QStringList &warnings = m_report.warnings;
    if (!warnings.isEmpty()) {
        QStringList lines{QStringLiteral("Замечания к шаблону (%1):").arg(warnings.size())};
        // With 7 warnings the heading says 7, five are listed and the last line counts the other
        // 2; the tooltip holds them all.
        for (int i = 0; i < warnings.size() && i < ShownWarnings; ++i)
            lines << QStringLiteral("• ") + warnings[i];
        if (warnings.size() > ShownWarnings)
            lines << QStringLiteral("… и ещё %1").arg(warnings.size() - ShownWarnings);
        m_warnings->setText(lines.join(QLatin1Char('\n')));
        m_warnings->setToolTip(warnings.join(QLatin1Char('\n')));
    }
    m_warnings->setVisible(!warnings.isEmpty());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_warnings);
    layout->addWidget(m_scroll);

    connect(m_first, &QToolButton::clicked, this, corv::ui::guarded([this] { setCurrentPage(0); }));
    connect(m_prev, &QToolButton::clicked, this,
            corv::ui::guarded([this] { setCurrentPage(m_page - 1); }));
    connect(m_next, &QToolButton::clicked, this,
            corv::ui::guarded([this] { setCurrentPage(m_page + 1); }));
    connect(m_last, &QToolButton::clicked, this,
            corv::ui::guarded([this] { setCurrentPage(pageCount() - 1); }));
    // activated fires on the user's choice only, so setZoom can move the box without being called
    // again.
    connect(m_zoomBox, &QComboBox::activated, this,
            corv::ui::guarded([this](int index) { setZoom(m_zoomBox->itemData(index).toInt()); }));
    connect(printButton, &QToolButton::clicked, this, corv::ui::guarded([this] { print(); }));
    connect(exportButton, &QToolButton::clicked, this, corv::ui::guarded([this] { exportFile(); }));
    connect(closeButton, &QToolButton::clicked, this, &QDialog::accept);
    // Without this the box would show its first item, 50 %, while the page is drawn at 100 %.
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(m_zoom));
    // Has to come last, since showPage uses the label, buttons and image created above.
    showPage();
}

void ReportPreview::setCurrentPage(int page)
{
    // With 3 pages, 5 becomes 2 and -1 becomes 0. An empty report would give an upper bound of -1,
    // below the lower one, so it is raised to 0.
    m_page = qBound(0, page, qMax(0, pageCount() - 1));
    showPage();
}

void ReportPreview::setZoom(int percent)
{
    m_zoom = qBound(10, percent, 400);
    // A zoom the box does not offer, such as 120, still applies; the box then keeps its former
    // entry, as index -1 would blank it.
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    showPage();
}

// Must run after each change of m_page or m_zoom, and relies on m_page being within the report
// when it has pages.
void ReportPreview::showPage()
{
    const int count = pageCount();
    m_pageLabel->setText(count ? QStringLiteral("Страница %1 из %2").arg(m_page + 1).arg(count)
                               : QStringLiteral("Нет страниц"));
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < count);
    m_last->setEnabled(m_page + 1 < count);
    // Leaves before pages is indexed: with no pages m_page is 0, which is not a valid index.
    if (!count) {
        m_image->clear();
        return;
    }
    const Page &page = m_report.pages[m_page];
    double dpi = ScreenDpi * m_zoom / 100;
    // Page sizes are in millimetres; 25.4 turns each side into inches, giving the area in square
    // inches.
    const double inches = page.size.width() / 25.4 * page.size.height() / 25.4;
    // Pixels grow with the square of the dpi. A page of 1000 by 2000 mm is about 3100 square
    // inches; at 200 % (192 dpi) it would need some 114 million pixels, so the dpi drops to about
    // 114. m_zoom stays as chosen. The test for a positive area also keeps the division from zero.
    if (inches > 0 && dpi * dpi * inches > MaxImagePixels)
        dpi = std::sqrt(MaxImagePixels / inches);
    const QImage image = renderPage(page, dpi);
    m_image->setPixmap(QPixmap::fromImage(image));
    // The scroll bars follow the label's size, so it has to match the new image.
    m_image->resize(image.size());
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    // The dialog puts the user's choices into printer; cancelling ends here without a message.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printReport(m_report, printer))
        corv::ui::messageBox(
            QStringLiteral("Печать"),
            QStringLiteral("Не удалось начать печать на принтере «%1»").arg(printer.printerName()),
            corv::ui::MB::IconError, this);
}

// The first entry is the one preselected. The texts are also parsed: withFilterSuffix reads the
// "*.ext" part and csvEncodingOf looks for "UTF-8", so a rewording must keep both.
QStringList ReportPreview::exportFilters()
{
    return {QStringLiteral("Документ PDF (*.pdf)"),
            QStringLiteral("Текст CSV, Windows-1251 (*.csv)"),
            QStringLiteral("Текст CSV, UTF-8 (*.csv)"), QStringLiteral("Документ RTF (*.rtf)"),
            QStringLiteral("Книга Excel (*.xlsx)")};
}

// A known suffix wins over the filter: "a.csv" under the PDF filter stays as it is and is exported
// as CSV. "Отчёт 01.12" under the RTF filter becomes "Отчёт 01.12.rtf", because "12" is not a
// known suffix.
QString ReportPreview::withFilterSuffix(const QString &name, const QString &filter)
{
    static const QStringList Known = {QStringLiteral("pdf"), QStringLiteral("csv"),
                                      QStringLiteral("rtf"), QStringLiteral("xlsx")};
    if (Known.contains(QFileInfo(name).suffix().toLower()))
        return name;
    static const QRegularExpression Pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch m = Pattern.match(filter);
    return m.hasMatch() ? name + QLatin1Char('.') + m.captured(1) : name;
}

CsvEncoding ReportPreview::csvEncodingOf(const QString &filter)
{
    return filter.contains(QLatin1String("UTF-8")) ? CsvEncoding::Utf8 : CsvEncoding::Windows1251;
}

void ReportPreview::exportFile()
{
    const QStringList filters = exportFilters();
    QString filter = filters.first();
    // The call writes the filter picked by the user back into filter, which the next step needs; a
    // cancelled dialog returns an empty name.
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт"), QString(),
                                                      filters.join(QStringLiteral(";;")), &filter);
    if (!name.isEmpty())
        exportTo(withFilterSuffix(name, filter), csvEncodingOf(filter));
}

bool ReportPreview::exportTo(const QString &fileName, CsvEncoding csv)
{
    // Lower-cased, so "A.PDF" is written as PDF too.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QString error;
    bool ok = false;
    if (suffix == QLatin1String("pdf"))
        ok = writePdf(m_report, fileName, &error);
    else if (suffix == QLatin1String("csv"))
        ok = exportCsv(m_report, fileName, &error, csv);
    else if (suffix == QLatin1String("rtf"))
        ok = exportRtf(m_report, fileName, &error);
    else if (suffix == QLatin1String("xlsx"))
        ok = exportXlsx(m_report, fileName, &error);
    else
        error = QStringLiteral("Неизвестный вид файла «%1»: выберите PDF, CSV, RTF или XLSX")
                    .arg(QFileInfo(fileName).fileName());
    // Both a writer's failure and an unknown suffix end here with their text in error, so the
    // operator gets one message either way.
    if (!ok)
        corv::ui::messageBox(QStringLiteral("Экспорт"), error, corv::ui::MB::IconError, this);
    return ok;
}

} // namespace corv::report
