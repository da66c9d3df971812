/*
 * Lets the operator edit the service line on the current row of an order's service list. SetLine
 * stores the list and the order's kind and binds the widgets, so it must run before FormShow,
 * which narrows the shared service list to that kind. A service is chosen in the box or through
 * the directory button, and both ways end in the line's USLUGA_ID. closing() lifts the filter
 * again, which makes it the necessary counterpart of FormShow.
 */
#include "Usluga.h"

#include "OrderFieldNames.h"
#include "bindings/DataBindings.h"
#include "data/CachedList.h"
#include "directories/DirectoryRules.h"
#include "orders/LineCombo.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using corv::data::CachedList;
using corv::data::DataBinding;

constinit TGlobalWindow<TfrmUsluga> frmUsluga;
// The hook behind the directory button: it gets the parent widget and the order's kind and returns
// the chosen service's id, or nothing when none was chosen. It is static, so setting it once
// serves every instance of the dialog.
std::function<std::optional<int>(QWidget *, int)> TfrmUsluga::PickUsluga;

namespace {

const QString HelpTopic = QStringLiteral("_docum_pos_edit.htm");

} // namespace

TfrmUsluga::TfrmUsluga(QWidget *parent) : TLineDialog(HelpTopic, parent)
{
    setObjectName(QStringLiteral("frmUsluga"));
    setWindowTitle(QStringLiteral("Добавить услугу"));
    resize(corv::ui::scaled(425, 219));

    edNum = new QLineEdit(this);
    edNum->setObjectName(QStringLiteral("edNum"));
    edNum->setMaximumWidth(corv::ui::scaled(80));
    cbUsluga = new QComboBox(this);
    cbUsluga->setObjectName(QStringLiteral("cbUsluga"));
    cbUsluga->setMaxVisibleItems(20);
    MakeTypedLookupCombo(cbUsluga);
    sbBookUsluga = new QToolButton(this);
    sbBookUsluga->setObjectName(QStringLiteral("sbBookUsluga"));
    sbBookUsluga->setText(QStringLiteral("..."));
    sbBookUsluga->setToolTip(QStringLiteral("Справочник услуг"));
    sbBookUsluga->setAccessibleName(QStringLiteral("Справочник услуг"));
    edSumma = new QLineEdit(this);
    edSumma->setObjectName(QStringLiteral("edSumma"));
    edSumma->setMaximumWidth(corv::ui::scaled(120));
    edSumma->setAlignment(Qt::AlignRight);

    lbNum = corv::ui::buddyLabel(QStringLiteral("Номер"), edNum, this, "lbNum");
    lbUsluga = corv::ui::buddyLabel(QStringLiteral("Услуга"), cbUsluga, this, "lbUsluga");
    lbSumma = corv::ui::buddyLabel(QStringLiteral("Стоимость"), edSumma, this, "lbSumma");

    auto *uslugaRow = new QHBoxLayout;
    uslugaRow->addWidget(cbUsluga, 1);
    uslugaRow->addWidget(sbBookUsluga);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(10);
    grid->addWidget(lbNum, 0, 0);
    grid->addWidget(edNum, 0, 1, Qt::AlignLeft);
    grid->addWidget(lbUsluga, 1, 0);
    grid->addLayout(uslugaRow, 1, 1);
    grid->addWidget(lbSumma, 2, 0);
    grid->addWidget(edSumma, 2, 1, Qt::AlignLeft);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttonRow());
    // The loop links each neighbouring pair, so the Tab key passes from the service box to its
    // directory button before the price.
    const QList<QWidget *> tabOrder{edNum, cbUsluga, sbBookUsluga, edSumma, btnOk, btnCancel};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(sbBookUsluga, &QToolButton::clicked, this,
            corv::ui::guarded([this] { sbBookUslugaClick(); }));
}

TfrmUsluga::~TfrmUsluga() = default;

void TfrmUsluga::SetLine(CachedList *lines, int kindDocId, std::function<void(bool)> setModified)
{
    m_lines = lines;
    m_kindDocId = kindDocId;
    m_setModified = std::move(setModified);
    DataBinding::bind(cbUsluga, lines, UMovesField::USLUGA_ID, DM->cdsUslugaLU,
                      QStringLiteral("ID"), QStringLiteral("NAME"));
    // As these two edits hold typed text, their bindings are kept in m_typedBindings; the box
    // above is bound without being kept.
    m_typedBindings = {DataBinding::bind(edNum, lines, MovesField::NUM),
                       DataBinding::bind(edSumma, lines, UMovesField::SUMMA)};
}

void TfrmUsluga::FormShow()
{
    // Stays while the dialog is open: the box lists the services of the order's kind only.
    const int kind = m_kindDocId;
    // The kind is copied into the filter, which therefore does not refer back to this dialog.
    DM->cdsUslugaLU->setFilter([kind](const CachedList &list, int row) {
        return list.valueAt(row, QStringLiteral("KINDDOC_ID")).toInt() == kind;
    });
    // Without a hook there is no directory to open, so the button is greyed out.
    sbBookUsluga->setEnabled(static_cast<bool>(PickUsluga));
    // A new line starts at the service, the choice it cannot do without; an existing one starts at
    // its number.
    if (GL.AddingLine) {
        setWindowTitle(QStringLiteral("Добавить услугу"));
        cbUsluga->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Редактировать услугу"));
        edNum->setFocus();
    }
}

void TfrmUsluga::sbBookUslugaClick()
{
    if (!PickUsluga || !m_lines)
        return;
    const std::optional<int> id = PickUsluga(this, m_kindDocId);
    // Leaving without a choice must not even put the line into edit state.
    if (!id)
        return;
    // A line already being added or edited keeps its state and the values entered so far; edit()
    // is called only for one at rest.
    if (!lineChanging())
        m_lines->edit();
    // The price follows through the list's own reaction.
    m_lines->fieldByName(UMovesField::USLUGA_ID).setValue(*id);
}

bool TfrmUsluga::CheckFields()
{
    // A price of 0 is accepted, only a null one is missing: any value is replaced by the non-empty
    // text "0" before the test. The line's number is not required.
    const QString message = MissingFieldsMessage(
        {{m_lines->fieldByName(UMovesField::USLUGA_ID).asString(), QStringLiteral("Услуга")},
         {m_lines->fieldByName(UMovesField::SUMMA).isNull() ? QString() : QStringLiteral("0"),
          QStringLiteral("Стоимость")}});
    return warnMissing(message);
}

// Other users of the shared list would otherwise go on seeing only one kind's services. DM is
// tested first because the list is reached through it.
void TfrmUsluga::closing()
{
    if (DM)
        DM->cdsUslugaLU->setFilter(nullptr);
}
