/* A small demo workshop, loaded on top of initial_data.sql: directories, a second operator,
   and in the last open working period a few repair orders and stock documents. Keys are
   explicit; the generators are moved past them at the end, so that the program's own keys
   never collide with these. Documents are dated from the period's first day on, never after
   today (when today lies in the period), so that the script fits whenever it runs. */

/* The organisation: a fictitious workshop whose requisites pass the usual checks (the INN and
   OGRN check digits, the account keys against the BIK), so printed documents look real. */

UPDATE UCHINFO SET NAMEORG = 'ООО «Мастерская Каблучок»',
                   RUKOVOD = 'Кузьмин Павел Андреевич',
                   GLAVBUH = 'Белова Ирина Сергеевна',
                   ADRESORG = '620014, г. Екатеринбург, ул. Сапожная, д. 7, офис 2',
                   PHONEORG = '+7 343 210-45-67',
                   INN = '6658123450',
                   KPP = '665801001',
                   OGRN = '1166658001234',
                   BANKNAME = 'АО «Демо-Банк», г. Екатеринбург',
                   BANKBIK = '046577999',
                   SCHET = '40702810416540012345',
                   KORSCHET = '30101810900000000999';

/* Customers */

INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR)
VALUES (2, 'Смирнов Алексей Викторович', 'ул. Ленина, д. 12, кв. 5', '+7 912 345-67-01',
        '1978-03-14');
INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR)
VALUES (3, 'Кузнецова Ольга Игоревна', 'пр. Мира, д. 44, кв. 17', '+7 912 345-67-02', '1985-11-02');
INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR)
VALUES (4, 'Попов Сергей Николаевич', 'ул. Садовая, д. 3', '+7 912 345-67-03', NULL);
INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR)
VALUES (5, 'Васильева Анна Сергеевна', 'ул. Гагарина, д. 8, кв. 40', '+7 912 345-67-04',
        '1992-06-21');
INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR)
VALUES (6, 'Петров Игорь Александрович', NULL, '+7 912 345-67-05', NULL);
INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR)
VALUES (7, 'Соколова Елена Дмитриевна', 'ул. Пушкина, д. 21, кв. 9', NULL, '1969-01-30');
INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR)
VALUES (8, 'Михайлов Дмитрий Олегович', 'ул. Заводская, д. 15', '+7 912 345-67-07', '2001-09-12');
INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR)
VALUES (9, 'Новикова Татьяна Павловна', 'пер. Школьный, д. 2', '+7 912 345-67-08', NULL);

/* Colours, materials, remarks */

INSERT INTO COLOR (ID, NAME) VALUES (1, 'Черный');
INSERT INTO COLOR (ID, NAME) VALUES (2, 'Коричневый');
INSERT INTO COLOR (ID, NAME) VALUES (3, 'Бежевый');
INSERT INTO COLOR (ID, NAME) VALUES (4, 'Белый');
INSERT INTO COLOR (ID, NAME) VALUES (5, 'Красный');
INSERT INTO COLOR (ID, NAME) VALUES (6, 'Серебристый');

INSERT INTO MATERIAL (ID, NAME) VALUES (1, 'Кожа натуральная');
INSERT INTO MATERIAL (ID, NAME) VALUES (2, 'Замша');
INSERT INTO MATERIAL (ID, NAME) VALUES (3, 'Нубук');
INSERT INTO MATERIAL (ID, NAME) VALUES (4, 'Искусственная кожа');
INSERT INTO MATERIAL (ID, NAME) VALUES (5, 'Металл');

INSERT INTO COMMENT (ID, NAME) VALUES (1, 'Следы носки, потертости на носках');
INSERT INTO COMMENT (ID, NAME) VALUES (2, 'Каблук сбит до основания');
INSERT INTO COMMENT (ID, NAME) VALUES (3, 'Царапины на поверхности изделия');
INSERT INTO COMMENT (ID, NAME) VALUES (4, 'Клиент предупрежден о возможной деформации');

/* A receiving operator with the rights of the role "Приемщик" */

INSERT INTO PRIEMSCHIK (ID, FIO, PASSWD, ROLE_ID,
                        ZAK_VIEW, ZAK_INSERT, ZAK_EDIT, ZAK_DELETE,
                        SKL_VIEW, SKL_INSERT, SKL_EDIT, SKL_DELETE,
                        DOSTUP_BOOK, DOSTUP_BOOKUSER)
VALUES (2, 'Иванова Мария Петровна', NULL, 1, 'T', 'T', 'F', 'F', 'T', 'T', 'F', 'F', 'T', 'F');

/* Goods: three levels below the root */

INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (1, 0, 'Материалы для ремонта обуви', 1);
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (2, 0, 'Заготовки ключей', 1);
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (3, 0, 'Сопутствующие товары', 1);
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (4, 1, 'Набойки', 2);
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (5, 1, 'Клей и нитки', 2);
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (6, 2, 'Ключи для домофонов', 2);
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (7, 2, 'Ключи для замков', 2);
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (8, 4, 'Полиуретановые', 3);

INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD)
VALUES (1, 8, 'НП-07', '4600000000017', 'Набойка полиуретановая 7 мм', 'пара', 25.00, 60.00);
INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD)
VALUES (2, 4, 'НР-10', '4600000000024', 'Набойка резиновая 10 мм', 'пара', 15.00, 40.00);
INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD)
VALUES (3, 5, 'КД-50', '4600000000031', 'Клей полиуретановый 50 мл', 'шт', 120.00, 250.00);
INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD)
VALUES (4, 5, 'НК-01', NULL, 'Нить капроновая', 'м', 3.35, NULL);
INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD)
VALUES (5, 6, 'RF-125', '4600000000055', 'Заготовка ключа домофона RFID', 'шт', 30.00, 150.00);
INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD)
VALUES (6, 7, 'АК-3', '4600000000062', 'Заготовка ключа английского', 'шт', 25.00, 100.00);
INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD)
VALUES (7, 3, 'ШН-120', '4600000000079', 'Шнурки 120 см', 'пара', 20.50, 60.00);
INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD)
VALUES (8, 3, 'КР-Ч', '4600000000086', 'Крем для обуви черный', 'шт', 90.00, 180.00);

/* Services, grouped by the kind of repair order that uses them */

INSERT INTO USLUGAGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) VALUES (1, 0, 'Ремонт обуви', 1, 1);
INSERT INTO USLUGAGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID)
VALUES (2, 0, 'Изготовление ключей', 1, 2);
INSERT INTO USLUGAGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) VALUES (3, 0, 'Гравировка', 1, 3);
INSERT INTO USLUGAGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) VALUES (4, 1, 'Замена набоек', 2, 1);

INSERT INTO USLUGA (ID, GR_ID, NAME, EAN13, NUMPR, SUMMA)
VALUES (1, 4, 'Замена набоек (женская обувь)', NULL, 1, 300.00);
INSERT INTO USLUGA (ID, GR_ID, NAME, EAN13, NUMPR, SUMMA)
VALUES (2, 4, 'Замена набоек (мужская обувь)', NULL, 2, 400.00);
INSERT INTO USLUGA (ID, GR_ID, NAME, EAN13, NUMPR, SUMMA)
VALUES (3, 1, 'Проклейка подошвы', NULL, 3, 500.00);
INSERT INTO USLUGA (ID, GR_ID, NAME, EAN13, NUMPR, SUMMA)
VALUES (4, 1, 'Замена молнии', NULL, 4, 700.00);
INSERT INTO USLUGA (ID, GR_ID, NAME, EAN13, NUMPR, SUMMA)
VALUES (5, 1, 'Прошивка подошвы', NULL, 5, 450.00);
INSERT INTO USLUGA (ID, GR_ID, NAME, EAN13, NUMPR, SUMMA)
VALUES (6, 2, 'Изготовление ключа английского', NULL, 10, 150.00);
INSERT INTO USLUGA (ID, GR_ID, NAME, EAN13, NUMPR, SUMMA)
VALUES (7, 2, 'Изготовление ключа домофона', NULL, 11, 350.00);
INSERT INTO USLUGA (ID, GR_ID, NAME, EAN13, NUMPR, SUMMA)
VALUES (8, 3, 'Гравировка надписи (до 20 знаков)', NULL, 20, 400.00);
INSERT INTO USLUGA (ID, GR_ID, NAME, EAN13, NUMPR, SUMMA)
VALUES (9, 3, 'Гравировка логотипа', NULL, 21, 900.00);

/* Goods that one unit of a service consumes */

INSERT INTO USLTOV (USLUGA_ID, TOVAR_ID, KOLVO, CENA) VALUES (1, 1, 1.000, 25.00);
INSERT INTO USLTOV (USLUGA_ID, TOVAR_ID, KOLVO, CENA) VALUES (2, 2, 1.000, 15.00);
INSERT INTO USLTOV (USLUGA_ID, TOVAR_ID, KOLVO, CENA) VALUES (3, 3, 0.100, 120.00);
INSERT INTO USLTOV (USLUGA_ID, TOVAR_ID, KOLVO, CENA) VALUES (5, 3, 0.050, 120.00);
INSERT INTO USLTOV (USLUGA_ID, TOVAR_ID, KOLVO, CENA) VALUES (5, 4, 2.500, 3.35);
INSERT INTO USLTOV (USLUGA_ID, TOVAR_ID, KOLVO, CENA) VALUES (6, 6, 1.000, 25.00);
INSERT INTO USLTOV (USLUGA_ID, TOVAR_ID, KOLVO, CENA) VALUES (7, 5, 1.000, 30.00);

/* Products, grouped by the kind of repair order that accepts them */

INSERT INTO PRODUCTGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) VALUES (1, 0, 'Обувь', 1, 1);
INSERT INTO PRODUCTGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) VALUES (2, 0, 'Ключи', 1, 2);
INSERT INTO PRODUCTGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID)
VALUES (3, 0, 'Изделия для гравировки', 1, 3);
INSERT INTO PRODUCTGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID)
VALUES (4, 1, 'Женская обувь', 2, 1);
INSERT INTO PRODUCTGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID)
VALUES (5, 1, 'Мужская обувь', 2, 1);

INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (1, 4, 'Сапоги женские');
INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (2, 4, 'Туфли женские');
INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (3, 5, 'Ботинки мужские');
INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (4, 5, 'Туфли мужские');
INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (5, 1, 'Кроссовки');
INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (6, 2, 'Ключ английский');
INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (7, 2, 'Ключ домофона');
INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (8, 3, 'Зажигалка');
INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (9, 3, 'Часы наручные');
INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (10, 3, 'Брелок');

COMMIT;

/* Documents of the last open working period.
   Orders: TOTAL is the sum of the service lines; OTKLSUM = OTKLPROC % of TOTAL in kopecks;
   TOTAL_WOTKL = TOTAL - OTKLSUM for a discount (1), + OTKLSUM for a markup (2);
   DEBT = TOTAL_WOTKL - RECEIVED. Stock lines: SUMMA = KOLVO * CENA in kopecks. */

SET TERM ^ ;

EXECUTE BLOCK
AS
DECLARE VARIABLE RP INTEGER;
DECLARE VARIABLE D1 DATE;
DECLARE VARIABLE LAST_DAY DATE;
DECLARE VARIABLE D0 DATE;
DECLARE VARIABLE DA DATE;
DECLARE VARIABLE DB DATE;
DECLARE VARIABLE DC DATE;
DECLARE VARIABLE DD DATE;
BEGIN
    SELECT FIRST 1 ID, DATE_1 FROM RPERIOD WHERE ACT = '*' ORDER BY ID DESC INTO :RP, :D1;
    /* Today, when it lies in the period; otherwise the documents spread from its start. */
    LAST_DAY = MAXVALUE(CURRENT_DATE, D1);
    D0 = D1;
    DA = MINVALUE(D1 + 1, LAST_DAY);
    DB = MINVALUE(D1 + 2, LAST_DAY);
    DC = MINVALUE(D1 + 3, LAST_DAY);
    DD = MINVALUE(D1 + 4, LAST_DAY);

    /* Footwear: 300 + 500 = 800, paid in full. */
    INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, DATEV, ZAKAZCH_ID,
                      PRIEMSCHIK_ID, COMMENT, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL,
                      RECEIVED, DEBT, GARANT, DATEVYD, VREMVYD)
    VALUES (1, 1, :RP, 'АА', 1, :D0, :D0 + 5, 2, 1, 'Следы носки, потертости на носках',
            800.00, 0, 0, 0.00, 800.00, 800.00, 0.00, 3, :D0 + 5, '18:00');
    INSERT INTO PMOVES (ID, DOC_ID, NUM, PRODUCT_ID, COLOR_ID, MATERIAL_ID, PROCIZN, PPARA, NPP)
    VALUES (1, 1, 1, 1, 1, 1, 30, 1, 1);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) VALUES (1, 1, 1, 1, 300.00, 1);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) VALUES (2, 1, 2, 3, 500.00, 2);

    /* Footwear: 400 + 450 = 850, discount 10 % = 85.00, 765.00, 500 paid, 265.00 owed. */
    INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, DATEV, ZAKAZCH_ID,
                      PRIEMSCHIK_ID, COMMENT, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL,
                      RECEIVED, DEBT, GARANT, DATEVYD, VREMVYD)
    VALUES (2, 1, :RP, 'АА', 2, :DA, :DA + 5, 3, 2, NULL,
            850.00, 1, 10, 85.00, 765.00, 500.00, 265.00, 2, :DA + 5, '18:00');
    INSERT INTO PMOVES (ID, DOC_ID, NUM, PRODUCT_ID, COLOR_ID, MATERIAL_ID, PROCIZN, PPARA, NPP)
    VALUES (2, 2, 1, 3, 2, 2, 40, 1, 2);
    INSERT INTO PMOVES (ID, DOC_ID, NUM, PRODUCT_ID, COLOR_ID, MATERIAL_ID, PROCIZN, PPARA, NPP)
    VALUES (3, 2, 2, 4, 1, 1, 20, 3, 3);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) VALUES (3, 2, 1, 2, 400.00, 3);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) VALUES (4, 2, 2, 5, 450.00, 4);

    /* Keys (services only): 150 + 150 + 350 = 650, paid in full. */
    INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, DATEV, ZAKAZCH_ID,
                      PRIEMSCHIK_ID, COMMENT, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL,
                      RECEIVED, DEBT, GARANT, DATEVYD, VREMVYD)
    VALUES (3, 2, :RP, 'АА', 3, :DB, :DB, 4, 2, NULL,
            650.00, 0, 0, 0.00, 650.00, 650.00, 0.00, 1, :DB, '18:00');
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) VALUES (5, 3, 1, 6, 150.00, 5);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) VALUES (6, 3, 2, 6, 150.00, 6);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) VALUES (7, 3, 3, 7, 350.00, 7);

    /* Engraving: 400, markup 20 % = 80.00, 480.00, nothing paid yet. */
    INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, DATEV, ZAKAZCH_ID,
                      PRIEMSCHIK_ID, COMMENT, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL,
                      RECEIVED, DEBT, GARANT, DATEVYD, VREMVYD)
    VALUES (4, 3, :RP, 'АА', 4, :DC, :DC + 5, 5, 1, 'Царапины на поверхности изделия',
            400.00, 2, 20, 80.00, 480.00, 0.00, 480.00, 3, :DC + 5, '18:00');
    INSERT INTO PMOVES (ID, DOC_ID, NUM, PRODUCT_ID, COLOR_ID, MATERIAL_ID, PROCIZN, PPARA, NPP)
    VALUES (4, 4, 1, 9, NULL, NULL, 10, NULL, 4);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) VALUES (8, 4, 1, 8, 400.00, 8);

    /* Footwear for a walk-in customer: 700 + 300 = 1000, discount 5 % = 50.00, 950.00,
       300 paid, 650.00 owed. */
    INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, DATEV, ZAKAZCH_ID,
                      PRIEMSCHIK_ID, COMMENT, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL,
                      RECEIVED, DEBT, GARANT, DATEVYD, VREMVYD)
    VALUES (5, 1, :RP, 'АА', 5, :DD, :DD + 5, 1, 1, 'Клиент предупрежден о возможной деформации',
            1000.00, 1, 5, 50.00, 950.00, 300.00, 650.00, 3, :DD + 5, '18:00');
    INSERT INTO PMOVES (ID, DOC_ID, NUM, PRODUCT_ID, COLOR_ID, MATERIAL_ID, PROCIZN, PPARA, NPP)
    VALUES (5, 5, 1, 2, 3, 3, 50, 1, 5);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) VALUES (9, 5, 1, 4, 700.00, 9);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) VALUES (10, 5, 2, 1, 300.00, 10);

    /* Receipt: 500.00 + 300.00 + 600.00 + 300.00 + 750.00 = 2450.00 */
    INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, SUMMA_REALIZ, COMMENT,
                      DOCU_ID)
    VALUES (1, 101, :RP, :D0, '1', 2450.00, NULL, 'Поставка материалов', NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (1, 1, 1, 20.000, 25.00, 500.00, 1, NULL, NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (2, 1, 2, 20.000, 15.00, 300.00, 2, NULL, NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (3, 1, 3, 5.000, 120.00, 600.00, 3, NULL, NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (4, 1, 5, 10.000, 30.00, 300.00, 4, NULL, NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (5, 1, 6, 30.000, 25.00, 750.00, 5, NULL, NULL);

    /* Receipt: 205.00 + 540.00 + 41.88 (12.5 m at 3.35 = 41.875) = 786.88 */
    INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, SUMMA_REALIZ, COMMENT,
                      DOCU_ID)
    VALUES (2, 101, :RP, :DA, '2', 786.88, NULL, 'Сопутствующие товары', NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (6, 2, 7, 10.000, 20.50, 205.00, 6, NULL, NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (7, 2, 8, 6.000, 90.00, 540.00, 7, NULL, NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (8, 2, 4, 12.500, 3.35, 41.88, 8, NULL, NULL);

    /* Sale: at purchase prices 41.00 + 90.00 = 131.00, at sale prices 120.00 + 180.00 = 300.00 */
    INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, SUMMA_REALIZ, COMMENT,
                      DOCU_ID)
    VALUES (3, 103, :RP, :DC, '3', 131.00, 300.00, NULL, NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (9, 3, 7, 2.000, 20.50, 41.00, 9, 60.00, 120.00);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (10, 3, 8, 1.000, 90.00, 90.00, 10, 180.00, 180.00);

    /* Expense of the materials used on the footwear orders:
       25.00 + 15.00 + 18.00 (0.15 l at 120) + 8.38 (2.5 m at 3.35 = 8.375) = 66.38 */
    INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, SUMMA_REALIZ, COMMENT,
                      DOCU_ID)
    VALUES (4, 102, :RP, :DB, '4', 66.38, NULL, 'Материалы на ремонт обуви', NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (11, 4, 1, 1.000, 25.00, 25.00, 11, NULL, NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (12, 4, 2, 1.000, 15.00, 15.00, 12, NULL, NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (13, 4, 3, 0.150, 120.00, 18.00, 13, NULL, NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (14, 4, 4, 2.500, 3.35, 8.38, 14, NULL, NULL);

    /* Surplus found at a stock count: 2 pairs of laces at 20.50 = 41.00 */
    INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, SUMMA_REALIZ, COMMENT,
                      DOCU_ID)
    VALUES (5, 107, :RP, :DC, '5', 41.00, NULL, 'Излишки по инвентаризации', NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (15, 5, 7, 2.000, 20.50, 41.00, 15, NULL, NULL);

    /* Write-off of a faulty intercom key blank: 1 at 30.00 */
    INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, SUMMA_REALIZ, COMMENT,
                      DOCU_ID)
    VALUES (6, 108, :RP, :DD, '6', 30.00, NULL, 'Брак заготовки', NULL);
    INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
    VALUES (16, 6, 5, 1.000, 30.00, 30.00, 16, NULL, NULL);
END^

SET TERM ; ^

COMMIT;

/* Move every generator past the keys and ordering numbers inserted above. */

SET TERM ^ ;

EXECUTE BLOCK
AS
DECLARE VARIABLE N BIGINT;
BEGIN
    SELECT COALESCE(MAX(ID), 0) FROM TOVARGR INTO :N;
    IF (N > GEN_ID(GEN_TOVARGR_ID, 0)) THEN
        N = GEN_ID(GEN_TOVARGR_ID, N - GEN_ID(GEN_TOVARGR_ID, 0));
    SELECT COALESCE(MAX(ID), 0) FROM TOVAR INTO :N;
    IF (N > GEN_ID(GEN_TOVAR_ID, 0)) THEN
        N = GEN_ID(GEN_TOVAR_ID, N - GEN_ID(GEN_TOVAR_ID, 0));
    SELECT COALESCE(MAX(ID), 0) FROM USLUGAGR INTO :N;
    IF (N > GEN_ID(GEN_USLUGAGR_ID, 0)) THEN
        N = GEN_ID(GEN_USLUGAGR_ID, N - GEN_ID(GEN_USLUGAGR_ID, 0));
    SELECT COALESCE(MAX(ID), 0) FROM PRODUCTGR INTO :N;
    IF (N > GEN_ID(GEN_PRODUCTGR_ID, 0)) THEN
        N = GEN_ID(GEN_PRODUCTGR_ID, N - GEN_ID(GEN_PRODUCTGR_ID, 0));
    SELECT COALESCE(MAX(ID), 0) FROM DOCU INTO :N;
    IF (N > GEN_ID(GEN_DOCU_ID, 0)) THEN
        N = GEN_ID(GEN_DOCU_ID, N - GEN_ID(GEN_DOCU_ID, 0));
    SELECT COALESCE(MAX(ID), 0) FROM PMOVES INTO :N;
    IF (N > GEN_ID(GEN_PMOVES_ID, 0)) THEN
        N = GEN_ID(GEN_PMOVES_ID, N - GEN_ID(GEN_PMOVES_ID, 0));
    SELECT COALESCE(MAX(NPP), 0) FROM PMOVES INTO :N;
    IF (N > GEN_ID(GEN_PMOVES_NPP, 0)) THEN
        N = GEN_ID(GEN_PMOVES_NPP, N - GEN_ID(GEN_PMOVES_NPP, 0));
    SELECT COALESCE(MAX(ID), 0) FROM UMOVES INTO :N;
    IF (N > GEN_ID(GEN_UMOVES_ID, 0)) THEN
        N = GEN_ID(GEN_UMOVES_ID, N - GEN_ID(GEN_UMOVES_ID, 0));
    SELECT COALESCE(MAX(NPP), 0) FROM UMOVES INTO :N;
    IF (N > GEN_ID(GEN_UMOVES_NPP, 0)) THEN
        N = GEN_ID(GEN_UMOVES_NPP, N - GEN_ID(GEN_UMOVES_NPP, 0));
    SELECT COALESCE(MAX(ID), 0) FROM DOCS INTO :N;
    IF (N > GEN_ID(GEN_DOCS_ID, 0)) THEN
        N = GEN_ID(GEN_DOCS_ID, N - GEN_ID(GEN_DOCS_ID, 0));
    SELECT COALESCE(MAX(ID), 0) FROM MOVES INTO :N;
    IF (N > GEN_ID(GEN_MOVES_ID, 0)) THEN
        N = GEN_ID(GEN_MOVES_ID, N - GEN_ID(GEN_MOVES_ID, 0));
    SELECT COALESCE(MAX(NPP), 0) FROM MOVES INTO :N;
    IF (N > GEN_ID(GEN_MOVES_NPP, 0)) THEN
        N = GEN_ID(GEN_MOVES_NPP, N - GEN_ID(GEN_MOVES_NPP, 0));
END^

SET TERM ; ^

COMMIT;
