/*
 * Checks the window-test helpers by using them on real dialogs, message boxes and errors. The
 * program has two roles, chosen in main(): started normally it runs the ordinary cases, and with
 * one special argument it runs a set of cases of which three fail on purpose. One ordinary case
 * starts the same executable in that second role and judges its exit code and printed output, so
 * the deliberate failures never count against the parent run. The remaining cases drive the
 * watchers, the key typing, the recorder chain and the picture folder directly in the parent
 * process.
 */
#include "core/AppError.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

namespace {

// Names the dialog and hands it back, so the name is set before exec() shows it: whenModal
// compares object names while the window is up.
QDialog *named(QDialog &d, const char *name)
{
    d.setObjectName(QString::fromLatin1(name));
    return &d;
}

} // namespace

/**
 * Cases that fail inside a modal window or by an error nobody expected, run in a child
 * process: with a helper that leaves the window open, or an error box nobody answers, they
 * would hang there until they are killed.
 */
class FailingInsideModals : public QObject
{
    Q_OBJECT
private slots:
    void checkFailsInsideTheDialog()
    {
        // QVERIFY2 returns from the lambda only, so the dialog is still open afterwards. whenModal
        // sees the failed check and closes it, which lets exec() return.
        whenModal([](QWidget *) { QVERIFY2(false, "the check inside the dialog"); });
        QDialog dialog;
        dialog.exec();
    }

    void anotherDialogAfterTheFailure()
    {
        whenModal([](QWidget *) { QCOMPARE(1, 2); });
        QDialog first;
        first.exec();
        // Nobody answers this one: the failed case must not wait for it.
        QDialog second;
        // No watcher exists for this dialog. The 20 ms sweeper started by
        // closeModalsAfterFailures() closes it, because the case has already failed.
        second.exec();
    }

    void errorNobodyExpected()
    {
        // Thrown from the event loop, not from the case itself, so it has to come through the
        // application's error handler. The wait below keeps the loop running inside this case
        // until the timer has fired.
        QTimer::singleShot(0, [] { throw corv::AppError(QStringLiteral("Сбой записи")); });
        QTest::qWait(50);
    }

    // Shows that a failure ends with its own case and the run goes on. It is the one case of the
    // four that passes.
    void theNextCaseRuns() { QVERIFY(true); }
};

class TestTestSupport : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

private slots:
    void failuresInsideModalsFailAtOnce()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--failing-cases")});
        QVERIFY(child.waitForStarted());
        // Twice the 30 seconds allowed below, so a slow child can still end by itself and be told
        // from one that hangs.
        const bool ended = child.waitForFinished(60000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        // Read before anything is checked, so that each failure message below can show what the
        // child printed.
        const QString out = QString::fromUtf8(child.readAll());
        QVERIFY2(ended, qPrintable(QStringLiteral("the failing cases hang:\n") + out));
        QVERIFY2(clock.elapsed() < 30000, qPrintable(out));
        // qExec's exit code is the number of failed cases.
        QCOMPARE(child.exitCode(), 3);
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : FailingInsideModals::checkFailsInside")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : FailingInsideModals::anotherDialog")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : FailingInsideModals::errorNobodyExpected() "
                                             "unexpected error: Сбой записи")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("PASS   : FailingInsideModals::theNextCaseRuns")),
                 qPrintable(out));
    }

    void whenModalPicksItsWindow()
    {
        // Named: another modal window first is left alone.
        QStringList seen;
        QDialog a, b;
        // This watcher is already polling while "a" is up. The name does not match, so it keeps
        // waiting until the other watcher opens "b" in a nested exec().
        whenModal(QStringLiteral("b"), [&](QWidget *w) {
            seen << w->objectName();
            static_cast<QDialog *>(w)->accept();
        });
        whenModal(
            [&](QWidget *w) {
                seen << w->objectName();
                named(b, "b")->exec();
                static_cast<QDialog *>(w)->accept();
            },
            nullptr);
        named(a, "a")->exec();
        QCOMPARE(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        // `besides`: the window already up is skipped for the one it opens.
        seen.clear();
        QDialog outer, inner;
        // The inner watcher gets the outer window as `besides`. It has no name to go by, so
        // without that any visible modal window, the outer one included, would suit it.
        whenModal([&](QWidget *w) {
            seen << w->objectName();
            whenModal(
                [&](QWidget *v) {
                    seen << v->objectName();
                    static_cast<QDialog *>(v)->accept();
                },
                w);
            named(inner, "inner")->exec();
            static_cast<QDialog *>(w)->accept();
        });
        named(outer, "outer")->exec();
        QCOMPARE(seen, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
    }

    void windowLeftOpenIsClosed()
    {
        QString seen;
        whenModal([&seen](QWidget *w) { seen = w->objectName(); });
        QDialog dialog;
        // The action only looks and leaves no newer watcher waiting, so whenModal ends the dialog
        // itself and exec() returns Rejected.
        QCOMPARE(named(dialog, "looked-at")->exec(), int(QDialog::Rejected));
        QCOMPARE(seen, QStringLiteral("looked-at"));
    }

    void windowStaysForTheNextStep()
    {
        // The step after the inner dialog answers the outer window: it must still be there.
        QDialog outer, inner;
        whenModal([&](QWidget *w) {
            // Made inside the action, so its number is higher than the one whenModal noted before
            // the call. That keeps the outer window open after the action, and this watcher then
            // accepts it; closed by whenModal it would return Rejected.
            whenModal([&](QWidget *again) { static_cast<QDialog *>(again)->accept(); }, &inner);
            // Has to be scheduled before exec(), which blocks until the inner dialog is accepted.
            QTimer::singleShot(0, &inner, [&] { inner.accept(); });
            named(inner, "inner")->exec();
            Q_UNUSED(w);
        });
        QCOMPARE(named(outer, "outer")->exec(), int(QDialog::Accepted));
    }

    // Leaves a watcher waiting on purpose for the next case. Qt Test runs the slots in the order
    // they are declared, so the two must stay together.
    void watcherLeftOverFromACase()
    {
        whenModal([](QWidget *w) { w->setObjectName("taken"); });
    }

    void neverActsInTheNextCase()
    {
        QDialog dialog;
        // 300 ms gives the leftover watcher, which polls every 10 ms, ample time to rename the
        // dialog if it still acted.
        QTimer::singleShot(300, &dialog, &QDialog::accept);
        dialog.exec();
        QCOMPARE(dialog.objectName(), QString());
    }

    void typeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("latin") << QStringLiteral("Abc-12.5");
        QTest::newRow("cyrillic") << QStringLiteral("Ёлкин Щ.");
        QTest::newRow("mixed") << QStringLiteral("ул. Мира, 7б");
    }
    // The slot hides the helper of the same name, hence the leading :: in the call. The mixed row
    // switches between the helper's ASCII and non-ASCII branches within one text.
    void typeText()
    {
        QFETCH(QString, text);
        QLineEdit edit;
        edit.show();
        ::typeText(&edit, text);
        QCOMPARE(edit.text(), text);
    }

    void recorderAnswersAndRecords()
    {
        namespace MB = corv::ui::MB;
        m_rec.install();
        m_rec.answer = MB::ResultNo;
        QCOMPARE(corv::ui::messageBox(QStringLiteral("Т"), QStringLiteral("Первый"), MB::YesNo),
                 int(MB::ResultNo));
        // Once set, this function outranks `answer`, which is still No: the second box returns
        // Yes.
        m_rec.answers = [](const MessageBoxRecorder::Box &b) {
            return b.text == QStringLiteral("Второй") ? int(MB::ResultYes) : int(MB::ResultOk);
        };
        QCOMPARE(corv::ui::messageBox(QStringLiteral("Т"), QStringLiteral("Второй"), MB::YesNo),
                 int(MB::ResultYes));
        QCOMPARE(m_rec.texts(), (QStringList{QStringLiteral("Первый"), QStringLiteral("Второй")}));
        QCOMPARE(m_rec.boxes.first().title, QStringLiteral("Т"));
        QCOMPARE(m_rec.boxes.first().flags, int(MB::YesNo));

        corv::ui::Application::instance()->handleError(
            std::make_exception_ptr(corv::AppError(QStringLiteral("Ошибка записи"))));
        QCOMPARE(m_rec.errors, QStringList{QStringLiteral("Ошибка записи")});
        QVERIFY(m_rec.lastError);

        // clear() resets the records and `answer` but keeps the `answers` function, which is
        // therefore emptied separately below.
        m_rec.clear();
        QVERIFY(m_rec.boxes.isEmpty() && m_rec.errors.isEmpty());
        QCOMPARE(m_rec.answer, int(MB::ResultOk));

        // Gone with uninstall: the real box comes up again.
        m_rec.answers = {};
        m_rec.uninstall();
        // The real box blocks its caller, so the watcher that rejects it must be started first.
        whenModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        corv::ui::messageBox(QStringLiteral("Т"), QStringLiteral("Настоящий"), MB::Ok);
        QVERIFY(m_rec.boxes.isEmpty());
    }

    void innerRecorderGivesWayBack()
    {
        MessageBoxRecorder outer;
        outer.install();
        {
            // Its destructor uninstalls it at the end of the block, which makes the outer recorder
            // the active one again.
            MessageBoxRecorder inner(corv::ui::MB::ResultNo);
            inner.install();
            QCOMPARE(corv::ui::messageBox(QString(), QStringLiteral("Внутри"), 0),
                     int(corv::ui::MB::ResultNo));
            QCOMPARE(inner.texts(), QStringList{QStringLiteral("Внутри")});
        }
        corv::ui::messageBox(QString(), QStringLiteral("Снаружи"), 0);
        QCOMPARE(outer.texts(), QStringList{QStringLiteral("Снаружи")});

        // One that leaves the errors alone: they still reach the outer one, even after the
        // outer one is gone before it.
        auto errorsOnly = std::make_unique<MessageBoxRecorder>();
        errorsOnly->install();
        MessageBoxRecorder boxesOnly;
        // Must be set before install(), which reads it when it chooses the recorder that takes the
        // errors.
        boxesOnly.recordErrors = false;
        boxesOnly.install();
        corv::ui::Application::instance()->handleError(
            std::make_exception_ptr(corv::AppError(QStringLiteral("Первая"))));
        QCOMPARE(errorsOnly->errors, QStringList{QStringLiteral("Первая")});
        // Removes a recorder from the middle of the chain: boxesOnly now links straight to outer,
        // so the next error goes there. The unique_ptr allows this while the later recorder is
        // still alive.
        errorsOnly.reset();
        QCOMPARE(boxesOnly.errors, QStringList());
        corv::ui::Application::instance()->handleError(
            std::make_exception_ptr(corv::AppError(QStringLiteral("Вторая"))));
        QCOMPARE(outer.errors, QStringList{QStringLiteral("Вторая")});
    }

    void picturesGoToTheProgramsFolder()
    {
        QTemporaryDir root;
        qunsetenv("CORV_TEST_PICTURES");
        QCOMPARE(picturesFolder(), QString());
        qputenv("CORV_TEST_PICTURES", root.path().toLocal8Bit());
        const QString folder = picturesFolder();
        // Unset before the comparisons, so a failed one cannot leave the variable pointing at the
        // temporary folder.
        qunsetenv("CORV_TEST_PICTURES");
        QCOMPARE(folder, QDir(root.path()).filePath(QStringLiteral("tst_testsupport")));
        QVERIFY(QFileInfo(folder).isDir());
    }
};

int main(int argc, char **argv)
{
    corv::ui::Application app(argc, argv);
    testsupport::setUpWindowTests();
    if (argc == 2 && qstrcmp(argv[1], "--failing-cases") == 0) {
        FailingInsideModals cases;
        // Passes on the program name alone, since qExec would not know the special argument.
        char *childArgs[] = {argv[0]};
        return QTest::qExec(&cases, 1, childArgs);
    }
    TestTestSupport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testsupport.moc"
