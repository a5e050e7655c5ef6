// The automatic return of origin amounts on a cancellation: a title of the
// cancelled invoice that was generated against amounts of earlier titles
// (FIN_TITULO_ORIGEM) gives that amount back to the client, as return records
// on the client's open titles that allow it and, for what they cannot take,
// as a new payable, advance or receivable, with an alert to the users the
// dealership names. Called by the cancellation's title loop, which keeps its
// own list of titles across it.
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsArredondamento.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"

#include <QScopedValueRollback>

#include <cmath>
#include <vector>

namespace {

using integracao::TextoCampo;

// Rounds to cents as ArredondaValor does with -2. The comparisons below round both sides, so a
// float residue such as 99.999999 returned against 100.00 due leaves nothing to return.
double ArredondaCentavos(double Valor) { return ArredondaValor(-2, Valor); }

// The launched-title columns of a proposal's titles: those of the
// cancellation's list up to PROPOSTA.
const QString kColunasProposta = QStringLiteral(
    "select FT.TIPO, FT.VAL_TITULO, FT.PAGAR_RECEBER, FT.STATUS, FT.TITULO, FT.DUPLICATA, FT.CLIENTE,"
    " FC.NOME, FT.GRUPO, FT.TRANSACAO, FT.EMPRESA, FT.REVENDA, FT.OPERACAO, FT.TIPO_COBRANCA, FT.CAIXA,"
    " FT.BANCO, FT.DEPARTAMENTO, FT.USUARIO, FT.ORIGEM, FT.DTA_VENCIMENTO, FT.HISTORICO,"
    " cast('0' as varchar(20)) as NRO_CHEQUE, FT.NUMERO_CHEQUE, FT.ORIGEM_FORMULA_CUSTEIO,"
    " FT.EXCLUI_TITULO_NA_DEVOLUCAO, coalesce(CP.DEVOLUCAO_AUTOMATICA, 'S') as DEVOLUCAO_AUTOMATICA,"
    " FT.PROPOSTA"
    " from FIN_TITULO FT"
    " join FAT_CLIENTE FC on FC.CLIENTE = FT.CLIENTE"
    " left join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = FT.EMPRESA and CP.CONDICAO = FT.CONDICAO");

// The return record's history ends with NotaDevolucao's number.
const QString kHistoricoDevolucao = QStringLiteral("VALOR REFERENTE DEVOLUCAO CONF NF: ");
const QString kAssuntoAlerta = QStringLiteral("AVISO CRÉDITO REF. DEVOLUÇÃO");

} // namespace

// The unnamed QChar is not read. TotalDevolvido is shared by both passes and by the placement and
// remainder steps, which add to it as they write.
void TdmIntegracaoFinanceiraServer::DevolveValorOrigem(int Empresa, int Revenda, int FatOperacao,
                                                       const QString &BancoDados, QChar,
                                                       TDBXCallback *cbPfMensagem)
{
    // FcbEtapa points at this call's callback only while the method runs, because
    // QScopedValueRollback restores the earlier value on any exit, an exception included.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    // Erro stays as the run left it: a failure before this point is still
    // the run's.
    TotalDevolvido = 0;
    // The first pass covers the invoice's launched titles. Its remainder is launched with 'P' and
    // the second pass's with 'R', a value that only the advance writer receives.
    if (CarregaTitulosLancados(Empresa, Revenda, InteiroNota("OPERACAO"), -1, QString(), QString(),
                               QStringLiteral("D"))) {
        ColocaDevolucoes(Empresa, Revenda, FatOperacao, BancoDados);
        LancaRestoDevolucao(Empresa, Revenda, FatOperacao, BancoDados, QLatin1Char('P'), cbPfMensagem);
    }
    // The vehicle proposal's titles, with what the first pass returned
    // (its remainder included) already counted.
    if (CarregaTitulosProposta(Empresa, Revenda, InteiroNota("CONTATO"))) {
        // The second pass starts from the first pass's TotalDevolvido, so it places and launches
        // only what is still left after that pass.
        ColocaDevolucoes(Empresa, Revenda, FatOperacao, BancoDados);
        LancaRestoDevolucao(Empresa, Revenda, FatOperacao, BancoDados, QLatin1Char('R'), cbPfMensagem);
    }
}

// The placement loop: a return record on every open title of the list that
// allows one, while something is left to return (in cents: a float's last
// digit is nothing left).
void TdmIntegracaoFinanceiraServer::ColocaDevolucoes(int Empresa, int Revenda, int FatOperacao,
                                                     const QString &BancoDados)
{
    // GravaDevolucaoTitulo reads the record t stands on, so the loop's position is the title being
    // returned.
    TClientDataSet *t = cdsTitulosLancados;
    // A failure marked in Erro stops the placement at the next title, and the titles already
    // returned keep their records.
    for (t->First(); !t->Eof() && !Erro; t->Next()) {
        const QString tipo = TextoCampo(t, "TIPO");
        const QString status = TextoCampo(t, "STATUS");
        // Skipped are types CX, AD and CH, titles whose DEVOLUCAO_AUTOMATICA or
        // EXCLUI_TITULO_NA_DEVOLUCAO is not 'S', and any status other than EM or PP. Every title
        // is also skipped once the rounded total returned reaches the rounded amount due, as with
        // 100.00 of 100.00.
        if (tipo == QLatin1String("CX") || tipo == QLatin1String("AD") || tipo == QLatin1String("CH")
            || TextoCampo(t, "DEVOLUCAO_AUTOMATICA") != QLatin1String("S")
            || TextoCampo(t, "EXCLUI_TITULO_NA_DEVOLUCAO") != QLatin1String("S")
            || (status != QLatin1String("EM") && status != QLatin1String("PP"))
            || !(ArredondaCentavos(TotalDevolvido) < ArredondaCentavos(ValorDevolucao)))
            continue;
        GravaDevolucaoTitulo(Empresa, Revenda, BancoDados);
        // The invoice's origin links are deleted after each placed return. ExecutaSemGuarda has no
        // catch, so a failing delete leaves this loop and DevolveValorOrigem by exception.
        ExecutaSemGuarda(QStringLiteral("delete from FIN_TITULO_ORIGEM where EMPRESA = ") + rtl::IntToStr(Empresa) +
                         QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) + QStringLiteral(" and FATOPERACAO = ") +
                         rtl::IntToStr(FatOperacao) + QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(InteiroNota("OPERACAO")));
    }
}

// The remainder rule: what the titles could not take becomes a title of the
// client's. It counts as returned, so a later pass neither places it again
// nor writes it twice.
void TdmIntegracaoFinanceiraServer::LancaRestoDevolucao(int Empresa, int Revenda, int FatOperacao,
                                                        const QString &BancoDados, QChar PagarReceber,
                                                        TDBXCallback *cbPfMensagem)
{
    // Both sides are rounded to cents: due 100.00 against returned 100.004 leaves no remainder and
    // so no title.
    if (!(ArredondaCentavos(ValorDevolucao) > ArredondaCentavos(TotalDevolvido)))
        return;
    // Due 100.00 with 62.50 returned by the titles gives a remainder title of 37.50.
    const double resto = ArredondaCentavos(ValorDevolucao - TotalDevolvido);
    ParcelasProcessadas = 1;
    ParcelasProcessadasCR = 1;
    // The invoice and its conditions are loaded again for FatOperacao with an empty Tipo, that is
    // the whole invoice, before the writers read them.
    CarregaInformacaoNota(Empresa, Revenda, FatOperacao, QString());
    CarregaCondicoesNota(Empresa, Revenda, FatOperacao, QString());
    // A cancellation loads no installment days, and the writers read the
    // current one: the title falls due as the first condition's first
    // installment.
    cdsCondicoesNota->First();
    CarregaCondicaoDias(Empresa);
    cdsCondicaoDias->First();
    const QString nome = TextoNota("NOME");
    // A TIPO 'E' invoice gets a payable or an advance, each with an alert to the users. Any other
    // type gets a receivable and no alert.
    if (TextoNota("TIPO") == QLatin1String("E")) {
        // Only the parameter value 2 chooses the advance; 1, the default for a missing parameter,
        // and any other value choose the payable.
        if (BuscaTipoDevolucaoAutomatica(Empresa, Revenda) == 2) {
            double titulo = 0;
            QString duplicata;
            GravaTituloAdiantamento(Empresa, Revenda, FatOperacao, BancoDados, titulo, duplicata, PagarReceber,
                                    cbPfMensagem, false, resto);
            AvisaCreditoDevolucao(Empresa, Revenda, QStringLiteral("FOI LANÇADO UM ADIANTAMENTO PARA O CLIENTE: ") + nome,
                                  BancoDados);
        } else {
            GravaTituloPagar(Empresa, Revenda, FatOperacao, BancoDados, resto, cbPfMensagem, false);
            AvisaCreditoDevolucao(Empresa, Revenda,
                                  QStringLiteral("FOI LANÇADO UM TÍTULO A PAGAR PARA O CLIENTE: ") + nome, BancoDados);
        }
    } else {
        GravaTituloReceber(Empresa, Revenda, FatOperacao, BancoDados, resto, cbPfMensagem);
    }
    // The remainder is counted whether or not the writer succeeded, since none of the calls above
    // hands a result back here.
    TotalDevolvido += resto;
}

void TdmIntegracaoFinanceiraServer::GravaDevolucaoTitulo(int Empresa, int Revenda, const QString &BancoDados)
{
    const TEtapa etapa(*this);
    try {
        // This is the key of the title cdsTitulosLancados stands on. It is used as a bare
        // condition after ' where ' in each query and in the status update.
        const QString chave = ChaveTituloLancado(Empresa, Revenda);
        int numero = 1;
        double devolvido = 0;
        {
            // One query gives both the next return number, the highest so far plus one (2 becomes
            // 3), and the sum already returned on this title.
            TConsultaAberta c(sdsAuxiliar, QStringLiteral("select max(NRO_DEVOLUCAO) as NUMERO,"
                                                          " sum(VAL_DEVOLUCAO) as DEVOLVIDO from FIN_DEVOLUCAO"
                                                          " where ") +
                                               chave);
            if (!c.Vazia()) {
                numero = c.Campo("NUMERO")->AsInteger() + 1;
                devolvido = c.Valor("DEVOLVIDO");
            }
        }
        double pago = 0;
        {
            TConsultaAberta c(sdsAuxiliar,
                              QStringLiteral("select sum(VAL_PAGAMENTO) as PAGO from FIN_TITULO_PAGAMENTO where ") +
                                  chave);
            if (!c.Vazia())
                pago = c.Valor("PAGO");
        }
        // This is what the title still owes: a value of 1000 with 200 returned and 300 paid leaves
        // 500.
        const double saldo =
            cdsTitulosLancados->FieldByName(QStringLiteral("VAL_TITULO"))->AsFloat() - devolvido - pago;
        const double resto = ValorDevolucao - TotalDevolvido;
        // The smaller of what is left to return and the balance is taken. With 700 left against
        // 500, it returns 500 and closes the title; with 300 left, it returns 300 and leaves the
        // title open.
        const double valor = resto >= saldo ? saldo : resto;
        // The value is counted before the insert, so a record that fails to write still counts as
        // returned.
        TotalDevolvido += valor;

        TInsercaoTitulo ins(QStringLiteral("FIN_DEVOLUCAO"), BancoDados);
        ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
            .Inteiro(QStringLiteral("REVENDA"), Revenda)
            .Numero(QStringLiteral("TITULO"), cdsTitulosLancados->FieldByName(QStringLiteral("TITULO"))->AsFloat())
            .Texto(QStringLiteral("DUPLICATA"), TextoCampo(cdsTitulosLancados, "DUPLICATA"))
            .Inteiro(QStringLiteral("CLIENTE"), cdsTitulosLancados->FieldByName(QStringLiteral("CLIENTE"))->AsInteger())
            .Texto(QStringLiteral("TIPO"), TextoCampo(cdsTitulosLancados, "TIPO"))
            .InteiroDoCampo(QStringLiteral("USUARIO"), cdsInformacaoNota->FieldByName(QStringLiteral("USUARIO")))
            .Inteiro(QStringLiteral("NRO_DEVOLUCAO"), numero)
            .Data(QStringLiteral("DTA_DEVOLUCAO"), DataDevolucao)
            .Dinheiro(QStringLiteral("VAL_DEVOLUCAO"), valor)
            .Texto(QStringLiteral("HISTORICO"), kHistoricoDevolucao + rtl::IntToStr(NotaDevolucao));
        const bool gravou = ExecutaProtegido(ins.Comando());
        // The title becomes 'DE' only when this return took its whole balance (within 0.001), the
        // record was written and the step recorded no failure. Its key then joins
        // FTitulosDevolvidos only if the status update succeeded.
        if (gravou && std::fabs(valor - saldo) < 0.001 && !etapa.Falhou()) {
            if (ExecutaProtegido(QStringLiteral("update FIN_TITULO set STATUS = 'DE', DTA_ULTIMA_ALTERACAO = ") +
                                 DataPSql(BancoDados, DataAtual) + QStringLiteral(" where ") + chave))
                FTitulosDevolvidos.insert(chave);
        }
    } catch (...) {
        // Any exception ends here under this method's name, after TotalDevolvido may already have
        // grown.
        MarcaErroExcecao(QStringLiteral("GravaDevolucaoTitulo"));
    }
}

// Follows a chain in which each missing link answers false. It finds the contact's proposal, then
// that proposal's first payment by negotiation and payment number, which must be an AD title. Next
// comes that advance's operation in FIN_TITULO under its own dealership, and finally the advance
// itself is loaded into cdsTitulosLancados.
bool TdmIntegracaoFinanceiraServer::CarregaTitulosProposta(int Empresa, int Revenda, int Contato)
{
    const QString empresa = rtl::IntToStr(Empresa);
    int proposta = 0;
    if (!LePrimeiraLinha(sdsAuxiliar,
                         QStringLiteral("select PROPOSTA from VEI_PROPOSTA where CONTATO = ") + rtl::IntToStr(Contato) +
                             QStringLiteral(" and EMPRESA = ") + empresa + QStringLiteral(" and REVENDA = ") +
                             rtl::IntToStr(Revenda),
                         [&](TSQLDataSet *s) { proposta = s->FieldByName(QStringLiteral("PROPOSTA"))->AsInteger(); }))
        return false;
    QString titulo, duplicata, cliente, tipo;
    int revendaTitulo = Revenda;
    if (!LePrimeiraLinha(sdsAuxiliar,
                         QStringLiteral("select TITULO, DUPLICATA, CLIENTE, TIPO, REVENDA_TITULO from VEI_PAGAMENTO"
                                        " where PROPOSTA = ") +
                             rtl::IntToStr(proposta) + QStringLiteral(" and EMPRESA = ") + empresa +
                             QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                             QStringLiteral(" order by NEGOCIACAO, NUMERO_PAGAMENTO"),
                         [&](TSQLDataSet *s) {
                             tipo = TextoCampo(s, "TIPO");
                             // Formatted with no decimals, so 1234.0 becomes '1234' and goes into
                             // the SQL as a number.
                             titulo = QString::number(s->FieldByName(QStringLiteral("TITULO"))->AsFloat(), 'f', 0);
                             duplicata = TextoCampo(s, "DUPLICATA");
                             cliente = rtl::IntToStr(s->FieldByName(QStringLiteral("CLIENTE"))->AsInteger());
                             // No dealership of its own: the invoice's.
                             if (s->FieldByName(QStringLiteral("REVENDA_TITULO"))->AsInteger() > 0)
                                 revendaTitulo = s->FieldByName(QStringLiteral("REVENDA_TITULO"))->AsInteger();
                         })
        || tipo != QLatin1String("AD"))
        return false;
    // A shared filter on the advance's key. Company and dealership are added per query, since the
    // advance may sit under REVENDA_TITULO.
    const QString adiantamento = QStringLiteral(" and TITULO = ") + titulo + QStringLiteral(" and DUPLICATA = ") +
                                 rtl::QuotedStr(duplicata) + QStringLiteral(" and CLIENTE = ") + cliente +
                                 QStringLiteral(" and TIPO = 'AD'");
    int operacao = 0;
    if (!LePrimeiraLinha(sdsAuxiliar,
                         QStringLiteral("select OPERACAO from FIN_TITULO where EMPRESA = ") + empresa +
                             QStringLiteral(" and REVENDA = ") + rtl::IntToStr(revendaTitulo) + adiantamento,
                         [&](TSQLDataSet *s) { operacao = s->FieldByName(QStringLiteral("OPERACAO"))->AsInteger(); })
        || operacao <= 0)
        return false;
    sdsTitulosLancados->Close();
    sdsTitulosLancados->SetCommandText(kColunasProposta + QStringLiteral(" where FT.EMPRESA = ") + empresa +
                                       QStringLiteral(" and FT.REVENDA = ") + rtl::IntToStr(revendaTitulo) +
                                       QStringLiteral(" and FT.OPERACAO = ") + rtl::IntToStr(operacao) +
                                       QStringLiteral(" and FT.TITULO = ") + titulo +
                                       QStringLiteral(" and FT.DUPLICATA = ") + rtl::QuotedStr(duplicata) +
                                       QStringLiteral(" and FT.TIPO = 'AD' order by 1"));
    // The rows are copied into cdsTitulosLancados, the dataset ColocaDevolucoes walks.
    CopiaParaClientDataSet(sdsTitulosLancados, cdsTitulosLancados);
    // This is measured before SubstituiAdiantamentosUsados(false) runs, so the answer reflects
    // what the query found. The list is then rewound for the placement loop.
    const bool achou = !cdsTitulosLancados->IsEmpty();
    SubstituiAdiantamentosUsados(false);
    cdsTitulosLancados->First();
    return achou;
}

int TdmIntegracaoFinanceiraServer::BuscaTipoDevolucaoAutomatica(int Empresa, int Revenda)
{
    TConsultaAberta c(sdsAuxiliar, QStringLiteral("select coalesce(TIPO_DEVOLUCAO_AUTOMATICA, 1) as TIPO"
                                                  " from FIN_PARAMETRO where EMPRESA = ") +
                                       rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
    // Gives 1 when FIN_PARAMETRO has no row for the dealership, and also, through coalesce, when
    // the column is null.
    return c.Vazia() ? 1 : c.Campo("TIPO")->AsInteger();
}

void TdmIntegracaoFinanceiraServer::AvisaCreditoDevolucao(int Empresa, int Revenda, const QString &Mensagem,
                                                          const QString &BancoDados)
{
    // Nothing of the alert is guarded: its failure leaves the run.
    FSemGuarda = true;
    QString lista;
    // Its result is not checked: with no parameter row, lista stays empty and no alert goes out.
    LePrimeiraLinha(sdsAuxiliar,
                    QStringLiteral("select USU_ALERTA_DEVOLUCAO from FIN_PARAMETRO where EMPRESA = ") + rtl::IntToStr(Empresa) +
                        QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda),
                    [&](TSQLDataSet *s) { lista = TextoCampo(s, "USU_ALERTA_DEVOLUCAO"); });
    // The flag set above is cleared on this early return as well.
    if (lista.isEmpty()) {
        FSemGuarda = false;
        return;
    }
    std::vector<int> usuarios;
    {
        // Only users that exist in GER_USUARIO receive the alert, in user order. The loop moves
        // sdsAuxiliar itself, the dataset c reads from.
        TConsultaAberta c(sdsAuxiliar, QStringLiteral("select USUARIO from GER_USUARIO where ") +
                                           MontaListaIn(QStringLiteral("USUARIO"), lista, 1000, false) +
                                           QStringLiteral(" order by USUARIO"));
        for (; !sdsAuxiliar->Eof(); sdsAuxiliar->Next())
            usuarios.push_back(c.Campo("USUARIO")->AsInteger());
    }
    // Combines the processing day with the current time of day, so day 10 and a clock of 14:30:05
    // give day 10 at 14:30:05.
    const rtl::TDateTime agora = std::floor(DataAtual) + rtl::Time();
    for (const int usuario : usuarios) {
        // Another alert to the user in the same second (another cancellation)
        // holds the key: this one goes a second earlier.
        rtl::TDateTime momento = agora;
        // Walks back one second per occupied message key: with 14:30:05 and 14:30:04 taken, this
        // alert is written at 14:30:03. The check and the insert both use DataHoraPSql, so they
        // compare the same text.
        while (LePrimeiraLinha(sdsAuxiliar,
                               QStringLiteral("select USUARIO_ORIGEM from GER_MENSAGEM where DTA_MENSAGEM = ") +
                                   DataHoraPSql(BancoDados, momento) +
                                   QStringLiteral(" and USUARIO_ORIGEM = 0 and USUARIO_DESTINO = ") + rtl::IntToStr(usuario),
                               [](TSQLDataSet *) {}))
            momento = rtl::IncSecond(momento, -1);
        // Runs with FSemGuarda already true, so ExecutaSemGuarda restores it to true. A failure
        // leaves by exception without the reset below.
        ExecutaSemGuarda(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO,"
                                        " ASSUNTO, MENSAGEM, SITUACAO) values (") +
                         DataHoraPSql(BancoDados, momento) + QStringLiteral(", 0, ") + rtl::IntToStr(usuario) +
                         QStringLiteral(", ") + rtl::QuotedStr(kAssuntoAlerta) + QStringLiteral(", ") +
                         rtl::QuotedStr(Mensagem) + QStringLiteral(", 'N')"));
    }
    FSemGuarda = false;
}

void TdmIntegracaoFinanceiraServer::ExecutaSemGuarda(const QString &Comando)
{
    // Left set when the statement raises; a caller that is itself unguarded
    // keeps it set.
    const bool anterior = FSemGuarda;
    FSemGuarda = true;
    sdsIntegraFinanceiro->Close();
    sdsIntegraFinanceiro->SetCommandText(Comando);
    sdsIntegraFinanceiro->ExecSQL();
    FSemGuarda = anterior;
}
