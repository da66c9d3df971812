/*
 * Shows and edits the properties of what the canvas has selected, on one of three stacked pages:
 * the page setup, an object or a band. refresh() carries values from the template into the
 * widgets. Signals of the widgets go back through editPage(), editObjects() or editBand(), which
 * change a copy of the template and hand it to DesignDocument::apply() as an undoable step. The
 * document's changed() and the canvas's selectionChanged() both call refresh(), so the panel
 * follows edits made elsewhere too. While refresh() runs it holds m_updating, and the edit
 * functions return at once then; otherwise filling a widget would count as an edit.
 */
#include "PropertyPanel.h"

#include "DesignCanvas.h"
#include "report/ReportFile.h"
#include "ui/Guarded.h"
#include "ui/MessageBox.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corv::report {

namespace {

/** The undo step of a property: read after "Отменить" as "Отменить изменение свойства «…»". */
QString stepName(const QString &property)
{
    return QStringLiteral("Изменение свойства «%1»").arg(property);
}

// The values double as item indexes of the paper list: buildPage() adds the items in this order,
// compares the chosen index with these names, and refresh() selects paperOf() as an index. A new
// paper needs its place in both.
enum Paper { PaperA4, PaperA5, PaperRoll, PaperOther };

// An invalid colour is painted white. The rectangle of 15 by 15 drawn with a one-pixel pen covers
// pixels 0 to 15, which is the outer edge of the 16-pixel icon, so a white swatch still has a
// visible outline.
QIcon swatch(const QColor &c)
{
    QPixmap pm(16, 16);
    pm.fill(c.isValid() ? c : QColor(Qt::white));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}

// Works out the list entry from the size alone, since the template stores no paper name. The roll
// test comes first, so an endless page 210 mm wide is a roll, and so is a sheet 105 mm wide. The
// landscape flag is not looked at: turning an A4 page leaves it A4. qFuzzyCompare allows just
// rounding noise, so a width of 210.01 gives PaperOther.
Paper paperOf(const PageSetup &p)
{
    if (p.endless || p.width <= 112)
        return PaperRoll;
    if (qFuzzyCompare(p.width, 210) && qFuzzyCompare(p.height, 297))
        return PaperA4;
    if (qFuzzyCompare(p.width, 148) && qFuzzyCompare(p.height, 210))
        return PaperA5;
    return PaperOther;
}

// Indexed by int(o.kind) in refresh(), so the order must follow ObjectKind and a new kind needs a
// title here. The titles are narrow UTF-8 strings and have to go through fromUtf8().
const char *const KindTitles[] = {"Текст", "Линия", "Прямоугольник", "Рисунок", "Штрихкод"};

// Leaves the box alone when it already holds the value. refresh() also runs after each keystroke
// in a box, and setting even an equal value rewrites its text: "1" would become "1.00" under the
// user's caret. The box rounds to its decimals, so a stored 10.126 shows as 10.13, but the
// template keeps 10.126 until the user edits the field.
void setValue(QDoubleSpinBox *box, double v)
{
    if (box->value() != v)
        box->setValue(v);
}

} // namespace

// Builds the three pages first and connects the document and canvas afterwards, because refresh()
// touches widgets of every page and needs them all to exist.
PropertyPanel::PropertyPanel(DesignDocument *doc, DesignCanvas *canvas, QStringList dataSources,
                             QWidget *parent)
    : QWidget(parent), m_doc(doc), m_canvas(canvas)
{
    setObjectName(QStringLiteral("propertyPanel"));
    // The loop below adds the pages in the order page, object, band, so their indexes are 0, 1 and
    // 2. refresh(), insertIntoText() and focusText() use these numbers directly; reordering the
    // loop means changing them there.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("propertyPages"));
    // Each page keeps to the top: hidden rows must not spread the rest over the panel.
    for (QWidget *page : {buildPage(), buildObject(), buildBand()}) {
        auto *holder = new QWidget(m_stack);
        auto *l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(page);
        l->addStretch(1);
        m_stack->addWidget(holder);
    }
    // The combo box exists only once buildBand() has run in the loop above. The names are
    // suggestions: the box is editable and takes others.
    m_dataSource->addItems(dataSources);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    connect(doc, &DesignDocument::changed, this, corv::ui::guarded([this] { refresh(); }));
    connect(canvas, &DesignCanvas::selectionChanged, this,
            corv::ui::guarded([this] { refresh(); }));
    // Neither signal has fired yet, so the first filling is done by hand.
    refresh();
}

// Makes a spin box for millimetres. With keyboard tracking on, valueChanged comes at each digit:
// typing 120 as an object's width edits the template with 1, 12 and 120. The canvas can follow the
// typing that way, and the merge key passed with the edit joins these into one undo step.
QDoubleSpinBox *PropertyPanel::mmBox(const char *name, double min, double max)
{
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" мм"));
    box->setKeyboardTracking(true);
    return box;
}

// Creates the page setup form and wires it to editPage(). Values are not set here; refresh() fills
// them when neither an object nor a band is selected.
QWidget *PropertyPanel::buildPage()
{
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("pageProperties"));
    auto *form = new QFormLayout(w);
    auto *title = new QLabel(QStringLiteral("<b>Страница</b>"), w);
    form->addRow(title);
    m_paper = new QComboBox(w);
    m_paper->setObjectName(QStringLiteral("cbPaper"));
    m_paper->addItems({QStringLiteral("A4 (210 × 297 мм)"), QStringLiteral("A5 (148 × 210 мм)"),
                       QStringLiteral("Рулон"), QStringLiteral("Другой размер")});
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Формат:"), m_paper, w), m_paper);
    m_pageW = mmBox("sePageWidth", 10, MaxTemplatePageMm);
    m_pageH = mmBox("sePageHeight", 10, MaxTemplatePageMm);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Ширина:"), m_pageW, w), m_pageW);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Высота:"), m_pageH, w), m_pageH);
    m_orientation = new QComboBox(w);
    m_orientation->setObjectName(QStringLiteral("cbOrientation"));
    m_orientation->addItems({QStringLiteral("Книжная"), QStringLiteral("Альбомная")});
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Ориентация:"), m_orientation, w),
                 m_orientation);
    m_marginL = mmBox("seMarginLeft", 0);
    m_marginT = mmBox("seMarginTop", 0);
    m_marginR = mmBox("seMarginRight", 0);
    m_marginB = mmBox("seMarginBottom", 0);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Поле с&лева:"), m_marginL, w), m_marginL);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Поле с&верху:"), m_marginT, w), m_marginT);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Поле с&права:"), m_marginR, w), m_marginR);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Поле с&низу:"), m_marginB, w), m_marginB);
    m_endless = new QCheckBox(QStringLiteral("&Бесконечная лента (рулон обрезается по тексту)"), w);
    m_endless->setObjectName(QStringLiteral("chkEndless"));
    form->addRow(m_endless);

    // activated comes from a choice by the user and not from setCurrentIndex(), so refresh() does
    // not set this off. The same holds for the other lists connected to activated.
    connect(m_paper, &QComboBox::activated, this, corv::ui::guarded([this](int index) {
                editPage(QStringLiteral("Формат страницы"), {}, [index](PageSetup &p) {
                    const bool landscape = p.landscape;
                    // A4 and A5 replace the whole page setup, margins and the endless flag
                    // included, and just the orientation is carried over: a landscape A4 becomes a
                    // landscape A5. That is why the flag is read before p is overwritten. Choosing
                    // the roll on a page that is one already changes nothing, so a roll 57 mm wide
                    // is not reset to 80. "Other size" changes nothing either; the user then types
                    // the measures.
                    if (index == PaperA4)
                        p = PageSetup::a4();
                    else if (index == PaperA5)
                        p = PageSetup::a5();
                    else if (index == PaperRoll && paperOf(p) != PaperRoll)
                        p = PageSetup::endlessRoll(80);
                    // A roll keeps the orientation it came with, either its own or that of
                    // endlessRoll().
                    if (index != PaperRoll)
                        p.landscape = landscape;
                });
            }));
    // Connects one box to one PageSetup field given as a member pointer. The title serves as the
    // step's name and as its merge key, so typing in one box merges while a change of the left
    // margin after the right one is a step of its own. Capturing v by reference is fine because
    // editPage() calls the function before it returns.
    const auto number = [this](QDoubleSpinBox *box, const QString &what,
                               double PageSetup::*member) {
        connect(box, &QDoubleSpinBox::valueChanged, this,
                corv::ui::guarded([this, what, member](double v) {
                    editPage(what, what, [&](PageSetup &p) { p.*member = v; });
                }));
    };
    number(m_pageW, QStringLiteral("Ширина страницы"), &PageSetup::width);
    number(m_pageH, QStringLiteral("Высота страницы"), &PageSetup::height);
    number(m_marginL, QStringLiteral("Поле слева"), &PageSetup::marginLeft);
    number(m_marginT, QStringLiteral("Поле сверху"), &PageSetup::marginTop);
    number(m_marginR, QStringLiteral("Поле справа"), &PageSetup::marginRight);
    number(m_marginB, QStringLiteral("Поле снизу"), &PageSetup::marginBottom);
    // Index 1 is landscape. Width and height are not swapped; the flag alone turns the page, which
    // is what lets paperOf() still recognise the paper.
    connect(m_orientation, &QComboBox::activated, this, corv::ui::guarded([this](int index) {
                editPage(QStringLiteral("Ориентация"), {},
                         [index](PageSetup &p) { p.landscape = index == 1; });
            }));
    // Unlike activated, toggled also fires when refresh() calls setChecked(), so this path depends
    // on the m_updating test in editPage().
    connect(m_endless, &QCheckBox::toggled, this, corv::ui::guarded([this](bool on) {
                editPage(QStringLiteral("Бесконечная лента"), {},
                         [on](PageSetup &p) { p.endless = on; });
            }));
    return w;
}

// Creates the rows for every kind of object once, in a single form; refresh() then hides those the
// selected kind has no use for. The form is kept in m_objForm for that. The second half of the
// method connects the widgets to editObjects(), choosing for each property whether it goes to the
// first selected object or to the whole selection.
QWidget *PropertyPanel::buildObject()
{
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("objectProperties"));
    auto *form = m_objForm = new QFormLayout(w);
    m_kind = new QLabel(w);
    m_kind->setObjectName(QStringLiteral("lblObjectKind"));
    form->addRow(m_kind);
    m_name = corv::ui::lineEdit("edName", false, w);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Имя:"), m_name, w), m_name);
    // Positions may be negative, so an object can begin left of its band or above it. Sizes start
    // at zero.
    m_x = mmBox("seX", -MaxTemplatePageMm, MaxTemplatePageMm);
    m_y = mmBox("seY", -MaxTemplatePageMm, MaxTemplatePageMm);
    m_w = mmBox("seWidth", 0, MaxTemplatePageMm);
    m_h = mmBox("seHeight", 0, MaxTemplatePageMm);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&X:"), m_x, w), m_x);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Y:"), m_y, w), m_y);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Ширина:"), m_w, w), m_w);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Высота:"), m_h, w), m_h);
    m_text = new QPlainTextEdit(w);
    m_text->setObjectName(QStringLiteral("edText"));
    // Tab moves to the next field instead of putting a tab character into the text.
    m_text->setTabChangesFocus(true);
    m_text->setFixedHeight(corv::ui::scaled(70));
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Текст:"), m_text, w), m_text);
    m_font = new QFontComboBox(w);
    m_font->setObjectName(QStringLiteral("cbFont"));
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Ш&рифт:"), m_font, w), m_font);
    m_fontSize = new QDoubleSpinBox(w);
    m_fontSize->setObjectName(QStringLiteral("seFontSize"));
    m_fontSize->setRange(1, 200);
    m_fontSize->setDecimals(1);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Р&азмер шрифта:"), m_fontSize, w),
                 m_fontSize);
    // Several widgets share this form row, and a row is hidden through the widget that stands in
    // the form. refresh() finds it as m_bold->parentWidget(), so the check boxes must stay direct
    // children of it. The fill and highlight rows work the same way.
    auto *styleRow = new QWidget(w);
    styleRow->setObjectName(QStringLiteral("styleRow"));
    auto *styleLayout = new QGridLayout(styleRow);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    m_bold = new QCheckBox(QStringLiteral("Жирный"), styleRow);
    m_bold->setObjectName(QStringLiteral("chkBold"));
    m_italic = new QCheckBox(QStringLiteral("Курсив"), styleRow);
    m_italic->setObjectName(QStringLiteral("chkItalic"));
    m_underline = new QCheckBox(QStringLiteral("Подчёркнутый"), styleRow);
    m_underline->setObjectName(QStringLiteral("chkUnderline"));
    styleLayout->addWidget(m_bold, 0, 0);
    styleLayout->addWidget(m_italic, 0, 1);
    styleLayout->addWidget(m_underline, 1, 0, 1, 2);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Начертание:"), m_bold, w), styleRow);
    m_hAlign = new QComboBox(w);
    m_hAlign->setObjectName(QStringLiteral("cbAlign"));
    m_hAlign->addItems(
        {QStringLiteral("Влево"), QStringLiteral("По центру"), QStringLiteral("Вправо")});
    form->addRow(corv::ui::buddyLabel(QStringLiteral("В&ыравнивание:"), m_hAlign, w), m_hAlign);
    m_vAlign = new QComboBox(w);
    m_vAlign->setObjectName(QStringLiteral("cbVAlign"));
    m_vAlign->addItems(
        {QStringLiteral("Сверху"), QStringLiteral("По центру"), QStringLiteral("Снизу")});
    form->addRow(corv::ui::buddyLabel(QStringLiteral("По в&ертикали:"), m_vAlign, w), m_vAlign);
    m_frameRow = new QWidget(w);
    m_frameRow->setObjectName(QStringLiteral("frameRow"));
    auto *frameLayout = new QGridLayout(m_frameRow);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    // The order is that of the bits in ReportObject::frame: box i stands for 1 << i, both when it
    // is connected below and in refresh(). The names and titles have to keep the same order.
    static const char *const FrameNames[] = {"chkFrameLeft", "chkFrameTop", "chkFrameRight",
                                             "chkFrameBottom"};
    static const char *const FrameTitles[] = {"слева", "сверху", "справа", "снизу"};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(QString::fromUtf8(FrameTitles[i]), m_frameRow);
        m_frame[i]->setObjectName(QLatin1String(FrameNames[i]));
        // Two boxes to a line: i = 0 and 1 go to row 0, 2 and 3 to row 1.
        frameLayout->addWidget(m_frame[i], i / 2, i % 2);
    }
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Рамка:"), m_frame[0], w), m_frameRow);
    m_lineWidth = mmBox("seLineWidth", 0);
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Толщина &линии:"), m_lineWidth, w),
                 m_lineWidth);
    m_color = new QPushButton(QStringLiteral("Цвет..."), w);
    m_color->setObjectName(QStringLiteral("btnColor"));
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Цвет:"), m_color, w), m_color);
    auto *fillRow = new QWidget(w);
    fillRow->setObjectName(QStringLiteral("fillRow"));
    auto *fillLayout = new QHBoxLayout(fillRow);
    fillLayout->setContentsMargins(0, 0, 0, 0);
    m_hasFill = new QCheckBox(QStringLiteral("&Заливка"), fillRow);
    m_hasFill->setObjectName(QStringLiteral("chkFill"));
    m_fill = new QPushButton(QStringLiteral("Цвет заливки..."), fillRow);
    m_fill->setObjectName(QStringLiteral("btnFill"));
    fillLayout->addWidget(m_hasFill);
    fillLayout->addWidget(m_fill);
    form->addRow(fillRow);
    m_wrap = new QCheckBox(QStringLiteral("&Перенос по словам"), w);
    m_wrap->setObjectName(QStringLiteral("chkWrap"));
    m_stretch = new QCheckBox(QStringLiteral("Растягивать по &тексту"), w);
    m_stretch->setObjectName(QStringLiteral("chkStretch"));
    form->addRow(m_wrap);
    form->addRow(m_stretch);
    m_barcode = new QComboBox(w);
    m_barcode->setObjectName(QStringLiteral("cbBarcode"));
    m_barcode->addItems({QStringLiteral("EAN-13"), QStringLiteral("Code 128")});
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Вид &штрихкода:"), m_barcode, w), m_barcode);
    m_picture = new QPushButton(QStringLiteral("Загрузить из файла..."), w);
    m_picture->setObjectName(QStringLiteral("btnPicture"));
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Рисунок:"), m_picture, w), m_picture);
    // Editable, so a mask outside the list can be typed; NoInsert keeps Enter from adding what was
    // typed to the list.
    m_format = new QComboBox(w);
    m_format->setObjectName(QStringLiteral("cbFormat"));
    m_format->setEditable(true);
    m_format->setInsertPolicy(QComboBox::NoInsert);
    m_format->addItems({QString(), QStringLiteral("money"), QStringLiteral("0"),
                        QStringLiteral("0.00"), QStringLiteral("0.000"),
                        QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd.MM.yy"),
                        QStringLiteral("d MMMM yyyy")});
    m_format->setToolTip(
        QStringLiteral("Как печатаются значения: money — деньги (1 234,50), 0.00 — два знака, "
                       "dd.MM.yyyy — дата; пусто — как есть"));
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Фор&мат:"), m_format, w), m_format);
    m_visibleIf = corv::ui::lineEdit("edVisibleIf", false, w);
    m_visibleIf->setToolTip(
        QStringLiteral("Печатать, только когда условие верно, например frdsReportU.SUMMA > 0"));
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Печатать, е&сли:"), m_visibleIf, w),
                 m_visibleIf);
    auto *highlightRow = new QWidget(w);
    highlightRow->setObjectName(QStringLiteral("highlightRow"));
    auto *highlightLayout = new QHBoxLayout(highlightRow);
    highlightLayout->setContentsMargins(0, 0, 0, 0);
    m_highlightIf = corv::ui::lineEdit("edHighlightIf", false, highlightRow);
    m_highlightIf->setToolTip(
        QStringLiteral("Выделять цветом, когда условие верно, например Debt > 0"));
    m_highlightColor = new QPushButton(QStringLiteral("Цвет..."), highlightRow);
    m_highlightColor->setObjectName(QStringLiteral("btnHighlightColor"));
    m_highlightColor->setToolTip(QStringLiteral("Цвет выделения"));
    highlightLayout->addWidget(m_highlightIf, 1);
    highlightLayout->addWidget(m_highlightColor);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("Вы&делять, если:"), m_highlightIf, w),
                 highlightRow);
    m_keepAspect = new QCheckBox(QStringLiteral("Сохранять пр&опорции"), w);
    m_keepAspect->setObjectName(QStringLiteral("chkKeepAspect"));
    form->addRow(m_keepAspect);
    // The panel sits in a dialog: Enter in a field must not press the first button ("Цвет").
    for (QPushButton *b : {m_color, m_fill, m_picture, m_highlightColor}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // textEdited reports typing and not setText(), so refresh() does not come back through here.
    // An emptied field is ignored and the object keeps its last name. The name goes to the first
    // object alone, since giving it to the whole selection would make duplicates.
    connect(m_name, &QLineEdit::textEdited, this, corv::ui::guarded([this](const QString &s) {
                if (!s.trimmed().isEmpty())
                    editObjects(QStringLiteral("Имя"), QStringLiteral("name"), false,
                                [&](ReportObject &o) { o.name = s.trimmed(); });
            }));
    // Connects a box to one QRectF setter. The four fields share a step name but have merge keys
    // of their own, so typing x and then y makes two undo steps. A number typed here goes to the
    // first selected object; the others stay where they are.
    const auto geometry = [this](QDoubleSpinBox *box, const QString &field,
                                 void (QRectF::*set)(qreal)) {
        connect(box, &QDoubleSpinBox::valueChanged, this,
                corv::ui::guarded([this, field, set](double v) {
                    editObjects(QStringLiteral("Размер и положение"), field, false,
                                [&](ReportObject &o) {
                                    // QRectF::setX() and setY() move one edge and leave the
                                    // opposite one in place, which changes the size. With x = 10
                                    // and width 30, setX(15) leaves a width of 25; putting the old
                                    // size back gives an object from 15 to 45. The size must be
                                    // read before the setter runs. setWidth() and setHeight() keep
                                    // the corner and need no such repair.
                                    const QSizeF size = o.geometry.size();
                                    (o.geometry.*set)(v);
                                    if (field == QLatin1String("x") || field == QLatin1String("y"))
                                        o.geometry.setSize(size); // keep the size while moving
                                });
                }));
    };
    geometry(m_x, QStringLiteral("x"), &QRectF::setX);
    geometry(m_y, QStringLiteral("y"), &QRectF::setY);
    geometry(m_w, QStringLiteral("w"), &QRectF::setWidth);
    geometry(m_h, QStringLiteral("h"), &QRectF::setHeight);
    // textChanged also fires on setPlainText() in refresh() and on insertPlainText() in
    // insertIntoText(). The first is stopped by m_updating; the second is meant to arrive here, as
    // it is how inserted text reaches the template.
    connect(m_text, &QPlainTextEdit::textChanged, this, corv::ui::guarded([this] {
                const QString text = m_text->toPlainText();
                editObjects(QStringLiteral("Текст"), QStringLiteral("text"), false,
                            [&](ReportObject &o) { o.text = text; });
            }));
    // A font is taken when chosen (Enter, a click in the list, leaving the field), not at each
    // letter typed: the intermediate names are other fonts and would each be an undo step.
    m_font->setInsertPolicy(QComboBox::NoInsert);
    // Takes the typed name only if it is in the list. MatchFixedString ignores case, so "arial"
    // finds "Arial", and the list's spelling is what gets stored. A name that is not found changes
    // nothing.
    const auto takeFont = [this] {
        const QString typed = m_font->currentText().trimmed();
        const int index = m_font->findText(typed, Qt::MatchFixedString);
        if (index < 0)
            return;
        const QString family = m_font->itemText(index);
        const QList<ObjRef> sel = m_canvas->selection();
        // Compares the whole selection, not just the first object: with fonts A and B selected,
        // choosing A still has to change the second. An empty selection leaves this true and ends
        // here as well.
        bool same = true;
        for (const ObjRef &r : sel)
            same = same && m_doc->tpl().bands[r.band].objects[r.object].font.family == family;
        if (same) // Enter and leaving the field both report the one choice
            return;
        editObjects(QStringLiteral("Шрифт"), {}, true,
                    [&](ReportObject &o) { o.font.family = family; });
    };
    connect(m_font, &QComboBox::activated, this,
            corv::ui::guarded([takeFont](int) { takeFont(); }));
    connect(m_font->lineEdit(), &QLineEdit::editingFinished, this, corv::ui::guarded(takeFont));
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, corv::ui::guarded([this](double v) {
                editObjects(QStringLiteral("Размер шрифта"), QStringLiteral("size"), true,
                            [&](ReportObject &o) { o.font.pointSize = v; });
            }));
    // Connects a check box to a property of all selected objects. The box shows the state of the
    // first one, and a click gives that new state to the rest: with one bold and one plain object
    // selected, unticking leaves both plain. There is no merge key, so each click can be undone
    // separately.
    const auto flag = [this](QCheckBox *box, const QString &what,
                             const std::function<void(ReportObject &, bool)> &set) {
        connect(box, &QCheckBox::toggled, this, corv::ui::guarded([this, what, set](bool on) {
                    editObjects(what, {}, true, [&](ReportObject &o) { set(o, on); });
                }));
    };
    flag(m_bold, QStringLiteral("Жирный"), [](ReportObject &o, bool on) { o.font.bold = on; });
    flag(m_italic, QStringLiteral("Курсив"), [](ReportObject &o, bool on) { o.font.italic = on; });
    flag(m_underline, QStringLiteral("Подчёркнутый"),
         [](ReportObject &o, bool on) { o.font.underline = on; });
    flag(m_wrap, QStringLiteral("Перенос по словам"),
         [](ReportObject &o, bool on) { o.wordWrap = on; });
    flag(m_stretch, QStringLiteral("Растягивать"),
         [](ReportObject &o, bool on) { o.stretch = on; });
    // currentTextChanged covers both a choice from the list and typing. Keystrokes merge through
    // the key "format".
    connect(m_format, &QComboBox::currentTextChanged, this,
            corv::ui::guarded([this](const QString &f) {
                editObjects(QStringLiteral("Формат"), QStringLiteral("format"), true,
                            [&](ReportObject &o) { o.format = f.trimmed(); });
            }));
    // The condition is stored as typed, without trimming. The field and the template then agree
    // after each keystroke and refresh() has no reason to rewrite the field, so a space in the
    // middle of an expression can be typed.
    connect(m_visibleIf, &QLineEdit::textEdited, this, corv::ui::guarded([this](const QString &c) {
                editObjects(QStringLiteral("Условие печати"), QStringLiteral("visible"), false,
                            [&](ReportObject &o) { o.visibleIf = c; });
            }));
    connect(m_highlightIf, &QLineEdit::textEdited, this,
            corv::ui::guarded([this](const QString &c) {
                editObjects(QStringLiteral("Условие выделения"), QStringLiteral("highlight"), false,
                            [&](ReportObject &o) { o.highlightIf = c; });
            }));
    // The first object supplies the colour the dialog opens with. The chosen one goes to the
    // entire selection, which editObjects() reads again once the dialog has closed.
    connect(m_highlightColor, &QPushButton::clicked, this, corv::ui::guarded([this] {
                const QList<ObjRef> sel = m_canvas->selection();
                if (sel.isEmpty())
                    return;
                const ReportObject &o =
                    m_doc->tpl().bands[sel.first().band].objects[sel.first().object];
                const QColor c = QColorDialog::getColor(o.highlightColor, this,
                                                        QStringLiteral("Цвет выделения"));
                // A cancelled dialog returns an invalid colour.
                if (c.isValid())
                    editObjects(QStringLiteral("Цвет выделения"), {}, true,
                                [&](ReportObject &obj) { obj.highlightColor = c; });
            }));
    // Ticking this does not reshape the box at once; loadPicture() reads the flag when the next
    // picture is loaded.
    flag(m_keepAspect, QStringLiteral("Сохранять пропорции"),
         [](ReportObject &o, bool on) { o.keepAspect = on; });
    for (int i = 0; i < 4; ++i) {
        const int side = 1 << i; // FrameLeft, FrameTop, FrameRight, FrameBottom
        flag(m_frame[i], QStringLiteral("Рамка"), [side](ReportObject &o, bool on) {
            // Only this side's bit changes, separately in each selected object. From 5 (bits 1 and
            // 4), ticking i = 1 gives 7; unticking i = 0 after that gives 6.
            o.frame = on ? (o.frame | side) : (o.frame & ~side);
        });
    }
    // There is no separate flag for a fill: a valid colour means filled. Ticking keeps the colour
    // of objects that have one and gives light grey to those without. Unticking drops the colour,
    // so ticking again starts from the grey and not from the earlier colour.
    flag(m_hasFill, QStringLiteral("Заливка"), [](ReportObject &o, bool on) {
        o.fill = on ? (o.fill.isValid() ? o.fill : QColor(0xee, 0xee, 0xee)) : QColor();
    });
    // The index is cast straight to the enum and refresh() casts it back, so the list items must
    // stay in the order of HAlign. The vertical list depends on VAlign in the same way.
    connect(m_hAlign, &QComboBox::activated, this, corv::ui::guarded([this](int i) {
                editObjects(QStringLiteral("Выравнивание"), {}, true,
                            [&](ReportObject &o) { o.hAlign = HAlign(i); });
            }));
    connect(m_vAlign, &QComboBox::activated, this, corv::ui::guarded([this](int i) {
                editObjects(QStringLiteral("Выравнивание"), {}, true,
                            [&](ReportObject &o) { o.vAlign = VAlign(i); });
            }));
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this, corv::ui::guarded([this](double v) {
                editObjects(QStringLiteral("Толщина линии"), QStringLiteral("lw"), true,
                            [&](ReportObject &o) { o.lineWidth = v; });
            }));
    // Index 0 is EAN-13 and 1 is Code 128; refresh() maps them back by hand, so a third type needs
    // a change in both places.
    connect(m_barcode, &QComboBox::activated, this, corv::ui::guarded([this](int i) {
                editObjects(QStringLiteral("Вид штрихкода"), {}, true, [&](ReportObject &o) {
                    o.barcode = i == 0 ? BarcodeType::Ean13 : BarcodeType::Code128;
                });
            }));
    connect(m_color, &QPushButton::clicked, this, corv::ui::guarded([this] { pickColor(false); }));
    connect(m_fill, &QPushButton::clicked, this, corv::ui::guarded([this] { pickColor(true); }));
    connect(m_picture, &QPushButton::clicked, this, corv::ui::guarded([this] { loadPicture(); }));
    return w;
}

// Creates the band form and connects it to editBand(). As with objects, the rows are all made here
// and refresh() shows those that fit the band's kind. The list of data sources is left empty for
// the constructor to fill.
QWidget *PropertyPanel::buildBand()
{
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("bandProperties"));
    auto *form = m_bandForm = new QFormLayout(w);
    form->addRow(new QLabel(QStringLiteral("<b>Полоса</b>"), w));
    m_bandName = corv::ui::lineEdit("edBandName", false, w);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Имя:"), m_bandName, w), m_bandName);
    m_bandKind = new QComboBox(w);
    m_bandKind->setObjectName(QStringLiteral("cbBandKind"));
    // Relies on the BandKind values running from 0 without gaps. The kind is also stored as item
    // data, and both the handler below and refresh() go by that and not by the position.
    for (int i = 0; i < bandKindCount(); ++i)
        m_bandKind->addItem(bandKindTitle(BandKind(i)), i);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Вид:"), m_bandKind, w), m_bandKind);
    m_bandHeight = mmBox("seBandHeight", 0, MaxTemplatePageMm);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Высота:"), m_bandHeight, w), m_bandHeight);
    m_dataSource = new QComboBox(w);
    m_dataSource->setObjectName(QStringLiteral("cbDataSource"));
    m_dataSource->setEditable(true);
    m_dataSource->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Источник данных:"), m_dataSource, w),
                 m_dataSource);
    m_repeat = new QCheckBox(QStringLiteral("&Повторять на каждой странице"), w);
    m_repeat->setObjectName(QStringLiteral("chkRepeat"));
    form->addRow(m_repeat);
    m_condition = corv::ui::lineEdit("edCondition", false, w);
    m_condition->setToolTip(
        QStringLiteral("Выражение, например [frdsReport.GR_ID]: новая группа начинается, "
                       "когда его значение меняется"));
    form->addRow(corv::ui::buddyLabel(QStringLiteral("&Условие группы:"), m_condition, w),
                 m_condition);

    connect(m_bandName, &QLineEdit::textEdited, this, corv::ui::guarded([this](const QString &s) {
                if (!s.trimmed().isEmpty())
                    editBand(QStringLiteral("Имя полосы"), QStringLiteral("name"),
                             [&](Band &b) { b.name = s.trimmed(); });
            }));
    // Writes the kind and nothing else: a data source or group condition entered earlier stays in
    // the band, even when its row is hidden for the new kind, and shows again if the kind is
    // changed back.
    connect(m_bandKind, &QComboBox::activated, this, corv::ui::guarded([this](int i) {
                editBand(QStringLiteral("Вид полосы"), {},
                         [&](Band &b) { b.kind = BandKind(m_bandKind->itemData(i).toInt()); });
            }));
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, corv::ui::guarded([this](double v) {
                editBand(QStringLiteral("Высота полосы"), QStringLiteral("height"),
                         [&](Band &b) { b.height = v; });
            }));
    // Each letter typed is an edit, and those in a row merge under a key such as "band 2 source".
    connect(m_dataSource, &QComboBox::currentTextChanged, this,
            corv::ui::guarded([this](const QString &s) {
                editBand(QStringLiteral("Источник данных"), QStringLiteral("source"),
                         [&](Band &b) { b.dataSource = s.trimmed(); });
            }));
    connect(m_repeat, &QCheckBox::toggled, this, corv::ui::guarded([this](bool on) {
                editBand(QStringLiteral("Повтор на каждой странице"), {},
                         [&](Band &b) { b.repeatOnEveryPage = on; });
            }));
    connect(m_condition, &QLineEdit::textEdited, this, corv::ui::guarded([this](const QString &s) {
                editBand(QStringLiteral("Условие группы"), QStringLiteral("condition"),
                         [&](Band &b) { b.condition = s; });
            }));
    return w;
}

// Common path for object properties. It changes a copy of the template, in the first selected
// object or in all of them, and applies the copy as one step, so an edit of ten objects is undone
// at once. The rows on show follow the first object, but no kind is checked here: the property is
// set in the other selected objects whatever they are. An empty field means a step that merges
// with no other.
void PropertyPanel::editObjects(const QString &what, const QString &field, bool allSelected,
                                const std::function<void(ReportObject &)> &edit)
{
    // A copy of the selection, so the references stay usable through apply(), whose changed()
    // signal runs other code.
    const QList<ObjRef> sel = m_canvas->selection();
    if (m_updating || sel.isEmpty())
        return;
    ReportTemplate t = m_doc->tpl();
    for (const ObjRef &r : allSelected ? sel : QList<ObjRef>{sel.first()})
        edit(t.bands[r.band].objects[r.object]);
    const ObjRef &r = sel.first();
    // The key names the first object and the field, for example "object 1 3 x" for object 3 of
    // band 1. Typing on in one field merges; going to another field or another object changes the
    // key and starts a new step.
    m_doc->apply(t, stepName(what),
                 field.isEmpty()
                     ? QString()
                     : QStringLiteral("object %1 %2 %3").arg(r.band).arg(r.object).arg(field));
}

// The counterpart of editObjects() for the selected band. A negative index means no band is
// selected. Any other is used as it is, so the canvas must give one that exists in the template.
void PropertyPanel::editBand(const QString &what, const QString &field,
                             const std::function<void(Band &)> &edit)
{
    const int band = m_canvas->selectedBand();
    if (m_updating || band < 0)
        return;
    ReportTemplate t = m_doc->tpl();
    edit(t.bands[band]);
    m_doc->apply(t, stepName(what),
                 field.isEmpty() ? QString() : QStringLiteral("band %1 %2").arg(band).arg(field));
}

// The counterpart for the page setup, with a check before anything is applied. It runs on the
// copy, so a refused edit leaves neither the document nor the undo history changed.
void PropertyPanel::editPage(const QString &what, const QString &field,
                             const std::function<void(PageSetup &)> &edit)
{
    if (m_updating)
        return;
    ReportTemplate t = m_doc->tpl();
    edit(t.page);
    // Margins that leave nothing to print make a file no program reads: the field goes back.
    const PageSetup &p = t.page;
    // Equality is refused too: on a page 80 mm wide, margins of 40 and 40 leave a printable width
    // of zero. The test follows any page edit, so narrowing the page is refused just like widening
    // a margin. refresh() then puts the stored value back into the box.
    if (p.marginLeft + p.marginRight >= p.width || p.marginTop + p.marginBottom >= p.height) {
        refresh();
        return;
    }
    m_doc->apply(t, stepName(what), field.isEmpty() ? QString() : QStringLiteral("page ") + field);
}

// Asks for the fill colour or the main colour and gives it to all selected objects. An object
// without a fill opens the dialog at its main colour. Since a valid fill colour means filled,
// choosing one also fills those selected objects that had no fill.
void PropertyPanel::pickColor(bool fill)
{
    const QList<ObjRef> sel = m_canvas->selection();
    if (sel.isEmpty())
        return;
    const ReportObject &o = m_doc->tpl().bands[sel.first().band].objects[sel.first().object];
    const QColor c =
        QColorDialog::getColor(fill && o.fill.isValid() ? o.fill : o.color, this,
                               fill ? QStringLiteral("Цвет заливки") : QStringLiteral("Цвет"));
    if (!c.isValid())
        return;
    // Both members are QColor, so the conditional yields the member itself and can be assigned to.
    editObjects(fill ? QStringLiteral("Заливка") : QStringLiteral("Цвет"), {}, true,
                [&](ReportObject &obj) { (fill ? obj.fill : obj.color) = c; });
}

// Reads a picture file, checks that it decodes, and stores its bytes in the first selected object.
// Reading, decoding and any conversion come before editObjects(), so a file that fails leaves the
// template untouched. The picture and the new box height are one undo step.
void PropertyPanel::loadPicture()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Рисунок"), QString(),
        QStringLiteral("Рисунки (*.png *.jpg *.jpeg *.bmp);;Все файлы (*)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    // A file that cannot be opened leaves this empty and ends in the same message as one that is
    // not a picture.
    QByteArray data;
    if (f.open(QIODevice::ReadOnly))
        data = f.readAll();
    QImage image;
    if (data.isEmpty() || !image.loadFromData(data)) {
        corv::ui::messageBox(QStringLiteral("Рисунок"),
                             QStringLiteral("Файл «%1» не является рисунком (PNG, JPEG, BMP)")
                                 .arg(QDir::toNativeSeparators(file)),
                             corv::ui::MB::Ok | corv::ui::MB::IconWarning, this);
        return;
    }
    // The template keeps PNG or JPEG; anything else is stored as PNG.
    const QByteArray format = QImageReader::imageFormat(file);
    // "jpeg" is the name Qt gives the format for .jpg files as well. PNG and JPEG bytes are kept
    // as read, so a JPEG is not compressed a second time.
    if (format != "png" && format != "jpeg") {
        // The file's bytes are no longer needed: image holds the decoded picture, and the buffer
        // writes the PNG into the same array.
        data.clear();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // A picture that keeps its proportions gets a box of them, as wide as it was.
    editObjects(QStringLiteral("Рисунок"), {}, false, [&](ReportObject &o) {
        o.imageData = data;
        // With a box 30 mm wide and a picture of 600 by 400 pixels the height becomes 30 * 400 /
        // 600 = 20 mm. The multiplication starts from a double, so nothing is lost to integer
        // division. A box of zero width is left alone, as its height would otherwise become zero
        // too.
        if (o.keepAspect && image.width() > 0 && o.geometry.width() > 0)
            o.geometry.setHeight(o.geometry.width() * image.height() / image.width());
    });
}

// Puts text at the caret of the object's text field, replacing what is selected there. The field's
// textChanged carries it into the template as if it had been typed, under the same merge key.
// Nothing happens unless the object page is showing.
void PropertyPanel::insertIntoText(const QString &text)
{
    if (m_stack->currentIndex() != 1 || !m_text->isEnabled())
        return;
    m_text->insertPlainText(text);
    m_text->setFocus();
}

// Puts the focus where the object's content is edited: the text of a text or barcode, the file
// button of a picture, the name for the rest. The choice follows the rows refresh() has left
// visible, so the selection must be shown already. isVisibleTo() asks whether a widget is hidden
// within the panel, and answers properly even when the panel itself is not on screen. The text is
// selected so that typing replaces it.
void PropertyPanel::focusText()
{
    if (m_stack->currentIndex() != 1)
        return;
    if (m_text->isVisibleTo(this)) {
        m_text->setFocus();
        m_text->selectAll();
    } else if (m_picture->isVisibleTo(this)) { // a picture's content is its file
        m_picture->setFocus();
    } else {
        m_name->setFocus();
    }
}

// Fills the panel from the template and picks the page: a selected object comes before a selected
// band, and with neither the page setup shows. With several objects the values are those of the
// first. It never writes to the template.
void PropertyPanel::refresh()
{
    // Stays set up to the last line. An early return in between would leave it set and the panel
    // would then ignore the user.
    m_updating = true;
    const ReportTemplate &t = m_doc->tpl();
    const QList<ObjRef> sel = m_canvas->selection();
    const int band = m_canvas->selectedBand();
    if (!sel.isEmpty()) {
        m_stack->setCurrentIndex(1);
        const ReportObject &o = t.bands[sel.first().band].objects[sel.first().object];
        QString kind = QString::fromUtf8(KindTitles[int(o.kind)]);
        if (sel.size() > 1)
            kind += QStringLiteral(" (выбрано объектов: %1)").arg(sel.size());
        m_kind->setText(QStringLiteral("<b>%1</b>").arg(kind.toHtmlEscaped()));
        // setText() would move the caret to the end, and refresh() runs after each letter typed
        // here. The other text fields are compared first for the same reason.
        if (m_name->text() != o.name)
            m_name->setText(o.name);
        setValue(m_x, o.geometry.x());
        setValue(m_y, o.geometry.y());
        setValue(m_w, o.geometry.width());
        setValue(m_h, o.geometry.height());
        const bool hasText = o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode;
        const bool isText = o.kind == ObjectKind::Text;
        if (m_text->toPlainText() != o.text)
            m_text->setPlainText(o.text);
        // While the user is in the font box it may hold a half-typed name, which a refresh caused
        // by something else must not replace.
        if (!m_font->hasFocus())
            m_font->setCurrentFont(QFont(o.font.family));
        setValue(m_fontSize, o.font.pointSize);
        m_bold->setChecked(o.font.bold);
        m_italic->setChecked(o.font.italic);
        m_underline->setChecked(o.font.underline);
        m_hAlign->setCurrentIndex(int(o.hAlign));
        m_vAlign->setCurrentIndex(int(o.vAlign));
        for (int i = 0; i < 4; ++i)
            m_frame[i]->setChecked(o.frame & (1 << i));
        setValue(m_lineWidth, o.lineWidth);
        m_color->setIcon(swatch(o.color));
        m_hasFill->setChecked(o.fill.isValid());
        m_fill->setIcon(swatch(o.fill));
        // The colour button works only for an object that has a fill; the check box beside it
        // gives it one first.
        m_fill->setEnabled(o.fill.isValid());
        m_wrap->setChecked(o.wordWrap);
        m_stretch->setChecked(o.stretch);
        m_keepAspect->setChecked(o.keepAspect);
        if (m_format->currentText() != o.format)
            m_format->setCurrentText(o.format);
        if (m_visibleIf->text() != o.visibleIf)
            m_visibleIf->setText(o.visibleIf);
        if (m_highlightIf->text() != o.highlightIf)
            m_highlightIf->setText(o.highlightIf);
        m_highlightColor->setIcon(swatch(o.highlightColor));
        m_objForm->setRowVisible(m_format, isText);
        // The row is known to the form by its container, not by the line edit inside it.
        m_objForm->setRowVisible(m_highlightIf->parentWidget(), isText);
        m_barcode->setCurrentIndex(o.barcode == BarcodeType::Ean13 ? 0 : 1);
        m_objForm->setRowVisible(m_text, hasText);
        // A barcode shares the text and font family rows with a text object, but not size, style,
        // alignment or frame.
        m_objForm->setRowVisible(m_font, hasText);
        m_objForm->setRowVisible(m_fontSize, isText);
        m_objForm->setRowVisible(m_bold->parentWidget(), isText);
        m_objForm->setRowVisible(m_hAlign, isText);
        m_objForm->setRowVisible(m_vAlign, isText);
        m_objForm->setRowVisible(m_frameRow, isText);
        m_objForm->setRowVisible(m_hasFill->parentWidget(),
                                 isText || o.kind == ObjectKind::Rectangle);
        m_objForm->setRowVisible(m_wrap, isText);
        m_objForm->setRowVisible(m_stretch, isText);
        m_objForm->setRowVisible(m_barcode, o.kind == ObjectKind::Barcode);
        m_objForm->setRowVisible(m_picture, o.kind == ObjectKind::Picture);
        m_objForm->setRowVisible(m_keepAspect, o.kind == ObjectKind::Picture);
        // Leaves the row to texts, lines and rectangles.
        m_objForm->setRowVisible(m_lineWidth,
                                 o.kind != ObjectKind::Picture && o.kind != ObjectKind::Barcode);
        m_objForm->setRowVisible(m_color, o.kind != ObjectKind::Picture);
    } else if (band >= 0 && band < t.bands.size()) {
        m_stack->setCurrentIndex(2);
        const Band &b = t.bands[band];
        if (m_bandName->text() != b.name)
            m_bandName->setText(b.name);
        // Looks the kind up by item data, the counterpart of itemData() in the handler of
        // buildBand().
        m_bandKind->setCurrentIndex(m_bandKind->findData(int(b.kind)));
        setValue(m_bandHeight, b.height);
        if (m_dataSource->currentText() != b.dataSource)
            m_dataSource->setCurrentText(b.dataSource);
        m_repeat->setChecked(b.repeatOnEveryPage);
        if (m_condition->text() != b.condition)
            m_condition->setText(b.condition);
        const bool data = b.kind == BandKind::MasterData;
        const bool header = b.kind == BandKind::MasterHeader || b.kind == BandKind::GroupHeader;
        // A hidden row still holds the band's value; hiding it changes nothing in the template.
        m_bandForm->setRowVisible(m_dataSource, data);
        m_bandForm->setRowVisible(m_repeat, header);
        m_bandForm->setRowVisible(m_condition, b.kind == BandKind::GroupHeader);
    } else {
        m_stack->setCurrentIndex(0);
        const PageSetup &p = t.page;
        // The paper is worked out anew each time, so typing 148 by 210 into the size boxes turns
        // the list to A5.
        m_paper->setCurrentIndex(paperOf(p));
        setValue(m_pageW, p.width);
        setValue(m_pageH, p.height);
        m_orientation->setCurrentIndex(p.landscape ? 1 : 0);
        setValue(m_marginL, p.marginLeft);
        setValue(m_marginT, p.marginTop);
        setValue(m_marginR, p.marginRight);
        setValue(m_marginB, p.marginBottom);
        m_endless->setChecked(p.endless);
    }
    // Comes after the last widget is set: a setter placed below this line would be taken for an
    // edit by the user and make an undo step.
    m_updating = false;
}

} // namespace corv::report
