// Every window of the program on the demo database at its default size, as the operator opens
// it. With SCREENSHOT_DIR set, each is written there as a picture named after its class (and
// its mode: TfrmDocu-view.png); without it the windows still open, so the suite catches a
// window that no longer opens or fails on the way.

#include "app/CorvimendApp.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "db/DatabaseError.h"
#include "directories/BookSimple.h"
#include "directories/BookTT.h"
#include "errors/ErrorDB.h"
#include "errors/ErrorHandler.h"
#include "help/HelpWindow.h"
#include "help/WindowShots.h"
#include "journal/Main.h"
#include "journal/NewDoc.h"
#include "orders/Docu.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "stock/Docs.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

void trigger(QAction *action)
{
    QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    action->trigger();
}

QString className(const QWidget *w)
{
    return QLatin1String(w->metaObject()->className());
}

/** The picture's file; no name: the window's class names it. */
QString png(const QString &name)
{
    return name.isEmpty() ? name : name + QStringLiteral(".png");
}

} // namespace

class TestGallery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TCorvimendApp> m_app;
    std::unique_ptr<TWindowShots> m_shots;
    QStringList m_errors;
    QStringList m_boxes;
    /** Closes a window left open by a step that went wrong, so that the run goes on. */
    QTimer m_watchdog;
    QPointer<QWidget> m_lastModal;
    int m_modalTicks = 0;

    TfrmMain &main() { return m_app->main(); }
    TWindowShots &shots() { return *m_shots; }

    /** A modal window opened by `open`, pictured as `name`.png; see TWindowShots. */
    void modal(const std::function<void()> &open, const QString &name,
               const std::function<void(QWidget *)> &prepare = {},
               const std::function<void(QWidget *)> &inside = {})
    {
        QVERIFY2(shots().shootModal(open, png(name), prepare, inside), qPrintable(name));
    }

    /** The order or stock document editor of the first row of `tab`, in edit or view mode. */
    void editor(int tab, bool edit, const QString &suffix,
                const std::function<void(QWidget *)> &inside = {})
    {
        main().tcDocs->setCurrentIndex(tab);
        GL.ZakEdit = GL.SklEdit = edit;
        main().ActiveList()->first();
        const QString name = tab == 0 ? QStringLiteral("TfrmDocu") : QStringLiteral("TfrmDocs");
        modal([this] { trigger(main().acDocsEdit); }, name + suffix, {}, inside);
        GL.ZakEdit = GL.SklEdit = true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_watchdog.setInterval(500);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            m_modalTicks = w && w == m_lastModal ? m_modalTicks + 1 : 0;
            m_lastModal = w;
            if (w && m_modalTicks >= 20) {
                m_errors << QStringLiteral("left open: ") + className(w);
                w->close();
            }
        });
        m_watchdog.start();
        m_shots = std::make_unique<TWindowShots>(qEnvironmentVariable("SCREENSHOT_DIR"));
        corv::ui::setMessageBoxHook([this](const QString &, const QString &text, int) {
            m_boxes << text;
            // Questions on closing an editor ("save the changes?") are answered no.
            return corv::ui::MB::ResultNo;
        });
        corv::ui::Application::instance()->setErrorHandler([this](const std::exception_ptr &e) {
            m_errors << corv::ui::Application::errorText(e);
        });
        const QString ini =
            CreateDemoSettings(m_dir.path(), QStringLiteral("Мастерская «Каблучок»"));
        QVERIFY(!ini.isEmpty());
        GL = TGL();
        m_app = std::make_unique<TCorvimendApp>(ini);
        // The settings file names no placement: the window opens at the default size.
        main().show();
        QTRY_VERIFY_WITH_TIMEOUT(GL.Connected, 10000);
        SignInAsAdministrator();
        main().OpenDocLists();
        main().UpdateStatusBar();
        // The help collection the build makes beside the program.
        GL.HelpFile =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/mendhelp.qhc");
    }

    void init()
    {
        m_errors.clear();
        m_boxes.clear();
    }

    void cleanup() { QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n'))); }

    void cleanupTestCase()
    {
        if (m_app) {
            main().hide();
            DM->xConnection.close();
        }
        m_app.reset();
    }

    void mainWindow()
    {
        main().tcDocs->setCurrentIndex(0);
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
        shots().save(&main(), png(QStringLiteral("TfrmMain")));
        main().tcDocs->setCurrentIndex(1);
        shots().save(&main(), png(QStringLiteral("TfrmMain-stock")));
        main().tcDocs->setCurrentIndex(0);
        modal([this] { trigger(main().acHelpAbout); }, QStringLiteral("TfrmAbout"));
    }

    void orderEditor()
    {
        editor(0, true, QString(), [this](QWidget *w) {
            auto *docu = qobject_cast<TfrmDocu *>(w);
            QVERIFY(docu);
            modal([docu] { trigger(docu->acUMovesEdit); }, QStringLiteral("TfrmUsluga"));
            modal([docu] { docu->sbZakazchInfoClick(); }, QStringLiteral("TfrmZakazchInfo"));
            modal([docu] { docu->sbBookZakazchClick(); }, QStringLiteral("TfrmBookZakazch-insert"));
            modal([docu] { trigger(docu->acPrintKvit); }, QStringLiteral("ReportPreview-receipt"));
        });
        editor(0, false, QStringLiteral("-view"));
        // An order with item lines: the footwear kind.
        const int footwear = main().cdsDocu->findRow(QStringLiteral("KINDDOC_ID"), 1);
        QVERIFY(footwear >= 0);
        main().cdsDocu->setCurrentRow(footwear);
        GL.ZakEdit = true;
        modal([this] { trigger(main().acDocsEdit); }, QStringLiteral("TfrmDocu-footwear"), {},
              [this](QWidget *w) {
                  auto *docu = qobject_cast<TfrmDocu *>(w);
                  modal([docu] { trigger(docu->acPMovesEdit); }, QStringLiteral("TfrmProduct"));
              });
    }

    void newDocuments()
    {
        for (int tab : {0, 1}) {
            main().tcDocs->setCurrentIndex(tab);
            const QString suffix = tab == 0 ? QString() : QStringLiteral("-stock");
            modal([this] { trigger(main().acDocsNew); }, QStringLiteral("TfrmNewDoc") + suffix);
        }
        // The editors of new documents: a footwear order, a receipt to stock.
        main().tcDocs->setCurrentIndex(0);
        modal([this] { main().AppendNewDocu(1); }, QStringLiteral("TfrmDocu-new"));
        main().tcDocs->setCurrentIndex(1);
        modal([this] { main().AppendNewDocs(101); }, QStringLiteral("TfrmDocs-new"));
        main().tcDocs->setCurrentIndex(0);
        main().UpdateStatusBar();
    }

    void stockEditor()
    {
        editor(1, true, QString(), [this](QWidget *w) {
            auto *docs = qobject_cast<TfrmDocs *>(w);
            QVERIFY(docs);
            modal([docs] { trigger(docs->acMovesEdit); }, QStringLiteral("TfrmTovar"));
            modal([docs] { trigger(docs->acPrint); }, QStringLiteral("ReportPreview-stock"));
        });
        editor(1, false, QStringLiteral("-view"));
        main().tcDocs->setCurrentIndex(0);
    }

    void directories_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *a : {"acBookZakazch", "acBookColor", "acBookMaterial", "acBookComment",
                              "acBookOperator", "acBookTovar", "acBookUsluga", "acBookProduct"})
            QTest::newRow(a) << QString::fromLatin1(a);
    }

    /** Each directory, the dialog of its records, of its groups and of its export. */
    void directories()
    {
        QFETCH(QString, action);
        auto *ac = main().findChild<QAction *>(action);
        QVERIFY(ac);
        modal([ac] { trigger(ac); }, QString(), {},
              [this](QWidget *w) {
                  const QString book = className(w);
                  auto *simple = qobject_cast<TfrmBookSimple *>(w);
                  QVERIFY(simple);
                  simple->DBG->setFocus();
                  // A directory may open on a group without records: a new record then.
                  QAction *record = simple->acEdit->isEnabled() ? simple->acEdit : simple->acAppend;
                  modal([record] { trigger(record); }, book + QStringLiteral("-record"));
                  modal([simple] { trigger(simple->acExport); }, book + QStringLiteral("-export"));
                  auto *tree = qobject_cast<TfrmBookTT *>(w);
                  if (tree && tree->acTreeRename && tree->acTreeRename->isEnabled())
                      modal([tree] { trigger(tree->acTreeRename); },
                            book + QStringLiteral("-group"));
              });
    }

    void periodsAndSettings()
    {
        modal([this] { trigger(main().acChoosePeriod); }, QStringLiteral("TfrmChoosePeriod"));
        // A new period is offered only once the current one is closed: its dialog is opened
        // plainly with the other windows.
        modal([this] { trigger(main().acRPeriodMan); }, QStringLiteral("TfrmPeriodMan"));
        modal([this] { trigger(main().acOptionsApp); }, QStringLiteral("TfrmOptions"));
        for (int page : {0, 1}) {
            modal([this] { trigger(main().acOptionsUchet); },
                  QStringLiteral("TfrmOptionsUchet-page%1").arg(page + 1),
                  [page](QWidget *w) {
                      w->findChild<QTabWidget *>(QStringLiteral("PageControl1"))
                          ->setCurrentIndex(page);
                  });
        }
    }

    void errorWindows()
    {
        const auto dbError = std::make_exception_ptr(corv::db::DatabaseError(
            corv::db::DatabaseError::Kind::Server,
            "Database Server Error: violation of FOREIGN KEY constraint \"FK_DOCS_2\" on "
            "table \"DOCS\"\nForeign key references are present for the record"));
        modal([dbError] { ApplicationException(dbError); }, QStringLiteral("TfrmErrorDB"));
        modal([dbError] { ApplicationException(dbError); }, QStringLiteral("TfrmErrorDB-more"),
              [](QWidget *w) {
                  if (auto *db = qobject_cast<TfrmErrorDB *>(w))
                      db->btnMore->click();
              });
        const auto appError = std::make_exception_ptr(
            corv::AppError(QStringLiteral("Не найден шаблон печатной формы Kvit_obuv.frf")));
        modal([appError] { ApplicationException(appError); }, QStringLiteral("TfrmErrorMes"));
    }

    void help()
    {
        if (!QFileInfo::exists(GL.HelpFile))
            QSKIP("the help collection is not built");
        trigger(main().acHelpHelp);
        TfrmHelp &help = m_app->help();
        QTRY_VERIFY(help.isVisible());
        shots().save(&help, png(QStringLiteral("TfrmHelp")));
        help.close();
    }

    /** The reports and every other window the application owns, opened plainly. */
    void everyOtherWindow()
    {
        for (const char *a : {"acRepSummaKvit", "acRepUslugaKind", "acRepKartaZak", "acRepPrihod",
                              "acRepRashod", "acRepRealiz", "acRepNalich", "acManagePrintForms"}) {
            auto *ac = main().findChild<QAction *>(QLatin1String(a));
            if (ac && main().HasActionHandler(ac) && ac->isEnabled())
                modal([ac] { ac->trigger(); }, QString());
        }
        // Never shown: the connection's and the data module's helpers.
        const QStringList notWindows = {QStringLiteral("TfrmConnectDB")};
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const QString name = className(w);
            if (!name.startsWith(QLatin1String("Tfrm")) || notWindows.contains(name) ||
                shots().seen().contains(name))
                continue;
            if (auto *dialog = qobject_cast<QDialog *>(w)) {
                modal([dialog] { dialog->exec(); }, name);
            } else {
                w->show();
                shots().save(w, png(name));
                w->hide();
            }
        }
        QVERIFY2(shots().missing().isEmpty(), qPrintable(shots().missing().join(", ")));
    }
};

int main(int argc, char **argv)
{
    corv::ui::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TestGallery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gallery.moc"
