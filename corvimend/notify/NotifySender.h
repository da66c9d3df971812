#pragma once

#include "SendQueue.h"
#include "notify/ChannelSettings.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <optional>

class QThread;
class QTimer;

namespace corv::db {
class Connection;
}

namespace notify {

struct SenderOptions
{
    SendPolicy policy;
    int pollMilliseconds = 15000;
    int overdueCheckMilliseconds = 600000;
};

/**
 * Sends the outbox from the program's event loop. The database work (claims, marks) is short
 * and runs on the GUI thread on the program's connection; each transfer runs on a thread of
 * its own, so no window waits for a gateway. One message at a time; after a message the next
 * one is taken at once, otherwise the outbox is looked at every poll.
 */
class NotifySender : public QObject
{
    Q_OBJECT
public:
    NotifySender(corv::db::Connection &db, const corv::notify::ChannelSettings &channels,
                 const SenderOptions &options = {}, QObject *parent = nullptr);
    /** Stops: a running transfer is cut short and its message waits again. */
    ~NotifySender() override;

    void start();
    void stop();
    bool isBusy() const { return m_thread != nullptr; }

    /** This program on this machine, as CLAIMED_BY names it. */
    static QString workstationName();

protected:
    /** The owner's close stops the sender while the connection is still open, so a message in
     *  flight waits again at once instead of after the lease. */
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    /** A message was tried: sent, or delayed or failed with `error`. */
    void messageTried(int id, bool sent, const QString &error);

private:
    void tick();
    void transferFinished();

    corv::db::Connection &m_db;
    corv::notify::ChannelSettings m_channels;
    SenderOptions m_options;
    QTimer *m_timer;
    qint64 m_lastOverdueCheck = -1;
    QThread *m_thread = nullptr;
    std::atomic_bool m_abort{false};
    struct Transfer;
    std::shared_ptr<Transfer> m_transfer;
    /** A message sent whose mark did not reach the database: marked before anything else, so
     *  that the lease does not bring it back to be sent again. */
    struct Unmarked
    {
        int id = 0;
        QString database;
    };
    std::optional<Unmarked> m_unmarked;
};

/**
 * Starts the sender of this workstation on `db` with the channels of `iniPath`, as a child of
 * `owner`, replacing the one started before; with no channel configured it only stops that
 * one. Called after every sign-in (a reconnect starts it again) and after the channels change.
 */
NotifySender *StartSender(QObject *owner, corv::db::Connection &db, const QString &iniPath);

} // namespace notify
