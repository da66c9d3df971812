/*
 * Sends queued messages one at a time without holding up the thread that owns the database
 * connection. A timer runs tick, which claims a message and hands it to a worker thread for the
 * network transfer; transferFinished, back on the owner's thread, records the outcome and asks for
 * the next tick at once. m_thread marks a transfer under way, and m_unmarked remembers a message
 * that went but could not be recorded. stop waits for the worker, so it can block until the
 * transfer breaks off or ends.
 */
#include "NotifySender.h"

#include "core/AppError.h"
#include "db/Connection.h"
#include "notify/NotifyTemplate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

using corv::notify::Channel;

namespace notify {

// A claim outlives the longest transfer, or a slow send would be taken back and sent twice.
static_assert(SendPolicy{}.leaseSeconds >= 2 * corv::notify::MaxTransferSeconds);

// Owned jointly by the sender and the worker's lambda. The worker writes `result`, which is read
// after wait() has returned, so no lock is needed.
struct NotifySender::Transfer
{
    OutboxMessage message;
    QString database; // the connection's database at the claim
    corv::notify::SendResult result;
};

NotifySender::NotifySender(corv::db::Connection &db, const corv::notify::ChannelSettings &channels,
                           const SenderOptions &options, QObject *parent)
    : QObject(parent), m_db(db), m_channels(channels), m_options(options), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("notifySender"));
    m_timer->setInterval(std::max(10, m_options.pollMilliseconds));
    connect(m_timer, &QTimer::timeout, this, &NotifySender::tick);
    if (parent)
        parent->installEventFilter(this);
}

// Returning false lets the close event go on to the owner once the sending has stopped.
bool NotifySender::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Close)
        stop();
    return false;
}

NotifySender::~NotifySender()
{
    stop();
}

QString NotifySender::workstationName()
{
    return QStringLiteral("%1:%2")
        .arg(QSysInfo::machineHostName())
        .arg(QCoreApplication::applicationPid());
}

void NotifySender::start()
{
    m_abort = false;
    m_timer->start();
    QTimer::singleShot(0, this, &NotifySender::tick);
}

void NotifySender::stop()
{
    // The timer stops first, so that transferFinished below starts no further tick. The signal is
    // cut off and the handler called directly, without relying on the event loop; with m_abort
    // set, a transfer that failed gives its claim back instead of counting as a failure.
    m_timer->stop();
    if (m_thread) {
        m_abort = true;
        disconnect(m_thread, nullptr, this, nullptr);
        m_thread->wait();
        transferFinished();
    }
    if (m_unmarked && m_db.isOpen() && m_unmarked->database == m_db.params().database) {
        try {
            MarkSent(m_db, m_unmarked->id);
            m_unmarked.reset();
        } catch (const corv::AppError &) {
            // Nothing more can be done on the way out; the lease returns the message.
        }
    }
}

void NotifySender::tick()
{
    if (m_thread || !m_timer->isActive() || !m_db.isOpen())
        return;
    QList<int> channels;
    if (m_channels.smsReady())
        channels << int(Channel::Sms);
    if (m_channels.emailReady())
        channels << int(Channel::Email);
    if (channels.isEmpty())
        return;
    std::optional<OutboxMessage> message;
    // A database that is busy or gone now is tried again at the next poll; the operator's
    // work is not interrupted for it.
    try {
        // A message already sent is marked before stale claims are released, or it could be queued
        // and sent again. If marking fails, the tick ends here and claims nothing.
        if (m_unmarked) {
            if (m_unmarked->database == m_db.params().database) {
                MarkSent(m_db, m_unmarked->id);
                emit messageTried(m_unmarked->id, true, QString());
            }
            m_unmarked.reset();
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (m_lastOverdueCheck < 0 ||
            now - m_lastOverdueCheck >= m_options.overdueCheckMilliseconds) {
            m_lastOverdueCheck = now;
            QueueOverdueMessages(m_db);
        }
        ReleaseStaleClaims(m_db, m_options.policy.leaseSeconds);
        message = ClaimNextMessage(m_db, workstationName(), channels);
    } catch (const corv::AppError &) {
        return;
    }
    if (!message)
        return;

    auto transfer = std::make_shared<Transfer>();
    transfer->message = *message;
    transfer->database = m_db.params().database;
    m_transfer = transfer;
    const corv::notify::ChannelSettings channelsCopy = m_channels;
    // The worker holds a pointer into this object, so the object must outlive the thread; stop()
    // in the destructor sees to that.
    const std::atomic_bool *abort = &m_abort;
    m_thread = QThread::create([transfer, channelsCopy, abort] {
        const OutboxMessage &m = transfer->message;
        transfer->result =
            m.channel == int(Channel::Email)
                ? corv::notify::sendMail(channelsCopy.smtp, m.recipient, m.subject, m.body, abort)
                : corv::notify::sendSms(channelsCopy.gateway, m.recipient, m.body, abort);
    });
    m_thread->setObjectName(QStringLiteral("notifyTransfer"));
    connect(m_thread, &QThread::finished, this, &NotifySender::transferFinished);
    m_thread->start();
}

void NotifySender::transferFinished()
{
    // A finished signal queued before stop() disconnected it can still arrive, after the thread
    // has been dealt with.
    if (!m_thread)
        return;
    // The signal is emitted just before the thread ends, and deleting a QThread that still runs is
    // fatal.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const std::shared_ptr<Transfer> t = std::move(m_transfer);
    if (!t)
        return;
    // A connection that went elsewhere meanwhile must not mark a row of another database; the
    // claim's lease brings the message back there.
    if (!m_db.isOpen() || m_db.params().database != t->database)
        return;
    const corv::notify::SendResult &r = t->result;
    try {
        if (r.ok)
            MarkSent(m_db, t->message.id);
        else if (m_abort)
            ReleaseClaim(m_db, t->message.id);
        else
            MarkFailure(m_db, t->message.id, r.error, r.permanent, m_options.policy);
    } catch (const corv::AppError &) {
        // A failed try comes back with the lease; a message sent must not.
        if (r.ok)
            m_unmarked = Unmarked{t->message.id, t->database};
        return;
    }
    emit messageTried(t->message.id, r.ok, r.error);
    // While the timer is on, a backlog is worked off back to back, not one message per poll.
    if (m_timer->isActive())
        QTimer::singleShot(0, this, &NotifySender::tick);
}

NotifySender *StartSender(QObject *owner, corv::db::Connection &db, const QString &iniPath)
{
    // The old sender goes first: its destructor waits for a running transfer, so the new one does
    // not overlap with it. With no channel ready, the owner is left without a sender.
    delete owner->findChild<NotifySender *>(QStringLiteral("notifySender"),
                                            Qt::FindDirectChildrenOnly);
    const corv::notify::ChannelSettings channels = corv::notify::readChannelSettings(iniPath);
    if (!channels.emailReady() && !channels.smsReady())
        return nullptr;
    auto *sender = new NotifySender(db, channels, SenderOptions{}, owner);
    sender->start();
    return sender;
}

} // namespace notify
