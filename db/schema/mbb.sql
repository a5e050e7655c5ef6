-- MBB_ brand tables (Mercedes-Benz repurchases).
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE MBB_RECOMPRA (
    CONTADOR_SAIDA                 INTEGER,
    EMPRESA                        INTEGER,
    NUMERO_NOTA_SAIDA              NUMERIC(15,0),
    NUMERO_ORDEM_RETORNO           INTEGER,
    ORDEM_NOTA_SAIDA               INTEGER,
    REVENDA                        INTEGER,
    SERIE_NOTA_SAIDA               VARCHAR(5),
    SITUACAO_ITEM                  CHAR(1),
    TIPO_TRANSACAO_SAIDA           VARCHAR(5)
);
