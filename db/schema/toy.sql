-- TOY_ brand tables (Toyota weekly demand).
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE TOY_DATA_SEMANA (
    DATA                           DATE,
    SEMANA                         INTEGER
);

CREATE TABLE TOY_DEMANDA_SEMANA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    ANO_SEMANA                     INTEGER NOT NULL,
    DEMANDA                        NUMERIC(15,4),
    FREQUENCIA                     INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO_SEMANA)
);
