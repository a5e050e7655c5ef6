// Workshop parts of the general server module: a requested part copied into
// the service order (OFI_PECA_OS) with its stock reserved, the dual-taxation
// balances (QTDE_SALDO of PEC_PECA_DUAS_TRIBUTACOES) kept in step when OS
// parts are returned or deleted and when quote parts are allocated or
// released, and three tests of the workshop: open attendances without OS, the
// Scania closing by request and a vehicle's open internal OS. TdmGeral
// forwards its wrappers here.
//
// Values go into the statements as literals: texts through rtl::QuotedStr,
// numbers written with a point by settings of our own (the session's format
// settings, with their decimal comma, are never changed).
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsDataSetJSON.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

#include <QDir>

#include <cmath>

namespace {

bool Bitributacao()
{
    // With no application object the answer is false, so the balance updates below are skipped and
    // the OS-part routines report success without touching PEC_PECA_DUAS_TRIBUTACOES.
    return Aplicacao && Aplicacao->Bitributacao();
}

// The trace of the dual-taxation balances, in the configured log folder.
// GravaLog never raises: the trace can neither stop nor hold up an update.
void GravaLogBitributacao(const QString &Titulo, const QString &Texto)
{
    GravaLog(QDir(PastaLog()).filePath(QStringLiteral("LogProcessoBitributacao.txt")), Titulo, Texto);
}

// What the operations that answer False on an exception leave in the text log.
void GravaLogFalha(const char *Operacao, const std::exception_ptr &e)
{
    // The text log line is the operation name followed by ": " and the exception message, for
    // example "DevolveItemOS: " and then the error text.
    GravaLog(QDir(PastaLog()).filePath(QStringLiteral("Log.txt")),
             QLatin1String(Operacao) + QStringLiteral(": "), MensagemExcecao(e));
}

// Built once, on the first call, as a function-local static copied from the Brazilian settings
// with only the two separators swapped. The shared session settings keep their decimal comma.
const rtl::FormatSettings &ConfiguracaoPonto()
{
    static const rtl::FormatSettings fs = [] {
        rtl::FormatSettings f = rtl::FormatSettings::Brazilian();
        f.DecimalSeparator = u'.';
        f.ThousandSeparator = u',';
        return f;
    }();
    return fs;
}

// A quantity or value as an SQL number. NaN or infinity would write a word
// into the statement.
void ExigeNumero(double valor)
{
    // The EConvertError is raised before any statement text exists. A part insert or balance
    // update given such a value therefore sends nothing to the database.
    if (!std::isfinite(valor))
        throw rtl::EConvertError(
            QStringLiteral("'%1' não é um número válido para o comando SQL").arg(valor));
}

// Free-form number with a point, for example 12.5 is written 12.5, so it can sit unquoted in the
// statement.
QString NumeroSQL(double valor)
{
    ExigeNumero(valor);
    return rtl::FloatToStr(valor, ConfiguracaoPonto());
}

// Always two decimals with a point and a leading zero, for example 3 becomes 3.00 and 0.5 becomes
// 0.50. This is the form written into the QTDE_SALDO update and its trace.
QString QuantidadeSaldoSQL(double valor)
{
    ExigeNumero(valor);
    return rtl::FormatFloat(QStringLiteral("#########0.00"), valor, ConfiguracaoPonto());
}

// An integer column: its digits, or null.
QString InteiroOuNulo(TField *f)
{
    // Used for VENDEDOR, so an attendance without a seller goes in as SQL null rather than 0.
    return f->IsNull() ? QStringLiteral("null") : QString::number(f->AsInteger());
}

} // namespace

// ---------------------------------------------------------------------------
// Pending part into the service order
// ---------------------------------------------------------------------------
bool TdmGeralServer::GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                                         int Nro_Lancamento, int Nro_OS, TDBXCallback *cbPfMensagem)
{
    // Reads the requested part together with its request, which supplies TIPO_SERVICO, and its
    // attendance, which supplies VENDEDOR. Only the first row read feeds the insert.
    auto sds = ConsultaPropria();
    TConsultaAberta peca(
        sds.get(),
        rtl::Preenche(QStringLiteral(
                          "select PS.KIT, PS.ITEM_ESTOQUE, PS.QUANTIDADE, PS.VAL_DESCONTO, PS.PER_DESCONTO, "
                          "PS.VAL_UNITARIO, PS.TIPO_DESCONTO, PS.INDTOT, S.TIPO_SERVICO, A.VENDEDOR "
                          "from OFI_PECA_SOLICITADA PS "
                          "join OFI_SOLICITACAO S on (S.EMPRESA = PS.EMPRESA and S.REVENDA = PS.REVENDA "
                          "and S.CONTATO = PS.CONTATO and S.NRO_SOLICITACAO = PS.NRO_SOLICITACAO) "
                          "join OFI_ATENDIMENTO A on (A.EMPRESA = PS.EMPRESA and A.REVENDA = PS.REVENDA "
                          "and A.CONTATO = PS.CONTATO) "
                          "where PS.EMPRESA = %1 and PS.REVENDA = %2 and PS.CONTATO = %3 "
                          "and PS.NRO_SOLICITACAO = %4 and PS.NRO_LANCAMENTO = %5"),
                      Empresa, Revenda, Contato, Nro_Solicitacao, Nro_Lancamento));
    // No matching requested part: nothing is inserted and no stock is moved.
    if (peca.Vazia())
        return false;

    // A kit code below 1, 0 included, goes into KIT as Null.
    const int kit = peca.Campo("KIT")->AsInteger();
    const int item = peca.Campo("ITEM_ESTOQUE")->AsInteger();
    const double quantidade = peca.Valor("QUANTIDADE");
    // A null INDTOT is written as 1.
    const int indTot = peca.Campo("INDTOT")->IsNull() ? 1 : peca.Campo("INDTOT")->AsInteger();
    // The twenty values follow the insert's column list in order. The first nine run from EMPRESA
    // to ITEM_ESTOQUE, and NRO_LANCAMENTO is the next number BuscaProximoNumero gives for this OS
    // in OFI_PECA_OS. The other eleven run from VENDEDOR to INDTOT, with TIPO_LANCAMENTO 1,
    // TIPO_ATENDIMENTO '1' and SITUACAO 'A' fixed. The multi-argument arg substitutes every
    // placeholder in one pass, so a quoted text containing "%2" is not substituted again.
    const QString valores =
        rtl::Preenche(QStringLiteral("%1, %2, %3, %4, %5, %6, %7, %8, %9, "),
                      Empresa, Revenda, Nro_OS,
                      BuscaProximoNumero(Empresa, Revenda, QStringLiteral("OFI_PECA_OS"), QString::number(Nro_OS), cbPfMensagem, 1),
                      Contato, Nro_Solicitacao, Nro_Lancamento,
                      kit < 1 ? QStringLiteral("Null") : QString::number(kit), item)
        + QStringLiteral("%1, %2, %3, %4, %5, %6, 1, '1', 'A', %7, %8")
              .arg(InteiroOuNulo(peca.Campo("VENDEDOR")), rtl::QuotedStr(peca.Texto("TIPO_SERVICO")),
                   NumeroSQL(quantidade), NumeroSQL(peca.Valor("VAL_DESCONTO")),
                   NumeroSQL(peca.Valor("PER_DESCONTO")), NumeroSQL(peca.Valor("VAL_UNITARIO")),
                   rtl::QuotedStr(peca.Texto("TIPO_DESCONTO")), QString::number(indTot));

    // The insert runs on a dataset of its own, so the select above stays open while it executes.
    auto dml = ConsultaPropria();
    dml->SetCommandText(
        QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, "
                       "NRO_SOLICITACAO, NRO_LANCAMENTO_SOL, KIT, ITEM_ESTOQUE, VENDEDOR, "
                       "TIPO_SERVICO, QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, "
                       "TIPO_LANCAMENTO, TIPO_ATENDIMENTO, SITUACAO, TIPO_DESCONTO, INDTOT) "
                       "values (")
        + valores + QLatin1Char(')'));
    dml->ExecSQL();

    // The stock move of the same item and quantity runs only after the insert has returned, on the
    // connection of the select dataset. Only an answer of -1 makes the result false.
    return MovimentaItem(sds->SQLConnection(), Empresa, Revenda, item, QStringLiteral("ORCADA"),
                         QStringLiteral("OFICINA"), quantidade, true)
           != -1;
}

// ---------------------------------------------------------------------------
// Links of OS parts to entry-invoice items and their balances
// ---------------------------------------------------------------------------
std::unique_ptr<TClientDataSet> TdmGeralServer::RetornaVinculosPecaOSMaisTrib(
    int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
    // Company, dealer and contact always filter. A request or launch number of 0 or less adds no
    // condition, so NroSolicitacao 3 with NroLancamento 0 reads every launch of request 3.
    QString filtro = rtl::Preenche(QStringLiteral("P.EMPRESA = %1 and P.REVENDA = %2 and P.CONTATO = %3"),
                                   Empresa, Revenda, Contato);
    if (NroSolicitacao > 0)
        filtro += QStringLiteral(" and P.NRO_SOLICITACAO = %1").arg(NroSolicitacao);
    if (NroLancamento > 0)
        filtro += QStringLiteral(" and P.NRO_LANCAMENTO = %1").arg(NroLancamento);

    // The link table is left-joined but the balance table is inner-joined on the link's columns. A
    // part with no link has null link columns, matches no balance row and drops out, so only
    // linked parts come back. QUANTIDADE is the part quantity less what was already returned, for
    // example 5 with 2 returned gives 3.
    auto sds = ConsultaPropria();
    TConsultaAberta consulta(
        sds.get(),
        QStringLiteral(
            "select M.EMPRESA_NOTA_FISCAL_E, M.REVENDA_NOTA_FISCAL_E, M.NUMERO_NOTA_FISCAL_E, "
            "M.SERIE_NOTA_FISCAL_E, M.TIPO_TRANSACAO_E, M.CONTADOR_E, M.ORDEM_ITEM_NF_E, "
            "P.ITEM_ESTOQUE, P.QUANTIDADE - coalesce(P.QTD_DEVOLVIDA, 0) as QUANTIDADE "
            "from OFI_PECA_OS P "
            "left join OFI_PECA_OS_MAISTRIB M on (M.EMPRESA = P.EMPRESA and M.REVENDA = P.REVENDA "
            "and M.NRO_OS = P.NRO_OS and M.NRO_LANCAMENTO = P.NRO_LANCAMENTO "
            "and M.CONTATO = P.CONTATO and M.NRO_SOLICITACAO = P.NRO_SOLICITACAO) "
            "join PEC_PECA_DUAS_TRIBUTACOES D on (D.EMPRESA = M.EMPRESA_NOTA_FISCAL_E "
            "and D.REVENDA = M.REVENDA_NOTA_FISCAL_E and D.NUMERO_NOTA_FISCAL = M.NUMERO_NOTA_FISCAL_E "
            "and D.SERIE_NOTA_FISCAL = M.SERIE_NOTA_FISCAL_E and D.TIPO_TRANSACAO = M.TIPO_TRANSACAO_E "
            "and D.CONTADOR = M.CONTADOR_E and D.ITEM_ESTOQUE = P.ITEM_ESTOQUE "
            "and D.ORDEM_ITEM_NF = M.ORDEM_ITEM_NF_E) "
            "where ")
            + filtro
            + QStringLiteral(" order by P.NRO_OS, P.NRO_LANCAMENTO, M.ORDEM_ITEM_NF_E"));
    // The rows are copied into a client dataset so they outlive sds, which is released on return.
    // A failed copy raises instead of answering an empty set.
    std::unique_ptr<TClientDataSet> vinculos;
    if (!CopiaDataSet(vinculos, sds.get()))
        throw rtl::Exception(QStringLiteral("Não foi possível copiar os vínculos da peça da O.S."));
    return vinculos;
}

void TdmGeralServer::ExcluiPecaOSMaisTrib(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                          int NroLancamento)
{
    // The request number always filters, even when 0. The launch number filters only when
    // positive, so 0 deletes the links of every launch of that request.
    QString comando = rtl::Preenche(QStringLiteral("delete from OFI_PECA_OS_MAISTRIB where EMPRESA = %1 and "
                                                   "REVENDA = %2 and CONTATO = %3 and NRO_SOLICITACAO = %4"),
                                    Empresa, Revenda, Contato, NroSolicitacao);
    if (NroLancamento > 0)
        comando += QStringLiteral(" and NRO_LANCAMENTO = %1").arg(NroLancamento);
    auto dml = ConsultaPropria();
    dml->SetCommandText(comando);
    dml->ExecSQL();
}

// Does nothing unless dual taxation is on. Sinal goes verbatim between QTDE_SALDO and the amount.
// With "-" and 2 the statement reads "QTDE_SALDO = QTDE_SALDO - 2.00". The text columns, series
// and transaction type, are quoted; the rest are written as digits.
void TdmGeralServer::AtualizaSaldoDuasTributacoes(const QString &Sinal, const QString &Titulo,
                                                  int Empresa, int Revenda, int NumeroNotaFiscal,
                                                  const QString &SerieNotaFiscal,
                                                  const QString &TipoTransacao, int Contador,
                                                  int ItemEstoque, int OrdemItemNf, double Quantidade)
{
    if (!Bitributacao())
        return;
    const QString comando =
        rtl::Preenche(QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = QTDE_SALDO %1 %2 "
                                     "where EMPRESA = %3 and REVENDA = %4 and NUMERO_NOTA_FISCAL = %5 "
                                     "and SERIE_NOTA_FISCAL = %6 and TIPO_TRANSACAO = %7 and CONTADOR = %8 "
                                     "and ITEM_ESTOQUE = %9 and ORDEM_ITEM_NF = %10"),
                      Sinal, QuantidadeSaldoSQL(Quantidade), QString::number(Empresa), QString::number(Revenda),
                      QString::number(NumeroNotaFiscal), rtl::QuotedStr(SerieNotaFiscal),
                      rtl::QuotedStr(TipoTransacao), QString::number(Contador), QString::number(ItemEstoque),
                      OrdemItemNf);
    // The statement is traced before it executes, so the trace holds it even when the execution
    // then fails.
    GravaLogBitributacao(Titulo, comando);
    auto dml = ConsultaPropria();
    dml->SetCommandText(comando);
    dml->ExecSQL();
}

void TdmGeralServer::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda,
                                                          int NumeroNotaFiscal,
                                                          const QString &SerieNotaFiscal,
                                                          const QString &TipoTransacao, int Contador,
                                                          int ItemEstoque, int OrdemItemNf,
                                                          double quantidadeDevolvida)
{
    // Adds the quantity back to the balance of one invoice item, as when a part is returned or
    // released.
    AtualizaSaldoDuasTributacoes(QStringLiteral("+"),
                                 QStringLiteral("SQL TdmGeralServer.SomaQuantidadePecPecaDuasTributacoes  "),
                                 Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao,
                                 Contador, ItemEstoque, OrdemItemNf, quantidadeDevolvida);
}

void TdmGeralServer::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda,
                                                             int NumeroNotaFiscal,
                                                             const QString &SerieNotaFiscal,
                                                             const QString &TipoTransacao,
                                                             int Contador, int ItemEstoque,
                                                             int OrdemItemNf,
                                                             double quantidadeUtilizada)
{
    // Takes the quantity out of the balance of one invoice item, as when a part is used or
    // allocated.
    AtualizaSaldoDuasTributacoes(QStringLiteral("-"),
                                 QStringLiteral("SQL TdmGeralServer.SubtraiQuantidadePecPecaDuasTributacoes  "),
                                 Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao,
                                 Contador, ItemEstoque, OrdemItemNf, quantidadeUtilizada);
}

// Reads the link columns of the row the cursor stands on and adds Quantidade to that invoice
// item's balance. The caller must position Vinculos on a row first.
void TdmGeralServer::DevolveVinculoAtual(TClientDataSet &Vinculos, double Quantidade)
{
    auto campo = [&Vinculos](const char *nome) { return Vinculos.FieldByName(QLatin1String(nome)); };
    SomaQuantidadePecPecaDuasTributacoes(
        campo("EMPRESA_NOTA_FISCAL_E")->AsInteger(), campo("REVENDA_NOTA_FISCAL_E")->AsInteger(),
        campo("NUMERO_NOTA_FISCAL_E")->AsInteger(), campo("SERIE_NOTA_FISCAL_E")->AsString(),
        campo("TIPO_TRANSACAO_E")->AsString(), campo("CONTADOR_E")->AsInteger(),
        campo("ITEM_ESTOQUE")->AsInteger(), campo("ORDEM_ITEM_NF_E")->AsInteger(), Quantidade);
}

// Only the first link row, in order of OS, launch and invoice item order, receives the returned
// quantity, whole. Returning 3 of a part linked to two invoice items adds 3.00 to the first item's
// balance. Returns true when dual taxation is off or no link exists, and false only after logging
// an exception.
bool TdmGeralServer::DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                   int NroLancamento, double Quantidade)
{
    if (!Bitributacao())
        return true;
    try {
        auto vinculos = RetornaVinculosPecaOSMaisTrib(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
        // The cursor is put on the first row before the emptiness test, so DevolveVinculoAtual
        // always reads that row.
        vinculos->First();
        if (!vinculos->IsEmpty())
            DevolveVinculoAtual(*vinculos, Quantidade);
        return true;
    } catch (...) {
        GravaLogFalha("DevolveItemOS", std::current_exception());
        return false;
    }
}

// Each link gets back its net quantity, for example 5 issued with 2 returned adds 3.00, and the
// link rows are then deleted. The loop walks the copied client dataset, so deleting the table rows
// inside it does not disturb the iteration. The delete repeats on later rows with the same filter
// and finds nothing more to remove.
bool TdmGeralServer::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                    int NroLancamento)
{
    if (!Bitributacao())
        return true;
    try {
        auto vinculos = RetornaVinculosPecaOSMaisTrib(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
        for (vinculos->First(); !vinculos->Eof(); vinculos->Next()) {
            DevolveVinculoAtual(*vinculos, vinculos->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat());
            ExcluiPecaOSMaisTrib(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
        }
        return true;
    } catch (...) {
        GravaLogFalha("ExclusaoItemOS", std::current_exception());
        return false;
    }
}

// Moves a quote part's allocated quantity out of, or back into, the balance of the invoice item
// linked in OFI_ORCAMENTO_MAISTRIB. TipoOperacao "S" subtracts and any other value adds. The
// dual-taxation switch is checked inside the update, so with it off nothing runs and the answer is
// still true.
bool TdmGeralServer::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato,
                                                          int NroOrcamento, int NroSolicitacao,
                                                          int NroLancamento, int ItemEstoque,
                                                          const QString &TipoOperacao)
{
    try {
        auto sds = ConsultaPropria();
        TConsultaAberta consulta(
            sds.get(),
            rtl::Preenche(QStringLiteral(
                              "select PS.QTD_ALOCADA, M.EMPRESA_NOTA_FISCAL_E, M.REVENDA_NOTA_FISCAL_E, "
                              "M.NUMERO_NOTA_FISCAL_E, M.SERIE_NOTA_FISCAL_E, M.TIPO_TRANSACAO_E, M.CONTADOR_E, "
                              "M.ORDEM_ITEM_NF_E from OFI_PECA_SOLICITADA PS "
                              "join OFI_ORCAMENTO_MAISTRIB M on (M.EMPRESA = PS.EMPRESA and M.REVENDA = PS.REVENDA "
                              "and M.CONTATO = PS.CONTATO and M.NRO_SOLICITACAO = PS.NRO_SOLICITACAO "
                              "and M.NRO_LANCAMENTO = PS.NRO_LANCAMENTO and M.ITEM_ESTOQUE = PS.ITEM_ESTOQUE) "
                              "where PS.EMPRESA = %1 and PS.REVENDA = %2 and PS.CONTATO = %3 "
                              "and M.NRO_ORCAMENTO = %4 and PS.NRO_SOLICITACAO = %5 and PS.NRO_LANCAMENTO = %6 "
                              "and PS.ITEM_ESTOQUE = %7"),
                          Empresa, Revenda, Contato, NroOrcamento, NroSolicitacao, NroLancamento, ItemEstoque));
        // A part with no quote link answers true without any update.
        if (consulta.Vazia())
            return true;
        // Whole units only: 2.5 allocated moves 2.
        const double alocada = std::trunc(consulta.Valor("QTD_ALOCADA"));
        // Only the first row is used; the item code comes from the caller, not from the query.
        const int empresaNF = consulta.Campo("EMPRESA_NOTA_FISCAL_E")->AsInteger();
        const int revendaNF = consulta.Campo("REVENDA_NOTA_FISCAL_E")->AsInteger();
        const int numeroNF = consulta.Campo("NUMERO_NOTA_FISCAL_E")->AsInteger();
        const QString serieNF = consulta.Campo("SERIE_NOTA_FISCAL_E")->AsString();
        const QString tipoNF = consulta.Campo("TIPO_TRANSACAO_E")->AsString();
        const int contadorNF = consulta.Campo("CONTADOR_E")->AsInteger();
        const int ordemNF = consulta.Campo("ORDEM_ITEM_NF_E")->AsInteger();
        // The comparison is exact and case-sensitive: "s" adds.
        if (TipoOperacao == QLatin1String("S"))
            SubtraiQuantidadePecPecaDuasTributacoes(empresaNF, revendaNF, numeroNF, serieNF, tipoNF,
                                                    contadorNF, ItemEstoque, ordemNF, alocada);
        else
            SomaQuantidadePecPecaDuasTributacoes(empresaNF, revendaNF, numeroNF, serieNF, tipoNF,
                                                 contadorNF, ItemEstoque, ordemNF, alocada);
        return true;
    } catch (...) {
        // The failure is written to the dual-taxation trace rather than the general text log, and
        // the answer is false.
        GravaLogBitributacao(QStringLiteral("Erro na Adicao ou Subtração na PEC_PECA_DUAS_TRIBUTACOES:"),
                             MensagemExcecao(std::current_exception()));
        return false;
    }
}

// ---------------------------------------------------------------------------
// Workshop tests
// ---------------------------------------------------------------------------
bool TdmGeralServer::PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor,
                                             const QString &Tipo, QString &contatos, int Cliente)
{
    // Counts attendances of the given origin and seller in situation 0 or 1. The customer filter
    // is added only for a positive code.
    QString comando =
        rtl::Preenche(QStringLiteral("select A.CONTATO from OFI_ATENDIMENTO A where A.EMPRESA = %1 and A.REVENDA = %2 "
                                     "and A.ORIGEM = %3 and A.SITUACAO in (0, 1) and A.VENDEDOR = %4"),
                      Empresa, Revenda, rtl::QuotedStr(Tipo), Vendedor);
    if (Cliente > 0)
        comando += QStringLiteral(" and A.CLIENTE_EMISSAO_NF = %1").arg(Cliente);
    // Without an application object, date 0 and an empty database name are passed to DataPSql.
    const rtl::TDateTime processamento = Aplicacao ? Aplicacao->DataProcessamento() : 0;
    // Keeps attendances whose DTA_VALIDADE is earlier than the processing date and that have no
    // service order for their contact. They come in ascending contact order.
    comando += QStringLiteral(" and A.DTA_VALIDADE < %1 and not exists (select 1 from OFI_ORDEM_SERVICO O "
                              "where O.EMPRESA = A.EMPRESA and O.REVENDA = A.REVENDA and O.CONTATO = A.CONTATO) "
                              "order by A.CONTATO")
                   .arg(DataPSql(Aplicacao ? Aplicacao->BancoDados() : QString(), processamento));

    auto sds = ConsultaPropria();
    TConsultaAberta consulta(sds.get(), comando);
    bool achou = false;
    // Each contact is appended with ", " to whatever the caller already had in contatos. Contacts
    // 12 and 15 add "12, 15, " before RemoveVirgulasExtremas runs over the whole text. The answer
    // is true when at least one row was read.
    for (sds->First(); !sds->Eof(); sds->Next()) {
        contatos += consulta.Texto("CONTATO") + QStringLiteral(", ");
        achou = true;
    }
    contatos = RemoveVirgulasExtremas(contatos);
    return achou;
}

bool TdmGeralServer::EncerrarOSPorSolicitacaoScania()
{
    // Any brand other than "SCA", or no application object, answers false without reading the
    // database.
    if (!Aplicacao || Aplicacao->Marca() != QLatin1String("SCA"))
        return false;
    try {
        bool encerra = false;
        auto sds = ConsultaPropria();
        LePrimeiraLinha(sds.get(),
                        rtl::Preenche(QStringLiteral("select ENCERRAR_OS_POR_SOLICITACAO from OFI_PARAMETRO "
                                                     "where EMPRESA = %1 and REVENDA = %2"),
                                      Aplicacao->Empresa(), Aplicacao->Revenda()),
                        [&encerra](TSQLDataSet *s) {
                            // Read for the session's company and dealer. Only a first row whose
                            // value trims to "S" answers true; no row, or any other value, leaves
                            // false.
                            encerra = s->FieldByName(QStringLiteral("ENCERRAR_OS_POR_SOLICITACAO"))
                                          ->AsString()
                                          .trimmed()
                                      == QLatin1String("S");
                        });
        return encerra;
    } catch (...) {
        GravaLogFalha("EncerrarOSPorSolicitacaoScania", std::current_exception());
        return false;
    }
}

bool TdmGeralServer::VeiculoPossuiOSInternaAberta(const QString &psTipoTransacao,
                                                  const QString &psChassi, QString &sPfMsge)
{
    // The message is cleared first, so every false answer leaves it empty.
    sPfMsge.clear();
    // A blank transaction type or chassis answers false without any query.
    if (psTipoTransacao.trimmed().isEmpty() || psChassi.trimmed().isEmpty())
        return false;
    try {
        auto sds = ConsultaPropria();
        bool bloqueia = false;
        // A null flag reads as 'N', and a transaction type with no row leaves bloqueia false.
        // Either way the open orders are not looked for.
        LePrimeiraLinha(sds.get(),
                        QStringLiteral("select coalesce(BLOQUEAR_TRAN_OS_INT_ABERTA, 'N') as BLOQUEIA "
                                       "from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = %1")
                            .arg(rtl::QuotedStr(psTipoTransacao)),
                        [&bloqueia](TSQLDataSet *s) {
                            bloqueia = s->FieldByName(QStringLiteral("BLOQUEIA"))->AsString().trimmed()
                                       == QLatin1String("S");
                        });
        if (!bloqueia)
            return false;

        // Looks for orders of this chassis in situation '0' or '1' whose internal-service code is
        // '1' or '8', across all companies and dealers.
        TConsultaAberta consulta(
            sds.get(),
            QStringLiteral("select O.EMPRESA, O.REVENDA, O.NRO_OS from OFI_ORDEM_SERVICO O "
                           "join OFI_ATENDIMENTO A on (A.EMPRESA = O.EMPRESA and A.REVENDA = O.REVENDA "
                           "and A.CONTATO = O.CONTATO) "
                           "where A.CHASSI = %1 and O.SITUACAO_OS in ('0', '1') "
                           "and O.SERVICO_INTERNO in ('1', '8') "
                           "order by O.EMPRESA, O.REVENDA, O.NRO_OS")
                .arg(rtl::QuotedStr(psChassi)));
        if (consulta.Vazia())
            return false;
        // The message opens with two carriage returns and a header. Each order adds a line such as
        // "\r1.2 | 345" for company 1, dealer 2 and OS 345.
        QString mensagem = QStringLiteral("\r\rEmp.Rev. | O.S.");
        for (sds->First(); !sds->Eof(); sds->Next())
            mensagem += QStringLiteral("\r%1.%2 | %3")
                            .arg(consulta.Texto("EMPRESA"), consulta.Texto("REVENDA"), consulta.Texto("NRO_OS"));
        sPfMsge = mensagem;
        return true;
    } catch (...) {
        GravaLogFalha("VeiculoPossuiOSInternaAberta", std::current_exception());
        sPfMsge.clear();
        return false;
    }
}
