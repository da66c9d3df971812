/*
 * Shows one stock document in a modal window: its header is the current row of the caller's list,
 * m_docs, and its lines are in the window's own list, cdsMoves. Execute loads both through
 * FormShow and runs the dialog; line edits recalculate the total and set the modified mark. Edits
 * gather in the two cached lists until SaveDocs passes both to StoreDocs or discardChanges cancels
 * them. Closing goes through done(), where closeWith decides between storing, restoring, deleting
 * a new document and staying open. m_open is true only between a completed FormShow and the close,
 * and it guards both the marking and the closing question.
 */
#include "Docs.h"

#include "DocsPrint.h"
#include "DocsRules.h"
#include "Tovar.h"
#include "bindings/DataBindings.h"
#include "bindings/GridBinding.h"
#include "common/EditorRules.h"
#include "common/MsgBox.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "db/DatabaseError.h"
#include "help/HelpContext.h"
#include "reports/ReportObjects.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/Rights.h"
#include "ui/FieldShortcuts.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using corv::data::CachedList;
using corv::data::DataBinding;
namespace MB = corv::ui::MB;

using corv::ui::buddyLabel;
using corv::ui::lineEdit;

// constinit has the pointer initialised at compile time, so it does not depend on the order in
// which global objects are constructed.
constinit TGlobalWindow<TfrmDocs> frmDocs;

namespace {

QAction *action(QWidget *owner, const char *name, const QString &hint, const QIcon &icon)
{
    auto *a = new QAction(icon, hint, owner);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    // A shortcut works only if its action belongs to a widget. acComEdit and acComDelete have no
    // button, so this call is what makes their keys work.
    owner->addAction(a);
    return a;
}

QToolButton *smallButton(QAction *a)
{
    auto *b = new QToolButton;
    // The first two letters of the action's name are replaced: acMovesUp gives sbMovesUp.
    b->setObjectName(QStringLiteral("sb") + a->objectName().mid(2));
    // The button takes its icon, hint and enabled state from the action, so FormShow only has to
    // enable or disable the actions.
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    b->setIconSize(QSize(16, 16));
    return b;
}

} // namespace

TfrmDocs::TfrmDocs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDocs"));
    // The line list takes the address of DM->xConnection below, so the window cannot be built
    // without the data module.
    if (!DM)
        throw corv::AppError(QStringLiteral("Модуль данных не создан."));
    setWindowTitle(QStringLiteral("Просмотр"));
    setMinimumSize(corv::ui::scaled(626, 460));
    resize(corv::ui::scaled(700, 493));

    cdsMoves = new CachedList(this);
    cdsMoves->setObjectName(QStringLiteral("cdsMoves"));
    cdsMoves->setConnection(&DM->xConnection);
    // The kind is passed as a function because KindDoc is not known yet: FormShow sets it anew for
    // each document.
    DeclareMovesFields(*cdsMoves, *DM, [this] { return KindDoc; });

    acMovesAppend = action(this, "acMovesAppend", QStringLiteral("Добавить изделие"),
                           QIcon::fromTheme(QStringLiteral("list-add"),
                                            corv::ui::standardIcon(this, QStyle::SP_FileIcon)));
    acMovesAppend->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    acMovesEdit =
        action(this, "acMovesEdit", QStringLiteral("Редактировать изделие (F2)"),
               QIcon::fromTheme(QStringLiteral("document-edit"),
                                corv::ui::standardIcon(this, QStyle::SP_FileDialogDetailedView)));
    acMovesDelete = action(this, "acMovesDelete", QStringLiteral("Убрать изделие (Ctrl-Del)"),
                           QIcon::fromTheme(QStringLiteral("list-remove"),
                                            corv::ui::standardIcon(this, QStyle::SP_TrashIcon)));
    acMovesUp = action(this, "acMovesUp", QStringLiteral("Переместить изделие вверх"),
                       QIcon::fromTheme(QStringLiteral("go-up"),
                                        corv::ui::standardIcon(this, QStyle::SP_ArrowUp)));
    acMovesDown = action(this, "acMovesDown", QStringLiteral("Переместить изделие вниз"),
                         QIcon::fromTheme(QStringLiteral("go-down"),
                                          corv::ui::standardIcon(this, QStyle::SP_ArrowDown)));
    acPrint = action(this, "acPrint", QStringLiteral("Печать"), QIcon());
    // The hints promise F2 and Ctrl-Del; like Shift+Ins they act on the lines from any field
    // of the window (takeShortcutsFromFields below).
    acComEdit = action(this, "acComEdit", QString(), QIcon());
    // F2 and Ctrl-Del sit on two helper actions without buttons, which pass the command on to
    // acMovesEdit and acMovesDelete.
    acComEdit->setShortcut(QKeySequence(Qt::Key_F2));
    acComDelete = action(this, "acComDelete", QString(), QIcon());
    acComDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction *a : {acMovesAppend, acComEdit, acComDelete})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // Title line
    lbNameDoc = new QLabel;
    lbNameDoc->setObjectName(QStringLiteral("lbNameDoc"));
    QFont bold = lbNameDoc->font();
    bold.setBold(true);
    lbNameDoc->setFont(bold);
    // The dots fill whatever room the title leaves; the label cuts them.
    lbNameDoc->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    edDateP = new QDateEdit;
    edDateP->setObjectName(QStringLiteral("edDateP"));
    edDateP->setCalendarPopup(true);
    edNumber = lineEdit("edNumber", false);
    edNumber->setMaximumWidth(corv::ui::scaled(140));
    auto *titleLine = new QHBoxLayout;
    titleLine->addWidget(lbNameDoc, 1);
    titleLine->addWidget(buddyLabel(QStringLiteral("от"), edDateP));
    titleLine->addWidget(edDateP);
    titleLine->addWidget(buddyLabel(QStringLiteral("№"), edNumber));
    titleLine->addWidget(edNumber);

    // Lines
    DBGP = new QTableView;
    DBGP->setObjectName(QStringLiteral("DBGP"));
    DBGP->setWordWrap(false);
    corv::data::bindGrid(DBGP, cdsMoves);
    auto *lineButtons = new QVBoxLayout;
    lineButtons->setSpacing(2);
    for (QAction *a : {acMovesAppend, acMovesEdit, acMovesDelete, acMovesUp, acMovesDown})
        lineButtons->addWidget(smallButton(a));
    lineButtons->addStretch();
    auto *linesRow = new QHBoxLayout;
    linesRow->addWidget(DBGP, 1);
    linesRow->addLayout(lineButtons);

    // Basis, comment, totals
    edDocuTitle = lineEdit("edDocuTitle", true);
    edComment = lineEdit("edComment", false);
    edSumma = lineEdit("edSumma", true);
    edSummaRealiz = lineEdit("edSummaRealiz", true);
    for (QLineEdit *e : {edSumma, edSummaRealiz}) {
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(corv::ui::scaled(130));
    }
    lbSummaRealiz = buddyLabel(QStringLiteral("ИТОГО реализ."), edSummaRealiz);
    auto *bottom = new QGridLayout;
    bottom->addWidget(buddyLabel(QStringLiteral("Основание (документ-услуга)"), edDocuTitle), 0, 0);
    bottom->addWidget(edDocuTitle, 0, 1);
    bottom->addWidget(buddyLabel(QStringLiteral("ИТОГО"), edSumma), 0, 2, Qt::AlignRight);
    bottom->addWidget(edSumma, 0, 3);
    bottom->addWidget(buddyLabel(QStringLiteral("Комментарий"), edComment), 1, 0);
    bottom->addWidget(edComment, 1, 1);
    bottom->addWidget(lbSummaRealiz, 1, 2, Qt::AlignRight);
    bottom->addWidget(edSummaRealiz, 1, 3);
    bottom->setColumnStretch(1, 1);

    // Buttons
    // The style's help icon draws as an unrelated picture on some platforms: a plain "?".
    BitBtn1 = new QPushButton(corv::ui::HelpCaption);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Справка"));
    BitBtn1->setAccessibleName(QStringLiteral("Справка"));
    btnPrint = new QPushButton(QStringLiteral("Печать"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnOk = new QPushButton(QStringLiteral("Сохранить"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Закрыть"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter never stores or closes the document.
    for (QPushButton *b : {BitBtn1, btnPrint, btnOk, btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(titleLine);
    layout->addLayout(linesRow, 1);
    layout->addLayout(bottom);
    layout->addLayout(buttons);

    connect(acMovesAppend, &QAction::triggered, this, corv::ui::guarded([this] { AppendMove(); }));
    connect(acMovesEdit, &QAction::triggered, this, corv::ui::guarded([this] { EditMove(); }));
    connect(acMovesDelete, &QAction::triggered, this, corv::ui::guarded([this] { DeleteMove(); }));
    connect(acMovesUp, &QAction::triggered, this, corv::ui::guarded([this] { MoveUp(); }));
    connect(acMovesDown, &QAction::triggered, this, corv::ui::guarded([this] { MoveDown(); }));
    // FormShow does not disable the helper actions, so the state of the real action is tested
    // here. Otherwise F2 could open a line of a document that may only be viewed.
    connect(acComEdit, &QAction::triggered, this, corv::ui::guarded([this] {
                if (acMovesEdit->isEnabled())
                    acMovesEdit->trigger();
            }));
    connect(acComDelete, &QAction::triggered, this, corv::ui::guarded([this] {
                if (acMovesDelete->isEnabled())
                    acMovesDelete->trigger();
            }));
    // A kind of document without a template name prints nothing and shows no message.
    connect(acPrint, &QAction::triggered, this, corv::ui::guarded([this] {
                const QString name = DocsTemplateOfKind(KindDoc);
                if (!name.isEmpty())
                    PrintDoc(name);
            }));
    connect(DBGP, &QAbstractItemView::doubleClicked, this, corv::ui::guarded([this] {
                if (!cdsMoves->isEmpty() && acMovesEdit->isEnabled())
                    acMovesEdit->trigger();
            }));
    connect(BitBtn1, &QPushButton::clicked, this,
            corv::ui::guarded([this] { HelpContext(this, QStringLiteral("_docum_edit.htm")); }));
    connect(btnPrint, &QPushButton::clicked, acPrint, &QAction::trigger);
    // accept and reject both end in done(), so the question about unsaved changes is asked there
    // and not in the buttons.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A line edit normally uses Shift+Ins to paste and Ctrl-Del to delete a word, so it would take
    // these keys before the actions saw them.
    corv::ui::takeShortcutsFromFields(this, {acMovesAppend, acComEdit, acComDelete});
}

TfrmDocs::~TfrmDocs() = default;

// Opens the window on the current row of docs and returns the dialog's result. Only the address of
// the list is kept, so the list must outlive the call. FormShow runs before exec(), so if it
// throws, the window is not shown.
int TfrmDocs::Execute(CachedList &docs, bool isNew)
{
    m_docs = &docs;
    NewDoc = isNew;
    FormShow();
    return exec();
}

// Ties the controls to the current header row. m_header holds only the three fields that can be
// typed in, because PrintDoc commits and discardChanges refreshes just those; the basis and the
// totals are bound read-only and kept out of it.
void TfrmDocs::bindHeader()
{
    m_header.clear();
    m_header << DataBinding::bind(edDateP, m_docs, QStringLiteral("DATEDOC"))
             << DataBinding::bind(edNumber, m_docs, QStringLiteral("NUMBER"))
             << DataBinding::bind(edComment, m_docs, QStringLiteral("COMMENT"));
    for (DataBinding *b : m_header)
        b->setReadOnly(!m_canChange);
    DataBinding::bind(edDocuTitle, m_docs, QStringLiteral("DOCU_TITLE"))->setReadOnly(true);
    DataBinding::bind(edSumma, m_docs, QStringLiteral("SUMMA"))->setReadOnly(true);
    DataBinding::bind(edSummaRealiz, m_docs, QStringLiteral("SUMMA_REALIZ"))->setReadOnly(true);
}

void TfrmDocs::FormShow()
{
    if (!m_docs || m_docs->isEmpty())
        throw corv::AppError(QStringLiteral("Нет документа для редактирования."));
    DocId = m_docs->fieldByName(QStringLiteral("ID")).asInt();
    KindDoc = m_docs->fieldByName(QStringLiteral("KINDDOC_ID")).asInt();
    KindName = m_docs->fieldByName(QStringLiteral("KINDDOC_NAME")).asString();
    // The order a write-off was made for may be newer than the list of orders.
    if (!m_docs->fieldByName(QStringLiteral("DOCU_ID")).isNull() &&
        (!DM->cdsDocuLU->isOpen() ||
         DM->cdsDocuLU->findRow(QStringLiteral("ID"),
                                m_docs->fieldByName(QStringLiteral("DOCU_ID")).value()) < 0))
        DM->ReopenDocuLU(GL.PeriodId);

    // The lines are read again with this document's ID, as the list may have served another
    // document before.
    cdsMoves->close();
    cdsMoves->setParam(QStringLiteral("CURDOC_ID"), DocId);
    cdsMoves->open();

    // Changing needs both an open period and the operator's right. Without either one the window
    // is a viewer: Ok, the line actions and the header fields are all locked.
    m_canChange = GL.PeriodOpen && MayChangeDocument(GL, DocFamily::Stock, NewDoc);
    setWindowTitle(NewDoc        ? QStringLiteral("Новый документ")
                   : m_canChange ? QStringLiteral("Редактирование документа")
                                 : QStringLiteral("Просмотр"));
    m_modified = false;
    // This comes after setWindowTitle because the modified mark is part of the title.
    SetModified(false);
    btnOk->setEnabled(m_canChange);
    for (QAction *a : {acMovesAppend, acMovesEdit, acMovesDelete, acMovesUp, acMovesDown})
        a->setEnabled(m_canChange);
    bindHeader();

    // A sale shows the CENA_REALIZ and SUMMA_REALIZ columns and its second total; other kinds show
    // CENA and SUMMA instead.
    const bool sale = IsSaleKind(KindDoc);
    for (const char *name : {"CENA", "SUMMA"})
        cdsMoves->fieldByName(QLatin1String(name)).setVisible(!sale);
    for (const char *name : {"CENA_REALIZ", "SUMMA_REALIZ"})
        cdsMoves->fieldByName(QLatin1String(name)).setVisible(sale);
    lbSummaRealiz->setVisible(sale);
    edSummaRealiz->setVisible(sale);
    // Widths are applied after the visible columns have been switched, so that they suit the
    // columns now shown.
    if (auto *grid = DBGP->findChild<corv::data::GridBinding *>())
        grid->applyWidths();

    lbNameDoc->setText(KindName + QLatin1Char(' ') + QString(144, QLatin1Char('.')));

    // Any change of the header marks the document, so that closing asks before dropping it.
    disconnect(m_afterEdit);
    m_afterEdit = connect(m_docs, &CachedList::afterEdit, this, corv::ui::guarded([this] {
                              if (m_open)
                                  SetModified(true);
                          }));
    // Set last, so that edits of the row made while the window is loading do not mark the document
    // as modified.
    m_open = true;
    DBGP->setFocus();
}

// Keeps the title and m_modified in step. The endsWith tests make repeated calls harmless: the
// mark is added once, and chopped(2) removes exactly the space and the asterisk.
void TfrmDocs::SetModified(bool on)
{
    const QString mark = QStringLiteral(" *");
    QString caption = windowTitle();
    if (on && !caption.endsWith(mark))
        setWindowTitle(caption + mark);
    else if (!on && caption.endsWith(mark))
        setWindowTitle(caption.chopped(2));
    m_modified = on;
}

void TfrmDocs::postHeader()
{
    // In the Browse state there is no header edit to finish, and the call does nothing.
    if (m_docs->state() == CachedList::State::Edit)
        m_docs->post();
}

void TfrmDocs::RecalcTotal()
{
    RecalcDocsTotal(*m_docs, *cdsMoves);
}

// Runs the line dialog on the current row of cdsMoves. The caller must have tested frmTovar and
// have put the list into append or edit mode first; the three inputs are set on each call because
// the dialog is a shared one.
int TfrmDocs::showLineDialog(bool newLine)
{
    frmTovar->Moves = cdsMoves;
    frmTovar->KindDoc = KindDoc;
    frmTovar->NewLine = newLine;
    return frmTovar->exec();
}

void TfrmDocs::AppendMove()
{
    // Tested before anything is numbered, so that a missing dialog does not use up an ID and an
    // order number.
    if (!frmTovar)
        throw corv::AppError(QStringLiteral("Окно товара не создано."));
    postHeader();
    DBGP->setFocus();
    // Both procedures consume their values whether or not the line survives.
    const int id = DM->xpGetMovesId.execute(QStringLiteral("MOVES"));
    const int npp = DM->xpGetMovesNpp.execute(QStringLiteral("MOVES"));
    // The new row gets its keys before the dialog opens, since the dialog works on this row. If
    // the dialog is cancelled, neither the total nor the modified mark is touched here.
    cdsMoves->append();
    cdsMoves->fieldByName(QStringLiteral("ID")).setValue(id);
    cdsMoves->fieldByName(QStringLiteral("DOC_ID")).setValue(DocId);
    cdsMoves->fieldByName(QStringLiteral("NPP")).setValue(npp);
    cdsMoves->fieldByName(QStringLiteral("SUMMA")).setValue(0);
    if (showLineDialog(true) == QDialog::Accepted) {
        RecalcTotal();
        SetModified(true);
    }
}

void TfrmDocs::EditMove()
{
    // An empty list has no row to edit, and double click and F2 can both lead here.
    if (cdsMoves->isEmpty())
        return;
    if (!frmTovar)
        throw corv::AppError(QStringLiteral("Окно товара не создано."));
    postHeader();
    DBGP->setFocus();
    cdsMoves->edit();
    if (showLineDialog(false) == QDialog::Accepted) {
        RecalcTotal();
        SetModified(true);
    }
}

void TfrmDocs::DeleteMove()
{
    postHeader();
    DBGP->setFocus();
    if (cdsMoves->isEmpty())
        return;
    // The line goes from the cached list only, without a question. Until SaveDocs runs, closing
    // without storing can still bring it back through cancelUpdates.
    cdsMoves->deleteRecord();
    RecalcTotal();
    SetModified(true);
}

// Moves the current line by step, -1 for up and 1 for down. The document is marked only if the
// result is not LineMove::None, so a move that did nothing does not lead to a question on closing.
void TfrmDocs::moveLine(int step)
{
    if (MoveLine(*cdsMoves, step) != LineMove::None)
        SetModified(true);
}

void TfrmDocs::MoveUp()
{
    moveLine(-1);
}

void TfrmDocs::MoveDown()
{
    moveLine(1);
}

// Stores header and lines together. The header is posted first so that the last typed values are
// in the row that StoreDocs receives. An exception from here passes through closeWith and done
// before anything is closed, so the window stays open and the mark remains.
void TfrmDocs::SaveDocs()
{
    postHeader();
    if (const auto refused = StoreDocs(*m_docs, *cdsMoves, DM->xConnection))
        ThrowDocsRefusal(*refused);
    SetModified(false);
}

void TfrmDocs::PrintDoc(const QString &templateName)
{
    // What the window shows, typed or not, is what prints.
    for (DataBinding *b : m_header)
        b->commit();
    DocsPrintSource source;
    // Only the base part of source is assigned here; the document's own fields are filled in one
    // by one below.
    static_cast<OrgRequisites &>(source) = OrgRequisitesOf(*DM->cdsUchInfo);
    const auto field = [this](const char *name) -> corv::data::Field & {
        return m_docs->fieldByName(QLatin1String(name));
    };
    source.kindName = field("KINDDOC_NAME").asString();
    source.dateDoc = field("DATEDOC").asDate();
    source.number = field("NUMBER").asString();
    source.docuTitle = field("DOCU_TITLE").asString();
    source.comment = field("COMMENT").asString();
    const TDOCSVAR vars = MakeDOCSVAR(source);

    // ReportObjects is preferred and frReport is the fallback; printing is refused only when
    // neither exists.
    TReportObjects *report = ReportObjects;
    if (!report)
        report = frReport;
    if (!report)
        throw corv::AppError(QStringLiteral("Печать недоступна: объекты отчётов не созданы."));
    report->LoadTemplate(templateName);
    // vars is captured by value because the handler is kept by the report object, which outlives
    // this function.
    report->SetVariableHandler(
        [vars](const QString &name, QVariant &value) { frReportDocsGetValue(vars, name, value); });
    // The source is registered under its name before the band refers to that name. It is the live
    // list, so lines not stored yet are printed too.
    report->BindSource(QStringLiteral("frdsReport"), cdsMoves);
    report->BindBand(QStringLiteral("MasterData1"), QStringLiteral("frdsReport"));
    report->ShowReport(this);
}

// Every way of closing ends here: Ok, the close button, Esc and the window frame. If closeWith
// returns false or throws, nothing has been torn down and the window stays. When m_open is false,
// no document is loaded and no question is asked.
void TfrmDocs::done(int result)
{
    if (m_open && !closeWith(result))
        return;
    m_open = false;
    disconnect(m_afterEdit);
    cdsMoves->close();
    QDialog::done(result);
}

// Carries out the choice of AskHowToClose, which is given four facts: whether Ok was pressed,
// whether changes are allowed, whether there are any, and whether the document is new. Returns
// true when the window may close.
bool TfrmDocs::closeWith(int result)
{
    switch (AskHowToClose({result == QDialog::Accepted, m_canChange, m_modified, NewDoc})) {
    case CloseStep::Store:
        SaveDocs();
        return true;
    case CloseStep::DeleteNew:
        deleteNewDoc();
        return true;
    case CloseStep::Restore:
        discardChanges();
        return true;
    case CloseStep::StayOpen:
        break;
    }
    return false;
}

void TfrmDocs::discardChanges()
{
    // A row still being edited is cancelled first; cancelUpdates then drops the changes already
    // posted to the cache.
    if (m_docs->state() != CachedList::State::Browse)
        m_docs->cancel();
    m_docs->cancelUpdates();
    cdsMoves->cancelUpdates();
    // The fields would otherwise go on showing the typed text instead of the restored row.
    for (DataBinding *b : m_header)
        b->refresh();
}

// Removes a new document that is not to be kept. Its row was already there before the window
// opened, so dropping the cached changes is not enough, and a real deletion has to be applied.
void TfrmDocs::deleteNewDoc()
{
    if (m_docs->state() != CachedList::State::Browse)
        m_docs->cancel();
    m_docs->cancelUpdates();
    // If the row is no longer in the list, there is nothing left to delete and the window simply
    // closes.
    if (!m_docs->locate(QStringLiteral("ID"), DocId))
        return;
    m_docs->deleteRecord();
    try {
        m_docs->applyUpdatesOrThrow();
    } catch (const corv::db::DatabaseError &e) {
        // The failed deletion is taken out of the cache, which brings the row back. For errors
        // other than a refusal the exception then leaves done() early, and the window stays open.
        m_docs->cancelUpdates();
        if (e.kind() != corv::db::DatabaseError::Kind::Refused)
            throw;
        // Another workstation changed or removed it: it is theirs now, and the window closes.
        m_docs->reopenKeepId();
        // The exception thrown below skips the rest of done(), so its closing steps are repeated
        // here. QDialog::done is called directly, and m_open is cleared first, so that closing
        // does not ask again.
        m_open = false;
        disconnect(m_afterEdit);
        cdsMoves->close();
        QDialog::done(QDialog::Rejected);
        throw;
    }
}
