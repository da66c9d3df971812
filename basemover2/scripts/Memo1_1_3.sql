/* преобразование БД от версии CM_1.1.2 до CM_1.1.3 */

/**********************************************************************************/
/* Значение по умолчанию заполняет имеющиеся строки; третья команда его убирает. */
ALTER TABLE PRIEMSCHIK
  ADD ZAK_VIEW DOM_BOOLEAN DEFAULT 'F',
  ADD ZAK_INSERT DOM_BOOLEAN DEFAULT 'F',
  ADD ZAK_EDIT DOM_BOOLEAN DEFAULT 'F',
  ADD ZAK_DELETE DOM_BOOLEAN DEFAULT 'F',
  ADD SKL_VIEW DOM_BOOLEAN DEFAULT 'F',
  ADD SKL_INSERT DOM_BOOLEAN DEFAULT 'F',
  ADD SKL_EDIT DOM_BOOLEAN DEFAULT 'F',
  ADD SKL_DELETE DOM_BOOLEAN DEFAULT 'F'

/**********************************************************************************/
UPDATE PRIEMSCHIK SET
  ZAK_VIEW = 'T',
  ZAK_INSERT = 'T',
  ZAK_EDIT = 'F',
  ZAK_DELETE = 'F',
  SKL_VIEW = 'T',
  SKL_INSERT = 'T',
  SKL_EDIT = 'F',
  SKL_DELETE = 'F'
WHERE ROLE_ID = 1

/**********************************************************************************/
EXECUTE BLOCK
AS
BEGIN
  UPDATE PRIEMSCHIK SET
    ZAK_VIEW = 'T',
    ZAK_INSERT = 'T',
    ZAK_EDIT = 'T',
    ZAK_DELETE = 'T',
    SKL_VIEW = 'T',
    SKL_INSERT = 'T',
    SKL_EDIT = 'T',
    SKL_DELETE = 'T'
  WHERE ROLE_ID = 2;
  EXECUTE STATEMENT 'ALTER TABLE PRIEMSCHIK
    ALTER ZAK_VIEW DROP DEFAULT, ALTER ZAK_INSERT DROP DEFAULT,
    ALTER ZAK_EDIT DROP DEFAULT, ALTER ZAK_DELETE DROP DEFAULT,
    ALTER SKL_VIEW DROP DEFAULT, ALTER SKL_INSERT DROP DEFAULT,
    ALTER SKL_EDIT DROP DEFAULT, ALTER SKL_DELETE DROP DEFAULT';
END

/**********************************************************************************/
ALTER TABLE ROLETAB DROP ZAK_INSERT

/**********************************************************************************/
ALTER TABLE ROLETAB DROP ZAK_EDIT

/**********************************************************************************/
ALTER TABLE ROLETAB DROP ZAK_DELETE

/**********************************************************************************/
ALTER TABLE ROLETAB DROP SKL_INSERT

/**********************************************************************************/
ALTER TABLE ROLETAB DROP SKL_EDIT

/**********************************************************************************/
ALTER TABLE ROLETAB DROP SKL_DELETE

/**********************************************************************************/
ALTER PROCEDURE P_VERSION RETURNS (VER_NAME VARCHAR(20))
AS
BEGIN
  VER_NAME = 'CM_1.1.3';
  SUSPEND;
END
