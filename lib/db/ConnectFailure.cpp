/*
 * Sorts a database error into one of a few known causes and words a two-line Russian message for
 * it. connectFailureHeadline() asks classifyConnectFailure() for the cause and puts the database
 * name into the text for it. The classifier tests status codes, server text and the operating
 * system's error number, and the first match wins, so the order of its tests is part of the
 * result. No state is kept between calls; an unrecognised error becomes Other and gives an empty
 * headline.
 */
#include "ConnectFailure.h"

#include "core/ShortText.h"

#include <QDir>
#include <cerrno>
#include <ibase.h>

namespace corv::db {

namespace {

/** A database name inside a headline: a very long path must not fill the message. */
constexpr int NameChars = 120;

// One error can carry several codes, so a match anywhere counts: as the main code or in the list.
// Several tests below may therefore fit the same error, and their order decides between them.
bool has(const DatabaseError &e, ISC_STATUS code)
{
    return e.gdsCode() == code || e.codes().contains(long(code));
}

// A substring search in the server's message lines, for causes that the codes alone do not tell
// apart.
bool linesMention(const DatabaseError &e, QLatin1StringView text)
{
    for (const QString &line : e.serverLines())
        if (line.contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

ConnectFailure classifyConnectFailure(const DatabaseError &e)
{
    // Server errors are let in beside Connect ones because a connection can also break during
    // later work; errors of other kinds end here as Other.
    if (e.kind() != DatabaseError::Kind::Connect && e.kind() != DatabaseError::Kind::Server)
        return ConnectFailure::Other;
    if (has(e, isc_login))
        return ConnectFailure::WrongPassword;
    // Must stay before the isc_network_error test: an error with both isc_network_error and
    // isc_net_read_err is a broken connection, and the other order would report it as
    // ServerUnreachable.
    if (has(e, isc_net_read_err) || has(e, isc_net_write_err) || has(e, isc_conn_lost) ||
        has(e, isc_att_shutdown) || has(e, isc_shutdown))
        return ConnectFailure::ConnectionLost;
    if (has(e, isc_network_error))
        return ConnectFailure::ServerUnreachable;
    if (has(e, isc_bad_db_format))
        return ConnectFailure::NotADatabase;
    // Stands before the isc_io_error block, so an error with both isc_io_read_err and isc_io_error
    // is Damaged, and its osError() is not looked at.
    if (has(e, isc_db_corrupt) || has(e, isc_wrong_ods) || has(e, isc_badodsver) ||
        has(e, isc_io_read_err))
        return ConnectFailure::Damaged;
    // A read-only file: the engine attaches, then refuses to write.
    if (linesMention(e, QLatin1StringView("no permission for read-write access")))
        return ConnectFailure::NoPermission;
    if (has(e, isc_lock_timeout) || has(e, isc_lock_conflict) ||
        linesMention(e, QLatin1StringView("already opened")))
        return ConnectFailure::InUse;
    if (has(e, isc_io_error)) {
        // The system's error number is more exact than message text, so it is tried first. ENOENT
        // gives FileNotFound at once; a number not listed leaves the switch and falls through to
        // the text tests.
        switch (e.osError()) {
        case ENOENT:
        case ENOTDIR:
            return ConnectFailure::FileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return ConnectFailure::NoPermission;
        case EAGAIN:
        case EBUSY:
            return ConnectFailure::InUse;
        default:
            break;
        }
        if (linesMention(e, QLatin1StringView("No such file")))
            return ConnectFailure::FileNotFound;
        if (linesMention(e, QLatin1StringView("Permission denied")))
            return ConnectFailure::NoPermission;
        // A file cut short opens and fails at its first read of a page.
        if (linesMention(e, QLatin1StringView("during \"read\"")) ||
            linesMention(e, QLatin1StringView("File size is less than expected")))
            return ConnectFailure::Damaged;
    }
    return ConnectFailure::Other;
}

QString connectFailureHeadline(const DatabaseError &error, const QString &database)
{
    const QString name = shortenMiddle(QDir::toNativeSeparators(database), NameChars);
    // " name" / ": name" where the name is known, nothing where it is not.
    const QString spaced = name.isEmpty() ? QString() : u' ' + name;
    const QString colon = name.isEmpty() ? QString() : QStringLiteral(": ") + name;
    auto two = [](const QString &what, const QString &todo) {
        return what + QStringLiteral("\r\n") + todo;
    };
    switch (classifyConnectFailure(error)) {
    case ConnectFailure::FileNotFound:
        // The name goes in through a single arg() call, so a percent sign in a path is not taken
        // for another placeholder. With the name a.fdb the line ends in ": a.fdb."; with no name
        // just the full stop follows.
        return two(QStringLiteral("Файл базы данных не найден%1.").arg(colon),
                   QStringLiteral("Проверьте путь к базе данных в настройках программы."));
    case ConnectFailure::NotADatabase:
        return two(QStringLiteral("Файл%1 не является базой данных.").arg(spaced),
                   QStringLiteral("Укажите в настройках программы файл базы данных (*.fdb)."));
    case ConnectFailure::Damaged:
        return two(QStringLiteral("Файл базы данных%1 повреждён или создан несовместимой "
                                  "версией Firebird.")
                       .arg(spaced),
                   QStringLiteral("Восстановите базу данных из резервной копии или обратитесь "
                                  "к администратору."));
    case ConnectFailure::NoPermission:
        return two(QStringLiteral("Нет доступа к файлу базы данных%1.").arg(spaced),
                   QStringLiteral("Проверьте права на файл и его папку или обратитесь к "
                                  "администратору."));
    case ConnectFailure::ServerUnreachable:
        return two(QStringLiteral("Сервер базы данных недоступен%1.").arg(colon),
                   QStringLiteral("Проверьте, что сервер включён, имя сервера и порт указаны "
                                  "верно и сеть работает."));
    case ConnectFailure::ConnectionLost:
        return two(QStringLiteral("Соединение с базой данных%1 потеряно.").arg(spaced),
                   QStringLiteral("Последнее действие могло не сохраниться. Проверьте сеть и "
                                  "сервер базы данных, запустите программу снова и проверьте "
                                  "его."));
    // The database name is left out here: the server refused the login, so the file is not what
    // the user has to check.
    case ConnectFailure::WrongPassword:
        return two(QStringLiteral("Сервер базы данных не принял имя пользователя или пароль."),
                   QStringLiteral("Проверьте имя пользователя и пароль базы данных или "
                                  "обратитесь к администратору."));
    case ConnectFailure::InUse:
        return two(QStringLiteral("База данных%1 занята другой программой.").arg(spaced),
                   QStringLiteral("Закройте другую программу, работающую с этой базой, или "
                                  "работайте с базой через сервер."));
    case ConnectFailure::Other:
        break;
    }
    return QString();
}

} // namespace corv::db
