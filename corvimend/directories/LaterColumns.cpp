#include "LaterColumns.h"

#include "DirectoryExchange.h"
#include "data/CachedList.h"

void LeaveOutLaterColumns(ExchangePart &part, const QStringList &later, QChar separator)
{
    if (later.isEmpty() || part.selected.isEmpty())
        return;
    std::unique_ptr<ExchangeReader> records;
    try {
        records = OpenExchangeFile(part.fileName, separator);
    } catch (...) {
        // The import itself says why the file cannot be read.
        return;
    }
    qsizetype width = -1;
    ExchangeRecord r;
    while (records->next(&r)) {
        if (width >= 0 && r.values.size() != width)
            return;
        width = r.values.size();
    }
    const qsizetype missing = part.selected.size() - width;
    if (width <= 0 || missing <= 0)
        return;
    for (qsizetype i = width; i < part.selected.size(); ++i) {
        if (!later.contains(part.fieldNames.value(part.selected[i]), Qt::CaseInsensitive))
            return;
    }
    // Left out, they are left to the table's defaults even where the table wants a value.
    if (part.list) {
        for (qsizetype i = width; i < part.selected.size(); ++i) {
            if (corv::data::Field *f = part.list->findField(part.fieldNames[part.selected[i]]))
                f->setRequired(false);
        }
    }
    part.selected.resize(width);
}
