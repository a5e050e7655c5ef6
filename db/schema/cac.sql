-- CAC_ CRM tables.
-- Firebird 3, dialect 3; database character set WIN1252.
-- One statement per table, key columns first. To add a column, add a line to
-- its table; to add a table, add a CREATE TABLE block in name order (indexes
-- stay at the end of the file).

CREATE TABLE CAC_CAMPANHA (
    EMPRESA                        INTEGER NOT NULL,
    CAMPANHA                       INTEGER NOT NULL,
    DESTINO                        CHAR(1),
    DES_CAMPANHA                   VARCHAR(60),
    DTA_VALIDADE_FIM               DATE,
    DTA_VALIDADE_INI               DATE,
    TIPO                           CHAR(1),
    PRIMARY KEY (EMPRESA, CAMPANHA)
);

CREATE TABLE CAC_CONTATO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CONTATO                        INTEGER NOT NULL,
    AGENDA_PESQUISA                INTEGER,
    ANO_AGENDAMENTO                INTEGER,
    ATIVO_PASSIVO                  CHAR(1),
    CAMPANHA                       INTEGER,
    CAMPANHA_RECALL                VARCHAR(60),
    CELULAR_SMS                    INTEGER,
    CHASSI                         VARCHAR(20),
    CLIENTE                        INTEGER,
    CONTATO_ORIGEM_SMS             INTEGER,
    CONTATO_POSVENDA               INTEGER,
    CONTATO_REPARO_PEND            INTEGER,
    DDD_1                          INTEGER,
    DDD_CELULAR_SMS                INTEGER,
    DEPARTAMENTO                   INTEGER,
    DES_CONTATO                    VARCHAR(400),
    DTA_CONTATO                    TIMESTAMP,
    DTA_FECHAMENTO                 TIMESTAMP,
    DTA_NOVO_CONTATO               TIMESTAMP,
    EMPRESA_ORIGEM                 INTEGER,
    EMPRESA_REPARO_PEND            INTEGER,
    FORMA_CADASTRO                 CHAR(1),
    FORMA_CONTATO                  INTEGER,
    MES_AGENDAMENTO                INTEGER,
    NRO_OS                         INTEGER,
    ORDER_ID_AUTO_BUSCA            VARCHAR(60),
    ORIGEM                         CHAR(1),
    ORIGEM_TRAFEGO                 INTEGER,
    PAIS_CELULAR_SMS               INTEGER,
    RESULTADO                      CHAR(1),
    RETORNO_CAMPANHA               CHAR(1),
    REVENDA_ORIGEM                 INTEGER,
    REVENDA_REPARO_PEND            INTEGER,
    SITUACAO                       CHAR(1),
    SMS                            VARCHAR(60),
    STATUS_SMS                     CHAR(1),
    SUB_TIPO_CONTATO               INTEGER,
    TELEFONE_1                     INTEGER,
    TIPO_CONTATO                   INTEGER,
    TIPO_REVISAO_SERVICO           INTEGER,
    TIPO_SMS                       CHAR(1),
    USUARIO_ABRIU                  INTEGER,
    USUARIO_ENCAMINHADO            INTEGER,
    USUARIO_ENCAMINHADO_ORIGINAL   INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, CONTATO)
);

CREATE TABLE CAC_FORMA_CONTATO (
    EMPRESA                        INTEGER NOT NULL,
    FORMA_CONTATO                  INTEGER NOT NULL,
    INDICADOR_PRESENCA             INTEGER,
    PRIMARY KEY (EMPRESA, FORMA_CONTATO)
);

CREATE TABLE CAC_PARAMETRO (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    ENVIAR_MENSAGEM_SMS            CHAR(1),
    FERIADO_NACIONAL               CHAR(1),
    FORMA_CONTATO                  INTEGER,
    FORMA_CONTATO_CON              INTEGER,
    FORMA_CONTATO_SEG              INTEGER,
    FORMA_CONTATO_SMS              INTEGER,
    HORA_ALERTA_FIM                INTEGER,
    HORA_ALERTA_INI                INTEGER,
    INTEGRACAO_CENTRAL_TELEFONICA  CHAR(1),
    MOSTRAR_CAMPANHAS              CHAR(1),
    ORIGEM_TRAFEGO                 INTEGER,
    ORIGEM_TRAFEGO_CON             INTEGER,
    ORIGEM_TRAFEGO_SEG             INTEGER,
    ORIGEM_TRAFEGO_SMS             INTEGER,
    PAIS_CELULAR_PADRAO            INTEGER,
    SMS_ABERTURA_OS                CHAR(1),
    SMS_ABERTURA_OS_CARTA          INTEGER,
    SMS_AGENDA                     CHAR(1),
    SMS_AGENDA_CARTA               INTEGER,
    SMS_AGENDA_TEMPO               INTEGER,
    SMS_ANIVER                     CHAR(1),
    SMS_ANIVER_CARTA               INTEGER,
    SMS_CONCLUSAO_OS               CHAR(1),
    SMS_CONCLUSAO_OS_CARTA         INTEGER,
    SMS_ENTREGA_HORA               TIMESTAMP,
    SMS_ENTREGA_VEI                CHAR(1),
    SMS_ENTREGA_VEI_CARTA          INTEGER,
    SMS_INICIO_OS                  CHAR(1),
    SMS_INICIO_OS_CARTA            INTEGER,
    SMS_ORCAMENTO                  CHAR(1),
    SMS_ORCAMENTO_CARTA            INTEGER,
    SMS_OS_EXTERNA                 CHAR(1),
    SMS_OS_GARANTIA                CHAR(1),
    SMS_OS_INTERNA                 CHAR(1),
    SMS_OS_REVISAO                 CHAR(1),
    SMS_PECA_REQ                   CHAR(1),
    SMS_PECA_REQ_CARTA             INTEGER,
    SMS_RECALL                     CHAR(1),
    SMS_RECALL_CARTA               INTEGER,
    SMS_REVISAO                    CHAR(1),
    SMS_REVISAO_CARTA              INTEGER,
    SMS_SEGURO                     CHAR(1),
    SMS_SEGURO_CARTA               INTEGER,
    SUB_TIPO_CONTATO               INTEGER,
    SUB_TIPO_CONTATO_CON           INTEGER,
    SUB_TIPO_CONTATO_SEG           INTEGER,
    SUB_TIPO_CONTATO_SMS           INTEGER,
    TIPO_CONTATO                   INTEGER,
    TIPO_CONTATO_CON               INTEGER,
    TIPO_CONTATO_SEG               INTEGER,
    TIPO_CONTATO_SMS               INTEGER,
    UTILIZAR_NRO_CONTATOS          CHAR(1),
    PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE CAC_TEXTO_CARTA (
    EMPRESA                        INTEGER NOT NULL,
    TEXTO_CARTA                    INTEGER NOT NULL,
    TEXTO                          BLOB SUB_TYPE TEXT,
    PRIMARY KEY (EMPRESA, TEXTO_CARTA)
);

CREATE TABLE CAC_RESPOSTA (
    CLIENTE                        INTEGER,
    DTA_RESPOSTA                   TIMESTAMP,
    MOTIVO                         INTEGER,
    QUESTIONARIO                   INTEGER,
    RESPOSTA                       CHAR(1)
);

CREATE TABLE CAC_PROVIDENCIA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    CONTATO                        INTEGER NOT NULL,
    PROVIDENCIA                    INTEGER NOT NULL,
    ATIVO_PASSIVO                  CHAR(1),
    DES_PROVIDENCIA                VARCHAR(400),
    DTA_PROVIDENCIA                TIMESTAMP,
    FORMA_CONTATO                  INTEGER,
    SMS                            VARCHAR(400),
    STATUS_SMS                     CHAR(1),
    SUB_TIPO_PROVIDENCIA           CHAR(1),
    TIPO_PROVIDENCIA               CHAR(1),
    USUARIO                        INTEGER,
    USUARIO_ABRIU                  INTEGER,
    USUARIO_ENCAMINHADO            INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, CONTATO, PROVIDENCIA)
);

CREATE TABLE CAC_AGENDA_PESQUISA (
    EMPRESA                        INTEGER NOT NULL,
    REVENDA                        INTEGER NOT NULL,
    AGENDA_PESQUISA                INTEGER NOT NULL,
    TIPO_PESQUISA                  INTEGER,
    PRIMARY KEY (EMPRESA, REVENDA, AGENDA_PESQUISA)
);
