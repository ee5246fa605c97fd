-- The ledger's rules for a signed-in user, whatever client wrote the row. Rows of other accounts
-- (the set-up's own) are not theirs to judge. The running sums and the audit have files of their
-- own (50_running_sums.sql, 60_audit.sql); these triggers only refuse.
SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

-- A new row names the user as its clerk, carries the server's time (give or take the minutes a
-- workstation's clock may drift), continues the part's chain of balances as its only current row,
-- and no stock-out takes the balance below zero; adjustments are for administrators and managers.
-- Every posting runs this: the user is found in one look-up by the account's index (a stored
-- function in the condition would be called once per user row, and costs a call besides).
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_user_rules
BEFORE INSERT ON tb_store FOR EACH ROW
BEGIN
    DECLARE acct VARCHAR(64) DEFAULT SUBSTRING_INDEX(SESSION_USER(), '@', 1);
    DECLARE me VARCHAR(30);
    DECLARE role_no INT;
    DECLARE last_balance INT;
    DECLARE marked BOOLEAN;
    SELECT MAX(user_id), MAX(effective_role(role)) INTO me, role_no FROM tb_user
     WHERE db_account = acct AND status = 'Y';
    IF me IS NOT NULL THEN
        IF NOT (NEW.staff <=> me AND NEW.filler <=> me) THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A ledger row names the signed-in user as its clerk.';
        END IF;
        IF NEW.actions = move_adjust() AND role_no > role_manager() THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Only administrators and managers post adjustments.';
        END IF;
        IF NEW.actions NOT BETWEEN move_in() AND move_adjust() OR NEW.min_qty IS NULL
                OR NEW.t_date IS NULL OR ABS(TIMESTAMPDIFF(MINUTE, NEW.t_date, SYSDATE())) > 10 THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A ledger row carries its movement, its quantity and the time it was posted.';
        END IF;
        -- The part's last row, which the posting has un-marked. (Looking for any other marked
        -- row cost a posting a quarter more, and would not keep the mark single: a balance-only
        -- change may set it; the ledger self-check finds that.)
        SELECT MAX(balance), MAX(isbalance = 'Y') INTO last_balance, marked FROM tb_store
         WHERE id = (SELECT MAX(id) FROM tb_store WHERE part_no = NEW.part_no);
        -- Said as a conflict (40001, 1213): the program's own posting meets this only when the
        -- chain moved after it read the balance, which on a cluster node happens when a write
        -- from another node ends the local unit and this look-up sees that write first. The
        -- program then runs the unit again; a row sent past the program is refused all the same.
        IF NOT (NEW.balance <=> IFNULL(last_balance, 0) + IF(NEW.actions = move_out(), -NEW.min_qty, NEW.min_qty))
                OR NEW.isbalance <> 'Y' OR marked THEN
            SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'A ledger row continues its part''s balance as the only current row.';
        END IF;
        IF NEW.actions = move_out() AND NEW.balance < 0 THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A stock-out cannot take the balance below zero.';
        END IF;
    END IF;
END //

-- Changing a row's own values (anything but the balance, the current mark and the re-valued money
-- a re-chain or a new rate rewrites) is a correction: a signed-in user may correct an adjustment
-- only as an Administrator or a Manager, and as a Normal clerk only a posting within the
-- correction time limit (counted in days, with one day's grace for a window opened the day
-- before). Which columns a role may change at all is the server's column privileges. Times are the
-- server's clock (SYSDATE): a session may set its own statement time. The rule is written out in
-- both triggers rather than called: a stored routine that a trigger calls inside a prepared
-- multi-table UPDATE (the self-check's repair) is checked with the caller's privileges on the
-- routine's tables.
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_correction_rules
BEFORE UPDATE ON tb_store FOR EACH ROW
BEGIN
    DECLARE role_no INT DEFAULT NULL;
    IF NOT ({{same tb_store -balance -isbalance -dis_local_money}}) THEN
        SELECT effective_role(role) INTO role_no FROM tb_user
         WHERE db_account = SUBSTRING_INDEX(SESSION_USER(), '@', 1) AND status = 'Y';
        IF OLD.actions = move_adjust() AND role_no > role_manager() THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Only administrators and managers correct adjustments.';
        END IF;
        IF role_no > role_manager() AND DATE(OLD.t_date) + INTERVAL IFNULL((SELECT chgErrDays
               FROM tb_role WHERE role_id = role_normal()), 0) + 1 DAY < DATE(SYSDATE()) THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'The posting is older than the correction time limit.';
        END IF;
    END IF;
END //

-- A row already copied to the archive, as it stands in the ledger, leaves with its part (archiving
-- copies the rows first, then deletes them); any other deletion is a correction.
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_deletion_rules
BEFORE DELETE ON tb_store FOR EACH ROW
BEGIN
    DECLARE role_no INT DEFAULT NULL;
    IF NOT EXISTS (SELECT 1 FROM tb_store_old WHERE part_no = OLD.part_no AND id = OLD.id
                   AND balance <=> OLD.balance AND min_qty <=> OLD.min_qty
                   AND local_money <=> OLD.local_money) THEN
        SELECT effective_role(role) INTO role_no FROM tb_user
         WHERE db_account = SUBSTRING_INDEX(SESSION_USER(), '@', 1) AND status = 'Y';
        IF OLD.actions = move_adjust() AND role_no > role_manager() THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Only administrators and managers correct adjustments.';
        END IF;
        IF role_no > role_manager() AND DATE(OLD.t_date) + INTERVAL IFNULL((SELECT chgErrDays
               FROM tb_role WHERE role_id = role_normal()), 0) + 1 DAY < DATE(SYSDATE()) THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'The posting is older than the correction time limit.';
        END IF;
    END IF;
END //

DELIMITER ;
