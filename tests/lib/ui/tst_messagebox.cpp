/*
 * Shows real message boxes through corv::ui::messageBox() and checks their title, text, icon,
 * buttons, size and return value. Since that call blocks until the box is closed, runBox() starts
 * a timer first; the timer fires inside the box's own event loop, copies what it sees into a Seen
 * and presses a button. Each test then compares the Seen, and sometimes the result, with what the
 * flags and texts should give. The last test swaps the box for a hook and checks that nothing
 * appears on the screen.
 */
#include "support/TestSupport.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace MB = corv::ui::MB;

namespace {

/** What the box looked like when it came up. */
struct Seen
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QString details;
    int width = 0;
    int titleWidth = 0;
};

// Returns the first visible message box among the top-level windows, or null if there is none.
// Hidden boxes are skipped, so one that is still waiting to be shown or already closed does not
// count.
QMessageBox *openBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

/**
 * Shows a real box and, once it is up, records it and presses the button with the caption
 * `press` (empty: Escape).
 */
int runBox(const QString &title, const QString &text, int flags, const QString &press, Seen *seen)
{
    bool handled = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QMessageBox *box = openBox();
        // The timer goes on firing every 10 ms until runBox() returns. `handled` makes sure that
        // the box is recorded and answered once, even if it takes a moment to close.
        if (!box || handled)
            return;
        handled = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->format = box->textFormat();
        seen->details = box->detailedText();
        seen->width = box->width();
        // Measured with the box's own font, so the tests can compare it with the box's width in
        // the same pixels.
        seen->titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        // Captions are appended while the other fields are overwritten, so a Seen used for two
        // runs holds the buttons of both.
        for (QAbstractButton *b : box->buttons())
            seen->buttons << b->text();
        // The platform's style decides the order of the buttons, so captions are compared sorted.
        seen->buttons.sort();
        if (press.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // `press` has to equal a caption exactly. With no match nothing closes the box, and
        // messageBox() does not return.
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == press)
                b->click();
        }
    });
    // Has to run before messageBox(), which returns only when the box is closed.
    timer.start();
    const int result = corv::ui::messageBox(title, text, flags);
    if (!handled)
        qWarning("the message box never showed");
    return result;
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    // The flags are an icon value plus a button value: 36 is 32 (question) + 4 (Yes and No), 52 is
    // 48 (warning) + 4, and a plain 48 has just OK. An empty `press` makes runBox() send Escape.
    void realBox_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("result");
        const QStringList yesNo{QStringLiteral("Да"), QStringLiteral("Нет")};
        const QStringList ok{QStringLiteral("OK")};
        QTest::newRow("ok") << 0 << "OK" << ok << int(QMessageBox::NoIcon) << MB::ResultOk;
        QTest::newRow("error") << 16 << "OK" << ok << int(QMessageBox::Critical) << MB::ResultOk;
        QTest::newRow("question yes")
            << 36 << "Да" << yesNo << int(QMessageBox::Question) << MB::ResultYes;
        QTest::newRow("question no")
            << 36 << "Нет" << yesNo << int(QMessageBox::Question) << MB::ResultNo;
        QTest::newRow("warning") << 48 << "OK" << ok << int(QMessageBox::Warning) << MB::ResultOk;
        QTest::newRow("warning yes/no")
            << 52 << "Да" << yesNo << int(QMessageBox::Warning) << MB::ResultYes;
        QTest::newRow("information")
            << 64 << "OK" << ok << int(QMessageBox::Information) << MB::ResultOk;
        // Escape answers No to a question and OK to a notice.
        QTest::newRow("escape on yes/no")
            << 36 << "" << yesNo << int(QMessageBox::Question) << MB::ResultNo;
        QTest::newRow("escape on ok")
            << 64 << "" << ok << int(QMessageBox::Information) << MB::ResultOk;
    }
    void realBox()
    {
        QFETCH(int, flags);
        QFETCH(QString, press);
        QFETCH(QStringList, buttons);
        QFETCH(int, icon);
        QFETCH(int, result);
        Seen seen;
        // The title ends in a space on purpose: it has to reach the window unchanged, without
        // trimming.
        QCOMPARE(runBox(QStringLiteral("Корвименд "), QStringLiteral("Текст"), flags, press, &seen),
                 result);
        QCOMPARE(seen.title, QStringLiteral("Корвименд "));
        QCOMPARE(seen.text, QStringLiteral("Текст"));
        // A short text never makes the box too narrow for its title and the frame's buttons.
        QVERIFY2(seen.width >= seen.titleWidth + 100, qPrintable(QString::number(seen.width)));
        // Sorted the same way as in runBox(), so that both lists have one order.
        QStringList sorted = buttons;
        sorted.sort();
        QCOMPARE(seen.buttons, sorted);
        QCOMPARE(int(seen.icon), icon);
    }

    void longTitleIsNotCut()
    {
        Seen seen;
        const QString title = QStringLiteral("Корвименд: сохранение документа и печать квитанции");
        // With a two-letter text only the title can make the box wide; 100 pixels on top of it are
        // required for the frame's buttons.
        runBox(title, QStringLiteral("Да"), 0, QStringLiteral("OK"), &seen);
        QVERIFY2(seen.width >= seen.titleWidth + 100,
                 qPrintable(QStringLiteral("%1 < %2").arg(seen.width).arg(seen.titleWidth)));
    }

    void lineBreaksAndPlainText()
    {
        Seen seen;
        // A lone \r and the pair \r\n each become one \n, so \r\r gives an empty line while \r\n
        // does not. In plain text format the angle brackets stay visible instead of being read as
        // a tag.
        runBox(QStringLiteral("TL-MARVO"),
               QStringLiteral("Ошибка.\rВерсия ниже.\r\rОшибка: <не опр.>\r\nСообщение: x"), 48,
               QStringLiteral("OK"), &seen);
        QCOMPARE(seen.text,
                 QStringLiteral("Ошибка.\nВерсия ниже.\n\nОшибка: <не опр.>\nСообщение: x"));
        QCOMPARE(seen.format, Qt::PlainText);
    }

    void longValuesAreShortened()
    {
        // A 5 MB setting once froze the program for minutes while the box laid it out.
        const QString value = QStringLiteral("/начало/") + QString(5 * 1024 * 1024, u'x') +
                              QStringLiteral("/конец.fdb");
        const QString text = QStringLiteral("При подключении к базе данных ") + value +
                             QStringLiteral(" произошла ошибка.\r\nСообщение: нет файла");
        Seen seen;
        QElapsedTimer clock;
        clock.start();
        runBox(QStringLiteral("TL-MARVO"), text, MB::IconError, QStringLiteral("OK"), &seen);
        // A generous limit: it tells a box that is laid out quickly from one that hangs, and
        // leaves room for slow machines.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        const QStringList lines = seen.text.split(u'\n');
        // Shortening works line by line: the huge first line loses its middle to an ellipsis
        // (U+2026), and the short second line stays whole.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].size() <= 300);
        QVERIFY(lines[0].startsWith(QStringLiteral("При подключении к базе данных /начало/xx")));
        QVERIFY(lines[0].contains(QChar(0x2026)));
        QVERIFY(lines[0].endsWith(QStringLiteral("xx/конец.fdb произошла ошибка.")));
        QCOMPARE(lines[1], QStringLiteral("Сообщение: нет файла"));
        // The whole text stays at hand in the details.
        QCOMPARE(seen.details, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Still available after the box has been closed and destroyed.
        QCOMPARE(corv::ui::lastMessageBoxDetails(), seen.details);

        // Short texts have no details; details given by the caller are shown as they are.
        runBox(QStringLiteral("T"), QStringLiteral("Коротко."), MB::Ok, QStringLiteral("OK"),
               &seen);
        // `seen` still held the long details from the first run, so an empty value shows that this
        // box really had none.
        QCOMPARE(seen.details, QString());
    }

    void hookReplacesBox()
    {
        QString title, text;
        // A value no caller passes, so the check below proves that the hook was called.
        int flags = -1;
        corv::ui::setMessageBoxHook([&](const QString &t, const QString &s, int f) {
            title = t;
            text = s;
            flags = f;
            return MB::ResultYes;
        });
        QCOMPARE(corv::ui::messageBox("T", "a\rb", 36), MB::ResultYes);
        QCOMPARE(title, QStringLiteral("T"));
        // The hook gets the text as the caller wrote it: the \r is still there, unlike in a real
        // box.
        QCOMPARE(text, QStringLiteral("a\rb"));
        QCOMPARE(flags, 36);
        // The hook refers to locals of this function and must not outlive it.
        corv::ui::setMessageBoxHook(nullptr);
        QVERIFY(!openBox());
    }
};

CORV_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
