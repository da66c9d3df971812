#include "Product.h"

#include "LineCombo.h"
#include "data/CachedList.h"
#include "data/DataBindings.h"
#include "directories/DirectoryRules.h"
#include "journal/Main.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "common/MsgBox.h"
#include "common/RoutsDB.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using corv::data::CachedList;
using corv::data::DataBinding;

TfrmProduct *frmProduct = nullptr;

namespace {

const QString HelpTopic = QStringLiteral("_docum_pos_edit.htm");

/** A typed combo box: the operator may type a name or pick one. */
QComboBox *typedCombo(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(20);
    return box;
}

QLabel *buddyLabel(const QString &text, QWidget *buddy, const char *name)
{
    auto *label = new QLabel(text, buddy->parentWidget());
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfrmProduct::TfrmProduct(QWidget *parent) : QDialog(parent)
{
    if (!frmProduct)
        frmProduct = this;
    setObjectName(QStringLiteral("frmProduct"));
    setWindowTitle(QStringLiteral("Добавить изделие"));
    resize(425, 350);

    edNum = new QLineEdit(this);
    edNum->setObjectName(QStringLiteral("edNum"));
    edNum->setMaximumWidth(80);
    cbPpara = new QComboBox(this);
    cbPpara->setObjectName(QStringLiteral("cbPpara"));
    cbProduct = typedCombo(this, "cbProduct");
    cbColor = typedCombo(this, "cbColor");
    cbMaterial = typedCombo(this, "cbMaterial");
    edProcizn = new QLineEdit(this);
    edProcizn->setObjectName(QStringLiteral("edProcizn"));
    edProcizn->setMaximumWidth(80);

    lbNum = buddyLabel(QStringLiteral("Номер"), edNum, "lbNum");
    lbPpara = buddyLabel(QStringLiteral("Полупара"), cbPpara, "lbPpara");
    lbProduct = buddyLabel(QStringLiteral("Изделие"), cbProduct, "lbProduct");
    lbColor = buddyLabel(QStringLiteral("Цвет"), cbColor, "lbColor");
    lbMaterial = buddyLabel(QStringLiteral("Материал"), cbMaterial, "lbMaterial");
    lbProcizn = buddyLabel(QStringLiteral("% износа"), edProcizn, "lbProcizn");

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(10);
    const std::pair<QLabel *, QWidget *> rows[] = {
        {lbNum, edNum},     {lbPpara, cbPpara},       {lbProduct, cbProduct},
        {lbColor, cbColor}, {lbMaterial, cbMaterial}, {lbProcizn, edProcizn}};
    for (const auto &[label, edit] : rows)
        form->addRow(label, edit);
    cbPpara->setMaximumWidth(160);

    const LineDialogButtons made = MakeLineDialogButtons(this);
    BitBtn1 = made.help;
    btnOk = made.ok;
    btnCancel = made.cancel;
    QHBoxLayout *buttons = made.row;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    const QList<QWidget *> tabOrder{edNum,      cbPpara,   cbProduct, cbColor,
                                    cbMaterial, edProcizn, btnOk,     btnCancel};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(btnOk, &QPushButton::clicked, this, &TfrmProduct::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QToolButton::clicked, this, [this] { HelpContext(this, HelpTopic); });
    const std::pair<QComboBox *, const char *> typed[] = {
        {cbProduct, "PRODUCT_ID"}, {cbColor, "COLOR_ID"}, {cbMaterial, "MATERIAL_ID"}};
    for (const auto &[box, field] : typed) {
        const QString name = QLatin1String(field);
        connect(box, &QComboBox::editTextChanged, this,
                [this, b = box, name] { cbProductChange(b, name); });
    }
}

TfrmProduct::~TfrmProduct()
{
    if (frmProduct == this)
        frmProduct = nullptr;
}

void TfrmProduct::SetLine(CachedList *lines, int kindDocId, std::function<void(bool)> setModified)
{
    m_lines = lines;
    m_kindDocId = kindDocId;
    m_setModified = std::move(setModified);
    DataBinding::bind(edNum, lines, QStringLiteral("NUM"));
    DataBinding::bind(edProcizn, lines, QStringLiteral("PROCIZN"));
    DataBinding::bind(cbPpara, lines, QStringLiteral("PPARA"), DM->cdsPparaLU, QStringLiteral("ID"),
                      QStringLiteral("NAME"));
}

void TfrmProduct::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmProduct::FormShow()
{
    // Filling the boxes is no choice of the operator's: the line keeps its values.
    const QSignalBlocker b1(cbProduct), b2(cbColor), b3(cbMaterial);
    m_active = true;
    CachedList *products = DM->cdsProductLU;
    const int kind = m_kindDocId;
    products->setFilter([kind](const CachedList &list, int row) {
        return list.valueAt(row, QStringLiteral("KINDDOC_ID")).toInt() == kind;
    });
    try {
        FillComboBox(cbProduct, *products, QStringLiteral("NAME"));
    } catch (...) {
        products->setFilter(nullptr);
        throw;
    }
    products->setFilter(nullptr);
    FillComboBox(cbColor, *DM->cdsColorLU, QStringLiteral("NAME"));
    FillComboBox(cbMaterial, *DM->cdsMaterialLU, QStringLiteral("NAME"));

    const bool footwear = m_kindDocId != 3;
    for (QWidget *w : {static_cast<QWidget *>(lbPpara), static_cast<QWidget *>(cbPpara),
                       static_cast<QWidget *>(lbColor), static_cast<QWidget *>(cbColor),
                       static_cast<QWidget *>(lbMaterial), static_cast<QWidget *>(cbMaterial)})
        w->setVisible(footwear);

    if (GL.AddingLine) {
        setWindowTitle(QStringLiteral("Добавить изделие"));
        for (QComboBox *box : {cbProduct, cbColor, cbMaterial}) {
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
        if (footwear)
            cbPpara->setFocus();
        else
            edNum->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Редактировать изделие"));
        selectId(cbProduct, QStringLiteral("PRODUCT_ID"));
        selectId(cbColor, QStringLiteral("COLOR_ID"));
        selectId(cbMaterial, QStringLiteral("MATERIAL_ID"));
        edNum->setFocus();
    }
}

void TfrmProduct::selectId(QComboBox *box, const QString &fieldName)
{
    int index = -1;
    if (m_lines) {
        const corv::data::Field &field = m_lines->fieldByName(fieldName);
        if (!field.isNull())
            index = ComboIndexOfId(box, field.asInt());
    }
    box->setCurrentIndex(index);
    if (index < 0)
        box->setEditText(QString());
}

void TfrmProduct::cbProductChange(QComboBox *box, const QString &fieldName)
{
    // The box may still settle its text while the dialog closes, after the line was posted
    // or cancelled: that is nothing the operator chose.
    if (!m_active || !m_lines || !m_lines->isOpen())
        return;
    const CachedList::State state = m_lines->state();
    if (state != CachedList::State::Edit && state != CachedList::State::Insert)
        return;
    m_lines->fieldByName(fieldName).setValue(TypedComboId(box));
}

bool TfrmProduct::CheckFields()
{
    const QString message =
        MissingFieldsMessage({{m_lines->fieldByName(QStringLiteral("PRODUCT_ID")).asString(),
                               QStringLiteral("Изделие")}});
    if (message.isEmpty())
        return true;
    MsgBox(message, corv::ui::MB::Ok | corv::ui::MB::IconWarning);
    return false;
}

void TfrmProduct::AddZapis()
{
    const CachedList::State state = m_lines->state();
    if (state == CachedList::State::Edit || state == CachedList::State::Insert)
        m_lines->post();
    if (m_setModified)
        m_setModified(true);
}

void TfrmProduct::btnOkClick()
{
    if (!m_lines)
        return;
    // A number still being typed belongs to the line; a refused one stops here with its
    // message, and the dialog stays open.
    for (QWidget *w : {static_cast<QWidget *>(edNum), static_cast<QWidget *>(edProcizn)}) {
        if (auto *binding = w->findChild<DataBinding *>(QString(), Qt::FindDirectChildrenOnly))
            binding->commit();
    }
    if (!CheckFields())
        return;
    AddZapis();
    accept();
}

void TfrmProduct::done(int result)
{
    m_active = false;
    // After OK the line is posted already; any other close drops what the dialog changed.
    if (m_lines && m_lines->isOpen()) {
        const CachedList::State state = m_lines->state();
        if (state == CachedList::State::Edit || state == CachedList::State::Insert)
            m_lines->cancel();
    }
    QDialog::done(result);
}
