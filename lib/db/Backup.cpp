/*
 * Makes, checks and restores Firebird backups through the service manager. backupDatabase() writes
 * a temporary file beside the target, either by letting the local engine write it or by streaming
 * it from a server, then flushes and checks it and puts it under the asked name last.
 * restoreDatabase() builds a local database under a temporary name too and publishes it after
 * reading its version. Both talk to one Service attachment, whose answers are runs of tagged items
 * ended by isc_info_end. Temporary names carry the process id, by which removeLeftovers() later
 * tells the files of processes that are gone.
 */
#include "Backup.h"

#include "ConnectFailure.h"
#include "Isc.h"
#include "core/AppError.h"
#include "core/SaveFile.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/Process.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <algorithm>

namespace corv::db {

namespace {

using corv::AppError;

/** Where the service manager runs and the database's name there. */
struct ServiceTarget
{
    QString service;
    QString path;
};

// Splits a server name at its first colon: srv/3051:/data/a.fdb gives the service
// srv/3051:service_mgr and the path /data/a.fdb. A local name goes to the service manager of this
// machine as an absolute path.
ServiceTarget serviceTarget(const QString &database)
{
    if (!isServerDatabase(database)) {
        // In the form the Windows client can open (the same name on POSIX).
        const QString path = QFileInfo(database).absoluteFilePath();
        const std::string client = platform::clientFileName(path.toStdString());
        return {QStringLiteral("service_mgr"),
                client.empty() ? path : QString::fromStdString(client)};
    }
    const qsizetype colon = database.indexOf(u':');
    return {database.left(colon) + QStringLiteral(":service_mgr"), database.mid(colon + 1)};
}

/** A service parameter block: the attach block takes one-byte lengths, the start block two. */
class ServiceBlock
{
public:
    void tag(char t) { m_bytes.append(t); }
    void add1(char t, const QByteArray &value)
    {
        // The length has to fit its one byte: 256 would be written as 0, and the value's bytes
        // would then be read as tags.
        if (value.size() > 255)
            throw AppError(QStringLiteral("Слишком длинный параметр службы базы данных."));
        m_bytes.append(t);
        m_bytes.append(char(value.size()));
        m_bytes.append(value);
    }
    void add2(char t, const QByteArray &value)
    {
        if (value.size() > 65535)
            throw AppError(QStringLiteral("Слишком длинный параметр службы базы данных."));
        m_bytes.append(t);
        // The length goes low byte first: 300 is written as 0x2c 0x01.
        m_bytes.append(char(value.size() & 0xff));
        m_bytes.append(char((value.size() >> 8) & 0xff));
        m_bytes.append(value);
    }
    void addInt(char t, quint32 value)
    {
        // A number is always four bytes, low byte first, with no length before it.
        m_bytes.append(t);
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((value >> (8 * i)) & 0xff));
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

/** One attachment to a service manager; detached on destruction. */
class Service
{
public:
    Service(const QString &service, const ConnectParams &params)
    {
        ServiceBlock spb;
        // The two version tags open the attach block. The start blocks below have none and begin
        // with the tag of their action.
        spb.tag(char(isc_spb_version));
        spb.tag(char(isc_spb_current_version));
        // The limit of add1() counts UTF-8 bytes, not letters: 128 Cyrillic letters take 256 bytes
        // and are refused.
        spb.add1(char(isc_spb_user_name), params.user.toUtf8());
        spb.add1(char(isc_spb_password), params.password.toUtf8());
        // Database and file names of the start blocks are UTF-8.
        spb.add1(char(isc_spb_utf8_filename), QByteArray());
        ISC_STATUS_ARRAY status;
        const QByteArray name = service.toUtf8();
        // A name length of 0 tells the client library that the name ends at its null byte.
        isc_service_attach(status, 0, name.constData(), &m_handle, short(spb.bytes().size()),
                           spb.bytes().constData());
        // When this throws, the destructor does not run; a failed attach leaves no handle that
        // would need it.
        isc::check(status, DatabaseError::Kind::Connect);
    }
    ~Service()
    {
        if (m_handle) {
            // The status is not examined: a destructor has no way to report a failed detach.
            ISC_STATUS_ARRAY status;
            isc_service_detach(status, &m_handle);
        }
    }
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    void start(const ServiceBlock &request)
    {
        ISC_STATUS_ARRAY status;
        // This returns once the task is started. Its output is fetched afterwards with query(), on
        // the same attachment.
        isc_service_start(status, &m_handle, nullptr, short(request.bytes().size()),
                          request.bytes().constData());
        isc::check(status);
    }

    /** One query; the answer's items are in `answer`. */
    void query(const QByteArray &send, const QByteArray &items, QByteArray &answer)
    {
        // The answer is not resized: the caller gives it its full size beforehand and reads it up
        // to isc_info_end, not to its end. Bytes of an earlier answer may stand after that mark.
        ISC_STATUS_ARRAY status;
        isc_service_query(status, &m_handle, nullptr, short(send.size()), send.constData(),
                          short(items.size()), items.constData(), short(answer.size()),
                          answer.data());
        isc::check(status);
    }

private:
    isc_svc_handle m_handle = 0;
};

// The sizes are passed to the client library as short, whose largest value is 32767. The restore's
// send block adds three bytes to a piece of this size, and 32003 still fits.
constexpr int AnswerSize = 32000;

quint32 readInt(const char *p, int bytes)
{
    // The service sends its numbers low byte first: 0x2c 0x01 reads as 300.
    return quint32(isc_vax_integer(p, short(bytes)));
}

/** A failed write of ours, in Russian: a full disk said as such. */
AppError writeFailed(const QString &file, const platform::Error &err)
{
    return AppError(writeFailureText(QStringLiteral("файл"), file, err));
}

/** Writes all of data to the file, or throws with the system's reason (a full disk included). */
void writeAll(QFile &out, const char *data, qint64 length, const QString &file)
{
    // A short count and -1 both fail here. QFile buffers, so a full disk may show up as late as
    // the flush in backupDatabase().
    if (out.write(data, length) != length)
        throw AppError(writeFailureText(QStringLiteral("файл"), file, out));
}

/** Runs a backup of `path` on `service`, writing the stream it sends into `out`. */
void streamBackup(Service &service, const QString &path, QFile &out, const QString &file,
                  const std::function<void(qint64)> &written)
{
    ServiceBlock request;
    request.tag(char(isc_action_svc_backup));
    request.add2(char(isc_spb_dbname), path.toUtf8());
    // With this name the service sends the backup back in its answers instead of writing a file on
    // its own machine.
    request.add2(char(isc_spb_bkp_file), QByteArrayLiteral("stdout"));
    service.start(request);

    const QByteArray items(1, char(isc_info_svc_to_eof));
    QByteArray answer(AnswerSize, '\0');
    qint64 total = 0;
    for (;;) {
        service.query(QByteArray(), items, answer);
        const char *p = answer.constData();
        const char *end = p + answer.size();
        // Set by anything that shows the backup is still running. An answer that leaves it false
        // ends the loop.
        bool more = false;
        while (p < end && *p != char(isc_info_end)) {
            const char item = *p++;
            if (item == char(isc_info_svc_to_eof)) {
                // An item is a two-byte length and that many bytes of the backup. A length of 0
                // carries no data and does not ask for another round.
                const int length = int(readInt(p, 2));
                p += 2;
                if (length > 0) {
                    writeAll(out, p, length, file);
                    total += length;
                    more = true;
                }
                p += length;
            } else if (item == char(isc_info_truncated) || item == char(isc_info_data_not_ready)) {
                // The service has more to send or is not ready yet. Without this a slow server
                // would look like one that has finished, and the backup would be cut short.
                more = true;
            } else {
                throw AppError(QStringLiteral("Служба базы данных прислала непонятный ответ."));
            }
        }
        if (written)
            written(total);
        if (!more)
            return;
    }
}

/** What the engine said of a backup it wrote itself. */
struct ServiceReport
{
    TableCounts counts;
    bool finished = false;
    QStringList lines;
};

/**
 * Runs a backup of `path` that the service writes itself into `file` (the engine runs on this
 * machine), reading its verbose report: the records of each table and whether it finished.
 * `tick` runs between the service's answers, at least once a second.
 */
ServiceReport serviceBackup(Service &service, const QString &path, const QString &file,
                            const std::function<void()> &tick)
{
    ServiceBlock request;
    request.tag(char(isc_action_svc_backup));
    request.add2(char(isc_spb_dbname), path.toUtf8());
    request.add2(char(isc_spb_bkp_file), file.toUtf8());
    // Verbose makes the engine report its work line by line; the record counts and the sign of
    // completion are both taken from those lines.
    request.tag(char(isc_spb_verbose));
    service.start(request);

    // From a line such as gbak: writing data for table "ITEMS" this captures ITEMS. The next
    // pattern takes 17 from gbak: 17 records written.
    static const QRegularExpression table(QStringLiteral("writing data for table \"?([^\"]+)\"?$"));
    static const QRegularExpression records(
        QStringLiteral("^(?:gbak:)?\\s*(\\d+) records written"));
    ServiceReport report;
    // The table named last whose number of records has not come yet.
    QString current;
    QByteArray send;
    // The timeout item is followed by a four-byte number, low byte first: 1, 0, 0, 0 is one
    // second. The service then answers in that time even without a new line, which keeps tick()
    // running while a large table is written.
    send.append(char(isc_info_svc_timeout));
    for (int i = 0; i < 4; ++i)
        send.append(char(i == 0 ? 1 : 0));
    const QByteArray items(1, char(isc_info_svc_line));
    QByteArray answer(AnswerSize, '\0');
    for (;;) {
        service.query(send, items, answer);
        if (tick)
            tick();
        const char *p = answer.constData();
        const char *end = p + answer.size();
        bool more = false;
        while (p < end && *p != char(isc_info_end)) {
            const char item = *p++;
            if (item == char(isc_info_svc_line)) {
                const int length = int(readInt(p, 2));
                p += 2;
                if (length > 0) {
                    const QString line = QString::fromUtf8(p, length).trimmed();
                    report.lines << line;
                    if (const auto m = table.match(line); m.hasMatch()) {
                        current = m.captured(1).trimmed();
                    } else if (const auto n = records.match(line);
                               n.hasMatch() && !current.isEmpty()) {
                        // The count belongs to the table announced before it. Clearing the name
                        // keeps a further line of this form from being counted for the same table.
                        report.counts.append({current, n.captured(1).toLongLong()});
                        current.clear();
                    } else if (line.contains(
                                   QLatin1String("closing file, committing, and finishing"))) {
                        // Set by the engine's closing line alone. The end of the report is not
                        // enough, and backupDatabase() refuses a copy without this flag.
                        report.finished = true;
                    }
                    more = true;
                }
                p += length;
            } else if (item == char(isc_info_svc_timeout) || item == char(isc_info_truncated) ||
                       item == char(isc_info_data_not_ready)) {
                // Each of these marks means that the report is not over, so an empty line beside
                // one of them does not end the loop.
                more = true;
            } else {
                throw AppError(QStringLiteral("Служба базы данных прислала непонятный ответ."));
            }
        }
        if (!more)
            break;
    }
    // countTables() returns its counts in name order, so the ones gathered from the report are put
    // in order as well.
    std::sort(report.counts.begin(), report.counts.end());
    return report;
}

/** Restores the stream of `in` into the new database `path` on `service`. */
void streamRestore(Service &service, QFile &in, const QString &path,
                   const std::function<void(qint64)> &read = {})
{
    ServiceBlock request;
    request.tag(char(isc_action_svc_restore));
    // With this name the service asks for the backup piece by piece: an answer says how many bytes
    // it wants, and the next query carries them.
    request.add2(char(isc_spb_bkp_file), QByteArrayLiteral("stdin"));
    request.add2(char(isc_spb_dbname), path.toUtf8());
    // Create only: an existing database is refused, never replaced.
    request.addInt(char(isc_spb_options), isc_spb_res_create);
    service.start(request);

    QByteArray items;
    items.append(char(isc_info_svc_stdin));
    items.append(char(isc_info_svc_line));
    QByteArray answer(AnswerSize, '\0');
    // The number of bytes asked for in the last answer. While it is 0, the query sends nothing and
    // just collects what the service says.
    quint32 wanted = 0;
    for (;;) {
        QByteArray send;
        if (wanted > 0) {
            // One query carries at most AnswerSize bytes. If the service wants 100000, it gets
            // 32000 and says in its next answer how much it wants then.
            const QByteArray data = in.read(qMin<qint64>(wanted, AnswerSize));
            // An empty read at the end of the file is no error: a piece of length 0 is sent, which
            // tells the service that no more data follows.
            if (data.isEmpty() && !in.atEnd())
                throw AppError(QStringLiteral("Не удалось прочитать файл %1: %2")
                                   .arg(in.fileName(), in.errorString()));
            send.append(char(isc_info_svc_line));
            send.append(char(data.size() & 0xff));
            send.append(char((data.size() >> 8) & 0xff));
            send.append(data);
        }
        service.query(send, items, answer);
        if (read)
            read(in.pos());
        const char *p = answer.constData();
        const char *end = p + answer.size();
        bool more = false;
        // Each answer states its need anew. Keeping the old number would send data that was not
        // asked for.
        wanted = 0;
        while (p < end && *p != char(isc_info_end)) {
            const char item = *p++;
            if (item == char(isc_info_svc_stdin)) {
                wanted = readInt(p, 4);
                p += 4;
            } else if (item == char(isc_info_svc_line)) {
                const int length = int(readInt(p, 2));
                // The text of the line is skipped, but a line that is not empty shows that the
                // restore is still at work.
                p += 2 + length;
                if (length > 0)
                    more = true;
            } else if (item == char(isc_info_truncated) || item == char(isc_info_data_not_ready)) {
                more = true;
            } else {
                throw AppError(QStringLiteral("Служба базы данных прислала непонятный ответ."));
            }
        }
        // The restore is over when the service wants no data, has sent no text and has not marked
        // its answer as unfinished.
        if (!more && wanted == 0)
            return;
    }
}

/**
 * The tag of this run's temporary files: the process id (a leftover whose process is gone
 * belongs to a killed run) and a random part.
 */
QString runTag()
{
    // Gives a tag such as 4711-0a1b2c3d. The padding to eight hex digits matters, because
    // removeLeftovers() matches exactly that many.
    return QStringLiteral("%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

/**
 * A hidden name beside `target` that no file has yet: "." + the target's name + tag + suffix.
 * The target's own leading dots go: a name starting with ".." is read by the engine as the
 * parent folder.
 */
QString besideName(const QString &target, const QString &tag, const QString &suffix)
{
    const QFileInfo info(target);
    QString name = info.fileName();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // For /data/shop.fdb with the tag 4711-0a1b2c3d and the suffix partial this is
    // /data/.shop.fdb.4711-0a1b2c3d.partial. Staying in the target's folder means that the
    // finished file need not cross file systems to get its final name.
    const QString candidate =
        info.absolutePath() + QStringLiteral("/.") + name + u'.' + tag + u'.' + suffix;
    if (QFileInfo::exists(candidate))
        throw AppError(QStringLiteral("Файл %1 уже существует.").arg(candidate));
    return candidate;
}

/** Whether the process of that id is gone, so its temporary files are leftovers. */
bool processGone(qint64 pid)
{
    // This process is running, so its own files are no leftovers. An id of 0 is what toLongLong()
    // gives for digits too long for it, and such a file is left alone.
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    return !platform::processExists(pid);
}

/** Whether the file starts with a Firebird database header page. */
bool looksLikeDatabase(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    if (head.size() < 20 || head.at(0) != 1)
        return false;
    // The two bytes are read low byte first: 0x0c 0x80 gives 0x800c, whose top bit passes the test
    // below.
    const quint16 ods = quint16(uchar(head.at(18)) | (uchar(head.at(19)) << 8));
    return (ods & 0x8000) != 0;
}

/** Removes a file of ours, the temporary files of a failed run. */
void removeQuietly(const QString &path)
{
    // The result is ignored: this is cleanup, and on a failed run the first error is the one to
    // report.
    if (!path.isEmpty())
        QFile::remove(path);
}

/** Embedded parameters for a database this process makes for itself. */
ConnectParams localParams(const QString &path, const ConnectParams &like)
{
    ConnectParams p = like;
    p.database = path;
    return p;
}

/**
 * Restores, connects, reads the version and counts; the temporary database `probe` goes
 * after, also when the check fails.
 */
BackupOutcome checkBackup(const QString &backup, const QString &probe, const ConnectParams &like,
                          const std::function<void(qint64)> &read)
{
    BackupOutcome outcome;
    try {
        {
            // The inner block closes the file and detaches the service before the restored
            // database is opened.
            QFile in(backup);
            if (!in.open(QIODevice::ReadOnly))
                throw AppError(
                    QStringLiteral("Не удалось открыть файл %1: %2").arg(backup, in.errorString()));
            // The check uses this machine's service manager even for a backup that came from a
            // server, since the stream was saved here.
            Service service(QStringLiteral("service_mgr"), like);
            streamRestore(service, in, probe, read);
        }
        Connection connection;
        connection.open(localParams(probe, like));
        outcome.version = readDatabaseVersion(connection);
        // Counting goes through each table of the restored copy, so the check also covers reading
        // the rows and not just opening the database.
        outcome.counts = countTables(connection);
        connection.close();
    } catch (...) {
        // Unwinding has already destroyed the service and the connection when this handler runs,
        // so the file is removed after them.
        removeQuietly(probe);
        throw;
    }
    removeQuietly(probe);
    return outcome;
}

} // namespace

bool isServerDatabase(const QString &database)
{
    const qsizetype colon = database.indexOf(u':');
    // No colon at all, or nothing before it, leaves no host name.
    if (colon <= 0)
        return false;
    const QString host = database.left(colon);
    if (host.startsWith(u'/') || host.startsWith(u'.'))
        return false;
    // "C:\base.fdb", "C:/base.fdb": a Windows drive, not a server of one letter.
    if (colon == 1 && host.at(0).isLetter() &&
        (database.mid(2, 1) == u"\\" || database.mid(2, 1) == u"/"))
        return false;
    // "host" or "host/port"; a relative path "dir/file:x" has more than a port after the slash.
    const qsizetype slash = host.indexOf(u'/');
    if (slash < 0)
        return true;
    // The port may be given as a number or as a service name such as gds_db.
    static const QRegularExpression port(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return slash > 0 && port.match(host.mid(slash + 1)).hasMatch();
}

QString readDatabaseVersion(Connection &connection)
{
    ResultSet rs;
    try {
        rs = connection.executeProcedure(QStringLiteral("P_VERSION"));
    } catch (const AppError &e) {
        throw AppError(QStringLiteral("База данных не сообщает свою версию (P_VERSION).\n") +
                       e.message());
    }
    if (rs.rows.isEmpty())
        throw AppError(QStringLiteral("База данных не сообщает свою версию (P_VERSION)."));
    // The text can come out empty. restoreDatabase() treats that as a failed restore.
    return rs.value(0, QStringLiteral("VER_NAME")).toString().trimmed();
}

TableCounts countTables(Connection &connection)
{
    // Names are trimmed because the system table pads them with blanks. The conditions leave out
    // system tables and views, and a null system flag counts as a user table.
    const ResultSet tables = connection.select(
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                       "ORDER BY RDB$RELATION_NAME"));
    TableCounts counts;
    for (const QVariantList &row : tables.rows) {
        const QString name = row.value(0).toString();
        // Quoting keeps names with small letters or blanks usable. Each table costs one full
        // count, so the time grows with the data.
        const ResultSet n =
            connection.select(QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(name));
        counts.append({name, n.rows.value(0).value(0).toLongLong()});
    }
    return counts;
}

QString backupFileName(const QString &database, const QString &version, const QDateTime &when)
{
    QString base = database;
    if (isServerDatabase(base))
        base = base.mid(base.indexOf(u':') + 1);
    // The folder and the last suffix go: srv:/data/shop.old.fdb leaves shop.old. With version 1.4
    // the name then starts with shop.old_1.4_ and goes on with the time; a blank version is
    // written as 0.
    base = QFileInfo(QDir::fromNativeSeparators(base)).completeBaseName();
    QString name =
        QStringLiteral("%1_%2_%3.fbk")
            .arg(base, version.trimmed().isEmpty() ? QStringLiteral("0") : version.trimmed(),
                 when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    // Characters that Windows does not allow in a file name, and white space, become underscores.
    // A version of 1.4 beta is written as 1.4_beta.
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\s\\x00-\\x1f]"));
    name.replace(unsafe, QStringLiteral("_"));
    return name;
}

namespace {

/**
 * The reason of a failed backup or restore for the operator: a full disk and a database
 * that another program holds are said in Russian, the engine's own text kept below.
 */
QString reason(const AppError &e, const QString &folder)
{
    // A message that already opens with the full disk is returned as it is, so that this is not
    // said twice.
    if (e.message().startsWith(QLatin1String("На диске нет места")))
        return e.message();
    const auto *db = dynamic_cast<const DatabaseError *>(&e);
    // A folder of no name would stand for the working directory: nothing is known of it.
    const QStorageInfo disk = folder.isEmpty() ? QStorageInfo() : QStorageInfo(folder);
    // One of the three signs is enough. Free space counts only when the folder is known; a restore
    // on a server passes an empty one, and the disk of this machine then says nothing.
    const bool full = (db && db->osError() != 0 &&
                       platform::systemError(db->osError()).kind == platform::Failure::NoSpace) ||
                      e.message().contains(QLatin1String("No space left on device")) ||
                      (disk.isValid() && disk.bytesAvailable() < 64 * 1024);
    if (full)
        return QStringLiteral("На диске нет места: %1.\n").arg(QDir::toNativeSeparators(folder)) +
               e.message();
    if (!db)
        return e.message();
    if (classifyConnectFailure(*db) == ConnectFailure::InUse)
        return QStringLiteral("База данных открыта другой программой: копию делает только "
                              "программа, в которой она открыта (в Корвименде - «Резервная "
                              "копия базы данных...»), или сделайте её, когда программа "
                              "закрыта.\n") +
               e.message();
    return e.message();
}

void report(const Progress &progress, int permille, const QString &stage)
{
    // The callback may be empty. The bounds keep an estimate from leaving the range of 0 to 1000.
    if (progress)
        progress(qBound(0, permille, 1000), stage);
}

} // namespace

qint64 databaseBytes(Connection &connection)
{
    // The database reports its own size here, so this also works on a server, whose file cannot be
    // measured from this machine. backupDatabase() can take the result as expectedBytes.
    const ResultSet rs =
        connection.select(QStringLiteral("SELECT MON$PAGES * MON$PAGE_SIZE FROM MON$DATABASE"));
    return rs.rows.isEmpty() ? 0 : rs.rows.first().first().toLongLong();
}

QStringList removeLeftovers(const QString &folder)
{
    // Matches the names that besideName() and runTag() build, such as
    // .shop.fdb.4711-0a1b2c3d.partial, and captures the process id. Other hidden files in the
    // folder do not fit the pattern.
    static const QRegularExpression ours(
        QStringLiteral("^\\..+\\.(\\d+)-[0-9a-f]{8}\\.(partial|check\\.fdb|restoring)$"));
    QStringList removed;
    const QDir dir(folder);
    // The names start with a dot, so the hidden files have to be asked for.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = ours.match(name);
        // The tests run from left to right: a file is deleted after its name fits and its process
        // is found gone, and it is listed when the deletion worked.
        if (m.hasMatch() && processGone(m.captured(1).toLongLong()) &&
            QFile::remove(dir.filePath(name)))
            removed << name;
    }
    return removed;
}

BackupOutcome backupDatabase(const ConnectParams &source, const QString &file,
                             const Progress &progress, qint64 expectedBytes, BackupCheck check)
{
    if (file.trimmed().isEmpty())
        throw AppError(QStringLiteral("Не указан файл резервной копии."));
    const QFileInfo target(file);
    const QString failed =
        QStringLiteral("Не удалось сделать резервную копию базы данных %1.\n").arg(source.database);
    if (!isServerDatabase(source.database)) {
        const QFileInfo db(source.database);
        if (!db.isFile())
            throw AppError(failed + QStringLiteral("Файл базы данных не найден."));
        // Canonical paths resolve symbolic links, so a link that leads to the database is
        // recognised as the same file.
        if (target.exists() && db.canonicalFilePath() == target.canonicalFilePath())
            throw AppError(failed +
                           QStringLiteral("Файл резервной копии совпадает с файлом базы данных."));
        // Without a size from the caller, the database file's own size serves as the estimate for
        // the progress.
        if (expectedBytes <= 0)
            expectedBytes = db.size();
    }
    if (target.isDir())
        throw AppError(failed + QStringLiteral("%1 - это папка, а не файл.").arg(file));
    // This protects any database under the target's name, not just the one being copied, which was
    // compared above.
    if (target.exists() && looksLikeDatabase(file))
        throw AppError(failed + QStringLiteral("Файл %1 - это база данных; она не "
                                               "перезаписывается резервной копией.")
                                    .arg(file));
    if (!target.absoluteDir().exists())
        throw AppError(failed + QStringLiteral("Папка %1 не существует.")
                                    .arg(QDir::toNativeSeparators(target.absolutePath())));

    // A leftover can be as large as a whole database, so it goes before this run needs the space.
    removeLeftovers(target.absolutePath());
    const QString tag = runTag();
    const QString partial = besideName(file, tag, QStringLiteral("partial"));
    const QString probe = besideName(file, tag, QStringLiteral("check.fdb"));
    const QString copying = QStringLiteral("Создание резервной копии...");
    const QString checking = QStringLiteral("Проверка резервной копии...");
    const bool local = !isServerDatabase(source.database);
    ServiceReport serviceReport;
    BackupOutcome outcome;
    try {
        report(progress, 0, copying);
        {
            // NewOnly makes the open fail if something took the name after besideName() looked.
            QFile out(partial);
            // Every customer's data is in it: no wider access than the database file has.
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup))
                throw AppError(QStringLiteral("Не удалось создать файл %1: %2")
                                   .arg(partial, out.errorString()));
            const ServiceTarget where = serviceTarget(source.database);
            Service service(where.service, source);
            // The backup is smaller than the database; a checking restore takes the other half.
            const int share = local && check == BackupCheck::Read ? 980 : 500;
            // With 1000 MB expected and a share of 500, 600 MB copied shows 300. The value stops
            // ten short of the share, here at 490, if the copy outgrows the estimate, and stays 0
            // when there is none.
            auto copied = [&](qint64 bytes) {
                report(progress,
                       expectedBytes > 0
                           ? int(qMin<qint64>(bytes * share / expectedBytes, share - 10))
                           : 0,
                       copying);
            };
            if (local) {
                // The engine writes the file itself, into the file made here with our rights.
                out.close();
                // The data does not pass through this process, so progress is read from the size
                // of the growing file.
                serviceReport = serviceBackup(service, where.path, partial,
                                              [&] { copied(QFileInfo(partial).size()); });
                // The error carries the last five lines of the report, where the engine usually
                // says why it stopped.
                if (!serviceReport.finished)
                    throw AppError(
                        QStringLiteral("Служба базы данных не закончила копию:\n") +
                        serviceReport.lines.mid(qMax(0, int(serviceReport.lines.size()) - 5))
                            .join(u'\n'));
                // Reopened to get a descriptor for the flush below. ReadWrite keeps what the
                // engine wrote; WriteOnly alone would empty the file.
                if (!out.open(QIODevice::ReadWrite))
                    throw AppError(QStringLiteral("Не удалось открыть файл %1: %2")
                                       .arg(partial, out.errorString()));
            } else {
                streamBackup(service, where.path, out, partial, copied);
            }
            // QFile's buffer has to go out first: flushing the descriptor cannot reach bytes that
            // are still held in it.
            if (!out.flush())
                throw AppError(writeFailureText(QStringLiteral("файл"), partial, out));
            if (const platform::Error err = platform::flushDescriptor(out.handle()))
                throw writeFailed(partial, err);
            out.close();
        }
        // This lighter check exists for local databases alone: the version comes from the source
        // and the counts from the engine's report. A copy from a server is restored for the check
        // whatever was asked.
        if (local && check == BackupCheck::Read) {
            report(progress, 990, checking);
            Connection connection;
            connection.open(source);
            outcome.version = readDatabaseVersion(connection);
            connection.close();
            outcome.counts = serviceReport.counts;
        } else {
            // The probe belongs to the engine on this machine, so the user is set to SYSDBA for
            // it; the other parameters stay those of the source.
            ConnectParams embedded = source;
            embedded.user = QStringLiteral("SYSDBA");
            const qint64 size = QFileInfo(partial).size();
            report(progress, 500, checking);
            outcome = checkBackup(partial, probe, embedded, [&](qint64 read) {
                // The check covers 500 to 990: with half of the file read it shows 745. The test
                // for size avoids a division by zero.
                report(progress, 500 + int(size > 0 ? read * 490 / size : 0), checking);
            });
        }
        // An earlier backup of the name is replaced only by a checked one.
        replaceFile(partial, target.absoluteFilePath());
        report(progress, 1000, checking);
    } catch (const AppError &e) {
        removeQuietly(probe);
        removeQuietly(partial);
        throw AppError(failed + reason(e, target.absolutePath()));
    } catch (...) {
        // Errors of other types leave no temporary files either, but pass on unchanged, without
        // the added text.
        removeQuietly(probe);
        removeQuietly(partial);
        throw;
    }
    // Set last because checkBackup() replaces the whole outcome, and a name stored earlier would
    // be lost.
    outcome.file = target.absoluteFilePath();
    return outcome;
}

QString restoreDatabase(const QString &file, const ConnectParams &target, const Progress &progress)
{
    const QString failed = QStringLiteral("Не удалось восстановить базу данных %1 из копии %2.\n")
                               .arg(target.database, file);
    if (target.database.trimmed().isEmpty())
        throw AppError(failed + QStringLiteral("Не указан файл новой базы данных."));
    if (!QFileInfo(file).isFile())
        throw AppError(failed + QStringLiteral("Файл резервной копии не найден."));

    // A local database is built under a temporary name and renamed at the end. On a server the
    // restore goes straight to the final name, so building stays empty and failures need a
    // different cleanup.
    const bool server = isServerDatabase(target.database);
    QString building;
    ConnectParams params = target;
    if (!server) {
        const QFileInfo info(target.database);
        if (info.exists())
            throw AppError(failed + QStringLiteral("Файл %1 уже существует. Существующая база "
                                                   "данных не перезаписывается: укажите имя "
                                                   "нового файла.")
                                        .arg(target.database));
        if (!info.absoluteDir().exists())
            throw AppError(failed + QStringLiteral("Папка %1 не существует.")
                                        .arg(QDir::toNativeSeparators(info.absolutePath())));
        removeLeftovers(info.absolutePath());
        building = besideName(target.database, runTag(), QStringLiteral("restoring"));
        // From here on the service and the connection work with the temporary name; target keeps
        // the final one.
        params.database = building;
    }

    QString version;
    bool created = false;
    try {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw AppError(
                QStringLiteral("Не удалось открыть файл %1: %2").arg(file, in.errorString()));
        const qint64 size = in.size();
        const QString restoring = QStringLiteral("Восстановление базы данных...");
        report(progress, 0, restoring);
        {
            // The block detaches the service before the new database is opened for the check.
            const ServiceTarget where = serviceTarget(params.database);
            Service service(where.service, params);
            streamRestore(service, in, where.path, [&](qint64 read) {
                // Reading the file fills 0 to 980; the rest is left for the version check and the
                // final name.
                report(progress, size > 0 ? int(read * 980 / size) : 0, restoring);
            });
        }
        // Set after the restore has returned. If the service refused because the database already
        // exists on the server, this stays false, and the handler below does not drop a database
        // that this run did not make.
        created = true;
        Connection connection;
        connection.open(params);
        version = readDatabaseVersion(connection);
        connection.close();
        if (version.isEmpty())
            throw AppError(QStringLiteral("Восстановленная база данных не сообщает свою версию."));
        // Never over a file that appeared under the name meanwhile.
        if (!server)
            publish(building, QFileInfo(target.database).absoluteFilePath());
    } catch (const AppError &e) {
        if (!server) {
            removeQuietly(building);
        } else if (created) {
            // Made by this run and failed its check: it goes, so that nobody works in it.
            try {
                // A new connection is opened for the drop, as the one in the try block is gone by
                // now. If dropping fails too, that error is swallowed and the first one is
                // reported.
                Connection connection;
                connection.open(params);
                connection.dropDatabase();
            } catch (const AppError &) {
            }
        }
        throw AppError(failed +
                       reason(e, server ? QString() : QFileInfo(target.database).absolutePath()));
    }
    report(progress, 1000, QStringLiteral("Восстановление базы данных..."));
    return version;
}

} // namespace corv::db
