/*
 * Lets the user narrow a report to some goods and turns the widgets' state into the query
 * condition, its word parameter and a printed title. Four radio buttons pair by index with four
 * panels lying in one grid cell, and a change of button shows the matching panel. PrepareNomenk
 * fills the combo boxes from the lookups, and the "..." buttons write a picker's result back into
 * them. The state is not cached: choice() gathers it from the widgets whenever a result is
 * requested, and the functions of NomenkRules build the answer. Call NomenkReady before using the
 * condition.
 */
#include "FrameNomenk.h"

#include "NomenkRules.h"
#include "SelGroup.h"
#include "SelTovar.h"
#include "common/RoutsDB.h"
#include "data/CachedList.h"
#include "ui/Guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using corv::data::CachedList;

TFrameNomenk::TFrameNomenk(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameNomenk"));
    setFocusPolicy(Qt::NoFocus);
    groupBox = new QGroupBox(QStringLiteral("Номенклатура"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(groupBox);

    // The buttons start without a parent; they get groupBox as parent when their layout joins the
    // grid. Sharing that parent is what makes them exclude one another.
    auto radio = [](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("Вся"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("Наименование"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("Группа"));
    RadioButton4 = radio("RadioButton4", QStringLiteral("По \"слову\""));
    // Checked before the toggled signals are connected, so this sends nothing to the frame; the
    // call at the end of the constructor shows the first panel.
    RadioButton1->setChecked(true);

    lblAll = new QLabel(QStringLiteral("<Вся номенклатура>"));
    lblAll->setObjectName(QStringLiteral("lblAll"));
    // The caption is wrapped in angle brackets, and plain text format keeps QLabel from treating
    // it as a tag.
    lblAll->setTextFormat(Qt::PlainText);
    cbName = new QComboBox;
    cbName->setObjectName(QStringLiteral("cbName"));
    cbName->setAccessibleName(QStringLiteral("Наименование товара"));
    // Must come before the completer() calls, since a combo box that is not editable returns a
    // null completer.
    cbName->setEditable(true);
    // Pressing Enter on a typed name adds no entry, so the entries remain those the lookup
    // supplied, with their keys.
    cbName->setInsertPolicy(QComboBox::NoInsert);
    cbName->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Suggestions match anywhere in the name, not just at its start.
    cbName->completer()->setFilterMode(Qt::MatchContains);
    // The width follows a minimum number of characters instead of the longest entry, so long goods
    // names do not stretch the dialog.
    cbName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbName->setMinimumContentsLength(30);
    btnSelTovar = new QPushButton(QStringLiteral("..."));
    btnSelTovar->setObjectName(QStringLiteral("btnSelTovar"));
    btnSelTovar->setToolTip(QStringLiteral("Выбор товара"));
    btnSelTovar->setFixedWidth(btnSelTovar->fontMetrics().horizontalAdvance(QStringLiteral("...")) +
                               16);
    cbGroup = new QComboBox;
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->setAccessibleName(QStringLiteral("Группа товаров"));
    cbGroup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbGroup->setMinimumContentsLength(24);
    chbIncludeSub = new QCheckBox(QStringLiteral("Включая подгруппы"));
    chbIncludeSub->setObjectName(QStringLiteral("chbIncludeSub"));
    btnSelGroup = new QPushButton(QStringLiteral("..."));
    btnSelGroup->setObjectName(QStringLiteral("btnSelGroup"));
    btnSelGroup->setToolTip(QStringLiteral("Группа товаров"));
    // Setting a fixed width resizes the widget immediately, so width() is already right here
    // although nothing has been shown.
    btnSelGroup->setFixedWidth(btnSelTovar->width());
    edWord = new QLineEdit;
    edWord->setObjectName(QStringLiteral("edWord"));
    edWord->setAccessibleName(QStringLiteral("Слово в наименовании"));
    chbCaseSens = new QCheckBox(QStringLiteral("С учетом регистра"));
    chbCaseSens->setObjectName(QStringLiteral("chbCaseSens"));

    auto panel = [](const char *name) {
        auto *p = new QFrame;
        p->setObjectName(QLatin1String(name));
        auto *l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        return p;
    };
    // The order must match radioButtons(), because RadioButton1Click pairs the two lists by index.
    m_panels = {panel("Panel1"), panel("Panel2"), panel("Panel3"), panel("Panel4")};
    auto add = [this](int i, std::initializer_list<QWidget *> widgets, bool stretch) {
        // The cast holds because panel() gives its frame a QHBoxLayout.
        auto *l = static_cast<QHBoxLayout *>(m_panels[i]->layout());
        for (QWidget *w : widgets)
            l->addWidget(w);
        if (stretch)
            l->addStretch();
    };
    add(0, {lblAll}, true);
    add(1, {cbName, btnSelTovar}, false);
    // Item 0 is the combo box, so it takes the spare width while the button keeps its size.
    static_cast<QHBoxLayout *>(m_panels[1]->layout())->setStretch(0, 1);
    add(2, {cbGroup, btnSelGroup, chbIncludeSub}, false);
    static_cast<QHBoxLayout *>(m_panels[2]->layout())->setStretch(0, 1);
    add(3, {edWord, chbCaseSens}, false);
    static_cast<QHBoxLayout *>(m_panels[3]->layout())->setStretch(0, 1);

    auto *grid = new QGridLayout(groupBox);
    auto *radios = new QHBoxLayout;
    for (QRadioButton *r : radioButtons()) {
        radios->addWidget(r);
        // A change of mode toggles two buttons, one off and one on; reacting to the one switched
        // on updates the panels once.
        connect(r, &QRadioButton::toggled, this, corv::ui::guarded([this](bool on) {
                    if (on)
                        RadioButton1Click();
                }));
    }
    radios->addStretch();
    grid->addLayout(radios, 0, 0);
    int height = 0;
    for (QFrame *p : m_panels) {
        grid->addWidget(p, 1, 0);
        // The row is kept as high as the tallest panel, so switching modes does not make the
        // dialog jump.
        height = qMax(height, p->sizeHint().height());
    }
    grid->setRowMinimumHeight(1, height);

    connect(btnSelTovar, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnSelTovarClick(); }));
    connect(btnSelGroup, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnSelGroupClick(); }));
    RadioButton1Click();
}

QList<QRadioButton *> TFrameNomenk::radioButtons() const
{
    return {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
}

void TFrameNomenk::RadioButton1Click()
{
    const QList<QRadioButton *> radios = radioButtons();
    for (int i = 0; i < radios.size(); ++i)
        m_panels[i]->setVisible(radios[i]->isChecked());
}

void TFrameNomenk::SetPickers(TfrmSelTovar *selTovar, TfrmSelGroup *selGroup)
{
    // Held in QPointers, which turn null if a picker is destroyed; the button handlers then fall
    // back to frmSelTovar and frmSelGroup.
    m_selTovar = selTovar;
    m_selGroup = selGroup;
}

void TFrameNomenk::PrepareNomenk(const CachedList &tovarLU, const CachedList &tovarGrLU)
{
    // The address is kept for btnSelTovarClick, so the list must outlive its use by this frame or
    // be replaced by another call.
    m_tovarLU = &tovarLU;
    // The fill routines walk the list; the lookups are shared, so their row is kept.
    auto &groups = const_cast<CachedList &>(tovarGrLU);
    auto &goods = const_cast<CachedList &>(tovarLU);
    // Both row positions are saved before filling and put back after it, so other users of the
    // shared lookups do not find their current row moved.
    const int groupRow = groups.currentRow();
    const int goodsRow = goods.currentRow();
    FillComboBox(cbGroup, groups, QStringLiteral("FULLPATH"));
    FillComboBox(cbName, goods, QStringLiteral("NAME"));
    groups.setCurrentRow(groupRow);
    goods.setCurrentRow(goodsRow);
    RadioButton1Click();
}

int TFrameNomenk::selectedTovarIndex() const
{
    // A typed name counts when it is a name of the list; otherwise no goods item is chosen.
    const QString text = cbName->currentText();
    const int current = cbName->currentIndex();
    // The current entry is tried first so that, of two goods with the same name, the one picked
    // stays chosen. A search by text would return the first of them.
    if (current >= 0 && cbName->itemText(current) == text)
        return current;
    // MatchFixedString compares whole names without regard to case: "чай" finds "Чай", but "ча"
    // gives -1.
    return cbName->findText(text, Qt::MatchFixedString);
}

NomenkChoice TFrameNomenk::choice() const
{
    NomenkChoice c;
    // With the first button checked no branch applies, and the mode keeps the default NomenkChoice
    // gives it.
    if (RadioButton2->isChecked())
        c.mode = NomenkMode::Name;
    else if (RadioButton3->isChecked())
        c.mode = NomenkMode::Group;
    else if (RadioButton4->isChecked())
        c.mode = NomenkMode::Word;
    const int tovar = selectedTovarIndex();
    // The fields below are filled whatever the mode is, so users of the result must look at the
    // mode first. A key of -1 stands for no goods item or no group.
    c.tovarId = tovar >= 0 ? cbName->itemData(tovar).toInt() : -1;
    c.tovarText = cbName->currentText();
    c.groupId = cbGroup->currentIndex() >= 0 ? cbGroup->currentData().toInt() : -1;
    c.groupText = cbGroup->currentText();
    c.includeSub = chbIncludeSub->isChecked();
    c.word = edWord->text();
    c.caseSens = chbCaseSens->isChecked();
    return c;
}

bool TFrameNomenk::NomenkReady() const
{
    return nomenkReady(choice());
}

QString TFrameNomenk::NomenkProblem() const
{
    // One text is enough because an unchosen goods item is the single reason for not being ready.
    return NomenkReady() ? QString() : QStringLiteral("Выберите товар.");
}

QString TFrameNomenk::NomenkCondition() const
{
    return nomenkCondition(choice());
}

bool TFrameNomenk::UsesWord() const
{
    return RadioButton4->isChecked();
}

QString TFrameNomenk::NomenkWord() const
{
    // Reads the word without looking at the mode; UsesWord() tells the caller whether the query
    // takes it.
    return nomenkWordPattern(edWord->text(), chbCaseSens->isChecked());
}

QString TFrameNomenk::NomenkTitle() const
{
    return nomenkTitle(choice());
}

void TFrameNomenk::btnSelTovarClick()
{
    TfrmSelTovar *picker = m_selTovar ? m_selTovar.data() : frmSelTovar;
    if (!picker)
        return;
    const int index = selectedTovarIndex();
    // The picker opens on the item now shown, or gets -1 when the text names none.
    picker->SelectedTovarId = index >= 0 ? cbName->itemData(index).toInt() : -1;
    if (m_tovarLU) {
        const int row = m_tovarLU->findRow(QStringLiteral("ID"), picker->SelectedTovarId);
        // The start group is set just when the item is found in the lookup; otherwise the picker
        // keeps its previous StartGroupId.
        if (row >= 0)
            picker->StartGroupId = m_tovarLU->valueAt(row, QStringLiteral("GR_ID")).toInt();
    }
    // Setting the index also replaces the typed text, so selectedTovarIndex() then returns this
    // entry. Cancelling leaves the former choice alone.
    if (picker->exec() == QDialog::Accepted)
        cbName->setCurrentIndex(ComboIndexOfId(cbName, picker->SelectedTovarId));
}

void TFrameNomenk::btnSelGroupClick()
{
    TfrmSelGroup *picker = m_selGroup ? m_selGroup.data() : frmSelGroup;
    if (!picker)
        return;
    // No group is passed to the picker as 0, whereas choice() reports it as -1.
    picker->SelectedGroupId = cbGroup->currentIndex() >= 0 ? cbGroup->currentData().toInt() : 0;
    if (picker->exec() == QDialog::Accepted)
        cbGroup->setCurrentIndex(ComboIndexOfId(cbGroup, picker->SelectedGroupId));
}
