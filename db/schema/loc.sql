-- LOC_ rental tables.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE LOC_NOTAS_DESPESAS (
    CONTADOR_NOTA                  INTEGER,
    EMPRESA                        INTEGER,
    NUMERO_NOTA_FISCAL             NUMERIC(15,0),
    REVENDA                        INTEGER,
    SERIE_NOTA_FISCAL              VARCHAR(5),
    TIPO_TRANSACAO                 VARCHAR(5)
);
