#pragma once

#include "Transport.h"

namespace corv::notify {

/**
 * The channels of this workstation. They are a setting of the workstation, kept in the
 * program's settings file beside the connection (section [Notify]), not in the database:
 * their secrets can only live in the per-user database.conf of the machine that sends, so a
 * workstation without them must not pick up messages it cannot send, and the rest of the
 * channel's description belongs with its secret. Any workstation with a channel sends the
 * shared outbox; the claim in the database keeps two of them from sending one message.
 */
struct ChannelSettings
{
    bool emailOn = false;
    bool smsOn = false;
    SmtpSettings smtp;
    GatewaySettings gateway;

    bool emailReady() const { return emailOn && smtp.isConfigured(); }
    bool smsReady() const { return smsOn && gateway.isConfigured(); }
};

/** Reads the settings from `iniPath` and their secrets from `secretsPath`. */
ChannelSettings readChannelSettings(const QString &iniPath, const QString &secretsPath);
/** The same with the program's database.conf. */
ChannelSettings readChannelSettings(const QString &iniPath);

/**
 * Writes the non-secret parameters to `iniPath` and the password and the token to
 * `secretsPath` only (readable by its owner alone when this makes it). Throws AppError; a file
 * that could not be written is left as it was.
 */
void writeChannelSettings(const QString &iniPath, const QString &secretsPath,
                          const ChannelSettings &settings);
void writeChannelSettings(const QString &iniPath, const ChannelSettings &settings);

/**
 * Sets `values` (key → value) in `section` of the INI file `path` as QSettings reads it,
 * keeping every other line; a new file is made readable by its owner only.
 */
void writeSecrets(const QString &path, const QString &section,
                  const QList<std::pair<QString, QString>> &values);

} // namespace corv::notify
