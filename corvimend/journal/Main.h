#pragma once

#include "DocCreate.h"
#include "common/GlobalPointer.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTabBar;
class QTableView;
class QToolBar;

namespace corv::data {
class CachedList;
}

class TfrmMain;
/** The one main window of the run (held while it exists: TGlobalPointer). */
extern TfrmMain *frmMain;

/**
 * The main window: the journal of the current working period's documents. Tab 0 shows the
 * repair orders (`cdsDocu`), tab 1 the stock documents (`cdsDocs`) in the one grid `DBG`.
 *
 * The status bar `SB` holds six panels, QLabel widgets named "SB0" to "SB5": 0 the number of
 * documents (or "<Соединения нет>"), 1 the role, 2 the working period, 3 and 4 the Caps Lock
 * and Num Lock indicators, 5 empty.
 *
 * Every action is a public member named as the action. The windows of directories, reports,
 * periods and settings join through SetActionHandler(); an action without a handler stays
 * disabled, so wiring a window is one line:
 *     frmMain->SetActionHandler(frmMain->acBookColor, [] { frmBookColor->exec(); });
 */
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    /** `iniPath`: the settings file with the [MainForm] placement; empty: SettingsFilePath(). */
    explicit TfrmMain(const QString &iniPath = QString(), QWidget *parent = nullptr);
    ~TfrmMain() override;

    /** Refreshes the caption, the status bar and the enabled actions. */
    void UpdateStatusBar();
    /**
     * Enables every action by its rule: the connection, the signed-in operator's rights, the
     * active tab and whether its list has rows; an action without a handler stays disabled.
     * Runs after every change of that state and whenever a menu opens.
     */
    void UpdateActionsWorkingWithDB();
    /** Panels 3 and 4: "CAPS" and "NUM" while the locks are on; empty where nobody can tell. */
    void UpdateKeyIndicators();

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

    /** Gives an action its handler (nullptr takes it away, disabling the action). */
    void SetActionHandler(QAction *action, std::function<void()> handler);
    bool HasActionHandler(QAction *action) const { return m_handlers.contains(action); }

    /**
     * Opens a document editor modally on the current row of its list; `isNew` tells it the
     * document was just created. Set by the repair order and stock document editors; until
     * then a new document is stored and no editor opens, and acDocsEdit stays disabled on
     * that tab.
     */
    using EditorOpener = std::function<void(bool isNew)>;
    void SetDocuEditor(EditorOpener opener);
    void SetDocsEditor(EditorOpener opener);

    /** Today's date for new documents; tests put the clock elsewhere. */
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    /** Whether a barcode scan is under way: its Enter then opens no document from the grid. */
    std::function<bool()> ScanInProgress;

    /** Creates a repair order of the kind, stores it at once and opens its editor. */
    void AppendNewDocu(int kind);
    /** Creates a stock document of the kind, stores it at once and opens its editor. */
    void AppendNewDocs(int kind);

    /**
     * Reads both lists again for GL.PeriodId and refreshes the status bar: the step after the
     * working period has changed (the period chooser's Ok).
     */
    void OpenDocLists();

    /** The list of the active tab: cdsDocu on tab 0, cdsDocs on tab 1. */
    corv::data::CachedList *ActiveList() const;
    /** The active tab: 0 repair orders, 1 stock documents. */
    int TabIndex() const;

    const QString &iniPath() const { return m_iniPath; }

    // Document lists of the current working period, owned by the window.
    corv::data::CachedList *cdsDocu;
    corv::data::CachedList *cdsDocs;

    QTabBar *tcDocs = nullptr;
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

    QAction *acDocsNew;
    QAction *acDocsEdit;
    QAction *acDocsDelete;
    QAction *acDocsReload;
    QAction *acChoosePeriod;
    QAction *acDocsExit;
    QAction *acBookTovar;
    QAction *acBookUsluga;
    QAction *acBookProduct;
    QAction *acBookColor;
    QAction *acBookMaterial;
    QAction *acBookComment;
    QAction *acBookZakazch;
    QAction *acBookOperator;
    QAction *acRepSummaKvit;
    QAction *acRepUslugaKind;
    QAction *acRepKartaZak;
    QAction *acRepPrihod;
    QAction *acRepRashod;
    QAction *acRepRealiz;
    QAction *acRepNalich;
    QAction *acRepAuditLog;
    QAction *acManagePrintForms;
    QAction *acRPeriodMan;
    QAction *acOptionsUchet;
    QAction *acOptionsApp;
    QAction *acDbBackup;
    QAction *acDbRestore;
    QAction *acHelpHelp;
    QAction *acHelpAbout;
    /** In no menu: the start-up sequence runs it once. */
    QAction *acDBConnect;
    /** The day of a repair order: "Изменить статус...", "Принять оплату..." on its tab. */
    QAction *acDocuStatus;
    QAction *acDocuPayment;
    /** "Касса за день..." of the reports. */
    QAction *acRepCashDay;
    /** "Уведомления...": the messages to customers; its window brings the handler. */
    QAction *acNotifications;
    /** "Показать:" on the toolbar: all orders of the period, or a waiting list of every period. */
    QComboBox *cbShow = nullptr;
    /**
     * "Готово к выдаче: N · Просрочено: M" of every period, beside cbShow: the status bar of
     * the window's default size has no room left for it.
     */
    QLabel *lblWaiting = nullptr;

public slots:
    /** The connect step: connect, load the session data, open both lists. */
    void acDBConnectExecute();
    void acDocsNewExecute();
    void acDocsEditExecute();
    void acDocsDeleteExecute();
    void acDocsReloadExecute();
    void acHelpHelpExecute();
    void acHelpAboutExecute();
    void acDocuStatusExecute();
    void acDocuPaymentExecute();
    /** Shows the list `index` of cbShow (0: the current period's orders). */
    void ShowWaitList(int index);

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /** When an action may be enabled, besides having a handler. */
    enum class Rule {
        Always,
        Connected,
        NotConnected,
        DocsNew,
        DocsEdit,
        DocsDelete,
        Book,
        BookUser,
        Admin,
        AccountingSettings, // connected and the administrator
        AdministratorShown, // the administrator; shown at all only then
        DocuDay,
    };

    void createActions();
    void createMenus();
    void createCentralArea();
    void createStatusBar();
    /** Position, size and state from [MainForm] of the settings file. */
    void RestorePlacement();
    /** The start-up sequence after the placement: connect, sign-in, status bar. */
    void FormShow();
    void TabChange(int index);
    bool ruleHolds(Rule rule) const;
    /** Runs an action's handler when the action is enabled by then. */
    void runAction(QAction *action);
    void appendNewDoc(corv::data::CachedList &list, const DocNumbering &numbering,
                      const std::function<void(int, int, QDate)> &fill, const EditorOpener &editor);
    /** Sets a panel's nominal width (in the 8-point font's pixels). */
    void fitPanel(int panel, int width);
    void fitFirstPanel();
    void keepStatusTextsWhole();
    /** Panel 0 alone, as rows of the active list come in. */
    void UpdateDocCount();
    void BindGrid();
    void createDayActions();
    /** lblWaiting: the orders ready to collect and the overdue ones, of every period. */
    void UpdateWaitingLine();

    QString m_iniPath;
    StartupStep m_afterConnect;
    QHash<QAction *, Rule> m_rules;
    QHash<QAction *, std::function<void()>> m_handlers;
    EditorOpener m_docuEditor;
    EditorOpener m_docsEditor;
    bool m_placed = false;
    bool m_shown = false;
    /** Connected at the start, nobody signed in yet: the journal and its counts wait. */
    bool m_beforeSignIn = false;
    bool m_fieldsCreated = false;

private:
    TGlobalPointer<TfrmMain> m_global{frmMain, this};
};
