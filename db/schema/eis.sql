-- EIS_ codes of the companies and dealerships in the external EIS system.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order.

CREATE TABLE EIS_EMPRESA (
    EMPRESA                        INTEGER NOT NULL,
    PRIMARY KEY (EMPRESA)
);

-- One EIS company and dealership mapped to one company and dealership of the DMS.
CREATE TABLE EIS_REVENDA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    EMPRESA_MERIDAN                INTEGER,
    REVENDA_MERIDAN                INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA)
);
