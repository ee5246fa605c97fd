#!/usr/bin/env bash
# scripts/store-server run with --private, checked against the server it sets up: TCP only with
# TLS, the workstation files verify the server through the mariadb client and ODBC, the start-up
# account's reach, and what a second run, a new password and a new address keep or change.
set -uo pipefail
# shellcheck source=../../scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# Clear of the test server's port and the cluster's block.
PORT=$((${KORVANE_TEST_PORT:-13307} + 50))
WORK="$(mktemp -d /tmp/korvane-store-server-test.XXXXXX)"
SRV="$WORK/server" OUT="$WORK/workstation"
DB_DIR="$SRV"
unset DB_SOCKET
cleanup() {
    db_stop "$SRV"
    rm -rf "$WORK"
}
trap cleanup EXIT

store_server() {
    KORVANE_ADMIN_PASSWORD=First-Admin1 "$PROJECT_DIR/scripts/store-server" --private "$SRV" \
        --port "$PORT" --buffer-pool 64M --workstation-ca "$OUT/ca.pem" "$@" </dev/null
}
# run_logged DESCRIPTION ARGS...: a run that must succeed; its output is shown when it does not.
run_logged() {
    local what="$1"
    shift
    if store_server "$@" >"$WORK/run.log" 2>&1; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        cat "$WORK/run.log"
        failures=$((failures + 1))
    fi
}
# tls_sql HOST CA UID PWD SQL: TCP with TLS, the server's certificate checked against CA and HOST.
tls_sql() {
    mariadb --no-defaults --protocol=TCP -h"$1" -P"$PORT" --ssl-ca="$2" --ssl-verify-server-cert \
        -u"$3" -p"$4" -N -B -e "$5"
}
plain_sql() { # plain_sql HOST UID PWD SQL: TCP without TLS
    mariadb --no-defaults --protocol=TCP -h"$1" -P"$PORT" --skip-ssl -u"$2" -p"$3" -N -B -e "$4"
}
odbc_sql() { # odbc_sql FOLDER UID PWD SQL: through the data source zuvado of FOLDER's odbc.ini
    printf '%s\n' "$4" | ODBCSYSINI="$1" ODBCINI="$1/odbc.ini" isql -b -d, zuvado "$2" "$3"
}
config_value() { ini_value "$OUT/Config.ini" ServerInfo "$1"; }
fingerprint() { openssl x509 -in "$1" -noout -fingerprint -sha256; }
mode_is() { [ "$(stat -c %a "$2")" = "$1" ]; }

# --- what is refused before anything is made ----------------------------------------------------
bad_options=(
    "--address 0.0.0.0"
    "--address 192.168.1.10"
    "--address 127.0.0.1;touch"
    "--port 70000"
    "--port 13x"
    "--clients 10.0.0.%'"
    "--workstation-ca relative/ca.pem"
    "--buffer-pool lots"
    "--no-such-option"
)
for options in "${bad_options[@]}"; do
    read -ra words <<<"$options"
    refute "refused: $options" store_server --out "$OUT" "${words[@]}"
done
mkdir -p "$WORK/busy"
touch "$WORK/busy/notes.txt"
chmod 755 "$WORK/busy"
refute "refused: an --out folder holding other files" store_server --out "$WORK/busy"
check "that folder keeps its mode" mode_is 755 "$WORK/busy"
check "nothing was set up by a refused run" test ! -e "$SRV" -a ! -e "$OUT"

# --- first run -----------------------------------------------------------------------------------
run_logged "the first run sets up server, database and workstation files" --out "$OUT"
uid="$(config_value uid)" pwd="$(config_value pwd)"

# The service's settings are db_init's, apart from the private server's own paths and sizes.
while IFS= read -r line; do
    case "${line%%=*}" in
    datadir | socket | pid-file | log-error | tmpdir | user | port | bind-address | innodb_buffer_pool_size) ;;
    *) check "the store server's settings carry [$line]" grep -qxF "$line" "$SRV/60-korvane.cnf" ;;
    esac
done < <(grep -E '^[a-z]' "$SRV/my.cnf")

check "the workstation folder is 0700" mode_is 700 "$OUT"
check "Config.ini is 0600" mode_is 600 "$OUT/Config.ini"
check "Config.ini names the start-up account" test "$uid" = korvane_client -a "${#pwd}" -ge 20
check "Config.ini names the server and the data source" \
    test "$(config_value serverName)" = 127.0.0.1 -a "$(config_value dsn)" = zuvado
check "ca.pem is the server's certificate authority" cmp "$OUT/ca.pem" "$SRV/tls/ca.pem"
check "ca.pem is a CA certificate" bash -c \
    "openssl x509 -in '$OUT/ca.pem' -noout -ext basicConstraints | grep -q 'CA:TRUE'"
refute "no private key reaches the workstation folder" grep -rq 'PRIVATE KEY' "$OUT"
check "the keys are readable by the server's user only" \
    test "$(stat -c %a "$SRV/tls/server-key.pem" "$SRV/tls/ca-key.pem")" = $'600\n600'

# --- TLS on every TCP login, verified against the written ca.pem --------------------------------
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$WORK/wrong-key.pem" -out "$WORK/wrong-ca.pem" \
    >/dev/null 2>&1
check "the start-up account logs in with TLS, verifying the server" \
    tls_sql 127.0.0.1 "$OUT/ca.pem" "$uid" "$pwd" 'select 1'
refute "the start-up account is refused without TLS" plain_sql 127.0.0.1 "$uid" "$pwd" 'select 1'
refute "a login verifying against another CA fails" \
    tls_sql 127.0.0.1 "$WORK/wrong-ca.pem" "$uid" "$pwd" 'select 1'
refute "a login by a name the certificate does not hold fails" \
    tls_sql localhost "$OUT/ca.pem" "$uid" "$pwd" 'select 1'
check "the data source of odbc.ini logs in with TLS" bash -c \
    "$(declare -f odbc_sql); odbc_sql '$OUT' '$uid' '$pwd' \"show status like 'Ssl_version'\" | grep -q TLSv1"
mkdir -p "$WORK/wrong-ws"
cp "$OUT/odbcinst.ini" "$WORK/wrong-ws/"
sed "s|^SSLCA=.*|SSLCA=$WORK/wrong-ca.pem|" "$OUT/odbc.ini" >"$WORK/wrong-ws/odbc.ini"
refute "the data source verifying against another CA fails" \
    odbc_sql "$WORK/wrong-ws" "$uid" "$pwd" 'select 1'
sed "s|^SERVER=.*|SERVER=localhost|" "$OUT/odbc.ini" >"$WORK/wrong-ws/odbc.ini"
refute "the data source refuses a server reached by a name its certificate does not hold" \
    odbc_sql "$WORK/wrong-ws" "$uid" "$pwd" 'select 1'

# --- the start-up account reads what the login needs, nothing else --------------------------------
check "the start-up account reads the login lookup" tls_sql 127.0.0.1 "$OUT/ca.pem" "$uid" "$pwd" \
    'select user_id, db_account from zeverave.v_login_user'
for probe in "select pwd from zeverave.tb_user" "select count(*) from zeverave.tb_store" \
    "update zeverave.tb_lang set eng=eng" "insert into zeverave.tb_role values (9, 1)" \
    "call zeverave.korvane_set_password('admin', 'x')" "create database probe_db"; do
    refute "the start-up account cannot: $probe" tls_sql 127.0.0.1 "$OUT/ca.pem" "$uid" "$pwd" "$probe"
done

# --- a user's own account, made by the account routines, also needs TLS --------------------------
set_user_password admin 'Store-Pw1' >/dev/null
admin_account="$(db_admin -N zeverave -e "select db_account from tb_user where user_id='admin'")"
admin_pwd="$(printf 'Store-Pw1\n' | "$BUILD_DIR/korvane_accountpwd")"
check "a user's account signs in with TLS" \
    tls_sql 127.0.0.1 "$OUT/ca.pem" "$admin_account" "$admin_pwd" 'select 1'
refute "a user's account is refused without TLS" \
    plain_sql 127.0.0.1 "$admin_account" "$admin_pwd" 'select 1'

# --- a second run keeps certificates, passwords and the database ---------------------------------
ca_print="$(fingerprint "$SRV/tls/ca.pem")" server_print="$(fingerprint "$SRV/tls/server-cert.pem")"
run_logged "a second run succeeds" --out "$OUT"
check "it keeps the certificate authority" test "$(fingerprint "$SRV/tls/ca.pem")" = "$ca_print"
check "it keeps the server's certificate" \
    test "$(fingerprint "$SRV/tls/server-cert.pem")" = "$server_print"
check "it keeps the start-up account's password" test "$(config_value pwd)" = "$pwd"
check "the start-up account still logs in" tls_sql 127.0.0.1 "$OUT/ca.pem" "$uid" "$pwd" 'select 1'
check "it keeps the database and the user's password" \
    tls_sql 127.0.0.1 "$OUT/ca.pem" "$admin_account" "$admin_pwd" 'select 1'

refute "a run without the earlier Config.ini is refused" store_server --out "$WORK/elsewhere"
check "and leaves the start-up account's password alone" \
    tls_sql 127.0.0.1 "$OUT/ca.pem" "$uid" "$pwd" 'select 1'

run_logged "--new-password succeeds" --out "$OUT" --new-password
new_pwd="$(config_value pwd)"
check "--new-password writes another password" test -n "$new_pwd" -a "$new_pwd" != "$pwd"
check "the new password logs in" tls_sql 127.0.0.1 "$OUT/ca.pem" "$uid" "$new_pwd" 'select 1'
refute "the old password no longer does" tls_sql 127.0.0.1 "$OUT/ca.pem" "$uid" "$pwd" 'select 1'

# --- moving to another address and narrowing the start-up account's hosts ----------------------
run_logged "a run with a new address succeeds" --out "$OUT" --address 127.0.0.2 --clients '127.0.0.%'
check "the certificate authority stays" test "$(fingerprint "$SRV/tls/ca.pem")" = "$ca_print"
check "the server gets a certificate for the new address" \
    test "$(fingerprint "$SRV/tls/server-cert.pem")" != "$server_print"
check "Config.ini names the new address" test "$(config_value serverName)" = 127.0.0.2
check "the data source reaches the server at the new address, verified" bash -c \
    "$(declare -f odbc_sql); odbc_sql '$OUT' '$uid' '$new_pwd' 'select @@bind_address' | grep -qx 127.0.0.2"
check "the start-up account is left for the new hosts only" \
    test "$(db_admin -N -e "select host from mysql.global_priv where user='korvane_client'")" = '127.0.0.%'

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
