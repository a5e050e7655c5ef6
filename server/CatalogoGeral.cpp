/*
 * Holds the table of client datasets and their providers for the general modules, and derives from
 * it what a server module must publish. Each row gives its module, a dataset name, its provider
 * (empty when none), an option string, the SELECT (null when none), a key list (Chaves), a second
 * field list (NaoGravados) and an AoAbrir handler name. ProvedoresServidor folds the rows of a
 * client module and of its server module into one entry per provider. DataSetsSemProvedor lists a
 * module's provider-less sds data sets, and NomesCampos splits the field lists, telling whether
 * every name carries the '*' suffix.
 */
#include "server/CatalogoGeral.h"

#include <QHash>

namespace {

using M = TModuloCatalogo;
// Module aliases keep the rows short: G is mcGeral, S mcGeralServer, B mcGeralBD and BS
// mcGeralBDServer; ProvedoresServidor pairs G with S and B with BS.
constexpr M G = M::mcGeral;
constexpr M S = M::mcGeralServer;
constexpr M B = M::mcGeralBD;
constexpr M BS = M::mcGeralBDServer;

// Statements shared by several rows.
const char *const kGrupoMenu =
    "select * from GER_GRUPO_MENU where GRUPO = :Grupo order by EMPRESA, REVENDA, MENU";
// Shared by cdsMenu and cdsMntMenu; MENU > 0 leaves out menus numbered zero or below.
const char *const kMenu = "select * from GER_MENU where MENU > 0 order by MENU";
// USUARIO >= 0 skips negative user numbers; kUsuarioLogin keeps the same filter and order but
// returns only USUARIO and LOGIN.
const char *const kUsuarioTodos = "select * from GER_USUARIO where USUARIO >= 0 order by NOME";
const char *const kUsuarioLogin = "select USUARIO, LOGIN from GER_USUARIO where USUARIO >= 0 order by NOME";
// Filtered by both EMPRESA and REVENDA, so each of the three department datasets sharing it sees
// the departments of one dealership only.
const char *const kDepartamento =
    "select * from GER_DEPARTAMENTO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by DEPARTAMENTO";
// Shared by the three tax-code datasets of G; it filters by company only, not by REVENDA.
const char *const kCodigoTributacao =
    "select * from GER_CODIGO_TRIBUTACAO where EMPRESA = :EMPRESA order by CODIGO_TRIBUTACAO";
// A reason counts as active when INATIVO_CONSULTAS is 'N' or null; any other value hides it from
// both cdsMotivo and cdsMotivo1.
const char *const kMotivo =
    "select * from GER_MOTIVO where EMPRESA = :Empresa and REVENDA = :Revenda  and (INATIVO_CONSULTAS = 'N' OR INATIVO_CONSULTAS IS  NULL) order by MOTIVO";
// All states ordered by UF, for both cdsEstado and cdsConEstado.
const char *const kEstado = "select * from GER_ESTADO order by UF";
// Selects one approval by its full key; cdsAprovacao and cdsMntAprovacao both use it with the same
// three-field starred key list.
const char *const kAprovacao =
    "select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and APROVACAO = :Aprovacao";
// DISTINCT keeps one row per MENU, EMPRESA and REVENDA of the user. G and S each carry a row with
// this statement on dspPermissaoMenuA, and for mcGeral the G row, coming first, supplies the
// provider's values.
const char *const kPermissaoMenuA =
    "select DISTINCT MENU, EMPRESA, REVENDA from GER_USUARIO_MENU where USUARIO = :USUARIO";
const char *const kPermissaoFuncao = "select USUARIO, FUNCAO from GER_FUNCAO_USUARIO\r\nwhere USUARIO = :USUARIO";
// Takes two counter parameters: rows match an exact CONTADOR or any CONTADOR below :Contador1. The
// same text drives cdsDefault in both G and S.
const char *const kDefault =
    "SELECT * FROM GER_DEFAULT WHERE EMPRESA = :Empresa AND REVENDA = :Revenda AND FORMULARIO = :Formulario AND USUARIO = :Usuario AND (CONTADOR = :Contador or CONTADOR < :Contador1)";
// Filters on a null DTA_MENSAGEM and -1 for both users; used by cdsMensagem in G and
// sdsMensagemRec2 in B.
const char *const kMensagemVazia =
    "select * from GER_MENSAGEM where DTA_MENSAGEM is null AND USUARIO_ORIGEM = -1 AND USUARIO_DESTINO = -1";

// Key lists of the handlers.
const char *const kChaveUsuario = "USUARIO*";
// Each key list extends the one before by one field: six fields for the invoice header, plus ORDEM
// for the items (kChaveItens), plus ORDEM_ITEM for the taxes (kChaveImpostos). Every name ends in
// '*', so NomesCampos reports each of these lists as fully starred.
const char *const kChaveNota =
    "EMPRESA*;REVENDA*;NUMERO_NOTA_FISCAL*;SERIE_NOTA_FISCAL*;TIPO_TRANSACAO*;CONTADOR*";
const char *const kChaveItens =
    "EMPRESA*;REVENDA*;NUMERO_NOTA_FISCAL*;SERIE_NOTA_FISCAL*;TIPO_TRANSACAO*;CONTADOR*;ORDEM*";
const char *const kChaveImpostos =
    "EMPRESA*;REVENDA*;NUMERO_NOTA_FISCAL*;SERIE_NOTA_FISCAL*;TIPO_TRANSACAO*;CONTADOR*;ORDEM*;ORDEM_ITEM*";
// Four starred fields; cdsObjetivoDepartamento and cdscustoRentabilidade share it, while the lot
// table adds LOTE_ECONOMICO in its own row.
const char *const kChaveMensal = "EMPRESA*;REVENDA*;DEPARTAMENTO*;ANO_MES*";

// Union of the active users holding :FUNCAO and the active user :Usuario, each with a count of
// their sessions whose upper-cased application name starts with one of five prefixes. Both halves
// compute identical rows for the same user, so UNION returns that user once; order by 2 sorts by
// NOME.
const char *const kUsuarioConFunc =
    "select GU.USUARIO, GU.NOME, GU.IP,"
    " (select count(*) from GER_SESSAO_USUARIO GSU"
    "   where GSU.USUARIO = GU.USUARIO"
    "     and (upper(GSU.NOME_APLICATIVO) like 'MERIDAN%'"
    "       or upper(GSU.NOME_APLICATIVO) like 'ZELMORA%'"
    "       or upper(GSU.NOME_APLICATIVO) like 'KOVRADMSTOYOTA%'"
    "       or upper(GSU.NOME_APLICATIVO) like 'KOVRADMSORVANE%'"
    "       or upper(GSU.NOME_APLICATIVO) like 'KOVRASTELLAN%')) SESSOES_ATIVAS"
    "  from GER_USUARIO GU, GER_FUNCAO_USUARIO GFU"
    " where GFU.USUARIO = GU.USUARIO"
    "   and GFU.FUNCAO = :FUNCAO"
    "   and GU.ATIVO = 'S'"
    " union "
    "select GU.USUARIO, GU.NOME, GU.IP,"
    " (select count(*) from GER_SESSAO_USUARIO GSU"
    "   where GSU.USUARIO = GU.USUARIO"
    "     and (upper(GSU.NOME_APLICATIVO) like 'MERIDAN%'"
    "       or upper(GSU.NOME_APLICATIVO) like 'ZELMORA%'"
    "       or upper(GSU.NOME_APLICATIVO) like 'KOVRADMSTOYOTA%'"
    "       or upper(GSU.NOME_APLICATIVO) like 'KOVRADMSORVANE%'"
    "       or upper(GSU.NOME_APLICATIVO) like 'KOVRASTELLAN%')) SESSOES_ATIVAS"
    "  from GER_USUARIO GU"
    " where GU.USUARIO = :Usuario"
    "   and GU.ATIVO = 'S'"
    " order by 2";

// Pending approvals (APROVADO is null) of one approver. The three left joins keep an approval
// whose contact, requesting user or client is missing, leaving nulls in NRO_OS, CLIENTE,
// NOMEUSUARIO or NOMECLIENTE; the client is reached only through the contact.
const char *const kConAprovacao =
    "select GA.*, CC.NRO_OS, CC.CLIENTE, GU.NOME NOMEUSUARIO, FC.NOME NOMECLIENTE"
    "  from GER_APROVACAO GA"
    "  left join CAC_CONTATO CC on (CC.EMPRESA = GA.EMPRESA and CC.REVENDA = GA.REVENDA"
    "                           and CC.CONTATO = GA.CONTATO)"
    "  left join GER_USUARIO GU on (GU.USUARIO = GA.USUARIO_SOLIC)"
    "  left join FAT_CLIENTE FC on (FC.CLIENTE = CC.CLIENTE)"
    " where GA.EMPRESA = :Empresa"
    "   and GA.REVENDA = :Revenda"
    "   and GA.USUARIO_APROV = :UsuarioAprovador"
    "   and GA.APROVADO is null";

// :ItemEstoque is matched against PIR.ITEM_PUBLICO, and each matching relation row is joined to
// its stock item, so the result has one row per matching relation row.
const char *const kItemEstoque =
    "select PIR.*, PIE.*"
    "  from PEC_ITEM_RELACAO PIR, PEC_ITEM_ESTOQUE PIE"
    " where PIE.EMPRESA = PIR.EMPRESA"
    "   and PIE.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE"
    "   and PIR.EMPRESA = :Empresa"
    "   and PIR.ITEM_PUBLICO = :ItemEstoque";

// The stock item must exist (inner join) while the discount group is optional, so
// PCT_DESCONTO_VENDA is null when the item has no matching group.
const char *const kItemGPDesconto =
    "select PIR.VAL_ESTOQUE, PIR.QTD_CONTABIL, PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP,"
    "       PGD.PCT_DESCONTO_VENDA"
    "  from PEC_ITEM_REVENDA PIR"
    "  inner join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = PIR.EMPRESA"
    "                                  and PIE.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE)"
    "  left join PEC_GRUPO_DESCONTO PGD on (PGD.EMPRESA = PIE.EMPRESA"
    "                                   and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO)"
    " where PIR.EMPRESA = :Empresa"
    "   and PIR.REVENDA = :Revenda"
    "   and PIR.ITEM_ESTOQUE = :Item_Estoque";

// Open campaign contacts of one client: no RETORNO_CAMPANHA yet, campaign DESTINO 'M' or 'T', and
// :DataValidade, used at both bounds, inside the validity window with its ends included.
// RETORNO_CAMPANHA2 repeats RETORNO_CAMPANHA; the cdsConCampanha row names it with the campaign
// columns in its NaoGravados list.
const char *const kConCampanha =
    "select CC.*, CC.RETORNO_CAMPANHA RETORNO_CAMPANHA2, CCA.DES_CAMPANHA,"
    "       CCA.DTA_VALIDADE_INI, CCA.DTA_VALIDADE_FIM, CCA.TIPO"
    "  from CAC_CONTATO CC, CAC_CAMPANHA CCA"
    " where CCA.EMPRESA = CC.EMPRESA"
    "   and CCA.CAMPANHA = CC.CAMPANHA"
    "   and CC.EMPRESA = :Empresa"
    "   and CC.REVENDA = :Revenda"
    "   and CC.CLIENTE = :Cliente"
    "   and CC.RETORNO_CAMPANHA is null"
    "   and CCA.DESTINO in ('M', 'T')"
    "   and CCA.DTA_VALIDADE_INI <= :DataValidade"
    "   and CCA.DTA_VALIDADE_FIM >= :DataValidade";

// Narrow form of kSelPeca: the same two tables and join, a subset of its columns and the same
// ITEM_ESTOQUE = -1 filter; used by sdsSelPeca2 in B.
const char *const kSelPeca2 =
    "select PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.DES_ITEM_ESTOQUE, PIE.UNIDADE_MEDIDA,"
    "       PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.GRUPO_DESCONTO,"
    "       PIE.CODIGO_TRIBUTACAO_S, PIE.ORIGEM_PECA, PIRJ.REVENDA"
    "  from PEC_ITEM_ESTOQUE PIE"
    "  join PEC_ITEM_REVENDA PIRJ on (PIRJ.EMPRESA = PIE.EMPRESA"
    "                             and PIRJ.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)"
    " where PIE.ITEM_ESTOQUE = -1";

// Contains the non-ASCII 'Não', so it must be decoded as UTF-8. DRT_MBB comes back as 'Sim' for
// 'S' and 'Não' for anything else, null included. The columns cast from 0 and TEM_PROMOCAO 'N' are
// constants, and ITEM_PUB_REFERENCIADO is the public code of the lowest-numbered alternative item.
// PEC_ITEM_REVENDA is an inner join, so an item without a dealership row yields nothing.
const char *const kSelPeca =
    "select case when PIE.DRT_MBB = 'S' then 'Sim' else 'Não' end DRT_MBB,"
    "       PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_EDICAO, PIE.DES_ITEM_ESTOQUE,"
    "       PIE.GRUPO_DESCONTO, PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.UNIDADE_MEDIDA,"
    "       PIE.UTILIZACAO_ITEM, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_GARANTIA,"
    "       PIE.PRECO_GARANTIA_BALCAO, PIE.PRECO_BASE_GARANTIA, PIE.CLASSE_FABRICA,"
    "       PIE.PRECO_A_VISTA, PIE.GRUPO, PIE.DTA_DO_CADASTRO, PIE.QTD_EMBALAGEM,"
    "       NIE.QT_PEDIDO_MINIMO,"
    "       PIE.CATEGORIA, PIE.ALIQUOTA_IPI, PIE.DTA_PRECO_ATUAL, PIE.DEMANDA_DIARIA_GMB,"
    "       PIE.ITEM_DE_FABRICA, PIE.ACRESCIMO_DESCONTO, PIE.IPI_VENDA, PIE.FORNECEDOR,"
    "       PIE.LOTE_ECONOMICO,"
    "       PGR.GRUPO_DA_MONTADORA, PGD.PCT_DESCONTO_VENDA, PGD.PCT_DESCONTO,"
    "       PIE.PRECO_ALTERNATIVO, PIE.CANCEL_DISTRIB, PIE.DTA_CANCEL_DISTRIB, PIE.SITUACAO,"
    "       'N' TEM_PROMOCAO,"
    "       PIE.CANCELADO_FABRICA, PIE.BASE_DA_TROCA, PIE.CODIGO_TRIBUTACAO_S,"
    "       cast(0 as numeric(5,2)) MVA, cast(0 as integer) NRO_DIAS,"
    "       PIE.BASE_PIS, PIE.ITEM_RECON, PIE.BASE_COFINS,"
    "       PIRJ.CODIGO_ITEM_ZUVADAR, PIE.LOTE_COMPRA,"
    "       cast(0 as numeric(5,2)) DISPONIVEL,"
    "       cast(0 as numeric(11,2)) PRECO_ACRESCIMO_PARTILHA,"
    "       cast(0 as numeric(12,2)) QTD_PERTENCE_TERCEIROS,"
    "       cast(0 as numeric(12,2)) QTD_CLIENTE_CWS,"
    "       cast(0 as numeric(12,2)) QTD_ESTOQUE_PADRAO,"
    "       (select PIEA.ITEM_ESTOQUE_PUB from PEC_ITEM_ESTOQUE PIEA"
    "         where PIEA.EMPRESA = PIE.EMPRESA"
    "           and PIEA.ITEM_ESTOQUE = (select min(PIA.ITEM_ESTOQUE_REFERENCIADO)"
    "                                      from PEC_ITEM_ALTERNATIVO PIA"
    "                                     where PIA.EMPRESA = PIE.EMPRESA"
    "                                       and PIA.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)) ITEM_PUB_REFERENCIADO,"
    "       PIE.PCT_PIS_IMPORTA, PIE.SUBSTITUIDO_VNR_FIAT, PIE.SUBSTITUIDO_CITROEN_PEUGEOT,"
    "       PIE.ORIGEM_PECA"
    "  from PEC_ITEM_ESTOQUE PIE"
    "  left join NIS_ITEM_ESTOQUE NIE on (NIE.EMPRESA = PIE.EMPRESA"
    "                                 and NIE.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)"
    "  left join PEC_GRUPO_DESCONTO PGD on (PGD.EMPRESA = PIE.EMPRESA"
    "                                   and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO)"
    "  left join PEC_GRUPO PGR on (PGR.MARCA = PIE.MARCA"
    "                          and PGR.GRUPO = PIE.GRUPO)"
    "  join PEC_ITEM_REVENDA PIRJ on (PIRJ.EMPRESA = PIE.EMPRESA"
    "                             and PIRJ.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)"
    " where PIE.ITEM_ESTOQUE = -1";

// clang-format off
const std::vector<TEntradaCatalogo> kCatalogo = {
    // ---- TdmGeral: start-up and user defaults ---------------------------------------------
    {G, "cdsDBVersao", "dspDBVersao", "", "select * from GER_DBVERSAO where VERSAO is not null", "", "", ""},
    {G, "cdsPreparaCampos", "dspPreparaCampos", "TQ", nullptr, "", "", ""},
    {G, "cdsDefault", "dspDefault", "K", kDefault, "EMPRESA*;REVENDA*;FORMULARIO*;USUARIO*;CONTADOR*", "", "sdsDefaultAfterOpen"},
    {G, "cdsAcessoRapido", "dspAcessoRapido", "T", nullptr, "EMPRESA;REVENDA;FORMULARIO;USUARIO;CONTADOR;ORDEM", "", "sdsAcessoRapidoAfterOpen"},
    {G, "cdsAgenda", "dspAgenda", "K", "SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu AND CONTADOR = :Contador order by FREQUENCIA", "MENU*;CONTADOR*", "", "sdsAgendaAfterOpen"},
    // ---- companies, dealerships and general registers ---------------------------------------
    {G, "cdsEmpresa", "dspEmpresa", "K", "select * from GER_EMPRESA where EMPRESA < 1000 order by EMPRESA", "EMPRESA", "", "sdsEmpresaAfterOpen"},
    {G, "cdsRevenda", "dspRevenda", "K", "select * from GER_REVENDA where EMPRESA = :EMPRESA order by REVENDA", "EMPRESA;REVENDA", "", "sdsRevendaAfterOpen"},
    {G, "cdsRevendaCon", "dspRevendaCon", "", "select * from GER_REVENDA where EMPRESA < 1000 order by EMPRESA, REVENDA", "", "", ""},
    {G, "cdsConRevenda", "dspConRevenda", "", "select * from GER_REVENDA where EMPRESA = :Empresa", "", "", ""},
    {G, "cdsRevendaAtual", "dspRevendaAtual", "", "select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda", "", "", ""},
    {G, "cdsRevendaEIS", "dspRevendaEIS", "TQ", nullptr, "", "", ""},
    {G, "cdsDepartamento", "dspDepartamento", "", kDepartamento, "", "", ""},
    {G, "cdsCadDepartamento", "dspCadDepartamento", "", kDepartamento, "", "", ""},
    {G, "cdsConDepartamento", "dspConDepartamento", "", kDepartamento, "", "", ""},
    {G, "cdsMarca", "dspMarca", "", "select * from GER_MARCA order by MARCA", "", "", ""},
    {G, "cdsMarcaVovozo", "", "", nullptr, "", "", ""},
    {G, "cdsGrupoVovozo", "", "", nullptr, "", "", ""},
    {G, "cdsEstado", "dspEstado", "", kEstado, "", "", ""},
    {G, "cdsConEstado", "dspConEstado", "", kEstado, "", "", ""},
    {G, "cdsTipoVia", "dspTipoVia", "", "select * from GER_TIPOVIA order by TIPOVIA", "", "", ""},
    {G, "cdsCalendario", "dspCalendario", "T", "select * from GER_CALENDARIO where (EMPRESA = :Empresa) and (REVENDA = :Revenda) and (DTA_CALENDARIO between :DataIni and :DataFim) order by DTA_CALENDARIO", "", "", ""},
    {G, "cdsObservacaoPadrao", "dspObservacaoPadrao", "", "select * from GER_OBSERVACAO_PADRAO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by OBSERVACAO_PADRAO", "", "", ""},
    {G, "cdsImpressora", "dspImpressora", "", "select * from GER_IMPRESSORA where EMPRESA = :Empresa and REVENDA = :Revenda order by IMPRESSORA", "EMPRESA;REVENDA;IMPRESSORA", "", "sdsImpressoraAfterOpen"},
    {G, "cdsMotivo", "dspMotivo", "", kMotivo, "", "", ""},
    {G, "cdsMotivo1", "dspMotivo1", "", kMotivo, "", "", ""},
    {G, "cdsDocumento", "dspDocumento", "T", "select * from GER_DOCUMENTO where EMPRESA = :Empresa order by DESCRICAO", "EMPRESA*;DOCUMENTO*", "", "sdsDocumentoAfterOpen"},
    {G, "cdsFormularios", "dspFormularios", "", "select * from GER_FORMULARIO_CAPA where EMPRESA = :Empresa", "", "", ""},
    {G, "cdsServidorNFe", "dspServidorNFe", "", "select * from GER_NFE_SERVIDOR where COD_SERVIDOR is not null  order by COD_SERVIDOR", "", "", ""},
    {G, "cdsTolerancia", "dspTolerancia", "", "select * from FAT_TOLERANCIA where EMPRESA = :Empresa and REVENDA = :Revenda", "", "", ""},
    {G, "cdsConCaixa", "dspConCaixa", "", "select * from FIN_CAIXA where EMPRESA = :Empresa AND REVENDA = :Revenda order by DES_CAIXA", "", "", ""},
    {G, "cdsCategoriaCli", "dspCategoriaCli", "", "select CATEGORIA, DES_CATEGORIA_CLIENTE from FAT_CATEGORIA_CLIENTE where CATEGORIA >= 0 order by CATEGORIA", "", "", ""},
    {G, "cdsConsFornecedor", "dspConsFornecedor", "TQ", "select CLIENTE, NOME from FAT_CLIENTE where CLIENTE =  -1", "", "", ""},
    {G, "cdslocacoes", "dsplocacoes", "", "select * from LOC_NOTAS_DESPESAS\r\nwhere empresa = :EMPRESA\r\nand revenda = :REVENDA\r\nand numero_nota_fiscal = :NOTA\r\nand serie_nota_fiscal = :SERIE\r\nand tipo_transacao= :TRANSACAO\r\nand contador_nota = :CONTADOR", "", "", ""},
    // ---- taxes and fiscal operations ------------------------------------------------------------
    {G, "cdsCodigoTributacao", "dspCodigoTributacao", "", kCodigoTributacao, "", "", ""},
    {G, "cdsCodigoTributacaoSai", "dspCodigoTributacaoSai", "", kCodigoTributacao, "", "", ""},
    {G, "cdsCodigoTributacaoBonif", "dspCodigoTributacaoBonif", "", kCodigoTributacao, "", "", ""},
    {G, "cdsCSTCBSIBS", "dspCSTCBSIBS", "", "select * from ger_cst where imposto = 'CI'", "", "", ""},
    {G, "cdsCSTIS", "dspCSTIS", "", "select * from ger_cst where imposto = 'IS'", "", "", ""},
    {G, "cdsCFOP", "dspCFOP", "", "select * from FAT_CODFISCAL_OPERACAO where EMPRESA = :Empresa and REVENDA = :Revenda and CODFISCAL_OPERACAO = :CodFiscalOperacao", "", "", ""},
    {G, "cdsICMSSimplesNac", "dspICMSSimplesNac", "", "select *\r\n from FAT_ICMS_SIMPLES_NACIONAL \r\n where EMPRESA = :empresa\r\n and REVENDA = :revenda\r\n order by EMPRESA, REVENDA, ANO, MES", "", "", ""},
    // ---- users, groups, menus and permissions ------------------------------------------------------
    {G, "cdsUsuarioCon", "dspUsuarioCon", "", kUsuarioTodos, kChaveUsuario, "", "sdsUsuario2AfterOpen"},
    {G, "cdsUsuarioCon1", "dspUsuarioCon1", "", kUsuarioTodos, kChaveUsuario, "", "sdsUsuario2AfterOpen"},
    {G, "cdsUsuarioConUsuLog", "dspUsuarioConUsuLog", "", kUsuarioLogin, kChaveUsuario, "", "sdsUsuario2AfterOpen"},
    {G, "cdsUsuarioConAlt", "dspUsuarioConAlt", "TQ", kUsuarioLogin, kChaveUsuario, "", "sdsUsuario2AfterOpen"},
    {G, "cdsUsuario", "dspUsuario", "", "select * from GER_USUARIO where LOGIN = :Login", kChaveUsuario, "", "sdsUsuario2AfterOpen"},
    {G, "cdsUsuarioV", "dspUsuarioV", "T", nullptr, kChaveUsuario, "", "sdsUsuario2AfterOpen"},
    {G, "cdsConsUsuario", "dspConsUsuario", "", "select * from GER_USUARIO where USUARIO = :Usuario", "", "", ""},
    {G, "cdsGerente", "dspGerente", "", "select * from GER_USUARIO where STATUS = 'G'\r\nand ATIVO = 'S'", "", "", ""},
    {G, "cdsUsuarioConFunc", "dspUsuarioConFunc", "", kUsuarioConFunc, "", "", ""},
    {G, "cdsUsuarioConfirmacaoEntrega", "dspUsuarioConfirmacaoEntrega", "T", nullptr, kChaveUsuario, "", "sdsUsuario2AfterOpen"},
    {G, "cdsUsuarioRevendaCon", "dspUsuarioRevendaCon", "", "SELECT * FROM GER_USUARIO_REVENDA WHERE USUARIO = :Usuario", "", "", ""},
    {G, "cdsGrupo", "dspGrupo", "", "select * from GER_GRUPO order by GRUPO", "GRUPO", "", "sdsGrupoAfterOpen"},
    {G, "cdsGrupoCon", "dspGrupoCon", "", "select * from GER_GRUPO order by DES_GRUPO", "", "", ""},
    {G, "cdsGrupoMenu", "dspGrupoMenu", "", kGrupoMenu, "", "", ""},
    {G, "cdsMenu", "dspMenu", "T", kMenu, "MENU*", "ICONE*", "sdsMenuAfterOpen"},
    {G, "cdsMntMenu", "dspMntMenu", "T", kMenu, "", "", ""},
    {G, "cdsAuxMenu", "dspAuxMenu", "T", nullptr, "", "", ""},
    {G, "cdsUsuarioMenu", "dspUsuarioMenu", "", "select * from GER_USUARIO_MENU where EMPRESA = :Empresa and REVENDA = :Revenda and USUARIO = :Usuario and POP_UP = :Popup order by EMPRESA, REVENDA, MENU", "", "", ""},
    {G, "cdsUsuarioMenuCon", "dspUsuarioMenuCon", "", "select * from GER_USUARIO_MENU where USUARIO = :Usuario order by EMPRESA, REVENDA, MENU", "", "", ""},
    {G, "cdsPermissaoMenu", "dspPermissaoMenu", "", "select MENU from GER_USUARIO_MENU where MENU = :Menu and USUARIO = :Usuario", "", "", ""},
    {G, "cdsPermissaoMenuRev", "dspPermissaoMenuRev", "", "select MENU from GER_USUARIO_MENU where MENU = :Menu and USUARIO = :Usuario and EMPRESA = :Empresa and REVENDA = :Revenda", "", "", ""},
    {G, "cdsPermissaoMenuA", "dspPermissaoMenuA", "", kPermissaoMenuA, "", "", ""},
    {G, "cdsPermissaoMenuB", "", "", nullptr, "", "", ""},
    {G, "cdsPermissaoFuncao", "dspPermissaoFuncao", "", kPermissaoFuncao, "", "", ""},
    {G, "cdsFuncao", "dspFuncao", "", "select * from GER_FUNCAO where FUNCAO > 0", "", "", ""},
    {G, "cdsFuncaoUsuario", "dspFuncaoUsuario", "", "select GFU.FUNCAO, GFU.USUARIO, GFF.DES_FUNCAO, GFF.MODULOS from GER_FUNCAO_USUARIO GFU, GER_FUNCAO GFF where GFU.FUNCAO = GFF.FUNCAO and GFU.USUARIO = :Usuario", "", "", ""},
    {G, "cdsConsFuncaoUsuario", "dspConsFuncaoUsuario", "T", nullptr, "", "", ""},
    {G, "cdsRomaneioUsuario", "dspRomaneioUsuario", "", "select * from GER_USUARIO_ROMANEIO where EMPRESA = :Empresa and REVENDA = :Revenda and USUARIO = :Usuario", "", "", ""},
    // ---- approvals and internal messages ---------------------------------------------------------------
    {G, "cdsAprovacao", "dspAprovacao", "K", kAprovacao, "EMPRESA*;REVENDA*;APROVACAO*", "", "sdsAprovacaoAfterOpen"},
    {G, "cdsAprovacoes", "dspAprovacoes", "TQ", "select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and USUARIO_APROV = :UsuarioAprovador and APROVADO = :Status", "", "", ""},
    {G, "cdsConAprovacao", "dspConAprovacao", "T", kConAprovacao, "", "", ""},
    {G, "cdsMntAprovacao", "dspMntAprovacao", "K", kAprovacao, "EMPRESA*;REVENDA*;APROVACAO*", "", "sdsMntAprovacaoAfterOpen"},
    {G, "cdsAprovAuto", "dspAprovAuto", "T", nullptr, "", "", ""},
    {G, "sdsVerAprovacoes", "dspVerAprovacoes", "TQ", nullptr, "", "", ""},
    {G, "cdsMensagem", "dspMensagem", "", kMensagemVazia, "", "", ""},
    {G, "sdsMensagemRec", "dspMensagemRec", "TQ", nullptr, "", "", ""},
    {G, "sdsEnviaMensagem", "dspEnviaMensagem", "TQ", nullptr, "", "", ""},
    // ---- numbering and logs -----------------------------------------------------------------------------
    {G, "cdsMntNumerador", "dspMntNumerador", "", "select * from GER_NUMERADOR where EMPRESA = :Empresa and REVENDA = :Revenda order by TABELA,NUMERADOR", "", "", ""},
    {G, "sdsAuxNum", "dspAuxNum", "TQ", nullptr, "", "", ""},
    {G, "cdsLogErro", "dspLogErro", "T", "select * from GER_LOG_ERRO where USUARIO is not null", "", "", ""},
    {G, "cdsAuxLogErro", "dspAuxLogErro", "T", nullptr, "", "", ""},
    {G, "cdsLogCadastro", "dspLogCadastro", "T", "select * from GER_LOG_CADASTROS where USUARIO is not null", "", "", ""},
    {G, "cdsLogItem", "dspLogItem", "", "select * from GER_LOG_CADASTROS_ITENS where LOG_CADASTROS = :NumLog", "", "", ""},
    {G, "cdsConsultaOperacoes", "dspConsultaOperacoes", "T", "select * from GER_LOG_CADASTROS where TIPO_OPERACAO is not null", "", "", ""},
    {G, "cdsLogSistema", "dspLogSistema", "T", "select DTA_LOG, USUARIO, GERENTE, FUNCAO from GER_LOG_SISTEMA where DTA_LOG is not null", "", "", ""},
    {G, "sdsLogMenu", "dspLogMenu", "TQ", nullptr, "", "", ""},
    {G, "cdsLogReserva", "dspLogReserva", "TQK", "select * from VEI_HISTORICO_RESERVA where ID_HIST_RESERVA is not null", "ID_HIST_RESERVA*", "", "sdsLogReservaAfterOpen"},
    // ---- parts, stock and workshop ----------------------------------------------------------------------------
    {G, "cdsItemEstoque", "dspItemEstoque", "", kItemEstoque, "", "", ""},
    {G, "cdsItemRevenda", "dspItemRevenda", "", "select * from PEC_ITEM_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and ITEM_ESTOQUE = :ItemEstoque", "", "", ""},
    {G, "cdsItemGPDesconto", "dspItemGPDesconto", "", kItemGPDesconto, "", "", ""},
    {G, "cdsPecasPedido", "dspPecasPedido", "", "select * from PEC_ITEM_PEDIDO where EMPRESA = :Empresa and REVENDA = :Revenda and PEDIDO = :Pedido and ITEM_ESTOQUE = :ItemEstoque", "", "", ""},
    {G, "cdsContatosPen", "dspContatosPen", "", "select * from OFI_PECA_PENDENTE where EMPRESA = :Empresa and REVENDA = :Revenda and ITEM_ESTOQUE = :ItemEstoque", "", "", ""},
    {G, "sdsConPrecoCusto", "dspConPrecoCusto", "TQ", nullptr, "", "", ""},
    {G, "sdsPecaSolicitada", "dspPecaSolicitada", "TQ", nullptr, "", "", ""},
    {G, "sdsGravaPecaPendente", "dspGravaPecaPendente", "TQ", nullptr, "", "", ""},
    {G, "sdsDisponivel", "dspDisponivel", "TQ", nullptr, "", "", ""},
    // ---- CRM, telephony and gate --------------------------------------------------------------------------------
    {G, "cdsConCampanha", "dspConCampanha", "T", kConCampanha, "EMPRESA*;REVENDA*;CONTATO*",
     "RETORNO_CAMPANHA2*;DES_CAMPANHA*;DTA_VALIDADE_INI*;DTA_VALIDADE_FIM*;TIPO*", "sdsConCampanhaAfterOpen"},
    {G, "cdsContatosAbertos", "dspContatosAbertos", "TQ", nullptr, "", "", ""},
    {G, "cdsRealizaChamada", "dspRealizaChamada", "TQ", nullptr, "CLIENTE*", "DDD_PESSOA*;FONE_PESSOA*", "sdsRealizaChamadaAfterOpen"},
    {G, "cdsConsultaLigacao", "dspConsultaLigacao", "T", nullptr, "", "", ""},
    {G, "cdsDigitroStatus", "dspDigitroStatus", "T", nullptr, "", "", ""},
    {G, "cdsDigitroAux", "dspDigitroAux", "TQ", nullptr, "", "", ""},
    {G, "sdsDigitroAux", "dspDigitroAux", "TQ", nullptr, "", "", ""},
    {G, "cdsBuscaCliente", "dspBuscaCliente", "T", nullptr, "", "", ""},
    {G, "sdsPosVenda", "dspPosVenda", "TQ", nullptr, "", "", ""},
    {G, "sdsPosVenda2", "dspPosVenda2", "TQ", nullptr, "", "", ""},
    {G, "sdsAgendaPesquisa", "dspAgendaPesquisa", "TQ", nullptr, "", "", ""},
    {G, "sdsAuxLigacao", "dspAuxLigacao", "TQ", nullptr, "", "", ""},
    {G, "cdsConPortaria", "dspConPortaria", "", "select * from GER_PORTARIA where EMPRESA = :EMPRESA and REVENDA = :REVENDA AND OPERACAO = :OPERACAO", "", "", ""},
    {G, "cdsConPortariaVD", "dspConPortariaVD", "", "select * from GER_PORTARIA where EMPRESA = :EMPRESA and REVENDA = :REVENDA AND PROPOSTA = :PROPOSTA", "", "", ""},
    // ---- work areas for statements set at run time ----------------------------------------------------------------
    {G, "cdsAux", "dspAux", "T", nullptr, "", "", ""},
    {G, "cdsAuxiliar", "dspAuxiliar", "T", nullptr, "", "", ""},
    {G, "cdsConsulta", "dspConsulta", "T", nullptr, "", "", ""},
    {G, "sdsAux", "dspAux", "T", nullptr, "", "", ""},
    {G, "sdsAAux", "dspAAux", "TQ", nullptr, "", "", ""},
    {G, "sdsBAux", "dspBAux", "TQ", nullptr, "", "", ""},
    {G, "sdsAuxiliar", "dspAuxiliar", "T", nullptr, "", "", ""},
    {G, "sdsFunAux", "dspFunAux", "TQ", nullptr, "", "", ""},
    {G, "sdsConsulta", "dspConsulta", "T", nullptr, "", "", ""},
    {G, "sdsDataHora", "dspDataHora", "TQ", nullptr, "", "", ""},

    // ---- TdmGeralServer: its own client datasets and server-only data sets ------------------------------------------
    {S, "cdsDefault", "dspDefault", "K", kDefault, "EMPRESA*;REVENDA*;FORMULARIO*;USUARIO*;CONTADOR*", "", "sdsDefaultAfterOpen"},
    {S, "cdsPermissaoMenuA", "dspPermissaoMenuA", "", kPermissaoMenuA, "", "", ""},
    {S, "cdsPermissaoFuncao", "dspPermissaoFuncao", "", kPermissaoFuncao, "", "", ""},
    {S, "cdsNota", "dspNota", "K", "select * from FAT_MOVIMENTO_CAPA where EMPRESA = :Empresa and REVENDA = :Revenda and NUMERO_NOTA_FISCAL = :NumeroNota and SERIE_NOTA_FISCAL = :SerieNota and TIPO_TRANSACAO = :TipoTransacao and CONTADOR = :Contador", kChaveNota, "", "sdsNotaAfterOpen"},
    {S, "cdsItens", "dspItens", "", "select * from FAT_MOVIMENTO_ITEM where EMPRESA = :Empresa and REVENDA = :Revenda and NUMERO_NOTA_FISCAL = :NumeroNota and SERIE_NOTA_FISCAL = :SerieNota and TIPO_TRANSACAO = :TipoTransacao and CONTADOR = :Contador", kChaveItens, "", "sdsItensAfterOpen"},
    {S, "cdsMovtoImpostos", "dspMovtoImpostos", "", "select * from FAT_MOVIMENTO_IMPOSTOS\r\n  where EMPRESA = :Empresa \r\n  and REVENDA = :Revenda \r\n  and NUMERO_NOTA_FISCAL = :NumeroNota \r\n  and SERIE_NOTA_FISCAL = :SerieNota \r\n  and TIPO_TRANSACAO = :TipoTransacao \r\n  and CONTADOR = :Contador\r\n  and ORDEM_ITEM = :OrdemItem", kChaveImpostos, "", "sdsMovtoImpostosAfterOpen"},
    {S, "cdsValorPorNCM", "dspValorPorNCM", "", nullptr, "", "", ""},
    {S, "sdsNumerador", "dspNumerador", "", nullptr, "", "", ""},
    {S, "sdsConsultaLoc", "", "", nullptr, "", "", ""},
    {S, "sdsConsultaLoc1", "", "", nullptr, "", "", ""},

    // ---- TdmGeralBD -----------------------------------------------------------------------------------------------------
    {B, "cdsRevenda", "dspRevenda", "K", "select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_PEDIDA, DEMANDA_MEDIA, QTD_CONTABIL DISPONIVEL from PEC_ITEM_REVENDA where EMPRESA = :Empresa and ITEM_ESTOQUE = :Item_Estoque order by REVENDA", "EMPRESA;REVENDA;ITEM_ESTOQUE", "", "sdsRevendaAfterOpen"},
    {B, "cdsDetPeca", "dspDetPeca", "TK", "select * from PEC_ITEM_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and ITEM_ESTOQUE = :Item_Estoque", "EMPRESA;REVENDA;ITEM_ESTOQUE", "", "sdsDetPecaAfterOpen"},
    {B, "cdsAlternativa", "dspAlternativa", "T", "select PIA.EMPRESA, PIA.ITEM_ESTOQUE, PIA.ITEM_ESTOQUE_REFERENCIADO, PIA.COD_REFERENCIA_MBB, PIE.ITEM_ESTOQUE_PUB, PIE.PRECO_PUBLICO_ATUAL PRECO, PIR.ITEM_ESTOQUE, PIR.REVENDA, PIE.PRECO_ALTERNATIVO from PEC_ITEM_ALTERNATIVO PIA, PEC_ITEM_ESTOQUE PIE, PEC_ITEM_REVENDA PIR where PIA.EMPRESA = PIE.EMPRESA and PIA.ITEM_ESTOQUE_REFERENCIADO = PIE.ITEM_ESTOQUE and PIA.EMPRESA = PIR.EMPRESA and PIA.ITEM_ESTOQUE_REFERENCIADO = PIR.ITEM_ESTOQUE and PIA.EMPRESA = :Empresa and PIA.ITEM_ESTOQUE = :Item_Estoque", "", "", ""},
    {B, "cdsSelPeca", "dspSelPeca", "T", kSelPeca, "", "", ""},
    {B, "cdsKitCon", "dspKitCon", "T", "select TBR.EMPRESA, TBR.ITEM_PUBLICO, PK.KIT PK_KIT, PK.EMPRESA PK_EMPRESA, PK.ITEM_ESTOQUE PK_ITEM_ESTOQUE, PK.QUANTIDADE, IE.ITEM_ESTOQUE IE_ITEM_ESTOQUE, IE.ITEM_ESTOQUE_PUB, IE.PRECO_PUBLICO_ATUAL PRECO from PEC_ITEM_RELACAO TBR, PEC_PECAS_KIT PK, PEC_ITEM_ESTOQUE IE where PK.EMPRESA = TBR.EMPRESA and PK.ITEM_ESTOQUE = TBR.ITEM_PUBLICO and TBR.EMPRESA = IE.EMPRESA and TBR.ITEM_ESTOQUE = IE.ITEM_ESTOQUE and PK.EMPRESA = :Empresa and PK.KIT = :Kit Order By IE.ITEM_ESTOQUE_PUB", "", "", ""},
    {B, "cdsMensagemRec", "dspMensagemRec", "K", "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_DESTINO = :Usuario", "DTA_MENSAGEM;USUARIO_ORIGEM;USUARIO_DESTINO", "", "sdsMensagemRecAfterOpen"},
    {B, "cdsMensagemEnv", "dspMensagemEnv", "K", "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_ORIGEM = :Usuario", "DTA_MENSAGEM;USUARIO_ORIGEM;USUARIO_DESTINO", "", "sdsMensagemEnvAfterOpen"},
    {B, "cdsPrecoRegiao", "", "", nullptr, "", "", ""},
    {B, "cdsObjetivoDepartamento", "dspObjetivoDepartamento", "TQK", "select EMPRESA from GER_OBJETIVO_DEPARTAMENTO where EMPRESA = -1", kChaveMensal, "", "sdsObjetivoDepartamentoAfterOpen"},
    {B, "cdscustoRentabilidade", "dspCustoRentabilidade", "TQK", "select EMPRESA from GER_CUSTO_RENTABILIDADE where EMPRESA = -1", kChaveMensal, "", "sdsCustoRentabilidadeAfterOpen"},
    {B, "cdsCustoRentabilidadeLote", "dspCustoRentabilidadeLote", "TQK", "select EMPRESA from GER_CUSTO_RENTABILIDADE_LOTE where EMPRESA = -1", "EMPRESA*;REVENDA*;DEPARTAMENTO*;ANO_MES*;LOTE_ECONOMICO*", "", "sdsCustoRentabilidadeLoteAfterOpen"},
    {B, "sdsMensagemRec2", "dspMensagemRec2", "TQ", kMensagemVazia, "", "", ""},
    {B, "sdsSelPeca2", "dspSelPeca2", "TQ", kSelPeca2, "", "", ""},
    {B, "sdsItensPromo", "dspItensPromo", "TQ", nullptr, "", "", ""},
    {B, "sdsAux", "dspAux", "TQ", nullptr, "", "", ""},
    {BS, "sdsConsultaLoc", "", "", nullptr, "", "", ""},
    {BS, "sdsConsultaLoc1", "", "", nullptr, "", "", ""},
};
// clang-format on

QString TextoUtf8(const char *s)
{
    // A null pointer becomes a null QString, so a nullptr Comando or Provedor reads as empty; the
    // text is decoded as UTF-8 so accented statements come through intact.
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

// Returns the static table itself, valid for the whole run. Dataset names repeat across modules
// (cdsDefault in G and S, cdsRevenda in G and B with different statements), and several rows can
// share one provider, such as dspAux for cdsAux and sdsAux.
const std::vector<TEntradaCatalogo> &CatalogoGeral()
{
    return kCatalogo;
}

// Decoded as UTF-8 because kSelPeca holds 'Não'; the text is the same one cdsSelPeca uses.
QString ComandoSelecaoPecas()
{
    return QString::fromUtf8(kSelPeca);
}

// Builds one entry per provider named by rows of the client module or of its server module, in
// first-seen catalog order. Each field comes from the first row that has it, so earlier rows win:
// for mcGeral, dspDefault gets the G row's 'K', kDefault, keys and handler, and the S row adds
// nothing.
std::vector<TProvedorCatalogo> ProvedoresServidor(TModuloCatalogo cliente)
{
    // mcGeral pairs with mcGeralServer; mcGeralBD and any other value pair with mcGeralBDServer,
    // whose rows all lack a provider and so add no entries.
    const TModuloCatalogo proprio =
        cliente == M::mcGeral ? M::mcGeralServer : M::mcGeralBDServer;
    std::vector<TProvedorCatalogo> lista;
    // Maps the upper-cased provider name to its index in lista, so names differing only in case
    // merge into one entry; an index stays valid as lista grows, where a pointer into the vector
    // would not.
    QHash<QString, size_t> posicao;
    // Rows are visited in catalog order, so G rows come before S rows and B rows before BS rows.
    for (const TEntradaCatalogo &e : kCatalogo) {
        if (e.Modulo != cliente && e.Modulo != proprio)
            continue;
        const QString provedor = TextoUtf8(e.Provedor);
        // Rows without a provider, such as cdsMarcaVovozo, publish nothing here;
        // DataSetsSemProvedor reports the sds ones.
        if (provedor.isEmpty())
            continue;
        auto it = posicao.find(provedor.toUpper());
        if (it == posicao.end()) {
            TProvedorCatalogo p;
            p.Provedor = provedor;
            // The server data set is 'sds' plus the provider name without its first three
            // characters, so 'dspDefault' becomes 'sdsDefault'; it is set once, from the first
            // spelling seen.
            p.DataSet = QStringLiteral("sds") + provedor.mid(3);
            posicao.insert(provedor.toUpper(), lista.size());
            lista.push_back(p);
            // Looked up again because the iterator held end() and the insert may have rehashed the
            // table.
            it = posicao.find(provedor.toUpper());
        }
        TProvedorCatalogo &p = lista[*it];
        // Empty fields are filled from later rows, so a provider's options, keys and handler can
        // come from different rows. For mcGeral, dspAux is first met on cdsAux ('T', no statement)
        // and sdsAux adds nothing; for mcGeralBD the B row gives dspAux 'TQ'.
        if (p.Opcoes.isEmpty())
            p.Opcoes = TextoUtf8(e.Opcoes);
        // Tests the pointer, not the text, and TemComando records it, so the first row with any
        // statement wins, even an empty one, and no later row replaces it.
        if (!p.TemComando && e.Comando) {
            p.Comando = TextoUtf8(e.Comando);
            p.TemComando = true;
        }
        if (p.Chaves.isEmpty())
            p.Chaves = TextoUtf8(e.Chaves);
        if (p.NaoGravados.isEmpty())
            p.NaoGravados = TextoUtf8(e.NaoGravados);
        if (p.AoAbrir.isEmpty())
            p.AoAbrir = TextoUtf8(e.AoAbrir);
    }
    return lista;
}

// Names of the rows of exactly this module that have no provider and whose dataset starts with
// lowercase 'sds' (the test is case-sensitive), in catalog order. For mcGeralServer and for
// mcGeralBDServer this gives sdsConsultaLoc and sdsConsultaLoc1; for mcGeral it is empty, its
// provider-less rows all being cds ones.
QStringList DataSetsSemProvedor(TModuloCatalogo servidor)
{
    QStringList nomes;
    for (const TEntradaCatalogo &e : kCatalogo)
        if (e.Modulo == servidor && TextoUtf8(e.Provedor).isEmpty()
            && TextoUtf8(e.DataSet).startsWith(QStringLiteral("sds")))
            nomes << TextoUtf8(e.DataSet);
    return nomes;
}

// Splits a ';' list and strips one trailing '*' from each name. When the pointer is given,
// *opcionais is true only for a non-empty list in which every name had the '*': kChaveMensal gives
// four names and true, 'EMPRESA;REVENDA;IMPRESSORA' three names and false, 'EMPRESA*;REVENDA'
// false, and an empty text an empty list and false.
QStringList NomesCampos(const QString &lista, bool *opcionais)
{
    QStringList nomes;
    bool todos = true;
    // Qt::SkipEmptyParts makes ';;' or a trailing ';' add no empty names.
    for (QString n : lista.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Trimmed before the '*' test, so 'ORDEM* ' counts as starred; only one '*' is removed, so
        // 'A**' stays 'A*'.
        n = n.trimmed();
        if (n.endsWith(QLatin1Char('*')))
            n.chop(1);
        else
            todos = false;
        nomes << n;
    }
    if (opcionais)
        *opcionais = !nomes.isEmpty() && todos;
    return nomes;
}
