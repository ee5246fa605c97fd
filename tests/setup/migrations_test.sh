#!/usr/bin/env bash
# The database layer's runner (scripts/lib.sh db_migrate) against the server that scripts/test
# started: a database of the first release and one of the release before schema versions are
# brought forward to exactly what a new database is (tables, columns in order, indexes, checks,
# triggers, routines, views, events, the roles' and definers' privileges), keeping every row and
# every user's way in; every audited column is audited or left out on purpose; an edited old
# migration and a database newer than the release are refused before anything changes.
set -uo pipefail
# shellcheck source=../../scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

DB_DIR="$(dirname "$KORVANE_TEST_SOCKET")"
PORT="$KORVANE_TEST_PORT"
FIXTURES="$(dirname "$0")/fixtures"
WORK="$(mktemp -d /tmp/korvane-migrations-test.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

# schema_description: database zeverave and the program's roles and accounts as sorted lines,
# without what differs between two databases made alike (times, ids, grantors).
schema_description() {
    db_admin -N zeverave -e "
SELECT 'column', table_name, ordinal_position, column_name, column_type, is_nullable,
       IFNULL(column_default, 'NULL'), extra, IFNULL(collation_name, '')
  FROM information_schema.columns WHERE table_schema = 'zeverave'
UNION ALL
SELECT 'table', table_name, engine, table_collation, '', '', '', '', ''
  FROM information_schema.tables WHERE table_schema = 'zeverave' AND table_type = 'BASE TABLE'
UNION ALL
SELECT 'index', table_name, index_name, seq_in_index, column_name, non_unique, '', '', ''
  FROM information_schema.statistics WHERE table_schema = 'zeverave'
UNION ALL
SELECT 'check', table_name, constraint_name, check_clause, '', '', '', '', ''
  FROM information_schema.check_constraints WHERE constraint_schema = 'zeverave'
UNION ALL
SELECT 'trigger', event_object_table, trigger_name, action_timing, event_manipulation,
       action_order, definer, sql_mode, MD5(action_statement)
  FROM information_schema.triggers WHERE trigger_schema = 'zeverave'
UNION ALL
SELECT 'routine', routine_type, routine_name, definer, security_type, sql_data_access,
       is_deterministic, sql_mode, MD5(CONCAT(IFNULL(dtd_identifier, ''), routine_definition))
  FROM information_schema.routines WHERE routine_schema = 'zeverave'
UNION ALL
SELECT 'parameter', specific_name, ordinal_position, IFNULL(parameter_mode, ''),
       IFNULL(parameter_name, ''), dtd_identifier, '', '', ''
  FROM information_schema.parameters WHERE specific_schema = 'zeverave'
UNION ALL
SELECT 'view', table_name, definer, security_type, check_option, MD5(view_definition), '', '', ''
  FROM information_schema.views WHERE table_schema = 'zeverave'
UNION ALL
SELECT 'event', event_name, definer, interval_value, interval_field, status, sql_mode,
       MD5(event_definition), ''
  FROM information_schema.events WHERE event_schema = 'zeverave'
UNION ALL
SELECT 'grant-db', user, host, db, CONCAT_WS(',', Select_priv, Insert_priv, Update_priv,
       Delete_priv, Execute_priv, Trigger_priv, Grant_priv), '', '', '', ''
  FROM mysql.db WHERE user LIKE 'korvane\\_%'
UNION ALL
SELECT 'grant-table', user, host, db, table_name, table_priv, column_priv, '', ''
  FROM mysql.tables_priv WHERE user LIKE 'korvane\\_%'
UNION ALL
SELECT 'grant-column', user, host, db, table_name, column_name, column_priv, '', ''
  FROM mysql.columns_priv WHERE user LIKE 'korvane\\_%'
UNION ALL
SELECT 'grant-routine', user, host, db, routine_name, routine_type, proc_priv, '', ''
  FROM mysql.procs_priv WHERE user LIKE 'korvane\\_%'
UNION ALL
SELECT 'grant-role', user, host, role, admin_option, '', '', '', ''
  FROM mysql.roles_mapping WHERE user LIKE 'korvane\\_%'
UNION ALL
SELECT 'grant-global', user, host, JSON_VALUE(priv, '$.access'), '', '', '', '', ''
  FROM mysql.global_priv WHERE user LIKE 'korvane\\_%'" | sort
}

# The rows a store keeps, table by table.
row_counts() {
    db_admin -N zeverave -e "SELECT 'tb_store', COUNT(*) FROM tb_store UNION ALL
        SELECT 'tb_part', COUNT(*) FROM tb_part UNION ALL SELECT 'tb_user', COUNT(*) FROM tb_user
        UNION ALL SELECT 'tb_exchg', COUNT(*) FROM tb_exchg
        UNION ALL SELECT 'tb_part_old', COUNT(*) FROM tb_part_old
        UNION ALL SELECT 'tb_store_old', COUNT(*) FROM tb_store_old"
}

new_database() {
    db_admin -e "DROP DATABASE IF EXISTS zeverave;
        CREATE DATABASE zeverave CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
}

same_description() { # same_description FILE: the database now is described as FILE says
    schema_description >"$WORK/now.txt"
    diff "$1" "$WORK/now.txt" >"$WORK/diff.txt"
}

check_as_new() { # check_as_new DESCRIPTION: the database reads as the new one; shows where not
    check "$1" same_description "$WORK/fresh.txt"
    head -20 "$WORK/diff.txt"
}

tcp_login() { # tcp_login ACCOUNT PASSWORD
    [ "$(mariadb --no-defaults --protocol=TCP -h127.0.0.1 -P"$PORT" -u"$1" -p"$2" -N -e 'select 1')" = 1 ]
}

# --- a new database ------------------------------------------------------------------------
new_database
check "a new database is made by the migrations" db_migrate
schema_description >"$WORK/fresh.txt"
check "it has the newest schema version" test \
    "$(db_admin -N zeverave -e 'SELECT MAX(version) FROM tb_schema_version')" = "$(newest_schema_version)"
check "running the set-up again changes nothing" db_migrate
check_as_new "and the database reads as before"

# --- every audited column is audited, or left out on purpose -------------------------------
audit_gaps() { # prints each column of an audited table that its update audit does not name
    local table column body
    declare -A left_out=()
    while read -r column; do left_out[$column]=1; done < <(audit_left_out)
    while read -r table body; do
        while read -r column; do
            [ -n "${left_out[$table.$column]:-}" ] && continue
            grep -qF "'$column'" <<<"$body" || echo "$table.$column"
        done < <(db_admin -N zeverave -e "SELECT column_name FROM information_schema.columns
            WHERE table_schema = 'zeverave' AND table_name = '$table'")
    done < <(db_admin -N zeverave -e "SELECT event_object_table, REPLACE(action_statement, '\n', ' ')
        FROM information_schema.triggers WHERE trigger_schema = 'zeverave'
         AND trigger_name LIKE 'tr\\_%\\_audit\\_update'")
}
stale_left_out() { # prints each column the audit leaves out that no table has
    local entry
    while read -r entry; do
        [ "$(db_admin -N -e "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema =
            'zeverave' AND CONCAT(table_name, '.', column_name) = '$entry'")" = 1 ] || echo "$entry"
    done < <(audit_left_out)
}
check "seven tables are audited" test "$(db_admin -N zeverave -e "SELECT COUNT(*) FROM
    information_schema.triggers WHERE trigger_schema = 'zeverave' AND trigger_name LIKE '%audit_update'")" = 7
gaps="$(audit_gaps)"
check "every column of an audited table is in its audit lines [${gaps//$'\n'/ }]" test -z "$gaps"
stale="$(stale_left_out)"
check "every column left out of the audit exists [${stale//$'\n'/ }]" test -z "$stale"
db_admin zeverave -e "ALTER TABLE tb_part ADD COLUMN probe_note VARCHAR(20) NULL"
db_apply_routines
check "a column a migration adds is audited without another change" test -z "$(audit_gaps)"
new_database
db_migrate

# --- the first release's database -----------------------------------------------------------
new_database
db_admin zeverave <"$FIXTURES/first_release.sql"
row_counts >"$WORK/first_rows.txt"
check "the first release's database is brought forward" db_migrate
check_as_new "to what a new database is"
check "keeping every row" diff "$WORK/first_rows.txt" <(row_counts)
check "its part numbers in the registered form, the ledger with them" test \
    "$(db_admin -N zeverave -e "SELECT COUNT(*) FROM tb_store WHERE part_no = 'o’ring，12'")" = 1
check "its running sums counted" test \
    "$(db_admin -N zeverave -e "SELECT CONCAT(in_qty, '/', in_money) FROM tb_part_in_sums
        WHERE part_no = 'BRG-6204'")" = 40/500.00
moved="$(migrate_user_accounts 2>&1)"
liqiang_pwd="$(sed -n "s/.*user 'liqiang' gets the password '\([A-Za-z0-9]*\)'.*/\1/p" <<<"$moved")"
liqiang_account="$(db_admin -N zeverave -e "SELECT db_account FROM tb_user WHERE user_id = 'liqiang'")"
check "its clerk signs in as himself with the password the set-up printed" \
    tcp_login "$liqiang_account" "${liqiang_pwd,,}"

# --- the release before schema versions, its users signed in on their own accounts ----------
new_database
db_admin zeverave <"$FIXTURES/previous_release.sql"
db_admin zeverave -e "CALL korvane_set_password('liqiang', 'pw-of-liqiang')"
liqiang_account="$(db_admin -N zeverave -e "SELECT db_account FROM tb_user WHERE user_id = 'liqiang'")"
row_counts >"$WORK/previous_rows.txt"
check "the previous release's database is brought forward" db_migrate
check_as_new "to what a new database is"
check "keeping every row" diff "$WORK/previous_rows.txt" <(row_counts)
check "the set-up gives no new password to a user who has one" \
    test -z "$(migrate_user_accounts 2>&1 | grep liqiang)"
check "and he signs in with his own password" tcp_login "$liqiang_account" pw-of-liqiang
check "with his role" test "$(db_admin -N -e "SELECT COUNT(*) FROM mysql.roles_mapping
    WHERE User = '$liqiang_account' AND Role = 'korvane_normal'")" = 1

# --- what the runner refuses, before changing anything --------------------------------------
cp -r "$DB_LAYER_DIR" "$WORK/db"
echo "-- edited" >>"$WORK/db/migrations/0001_tables.sql"
refused="$(KORVANE_DB_LAYER_DIR="$WORK/db" bash -c "source '$PROJECT_DIR/scripts/lib.sh';
    DB_DIR='$DB_DIR' db_migrate" 2>&1)"
check "an edited migration is refused" test $? -ne 0
check "naming the migration [$refused]" grep -q '0001_tables.sql was changed' <<<"$refused"
check_as_new "and nothing changed"
rm -rf "$WORK/db"

db_admin zeverave -e "INSERT INTO tb_schema_version VALUES (9999, '9999_from_the_future', REPEAT('0', 64), NOW(), 'x')"
refute "a database newer than this release is refused" db_migrate
db_admin zeverave -e "DELETE FROM tb_schema_version WHERE version = 9999"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
