-- The tables as this release has them. Written so that it also brings forward a database of any
-- earlier release (made before the schema had a version): each table is created when missing,
-- then the columns and indexes later releases added are added where missing, in the place a new
-- database has them.
SET NAMES utf8mb4;


-- Interface texts: message rows (id 281..9999, formname NULL) and window caption rows
-- (id 10000 and up, one block of 100 ids per window; see texts/messages.sql).
CREATE TABLE IF NOT EXISTS tb_lang (
    id       INT          NOT NULL PRIMARY KEY,
    eng      VARCHAR(500) NULL,
    chs      VARCHAR(500) NULL,
    cht      VARCHAR(500) NULL,
    formname VARCHAR(50)  NULL,
    ctrlname VARCHAR(60)  NULL,
    -- every window reads its own caption rows when it loads
    KEY ix_lang_form (formname, ctrlname)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Only the row of role 3 is read: its chgErrDays is the correction limit for everybody.
CREATE TABLE IF NOT EXISTS tb_role (
    role_id    INT NOT NULL PRIMARY KEY,
    chgErrDays INT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS tb_user (
    user_id   VARCHAR(30)  NOT NULL PRIMARY KEY,
    user_name VARCHAR(50)  NULL,
    user_desc VARCHAR(200) NULL,
    -- empty: users sign in with accounts of their own; an older client kept a password here
    pwd       VARCHAR(255) NULL,
    status    CHAR(1)      NULL DEFAULT 'Y',
    filler    VARCHAR(30)  NULL,
    -- NULL counts as role 3 (Normal)
    role      INT          NULL,
    -- the user's own database account (kv_…), made by the account routines
    db_account VARCHAR(64) NULL,
    UNIQUE KEY ux_user_db_account (db_account)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Rates against the local currency: local amount = foreign amount / rate.
-- Old rates stay as isvalid='N' rows; ids are handed out by the client as max(id)+1.
CREATE TABLE IF NOT EXISTS tb_exchg (
    id       INT           NOT NULL PRIMARY KEY,
    cur_name VARCHAR(50)   NULL,
    rate     DECIMAL(18,6) NULL,
    adj_date DATETIME      NULL,
    islocal  CHAR(1)       NULL,
    isvalid  CHAR(1)       NULL,
    users    VARCHAR(30)   NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Part master. tb_part_old keeps its columns (the archive copies them by name).
CREATE TABLE IF NOT EXISTS tb_part (
    part_no     VARCHAR(30)  NOT NULL PRIMARY KEY,
    part_name   VARCHAR(100) NULL,
    part_desc   VARCHAR(100) NULL,
    goods_model VARCHAR(30)  NULL,
    mk_name     VARCHAR(100) NULL,
    safety_num  INT          NULL,
    location    VARCHAR(100) NULL,
    status      CHAR(1)      NULL,
    indate      DATETIME     NULL,
    filler      VARCHAR(30)  NULL,
    -- Raised by every unit of work that changes the part's ledger rows: a write the whole
    -- cluster certifies, so two such units on two nodes conflict and one is run again.
    lock_ver    BIGINT       NOT NULL DEFAULT 0,
    -- Set by corrections, deletions, repairs: the ledger self-check reads the part's rows again
    -- from its first row when this is at or before where the part was last found sound.
    -- check_ver counts the requests, so a check clears only the request it has seen.
    recheck_from INT         NULL,
    check_ver   BIGINT       NOT NULL DEFAULT 0,
    KEY ix_part_recheck (recheck_from)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Stock ledger: one row per movement, each carrying the part's running balance after it;
-- the part's latest row is its only isbalance='Y' row. tb_store_old keeps its columns (the
-- archive copies them by name).
CREATE TABLE IF NOT EXISTS tb_store (
    id              INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
    part_no         VARCHAR(30)   NOT NULL,
    t_date          DATETIME      NULL,
    staff           VARCHAR(30)   NULL,
    -- 1 in, 2 out, 3 return, 4 adjustment (signed min_qty)
    actions         SMALLINT      NULL,
    min_qty         INT           NULL,
    menu            VARCHAR(100)  NULL,
    balance         INT           NULL,
    filler          VARCHAR(30)   NULL,
    fill_date       DATETIME      NULL,
    isbalance       CHAR(1)       NOT NULL DEFAULT 'N',
    ori_bz          VARCHAR(50)   NULL,
    ori_price       DECIMAL(18,4) NULL,
    ori_bz_rate     DECIMAL(18,6) NULL,
    local_price     DECIMAL(18,2) NULL DEFAULT NULL,
    local_money     DECIMAL(18,2) NULL DEFAULT NULL,
    aj_rsn          VARCHAR(100)  NULL,
    dis_local_money DECIMAL(18,2) NULL DEFAULT NULL,
    -- finding a part's current row (shown stock, un-marking before a posting)
    KEY ix_store_part_mark (part_no, isbalance),
    -- re-chaining later rows after a correction, and finding the row before a deleted one
    KEY ix_store_part_id (part_no, id),
    -- date ranges and ordering of the query windows
    KEY ix_store_fill_date (fill_date),
    -- the movement list's order (part, date, id): its first screen without sorting the ledger
    KEY ix_store_part_date (part_no, fill_date),
    -- a return is checked against the staff member's latest stock-out of the part
    KEY ix_store_return (staff, actions, part_no, t_date),
    -- the below-safety count after every posting reads only current rows; the one index
    -- that may hold balance, because it pays for itself on that count
    KEY ix_store_safety (isbalance, part_no, balance),
    -- average stock-in price answered from the index alone, even for very busy parts
    KEY ix_store_avg_in (part_no, actions, local_money, min_qty)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Archive of deleted parts: the columns of tb_part in the same order, then who and when.
-- A part number may be registered and deleted again, so it is no key here.
CREATE TABLE IF NOT EXISTS tb_part_old (
    part_no     VARCHAR(30)  NOT NULL,
    part_name   VARCHAR(100) NULL,
    part_desc   VARCHAR(100) NULL,
    goods_model VARCHAR(30)  NULL,
    mk_name     VARCHAR(100) NULL,
    safety_num  INT          NULL,
    location    VARCHAR(100) NULL,
    status      CHAR(1)      NULL,
    indate      DATETIME     NULL,
    filler      VARCHAR(30)  NULL,
    deldate     DATETIME     NULL,
    whodelete   VARCHAR(30)  NULL,
    KEY ix_part_old_part (part_no)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Archive of the ledger rows of deleted parts: the columns of tb_store in the same order
-- (ids kept as they were), then who and when.
CREATE TABLE IF NOT EXISTS tb_store_old (
    id              INT           NOT NULL,
    part_no         VARCHAR(30)   NOT NULL,
    t_date          DATETIME      NULL,
    staff           VARCHAR(30)   NULL,
    actions         SMALLINT      NULL,
    min_qty         INT           NULL,
    menu            VARCHAR(100)  NULL,
    balance         INT           NULL,
    filler          VARCHAR(30)   NULL,
    fill_date       DATETIME      NULL,
    isbalance       CHAR(1)       NOT NULL DEFAULT 'N',
    ori_bz          VARCHAR(50)   NULL,
    ori_price       DECIMAL(18,4) NULL,
    ori_bz_rate     DECIMAL(18,6) NULL,
    local_price     DECIMAL(18,2) NULL DEFAULT NULL,
    local_money     DECIMAL(18,2) NULL DEFAULT NULL,
    aj_rsn          VARCHAR(100)  NULL,
    dis_local_money DECIMAL(18,2) NULL DEFAULT NULL,
    deldate         DATETIME      NULL,
    whodelete       VARCHAR(30)   NULL,
    KEY ix_store_old_part_id (part_no, id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Findings of the latest ledger self-check: per part, its first row that breaks the ledger's
-- rules. Each check replaces the whole list, so every administrator reads the same one.
CREATE TABLE IF NOT EXISTS tb_ledger_check (
    part_no          VARCHAR(30)  NOT NULL PRIMARY KEY,
    -- the part's first row that breaks a rule
    first_id         INT          NOT NULL,
    stored_balance   INT          NULL,
    -- previous stored balance plus the row's signed effect
    expected_balance BIGINT       NULL,
    -- rows marked 'Y'; a sound part has exactly one, on its last row
    marks            INT          NOT NULL,
    mark_on_last     CHAR(1)      NOT NULL,
    -- rows whose balance is not the previous balance plus their signed effect
    balance_breaks   INT          NOT NULL,
    -- 'N': the part has ledger rows but no master row
    registered       CHAR(1)      NOT NULL,
    last_id          INT          NOT NULL,
    -- 'N': the running stock-in sums (tb_part_in_sums) differ from the part's stock-in rows
    in_sums          CHAR(1)      NOT NULL DEFAULT 'Y',
    checked_by       VARCHAR(30)  NULL,
    checked_at       DATETIME     NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- How far the latest ledger self-check read (one row), so the next one reads only what is newer:
-- the highest id it read, the count and sum of the ids in the window of ids read again next time
-- (a posting still open then had its id already), and per part the row where it was found sound
-- with that row's balance and the stock-in sums up to it, one line per part
-- ("id\tbalance\tin_qty\tin_cents\tpart_no" with part_no percent-encoded).
CREATE TABLE IF NOT EXISTS tb_ledger_check_state (
    id           TINYINT  NOT NULL PRIMARY KEY,
    high_id      INT      NOT NULL,
    window_from  INT      NOT NULL,
    window_count INT      NOT NULL,
    window_sum   BIGINT   NOT NULL,
    checkpoints  LONGTEXT NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Every ledger repair: who, when, which part and how many rows it changed.
CREATE TABLE IF NOT EXISTS tb_ledger_repair (
    id           INT          NOT NULL AUTO_INCREMENT PRIMARY KEY,
    part_no      VARCHAR(30)  NOT NULL,
    repaired_by  VARCHAR(30)  NULL,
    repaired_at  DATETIME     NULL,
    -- rows whose balance changed, and rows whose mark changed
    balance_rows INT          NOT NULL,
    mark_rows    INT          NOT NULL,
    -- 'Y': the running stock-in sums were recounted
    sums_rebuilt CHAR(1)      NOT NULL DEFAULT 'N',
    KEY ix_ledger_repair_part (part_no)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- One row per kind of write that must not run twice at once (exchange rates): raising its
-- version is the lock, a write the whole cluster certifies.
CREATE TABLE IF NOT EXISTS tb_write_lock (
    lock_name VARCHAR(30) NOT NULL PRIMARY KEY,
    lock_ver  BIGINT      NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Client bookkeeping.
-- One row per unit of work, written inside it: when the reply to a COMMIT is lost, the client
-- reconnects and looks its token up to learn whether the unit was saved.
CREATE TABLE IF NOT EXISTS tb_commit_token (
    token   CHAR(32) NOT NULL PRIMARY KEY,
    created DATETIME NOT NULL,
    -- the account that wrote it: nobody reads or removes another's
    account VARCHAR(64) NOT NULL DEFAULT '',
    KEY ix_commit_token_created (created)
) ENGINE=InnoDB DEFAULT CHARSET=ascii COLLATE=ascii_bin;

-- Running stock-in sums per part: the average stock-in price (local money over quantity of every
-- stock-in row ever posted) reads one row instead of the part's whole history. The ledger's
-- triggers keep them in the same transaction as every write to the ledger, whoever makes it; the
-- self-check compares them with the ledger and its repair rebuilds them.
CREATE TABLE IF NOT EXISTS tb_part_in_sums (
    part_no  VARCHAR(30)   NOT NULL PRIMARY KEY,
    -- sums over the part's rows with actions=1; a missing quantity or money counts as 0
    in_qty   BIGINT        NOT NULL DEFAULT 0,
    in_money DECIMAL(24,2) NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Every change to the books, written by the server's triggers (who: the session's account; when:
-- the server's clock; which row; its values before and after). No role may change it.
CREATE TABLE IF NOT EXISTS tb_audit (
    id         BIGINT       NOT NULL AUTO_INCREMENT PRIMARY KEY,
    at         DATETIME(6)  NOT NULL,
    -- SESSION_USER(): the account and the host it signed in from
    account    VARCHAR(200) NOT NULL,
    session_id BIGINT       NOT NULL,
    tbl        VARCHAR(20)  NOT NULL,
    -- I insert, U update, D delete; S one line for many rows of one statement (a re-chain of
    -- balances, an archived part) whose values are kept elsewhere
    op         CHAR(1)      NOT NULL,
    row_key    VARCHAR(100) NOT NULL,
    old_row    LONGTEXT     NULL,
    new_row    LONGTEXT     NULL,
    KEY ix_audit_at (at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- ---- what earlier releases lack (nothing happens on a database that has it)
ALTER TABLE tb_user ADD COLUMN IF NOT EXISTS db_account VARCHAR(64) NULL AFTER role;
ALTER TABLE tb_user ADD UNIQUE INDEX IF NOT EXISTS ux_user_db_account (db_account);

ALTER TABLE tb_part ADD COLUMN IF NOT EXISTS lock_ver BIGINT NOT NULL DEFAULT 0 AFTER filler;
ALTER TABLE tb_part ADD COLUMN IF NOT EXISTS recheck_from INT NULL AFTER lock_ver;
ALTER TABLE tb_part ADD COLUMN IF NOT EXISTS check_ver BIGINT NOT NULL DEFAULT 0 AFTER recheck_from;
ALTER TABLE tb_part ADD KEY IF NOT EXISTS ix_part_recheck (recheck_from);

ALTER TABLE tb_store ADD INDEX IF NOT EXISTS ix_store_part_date (part_no, fill_date);

ALTER TABLE tb_store_old ADD INDEX IF NOT EXISTS ix_store_old_part_id (part_no, id);
ALTER TABLE tb_store_old DROP INDEX IF EXISTS ix_store_old_part;

ALTER TABLE tb_ledger_check ADD COLUMN IF NOT EXISTS in_sums CHAR(1) NOT NULL DEFAULT 'Y' AFTER last_id;
ALTER TABLE tb_ledger_repair ADD COLUMN IF NOT EXISTS sums_rebuilt CHAR(1) NOT NULL DEFAULT 'N' AFTER mark_rows;

ALTER TABLE tb_commit_token ADD COLUMN IF NOT EXISTS account VARCHAR(64) NOT NULL DEFAULT '' AFTER created;
