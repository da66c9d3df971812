/*
 * Builds the template editor window around one DesignDocument, whose template the canvas draws and
 * the property panel edits. Commands that change it here follow one path: copy the template, alter
 * the copy, hand it to apply() as one undoable step, then select what resulted. The document's
 * changed signal and the canvas's selectionChanged signal come back to updateActions(), which sets
 * what is enabled and what the formatting bar shows. Actions are found by object name, so both
 * toolbars must be built before the menu bar. Closing goes through reject(), which offers to save.
 */
#include "ReportDesigner.h"

#include "DesignCanvas.h"
#include "PropertyPanel.h"
#include "report/Fonts.h"
#include "report/ReportEngine.h"
#include "report/ReportFile.h"
#include "reportui/ReportPreview.h"
#include "ui/Guarded.h"
#include "ui/MessageBox.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace corv::report {

namespace {

// Percentages the zoom box offers, in rising order. showZoom() also uses this table to tell its
// lasting entries from a temporary one such as 133%, which it takes out again.
const int Zooms[] = {50, 75, 100, 150, 200, 300};
// Where an item of the expression tree keeps the text to insert, apart from the text it shows. The
// problems list uses the same number for an object index, but on items of its own.
constexpr int InsertRole = Qt::UserRole + 1;

/** A small toolbar picture drawn here, for the tools Qt's own icons do not cover. */
QIcon drawn(const std::function<void(QPainter &)> &paint)
{
    // The paint functions below count on this 20 by 20 canvas; their coordinates are fixed pixels
    // in it, and the toolbars set the same icon size.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen a paint function starts with. One that needs another colour or width sets its own,
    // as the close cross does.
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    paint(p);
    return QIcon(pm);
}

// Draws each mode as what it does to objects: the dark line is the edge or axis they are brought
// to, the blue bar one object and the grey bar another.
QIcon alignIcon(AlignMode mode)
{
    // The captured mode is needed only during this call: drawn() runs the function at once and
    // does not keep it.
    return drawn([mode](QPainter &p) {
        const QColor a(0x30, 0x60, 0xb0), b(0x90, 0x90, 0x90);
        switch (mode) {
        case AlignMode::Left:
            p.drawLine(3, 2, 3, 18);
            p.fillRect(4, 4, 12, 4, a);
            p.fillRect(4, 11, 8, 4, b);
            break;
        case AlignMode::Right:
            p.drawLine(17, 2, 17, 18);
            p.fillRect(4, 4, 13, 4, a);
            p.fillRect(9, 11, 8, 4, b);
            break;
        case AlignMode::Top:
            p.drawLine(2, 3, 18, 3);
            p.fillRect(4, 4, 4, 12, a);
            p.fillRect(11, 4, 4, 8, b);
            break;
        case AlignMode::Bottom:
            p.drawLine(2, 17, 18, 17);
            p.fillRect(4, 4, 4, 13, a);
            p.fillRect(11, 9, 4, 8, b);
            break;
        case AlignMode::SameWidth:
            p.fillRect(3, 3, 14, 5, a);
            p.fillRect(3, 12, 14, 5, b);
            break;
        case AlignMode::SameHeight:
            p.fillRect(3, 3, 5, 14, a);
            p.fillRect(12, 3, 5, 14, b);
            break;
        // Both bars are centred on the line at x = 10: one runs from 4 to 16, the other from 6 to
        // 14.
        case AlignMode::CenterX:
            p.drawLine(10, 2, 10, 18);
            p.fillRect(4, 4, 12, 4, a);
            p.fillRect(6, 11, 8, 4, b);
            break;
        case AlignMode::CenterY:
            p.drawLine(2, 10, 18, 10);
            p.fillRect(4, 4, 4, 12, a);
            p.fillRect(11, 6, 4, 8, b);
            break;
        // Three bars 4 wide at x = 2, 8 and 14 leave equal gaps of 2, which is what the command
        // does with objects.
        case AlignMode::SpreadX:
            p.fillRect(2, 6, 4, 8, a);
            p.fillRect(8, 6, 4, 8, b);
            p.fillRect(14, 6, 4, 8, a);
            break;
        case AlignMode::SpreadY:
            p.fillRect(6, 2, 8, 4, a);
            p.fillRect(6, 8, 8, 4, b);
            p.fillRect(6, 14, 8, 4, a);
            break;
        case AlignMode::CenterInBand:
            p.drawRect(2, 4, 16, 12);
            p.fillRect(7, 7, 6, 6, a);
            break;
        }
    });
}

// Icon of the button that adds an object of this kind. The letter is centred in the full 20 by 20
// square and sized in pixels, so it does not change with the screen's font resolution.
QIcon objectIcon(ObjectKind kind)
{
    return drawn([kind](QPainter &p) {
        switch (kind) {
        case ObjectKind::Text: {
            QFont f(QStringLiteral("DejaVu Serif"));
            f.setPixelSize(16);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
            break;
        }
        case ObjectKind::Line:
            p.drawLine(3, 17, 17, 3);
            break;
        case ObjectKind::Rectangle:
            p.drawRect(3, 5, 14, 10);
            break;
        case ObjectKind::Picture:
            p.drawRect(2, 3, 16, 14);
            p.setBrush(QColor(0x40, 0x90, 0x40));
            p.drawPolygon(QPolygon(
                {QPoint(3, 16), QPoint(8, 9), QPoint(12, 13), QPoint(14, 11), QPoint(17, 16)}));
            break;
        case ObjectKind::Barcode:
            for (int x : {3, 5, 8, 9, 12, 14, 15, 17})
                p.drawLine(x, 3, x, 17);
            break;
        }
    });
}

} // namespace

// The order of construction matters. The canvas needs the document, the panel needs both, the
// toolbars read the canvas's snapping and zoom, and the menu bar collects the actions the toolbars
// made. Signals are connected once those parts exist, and the first state is then filled in by
// hand.
ReportDesigner::ReportDesigner(const QString &path, const DesignerContext &context, QWidget *parent)
    : QDialog(parent), m_path(path), m_context(context)
{
    // Read first: a file we cannot read opens no window.
    m_doc = new DesignDocument(loadTemplate(path), this);
    // Before the font lists below are filled: the shipped family must be among them.
    registerReportFonts();
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);

    m_canvas = new DesignCanvas(m_doc, this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("canvasScroll"));
    // The scroll area is not told to resize its widget, so the canvas keeps its own size and
    // scroll bars appear when it is larger than the view.
    scroll->setWidget(m_canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    QPalette grey = scroll->palette();
    grey.setColor(QPalette::Dark, QColor(0x8c, 0x8c, 0x8c)); // the canvas's own grey
    scroll->setPalette(grey);
    // For the same reason nobody else gives the canvas its first size: it is taken from its size
    // hint here.
    m_canvas->resize(m_canvas->sizeHint());

    // Names for the panel's choice of data source: the program's own first, then those the
    // template refers to and the program did not name. Case is ignored, so a template's "rows"
    // adds nothing beside the program's "Rows", and the program's spelling stays. Without program
    // data the template's names are the whole list.
    QStringList sources = context.data ? context.data->sourceNames() : QStringList();
    for (const QString &s : referencedFields(m_doc->tpl()).keys())
        if (!sources.contains(s, Qt::CaseInsensitive))
            sources << s;
    m_panel = new PropertyPanel(m_doc, m_canvas, sources, this);
    auto *panelScroll = new QScrollArea(this);
    panelScroll->setObjectName(QStringLiteral("propertyScroll"));
    panelScroll->setWidget(m_panel);
    // Unlike the canvas, the panel follows the width of its pane, and scrolls when its fields need
    // more than that.
    panelScroll->setWidgetResizable(true);

    m_expressions = new QTreeWidget(this);
    m_expressions->setObjectName(QStringLiteral("twExpressions"));
    m_expressions->setHeaderLabels({QStringLiteral("Переменные и поля")});
    m_expressions->setToolTip(
        QStringLiteral("Двойной щелчок или Enter вставляет в текст выбранного объекта"));
    auto *exprLabel =
        corv::ui::buddyLabel(QStringLiteral("&Что можно вставить в текст:"), m_expressions, this);
    // Filled from the template as it was loaded. The changed signal below refreshes the actions
    // and the problems, not this tree.
    fillExpressions();

    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("sidePanel"));
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto *sideSplit = new QSplitter(Qt::Vertical, side);
    sideSplit->setObjectName(QStringLiteral("sideSplitter"));
    sideSplit->addWidget(panelScroll);
    auto *exprBox = new QWidget(sideSplit);
    exprBox->setObjectName(QStringLiteral("expressionBox"));
    auto *exprLayout = new QVBoxLayout(exprBox);
    exprLayout->setContentsMargins(0, 4, 0, 0);
    exprLayout->addWidget(exprLabel);
    exprLayout->addWidget(m_expressions);
    sideSplit->addWidget(exprBox);
    // The template's problems, found as it is edited; Enter or a double click goes to the object.
    m_problems = new QListWidget(sideSplit);
    // The list was created as a child of the splitter, but adding it to problemLayout below makes
    // problemBox its parent, so it does not remain a pane of its own.
    m_problems->setObjectName(QStringLiteral("lwProblems"));
    m_problems->setWordWrap(true);
    m_problems->setToolTip(QStringLiteral("Двойной щелчок или Enter выбирает объект"));
    auto *problemBox = new QWidget(sideSplit);
    problemBox->setObjectName(QStringLiteral("problemBox"));
    auto *problemLayout = new QVBoxLayout(problemBox);
    problemLayout->setContentsMargins(0, 4, 0, 0);
    m_problemLabel =
        corv::ui::buddyLabel(QStringLiteral("&Замечания к шаблону:"), m_problems, problemBox);
    problemLayout->addWidget(m_problemLabel);
    problemLayout->addWidget(m_problems);
    // Already a child of the splitter; adding it again puts it last. The pane numbers below depend
    // on that order: 0 is the properties, 1 the expressions, 2 the problems.
    sideSplit->addWidget(problemBox);
    // Spare height is shared 3 : 2 : 1 between properties, expressions and problems.
    sideSplit->setStretchFactor(0, 3);
    sideSplit->setStretchFactor(1, 2);
    sideSplit->setStretchFactor(2, 1);
    sideLayout->addWidget(sideSplit);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("mainSplitter"));
    split->addWidget(scroll);
    split->addWidget(side);
    // Widening the window widens the page's pane only; the side panel keeps the width it has.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    side->setMinimumWidth(corv::ui::scaled(300));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setIconSize(QSize(20, 20));
    buildToolBar(bar);
    auto *formatBar = new QToolBar(this);
    formatBar->setObjectName(QStringLiteral("formatBar"));
    formatBar->setIconSize(QSize(20, 20));
    // Uses m_canvas and adds the keys that belong to the page. It also creates m_fmtFont and
    // m_paste, which updateActions() works with at the end of the constructor.
    buildCommands(formatBar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    // Must come after both toolbars are filled: the menus look actions up by name, and a name that
    // does not exist yet would simply be left out.
    layout->setMenuBar(buildMenuBar());
    layout->addWidget(bar);
    layout->addWidget(formatBar);
    layout->addWidget(split, 1);
    // fitZoom() measures the viewport of this scroll area to learn how much room the page has.
    m_scroll = scroll;
    // The toolbars' buttons take the focus from Tab too, not only from the mouse.
    for (QToolBar *b : {bar, formatBar})
        for (QToolButton *button : b->findChildren<QToolButton *>())
            if (button->objectName() != QLatin1String("qt_toolbar_ext_button") &&
                button->objectName() != QLatin1String("btnHelp")) // F1 is its key
                button->setFocusPolicy(Qt::TabFocus);

    // The modified mark can change only when the undo stack reaches or leaves its saved state, so
    // the title waits for that and not for each edit.
    connect(m_doc->undoStack(), &QUndoStack::cleanChanged, this,
            corv::ui::guarded([this] { updateTitle(); }));
    // Two signals lead to updateActions() because its rules need both the selection and the
    // template: "band down", for one, depends on the selected band and on how many bands there
    // are.
    connect(m_canvas, &DesignCanvas::selectionChanged, this,
            corv::ui::guarded([this] { updateActions(); }));
    connect(m_doc, &DesignDocument::changed, this, corv::ui::guarded([this] { updateActions(); }));
    // The canvas has changed its zoom already, so the value goes to the box alone; setZoom() would
    // send it back to the canvas.
    connect(m_canvas, &DesignCanvas::zoomChanged, this,
            corv::ui::guarded([this](int z) { showZoom(z); }));
    // popup() returns at once, so the menu must outlive this handler. contextMenu() therefore
    // hands out a menu the window keeps.
    connect(m_canvas, &DesignCanvas::menuRequested, this,
            corv::ui::guarded([this](const QPoint &at) { contextMenu()->popup(at); }));
    connect(m_canvas, &DesignCanvas::editRequested, this,
            corv::ui::guarded([this] { m_panel->focusText(); }));
    connect(m_doc, &DesignDocument::changed, this, corv::ui::guarded([this] { fillProblems(); }));
    connect(m_problems, &QListWidget::itemActivated, this,
            corv::ui::guarded([this](QListWidgetItem *item) { showProblem(item); }));
    connect(m_expressions, &QTreeWidget::itemActivated, this,
            corv::ui::guarded([this](QTreeWidgetItem *item) {
                // Group headings have no insert text and source names have an empty one, so
                // activating either inserts nothing.
                const QString text = item->data(0, InsertRole).toString();
                if (!text.isEmpty())
                    m_panel->insertIntoText(text);
            }));

    if (const QScreen *screen = this->screen())
        setGeometry(screen->availableGeometry().adjusted(20, 30, -20, -20));
    // The page gets most of a small screen; the properties a third, within reason.
    const int sideWidth = std::clamp(width() / 3, corv::ui::scaled(300), corv::ui::scaled(400));
    // The window's geometry is set first because the side width is a third of it. With scaled()
    // leaving sizes unchanged, a screen 1920 wide gives a window of 1880: a third is 626, held to
    // 400, and the page gets 1480. On a screen 1024 wide the window is 984, the side panel 328 and
    // the page 656.
    split->setSizes({width() - sideWidth, sideWidth});
    // Loading the template happened before the signals were connected, so the title, the actions
    // and the problems are brought up to date once by hand.
    updateTitle();
    updateActions();
    fillProblems();
    m_canvas->setFocus();
}

// Collects what the program knows: its variables, the bands it requires and the fields of its
// sources. The check of the template compares against this.
TemplateNames ReportDesigner::names() const
{
    TemplateNames n;
    n.variables = m_context.variables;
    n.requiredBands = m_context.requiredBands;
    if (m_context.data)
        for (const QString &s : m_context.data->sourceNames())
            n.fields.insert(s, m_context.data->source(s)->fieldNames());
    // Inserted after the data's own fields, so a list the program declares takes the place of the
    // one under the same name. An empty list says nothing about the source and leaves the data's
    // fields as they are.
    for (auto it = m_context.fields.begin(); it != m_context.fields.end(); ++it)
        if (!it.value().isEmpty())
            n.fields.insert(it.key(), it.value());
    return n;
}

// Runs the check anew on the current template and returns only the texts. It does not read the
// list on the screen, so the "no remarks" line shown there can never appear among them.
QStringList ReportDesigner::problems() const
{
    QStringList texts;
    for (const TemplateProblem &p : templateProblems(m_doc->tpl(), names()))
        texts << p.text;
    return texts;
}

// Rebuilds the list on each change of the document. The band and object numbers stored in its
// items are therefore those of the template just checked, not of an earlier one whose bands stood
// in another order.
void ReportDesigner::fillProblems()
{
    const QList<TemplateProblem> found = templateProblems(m_doc->tpl(), names());
    m_problems->clear();
    for (const TemplateProblem &p : found) {
        auto *item = new QListWidgetItem(p.text, m_problems);
        // The place of the problem, read back by showProblem(): the band here and the object in
        // the next role. A negative number means there is no such place.
        item->setData(Qt::UserRole, p.band);
        item->setData(Qt::UserRole + 1, p.object.object);
    }
    // This line stores no band, and showProblem() recognises it by that and ignores it.
    if (found.isEmpty())
        new QListWidgetItem(QStringLiteral("Замечаний нет"), m_problems);
    // Both forms keep the & so that Alt with the letter reaches the list whether or not there are
    // problems; only the count is added.
    m_problemLabel->setText(found.isEmpty()
                                ? QStringLiteral("&Замечания к шаблону:")
                                : QStringLiteral("&Замечания к шаблону (%1):").arg(found.size()));
}

// Selects what a remark is about, as exactly as the remark allows: the object if it names one,
// otherwise the band. A remark about the template as a whole has a negative band and selects
// nothing.
void ReportDesigner::showProblem(QListWidgetItem *item)
{
    const QVariant band = item->data(Qt::UserRole);
    if (!band.isValid() || band.toInt() < 0)
        return;
    const int object = item->data(Qt::UserRole + 1).toInt();
    if (object >= 0)
        m_canvas->selectObjects({{band.toInt(), object}});
    else
        m_canvas->selectBand(band.toInt());
    // The focus leaves the list, so that the page's own keys act on the selected object at once.
    m_canvas->setFocus();
}

// Makes an action owned by the window. The object name is more than a label: the menu bar and the
// context menu find the action by it, so renaming one here means renaming it there.
QAction *ReportDesigner::action(const char *name, const QString &text, const QIcon &icon,
                                const QKeySequence &key)
{
    auto *a = new QAction(icon, text, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        // The key is added to the tooltip, since a toolbar button shows only its icon. An action
        // without a key keeps the tooltip Qt derives from its text.
        a->setShortcut(key);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    }
    addAction(a); // shortcuts work wherever the focus is in the window
    return a;
}

// Fills the main toolbar and creates the actions the menus reuse later. It also sets m_bandUp,
// m_bandDown, m_delete, m_alignActions and m_zoom, which updateActions() and showZoom() use
// without checking them, so it must run before either.
void ReportDesigner::buildToolBar(QToolBar *bar)
{
    QStyle *st = style();
    QAction *save = action("actSave", QStringLiteral("Сохранить"),
                           st->standardIcon(QStyle::SP_DialogSaveButton), QKeySequence::Save);
    // Written with this-> because the local variable of the same name hides the method; the
    // preview handlers below do the same.
    connect(save, &QAction::triggered, this, corv::ui::guarded([this] { this->save(); }));
    // The cross the print form window's note speaks of.
    QAction *close =
        action("actClose", QStringLiteral("Закрыть"), drawn([](QPainter &p) {
                   p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
                   p.drawLine(5, 5, 15, 15);
                   p.drawLine(15, 5, 5, 15);
               }));
    connect(close, &QAction::triggered, this, corv::ui::guarded([this] { reject(); }));
    bar->addAction(save);
    bar->addAction(close);
    bar->addSeparator();

    // The undo stack itself enables this action and adds the name of the step to its text, so
    // updateActions() has nothing to do for undo and redo.
    QAction *undo = m_doc->undoStack()->createUndoAction(this, QStringLiteral("Отменить"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    undo->setShortcut(QKeySequence::Undo);
    // Not made by action(), so it must be added to the window here for its key to work outside the
    // toolbar. Redo needs the same.
    addAction(undo);
    QAction *redo = m_doc->undoStack()->createRedoAction(this, QStringLiteral("Повторить"));
    redo->setObjectName(QStringLiteral("actRedo"));
    redo->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    // Both habits: Ctrl+Y and Ctrl+Shift+Z.
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    addAction(redo);
    bar->addAction(undo);
    bar->addAction(redo);
    bar->addSeparator();

    // With the program's data (what it printed last) when it gave any, and over sample rows.
    const QIcon previewIcon = st->standardIcon(QStyle::SP_FileDialogContentsView);
    QAction *preview =
        action("actPreview",
               m_context.data ? QStringLiteral("Предварительный просмотр на данных программы")
                              : QStringLiteral("Предварительный просмотр на примере"),
               previewIcon, QKeySequence(Qt::Key_F5));
    connect(preview, &QAction::triggered, this,
            corv::ui::guarded([this] { this->preview(false); }));
    bar->addAction(preview);
    // A second command is needed only when there are two kinds of preview. Without program data F5
    // already shows sample rows, and the File menu skips the name it does not find.
    if (m_context.data) {
        QAction *sample =
            action("actPreviewSample", QStringLiteral("Предварительный просмотр на примере"),
                   drawn([previewIcon](QPainter &p) {
                       p.drawPixmap(0, 0, previewIcon.pixmap(20, 20));
                       p.setPen(QColor(0x30, 0x60, 0xb0));
                       p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7, QFont::Bold));
                       p.drawText(QRect(8, 9, 12, 11), Qt::AlignCenter, QStringLiteral("?"));
                   }),
                   QKeySequence(Qt::SHIFT | Qt::Key_F5));
        connect(sample, &QAction::triggered, this,
                corv::ui::guarded([this] { this->preview(true); }));
        bar->addAction(sample);
    }
    QAction *page = action("actPage", QStringLiteral("Параметры страницы"), drawn([](QPainter &p) {
                               p.setBrush(Qt::white);
                               p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(13, 2), QPoint(16, 5),
                                                       QPoint(16, 18), QPoint(4, 18)}));
                               p.setPen(QPen(QColor(0x30, 0x60, 0xb0), 1, Qt::DashLine));
                               p.drawRect(6, 5, 8, 11);
                           }));
    // The panel shows the page's properties when nothing is selected, so clearing the selection is
    // all this command has to do.
    connect(page, &QAction::triggered, this,
            corv::ui::guarded([this] { m_canvas->clearSelection(); }));
    bar->addAction(page);
    bar->addSeparator();

    auto *bandMenu = new QMenu(this);
    bandMenu->setObjectName(QStringLiteral("menuAddBand"));
    // The numbers from 0 up to the count are cast to BandKind, so its values must run without
    // gaps. Each handler copies i, and so keeps its own kind after the loop has moved on.
    for (int i = 0; i < bandKindCount(); ++i) {
        QAction *a = bandMenu->addAction(bandKindTitle(BandKind(i)));
        a->setObjectName(QStringLiteral("actAddBand_") + bandKindName(BandKind(i)));
        connect(a, &QAction::triggered, this,
                corv::ui::guarded([this, i] { addBand(BandKind(i)); }));
    }
    auto *bandButton = new QToolButton(bar);
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setText(QStringLiteral("Полоса"));
    bandButton->setToolTip(QStringLiteral("Добавить полосу"));
    bandButton->setIcon(drawn([](QPainter &p) {
        p.fillRect(2, 4, 16, 4, QColor(0xf5, 0xe6, 0xc8));
        p.drawRect(2, 4, 16, 12);
    }));
    // The Insert menu shows this same menu object: buildMenuBar() finds it by its name and gives
    // it a title.
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bandButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(bandButton);
    m_bandUp =
        action("actBandUp", QStringLiteral("Полосу выше"), st->standardIcon(QStyle::SP_ArrowUp));
    m_bandDown = action("actBandDown", QStringLiteral("Полосу ниже"),
                        st->standardIcon(QStyle::SP_ArrowDown));
    // The step is added to the band's index. Bands are numbered from the top, so -1 moves up and 1
    // moves down.
    connect(m_bandUp, &QAction::triggered, this, corv::ui::guarded([this] { moveBand(-1); }));
    connect(m_bandDown, &QAction::triggered, this, corv::ui::guarded([this] { moveBand(1); }));
    bar->addAction(m_bandUp);
    bar->addAction(m_bandDown);
    bar->addSeparator();

    // These three tables are read with one index, and that index is also cast to ObjectKind. A new
    // kind needs an entry at the same place in each table, in the order of the enum, and a higher
    // loop limit.
    static const char *const ObjNames[] = {"actAddText", "actAddLine", "actAddRect",
                                           "actAddPicture", "actAddBarcode"};
    static const char *const ObjTitles[] = {"Текст", "Линия", "Прямоугольник", "Рисунок",
                                            "Штрихкод"};
    static const QKeySequence ObjKeys[] = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)};
    for (int i = 0; i < 5; ++i) {
        QAction *a =
            action(ObjNames[i], QStringLiteral("Добавить: ") + QString::fromUtf8(ObjTitles[i]),
                   objectIcon(ObjectKind(i)), ObjKeys[i]);
        connect(a, &QAction::triggered, this,
                corv::ui::guarded([this, i] { addObject(ObjectKind(i)); }));
        bar->addAction(a);
    }
    m_delete = action("actDelete", QStringLiteral("Удалить"),
                      st->standardIcon(QStyle::SP_TrashIcon), QKeySequence::Delete);
    // Delete must act on objects only while the page has the focus; in a text field it has to
    // remove a character. The key is therefore limited to the widget that holds the action and its
    // children.
    m_delete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_canvas->addAction(m_delete);
    // action() has added it to the window, and the window's children include the text fields.
    // Without this removal the narrower key context would still cover all of them.
    removeAction(m_delete);
    connect(m_delete, &QAction::triggered, this,
            corv::ui::guarded([this] { m_canvas->deleteSelection(); }));
    bar->addAction(m_delete);
    bar->addSeparator();

    // Names and titles follow the order of AlignMode, as the index is cast to it both here and in
    // alignIcon(). A pair put in the wrong place would show one command and run another.
    static const char *const AlignNames[] = {"actAlignLeft",   "actAlignRight",  "actAlignTop",
                                             "actAlignBottom", "actSameWidth",   "actSameHeight",
                                             "actCenterX",     "actCenterY",     "actSpreadX",
                                             "actSpreadY",     "actCenterInBand"};
    static const char *const AlignTitles[] = {"Выровнять по левому краю",
                                              "Выровнять по правому краю",
                                              "Выровнять по верхнему краю",
                                              "Выровнять по нижнему краю",
                                              "Одинаковая ширина",
                                              "Одинаковая высота",
                                              "Выровнять центры по вертикали",
                                              "Выровнять центры по горизонтали",
                                              "Равные промежутки по горизонтали",
                                              "Равные промежутки по вертикали",
                                              "По центру полосы"};
    for (int i = 0; i < int(std::size(AlignNames)); ++i) {
        QAction *a =
            action(AlignNames[i], QString::fromUtf8(AlignTitles[i]), alignIcon(AlignMode(i)));
        connect(a, &QAction::triggered, this,
                corv::ui::guarded([this, i] { align(AlignMode(i)); }));
        bar->addAction(a);
        // The position in this list is the mode: updateActions() turns index i back into
        // AlignMode(i) to ask how many objects it needs.
        m_alignActions << a;
    }
    bar->addSeparator();
    QAction *snap = action("actSnap",
                           QStringLiteral("Привязка к сетке (1 мм; Alt при "
                                          "перетаскивании отключает)"),
                           drawn([](QPainter &p) {
                               for (int x = 3; x <= 17; x += 4)
                                   for (int y = 3; y <= 17; y += 4)
                                       p.drawPoint(x, y);
                               p.fillRect(7, 7, 6, 6, QColor(0x30, 0x60, 0xb0));
                           }));
    snap->setCheckable(true);
    // Set before the handler is connected, so showing the canvas's present state does not send it
    // back to the canvas.
    snap->setChecked(m_canvas->snapping());
    connect(snap, &QAction::toggled, this,
            corv::ui::guarded([this](bool on) { m_canvas->setSnapping(on); }));
    bar->addAction(snap);

    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("cbZoom"));
    for (int z : Zooms)
        m_zoom->addItem(QStringLiteral("%1%").arg(z), z);
    // The item is found by the number stored with it, not by its text with the percent sign.
    m_zoom->setCurrentIndex(m_zoom->findData(m_canvas->zoom()));
    m_zoom->setToolTip(QStringLiteral("Масштаб страницы"));
    auto *zoomLabel = corv::ui::buddyLabel(QStringLiteral(" &Масштаб: "), m_zoom, bar);
    zoomLabel->setToolTip(m_zoom->toolTip());
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoom);
    // activated comes from a choice by the user only. When showZoom() sets the box from code
    // nothing returns here, so the box and the canvas cannot call each other in a circle.
    connect(m_zoom, &QComboBox::activated, this,
            corv::ui::guarded([this](int i) { setZoom(m_zoom->itemData(i).toInt()); }));

    if (m_context.help) {
        // Named as the program's help buttons are, so that F1 presses it.
        auto *spacer = new QWidget(bar);
        // An empty widget that takes the spare width and so pushes the help button to the far end
        // of the bar.
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(spacer)->setObjectName(QStringLiteral("helpSpacer"));
        auto *help = new QToolButton(bar);
        help->setObjectName(QStringLiteral("btnHelp"));
        help->setIcon(st->standardIcon(QStyle::SP_DialogHelpButton));
        help->setToolTip(QStringLiteral("Справка (F1)"));
        help->setAccessibleName(QStringLiteral("Справка"));
        // Help opened from a field leaves the cursor in that field, because the button never takes
        // the focus.
        help->setFocusPolicy(Qt::NoFocus);
        connect(help, &QToolButton::clicked, this,
                corv::ui::guarded([this] { m_context.help(this); }));
        bar->addWidget(help);
    }
}

// Builds the tree of what can be inserted into a text: sources with their fields and totals, the
// program's variables, the built-in names and the functions. A source's fields come from three
// places, merged below before any item is made.
void ReportDesigner::fillExpressions()
{
    m_expressions->clear();
    const auto item = [](QTreeWidgetItem *parent, const QString &text, const QString &insert) {
        auto *it = new QTreeWidgetItem(parent, {text});
        it->setData(0, InsertRole, insert);
        // The tooltip shows what will really be inserted, and is left out where it would only
        // repeat the item's text.
        if (!insert.isEmpty() && insert != text)
            it->setToolTip(0, insert);
        return it;
    };
    auto *sources = new QTreeWidgetItem(m_expressions, {QStringLiteral("Источники данных")});
    // Starts from the fields the template already uses, so they are listed even when the program
    // supplies no data.
    QMap<QString, QStringList> fields = referencedFields(m_doc->tpl());
    // A source that knows its fields replaces the template's list for that name. One that reports
    // none, perhaps for lack of rows, leaves the template's list standing.
    if (m_context.data)
        for (const QString &name : m_context.data->sourceNames())
            if (const QStringList names = m_context.data->source(name)->fieldNames();
                !names.isEmpty())
                fields[name] = names;
    // The program's lists: every field, whether printed yet or not.
    for (auto it = m_context.fields.begin(); it != m_context.fields.end(); ++it) {
        // Indexing creates the entry when the name is new, so a source known only from the
        // program's lists gets its place in the tree too. Fields are added to what is there,
        // ignoring case: "sum" beside "Sum" is not listed twice.
        QStringList &list = fields[it.key()];
        for (const QString &f : it.value())
            if (!list.contains(f, Qt::CaseInsensitive))
                list << f;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        auto *src = item(sources, it.key(), QString());
        for (const QString &f : it.value()) {
            // For field Price of source Rows the reference is Rows.Price. The field's item inserts
            // [Rows.Price], and its children insert totals such as [SUM(Rows.Price)].
            const QString ref = it.key() + QLatin1Char('.') + f;
            auto *field = item(src, f, QLatin1Char('[') + ref + QLatin1Char(']'));
            item(field, QStringLiteral("Сумма по всем строкам"),
                 QStringLiteral("[SUM(%1)]").arg(ref));
            item(field, QStringLiteral("Сумма по странице"),
                 QStringLiteral("[PAGESUM(%1)]").arg(ref));
            item(field, QStringLiteral("Среднее"), QStringLiteral("[AVG(%1)]").arg(ref));
            item(field, QStringLiteral("Наименьшее"), QStringLiteral("[MIN(%1)]").arg(ref));
            item(field, QStringLiteral("Наибольшее"), QStringLiteral("[MAX(%1)]").arg(ref));
            item(field, QStringLiteral("Число заполненных строк"),
                 QStringLiteral("[COUNT(%1)]").arg(ref));
        }
    }
    auto *vars = new QTreeWidgetItem(m_expressions, {QStringLiteral("Переменные")});
    for (const QString &v : m_context.variables)
        item(vars, v, QLatin1Char('[') + v + QLatin1Char(']'));
    auto *own = new QTreeWidgetItem(m_expressions, {QStringLiteral("Системные")});
    item(own, QStringLiteral("[PAGE#] — номер страницы"), QStringLiteral("[PAGE#]"));
    item(own, QStringLiteral("[TOTALPAGES] — всего страниц"), QStringLiteral("[TOTALPAGES]"));
    item(own, QStringLiteral("[DATE] — дата печати"), QStringLiteral("[DATE]"));
    item(own, QStringLiteral("[TIME] — время печати"), QStringLiteral("[TIME]"));
    item(own, QStringLiteral("[LINE#] — номер строки данных"), QStringLiteral("[LINE#]"));
    // Inserted with empty parentheses, for the user to fill in the source and field. The
    // ready-made totals stand under each field above.
    item(own, QStringLiteral("SUM(Источник.Поле) — сумма по всем строкам"),
         QStringLiteral("[SUM()]"));
    item(own, QStringLiteral("PAGESUM(Источник.Поле) — сумма по странице"),
         QStringLiteral("[PAGESUM()]"));
    auto *functions = new QTreeWidgetItem(m_expressions, {QStringLiteral("Функции")});
    // Each pair holds the line shown and the text inserted. The inserted text leaves the arguments
    // blank but keeps commas, quotes and brackets, so the form of the call is already there.
    static const char *const Functions[][2] = {
        {"[IIF(условие, да, нет)] — выбор по условию", "[IIF(, '', '')]"},
        {"[a + b], [a * b], [a / b] — вычисление", "[ * ]"},
        {"[UPPER(текст)] — прописными буквами", "[UPPER()]"},
        {"[LEFT(текст, n)] — первые n знаков", "[LEFT(, )]"},
        {"[TRIM(текст)] — без пробелов по краям", "[TRIM()]"},
        {"[DATEADD(дата, дней)] — дата через n дней", "[DATEADD(, )]"},
        {"[FORMATDATE(дата, 'd MMMM yyyy')] — дата словами", "[FORMATDATE(, 'd MMMM yyyy')]"},
        {"[ROUND(число, знаков)] — округление", "[ROUND(, 2)]"},
        {"[COUNT(Источник)] — число строк", "[COUNT()]"}};
    for (const auto &f : Functions)
        item(functions, QString::fromUtf8(f[0]), QString::fromUtf8(f[1]));
    // The function group is left closed; the three groups of names are opened.
    m_expressions->expandItem(sources);
    m_expressions->expandItem(vars);
    m_expressions->expandItem(own);
}

// [*] is Qt's mark for the place of the modified sign: it is shown as an asterisk while the window
// is modified and as nothing otherwise. The title is set first because setWindowModified() expects
// the mark to be in it.
void ReportDesigner::updateTitle()
{
    setWindowTitle(
        QStringLiteral("Дизайнер отчётов — %1[*]").arg(QDir::toNativeSeparators(m_path)));
    setWindowModified(m_doc->isModified());
}

// Sets what can be used now from the selection and the template. It runs after each change of
// either, so a command added to one of the lists it walks needs no further code.
void ReportDesigner::updateActions()
{
    const int selected = int(m_canvas->selection().size());
    // Each mode names its own smallest number of objects, so centring in the band can be available
    // while spreading is not.
    for (int i = 0; i < m_alignActions.size(); ++i)
        m_alignActions[i]->setEnabled(selected >= alignMinimum(AlignMode(i)));
    for (QAction *a : m_selectionActions)
        a->setEnabled(selected > 0);
    if (m_paste)
        m_paste->setEnabled(m_canvas->currentBand() >= 0);
    // The formatting bar follows the same two signals, as its values come from the first selected
    // object.
    updateFormatBar();
    // A band can be deleted as well as objects, which is why this action is kept out of
    // m_selectionActions.
    m_delete->setEnabled(selected > 0 || m_canvas->selectedBand() >= 0);
    const int band = m_canvas->selectedBand();
    // No band is -1 and the top band is 0; neither can move up. For "down" both ends need a test:
    // of four bands, index 3 fails because 3 + 1 is not below 4.
    m_bandUp->setEnabled(band > 0);
    m_bandDown->setEnabled(band >= 0 && band + 1 < m_doc->tpl().bands.size());
}

// Names of required bands the template does not have, in the program's order. The list is empty
// when the program requires none.
QStringList ReportDesigner::missingBands() const
{
    QStringList missing;
    for (const QString &name : m_context.requiredBands)
        if (!m_doc->tpl().findBand(name))
            missing << name;
    return missing;
}

// Returns true only when the file has been written. reject() relies on this: after a refusal or a
// failed write the window must stay open with the changes still in it.
bool ReportDesigner::save()
{
    // Found now rather than when an operator prints a receipt and it fails.
    const QStringList missing = missingBands();
    // A warning, not a ban: the user may save an unfinished template and go on later. Any answer
    // but Yes leaves the file untouched.
    if (!missing.isEmpty()) {
        // Two missing bands A and B become «A», «B»; the outer quotes are added here because
        // join() puts its text only between the names.
        const QString names =
            QStringLiteral("«") + missing.join(QStringLiteral("», «")) + QStringLiteral("»");
        const int answer = corv::ui::messageBox(
            QStringLiteral("Дизайнер отчётов"),
            QStringLiteral("В шаблоне нет %1 %2, в которые программа выводит строки документа: "
                           "печать по такому шаблону не удастся.\n\nВсё равно сохранить?")
                .arg(missing.size() == 1 ? QStringLiteral("полосы") : QStringLiteral("полос"),
                     names),
            corv::ui::MB::YesNo | corv::ui::MB::IconWarning, this);
        if (answer != corv::ui::MB::ResultYes)
            return false;
    }
    try {
        // The program may send the result to another file than the one opened; without such a path
        // the template goes back where it came from.
        saveTemplate(m_doc->tpl(), m_context.savePath.isEmpty() ? m_path : m_context.savePath);
    } catch (const ReportFileError &e) {
        // A message box title has no modified sign, so the mark would be shown literally; it is
        // taken out.
        corv::ui::messageBox(windowTitle().remove(QStringLiteral("[*]")), e.message(),
                             corv::ui::MB::Ok | corv::ui::MB::IconError, this);
        return false;
    }
    // Only after the write has succeeded. Marking it earlier would let the window close without a
    // question after a failed save.
    m_doc->setSaved();
    return true;
}

// Adds one object to the current band and selects it. The band must exist and the object limit
// must allow one more; both are checked before the template is copied, so a refusal leaves no undo
// step.
void ReportDesigner::addObject(ObjectKind kind)
{
    const int band = m_canvas->currentBand();
    if (band < 0) {
        corv::ui::messageBox(QStringLiteral("Дизайнер отчётов"),
                             QStringLiteral("Сначала добавьте полосу: объекты стоят на полосах."),
                             corv::ui::MB::Ok | corv::ui::MB::IconInformation, this);
        return;
    }
    if (!roomFor(1))
        return;
    ReportTemplate t = m_doc->tpl();
    // In free space, not over what the band holds; the band grows when it is full.
    ReportObject o = newObject(t, kind, QPointF(0, 0));
    // The object is made at the origin only to learn its size for this kind; its real place is
    // then looked for with that size.
    o.geometry.moveTopLeft(freePlace(t, band, o.geometry.size()));
    Band &b = t.bands[band];
    // The height only grows. In a band 20 high, an object ending at 26 makes it 26, and one ending
    // at 15 leaves it at 20.
    b.height = qMax(b.height, o.geometry.bottom());
    b.objects << o;
    m_doc->apply(t, QStringLiteral("Добавление объекта"));
    // Appended last, so its index is the size minus one. The selection comes after apply(),
    // because until then the document has no such object.
    m_canvas->selectObjects({{band, int(t.bands[band].objects.size()) - 1}});
    m_canvas->setFocus();
}

// The place depends on the kind and on the bands already there. The same index serves to select
// the band, as the insertion puts it exactly there.
void ReportDesigner::addBand(BandKind kind)
{
    ReportTemplate t = m_doc->tpl();
    const int at = bandInsertIndex(t, kind);
    t.bands.insert(at, newBand(t, kind));
    m_doc->apply(t, QStringLiteral("Добавление полосы"));
    m_canvas->selectBand(at);
}

void ReportDesigner::align(AlignMode mode)
{
    ReportTemplate t = m_doc->tpl();
    // A false result means nothing was changed, and then no empty step is added to the undo
    // history.
    if (alignObjects(t, m_canvas->selection(), mode))
        m_doc->apply(t, QStringLiteral("Выравнивание"));
}

// Moves the selected band by one place. The buttons are disabled at the ends, but the limits are
// checked again here.
void ReportDesigner::moveBand(int step)
{
    const int band = m_canvas->selectedBand();
    ReportTemplate t = m_doc->tpl();
    const int to = band + step;
    // The test of band is not covered by the tests of the target: with no band selected, -1 plus a
    // step of 1 gives 0, which looks like a valid place.
    if (band < 0 || to < 0 || to >= t.bands.size())
        return;
    t.bands.move(band, to);
    m_doc->apply(t, QStringLiteral("Изменение порядка полос"));
    // The selection follows the band to its new index, so pressing the button again moves the same
    // band further.
    m_canvas->selectBand(to);
}

// Prepares the report from a copy of the template, so binding bands to sources for the preview
// does not reach the document or its undo history.
PreparedReport ReportDesigner::prepareForPreview(bool sample) const
{
    ReportTemplate tpl = m_doc->tpl();
    const SampleData rows(tpl);
    // Sample rows alone, either because the program gave no data or because the user asked for
    // them.
    if (!m_context.data || sample) {
        bindDataBands(tpl, rows.sourceNames());
        return ReportEngine().prepare(tpl, rows.data());
    }
    // The program's rows where it has any; a source it left empty (nothing printed yet, the
    // document closed) shows sample rows, so that the table's layout can still be seen.
    const ReportData *program = m_context.data;
    ReportData mixed;
    // All the names to be filled: the program's, then those only the sample rows have. Names
    // differing just in case count as one source.
    QStringList names = program->sourceNames();
    for (const QString &n : rows.sourceNames())
        if (!names.contains(n, Qt::CaseInsensitive))
            names << n;
    for (const QString &n : names) {
        const ReportDataSource *own = program->source(n);
        const ReportDataSource *other = rows.data().source(n);
        // The program's source is used if it has rows, or if there is no sample to put in its
        // place. With 3 rows it is taken; with 0 rows and a sample the sample is; with 0 rows and
        // no sample the empty one stays, so the name is still known. A source the program lacks
        // comes from the sample.
        mixed.setSource(n, own && (own->rowCount() > 0 || !other) ? own : other);
    }
    // The mixed data holds sources only. Variables are passed on to the program's data, even where
    // the rows are samples.
    mixed.setHandler(
        [program](const QString &name, QVariant &value) { value = program->variable(name); });
    bindDataBands(tpl, mixed.sourceNames());
    return ReportEngine().prepare(tpl, mixed);
}

// The report is prepared before the window opens and shown modally, so the template cannot be
// edited behind the preview.
void ReportDesigner::preview(bool sample)
{
    ReportPreview view(prepareForPreview(sample), this);
    view.exec();
}

// Esc, the close command and the title bar's cross all end here, since QDialog turns a close into
// a reject. It is therefore the one place that asks about unsaved changes.
void ReportDesigner::reject()
{
    if (m_doc->isModified()) {
        const int answer = corv::ui::messageBox(
            QStringLiteral("Дизайнер отчётов"),
            QStringLiteral("Сохранить изменения в шаблоне «%1»?").arg(QFileInfo(m_path).fileName()),
            3 /* Yes, No, Cancel */ | corv::ui::MB::IconQuestion, this);
        if (answer == corv::ui::MB::ResultCancel)
            return;
        // Yes closes only after a successful save; declining the warning about missing bands also
        // keeps the window open. No goes on to close and drops the changes.
        if (answer == corv::ui::MB::ResultYes && !save())
            return;
    }
    QDialog::reject();
}

// Makes an action as action() does, then moves it from the window to the canvas. The window still
// owns it, so the menus find it by name like the others.
QAction *ReportDesigner::canvasAction(const char *name, const QString &text,
                                      const QKeySequence &key, const std::function<void()> &run)
{
    // Keys of the page work where the page has the focus: Ctrl+C in a field copies its text.
    QAction *a = action(name, text, QIcon(), key);
    removeAction(a);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_canvas->addAction(a);
    // Checkable commands connect their own handler: an empty one would throw on every press.
    if (run)
        connect(a, &QAction::triggered, this, corv::ui::guarded(run));
    return a;
}

// Creates the page's editing commands, the zoom and focus commands and the formatting bar. It
// fills m_selectionActions, which updateActions() enables only while objects are selected.
void ReportDesigner::buildCommands(QToolBar *bar)
{
    m_selectionActions << canvasAction("actCopy", QStringLiteral("Копировать"), QKeySequence::Copy,
                                       [this] { copy(); })
                       << canvasAction("actCut", QStringLiteral("Вырезать"), QKeySequence::Cut,
                                       [this] {
                                           // Copying comes first: after the deletion there would
                                           // be no selection left to copy.
                                           copy();
                                           m_canvas->deleteSelection();
                                       })
                       << canvasAction("actDuplicate", QStringLiteral("Дублировать"),
                                       QKeySequence(Qt::CTRL | Qt::Key_D), [this] { duplicate(); })
                       << canvasAction("actBringToFront", QStringLiteral("На передний план"),
                                       QKeySequence(Qt::CTRL | Qt::Key_BracketRight),
                                       [this] { restack(true); })
                       << canvasAction("actSendToBack", QStringLiteral("На задний план"),
                                       QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
                                       [this] { restack(false); })
                       << canvasAction("actLock", QStringLiteral("Закрепить / открепить"),
                                       QKeySequence(Qt::CTRL | Qt::Key_K),
                                       [this] { toggleLock(); });
    m_paste = canvasAction("actPaste", QStringLiteral("Вставить"), QKeySequence::Paste,
                           [this] { paste(); });
    canvasAction("actSelectAll", QStringLiteral("Выделить всё"), QKeySequence::SelectAll,
                 [this] { m_canvas->selectAll(); });

    QAction *zoomIn = action("actZoomIn", QStringLiteral("Крупнее"), QIcon(),
                             QKeySequence(Qt::CTRL | Qt::Key_Equal));
    // Ctrl with = is the plus key without Shift; the second sequence serves the plus of the number
    // pad. This replaces the single key set by action().
    zoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    connect(zoomIn, &QAction::triggered, this,
            corv::ui::guarded([this] { setZoom(m_canvas->zoom() + 25); }));
    QAction *zoomOut = action("actZoomOut", QStringLiteral("Мельче"), QIcon(),
                              QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(zoomOut, &QAction::triggered, this,
            corv::ui::guarded([this] { setZoom(m_canvas->zoom() - 25); }));
    QAction *fitWidth = action("actFitWidth", QStringLiteral("По ширине"), QIcon(),
                               QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(fitWidth, &QAction::triggered, this, corv::ui::guarded([this] { fitZoom(false); }));
    QAction *wholePage = action("actWholePage", QStringLiteral("Страница целиком"), QIcon(),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_0));
    connect(wholePage, &QAction::triggered, this, corv::ui::guarded([this] { fitZoom(true); }));

    // F6 returns to the page from any field, as it moves between panes elsewhere.
    QAction *toPage =
        action("actFocusPage", QStringLiteral("К странице"), QIcon(), QKeySequence(Qt::Key_F6));
    connect(toPage, &QAction::triggered, this, corv::ui::guarded([this] { m_canvas->setFocus(); }));
    QAction *toFont = action("actFocusFont", QStringLiteral("К выбору шрифта"), QIcon(),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    // m_fmtFont is created further down, but the handler reads it through this only when the key
    // is pressed, and by then it exists.
    connect(toFont, &QAction::triggered, this, corv::ui::guarded([this] {
                m_fmtFont->setFocus();
                m_fmtFont->lineEdit()->selectAll();
            }));

    // The formatting bar: what most edits of a text are, one click or key away.
    m_fmtFont = new QFontComboBox(bar);
    m_fmtFont->setObjectName(QStringLiteral("fmtFont"));
    m_fmtFont->setToolTip(QStringLiteral("Шрифт"));
    // A typed name that is not in the list must not become a new entry on Enter, as a combo box
    // would otherwise make it.
    m_fmtFont->setInsertPolicy(QComboBox::NoInsert);
    // No mnemonic: the property panel's "Шрифт" has it; Ctrl+Shift+F comes here.
    auto *fontLabel = corv::ui::buddyLabel(QStringLiteral("Шрифт: "), m_fmtFont, bar);
    bar->addWidget(fontLabel);
    bar->addWidget(m_fmtFont);
    connect(m_fmtFont, &QComboBox::activated, this, corv::ui::guarded([this](int i) {
                setFontFamily(m_fmtFont->itemText(i));
                m_canvas->setFocus(); // chosen: back to the page
            }));
    // Accepts a typed name without regard to case or to spaces around it, and takes the list's own
    // spelling for the template. An unknown name changes nothing and leaves the focus here for a
    // correction.
    connect(m_fmtFont->lineEdit(), &QLineEdit::returnPressed, this, corv::ui::guarded([this] {
                const int i =
                    m_fmtFont->findText(m_fmtFont->currentText().trimmed(), Qt::MatchFixedString);
                if (i < 0)
                    return;
                setFontFamily(m_fmtFont->itemText(i));
                m_canvas->setFocus();
            }));
    m_fmtSize = new QDoubleSpinBox(bar);
    m_fmtSize->setObjectName(QStringLiteral("fmtSize"));
    m_fmtSize->setRange(1, 200);
    m_fmtSize->setDecimals(1);
    // The value is reported when the entry is finished and not at each digit. Typing 12 would
    // otherwise set size 1 first and add an undo step for it.
    m_fmtSize->setKeyboardTracking(false);
    m_fmtSize->setToolTip(QStringLiteral("Размер шрифта"));
    m_fmtSize->setAccessibleName(QStringLiteral("Размер шрифта"));
    bar->addWidget(m_fmtSize);
    connect(m_fmtSize, &QDoubleSpinBox::valueChanged, this, corv::ui::guarded([this](double v) {
                editSelected(QStringLiteral("Размер шрифта"),
                             [&](ReportObject &o) { o.font.pointSize = v; });
            }));
    // One maker for the three font switches; the member pointer tells which flag of the font the
    // button shows and sets.
    const auto styleAction = [&](const char *name, const QString &text, const QString &letter,
                                 const QKeySequence &key, bool FontSpec::*member) {
        // Given no function to run, because the handler below needs the new checked state, which a
        // plain command does not receive.
        QAction *a = canvasAction(name, text, key, {});
        a->setCheckable(true);
        a->setIcon(drawn([letter, member](QPainter &p) {
            QFont f(QStringLiteral("DejaVu Serif"));
            f.setPixelSize(15);
            f.setBold(member == &FontSpec::bold);
            f.setItalic(member == &FontSpec::italic);
            f.setUnderline(member == &FontSpec::underline);
            p.setFont(f);
            p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, letter);
        }));
        connect(a, &QAction::triggered, this, corv::ui::guarded([this, text, member](bool on) {
                    // All the selected objects take the button's new state. With one bold and one
                    // plain object selected, a press makes both alike and does not flip each.
                    editSelected(text, [&](ReportObject &o) { o.font.*member = on; });
                }));
        bar->addAction(a);
        // The order bold, italic, underline matters: updateFormatBar() pairs this list with its
        // table of flags by index.
        m_styleActions << a;
        return a;
    };
    styleAction("actBold", QStringLiteral("Жирный"), QStringLiteral("Ж"),
                QKeySequence(Qt::CTRL | Qt::Key_B), &FontSpec::bold);
    styleAction("actItalic", QStringLiteral("Курсив"), QStringLiteral("К"),
                QKeySequence(Qt::CTRL | Qt::Key_I), &FontSpec::italic);
    styleAction("actUnderline", QStringLiteral("Подчёркнутый"), QStringLiteral("Ч"),
                QKeySequence(Qt::CTRL | Qt::Key_U), &FontSpec::underline);
    bar->addSeparator();
    static const char *const HNames[] = {"actTextLeft", "actTextCenter", "actTextRight"};
    static const char *const HTitles[] = {"Текст влево", "Текст по центру", "Текст вправо"};
    for (int i = 0; i < 3; ++i) {
        // The index is cast to HAlign, so the order left, centre, right must match the enum. The
        // keys use Ctrl+Alt because Ctrl+Shift with L and R already adds a line and a rectangle.
        QAction *a = canvasAction(HNames[i], QString::fromUtf8(HTitles[i]),
                                  QKeySequence(Qt::CTRL | Qt::ALT |
                                               (i == 0   ? Qt::Key_L
                                                : i == 1 ? Qt::Key_E
                                                         : Qt::Key_R)),
                                  [this, i] {
                                      editSelected(QStringLiteral("Выравнивание"),
                                                   [&](ReportObject &o) { o.hAlign = HAlign(i); });
                                  });
        a->setIcon(drawn([i](QPainter &p) {
            for (int row = 0; row < 4; ++row) {
                const int w = row % 2 ? 10 : 14;
                // Rows alternate between 14 and 10 wide. Centred, they start at 3 and 5 and end at
                // 17 and 15; to the right they start at 3 and 7 and both end at 17.
                const int x = i == 0 ? 3 : i == 1 ? 10 - w / 2 : 17 - w;
                p.drawLine(x, 4 + row * 4, x + w, 4 + row * 4);
            }
        }));
        bar->addAction(a);
        m_selectionActions << a;
    }
    bar->addSeparator();
    // The empty key gives the command no shortcut, so its tooltip is the text alone.
    QAction *color = canvasAction("actTextColor", QStringLiteral("Цвет текста и линий"), {},
                                  [this] { pickColor(false); });
    color->setIcon(drawn([](QPainter &p) {
        p.fillRect(3, 14, 14, 4, QColor(0xc0, 0x20, 0x20));
        p.drawText(QRect(0, 0, 20, 14), Qt::AlignCenter, QStringLiteral("A"));
    }));
    QAction *fill = canvasAction("actFillColor", QStringLiteral("Цвет заливки"), {},
                                 [this] { pickColor(true); });
    fill->setIcon(drawn([](QPainter &p) {
        p.setBrush(QColor(0xf0, 0xd0, 0x40));
        p.drawRect(3, 5, 14, 10);
    }));
    bar->addAction(color);
    bar->addAction(fill);
    m_selectionActions << color << fill;
    // The switches stay in m_styleActions for their checked state and join this list as well, to
    // be disabled when nothing is selected.
    for (QAction *a : m_styleActions)
        m_selectionActions << a;
}

// Builds the menus from the actions already made, so a menu entry and its button share one state,
// one key and one handler. In the name lists below an empty string stands for a separator.
QMenuBar *ReportDesigner::buildMenuBar()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    const auto add = [this](QMenu *menu, const char *name) {
        // A name without an action is passed over silently; the preview on samples is one that may
        // not exist.
        if (QAction *a = findChild<QAction *>(QLatin1String(name)))
            menu->addAction(a);
    };
    QMenu *file = bar->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("menuFile"));
    for (const char *n : {"actSave", "actPreview", "actPreviewSample", "actPage"})
        add(file, n);
    file->addSeparator();
    add(file, "actClose");
    QMenu *edit = bar->addMenu(QStringLiteral("&Правка"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    for (const char *n : {"actUndo", "actRedo", "", "actCut", "actCopy", "actPaste", "actDuplicate",
                          "actDelete", "", "actSelectAll"}) {
        if (!*n)
            edit->addSeparator();
        else
            add(edit, n);
    }
    QMenu *insert = bar->addMenu(QStringLiteral("&Вставка"));
    insert->setObjectName(QStringLiteral("menuInsert"));
    for (const char *n :
         {"actAddText", "actAddLine", "actAddRect", "actAddPicture", "actAddBarcode"})
        add(insert, n);
    insert->addSeparator();
    if (auto *bands = findChild<QMenu *>(QStringLiteral("menuAddBand"))) {
        // The menu needs a title only here; on the toolbar it opens from a button with its own
        // text.
        bands->setTitle(QStringLiteral("По&лоса"));
        insert->addMenu(bands);
    }
    for (const char *n : {"actBandUp", "actBandDown"})
        add(insert, n);
    QMenu *format = bar->addMenu(QStringLiteral("Ф&ормат"));
    format->setObjectName(QStringLiteral("menuFormat"));
    for (const char *n : {"actBold", "actItalic", "actUnderline", "", "actTextLeft",
                          "actTextCenter", "actTextRight", "", "actTextColor", "actFillColor"}) {
        if (!*n)
            format->addSeparator();
        else
            add(format, n);
    }
    QMenu *arrange = bar->addMenu(QStringLiteral("&Расположение"));
    arrange->setObjectName(QStringLiteral("menuArrange"));
    for (QAction *a : std::as_const(m_alignActions))
        arrange->addAction(a);
    arrange->addSeparator();
    for (const char *n : {"actBringToFront", "actSendToBack", "actLock", "", "actSnap"}) {
        if (!*n)
            arrange->addSeparator();
        else
            add(arrange, n);
    }
    QMenu *view = bar->addMenu(QStringLiteral("В&ид"));
    view->setObjectName(QStringLiteral("menuView"));
    for (const char *n : {"actZoomIn", "actZoomOut", "actFitWidth", "actWholePage", "",
                          "actFocusPage", "actFocusFont"}) {
        if (!*n)
            view->addSeparator();
        else
            add(view, n);
    }
    return bar;
}

// Refills one lasting menu for what is selected now. Clearing it does not destroy the shared
// actions, as the window owns them and not the menu.
QMenu *ReportDesigner::contextMenu()
{
    if (!m_contextMenu) {
        m_contextMenu = new QMenu(this);
        m_contextMenu->setObjectName(QStringLiteral("menuContext"));
    }
    QMenu *m = m_contextMenu;
    m->clear();
    const auto add = [this, m](const char *name) {
        if (QAction *a = findChild<QAction *>(QLatin1String(name)))
            m->addAction(a);
    };
    if (!m_canvas->selection().isEmpty()) {
        for (const char *n : {"actCut", "actCopy", "actPaste", "actDuplicate", "actDelete"})
            add(n);
        m->addSeparator();
        for (const char *n : {"actBringToFront", "actSendToBack", "actLock"})
            add(n);
        // Aligning objects to each other needs at least two; for a single object only centring in
        // its band is offered.
        if (m_canvas->selection().size() > 1) {
            QMenu *align = m->addMenu(QStringLiteral("Выровнять"));
            for (QAction *a : std::as_const(m_alignActions))
                align->addAction(a);
        } else {
            add("actCenterInBand");
        }
    } else {
        add("actPaste");
        m->addSeparator();
        for (const char *n :
             {"actAddText", "actAddLine", "actAddRect", "actAddPicture", "actAddBarcode"})
            add(n);
        // With no object selected the menu offers paste and new objects; moving and deleting a
        // band appear only when a band itself is selected.
        if (m_canvas->selectedBand() >= 0) {
            m->addSeparator();
            for (const char *n : {"actBandUp", "actBandDown", "actDelete"})
                add(n);
        }
    }
    return m;
}

// Applies one edit to each selected object in a copy of the template and hands the copy over once,
// so ten objects changed together are undone in one step.
void ReportDesigner::editSelected(const QString &what,
                                  const std::function<void(ReportObject &)> &edit)
{
    const QList<ObjRef> sel = m_canvas->selection();
    // While updateFormatBar() shows the first object's values, the size box reports a change as if
    // the user had typed it. Without the flag, merely selecting objects would give them all the
    // first one's size.
    if (sel.isEmpty() || m_updatingFormat)
        return;
    ReportTemplate t = m_doc->tpl();
    for (const ObjRef &r : sel)
        edit(t.bands[r.band].objects[r.object]);
    m_doc->apply(t, QStringLiteral("Изменение свойства «%1»").arg(what));
}

void ReportDesigner::setFontFamily(const QString &family)
{
    // Enter reports the choice twice (the line's and the list's): one step for it.
    bool same = true;
    // Stays true only if each selected object has the family already; an empty selection also
    // counts as the same and does nothing. For objects in A and B with A chosen, the first report
    // makes a step and the second finds them equal.
    for (const ObjRef &r : m_canvas->selection())
        same = same && m_doc->tpl().bands[r.band].objects[r.object].font.family == family;
    if (!same)
        editSelected(QStringLiteral("Шрифт"), [&](ReportObject &o) { o.font.family = family; });
}

// Asks for a colour, starting from that of the first selected object, and gives it to the whole
// selection. An object without a fill starts the fill dialog from its line colour.
void ReportDesigner::pickColor(bool fill)
{
    const QList<ObjRef> sel = m_canvas->selection();
    if (sel.isEmpty())
        return;
    const ReportObject &o = m_doc->tpl().bands[sel.first().band].objects[sel.first().object];
    const QColor c =
        QColorDialog::getColor(fill && o.fill.isValid() ? o.fill : o.color, this,
                               fill ? QStringLiteral("Цвет заливки") : QStringLiteral("Цвет"));
    // Cancelling the dialog returns an invalid colour, and the objects then keep theirs.
    if (c.isValid())
        editSelected(fill ? QStringLiteral("Заливка") : QStringLiteral("Цвет"),
                     [&](ReportObject &obj) { (fill ? obj.fill : obj.color) = c; });
}

// Shows the first selected object's font on the formatting bar. With nothing selected the fields
// are disabled but keep their last values.
void ReportDesigner::updateFormatBar()
{
    if (!m_fmtFont)
        return;
    const QList<ObjRef> sel = m_canvas->selection();
    m_fmtFont->setEnabled(!sel.isEmpty());
    m_fmtSize->setEnabled(!sel.isEmpty());
    if (sel.isEmpty())
        return;
    const ReportObject &o = m_doc->tpl().bands[sel.first().band].objects[sel.first().object];
    // Tells editSelected() that the changes reported until the flag is cleared come from this
    // method. A return between the two assignments would leave the bar unable to edit anything.
    m_updatingFormat = true;
    // A field being typed in is left alone, or its text would be replaced under the user's cursor.
    if (!m_fmtFont->hasFocus())
        m_fmtFont->setCurrentFont(QFont(o.font.family));
    if (!m_fmtSize->hasFocus())
        m_fmtSize->setValue(o.font.pointSize);
    static bool FontSpec::*const Members[] = {&FontSpec::bold, &FontSpec::italic,
                                              &FontSpec::underline};
    // setChecked() does not emit triggered, the signal the switches are connected to, so this
    // starts no edit.
    for (int i = 0; i < m_styleActions.size() && i < 3; ++i)
        m_styleActions[i]->setChecked(o.font.*Members[i]);
    m_updatingFormat = false;
}

// Puts the selection on the clipboard in two forms: the designer's own, which paste() reads, and
// the plain texts for other programs.
void ReportDesigner::copy()
{
    if (m_canvas->selection().isEmpty())
        return;
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(ObjectsMimeType),
                  copiedObjects(m_doc->tpl(), m_canvas->selection()));
    QStringList texts;
    for (const ObjRef &r : m_canvas->selection())
        texts << m_doc->tpl().bands[r.band].objects[r.object].text;
    // One line per object, in the order of the selection. An object without text gives an empty
    // line, so texts A, none and B come out as three lines.
    mime->setText(texts.join(QLatin1Char('\n')));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

// Says whether that many objects can still be added, and tells the user if not. The limit itself
// is allowed: with one place left, one object fits and two are refused together.
bool ReportDesigner::roomFor(int objects)
{
    // A template beyond the limit would be refused as damaged when read again.
    if (objectCount(m_doc->tpl()) + objects <= MaxTemplateObjects)
        return true;
    corv::ui::messageBox(
        QStringLiteral("Дизайнер отчётов"),
        QStringLiteral("В шаблоне не может быть больше %1 объектов.").arg(MaxTemplateObjects),
        corv::ui::MB::Ok | corv::ui::MB::IconWarning, this);
    return false;
}

// The common end of paste and duplicate: puts objects into the current band, lets it grow, and
// selects the newcomers.
void ReportDesigner::pasteInto(QList<ReportObject> objects, const QString &what)
{
    const int band = m_canvas->currentBand();
    // roomFor() is asked last because it may show a message; with nothing to paste or no band to
    // paste into, the user sees none.
    if (objects.isEmpty() || band < 0 || !roomFor(int(objects.size())))
        return;
    ReportTemplate t = m_doc->tpl();
    const QList<ObjRef> refs = pasteObjects(t, band, std::move(objects));
    Band &b = t.bands[band];
    // The rectangle is normalized because a line may have a negative height: from y = 10 with
    // height -4 its bottom() is 6, yet it reaches down to 10. The indexes in refs are those of
    // this one band.
    for (const ObjRef &r : refs) // the band grows to hold what came in
        b.height = qMax(b.height, b.objects[r.object].geometry.normalized().bottom());
    m_doc->apply(t, what);
    m_canvas->selectObjects(refs);
    m_canvas->setFocus();
}

// Accepts only the designer's own format, so plain text copied elsewhere is ignored. If the data
// yields no objects, pasteInto() does nothing.
void ReportDesigner::paste()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QLatin1String(ObjectsMimeType)))
        return;
    pasteInto(objectsFromCopy(mime->data(QLatin1String(ObjectsMimeType))),
              QStringLiteral("Вставка"));
}

// Works without the clipboard, so what the user copied before stays there. The copies all go into
// the current band, even when the originals stand in several.
void ReportDesigner::duplicate()
{
    QList<ReportObject> objects;
    for (const ObjRef &r : m_canvas->selection())
        objects << m_doc->tpl().bands[r.band].objects[r.object];
    pasteInto(objects, QStringLiteral("Дублирование"));
}

// Changes which objects are drawn over others. As this alters their indexes, restackObjects()
// returns the new places, and these are selected; the old references could mean other objects by
// now.
void ReportDesigner::restack(bool toFront)
{
    if (m_canvas->selection().isEmpty())
        return;
    ReportTemplate t = m_doc->tpl();
    const QList<ObjRef> refs = restackObjects(t, m_canvas->selection(), toFront);
    m_doc->apply(t,
                 toFront ? QStringLiteral("На передний план") : QStringLiteral("На задний план"));
    m_canvas->selectObjects(refs);
}

void ReportDesigner::toggleLock()
{
    const QList<ObjRef> sel = m_canvas->selection();
    if (sel.isEmpty())
        return;
    // The first object decides for all. If it is free and another is locked, both end up locked;
    // the next press then frees both.
    const bool lock = !m_doc->tpl().bands[sel.first().band].objects[sel.first().object].locked;
    editSelected(lock ? QStringLiteral("Закрепление") : QStringLiteral("Открепление"),
                 [lock](ReportObject &o) { o.locked = lock; });
    m_canvas->update();
}

// The box shows the zoom read back from the canvas and not the one asked for, so it is right even
// if the canvas settled on another value.
void ReportDesigner::setZoom(int percent)
{
    m_canvas->setZoom(percent);
    showZoom(m_canvas->zoom());
}

// Shows a zoom in the box, adding an entry for a value not offered there. At 133 the new entry
// goes between 100 and 150, at index 3; at 137 the 133 is removed first, so there is never more
// than one such entry.
void ReportDesigner::showZoom(int percent)
{
    int index = m_zoom->findData(percent);
    if (index < 0) { // a zoom of the wheel or of fitting: shown as it is
        // Goes from the end because removing an item shifts those after it, and a forward loop
        // would skip one.
        for (int i = m_zoom->count() - 1; i >= 0; --i)
            if (!std::count(std::begin(Zooms), std::end(Zooms), m_zoom->itemData(i).toInt()))
                m_zoom->removeItem(i);
        index = 0;
        // Finds the first entry not smaller than the new value, which keeps the list rising; a
        // value above them all goes to the end.
        while (index < m_zoom->count() && m_zoom->itemData(index).toInt() < percent)
            ++index;
        m_zoom->insertItem(index, QStringLiteral("%1%").arg(percent), percent);
    }
    m_zoom->setCurrentIndex(index);
}

// Fits the page to the width of the view, and for the whole page then goes down further until its
// height fits too. Starting from the width means that the result fits both ways.
void ReportDesigner::fitZoom(bool wholePage)
{
    const QSize room = m_scroll->viewport()->size();
    const QSizeF page = m_doc->tpl().page.size();
    const double perMm100 = 96 / 25.4; // pixels per mm at 100%
    const double margin = 2 * 24 + 8;  // the grey round the page
    // The zoom at which the page and its grey margin fill the width. A page 210 mm wide takes
    // about 793.7 pixels at 100%; in a view 850 wide, less the margin of 56, 794 remain, which
    // gives 100.
    const double zoom = (room.width() - margin) / (page.width() * perMm100) * 100;
    // The fraction is cut off, not rounded up, so the page does not become a little too wide. The
    // lower bound of 25 also ends the loop below: a page still too high at that zoom is left to
    // scroll.
    setZoom(qBound(25, int(zoom), 400));
    // The band captions keep their height at any zoom: step down until the page fits.
    // The canvas alone steps; the zoom box shows the result once.
    while (wholePage && m_canvas->zoom() > 25 && m_canvas->sizeHint().height() > room.height())
        m_canvas->setZoom(m_canvas->zoom() - 1);
    showZoom(m_canvas->zoom());
}

// Opens the designer and returns when the user has closed it. If loading the template throws, the
// exception leaves through here before a window is shown, so the caller has to handle it.
void designTemplate(const QString &path, QWidget *parent, const DesignerContext &context)
{
    ReportDesigner designer(path, context, parent);
    designer.exec();
}

} // namespace corv::report
