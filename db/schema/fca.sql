-- FCA_ brand tables (FCA warranty and recall parameters).
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE FCA_PARAMETRO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    TIPO_TRANSACAO_RECALL          VARCHAR(5),
    PRIMARY KEY (EMPRESA, REVENDA)
);
