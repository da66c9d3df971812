#pragma once

#include "report/ReportExport.h"
#include "report/ReportPages.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace corv::report {

/** Preview of a prepared report: pages, zoom, navigation, printing and export to files. */
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(PreparedReport report, QWidget *parent = nullptr);

    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const { return m_page; } // from 0
    void setCurrentPage(int page);
    /** Zoom in percent of the paper's real size. */
    int zoom() const { return m_zoom; }
    void setZoom(int percent);

    /**
     * Writes the report to a file of the kind its suffix names (pdf, csv, rtf, xlsx); a failure is
     * shown to the operator and returns false.
     */
    bool exportTo(const QString &fileName, CsvEncoding csv = CsvEncoding::Windows1251);

    /** The save dialog's filters, one per kind of file (CSV once per code page). */
    static QStringList exportFilters();
    /**
     * The name typed in the save dialog with the chosen filter's suffix added when it has no
     * suffix of a kind we write ("Отчёт 01.12" too), as users expect of a filter.
     */
    static QString withFilterSuffix(const QString &name, const QString &filter);
    /** Code page of a CSV filter: Windows-1251 unless the filter names UTF-8. */
    static CsvEncoding csvEncodingOf(const QString &filter);

public slots:
    void print();
    void exportFile();

private:
    void showPage();

    PreparedReport m_report;
    int m_page = 0;
    int m_zoom = 100;
    QScrollArea *m_scroll;
    QLabel *m_image;
    QLabel *m_pageLabel;
    QComboBox *m_zoomBox;
    QLabel *m_warnings;
    QToolButton *m_first, *m_prev, *m_next, *m_last;
};

} // namespace corv::report
