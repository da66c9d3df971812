#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

namespace corv::notify {

/** The longest a transfer may take: well inside the outbox's claim lease, so that no other
 *  workstation takes a message back while it is still being sent. */
constexpr int MaxTransferSeconds = 300;

/** How the SMTP connection is protected. */
enum class SmtpSecurity { None = 0, StartTls = 1, Ssl = 2 };

/** An SMTP server. `password` is a secret: it comes from database.conf only. */
struct SmtpSettings
{
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user;
    QString password;
    QString fromAddress;
    QString fromName;
    int timeoutSeconds = 30;

    bool isConfigured() const { return !host.trimmed().isEmpty() && !fromAddress.isEmpty(); }
};

/**
 * An HTTP SMS gateway. In the URL, the body and the headers {Телефон}, {Текст} and {Токен}
 * stand for the recipient, the message and the secret `token`. In the URL they are
 * percent-encoded; in the body they are JSON-escaped when a header says
 * "Content-Type: ...json...", otherwise percent-encoded (a form); in a header they go as they
 * are. A message is taken when the answer is HTTP 2xx and, if `successPattern` is given, the
 * answer's body matches it (a regular expression).
 */
struct GatewaySettings
{
    QString urlTemplate;
    QString method = QStringLiteral("GET"); // or POST
    QString bodyTemplate;
    QStringList headers; // "Name: value"
    QString successPattern;
    QString token;
    int timeoutSeconds = 30;

    bool isConfigured() const { return !urlTemplate.trimmed().isEmpty(); }
    bool bodyIsJson() const;
};

/** What one transfer came to. */
struct SendResult
{
    bool ok = false;
    /** A refusal that another try will not change (a 5xx SMTP reply, HTTP 4xx, a bad
     *  recipient): the message fails at once. */
    bool permanent = false;
    /** In Russian; the library's or the server's own text after it. Never holds a secret. */
    QString error;
};

/**
 * Blocking transfers through libcurl, bounded by the settings' time-out; to be run off the GUI
 * thread. Setting `*abort` (when given) ends a running transfer within a fraction of a second.
 */
SendResult sendMail(const SmtpSettings &smtp, const QString &to, const QString &subject,
                    const QString &body, const std::atomic_bool *abort = nullptr);
SendResult sendSms(const GatewaySettings &gateway, const QString &phone, const QString &text,
                   const std::atomic_bool *abort = nullptr);

/** The phone as gateways take it: digits with the country code, "8 (912) 345-67-89" and
 *  "9123456789" as "79123456789"; empty when it is not a phone number. */
QString normalizedPhone(const QString &phone);

/** The request a gateway gets for a message (for the sender and the tests). */
struct GatewayRequest
{
    QString url;
    QByteArray body;
    QStringList headers;
};
GatewayRequest gatewayRequest(const GatewaySettings &gateway, const QString &phone,
                              const QString &text);

/** `text` with every secret of `secrets` (non-empty ones) replaced by "***". */
QString withoutSecrets(QString text, const QStringList &secrets);

} // namespace corv::notify
