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
class TfrmTovar;
class TfrmDocs;
class TfrmChoosePeriod;
class TfrmPeriodNew;
class TfrmPeriodMan;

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
    TfrmTovar &tovar() const { return *m_tovar; }
    TfrmDocs &docs() const { return *m_docs; }
    TfrmChoosePeriod &choosePeriod() const { return *m_choosePeriod; }
    TfrmPeriodNew &periodNew() const { return *m_periodNew; }
    TfrmPeriodMan &periodMan() const { return *m_periodMan; }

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
    std::unique_ptr<TfrmTovar> m_tovar;
    std::unique_ptr<TfrmDocs> m_docs;
    std::unique_ptr<TfrmChoosePeriod> m_choosePeriod;
    std::unique_ptr<TfrmPeriodNew> m_periodNew;
    std::unique_ptr<TfrmPeriodMan> m_periodMan;
};
