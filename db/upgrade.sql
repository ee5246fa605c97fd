-- Brings a database made by an older set-up up to date. Safe to run any number of times:
--   mariadb zeverave < db/upgrade.sql
-- Each block repeats a table of schema.sql or rows of seed.sql that older databases lack.
SET NAMES utf8mb4;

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

ALTER TABLE tb_ledger_check ADD COLUMN IF NOT EXISTS in_sums CHAR(1) NOT NULL DEFAULT 'Y';
ALTER TABLE tb_ledger_repair ADD COLUMN IF NOT EXISTS sums_rebuilt CHAR(1) NOT NULL DEFAULT 'N';
-- The movement list's first screen reads the ledger in its own order (part, date, id).
ALTER TABLE tb_store ADD INDEX IF NOT EXISTS ix_store_part_date (part_no, fill_date);

ALTER TABLE tb_part ADD COLUMN IF NOT EXISTS recheck_from INT NULL;
ALTER TABLE tb_part ADD COLUMN IF NOT EXISTS check_ver BIGINT NOT NULL DEFAULT 0;
ALTER TABLE tb_part ADD KEY IF NOT EXISTS ix_part_recheck (recheck_from);

CREATE TABLE IF NOT EXISTS tb_ledger_check_state (
    id           TINYINT  NOT NULL PRIMARY KEY,
    high_id      INT      NOT NULL,
    window_from  INT      NOT NULL,
    window_count INT      NOT NULL,
    window_sum   BIGINT   NOT NULL,
    checkpoints  LONGTEXT NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS tb_write_lock (
    lock_name VARCHAR(30) NOT NULL PRIMARY KEY,
    lock_ver  BIGINT      NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS tb_commit_token (
    token   CHAR(32) NOT NULL PRIMARY KEY,
    created DATETIME NOT NULL,
    KEY ix_commit_token_created (created)
) ENGINE=InnoDB DEFAULT CHARSET=ascii COLLATE=ascii_bin;

-- Tokens are only looked up right after a link was lost: the server itself drops those older
-- than a day, so no client's save ever waits behind the delete.
CREATE EVENT IF NOT EXISTS ev_prune_commit_tokens ON SCHEDULE EVERY 1 HOUR
    DO DELETE FROM tb_commit_token WHERE created < now() - INTERVAL 1 DAY;

-- Message rows added since (the client shows "[id]" for a row it lacks).
INSERT IGNORE INTO tb_lang (id, eng, chs, cht) VALUES
(9101, 'This record was changed or deleted by another user after the list was shown. Nothing was saved; the list is searched again.', '该记录在列表显示后已被其他用户修改或删除，未作保存；列表将重新查询。', '該記錄在列表顯示後已被其他用戶修改或刪除，未作保存；列表將重新查詢。'),
(9102, 'Saving shifts the balance of %1 row(s), this one and the later ones, by %2; lowest resulting balance: %3.', '保存后本条及其后共 %1 条记录的结存将变动 %2，变动后最低结存为 %3。', '保存後本條及其後共 %1 條記錄的結存將變動 %2，變動後最低結存為 %3。'),
(9103, 'No balance changes.', '结存不变。', '結存不變。'),
(9104, 'Deleting shifts the balance of the %1 later row(s) by %2; lowest resulting balance: %3.', '删除后其后 %1 条记录的结存将变动 %2，变动后最低结存为 %3。', '刪除後其後 %1 條記錄的結存將變動 %2，變動後最低結存為 %3。'),
(9105, 'This is the part''s latest record: no balance changes and the record before it becomes the current one.', '这是该物品的最新记录：结存不变，前一条记录成为当前结存。', '這是該物品的最新記錄：結存不變，前一條記錄成為當前結存。'),
(9110, 'The database cannot be reached. Check the network and that the database server is running, then try again.', '无法连接数据库。请检查网络及数据库服务器是否已启动，然后重试。', '無法連接資料庫。請檢查網路及資料庫伺服器是否已啟動，然後重試。'),
(9111, 'The database cannot be reached: this change was NOT saved. Check the network and the database server, then save it again.', '无法连接数据库：本次修改未保存。请检查网络及数据库服务器，然后重新保存。', '無法連接資料庫：本次修改未保存。請檢查網路及資料庫伺服器，然後重新保存。'),
(9112, 'The connection to the database was lost while saving, and whether this change was saved cannot be known now. Look the records up before entering it again.', '保存时与数据库的连接中断，目前无法确定本次修改是否已保存。请先查询核对记录，再决定是否重新录入。', '保存時與資料庫的連線中斷，目前無法確定本次修改是否已保存。請先查詢核對記錄，再決定是否重新錄入。'),
(9113, 'Other users are changing the same data at this moment: this change was NOT saved. Please try again.', '其他用户正在修改相同的数据：本次修改未保存，请重试。', '其他用戶正在修改相同的資料：本次修改未保存，請重試。'),
(9114, 'The database is not available: the store''s database cluster has lost its majority. Try again once the administrator has brought the cluster back.', '数据库暂不可用：本店的数据库集群已失去多数节点。请待管理员恢复集群后重试。', '資料庫暫不可用：本店的資料庫叢集已失去多數節點。請待管理員恢復叢集後重試。'),
(9115, 'The database is not available: the store''s database cluster has lost its majority. This change was NOT saved; save it again once the cluster is back.', '数据库暂不可用：本店的数据库集群已失去多数节点。本次修改未保存，请待集群恢复后重新保存。', '資料庫暫不可用：本店的資料庫叢集已失去多數節點。本次修改未保存，請待叢集恢復後重新保存。'),
(9116, 'The help page could not be opened on this workstation. It is the file %1: open it with a web browser.', '本机无法打开帮助页面。帮助文件位于 %1，请用网页浏览器打开。', '本機無法開啟說明頁面。說明檔案位於 %1，請用網頁瀏覽器開啟。'),
-- a save that waits on the database: the busy indicator, the same while the change is being
-- committed (no longer cancellable), and the notice after Cancel
(9120, 'Saving: waiting for the database (another user may be changing the same data). Cancel stops the save; the change is then NOT saved.', '正在保存，等待数据库响应（其他用户可能正在修改相同的数据）。按“取消”可停止保存，本次修改将不会保存。', '正在保存，等待資料庫回應（其他用戶可能正在修改相同的資料）。按「取消」可停止保存，本次修改將不會保存。'),
(9121, 'Saving: the database is storing the change. It can no longer be cancelled.', '正在保存：数据库正在写入本次修改，已不能取消。', '正在保存：資料庫正在寫入本次修改，已不能取消。'),
(9122, 'The save was cancelled: this change was NOT saved. The window keeps what you entered.', '已取消保存：本次修改未保存。窗口中录入的内容仍然保留。', '已取消保存：本次修改未保存。視窗中錄入的內容仍然保留。'),
-- a save that leaves a balance below zero: the question (administrators and managers), the
-- refusal for the other roles (%1 the lowest balance); quantities are whole numbers; the most a
-- return may take back (%1), after the return's refusal
(9130, 'This leaves a balance of the part below zero: the lowest balance will be %1. Go on anyway?', '此操作将使该物品的结存低于零，最低结存为 %1。仍要继续吗？', '此操作將使該物品的結存低於零，最低結存為 %1。仍要繼續嗎？'),
(9131, 'This would leave a balance of the part below zero (lowest balance %1). Only administrators and managers may do that: nothing was saved.', '此操作将使该物品的结存低于零（最低结存 %1）。只有管理员和经理可以这样做：未作保存。', '此操作將使該物品的結存低於零（最低結存 %1）。只有管理員和經理可以這樣做：未作保存。'),
(9132, 'Quantities are whole numbers!', '数量必须是整数！', '數量必須是整數！'),
(9133, 'At most %1 can be returned.', '最多可退 %1。', '最多可退 %1。'),
-- a button that needs a search first, and a double-click past the correction limit (%1 days)
(9330, 'Please search first: there is nothing to export yet.', '请先查询，目前没有可导出的结果。', '請先查詢，目前沒有可匯出的結果。'),
(9331, 'Please search first: there is nothing to print yet.', '请先查询，目前没有可打印的结果。', '請先查詢，目前沒有可列印的結果。'),
(9332, 'This record is older than the correction limit of %1 day(s): only an administrator or a manager can change it.', '该记录已超过 %1 天的改错时限，只有管理员或经理可以修改。', '該記錄已超過 %1 天的改錯時限，只有管理員或經理可以修改。'),
-- texts of the query windows' shared design, by their simplified design text: filter check
-- boxes, the action frame and its options, column captions and the result count (%1)
(9300, 'Maker', '厂家', '廠家'),
(9301, 'Model', '产品型号', '產品型號'),
(9302, 'Staff', '操作人', '操作人'),
(9303, 'Date', '操作日期', '操作日期'),
(9304, 'Record Date', '记录日期', '記錄日期'),
(9305, 'Stock at or above safety stock', '结存不低于安全库存', '結存不低於安全庫存'),
(9306, 'Stock below safety stock', '结存低于安全库存', '結存低於安全庫存'),
(9307, 'Registered by', '录入人', '錄入人'),
(9308, 'Movement', '操作类型', '操作類型'),
(9309, 'Found %1 record(s).', '找到　%1 条记录.', '找到　%1 條記錄.'),
(9310, 'Quantity', '最小单位数量', '最小單位數量'),
(9311, 'Balance', '结存', '結存'),
(9312, 'Current', '是否结存', '是否結存'),
(9313, 'Location', '位置', '位置'),
(9314, 'Ref No', '单号', '單號'),
(9315, 'Reason', '调整原因', '調整原因'),
(9316, 'Total Quantity', '出入库总数', '出入庫總數'),
(9317, 'Quantity', '出入库数量', '出入庫數量'),
(9318, 'Local Price', '折合本位价', '折合本位價'),
(9319, 'Local Amount', '折合本位金', '折合本位金'),
(9320, 'Total Quantity', '出入库总数量', '出入庫總數量'),
(9321, 'Total Amount', '涉及总金额', '涉及總金額'),
(9322, 'Average Price', '平均价格', '平均價格'),
(9323, 'Stock In', '入库', '入庫'),
(9324, 'Stock Out', '出库', '出庫'),
(9325, 'Return', '退库', '退庫'),
(9326, 'Adjustment', '调整', '調整'),
(9327, 'All', '全部', '全部'),
-- the report preview's page line: %1 the page shown, %2 the number of pages
(9328, 'Page %1 of %2', '第 %1 页，共 %2 页', '第 %1 頁，共 %2 頁'),
-- the query windows' busy indicator while a search runs
(9329, 'Searching, please wait...', '正在查询，请稍候……', '正在查詢，請稍候……');

-- Captions of the main window's menus that gained access keys since (they are the client's own).
REPLACE INTO tb_lang (id, eng, chs, cht, formname, ctrlname) VALUES
(10001, '&Parts', '物品资料(&P)', '物品資料(&P)', 'MdiFrmMain', 'mnuInfoMgr'),
(10002, '&New Part', '录入(&N)', '錄入(&N)', 'MdiFrmMain', 'mnuInfoInput'),
(10003, '&Search', '查询(&S)', '查詢(&S)', 'MdiFrmMain', 'mnuInfoSchEditDel'),
(10004, '&Edit/Delete', '修改与删除(&E)', '修改與刪除(&E)', 'MdiFrmMain', 'mnuInfoEditDel'),
(10005, 'St&ock', '出入管理(&O)', '出入管理(&O)', 'MdiFrmMain', 'SysManager'),
(10006, 'Stock &In', '入库管理(&I)', '入庫管理(&I)', 'MdiFrmMain', 'mnuInData'),
(10007, 'Stock-I&n Query', '入库查询(&N)', '入庫查詢(&N)', 'MdiFrmMain', 'mnuInSch'),
(10008, '&Edit/Delete', '修改与删除(&E)', '修改與刪除(&E)', 'MdiFrmMain', 'mnuINEditDel'),
(10009, 'Stock &Out', '出库管理(&O)', '出庫管理(&O)', 'MdiFrmMain', 'mnuOutData'),
(10010, 'Stock-O&ut Query', '出库查询(&U)', '出庫查詢(&U)', 'MdiFrmMain', 'mnuOutSch'),
(10011, 'E&dit/Delete', '修改与删除(&D)', '修改與刪除(&D)', 'MdiFrmMain', 'mnuOutEditDel'),
(10012, '&Return', '退库管理(&R)', '退庫管理(&R)', 'MdiFrmMain', 'mnuBackData'),
(10013, 'Re&turn Query', '退库查询(&T)', '退庫查詢(&T)', 'MdiFrmMain', 'mnuBackSch'),
(10014, 'Edit/De&lete', '修改与删除(&L)', '修改與刪除(&L)', 'MdiFrmMain', 'mnuBackEditDel'),
(10015, '&Adjustment', '调整(&A)', '調整(&A)', 'MdiFrmMain', 'mnuAdjustData'),
(10016, 'Ad&justment Query', '调整查询(&J)', '調整查詢(&J)', 'MdiFrmMain', 'mnuAdjustSch'),
(10017, 'Edit/Delete (&K)', '修改与删除(&K)', '修改與刪除(&K)', 'MdiFrmMain', 'mnuAdjustEditDel'),
(10018, '&Analysis', '物品分析(&A)', '物品分析(&A)', 'MdiFrmMain', 'MnuStkStat'),
(10019, '&Stock Status', '结存查询(&S)', '結存查詢(&S)', 'MdiFrmMain', 'mnuStkStakLeft'),
(10020, 'Movement &Totals', '汇总查询(&T)', '匯總查詢(&T)', 'MdiFrmMain', 'MnuStkStatnn'),
(10021, '&Money Totals', '金额汇总查询(&M)', '金額匯總查詢(&M)', 'MdiFrmMain', 'mnuMoneyTotalSch'),
(10022, 'Money &List', '金额明细查询(&L)', '金額明細查詢(&L)', 'MdiFrmMain', 'mnuMoneyListSch'),
(10023, '&Warning', '预警(&W)', '預警(&W)', 'MdiFrmMain', 'mnuWarning');

-- Caption rows added since.
INSERT IGNORE INTO tb_lang (id, eng, chs, cht, formname, ctrlname) VALUES
(10045, 'User Name:', '用户名：', '用戶名：', 'frmLogin', 'lblusername'),
(10046, 'Password:', '密　码：', '密　碼：', 'frmLogin', 'lblpwd'),
(10047, 'OK', '确定', '確定', 'frmLogin', 'cmdOK'),
(10048, 'Cancel', '取消', '取消', 'frmLogin', 'cmdCancel');

-- Parts registered before registration replaced commas and apostrophes: their numbers and texts
-- take the stored form registration writes (',' -> U+FF0C '，', ''' -> U+2019 '’'), which every
-- lookup gives what is typed, and the part's ledger, archive and check rows move with the number.
-- A number whose replaced form is already in use (both spellings were registered) keeps its
-- spelling, and so do its rows: the two parts are never merged. One transaction; a later run finds
-- nothing left to change but those kept.
CREATE TEMPORARY TABLE IF NOT EXISTS upgrade_part_no (
    part_no VARCHAR(30) NOT NULL PRIMARY KEY
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

START TRANSACTION;
DELETE FROM upgrade_part_no;
INSERT INTO upgrade_part_no (part_no)
SELECT n.part_no
  FROM (SELECT part_no FROM tb_part WHERE part_no LIKE '%''%' OR part_no LIKE '%,%'
        UNION
        SELECT part_no FROM tb_part_old WHERE part_no LIKE '%''%' OR part_no LIKE '%,%') n
 WHERE NOT EXISTS (SELECT 1 FROM tb_part x
                    WHERE x.part_no = REPLACE(REPLACE(n.part_no, ',', '，'), '''', '’'))
   AND NOT EXISTS (SELECT 1 FROM tb_part_old x
                    WHERE x.part_no = REPLACE(REPLACE(n.part_no, ',', '，'), '''', '’'))
   AND NOT EXISTS (SELECT 1 FROM tb_store x
                    WHERE x.part_no = REPLACE(REPLACE(n.part_no, ',', '，'), '''', '’'))
   AND NOT EXISTS (SELECT 1 FROM tb_store_old x
                    WHERE x.part_no = REPLACE(REPLACE(n.part_no, ',', '，'), '''', '’'))
   AND NOT EXISTS (SELECT 1 FROM tb_ledger_check x
                    WHERE x.part_no = REPLACE(REPLACE(n.part_no, ',', '，'), '''', '’'));

UPDATE tb_part t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');
UPDATE tb_store t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');
UPDATE tb_part_old t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');
UPDATE tb_store_old t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');
UPDATE tb_ledger_check t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');
UPDATE tb_ledger_repair t JOIN upgrade_part_no u ON u.part_no = t.part_no
   SET t.part_no = REPLACE(REPLACE(t.part_no, ',', '，'), '''', '’');

UPDATE tb_part
   SET part_name   = REPLACE(REPLACE(part_name, ',', '，'), '''', '’'),
       part_desc   = REPLACE(REPLACE(part_desc, ',', '，'), '''', '’'),
       goods_model = REPLACE(REPLACE(goods_model, ',', '，'), '''', '’'),
       mk_name     = REPLACE(REPLACE(mk_name, ',', '，'), '''', '’'),
       location    = REPLACE(REPLACE(location, ',', '，'), '''', '’')
 WHERE CONCAT_WS('', part_name, part_desc, goods_model, mk_name, location) LIKE '%''%'
    OR CONCAT_WS('', part_name, part_desc, goods_model, mk_name, location) LIKE '%,%';
UPDATE tb_part_old
   SET part_name   = REPLACE(REPLACE(part_name, ',', '，'), '''', '’'),
       part_desc   = REPLACE(REPLACE(part_desc, ',', '，'), '''', '’'),
       goods_model = REPLACE(REPLACE(goods_model, ',', '，'), '''', '’'),
       mk_name     = REPLACE(REPLACE(mk_name, ',', '，'), '''', '’'),
       location    = REPLACE(REPLACE(location, ',', '，'), '''', '’')
 WHERE CONCAT_WS('', part_name, part_desc, goods_model, mk_name, location) LIKE '%''%'
    OR CONCAT_WS('', part_name, part_desc, goods_model, mk_name, location) LIKE '%,%';
COMMIT;

DROP TEMPORARY TABLE upgrade_part_no;
