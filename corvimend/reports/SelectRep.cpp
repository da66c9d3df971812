/*
 * Manages the print form templates: lists them on two tabs with their dates, opens one in the
 * designer, replaces one from a file or copies one out. Docs and Reports hold the parsed list and
 * the two tree widgets mirror them row by row, which is how SelectedForm gets from the current row
 * to its entry. The constructor loads the list; once a template may have changed,
 * ReadPrintFormDates and then FillPrintFormLists bring the rows up to date. Opening and replacing
 * need the administrator's right, asked for at showing and again at the click.
 */
#include "SelectRep.h"

#include "ReportObjects.h"
#include "common/MsgBox.h"
#include "help/HelpContext.h"
#include "journal/Main.h"
#include "report/ReportFile.h"
#include "reportdesigner/ReportDesignerWindow.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/Rights.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace MB = corv::ui::MB;
using corv::ui::guarded;

// Constant initialization puts this in place before any dynamic initializer runs, whatever the
// order of the source files.
constinit TGlobalWindow<TfrmSelectRep> frmSelectRep;
// When set, btnOpenClick calls this instead of the designer, with the same path and context. It is
// static, so one setting holds for every instance.
std::function<void(const QString &, QWidget *, const corv::report::DesignerContext &)>
    TfrmSelectRep::DesignHook;

namespace {

const QString FileFilter = QStringLiteral("frf (*.frf)");

// Both lists are built here with the same columns and frame, which lets fitToContents measure
// lwDocs for the two of them.
QTreeWidget *formList(const char *name, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Печатная форма"), QStringLiteral("Посл.изменение")});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The captions take the room the window has; the dates only what they need.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The selected form stays marked while a button has the focus.
    QPalette pal = list->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(pal);
    return list;
}

/** Width the caption column needs for the longest caption, never less than the classic 250. */
int captionWidth(const QTreeWidget *list, const QList<tXmlData> &forms)
{
    // With scaled() leaving numbers as they are, a caption 300 pixels wide gives 316; one of 200
    // gives 216, and the result stays 250.
    int width = corv::ui::scaled(250);
    const QFontMetrics fm(list->font());
    for (const tXmlData &f : forms)
        width = std::max(width, fm.horizontalAdvance(f.Caption) + corv::ui::scaled(16));
    return width;
}

// The rows keep the order of forms, because SelectedForm uses the row number as the index into the
// same list. Sorting the widget would pair captions with the wrong templates.
void fillList(QTreeWidget *list, const QList<tXmlData> &forms)
{
    // clear() deletes the items and with them the user's choice, so after each refill the first
    // row is current again. An empty list is left without a current item.
    list->clear();
    for (const tXmlData &f : forms)
        list->addTopLevelItem(new QTreeWidgetItem({f.Caption, f.DateText}));
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
}

} // namespace

TfrmSelectRep::TfrmSelectRep(QWidget *parent)
    : QDialog(parent), m_programDir(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("frmSelectRep"));
    setWindowTitle(QStringLiteral("Управление печатными формами"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tshDocs = new QWidget;
    tshDocs->setObjectName(QStringLiteral("tshDocs"));
    tshReports = new QWidget;
    tshReports->setObjectName(QStringLiteral("tshReports"));
    lwDocs = formList("lwDocs", tshDocs);
    lwDocs->setAccessibleName(QStringLiteral("Документы"));
    lwReports = formList("lwReports", tshReports);
    lwReports->setAccessibleName(QStringLiteral("Отчеты"));
    for (auto [page, list] : {std::pair{tshDocs, lwDocs}, std::pair{tshReports, lwReports}}) {
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(4, 4, 4, 4);
        l->addWidget(list);
    }
    PageControl1->addTab(tshDocs, QStringLiteral("Документы"));
    PageControl1->addTab(tshReports, QStringLiteral("Отчеты"));
    PageControl1->setCurrentWidget(tshDocs);

    btnOpen = new QPushButton(QStringLiteral("Открыть в дизайнере"));
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnLoad = new QPushButton(QStringLiteral("Загрузить из файла..."));
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnSave = new QPushButton(QStringLiteral("Сохранить в файл..."));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnHelp = new QToolButton;
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(corv::ui::HelpCaption);
    btnHelp->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnHelp->setToolTip(QStringLiteral("Справка"));
    btnHelp->setAccessibleName(QStringLiteral("Справка"));

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Примечание по работе в дизайнере"));
    Memo1->setReadOnly(true);
    // Without focus the note stays out of the Tab order, between the controls that do something.
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setPlainText(QStringLiteral(
        "Примечание по работе в дизайнере:\n"
        "\n"
        "Чтобы сохранить произведенные в Дизайнере изменения нажмите на панели инструментов "
        "Дизайнера\n"
        "клавишу \"Сохранить\" (с изображением дискетки), затем \"Закрыть\" (с изображением "
        "крестика); чтобы \n"
        "отменить изменения - просто клавишу \"Закрыть\" (с изображением крестика)."));
    // The note's lines are fixed: shown as they are, the window wide enough for them.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The text has five lines; the box gets the height of six and a little more for its margins.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 6 + corv::ui::scaled(14));

    // Room beside the longest text, so that no caption touches its button's edge.
    int buttonWidth = 0;
    // Two passes: the first finds the widest button, the second gives that width to all four.
    // Hints of 120 and 150 pixels make every button at least 166 wide at a scale of one.
    for (QPushButton *b : {btnOpen, btnLoad, btnSave, btnClose})
        buttonWidth = std::max(buttonWidth, b->sizeHint().width() + corv::ui::scaled(16));
    for (QPushButton *b : {btnOpen, btnLoad, btnSave, btnClose})
        b->setMinimumWidth(buttonWidth);
    btnOpen->setDefault(true); // Enter on a row opens it in the designer

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {btnOpen, btnLoad, btnSave})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(btnClose);
    auto *help = new QHBoxLayout;
    help->addStretch();
    help->addWidget(btnHelp);
    side->addLayout(help);
    auto *top = new QHBoxLayout;
    top->addWidget(PageControl1, 1);
    top->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(Memo1);

    // The file choice is kept in replaceable functions, apart from the click handlers. An empty
    // string means the user cancelled, and the handlers then return without doing anything.
    ChooseOpenFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), FileFilter);
    };
    ChooseSaveFile = [](QWidget *parent) {
        // The window asks about an existing file itself.
        QFileDialog dialog(parent, QString(), QString(), FileFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The suffix is added to a name typed without one, so "act" comes back as "act.frf" and
        // the check for an existing file in btnSaveClick sees the final name.
        dialog.setDefaultSuffix(QStringLiteral("frf"));
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().constFirst()
                   : QString();
    };

    // btnOpenClick throws when a template is missing, and an exception must not escape from a slot
    // into Qt's event loop; hence the wrapper.
    connect(btnOpen, &QPushButton::clicked, this, guarded([this] { btnOpenClick(); }));
    connect(btnLoad, &QPushButton::clicked, this, guarded([this] { btnLoadClick(); }));
    connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QToolButton::clicked, this,
            guarded([this] { HelpContext(this, QStringLiteral("_rep_designer.htm")); }));

    // A double click arrives even while btnOpen is disabled, which is why btnOpenClick asks for
    // the right itself.
    for (QTreeWidget *list : {lwDocs, lwReports})
        connect(list, &QTreeWidget::itemDoubleClicked, this, guarded([this] { btnOpenClick(); }));

    // The order matters: the dates are written into the loaded entries, the rows are made from the
    // dated entries, and the fitting measures the loaded captions.
    LoadPrintFormList();
    ReadPrintFormDates();
    FillPrintFormLists();
    fitToContents(layout);
}

void TfrmSelectRep::fitToContents(QLayout *layout)
{
    const QFontMetrics fm(lwDocs->font());
    // The sample date stands for the dates of the column. The wider of it and the heading counts:
    // 70 and 110 pixels give 110 plus the margin.
    const int dates = std::max(fm.horizontalAdvance(lwDocs->headerItem()->text(1)),
                               fm.horizontalAdvance(QStringLiteral("30.12.2099"))) +
                      corv::ui::scaled(20);
    // The longest caption of either tab decides, so both lists get one width and switching tabs
    // cuts nothing off.
    const int captions = std::max(captionWidth(lwDocs, Docs), captionWidth(lwReports, Reports));
    // The scroll bar's width is reserved even when no bar is shown; otherwise a long list would
    // take that room from the captions.
    const int listWidth = captions + dates + 2 * lwDocs->frameWidth() +
                          lwDocs->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (QTreeWidget *list : {lwDocs, lwReports})
        list->setMinimumWidth(listWidth);

    int note = 0;
    // The note does not wrap, so its longest line decides how wide the box has to be.
    for (const QString &line : Memo1->toPlainText().split(QLatin1Char('\n')))
        note = std::max(note, Memo1->fontMetrics().horizontalAdvance(line));
    note += 2 * Memo1->frameWidth() + 2 * int(Memo1->document()->documentMargin()) +
            corv::ui::scaled(8);
    const QMargins m = layout->contentsMargins();
    // The window takes the larger of the layout's own hint and the note with the margins: a hint
    // of 700 against a note of 820 and margins of 9 on each side gives 838. The height is at least
    // scaled(400).
    resize(std::max(layout->sizeHint().width(), note + m.left() + m.right()),
           std::max(layout->sizeHint().height(), corv::ui::scaled(400)));
}

TfrmSelectRep::~TfrmSelectRep() = default;

void WireSelectRepDesigner(TfrmSelectRep &window)
{
    // The window receives the address of the report's data, not a copy, so frReport has to outlive
    // its use there. Without a report nothing is set.
    if (frReport)
        window.SetDesignerData(&frReport->Data());
}

void WireSelectRep(TfrmMain &main)
{
    // frmSelectRep is looked up when the action runs, not now, so the window may be created after
    // the wiring but must exist by the first use.
    main.SetActionHandler(main.acManagePrintForms, [] { frmSelectRep->exec(); });
}

void TfrmSelectRep::SetProgramDir(const QString &dir)
{
    // The entries hold only file names, and FormPath joins them to this folder on demand. A new
    // folder therefore calls for new dates and rows, but not for parsing the list again.
    m_programDir = dir;
    ReadPrintFormDates();
    FillPrintFormLists();
}

void TfrmSelectRep::LoadPrintFormList()
{
    // Assigning the lists invalidates any pointer SelectedForm has given out. The dates are not
    // settled here; ReadPrintFormDates has to follow.
    const PrintFormList list = parsePrintFormList(printFormListXml());
    Docs = list.Documents;
    Reports = list.Reports;
}

void TfrmSelectRep::ReadPrintFormDates()
{
    // The loop goes through pointers and references so that DateText lands in the stored entries
    // and not in copies.
    for (QList<tXmlData> *forms : {&Docs, &Reports})
        for (tXmlData &f : *forms)
            f.DateText = printFormDate(FormPath(f));
}

void TfrmSelectRep::FillPrintFormLists()
{
    fillList(lwDocs, Docs);
    fillList(lwReports, Reports);
}

QString TfrmSelectRep::FormPath(const tXmlData &form) const
{
    return printFormPath(m_programDir, form.Filename);
}

QTreeWidget *TfrmSelectRep::activeList() const
{
    // Any page other than the reports one counts as documents, so the result is never null.
    return PageControl1->currentWidget() == tshReports ? lwReports : lwDocs;
}

const tXmlData *TfrmSelectRep::SelectedForm() const
{
    QTreeWidget *list = activeList();
    QTreeWidgetItem *item = list->currentItem();
    // An item can be current without being selected, for instance after a Ctrl+click has taken the
    // mark off; that counts as no choice.
    if (!item || !item->isSelected())
        return nullptr;
    // The pointer returned leads into Docs or Reports themselves and holds only until the list is
    // assigned again.
    const QList<tXmlData> &forms = list == lwReports ? Reports : Docs;
    const int row = list->indexOfTopLevelItem(item);
    return row >= 0 && row < forms.size() ? &forms[row] : nullptr;
}

void TfrmSelectRep::showEvent(QShowEvent *event)
{
    // The templates print for every workstation: loading or changing one is the
    // administrator's; saving a copy to a file is anyone's.
    const QString refusal = AdminRefusal(GL, AdminAction::ReplacePrintForm);
    // An empty refusal means the action is allowed; otherwise its text becomes the tooltip and
    // explains the disabled button. Asking at each showing follows a change of user in GL.
    for (QPushButton *b : {btnOpen, btnLoad}) {
        b->setEnabled(refusal.isEmpty());
        b->setToolTip(refusal);
    }
    QDialog::showEvent(event);
    activeList()->setFocus();
}

void TfrmSelectRep::btnOpenClick()
{
    const tXmlData *form = SelectedForm();
    if (!form || !AdminRefusal(GL, AdminAction::ReplacePrintForm).isEmpty())
        return;
    const QString path = FormPath(*form);
    // Tested before the context is built, so a missing template is reported with its path and no
    // designer opens.
    if (!QFileInfo(path).isFile())
        throw corv::report::ReportFileError(
            QStringLiteral("Не удалось открыть шаблон отчёта «%1»: файл не найден")
                .arg(QDir::toNativeSeparators(path)));
    corv::report::DesignerContext context;
    context.data = m_designerData;
    // The list passed has to be the one the form came from, so the tab is tested the same way as
    // in SelectedForm.
    context.variables =
        printFormVariables(m_programDir, activeList() == lwReports ? Reports : Docs, *form);
    context.help = [](QWidget *window) {
        HelpContext(window, QStringLiteral("_rep_designer.htm"));
    };
    // An installed program's templates are not the user's to write: the changed one goes to
    // the user's folder, which is read first from then on.
    context.savePath = printFormSavePath(m_programDir, form->Filename);
    context.requiredBands = printFormBands(*form);
    // Without DM the context keeps its default fields and the designer is still called.
    if (DM)
        context.fields = printFormFields(*DM, *form);
    if (DesignHook)
        DesignHook(path, this, context);
    else
        corv::report::designTemplate(path, this, context);
    // Reached when the designer call returns normally, whether or not anything was saved; the
    // first row becomes current again.
    ReadPrintFormDates();
    FillPrintFormLists();
}

void TfrmSelectRep::btnLoadClick()
{
    const tXmlData *form = SelectedForm();
    if (!form || !AdminRefusal(GL, AdminAction::ReplacePrintForm).isEmpty())
        return;
    // Caption and target are taken before the modal windows open, so nothing after them depends on
    // the form pointer.
    const QString caption = form->Caption;
    const QString target = printFormSavePath(m_programDir, form->Filename);
    const QString source = ChooseOpenFile(this);
    if (source.isEmpty())
        return;
    // Any answer but Yes, closing the box included, leaves the template alone.
    if (MsgBox(QStringLiteral("Заменить печатную форму \"") + caption + QStringLiteral("\" ") +
                   QStringLiteral("на новую?"),
               MB::YesNo) != MB::ResultYes)
        return;
    // The flag keeps the success message outside the try block, so the handler covers the
    // replacement alone and never reports a failed message as an unchanged form.
    bool replaced = false;
    try {
        replacePrintForm(source, target);
        replaced = true;
    } catch (const corv::AppError &e) {
        MsgBox(e.message() + QStringLiteral("\rПечатная форма \"") + caption +
                   QStringLiteral("\" не изменена."),
               MB::IconError);
    }
    if (replaced)
        MsgBox(QStringLiteral("В печатную форму \"") + caption +
                   QStringLiteral("\" успешно загружены данные из файла ") +
                   QDir::toNativeSeparators(QFileInfo(source).absoluteFilePath()) +
                   QStringLiteral("."),
               MB::Ok);
    // The refresh follows both success and failure; only the early returns above skip it.
    ReadPrintFormDates();
    FillPrintFormLists();
}

void TfrmSelectRep::btnSaveClick()
{
    const tXmlData *form = SelectedForm();
    if (!form)
        return;
    const QString source = FormPath(*form);
    const QString target = ChooseSaveFile(this);
    if (target.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(target);
    // The file window was told not to ask about overwriting, so the question is put here, with the
    // full path, before anything is written.
    if (QFileInfo::exists(target) &&
        corv::ui::messageBox(QStringLiteral("Предупреждение"),
                             QStringLiteral("Файл ") + shown +
                                 QStringLiteral(" существует. Перезаписать?"),
                             MB::YesNo, this) != MB::ResultYes)
        return;
    try {
        copyPrintForm(source, target);
    } catch (const corv::AppError &e) {
        // Not silent: a copy that was not made must not look like a saved one.
        MsgBox(e.message(), MB::IconError);
    }
}
