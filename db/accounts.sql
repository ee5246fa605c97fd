-- Who may do what, enforced by the server: every user of tb_user signs in to the server with an
-- account of his own that holds one database role, and the client's start-up account can read only
-- what the splash and login windows need. Users are created, changed and dropped only through the
-- definer-rights routines below, which touch no account but this program's own ("kv_…").
-- Run by the server's administrator (the set-up), after schema.sql, on a server with the ed25519
-- authentication plugin; safe to run any number of times.
SET NAMES utf8mb4;
-- The routines build their account statements with QUOTE(), which escapes with backslashes.
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

ALTER TABLE tb_user ADD COLUMN IF NOT EXISTS db_account VARCHAR(64) NULL;
ALTER TABLE tb_user ADD UNIQUE INDEX IF NOT EXISTS ux_user_db_account (db_account);
-- A unit of work's token is its own account's: nobody reads or removes another's.
ALTER TABLE tb_commit_token ADD COLUMN IF NOT EXISTS account VARCHAR(64) NOT NULL DEFAULT '';

-- ---- roles: one per role number of tb_user, and one for the start-up account
CREATE ROLE IF NOT EXISTS korvane_login;
CREATE ROLE IF NOT EXISTS korvane_guest;
CREATE ROLE IF NOT EXISTS korvane_normal;
CREATE ROLE IF NOT EXISTS korvane_manager;
CREATE ROLE IF NOT EXISTS korvane_admin;

-- The definer of the routines and views: it may create accounts and hand out the program's roles,
-- and nobody can sign in as it.
CREATE USER IF NOT EXISTS 'korvane_accounts'@'localhost' ACCOUNT LOCK;
ALTER USER 'korvane_accounts'@'localhost' ACCOUNT LOCK;
GRANT CREATE USER ON *.* TO 'korvane_accounts'@'localhost';
GRANT korvane_guest TO 'korvane_accounts'@'localhost' WITH ADMIN OPTION;
GRANT korvane_normal TO 'korvane_accounts'@'localhost' WITH ADMIN OPTION;
GRANT korvane_manager TO 'korvane_accounts'@'localhost' WITH ADMIN OPTION;
GRANT korvane_admin TO 'korvane_accounts'@'localhost' WITH ADMIN OPTION;
GRANT SELECT ON mysql.roles_mapping TO 'korvane_accounts'@'localhost';
GRANT SELECT, INSERT, UPDATE, DELETE ON zeverave.tb_user TO 'korvane_accounts'@'localhost';
GRANT SELECT, INSERT, UPDATE ON zeverave.tb_write_lock TO 'korvane_accounts'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_store TO 'korvane_accounts'@'localhost';
GRANT SELECT ON zeverave.tb_store_old TO 'korvane_accounts'@'localhost';
GRANT SELECT, INSERT, UPDATE (account), TRIGGER ON zeverave.tb_commit_token TO 'korvane_accounts'@'localhost';

-- ---- what each role may read and write
-- Before sign-in: the texts, the roles' limits and the login lookup; no password material.
GRANT SELECT ON zeverave.tb_lang TO korvane_login;
GRANT SELECT ON zeverave.tb_role TO korvane_login;

-- Guests look: the queries without money, the catalogue, the warning list.
GRANT SELECT ON zeverave.tb_lang TO korvane_guest;
GRANT SELECT ON zeverave.tb_role TO korvane_guest;
GRANT SELECT ON zeverave.tb_part TO korvane_guest;
GRANT SELECT ON zeverave.tb_store TO korvane_guest;
GRANT SELECT ON zeverave.tb_exchg TO korvane_guest;
GRANT SELECT ON zeverave.tb_part_in_sums TO korvane_guest;

-- Normal clerks register, post, correct and archive parts within their limit.
GRANT korvane_guest TO korvane_normal;
GRANT INSERT, UPDATE, DELETE ON zeverave.tb_part TO korvane_normal;
-- Of a ledger row already there only what a correction, a re-chain or a new current row
-- changes: not its part, movement, clerk or time (granted in full first, so that the revoke finds
-- something to take on a database made before).
GRANT INSERT, UPDATE, DELETE ON zeverave.tb_store TO korvane_normal;
REVOKE UPDATE ON zeverave.tb_store FROM korvane_normal;
GRANT UPDATE (min_qty, menu, aj_rsn, local_money, balance, isbalance) ON zeverave.tb_store TO korvane_normal;
GRANT SELECT, INSERT ON zeverave.tb_part_old TO korvane_normal;
GRANT SELECT, INSERT ON zeverave.tb_store_old TO korvane_normal;

-- Managers also set rates and manage Normal and Guest users.
GRANT korvane_normal TO korvane_manager;
GRANT INSERT, UPDATE ON zeverave.tb_exchg TO korvane_manager;
-- A new rate re-values the postings made in its currency.
GRANT UPDATE (dis_local_money) ON zeverave.tb_store TO korvane_manager;
GRANT SELECT, INSERT, UPDATE ON zeverave.tb_write_lock TO korvane_manager;

-- Administrators also check and repair the ledger and set the correction time limit.
GRANT korvane_manager TO korvane_admin;
GRANT UPDATE ON zeverave.tb_role TO korvane_admin;
GRANT SELECT, INSERT, DELETE ON zeverave.tb_ledger_check TO korvane_admin;
GRANT SELECT, INSERT ON zeverave.tb_ledger_repair TO korvane_admin;
GRANT SELECT, INSERT, UPDATE ON zeverave.tb_ledger_check_state TO korvane_admin;
GRANT INSERT, UPDATE, DELETE ON zeverave.tb_part_in_sums TO korvane_admin;

DELIMITER //

-- The program's account of the session's client; NULL for any other account.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' FUNCTION korvane_session_account()
RETURNS VARCHAR(64) CHARSET utf8mb4 DETERMINISTIC SQL SECURITY DEFINER
RETURN SUBSTRING_INDEX(SESSION_USER(), '@', 1) //

-- Role number of the active user signed in on this session (NULL counts as Normal), or NULL when
-- the session is not one of this program's users.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' FUNCTION korvane_caller_role()
RETURNS INT READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE found_role INT DEFAULT NULL;
    SELECT IFNULL(role, 3) INTO found_role FROM tb_user
        WHERE db_account = korvane_session_account() AND status = 'Y' LIMIT 1;
    RETURN found_role;
END //

CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' FUNCTION korvane_role_name(role_no INT)
RETURNS VARCHAR(20) DETERMINISTIC SQL SECURITY DEFINER
RETURN CASE IFNULL(role_no, 3) WHEN 1 THEN 'korvane_admin' WHEN 2 THEN 'korvane_manager'
                               WHEN 4 THEN 'korvane_guest' ELSE 'korvane_normal' END //

-- Runs one account statement built by the routines below.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' PROCEDURE korvane_run(IN statement_text TEXT)
SQL SECURITY DEFINER
BEGIN
    SET @korvane_statement = statement_text;
    PREPARE korvane_st FROM @korvane_statement;
    EXECUTE korvane_st;
    DEALLOCATE PREPARE korvane_st;
    SET @korvane_statement = NULL;
END //

-- Gives a user's account the role and the state of his row: his one role (the client sets it
-- after signing in, having read it from v_my_user), locked while disabled.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' PROCEDURE korvane_sync_account(IN p_user_id VARCHAR(30))
SQL SECURITY DEFINER
BEGIN
    DECLARE acct VARCHAR(64);
    DECLARE role_no INT;
    DECLARE active CHAR(1);
    DECLARE wanted VARCHAR(20);
    DECLARE other VARCHAR(20);
    DECLARE i INT DEFAULT 1;
    SELECT db_account, role, status INTO acct, role_no, active FROM tb_user
        WHERE user_id = p_user_id;
    IF acct IS NOT NULL THEN
        SET wanted = korvane_role_name(role_no);
        WHILE i <= 4 DO
            SET other = korvane_role_name(i);
            IF other <> wanted AND EXISTS (SELECT 1 FROM mysql.roles_mapping
                    WHERE User = acct AND Host = '%' AND Role = other) THEN
                CALL korvane_run(CONCAT('REVOKE ', other, ' FROM ', QUOTE(acct), '@''%'''));
            END IF;
            SET i = i + 1;
        END WHILE;
        CALL korvane_run(CONCAT('GRANT ', wanted, ' TO ', QUOTE(acct), '@''%'''));
        CALL korvane_run(CONCAT('GRANT SELECT ON zeverave.v_my_user TO ', QUOTE(acct), '@''%'''));
        CALL korvane_run(CONCAT('ALTER USER ', QUOTE(acct), '@''%'' ',
                                IF(active = 'Y', 'ACCOUNT UNLOCK', 'ACCOUNT LOCK')));
    END IF;
END //

-- Sets a user's password, creating his account when he has none yet. The password is the typed
-- text as the login sends it (trimmed, letter case folded by the client).
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' PROCEDURE korvane_set_password(IN p_user_id VARCHAR(30), IN p_pwd VARCHAR(255))
SQL SECURITY DEFINER
BEGIN
    DECLARE acct VARCHAR(64);
    SELECT db_account INTO acct FROM tb_user WHERE user_id = p_user_id;
    IF acct IS NULL THEN
        SET acct = CONCAT('kv_', LEFT(SHA2(CONCAT(UUID(), RAND()), 256), 20));
        CALL korvane_run(CONCAT('CREATE USER ', QUOTE(acct), '@''%'' IDENTIFIED VIA ed25519 USING PASSWORD(',
                                QUOTE(p_pwd), ') WITH MAX_USER_CONNECTIONS 10 ACCOUNT LOCK'));
        UPDATE tb_user SET db_account = acct, pwd = NULL WHERE user_id = p_user_id;
    ELSE
        -- A database brought from another server names accounts this one may not have yet.
        CALL korvane_run(CONCAT('CREATE USER IF NOT EXISTS ', QUOTE(acct), '@''%'' IDENTIFIED VIA ed25519 USING PASSWORD(',
                                QUOTE(p_pwd), ') WITH MAX_USER_CONNECTIONS 10 ACCOUNT LOCK'));
        CALL korvane_run(CONCAT('ALTER USER ', QUOTE(acct), '@''%'' IDENTIFIED VIA ed25519 USING PASSWORD(',
                                QUOTE(p_pwd), ')'));
    END IF;
    CALL korvane_sync_account(p_user_id);
END //

-- The clashes that would make a login ambiguous (0 none, 4 the id is another's name, 5 the name is
-- another's id or name); own_id is the user's stored id, empty for a new user.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' FUNCTION korvane_login_clash(own_id VARCHAR(30), new_id VARCHAR(30), new_name VARCHAR(50))
RETURNS INT READS SQL DATA SQL SECURITY DEFINER
BEGIN
    IF EXISTS (SELECT 1 FROM tb_user WHERE user_id <> own_id AND user_name = new_id) THEN
        RETURN 4;
    END IF;
    IF EXISTS (SELECT 1 FROM tb_user WHERE user_id <> own_id
               AND (user_name = new_name OR user_id = new_name)) THEN
        RETURN 5;
    END IF;
    RETURN 0;
END //

-- The windows' check before a save, for the same outcomes as the save (3 the id is taken when
-- adding, 4 and 5 the login clashes, 0 none); the save checks again under the users' lock.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' FUNCTION korvane_check_user(own_id VARCHAR(30), new_id VARCHAR(30), new_name VARCHAR(50), adding BOOLEAN)
RETURNS INT READS SQL DATA SQL SECURITY DEFINER
BEGIN
    IF adding AND EXISTS (SELECT 1 FROM tb_user WHERE user_id = new_id) THEN
        RETURN 3;
    END IF;
    RETURN korvane_login_clash(own_id, new_id, new_name);
END //

-- One users' lock across a cluster's nodes: a second save waits or is run again.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' PROCEDURE korvane_lock_users()
SQL SECURITY DEFINER
INSERT INTO tb_write_lock (lock_name, lock_ver) VALUES ('tb_user', 1)
    ON DUPLICATE KEY UPDATE lock_ver = lock_ver + 1 //

-- ---- what the windows call. Outcomes: 0 saved, 1 no such user (for this caller), 2 the id is
-- recorded in the ledger, 3 the id is taken, 4 and 5 login clashes, 9 not allowed for the caller.

-- A new active user without a role (counts as Normal); Admins and Managers only.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' PROCEDURE korvane_add_user(IN p_id VARCHAR(30), IN p_name VARCHAR(50), IN p_desc VARCHAR(200), IN p_pwd VARCHAR(255), OUT p_outcome INT)
SQL SECURITY DEFINER
BEGIN
    DECLARE caller INT DEFAULT korvane_caller_role();
    DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
    IF caller IS NULL OR caller > 2 THEN
        SET p_outcome = 9;
    ELSE
        START TRANSACTION;
        CALL korvane_lock_users();
        IF EXISTS (SELECT 1 FROM tb_user WHERE user_id = p_id) THEN
            SET p_outcome = 3;
        ELSE
            SET p_outcome = korvane_login_clash('', p_id, p_name);
        END IF;
        IF p_outcome = 0 THEN
            INSERT INTO tb_user (user_id, user_name, user_desc, pwd, status, filler)
                SELECT p_id, p_name, p_desc, NULL, 'Y', user_id FROM tb_user
                WHERE db_account = korvane_session_account();
        END IF;
        COMMIT;
        IF p_outcome = 0 THEN
            CALL korvane_set_password(p_id, p_pwd);
        END IF;
    END IF;
END //

-- Rewrites a user's id, name, description and password and re-activates him: his own row for
-- any signed-in user but a Guest, any row for an Admin.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' PROCEDURE korvane_change_user(IN p_original_id VARCHAR(30), IN p_id VARCHAR(30), IN p_name VARCHAR(50), IN p_desc VARCHAR(200), IN p_pwd VARCHAR(255), OUT p_outcome INT)
SQL SECURITY DEFINER
BEGIN
    DECLARE caller INT DEFAULT korvane_caller_role();
    DECLARE own BOOLEAN DEFAULT EXISTS (SELECT 1 FROM tb_user WHERE user_id = p_original_id
                                        AND db_account = korvane_session_account());
    DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
    SET p_outcome = 0;
    IF caller IS NULL OR caller = 4 OR (caller <> 1 AND NOT own) THEN
        SET p_outcome = 9;
    ELSE
        START TRANSACTION;
        CALL korvane_lock_users();
        IF NOT EXISTS (SELECT 1 FROM tb_user WHERE user_id = p_original_id) THEN
            SET p_outcome = 1;
        ELSEIF p_id <> p_original_id AND (EXISTS (SELECT 1 FROM tb_store WHERE staff = p_original_id)
                OR EXISTS (SELECT 1 FROM tb_store_old WHERE staff = p_original_id)) THEN
            SET p_outcome = 2;
        ELSEIF p_id <> p_original_id AND EXISTS (SELECT 1 FROM tb_user WHERE user_id = p_id) THEN
            SET p_outcome = 3;
        ELSE
            SET p_outcome = korvane_login_clash(p_original_id, p_id, p_name);
        END IF;
        IF p_outcome = 0 THEN
            UPDATE tb_user SET user_id = p_id, user_name = p_name, user_desc = p_desc, pwd = NULL,
                               status = 'Y'
                WHERE user_id = p_original_id;
        END IF;
        COMMIT;
        IF p_outcome = 0 THEN
            CALL korvane_set_password(p_id, p_pwd);
        END IF;
    END IF;
END //

-- Role list position 0..3 gives role 1..4 and re-activates; 4 disables and keeps the role. A
-- Manager changes only users below him and gives only Normal, Guest or disabled.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' PROCEDURE korvane_set_role(IN p_id VARCHAR(30), IN p_position INT, OUT p_outcome INT)
SQL SECURITY DEFINER
BEGIN
    DECLARE caller INT DEFAULT korvane_caller_role();
    DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
    IF caller IS NULL OR caller > 2 OR p_position NOT BETWEEN 0 AND 4
            OR (caller = 2 AND p_position < 2) THEN
        SET p_outcome = 9;
    ELSE
        START TRANSACTION;
        CALL korvane_lock_users();
        IF NOT EXISTS (SELECT 1 FROM tb_user WHERE user_id = p_id
                       AND (caller = 1 OR role > caller)) THEN
            SET p_outcome = 1;
        ELSEIF p_position = 4 THEN
            UPDATE tb_user SET status = 'N' WHERE user_id = p_id;
            SET p_outcome = 0;
        ELSE
            UPDATE tb_user SET role = p_position + 1, status = 'Y' WHERE user_id = p_id;
            SET p_outcome = 0;
        END IF;
        COMMIT;
        IF p_outcome = 0 THEN
            CALL korvane_sync_account(p_id);
        END IF;
    END IF;
END //

-- Deletes a user and drops his account; Admins only. p_outcome is the rows deleted (0 or 1), or 9.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' PROCEDURE korvane_delete_user(IN p_id VARCHAR(30), OUT p_outcome INT)
SQL SECURITY DEFINER
BEGIN
    DECLARE caller INT DEFAULT korvane_caller_role();
    DECLARE acct VARCHAR(64);
    DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
    IF caller IS NULL OR caller <> 1 THEN
        SET p_outcome = 9;
    ELSE
        START TRANSACTION;
        CALL korvane_lock_users();
        SELECT db_account INTO acct FROM tb_user WHERE user_id = p_id;
        DELETE FROM tb_user WHERE user_id = p_id;
        SET p_outcome = ROW_COUNT();
        COMMIT;
        IF acct IS NOT NULL THEN
            CALL korvane_run(CONCAT('DROP USER IF EXISTS ', QUOTE(acct), '@''%'''));
        END IF;
    END IF;
END //

-- Every token records the account that wrote it, whatever the insert names.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' TRIGGER tr_commit_token_account
BEFORE INSERT ON tb_commit_token FOR EACH ROW
SET NEW.account = korvane_session_account() //

-- A row a signed-in user adds to the ledger obeys the program's rules, whatever client wrote it:
-- it names him as its clerk, carries the server's time (give or take the minutes a workstation's
-- clock may drift), continues the part's chain of balances as its only current row, and no
-- stock-out takes the balance below zero; adjustments are for administrators and managers. Rows
-- of other accounts (the set-up's own) are not theirs to judge. Every posting runs this: the
-- user is found in one look-up by the account's index (a stored function in the condition would
-- be called once per user row, and costs a call besides).
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' TRIGGER tr_store_user_rules
BEFORE INSERT ON tb_store FOR EACH ROW
BEGIN
    DECLARE acct VARCHAR(64) DEFAULT SUBSTRING_INDEX(SESSION_USER(), '@', 1);
    DECLARE me VARCHAR(30);
    DECLARE role_no INT;
    DECLARE last_balance INT;
    DECLARE marked BOOLEAN;
    SELECT MAX(user_id), MAX(IFNULL(role, 3)) INTO me, role_no FROM tb_user
     WHERE db_account = acct AND status = 'Y';
    IF me IS NOT NULL THEN
        IF NOT (NEW.staff <=> me AND NEW.filler <=> me) THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A ledger row names the signed-in user as its clerk.';
        END IF;
        IF NEW.actions = 4 AND role_no > 2 THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Only administrators and managers post adjustments.';
        END IF;
        IF NEW.actions NOT BETWEEN 1 AND 4 OR NEW.min_qty IS NULL
                OR NEW.t_date IS NULL OR ABS(TIMESTAMPDIFF(MINUTE, NEW.t_date, SYSDATE())) > 10 THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A ledger row carries its movement, its quantity and the time it was posted.';
        END IF;
        -- The part's last row, which the posting has un-marked. (Looking for any other marked
        -- row cost a posting a quarter more, and would not keep the mark single: a balance-only
        -- change may set it, see tr_store_after_update; the ledger self-check finds that.)
        SELECT MAX(balance), MAX(isbalance = 'Y') INTO last_balance, marked FROM tb_store
         WHERE id = (SELECT MAX(id) FROM tb_store WHERE part_no = NEW.part_no);
        -- Said as a conflict (40001, 1213): the program's own posting meets this only when the
        -- chain moved after it read the balance, which on a cluster node happens when a write
        -- from another node ends the local unit and this look-up sees that write first. The
        -- program then runs the unit again; a row sent past the program is refused all the same.
        IF NOT (NEW.balance <=> IFNULL(last_balance, 0) + IF(NEW.actions = 2, -NEW.min_qty, NEW.min_qty))
                OR NEW.isbalance <> 'Y' OR marked THEN
            SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'A ledger row continues its part''s balance as the only current row.';
        END IF;
        IF NEW.actions = 2 AND NEW.balance < 0 THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A stock-out cannot take the balance below zero.';
        END IF;
    END IF;
END //

DELIMITER ;

GRANT EXECUTE ON zeverave.* TO 'korvane_accounts'@'localhost';

-- Before sign-in: which account answers for a typed id or name. Nothing else of the row.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' SQL SECURITY DEFINER VIEW v_login_user AS
    SELECT user_id, user_name, db_account FROM tb_user WHERE status = 'Y';
-- After sign-in: the active users' ids, names and roles, for the lists of users the windows offer
-- (the query windows' user filter, the proxy recording's clerks).
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' SQL SECURITY DEFINER VIEW v_active_user AS
    SELECT user_id, user_name, role FROM tb_user WHERE status = 'Y';
-- After sign-in: the user's own row.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' SQL SECURITY DEFINER VIEW v_my_user AS
    SELECT user_id, user_name, user_desc, status, role FROM tb_user
    WHERE db_account = korvane_session_account();
-- Users an Admin or Manager may see in the rights window: all for an Admin, those below him
-- for a Manager; nothing for anyone else.
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' SQL SECURITY DEFINER VIEW v_user_list AS
    SELECT user_id, user_name, user_desc, status, filler, role FROM tb_user
    WHERE korvane_caller_role() = 1 OR (korvane_caller_role() = 2 AND role > 2);

-- The session's own unit-of-work tokens: the only way a client writes or reads them (the server
-- prunes old ones itself).
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' SQL SECURITY DEFINER VIEW v_my_commit_token AS
    SELECT token, created, account FROM tb_commit_token WHERE account = korvane_session_account()
    WITH CHECK OPTION;

GRANT SELECT ON zeverave.v_login_user TO korvane_login;
GRANT SELECT ON zeverave.v_active_user TO korvane_guest;
GRANT SELECT, INSERT ON zeverave.v_my_commit_token TO korvane_normal;
-- Every user's account reads its own row (the routines grant it): that is how a client learns
-- which role to take up after signing in.
GRANT SELECT ON zeverave.v_my_user TO 'korvane_accounts'@'localhost' WITH GRANT OPTION;
GRANT SELECT ON zeverave.v_user_list TO korvane_manager;
GRANT EXECUTE ON PROCEDURE zeverave.korvane_change_user TO korvane_normal;
GRANT EXECUTE ON FUNCTION zeverave.korvane_check_user TO korvane_normal;
GRANT EXECUTE ON PROCEDURE zeverave.korvane_add_user TO korvane_manager;
GRANT EXECUTE ON PROCEDURE zeverave.korvane_set_role TO korvane_manager;
GRANT EXECUTE ON PROCEDURE zeverave.korvane_delete_user TO korvane_admin;

-- ---- reopening the tables that carry triggers
-- A cluster node that aborts a statement (to let a replicated write through) while the statement
-- opens a table can keep that copy of the table with a trigger it failed to read; every write
-- through the copy then fails until the table is reopened (every table with triggers: the
-- ledger's and the audited ones). A client that meets such a failure asks for it here. The node reopens the tables when a write that changes nothing meets the
-- failure too, else at most once in two seconds, so nobody can keep it reopening them; the
-- reopening waits at most a second for statements still reading them.
CREATE USER IF NOT EXISTS 'korvane_tables'@'localhost' ACCOUNT LOCK;
ALTER USER 'korvane_tables'@'localhost' ACCOUNT LOCK;
GRANT RELOAD ON *.* TO 'korvane_tables'@'localhost';
GRANT SELECT, UPDATE (isbalance) ON zeverave.tb_store TO 'korvane_tables'@'localhost';
GRANT SELECT, UPDATE (account) ON zeverave.tb_commit_token TO 'korvane_tables'@'localhost';
GRANT SELECT, UPDATE (status) ON zeverave.tb_part TO 'korvane_tables'@'localhost';
GRANT SELECT, INSERT, UPDATE ON zeverave.tb_write_lock TO 'korvane_tables'@'localhost';

DELIMITER //
CREATE OR REPLACE DEFINER='korvane_tables'@'localhost' PROCEDURE korvane_reopen_trigger_tables()
SQL SECURITY DEFINER
BEGIN
    -- One row per node: the nodes of a cluster do not wait for each other's turns.
    DECLARE node VARCHAR(30) DEFAULT LEFT(CONCAT('reopen ', @@port, ' ', @@hostname), 30);
    DECLARE unreadable INT DEFAULT 0;
    DECLARE due INT DEFAULT 0;
    BEGIN
        DECLARE CONTINUE HANDLER FOR 1064 SET unreadable = 1;
        UPDATE tb_store SET isbalance = isbalance WHERE id IS NULL;
        UPDATE tb_commit_token SET account = account WHERE token IS NULL;
        UPDATE tb_part SET status = status WHERE part_no IS NULL;
    END;
    BEGIN
        DECLARE CONTINUE HANDLER FOR SQLEXCEPTION SET due = 0;
        INSERT IGNORE INTO tb_write_lock (lock_name, lock_ver) VALUES (node, 0);
        UPDATE tb_write_lock SET lock_ver = UNIX_TIMESTAMP()
         WHERE lock_name = node AND (unreadable OR lock_ver < UNIX_TIMESTAMP() - 1);
        SET due = ROW_COUNT();
    END;
    COMMIT;
    IF due > 0 THEN
        BEGIN
            DECLARE CONTINUE HANDLER FOR 1205 BEGIN END;
            SET STATEMENT lock_wait_timeout = 1 FOR FLUSH LOCAL TABLES tb_store, tb_commit_token, tb_store_old, tb_part,
                tb_part_old, tb_exchg, tb_user, tb_role;
        END;
    END IF;
END //
DELIMITER ;

GRANT EXECUTE ON PROCEDURE zeverave.korvane_reopen_trigger_tables TO 'korvane_tables'@'localhost';
GRANT EXECUTE ON PROCEDURE zeverave.korvane_reopen_trigger_tables TO korvane_normal;
