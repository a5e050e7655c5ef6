-- The tables and columns of this program's own companion libraries
-- (platform/companion), for a dealership's database that was not built from
-- db/schema. Idempotent: each table or column is added only when the
-- database lacks it; nothing that exists is changed.
--
-- Firebird 3 (isql-fb):
--     isql-fb -user SYSDBA -password '...' /path/dms.fdb -i db/upgrade/bibliotecas.sql
-- On the other database kinds run the CREATE TABLE and ALTER TABLE texts
-- inside the EXECUTE STATEMENT strings, for the tables and columns missing.
--
-- The program asks the catalogue once per connection: start it again after
-- running this script.
--
-- CTB_REFCRUZADA          cross references of the accounting library: one
--                         number per set of the nine inputs of a look-up (an
--                         empty text kept as '-'); without it no title whose
--                         writer integrates accounting is written.
-- CTB_LANCAMENTO          the DMS's ledger; the accounting library adds the
--   .TIPO_LANCAMENTO      posting kind ('L', 'P', 'AD'...) and the user of
--   .USUARIO              each entry it writes, which it does only when
--                         conexao.dat says [LANCAMENTOS_CONTABEIS]=S.
-- VEI_BONUS_VEICULO       bonus amounts of a vehicle as the vehicle library
--                         hands them out (group, manufacturer communique
--                         reference, amount), read by the costing-formula
--                         bonus titles.
-- FIN_LANCA_CAIXA_BANCOS  the cash and bank postings of the finance library:
--                         the arguments of each call, one row per call.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CTB_REFCRUZADA')) THEN
        EXECUTE STATEMENT 'CREATE TABLE CTB_REFCRUZADA (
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
        )';
END^

EXECUTE BLOCK AS
BEGIN
    IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CTB_LANCAMENTO')
        AND NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS
                       WHERE RDB$RELATION_NAME = 'CTB_LANCAMENTO' AND RDB$FIELD_NAME = 'TIPO_LANCAMENTO')) THEN
        EXECUTE STATEMENT 'ALTER TABLE CTB_LANCAMENTO ADD TIPO_LANCAMENTO VARCHAR(2)';
    IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CTB_LANCAMENTO')
        AND NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS
                       WHERE RDB$RELATION_NAME = 'CTB_LANCAMENTO' AND RDB$FIELD_NAME = 'USUARIO')) THEN
        EXECUTE STATEMENT 'ALTER TABLE CTB_LANCAMENTO ADD USUARIO INTEGER';
END^

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VEI_BONUS_VEICULO')) THEN
        EXECUTE STATEMENT 'CREATE TABLE VEI_BONUS_VEICULO (
            EMPRESA                        INTEGER NOT NULL,
            VEICULO                        INTEGER NOT NULL,
            ORDEM                          INTEGER NOT NULL,
            GRUPO                          VARCHAR(20),
            REFERENCIA                     VARCHAR(60),
            VALOR                          NUMERIC(15,2),
            PRIMARY KEY (EMPRESA, VEICULO, ORDEM)
        )';
END^

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'FIN_LANCA_CAIXA_BANCOS')) THEN
        EXECUTE STATEMENT 'CREATE TABLE FIN_LANCA_CAIXA_BANCOS (
            EMPRESA                        INTEGER,
            REVENDA                        INTEGER,
            REVENDA_TITULO                 INTEGER,
            OPERACAO                       INTEGER,
            OPERACAO_PAGAMENTO             INTEGER,
            NRO_PAGAMENTO                  INTEGER,
            BANCO_DADOS                    VARCHAR(10),
            TIPO_INTEGRACAO                VARCHAR(10),
            DATA_LANCAMENTO                VARCHAR(30),
            USUARIO                        INTEGER,
            TITULO                         NUMERIC(15,0),
            DUPLICATA                      VARCHAR(3),
            TIPO                           VARCHAR(2)
        )';
END^

SET TERM ; ^

COMMIT;
