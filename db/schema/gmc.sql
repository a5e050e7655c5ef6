-- GMC_ brand tables (GM parameters and repurchases).
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE GMC_PARAMETRO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    TOLERANCIA_NP                  NUMERIC(15,2),
    USU_EMAIL_NP                   VARCHAR(60),
    PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE GMC_RECOMPRA (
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
