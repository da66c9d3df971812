/*
 * Does the work behind the two settings dialogs without touching their widgets: it carries the
 * connection choice between the settings file and the options, and stores or discards the edited
 * organisation row. StoreUchInfo posts the row, checks it, writes it and only then refreshes the
 * globals, so a throw on the way leaves those unchanged.
 */
#include "OptionsRules.h"

#include "Requisites.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "session/Global.h"

using corv::data::CachedList;

ConnectChoice ReadConnectChoice(const QString &iniPath)
{
    const corv::DatabaseSettings db = corv::readDatabaseSettings(iniPath);
    ConnectChoice c;
    // Any other number in the file, say 7, is read as no choice.
    c.kind = (db.connectKind == 1 || db.connectKind == 2) ? db.connectKind : 0;
    c.localDBName = db.localDBName;
    c.server = db.server;
    c.serverDBName = db.serverDBName;
    c.port = db.port;
    return c;
}

void ApplyConnectChoice(TMyApplicationOptions &options, const ConnectChoice &choice)
{
    if (choice.kind == 1 || choice.kind == 2) {
        options.ConnectKind = choice.kind;
        options.StoredConnectKind = choice.kind;
    }
    options.LocalDBName = choice.localDBName;
    options.Server = choice.server;
    options.ServerDBName = choice.serverDBName;
}

void StoreConnectChoice(const QString &iniPath, const ConnectChoice &choice)
{
    corv::DatabaseSettings db;
    db.connectKind = choice.kind;
    db.localDBName = choice.localDBName;
    db.server = choice.server;
    db.serverDBName = choice.serverDBName;
    db.port = choice.port;
    corv::writeDatabaseSettings(iniPath, db);
}

static Requisites requisitesOf(const CachedList &uchInfo)
{
    const auto text = [&uchInfo](const char *column) {
        return uchInfo.fieldByName(QLatin1String(column)).asString();
    };
    // The values fill Requisites by position, so their order must follow its members; all are
    // texts, and a swap would still compile.
    return {text("INN"),     text("KPP"),   text("OGRN"),
            text("BANKBIK"), text("SCHET"), text("KORSCHET")};
}

void StoreUchInfo(CachedList &uchInfo, const StoreStep &alsoStore)
{
    uchInfo.post();
    // Refused after post(): the typed row stays pending, as a refusal of the database leaves it.
    if (uchInfo.fieldByName(QStringLiteral("NAMEORG")).asString().trimmed().isEmpty())
        throw corv::AppError(QStringLiteral("Введите название организации."));
    if (const RequisiteProblem p = CheckRequisites(requisitesOf(uchInfo)); !p.isEmpty())
        throw corv::AppError(p.message);
    if (!alsoStore) {
        uchInfo.applyUpdatesOrThrow();
    } else {
        corv::db::Connection *db = uchInfo.connection();
        if (!db)
            throw corv::AppError(QStringLiteral("Нет подключения к базе данных."));
        // The row and the rest in one transaction: a refusal of either stores neither.
        corv::db::Transaction tx(*db);
        if (std::optional<corv::data::ApplyError> refusal = uchInfo.applyUpdates(tx)) {
            tx.rollback();
            throw refusal->error;
        }
        alsoStore(tx);
        tx.commit();
        // Comes after the commit, so that a commit that throws leaves the row pending for another
        // Ok.
        uchInfo.commitUpdates();
    }
    // Has to run before the next line, which copies the name out of MyUchetOptions.
    UpdateVariables();
    GL.NameOrg = MyUchetOptions.NameOrg;
}

void DiscardUchInfo(CachedList &uchInfo)
{
    if (!uchInfo.isOpen())
        return;
    // An edit still open is cancelled first, then cancelUpdates() drops what was posted but not
    // stored, such as a row StoreUchInfo refused.
    const CachedList::State state = uchInfo.state();
    if (state == CachedList::State::Edit || state == CachedList::State::Insert)
        uchInfo.cancel();
    uchInfo.cancelUpdates();
}
