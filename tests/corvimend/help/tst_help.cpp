/*
 * Checks the built help collection against the program that opens it: topic names quoted in the
 * sources must be pages, pages must show their pictures and the printed captions, and F1, the help
 * action and the search must lead to the right page. initTestCase() copies the collection and
 * creates the template database once. Each test then starts its own program through app(), which
 * points GL.HelpFile at that copy. Tests that only read pages run without a database and call
 * OpenCollection() first, while the F1 tests connect to a copy of the template and leave opening
 * the help to the program. One recorder catches the message boxes of the whole run, so it is
 * cleared before each test and checked for errors after it.
 */
#include "corvimend/AppHarness.h"
#include "corvimend/session/SessionTestDb.h"
#include "help/HelpContext.h"
#include "help/HelpWindow.h"
#include "journal/FindOrder.h"
#include "notify/NotifyTemplatesPage.h"
#include "orders/ReceiptVariables.h"
#include "settings/Options.h"
#include "settings/OptionsUchet.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QDirIterator>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

namespace MB = corv::ui::MB;

namespace {

/** Every topic the program's own sources open: "_xxx.htm" texts in corvimend/. */
QStringList topicsInSources()
{
    QStringList topics;
    // Takes a quoted name that starts with an underscore and has only lower-case letters and
    // underscores, so "_docum_edit.htm" yields _docum_edit.htm. A name such as index.htm does not
    // match, which is why the tests add it by hand.
    const QRegularExpression topic(QStringLiteral("\"(_[a-z_]*\\.htm)\""));
    // With the environment variable unset the path shrinks to /corvimend, and a folder that does
    // not exist yields no files and an empty list. The check for known callers in
    // everyTopicOfTheSourcesIsAPage() catches that.
    QDirIterator it(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + QStringLiteral("/corvimend"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = topic.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            if (!topics.contains(name))
                topics << name;
        }
    }
    // Sorted so that failure messages come in the same order whatever order the folders are read
    // in.
    topics.sort();
    return topics;
}

} // namespace

/** The help collection as the build makes it, shown by the program's help window. */
class TestHelp : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

    // Created once in initTestCase(); connected tests work on copies, so their changes stay out of
    // the template.
    TemplateDatabase m_db;
    // Holds the settings files and the copied collection, and is deleted together with the test
    // object.
    QTemporaryDir m_dir;
    // Path of the private copy, set by initTestCase() and put into GL.HelpFile by app().
    QString m_collection;

    // Writes a settings file named after the test and starts the program on it. Without connect
    // the database name stays empty and the main window is never shown. With it, the window is
    // shown, the connection awaited and the rights set by hand. The caller must hold the returned
    // pointer while it uses the windows.
    std::unique_ptr<AppHarness> app(const QString &name, bool connect)
    {
        QString db;
        if (connect)
            db = m_db.copy(name + QStringLiteral(".fdb"));
        const QString ini = m_dir.filePath(name + QStringLiteral(".ini"));
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(ini));
        f.write(QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n")
                    .arg(db)
                    .toLocal8Bit());
        // Closed before the program starts, so that the buffered text is on disk when the settings
        // are read.
        f.close();
        auto run = std::make_unique<AppHarness>(ini);
        GL.HelpFile = m_collection;
        if (connect) {
            run->main->show();
            TfrmMain *w = run->main;
            // A start that fails and hides the window ends the wait early instead of using up the
            // whole timeout. Neither outcome stops the test here, so tests that depend on the
            // database check GL.Connected themselves.
            if (!QTest::qWaitFor([w] { return GL.Connected || !w->isVisible(); }))
                qWarning("the start-up sequence did not run");
            // Set a second time because the start-up sequence has run since the first assignment;
            // the tests must use the copy whatever it left there.
            GL.HelpFile = m_collection;
            GL.OperatorId = 1;
            GL.ZakView = GL.ZakEdit = GL.ZakInsert = true;
            GL.RoleId = AdministratorRoleId;
            // Must follow the assignments above: it brings the actions into line with the rights
            // just set.
            w->UpdateActionsWorkingWithDB();
        }
        return run;
    }

private slots:
    void initTestCase()
    {
        // A private copy: the search index is written beside the collection.
        QVERIFY(QFile::exists(QStringLiteral(HELP_COLLECTION)));
        m_collection = m_dir.filePath(QStringLiteral("mendhelp.qhc"));
        QVERIFY(QFile::copy(QStringLiteral(HELP_COLLECTION), m_collection));
        // The collection file only refers to the .qch, which holds the pages themselves, so both
        // have to lie side by side in the private folder.
        const QString qch = QFileInfo(QStringLiteral(HELP_COLLECTION)).absolutePath() +
                            QStringLiteral("/mendhelp.qch");
        QVERIFY(QFile::copy(qch, m_dir.filePath(QStringLiteral("mendhelp.qch"))));
        QVERIFY(m_db.create(true));
        m_rec.install();
    }

    void init() { m_rec.clear(); }

    // Fails a test on a recorded error even if the test itself never looked at the recorder.
    void cleanup() { QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n'))); }

    void everyTopicOfTheSourcesIsAPage()
    {
        const QStringList topics = topicsInSources();
        // The list really comes from the sources: the known callers are in it.
        for (const char *known : {"_docum_edit.htm", "_options_db.htm", "_options_sved.htm",
                                  "_options_param.htm", "_rabper_uprav.htm"})
            QVERIFY2(topics.contains(QLatin1String(known)), known);
        auto run = app(QStringLiteral("topics"), false);
        QVERIFY(frmHelp->OpenCollection(GL.HelpFile));
        // Names are gathered and reported together, so one run shows the full list of absent pages
        // instead of stopping at the first.
        QStringList missing;
        // The goods, services and products directories share one topic.
        for (const QString &t :
             topics + QStringList{QStringLiteral("_books_.htm"), QStringLiteral("index.htm"),
                                  QStringLiteral("_first_day.htm")})
            if (!frmHelp->HasTopic(t))
                missing << t;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        // A page's picture comes with it.
        QVERIFY(!frmHelp->engine()
                     ->fileData(HelpTopicUrl(QStringLiteral("images/frmDocu.png")))
                     .isEmpty());
    }

    /** The pictures come from the screenshot step: none is promised for later, none is lost. */
    void everyWindowPageShowsItsWindow()
    {
        auto run = app(QStringLiteral("pictures"), false);
        QVERIFY(frmHelp->OpenCollection(GL.HelpFile));
        const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
        QStringList faults;
        for (const QString &t : topicsInSources() + QStringList{QStringLiteral("index.htm"),
                                                                QStringLiteral("_scan.htm")}) {
            // A page that is not in the collection comes back as empty data, has no pictures and
            // so is reported below as "no picture".
            const QString page = QString::fromUtf8(frmHelp->engine()->fileData(HelpTopicUrl(t)));
            if (page.contains(QStringLiteral("будет добавлен позже")))
                faults << t + QStringLiteral(": a picture promised for later");
            int pictures = 0;
            // The loop header counts each image tag, found or not. A page whose single picture is
            // absent is therefore reported once, with the picture's name, and not also as having
            // none.
            for (auto m = img.globalMatch(page); m.hasNext(); ++pictures) {
                const QString src = m.next().captured(1);
                if (frmHelp->engine()->fileData(HelpTopicUrl(src)).isEmpty())
                    faults << t + QStringLiteral(": no ") + src;
            }
            // A window's page shows that window; the scanner has none.
            if (pictures == 0 && t != QLatin1String("_scan.htm"))
                faults << t + QStringLiteral(": no picture");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    /** The order's page names the discount and the markup as the receipt prints them. */
    void pagesNameTheDeviationAsPrinted()
    {
        auto run = app(QStringLiteral("deviation"), false);
        QVERIFY(frmHelp->OpenCollection(GL.HelpFile));
        // Returns the caption the receipt code itself makes for a total of 100.00: 9500 stands for
        // 95.00, a discount of 5 %, and 10500 for 105.00, a markup of 5 %. Taking the words from
        // MakeDOCVAR() makes the test fail when the receipt's wording changes and the help page
        // does not.
        const auto printed = [](std::int64_t withDeviation) {
            ReceiptSource s;
            s.total = corv::Decimal(10000, 2);
            s.totalWotkl = corv::Decimal(withDeviation, 2);
            s.otklProc = 5;
            return MakeDOCVAR(s).OtklCaption;
        };
        // The data is raw HTML, so the entity is turned into the character it stands for;
        // otherwise a caption with a non-breaking space would not be found.
        const QString page = QString::fromUtf8(frmHelp->engine()->fileData(
                                                   HelpTopicUrl(QStringLiteral("_docum_edit.htm"))))
                                 .replace(QStringLiteral("&nbsp;"), QStringLiteral("\u00a0"));
        for (const QString &caption : {printed(9500), printed(10500)})
            QVERIFY2(page.contains(QStringLiteral("«") + caption + QStringLiteral("»")),
                     qPrintable(caption));
        for (const QString &t : topicsInSources())
            QVERIFY2(!QString::fromUtf8(frmHelp->engine()->fileData(HelpTopicUrl(t)))
                          .contains(QStringLiteral("Отклонение, %")),
                     qPrintable(t));
    }

    /** F1 in a window opens the page that describes that window. */
    void f1OpensThePageOfTheWindow_data()
    {
        // Each row pairs a window's object name with the topic F1 must open. A new row also needs
        // a branch in the test below, or it falls through to the last one, the stock-in report.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("topic");
        QTest::newRow("customer card") << "frmRpKartaZak"
                                       << "_rep_kvit.htm";
        QTest::newRow("stock in") << "frmRpPrihod"
                                  << "_rep_prihod.htm";
        QTest::newRow("order search") << "frmFindOrder"
                                      << "_find_order.htm";
        QTest::newRow("notification channels") << "frmNotifyChannels"
                                               << "_notify_channels.htm";
    }
    void f1OpensThePageOfTheWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, topic);
        auto run = app(QStringLiteral("f1window"), true);
        QVERIFY(GL.Connected);
        QString shown;
        QString opened;
        // Set up before the action is triggered, because the modal window appears during that
        // call. If no window opens, both strings stay empty and the comparisons at the end fail.
        whenModal([&](QWidget *w) {
            opened = w->objectName();
            // The key goes where a user's would, to the focused control, so F1 has to work from
            // there too; the window itself stands in when nothing has the focus.
            QWidget *focus = w->focusWidget() ? w->focusWidget() : w;
            QTest::keyClick(focus, Qt::Key_F1);
            // Left empty when the help did not open, so a topic remaining from an earlier call
            // cannot pass for the answer.
            shown = frmHelp->isVisible() ? frmHelp->CurrentTopic() : QString();
            frmHelp->close();
            w->close();
        });
        if (window == QLatin1String("frmFindOrder"))
            run->app->window<TfrmFindOrder>().Execute(QStringLiteral("Смирнов"));
        else if (window == QLatin1String("frmRpKartaZak"))
            run->main->acRepKartaZak->trigger();
        else if (window == QLatin1String("frmNotifyChannels"))
            run->main->findChild<QAction *>(QStringLiteral("acNotifyChannels"))->trigger();
        else
            run->main->acRepPrihod->trigger();
        // The window is compared before the topic, so opening the wrong window is reported as such
        // and not as a wrong page.
        QCOMPARE(opened, window);
        QCOMPARE(shown, topic);
        QVERIFY2(m_rec.texts().isEmpty(), qPrintable(m_rec.texts().join('\n')));
    }

    void f1InTheOrderEditor()
    {
        auto run = app(QStringLiteral("f1docu"), true);
        QVERIFY(GL.Connected);
        // The editor is opened on the journal's current order, so the journal must not be empty.
        QVERIFY(!run->main->cdsDocu->isEmpty());
        QString topic;
        bool modalHelp = false;
        whenModal([&](QWidget *docu) {
            QWidget *focus = docu->focusWidget() ? docu->focusWidget() : docu;
            QTest::keyClick(focus, Qt::Key_F1);
            topic = frmHelp->isVisible() ? frmHelp->CurrentTopic() : QString();
            // Above a modal editor the help takes input until it is closed.
            modalHelp = frmHelp->windowModality() == Qt::ApplicationModal;
            frmHelp->close();
            docu->close();
        });
        run->main->acDocsEdit->trigger();
        QCOMPARE(topic, QStringLiteral("_docum_edit.htm"));
        QVERIFY(modalHelp);
        QVERIFY(m_rec.texts().isEmpty());
    }

    void f1FollowsThePage()
    {
        auto run = app(QStringLiteral("f1pages"), true);
        QStringList topics;
        whenModal([&](QWidget *w) {
            auto *d = qobject_cast<TfrmOptionsUchet *>(w);
            QVERIFY(d);
            // The list in a range-based loop needs one element type, hence the cast of the third
            // page. F1 goes to the dialog itself each time, so only the current tab can account
            // for the different topics.
            for (QWidget *page : {d->tshSved, d->tshParam, static_cast<QWidget *>(d->tshNotify)}) {
                d->PageControl1->setCurrentWidget(page);
                QTest::keyClick(d, Qt::Key_F1);
                topics << frmHelp->CurrentTopic();
                // Closed after each page, so that every F1 has to open the help anew.
                frmHelp->close();
            }
            d->close();
        });
        run->main->acOptionsUchet->trigger();
        QCOMPARE(topics, QStringList({"_options_sved.htm", "_options_param.htm", "_notify.htm"}));

        // A second dialog needs a callback of its own. It appends to the same list; had it not
        // run, the last entry would still be _notify.htm and the final comparison would fail.
        whenModal([&](QWidget *w) {
            QTest::keyClick(w, Qt::Key_F1);
            topics << frmHelp->CurrentTopic();
            frmHelp->close();
            w->close();
        });
        run->main->acOptionsApp->trigger();
        QCOMPARE(topics.last(), QStringLiteral("_options_db.htm"));
    }

    void helpActionOpensTheContents()
    {
        auto run = app(QStringLiteral("contents"), false);
        // The program runs without a database here, so the help must be available before any
        // connection.
        QVERIFY(run->main->acHelpHelp->isEnabled());
        run->main->acHelpHelp->trigger();
        QVERIFY(frmHelp->isVisible());
        // Opened from the main window the help blocks nothing, unlike the help above the modal
        // order editor.
        QCOMPARE(frmHelp->windowModality(), Qt::NonModal);
        QCOMPARE(frmHelp->CurrentTopic(), QStringLiteral("index.htm"));
        QCOMPARE(frmHelp->tabs->tabText(frmHelp->tabs->currentIndex()),
                 QStringLiteral("Содержание"));
        QVERIFY(frmHelp->browser->toPlainText().contains(QStringLiteral("журнал")));
        QHelpContentModel *contents = frmHelp->engine()->contentModel();
        // The contents are filled in the background, so the rows are not there right after the
        // window opens.
        QVERIFY(QTest::qWaitFor([contents] { return contents->rowCount() > 0; }));
        const QModelIndex root = contents->index(0, 0);
        QVERIFY(contents->rowCount(root) >= 20);
        // A picture for a person to look at, only when CORV_TEST_PICTURES names a folder.
        const QString dir = picturesFolder();
        if (!dir.isEmpty()) {
            frmHelp->ShowTopic(run->main, QStringLiteral("_options_param.htm"));
            // Gives the window time to load and paint the page before it is captured.
            QTest::qWait(200);
            QVERIFY(frmHelp->grab().save(dir + QStringLiteral("/frmHelp.png")));
        }
        frmHelp->close();
    }

    void missingCollectionIsReported()
    {
        auto run = app(QStringLiteral("missing"), false);
        const QString none = m_dir.filePath(QStringLiteral("none/mendhelp.qhc"));
        // Replaces the path app() has set, and names a folder that was never created.
        GL.HelpFile = none;
        HelpContext(run->main, QStringLiteral("_docum_edit.htm"));
        run->main->acHelpHelp->trigger();
        // The message is expected twice, once from the direct HelpContext() call and once from the
        // menu action. It must not be recorded as an error, or cleanup() would fail the test.
        QCOMPARE(m_rec.texts(), QStringList(2, QStringLiteral("Не найден файл справки ") + none));
        QVERIFY(!frmHelp->isVisible());
    }

    void searchFindsThePeriodPages()
    {
        auto run = app(QStringLiteral("search"), false);
        QVERIFY(frmHelp->OpenCollection(GL.HelpFile));
        // The spy is attached before the search starts, so the signal cannot be missed.
        QSignalSpy finished(frmHelp, &TfrmHelp::searchFinished);
        frmHelp->Search(QStringLiteral("период"));
        // The long limit leaves room for building the search index.
        QVERIFY(finished.wait(60000));
        QHelpSearchEngine *search = frmHelp->engine()->searchEngine();
        QStringList pages;
        for (const QHelpSearchResult &r : search->searchResults(0, search->searchResultCount()))
            pages << r.url().fileName();
        for (const char *page : {"_vyb_rabper.htm", "_rabper_uprav.htm"})
            QVERIFY2(pages.contains(QLatin1String(page)), qPrintable(pages.join(", ")));
        // A page that must not match shows that the search selects pages and does not simply
        // return them all.
        QVERIFY(!pages.contains(QStringLiteral("_books_color.htm")));
    }
};

CORV_TEST_MAIN(TestHelp)

#include "session/Global.h"
#include "session/Rights.h"
#include "tst_help.moc"
