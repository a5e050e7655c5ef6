-- PEC_ parts tables (stock items, per-dealership stock, opening balances, prices, parameters).
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE PEC_BOUTIQUE_CAPA (
    DATA_EMISSAO                   DATE,
    DOCUMENTO                      INTEGER,
    EMPRESA                        INTEGER,
    ENTRADA_SAIDA                  CHAR(1),
    OBSERVACAO                     VARCHAR(400),
    REVENDA                        INTEGER,
    TIPO                           VARCHAR(2),
    USUARIO                        INTEGER
);

-- The lines of a boutique stock document (exits stored negative).
CREATE TABLE PEC_BOUTIQUE_ITEM (
    DOCUMENTO                      INTEGER,
    EMPRESA                        INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    QUANTIDADE                     NUMERIC(15,4),
    REVENDA                        INTEGER,
    SEQUENCIA                      INTEGER
);

CREATE TABLE PEC_ESTOQUEINICIAL (
    ANO                            INTEGER,
    EMPRESA                        INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    MES                            INTEGER,
    QTD_CONTABIL                   NUMERIC(15,4),
    REVENDA                        INTEGER,
    VAL_ESTOQUE                    NUMERIC(15,2)
);

CREATE TABLE PEC_GRUPO (
    CALCULO_PRECO_AUTOMATICO       CHAR(1),
    EMPRESA                        INTEGER,
    GRUPO                          INTEGER,
    GRUPO_DA_MONTADORA             VARCHAR(20),
    MARCA                          VARCHAR(10),
    PCT_LUCRO                      NUMERIC(9,4),
    PER_REBATE                     NUMERIC(9,4),
    PRECO_AUTOMATICO               CHAR(1),
    PRECO_REVENDA                  CHAR(1)
);

CREATE TABLE PEC_GRUPO_DESCONTO (
    EMPRESA                        INTEGER NOT NULL,
    GRUPO_DESCONTO                 INTEGER NOT NULL,
    PCT_DESCONTO                   NUMERIC(9,4),
    PCT_DESCONTO_VENDA             NUMERIC(9,4),
    PCT_DESC_MONOFASICAS           NUMERIC(9,4),
    PRIMARY KEY (EMPRESA, GRUPO_DESCONTO)
);

CREATE TABLE PEC_ITEM_ALTERNATIVO (
    COD_REFERENCIA_MBB             VARCHAR(60),
    EMPRESA                        INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    ITEM_ESTOQUE_REFERENCIADO      INTEGER
);

-- The goods the dealership stores for a customer (CLIENTE_ARMAZEM), per item
-- and month of the movement.
CREATE TABLE PEC_ITEM_ARMAZEM (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    CLIENTE_ARMAZEM                INTEGER NOT NULL,
    ANO                            INTEGER NOT NULL,
    MES                            INTEGER NOT NULL,
    QUANTIDADE                     NUMERIC(15,4),
    PRIMARY KEY (EMPRESA, REVENDA, ITEM_ESTOQUE, CLIENTE_ARMAZEM, ANO, MES)
);

CREATE TABLE PEC_ITEM_ESTOQUE (
    EMPRESA                        INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    ACRESCIMO_DESCONTO             CHAR(1),
    ALIQUOTA_IPI                   NUMERIC(9,4),
    BASE_COFINS                    NUMERIC(15,2),
    BASE_DA_TROCA                  NUMERIC(15,2),
    BASE_PIS                       NUMERIC(15,2),
    BLOQUEAR_COMPRA                CHAR(1),
    CANCELADO_FABRICA              CHAR(1),
    CANCEL_DISTRIB                 CHAR(1),
    CATEGORIA                      INTEGER,
    CLASSE_FABRICA                 VARCHAR(60),
    CODIGO_TRIBUTACAO_E            INTEGER,
    CODIGO_TRIBUTACAO_S            INTEGER,
    DEMANDA_DIARIA_GMB             NUMERIC(15,4),
    DES_ITEM                       VARCHAR(60),
    DES_ITEM_ESTOQUE               VARCHAR(60),
    DRT_MBB                        VARCHAR(60),
    DTA_ALTER_PRECO_ECOMMERCE      DATE,
    DTA_CANCEL_DISTRIB             DATE,
    DTA_DO_CADASTRO                DATE,
    DTA_PRECO_ANTER                DATE,
    DTA_PRECO_ATUAL                DATE,
    FORNECEDOR                     VARCHAR(60),
    GRUPO                          INTEGER,
    GRUPO_DESCONTO                 INTEGER,
    INDICE_KOVRACOMMERCE           INTEGER,
    IPI_VENDA                      CHAR(1),
    ITEM_DE_FABRICA                CHAR(1),
    ITEM_EDICAO                    VARCHAR(60),
    ITEM_ESTOQUE_PUB               VARCHAR(60),
    ITEM_ESTOQUE_SUBSTITUTO        INTEGER,
    ITEM_RECON                     CHAR(1),
    LOTE_COMPRA                    NUMERIC(15,4),
    LOTE_ECONOMICO                 INTEGER,
    MARCA                          VARCHAR(10),
    ORIGEM_PECA                    CHAR(1),
    PCT_COFINS_IMPORTA             NUMERIC(9,4),
    PCT_LUCRO_ITEM                 NUMERIC(9,4),
    PCT_PIS_IMPORTA                NUMERIC(9,4),
    PER_REBATE                     NUMERIC(9,4),
    POSICAO_FISCAL                 VARCHAR(60),
    PRECO_ALTERNATIVO              NUMERIC(15,2),
    PRECO_A_VISTA                  NUMERIC(15,2),
    PRECO_BASE_GARANTIA            NUMERIC(15,2),
    PRECO_GARANTIA                 NUMERIC(15,2),
    PRECO_GARANTIA_BALCAO          NUMERIC(15,2),
    PRECO_MARKUP                   NUMERIC(15,2),
    PRECO_PUBLICO_ANTER            NUMERIC(15,2),
    PRECO_PUBLICO_ATUAL            NUMERIC(15,2),
    QTD_EMBALAGEM                  NUMERIC(15,4),
    SITUACAO                       CHAR(1),
    SUBSTITUIDO_CITROEN_PEUGEOT    CHAR(1),
    SUBSTITUIDO_VNR_FIAT           CHAR(1),
    UNIDADE_MEDIDA                 VARCHAR(60),
    UTILIZACAO_ITEM                VARCHAR(60),
    PRIMARY KEY (EMPRESA, ITEM_ESTOQUE)
);

CREATE TABLE PEC_ITEM_PEDIDO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    PEDIDO                         INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    CONTATO                        INTEGER,
    DTA_BAIXA                      DATE,
    NRO_OS                         INTEGER,
    PERC_DESC_LOTE_ECONOMICO       NUMERIC(9,4),
    QTDE_BAIXADA                   NUMERIC(15,4) DEFAULT 0,
    QTDE_PEDIDA                    NUMERIC(15,4),
    SITUACAO                       CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE)
);

CREATE TABLE PEC_ITEM_PROMOCAO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    PROMOCAO                       INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    PRECO_PROMOCAO                 NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE)
);

CREATE TABLE PEC_ITEM_RELACAO (
    EMPRESA                        INTEGER NOT NULL,
    ITEM_PUBLICO                   INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER,
    PRIMARY KEY (EMPRESA, ITEM_PUBLICO)
);

-- The counters and values that the stock posting moves relatively ("X = X + q")
-- or adds up without coalesce start at 0: a null would stay null.
CREATE TABLE PEC_ITEM_REVENDA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    BASE_ICMS_RETIDO               NUMERIC(15,2) DEFAULT 0,
    CLASS_ABC                      VARCHAR(60),
    CLASS_XYZ                      VARCHAR(60),
    CODIGO_ITEM_ZUVADAR            VARCHAR(60),
    COD_ITEM_TRANSFERENCIA         VARCHAR(60),
    CUS_ULT_COMPRA                 NUMERIC(15,2),
    CUS_ULT_ENTRADA                NUMERIC(15,2),
    DEMANDA_BALCAO                 NUMERIC(15,4) DEFAULT 0,
    DEMANDA_MEDIA                  NUMERIC(15,4),
    DEMANDA_MES                    NUMERIC(15,4) DEFAULT 0,
    DEMANDA_OFICINA                NUMERIC(15,4) DEFAULT 0,
    DEMANDA_TELEMARK               NUMERIC(15,4) DEFAULT 0,
    DSM_ENVIO_CORRECAO             CHAR(1),
    DTA_ESTOQUE_ALTERADO           TIMESTAMP,
    DTA_PRIM_ENTRADA               DATE,
    DTA_SAIDA                      DATE,
    DTA_ULT_COMPRA                 DATE,
    DTA_ULT_ENTRADA                DATE,
    LOCACAO_ESTANTE                INTEGER,
    LOCACAO_NUMERO                 INTEGER,
    LOCACAO_PRATELEIRA             VARCHAR(60),
    LOCACAO_RUA                    INTEGER,
    LOCACAO_ZONA                   VARCHAR(60),
    OCORRENCIA_VENDAS              NUMERIC(15,4) DEFAULT 0,
    ORDEM_TRANSACAO                INTEGER DEFAULT 0,
    QTD_ALOCADA                    NUMERIC(15,4) DEFAULT 0,
    QTD_BOUTIQUE                   NUMERIC(15,4) DEFAULT 0,
    QTD_COMPROMETIDA               NUMERIC(15,4) DEFAULT 0,
    QTD_CONFERENCIA                NUMERIC(15,4) DEFAULT 0,
    QTD_CONTABIL                   NUMERIC(15,4) DEFAULT 0,
    QTD_ENTREGA_FUTURA             NUMERIC(15,4),
    QTD_FABRICACAO                 NUMERIC(15,4) DEFAULT 0,
    QTD_FULFILLMENT                NUMERIC(15,4),
    QTD_LITIGIO                    NUMERIC(15,4) DEFAULT 0,
    QTD_MOV_INTERNA                NUMERIC(15,4),
    QTD_NEGOCIACAO                 NUMERIC(15,4) DEFAULT 0,
    QTD_NEGOCIACAO_BOUTIQUE        NUMERIC(15,4) DEFAULT 0,
    QTD_NEGOCIACAO_FULFILLMEN      NUMERIC(15,4),
    QTD_ORCADA                     NUMERIC(15,4) DEFAULT 0,
    QTD_ORDEM                      NUMERIC(15,4),
    QTD_PEDIDA                     NUMERIC(15,4) DEFAULT 0,
    QTD_PERTENCE_TERCEIROS         NUMERIC(15,4),
    QTD_RES_OFICINA                NUMERIC(15,4) DEFAULT 0,
    QTD_TERCEIROS                  NUMERIC(15,4) DEFAULT 0,
    QTD_TRANSITO                   NUMERIC(15,4) DEFAULT 0,
    QTD_ULT_COMPRA                 NUMERIC(15,4),
    QTD_ULT_ENTRADA                NUMERIC(15,4),
    QTD_VENDA_FUTURA               NUMERIC(15,4),
    VAL_ESTOQUE                    NUMERIC(15,2) DEFAULT 0,
    VAL_ESTOQUE_SEM_ICMSRET        NUMERIC(15,2),
    VAL_ICMS_RETIDO                NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, ITEM_ESTOQUE)
);

-- One FCI batch (import-content sheet) of an item: created by an entry, moved
-- by the exits and returns of its code. No key: several batches may share a
-- code, and an entry's batch is found by its stamp and code.
CREATE TABLE PEC_ITEM_REVENDA_FCI (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    DTA_ENTRADA                    TIMESTAMP,
    QTD_ENTRADA                    NUMERIC(15,4),
    CODIGO_FCI                     VARCHAR(60),
    PRC_IMPORTACAO_CI              NUMERIC(15,2),
    QTD_SAIDA                      NUMERIC(15,4)
);

CREATE TABLE PEC_MODELO_REPOSICAO (
    CLASS_ABC                      VARCHAR(60),
    CLASS_XYZ                      VARCHAR(60),
    EMPRESA                        INTEGER,
    GIRO_IDEAL                     INTEGER,
    PRAZO_ENTREGA                  INTEGER
);

CREATE TABLE PEC_PARAMETRO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    BLOQ_ENT_S_ICMS_OU_ICMSRETIDO  CHAR(1),
    BLOQ_ITENS_INVENTARIADOS       CHAR(1),
    CANCEL_NF_RET_PECAS_E_CONTATO  CHAR(1),
    CLIENTE_PGTO_KOVRAIO           INTEGER,
    COMPROMETE_ITEM_PENDENTE       CHAR(1),
    CONSISTE_DESC_LOTE             CHAR(1),
    CONTROLE_RECEBIMENTO_COMPRA    CHAR(1),
    CON_FRET_POR_FOR_ULT_AQUISICAO CHAR(1),
    CON_ICMS_RET_REC_ULT_AQUISICAO CHAR(1),
    CON_TEL_CON_VAL_ULT_AQUISICAO  CHAR(1),
    DATA_ENCERRAMENTO              DATE,
    DEPTOS_USAM_PRECO_MARCKUP      VARCHAR(60),
    DES_POLITICA_1                 VARCHAR(60),
    DES_POLITICA_2                 VARCHAR(60),
    DES_POLITICA_3                 VARCHAR(60),
    DES_POLITICA_4                 VARCHAR(60),
    DIASAVISO_RECON                INTEGER,
    DIASFAT_RECON                  INTEGER,
    DIFERENCA_INFORMADO_CALCULADO  CHAR(1),
    FORMA_CONTATO                  INTEGER,
    IMPORTAR_SOMENTE_VALOR_XML     CHAR(1),
    NOTIFICACAO_SEM_PEDIDO         CHAR(1),
    ORIGEM_TRAFEGO                 INTEGER,
    PCT_POLITICA1_GAR              NUMERIC(9,4),
    PCT_POLITICA2_GAR              NUMERIC(9,4),
    PCT_POLITICA3_GAR              NUMERIC(9,4),
    PCT_POLITICA4_GAR              NUMERIC(9,4),
    PCT_POLITICA_1                 NUMERIC(9,4),
    PCT_POLITICA_2                 NUMERIC(9,4),
    PCT_POLITICA_3                 NUMERIC(9,4),
    PCT_POLITICA_4                 NUMERIC(9,4),
    PECA_MAIS_DE_UMA_TRIBUTACAO    CHAR(1),
    PER_ORIGEM_IMPORTADO_PC_IT     NUMERIC(9,4),
    PER_ORIGEM_NACIONAL_PC_IT      NUMERIC(9,4),
    PRECO_ALTERNATIVO              INTEGER,
    PRECO_A_VISTA                  INTEGER,
    PRECO_GARANTIA                 INTEGER,
    PRECO_PUBLICO_ATUAL            INTEGER,
    SUB_TIPO_CONTATO               INTEGER,
    TIPO_AVISO_RECEBIMENTO         CHAR(1),
    TIPO_CONTATO                   INTEGER,
    USA_PRECO_MARKUP               CHAR(1),
    USUARIO_NOTIFICACAO_SEM_PEDIDO INTEGER,
    UTILIZA_POLITICA_ORIGEM_PC_IT  CHAR(1),
    UTILIZA_POLT_DEPTO_ABC         CHAR(1),
    VALOR_MEIO_TURNO               NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE PEC_PECAS_KIT (
    EMPRESA                        INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    KIT                            INTEGER,
    QUANTIDADE                     NUMERIC(15,4)
);

-- Contacts and items whose pending workshop requests may be linked to the
-- purchase order an entry brings in.
CREATE TABLE PEC_PECA_ORDEM_COMPRA (
    CONTATO                        INTEGER,
    EMPRESA                        INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    REVENDA                        INTEGER
);

-- A purchase order; TIPO 'G' is a warranty order.
CREATE TABLE PEC_PEDIDO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    PEDIDO                         INTEGER,
    TIPO                           VARCHAR(2),
    USUARIO                        INTEGER
);

CREATE TABLE PEC_POLT_DEPTO_ABC (
    CLASS_ABC                      VARCHAR(60),
    CURVA                          VARCHAR(60),
    DEPTO                          INTEGER,
    EMPRESA                        INTEGER,
    POLITICA                       INTEGER,
    REVENDA                        INTEGER,
    VALORIZACAO                    VARCHAR(10)
);

CREATE TABLE PEC_PROMOCAO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    PROMOCAO                       INTEGER NOT NULL,
    DEPARTAMENTOS_VALIDADE         VARCHAR(60),
    DTA_FIM                        DATE,
    DTA_INICIO                     DATE,
    PRIMARY KEY (EMPRESA, REVENDA, PROMOCAO)
);

-- Picking-list lines of a workshop request, by contact, item and line.
CREATE TABLE PEC_ROMANEIO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    CONTATO                        INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    NRO_LANCAMENTO                 INTEGER,
    QUANTIDADE                     NUMERIC(15,4)
);

CREATE TABLE PEC_TABELA_PRECO (
    EMPRESA                        INTEGER NOT NULL,
    TABELA                         INTEGER NOT NULL,
    DESCRICAO                      VARCHAR(60),
    PRIMARY KEY (EMPRESA, TABELA)
);

CREATE TABLE PEC_TABELA_PRECO_ITEM (
    EMPRESA                        INTEGER NOT NULL,
    TABELA                         INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    DTA_PRECO_ATUAL                DATE,
    PRECO                          NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, TABELA, ITEM_ESTOQUE)
);
-- Indexes. Opening balances are read per dealership and month.
CREATE INDEX IX_PEC_ESTOQUEINICIAL_MES ON PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ANO, MES, ITEM_ESTOQUE);

-- Tables read by the tax rules, the incoming-invoice validation and the
-- operations beside them.
CREATE TABLE PEC_CLASS_FISCAL (
    CLASSIFICACAO                  VARCHAR(60) NOT NULL,
    PCT_RETENCAO_COFINS            NUMERIC(9,4),
    PCT_RETENCAO_PIS               NUMERIC(9,4),
    PRIMARY KEY (CLASSIFICACAO)
);

CREATE TABLE PEC_CONFIG_IMP (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CONFIGURACAO                   INTEGER NOT NULL,
    ESTANTE_FIM                    INTEGER,
    ESTANTE_INI                    INTEGER,
    IMPRESSORA                     INTEGER,
    NUMERO_FIM                     INTEGER,
    NUMERO_INI                     INTEGER,
    PRATELEIRA_FIM                 VARCHAR(60),
    PRATELEIRA_INI                 VARCHAR(60),
    RUA_FIM                        INTEGER,
    RUA_INI                        INTEGER,
    ZONA_FIM                       VARCHAR(60),
    ZONA_INI                       VARCHAR(60),
    PRIMARY KEY (EMPRESA, REVENDA, CONFIGURACAO)
);

CREATE TABLE PEC_ITEM_INVENTARIO (
    ITEM_ESTOQUE                   INTEGER,
    QTDE_AJUSTE                    NUMERIC(15,4),
    SITUACAO                       CHAR(1),
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER
);

CREATE TABLE PEC_LOTE_ECONOMICO (
    EMPRESA                        INTEGER NOT NULL,
    COD_LOTE                       INTEGER NOT NULL,
    DESCONTO_MAXIMO                NUMERIC(9,4),
    PRIMARY KEY (EMPRESA, COD_LOTE)
);

CREATE TABLE PEC_PECA_DUAS_TRIBUTACOES (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL             NUMERIC(15,0) NOT NULL,
    SERIE_NOTA_FISCAL              VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                 VARCHAR(5) NOT NULL,
    CONTADOR                       INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    ORDEM_ITEM_NF                  INTEGER NOT NULL,
    QTDE_SALDO                     NUMERIC(15,4),
    PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ITEM_ESTOQUE, ORDEM_ITEM_NF)
);

-- Storage documents (parts sold and kept for later delivery) and the counter
-- attendance items that may deliver them or carry reconditioned parts.
CREATE TABLE PEC_ARMAZENAGEM (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL             NUMERIC(15,0) NOT NULL,
    SERIE_NOTA_FISCAL              VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                 VARCHAR(5) NOT NULL,
    CONTADOR                       INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    CLIENTE                        INTEGER,
    DTA_VENDA                      DATE,
    QTDE_VENDIDA                   NUMERIC(15,4)
);

CREATE TABLE PEC_PECA_BALCAO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    ATENDE_BALCAO                  INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    ORDEM                          INTEGER NOT NULL,
    ALIQUOTA_ICMS                  NUMERIC(9,4),
    ALIQUOTA_IPI                   NUMERIC(9,4),
    ALIQ_CBS                       NUMERIC(9,4),
    ALIQ_FCP_ST                    NUMERIC(9,4),
    ALIQ_IBS_EST                   NUMERIC(9,4),
    ALIQ_IBS_MUN                   NUMERIC(9,4),
    ALIQ_ICMS_ANTECIPADO_INTERNA   NUMERIC(9,4),
    ALIQ_ICMS_ANTECIPADO_NF_ORIGEM NUMERIC(9,4),
    ALIQ_ICMS_COMB_POBRE           NUMERIC(9,4),
    ALIQ_ICMS_RETIDO               NUMERIC(9,4),
    ALIQ_IS                        NUMERIC(9,4),
    ATUALIZAR_PRECO                CHAR(1),
    AUTORIZADO                     CHAR(1),
    BASE_CBSIBS                    NUMERIC(15,2),
    BASE_DESCONTO_IRRF             NUMERIC(15,2),
    BASE_ICMS                      NUMERIC(15,2),
    BASE_ICMSRET_ARECOLHER         NUMERIC(15,2),
    BASE_ICMS_ANTECIPADO           NUMERIC(15,2),
    BASE_ICMS_FSEE                 NUMERIC(15,2),
    BASE_ICMS_RETIDO               NUMERIC(15,2),
    BASE_IPI                       NUMERIC(15,2),
    BASE_IS                        NUMERIC(15,2),
    CALCULA_IPI                    CHAR(1),
    CALC_ICMS_RETIDO_SEM_SOMARNF   CHAR(1),
    CLIENTE_ARMAZEM                INTEGER,
    CLIENTE_ATENDIMENTO            INTEGER,
    CODFISCAL_OPERACAO             INTEGER,
    CODFISCAL_OPERACAO_E           INTEGER,
    CODIGO_TRIBUTACAO              INTEGER,
    CODTRIBUTACAO_ITEM_E           INTEGER,
    COD_CLASSIF_CBSIBS             VARCHAR(60),
    COD_CLASSIF_IS                 VARCHAR(60),
    COD_ITEM_PEDIDO_COMPRA         VARCHAR(60),
    COMPROMETIDO                   CHAR(1),
    COND_BLOQUEIO_DESC             INTEGER,
    CONTADOR_E                     INTEGER,
    CONTADOR_REFERENCIAL_ARMAZ     INTEGER,
    CONTATO_BOUTIQUE               CHAR(1),
    CONTATO_NFSIMPLES_FAT_SAI      INTEGER,
    CST_CBSIBS                     VARCHAR(60),
    CST_IS                         VARCHAR(60),
    CUSTO_FIN                      NUMERIC(15,2),
    DEMANDA_CRIADA                 CHAR(1),
    DESCRICAO                      VARCHAR(60),
    DESC_CATEGORIA_IRRF            VARCHAR(60),
    DTA_ENTREGA_PEDIDO_WMS         TIMESTAMP,
    DTA_EXPEDICAO                  TIMESTAMP,
    DTA_EXPEDICAO_FIM              TIMESTAMP,
    DTA_VALIDADE_ATENDIMENTO       DATE,
    EMPRESA_NOTA_FISCAL_E          INTEGER,
    EMPRESA_REFERENCIAL_ARMAZ      INTEGER,
    ENCOMENDA_VENDA_FUTURA         CHAR(1),
    ESTRATEGIA_ENTREGA_WMS         VARCHAR(60),
    ICMS_DA_NF_ENTRADA             NUMERIC(15,2),
    INDTOT                         INTEGER,
    ITEM_ESTOQUE_PUB_PAF           VARCHAR(60),
    ITEM_RECON                     CHAR(1),
    MOTIVO                         INTEGER,
    MOTIVO_BLOQUEIO                VARCHAR(60),
    MOTIVO_VENDA                   VARCHAR(60),
    NFE_CHAVE_ACESSO               VARCHAR(44),
    NOTA_FISCAL_REFERENCIAL_ARMAZ  NUMERIC(15,0),
    NRO_ROMANEIO                   INTEGER,
    NRO_SOLICITA_CREDITO           INTEGER,
    NUMERO_NOTA_FISCAL_E           NUMERIC(15,0),
    OPERACAO_ORIGINAL              INTEGER,
    ORDEM_COMPRA_CLIENTE           VARCHAR(60),
    ORDEM_DEVOLUCAO                INTEGER,
    ORDEM_ITEM_NF_E                INTEGER,
    PCT_IRRF                       NUMERIC(9,4),
    PCT_MARGEM_LUCRO_ITEM          NUMERIC(9,4),
    PEDIDO                         INTEGER,
    PERC_CUSTO_FIN                 NUMERIC(9,4),
    PERDESC_COND_BLOQUEADO         NUMERIC(9,4),
    PER_DESCONTO                   NUMERIC(9,4),
    POLITICA                       INTEGER,
    PRIORIDADE_ITEM_ORDEM          INTEGER,
    QTDE_COMPROMETIDA              NUMERIC(15,4),
    QTDE_DISPONIVEL                NUMERIC(15,4),
    QTDE_ROMANEIO                  NUMERIC(15,4),
    QTD_EXPEDICAO                  NUMERIC(15,4),
    QUANTIDADE                     NUMERIC(15,4),
    REDALIQ_CBS                    NUMERIC(9,4),
    REDALIQ_IBS_EST                NUMERIC(9,4),
    REDALIQ_IBS_MUN                NUMERIC(9,4),
    RENTABILIDADE                  NUMERIC(9,4),
    RENTABILIDADE_GRUPO            NUMERIC(9,4),
    REVENDA_NOTA_FISCAL_E          INTEGER,
    REVENDA_REFERENCIAL_ARMAZ      INTEGER,
    ROMANEIO                       INTEGER,
    SERIE_NOTA_FISCAL_E            VARCHAR(5),
    SERIE_REFERENCIAL_ARMAZ        VARCHAR(5),
    SITUACAO                       CHAR(1),
    SOLICITACAO                    INTEGER,
    SOMA_ICMS_RETIDO               CHAR(1),
    TIPO_TRANSACAO                 VARCHAR(5),
    TIPO_TRANSACAO_E               VARCHAR(5),
    TIPO_VENDA                     CHAR(1),
    TRANSACAO_REFERENCIAL_ARMAZ    VARCHAR(5),
    TRANSPORTADORA_WMS             VARCHAR(60),
    USUARIO                        INTEGER,
    USUARIO_EXPEDICAO              INTEGER,
    USUARIO_EXP_AUTO               INTEGER,
    VALOR_ICMS                     NUMERIC(15,2),
    VALOR_ICMSRET_ARECOLHER        NUMERIC(15,2),
    VALOR_ICMS_RETIDO              NUMERIC(15,2),
    VAL_BASE_COFINS_ST             NUMERIC(15,2),
    VAL_BASE_PCC                   NUMERIC(15,2),
    VAL_BASE_PIS_ST                NUMERIC(15,2),
    VAL_BCFCP_ST                   NUMERIC(15,2),
    VAL_BC_FCP                     NUMERIC(15,2),
    VAL_CBS                        NUMERIC(15,2),
    VAL_CBS_ISENTO                 NUMERIC(15,2),
    VAL_COFINS_ST                  NUMERIC(15,2),
    VAL_CSLL                       NUMERIC(15,2),
    VAL_CUSTO                      NUMERIC(15,2),
    VAL_CUSTO_MEDIO_TERCEIROS      NUMERIC(15,2),
    VAL_DESCONTO                   NUMERIC(15,2),
    VAL_DESCONTO_IRRF              NUMERIC(15,2),
    VAL_DESPESAS                   NUMERIC(15,2),
    VAL_EMBALAGEM                  NUMERIC(15,2),
    VAL_ENCARGOS_FINANCEIROS       NUMERIC(15,2),
    VAL_FCP_ST                     NUMERIC(15,2),
    VAL_FRETE                      NUMERIC(15,2),
    VAL_IBS_EST                    NUMERIC(15,2),
    VAL_IBS_ISENTO                 NUMERIC(15,2),
    VAL_IBS_MUN                    NUMERIC(15,2),
    VAL_ICMS_ANTECIPADO            NUMERIC(15,2),
    VAL_ICMS_COMB_POBREZA          NUMERIC(15,2),
    VAL_ICMS_COMO_DESCONTO         NUMERIC(15,2),
    VAL_ICMS_FRETE_SEGURO          NUMERIC(15,2),
    VAL_ICMS_OPER_PROPRIA          NUMERIC(15,2),
    VAL_IPI                        NUMERIC(15,2),
    VAL_IS                         NUMERIC(15,2),
    VAL_ISENTO                     NUMERIC(15,2),
    VAL_ISENTO_FSEE                NUMERIC(15,2),
    VAL_OUTROS                     NUMERIC(15,2),
    VAL_OUTROS_FSEE                NUMERIC(15,2),
    VAL_PIS_ST                     NUMERIC(15,2),
    VAL_RETENCAO_COFINS            NUMERIC(15,2),
    VAL_RETENCAO_PIS               NUMERIC(15,2),
    VAL_SEGURO                     NUMERIC(15,2),
    VAL_TAXA                       NUMERIC(15,2),
    VAL_TOTAL                      NUMERIC(15,2),
    VAL_TOTAL_ORIGINAL             NUMERIC(15,2),
    VAL_UNITARIO                   NUMERIC(15,2),
    VAL_UNITARIO_4CASAS            NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM)
);

-- Counter lines of attendances whose invoice was issued, copied column by
-- column from PEC_PECA_BALCAO (same names and types) before they are deleted.
CREATE TABLE PEC_PECA_BALCAO_NFEMITIDA (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    USUARIO                        INTEGER,
    ATENDE_BALCAO                  INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    ORDEM                          INTEGER,
    QTDE_DISPONIVEL                NUMERIC(15,4),
    QUANTIDADE                     NUMERIC(15,4),
    QTDE_ROMANEIO                  NUMERIC(15,4),
    VAL_DESCONTO                   NUMERIC(15,2),
    VAL_UNITARIO                   NUMERIC(15,2),
    BASE_ICMS_RETIDO               NUMERIC(15,2),
    VAL_TOTAL                      NUMERIC(15,2),
    VALOR_ICMS_RETIDO              NUMERIC(15,2),
    AUTORIZADO                     CHAR(1),
    SOMA_ICMS_RETIDO               CHAR(1),
    COMPROMETIDO                   CHAR(1),
    ROMANEIO                       INTEGER,
    SITUACAO                       CHAR(1),
    TIPO_VENDA                     CHAR(1),
    QTDE_COMPROMETIDA              NUMERIC(15,4),
    CALCULA_IPI                    CHAR(1),
    VAL_IPI                        NUMERIC(15,2),
    BASE_IPI                       NUMERIC(15,2),
    TIPO_TRANSACAO                 VARCHAR(5),
    NRO_SOLICITA_CREDITO           INTEGER,
    VAL_CUSTO                      NUMERIC(15,2),
    VAL_DESPESAS                   NUMERIC(15,2),
    RENTABILIDADE                  NUMERIC(9,4),
    OPERACAO_ORIGINAL              INTEGER,
    SOLICITACAO                    INTEGER,
    POLITICA                       INTEGER,
    ALIQUOTA_IPI                   NUMERIC(9,4),
    VAL_ICMS_OPER_PROPRIA          NUMERIC(15,2),
    PER_DESCONTO                   NUMERIC(9,4),
    VAL_FRETE                      NUMERIC(15,2),
    VAL_TAXA                       NUMERIC(15,2),
    USUARIO_EXPEDICAO              INTEGER,
    USUARIO_EXP_AUTO               INTEGER,
    QTD_EXPEDICAO                  NUMERIC(15,4),
    DTA_EXPEDICAO                  TIMESTAMP,
    MOTIVO                         INTEGER,
    DTA_VALIDADE_ATENDIMENTO       DATE,
    NRO_ROMANEIO                   INTEGER,
    VAL_UNITARIO_4CASAS            NUMERIC(15,2),
    VAL_ICMS_COMO_DESCONTO         NUMERIC(15,2),
    VAL_SEGURO                     NUMERIC(15,2),
    VAL_EMBALAGEM                  NUMERIC(15,2),
    VAL_ENCARGOS_FINANCEIROS       NUMERIC(15,2),
    VAL_TOTAL_ORIGINAL             NUMERIC(15,2),
    MOTIVO_VENDA                   VARCHAR(60),
    CALC_ICMS_RETIDO_SEM_SOMARNF   CHAR(1),
    ORDEM_COMPRA_CLIENTE           VARCHAR(60),
    VAL_DESCONTO_IRRF              NUMERIC(15,2),
    VAL_BASE_PCC                   NUMERIC(15,2),
    VAL_PIS_ST                     NUMERIC(15,2),
    VAL_COFINS_ST                  NUMERIC(15,2),
    VAL_CSLL                       NUMERIC(15,2),
    CLIENTE_ATENDIMENTO            INTEGER,
    ITEM_ESTOQUE_PUB_PAF           VARCHAR(60),
    COD_ITEM_PEDIDO_COMPRA         VARCHAR(60),
    CONTATO_BOUTIQUE               CHAR(1),
    VAL_RETENCAO_PIS               NUMERIC(15,2),
    VAL_RETENCAO_COFINS            NUMERIC(15,2),
    PEDIDO                         INTEGER,
    CLIENTE_ARMAZEM                INTEGER,
    VAL_BASE_PIS_ST                NUMERIC(15,2),
    VAL_BASE_COFINS_ST             NUMERIC(15,2),
    DTA_EXPEDICAO_FIM              TIMESTAMP,
    ICMS_DA_NF_ENTRADA             NUMERIC(15,2),
    BASE_ICMS                      NUMERIC(15,2),
    VALOR_ICMS                     NUMERIC(15,2),
    ALIQUOTA_ICMS                  NUMERIC(9,4),
    VAL_ISENTO                     NUMERIC(15,2),
    VAL_OUTROS                     NUMERIC(15,2),
    BASE_ICMS_FSEE                 NUMERIC(15,2),
    VAL_ICMS_FRETE_SEGURO          NUMERIC(15,2),
    VAL_ISENTO_FSEE                NUMERIC(15,2),
    VAL_OUTROS_FSEE                NUMERIC(15,2),
    ENCOMENDA_VENDA_FUTURA         CHAR(1),
    CONTATO_NFSIMPLES_FAT_SAI      INTEGER,
    ATUALIZAR_PRECO                CHAR(1),
    PRIORIDADE_ITEM_ORDEM          INTEGER,
    VAL_BC_FCP                     NUMERIC(15,2),
    ALIQ_ICMS_COMB_POBRE           NUMERIC(9,4),
    VAL_ICMS_COMB_POBREZA          NUMERIC(15,2),
    ORDEM_DEVOLUCAO                INTEGER,
    CUSTO_FIN                      NUMERIC(15,2),
    PERC_CUSTO_FIN                 NUMERIC(9,4),
    VAL_BCFCP_ST                   NUMERIC(15,2),
    ALIQ_FCP_ST                    NUMERIC(9,4),
    VAL_FCP_ST                     NUMERIC(15,2),
    VAL_CUSTO_MEDIO_TERCEIROS      NUMERIC(15,2),
    PCT_MARGEM_LUCRO_ITEM          NUMERIC(9,4),
    CODIGO_TRIBUTACAO              INTEGER,
    ALIQ_ICMS_RETIDO               NUMERIC(9,4),
    CODFISCAL_OPERACAO             INTEGER,
    DEMANDA_CRIADA                 CHAR(1),
    RENTABILIDADE_GRUPO            NUMERIC(9,4),
    ITEM_RECON                     CHAR(1),
    DTA_ENTREGA_PEDIDO_WMS         TIMESTAMP,
    ESTRATEGIA_ENTREGA_WMS         VARCHAR(60),
    TRANSPORTADORA_WMS             VARCHAR(60),
    EMPRESA_REFERENCIAL_ARMAZ      INTEGER,
    REVENDA_REFERENCIAL_ARMAZ      INTEGER,
    NOTA_FISCAL_REFERENCIAL_ARMAZ  NUMERIC(15,0),
    SERIE_REFERENCIAL_ARMAZ        VARCHAR(5),
    TRANSACAO_REFERENCIAL_ARMAZ    VARCHAR(5),
    CONTADOR_REFERENCIAL_ARMAZ     INTEGER,
    BASE_ICMS_ANTECIPADO           NUMERIC(15,2),
    ALIQ_ICMS_ANTECIPADO_NF_ORIGEM NUMERIC(9,4),
    ALIQ_ICMS_ANTECIPADO_INTERNA   NUMERIC(9,4),
    VAL_ICMS_ANTECIPADO            NUMERIC(15,2),
    COND_BLOQUEIO_DESC             INTEGER,
    PERDESC_COND_BLOQUEADO         NUMERIC(9,4),
    BASE_ICMSRET_ARECOLHER         NUMERIC(15,2),
    VALOR_ICMSRET_ARECOLHER        NUMERIC(15,2),
    DESCRICAO                      VARCHAR(60),
    EMPRESA_NOTA_FISCAL_E          INTEGER,
    REVENDA_NOTA_FISCAL_E          INTEGER,
    NUMERO_NOTA_FISCAL_E           NUMERIC(15,0),
    SERIE_NOTA_FISCAL_E            VARCHAR(5),
    TIPO_TRANSACAO_E               VARCHAR(5),
    CONTADOR_E                     INTEGER,
    ORDEM_ITEM_NF_E                INTEGER,
    NFE_CHAVE_ACESSO               VARCHAR(44),
    CODTRIBUTACAO_ITEM_E           INTEGER,
    CODFISCAL_OPERACAO_E           INTEGER,
    BASE_DESCONTO_IRRF             NUMERIC(15,2),
    PCT_IRRF                       NUMERIC(9,4),
    DESC_CATEGORIA_IRRF            VARCHAR(60),
    INDTOT                         INTEGER,
    BASE_CBSIBS                    NUMERIC(15,2),
    ALIQ_CBS                       NUMERIC(9,4),
    VAL_CBS                        NUMERIC(15,2),
    ALIQ_IBS_MUN                   NUMERIC(9,4),
    VAL_IBS_MUN                    NUMERIC(15,2),
    ALIQ_IBS_EST                   NUMERIC(9,4),
    VAL_IBS_EST                    NUMERIC(15,2),
    VAL_IBS_ISENTO                 NUMERIC(15,2),
    VAL_CBS_ISENTO                 NUMERIC(15,2),
    BASE_IS                        NUMERIC(15,2),
    ALIQ_IS                        NUMERIC(9,4),
    VAL_IS                         NUMERIC(15,2),
    CST_CBSIBS                     VARCHAR(60),
    CST_IS                         VARCHAR(60),
    COD_CLASSIF_CBSIBS             VARCHAR(60),
    COD_CLASSIF_IS                 VARCHAR(60),
    REDALIQ_CBS                    NUMERIC(9,4),
    REDALIQ_IBS_MUN                NUMERIC(9,4),
    REDALIQ_IBS_EST                NUMERIC(9,4),
    MOTIVO_BLOQUEIO                VARCHAR(60)
);

-- The stock posting sums an item's committed counter lines after each invoice.
CREATE INDEX IX_PEC_PECA_BALCAO_ITEM ON PEC_PECA_BALCAO (EMPRESA, REVENDA, ITEM_ESTOQUE);

-- The purge of old archived lines looks them up by attendance.
CREATE INDEX IX_PEC_BALCAO_NFEMITIDA_ATEND ON PEC_PECA_BALCAO_NFEMITIDA (EMPRESA, REVENDA, ATENDE_BALCAO);

-- Items, kits and groups of a dealership sent to the e-commerce integration.
CREATE TABLE PEC_GRUPOS_INTEGRADOS (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    DTA_ALTERACAO                  TIMESTAMP
);

CREATE TABLE PEC_ITENS_INTEGRADOS (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    ITEM_ESTOQUE                   INTEGER,
    INTEGRADO                      CHAR(1)
);

CREATE TABLE PEC_KIT (
    EMPRESA                        INTEGER,
    KIT                            INTEGER,
    DTA_ULTIMA_ALTERACAO           DATE,
    KIT_ATIVO                      CHAR(1)
);

CREATE TABLE PEC_KITS_INTEGRADOS (
    EMPRESA                        INTEGER,
    KIT                            INTEGER,
    INTEGRADO                      CHAR(1)
);

-- Moving weighted average unit values of the stock's ICMS per item and day
-- (TdmFuncoesGeraisServer::CalculaMediaMovelPonderada). The stock balance of
-- the day is not stored.
CREATE TABLE EFD_MEDIA_MOVEL_PONDERADA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    ITEM_ESTOQUE                   INTEGER NOT NULL,
    DTA_OPERACAO                   DATE NOT NULL,
    VL_UNIT_ICMS_OP_ESTOQUE        NUMERIC(15,2),
    VL_UNIT_ICMS_ST_ESTOQUE        NUMERIC(15,2),
    VL_BASE_ICMS_ST_ESTOQUE        NUMERIC(15,2),
    VL_UNIT_FCP_ICMS_ST_ESTOQUE    NUMERIC(15,2),
    HISTORICO                      VARCHAR(400),
    PRIMARY KEY (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO)
);

-- E-commerce orders of an attendance and the Kovraio payment conditions (the
-- receivable of a "BEES" order's gift payment goes to PEC_PARAMETRO's
-- CLIENTE_PGTO_KOVRAIO).
CREATE TABLE PEC_PAGTO_KOVRAIO (
    CONDICAO                       INTEGER,
    CONDICAO_KOVRAIO               VARCHAR(30)
);

CREATE TABLE PEC_PEDIDO_ECOMMERCE (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    CONTATO                        INTEGER,
    CANAL                          VARCHAR(60)
);

-- This program's own (db/upgrade/pec_chegada_pendente.sql): what the stock
-- posting of an entry wrote per pending request, kept for the entry's
-- reversal. One row per request the order receipt or the arrival changed,
-- in the order they were written (SEQUENCIA); each holds the request's
-- state before that step and what the step added to each counter. The
-- invoice's own rows are read by its reversal and then removed.
CREATE TABLE PEC_CHEGADA_PENDENTE (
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
    PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, SEQUENCIA,
                 REVENDA_PENDENTE, CONTATO, ITEM_ESTOQUE, CONTADOR_PENDENTE)
);
CREATE INDEX PEC_CHEGADA_PENDENTE_PEND ON PEC_CHEGADA_PENDENTE
    (EMPRESA, REVENDA_PENDENTE, CONTATO, ITEM_ESTOQUE, CONTADOR_PENDENTE, SEQUENCIA);
CREATE DESCENDING INDEX PEC_CHEGADA_PENDENTE_SEQ ON PEC_CHEGADA_PENDENTE (SEQUENCIA);
