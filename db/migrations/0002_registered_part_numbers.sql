SET NAMES utf8mb4;

-- Parts registered before registration replaced commas and apostrophes: their numbers and texts
-- take the stored form registration writes (',' -> U+FF0C '，', ''' -> U+2019 '’'), which every
-- lookup gives what is typed, and the part's ledger, archive and check rows move with the number.
-- A number whose replaced form is already in use (both spellings were registered) keeps its
-- spelling, and so do its rows: the two parts are never merged. One transaction; a later run finds
-- nothing left to change but those kept.
CREATE TEMPORARY TABLE IF NOT EXISTS upgrade_part_no (
    part_no VARCHAR(30) NOT NULL PRIMARY KEY
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

START TRANSACTION;
DELETE FROM upgrade_part_no;
INSERT INTO upgrade_part_no (part_no)
SELECT n.part_no
  FROM (SELECT part_no FROM tb_part WHERE part_no LIKE '%''%' OR part_no LIKE '%,%'
        UNION
        SELECT part_no FROM tb_part_old WHERE part_no LIKE '%''%' OR part_no LIKE '%,%') n
 WHERE NOT EXISTS (SELECT 1 FROM tb_part x
                    WHERE x.part_no = REPLACE(REPLACE(n.part_no, ',', '，'), '''', '’'))
   AND NOT EXISTS (SELECT 1 FROM tb_part_old x
                    WHERE x.part_no = REPLACE(REPLACE(n.part_no, ',', '，'), '''', '’'))
   AND NOT EXISTS (SELECT 1 FROM tb_store x
                    WHERE x.part_no = REPLACE(REPLACE(n.part_no, ',', '，'), '''', '’'))
   AND NOT EXISTS (SELECT 1 FROM tb_store_old x
                    WHERE x.part_no = REPLACE(REPLACE(n.part_no, ',', '，'), '''', '’'))
   AND NOT EXISTS (SELECT 1 FROM tb_ledger_check x
                    WHERE x.part_no = REPLACE(REPLACE(n.part_no, ',', '，'), '''', '’'));

UPDATE tb_part t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');
UPDATE tb_store t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');
UPDATE tb_part_old t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');
UPDATE tb_store_old t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');
UPDATE tb_ledger_check t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');
UPDATE tb_ledger_repair t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');

UPDATE tb_part
   SET part_name   = REPLACE(REPLACE(part_name, ',', '，'), '''', '’'),
       part_desc   = REPLACE(REPLACE(part_desc, ',', '，'), '''', '’'),
       goods_model = REPLACE(REPLACE(goods_model, ',', '，'), '''', '’'),
       mk_name     = REPLACE(REPLACE(mk_name, ',', '，'), '''', '’'),
       location    = REPLACE(REPLACE(location, ',', '，'), '''', '’')
 WHERE CONCAT_WS('', part_name, part_desc, goods_model, mk_name, location) LIKE '%''%'
    OR CONCAT_WS('', part_name, part_desc, goods_model, mk_name, location) LIKE '%,%';
UPDATE tb_part_old
   SET part_name   = REPLACE(REPLACE(part_name, ',', '，'), '''', '’'),
       part_desc   = REPLACE(REPLACE(part_desc, ',', '，'), '''', '’'),
       goods_model = REPLACE(REPLACE(goods_model, ',', '，'), '''', '’'),
       mk_name     = REPLACE(REPLACE(mk_name, ',', '，'), '''', '’'),
       location    = REPLACE(REPLACE(location, ',', '，'), '''', '’')
 WHERE CONCAT_WS('', part_name, part_desc, goods_model, mk_name, location) LIKE '%''%'
    OR CONCAT_WS('', part_name, part_desc, goods_model, mk_name, location) LIKE '%,%';
COMMIT;

DROP TEMPORARY TABLE upgrade_part_no;
