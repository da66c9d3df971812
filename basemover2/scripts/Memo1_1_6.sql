/* преобразование БД от версии CM_1.1.5 до CM_1.1.6 */

/**********************************************************************************/
/* The flag domain has the default 'F', which fills the rows that exist. */
ALTER TABLE PRIEMSCHIK
  ADD DOSTUP_BOOK DOM_BOOLEAN,
  ADD DOSTUP_BOOKUSER DOM_BOOLEAN

/**********************************************************************************/
UPDATE PRIEMSCHIK SET DOSTUP_BOOK = 'T', DOSTUP_BOOKUSER = 'T'

/**********************************************************************************/
ALTER PROCEDURE P_VERSION RETURNS (VER_NAME VARCHAR(20))
AS
BEGIN
  VER_NAME = 'CM_1.1.6';
  SUSPEND;
END
