-- Brings a database created by an older client up to db/schema.sql; safe to run again.
ALTER TABLE tb_part ADD COLUMN IF NOT EXISTS lock_ver BIGINT NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS tb_ledger_check (
    part_no          VARCHAR(30)  NOT NULL PRIMARY KEY,
    first_id         INT          NOT NULL,
    stored_balance   INT          NULL,
    expected_balance BIGINT       NULL,
    marks            INT          NOT NULL,
    mark_on_last     CHAR(1)      NOT NULL,
    balance_breaks   INT          NOT NULL,
    registered       CHAR(1)      NOT NULL,
    last_id          INT          NOT NULL,
    checked_by       VARCHAR(30)  NULL,
    checked_at       DATETIME     NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS tb_ledger_repair (
    id           INT          NOT NULL AUTO_INCREMENT PRIMARY KEY,
    part_no      VARCHAR(30)  NOT NULL,
    repaired_by  VARCHAR(30)  NULL,
    repaired_at  DATETIME     NULL,
    balance_rows INT          NOT NULL,
    mark_rows    INT          NOT NULL,
    KEY ix_ledger_repair_part (part_no)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS tb_write_lock (
    lock_name VARCHAR(30) NOT NULL PRIMARY KEY,
    lock_ver  BIGINT      NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
