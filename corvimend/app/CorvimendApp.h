#pragma once

#include <QString>
#include <memory>

class TfrmMain;
class TDM;
class TfrmAbout;
class TfrmNewZakazch;
class TfrmNewOperator;
class TfrmNewColor;
class TfrmNewMaterial;
class TfrmNewComment;
class TfrmBookZakazch;
class TfrmBookColor;
class TfrmBookMaterial;
class TfrmBookComment;
class TfrmConnectDB;
class TfrmErrorDB;
class TfrmErrorMes;
class TfrmBookOperator;
class TfrmChooseOperator;
class TfrmNewDoc;
class TfrmProduct;
class TfrmUsluga;
class TfrmZakazchInfo;
class TfrmDocu;
class TfrmFindOrder;
class TfrmTovar;
class TfrmDocs;
class TfrmChoosePeriod;
class TfrmPeriodNew;
class TfrmPeriodMan;
class TfrmOptions;
class TfrmOptionsUchet;
class TfrmOrgName;
class TfrmDbBackup;
class TfrmDbRestore;
class TfrmNotifications;
class TfrmHelp;
class TfrmNewGroup;
class TfrmSelFields;
class TfrmExport;
class TfrmImport;
class TfrmEximTT;
class TfrmProgress;
class TfrmNewTovar;
class TfrmBookTovar;
class TfrmNewUslTov;
class TfrmNewUsluga;
class TfrmNewProduct;
class TfrmBookUsluga;
class TfrmBookProduct;
class TfrmSelTovar;
class TfrmSelGroup;
class TfrmSelectRep;
class TfrmRpPrihod;
class TfrmRpRashod;
class TfrmRpRealiz;
class TfrmRpNalich;
class TfrmRpAuditLog;
class TfrmRpKartaZak;
class TfrmRpSummaKvit;
class TfrmRpUslugaKind;
class TfrmRpCashDay;

/**
 * The windows and the data module of one run: created in the order their constructors and
 * wiring need, owned here, destroyed in the reverse order of their look-ups. The program and
 * the tests build the application the same way through this object. The global pointers
 * (`frmMain`, `DM`, `frmDocu`, …) stay: each window sets its own while it exists.
 * New windows register here, in creation() and teardown alike.
 */
class TCorvimendApp
{
public:
    /**
     * Creates every window. `settingsPath` is the settings file the main window and the
     * connection options are read from; empty means the program's usual one.
     */
    explicit TCorvimendApp(const QString &settingsPath = QString());
    ~TCorvimendApp();

    TCorvimendApp(const TCorvimendApp &) = delete;
    TCorvimendApp &operator=(const TCorvimendApp &) = delete;

    /** The operator signs in after every successful connect (the program; tests choose). */
    void wireSignIn();

    TfrmMain &main() const { return *m_main; }
    TDM &dm() const { return *m_dm; }
    TfrmAbout &about() const { return *m_about; }
    TfrmNewZakazch &newZakazch() const { return *m_newZakazch; }
    TfrmNewOperator &newOperator() const { return *m_newOperator; }
    TfrmNewColor &newColor() const { return *m_newColor; }
    TfrmNewMaterial &newMaterial() const { return *m_newMaterial; }
    TfrmNewComment &newComment() const { return *m_newComment; }
    TfrmBookZakazch &bookZakazch() const { return *m_bookZakazch; }
    TfrmBookColor &bookColor() const { return *m_bookColor; }
    TfrmBookMaterial &bookMaterial() const { return *m_bookMaterial; }
    TfrmBookComment &bookComment() const { return *m_bookComment; }
    TfrmConnectDB &connectDB() const { return *m_connectDB; }
    TfrmErrorDB &errorDB() const { return *m_errorDB; }
    TfrmErrorMes &errorMes() const { return *m_errorMes; }
    TfrmBookOperator &bookOperator() const { return *m_bookOperator; }
    TfrmChooseOperator &chooseOperator() const { return *m_chooseOperator; }
    TfrmNewDoc &newDoc() const { return *m_newDoc; }
    TfrmProduct &product() const { return *m_product; }
    TfrmUsluga &usluga() const { return *m_usluga; }
    TfrmZakazchInfo &zakazchInfo() const { return *m_zakazchInfo; }
    TfrmDocu &docu() const { return *m_docu; }
    TfrmFindOrder &findOrder() const { return *m_findOrder; }
    TfrmTovar &tovar() const { return *m_tovar; }
    TfrmDocs &docs() const { return *m_docs; }
    TfrmChoosePeriod &choosePeriod() const { return *m_choosePeriod; }
    TfrmPeriodNew &periodNew() const { return *m_periodNew; }
    TfrmPeriodMan &periodMan() const { return *m_periodMan; }
    TfrmOptions &options() const { return *m_options; }
    TfrmOptionsUchet &optionsUchet() const { return *m_optionsUchet; }
    TfrmOrgName &orgName() const { return *m_orgName; }
    TfrmDbBackup &dbBackup() const { return *m_dbBackup; }
    TfrmDbRestore &dbRestore() const { return *m_dbRestore; }
    TfrmNotifications &notifications() const { return *m_notifications; }
    TfrmHelp &help() const { return *m_help; }
    TfrmNewGroup &newGroup() const { return *m_newGroup; }
    TfrmExport &exportDialog() const { return *m_export; }
    TfrmImport &importDialog() const { return *m_import; }
    TfrmEximTT &eximTT() const { return *m_eximTT; }
    TfrmSelFields &selFields() const { return *m_selFields; }
    TfrmProgress &progress() const { return *m_progress; }
    TfrmNewTovar &newTovar() const { return *m_newTovar; }
    TfrmBookTovar &bookTovar() const { return *m_bookTovar; }
    TfrmNewUslTov &newUslTov() const { return *m_newUslTov; }
    TfrmNewUsluga &newUsluga() const { return *m_newUsluga; }
    TfrmNewProduct &newProduct() const { return *m_newProduct; }
    TfrmBookUsluga &bookUsluga() const { return *m_bookUsluga; }
    TfrmBookProduct &bookProduct() const { return *m_bookProduct; }
    TfrmSelTovar &selTovar() const { return *m_selTovar; }
    TfrmSelGroup &selGroup() const { return *m_selGroup; }
    TfrmSelectRep &selectRep() const { return *m_selectRep; }
    TfrmRpPrihod &rpPrihod() const { return *m_rpPrihod; }
    TfrmRpRashod &rpRashod() const { return *m_rpRashod; }
    TfrmRpRealiz &rpRealiz() const { return *m_rpRealiz; }
    TfrmRpNalich &rpNalich() const { return *m_rpNalich; }
    TfrmRpAuditLog &rpAuditLog() const { return *m_rpAuditLog; }
    TfrmRpKartaZak &rpKartaZak() const { return *m_rpKartaZak; }
    TfrmRpSummaKvit &rpSummaKvit() const { return *m_rpSummaKvit; }
    TfrmRpUslugaKind &rpUslugaKind() const { return *m_rpUslugaKind; }
    TfrmRpCashDay &rpCashDay() const { return *m_rpCashDay; }

private:
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TfrmAbout> m_about;
    std::unique_ptr<TfrmNewZakazch> m_newZakazch;
    std::unique_ptr<TfrmNewOperator> m_newOperator;
    std::unique_ptr<TfrmNewColor> m_newColor;
    std::unique_ptr<TfrmNewMaterial> m_newMaterial;
    std::unique_ptr<TfrmNewComment> m_newComment;
    std::unique_ptr<TfrmBookZakazch> m_bookZakazch;
    std::unique_ptr<TfrmBookColor> m_bookColor;
    std::unique_ptr<TfrmBookMaterial> m_bookMaterial;
    std::unique_ptr<TfrmBookComment> m_bookComment;
    std::unique_ptr<TfrmConnectDB> m_connectDB;
    std::unique_ptr<TfrmErrorDB> m_errorDB;
    std::unique_ptr<TfrmErrorMes> m_errorMes;
    std::unique_ptr<TfrmBookOperator> m_bookOperator;
    std::unique_ptr<TfrmChooseOperator> m_chooseOperator;
    std::unique_ptr<TfrmNewDoc> m_newDoc;
    std::unique_ptr<TfrmProduct> m_product;
    std::unique_ptr<TfrmUsluga> m_usluga;
    std::unique_ptr<TfrmZakazchInfo> m_zakazchInfo;
    std::unique_ptr<TfrmDocu> m_docu;
    std::unique_ptr<TfrmFindOrder> m_findOrder;
    std::unique_ptr<TfrmTovar> m_tovar;
    std::unique_ptr<TfrmDocs> m_docs;
    std::unique_ptr<TfrmChoosePeriod> m_choosePeriod;
    std::unique_ptr<TfrmPeriodNew> m_periodNew;
    std::unique_ptr<TfrmPeriodMan> m_periodMan;
    std::unique_ptr<TfrmOptions> m_options;
    std::unique_ptr<TfrmOptionsUchet> m_optionsUchet;
    std::unique_ptr<TfrmOrgName> m_orgName;
    std::unique_ptr<TfrmDbBackup> m_dbBackup;
    std::unique_ptr<TfrmDbRestore> m_dbRestore;
    std::unique_ptr<TfrmNotifications> m_notifications;
    std::unique_ptr<TfrmHelp> m_help;
    std::unique_ptr<TfrmNewGroup> m_newGroup;
    std::unique_ptr<TfrmSelFields> m_selFields;
    std::unique_ptr<TfrmExport> m_export;
    std::unique_ptr<TfrmImport> m_import;
    std::unique_ptr<TfrmEximTT> m_eximTT;
    std::unique_ptr<TfrmProgress> m_progress;
    std::unique_ptr<TfrmNewTovar> m_newTovar;
    std::unique_ptr<TfrmBookTovar> m_bookTovar;
    std::unique_ptr<TfrmNewUslTov> m_newUslTov;
    std::unique_ptr<TfrmNewUsluga> m_newUsluga;
    std::unique_ptr<TfrmNewProduct> m_newProduct;
    std::unique_ptr<TfrmBookUsluga> m_bookUsluga;
    std::unique_ptr<TfrmBookProduct> m_bookProduct;
    std::unique_ptr<TfrmSelTovar> m_selTovar;
    std::unique_ptr<TfrmSelGroup> m_selGroup;
    std::unique_ptr<TfrmSelectRep> m_selectRep;
    std::unique_ptr<TfrmRpPrihod> m_rpPrihod;
    std::unique_ptr<TfrmRpRashod> m_rpRashod;
    std::unique_ptr<TfrmRpRealiz> m_rpRealiz;
    std::unique_ptr<TfrmRpNalich> m_rpNalich;
    std::unique_ptr<TfrmRpAuditLog> m_rpAuditLog;
    std::unique_ptr<TfrmRpKartaZak> m_rpKartaZak;
    std::unique_ptr<TfrmRpSummaKvit> m_rpSummaKvit;
    std::unique_ptr<TfrmRpUslugaKind> m_rpUslugaKind;
    std::unique_ptr<TfrmRpCashDay> m_rpCashDay;
};
