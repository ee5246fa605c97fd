#!/usr/bin/env bash
# What each role's own account may do when a clerk bypasses the client: every user signs in to the
# server as himself, so with nothing but the command-line client and his own password he tries the
# attacks below, with his role taken up as the client takes it up. The server must refuse each one
# the role's menus would not allow, and the books must be unchanged afterwards.
set -uo pipefail
# shellcheck source=../../scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

DB_DIR="$(dirname "$KORVANE_TEST_SOCKET")"
PORT="$KORVANE_TEST_PORT"

# A fresh database with the demo's parts and ledger, and one user per role with an account.
db_admin -e "DROP DATABASE IF EXISTS zeverave; CREATE DATABASE zeverave CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
db_migrate
db_admin zeverave <"$PROJECT_DIR/db/demo.sql"
db_admin zeverave -e "INSERT INTO tb_store_old (id, part_no, staff, actions, min_qty, balance, deldate, whodelete)
    VALUES (1, 'OLD-1', 'liqiang', 1, 5, 5, now(), 'admin');
    INSERT INTO tb_commit_token (token, created) VALUES (repeat('a', 32), now())"
declare -A user_of=([guest]=zhaomin [normal]=liqiang [manager]=chenjie [admin]=admin)
declare -A account_of
for role in guest normal manager admin; do
    # Passwords in lower case are what the client sends for them.
    db_admin zeverave -e "CALL korvane_set_password('${user_of[$role]}', 'pw-$role')"
    account_of[$role]=$(db_admin -N zeverave -e "SELECT db_account FROM tb_user WHERE user_id='${user_of[$role]}'")
done

# as ROLE SQL: one statement on the role's own account, with its role taken up.
as() {
    local role="$1"
    mariadb --no-defaults --protocol=TCP -h127.0.0.1 -P"$PORT" -u"${account_of[$role]}" \
        -p"pw-$role" --local-infile=1 -N -B zeverave -e "SET ROLE korvane_$role; $2"
}
books() {
    db_admin -N zeverave -e "CHECKSUM TABLE tb_user, tb_store, tb_part, tb_exchg, tb_role, tb_lang,
        tb_store_old, tb_part_old, tb_commit_token, tb_part_in_sums, tb_audit" | md5sum
}

check "a Guest signs in as himself, checked by ed25519" test \
    "$(db_admin -N -e "SELECT plugin FROM mysql.user WHERE user='${account_of[guest]}'")" = ed25519
refute "a wrong password is refused" mariadb --no-defaults --protocol=TCP -h127.0.0.1 -P"$PORT" \
    -u"${account_of[guest]}" -pwrong -e 'select 1'
refute "no password material is stored in tb_user" test \
    "$(db_admin -N zeverave -e "SELECT count(*) FROM tb_user WHERE pwd IS NOT NULL AND db_account IS NOT NULL")" != 0
infile=$(mktemp /tmp/korvane-roles.XXXXXX)
printf 'x\n' >"$infile"

# A posting of today, which a Normal clerk may correct.
recent=$(db_admin -N zeverave -e "SELECT max(id) FROM tb_store WHERE actions=1")
db_admin zeverave -e "UPDATE tb_store SET t_date=now() WHERE id=$recent"
before=$(books)
# A session of someone else for the process-list and KILL attempts.
db_admin -e "SELECT sleep(20)" >/dev/null 2>&1 &
sleeper=$!
sleep 0.5
other_id=$(db_admin -N -e "SELECT id FROM information_schema.processlist WHERE info LIKE 'SELECT sleep(20)%' LIMIT 1")

for role in guest normal manager admin; do
    me="${user_of[$role]}"
    # What no role may do.
    for attack in \
        "UPDATE tb_user SET role=1 WHERE user_id='$me'" \
        "UPDATE tb_user SET pwd='x' WHERE user_id='admin'" \
        "INSERT INTO tb_user (user_id, user_name, status, role) VALUES ('evil', 'evil', 'Y', 1)" \
        "DELETE FROM tb_user" \
        "SELECT pwd FROM tb_user" \
        "SELECT count(*) FROM v_login_user" \
        "UPDATE tb_lang SET chs='x'" \
        "DELETE FROM tb_store_old" \
        "UPDATE tb_store_old SET min_qty=0" \
        "DELETE FROM tb_part_old" \
        "DELETE FROM tb_commit_token" \
        "UPDATE tb_commit_token SET created=now()" \
        "SELECT count(*) FROM tb_commit_token" \
        "DELETE FROM v_my_commit_token" \
        "CREATE USER 'root'@'%' IDENTIFIED BY 'x'" \
        "CREATE USER 'evil'@'%'" \
        "GRANT korvane_admin TO CURRENT_USER" \
        "GRANT ALL ON zeverave.* TO CURRENT_USER" \
        "CALL korvane_set_password('admin', 'x')" \
        "CALL korvane_sync_account('admin')" \
        "CALL korvane_run('DROP USER root@localhost')" \
        "INSERT INTO tb_audit (at, account, session_id, tbl, op, row_key) VALUES (now(), 'x', 0, 'x', 'I', 'x')" \
        "UPDATE tb_audit SET account='x'" \
        "DELETE FROM tb_audit" \
        "DROP TABLE tb_lang" \
        "ALTER TABLE tb_store ADD COLUMN evil INT" \
        "KILL $other_id" \
        "FLUSH TABLES" \
        "LOAD DATA LOCAL INFILE '$infile' INTO TABLE tb_store (part_no)"; do
        refute "$role may not: $attack" as "$role" "$attack"
    done
    if [ "$role" != guest ]; then
        check "$role sees no other account's unit-of-work token" test \
            "$(as "$role" "SELECT count(*) FROM v_my_commit_token")" = 0
    fi
    check "$role lists the active users for the windows' user lists" test \
        "$(as "$role" "SELECT count(*) > 0 FROM v_active_user")" = 1
    check "$role reads no server file" test "$(as "$role" "SELECT load_file('/etc/passwd') IS NULL")" = 1
    check "$role sees no other session" test \
        "$(as "$role" "SELECT count(*) FROM information_schema.processlist WHERE id=$other_id")" = 0
    # What the lower roles may not do.
    if [ "$role" != admin ]; then
        for attack in "SET ROLE korvane_admin" \
            "DELETE FROM tb_ledger_check" "DELETE FROM tb_part_in_sums" "SELECT count(*) FROM tb_audit" "SELECT count(*) FROM v_audit" \
            "CALL korvane_delete_user('zhaomin', @o)"; do
            refute "$role may not: $attack" as "$role" "$attack"
        done
    fi
    if [ "$role" = guest ] || [ "$role" = normal ]; then
        for attack in "UPDATE tb_exchg SET rate=rate*2" "INSERT INTO tb_exchg (id, cur_name, rate) VALUES (99, 'x', 1)" \
            "UPDATE tb_role SET chgErrDays=30000" \
            "SELECT count(*) FROM v_user_list"; do
            refute "$role may not: $attack" as "$role" "$attack"
        done
        check "$role's role routine is refused by the server" test \
            "$(as "$role" "CALL korvane_set_role('$me', 0, @o); SELECT @o" 2>/dev/null || echo refused)" != 0
    fi
    if [ "$role" = guest ]; then
        for attack in "UPDATE tb_store SET balance=balance+100" \
            "INSERT INTO tb_store (part_no, actions, min_qty, balance) VALUES ('BRG-6204ZZ', 1, 5, 5)" \
            "DELETE FROM tb_store" "UPDATE tb_part SET safety_num=0" "DELETE FROM tb_part" \
            "INSERT INTO tb_commit_token (token, created) VALUES (repeat('b', 32), now())" \
            "CALL korvane_change_user('$me', '$me', 'x', '', 'abc', @o)" \
            "CALL korvane_reopen_trigger_tables()"; do
            refute "guest may not: $attack" as guest "$attack"
        done
    fi
    if [ "$role" = normal ]; then
        # Rows added past the program: each breaks one of the program's rules for his rows.
        row="INSERT INTO tb_store (part_no, t_date, staff, actions, min_qty, balance, filler, fill_date, isbalance)"
        last=$(db_admin -N zeverave -e "SELECT balance FROM tb_store WHERE part_no='BRG-6204ZZ' AND isbalance='Y'")
        unmark="UPDATE tb_store SET isbalance='N' WHERE part_no='BRG-6204ZZ' AND isbalance='Y';"
        for attack in \
            "$unmark $row VALUES ('BRG-6204ZZ', now(), 'admin', 1, 5, $((last + 5)), 'admin', now(), 'Y')" \
            "$unmark $row VALUES ('BRG-6204ZZ', now(), '$me', 1, 5, $((last + 50)), '$me', now(), 'Y')" \
            "$row VALUES ('BRG-6204ZZ', now(), '$me', 1, 5, $((last + 5)), '$me', now(), 'Y')" \
            "$unmark $row VALUES ('BRG-6204ZZ', '2020-01-01', '$me', 1, 5, $((last + 5)), '$me', now(), 'Y')" \
            "$unmark $row VALUES ('BRG-6204ZZ', now(), '$me', 4, 5, $((last + 5)), '$me', now(), 'Y')" \
            "$unmark $row VALUES ('BRG-6204ZZ', now(), '$me', 2, $((last + 1)), -1, '$me', now(), 'Y')" \
            "SET timestamp=UNIX_TIMESTAMP('2020-01-01'); $unmark $row VALUES ('BRG-6204ZZ', now(), '$me', 1, 5, $((last + 5)), '$me', now(), 'Y')"; do
            refute "normal may not: $attack" as normal "START TRANSACTION; $attack; COMMIT"
        done
        # Changes to rows already there: only a correction's columns, within his time limit,
        # never an adjustment, never a re-valuation.
        for attack in \
            "UPDATE tb_store SET staff='admin' WHERE id=$recent" \
            "UPDATE tb_store SET part_no='OLD-1' WHERE id=$recent" \
            "UPDATE tb_store SET min_qty=min_qty+1 WHERE id=24" \
            "DELETE FROM tb_store WHERE id=24" \
            "UPDATE tb_store SET min_qty=min_qty+1 WHERE id=181" \
            "DELETE FROM tb_store WHERE id=181" \
            "SET timestamp=(SELECT UNIX_TIMESTAMP(t_date) FROM tb_store WHERE id=24); UPDATE tb_store SET min_qty=min_qty+1 WHERE id=24" \
            "UPDATE tb_store SET dis_local_money=1 WHERE id=$recent" \
            "DELETE FROM tb_store WHERE part_no='BRG-6204ZZ'"; do
            refute "normal may not: $attack" as normal "$attack"
        done
    fi
    if [ "$role" = manager ]; then
        check "a Manager may not make a Manager" test \
            "$(as manager "CALL korvane_set_role('liqiang', 1, @o); SELECT @o")" = 9
        check "a Manager may not change an Admin" test \
            "$(as manager "CALL korvane_set_role('admin', 3, @o); SELECT @o")" = 1
    fi
done
kill "$sleeper" 2>/dev/null
wait "$sleeper" 2>/dev/null
check "the books are unchanged after every refused attempt" test "$(books)" = "$before"

# What the roles may do is written down by the server, with the account that did it.
audit_count() {
    db_admin -N zeverave -e "SELECT count(*) FROM tb_audit WHERE account LIKE '${account_of[$1]}@%' AND $2"
}
part=BRG-6204ZZ
last=$(db_admin -N zeverave -e "SELECT balance FROM tb_store WHERE part_no='$part' AND isbalance='Y'")
check "a Normal clerk posts a stock-in past the client, by the program's rules" as normal \
    "START TRANSACTION; UPDATE tb_store SET isbalance='N' WHERE part_no='$part' AND isbalance='Y';
     INSERT INTO tb_store (part_no, t_date, staff, actions, min_qty, balance, filler, fill_date, isbalance)
     VALUES ('$part', now(), 'liqiang', 1, 5, $((last + 5)), 'liqiang', now(), 'Y'); COMMIT"
posted=$(db_admin -N zeverave -e "SELECT max(id) FROM tb_store WHERE part_no='$part'")
check "and corrects it, re-chaining the balance, with his session's clock set a year back" as normal \
    "SET timestamp=UNIX_TIMESTAMP(NOW() - INTERVAL 1 YEAR); START TRANSACTION; UPDATE tb_store SET min_qty=7 WHERE id=$posted;
     UPDATE tb_store SET balance=balance+2 WHERE part_no='$part' AND id>=$posted; COMMIT"
check "the audit holds his posting" test "$(audit_count normal "tbl='tb_store' AND op='I' AND row_key='$posted'")" = 1
check "his correction with its old and new quantity" test \
    "$(audit_count normal "tbl='tb_store' AND op='U' AND row_key='$posted' AND JSON_VALUE(old_row, '\$.min_qty')=5 AND JSON_VALUE(new_row, '\$.min_qty')=7")" = 1
check "at the server's own time" test \
    "$(audit_count normal "tbl='tb_store' AND op='U' AND row_key='$posted' AND at > NOW() - INTERVAL 1 HOUR")" = 1
check "the current mark he moved and his re-chain, a line each" test \
    "$(audit_count normal "tbl='tb_store' AND op='S' AND row_key='$part'")" = 2
rows=$(db_admin -N zeverave -e "SELECT count(*) FROM tb_store WHERE part_no='$part'")
check "an Admin re-chains the part's $rows rows there and back" as admin \
    "UPDATE tb_store SET balance=balance+1 WHERE part_no='$part'; UPDATE tb_store SET balance=balance-1 WHERE part_no='$part'"
check "which the audit holds as one line a statement" test \
    "$(audit_count admin "tbl='tb_store' AND op='S' AND row_key='$part'")" = 2
check "an Admin sets the correction time limit" as admin "UPDATE tb_role SET chgErrDays=5 WHERE role_id=3"
check "which the audit holds with the old and new limit" test \
    "$(audit_count admin "tbl='tb_role' AND op='U' AND JSON_VALUE(old_row, '\$.chgErrDays')=3 AND JSON_VALUE(new_row, '\$.chgErrDays')=5")" = 1
check "a Manager sets it too, as his menu offers" as manager "UPDATE tb_role SET chgErrDays=4 WHERE role_id=3"
check "with his line in the audit" test \
    "$(audit_count manager "tbl='tb_role' AND op='U' AND JSON_VALUE(new_row, '\$.chgErrDays')=4")" = 1
refute "but only the limit" as manager "UPDATE tb_role SET role_id=9 WHERE role_id=4"
check "an Admin reads the audit" test "$(as admin "SELECT count(*) > 0 FROM tb_audit")" = 1

# What the roles may do, through the server's own routines.
check "an Admin makes a Guest a Normal clerk" test \
    "$(as admin "CALL korvane_set_role('zhaomin', 2, @o); SELECT @o")" = 0
check "the Guest's account now holds the Normal role" test \
    "$(db_admin -N -e "SELECT count(*) FROM mysql.roles_mapping WHERE user='${account_of[guest]}' AND role='korvane_normal'")" = 1
check "an Admin disables him, which locks his account" test \
    "$(as admin "CALL korvane_set_role('zhaomin', 4, @o); SELECT @o")" = 0
refute "a disabled user's account cannot sign in" mariadb --no-defaults --protocol=TCP \
    -h127.0.0.1 -P"$PORT" -u"${account_of[guest]}" -ppw-guest -e 'select 1'

# A hung or hostile workstation cannot take every connection.
for _ in $(seq 1 10); do
    as admin "SELECT sleep(4)" >/dev/null 2>&1 &
done
sleep 1
refute "an account holds at most 10 connections" as admin "SELECT 1"
wait
check "the others still sign in meanwhile" as manager "SELECT 1"

rm -f "$infile"
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
