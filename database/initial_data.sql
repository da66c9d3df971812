/* Rows a new Corvimend database starts with (schema CM_1.1.6). The programs rely on them:
   the document kinds, customer 1 and guarantee 3 (defaults of a new repair order), the two
   roles, an administrator to sign in with, the organisation row, the root group of each tree
   and an open working period for the current month. */

INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (1, 'Квитанция (обувь)', 1, NULL);
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (2, 'Квитанция (ключи)', 1, NULL);
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (3, 'Квитанция (гравировка)', 1, NULL);
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (101, 'Приход на склад', 2, 1);
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (102, 'Расход со склада', 2, -1);
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (103, 'Реализация со склада', 2, -1);
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (107, 'Оприходование излишков', 2, 1);
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (108, 'Списание', 2, -1);

INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR) VALUES (1, 'Частное лицо', NULL, NULL, NULL);

INSERT INTO GARANT (ID, NAME) VALUES (1, 'Без гарантии');
INSERT INTO GARANT (ID, NAME) VALUES (2, 'Гарантия 14 дней');
INSERT INTO GARANT (ID, NAME) VALUES (3, 'Гарантия 30 дней');

INSERT INTO PPARA (ID, NAME) VALUES (1, 'Пара');
INSERT INTO PPARA (ID, NAME) VALUES (2, 'Левая');
INSERT INTO PPARA (ID, NAME) VALUES (3, 'Правая');

INSERT INTO ROLETAB (ID, NAME) VALUES (1, 'Приемщик');
INSERT INTO ROLETAB (ID, NAME) VALUES (2, 'Администратор');

/* No password: the program stores the hash of one when it is given at creation. */
INSERT INTO PRIEMSCHIK (ID, FIO, PASSWD, ROLE_ID,
                        ZAK_VIEW, ZAK_INSERT, ZAK_EDIT, ZAK_DELETE,
                        SKL_VIEW, SKL_INSERT, SKL_EDIT, SKL_DELETE,
                        DOSTUP_BOOK, DOSTUP_BOOKUSER)
VALUES (1, 'Администратор', NULL, 2, 'T', 'T', 'T', 'T', 'T', 'T', 'T', 'T', 'T', 'T');

INSERT INTO UCHINFO (NAMEORG, DENED, SERDEF, VREMDEF, AUTOSKLAD, DVDELTA)
VALUES ('Мастерская', 'руб.', 'АА', '18:00', 'F', 5);

/* The trees are built from their single root group, ID 0. */
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (0, -1, 'Товары', 0);
INSERT INTO USLUGAGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) VALUES (0, -1, 'Услуги', 0, NULL);
INSERT INTO PRODUCTGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) VALUES (0, -1, 'Изделия', 0, NULL);

/* The first working period: the current month, open, with no opening stock. */
INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCU_CNT, DOCS_CNT, SUM_OST, SUM_OST1)
SELECT 1, D1, DATEADD(-1 DAY TO DATEADD(1 MONTH TO D1)), '*', 0, 0, 0, NULL
FROM (SELECT CURRENT_DATE - EXTRACT(DAY FROM CURRENT_DATE) + 1 AS D1 FROM RDB$DATABASE) P;

COMMIT;

/* Keys handed out later must follow the ones inserted above. */
SET TERM ^ ;

EXECUTE BLOCK
AS
DECLARE VARIABLE N BIGINT;
BEGIN
    SELECT COALESCE(MAX(ID), 0) FROM RPERIOD INTO :N;
    IF (N > GEN_ID(GEN_RPERIOD_ID, 0)) THEN
        N = GEN_ID(GEN_RPERIOD_ID, N - GEN_ID(GEN_RPERIOD_ID, 0));
    SELECT COALESCE(MAX(ID), 0) FROM TOVARGR INTO :N;
    IF (N > GEN_ID(GEN_TOVARGR_ID, 0)) THEN
        N = GEN_ID(GEN_TOVARGR_ID, N - GEN_ID(GEN_TOVARGR_ID, 0));
    SELECT COALESCE(MAX(ID), 0) FROM USLUGAGR INTO :N;
    IF (N > GEN_ID(GEN_USLUGAGR_ID, 0)) THEN
        N = GEN_ID(GEN_USLUGAGR_ID, N - GEN_ID(GEN_USLUGAGR_ID, 0));
    SELECT COALESCE(MAX(ID), 0) FROM PRODUCTGR INTO :N;
    IF (N > GEN_ID(GEN_PRODUCTGR_ID, 0)) THEN
        N = GEN_ID(GEN_PRODUCTGR_ID, N - GEN_ID(GEN_PRODUCTGR_ID, 0));
END^

SET TERM ; ^

COMMIT;
