/* преобразование БД от версии CM_1.1.0 до CM_1.1.1 */

/**********************************************************************************/
CREATE PROCEDURE GET_MAX_USLUGA_ID RETURNS (ID INTEGER)
AS
BEGIN
  SELECT MAX(ID) FROM USLUGA INTO :ID;
  SUSPEND;
END

/**********************************************************************************/
CREATE PROCEDURE GET_MAX_PRODUCT_ID RETURNS (ID INTEGER)
AS
BEGIN
  SELECT MAX(ID) FROM PRODUCT INTO :ID;
  SUSPEND;
END

/**********************************************************************************/
CREATE PROCEDURE GET_MAX_TOVAR_ID RETURNS (ID INTEGER)
AS
BEGIN
  SELECT MAX(ID) FROM TOVAR INTO :ID;
  SUSPEND;
END

/**********************************************************************************/
CREATE PROCEDURE GET_MAX_COLOR_ID RETURNS (ID INTEGER)
AS
BEGIN
  SELECT MAX(ID) FROM COLOR INTO :ID;
  SUSPEND;
END

/**********************************************************************************/
CREATE PROCEDURE GET_MAX_MATERIAL_ID RETURNS (ID INTEGER)
AS
BEGIN
  SELECT MAX(ID) FROM MATERIAL INTO :ID;
  SUSPEND;
END

/**********************************************************************************/
CREATE PROCEDURE GET_MAX_COMMENT_ID RETURNS (ID INTEGER)
AS
BEGIN
  SELECT MAX(ID) FROM COMMENT INTO :ID;
  SUSPEND;
END

/**********************************************************************************/
CREATE PROCEDURE GET_MAX_ZAKAZCH_ID RETURNS (ID INTEGER)
AS
BEGIN
  SELECT MAX(ID) FROM ZAKAZCH INTO :ID;
  SUSPEND;
END

/**********************************************************************************/
CREATE PROCEDURE GET_MAX_PRIEMSCHIK_ID RETURNS (ID INTEGER)
AS
BEGIN
  SELECT MAX(ID) FROM PRIEMSCHIK INTO :ID;
  SUSPEND;
END

/**********************************************************************************/
ALTER PROCEDURE P_VERSION RETURNS (VER_NAME VARCHAR(20))
AS
BEGIN
  VER_NAME = 'CM_1.1.1';
  SUSPEND;
END
