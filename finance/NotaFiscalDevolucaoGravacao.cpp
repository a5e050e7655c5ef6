// The writing phase of a return run: what the collection put in the holder's
// lists written to the database in a fixed order. The return rows of the
// original titles are written here; the payment rows (trade-in change spent
// on a title, the change advances paid off) and the new financial operation
// of a title posted by itself are not carried yet and refuse, failing the
// run, so no return passes as written without them.
#include "finance/InsercaoTitulo.h"
#include "finance/NotaFiscalDevolucaoColeta.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

namespace {

QString N(qint64 Valor) { return QString::number(Valor); }

TNotaFiscalDevolucao &NotaEmExecucao()
{
    if (!NotaFiscalDevolucaoAtual || !NotaFiscalDevolucaoAtual->dmIntegracaoFinanceiraServer)
        throw rtl::Exception(QStringLiteral("Devolução automática fora de uma execução de "
                                            "nota de devolução."));
    return *NotaFiscalDevolucaoAtual;
}

// A cash box, bank or origin of a title as the cross reference takes it: -1
// when empty; a text that is no whole number raises naming it.
int CodigoTitulo(const QString &Valor, const char *Nome)
{
    const QString v = Valor.trimmed();
    if (v.isEmpty())
        return -1;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw rtl::EConvertError(QStringLiteral("Valor inválido para ") + QLatin1String(Nome) +
                                 QStringLiteral(" do título: '") + Valor + QLatin1Char('\''));
    return n;
}

QString ChaveTitulo(const TTituloOrigem &t)
{
    return QStringLiteral(" where EMPRESA = ") + N(t.Empresa) + QStringLiteral(" and REVENDA = ") +
           N(t.Revenda) + QStringLiteral(" and TITULO = ") + N(t.Titulo) +
           QStringLiteral(" and DUPLICATA = ") + rtl::QuotedStr(t.Duplicata) +
           QStringLiteral(" and CLIENTE = ") + N(t.Cliente) + QStringLiteral(" and TIPO = ") +
           rtl::QuotedStr(t.Tipo);
}

QString Recusa(const QString &Descricao, const TTituloOrigem &t)
{
    return QStringLiteral("Integração financeira ainda não disponível para ") + Descricao +
           QStringLiteral(" do título ") + t.Tipo + QLatin1Char(' ') + N(t.Titulo) + QLatin1Char('-') +
           t.Duplicata + QLatin1Char('.');
}

// The title's STATUS once its return or payment is written.
void AtualizaStatus(TdmIntegracaoFinanceiraServer &m, const TTituloOrigem &t,
                    const QString &BancoDados)
{
    m.ExecutaProtegido(QStringLiteral("update FIN_TITULO set STATUS = ") +
                       rtl::QuotedStr(t.StatusDevolucao) +
                       QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + DataPSql(BancoDados, m.DataAtual) +
                       ChaveTitulo(t));
}

// The return invoice no longer owes its origin to the original invoice.
void RemoveVinculoOrigem(TdmIntegracaoFinanceiraServer &m, int Empresa, int Revenda)
{
    const auto nota = [&m](const char *Coluna) {
        return m.cdsInformacaoNota->FieldByName(QString::fromLatin1(Coluna))->AsInteger();
    };
    int operacaoOriginal = 0;
    {
        TConsultaAberta c(m.sdsAux, QStringLiteral("select OPERACAO from FAT_MOVIMENTO_CAPA where EMPRESA = ") +
                                        N(Empresa) + QStringLiteral(" and REVENDA = ") + N(Revenda) +
                                        QStringLiteral(" and FATOPERACAO = ") +
                                        N(nota("FATOPERACAO_ORIGINAL")));
        if (c.Vazia())
            return;
        operacaoOriginal = c.Campo("OPERACAO")->AsInteger();
    }
    m.ExecutaProtegido(QStringLiteral("delete from FIN_TITULO_ORIGEM where EMPRESA = ") + N(Empresa) +
                       QStringLiteral(" and REVENDA = ") + N(Revenda) +
                       QStringLiteral(" and FATOPERACAO = ") + N(nota("FATOPERACAO")) +
                       QStringLiteral(" and OPERACAO = ") + N(operacaoOriginal));
}

} // namespace

void TTituloOrigem::GravaDevolucaoTitulo(TTituloOrigem &ATituloOrigem, const QString &BancoDados,
                                         TDBXCallback *cbPfMensagem, bool PorTitulo,
                                         int OperacaoDevolucao)
{
    TNotaFiscalDevolucao &nota = NotaEmExecucao();
    TdmIntegracaoFinanceiraServer &m = *nota.dmIntegracaoFinanceiraServer;
    const TTituloOrigem &t = ATituloOrigem;
    const int usuarioSessao = nota.Aplicacao ? nota.Aplicacao->Usuario() : 0;
    const bool contabiliza = PorTitulo || t.IntegraPeloTitulo;

    // 1. The cross reference of the return.
    int referencia = -1;
    if (contabiliza) {
        try {
            int revendaReferencia = 0;
            QString textoReferencia;
            referencia = BuscaRefCruzada(t.Empresa, t.Revenda, CodigoTitulo(t.Caixa, "o caixa"),
                                         CodigoTitulo(t.Banco, "o banco"),
                                         CodigoTitulo(t.Origem, "a origem"), t.Tipo,
                                         QStringLiteral("DV"), t.TipoCobranca, revendaReferencia,
                                         textoReferencia, cbPfMensagem, true, QString());
        } catch (...) {
            m.MarcaErroExcecao(QStringLiteral("GravaDevolucaoTitulo"));
        }
        if (referencia == -1 || m.Erro) {
            m.MarcaErro();
            return;
        }
    }

    // 2. The title's next return number.
    int numero = 1;
    {
        TConsultaAberta c(m.sdsAux, QStringLiteral("select coalesce(max(NRO_DEVOLUCAO), 0) + 1 as PROXIMO"
                                                   " from FIN_DEVOLUCAO") +
                                        ChaveTitulo(t));
        numero = c.Campo("PROXIMO")->AsInteger();
    }

    // 3. The operation: the return invoice's, or a new one for a title
    // posted by itself.
    if (contabiliza && OperacaoDevolucao == -1)
        throw rtl::Exception(Recusa(QStringLiteral("a operação financeira da devolução"), t));
    const int operacao = OperacaoDevolucao;

    // 4. The return row.
    TInsercaoTitulo i(QStringLiteral("FIN_DEVOLUCAO"), BancoDados);
    i.Inteiro(QStringLiteral("EMPRESA"), t.Empresa)
        .Inteiro(QStringLiteral("REVENDA"), t.Revenda)
        .Inteiro(QStringLiteral("TITULO"), t.Titulo)
        .Texto(QStringLiteral("DUPLICATA"), t.Duplicata)
        .Inteiro(QStringLiteral("CLIENTE"), t.Cliente)
        .Texto(QStringLiteral("TIPO"), t.Tipo)
        .Inteiro(QStringLiteral("USUARIO"),
                 m.cdsInformacaoNota->FieldByName(QStringLiteral("USUARIO"))->AsInteger())
        .Inteiro(QStringLiteral("NRO_DEVOLUCAO"), numero)
        .Data(QStringLiteral("DTA_DEVOLUCAO"), m.DataDevolucao)
        .Dinheiro(QStringLiteral("VAL_DEVOLUCAO"), t.ValorDevolucao)
        .Texto(QStringLiteral("HISTORICO"),
               QStringLiteral("Nota Fiscal Devolução: ") + N(m.NotaDevolucao) + QStringLiteral("\r\n") +
                   t.HistoricoDevolucao,
               400);
    if (operacao == -1)
        i.Nulo(QStringLiteral("OPERACAO"));
    else
        i.Inteiro(QStringLiteral("OPERACAO"), operacao);
    m.ExecutaProtegido(i.Comando());

    // 5. The posting of the return; a refused one fails the run.
    if (contabiliza && !m.Erro) {
        try {
            if (!LancaContabilidade(OperacaoDevolucao == -1 ? QStringLiteral("D") : QStringLiteral("DN"),
                                    m.sdsIntegraFinanceiro->SQLConnection(), t.Empresa, t.Revenda,
                                    operacao, t.Operacao, usuarioSessao, cbPfMensagem,
                                    QStringLiteral("null"), QStringLiteral("0"), 0, t.Duplicata,
                                    referencia, N(t.Titulo))) {
                RegistraLogIntegracao(QStringLiteral("GravaDevolucaoTitulo: "),
                                      QStringLiteral("lançamento contábil recusado: ") +
                                          Recusa(QString(), t));
                m.MarcaErro();
            }
        } catch (...) {
            m.MarcaErroExcecao(QStringLiteral("GravaDevolucaoTitulo"));
        }
    }
    // 6. and 7.
    if (!m.Erro)
        AtualizaStatus(m, t, BancoDados);
    if (!m.Erro)
        RemoveVinculoOrigem(m, nota.Aplicacao ? nota.Aplicacao->Empresa() : t.Empresa,
                            nota.Aplicacao ? nota.Aplicacao->Revenda() : t.Revenda);
}

void TTituloOrigem::GravaPagamentoTitulo(TTituloOrigem &ATituloOrigem, const QString &,
                                         TDBXCallback *)
{
    NotaEmExecucao();
    throw rtl::Exception(Recusa(QStringLiteral("o pagamento com o troco"), ATituloOrigem));
}

void TTituloOrigem::QuitaAdiantamentoTroco(TTituloOrigem &ATituloOrigem, const QString &,
                                           TDBXCallback *, bool)
{
    NotaEmExecucao();
    throw rtl::Exception(Recusa(QStringLiteral("a quitação do adiantamento de troco"), ATituloOrigem));
}

void TdmIntegracaoFinanceiraServer::GravaDevolucaoAutomatica(int, int, int, int Operacao,
                                                             const QString &BancoDados, QChar,
                                                             TDBXCallback *cbPfMensagem)
{
    try {
        TNotaFiscalDevolucao &nota = NotaEmExecucao();
        TListaTitulosOrigem &troco = nota.AdiantamentosTrocoNaTroca;
        for (int i = 0; i < troco.Count(); ++i) {
            TTituloOrigem *t = troco.Items(i);
            if (t->DevolucaoAutomatica)
                t->QuitaAdiantamentoTroco(*t, BancoDados, cbPfMensagem, i == troco.Count() - 1);
        }
        TListaTitulosOrigem &faturados = nota.TitulosFatDupFinanADCR;
        for (int i = 0; i < faturados.Count(); ++i) {
            TTituloOrigem *t = faturados.Items(i);
            if (!t->DevolucaoAutomatica)
                continue;
            if (devolucao::Maior(t->ValorPagamento, 0))
                t->GravaPagamentoTitulo(*t, BancoDados, cbPfMensagem);
            if (devolucao::Maior(t->ValorDevolucao, 0))
                t->GravaDevolucaoTitulo(*t, BancoDados, cbPfMensagem, false, Operacao);
        }
        for (TListaTitulosOrigem *lista : {&nota.TitulosCartao, &nota.TitulosFormulaCusteio}) {
            const bool porTitulo = lista == &nota.TitulosFormulaCusteio;
            for (int i = 0; i < lista->Count(); ++i) {
                TTituloOrigem *t = lista->Items(i);
                if (t->DevolucaoAutomatica && t->Devolver)
                    t->GravaDevolucaoTitulo(*t, BancoDados, cbPfMensagem, porTitulo, -1);
            }
        }
        nota.GravaTitulosDiferenca(BancoDados, cbPfMensagem);
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("GravaDevolucaoAutomatica"));
    }
}
