/*
 * Runs the report dialogs through the main window's actions against a fixture database and
 * compares both the query's rows and the printed texts with known figures. Most cases go through
 * run(), which arms a callback for the modal dialog, fills it in, presses "Ok" and reads the
 * shared query xqReportCom inside the preview hook. The database, the program run and the copied
 * templates are set up once in initTestCase, so a test that changes them has to put them back or
 * come last. init() and cleanup() surround each case and fail it on unexpected error messages or
 * template warnings.
 */
#include "ReportsTestDb.h"
#include "common/RoutsFormat.h"
#include "corvimend/stock/StockTestDb.h"
#include "data/CachedList.h"
#include "report/ReportData.h"
#include "report/ReportEngine.h"
#include "report/ReportFile.h"
#include "report/ReportPages.h"
#include "report/ReportRender.h"
#include "reports/FrameNomenk.h"
#include "reports/FramePeriod.h"
#include "reports/PrintForms.h"
#include "reports/ReportObjects.h"
#include "reports/ReportQueries.h"
#include "reports/RpCashDay.h"
#include "reports/RpKartaZak.h"
#include "reports/RpNalich.h"
#include "reports/RpPrihod.h"
#include "reports/RpRashod.h"
#include "reports/RpRealiz.h"
#include "reports/RpSummaKvit.h"
#include "reports/RpUslugaKind.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldType;

namespace {

/** What one press of "Ok" showed: the query's rows (chosen fields, "|"-joined) and the text. */
struct Shown
{
    // Set by the preview hook, so it stays false when the dialog refuses its input or the report
    // fails before the preview.
    bool shown = false;
    QStringList rows;
    // The text items of the pages, one per line.
    QString text;
    /** The dialog was still open after "Ok". */
    bool stayedOpen = false;
};

QString fieldText(const Field &f)
{
    if (f.isNull())
        return QStringLiteral("null");
    switch (f.type()) {
    case FieldType::Decimal:
        return f.asDecimal().toPlainString();
    case FieldType::Date:
        return f.asDate().toString(Qt::ISODate);
    default:
        return f.asString();
    }
}

// Ends each text item with a line break. Tests that split the result again can match a whole item,
// so that "3" is not mistaken for a part of "3,000".
QString pageText(const corv::report::PreparedReport &r)
{
    QString all;
    for (const auto &page : r.pages)
        for (const corv::report::Primitive &item : page.items)
            if (const auto *t = std::get_if<corv::report::TextItem>(&item))
                all += t->text + QLatin1Char('\n');
    return all;
}

/**
 * The totals a stock report prints for its rows ("group|name|quantity|value", ordered as the
 * query orders them): a value and a quantity per group, the value of all rows.
 */
QStringList stockTotals(const QStringList &rows)
{
    // For the rows "Фурнитура|Набойка|30|760" and "Фурнитура|Шнурки|5|50" this gives the quantity
    // 35 with three decimals and the value 810 with two, followed by the value of the whole
    // report.
    QStringList totals;
    // kolvo and summa belong to the current group and start again after it; all runs on to the
    // end. There is no overall quantity, since groups may be counted in different units.
    corv::Decimal all(0, 2), kolvo(0, 3), summa(0, 2);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList f = rows[i].split(u'|');
        corv::Decimal k, v;
        // A row that does not parse comes back as the sole "total". No page prints that text, so
        // the check fails and its message names the row.
        if (!corv::Decimal::parse(f[2], &k) || !corv::Decimal::parse(f[3], &v))
            return {QStringLiteral("bad row ") + rows[i]};
        kolvo += k;
        summa += v;
        all += v;
        // A group ends at the last row or where the next row's first field differs. The index is
        // tested first, which keeps rows[i + 1] in range. Rows of one group must stand together,
        // or the group would be totalled in pieces.
        if (i + 1 == rows.size() || rows[i + 1].section(u'|', 0, 0) != f[0]) {
            totals << corv::report::decimalText(kolvo.rescaled(3))
                   << corv::report::decimalText(summa.rescaled(2));
            kolvo = corv::Decimal(0, 3);
            summa = corv::Decimal(0, 2);
        }
    }
    // Without rows there are no totals to look for, so printsTotals() accepts an empty report.
    if (!rows.isEmpty())
        totals << corv::report::decimalText(all.rescaled(2));
    return totals;
}

/** Whether every total is among the printed texts. */
bool printsTotals(const QString &text, const QStringList &rows)
{
    // Compares whole lines, so a total is not found inside a longer number. Neither the order of
    // the totals nor how often one is printed is checked.
    const QStringList lines = text.split(u'\n');
    for (const QString &t : stockTotals(rows))
        if (!lines.contains(t))
            return false;
    return true;
}

/** "2024-04-01" */
QDate d(const char *iso)
{
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

/**
 * Sets the period frame: "year:2024" (the range of the whole year), "quarter:2024:0",
 * "month:2024:2", "day:2024-03-31", "range:2024-04-02:2024-04-01" or "current".
 */
void setPeriod(TFramePeriod *f, const QString &choice)
{
    // The parts after the mode are positional: the year comes before the month or quarter. A mode
    // without its parts would index past the end of the list.
    const QStringList p = choice.split(u':');
    if (p[0] == "current") {
        f->RadioButton1->setChecked(true);
    } else if (p[0] == "day") {
        f->RadioButton2->setChecked(true);
        f->dtpDay->setDate(QDate::fromString(p[1], Qt::ISODate));
    } else if (p[0] == "month") {
        f->RadioButton3->setChecked(true);
        // The choice counts months from 1 and the combo from 0: "month:2024:5" selects index 4,
        // May.
        f->cbMes->setCurrentIndex(p[2].toInt() - 1);
        f->udMesGod->setValue(p[1].toInt());
    } else if (p[0] == "quarter") {
        f->RadioButton4->setChecked(true);
        // Unlike the month, the quarter is already given as the combo's index: 0 is January to
        // March and 3 is October to December.
        f->cbKva->setCurrentIndex(p[2].toInt());
        f->udKvaGod->setValue(p[1].toInt());
    } else {
        // Handles "range" and "year". The two dates go in as they are, so a range may end before
        // it starts; "year:2024" becomes 1 January to 31 December 2024.
        f->RadioButton5->setChecked(true);
        const bool year = p[0] == "year";
        f->dtpCustom1->setDate(year ? QDate(p[1].toInt(), 1, 1)
                                    : QDate::fromString(p[1], Qt::ISODate));
        f->dtpCustom2->setDate(year ? QDate(p[1].toInt(), 12, 31)
                                    : QDate::fromString(p[2], Qt::ISODate));
    }
}

/** An order report's dates, chosen as a range in its period frame. */
void setRange(QWidget *dialog, const QDate &date1, const QDate &date2)
{
    // The cast is unchecked: the dialog must be a TfrmRpOrderDays, as the daily sums, the services
    // by kind and the cash report are here.
    setPeriod(static_cast<TfrmRpOrderDays *>(dialog)->framePeriod,
              "range:" + date1.toString(Qt::ISODate) + ":" + date2.toString(Qt::ISODate));
}

/**
 * Sets the goods frame: "all", "name:205", "group:10", "groupsub:10", "word:клей" (case
 * ignored) or "wordcase:наирит".
 */
void setNomenk(TFrameNomenk *f, const QString &choice)
{
    const QString mode = choice.section(u':', 0, 0);
    // Takes everything after the first colon, so a search word may itself contain colons.
    const QString arg = choice.section(u':', 1);
    if (mode == "all") {
        f->RadioButton1->setChecked(true);
    } else if (mode == "name") {
        f->RadioButton2->setChecked(true);
        // Goods are chosen by id, not by text, because two items may share a name, as 205 and 206
        // do. An unknown id gives index -1, which means no choice.
        f->cbName->setCurrentIndex(f->cbName->findData(arg.toInt()));
    } else if (mode.startsWith("group")) {
        f->RadioButton3->setChecked(true);
        f->cbGroup->setCurrentIndex(f->cbGroup->findData(arg.toInt()));
        // Set in both directions, so "group" and "groupsub" do not depend on the box's earlier
        // state; the same holds for the case box below.
        f->chbIncludeSub->setChecked(mode == "groupsub");
    } else {
        f->RadioButton4->setChecked(true);
        f->edWord->setText(arg);
        f->chbCaseSens->setChecked(mode == "wordcase");
    }
}

} // namespace

/** The report dialogs run from the main window's "Отчеты" menu on a database of two periods. */
class TestReports : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    QTemporaryDir m_dir;
    // Records message boxes instead of letting them wait for a user. Errors and other boxes are
    // kept apart: cleanup() fails a case on leftover errors, but not on boxes.
    MessageBoxRecorder m_reports;
    // The running program, with its main window and data module, shared by all the tests.
    std::unique_ptr<StockRun> m_run;
    QString m_path;
    QString m_templates;
    // Template warnings gathered by the hook in run(), emptied by init() and required to be empty
    // in cleanup().
    QStringList m_warnings;

    /** Opens the dialog through its action, lets `setup` fill it in, presses "Ok". */
    Shown run(QAction *action, const QString &dialog, const QStringList &fields,
              const std::function<void(QWidget *)> &setup = {})
    {
        Shown result;
        // One query serves all the reports and is closed once a report is done. Its rows can be
        // read while the hook runs, but no longer when trigger() has returned.
        CachedList *query = m_run->dm->xqReportCom;
        TReportObjects::PreviewHook = [&](const corv::report::PreparedReport &r) {
            result.shown = true;
            result.text = pageText(r);
            // The templates print from the real queries' columns without a miss.
            m_warnings << r.warnings;
            // Moving the current row does not disturb the report, because its pages are already
            // prepared when the hook gets them.
            for (int row = 0; row < query->recordCount(); ++row) {
                query->setCurrentRow(row);
                QStringList values;
                for (const QString &f : fields)
                    values << fieldText(query->fieldByName(f));
                result.rows << values.join(u'|');
            }
        };
        // Must be armed before the trigger: the action opens a modal dialog, and run() does not
        // continue until that dialog is gone. The click comes after setup, so a setup that presses
        // "Ok" itself makes the dialog run twice.
        whenModal(dialog, [setup, &result](QWidget *w) {
            if (setup)
                setup(w);
            QTest::mouseClick(w->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            result.stayedOpen = w->isVisible();
        });
        action->trigger();
        // The hook refers to result and fields, which end with this call, so it must not outlive
        // it.
        TReportObjects::PreviewHook = nullptr;
        return result;
    }

    // Group, name, quantity, value: the order stockTotals() relies on when it splits the rows.
    static const QStringList &movesFields()
    {
        static const QStringList f{"TOVARGR_NAME", "TOVAR_NAME", "KOLVO", "SUMMA"};
        return f;
    }
    // Same layout as movesFields(), but the group is the full path, such as "Товары / Материалы /
    // Клей".
    static const QStringList &nalichFields()
    {
        static const QStringList f{"FULLPATH", "TOVAR_NAME", "KOLVO", "SUMMA"};
        return f;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.create(false));
        m_reports.install();
        // The reports find their templates beside the program.
        m_templates = QCoreApplication::applicationDirPath() + "/Reports";
        QDir().mkpath(m_templates);
        for (const char *name :
             {"RepPrihod.frf", "RepRashod.frf", "RepRealiz.frf", "RepNalich.frf", "RepKartaZak.frf",
              "Rep_SummaKvit.frf", "Rep_UslugaKind.frf", "Rep_CashDay.frf"}) {
            // QFile::copy does not overwrite, so a copy left by an earlier run has to go first;
            // otherwise the copy fails.
            QFile::remove(m_templates + '/' + name);
            // CORVIMEND_SOURCE_DIR must point at the source tree. The tests print from the real
            // templates, so a template edit that loses a column or a total shows up here.
            QVERIFY(QFile::copy(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + "/Reports/" + name,
                                m_templates + '/' + name));
        }
        // One database for every case: the reports only read it.
        m_path = m_db.copy(QStringLiteral("reports.fdb"));
        // The fixture goes in before the program opens the database, so the dialogs find its rows
        // from their first opening.
        execSql(m_path, reportsFixtureSql());
        m_run = std::make_unique<StockRun>(m_path, m_dir.filePath("reports.ini"));
        UpdateVariables();
    }
    void init()
    {
        // Runs before each data row too, so a case is judged by its own messages and warnings.
        m_reports.clear();
        m_warnings.clear();
    }
    void cleanup()
    {
        // A test that expects errors has to clear them itself after checking them, or it fails
        // here.
        QVERIFY2(m_reports.errors.isEmpty(), qPrintable(m_reports.errors.join('\n')));
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join('\n')));
        TReportObjects::PreviewHook = nullptr;
    }
    void cleanupTestCase() { m_run.reset(); }

    // The designer lists a form's fields from the printing's own lists, nothing printed yet.
    void printFormFieldsFromTheirLists()
    {
        // A form's file, one of its sources and some of the fields that source must offer,
        // separated by spaces. The list is a sample: further fields do no harm.
        const struct
        {
            const char *file;
            const char *source;
            const char *fields;
        } Cases[] = {
            {"Reports\\Rep_Kvit_obuv.frf", "frdsReportP", "PRODUCT_NAME COLOR_NAME PROCIZN"},
            {"Reports\\Rep_Kvituz_kluchi.frf", "frdsReportU", "USLUGA_NAME USLUGA_NUMPR SUMMA"},
            {"Reports\\RepDoc.frf", "frdsReport", "TOVAR_NAME TOVAR_ARTIKUL KOLVO CENA SUMMA"},
            {"Reports\\RepPrihod.frf", "frdsReport", "TOVARGR_NAME TOVAR_NAME KOLVO SUMMA"},
            {"Reports\\Rep_UslugaKind.frf", "frdsReport", "SUMMA"},
        };
        for (const auto &c : Cases) {
            const tXmlData form{QStringLiteral("форма"), QLatin1String(c.file), {}};
            // An unknown source yields an empty list, so the first field looked for fails and the
            // message shows what was offered.
            const QStringList fields = printFormFields(*DM, form).value(QLatin1String(c.source));
            for (const QString &f : QString::fromLatin1(c.fields).split(QLatin1Char(' ')))
                QVERIFY2(fields.contains(f, Qt::CaseInsensitive),
                         qPrintable(QLatin1String(c.file) + QLatin1Char(' ') + f +
                                    QLatin1String(": ") + fields.join(QLatin1Char(' '))));
        }
    }

    void actionsOpenTheirDialogs_data()
    {
        // The object names of the action and its dialog, then the report name shown in the dialog
        // and its help page.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("repName");
        QTest::addColumn<QString>("help");
        QTest::newRow("prihod") << "acRepPrihod"
                                << "frmRpPrihod"
                                << "Приход на склад"
                                << "_rep_prihod.htm";
        QTest::newRow("rashod") << "acRepRashod"
                                << "frmRpRashod"
                                << "Расход со склада"
                                << "_rep_rashod.htm";
        QTest::newRow("realiz") << "acRepRealiz"
                                << "frmRpRealiz"
                                << "Реализация со склада"
                                << "_rep_realiz.htm";
        QTest::newRow("nalich") << "acRepNalich"
                                << "frmRpNalich"
                                << "Наличие на складе"
                                << "_rep_nalich.htm";
        // The reports from here on are about orders and share one help page, while the stock
        // reports above have a page each.
        QTest::newRow("kartazak") << "acRepKartaZak"
                                  << "frmRpKartaZak"
                                  << "Карточка заказчика"
                                  << "_rep_kvit.htm";
        QTest::newRow("summakvit") << "acRepSummaKvit"
                                   << "frmRpSummaKvit"
                                   << "Сумма заказов по дням"
                                   << "_rep_kvit.htm";
        QTest::newRow("uslugakind") << "acRepUslugaKind"
                                    << "frmRpUslugaKind"
                                    << "Предоставленные услуги по видам"
                                    << "_rep_kvit.htm";
        QTest::newRow("cashday") << "acRepCashDay"
                                 << "frmRpCashDay"
                                 << "Касса за день"
                                 << "_rep_kvit.htm";
    }
    void actionsOpenTheirDialogs()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        QFETCH(QString, repName);
        QFETCH(QString, help);
        auto *a = m_run->main->findChild<QAction *>(action);
        QVERIFY(a);
        // Brings the actions' enabled state up to date with the open database before it is
        // checked.
        m_run->main->UpdateActionsWorkingWithDB();
        QVERIFY(a->isEnabled());
        // Filled in while the dialog is open and compared after it has closed: a failing check
        // inside the callback would merely leave the callback. If the dialog does not open, the
        // caption stays empty and the comparison fails.
        QString caption, name, topic, helpHint;
        bool fixed = false;
        bool periodFrame = false;
        whenModal(dialog, [&](QWidget *w) {
            caption = w->windowTitle();
            periodFrame = w->findChild<TFramePeriod *>("framePeriod") != nullptr;
            name = w->findChild<QLabel *>("stRepName")->text();
            // With this constraint the layout holds the dialog at its size hint, so the user
            // cannot resize it.
            fixed = w->layout()->sizeConstraint() == QLayout::SetFixedSize;
            topic = static_cast<TfrmRpBase *>(w)->HelpTopic();
            helpHint = w->findChild<QPushButton *>("btnHelp")->toolTip();
        });
        a->trigger();
        QCOMPARE(caption, QStringLiteral("Получить отчет"));
        QCOMPARE(name, repName);
        QVERIFY(fixed);
        QCOMPARE(topic, help);
        QCOMPARE(helpHint, QStringLiteral("Справка"));
        // Every report over a period chooses it the same way; stock on hand has one date.
        QCOMPARE(periodFrame, dialog != QLatin1String("frmRpNalich"));
    }

    void stockMoves_data()
    {
        // Each case names the report, the choices for setPeriod() and setNomenk(), the rows in the
        // query's own order and a text the page must contain.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("nomenk");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("heading");

        // Receipts of the year; 205 and 206 share group, article, name and unit: one line.
        QTest::newRow("prihod year")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "year:2024"
            << "all" << QStringList{"Клей|Клей Момент|6|730",   "Кожа|Кожа черная|30|240",
                                    "Материалы|Нитки|15|75",    "Наирит|Клей наирит|2.5|750",
                                    "Фурнитура|Набойка|30|760", "Фурнитура|Шнурки|5|50"}
            << "01.01.2024 по 31.12.2024";
        QTest::newRow("prihod first quarter")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "quarter:2024:0"
            << "all"
            << QStringList{"Клей|Клей Момент|4|480", "Кожа|Кожа черная|30|240",
                           "Материалы|Нитки|10|50", "Фурнитура|Набойка|20|500"}
            << "01.01.2024 по 31.03.2024";
        // Together with the first quarter this makes up the year: Клей Момент 4 + 2 = 6 for 480 +
        // 250 = 730, and Набойка 20 + 10 = 30 for 500 + 260 = 760.
        QTest::newRow("prihod current period = April to June")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "current"
            << "all"
            << QStringList{"Клей|Клей Момент|2|250", "Материалы|Нитки|5|25",
                           "Наирит|Клей наирит|2.5|750", "Фурнитура|Набойка|10|260",
                           "Фурнитура|Шнурки|5|50"}
            << "01.04.2024 по 30.06.2024";
        // A reversed range is no error: the report is shown with its heading and without rows.
        QTest::newRow("prihod range ending before it starts")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "range:2024-04-02:2024-04-01"
            << "all" << QStringList{} << "Приход на склад";
        // Group 10 brings its own goods (Нитки), its subgroups Клей and Кожа, and Наирит, which
        // lies below Клей. Фурнитура is a separate branch and stays out.
        QTest::newRow("prihod group with subgroups")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "year:2024"
            << "groupsub:10"
            << QStringList{"Клей|Клей Момент|6|730", "Кожа|Кожа черная|30|240",
                           "Материалы|Нитки|15|75", "Наирит|Клей наирит|2.5|750"}
            << "Группа Материалы (включая подгруппы)";
        QTest::newRow("prihod group without subgroups")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "year:2024"
            << "group:10" << QStringList{"Материалы|Нитки|15|75"} << "Группа Материалы";
        QTest::newRow("prihod group two levels down")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "year:2024"
            << "groupsub:11" << QStringList{"Клей|Клей Момент|6|730", "Наирит|Клей наирит|2.5|750"}
            << "Группа Клей (включая подгруппы)";
        QTest::newRow("prihod one goods item by its id")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "year:2024"
            << "name:205" << QStringList{"Фурнитура|Набойка|20|500"} << "Наименование Набойка";
        QTest::newRow("prihod word, case ignored")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "year:2024"
            << "word:клей" << QStringList{"Клей|Клей Момент|6|730", "Наирит|Клей наирит|2.5|750"}
            << "Наименования содержащие \"клей\"";
        // Both goods names start with a capital, "Клей Момент" and "Клей наирит", so the
        // lower-case word finds nothing once case counts.
        QTest::newRow("prihod word, case kept")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "year:2024"
            << "wordcase:клей" << QStringList{} << "Наименования содержащие \"клей\"";
        QTest::newRow("prihod word, case kept, matching")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "year:2024"
            << "wordcase:наирит" << QStringList{"Наирит|Клей наирит|2.5|750"}
            << "Наименования содержащие \"наирит\"";
        // Issues and sales come out positive.
        QTest::newRow("rashod year")
            << "acRepRashod"
            << "frmRpRashod"
            << "year:2024"
            << "all"
            << QStringList{"Клей|Клей Момент|1|120", "Кожа|Кожа черная|10|80",
                           "Наирит|Клей наирит|0.5|150"}
            << "Расход со склада";
        // The sales of Набойка are 5 for 125 in the first quarter and 7 for 179 in May, together
        // 12 for 304. The cases below take the same sales apart by period.
        QTest::newRow("realiz year")
            << "acRepRealiz"
            << "frmRpRealiz"
            << "year:2024"
            << "all"
            << QStringList{"Клей|Клей Момент|1|120", "Фурнитура|Набойка|12|304",
                           "Фурнитура|Шнурки|5|50"}
            << "Реализация со склада";
        // The last day of a quarter and of a month belong to it.
        QTest::newRow("realiz first quarter ends on 31 March")
            << "acRepRealiz"
            << "frmRpRealiz"
            << "quarter:2024:0"
            << "all" << QStringList{"Фурнитура|Набойка|5|125"} << "по 31.03.2024";
        QTest::newRow("realiz May ends on the 31st")
            << "acRepRealiz"
            << "frmRpRealiz"
            << "month:2024:5"
            << "all" << QStringList{"Фурнитура|Набойка|7|179", "Фурнитура|Шнурки|5|50"}
            << "по 31.05.2024";
        QTest::newRow("realiz one day")
            << "acRepRealiz"
            << "frmRpRealiz"
            << "day:2024-06-15"
            << "all" << QStringList{"Клей|Клей Момент|1|120"} << "с 15.06.2024 по 15.06.2024";
        // The month's end is worked out from the year: February 2024 runs to the 29th, and the
        // heading must say so.
        QTest::newRow("rashod February of a leap year")
            << "acRepRashod"
            << "frmRpRashod"
            << "month:2024:2"
            << "all" << QStringList{"Клей|Клей Момент|1|120"} << "по 29.02.2024";
        // The receipts of 31 December 2023 and 1 January 2025 belong to their own years only
        // (the year 2024 above leaves them out).
        QTest::newRow("prihod fourth quarter ends with the year")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "quarter:2023:3"
            << "all" << QStringList{"Фурнитура|Шнурки|3|30"} << "с 01.10.2023 по 31.12.2023";
        QTest::newRow("prihod January starts the year")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "month:2025:1"
            << "all" << QStringList{"Материалы|Нитки|1|5"} << "с 01.01.2025 по 31.01.2025";
        QTest::newRow("prihod year 2025")
            << "acRepPrihod"
            << "frmRpPrihod"
            << "year:2025"
            << "all" << QStringList{"Материалы|Нитки|1|5"} << "с 01.01.2025 по 31.12.2025";
    }
    void stockMoves()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        QFETCH(QString, period);
        QFETCH(QString, nomenk);
        QFETCH(QStringList, rows);
        QFETCH(QString, heading);
        // The action is looked up by name because one test serves three dialogs, which have both
        // frames in common.
        const Shown shown =
            run(m_run->main->findChild<QAction *>(action), dialog, movesFields(), [&](QWidget *w) {
                setPeriod(w->findChild<TFramePeriod *>("framePeriod"), period);
                setNomenk(w->findChild<TFrameNomenk *>("frameNomenk"), nomenk);
            });
        QVERIFY(shown.shown);
        // Compares order as well as content, so a change in the query's sorting fails here too.
        QCOMPARE(shown.rows, rows);
        QVERIFY2(shown.text.contains(heading), qPrintable(shown.text));
        QVERIFY(shown.text.contains(QStringLiteral("Мастерская")));
        QVERIFY2(printsTotals(shown.text, rows),
                 qPrintable(stockTotals(rows).join(" ") + "\n" + shown.text));
        // Step 6: the shared query is closed after every report; the dialog stays for another.
        QVERIFY(!m_run->dm->xqReportCom->isOpen());
        QVERIFY(shown.stayedOpen);
    }

    void stockOnHand_data()
    {
        // The day whose stock is asked for; the other columns are as in stockMoves_data().
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("nomenk");
        QTest::addColumn<QStringList>("rows");
        // 205 and 206 add up; Шнурки came and went, the 3 received before the first period
        // stay.
        QTest::newRow("end of period 2")
            << d("2024-06-30") << "all"
            << QStringList{"Товары / Материалы|Нитки|16|80",
                           "Товары / Материалы / Клей|Клей Момент|4|490",
                           "Товары / Материалы / Клей / Наирит|Клей наирит|2|600",
                           "Товары / Материалы / Кожа|Кожа черная|17|136",
                           "Товары / Фурнитура|Набойка|18|456",
                           "Товары / Фурнитура|Шнурки|3|30"};
        // The sales of May are still ahead: Набойка stands at 25 for 635, which is 7 and 179 more
        // than at the end of June, and Шнурки at 8 instead of 3.
        QTest::newRow("a day with movements counts them")
            << d("2024-04-30") << "all"
            << QStringList{"Товары / Материалы|Нитки|12|60",
                           "Товары / Материалы / Клей|Клей Момент|3|360",
                           "Товары / Материалы / Клей / Наирит|Клей наирит|2|600",
                           "Товары / Материалы / Кожа|Кожа черная|17|136",
                           "Товары / Фурнитура|Набойка|25|635",
                           "Товары / Фурнитура|Шнурки|8|80"};
        QTest::newRow("group with subgroups")
            << d("2024-06-30") << "groupsub:11"
            << QStringList{"Товары / Материалы / Клей|Клей Момент|4|490",
                           "Товары / Материалы / Клей / Наирит|Клей наирит|2|600"};
        QTest::newRow("word") << d("2024-06-30") << "word:набой"
                              << QStringList{"Товары / Фурнитура|Набойка|18|456"};
    }
    void stockOnHand()
    {
        QFETCH(QDate, date);
        QFETCH(QString, nomenk);
        QFETCH(QStringList, rows);
        const Shown shown =
            run(m_run->main->acRepNalich, "frmRpNalich", nalichFields(), [&](QWidget *w) {
                static_cast<TfrmRpNalich *>(w)->dtpDate->setDate(date);
                setNomenk(w->findChild<TFrameNomenk *>("frameNomenk"), nomenk);
            });
        QCOMPARE(shown.rows, rows);
        QVERIFY2(shown.text.contains(ReportDateText(date)), qPrintable(shown.text));
        QVERIFY2(printsTotals(shown.text, rows),
                 qPrintable(stockTotals(rows).join(" ") + "\n" + shown.text));
        QVERIFY(shown.stayedOpen);
    }

    /** Pieces and pairs of one group are never added into one quantity. */
    void stockOnHandTotalsPerUnit()
    {
        using namespace corv::report;
        // Prints the real template from hand-made rows, without the dialog or the query, so that
        // one group can hold goods in two units.
        ReportTemplate tpl = loadTemplate(m_templates + "/RepNalich.frf");
        TableDataSource rows({"FULLPATH", "TOVARGR_NAME", "TOVAR_ARTIKUL", "TOVAR_NAME",
                              "TOVAR_EDIZM", "KOLVO", "SUMMA"});
        // Parses a literal of this test; the result of the parse is not checked.
        const auto q = [](const char *text) {
            corv::Decimal v;
            corv::Decimal::parse(QString::fromLatin1(text), &v);
            return QVariant::fromValue(v);
        };
        // As the query orders them: by group, then unit.
        rows.addRow(
            {"Фурнитура", "Фурнитура", "NB-1", "Набойка", "пара", q("40.000"), q("1000.00")});
        rows.addRow({"Фурнитура", "Фурнитура", "SH-1", "Шнурки", "пара", q("3.000"), q("30.00")});
        rows.addRow({"Фурнитура", "Фурнитура", "GV-1", "Гвозди", "шт", q("30.000"), q("15.00")});
        ReportData data;
        data.setSource("frdsReport", &rows);
        // The band has to be bound before prepare(), which takes its rows from the source named
        // here.
        QVERIFY(tpl.bindBand("MasterData1", "frdsReport"));
        const PreparedReport r = ReportEngine().prepare(tpl, data);
        QStringList texts;
        for (const Page &page : r.pages)
            for (const Primitive &item : page.items)
                if (const auto *t = std::get_if<TextItem>(&item))
                    texts << t->text;
        // Pairs come to 40 + 3 = 43 and pieces to 30. A total kept by group alone would print 73.
        QVERIFY2(texts.contains("Итого по группе «Фурнитура», пара:"),
                 qPrintable(texts.join('\n')));
        QVERIFY(texts.contains("Итого по группе «Фурнитура», шт:"));
        QVERIFY(texts.contains("43,000"));
        QVERIFY(texts.contains("30,000"));
        QVERIFY2(!texts.contains("73,000"), "pieces and pairs added up");
    }

    /** The state of the periods moves no figure: with every period closed the stock stays. */
    void stockOnHandWithoutAnOpenPeriod()
    {
        // Both reports come from the same choices, so a difference between them can stem only from
        // the state of the period.
        const auto report = [this] {
            return run(m_run->main->acRepNalich, "frmRpNalich", nalichFields(), [](QWidget *w) {
                static_cast<TfrmRpNalich *>(w)->dtpDate->setDate(d("2024-06-30"));
                setNomenk(w->findChild<TFrameNomenk *>("frameNomenk"), "all");
            });
        };
        const Shown open = report();
        // '#' marks the period as closed and '*' as open; with period 2 closed no open one is
        // left.
        execSql(m_path, {"UPDATE RPERIOD SET ACT = '#' WHERE ID = 2"});
        // Reopens the period when the test ends, also when a failed check returns early. Without
        // it the tests that follow would run with no open period.
        struct Reopen
        {
            QString path;
            ~Reopen() { execSql(path, {"UPDATE RPERIOD SET ACT = '*' WHERE ID = 2"}); }
        } reopen{m_path};
        const Shown closed = report();
        QVERIFY(closed.shown);
        // Without this count two empty reports would pass as equal.
        QCOMPARE(closed.rows.size(), 6);
        QCOMPARE(closed.rows, open.rows);
        QVERIFY2(closed.text.contains(QStringLiteral("Наличие на складе")),
                 qPrintable(closed.text));
    }

    void stockOnHandAgreesWithTheProcedure()
    {
        for (const QDate &date : {d("2024-04-01"), d("2024-05-20"), d("2024-06-30")}) {
            // The report's rows summed here against the procedure summed by the server.
            const Shown shown =
                run(m_run->main->acRepNalich, "frmRpNalich", {"KOLVO", "SUMMA"}, [&](QWidget *w) {
                    static_cast<TfrmRpNalich *>(w)->dtpDate->setDate(date);
                    setNomenk(w->findChild<TFrameNomenk *>("frameNomenk"), "all");
                });
            // Added up from the rows the dialog's query returned, so the report is checked against
            // the stored procedure and not against itself.
            corv::Decimal kolvo, summa;
            for (const QString &row : shown.rows) {
                corv::Decimal k, s;
                QVERIFY(corv::Decimal::parse(row.section(u'|', 0, 0), &k));
                QVERIFY(corv::Decimal::parse(row.section(u'|', 1, 1), &s));
                kolvo += k;
                summa += s;
            }
            corv::db::Connection c;
            c.open(localParams(m_path));
            const corv::db::ResultSet r =
                c.select("SELECT SUM(KOLVO), SUM(SUMMA) FROM P_NALICHD(:D)", {{"D", date}});
            // Closed before the comparisons, because a failed QCOMPARE leaves the function at
            // once.
            c.close();
            QCOMPARE(kolvo.toPlainString(), r.rows[0][0].value<corv::Decimal>().toPlainString());
            QCOMPARE(summa.toPlainString(), r.rows[0][1].value<corv::Decimal>().toPlainString());
        }
    }

    void nameModeWithoutGoodsRunsNothing()
    {
        Shown shown = run(m_run->main->acRepRashod, "frmRpRashod", movesFields(), [](QWidget *w) {
            auto *f = w->findChild<TFrameNomenk *>("frameNomenk");
            f->RadioButton2->setChecked(true);
            // Text typed into the combo that matches no goods item: the mode asks for an item and
            // none is chosen.
            f->cbName->setEditText(QStringLiteral("Нет такого товара"));
        });
        QVERIFY(!shown.shown);
        // The dialog answers with a plain message box, not an error, so cleanup() has nothing to
        // complain about.
        QCOMPARE(m_reports.boxes.size(), 1);
        QCOMPARE(m_reports.boxes[0].text, QStringLiteral("Выберите товар."));
    }

    void customerCard()
    {
        // Only kinds 1, 2 and 3, from both periods, by date, series and number.
        const QStringList fields{"DATEP", "SERIES", "NUMBER", "KINDDOC_ID", "TOTAL", "DEBT"};
        const Shown shown =
            run(m_run->main->acRepKartaZak, "frmRpKartaZak", fields, [](QWidget *w) {
                auto *dialog = static_cast<TfrmRpKartaZak *>(w);
                setPeriod(dialog->framePeriod, "year:2024");
                // Selects the customer by id through the item data, independent of the order in
                // the list.
                dialog->cbZakazch->setCurrentIndex(dialog->cbZakazch->findData(11));
            });
        // On 1 April 2024 there are two orders, and the series decides between them: АА comes
        // before АБ although its number is higher.
        QCOMPARE(shown.rows, (QStringList{"2024-02-01|АА|6|2|100|0", "2024-03-31|АА|1|1|500|250",
                                          "2024-04-01|АА|2|2|300|0", "2024-04-01|АБ|1|1|150|0"}));
        QVERIFY2(shown.text.contains(QStringLiteral("Иванов Иван")), qPrintable(shown.text));
        // Totals of the amount and of the debt.
        const QStringList lines = shown.text.split(u'\n');
        // The amounts are 100 + 500 + 300 + 150 = 1050 and the only debt is 250. Thousands are
        // separated by a non-breaking space.
        QVERIFY2(lines.contains(QStringLiteral("1\u00a0050,00")) &&
                     lines.contains(QStringLiteral("250,00")),
                 qPrintable(shown.text));
        QVERIFY(shown.stayedOpen);
    }

    void customerCardWithoutCustomersRunsNothing()
    {
        const Shown shown = run(m_run->main->acRepKartaZak, "frmRpKartaZak", {}, [](QWidget *w) {
            // No customer chosen, as an empty directory leaves the combo.
            static_cast<TfrmRpKartaZak *>(w)->cbZakazch->setCurrentIndex(-1);
        });
        // The missing customer is caught before the report runs: there is no preview, just one
        // message.
        QVERIFY(!shown.shown);
        QCOMPARE(m_reports.boxes.size(), 1);
    }

    void ordersPerDayAndServices_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QDate>("date1");
        QTest::addColumn<QDate>("date2");
        // Rows as the dialog's own query gives them; in both reports the last two fields are a
        // count and a sum.
        QTest::addColumn<QStringList>("rows");
        const QString sk = "acRepSummaKvit", skd = "frmRpSummaKvit";
        const QString uk = "acRepUslugaKind", ukd = "frmRpUslugaKind";
        // Every kind of order counts; days without orders are absent.
        QTest::newRow("orders per day")
            << sk << skd << d("2024-03-01") << d("2024-04-30")
            << QStringList{"2024-03-31|1|450", "2024-04-01|3|1350", "2024-04-10|1|80"};
        // Both ends of the range are included, so one day given twice yields that whole day.
        QTest::newRow("orders, one day")
            << sk << skd << d("2024-04-01") << d("2024-04-01") << QStringList{"2024-04-01|3|1350"};
        QTest::newRow("orders, range ending before it starts")
            << sk << skd << d("2024-04-02") << d("2024-04-01") << QStringList{};
        // By price-list number; a service on several orders: count of lines, sum of prices.
        QTest::newRow("services") << uk << ukd << d("2024-03-01") << d("2024-05-31")
                                  << QStringList{"Прошивка|10|2|300", "Замена набоек|20|3|880",
                                                 "Изготовление ключа|30|1|200"};
        // Of the three Замена набоек lines for 880 just one for 280 falls into April; the other
        // two show that the range is applied to services as well.
        QTest::newRow("services of April")
            << uk << ukd << d("2024-04-01") << d("2024-04-30")
            << QStringList{"Прошивка|10|1|150", "Замена набоек|20|1|280",
                           "Изготовление ключа|30|1|200"};
        QTest::newRow("services, range ending before it starts")
            << uk << ukd << d("2024-05-31") << d("2024-03-01") << QStringList{};
    }
    void ordersPerDayAndServices()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        QFETCH(QDate, date1);
        QFETCH(QDate, date2);
        QFETCH(QStringList, rows);
        // The reports differ in their leading fields, but both lists must end with count and sum,
        // since the totals below are read from the end of the row.
        const QStringList fields =
            dialog == "frmRpSummaKvit"
                ? QStringList{"DATEP", "KOLVO", "SUMMA_WOTKL"}
                : QStringList{"USLUGA_NAME", "USLUGA_NUMPR", "KOLVO", "SUMMA"};
        // Set inside the callback and later tested for null, to show that the dialog did open. It
        // must not be dereferenced after run(), when the dialog may be gone.
        QWidget *window = nullptr;
        const Shown shown =
            run(m_run->main->findChild<QAction *>(action), dialog, fields, [&](QWidget *w) {
                window = w;
                setRange(w, date1, date2);
            });
        QVERIFY(shown.shown);
        QCOMPARE(shown.rows, rows);
        QVERIFY2(shown.text.contains(ReportDateText(date1)), qPrintable(shown.text));
        // The totals: the number of orders or of service lines, and their sum.
        qint64 count = 0;
        corv::Decimal sum(0, 2);
        for (const QString &row : rows) {
            const QStringList f = row.split(u'|');
            count += f[f.size() - 2].toLongLong();
            corv::Decimal v;
            QVERIFY(corv::Decimal::parse(f.last(), &v));
            sum += v;
        }
        const QStringList lines = shown.text.split(u'\n');
        // An empty report is not asked for totals.
        QVERIFY2(rows.isEmpty() ||
                     (lines.contains(corv::report::decimalText(corv::Decimal::fromInt(count))) &&
                      lines.contains(corv::report::decimalText(sum.rescaled(2)))),
                 qPrintable(shown.text));
        // Like every report dialog these stay for another report.
        QVERIFY(window && shown.stayedOpen);
    }

    void otherDateFormatGetsTheSameDays_data()
    {
        QTest::addColumn<QString>("locale");
        // Month first; day first with slashes, which the server would read month first;
        // day first with a two-digit year.
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("en_GB") << "en_GB";
        QTest::newRow("de_DE") << "de_DE";
    }
    void otherDateFormatGetsTheSameDays()
    {
        // The dates reach the server as dates, whatever the workstation writes them like.
        QFETCH(QString, locale);
        // A default-constructed QLocale copies the current default, here the one to return to.
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        const Shown shown = run(m_run->main->acRepSummaKvit, "frmRpSummaKvit", {"DATEP", "KOLVO"},
                                [](QWidget *w) { setRange(w, d("2024-03-31"), d("2024-04-10")); });
        // Both dates remain valid with day and month swapped: 1 to 12 April would become 4 January
        // to 4 December. The mistake would then show as higher counts, such as 2 instead of 1 for
        // service 10, and not as an error.
        const Shown services =
            run(m_run->main->acRepUslugaKind, "frmRpUslugaKind", {"USLUGA_NUMPR", "KOLVO"},
                [](QWidget *w) { setRange(w, d("2024-04-01"), d("2024-04-12")); });
        // Restored before the comparisons: a failed one returns at once and would leave the
        // foreign locale to the tests after it.
        QLocale::setDefault(saved);
        QCOMPARE(shown.rows, (QStringList{"2024-03-31|1", "2024-04-01|3", "2024-04-10|1"}));
        QCOMPARE(services.rows, (QStringList{"10|1", "20|1", "30|1"}));
    }

    void reportsOfDifferentColumnsShareTheQuery()
    {
        // KOLVO is a quantity in one report and a count in the next: each report prints it
        // with its own type, whichever ran before.
        const auto onHand = [this] {
            return run(m_run->main->acRepNalich, "frmRpNalich", {"TOVAR_NAME", "KOLVO"},
                       [](QWidget *w) {
                           static_cast<TfrmRpNalich *>(w)->dtpDate->setDate(d("2024-04-15"));
                           setNomenk(w->findChild<TFrameNomenk *>("frameNomenk"), "word:наирит");
                       });
        };
        const Shown first = onHand();
        const Shown count = run(m_run->main->acRepSummaKvit, "frmRpSummaKvit", {"KOLVO"},
                                [](QWidget *w) { setRange(w, d("2024-04-01"), d("2024-04-01")); });
        const Shown again = onHand();
        QCOMPARE(first.rows, QStringList{"Клей наирит|2.5"});
        QCOMPARE(again.rows, first.rows);
        QCOMPARE(count.rows, QStringList{"3"});
        const QStringList countLines = count.text.split(u'\n');
        // Whole lines are compared: the count must appear as "3" and not in the three-decimal form
        // of a quantity.
        QVERIFY2(countLines.contains("3") && !countLines.contains("3,000"), qPrintable(count.text));
        QVERIFY2(again.text.split(u'\n').contains("2,500"), qPrintable(again.text));
    }

    void databaseErrorReportsAndKeepsTheDialog()
    {
        // A word longer than a goods name can be is one way to make the server refuse the query.
        bool stillOpen = false;
        const Shown shown = run(m_run->main->acRepNalich, "frmRpNalich", {}, [&](QWidget *w) {
            setNomenk(w->findChild<TFrameNomenk *>("frameNomenk"), "word:" + QString(150, u'ж'));
            // Presses "Ok" within the setup to see the dialog right after the failure; run() then
            // presses it a second time.
            QTest::mouseClick(w->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            stillOpen = w->isVisible();
        });
        QVERIFY(!shown.shown);
        QVERIFY(stillOpen);
        // Two presses of "Ok", one here and one in run(), give two errors. The second also shows
        // that the dialog still works after the first.
        QCOMPARE(m_reports.errors.size(), 2);
        QVERIFY2(m_reports.errors[0].startsWith("Database Server Error"),
                 qPrintable(m_reports.errors[0]));
        // These errors were expected; left in place they would fail the case in cleanup().
        m_reports.errors.clear();
        // The query must be closed on the failing path too, since the next report uses the same
        // one.
        QVERIFY(!m_run->dm->xqReportCom->isOpen());
    }

    void missingTemplateReportsAndKeepsTheDialog()
    {
        const QString file = m_templates + "/RepRealiz.frf";
        // Moved aside instead of deleted, so that it can be put back for the reports that follow.
        QVERIFY(QFile::rename(file, file + ".away"));
        bool stillOpen = false;
        const Shown shown = run(m_run->main->acRepRealiz, "frmRpRealiz", {}, [&](QWidget *w) {
            setPeriod(w->findChild<TFramePeriod *>("framePeriod"), "year:2024");
            setNomenk(w->findChild<TFrameNomenk *>("frameNomenk"), "all");
            QTest::mouseClick(w->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            stillOpen = w->isVisible();
        });
        // Put back before the other checks, so a failure below does not leave later tests without
        // the template.
        QVERIFY(QFile::rename(file + ".away", file));
        QVERIFY(!shown.shown);
        QVERIFY(stillOpen);
        // One error for each press of "Ok", in the setup and in run().
        QCOMPARE(m_reports.errors.size(), 2);
        QVERIFY2(m_reports.errors[0].contains("RepRealiz"), qPrintable(m_reports.errors[0]));
        m_reports.errors.clear();
        QVERIFY(!m_run->dm->xqReportCom->isOpen());
        // With the template back the same dialog runs.
        const Shown again =
            run(m_run->main->acRepRealiz, "frmRpRealiz", movesFields(), [](QWidget *w) {
                // Sets the period alone; the goods frame stays as the dialog opens it, and that
                // state must let Клей Момент through.
                setPeriod(w->findChild<TFramePeriod *>("framePeriod"), "day:2024-06-15");
            });
        QCOMPARE(again.rows, QStringList{"Клей|Клей Момент|1|120"});
    }

    /** The cash of a day: its payments by kind and operator, the totals to the kopeck. */
    void cashOfADay()
    {
        // The payments stay in the database. Qt Test runs the slots in the order they are
        // declared, and no test comes after this one.
        corv::db::Connection &db = m_run->dm->xConnection;
        // Payments need an order to belong to; which one does not matter to this report, so the
        // lowest id will do.
        const int docu = db.select(QStringLiteral("SELECT MIN(ID) FROM DOCU")).rows[0][0].toInt();
        // Moment, amount, kind and reason. The payment at 18:00 shows that the last day counts
        // past midnight, the negative one is money handed back, and the one of 2 April must stay
        // out.
        for (const char *values : {"'2024-04-01 10:00', 300, 'Наличные', NULL",
                                   "'2024-04-01 12:30', 200.10, 'Карта', NULL",
                                   "'2024-04-01 18:00', -50.05, 'Наличные', 'брак'",
                                   "'2024-04-02 09:00', 1000, 'Наличные', NULL"})
            db.execute(QStringLiteral("INSERT INTO PAYMENT (DOCU_ID, MOMENT, SUMMA, KIND, REASON, "
                                      "PRIEMSCHIK_ID) VALUES (%1, %2, 1)")
                           .arg(docu)
                           .arg(QString::fromUtf8(values)));
        const Shown shown =
            run(m_run->main->acRepCashDay, "frmRpCashDay", {"KIND", "FIO", "KOLVO", "SUMMA"},
                [](QWidget *w) { setRange(w, d("2024-04-01"), d("2024-04-01")); });
        QVERIFY(shown.shown);
        // The cash line nets the refund but counts it as a payment: 300 - 50.05 = 249.95 from two
        // payments. The card line is 200.10, printed here without its trailing zero.
        QCOMPARE(shown.rows,
                 (QStringList{"Наличные|Администратор|2|249.95", "Карта|Администратор|1|200.1"}));
        const QStringList lines = shown.text.split(u'\n');
        // The total of each kind and that of the day: 249.95 + 200.10 = 450.05.
        for (const char *total : {"249.95", "200.10", "450.05"}) {
            corv::Decimal v;
            QVERIFY(corv::Decimal::parse(QString::fromLatin1(total), &v));
            QVERIFY2(lines.contains(FormatMoney(v)), qPrintable(shown.text));
        }
        // The section on issued receipts is printed with a zero count even when the day has none.
        QVERIFY2(shown.text.contains(QStringLiteral("Выданы квитанции (0):")),
                 qPrintable(shown.text));
    }
};

CORV_TEST_MAIN(TestReports)
#include "tst_reports.moc"
