/*
 * Checks the two error windows on their own, with no exception handler in between. For the
 * database window a text goes in through Message2, or through SetError followed by Message1, and
 * the tests compare the short explanation in MemoMes with the full original in MemoOriginal. They
 * then work the window as a user would, opening the details, closing it and showing it again,
 * because one window object is reused for many errors. One test provokes real refusals by applying
 * a cached list to a copy of a template database. The last test covers the plain window, which
 * only shows the text stored in it.
 */
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "errors/ErrorDB.h"
#include "errors/ErrorMes.h"
#include "support/TestSupport.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The caption also tells the state: this one stands while the details are hidden, the other while
// they are open. The tests read it together with the visibility of PanelMore.
const QString more = QStringLiteral("Дополнительно >>");
const QString less = QStringLiteral("Убрать <<");
// Two lines on purpose: the explanation depends on the constraint named in the first, while
// MemoOriginal must keep both.
const QString fkDocs = QStringLiteral(
    "Database Server Error: violation of FOREIGN KEY constraint \"FK_DOCS_2\" on table \"DOCS\"\n"
    "Foreign key references are present for the record");

} // namespace

class TestErrorDB : public QObject
{
    Q_OBJECT

    TemplateDatabase m_demo;
    // Set by the first row of realRefusalOfDirectory that needs the template, so the window tests
    // run without a database and later rows reuse the same template.
    bool m_demoCreated = false;

private slots:
    // Pins the names, captions and look of a freshly built window. The object names matter beyond
    // this test, since child widgets such as MemoMes and btnOk can be looked up by name.
    void windowParts()
    {
        TfrmErrorDB w;
        QCOMPARE(frmErrorDB, &w);
        QCOMPARE(w.objectName(), QStringLiteral("frmErrorDB"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Ошибка"));
        for (const char *name :
             {"PanelMain", "imgError", "MemoMes", "btnMore", "btnOk", "PanelMore", "MemoOriginal"})
            QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(name)), name);
        QCOMPARE(w.btnMore->text(), more);
        QCOMPARE(w.btnOk->text(), corv::ui::OkCaption);
        QVERIFY(w.btnOk->isDefault());
        QVERIFY(!w.imgError->pixmap().isNull());
        QVERIFY(w.MemoMes->isReadOnly());
        QVERIFY(w.MemoMes->font().bold());
        QCOMPARE(w.MemoMes->frameShape(), QFrame::NoFrame);
        QVERIFY(w.MemoOriginal->isReadOnly());
        // With the base colour equal to the window colour and no frame, the read-only memo looks
        // like plain text on the window rather than an input field.
        QCOMPARE(w.MemoMes->palette().color(QPalette::Base), w.palette().color(QPalette::Window));
        QCOMPARE(w.MemoOriginal->palette().color(QPalette::Base),
                 w.palette().color(QPalette::Window));
        // Fixed size: the user cannot stretch it.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        {
            // The global pointer follows the window built last. When that one is destroyed the
            // pointer becomes null; it does not go back to the first window, although w is still
            // alive.
            TfrmErrorDB second;
            QCOMPARE(frmErrorDB, &second);
        }
        QCOMPARE(frmErrorDB, nullptr);
    }

    // Message2 takes the text directly and fills both memos at once, so no show() is needed before
    // reading them.
    void message2ExplainsServerText()
    {
        TfrmErrorDB w;
        w.Message2(fkDocs);
        QCOMPARE(w.MemoMes->toPlainText(),
                 QStringLiteral("Ошибка ссылки. Имеются документы, в которых есть ссылка на эту "
                                "запись.\nРекомендация: Для того чтобы удалить эту запись, "
                                "необходимо сначала удалить все документы, которые на нее "
                                "ссылаются."));
        // Header, a rule of 58 dashes, then the untouched server text. QPlainTextEdit gives its
        // line ends back as a bare LF, whatever line ends were put in.
        QCOMPARE(w.MemoOriginal->toPlainText(),
                 "Внутреннее сообщение об ошибке:\n" + QString(58, u'-') + "\n" + fkDocs);

        // A new explanation replaces the old one entirely.
        w.Message2(QStringLiteral("Database Server Error: lock conflict on no wait transaction"));
        QCOMPARE(w.MemoMes->toPlainText(),
                 QStringLiteral("Ошибка при работе с базой данных\nДля более подробной "
                                "информации нажмите кнопку \"Дополнительно >>\"."));
        QVERIFY(w.MemoOriginal->toPlainText().endsWith(
            QStringLiteral("\nDatabase Server Error: lock "
                           "conflict on no wait transaction")));
        // Header, rule and a one-line message make three lines, hence two line feeds. Anything
        // left over from the two-line text before would raise the count.
        QCOMPARE(w.MemoOriginal->toPlainText().count(u'\n'), 2);

        // Refusals of our own schema and rows changed elsewhere, as a directory reports them.
        w.Message2(QStringLiteral("Database Server Error: violation of FOREIGN KEY constraint "
                                  "\"FK_DOCU_3\" on table \"DOCU\"\nForeign key references are "
                                  "present for the record"));
        QVERIFY(w.MemoMes->toPlainText().startsWith(
            QStringLiteral("Ошибка ссылки. Эту запись используют квитанции (поле \"Заказчик\").")));
        // This text has no "Database Server Error: " prefix, and Message2 must still find an
        // explanation for it.
        w.Message2(QStringLiteral("Запись не найдена или изменена другим пользователем"));
        QVERIFY(w.MemoMes->toPlainText().startsWith(
            QStringLiteral("Запись изменили или удалили на другом рабочем месте")));
    }

    // The other way in: SetError stores the text and Message1 explains it. The label between the
    // quotes of the stored text comes back in both lines of the explanation.
    void message1ExplainsStoredError()
    {
        TfrmErrorDB w;
        const QString text = QStringLiteral("Field 'Фамилия' must have a value");
        w.SetError(text);
        w.Message1();
        QCOMPARE(w.MemoMes->toPlainText(),
                 QStringLiteral("Поле \"Фамилия\" не должно быть пустым.\nРекомендация: Заполните "
                                "поле \"Фамилия\"."));
        QCOMPARE(w.MemoOriginal->toPlainText(),
                 "Внутреннее сообщение об ошибке:\n" + QString(58, u'-') + "\n" + text);
        // The server table is not consulted for a stored error.
        w.SetError(fkDocs);
        w.Message1();
        QVERIFY(w.MemoMes->toPlainText().startsWith(
            QStringLiteral("Ошибка при работе с базой данных\n")));
    }

    // The window's height is the upper panel alone while collapsed, and the upper panel plus
    // PanelMore while expanded. The second click must restore the first height exactly.
    void detailsButtonToggles()
    {
        TfrmErrorDB w;
        w.Message2(fkDocs);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int upper = w.PanelMain->height();
        QCOMPARE(w.height(), upper);
        QVERIFY(!w.PanelMore->isVisible());

        QTest::mouseClick(w.btnMore, Qt::LeftButton);
        QCOMPARE(w.btnMore->text(), less);
        QVERIFY(w.PanelMore->isVisible());
        QCOMPARE(w.height(), upper + w.PanelMore->height());
        // Polled, since the layout may place the memo only after further events have been handled.
        QTRY_COMPARE(w.MemoOriginal->geometry().bottom() < w.height(), true);

        QTest::mouseClick(w.btnMore, Qt::LeftButton);
        QCOMPARE(w.btnMore->text(), more);
        QVERIFY(!w.PanelMore->isVisible());
        QCOMPARE(w.height(), upper);
        // Resizing for the details must leave the window fixed again, not stretchable.
        QCOMPARE(w.minimumSize(), w.maximumSize());
    }

    void alwaysOpensCollapsed_data()
    {
        QTest::addColumn<bool>("viaMessage1");
        QTest::newRow("Message2") << false;
        QTest::newRow("Message1") << true;
    }

    // Closes the window with its details open, then reuses the same object for another error. Both
    // ways of setting a text have to bring it back to the collapsed state, which is why the data
    // has a row for each.
    void alwaysOpensCollapsed()
    {
        QFETCH(bool, viaMessage1);
        TfrmErrorDB w;
        w.Message2(fkDocs);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Measured while still collapsed, as the reference for the second opening.
        const int upper = w.height();
        QTest::mouseClick(w.btnMore, Qt::LeftButton);
        QCOMPARE(w.btnMore->text(), less);
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));

        if (viaMessage1) {
            w.SetError(QStringLiteral("Field 'NAME' must have a value"));
            w.Message1();
        } else {
            w.Message2(fkDocs);
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.btnMore->text(), more);
        QVERIFY(!w.PanelMore->isVisible());
        QCOMPARE(w.height(), upper);
    }

    void okHasTheFocusWhenShown()
    {
        TfrmErrorDB w;
        w.Message2(fkDocs);
        w.show();
        // Waits for activation, not just exposure: a widget reports hasFocus() only while its
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_VERIFY(w.btnOk->hasFocus());
        // Enter closes it through the default button, wherever the focus went.
        w.btnMore->setFocus();
        // In a QDialog an auto-default button becomes the default one when it gets the focus.
        // Return still has to reach btnOk here, so btnMore must not take over that role.
        QTest::keyClick(&w, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));

        // The window was closed with the focus on btnMore, so this second opening shows that the
        // focus goes back to btnOk.
        w.Message2(fkDocs);
        w.show();
        // The widget that takes the focus when the window becomes active.
        QCOMPARE(w.focusWidget(), w.btnOk);
    }

    // A directory stores through its cached list and hands the refusal's text to Message2.
    void realRefusalOfDirectory_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("mes");
        QTest::newRow("kind of document in use")
            << true
            << "Database Server Error: violation of FOREIGN KEY constraint \"FK_DOCS_2\" on "
               "table \"DOCS\"\nForeign key references are present for the record\n"
               "Problematic key value is (\"ID\" = 101)"
            << "Ошибка ссылки. Имеются документы, в которых есть ссылка на эту запись.\n"
               "Рекомендация: Для того чтобы удалить эту запись, необходимо сначала удалить все "
               "документы, которые на нее ссылаются.";
        // PK_KINDDOC has no explanation of its own, so the user gets the general headline and
        // finds the constraint only in the details.
        QTest::newRow("code taken")
            << false
            << "Database Server Error: violation of PRIMARY or UNIQUE KEY constraint "
               "\"PK_KINDDOC\" on table \"KINDDOC\"\nProblematic key value is (\"ID\" = 101)"
            << "Ошибка при работе с базой данных\nДля более подробной информации нажмите кнопку "
               "\"Дополнительно >>\".";
    }

    // Runs the whole path from a cached change to the window: the list holds the change,
    // applyUpdates sends it, and the refusal's message goes to Message2.
    void realRefusalOfDirectory()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, original);
        QFETCH(QString, mes);
        if (!m_demoCreated)
            QVERIFY(m_demoCreated = m_demo.create(true));
        // Declared before the list, which is handed a pointer to it, so it is destroyed after the
        // list.
        corv::db::Connection connection;
        // The row works on a copy, so the template stays unchanged for the next one.
        connection.open(localParams(m_demo.copy(QStringLiteral("directory.fdb"))));
        corv::data::CachedList list;
        list.setConnection(&connection);
        list.setSql(QStringLiteral("SELECT ID, NAME, TYPEDOC, OPER FROM KINDDOC ORDER BY ID"));
        list.setUpdateTable(QStringLiteral("KINDDOC"));
        list.open();
        if (deleting) {
            QVERIFY(list.locate(QStringLiteral("ID"), 101));
            list.deleteRecord();
        } else {
            // The template already has a row with ID 101, so the insert breaks the primary key.
            // The list accepts the post; the refusal comes only with applyUpdates.
            list.append();
            list.fieldByName("ID").setValue(101);
            list.fieldByName("NAME").setValue(QStringLiteral("Приход"));
            list.post();
        }
        const auto refused = list.applyUpdates();
        // A refusal is expected in both rows, and the check must come before refused is
        // dereferenced below.
        QVERIFY(refused);

        TfrmErrorDB w;
        w.Message2(refused->error.message());
        QCOMPARE(w.MemoMes->toPlainText(), mes);
        QCOMPARE(w.MemoOriginal->toPlainText(),
                 "Внутреннее сообщение об ошибке:\n" + QString(58, u'-') + "\n" + original);
    }

    // MemoMes is read only after show(), so the test does not fix whether SetError or the showing
    // fills it.
    void generalWindowShowsStoredText()
    {
        TfrmErrorMes w;
        QCOMPARE(frmErrorMes, &w);
        QCOMPARE(w.objectName(), QStringLiteral("frmErrorMes"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Ошибка"));
        QCOMPARE(w.btnOk->text(), corv::ui::OkCaption);
        QVERIFY(w.btnOk->isDefault());
        QVERIFY(!w.imgError->pixmap().isNull());
        QCOMPARE(w.minimumSize(), w.maximumSize());

        w.SetError(QStringLiteral("Не удалось открыть файл шаблона"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.MemoMes->toPlainText(), QStringLiteral("Не удалось открыть файл шаблона"));
        QTRY_VERIFY(w.btnOk->hasFocus());
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());

        // The same window is shown a second time: the new text must replace the old one.
        w.SetError(QStringLiteral("Второе"));
        w.show();
        QCOMPARE(w.MemoMes->toPlainText(), QStringLiteral("Второе"));
    }
};

CORV_TEST_MAIN(TestErrorDB)

#include "tst_errordb.moc"
