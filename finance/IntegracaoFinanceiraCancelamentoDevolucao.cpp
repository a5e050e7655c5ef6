// The cancellation of a return invoice's financial integration. With the
// automatic return on, the return's own titles are undone by the title loop
// and, unless a cash posting was reversed, what its offsetting wrote on the
// titles of the invoice it returned is taken back, up to the return's
// amount: returns reduced or deleted, payments on account deleted, each
// title's state recomputed. With it off, the title loop, the return rows
// under the return's operation and its advance payments.
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsArredondamento.h"
#include "framework/BrevikUtilsDatas.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"

#include <cmath>
#include <vector>

namespace {

using integracao::TextoCampo;

// Amounts compared in whole cents: sums of money columns carry binary noise.
long long CentavosInteiros(double Valor) { return std::llround(Valor * 100); }

// A title cancelled since the return was offset stays cancelled: taking the
// return back never reopens it.
const QString kNaoCancelado = QStringLiteral(" and STATUS <> 'CA'");

// Renders Valor as the SQL text of a money amount through TInsercaoTitulo::TextoDinheiro, passing
// the column name along as Latin-1. Here it only writes the part by which a return row is reduced
// in place.
QString Dinheiro(double Valor, const char *Coluna)
{
    return TInsercaoTitulo::TextoDinheiro(Valor, QString::fromLatin1(Coluna));
}

} // namespace

// Cancels a return invoice's financial integration by one of two paths, chosen by the company's
// automatic-return parameter. Both paths start with the title loop, and every later step is
// skipped once that loop sets Erro.
void TdmIntegracaoFinanceiraServer::CancelaNotaDevolucao(int Empresa, int Revenda, int FatOperacao,
                                                         const QString &BancoDados, QChar TipoIntegracao,
                                                         rtl::TDateTime DataProcessamento,
                                                         TDBXCallback *cbPfMensagem, int pUsuario)
{
    // DevolucaoAutomaticaAtiva counts a missing parameter row or a null flag as on, so this branch
    // runs only for an explicit value other than 'S'.
    if (!DevolucaoAutomaticaAtiva(Empresa, Revenda)) {
        CancelaTitulosLancados(Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao, DataProcessamento,
                               cbPfMensagem, pUsuario);
        if (Erro)
            return;
        // Both reversals take the operation from InteiroNota after the title loop. They act on
        // every FIN_DEVOLUCAO row and advance under that operation, with no cap.
        EstornaDevolucoesNota(Empresa, Revenda, InteiroNota("OPERACAO"), BancoDados);
        EstornaAdiantamentosNota(Empresa, Revenda, InteiroNota("OPERACAO"), BancoDados);
        return;
    }
    // Cleared before the loop so that a value left by an earlier call cannot block the reversal;
    // only the title loop below can set it for this return.
    Integrou = false;
    CancelaTitulosLancados(Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao, DataProcessamento,
                           cbPfMensagem, pUsuario);
    // Runs after the title loop because EstornaCompensacaoDevolucao reloads cdsInformacaoNota and
    // cdsTitulosLancados with the returned invoice. It is skipped when the loop set Integrou or
    // Erro.
    if (!Integrou && !Erro)
        EstornaCompensacaoDevolucao(Empresa, Revenda, BancoDados);
}

// The walk over the returned invoice's titles. It reloads cdsInformacaoNota
// with the returned invoice and cdsTitulosLancados with its titles.
void TdmIntegracaoFinanceiraServer::EstornaCompensacaoDevolucao(int Empresa, int Revenda,
                                                                const QString &BancoDados)
{
    // Read while cdsInformacaoNota still holds the return, before the reload further down replaces
    // it with the returned invoice.
    TField *original = cdsInformacaoNota->FieldByName(QStringLiteral("FATOPERACAO_ORIGINAL"));
    // Integrated as an ordinary invoice: nothing was offset.
    if (original->IsNull())
        return;
    const int fatOperacaoOriginal = original->AsInteger();
    // Kept before the reload: after it, the same call yields the returned invoice's operation,
    // which is what loads that invoice's titles.
    const int operacaoDevolucao = InteiroNota("OPERACAO");
    // The cap on what is taken back is the return's net total, raised to the sum of the returned
    // invoice's excluded titles when that is larger. For example, a return of 300.00 with 450.00
    // of excluded titles gives a cap of 450.00.
    double limite = cdsInformacaoNota->FieldByName(QStringLiteral("TOT_NOTA_FISCAL"))->AsFloat();
    const double excluidos = SomaTitulosExcluidos(Empresa, Revenda, fatOperacaoOriginal);
    if (excluidos > limite)
        limite = excluidos;
    // Running totals carried across titles by reference. Returns and payments on account are each
    // taken back until their own total reaches the cap, independently of each other.
    double devolvido = 0;
    double pago = 0;
    // If the returned invoice is not found, or CarregaTitulosLancados reports false, the reversal
    // ends and this method marks no error.
    if (!CarregaInformacaoNota(Empresa, Revenda, fatOperacaoOriginal, QString()))
        return;
    if (!CarregaTitulosLancados(Empresa, Revenda, InteiroNota("OPERACAO"), -1, QString(), QString(), QString()))
        return;
    TClientDataSet *t = cdsTitulosLancados;
    // Records are visited by number, from 1 to this count, with SetRecNo, so the second pass sees
    // the same titles in the same positions.
    const int titulos = t->RecordCount();
    const auto marcado = [t] { return TextoCampo(t, "EXCLUI_TITULO_NA_DEVOLUCAO") == QLatin1String("S"); };
    for (int i = 1; i <= titulos && !Erro; ++i) {
        t->SetRecNo(i);
        if (TextoCampo(t, "TIPO") == QLatin1String("CX") || !marcado())
            continue;
        // Compared in cents so that binary noise cannot trigger another step. A running total of
        // 449.9999999 against a cap of 450.00 becomes 45000 against 45000, and the step is
        // skipped.
        if (CentavosInteiros(limite) > CentavosInteiros(devolvido))
            EstornaDevolucoesTitulo(Empresa, Revenda, BancoDados, limite, devolvido);
        if (CentavosInteiros(limite) > CentavosInteiros(pago))
            EstornaPagamentosPorConta(Empresa, Revenda, BancoDados, limite, pago);
    }
    // The invoiced and financed titles carry no exclusion mark, yet the
    // offsetting wrote its returns on them under the return's operation:
    // those rows go too, or the client's debts would stay returned for a
    // return that no longer exists. Rows of other returns stay.
    for (int i = 1; i <= titulos && !Erro; ++i) {
        t->SetRecNo(i);
        if (TextoCampo(t, "TIPO") == QLatin1String("CX") || marcado())
            continue;
        // Matches only the rows written under this return's operation, which was taken before the
        // reload. Rows left by other returns on the same title are neither counted nor deleted.
        const QString daDevolucao = QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(operacaoDevolucao);
        int linhas = 0;
        try {
            // The count uses the title's own company and dealership, while the delete below uses
            // Empresa/Revenda.
            TConsultaAberta c(sdsAuxiliar,
                              QStringLiteral("select count(*) as QTDE from FIN_DEVOLUCAO where ") +
                                  ChaveTituloLancado(t->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                                                     t->FieldByName(QStringLiteral("REVENDA"))->AsInteger()) +
                                  daDevolucao);
            linhas = c.Campo("QTDE")->AsInteger();
        } catch (...) {
            // A failed count marks the error and ends the pass; what the first pass already wrote
            // is not undone.
            MarcaErroExcecao(QStringLiteral("EstornaCompensacaoDevolucao"));
            break;
        }
        if (linhas == 0)
            continue;
        // The title's status is recomputed only when ExecutaProtegido returns true for the delete.
        if (ExecutaProtegido(QStringLiteral("delete from FIN_DEVOLUCAO where ") +
                             ChaveTituloLancado(Empresa, Revenda) + daDevolucao))
            AtualizaStatusTituloDevolvido(Empresa, Revenda, BancoDados);
    }
}

// Reads the automatic-return flag of the company and dealership. A missing row or a null value
// counts as on; otherwise only the text 'S' is on.
bool TdmIntegracaoFinanceiraServer::DevolucaoAutomaticaAtiva(int Empresa, int Revenda)
{
    TConsultaAberta c(sdsAuxiliar, QStringLiteral("select DEVOLUCAO_AUTOMATICA from FIN_PARAMETRO where EMPRESA = ") +
                                       rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
    if (c.Vazia() || c.Campo("DEVOLUCAO_AUTOMATICA")->IsNull())
        return true;
    return c.Texto("DEVOLUCAO_AUTOMATICA") == QLatin1String("S");
}

// Sums VAL_TITULO over the invoice's titles marked for exclusion on return whose payment condition
// is not itself automatic-return. The left join with coalesce counts a title without a matching
// condition as not automatic.
double TdmIntegracaoFinanceiraServer::SomaTitulosExcluidos(int Empresa, int Revenda, int FatOperacao)
{
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select sum(FT.VAL_TITULO) as SOMA_TITULOS_EXCLUIDOS from FIN_TITULO FT"
                                     " left join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = FT.EMPRESA"
                                     " and CP.CONDICAO = FT.CONDICAO"
                                     " where FT.EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and FT.REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and FT.FATOPERACAO = ") + rtl::IntToStr(FatOperacao) +
                          QStringLiteral(" and FT.EXCLUI_TITULO_NA_DEVOLUCAO = 'S'"
                                         " and coalesce(CP.DEVOLUCAO_AUTOMATICA, 'N') <> 'S'"));
    const double soma = c.Vazia() ? 0 : c.Valor("SOMA_TITULOS_EXCLUIDOS");
    // Clamped at zero; the caller keeps the larger of this sum and the return's total.
    return soma > 0 ? soma : 0;
}

// Reverses every return row written under Operacao. Each affected title's status is first
// recomputed from its payments, then all of the operation's rows are deleted at once.
void TdmIntegracaoFinanceiraServer::EstornaDevolucoesNota(int Empresa, int Revenda, int Operacao,
                                                          const QString &BancoDados)
{
    // Key columns kept as SQL literals: numbers as text, DUPLICATA and TIPO quoted, and TITULO
    // without decimals, so 12345.0 becomes 12345.
    struct TChave
    {
        QString Empresa, Revenda, Titulo, Duplicata, Cliente, Tipo;
    };
    const QString daOperacao = QStringLiteral("EMPRESA = ") + rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") +
                               rtl::IntToStr(Revenda) + QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(Operacao);
    // All keys are read into memory before any write, so the updates and the per-title sums on
    // sdsAuxiliar run only after the scan of sdsAuxiliarA is done. A title with several rows
    // appears once per row and is updated that many times.
    std::vector<TChave> titulos;
    try {
        TConsultaAberta c(sdsAuxiliarA,
                          QStringLiteral("select EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO from FIN_DEVOLUCAO"
                                         " where ") +
                              daOperacao + QStringLiteral(" order by TIPO, TITULO, DUPLICATA, NRO_DEVOLUCAO"));
        for (; !sdsAuxiliarA->Eof(); sdsAuxiliarA->Next())
            titulos.push_back({rtl::IntToStr(c.Campo("EMPRESA")->AsInteger()), rtl::IntToStr(c.Campo("REVENDA")->AsInteger()),
                               QString::number(c.Valor("TITULO"), 'f', 0), rtl::QuotedStr(c.Texto("DUPLICATA")),
                               rtl::IntToStr(c.Campo("CLIENTE")->AsInteger()), rtl::QuotedStr(c.Texto("TIPO"))});
    } catch (...) {
        // A failed scan marks the error and returns before any status update or delete.
        MarcaErroExcecao(QStringLiteral("EstornaDevolucoesNota"));
        return;
    }
    const QString hoje = DataPSql(BancoDados, DataAtual);
    for (const TChave &k : titulos) {
        const QString chave = QStringLiteral("EMPRESA = ") + k.Empresa + QStringLiteral(" and REVENDA = ") +
                              k.Revenda + QStringLiteral(" and TITULO = ") + k.Titulo +
                              QStringLiteral(" and DUPLICATA = ") + k.Duplicata + QStringLiteral(" and CLIENTE = ") +
                              k.Cliente + QStringLiteral(" and TIPO = ") + k.Tipo;
        // Only payments count here. A sum above 0.004 gives PP (0.01 paid gives PP, nothing paid
        // gives EM), and the title is never set to PT.
        QString status = QStringLiteral("EM");
        try {
            TConsultaAberta s(sdsAuxiliar,
                              QStringLiteral("select sum(VAL_PAGAMENTO) as PAGO from FIN_TITULO_PAGAMENTO where ") +
                                  chave);
            if (!s.Vazia() && s.Valor("PAGO") > 0.004)
                status = QStringLiteral("PP");
        } catch (...) {
            // A failed sum marks the error and skips only that title's update; the remaining
            // titles and the final delete still run.
            MarcaErroExcecao(QStringLiteral("EstornaDevolucoesNota"));
            continue;
        }
        ExecutaProtegido(QStringLiteral("update FIN_TITULO set STATUS = ") + rtl::QuotedStr(status) +
                         QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + hoje + QStringLiteral(" where ") + chave +
                         kNaoCancelado);
    }
    // Runs after the loop even when some status queries failed.
    ExecutaProtegido(QStringLiteral("delete from FIN_DEVOLUCAO where ") + daOperacao);
}

// Takes back the current title's return rows in NRO_DEVOLUCAO order until Devolvido reaches
// Limite, then recomputes the title's status. Reads use the title's own company and dealership;
// writes use Empresa/Revenda.
void TdmIntegracaoFinanceiraServer::EstornaDevolucoesTitulo(int Empresa, int Revenda, const QString &BancoDados,
                                                            double Limite, double &Devolvido)
{
    TClientDataSet *t = cdsTitulosLancados;
    const QString leitura = ChaveTituloLancado(t->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                                               t->FieldByName(QStringLiteral("REVENDA"))->AsInteger());
    const QString escrita = ChaveTituloLancado(Empresa, Revenda);
    try {
        sdsDevolucoes->Close();
        sdsDevolucoes->SetCommandText(
            QStringLiteral("select VAL_DEVOLUCAO, NRO_DEVOLUCAO from FIN_DEVOLUCAO where ") + leitura +
            QStringLiteral(" order by NRO_DEVOLUCAO"));
        CopiaParaClientDataSet(sdsDevolucoes, cdsDevolucoes);
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("EstornaDevolucoesTitulo"));
        return;
    }
    // With no return rows, Devolvido, the advance adjustment and the status are all left as they
    // were.
    if (cdsDevolucoes->IsEmpty())
        return;
    for (cdsDevolucoes->First(); !cdsDevolucoes->Eof() && !Erro && CentavosInteiros(Devolvido) < CentavosInteiros(Limite);
         cdsDevolucoes->Next()) {
        const double resto = Limite - Devolvido;
        const double valor = cdsDevolucoes->FieldByName(QStringLiteral("VAL_DEVOLUCAO"))->AsFloat();
        const QString linha = escrita + QStringLiteral(" and NRO_DEVOLUCAO = ") +
                              rtl::IntToStr(cdsDevolucoes->FieldByName(QStringLiteral("NRO_DEVOLUCAO"))->AsInteger());
        // A row larger than what is left of the cap is reduced by that remainder; any other row is
        // deleted. For example, with a cap of 500.00 and rows of 200.00 and 400.00, the first row
        // is deleted and the second is reduced by 300.00 to 100.00.
        if (CentavosInteiros(valor) > CentavosInteiros(resto))
            ExecutaProtegido(QStringLiteral("update FIN_DEVOLUCAO set VAL_DEVOLUCAO = VAL_DEVOLUCAO - ") +
                             Dinheiro(resto, "VAL_DEVOLUCAO") + QStringLiteral(" where ") + linha);
        else
            ExecutaProtegido(QStringLiteral("delete from FIN_DEVOLUCAO where ") + linha);
        // The full row value is added even when the row was only reduced. In the example,
        // Devolvido becomes 600.00 and the cap is reached for every later title.
        Devolvido += valor;
    }
    // After an error, neither the adjustment nor the status update runs.
    if (Erro)
        return;
    // For a payable advance (TIPO AD, PAGAR_RECEBER P), twice the title's value comes off the
    // running total, leaving that much more room under the cap for later titles. For example,
    // 300.00 after a 100.00 advance becomes 100.00.
    if (TextoCampo(t, "TIPO") == QLatin1String("AD") && TextoCampo(t, "PAGAR_RECEBER") == QLatin1String("P"))
        Devolvido -= 2 * t->FieldByName(QStringLiteral("VAL_TITULO"))->AsFloat();
    AtualizaStatusTituloDevolvido(Empresa, Revenda, BancoDados);
}

// The current launched title's STATUS from its payments and returns: "PT"
// when they cover its value (within 0.004), else "PP" with payments, else
// "EM". Read with the title's own company and dealership, written with
// Empresa/Revenda.
void TdmIntegracaoFinanceiraServer::AtualizaStatusTituloDevolvido(int Empresa, int Revenda,
                                                                  const QString &BancoDados)
{
    TClientDataSet *t = cdsTitulosLancados;
    const QString leitura = ChaveTituloLancado(t->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                                               t->FieldByName(QStringLiteral("REVENDA"))->AsInteger());
    double pagoTitulo = 0;
    double devolvidoTitulo = 0;
    try {
        {
            // The inner scope closes the first look-up before the second one reuses sdsAuxiliar.
            TConsultaAberta c(sdsAuxiliar,
                              QStringLiteral("select sum(VAL_PAGAMENTO) as PAGO from FIN_TITULO_PAGAMENTO where ") +
                                  leitura);
            pagoTitulo = c.Vazia() ? 0 : ArredondaValor(-2, c.Valor("PAGO"));
        }
        TConsultaAberta c(sdsAuxiliar,
                          QStringLiteral("select sum(VAL_DEVOLUCAO) as DEVOLVIDO from FIN_DEVOLUCAO where ") + leitura);
        devolvidoTitulo = c.Vazia() ? 0 : ArredondaValor(-2, c.Valor("DEVOLVIDO"));
    } catch (...) {
        // On a failed look-up the status is left unchanged.
        MarcaErroExcecao(QStringLiteral("AtualizaStatusTituloDevolvido"));
        return;
    }
    const double valor = t->FieldByName(QStringLiteral("VAL_TITULO"))->AsFloat();
    // A 100.00 title with 40.00 paid and 60.00 returned gives PT; with only 40.00 paid it gives
    // PP; with nothing it gives EM. An overpaid title also gives PT.
    const QString status = valor - (pagoTitulo + devolvidoTitulo) <= 0.004 ? QStringLiteral("PT")
                           : pagoTitulo > 0.004                          ? QStringLiteral("PP")
                                                                         : QStringLiteral("EM");
    ExecutaProtegido(QStringLiteral("update FIN_TITULO set STATUS = ") + rtl::QuotedStr(status) +
                     QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + DataPSql(BancoDados, DataAtual) +
                     QStringLiteral(" where ") + ChaveTituloLancado(Empresa, Revenda) + kNaoCancelado);
}

// Deletes the current title's payments on account (TIPO_COBRANCA 'P') in NRO_PAGAMENTO order while
// they fit under Limite, recomputing the title's status after each one. Reads use the title's own
// key; writes use the Empresa/Revenda key.
void TdmIntegracaoFinanceiraServer::EstornaPagamentosPorConta(int Empresa, int Revenda, const QString &BancoDados,
                                                              double Limite, double &Pago)
{
    TClientDataSet *t = cdsTitulosLancados;
    const QString leitura = ChaveTituloLancado(t->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                                               t->FieldByName(QStringLiteral("REVENDA"))->AsInteger());
    const QString escrita = ChaveTituloLancado(Empresa, Revenda);
    try {
        sdsPagamentoPorConta->Close();
        sdsPagamentoPorConta->SetCommandText(
            QStringLiteral("select VAL_PAGAMENTO, NRO_PAGAMENTO from FIN_TITULO_PAGAMENTO where ") + leitura +
            QStringLiteral(" and TIPO_COBRANCA = 'P' order by NRO_PAGAMENTO"));
        CopiaParaClientDataSet(sdsPagamentoPorConta, cdsPagamentoPorConta);
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("EstornaPagamentosPorConta"));
        return;
    }
    if (cdsPagamentoPorConta->IsEmpty())
        return;
    const QString hoje = DataPSql(BancoDados, DataAtual);
    // Unlike the returns loop, the loop condition has no cap test. Once the cap is used up, each
    // further payment meets a negative remainder and is kept.
    for (cdsPagamentoPorConta->First(); !cdsPagamentoPorConta->Eof() && !Erro; cdsPagamentoPorConta->Next()) {
        const double resto = Limite - Pago;
        const double valor = cdsPagamentoPorConta->FieldByName(QStringLiteral("VAL_PAGAMENTO"))->AsFloat();
        // A payment is deleted only when it fits whole in what is left of the cap; a larger one is
        // kept, never reduced. For example, with a cap of 300.00 and payments of 100.00 and
        // 250.00, the first is deleted and the second kept, since 250.00 exceeds 200.00.
        if (CentavosInteiros(valor) <= CentavosInteiros(resto))
            ExecutaProtegido(
                QStringLiteral("delete from FIN_TITULO_PAGAMENTO where ") + escrita +
                QStringLiteral(" and NRO_PAGAMENTO = ") +
                rtl::IntToStr(cdsPagamentoPorConta->FieldByName(QStringLiteral("NRO_PAGAMENTO"))->AsInteger()) +
                QStringLiteral(" and TIPO_COBRANCA = 'P'"));
        // Added whether or not the payment was deleted, so a kept payment still uses up the cap;
        // in the example, Pago ends at 350.00.
        Pago += valor;
        // The status counts the remaining payments only, so it is EM or PP, never PT, whatever
        // returns the title still has.
        QString status = QStringLiteral("EM");
        try {
            TConsultaAberta c(sdsAuxiliar,
                              QStringLiteral("select sum(VAL_PAGAMENTO) as PAGO from FIN_TITULO_PAGAMENTO where ") +
                                  leitura);
            if (!c.Vazia() && ArredondaValor(-2, c.Valor("PAGO")) > 0.004)
                status = QStringLiteral("PP");
        } catch (...) {
            // A failed sum marks the error and leaves the later payments untouched.
            MarcaErroExcecao(QStringLiteral("EstornaPagamentosPorConta"));
            return;
        }
        ExecutaProtegido(QStringLiteral("update FIN_TITULO set STATUS = ") + rtl::QuotedStr(status) +
                         QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + hoje + QStringLiteral(" where ") + escrita +
                         kNaoCancelado);
    }
}
