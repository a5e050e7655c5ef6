-- GER_ general tables (companies, dealerships, users, logs, parameters, numbering).
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE GER_AGENDAMENTO (
    MENU                           INTEGER NOT NULL,
    CONTADOR                       INTEGER NOT NULL,
    FREQUENCIA                     INTEGER,
    PRIMARY KEY (MENU, CONTADOR)
);

CREATE TABLE GER_APROVACAO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    APROVACAO                      INTEGER NOT NULL,
    APROVADO                       CHAR(1),
    CONDICAO                       INTEGER,
    CONTATO                        INTEGER,
    DTA_INCLUSAO                   DATE,
    FUNCAO                         INTEGER,
    ITEM_PARTNET                   INTEGER,
    ITEM_VOVOZO                    INTEGER,
    PER_SOLICITADO                 NUMERIC(9,4),
    PER_SOLICITADO_MO              NUMERIC(9,4),
    USUARIO_APROV                  INTEGER,
    USUARIO_SOLIC                  INTEGER,
    VAL_APROVADO                   NUMERIC(15,2),
    VAL_SOLICITADO                 NUMERIC(15,2),
    VAL_SOLICITADO_MO              NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, APROVACAO)
);

CREATE TABLE GER_CALENDARIO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    DTA_CALENDARIO                 DATE NOT NULL,
    TIPO_DA_DATA                   CHAR(1),
    TIPO_FERIADO                   CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA, DTA_CALENDARIO)
);

CREATE TABLE GER_CODIGO_TRIBUTACAO (
    EMPRESA                        INTEGER NOT NULL,
    CODIGO_TRIBUTACAO              INTEGER NOT NULL,
    BASE_ICM                       NUMERIC(15,2),
    BCRED_ISEN_OUT                 CHAR(1),
    CODIGO_CST                     VARCHAR(60),
    CODTRIBUTACAO_ITEM             INTEGER,
    OPERACAO_FISCAL                CHAR(1),
    PCT_BASE_ICMS_RETIDO           NUMERIC(9,4),
    REDUZ_IPI_COM_BASEICMSTST      CHAR(1),
    SUBSTITUICAO                   CHAR(1),
    PRIMARY KEY (EMPRESA, CODIGO_TRIBUTACAO)
);

CREATE TABLE GER_CST (
    CODIGO_TRIBUTACAO              INTEGER,
    EMPRESA                        INTEGER,
    IMPOSTO                        VARCHAR(2)
);

CREATE TABLE GER_CUSTO_RENTABILIDADE (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    DEPARTAMENTO                   INTEGER NOT NULL,
    ANO_MES                        INTEGER NOT NULL,
    PERCENTUAL                     NUMERIC(9,4),
    PRIMARY KEY (EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES)
);

CREATE TABLE GER_CUSTO_RENTABILIDADE_LOTE (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    DEPARTAMENTO                   INTEGER NOT NULL,
    ANO_MES                        INTEGER NOT NULL,
    LOTE_ECONOMICO                 INTEGER NOT NULL,
    PERCENTUAL                     NUMERIC(9,4),
    PRIMARY KEY (EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES, LOTE_ECONOMICO)
);

CREATE TABLE GER_DBVERSAO (
    VERSAO                         VARCHAR(20)
);

CREATE TABLE GER_DEFAULT (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    FORMULARIO                     INTEGER NOT NULL,
    USUARIO                        INTEGER NOT NULL,
    CONTADOR                       INTEGER NOT NULL,
    PRIMARY KEY (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR)
);

CREATE TABLE GER_DEPARTAMENTO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    DEPARTAMENTO                   INTEGER NOT NULL,
    COBRA_TAXA                     CHAR(1),
    IDENTIFICACAO                  VARCHAR(60),
    MODALIDADE                     CHAR(1),
    NFE_ENVIA_PDF                  CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA, DEPARTAMENTO)
);

CREATE TABLE GER_DOCUMENTO (
    EMPRESA                        INTEGER NOT NULL,
    DOCUMENTO                      INTEGER NOT NULL,
    DESCRICAO                      VARCHAR(60),
    TIPO                           VARCHAR(2),
    PRIMARY KEY (EMPRESA, DOCUMENTO)
);

CREATE TABLE GER_EMPRESA (
    EMPRESA                        INTEGER NOT NULL,
    APPLICATION_ID                 VARCHAR(60),
    AUTENTICACAO_FEDERADA          CHAR(1),
    BASE_PRODUCAO                  VARCHAR(1000),
    DIR_FOTO_VEI                   VARCHAR(255),
    EMPRESAS_DESTINO               VARCHAR(60),
    EMPRESA_MASTER                 CHAR(1),
    ESCOPO_AUTH_FEDERADA           VARCHAR(60),
    TENANT_ID                      VARCHAR(60),
    ULTIMA_ATUALIZACAO_SESSAO      TIMESTAMP,
    URL_CALLBACK_DESKTOP           VARCHAR(255),
    URL_CALLBACK_WEB               VARCHAR(255),
    PRIMARY KEY (EMPRESA)
);

CREATE TABLE GER_ESTADO (
    UF                             CHAR(2) NOT NULL,
    FORNEC_TIT_ICMSST_NAO_DECLAR   INTEGER,
    PCT_ICMS_ESTADUAL              NUMERIC(9,4),
    PCT_ICMS_ITEM_IMPORTADA        NUMERIC(9,4),
    PCT_ICMS_ITEM_NACIONAL         NUMERIC(9,4),
    USA_MEDIA_MOVEL_PONDERADA      CHAR(1),
    PRIMARY KEY (UF)
);

CREATE TABLE GER_FORMULARIO_CAPA (
    EMPRESA                        INTEGER NOT NULL,
    FORMULARIO                     INTEGER NOT NULL,
    NF_E                           CHAR(1),
    SERIE                          VARCHAR(5),
    SERIE_CONTINGENCIA             VARCHAR(5),
    PRIMARY KEY (EMPRESA, FORMULARIO)
);

CREATE TABLE GER_FUNCAO (
    DES_FUNCAO                     VARCHAR(60),
    FUNCAO                         INTEGER,
    MODULOS                        VARCHAR(60),
    TRATAMENTO                     CHAR(1)
);

CREATE TABLE GER_FUNCAO_USUARIO (
    USUARIO                        INTEGER NOT NULL,
    FUNCAO                         INTEGER NOT NULL,
    PRIMARY KEY (USUARIO, FUNCAO)
);

CREATE TABLE GER_GRID_USUARIO (
    USUARIO                        INTEGER NOT NULL,
    NOME_UNIT                      VARCHAR(60) NOT NULL,
    NOME_GRID                      VARCHAR(60) NOT NULL,
    CONTADOR                       INTEGER NOT NULL,
    CONFIGURACAO                   BLOB,
    DES_CONFIGURACAO               VARCHAR(60),
    OBSERVACAO                     BLOB SUB_TYPE TEXT,
    PRIMARY KEY (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR)
);

CREATE TABLE GER_GRUPO (
    GRUPO                          INTEGER NOT NULL,
    DES_GRUPO                      VARCHAR(60),
    TRANSACOES_EMITIR_NOTA         VARCHAR(60),
    PRIMARY KEY (GRUPO)
);

CREATE TABLE GER_GRUPO_MENU (
    EMPRESA                        INTEGER,
    GRUPO                          INTEGER,
    MENU                           INTEGER,
    REVENDA                        INTEGER
);

CREATE TABLE GER_IMPRESSORA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    IMPRESSORA                     INTEGER NOT NULL,
    PRIMARY KEY (EMPRESA, REVENDA, IMPRESSORA)
);

CREATE TABLE GER_LOG_CADASTROS (
    LOG_CADASTROS                  INTEGER NOT NULL,
    DTA_ALTERACAO                  TIMESTAMP,
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    TABELA                         VARCHAR(40),
    TIPO_ALTERACAO                 CHAR(1),
    TIPO_OPERACAO                  CHAR(1),
    USUARIO                        INTEGER,
    PRIMARY KEY (LOG_CADASTROS)
);

CREATE TABLE GER_LOG_CADASTROS_ITENS (
    CAMPO                          VARCHAR(60),
    CONTEUDO_CHAVE                 VARCHAR(60),
    LOG_CADASTROS                  INTEGER,
    VALOR_ANTERIOR                 VARCHAR(400),
    VALOR_ATUAL                    VARCHAR(400)
);

CREATE TABLE GER_LOG_ERRO (
    DTA_ERRO                       TIMESTAMP,
    EMESSAGE                       VARCHAR(4000),
    EMPRESA                        INTEGER,
    FORMULARIO                     VARCHAR(60),
    KOVRA_DMS                      CHAR(1),
    MENSAGEM                       VARCHAR(400),
    REVENDA                        INTEGER,
    SQL                            VARCHAR(4000),
    USUARIO                        INTEGER
);

CREATE TABLE GER_LOG_SISTEMA (
    DTA_LOG                        TIMESTAMP,
    FUNCAO                         INTEGER,
    GERENTE                        CHAR(1),
    USUARIO                        INTEGER
);

CREATE TABLE GER_MARCA (
    MARCA                          VARCHAR(10) NOT NULL,
    PRIMARY KEY (MARCA)
);

CREATE TABLE GER_MENSAGEM (
    DTA_MENSAGEM                   TIMESTAMP NOT NULL,
    USUARIO_ORIGEM                 INTEGER NOT NULL,
    USUARIO_DESTINO                INTEGER NOT NULL,
    ASSUNTO                        VARCHAR(60),
    MENSAGEM                       VARCHAR(1000),
    SITUACAO                       CHAR(1),
    PRIMARY KEY (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO)
);

CREATE TABLE GER_MENU (
    MENU                           INTEGER NOT NULL,
    ATIVO                          CHAR(1),
    ICONE                          BLOB,
    MENU_PAI                       INTEGER,
    TIPO_TELA                      CHAR(1),
    PRIMARY KEY (MENU)
);

CREATE TABLE GER_MOTIVO (
    EMPRESA                        INTEGER,
    INATIVO_CONSULTAS              CHAR(1),
    MOTIVO                         INTEGER,
    REVENDA                        INTEGER,
    TIPO_MOTIVO                    CHAR(1)
);

CREATE TABLE GER_NFE_SERVIDOR (
    ATIVO                          CHAR(1),
    COD_SERVIDOR                   INTEGER,
    CRIADO                         CHAR(1)
);

-- Rows are inserted positionally: exactly these five columns, in this order.
CREATE TABLE GER_NUMERADOR (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    NUMERADOR                      VARCHAR(40) NOT NULL,
    TABELA                         VARCHAR(40) NOT NULL,
    PROXIMO_NUMERO                 NUMERIC(15,0),
    PRIMARY KEY (EMPRESA, REVENDA, TABELA, NUMERADOR)
);

CREATE TABLE GER_OBJETIVO_DEPARTAMENTO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    DEPARTAMENTO                   INTEGER NOT NULL,
    ANO_MES                        INTEGER NOT NULL,
    PRAZO_MEDIO_PAGAMENTO          INTEGER,
    PRAZO_MEDIO_RECEBIMENTO        INTEGER,
    QTD_FUNCIONARIOS_ADM           INTEGER,
    QTD_PRODUTIVOS                 INTEGER,
    QTD_VEICULOS_OBJETIVO          INTEGER,
    QTD_VEICULOS_VENDIDOS          INTEGER,
    QTD_VENDEDORES                 INTEGER,
    VAL_BONUS_PECAS                NUMERIC(15,2),
    VAL_COBERTURA_FIXA             NUMERIC(15,2),
    VAL_DESPESAS_ADM_CONCESSAO     NUMERIC(15,2),
    VAL_DESPESAS_SEMI_FIXAS        NUMERIC(15,2),
    VAL_DESPESA_PECAS              NUMERIC(15,2),
    VAL_DESPESA_SERVICOS           NUMERIC(15,2),
    VAL_DWP                        NUMERIC(15,2),
    VAL_FOLHA_PAGAMENTO            NUMERIC(15,2),
    VAL_ISC                        NUMERIC(15,2),
    VAL_MARGEM_PECAS               NUMERIC(15,2),
    VAL_OBJETIVO_COMPRA            NUMERIC(15,2),
    VAL_OBJETIVO_ESTOQUE           NUMERIC(15,2),
    VAL_OBJETIVO_PECAS             NUMERIC(15,2),
    VAL_OBJETIVO_SERVICOS          NUMERIC(15,2),
    VAL_OUTRAS_DESPESAS            NUMERIC(15,2),
    VAL_OUTRAS_RECEITAS            NUMERIC(15,2),
    VAL_RATEIO_ADMINISTRATIVO      NUMERIC(15,2),
    PRIMARY KEY (EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES)
);

CREATE TABLE GER_OBSERVACAO_PADRAO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    OBSERVACAO_PADRAO              INTEGER NOT NULL,
    PRIMARY KEY (EMPRESA, REVENDA, OBSERVACAO_PADRAO)
);

CREATE TABLE GER_OPERACAO (
    DES_OPERACAO                   VARCHAR(60),
    DTA_OPERACAO                   DATE,
    EMPRESA                        INTEGER,
    OPERACAO                       INTEGER,
    REVENDA                        INTEGER,
    USUARIO                        INTEGER
);

CREATE TABLE GER_PARAMETRO_PPS (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    USA_PPSO_JSON                  CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA)
);

-- Reporting periods: one row per period (company, dealership, screen menu,
-- date range), its movements, the exported file of a closing, the recorded
-- screen configuration and the change log between two recordings. IDs are
-- drawn as the largest plus one, as the other programs of the DMS do.
CREATE TABLE GER_PERIODO (
    ID                             INTEGER NOT NULL,
    DATA_FIM                       DATE,
    DATA_INCLUSAO                  TIMESTAMP,
    DATA_INICIO                    DATE,
    EMPRESA                        INTEGER,
    MENU                           INTEGER,
    REVENDA                        INTEGER,
    STATUS                         CHAR(1),
    PRIMARY KEY (ID)
);

CREATE TABLE GER_PERIODO_MOVIMENTACAO (
    ID                             INTEGER NOT NULL,
    DATA_INCLUSAO                  TIMESTAMP,
    ID_PERIODO                     INTEGER,
    STATUS                         CHAR(1),
    USUARIO                        INTEGER,
    PRIMARY KEY (ID)
);

-- NOME_ARQUIVO holds a file name without folder: 255 is the longest name
-- the file systems allow.
CREATE TABLE GER_PERIODO_MOV_ARQ (
    ID                             INTEGER NOT NULL,
    ARQUIVO                        BLOB,
    ID_PERIODO_MOVIMENTACAO        INTEGER,
    NOME_ARQUIVO                   VARCHAR(255),
    PRIMARY KEY (ID)
);

CREATE TABLE GER_PERIODO_MOV_CONFTELA (
    ID                             INTEGER NOT NULL,
    CAMPO                          VARCHAR(60),
    CONFIGURACAO                   BLOB SUB_TYPE TEXT,
    ID_PERIODO_MOVIMENTACAO        INTEGER,
    TIPO                           VARCHAR(2),
    PRIMARY KEY (ID)
);

CREATE TABLE GER_PERIODO_MOV_LOG (
    ID                             INTEGER NOT NULL,
    CAMPO                          VARCHAR(60),
    ID_PERIODO_MOVIMENTACAO        INTEGER,
    TIPO                           VARCHAR(2),
    VALOR_ANTERIOR                 VARCHAR(400),
    VALOR_ATUAL                    VARCHAR(400),
    PRIMARY KEY (ID)
);

CREATE TABLE GER_PORTARIA (
    CLIENTE                        INTEGER,
    CONTADOR                       INTEGER,
    DTA_APROVACAO                  DATE,
    DUPLICATA                      VARCHAR(3),
    EMPRESA                        INTEGER,
    NRO_APROVACAO                  INTEGER,
    OBSERVACAO                     VARCHAR(400),
    OPERACAO                       INTEGER,
    PROPOSTA                       INTEGER,
    REVENDA                        INTEGER,
    REVENDA_TITULO                 INTEGER,
    SITUACAO                       CHAR(1),
    TIPO                           VARCHAR(2),
    TITULO                         NUMERIC(15,0),
    USUARIO                        INTEGER,
    VAL_PAGAMENTO                  NUMERIC(15,2)
);

-- USUARIO, EMPRESA_REVENDA, TIPO_MARCA and MARCA hold comma-separated lists
-- (users, "empresa.revenda" pairs, kinds, brand codes) matched as text.
CREATE TABLE GER_PROJETOS (
    ATIVO                          CHAR(1),
    DESCRICAO                      VARCHAR(60),
    EMPRESA_REVENDA                VARCHAR(255),
    MARCA                          VARCHAR(100),
    PROJETO                        VARCHAR(60),
    SITUACAO                       CHAR(1),
    TIPO                           CHAR(1),
    TIPO_MARCA                     VARCHAR(20),
    USUARIO                        VARCHAR(255)
);

CREATE TABLE GER_REGISTRO_CAPA (
    PROCESSO                       INTEGER
);

CREATE TABLE GER_REVENDA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    ALIQUOTA_ISSQN_LEASING         NUMERIC(9,4),
    ALTERAR_DTA_ENTRADA_SAIDA      CHAR(1),
    ALTERA_PLANO_CONTAS            CHAR(1),
    APROVACAO_NOVO_PRODUTO         CHAR(1),
    APROVACAO_NOVO_SERVICO         CHAR(1),
    ARREDONDAMENTO_DECIMAIS        INTEGER,
    ARREDONDA_ISSQN                CHAR(1),
    ARREDONDA_TRUNCA_IR            CHAR(1),
    ARREDONDA_TRUNCA_PCC           CHAR(1),
    ARRENDONDA_ISSQN               CHAR(1),
    BASE_ISSQN_BRUTA               NUMERIC(15,2),
    BASE_PCC_TPROD_ICMSST          NUMERIC(15,2),
    BLOQUEAR_CLI_VEND_OFI          CHAR(1),
    BLOQUEAR_CLI_VEND_PEC          CHAR(1),
    BLOQUEAR_CLI_VEND_VEI          CHAR(1),
    BLOQ_CLIENTE_OUTROS            CHAR(1),
    BLOQ_EMISSAO_DATA_DIF_ATUAL    CHAR(1),
    BLOQ_VENDA_PRAZO               CHAR(1),
    BLOQ_VENDA_VEIC_NOVO_OS_INT    CHAR(1),
    BLOQ_VENDA_VEIC_USADO_OS_INT   CHAR(1),
    CALCULAR_RETENCAO_ISSQN        CHAR(1),
    CALCULA_FUNRURAL               CHAR(1),
    CALCULA_ISSQN_COM_ISSQN_RETIDO CHAR(1),
    CALCULA_SN_TRATAMENTODIF       CHAR(1),
    CDCI_AUTOMATICO                CHAR(1),
    CEST_NCM_DESC_CUPOM            CHAR(1),
    CLICAR_UMA_VEZ_NFE             CHAR(1),
    CLIENTE                        INTEGER,
    CNPJ                           VARCHAR(14),
    CNPJ_EMPRESA_DESENV            VARCHAR(18),
    CODFISCAL_OPERACAO             INTEGER,
    CODFISCAL_OPERACAODE_NFCUPOM   INTEGER,
    CODFISCAL_OPERACAOFE_NFCUPOM   INTEGER,
    CODFISCAL_OPERACAO_ENTRADAS    INTEGER,
    CODFISCAL_OPERACAO_FRANQUIA    INTEGER,
    CODFISCAL_OPERACAO_FRANQUIA_FE INTEGER,
    CODIGO_DUPLICATA_ESPECIAL      VARCHAR(10),
    COD_CNAE_FISCAL                VARCHAR(10),
    COD_REGIME_TRIBUTARIO          INTEGER,
    COD_SERVICO_ISSQN              VARCHAR(10),
    COD_TRIBUT_BCRED               INTEGER,
    COEF_PADRAO_KOVRACOMMERCE      NUMERIC(9,4),
    COMO_CALCULAR_ICMS_COMO_DESC   CHAR(1),
    CONDICAO_PAGCRE_POSCONECT      INTEGER,
    CONDICAO_PAGDEB_POSCONECT      INTEGER,
    CONF_OPERACAO_AUTO             CHAR(1),
    CONSIDERA_DATA_REVENDA_TITULO  CHAR(1),
    CONSISTE_SIMULACAO_RES         CHAR(1),
    CONSISTIR_CNPXML               CHAR(1),
    CONTABILIDADE_SUMARIZADA       CHAR(1),
    CONTRIBUINTE_IPI               CHAR(1),
    CONTROLA_ECF_MG                CHAR(1),
    CONTROLA_ECF_SC                CHAR(1),
    CONTROLA_MULTI_EMISSOES        CHAR(1),
    DADOS_RECEB_BENEF              VARCHAR(60),
    DEPARTAMENTO_FLYCHAT           INTEGER,
    DESCR_SERV_AGRUP_SERV_OS       VARCHAR(60),
    DESC_ICMS                      CHAR(1),
    DET_VEICULOS_USADO             CHAR(1),
    DEVOLVE_COM_ADJUDICACAO        CHAR(1),
    DIAS_UTILIZAR_NFRETROATIVA     INTEGER,
    DIR_ARQUIVOS                   VARCHAR(255),
    DIR_ARQUIVOS_EXPORTACAO        VARCHAR(255),
    DIR_ARQUIVOS_TXT               VARCHAR(255),
    DIR_ARQUIVOS_WEB               VARCHAR(255),
    DIR_IMAGEM_CLIENTE             VARCHAR(255),
    DIR_IMAGEM_ITEM                VARCHAR(255),
    DIR_IMAGEM_NOTA_FISCAL         VARCHAR(255),
    DOWNLOAD_DOC_CNPJ_REVENDA      CHAR(1),
    DOWNLOAD_NFE                   CHAR(1),
    DOWNLOAD_RAIZ_CNPJ             CHAR(1),
    DTA_ALTERACAO                  TIMESTAMP,
    DTA_PROCESSAMENTO              DATE,
    EFDICMSIPI_COMPLETO            CHAR(1),
    EH_ENCERRAMES_CONVERSAO        CHAR(1),
    EMAIL_AGENDA                   VARCHAR(100),
    EMITIR_CONTRANOTA              CHAR(1),
    EMPRESA_REVENDA_MATRIZ         CHAR(1),
    EMPRESA_RODAPE_ZELMORA         CHAR(1),
    ENVIA_NFE_TRANSPORTADORA       CHAR(1),
    ENVIA_QTD_IGUAL_1_DSF          CHAR(1),
    ENV_HORA_SAIDA                 CHAR(1),
    ESTPECAS_ST                    CHAR(1),
    EXCL_PIS_COFINS_SUFRAMA_NORDT  CHAR(1),
    EXIGE_REFER_CST_PIS_COFINS     CHAR(1),
    EXTENSAO_RELATORIO             INTEGER,
    FCI_USA_PEPS                   CHAR(1),
    FORMA_CALC_IMPOSTOS_NT2015_03  CHAR(1),
    FRETE_RATEADO_NOTA             CHAR(1),
    GERA_DET_VEICULO               CHAR(1),
    GERA_ISS_NORMAL_COM_ISS_RET    CHAR(1),
    GERA_LCTO_TRANSITORIO_IMPOSTOS CHAR(1),
    GERA_NRO_CUPOM_RAPIDO          CHAR(1),
    GRAVA_LANC_CX_NFCANCEL         CHAR(1),
    HABILITA_BOTAO_ALTPAGTO        CHAR(1),
    HABILITA_FECHPERIODO_MENU55845 CHAR(1),
    HABILITA_FECHPERIODO_MENU55859 CHAR(1),
    HOMOLOGACAO                    CHAR(1),
    HORARIO_BLOQUEIO_FIM           TIMESTAMP,
    HORARIO_BLOQUEIO_INI           TIMESTAMP,
    HOST_EMAIL                     VARCHAR(100),
    ICMSDESONERADO_NOVAFORMULA     CHAR(1),
    ICMSRET_ULT_COMPRA_NFTRANSF    CHAR(1),
    ICMS_INTERESTADUAL             CHAR(1),
    ID_NO_ICARROS                  VARCHAR(30),
    IMPEDENFSE_NOME_REVENDA        CHAR(1),
    IMPNF_PECSERV_FORM_SEPARADO    CHAR(1),
    IMPORTAR_DESPESAS_SAIDAS       CHAR(1),
    IMPRIME_NFAJUSTE_SAIDA         CHAR(1),
    IMPRIME_NFSERVICOS_OUTROFORM   CHAR(1),
    IMPRIME_NF_AJUSTE_INV          CHAR(1),
    IMPRIME_NSU                    CHAR(1),
    IMPRIMIR_DEDUCOES_NFSE         CHAR(1),
    IMPRIMIR_INFCOMPLEM_OUTRASINF  CHAR(1),
    IMPRIMIR_ROMANEIO_DANFE        CHAR(1),
    IMP_BRUTO_SERV_NF              CHAR(1),
    IMP_DADOS_DI_NF_SAIDA          CHAR(1),
    IMP_DATAHORA_SAIDA             CHAR(1),
    IMP_MARCA_AGUA_NOTAS           CHAR(1),
    IMP_OBSERVACAO_REVENDA_NFSE    CHAR(1),
    IMP_TITULOS_VLR_PROPORC        CHAR(1),
    IMP_TOTAL_CST_ALIQICMS_NF      CHAR(1),
    IMP_VLRBRUTO_NF_INSSRET        CHAR(1),
    IMP_VLRBRUTO_NF_ISSRET         CHAR(1),
    INSS_FUNRURAL                  NUMERIC(9,4),
    INTEGRAR_NF_BRUTO              CHAR(1),
    INTEGRA_DESCONTO_SEPARADO      CHAR(1),
    INTEGRA_IRDESPNOTA_CP          CHAR(1),
    INTEGRA_NFDESCLIV_CONT         CHAR(1),
    INTEGRA_TITULOPGTO_CONT        CHAR(1),
    INTEGRA_TITULOPGTO_CONT_CP     CHAR(1),
    IPI_BASE_PIS                   CHAR(1),
    IPI_VENDA                      CHAR(1),
    ISSQN_MINIMO_RETENCAO          NUMERIC(15,2),
    LIMITE_SENHAS_DIGITADAS        INTEGER,
    LIMPAR_PARAMETROS_CONSULTAS    CHAR(1),
    LOCAL_IMG_LOGO_DANFE           VARCHAR(255),
    LOGOMARCA                      BLOB,
    LUCRO_PRESUMIDO                CHAR(1),
    MARCA                          VARCHAR(10),
    MARGEM_LUCRO                   NUMERIC(9,4),
    MODELO_BLOQUETO                INTEGER,
    MODELO_DUPLICATA               INTEGER,
    MODELO_FATURA                  INTEGER,
    MODELO_FICHA_INDIVIDUAL        INTEGER,
    MODELO_NFDEBITO                INTEGER,
    MODELO_NFENTRADA               INTEGER,
    MODELO_NFENTRADA_VEICULO       INTEGER,
    MODELO_NFOFICINA               INTEGER,
    MODELO_NFPECAS                 INTEGER,
    MODELO_NFPRESTSERV             INTEGER,
    MODELO_NFRETROATIVA            INTEGER,
    MODELO_NFVEICULOS              INTEGER,
    NAODESCONTAR_ICMSDESONERADO    CHAR(1),
    NAOTIRA_ICMS_FRETEPF_ICMRET    CHAR(1),
    NAO_IMP_DADOS_VEIC_OS          CHAR(1),
    NAO_PERMITE_LANC_MSM_CONTA     CHAR(1),
    NAO_USA_CONTABILIDADE          CHAR(1),
    NFCE_ENDERECO                  VARCHAR(255),
    NFE_AMBIENTE                   CHAR(1),
    NFE_ASSUNTO_EMAIL              VARCHAR(100),
    NFE_CERTIFICADO                VARCHAR(100),
    NFE_EMAIL_ENVIO                VARCHAR(100),
    NFE_ENVIA_EMAIL                CHAR(1),
    NFE_ENVIA_PDF                  CHAR(1),
    NFE_MENSAGEM_EMAIL             VARCHAR(400),
    NFE_PORTA_EMAIL                INTEGER,
    NFE_SENHA_EMAIL                VARCHAR(60),
    NFE_SERVIDOR_EMAIL             VARCHAR(100),
    NFE_UF_CONTINGENCIA            CHAR(2),
    NFE_UF_NORMAL                  CHAR(2),
    NFE_USUARIO_EMAIL              VARCHAR(100),
    NFSE_XML_HYUNDAI               CHAR(1),
    NFS_ASSUNTO_EMAIL              VARCHAR(100),
    NFS_EMAIL_COPIA                VARCHAR(100),
    NFS_EMAIL_ENVIO                VARCHAR(100),
    NFS_ENVIA_EMAIL                CHAR(1),
    NFS_MENSAGEM_EMAIL             VARCHAR(400),
    NFS_PORTA_EMAIL                INTEGER,
    NFS_SENHA_EMAIL                VARCHAR(60),
    NFS_SERVIDOR_EMAIL             VARCHAR(100),
    NFS_USUARIO_EMAIL              VARCHAR(100),
    NF_SEM_IMPRIMIR_VAL_IPI        CHAR(1),
    NOME_FANTASIA                  VARCHAR(60),
    NRO_SENHAS_UTILIZADAS          INTEGER,
    OBRIGAR_FONTE_FORNEC_NFENTRADA CHAR(1),
    OBRIGATORIO_CFOP               CHAR(1),
    OBRIGATORIO_CGCCPF             CHAR(1),
    OBRIGA_APROV_UTILIZ_TRANSAC    CHAR(1),
    OBS_CAPANF_SEM_FCP             VARCHAR(400),
    OBS_DADOS_ADICIONAIS           VARCHAR(400),
    OBS_FRETE                      VARCHAR(400),
    OBS_HORIZONTAL_DUPL_LASER      VARCHAR(400),
    OBS_ICMS_COMO_DESC             VARCHAR(400),
    OBS_INSS_RETIDO                VARCHAR(400),
    OBS_ISS_RETIDO                 VARCHAR(400),
    OBS_ITENS_SEM_FCP              VARCHAR(400),
    OBS_PADRAO_BCRED               VARCHAR(400),
    OBS_PCC                        VARCHAR(400),
    OBS_RECIBOS                    VARCHAR(400),
    OBS_RETENCAO_PIS_COFINS        VARCHAR(400),
    OBS_SIMPLES_NACIONAL           VARCHAR(400),
    OBS_SUFRAMA                    VARCHAR(400),
    OBS_VERTICAL_DUPL_LASER        VARCHAR(400),
    ORDENA_NOTA                    CHAR(1),
    PASTA_NFE_EMITIDA              VARCHAR(255),
    PATH_SCHEMA_NFE                VARCHAR(255),
    PCC_EMNOME_CLIENTE             CHAR(1),
    PCC_REGIME_CAIXA               CHAR(1),
    PCT_ALIQICMS_ICMSRET_PF        NUMERIC(9,4),
    PCT_COFINS                     NUMERIC(9,4),
    PCT_COFINS_MAQ_USADA           NUMERIC(9,4),
    PCT_COFINS_ST                  NUMERIC(9,4),
    PCT_COFINS_USADOS              NUMERIC(9,4),
    PCT_CSLL                       NUMERIC(9,4),
    PCT_INSS                       NUMERIC(9,4),
    PCT_IR                         NUMERIC(9,4),
    PCT_IR_PECAS                   NUMERIC(9,4),
    PCT_IR_SERVICOS_GOVERNO        NUMERIC(9,4),
    PCT_ISSQN                      NUMERIC(9,4),
    PCT_LIVRE_BD                   NUMERIC(9,4),
    PCT_MVA_ICMSST_FPF             NUMERIC(9,4),
    PCT_PARTILHA_ICMS_INTER        NUMERIC(9,4),
    PCT_PIS                        NUMERIC(9,4),
    PCT_PIS_MAQ_USADA              NUMERIC(9,4),
    PCT_PIS_ST                     NUMERIC(9,4),
    PCT_PIS_USADOS                 NUMERIC(9,4),
    PERGUNTA_SEPARA_PECSERV        CHAR(1),
    PERMITE_ALTERAR_ENDERECO_NF    CHAR(1),
    PERMITE_NF_DESP_CLIENTE        CHAR(1),
    PIS_COFINS_NFDESP_CONCILIADOR  CHAR(1),
    PORT_EMAIL                     INTEGER,
    PRECIFICACAO_KOVRACOMMERCE     CHAR(1),
    PRECISA_SECAOOFI_NFDESPESA     CHAR(1),
    PROCESSO_DESPESA               INTEGER,
    QDT_HORAS_DIF_SERVIDOR         INTEGER,
    QTDE_DIAS_AVISA_TROCA          INTEGER,
    QTDE_DIAS_PERMITIDOS           INTEGER,
    QTDE_DIAS_TROCA_SENHA          INTEGER,
    QUEBRA_LINHA                   CHAR(1),
    RATEIO_DESPESA_CONTABIL        CHAR(1),
    RATEIO_DESPESA_GERENCIAL       CHAR(1),
    RAT_FUNRURAL                   NUMERIC(9,4),
    RAZAO_SOCIAL                   VARCHAR(60),
    READTIMEOUT                    INTEGER,
    REALIZA_ASSINATURA             CHAR(1),
    REQUER_TLS_EMAIL               CHAR(1),
    RESPEITA_LIMITE_FUNCIONARIO    CHAR(1),
    RETER_PISCOFINS_ST_MONO_OP     CHAR(1),
    REVENDA_MONTADORA              VARCHAR(20),
    REVENDA_VENDE_OUTRA_MARCA      CHAR(1),
    SELECIONA_MUNICIPIO_ISSQN      CHAR(1),
    SENAR_FUNRURAL                 NUMERIC(9,4),
    SENHA_EMAIL                    VARCHAR(60),
    SENHA_SMS                      VARCHAR(60),
    SEPARADOR_IMAGEM               CHAR(1),
    SEPARAR_NOTAS_PECAS_ST         CHAR(1),
    SERVICO_AGRUP_SERV_OS          VARCHAR(20),
    SERVIDOR_NFE                   VARCHAR(255),
    SERVIDOR_NFE_BKP               VARCHAR(255),
    SISTEMA_SAT                    INTEGER,
    SOLICITA_FATURAS               CHAR(1),
    SOMA_FRETEPF_ICMRET            CHAR(1),
    SO_CANCELAR_RPS_VALIDADA       CHAR(1),
    SUBIR_APROVACOES               CHAR(1),
    SUBTRAI_ICMSST_PIS_COFINS      CHAR(1),
    SUBTRAI_VAL_ISS_BASE_PISCOFINS CHAR(1),
    SUBTRICMSRET_TOTNF_LANCCONTAB  CHAR(1),
    TAMANHO_MAXIMO_BD              INTEGER,
    TEMPOESPERA_SAP                INTEGER,
    TEMPO_CONSULTA_ENVIO           INTEGER,
    TEMPO_MAXIMO_CANC_NOTA         INTEGER,
    TEMPO_MAX_RETORNO_SEFAZ        INTEGER,
    TEMPO_NOTA                     INTEGER,
    TERMINACAO_IMAGEM              VARCHAR(10),
    TEXTO_MARCA_DAGUA              VARCHAR(60),
    TIPO_CALC_IR_PEC               CHAR(1),
    TIPO_CALC_IR_SER               CHAR(1),
    TIPO_CALC_PCC_SER              CHAR(1),
    TIPO_CC_CTB_IMP_OS             CHAR(1),
    TIPO_LANCAMENTO_PREVISAO       CHAR(1),
    TIPO_MARCA                     CHAR(1),
    TIPO_TRANSACAO_FLYCHAT         VARCHAR(200),
    TRANSACAO_APROV_UTILIZACAO     VARCHAR(5),
    TRIBUTA_ENCARGOS               INTEGER,
    TRIBUTA_FRANQUIA               INTEGER,
    TRIBUTA_FRETE                  INTEGER,
    TRIBUTA_PCC_VALOR_VENDA        CHAR(1),
    TRIBUTA_SEGURO                 INTEGER,
    TROCAR_REVENDA_FRENTE_CAIXA    CHAR(1),
    TROCA_SENHA_PERIODICA          CHAR(1),
    TROCA_SENHA_USR_NOVO           CHAR(1),
    UF                             CHAR(2),
    UF_NAO_ACEITAM_ISENTO_NFST     VARCHAR(100),
    URL_API_KOVRA_DMS_PUBLICA      VARCHAR(255),
    URL_KOVRA_DMS                  VARCHAR(255),
    USAR_4DECIMAIS_PECAS           CHAR(1),
    USAR_CTRL_EXPEDICAO_FCX        CHAR(1),
    USAR_PER_ACRESCIMO_PARTILHA    CHAR(1),
    USA_CONTROLE_SENHAS            CHAR(1),
    USA_CONVENIO_DESPESAS          CHAR(1),
    USA_INTEGRACAO_FLYCHAT         CHAR(1),
    USA_LGPD                       CHAR(1),
    USA_MOV_CENTRO_CUSTO           CHAR(1),
    USA_NFCE                       CHAR(1),
    USA_NFE                        CHAR(1),
    USA_NOME_FANTASIA_RODAPE       CHAR(1),
    USA_PAF_ECF                    CHAR(1),
    USA_POSCONECT                  CHAR(1),
    USUARIO_EMAIL                  VARCHAR(100),
    USUARIO_FLYCHAT                INTEGER,
    USUARIO_NOTIFICACAO_CFOP       INTEGER,
    USUARIO_NOTIFICACAO_CGCCPF     INTEGER,
    USUARIO_RETORNO                INTEGER,
    USUARIO_SMS                    VARCHAR(60),
    UTILIZA_ICMS125_SP             CHAR(1),
    UTILIZA_OFFICE_365             CHAR(1),
    UTILIZA_PROC_APROVA_USADO      CHAR(1),
    UTILIZA_PROC_APROVA_ZERO       CHAR(1),
    UTILIZA_SSL_EMAIL              CHAR(1),
    VALIDA_CHAVE_NFE_ENTRADA       CHAR(1),
    VALIDA_LANC_CONTRAPARTIDA      CHAR(1),
    VAL_LIMITE_TROCO               NUMERIC(15,2),
    VAL_MINIMO_RETER_IRRF          NUMERIC(15,2),
    VENDEDORES_FLYCHAT             VARCHAR(60),
    VENDE_VEI_INACABADO            CHAR(1),
    VERIFICA_EMPREV_IMP_ATIVO      CHAR(1),
    VERIFICA_MUNICIPIO             CHAR(1),
    VER_ORCAMENTO_DESPESA          CHAR(1),
    WS_CAPTURA_LEADS_ITAU          VARCHAR(255),
    WS_PAF_ECF_CONSULTAR           VARCHAR(255),
    WS_PAF_ECF_ENVIAR              VARCHAR(255),
    WS_PAF_ECF_VALIDAR             VARCHAR(255),
    PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE GER_SESSAO_USUARIO (
    ID                             NUMERIC(18,0) NOT NULL,
    DTA_VALIDADE                   TIMESTAMP,
    EMPRESA                        INTEGER,
    ID_BANCO                       INTEGER,
    NOME_APLICATIVO                VARCHAR(60),
    REVENDA                        INTEGER,
    USUARIO                        INTEGER,
    PRIMARY KEY (ID)
);

CREATE TABLE GER_TIPOVIA (
    TIPOVIA                        INTEGER NOT NULL,
    PRIMARY KEY (TIPOVIA)
);

CREATE TABLE GER_USUARIO (
    USUARIO                        INTEGER NOT NULL,
    ATIVO                          CHAR(1),
    BLOQUEADO                      CHAR(1),
    DTA_DIGITACAO_SENHA_ERRADA     DATE,
    EMAIL                          VARCHAR(100),
    GERENTE                        INTEGER,
    GRUPO                          INTEGER,
    IP                             VARCHAR(60),
    IP_BLOQUEIO                    VARCHAR(60),
    LOGIN                          VARCHAR(30),
    NOME                           VARCHAR(60),
    NRO_DIGITACAO_SENHA_ERRADA     INTEGER,
    PER_MARGEM_MIN_RENT_ATACADO    NUMERIC(9,4),
    PER_MARGEM_MIN_RENT_VAREJO     NUMERIC(9,4),
    POLITICA_VENDAPC               CHAR(1),
    RAMAL_TELEFONICO               VARCHAR(60),
    SENHA                          VARCHAR(60),
    SKIN                           VARCHAR(60),
    STATUS                         CHAR(1),
    TIPO_TELA_AUTORIZACAO          CHAR(1),
    TIPO_TELA_SOLICITACAO          CHAR(1),
    TRANSACOES_EMITIR_NOTA         VARCHAR(60),
    PRIMARY KEY (USUARIO)
);

CREATE TABLE GER_USUARIO_GRID (
    USUARIO                        INTEGER NOT NULL,
    NOME_UNIT                      VARCHAR(60) NOT NULL,
    NOME_GRID                      VARCHAR(60) NOT NULL,
    NOME_CAMPO                     VARCHAR(60) NOT NULL,
    FIXO                           CHAR(1),
    LARGURA                        INTEGER,
    POSICAO                        INTEGER,
    TITULO_CAMPO                   VARCHAR(60),
    PRIMARY KEY (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO)
);

CREATE TABLE GER_USUARIO_MENU (
    EMPRESA                        INTEGER,
    MENU                           INTEGER,
    POP_UP                         CHAR(1),
    PRIVILEGIO                     CHAR(1),
    REVENDA                        INTEGER,
    USUARIO                        INTEGER
);

CREATE TABLE GER_USUARIO_REVENDA (
    CAIXA                          INTEGER,
    EMPRESA                        INTEGER,
    IMPRESSORA                     INTEGER,
    NOTIFICACAO_PECA               CHAR(1),
    PADRAO                         CHAR(1),
    REVENDA                        INTEGER,
    USUARIO                        INTEGER
);

CREATE TABLE GER_USUARIO_ROMANEIO (
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    USUARIO                        INTEGER
);

CREATE TABLE GER_PARAM_CORINGA (
    PARAMETRO                      VARCHAR(60),
    VALOR                          TIMESTAMP
);

-- One row per opening of a menu entry.
CREATE TABLE GER_LOG_ACESSO_MENU (
    USUARIO                        INTEGER,
    EMPRESA                        INTEGER,
    REVENDA                        INTEGER,
    MENU                           INTEGER,
    DATAHORA_ACESSO                TIMESTAMP
);

-- The passwords a user has had, newest by DTA_SENHA (a time stamp, so that
-- the history orders by time and not as text).
CREATE TABLE GER_USUARIO_HISTORICO (
    USUARIO                        INTEGER,
    DTA_SENHA                      TIMESTAMP,
    SENHA                          VARCHAR(60)
);

-- The control menu of each desktop system (70000 workshop, 80000 parts
-- counter, 90000 vehicles) registered for a company and dealership opens that
-- system's web application.
CREATE TABLE GER_CONTROLE_MENU (
    EMPRESA                        INTEGER,
    MENU                           INTEGER,
    REVENDA                        INTEGER
);

-- The state of the web API's credit-analysis integration per dealership
-- ("P" and "H": in use).
CREATE TABLE GER_INTEGRA_DEPS (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    ATIVO                          CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA)
);
