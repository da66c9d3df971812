#pragma once

#include <QChar>
#include <QStringList>

struct ExchangePart;

/**
 * Columns a directory gained after exchange files were written without them (the customers'
 * e-mail and consent). When every row of the part's file lacks exactly the last chosen
 * columns, and those are all `later` ones, the import leaves them out, and the table's
 * defaults fill them. Any other file is left for the import to judge, so that a file with a
 * missing value in the middle is still refused. A file that cannot be read changes nothing.
 */
void LeaveOutLaterColumns(ExchangePart &part, const QStringList &later, QChar separator);
