/*
 * Drives the goods line dialog by typed text, clicks and keys and checks what it leaves in the
 * line list of document 900. A test calls lines to open the list for a document kind, appends a
 * line or edits the first one, registers its actions with whenModal and then calls exec, which
 * blocks while those actions run. whenModal therefore has to come before exec. The database copy
 * and the forms are built once by run and shared by the tests, so each test sets the kind, the
 * list and the NewLine flag it relies on.
 */
#include "StockTestDb.h"
#include "data/CachedList.h"
#include "stock/Docs.h"
#include "stock/Tovar.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using corv::data::CachedList;

/** The goods line dialog on the lines of the fixture's receipt (document 900). */
class TestTovar : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    QTemporaryDir m_dir;
    // Collects message boxes and errors in place of showing them. init empties it before each
    // test, and cleanup fails the test if an error was recorded that nobody expected.
    MessageBoxRecorder m_reports;
    std::unique_ptr<StockRun> m_run;

    // Builds the database copy and the forms on the first call and returns the same run
    // afterwards. It needs the template made in initTestCase. Changes that a test stores in the
    // file would be seen by the tests after it.
    StockRun &run()
    {
        if (!m_run) {
            const QString path = m_db.copy(QStringLiteral("tovar.fdb"));
            const int period =
                selectValue(path, "SELECT FIRST 1 ID FROM RPERIOD ORDER BY ID DESC").toInt();
            execSql(path, stockFixtureSql(period));
            m_run = std::make_unique<StockRun>(path, m_dir.filePath("tovar.ini"));
        }
        return *m_run;
    }

    /** The editor's line list open on document 900 as if the editor showed it. */
    CachedList &lines(int kind)
    {
        CachedList &moves = *run().docs->cdsMoves;
        run().docs->KindDoc = kind;
        // Closing first makes open run the query again with the parameter, which also drops lines
        // that an earlier test left in the list.
        moves.close();
        moves.setParam(QStringLiteral("CURDOC_ID"), 900);
        moves.open();
        frmTovar->Moves = &moves;
        // The kind is kept twice, in the editor's module and in the dialog, and both have to agree
        // for the fields and the layout to match.
        frmTovar->KindDoc = kind;
        return moves;
    }

    // Puts the list into insert with the keys a new line needs, and leaves goods, quantity and
    // price empty for the dialog to fill. NewLine selects the dialog's title for adding and stays
    // set on the shared form, which is why the editing tests set it back to false.
    void appendLine(CachedList &moves)
    {
        moves.append();
        moves.fieldByName("ID").setValue(9500 + moves.recordCount());
        moves.fieldByName("DOC_ID").setValue(900);
        moves.fieldByName("NPP").setValue(50);
        moves.fieldByName("SUMMA").setValue(0);
        frmTovar->NewLine = true;
    }

    static void type(QWidget *w, const QString &text) { typeText(w, text); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.create(false));
        m_reports.install();
    }
    void init() { m_reports.clear(); }
    void cleanup()
    {
        QVERIFY2(m_reports.errors.isEmpty(), qPrintable(m_reports.errors.join('\n')));
    }
    void cleanupTestCase() { m_run.reset(); }

    void boxesInStep_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("tovarId");
        QTest::addColumn<QString>("artikul");
        QTest::addColumn<QString>("ean");
        QTest::addColumn<QString>("name");
        // The name is found regardless of case. The box keeps the text as typed, "набойка", while
        // article and barcode are filled from goods 901.
        QTest::newRow("name in another case") << "cbTov"
                                              << "набойка" << 901 << "NB-01"
                                              << "4600000000017"
                                              << "набойка";
        QTest::newRow("article in another case") << "cbArtikul"
                                                 << "kl-2" << 902 << "kl-2"
                                                 << "ABC123x"
                                                 << "Клей Момент";
        QTest::newRow("barcode as stored") << "cbEan13"
                                           << "ABC123x" << 902 << "KL-2"
                                           << "ABC123x"
                                           << "Клей Момент";
        // Unlike names and articles, a barcode must match exactly: "abc123X" does not find the
        // stored "ABC123x", so no goods are chosen and the other boxes stay empty.
        QTest::newRow("barcode in another case") << "cbEan13"
                                                 << "abc123X" << 0 << ""
                                                 << "abc123X"
                                                 << "";
        QTest::newRow("unknown name") << "cbTov"
                                      << "Гвозди" << 0 << ""
                                      << ""
                                      << "Гвозди";
    }
    void boxesInStep()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, tovarId);
        QFETCH(QString, artikul);
        QFETCH(QString, ean);
        QFETCH(QString, name);
        CachedList &moves = lines(101);
        const int before = moves.recordCount();
        appendLine(moves);

        // A failed QCOMPARE inside the callback returns only from the callback. The flag stays
        // false then, or if the dialog never appeared, and the test stops after exec.
        bool checked = false;
        whenModal("frmTovar", [&](QWidget *d) {
            auto *dialog = static_cast<TfrmTovar *>(d);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Добавить товар"));
            QVERIFY(dialog->cbArtikul->currentText().isEmpty());
            QVERIFY(dialog->focusWidget() == dialog->cbArtikul ||
                    dialog->focusWidget() == dialog->cbArtikul->lineEdit());
            type(dialog->findChild<QComboBox *>(box)->lineEdit(), typed);
            QCOMPARE(dialog->cbArtikul->currentText(), artikul);
            QCOMPARE(dialog->cbEan13->currentText(), ean);
            QCOMPARE(dialog->cbTov->currentText(), name);
            QCOMPARE(moves.fieldByName("TOVAR_ID").asInt(), tovarId);
            dialog->edKolvo->setFocus();
            type(dialog->edKolvo, QStringLiteral("2"));
            // Without goods no price is filled in. Typing one leaves the goods as the only thing
            // missing, so the warning must list the ID alone.
            if (tovarId == 0) {
                dialog->edCena->setFocus();
                type(dialog->edCena, QStringLiteral("5"));
            }
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
            if (tovarId == 0) {
                // The check names the goods by the line's ID label; the dialog stays.
                QCOMPARE(m_reports.boxes.size(), 1);
                QCOMPARE(m_reports.boxes.first().text, QStringLiteral("Заполните поля:\r\rID\r"));
                QCOMPARE(m_reports.boxes.first().flags, corv::ui::MB::IconWarning);
                QVERIFY(dialog->isVisible());
                // The refused OK left the dialog open, so Escape is needed to end exec.
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
            checked = true;
        });
        const int result = frmTovar->exec();
        QVERIFY(checked);
        if (tovarId == 0) {
            QCOMPARE(result, int(QDialog::Rejected));
            // Cancelling takes the appended line out of the list again.
            QCOMPARE(moves.recordCount(), before);
            return;
        }
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(moves.state(), CachedList::State::Browse);
        QCOMPARE(moves.recordCount(), before + 1);
        QVERIFY(m_reports.boxes.isEmpty());
        // Prices come from the goods; the sale price is kept even outside a sale.
        const QString cena = tovarId == 901 ? "25.00" : "120.00";
        const QString prod = tovarId == 901 ? "40.00" : "150.00";
        QCOMPARE(moves.fieldByName("CENA").asDecimal().toString(), cena);
        QCOMPARE(moves.fieldByName("CENA_REALIZ").asDecimal().toString(), prod);
        QCOMPARE(moves.fieldByName("SUMMA").asDecimal().toString(),
                 tovarId == 901 ? QStringLiteral("50.00") : QStringLiteral("240.00"));
        QVERIFY(moves.fieldByName("SUMMA_REALIZ").isNull());
    }

    // On an untouched new line the warning lists goods, quantity and price together, in this
    // order, instead of stopping at the first gap.
    void missingFields()
    {
        CachedList &moves = lines(101);
        appendLine(moves);
        whenModal("frmTovar", [&](QWidget *d) {
            QTest::mouseClick(static_cast<TfrmTovar *>(d)->btnOk, Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        frmTovar->exec();
        QCOMPARE(m_reports.boxes.size(), 1);
        QCOMPARE(m_reports.boxes.first().text,
                 QStringLiteral("Заполните поля:\r\rID\rКол-во\rЦена\r"));
    }

    // Stock on hand is shown for the outgoing kinds 102, 103 and 108 only, and the realization
    // fields for the sale 103 only.
    void stockOnHand_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("realization");
        QTest::newRow("101 receipt") << 101 << false << false;
        QTest::newRow("107 surplus") << 107 << false << false;
        QTest::newRow("102 consumption") << 102 << true << false;
        QTest::newRow("103 sale") << 103 << true << true;
        QTest::newRow("108 write-off") << 108 << true << false;
    }
    void stockOnHand()
    {
        QFETCH(int, kind);
        QFETCH(bool, shown);
        QFETCH(bool, realization);
        CachedList &moves = lines(kind);
        moves.first();
        moves.edit();
        frmTovar->NewLine = false;
        // The texts are gathered inside the callback and compared after exec, once for the line as
        // opened and once after each of two choices of goods.
        QStringList seen;
        whenModal("frmTovar", [&](QWidget *d) {
            auto *dialog = static_cast<TfrmTovar *>(d);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Редактировать товар"));
            QCOMPARE(dialog->cbTov->currentText(), QStringLiteral("Набойка"));
            QCOMPARE(dialog->cbArtikul->currentText(), QStringLiteral("NB-01"));
            QCOMPARE(dialog->edNalichKol->isVisible(), shown);
            QCOMPARE(dialog->edCenaRealiz->isVisible(), realization);
            QCOMPARE(dialog->edSummaRealiz->isVisible(), realization);
            QCOMPARE(dialog->edEdizm->text(), QStringLiteral("пара"));
            // Nothing until goods are chosen again.
            seen << dialog->edNalichKol->text();
            // The old name is removed first, so the typed text does not join it.
            dialog->cbTov->lineEdit()->clear();
            type(dialog->cbTov->lineEdit(), QStringLiteral("Клей Момент"));
            seen << dialog->edNalichKol->text();
            dialog->cbTov->lineEdit()->clear();
            type(dialog->cbTov->lineEdit(), QStringLiteral("Шнурки"));
            seen << dialog->edNalichKol->text();
            QCOMPARE(dialog->edEdizm->text(), QStringLiteral("пара"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(frmTovar->exec(), int(QDialog::Rejected));
        // The number has a decimal comma and three places. The third entry must be blank again:
        // the glue's figure may not linger when other goods are chosen.
        const QString glue = shown ? QStringLiteral("2,500") : QString();
        QCOMPARE(seen, QStringList({QString(), glue, QString()}));
        // Cancel restores the line as it was.
        QCOMPARE(moves.state(), CachedList::State::Browse);
        QCOMPARE(moves.fieldByName("TOVAR_ID").asInt(), 901);
        QCOMPARE(moves.fieldByName("CENA").asDecimal().toString(), QStringLiteral("25.00"));
    }

    void saleSums()
    {
        CachedList &moves = lines(103);
        appendLine(moves);
        whenModal("frmTovar", [&](QWidget *d) {
            auto *dialog = static_cast<TfrmTovar *>(d);
            type(dialog->cbTov->lineEdit(), QStringLiteral("Шнурки"));
            dialog->edKolvo->setFocus();
            type(dialog->edKolvo, QStringLiteral("0,333"));
            dialog->edCenaRealiz->setFocus();
            // 0.333 × 10.50 = 3.4965 shows as 3,50, and 0.333 × 20.00 as 6,66. Both prices come
            // from the goods, since the test types only the quantity.
            QCOMPARE(dialog->edSumma->text(), QStringLiteral("3,50"));
            QCOMPARE(dialog->edSummaRealiz->text(), QStringLiteral("6,66"));
            // Return in the last field has to accept the dialog, as the result of exec shows.
            QTest::keyClick(dialog->edCenaRealiz, Qt::Key_Return);
        });
        QCOMPARE(frmTovar->exec(), int(QDialog::Accepted));
        QCOMPARE(moves.fieldByName("SUMMA_REALIZ").asDecimal().toString(), QStringLiteral("6.66"));
    }

    void screenshot()
    {
        // Makes a picture only on request: without a target folder the test is skipped, not
        // failed.
        const QString dump = picturesFolder();
        if (dump.isEmpty())
            QSKIP("CORV_TEST_PICTURES not set");
        CachedList &moves = lines(103);
        moves.first();
        moves.edit();
        frmTovar->NewLine = false;
        whenModal("frmTovar", [&](QWidget *d) {
            auto *dialog = static_cast<TfrmTovar *>(d);
            type(dialog->cbTov->lineEdit(), QStringLiteral(" "));
            dialog->cbTov->lineEdit()->backspace();
            QVERIFY(d->grab().save(dump + "/TfrmTovar.png"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        frmTovar->exec();
    }
};

CORV_TEST_MAIN(TestTovar)

#include "tst_tovar.moc"
