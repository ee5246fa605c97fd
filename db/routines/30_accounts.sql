-- Users and their accounts: every user of tb_user signs in to the server with an account of his
-- own that holds one database role. Users are created, changed and dropped only through the
-- definer-rights routines below, which touch no account but this program's own ("kv_…").
SET NAMES utf8mb4;
-- The routines build their account statements with QUOTE(), which escapes with backslashes.
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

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
    SELECT effective_role(role) INTO found_role FROM tb_user
        WHERE db_account = korvane_session_account() AND status = 'Y' LIMIT 1;
    RETURN found_role;
END //

CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' FUNCTION korvane_role_name(role_no INT)
RETURNS VARCHAR(20) DETERMINISTIC SQL SECURITY DEFINER
RETURN CASE effective_role(role_no) WHEN role_admin() THEN 'korvane_admin'
                                    WHEN role_manager() THEN 'korvane_manager'
                                    WHEN role_guest() THEN 'korvane_guest' ELSE 'korvane_normal' END //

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
    DECLARE i INT DEFAULT role_admin();
    SELECT db_account, role, status INTO acct, role_no, active FROM tb_user
        WHERE user_id = p_user_id;
    IF acct IS NOT NULL THEN
        SET wanted = korvane_role_name(role_no);
        WHILE i <= role_guest() DO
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
    IF caller IS NULL OR caller > role_manager() THEN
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
    IF caller IS NULL OR caller = role_guest() OR (caller <> role_admin() AND NOT own) THEN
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
    IF caller IS NULL OR caller > role_manager() OR p_position NOT BETWEEN 0 AND 4
            OR (caller = role_manager() AND p_position < role_normal() - 1) THEN
        SET p_outcome = 9;
    ELSE
        START TRANSACTION;
        CALL korvane_lock_users();
        IF NOT EXISTS (SELECT 1 FROM tb_user WHERE user_id = p_id
                       AND (caller = role_admin() OR role > caller)) THEN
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
    IF caller IS NULL OR caller <> role_admin() THEN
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

DELIMITER ;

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
    WHERE korvane_caller_role() = role_admin()
       OR (korvane_caller_role() = role_manager() AND role > role_manager());

-- The session's own unit-of-work tokens: the only way a client writes or reads them (the server
-- prunes old ones itself).
CREATE OR REPLACE DEFINER='korvane_accounts'@'localhost' SQL SECURITY DEFINER VIEW v_my_commit_token AS
    SELECT token, created, account FROM tb_commit_token WHERE account = korvane_session_account()
    WITH CHECK OPTION;

