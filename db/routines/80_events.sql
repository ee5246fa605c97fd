-- What the server does by itself.
SET NAMES utf8mb4;

-- Tokens are only looked up right after a link was lost: the server itself drops those older than
-- a day, so no client's save ever waits behind the delete.
CREATE OR REPLACE EVENT ev_prune_commit_tokens ON SCHEDULE EVERY 1 HOUR
    DO DELETE FROM tb_commit_token WHERE created < now() - INTERVAL 1 DAY;
