/*
 * Loads and stores the channel settings of a workstation, split over two files: ordinary
 * parameters go through IniFile, the SMTP password and gateway token through a second file.
 * Reading combines both into one ChannelSettings, replacing out-of-range timeouts and unknown
 * methods or security numbers with usable values. Writing saves the INI file first and then hands
 * the two secrets to writeSecrets, which edits its file line by line as text, so other entries
 * survive. The quoting done on writing must match what QSettings undoes on reading. The overloads
 * without a secrets path use databasePasswordFilePath().
 */
#include "ChannelSettings.h"

#include "core/AppError.h"
#include "core/IniFile.h"
#include "core/SaveFile.h"
#include "db/DatabasePassword.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace corv::notify {

namespace {

const QString Section = QStringLiteral("Notify");
// The same name as Section, but looked up in the secrets file, so the two can change
// independently.
const QString SecretSection = QStringLiteral("Notify");
const QString SmtpPasswordKey = QStringLiteral("SmtpPassword");
const QString GatewayTokenKey = QStringLiteral("GatewayToken");
// Bounds both the reading and the writing loop, so the keys run from SmsHeader1 to SmsHeader5.
// Headers past the fifth are not stored.
constexpr int MaxHeaders = 5;

// Returns an empty string when the key is absent.
QString readSecret(const QSettings &file, const QString &key)
{
    const QVariant v = file.value(SecretSection + QLatin1Char('/') + key);
    // QSettings splits an unquoted value at its commas, so a hand-written a,b arrives as a list of
    // two items and is joined back to a,b here. Values from quotedValue are in quotes and are not
    // split.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

/** A value as QSettings reads it back unchanged: quoted, with its escapes. */
QByteArray quotedValue(const QString &value)
{
    QByteArray out = "\"";
    const QByteArray utf8 = value.toUtf8();
    // Going byte by byte is safe in UTF-8, because the bytes of a multi-byte character are all
    // above 0x7F and match none of the cases. For example @a"b becomes "@@a\"b".
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '@':
            // A leading @ marks a typed value for QSettings.
            out += i == 0 ? "@@" : "@";
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace

ChannelSettings readChannelSettings(const QString &iniPath, const QString &secretsPath)
{
    const IniFile ini(iniPath);
    ChannelSettings s;
    s.emailOn = ini.readBool(Section, QStringLiteral("EmailOn"), false);
    s.smsOn = ini.readBool(Section, QStringLiteral("SmsOn"), false);
    s.smtp.host = ini.readString(Section, QStringLiteral("SmtpHost"));
    s.smtp.port = ini.readInteger(Section, QStringLiteral("SmtpPort"), 587);
    const int security = ini.readInteger(Section, QStringLiteral("SmtpSecurity"), 1);
    // 0 selects None and 2 selects Ssl; a missing key or any other number falls to StartTls.
    s.smtp.security = security == 0   ? SmtpSecurity::None
                      : security == 2 ? SmtpSecurity::Ssl
                                      : SmtpSecurity::StartTls;
    s.smtp.user = ini.readString(Section, QStringLiteral("SmtpUser"));
    s.smtp.fromAddress = ini.readString(Section, QStringLiteral("SmtpFrom"));
    s.smtp.fromName = ini.readString(Section, QStringLiteral("SmtpFromName"));
    // Keeps a hand-edited value within 1 to MaxTransferSeconds: 0 or a negative number becomes 1,
    // a missing key 30.
    s.smtp.timeoutSeconds = std::clamp(ini.readInteger(Section, QStringLiteral("SmtpTimeout"), 30),
                                       1, MaxTransferSeconds);
    s.gateway.urlTemplate = ini.readString(Section, QStringLiteral("SmsUrl"));
    // Only POST, in any letter case, selects POST. Everything else, an empty value included,
    // becomes GET.
    s.gateway.method =
        ini.readString(Section, QStringLiteral("SmsMethod"), QStringLiteral("GET")).toUpper() ==
                QLatin1String("POST")
            ? QStringLiteral("POST")
            : QStringLiteral("GET");
    s.gateway.bodyTemplate = ini.readString(Section, QStringLiteral("SmsBody"));
    // Empty slots are skipped, so headers stored in slots 1 and 3 come back as a list of two and
    // are saved into slots 1 and 2 next time.
    for (int i = 1; i <= MaxHeaders; ++i) {
        const QString h = ini.readString(Section, QStringLiteral("SmsHeader%1").arg(i));
        if (!h.isEmpty())
            s.gateway.headers << h;
    }
    s.gateway.successPattern = ini.readString(Section, QStringLiteral("SmsSuccess"));
    s.gateway.timeoutSeconds = std::clamp(
        ini.readInteger(Section, QStringLiteral("SmsTimeout"), 30), 1, MaxTransferSeconds);

    const QSettings secrets(secretsPath, QSettings::IniFormat);
    s.smtp.password = readSecret(secrets, SmtpPasswordKey);
    s.gateway.token = readSecret(secrets, GatewayTokenKey);
    return s;
}

ChannelSettings readChannelSettings(const QString &iniPath)
{
    return readChannelSettings(iniPath, corv::db::databasePasswordFilePath());
}

// Reads the whole file, changes or adds the given keys in memory and replaces the file at the end.
// An unreadable existing file throws before anything is changed, since continuing would lose its
// other entries.
void writeSecrets(const QString &path, const QString &section,
                  const QList<std::pair<QString, QString>> &values)
{
    QByteArray old;
    QFile in(path);
    const bool existed = in.exists();
    if (existed) {
        if (!in.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Не удалось прочитать файл %1: %2")
                               .arg(QDir::toNativeSeparators(path), in.errorString()));
        old = in.readAll();
        in.close();
    }
    // A text ending in a line feed yields one empty last element; dropping it keeps the file from
    // growing by a blank line on each save. An absent or empty file ends up as an empty list.
    QList<QByteArray> lines = old.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Carriage returns are removed because every line is written back with a plain line feed; a CR
    // LF file is therefore converted.
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);

    const QByteArray header = "[" + section.toUtf8() + "]";
    // The section's entries are the lines from start + 1 up to, but not including, end. The first
    // header that matches regardless of case opens it, and the next line starting with a bracket
    // closes it; without one it runs to the end of the file.
    qsizetype start = -1, end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines[i].trimmed();
        if (start < 0 && t.compare(header, Qt::CaseInsensitive) == 0) {
            start = i;
        } else if (start >= 0 && t.startsWith('[')) {
            end = i;
            break;
        }
    }
    // A missing section is appended, set off by a blank line unless the file is empty or already
    // ends with one. It has no entries yet, so start + 1 equals end and the search below finds
    // nothing.
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QByteArray();
        lines << header;
        start = lines.size() - 1;
        end = lines.size();
    }
    for (const auto &[key, value] : values) {
        const QByteArray line = key.toUtf8() + "=" + quotedValue(value);
        bool found = false;
        for (qsizetype i = start + 1; i < end; ++i) {
            const qsizetype eq = lines[i].indexOf('=');
            // A line without an equals sign, or starting with one, has no name and is passed over.
            // A commented-out entry keeps its marker in the name, so it does not match the key
            // either.
            const QByteArray name = eq > 0 ? lines[i].left(eq).trimmed() : QByteArray();
            if (!name.isEmpty() && QString::fromUtf8(name).compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = line;
                found = true;
                break;
            }
        }
        if (!found) {
            // The new line goes directly before the next section's header, or at the end of the
            // file. Moving end along keeps the section's range right, so that a second new key
            // lands after the first and not in the following section.
            lines.insert(end, line);
            ++end;
        }
    }
    QByteArray text;
    for (const QByteArray &l : lines)
        text += l + "\n";

    QDir().mkpath(QFileInfo(path).absolutePath());
    if (existed) {
        // A database.conf made by hand is often readable by everyone; the secrets written into
        // it must not be (SaveFile keeps the mode of the file it replaces).
        constexpr QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Has to happen before the secrets are written, as the replacement takes over this mode.
        // If the group and other bits cannot be removed, the function throws and no secret reaches
        // the file.
        const QFileDevice::Permissions mode = QFile::permissions(path);
        if ((mode & others) && !QFile::setPermissions(path, mode & ~others))
            throw AppError(QStringLiteral("Не удалось закрыть файл паролей %1 от других "
                                          "пользователей компьютера.")
                               .arg(QDir::toNativeSeparators(path)));
    }
    if (!existed) {
        // Made empty for its owner alone first: SaveFile keeps the mode of the file it
        // replaces, so the secrets are never readable by others, not even for a moment.
        platform::OutputFile f;
        const platform::Error e = f.create(QDir::toNativeSeparators(path).toStdString(), 0600);
        if (e && e.kind != platform::Failure::Exists)
            throw AppError(writeFailureText(QStringLiteral("файл паролей"), path, e));
        f.close();
    }
    // The complete new text is written in one step, after the permissions are settled in either
    // branch above.
    writeFileSafely(path, text, QStringLiteral("файл паролей"));
}

// The two files are saved one after the other, not as a unit: if writeSecrets throws, the INI file
// already holds the new parameters. An empty password or token is written too, which clears the
// stored one.
void writeChannelSettings(const QString &iniPath, const QString &secretsPath,
                          const ChannelSettings &s)
{
    IniFile ini(iniPath);
    ini.setBool(Section, QStringLiteral("EmailOn"), s.emailOn);
    ini.setBool(Section, QStringLiteral("SmsOn"), s.smsOn);
    ini.setString(Section, QStringLiteral("SmtpHost"), s.smtp.host.trimmed());
    ini.setInteger(Section, QStringLiteral("SmtpPort"), s.smtp.port);
    ini.setInteger(Section, QStringLiteral("SmtpSecurity"), int(s.smtp.security));
    ini.setString(Section, QStringLiteral("SmtpUser"), s.smtp.user);
    ini.setString(Section, QStringLiteral("SmtpFrom"), s.smtp.fromAddress.trimmed());
    ini.setString(Section, QStringLiteral("SmtpFromName"), s.smtp.fromName);
    ini.setInteger(Section, QStringLiteral("SmtpTimeout"), s.smtp.timeoutSeconds);
    ini.setString(Section, QStringLiteral("SmsUrl"), s.gateway.urlTemplate.trimmed());
    ini.setString(Section, QStringLiteral("SmsMethod"), s.gateway.method);
    ini.setString(Section, QStringLiteral("SmsBody"), s.gateway.bodyTemplate);
    // value() gives an empty string past the end of the list, so slots left over from a longer
    // earlier list are blanked instead of coming back on the next read.
    for (int i = 1; i <= MaxHeaders; ++i)
        ini.setString(Section, QStringLiteral("SmsHeader%1").arg(i),
                      s.gateway.headers.value(i - 1));
    ini.setString(Section, QStringLiteral("SmsSuccess"), s.gateway.successPattern);
    ini.setInteger(Section, QStringLiteral("SmsTimeout"), s.gateway.timeoutSeconds);
    ini.save();
    writeSecrets(secretsPath, SecretSection,
                 {{SmtpPasswordKey, s.smtp.password}, {GatewayTokenKey, s.gateway.token}});
}

void writeChannelSettings(const QString &iniPath, const ChannelSettings &s)
{
    writeChannelSettings(iniPath, corv::db::databasePasswordFilePath(), s);
}

} // namespace corv::notify
