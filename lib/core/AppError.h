#pragma once

#include <QString>
#include <exception>

namespace corv {

/** Base of every error this system raises on purpose; carries a user-facing text. */
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const { return m_message; }
    /** Name of the error's kind, shown in technical details (for example "DatabaseError"). */
    virtual QString typeName() const { return QStringLiteral("AppError"); }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace corv
