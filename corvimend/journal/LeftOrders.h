#pragma once

#include <QString>

namespace corv::db {
class Connection;
}

/**
 * New repair orders exist in the database from their creation; a program killed while one is
 * open leaves it behind, empty. Each new order is noted in a small file beside the settings
 * file (with the process and the database) until its editor closes, and the next start removes
 * the noted orders of processes that are gone, as long as they are still empty: no item line,
 * no service line, no write-off, nothing received and a zero total.
 */
class LeftOrders
{
public:
    /** The notes for the settings file `iniPath` ("Corvimend.ini" → "Corvimend.neworders"). */
    explicit LeftOrders(const QString &iniPath);

    void remember(const QString &database, int docuId);
    void forget(const QString &database, int docuId);
    /**
     * Deletes the empty orders left by processes that are no longer running on `database`
     * and drops their notes; returns how many orders went. Never throws: a failure leaves the
     * notes for the next start.
     */
    int removeLeftEmpty(corv::db::Connection &db, const QString &database);

    QString path() const { return m_path; }

private:
    QString m_path;
};
