#!/usr/bin/env bash
# The set-up's account, configuration and access steps (scripts/lib.sh) against the server that
# scripts/test started: hostile account values, the client account's privileges, file modes, what
# another user of the machine can reach, and an old server brought to the current access rules.
set -uo pipefail
# shellcheck source=../../scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

DB_DIR="$(dirname "$KORVANE_TEST_SOCKET")"
PORT="$KORVANE_TEST_PORT"
WORK="$(mktemp -d /tmp/korvane-setup-test.XXXXXX)"
chmod 755 "$WORK"
OLD_DIR="$WORK/old-server"
cleanup() {
    [ -d "$OLD_DIR" ] && db_stop "$OLD_DIR"
    rm -rf "$WORK"
}
trap cleanup EXIT

tcp_sql() { # tcp_sql UID PWD SQL: one statement over loopback TCP, values passed as arguments
    mariadb --no-defaults --protocol=TCP -h127.0.0.1 -P"$PORT" -u"$1" -p"$2" -N -B -e "$3"
}
tcp_login() { [ "$(tcp_sql "$1" "$2" 'select 1')" = 1 ]; }
no_database() { [ -z "$(db_admin -N -e "SHOW DATABASES LIKE '$1'")" ]; }
no_account_like() { [ "$(db_admin -N -e "SELECT COUNT(*) FROM mysql.user WHERE user LIKE '$1'")" = 0 ]; }
sql_is_null() { [ "$(tcp_sql "$1" "$2" "$3")" = NULL ]; }
mode_is() { [ "$(stat -c %a "$2")" = "$1" ]; }
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

# --- hostile account values reach the server as data -------------------------------------------
db_admin -e "DROP DATABASE IF EXISTS injected_probe"
hostile=(
    "x\\'; CREATE DATABASE injected_probe; -- "
    'ab\cd'
    "it's \\\\ \" \` \$(touch $WORK/ran) ; -- # %_ 口令"
)
for pwd in "${hostile[@]}"; do
    check "account step takes the password [$pwd]" db_account korvane_probe "$pwd"
    check "the account logs in with exactly [$pwd]" tcp_login korvane_probe "$pwd"
done
refute "ab\\cd does not turn into abcd" tcp_login korvane_probe abcd
check "no statement ran from a password" no_database injected_probe
check "no command ran from a password" test ! -e "$WORK/ran"
refute "an account name with quotes is refused" db_account "x'@'%'; CREATE DATABASE injected_probe; -- " pw
refute "an account name with a backslash is refused" db_account 'ab\cd' pw
refute "a password with a line break is refused" db_account korvane_probe $'one\ntwo'
refute "an empty password is refused" db_account korvane_probe ''
check "no account came from a refused name" no_account_like 'x%'
check "still no injected database" no_database injected_probe
db_admin -e "DROP USER IF EXISTS 'korvane_probe'@'127.0.0.1'"

# --- the client's account can reach rows of zeverave, nothing else -------------------------------
uid="$KORVANE_TEST_UID" pwd="$KORVANE_TEST_PWD"
check "the client account reads rows" tcp_sql "$uid" "$pwd" "select count(*) from zeverave.tb_lang"
check "the client account cannot read a file" sql_is_null "$uid" "$pwd" "select load_file('/etc/passwd')"
refute "the client account cannot write a file" tcp_sql "$uid" "$pwd" \
    "select 1 into outfile '$WORK/outfile'"
for db in probe_db test test_probe; do
    refute "the client account cannot create the database $db" tcp_sql "$uid" "$pwd" \
        "create database $db"
done
refute "the client account cannot create a table" tcp_sql "$uid" "$pwd" \
    "create table zeverave.probe_table(x int)"
refute "the client account cannot alter a table" tcp_sql "$uid" "$pwd" \
    "alter table zeverave.tb_lang add probe int"
refute "the client account cannot drop a table" tcp_sql "$uid" "$pwd" "drop table zeverave.tb_lang"
refute "the client account cannot grant" tcp_sql "$uid" "$pwd" \
    "grant select on zeverave.* to 'korvane_probe'@'127.0.0.1'"
# shellcheck disable=SC2016 # the backquotes are the server's, in the text it shows
check "the program account holds exactly its privileges" test \
    "$(tcp_sql "$uid" "$pwd" 'show grants' | grep -c 'ON `zeverave`.\* TO')" = 1 -a \
    -n "$(tcp_sql "$uid" "$pwd" 'show grants' | grep -F 'GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON `zeverave`.* TO')"
refute "root has no way in over TCP without a password" tcp_login root ''

# --- the workstations' start-up account reads what the login needs, nothing else ----------------
start_pwd="$(random_password 20)"
check "the start-up account is made" db_account korvane_probe_start "$start_pwd"
start_sql() { tcp_sql korvane_probe_start "$start_pwd" "$1"; }
check "before sign-in the texts can be read" start_sql "select count(*) from zeverave.tb_lang"
check "before sign-in the time limit can be read" start_sql "select chgErrDays from zeverave.tb_role"
check "before sign-in the login lookup can be read" start_sql \
    "select user_id, user_name, db_account from zeverave.v_login_user"
for probe in "select pwd from zeverave.tb_user" "select count(*) from zeverave.tb_store" \
    "select count(*) from zeverave.tb_part" "select count(*) from zeverave.tb_commit_token" \
    "update zeverave.tb_lang set eng=eng" "insert into zeverave.tb_role values (9, 1)" \
    "call zeverave.korvane_set_password('admin', 'x')" \
    "select count(*) from information_schema.processlist where id <> connection_id()"; do
    if [[ "$probe" == select\ count\(\*\)\ from\ information_schema* ]]; then
        check "the start-up account sees no other session" test "$(start_sql "$probe")" = 0
    else
        refute "the start-up account cannot: $probe" start_sql "$probe"
    fi
done
db_admin -e "DROP USER IF EXISTS 'korvane_probe_start'@'127.0.0.1'"

# --- Config.ini: created 0600, a generated password that survives a second run ------------------
config="$WORK/Config.ini"
ensure_client_config "$config" 2>/dev/null
check "Config.ini is created 0600" mode_is 600 "$config"
check "Config.ini names the client's own account" test "$CLIENT_UID" = korvane_client
check "Config.ini holds a generated password" test "${#CLIENT_PWD}" -ge 20
first_pwd="$CLIENT_PWD"
chmod 644 "$config"
ensure_client_config "$config" 2>/dev/null
check "a second run keeps the password" test "$CLIENT_PWD" = "$first_pwd"
check "a second run makes the file 0600 again" mode_is 600 "$config"
check "the account step accepts the generated values" db_account "$CLIENT_UID" "$CLIENT_PWD"
check "a second account step keeps them working" db_account "$CLIENT_UID" "$CLIENT_PWD"
check "the client logs in with what Config.ini holds" tcp_login \
    "$(ini_value "$config" ServerInfo uid)" "$(ini_value "$config" ServerInfo pwd)"
db_admin -e "DROP USER IF EXISTS 'korvane_client'@'127.0.0.1'"
printf '[ServerInfo]\r\n  PWD = "ab\\cd" \r\n[Other]\r\npwd=no\r\n' >"$config"
check "values are read as the client reads them" test "$(ini_value "$config" serverinfo pwd)" = 'ab\cd'
check "the sample ships no password" test -z "$(ini_value "$PROJECT_DIR/config/Config.ini.sample" ServerInfo pwd)"

# --- what another user of the machine can reach -------------------------------------------------
check "the server's folder is 0700" mode_is 700 "$DB_DIR"
mkdir -p "$WORK/fresh/data/mysql" # an existing data folder: no server initialised here
db_init "$WORK/fresh" 1 >/dev/null 2>&1
check "a new server folder is made 0700" mode_is 700 "$WORK/fresh"
if [ "$(id -u)" -eq 0 ]; then
    ensure_client_config "$config" 2>/dev/null
    refute "another user cannot read Config.ini" as_nobody cat "$config"
    refute "another user cannot reach the socket as root" as_nobody mariadb --no-defaults \
        --socket="$KORVANE_TEST_SOCKET" -uroot -e 'select 1'
    check "the owner reaches the socket" db_admin -e 'select 1'
    # Even with the folder open, the server takes root over the socket from root alone.
    chmod 755 "$DB_DIR"
    refute "root's socket login needs the operating-system root" as_nobody mariadb --no-defaults \
        --socket="$KORVANE_TEST_SOCKET" -uroot -e 'select 1'
    chmod 700 "$DB_DIR"
else
    echo "skipped: the checks as another user need root"
fi

# --- a server set up by an earlier version (root without a password) ----------------------------
mkdir -p "$OLD_DIR"
db_init "$OLD_DIR" $((PORT + 90)) 64M >/dev/null 2>&1
rm -rf "$OLD_DIR/data"
mariadb-install-db --no-defaults --datadir="$OLD_DIR/data" --user="$(id -un)" \
    --auth-root-authentication-method=normal >/dev/null 2>&1
chmod 755 "$OLD_DIR"
(DB_DIR="" db_start "$OLD_DIR" >/dev/null 2>&1)
check "the set-up started the old server and secured it" env DB_DIR="$OLD_DIR" \
    bash -c "source '$PROJECT_DIR/scripts/lib.sh'; db_admin -e 'select 1'"
refute "the old server takes no root without a password over TCP" mariadb --no-defaults \
    --protocol=TCP -h127.0.0.1 -P$((PORT + 90)) -uroot -e 'select 1'
check "the old server's folder is 0700 now" mode_is 700 "$OLD_DIR"
# An old Config.ini names root with a password: that keeps working until the move.
old_root_login() {
    mariadb --no-defaults --protocol=TCP -h127.0.0.1 -P$((PORT + 90)) -uroot -pOld-Pw1 -e 'select 1'
}
(
    DB_DIR="$OLD_DIR"
    db_admin -e "CREATE USER 'root'@'127.0.0.1' IDENTIFIED BY 'Old-Pw1';
        GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION"
    db_secure_admin >/dev/null 2>&1
)
check "root named by an old Config.ini keeps working" old_root_login
(DB_DIR="$OLD_DIR" drop_tcp_root)
refute "after the move root has no way in over TCP" old_root_login
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$OLD_DIR"
    refute "another user gets no root over the old server's socket" as_nobody mariadb \
        --no-defaults --socket="$OLD_DIR/mysql.sock" -uroot -e 'select 1'
    chmod 700 "$OLD_DIR"
fi

# --- a database brought from another server without its accounts ------------------------------
db_admin zeverave -e "CALL korvane_set_password('admin', 'moved-pw')"
admin_account=$(db_admin -N zeverave -e "SELECT db_account FROM tb_user WHERE user_id='admin'")
db_admin -e "DROP USER '$admin_account'@'%'"
moved=$(migrate_user_accounts 2>&1)
new_pwd=$(sed -n "s/.*user 'admin' gets the password '\([A-Za-z0-9]*\)'.*/\1/p" <<<"$moved")
check "the set-up gives a user whose account is missing a password, printed once" test -n "$new_pwd"
check "and his account again, under the name the database holds" tcp_login "$admin_account" "${new_pwd,,}"
check "with his role" test "$(db_admin -N -e "SELECT count(*) FROM mysql.roles_mapping
    WHERE User='$admin_account' AND Role='korvane_admin'")" = 1
check "a second run leaves him alone" test -z "$(migrate_user_accounts 2>&1 | grep "'admin'")"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
