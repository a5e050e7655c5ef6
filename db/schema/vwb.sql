-- VWB_ tables of the VW dealer interface.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first.

-- Invoices sent to the maker (FA3), by the title that paid them.
CREATE TABLE VWB_NOTAS_FA3 (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    TITULO                         NUMERIC(15,0),
    DUPLICATA                      VARCHAR(3),
    CLIENTE                        INTEGER,
    TIPO                           VARCHAR(2)
);
