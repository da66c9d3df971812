/*
 * Drives the colour and customer directories through their real windows: a test triggers the
 * export or import action, fills in the modal dialogs by object name, and then compares message
 * boxes, file bytes and table rows. Each test works on its own copy of one template database and
 * builds its windows over that copy. A handler for a modal dialog has to be registered with
 * whenModal before the action that opens it is triggered. Message boxes are answered by a shared
 * recorder, whose answer and collected boxes carry over from one step to the next, so tests take
 * or clear them as they go.
 */
#include "DirectoryTestDb.h"
#include "core/CodePage.h"
#include "data/CachedList.h"
#include "directories/BookColor.h"
#include "directories/BookZakazch.h"
#include "directories/ExchangeDialogs.h"
#include "directories/NewColor.h"
#include "directories/NewZakazch.h"
#include "session/Global.h"
#include "support/SessionReset.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

namespace {

// The database member comes first, so it is ready before any window is built and goes away after
// the last one is destroyed. The windows are destroyed in reverse order, the directory window
// first.
struct Run
{
    DirectoryDb db;
    std::unique_ptr<TfrmSelFields> selFields = std::make_unique<TfrmSelFields>();
    std::unique_ptr<TfrmExport> exportDialog = std::make_unique<TfrmExport>();
    std::unique_ptr<TfrmImport> importDialog = std::make_unique<TfrmImport>();
    std::unique_ptr<TfrmProgress> progress = std::make_unique<TfrmProgress>();
    std::unique_ptr<TfrmNewColor> newColor = std::make_unique<TfrmNewColor>();
    std::unique_ptr<TfrmBookColor> color = std::make_unique<TfrmBookColor>();

    explicit Run(const QString &path) : db(path) {}
};

// The same arrangement for customers, with the database first for the same reason. There is no
// export dialog, since the tests that use it only import.
struct Customers
{
    DirectoryDb db;
    std::unique_ptr<TfrmSelFields> selFields = std::make_unique<TfrmSelFields>();
    std::unique_ptr<TfrmImport> importDialog = std::make_unique<TfrmImport>();
    std::unique_ptr<TfrmProgress> progress = std::make_unique<TfrmProgress>();
    std::unique_ptr<TfrmNewZakazch> newZakazch = std::make_unique<TfrmNewZakazch>();
    std::unique_ptr<TfrmBookZakazch> zakazch = std::make_unique<TfrmBookZakazch>();

    explicit Customers(const QString &path) : db(path) {}
};

// Replaces the text by editing steps, which emit textEdited as typing does; setText() would not. A
// missing field fails the test here, but QVERIFY2 returns from this helper only and the caller
// goes on.
void type(QWidget *dialog, const char *name, const QString &text)
{
    auto *e = dialog->findChild<QLineEdit *>(QString::fromLatin1(name));
    QVERIFY2(e, name);
    e->selectAll();
    e->del();
    e->insert(text);
}

// Finds push buttons only. The "sbUp" button of the field dialog is a QToolButton, so the tests
// look it up themselves.
void click(QWidget *dialog, const char *button)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)),
                      Qt::LeftButton);
}

} // namespace

/** Export and import of a directory through its window and the exchange dialogs. */
class TestExchangeDialogs : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec{corv::ui::MB::ResultYes};

    // Created once in initTestCase. Each test copies it under a file name of its own, so rows
    // deleted or added by one test do not reach another.
    TemplateDatabase m_template;
    QTemporaryDir m_dir;

private slots:
    // The right to the directories is set after the session reset, so that the reset cannot undo
    // it.
    void initTestCase()
    {
        QVERIFY(m_template.create(false));
        m_rec.install();
        resetSession();
        GL.DostupBook = true;
    }

    void exportThenImport()
    {
        const QString path = m_template.copy(QStringLiteral("gui.fdb"));
        // One name contains the separator and the other does not, so the file shows both a quoted
        // and a plain field.
        execSql(path, {"DELETE FROM COLOR", "INSERT INTO COLOR VALUES (4, 'Красный; яркий')",
                       "INSERT INTO COLOR VALUES (9, 'Синий')"});
        Run run(path);
        TfrmBookColor *w = run.color.get();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->acExport->isEnabled());
        const QString file = m_dir.filePath(QStringLiteral("colors.csv"));

        // Export with the columns reordered: NAME first.
        QString memo;
        // Registered before the action is triggered: trigger() comes back only when the dialog has
        // closed, as the checks right after it rely on. The field dialog opens from inside this
        // one, so its handler is registered here, just before the click that opens it.
        whenModal(QStringLiteral("frmExport"), [&](QWidget *d) {
            QVERIFY(d->findChild<QLineEdit *>("edFilename")->text().endsWith("СПР_ЦВЕТОВ.csv"));
            whenModal(QStringLiteral("frmSelFields"), [&](QWidget *s) {
                auto *sel = s->findChild<QListWidget *>("lbSel");
                QCOMPARE(sel->count(), 2);
                // The list starts as code, name. Moving row 1 up gives name, code, which is the
                // order expected in the memo and in the file.
                sel->setCurrentRow(1);
                s->findChild<QToolButton *>("sbUp")->click();
                click(s, "btnOk");
            });
            click(d, "btnSelFields");
            memo = d->findChild<QPlainTextEdit *>("MemoSF")->toPlainText();
            type(d, "edFilename", file);
            click(d, "btnOk");
        });
        w->acExport->trigger();
        QCOMPARE(memo, QStringLiteral("Наименование; Код; "));
        // Pins the exact bytes after decoding from code page 1251: lines end in CR LF, there is no
        // header line, and quotes surround only the name that contains a semicolon.
        QCOMPARE(corv::fromCp1251([&] {
                     QFile f(file);
                     return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                 }()),
                 QStringLiteral("\"Красный; яркий\";4\r\nСиний;9\r\n"));
        // Takes the box off the list, so a later check cannot be satisfied by this one.
        QCOMPARE(m_rec.boxes.takeLast().text,
                 QStringLiteral("Экспорт содержимого справочника закончен.\rСохранено строк: 2"));

        // A directory that is not empty: No changes nothing and shows no dialog.
        m_rec.answer = corv::ui::MB::ResultNo;
        w->acImport->trigger();
        QVERIFY(m_rec.boxes.takeLast().text.startsWith("Справочник не пуст."));
        m_rec.answer = corv::ui::MB::ResultYes;

        // Emptied past the open window, so the next import goes ahead without asking about
        // existing rows. The record count checked at the end shows that the window then caught up
        // with the table.
        execSql(path, {"DELETE FROM COLOR"});
        QString preview;
        // Import the file in the order it was written; the dialog shows its first lines.
        whenModal(QStringLiteral("frmImport"), [&](QWidget *d) {
            QVERIFY(d->findChild<QLineEdit *>("edFilename")->text().isEmpty());
            // Pressing OK without a file name brings up a message and leaves the dialog open,
            // which is why the same dialog can be filled in afterwards.
            click(d, "btnOk");
            QCOMPARE(m_rec.boxes.takeLast().text, QStringLiteral("Введите имя файла для импорта"));
            whenModal(QStringLiteral("frmSelFields"), [&](QWidget *s) {
                // The file has the name first and no header, so the fields must be put in the same
                // order again; otherwise "Синий" would be read as a code.
                auto *sel = s->findChild<QListWidget *>("lbSel");
                sel->setCurrentRow(1);
                s->findChild<QToolButton *>("sbUp")->click();
                click(s, "btnOk");
            });
            click(d, "btnSelFields");
            type(d, "edFilename", file);
            // Read before OK, while the dialog still exists. The preview joins lines with a bare
            // LF and has no line end after the last one, unlike the file.
            preview = d->findChild<QPlainTextEdit *>("MemoPreview")->toPlainText();
            click(d, "btnOk");
        });
        w->acImport->trigger();
        QCOMPARE(preview, QStringLiteral("\"Красный; яркий\";4\nСиний;9"));
        QCOMPARE(m_rec.boxes.takeLast().text,
                 QStringLiteral("Импорт в справочник закончен.\rДобавлено строк: 2"));
        QCOMPARE(columnValues(path, "COLOR", "ID || '=' || NAME"),
                 (QStringList{"4=Красный; яркий", "9=Синий"}));
        // The window's own list shows the two imported rows, and the separate list used for the
        // exchange is closed again.
        QCOMPARE(w->cdsBook->recordCount(), 2);
        QVERIFY(!w->cdsExport->isOpen());
        w->hide();
        QCOMPARE(m_rec.errors, QStringList());
    }

    /** A customers' file written before the e-mail and the consent imports as it is. */
    void olderCustomersFileImports()
    {
        const QString path = m_template.copy(QStringLiteral("older.fdb"));
        execSql(path, {"DELETE FROM ZAKAZCH"});
        Customers run(path);
        run.zakazch->show();
        QVERIFY(QTest::qWaitForWindowExposed(run.zakazch.get()));
        const QString file = m_dir.filePath(QStringLiteral("older-customers.csv"));
        {
            // The inner block closes the file, and so flushes it, before the import reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each line has five fields, so it stops before the e-mail and the consent. The comma
            // in the address needs no quotes because the separator is a semicolon.
            f.write(corv::toCp1251(QStringLiteral("1;Частное лицо;;;\r\n7;Петрова;ул. Мира, 3;"
                                                  "+7 900 000-00-07;\r\n")));
        }
        whenModal(QStringLiteral("frmImport"), [&](QWidget *d) {
            type(d, "edFilename", file);
            click(d, "btnOk");
        });
        run.zakazch->acImport->trigger();
        QCOMPARE(m_rec.boxes.takeLast().text,
                 QStringLiteral("Импорт в справочник закончен.\rДобавлено строк: 2"));
        // COALESCE stands in for a missing e-mail, since joining a NULL with || would make the
        // whole value NULL. The consent that the file lacks is stored as 0.
        QCOMPARE(
            columnValues(path, "ZAKAZCH",
                         "ID || '=' || NAME || '=' || COALESCE(EMAIL, '-') || '=' || NOTIFY_OK"),
            (QStringList{"1=Частное лицо=-=0", "7=Петрова=-=0"}));
        run.zakazch->hide();
        QCOMPARE(m_rec.errors, QStringList());
    }

    /** Replacing customers from a file with empty consent cells stores "no consent". */
    void replacedCustomersWithoutConsent()
    {
        const QString path = m_template.copy(QStringLiteral("consent.fdb"));
        // Customer 7 starts with an e-mail and consent 1, so a value left over from the old row
        // would show in the final comparison. Customer 1 is not in the file and has to survive.
        execSql(path,
                {"DELETE FROM ZAKAZCH", "INSERT INTO ZAKAZCH (ID, NAME) VALUES (1, 'Частное лицо')",
                 "INSERT INTO ZAKAZCH (ID, NAME, EMAIL, NOTIFY_OK) VALUES "
                 "(7, 'Петрова', 'p@mail.ru', 1)"});
        Customers run(path);
        run.zakazch->show();
        QVERIFY(QTest::qWaitForWindowExposed(run.zakazch.get()));
        const QString file = m_dir.filePath(QStringLiteral("consent-customers.csv"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Seven fields to a line this time, with the last one, the consent, present but empty
            // on both.
            f.write(corv::toCp1251(QStringLiteral("7;Петрова А.;;;;;\r\n8;Сидоров;;;;s@mail.ru;"
                                                  "\r\n")));
        }
        // The directory is not empty, so the import asks first; a Yes lets it go on to the dialog.
        m_rec.answer = corv::ui::MB::ResultYes;
        whenModal(QStringLiteral("frmImport"), [&](QWidget *d) {
            type(d, "edFilename", file);
            auto *existing = d->findChild<QComboBox *>(QStringLiteral("cbExisting"));
            QVERIFY(existing);
            // Chooses how rows whose code already exists are treated. With this entry row 7 is
            // overwritten, row 8 is added and row 1 is left as it was.
            existing->setCurrentIndex(2);
            click(d, "btnOk");
        });
        run.zakazch->acImport->trigger();
        // Checked first because last() must not be called on an empty list. Only the start of the
        // message is compared, so the counts after it are not pinned here.
        QVERIFY(!m_rec.boxes.isEmpty());
        QVERIFY2(
            m_rec.boxes.last().text.startsWith(QStringLiteral("Импорт в справочник закончен.")),
            qPrintable(m_rec.boxes.last().text));
        QCOMPARE(
            columnValues(path, "ZAKAZCH",
                         "ID || '=' || NAME || '=' || COALESCE(EMAIL, '-') || '=' || NOTIFY_OK"),
            (QStringList{"1=Частное лицо=-=0", "7=Петрова А.=-=0", "8=Сидоров=s@mail.ru=0"}));
        run.zakazch->hide();
        QCOMPARE(m_rec.errors, QStringList());
    }

    /**
     * While an import runs the window offers nothing and does not close, the progress window
     * is modal on top of it, and "Отмена" there stores nothing; the next import stores the
     * whole file and says so.
     */
    void oneImportAtATime()
    {
        const QString path = m_template.copy(QStringLiteral("busy.fdb"));
        execSql(path, {"DELETE FROM COLOR"});
        const QString file = m_dir.filePath(QStringLiteral("many.csv"));
        {
            // Enough rows to keep the progress window up while the timer below looks for it. The
            // codes run from 1 to 3000 without repeats, so the number of stored codes equals the
            // number of lines taken in.
            QByteArray text;
            for (int i = 1; i <= 3000; ++i)
                text += QByteArray::number(i) + ";Цвет " + QByteArray::number(i) + "\r\n";
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        Run run(path);
        TfrmBookColor *w = run.color.get();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Cancel comes first and the same windows are used again, so the second pass also shows
        // that a cancelled import leaves the window able to run a full one.
        for (const bool cancel : {true, false}) {
            bool seen = false;
            // With a zero interval it fires whenever events are processed, including those handled
            // while the import runs, and returns at once until the progress window is visible.
            auto *during = new QTimer(w);
            during->setInterval(0);
            connect(during, &QTimer::timeout, during, [&, during] {
                if (!run.progress->isVisible())
                    return;
                // Stopped before the checks, so events processed by the calls below cannot start
                // them a second time.
                during->stop();
                seen = true;
                QCOMPARE(QApplication::activeModalWidget(), run.progress.get());
                QCOMPARE(run.progress->windowHandle()->transientParent(), w->windowHandle());
                // A disabled action ignores trigger(), so the second import below calls the slot
                // directly to reach the window's own refusal.
                for (QAction *a : {w->acImport, w->acExport, w->acAppend, w->acReload})
                    QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
                // A second import and a close are both turned away.
                w->acImportExecute();
                w->reject();
                QVERIFY(w->isVisible());
                QVERIFY(w->cdsExport->isOpen());
                if (cancel)
                    click(run.progress.get(), "btnCancel");
            });
            during->start();
            whenModal(QStringLiteral("frmImport"), [&](QWidget *d) {
                type(d, "edFilename", file);
                click(d, "btnOk");
            });
            // Drops boxes from the earlier pass, so that the empty list expected after a cancel
            // speaks of this import alone.
            m_rec.boxes.clear();
            w->acImport->trigger();
            delete during;
            // The checks inside the timer prove something only if they ran. Without this flag an
            // import that never showed its progress window would pass.
            QVERIFY(seen);
            QVERIFY(!run.progress->isVisible());
            QVERIFY(w->acImport->isEnabled());
            // After a cancel there is no closing message and the table has no rows at all, not a
            // part of the 3000.
            if (cancel) {
                QCOMPARE(m_rec.texts(), QStringList());
                QCOMPARE(columnValues(path, "COLOR", "ID").size(), 0);
            } else {
                QCOMPARE(m_rec.boxes.takeLast().text,
                         QStringLiteral("Импорт в справочник закончен.\rДобавлено строк: 3000"));
                QCOMPARE(columnValues(path, "COLOR", "ID").size(), 3000);
            }
        }
        w->hide();
        QCOMPARE(m_rec.errors, QStringList());
    }
};

CORV_TEST_MAIN(TestExchangeDialogs)

#include "tst_exchangedialogs.moc"
