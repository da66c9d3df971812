/*
 * Turns passwords into salted hashes and checks entries against stored values. The form of the
 * stored text selects the check, so hashed and clear values can stand side by side in one table.
 */
#include "PasswordHash.h"

#include "core/AppError.h"

#include <sodium.h>

namespace {

void initSodium()
{
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure. The static keeps the first outcome for the whole run.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw corv::AppError(QStringLiteral("Не удалось подготовить библиотеку защиты паролей."));
}

QString storedText(const QVariant &stored)
{
    return stored.isValid() && !stored.isNull() ? stored.toString() : QString();
}

} // namespace

QString ProtectPassword(const QString &password)
{
    initSodium();
    const QByteArray plain = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw corv::AppError(QStringLiteral("Не хватило памяти для защиты пароля."));
    // The result is zero-terminated ASCII that carries its own salt and cost limits, so nothing
    // else has to be stored for verification.
    return QString::fromLatin1(hash);
}

bool IsProtectedPassword(const QVariant &stored)
{
    return storedText(stored).startsWith(QLatin1String("$argon2"));
}

bool CheckPassword(const QString &entered, const QVariant &stored)
{
    const QString text = storedText(stored);
    if (text.isEmpty())
        return entered.isEmpty();
    if (!IsProtectedPassword(stored))
        return entered == text;
    initSodium();
    const QByteArray hash = text.toLatin1();
    const QByteArray plain = entered.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size())) == 0;
}
