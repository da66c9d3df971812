#pragma once

#include <QString>
#include <QVariant>

/**
 * Operators' passwords are stored as salted one-way hashes (Argon2id through libsodium,
 * "$argon2id$..." text). Older databases and imported records may still hold clear values.
 */

/** The protected form of a password; throws AppError when the hashing library fails. */
QString ProtectPassword(const QString &password);

/** Whether a stored PASSWD value is already in the protected form. */
bool IsProtectedPassword(const QVariant &stored);

/**
 * Checks an entered password against a stored PASSWD value: a protected value by its hash,
 * any other value exactly and case-sensitively; an empty or null value matches only an
 * empty entry.
 */
bool CheckPassword(const QString &entered, const QVariant &stored);
