/*
 * Checks the notification library end to end, from building a mail or gateway request to sending
 * it to servers running inside the test process. The first tests are pure: they call the builders
 * and parse the result back with the helpers above the class. The next ones write settings and
 * secrets into a temporary folder and read them back, through QSettings or the library's own
 * reader. The last ones send to loopback servers through offThread(), because the servers and
 * timers live on the test's thread while the sending call waits for its answer.
 */
#include "LoopbackServers.h"
#include "OffThread.h"
#include "notify/ChannelSettings.h"
#include "notify/Mime.h"
#include "notify/Transport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace corv::notify;

namespace {

/** The value of a header of an Internet message, folded lines joined. */
QByteArray header(const QByteArray &message, const QByteArray &name)
{
    const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
    QByteArray value;
    // True while the lines read belong to the wanted header, so a folded line is added only to
    // that header's value and not to that of a neighbour.
    bool in = false;
    for (const QByteArray &line : head.split('\n')) {
        // Splitting at the line feed leaves the carriage return of each CRLF on the line; it has
        // to go before values are compared.
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (in && (l.startsWith(' ') || l.startsWith('\t'))) {
            // Only the one whitespace character that marks the fold is dropped and nothing is put
            // in its place, so encoded words on successive lines end up side by side.
            value += l.mid(1);
            continue;
        }
        in = l.toLower().startsWith(name.toLower() + ":");
        if (in)
            value = l.mid(name.size() + 1).trimmed();
    }
    // A header that is absent gives an empty value; one that occurs twice gives the last.
    return value;
}

/** Decodes a header of UTF-8 base64 encoded words. */
QString decodeWords(const QByteArray &value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    QByteArray out;
    auto it = word.globalMatch(QString::fromLatin1(value));
    // A value without encoded words was sent as it stands and is returned unchanged. As soon as
    // there is one word, text outside the words is left out of the result, so callers cut off an
    // address first.
    if (!it.hasNext())
        return QString::fromUtf8(value);
    // The bytes of all words are joined before they are read as UTF-8, so the result does not
    // depend on where the text was cut.
    while (it.hasNext())
        out += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(out);
}

// Takes what follows the blank line (the 4 skips its CRLF CRLF) and removes the line breaks that
// wrap the base64 before decoding it.
QString mailBody(const QByteArray &message)
{
    return QString::fromUtf8(
        QByteArray::fromBase64(message.mid(message.indexOf("\r\n\r\n") + 4).replace("\r\n", "")));
}

// Settings for a gateway on this machine. The token holds an ampersand and Cyrillic letters on
// purpose: put into the URL unencoded, it would end at "tok" and the rest would become another
// parameter.
GatewaySettings gatewayAt(quint16 port)
{
    GatewaySettings g;
    g.urlTemplate =
        QStringLiteral("http://127.0.0.1:%1/send?key={Токен}&to={Телефон}&msg={Текст}").arg(port);
    g.token = QStringLiteral("tok&en-Секрет");
    g.timeoutSeconds = 5;
    return g;
}

} // namespace

// Each private slot is a test, and a slot ending in _data fills the table of rows for the slot of
// the same name. The tests share no members: each makes its own folder, settings and servers, so
// they can run alone or in any order.
class TestNotifyTransport : public QObject
{
    Q_OBJECT

private slots:
    void mailIsUtf8WithEncodedHeaders()
    {
        MailMessage m;
        m.fromAddress = QStringLiteral("shop@kabluchok.ru");
        m.fromName = QStringLiteral("Мастерская «Каблучок»");
        m.to = QStringLiteral("anna@example.org");
        // The line break must become one space, as the expected subject below shows; left alone,
        // it would start a Bcc header and send the mail to a further address.
        m.subject = QStringLiteral("Заказ готов\r\nBcc: all@example.org");
        m.body = QStringLiteral("Здравствуйте!\nВаш заказ АА 000123 готов.\n.\n");
        // The offset is given in seconds, 3 * 3600 = 10800, and must come out as +0300. A fixed
        // offset keeps the expected text independent of the time zone of the machine.
        m.date = QDateTime(QDate(2027, 1, 4), QTime(9, 5, 7), QTimeZone(3 * 3600));
        const QByteArray mail = buildMail(m);

        QCOMPARE(header(mail, "Date"), QByteArray("Mon, 4 Jan 2027 09:05:07 +0300"));
        QCOMPARE(decodeWords(header(mail, "Subject")),
                 QStringLiteral("Заказ готов Bcc: all@example.org"));
        QVERIFY2(!mail.contains("\nBcc:"), "a line break in the subject made a header");
        QVERIFY(header(mail, "From").endsWith("<shop@kabluchok.ru>"));
        // The name is decoded apart from the address, since decodeWords() would drop the address
        // anyway.
        const QByteArray from = header(mail, "From");
        QCOMPARE(decodeWords(from.left(from.indexOf('<'))),
                 QStringLiteral("Мастерская «Каблучок»"));
        QVERIFY(header(mail, "Message-ID").endsWith("@kabluchok.ru>"));
        QCOMPARE(header(mail, "Content-Type"), QByteArray("text/plain; charset=UTF-8"));
        // Line feeds become CRLF. The lone dot, which would end the message in an SMTP dialogue,
        // has to survive as ordinary text; base64 keeps it from standing on a line by itself.
        QCOMPARE(mailBody(mail),
                 QStringLiteral("Здравствуйте!\r\nВаш заказ АА 000123 готов.\r\n.\r\n"));
        // The carriage return is still on the line here and counts towards the 78, so a line ended
        // by CRLF has 77 bytes for its own text.
        for (const QByteArray &line : mail.split('\n'))
            QVERIFY2(line.size() <= 78, line.constData());
    }

    /** An ASCII sender's name with a comma or angle brackets is quoted: bare, it would add
     *  addresses to From. */
    void senderNameWithSpecialsIsQuoted()
    {
        MailMessage m;
        m.fromAddress = QStringLiteral("shop@kabluchok.ru");
        // The comma would separate two addresses and the brackets would enclose one. The final
        // backslash must be doubled, or it would escape the closing quote and leave the quoted
        // name open.
        m.fromName = QStringLiteral("Kabluchok, evil <evil@example.org> \\");
        m.to = QStringLiteral("anna@example.org");
        const QByteArray from = header(buildMail(m), "From");
        // No space is expected before the bracket: header() drops the whitespace that opens a
        // folded line, so an address on its own line joins straight onto the name.
        QCOMPARE(from,
                 QByteArray("\"Kabluchok, evil <evil@example.org> \\\\\"<shop@kabluchok.ru>"));
        m.fromName = QStringLiteral("Kabluchok");
        QCOMPARE(header(buildMail(m), "From"), QByteArray("Kabluchok<shop@kabluchok.ru>"));
    }

    void longSubjectSplitsIntoWords()
    {
        // One copy is 28 bytes in UTF-8, so eight make 224. A word of 75 characters spends 12 on
        // its frame and has room for 60 of base64, which is 45 bytes; the subject therefore needs
        // at least five words. The tree is a surrogate pair in QString, which a cut between code
        // units would destroy.
        const QString subject = QString(QStringLiteral("Ёлка 🎄 готова. ")).repeated(8);
        QByteArray value = encodedWords(subject);
        for (const QByteArray &line : value.split('\n'))
            QVERIFY(line.trimmed().size() <= 75);
        // Taking out the folds first leaves the words adjacent. The subject ends in a space, so
        // the comparison also shows that trailing blanks are kept.
        QCOMPARE(decodeWords(value.replace("\r\n ", QByteArray())), subject);
        QCOMPARE(encodedWords(QStringLiteral("Order ready")), QByteArray("Order ready"));
    }

    // Addresses are judged strictly because they go into SMTP commands: a bracket or a line break
    // inside one could end the command and begin another.
    void mailAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "anna.petrova+shop@mail.example.ru" << true;
        QTest::newRow("no at") << "anna.example.ru" << false;
        QTest::newRow("line break") << "anna@example.ru\r\nRCPT TO:<x@y>" << false;
        QTest::newRow("angle") << "<anna@example.ru>" << false;
        QTest::newRow("space") << "anna petrova@example.ru" << false;
        QTest::newRow("cyrillic") << "анна@пример.рф" << false;
        // A pattern closed with a dollar sign also matches before a final line feed, so this row
        // fails a check that relies on it.
        QTest::newRow("final line break") << "anna@example.ru\n" << false;
    }
    void mailAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(isMailAddress(address), valid);
    }

    // The normal form is digits only, with the country code. Eleven digits starting with 8 get a 7
    // instead, ten digits get a 7 in front, and a number given with another country code keeps its
    // digits.
    void phones_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("normal");
        QTest::newRow("eight") << "8 (912) 345-67-89"
                               << "79123456789";
        QTest::newRow("plus seven") << "+7 912 345 67 89"
                                    << "79123456789";
        QTest::newRow("ten digits") << "9123456789"
                                    << "79123456789";
        QTest::newRow("foreign") << "+375 29 123-45-67"
                                 << "375291234567";
        // Six digits are too few for a full number, and the result is empty, the same as for no
        // input at all.
        QTest::newRow("short") << "22-33-44"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void phones()
    {
        QFETCH(QString, phone);
        QFETCH(QString, normal);
        QCOMPARE(normalizedPhone(phone), normal);
    }

    /** The values are encoded for where they go: URL, form, JSON, header. */
    void gatewayRequests()
    {
        // The same settings are extended step by step: first a request with everything in the URL,
        // then a POST with a form body, then a POST with JSON and headers.
        GatewaySettings g;
        g.urlTemplate =
            QStringLiteral("https://gw.example/send?key={Токен}&to={Телефон}&t={Текст}");
        // Unencoded, this would be read as two parameters, key=a and b=c.
        g.token = QStringLiteral("a&b=c");
        const QString text = QStringLiteral("Заказ \"АА 1\" готов & ждёт\nвас");
        GatewayRequest r = gatewayRequest(g, QStringLiteral("79123456789"), text);
        const QUrlQuery query(QUrl(r.url).query());
        QCOMPARE(query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded),
                 QStringLiteral("a&b=c"));
        QCOMPARE(query.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded), text);
        QVERIFY(r.body.isEmpty());

        g.method = QStringLiteral("POST");
        g.bodyTemplate = QStringLiteral("to={Телефон}&text={Текст}");
        r = gatewayRequest(g, QStringLiteral("79123456789"), text);
        QCOMPARE(QUrlQuery(QString::fromUtf8(r.body))
                     .queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
                 text);

        g.headers = {QStringLiteral("Content-Type: application/json"),
                     QStringLiteral("Authorization: Bearer {Токен}")};
        // The quotation marks in the text must be escaped here; a bare one would end the JSON
        // string early and the parse would report an error.
        g.bodyTemplate = QStringLiteral("{\"to\": \"{Телефон}\", \"text\": \"{Текст}\"}");
        r = gatewayRequest(g, QStringLiteral("79123456789"), text);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.object().value(QStringLiteral("text")).toString(), text);
        // A header takes the token as it is, without percent signs: the ampersand and the equals
        // sign have no special meaning there. The headers keep the order of the settings, hence
        // index 1.
        QCOMPARE(r.headers.value(1), QStringLiteral("Authorization: Bearer a&b=c"));
    }

    /** Whatever a secret holds, QSettings (which reads database.conf) gets it back. */
    void secretsRoundTrip_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("plain") << "s3cret";
        // Without quotes QSettings reads this as a list of three strings, and toString() of such a
        // list is empty.
        QTest::newRow("comma") << "a,b,c";
        QTest::newRow("quotes and backslash") << "x\"y\\z\\\"";
        QTest::newRow("ini specials") << "k=v;#[x] % &";
        // QSettings uses a leading at sign to mark typed values such as @Variant(...), so a plain
        // string that begins with one needs escaping.
        QTest::newRow("at sign") << "@Variant(x)";
        // Spaces around an unquoted value are trimmed on reading.
        QTest::newRow("spaces") << "  padded  ";
        QTest::newRow("cyrillic") << "пароль-Ё";
        QTest::newRow("empty") << "";
    }
    void secretsRoundTrip()
    {
        QFETCH(QString, secret);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("database.conf"));
        {
            // The inner block closes the file, which puts its text on disk before writeSecrets()
            // reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("; the database\n[Database]\nPassword=masterkey\n");
        }
        writeSecrets(path, QStringLiteral("Notify"),
                     {{QStringLiteral("SmtpPassword"), secret},
                      {QStringLiteral("GatewayToken"), QStringLiteral("t")}});
        // The second call names only one of the two keys. The token written before must stay, and
        // the password must be replaced in place, which the count of 1 at the end confirms.
        writeSecrets(path, QStringLiteral("Notify"), {{QStringLiteral("SmtpPassword"), secret}});
        const QSettings s(path, QSettings::IniFormat);
        QCOMPARE(s.value(QStringLiteral("Notify/SmtpPassword")).toString(), secret);
        QCOMPARE(s.value(QStringLiteral("Notify/GatewayToken")).toString(), QStringLiteral("t"));
        QCOMPARE(s.value(QStringLiteral("Database/Password")).toString(),
                 QStringLiteral("masterkey"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.startsWith("; the database\n"));
        QCOMPARE(text.count("SmtpPassword"), 1);
    }

    /** A database.conf made by hand with the usual mode, readable by all, is its owner's alone
     *  once it holds the secrets. */
    void existingSecretsFileIsClosed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("database.conf"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Database]\nPassword=masterkey\n");
        }
        // Sets mode 0644 outright, so the starting point does not depend on the umask of the user
        // running the test.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        writeSecrets(path, QStringLiteral("Notify"),
                     {{QStringLiteral("SmtpPassword"), QStringLiteral("Pa55-smtp")}});
        QCOMPARE(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        // The check before it would also pass for a file that nobody can read; the owner must keep
        // access.
        QVERIFY(QFile::permissions(path) & QFile::ReadOwner);
        const QSettings s(path, QSettings::IniFormat);
        QCOMPARE(s.value(QStringLiteral("Notify/SmtpPassword")).toString(),
                 QStringLiteral("Pa55-smtp"));
    }

    /** The secrets go to database.conf, the rest to the settings file; a new database.conf is
     *  its owner's alone. */
    void settingsKeepSecretsApart()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Corvimend.ini"));
        // Nothing here creates the conf folder, so writing the settings has to do it.
        const QString conf = dir.filePath(QStringLiteral("conf/database.conf"));
        ChannelSettings s;
        s.emailOn = s.smsOn = true;
        s.smtp.host = QStringLiteral("smtp.example.ru");
        s.smtp.port = 465;
        s.smtp.security = SmtpSecurity::Ssl;
        s.smtp.user = QStringLiteral("shop");
        s.smtp.password = QStringLiteral("Pa55-smtp");
        s.smtp.fromAddress = QStringLiteral("shop@example.ru");
        // Port 1 is not contacted in this test; only the template and the token matter.
        s.gateway = gatewayAt(1);
        s.gateway.method = QStringLiteral("POST");
        s.gateway.headers = {QStringLiteral("X-Key: {Токен}")};
        s.gateway.successPattern = QStringLiteral("\"status\"\\s*:\\s*\"OK\"");
        writeChannelSettings(ini, conf, s);

        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray iniText = f.readAll();
        QVERIFY(!iniText.contains("Pa55-smtp"));
        // Only the ASCII start of the token is looked for, because its Cyrillic part could stand
        // in the file in escaped form and be missed.
        QVERIFY(!iniText.contains("tok&en"));
        QVERIFY(iniText.contains("smtp.example.ru"));
        QCOMPARE(QFile::permissions(conf) & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());

        const ChannelSettings back = readChannelSettings(ini, conf);
        QCOMPARE(back.smtp.password, s.smtp.password);
        QCOMPARE(back.gateway.token, s.gateway.token);
        QCOMPARE(back.smtp.security, SmtpSecurity::Ssl);
        QCOMPARE(back.smtp.port, 465);
        QCOMPARE(back.gateway.urlTemplate, s.gateway.urlTemplate);
        QCOMPARE(back.gateway.headers, s.gateway.headers);
        QCOMPARE(back.gateway.successPattern, s.gateway.successPattern);
        QCOMPARE(back.gateway.method, QStringLiteral("POST"));
        QVERIFY(back.emailReady() && back.smsReady());
    }

    /** A time-out from the settings file stays inside the outbox's lease. */
    void timeoutsAreBounded()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Corvimend.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Both ends of the range are tried: 100000 is cut down to MaxTransferSeconds, and 0 is
        // raised to 1 second.
        f.write("[Notify]\nSmtpTimeout=100000\nSmsTimeout=0\n");
        f.close();
        // The secrets file named here does not exist, which must not keep the other settings from
        // being read.
        const ChannelSettings s = readChannelSettings(ini, dir.filePath(QStringLiteral("none")));
        QCOMPARE(s.smtp.timeoutSeconds, MaxTransferSeconds);
        QCOMPARE(s.gateway.timeoutSeconds, 1);
    }

    // One server serves several steps, so its list of mails grows through the test: 1 after the
    // first mail, still 1 after the refusal, 2 after the Cyrillic domain. The lambdas copy the
    // settings, so the sending thread has its own.
    void mailOverLoopbackSmtp()
    {
        LoopbackSmtp server;
        QVERIFY(server.listen());
        SmtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.security = SmtpSecurity::None;
        s.user = QStringLiteral("shop");
        s.password = QStringLiteral("Pa55-smtp");
        s.fromAddress = QStringLiteral("shop@kabluchok.ru");
        s.timeoutSeconds = 5;
        const SendResult r = offThread([s] {
            return sendMail(s, QStringLiteral("anna@example.org"), QStringLiteral("Заказ готов"),
                            QStringLiteral("Ваш заказ АА 000123 готов."));
        });
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(server.mails.size(), 1);
        const LoopbackSmtp::Mail &m = server.mails.first();
        QCOMPARE(m.from, QByteArray("<shop@kabluchok.ru>"));
        QCOMPARE(m.to, QList<QByteArray>{"<anna@example.org>"});
        QCOMPARE(m.user, QByteArray("shop"));
        QCOMPARE(m.password, QByteArray("Pa55-smtp"));
        QCOMPARE(decodeWords(header(m.data, "Subject")), QStringLiteral("Заказ готов"));
        QCOMPARE(mailBody(m.data), QStringLiteral("Ваш заказ АА 000123 готов."));

        // A refusal with 550 is final: the result must say permanent, so that the caller can tell
        // it from a failure worth repeating.
        server.rejectRecipient = true;
        const SendResult refused = offThread([s] {
            return sendMail(s, QStringLiteral("nobody@example.org"), QStringLiteral("x"),
                            QStringLiteral("y"));
        });
        QVERIFY(!refused.ok);
        QVERIFY(refused.permanent);
        QVERIFY2(refused.error.startsWith(
                     QStringLiteral("Письмо не отправлено: SMTP 550, сервер отказал (")),
                 qPrintable(refused.error));
        QCOMPARE(server.mails.size(), 1);

        // Called directly on this thread, where the server could not answer meanwhile: the address
        // has to be refused on its own account, before any dialogue.
        const SendResult bad = sendMail(s, QStringLiteral("x@y\r\nDATA"), QString(), QString());
        QVERIFY(!bad.ok && bad.permanent);

        // A Cyrillic domain, as the customers' directory takes it, goes in its ASCII form.
        server.rejectRecipient = false;
        const SendResult idn = offThread([s] {
            return sendMail(s, QStringLiteral("anna@пример.рф"), QStringLiteral("x"),
                            QStringLiteral("y"));
        });
        QVERIFY2(idn.ok, qPrintable(idn.error));
        QCOMPARE(server.mails.size(), 2);
        QCOMPARE(server.mails.last().to, QList<QByteArray>{"<anna@xn--e1afmkfd.xn--p1ai>"});
        QCOMPARE(header(server.mails.last().data, "To"),
                 QByteArray("<anna@xn--e1afmkfd.xn--p1ai>"));

        // STARTTLS asked of a server that does not offer it: nothing goes in the clear.
        LoopbackSmtp plain;
        QVERIFY(plain.listen());
        s.port = plain.port();
        s.security = SmtpSecurity::StartTls;
        const SendResult clear = offThread([s] {
            return sendMail(s, QStringLiteral("anna@example.org"), QStringLiteral("x"),
                            QStringLiteral("y"));
        });
        QVERIFY(!clear.ok);
        QVERIFY2(clear.error.startsWith(QStringLiteral(
                     "Письмо не отправлено: сервер не поддерживает защищённое соединение (")),
                 qPrintable(clear.error));
        QVERIFY(plain.mails.isEmpty());
        QVERIFY(!plain.transcript.contains("AUTH"));
        // AUTH LOGIN sends the password as a base64 line of its own, so that is the form searched
        // for; the check for AUTH covers mechanisms that pack it with the user name.
        QVERIFY(!plain.transcript.contains(s.password.toUtf8().toBase64()));
    }

    /** How the gateway's answers count: taken, try again later, or refused for good. */
    void smsOverLoopbackGateway_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("permanent");
        QTest::newRow("taken") << 200 << QByteArray("{\"status\":\"OK\"}") << "\"OK\"" << true
                               << false;
        // Without a pattern the status alone decides, and any text will do as the answer.
        QTest::newRow("no pattern") << 201 << QByteArray("queued") << "" << true << false;
        // A good status is not enough when a pattern is set and the answer does not match it. The
        // failure is not permanent.
        QTest::newRow("answer says no")
            << 200 << QByteArray("{\"status\":\"ERROR\"}") << "\"OK\"" << false << false;
        QTest::newRow("server error") << 503 << QByteArray("busy") << "" << false << false;
        // Although 429 is in the 400 range, it only asks for a pause, so it counts with 503 and
        // not with 400.
        QTest::newRow("too many") << 429 << QByteArray("later") << "" << false << false;
        // The answer repeats the token, as a gateway might, to see whether it reaches the error
        // text.
        QTest::newRow("refused") << 400 << QByteArray("bad phone tok&en-Секрет") << "" << false
                                 << true;
    }
    void smsOverLoopbackGateway()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, pattern);
        QFETCH(bool, ok);
        QFETCH(bool, permanent);
        LoopbackGateway gw;
        QVERIFY(gw.listen());
        gw.status = status;
        gw.answer = answer;
        GatewaySettings g = gatewayAt(gw.port());
        g.successPattern = pattern;
        const QString text = QStringLiteral("Заказ АА 000123 готов, к оплате 450,00 руб.");
        const SendResult r =
            offThread([g, text] { return sendSms(g, QStringLiteral("8 (912) 345-67-89"), text); });
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.permanent, permanent);
        // Also holds for the rows that fail: sendSms() makes one attempt and leaves repeating to
        // its caller.
        QCOMPARE(gw.requests.size(), 1);
        const QUrlQuery query(QUrl(QString::fromLatin1(gw.requests[0].target)).query());
        QCOMPARE(query.queryItemValue(QStringLiteral("to")), QStringLiteral("79123456789"));
        QCOMPARE(query.queryItemValue(QStringLiteral("msg"), QUrl::FullyDecoded), text);
        QCOMPARE(query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded),
                 QStringLiteral("tok&en-Секрет"));
        QVERIFY2(!r.error.contains(QStringLiteral("Секрет")), qPrintable(r.error));
        if (!ok)
            QVERIFY(!r.error.isEmpty());
    }

    /** A gateway that is down, or that never answers, costs at most the time-out; the abort
     *  flag cuts a transfer short. */
    void gatewayDownOrSilent()
    {
        // Listening and then stopping yields a port number on which nothing answers, so the
        // connection is refused at once. The same port is opened again below, which keeps the
        // settings valid.
        LoopbackGateway gw;
        QVERIFY(gw.listen());
        const quint16 port = gw.port();
        gw.stop();
        GatewaySettings g = gatewayAt(port);
        SendResult r = offThread([g] { return sendSms(g, QStringLiteral("79123456789"), "x"); });
        QVERIFY(!r.ok && !r.permanent);
        QVERIFY2(
            r.error.startsWith(QStringLiteral("Шлюз SMS недоступен: нет соединения с сервером (")),
            qPrintable(r.error));

        QVERIFY(gw.listen(port));
        gw.silent = true;
        g.timeoutSeconds = 1;
        QElapsedTimer t;
        t.start();
        r = offThread([g] { return sendSms(g, QStringLiteral("79123456789"), "x"); });
        QVERIFY(!r.ok && !r.permanent);
        // The time-out is 1 second; the wider bound leaves room for a slow machine.
        QVERIFY(t.elapsed() < 5000);
        QVERIFY2(
            r.error.startsWith(QStringLiteral("Шлюз SMS недоступен: сервер не ответил вовремя (")),
            qPrintable(r.error));

        // With 60 seconds allowed, only the abort flag can end the transfer within the 5 seconds
        // checked below.
        g.timeoutSeconds = 60;
        // Shared between the timer and the sending lambda, so the flag lives as long as either
        // needs it; sendSms() itself gets a bare pointer.
        auto abort = std::make_shared<std::atomic_bool>(false);
        // The timer belongs to this thread and fires only because events are still handled here
        // while offThread() waits.
        QTimer::singleShot(300, [abort] { *abort = true; });
        t.restart();
        r = offThread(
            [g, abort] { return sendSms(g, QStringLiteral("79123456789"), "x", abort.get()); });
        QVERIFY(!r.ok);
        QVERIFY(t.elapsed() < 5000);
    }
};

// Supplies main() with a QCoreApplication, enough for timers and sockets without a display. The
// moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNotifyTransport)
#include "tst_notifytransport.moc"
