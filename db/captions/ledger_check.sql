SET NAMES utf8mb4;

-- The ledger self-check: its menu command, its messages and column captions (9200-9299), and
-- the caption rows of its window (12200-12299 FrmLedgerCheck).
INSERT INTO tb_lang (id, eng, chs, cht, formname, ctrlname) VALUES
(10043, 'Ledger Self-Check', '账目自检', '賬目自檢', 'MdiFrmMain', 'mnuLedgerCheck'),
(9200, 'Part No', '物品编码', '物品編碼', NULL, NULL),
(9201, 'Part Name', '物品名称', '物品名稱', NULL, NULL),
(9202, 'First Broken Row', '首个错误记录', '首個錯誤記錄', NULL, NULL),
(9203, 'Stored Balance', '记录结存', '記錄結存', NULL, NULL),
(9204, 'Expected Balance', '应有结存', '應有結存', NULL, NULL),
(9205, 'Marked Rows', '结存标记数', '結存標記數', NULL, NULL),
(9206, 'Mark on Last Row', '标记在末条', '標記在末條', NULL, NULL),
(9207, 'Balance Breaks', '结存错误数', '結存錯誤數', NULL, NULL),
(9208, 'Part Registered', '物品已登记', '物品已登記', NULL, NULL),
(9209, 'Last Row', '末条记录', '末條記錄', NULL, NULL),
(9210, 'Repair the ledger of part %1? Its balances are re-chained from the first broken row and the mark is put on its last row.', '修复物品 %1 的账目吗？将从首个错误记录起重新计算结存，并把结存标记放在其最后一条记录上。', '修復物品 %1 的賬目嗎？將從首個錯誤記錄起重新計算結存，並把結存標記放在其最後一條記錄上。', NULL, NULL),
(9211, 'Repair the ledgers of all %1 listed parts?', '修复列表中全部 %1 种物品的账目吗？', '修復列表中全部 %1 種物品的賬目嗎？', NULL, NULL),
(9212, 'Repaired %1 part(s): %2 balance(s) and %3 mark(s) changed.', '已修复 %1 种物品：更改结存 %2 处，结存标记 %3 处。', '已修復 %1 種物品：更改結存 %2 處，結存標記 %3 處。', NULL, NULL),
(9213, 'The ledger is sound: there is nothing to repair.', '账目无误，无需修复。', '賬目無誤，無需修復。', NULL, NULL),
(9214, 'Not repaired, the part is not registered: %1', '物品未登记，未作修复：%1', '物品未登記，未作修復：%1', NULL, NULL),
(9215, 'Not repaired, the re-chained balance would leave the range -32768..32767: %1', '重新计算的结存超出 -32768..32767，未作修复：%1', '重新計算的結存超出 -32768..32767，未作修復：%1', NULL, NULL),
(9218, 'Stock-In Sums Sound', '入库累计无误', '入庫累計無誤', NULL, NULL),
(9216, 'Please choose a part in the list first!', '请先在列表中选择一种物品！', '請先在列表中選擇一種物品！', NULL, NULL),
(9217, 'Check reads the whole ledger and lists every part whose rows break a rule: not exactly one row marked as the current balance, the mark not on the part''s last row, a balance that is not the previous balance plus the row''s quantity, rows of an unregistered part, or stock-in sums (behind the average price) that differ from the stock-in rows. Repair re-chains the balances from the first broken row, marks the last row and recounts the sums; nothing else changes, and every repair is recorded.', '检查将读取全部账目，列出记录违反规则的物品：结存标记不是恰好一条、标记不在最后一条记录上、结存不等于上一条结存加本条数量、物品未登记却有账目记录、或入库累计（平均入库价的依据）与入库记录不符。修复将从首个错误记录起重新计算结存，把标记放在最后一条记录上，并重新累计入库；其他内容不变，每次修复都有记录。', '檢查將讀取全部賬目，列出記錄違反規則的物品：結存標記不是恰好一條、標記不在最後一條記錄上、結存不等於上一條結存加本條數量、物品未登記卻有賬目記錄、或入庫累計（平均入庫價的依據）與入庫記錄不符。修復將從首個錯誤記錄起重新計算結存，把標記放在最後一條記錄上，並重新累計入庫；其他內容不變，每次修復都有記錄。', NULL, NULL),
(12200, 'Ledger Self-Check', '账目自检', '賬目自檢', 'FrmLedgerCheck', 'FrmLedgerCheck'),
(12201, 'About', '说明', '說明', 'FrmLedgerCheck', 'SSTab1_0'),
(12202, 'Broken Parts', '错误物品', '錯誤物品', 'FrmLedgerCheck', 'SSTab1_1'),
(12203, '&Check', '检查(&S)', '檢查(&S)', 'FrmLedgerCheck', 'cmdSch'),
(12204, '&Export', '导出(&E)', '匯出(&E)', 'FrmLedgerCheck', 'cmdExl'),
(12205, '&Print', '打印(&P)', '列印(&P)', 'FrmLedgerCheck', 'cmdDrjc'),
(12206, '&Repair', '修复(&R)', '修復(&R)', 'FrmLedgerCheck', 'cmdRepair'),
(12207, 'Repair &All', '全部修复(&A)', '全部修復(&A)', 'FrmLedgerCheck', 'cmdRepairAll'),
(12208, '&Close', '关闭(&C)', '關閉(&C)', 'FrmLedgerCheck', 'cmdCancel');
