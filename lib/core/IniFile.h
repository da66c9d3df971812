#pragma once

#include <QString>
#include <QStringList>

namespace corv {

/**
 * The classic sectioned settings file ("[Section]" lines and "Key=Value" lines) in the
 * Windows-1251 code page. Sections and keys are matched without regard to letter case; the
 * first occurrence wins. A missing file, section or key, or a value of the wrong form, reads
 * as the caller's default. The file's lines are kept as read so that a writer can later change
 * single values and keep comments and order.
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

    /** The file's lines without line ends, decoded from Windows-1251. */
    const QStringList &lines() const { return m_lines; }

private:
    /** Index of the section's header line, or -1. */
    int findSection(const QString &section) const;
    /** Index of the key's line within the section, or -1. */
    int findKey(const QString &section, const QString &key) const;
    static bool isSectionLine(const QString &line, QString *name);

    QString m_path;
    QStringList m_lines;
    bool m_loaded = false;
};

} // namespace corv
