-- The running stock-in sums per part (tb_part_in_sums), kept by the ledger's triggers in the same
-- transaction as every write to the ledger, whoever makes it. The ledger self-check compares them
-- with the rows and its repair recounts them.
SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_sums_insert
AFTER INSERT ON tb_store FOR EACH ROW
BEGIN
    IF NEW.actions = move_in() THEN
        INSERT INTO tb_part_in_sums (part_no, in_qty, in_money)
        VALUES (NEW.part_no, COALESCE(NEW.min_qty, 0), COALESCE(NEW.local_money, 0))
        ON DUPLICATE KEY UPDATE in_qty = in_qty + VALUES(in_qty),
                                in_money = in_money + VALUES(in_money);
    END IF;
END //

-- A re-chain, a new current row or a new rate leaves the sums as they are: the first test.
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_sums_update
AFTER UPDATE ON tb_store FOR EACH ROW
BEGIN
    IF NOT (OLD.min_qty <=> NEW.min_qty AND OLD.local_money <=> NEW.local_money
            AND OLD.part_no <=> NEW.part_no AND OLD.actions <=> NEW.actions)
       AND (OLD.actions = move_in() OR NEW.actions = move_in()) THEN
        IF OLD.actions = move_in() THEN
            UPDATE tb_part_in_sums
               SET in_qty = in_qty - COALESCE(OLD.min_qty, 0),
                   in_money = in_money - COALESCE(OLD.local_money, 0)
             WHERE part_no = OLD.part_no;
        END IF;
        IF NEW.actions = move_in() THEN
            INSERT INTO tb_part_in_sums (part_no, in_qty, in_money)
            VALUES (NEW.part_no, COALESCE(NEW.min_qty, 0), COALESCE(NEW.local_money, 0))
            ON DUPLICATE KEY UPDATE in_qty = in_qty + VALUES(in_qty),
                                    in_money = in_money + VALUES(in_money);
        END IF;
    END IF;
END //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_sums_delete
AFTER DELETE ON tb_store FOR EACH ROW
BEGIN
    IF OLD.actions = move_in() THEN
        UPDATE tb_part_in_sums
           SET in_qty = in_qty - COALESCE(OLD.min_qty, 0),
               in_money = in_money - COALESCE(OLD.local_money, 0)
         WHERE part_no = OLD.part_no;
    END IF;
END //

DELIMITER ;
