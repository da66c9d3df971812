#pragma once

#include <QString>
#include <QStringList>

// The order's statuses (DOCU.STATUS, DOCU_STATUS.STATUS), here so that the audit log below the
// orders names them as the orders do.
namespace orderday {

enum Status { Accepted = 0, InWork = 1, Ready = 2, Issued = 3 };

/** "Принят", "В работе", "Готов", "Выдан"; empty for anything else. */
QString StatusName(int status);
/** The names in the order an order goes through them. */
QStringList StatusNames();

} // namespace orderday
