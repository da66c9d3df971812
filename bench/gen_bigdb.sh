#!/usr/bin/env bash
# Makes the big workshop database the benchmarks run on, the same every time (every value is a
# formula of the row number): a fresh database from the program itself with the demo
# directories (its few documents removed), then 2 000 goods in 40 groups, 50 000 customers,
# ORDERS repair orders of a year (100 000 unless given; each with one item line and two service
# lines) and 20 000 stock documents with 1 000 000 goods lines, all in one working period (the
# year 2025).
#
#   bench/gen_bigdb.sh CORVIMEND DB [ORDERS]
#
# CORVIMEND is the program (it creates the empty database), DB the file to make. A database
# made by the same generator from the same schema scripts is kept: the file DB.gen beside it
# holds a fingerprint of both, written only once the database is complete.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
prog="$1"
db="$2"
orders="${3:-100000}"

fingerprint() {
    { cat "$here/gen_bigdb.sh" "$here/../database/"*.sql; echo "$orders"; } | sha1sum \
        | cut -d' ' -f1
}

want="$(fingerprint)"
if [ -e "$db" ] && [ -e "$db.gen" ] && [ "$(cat "$db.gen")" = "$want" ]; then
    echo "big database kept: $db"
    exit 0
fi

rm -f "$db" "$db.gen"
part="$db.part"
rm -f "$part"
start=$(date +%s)
"$prog" --create-database "$part" --organisation "Мастерская" --demo-data

sql="$(mktemp)"
trap 'rm -f "$sql"' EXIT
cat >"$sql" <<EOF
SET NAMES UTF8;
CONNECT '$part' USER 'SYSDBA';
SET AUTODDL ON;
/* The demo's few documents make way for the generated ones (their lines go by cascade). */
DELETE FROM DOCS;
DELETE FROM DOCU;
DELETE FROM OSTATOK;
COMMIT;
ALTER TRIGGER DOCU_AIUD INACTIVE;
ALTER TRIGGER DOCS_AIUD INACTIVE;
SET TERM ^ ;

/* Goods: 5 top groups under the root, 8 subgroups each, 50 goods per subgroup. */
EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
DECLARE P NUMERIC(18,2);
BEGIN
  WHILE (I < 5) DO BEGIN
    INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI)
    VALUES (100 + :I, 0, DECODE(:I, 0, 'Кожа и подошвы', 1, 'Фурнитура', 2, 'Ключевые заготовки',
                                   3, 'Химия', 'Сувениры'), 1);
    I = I + 1;
  END
  I = 0;
  WHILE (I < 40) DO BEGIN
    INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI)
    VALUES (200 + :I, 100 + MOD(:I, 5), 'Подгруппа ' || (:I + 1), 2);
    I = I + 1;
  END
  I = 0;
  WHILE (I < 2000) DO BEGIN
    P = 5 + MOD(:I * 37, 995) + MOD(:I, 4) * 0.25;
    INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD)
    VALUES (1000 + :I, 200 + MOD(:I, 40), 'А-' || (1000 + :I), 4600000100000 + :I,
            DECODE(MOD(:I, 6), 0, 'Набойка', 1, 'Подошва', 2, 'Заготовка ключа', 3, 'Клей',
                   4, 'Шнурки', 'Стелька') || ' модель ' || (1000 + :I),
            DECODE(MOD(:I, 3), 0, 'шт', 1, 'пара', 'м'), :P, :P * 2);
    I = I + 1;
  END
END^

/* Customers after the demo's, up to 50 000; some without address or phone. */
EXECUTE BLOCK AS
DECLARE I INTEGER;
BEGIN
  SELECT COALESCE(MAX(ID), 0) + 1 FROM ZAKAZCH INTO :I;
  WHILE (I <= 50000) DO BEGIN
    INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR)
    VALUES (:I,
      DECODE(MOD(:I, 12), 0, 'Иванов', 1, 'Петров', 2, 'Сидоров', 3, 'Смирнов', 4, 'Кузнецов',
             5, 'Попов', 6, 'Васильев', 7, 'Соколов', 8, 'Михайлов', 9, 'Новиков', 10, 'Фёдоров',
             'Морозов')
      || DECODE(MOD(:I / 12, 2), 0, '', 'а') || ' '
      || DECODE(MOD(:I / 24, 10), 0, 'Алексей', 1, 'Ольга', 2, 'Сергей', 3, 'Анна', 4, 'Игорь',
                5, 'Елена', 6, 'Дмитрий', 7, 'Татьяна', 8, 'Николай', 'Мария')
      || ' ' || :I,
      IIF(MOD(:I, 7) = 0, NULL,
          DECODE(MOD(:I, 5), 0, 'ул. Ленина', 1, 'пр. Мира', 2, 'ул. Садовая', 3, 'ул. Гагарина',
                 'пер. Школьный') || ', д. ' || (1 + MOD(:I * 7, 150)) || ', кв. '
          || (1 + MOD(:I * 13, 200))),
      IIF(MOD(:I, 11) = 0, NULL, '+7 9' || LPAD(MOD(:I * 7919, 1000000000), 9, '0')),
      IIF(MOD(:I, 3) = 0, NULL, DATEADD(MOD(:I * 31, 20000) DAY TO DATE '1945-01-01')));
    I = I + 1;
  END
END^

/* Repair orders over 2025, kinds 1/2/3 as 7:2:1; one item line and two service lines each
   (services and products of the order's kind from the demo directories). */
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
DECLARE K INTEGER;
DECLARE U1 INTEGER;
DECLARE U2 INTEGER;
DECLARE S1 NUMERIC(18,2);
DECLARE S2 NUMERIC(18,2);
DECLARE T NUMERIC(18,2);
DECLARE D DATE;
BEGIN
  WHILE (I <= $orders) DO BEGIN
    K = IIF(MOD(:I, 10) < 7, 1, IIF(MOD(:I, 10) < 9, 2, 3));
    D = DATEADD(((:I - 1) * 365) / $orders DAY TO DATE '2025-01-01');
    IF (K = 1) THEN BEGIN U1 = 1 + MOD(:I, 5); U2 = 1 + MOD(:I * 3 + 1, 5); END
    ELSE IF (K = 2) THEN BEGIN U1 = 6; U2 = 7; END
    ELSE BEGIN U1 = 8; U2 = 9; END
    SELECT SUMMA FROM USLUGA WHERE ID = :U1 INTO :S1;
    SELECT SUMMA FROM USLUGA WHERE ID = :U2 INTO :S2;
    T = S1 + S2;
    INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, DATEV, ZAKAZCH_ID,
      PRIEMSCHIK_ID, COMMENT, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT,
      GARANT, DATEVYD, VREMVYD)
    VALUES (:I, :K, 1, 'АА', :I, :D, DATEADD(5 DAY TO :D), 1 + MOD(:I * 7919, 50000), 1,
      IIF(MOD(:I, 9) = 0, 'Срочно', NULL), :T, 0, 0, 0, :T,
      IIF(MOD(:I, 10) = 0, 0, :T), IIF(MOD(:I, 10) = 0, :T, 0), 3,
      IIF(:I < $orders * 0.95, DATEADD(5 DAY TO :D), NULL),
      IIF(:I < $orders * 0.95, '18:00', NULL));
    INSERT INTO PMOVES (ID, DOC_ID, NUM, PRODUCT_ID, COLOR_ID, MATERIAL_ID, PROCIZN, PPARA, NPP)
    VALUES (:I, :I, 1, DECODE(:K, 1, 1 + MOD(:I, 5), 2, 6 + MOD(:I, 2), 8 + MOD(:I, 3)),
            NULL, NULL, IIF(:K = 1, MOD(:I, 5) * 10, NULL), NULL, :I);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP)
    VALUES (2 * :I - 1, :I, 1, :U1, :S1, 2 * :I - 1);
    INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP)
    VALUES (2 * :I, :I, 2, :U2, :S2, 2 * :I);
    I = I + 1;
  END
END^

/* Stock documents over 2025, 50 lines each: incoming (101, 107) bring more than the outgoing
   (102, 103, 108) take, so the stock stays mostly positive. */
EXECUTE BLOCK AS
DECLARE J INTEGER = 1;
DECLARE L INTEGER;
DECLARE K INTEGER;
DECLARE G INTEGER;
DECLARE Q NUMERIC(18,3);
DECLARE C NUMERIC(18,2);
DECLARE CR NUMERIC(18,2);
DECLARE S NUMERIC(18,2);
DECLARE SR NUMERIC(18,2);
BEGIN
  WHILE (J <= 20000) DO BEGIN
    K = DECODE(MOD(:J, 20), 0, 107, 1, 108, 2, 101, 3, 101, 4, 101, 5, 101, 6, 101, 7, 101,
               8, 102, 9, 102, 10, 102, 11, 102, 12, 102, 13, 103, 14, 103, 15, 103, 16, 103,
               17, 103, 18, 101, 102);
    INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, SUMMA_REALIZ, COMMENT)
    VALUES (:J, :K, 1, DATEADD(((:J - 1) * 365) / 20000 DAY TO DATE '2025-01-01'), :J, 0,
            IIF(:K = 103, 0, NULL), NULL);
    S = 0;
    SR = 0;
    L = 1;
    WHILE (L <= 50) DO BEGIN
      G = 1000 + MOD(:J * 53 + :L * 97, 2000);
      SELECT CENA, CENA_PROD FROM TOVAR WHERE ID = :G INTO :C, :CR;
      Q = IIF(:K IN (101, 107), 20 + MOD(:J + :L, 30), 1 + MOD(:J * :L, 5));
      INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP, CENA_REALIZ, SUMMA_REALIZ)
      VALUES ((:J - 1) * 50 + :L, :J, :G, :Q, :C, :Q * :C, (:J - 1) * 50 + :L,
              IIF(:K = 103, :CR, NULL), IIF(:K = 103, :Q * :CR, NULL));
      S = S + Q * C;
      IF (K = 103) THEN SR = SR + Q * CR;
      L = L + 1;
    END
    UPDATE DOCS SET SUMMA = :S, SUMMA_REALIZ = IIF(:K = 103, :SR, NULL) WHERE ID = :J;
    J = J + 1;
  END
END^

/* The period of the year, counted once; keys handed out later follow the rows above. */
EXECUTE BLOCK AS
DECLARE N BIGINT;
BEGIN
  UPDATE RPERIOD SET DATE_1 = DATE '2025-01-01', DATE_2 = DATE '2025-12-31', ACT = '*',
    DOCU_CNT = (SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = 1),
    DOCS_CNT = (SELECT COUNT(*) FROM DOCS WHERE RPERIOD_ID = 1)
  WHERE ID = 1;
  N = GEN_ID(GEN_TOVAR_ID, 3000 - GEN_ID(GEN_TOVAR_ID, 0));
  N = GEN_ID(GEN_TOVARGR_ID, 240 - GEN_ID(GEN_TOVARGR_ID, 0));
  N = GEN_ID(GEN_DOCU_ID, $orders - GEN_ID(GEN_DOCU_ID, 0));
  N = GEN_ID(GEN_PMOVES_ID, $orders - GEN_ID(GEN_PMOVES_ID, 0));
  N = GEN_ID(GEN_PMOVES_NPP, $orders - GEN_ID(GEN_PMOVES_NPP, 0));
  N = GEN_ID(GEN_UMOVES_ID, 2 * $orders - GEN_ID(GEN_UMOVES_ID, 0));
  N = GEN_ID(GEN_UMOVES_NPP, 2 * $orders - GEN_ID(GEN_UMOVES_NPP, 0));
  N = GEN_ID(GEN_DOCS_ID, 20000 - GEN_ID(GEN_DOCS_ID, 0));
  N = GEN_ID(GEN_MOVES_ID, 1000000 - GEN_ID(GEN_MOVES_ID, 0));
  N = GEN_ID(GEN_MOVES_NPP, 1000000 - GEN_ID(GEN_MOVES_NPP, 0));
END^
SET TERM ; ^
COMMIT;
ALTER TRIGGER DOCU_AIUD ACTIVE;
ALTER TRIGGER DOCS_AIUD ACTIVE;
COMMIT;

/* Index statistics as a restored database has them, not those of the empty tables. */
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE N VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB\$INDEX_NAME) FROM RDB\$INDICES
      WHERE COALESCE(RDB\$SYSTEM_FLAG, 0) = 0 INTO :N DO
    EXECUTE STATEMENT 'SET STATISTICS INDEX "' || N || '"';
END^
SET TERM ; ^
COMMIT;
EOF
isql-fb -q -bail -i "$sql"
mv "$part" "$db"
echo "$want" >"$db.gen"
echo "big database made in $(($(date +%s) - start)) s: $db"
