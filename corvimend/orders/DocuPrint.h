#pragma once

#include "ReceiptVariables.h"

namespace corv::data {
class CachedList;
}

/**
 * What a receipt is printed from: the current order of `docu` as it stands in the editor,
 * stored or not, and the organisation row of `uchInfo` (empty texts when it has no row).
 */
ReceiptSource ReceiptSourceOf(const corv::data::CachedList &docu,
                              const corv::data::CachedList &uchInfo);
