SET NAMES utf8mb4;

-- Captions of the user windows and of the safety-stock list's preview window.
--   10100-10199 FrmUserRight   10200-10299 frmAddUser   10300-10399 FrmChgPwd
--   12100-12119 DrWarning (the preview's buttons; the list's own labels follow langIndex)
INSERT INTO tb_lang (id, eng, chs, cht, formname, ctrlname) VALUES
(10100, 'User Rights', '用户权限', '用戶權限', 'FrmUserRight', 'FrmUserRight'),
(10101, 'Users:', '用户：', '用戶：', 'FrmUserRight', 'Label1'),
(10102, 'Role:', '级别：', '級別：', 'FrmUserRight', 'Label2'),
(10103, '&Add User', '添加用户(&A)', '添加用戶(&A)', 'FrmUserRight', 'cmdadd'),
(10104, '&Edit User', '修改用户(&U)', '修改用戶(&U)', 'FrmUserRight', 'cmdUpd'),
(10105, '&Delete User', '删除用户(&D)', '刪除用戶(&D)', 'FrmUserRight', 'cmdDel'),
(10106, '&Save Role', '保存级别(&S)', '保存級別(&S)', 'FrmUserRight', 'cmdSave'),
(10107, 'E&xit', '退出(&X)', '退出(&X)', 'FrmUserRight', 'cmdExit'),

(10200, 'Add User', '添加用户', '添加用戶', 'frmAddUser', 'frmAddUser'),
(10201, 'Login ID:', '登录ID：', '登錄ID：', 'frmAddUser', 'Label1'),
(10202, 'User Name:', '用户名：', '用戶名：', 'frmAddUser', 'Label2'),
(10203, 'Description:', '用户描述：', '用戶描述：', 'frmAddUser', 'Label3'),
(10204, 'Password:', '密码：', '密碼：', 'frmAddUser', 'Label4'),
(10205, 'Password Again:', '确认密码：', '確認密碼：', 'frmAddUser', 'Label5'),
(10206, '&Save', '保存(&S)', '保存(&S)', 'frmAddUser', 'cmdSave'),
(10207, '&Cancel', '取消(&C)', '取消(&C)', 'frmAddUser', 'cmdCancel'),

(10300, 'Change Password', '更改密码', '更改密碼', 'FrmChgPwd', 'FrmChgPwd'),
(10301, 'Login ID:', '登录ID：', '登錄ID：', 'FrmChgPwd', 'Label1'),
(10302, 'User Name:', '用户名：', '用戶名：', 'FrmChgPwd', 'Label2'),
(10303, 'Description:', '用户描述：', '用戶描述：', 'FrmChgPwd', 'Label3'),
(10304, 'New Password:', '新密码：', '新密碼：', 'FrmChgPwd', 'Label4'),
(10305, 'Password Again:', '确认密码：', '確認密碼：', 'FrmChgPwd', 'Label5'),
(10306, '&Save', '保存(&S)', '保存(&S)', 'FrmChgPwd', 'cmdSave'),
(10307, '&Cancel', '取消(&C)', '取消(&C)', 'FrmChgPwd', 'cmdCancel'),

(12100, '&Print', '打印(&P)', '列印(&P)', 'DrWarning', 'cmdPrint'),
(12101, '&Save as PDF', '另存为PDF(&S)', '另存為PDF(&S)', 'DrWarning', 'cmdSavePdf'),
(12102, 'First', '首页', '首頁', 'DrWarning', 'cmdFirst'),
(12103, 'Previous', '上一页', '上一頁', 'DrWarning', 'cmdPrevious'),
(12104, 'Next', '下一页', '下一頁', 'DrWarning', 'cmdNext'),
(12105, 'Last', '末页', '末頁', 'DrWarning', 'cmdLast'),
(12106, '&Close', '关闭(&C)', '關閉(&C)', 'DrWarning', 'cmdClose');

-- Messages of the user windows, here so that an existing database takes them over too.
INSERT INTO tb_lang (id, eng, chs, cht) VALUES
-- a login id or user name must name one user only, and postings keep their clerk
(9221, 'This login id is another user''s name: a login with it could not tell the two apart!', '该登录ID已是其他用户的用户名，登录时无法区分！', '該登錄ID已是其他用戶的用戶名，登錄時無法區分！'),
(9222, 'This user name is already another user''s name or login id: a login with it could not tell them apart!', '该用户名已是其他用户的用户名或登录ID，登录时无法区分！', '該用戶名已是其他用戶的用戶名或登錄ID，登錄時無法區分！'),
(9223, 'This login id appears in stock records and cannot be changed!', '该登录ID已有出入库记录，不能修改！', '該登錄ID已有出入庫記錄，不能修改！');

INSERT INTO tb_lang (id, eng, chs, cht) VALUES
-- the server itself refuses what the signed-in user's role may not do
(9224, 'The database refused this: your role may not do it.', '数据库拒绝了此操作：您的角色无权执行。', '資料庫拒絕了此操作：您的角色無權執行。');
