#include "IniFile.h"

#include "AppError.h"
#include "CodePage.h"
#include "SaveFile.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace corv {

namespace {

enum class ReadResult { Loaded, Missing, Unreadable };

/**
 * The file is Windows-1251; an editor that saved it as UTF-8 marks that with a byte-order
 * mark, and its "п»ї" would otherwise glue itself to the first section's name.
 */
QString decodeSettingsText(const QByteArray &bytes)
{
    static const QByteArray Utf8Bom("\xEF\xBB\xBF");
    if (!bytes.startsWith(Utf8Bom))
        return fromCp1251(bytes);
    // Every mark goes: one left behind would come back as a mark after the next save.
    qsizetype start = 0;
    while (bytes.mid(start, Utf8Bom.size()) == Utf8Bom)
        start += Utf8Bom.size();
    const QByteArray rest = bytes.mid(start);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8(rest);
    return utf8.hasError() ? fromCp1251(rest) : asUtf8;
}

/** Write permission as the file's mode bits grant it; root's override does not count. */
bool modeAllowsWriting(const QString &path)
{
    const QFileDevice::Permissions p = QFile::permissions(path);
    // WriteUser is left out: Qt reports it from access(), which always says yes to root.
    return p & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
}

ReadResult readLines(const QString &path, QStringList *lines)
{
    lines->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? ReadResult::Unreadable : ReadResult::Missing;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadResult::Unreadable;
    file.close();
    const QString text = decodeSettingsText(bytes);
    // Files edited on Windows end their lines with CR LF, others with LF alone.
    *lines = text.split(QLatin1Char('\n'));
    for (QString &line : *lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines->isEmpty() && lines->constLast().isEmpty())
        lines->removeLast();
    return ReadResult::Loaded;
}

bool isSectionLine(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

/** Index of the section's header line, or -1. */
int findSection(const QStringList &lines, const QString &section)
{
    QString name;
    for (int i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines.at(i), &name) &&
            name.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

/** Index of the line after the section's last line (the next header or the end). */
int sectionEnd(const QStringList &lines, int header)
{
    int i = header + 1;
    while (i < lines.size() && !isSectionLine(lines.at(i), nullptr))
        ++i;
    return i;
}

/** Index of the key's line within the section, or -1. */
int findKey(const QStringList &lines, const QString &section, const QString &key)
{
    const int start = findSection(lines, section);
    if (start < 0)
        return -1;
    const int end = sectionEnd(lines, start);
    for (int i = start + 1; i < end; ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void applyChange(QStringList &lines, const QString &section, const QString &key,
                 const QString &value)
{
    const int keyLine = findKey(lines, section, key);
    if (keyLine >= 0) {
        // The key keeps its spelling in the file; only the value changes.
        const QString &line = lines.at(keyLine);
        lines[keyLine] =
            line.left(line.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
        return;
    }
    const QString entry = key.trimmed() + QLatin1Char('=') + value;
    const int header = findSection(lines, section);
    if (header < 0) {
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        lines.append(entry);
        return;
    }
    // After the section's last non-blank line: blank lines before the next section stay there.
    int at = sectionEnd(lines, header);
    while (at > header + 1 && lines.at(at - 1).trimmed().isEmpty())
        --at;
    lines.insert(at, entry);
}

bool spansLines(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

void checkName(const QString &section, const QString &key)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    if (s.isEmpty() || k.isEmpty() || spansLines(s) || spansLines(k) ||
        s.contains(QLatin1Char(']')) || k.contains(QLatin1Char('=')) ||
        k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')))
        throw AppError(QStringLiteral("Недопустимое имя раздела или параметра файла настроек: "
                                      "[%1] %2.")
                           .arg(section, key));
}

QString fileError(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось записать файл настроек %1: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    m_loaded = readLines(path, &m_lines) == ReadResult::Loaded;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(m_lines, section) >= 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findKey(m_lines, section, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const int i = findKey(m_lines, section, key);
    if (i < 0)
        return defaultValue;
    const QString &line = m_lines.at(i);
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key);
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::setString(const QString &section, const QString &key, const QString &value)
{
    checkName(section, key);
    if (spansLines(value))
        throw AppError(QStringLiteral("Значение параметра %1 не записано в файл настроек: "
                                      "оно не может содержать перевод строки.")
                           .arg(key.trimmed()));
    QByteArray encoded;
    char32_t bad = 0;
    if (!toCp1251(section + key + value, &encoded, &bad))
        throw AppError(QStringLiteral("Значение параметра %1 не записано в файл настроек. %2")
                           .arg(key.trimmed(), cp1251RefusalText(bad)));
    applyChange(m_lines, section, key, value);
    m_pending.append({section, key, value});
}

void IniFile::setInteger(const QString &section, const QString &key, int value)
{
    setString(section, key, QString::number(value));
}

void IniFile::setBool(const QString &section, const QString &key, bool value)
{
    setString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::save()
{
    if (m_pending.isEmpty())
        return;
    // Two programs saving at once would each write back what they read, and one's keys would
    // be lost: the read and the write happen under a lock. Where no lock can be had (a folder
    // nobody may write to, a holder that hangs) the save goes on as before.
    const QFileInfo info(m_path);
    platform::FileLock lock;
    lock.acquire(QDir::toNativeSeparators(info.absolutePath() + QStringLiteral("/.") +
                                          info.fileName() + QStringLiteral(".lock"))
                     .toStdString(),
                 3000);
    QStringList lines;
    // A file that exists but cannot be read is not replaced: its other keys would be lost.
    const ReadResult read = readLines(m_path, &lines);
    if (read == ReadResult::Unreadable)
        throw AppError(fileError(m_path, QStringLiteral("его не удалось прочитать.")));
    // A file made read-only is left alone by everybody, the administrator included.
    if (read == ReadResult::Loaded && !modeAllowsWriting(m_path))
        throw AppError(fileError(m_path, QStringLiteral("файл доступен только для чтения.")));
    for (const Change &c : std::as_const(m_pending))
        applyChange(lines, c.section, c.key, c.value);

    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");
    // Every line came from the file or passed setString(), so this cannot refuse; it would
    // throw before the file is touched anyway.
    const QByteArray bytes = toCp1251(text);

    // Written beside and renamed over only when every byte reached the disk: on a full disk
    // the old file stays whole and the message says why.
    SaveFile file(m_path, QStringLiteral("файл настроек"));
    file.openOrThrow();
    file.write(bytes);
    file.commit();

    m_lines = lines;
    m_loaded = true;
    m_pending.clear();
}

} // namespace corv
