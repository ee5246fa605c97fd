-- What each role may read and write, and which routines it may call. Every set-up takes all of the
-- roles' privileges away and gives these again (the roles granted to roles stay), so a privilege a
-- release no longer grants is gone from an existing server too. In this order: a role's REVOKE ALL
-- fails while a role granted to it still holds privileges.
SET NAMES utf8mb4;

REVOKE ALL PRIVILEGES, GRANT OPTION FROM korvane_login;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM korvane_guest;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM korvane_normal;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM korvane_manager;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM korvane_admin;

-- Before sign-in: the texts, the roles' limits, the schema's version and the login lookup; no
-- password material.
GRANT SELECT ON zeverave.tb_lang TO korvane_login;
GRANT SELECT ON zeverave.tb_role TO korvane_login;
GRANT SELECT ON zeverave.tb_schema_version TO korvane_login;
GRANT SELECT ON zeverave.v_login_user TO korvane_login;

-- Guests look: the queries without money, the catalogue, the warning list, the active users.
GRANT SELECT ON zeverave.tb_lang TO korvane_guest;
GRANT SELECT ON zeverave.tb_role TO korvane_guest;
GRANT SELECT ON zeverave.tb_part TO korvane_guest;
GRANT SELECT ON zeverave.tb_store TO korvane_guest;
GRANT SELECT ON zeverave.tb_exchg TO korvane_guest;
GRANT SELECT ON zeverave.tb_part_in_sums TO korvane_guest;
GRANT SELECT ON zeverave.v_active_user TO korvane_guest;

-- Normal clerks register, post, correct and archive parts within their limit, change their own
-- user row, and write their own units' tokens.
GRANT korvane_guest TO korvane_normal;
GRANT INSERT, UPDATE, DELETE ON zeverave.tb_part TO korvane_normal;
-- Of a ledger row already there only what a correction, a re-chain or a new current row changes:
-- not its part, movement, clerk or time.
GRANT INSERT, DELETE ON zeverave.tb_store TO korvane_normal;
GRANT UPDATE (min_qty, menu, aj_rsn, local_money, balance, isbalance) ON zeverave.tb_store TO korvane_normal;
GRANT SELECT, INSERT ON zeverave.tb_part_old TO korvane_normal;
GRANT SELECT, INSERT ON zeverave.tb_store_old TO korvane_normal;
GRANT SELECT, INSERT ON zeverave.v_my_commit_token TO korvane_normal;
GRANT EXECUTE ON PROCEDURE zeverave.korvane_change_user TO korvane_normal;
GRANT EXECUTE ON FUNCTION zeverave.korvane_check_user TO korvane_normal;
GRANT EXECUTE ON PROCEDURE zeverave.korvane_reopen_trigger_tables TO korvane_normal;

-- Managers also set rates and the correction time limit, and manage Normal and Guest users.
GRANT korvane_normal TO korvane_manager;
GRANT UPDATE (chgErrDays) ON zeverave.tb_role TO korvane_manager;
GRANT INSERT, UPDATE ON zeverave.tb_exchg TO korvane_manager;
-- A new rate re-values the postings made in its currency.
GRANT UPDATE (dis_local_money) ON zeverave.tb_store TO korvane_manager;
GRANT SELECT, INSERT, UPDATE ON zeverave.tb_write_lock TO korvane_manager;
GRANT SELECT ON zeverave.v_user_list TO korvane_manager;
GRANT EXECUTE ON PROCEDURE zeverave.korvane_add_user TO korvane_manager;
GRANT EXECUTE ON PROCEDURE zeverave.korvane_set_role TO korvane_manager;

-- Administrators also check and repair the ledger, delete users and read the audit.
GRANT korvane_manager TO korvane_admin;
GRANT SELECT, INSERT, DELETE ON zeverave.tb_ledger_check TO korvane_admin;
GRANT SELECT, INSERT ON zeverave.tb_ledger_repair TO korvane_admin;
GRANT SELECT, INSERT, UPDATE ON zeverave.tb_ledger_check_state TO korvane_admin;
GRANT INSERT, UPDATE, DELETE ON zeverave.tb_part_in_sums TO korvane_admin;
GRANT SELECT ON zeverave.tb_audit TO korvane_admin;
GRANT SELECT ON zeverave.v_audit TO korvane_admin;
GRANT EXECUTE ON PROCEDURE zeverave.korvane_delete_user TO korvane_admin;

-- The definers: the account routines hand every user's account the right to read its own row;
-- the tables' account runs its routine.
GRANT SELECT ON zeverave.v_my_user TO 'korvane_accounts'@'localhost' WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE zeverave.korvane_reopen_trigger_tables TO 'korvane_tables'@'localhost';
