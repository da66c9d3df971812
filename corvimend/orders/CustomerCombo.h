#pragma once

#include "bindings/DataBindings.h"

class QAbstractItemModel;
class QComboBox;

/**
 * Binds the repair order's customer combo to ZAKAZCH_ID of `list`. The combo lists the rows of
 * `customers` through the shared `names` model (one text a customer, the key under
 * Qt::UserRole), so opening the editor never copies the customer directory. Typing filters
 * the customers by any part of their text; only a listed customer is taken, anything else
 * goes back to the order's customer when the combo loses the focus.
 */
corv::data::DataBinding *bindCustomerCombo(QComboBox *combo, corv::data::CachedList *list,
                                           corv::data::CachedList *customers,
                                           QAbstractItemModel *names);
