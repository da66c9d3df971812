/* преобразование БД от версии CM_1.0.0 до CM_1.0.0A */

/**********************************************************************************/
CREATE GENERATOR GEN_RPERIOD_ID

/**********************************************************************************/
CREATE TABLE RPERIOD (
  ID DOM_ID_INTEGER NOT NULL,
  DATE_1 DATE,
  DATE_2 DATE,
  ACT CHAR(1),
  DOCS_CNT INTEGER DEFAULT 0,
  SUM_OST DOM_SUMMA,
  SUM_OST1 DOM_SUMMA
)

/**********************************************************************************/
ALTER TABLE RPERIOD ADD CONSTRAINT PK_RPERIOD PRIMARY KEY (ID)

/**********************************************************************************/
CREATE TRIGGER RPERIOD_BI FOR RPERIOD
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_RPERIOD_ID, 1);
END

/**********************************************************************************/
INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCS_CNT, SUM_OST, SUM_OST1)
VALUES (1, '2014-02-01', '2014-02-01', '*', 0, 0, NULL);

/**********************************************************************************/
CREATE GENERATOR GEN_OSTATOK_ID

/**********************************************************************************/
CREATE TABLE OSTATOK (
  ID DOM_ID_INTEGER NOT NULL,
  RPERIOD_ID DOM_ID_INTEGER NOT NULL,
  TOVAR_ID DOM_ID_INTEGER NOT NULL,
  KOLVO DOM_KOLVO NOT NULL,
  SUMMA DOM_SUMMA NOT NULL
)

/**********************************************************************************/
ALTER TABLE OSTATOK ADD CONSTRAINT PK_OSTATOK PRIMARY KEY (ID)

/**********************************************************************************/
ALTER TABLE OSTATOK ADD CONSTRAINT FK_OSTATOK_2 FOREIGN KEY (TOVAR_ID) REFERENCES TOVAR (ID)

/**********************************************************************************/
ALTER TABLE OSTATOK ADD CONSTRAINT FK_OSTATOK_4 FOREIGN KEY (RPERIOD_ID) REFERENCES RPERIOD (ID)
ON DELETE CASCADE ON UPDATE CASCADE

/**********************************************************************************/
CREATE TRIGGER OSTATOK_BI FOR OSTATOK
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_OSTATOK_ID, 1);
END

/**********************************************************************************/
CREATE GENERATOR GEN_SDOCS_ID

/**********************************************************************************/
CREATE TABLE SDOCS (
  ID DOM_ID_INTEGER NOT NULL,
  KINDDOC_ID DOM_ID_INTEGER NOT NULL,
  RPERIOD_ID DOM_ID_INTEGER NOT NULL,
  DATEDOC DATE NOT NULL,
  NUMBER VARCHAR(20) NOT NULL,
  SUMMA DOM_SUMMA NOT NULL,
  COMMENT VARCHAR(50)
)

/**********************************************************************************/
ALTER TABLE SDOCS ADD CONSTRAINT PK_SDOCS PRIMARY KEY (ID)

/**********************************************************************************/
ALTER TABLE SDOCS ADD CONSTRAINT FK_SDOCS_1 FOREIGN KEY (KINDDOC_ID) REFERENCES KINDDOC (ID)

/**********************************************************************************/
ALTER TABLE SDOCS ADD CONSTRAINT FK_SDOCS_6 FOREIGN KEY (RPERIOD_ID) REFERENCES RPERIOD (ID)
ON DELETE CASCADE ON UPDATE CASCADE

/**********************************************************************************/
CREATE TRIGGER SDOCS_BI FOR SDOCS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_SDOCS_ID, 1);
END

/**********************************************************************************/
CREATE GENERATOR GEN_SMOVES_ID

/**********************************************************************************/
CREATE TABLE SMOVES (
  ID DOM_ID_INTEGER NOT NULL,
  SDOC_ID DOM_ID_INTEGER NOT NULL,
  TOVAR_ID DOM_ID_INTEGER NOT NULL,
  KOLVO DOM_KOLVO NOT NULL,
  CENA DOM_CENA NOT NULL,
  SUMMA DOM_SUMMA NOT NULL,
  NPP DOM_ID_INTEGER NOT NULL
)

/**********************************************************************************/
ALTER TABLE SMOVES ADD CONSTRAINT PK_SMOVES PRIMARY KEY (ID)

/**********************************************************************************/
ALTER TABLE SMOVES ADD CONSTRAINT FK_SMOVES_1 FOREIGN KEY (SDOC_ID) REFERENCES SDOCS (ID)
ON DELETE CASCADE ON UPDATE CASCADE

/**********************************************************************************/
ALTER TABLE SMOVES ADD CONSTRAINT FK_SMOVES_2 FOREIGN KEY (TOVAR_ID) REFERENCES TOVAR (ID)

/**********************************************************************************/
CREATE TRIGGER SMOVES_BI FOR SMOVES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_SMOVES_ID, 1);
END

/**********************************************************************************/
/* Значение по умолчанию заполняет имеющиеся строки; следующая команда его убирает. */
ALTER TABLE DOCS ADD RPERIOD_ID DOM_ID_INTEGER DEFAULT 1 NOT NULL

/**********************************************************************************/
EXECUTE BLOCK
AS
BEGIN
  UPDATE DOCS SET RPERIOD_ID = 1;
  UPDATE RPERIOD SET DOCS_CNT = (SELECT COUNT(*) FROM DOCS WHERE RPERIOD_ID = 1) WHERE ID = 1;
  EXECUTE STATEMENT 'ALTER TABLE DOCS ALTER RPERIOD_ID DROP DEFAULT';
END

/**********************************************************************************/
ALTER TABLE DOCS ADD CONSTRAINT FK_DOCS_4 FOREIGN KEY (RPERIOD_ID) REFERENCES RPERIOD (ID)
ON DELETE CASCADE ON UPDATE CASCADE

/**********************************************************************************/
ALTER PROCEDURE P_VERSION RETURNS (VER_NAME VARCHAR(20))
AS
BEGIN
  VER_NAME = 'CM_1.0.0A';
  SUSPEND;
END
