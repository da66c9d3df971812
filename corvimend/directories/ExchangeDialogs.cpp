/*
 * Asks the operator for the files, separator, columns and treatment of existing codes of a
 * directory export or import, and shows its progress. The caller fills a dialog's public fields
 * before showing it; showEvent copies them into the widgets, and OK closes the dialog only after
 * the names and the separator pass their checks. Columns are chosen in a nested shared dialog and
 * travel as indices into the name list, in file order. The progress window runs no loop of its
 * own: Start shows it, Step moves the bar and reports a cancel, and Finish takes it down.
 */
#include "ExchangeDialogs.h"

#include "BookSimple.h"
#include "DirectoryExchange.h"
#include "common/MsgBox.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace corv::ui;

// These are holders, not the windows themselves, and a holder may be empty, so it is tested before
// use. constinit makes the compiler reject any initialisation at run time, which keeps them
// independent of the order in which source files are initialised.
constinit TGlobalWindow<TfrmSelFields> frmSelFields;
constinit TGlobalWindow<TfrmExport> frmExport;
constinit TGlobalWindow<TfrmImport> frmImport;
constinit TGlobalWindow<TfrmEximTT> frmEximTT;
constinit TGlobalWindow<TfrmProgress> frmProgress;

namespace {

// Qt splits this text at ";;" into separate filters and offers the first one initially.
const QString fileFilter = QStringLiteral("csv (*.csv);;txt (*.txt)");
const QString helpTopic = QStringLiteral("_books_export_import.htm");

// The parent given here owns the button. The object name makes it findable by findChild() and
// style sheets.
QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The height set here is only a starting limit; the import previews raise it to 90 and switch off
// wrapping.
QPlainTextEdit *memo(const char *name, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setMaximumHeight(corv::ui::scaled(60));
    return m;
}

QLineEdit *separatorEdit(QWidget *parent)
{
    QLineEdit *e = lineEdit("edSeparator", false, parent);
    // One character in every dialog: the files are split at one character.
    e->setMaxLength(1);
    // Only a starting value: the operator may change or empty it, so SeparatorOf() checks it on
    // OK.
    e->setText(QStringLiteral(";"));
    e->setMaximumWidth(corv::ui::scaled(40));
    return e;
}

void chooseFile(QWidget *parent, QLineEdit *edit, bool save)
{
    const QString name =
        save ? QFileDialog::getSaveFileName(parent, QString(), edit->text(), fileFilter)
             : QFileDialog::getOpenFileName(parent, QString(), edit->text(), fileFilter);
    // A cancelled file dialog returns an empty name, and the field then keeps its text. A new name
    // fires textChanged, which also refreshes the preview of an import.
    if (!name.isEmpty())
        edit->setText(name);
}

/** Runs the column choice over names/selected; true on OK. */
bool chooseFields(const QStringList &names, const QStringList &captions, QList<int> *selected)
{
    // With no window to show, the choice counts as cancelled and `selected` stays as it was.
    if (!frmSelFields)
        return false;
    // One dialog serves every caller, so all three inputs are set anew before each exec(); its
    // showEvent builds the lists from them.
    frmSelFields->FieldNames = names;
    frmSelFields->FieldCaptions = captions;
    frmSelFields->SelectedFields = *selected;
    // The choice is copied back only after OK, so Cancel leaves the caller's columns and their
    // order untouched.
    if (frmSelFields->exec() != QDialog::Accepted)
        return false;
    *selected = frmSelFields->SelectedFields;
    return true;
}

void openHelp(QWidget *w)
{
    // The routine may be unset, in which case the help button does nothing.
    if (TfrmBookSimple::HelpRoutine)
        TfrmBookSimple::HelpRoutine(w, helpTopic);
}

bool mayOverwrite(const QString &name)
{
    // A new file needs no question. For an existing one every answer but Yes counts as a refusal.
    return !QFileInfo::exists(name) || MsgBox2(QStringLiteral("Файл ") + name +
                                                   QStringLiteral(" существует. Перезаписать его?"),
                                               MB::YesNo | MB::IconQuestion) == MB::ResultYes;
}

// Tells the operator itself when the file is missing, so a caller only has to stop on false.
bool exists(const QString &name)
{
    if (QFileInfo::exists(name))
        return true;
    MsgBox2(QStringLiteral("Файл ") + name + QStringLiteral(" не найден."),
            MB::Ok | MB::IconWarning);
    return false;
}

QPushButton *helpButton(QWidget *parent)
{
    QPushButton *b = button("BitBtn1", QStringLiteral("Справка"), parent);
    b->setToolTip(QStringLiteral("Справка"));
    return b;
}

} // namespace

// Follows the order of `selected`, which is the column order in the file. Names ID and NAME with a
// caption only for NAME, "Название", and selected {1, 0} give "Название; ID; ". value() returns an
// empty text for an index out of range, so a short caption list falls back to the names.
QString SelectedFieldsText(const QStringList &names, const QList<int> &selected,
                           const QStringList &captions)
{
    QString text;
    for (int i : selected) {
        const QString caption = captions.value(i);
        text += (caption.isEmpty() ? names.value(i) : caption) + QStringLiteral("; ");
    }
    return text;
}

// Sets `separator` only when it returns true; on false the operator has already seen the reason.
bool SeparatorOf(QLineEdit *edit, QChar *separator)
{
    if (edit->text().isEmpty()) {
        MsgBox2(QStringLiteral("Введите символ-разделитель"), MB::Ok | MB::IconWarning);
        return false;
    }
    // The refusal doubles as the message text; an empty one means that the character can be used.
    if (const QString why = SeparatorRefusal(edit->text().at(0)); !why.isEmpty()) {
        MsgBox2(why, MB::Ok | MB::IconWarning);
        return false;
    }
    *separator = edit->text().at(0);
    return true;
}

// ExistingCodesOf() reads the choice back by position, so the items cannot be reordered or
// extended without changing it too. The first item added to an empty combo box becomes the current
// one, which makes refusal the initial choice.
QComboBox *ExistingCodesCombo(QWidget *parent)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QStringLiteral("cbExisting"));
    // In the order of ExistingCodes; refusing changes nothing the operator did not ask for.
    cb->addItems({QStringLiteral("отказаться от импорта"), QStringLiteral("пропустить"),
                  QStringLiteral("заменить")});
    return cb;
}

// A null combo, as in the export dialog, which creates none, and an index of -1 both end in
// Refuse, the choice that alters no existing record.
ExistingCodes ExistingCodesOf(const QComboBox *combo)
{
    switch (combo ? combo->currentIndex() : 0) {
    case 1:
        return ExistingCodes::Skip;
    case 2:
        return ExistingCodes::Replace;
    default:
        return ExistingCodes::Refuse;
    }
}

// ---- TfrmSelFields ------------------------------------------------------------------------

TfrmSelFields::TfrmSelFields(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelFields"));
    setWindowTitle(QStringLiteral("Выберите поля"));
    lbAv = new QListWidget(this);
    lbAv->setObjectName(QStringLiteral("lbAv"));
    lbSel = new QListWidget(this);
    lbSel->setObjectName(QStringLiteral("lbSel"));
    // The pointer is taken by reference, so the call both creates the button and stores it in the
    // member passed in.
    auto tool = [this](QToolButton *&b, const char *name, const QString &text,
                       const QString &hint) {
        b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
    };
    tool(sbRR, "sbRR", QStringLiteral(">>"), QStringLiteral("Выбрать все поля"));
    tool(sbRight, "sbRight", QStringLiteral(">"), QStringLiteral("Выбрать поле"));
    tool(sbLeft, "sbLeft", QStringLiteral("<"), QStringLiteral("Убрать поле"));
    tool(sbLL, "sbLL", QStringLiteral("<<"), QStringLiteral("Убрать все поля"));
    tool(sbUp, "sbUp", QStringLiteral("↑"), QStringLiteral("Переместить выбранное поле выше"));
    tool(sbDown, "sbDown", QStringLiteral("↓"), QStringLiteral("Переместить выбранное поле ниже"));
    btnOk = button("btnOk", corv::ui::OkCaption, this);
    btnOk->setDefault(true);
    btnCancel = button("btnCancel", corv::ui::CancelCaption, this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Доступные поля"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Выбранные поля"), this), 0, 2);
    grid->addWidget(lbAv, 1, 0);
    auto *mid = new QVBoxLayout;
    for (QToolButton *b : {sbRR, sbRight, sbLeft, sbLL})
        mid->addWidget(b);
    mid->addStretch();
    grid->addLayout(mid, 1, 1);
    grid->addWidget(lbSel, 1, 2);
    auto *updown = new QVBoxLayout;
    updown->addWidget(sbUp);
    updown->addWidget(sbDown);
    updown->addStretch();
    grid->addLayout(updown, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 4);

    // One routine serves both directions; the two lists simply change places in the call.
    connect(sbRight, &QToolButton::clicked, this, [this] { moveItem(lbAv, lbSel, false); });
    connect(sbLeft, &QToolButton::clicked, this, [this] { moveItem(lbSel, lbAv, false); });
    connect(sbRR, &QToolButton::clicked, this, [this] { moveItem(lbAv, lbSel, true); });
    connect(sbLL, &QToolButton::clicked, this, [this] { moveItem(lbSel, lbAv, true); });
    connect(sbUp, &QToolButton::clicked, this, [this] { swapSelected(-1); });
    connect(sbDown, &QToolButton::clicked, this, [this] { swapSelected(1); });
    // Rebuilds the choice from the right-hand list, top to bottom, so the order on screen becomes
    // the column order of the file. This has to happen before accept(), since the caller reads
    // SelectedFields as soon as exec() returns. An empty list is accepted and gives an empty
    // choice.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        SelectedFields.clear();
        for (int i = 0; i < lbSel->count(); ++i)
            SelectedFields << lbSel->item(i)->data(Qt::UserRole).toInt();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelFields::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Refilling the lists then would discard moves not yet confirmed with OK.
    if (!event->spontaneous()) {
        lbAv->clear();
        lbSel->clear();
        // The caption the directory's grid shows; the column's own name in the hint.
        auto add = [this](QListWidget *l, int index) {
            const QString caption = FieldCaptions.value(index);
            // Passing the list to the constructor also appends the item to it.
            auto *item =
                new QListWidgetItem(caption.isEmpty() ? FieldNames.value(index) : caption, l);
            item->setToolTip(FieldNames.value(index));
            // The index is what OK reads back; the visible text may be a caption and does not
            // identify the column.
            item->setData(Qt::UserRole, index);
        };
        // Columns not chosen keep the order of FieldNames, chosen ones that of SelectedFields.
        // With four fields and a choice of {2, 0}, the left list shows 1 and 3, the right one 2
        // and 0.
        for (int i = 0; i < FieldNames.size(); ++i)
            if (!SelectedFields.contains(i))
                add(lbAv, i);
        for (int i : SelectedFields)
            add(lbSel, i);
    }
    QDialog::showEvent(event);
}

// takeItem() removes the item without deleting it and addItem() hands it to the other list, so its
// index and hint move along with it.
void TfrmSelFields::moveItem(QListWidget *from, QListWidget *to, bool all)
{
    if (all) {
        // Always takes the top row, as the rest move up after each removal; the order is kept.
        while (from->count() > 0)
            to->addItem(from->takeItem(0));
        return;
    }
    if (from->currentRow() < 0)
        return;
    // The item goes to the end of the other list. A column sent back to the left therefore regains
    // its usual place only when the dialog is shown again.
    to->addItem(from->takeItem(from->currentRow()));
}

// A step of -1 moves the current column up and 1 moves it down; at either end, or with no current
// row, nothing happens.
void TfrmSelFields::swapSelected(int step)
{
    const int row = lbSel->currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= lbSel->count())
        return;
    // Taking out and reinserting works in both directions: in A, B, C, moving A down leaves B, C,
    // and inserting at 1 gives B, A, C.
    QListWidgetItem *item = lbSel->takeItem(row);
    lbSel->insertItem(other, item);
    // The selection follows the moved item, so repeated clicks carry the same column further.
    lbSel->setCurrentRow(other);
}

// ---- TfrmExport / TfrmImport --------------------------------------------------------------

TfrmExchangeFile::TfrmExchangeFile(bool exporting, QWidget *parent)
    : QDialog(parent), m_exporting(exporting)
{
    edFilename = lineEdit("edFilename", false, this);
    lblFile =
        buddyLabel(exporting ? QStringLiteral("Выходной файл") : QStringLiteral("Файл-источник"),
                   edFilename, this);
    btnSel = button("btnSel", QStringLiteral("..."), this);
    edSeparator = separatorEdit(this);
    btnSelFields = button("btnSelFields", QStringLiteral("Выбрать поля..."), this);
    MemoSF = memo("MemoSF", this);
    // These two widgets exist only in an import, so other code must test the pointers or
    // m_exporting before using them.
    if (!exporting) {
        cbExisting = ExistingCodesCombo(this);
        MemoPreview = memo("MemoPreview", this);
        // Without wrapping, each line of the file stays on one row and its separators are easy to
        // compare with the lines around it.
        MemoPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
        MemoPreview->setMaximumHeight(corv::ui::scaled(90));
    }
    btnOk = button("btnOk", exporting ? QStringLiteral("Экспорт") : QStringLiteral("Импорт"), this);
    btnOk->setDefault(true);
    btnCancel = button("btnCancel", corv::ui::CancelCaption, this);
    BitBtn1 = helpButton(this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblFile, 0, 0);
    grid->addWidget(edFilename, 0, 1);
    grid->addWidget(btnSel, 0, 2);
    grid->addWidget(buddyLabel(QStringLiteral("Разделитель"), edSeparator, this), 1, 0);
    grid->addWidget(edSeparator, 1, 1, Qt::AlignLeft);
    grid->addWidget(btnSelFields, 2, 0, Qt::AlignTop);
    grid->addWidget(MemoSF, 2, 1, 1, 2);
    // The combo box exists only for an import; in an export grid rows 3 and 4 stay empty and the
    // buttons still go into row 5.
    if (cbExisting) {
        grid->addWidget(
            buddyLabel(QStringLiteral("Записи с кодами, которые уже есть"), cbExisting, this), 3,
            0);
        grid->addWidget(cbExisting, 3, 1, Qt::AlignLeft);
        grid->addWidget(buddyLabel(QStringLiteral("Первые строки файла"), MemoPreview, this), 4, 0,
                        Qt::AlignTop);
        grid->addWidget(MemoPreview, 4, 1, 1, 2);
        // Runs on every change, typed or picked. A half-typed name does no harm, because
        // ExchangePreview() returns a note for a file it cannot read.
        connect(edFilename, &QLineEdit::textChanged, this, guarded([this] {
                    MemoPreview->setPlainText(ExchangePreview(edFilename->text().trimmed()));
                }));
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(BitBtn1);
    grid->addLayout(buttons, 5, 0, 1, 3);
    resize(corv::ui::scaled(560, exporting ? 230 : 330));

    connect(btnSel, &QPushButton::clicked, this,
            guarded([this] { chooseFile(this, edFilename, m_exporting); }));
    // The text is rebuilt only after OK; a cancelled choice leaves both the columns and their text
    // as they were.
    connect(btnSelFields, &QPushButton::clicked, this, guarded([this] {
                if (chooseFields(FieldNames, FieldCaptions, &SelectedFields))
                    MemoSF->setPlainText(
                        SelectedFieldsText(FieldNames, SelectedFields, FieldCaptions));
            }));
    connect(btnOk, &QPushButton::clicked, this, guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { openHelp(this); });
}

void TfrmExchangeFile::showEvent(QShowEvent *event)
{
    // Refreshed on each show by the program, because the caller may have set other fields since
    // the last one. A mere restore of the window must not clear a name already entered.
    if (!event->spontaneous()) {
        MemoSF->setPlainText(SelectedFieldsText(FieldNames, SelectedFields, FieldCaptions));
        // An import starts without a file, so the name from an earlier one is not carried over; an
        // export keeps its last name. Clearing a filled field also updates the preview through
        // textChanged.
        if (!m_exporting)
            edFilename->clear();
    }
    QDialog::showEvent(event);
}

// Stops at the first failed check and leaves the dialog open for a correction. The question about
// overwriting comes last, so it is not asked while something else is still wrong.
void TfrmExchangeFile::btnOkClick()
{
    const QString name = edFilename->text().trimmed();
    if (name.isEmpty()) {
        MsgBox2(m_exporting ? QStringLiteral("Введите имя файла для экспорта")
                            : QStringLiteral("Введите имя файла для импорта"),
                MB::Ok | MB::IconWarning);
        return;
    }
    QChar separator;
    // The character itself is not kept here; the call is made for its check and message.
    if (!SeparatorOf(edSeparator, &separator))
        return;
    if (m_exporting ? !mayOverwrite(name) : !exists(name))
        return;
    accept();
}

TfrmExport::TfrmExport(QWidget *parent) : TfrmExchangeFile(true, parent)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Экспорт справочника"));
}

TfrmImport::TfrmImport(QWidget *parent) : TfrmExchangeFile(false, parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Импорт справочника"));
}

// ---- TfrmEximTT ---------------------------------------------------------------------------

TfrmEximTT::TfrmEximTT(QWidget *parent) : QDialog(parent)
{
    // One window serves both directions. Mode is not known yet, so the title, the file labels and
    // the OK caption are left to showEvent.
    setObjectName(QStringLiteral("frmEximTT"));
    edFilenameGroups = lineEdit("edFilenameGroups", false, this);
    lblGroups = buddyLabel(QString(), edFilenameGroups, this);
    btnSelGroups = button("btnSelGroups", QStringLiteral("..."), this);
    btnSelFieldsGroups = button("btnSelFieldsGroups", QStringLiteral("Выбрать поля..."), this);
    MemoSFDocs = memo("MemoSFDocs", this);
    edFilenameRecords = lineEdit("edFilenameRecords", false, this);
    lblRecords = buddyLabel(QString(), edFilenameRecords, this);
    btnSelRecords = button("btnSelRecords", QStringLiteral("..."), this);
    btnSelFieldsRecords = button("btnSelFieldsRecords", QStringLiteral("Выбрать поля..."), this);
    MemoSFMoves = memo("MemoSFMoves", this);
    edFilenameUslTov = lineEdit("edFilenameUslTov", false, this);
    lblUslTov = buddyLabel(QString(), edFilenameUslTov, this);
    btnSelUslTov = button("btnSelUslTov", QStringLiteral("..."), this);
    btnSelFieldsUslTov = button("btnSelFieldsUslTov", QStringLiteral("Выбрать поля..."), this);
    MemoSFUslTov = memo("MemoSFUslTov", this);
    edSeparator = separatorEdit(this);
    cbExisting = ExistingCodesCombo(this);
    lblExisting = buddyLabel(QStringLiteral("Записи с кодами, которые уже есть"), cbExisting, this);
    MemoPreview = memo("MemoPreview", this);
    MemoPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoPreview->setMaximumHeight(corv::ui::scaled(90));
    lblPreview = buddyLabel(QStringLiteral("Первые строки файла"), MemoPreview, this);
    // The three name fields share one preview, which shows the file whose name changed last. Mode
    // is tested when the signal arrives, not when it is connected, since it may differ from one
    // show to the next. The loop's pointer is captured by value, because the variable is gone once
    // the loop ends.
    for (QLineEdit *e : {edFilenameGroups, edFilenameRecords, edFilenameUslTov})
        connect(e, &QLineEdit::textChanged, this, guarded([this, e] {
                    if (Mode == 2)
                        MemoPreview->setPlainText(ExchangePreview(e->text().trimmed()));
                }));
    btnOk = button("btnOk", QString(), this);
    btnOk->setDefault(true);
    btnCancel = button("btnCancel", corv::ui::CancelCaption, this);
    BitBtn1 = helpButton(this);

    // All rows are laid out for both directions; showEvent hides the widgets that do not apply.
    auto *grid = new QGridLayout(this);
    grid->addWidget(lblGroups, 0, 0);
    grid->addWidget(edFilenameGroups, 0, 1);
    grid->addWidget(btnSelGroups, 0, 2);
    grid->addWidget(btnSelFieldsGroups, 1, 0, Qt::AlignTop);
    grid->addWidget(MemoSFDocs, 1, 1, 1, 2);
    grid->addWidget(lblRecords, 2, 0);
    grid->addWidget(edFilenameRecords, 2, 1);
    grid->addWidget(btnSelRecords, 2, 2);
    grid->addWidget(btnSelFieldsRecords, 3, 0, Qt::AlignTop);
    grid->addWidget(MemoSFMoves, 3, 1, 1, 2);
    grid->addWidget(lblUslTov, 4, 0);
    grid->addWidget(edFilenameUslTov, 4, 1);
    grid->addWidget(btnSelUslTov, 4, 2);
    grid->addWidget(btnSelFieldsUslTov, 5, 0, Qt::AlignTop);
    grid->addWidget(MemoSFUslTov, 5, 1, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("Разделитель"), edSeparator, this), 6, 0);
    grid->addWidget(edSeparator, 6, 1, Qt::AlignLeft);
    grid->addWidget(lblExisting, 7, 0);
    grid->addWidget(cbExisting, 7, 1, Qt::AlignLeft);
    grid->addWidget(lblPreview, 8, 0, Qt::AlignTop);
    grid->addWidget(MemoPreview, 8, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(BitBtn1);
    grid->addLayout(buttons, 9, 0, 1, 3);
    resize(corv::ui::scaled(640, 420));

    // Mode is read at the click, so the same button opens a save dialog in an export and an open
    // dialog in an import.
    connect(btnSelGroups, &QPushButton::clicked, this,
            guarded([this] { chooseFile(this, edFilenameGroups, Mode == 1); }));
    connect(btnSelRecords, &QPushButton::clicked, this,
            guarded([this] { chooseFile(this, edFilenameRecords, Mode == 1); }));
    connect(btnSelUslTov, &QPushButton::clicked, this,
            guarded([this] { chooseFile(this, edFilenameUslTov, Mode == 1); }));
    // Each of the three files has its own names, captions and chosen columns, so a choice for one
    // leaves the others alone.
    connect(btnSelFieldsUslTov, &QPushButton::clicked, this, guarded([this] {
                if (chooseFields(UslTovFieldNames, UslTovFieldCaptions, &UslTovFields))
                    MemoSFUslTov->setPlainText(
                        SelectedFieldsText(UslTovFieldNames, UslTovFields, UslTovFieldCaptions));
            }));
    connect(btnSelFieldsGroups, &QPushButton::clicked, this, guarded([this] {
                if (chooseFields(GroupFieldNames, GroupFieldCaptions, &GroupFields))
                    MemoSFDocs->setPlainText(
                        SelectedFieldsText(GroupFieldNames, GroupFields, GroupFieldCaptions));
            }));
    connect(btnSelFieldsRecords, &QPushButton::clicked, this, guarded([this] {
                if (chooseFields(RecordFieldNames, RecordFieldCaptions, &RecordFields))
                    MemoSFMoves->setPlainText(
                        SelectedFieldsText(RecordFieldNames, RecordFields, RecordFieldCaptions));
            }));
    connect(btnOk, &QPushButton::clicked, this, guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { openHelp(this); });
}

void TfrmEximTT::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        // Mode 1 is the export; any other value gets the texts and widgets of an import.
        const bool exporting = Mode == 1;
        setWindowTitle(exporting ? QStringLiteral("Экспорт справочника")
                                 : QStringLiteral("Импорт справочника"));
        lblGroups->setText(exporting ? QStringLiteral("Выходной файл - группы")
                                     : QStringLiteral("Файл-источник - группы"));
        lblRecords->setText(exporting ? QStringLiteral("Выходной файл - записи")
                                      : QStringLiteral("Файл-источник - записи"));
        btnOk->setText(exporting ? QStringLiteral("Экспорт") : QStringLiteral("Импорт"));
        lblUslTov->setText(exporting ? QStringLiteral("Выходной файл - сопутствующие товары")
                                     : QStringLiteral("Файл-источник - сопутствующие товары"));
        // The element type is spelled out because the widgets are of different classes, from which
        // the compiler cannot deduce a common one.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 lblUslTov, edFilenameUslTov, btnSelUslTov, btnSelFieldsUslTov, MemoSFUslTov})
            w->setVisible(WithUslTov);
        MemoSFUslTov->setPlainText(
            SelectedFieldsText(UslTovFieldNames, UslTovFields, UslTovFieldCaptions));
        lblExisting->setVisible(!exporting);
        lblPreview->setVisible(!exporting);
        MemoPreview->setVisible(!exporting);
        // The file names are left as they stand; the preview fills again when one of them changes
        // in an import.
        MemoPreview->clear();
        cbExisting->setVisible(!exporting);
        MemoSFDocs->setPlainText(
            SelectedFieldsText(GroupFieldNames, GroupFields, GroupFieldCaptions));
        MemoSFMoves->setPlainText(
            SelectedFieldsText(RecordFieldNames, RecordFields, RecordFieldCaptions));
    }
    QDialog::showEvent(event);
}

void TfrmEximTT::btnOkClick()
{
    const QString groups = edFilenameGroups->text().trimmed();
    const QString records = edFilenameRecords->text().trimmed();
    // Groups and records go together, so both names are required; the third file is checked
    // separately below.
    if (groups.isEmpty() || records.isEmpty()) {
        MsgBox2(Mode == 1 ? QStringLiteral("Введите имена файлов для экспорта")
                          : QStringLiteral("Введите имена файлов для импорта"),
                MB::Ok | MB::IconWarning);
        return;
    }
    QChar separator;
    if (!SeparatorOf(edSeparator, &separator))
        return;
    // Evaluation stops at the first failure: after a No for the groups file, the operator is not
    // asked about the records file.
    if (Mode == 1 ? !(mayOverwrite(groups) && mayOverwrite(records))
                  : !(exists(groups) && exists(records)))
        return;
    // The consumed goods: written whenever named; an older pair of files has none to read.
    const QString uslTov = edFilenameUslTov->text().trimmed();
    // WithUslTov is tested first, because the hidden field may still hold a name from an earlier
    // show. An empty name skips the file without a message.
    if (WithUslTov && !uslTov.isEmpty() && (Mode == 1 ? !mayOverwrite(uslTov) : !exists(uslTov)))
        return;
    accept();
}

// ---- TfrmProgress -------------------------------------------------------------------------

TfrmProgress::TfrmProgress(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    btnCancel = button("btnCancel", corv::ui::CancelCaption, this);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(PB, 1);
    layout->addWidget(btnCancel);
    resize(corv::ui::scaled(360, 50));
    // Only sets a flag. The running work learns of it from its next Step() and can then end in its
    // own order, with the window still up.
    connect(btnCancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
}

void TfrmProgress::Start(QWidget *owner)
{
    // The window is reused, so a cancel left from the previous run would stop this one at its
    // first step.
    m_cancelled = false;
    m_running = true;
    // An empty range makes the bar show a busy state until the first Step() brings a total.
    PB->setRange(0, 0);
    PB->setValue(0);
    // Every other window waits: a second import or a closed window would pull the lists away
    // from under this one.
    setWindowModality(Qt::ApplicationModal);
    QWidget *top = owner ? owner->window() : nullptr;
    if (top && top->isVisible()) {
        // On top of its owner, but owned by the program: the owner never deletes it.
        winId();
        // windowHandle() is null until the native window exists, which is why winId() is called
        // first. The transient parent only affects stacking and placement, not ownership.
        if (QWindow *w = windowHandle())
            w->setTransientParent(top->windowHandle());
        move(top->geometry().center() - rect().center());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // With no visible owner the window is centred on the primary screen, leaving out areas
        // such as the taskbar.
        move(screen->availableGeometry().center() - rect().center());
    }
    QCoreApplication::processEvents();
    // The modality is set before this point because Qt does not apply a change to a window that is
    // already visible.
    show();
    // The work that follows may not return to the event loop for a while, so the window gets its
    // chance to paint now.
    QCoreApplication::processEvents();
}

// Qt turns the Escape key into reject(). During a run that becomes a request to cancel, and the
// window stays until Finish().
void TfrmProgress::reject()
{
    if (m_running)
        m_cancelled = true;
    else
        QDialog::reject();
}

// Closing by the window system, as with Alt+F4, is handled the same way: the event is ignored and
// the work is asked to stop.
void TfrmProgress::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_cancelled = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Takes the same arguments as ExchangeProgress and, like it, returns false to cancel.
bool TfrmProgress::Step(int done, int total)
{
    // The range changes with the first step after Start() and again when a file with another
    // number of rows begins.
    if (PB->maximum() != total)
        PB->setRange(0, total);
    PB->setValue(done);
    // Repainting every row costs more than the row; a few hundred steps are enough to see.
    if (done == 0 || done == total || done % 256 == 0)
        QCoreApplication::processEvents();
    // A click on Cancel is delivered while events are processed, so it takes effect at those
    // steps: with 1000 rows, at 0, 256, 512, 768 and 1000.
    return !m_cancelled;
}

// Has to follow every Start(), also after a cancel or an exception; until then the window refuses
// to close and blocks the others.
void TfrmProgress::Finish()
{
    // Cleared first, so that reject() and closing behave as in an ordinary dialog again.
    m_running = false;
    hide();
}

// The destructors have nothing to release: the widgets were created with their dialog as parent,
// and Qt deletes them with it.
TfrmSelFields::~TfrmSelFields() = default;

TfrmExport::~TfrmExport() = default;

TfrmImport::~TfrmImport() = default;

TfrmEximTT::~TfrmEximTT() = default;

TfrmProgress::~TfrmProgress() = default;
