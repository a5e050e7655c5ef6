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

-- Customers whose credit limit goes to the brand's limit service; DTA_ENVIO
-- stays null until it is sent.
CREATE TABLE REN_LIMITE_CREDITO (
    CLIENTE                        INTEGER NOT NULL,
    DTA_ENVIO                      TIMESTAMP
);
