/* преобразование БД от версии CM_1.1.1 до CM_1.1.2 */

/**********************************************************************************/
/* Значение по умолчанию заполняет имеющуюся строку; следующая команда его убирает. */
ALTER TABLE UCHINFO ADD DVDELTA INTEGER DEFAULT 5 NOT NULL

/**********************************************************************************/
EXECUTE BLOCK
AS
BEGIN
  UPDATE UCHINFO SET DVDELTA = 5;
  EXECUTE STATEMENT 'ALTER TABLE UCHINFO ALTER DVDELTA DROP DEFAULT';
END

/**********************************************************************************/
ALTER TABLE ZAKAZCH ADD DTR DATE

/**********************************************************************************/
ALTER PROCEDURE P_VERSION RETURNS (VER_NAME VARCHAR(20))
AS
BEGIN
  VER_NAME = 'CM_1.1.2';
  SUSPEND;
END
