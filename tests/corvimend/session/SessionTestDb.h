#pragma once

#include "db/Connection.h"
#include "session/CreateDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

/** A database built once per test program from the embedded scripts, copied for each case. */
class TemplateDatabase
{
public:
    /** Builds the template; false (with a test failure message) when that fails. */
    bool create(bool demoData = false)
    {
        m_path = m_dir.filePath(QStringLiteral("template.fdb"));
        try {
            CreateDatabase(m_path, demoData, QString(), QStringLiteral("Мастерская"));
        } catch (const corv::AppError &e) {
            qWarning("%s", qPrintable(e.message()));
            return false;
        }
        return true;
    }

    /** A fresh copy of the template, private to one case. */
    QString copy(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(m_path, path))
            qFatal("cannot copy the template database");
        return path;
    }

    QString dirPath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

inline corv::db::ConnectParams localParams(const QString &path)
{
    corv::db::ConnectParams p;
    p.database = path;
    return p;
}

/** Runs statements on the database in one attachment. */
inline void execSql(const QString &path, const QStringList &statements)
{
    corv::db::Connection c;
    c.open(localParams(path));
    for (const QString &s : statements)
        c.execute(s);
    c.close();
}

inline QVariant selectValue(const QString &path, const QString &sql)
{
    corv::db::Connection c;
    c.open(localParams(path));
    const corv::db::ResultSet r = c.select(sql);
    c.close();
    return r.isEmpty() ? QVariant() : r.rows.first().value(0);
}
