/*
 * Drives the print form manager through its buttons, keys and rows, then checks the template
 * files, the listed dates and the message boxes that result. One harness and one window are made
 * in initTestCase and shared by the tests, so init rebuilds the template folder and resets the
 * role, the tab, the recorded boxes and the hook before each of them. A test steers the window
 * from outside: m_chosen is what the file dialogs return, m_rec.answer is the reply to questions,
 * and DesignHook takes the designer's place while it is set. Templates come from the source tree
 * and are copied into a temporary program folder, where the checks compare bytes and modification
 * dates.
 */
#include "corvimend/AppHarness.h"
#include "journal/Main.h"
#include "orders/ReceiptVariables.h"
#include "report/ReportFile.h"
#include "reportdesigner/DesignCanvas.h"
#include "reportdesigner/ReportDesigner.h"
#include "reportdesigner/ReportDesignerWindow.h"
#include "reports/PrintForms.h"
#include "reports/SelectRep.h"
#include "stock/DocsPrint.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace MB = corv::ui::MB;

namespace {

// The order matters as much as the words: the tests pick rows by index. Row 0 is
// Rep_Kvit_obuv.frf, row 1 the missing Rep_Kvit_kluchi.frf, row 3 Rep_Kvituz_obuv.frf and row 6
// RepDoc.frf.
const QStringList DocumentCaptions = {
    "Документ - квитанция-договор (обувь)",
    "Документ - квитанция-договор (ключи)",
    "Документ - квитанция-договор (гравировка)",
    "Документ - квитанция-договор узкая (обувь)",
    "Документ - квитанция-договор узкая (ключи)",
    "Документ - квитанция-договор узкая (гравировка)",
    "Документ - Склад - Документ",
    "Документ - Склад - Документ реализация",
    "Документ - бирка изделия",
};
// Row 6 here is RepNalich.frf, which init never copies, so the tests use it as the report whose
// template is missing.
const QStringList ReportCaptions = {
    "Отчет - Сумма заказов по дням",    "Отчет - Предоставленные услуги по видам",
    "Отчет - Карточка заказчика",       "Отчет - Склад - Приход за период",
    "Отчет - Склад - Расход за период", "Отчет - Склад - Реализация за период",
    "Отчет - Склад - Наличие",          "Отчет - Касса за день",
};

// An unreadable file gives a marker and not an empty array, so a lost file is told apart from one
// cut to zero bytes.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Old content is dropped first, so a shorter text leaves no tail of the longer one. The data
// reaches the disk when f goes out of scope and closes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY returns only from this helper: the test is marked as failed, but its caller goes on
    // with the next statement.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Sets the modification time that the window shows as the date of last change.
void setDate(const QString &path, const QDate &date)
{
    QFile f(path);
    // setFileTime needs an open file, and Append opens it for writing without truncating the
    // template.
    QVERIFY(f.open(QIODevice::Append));
    // Noon keeps the calendar date clear of midnight, so a shift of an hour cannot turn the
    // expected day into its neighbour.
    QVERIFY(f.setFileTime(QDateTime(date, QTime(12, 0)), QFileDevice::FileModificationTime));
}

// Gives one string per row, an empty one where the cell is empty, so the result can be compared
// with a whole expected list and a missing row shows as a different length.
QStringList column(const QTreeWidget *list, int col)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(col);
    return texts;
}

} // namespace

/** The print form manager over a program folder of its own, driven through its buttons. */
class TestSelectRep : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec{MB::ResultYes};

    // Declared before m_app so that it is destroyed after it: the harness is given an ini path
    // inside this folder.
    QTemporaryDir m_dir;
    std::unique_ptr<AppHarness> m_app;
    // Borrowed from the application object, which hands it out by reference; it is not to be
    // deleted here nor used after m_app is reset.
    TfrmSelectRep *w = nullptr;
    // The path both file dialogs return. Empty stands for a cancelled dialog.
    QString m_chosen;

    // SetProgramDir is given the parent folder "program", because the form list names its files
    // relative to it, as in "Reports\RepDoc.frf".
    QString reports() const { return m_dir.filePath(QStringLiteral("program/Reports")); }
    QString receipt() const { return reports() + QStringLiteral("/Rep_Kvit_obuv.frf"); }
    QString stockDoc() const { return reports() + QStringLiteral("/RepDoc.frf"); }
    // Needs CORVIMEND_SOURCE_DIR in the environment. Without it the path becomes "/Reports/" plus
    // the name, and the copies in init have nothing to read.
    QString source(const QString &name) const
    {
        return qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + QStringLiteral("/Reports/") + name;
    }
    // Lies beside the program folder and not in it, so files made here do not disturb the counts
    // of files taken in reports().
    QString outside(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // QFile::copy does not create folders, so the folder has to exist before init copies into
        // it.
        QVERIFY(QDir().mkpath(reports()));
        m_app = std::make_unique<AppHarness>(m_dir.filePath(QStringLiteral("selectrep.ini")));
        w = &m_app->app->window<TfrmSelectRep>();
        m_rec.install();
        // The callbacks read m_chosen when they are called, not when they are set, so a test can
        // change the path between two clicks.
        w->ChooseOpenFile = [this](QWidget *) { return m_chosen; };
        w->ChooseSaveFile = [this](QWidget *) { return m_chosen; };
    }

    // Qt Test runs this before each test function and before each data row. The order inside
    // matters: old files go, new ones come, their dates are set, and only then does the window
    // read them.
    void init()
    {
        // Set here as well as at the end of onlyTheAdministratorReplaces, since a failed check
        // there returns before its last line.
        GL.RoleId = AdministratorRoleId;
        // Two templates present, every other one missing.
        for (const QString &f : QDir(reports()).entryList(QDir::Files))
            QFile::remove(reports() + QLatin1Char('/') + f);
        // QFile::copy refuses to overwrite, so this works only because the loop above has emptied
        // the folder. That loop removes files only; a test that makes a subfolder must remove it
        // itself.
        QVERIFY(QFile::copy(source("Rep_Kvit_obuv.frf"), receipt()));
        QVERIFY(QFile::copy(source("RepDoc.frf"), stockDoc()));
        setDate(receipt(), QDate(2020, 3, 5));
        setDate(stockDoc(), QDate(2019, 11, 30));
        // Makes the window list the files just prepared, and brings it back from the other folder
        // that installedProgram points it to.
        w->SetProgramDir(m_dir.filePath(QStringLiteral("program")));
        w->PageControl1->setCurrentWidget(w->tshDocs);
        m_rec.clear();
        m_rec.answer = MB::ResultYes;
        m_chosen.clear();
        // A hook left from an earlier test holds references to that test's local variables, which
        // no longer exist.
        TfrmSelectRep::DesignHook = {};
    }

    void listsInTheTablesOrderWithDates()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Управление печатными формами"));
        QCOMPARE(w->PageControl1->tabText(0), QStringLiteral("Документы"));
        QCOMPARE(w->PageControl1->tabText(1), QStringLiteral("Отчеты"));
        QCOMPARE(column(w->lwDocs, 0), DocumentCaptions);
        QCOMPARE(column(w->lwReports, 0), ReportCaptions);
        // Starts as nine empty strings, then gets the two dates init has set. Comparing the whole
        // column also proves that a missing template shows an empty date and not a made-up one.
        QStringList dates(DocumentCaptions.size());
        dates[0] = QStringLiteral("05.03.2020");
        dates[6] = QStringLiteral("30.11.2019");
        QCOMPARE(column(w->lwDocs, 1), dates);
        // Empty throughout, as init puts no report template in the folder.
        QCOMPARE(column(w->lwReports, 1), QStringList(ReportCaptions.size()));
        QCOMPARE(w->lwDocs->headerItem()->text(0), QStringLiteral("Печатная форма"));
        QCOMPARE(w->lwDocs->headerItem()->text(1), QStringLiteral("Посл.изменение"));
        QCOMPARE(w->lwDocs->currentItem(), w->lwDocs->topLevelItem(0));
        QCOMPARE(w->lwReports->currentItem(), w->lwReports->topLevelItem(0));
        // The list keeps its file names with a backslash, whatever the platform; turning them into
        // a real path is left to FormPath.
        QCOMPARE(w->Docs[6].Filename, QStringLiteral("Reports\\RepDoc.frf"));
        QCOMPARE(w->Reports[6].Filename, QStringLiteral("Reports\\RepNalich.frf"));
        QVERIFY(w->Memo1->toPlainText().startsWith(
            QStringLiteral("Примечание по работе в дизайнере:\n\nЧтобы сохранить")));
        // The list is carried as Windows-1251 text and read by its declaration.
        const QByteArray xml = printFormListXml();
        QVERIFY(xml.contains("encoding=\"windows-1251\""));
        QVERIFY(xml.contains("\xc4\xee\xea\xf3\xec\xe5\xed\xf2")); // "Документ" in 1251
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // A picture of the window is saved only when a pictures folder is given; otherwise the
        // test just shows and hides the window.
        const QString png = picturesFolder();
        if (!png.isEmpty())
            QVERIFY(w->grab().save(png + QStringLiteral("/selectrep.png")));
        w->hide();
    }

    void noteAndButtons()
    {
        // Compared as a whole, down to the space before the last line break. Four breaks make five
        // lines, the second one blank, which is the count readableAtDefaultSize expects.
        QCOMPARE(w->Memo1->toPlainText(),
                 QStringLiteral("Примечание по работе в дизайнере:\n"
                                "\n"
                                "Чтобы сохранить произведенные в Дизайнере изменения нажмите на "
                                "панели инструментов Дизайнера\n"
                                "клавишу \"Сохранить\" (с изображением дискетки), затем "
                                "\"Закрыть\" (с изображением крестика); чтобы \n"
                                "отменить изменения - просто клавишу \"Закрыть\" (с "
                                "изображением крестика)."));
        QVERIFY(w->Memo1->isReadOnly());
        const QList<std::pair<QPushButton *, QString>> buttons = {
            {w->btnOpen, "Открыть в дизайнере"},
            {w->btnLoad, "Загрузить из файла..."},
            {w->btnSave, "Сохранить в файл..."},
            {w->btnClose, "Закрыть"}};
        for (const auto &[button, text] : buttons)
            QCOMPARE(button->text(), text);
        QCOMPARE(w->btnHelp->toolTip(), QStringLiteral("Справка"));
    }

    /** At its default size nothing is cut: captions, dates, button texts, the note's lines. */
    void readableAtDefaultSize()
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (QTreeWidget *list : {w->lwDocs, w->lwReports}) {
            // A page must be the current one for its list to be laid out at its real size. The
            // list's parent is that page, so the tab can be chosen from the list itself.
            w->PageControl1->setCurrentWidget(list->parentWidget());
            const QFontMetrics fm(list->font());
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QString caption = list->topLevelItem(i)->text(0);
                QVERIFY2(list->visualItemRect(list->topLevelItem(i)).width() > 0, "shown");
                QVERIFY2(list->columnWidth(0) > fm.horizontalAdvance(caption), qPrintable(caption));
            }
            // The date column is about as wide as its header, not a third of the list.
            const int header = fm.horizontalAdvance(list->headerItem()->text(1));
            // The longest date must fit even if the header text were narrower than it.
            QVERIFY2(list->columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("30.11.2019")),
                     qPrintable(QString::number(list->columnWidth(1))));
            // With a header text 100 pixels wide, the column must stay under 150.
            QVERIFY2(list->columnWidth(1) < header * 3 / 2,
                     qPrintable(QString::number(list->columnWidth(1))));
        }
        // Twelve pixels beyond the text leave room for the button's frame and margins.
        for (QPushButton *b : {w->btnOpen, w->btnLoad, w->btnSave, w->btnClose})
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()) + 12,
                     qPrintable(b->text()));
        // This alone would also hold if long lines were wrapped. The line count below closes that
        // gap: a wrapped line would push it above five.
        QCOMPARE(w->Memo1->horizontalScrollBar()->maximum(), 0); // every line whole
        QCOMPARE(w->Memo1->document()->lineCount(), 5);
        QVERIFY(w->Memo1->verticalScrollBar()->maximum() == 0);
        w->hide();
        w->PageControl1->setCurrentWidget(w->tshDocs);
    }

    /** Each showing puts the focus on the list of the active tab. */
    void focusOnShow()
    {
        for (QWidget *tab : {w->tshDocs, w->tshReports}) {
            w->PageControl1->setCurrentWidget(tab);
            // Takes the focus away from the lists first, so the check cannot pass on focus left
            // over from an earlier showing.
            w->btnSave->setFocus();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // While no window of the application is active, focusWidget() is null, so the window
            // is activated by hand. Activation and focus may arrive through later events, hence
            // the retrying compare.
            QApplication::setActiveWindow(w);
            QTRY_COMPARE(QApplication::focusWidget(),
                         tab == w->tshDocs ? static_cast<QWidget *>(w->lwDocs) : w->lwReports);
            w->hide();
        }
    }

    /** Enter on a row and a double click open it in the designer, once each; Escape closes. */
    void keyboardAndMouse()
    {
        QStringList opened;
        // The hook only notes the path and returns at once, so no modal designer blocks the test
        // and each opening adds exactly one entry.
        TfrmSelectRep::DesignHook = [&](const QString &p, QWidget *,
                                        const corv::report::DesignerContext &) { opened << p; };
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QApplication::setActiveWindow(w);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->lwDocs));
        // Down goes to row 1 and Up back to row 0. The pair shows that moving through the list
        // opens nothing, and Enter then has to open row 0.
        QTest::keyClick(w->lwDocs, Qt::Key_Down);
        QTest::keyClick(w->lwDocs, Qt::Key_Up);
        QTest::keyClick(w->lwDocs, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(QFileInfo(opened[0]).fileName(), QStringLiteral("Rep_Kvit_obuv.frf"));
        w->lwDocs->setCurrentItem(w->lwDocs->topLevelItem(6));
        // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to
        // the list, whose own origin may differ by the frame and the header.
        const QRect row = w->lwDocs->visualItemRect(w->lwDocs->topLevelItem(6));
        QTest::mouseClick(w->lwDocs->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(w->lwDocs->viewport(), Qt::LeftButton, {}, row.center());
        // One for Enter and one for the double click: a single click must not open the form, and a
        // double click must not open it twice.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(QFileInfo(opened[1]).fileName(), QStringLiteral("RepDoc.frf"));
        QVERIFY(w->isVisible());
        QTest::keyClick(w->lwDocs, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(m_rec.errors.isEmpty());
    }

    /** An operator who is not the administrator may look and save a copy, not replace. */
    void onlyTheAdministratorReplaces()
    {
        QStringList opened;
        TfrmSelectRep::DesignHook = [&](const QString &p, QWidget *,
                                        const corv::report::DesignerContext &) { opened << p; };
        // Changed while the window is hidden; the buttons are examined only after it has been
        // shown again.
        GL.RoleId = 1;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (QPushButton *b : {w->btnOpen, w->btnLoad}) {
            QVERIFY(!b->isEnabled());
            QCOMPARE(b->toolTip(),
                     QStringLiteral("Загружать и изменять печатные формы может только "
                                    "администратор."));
        }
        QVERIFY(w->btnSave->isEnabled());
        // Enter on a row would open the designer: not for them either.
        QApplication::setActiveWindow(w);
        // A key press on the list does not go through btnOpen, so the disabled button alone would
        // not stop it. The empty list of openings shows that the keyboard path is barred too.
        QTest::keyClick(w->lwDocs, Qt::Key_Return);
        QVERIFY(opened.isEmpty());
        w->close();
        GL.RoleId = AdministratorRoleId;
    }

    void mainWindowOpensIt()
    {
        QAction *action = m_app->main->acManagePrintForms;
        QVERIFY(action->isEnabled());
        bool shown = false;
        // trigger() does not return while the modal window is open, so the check is queued
        // beforehand and runs in that window's own event loop. Its reject() ends the loop; without
        // it the test would hang. The captured locals stay valid because trigger() returns before
        // they go out of scope.
        QTimer::singleShot(50, [&] {
            shown = QApplication::activeModalWidget() == w;
            w->reject();
        });
        action->trigger();
        QVERIFY(shown);
    }

    void replaceWithATemplate()
    {
        const QString file = outside(QStringLiteral("new receipt.frf"));
        QFile::remove(file);
        QVERIFY(QFile::copy(source("Rep_Kvituz_obuv.frf"), file));
        // An old date, distinct from the one init sets. The list must show it after the load, so
        // replacing carries over the date of the loaded file and not the time of copying.
        setDate(file, QDate(2021, 7, 9));
        m_chosen = file;
        QTest::mouseClick(w->btnLoad, Qt::LeftButton);
        // The question comes first and the result second; the recorder answers Yes to the question
        // without showing it.
        QCOMPARE(m_rec.boxes.size(), 2);
        QCOMPARE(m_rec.boxes[0].text, QStringLiteral("Заменить печатную форму \"Документ - "
                                                     "квитанция-договор (обувь)\" на новую?"));
        QCOMPARE(m_rec.boxes[0].flags, MB::YesNo);
        QCOMPARE(m_rec.boxes[1].text,
                 QStringLiteral("В печатную форму \"Документ - квитанция-договор (обувь)\" "
                                "успешно загружены данные из файла ") +
                     QDir::toNativeSeparators(file) + QStringLiteral("."));
        QCOMPARE(m_rec.boxes[1].flags, MB::Ok);
        QCOMPARE(bytesOf(receipt()), bytesOf(file));
        QCOMPARE(w->lwDocs->topLevelItem(0)->text(1), QStringLiteral("09.07.2021"));
        QVERIFY(m_rec.errors.isEmpty());
        // No stray file is left beside the template.
        QCOMPARE(QDir(reports()).entryList(QDir::Files).size(), 2);
    }

    void replaceAnsweredNo()
    {
        const QByteArray before = bytesOf(receipt());
        m_chosen = source("Rep_Kvituz_obuv.frf");
        m_rec.answer = MB::ResultNo;
        QTest::mouseClick(w->btnLoad, Qt::LeftButton);
        // Only the question was asked. A second box would mean a success or an error was reported
        // for something the user had declined.
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(bytesOf(receipt()), before);
        // Cancelling the file dialog asks nothing.
        m_chosen.clear();
        QTest::mouseClick(w->btnLoad, Qt::LeftButton);
        QCOMPARE(m_rec.boxes.size(), 1);
    }

    // Each row fails in another way: no XML at all, sound XML with a foreign root, a real template
    // broken off after 700 bytes, and nothing. The third starts like a good template, so looking
    // at its beginning is not enough to refuse it.
    void refuseWhatIsNotATemplate_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("Просто текст, не шаблон");
        QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><html><p/></html>");
        QTest::newRow("cut short") << bytesOf(source("Rep_Kvit_obuv.frf")).left(700);
        QTest::newRow("empty") << QByteArray();
    }

    void refuseWhatIsNotATemplate()
    {
        QFETCH(QByteArray, content);
        const QString file = outside(QStringLiteral("чужой.frf"));
        writeFile(file, content);
        const QByteArray before = bytesOf(receipt());
        m_chosen = file;
        QTest::mouseClick(w->btnLoad, Qt::LeftButton);
        // The refusal is the second box, after the question has been answered Yes. The bytes and
        // the listed date are both checked below, since a file rewritten with the same content
        // would still change its date.
        QCOMPARE(m_rec.boxes.size(), 2);
        QVERIFY2(m_rec.boxes[1].text.contains(QDir::toNativeSeparators(file)),
                 qPrintable(m_rec.boxes[1].text));
        QVERIFY2(m_rec.boxes[1].text.contains(QStringLiteral("не изменена")),
                 qPrintable(m_rec.boxes[1].text));
        QCOMPARE(m_rec.boxes[1].flags, MB::IconError);
        QCOMPARE(bytesOf(receipt()), before);
        QCOMPARE(w->lwDocs->topLevelItem(0)->text(1), QStringLiteral("05.03.2020"));
    }

    /** A copy that cannot be written says so, keeps what was there and leaves nothing beside. */
    void failedReplace()
    {
        const QString blocked = reports() + QStringLiteral("/RepNalich.frf");
        // A folder under the template's name makes the replacement fail without relying on
        // permissions, which would not stop a privileged user.
        QVERIFY(QDir().mkpath(blocked)); // a folder where the template should be
        w->PageControl1->setCurrentWidget(w->tshReports);
        w->lwReports->setCurrentItem(w->lwReports->topLevelItem(6));
        m_chosen = source("RepDoc.frf");
        QTest::mouseClick(w->btnLoad, Qt::LeftButton);
        QCOMPARE(m_rec.boxes.size(), 2);
        QVERIFY2(m_rec.boxes[1].text.contains(QStringLiteral("не изменена")),
                 qPrintable(m_rec.boxes[1].text));
        QVERIFY(!m_rec.boxes[1].text.contains(QStringLiteral("успешно")));
        QVERIFY(QFileInfo(blocked).isDir());
        // Only the two templates from init are counted, so a half-made copy left behind by the
        // failed load would show as a third file.
        QVERIFY(QDir(reports()).entryList(QDir::Files).size() == 2);
        // The lists are read again all the same, the first rows selected.
        QCOMPARE(w->lwReports->currentItem(), w->lwReports->topLevelItem(0));
        // init removes files but not folders. Left in place, this one would also block
        // replaceAMissingTemplate, which loads into the same name.
        QVERIFY(QDir(blocked).removeRecursively());
    }

    /** An installed program finds its templates in the data folder, as the printing does. */
    void installedProgram()
    {
        const QString prefix = m_dir.filePath(QStringLiteral("prefix"));
        const QString data = prefix + QStringLiteral("/share/corvimend/Reports");
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));
        QFile::remove(data + QStringLiteral("/RepDoc.frf"));
        QVERIFY(QFile::copy(source("RepDoc.frf"), data + QStringLiteral("/RepDoc.frf")));
        setDate(data + QStringLiteral("/RepDoc.frf"), QDate(2022, 2, 22));
        // There is no Reports folder under bin, so the templates must be found in share/corvimend
        // next to it, as in the usual Unix layout.
        w->SetProgramDir(prefix + QStringLiteral("/bin"));
        QCOMPARE(w->lwDocs->topLevelItem(6)->text(1), QStringLiteral("22.02.2022"));
        // Canonical paths are compared because the same file can be reached through "..", which
        // would make the plain strings differ.
        QCOMPARE(QFileInfo(w->FormPath(w->Docs[6])).canonicalFilePath(),
                 QFileInfo(data + QStringLiteral("/RepDoc.frf")).canonicalFilePath());
        QVERIFY(w->lwDocs->topLevelItem(0)->text(1).isEmpty());

        // The installed templates are not the user's to write: a change goes to the user's
        // data folder, which is read first from then on; the installed file stays.
        const QString home = m_dir.filePath(QStringLiteral("xdg-data"));
        // Points the user's data folder into the temporary directory, so the test neither reads
        // nor writes the real one of whoever runs it.
        qputenv("XDG_DATA_HOME", home.toLocal8Bit());
        const QString own = home + QStringLiteral("/Corvimend/Reports/RepDoc.frf");
        const QByteArray installed = bytesOf(data + QStringLiteral("/RepDoc.frf"));
        QString savedTo;
        TfrmSelectRep::DesignHook = [&](const QString &, QWidget *,
                                        const corv::report::DesignerContext &c) {
            savedTo = c.savePath;
        };
        w->lwDocs->setCurrentItem(w->lwDocs->topLevelItem(6));
        QTest::mouseClick(w->btnOpen, Qt::LeftButton);
        // The designer is given a place to save that differs from the file it opens: it reads the
        // installed template but writes the user's copy.
        QCOMPARE(savedTo, own);
        // Selected again because opening the designer refills the lists and moves the selection
        // back to the first row.
        w->lwDocs->setCurrentItem(w->lwDocs->topLevelItem(6));
        m_chosen = outside(QStringLiteral("realiz.frf"));
        QFile::remove(m_chosen);
        QVERIFY(QFile::copy(source("RepDoc_Realiz.frf"), m_chosen));
        // Older than the installed file's 22.02.2022 on purpose. The list shows 12.01.2021
        // afterwards, so the user's copy wins by its place and not by being newer.
        setDate(m_chosen, QDate(2021, 1, 12));
        QTest::mouseClick(w->btnLoad, Qt::LeftButton);
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
        QCOMPARE(bytesOf(own), bytesOf(m_chosen));
        QCOMPARE(bytesOf(data + QStringLiteral("/RepDoc.frf")), installed);
        QCOMPARE(w->FormPath(w->Docs[6]), own);
        QCOMPARE(w->lwDocs->topLevelItem(6)->text(1), QStringLiteral("12.01.2021"));
        // The variable belongs to the whole process; left set, it would let the user's copy stand
        // in for RepDoc.frf in later tests.
        qunsetenv("XDG_DATA_HOME");
    }

    void replaceAMissingTemplate()
    {
        // A template missing on disk is put in place by the load.
        w->PageControl1->setCurrentWidget(w->tshReports);
        w->lwReports->setCurrentItem(w->lwReports->topLevelItem(6));
        m_chosen = source("RepDoc.frf");
        QTest::mouseClick(w->btnLoad, Qt::LeftButton);
        QCOMPARE(m_rec.boxes.size(), 2);
        QCOMPARE(bytesOf(reports() + QStringLiteral("/RepNalich.frf")), bytesOf(m_chosen));
        // Only checked to be present: the loaded file comes straight from the source tree, where
        // its date is not set by the test.
        QVERIFY(!w->lwReports->topLevelItem(6)->text(1).isEmpty());
    }

    void saveCopy()
    {
        const QString file = outside(QStringLiteral("copy.frf"));
        QFile::remove(file);
        m_chosen = file;
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QVERIFY(m_rec.boxes.isEmpty());
        QCOMPARE(bytesOf(file), bytesOf(receipt()));
        // The copy keeps the template's date from init and does not take the time of saving.
        QCOMPARE(QFileInfo(file).lastModified().date(), QDate(2020, 3, 5));

        // An existing file: asked first; No leaves it.
        writeFile(file, "old");
        m_rec.answer = MB::ResultNo;
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].title, QStringLiteral("Предупреждение"));
        QCOMPARE(m_rec.boxes[0].text, QStringLiteral("Файл ") + QDir::toNativeSeparators(file) +
                                          QStringLiteral(" существует. Перезаписать?"));
        QCOMPARE(m_rec.boxes[0].flags, MB::YesNo);
        QCOMPARE(bytesOf(file), QByteArray("old"));
        m_rec.answer = MB::ResultYes;
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(bytesOf(file), bytesOf(receipt()));
    }

    void saveOntoItself()
    {
        const QByteArray before = bytesOf(receipt());
        QVERIFY(!before.isEmpty());
        // Source and target are the same file. Code that emptied the target before reading the
        // source would destroy the template here.
        m_chosen = receipt();
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(m_rec.boxes.size(), 1); // the file exists: asked, answered Yes
        QCOMPARE(bytesOf(receipt()), before);
        // Beyond equal bytes, the file must still parse and hold at least one band.
        QVERIFY(corv::report::loadTemplate(receipt()).bands.size() > 0);
        // Loading a template from its own file leaves it whole too.
        m_rec.boxes.clear();
        QTest::mouseClick(w->btnLoad, Qt::LeftButton);
        QCOMPARE(bytesOf(receipt()), before);
    }

    void missingTemplate()
    {
        w->lwDocs->setCurrentItem(w->lwDocs->topLevelItem(1)); // keys: missing
        QVERIFY(w->lwDocs->topLevelItem(1)->text(1).isEmpty());
        const QString file = outside(QStringLiteral("keys.frf"));
        QFile::remove(file);
        m_chosen = file;
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(file));
        // Saving tells of the missing template in a message box, while opening below tells of it
        // through the recorder's errors. Both name the file, and neither leaves a file or starts
        // the designer.
        QCOMPARE(m_rec.boxes.size(), 1);
        QVERIFY2(m_rec.boxes[0].text.contains(QStringLiteral("Rep_Kvit_kluchi.frf")),
                 qPrintable(m_rec.boxes[0].text));

        bool designed = false;
        TfrmSelectRep::DesignHook = [&](const QString &, QWidget *,
                                        const corv::report::DesignerContext &) { designed = true; };
        QTest::mouseClick(w->btnOpen, Qt::LeftButton);
        QVERIFY(!designed);
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY2(m_rec.errors[0].contains(QStringLiteral("Rep_Kvit_kluchi.frf")),
                 qPrintable(m_rec.errors[0]));
    }

    // A report offers what its request sets, whether its template is there to read or not.
    void reportVariablesComeFromTheRequests()
    {
        // init puts no RepPrihod.frf in the folder, so the names checked below cannot have been
        // read from a template.
        const tXmlData prihod{QStringLiteral("Отчет - Склад - Приход за период"),
                              QStringLiteral("Reports\\RepPrihod.frf"),
                              {}};
        const QStringList v =
            printFormVariables(m_dir.filePath(QStringLiteral("program")), {prihod}, prihod);
        for (const char *name : {"NameOrg", "Dened", "Date_1", "Date_2", "NOMENK_TEXT"})
            QVERIFY2(v.contains(QLatin1String(name)), name);
    }

    void openInDesigner()
    {
        w->PageControl1->setCurrentWidget(w->tshDocs);
        w->lwDocs->setCurrentItem(w->lwDocs->topLevelItem(6));
        QString path;
        corv::report::DesignerContext seen;
        // Overwrites path and seen at every opening, so each group of checks concerns the last
        // click only. The changed date plays the part of a save made in the designer.
        TfrmSelectRep::DesignHook = [&](const QString &p, QWidget *parent,
                                        const corv::report::DesignerContext &context) {
            path = p;
            seen = context;
            // Returns only from the hook when it fails, so the checks after the click still run.
            QCOMPARE(parent, w);
            setDate(p, QDate(2026, 12, 1)); // saved in the designer
        };
        QTest::mouseClick(w->btnOpen, Qt::LeftButton);
        QCOMPARE(QFileInfo(path).canonicalFilePath(), QFileInfo(stockDoc()).canonicalFilePath());
        QVERIFY(seen.data);
        QVERIFY2(seen.variables.contains(QStringLiteral("DocuTitle")),
                 qPrintable(seen.variables.join(' ')));
        QCOMPARE(seen.requiredBands, QStringList{QStringLiteral("MasterData1")});
        for (const QString &v : DocsVariableNames()) // the printing's own, used or not
            QVERIFY2(seen.variables.contains(v), qPrintable(v));

        // The narrow receipt is offered what the wide one uses too: one printing fills both.
        const QString narrow = reports() + QStringLiteral("/Rep_Kvituz_obuv.frf");
        // init provides only the wide receipt, so the narrow one is added here; both must be on
        // disk for their variables to be read together.
        QVERIFY(QFile::copy(source("Rep_Kvituz_obuv.frf"), narrow));
        // The dates are read before the lists are filled, because the rows show the dates read
        // last.
        w->ReadPrintFormDates();
        w->FillPrintFormLists();
        w->lwDocs->setCurrentItem(w->lwDocs->topLevelItem(3));
        QTest::mouseClick(w->btnOpen, Qt::LeftButton);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Rep_Kvituz_obuv.frf"));
        for (const char *v : {"GarantName", "Zakazch_Contacts", "DateVyd", "Number"})
            QVERIFY2(seen.variables.contains(QLatin1String(v)), v);
        for (const QString &v : ReceiptVariableNames())
            QVERIFY2(seen.variables.contains(v), qPrintable(v));
        // Variables are shared among related forms, not gathered from the whole list: the stock
        // document is on disk too, yet its own name must not turn up here.
        QVERIFY2(!seen.variables.contains(QStringLiteral("DocuTitle")), "a stock document's");
        // The bands the receipt printing binds its item and service lines to.
        QCOMPARE(seen.requiredBands,
                 QStringList({QStringLiteral("MasterData1"), QStringLiteral("MasterData2")}));
        w->lwDocs->setCurrentItem(w->lwDocs->topLevelItem(6));
        QTest::mouseClick(w->btnOpen, Qt::LeftButton);
        // The date the hook gave the file during the opening shows without any further call, so
        // the window rereads the files once the designer returns.
        QCOMPARE(w->lwDocs->topLevelItem(6)->text(1), QStringLiteral("01.12.2026"));
        // The first rows are selected again.
        QCOMPARE(w->lwDocs->currentItem(), w->lwDocs->topLevelItem(0));
        QVERIFY(m_rec.errors.isEmpty());
    }

    /** The real designer over the window: a change saved there shows as today's date. */
    void openInTheRealDesigner()
    {
        w->PageControl1->setCurrentWidget(w->tshDocs);
        w->lwDocs->setCurrentItem(w->lwDocs->topLevelItem(0));
        QString title;
        bool modal = false, hasHelp = false;
        // The click below blocks until the designer closes, so what is to be done inside it is
        // arranged first. Findings are kept in locals and checked after the click, since a failed
        // check in here leaves only the lambda.
        whenModal([&](QWidget *shown) {
            auto *d = qobject_cast<corv::report::ReportDesigner *>(shown);
            QVERIFY(d);
            title = d->windowTitle();
            auto *help = d->findChild<QToolButton *>(QStringLiteral("btnHelp"));
            hasHelp = help && help->toolTip().startsWith(QStringLiteral("Справка"));
            modal = d->isModal() && d->parentWidget() == w;
            // The pair is a band and an object index: the first object of the first band, the same
            // one read back from the saved file below.
            d->canvas()->selectObjects({{0, 0}});
            d->canvas()->moveSelection(2, 0);
            // Saving must come before closing: with the change unsaved, the close would have
            // something to ask about.
            d->findChild<QAction *>(QStringLiteral("actSave"))->trigger();
            d->findChild<QAction *>(QStringLiteral("actClose"))->trigger();
        });
        QTest::mouseClick(w->btnOpen, Qt::LeftButton);
        QVERIFY2(title.contains(QStringLiteral("Rep_Kvit_obuv.frf")), qPrintable(title));
        QVERIFY(modal);
        QVERIFY(hasHelp);               // F1 and its button open this window's help page
        QVERIFY(m_rec.boxes.isEmpty()); // saved: closing asked nothing
        QVERIFY(m_rec.errors.isEmpty());
        // Reads the template from disk again, so the move by 2 is proved to have reached the file
        // and not just the canvas.
        QCOMPARE(corv::report::loadTemplate(receipt()).bands[0].objects[0].geometry.x(), 2.0);
        QCOMPARE(w->lwDocs->topLevelItem(0)->text(1),
                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    }

    void nothingSelected()
    {
        w->lwDocs->clearSelection();
        // Selection and current item are separate in a tree widget, and clearing one leaves the
        // other, so both are cleared.
        w->lwDocs->setCurrentItem(nullptr);
        bool designed = false;
        TfrmSelectRep::DesignHook = [&](const QString &, QWidget *,
                                        const corv::report::DesignerContext &) { designed = true; };
        // A usable path, so that a save or load that overlooked the missing selection would show
        // up as a file or a box.
        m_chosen = outside(QStringLiteral("x.frf"));
        for (QPushButton *b : {w->btnOpen, w->btnLoad, w->btnSave})
            QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(!designed);
        QVERIFY(m_rec.boxes.isEmpty());
        QVERIFY(!QFileInfo::exists(m_chosen));
    }

    // The hook and the recorder reach beyond the window, so they are withdrawn before the
    // application is destroyed. The temporary folder goes last, with the test object.
    void cleanupTestCase()
    {
        TfrmSelectRep::DesignHook = {};
        m_rec.uninstall();
        m_app.reset();
    }
};

// Because the class with Q_OBJECT stands in a .cpp file, its moc output has to be included by hand
// after the full class definition, as done at the end.
CORV_TEST_MAIN(TestSelectRep)
#include "session/Global.h"
#include "session/Rights.h"
#include "tst_selectrep.moc"
