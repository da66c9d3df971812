/*
 * Runs the dialog that adds or edits one goods line, working directly on the current row of Moves.
 * Three combo boxes (article, barcode, name) show the same goods: a change in one goes through
 * boxChanged, which sets TOVAR_ID, brings the other two in step and lets ChangeCenaNal fill in
 * prices and stock. The text fields are bound to the row, so sums worked out by the line reactions
 * appear by themselves. Moves, KindDoc and NewLine must be set before the window is shown, and
 * m_syncing marks changes made by the code itself, which boxChanged must ignore.
 */
#include "Tovar.h"

#include "DocsRules.h"
#include "bindings/DataBindings.h"
#include "common/RoutsDB.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using corv::data::CachedList;
using corv::data::DataBinding;

using corv::ui::buddyLabel;
using corv::ui::lineEdit;

// Constant initialization makes the pointer usable before any dynamic initializer runs.
constinit TGlobalWindow<TfrmTovar> frmTovar;
// Supplied from outside to choose goods in the directory; while it is empty the "..." button is
// disabled. An empty result means nothing was chosen.
std::function<std::optional<int>(QWidget *)> TfrmTovar::PickTovar;

namespace {

// Makes an editable box that searches as the operator types. The length limits passed in (20, 14
// and 100) equal the sizes of the matching lookup fields in the line list.
QComboBox *goodsBox(const char *name, int maxLength)
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // Typed text never becomes an entry: only goods of the directory can be chosen.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(maxLength);
    // The width follows the minimum length below, not the longest goods name in the directory.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

QFrame *panel(const char *name)
{
    auto *frame = new QFrame;
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

} // namespace

TfrmTovar::TfrmTovar(QWidget *parent) : TLineDialog(QStringLiteral("_docum_pos_edit.htm"), parent)
{
    setObjectName(QStringLiteral("frmTovar"));
    setWindowTitle(QStringLiteral("Добавить товар"));

    cbArtikul = goodsBox("cbArtikul", 20);
    cbEan13 = goodsBox("cbEan13", 14);
    // A barcode matches only as stored, so the completion must not offer another case.
    cbEan13->completer()->setCaseSensitivity(Qt::CaseSensitive);
    cbTov = goodsBox("cbTov", 100);
    cbTov->setMinimumContentsLength(36);
    sbPickTovar = new QToolButton;
    sbPickTovar->setObjectName(QStringLiteral("sbPickTovar"));
    sbPickTovar->setText(QStringLiteral("..."));
    sbPickTovar->setToolTip(QStringLiteral("Справочник товаров"));
    edEdizm = lineEdit("edEdizm", true);
    edKolvo = lineEdit("edKolvo", false);
    edCena = lineEdit("edCena", false);
    edSumma = lineEdit("edSumma", true);
    edNalichKol = lineEdit("edNalichKol", true);
    {
        QPalette p = edNalichKol->palette();
        p.setColor(QPalette::Text, QColor(0, 128, 0));
        edNalichKol->setPalette(p);
    }
    edCenaRealiz = lineEdit("edCenaRealiz", false);
    edSummaRealiz = lineEdit("edSummaRealiz", true);
    for (QLineEdit *e :
         {edEdizm, edKolvo, edCena, edSumma, edNalichKol, edCenaRealiz, edSummaRealiz}) {
        e->setAlignment(e == edEdizm ? Qt::AlignLeft : Qt::AlignRight);
        e->setMaximumWidth(corv::ui::scaled(130));
    }

    // Goods
    QFrame *pnTovar = panel("pnTovar");
    auto *title = new QLabel(QStringLiteral("Товар"));
    title->setObjectName(QStringLiteral("lbTovar"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *goods = new QGridLayout(pnTovar);
    goods->addWidget(title, 0, 0, 1, 3);
    goods->addWidget(buddyLabel(QStringLiteral("Артикул"), cbArtikul), 1, 0);
    goods->addWidget(cbArtikul, 1, 1);
    goods->addWidget(buddyLabel(QStringLiteral("Штрих-код"), cbEan13), 2, 0);
    goods->addWidget(cbEan13, 2, 1);
    goods->addWidget(buddyLabel(QStringLiteral("Наименование"), cbTov), 3, 0);
    goods->addWidget(cbTov, 3, 1, 1, 2);
    goods->addWidget(sbPickTovar, 3, 3);
    goods->addWidget(buddyLabel(QStringLiteral("Ед. измерения"), edEdizm), 4, 0);
    goods->addWidget(edEdizm, 4, 1);
    goods->setColumnStretch(2, 1);

    // Quantities and prices
    QFrame *pnKolvo = panel("pnKolvo");
    auto *numbers = new QGridLayout(pnKolvo);
    numbers->addWidget(buddyLabel(QStringLiteral("Количество"), edKolvo), 0, 0);
    numbers->addWidget(edKolvo, 0, 1);
    numbers->addWidget(buddyLabel(QStringLiteral("Цена"), edCena), 1, 0);
    numbers->addWidget(edCena, 1, 1);
    numbers->addWidget(buddyLabel(QStringLiteral("Сумма"), edSumma), 2, 0);
    numbers->addWidget(edSumma, 2, 1);
    lbNalichKol = buddyLabel(QStringLiteral("В наличии"), edNalichKol);
    lbCenaRealiz = buddyLabel(QStringLiteral("Цена реализ."), edCenaRealiz);
    lbSummaRealiz = buddyLabel(QStringLiteral("Сумма реализ."), edSummaRealiz);
    numbers->addWidget(lbNalichKol, 0, 3);
    numbers->addWidget(edNalichKol, 0, 4);
    numbers->addWidget(lbCenaRealiz, 1, 3);
    numbers->addWidget(edCenaRealiz, 1, 4);
    numbers->addWidget(lbSummaRealiz, 2, 3);
    numbers->addWidget(edSummaRealiz, 2, 4);
    numbers->setColumnMinimumWidth(2, corv::ui::scaled(16));
    numbers->setColumnStretch(5, 1);

    // Buttons
    QFrame *pnButtons = panel("pnButtons");
    pnButtons->setFrameShape(QFrame::NoFrame);
    // An auto-default button becomes the default one when it gets the focus; Cancel must not take
    // over Enter that way.
    btnCancel->setAutoDefault(false);
    QHBoxLayout *buttons = buttonRow();
    pnButtons->setLayout(buttons);
    buttons->setContentsMargins(0, 0, 0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnTovar);
    layout->addWidget(pnKolvo);
    layout->addWidget(pnButtons);
    // The window keeps to its size hint, so it shrinks when the realization or stock fields are
    // hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    cdsNalich = new CachedList(this);
    cdsNalich->setObjectName(QStringLiteral("cdsNalich"));
    // Grouping gives one row per goods, which lets ChangeCenaNal find the whole quantity with a
    // single search by TOVAR_ID.
    cdsNalich->setSql(QStringLiteral("SELECT TOVAR_ID, SUM(KOLVO) AS KOLVO, SUM(SUMMA) AS SUMMA "
                                     "FROM P_NALICHALL(:RP_ID) GROUP BY TOVAR_ID"));
    cdsNalich->setReadOnly(true);

    // A change of text reports both typing and most selections; boxChanged sorts out which goods
    // are meant.
    connect(cbTov, &QComboBox::editTextChanged, this,
            corv::ui::guarded([this] { boxChanged(cbTov, false); }));
    connect(cbArtikul, &QComboBox::editTextChanged, this,
            corv::ui::guarded([this] { boxChanged(cbArtikul, false); }));
    connect(cbEan13, &QComboBox::editTextChanged, this,
            corv::ui::guarded([this] { boxChanged(cbEan13, true); }));
    // Choosing the second of two entries with the same text changes no text.
    connect(cbTov, &QComboBox::activated, this,
            corv::ui::guarded([this] { boxChanged(cbTov, false); }));
    connect(cbArtikul, &QComboBox::activated, this,
            corv::ui::guarded([this] { boxChanged(cbArtikul, false); }));
    connect(cbEan13, &QComboBox::activated, this,
            corv::ui::guarded([this] { boxChanged(cbEan13, true); }));
    connect(sbPickTovar, &QToolButton::clicked, this,
            corv::ui::guarded([this] { sbPickTovarClick(); }));
}

TfrmTovar::~TfrmTovar() = default;

// Worked out from KindDoc at each call, so a dialog shown again for another kind needs no reset.
bool TfrmTovar::Outgoing() const
{
    return IsOutgoingKind(KindDoc);
}

void TfrmTovar::bindLine()
{
    // Bindings are made anew at each showing, because Moves may be another list than last time.
    m_typedBindings.clear();
    const std::pair<QLineEdit *, const char *> fields[] = {{edEdizm, "TOVAR_EDIZM"},
                                                           {edKolvo, "KOLVO"},
                                                           {edCena, "CENA"},
                                                           {edSumma, "SUMMA"},
                                                           {edCenaRealiz, "CENA_REALIZ"},
                                                           {edSummaRealiz, "SUMMA_REALIZ"}};
    for (const auto &[edit, name] : fields) {
        DataBinding *b = DataBinding::bind(edit, Moves, QLatin1String(name));
        // Fields that take no focus only display values, so their bindings must not write to the
        // row.
        b->setReadOnly(edit->focusPolicy() == Qt::NoFocus);
        m_typedBindings << b;
    }
}

// Prepares the window for the current line at each showing: bindings first, then the fields the
// kind needs, the stock figures and the goods boxes.
void TfrmTovar::FormShow()
{
    if (!Moves)
        throw corv::AppError(QStringLiteral("Окно товара открыто без списка строк документа."));
    bindLine();

    const bool sale = IsSaleKind(KindDoc);
    for (QWidget *w :
         {static_cast<QWidget *>(lbCenaRealiz), static_cast<QWidget *>(edCenaRealiz),
          static_cast<QWidget *>(lbSummaRealiz), static_cast<QWidget *>(edSummaRealiz)})
        w->setVisible(sale);
    lbNalichKol->setVisible(Outgoing());
    edNalichKol->setVisible(Outgoing());
    adjustSize();

    // Reopened at each showing, so that the quantities are read anew and belong to the current
    // period.
    cdsNalich->close();
    cdsNalich->setConnection(&DM->xConnection);
    cdsNalich->setParam(QStringLiteral("RP_ID"), GL.PeriodId);
    cdsNalich->open();
    // Stays empty until goods are chosen: filling the boxes below does not reach ChangeCenaNal.
    edNalichKol->clear();

    setWindowTitle(NewLine ? QStringLiteral("Добавить товар")
                           : QStringLiteral("Редактировать товар"));
    sbPickTovar->setEnabled(bool(PickTovar));
    // Filling the boxes changes their text. Without the flag those signals could overwrite the
    // goods and prices of the line being opened.
    m_syncing = true;
    const int id = Moves->fieldByName(QStringLiteral("TOVAR_ID")).asInt();
    const std::pair<QComboBox *, const char *> boxes[] = {
        {cbArtikul, "ARTIKUL"}, {cbEan13, "EAN13"}, {cbTov, "NAME"}};
    for (const auto &[box, field] : boxes) {
        FillComboBox(box, *DM->cdsTovarLU, QLatin1String(field));
        // A new line starts with nothing selected; an existing one shows the entry whose id equals
        // its TOVAR_ID.
        box->setCurrentIndex(NewLine ? -1 : ComboIndexOfId(box, id));
        if (box->currentIndex() < 0)
            box->setEditText(QString());
    }
    m_syncing = false;
    if (cbArtikul->isEnabled())
        cbArtikul->setFocus();
}

// Finds the goods meant by the text of `box` and writes them to the line. With no match the line
// loses its goods, so half-typed text never leaves the previous TOVAR_ID in place.
void TfrmTovar::boxChanged(QComboBox *box, bool exactCase)
{
    if (m_syncing || !Moves || !isVisible())
        return;
    const QString text = box->currentText();
    const auto same = [&](const QString &entry) {
        // Typing "болт" finds "Болт" by name or article, while a barcode has to be equal character
        // by character.
        return exactCase ? entry == text : entry.toUpper() == text.toUpper();
    };
    // The entry already selected is tried first. If two goods share a name and the second was
    // chosen from the list, a search from the top would return the first one instead.
    int index = box->currentIndex();
    if (index < 0 || !same(box->itemText(index))) {
        index = -1;
        // Empty text means no goods, even if some entry has an empty text, as goods without a
        // barcode may.
        if (!text.isEmpty()) {
            for (int i = 0; i < box->count() && index < 0; ++i)
                if (same(box->itemText(i)))
                    index = i;
        }
    }

    corv::data::Field &tovarId = Moves->fieldByName(QStringLiteral("TOVAR_ID"));
    // Raised before the boxes are touched: each setCurrentIndex below may change text and would
    // call this method again.
    m_syncing = true;
    if (index >= 0) {
        // The entry is selected; the operator's typing stays as typed.
        const int cursor = box->lineEdit()->cursorPosition();
        box->setCurrentIndex(index);
        // Selecting the entry replaces "болт" with "Болт" and moves the cursor, which would
        // disturb typing in the middle of a word, so both are put back.
        if (box->currentText() != text) {
            box->setEditText(text);
            box->lineEdit()->setCursorPosition(cursor);
        }
        const int id = box->itemData(index).toInt();
        // Must come before AfterTovarChange, since the prices read there are lookups through
        // TOVAR_ID.
        tovarId.setValue(id);
        selectGoods(id, box);
        m_syncing = false;
        AfterTovarChange();
        return;
    }
    // A null TOVAR_ID is what CheckFields later reports as missing. The other two boxes are
    // emptied, and this one keeps the text being typed.
    tovarId.clear();
    for (QComboBox *other : {cbArtikul, cbEan13, cbTov})
        if (other != box)
            other->setCurrentIndex(-1);
    m_syncing = false;
}

// Brings the boxes other than `except` to the goods `id`; a box without such an entry is left
// empty. The caller holds m_syncing raised, otherwise each box would answer with its own search.
void TfrmTovar::selectGoods(int id, QComboBox *except)
{
    for (QComboBox *box : {cbArtikul, cbEan13, cbTov}) {
        if (box == except)
            continue;
        box->setCurrentIndex(ComboIndexOfId(box, id));
        if (box->currentIndex() < 0)
            box->setEditText(QString());
    }
}

void TfrmTovar::AfterTovarChange()
{
    ChangeCenaNal();
}

// Copies the directory prices of the chosen goods into the line, replacing prices entered earlier.
// Setting them fires the line reactions, so the sums follow without a call here. For outgoing
// kinds it also shows the quantity in stock.
void TfrmTovar::ChangeCenaNal()
{
    using corv::data::Field;
    Field &tovarId = Moves->fieldByName(QStringLiteral("TOVAR_ID"));
    Moves->fieldByName(QStringLiteral("CENA"))
        .setValue(Moves->fieldByName(QStringLiteral("TOVAR_CENA")).value());
    Moves->fieldByName(QStringLiteral("CENA_REALIZ"))
        .setValue(Moves->fieldByName(QStringLiteral("TOVAR_CENA_PROD")).value());
    if (!Outgoing())
        return;
    const int row =
        cdsNalich->isOpen() ? cdsNalich->findRow(QStringLiteral("TOVAR_ID"), tovarId.value()) : -1;
    // Goods with no row in the stock query show an empty field, not 0.
    edNalichKol->setText(
        row < 0 ? QString() : cdsNalich->fieldByName(QStringLiteral("KOLVO")).displayTextAt(row));
}

void TfrmTovar::sbPickTovarClick()
{
    if (!PickTovar)
        return;
    const std::optional<int> id = PickTovar(this);
    if (!id)
        return;
    m_syncing = true;
    // The name box stands for all three, as they are filled from the same list.
    if (ComboIndexOfId(cbTov, *id) < 0) {
        // Goods made in the directory just now: the boxes take the list as it is now.
        const std::pair<QComboBox *, const char *> boxes[] = {
            {cbArtikul, "ARTIKUL"}, {cbEan13, "EAN13"}, {cbTov, "NAME"}};
        for (const auto &[box, field] : boxes) {
            // Filling the box again would lose what the operator has typed, so the text is carried
            // over.
            const QString typed = box->currentText();
            FillComboBox(box, *DM->cdsTovarLU, QLatin1String(field));
            box->setCurrentIndex(-1);
            box->setEditText(typed);
        }
    }
    const int index = ComboIndexOfId(cbTov, *id);
    // If the goods are not in the refilled list either, the line keeps the goods it had.
    if (index < 0) {
        m_syncing = false;
        return;
    }
    cbTov->setCurrentIndex(index);
    // The flag has to be down before the call, or boxChanged would return at once. It is called
    // directly because the signal from setCurrentIndex was ignored, and the index just set makes
    // it take the picked goods even when another entry has the same name.
    m_syncing = false;
    boxChanged(cbTov, false);
}

// Collects the required values that are still null and passes them to warnMissing as one message,
// or an empty text when nothing is missing. Only null counts as missing: a quantity or price of 0
// passes.
bool TfrmTovar::CheckFields()
{
    // What is typed but not yet written counts.
    commitTypedText();
    QString missing;
    const std::pair<const char *, QString> checks[] = {
        {"TOVAR_ID", Moves->fieldByName(QStringLiteral("ID")).label()},
        {"KOLVO", QStringLiteral("Кол-во")},
        {"CENA", QStringLiteral("Цена")}};
    for (const auto &[field, label] : checks)
        if (Moves->fieldByName(QLatin1String(field)).isNull())
            missing += label + QLatin1Char('\r');
    return warnMissing(missing.isEmpty() ? QString()
                                         : QStringLiteral("Заполните поля:\r\r") + missing);
}

// Releases the stock rows; FormShow opens the query again the next time.
void TfrmTovar::closing()
{
    cdsNalich->close();
}
