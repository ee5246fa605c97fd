-- The books' triggers: every change to the parts, the ledger, the rates, the users, the roles'
-- limit and the archives is written down by the server itself (who: the session's account; when:
-- the server's clock; which row; its values before and after) in tb_audit, which no role may
-- change. The ledger's triggers also keep the running stock-in sums and hold a signed-in user's
-- corrections and deletions to the program's rules.
-- Run by the server's administrator (the set-up) after accounts.sql; safe to run any number of
-- times.
SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

CREATE TABLE IF NOT EXISTS tb_audit (
    id         BIGINT       NOT NULL AUTO_INCREMENT PRIMARY KEY,
    at         DATETIME(6)  NOT NULL,
    -- SESSION_USER(): the account and the host it signed in from
    account    VARCHAR(200) NOT NULL,
    session_id BIGINT       NOT NULL,
    tbl        VARCHAR(20)  NOT NULL,
    -- I insert, U update, D delete; S one line for many rows of one statement (a re-chain of
    -- balances, an archived part) whose values are kept elsewhere
    op         CHAR(1)      NOT NULL,
    row_key    VARCHAR(100) NOT NULL,
    old_row    LONGTEXT     NULL,
    new_row    LONGTEXT     NULL,
    KEY ix_audit_at (at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- An archived ledger row is found again by its part and id.
ALTER TABLE tb_store_old ADD INDEX IF NOT EXISTS ix_store_old_part_id (part_no, id);
ALTER TABLE tb_store_old DROP INDEX IF EXISTS ix_store_old_part;

-- The definer of the triggers below: it may add audit lines, keep the sums and read what the
-- rules need, and nobody can sign in as it.
CREATE USER IF NOT EXISTS 'korvane_books'@'localhost' ACCOUNT LOCK;
ALTER USER 'korvane_books'@'localhost' ACCOUNT LOCK;
GRANT SELECT, INSERT ON zeverave.tb_audit TO 'korvane_books'@'localhost';
GRANT SELECT, INSERT, UPDATE ON zeverave.tb_part_in_sums TO 'korvane_books'@'localhost';
GRANT SELECT ON zeverave.tb_user TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_store TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_store_old TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_part TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_part_old TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_exchg TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_user TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_role TO 'korvane_books'@'localhost';

-- Administrators read the audit, each line with the user whose account made it (none for the
-- set-up's own accounts); nobody writes it but the triggers.
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' SQL SECURITY DEFINER VIEW v_audit AS
    SELECT a.id, a.at, IFNULL(u.user_id, '') AS user_id, a.account, a.session_id, a.tbl, a.op,
           a.row_key, a.old_row, a.new_row
      FROM tb_audit a LEFT JOIN tb_user u ON u.db_account = SUBSTRING_INDEX(a.account, '@', 1);
GRANT SELECT ON zeverave.tb_audit TO korvane_admin;
GRANT SELECT ON zeverave.v_audit TO korvane_admin;

DROP TRIGGER IF EXISTS tr_store_in_sums_insert;
DROP TRIGGER IF EXISTS tr_store_in_sums_update;
DROP TRIGGER IF EXISTS tr_store_in_sums_delete;

DELIMITER //

-- ---- the ledger

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_after_insert
AFTER INSERT ON tb_store FOR EACH ROW
BEGIN
    IF NEW.actions = 1 THEN
        INSERT INTO tb_part_in_sums (part_no, in_qty, in_money)
        VALUES (NEW.part_no, COALESCE(NEW.min_qty, 0), COALESCE(NEW.local_money, 0))
        ON DUPLICATE KEY UPDATE in_qty = in_qty + VALUES(in_qty),
                                in_money = in_money + VALUES(in_money);
    END IF;
    INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
    VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store', 'I', NEW.id,
            JSON_OBJECT('id', NEW.id, 'part_no', NEW.part_no, 't_date', NEW.t_date,
                'staff', NEW.staff, 'actions', NEW.actions, 'min_qty', NEW.min_qty,
                'menu', NEW.menu, 'balance', NEW.balance, 'filler', NEW.filler,
                'fill_date', NEW.fill_date, 'isbalance', NEW.isbalance, 'ori_bz', NEW.ori_bz,
                'ori_price', NEW.ori_price, 'ori_bz_rate', NEW.ori_bz_rate,
                'local_price', NEW.local_price, 'local_money', NEW.local_money,
                'aj_rsn', NEW.aj_rsn, 'dis_local_money', NEW.dis_local_money));
END //

-- Re-chaining balances (and re-valuing at a new rate) rewrites many rows and only the derived
-- columns: one summary line per statement and part, and the rows leave at the first test. Which
-- columns a role may change at all is the server's column privileges (accounts.sql). A change of
-- a correctable column is a correction: a signed-in user may correct an adjustment only as an
-- Administrator or a Manager, and as a Normal clerk only a posting within the correction time
-- limit (counted in days, with one day's grace for a window opened the day before). Times are
-- the server's clock (SYSDATE): a session may set its own statement time, which would otherwise
-- move the audit's times and the limit. The summary line is keyed by the session's own variables
-- and statement time (the cheapest per-row test found): a client that forges them can keep a
-- balance-only rewrite out of the audit, not out of the ledger self-check.
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_after_update
AFTER UPDATE ON tb_store FOR EACH ROW
BEGIN
    DECLARE role_no INT DEFAULT NULL;
    IF OLD.min_qty <=> NEW.min_qty AND OLD.local_money <=> NEW.local_money
       AND OLD.menu <=> NEW.menu AND OLD.aj_rsn <=> NEW.aj_rsn
       AND OLD.part_no <=> NEW.part_no AND OLD.actions <=> NEW.actions THEN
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
        SELECT IFNULL(role, 3) INTO role_no FROM tb_user
         WHERE db_account = SUBSTRING_INDEX(SESSION_USER(), '@', 1) AND status = 'Y';
        IF OLD.actions = 4 AND role_no > 2 THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Only administrators and managers correct adjustments.';
        END IF;
        IF role_no > 2 AND DATE(OLD.t_date) + INTERVAL IFNULL((SELECT chgErrDays FROM tb_role
               WHERE role_id = 3), 0) + 1 DAY < DATE(SYSDATE()) THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'The posting is older than the correction time limit.';
        END IF;
        IF OLD.actions = 1 OR NEW.actions = 1 THEN
            IF OLD.actions = 1 THEN
                UPDATE tb_part_in_sums
                   SET in_qty = in_qty - COALESCE(OLD.min_qty, 0),
                       in_money = in_money - COALESCE(OLD.local_money, 0)
                 WHERE part_no = OLD.part_no;
            END IF;
            IF NEW.actions = 1 THEN
                INSERT INTO tb_part_in_sums (part_no, in_qty, in_money)
                VALUES (NEW.part_no, COALESCE(NEW.min_qty, 0), COALESCE(NEW.local_money, 0))
                ON DUPLICATE KEY UPDATE in_qty = in_qty + VALUES(in_qty),
                                        in_money = in_money + VALUES(in_money);
            END IF;
        END IF;
        INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
        VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store', 'U', OLD.id,
                JSON_OBJECT('part_no', OLD.part_no, 'actions', OLD.actions,
                    'min_qty', OLD.min_qty, 'menu', OLD.menu, 'balance', OLD.balance,
                    'isbalance', OLD.isbalance, 'local_money', OLD.local_money,
                    'aj_rsn', OLD.aj_rsn, 'dis_local_money', OLD.dis_local_money),
                JSON_OBJECT('part_no', NEW.part_no, 'actions', NEW.actions,
                    'min_qty', NEW.min_qty, 'menu', NEW.menu, 'balance', NEW.balance,
                    'isbalance', NEW.isbalance, 'local_money', NEW.local_money,
                    'aj_rsn', NEW.aj_rsn, 'dis_local_money', NEW.dis_local_money));
    END IF;
END //

-- A row already copied to the archive leaves with its part (one summary line: the archive keeps
-- its values). Any other deletion is a correction, under the same rules as an update.
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_after_delete
AFTER DELETE ON tb_store FOR EACH ROW
BEGIN
    DECLARE role_no INT DEFAULT NULL;
    IF OLD.actions = 1 THEN
        UPDATE tb_part_in_sums
           SET in_qty = in_qty - COALESCE(OLD.min_qty, 0),
               in_money = in_money - COALESCE(OLD.local_money, 0)
         WHERE part_no = OLD.part_no;
    END IF;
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
        SELECT IFNULL(role, 3) INTO role_no FROM tb_user
         WHERE db_account = SUBSTRING_INDEX(SESSION_USER(), '@', 1) AND status = 'Y';
        IF role_no IS NOT NULL THEN
            IF OLD.actions = 4 AND role_no > 2 THEN
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Only administrators and managers correct adjustments.';
            END IF;
            IF role_no > 2 AND DATE(OLD.t_date) + INTERVAL IFNULL((SELECT chgErrDays FROM tb_role
                   WHERE role_id = 3), 0) + 1 DAY < DATE(SYSDATE()) THEN
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'The posting is older than the correction time limit.';
            END IF;
        END IF;
        INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
        VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store', 'D', OLD.id,
                JSON_OBJECT('id', OLD.id, 'part_no', OLD.part_no, 't_date', OLD.t_date,
                    'staff', OLD.staff, 'actions', OLD.actions, 'min_qty', OLD.min_qty,
                    'menu', OLD.menu, 'balance', OLD.balance, 'filler', OLD.filler,
                    'fill_date', OLD.fill_date, 'isbalance', OLD.isbalance, 'ori_bz', OLD.ori_bz,
                    'ori_price', OLD.ori_price, 'ori_bz_rate', OLD.ori_bz_rate,
                    'local_price', OLD.local_price, 'local_money', OLD.local_money,
                    'aj_rsn', OLD.aj_rsn, 'dis_local_money', OLD.dis_local_money));
    END IF;
END //

-- ---- the archives: a part's rows arrive in one statement, which is one line

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_old_after_insert
AFTER INSERT ON tb_store_old FOR EACH ROW
BEGIN
    IF NOT (@kv_archive_part <=> NEW.part_no AND @kv_archive_at = @@timestamp) THEN
        INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
        VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store_old', 'S', NEW.part_no,
                JSON_OBJECT('first_id', NEW.id, 'deldate', NEW.deldate, 'whodelete', NEW.whodelete));
        SET @kv_archive_at = @@timestamp, @kv_archive_part = NEW.part_no;
    END IF;
END //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_old_after_update
AFTER UPDATE ON tb_store_old FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store_old', 'U', OLD.id,
        JSON_OBJECT('part_no', OLD.part_no, 'min_qty', OLD.min_qty, 'balance', OLD.balance,
                    'local_money', OLD.local_money),
        JSON_OBJECT('part_no', NEW.part_no, 'min_qty', NEW.min_qty, 'balance', NEW.balance,
                    'local_money', NEW.local_money)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_store_old_after_delete
AFTER DELETE ON tb_store_old FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_store_old', 'D', OLD.id,
        JSON_OBJECT('part_no', OLD.part_no, 'actions', OLD.actions, 'min_qty', OLD.min_qty,
                    'balance', OLD.balance, 'local_money', OLD.local_money,
                    'deldate', OLD.deldate)) //

-- ---- the parts: the lock and self-check counters change with every posting and are not news

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_after_insert
AFTER INSERT ON tb_part FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part', 'I', NEW.part_no,
        JSON_OBJECT('part_name', NEW.part_name, 'part_desc', NEW.part_desc,
            'goods_model', NEW.goods_model, 'mk_name', NEW.mk_name, 'safety_num', NEW.safety_num,
            'location', NEW.location, 'status', NEW.status, 'indate', NEW.indate,
            'filler', NEW.filler)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_after_update
AFTER UPDATE ON tb_part FOR EACH ROW
BEGIN
    IF NOT (OLD.part_no <=> NEW.part_no AND OLD.part_name <=> NEW.part_name
            AND OLD.part_desc <=> NEW.part_desc AND OLD.goods_model <=> NEW.goods_model
            AND OLD.mk_name <=> NEW.mk_name AND OLD.safety_num <=> NEW.safety_num
            AND OLD.location <=> NEW.location AND OLD.status <=> NEW.status
            AND OLD.indate <=> NEW.indate AND OLD.filler <=> NEW.filler) THEN
        INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
        VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part', 'U', OLD.part_no,
                JSON_OBJECT('part_no', OLD.part_no, 'part_name', OLD.part_name,
                    'part_desc', OLD.part_desc, 'goods_model', OLD.goods_model,
                    'mk_name', OLD.mk_name, 'safety_num', OLD.safety_num,
                    'location', OLD.location, 'status', OLD.status, 'indate', OLD.indate,
                    'filler', OLD.filler),
                JSON_OBJECT('part_no', NEW.part_no, 'part_name', NEW.part_name,
                    'part_desc', NEW.part_desc, 'goods_model', NEW.goods_model,
                    'mk_name', NEW.mk_name, 'safety_num', NEW.safety_num,
                    'location', NEW.location, 'status', NEW.status, 'indate', NEW.indate,
                    'filler', NEW.filler));
    END IF;
END //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_after_delete
AFTER DELETE ON tb_part FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part', 'D', OLD.part_no,
        JSON_OBJECT('part_name', OLD.part_name, 'part_desc', OLD.part_desc,
            'goods_model', OLD.goods_model, 'mk_name', OLD.mk_name, 'safety_num', OLD.safety_num,
            'location', OLD.location, 'status', OLD.status, 'indate', OLD.indate,
            'filler', OLD.filler)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_old_after_insert
AFTER INSERT ON tb_part_old FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part_old', 'I', NEW.part_no,
        JSON_OBJECT('part_name', NEW.part_name, 'deldate', NEW.deldate,
                    'whodelete', NEW.whodelete)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_old_after_update
AFTER UPDATE ON tb_part_old FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part_old', 'U', OLD.part_no,
        JSON_OBJECT('part_name', OLD.part_name, 'deldate', OLD.deldate),
        JSON_OBJECT('part_name', NEW.part_name, 'deldate', NEW.deldate)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_part_old_after_delete
AFTER DELETE ON tb_part_old FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_part_old', 'D', OLD.part_no,
        JSON_OBJECT('part_name', OLD.part_name, 'deldate', OLD.deldate)) //

-- ---- rates, users (no password material), the correction time limit

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_exchg_after_insert
AFTER INSERT ON tb_exchg FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_exchg', 'I', NEW.id,
        JSON_OBJECT('cur_name', NEW.cur_name, 'rate', NEW.rate, 'adj_date', NEW.adj_date,
                    'islocal', NEW.islocal, 'isvalid', NEW.isvalid, 'users', NEW.users)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_exchg_after_update
AFTER UPDATE ON tb_exchg FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_exchg', 'U', OLD.id,
        JSON_OBJECT('cur_name', OLD.cur_name, 'rate', OLD.rate, 'adj_date', OLD.adj_date,
                    'islocal', OLD.islocal, 'isvalid', OLD.isvalid, 'users', OLD.users),
        JSON_OBJECT('cur_name', NEW.cur_name, 'rate', NEW.rate, 'adj_date', NEW.adj_date,
                    'islocal', NEW.islocal, 'isvalid', NEW.isvalid, 'users', NEW.users)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_exchg_after_delete
AFTER DELETE ON tb_exchg FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_exchg', 'D', OLD.id,
        JSON_OBJECT('cur_name', OLD.cur_name, 'rate', OLD.rate, 'adj_date', OLD.adj_date,
                    'islocal', OLD.islocal, 'isvalid', OLD.isvalid, 'users', OLD.users)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_user_after_insert
AFTER INSERT ON tb_user FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_user', 'I', NEW.user_id,
        JSON_OBJECT('user_name', NEW.user_name, 'user_desc', NEW.user_desc,
                    'status', NEW.status, 'role', NEW.role, 'db_account', NEW.db_account)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_user_after_update
AFTER UPDATE ON tb_user FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_user', 'U', OLD.user_id,
        JSON_OBJECT('user_id', OLD.user_id, 'user_name', OLD.user_name,
                    'user_desc', OLD.user_desc, 'status', OLD.status, 'role', OLD.role,
                    'db_account', OLD.db_account),
        JSON_OBJECT('user_id', NEW.user_id, 'user_name', NEW.user_name,
                    'user_desc', NEW.user_desc, 'status', NEW.status, 'role', NEW.role,
                    'db_account', NEW.db_account)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_user_after_delete
AFTER DELETE ON tb_user FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_user', 'D', OLD.user_id,
        JSON_OBJECT('user_name', OLD.user_name, 'user_desc', OLD.user_desc,
                    'status', OLD.status, 'role', OLD.role, 'db_account', OLD.db_account)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_role_after_insert
AFTER INSERT ON tb_role FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_role', 'I', NEW.role_id,
        JSON_OBJECT('chgErrDays', NEW.chgErrDays)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_role_after_update
AFTER UPDATE ON tb_role FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row, new_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_role', 'U', OLD.role_id,
        JSON_OBJECT('role_id', OLD.role_id, 'chgErrDays', OLD.chgErrDays),
        JSON_OBJECT('role_id', NEW.role_id, 'chgErrDays', NEW.chgErrDays)) //

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' TRIGGER tr_role_after_delete
AFTER DELETE ON tb_role FOR EACH ROW
INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key, old_row)
VALUES (SYSDATE(6), SESSION_USER(), CONNECTION_ID(), 'tb_role', 'D', OLD.role_id,
        JSON_OBJECT('chgErrDays', OLD.chgErrDays)) //

DELIMITER ;
