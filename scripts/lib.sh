# Shared set-up steps of scripts/run, scripts/test and scripts/bench. Source it; do not run it.
# shellcheck shell=bash

PROJECT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${KORVANE_BUILD_DIR:-$PROJECT_DIR/build}"

PACKAGES=(build-essential cmake pkg-config git
    qt6-base-dev qt6-base-dev-tools libgl-dev
    mariadb-server mariadb-client odbc-mariadb unixodbc unixodbc-dev
    libsodium-dev libxlsxwriter-dev libgtest-dev
    fonts-noto-cjk poppler-utils unzip locales)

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

build_project() {
    local type="${1:-RelWithDebInfo}"
    log "building ($type) in $BUILD_DIR"
    cmake -S "$PROJECT_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="$type" >/dev/null
    cmake --build "$BUILD_DIR" -j "$(nproc)" -- --no-print-directory >/dev/null
}

# --- private MariaDB server --------------------------------------------------------------------
# db_init DIR PORT [buffer-pool]: a data directory with our server settings (only once).
db_init() {
    local dir="$1" port="$2" pool="${3:-256M}"
    mkdir -p "$dir"
    cat >"$dir/my.cnf" <<CNF
[mariadbd]
datadir=$dir/data
socket=$dir/mysql.sock
pid-file=$dir/mariadbd.pid
log-error=$dir/mariadbd.err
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
CNF
    if [ ! -d "$dir/data/mysql" ]; then
        log "initialising a private database server in $dir"
        mariadb-install-db --no-defaults --datadir="$dir/data" --user="$(id -un)" \
            --auth-root-authentication-method=normal >"$dir/install.log" 2>&1
    fi
}

db_admin() { mariadb --no-defaults --socket="$DB_DIR/mysql.sock" -uroot "$@"; }

db_start() {
    local dir="$1"
    DB_DIR="$dir"
    if mariadb-admin --no-defaults --socket="$dir/mysql.sock" -uroot ping >/dev/null 2>&1; then
        return 0
    fi
    log "starting the database server on 127.0.0.1:$(sed -n 's/^port=//p' "$dir/my.cnf")"
    mariadbd --defaults-file="$dir/my.cnf" >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
        mariadb-admin --no-defaults --socket="$dir/mysql.sock" -uroot ping >/dev/null 2>&1 && break
        sleep 0.2
    done
    if ! mariadb-admin --no-defaults --socket="$dir/mysql.sock" -uroot ping >/dev/null 2>&1; then
        tail -20 "$dir/mariadbd.err" >&2 || true
        echo "the database server did not start" >&2
        return 1
    fi
    # Anonymous accounts would shadow named ones on local logins.
    db_admin -e "DELETE FROM mysql.global_priv WHERE User=''; FLUSH PRIVILEGES;"
}

db_stop() {
    local dir="$1"
    mariadb-admin --no-defaults --socket="$dir/mysql.sock" -uroot shutdown >/dev/null 2>&1 || true
}

db_exists() {
    [ -n "$(db_admin -N -e "SHOW DATABASES LIKE 'zeverave'")" ]
}

# Creates database zeverave from schema and seed; never touches an existing one.
db_create() {
    if db_exists; then
        return 1
    fi
    log "creating database zeverave"
    db_admin -e "CREATE DATABASE zeverave CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
    seed_sql | db_admin zeverave
    return 0
}

# Schema, seed texts and each window group's caption rows, in load order.
seed_sql() {
    cat "$PROJECT_DIR/db/schema.sql" "$PROJECT_DIR/db/seed.sql"
    for f in "$PROJECT_DIR"/db/captions/*.sql; do
        [ -e "$f" ] && cat "$f"
    done
    return 0
}

# Tables a newer client relies on, added to a database made by an older set-up; idempotent.
upgrade_schema() {
    db_admin zeverave <"$PROJECT_DIR/db/upgrade.sql"
}

# Window captions are the program's own texts: a newer client brings newer rows, so an existing
# database takes them over (rows are replaced by id; nothing else is touched).
refresh_captions() {
    for f in "$PROJECT_DIR"/db/captions/*.sql; do
        [ -e "$f" ] || continue
        sed 's/^INSERT INTO tb_lang /REPLACE INTO tb_lang /' "$f" | db_admin zeverave
    done
}

# db_account UID PWD: the client's account, reachable over loopback TCP only.
db_account() {
    local uid="$1" pwd="$2"
    local quid qpwd
    quid=$(printf '%s' "$uid" | sed "s/'/''/g")
    qpwd=$(printf '%s' "$pwd" | sed "s/'/''/g")
    db_admin <<SQL
CREATE USER IF NOT EXISTS '$quid'@'127.0.0.1' IDENTIFIED BY '$qpwd';
ALTER USER '$quid'@'127.0.0.1' IDENTIFIED BY '$qpwd';
GRANT ALL PRIVILEGES ON zeverave.* TO '$quid'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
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

# ini_value FILE SECTION KEY
ini_value() {
    awk -F= -v s="[$2]" -v k="$3" '
        { sub(/\r$/, "") }
        /^\[/ { in_s = (tolower($0) == tolower(s)); next }
        in_s && tolower($1) == tolower(k) { sub(/^[^=]*=/, ""); print; exit }' "$1"
}

# Sets the first administrator's password (hashed) and prints it once.
set_admin_password() {
    local password="${KORVANE_ADMIN_PASSWORD:-}"
    if [ -z "$password" ] && [ -t 0 ]; then
        read -r -s -p "Password for the first administrator 'admin' (empty: generate one): " password
        echo
    fi
    local generated=0
    if [ -z "$password" ]; then
        password=$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 12)
        generated=1
    fi
    local hash
    hash=$(printf '%s\n' "$password" | "$BUILD_DIR/korvane_hashpwd")
    db_admin zeverave -e "UPDATE tb_user SET pwd='$hash' WHERE user_id='admin'"
    if [ "$generated" -eq 1 ]; then
        log "first administrator: user 'admin', password '$password' (shown once; change it after login)"
    fi
}
