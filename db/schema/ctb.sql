-- CTB_ accounting tables.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

-- Accounting entries. An entry is addressed by EMPRESA, REVENDA, ANO_MES and
-- LANCAMENTO; TIPO_LANCAMENTO (the posting kind, 'L', 'P', 'AD'...) and
-- USUARIO are this program's own columns, written by our accounting library
-- (a dealership's database gets them from db/upgrade/bibliotecas.sql).
CREATE TABLE CTB_LANCAMENTO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    ANO_MES                        INTEGER NOT NULL,
    LANCAMENTO                     INTEGER NOT NULL,
    DOCUMENTO                      INTEGER,
    HIS_COMPLEMENTAR               VARCHAR(400),
    OPERACAO                       INTEGER,
    ORIGEM                         CHAR(1),
    REVENDA_OPERACAO               INTEGER,
    TIPO_LANCAMENTO                VARCHAR(2),
    USUARIO                        INTEGER,
    VAL_LANCAMENTO                 NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, ANO_MES, LANCAMENTO)
);

-- Cross references of our accounting library: one number per set of the
-- nine inputs of a look-up (an empty text is kept as '-'). This program's own
-- table: keep it as db/upgrade/bibliotecas.sql creates it.
CREATE TABLE CTB_REFCRUZADA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CAIXA                          INTEGER NOT NULL,
    BANCO                          INTEGER NOT NULL,
    ORIGEM                         INTEGER NOT NULL,
    TIPO                           VARCHAR(2) NOT NULL,
    EVENTO                         VARCHAR(2) NOT NULL,
    TIPO_COBRANCA                  CHAR(1) NOT NULL,
    PAGAR_RECEBER                  CHAR(1) NOT NULL,
    REFCRUZADA                     INTEGER NOT NULL,
    PRIMARY KEY (EMPRESA, REVENDA, CAIXA, BANCO, ORIGEM, TIPO, EVENTO, TIPO_COBRANCA,
                 PAGAR_RECEBER)
);
