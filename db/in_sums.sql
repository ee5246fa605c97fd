-- Running stock-in sums per part: the average stock-in price (local money over quantity of every
-- stock-in row ever posted) reads one row instead of the part's whole history. The ledger's
-- triggers (audit.sql) keep them in the same transaction as every write to the ledger, whoever
-- makes it; the self-check
-- compares them with the ledger and its repair rebuilds them. Safe to run any number of times:
-- the last statement recounts every part from the ledger.
SET NAMES utf8mb4;

CREATE TABLE IF NOT EXISTS tb_part_in_sums (
    part_no  VARCHAR(30)   NOT NULL PRIMARY KEY,
    -- sums over the part's rows with actions=1; a missing quantity or money counts as 0
    in_qty   BIGINT        NOT NULL DEFAULT 0,
    in_money DECIMAL(24,2) NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Recounted from the ledger: a database from before the sums, or written while they were off.
START TRANSACTION;
UPDATE tb_part_in_sums SET in_qty = 0, in_money = 0;
INSERT INTO tb_part_in_sums (part_no, in_qty, in_money)
SELECT part_no, SUM(COALESCE(min_qty, 0)), SUM(COALESCE(local_money, 0))
  FROM tb_store WHERE actions = 1 GROUP BY part_no
ON DUPLICATE KEY UPDATE in_qty = VALUES(in_qty), in_money = VALUES(in_money);
COMMIT;
