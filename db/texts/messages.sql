SET NAMES utf8mb4;

-- The program's own texts: messages looked up by number and the main window's and login's
-- captions. Texts files are applied again by every set-up (see db/README.md).

-- ---------------------------------------------------------------------------------------
-- Messages and other texts looked up by number (formname and ctrlname stay NULL).
-- The client loads every row above 280 once at start-up.
-- ---------------------------------------------------------------------------------------
INSERT INTO tb_lang (id, eng, chs, cht) VALUES
-- login and user windows
(283, 'Please enter the user name!', '请输入用户名！', '請輸入用戶名！'),
(284, 'Wrong password, please try again!', '密码错误，请重新输入！', '密碼錯誤，請重新輸入！'),
-- main window
(286, 'The program is already running!', '本软件已经在运行，不能重复启动！', '本軟體已經在運行，不能重複啟動！'),
-- status-bar labels, followed directly by the user id and by the login time
(287, 'User: ', '当前用户：', '當前用戶：'),
(288, 'Login time: ', '登录时间：', '登錄時間：'),
(289, 'Log out and return to the login window?', '确定要登出并返回登录窗口吗？', '確定要登出並返回登錄視窗嗎？'),
(290, 'Exit the program?', '确定要退出系统吗？', '確定要退出系統嗎？'),
-- body of every success box; the title names the operation (saved, deleted, posted …)
(292, 'Completed successfully!', '操作成功！', '操作成功！'),
-- part maintenance and shared number entry
(293, 'The part number must have at least 3 characters!', '物品编码至少要有3个字符！', '物品編碼至少要有3個字元！'),
(294, 'The part data is incomplete, please fill in at least three boxes!', '物品资料不完整，请至少填写三项！', '物品資料不完整，請至少填寫三項！'),
(295, 'Please enter a valid number!', '请输入有效的数字！', '請輸入有效的數字！'),
(296, 'This part number does not exist!', '物品编码不存在！', '物品編碼不存在！'),
-- user rights
(301, 'You may only grant the Normal or Guest role!', '您只能设置普通用户或访客级别！', '您只能設置普通用戶或訪客級別！'),
-- also shown by the add-user window when the two passwords differ
(302, 'The login id may not contain quotes or commas, and both passwords must be the same!', '登录ID不能含有引号或逗号，且两次输入的密码必须相同！', '登錄ID不能含有引號或逗號，且兩次輸入的密碼必須相同！'),
(303, 'The user name may not contain quotes or commas!', '用户名不能含有引号或逗号！', '用戶名不能含有引號或逗號！'),
(304, 'Please enter the password!', '请输入密码！', '請輸入密碼！'),
(305, 'The password must have at least 3 characters!', '密码至少要有3个字符！', '密碼至少要有3個字元！'),
(306, 'This user id already exists!', '该用户ID已存在！', '該用戶ID已存在！'),
(307, 'The two passwords are not the same!', '两次输入的密码不一致！', '兩次輸入的密碼不一致！'),
-- query filters
(308, 'Please enter the part number!', '请输入物品编码！', '請輸入物品編碼！'),
(309, 'Please enter the part name!', '请输入物品名称！', '請輸入物品名稱！'),
(310, 'Please choose a user!', '请选择用户！', '請選擇用戶！'),
(311, 'The start date may not be later than the end date!', '开始日期不能晚于结束日期！', '開始日期不能晚於結束日期！'),
-- follows "part_no=<number>" in the delete question
(313, ' and all its stock records will be deleted. Continue?', '，该物品及其全部出入库记录将被删除，确定吗？', '，該物品及其全部出入庫記錄將被刪除，確定嗎？'),
(314, 'Nothing was changed, there is nothing to save!', '物品资料没有修改，无需保存！', '物品資料沒有修改，無需保存！'),
(319, 'Please enter the maker name!', '请输入厂商名称！', '請輸入廠商名稱！'),
(322, 'Please enter the model!', '请输入物品型号！', '請輸入物品型號！'),
-- ledger corrections
(362, 'Nothing was changed, there is nothing to save!', '记录没有修改，无需保存！', '記錄沒有修改，無需保存！'),
(363, 'Delete this record? The later balances of the part will be adjusted.', '确定要删除这条记录吗？其后的结存将随之调整。', '確定要刪除這條記錄嗎？其後的結存將隨之調整。'),
(364, 'Please enter the location!', '请输入存放位置！', '請輸入存放位置！'),
-- time-limit prompt: 474, a line break, then 475
(474, 'Normal users may correct or delete records only within this many days.', '普通用户只能修改或删除此天数以内的出入库记录。', '普通用戶只能修改或刪除此天數以內的出入庫記錄。'),
(475, 'Number of days (0 to 30000):', '请输入天数（0～30000）：', '請輸入天數（0～30000）：'),
(476, 'This part number already exists!', '该物品编码已存在！', '該物品編碼已存在！'),
(479, 'The stock-in quantity must be greater than 0!', '入库数量必须大于0！', '入庫數量必須大於0！'),
(481, 'This user has no stock-out of the part, nothing can be returned!', '该用户没有此物品的出库记录，不能退库！', '該用戶沒有此物品的出庫記錄，不能退庫！'),
(482, 'Please choose the user you are recording for!', '请选择代录的用户！', '請選擇代錄的用戶！'),
(483, 'The return may not exceed the last stock-out!', '退库数量不能多于最后一次出库数量！', '退庫數量不能多於最後一次出庫數量！'),
-- ledger corrections: a row changed since listed, and the effect line (%1 rows, %2 shift,
-- %3 lowest resulting balance)
(9101, 'This record was changed or deleted by another user after the list was shown. Nothing was saved; the list is searched again.', '该记录在列表显示后已被其他用户修改或删除，未作保存；列表将重新查询。', '該記錄在列表顯示後已被其他用戶修改或刪除，未作保存；列表將重新查詢。'),
(9102, 'Saving shifts the balance of %1 row(s), this one and the later ones, by %2; lowest resulting balance: %3.', '保存后本条及其后共 %1 条记录的结存将变动 %2，变动后最低结存为 %3。', '保存後本條及其後共 %1 條記錄的結存將變動 %2，變動後最低結存為 %3。'),
(9103, 'No balance changes.', '结存不变。', '結存不變。'),
(9104, 'Deleting shifts the balance of the %1 later row(s) by %2; lowest resulting balance: %3.', '删除后其后 %1 条记录的结存将变动 %2，变动后最低结存为 %3。', '刪除後其後 %1 條記錄的結存將變動 %2，變動後最低結存為 %3。'),
(9105, 'This is the part''s latest record: no balance changes and the record before it becomes the current one.', '这是该物品的最新记录：结存不变，前一条记录成为当前结存。', '這是該物品的最新記錄：結存不變，前一條記錄成為當前結存。'),
-- what a failed database call means for the action: unreachable, unreachable and not saved,
-- saved or not unknown, given up after conflicts (the driver's text follows as the detail)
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
-- a double-click on a listed row that the clerk's role may not change: an adjustment for a Normal
-- clerk, any row for a Guest (said in the status bar; nothing opens)
(9333, 'Only administrators and managers may change or delete an adjustment: nothing was opened.', '只有管理员和经理可以修改或删除调整记录：未打开修改窗口。', '只有管理員和經理可以修改或刪除調整記錄：未開啟修改視窗。'),
(9334, 'Guests may look records up but not change them: nothing was opened.', '访客只能查询记录，不能修改：未打开修改窗口。', '訪客只能查詢記錄，不能修改：未開啟修改視窗。'),
-- column captions of the part catalogue, in column order
(503, 'Part No', '物品编码', '物品編碼'),
(504, 'Part Name', '物品名称', '物品名稱'),
(505, 'Description', '物品说明', '物品說明'),
(506, 'Model', '物品型号', '物品型號'),
(507, 'Maker', '厂商名称', '廠商名稱'),
(508, 'Safety Stock', '安全库存', '安全庫存'),
(509, 'Location', '存放位置', '存放位置'),
(510, 'Registered', '录入日期', '錄入日期'),
-- exchange rates
(541, 'The currency name may not contain quotes or commas!', '币种名称不能含有引号或逗号！', '幣種名稱不能含有引號或逗號！'),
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

-- ---------------------------------------------------------------------------------------
-- Window captions: one block of 100 ids per window, keyed by formname and ctrlname.
--   10000-10099 MdiFrmMain           10100-10199 FrmUserRight      10200-10299 frmAddUser
--   10300-10399 FrmChgPwd            10400-10499 FrmPtNewIN        10500-10599 FrmPtIN
--   10600-10699 FrmPtOUT             10700-10799 FrmPtBACK         10800-10899 FrmPtAdjust
--   10900-10999 FrmPtUpdDel          11000-11099 FrmPtINEditDel    11100-11199 FrmPtOutEditDel
--   11200-11299 FrmPtBackEditDel     11300-11399 FrmPtAdjustEditDel
--   11400-11499 FrmSettingRate       11500-11599 FrmPtSchListMH    11600-11699 FrmStkStaknnf
--   11700-11799 FrmSchInfoINa        11800-11899 FrmPtSchTotalMH   11900-11999 FrmMoneySchListMH
--   12000-12099 FrmMoneySchTotalMH   12200-12299 FrmLedgerCheck    12300-12399 FrmAuditSch
--   12400-12499 AuditField (the audited columns in words)
--   12500 and up: free
-- Rows added to windows later, whatever their window, follow at 10045 (frmLogin). Separators
-- have no rows: a caption would replace the line.
-- ---------------------------------------------------------------------------------------
INSERT INTO tb_lang (id, eng, chs, cht, formname, ctrlname) VALUES
(10000, 'KorvaneV5.0 Client', 'KorvaneV5.0 Client', 'KorvaneV5.0 Client', 'MdiFrmMain', 'MdiFrmMain'),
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
(10023, '&Warning', '预警(&W)', '預警(&W)', 'MdiFrmMain', 'mnuWarning'),
(10024, '&Settings', '设置(&S)', '設置(&S)', 'MdiFrmMain', 'mnuSysConfg'),
(10025, 'User Rights', '用户权限', '用戶權限', 'MdiFrmMain', 'mnuUserRight'),
(10026, 'Correction Time Limit', '改错时限', '改錯時限', 'MdiFrmMain', 'mnuRgTime'),
(10027, 'Exchange Rates', '汇率设置', '匯率設置', 'MdiFrmMain', 'mnuExchange'),
(10028, 'Change Password', '更改密码', '更改密碼', 'MdiFrmMain', 'mnuchgPwd'),
(10029, 'Safety Stock', '安全库存', '安全庫存', 'MdiFrmMain', 'mnuSafStore'),
(10030, 'Language', '语言', '語言', 'MdiFrmMain', 'mnuLanguage'),
(10031, 'English', '英语', '英語', 'MdiFrmMain', 'mnuLang1'),
(10032, 'Simplified Chinese', '简体中文', '簡體中文', 'MdiFrmMain', 'mnuLang2'),
(10033, 'Traditional Chinese', '繁体中文', '繁體中文', 'MdiFrmMain', 'mnuLang3'),
(10034, '&Window', '窗口(&W)', '視窗(&W)', 'MdiFrmMain', 'mnuWindow'),
(10035, 'Cascade', '层叠', '層疊', 'MdiFrmMain', 'mnuWindow0'),
(10036, 'Tile Horizontally', '竖排', '豎排', 'MdiFrmMain', 'mnuWindow1'),
(10037, 'Tile Vertically', '横排', '橫排', 'MdiFrmMain', 'mnuWindow2'),
(10044, 'Close Window', '关闭窗口', '關閉視窗', 'MdiFrmMain', 'mnuWindowClose'),
(10038, '&Help', '帮助(&H)', '幫助(&H)', 'MdiFrmMain', 'mnuHelp'),
(10039, '&Contents', '说明(&A)', '說明(&A)', 'MdiFrmMain', 'mnuHelpExp'),
(10040, 'Online Help', '在线帮助', '線上幫助', 'MdiFrmMain', 'mnuHelpOnLine'),
(10041, 'Log Out', '登出', '登出', 'MdiFrmMain', 'mnuLogOut'),
(10042, 'E&xit', '退出系统(&X)', '退出系統(&X)', 'MdiFrmMain', 'mnuStarExit'),
(10045, 'User Name:', '用户名：', '用戶名：', 'frmLogin', 'lblusername'),
(10046, 'Password:', '密　码：', '密　碼：', 'frmLogin', 'lblpwd'),
(10047, 'OK', '确定', '確定', 'frmLogin', 'cmdOK'),
(10048, 'Cancel', '取消', '取消', 'frmLogin', 'cmdCancel');
