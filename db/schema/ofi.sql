-- OFI_ workshop tables.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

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
    BLOQUEAR_PF_SEM_PASSAGEM       CHAR(1),
    BLOQUEAR_PJ_SEM_PASSAGEM       INTEGER,
    BLOQUEAR_SEM_ORCAMENTO         CHAR(1),
    ENCERRAR_OS_POR_SOLICITACAO    CHAR(1),
    FABRICANTE                     INTEGER,
    FORMA_CONTATO                  INTEGER,
    OS_GARANTIA_FABRICA            CHAR(1),
    UTILIZA_GAR_RECALL             CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE OFI_PECA_OS (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    NRO_OS                         INTEGER NOT NULL,
    NRO_LANCAMENTO                 INTEGER NOT NULL,
    CONTATO                        INTEGER,
    CONTATO_NF_REMESSA             INTEGER,
    CONTATO_NF_RETORNO             INTEGER,
    INDTOT                         INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    KIT                            INTEGER,
    NRO_LANCAMENTO_SOL             INTEGER,
    NRO_SOLICITACAO                INTEGER,
    PER_DESCONTO                   NUMERIC(9,4),
    QTD_DEVOLVIDA                  NUMERIC(15,4),
    QUANTIDADE                     NUMERIC(15,4),
    SITUACAO                       CHAR(1),
    TIPO_ATENDIMENTO               CHAR(1),
    TIPO_DESCONTO                  CHAR(1),
    TIPO_LANCAMENTO                INTEGER,
    TIPO_SERVICO                   CHAR(1),
    VAL_DESCONTO                   NUMERIC(15,2),
    VAL_UNITARIO                   NUMERIC(15,2),
    VENDEDOR                       INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO)
);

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
