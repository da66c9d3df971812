/* преобразование БД от версии CM_1.1.5 до CM_1.1.6 */

/**********************************************************************************/
/* Значение по умолчанию заполняет имеющиеся строки; следующая команда его убирает. */
ALTER TABLE PRIEMSCHIK
  ADD DOSTUP_BOOK DOM_BOOLEAN DEFAULT 'T',
  ADD DOSTUP_BOOKUSER DOM_BOOLEAN DEFAULT 'T'

/**********************************************************************************/
EXECUTE BLOCK
AS
BEGIN
  UPDATE PRIEMSCHIK SET DOSTUP_BOOK = 'T', DOSTUP_BOOKUSER = 'T';
  EXECUTE STATEMENT 'ALTER TABLE PRIEMSCHIK
    ALTER DOSTUP_BOOK DROP DEFAULT, ALTER DOSTUP_BOOKUSER DROP DEFAULT';
END

/**********************************************************************************/
ALTER PROCEDURE P_VERSION RETURNS (VER_NAME VARCHAR(20))
AS
BEGIN
  VER_NAME = 'CM_1.1.6';
  SUSPEND;
END
