#pragma once

#include <QString>
#include <functional>

struct TMyApplicationOptions;

namespace corv::data {
class CachedList;
}
namespace corv::db {
class Connection;
class Transaction;
} // namespace corv::db

/** What the program settings dialog shows: the connection choice and the three texts. */
struct ConnectChoice
{
    /** 1 "Локальное", 2 "По сети", 0 neither chosen. */
    int kind = 0;
    QString localDBName;
    QString server;
    QString serverDBName;
    /** DB_Port as read: no control shows it, Ok writes it back unchanged. */
    QString port = QStringLiteral("3052");
};

/** The dialog's view of the settings file: the [Database] keys only, never [Misc]. */
ConnectChoice ReadConnectChoice(const QString &iniPath);

/**
 * UpdateVariables of the program settings dialog: the choice goes into the options; a kind
 * of 0 leaves the options' kind as it was.
 */
void ApplyConnectChoice(TMyApplicationOptions &options, const ConnectChoice &choice);

/**
 * Ok of the program settings dialog: the five [Database] keys, 0 for the kind when neither
 * choice is made. Throws AppError when the file cannot be written.
 */
void StoreConnectChoice(const QString &iniPath, const ConnectChoice &choice);

/**
 * Ok of the accounting settings dialog: posts the edited row and stores it at once. A row
 * the field rules, the requisites' check digits (CheckRequisites) or the database refuse, or
 * one with a blank organisation name, throws and stays in the list as typed (pending), so the
 * dialog can stay open; MyUchetOptions and GL.NameOrg change only once the row is stored.
 * `alsoStore` writes the dialog's other settings in the row's transaction: if it throws,
 * nothing is stored and the row stays pending.
 */
using StoreStep = std::function<void(corv::db::Transaction &)>;
void StoreUchInfo(corv::data::CachedList &uchInfo, const StoreStep &alsoStore = {});

/** Cancel of the accounting settings dialog: the row returns to what was read. */
void DiscardUchInfo(corv::data::CachedList &uchInfo);
