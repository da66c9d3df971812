// Exports customers (100 000 unless told) to a text file, empties the table and imports the
// file as the directory window does (one list, one transaction) in a process of its own,
// printing times and the import's peak memory. The reference printed here is isql-fb running
// one INSERT per row from a script in one transaction (bench_insertref is the one to meet).
// "bench_import PATH [ROWS]" keeps the database at PATH and imports ROWS customers (100 000).
#include "core/CodePage.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "directories/DirectoryExchange.h"
#include "platform/Process.h"
#include "session/CreateDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int DefaultRows = 100000;

// %1 takes the row count. Each address contains a semicolon, which is also the separator of the
// exchange file, so every row exercises the handling of a separator inside a value. The dates are
// all different and reach about the year 2223.
const char *FillCustomers = R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= %1) DO BEGIN
    INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR)
    VALUES (:I, 'Заказчик номер ' || :I, 'г. Город, ул. Улица; дом ' || :I, '+7 900 ' || :I,
            DATEADD(:I DAY TO DATE '1950-01-01'));
    I = I + 1;
  END
END)";

long peakKb()
{
    return long(corv::platform::peakMemoryKilobytes());
}

/**
 * The peak of this process image alone. getrusage() keeps the high-water mark across fork and
 * exec, so a child started by the benchmark would report at least the parent's resident size
 * at the fork (the export's list, the engine's cache); Linux's VmHWM starts afresh at exec.
 */
long ownPeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return peakKb();
}

// Shared by the export, the import and the INSERT script, so all three work with the same columns
// in the same order.
const QString Sql = QStringLiteral("SELECT ID, NAME, ADRES, PHONE, DTR FROM ZAKAZCH ORDER BY ID");

} // namespace

/**
 * The import alone, in a process of its own, so that its peak memory is the import's and not
 * the export's or the reference script's: "bench_import --import DB FILE" prints
 * "import-ms A maxrss-kb B rows C".
 */
int importOnly(const QString &path, const QString &file)
{
    corv::db::ConnectParams params;
    params.database = path;
    corv::db::Connection db;
    db.open(params);
    corv::data::CachedList list;
    list.setConnection(&db);
    list.setSql(Sql);
    list.setUpdateTable(QStringLiteral("ZAKAZCH"));
    list.open();
    QList<ExchangePart> parts{{&list, ExchangeFieldNames(list), {}, file}};
    parts[0].selected = AllFields(parts[0].fieldNames);
    QElapsedTimer t;
    t.start();
    ImportParts(db, parts, QLatin1Char(';'));
    const qint64 ms = t.elapsed();
    QTextStream(stdout) << "import-ms " << ms << " maxrss-kb " << ownPeakKb() << " rows "
                        << parts[0].count << "\n";
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--import")
        return importOnly(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("import.fdb"));
    const QString file = dir.filePath(QStringLiteral("customers.csv"));
    const int Rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : DefaultRows;
    // "100 000", as bench/run.sh looks for it.
    QString count = QString::number(Rows);
    for (qsizetype at = count.size() - 3; at > 0; at -= 3)
        count.insert(at, u' ');
    QFile::remove(path);
    CreateDatabase(path, false, QString());

    corv::db::ConnectParams params;
    params.database = path;
    QElapsedTimer t;
    qint64 exportMs = 0, importMs = 0;
    long importKb = 0;
    {
        corv::db::Connection db;
        db.open(params);
        db.execute(QStringLiteral("DELETE FROM ZAKAZCH"));
        db.execute(QString::fromUtf8(FillCustomers).arg(Rows));
        {
            corv::data::CachedList list;
            list.setConnection(&db);
            list.setSql(Sql);
            list.open();
            QList<ExchangePart> parts{{&list, ExchangeFieldNames(list), {}, file}};
            parts[0].selected = AllFields(parts[0].fieldNames);
            t.start();
            ExportParts(parts, QLatin1Char(';'));
            exportMs = t.elapsed();
        }
        db.execute(QStringLiteral("DELETE FROM ZAKAZCH"));
        // Read once, so that the engine collects the rows deleted here before the import: the
        // import reads the table first and would otherwise pay for the benchmark's own set-up
        // (the reference never reads it).
        db.select(QStringLiteral("SELECT COUNT(*) FROM ZAKAZCH"));
        db.close();
        // The import as the window does it, in a process of its own (see importOnly).
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--import"), path, file});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            qFatal("the import failed: %s", child.readAllStandardError().constData());
        const QStringList figures =
            QString::fromLocal8Bit(child.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        importMs = figures.value(1).toLongLong();
        importKb = figures.value(3).toLong();
        const int imported = figures.value(5).toInt();
        db.open(params);
        const int stored = db.select(QStringLiteral("SELECT COUNT(*) FROM ZAKAZCH"))
                               .rows.value(0)
                               .value(0)
                               .toInt();
        out << "imported rows: " << imported << ", stored: " << stored << "\n";
        // The same rows as INSERT statements for isql-fb.
        QString script =
            QStringLiteral("SET NAMES WIN1251;\nCONNECT '%1' USER 'SYSDBA';\n").arg(path);
        script += QStringLiteral("DELETE FROM ZAKAZCH;\nCOMMIT;\n");
        const corv::db::ResultSet rows = db.select(Sql);
        QString inserts;
        for (const QVariantList &r : rows.rows) {
            auto lit = [](const QVariant &v) {
                if (!v.isValid())
                    return QStringLiteral("NULL");
                QString s = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                           : v.toString();
                return QLatin1Char('\'') + s.replace(QLatin1String("'"), QLatin1String("''")) +
                       QLatin1Char('\'');
            };
            inserts += QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR) VALUES "
                                      "(%1, %2, %3, %4, %5);\n")
                           .arg(r.value(0).toString(), lit(r.value(1)), lit(r.value(2)),
                                lit(r.value(3)), lit(r.value(4)));
        }
        script += inserts + QStringLiteral("COMMIT;\n");
        QFile s(dir.filePath(QStringLiteral("insert.sql")));
        s.open(QIODevice::WriteOnly);
        s.write(corv::toCp1251(script));
        db.close();
    }

    QProcess isql;
    t.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"),
                                           dir.filePath(QStringLiteral("insert.sql"))});
    isql.waitForFinished(-1);
    const qint64 isqlMs = t.elapsed();
    out << "isql-fb exit code: " << isql.exitCode() << " " << isql.readAllStandardError() << "\n";

    {
        corv::db::Connection db;
        db.open(params);
        out << "rows after isql-fb: "
            << db.select(QStringLiteral("SELECT COUNT(*) FROM ZAKAZCH"))
                   .rows.value(0)
                   .value(0)
                   .toInt()
            << "\n";
        db.close();
    }
    out << "figure                         ms\n";
    out << QStringLiteral("%1%2\n")
               .arg(QStringLiteral("export %1 customers").arg(count), -28)
               .arg(exportMs, 6);
    out << QStringLiteral("%1%2\n")
               .arg(QStringLiteral("import %1 customers").arg(count), -28)
               .arg(importMs, 6);
    out << QStringLiteral("%1%2\n")
               .arg(QStringLiteral("isql-fb, same INSERTs"), -28)
               .arg(isqlMs, 6);
    out << "peak memory of the import " << importKb / 1024 << " MB\n";
    return 0;
}
