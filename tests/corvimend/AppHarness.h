/*
 * Builds the complete application for a test and hands out its windows as plain pointers. The
 * constructor empties the session state, creates the application object and then asks it for the
 * windows one by one. The application object stays their owner, so the pointers are good only
 * while it lives.
 */
#pragma once

#include "app/CorvimendApp.h"
#include "directories/BookColor.h"
#include "directories/BookComment.h"
#include "directories/BookMaterial.h"
#include "directories/BookOperator.h"
#include "directories/BookTovar.h"
#include "directories/BookZakazch.h"
#include "directories/NewColor.h"
#include "directories/NewComment.h"
#include "directories/NewGroup.h"
#include "directories/NewMaterial.h"
#include "directories/NewOperator.h"
#include "directories/NewTovar.h"
#include "directories/NewZakazch.h"
#include "errors/ErrorDB.h"
#include "errors/ErrorMes.h"
#include "journal/About.h"
#include "journal/Main.h"
#include "journal/NewDoc.h"
#include "orders/Docu.h"
#include "orders/Product.h"
#include "orders/Usluga.h"
#include "orders/ZakazchInfo.h"
#include "periods/ChoosePeriod.h"
#include "periods/PeriodMan.h"
#include "periods/PeriodNew.h"
#include "session/ChooseOperator.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "stock/Docs.h"
#include "stock/Tovar.h"
#include "support/SessionReset.h"

#include <memory>

/**
 * The whole application of a test run, built, wired and torn down exactly as the program
 * does it (through TCorvimendApp); the windows under short names for the tests. The session
 * state starts empty; connecting and signing in are the test's own steps.
 */
struct AppHarness
{
    /* The only owner here. Resetting it, as a test of the shutdown may do, leaves the pointers
       below dangling. */
    std::unique_ptr<TCorvimendApp> app;
    TfrmMain *main;
    TDM *dm;
    TfrmAbout *about;
    TfrmConnectDB *connectDB;
    TfrmErrorDB *errorDB;
    TfrmChooseOperator *chooseOperator;
    TfrmNewDoc *newDoc;
    TfrmNewZakazch *newZakazch;
    TfrmBookZakazch *bookZakazch;
    TfrmBookOperator *bookOperator;
    TfrmNewGroup *newGroup;
    TfrmNewTovar *newTovar;
    TfrmBookTovar *bookTovar;
    TfrmProduct *product;
    TfrmUsluga *usluga;
    TfrmZakazchInfo *zakazchInfo;
    TfrmDocu *docu;
    TfrmTovar *tovar;
    TfrmDocs *docs;
    TfrmChoosePeriod *choosePeriod;
    TfrmPeriodNew *periodNew;
    TfrmPeriodMan *periodMan;

    /** `settingsPath`: the run's settings file (placement and connection options). */
    explicit AppHarness(const QString &settingsPath)
    {
        /* Comes before the application is built, so that no session state of an earlier harness in
           the same process reaches the new windows. */
        resetSession();
        app = std::make_unique<TCorvimendApp>(settingsPath);
        main = &app->main();
        dm = &app->dm();
        /* window() makes a window that does not exist yet, so from here on the listed windows are
           all created at once, in this order. A test of creation on first use has to work with
           TCorvimendApp directly. Windows without a field here can be had through app->window(). */
        about = &app->window<TfrmAbout>();
        connectDB = &app->window<TfrmConnectDB>();
        errorDB = &app->window<TfrmErrorDB>();
        chooseOperator = &app->window<TfrmChooseOperator>();
        newDoc = &app->window<TfrmNewDoc>();
        newZakazch = &app->window<TfrmNewZakazch>();
        bookZakazch = &app->window<TfrmBookZakazch>();
        bookOperator = &app->window<TfrmBookOperator>();
        newGroup = &app->window<TfrmNewGroup>();
        newTovar = &app->window<TfrmNewTovar>();
        bookTovar = &app->window<TfrmBookTovar>();
        product = &app->window<TfrmProduct>();
        usluga = &app->window<TfrmUsluga>();
        zakazchInfo = &app->window<TfrmZakazchInfo>();
        docu = &app->window<TfrmDocu>();
        tovar = &app->window<TfrmTovar>();
        docs = &app->window<TfrmDocs>();
        choosePeriod = &app->window<TfrmChoosePeriod>();
        periodNew = &app->window<TfrmPeriodNew>();
        periodMan = &app->window<TfrmPeriodMan>();
    }
};
