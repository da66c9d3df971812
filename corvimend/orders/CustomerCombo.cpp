#include "CustomerCombo.h"

#include "OrderFieldNames.h"
#include "ui/Guarded.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>

using corv::data::CachedList;
using corv::data::DataBinding;
using corv::ui::guarded;

namespace {

class CustomerComboBinding final : public DataBinding
{
public:
    CustomerComboBinding(QComboBox *combo, CachedList *list, CachedList *customers,
                         QAbstractItemModel *names)
        : DataBinding(combo, list, DocuField::ZAKAZCH_ID), m_combo(combo), m_customers(customers)
    {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Sized by its minimum contents: measuring every customer's text takes long.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_updating = true;
        combo->setModel(names);
        m_updating = false;
        if (auto *view = qobject_cast<QListView *>(combo->view()))
            view->setUniformItemSizes(true);
        auto *completer = new QCompleter(names, combo);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setMaxVisibleItems(15);
        if (auto *popup = qobject_cast<QListView *>(completer->popup()))
            popup->setUniformItemSizes(true);
        combo->setCompleter(completer);

        // A row chosen in the list or among the filtered ones (the combo maps the latter).
        connect(combo, &QComboBox::activated, this, guarded([this](int index) {
                    if (m_updating || index < 0 || !m_watched)
                        return;
                    const QVariant id = m_combo->itemData(index);
                    m_pending = false;
                    if (id == m_watched->value())
                        return;
                    write([&] { m_watched->setValue(id); });
                }));
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (!m_updating)
                m_pending = true;
        });
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                guarded([this] { commit(); }));
        // New rows of the customers (a directory reopened them): the order's customer again.
        connect(customers, &CachedList::reset, this, guarded([this] { refresh(); }));
    }

protected:
    void show() override
    {
        int index = -1;
        if (hasRow() && m_customers && m_customers->isOpen()) {
            const QVariant id = m_watched->value();
            if (id.isValid())
                index = m_customers->findRow(QStringLiteral("ID"), id);
        }
        m_combo->setCurrentIndex(index < m_combo->count() ? index : -1);
        if (m_combo->currentIndex() < 0)
            m_combo->setEditText(QString());
    }

    void save() override
    {
        // Typed text: the customer it names, else the order's customer comes back. The
        // customers still to come are looked through too; their coming may change the text.
        const QString typed = m_combo->currentText();
        if (m_customers && m_customers->isFetching())
            m_customers->fetchAll();
        const int index = m_combo->findText(typed, Qt::MatchFixedString);
        const QVariant id = index >= 0 ? m_combo->itemData(index) : QVariant();
        if (id.isValid() && id != m_watched->value()) {
            write([&] { m_watched->setValue(id); });
            return;
        }
        refresh();
    }

    void applyReadOnly(bool readOnly) override { m_combo->setEnabled(!readOnly); }

private:
    QComboBox *m_combo;
    QPointer<CachedList> m_customers;
};

} // namespace

DataBinding *bindCustomerCombo(QComboBox *combo, CachedList *list, CachedList *customers,
                               QAbstractItemModel *names)
{
    // The combo holds one binding, as DataBinding::bind() has it.
    qDeleteAll(combo->findChildren<DataBinding *>(Qt::FindDirectChildrenOnly));
    auto *b = new CustomerComboBinding(combo, list, customers, names);
    b->refresh();
    return b;
}
