/*
 * Sends one e-mail over SMTP or one SMS through an HTTP gateway, each as a single blocking libcurl
 * transfer. Both senders go the same way: they check the settings and the recipient, set up an
 * Easy handle with the shared time-out and abort options, run the transfer and turn its outcome
 * into a SendResult. The permanent flag separates refusals from failures worth another try. Error
 * results are built by failure(), which masks the password or token through withoutSecrets(). For
 * an SMS, gatewayRequest() fills the templates, encoding the values differently for the URL, the
 * body and the headers.
 */
#include "Transport.h"

#include "Mime.h"
#include "NotifyTemplate.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <curl/curl.h>
#include <mutex>

namespace corv::notify {

namespace {

void initCurl()
{
    // curl_global_init has to finish before the first handle is made; call_once keeps that true
    // when several threads send at the same moment.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/** A transfer's handle with the options every transfer shares. */
class Easy
{
public:
    // Callers test get() for null before setting options. libcurl keeps the addresses of this
    // object and of m_error, so the object must stay in place until the transfer ends.
    Easy(int timeoutSeconds, const std::atomic_bool *abort) : m_abort(abort)
    {
        initCurl();
        m_curl = curl_easy_init();
        // libcurl may fail without writing a message; the empty string then lets libraryText()
        // fall back to the general text.
        m_error[0] = 0;
        if (!m_curl)
            return;
        // No signals: the transfers run on a worker thread.
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
        // libcurl reads a total time-out of 0 as no limit, so the lower bound matters too: 0
        // becomes 1 second, 30 stays, 900 becomes 300.
        const long timeout = std::clamp(timeoutSeconds, 1, MaxTransferSeconds);
        curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, timeout);
        curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, timeout);
        // The progress callback runs only with NOPROGRESS off; without it the abort flag would go
        // unnoticed during a transfer.
        curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &Easy::progress);
        curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    }
    ~Easy()
    {
        if (m_curl)
            curl_easy_cleanup(m_curl);
    }
    // A copy would clean up the same handle twice.
    Easy(const Easy &) = delete;
    Easy &operator=(const Easy &) = delete;

    CURL *get() const { return m_curl; }

    /** Why a transfer failed, in Russian, with the library's own words after it. */
    QString errorText(CURLcode code) const
    {
        // Both arguments go in with one arg() call, so a percent sign in the library's text is not
        // taken for a placeholder.
        return QStringLiteral("%1 (%2)").arg(reason(code), libraryText(code));
    }
    QString libraryText(CURLcode code) const
    {
        const QString own = QString::fromUtf8(m_error).trimmed();
        return own.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : own;
    }
    // The last reply code received, an HTTP status or an SMTP reply; 0 when the server sent none.
    long responseCode() const
    {
        long code = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
    bool aborted() const { return m_abort && m_abort->load(); }

private:
    static QString reason(CURLcode code)
    {
        switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("сервер не найден");
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("нет соединения с сервером");
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("сервер не ответил вовремя");
        case CURLE_LOGIN_DENIED:
            return QStringLiteral("сервер не принял имя пользователя или пароль");
        case CURLE_USE_SSL_FAILED:
            return QStringLiteral("сервер не поддерживает защищённое соединение");
        case CURLE_PEER_FAILED_VERIFICATION:
            return QStringLiteral("сертификат сервера не прошёл проверку");
        case CURLE_SSL_CONNECT_ERROR:
            return QStringLiteral("защищённое соединение не установлено");
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return QStringLiteral("соединение с сервером прервано");
        default:
            return QStringLiteral("ошибка передачи");
        }
    }

    // A non-zero return makes libcurl end the transfer with an error; the senders then ask
    // aborted() to tell this from a network failure.
    static int progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Easy *>(self)->aborted() ? 1 : 0;
    }

    CURL *m_curl = nullptr;
    // May be null, for a transfer that cannot be cancelled; otherwise the flag must outlive the
    // transfer.
    const std::atomic_bool *m_abort;
    char m_error[CURL_ERROR_SIZE];
};

struct Upload
{
    QByteArray data;
    qsizetype pos = 0;
};

// Hands out the next piece and moves pos on. With 100000 bytes and a 65536-byte buffer the calls
// return 65536, 34464 and then 0, which tells libcurl that the message is complete.
size_t readUpload(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *u = static_cast<Upload *>(userdata);
    const size_t n = std::min<size_t>(size * count, size_t(u->data.size() - u->pos));
    memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

size_t writeResponse(char *data, size_t size, size_t count, void *userdata)
{
    auto *body = static_cast<QByteArray *>(userdata);
    // A gateway's answer is short; keep the first 64 KB, which the pattern is matched on.
    const size_t n = size * count;
    // With 65000 bytes stored, a piece of 1000 adds only 536.
    if (body->size() < 65536)
        body->append(data, qsizetype(std::min<size_t>(n, size_t(65536 - body->size()))));
    // The full length is reported even when part was dropped: libcurl treats a smaller number as a
    // write error and ends the transfer.
    return n;
}

// Masking is applied to the joined text, since a server's answer or a library message may repeat
// the secret.
SendResult failure(const QString &headline, const QString &detail, bool permanent,
                   const QStringList &secrets)
{
    SendResult r;
    r.permanent = permanent;
    r.error = withoutSecrets(detail.isEmpty() ? headline : headline + QStringLiteral(": ") + detail,
                             secrets);
    return r;
}

const QString Aborted = QStringLiteral("Отправка прервана: программа закрывается");

} // namespace

QString withoutSecrets(QString text, const QStringList &secrets)
{
    for (const QString &s : secrets) {
        // Replacing an empty string would put asterisks between all the characters.
        if (s.isEmpty())
            continue;
        text.replace(s, QStringLiteral("***"));
        // The secret as it travels in a URL, too.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(s));
        // A secret of plain letters and digits encodes to itself and is already replaced; one such
        // as a+b must also be found as a%2Bb.
        if (encoded != s)
            text.replace(encoded, QStringLiteral("***"));
    }
    return text;
}

QString normalizedPhone(const QString &phone)
{
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    // The leading 8 is the Russian trunk prefix and gives way to the country code, but only at 11
    // digits. Ten digits are completed with 7 only when they start with 9; other numbers stay as
    // typed.
    if (digits.size() == 11 && digits.startsWith(QLatin1Char('8')))
        digits[0] = QLatin1Char('7');
    else if (digits.size() == 10 && digits.startsWith(QLatin1Char('9')))
        digits.prepend(QLatin1Char('7'));
    if (digits.size() < 10 || digits.size() > 15)
        return QString();
    return digits;
}

bool GatewaySettings::bodyIsJson() const
{
    for (const QString &h : headers) {
        const QString name = h.section(QLatin1Char(':'), 0, 0).trimmed();
        // Everything after the first colon is searched, so "application/json; charset=utf-8"
        // counts as JSON.
        if (name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0 &&
            h.section(QLatin1Char(':'), 1).contains(QLatin1String("json"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

GatewayRequest gatewayRequest(const GatewaySettings &g, const QString &phone, const QString &text)
{
    auto url = [](const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    auto json = [](const QString &s) {
        // A JSON string literal without its quotes: the template supplies them.
        const QByteArray quoted =
            QJsonDocument::fromVariant(QVariantList{s}).toJson(QJsonDocument::Compact);
        // For abc the compact array ["abc"] is 7 bytes long; skipping 2 and keeping 3 leaves the
        // escaped text alone.
        return QString::fromUtf8(quoted.mid(2, quoted.size() - 4));
    };
    const auto values = [&](auto encode) {
        Values v;
        v.insert(QStringLiteral("Телефон"), encode(phone));
        v.insert(QStringLiteral("Текст"), encode(text));
        v.insert(QStringLiteral("Токен"), encode(g.token));
        return v;
    };
    GatewayRequest r;
    r.url = render(g.urlTemplate.trimmed(), values(url)).text;
    // For other methods the body stays empty, whatever the template holds.
    if (g.method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0)
        r.body = g.bodyIsJson() ? render(g.bodyTemplate, values(json)).text.toUtf8()
                                : render(g.bodyTemplate, values(url)).text.toUtf8();
    // A header is a single line: a line break left in the message text would end it early.
    const Values raw = values([](const QString &s) {
        QString t = s;
        t.remove(QLatin1Char('\r'));
        t.remove(QLatin1Char('\n'));
        return t;
    });
    for (const QString &h : g.headers)
        if (!h.trimmed().isEmpty())
            r.headers << render(h.trimmed(), raw).text;
    return r;
}

namespace {

QString asciiMailAddress(const QString &address)
{
    const QString a = address.trimmed();
    const qsizetype at = a.lastIndexOf(QLatin1Char('@'));
    // Without an @, or with nothing before it, there is no domain to convert; isMailAddress() in
    // sendMail() judges the result.
    if (at <= 0)
        return a;
    // The customers' directory takes a Cyrillic domain (почта.рф); SMTP wants its ASCII form.
    const QByteArray domain = QUrl::toAce(a.mid(at + 1));
    return domain.isEmpty() ? a : a.left(at + 1) + QString::fromLatin1(domain);
}

} // namespace

SendResult sendMail(const SmtpSettings &s, const QString &toAddress, const QString &subject,
                    const QString &body, const std::atomic_bool *abort)
{
    const QStringList secrets = {s.password};
    // Reported as not permanent, so the message can be tried again once the channel is set up.
    if (!s.isConfigured())
        return failure(QStringLiteral("Канал e-mail не настроен"), QString(), false, secrets);
    const QString to = asciiMailAddress(toAddress);
    if (!isMailAddress(to))
        return failure(QStringLiteral("Неверный адрес e-mail получателя"), toAddress, true,
                       secrets);
    if (!isMailAddress(s.fromAddress.trimmed()))
        return failure(QStringLiteral("Неверный адрес отправителя"), s.fromAddress, true, secrets);
    Easy easy(s.timeoutSeconds, abort);
    CURL *c = easy.get();
    if (!c)
        return failure(QStringLiteral("Не удалось начать отправку"), QString(), false, secrets);

    // Ssl encrypts from the first byte under smtps; StartTls begins as plain smtp and is upgraded
    // by the option below.
    const QString scheme =
        s.security == SmtpSecurity::Ssl ? QStringLiteral("smtps") : QStringLiteral("smtp");
    const QByteArray url =
        QStringLiteral("%1://%2:%3").arg(scheme, s.host.trimmed()).arg(s.port).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL makes the transfer fail when the server cannot switch to TLS, instead of
    // going on unencrypted.
    if (s.security == SmtpSecurity::StartTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    if (!s.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray from = "<" + s.fromAddress.trimmed().toLatin1() + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    const QByteArray rcpt = "<" + to.toLatin1() + ">";
    // libcurl keeps a pointer to this list, not a copy, so it is freed only after
    // curl_easy_perform().
    curl_slist *recipients = curl_slist_append(nullptr, rcpt.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);

    MailMessage m;
    m.fromAddress = s.fromAddress.trimmed();
    m.fromName = s.fromName;
    m.to = to;
    m.subject = subject;
    m.body = body;
    // Must stay alive until the transfer is over, because readUpload() takes the bytes from it
    // during curl_easy_perform().
    Upload upload{buildMail(m)};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);

    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(recipients);
    if (rc == CURLE_OK)
        return SendResult{true, false, QString()};
    // Checked before the reply code, or a cancelled transfer would be reported as a fault of the
    // server or the network.
    if (easy.aborted())
        return failure(Aborted, QString(), false, secrets);
    // A 550 is permanent; a 450 is worded as a refusal too but may be retried. Below 400, or with
    // no reply at all, the server did not refuse, so errorText() explains the transfer's failure
    // instead.
    const long code = easy.responseCode();
    const bool permanent = code >= 500 && code < 600;
    return failure(
        QStringLiteral("Письмо не отправлено"),
        code >= 400
            ? QStringLiteral("SMTP %1, сервер отказал (%2)").arg(code).arg(easy.libraryText(rc))
            : easy.errorText(rc),
        permanent, secrets);
}

SendResult sendSms(const GatewaySettings &g, const QString &phone, const QString &text,
                   const std::atomic_bool *abort)
{
    const QStringList secrets = {g.token};
    if (!g.isConfigured())
        return failure(QStringLiteral("Канал SMS не настроен"), QString(), false, secrets);
    const QString number = normalizedPhone(phone);
    if (number.isEmpty())
        return failure(QStringLiteral("Неверный номер телефона получателя"), phone, true, secrets);
    const GatewayRequest req = gatewayRequest(g, number, text);
    // The check runs on the filled-in address, as the values put into the template are part of it.
    const QUrl parsed(req.url, QUrl::StrictMode);
    if (!parsed.isValid() ||
        (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")))
        return failure(QStringLiteral("Адрес шлюза SMS должен начинаться с http:// или https://"),
                       QString(), true, secrets);
    Easy easy(g.timeoutSeconds, abort);
    CURL *c = easy.get();
    if (!c)
        return failure(QStringLiteral("Не удалось начать отправку"), QString(), false, secrets);
    const QByteArray url = parsed.toEncoded();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: a 302 reaches the status check below and counts as a failure
    // that may be retried.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    const bool post = g.method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0;
    if (post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl does not copy the POSTFIELDS data, so req has to outlive the transfer. Unless a
        // header names another type, libcurl labels the body a URL-encoded form, which matches the
        // encoding gatewayRequest() uses when the body is not JSON.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(req.body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.constData());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_slist *headers = nullptr;
    QList<QByteArray> headerBytes;
    for (const QString &h : req.headers) {
        headerBytes << h.toUtf8();
        headers = curl_slist_append(headers, headerBytes.last().constData());
    }
    if (headers)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    QByteArray response;
    // Without a write function libcurl would print the answer to standard output.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeResponse);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response);

    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) {
        if (easy.aborted())
            return failure(Aborted, QString(), false, secrets);
        return failure(QStringLiteral("Шлюз SMS недоступен"), easy.errorText(rc), false, secrets);
    }
    const long code = easy.responseCode();
    // This shortened form is for error messages; the success pattern is matched on the stored
    // response, with its line breaks intact.
    const QString answer = QString::fromUtf8(response).simplified().left(200);
    if (code < 200 || code > 299) {
        // 408 and 429 ask to come back later; other 4xx refuse the request itself.
        const bool permanent = code >= 400 && code < 500 && code != 408 && code != 429;
        return failure(QStringLiteral("Шлюз SMS отказал"),
                       QStringLiteral("HTTP %1 %2").arg(code).arg(answer).trimmed(), permanent,
                       secrets);
    }
    if (!g.successPattern.isEmpty()) {
        const QRegularExpression re(g.successPattern);
        if (!re.isValid())
            return failure(QStringLiteral("Неверный шаблон успешного ответа шлюза"),
                           re.errorString(), true, secrets);
        // The gateway answered 2xx but did not confirm the message, which is treated as a failure
        // worth another try.
        if (!re.match(QString::fromUtf8(response)).hasMatch())
            return failure(QStringLiteral("Ответ шлюза SMS не похож на успешный"), answer, false,
                           secrets);
    }
    return SendResult{true, false, QString()};
}

} // namespace corv::notify
