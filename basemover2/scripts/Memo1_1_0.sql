/* преобразование БД от версии CM_1.0.0A до CM_1.1.0 */

/**********************************************************************************/
CREATE TABLE ROLETAB (
  ID DOM_ID_INTEGER NOT NULL,
  NAME VARCHAR(30) NOT NULL,
  ZAK_INSERT DOM_BOOLEAN,
  ZAK_EDIT DOM_BOOLEAN,
  ZAK_DELETE DOM_BOOLEAN,
  SKL_INSERT DOM_BOOLEAN,
  SKL_EDIT DOM_BOOLEAN,
  SKL_DELETE DOM_BOOLEAN
)

/**********************************************************************************/
ALTER TABLE ROLETAB ADD CONSTRAINT PK_ROLETAB PRIMARY KEY (ID)

/**********************************************************************************/
INSERT INTO ROLETAB (ID, NAME, ZAK_INSERT, ZAK_EDIT, ZAK_DELETE, SKL_INSERT, SKL_EDIT, SKL_DELETE)
VALUES (1, 'Приемщик', 'T', 'F', 'F', 'T', 'F', 'F');

/**********************************************************************************/
INSERT INTO ROLETAB (ID, NAME, ZAK_INSERT, ZAK_EDIT, ZAK_DELETE, SKL_INSERT, SKL_EDIT, SKL_DELETE)
VALUES (2, 'Администратор', 'T', 'T', 'T', 'T', 'T', 'T');

/**********************************************************************************/
/* Значение по умолчанию заполняет имеющиеся строки; следующая команда его убирает. */
ALTER TABLE PRIEMSCHIK
  ADD PASSWD VARCHAR(16),
  ADD ROLE_ID DOM_ID_INTEGER DEFAULT 2 NOT NULL

/**********************************************************************************/
EXECUTE BLOCK
AS
BEGIN
  UPDATE PRIEMSCHIK SET ROLE_ID = 2;
  EXECUTE STATEMENT 'ALTER TABLE PRIEMSCHIK ALTER ROLE_ID DROP DEFAULT';
END

/**********************************************************************************/
ALTER TABLE PRIEMSCHIK ADD CONSTRAINT FK_PRIEMSCHIK_1 FOREIGN KEY (ROLE_ID) REFERENCES ROLETAB (ID)

/**********************************************************************************/
ALTER PROCEDURE P_VERSION RETURNS (VER_NAME VARCHAR(20))
AS
BEGIN
  VER_NAME = 'CM_1.1.0';
  SUSPEND;
END
