-- FOR_ Ford dealership tables.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE FOR_PARAMETRO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    FAT_AJUSTE_BA                  NUMERIC(9,4),
    FAT_AJUSTE_SP                  NUMERIC(9,4),
    INTEGRA_AUTO_BUSCA             CHAR(1),
    OPC_CALC_REPOS                 CHAR(1),
    PERC_FIDELIDADE                NUMERIC(9,4),
    TOLERANCIA_FP9                 NUMERIC(15,2),
    USU_EMAIL_FP9                  VARCHAR(60),
    UTILIZA_FORDSEIS               CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA)
);

-- Orders of the maker's online parts shop, by dealership.
CREATE TABLE FOR_AUTO_BUSCA_PEDIDO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    ORDER_ID                       INTEGER,
    PAYMENT_CODE                   VARCHAR(60)
);
