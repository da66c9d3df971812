#pragma once

#include "common/GlobalPointer.h"

#include <QWidget>

struct TMyApplicationOptions;

/**
 * The database name for the connection settings: the local file for kind 1,
 * "server/port:path" for kind 2, and an empty name (no database) for anything else.
 */
QString BuildDatabaseName(const TMyApplicationOptions &options);

class TfrmConnectDB;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TfrmConnectDB *frmConnectDB;

/** Holds the connect routine; created at start and never shown. */
class TfrmConnectDB : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmConnectDB(QWidget *parent = nullptr);
    ~TfrmConnectDB() override;

    /**
     * Opens DM's connection with MyApplicationOptions and checks the database version;
     * GL.Connected tells the outcome. Failures are reported in message boxes, except a
     * failure to read the version, which closes the connection and is rethrown.
     */
    void ConnDB();

private:
    TGlobalPointer<TfrmConnectDB> m_global{frmConnectDB, this};
};

/**
 * The rest of the connect step after ConnDB succeeded: opens the lookup lists, takes the
 * last working period as the current one, fills MyUchetOptions and GL.NameOrg and sets
 * GL.Connected.
 */
void LoadSessionData();
