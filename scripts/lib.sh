# Shared set-up steps of scripts/run, scripts/test and scripts/bench. Source it; do not run it.
# shellcheck shell=bash

PROJECT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${KORVANE_BUILD_DIR:-$PROJECT_DIR/build}"
# Paths inside the project count as relative for the compiler cache, so clones share its entries.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PROJECT_DIR}"

PACKAGES=(build-essential cmake pkg-config git
    qt6-base-dev qt6-base-dev-tools libgl-dev
    mariadb-server mariadb-client odbc-mariadb unixodbc unixodbc-dev
    libxlsxwriter-dev libgtest-dev
    fonts-noto-cjk poppler-utils unzip locales qt6-translations-l10n
    clang-format clang-tidy shellcheck galera-4 rsync ccache openssl)

galera_installed() {
    dpkg-query -W -f='${Status}' galera-4 2>/dev/null | grep -q 'install ok installed'
}

log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        log "installing Debian packages: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
    # The tests switch to a decimal-comma locale to show that numbers do not follow the workstation.
    if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
        log "generating the de_DE.UTF-8 locale"
        if grep -qE '^#? *de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
            as_root sed -i -E 's/^# *(de_DE\.UTF-8 UTF-8)/\1/' /etc/locale.gen
        else
            echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
        fi
        as_root locale-gen --keep-existing >/dev/null
    fi
}

# build_project [TYPE] [client|bench|all] [cmake options...]: "client" builds only what running
# the client needs, "bench" only the benchmarks; "all" (the default) the client, tests and
# benchmarks. Shows one progress line (percent, time so far, rough time left) instead of the
# compiler's steps; warnings and errors reach the screen as they come.
build_project() {
    local type="${1:-RelWithDebInfo}" what="${2:-all}" tests=ON target=() label
    shift $(($# > 2 ? 2 : $#))
    case "$what" in
    client) tests=OFF label='client' ;;
    bench) target=(--target korvane_bench) label='benchmarks' ;;
    *) label='client, tests and benchmarks' ;;
    esac
    log "configuring the build ($type) in $BUILD_DIR"
    cmake -S "$PROJECT_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="$type" \
        -DKORVANE_BUILD_TESTS="$tests" "$@" >/dev/null
    log "building ($label): a first build takes 10 to 40 minutes on a two-core machine"
    cmake --build "$BUILD_DIR" -j "$(nproc)" "${target[@]}" -- --no-print-directory 2>&1 |
        build_progress
}

# Turns the build's step lines ("[ 42%] Building …") into one progress line: rewritten in place on
# a terminal, a line every tenth otherwise (a log). Every other line (a warning, an error, make's
# word on what failed) is shown whole.
build_progress() {
    local tty=0
    [ -t 1 ] && tty=1
    awk -v tty="$tty" -v start="$(date +%s)" '
        function clock(s) { return sprintf("%dm%02ds", s / 60, s % 60) }
        function show(p,   now, spent, line) {
            "date +%s" | getline now
            close("date +%s")
            spent = now - start
            line = sprintf("    %3d%%  %s so far", p, clock(spent))
            if (p >= 5 && p < 100) line = line sprintf(", about %s left", clock(spent * (100 - p) / p))
            if (tty) printf "\r%-60s", line
            else if (p >= shown + 10 || p == 100) { print line; shown = p - p % 10 }
            fflush()
        }
        BEGIN { shown = -10; last = -1 }
        /^\[ *[0-9]+%\]/ {
            p = substr($0, 2, index($0, "%") - 2) + 0
            if (p != last) { last = p; show(p) }
            next
        }
        /^(Scanning dependencies|Consolidate compiler)/ { next }
        { if (tty && last >= 0) printf "\n"; print; fflush() }
        END { if (tty && last >= 0) printf "\n" }'
}

# Our C++ files, as git knows them (tracked and new, not ignored).
source_files() {
    git -C "$PROJECT_DIR" ls-files --cached --others --exclude-standard -- \
        'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
        'tools/*.cpp' 'tools/*.h' | sed "s|^|$PROJECT_DIR/|"
}

# Fails when a file differs from .clang-format (clang-format -i FILE fixes it).
check_format() {
    log "checking the format"
    source_files | xargs -r clang-format --dry-run --Werror
}

# Fails on any shellcheck finding in the set-up's scripts and the shell tests (each deliberate
# exception is a disable comment with its reason beside it).
check_shell() {
    log "checking the shell scripts"
    (cd "$PROJECT_DIR" && shellcheck -x -P SCRIPTDIR scripts/* tests/setup/*.sh)
}

# run_clang_tidy BUILD_DIR: .clang-tidy's checks over the program's sources; any finding fails.
run_clang_tidy() {
    log "running clang-tidy"
    git -C "$PROJECT_DIR" ls-files --cached --others --exclude-standard -- 'src/*.cpp' |
        sed "s|^|$PROJECT_DIR/|" |
        xargs -r -n 4 -P "$(nproc)" clang-tidy -p "$1" --quiet --warnings-as-errors='*' \
            2> >(grep -v -E '^[0-9]+ warnings? generated' >&2)
}

# --- private MariaDB server --------------------------------------------------------------------
# db_init DIR PORT [buffer-pool]: a data directory with our server settings (only once).
db_init() {
    local dir="$1" port="$2" pool="${3:-256M}"
    mkdir -p "$dir/tmp"
    # The socket lives here: other users of the machine get no way in.
    chmod 700 "$dir"
    cat >"$dir/my.cnf" <<CNF
[mariadbd]
datadir=$dir/data
socket=$dir/mysql.sock
pid-file=$dir/mariadbd.pid
log-error=$dir/mariadbd.err
# Large sorts and joins spill into named files here, not into the machine's shared /tmp, whose
# cleaning by others would break a running statement ("Error on delete of '/tmp/#sql-…'").
tmpdir=$dir/tmp
port=$port
bind-address=127.0.0.1
skip-name-resolve
user=$(id -un)
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
sql_mode=STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION
innodb_buffer_pool_size=$pool
innodb_stats_persistent=ON
tmp_table_size=256M
max_heap_table_size=256M
max_connections=200
# A session idle inside a transaction (a frozen workstation) is ended, its locks released; the
# server drops old commit tokens itself.
idle_transaction_timeout=30
event_scheduler=ON
# Users sign in with accounts of their own, checked by ed25519: no password crosses the link.
plugin_load_add=auth_ed25519
# No client may load its own files into tables.
local_infile=0
CNF
    if [ ! -d "$dir/data/mysql" ]; then
        log "initialising a private database server in $dir"
        # Administration only over the socket, only by the operating-system user running this
        # (unix_socket authentication: no password to keep or leak).
        mariadb-install-db --no-defaults --datadir="$dir/data" --user="$(id -un)" \
            --auth-root-authentication-method=socket --auth-root-socket-user="$(id -un)" \
            --skip-test-db >"$dir/install.log" 2>&1
    fi
}

# The server's administrator: the operating-system user that owns it, over the socket (the
# private server's in DB_DIR, or DB_SOCKET: a system service's, as scripts/store-server sets up).
DB_ADMIN_USER="$(id -un)"
db_admin() {
    mariadb --no-defaults --default-character-set=utf8mb4 --socket="${DB_SOCKET:-$DB_DIR/mysql.sock}" \
        -u"$DB_ADMIN_USER" "$@"
}

db_ping() {
    mariadb-admin --no-defaults --socket="$1/mysql.sock" -u"$DB_ADMIN_USER" ping >/dev/null 2>&1
}

db_start() {
    local dir="$1"
    DB_DIR="$dir"
    chmod 700 "$dir"
    if db_ping "$dir" || db_ping_old_root "$dir"; then
        db_secure_admin
        return 0
    fi
    log "starting the database server on 127.0.0.1:$(sed -n 's/^port=//p' "$dir/my.cnf")"
    mariadbd --defaults-file="$dir/my.cnf" >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
        { db_ping "$dir" || db_ping_old_root "$dir"; } && break
        sleep 0.2
    done
    if ! db_ping "$dir" && ! db_ping_old_root "$dir"; then
        tail -20 "$dir/mariadbd.err" >&2 || true
        echo "the database server did not start" >&2
        return 1
    fi
    db_secure_admin
}

# Servers set up by earlier versions let root in without a password.
db_ping_old_root() {
    mariadb-admin --no-defaults --socket="$1/mysql.sock" -uroot ping >/dev/null 2>&1
}

# Brings a server set up by an earlier version to socket-only administration: root and the owning
# user over the socket only, no root over TCP (unless Config.ini still names root: see
# drop_tcp_root), no anonymous accounts. Does nothing on a server already set up so.
db_secure_admin() {
    local me="$DB_ADMIN_USER"
    if ! db_admin -e 'select 1' >/dev/null 2>&1; then
        DB_ADMIN_USER=root
    fi
    if ! db_admin -N -e "SHOW CREATE USER 'root'@'localhost'" 2>/dev/null | grep -q unix_socket; then
        log "restricting the database server's administration to the user '$me' over its socket"
        local quser
        quser=$(sql_quote "$me") || { echo "unusable user name: $me" >&2; return 1; }
        db_admin <<SQL
CREATE USER IF NOT EXISTS $quser@'localhost' IDENTIFIED VIA unix_socket;
ALTER USER $quser@'localhost' IDENTIFIED VIA unix_socket;
GRANT ALL PRIVILEGES ON *.* TO $quser@'localhost' WITH GRANT OPTION;
ALTER USER 'root'@'localhost' IDENTIFIED VIA mysql_native_password USING 'invalid' OR unix_socket;
FLUSH PRIVILEGES;
SQL
    fi
    DB_ADMIN_USER="$me"
    # Root from any other host, root over TCP without a password, and anonymous accounts (they
    # would shadow named ones on local logins); root@127.0.0.1 with a password is the account an
    # old Config.ini names, left to drop_tcp_root.
    local host
    db_admin -N -e "SELECT host FROM mysql.global_priv WHERE user='root'
        AND (host NOT IN ('localhost','127.0.0.1') OR host='127.0.0.1'
             AND IFNULL(JSON_VALUE(priv,'$.authentication_string'),'')=''
             AND IFNULL(JSON_VALUE(priv,'$.plugin'),'mysql_native_password')
                 IN ('mysql_native_password','mysql_old_password'))" | while IFS= read -r host; do
        db_admin -e "DROP USER 'root'@$(sql_quote "$host")" </dev/null
    done
    db_admin -e "DELETE FROM mysql.global_priv WHERE User=''; FLUSH PRIVILEGES;"
    # The server's stock grants let every account (PUBLIC, anonymous) create and use databases
    # named test or test_*: the client's account would not be limited to zeverave.
    db_admin -e "DELETE FROM mysql.db WHERE User IN ('', 'PUBLIC'); FLUSH PRIVILEGES;"
}

# Root over TCP, once Config.ini no longer names it.
drop_tcp_root() {
    db_admin -e "DROP USER IF EXISTS 'root'@'127.0.0.1'"
}

db_stop() {
    local dir="$1"
    mariadb-admin --no-defaults --socket="$dir/mysql.sock" -u"$DB_ADMIN_USER" shutdown \
        >/dev/null 2>&1 ||
        mariadb-admin --no-defaults --socket="$dir/mysql.sock" -uroot shutdown >/dev/null 2>&1 ||
        true
}

db_exists() {
    [ -n "$(db_admin -N -e "SHOW DATABASES LIKE 'zeverave'")" ]
}

# Creates database zeverave and brings it to this release; never touches an existing one.
db_create() {
    if db_exists; then
        return 1
    fi
    log "creating database zeverave"
    ensure_ed25519
    db_admin -e "CREATE DATABASE zeverave CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
    db_migrate
    return 0
}

# A server whose settings were not written by this set-up may lack the ed25519 plugin.
ensure_ed25519() {
    if [ -z "$(db_admin -N -e "SELECT 1 FROM information_schema.PLUGINS WHERE PLUGIN_NAME='ed25519'")" ]; then
        db_admin -e "INSTALL SONAME 'auth_ed25519'"
    fi
}

# --- the database layer (db/README.md) --------------------------------------------------------
DB_LAYER_DIR="${KORVANE_DB_LAYER_DIR:-$PROJECT_DIR/db}"

# The migrations of this release in order, one "NUMBER FILE" line each; fails on a file whose name
# is not NNNN_words.sql or on a gap in the numbers.
migration_files() {
    local f name expected=1
    for f in "$DB_LAYER_DIR"/migrations/*; do
        [ -e "$f" ] || continue
        name="$(basename "$f")"
        if ! [[ "$name" =~ ^([0-9]{4})_[a-z0-9_]+\.sql$ ]]; then
            echo "db/migrations/$name: a migration is named NNNN_what.sql" >&2
            return 1
        fi
        if [ "$((10#${BASH_REMATCH[1]}))" -ne "$expected" ]; then
            echo "db/migrations/$name: expected migration number $expected here" >&2
            return 1
        fi
        echo "$expected $f"
        expected=$((expected + 1))
    done
}

# The schema version this release brings a database to: its highest migration.
newest_schema_version() {
    migration_files | tail -1 | cut -d' ' -f1
}

# db_migrate: brings database zeverave (created already, empty or of any earlier release) to this
# release: the migrations it has not had, in order, each recorded with its checksum in
# tb_schema_version; then the routines, triggers, views, grants, events and texts, made anew. A
# migration edited after a database had it, or a database newer than this release, stops it
# before anything changes.
db_migrate() {
    local files number file name checksum pending=() newest
    files="$(migration_files)" || return 1
    newest="$(tail -1 <<<"$files" | cut -d' ' -f1)"
    db_admin zeverave <<'SQL' || return 1
CREATE TABLE IF NOT EXISTS tb_schema_version (
    version    INT          NOT NULL PRIMARY KEY,
    name       VARCHAR(100) NOT NULL,
    checksum   CHAR(64)     NOT NULL,
    applied_at DATETIME     NOT NULL,
    applied_by VARCHAR(200) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
SQL
    declare -A applied_sum=()
    while read -r number checksum; do
        [ -n "$number" ] && applied_sum[$number]="$checksum"
    done < <(db_admin -N zeverave -e "SELECT version, checksum FROM tb_schema_version")
    for number in "${!applied_sum[@]}"; do
        if [ "$number" -gt "$newest" ]; then
            echo "the database has schema version $number; this release knows versions up to $newest: set it up with the release that made it, or a newer one" >&2
            return 1
        fi
    done
    while read -r number file; do
        checksum="$(sha256sum <"$file" | cut -d' ' -f1)"
        if [ -n "${applied_sum[$number]:-}" ]; then
            if [ "${applied_sum[$number]}" != "$checksum" ]; then
                echo "db/migrations/$(basename "$file") was changed after this database had it: put it back as it was and make the change in a new migration" >&2
                return 1
            fi
        else
            pending+=("$number $file $checksum")
        fi
    done <<<"$files"
    if [ ${#pending[@]} -gt 0 ]; then
        log "bringing database zeverave to schema version $newest"
        local entry
        for entry in "${pending[@]}"; do
            read -r number file checksum <<<"$entry"
            name="$(basename "$file" .sql)"
            cat "$file"
            # A migration's own DELIMITER or sql_mode must not reach the next one.
            printf '\nDELIMITER ;\nSET SESSION sql_mode = DEFAULT;\n'
            printf "INSERT INTO tb_schema_version VALUES (%d, '%s', '%s', SYSDATE(), CURRENT_USER());\n" \
                "$number" "$name" "$checksum"
        done | db_admin zeverave || return 1
    fi
    db_apply_routines
}

# The audited columns left out on purpose ("-- left out: table.column" lines of the audit file).
audit_left_out() {
    sed -n 's/^-- left out: \([a-z_]*\.[a-z_]*\).*/\1/p' "$DB_LAYER_DIR"/routines/*.sql
}

# expand_columns: a routines file from stdin with its column placeholders written out from the
# database's columns: "{{json NEW t}}" as "'c1', NEW.c1, ..." and "{{same t -c ...}}" as
# "OLD.c1 <=> NEW.c1 AND ...", every column but those named and those left out of the audit.
# COLUMNS_OF (table -> its columns in order) and LEFT_OUT (table.column -> 1) must be set.
expand_columns() {
    local text placeholder kind args table row column parts
    text="$(cat)"
    while [[ "$text" =~ \{\{(json|same)\ ((NEW |OLD )?tb_[a-z_]+( -[a-z_]+)*)\}\} ]]; do
        placeholder="${BASH_REMATCH[0]}" kind="${BASH_REMATCH[1]}"
        read -r -a args <<<"${BASH_REMATCH[2]}"
        row="" table="${args[0]}"
        if [ "$kind" = json ]; then
            row="${args[0]}" table="${args[1]}"
        fi
        if [ -z "${COLUMNS_OF[$table]:-}" ]; then
            echo "no table $table for $placeholder" >&2
            return 1
        fi
        parts=()
        for column in ${COLUMNS_OF[$table]}; do
            [ -n "${LEFT_OUT[$table.$column]:-}" ] && continue
            [[ " ${args[*]} " == *" -$column "* ]] && continue
            if [ "$kind" = json ]; then
                parts+=("'$column', $row.\`$column\`")
            else
                parts+=("OLD.\`$column\` <=> NEW.\`$column\`")
            fi
        done
        local joined
        if [ "$kind" = json ]; then
            joined="$(printf '%s, ' "${parts[@]}")"
            joined="${joined%, }"
        else
            joined="$(printf '%s AND ' "${parts[@]}")"
            joined="${joined% AND }"
        fi
        text="${text//"$placeholder"/$joined}"
    done
    printf '%s\n' "$text"
}

# The routines, triggers, views, grants, events (db/routines, in name order) and the program's
# texts (db/texts), made anew; then whatever routine, trigger, view or event of zeverave no file
# names any more is dropped.
db_apply_routines() {
    declare -A COLUMNS_OF=() LEFT_OUT=()
    local table column f
    while IFS=$'\t' read -r table column; do
        COLUMNS_OF[$table]+="$column "
    done < <(db_admin -N zeverave -e "SELECT table_name, column_name FROM information_schema.columns
        WHERE table_schema = 'zeverave' ORDER BY table_name, ordinal_position")
    while read -r column; do
        [ -n "$column" ] && LEFT_OUT[$column]=1
    done < <(audit_left_out)
    {
        for f in "$DB_LAYER_DIR"/routines/*.sql; do
            expand_columns <"$f" || return 1
            printf '\nDELIMITER ;\n'
        done
        # The program's own texts: a newer release brings newer rows, and rows it no longer has go.
        echo "START TRANSACTION; DELETE FROM tb_lang;"
        for f in "$DB_LAYER_DIR"/texts/*.sql; do
            cat "$f"
            printf '\n'
        done
        echo "COMMIT;"
    } | db_admin zeverave || return 1
    drop_stale_objects
}

# Drops each routine, trigger, view and event of zeverave that no file of db/routines creates.
drop_stale_objects() {
    local declared kind name statements=""
    declared="$(grep -ohE 'CREATE OR REPLACE( DEFINER=[^ ]+)?( SQL SECURITY [A-Z]+)? (TRIGGER|PROCEDURE|FUNCTION|VIEW|EVENT) [A-Za-z0-9_]+' \
        "$DB_LAYER_DIR"/routines/*.sql | awk '{print $NF}' | sort -u)"
    while IFS=$'\t' read -r kind name; do
        [ -n "$name" ] || continue
        grep -qxF "$name" <<<"$declared" && continue
        statements+="DROP $kind IF EXISTS \`$name\`;"
    done < <(db_admin -N zeverave -e "
        SELECT 'TRIGGER', trigger_name FROM information_schema.triggers WHERE trigger_schema = 'zeverave'
        UNION ALL SELECT routine_type, routine_name FROM information_schema.routines WHERE routine_schema = 'zeverave'
        UNION ALL SELECT 'VIEW', table_name FROM information_schema.views WHERE table_schema = 'zeverave'
        UNION ALL SELECT 'EVENT', event_name FROM information_schema.events WHERE event_schema = 'zeverave'")
    if [ -n "$statements" ]; then
        db_admin zeverave -e "$statements"
    fi
}

# sql_quote VALUE: VALUE as a MariaDB string literal (backslash and apostrophe escaped, so the
# server reads back exactly VALUE). Refuses control characters, which no account value needs.
sql_quote() {
    local value="$1"
    if [[ "$value" =~ [[:cntrl:]] ]]; then
        return 1
    fi
    value="${value//\\/\\\\}"
    value="${value//\'/\\\'}"
    printf "'%s'" "$value"
}

# account_names UID PWD: checks an account name and password and quotes them into QUID and
# QPWD. An account name other than letters, digits and '_', or a password that is empty or has
# control characters, is refused.
account_names() {
    local uid="$1" pwd="$2"
    if ! [[ "$uid" =~ ^[A-Za-z0-9_]{1,80}$ ]]; then
        echo "database account name refused (only letters, digits and '_'): $uid" >&2
        return 1
    fi
    if [ -z "$pwd" ] || ! QPWD=$(sql_quote "$pwd"); then
        echo "password of the database account '$uid' refused (empty or control characters)" >&2
        return 1
    fi
    QUID=$(sql_quote "$uid")
}

# db_account UID PWD: the workstations' start-up account, reachable over loopback TCP only: it
# reads what the splash and login windows need (role korvane_login) and nothing else; users then
# sign in with accounts of their own. (root, named by an old Config.ini, keeps what it has.)
db_account() {
    account_names "$1" "$2" || return 1
    local revoke="" role=""
    if [ "${1,,}" != root ]; then
        revoke="REVOKE ALL PRIVILEGES, GRANT OPTION FROM $QUID@'127.0.0.1';"
        role="GRANT korvane_login TO $QUID@'127.0.0.1'; SET DEFAULT ROLE korvane_login FOR $QUID@'127.0.0.1';"
    fi
    # The session's sql_mode decides how backslashes read: make it the one sql_quote wrote for.
    db_admin <<SQL
SET SESSION sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '');
CREATE USER IF NOT EXISTS $QUID@'127.0.0.1' IDENTIFIED BY $QPWD WITH MAX_USER_CONNECTIONS 20;
ALTER USER $QUID@'127.0.0.1' IDENTIFIED BY $QPWD WITH MAX_USER_CONNECTIONS 20;
$revoke
$role
FLUSH PRIVILEGES;
SQL
}

# The statements of the program's rules, without the server's per-role limits: the tests'
# fixtures and the benchmarks work with it.
PROGRAM_PRIVILEGES="SELECT, INSERT, UPDATE, DELETE, EXECUTE"

# db_program_account UID PWD: an account over loopback TCP with PROGRAM_PRIVILEGES on zeverave.
db_program_account() {
    account_names "$1" "$2" || return 1
    db_admin <<SQL
SET SESSION sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '');
CREATE USER IF NOT EXISTS $QUID@'127.0.0.1' IDENTIFIED BY $QPWD;
ALTER USER $QUID@'127.0.0.1' IDENTIFIED BY $QPWD;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM $QUID@'127.0.0.1';
GRANT $PROGRAM_PRIVILEGES ON zeverave.* TO $QUID@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
}

# db_test_accounts PWD: the tests' fixtures work as korvane_test, with the program's statements
# but no role's limits (tests of a role sign in as a user of that role); fixtures that hold tables
# locked (a second session blocking a search) work as korvane_fixture, which may lock tables but
# not write. Exports both for the tests.
db_test_accounts() {
    db_program_account korvane_test "$1"
    local fixture_pwd
    fixture_pwd="$(random_password 16)"
    db_admin <<SQL
CREATE USER IF NOT EXISTS 'korvane_fixture'@'127.0.0.1' IDENTIFIED BY '$fixture_pwd';
ALTER USER 'korvane_fixture'@'127.0.0.1' IDENTIFIED BY '$fixture_pwd';
GRANT SELECT, LOCK TABLES ON zeverave.* TO 'korvane_fixture'@'127.0.0.1';
SQL
    export KORVANE_TEST_FIXTURE_UID=korvane_fixture KORVANE_TEST_FIXTURE_PWD="$fixture_pwd"
}

# write_odbc FOLDER PORT: a data source "zuvado" that needs nothing under /etc.
write_odbc() {
    local folder="$1" port="$2" driver
    driver=$(dpkg -L odbc-mariadb 2>/dev/null | grep -m1 'libmaodbc\.so$' || true)
    [ -n "$driver" ] || driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so
    mkdir -p "$folder"
    cat >"$folder/odbcinst.ini" <<INI
[MariaDB]
Description=MariaDB Connector/ODBC
Driver=$driver
INI
    cat >"$folder/odbc.ini" <<INI
[zuvado]
Driver=MariaDB
SERVER=127.0.0.1
PORT=$port
DATABASE=zeverave
CHARSET=utf8mb4
INI
}

# ini_value FILE SECTION KEY: the value as the client reads it (trimmed, surrounding quotes off).
ini_value() {
    awk -F= -v s="[$2]" -v k="$3" '
        function trim(t) { gsub(/^[ \t]+|[ \t]+$/, "", t); return t }
        { sub(/\r$/, "") }
        /^[ \t]*\[/ { in_s = (tolower(trim($0)) == tolower(s)); next }
        in_s && /^[ \t]*;/ { next }
        in_s && index($0, "=") && tolower(trim($1)) == tolower(k) {
            v = $0; sub(/^[^=]*=/, "", v); v = trim(v)
            if (length(v) >= 2 && v ~ /^".*"$/) v = substr(v, 2, length(v) - 2)
            print v; exit
        }' "$1"
}

# set_ini_value FILE SECTION KEY VALUE: sets one key (VALUE of letters and digits), keeping the
# file's other lines and its mode.
set_ini_value() {
    local file="$1" tmp
    tmp=$(mktemp "$file.XXXXXX")
    awk -v s="[$2]" -v k="$3" -v v="$4" '
        function trim(t) { gsub(/^[ \t]+|[ \t]+$/, "", t); return t }
        function put() { if (!done) { print k "=" v; done = 1 } }
        { line = $0; sub(/\r$/, "", line) }
        /^[ \t]*\[/ { if (in_s) put(); in_s = (tolower(trim(line)) == tolower(s)); seen = seen || in_s
                      print; next }
        in_s && !done && line !~ /^[ \t]*;/ && index(line, "=") &&
            tolower(trim(substr(line, 1, index(line, "=") - 1))) == tolower(k) { put(); next }
        { print }
        END { if (in_s) put(); else if (!seen) { print ""; print s; put() } }' "$file" >"$tmp"
    chmod --reference="$file" "$tmp"
    mv "$tmp" "$file"
}

random_password() {
    head -c 512 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c "${1:-24}"
}

# ensure_client_config FILE: the client's Config.ini, readable by its owner only, naming a
# database account and its password (the dedicated account korvane_client with a generated
# password where the file names none). Sets CLIENT_UID and CLIENT_PWD.
ensure_client_config() {
    local config="$1"
    if [ ! -f "$config" ]; then
        (umask 077 && cp "$PROJECT_DIR/config/Config.ini.sample" "$config")
        log "wrote $config"
    fi
    # It holds the database password.
    chmod 600 "$config"
    CLIENT_UID=$(ini_value "$config" ServerInfo uid)
    CLIENT_PWD=$(ini_value "$config" ServerInfo pwd)
    if [ -z "$CLIENT_UID" ]; then
        CLIENT_UID=korvane_client
        set_ini_value "$config" ServerInfo uid "$CLIENT_UID"
    fi
    if [ -z "$CLIENT_PWD" ]; then
        CLIENT_PWD=$(random_password 24)
        set_ini_value "$config" ServerInfo pwd "$CLIENT_PWD"
        log "generated the password of the database account '$CLIENT_UID' into $config"
    fi
}

# A Config.ini from an earlier set-up names root: it keeps working, but says how to move.
warn_root_account() {
    local config="$1"
    printf '\033[1;33mWARNING:\033[0m %s\n%s\n%s\n%s\n' \
        "$config names the database account root: every clerk works with all the privileges of" \
        "the database server. To move to the client's own account, delete the lines 'uid=' and 'pwd='" \
        "under [ServerInfo] in that file and run 'scripts/run --setup' again: it creates the account" \
        "korvane_client with a generated password, writes both into the file and removes root's TCP access." >&2
}

# set_user_password USER_ID PASSWORD: gives the user's database account that password (creating
# the account when he has none), as the client will send it.
set_user_password() {
    local folded qid qpwd
    folded=$(printf '%s\n' "$2" | "$BUILD_DIR/korvane_accountpwd") || return 1
    if ! qid=$(sql_quote "$1") || ! qpwd=$(sql_quote "$folded"); then
        echo "user id or password with control characters: $1" >&2
        return 1
    fi
    db_admin zeverave <<SQL
SET SESSION sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '');
CALL korvane_set_password($qid, $qpwd);
SQL
}

# Users of an older database get accounts of their own: a password still stored in plain text is
# moved over as it is; a user whose password only a hash remembers (or who had none) gets a
# generated one, printed once, as does an active user whose account this server lacks (a database
# brought from another server without its accounts). Users marked '$argon2id$locked' could never
# sign in and get no account until an administrator sets a password. Nothing remains in
# tb_user.pwd.
migrate_user_accounts() {
    local user_id stored password
    while IFS=$'\t' read -r user_id stored; do
        # shellcheck disable=SC2016 # the literal prefix of a stored hash, not a variable
        if [ "$stored" != NULL ] && [ -n "$stored" ] && [[ "$stored" != '$argon2'* ]]; then
            password="$stored"
        else
            password=$(random_password 12)
            log "user '$user_id' gets the password '$password' (shown once; change it after login)"
        fi
        set_user_password "$user_id" "$password"
    done < <(db_admin -N zeverave -e "SELECT user_id, IFNULL(pwd, 'NULL') FROM tb_user
        WHERE (db_account IS NULL OR status = 'Y' AND NOT EXISTS (SELECT 1 FROM mysql.global_priv g
               WHERE g.User = db_account AND g.Host = '%'))
          AND IFNULL(pwd, '') <> '\$argon2id\$locked' ORDER BY user_id")
}

# The database on a started server: a new one with its first administrator, an existing one
# brought up to date with its users' accounts. Sets ADMIN_PASSWORD_NOTE for the closing words.
# shellcheck disable=SC2034 # ADMIN_PASSWORD_NOTE is read by the scripts that call this
set_up_database() {
    ADMIN_PASSWORD_NOTE="with the password set when this database was created (an administrator can change it in the client)"
    if db_create; then
        set_admin_password
    else
        ensure_ed25519
        db_migrate
        migrate_user_accounts
    fi
}

# Sets the first administrator's password and prints it once.
# shellcheck disable=SC2034 # ADMIN_PASSWORD_NOTE is read by the scripts that call this
set_admin_password() {
    local password="${KORVANE_ADMIN_PASSWORD:-}"
    if [ -z "$password" ] && [ -t 0 ]; then
        read -r -s -p "Password for the first administrator 'admin' (empty: generate one): " password
        echo
    fi
    local generated=0
    if [ -z "$password" ]; then
        password=$(random_password 12)
        generated=1
    fi
    set_user_password admin "$password"
    if [ "$generated" -eq 1 ]; then
        log "first administrator: user 'admin', password '$password' (shown once; change it after login)"
        ADMIN_PASSWORD_NOTE="with the password printed above (shown once)"
    elif [ -n "${KORVANE_ADMIN_PASSWORD:-}" ]; then
        ADMIN_PASSWORD_NOTE="with the password given in KORVANE_ADMIN_PASSWORD"
    else
        ADMIN_PASSWORD_NOTE="with the password you just typed"
    fi
}

# start_private_cluster ODBC_FOLDER PORT: three Galera nodes in a throwaway folder (CLUSTER_DIR),
# their data sources zuvado1..3 added to ODBC_FOLDER/odbc.ini, the client's account exported.
start_private_cluster() {
    CLUSTER_DIR="$(mktemp -d /tmp/korvane-cluster.XXXXXX)"
    # The nodes run as the mysql user when started by root: it must reach its folders.
    chmod 755 "$CLUSTER_DIR"
    export KORVANE_CLUSTER_DIR="$CLUSTER_DIR" KORVANE_CLUSTER_PORT="$2"
    "$PROJECT_DIR/scripts/cluster" start
    printf '\n' >>"$1/odbc.ini"
    sed -n '/^\[zuvado1\]/,$p' "$CLUSTER_DIR/odbc.ini" >>"$1/odbc.ini"
    KORVANE_CLUSTER_UID=korvane KORVANE_CLUSTER_PWD="$(cat "$CLUSTER_DIR/client.pwd")"
    export KORVANE_CLUSTER_UID KORVANE_CLUSTER_PWD
}

stop_private_cluster() {
    [ -n "${CLUSTER_DIR:-}" ] || return 0
    KORVANE_CLUSTER_DIR="$CLUSTER_DIR" "$PROJECT_DIR/scripts/cluster" stop || true
    rm -rf "$CLUSTER_DIR"
}
