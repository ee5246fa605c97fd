-- What a new database starts with: the roles' correction limit, the local currency and one more,
-- and the first users. A database of an earlier release keeps its own rows: currencies and users
-- are added only to empty tables.
SET NAMES utf8mb4;

-- Roles 1 Admin, 2 Manager, 3 Normal, 4 Guest. Only role 3's limit is read; the others carry the
-- same value so that no row looks unset.
INSERT IGNORE INTO tb_role (role_id, chgErrDays) VALUES
(1, 3),
(2, 3),
(3, 3),
(4, 3);

-- Currencies: rate = units of the currency per unit of local currency.
SET @first_rates = NOT EXISTS (SELECT 1 FROM tb_exchg);
INSERT INTO tb_exchg (id, cur_name, rate, adj_date, islocal, isvalid, users)
SELECT 1, '人民币', 1, '2026-01-01 00:00:00', 'Y', 'Y', 'admin' FROM DUAL WHERE @first_rates
UNION ALL
SELECT 2, '美元', 0.14, '2026-01-01 00:00:00', 'N', 'Y', 'admin' FROM DUAL WHERE @first_rates;

-- First users. Users sign in with database accounts of their own; '$argon2id$locked' marks a user
-- without one, whom nobody can sign in as. The set-up gives the administrator his account and
-- password; nobody gets a built-in password. dkitmuzxw is the proxy recording account that posts
-- on behalf of the clerks.
SET @first_users = NOT EXISTS (SELECT 1 FROM tb_user);
INSERT INTO tb_user (user_id, user_name, user_desc, pwd, status, filler, role)
SELECT 'admin', '系统管理员', '系统管理员，维护用户、权限与汇率', '$argon2id$locked', 'Y', 'admin', 1
  FROM DUAL WHERE @first_users
UNION ALL
SELECT 'dkitmuzxw', '代录账户', '代他人录入出入库单', '$argon2id$locked', 'Y', 'admin', 3
  FROM DUAL WHERE @first_users;
