#pragma once

#include "corvimend/session/SessionTestDb.h"
#include "errors/ErrorDB.h"
#include "session/DataModule.h"
#include "support/TestSupport.h"

#include <memory>

/** The data module connected to a fresh copy of the template, and the database error window. */
struct DirectoryDb
{
    QString path;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmErrorDB> errorDB;

    explicit DirectoryDb(const QString &databasePath) : path(databasePath)
    {
        dm = std::make_unique<TDM>();
        dm->xConnection.open(localParams(path));
        dm->OpenLookups();
        errorDB = std::make_unique<TfrmErrorDB>();
    }
    ~DirectoryDb()
    {
        errorDB.reset();
        dm.reset();
    }
};

/** Values of one column of a table in the order of its codes. */
inline QStringList columnValues(const QString &path, const QString &table, const QString &column)
{
    corv::db::Connection c;
    c.open(localParams(path));
    const corv::db::ResultSet r =
        c.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(column, table));
    c.close();
    QStringList values;
    for (const QVariantList &row : r.rows)
        values << row.value(0).toString();
    return values;
}
