/*
 * Answers SMTP and HTTP clients from inside the test process and keeps what they sent for the test
 * to inspect. Both classes take connections in listen(), give each one its own buffer in serve()
 * and gather bytes until a whole line or request is there. The work is driven by socket signals,
 * so the thread these objects live on must run its event loop; a client that blocks belongs on
 * another thread.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

/**
 * A small SMTP server on the loopback for the tests: EHLO, AUTH PLAIN and LOGIN, MAIL, RCPT,
 * DATA, RSET, QUIT. It records every message it takes and the credentials it was given.
 * `rejectRecipient` makes RCPT answer 550.
 */
class LoopbackSmtp : public QObject
{
public:
    struct Mail
    {
        QByteArray from;
        QList<QByteArray> to;
        QByteArray data;
        QByteArray user;
        QByteArray password;
    };

    QList<Mail> mails;
    QByteArray transcript; // what the clients sent, all of it
    bool rejectRecipient = false;

    bool listen()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
        // With no port given the system picks a free one, so port() is meaningful only after this
        // succeeded.
        return m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    // State of one connection: `buffer` holds the bytes of an unfinished line, and `mail` is
    // filled over several commands until the end of DATA copies it to `mails`.
    struct Session
    {
        QByteArray buffer;
        Mail mail;
        enum { Command, Data, AuthPlain, AuthUser, AuthPassword } mode = Command;
    };

    void serve(QTcpSocket *s)
    {
        auto *session = new Session;
        // The session is freed here and nowhere else. The socket must wait for deleteLater(),
        // because it is still emitting this signal.
        connect(s, &QTcpSocket::disconnected, s, [s, session] {
            delete session;
            s->deleteLater();
        });
        connect(s, &QTcpSocket::readyRead, this, [this, s, session] { read(s, *session); });
        s->write("220 loopback ESMTP\r\n");
    }

    // TCP may split or join lines, so each complete line is cut off the buffer before it is
    // handled. From "EHLO a\r\nMA" the first six characters go to command(), and "MA" waits for
    // the next readyRead.
    void read(QTcpSocket *s, Session &z)
    {
        const QByteArray in = s->readAll();
        transcript += in;
        z.buffer += in;
        qsizetype eol;
        while ((eol = z.buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = z.buffer.left(eol);
            z.buffer.remove(0, eol + 2);
            command(s, z, line);
        }
    }

    // The mode is looked at before the verb, so a line "QUIT" within DATA is stored as text and
    // not obeyed.
    void command(QTcpSocket *s, Session &z, const QByteArray &line)
    {
        if (z.mode == Session::Data) {
            if (line == ".") {
                z.mode = Session::Command;
                mails << z.mail;
                // Sender and login are kept, so a second mail on the same connection is recorded
                // with the same credentials; recipients and text must start empty.
                z.mail.to.clear();
                z.mail.data.clear();
                s->write("250 queued\r\n");
            } else {
                // Undoes dot stuffing: a client sends the text line ".a" as "..a", so that it
                // cannot be taken for the closing dot. The line end that read() cut off is put
                // back.
                z.mail.data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
            }
            return;
        }
        if (z.mode == Session::AuthPlain) {
            z.mode = Session::Command;
            plain(s, z, line);
            return;
        }
        if (z.mode == Session::AuthUser) {
            z.mail.user = QByteArray::fromBase64(line);
            z.mode = Session::AuthPassword;
            s->write("334 UGFzc3dvcmQ6\r\n");
            return;
        }
        if (z.mode == Session::AuthPassword) {
            z.mail.password = QByteArray::fromBase64(line);
            z.mode = Session::Command;
            s->write("235 ok\r\n");
            return;
        }
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO" || verb == "HELO") {
            // A hyphen after the code announces another line; the space in the last one ends the
            // reply.
            s->write("250-loopback\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
        } else if (line.toUpper().startsWith("AUTH PLAIN")) {
            // "AUTH PLAIN" and a space take 11 characters. A longer line carries the response
            // itself; otherwise it is expected on the next line.
            if (line.size() > 11)
                plain(s, z, line.mid(11).trimmed());
            else {
                z.mode = Session::AuthPlain;
                s->write("334 \r\n");
            }
        } else if (line.toUpper().startsWith("AUTH LOGIN")) {
            z.mode = Session::AuthUser;
            s->write("334 VXNlcm5hbWU6\r\n");
        } else if (verb == "MAIL") {
            // Skips the ten characters of "MAIL FROM:", so angle brackets and any parameters after
            // them stay in the record.
            z.mail.from = line.mid(10).trimmed();
            s->write("250 ok\r\n");
        } else if (verb == "RCPT") {
            if (rejectRecipient) {
                s->write("550 no such user\r\n");
            } else {
                z.mail.to << line.mid(8).trimmed();
                s->write("250 ok\r\n");
            }
        } else if (verb == "DATA") {
            z.mode = Session::Data;
            s->write("354 go on\r\n");
        } else if (verb == "QUIT") {
            s->write("221 bye\r\n");
            s->disconnectFromHost();
        } else {
            s->write("250 ok\r\n");
        }
    }

    // The decoded response has three fields separated by NUL, with user and password last. An
    // empty first field still counts: "\0u\0p" splits into "", "u" and "p". Any user and password
    // are accepted, and the test compares them afterwards.
    void plain(QTcpSocket *s, Session &z, const QByteArray &response)
    {
        const QList<QByteArray> parts = QByteArray::fromBase64(response).split('\0');
        if (parts.size() != 3) {
            s->write("535 bad credentials\r\n");
            return;
        }
        z.mail.user = parts[1];
        z.mail.password = parts[2];
        s->write("235 ok\r\n");
    }

    QTcpServer m_server;
};

/**
 * A small HTTP gateway on the loopback that records each request and answers with `status`
 * and `answer` (after `delayMs`); `silent` accepts and never answers. stop() and listen() again on
 * the same port make a gateway that is down for a while.
 */
class LoopbackGateway : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target;                     // path and query, as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    QList<Request> requests;
    int status = 200;
    QByteArray answer = "{\"status\":\"OK\"}";
    bool silent = false;
    int delayMs = 0; // a slow gateway answers after this

    bool listen(quint16 port = 0)
    {
        // The signal is connected only once, because the same server object is used again when
        // listen() follows stop().
        if (!m_wired) {
            m_wired = true;
            connect(&m_server, &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket *s = m_server.nextPendingConnection())
                    serve(s);
            });
        }
        return m_server.listen(QHostAddress::LocalHost, port);
    }
    // Ends listening only; connections already taken by serve() go on.
    void stop() { m_server.close(); }
    quint16 port() const { return m_port ? m_port : m_server.serverPort(); }
    // Call this while the gateway listens: serverPort() is 0 after stop(), and port() then returns
    // the number kept here.
    void rememberPort() { m_port = m_server.serverPort(); }

private:
    void serve(QTcpSocket *s)
    {
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        auto *buffer = new QByteArray;
        // The buffer lives as long as the socket, since the readyRead handler keeps a pointer to
        // it.
        connect(s, &QObject::destroyed, this, [buffer] { delete buffer; });
        connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
            *buffer += s->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request r;
            // Splitting at '\n' leaves a '\r' on each line, which trimmed() takes off.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // Only the first colon separates, so "Host: x:80" keeps "x:80" as its value.
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                     lines[i].mid(colon + 1).trimmed());
            }
            // A missing length reads as 0, so such a request is complete at the blank line. With
            // `end` at 50 and a length of 20, 74 bytes are needed: 50 + 4 + 20.
            const int length = r.headers.value("content-length").toInt();
            if (buffer->size() < end + 4 + length)
                return;
            r.body = buffer->mid(end + 4, length);
            buffer->clear();
            // Recorded before `silent` and the delay are considered, so a request whose client
            // gives up waiting is still counted.
            requests << r;
            if (silent)
                return;
            if (delayMs > 0) {
                // The socket is the timer's context: if it is deleted before the delay ends,
                // respond() is not called.
                QTimer::singleShot(delayMs, s, [this, s] { respond(s); });
                return;
            }
            respond(s);
        });
    }

    void respond(QTcpSocket *s)
    {
        s->write("HTTP/1.1 " + QByteArray::number(status) +
                 " X\r\nContent-Type: application/json\r\nConnection: close\r\n"
                 "Content-Length: " +
                 QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
        // Bytes still waiting are sent before the connection closes.
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    quint16 m_port = 0;
    bool m_wired = false;
};
