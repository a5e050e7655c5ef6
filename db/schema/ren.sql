-- REN_ Renault dealership tables.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE REN_PARAMETRO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    NOVA_GARANTIA                  CHAR(1),
    UTILIZA_AGENDA_ONLINE          CHAR(1),
    UTILIZA_PLR_API                CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA)
);
