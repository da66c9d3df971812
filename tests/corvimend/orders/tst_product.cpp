/*
 * Drives the dialog TfrmProduct with simulated keys and clicks, and checks what reaches the cached
 * list of order lines behind it. Apart from modalRun(), the tests start with open(), which puts a
 * line of a copied demo database into insert or edit and hands it to the dialog. Then type() and
 * ok() act as the user, and fieldText() reads the outcome from the list. The recorder m_rec and
 * the callback log m_modified are shared by the tests and emptied in init(). An error still in
 * m_rec when cleanup() runs fails the test, so a test that provokes one has to clear it.
 */
#include "LinesTestDb.h"
#include "orders/Product.h"
#include "support/TestSupport.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using corv::data::CachedList;

namespace {

// Keeps the box's order, so comparing the result with a list checks the sorting as well as the
// content.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// An invalid variant becomes the word "null", which lets data rows state a missing value as plain
// text. A variant that is valid but null would give an empty string instead.
QString fieldText(const CachedList &lines, const char *name)
{
    const QVariant v = lines.fieldByName(QLatin1String(name)).value();
    return v.isValid() ? v.toString() : QStringLiteral("null");
}

} // namespace

class TestProduct : public QObject
{
    Q_OBJECT

    TemplateDatabase m_demo;
    MessageBoxRecorder m_rec;
    std::unique_ptr<LinesDb> m_db;
    // Declared after m_db, so it is destroyed first: the dialog was given a raw pointer to a list
    // that m_db owns.
    std::unique_ptr<TfrmProduct> m_dlg;
    // One entry for each call of the callback passed to SetLine(), so an empty list proves that it
    // was never called.
    QList<bool> m_modified;

    /** The dialog on order `docuId`: a new line, or the line with `lineId` in edit. */
    void open(int docuId, int kind, int lineId = 0)
    {
        // The dialog goes before the database whose list it was given, and both go before copy()
        // is asked for the same file name again.
        m_dlg.reset();
        m_db.reset();
        m_db = std::make_unique<LinesDb>(m_demo.copy(QStringLiteral("product.fdb")), docuId);
        CachedList &lines = *m_db->pmoves;
        // 0 stands for a new line, so a line with ID 0 could not be opened for editing.
        if (lineId)
            m_db->editLine(lines, lineId);
        else
            m_db->appendLine(lines, QStringLiteral("PMOVES"), docuId);
        m_dlg = std::make_unique<TfrmProduct>();
        m_dlg->SetLine(&lines, kind, [this](bool on) { m_modified << on; });
        m_dlg->show();
        // On failure this returns from open() only; the calling test carries on with the failure
        // recorded.
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    }

    // Replaces the content of a line edit or an editable combo box; the second cast is not
    // checked, so w must be one of the two. An empty text just leaves the field cleared, which
    // existingLine() uses to drop the colour.
    void type(QWidget *w, const QString &text)
    {
        // Also takes the focus from the field typed into before, as when a user moves on.
        w->setFocus();
        auto *edit = qobject_cast<QLineEdit *>(w);
        if (!edit)
            edit = qobject_cast<QComboBox *>(w)->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
    }

    // The field typed into last may still have the focus: optionalValues() and notANumber() expect
    // OK to process that text too.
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
    }

    void cleanup()
    {
        m_dlg.reset();
        m_db.reset();
        // Skipped when the test has already failed, so that the first failure is not followed by a
        // second one about its side effects.
        QVERIFY2(m_rec.errors.isEmpty() || QTest::currentTestFailed(),
                 qPrintable(m_rec.errors.join('\n')));
    }

    void widgets()
    {
        open(1, 1);
        QCOMPARE(m_dlg->objectName(), QStringLiteral("frmProduct"));
        QCOMPARE(frmProduct, m_dlg.get());
        // Each name finds the very widget the dialog works with (and only one does).
        const std::pair<const char *, QWidget *> named[] = {
            {"edNum", m_dlg->edNum},           {"cbPpara", m_dlg->cbPpara},
            {"cbProduct", m_dlg->cbProduct},   {"cbColor", m_dlg->cbColor},
            {"cbMaterial", m_dlg->cbMaterial}, {"edProcizn", m_dlg->edProcizn},
            {"BitBtn1", m_dlg->BitBtn1},       {"btnOk", m_dlg->btnOk},
            {"btnCancel", m_dlg->btnCancel}};
        for (const auto &[name, widget] : named) {
            const auto found = m_dlg->findChildren<QWidget *>(QLatin1String(name));
            QVERIFY2(found.size() == 1 && found.first() == widget, name);
        }
        // A label passes the focus to its buddy, so a swapped pair would lead the user into the
        // wrong field.
        const std::pair<QLabel *, QWidget *> buddies[] = {
            {m_dlg->lbNum, m_dlg->edNum},           {m_dlg->lbPpara, m_dlg->cbPpara},
            {m_dlg->lbProduct, m_dlg->cbProduct},   {m_dlg->lbColor, m_dlg->cbColor},
            {m_dlg->lbMaterial, m_dlg->cbMaterial}, {m_dlg->lbProcizn, m_dlg->edProcizn}};
        for (const auto &[label, edit] : buddies)
            QCOMPARE(label->buddy(), edit);
        QCOMPARE(m_dlg->lbProcizn->text(), QStringLiteral("% износа"));
        QCOMPARE(m_dlg->BitBtn1->toolTip(), QStringLiteral("Справка"));
        QCOMPARE(m_dlg->btnOk->text(), corv::ui::OkCaption);
        QCOMPARE(m_dlg->btnCancel->text(), QStringLiteral("Отмена"));
    }

    void kinds_data()
    {
        QTest::addColumn<int>("docuId");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("products");
        QTest::addColumn<bool>("footwear");
        QTest::newRow("footwear") << 1 << 1
                                  << QStringList{"Ботинки мужские", "Кроссовки", "Сапоги женские",
                                                 "Туфли женские", "Туфли мужские"}
                                  << true;
        QTest::newRow("engraving")
            << 4 << 3 << QStringList{"Брелок", "Зажигалка", "Часы наручные"} << false;
    }

    void kinds()
    {
        QFETCH(int, docuId);
        QFETCH(int, kind);
        QFETCH(QStringList, products);
        QFETCH(bool, footwear);
        open(docuId, kind);

        QCOMPARE(items(m_dlg->cbProduct), products);
        // The box offers five or three products while the shared lookup table keeps all ten
        // records: the choice by kind must not leave a filter on it.
        QVERIFY(!DM->cdsProductLU->isFiltered());
        QCOMPARE(DM->cdsProductLU->recordCount(), 10);
        QCOMPARE(items(m_dlg->cbColor).size(), 6);
        QCOMPARE(items(m_dlg->cbMaterial).size(), 5);
        // isVisible() is true only while the parents are shown too, so this relies on open()
        // having shown the dialog.
        for (QWidget *w : {static_cast<QWidget *>(m_dlg->cbPpara), (QWidget *)m_dlg->lbPpara,
                           (QWidget *)m_dlg->cbColor, (QWidget *)m_dlg->lbColor,
                           (QWidget *)m_dlg->cbMaterial, (QWidget *)m_dlg->lbMaterial})
            QCOMPARE(w->isVisible(), footwear);

        // A new line: no choice shown, the focus on the half-pair when there is one.
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Добавить изделие"));
        for (QComboBox *box : {m_dlg->cbProduct, m_dlg->cbColor, m_dlg->cbMaterial}) {
            QCOMPARE(box->currentIndex(), -1);
            QCOMPARE(box->currentText(), QString());
        }
        // Retried, because the focus may arrive only after further events have been processed.
        QTRY_COMPARE(QApplication::focusWidget(),
                     footwear ? static_cast<QWidget *>(m_dlg->cbPpara) : m_dlg->edNum);
        QCOMPARE(m_dlg->edProcizn->text(), QStringLiteral("50"));
    }

    void typedProduct_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("productId");
        QTest::newRow("as listed") << "Туфли мужские"
                                   << "4";
        QTest::newRow("lower case") << "туфли мужские"
                                    << "4";
        QTest::newRow("upper case") << "ТУФЛИ МУЖСКИЕ"
                                    << "4";
        QTest::newRow("mixed case") << "кРОССОВКИ"
                                    << "5";
        QTest::newRow("no such product") << "Валенки"
                                         << "null";
        // This product exists, but only in the list for kind 3, so the typed text must be matched
        // against the narrowed list and not the whole table.
        QTest::newRow("a product of another kind") << "Брелок"
                                                   << "null";
    }

    void typedProduct()
    {
        QFETCH(QString, typed);
        QFETCH(QString, productId);
        open(1, 1);
        CachedList &lines = *m_db->pmoves;
        // Read when the new line is already appended, so accepting it must leave the number
        // unchanged.
        const int count = lines.recordCount();
        type(m_dlg->cbProduct, typed);
        // Checked before OK: typing alone already sets the product in the line.
        QCOMPARE(fieldText(lines, "PRODUCT_ID"), productId);
        ok();
        // Without a product OK is refused: one warning, the dialog stays open, the line stays in
        // insert and the callback is not called.
        if (productId == QLatin1String("null")) {
            QCOMPARE(m_rec.boxes.size(), 1);
            QCOMPARE(m_rec.boxes[0].text, QStringLiteral("Заполните поля:\r\rИзделие\r"));
            QCOMPARE(m_rec.boxes[0].flags, corv::ui::MB::IconWarning);
            QVERIFY(m_dlg->isVisible());
            QCOMPARE(lines.state(), CachedList::State::Insert);
            QVERIFY(m_modified.isEmpty());
            return;
        }
        QVERIFY(m_rec.boxes.isEmpty());
        QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(lines.state(), CachedList::State::Browse);
        QCOMPARE(lines.recordCount(), count);
        QCOMPARE(fieldText(lines, "PRODUCT_ID"), productId);
        QCOMPARE(m_modified, QList<bool>{true});
    }

    void optionalValues()
    {
        // Half-pair, colour and material may stay empty; a colour typed out of case counts.
        open(1, 1);
        CachedList &lines = *m_db->pmoves;
        type(m_dlg->cbProduct, QStringLiteral("Кроссовки"));
        type(m_dlg->cbColor, QStringLiteral("белый"));
        // An unknown material ends up as null and does not stop OK, unlike an unknown product.
        type(m_dlg->cbMaterial, QStringLiteral("Пластик"));
        type(m_dlg->edNum, QStringLiteral("7"));
        type(m_dlg->edProcizn, QStringLiteral("15"));
        ok();
        QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
        QCOMPARE(fieldText(lines, "PPARA"), QStringLiteral("null"));
        QCOMPARE(fieldText(lines, "COLOR_ID"), QStringLiteral("4"));
        QCOMPARE(fieldText(lines, "MATERIAL_ID"), QStringLiteral("null"));
        QCOMPARE(fieldText(lines, "NUM"), QStringLiteral("7"));
        QCOMPARE(fieldText(lines, "PROCIZN"), QStringLiteral("15"));
        QCOMPARE(fieldText(lines, "PRODUCT_NAME"), QStringLiteral("Кроссовки"));
        // Five fields were typed, but they belong to one line and count as one change, still
        // pending in the list after OK.
        QCOMPARE(lines.pendingChangeCount(), 1);
    }

    void halfPair()
    {
        open(1, 1);
        CachedList &lines = *m_db->pmoves;
        QCOMPARE(items(m_dlg->cbPpara), (QStringList{"Пара", "Левая", "Правая"}));
        m_dlg->cbPpara->setCurrentIndex(2);
        // setCurrentIndex() does not emit activated(), which Qt sends only for a user's choice, so
        // the test emits it. Index 2 is stored as 3.
        emit m_dlg->cbPpara->activated(2);
        QCOMPARE(fieldText(lines, "PPARA"), QStringLiteral("3"));
    }

    void existingLine()
    {
        // Order 2, line 3: product 4, colour 1, material 1, half-pair 3, wear 20.
        open(2, 1, 3);
        CachedList &lines = *m_db->pmoves;
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Редактировать изделие"));
        QCOMPARE(m_dlg->cbProduct->currentText(), QStringLiteral("Туфли мужские"));
        QCOMPARE(m_dlg->cbColor->currentText(), QStringLiteral("Черный"));
        QCOMPARE(m_dlg->cbMaterial->currentText(), QStringLiteral("Кожа натуральная"));
        QCOMPARE(m_dlg->cbPpara->currentText(), QStringLiteral("Правая"));
        QCOMPARE(m_dlg->edProcizn->text(), QStringLiteral("20"));
        QCOMPARE(m_dlg->edNum->text(), QStringLiteral("2"));
        // Showing the line changes nothing in it.
        QVERIFY(!lines.isModified());

        type(m_dlg->cbProduct, QStringLiteral("Ботинки мужские"));
        type(m_dlg->cbColor, QString());
        type(m_dlg->edProcizn, QStringLiteral("90"));
        // Leaving the field writes the 90 into the line without OK.
        QTest::keyClick(m_dlg->edProcizn, Qt::Key_Tab);
        QCOMPARE(fieldText(lines, "PRODUCT_ID"), QStringLiteral("3"));
        QCOMPARE(fieldText(lines, "COLOR_ID"), QStringLiteral("null"));
        QCOMPARE(fieldText(lines, "PROCIZN"), QStringLiteral("90"));
    }

    void closeWithoutOk_data()
    {
        QTest::addColumn<int>("lineId");
        QTest::addColumn<QString>("how");
        // Each text is both part of the row's name and the value closeWithoutOk() compares; "close
        // box" matches neither comparison there and ends in close().
        for (const char *how : {"Отмена", "Esc", "close box"}) {
            QTest::addRow("new line, %s", how) << 0 << how;
            QTest::addRow("existing line, %s", how) << 3 << how;
        }
    }

    void closeWithoutOk()
    {
        QFETCH(int, lineId);
        QFETCH(QString, how);
        const int count = 2; // the lines of order 2
        open(2, 1, lineId);
        CachedList &lines = *m_db->pmoves;
        type(m_dlg->cbProduct, QStringLiteral("Кроссовки"));
        // The wear is still being typed when the dialog closes.
        type(m_dlg->edProcizn, QStringLiteral("5"));
        if (how == QLatin1String("Отмена"))
            QTest::mouseClick(m_dlg->btnCancel, Qt::LeftButton);
        else if (how == QLatin1String("Esc"))
            QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
        else
            m_dlg->close();
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
        QCOMPARE(lines.state(), CachedList::State::Browse);
        QCOMPARE(lines.recordCount(), count);
        QVERIFY(!lines.hasPendingChanges());
        QVERIFY(lines.locate(QStringLiteral("ID"), 3));
        QCOMPARE(fieldText(lines, "PRODUCT_ID"), QStringLiteral("4"));
        QCOMPARE(fieldText(lines, "PROCIZN"), QStringLiteral("20"));
        QVERIFY(m_modified.isEmpty());
    }

    void notANumber()
    {
        open(1, 1);
        CachedList &lines = *m_db->pmoves;
        type(m_dlg->cbProduct, QStringLiteral("Кроссовки"));
        type(m_dlg->edProcizn, QStringLiteral("много"));
        ok();
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY2(m_rec.errors[0].contains(QStringLiteral("«много» не является целым числом")),
                 qPrintable(m_rec.errors[0]));
        // This error was expected; left in place it would fail the test in cleanup().
        m_rec.errors.clear();
        QVERIFY(m_dlg->isVisible());
        // The line and the field are both back at the new line's 50, so the second OK succeeds
        // without retyping.
        QCOMPARE(fieldText(lines, "PROCIZN"), QStringLiteral("50"));
        QCOMPARE(m_dlg->edProcizn->text(), QStringLiteral("50"));
        ok();
        QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    }

    void modalRun()
    {
        // As the editor runs it: exec() returns Accepted after OK.
        m_db = std::make_unique<LinesDb>(m_demo.copy(QStringLiteral("product.fdb")), 1);
        m_db->appendLine(*m_db->pmoves, QStringLiteral("PMOVES"), 1);
        m_dlg = std::make_unique<TfrmProduct>();
        // No callback is given here, and OK has to work without one.
        m_dlg->SetLine(m_db->pmoves.get(), 1, {});
        // exec() blocks until the dialog closes, so the user's steps are queued beforehand and run
        // inside its event loop.
        QTimer::singleShot(0, this, [this] {
            QTRY_VERIFY(m_dlg->isVisible());
            type(m_dlg->cbProduct, QStringLiteral("Кроссовки"));
            QTest::keyClick(m_dlg->cbProduct, Qt::Key_Return);
            // Return may already have accepted the dialog; OK is clicked only if it is still open.
            if (m_dlg->isVisible())
                ok();
        });
        QCOMPARE(m_dlg->exec(), int(QDialog::Accepted));
        QCOMPARE(fieldText(*m_db->pmoves, "PRODUCT_ID"), QStringLiteral("5"));
    }
};

CORV_TEST_MAIN(TestProduct)
#include "tst_product.moc"
