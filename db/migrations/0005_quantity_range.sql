-- Quantities and balances are 16-bit whole numbers in the program: the ledger refuses any other,
-- whoever writes. A database holding a row outside the range stops here with the server's
-- message; nothing is changed then, and that row is for the administrator to look at.
ALTER TABLE tb_store
    ADD CONSTRAINT IF NOT EXISTS ck_store_quantity CHECK (min_qty BETWEEN -32768 AND 32767),
    ADD CONSTRAINT IF NOT EXISTS ck_store_balance CHECK (balance BETWEEN -32768 AND 32767);
