/*
 * Drives real widgets to check four things: typing into a date after clicking one of its parts,
 * finding texts cut off by their widget's size, taking icons from the desktop theme or else from
 * the style, and finding unusual button captions. Each test builds its own small window or widget.
 * CutTexts() and OddCaptions() take a parent and return one line per finding, so the tests place
 * good and bad examples side by side and compare the list.
 */
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/CutTexts.h"
#include "ui/Widgets.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

/** How the application's widgets take a click, and the check of texts cut at their size. */
class TestWidgetLook : public QObject
{
    Q_OBJECT

private slots:
    void clickIntoADateThenType_data()
    {
        QTest::addColumn<double>("at"); // where the click lands, as a share of the text
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("result");
        // In the ten characters of "03.01.2027" the day covers roughly the first 0.2 of the width,
        // the month 0.3 to 0.5 and the year 0.6 to 1. Each click lands inside one part, and the
        // typed digits must replace that part alone.
        QTest::newRow("the day") << 0.1 << "15" << QDate(2027, 1, 15);
        QTest::newRow("the month") << 0.45 << "03" << QDate(2027, 3, 3);
        QTest::newRow("the year") << 0.85 << "2026" << QDate(2026, 1, 3);
    }

    void clickIntoADateThenType()
    {
        QFETCH(double, at);
        QFETCH(QString, keys);
        QFETCH(QDate, result);
        QWidget window;
        auto *other = new QLineEdit(&window);
        auto *edit = new QDateEdit(QDate(2027, 1, 3), &window);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setCalendarPopup(true);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(edit);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus starts in the other field, so the click itself has to bring it into the date, as
        // when a user comes from elsewhere.
        other->setFocus();
        // The text belongs to a line edit inside the date edit, so clicks and keys go there
        // directly.
        auto *line = edit->findChild<QLineEdit *>();
        const int textWidth = line->fontMetrics().horizontalAdvance(line->text());
        // Starts 2 pixels inside the contents for the text margin, then goes right by the given
        // share of the text's width.
        const QPoint point(line->contentsRect().left() + 2 + int(textWidth * at),
                           line->height() / 2);
        QTest::mouseClick(line, Qt::LeftButton, {}, point);
        // Lets work queued by the click finish before the first key arrives.
        QApplication::processEvents();
        QTest::keyClicks(line, keys);
        QCOMPARE(edit->date(), result);
    }

    void cutTexts()
    {
        QWidget window;
        auto *fits = new QLabel(QStringLiteral("Дата"), &window);
        fits->setObjectName(QStringLiteral("fits"));
        fits->setGeometry(0, 0, 200, 20);
        auto *cut = new QLabel(QStringLiteral("Название организации"), &window);
        cut->setObjectName(QStringLiteral("cut"));
        cut->setGeometry(0, 30, 40, 20);
        // The text runs into 80 dots that only lead the eye to the next column, so it is not
        // expected in the findings even where dots are lost.
        auto *leader =
            new QLabel(QStringLiteral("Квитанция ") + QString(80, QLatin1Char('.')), &window);
        leader->setObjectName(QStringLiteral("leader"));
        leader->setGeometry(0, 60, 200, 20);
        // Word wrap spreads the text over several lines, so being wider than 60 pixels on one line
        // does not make it cut.
        auto *wrapped = new QLabel(QStringLiteral("Длинный текст, который переносится"), &window);
        wrapped->setWordWrap(true);
        wrapped->setGeometry(0, 90, 60, 60);
        auto *button = new QPushButton(QStringLiteral("&Сохранить"), &window);
        button->setObjectName(QStringLiteral("button"));
        button->setGeometry(0, 150, 40, 25);
        // Far too narrow for its caption, but hidden, so it must not be reported.
        auto *hidden = new QPushButton(QStringLiteral("Спрятанная кнопка"), &window);
        hidden->setGeometry(0, 180, 10, 25);
        hidden->hide();
        auto *grid = new QTableView(&window);
        grid->setObjectName(QStringLiteral("grid"));
        auto *model = new QStandardItemModel(1, 3, grid);
        model->setHorizontalHeaderLabels(
            {QStringLiteral("№"), QStringLiteral("Комментарий"), QStringLiteral("Итого")});
        grid->setModel(model);
        grid->setGeometry(0, 210, 300, 100);
        // The columns cover 0 to 40, 40 to 70 and 70 to 670 in a grid 300 wide. The second is too
        // narrow for its heading, and the third is wide enough but runs past the visible edge.
        grid->setColumnWidth(0, 40);
        grid->setColumnWidth(1, 30);
        grid->setColumnWidth(2, 600);
        window.resize(320, 320);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QStringList found = corv::ui::CutTexts(&window);
        // One finding each for the label and the button, and two for the grid's headings. The
        // label that fits, the dotted one, the wrapped one and the hidden button add nothing.
        QCOMPARE(found.size(), 4);
        QVERIFY2(found[0].startsWith(QStringLiteral("cut «Название организации»")),
                 qPrintable(found[0]));
        QVERIFY2(found[1].startsWith(QStringLiteral("button «&Сохранить»")), qPrintable(found[1]));
        QVERIFY2(found[2].startsWith(QStringLiteral("grid «Комментарий»")), qPrintable(found[2]));
        QCOMPARE(found[3], QStringLiteral("grid «Итого»: out of sight"));
    }

    /** Toolbar pictures come from the desktop's theme where it has them, ours elsewhere. */
    void iconsFromTheTheme()
    {
        QWidget w;
        QIcon::setThemeName(QString());
        const QIcon own = corv::ui::standardIcon(&w, QStyle::SP_TrashIcon);
        QVERIFY(!own.isNull());
        QCOMPARE(own.name(), QString());

        // Builds a minimal icon theme on disk: an index naming one 16 × 16 folder, and a single
        // picture in it.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("shop/16x16/actions"));
        QFile index(dir.filePath(QStringLiteral("shop/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=shop\nDirectories=16x16/actions\n\n"
                    "[16x16/actions]\nSize=16\nType=Fixed\n");
        // Closing writes out the buffered index before the theme is looked up.
        index.close();
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir.filePath(QStringLiteral("shop/16x16/actions/edit-delete.png"))));
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName(QStringLiteral("shop"));
        // An icon found through the theme carries its theme name, which tells it apart from one
        // drawn by the style.
        QCOMPARE(corv::ui::standardIcon(&w, QStyle::SP_TrashIcon).name(),
                 QStringLiteral("edit-delete"));
        // Not in the theme: the style's own.
        const QIcon up = corv::ui::standardIcon(&w, QStyle::SP_ArrowUp);
        QVERIFY(!up.isNull());
        QCOMPARE(up.name(), QString());
        // The theme setting is application-wide and its folder disappears with `dir`, so it is
        // changed back here.
        QIcon::setThemeName(QString());
    }

    void oddCaptions()
    {
        QWidget window;
        // Each caption doubles as the object name, so a finding repeats it: "&Ok «&Ok»". The two
        // shared constants and the ordinary word pass; the hand-written "&Ok" and the bare "?" are
        // reported.
        for (const QString &caption :
             {corv::ui::OkCaption, QStringLiteral("&Ok"), QStringLiteral("?"),
              corv::ui::HelpCaption, QStringLiteral("Отмена")})
            (new QPushButton(caption, &window))->setObjectName(caption);
        QCOMPARE(corv::ui::OddCaptions(&window),
                 QStringList({QStringLiteral("&Ok «&Ok»"), QStringLiteral("? «?»")}));
    }
};

CORV_TEST_MAIN(TestWidgetLook)

#include "tst_widgetlook.moc"
