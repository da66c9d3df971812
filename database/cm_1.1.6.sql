/* Corvimend database, version CM_1.1.6: the schema that Corvimend works with.
   Dialect 3, default character set WIN1251. The program creates the empty database file and
   runs this script, then initial_data.sql.

   Constraint names
     PK_<TABLE>                   primary keys (PK_USLTOV spans USLUGA_ID, TOVAR_ID)
     FK_TOVAR_1                   TOVAR.GR_ID        -> TOVARGR
     FK_USLUGAGR_1                USLUGAGR.KINDDOC_ID -> KINDDOC
     FK_USLUGA_1                  USLUGA.GR_ID       -> USLUGAGR
     FK_USLTOV_1, FK_USLTOV_2     USLTOV.USLUGA_ID   -> USLUGA, USLTOV.TOVAR_ID -> TOVAR
     FK_PRODUCTGR_1               PRODUCTGR.KINDDOC_ID -> KINDDOC
     FK_PRODUCT_1                 PRODUCT.GR_ID      -> PRODUCTGR
     FK_PRIEMSCHIK_1              PRIEMSCHIK.ROLE_ID -> ROLETAB
     FK_DOCU_1                    DOCU.KINDDOC_ID    -> KINDDOC
     FK_DOCU_2  (cascade)         DOCU.RPERIOD_ID    -> RPERIOD
     FK_DOCU_3, FK_DOCU_4         DOCU.ZAKAZCH_ID    -> ZAKAZCH, DOCU.PRIEMSCHIK_ID -> PRIEMSCHIK
     FK_DOCU_5                    DOCU.GARANT        -> GARANT
     FK_PMOVES_1 (cascade)        PMOVES.DOC_ID      -> DOCU
     FK_PMOVES_2 .. FK_PMOVES_5   PMOVES.PRODUCT_ID, COLOR_ID, MATERIAL_ID, PPARA
     FK_UMOVES_1 (cascade)        UMOVES.DOC_ID      -> DOCU
     FK_UMOVES_2                  UMOVES.USLUGA_ID   -> USLUGA
     FK_DOCS_2                    DOCS.KINDDOC_ID    -> KINDDOC
     FK_DOCS_4  (cascade)         DOCS.RPERIOD_ID    -> RPERIOD
     FK_DOCS_5                    DOCS.DOCU_ID       -> DOCU (a repair order with a write-off
                                  document cannot be deleted before that document)
     FK_MOVES_2                   MOVES.TOVAR_ID     -> TOVAR
     FK_MOVES_3 (cascade)         MOVES.DOC_ID       -> DOCS
     FK_OSTATOK_2, FK_OSTATOK_4 (cascade)  OSTATOK.TOVAR_ID -> TOVAR, OSTATOK.RPERIOD_ID -> RPERIOD
     FK_SDOCS_1, FK_SDOCS_6 (cascade)      SDOCS.KINDDOC_ID -> KINDDOC, SDOCS.RPERIOD_ID -> RPERIOD
     FK_SMOVES_1 (cascade), FK_SMOVES_2    SMOVES.SDOC_ID -> SDOCS, SMOVES.TOVAR_ID -> TOVAR
   "cascade" means ON DELETE CASCADE ON UPDATE CASCADE: the programs delete only a document's
   or a period's head row.

   Generators: GEN_<TABLE>_ID for the tables whose keys the database hands out; the ordering
   numbers of the document lines come from GEN_PMOVES_NPP, GEN_UMOVES_NPP and GEN_MOVES_NPP.
   The flat directories have no generator: their windows propose GET_MAX_<TABLE>_ID + 1.

   The documents of a period are counted without ever updating the period's row on a store:
   DOCU_AIUD and DOCS_AIUD insert +1 or -1 into RPERIOD_CNT (an insert never waits for another
   workstation, where an update of one row makes every concurrent store conflict), and the
   count of a period is RPERIOD.DOCU_CNT (DOCS_CNT) plus the sum of its RPERIOD_CNT rows.
   P_RPERIOD_CNT_FOLD moves those rows into the two columns; the program runs it at start.
   RPERIOD_BD lets a period go with its repair orders even when write-off documents are based
   on them.

   Receipt and stock document numbers are unique within their period (UNQ_DOCU_NUMBER,
   UNQ_DOCS_NUMBER), whoever stores them. GET_DOCU_NUMBER and GET_DOCS_NUMBER hand out the
   next number from a generator kept past the largest number, so that workstations creating
   documents at once never take the same one and never wait for each other.

   Beyond the base schema (cm_1.0.0.sql) and the conversion steps' own objects, a database
   converted to this version also needs what Basemover2's completion adds where it is missing
   (lib/db/SchemaCompleteness lists it): RPERIOD.DOCU_CNT, PRIEMSCHIK.PASSWD widened to 128,
   FK_DOCU_2, the seven indexes, the triggers DOCU_AIUD, DOCS_AIUD and RPERIOD_BD, the
   procedures GET_RPERIOD_ID, P_NALICHALL, P_PERIOD_CLOSE and P_PERIOD_OPEN, and the period
   locks (E_PERIOD_CLOSED, P_PERIOD_LOCK, the *_LOCK triggers), the order status and the
   payments (DOCU.STATUS, DOCU_STATUS, PAYMENT, their generators, IDX_PAYMENT_MOMENT,
   IDX_DOCU_STATUS and triggers, an order's earlier RECEIVED carried over as its first
   payment) and the audit log (AUDIT_LOG, P_AUDIT, the *_AUDIT triggers); it also replaces the
   stock procedures P_NALICHD1, P_NALICHALL and P_PERIOD_CLOSE with the bodies below. With
   them come the counting and numbering objects (RPERIOD_CNT, RPERIOD_BU, P_RPERIOD_CNT_FOLD,
   the number generators and procedures, the unique numbers where the stored numbers allow
   them), SIGNIN_FAIL, and every procedure the programs call that a database lost.

   Stock follows one rule: the stock of a goods item on a date is the opening balance of the
   earliest period plus every stock movement dated up to that date, whatever the state of the
   periods. Closing a period locks it and records the balances that follow from the rule (the
   next periods' OSTATOK and SUM_OST, its own SUM_OST1); it never changes a figure. The
   triggers *_LOCK (through P_PERIOD_LOCK and the exception E_PERIOD_CLOSED) refuse, from any
   client, a stock document or line of a closed period or dated into one (or up to the end of
   the closed periods the chain starts with), and a change of a repair order's content, lines
   included, in a closed period; its payment and issue may still change.

   Group trees (TOVARGR, USLUGAGR, PRODUCTGR) have one root group, ID 0 and PARENT_ID -1.
   P_FULLPATH joins the names from the root down with " / "; ISCHILDGR and P_FULLPATH stop
   after 16 levels so that a parent cycle in damaged data cannot loop forever. */

/* Domains */

CREATE DOMAIN DOM_ID_INTEGER AS INTEGER;
CREATE DOMAIN DOM_SUMMA AS DECIMAL(18,2);
CREATE DOMAIN DOM_CENA AS DECIMAL(18,2);
CREATE DOMAIN DOM_KOLVO AS DECIMAL(18,3);
CREATE DOMAIN DOM_BOOLEAN AS CHAR(1) NOT NULL;

/* Generators */

CREATE SEQUENCE GEN_RPERIOD_ID;
CREATE SEQUENCE GEN_OSTATOK_ID;
CREATE SEQUENCE GEN_SDOCS_ID;
CREATE SEQUENCE GEN_SMOVES_ID;
CREATE SEQUENCE GEN_DOCU_ID;
CREATE SEQUENCE GEN_PMOVES_ID;
CREATE SEQUENCE GEN_UMOVES_ID;
CREATE SEQUENCE GEN_DOCS_ID;
CREATE SEQUENCE GEN_MOVES_ID;
CREATE SEQUENCE GEN_TOVAR_ID;
CREATE SEQUENCE GEN_TOVARGR_ID;
CREATE SEQUENCE GEN_USLUGAGR_ID;
CREATE SEQUENCE GEN_PRODUCTGR_ID;
CREATE SEQUENCE GEN_PMOVES_NPP;
CREATE SEQUENCE GEN_UMOVES_NPP;
CREATE SEQUENCE GEN_MOVES_NPP;
CREATE SEQUENCE GEN_DOCU_NUMBER;
CREATE SEQUENCE GEN_DOCS_NUMBER;

/* Directories */

CREATE TABLE KINDDOC (
    ID       INTEGER NOT NULL,
    NAME     VARCHAR(40) NOT NULL,
    TYPEDOC  INTEGER,
    OPER     INTEGER,
    CONSTRAINT PK_KINDDOC PRIMARY KEY (ID)
);

CREATE TABLE TOVARGR (
    ID         INTEGER NOT NULL,
    PARENT_ID  INTEGER NOT NULL,
    NAME       VARCHAR(100) NOT NULL,
    LEVELI     INTEGER,
    CONSTRAINT PK_TOVARGR PRIMARY KEY (ID)
);

CREATE TABLE TOVAR (
    ID         INTEGER NOT NULL,
    GR_ID      INTEGER NOT NULL,
    ARTIKUL    VARCHAR(20),
    EAN13      VARCHAR(14),
    NAME       VARCHAR(100) NOT NULL,
    EDIZM      VARCHAR(10),
    CENA       DECIMAL(18,2),
    CENA_PROD  DECIMAL(18,2),
    CONSTRAINT PK_TOVAR PRIMARY KEY (ID),
    CONSTRAINT FK_TOVAR_1 FOREIGN KEY (GR_ID) REFERENCES TOVARGR (ID)
);

CREATE TABLE USLUGAGR (
    ID          INTEGER NOT NULL,
    PARENT_ID   INTEGER NOT NULL,
    NAME        VARCHAR(100) NOT NULL,
    LEVELI      INTEGER,
    KINDDOC_ID  INTEGER,
    CONSTRAINT PK_USLUGAGR PRIMARY KEY (ID),
    CONSTRAINT FK_USLUGAGR_1 FOREIGN KEY (KINDDOC_ID) REFERENCES KINDDOC (ID)
);

CREATE TABLE USLUGA (
    ID     INTEGER NOT NULL,
    GR_ID  INTEGER NOT NULL,
    NAME   VARCHAR(100) NOT NULL,
    EAN13  VARCHAR(14),
    NUMPR  INTEGER,
    SUMMA  DECIMAL(18,2) NOT NULL,
    CONSTRAINT PK_USLUGA PRIMARY KEY (ID),
    CONSTRAINT FK_USLUGA_1 FOREIGN KEY (GR_ID) REFERENCES USLUGAGR (ID)
);

CREATE TABLE USLTOV (
    USLUGA_ID  INTEGER NOT NULL,
    TOVAR_ID   INTEGER NOT NULL,
    KOLVO      DECIMAL(18,3) NOT NULL,
    CENA       DECIMAL(18,2) NOT NULL,
    CONSTRAINT PK_USLTOV PRIMARY KEY (USLUGA_ID, TOVAR_ID),
    CONSTRAINT FK_USLTOV_1 FOREIGN KEY (USLUGA_ID) REFERENCES USLUGA (ID),
    CONSTRAINT FK_USLTOV_2 FOREIGN KEY (TOVAR_ID) REFERENCES TOVAR (ID)
);

CREATE TABLE PRODUCTGR (
    ID          INTEGER NOT NULL,
    PARENT_ID   INTEGER NOT NULL,
    NAME        VARCHAR(100) NOT NULL,
    LEVELI      INTEGER,
    KINDDOC_ID  INTEGER,
    CONSTRAINT PK_PRODUCTGR PRIMARY KEY (ID),
    CONSTRAINT FK_PRODUCTGR_1 FOREIGN KEY (KINDDOC_ID) REFERENCES KINDDOC (ID)
);

CREATE TABLE PRODUCT (
    ID     INTEGER NOT NULL,
    GR_ID  INTEGER NOT NULL,
    NAME   VARCHAR(100) NOT NULL,
    CONSTRAINT PK_PRODUCT PRIMARY KEY (ID),
    CONSTRAINT FK_PRODUCT_1 FOREIGN KEY (GR_ID) REFERENCES PRODUCTGR (ID)
);

CREATE TABLE COLOR (
    ID    INTEGER NOT NULL,
    NAME  VARCHAR(30) NOT NULL,
    CONSTRAINT PK_COLOR PRIMARY KEY (ID)
);

CREATE TABLE MATERIAL (
    ID    INTEGER NOT NULL,
    NAME  VARCHAR(30) NOT NULL,
    CONSTRAINT PK_MATERIAL PRIMARY KEY (ID)
);

CREATE TABLE COMMENT (
    ID    INTEGER NOT NULL,
    NAME  VARCHAR(100) NOT NULL,
    CONSTRAINT PK_COMMENT PRIMARY KEY (ID)
);

CREATE TABLE PPARA (
    ID    INTEGER NOT NULL,
    NAME  VARCHAR(30) NOT NULL,
    CONSTRAINT PK_PPARA PRIMARY KEY (ID)
);

CREATE TABLE GARANT (
    ID    INTEGER NOT NULL,
    NAME  VARCHAR(30) NOT NULL,
    CONSTRAINT PK_GARANT PRIMARY KEY (ID)
);

CREATE TABLE ZAKAZCH (
    ID     INTEGER NOT NULL,
    NAME   VARCHAR(60) NOT NULL,
    ADRES  VARCHAR(60),
    PHONE  VARCHAR(30),
    DTR    DATE,
    EMAIL      VARCHAR(100),
    NOTIFY_OK  SMALLINT DEFAULT 0 NOT NULL,
    CONSTRAINT PK_ZAKAZCH PRIMARY KEY (ID),
    CONSTRAINT CHK_ZAKAZCH_1 CHECK (NOTIFY_OK IN (0, 1))
);

CREATE TABLE ROLETAB (
    ID    DOM_ID_INTEGER NOT NULL,
    NAME  VARCHAR(30) NOT NULL,
    CONSTRAINT PK_ROLETAB PRIMARY KEY (ID)
);

/* PASSWD holds an Argon2id string of libsodium (up to 128 characters). */
CREATE TABLE PRIEMSCHIK (
    ID               INTEGER NOT NULL,
    FIO              VARCHAR(60) NOT NULL,
    PASSWD           VARCHAR(128),
    ROLE_ID          DOM_ID_INTEGER NOT NULL,
    ZAK_VIEW         DOM_BOOLEAN,
    ZAK_INSERT       DOM_BOOLEAN,
    ZAK_EDIT         DOM_BOOLEAN,
    ZAK_DELETE       DOM_BOOLEAN,
    SKL_VIEW         DOM_BOOLEAN,
    SKL_INSERT       DOM_BOOLEAN,
    SKL_EDIT         DOM_BOOLEAN,
    SKL_DELETE       DOM_BOOLEAN,
    DOSTUP_BOOK      DOM_BOOLEAN,
    DOSTUP_BOOKUSER  DOM_BOOLEAN,
    CONSTRAINT PK_PRIEMSCHIK PRIMARY KEY (ID),
    CONSTRAINT FK_PRIEMSCHIK_1 FOREIGN KEY (ROLE_ID) REFERENCES ROLETAB (ID)
);

/* Exactly one row: the organisation and the accounting parameters. */
CREATE TABLE UCHINFO (
    NAMEORG    VARCHAR(100) NOT NULL,
    RUKOVOD    VARCHAR(50),
    GLAVBUH    VARCHAR(50),
    ADRESORG   VARCHAR(100),
    PHONEORG   VARCHAR(30),
    INN        VARCHAR(12),
    KPP        VARCHAR(9),
    OGRN       VARCHAR(15),
    BANKNAME   VARCHAR(100),
    SCHET      VARCHAR(20),
    KORSCHET   VARCHAR(20),
    BANKBIK    VARCHAR(9),
    DENED      VARCHAR(10),
    SERDEF     VARCHAR(6),
    VREMDEF    VARCHAR(20),
    AUTOSKLAD  CHAR(1) NOT NULL,
    DVDELTA    INTEGER NOT NULL
);

/* Working periods and opening stock */

CREATE TABLE RPERIOD (
    ID        DOM_ID_INTEGER NOT NULL,
    DATE_1    DATE,
    DATE_2    DATE,
    ACT       CHAR(1),
    DOCU_CNT  INTEGER DEFAULT 0,
    DOCS_CNT  INTEGER DEFAULT 0,
    SUM_OST   DOM_SUMMA,
    SUM_OST1  DOM_SUMMA,
    CONSTRAINT PK_RPERIOD PRIMARY KEY (ID)
);

/* Documents added (+1) or taken away (-1) per period since P_RPERIOD_CNT_FOLD last ran. No
   foreign key: the rows of a deleted period are dropped by the next fold. */
CREATE TABLE RPERIOD_CNT (
    RPERIOD_ID  INTEGER NOT NULL,
    DOCU_CNT    INTEGER DEFAULT 0 NOT NULL,
    DOCS_CNT    INTEGER DEFAULT 0 NOT NULL
);

CREATE TABLE OSTATOK (
    ID          DOM_ID_INTEGER NOT NULL,
    RPERIOD_ID  DOM_ID_INTEGER NOT NULL,
    TOVAR_ID    DOM_ID_INTEGER NOT NULL,
    KOLVO       DOM_KOLVO NOT NULL,
    SUMMA       DOM_SUMMA NOT NULL,
    CONSTRAINT PK_OSTATOK PRIMARY KEY (ID),
    CONSTRAINT FK_OSTATOK_2 FOREIGN KEY (TOVAR_ID) REFERENCES TOVAR (ID),
    CONSTRAINT FK_OSTATOK_4 FOREIGN KEY (RPERIOD_ID) REFERENCES RPERIOD (ID)
        ON DELETE CASCADE ON UPDATE CASCADE
);

/* Wrong passwords at sign-in, of every workstation: the next try of the operator waits
   longer, and the administrator sees them (SEEN 'T' once shown). */
CREATE TABLE SIGNIN_FAIL (
    PRIEMSCHIK_ID  INTEGER NOT NULL,
    FAILED_AT      TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
    WORKSTATION    VARCHAR(60),
    SEEN           CHAR(1) DEFAULT 'F' NOT NULL
);

/* Repair orders */

CREATE TABLE DOCU (
    ID             INTEGER NOT NULL,
    KINDDOC_ID     INTEGER NOT NULL,
    RPERIOD_ID     INTEGER NOT NULL,
    SERIES         VARCHAR(6) NOT NULL,
    NUMBER         INTEGER NOT NULL,
    DATEP          DATE NOT NULL,
    DATEV          DATE,
    ZAKAZCH_ID     INTEGER NOT NULL,
    PRIEMSCHIK_ID  INTEGER NOT NULL,
    COMMENT        VARCHAR(100),
    TOTAL          DECIMAL(18,2) NOT NULL,
    OTKLTYPE       INTEGER NOT NULL,
    OTKLPROC       INTEGER NOT NULL,
    OTKLSUM        DECIMAL(18,2) NOT NULL,
    TOTAL_WOTKL    DECIMAL(18,2) NOT NULL,
    RECEIVED       DECIMAL(18,2) NOT NULL,
    DEBT           DECIMAL(18,2) NOT NULL,
    GARANT         INTEGER,
    DATEVYD        DATE,
    VREMVYD        VARCHAR(20),
    STATUS         SMALLINT DEFAULT 0 NOT NULL,
    CONSTRAINT PK_DOCU PRIMARY KEY (ID),
    CONSTRAINT FK_DOCU_1 FOREIGN KEY (KINDDOC_ID) REFERENCES KINDDOC (ID),
    CONSTRAINT FK_DOCU_2 FOREIGN KEY (RPERIOD_ID) REFERENCES RPERIOD (ID)
        ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT FK_DOCU_3 FOREIGN KEY (ZAKAZCH_ID) REFERENCES ZAKAZCH (ID),
    CONSTRAINT FK_DOCU_4 FOREIGN KEY (PRIEMSCHIK_ID) REFERENCES PRIEMSCHIK (ID),
    CONSTRAINT FK_DOCU_5 FOREIGN KEY (GARANT) REFERENCES GARANT (ID)
);

CREATE TABLE PMOVES (
    ID           INTEGER NOT NULL,
    DOC_ID       INTEGER NOT NULL,
    NUM          INTEGER,
    PRODUCT_ID   INTEGER NOT NULL,
    COLOR_ID     INTEGER,
    MATERIAL_ID  INTEGER,
    PROCIZN      INTEGER,
    PPARA        INTEGER,
    NPP          INTEGER NOT NULL,
    CONSTRAINT PK_PMOVES PRIMARY KEY (ID),
    CONSTRAINT FK_PMOVES_1 FOREIGN KEY (DOC_ID) REFERENCES DOCU (ID)
        ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT FK_PMOVES_2 FOREIGN KEY (PRODUCT_ID) REFERENCES PRODUCT (ID),
    CONSTRAINT FK_PMOVES_3 FOREIGN KEY (COLOR_ID) REFERENCES COLOR (ID),
    CONSTRAINT FK_PMOVES_4 FOREIGN KEY (MATERIAL_ID) REFERENCES MATERIAL (ID),
    CONSTRAINT FK_PMOVES_5 FOREIGN KEY (PPARA) REFERENCES PPARA (ID)
);

CREATE TABLE UMOVES (
    ID         INTEGER NOT NULL,
    DOC_ID     INTEGER NOT NULL,
    NUM        INTEGER,
    USLUGA_ID  INTEGER NOT NULL,
    SUMMA      DECIMAL(18,2) NOT NULL,
    NPP        INTEGER NOT NULL,
    CONSTRAINT PK_UMOVES PRIMARY KEY (ID),
    CONSTRAINT FK_UMOVES_1 FOREIGN KEY (DOC_ID) REFERENCES DOCU (ID)
        ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT FK_UMOVES_2 FOREIGN KEY (USLUGA_ID) REFERENCES USLUGA (ID)
);

/* Stock documents */

CREATE TABLE DOCS (
    ID            INTEGER NOT NULL,
    KINDDOC_ID    INTEGER NOT NULL,
    RPERIOD_ID    DOM_ID_INTEGER NOT NULL,
    DATEDOC       DATE NOT NULL,
    NUMBER        VARCHAR(20) NOT NULL,
    SUMMA         DECIMAL(18,2) NOT NULL,
    SUMMA_REALIZ  DECIMAL(18,2),
    COMMENT       VARCHAR(50),
    DOCU_ID       INTEGER,
    CONSTRAINT PK_DOCS PRIMARY KEY (ID),
    CONSTRAINT FK_DOCS_2 FOREIGN KEY (KINDDOC_ID) REFERENCES KINDDOC (ID),
    CONSTRAINT FK_DOCS_4 FOREIGN KEY (RPERIOD_ID) REFERENCES RPERIOD (ID)
        ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT FK_DOCS_5 FOREIGN KEY (DOCU_ID) REFERENCES DOCU (ID)
);

CREATE TABLE MOVES (
    ID            INTEGER NOT NULL,
    DOC_ID        INTEGER NOT NULL,
    TOVAR_ID      INTEGER NOT NULL,
    KOLVO         DECIMAL(18,3) NOT NULL,
    CENA          DECIMAL(18,2) NOT NULL,
    SUMMA         DECIMAL(18,2) NOT NULL,
    NPP           INTEGER NOT NULL,
    CENA_REALIZ   DECIMAL(18,2),
    SUMMA_REALIZ  DECIMAL(18,2),
    CONSTRAINT PK_MOVES PRIMARY KEY (ID),
    CONSTRAINT FK_MOVES_2 FOREIGN KEY (TOVAR_ID) REFERENCES TOVAR (ID),
    CONSTRAINT FK_MOVES_3 FOREIGN KEY (DOC_ID) REFERENCES DOCS (ID)
        ON DELETE CASCADE ON UPDATE CASCADE
);

/* Kept for compatibility with older databases; neither program uses them. */

CREATE TABLE SDOCS (
    ID          DOM_ID_INTEGER NOT NULL,
    KINDDOC_ID  DOM_ID_INTEGER NOT NULL,
    RPERIOD_ID  DOM_ID_INTEGER NOT NULL,
    DATEDOC     DATE NOT NULL,
    NUMBER      VARCHAR(20) NOT NULL,
    SUMMA       DOM_SUMMA NOT NULL,
    COMMENT     VARCHAR(50),
    CONSTRAINT PK_SDOCS PRIMARY KEY (ID),
    CONSTRAINT FK_SDOCS_1 FOREIGN KEY (KINDDOC_ID) REFERENCES KINDDOC (ID),
    CONSTRAINT FK_SDOCS_6 FOREIGN KEY (RPERIOD_ID) REFERENCES RPERIOD (ID)
        ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE SMOVES (
    ID        DOM_ID_INTEGER NOT NULL,
    SDOC_ID   DOM_ID_INTEGER NOT NULL,
    TOVAR_ID  DOM_ID_INTEGER NOT NULL,
    KOLVO     DOM_KOLVO NOT NULL,
    CENA      DOM_CENA NOT NULL,
    SUMMA     DOM_SUMMA NOT NULL,
    NPP       DOM_ID_INTEGER NOT NULL,
    CONSTRAINT PK_SMOVES PRIMARY KEY (ID),
    CONSTRAINT FK_SMOVES_1 FOREIGN KEY (SDOC_ID) REFERENCES SDOCS (ID)
        ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT FK_SMOVES_2 FOREIGN KEY (TOVAR_ID) REFERENCES TOVAR (ID)
);

/* Indexes for the date filters of the journal, the reports and the stock rule, and for the
   largest receipt number (also the search by number). IDX_DOCU_DATEP_ID_DESC gives the
   search by a common name or phone its newest orders first without sorting them all. */

CREATE INDEX IDX_DOCU_DATEP ON DOCU (DATEP);
CREATE DESCENDING INDEX IDX_DOCU_NUMBER ON DOCU (NUMBER);
CREATE INDEX IDX_DOCS_DATEDOC ON DOCS (DATEDOC);
CREATE DESCENDING INDEX IDX_DOCU_DATEP_ID_DESC ON DOCU (DATEP, ID);

/* The journal's two lists and the customers come in the order these indexes keep, so the
   engine reads them along the index instead of sorting a whole period (a sort of 100 000
   orders holds tens of megabytes of the program's memory, never given back). */

CREATE INDEX IDX_DOCU_JOURNAL ON DOCU (RPERIOD_ID, DATEP, NUMBER);
CREATE INDEX IDX_DOCS_JOURNAL ON DOCS (RPERIOD_ID, DATEDOC, NUMBER);
CREATE INDEX IDX_ZAKAZCH_NAME ON ZAKAZCH (NAME);

CREATE INDEX IDX_RPERIOD_CNT ON RPERIOD_CNT (RPERIOD_ID);

/* A receipt is known by its series and number, a stock document by its number, within the
   working period (older databases may have numbered each period anew). */
ALTER TABLE DOCU ADD CONSTRAINT UNQ_DOCU_NUMBER UNIQUE (RPERIOD_ID, SERIES, NUMBER);
ALTER TABLE DOCS ADD CONSTRAINT UNQ_DOCS_NUMBER UNIQUE (RPERIOD_ID, NUMBER);

/* Raised when a change would touch a closed working period; the text names the period. */
CREATE EXCEPTION E_PERIOD_CLOSED 'Рабочий период закрыт';

/* Audit log: one row per inserted, changed or deleted row of the audited tables, written by
   their triggers through P_AUDIT. DOC_ID is the document the row belongs to (the order of an
   order's line, the stock document of a goods line). CHANGES holds the changed columns, each
   NAME, old and new value separated by ASCII 31 and ended by ASCII 30; a value that is not
   null starts with '='. PROGRAM is 'T' when Corvimend made the change (it names itself and
   the operator in the attachment's USER_SESSION context), 'F' for any other client. */
CREATE SEQUENCE GEN_AUDIT_LOG_ID;

CREATE TABLE AUDIT_LOG (
    ID              BIGINT NOT NULL,
    MOMENT          TIMESTAMP NOT NULL,
    TABLE_NAME      VARCHAR(31) NOT NULL,
    ROW_ID          INTEGER,
    DOC_ID          INTEGER,
    ACTION          CHAR(1) NOT NULL,
    CHANGES         VARCHAR(12000),
    PRIEMSCHIK_ID   INTEGER,
    OPERATOR        VARCHAR(60),
    PROGRAM         CHAR(1) DEFAULT 'F' NOT NULL,
    DB_USER         VARCHAR(63),
    CLIENT_PROCESS  VARCHAR(255),
    CONSTRAINT PK_AUDIT_LOG PRIMARY KEY (ID)
);

CREATE INDEX IDX_AUDIT_LOG_DOC ON AUDIT_LOG (DOC_ID);
CREATE INDEX IDX_AUDIT_LOG_MOMENT ON AUDIT_LOG (MOMENT);

CREATE EXCEPTION E_AUDIT_READONLY 'Журнал изменений не изменяется и не удаляется.';

/* Triggers */

SET TERM ^ ;

CREATE TRIGGER RPERIOD_BI FOR RPERIOD ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_RPERIOD_ID, 1);
END^

CREATE TRIGGER OSTATOK_BI FOR OSTATOK ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_OSTATOK_ID, 1);
END^

CREATE TRIGGER SDOCS_BI FOR SDOCS ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_SDOCS_ID, 1);
END^

CREATE TRIGGER SMOVES_BI FOR SMOVES ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_SMOVES_ID, 1);
END^

/* The write-off of goods consumed by services inserts lines without ID and NPP. */
CREATE TRIGGER MOVES_BI FOR MOVES ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_MOVES_ID, 1);
    IF (NEW.NPP IS NULL) THEN
        NEW.NPP = GEN_ID(GEN_MOVES_NPP, 1);
END^

/* A period goes with its documents (cascade). A write-off document based on one of its
   repair orders would hold the order back (FK_DOCS_5), so the link is cut first: a write-off
   of the same period then goes by cascade as well, one of another period keeps its lines. */
CREATE TRIGGER RPERIOD_BD FOR RPERIOD ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    UPDATE DOCS SET DOCU_ID = NULL
    WHERE DOCU_ID IN (SELECT ID FROM DOCU WHERE RPERIOD_ID = OLD.ID);
END^

/* A period whose key changes takes its documents along by cascade, and each of them counts
   again under the new key: the period starts from zero and its pending rows go. */
CREATE TRIGGER RPERIOD_BU FOR RPERIOD ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
    IF (NEW.ID IS DISTINCT FROM OLD.ID) THEN
    BEGIN
        DELETE FROM RPERIOD_CNT WHERE RPERIOD_ID = OLD.ID;
        NEW.DOCU_CNT = 0;
        NEW.DOCS_CNT = 0;
    END
END^

CREATE TRIGGER DOCU_AIUD FOR DOCU ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    IF (INSERTING OR (UPDATING AND NEW.RPERIOD_ID IS DISTINCT FROM OLD.RPERIOD_ID)) THEN
        INSERT INTO RPERIOD_CNT (RPERIOD_ID, DOCU_CNT) VALUES (NEW.RPERIOD_ID, 1);
    IF (DELETING OR (UPDATING AND NEW.RPERIOD_ID IS DISTINCT FROM OLD.RPERIOD_ID)) THEN
        INSERT INTO RPERIOD_CNT (RPERIOD_ID, DOCU_CNT) VALUES (OLD.RPERIOD_ID, -1);
END^

CREATE TRIGGER DOCS_AIUD FOR DOCS ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    IF (INSERTING OR (UPDATING AND NEW.RPERIOD_ID IS DISTINCT FROM OLD.RPERIOD_ID)) THEN
        INSERT INTO RPERIOD_CNT (RPERIOD_ID, DOCS_CNT) VALUES (NEW.RPERIOD_ID, 1);
    IF (DELETING OR (UPDATING AND NEW.RPERIOD_ID IS DISTINCT FROM OLD.RPERIOD_ID)) THEN
        INSERT INTO RPERIOD_CNT (RPERIOD_ID, DOCS_CNT) VALUES (OLD.RPERIOD_ID, -1);
END^

/* Moves the pending counts into RPERIOD.DOCU_CNT and DOCS_CNT. Each row is deleted as it is
   added, so a row another transaction commits meanwhile stays for the next fold, and a fold
   running at the same time fails on the rows it shares with this one instead of counting
   them twice. */
CREATE PROCEDURE P_RPERIOD_CNT_FOLD
AS
DECLARE VARIABLE K CHAR(8) CHARACTER SET OCTETS;
DECLARE VARIABLE P INTEGER;
DECLARE VARIABLE U INTEGER;
DECLARE VARIABLE S INTEGER;
DECLARE VARIABLE CUR INTEGER;
DECLARE VARIABLE SUM_U INTEGER;
DECLARE VARIABLE SUM_S INTEGER;
BEGIN
    CUR = NULL;
    SUM_U = 0;
    SUM_S = 0;
    FOR SELECT RDB$DB_KEY, RPERIOD_ID, DOCU_CNT, DOCS_CNT FROM RPERIOD_CNT ORDER BY RPERIOD_ID
        INTO :K, :P, :U, :S
    DO
    BEGIN
        IF (CUR IS NOT NULL AND P <> CUR AND (SUM_U <> 0 OR SUM_S <> 0)) THEN
            UPDATE RPERIOD SET DOCU_CNT = COALESCE(DOCU_CNT, 0) + :SUM_U,
                               DOCS_CNT = COALESCE(DOCS_CNT, 0) + :SUM_S
            WHERE ID = :CUR;
        IF (CUR IS NOT NULL AND P <> CUR) THEN
        BEGIN
            SUM_U = 0;
            SUM_S = 0;
        END
        CUR = P;
        DELETE FROM RPERIOD_CNT WHERE RDB$DB_KEY = :K;
        SUM_U = SUM_U + U;
        SUM_S = SUM_S + S;
    END
    IF (CUR IS NOT NULL AND (SUM_U <> 0 OR SUM_S <> 0)) THEN
        UPDATE RPERIOD SET DOCU_CNT = COALESCE(DOCU_CNT, 0) + :SUM_U,
                           DOCS_CNT = COALESCE(DOCS_CNT, 0) + :SUM_S
        WHERE ID = :CUR;
END^

/* Keys and ordering numbers */

CREATE PROCEDURE GET_RPERIOD_ID RETURNS (ID INTEGER)
AS
BEGIN
    ID = GEN_ID(GEN_RPERIOD_ID, 1);
END^

CREATE PROCEDURE GET_DOCU_ID RETURNS (ID INTEGER)
AS
BEGIN
    ID = GEN_ID(GEN_DOCU_ID, 1);
END^

CREATE PROCEDURE GET_DOCS_ID RETURNS (ID INTEGER)
AS
BEGIN
    ID = GEN_ID(GEN_DOCS_ID, 1);
END^

CREATE PROCEDURE GET_PMOVES_ID RETURNS (ID INTEGER)
AS
BEGIN
    ID = GEN_ID(GEN_PMOVES_ID, 1);
END^

CREATE PROCEDURE GET_UMOVES_ID RETURNS (ID INTEGER)
AS
BEGIN
    ID = GEN_ID(GEN_UMOVES_ID, 1);
END^

CREATE PROCEDURE GET_MOVES_ID RETURNS (ID INTEGER)
AS
BEGIN
    ID = GEN_ID(GEN_MOVES_ID, 1);
END^

CREATE PROCEDURE GET_TOVAR_ID RETURNS (ID INTEGER)
AS
BEGIN
    ID = GEN_ID(GEN_TOVAR_ID, 1);
END^

CREATE PROCEDURE GET_TOVARGR_ID RETURNS (ID INTEGER)
AS
BEGIN
    ID = GEN_ID(GEN_TOVARGR_ID, 1);
END^

CREATE PROCEDURE GET_USLUGAGR_ID RETURNS (ID INTEGER)
AS
BEGIN
    ID = GEN_ID(GEN_USLUGAGR_ID, 1);
END^

CREATE PROCEDURE GET_PRODUCTGR_ID RETURNS (ID INTEGER)
AS
BEGIN
    ID = GEN_ID(GEN_PRODUCTGR_ID, 1);
END^

CREATE PROCEDURE GET_PMOVES_NPP RETURNS (NPP INTEGER)
AS
BEGIN
    NPP = GEN_ID(GEN_PMOVES_NPP, 1);
END^

CREATE PROCEDURE GET_UMOVES_NPP RETURNS (NPP INTEGER)
AS
BEGIN
    NPP = GEN_ID(GEN_UMOVES_NPP, 1);
END^

CREATE PROCEDURE GET_MOVES_NPP RETURNS (NPP INTEGER)
AS
BEGIN
    NPP = GEN_ID(GEN_MOVES_NPP, 1);
END^

/* Document numbers */

CREATE PROCEDURE GET_MAX_DOCU_NUMBER RETURNS (MAXNUM INTEGER)
AS
BEGIN
    SELECT MAX(NUMBER) FROM DOCU INTO :MAXNUM;
    SUSPEND;
END^

/* Stock document numbers are text. Only whole numbers that fit an INTEGER take part: a number
   typed by hand as "12а" or "" must not stop the next document from being created. */
CREATE PROCEDURE GET_MAX_DOCS_NUMBER RETURNS (MAXNUM INTEGER)
AS
DECLARE VARIABLE N BIGINT;
BEGIN
    SELECT MAX(CASE
                   WHEN TRIM(NUMBER) SIMILAR TO '[0-9]{1,18}' THEN
                       CASE WHEN CAST(TRIM(NUMBER) AS BIGINT) <= 2147483647
                            THEN CAST(TRIM(NUMBER) AS BIGINT) END
               END)
    FROM DOCS
    INTO :N;
    MAXNUM = N;
    SUSPEND;
END^

/* The number of a new document: past the largest stored number and past every number handed
   out before. GEN_ID never gives two callers the same value, so workstations creating
   documents at once get different numbers without waiting for each other's commit; a number
   of a document deleted again is not handed out a second time (a receipt may have been
   printed with it). */
CREATE PROCEDURE GET_DOCU_NUMBER RETURNS (NUM INTEGER)
AS
DECLARE VARIABLE M BIGINT;
DECLARE VARIABLE N BIGINT;
BEGIN
    M = NULL;
    SELECT MAXNUM FROM GET_MAX_DOCU_NUMBER INTO :M;
    M = COALESCE(M, 0) + 1;
    N = GEN_ID(GEN_DOCU_NUMBER, 1);
    IF (N < M) THEN
        N = GEN_ID(GEN_DOCU_NUMBER, M - N);
    NUM = N;
END^

CREATE PROCEDURE GET_DOCS_NUMBER RETURNS (NUM INTEGER)
AS
DECLARE VARIABLE M BIGINT;
DECLARE VARIABLE N BIGINT;
BEGIN
    M = NULL;
    SELECT MAXNUM FROM GET_MAX_DOCS_NUMBER INTO :M;
    M = COALESCE(M, 0) + 1;
    N = GEN_ID(GEN_DOCS_NUMBER, 1);
    IF (N < M) THEN
        N = GEN_ID(GEN_DOCS_NUMBER, M - N);
    NUM = N;
END^

/* Largest keys of the directories, for the key proposed to a new record */

CREATE PROCEDURE GET_MAX_USLUGA_ID RETURNS (ID INTEGER)
AS
BEGIN
    SELECT MAX(ID) FROM USLUGA INTO :ID;
    SUSPEND;
END^

CREATE PROCEDURE GET_MAX_PRODUCT_ID RETURNS (ID INTEGER)
AS
BEGIN
    SELECT MAX(ID) FROM PRODUCT INTO :ID;
    SUSPEND;
END^

CREATE PROCEDURE GET_MAX_TOVAR_ID RETURNS (ID INTEGER)
AS
BEGIN
    SELECT MAX(ID) FROM TOVAR INTO :ID;
    SUSPEND;
END^

CREATE PROCEDURE GET_MAX_COLOR_ID RETURNS (ID INTEGER)
AS
BEGIN
    SELECT MAX(ID) FROM COLOR INTO :ID;
    SUSPEND;
END^

CREATE PROCEDURE GET_MAX_MATERIAL_ID RETURNS (ID INTEGER)
AS
BEGIN
    SELECT MAX(ID) FROM MATERIAL INTO :ID;
    SUSPEND;
END^

CREATE PROCEDURE GET_MAX_COMMENT_ID RETURNS (ID INTEGER)
AS
BEGIN
    SELECT MAX(ID) FROM COMMENT INTO :ID;
    SUSPEND;
END^

CREATE PROCEDURE GET_MAX_ZAKAZCH_ID RETURNS (ID INTEGER)
AS
BEGIN
    SELECT MAX(ID) FROM ZAKAZCH INTO :ID;
    SUSPEND;
END^

CREATE PROCEDURE GET_MAX_PRIEMSCHIK_ID RETURNS (ID INTEGER)
AS
BEGIN
    SELECT MAX(ID) FROM PRIEMSCHIK INTO :ID;
    SUSPEND;
END^

/* Goods group tree */

CREATE PROCEDURE P_FULLPATH (GR_ID INTEGER) RETURNS (FP VARCHAR(2000))
AS
DECLARE VARIABLE CUR INTEGER;
DECLARE VARIABLE PARENT INTEGER;
DECLARE VARIABLE GR_NAME VARCHAR(100);
DECLARE VARIABLE DEPTH INTEGER;
BEGIN
    FP = NULL;
    CUR = GR_ID;
    DEPTH = 0;
    WHILE (CUR IS NOT NULL AND CUR <> -1 AND DEPTH < 16) DO
    BEGIN
        GR_NAME = NULL;
        PARENT = NULL;
        SELECT NAME, PARENT_ID FROM TOVARGR WHERE ID = :CUR INTO :GR_NAME, :PARENT;
        IF (GR_NAME IS NULL) THEN
            LEAVE;
        IF (FP IS NULL) THEN
            FP = GR_NAME;
        ELSE
            FP = GR_NAME || ' / ' || FP;
        CUR = PARENT;
        DEPTH = DEPTH + 1;
    END
    SUSPEND;
END^

/* RES = 1 when GR_ID lies below ANCESTOR_ID at any depth; 0 otherwise, also for the group
   itself. */
CREATE PROCEDURE ISCHILDGR (ANCESTOR_ID INTEGER, GR_ID INTEGER) RETURNS (RES INTEGER)
AS
DECLARE VARIABLE CUR INTEGER;
DECLARE VARIABLE PARENT INTEGER;
DECLARE VARIABLE DEPTH INTEGER;
BEGIN
    RES = 0;
    CUR = GR_ID;
    DEPTH = 0;
    WHILE (CUR IS NOT NULL AND DEPTH < 16) DO
    BEGIN
        PARENT = NULL;
        SELECT PARENT_ID FROM TOVARGR WHERE ID = :CUR INTO :PARENT;
        IF (PARENT IS NULL OR PARENT = -1) THEN
            LEAVE;
        IF (PARENT = ANCESTOR_ID) THEN
        BEGIN
            RES = 1;
            LEAVE;
        END
        CUR = PARENT;
        DEPTH = DEPTH + 1;
    END
    SUSPEND;
END^

/* Stock */

/* Components of the stock on DATENAL: the opening balances of the earliest period, then the
   movements of every stock document dated up to DATENAL (incoming positive, outgoing
   negative), one row per goods item in each part. The state of the periods plays no part:
   closing or reopening a period never changes a figure, and a document dated before the
   first period counts like any other. */
CREATE PROCEDURE P_NALICHD1 (DATENAL DATE)
RETURNS (TOVAR_ID INTEGER, KOLVO DECIMAL(18,3), SUMMA DECIMAL(18,2))
AS
DECLARE VARIABLE FIRST_ID INTEGER;
BEGIN
    FIRST_ID = NULL;
    SELECT MIN(ID) FROM RPERIOD INTO :FIRST_ID;
    FOR SELECT O.TOVAR_ID, SUM(O.KOLVO), SUM(O.SUMMA)
        FROM OSTATOK O
        WHERE O.RPERIOD_ID = :FIRST_ID
        GROUP BY O.TOVAR_ID
        UNION ALL
        SELECT M.TOVAR_ID,
               SUM(CASE WHEN D.KINDDOC_ID IN (101, 107) THEN M.KOLVO ELSE -M.KOLVO END),
               SUM(CASE WHEN D.KINDDOC_ID IN (101, 107) THEN M.SUMMA ELSE -M.SUMMA END)
        FROM MOVES M JOIN DOCS D ON D.ID = M.DOC_ID
        WHERE D.DATEDOC <= :DATENAL AND D.KINDDOC_ID IN (101, 102, 103, 107, 108)
        GROUP BY M.TOVAR_ID
        INTO :TOVAR_ID, :KOLVO, :SUMMA
    DO
        SUSPEND;
END^

CREATE PROCEDURE P_NALICHD (DATENAL DATE)
RETURNS (TOVARGR_ID INTEGER, TOVAR_ID INTEGER, TOVAR_ARTIKUL VARCHAR(20),
         TOVAR_NAME VARCHAR(100), TOVAR_EDIZM VARCHAR(10), KOLVO DECIMAL(18,3),
         SUMMA DECIMAL(18,2))
AS
BEGIN
    FOR SELECT T.GR_ID, T.ID, T.ARTIKUL, T.NAME, T.EDIZM, SUM(N.KOLVO), SUM(N.SUMMA)
        FROM P_NALICHD1(:DATENAL) N JOIN TOVAR T ON T.ID = N.TOVAR_ID
        GROUP BY T.GR_ID, T.ID, T.ARTIKUL, T.NAME, T.EDIZM
        INTO :TOVARGR_ID, :TOVAR_ID, :TOVAR_ARTIKUL, :TOVAR_NAME, :TOVAR_EDIZM, :KOLVO, :SUMMA
    DO
        SUSPEND;
END^

/* Components of the stock at the end of the period RP_ID (its last day) by the rule of
   P_NALICHD1. An unknown period has none. */
CREATE PROCEDURE P_NALICHALL (RP_ID INTEGER)
RETURNS (TOVAR_ID INTEGER, KOLVO DECIMAL(18,3), SUMMA DECIMAL(18,2))
AS
DECLARE VARIABLE DATE_2 DATE;
BEGIN
    DATE_2 = NULL;
    SELECT DATE_2 FROM RPERIOD WHERE ID = :RP_ID INTO :DATE_2;
    IF (DATE_2 IS NULL) THEN
        EXIT;
    FOR SELECT N.TOVAR_ID, N.KOLVO, N.SUMMA FROM P_NALICHD1(:DATE_2) N
        INTO :TOVAR_ID, :KOLVO, :SUMMA
    DO
        SUSPEND;
END^

/* Working periods */

/* Closes RP_ID and forms, in order, the opening balances of the periods after it: each one's
   balance is the stock (P_NALICHD1) on the last day of the period before it, which is also
   that period's closing value. The chain goes on through the closed periods and ends with
   the first open one, whose successors wait for its close; so closing again after a reopen
   rebuilds every later balance. RP_ID's own balance is formed anew too when the period before
   it is closed. A goods item whose quantity and value both come to zero gets no row. When
   RP_ID was the last period, the next one is created, open, up to DATE_2 (when DATE_2 is
   null, to the end of the month that follows). An unknown RP_ID changes nothing. */
CREATE PROCEDURE P_PERIOD_CLOSE (RP_ID INTEGER, DATE_2 DATE)
AS
DECLARE VARIABLE CLOSED_DATE_2 DATE;
DECLARE VARIABLE FOUND INTEGER;
DECLARE VARIABLE NEXT_ID INTEGER;
DECLARE VARIABLE NEXT_DATE_1 DATE;
DECLARE VARIABLE NEXT_DATE_2 DATE;
DECLARE VARIABLE TOTAL DECIMAL(18,2);
DECLARE VARIABLE START_ID INTEGER;
DECLARE VARIABLE P_ID INTEGER;
DECLARE VARIABLE P_ACT CHAR(1);
DECLARE VARIABLE P_DATE_2 DATE;
DECLARE VARIABLE PREV_ID INTEGER;
DECLARE VARIABLE PREV_ACT CHAR(1);
DECLARE VARIABLE PREV_DATE_2 DATE;
DECLARE VARIABLE BASE_ID INTEGER;
DECLARE VARIABLE BASE_DATE DATE;
BEGIN
    FOUND = 0;
    SELECT 1, DATE_2 FROM RPERIOD WHERE ID = :RP_ID INTO :FOUND, :CLOSED_DATE_2;
    IF (FOUND = 0) THEN
        EXIT;

    IF (NOT EXISTS (SELECT 1 FROM RPERIOD WHERE ID > :RP_ID)) THEN
    BEGIN
        NEXT_DATE_1 = CLOSED_DATE_2 + 1;
        NEXT_DATE_2 = DATE_2;
        IF (NEXT_DATE_2 IS NULL AND NEXT_DATE_1 IS NOT NULL) THEN
            NEXT_DATE_2 = DATEADD(-EXTRACT(DAY FROM NEXT_DATE_1) DAY TO
                                  DATEADD(1 MONTH TO NEXT_DATE_1));
        /* The new period must follow the closed one also when the generator lags behind. */
        NEXT_ID = GEN_ID(GEN_RPERIOD_ID, 1);
        IF (NEXT_ID <= RP_ID) THEN
            NEXT_ID = GEN_ID(GEN_RPERIOD_ID, RP_ID + 1 - NEXT_ID);
        INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCU_CNT, DOCS_CNT, SUM_OST, SUM_OST1)
        VALUES (:NEXT_ID, :NEXT_DATE_1, :NEXT_DATE_2, '*', 0, 0, NULL, NULL);
    END
    UPDATE RPERIOD SET ACT = '#' WHERE ID = :RP_ID;

    START_ID = NULL;
    SELECT FIRST 1 ID FROM RPERIOD WHERE ID < :RP_ID AND ACT = '#' ORDER BY ID DESC
    INTO :START_ID;
    IF (START_ID IS NULL OR EXISTS (SELECT 1 FROM RPERIOD
                                    WHERE ID > :START_ID AND ID < :RP_ID)) THEN
        START_ID = RP_ID;

    PREV_ID = NULL;
    BASE_ID = NULL;
    FOR SELECT ID, ACT, DATE_2 FROM RPERIOD WHERE ID >= :START_ID ORDER BY ID
        INTO :P_ID, :P_ACT, :P_DATE_2
    DO
    BEGIN
        IF (PREV_ID IS NOT NULL) THEN
        BEGIN
            DELETE FROM OSTATOK WHERE RPERIOD_ID = :P_ID;
            /* From the balance just formed and the movements since its date: one pass over
               the documents however many periods follow. */
            IF (BASE_ID IS NOT NULL AND PREV_DATE_2 >= BASE_DATE) THEN
                INSERT INTO OSTATOK (RPERIOD_ID, TOVAR_ID, KOLVO, SUMMA)
                    SELECT :P_ID, N.TOVAR_ID, SUM(N.KOLVO), SUM(N.SUMMA)
                    FROM (SELECT O.TOVAR_ID, O.KOLVO, O.SUMMA
                          FROM OSTATOK O WHERE O.RPERIOD_ID = :BASE_ID
                          UNION ALL
                          SELECT M.TOVAR_ID,
                                 CASE WHEN D.KINDDOC_ID IN (101, 107) THEN M.KOLVO
                                      ELSE -M.KOLVO END,
                                 CASE WHEN D.KINDDOC_ID IN (101, 107) THEN M.SUMMA
                                      ELSE -M.SUMMA END
                          FROM MOVES M JOIN DOCS D ON D.ID = M.DOC_ID
                          WHERE D.DATEDOC > :BASE_DATE AND D.DATEDOC <= :PREV_DATE_2
                            AND D.KINDDOC_ID IN (101, 102, 103, 107, 108)) N
                    GROUP BY N.TOVAR_ID
                    HAVING SUM(N.KOLVO) <> 0 OR SUM(N.SUMMA) <> 0;
            ELSE
                INSERT INTO OSTATOK (RPERIOD_ID, TOVAR_ID, KOLVO, SUMMA)
                    SELECT :P_ID, N.TOVAR_ID, SUM(N.KOLVO), SUM(N.SUMMA)
                    FROM P_NALICHD1(:PREV_DATE_2) N
                    GROUP BY N.TOVAR_ID
                    HAVING SUM(N.KOLVO) <> 0 OR SUM(N.SUMMA) <> 0;
            TOTAL = NULL;
            SELECT SUM(SUMMA) FROM OSTATOK WHERE RPERIOD_ID = :P_ID INTO :TOTAL;
            TOTAL = COALESCE(TOTAL, 0);
            UPDATE RPERIOD SET SUM_OST = :TOTAL WHERE ID = :P_ID;
            IF (PREV_ACT = '#') THEN
                UPDATE RPERIOD SET SUM_OST1 = :TOTAL WHERE ID = :PREV_ID;
            BASE_ID = P_ID;
            BASE_DATE = PREV_DATE_2;
        END
        IF (P_ACT IS DISTINCT FROM '#') THEN
            LEAVE;
        PREV_ID = P_ID;
        PREV_ACT = P_ACT;
        PREV_DATE_2 = P_DATE_2;
    END
END^

/* Reopens RP_ID; its closing value is unknown again until it is closed once more. */
CREATE PROCEDURE P_PERIOD_OPEN (RP_ID INTEGER)
AS
BEGIN
    UPDATE RPERIOD SET ACT = '*', SUM_OST1 = NULL WHERE ID = :RP_ID;
END^

/* Refuses a change to a document of the period RP_ID when that period is closed, and to a
   stock document dated DOC_DATE when the date lies in a closed period or up to the end of
   the closed periods the chain starts with (before the first period's start included): the
   balances of closed periods hold those dates. A null argument is not checked. */
CREATE PROCEDURE P_PERIOD_LOCK (RP_ID INTEGER, DOC_DATE DATE)
AS
DECLARE VARIABLE ACT CHAR(1);
DECLARE VARIABLE D1 DATE;
DECLARE VARIABLE D2 DATE;
DECLARE VARIABLE OPEN_ID INTEGER;
DECLARE FUNCTION DT (D DATE) RETURNS VARCHAR(10)
AS
BEGIN
    RETURN LPAD(EXTRACT(DAY FROM D), 2, '0') || '.' || LPAD(EXTRACT(MONTH FROM D), 2, '0') ||
           '.' || EXTRACT(YEAR FROM D);
END
BEGIN
    IF (RP_ID IS NOT NULL) THEN
    BEGIN
        ACT = NULL;
        SELECT ACT, DATE_1, DATE_2 FROM RPERIOD WHERE ID = :RP_ID INTO :ACT, :D1, :D2;
        IF (ACT = '#') THEN
            EXCEPTION E_PERIOD_CLOSED 'Рабочий период ' || COALESCE(DT(D1), '?') || ' - ' ||
                COALESCE(DT(D2), '?') || ' закрыт другим рабочим местом: документ не сохранён.';
    END
    IF (DOC_DATE IS NULL) THEN
        EXIT;
    D1 = NULL;
    SELECT FIRST 1 DATE_1, DATE_2 FROM RPERIOD
    WHERE ACT = '#' AND DATE_1 <= :DOC_DATE AND DATE_2 >= :DOC_DATE
    ORDER BY ID
    INTO :D1, :D2;
    IF (D1 IS NOT NULL) THEN
        EXCEPTION E_PERIOD_CLOSED 'Рабочий период ' || DT(D1) || ' - ' || DT(D2) ||
            ' закрыт: дата документа ' || DT(DOC_DATE) || ' лежит в нём.';
    OPEN_ID = NULL;
    SELECT MIN(ID) FROM RPERIOD WHERE ACT IS DISTINCT FROM '#' INTO :OPEN_ID;
    D1 = NULL;
    SELECT FIRST 1 DATE_1, DATE_2 FROM RPERIOD
    WHERE (ID < :OPEN_ID OR :OPEN_ID IS NULL) AND DATE_2 >= :DOC_DATE
    ORDER BY ID
    INTO :D1, :D2;
    IF (D1 IS NOT NULL) THEN
        EXCEPTION E_PERIOD_CLOSED 'Рабочий период ' || DT(D1) || ' - ' || DT(D2) ||
            ' закрыт, а дата документа ' || DT(DOC_DATE) || ' лежит до его конца.';
END^

/* Closed periods keep their documents: the stock documents with their lines and the
   contents of the repair orders, whoever sends the change. The tables' own triggers before
   them fill the keys. */

CREATE TRIGGER DOCS_LOCK FOR DOCS ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 1
AS
BEGIN
    /* Deleting a period cuts the links of write-offs to its orders; that moves no stock. */
    IF (UPDATING AND NEW.DOCU_ID IS NULL AND OLD.DOCU_ID IS NOT NULL
        AND NEW.ID = OLD.ID AND NEW.KINDDOC_ID = OLD.KINDDOC_ID
        AND NEW.RPERIOD_ID = OLD.RPERIOD_ID AND NEW.DATEDOC = OLD.DATEDOC
        AND NEW.NUMBER = OLD.NUMBER AND NEW.SUMMA = OLD.SUMMA
        AND NEW.SUMMA_REALIZ IS NOT DISTINCT FROM OLD.SUMMA_REALIZ
        AND NEW.COMMENT IS NOT DISTINCT FROM OLD.COMMENT) THEN
        EXIT;
    IF (NOT INSERTING) THEN
        EXECUTE PROCEDURE P_PERIOD_LOCK(OLD.RPERIOD_ID, OLD.DATEDOC);
    IF (NOT DELETING) THEN
        EXECUTE PROCEDURE P_PERIOD_LOCK(NEW.RPERIOD_ID, NEW.DATEDOC);
END^

CREATE TRIGGER MOVES_LOCK FOR MOVES ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 1
AS
DECLARE VARIABLE RP_ID INTEGER;
DECLARE VARIABLE DOC_DATE DATE;
BEGIN
    /* A document being deleted is gone already when its lines follow; it was checked. */
    IF (NOT INSERTING) THEN
    BEGIN
        RP_ID = NULL;
        SELECT RPERIOD_ID, DATEDOC FROM DOCS WHERE ID = OLD.DOC_ID INTO :RP_ID, :DOC_DATE;
        IF (RP_ID IS NOT NULL) THEN
            EXECUTE PROCEDURE P_PERIOD_LOCK(:RP_ID, :DOC_DATE);
    END
    IF (INSERTING OR NEW.DOC_ID IS DISTINCT FROM OLD.DOC_ID) THEN
    BEGIN
        RP_ID = NULL;
        SELECT RPERIOD_ID, DATEDOC FROM DOCS WHERE ID = NEW.DOC_ID INTO :RP_ID, :DOC_DATE;
        IF (RP_ID IS NOT NULL) THEN
            EXECUTE PROCEDURE P_PERIOD_LOCK(:RP_ID, :DOC_DATE);
    END
END^

/* What pays for or hands out an order (RECEIVED, DEBT, DATEVYD, VREMVYD) may still change in
   a closed period; its content may not. */
CREATE TRIGGER DOCU_LOCK FOR DOCU ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 1
AS
BEGIN
    IF (UPDATING AND NEW.ID = OLD.ID AND NEW.KINDDOC_ID = OLD.KINDDOC_ID
        AND NEW.SERIES = OLD.SERIES
        AND NEW.NUMBER = OLD.NUMBER AND NEW.DATEP = OLD.DATEP
        AND NEW.DATEV IS NOT DISTINCT FROM OLD.DATEV AND NEW.ZAKAZCH_ID = OLD.ZAKAZCH_ID
        AND NEW.PRIEMSCHIK_ID = OLD.PRIEMSCHIK_ID
        AND NEW.COMMENT IS NOT DISTINCT FROM OLD.COMMENT AND NEW.TOTAL = OLD.TOTAL
        AND NEW.OTKLTYPE = OLD.OTKLTYPE AND NEW.OTKLPROC = OLD.OTKLPROC
        AND NEW.OTKLSUM = OLD.OTKLSUM AND NEW.TOTAL_WOTKL = OLD.TOTAL_WOTKL
        AND NEW.GARANT IS NOT DISTINCT FROM OLD.GARANT) THEN
    BEGIN
        IF (NEW.RPERIOD_ID = OLD.RPERIOD_ID) THEN
            EXIT;
        /* An order whose period is gone may be given one, closed or not: only the link is
           mended, and no figure of that period changes. */
        IF (NOT EXISTS (SELECT 1 FROM RPERIOD WHERE ID = OLD.RPERIOD_ID)) THEN
            EXIT;
    END
    IF (NOT INSERTING) THEN
        EXECUTE PROCEDURE P_PERIOD_LOCK(OLD.RPERIOD_ID, NULL);
    IF (NOT DELETING) THEN
        EXECUTE PROCEDURE P_PERIOD_LOCK(NEW.RPERIOD_ID, NULL);
END^

CREATE TRIGGER PMOVES_LOCK FOR PMOVES ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 1
AS
DECLARE VARIABLE RP_ID INTEGER;
BEGIN
    IF (NOT INSERTING) THEN
    BEGIN
        RP_ID = NULL;
        SELECT RPERIOD_ID FROM DOCU WHERE ID = OLD.DOC_ID INTO :RP_ID;
        EXECUTE PROCEDURE P_PERIOD_LOCK(:RP_ID, NULL);
    END
    IF (INSERTING OR NEW.DOC_ID IS DISTINCT FROM OLD.DOC_ID) THEN
    BEGIN
        RP_ID = NULL;
        SELECT RPERIOD_ID FROM DOCU WHERE ID = NEW.DOC_ID INTO :RP_ID;
        EXECUTE PROCEDURE P_PERIOD_LOCK(:RP_ID, NULL);
    END
END^

CREATE TRIGGER UMOVES_LOCK FOR UMOVES ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 1
AS
DECLARE VARIABLE RP_ID INTEGER;
BEGIN
    IF (NOT INSERTING) THEN
    BEGIN
        RP_ID = NULL;
        SELECT RPERIOD_ID FROM DOCU WHERE ID = OLD.DOC_ID INTO :RP_ID;
        EXECUTE PROCEDURE P_PERIOD_LOCK(:RP_ID, NULL);
    END
    IF (INSERTING OR NEW.DOC_ID IS DISTINCT FROM OLD.DOC_ID) THEN
    BEGIN
        RP_ID = NULL;
        SELECT RPERIOD_ID FROM DOCU WHERE ID = NEW.DOC_ID INTO :RP_ID;
        EXECUTE PROCEDURE P_PERIOD_LOCK(:RP_ID, NULL);
    END
END^

/* A closed period keeps its dates and stays, and so does a period that a closed one
   follows: the closed one's balances hold its documents. When the first period goes, the
   next one starts from nothing. */
CREATE TRIGGER RPERIOD_LOCK FOR RPERIOD ACTIVE BEFORE UPDATE OR DELETE POSITION 1
AS
DECLARE VARIABLE D1 DATE;
DECLARE VARIABLE D2 DATE;
DECLARE VARIABLE NEXT_ID INTEGER;
DECLARE FUNCTION DT (D DATE) RETURNS VARCHAR(10)
AS
BEGIN
    RETURN LPAD(EXTRACT(DAY FROM D), 2, '0') || '.' || LPAD(EXTRACT(MONTH FROM D), 2, '0') ||
           '.' || EXTRACT(YEAR FROM D);
END
BEGIN
    IF (DELETING) THEN
    BEGIN
        IF (OLD.ACT = '#') THEN
            EXCEPTION E_PERIOD_CLOSED 'Рабочий период ' || COALESCE(DT(OLD.DATE_1), '?') ||
                ' - ' || COALESCE(DT(OLD.DATE_2), '?') || ' закрыт: закрытый период не ' ||
                'удаляется, сначала откройте его.';
        D1 = NULL;
        SELECT FIRST 1 DATE_1, DATE_2 FROM RPERIOD WHERE ID > OLD.ID AND ACT = '#' ORDER BY ID
        INTO :D1, :D2;
        IF (D1 IS NOT NULL) THEN
            EXCEPTION E_PERIOD_CLOSED 'Рабочий период ' || DT(D1) || ' - ' || DT(D2) ||
                ' закрыт и учитывает документы более раннего ' ||
                'периода: тот период не удаляется.';
        /* The period after a deleted first one becomes the first: a balance it was given
           from the deleted period's documents would count them after they are gone. */
        IF (NOT EXISTS (SELECT 1 FROM RPERIOD WHERE ID < OLD.ID)) THEN
        BEGIN
            NEXT_ID = NULL;
            SELECT MIN(ID) FROM RPERIOD WHERE ID > OLD.ID INTO :NEXT_ID;
            DELETE FROM OSTATOK WHERE RPERIOD_ID = :NEXT_ID;
            UPDATE RPERIOD SET SUM_OST = 0 WHERE ID = :NEXT_ID;
        END
    END
    ELSE IF (OLD.ACT = '#' AND NEW.ACT = '#' AND (NEW.ID <> OLD.ID
             OR NEW.DATE_1 IS DISTINCT FROM OLD.DATE_1
             OR NEW.DATE_2 IS DISTINCT FROM OLD.DATE_2)) THEN
        EXCEPTION E_PERIOD_CLOSED 'Рабочий период ' || COALESCE(DT(OLD.DATE_1), '?') ||
            ' - ' || COALESCE(DT(OLD.DATE_2), '?') || ' закрыт: его даты не меняются.';
END^

/* Audit log: the shared column entry and writer; each audited table's trigger lists its
   columns (never PRIEMSCHIK.PASSWD). A change that alters none of them writes nothing. */

CREATE FUNCTION AUDIT_COL (NAME VARCHAR(31), OLD_VALUE VARCHAR(4000),
    NEW_VALUE VARCHAR(4000))
RETURNS VARCHAR(540)
AS
BEGIN
    /* The parameters are wide so that a workshop's wider column never refuses the change it
       records; the log keeps the first 250 characters of a value. Trailing blanks compare
       equal in SQL; the lengths tell them apart. */
    IF (OLD_VALUE IS NOT DISTINCT FROM NEW_VALUE
        AND CHAR_LENGTH(OLD_VALUE) IS NOT DISTINCT FROM CHAR_LENGTH(NEW_VALUE)) THEN
        RETURN '';
    RETURN NAME || ASCII_CHAR(31) || COALESCE('=' || LEFT(OLD_VALUE, 250), '') ||
           ASCII_CHAR(31) || COALESCE('=' || LEFT(NEW_VALUE, 250), '') || ASCII_CHAR(30);
END^

CREATE PROCEDURE P_AUDIT (TABLE_NAME VARCHAR(31), ROW_ID INTEGER, DOC_ID INTEGER,
    ACTION CHAR(1), CHANGES VARCHAR(12000))
AS
DECLARE VARIABLE OP_ID INTEGER;
DECLARE VARIABLE OP_NAME VARCHAR(60);
DECLARE VARIABLE PROGRAM CHAR(1);
DECLARE VARIABLE PROCESS VARCHAR(255);
BEGIN
    /* Corvimend names itself and the signed-in operator after every attach; any other client
       is recorded as such, with what the server knows of it. */
    PROGRAM = IIF(RDB$GET_CONTEXT('USER_SESSION', 'CORV_PROGRAM') IS NULL, 'F', 'T');
    OP_ID = NULL;
    OP_NAME = NULL;
    PROCESS = NULL;
    IF (PROGRAM = 'T') THEN
    BEGIN
        BEGIN
            OP_ID = CAST(RDB$GET_CONTEXT('USER_SESSION', 'CORV_OPERATOR_ID') AS INTEGER);
            WHEN ANY DO
                OP_ID = NULL;
        END
        BEGIN
            OP_NAME = LEFT(RDB$GET_CONTEXT('USER_SESSION', 'CORV_OPERATOR'), 60);
            WHEN ANY DO
                OP_NAME = NULL;
        END
    END
    BEGIN
        PROCESS = RIGHT(RDB$GET_CONTEXT('SYSTEM', 'CLIENT_PROCESS'), 255);
        WHEN ANY DO
            PROCESS = NULL;
    END
    INSERT INTO AUDIT_LOG (ID, MOMENT, TABLE_NAME, ROW_ID, DOC_ID, ACTION, CHANGES,
                           PRIEMSCHIK_ID, OPERATOR, PROGRAM, DB_USER, CLIENT_PROCESS)
    VALUES (GEN_ID(GEN_AUDIT_LOG_ID, 1), CURRENT_TIMESTAMP, :TABLE_NAME, :ROW_ID, :DOC_ID,
            :ACTION, NULLIF(:CHANGES, ''), :OP_ID, :OP_NAME, :PROGRAM, CURRENT_USER, :PROCESS);
END^

CREATE TRIGGER AUDIT_LOG_RO FOR AUDIT_LOG ACTIVE BEFORE UPDATE OR DELETE POSITION 0
AS
BEGIN
    EXCEPTION E_AUDIT_READONLY;
END^

CREATE TRIGGER DOCU_AUDIT FOR DOCU ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE C VARCHAR(12000);
BEGIN
    C = AUDIT_COL('KINDDOC_ID', OLD.KINDDOC_ID, NEW.KINDDOC_ID) ||
        AUDIT_COL('RPERIOD_ID', OLD.RPERIOD_ID, NEW.RPERIOD_ID) ||
        AUDIT_COL('SERIES', OLD.SERIES, NEW.SERIES) ||
        AUDIT_COL('NUMBER', OLD.NUMBER, NEW.NUMBER) ||
        AUDIT_COL('DATEP', OLD.DATEP, NEW.DATEP) ||
        AUDIT_COL('DATEV', OLD.DATEV, NEW.DATEV) ||
        AUDIT_COL('ZAKAZCH_ID', OLD.ZAKAZCH_ID, NEW.ZAKAZCH_ID) ||
        AUDIT_COL('PRIEMSCHIK_ID', OLD.PRIEMSCHIK_ID, NEW.PRIEMSCHIK_ID) ||
        AUDIT_COL('COMMENT', OLD.COMMENT, NEW.COMMENT) ||
        AUDIT_COL('TOTAL', OLD.TOTAL, NEW.TOTAL) ||
        AUDIT_COL('OTKLTYPE', OLD.OTKLTYPE, NEW.OTKLTYPE) ||
        AUDIT_COL('OTKLPROC', OLD.OTKLPROC, NEW.OTKLPROC) ||
        AUDIT_COL('OTKLSUM', OLD.OTKLSUM, NEW.OTKLSUM) ||
        AUDIT_COL('TOTAL_WOTKL', OLD.TOTAL_WOTKL, NEW.TOTAL_WOTKL) ||
        AUDIT_COL('RECEIVED', OLD.RECEIVED, NEW.RECEIVED) ||
        AUDIT_COL('DEBT', OLD.DEBT, NEW.DEBT) ||
        AUDIT_COL('GARANT', OLD.GARANT, NEW.GARANT) ||
        AUDIT_COL('DATEVYD', OLD.DATEVYD, NEW.DATEVYD) ||
        AUDIT_COL('VREMVYD', OLD.VREMVYD, NEW.VREMVYD);
    IF (C <> '' OR NOT UPDATING) THEN
        EXECUTE PROCEDURE P_AUDIT('DOCU', COALESCE(NEW.ID, OLD.ID), COALESCE(NEW.ID, OLD.ID),
            IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')), :C);
END^

CREATE TRIGGER PMOVES_AUDIT FOR PMOVES ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE C VARCHAR(12000);
BEGIN
    C = AUDIT_COL('DOC_ID', OLD.DOC_ID, NEW.DOC_ID) ||
        AUDIT_COL('NUM', OLD.NUM, NEW.NUM) ||
        AUDIT_COL('PRODUCT_ID', OLD.PRODUCT_ID, NEW.PRODUCT_ID) ||
        AUDIT_COL('COLOR_ID', OLD.COLOR_ID, NEW.COLOR_ID) ||
        AUDIT_COL('MATERIAL_ID', OLD.MATERIAL_ID, NEW.MATERIAL_ID) ||
        AUDIT_COL('PROCIZN', OLD.PROCIZN, NEW.PROCIZN) ||
        AUDIT_COL('PPARA', OLD.PPARA, NEW.PPARA) ||
        AUDIT_COL('NPP', OLD.NPP, NEW.NPP);
    IF (C <> '' OR NOT UPDATING) THEN
        EXECUTE PROCEDURE P_AUDIT('PMOVES', COALESCE(NEW.ID, OLD.ID), COALESCE(NEW.DOC_ID, OLD.DOC_ID),
            IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')), :C);
END^

CREATE TRIGGER UMOVES_AUDIT FOR UMOVES ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE C VARCHAR(12000);
BEGIN
    C = AUDIT_COL('DOC_ID', OLD.DOC_ID, NEW.DOC_ID) ||
        AUDIT_COL('NUM', OLD.NUM, NEW.NUM) ||
        AUDIT_COL('USLUGA_ID', OLD.USLUGA_ID, NEW.USLUGA_ID) ||
        AUDIT_COL('SUMMA', OLD.SUMMA, NEW.SUMMA) ||
        AUDIT_COL('NPP', OLD.NPP, NEW.NPP);
    IF (C <> '' OR NOT UPDATING) THEN
        EXECUTE PROCEDURE P_AUDIT('UMOVES', COALESCE(NEW.ID, OLD.ID), COALESCE(NEW.DOC_ID, OLD.DOC_ID),
            IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')), :C);
END^

CREATE TRIGGER DOCS_AUDIT FOR DOCS ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE C VARCHAR(12000);
BEGIN
    C = AUDIT_COL('KINDDOC_ID', OLD.KINDDOC_ID, NEW.KINDDOC_ID) ||
        AUDIT_COL('RPERIOD_ID', OLD.RPERIOD_ID, NEW.RPERIOD_ID) ||
        AUDIT_COL('DATEDOC', OLD.DATEDOC, NEW.DATEDOC) ||
        AUDIT_COL('NUMBER', OLD.NUMBER, NEW.NUMBER) ||
        AUDIT_COL('SUMMA', OLD.SUMMA, NEW.SUMMA) ||
        AUDIT_COL('SUMMA_REALIZ', OLD.SUMMA_REALIZ, NEW.SUMMA_REALIZ) ||
        AUDIT_COL('COMMENT', OLD.COMMENT, NEW.COMMENT) ||
        AUDIT_COL('DOCU_ID', OLD.DOCU_ID, NEW.DOCU_ID);
    IF (C <> '' OR NOT UPDATING) THEN
        EXECUTE PROCEDURE P_AUDIT('DOCS', COALESCE(NEW.ID, OLD.ID), COALESCE(NEW.ID, OLD.ID),
            IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')), :C);
END^

CREATE TRIGGER MOVES_AUDIT FOR MOVES ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE C VARCHAR(12000);
BEGIN
    C = AUDIT_COL('DOC_ID', OLD.DOC_ID, NEW.DOC_ID) ||
        AUDIT_COL('TOVAR_ID', OLD.TOVAR_ID, NEW.TOVAR_ID) ||
        AUDIT_COL('KOLVO', OLD.KOLVO, NEW.KOLVO) ||
        AUDIT_COL('CENA', OLD.CENA, NEW.CENA) ||
        AUDIT_COL('SUMMA', OLD.SUMMA, NEW.SUMMA) ||
        AUDIT_COL('NPP', OLD.NPP, NEW.NPP) ||
        AUDIT_COL('CENA_REALIZ', OLD.CENA_REALIZ, NEW.CENA_REALIZ) ||
        AUDIT_COL('SUMMA_REALIZ', OLD.SUMMA_REALIZ, NEW.SUMMA_REALIZ);
    IF (C <> '' OR NOT UPDATING) THEN
        EXECUTE PROCEDURE P_AUDIT('MOVES', COALESCE(NEW.ID, OLD.ID), COALESCE(NEW.DOC_ID, OLD.DOC_ID),
            IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')), :C);
END^

CREATE TRIGGER RPERIOD_AUDIT FOR RPERIOD ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE C VARCHAR(12000);
BEGIN
    C = AUDIT_COL('DATE_1', OLD.DATE_1, NEW.DATE_1) ||
        AUDIT_COL('DATE_2', OLD.DATE_2, NEW.DATE_2) ||
        AUDIT_COL('ACT', OLD.ACT, NEW.ACT);
    IF (C <> '' OR NOT UPDATING) THEN
        EXECUTE PROCEDURE P_AUDIT('RPERIOD', COALESCE(NEW.ID, OLD.ID), NULL,
            IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')), :C);
END^

CREATE TRIGGER PRIEMSCHIK_AUDIT FOR PRIEMSCHIK ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE C VARCHAR(12000);
BEGIN
    C = AUDIT_COL('FIO', OLD.FIO, NEW.FIO) ||
        AUDIT_COL('ROLE_ID', OLD.ROLE_ID, NEW.ROLE_ID) ||
        AUDIT_COL('ZAK_VIEW', OLD.ZAK_VIEW, NEW.ZAK_VIEW) ||
        AUDIT_COL('ZAK_INSERT', OLD.ZAK_INSERT, NEW.ZAK_INSERT) ||
        AUDIT_COL('ZAK_EDIT', OLD.ZAK_EDIT, NEW.ZAK_EDIT) ||
        AUDIT_COL('ZAK_DELETE', OLD.ZAK_DELETE, NEW.ZAK_DELETE) ||
        AUDIT_COL('SKL_VIEW', OLD.SKL_VIEW, NEW.SKL_VIEW) ||
        AUDIT_COL('SKL_INSERT', OLD.SKL_INSERT, NEW.SKL_INSERT) ||
        AUDIT_COL('SKL_EDIT', OLD.SKL_EDIT, NEW.SKL_EDIT) ||
        AUDIT_COL('SKL_DELETE', OLD.SKL_DELETE, NEW.SKL_DELETE) ||
        AUDIT_COL('DOSTUP_BOOK', OLD.DOSTUP_BOOK, NEW.DOSTUP_BOOK) ||
        AUDIT_COL('DOSTUP_BOOKUSER', OLD.DOSTUP_BOOKUSER, NEW.DOSTUP_BOOKUSER);
    IF (C <> '' OR NOT UPDATING) THEN
        EXECUTE PROCEDURE P_AUDIT('PRIEMSCHIK', COALESCE(NEW.ID, OLD.ID), NULL,
            IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')), :C);
END^

/* Version of the schema; Corvimend accepts only CM_1.1.6. */
CREATE PROCEDURE P_VERSION RETURNS (VER_NAME VARCHAR(20))
AS
BEGIN
    VER_NAME = 'CM_1.1.6';
    SUSPEND;
END^

SET TERM ; ^

/* The workshop's day: the status history of repair orders and their payments.
   DOCU.STATUS is the order's last status in DOCU_STATUS (0 "Принят", 1 "В работе", 2 "Готов",
   3 "Выдан"); the moment an order is issued is its DATEVYD and VREMVYD, which the older
   templates print as the issue. DOCU.RECEIVED is the sum of the order's payments and DEBT what
   is left of TOTAL_WOTKL, kept by the triggers in the transaction that writes either. A client
   that knows only RECEIVED (the older program) still writes it: the change becomes a payment.
   A payment belongs to the period it is made in (PAYMENT.RPERIOD_ID), so an order of a closed
   period is paid and issued from an open one; the order itself stays as it was. */

CREATE SEQUENCE GEN_DOCU_STATUS_ID;
CREATE SEQUENCE GEN_PAYMENT_ID;

CREATE TABLE DOCU_STATUS (
    ID             INTEGER NOT NULL,
    DOCU_ID        INTEGER NOT NULL,
    STATUS         SMALLINT NOT NULL,
    MOMENT         TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
    PRIEMSCHIK_ID  INTEGER,
    CONSTRAINT PK_DOCU_STATUS PRIMARY KEY (ID),
    CONSTRAINT FK_DOCU_STATUS_1 FOREIGN KEY (DOCU_ID) REFERENCES DOCU (ID)
        ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT FK_DOCU_STATUS_2 FOREIGN KEY (PRIEMSCHIK_ID) REFERENCES PRIEMSCHIK (ID)
        ON DELETE SET NULL ON UPDATE CASCADE,
    CONSTRAINT CHK_DOCU_STATUS_1 CHECK (STATUS BETWEEN 0 AND 3)
);

CREATE TABLE PAYMENT (
    ID             INTEGER NOT NULL,
    DOCU_ID        INTEGER NOT NULL,
    MOMENT         TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
    SUMMA          DOM_SUMMA NOT NULL,
    KIND           VARCHAR(10) DEFAULT 'Наличные' NOT NULL,
    PRIEMSCHIK_ID  INTEGER,
    RPERIOD_ID     INTEGER,
    REASON         VARCHAR(100),
    CONSTRAINT PK_PAYMENT PRIMARY KEY (ID),
    CONSTRAINT FK_PAYMENT_1 FOREIGN KEY (DOCU_ID) REFERENCES DOCU (ID)
        ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT FK_PAYMENT_2 FOREIGN KEY (PRIEMSCHIK_ID) REFERENCES PRIEMSCHIK (ID)
        ON DELETE SET NULL ON UPDATE CASCADE,
    CONSTRAINT FK_PAYMENT_3 FOREIGN KEY (RPERIOD_ID) REFERENCES RPERIOD (ID)
        ON DELETE SET NULL ON UPDATE CASCADE,
    CONSTRAINT CHK_PAYMENT_1 CHECK (KIND IN ('Наличные', 'Карта')),
    CONSTRAINT CHK_PAYMENT_2 CHECK (SUMMA <> 0 AND (SUMMA > 0 OR COALESCE(TRIM(REASON), '') <> ''))
);

/* The cash report reads a day's payments. */
CREATE INDEX IDX_PAYMENT_MOMENT ON PAYMENT (MOMENT);
/* The waiting lists and their counts read orders by status and due date. */
CREATE INDEX IDX_DOCU_STATUS ON DOCU (STATUS, DATEV);

SET TERM ^ ;

CREATE TRIGGER DOCU_STATUS_BI FOR DOCU_STATUS ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_DOCU_STATUS_ID, 1);
END^

CREATE TRIGGER DOCU_STATUS_AI FOR DOCU_STATUS ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
    /* Issued: the moment goes where the older templates print the issue; taken back: cleared. */
    IF (NEW.STATUS = 3) THEN
        UPDATE DOCU SET STATUS = 3, DATEVYD = CAST(NEW.MOMENT AS DATE),
            VREMVYD = LPAD(EXTRACT(HOUR FROM NEW.MOMENT), 2, '0') || ':' ||
                      LPAD(EXTRACT(MINUTE FROM NEW.MOMENT), 2, '0')
        WHERE ID = NEW.DOCU_ID;
    ELSE
        UPDATE DOCU SET STATUS = NEW.STATUS,
            DATEVYD = IIF(STATUS = 3, NULL, DATEVYD), VREMVYD = IIF(STATUS = 3, NULL, VREMVYD)
        WHERE ID = NEW.DOCU_ID AND STATUS IS DISTINCT FROM NEW.STATUS;
END^

CREATE TRIGGER PAYMENT_BI FOR PAYMENT ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_PAYMENT_ID, 1);
    IF (NEW.MOMENT IS NULL) THEN
        NEW.MOMENT = CURRENT_TIMESTAMP;
    /* A client that names no period pays into the open one the day falls in, else the
       earliest open one. */
    IF (NEW.RPERIOD_ID IS NULL) THEN
        SELECT FIRST 1 ID FROM RPERIOD WHERE ACT IS DISTINCT FROM '#'
        ORDER BY IIF(CAST(NEW.MOMENT AS DATE) BETWEEN DATE_1 AND DATE_2, 0, 1), ID
        INTO NEW.RPERIOD_ID;
END^

CREATE TRIGGER PAYMENT_LOCK FOR PAYMENT ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 1
AS
BEGIN
    /* Payments carried over from RECEIVED when the database is completed keep their period. */
    IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'CM_PAY') = 'LOAD') THEN
        EXIT;
    IF (NOT INSERTING) THEN
        EXECUTE PROCEDURE P_PERIOD_LOCK(OLD.RPERIOD_ID, NULL);
    IF (NOT DELETING) THEN
        EXECUTE PROCEDURE P_PERIOD_LOCK(NEW.RPERIOD_ID, NULL);
END^

CREATE TRIGGER PAYMENT_AIUD FOR PAYMENT ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    /* Set while a payment is written on behalf of a change of RECEIVED itself. */
    IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'CM_PAY') IS NOT NULL) THEN
        EXIT;
    RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', 'PAY');
    IF (NOT DELETING) THEN
        UPDATE DOCU SET RECEIVED = COALESCE((SELECT SUM(P.SUMMA) FROM PAYMENT P
                                             WHERE P.DOCU_ID = NEW.DOCU_ID), 0)
        WHERE ID = NEW.DOCU_ID;
    IF (DELETING OR (UPDATING AND OLD.DOCU_ID <> NEW.DOCU_ID)) THEN
        UPDATE DOCU SET RECEIVED = COALESCE((SELECT SUM(P.SUMMA) FROM PAYMENT P
                                             WHERE P.DOCU_ID = OLD.DOCU_ID), 0)
        WHERE ID = OLD.DOCU_ID;
    RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', NULL);
    WHEN ANY DO
    BEGIN
        RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', NULL);
        EXCEPTION;
    END
END^

CREATE TRIGGER DOCU_PAY_BIU FOR DOCU ACTIVE BEFORE INSERT OR UPDATE POSITION 2
AS
BEGIN
    /* RECEIVED written by a client (not by the payments): the difference is a payment. */
    IF (UPDATING AND NEW.RECEIVED IS DISTINCT FROM OLD.RECEIVED
        AND RDB$GET_CONTEXT('USER_TRANSACTION', 'CM_PAY') IS NULL) THEN
    BEGIN
        NEW.RECEIVED = COALESCE(NEW.RECEIVED, 0);
        IF (NEW.RECEIVED <> OLD.RECEIVED) THEN
        BEGIN
            RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', 'DOCU');
            INSERT INTO PAYMENT (DOCU_ID, SUMMA, PRIEMSCHIK_ID, REASON)
            /* Credited to the operator signed in where the program says who it is. */
            VALUES (NEW.ID, NEW.RECEIVED - OLD.RECEIVED,
                    COALESCE(CAST(RDB$GET_CONTEXT('USER_SESSION', 'CORV_OPERATOR_ID') AS INTEGER),
                             NEW.PRIEMSCHIK_ID),
                    IIF(NEW.RECEIVED < OLD.RECEIVED, 'Исправлено «Получено»', NULL));
            RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', NULL);
        END
    END
    NEW.DEBT = NEW.TOTAL_WOTKL - NEW.RECEIVED;
    WHEN ANY DO
    BEGIN
        RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', NULL);
        EXCEPTION;
    END
END^

CREATE TRIGGER DOCU_DAY_AI FOR DOCU ACTIVE AFTER INSERT POSITION 2
AS
BEGIN
    /* Every order starts "Принят"; an amount received at once is its first payment. */
    INSERT INTO DOCU_STATUS (DOCU_ID, STATUS, PRIEMSCHIK_ID)
    VALUES (NEW.ID, NEW.STATUS, NEW.PRIEMSCHIK_ID);
    IF (NEW.RECEIVED <> 0 AND RDB$GET_CONTEXT('USER_TRANSACTION', 'CM_PAY') IS NULL) THEN
    BEGIN
        RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', 'DOCU');
        INSERT INTO PAYMENT (DOCU_ID, SUMMA, PRIEMSCHIK_ID, REASON)
        VALUES (NEW.ID, NEW.RECEIVED, NEW.PRIEMSCHIK_ID,
                IIF(NEW.RECEIVED < 0, 'Исправлено «Получено»', NULL));
        RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', NULL);
    END
    WHEN ANY DO
    BEGIN
        RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', NULL);
        EXCEPTION;
    END
END^

SET TERM ; ^

/* The audit log of payments and statuses, beside the tables' own triggers. */

SET TERM ^ ;

CREATE TRIGGER PAYMENT_AUDIT FOR PAYMENT ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE C VARCHAR(12000);
BEGIN
    /* Payments carried over from RECEIVED when the database is completed change nothing. */
    IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'CM_PAY') = 'LOAD') THEN
        EXIT;
    C = AUDIT_COL('DOCU_ID', OLD.DOCU_ID, NEW.DOCU_ID) ||
        AUDIT_COL('MOMENT', OLD.MOMENT, NEW.MOMENT) ||
        AUDIT_COL('SUMMA', OLD.SUMMA, NEW.SUMMA) ||
        AUDIT_COL('KIND', OLD.KIND, NEW.KIND) ||
        AUDIT_COL('PRIEMSCHIK_ID', OLD.PRIEMSCHIK_ID, NEW.PRIEMSCHIK_ID) ||
        AUDIT_COL('RPERIOD_ID', OLD.RPERIOD_ID, NEW.RPERIOD_ID) ||
        AUDIT_COL('REASON', OLD.REASON, NEW.REASON);
    IF (C <> '' OR NOT UPDATING) THEN
        EXECUTE PROCEDURE P_AUDIT('PAYMENT', COALESCE(NEW.ID, OLD.ID), COALESCE(NEW.DOCU_ID, OLD.DOCU_ID),
            IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')), :C);
END^

CREATE TRIGGER DOCU_STATUS_AUDIT FOR DOCU_STATUS ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE C VARCHAR(12000);
DECLARE VARIABLE PREV SMALLINT;
BEGIN
    /* A new row is a move of the order: its old value is the status the order had before. */
    PREV = NULL;
    IF (INSERTING) THEN
        SELECT FIRST 1 S.STATUS FROM DOCU_STATUS S
        WHERE S.DOCU_ID = NEW.DOCU_ID AND S.ID < NEW.ID ORDER BY S.ID DESC
        INTO PREV;
    ELSE
        PREV = OLD.STATUS;
    /* An order's first "Принят" is its creation, and its statuses go with its deletion: the
       order's own records say so. */
    IF ((INSERTING AND PREV IS NULL AND NEW.STATUS = 0)
        OR (DELETING AND NOT EXISTS (SELECT 1 FROM DOCU D WHERE D.ID = OLD.DOCU_ID))) THEN
        EXIT;
    C = AUDIT_COL('DOCU_ID', OLD.DOCU_ID, NEW.DOCU_ID) ||
        AUDIT_COL('STATUS', PREV, NEW.STATUS) ||
        AUDIT_COL('MOMENT', OLD.MOMENT, NEW.MOMENT) ||
        AUDIT_COL('PRIEMSCHIK_ID', OLD.PRIEMSCHIK_ID, NEW.PRIEMSCHIK_ID);
    IF (C <> '' OR NOT UPDATING) THEN
        EXECUTE PROCEDURE P_AUDIT('DOCU_STATUS', COALESCE(NEW.ID, OLD.ID), COALESCE(NEW.DOCU_ID, OLD.DOCU_ID),
            IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')), :C);
END^

SET TERM ; ^

/* Notifications to customers. ZAKAZCH.EMAIL and ZAKAZCH.NOTIFY_OK (1: the customer agreed to be
   notified) say where and whether. NOTIFY_TEMPLATE holds one text per event and channel, shared
   by every workstation: EVENT is the order status that sends it (0 "Принят", 2 "Готов") or 10
   "Просрочен", sent DAYS days after the due date; CHANNEL 1 is SMS, 2 e-mail (SUBJECT is the
   e-mail's). NOTIFY_OUTBOX holds every message to send, written in the transaction that changes
   the status, so a status never changes without its message. STATE: 0 waiting (for NEXT_TRY),
   1 being sent by CLAIMED_BY since CLAIMED_AT, 2 sent at SENT_AT, 3 failed for good
   (LAST_ERROR), 4 cancelled. A status gives at most one message per event and channel (an
   overdue order's message names its current status). */
CREATE SEQUENCE GEN_NOTIFY_OUTBOX_ID;

CREATE TABLE NOTIFY_TEMPLATE (
    EVENT    SMALLINT NOT NULL,
    CHANNEL  SMALLINT NOT NULL,
    ACTIVE   SMALLINT DEFAULT 0 NOT NULL,
    DAYS     INTEGER DEFAULT 0 NOT NULL,
    SUBJECT  VARCHAR(200),
    BODY     VARCHAR(2000) DEFAULT '' NOT NULL,
    CONSTRAINT PK_NOTIFY_TEMPLATE PRIMARY KEY (EVENT, CHANNEL),
    CONSTRAINT CHK_NOTIFY_TEMPLATE_1 CHECK (EVENT IN (0, 2, 10) AND CHANNEL IN (1, 2)
        AND ACTIVE IN (0, 1) AND DAYS >= 0)
);

CREATE TABLE NOTIFY_OUTBOX (
    ID             INTEGER NOT NULL,
    DOCU_ID        INTEGER,
    STATUS_ID      INTEGER,
    EVENT          SMALLINT NOT NULL,
    CHANNEL        SMALLINT NOT NULL,
    RECIPIENT      VARCHAR(100) NOT NULL,
    SUBJECT        VARCHAR(200),
    BODY           VARCHAR(2000) NOT NULL,
    STATE          SMALLINT DEFAULT 0 NOT NULL,
    ATTEMPTS       INTEGER DEFAULT 0 NOT NULL,
    CREATED        TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
    NEXT_TRY       TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
    SENT_AT        TIMESTAMP,
    LAST_ERROR     VARCHAR(500),
    CLAIMED_BY     VARCHAR(100),
    CLAIMED_AT     TIMESTAMP,
    PRIEMSCHIK_ID  INTEGER,
    CONSTRAINT PK_NOTIFY_OUTBOX PRIMARY KEY (ID),
    CONSTRAINT FK_NOTIFY_OUTBOX_1 FOREIGN KEY (DOCU_ID) REFERENCES DOCU (ID)
        ON DELETE SET NULL ON UPDATE CASCADE,
    CONSTRAINT FK_NOTIFY_OUTBOX_2 FOREIGN KEY (STATUS_ID) REFERENCES DOCU_STATUS (ID)
        ON DELETE SET NULL ON UPDATE CASCADE,
    CONSTRAINT FK_NOTIFY_OUTBOX_3 FOREIGN KEY (PRIEMSCHIK_ID) REFERENCES PRIEMSCHIK (ID)
        ON DELETE SET NULL ON UPDATE CASCADE,
    CONSTRAINT UNQ_NOTIFY_OUTBOX_1 UNIQUE (STATUS_ID, EVENT, CHANNEL),
    CONSTRAINT CHK_NOTIFY_OUTBOX_1 CHECK (STATE BETWEEN 0 AND 4 AND CHANNEL IN (1, 2))
);

/* The sender reads the waiting messages by their time; the journal and the order by order. */
CREATE INDEX IDX_NOTIFY_OUTBOX_DUE ON NOTIFY_OUTBOX (STATE, NEXT_TRY);
CREATE INDEX IDX_NOTIFY_OUTBOX_DOCU ON NOTIFY_OUTBOX (DOCU_ID);

SET TERM ^ ;

CREATE TRIGGER NOTIFY_OUTBOX_BI FOR NOTIFY_OUTBOX ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_NOTIFY_OUTBOX_ID, 1);
END^

/* A status's messages go with it (and so with its order or period): left behind, their
   STATUS_ID would be set to NULL, and the second order deleted would collide in
   UNQ_NOTIFY_OUTBOX_1 with the first; a waiting one would still be sent for an order that is
   gone. */
CREATE TRIGGER DOCU_STATUS_NOTIFY_BD FOR DOCU_STATUS ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    DELETE FROM NOTIFY_OUTBOX WHERE STATUS_ID = OLD.ID;
END^

SET TERM ; ^

COMMIT;
