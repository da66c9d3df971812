#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QTableView;
class QToolBar;

namespace corv::data {
class CachedList;
}

/**
 * The main window: the journal of the current working period's documents. Tab 0 shows the
 * repair orders (`cdsDocu`), tab 1 the stock documents (`cdsDocs`) in the one grid `DBG`.
 *
 * The status bar `SB` holds six panels, QLabel widgets named "SB0" to "SB5": 0 the number of
 * documents (or "<Соединения нет>"), 1 the role, 2 the working period, 3 and 4 the Caps Lock
 * and Num Lock indicators, 5 empty.
 */
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    /** `iniPath`: the settings file with the [MainForm] placement; empty: SettingsFilePath(). */
    explicit TfrmMain(const QString &iniPath = QString(), QWidget *parent = nullptr);
    ~TfrmMain() override;

    /** Refreshes the caption and the status bar from GL and the active list. */
    void UpdateStatusBar();

    /**
     * Declares the fields of both lists and ties the lists to DM's connection. The fields
     * look up into DM's lists, so this needs DM; it runs by itself before the first connect,
     * and main() calls it as soon as DM exists so that windows created later can attach to
     * the fields. Runs once.
     */
    void CreateFields();

    /**
     * The step after a successful connect at start-up (sign-in). It returns false when the
     * program must end (the main window closes). Unset: nothing happens.
     */
    using StartupStep = std::function<bool()>;
    void setAfterConnect(StartupStep step) { m_afterConnect = std::move(step); }

    /** The list of the active tab: cdsDocu on tab 0, cdsDocs on tab 1. */
    corv::data::CachedList *ActiveList() const;
    /** The active tab: 0 repair orders, 1 stock documents. */
    int TabIndex() const;

    const QString &iniPath() const { return m_iniPath; }

    // Document lists of the current working period, owned by the window.
    corv::data::CachedList *cdsDocu;
    corv::data::CachedList *cdsDocs;

    QTabBar *tcDocs;
    /** Bound to the active list (corv::data::bindGrid). */
    QTableView *DBG;
    QLabel *SBPanels[6];
    QToolBar *ToolBar1;

    QMenu *miDocs;
    QMenu *miBooks;
    QMenu *miReports;
    QMenu *miPeriods;
    QMenu *miOptions;
    QMenu *miHelp;

    QAction *acDocsReload;
    QAction *acDocsExit;
    QAction *acDBConnect;

public slots:
    /** The connect step: connect, load the session data, open both lists. */
    void acDBConnectExecute();
    void acDocsReloadExecute();

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createCentralArea();
    void createStatusBar();
    /** Position, size and state from [MainForm] of the settings file. */
    void RestorePlacement();
    /** The start-up sequence after the placement: connect, sign-in, status bar. */
    void FormShow();
    void TabChange(int index);
    void UpdateActions();
    /** Sets a panel to its width, or wider when its text needs more. */
    void fitPanel(int panel, int width);
    void BindGrid();

    QString m_iniPath;
    StartupStep m_afterConnect;
    bool m_placed = false;
    bool m_shown = false;
    bool m_fieldsCreated = false;
};

/** The one main window of the run (set by its constructor). */
extern TfrmMain *frmMain;
