-- The audit: every change to the parts, the ledger, the rates, the users, the roles' limit and the
-- archives is written down by the server itself in tb_audit (who: the session's account; when: the
-- server's clock; which row; its values before and after), which no role may change.
--
-- The rows' values are the table's columns as the database has them: the set-up writes each
-- "{{json NEW|OLD table}}" out as every column's name and value, and each "{{same table -col ...}}"
-- as "OLD.c <=> NEW.c AND ..." over every column but those named. A column added by a migration is
-- audited without touching this file; one that must not be is named here (the tests check both):
-- left out: tb_user.pwd (password material of older clients, never copied anywhere)
-- left out: tb_part.lock_ver (the part's lock, raised by every posting: not news)
-- left out: tb_part.recheck_from (the self-check's request, set by every correction: not news)
-- left out: tb_part.check_ver (the self-check's request counter: not news)
SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- Administrators read the audit, each line with the user whose account made it (none for the
-- set-up's own accounts).
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' SQL SECURITY DEFINER VIEW v_audit AS
    SELECT a.id, a.at, IFNULL(u.user_id, '') AS user_id, a.account, a.session_id, a.tbl, a.op,
           a.row_key, a.old_row, a.new_row, IFNULL(u.user_name, '') AS user_name
      FROM tb_audit a LEFT JOIN tb_user u ON u.db_account = SUBSTRING_INDEX(a.account, '@', 1);

DELIMITER //

-- ---- the ledger

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_audit_insert
AFTER INSERT ON tb_store FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store', 'I', NEW.id,
        JSON_OBJECT({{json NEW tb_store}})) //

-- Re-chaining balances (and re-valuing at a new rate) rewrites many rows and only the derived
-- columns: one summary line per statement and part, and such rows leave at the first test. The
-- summary line is keyed by the session's own variables and statement time (the cheapest per-row
-- test found): a client that forges them can keep a balance-only rewrite out of the audit, not
-- out of the ledger self-check.
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_audit_update
AFTER UPDATE ON tb_store FOR EACH ROW
BEGIN
    IF {{same tb_store -balance -isbalance -dis_local_money}} THEN
        IF NOT (@kv_rechain_part <=> NEW.part_no AND @kv_rechain_at = @@timestamp) THEN
            INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
            VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store', 'S', NEW.part_no,
                    JSON_OBJECT('first_id', OLD.id, 'balance', OLD.balance,
                                'isbalance', OLD.isbalance, 'dis_local_money', OLD.dis_local_money),
                    JSON_OBJECT('first_id', NEW.id, 'balance', NEW.balance,
                                'isbalance', NEW.isbalance, 'dis_local_money', NEW.dis_local_money));
            SET @kv_rechain_at = @@timestamp, @kv_rechain_part = NEW.part_no;
        END IF;
    ELSE
        INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
        VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store', 'U', OLD.id,
                JSON_OBJECT({{json OLD tb_store}}),
                JSON_OBJECT({{json NEW tb_store}}));
    END IF;
END //

-- A row already copied to the archive leaves with its part: one summary line, the archive keeps
-- its values. Any other deletion is written down whole.
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_audit_delete
AFTER DELETE ON tb_store FOR EACH ROW
BEGIN
    IF EXISTS (SELECT 1 FROM tb_store_old WHERE part_no = OLD.part_no AND id = OLD.id
               AND balance <=> OLD.balance AND min_qty <=> OLD.min_qty
               AND local_money <=> OLD.local_money) THEN
        IF NOT (@kv_archived_part <=> OLD.part_no AND @kv_archived_at = @@timestamp) THEN
            INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
            VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store', 'S', OLD.part_no,
                    JSON_OBJECT('archived_from_id', OLD.id));
            SET @kv_archived_at = @@timestamp, @kv_archived_part = OLD.part_no;
        END IF;
    ELSE
        INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
        VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store', 'D', OLD.id,
                JSON_OBJECT({{json OLD tb_store}}));
    END IF;
END //

-- ---- the archives: a part's rows arrive in one statement, which is one line

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_old_audit_insert
AFTER INSERT ON tb_store_old FOR EACH ROW
BEGIN
    IF NOT (@kv_archive_part <=> NEW.part_no AND @kv_archive_at = @@timestamp) THEN
        INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
        VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store_old', 'S', NEW.part_no,
                JSON_OBJECT('first_id', NEW.id, 'deldate', NEW.deldate, 'whodelete', NEW.whodelete));
        SET @kv_archive_at = @@timestamp, @kv_archive_part = NEW.part_no;
    END IF;
END //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_old_audit_update
AFTER UPDATE ON tb_store_old FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store_old', 'U', OLD.id,
        JSON_OBJECT({{json OLD tb_store_old}}),
        JSON_OBJECT({{json NEW tb_store_old}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_old_audit_delete
AFTER DELETE ON tb_store_old FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store_old', 'D', OLD.id,
        JSON_OBJECT({{json OLD tb_store_old}})) //

-- ---- the parts: the lock and self-check counters change with every posting and are not news

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_audit_insert
AFTER INSERT ON tb_part FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part', 'I', NEW.part_no,
        JSON_OBJECT({{json NEW tb_part}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_audit_update
AFTER UPDATE ON tb_part FOR EACH ROW
BEGIN
    IF NOT ({{same tb_part}}) THEN
        INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
        VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part', 'U', OLD.part_no,
                JSON_OBJECT({{json OLD tb_part}}),
                JSON_OBJECT({{json NEW tb_part}}));
    END IF;
END //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_audit_delete
AFTER DELETE ON tb_part FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part', 'D', OLD.part_no,
        JSON_OBJECT({{json OLD tb_part}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_old_audit_insert
AFTER INSERT ON tb_part_old FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part_old', 'I', NEW.part_no,
        JSON_OBJECT({{json NEW tb_part_old}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_old_audit_update
AFTER UPDATE ON tb_part_old FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part_old', 'U', OLD.part_no,
        JSON_OBJECT({{json OLD tb_part_old}}),
        JSON_OBJECT({{json NEW tb_part_old}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_old_audit_delete
AFTER DELETE ON tb_part_old FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part_old', 'D', OLD.part_no,
        JSON_OBJECT({{json OLD tb_part_old}})) //

-- ---- rates, users (no password material), the correction time limit

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_exchg_audit_insert
AFTER INSERT ON tb_exchg FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_exchg', 'I', NEW.id,
        JSON_OBJECT({{json NEW tb_exchg}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_exchg_audit_update
AFTER UPDATE ON tb_exchg FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_exchg', 'U', OLD.id,
        JSON_OBJECT({{json OLD tb_exchg}}),
        JSON_OBJECT({{json NEW tb_exchg}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_exchg_audit_delete
AFTER DELETE ON tb_exchg FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_exchg', 'D', OLD.id,
        JSON_OBJECT({{json OLD tb_exchg}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_user_audit_insert
AFTER INSERT ON tb_user FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_user', 'I', NEW.user_id,
        JSON_OBJECT({{json NEW tb_user}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_user_audit_update
AFTER UPDATE ON tb_user FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_user', 'U', OLD.user_id,
        JSON_OBJECT({{json OLD tb_user}}),
        JSON_OBJECT({{json NEW tb_user}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_user_audit_delete
AFTER DELETE ON tb_user FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_user', 'D', OLD.user_id,
        JSON_OBJECT({{json OLD tb_user}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_role_audit_insert
AFTER INSERT ON tb_role FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_role', 'I', NEW.role_id,
        JSON_OBJECT({{json NEW tb_role}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_role_audit_update
AFTER UPDATE ON tb_role FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_role', 'U', OLD.role_id,
        JSON_OBJECT({{json OLD tb_role}}),
        JSON_OBJECT({{json NEW tb_role}})) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_role_audit_delete
AFTER DELETE ON tb_role FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_role', 'D', OLD.role_id,
        JSON_OBJECT({{json OLD tb_role}})) //

DELIMITER ;
