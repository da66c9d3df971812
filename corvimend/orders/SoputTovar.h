#pragma once

#include <QDate>
#include <QList>

namespace corv::db {
class Connection;
}

/**
 * Writes off the goods that the services of a repair order consume: one stock document of
 * kind 102 in period `periodId`, dated `dateP` and based on order `docuId`, with one line per
 * consumed goods row of every service line (`uslugaIds`, a service twice is written off
 * twice). The document, its lines and its total are stored in one transaction: on any error
 * nothing is stored and the error is thrown.
 *
 * A line's SUMMA is KOLVO × CENA rounded half away from zero to kopecks; the document's
 * SUMMA is the sum of its lines' SUMMA.
 */
void SaveSoputTovar(corv::db::Connection &connection, int docuId, const QDate &dateP, int periodId,
                    const QList<int> &uslugaIds);
