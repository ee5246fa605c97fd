SET NAMES utf8mb4;

-- Caption rows of the query windows (11500-11599 FrmPtSchListMH, 11700-11799 FrmSchInfoINa).
-- Check boxes and the action options keep their design captions: the loader leaves check boxes
-- alone, and the five options share one name, so one row would give them all the same caption.
INSERT INTO tb_lang (id, eng, chs, cht, formname, ctrlname) VALUES
(11500, 'Stock Movements', '出入库明细查询', '出入庫明細查詢', 'FrmPtSchListMH', 'FrmPtSchListMH'),
(11501, 'Conditions', '查询条件', '查詢條件', 'FrmPtSchListMH', 'SSTab1_0'),
(11502, 'Result', '查询结果', '查詢結果', 'FrmPtSchListMH', 'SSTab1_1'),
(11503, '&Search', '查询(&S)', '查詢(&S)', 'FrmPtSchListMH', 'cmdSch'),
(11504, '&Export', '导出(&E)', '匯出(&E)', 'FrmPtSchListMH', 'cmdExl'),
(11505, '&Print', '打印(&P)', '列印(&P)', 'FrmPtSchListMH', 'cmdDrjc'),
(11506, '&Close', '关闭(&C)', '關閉(&C)', 'FrmPtSchListMH', 'cmdCancel'),
(11507, 'to', '至', '至', 'FrmPtSchListMH', 'lblTo'),
(11700, 'Part Catalogue', '物品资料查询', '物品資料查詢', 'FrmSchInfoINa', 'FrmSchInfoINa'),
(11701, 'Conditions', '查询条件', '查詢條件', 'FrmSchInfoINa', 'SSTab1_0'),
(11702, 'Result', '查询结果', '查詢結果', 'FrmSchInfoINa', 'SSTab1_1'),
(11703, '&Search', '查询(&S)', '查詢(&S)', 'FrmSchInfoINa', 'cmdSch'),
(11704, '&Export', '导出(&E)', '匯出(&E)', 'FrmSchInfoINa', 'cmdExl'),
(11705, '&Print', '打印(&P)', '列印(&P)', 'FrmSchInfoINa', 'cmdDrjc'),
(11706, '&Close', '关闭(&C)', '關閉(&C)', 'FrmSchInfoINa', 'cmdCancel'),
(11707, 'to', '至', '至', 'FrmSchInfoINa', 'lblTo');
