/* преобразование БД от версии CM_1.1.4 до CM_1.1.5 */

/**********************************************************************************/
ALTER TABLE DOCU ADD DATEVYD DATE

/**********************************************************************************/
ALTER PROCEDURE P_VERSION RETURNS (VER_NAME VARCHAR(20))
AS
BEGIN
  VER_NAME = 'CM_1.1.5';
  SUSPEND;
END
