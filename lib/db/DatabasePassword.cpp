#include "DatabasePassword.h"

#include "core/AppPaths.h"

#include <QSettings>

namespace corv::db {

namespace {
const char EnvName[] = "CORVIMEND_DB_PASSWORD";
} // namespace

QString databasePasswordFilePath()
{
    // Computed from the generic folder, not from the application's name, so that the
    // workshop program and the converter find the same file.
    return corv::userConfigDir() + QStringLiteral("/database.conf");
}

QString databasePassword()
{
    if (qEnvironmentVariableIsSet(EnvName))
        return qEnvironmentVariable(EnvName);
    QSettings file(databasePasswordFilePath(), QSettings::IniFormat);
    const QVariant stored = file.value(QStringLiteral("Database/Password"));
    // An unquoted value with commas comes back as a list of its pieces.
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList().join(QLatin1Char(','));
    if (stored.isValid())
        return stored.toString();
    return QStringLiteral("masterkey");
}

} // namespace corv::db
