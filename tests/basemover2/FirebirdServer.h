#pragma once

#include "db/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

/**
 * A private Firebird server on a loopback port for the tests of the server connection kinds:
 * its own configuration root (FIREBIRD), lock folder and security database, in which SYSDBA
 * gets the password that the test chooses. Stopped when the object goes.
 */
class FirebirdServer
{
public:
    static QString binary() { return QStringLiteral("/usr/sbin/firebird"); }
    static QString isql() { return QStringLiteral("/usr/bin/isql-fb"); }
    /** The installed root, whose modules and messages the private root links to. */
    static QString systemRoot() { return QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"); }
    static bool available()
    {
        return QFileInfo(binary()).isExecutable() && QFileInfo(isql()).isExecutable();
    }

    ~FirebirdServer() { stop(); }

    /** Stops the server as a system shutdown would (SIGTERM, then SIGKILL). */
    void stop()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000)) {
                m_server.kill();
                m_server.waitForFinished(5000);
            }
        }
    }

    /** Starts the server; false with why() when it cannot. */
    bool start(const QString &password)
    {
        if (!m_root.isValid())
            return fail(QStringLiteral("no temporary folder"));
        QDir(m_root.path()).mkpath(QStringLiteral("lock"));
        m_port = 20000 + int(QCoreApplication::applicationPid() % 20000);
        const QDir system(systemRoot());
        for (const QString &name : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name == QLatin1String("firebird.conf") || name == QLatin1String("databases.conf"))
                continue;
            if (name == QLatin1String("intl")) {
                // Character sets are not found through a linked folder: copy its two files.
                QDir(m_root.path()).mkdir(name);
                const QDir intl(system.filePath(name));
                for (const QString &f : intl.entryList(QDir::Files))
                    QFile::copy(intl.filePath(f), m_root.filePath(name + u'/' + f));
                continue;
            }
            QFile::link(system.filePath(name), m_root.filePath(name));
        }
        QFile aliases(m_root.filePath(QStringLiteral("databases.conf")));
        if (!aliases.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write databases.conf"));
        aliases.close();
        QFile conf(m_root.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write firebird.conf"));
        conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2\nAuthServer = Srp\nUserManager = Srp\n"
                                  "WireCrypt = Enabled\n")
                       .arg(m_port)
                       .arg(m_root.filePath(QStringLiteral("security.fdb")))
                       .toUtf8());
        conf.close();

        // The security database is made by isql through the embedded engine of our root.
        QProcess isql;
        isql.setProcessEnvironment(environment());
        isql.start(FirebirdServer::isql(), {QStringLiteral("-q")});
        if (!isql.waitForStarted())
            return fail(QStringLiteral("isql-fb did not start"));
        isql.write(QStringLiteral("CREATE DATABASE '%1';\nCREATE USER SYSDBA PASSWORD '%2';\n"
                                  "COMMIT;\nQUIT;\n")
                       .arg(m_root.filePath(QStringLiteral("security.fdb")), password)
                       .toUtf8());
        isql.closeWriteChannel();
        if (!isql.waitForFinished(60000) || isql.exitCode() != 0)
            return fail(QStringLiteral("isql-fb: ") + QString::fromLocal8Bit(isql.readAll()));

        m_server.setProcessEnvironment(environment());
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(binary(), {});
        if (!m_server.waitForStarted())
            return fail(QStringLiteral("the server did not start"));
        // Ready once it takes an attachment; a wrong password proves it listens.
        QElapsedTimer t;
        t.start();
        for (int attempt = 1; t.elapsed() < 20000; ++attempt) {
            if (m_server.state() == QProcess::NotRunning)
                return fail(QStringLiteral("the server ended: ") +
                            QString::fromLocal8Bit(m_server.readAll()));
            QFile probe(m_root.filePath(QStringLiteral("probe%1.fdb").arg(attempt)));
            try {
                corv::db::ConnectParams p;
                p.database = address(probe.fileName());
                p.password = password;
                corv::db::Connection::createDatabase(p);
                return true;
            } catch (const corv::db::DatabaseError &e) {
                m_why += e.message() + u'\n';
            }
            QThread::msleep(200);
        }
        return fail(QStringLiteral("the server does not answer: ") + m_why);
    }

    QString host() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }
    QString address(const QString &path) const { return host() + u':' + path; }
    QString filePath(const QString &name) const { return m_root.filePath(name); }
    QString why() const { return m_why; }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), m_root.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), m_root.filePath(QStringLiteral("lock")));
        return env;
    }
    bool fail(const QString &why)
    {
        m_why = why;
        return false;
    }

    QTemporaryDir m_root;
    QProcess m_server;
    int m_port = 0;
    QString m_why;
};
