/*
 * Checks that an exception thrown inside a slot or timer ends up in the right error window and
 * that the program carries on afterwards. The windows are created once and shared by all tests, as
 * is the installed handler. A click on a ThrowingWindow runs the throwing code, the handler
 * chooses the database window or the plain one, and exec() blocks until that window is closed.
 * Whatever closes it must therefore be queued before the click. Results are noted while the window
 * is open and compared once the click has returned.
 */
#include "core/AppError.h"
#include "data/CachedList.h"
#include "data/DataError.h"
#include "db/DatabaseError.h"
#include "errors/ErrorDB.h"
#include "errors/ErrorHandler.h"
#include "errors/ErrorMes.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

using corv::db::DatabaseError;
using corv::ui::Application;

namespace {

using Thrower = std::function<void()>;

/** What an error window showed before the test closed it. */
struct Shown
{
    // The object name, which tells the two error windows apart.
    QString window;
    QString mes;
    // Stays empty when the window has no MemoOriginal.
    QString original;
};

/**
 * Watches for the next modal window, notes what it shows and closes it with its Ok button,
 * the way a user would; the handler's exec() then returns.
 */
void closeNextModal(QList<Shown> *shown)
{
    // Belongs to the application, not to the test function, and fires inside the nested loop of
    // exec(), where the code that made the click cannot run.
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, shown] {
        // Until a modal window is up, a tick does nothing and the next one looks again 5 ms later.
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        Shown s{w->objectName(), {}, {}};
        if (auto *m = w->findChild<QPlainTextEdit *>(QStringLiteral("MemoMes")))
            s.mes = m->toPlainText();
        if (auto *m = w->findChild<QPlainTextEdit *>(QStringLiteral("MemoOriginal")))
            s.original = m->toPlainText();
        // Noted before the click, while the window still shows this error. The list is held by
        // pointer, so it must outlive the wait.
        shown->append(s);
        // Stopped before the click, so one call handles exactly one window. A test that expects
        // two errors has to call closeNextModal twice.
        timer->stop();
        timer->deleteLater();
        // Relies on the modal window having a button named btnOk, which both error windows do.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    timer->start();
}

/** A small window whose button's slot throws, like any window of the program. */
class ThrowingWindow : public QWidget
{
public:
    explicit ThrowingWindow(Thrower thrower) : button(new QPushButton("Сохранить", this))
    {
        // The lambda keeps its own copy of the thrower, so the window does not depend on the
        // caller's object.
        connect(button, &QPushButton::clicked, this, [this, thrower] {
            // Counted before the throw, since nothing after thrower() runs when it throws. The
            // count thus proves that the slot was entered.
            ++clicks;
            thrower();
        });
    }
    // Public so that tests can click it; the window owns it as its child.
    QPushButton *button;
    int clicks = 0;
};

} // namespace

class TestErrorHandler : public QObject
{
    Q_OBJECT

    TfrmErrorDB *m_errorDB = nullptr;
    // Both windows are created in initTestCase and deleted in cleanupTestCase. In between they are
    // reused from test to test, so each test must leave them closed.
    TfrmErrorMes *m_errorMes = nullptr;

private slots:
    void initTestCase()
    {
        // As at start-up: both windows exist once, the handler is installed.
        m_errorDB = new TfrmErrorDB;
        m_errorMes = new TfrmErrorMes;
        InstallErrorHandler();
        // A message box would block the run waiting for a user. The hook answers with Ok at once
        // and leaves a warning in the log.
        corv::ui::setMessageBoxHook([](const QString &, const QString &text, int) {
            qWarning("unexpected message box: %s", qPrintable(text));
            return corv::ui::MB::ResultOk;
        });
    }

    void cleanupTestCase()
    {
        delete m_errorDB;
        delete m_errorMes;
        corv::ui::setMessageBoxHook(nullptr);
    }

    void databaseErrorsAreTold_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<bool>("database");
        QTest::newRow("server error") << Thrower([] {
            throw DatabaseError(DatabaseError::Kind::Server, "Database Server Error: x");
        }) << true;
        QTest::newRow("connection error")
            << Thrower([] { throw DatabaseError(DatabaseError::Kind::Connect, "I/O error"); })
            << true;
        // No server is involved here, yet errors of the cached list count as database errors and
        // so belong in the database window.
        QTest::newRow("cached list error")
            << Thrower([] { throw corv::data::DataError("Список не открыт"); }) << true;
        QTest::newRow("program's own error")
            << Thrower([] { throw corv::AppError("Не найден шаблон"); }) << false;
        QTest::newRow("run-time error")
            << Thrower([] { throw std::runtime_error("bad index"); }) << false;
        // A thrown int does not derive from std::exception; the check has to cope with that and
        // answer false.
        QTest::newRow("anything") << Thrower([] { throw 5; }) << false;
    }

    void databaseErrorsAreTold()
    {
        QFETCH(Thrower, thrower);
        QFETCH(bool, database);
        // IsDatabaseError takes an exception_ptr, so the exception is caught here and passed on as
        // one. The installed handler plays no part in this test.
        std::exception_ptr error;
        try {
            thrower();
        } catch (...) {
            error = std::current_exception();
        }
        QCOMPARE(IsDatabaseError(error), database);
    }

    void errorInSlotReachesErrorWindow_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("original");
        // What stands above the original text in MemoOriginal; the rows append their own message
        // to it.
        const QString rule = "Внутреннее сообщение об ошибке:\n" + QString(58, u'-') + "\n";
        const QString fk = "Database Server Error: violation of FOREIGN KEY constraint "
                           "\"FK_MOVES_2\" on table \"MOVES\"";
        // The handler explains with the data-layer table: a server text gets the general
        // kind there, and its details show the text itself.
        QTest::newRow("server refusal")
            << Thrower([fk] { throw DatabaseError(DatabaseError::Kind::Server, fk); })
            << "frmErrorDB"
            << "Ошибка при работе с базой данных\nДля более подробной информации нажмите кнопку "
               "\"Дополнительно >>\"."
            << rule + fk;
        // The label in the message, not a column name, is what appears in the explanation.
        QTest::newRow("required field")
            << Thrower([] { throw corv::data::DataError("Field 'Должность' must have a value"); })
            << "frmErrorDB"
            << "Поле \"Должность\" не должно быть пустым.\nРекомендация: Заполните поле "
               "\"Должность\"."
            << rule + "Field 'Должность' must have a value";
        // The program's own Russian reasons once hid under the general headline.
        const QString cp = "Параметр :NAME: символ «€» нельзя записать в кодировке Windows-1251";
        QTest::newRow("own reason: code page")
            << Thrower([cp] { throw DatabaseError(DatabaseError::Kind::Client, cp); })
            << "frmErrorDB"
            << cp + "\nДля более подробной информации нажмите кнопку \"Дополнительно >>\"."
            << rule + cp;
        // A reason already written for the user becomes the headline itself, with only the hint
        // about the details button added. The details repeat it under the rule.
        const QString range = "Поле «Сумма»: число 1e20 не помещается в поле.";
        QTest::newRow("own reason: number out of range")
            << Thrower([range] { throw corv::data::DataError(range); }) << "frmErrorDB"
            << range + "\nДля более подробной информации нажмите кнопку \"Дополнительно >>\"."
            << rule + range;
        // A file that opened but cannot be read: the common failure's headline.
        QTest::newRow("damaged file")
            << Thrower([] {
                   // The message comes in two forms that must agree: the full text is the prefix
                   // plus the list's entries joined with a line feed.
                   DatabaseError e(DatabaseError::Kind::Server,
                                   "Database Server Error: I/O error during \"read\" operation "
                                   "for file \"/b/w.fdb\"\nFile size is less than expected",
                                   {"I/O error during \"read\" operation for file \"/b/w.fdb\"",
                                    "File size is less than expected"},
                                   -902, 335544344);
                   e.setDetails({335544344, 335544382}, 0);
                   throw e;
               })
            << "frmErrorDB"
            << "Файл базы данных повреждён или создан несовместимой версией Firebird.\n"
               "Рекомендация: Восстановите базу данных из резервной копии или обратитесь к "
               "администратору."
            << "";
        QTest::newRow("program's error")
            << Thrower([] { throw corv::AppError("Не найден файл шаблона"); }) << "frmErrorMes"
            << "Не найден файл шаблона"
            << "";
        // Errors from the standard library show their what() text unchanged.
        QTest::newRow("run-time error")
            << Thrower([] { throw std::out_of_range("index 7 out of range"); }) << "frmErrorMes"
            << "index 7 out of range"
            << "";
    }

    // Sends each row through the complete path twice, by clicking a real button, and compares what
    // the two windows showed.
    void errorInSlotReachesErrorWindow()
    {
        QFETCH(Thrower, thrower);
        QFETCH(QString, window);
        QFETCH(QString, mes);
        QFETCH(QString, original);
        ThrowingWindow w(thrower);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QList<Shown> shown;
        for (int i = 0; i < 2; ++i) { // the window keeps working after an error
            // Has to come first: the click below does not return until the error window is closed.
            closeNextModal(&shown);
            QTest::mouseClick(w.button, Qt::LeftButton);
        }
        QCOMPARE(w.clicks, 2);
        QCOMPARE(shown.size(), 2);
        for (const Shown &s : shown) {
            QCOMPARE(s.window, window);
            QCOMPARE(s.mes, mes);
            // A row with an empty original leaves the details unchecked, either because the plain
            // window has none or because the row does not pin them.
            if (!original.isEmpty())
                QCOMPARE(s.original, original);
        }
        // Closed, not destroyed: the same two objects have to serve the next error.
        QVERIFY(!m_errorDB->isVisible());
        QVERIFY(!m_errorMes->isVisible());
        // The program goes on with its events.
        bool later = false;
        QTimer::singleShot(0, this, [&later] { later = true; });
        QTRY_VERIFY(later);
    }

    void hugeValuesAreShortened_data()
    {
        QTest::addColumn<bool>("database");
        QTest::newRow("error window") << false;
        QTest::newRow("database error window") << true;
    }
    void hugeValuesAreShortened()
    {
        // A 5 MB value inside a message once kept the window laying it out for minutes.
        QFETCH(bool, database);
        // 5 * 1024 * 1024 = 5,242,880 letters between a known beginning and a known end, so the
        // checks can tell which part survived the cut.
        const QString value =
            QStringLiteral("начало") + QString(5 * 1024 * 1024, u'ж') + QStringLiteral("конец");
        const QString text =
            QStringLiteral("Параметр :NAME: значение «%1» слишком длинное").arg(value);
        // The same text takes either path: the flag picks the database window or the plain one.
        ThrowingWindow w([text, database] {
            if (database)
                throw DatabaseError(DatabaseError::Kind::Client, text);
            throw corv::AppError(text);
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<Shown> shown;
        closeNextModal(&shown);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w.button, Qt::LeftButton);
        // Covers the whole round in milliseconds: throwing, shortening, laying out, showing and
        // closing the window.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].mes.size() < 1000);
        // The beginning of the value is kept, so the user can still recognise it.
        QVERIFY(shown[0].mes.startsWith(QStringLiteral("Параметр :NAME: значение «началожж")));
        // U+2026, the ellipsis, marks the place of the cut.
        QVERIFY(shown[0].mes.contains(QChar(0x2026)));
        // The details keep the whole text.
        if (database)
            QVERIFY(shown[0].original.endsWith(text));
    }

    // The handler reuses one database window, so details left open by the first error must not
    // still be open for the second.
    void databaseWindowOpensCollapsedEachTime()
    {
        ThrowingWindow w([] { throw corv::data::DataError("Field 'NAME' must have a value"); });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The user opens the details, then closes the window.
        QString captionSeen;
        // Queued before the click, this runs inside the window's exec(). The caption is copied out
        // and compared after the handler has returned; if the wait fails, only the lambda is left
        // and the caption stays empty.
        QTimer::singleShot(0, this, [&captionSeen, this] {
            QTRY_VERIFY(m_errorDB->isVisible());
            QTest::mouseClick(m_errorDB->btnMore, Qt::LeftButton);
            captionSeen = m_errorDB->btnMore->text();
            QTest::mouseClick(m_errorDB->btnOk, Qt::LeftButton);
        });
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(captionSeen, QStringLiteral("Убрать <<"));

        bool collapsed = false;
        QTimer::singleShot(0, this, [&collapsed, this] {
            QTRY_VERIFY(m_errorDB->isVisible());
            // Three signs of the collapsed state, read together while the window is open: the
            // caption, the hidden panel, and a height equal to the upper panel alone.
            collapsed = m_errorDB->btnMore->text() == QStringLiteral("Дополнительно >>") &&
                        !m_errorDB->PanelMore->isVisible() &&
                        m_errorDB->height() == m_errorDB->PanelMain->height();
            m_errorDB->btnOk->click();
        });
        QTest::mouseClick(w.button, Qt::LeftButton);
        QVERIFY(collapsed);
    }

    // A row posted without its name: the list's own check, told in the database window.
    void requiredFieldOfCachedList()
    {
        // Columns and one row made in memory, so the check needs no database.
        corv::db::ResultSet rows;
        corv::db::ColumnInfo id{"ID", "ID", "TOVAR", corv::db::SqlType::Integer, 0, 0, false};
        corv::db::ColumnInfo name{"NAME", "NAME", "TOVAR", corv::db::SqlType::VarChar,
                                  0,      100,    false};
        rows.columns = {id, name};
        rows.rows = {{1, QStringLiteral("Набойки")}};
        corv::data::CachedList list;
        list.openFrom(rows);
        // The message uses the label, so the user reads the Russian caption and not NAME.
        list.fieldByName("NAME").setLabel(QStringLiteral("Наименование")).setRequired(true);

        // NAME is left unset, so post() throws. The list is captured by reference and lives until
        // the end of the test, which lets its state be checked afterwards.
        ThrowingWindow w([&list] {
            list.append();
            list.fieldByName("ID").setValue(2);
            list.post();
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<Shown> shown;
        closeNextModal(&shown);
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].window, QStringLiteral("frmErrorDB"));
        QCOMPARE(shown[0].mes, QStringLiteral("Поле \"Наименование\" не должно быть пустым.\n"
                                              "Рекомендация: Заполните поле \"Наименование\"."));
        QVERIFY(shown[0].original.endsWith("\nField 'Наименование' must have a value"));
        // The row is still being edited: nothing the user typed is lost.
        QCOMPARE(list.state(), corv::data::CachedList::State::Insert);
        // The row given at the start plus the one still being inserted.
        QCOMPARE(list.recordCount(), 2);
    }

    // An error while the window shows another one is not dropped.
    void secondErrorWhileWindowIsOpen()
    {
        // The program's own handler stays: it is what is tested.
        MessageBoxRecorder boxes;
        // With this switched off, the recorder notes message boxes only and leaves the installed
        // error handler in place.
        boxes.recordErrors = false;
        boxes.install();
        bool closed = false;
        // Zero timers fire in the order they were started. This one opens the window and stays
        // inside its exec(), and the next one then runs from within that loop.
        QTimer::singleShot(0, this, [] {
            throw DatabaseError(DatabaseError::Kind::Server, "Database Server Error: first");
        });
        // Runs inside the window's own loop.
        QTimer::singleShot(0, this, [&, this] {
            QTRY_VERIFY(m_errorDB->isVisible());
            // Thrown from a fresh timer, so the exception travels through the event loop to the
            // handler like any other and does not break off this lambda.
            QTimer::singleShot(0, this, [] {
                throw DatabaseError(DatabaseError::Kind::Server, "Database Server Error: second");
            });
            // The second error comes as a message box, since the only database window is still
            // busy with the first.
            QTRY_COMPARE(boxes.boxes.size(), 1);
            // The open window must keep the first error; the second may not overwrite it.
            QVERIFY(m_errorDB->MemoOriginal->toPlainText().endsWith("first"));
            m_errorDB->btnOk->click();
            closed = true;
        });
        QTRY_VERIFY(closed);
        // The box carries the bare server message, with no explanation and no details header.
        QCOMPARE(boxes.texts(), QStringList{"Database Server Error: second"});
        boxes.uninstall();
    }
};

CORV_TEST_MAIN(TestErrorHandler)

#include "tst_errorhandler.moc"
