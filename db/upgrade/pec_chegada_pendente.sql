-- PEC_CHEGADA_PENDENTE: a table of this program's own, not of the DMS. When the
-- stock posting of an entry finds it, it writes one row per pending request
-- (OFI_PECA_PENDENTE) that the order receipt or the arrival of the entry
-- changed: the request's state before that step and what the step wrote (the
-- requested part's allocation and status, the OS line and picking-list line,
-- the counter line's commitment and state, the item's reservation counters).
-- A cancellation or deletion of the entry then undoes exactly that and removes
-- the entry's rows. Without the table the program still posts and reverses,
-- walking the requests the arrivals served.
--
-- Creates the table and its indexes only when missing: running it again
-- changes nothing. Firebird 3, with isql, on the database named on its
-- command line:
--
--     isql-fb -user SYSDBA -password <password> <host:/path/dms.fdb> -i pec_chegada_pendente.sql
--
-- The same for the other database kinds, to run by hand. The columns, in this
-- order, with the types of the Firebird statement below (INTEGER, NUMERIC(15,0)
-- for the invoice number, NUMERIC(15,4) for quantities, NUMERIC(15,2) for
-- VAL_TOTAL_ANTERIOR, CHAR(1), VARCHAR(5), DATE), and the same primary key:
--
--   SQL Server (DATE as DATE, NUMERIC as NUMERIC):
--     IF OBJECT_ID('PEC_CHEGADA_PENDENTE', 'U') IS NULL
--     BEGIN
--         CREATE TABLE PEC_CHEGADA_PENDENTE ( <the columns and key below> );
--         CREATE INDEX PEC_CHEGADA_PENDENTE_PEND ON PEC_CHEGADA_PENDENTE
--             (EMPRESA, REVENDA_PENDENTE, CONTATO, ITEM_ESTOQUE, CONTADOR_PENDENTE, SEQUENCIA);
--         CREATE INDEX PEC_CHEGADA_PENDENTE_SEQ ON PEC_CHEGADA_PENDENTE (SEQUENCIA DESC);
--     END
--
--   Oracle (NUMBER(10) for INTEGER, NUMBER(15,4) for NUMERIC(15,4); a table
--   already there raises ORA-00955, which the block ignores):
--     BEGIN EXECUTE IMMEDIATE 'CREATE TABLE PEC_CHEGADA_PENDENTE ( <the columns and key below> )';
--     EXCEPTION WHEN OTHERS THEN IF SQLCODE <> -955 THEN RAISE; END IF; END;
--     (then the two indexes the same way)
--
--   DB2 (run the statements only when
--     SELECT COUNT(*) FROM SYSCAT.TABLES WHERE TABNAME = 'PEC_CHEGADA_PENDENTE'
--   answers 0; DECIMAL for NUMERIC):
--     CREATE TABLE PEC_CHEGADA_PENDENTE ( <the columns and key below> );
--     CREATE INDEX PEC_CHEGADA_PENDENTE_PEND ON PEC_CHEGADA_PENDENTE
--         (EMPRESA, REVENDA_PENDENTE, CONTATO, ITEM_ESTOQUE, CONTADOR_PENDENTE, SEQUENCIA);
--     CREATE INDEX PEC_CHEGADA_PENDENTE_SEQ ON PEC_CHEGADA_PENDENTE (SEQUENCIA DESC);

SET BAIL ON;
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PEC_CHEGADA_PENDENTE')) THEN
        EXECUTE STATEMENT
            'CREATE TABLE PEC_CHEGADA_PENDENTE (
                EMPRESA                        INTEGER NOT NULL,
                REVENDA                        INTEGER NOT NULL,
                NUMERO_NOTA_FISCAL             NUMERIC(15,0) NOT NULL,
                SERIE_NOTA_FISCAL              VARCHAR(5) NOT NULL,
                TIPO_TRANSACAO                 VARCHAR(5) NOT NULL,
                CONTADOR                       INTEGER NOT NULL,
                SEQUENCIA                      INTEGER NOT NULL,
                REVENDA_PENDENTE               INTEGER NOT NULL,
                CONTATO                        INTEGER NOT NULL,
                ITEM_ESTOQUE                   INTEGER NOT NULL,
                CONTADOR_PENDENTE              INTEGER NOT NULL,
                ORDEM                          INTEGER,
                STATUS_ANTERIOR                CHAR(1),
                DTA_ULT_ALT_ANTERIOR           DATE,
                DTA_CONCLUSAO_ANTERIOR         DATE,
                QUANTIDADE_ANTERIOR            NUMERIC(15,4),
                NRO_SOLICITACAO                INTEGER,
                NRO_LANCAMENTO_SOL             INTEGER,
                SITUACAO_SOL_ANTERIOR          INTEGER,
                QTD_ALOCADA_SOL                NUMERIC(15,4),
                NRO_LANCAMENTO_OS              INTEGER,
                QTD_OS                         NUMERIC(15,4),
                QTD_ROMANEIO                   NUMERIC(15,4),
                ORDEM_BALCAO                   INTEGER,
                QTDE_COMPROMETIDA_BALCAO       NUMERIC(15,4),
                COMPROMETIDO_ANTERIOR          CHAR(1),
                QTDE_DISPONIVEL_ANTERIOR       NUMERIC(15,4),
                VAL_TOTAL_ANTERIOR             NUMERIC(15,2),
                QTD_ORCADA                     NUMERIC(15,4),
                QTD_ALOCADA                    NUMERIC(15,4),
                QTD_COMPROMETIDA               NUMERIC(15,4),
                QTD_NEGOCIACAO                 NUMERIC(15,4),
                PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,
                             SEQUENCIA, REVENDA_PENDENTE, CONTATO, ITEM_ESTOQUE, CONTADOR_PENDENTE)
            )';
END^

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'PEC_CHEGADA_PENDENTE_PEND')) THEN
        EXECUTE STATEMENT
            'CREATE INDEX PEC_CHEGADA_PENDENTE_PEND ON PEC_CHEGADA_PENDENTE
                (EMPRESA, REVENDA_PENDENTE, CONTATO, ITEM_ESTOQUE, CONTADOR_PENDENTE, SEQUENCIA)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'PEC_CHEGADA_PENDENTE_SEQ')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX PEC_CHEGADA_PENDENTE_SEQ ON PEC_CHEGADA_PENDENTE (SEQUENCIA)';
END^

SET TERM ; ^
COMMIT;
