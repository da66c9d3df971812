/*
 * Checks that an exception escaping from a timer, a click or a guarded slot ends up in the
 * application's error handler while the event loop goes on, and that a termination request closes
 * windows without asking anybody. Tests install a handler or a message-box hook that records into
 * local variables, let the event loop run, and compare what was recorded. The handler, the hook
 * and the error title belong to the whole process, so they have to be put back between tests.
 * main() prepares the locale, the signals and the translations that the later tests rely on.
 */
#include "db/DatabaseError.h"
#include "platform/Process.h"
#include "ui/Application.h"
#include "ui/Guarded.h"
#include "ui/MessageBox.h"
#include "ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <stdexcept>

using corv::ui::Application;

class TestApplication : public QObject
{
    Q_OBJECT

private:
    Application *app() { return Application::instance(); }

    /** Runs `thrower` from an event, then checks that a later event is still processed. */
    QStringList throwAndContinue(const std::function<void()> &thrower)
    {
        QStringList seen;
        // The handler keeps a reference to the local `seen`, so it is removed again before this
        // function returns.
        app()->setErrorHandler(
            [&seen](const std::exception_ptr &e) { seen << Application::errorText(e); });
        QTimer::singleShot(0, app(), thrower);
        bool later = false;
        // Due 10 ms after the zero-delay timer that throws, so it can only be reached if the event
        // loop survived the exception.
        QTimer::singleShot(10, app(), [&later] { later = true; });
        // On a timeout the marker becomes an extra entry in the list, which makes the caller's
        // comparison fail and print the reason.
        if (!QTest::qWaitFor([&later] { return later; }))
            seen << QStringLiteral("<the later event was not processed>");
        app()->setErrorHandler(nullptr);
        return seen;
    }

private slots:
    // Qt Test calls this after each test function and data row, also when a failed check returned
    // early. Without it a handler or hook holding references to that test's dead locals would stay
    // installed.
    void cleanup()
    {
        app()->setErrorHandler(nullptr);
        corv::ui::setMessageBoxHook(nullptr);
    }

    void errorFromTimerReachesHandler_data()
    {
        QTest::addColumn<std::function<void()>>("thrower");
        QTest::addColumn<QString>("text");
        // The lambda is wrapped explicitly because a value streamed into a row must have exactly
        // the type declared for its column.
        QTest::newRow("AppError") << std::function<void()>([] {
            throw corv::AppError(QStringLiteral("Нет товара"));
        }) << QStringLiteral("Нет товара");
        QTest::newRow("DatabaseError") << std::function<void()>([] {
            throw corv::db::DatabaseError(corv::db::DatabaseError::Kind::Server,
                                          QStringLiteral("Database Server Error: lock conflict"));
        }) << QStringLiteral("Database Server Error: lock conflict");
        QTest::newRow("std::exception")
            << std::function<void()>([] { throw std::runtime_error("list index out of bounds"); })
            << QStringLiteral("list index out of bounds");
        // An int has no message to read, so the expected text is the fixed fallback.
        QTest::newRow("anything else")
            << std::function<void()>([] { throw 42; }) << QStringLiteral("Неизвестная ошибка.");
    }

    void errorFromTimerReachesHandler()
    {
        QFETCH(std::function<void()>, thrower);
        QFETCH(QString, text);
        QCOMPARE(throwAndContinue(thrower), QStringList{text});
    }

    void errorInGuardedSlotReachesHandlerAndSignalGoesOn()
    {
        // A signal emitted straight from code, not from an event: notify() never sees it, so
        // only the slot itself can catch what it throws.
        QStringList seen;
        app()->setErrorHandler(
            [&seen](const std::exception_ptr &e) { seen << Application::errorText(e); });
        QPushButton button;
        QList<bool> checkedSeen;
        QObject::connect(&button, &QPushButton::clicked, &button, corv::ui::guarded([] {
            throw corv::AppError(QStringLiteral("Документ уже проведён"));
        }));
        // A guarded slot that takes the signal's argument gets it.
        QObject::connect(
            &button, &QPushButton::clicked, &button,
            corv::ui::guarded([&checkedSeen](bool checked) { checkedSeen << checked; }));
        // The button is not checkable, so each click sends `false`. Both slots run on each of the
        // two clicks, which gives two error texts and two `false` values.
        button.click();
        button.click();
        // No event loop runs between the clicks and this comparison, so the handler must have been
        // called directly from the guarded slot.
        QCOMPARE(seen, QStringList(2, QStringLiteral("Документ уже проведён")));
        // The slots after the failing one still ran: the program goes on.
        QCOMPARE(checkedSeen, QList<bool>({false, false}));
        // runGuarded() returns false when the function threw, after passing the error to the
        // handler, and true otherwise. The count below is therefore 2 from the clicks, 1 from this
        // call and 0 from the next.
        QVERIFY(!corv::ui::runGuarded([] { throw std::runtime_error("x"); }));
        QVERIFY(corv::ui::runGuarded([] {}));
        QCOMPARE(seen.size(), 3);
    }

    void databaseErrorKeepsItsType()
    {
        // The checks sit inside the handler: a failing one returns from the lambda only, but still
        // marks the running test as failed.
        app()->setErrorHandler([](const std::exception_ptr &e) {
            try {
                std::rethrow_exception(e);
            } catch (const corv::db::DatabaseError &err) {
                QCOMPARE(err.kind(), corv::db::DatabaseError::Kind::Refused);
                // Leaves before QFAIL. An exception of another type lands in the empty catch-all
                // and falls through to it.
                return;
            } catch (...) {
            }
            QFAIL("the handler did not get the DatabaseError itself");
        });
        bool called = false;
        QTimer::singleShot(0, app(), [&called] {
            // Set before the throw, because nothing after it in this lambda would run.
            called = true;
            throw corv::db::DatabaseError(corv::db::DatabaseError::Kind::Refused, "gone");
        });
        QTRY_VERIFY(called);
    }

    void errorFromClickedSlot()
    {
        QPushButton button(QStringLiteral("Сохранить"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        int clicks = 0;
        // Deliberately connected without guarded(): the exception unwinds through the button's own
        // mouse handling, and the simulated mouse events bring that path into play where click()
        // would not.
        connect(&button, &QPushButton::clicked, &button, [&clicks] {
            ++clicks;
            throw corv::AppError(QStringLiteral("Поле не заполнено"));
        });
        QStringList seen;
        app()->setErrorHandler(
            [&seen](const std::exception_ptr &e) { seen << Application::errorText(e); });
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(seen, QStringList({"Поле не заполнено", "Поле не заполнено"}));
        // The button is usable again: it did not stay pressed after the first error.
        QVERIFY(!button.isDown());
    }

    void defaultHandlerShowsErrorBox()
    {
        struct Box
        {
            QString title, text;
            int flags;
        };
        QList<Box> boxes;
        // Stands in for the real box, which would block the test until somebody pressed a button.
        corv::ui::setMessageBoxHook([&boxes](const QString &title, const QString &text, int f) {
            boxes.append({title, text, f});
            return corv::ui::MB::ResultOk;
        });
        // No handler is installed here, so the error takes the default path, and that path shows
        // this title.
        app()->setErrorTitle(QStringLiteral("Корвименд"));
        QTimer::singleShot(0, app(), [] { throw corv::AppError(QStringLiteral("Сбой")); });
        QTRY_COMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Корвименд"));
        QCOMPARE(boxes[0].text, QStringLiteral("Сбой"));
        // The mask keeps only the icon bits, so the check does not depend on which buttons were
        // asked for.
        QCOMPARE(boxes[0].flags & 0x70, corv::ui::MB::IconError);
        // cleanup() does not touch the title, so the test resets it itself.
        app()->setErrorTitle(QString());
    }

    void throwingHandlerDoesNotEndTheProgram()
    {
        // A second exception, thrown while the first is being reported, must not leave the event
        // loop either. Only the loop's survival is checked, through the later timer.
        app()->setErrorHandler(
            [](const std::exception_ptr &) { throw std::runtime_error("handler broken"); });
        QTimer::singleShot(0, app(), [] { throw corv::AppError("first"); });
        bool later = false;
        QTimer::singleShot(10, app(), [&later] { later = true; });
        QTRY_VERIFY(later);
    }

    void terminationSignalClosesWindows()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        corv::platform::requestOwnTermination();
        // Polls while events are processed, so the window may close from an event that comes after
        // the request.
        QTRY_VERIFY(!window.isVisible());
    }

    void terminationWaitsForNobody()
    {
        // A main window whose placement cannot be written at close (a settings file in a
        // folder that is gone): after SIGTERM no box may wait for a person.
        struct Window : QWidget
        {
            void closeEvent(QCloseEvent *event) override
            {
                event->accept();
                // The write fails after the event was accepted, so the window closes anyway and
                // only the reporting of the failure is in question.
                corv::ui::storeMainFormPlacement(this, QStringLiteral("/нет/такой/папки/x.ini"));
            }
        } window;
        int boxes = 0;
        corv::ui::setMessageBoxHook([&boxes](const QString &, const QString &, int) {
            ++boxes;
            return corv::ui::MB::ResultOk;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        corv::platform::requestOwnTermination();
        QTRY_VERIFY(!window.isVisible());
        // The state outlasts the closing of the windows, which is what lets the question below be
        // answered without a box.
        QVERIFY(Application::isTerminating());
        QCOMPARE(boxes, 0);
        // A question asked while stopping gets the answer that changes nothing.
        QCOMPARE(corv::ui::messageBox(QStringLiteral("T"), QStringLiteral("Сохранить?"),
                                      corv::ui::MB::YesNo),
                 corv::ui::MB::ResultNo);
        // The hook would have counted the call and returned ResultOk. ResultNo with a count still
        // at 0 shows that the answer was given without reaching the hook.
        QCOMPARE(boxes, 0);
        // The state is not tied to this test's objects, so without the reset it would carry over
        // into whatever runs next.
        Application::resetTerminationForTesting();
    }

    void russianStandardTexts()
    {
        // Installed by main() below, as the program does at start.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        // The help window's search field is Qt Help's own.
        QCOMPARE(QCoreApplication::translate("QHelpSearchQueryWidget", "Search for:"),
                 QStringLiteral("Искать:"));
        // The test runs under the bare "C" locale: dates take the Russian form.
        QCOMPARE(QLocale().language(), QLocale::Russian);
        // Day 1 and month 12 differ, so a month-first format would give 12.01.2017 and fail.
        QCOMPARE(QLocale().toString(QDate(2017, 12, 1), QLocale::ShortFormat),
                 QStringLiteral("01.12.2017"));
    }
};

int main(int argc, char **argv)
{
    // Set before the application object exists, because Qt takes its locale from the environment.
    // LC_ALL outranks LANG and the other LC_ variables, so the tester's own settings have no
    // influence.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    Application::handleTerminationSignals();
    Application app(argc, argv);
    // Missing translations only cause a warning here; the tests still run, and
    // russianStandardTexts() then fails on the untranslated texts.
    if (!corv::ui::installRussianTranslations(app))
        qWarning("qtbase_ru.qm not found");
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
