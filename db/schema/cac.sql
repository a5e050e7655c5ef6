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
    CAMPANHA_RECALL                INTEGER,
    CELULAR_SMS                    INTEGER,
    CHASSI                         VARCHAR(20),
    CLIENTE                        INTEGER,
    CONTATO_ORIGEM_SMS             INTEGER,
    CONTATO_POSVENDA               INTEGER,
    CONTATO_REPARO_PEND            INTEGER,
    DDD_1                          INTEGER,
    DDD_CELULAR_SMS                INTEGER,
    DEPARTAMENTO                   INTEGER,
    DES_CONTATO                    VARCHAR(60),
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
