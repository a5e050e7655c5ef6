-- FIN_ finance tables.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE FIN_CAIXA (
    CAIXA                          INTEGER,
    CAIXA_INATIVO                  CHAR(1),
    DES_CAIXA                      VARCHAR(60),
    EMPRESA                        INTEGER,
    OPERACIONAL                    CHAR(1),
    REVENDA                        INTEGER
);

-- The balance of a cash box per day; DIA_ENCERRADO 'S' once the day is closed.
CREATE TABLE FIN_SALDO_CAIXA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CAIXA                          INTEGER NOT NULL,
    DTA_SALDO                      DATE NOT NULL,
    DIA_ENCERRADO                  CHAR(1),
    VAL_SALDO                      NUMERIC(15,2)
);

CREATE TABLE FIN_TITULO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    TITULO                         NUMERIC(15,0) NOT NULL,
    DUPLICATA                      VARCHAR(3) NOT NULL,
    CLIENTE                        INTEGER NOT NULL,
    TIPO                           VARCHAR(2) NOT NULL,
    AGENCIA_FAVORECIDO             VARCHAR(60),
    ANO_BASE                       INTEGER,
    ATUALIZACAO_MONETARIA          NUMERIC(15,2),
    AUTORIZACAO                    CHAR(1),
    BANCO                          INTEGER,
    BANCO_FAVORECIDO               VARCHAR(60),
    BASE_PCC                       NUMERIC(15,2),
    CAIXA                          INTEGER,
    CATEGORIA                      INTEGER,
    CODIGO_CMC7_CHEQUE             VARCHAR(60),
    CODIGO_MUNICIPIO               INTEGER,
    CODIGO_RECEITA_TRIBUTO         VARCHAR(60),
    CONDICAO                       INTEGER,
    CONDICAO_PAGAMENTO             INTEGER,
    CONTADOR_OPERACAO_CONDICAO     INTEGER,
    CONTATO_SERVIU_BASE_PCC        INTEGER,
    CONTA_FAVORECIDO               VARCHAR(60),
    CONTRA_APRESENTACAO            VARCHAR(60),
    DEPARTAMENTO                   INTEGER,
    DES_PAGAMENTO                  VARCHAR(60),
    DIG_AGENCIA_FAVORECIDO         VARCHAR(60),
    DTA_CANCELAMENTO               DATE,
    DTA_CONTABIL                   DATE,
    DTA_EMISSAO                    DATE,
    DTA_ULTIMA_ALTERACAO           DATE,
    DTA_VENCIMENTO                 DATE,
    DTA_VENCIMENTO_REAGENDADO      DATE,
    ENVIADO_CUSTODIA               CHAR(1),
    EXCLUI_TITULO_NA_DEVOLUCAO     CHAR(1),
    FATOPERACAO                    INTEGER,
    GRUPO                          INTEGER,
    HISTORICO                      VARCHAR(200),
    IDENTIFICACAO                  VARCHAR(60),
    IMPRESSAO                      CHAR(1),
    INDICE                         INTEGER,
    MES_ANO_COMPETENCIA            INTEGER,
    NRO_PAC                        VARCHAR(60),
    NSU                            VARCHAR(60),
    NUMERO_AUTORIZACAO_CARTAO      VARCHAR(60),
    NUMERO_CHEQUE                  VARCHAR(60),
    NUMERO_LOTE_CARTAO             VARCHAR(60),
    NUMERO_REFERENCIA              VARCHAR(60),
    OPCAO_PAGAMENTO                VARCHAR(60),
    OPCAO_RETIRADA_CRVL            VARCHAR(60),
    OPERACAO                       INTEGER,
    OPERACAO_ANT                   INTEGER,
    ORIGEM                         INTEGER,
    ORIGEM_FORMULA_CUSTEIO         CHAR(1),
    PAGAR_RECEBER                  CHAR(1),
    PERC_RECEITA_BRUTA_ACUM        NUMERIC(9,4),
    PERIODO_APURACAO               DATE,
    PLACA_VEICULO                  VARCHAR(10),
    PRACA_COMPENSACAO              VARCHAR(60),
    PREVISAO                       CHAR(1),
    PROPOSTA                       INTEGER,
    PROPRIETARIO_CHEQUE            VARCHAR(60),
    REFCRUZADA                     VARCHAR(60),
    RENAVAM                        INTEGER,
    REVENDA_COMPROMISSO            INTEGER,
    REVENDA_REFCRUZADA             INTEGER,
    RG_GARANTIA                    VARCHAR(60),
    SIGLA_IDENTIFICADORA           VARCHAR(60),
    SITUACAO_FAT_FABRICA           CHAR(1),
    SOLICITACAO_SERVICO            VARCHAR(60),
    STATUS                         VARCHAR(2),
    TAXA_ADMINISTRADORA            NUMERIC(9,4),
    TAXA_COBRANCA                  NUMERIC(15,2),
    TIPO_COBRANCA                  CHAR(1),
    TIPO_INDICE                    VARCHAR(10),
    TIPO_ITEM                      CHAR(1),
    TRANSACAO                      INTEGER,
    UF_COMPENSACAO                 CHAR(2),
    UF_PLACA                       CHAR(2),
    USUARIO                        INTEGER,
    USUARIO_OPERACAO               INTEGER,
    VAL_BASE_CSLL                  NUMERIC(15,2),
    VAL_BASE_PISCOFINS_ST          NUMERIC(15,2),
    VAL_COFINS                     NUMERIC(15,2),
    VAL_COFINS_ST                  NUMERIC(15,2),
    VAL_CSLL                       NUMERIC(15,2),
    VAL_OUTRAS_ENTIDADES           NUMERIC(15,2),
    VAL_PECAS                      NUMERIC(15,2),
    VAL_PIS                        NUMERIC(15,2),
    VAL_PIS_ST                     NUMERIC(15,2),
    VAL_PREVISTO_PAGTO_INSS        NUMERIC(15,2),
    VAL_RECEITA_BRUTA_ACUM         NUMERIC(15,2),
    VAL_SERVICOS                   NUMERIC(15,2),
    VAL_TAXA_ADMINISTRATIVA        NUMERIC(15,2),
    VAL_TITULO                     NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)
);

-- Cash and bank postings as our finance library records them: the arguments
-- of each call, one row per call. This program's own table: keep it as
-- db/upgrade/bibliotecas.sql creates it.
CREATE TABLE FIN_LANCA_CAIXA_BANCOS (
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
);

-- Financial origins a user is bound to (the origin test of the function rights).
CREATE TABLE FIN_USUARIO_ORIGEM (
    USUARIO                        INTEGER,
    ORIGEM                         INTEGER
);

-- Payment conditions that are card references of a dealership.
CREATE TABLE FIN_REF_PAGTO_CARTAO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CONDICAO                       INTEGER NOT NULL
);

-- Finance parameters, one row per company and dealership. The two
-- DIAS_BLOQUEIO_CREDITO_* columns are switches ("S"), not day counts: the
-- credit check compares them with "S" and takes the days from
-- DIAS_BLOQUEIO_CREDITO.
CREATE TABLE FIN_PARAMETRO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    BANCO_DIFAL                    INTEGER,
    BANCO_FCP                      INTEGER,
    BANCO_FUNRURAL                 INTEGER,
    BANCO_ICMS_ANTEC               INTEGER,
    CALCGERA_TIT_ICMSST_NAO_DESTAC CHAR(1),
    COND_PAGTO_ICMSST_DF_GNRE      INTEGER,
    COND_PAGTO_ICMSST_ND_GNRE      INTEGER,
    CONS_AD_RECEB_COMPRA_PRAZO     CHAR(1),
    CONS_LIMITECRED_CARTAO         CHAR(1),
    CONS_LIMITECRED_CHEQUE         CHAR(1),
    CONS_LIMITECRED_CTARECEBER     CHAR(1),
    DIAS_BLOQUEIO_CREDITO          INTEGER,
    DIAS_BLOQUEIO_CREDITO_BALCAO   CHAR(1),
    DIAS_BLOQUEIO_CREDITO_OFICINA  CHAR(1),
    DIAS_CARENCIA                  INTEGER,
    DIAS_VENCIMENTO_VEICULO        INTEGER,
    INDICE                         INTEGER,
    LIMITE_CREDITO_MENSAL          CHAR(1),
    POLITICA_COMERCIALIZACAO       INTEGER,
    SOMAR_TODO_ATENDIMENTO         CHAR(1),
    SOMAR_VENDAS_BALCAO            CHAR(1),
    SOMAR_VENDAS_NAOREALIZADAS     CHAR(1),
    SOMAR_VENDAS_OFICINA           CHAR(1),
    SOMAR_VENDAS_ORCAMENTOS        CHAR(1),
    TIPO_DIAS_VENCIMENTO           CHAR(1),
    TIPO_INDICE                    VARCHAR(10),
    UTILIZAR_LIMITE_GRUPO          CHAR(1),
    DESCONTAR_TAXA_ADMIN_PAGTO     CHAR(1),
    DESCONTAR_TAXA_ADMIN_PAGTO_TR  CHAR(1),
    DESCONTA_ISS_1A_PARCELA        CHAR(1),
    DIAS_VENCTO_VEICULO_GARANTIA   INTEGER,
    DEVOLUCAO_AUTOMATICA           CHAR(1),
    DEVOLUCAO_AUTOMATICA_ABERTOS   CHAR(1),
    DUPLICATA_PREVISAO             VARCHAR(3),
    GERA_TITULO_PAGAR_DIFAL        CHAR(1),
    GERA_TITULO_PAGAR_FCP          CHAR(1),
    GERA_TITULO_PAGAR_FUNRURAL     CHAR(1),
    GERA_TITULO_PAGAR_ICMS_ANTEC   CHAR(1),
    GERA_TITULO_PAGAR_ICMS_RAR     CHAR(1),
    GERA_TITULO_TRANSF_FCP         CHAR(1),
    GERA_TITULO_TRANSF_ICMS_ST     CHAR(1),
    GERA_TIT_PAGAR_FCPST_ARECOLHER CHAR(1),
    GRUPO_DIFAL                    INTEGER,
    GRUPO_FCP                      INTEGER,
    GRUPO_FUNRURAL                 INTEGER,
    GRUPO_ICMS_ANTEC               INTEGER,
    INT_CONTABIL_DEV               CHAR(1),
    LEVAR_DES_NF_DESPESA_TITULO    CHAR(1),
    NAOGERAR_TITPAGAR_MENOR_DTPROC CHAR(1),
    ORIGEM_AD                      INTEGER,
    ORIGEM_CAIXABANCO              CHAR(1),
    ORIGEM_CP                      INTEGER,
    ORIGEM_DIFAL                   INTEGER,
    ORIGEM_FCP                     INTEGER,
    ORIGEM_FUNRURAL                INTEGER,
    ORIGEM_ICMS_ANTEC              INTEGER,
    ORIGEM_ICMSST_DF_GNRE          INTEGER,
    ORIGEM_PAGTO_ICMSST_ND_GNRE    INTEGER,
    TIPO_DEVOLUCAO_AUTOMATICA      INTEGER,
    TITPAGAR_CONSIDERA_CALENDARIO  CHAR(1),
    TITULO_PECA_SERVICO_SEPARADO   CHAR(1),
    TITULO_UNICO_OS_GARANTIA       CHAR(1),
    TRANSACAO_DIFAL                INTEGER,
    TRANSACAO_FCP                  INTEGER,
    TRANSACAO_FUNRURAL             INTEGER,
    TRANSACAO_ICMS_ANTEC           INTEGER,
    USU_ALERTA_DEVOLUCAO           VARCHAR(60),
    VLR_LIQUIDO_TITULOREC          CHAR(1),
    VLR_LIQ_CONTRIRETIDAS          CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA)
);

-- Payments of a finance title.
CREATE TABLE FIN_TITULO_PAGAMENTO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    TITULO                         NUMERIC(15,0) NOT NULL,
    DUPLICATA                      VARCHAR(3) NOT NULL,
    CLIENTE                        INTEGER NOT NULL,
    TIPO                           VARCHAR(2) NOT NULL,
    NRO_PAGAMENTO                  INTEGER NOT NULL,
    CLIENTE_PGTO                   INTEGER,
    DEPARTAMENTO                   INTEGER,
    DTA_CONTABIL                   DATE,
    DTA_PAGAMENTO                  DATE,
    DUPLICATA_PGTO                 VARCHAR(3),
    EMPRESA_PGTO                   INTEGER,
    LCTO_ESTORNO                   CHAR(1),
    NRO_PAGAMENTO_PGTO             INTEGER,
    OPERACAO                       INTEGER,
    REFCRUZADA                     VARCHAR(60),
    REVENDA_LANCAMENTO             INTEGER,
    REVENDA_PAGAMENTO              INTEGER,
    REVENDA_PGTO                   INTEGER,
    REVENDA_REFCRUZADA             INTEGER,
    TIPO_COBRANCA                  CHAR(1),
    TIPO_PGTO                      VARCHAR(2),
    TIPO_TRANSACAO                 VARCHAR(5),
    TITULO_PGTO                    NUMERIC(15,0),
    USUARIO                        INTEGER,
    VAL_ACRESCIMO                  NUMERIC(15,2),
    VAL_BONUS                      NUMERIC(15,2),
    VAL_CONTRIBUICAO               NUMERIC(15,2),
    VAL_CONTRIB_RETIDAS            NUMERIC(15,2),
    VAL_DESCONTO                   NUMERIC(15,2),
    VAL_FLOOR_PLAN                 NUMERIC(15,2),
    VAL_HOLD_BACK                  NUMERIC(15,2),
    VAL_MULTA                      NUMERIC(15,2),
    VAL_PAGAMENTO                  NUMERIC(15,2),
    -- Of this program's own (db/upgrade/fin_titulo_pagamento_contador_condicao.sql):
    -- the CONTADOR of the invoice's condition row whose advance payment this
    -- is; the financial integration works without it.
    CONTADOR_OPERACAO_CONDICAO     INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO)
);

-- Returns (credits) against a finance title.
CREATE TABLE FIN_DEVOLUCAO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    TITULO                         NUMERIC(15,0) NOT NULL,
    DUPLICATA                      VARCHAR(3) NOT NULL,
    CLIENTE                        INTEGER NOT NULL,
    TIPO                           VARCHAR(2) NOT NULL,
    NRO_DEVOLUCAO                  INTEGER NOT NULL,
    DTA_DEVOLUCAO                  DATE,
    HISTORICO                      VARCHAR(400),
    OPERACAO                       INTEGER,
    USUARIO                        INTEGER,
    VAL_DEVOLUCAO                  NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_DEVOLUCAO)
);

-- Returned cheques of a finance title.
CREATE TABLE FIN_DEVOLUCAO_CHEQUE (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    TITULO                         NUMERIC(15,0),
    DUPLICATA                      VARCHAR(3),
    CLIENTE                        INTEGER,
    TIPO                           VARCHAR(2),
    VAL_DEVOLUCAO                  NUMERIC(15,2)
);

-- Banks and origins of the titles, and the cash-regime PIS/COFINS/CSLL
-- reference of an attendance's installments (TITULOS_SOMADOS holds a list of
-- titles, "#"-separated parts of "title-installment;").
CREATE TABLE FIN_BANCO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    BANCO                          INTEGER,
    AREDONDAR_NA_PRIMEIRA_PARCELA  CHAR(1),
    DIAS_VENCTO_APOS_VENDA         INTEGER,
    NUMERO_DIAS_CARTAO             INTEGER,
    TAXA_ADMINISTRADORA            NUMERIC(9,4),
    TAXA_ADMINISTRADORA_TR         NUMERIC(9,4),
    TAXA_COBRANCA                  NUMERIC(15,2),
    TIPO_ARREDONDAMENTO            CHAR(1),
    VENCIMENTO_FIXO                CHAR(1)
);

-- The change history of a title.
CREATE TABLE FIN_HISTORICO_TITULO (
    EMPRESA_HISTORICO              INTEGER,
    REVENDA_HISTORICO              INTEGER,
    TITULO_HISTORICO               NUMERIC(15,0),
    DUPLICATA_HISTORICO            VARCHAR(3),
    CLIENTE_HISTORICO              INTEGER,
    TIPO_HISTORICO                 VARCHAR(2)
);

CREATE TABLE FIN_ORIGEM (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    ORIGEM                         INTEGER,
    CONSIDERAR_VAL_CONTRIBUICAO    CHAR(1),
    CONSIDERAR_VAL_FLOOR_PLAN      CHAR(1),
    CONSIDERAR_VAL_HOLD_BACK       CHAR(1),
    GERAR_PREVISAO_PAGAR           CHAR(1)
);

-- Commercial policies of new-vehicle purchase payables: the payment
-- condition by days in stock, and the title origins a policy applies to.
CREATE TABLE FIN_POLITICA_DIAS (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    POLITICA_COMERCIALIZACAO       INTEGER NOT NULL,
    DIAS_INICIO                    INTEGER NOT NULL,
    CONDICAO_PAGAMENTO             INTEGER,
    DIAS_FIM                       INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, POLITICA_COMERCIALIZACAO, DIAS_INICIO)
);

CREATE TABLE FIN_POLITICA_ORIGEM (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    ORIGEM                         INTEGER,
    POLITICA_COMERCIALIZACAO       INTEGER
);

-- Receipts of the payments of a title.
CREATE TABLE FIN_RECIBO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    TITULO                         NUMERIC(15,0) NOT NULL,
    DUPLICATA                      VARCHAR(3) NOT NULL,
    CLIENTE                        INTEGER NOT NULL,
    TIPO                           VARCHAR(2) NOT NULL,
    NRO_PAGAMENTO                  INTEGER NOT NULL,
    DTA_PAGAMENTO                  DATE,
    VAL_PAGAMENTO                  NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO)
);

CREATE TABLE FIN_REF_REGIME_CAIXA (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    CONTATO                        INTEGER,
    CLIENTE                        INTEGER,
    NRO_OS                         INTEGER,
    TIPO                           CHAR(1),
    COND_PAGTO                     INTEGER,
    PARCELA                        INTEGER,
    TITULOS_SOMADOS                VARCHAR(2000),
    VAL_BASE_CSLL                  NUMERIC(15,2),
    VAL_BASE_PISCOFINS_ST          NUMERIC(15,2),
    VAL_COFINS_ST                  NUMERIC(15,2),
    VAL_CSLL                       NUMERIC(15,2),
    VAL_PECAS                      NUMERIC(15,2),
    VAL_PIS_ST                     NUMERIC(15,2),
    VAL_SERVICOS                   NUMERIC(15,2)
);

-- Approvals of a title.
CREATE TABLE FIN_TITULO_APROVACAO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    TITULO                         NUMERIC(15,0),
    DUPLICATA                      VARCHAR(3),
    CLIENTE                        INTEGER,
    TIPO                           VARCHAR(2)
);

-- The titles an invoice was generated against (their amounts given back
-- when the invoice is cancelled), one row per title; also the copy of a
-- payable retired by a transfer by commercial policy, keyed as the title;
-- its columns in the order the transfer writes them.
CREATE TABLE FIN_TITULO_ORIGEM (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    TITULO                         NUMERIC(15,0) NOT NULL,
    DUPLICATA                      VARCHAR(3) NOT NULL,
    CLIENTE                        INTEGER NOT NULL,
    TIPO                           VARCHAR(2) NOT NULL,
    TIPO_COBRANCA                  CHAR(1),
    DEPARTAMENTO                   INTEGER,
    BANCO                          INTEGER,
    USUARIO                        INTEGER,
    OPERACAO                       INTEGER,
    ORIGEM                         INTEGER,
    DTA_EMISSAO                    DATE,
    DTA_VENCIMENTO                 DATE,
    DTA_CONTABIL                   DATE,
    VAL_TITULO                     NUMERIC(15,2),
    PAGAR_RECEBER                  CHAR(1),
    AUTORIZACAO                    CHAR(1),
    HISTORICO                      VARCHAR(200),
    STATUS                         VARCHAR(2),
    FATOPERACAO                    INTEGER,
    USUARIO_PREVISAO               INTEGER,
    DIG_AGENCIA_FAVORECIDO         VARCHAR(60),
    CODIGO_RECEITA_TRIBUTO         VARCHAR(60),
    MES_ANO_COMPETENCIA            INTEGER,
    VAL_PREVISTO_PAGTO_INSS        NUMERIC(15,2),
    VAL_OUTRAS_ENTIDADES           NUMERIC(15,2),
    ATUALIZACAO_MONETARIA          NUMERIC(15,2),
    PERIODO_APURACAO               DATE,
    NUMERO_REFERENCIA              VARCHAR(60),
    VAL_RECEITA_BRUTA_ACUM         NUMERIC(15,2),
    PERC_RECEITA_BRUTA_ACUM        NUMERIC(9,4),
    ANO_BASE                       INTEGER,
    RENAVAM                        INTEGER,
    UF_PLACA                       CHAR(2),
    CODIGO_MUNICIPIO               INTEGER,
    PLACA_VEICULO                  VARCHAR(10),
    OPCAO_PAGAMENTO                VARCHAR(60),
    OPCAO_RETIRADA_CRVL            VARCHAR(60),
    REVENDA_COMPROMISSO            INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)
);
