// Every window of the program on the demo database at its default size, as the operator opens
// it. With CORV_TEST_PICTURES set, each is written there as a picture named after its class (and
// its mode: TfrmDocu-view.png); without it the windows still open, so the suite catches a
// window that no longer opens or fails on the way.

#include "app/CorvimendApp.h"
#include "bindings/DBTreeView.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "db/DatabaseError.h"
#include "directories/BookSimple.h"
#include "directories/BookTT.h"
#include "directories/ExchangeDialogs.h"
#include "directories/NewItem.h"
#include "errors/ErrorDB.h"
#include "errors/ErrorHandler.h"
#include "help/HelpWindow.h"
#include "help/WindowShots.h"
#include "journal/FindOrder.h"
#include "journal/Main.h"
#include "journal/NewDoc.h"
#include "orders/Docu.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "stock/Docs.h"
#include "support/SessionReset.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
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

/** The templates beside the program, as the build puts them beside Corvimend. */
bool copyTemplates()
{
    const QDir from(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + QStringLiteral("/Reports"));
    const QString to = QCoreApplication::applicationDirPath() + QStringLiteral("/Reports");
    QDir().mkpath(to);
    const QStringList names = from.entryList({QStringLiteral("*.frf")}, QDir::Files);
    for (const QString &name : names) {
        QFile::remove(to + QLatin1Char('/') + name);
        if (!QFile::copy(from.filePath(name), to + QLatin1Char('/') + name))
            return false;
    }
    return !names.isEmpty();
}

/**
 * Selects the first group of the tree whose records are listed, so the grid is not empty; with
 * `recordId`, the group of that record, and the record.
 */
bool selectGroupWithRecords(TfrmBookTT *tree, int recordId = -1)
{
    auto *model = qobject_cast<QStandardItemModel *>(tree->DBTV->model());
    if (!model)
        return false;
    tree->DBTV->expandAll();
    QList<QStandardItem *> pending;
    for (int r = 0; r < model->rowCount(); ++r)
        pending << model->item(r);
    while (!pending.isEmpty()) {
        QStandardItem *item = pending.takeFirst();
        tree->DBTV->setCurrentIndex(item->index());
        QApplication::processEvents();
        const int row = recordId < 0 ? 0 : tree->cdsBook->findRow(QStringLiteral("ID"), recordId);
        if (tree->cdsBook->isOpen() && tree->cdsBook->recordCount() > 0 && row >= 0) {
            tree->cdsBook->setCurrentRow(row);
            return true;
        }
        for (int r = 0; r < item->rowCount(); ++r)
            pending << item->child(r);
    }
    return false;
}

/** Empty when the focus is in a field the operator can type into; otherwise where it is. */
QString focusNotInInput(QWidget *dialog)
{
    QWidget *f = QApplication::focusWidget();
    if (!f || !dialog->isAncestorOf(f))
        return QStringLiteral("%1: no focus").arg(className(dialog));
    QWidget *field = f;
    if (qobject_cast<QComboBox *>(f->parentWidget()) ||
        qobject_cast<QAbstractSpinBox *>(f->parentWidget()))
        field = f->parentWidget();
    const auto *edit = qobject_cast<QLineEdit *>(field);
    if ((edit && !edit->isReadOnly()) || qobject_cast<QComboBox *>(field) ||
        qobject_cast<QAbstractSpinBox *>(field))
        return QString();
    return QStringLiteral("%1: focus on %2 %3")
        .arg(className(dialog), className(f), f->objectName());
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

    MessageBoxRecorder m_rec;

    QTemporaryDir m_dir;
    std::unique_ptr<TCorvimendApp> m_app;
    std::unique_ptr<TWindowShots> m_shots;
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

    /** The editor of the order `id` in edit mode, pictured as `name`. */
    void order(int id, const QString &name, const std::function<void(QWidget *)> &prepare = {},
               const std::function<void(QWidget *)> &inside = {})
    {
        main().tcDocs->setCurrentIndex(0);
        const int row = main().cdsDocu->findRow(QStringLiteral("ID"), id);
        QVERIFY2(row >= 0, qPrintable(name));
        main().cdsDocu->setCurrentRow(row);
        modal([this] { trigger(main().acDocsEdit); }, name, prepare, inside);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(copyTemplates());
        m_watchdog.setInterval(500);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            m_modalTicks = w && w == m_lastModal ? m_modalTicks + 1 : 0;
            m_lastModal = w;
            if (w && m_modalTicks >= 20) {
                m_rec.errors << QStringLiteral("left open: ") + className(w);
                w->close();
            }
        });
        m_watchdog.start();
        m_shots = std::make_unique<TWindowShots>(picturesFolder());
        // The import dialog comes after a warning about a directory that is not empty;
        // questions on closing an editor ("save the changes?") are answered no.
        m_rec.answers = [](const MessageBoxRecorder::Box &box) {
            return box.text.startsWith(QStringLiteral("Справочник не пуст."))
                       ? corv::ui::MB::ResultYes
                       : corv::ui::MB::ResultNo;
        };
        m_rec.install();
        const QString ini =
            CreateDemoSettings(m_dir.path(), QStringLiteral("Мастерская «Каблучок»"));
        QVERIFY(!ini.isEmpty());
        resetSession();
        m_app = std::make_unique<TCorvimendApp>(ini);
        // The settings file names no placement: the window opens at the default size.
        main().show();
        QTRY_VERIFY_WITH_TIMEOUT(GL.Connected, 10000);
        SignInAsAdministrator();
        main().OpenDocLists();
        main().UpdateStatusBar();
        // The help collection the build makes beside the program.
        GL.HelpFile = QStringLiteral(CORV_BUILD_BIN_DIR "/mendhelp.qhc");
    }

    void init() { m_rec.clear(); }

    void cleanup()
    {
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
        // Every label, button and column header readable at the default font and size.
        const QStringList cut = shots().cut();
        shots().clearCut();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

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
        // At the default size every toolbar button is on the toolbar, none behind its arrow.
        auto *more =
            main().ToolBar1->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!more || !more->isVisible());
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
            modal([docu] { docu->btnHistory->click(); }, QStringLiteral("TfrmDocuHistory"));
            modal([docu] { trigger(docu->acPrintTags); }, QStringLiteral("ReportPreview-tag"));
        });
        editor(0, false, QStringLiteral("-view"));
        // The demo orders: footwear with two items and a discount, its services; keys
        // (services only); engraving with a markup.
        order(2, QStringLiteral("TfrmDocu-footwear"), {}, [this](QWidget *w) {
            auto *docu = qobject_cast<TfrmDocu *>(w);
            modal([docu] { trigger(docu->acPMovesEdit); }, QStringLiteral("TfrmProduct"));
        });
        order(2, QStringLiteral("TfrmDocu-services"), [](QWidget *w) {
            auto *docu = qobject_cast<TfrmDocu *>(w);
            docu->pcMoves->setCurrentWidget(docu->tsUMoves);
        });
        order(3, QStringLiteral("TfrmDocu-keys"));
        order(4, QStringLiteral("TfrmDocu-engraving"));
    }

    /** The status and the payment of the first order, and a waiting list of every period. */
    void orderDay()
    {
        main().tcDocs->setCurrentIndex(0);
        main().cdsDocu->first();
        main().UpdateActionsWorkingWithDB();
        modal([this] { trigger(main().acDocuStatus); }, QStringLiteral("TfrmDocuStatus"));
        modal([this] { trigger(main().acDocuPayment); }, QStringLiteral("TfrmDocuPayment"));
        main().cbShow->setCurrentIndex(1);
        shots().save(&main(), png(QStringLiteral("TfrmMain-notready")));
        main().cbShow->setCurrentIndex(0);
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
        // A new order of every kind begins with its customer.
        QStringList focus;
        const auto customerFirst = [&focus](QWidget *w) {
            auto *docu = qobject_cast<TfrmDocu *>(w);
            if (QApplication::focusWidget() != docu->cbZakazch &&
                QApplication::focusWidget()->parentWidget() != docu->cbZakazch)
                focus << QStringLiteral("kind %1: %2").arg(docu->KindDocId).arg(focusNotInInput(w));
        };
        modal([this] { main().AppendNewDocu(1); }, QStringLiteral("TfrmDocu-new"), {},
              customerFirst);
        for (int kind : {2, 3})
            modal([this, kind] { main().AppendNewDocu(kind); },
                  QStringLiteral("TfrmDocu-new%1").arg(kind), {}, customerFirst);
        QVERIFY2(focus.isEmpty(), qPrintable(focus.join('\n')));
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
        // A sale shows the sale prices and sums as well.
        const int sale = main().cdsDocs->findRow(QStringLiteral("KINDDOC_ID"), 103);
        QVERIFY(sale >= 0);
        main().cdsDocs->setCurrentRow(sale);
        modal([this] { trigger(main().acDocsEdit); }, QStringLiteral("TfrmDocs-sale"));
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
                  auto *tree = qobject_cast<TfrmBookTT *>(w);
                  // A tree opens on its root group, which holds no records. The first service
                  // consumes goods.
                  const bool services = book == QLatin1String("TfrmBookUsluga");
                  if (tree) {
                      QVERIFY(selectGroupWithRecords(tree, services ? 1 : -1));
                      shots().save(w, book + QStringLiteral("-group-records.png"));
                  }
                  // The fast find with every field the directory searches.
                  trigger(simple->acFastFind);
                  shots().save(w, book + QStringLiteral("-find.png"));
                  trigger(simple->acFastFind);
                  simple->DBG->setFocus();
                  QVERIFY(simple->acEdit->isEnabled());
                  modal([simple] { trigger(simple->acEdit); }, QString());
                  if (services)
                      modal([simple] { trigger(simple->acEdit); }, QStringLiteral("-goods"),
                            [](QWidget *dialog) {
                                dialog->findChild<QTabWidget *>(QStringLiteral("PageControl1"))
                                    ->setCurrentIndex(1);
                            },
                            [this](QWidget *dialog) {
                                auto *edit =
                                    dialog->findChild<QPushButton *>(QStringLiteral("btnEdit"));
                                QVERIFY(edit && edit->isEnabled());
                                modal([edit] { edit->click(); }, QStringLiteral("TfrmNewUslTov"));
                            });
                  // A new record takes what is typed at once.
                  QString focus;
                  modal([simple] { trigger(simple->acAppend); }, QStringLiteral("-new"), {},
                        [&focus](QWidget *dialog) { focus = focusNotInInput(dialog); });
                  QVERIFY2(focus.isEmpty(), qPrintable(focus));
                  modal([simple] { trigger(simple->acExport); },
                        QLatin1Char('-') + book + QStringLiteral("-export"), {},
                        [this](QWidget *exchange) {
                            // The column choice, once, from the first directory's export.
                            if (shots().seen().contains(QStringLiteral("TfrmSelFields")))
                                return;
                            auto *choose =
                                exchange->findChild<QPushButton *>(QStringLiteral("btnSelFields"));
                            if (choose)
                                modal([choose] { choose->click(); },
                                      QStringLiteral("TfrmSelFields"));
                        });
                  modal([simple] { trigger(simple->acImport); },
                        QLatin1Char('-') + book + QStringLiteral("-import"));
                  if (tree && tree->acTreeRename && tree->acTreeRename->isEnabled())
                      modal([tree] { trigger(tree->acTreeRename); }, QLatin1Char('-') + book);
              });
    }

    void periodsAndSettings()
    {
        modal([this] { trigger(main().acChoosePeriod); }, QStringLiteral("TfrmChoosePeriod"));
        // A new period is offered only once the current one is closed: its dialog is opened
        // plainly with the other windows.
        modal([this] { trigger(main().acRPeriodMan); }, QStringLiteral("TfrmPeriodMan"));
        modal([this] { trigger(main().acOptionsApp); }, QStringLiteral("TfrmOptions"));
        modal([this] { trigger(main().findChild<QAction *>(QStringLiteral("acNotifyChannels"))); },
              QStringLiteral("TfrmNotifyChannels"));
        for (int page : {0, 1, 2}) {
            modal([this] { trigger(main().acOptionsUchet); },
                  QStringLiteral("TfrmOptionsUchet-page%1").arg(page + 1),
                  [page](QWidget *w) {
                      w->findChild<QTabWidget *>(QStringLiteral("PageControl1"))
                          ->setCurrentIndex(page);
                  });
        }
    }

    /** The outbox with a message in each state the operator meets. */
    void notifications()
    {
        corv::db::Connection &db = DM->xConnection;
        const QString insert = QStringLiteral(
            "INSERT INTO NOTIFY_OUTBOX (DOCU_ID, EVENT, CHANNEL, RECIPIENT, SUBJECT, BODY, STATE, "
            "ATTEMPTS, LAST_ERROR) VALUES ((SELECT MIN(ID) FROM DOCU), :EV, :CH, :TO, :SUBJ, "
            ":BODY, :STATE, :N, :ERR)");
        const QString body = QStringLiteral("Здравствуйте, Алексей Викторович! Ваш заказ АА 000001 "
                                            "готов, к оплате 800,00 руб.");
        // One message per event and channel of a status, as the outbox keeps them.
        struct Row
        {
            int event;
            int channel;
            const char *to;
            int state;
            int attempts;
            const char *error;
        };
        const Row rows[] = {
            {0, 1, "+79001234567", 2, 1, nullptr},
            {2, 2, "smirnov@example.ru", 0, 2, "Почтовый сервер не отвечает"},
            {0, 2, "smirnov@example.ru", 4, 0, nullptr},
            {2, 1, "+79001234567", 3, 5, "Шлюз ответил: неверный номер"},
        };
        for (const Row &r : rows)
            db.execute(insert, {{QStringLiteral("EV"), r.event},
                                {QStringLiteral("CH"), r.channel},
                                {QStringLiteral("TO"), QString::fromUtf8(r.to)},
                                {QStringLiteral("SUBJ"),
                                 r.channel == 2 ? QVariant(QStringLiteral("Заказ АА 000001 готов"))
                                                : QVariant()},
                                {QStringLiteral("BODY"), body},
                                {QStringLiteral("STATE"), r.state},
                                {QStringLiteral("N"), r.attempts},
                                {QStringLiteral("ERR"),
                                 r.error ? QVariant(QString::fromUtf8(r.error)) : QVariant()}});
        auto *action = main().findChild<QAction *>(QStringLiteral("acNotifications"));
        QVERIFY(action);
        modal([action] { action->trigger(); }, QStringLiteral("TfrmNotifications"));
        // The journal tells the current order's latest message (the failed one).
        main().tcDocs->setCurrentIndex(0);
        main().acDocsReload->trigger();
        const QVariant first =
            DM->xConnection.select(QStringLiteral("SELECT MIN(ID) FROM DOCU")).rows.first().first();
        QVERIFY(main().cdsDocu->locate(QStringLiteral("ID"), first));
        auto *label = main().findChild<QLabel *>(QStringLiteral("lblNotify"));
        QVERIFY(label);
        QCOMPARE(label->text(),
                 QStringLiteral("Уведомление (SMS): ошибка: Шлюз ответил: неверный номер"));
        shots().save(&main(), png(QStringLiteral("TfrmMain-notified")));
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
        // A directory's refused deletion, explained by the server's text.
        const corv::db::DatabaseError refused(
            corv::db::DatabaseError::Kind::Server,
            "Database Server Error: violation of FOREIGN KEY constraint \"FK_MOVES_2\" on "
            "table \"MOVES\"\nForeign key references are present for the record");
        modal([refused] { ShowRefusedChange(refused); }, QStringLiteral("TfrmErrorDB-reference"));
        // A save into a closed working period, refused by the database in its own words.
        const QStringList lines{
            QStringLiteral("exception 1"), QStringLiteral("E_PERIOD_CLOSED"),
            QStringLiteral("Рабочий период 01.10.2026 - 31.10.2026 закрыт другим рабочим "
                           "местом: документ не сохранён."),
            QStringLiteral("At procedure 'P_PERIOD_LOCK' line: 32, col: 9")};
        const auto closed = std::make_exception_ptr(corv::db::DatabaseError(
            corv::db::DatabaseError::Kind::Server,
            corv::db::DatabaseError::serverPrefix() + lines.join(u'\n'), lines));
        modal([closed] { ApplicationException(closed); },
              QStringLiteral("TfrmErrorDB-closedperiod"));
    }

    void help()
    {
        if (!QFileInfo::exists(GL.HelpFile))
            QSKIP("the help collection is not built");
        trigger(main().acHelpHelp);
        TfrmHelp &help = m_app->window<TfrmHelp>();
        QTRY_VERIFY(help.isVisible());
        // The contents are read in the background.
        auto *contents = help.findChild<QHelpContentWidget *>(QStringLiteral("twContents"));
        QVERIFY(contents);
        QTRY_VERIFY(contents->model()->rowCount() > 0);
        QApplication::processEvents();
        shots().save(&help, png(QStringLiteral("TfrmHelp")));
        for (int page : {1, 2}) {
            help.tabs->setCurrentIndex(page);
            shots().save(&help, png(page == 1 ? QStringLiteral("TfrmHelp-index")
                                              : QStringLiteral("TfrmHelp-search")));
        }
        help.tabs->setCurrentIndex(0);
        help.close();
    }

    /** The reports and every other window the application owns, opened plainly. */
    void everyOtherWindow()
    {
        for (const char *a :
             {"acRepSummaKvit", "acRepUslugaKind", "acRepKartaZak", "acRepPrihod", "acRepRashod",
              "acRepRealiz", "acRepNalich", "acManagePrintForms", "acRepCashDay"}) {
            auto *ac = main().findChild<QAction *>(QLatin1String(a));
            if (!ac || !main().HasActionHandler(ac) || !ac->isEnabled())
                continue;
            // The print forms open the band designer on the receipt of their first row.
            const bool forms = QLatin1String(a) == QLatin1String("acManagePrintForms");
            modal([ac] { ac->trigger(); }, QString(), {},
                  [this, forms](QWidget *w) {
                      auto *open = w->findChild<QPushButton *>(QStringLiteral("btnOpen"));
                      if (forms && open)
                          modal([open] { open->click(); }, QStringLiteral("ReportDesigner"));
                  });
        }
        // The change log, as an administrator prints it.
        GL.RoleId = 2;
        main().UpdateActionsWorkingWithDB();
        modal([this] { trigger(main().acRepAuditLog); }, QStringLiteral("TfrmRpAuditLog"), {},
              [this](QWidget *w) {
                  auto *ok = w->findChild<QPushButton *>(QStringLiteral("btnOk"));
                  if (ok)
                      modal([ok] { ok->click(); }, QStringLiteral("ReportPreview-auditlog"));
              });
        // The order search with what it found for a customer's name.
        modal([this] { m_app->window<TfrmFindOrder>().Execute(QStringLiteral("Смирнов")); },
              QStringLiteral("TfrmFindOrder"));
        // The progress of an import halfway.
        modal([] { frmProgress->exec(); }, QStringLiteral("TfrmProgress"),
              [](QWidget *) {
                  frmProgress->PB->setRange(0, 120);
                  frmProgress->PB->setValue(45);
              });
        // Every window, also those made on first use that nothing above opened.
        m_app->makeAll();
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
    // Qt's own texts (the help's search, standard buttons) as the program shows them.
    corv::ui::installRussianTranslations(app);
    testsupport::setUpWindowTests();
    TestGallery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gallery.moc"
