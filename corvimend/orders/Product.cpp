/*
 * Lets the operator edit the item line on the current row of an order's item list. The constructor
 * lays out the widgets and ties the three typed boxes to their id fields. SetLine then takes the
 * list, the order's kind and the callback, and binds the remaining fields. FormShow fills the
 * typed boxes and shows what the line holds, so SetLine has to run first: the kind and the list it
 * stored are read there.
 */
#include "Product.h"

#include "OrderFieldNames.h"
#include "bindings/DataBindings.h"
#include "common/DocKind.h"
#include "common/RoutsDB.h"
#include "data/CachedList.h"
#include "directories/DirectoryRules.h"
#include "orders/LineCombo.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using corv::data::CachedList;
using corv::data::DataBinding;

constinit TGlobalWindow<TfrmProduct> frmProduct;

namespace {

const QString HelpTopic = QStringLiteral("_docum_pos_edit.htm");

/** A typed combo box: the operator may type a name or pick one. */
QComboBox *typedCombo(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // Without this, Enter on an unknown text would add that text to the box as an item that stands
    // for no directory row.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(20);
    AddContainsCompleter(box);
    return box;
}

} // namespace

TfrmProduct::TfrmProduct(QWidget *parent) : TLineDialog(HelpTopic, parent)
{
    setObjectName(QStringLiteral("frmProduct"));
    setWindowTitle(QStringLiteral("Добавить изделие"));
    resize(corv::ui::scaled(425, 350));

    edNum = new QLineEdit(this);
    edNum->setObjectName(QStringLiteral("edNum"));
    edNum->setMaximumWidth(corv::ui::scaled(80));
    cbPpara = new QComboBox(this);
    cbPpara->setObjectName(QStringLiteral("cbPpara"));
    cbProduct = typedCombo(this, "cbProduct");
    cbColor = typedCombo(this, "cbColor");
    cbMaterial = typedCombo(this, "cbMaterial");
    edProcizn = new QLineEdit(this);
    edProcizn->setObjectName(QStringLiteral("edProcizn"));
    edProcizn->setMaximumWidth(corv::ui::scaled(80));

    lbNum = corv::ui::buddyLabel(QStringLiteral("Номер"), edNum, this, "lbNum");
    lbPpara = corv::ui::buddyLabel(QStringLiteral("Полупара"), cbPpara, this, "lbPpara");
    lbProduct = corv::ui::buddyLabel(QStringLiteral("Изделие"), cbProduct, this, "lbProduct");
    lbColor = corv::ui::buddyLabel(QStringLiteral("Цвет"), cbColor, this, "lbColor");
    lbMaterial = corv::ui::buddyLabel(QStringLiteral("Материал"), cbMaterial, this, "lbMaterial");
    lbProcizn = corv::ui::buddyLabel(QStringLiteral("% износа"), edProcizn, this, "lbProcizn");

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(10);
    const std::pair<QLabel *, QWidget *> rows[] = {
        {lbNum, edNum},     {lbPpara, cbPpara},       {lbProduct, cbProduct},
        {lbColor, cbColor}, {lbMaterial, cbMaterial}, {lbProcizn, edProcizn}};
    for (const auto &[label, edit] : rows)
        form->addRow(label, edit);
    cbPpara->setMaximumWidth(corv::ui::scaled(160));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttonRow());
    // The order the Tab key follows, top to bottom and then the buttons. Each neighbouring pair is
    // linked in the loop, so a new field only needs its place in this list.
    const QList<QWidget *> tabOrder{edNum,      cbPpara,   cbProduct, cbColor,
                                    cbMaterial, edProcizn, btnOk,     btnCancel};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // cbProductChange and its likes: the field of the box follows what its text names.
    connectTypedBox(cbProduct, PMovesField::PRODUCT_ID);
    connectTypedBox(cbColor, PMovesField::COLOR_ID);
    connectTypedBox(cbMaterial, PMovesField::MATERIAL_ID);
}

TfrmProduct::~TfrmProduct() = default;

void TfrmProduct::SetLine(CachedList *lines, int kindDocId, std::function<void(bool)> setModified)
{
    m_lines = lines;
    m_kindDocId = kindDocId;
    m_setModified = std::move(setModified);
    // Only the bindings of the two line edits are kept in m_typedBindings; the box below is bound
    // without being kept.
    m_typedBindings = {DataBinding::bind(edNum, lines, MovesField::NUM),
                       DataBinding::bind(edProcizn, lines, PMovesField::PROCIZN)};
    DataBinding::bind(cbPpara, lines, PMovesField::PPARA, DM->cdsPparaLU, QStringLiteral("ID"),
                      QStringLiteral("NAME"));
}

void TfrmProduct::FormShow()
{
    // Filling the boxes is no choice of the operator's: the line keeps its values.
    const QSignalBlocker b1(cbProduct), b2(cbColor), b3(cbMaterial);
    CachedList *products = DM->cdsProductLU;
    const int kind = m_kindDocId;
    // The kind is copied into the filter, so the filter does not depend on this dialog's members.
    products->setFilter([kind](const CachedList &list, int row) {
        return list.valueAt(row, QStringLiteral("KINDDOC_ID")).toInt() == kind;
    });
    // The lookup list is shared through DM, so the filter must come off on both paths: in the
    // handler when filling throws, after the block when it succeeds. Left in place, it would hide
    // the other kinds' products from other users of the list.
    try {
        FillComboBox(cbProduct, *products, QStringLiteral("NAME"));
    } catch (...) {
        products->setFilter(nullptr);
        throw;
    }
    products->setFilter(nullptr);
    // Colours and materials are offered whole, whatever the order's kind.
    FillComboBox(cbColor, *DM->cdsColorLU, QStringLiteral("NAME"));
    FillComboBox(cbMaterial, *DM->cdsMaterialLU, QStringLiteral("NAME"));

    // True for every kind but Engraving. An engraving line shows only the number, the product and
    // the wear percentage.
    const bool footwear = m_kindDocId != DocKind::Engraving;
    // Labels and boxes are cast to QWidget because the braced list needs one element type. The
    // visibility is set in both directions, so a dialog shown again for another kind gets the
    // widgets back.
    for (QWidget *w : {static_cast<QWidget *>(lbPpara), static_cast<QWidget *>(cbPpara),
                       static_cast<QWidget *>(lbColor), static_cast<QWidget *>(cbColor),
                       static_cast<QWidget *>(lbMaterial), static_cast<QWidget *>(cbMaterial)})
        w->setVisible(footwear);

    if (GL.AddingLine) {
        setWindowTitle(QStringLiteral("Добавить изделие"));
        // A QComboBox that was empty selects its first item when it is filled. The signals are
        // blocked here, so the line would not learn of that choice and the box would show a value
        // the field does not hold.
        for (QComboBox *box : {cbProduct, cbColor, cbMaterial}) {
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
        // For an engraving cbPpara has just been hidden and cannot take the focus, so the number
        // gets it.
        if (footwear)
            cbPpara->setFocus();
        else
            edNum->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Редактировать изделие"));
        // The signal blockers are still in force here, so showing the stored ids does not write
        // them back to the line.
        selectId(cbProduct, PMovesField::PRODUCT_ID);
        selectId(cbColor, PMovesField::COLOR_ID);
        selectId(cbMaterial, PMovesField::MATERIAL_ID);
        edNum->setFocus();
    }
}

// Puts the box on the item whose id the line's field holds. Without a list, with a null field, or
// when ComboIndexOfId gives a negative index, the box ends with no current item and no text.
void TfrmProduct::selectId(QComboBox *box, const QString &fieldName)
{
    int index = -1;
    if (m_lines) {
        const corv::data::Field &field = m_lines->fieldByName(fieldName);
        if (!field.isNull())
            index = ComboIndexOfId(box, field.asInt());
    }
    box->setCurrentIndex(index);
    // With no item chosen the edit part must be empty too, or it would show a name that the field
    // does not hold.
    if (index < 0)
        box->setEditText(QString());
}

bool TfrmProduct::CheckFields()
{
    // The pair is the value to test and the caption for the message. The value comes from the
    // line's field, not from the box's text. The product alone is required here; the number,
    // colour, material and wear are not checked.
    const QString message = MissingFieldsMessage(
        {{m_lines->fieldByName(PMovesField::PRODUCT_ID).asString(), QStringLiteral("Изделие")}});
    return warnMissing(message);
}
