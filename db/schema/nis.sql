-- NIS_ NIS tables.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE NIS_ITEM_ESTOQUE (
    EMPRESA                        INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    QT_PEDIDO_MINIMO               NUMERIC(15,4)
);
