-- VEI_ vehicle tables.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

-- Bonus amounts of a vehicle as our shared vehicle library hands them out:
-- one row per bonus, by group and manufacturer communiqué reference. This
-- program's own table: keep it as db/upgrade/bibliotecas.sql creates it.
CREATE TABLE VEI_BONUS_VEICULO (
    EMPRESA                        INTEGER NOT NULL,
    VEICULO                        INTEGER NOT NULL,
    ORDEM                          INTEGER NOT NULL,
    GRUPO                          VARCHAR(20),
    REFERENCIA                     VARCHAR(60),
    VALOR                          NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, VEICULO, ORDEM)
);

-- The lines of a vehicle costing formula. A line may ask for a title
-- (GERAR_TITULO 'P' payable, 'R' receivable) of the amount its costing row
-- holds (TIPO_VALOR 'H' historic, other present), due by TIPO_VECTO and
-- DIAS_VECTO; INCIDENCIA 'U' with TITULO_INDIVIDUAL_BONUS 'S' takes its
-- amounts from the vehicle library's bonus data, INCIDENCIA '(' (TIPO 'B')
-- is the invoice's fund reserve.
CREATE TABLE VEI_FORMULA_LINHA (
    EMPRESA                        INTEGER NOT NULL,
    FORMULA                        INTEGER NOT NULL,
    LINHA_FORMULA                  INTEGER NOT NULL,
    CLIENTE                        INTEGER,
    DIAS_VECTO                     INTEGER,
    EXCLUI_TITULO_NA_DEVOLUCAO     CHAR(1),
    GERAR_TITULO                   CHAR(1),
    GERAR_TITULO_VALOR_NEGATIVO    CHAR(1),
    INCIDENCIA                     CHAR(1),
    ORIGEM                         INTEGER,
    PREVISAO                       CHAR(1),
    STATUS                         VARCHAR(2),
    TIPO                           VARCHAR(2),
    TIPO_TRANSACAO                 VARCHAR(5),
    TIPO_VALOR                     CHAR(1),
    TIPO_VECTO                     CHAR(1),
    TITULO_INDIVIDUAL_BONUS        CHAR(1),
    PRIMARY KEY (EMPRESA, FORMULA, LINHA_FORMULA)
);

-- The bank that guarantees a vehicle bought on a purchase operation: the
-- payables of that operation fall due the bank's days after the sale.
CREATE TABLE VEI_GARANTIA_BANCARIA (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    OPERACAO                       INTEGER,
    VEICULO                        INTEGER,
    BANCO                          INTEGER
);

CREATE TABLE VEI_HISTORICO_RESERVA (
    ID_HIST_RESERVA                INTEGER NOT NULL,
    PRIMARY KEY (ID_HIST_RESERVA)
);

CREATE TABLE VEI_MODELO_EDICAO (
    ANO_MODELO                     INTEGER,
    EDICAO                         INTEGER,
    EMPRESA                        INTEGER,
    MODELO                         INTEGER,
    PROG_REVISAO_SERIE             VARCHAR(60)
);

CREATE TABLE VEI_PARAMETRO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CONDICAO_FINANCIAMENTO         INTEGER,
    DESC_AGREGADO_CON_PAG_NOVOS    VARCHAR(60),
    DESC_AGREGADO_CON_PAG_USADOS   VARCHAR(60),
    FATURAMENTO_LEASING            CHAR(1),
    FORMA_CONTATO                  INTEGER,
    SN_UTILIZA_SERVICO_CONECTADO   CHAR(1),
    URL_AVONALE                    VARCHAR(255),
    USA_INTEGRACAO_AVONALE         CHAR(1),
    UTILIZA_PRECO_EDICAO           CHAR(1),
    UTILIZA_PRECO_PACOTE           CHAR(1),
    ORIGEM_TRAFEGO                 INTEGER,
    SUB_TIPO_CONTATO               INTEGER,
    TIPO_CONTATO                   INTEGER,
    FATURAMENTO_CDC                CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA)
);

-- The delivery schedule of a sales proposal. The DMS's columns beyond its key
-- are not known here: the delivery SMS reaches the vehicle through the
-- proposal (VEI_PROPOSTA.VEICULO).
CREATE TABLE VEI_AGENDA_ENTREGA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    PROPOSTA                       INTEGER NOT NULL,
    DTA_ENTREGA                    TIMESTAMP,
    PRIMARY KEY (EMPRESA, REVENDA, PROPOSTA)
);

-- Commercialisation types of a vehicle: the due-date rule of its purchase
-- payables after the sale (ORIGEM: the title origins it applies to, a comma
-- list) and the price index of the purchase payable.
CREATE TABLE VEI_TIPO_COMERCIALIZACAO (
    EMPRESA                        INTEGER NOT NULL,
    TIPO_COMERCIALIZACAO           INTEGER NOT NULL,
    DIAS_CARENCIA                  INTEGER,
    DIAS_VENCIMENTO_VEICULO        INTEGER,
    INDICE                         INTEGER,
    ORIGEM                         VARCHAR(100),
    POLITICA_COMERCIALIZACAO       INTEGER,
    TIPO_DIAS_VENCIMENTO           CHAR(1),
    TIPO_INDICE                    VARCHAR(10),
    PRIMARY KEY (EMPRESA, TIPO_COMERCIALIZACAO)
);

CREATE TABLE VEI_VEICULO (
    EMPRESA                        INTEGER NOT NULL,
    VEICULO                        INTEGER NOT NULL,
    ANO_FABRICACAO                 INTEGER,
    ANO_MODELO                     INTEGER,
    CHASSI                         VARCHAR(20),
    CONTADOR_NFENTRADA             INTEGER,
    DEPARTAMENTO                   INTEGER,
    DTA_FAT_FABRICA                DATE,
    EMPRESA_NFENTRADA              INTEGER,
    MODELO                         INTEGER,
    NOVO_USADO                     CHAR(1),
    CATEGORIA_VEICULO              INTEGER,
    NUMERO_NOTA_NFENTRADA          NUMERIC(15,0),
    REVENDA_NFENTRADA              INTEGER,
    SERIE_NOTA_NFENTRADA           VARCHAR(5),
    TIPO_COMERCIALIZACAO           INTEGER,
    TIPO_TRANSACAO_NFENTRADA       VARCHAR(5),
    DTA_VENDA                      DATE,
    EDICAO                         INTEGER,
    FORMULA                        INTEGER,
    GRUPO_BONUS                    INTEGER,
    NUMERO_NOTA_VENDA_DIRETA       NUMERIC(15,0),
    PACOTE                         VARCHAR(60),
    PORTAS                         INTEGER,
    PRIMARY KEY (EMPRESA, VEICULO)
);

-- The costing rows of a vehicle: the amounts of its formula's lines and the
-- finance company (CLIENTE_FI) a line's title goes to.
CREATE TABLE VEI_VEICULO_CUSTEIO (
    EMPRESA                        INTEGER NOT NULL,
    VEICULO                        INTEGER NOT NULL,
    FORMULA                        INTEGER NOT NULL,
    LINHA_FORMULA                  INTEGER NOT NULL,
    CLIENTE_FI                     INTEGER,
    VAL_HISTORICO                  NUMERIC(15,2),
    VAL_PRESENTE                   NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA)
);

CREATE TABLE VEI_MODELO (
    MODELO                         INTEGER NOT NULL,
    DES_MODELO                     VARCHAR(60),
    PRIMARY KEY (MODELO)
);

-- Vehicle proposals, their negotiations (FINANCEIRA: the finance company of
-- a leasing or CDC sale) and their payments.
CREATE TABLE VEI_NEGOCIACAO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    PROPOSTA                       INTEGER NOT NULL,
    NEGOCIACAO                     INTEGER NOT NULL,
    FINANCEIRA                     INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO)
);

CREATE TABLE VEI_PAGAMENTO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    PROPOSTA                       INTEGER NOT NULL,
    NEGOCIACAO                     INTEGER NOT NULL,
    NUMERO_PAGAMENTO               INTEGER NOT NULL,
    AVALIACAO                      INTEGER,
    CLIENTE                        INTEGER,
    CONDICAO                       INTEGER,
    DESCONTO_AGREGADO              CHAR(1),
    DES_PAGAMENTO                  VARCHAR(60),
    DTA_VENCIMENTO                 DATE,
    DUPLICATA                      VARCHAR(3),
    IDENTIFICACAO                  VARCHAR(60),
    REVENDA_TITULO                 INTEGER,
    STATUS                         VARCHAR(2),
    TIPO                           VARCHAR(2),
    TITULO                         NUMERIC(15,0),
    USADO_CP_CLIENTE               INTEGER,
    USADO_CP_DUPLICATA             VARCHAR(3),
    USADO_CP_EMPRESA               INTEGER,
    USADO_CP_REVENDA               INTEGER,
    USADO_CP_TIPO                  VARCHAR(2),
    USADO_CP_TITULO                NUMERIC(15,0),
    VAL_PAGAMENTO                  NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO)
);

CREATE TABLE VEI_PROPOSTA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    PROPOSTA                       INTEGER NOT NULL,
    CONTATO                        INTEGER,
    FATURAMENTO_CDC                CHAR(1),
    FATURAMENTO_LEASING            CHAR(1),
    NEGOCIACAO_FINAL               INTEGER,
    VEICULO                        INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, PROPOSTA)
);
