-- FIN_TITULO_PAGAMENTO.CONTADOR_OPERACAO_CONDICAO: a column of this program's
-- own, not of the DMS. When the financial integration finds it, the payment
-- of an advance that an invoice's advance condition makes keeps the CONTADOR
-- of that condition row (FAT_OPERACAO_CONDICAO), as the invoice's titles do
-- in FIN_TITULO.CONTADOR_OPERACAO_CONDICAO. An invoice integrated one line
-- kind per run (separate titles for parts and services) then has a kind run
-- again refused for its advances too. Without it the program still posts and
-- cancels; only a run of the whole invoice looks for the advances it paid.
--
-- Adds the column only when it is missing: running it again changes nothing.
-- Firebird 3, with isql, on the database named on its command line:
--
--     isql-fb -user SYSDBA -password <password> <host:/path/dms.fdb> -i fin_titulo_pagamento_contador_condicao.sql
--
-- The same for the other database kinds, to run by hand:
--
--   SQL Server:
--     IF COL_LENGTH('FIN_TITULO_PAGAMENTO', 'CONTADOR_OPERACAO_CONDICAO') IS NULL
--         ALTER TABLE FIN_TITULO_PAGAMENTO ADD CONTADOR_OPERACAO_CONDICAO INTEGER NULL;
--
--   Oracle (a column already there raises ORA-01430, which the block ignores):
--     BEGIN EXECUTE IMMEDIATE 'ALTER TABLE FIN_TITULO_PAGAMENTO ADD (CONTADOR_OPERACAO_CONDICAO NUMBER(10))';
--     EXCEPTION WHEN OTHERS THEN IF SQLCODE <> -1430 THEN RAISE; END IF; END;
--
--   DB2 (run it only when
--     SELECT COUNT(*) FROM SYSCAT.COLUMNS WHERE TABNAME = 'FIN_TITULO_PAGAMENTO'
--       AND COLNAME = 'CONTADOR_OPERACAO_CONDICAO'
--   answers 0):
--     ALTER TABLE FIN_TITULO_PAGAMENTO ADD COLUMN CONTADOR_OPERACAO_CONDICAO INTEGER;

SET BAIL ON;
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'FIN_TITULO_PAGAMENTO'
                       AND RDB$FIELD_NAME = 'CONTADOR_OPERACAO_CONDICAO')) THEN
        EXECUTE STATEMENT 'ALTER TABLE FIN_TITULO_PAGAMENTO ADD CONTADOR_OPERACAO_CONDICAO INTEGER';
END^

SET TERM ; ^
COMMIT;
