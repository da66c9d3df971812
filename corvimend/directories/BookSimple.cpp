/*
 * Builds and drives the generic window of one directory: toolbar, sort menu, fast find, grid and
 * status bar around the list cdsBook, shaped by a BookSettings. Showing the window opens the list,
 * and the record dialog ItemForm edits that same list through BookDataSet. Stored changes are
 * followed by the hooks AfterRecordStored and AfterRecordEdited; closing the window closes the
 * list and reopens the data module's lookup. The visibility of acEnter tells a picker from a
 * maintenance window, and the exchange flag switches the actions off and blocks closing.
 */
#include "BookSimple.h"

#include "DirectoryRules.h"
#include "FrameFastFind.h"
#include "NewItem.h"
#include "bindings/GridBinding.h"
#include "common/MsgBox.h"
#include "common/RoutsDB.h"
#include "data/CachedList.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/Rights.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using corv::data::CachedList;

// Shared by all directory windows; while it is empty, acHelpExecute() does nothing.
std::function<void(QWidget *, const QString &)> TfrmBookSimple::HelpRoutine;

namespace {
const QString IdField = QStringLiteral("ID");
}

QString SqlText(std::initializer_list<const char *> lines)
{
    // Joined with line breaks and none at the end: {"SELECT *", "FROM PRODUCT"} gives two lines.
    // The breaks keep the words of neighbouring pieces apart and leave ORDER BY on a line of its
    // own for sorting.
    QStringList l;
    for (const char *line : lines)
        l << QString::fromUtf8(line);
    return l.join(QLatin1Char('\n'));
}

TfrmBookSimple::TfrmBookSimple(const BookSettings &settings, TfrmNewItem *itemForm, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(settings.name);
    setWindowTitle(QStringLiteral("Справочник: ") + settings.title);
    resize(corv::ui::scaled(640, 480));

    cdsBook = new CachedList(this);
    cdsBook->setObjectName(QStringLiteral("cdsBook"));
    cdsBook->setSql(settings.sql);
    cdsBook->setUpdateTable(settings.table);
    DeclareFields(*cdsBook, settings.fields);
    // A second list for export and import, so that they do not disturb the rows and position of
    // cdsBook. It gets its query when an exchange starts.
    cdsExport = new CachedList(this);
    cdsExport->setObjectName(QStringLiteral("cdsExport"));
    // The one place where a directory meets the data module.
    if (DM) {
        cdsBook->setConnection(&DM->xConnection);
        cdsExport->setConnection(&DM->xConnection);
        if (settings.lookup)
            m_lookup = DM->*settings.lookup;
    }
    // May be null: the window then works without append, copy and edit, which check for it.
    ItemForm = itemForm;
    if (itemForm) {
        itemForm->BookDataSet = cdsBook;
        itemForm->Label1->setText(settings.heading);
    }

    acAppend = makeAction(QStringLiteral("acAppend"), QStringLiteral("Создать запись"),
                          QKeySequence(Qt::Key_Insert), QStyle::SP_FileIcon);
    acAppendCopy =
        makeAction(QStringLiteral("acAppendCopy"), QStringLiteral("Создать запись копированием"),
                   QKeySequence(Qt::SHIFT | Qt::Key_Insert), QStyle::SP_FileDialogNewFolder);
    acDelete = makeAction(QStringLiteral("acDelete"), QStringLiteral("Удалить запись"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete), QStyle::SP_TrashIcon);
    acEdit = makeAction(QStringLiteral("acEdit"), QStringLiteral("Редактировать запись"),
                        QKeySequence(Qt::Key_F2), QStyle::SP_FileDialogDetailedView);
    acReload = makeAction(QStringLiteral("acReload"), QStringLiteral("Обновить данные"),
                          QKeySequence(Qt::Key_F5), QStyle::SP_BrowserReload);
    acHelp = makeAction(QStringLiteral("acHelp"), QStringLiteral("Справка"),
                        QKeySequence(Qt::Key_F1), QStyle::SP_DialogHelpButton);
    acEnter = makeAction(QStringLiteral("acEnter"), QStringLiteral("Вставить в поле"),
                         QKeySequence(Qt::CTRL | Qt::Key_Return), QStyle::SP_DialogApplyButton);
    // Hidden means a maintenance window. Code that opens the directory for picking makes it
    // visible, and MayChange() and the double click read the mode from that.
    acEnter->setVisible(false);
    acExport = makeAction(QStringLiteral("acExport"), QStringLiteral("Экспортировать данные"),
                          QKeySequence(), QStyle::SP_DialogSaveButton);
    acImport = makeAction(QStringLiteral("acImport"), QStringLiteral("Импортировать данные"),
                          QKeySequence(), QStyle::SP_DialogOpenButton);
    acFastFind = makeAction(QStringLiteral("acFastFind"), QStringLiteral("Быстрый поиск"),
                            QKeySequence(Qt::CTRL | Qt::Key_F), QStyle::SP_FileDialogContentsView);
    acFastFind->setToolTip(QString());
    acFastFind->setCheckable(true);

    popSort = new QMenu(this);
    popSort->setObjectName(QStringLiteral("popSort"));
    // The group is exclusive, so checking one sort item unchecks the others, and CheckedSort() can
    // stop at the first one it finds.
    auto *sortGroup = new QActionGroup(this);
    for (int i = 0; i < FindFieldCount; ++i) {
        miSort[i] = popSort->addAction(QString());
        miSort[i]->setObjectName(QStringLiteral("miSort%1").arg(i + 1));
        miSort[i]->setCheckable(true);
        sortGroup->addAction(miSort[i]);
        connect(miSort[i], &QAction::triggered, this,
                corv::ui::guarded([this, i] { miSort1Click(i); }));
    }
    // Checks the item without sorting, so the settings' query should already be ordered by the
    // first sort field, as with "ORDER BY ID" and "ID".
    miSort[0]->setChecked(true);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->addAction(acAppend);
    ToolBar1->addAction(acAppendCopy);
    ToolBar1->addAction(acDelete);
    ToolBar1->addAction(acEdit);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acReload);
    ToolBar1->addSeparator();
    btnSort = new QToolButton(ToolBar1);
    btnSort->setObjectName(QStringLiteral("btnSort"));
    btnSort->setText(QStringLiteral("Выбрать порядок сортировки"));
    btnSort->setToolTip(btnSort->text());
    btnSort->setIcon(corv::ui::standardIcon(this, QStyle::SP_ArrowDown));
    btnSort->setMenu(popSort);
    btnSort->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(btnSort);
    ToolBar1->addAction(acFastFind);
    ToolBar1->addAction(acExport);
    ToolBar1->addAction(acImport);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acHelp);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acEnter);

    FrameFastFind = new TFrameFastFind(this);
    FrameFastFind->hide();

    DBG = new QTableView(this);
    DBG->setObjectName(QStringLiteral("DBG"));
    DBG->setAccessibleName(QStringLiteral("Записи справочника"));
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::SingleSelection);
    // One line a record, as in the journal: a long text is cut, not wrapped.
    DBG->setWordWrap(false);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(FrameFastFind);
    layout->addWidget(DBG, 1);
    layout->addWidget(StatusBar);

    connect(acAppend, &QAction::triggered, this, corv::ui::guarded([this] { acAppendExecute(); }));
    connect(acAppendCopy, &QAction::triggered, this,
            corv::ui::guarded([this] { acAppendCopyExecute(); }));
    connect(acDelete, &QAction::triggered, this, corv::ui::guarded([this] { acDeleteExecute(); }));
    connect(acEdit, &QAction::triggered, this, corv::ui::guarded([this] { acEditExecute(); }));
    connect(acReload, &QAction::triggered, this, corv::ui::guarded([this] { acReloadExecute(); }));
    connect(acHelp, &QAction::triggered, this, corv::ui::guarded([this] { acHelpExecute(); }));
    // Opened for picking without the directory right, the directory only picks: an export
    // would hand out the whole list, an import change it.
    connect(acExport, &QAction::triggered, this, corv::ui::guarded([this] {
                if (MayChange())
                    acExportExecute();
            }));
    connect(acImport, &QAction::triggered, this, corv::ui::guarded([this] {
                if (MayChange())
                    acImportExecute();
            }));
    connect(acEnter, &QAction::triggered, this, corv::ui::guarded([this] { acEnterExecute(); }));
    connect(acFastFind, &QAction::triggered, this,
            corv::ui::guarded([this] { acFastFindExecute(); }));
    // A picker picks with a double click; the maintenance window edits.
    connect(DBG, &QTableView::doubleClicked, this,
            corv::ui::guarded([this] { (acEnter->isVisible() ? acEnter : acEdit)->trigger(); }));
    connect(FrameFastFind->btnSearch, &QAbstractButton::clicked, this,
            corv::ui::guarded([this] { FrameFastFindbtnSearchClick(); }));
    // Choosing a search field orders the list by it, so that the nearest match is found.
    connect(FrameFastFind, &TFrameFastFind::fieldChosen, this, corv::ui::guarded([this](int index) {
                // The second check ends the mutual updating: miSort1Click checks its item before
                // it sets the search field, so a fieldChosen coming back from there finds the item
                // checked and does not sort again.
                if (acFastFind->isChecked() && !miSort[index]->isChecked())
                    miSort1Click(index);
            }));
    // Copy, edit and delete follow the records there are; export and import come later.
    for (auto signal : {&CachedList::opened, &CachedList::closed, &CachedList::reset})
        connect(cdsBook, signal, this, corv::ui::guarded([this] { ActionListUpdate(); }));
    connect(cdsBook, &CachedList::rowInserted, this,
            corv::ui::guarded([this] { ActionListUpdate(); }));
    connect(cdsBook, &CachedList::rowRemoved, this,
            corv::ui::guarded([this] { ActionListUpdate(); }));
    // Making acEnter visible changes what MayChange() answers, so the actions are worked out anew.
    // ActionListUpdate() itself sets acEnter, but setting an unchanged state emits no signal, so
    // the nesting ends.
    connect(acEnter, &QAction::changed, this, corv::ui::guarded([this] { ActionListUpdate(); }));
    ActionListUpdate();
}

TfrmBookSimple::~TfrmBookSimple() = default;

QAction *TfrmBookSimple::makeAction(const QString &name, const QString &caption,
                                    const QKeySequence &key, int icon)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(caption);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setIcon(corv::ui::standardIcon(this, QStyle::StandardPixmap(icon)));
    // The dialog holds the action itself too, so the shortcut does not depend on the toolbar.
    addAction(a);
    return a;
}

int TfrmBookSimple::NextCode()
{
    // The leading :: picks the free function; without it the name would resolve to this method.
    // The connection is dereferenced, so cdsBook must have one.
    return ::NextCode(*cdsBook->connection(), m_settings.maxIdProcedure);
}

void TfrmBookSimple::UpdateStatusBar()
{
    StatusBar->showMessage(QStringLiteral("Записей в справочнике: %1").arg(cdsBook->recordCount()));
}

bool TfrmBookSimple::MayChange() const
{
    // A maintenance window answers true without asking for the right; a picker needs it. The
    // changing actions ask again when they run and do not rely on their buttons being disabled.
    return !acEnter->isVisible() || MayOpenDirectories(GL);
}

void TfrmBookSimple::SetExchanging(bool on)
{
    m_exchanging = on;
    ActionListUpdate();
}

void TfrmBookSimple::ActionListUpdate()
{
    // An open but empty list allows append, export and import but not copy, delete or edit. During
    // an exchange everything set here is off, reload and help included.
    const bool idle = !m_exchanging;
    const bool may = MayChange() && idle;
    const bool any = cdsBook->isOpen() && !cdsBook->isEmpty();
    acAppend->setEnabled(may);
    acAppendCopy->setEnabled(may && any);
    acDelete->setEnabled(may && any);
    acEdit->setEnabled(may && any);
    acExport->setEnabled(may);
    acImport->setEnabled(may);
    for (QAction *a : {acReload, acEnter, acFastFind, acHelp})
        a->setEnabled(idle);
    btnSort->setEnabled(idle);
}

int TfrmBookSimple::CheckedSort() const
{
    for (int i = 0; i < FindFieldCount; ++i) {
        if (miSort[i]->isChecked())
            return i;
    }
    // Falls back to the first item, so the result can be used as an index without a check.
    return 0;
}

void TfrmBookSimple::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; opening the list again for them would be needless. A show by the program comes
    // after done() has closed the list, so the data is loaded then.
    if (!event->spontaneous()) {
        for (int i = 0; i < FindFieldCount; ++i) {
            miSort[i]->setText(Sort(i).caption);
            miSort[i]->setVisible(i < 2 || !Sort(i).caption.isEmpty());
        }
        corv::data::bindGrid(DBG, cdsBook);
        cdsBook->open();
        corv::data::widenForColumns(this, DBG);
        UpdateStatusBar();
        ActionListUpdate();
    }
    QDialog::showEvent(event);
}

void TfrmBookSimple::done(int result)
{
    // Both accept() and reject() end here, so during an exchange neither the close button nor
    // Escape can shut the lists under it.
    if (m_exchanging)
        return;
    // Callers must take what they need from the current record before this point, as
    // acEnterExecute() does with SelectedId.
    cdsBook->close();
    // Every picker of the program sees the changes made here.
    if (m_lookup && m_lookup->connection() && m_lookup->connection()->isOpen())
        Reopen(*m_lookup);
    QDialog::done(result);
}

void TfrmBookSimple::miSort1Click(int index)
{
    if (index < 0 || index >= FindFieldCount || Sort(index).field.isEmpty())
        return;
    // Checked before CheckField() below, so that the search field's signal finds the order already
    // chosen. setChecked() does not emit triggered, so this does not call the method again.
    miSort[index]->setChecked(true);
    // The search field follows, so that a search always runs on the list's order.
    if (acFastFind->isChecked() && !Sort(index).findCaption.isEmpty())
        FrameFastFind->CheckField(index);
    // On a closed list just the query changes, and the order takes effect at the next opening.
    cdsBook->setSql(SortedSql(cdsBook->sql(), Sort(index).field));
    if (cdsBook->isOpen())
        ReopenKeepId(*cdsBook);
}

void TfrmBookSimple::ShowNewRecord()
{
    ItemForm->setWindowTitle(QStringLiteral("Новая запись"));
    // Blocks until the dialog closes. Storing is the dialog's task; accepted is taken here to mean
    // that the record was stored.
    const bool stored = ItemForm->exec() == QDialog::Accepted;
    // The dialog discards what it did not store; make sure nothing is left in insert.
    if (cdsBook->state() == CachedList::State::Insert)
        cdsBook->cancel();
    if (stored) {
        AfterRecordStored();
        UpdateStatusBar();
    }
    ActionListUpdate();
}

void TfrmBookSimple::acAppendExecute()
{
    if (!MayChange() || !ItemForm)
        return;
    // Fetched before append(), so that a failure in the database leaves no half-made record in the
    // list.
    const int code = NextCode();
    cdsBook->append();
    try {
        // The hook runs before the code is set, so whatever it fills in cannot replace the fresh
        // code.
        AfterAppend();
        cdsBook->fieldByName(IdField).setValue(code);
    } catch (...) {
        // Takes the new record back before the error goes on; otherwise the list would stay in
        // insert state with no dialog open.
        cdsBook->cancel();
        throw;
    }
    ShowNewRecord();
}

void TfrmBookSimple::acAppendCopyExecute()
{
    if (!MayChange() || !ItemForm || cdsBook->isEmpty())
        return;
    const QStringList &fields = m_settings.copyFields;
    QVariantList values;
    // Read before append(), which makes the new, empty record the current one. Copying 7 "Белый"
    // when the next code is 12 gives 12 "Белый".
    for (const QString &f : fields)
        values.append(cdsBook->fieldByName(f).value());
    const int code = NextCode();
    cdsBook->append();
    try {
        for (int i = 0; i < fields.size(); ++i)
            cdsBook->fieldByName(fields[i]).setValue(values[i]);
        // A copied code would repeat the original's: the new record always gets a fresh one.
        cdsBook->fieldByName(IdField).setValue(code);
    } catch (...) {
        cdsBook->cancel();
        throw;
    }
    ShowNewRecord();
}

void TfrmBookSimple::acEditExecute()
{
    if (!MayChange() || !ItemForm || !cdsBook->isOpen() || cdsBook->isEmpty())
        return;
    cdsBook->edit();
    ItemForm->setWindowTitle(QStringLiteral("Редактирование записи"));
    const bool stored = ItemForm->exec() == QDialog::Accepted;
    // A dialog closed without storing can leave the list in edit state; cancelling restores the
    // old values.
    if (cdsBook->state() != CachedList::State::Browse)
        cdsBook->cancel();
    if (stored) {
        AfterRecordStored();
        AfterRecordEdited();
    }
}

void TfrmBookSimple::acDeleteExecute()
{
    if (!MayChange() || !cdsBook->isOpen() || cdsBook->isEmpty())
        return;
    // The directory's own objection is heard before the question, so the user does not confirm a
    // deletion that cannot happen.
    if (const QString why = DeleteRefusal(); !why.isEmpty()) {
        MsgBox2(why, corv::ui::MB::Ok | corv::ui::MB::IconWarning);
        return;
    }
    if (MsgBox2(QStringLiteral("Удалить запись из справочника?"),
                corv::ui::MB::YesNo | corv::ui::MB::IconQuestion) != corv::ui::MB::ResultYes)
        return;
    // Kept because the record leaves the list with deleteRecord(), and a refused deletion has to
    // find it again.
    const QVariant id = cdsBook->fieldByName(IdField).value();
    cdsBook->deleteRecord();
    // Until here the deletion exists just in the list; applyUpdates() sends it to the database. A
    // result means it was refused: the reason is shown, the pending change is undone and the list
    // is read again.
    if (const auto refused = cdsBook->applyUpdates()) {
        ShowRefusedChange(refused->error);
        cdsBook->revertChange(*refused);
        // The list as stored, on the record that stays.
        cdsBook->close();
        cdsBook->open();
        cdsBook->locate(IdField, id);
    } else {
        AfterRecordStored();
    }
    UpdateStatusBar();
    ActionListUpdate();
}

void TfrmBookSimple::acReloadExecute()
{
    // Reads the rows again and returns to the record with the same ID, where a plain close and
    // open would lose the place.
    ReopenKeepId(*cdsBook);
    UpdateStatusBar();
    ActionListUpdate();
}

void TfrmBookSimple::acHelpExecute()
{
    if (HelpRoutine && !m_settings.helpTopic.isEmpty())
        HelpRoutine(this, m_settings.helpTopic);
}

void TfrmBookSimple::acEnterExecute()
{
    if (!cdsBook->isOpen() || cdsBook->isEmpty())
        return;
    // Saved before accept(), which leads to done() and closes the list; the caller reads the
    // choice from SelectedId.
    SelectedId = cdsBook->fieldByName(IdField).asInt();
    accept();
}

void TfrmBookSimple::acFastFindExecute()
{
    // The action's checked state flipped with the trigger.
    const bool on = acFastFind->isChecked();
    QStringList captions;
    QStringList fields;
    // Position i stands for the same sort item in both lists, unused ones included, so that a
    // field index from the frame also fits miSort.
    for (int i = 0; i < FindFieldCount; ++i) {
        captions << Sort(i).findCaption;
        fields << Sort(i).field;
    }
    // The frame's lists are filled before PrepareFields() is called. This happens on switching off
    // as well, which just hides the frame.
    FrameFastFind->Captions = captions;
    FrameFastFind->FindFields = fields;
    FrameFastFind->PrepareFields();
    FrameFastFind->setVisible(on);
    if (on)
        FrameFastFind->CheckField(CheckedSort());
}

void TfrmBookSimple::FrameFastFindbtnSearchClick()
{
    const int n = FrameFastFind->CheckedField();
    // A negative index means no field is chosen; with a closed list there is nothing to search.
    if (n < 0 || !cdsBook->isOpen())
        return;
    const QString field = FrameFastFind->FindFields.value(n);
    if (field.isEmpty())
        return;
    // The search gives a row and changes nothing itself. A negative row means no match position
    // was found, and the last record becomes current instead of the old one staying.
    const int row = NearestMatchRow(*cdsBook, field, FrameFastFind->edField[n]->text());
    if (row < 0)
        cdsBook->last();
    else
        cdsBook->setCurrentRow(row);
}
