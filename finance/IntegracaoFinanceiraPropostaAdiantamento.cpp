// The advances of a vehicle proposal given back when the vehicle invoice that
// used them is cancelled (VerificaADCR), and the payable that paid a
// proposal payment recorded on that payment (VinculaTituloPagarProposta).
// Writes go through ExecutaProtegido, so a failure fails the run and the
// caller rolls back; nothing here clears Erro.
#include "finance/ChaveTitulo.h"
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"

#include <array>
#include <memory>
#include <vector>

namespace {

using integracao::Digitos;

// The history a proposal title had before the title generation moved it to
// an invoice (" nf: <number> Nova Operacao: <operation>" appended).
QString HistoricoAntesDaNota(const QString &Historico)
{
    if (!Historico.contains(QLatin1String(" nf: ")) || !Historico.contains(QLatin1String(" Nova Operacao: ")))
        return Historico;
    return Historico.left(Historico.indexOf(QLatin1String(" nf: ")));
}

} // namespace

// A condition row of the cancelled invoice.
struct TdmIntegracaoFinanceiraServer::TCondicaoADCR
{
    int Condicao = 0;
    double Valor = 0;
};

// The advance payment a 'B' condition gave back, and its title's key.
struct TdmIntegracaoFinanceiraServer::TPagamentoADCR
{
    int Empresa = 0, Revenda = 0, Cliente = 0, Nro = 0;
    double Titulo = 0;
    QString Duplicata, Historico;
    QString Chave;  // the advance's WHERE
    int Condicao = 0;  // the 'B' condition that used it
};

bool TdmIntegracaoFinanceiraServer::VerificaADCR(TSQLConnection *cPfConexao, int iPfEmpresa, int iPfRevenda,
                                                 int iPfFatOperacao, int iPfOperacao)
{
    const TEtapa etapa(*this);
    bool resultado = true;
    // Read-only working datasets on the given connection, with the module's
    // hooks; every write runs on sdsIntegraFinanceiro.
    std::array<std::unique_ptr<TSQLDataSet>, 4> leitura;
    for (auto &ds : leitura) {
        ds = std::make_unique<TSQLDataSet>(nullptr);
        ds->BeforeOpen = [this](TDataSet *d) { sdsPadraoBeforeOpen(d); };
        ds->AfterClose = [this](TDataSet *d) { sdsPadraoAfterClose(d); };
        ds->SetGetMetadata(false);
        ds->SetSQLConnection(cPfConexao);
    }
    const int empresaSessao = Aplicacao ? Aplicacao->Empresa() : iPfEmpresa;
    const rtl::TDateTime data = Aplicacao ? Aplicacao->DataProcessamento() : DataAtual;
    const int usuario = Aplicacao ? Aplicacao->Usuario() : -1;
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("INTERBASE");
    try {
        for (const TCondicaoADCR &cond :
             CondicoesADCR(leitura[0].get(), iPfEmpresa, iPfRevenda, iPfFatOperacao)) {
            if (!CondicaoAdiantamentoProposta(leitura[1].get(), empresaSessao, cond.Condicao))
                continue;
            const int nova = GravaOperacaoFinanceira(iPfEmpresa, iPfRevenda, nullptr, data, usuario, banco);
            const QString valor = TInsercaoTitulo::TextoDinheiro(cond.Valor, QStringLiteral("VALOR"));
            TPagamentoADCR p;
            if (!PagamentoADCR(leitura[2].get(), iPfEmpresa, iPfRevenda, iPfOperacao, p))
                continue;
            p.Condicao = cond.Condicao;
            // A statement of the blocks that fails fails the run as well: the
            // caller rolls back instead of cancelling an advance left half
            // given back. After a failed block no later block runs, for this
            // condition or any later one.
            if (!ExcluiPagamentoADCR(p))
                resultado = false;
            ExcluiLiberacoesPortaria(ChaveTitulo(iPfEmpresa, iPfRevenda, p.Titulo, p.Duplicata, p.Cliente,
                                                 QStringLiteral("AD")),
                                     iPfFatOperacao);
            if (!resultado)
                continue;
            if (!ReabreAdiantamentoADCR(leitura[3].get(), p, nova, data, banco))
                resultado = false;
            if (!resultado)
                continue;
            if (!MoveLancamentoADCR(leitura[3].get(), p, valor, iPfOperacao, nova))
                resultado = false;
        }
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("VerificaADCR"));
        resultado = false;
    }
    return resultado && !etapa.Falhou();
}

// 2. Every condition row: two deposits of one amount are two advances.
std::vector<TdmIntegracaoFinanceiraServer::TCondicaoADCR>
TdmIntegracaoFinanceiraServer::CondicoesADCR(TSQLDataSet *Leitura, int Empresa, int Revenda, int FatOperacao)
{
    std::vector<TCondicaoADCR> condicoes;
    TConsultaAberta c(Leitura,
                      QStringLiteral("select CONDICAO, OPERACAO, VAL_OPERACAO_CONDICAO"
                                     " from FAT_OPERACAO_CONDICAO where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(FatOperacao) +
                          QStringLiteral(" order by CONTADOR"));
    for (Leitura->First(); !Leitura->Eof(); Leitura->Next())
        condicoes.push_back({c.Campo("CONDICAO")->AsInteger(), c.Valor("VAL_OPERACAO_CONDICAO")});
    return condicoes;
}

// 3.1. Only a condition of payment type 'B' gives an advance back.
bool TdmIntegracaoFinanceiraServer::CondicaoAdiantamentoProposta(TSQLDataSet *Leitura, int EmpresaSessao,
                                                                 int Condicao)
{
    TConsultaAberta t(Leitura, QStringLiteral("select TIPO_PAGTO from FAT_CONDICAO_PAGAMENTO where EMPRESA = ") +
                                   rtl::IntToStr(EmpresaSessao) + QStringLiteral(" and CONDICAO = ") +
                                   rtl::IntToStr(Condicao));
    return !t.Vazia() && t.Texto("TIPO_PAGTO").startsWith(QLatin1Char('B'));
}

// 3.3. The first advance payment of the invoice's operation whose advance
// the title generation moved to that operation (what a 'B' condition does),
// whatever the amount paid: a condition its advance could not cover paid
// less, the next one more. The one an earlier row gave back is under its
// new operation already. False when there is none: an advance the
// generation never found was never paid, nothing to give back, and no
// statement without a key.
bool TdmIntegracaoFinanceiraServer::PagamentoADCR(TSQLDataSet *Leitura, int Empresa, int Revenda, int Operacao,
                                                  TPagamentoADCR &p)
{
    TConsultaAberta c(Leitura,
                      QStringLiteral("select P.EMPRESA, P.REVENDA, P.TITULO, P.DUPLICATA, P.CLIENTE, P.TIPO,"
                                     " P.NRO_PAGAMENTO, T.HISTORICO from FIN_TITULO_PAGAMENTO P"
                                     " join FIN_TITULO T on T.EMPRESA = P.EMPRESA and T.REVENDA = P.REVENDA"
                                     " and T.TITULO = P.TITULO and T.DUPLICATA = P.DUPLICATA and T.TIPO = P.TIPO"
                                     " and T.CLIENTE = P.CLIENTE"
                                     " where P.EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and P.REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and P.OPERACAO = ") + rtl::IntToStr(Operacao) +
                          QStringLiteral(" and T.OPERACAO = ") + rtl::IntToStr(Operacao) +
                          QStringLiteral(" and P.TIPO = 'AD' order by P.TITULO, P.DUPLICATA, P.NRO_PAGAMENTO"));
    if (c.Vazia())
        return false;
    p.Empresa = c.Campo("EMPRESA")->AsInteger();
    p.Revenda = c.Campo("REVENDA")->AsInteger();
    p.Titulo = c.Valor("TITULO");
    p.Duplicata = c.Texto("DUPLICATA");
    p.Cliente = c.Campo("CLIENTE")->AsInteger();
    p.Nro = c.Campo("NRO_PAGAMENTO")->AsInteger();
    p.Historico = c.Campo("HISTORICO")->AsString();
    p.Chave = ChaveTitulo(p.Empresa, p.Revenda, p.Titulo, p.Duplicata, p.Cliente, QStringLiteral("AD"));
    return true;
}

// 3.4. Block 1: the payment and its receipt, both statements run.
bool TdmIntegracaoFinanceiraServer::ExcluiPagamentoADCR(const TPagamentoADCR &p)
{
    const QString pagamento = p.Chave + QStringLiteral(" and NRO_PAGAMENTO = ") + rtl::IntToStr(p.Nro);
    const bool recibo = ExecutaProtegido(QStringLiteral("delete from FIN_RECIBO") + pagamento);
    const bool pago = ExecutaProtegido(QStringLiteral("delete from FIN_TITULO_PAGAMENTO") + pagamento);
    return recibo && pago;
}

// 3.5. Block 2: the advance open again (partly paid when other payments
// remain) under the new operation, its history restored.
bool TdmIntegracaoFinanceiraServer::ReabreAdiantamentoADCR(TSQLDataSet *Leitura, const TPagamentoADCR &p,
                                                           int Nova, rtl::TDateTime Data,
                                                           const QString &BancoDados)
{
    QString status = QStringLiteral("EM");
    {
        TConsultaAberta s(Leitura,
                          QStringLiteral("select coalesce(sum(VAL_PAGAMENTO), 0) as PAGO from FIN_TITULO_PAGAMENTO") +
                              p.Chave);
        if (s.Valor("PAGO") > 0.004)
            status = QStringLiteral("PP");
    }
    return ExecutaProtegido(QStringLiteral("update FIN_TITULO set STATUS = ") + rtl::QuotedStr(status) +
                            QStringLiteral(", OPERACAO = ") + rtl::IntToStr(Nova) + QStringLiteral(", HISTORICO = ") +
                            rtl::QuotedStr(HistoricoAntesDaNota(p.Historico)) +
                            QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + DataPSql(BancoDados, Data) +
                            integracao::LimpaCondicaoUso(status, rtl::IntToStr(p.Condicao)) + p.Chave);
}

// 3.6. Block 3: the advance's accounting entries follow it. The title
// generation moved every entry of the advance's operation to the invoice,
// marking each " nf: <invoice>", whatever its amount (an advance partly used
// has its entry of the whole advance): each marked entry of the advance goes
// back, its text cut at the mark; an entry of the condition's amount goes
// back whether marked or not.
bool TdmIntegracaoFinanceiraServer::MoveLancamentoADCR(TSQLDataSet *Leitura, const TPagamentoADCR &p,
                                                       const QString &Valor, int Operacao, int Nova)
{
    bool movidos = true;
    for (const TLancamentoContabil &l :
         LeLancamentosContabeis(Leitura, p.Empresa,
                                QStringLiteral(" and REVENDA_OPERACAO = ") + rtl::IntToStr(p.Revenda) +
                                    QStringLiteral(" and DOCUMENTO = ") + Digitos(p.Titulo) +
                                    QStringLiteral(" and ORIGEM = 'T' and OPERACAO = ") + rtl::IntToStr(Operacao))) {
        const qsizetype marca = l.Complemento.indexOf(QLatin1String(" nf: "));
        if (marca < 0 && TInsercaoTitulo::TextoDinheiro(l.Valor, QStringLiteral("VALOR")) != Valor)
            continue;
        if (!MoveLancamentoContabil(p.Empresa, l, Nova, marca < 0 ? l.Complemento : l.Complemento.left(marca)))
            movidos = false;
    }
    return movidos;
}

std::vector<TdmIntegracaoFinanceiraServer::TLancamentoContabil>
TdmIntegracaoFinanceiraServer::LeLancamentosContabeis(TSQLDataSet *Leitura, int Empresa, const QString &Condicao)
{
    std::vector<TLancamentoContabil> lancamentos;
    TConsultaAberta c(Leitura, QStringLiteral("select REVENDA, ANO_MES, LANCAMENTO, HIS_COMPLEMENTAR, VAL_LANCAMENTO"
                                              " from CTB_LANCAMENTO where EMPRESA = ") +
                                   rtl::IntToStr(Empresa) + Condicao +
                                   QStringLiteral(" order by ANO_MES, LANCAMENTO"));
    for (Leitura->First(); !Leitura->Eof(); Leitura->Next())
        lancamentos.push_back({c.Campo("REVENDA")->AsInteger(), c.Campo("ANO_MES")->AsInteger(),
                               c.Campo("LANCAMENTO")->AsInteger(), c.Campo("HIS_COMPLEMENTAR")->AsString(),
                               c.Valor("VAL_LANCAMENTO")});
    return lancamentos;
}

bool TdmIntegracaoFinanceiraServer::MoveLancamentoContabil(int Empresa, const TLancamentoContabil &l, int Operacao,
                                                           const QString &Complemento)
{
    return ExecutaProtegido(QStringLiteral("update CTB_LANCAMENTO set OPERACAO = ") + rtl::IntToStr(Operacao) +
                            QStringLiteral(", HIS_COMPLEMENTAR = ") + rtl::QuotedStr(Complemento) +
                            QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(Empresa) +
                            QStringLiteral(" and REVENDA = ") + rtl::IntToStr(l.Revenda) +
                            QStringLiteral(" and ANO_MES = ") + rtl::IntToStr(l.AnoMes) +
                            QStringLiteral(" and LANCAMENTO = ") + rtl::IntToStr(l.Lancamento));
}

void TdmIntegracaoFinanceiraServer::VinculaTituloPagarProposta(int Empresa, int Revenda)
{
    try {
        const auto nota = [this](const char *c) { return cdsInformacaoNota->FieldByName(QString::fromLatin1(c)); };
        if (nota("VEIPAGTO_NUMERO_PAGAMENTO")->IsNull())
            return;
        const QString pagamento =
            QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(nota("VEIPAGTO_EMPRESA")->AsInteger()) +
            QStringLiteral(" and REVENDA = ") + rtl::IntToStr(nota("VEIPAGTO_REVENDA")->AsInteger()) +
            QStringLiteral(" and PROPOSTA = ") + rtl::IntToStr(nota("VEIPAGTO_PROPOSTA")->AsInteger()) +
            QStringLiteral(" and NEGOCIACAO = ") + rtl::IntToStr(nota("VEIPAGTO_NEGOCIACAO")->AsInteger()) +
            QStringLiteral(" and NUMERO_PAGAMENTO = ") + rtl::IntToStr(nota("VEIPAGTO_NUMERO_PAGAMENTO")->AsInteger());
        {
            // A payment already paid by a payable keeps it.
            TConsultaAberta c(sdsAuxiliar,
                              QStringLiteral("select count(*) as QTDE from VEI_PAGAMENTO") + pagamento +
                                  QStringLiteral(" and USADO_CP_EMPRESA is null and USADO_CP_REVENDA is null"
                                                 " and USADO_CP_TITULO is null and USADO_CP_DUPLICATA is null"
                                                 " and USADO_CP_CLIENTE is null and USADO_CP_TIPO is null"));
            if (c.Valor("QTDE") <= 0)
                return;
        }
        const int pagador = nota("CLIENTE_FATURAMENTO")->IsNull() ? nota("CLIENTE")->AsInteger()
                                                                  : nota("CLIENTE_FATURAMENTO")->AsInteger();
        QString valores;
        {
            TConsultaAberta t(sdsAuxiliar,
                              QStringLiteral("select TITULO, DUPLICATA, CLIENTE, TIPO from FIN_TITULO where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                  QStringLiteral(" and CLIENTE = ") + rtl::IntToStr(pagador) + QStringLiteral(" and TITULO = ") +
                                  Digitos(nota("NUMERO_NOTA_FISCAL")->AsFloat()) +
                                  QStringLiteral(" and TIPO = 'CP' order by DUPLICATA"));
            if (t.Vazia())
                return;
            valores = QStringLiteral("USADO_CP_EMPRESA = ") + rtl::IntToStr(Empresa) + QStringLiteral(", USADO_CP_REVENDA = ") +
                      rtl::IntToStr(Revenda) + QStringLiteral(", USADO_CP_TITULO = ") + Digitos(t.Valor("TITULO")) +
                      QStringLiteral(", USADO_CP_DUPLICATA = ") + rtl::QuotedStr(t.Texto("DUPLICATA")) +
                      QStringLiteral(", USADO_CP_CLIENTE = ") + rtl::IntToStr(t.Campo("CLIENTE")->AsInteger()) +
                      QStringLiteral(", USADO_CP_TIPO = ") + rtl::QuotedStr(t.Texto("TIPO"));
        }
        ExecutaProtegido(QStringLiteral("update VEI_PAGAMENTO set ") + valores + pagamento);
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("VinculaTituloPagarProposta"));
    }
}
