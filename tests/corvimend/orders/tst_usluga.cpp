/*
 * Drives the TfrmUsluga dialog, which adds or edits one service line of an order, and checks both
 * its widgets and the record behind them. open() copies the template database, puts a line into
 * insert or edit and gives the dialog the line list, the order's kind and a callback. choose(),
 * type() and ok() then act on the widgets as a user would, and the tests read the outcome through
 * fieldText(), DM->cdsUslugaLU, m_rec and m_modified. A test has to call open() before it touches
 * m_dlg or m_db, because cleanup() destroys both after each test.
 */
#include "LinesTestDb.h"
#include "orders/Usluga.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using corv::data::CachedList;

namespace {

// Keeps the order of the box, so a comparison with an expected list checks the sorting as well as
// the contents.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Reads a field of the list's current record as text. An invalid variant becomes "null", a Decimal
// uses its own form with a point, such as "700.00", and other values go through QVariant, so
// service id 4 reads "4". The dialog's edit shows the same price with a comma, "700,00", which is
// why the tests expect two spellings of one amount.
QString fieldText(const CachedList &lines, const char *name)
{
    const QVariant v = lines.fieldByName(QLatin1String(name)).value();
    if (!v.isValid())
        return QStringLiteral("null");
    if (v.metaType() == QMetaType::fromType<corv::Decimal>())
        return v.value<corv::Decimal>().toString();
    return v.toString();
}

} // namespace

class TestUsluga : public QObject
{
    Q_OBJECT

    TemplateDatabase m_demo;
    // Collects message boxes in `boxes` and reported errors in `errors`. cleanup() fails a test
    // that leaves anything in `errors`, so a test that provokes an error has to clear it.
    MessageBoxRecorder m_rec;
    std::unique_ptr<LinesDb> m_db;
    // Declared after m_db, so it is destroyed before it: the dialog was given a pointer to a list
    // that m_db owns.
    std::unique_ptr<TfrmUsluga> m_dlg;
    // The values passed to the callback given to SetLine(), in the order of the calls. An empty
    // list means that the dialog reported no change.
    QList<bool> m_modified;

    /** The dialog on order `docuId`: a new line, or the line with `lineId` in edit. */
    void open(int docuId, int kind, int lineId = 0)
    {
        // The dialog goes first because it holds a pointer to the list in m_db. The old database
        // object goes before the copy, which is made under the same file name on every call.
        m_dlg.reset();
        m_db.reset();
        m_db = std::make_unique<LinesDb>(m_demo.copy(QStringLiteral("usluga.fdb")), docuId);
        CachedList &lines = *m_db->umoves;
        // Line ids start above 0, so 0 is free to mean a new line.
        if (lineId)
            m_db->editLine(lines, lineId);
        else
            m_db->appendLine(lines, QStringLiteral("UMOVES"), docuId);
        m_dlg = std::make_unique<TfrmUsluga>();
        m_dlg->SetLine(&lines, kind, [this](bool on) { m_modified << on; });
        m_dlg->show();
        // A failed check here leaves open() only; the test that called it goes on.
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    }

    /** Chooses a service in the box by its name, as a click in the list does. */
    void choose(const QString &name)
    {
        // The name has to belong to the kind the dialog was opened with, since the box lists the
        // services of that kind alone. The check stops a misspelt name from reaching
        // setCurrentIndex() as -1.
        const int i = m_dlg->cbUsluga->findText(name);
        QVERIFY2(i >= 0, qPrintable(name));
        m_dlg->cbUsluga->setCurrentIndex(i);
        // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the
        // signal is sent by hand.
        emit m_dlg->cbUsluga->activated(i);
    }

    // Replaces the text of an edit and leaves it with Tab, after which the tests find the value in
    // the record. With an empty `text` the Delete key alone does the work and the edit is left
    // empty, which checks() uses for a missing price.
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // Only clicks; whether the dialog accepted is read from result() or isVisible() afterwards.
    void ok() { QTest::mouseClick(m_dlg->btnOk, Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_demo.create(true));
        m_rec.install();
    }

    void init()
    {
        m_rec.clear();
        m_modified.clear();
        // PickUsluga is static and outlives each dialog. The handler set by directoryPick()
        // captures a local list by reference, so it must not survive into the next test.
        TfrmUsluga::PickUsluga = {};
    }

    void cleanup()
    {
        m_dlg.reset();
        m_db.reset();
        // A test that has already failed is not failed a second time for the errors that came with
        // it.
        QVERIFY2(m_rec.errors.isEmpty() || QTest::currentTestFailed(),
                 qPrintable(m_rec.errors.join('\n')));
    }

    void widgets()
    {
        open(1, 1);
        QCOMPARE(m_dlg->objectName(), QStringLiteral("frmUsluga"));
        // The global pointer has to name the dialog now open, not one destroyed by an earlier
        // open().
        QCOMPARE(frmUsluga, m_dlg.get());
        // Each name finds the very widget the dialog works with (and only one does).
        const std::pair<const char *, QWidget *> named[] = {{"edNum", m_dlg->edNum},
                                                            {"cbUsluga", m_dlg->cbUsluga},
                                                            {"sbBookUsluga", m_dlg->sbBookUsluga},
                                                            {"edSumma", m_dlg->edSumma},
                                                            {"BitBtn1", m_dlg->BitBtn1},
                                                            {"btnOk", m_dlg->btnOk},
                                                            {"btnCancel", m_dlg->btnCancel}};
        for (const auto &[name, widget] : named) {
            // Asking for all children of the name, not just the first, also catches two widgets
            // that share it.
            const auto found = m_dlg->findChildren<QWidget *>(QLatin1String(name));
            QVERIFY2(found.size() == 1 && found.first() == widget, name);
        }
        QCOMPARE(m_dlg->lbNum->buddy(), m_dlg->edNum);
        QCOMPARE(m_dlg->lbUsluga->buddy(), m_dlg->cbUsluga);
        QCOMPARE(m_dlg->lbSumma->buddy(), m_dlg->edSumma);
        QCOMPARE(m_dlg->lbSumma->text(), QStringLiteral("Стоимость"));
        QCOMPARE(m_dlg->sbBookUsluga->toolTip(), QStringLiteral("Справочник услуг"));
        QVERIFY(m_dlg->btnOk->isDefault());
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Добавить услугу"));
        // Focus arrives through the event loop after the window is shown, so the check retries
        // instead of comparing once.
        QTRY_COMPARE(QApplication::focusWidget(), m_dlg->cbUsluga);
        // The new line's price is 0 until a service is chosen.
        QCOMPARE(m_dlg->edSumma->text(), QStringLiteral("0,00"));
    }

    // Each row pairs an order with its kind and the services of that kind. The lists are in name
    // order, not id order: the footwear services have the ids 4, 1, 2, 3, 5.
    void kindFilter_data()
    {
        QTest::addColumn<int>("docuId");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("services");
        QTest::newRow("footwear") << 1 << 1
                                  << QStringList{"Замена молнии", "Замена набоек (женская обувь)",
                                                 "Замена набоек (мужская обувь)",
                                                 "Проклейка подошвы", "Прошивка подошвы"};
        QTest::newRow("keys") << 3 << 2
                              << QStringList{"Изготовление ключа английского",
                                             "Изготовление ключа домофона"};
        QTest::newRow("engraving")
            << 4 << 3 << QStringList{"Гравировка логотипа", "Гравировка надписи (до 20 знаков)"};
    }

    // The filter is set on DM->cdsUslugaLU, which the dialog shares with the rest of the program,
    // so it has to be gone again after closing. Both ways out are tried, Esc and OK, each on a
    // newly opened dialog.
    void kindFilter()
    {
        QFETCH(int, docuId);
        QFETCH(int, kind);
        QFETCH(QStringList, services);
        for (const bool confirm : {false, true}) {
            open(docuId, kind);
            QCOMPARE(items(m_dlg->cbUsluga), services);
            QVERIFY(DM->cdsUslugaLU->isFiltered());
            if (confirm) {
                // OK is refused while no service is chosen, so one is taken first.
                choose(services.first());
                ok();
                QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
            } else {
                QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
            }
            QVERIFY(!m_dlg->isVisible());
            QVERIFY(!DM->cdsUslugaLU->isFiltered());
            // The whole list is back: 5 footwear, 2 key and 2 engraving services make 9.
            QCOMPARE(DM->cdsUslugaLU->recordCount(), 9);
        }
    }

    void priceFollowsService()
    {
        // A new line takes the price of the service chosen.
        open(1, 1);
        CachedList &lines = *m_db->umoves;
        choose(QStringLiteral("Замена молнии"));
        QCOMPARE(fieldText(lines, "USLUGA_ID"), QStringLiteral("4"));
        QCOMPARE(fieldText(lines, "SUMMA"), QStringLiteral("700.00"));
        // The record holds 700.00 while the edit shows it with the decimal comma.
        QCOMPARE(m_dlg->edSumma->text(), QStringLiteral("700,00"));
        // The operator may type another price.
        type(m_dlg->edSumma, QStringLiteral("650,5"));
        ok();
        QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
        QCOMPARE(fieldText(lines, "SUMMA"), QStringLiteral("650.50"));
        QCOMPARE(lines.state(), CachedList::State::Browse);
        // The two lines order 1 had before, plus the posted one.
        QCOMPARE(lines.recordCount(), 3);
        // The choice, the typed price and OK together lead to a single call of the callback, with
        // true.
        QCOMPARE(m_modified, QList<bool>{true});
    }

    /** Typing part of a name offers the services that contain it; the space is typed. */
    void typedServiceName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pick"); // row of the offer taken by Down and Enter; -1: Tab
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("summa");
        // Both names contain "Замена н" and "набоек", so two different rows below expect this same
        // offer.
        const QStringList heels = {"Замена набоек (женская обувь)",
                                   "Замена набоек (мужская обувь)"};
        QTest::newRow("a beginning: both heel taps, the second taken")
            << "Замена н" << 1 << heels << "2"
            << "400.00";
        QTest::newRow("any part, any case: one service, taken on leaving")
            << "МОЛН" << -1 << QStringList{"Замена молнии"} << "4"
            << "700.00";
        QTest::newRow("two services contain it: nothing taken") << "набоек" << -1 << heels << "null"
                                                                << "0.00";
        QTest::newRow("no service: the box goes back") << "ерунда" << -1 << QStringList{} << "null"
                                                       << "0.00";
    }

    // Types into the box's line edit and compares the completer's popup with the expected offer.
    // It then either picks a row from the popup or leaves the box with Tab, and checks the
    // service, the price and the text that remains.
    void typedServiceName()
    {
        QFETCH(QString, typed);
        QFETCH(int, pick);
        QFETCH(QStringList, offered);
        QFETCH(QString, service);
        QFETCH(QString, summa);
        open(1, 1);
        CachedList &lines = *m_db->umoves;
        QComboBox *box = m_dlg->cbUsluga;
        QTRY_COMPARE(QApplication::focusWidget(), box);
        typeText(box->lineEdit(), typed);
        // The typed text must stay as it is, without being completed in place.
        QCOMPARE(box->currentText(), typed);
        QAbstractItemView *popup = box->completer()->popup();
        QStringList shown;
        if (!offered.isEmpty()) {
            QTRY_VERIFY(popup->isVisible());
            for (int r = 0; r < popup->model()->rowCount(); ++r)
                shown << popup->model()->index(r, 0).data().toString();
        }
        QCOMPARE(shown, offered);
        if (pick >= 0) {
            // The first Down goes to row 0, so reaching row `pick` takes pick + 1 presses. For
            // pick 1 that is two, and Return takes the second heel service, id 2 at 400.00.
            for (int i = 0; i <= pick; ++i)
                QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        } else {
            // The popup is closed first, so that the Tab sent to the line edit leaves the box
            // without a row having been picked.
            if (popup->isVisible())
                QTest::keyClick(popup, Qt::Key_Escape);
            QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
        }
        QCOMPARE(fieldText(lines, "USLUGA_ID"), service);
        QCOMPARE(fieldText(lines, "SUMMA"), summa);
        // The box's item data are service ids, so findData() leads from the expected id to the
        // name. Where no service is taken, the typed text has to disappear from the box.
        QCOMPARE(box->currentText(),
                 service == "null" ? QString() : box->itemText(box->findData(service.toInt())));
    }

    // The price typed by hand holds only until another service is chosen: 300.00 becomes 333.00 by
    // typing and then 500.00, the price of service 3.
    void anotherServiceReplacesTypedPrice()
    {
        // Order 1, line 1: service 1 at 300.00.
        open(1, 1, 1);
        CachedList &lines = *m_db->umoves;
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Редактировать услугу"));
        QCOMPARE(m_dlg->cbUsluga->currentText(), QStringLiteral("Замена набоек (женская обувь)"));
        // Opening the dialog on a line and filling its widgets must not count as a change.
        QVERIFY(!lines.isModified());
        type(m_dlg->edSumma, QStringLiteral("333"));
        QCOMPARE(fieldText(lines, "SUMMA"), QStringLiteral("333.00"));
        choose(QStringLiteral("Проклейка подошвы"));
        QCOMPARE(fieldText(lines, "SUMMA"), QStringLiteral("500.00"));
        QCOMPARE(m_dlg->edSumma->text(), QStringLiteral("500,00"));
        ok();
        QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
        QCOMPARE(fieldText(lines, "USLUGA_ID"), QStringLiteral("3"));
        // The name stored with the line has to change together with the id.
        QCOMPARE(fieldText(lines, "USLUGA_NAME"), QStringLiteral("Проклейка подошвы"));
    }

    // The message names the empty fields one per line, the service before the price, with \r as
    // the line break. An empty message means that OK is accepted.
    void checks_data()
    {
        QTest::addColumn<bool>("chooseService");
        QTest::addColumn<bool>("clearPrice");
        QTest::addColumn<QString>("message");
        // A new line has the price 0 already: only the service is missing.
        QTest::newRow("no service") << false << false << "Заполните поля:\r\rУслуга\r";
        QTest::newRow("no price") << true << true << "Заполните поля:\r\rСтоимость\r";
        QTest::newRow("neither") << false << true << "Заполните поля:\r\rУслуга\rСтоимость\r";
        QTest::newRow("both there") << true << false << "";
    }

    void checks()
    {
        QFETCH(bool, chooseService);
        QFETCH(bool, clearPrice);
        QFETCH(QString, message);
        // Each row works on a new line, so a refused OK can be told by the Insert state that
        // remains.
        open(1, 1);
        CachedList &lines = *m_db->umoves;
        if (chooseService)
            choose(QStringLiteral("Прошивка подошвы"));
        if (clearPrice)
            type(m_dlg->edSumma, QString());
        ok();
        if (message.isEmpty()) {
            QVERIFY(m_rec.boxes.isEmpty());
            QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
            return;
        }
        // A refusal shows one warning, keeps the dialog open and the line in insert, and does not
        // call the callback.
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].text, message);
        QCOMPARE(m_rec.boxes[0].flags, corv::ui::MB::IconWarning);
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(lines.state(), CachedList::State::Insert);
        QVERIFY(m_modified.isEmpty());
    }

    // lineId 0 stands for a new line, as in open().
    void closeWithoutOk_data()
    {
        QTest::addColumn<int>("lineId");
        QTest::addColumn<bool>("escape");
        QTest::newRow("new line, Отмена") << 0 << false;
        QTest::newRow("new line, Esc") << 0 << true;
        QTest::newRow("existing line, Отмена") << 2 << false;
        QTest::newRow("existing line, Esc") << 2 << true;
    }

    void closeWithoutOk()
    {
        QFETCH(int, lineId);
        QFETCH(bool, escape);
        open(1, 1, lineId);
        CachedList &lines = *m_db->umoves;
        choose(QStringLiteral("Замена молнии"));
        type(m_dlg->edSumma, QStringLiteral("1000"));
        if (escape)
            QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(m_dlg->btnCancel, Qt::LeftButton);
        QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
        QCOMPARE(lines.state(), CachedList::State::Browse);
        QCOMPARE(lines.recordCount(), 2);
        QVERIFY(!lines.hasPendingChanges());
        QVERIFY(lines.locate(QStringLiteral("ID"), 2));
        QCOMPARE(fieldText(lines, "USLUGA_ID"), QStringLiteral("3"));
        QCOMPARE(fieldText(lines, "SUMMA"), QStringLiteral("500.00"));
        QVERIFY(m_modified.isEmpty());
    }

    // Types text that is no number and clicks OK without leaving the edit by Tab first, which is
    // why type() is not used. The failure comes as an error, the dialog stays, and the record
    // keeps 500.00.
    void notANumber()
    {
        open(1, 1, 2);
        CachedList &lines = *m_db->umoves;
        m_dlg->edSumma->setFocus();
        m_dlg->edSumma->selectAll();
        typeText(m_dlg->edSumma, QStringLiteral("пятьсот"));
        ok();
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY2(m_rec.errors[0].contains(QStringLiteral("не является числом")),
                 qPrintable(m_rec.errors[0]));
        // The error was expected; left here, it would fail the test in cleanup().
        m_rec.errors.clear();
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(fieldText(lines, "SUMMA"), QStringLiteral("500.00"));
    }

    void directoryPick_data()
    {
        QTest::addColumn<int>("lineId");
        QTest::addColumn<bool>("picked");
        QTest::newRow("new line, picked") << 0 << true;
        QTest::newRow("existing line, picked") << 1 << true;
        QTest::newRow("cancelled") << 1 << false;
    }

    void directoryPick()
    {
        QFETCH(int, lineId);
        QFETCH(bool, picked);
        open(1, 1);
        QVERIFY(!m_dlg->sbBookUsluga->isEnabled());
        QList<int> asked;
        // Stands in for the directory window: it notes the kind it was asked for and returns a
        // service id, or nullopt for a cancelled choice.
        TfrmUsluga::PickUsluga = [&asked, picked](QWidget *, int kind) -> std::optional<int> {
            asked << kind;
            return picked ? std::optional<int>(5) : std::nullopt;
        };
        // Opened again because the handler was not there when the first dialog was made.
        open(1, 1, lineId);
        CachedList &lines = *m_db->umoves;
        QVERIFY(m_dlg->sbBookUsluga->isEnabled());
        // The line may have left the edit state meanwhile; the pick puts it back.
        if (lineId)
            lines.post();
        QTest::mouseClick(m_dlg->sbBookUsluga, Qt::LeftButton);
        // The directory is asked once, with the kind given to SetLine().
        QCOMPARE(asked, QList<int>{1});
        QCOMPARE(fieldText(lines, "USLUGA_ID"), picked ? QStringLiteral("5") : QStringLiteral("1"));
        QCOMPARE(fieldText(lines, "SUMMA"), picked ? QStringLiteral("450.00") : "300.00");
        QCOMPARE(m_dlg->cbUsluga->currentText(),
                 picked ? QStringLiteral("Прошивка подошвы")
                        : QStringLiteral("Замена набоек (женская обувь)"));
        if (picked)
            QCOMPARE(lines.state(), lineId ? CachedList::State::Edit : CachedList::State::Insert);
    }
};

CORV_TEST_MAIN(TestUsluga)
#include "tst_usluga.moc"
