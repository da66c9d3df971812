#pragma once

#include <QString>
#include <QStringList>

namespace corv {

/**
 * The classic sectioned settings file ("[Section]" lines and "Key=Value" lines) in the
 * Windows-1251 code page. Sections and keys are matched without regard to letter case; the
 * first occurrence wins. A missing file, section or key, or a value of the wrong form, reads
 * as the caller's default.
 *
 * Every access opens the file, reads or writes it and closes it again: the constructor reads,
 * save() re-reads the file, applies the values set since and replaces the file in one rename.
 * Writing keeps every other line (sections, keys, comments, blank lines) and their order; the
 * file is written with CR LF line ends.
 */
class IniFile
{
public:
    /** Reads the file at once; an unreadable or missing file reads as empty. */
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }
    /** Whether the file existed and could be read. */
    bool isLoaded() const { return m_loaded; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;

    /** The value after the equals sign, spaces around it removed. */
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    /** A decimal integer; anything else (empty, letters, out of range) gives the default. */
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    /** An integer: true for any value other than 0; the default for a value of wrong form. */
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    /**
     * Sets a value for the next save(); the readers see it at once. A changed key keeps its
     * line, a new key goes to the end of its section, a new section to the end of the file.
     * Throws AppError, changing nothing, for a value that Windows-1251 cannot hold or that
     * spans lines, and for a section or key name that the format cannot hold.
     */
    void setString(const QString &section, const QString &key, const QString &value);
    void setInteger(const QString &section, const QString &key, int value);
    /** Written as "1" or "0". */
    void setBool(const QString &section, const QString &key, bool value);

    /** Whether values were set since the last save. */
    bool hasPendingChanges() const { return !m_pending.isEmpty(); }

    /**
     * Writes the values set since the last save. The file is read again first, so keys that
     * another program changed meanwhile are kept; the new text goes to a temporary file in the
     * same folder, is flushed to disk and then renamed over the old file, which therefore is
     * either the old or the new one, never a half-written one. Throws AppError when the file
     * cannot be read or written; the file is unchanged then and the values stay pending.
     */
    void save();

    /** The file's lines without line ends, decoded from Windows-1251. */
    const QStringList &lines() const { return m_lines; }

private:
    struct Change
    {
        QString section;
        QString key;
        QString value;
    };

    QString m_path;
    QStringList m_lines;
    QList<Change> m_pending;
    bool m_loaded = false;
};

} // namespace corv
