// Advances: the payment of an advance the client holds by an invoice's
// condition, the new advance an invoice writes, the open balance of an
// advance and the search for another one that covers the rest, the one
// builder of the payment rows (FIN_TITULO_PAGAMENTO) and the business-day
// shift of the receivables' due dates. Failures go through MarcaErro: nothing
// is raised to the title generation.
#include "finance/ChaveTitulo.h"
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsArredondamento.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/data/ColunasFirebird.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {

using integracao::Digitos;
using integracao::MesmoValor;

// Turns a nullable integer field into an optional: a NULL field gives an empty optional, which the
// payment row later writes as the literal null rather than 0.
std::optional<int> InteiroOuNada(const TField *Campo)
{
    if (Campo->IsNull())
        return std::nullopt;
    return Campo->AsInteger();
}

} // namespace

// ---- the payment row ---------------------------------------------------------------

TInsercaoTitulo TdmIntegracaoFinanceiraServer::MontaInsercaoPagamento(const TPagamentoTitulo &p,
                                                                      const QString &BancoDados)
{
    // Builds the FIN_TITULO_PAGAMENTO row from the TPagamentoTitulo alone, in a fixed column
    // order. DTA_PAGAMENTO and DTA_CONTABIL both take p.Data, and optional members become NULL.
    // The cross-reference placeholders are left off here. A caller that needs them calls
    // ComIntegracao on the returned builder and then fills or removes them.
    TInsercaoTitulo ins(QStringLiteral("FIN_TITULO_PAGAMENTO"), BancoDados);
    ins.Inteiro(QStringLiteral("EMPRESA"), p.Empresa)
        .Inteiro(QStringLiteral("REVENDA"), p.Revenda)
        .Texto(QStringLiteral("TIPO"), p.Tipo)
        .Numero(QStringLiteral("TITULO"), p.Titulo)
        .Texto(QStringLiteral("DUPLICATA"), p.Duplicata)
        .Inteiro(QStringLiteral("CLIENTE"), p.Cliente)
        .Inteiro(QStringLiteral("NRO_PAGAMENTO"), p.NroPagamento)
        .Texto(QStringLiteral("TIPO_COBRANCA"), p.TipoCobranca);
    // An empty Departamento, for example from a NULL DEPARTAMENTO on the invoice, writes NULL and
    // never 0.
    if (p.Departamento)
        ins.Inteiro(QStringLiteral("DEPARTAMENTO"), *p.Departamento);
    else
        ins.Nulo(QStringLiteral("DEPARTAMENTO"));
    ins.Data(QStringLiteral("DTA_PAGAMENTO"), p.Data)
        .Data(QStringLiteral("DTA_CONTABIL"), p.Data)
        .Dinheiro(QStringLiteral("VAL_PAGAMENTO"), p.Valor);
    // These seven amount columns are always written as 0.00, so a payment row carries only
    // VAL_PAGAMENTO as a real amount.
    for (const char *coluna : {"VAL_ACRESCIMO", "VAL_DESCONTO", "VAL_MULTA", "VAL_HOLD_BACK",
                               "VAL_CONTRIBUICAO", "VAL_FLOOR_PLAN", "VAL_BONUS"})
        ins.Dinheiro(QString::fromLatin1(coluna), 0);
    ins.Inteiro(QStringLiteral("REVENDA_PAGAMENTO"), p.RevendaPagamento);
    if (p.Operacao)
        ins.Inteiro(QStringLiteral("OPERACAO"), *p.Operacao);
    else
        ins.Nulo(QStringLiteral("OPERACAO"));
    if (p.Usuario)
        ins.Inteiro(QStringLiteral("USUARIO"), *p.Usuario);
    else
        ins.Nulo(QStringLiteral("USUARIO"));
    return ins;
}

// Uses a tolerance of 0.004. For a title of 100.00, payments of 99.99 leave 0.01, which gives PP
// (partly paid). Payments of 99.997 leave 0.003, which gives PT. Any overpayment also gives PT.
QString TdmIntegracaoFinanceiraServer::StatusAposPagamento(double Pagos, double ValorTitulo)
{
    return ValorTitulo - Pagos > 0.004 ? QStringLiteral("PP") : QStringLiteral("PT");
}

// ---- paying an advance the client holds ---------------------------------------------

// The advance of the current row of cdsFormaPagamento as the payment finds it.
struct TdmIntegracaoFinanceiraServer::TAdiantamento
{
    // The dealership of the title itself. This can differ from the session's Revenda, which is
    // written as REVENDA_PAGAMENTO.
    int Revenda = 0;
    double Titulo = 0;
    QString Duplicata;
    int Cliente = 0;
    // Set only by LeAdiantamento. While it is false, ValorTitulo stays 0 and PagarReceber stays
    // empty.
    bool Existe = false;
    // Comes from coalesce(max(...), 0), so an advance with no payments reads 0, and its first
    // payment becomes number 1.
    int UltimoPagamento = 0;
    double Pago = 0;
    double ValorTitulo = 0;
    QString PagarReceber;

    // The key is appended straight after the table name in the queries and updates below, so it
    // supplies their whole filter on the title with type AD.
    QString Chave(int Empresa) const
    {
        return ChaveTitulo(Empresa, Revenda, Titulo, Duplicata, Cliente, QStringLiteral("AD"));
    }
};

// Its payments so far and its row; sums are read as floating values.
bool TdmIntegracaoFinanceiraServer::LeAdiantamento(TAdiantamento &a, int Empresa)
{
    {
        // This query lives in its own block, so its object is gone before the FIN_TITULO query
        // below opens on the same sdsAuxiliar.
        TConsultaAberta c(sdsAuxiliar,
                          QStringLiteral("select coalesce(max(NRO_PAGAMENTO), 0) as ULTIMO,"
                                         " coalesce(sum(VAL_PAGAMENTO), 0) as PAGO"
                                         " from FIN_TITULO_PAGAMENTO") +
                              a.Chave(Empresa));
        a.UltimoPagamento = c.Campo("ULTIMO")->AsInteger();
        // A sum over no rows is turned into 0 by the coalesce.
        a.Pago = c.Valor("PAGO");
    }
    TConsultaAberta t(sdsAuxiliar, QStringLiteral("select VAL_TITULO, PAGAR_RECEBER from FIN_TITULO") +
                                       a.Chave(Empresa));
    // An empty FIN_TITULO result leaves ValorTitulo at 0. The balance computed from it is then 0
    // minus what was paid.
    a.Existe = !t.Vazia();
    if (a.Existe) {
        a.ValorTitulo = t.Valor("VAL_TITULO");
        a.PagarReceber = t.Texto("PAGAR_RECEBER");
    }
    return a.Existe;
}

// Pays one advance the client already holds, for the current condition of cdsCondicoesNota. The
// steps run in order: the balance check, the payment row, and the title's new status. When
// accounting is on, the cross-reference and the posting come after these.
void TdmIntegracaoFinanceiraServer::BaixaAdiantamento(int Empresa, int Revenda, int Operacao,
                                                      const QString &BancoDados,
                                                      TDBXCallback *cbPfMensagem, int RevendaTitulo,
                                                      int Condicao, bool Contabiliza)
{
    // Routes FcbEtapa to this call's callback for its duration and restores the previous value on
    // every exit, including the early returns and the catch.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    const TEtapa etapa(*this);
    try {
        TAdiantamento a;
        // Any RevendaTitulo of 1 or more names the title's dealership; 0 or a negative value falls
        // back to the session's Revenda.
        a.Revenda = RevendaTitulo >= 1 ? RevendaTitulo : Revenda;
        a.Titulo = cdsFormaPagamento->FieldByName(QStringLiteral("TITULO"))->AsFloat();
        a.Duplicata = cdsFormaPagamento->FieldByName(QStringLiteral("DUPLICATA"))->AsString().trimmed();
        a.Cliente = cdsFormaPagamento->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
        const double valor = cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat();

        // An advance the look-up names but FIN_TITULO lacks has nothing open;
        // one whose balance falls short of the condition fails the run. The
        // writer goes on: the caller rolls everything back.
        if (!LeAdiantamento(a, Empresa)) {
            RegistraLogIntegracao(QStringLiteral("BaixaAdiantamento: "),
                                  QStringLiteral("adiantamento inexistente:") + a.Chave(Empresa));
            MarcaErro();
        }
        // The balance is truncated to cents. A title of 500.00 with 200.00 paid leaves 300.00. A
        // condition of 300.0005 passes, because the difference of 0.0005 is not above 0.001, while
        // 300.01 is marked an error.
        const double saldo = TruncaValor(2, a.ValorTitulo - a.Pago);
        if (valor - saldo > 0.001) {
            RegistraLogIntegracao(QStringLiteral("BaixaAdiantamento: "),
                                  QStringLiteral("saldo ") + QString::number(saldo, 'f', 2) +
                                      QStringLiteral(" menor que a condição ") +
                                      QString::number(valor, 'f', 2) + a.Chave(Empresa));
            MarcaErro();
        }

        TPagamentoTitulo p;
        p.Empresa = Empresa;
        p.Revenda = a.Revenda;
        p.Tipo = QStringLiteral("AD");
        p.Titulo = a.Titulo;
        p.Duplicata = a.Duplicata;
        p.Cliente = a.Cliente;
        // The next number after the highest existing one. With payments 1 to 3 this gives 4; with
        // no payments it gives 1.
        p.NroPagamento = a.UltimoPagamento + 1;
        p.Departamento = InteiroOuNada(cdsInformacaoNota->FieldByName(QStringLiteral("DEPARTAMENTO")));
        p.Data = cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
        p.Valor = valor;
        // REVENDA_PAGAMENTO records the dealership running the payment, which is not necessarily
        // the title's own dealership in p.Revenda.
        p.RevendaPagamento = Revenda;
        p.Operacao = Operacao;
        p.Usuario = InteiroOuNada(cdsInformacaoNota->FieldByName(QStringLiteral("USUARIO")));
        TInsercaoTitulo insercao = MontaInsercaoPagamento(p, BancoDados);
        // The condition row that made the payment, where the database keeps it.
        TField *contador = cdsCondicoesNota->FindField(QStringLiteral("CONTADOR"));
        // The column is added only when the condition dataset has the field, the field holds a
        // value and the table's catalog has the column. Each check guards a different database
        // layout.
        if (contador && !contador->IsNull() && PagamentoGuardaContador())
            insercao.Inteiro(QStringLiteral("CONTADOR_OPERACAO_CONDICAO"), contador->AsInteger());
        // ComIntegracao is set on every path. The placeholders are then either filled or removed
        // below, so the statement never executes with them still in it.
        QString comando = insercao.ComIntegracao().Comando();
        if (Contabiliza) {
            int revendaRef = 0;
            QString textoRef;
            // The lookup passes -1 for cash desk, bank and origin. It uses the PG event with
            // collection type P, together with the advance's own PAGAR_RECEBER.
            const int ref = BuscaRefCruzada(Empresa, Revenda, -1, -1, -1, QStringLiteral("AD"),
                                            QStringLiteral("PG"), QStringLiteral("P"), revendaRef,
                                            textoRef, cbPfMensagem, true, a.PagarReceber);
            // A negative reference stops the method before anything is written, so no payment row
            // exists without its cross-reference.
            if (ref < 0) {
                RegistraLogIntegracao(QStringLiteral("BaixaAdiantamento: "),
                                      QStringLiteral("referência cruzada não obtida:") + a.Chave(Empresa));
                MarcaErro();
                return;
            }
            comando = PreencheRefCruzada(comando, revendaRef, ref);
        } else {
            comando = RemoveRefCruzada(comando);
        }
        // The status update is skipped when the insert failed or the step reports a failure. The
        // title is therefore not marked as paid for a payment that was not stored.
        if (!ExecutaProtegido(comando) || etapa.Falhou())
            return;

        // The status counts the payment just written. For a title of 500.00 with 200.00 paid and
        // 300.00 now, nothing remains, which gives PT.
        QString atualiza = QStringLiteral("update FIN_TITULO set STATUS = ") +
                           rtl::QuotedStr(StatusAposPagamento(a.Pago + valor, a.ValorTitulo)) +
                           QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + DataPSql(BancoDados, DataAtual);
        // A Condicao of -1 leaves the title's CONDICAO_PAGAMENTO as it is.
        if (Condicao != -1)
            atualiza += QStringLiteral(", CONDICAO_PAGAMENTO = ") + rtl::IntToStr(Condicao);
        // Stops after the update when the update fails or accounting is off. The posting runs only
        // once both the row and the status are in place.
        if (!ExecutaProtegido(atualiza + a.Chave(Empresa)) || !Contabiliza)
            return;
        const int operacaoNota = cdsInformacaoNota->FieldByName(QStringLiteral("OPERACAO"))->AsInteger();
        // A "P" posting uses the title's dealership and the invoice's own operation as the second
        // operation. A NULL user is passed as 0.
        if (!LancaContabilidade(QStringLiteral("P"), sdsIntegraFinanceiro->SQLConnection(), Empresa,
                                a.Revenda, Operacao, operacaoNota, p.Usuario.value_or(0), cbPfMensagem,
                                QStringLiteral("null"), QStringLiteral("0"), 0, QString(), 0, QString())) {
            RegistraLogIntegracao(QStringLiteral("BaixaAdiantamento: "),
                                  QStringLiteral("lançamento contábil recusado:") + a.Chave(Empresa));
            MarcaErro();
        }
    } catch (...) {
        // Any exception becomes a marked error, so nothing propagates to the title generation.
        MarcaErroExcecao(QStringLiteral("BaixaAdiantamento"));
    }
}

// ---- a new advance ------------------------------------------------------------------

// "LANCAMENTO REF. NOTA(S) FISCAL(IS) : <numbers> OPERACAO: <FatOperacao>" and
// the vehicle text when the invoice sells or buys one.
QString TdmIntegracaoFinanceiraServer::HistoricoAdiantamento(int Empresa, int Revenda, int FatOperacao)
{
    // For invoices 123 and 456 with FatOperacao 7, this builds "LANCAMENTO REF. NOTA(S) FISCAL(IS)
    // : 123 456 OPERACAO: 7". The vehicle text may follow. The builder later cuts HISTORICO to 200
    // characters.
    QString texto = QStringLiteral("LANCAMENTO REF. NOTA(S) FISCAL(IS) : ");
    for (cdsInformacaoNota->First(); !cdsInformacaoNota->Eof(); cdsInformacaoNota->Next())
        texto += Digitos(cdsInformacaoNota->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsFloat()) +
                 QLatin1Char(' ');
    // The loop leaves the dataset at Eof. Callers then read the current row's fields, so the
    // cursor is put back on the first row.
    cdsInformacaoNota->First();
    texto += QStringLiteral("OPERACAO: ") + rtl::IntToStr(FatOperacao);
    // sPvVeiculo is appended only when MontaTextoVeiculo reports true.
    if (MontaTextoVeiculo(Empresa, Revenda, FatOperacao))
        texto += sPvVeiculo;
    return texto;
}

// The invoice's date, or for an advance the invoice owes (a negative amount)
// the due date of the proposal payment of that amount, never before the
// invoice's date.
rtl::TDateTime TdmIntegracaoFinanceiraServer::VencimentoAdiantamento(int Empresa, int Revenda, double Valor)
{
    const rtl::TDateTime emissao = cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
    // Zero and positive amounts, which are advances received, are due on the invoice date.
    if (Valor >= 0)
        return emissao;
    // For -1500 the match is on PA.VAL_PAGAMENTO = -1500.00, so only proposal payments stored with
    // that same signed amount match. TextoDinheiro raises for a non-finite Valor, and that
    // exception reaches the caller's catch.
    TConsultaAberta c(
        sdsAuxiliar,
        QStringLiteral("select PA.DTA_VENCIMENTO from VEI_PROPOSTA PR"
                       " join VEI_PAGAMENTO PA on PA.EMPRESA = PR.EMPRESA and PA.REVENDA = PR.REVENDA"
                       " and PA.PROPOSTA = PR.PROPOSTA and PA.NEGOCIACAO = PR.NEGOCIACAO_FINAL"
                       " where PR.EMPRESA = ") +
            rtl::IntToStr(Empresa) + QStringLiteral(" and PR.REVENDA = ") + rtl::IntToStr(Revenda) +
            QStringLiteral(" and PR.CONTATO = ") +
            rtl::IntToStr(cdsInformacaoNota->FieldByName(QStringLiteral("CONTATO"))->AsInteger()) +
            QStringLiteral(" and PA.VAL_PAGAMENTO = ") + TInsercaoTitulo::TextoDinheiro(Valor, QStringLiteral("VALOR")) +
            QStringLiteral(" and PA.DTA_VENCIMENTO is not null order by PA.NUMERO_PAGAMENTO"));
    // With no matching proposal payment, the advance is due on the invoice date.
    if (c.Vazia())
        return emissao;
    // The first row found is the lowest NUMERO_PAGAMENTO. A due date earlier than the invoice is
    // raised to the invoice date.
    return std::max(c.Campo("DTA_VENCIMENTO")->AsDateTime(), emissao);
}

// Writes a new AD title with duplicate "00" for the invoice's current condition. It returns the
// title number and duplicate through Titulo and Duplicata, which are set only when the method
// reaches its end. An early return or an exception leaves them as the caller passed them.
void TdmIntegracaoFinanceiraServer::GravaTituloAdiantamento(int Empresa, int Revenda, int FatOperacao,
                                                            const QString &BancoDados, double &Titulo,
                                                            QString &Duplicata, QChar PagarReceber,
                                                            TDBXCallback *cbPfMensagem, bool Contabiliza,
                                                            double Valor)
{
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    try {
        const auto nota = [this](const char *c) { return cdsInformacaoNota->FieldByName(QString::fromLatin1(c)); };
        const auto condicao = [this](const char *c) { return cdsCondicoesNota->FieldByName(QString::fromLatin1(c)); };
        // A Valor of 0 means the amount comes from the condition row. Otherwise Valor overrides
        // it, sign included.
        const double valor = Valor != 0 ? Valor : condicao("VAL_OPERACAO_CONDICAO")->AsFloat();

        // A leasing client found for the contact takes precedence; a result of 0 falls back to the
        // invoice's client.
        int cliente = BuscaClienteLeasing(Empresa, Revenda, nota("CONTATO")->AsInteger());
        if (cliente == 0)
            cliente = nota("CLIENTE")->AsInteger();
        const rtl::TDateTime vencimento = VencimentoAdiantamento(Empresa, Revenda, valor);

        double titulo = 1;
        {
            TConsultaAberta c(sdsAuxiliar,
                              QStringLiteral("select max(TITULO) as TITULO from FIN_TITULO where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                  QStringLiteral(" and CLIENTE = ") + rtl::IntToStr(cliente) +
                                  QStringLiteral(" and TIPO = 'AD'"));
            // The number follows the highest AD title of this client in this dealership, so each
            // client has its own sequence.
            titulo = c.Campo("TITULO")->AsFloat() + 1;
        }

        // The invoice's own origin as it stands; else the condition's when the
        // dealership knows it.
        QString origem = QStringLiteral("null");
        // The literal text "null" stands for no origin until the column is written. VerificaOrigem
        // may replace it from the condition's ORIGEM.
        if (!nota("ORIGEM")->IsNull())
            origem = rtl::IntToStr(nota("ORIGEM")->AsInteger());
        else if (!condicao("ORIGEM")->IsNull())
            VerificaOrigem(Empresa, Revenda, origem, condicao("ORIGEM")->AsString());

        const rtl::TDateTime emissao = nota("DTA_ENTRADA_SAIDA")->AsDateTime();
        TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
        ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
            .Inteiro(QStringLiteral("REVENDA"), Revenda)
            .Inteiro(QStringLiteral("FATOPERACAO"), FatOperacao)
            .Texto(QStringLiteral("TIPO"), QStringLiteral("AD"))
            .Texto(QStringLiteral("TIPO_COBRANCA"), valor < 0 ? QStringLiteral("P") : QStringLiteral("C"))
            .Texto(QStringLiteral("AUTORIZACAO"), QStringLiteral("S"))
            .Texto(QStringLiteral("STATUS"), QStringLiteral("EM"))
            .InteiroDoCampo(QStringLiteral("REVENDA_COMPROMISSO"), nota("REVENDA_COMPROMISSO"))
            .Numero(QStringLiteral("TITULO"), titulo)
            .Texto(QStringLiteral("DUPLICATA"), QStringLiteral("00"))
            .Inteiro(QStringLiteral("CLIENTE"), cliente)
            .InteiroDoCampo(QStringLiteral("OPERACAO"), nota("OPERACAO"))
            .InteiroDoCampo(QStringLiteral("DEPARTAMENTO"), nota("DEPARTAMENTO"))
            .InteiroDoCampo(QStringLiteral("USUARIO"), nota("USUARIO"))
            .Data(QStringLiteral("DTA_EMISSAO"), emissao)
            .Data(QStringLiteral("DTA_CONTABIL"), emissao)
            .Data(QStringLiteral("DTA_VENCIMENTO"), vencimento)
            .Texto(QStringLiteral("PAGAR_RECEBER"), QString(PagarReceber))
            .Texto(QStringLiteral("HISTORICO"), HistoricoAdiantamento(Empresa, Revenda, FatOperacao))
            .Dinheiro(QStringLiteral("VAL_TITULO"), std::fabs(valor))
            .Nulo(QStringLiteral("BANCO"))
            .Texto(QStringLiteral("PREVISAO"), QStringLiteral("N"));
        // Turns the "null" text back into a real NULL, or into the integer origin, for the ORIGEM
        // column.
        if (origem == QLatin1String("null"))
            ins.Nulo(QStringLiteral("ORIGEM"));
        else
            ins.Inteiro(QStringLiteral("ORIGEM"), origem.toInt());
        ins.Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual)
            .InteiroDoCampo(QStringLiteral("CONDICAO_PAGAMENTO"), condicao("CONDICAO"))
            .ComIntegracao();

        QString comando = ins.Comando();
        if (Contabiliza) {
            int revendaRef = 0;
            QString textoRef;
            // An advance with no origin passes -1. The lookup uses the LC event with collection
            // type C.
            const int ref = BuscaRefCruzada(Empresa, Revenda, -1, -1,
                                            origem == QLatin1String("null") ? -1 : origem.toInt(),
                                            QStringLiteral("AD"), QStringLiteral("LC"), QStringLiteral("C"),
                                            revendaRef, textoRef, cbPfMensagem, true, QString(PagarReceber));
            if (ref < 0) {
                RegistraLogIntegracao(QStringLiteral("GravaTituloAdiantamento: "),
                                      QStringLiteral("referência cruzada não obtida para o adiantamento ") +
                                          Digitos(titulo));
                MarcaErro();
                return;
            }
            comando = PreencheRefCruzada(comando, revendaRef, ref);
        } else {
            comando = RemoveRefCruzada(comando);
        }
        // A posting of a title that was not written would stand alone in the
        // accounting: only an inserted advance is posted.
        if (ExecutaProtegido(comando) && Contabiliza) {
            const int operacao = nota("OPERACAO")->AsInteger();
            // An "L" posting uses the invoice operation twice and passes the emission date as
            // text. The title's digits are the document number.
            if (!LancaContabilidade(QStringLiteral("L"), sdsIntegraFinanceiro->SQLConnection(), Empresa, Revenda,
                                    operacao, operacao, nota("USUARIO")->AsInteger(), cbPfMensagem,
                                    QStringLiteral("null"), rtl::DateToStr(emissao), 0, QStringLiteral("00"), 0,
                                    Digitos(titulo))) {
                RegistraLogIntegracao(QStringLiteral("GravaTituloAdiantamento: "),
                                      QStringLiteral("lançamento contábil recusado para o adiantamento ") +
                                          Digitos(titulo));
                MarcaErro();
            }
        }
        // The fixed duplicate "00" matches the DUPLICATA written into the statement.
        Titulo = titulo;
        Duplicata = QStringLiteral("00");
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("GravaTituloAdiantamento"));
    }
}

// ---- balance of an advance ------------------------------------------------------------

double TdmIntegracaoFinanceiraServer::retornaSaldoAd(int Empresa, int Revenda, int, int Revenda_Origem,
                                                     double, double)
{
    // Computes the open balance of the advance named by cdsFormaPagamento's current row, truncated
    // to cents. An advance missing from FIN_TITULO counts as a title of 0. An exception gives 0
    // after marking the error.
    try {
        TAdiantamento a;
        // Positive Revenda_Origem selects the title's dealership; otherwise the session's.
        a.Revenda = Revenda_Origem > 0 ? Revenda_Origem : Revenda;
        a.Titulo = cdsFormaPagamento->FieldByName(QStringLiteral("TITULO"))->AsFloat();
        a.Duplicata = cdsFormaPagamento->FieldByName(QStringLiteral("DUPLICATA"))->AsString().trimmed();
        a.Cliente = cdsFormaPagamento->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
        LeAdiantamento(a, Empresa);
        return TruncaValor(2, a.ValorTitulo - a.Pago);
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("retornaSaldoAd"));
        return 0;
    }
}

// Answers whether the contact has another AD advance for the same client whose open balance equals
// the condition amount. The search goes through OFI_FORMA_PAGAMENTO by contact and leaves out the
// title number of the current form-of-payment row.
bool TdmIntegracaoFinanceiraServer::VerificaProxAdiantamento(int Empresa, int Revenda, int,
                                                             int Revenda_Origem, double, double, double)
{
    try {
        const int revenda = Revenda_Origem > 0 ? Revenda_Origem : Revenda;
        const double valor = cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat();
        TConsultaAberta c(
            sdsAuxiliar,
            QStringLiteral("select FT.TITULO, FT.DUPLICATA, FT.CLIENTE, FT.VAL_TITULO,"
                           " coalesce((select sum(PG.VAL_PAGAMENTO) from FIN_TITULO_PAGAMENTO PG"
                           " where PG.EMPRESA = FT.EMPRESA and PG.REVENDA = FT.REVENDA and PG.TITULO = FT.TITULO"
                           " and PG.DUPLICATA = FT.DUPLICATA and PG.CLIENTE = FT.CLIENTE and PG.TIPO = 'AD'), 0)"
                           " as PAGO"
                           " from OFI_FORMA_PAGAMENTO FP"
                           " join FIN_TITULO FT on FT.EMPRESA = FP.EMPRESA and FT.REVENDA = FP.REVENDA"
                           " and FT.TITULO = FP.TITULO"
                           " where FT.EMPRESA = ") +
                rtl::IntToStr(Empresa) + QStringLiteral(" and FT.REVENDA = ") + rtl::IntToStr(revenda) +
                QStringLiteral(" and FT.TITULO <> ") +
                Digitos(cdsFormaPagamento->FieldByName(QStringLiteral("TITULO"))->AsFloat()) +
                QStringLiteral(" and FT.CLIENTE = ") +
                rtl::IntToStr(cdsFormaPagamento->FieldByName(QStringLiteral("CLIENTE"))->AsInteger()) +
                QStringLiteral(" and FP.CONTATO = ") +
                rtl::IntToStr(cdsInformacaoNota->FieldByName(QStringLiteral("CONTATO"))->AsInteger()) +
                QStringLiteral(" and FT.TIPO = 'AD'"));
        // The query's rows are walked on sdsAuxiliar itself, and c.Valor reads its current row.
        // The first balance that MesmoValor accepts ends the search with true.
        for (sdsAuxiliar->First(); !sdsAuxiliar->Eof(); sdsAuxiliar->Next())
            if (MesmoValor(valor, TruncaValor(2, c.Valor("VAL_TITULO") - c.Valor("PAGO"))))
                return true;
        return false;
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("VerificaProxAdiantamento"));
        return false;
    }
}

// ---- business-day shift of a due date -------------------------------------------------

int TdmIntegracaoFinanceiraServer::TipoDiaCalendario(int Empresa, int Revenda, const QString &BancoDados,
                                                     rtl::TDateTime Data) const
{
    // Classifies a calendar date. It returns 0 when the dealership has no row for it. A row typed
    // F gives 2 on weekday 1 and 1 otherwise. Any other row gives 2 on weekday 1 or 7, and 0
    // otherwise.
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select TIPO_DA_DATA from GER_CALENDARIO where EMPRESA = ") + rtl::IntToStr(Empresa) +
                          QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and DTA_CALENDARIO = ") + DataPSql(BancoDados, Data));
    if (c.Vazia())
        return 0;
    const int semana = rtl::DayOfWeek(Data);
    const bool domingo = semana == 1;
    if (c.Texto("TIPO_DA_DATA") == QLatin1String("F"))
        return domingo ? 2 : 1;
    return domingo || semana == 7 ? 2 : 0;
}

// Counts the days a due date moves forward. For an F row on weekday 4 the type is 1, which gives 1
// day. For an F row on weekday 7 the type is also 1, which gives 1 day. For a non-F row on weekday
// 7 the type is 2, which gives 2 days. For weekday 1 with either type 2 row, the move is 1 day.
int TdmIntegracaoFinanceiraServer::DiasAjusteVencimento(const QString &BancoDados, rtl::TDateTime Data)
{
    // The session's dealership; without a session, the dealership of the
    // condition being written.
    int empresa = 0, revenda = 0;
    if (Aplicacao) {
        empresa = Aplicacao->Empresa();
        revenda = Aplicacao->Revenda();
    } else if (cdsCondicoesNota->Active() && !cdsCondicoesNota->IsEmpty()) {
        empresa = cdsCondicoesNota->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
        revenda = cdsCondicoesNota->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
    }
    switch (TipoDiaCalendario(empresa, revenda, BancoDados, Data)) {
    case 1:
        return 1;
    case 2: {
        const int semana = rtl::DayOfWeek(Data);
        return semana == 1 ? 1 : semana == 7 ? 2 : 0;
    }
    default:
        return 0;
    }
}

// Checks the catalog on every call. When there is no connection, the CONTADOR_OPERACAO_CONDICAO
// column is treated as absent.
bool TdmIntegracaoFinanceiraServer::PagamentoGuardaContador()
{
    TSQLConnection *conexao = sdsIntegraFinanceiro->SQLConnection();
    return conexao
           && ColunaNoCatalogo(*conexao, QStringLiteral("FIN_TITULO_PAGAMENTO"),
                               QStringLiteral("CONTADOR_OPERACAO_CONDICAO"));
}
