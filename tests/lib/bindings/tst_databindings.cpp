/*
 * Checks how line edits, combos, date edits, check boxes and labels stay in step with the fields
 * of a CachedList. The tests open a small list from a fixture, bind a widget with
 * DataBinding::bind(), act on one side and read the other. Typed text stays pending until Return,
 * loss of focus, commit(), a row change or post() writes it to the field, where the list's own
 * rules run; cancel() drops it. In the other direction, moving, editing or closing the list
 * changes what the widget shows and whether it can be edited.
 */
#include "bindings/DataBindings.h"
#include "data/DataError.h"
#include "lib/data/ListFixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

using namespace corv;
using namespace corv::data;
using namespace fixtures;
using State = CachedList::State;

namespace {

// Unwraps the value money() makes so that both sides of a QCOMPARE are Decimal. The text is
// written with a point, "250.50", while the bound edits take and show a comma, "250,50".
Decimal dec(const char *text)
{
    return money(text).value<Decimal>();
}

/** Types into the edit as a user does, replacing what it shows. */
void type(QLineEdit &edit, const QString &text)
{
    // Without the selection the keys would be inserted into the shown text, such as "0,00". No
    // Return is pressed and no focus moves here, so the text is still pending when this returns;
    // the caller decides what writes it.
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

// Row 1 has a date and the flag "T", row 2 a null date and "F". A freshly opened list stands on
// row 1, so one next() is enough to reach the null case.
db::ResultSet visits()
{
    db::ResultSet rs;
    rs.columns = {column("ID", SqlType::Integer), column("D", SqlType::Date),
                  column("FLAG", SqlType::Char, "T", 0, 1)};
    rs.rows = {{1, QDate(2017, 12, 14), "T"}, {2, QVariant(), "F"}};
    return rs;
}

} // namespace

// Qt Test runs the private slots one by one; dateEditEmptied() runs once for each row that
// dateEditEmptied_data() adds, so the two must keep the same column names.
class TestDataBindings : public QObject
{
    Q_OBJECT

private slots:
    // Has to run before any widget is made, because a new default reaches only QLocale objects
    // created after it. Expected texts such as "500,00" are written for this locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void lineEditWritesThroughReaction();
    void lineEditRefusesNonNumber();
    void pendingTextIsWrittenBeforePost();
    void lineEditFollowsRowsAndReadOnly();
    void lineEditShowsEditTextWhileFocused();
    void boundBeforeFirstOpen();
    void lookupComboWritesKey();
    void textComboTakesAnyText();
    void textComboFocusAloneChangesNothing();
    void dateEditWithNull();
    void dateEditEmptied_data();
    void dateEditEmptied();
    void dateTypedIntoTheBlank();
    void checkBoxAndLabel();
};

// Typing into RECEIVED must do what an assignment in code does: run the list's rules, which bring
// DEBT to -500, and so refresh the second edit bound to DEBT.
void TestDataBindings::lineEditWritesThroughReaction()
{
    CachedList docu;
    docu.openFrom(docuHeader());
    addDocuRules(docu);
    QSignalSpy edits(&docu, &CachedList::afterEdit);
    QLineEdit received;
    DataBinding::bind(&received, &docu, "RECEIVED");
    QLineEdit debt;
    DataBinding::bind(&debt, &docu, "DEBT");
    QCOMPARE(received.text(), QStringLiteral("0,00"));

    type(received, "500");
    // Typing alone takes the list into Edit, and three keystrokes raise afterEdit once. The
    // field's value is looked at only after Return.
    QCOMPARE(docu.state(), State::Edit);
    QCOMPARE(edits.count(), 1);
    QTest::keyClick(&received, Qt::Key_Return); // editingFinished
    QCOMPARE(docu.fieldByName("RECEIVED").asDecimal(), dec("500"));
    QCOMPARE(docu.fieldByName("DEBT").asDecimal(), dec("-500"));
    QCOMPARE(debt.text(), QStringLiteral("-500,00"));
    QCOMPARE(received.text(), QStringLiteral("500,00"));

    // The same value typed again still runs the rule.
    int debtRuns = 0;
    // The rule assigns DEBT again although it is -500 already, so a handler on DEBT shows whether
    // the rule ran where comparing values could not. The list is still in Edit from the first
    // typing, hence no second afterEdit.
    docu.fieldByName("DEBT").setOnChange([&](Field &) { ++debtRuns; });
    type(received, "500");
    QTest::keyClick(&received, Qt::Key_Return);
    QCOMPARE(debtRuns, 1);
    QCOMPARE(edits.count(), 1);
}

// Refused text must leave three things behind: an error naming the field and the text, the old
// value in the field, and that same value back in the edit.
void TestDataBindings::lineEditRefusesNonNumber()
{
    CachedList docu;
    docu.openFrom(docuHeader());
    addDocuRules(docu);
    // The label differs from the column name, so finding it in the message proves that the user is
    // told the field's caption.
    docu.fieldByName("RECEIVED").setLabel("Получено");
    QLineEdit received;
    DataBinding *binding = DataBinding::bind(&received, &docu, "RECEIVED");
    // Writes 12 first, so that falling back to the stored value can be told from falling back to
    // the initial "0,00".
    type(received, "12");
    binding->commit();
    type(received, "12abc");
    QString error;
    // Caught by hand because the message itself is examined. If commit() did not throw, error
    // would stay empty and the next check would fail.
    try {
        binding->commit();
    } catch (const DataError &e) {
        error = e.message();
    }
    QVERIFY2(error.contains("Получено") && error.contains("12abc"), qPrintable(error));
    QCOMPARE(docu.fieldByName("RECEIVED").asDecimal(), dec("12"));
    QCOMPARE(received.text(), QStringLiteral("12,00"));
    // The refusal has also dropped the pending text, so this call must neither throw again nor
    // alter DEBT, which stays at -12 from the first commit.
    binding->commit(); // nothing pending any more
    QCOMPARE(docu.fieldByName("DEBT").asDecimal(), dec("-12"));
}

void TestDataBindings::pendingTextIsWrittenBeforePost()
{
    CachedList docu;
    docu.openFrom(docuHeader());
    addDocuRules(docu);
    QLineEdit received;
    DataBinding::bind(&received, &docu, "RECEIVED");
    // No Return follows: post() itself has to collect the text from the binding. Typed "250,5"
    // becomes 250.50, and the rule runs before the row is stored, giving a DEBT of -250.50.
    type(received, "250,5");
    docu.post();
    QCOMPARE(docu.state(), State::Browse);
    QCOMPARE(docu.fieldByName("RECEIVED").asDecimal(), dec("250.50"));
    QCOMPARE(docu.fieldByName("DEBT").asDecimal(), dec("-250.50"));
    // Changes are counted by row: RECEIVED and DEBT both differ, yet this is one pending change.
    QCOMPARE(docu.pendingChangeCount(), 1);

    // Esc-like cancel drops typed text and shows the stored value again.
    type(received, "7");
    // The text returns to 250,50 and not to 0,00, since cancel() goes back to the last post, not
    // to the values the list was opened with.
    docu.cancel();
    QCOMPARE(received.text(), QStringLiteral("250,50"));

    // Text the field refuses fails the post itself; the row stays in edit with the old value.
    type(received, "12abc");
    QVERIFY_THROWS_EXCEPTION(DataError, docu.post());
    QCOMPARE(docu.state(), State::Edit);
    QCOMPARE(docu.fieldByName("RECEIVED").asDecimal(), dec("250.50"));
    // Brings the list out of Edit, where the failed post left it, so that the next step starts
    // from the stored row.
    docu.cancel();

    // A control that is gone writes nothing any more.
    {
        // The inner scope destroys the edit while its "1" is still pending. The later post() must
        // then find no binding to ask, and 250.50 stays.
        QLineEdit shortLived;
        DataBinding::bind(&shortLived, &docu, "RECEIVED");
        type(shortLived, "1");
    }
    docu.post();
    QCOMPARE(docu.fieldByName("RECEIVED").asDecimal(), dec("250.50"));
}

void TestDataBindings::lineEditFollowsRowsAndReadOnly()
{
    CachedList list;
    list.openFrom(goods());
    QLineEdit name;
    DataBinding *binding = DataBinding::bind(&name, &list, "NAME");
    QCOMPARE(name.text(), QStringLiteral("Набойка"));
    // The length limit of the edit comes from the field; nothing in the test sets it.
    QCOMPARE(name.maxLength(), 20);
    list.setCurrentRow(1);
    QCOMPARE(name.text(), QStringLiteral("Молния"));
    list.edit();
    // A value set in code shows at once, before any post, and cancel() takes it off the screen
    // again.
    list.fieldByName("NAME").setValue("Замок");
    QCOMPARE(name.text(), QStringLiteral("Замок"));
    list.cancel();
    QCOMPARE(name.text(), QStringLiteral("Молния"));

    // Leaving a typed row posts it with the text.
    type(name, "Zipper-2"); // key events carry Latin letters only
    // next() first writes the pending text, then posts the row, then moves. The check therefore
    // reads row 1, the one just left, while the edit already shows row 2.
    list.next();
    QCOMPARE(list.valueAt(1, "NAME").toString(), QStringLiteral("Zipper-2"));
    QCOMPARE(name.text(), QStringLiteral("Каблук"));

    QVERIFY(!name.isReadOnly());
    // Three flags can each lock the edit: the field's, the binding's and the list's. After
    // changing the field's or the list's flag the test calls refresh(); the binding's own setter
    // takes effect by itself.
    list.fieldByName("NAME").setReadOnly(true);
    binding->refresh();
    QVERIFY(name.isReadOnly());
    list.fieldByName("NAME").setReadOnly(false);
    binding->setReadOnly(true);
    QVERIFY(name.isReadOnly());
    binding->setReadOnly(false);
    QVERIFY(!name.isReadOnly());
    list.setReadOnly(true);
    binding->refresh();
    QVERIFY(name.isReadOnly());
    list.close();
    QCOMPARE(name.text(), QString());

    // Binding again replaces the old binding.
    list.setReadOnly(false);
    list.openFrom(goods());
    DataBinding::bind(&name, &list, "PRICE");
    // The binding is a child object of its widget. Finding exactly one right after the second
    // bind() shows that the first is already gone and cannot write NAME any more.
    QCOMPARE(name.findChildren<DataBinding *>().size(), 1);
    QCOMPARE(name.text(), QStringLiteral("150,00"));
}

// A field can have a display text that would not parse as a value. The edit shows it only without
// focus and switches to the plain, editable text when focus comes.
void TestDataBindings::lineEditShowsEditTextWhileFocused()
{
    CachedList list;
    list.openFrom(goods());
    // Toggling is visible in two ways: the display text has a point and a suffix, "150.00 руб.",
    // the edit text a comma and no suffix, "150,00". A null value gives an empty text.
    list.fieldByName("PRICE").setOnGetText([](const Field &f, int row) {
        return f.valueAt(row).isValid() ? f.valueAt(row).value<Decimal>().toString() + " руб."
                                        : QString();
    });
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *price = new QLineEdit(&window);
    DataBinding::bind(price, &list, "PRICE");
    window.show();
    // Focus changes reach the widgets only in an active window, so the test activates it and waits
    // before the first setFocus().
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QCOMPARE(price->text(), QStringLiteral("150.00 руб."));
    price->setFocus();
    QCOMPARE(price->text(), QStringLiteral("150,00"));
    type(*price, "99");
    other->setFocus(); // leaving the edit writes it
    QCOMPARE(list.fieldByName("PRICE").asDecimal(), dec("99"));
    QCOMPARE(price->text(), QStringLiteral("99.00 руб."));
}

void TestDataBindings::boundBeforeFirstOpen()
{
    // Windows are built before the lists are read: fields taken from the query come later.
    CachedList groups, list;
    // GR_NAME holds no data of its own: it shows the NAME of the row in groups whose ID equals
    // GR_ID. It can be added while both lists are closed.
    list.addLookupField("GR_NAME", FieldType::String, &groups, "GR_ID", "ID", "NAME");
    QLineEdit name;
    DataBinding *nameBinding = DataBinding::bind(&name, &list, "NAME");
    QComboBox group;
    DataBinding::bind(&group, &list, "GR_NAME");
    // While the list is closed the binding waits: the widgets are locked and field() is null
    // instead of bind() failing on a name it cannot find yet.
    QVERIFY(name.isReadOnly());
    QVERIFY(!group.isEnabled());
    QVERIFY(!nameBinding->field());

    list.openFrom(goods());
    QCOMPARE(name.text(), QStringLiteral("Набойка"));
    QVERIFY(!name.isReadOnly());
    QCOMPARE(nameBinding->field(), &list.fieldByName("NAME"));
    // Opening the goods is not enough for the combo, as its items come from groups. They appear,
    // and the current one is chosen, when that second list opens.
    QCOMPARE(group.count(), 0);
    groups.openFrom(fixtures::groups());
    QCOMPARE(group.count(), 3);
    QCOMPARE(group.currentText(), QStringLiteral("Обувь"));
    QVERIFY(group.isEnabled());

    // A name the open list does not have is a mistake reported at once.
    QLineEdit wrong;
    QVERIFY_THROWS_EXCEPTION(DataError, DataBinding::bind(&wrong, &list, "NOPE"));
}

void TestDataBindings::lookupComboWritesKey()
{
    CachedList groups;
    groups.openFrom(fixtures::groups());
    CachedList list;
    list.openFrom(goods());
    list.addLookupField("GR_NAME", FieldType::String, &groups, "GR_ID", "ID", "NAME");
    QComboBox combo;
    DataBinding::bind(&combo, &list, "GR_NAME");
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(2), QStringLiteral("Ключи"));
    QCOMPARE(combo.currentIndex(), 0);
    list.setCurrentRow(1);
    QCOMPARE(combo.currentText(), QStringLiteral("Одежда"));

    combo.setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the
    // signal is sent by hand. The third item must write its key, 30, into GR_ID rather than its
    // text.
    emit combo.activated(2); // the user chose "Ключи"
    QCOMPARE(list.state(), State::Edit);
    QCOMPARE(list.fieldByName("GR_ID").asInt(), 30);
    list.fieldByName("GR_ID").clear();
    QCOMPARE(combo.currentIndex(), -1);
    list.cancel();
    QCOMPARE(combo.currentText(), QStringLiteral("Одежда"));

    // The items follow the lookup list.
    groups.append();
    groups.fieldByName("ID").setValue(40);
    groups.fieldByName("NAME").setValue("Гравировка");
    groups.post();
    // A fourth item has been added, and the selection must still be the current row's group,
    // whatever index it now has.
    QCOMPARE(combo.count(), 4);
    QCOMPARE(combo.currentText(), QStringLiteral("Одежда"));

    // The same over a key field.
    QComboBox byKey;
    // Here no lookup field is needed: the lookup list, its key and its display column are given to
    // bind() directly.
    DataBinding::bind(&byKey, &list, "GR_ID", &groups, "ID", "NAME");
    QCOMPARE(byKey.currentText(), QStringLiteral("Одежда"));
    list.setReadOnly(true);
    // Moving the row makes the binding take up the list's read-only flag, so no refresh() is
    // needed.
    list.first();
    QVERIFY(!byKey.isEnabled());
}

void TestDataBindings::textComboTakesAnyText()
{
    CachedList list;
    list.openFrom(goods());
    QComboBox combo;
    combo.addItems({"Набойка", "Подошва"});
    DataBinding *binding = DataBinding::bind(&combo, &list, "NAME");
    // A combo starts out non-editable; binding it to a plain text field is what makes it editable.
    QVERIFY(combo.isEditable());
    QCOMPARE(combo.currentText(), QStringLiteral("Набойка"));
    emit combo.textActivated(QStringLiteral("Подошва"));
    QCOMPARE(list.fieldByName("NAME").asString(), QStringLiteral("Подошва"));
    // Choosing an item is written at once, but typed text waits for commit(), as in a line edit.
    type(*combo.lineEdit(), "Own text");
    binding->commit();
    QCOMPARE(list.fieldByName("NAME").asString(), QStringLiteral("Own text"));
}

void TestDataBindings::dateEditWithNull()
{
    CachedList list;
    list.openFrom(visits());
    QDateEdit edit;
    QCheckBox hasDate;
    DataBinding::bind(&edit, &list, "D", &hasDate);
    QCOMPARE(edit.date(), QDate(2017, 12, 14));
    QVERIFY(hasDate.isChecked());
    list.next();
    QVERIFY(!hasDate.isChecked());
    // A date edit cannot hold "no date", so the binding uses the minimum date for null and shows
    // it as blank. Code reading edit.date() must not take that value for a real one.
    QCOMPARE(edit.date(), edit.minimumDate());
    QCOMPARE(edit.text().trimmed(), QString()); // null shows as a blank
    QVERIFY(!edit.isEnabled());

    // Checking the box needs some date to store and takes today's; unchecking it below writes
    // null.
    hasDate.click();
    QCOMPARE(list.fieldByName("D").asDate(), QDate::currentDate());
    QVERIFY(edit.isEnabled());
    edit.setDate(QDate(2020, 2, 29));
    emit edit.editingFinished();
    QCOMPARE(list.fieldByName("D").asDate(), QDate(2020, 2, 29));
    hasDate.click();
    QVERIFY(list.fieldByName("D").isNull());
    list.post();
    // Row 2 was loaded with a null date. After today's date and 29.02.2020 it is null again, and a
    // row equal to its loaded state is not counted as changed.
    QCOMPARE(list.pendingChangeCount(), 0); // null again: nothing changed

    // Without the check box a null date can be filled in.
    QDateEdit plain;
    DataBinding::bind(&plain, &list, "D");
    QCOMPARE(plain.date(), plain.minimumDate());
    plain.setDate(QDate(2021, 1, 5));
    list.post(); // writes the pending date first
    QCOMPARE(list.fieldByName("D").asDate(), QDate(2021, 1, 5));
}

void TestDataBindings::textComboFocusAloneChangesNothing()
{
    CachedList list;
    list.openFrom(goods());
    QWidget window;
    auto *combo = new QComboBox(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    // The shown text is one of the items, no item is current: the combo "activates" it
    // when the focus leaves.
    combo->addItems({"Подошва", "Набойка"});
    // Bound while row 1 is current, whose NAME is the text set just below. The activation on
    // leaving thus repeats the stored value, and the list must not enter Edit for it.
    DataBinding::bind(combo, &list, "NAME");
    combo->setCurrentIndex(-1);
    combo->setEditText(QStringLiteral("Набойка"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    combo->setFocus();
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(list.state(), State::Browse);
    QCOMPARE(list.pendingChangeCount(), 0);
}

void TestDataBindings::dateEditEmptied_data()
{
    // An optional field becomes null when emptied, while a required one gets its stored date back,
    // so its expected value is the date loaded by visits().
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QDate>("stored"); // invalid: null
    const QDate kept(2017, 12, 14);
    QTest::newRow("optional, Delete on the whole text") << false << "delete" << QDate();
    QTest::newRow("optional, Backspace on the whole text") << false << "backspace" << QDate();
    QTest::newRow("optional, the whole text cut") << false << "cut" << QDate();
    QTest::newRow("required, Delete on the whole text") << true << "delete" << kept;
    QTest::newRow("required, the whole text cut") << true << "cut" << kept;
}

void TestDataBindings::dateEditEmptied()
{
    QFETCH(bool, required);
    QFETCH(QString, how);
    QFETCH(QDate, stored);
    CachedList list;
    list.openFrom(visits());
    list.fieldByName("D").setRequired(required);
    QWidget window;
    auto *edit = new QDateEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    DataBinding::bind(edit, &list, "D");
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Selects the whole text; otherwise the next key would act on one section of the date, such as
    // the day, and not empty the edit.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (how == QLatin1String("cut"))
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    else
        QTest::keyClick(edit, how == QLatin1String("delete") ? Qt::Key_Delete : Qt::Key_Backspace);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // The post must succeed in the required cases too: the emptied edit leaves no null behind to
    // be refused.
    list.post();
    QCOMPARE(list.fieldByName("D").value().toDate(), stored);
    QCOMPARE(list.fieldByName("D").isNull(), !stored.isValid());
    if (stored.isValid())
        QCOMPARE(edit->date(), stored);
    else
        QCOMPARE(edit->text().trimmed(), QString());
}

void TestDataBindings::dateTypedIntoTheBlank()
{
    CachedList list;
    list.openFrom(visits());
    list.next(); // no date
    QWidget window;
    auto *edit = new QDateEdit(&window);
    DataBinding::bind(edit, &list, "D");
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->text().trimmed(), QString());
    // Digits only, without separators, typed over a blank: 05, 03 and 2020 are read as day, month
    // and year, giving 5 March 2020.
    QTest::keyClicks(edit, "05032020");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(list.fieldByName("D").asDate(), QDate(2020, 3, 5));
    // The calendar of a blank date opens on today's month.
    list.cancel();
    QCOMPARE(edit->text().trimmed(), QString());
    QCalendarWidget *calendar = edit->calendarWidget();
    // Turned far away first, so that finding today's month afterwards proves the Show event moved
    // the page. The event is sent directly and no popup has to open.
    calendar->setCurrentPage(1900, 1);
    QEvent show(QEvent::Show);
    QCoreApplication::sendEvent(calendar, &show);
    QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
    QCOMPARE(calendar->monthShown(), QDate::currentDate().month());

    // The calendar is made only when a click or a key may open it; so is its rule.
    auto *other = new QDateEdit(&window);
    DataBinding::bind(other, &list, "D");
    other->show();
    // The click comes before calendarWidget() so that the calendar is met by the binding on the
    // path a user takes, with the current row's date still blank.
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(2, 2));
    QCalendarWidget *clicked = other->calendarWidget();
    clicked->setCurrentPage(1900, 1);
    QCoreApplication::sendEvent(clicked, &show);
    QCOMPARE(clicked->yearShown(), QDate::currentDate().year());
}

void TestDataBindings::checkBoxAndLabel()
{
    CachedList list;
    list.openFrom(visits());
    QCheckBox flag;
    DataBinding::bind(&flag, &list, "FLAG");
    QLabel label;
    DataBinding::bind(&label, &list, "D");
    QVERIFY(flag.isChecked());
    QCOMPARE(label.text(), QStringLiteral("14.12.2017"));
    // The field is a one-character text, not a boolean, so the box must write "F" and "T". The
    // second click restores the loaded value before the row is posted and left.
    flag.click();
    QCOMPARE(list.fieldByName("FLAG").asString(), QStringLiteral("F"));
    QCOMPARE(list.state(), State::Edit);
    flag.click();
    QCOMPARE(list.fieldByName("FLAG").asString(), QStringLiteral("T"));
    list.post();
    list.next();
    QVERIFY(!flag.isChecked());
    QCOMPARE(label.text(), QString());
    list.setReadOnly(true);
    list.first();
    QVERIFY(!flag.isEnabled());
}

// The class with Q_OBJECT is declared in this .cpp and not in a header, so the moc output has to
// be included after it.
CORV_TEST_MAIN(TestDataBindings)
#include "tst_databindings.moc"
