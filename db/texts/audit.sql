SET NAMES utf8mb4;

-- The audit window: its menu command, its column captions and the texts of its filters and
-- options (9400-9499), and the caption rows of its window (12300-12399 FrmAuditSch).
INSERT INTO tb_lang (id, eng, chs, cht, formname, ctrlname) VALUES
(10049, 'Audit Trail', '审计记录', '審計記錄', 'MdiFrmMain', 'mnuAudit'),
(9400, 'Time', '时间', '時間', NULL, NULL),
(9401, 'User', '用户', '用戶', NULL, NULL),
(9402, 'Account', '数据库账户', '資料庫賬戶', NULL, NULL),
(9403, 'Table', '表', '表', NULL, NULL),
(9404, 'Change', '操作', '操作', NULL, NULL),
(9405, 'Row', '记录', '記錄', NULL, NULL),
(9406, 'Old Values', '原值', '原值', NULL, NULL),
(9407, 'New Values', '新值', '新值', NULL, NULL),
(9408, 'Parts', '物品资料', '物品資料', NULL, NULL),
(9409, 'Ledger', '库存流水', '庫存流水', NULL, NULL),
(9410, 'Exchange Rates', '汇率', '匯率', NULL, NULL),
(9411, 'Users and Time Limit', '用户与改错时限', '用戶與改錯時限', NULL, NULL),
(9412, 'User', '用户', '用戶', NULL, NULL),
(9413, 'Date', '日期', '日期', NULL, NULL),
(9414, 'Records', '记录类别', '記錄類別', NULL, NULL),
(12300, 'Audit Trail', '审计记录', '審計記錄', 'FrmAuditSch', 'FrmAuditSch'),
(12301, 'Conditions', '查询条件', '查詢條件', 'FrmAuditSch', 'SSTab1_0'),
(12302, 'Result', '查询结果', '查詢結果', 'FrmAuditSch', 'SSTab1_1'),
(12303, '&Search', '查询(&S)', '查詢(&S)', 'FrmAuditSch', 'cmdSch'),
(12304, '&Export', '导出(&E)', '匯出(&E)', 'FrmAuditSch', 'cmdExl'),
(12305, '&Print', '打印(&P)', '列印(&P)', 'FrmAuditSch', 'cmdDrjc'),
(12306, '&Close', '关闭(&C)', '關閉(&C)', 'FrmAuditSch', 'cmdCancel'),
(12307, 'to', '至', '至', 'FrmAuditSch', 'lblTo');
