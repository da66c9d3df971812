/*
 * Maps order status numbers to Russian names; a name's list position must equal its Status value,
 * 0 to 3.
 */
#include "OrderStatus.h"

namespace orderday {

QStringList StatusNames()
{
    return {QStringLiteral("Принят"), QStringLiteral("В работе"), QStringLiteral("Готов"),
            QStringLiteral("Выдан")};
}

QString StatusName(int status)
{
    const QStringList names = StatusNames();
    return status >= 0 && status < names.size() ? names[status] : QString();
}

} // namespace orderday
