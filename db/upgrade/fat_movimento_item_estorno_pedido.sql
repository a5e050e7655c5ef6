-- FAT_MOVIMENTO_ITEM.QTD_BAIXA_PEDIDO and QTD_LIBERADA_PEDIDA: columns of this
-- program's own, not of the DMS. When the stock posting of an entry finds them
-- it keeps on each invoice row what the row moved on its purchase order: what
-- it received on the order line (PEC_ITEM_PEDIDO.QTDE_BAIXADA, capped at what
-- the line still lacked) and what it took off the item's quantity on order
-- (PEC_ITEM_REVENDA.QTD_PEDIDA, floored at 0). A cancellation or deletion of
-- the entry then gives back exactly that. Without them the program still
-- posts and reverses, giving back the row's whole quantity.
--
-- Adds each column only when it is missing: running it again changes nothing.
-- Firebird 3, with isql, on the database named on its command line:
--
--     isql-fb -user SYSDBA -password <password> <host:/path/dms.fdb> -i fat_movimento_item_estorno_pedido.sql
--
-- The same for the other database kinds, to run by hand:
--
--   SQL Server:
--     IF COL_LENGTH('FAT_MOVIMENTO_ITEM', 'QTD_BAIXA_PEDIDO') IS NULL
--         ALTER TABLE FAT_MOVIMENTO_ITEM ADD QTD_BAIXA_PEDIDO NUMERIC(15,4) NULL;
--     IF COL_LENGTH('FAT_MOVIMENTO_ITEM', 'QTD_LIBERADA_PEDIDA') IS NULL
--         ALTER TABLE FAT_MOVIMENTO_ITEM ADD QTD_LIBERADA_PEDIDA NUMERIC(15,4) NULL;
--
--   Oracle (each block once; a column already there raises ORA-01430, which
--   the block ignores):
--     BEGIN EXECUTE IMMEDIATE 'ALTER TABLE FAT_MOVIMENTO_ITEM ADD (QTD_BAIXA_PEDIDO NUMBER(15,4))';
--     EXCEPTION WHEN OTHERS THEN IF SQLCODE <> -1430 THEN RAISE; END IF; END;
--     BEGIN EXECUTE IMMEDIATE 'ALTER TABLE FAT_MOVIMENTO_ITEM ADD (QTD_LIBERADA_PEDIDA NUMBER(15,4))';
--     EXCEPTION WHEN OTHERS THEN IF SQLCODE <> -1430 THEN RAISE; END IF; END;
--
--   DB2 (run each statement only when
--     SELECT COUNT(*) FROM SYSCAT.COLUMNS WHERE TABNAME = 'FAT_MOVIMENTO_ITEM' AND COLNAME = '<column>'
--   answers 0):
--     ALTER TABLE FAT_MOVIMENTO_ITEM ADD COLUMN QTD_BAIXA_PEDIDO DECIMAL(15,4);
--     ALTER TABLE FAT_MOVIMENTO_ITEM ADD COLUMN QTD_LIBERADA_PEDIDA DECIMAL(15,4);

SET BAIL ON;
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'FAT_MOVIMENTO_ITEM'
                       AND RDB$FIELD_NAME = 'QTD_BAIXA_PEDIDO')) THEN
        EXECUTE STATEMENT 'ALTER TABLE FAT_MOVIMENTO_ITEM ADD QTD_BAIXA_PEDIDO NUMERIC(15,4)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'FAT_MOVIMENTO_ITEM'
                       AND RDB$FIELD_NAME = 'QTD_LIBERADA_PEDIDA')) THEN
        EXECUTE STATEMENT 'ALTER TABLE FAT_MOVIMENTO_ITEM ADD QTD_LIBERADA_PEDIDA NUMERIC(15,4)';
END^

SET TERM ; ^
COMMIT;
