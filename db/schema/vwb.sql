-- VWB_ brand tables (Volkswagen order and sale records of an invoice).
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

-- Invoices sent to the maker (FA3), by the title that paid them.
CREATE TABLE VWB_NOTAS_FA3 (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    TITULO                         NUMERIC(15,0),
    DUPLICATA                      VARCHAR(3),
    CLIENTE                        INTEGER,
    TIPO                           VARCHAR(2)
);

CREATE TABLE VWB_PEDIDO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    NUMERO_NOTA_FISCAL             NUMERIC(15,0),
    SERIE_NOTA_FISCAL              VARCHAR(5),
    TIPO_TRANSACAO                 VARCHAR(5),
    CONTADOR                       INTEGER
);

CREATE TABLE VWB_PEDIDO_RECEBIDO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    NUMERO_NOTA_FISCAL             NUMERIC(15,0),
    SERIE_NOTA_FISCAL              VARCHAR(5),
    TIPO_TRANSACAO                 VARCHAR(5),
    CONTADOR                       INTEGER
);

CREATE TABLE VWB_PEDIDO_TERCEIRO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    NUMERO_NOTA_FISCAL             NUMERIC(15,0),
    SERIE_NOTA_FISCAL              VARCHAR(5),
    TIPO_TRANSACAO                 VARCHAR(5),
    CONTADOR                       INTEGER
);

CREATE TABLE VWB_VENDA_NORMAL_NF (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    NUMERO_NOTA_FISCAL             NUMERIC(15,0),
    SERIE_NOTA_FISCAL              VARCHAR(5),
    TIPO_TRANSACAO                 VARCHAR(5),
    CONTADOR                       INTEGER
);
