-- Reopening the tables that carry triggers, on a cluster node.
-- A cluster node that aborts a statement (to let a replicated write through) while the statement
-- opens a table can keep that copy of the table with a trigger it failed to read; every write
-- through the copy then fails until the table is reopened (every table with triggers: the
-- ledger's and the audited ones). A client that meets such a failure asks for it here. The node
-- reopens the tables when a write that changes nothing meets the failure too, else at most once in
-- two seconds, so nobody can keep it reopening them; the reopening waits at most a second for
-- statements still reading them.
SET NAMES utf8mb4;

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
