-- OFI_ workshop tables.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE OFI_FICHA_MOVIMENTO (
    CHASSI                         VARCHAR(20) NOT NULL,
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL             NUMERIC(15,0) NOT NULL,
    SERIE_NOTA_FISCAL              VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                 VARCHAR(5) NOT NULL,
    CONTADOR                       INTEGER NOT NULL,
    NRO_OS                         INTEGER NOT NULL,
    PRIMARY KEY (CHASSI, EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, NRO_OS)
);

CREATE TABLE OFI_FICHA_SEGUIMENTO (
    ANO_MODELO                     INTEGER,
    CHASSI                         VARCHAR(20),
    DTA_PRIMEIRA_VENDA             DATE,
    DTA_VENDA                      DATE,
    EDICAO                         INTEGER,
    EMPRESA                        INTEGER,
    MODELO                         INTEGER,
    PROG_REVISAO_SERIE             VARCHAR(60)
);

CREATE TABLE OFI_MECANICO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    MECANICO                       INTEGER,
    USUARIO                        INTEGER
);

CREATE TABLE OFI_PARAMETRO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    AGENDA_DIAS_LEMBRAR            INTEGER,
    AGENDA_DIAS_PREAGENDA          INTEGER,
    AGENDA_DIAS_TOLER_LEM          INTEGER,
    AGENDA_DIAS_TOLER_PRE          INTEGER,
    ATUALIZAR_ITEM_PENDENTE        CHAR(1),
    BLOQUEAR_CLIENTE_SEM_CREDITO   CHAR(1),
    BLOQUEAR_OS_ZERADA             CHAR(1),
    BLOQUEAR_PF_SEM_PASSAGEM       INTEGER,
    BLOQUEAR_PJ_SEM_PASSAGEM       INTEGER,
    BLOQUEAR_SEM_ORCAMENTO         CHAR(1),
    ENCERRAR_OS_POR_SOLICITACAO    CHAR(1),
    FABRICANTE                     INTEGER,
    FORMA_CONTATO                  INTEGER,
    OS_GARANTIA_FABRICA            CHAR(1),
    UTILIZA_GAR_RECALL             CHAR(1),
    ORIGEM_TRAFEGO                 INTEGER,
    SUB_TIPO_CONTATO               INTEGER,
    TIPO_CONTATO                   INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE OFI_PECA_OS (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    NRO_OS                         INTEGER NOT NULL,
    NRO_LANCAMENTO                 INTEGER NOT NULL,
    CONTADOR_REFERENCIAL_ARMAZ     INTEGER,
    CONTATO                        INTEGER,
    CONTATO_NF_REMESSA             INTEGER,
    CONTATO_NF_RETORNO             INTEGER,
    EMPRESA_REFERENCIAL_ARMAZ      INTEGER,
    INDTOT                         INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    ITEM_RECON                     CHAR(1),
    KIT                            INTEGER,
    NOTA_FISCAL_REFERENCIAL_ARMAZ  NUMERIC(15,0),
    NRO_LANCAMENTO_SOL             INTEGER,
    NRO_SOLICITACAO                INTEGER,
    PER_DESCONTO                   NUMERIC(9,4),
    QTD_DEVOLVIDA                  NUMERIC(15,4),
    QUANTIDADE                     NUMERIC(15,4),
    REVENDA_REFERENCIAL_ARMAZ      INTEGER,
    SERIE_REFERENCIAL_ARMAZ        VARCHAR(5),
    SITUACAO                       CHAR(1),
    TIPO_ATENDIMENTO               CHAR(1),
    TIPO_DESCONTO                  CHAR(1),
    TIPO_LANCAMENTO                INTEGER,
    TIPO_SERVICO                   VARCHAR(2),
    TRANSACAO_REFERENCIAL_ARMAZ    VARCHAR(5),
    VAL_DESCONTO                   NUMERIC(15,2),
    VAL_UNITARIO                   NUMERIC(15,2),
    VENDEDOR                       INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO)
);

-- The stock posting sums an item's parts on OSs after each invoice.
CREATE INDEX IX_OFI_PECA_OS_ITEM ON OFI_PECA_OS (EMPRESA, REVENDA, ITEM_ESTOQUE);

CREATE TABLE OFI_PECA_PENDENTE (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CONTATO                        INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    CONTADOR                       INTEGER NOT NULL,
    DTA_CONCLUSAO                  DATE,
    DTA_INCLUSAO                   DATE,
    DTA_ULT_ALT                    DATE,
    NRO_LANCAMENTO                 INTEGER,
    NRO_OS                         INTEGER,
    NRO_SOLICITACAO                INTEGER,
    OBSERVACAO                     VARCHAR(400),
    PEDIDO                         INTEGER,
    QUANTIDADE                     NUMERIC(15,4),
    QUANTIDADE_PEND                NUMERIC(15,4),
    QUANTIDADE_REC                 NUMERIC(15,4),
    REVENDA_PEDIDO                 INTEGER,
    STATUS_PROVIDENCIA             CHAR(1),
    USUARIO_SOLICITANTE            INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR)
);

CREATE TABLE OFI_SOLICITACAO (
    CONTATO                        INTEGER,
    DES_SOLICITACAO                VARCHAR(60),
    EMPRESA                        INTEGER,
    GAR_RECALL_FCA                 CHAR(1),
    NRO_ORCAMENTO                  INTEGER,
    NRO_SOLICITACAO                INTEGER,
    PMS                            CHAR(1),
    REVENDA                        INTEGER,
    TIPO_SERVICO                   CHAR(1),
    TIPO_SERVICO_OS                CHAR(1)
);

CREATE TABLE OFI_ATENDIMENTO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CONTATO                        INTEGER NOT NULL,
    CHASSI                         VARCHAR(20),
    CLIENTE_EMISSAO_NF             INTEGER,
    CLIENTE_FATURAMENTO            INTEGER,
    CONTATO_BOUTIQUE               CHAR(1),
    DEPARTAMENTO                   INTEGER,
    DTA_AGENDAMENTO                TIMESTAMP,
    DTA_VALIDADE                   TIMESTAMP,
    NRO_ATENDIMENTO_EXTERNO        INTEGER,
    ORIGEM                         CHAR(1),
    PEDIDO_PARTNET                 INTEGER,
    PEDIDO_VOVOZO                  INTEGER,
    SITUACAO                       INTEGER,
    TIPO_ATENDIMENTO               CHAR(1),
    VENDEDOR                       INTEGER,
    VENDEDOR_AGENDADO              INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, CONTATO)
);

CREATE TABLE OFI_ORCAMENTO_MAISTRIB (
    CONTADOR_E                     INTEGER,
    CONTATO                        INTEGER,
    EMPRESA                        INTEGER,
    EMPRESA_NOTA_FISCAL_E          INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    NRO_LANCAMENTO                 INTEGER,
    NRO_ORCAMENTO                  INTEGER,
    NRO_SOLICITACAO                INTEGER,
    NUMERO_NOTA_FISCAL_E           NUMERIC(15,0),
    ORDEM_ITEM_NF_E                INTEGER,
    REVENDA                        INTEGER,
    REVENDA_NOTA_FISCAL_E          INTEGER,
    SERIE_NOTA_FISCAL_E            VARCHAR(5),
    TIPO_TRANSACAO_E               VARCHAR(5)
);

CREATE TABLE OFI_ORDEM_SERVICO (
    CONDICAO_FORMPAG_OS            INTEGER,
    CONTATO                        INTEGER,
    CONTATO_NFREVISAO_HONDA        INTEGER,
    EMPRESA                        INTEGER,
    EMP_FORMPAG_OS                 INTEGER,
    NRO_DIAS_FORMPAG_OS            INTEGER,
    NRO_OS                         INTEGER,
    ORIGEM_OS                      CHAR(1),
    REVENDA                        INTEGER,
    REV_FORMPAG_OS                 INTEGER,
    SERVICO_EXTERNO                CHAR(1),
    SERVICO_GARANTIA               CHAR(1),
    SERVICO_INTERNO                CHAR(1),
    SERVICO_PMS_SCANIA             CHAR(1),
    SERVICO_REVISAO                CHAR(1),
    SITUACAO_FRANQUIA              CHAR(1),
    SITUACAO_OS                    CHAR(1),
    TIPO_SERVICO_OS                CHAR(1),
    RG_GARANTIA                    VARCHAR(60)
);

CREATE TABLE OFI_PECA_OS_MAISTRIB (
    CONTADOR_E                     INTEGER,
    CONTATO                        INTEGER,
    EMPRESA                        INTEGER,
    EMPRESA_NOTA_FISCAL_E          INTEGER,
    NRO_LANCAMENTO                 INTEGER,
    NRO_OS                         INTEGER,
    NRO_SOLICITACAO                INTEGER,
    NUMERO_NOTA_FISCAL_E           NUMERIC(15,0),
    ORDEM_ITEM_NF_E                INTEGER,
    REVENDA                        INTEGER,
    REVENDA_NOTA_FISCAL_E          INTEGER,
    SERIE_NOTA_FISCAL_E            VARCHAR(5),
    TIPO_TRANSACAO_E               VARCHAR(5)
);

CREATE TABLE OFI_PECA_SOLICITADA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CONTATO                        INTEGER NOT NULL,
    NRO_SOLICITACAO                INTEGER NOT NULL,
    NRO_LANCAMENTO                 INTEGER NOT NULL,
    INDTOT                         INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    KIT                            INTEGER,
    PER_DESCONTO                   NUMERIC(9,4),
    QTD_ALOCADA                    NUMERIC(15,4),
    QUANTIDADE                     NUMERIC(15,4),
    SEM_ESTOQUE                    CHAR(1),
    SITUACAO                       INTEGER,
    TIPO_DESCONTO                  CHAR(1),
    TIPO_PEDIDO_RENAULT            INTEGER,
    VAL_DESCONTO                   NUMERIC(15,2),
    VAL_UNITARIO                   NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO)
);

-- The stock posting sums an item's workshop allocations after each invoice.
CREATE INDEX IX_OFI_PECA_SOLICITADA_ITEM ON OFI_PECA_SOLICITADA (EMPRESA, REVENDA, ITEM_ESTOQUE);

-- Payments of an attendance ("P") and of its service order ("G"), the orders,
-- the service kinds, and the warranty work-time check (time entries and the
-- minimum share of the standard time per dealership).
CREATE TABLE OFI_CDT (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    NRO_OS                         INTEGER NOT NULL,
    SERVICO                        INTEGER NOT NULL,
    HORA_REAL                      NUMERIC(15,4)
);

CREATE TABLE OFI_FORMA_PAGAMENTO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CONTATO                        INTEGER NOT NULL,
    CLIENTE_TITULO                 INTEGER,
    CONDICAO                       INTEGER,
    CONTADOR                       INTEGER,
    DUPLICATA                      VARCHAR(3),
    NRO_DIAS                       INTEGER,
    ORDEM                          INTEGER,
    ORIGEM                         CHAR(1),
    REVENDA_TITULO                 INTEGER,
    TIPO_SERVICO_OS                CHAR(1),
    TITULO                         NUMERIC(15,0),
    VALOR                          NUMERIC(15,2)
);

CREATE TABLE OFI_FORMA_PAGAMENTO_OS (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    NRO_OS                         INTEGER NOT NULL,
    CLIENTE_TITULO                 INTEGER,
    CONDICAO                       INTEGER,
    DUPLICATA                      VARCHAR(3),
    NRO_DIAS                       INTEGER,
    ORIGEM                         CHAR(1),
    REVENDA_TITULO                 INTEGER,
    TIPO_SERVICO_OS                CHAR(1),
    TITULO                         NUMERIC(15,0),
    VALOR                          NUMERIC(15,2)
);

CREATE TABLE OFI_PARAMETRO_CDT (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    PERC_MIN_TRAB_OS_GAR           NUMERIC(9,4),
    PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE OFI_TIPO_SERVICO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    TIPO_SERVICO                   CHAR(1) NOT NULL,
    TIPO_SERVICO_OS                CHAR(1)
);

-- Workshop approval requests and the departments each user approves for:
-- the notice poll of the general server module joins them on EMPRESA,
-- REVENDA and DEPARTAMENTO.
CREATE TABLE OFI_APROVACAO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    DEPARTAMENTO                   INTEGER,
    APROVADO                       CHAR(1),
    USUARIO_APROV                  INTEGER
);

CREATE TABLE OFI_DEPARTAMENTO_USUARIO_APROV (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    DEPARTAMENTO                   INTEGER,
    USUARIO                        INTEGER
);

-- Services requested in a workshop attendance, per request.
CREATE TABLE OFI_SERVICO_SOLICITADO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    CONTATO                        INTEGER,
    NRO_SOLICITACAO                INTEGER,
    QUANTIDADE                     NUMERIC(15,4),
    VAL_DESCONTO                   NUMERIC(15,2),
    VAL_UNITARIO                   NUMERIC(15,2)
);

-- Quotes of a workshop attendance.
CREATE TABLE OFI_ORCAMENTO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    CONTATO                        INTEGER,
    NRO_ORCAMENTO                  INTEGER,
    DTA_VALIDADE                   TIMESTAMP,
    SITUACAO                       INTEGER
);

CREATE TABLE OFI_FICHA_PROPRIETARIO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    CLIENTE                        INTEGER,
    CHASSI                         VARCHAR(20),
    PROPRIETARIO_ATUAL             CHAR(1)
);

CREATE TABLE OFI_REVISAO_SERVICO (
    TIPO_REVISAO_SERVICO           INTEGER NOT NULL,
    DES_REVISAO_SERVICO            VARCHAR(60),
    PRIMARY KEY (TIPO_REVISAO_SERVICO)
);
