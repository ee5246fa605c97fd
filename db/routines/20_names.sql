-- Names for the numbers the books store: a user's role (tb_user.role, NULL counting as Normal) and
-- a ledger row's movement (tb_store.actions). The client's names are core::Role and
-- ledger::Action; these are the same numbers.
SET NAMES utf8mb4;

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' FUNCTION role_admin()
RETURNS INT DETERMINISTIC NO SQL SQL SECURITY INVOKER RETURN 1;
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' FUNCTION role_manager()
RETURNS INT DETERMINISTIC NO SQL SQL SECURITY INVOKER RETURN 2;
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' FUNCTION role_normal()
RETURNS INT DETERMINISTIC NO SQL SQL SECURITY INVOKER RETURN 3;
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' FUNCTION role_guest()
RETURNS INT DETERMINISTIC NO SQL SQL SECURITY INVOKER RETURN 4;

CREATE OR REPLACE DEFINER='korvane_books'@'localhost' FUNCTION move_in()
RETURNS INT DETERMINISTIC NO SQL SQL SECURITY INVOKER RETURN 1;
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' FUNCTION move_out()
RETURNS INT DETERMINISTIC NO SQL SQL SECURITY INVOKER RETURN 2;
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' FUNCTION move_return()
RETURNS INT DETERMINISTIC NO SQL SQL SECURITY INVOKER RETURN 3;
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' FUNCTION move_adjust()
RETURNS INT DETERMINISTIC NO SQL SQL SECURITY INVOKER RETURN 4;

-- A user's role as stored; a user without one counts as Normal.
CREATE OR REPLACE DEFINER='korvane_books'@'localhost' FUNCTION effective_role(stored INT)
RETURNS INT DETERMINISTIC NO SQL SQL SECURITY INVOKER RETURN IFNULL(stored, 3);
