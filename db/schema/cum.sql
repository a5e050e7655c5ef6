-- CUM_ brand tables (Cummins back orders). Firebird 3, dialect 3; database
-- character set WIN1252. One statement per table, key columns first.
-- CUM_PARTNET and CUM_VOVOZO_PEDIDO_ITENS are alternative back-order tables
-- with the same columns.

-- The attendance's brand order lines billed by an order invoice; STATUS 'C'
-- once the invoice is cancelled.
CREATE TABLE CUM_NF_ORDEM_ITEM (
    CONTATO                        INTEGER,
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    STATUS                         VARCHAR(2)
);

CREATE TABLE CUM_PARAMETRO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    QTD_CONTROLE_SALDO_ITENS       NUMERIC(15,4),
    QTD_CTRL_SALDO_ITENS_VOVOZO    NUMERIC(15,4),
    PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE CUM_PARTNET (
    CONTADOR_SAIDA                 INTEGER,
    CONTATO_ROMANEIO               INTEGER,
    EMPRESA                        INTEGER,
    ITEM_ESTOQUE_CUMMINS           INTEGER,
    ITEM_RECON                     CHAR(1),
    ITEM_SUBSTITUTO_CUMMINS        INTEGER,
    NUMERO_NOTA_SAIDA              NUMERIC(15,0),
    ORDEM_NOTA_SAIDA               INTEGER,
    PEDIDO                         INTEGER,
    QTD_ATENDIDA                   NUMERIC(15,4),
    QTD_SELECAO                    NUMERIC(15,4),
    QUANTIDADE_BO                  NUMERIC(15,4),
    REVENDA                        INTEGER,
    ROMANEIO                       INTEGER,
    ROMANEIO_AUTO_GERADO           CHAR(1),
    SERIE_NOTA_SAIDA               VARCHAR(5),
    SITUACAO_ITEM                  CHAR(1),
    TIPO_TRANSACAO_SAIDA           VARCHAR(5)
);

-- The orders of the VOVOZO process, stamped when the ERP updates them.
CREATE TABLE CUM_VOVOZO_ORDER (
    DTA_ATUALIZACAO_ERP            TIMESTAMP,
    EMPRESA                        INTEGER,
    ID                             VARCHAR(60),
    REVENDA                        INTEGER
);

CREATE TABLE CUM_VOVOZO_PEDIDO_ITENS (
    CONTADOR_SAIDA                 INTEGER,
    CONTATO_ROMANEIO               INTEGER,
    EMPRESA                        INTEGER,
    ITEM_ESTOQUE_CUMMINS           INTEGER,
    ITEM_RECON                     CHAR(1),
    ITEM_SUBSTITUTO_CUMMINS        INTEGER,
    NUMERO_NOTA_SAIDA              NUMERIC(15,0),
    ORDEM_NOTA_SAIDA               INTEGER,
    PEDIDO                         INTEGER,
    QTD_ATENDIDA                   NUMERIC(15,4),
    QTD_SELECAO                    NUMERIC(15,4),
    QUANTIDADE_BO                  NUMERIC(15,4),
    REVENDA                        INTEGER,
    ROMANEIO                       INTEGER,
    ROMANEIO_AUTO_GERADO           CHAR(1),
    SERIE_NOTA_SAIDA               VARCHAR(5),
    SITUACAO_ITEM                  CHAR(1),
    TIPO_TRANSACAO_SAIDA           VARCHAR(5)
);
