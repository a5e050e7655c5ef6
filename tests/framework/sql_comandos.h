/*
 * Builds the SQL text the adapter tests use. The two monthly stock checks start as templates with
 * brace placeholders, and Preenche turns each into a finished statement for one company,
 * dealership and month. It writes the IDs and month numbers in as literal text and turns the month
 * into date literals through the companion library's helpers. The general catalogue is a fixed
 * list of dataset names and statements that gets no substitution, so its colon-prefixed parameters
 * stay as written. Nothing here keeps state, and each call builds new strings.
 */
#pragma once
// Statements of the program's main road, for the adapter tests: the two check
// statements (written here clause by clause, for a given company, dealership
// and month) and the fixed statements of the general modules' dataset
// catalogue.

#include "platform/companion/TaviraUtils01.h"

#include <QDate>
#include <QString>

#include <vector>

namespace sql_teste {

// Counts days from 30 December 1899 and returns the count as a double: the day after that date
// gives 1.0, the day after that 2.0, and earlier dates give negative counts. Preenche uses it to
// hand the month to DLL_PrimeiroDiaTdt and DLL_UltimoDiaTdt.
inline double Tdt(const QDate &d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// Replaces every placeholder with text built from the arguments and returns the trimmed result.
// sql is taken by value, so the caller's template literal is never changed. A placeholder missing
// from a template is just skipped. Brace text that matches no key stays in the output as it is.
inline QString Preenche(QString sql, const QString &bancoDados, int empresa, int revenda, int ano, int mes)
{
    const QDate dia(ano, mes, 15);
    // Adding one month to the 15th lands on the 15th of the next month and rolls the year over.
    // Month 12 of year Y gives month 1 of year Y+1. The cost check uses these values for its
    // next-month opening stock join.
    const QDate seguinte = dia.addMonths(1);
    // IDs go in as plain decimal text, not as bound parameters, so the returned string already
    // holds the values. For example, empresa 3 turns "{empresa}" into "3".
    sql.replace(QStringLiteral("{empresa}"), QString::number(empresa));
    sql.replace(QStringLiteral("{revenda}"), QString::number(revenda));
    // The 15th's day count goes through DLL_PrimeiroDiaTdt and DLL_UltimoDiaTdt, then through
    // DLL_DataPSql with bancoDados. The written form of {inicio} and {fim} therefore follows the
    // database passed in.
    sql.replace(QStringLiteral("{inicio}"), DLL_DataPSql(bancoDados, DLL_PrimeiroDiaTdt(Tdt(dia))));
    // Both bounds come from the same day, so the SQL "between {inicio} and {fim}" covers one
    // calendar month, with both ends included.
    sql.replace(QStringLiteral("{fim}"), DLL_DataPSql(bancoDados, DLL_UltimoDiaTdt(Tdt(dia))));
    sql.replace(QStringLiteral("{ano_seguinte}"), QString::number(seguinte.year()));
    sql.replace(QStringLiteral("{mes_seguinte}"), QString::number(seguinte.month()));
    // The order of these replacements does not matter. "{ano}" and "{mes}" need their closing
    // brace right after the word, so they never match inside "{ano_seguinte}" or "{mes_seguinte}".
    sql.replace(QStringLiteral("{ano}"), QString::number(ano));
    // QString::number gives no leading zero, so March goes in as 3 and is compared as a number
    // against the MES column.
    sql.replace(QStringLiteral("{mes}"), QString::number(mes));
    // Trimming removes the trailing space that ends each template, along with any leading
    // whitespace, so the returned statement ends on its last clause.
    return sql.trimmed();
}

// The quantity check ("Quantidades").
inline QString VerificacaoQuantidades(const QString &bancoDados, int empresa, int revenda, int ano, int mes)
{
    // For each PEC_ITEM_REVENDA item of the company and dealership, adds the month's entries (TIPO
    // 'E'), its exits (TIPO 'S', made negative by "* -1") and the month's opening stock to get a
    // closing quantity and value. Left joins keep items that did not move, and coalesce turns a
    // missing sum into 0. Only inconsistent items are returned. For example, opening 5 units at
    // 100, an entry of 2 at 40 and an exit of 7 at 150 give quantity 0 and value -10, and a
    // negative value lists the item.
    return Preenche(QStringLiteral(
        "select TABELA_AUXILIAR.EMPRESA, TABELA_AUXILIAR.REVENDA, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_ESTOQUE, coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) QUANTIDADE, TABELA_AUXILIAR.VALOR from PEC_ITEM_ESTOQUE PIE, ( "
        "select PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, sum(coalesce(ENTRADAS.QUANTIDADE, 0) + coalesce(SAIDAS.QUANTIDADE, 0) + coalesce(ESTOQUE_INICIAL.QTD_CONTABIL, 0)) QUANTIDADE_REAL, sum(coalesce(ENTRADAS.VAL_CUSTO_TOTAL, 0) + coalesce(SAIDAS.VAL_CUSTO_TOTAL, 0) + coalesce(ESTOQUE_INICIAL.VAL_ESTOQUE, 0)) VALOR from PEC_ITEM_REVENDA PIR "
        "left outer join (select MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE, sum(MI.QUANTIDADE * 1) QUANTIDADE, sum(MI.VAL_CUSTO_MEDIO) VAL_CUSTO_TOTAL from FAT_MOVIMENTO_ITEM MI, FAT_MOVIMENTO_CAPA MC, FAT_TIPO_TRANSACAO TT where MI.EMPRESA = MC.EMPRESA and MI.REVENDA = MC.REVENDA and MI.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and MI.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL and MI.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL and MI.CONTADOR = MC.CONTADOR and MI.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and MI.EMPRESA = {empresa} and MI.REVENDA = {revenda} and MI.CALCULADO = 'F' and TT.TIPO = 'E' and DTA_ENTRADA_SAIDA between {inicio} and {fim} and MC.STATUS <> 'C' and TT.SUBTIPO_TRANSACAO <> 'P' and TT.SUBTIPO_TRANSACAO <> 'P' AND TT.SUBTIPO_TRANSACAO NOT IN ('S') AND NOT EXISTS ( SELECT 1 FROM FAT_MOVIMENTO_CAPA FMC2 INNER JOIN FAT_TIPO_TRANSACAO FTT2 ON (FMC2.TIPO_TRANSACAO = FTT2.TIPO_TRANSACAO) WHERE FMC2.EMPRESA = MC.EMPRESA AND FMC2.REVENDA = MC.REVENDA AND FMC2.FATOPERACAO = MC.FATOPERACAO_ORIGINAL AND FTT2.SUBTIPO_TRANSACAO = 'S' GROUP BY FMC2.FATOPERACAO ) group by MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE) ENTRADAS on (ENTRADAS.EMPRESA = PIR.EMPRESA and ENTRADAS.REVENDA = PIR.REVENDA and ENTRADAS.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) "
        "left outer join (select MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE, sum(MI.QUANTIDADE * -1) QUANTIDADE, sum(MI.VAL_CUSTO_MEDIO * -1) VAL_CUSTO_TOTAL from FAT_MOVIMENTO_ITEM MI, FAT_MOVIMENTO_CAPA MC, FAT_TIPO_TRANSACAO TT where MI.EMPRESA = MC.EMPRESA and MI.REVENDA = MC.REVENDA and MI.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and MI.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL and MI.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL and MI.CONTADOR = MC.CONTADOR and MI.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and MI.EMPRESA = {empresa} and MI.REVENDA = {revenda} and MI.CALCULADO = 'F' and TT.TIPO = 'S' and DTA_ENTRADA_SAIDA between {inicio} and {fim} and MC.STATUS <> 'C' and TT.SUBTIPO_TRANSACAO <> 'P' and TT.SUBTIPO_TRANSACAO <> 'P' AND TT.SUBTIPO_TRANSACAO NOT IN ('S') AND NOT EXISTS ( SELECT 1 FROM FAT_MOVIMENTO_CAPA FMC2 INNER JOIN FAT_TIPO_TRANSACAO FTT2 ON (FMC2.TIPO_TRANSACAO = FTT2.TIPO_TRANSACAO) WHERE FMC2.EMPRESA = MC.EMPRESA AND FMC2.REVENDA = MC.REVENDA AND FMC2.FATOPERACAO = MC.FATOPERACAO_ORIGINAL AND FTT2.SUBTIPO_TRANSACAO = 'S' GROUP BY FMC2.FATOPERACAO )group by MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE) SAIDAS on (SAIDAS.EMPRESA = PIR.EMPRESA and SAIDAS.REVENDA = PIR.REVENDA and SAIDAS.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) "
        "left outer join (select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE from PEC_ESTOQUEINICIAL where EMPRESA = {empresa} and REVENDA = {revenda} and ANO = {ano} and MES = {mes}) ESTOQUE_INICIAL on (ESTOQUE_INICIAL.EMPRESA = PIR.EMPRESA and ESTOQUE_INICIAL.REVENDA = PIR.REVENDA and ESTOQUE_INICIAL.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) "
        "where PIR.EMPRESA = {empresa} and PIR.REVENDA = {revenda} group by PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, PIR.QTD_CONTABIL) TABELA_AUXILIAR "
        "where PIE.EMPRESA = TABELA_AUXILIAR.EMPRESA and PIE.ITEM_ESTOQUE = TABELA_AUXILIAR.ITEM_ESTOQUE and PIE.EMPRESA = {empresa} and ((coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) > 0 and TABELA_AUXILIAR.VALOR <= 0) or (TABELA_AUXILIAR.VALOR > 0 and coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) <= 0) or (TABELA_AUXILIAR.VALOR < 0) or coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) < 0) "),
                    bancoDados, empresa, revenda, ano, mes);
}

// The cost check ("Custo").
inline QString VerificacaoCusto(const QString &bancoDados, int empresa, int revenda, int ano, int mes)
{
    // Works out the same closing quantity and value, joins next month's opening stock, and returns
    // items whose next opening differs from the close. DIF_QTD and DIF_VALOR give next opening
    // minus close: a close of 8 at 160 against a next opening of 8 at 150 gives 0 and -10. Entries
    // here count only subtype 'D', and only when the scalar subquery finds an original operation
    // whose subtype is not 'S'. When it finds none, the comparison is null and the entry drops
    // out. Exits leave out only subtypes 'P' and 'S'.
    return Preenche(QStringLiteral(
        "select TABELA_AUXILIAR.EMPRESA, TABELA_AUXILIAR.REVENDA, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_ESTOQUE, coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) QUANTIDADE_FINAL_MES, TABELA_AUXILIAR.QTD_INICIAL_PROX QTD_INICIAL_PROX, TABELA_AUXILIAR.QTD_INICIAL_PROX - coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) DIF_QTD, TABELA_AUXILIAR.VALOR_INICIAL_PROX VALOR_INICIAL_PROX, coalesce(TABELA_AUXILIAR.VALOR, 0) VALOR_FINAL_MES, TABELA_AUXILIAR.VALOR_INICIAL_PROX - coalesce(TABELA_AUXILIAR.VALOR, 0) DIF_VALOR from PEC_ITEM_ESTOQUE PIE, ( "
        "select PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, sum(coalesce(ENTRADAS.QUANTIDADE, 0) + coalesce(SAIDAS.QUANTIDADE, 0) + coalesce(ESTOQUE_INICIAL.QTD_CONTABIL, 0)) QUANTIDADE_REAL, sum(coalesce(ENTRADAS.VAL_CUSTO_TOTAL, 0) + coalesce(SAIDAS.VAL_CUSTO_TOTAL, 0) + coalesce(ESTOQUE_INICIAL.VAL_ESTOQUE, 0)) VALOR, sum(coalesce(ESTOQUE_INICIAL_PROX.QTD_CONTABIL, 0)) QTD_INICIAL_PROX, sum(coalesce(ESTOQUE_INICIAL_PROX.VAL_ESTOQUE, 0)) VALOR_INICIAL_PROX from PEC_ITEM_REVENDA PIR "
        "left outer join (select MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE, sum(MI.QUANTIDADE * 1) QUANTIDADE, sum(MI.VAL_CUSTO_MEDIO) VAL_CUSTO_TOTAL from FAT_MOVIMENTO_ITEM MI, FAT_MOVIMENTO_CAPA MC, FAT_TIPO_TRANSACAO TT where MI.EMPRESA = MC.EMPRESA and MI.REVENDA = MC.REVENDA and MI.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and MI.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL and MI.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL and MI.CONTADOR = MC.CONTADOR and MI.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and MI.EMPRESA = {empresa} and MI.REVENDA = {revenda} and MI.CALCULADO = 'F' and TT.TIPO = 'E' and DTA_ENTRADA_SAIDA between {inicio} and {fim} and MC.STATUS <> 'C' and TT.SUBTIPO_TRANSACAO <> 'P' AND ((SELECT DISTINCT STT.SUBTIPO_TRANSACAO FROM FAT_MOVIMENTO_CAPA SMC, FAT_TIPO_TRANSACAO STT WHERE SMC.TIPO_TRANSACAO = STT.TIPO_TRANSACAO AND SMC.EMPRESA = MC.EMPRESA AND SMC.REVENDA = MC.REVENDA AND SMC.FATOPERACAO = MC.FATOPERACAO_ORIGINAL) <> 'S' AND TT.SUBTIPO_TRANSACAO = 'D') group by MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE) ENTRADAS on (ENTRADAS.EMPRESA = PIR.EMPRESA and ENTRADAS.REVENDA = PIR.REVENDA and ENTRADAS.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) "
        "left outer join (select MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE, sum(MI.QUANTIDADE * -1) QUANTIDADE, sum(MI.VAL_CUSTO_MEDIO * -1) VAL_CUSTO_TOTAL from FAT_MOVIMENTO_ITEM MI, FAT_MOVIMENTO_CAPA MC, FAT_TIPO_TRANSACAO TT where MI.EMPRESA = MC.EMPRESA and MI.REVENDA = MC.REVENDA and MI.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and MI.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL and MI.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL and MI.CONTADOR = MC.CONTADOR and MI.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and MI.EMPRESA = {empresa} and MI.REVENDA = {revenda} and MI.CALCULADO = 'F' and TT.TIPO = 'S' and DTA_ENTRADA_SAIDA between {inicio} and {fim} and MC.STATUS <> 'C' and TT.SUBTIPO_TRANSACAO <> 'P' and TT.SUBTIPO_TRANSACAO <> 'S' group by MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE) SAIDAS on (SAIDAS.EMPRESA = PIR.EMPRESA and SAIDAS.REVENDA = PIR.REVENDA and SAIDAS.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) "
        "left outer join (select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE from PEC_ESTOQUEINICIAL where EMPRESA = {empresa} and REVENDA = {revenda} and ANO = {ano} and MES = {mes}) ESTOQUE_INICIAL on (ESTOQUE_INICIAL.EMPRESA = PIR.EMPRESA and ESTOQUE_INICIAL.REVENDA = PIR.REVENDA and ESTOQUE_INICIAL.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) "
        "left outer join (select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE from PEC_ESTOQUEINICIAL where EMPRESA = {empresa} and REVENDA = {revenda} and ANO = {ano_seguinte} and MES = {mes_seguinte}) ESTOQUE_INICIAL_PROX on (ESTOQUE_INICIAL_PROX.EMPRESA = PIR.EMPRESA and ESTOQUE_INICIAL_PROX.REVENDA = PIR.REVENDA and ESTOQUE_INICIAL_PROX.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) "
        "where PIR.EMPRESA = {empresa} and PIR.REVENDA = {revenda} group by PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, PIR.QTD_CONTABIL) TABELA_AUXILIAR "
        "where PIE.EMPRESA = TABELA_AUXILIAR.EMPRESA and PIE.ITEM_ESTOQUE = TABELA_AUXILIAR.ITEM_ESTOQUE and PIE.EMPRESA = {empresa} and ((TABELA_AUXILIAR.QTD_INICIAL_PROX <> coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0)) or (TABELA_AUXILIAR.VALOR_INICIAL_PROX <> coalesce(TABELA_AUXILIAR.VALOR, 0))) "),
                    bancoDados, empresa, revenda, ano, mes);
}

// Pairs a dataset name with the statement that dataset is designed with, in the form CatalogoGeral
// returns.
struct ComandoCatalogo {
    // Points at a string literal from the catalogue initializer, so the entry owns nothing. The
    // last entry adds " (campos)" so its field-preparation statement can be told apart from the
    // plain cdsAlternativa entry.
    const char *dataset;
    // Statement text kept exactly as written, including the \r\n breaks and doubled spaces in some
    // entries. Parameter names keep each statement's own case, since both :EMPRESA and :Empresa
    // occur.
    QString sql;
};

// The statements the general modules' datasets are designed with.
inline std::vector<ComandoCatalogo> CatalogoGeral()
{
    // Builds a new vector in the same fixed order on every call. Names are not unique:
    // "cdsRevenda" appears twice, first reading GER_REVENDA and later PEC_ITEM_REVENDA, so a
    // lookup by name alone cannot tell the two apart. Several entries filter on fixed keys such as
    // -1 or 0 instead of parameters, and those statements take no arguments.
    return {
    {"cdsDBVersao", QStringLiteral("select * from GER_DBVERSAO where VERSAO is not null")},
    {"cdsDefault", QStringLiteral("SELECT * FROM GER_DEFAULT WHERE EMPRESA = :Empresa AND REVENDA = :Revenda AND FORMULARIO = :Formulario AND USUARIO = :Usuario AND (CONTADOR = :Contador or CONTADOR < :Contador1)")},
    {"cdsAgenda", QStringLiteral("SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu AND CONTADOR = :Contador order by FREQUENCIA")},
    {"cdsEmpresa", QStringLiteral("select * from GER_EMPRESA where EMPRESA < 1000 order by EMPRESA")},
    {"cdsRevenda", QStringLiteral("select * from GER_REVENDA where EMPRESA = :EMPRESA order by REVENDA")},
    {"cdsRevendaCon", QStringLiteral("select * from GER_REVENDA where EMPRESA < 1000 order by EMPRESA, REVENDA")},
    {"cdsConRevenda", QStringLiteral("select * from GER_REVENDA where EMPRESA = :Empresa")},
    {"cdsRevendaAtual", QStringLiteral("select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda")},
    {"cdsDepartamento", QStringLiteral("select * from GER_DEPARTAMENTO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by DEPARTAMENTO")},
    {"cdsMarca", QStringLiteral("select * from GER_MARCA order by MARCA")},
    {"cdsEstado", QStringLiteral("select * from GER_ESTADO order by UF")},
    {"cdsTipoVia", QStringLiteral("select * from GER_TIPOVIA order by TIPOVIA")},
    {"cdsCalendario", QStringLiteral("select * from GER_CALENDARIO where (EMPRESA = :Empresa) and (REVENDA = :Revenda) and (DTA_CALENDARIO between :DataIni and :DataFim) order by DTA_CALENDARIO")},
    {"cdsObservacaoPadrao", QStringLiteral("select * from GER_OBSERVACAO_PADRAO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by OBSERVACAO_PADRAO")},
    {"cdsImpressora", QStringLiteral("select * from GER_IMPRESSORA where EMPRESA = :Empresa and REVENDA = :Revenda order by IMPRESSORA")},
    {"cdsMotivo", QStringLiteral("select * from GER_MOTIVO where EMPRESA = :Empresa and REVENDA = :Revenda  and (INATIVO_CONSULTAS = 'N' OR INATIVO_CONSULTAS IS  NULL) order by MOTIVO")},
    {"cdsDocumento", QStringLiteral("select * from GER_DOCUMENTO where EMPRESA = :Empresa order by DESCRICAO")},
    {"cdsFormularios", QStringLiteral("select * from GER_FORMULARIO_CAPA where EMPRESA = :Empresa")},
    {"cdsServidorNFe", QStringLiteral("select * from GER_NFE_SERVIDOR where COD_SERVIDOR is not null  order by COD_SERVIDOR")},
    {"cdsTolerancia", QStringLiteral("select * from FAT_TOLERANCIA where EMPRESA = :Empresa and REVENDA = :Revenda")},
    {"cdsConCaixa", QStringLiteral("select * from FIN_CAIXA where EMPRESA = :Empresa AND REVENDA = :Revenda order by DES_CAIXA")},
    {"cdsCategoriaCli", QStringLiteral("select CATEGORIA, DES_CATEGORIA_CLIENTE from FAT_CATEGORIA_CLIENTE where CATEGORIA >= 0 order by CATEGORIA")},
    {"cdsConsFornecedor", QStringLiteral("select CLIENTE, NOME from FAT_CLIENTE where CLIENTE =  -1")},
    {"cdslocacoes", QStringLiteral("select * from LOC_NOTAS_DESPESAS\r\nwhere empresa = :EMPRESA\r\nand revenda = :REVENDA\r\nand numero_nota_fiscal = :NOTA\r\nand serie_nota_fiscal = :SERIE\r\nand tipo_transacao= :TRANSACAO\r\nand contador_nota = :CONTADOR")},
    {"cdsCodigoTributacao", QStringLiteral("select * from GER_CODIGO_TRIBUTACAO where EMPRESA = :EMPRESA order by CODIGO_TRIBUTACAO")},
    {"cdsCSTCBSIBS", QStringLiteral("select * from ger_cst where imposto = 'CI'")},
    {"cdsCSTIS", QStringLiteral("select * from ger_cst where imposto = 'IS'")},
    {"cdsCFOP", QStringLiteral("select * from FAT_CODFISCAL_OPERACAO where EMPRESA = :Empresa and REVENDA = :Revenda and CODFISCAL_OPERACAO = :CodFiscalOperacao")},
    {"cdsICMSSimplesNac", QStringLiteral("select *\r\n from FAT_ICMS_SIMPLES_NACIONAL \r\n where EMPRESA = :empresa\r\n and REVENDA = :revenda\r\n order by EMPRESA, REVENDA, ANO, MES")},
    {"cdsUsuarioCon", QStringLiteral("select * from GER_USUARIO where USUARIO >= 0 order by NOME")},
    {"cdsUsuarioConUsuLog", QStringLiteral("select USUARIO, LOGIN from GER_USUARIO where USUARIO >= 0 order by NOME")},
    {"cdsUsuario", QStringLiteral("select * from GER_USUARIO where LOGIN = :Login")},
    {"cdsConsUsuario", QStringLiteral("select * from GER_USUARIO where USUARIO = :Usuario")},
    {"cdsGerente", QStringLiteral("select * from GER_USUARIO where STATUS = 'G'\r\nand ATIVO = 'S'")},
    {"cdsUsuarioRevendaCon", QStringLiteral("SELECT * FROM GER_USUARIO_REVENDA WHERE USUARIO = :Usuario")},
    {"cdsGrupo", QStringLiteral("select * from GER_GRUPO order by GRUPO")},
    {"cdsGrupoCon", QStringLiteral("select * from GER_GRUPO order by DES_GRUPO")},
    {"cdsGrupoMenu", QStringLiteral("select * from GER_GRUPO_MENU where GRUPO = :Grupo order by EMPRESA, REVENDA, MENU")},
    {"cdsMenu", QStringLiteral("select * from GER_MENU where MENU > 0 order by MENU")},
    {"cdsUsuarioMenu", QStringLiteral("select * from GER_USUARIO_MENU where EMPRESA = :Empresa and REVENDA = :Revenda and USUARIO = :Usuario and POP_UP = :Popup order by EMPRESA, REVENDA, MENU")},
    {"cdsUsuarioMenuCon", QStringLiteral("select * from GER_USUARIO_MENU where USUARIO = :Usuario order by EMPRESA, REVENDA, MENU")},
    {"cdsPermissaoMenu", QStringLiteral("select MENU from GER_USUARIO_MENU where MENU = :Menu and USUARIO = :Usuario")},
    {"cdsPermissaoMenuRev", QStringLiteral("select MENU from GER_USUARIO_MENU where MENU = :Menu and USUARIO = :Usuario and EMPRESA = :Empresa and REVENDA = :Revenda")},
    {"cdsPermissaoMenuA", QStringLiteral("select DISTINCT MENU, EMPRESA, REVENDA from GER_USUARIO_MENU where USUARIO = :USUARIO")},
    {"cdsPermissaoFuncao", QStringLiteral("select USUARIO, FUNCAO from GER_FUNCAO_USUARIO\r\nwhere USUARIO = :USUARIO")},
    {"cdsFuncao", QStringLiteral("select * from GER_FUNCAO where FUNCAO > 0")},
    {"cdsFuncaoUsuario", QStringLiteral("select GFU.FUNCAO, GFU.USUARIO, GFF.DES_FUNCAO, GFF.MODULOS from GER_FUNCAO_USUARIO GFU, GER_FUNCAO GFF where GFU.FUNCAO = GFF.FUNCAO and GFU.USUARIO = :Usuario")},
    {"cdsRomaneioUsuario", QStringLiteral("select * from GER_USUARIO_ROMANEIO where EMPRESA = :Empresa and REVENDA = :Revenda and USUARIO = :Usuario")},
    {"cdsAprovacao", QStringLiteral("select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and APROVACAO = :Aprovacao")},
    {"cdsAprovacoes", QStringLiteral("select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and USUARIO_APROV = :UsuarioAprovador and APROVADO = :Status")},
    {"cdsMensagem", QStringLiteral("select * from GER_MENSAGEM where DTA_MENSAGEM is null AND USUARIO_ORIGEM = -1 AND USUARIO_DESTINO = -1")},
    {"cdsMntNumerador", QStringLiteral("select * from GER_NUMERADOR where EMPRESA = :Empresa and REVENDA = :Revenda order by TABELA,NUMERADOR")},
    {"cdsLogErro", QStringLiteral("select * from GER_LOG_ERRO where USUARIO is not null")},
    {"cdsLogCadastro", QStringLiteral("select * from GER_LOG_CADASTROS where USUARIO is not null")},
    {"cdsLogItem", QStringLiteral("select * from GER_LOG_CADASTROS_ITENS where LOG_CADASTROS = :NumLog")},
    {"cdsConsultaOperacoes", QStringLiteral("select * from GER_LOG_CADASTROS where TIPO_OPERACAO is not null")},
    {"cdsLogSistema", QStringLiteral("select DTA_LOG, USUARIO, GERENTE, FUNCAO from GER_LOG_SISTEMA where DTA_LOG is not null")},
    {"cdsLogReserva", QStringLiteral("select * from VEI_HISTORICO_RESERVA where ID_HIST_RESERVA is not null")},
    {"cdsItemRevenda", QStringLiteral("select * from PEC_ITEM_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and ITEM_ESTOQUE = :ItemEstoque")},
    {"cdsPecasPedido", QStringLiteral("select * from PEC_ITEM_PEDIDO where EMPRESA = :Empresa and REVENDA = :Revenda and PEDIDO = :Pedido and ITEM_ESTOQUE = :ItemEstoque")},
    {"cdsContatosPen", QStringLiteral("select * from OFI_PECA_PENDENTE where EMPRESA = :Empresa and REVENDA = :Revenda and ITEM_ESTOQUE = :ItemEstoque")},
    {"cdsConPortaria", QStringLiteral("select * from GER_PORTARIA where EMPRESA = :EMPRESA and REVENDA = :REVENDA AND OPERACAO = :OPERACAO")},
    {"cdsConPortariaVD", QStringLiteral("select * from GER_PORTARIA where EMPRESA = :EMPRESA and REVENDA = :REVENDA AND PROPOSTA = :PROPOSTA")},
    {"cdsNota", QStringLiteral("select * from FAT_MOVIMENTO_CAPA where EMPRESA = :Empresa and REVENDA = :Revenda and NUMERO_NOTA_FISCAL = :NumeroNota and SERIE_NOTA_FISCAL = :SerieNota and TIPO_TRANSACAO = :TipoTransacao and CONTADOR = :Contador")},
    {"cdsItens", QStringLiteral("select * from FAT_MOVIMENTO_ITEM where EMPRESA = :Empresa and REVENDA = :Revenda and NUMERO_NOTA_FISCAL = :NumeroNota and SERIE_NOTA_FISCAL = :SerieNota and TIPO_TRANSACAO = :TipoTransacao and CONTADOR = :Contador")},
    {"cdsMovtoImpostos", QStringLiteral("select * from FAT_MOVIMENTO_IMPOSTOS\r\n  where EMPRESA = :Empresa \r\n  and REVENDA = :Revenda \r\n  and NUMERO_NOTA_FISCAL = :NumeroNota \r\n  and SERIE_NOTA_FISCAL = :SerieNota \r\n  and TIPO_TRANSACAO = :TipoTransacao \r\n  and CONTADOR = :Contador\r\n  and ORDEM_ITEM = :OrdemItem")},
    {"cdsRevenda", QStringLiteral("select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_PEDIDA, DEMANDA_MEDIA, QTD_CONTABIL DISPONIVEL from PEC_ITEM_REVENDA where EMPRESA = :Empresa and ITEM_ESTOQUE = :Item_Estoque order by REVENDA")},
    {"cdsDetPeca", QStringLiteral("select * from PEC_ITEM_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and ITEM_ESTOQUE = :Item_Estoque")},
    {"cdsAlternativa", QStringLiteral("select PIA.EMPRESA, PIA.ITEM_ESTOQUE, PIA.ITEM_ESTOQUE_REFERENCIADO, PIA.COD_REFERENCIA_MBB, PIE.ITEM_ESTOQUE_PUB, PIE.PRECO_PUBLICO_ATUAL PRECO, PIR.ITEM_ESTOQUE, PIR.REVENDA, PIE.PRECO_ALTERNATIVO from PEC_ITEM_ALTERNATIVO PIA, PEC_ITEM_ESTOQUE PIE, PEC_ITEM_REVENDA PIR where PIA.EMPRESA = PIE.EMPRESA and PIA.ITEM_ESTOQUE_REFERENCIADO = PIE.ITEM_ESTOQUE and PIA.EMPRESA = PIR.EMPRESA and PIA.ITEM_ESTOQUE_REFERENCIADO = PIR.ITEM_ESTOQUE and PIA.EMPRESA = :Empresa and PIA.ITEM_ESTOQUE = :Item_Estoque")},
    {"cdsKitCon", QStringLiteral("select TBR.EMPRESA, TBR.ITEM_PUBLICO, PK.KIT PK_KIT, PK.EMPRESA PK_EMPRESA, PK.ITEM_ESTOQUE PK_ITEM_ESTOQUE, PK.QUANTIDADE, IE.ITEM_ESTOQUE IE_ITEM_ESTOQUE, IE.ITEM_ESTOQUE_PUB, IE.PRECO_PUBLICO_ATUAL PRECO from PEC_ITEM_RELACAO TBR, PEC_PECAS_KIT PK, PEC_ITEM_ESTOQUE IE where PK.EMPRESA = TBR.EMPRESA and PK.ITEM_ESTOQUE = TBR.ITEM_PUBLICO and TBR.EMPRESA = IE.EMPRESA and TBR.ITEM_ESTOQUE = IE.ITEM_ESTOQUE and PK.EMPRESA = :Empresa and PK.KIT = :Kit Order By IE.ITEM_ESTOQUE_PUB")},
    {"cdsMensagemRec", QStringLiteral("select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_DESTINO = :Usuario")},
    {"cdsMensagemEnv", QStringLiteral("select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_ORIGEM = :Usuario")},
    {"cdsObjetivoDepartamento", QStringLiteral("select EMPRESA from GER_OBJETIVO_DEPARTAMENTO where EMPRESA = -1")},
    {"cdscustoRentabilidade", QStringLiteral("select EMPRESA from GER_CUSTO_RENTABILIDADE where EMPRESA = -1")},
    {"cdsCustoRentabilidadeLote", QStringLiteral("select EMPRESA from GER_CUSTO_RENTABILIDADE_LOTE where EMPRESA = -1")},
    // The field-preparation statement of the alternatives, opened at start-up.
    {"cdsAlternativa (campos)", QStringLiteral("select PIA.EMPRESA, PIA.ITEM_ESTOQUE,        PIA.ITEM_ESTOQUE_REFERENCIADO,        PIA.COD_REFERENCIA_MBB,        PIE.ITEM_ESTOQUE_PUB, PIR.REVENDA,        PIE.PRECO_PUBLICO_ATUAL PRECO,        PIE.PRECO_ALTERNATIVO   from PEC_ITEM_ESTOQUE PIE,        PEC_ITEM_ALTERNATIVO PIA  left join PEC_ITEM_REVENDA PIR ON (PIA.EMPRESA = PIR.EMPRESA AND        PIA.ITEM_ESTOQUE_REFERENCIADO = PIR.ITEM_ESTOQUE)  where PIA.EMPRESA = PIE.EMPRESA    and PIA.ITEM_ESTOQUE_REFERENCIADO = PIE.ITEM_ESTOQUE    and PIA.EMPRESA = 0    and PIA.ITEM_ESTOQUE = 0 ")},
    };
}

} // namespace sql_teste
