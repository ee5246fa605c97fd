-- The running stock-in sums counted from the ledger: a database of a release before the sums, or
-- one written while they were not kept, starts right. (On a new database there is nothing to count.)
SET NAMES utf8mb4;

START TRANSACTION;
UPDATE tb_part_in_sums SET in_qty = 0, in_money = 0;
INSERT INTO tb_part_in_sums (part_no, in_qty, in_money)
SELECT part_no, SUM(COALESCE(min_qty, 0)), SUM(COALESCE(local_money, 0))
  FROM tb_store WHERE actions = 1 GROUP BY part_no
ON DUPLICATE KEY UPDATE in_qty = VALUES(in_qty), in_money = VALUES(in_money);
COMMIT;
