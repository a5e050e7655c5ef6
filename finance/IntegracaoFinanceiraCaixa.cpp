// Cash postings: one CX title of STATUS 'PT' against a cash box whose day is
// open, the checks of the box (deactivated, day open or closed), the
// carry-forward of the box's later balances when a closed day is accepted,
// and the one writer of a new 'Operacao Financeira'. The title generation
// posts each cash condition of an invoice here (origin 'N'); the
// cancellation reverses a launched cash posting the same way (mode 'C').
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "framework/udmConexaoServer.h"
#include "platform/data/DBErrors.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"

#include <QScopedValueRollback>

#include <cmath>

namespace {

// The function that lets a user post on a closed day of a box.
constexpr int kFuncaoCaixaEncerrado = 270;

// Yields empty text when no box is known, so the error messages then read "Caixa []".
QString TextoCaixa(const std::optional<int> &Caixa) { return Caixa ? rtl::IntToStr(*Caixa) : QString(); }

// A missing column and a null value both give nullopt, and the statement builders turn nullopt
// into an SQL null rather than 0.
std::optional<int> Inteiro(const TField *Campo)
{
    if (!Campo || Campo->IsNull())
        return std::nullopt;
    return Campo->AsInteger();
}

// When the server's general module does not exist, this throws EDatabaseError instead of
// returning. Both callers in this file run it inside a try, so their catch-all handler records the
// failure.
TdmGeralServer &GeralServer()
{
    if (!dmGeralServer)
        throw EDatabaseError(QStringLiteral("Numeração indisponível: módulo geral do servidor não criado."));
    return *dmGeralServer;
}

} // namespace

// What one cash posting writes, gathered before the statement is built.
struct TdmIntegracaoFinanceiraServer::TLancamentoCaixa
{
    int Revenda = 0;  // the posting's dealership
    // Holds the number drawn for FIN_TITULO. It is written with no decimals in the messages and in
    // the accounting call, so 1234 prints as "1234".
    double Titulo = 0;
    std::optional<int> Cliente;
    std::optional<int> Operacao;
    std::optional<int> Departamento;
    std::optional<int> Usuario;
    std::optional<int> Caixa;
    // Stays empty for payments and launched titles. For an invoice it holds the current condition
    // row's CONDICAO, or, in a reversal, the CONDICAO of the reversed title.
    std::optional<int> Condicao;
    std::optional<int> Contador;  // CONTADOR of the condition row
    rtl::TDateTime Data = 0;
    // Either 'R' (receive) or 'P' (pay). When a closed day is carried forward, 'P' makes the later
    // balances fall and 'R' makes them rise.
    QChar Lado = QLatin1Char('R');
    QString Historico;
    double Valor = 0;
    // InsercaoCaixa and RefCruzadaCaixa parse this with toInt. "12" becomes ORIGEM 12, and "null",
    // or any text that is not a number, becomes an SQL null or -1.
    QString Origem = QStringLiteral("null");  // digits, or "null"
};

// The switches of FIN_PARAMETRO that the postings of payments read; 'N'
// each without a row.
struct TdmIntegracaoFinanceiraServer::TParametrosCaixa
{
    // Only the payment postings of ValoresCaixaOrigem read these. LeParametrosCaixa replaces a
    // default only when the row exists and its column is not empty.
    QString OrigemCaixaBanco = QStringLiteral("N");
    QString LiquidoTituloReceber = QStringLiteral("N");
    QString LiquidoContribuicoesRetidas = QStringLiteral("N");
};

// ---- the posting ---------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::LancaCaixa(int Empresa, int Revenda, int Operacao,
                                               const QString &BancoDados, QChar TipoIntegracao,
                                               QChar Origem, TDBXCallback *cbPfMensagem,
                                               int Usuario, bool IntegraContabil,
                                               const QString &TestaCaixaAberto)
{
    // FcbEtapa points at this call's callback for the whole posting. It is put back on every exit,
    // whether by one of the early returns or by an exception caught below.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    // The later steps ask etapa.Falhou() before writing the gate entry, the accounting entry and
    // the balance carry-forward, so nothing runs after a failed step.
    const TEtapa etapa(*this);
    try {
        // Resetting all three switches to "S" first means a previous posting's origin values never
        // leak into this one. CarregaParametrosOrigem may override them next.
        sPvHold_back = sPvFloor_Plan = sPvContribuicao = QStringLiteral("S");
        const TParametrosCaixa parametros = LeParametrosCaixa(Empresa, Revenda);
        // The origin switches apply only while the launched-titles set is open and has an ORIGEM
        // column. Otherwise all three stay "S".
        if (cdsTitulosLancados->Active()) {
            TField *origem = cdsTitulosLancados->FindField(QStringLiteral("ORIGEM"));
            if (origem)
                CarregaParametrosOrigem(Empresa, Revenda, origem->AsString());
        }
        // Computed once for the messages and for the box written on the title. CaixaDesativado and
        // VerificaCaixaDisponivel recompute it from the same datasets.
        const std::optional<int> caixa = CaixaDoLancamento(Origem, TipoIntegracao);

        // A deactivated box fails the run; the posting still goes on.
        if (CaixaDesativado(Empresa, Revenda, Origem, TipoIntegracao)) {
            MarcaErro();
            EnviaMensagem(cbPfMensagem, QStringLiteral("mtError#$#[Erro 2638] Caixa [") + TextoCaixa(caixa) +
                                            QStringLiteral("] está desativado."));
        }

        // A box whose day is not open takes no posting: nothing is drawn.
        QString modalidade;
        {
            // The operation's MODALIDADE decides whether the open-day check runs. With no
            // FAT_MOVIMENTO_CAPA row it stays empty, and the check applies.
            TConsultaAberta m(sdsParametro,
                              QStringLiteral("select MODALIDADE from FAT_MOVIMENTO_CAPA where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                  QStringLiteral(" and FATOPERACAO = ") + rtl::IntToStr(Operacao));
            if (!m.Vazia())
                modalidade = m.Texto("MODALIDADE");
        }
        bool transporta = false;
        rtl::TDateTime dataCaixa = 0;
        // The check is skipped for modality 'U' or when TestaCaixaAberto is "N". In that case
        // transporta stays false, so no later balance moves. The call also fills dataCaixa, which
        // is later used for the carry-forward.
        if (modalidade != QLatin1String("U") && TestaCaixaAberto != QLatin1String("N")
            && !VerificaCaixaDisponivel(Empresa, Revenda, dataCaixa, transporta, Origem, TipoIntegracao,
                                        BancoDados)) {
            MarcaErro();
            EnviaMensagem(cbPfMensagem,
                          QStringLiteral("mtError#$#[Erro 2069] Operação que envolve Caixa. Caixa [") +
                              TextoCaixa(caixa) + QStringLiteral("] tem que estar aberto."));
            // Returning here happens before any title number is drawn, so a refused box uses up no
            // FIN_TITULO number.
            return;
        }

        TLancamentoCaixa l;
        // Differs from Revenda only for a payment reversal ('E') whose payment names another
        // REVENDA_LANCAMENTO.
        l.Revenda = RevendaDoLancamento(Origem, TipoIntegracao, Revenda);
        l.Caixa = caixa;
        l.Operacao = Operacao;
        // A reversal posted in another dealership belongs to an operation of
        // that dealership.
        if (l.Revenda != Revenda)
            l.Operacao = GravaOperacaoFinanceira(Empresa, l.Revenda, cbPfMensagem, DataAtual, Usuario, BancoDados);
        // The number comes from the FIN_TITULO / LANCA_CAIXA counter of the posting's own
        // dealership, drawn on the integration connection, so it shares that connection's
        // transaction.
        const int titulo = GeralServer().BuscaProximoNumeroTran(sdsIntegraFinanceiro->SQLConnection(),
                                                                Empresa, l.Revenda,
                                                                QStringLiteral("FIN_TITULO"),
                                                                QStringLiteral("LANCA_CAIXA"), 1);
        // Zero or a negative result is treated as no number. It is logged and the run is marked as
        // failed, and no title is written.
        if (titulo <= 0) {
            RegistraLogIntegracao(QStringLiteral("LancaCaixa: "),
                                  QStringLiteral("número de lançamento de caixa não obtido (") + rtl::IntToStr(titulo) +
                                      QLatin1Char(')'));
            MarcaErro();
            return;
        }
        l.Titulo = titulo;
        // Both bases are cleared before filling the amounts, so postings of other origins write
        // BASE_PCC 0. Only ValoresCaixaNota sets Base_PCC_Titulo again.
        Base_PCC_NF = 0;
        Base_PCC_Titulo = 0;
        if (Origem == QLatin1Char('N'))
            ValoresCaixaNota(l, Empresa, Revenda, TipoIntegracao, TestaCaixaAberto);
        else
            ValoresCaixaOrigem(l, TipoIntegracao, Usuario, parametros);

        // The statement holds cross-reference placeholders. Without accounting integration they
        // are stripped. With it, RefCruzadaCaixa fills them, and when it fails the method returns
        // before anything is executed.
        QString comando = InsercaoCaixa(l, Empresa, BancoDados);
        if (!IntegraContabil)
            comando = RemoveRefCruzada(comando);
        else if (!RefCruzadaCaixa(l, Empresa, comando, cbPfMensagem))
            return;
        // The result of the execution is not read here. The steps that follow depend on
        // etapa.Falhou() instead.
        ExecutaProtegido(comando);

        // A gate entry follows only for invoice postings whose invoice TIPO is "S". It carries the
        // posted value, the title number and the operation, and writes 0 for a missing department
        // or client.
        if (Origem == QLatin1Char('N') && !etapa.Falhou() && TextoNota("TIPO") == QLatin1String("S"))
            GravaPortaria(Empresa, Revenda, 0, l.Valor, QStringLiteral("N"), QStringLiteral("CX"),
                          QStringLiteral("null"), QStringLiteral("00"), l.Departamento.value_or(0),
                          l.Cliente.value_or(0), Operacao, l.Titulo);

        if (IntegraContabil && !etapa.Falhou()) {
            // Defaults to 1 when FIN_PARAMETRO has no row or a null TIPO_DEVOLUCAO_AUTOMATICA.
            // Only the value 2 selects the "AD" kind; every other value posts as "L".
            int tipoDevolucao = 1;
            {
                TConsultaAberta p(sdsParametro,
                                  QStringLiteral("select TIPO_DEVOLUCAO_AUTOMATICA from FIN_PARAMETRO"
                                                 " where EMPRESA = ") +
                                      rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
                if (!p.Vazia() && !p.Campo("TIPO_DEVOLUCAO_AUTOMATICA")->IsNull())
                    tipoDevolucao = p.Campo("TIPO_DEVOLUCAO_AUTOMATICA")->AsInteger();
            }
            // A missing operation is passed as 0, and the same number goes into both operation
            // parameters of LancaContabilidade.
            const int operacao = l.Operacao.value_or(0);
            // The accounting entry uses the posting's own dealership and date, and passes the
            // title number as text with no decimals.
            if (!LancaContabilidade(tipoDevolucao == 2 ? QStringLiteral("AD") : QStringLiteral("L"),
                                    sdsIntegraFinanceiro->SQLConnection(), Empresa, l.Revenda, operacao,
                                    operacao, l.Usuario.value_or(0), cbPfMensagem, QStringLiteral("null"),
                                    rtl::DateToStr(l.Data), 0, QStringLiteral("00"), 0,
                                    QString::number(l.Titulo, 'f', 0))) {
                RegistraLogIntegracao(QStringLiteral("LancaCaixa: "),
                                      QStringLiteral("lançamento contábil recusado para o caixa ") +
                                          QString::number(l.Titulo, 'f', 0));
                MarcaErro();
            }
        }

        // A closed day accepted: every later balance of the box moves.
        if (transporta && !etapa.Falhou() && l.Caixa)
            AtualizaSaldoCaixa(Empresa, l.Revenda, l.Lado == QLatin1Char('P') ? -l.Valor : l.Valor, dataCaixa,
                               *l.Caixa);
    } catch (...) {
        // Every exception ends here, including those thrown when a source dataset is empty. It is
        // recorded against LancaCaixa and never reaches the caller.
        MarcaErroExcecao(QStringLiteral("LancaCaixa"));
    }
}

// Origin 'N': the invoice, its current condition and, outside the
// integration's own modes, the launched cash title being reversed.
void TdmIntegracaoFinanceiraServer::ValoresCaixaNota(TLancamentoCaixa &l, int Empresa, int Revenda,
                                                     QChar TipoIntegracao, const QString &TestaCaixaAberto)
{
    // 'N' and 'D' are the integration's own modes: the invoice condition is the source. Any other
    // mode reverses the launched cash title.
    const bool integracao = TipoIntegracao == QLatin1Char('N') || TipoIntegracao == QLatin1Char('D');
    // The invoice's PCC base is computed first, because BasePCCTitulo below needs it.
    Base_PCC_NF = BasePCCNotaFiscal();
    l.Cliente = Inteiro(cdsInformacaoNota->FieldByName(QStringLiteral("CLIENTE")));
    l.Operacao = Inteiro(cdsInformacaoNota->FieldByName(QStringLiteral("OPERACAO")));
    l.Departamento = Inteiro(cdsInformacaoNota->FieldByName(QStringLiteral("DEPARTAMENTO")));
    l.Usuario = Inteiro(cdsInformacaoNota->FieldByName(QStringLiteral("USUARIO")));
    // FindField is used here so that a condition set without CONDICAO or CONTADOR columns yields
    // null rather than failing.
    l.Condicao = Inteiro(cdsCondicoesNota->FindField(QStringLiteral("CONDICAO")));
    l.Contador = Inteiro(cdsCondicoesNota->FindField(QStringLiteral("CONTADOR")));
    // The posting takes today's date when the open-day check is off or when reversing. Otherwise
    // it takes the invoice's entry/exit date.
    l.Data = (TestaCaixaAberto == QLatin1String("N") || !integracao)
                 ? DataAtual
                 : cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();

    // The attendances of the invoice's rows, its current row kept.
    QString contatos;
    // The loop moves the invoice cursor over every row, gathering each CONTATO followed by a space
    // (for example "12 15 "). The saved position is restored afterwards, so NOME here and TIPO and
    // TOT_NOTA_FISCAL later are read from the original row.
    const int atual = cdsInformacaoNota->RecNo();
    for (cdsInformacaoNota->First(); !cdsInformacaoNota->Eof(); cdsInformacaoNota->Next())
        contatos += cdsInformacaoNota->FieldByName(QStringLiteral("CONTATO"))->AsString() + QLatin1Char(' ');
    cdsInformacaoNota->SetRecNo(atual);

    if (integracao) {
        // An invoice of TIPO "E" is paid ('P'). Any other TIPO, "S" included, is received ('R').
        l.Lado = TextoNota("TIPO") == QLatin1String("E") ? QLatin1Char('P') : QLatin1Char('R');
        l.Historico = QStringLiteral("Ref. Nota(s) Fiscal(is): ");
        l.Valor = cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat();
    } else {
        // A reversal needs the launched title. This throw ends the posting through LancaCaixa's
        // handler, before any statement is built.
        if (!cdsTitulosLancados->Active() || cdsTitulosLancados->IsEmpty())
            throw EDatabaseError(QStringLiteral("Nenhum lançamento de caixa a estornar."));
        const QString lado =
            cdsTitulosLancados->FieldByName(QStringLiteral("PAGAR_RECEBER"))->AsString().trimmed();
        // The reversal takes the opposite side of the launched title. 'R' becomes 'P', and any
        // other value, an empty one included, becomes 'R'.
        l.Lado = lado == QLatin1String("R") ? QLatin1Char('P') : QLatin1Char('R');
        l.Historico = QStringLiteral("Ref. Cancelamento Nota(s) Fiscal(is): ");
        l.Valor = cdsTitulosLancados->FieldByName(QStringLiteral("VAL_TITULO"))->AsFloat();
        // The reversal stands under the condition row of the posting it
        // reverses, whichever cash condition of the box is current: each
        // condition's postings then net to none.
        TConsultaAberta p(sdsAuxiliar, QStringLiteral("select CONDICAO, CONTADOR_OPERACAO_CONDICAO from FIN_TITULO"
                                                      " where ") +
                                           ChaveTituloLancado(Empresa, Revenda));
        // When no FIN_TITULO row matches the launched title's key, the current condition's
        // CONDICAO and CONTADOR read above stay in place.
        if (!p.Vazia()) {
            l.Condicao = Inteiro(p.Campo("CONDICAO"));
            l.Contador = Inteiro(p.Campo("CONTADOR_OPERACAO_CONDICAO"));
        }
    }
    // Built as plain text: the statement quotes it (a name with an
    // apostrophe, D'OESTE, is data like any other).
    l.Historico += contatos + QStringLiteral("Cliente: ") +
                   cdsInformacaoNota->FieldByName(QStringLiteral("NOME"))->AsString();

    // The condition's ORIGEM goes to VerificaOrigem as text, empty when the condition set has no
    // such column.
    TField *origem = cdsCondicoesNota->FindField(QStringLiteral("ORIGEM"));
    VerificaOrigem(Empresa, Revenda, l.Origem, origem ? origem->AsString() : QString());

    // Computed after l.Valor is final, from the posted value, the invoice total and the invoice
    // base. InsercaoCaixa writes it as BASE_PCC.
    Base_PCC_Titulo = BasePCCTitulo(
        l.Valor, cdsInformacaoNota->FieldByName(QStringLiteral("TOT_NOTA_FISCAL"))->AsFloat(), Base_PCC_NF);
}

// Builds the FIN_TITULO insert as a fixed cash title: installment "00", TIPO "CX", collection type
// "C", authorized, STATUS "PT". Issue, due and accounting dates all equal l.Data.
QString TdmIntegracaoFinanceiraServer::InsercaoCaixa(const TLancamentoCaixa &l, int Empresa,
                                                     const QString &BancoDados)
{
    TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
    // Each optional field becomes an explicit null column, so the insert always names the same set
    // of columns whatever is known.
    const auto inteiro = [&ins](const char *Coluna, const std::optional<int> &Valor) {
        if (Valor)
            ins.Inteiro(QString::fromLatin1(Coluna), *Valor);
        else
            ins.Nulo(QString::fromLatin1(Coluna));
    };
    ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
        .Inteiro(QStringLiteral("REVENDA"), l.Revenda)
        .Numero(QStringLiteral("TITULO"), l.Titulo)
        .Texto(QStringLiteral("DUPLICATA"), QStringLiteral("00"))
        .Texto(QStringLiteral("TIPO"), QStringLiteral("CX"))
        .Texto(QStringLiteral("TIPO_COBRANCA"), QStringLiteral("C"))
        .Texto(QStringLiteral("AUTORIZACAO"), QStringLiteral("S"))
        .Texto(QStringLiteral("STATUS"), QStringLiteral("PT"));
    inteiro("CLIENTE", l.Cliente);
    inteiro("OPERACAO", l.Operacao);
    inteiro("DEPARTAMENTO", l.Departamento);
    inteiro("CAIXA", l.Caixa);
    inteiro("USUARIO", l.Usuario);
    ins.Data(QStringLiteral("DTA_EMISSAO"), l.Data)
        .Data(QStringLiteral("DTA_VENCIMENTO"), l.Data)
        .Data(QStringLiteral("DTA_CONTABIL"), l.Data)
        .Texto(QStringLiteral("PAGAR_RECEBER"), QString(l.Lado))
        .Texto(QStringLiteral("HISTORICO"), l.Historico)
        .Dinheiro(QStringLiteral("VAL_TITULO"), l.Valor);
    bool numero = false;
    // "null" does not parse as a number, so a posting without an origin writes ORIGEM as null.
    const int origem = l.Origem.toInt(&numero);
    if (numero)
        ins.Inteiro(QStringLiteral("ORIGEM"), origem);
    else
        ins.Nulo(QStringLiteral("ORIGEM"));
    // Base_PCC_Titulo is the member set by ValoresCaixaNota, or 0 after the reset in LancaCaixa.
    // DTA_ULTIMA_ALTERACAO always takes today's date, not l.Data.
    ins.Dinheiro(QStringLiteral("BASE_PCC"), Base_PCC_Titulo)
        .Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual);
    inteiro("CONDICAO", l.Condicao);
    inteiro("CONTADOR_OPERACAO_CONDICAO", l.Contador);
    // The returned text still holds the cross-reference placeholders, which LancaCaixa must either
    // strip or fill before executing.
    return ins.ComIntegracao().Comando();
}

// The cross reference fills the statement's placeholders; false (Erro set,
// nothing written) when the library gives none.
bool TdmIntegracaoFinanceiraServer::RefCruzadaCaixa(const TLancamentoCaixa &l, int Empresa,
                                                    QString &Comando, TDBXCallback *cbPfMensagem)
{
    bool numero = false;
    const int origem = l.Origem.toInt(&numero);
    int revendaRef = 0;
    QString textoRef;
    // A missing box is sent as -1, and so is an origin that is not a number. The document is "CX"
    // and the kind is "LC", with the posting's side passed as text.
    const int ref = BuscaRefCruzada(Empresa, l.Revenda, l.Caixa.value_or(-1), -1, numero ? origem : -1,
                                    QStringLiteral("CX"), QStringLiteral("LC"), QStringLiteral("C"),
                                    revendaRef, textoRef, cbPfMensagem, true, QString(l.Lado));
    // Only a negative result counts as no reference. Zero or more is accepted and goes into the
    // statement.
    if (ref < 0) {
        RegistraLogIntegracao(QStringLiteral("LancaCaixa: "),
                              QStringLiteral("referência cruzada não obtida para o caixa ") +
                                  QString::number(l.Titulo, 'f', 0));
        MarcaErro();
        return false;
    }
    // The statement is rewritten in place with the dealership and the reference number that the
    // lookup returned.
    Comando = PreencheRefCruzada(Comando, revendaRef, ref);
    return true;
}

// ---- postings of launched titles and payments -----------------------------------------

TdmIntegracaoFinanceiraServer::TParametrosCaixa
TdmIntegracaoFinanceiraServer::LeParametrosCaixa(int Empresa, int Revenda)
{
    TParametrosCaixa p;
    // Reads the three switches of the given company and dealership, and the payment postings then
    // use them.
    TConsultaAberta c(sdsParametro,
                      QStringLiteral("select ORIGEM_CAIXABANCO, VLR_LIQUIDO_TITULOREC, VLR_LIQ_CONTRIRETIDAS"
                                     " from FIN_PARAMETRO where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
    // An empty switch reads as a missing row: 'N'.
    const auto chave = [&c](const char *Coluna) {
        const QString t = c.Texto(Coluna);
        return t.isEmpty() ? QStringLiteral("N") : t;
    };
    if (!c.Vazia()) {
        p.OrigemCaixaBanco = chave("ORIGEM_CAIXABANCO");
        p.LiquidoTituloReceber = chave("VLR_LIQUIDO_TITULOREC");
        p.LiquidoContribuicoesRetidas = chave("VLR_LIQ_CONTRIRETIDAS");
    }
    return p;
}

// Sets the hold-back, floor-plan and contribution switches that ValoresCaixaOrigem reads for
// non-receivable payments.
void TdmIntegracaoFinanceiraServer::CarregaParametrosOrigem(int Empresa, int Revenda, const QString &Origem)
{
    sPvHold_back = sPvFloor_Plan = sPvContribuicao = QStringLiteral("S");
    // The origin is trimmed first, so " 7 " reads as 7. Text that is not a number, an empty one
    // included, leaves all three switches at "S".
    const QString origem = Origem.trimmed();
    bool numero = false;
    const int codigo = origem.toInt(&numero);
    if (!numero)
        return;
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select CONSIDERAR_VAL_HOLD_BACK, CONSIDERAR_VAL_FLOOR_PLAN,"
                                     " CONSIDERAR_VAL_CONTRIBUICAO from FIN_ORIGEM where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and ORIGEM = ") + rtl::IntToStr(codigo));
    if (c.Vazia())
        return;
    // A found FIN_ORIGEM row replaces all three switches exactly as read. Anything but "S", an
    // empty text included, then leaves that amount out of the payment value.
    sPvHold_back = c.Texto("CONSIDERAR_VAL_HOLD_BACK");
    sPvFloor_Plan = c.Texto("CONSIDERAR_VAL_FLOOR_PLAN");
    sPvContribuicao = c.Texto("CONSIDERAR_VAL_CONTRIBUICAO");
}

// A payment reversal ('E') is posted in the dealership that launched the
// payment (REVENDA_LANCAMENTO) when it names one.
int TdmIntegracaoFinanceiraServer::RevendaDoLancamento(QChar Origem, QChar TipoIntegracao, int Revenda) const
{
    // The launching dealership counts only for reversals ('E') of a non-invoice origin whose
    // payment set is open and not empty. A null or absent REVENDA_LANCAMENTO keeps Revenda.
    if (Origem == QLatin1Char('N') || TipoIntegracao != QLatin1Char('E') || !cdsPagamentos->Active()
        || cdsPagamentos->IsEmpty())
        return Revenda;
    return Inteiro(cdsPagamentos->FindField(QStringLiteral("REVENDA_LANCAMENTO"))).value_or(Revenda);
}

namespace {

// A field of the row as text and as an amount (a missing or null field: empty, 0).
QString TextoDe(TDataSet *ds, const char *Campo)
{
    // The text is trimmed, so a padded code such as "CR " compares equal to "CR".
    TField *f = ds->FindField(QString::fromLatin1(Campo));
    return f ? f->AsString().trimmed() : QString();
}
double ValorDe(TDataSet *ds, const char *Campo)
{
    TField *f = ds->FindField(QString::fromLatin1(Campo));
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

} // namespace

// Other origins: the launched title (mode 'A') or the payment is the source.
void TdmIntegracaoFinanceiraServer::ValoresCaixaOrigem(TLancamentoCaixa &l, QChar TipoIntegracao, int Usuario,
                                                       const TParametrosCaixa &Parametros)
{
    // The mode picks the source row: the launched title for 'A', the payment row otherwise. The
    // launched title, when present, gives the side, TIPO and STATUS.
    const char modo = TipoIntegracao.toLatin1();
    TClientDataSet *lancado = cdsTitulosLancados;
    TClientDataSet *fonte = modo == 'A' ? cdsTitulosLancados : cdsPagamentos;
    // An empty source ends the posting with an error, caught in LancaCaixa, before any amount is
    // read.
    if (!fonte->Active() || fonte->IsEmpty())
        throw EDatabaseError(QStringLiteral("Nenhum título ou pagamento de origem do lançamento de caixa."));
    const bool temLancado = lancado->Active() && !lancado->IsEmpty();
    // With no launched title, side, TIPO and STATUS read as empty, so the side falls back to 'R'
    // and the history says "Cliente".
    const auto doLancado = [&](const char *Campo) { return temLancado ? TextoDe(lancado, Campo) : QString(); };

    l.Cliente = Inteiro(fonte->FindField(QStringLiteral("CLIENTE")));
    l.Departamento = Inteiro(fonte->FindField(QStringLiteral("DEPARTAMENTO")));
    // The launched title's department fills in only when the source has none.
    if (!l.Departamento && temLancado)
        l.Departamento = Inteiro(lancado->FindField(QStringLiteral("DEPARTAMENTO")));
    // -1 means no user, and the title then gets a null USUARIO.
    l.Usuario = Usuario == -1 ? std::nullopt : std::optional<int>(Usuario);
    l.Data = DataAtual;

    const QString ladoLancado = doLancado("PAGAR_RECEBER");
    const QChar oposto = ladoLancado == QLatin1String("R") ? QLatin1Char('P') : QLatin1Char('R');
    const QString tipoLancado = doLancado("TIPO");
    const QString status = doLancado("STATUS");
    const QString titulo = TextoDe(fonte, "TITULO");
    const QString nome = TextoDe(fonte, "NOME");
    // "-installment" and who the other party is, for receivables and payables.
    QString parte;
    // Receivable and payable titles get their installment. Example: TIPO "CR" with DUPLICATA "02"
    // gives "-02 Cliente: ", and "CP" gives a " Fornecedor: " label.
    if (tipoLancado == QLatin1String("CR") || tipoLancado == QLatin1String("CP"))
        parte = QLatin1Char('-') + TextoDe(fonte, "DUPLICATA");
    parte += tipoLancado == QLatin1String("CP") ? QStringLiteral(" Fornecedor: ") : QStringLiteral(" Cliente: ");

    // Built as plain text: the statement quotes it.
    if (modo == 'P') {
        // A payment keeps the launched title's own side. Example: "Ref. Pagto Titulo(CP)123-01
        // Fornecedor: " followed by the name.
        l.Lado = ladoLancado.isEmpty() ? QLatin1Char('R') : ladoLancado.at(0);
        l.Historico = (l.Lado == QLatin1Char('R') ? QStringLiteral("Ref. Recebimento Titulo(")
                                                  : QStringLiteral("Ref. Pagto Titulo(")) +
                      tipoLancado + QLatin1Char(')') + titulo + parte + nome;
        // The check number is read as an amount only to test that one is present. Its text then
        // follows after a carriage return.
        const double cheque = ValorDe(fonte, "NRO_CHEQUE");
        if (cheque > 0)
            l.Historico += QStringLiteral("\rCheque nr. ") + TextoDe(fonte, "NRO_CHEQUE");
    } else {
        // Only an advance of STATUS "CA" or a check return of STATUS "CD" keeps the launched side.
        // Every other case, reversals ('E') included, takes the opposite side.
        const bool mesmoLado = (modo == 'A' && status == QLatin1String("CA"))
                               || (modo == 'V' && status == QLatin1String("CD"));
        l.Lado = mesmoLado && !ladoLancado.isEmpty() ? ladoLancado.at(0) : oposto;
        if (modo == 'V')
            l.Historico = (status == QLatin1String("CD") ? QStringLiteral("Ref. Exclusão de Devolução de Cheque: ")
                                                         : QStringLiteral("Ref. Devolução de Cheque: ")) +
                          titulo + QStringLiteral(" Cliente:") + nome;
        else if (modo == 'A')
            l.Historico = QStringLiteral("Ref. Adiantamento: ") + titulo + QStringLiteral(" Cliente:") + nome;
        else
            l.Historico = QStringLiteral("Ref. Estorno Titulo: ") + titulo + parte + nome;
    }

    if (modo == 'A') {
        l.Valor = ValorDe(fonte, "VAL_TITULO");
    } else if (modo == 'V') {
        // A returned check posts its returned amount plus its fee, with missing fields counted as
        // 0.
        l.Valor = ValorDe(fonte, "VAL_DEVOLUCAO") + ValorDe(fonte, "VAL_TAXA");
    } else {
        const auto v = [&](const char *Campo) { return ValorDe(fonte, Campo); };
        // Payables, and titles of any TIPO other than "CR", add the hold-back, floor-plan and
        // contribution amounts only when the matching origin switch is "S".
        if (tipoLancado != QLatin1String("CR")) {
            l.Valor = v("VAL_PAGAMENTO") + v("VAL_ACRESCIMO") + v("VAL_MULTA") - v("VAL_DESCONTO") - v("VAL_BONUS");
            if (sPvHold_back == QLatin1String("S"))
                l.Valor += v("VAL_HOLD_BACK");
            if (sPvFloor_Plan == QLatin1String("S"))
                l.Valor += v("VAL_FLOOR_PLAN");
            if (sPvContribuicao == QLatin1String("S"))
                l.Valor += v("VAL_CONTRIBUICAO");
        } else {
            // A receivable always counts the floor plan. Example: payment 100, increase 5,
            // discount 10 and hold-back 3 with the switch at "N" give 100 + 5 - 10 - 3 = 92.
            l.Valor = v("VAL_PAGAMENTO") + v("VAL_ACRESCIMO") + v("VAL_MULTA") + v("VAL_FLOOR_PLAN") -
                      v("VAL_DESCONTO") - v("VAL_BONUS");
            if (Parametros.LiquidoTituloReceber == QLatin1String("N"))
                l.Valor -= v("VAL_HOLD_BACK") + v("VAL_CONTRIBUICAO");
            // Retained contributions come off only when the FIN_PARAMETRO switch is "S".
            if (Parametros.LiquidoContribuicoesRetidas == QLatin1String("S"))
                l.Valor -= v("VAL_CONTRIB_RETIDAS");
        }
        // A reversal posts the size of the sum. Its direction comes only from l.Lado.
        if (modo == 'E')
            l.Valor = std::fabs(l.Valor);
    }
    // Sums of amounts of two decimals are written to the cent.
    l.Valor = rtl::SimpleRoundTo(l.Valor, -2);

    l.Origem = QStringLiteral("null");
    // Only payments carry an origin, and only with the cash-bank origin switch at "S" and a
    // launched title whose ORIGEM is not null.
    if (modo == 'P' && Parametros.OrigemCaixaBanco == QLatin1String("S") && temLancado) {
        const std::optional<int> origem = Inteiro(lancado->FindField(QStringLiteral("ORIGEM")));
        if (origem)
            l.Origem = rtl::IntToStr(*origem);
    }
}

// ---- the box -------------------------------------------------------------------------

std::optional<int> TdmIntegracaoFinanceiraServer::CaixaDoLancamento(QChar Origem, QChar TipoIntegracao) const
{
    // An invoice posting uses the current condition row's box. Modes 'A' and 'C' use the launched
    // title, and any other mode uses the payment row.
    if (Origem == QLatin1Char('N'))
        return Inteiro(cdsCondicoesNota->FindField(QStringLiteral("CAIXA")));
    TClientDataSet *fonte = (TipoIntegracao == QLatin1Char('A') || TipoIntegracao == QLatin1Char('C'))
                                ? cdsTitulosLancados
                                : cdsPagamentos;
    // An empty or closed source means no box. The open-day check then refuses the posting.
    if (!fonte->Active() || fonte->IsEmpty())
        return std::nullopt;
    return Inteiro(fonte->FindField(QStringLiteral("CAIXA")));
}

// Looks the box up in the posting's own dealership, querying CAIXA -1 when no box is known. Only a
// found row with CAIXA_INATIVO "S" counts as deactivated, so a missing row does not stop the
// posting.
bool TdmIntegracaoFinanceiraServer::CaixaDesativado(int Empresa, int Revenda, QChar Origem,
                                                    QChar TipoIntegracao)
{
    const std::optional<int> caixa = CaixaDoLancamento(Origem, TipoIntegracao);
    TConsultaAberta c(sdsSaldoCaixa,
                      QStringLiteral("select CAIXA_INATIVO from FIN_CAIXA where EMPRESA = ") + rtl::IntToStr(Empresa) +
                          QStringLiteral(" and REVENDA = ") + rtl::IntToStr(RevendaDoLancamento(Origem, TipoIntegracao, Revenda)) +
                          QStringLiteral(" and CAIXA = ") +
                          rtl::IntToStr(caixa.value_or(-1)));
    return !c.Vazia() && c.Texto("CAIXA_INATIVO") == QLatin1String("S");
}

// Data is set before the box is tested, so the caller holds the day even when the answer is false.
// Invoice postings other than cancellations ('C') test the invoice's entry/exit day; all others
// test today.
bool TdmIntegracaoFinanceiraServer::VerificaCaixaDisponivel(int Empresa, int Revenda, rtl::TDateTime &Data,
                                                            bool &Transporta, QChar Origem,
                                                            QChar TipoIntegracao, const QString &BancoDados)
{
    Transporta = false;
    const std::optional<int> caixa = CaixaDoLancamento(Origem, TipoIntegracao);
    Data = (Origem == QLatin1Char('N') && TipoIntegracao != QLatin1Char('C'))
               ? cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime()
               : DataAtual;
    // With no box there is nothing to open, so the posting is refused.
    if (!caixa)
        return false;
    return CaixaAberto(Empresa, RevendaDoLancamento(Origem, TipoIntegracao, Revenda), Transporta, Data,
                       BancoDados, *caixa);
}

// Answers for the day's FIN_SALDO_CAIXA row. With no row for that day the box is not open, and any
// DIA_ENCERRADO other than "S" means open with nothing to carry forward.
bool TdmIntegracaoFinanceiraServer::CaixaAberto(int Empresa, int Revenda, bool &Transporta, rtl::TDateTime Data,
                                                const QString &BancoDados, int Caixa)
{
    Transporta = false;
    QString encerrado;
    QString operacional;
    {
        TConsultaAberta c(sdsSaldoCaixa,
                          QStringLiteral("select SC.DIA_ENCERRADO, FC.OPERACIONAL from FIN_SALDO_CAIXA SC"
                                         " left join FIN_CAIXA FC on FC.EMPRESA = SC.EMPRESA"
                                         " and FC.REVENDA = SC.REVENDA and FC.CAIXA = SC.CAIXA"
                                         " where SC.EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and SC.REVENDA = ") + rtl::IntToStr(Revenda) +
                              QStringLiteral(" and SC.CAIXA = ") + rtl::IntToStr(Caixa) +
                              QStringLiteral(" and SC.DTA_SALDO = ") + DataPSql(BancoDados, Data));
        if (c.Vazia())
            return false;
        encerrado = c.Texto("DIA_ENCERRADO");
        operacional = c.Texto("OPERACIONAL");
    }
    if (encerrado != QLatin1String("S"))
        return true;
    // The session user, not the invoice's: this program's session user is 0,
    // who holds every function.
    const int usuario = Aplicacao ? Aplicacao->Usuario() : 0;
    // A closed day is accepted only for a box whose OPERACIONAL is "N" and a user holding function
    // 270. Transporta then tells LancaCaixa to move the later balances.
    if (operacional == QLatin1String("N") && GeralServer().PermissaoFuncao(usuario, kFuncaoCaixaEncerrado)) {
        Transporta = true;
        return true;
    }
    return false;
}

// Adds Valor to every balance of the box dated strictly after Data. The day's own balance is left
// as it is.
bool TdmIntegracaoFinanceiraServer::AtualizaSaldoCaixa(int Empresa, int Revenda, double Valor,
                                                       rtl::TDateTime Data, int Caixa)
{
    // The date literal is built for the application's database, or for an empty name when there is
    // no application object.
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();
    // The result comes from ExecutaProtegido, and LancaCaixa does not read it.
    return ExecutaProtegido(QStringLiteral("update FIN_SALDO_CAIXA set VAL_SALDO = VAL_SALDO + ") +
                            TInsercaoTitulo::TextoDinheiro(Valor, QStringLiteral("VAL_SALDO")) +
                            QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(Empresa) +
                            QStringLiteral(" and   REVENDA = ") + rtl::IntToStr(Revenda) +
                            QStringLiteral(" and   CAIXA   = ") + rtl::IntToStr(Caixa) +
                            QStringLiteral(" and   DTA_SALDO > ") + DataPSql(banco, Data));
}

// ---- financial operations ------------------------------------------------------------

int TdmIntegracaoFinanceiraServer::GravaOperacaoFinanceira(int Empresa, int Revenda,
                                                           TDBXCallback *cbPfMensagem, rtl::TDateTime Data,
                                                           int Usuario, const QString &BancoDados)
{
    // Stays 0 when an exception comes before a number is drawn. That 0, or any non-positive number
    // drawn, is what the caller receives.
    int operacao = 0;
    try {
        // Inside the caller's transaction the number is drawn in it; outside
        // one, on the shared connection with the caller's messages.
        TSQLConnection *conexao = sdsIntegraFinanceiro->SQLConnection();
        // The server connection module, when present, decides whether a transaction is open.
        // Otherwise the integration connection decides, and no connection counts as outside one.
        const bool emTransacao = dmConexao && dmConexao->Servidor()
                                     ? dmConexao->Servidor()->EmTransacao()
                                     : conexao && conexao->InTransaction();
        operacao = emTransacao
                       ? GeralServer().BuscaProximoNumeroTran(conexao, Empresa, Revenda,
                                                              QStringLiteral("GER_OPERACAO"),
                                                              QStringLiteral("OPERACAO"), 1)
                       : GeralServer().BuscaProximoNumero(Empresa, Revenda, QStringLiteral("GER_OPERACAO"),
                                                          QStringLiteral("OPERACAO"), cbPfMensagem, 1);
        if (operacao <= 0) {
            RegistraLogIntegracao(QStringLiteral("GravaOperacaoFinanceira: "),
                                  QStringLiteral("número de operação não obtido (") + rtl::IntToStr(operacao) +
                                      QLatin1Char(')'));
            MarcaErro();
            return operacao;
        }
        // The row is dated with Data and always described as "Operacao Financeira". A negative
        // user is written as null.
        ExecutaProtegido(QStringLiteral(" insert into GER_OPERACAO  (EMPRESA, REVENDA, OPERACAO,   DTA_OPERACAO,"
                                        " DES_OPERACAO, USUARIO)  values (") +
                         rtl::IntToStr(Empresa) + QStringLiteral(", ") + rtl::IntToStr(Revenda) + QStringLiteral(", ") + rtl::IntToStr(operacao) +
                         QStringLiteral(", ") + DataPSql(BancoDados, Data) +
                         QStringLiteral(", 'Operacao Financeira', ") +
                         (Usuario < 0 ? QStringLiteral("null") : rtl::IntToStr(Usuario)) + QLatin1Char(')'));
    } catch (...) {
        // Any exception is recorded here and not rethrown. When the insert threw, the number
        // already drawn is still returned.
        MarcaErroExcecao(QStringLiteral("GravaOperacaoFinanceira"));
    }
    return operacao;
}
