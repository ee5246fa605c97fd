-- The roles of the program's users, and the accounts the routines, views and triggers run as.
-- Nobody can sign in as a definer; each holds only what its routines need. Every set-up takes all
-- of their privileges away and gives these again, so a privilege a release no longer grants is
-- gone from an existing server too.
SET NAMES utf8mb4;

-- One role per role number of tb_user, and one for the workstations' start-up account.
CREATE ROLE IF NOT EXISTS korvane_login;
CREATE ROLE IF NOT EXISTS korvane_guest;
CREATE ROLE IF NOT EXISTS korvane_normal;
CREATE ROLE IF NOT EXISTS korvane_manager;
CREATE ROLE IF NOT EXISTS korvane_admin;

-- ---- korvane_accounts: the account routines and the views of users. It may create accounts and
-- hand out the program's roles.
CREATE USER IF NOT EXISTS 'korvane_accounts'@'localhost' ACCOUNT LOCK;
ALTER USER 'korvane_accounts'@'localhost' ACCOUNT LOCK;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'korvane_accounts'@'localhost';
GRANT CREATE USER ON *.* TO 'korvane_accounts'@'localhost';
GRANT korvane_guest TO 'korvane_accounts'@'localhost' WITH ADMIN OPTION;
GRANT korvane_normal TO 'korvane_accounts'@'localhost' WITH ADMIN OPTION;
GRANT korvane_manager TO 'korvane_accounts'@'localhost' WITH ADMIN OPTION;
GRANT korvane_admin TO 'korvane_accounts'@'localhost' WITH ADMIN OPTION;
GRANT SELECT ON mysql.roles_mapping TO 'korvane_accounts'@'localhost';
GRANT EXECUTE ON zeverave.* TO 'korvane_accounts'@'localhost';
GRANT SELECT, INSERT, UPDATE, DELETE ON zeverave.tb_user TO 'korvane_accounts'@'localhost';
GRANT SELECT, INSERT, UPDATE ON zeverave.tb_write_lock TO 'korvane_accounts'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_store TO 'korvane_accounts'@'localhost';
GRANT SELECT ON zeverave.tb_store_old TO 'korvane_accounts'@'localhost';
GRANT SELECT, INSERT, UPDATE (account), TRIGGER ON zeverave.tb_commit_token TO 'korvane_accounts'@'localhost';

-- ---- korvane_books: the triggers of the books. It may add audit lines, keep the running sums
-- and read what the rules need.
CREATE USER IF NOT EXISTS 'korvane_books'@'localhost' ACCOUNT LOCK;
ALTER USER 'korvane_books'@'localhost' ACCOUNT LOCK;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'korvane_books'@'localhost';
GRANT EXECUTE ON zeverave.* TO 'korvane_books'@'localhost';
GRANT SELECT, INSERT ON zeverave.tb_audit TO 'korvane_books'@'localhost';
GRANT SELECT, INSERT, UPDATE ON zeverave.tb_part_in_sums TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_store TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_store_old TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_part TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_part_old TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_exchg TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_user TO 'korvane_books'@'localhost';
GRANT SELECT, TRIGGER ON zeverave.tb_role TO 'korvane_books'@'localhost';

-- ---- korvane_tables: reopens the tables that carry triggers on its own node (see
-- 70_tables_reopen.sql); it may reload tables and touch nothing else.
CREATE USER IF NOT EXISTS 'korvane_tables'@'localhost' ACCOUNT LOCK;
ALTER USER 'korvane_tables'@'localhost' ACCOUNT LOCK;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'korvane_tables'@'localhost';
GRANT RELOAD ON *.* TO 'korvane_tables'@'localhost';
GRANT SELECT, UPDATE (isbalance) ON zeverave.tb_store TO 'korvane_tables'@'localhost';
GRANT SELECT, UPDATE (account) ON zeverave.tb_commit_token TO 'korvane_tables'@'localhost';
GRANT SELECT, UPDATE (status) ON zeverave.tb_part TO 'korvane_tables'@'localhost';
GRANT SELECT, INSERT, UPDATE ON zeverave.tb_write_lock TO 'korvane_tables'@'localhost';
