// The vehicle-proposal payment of a receivable: the title stored on the
// proposal payment it settles (or taken off it when the invoice is
// cancelled), and the two payments settled at once on a normal sale: the
// trade-in, whose receivable is offset against the used vehicle's payable,
// and the aggregated discount, whose receivable is paid off. Failures go
// through MarcaErro; Erro is never cleared here.
#include "finance/ChaveTitulo.h"
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"

#include <QScopedValueRollback>

#include <vector>

namespace {

using integracao::Digitos;

// The payments of the final negotiation of the proposal of the invoice of
// operation Operacao (aliases MC, PR, PG).
QString PagamentosDaNota(int Empresa, int Revenda, int Operacao)
{
    // The receivable is joined under REVENDA_TITULO when the payment stores one and under the
    // payment's own REVENDA otherwise, so a title linked from another store still matches. The
    // text begins with " from", so callers append it right after their column list and follow it
    // with FiltroDaNota.
    return QStringLiteral(" from FAT_MOVIMENTO_CAPA MC"
                          " join VEI_PROPOSTA PR on PR.EMPRESA = MC.EMPRESA and PR.REVENDA = MC.REVENDA"
                          " and PR.CONTATO = MC.CONTATO"
                          " join VEI_PAGAMENTO PG on PG.EMPRESA = PR.EMPRESA and PG.REVENDA = PR.REVENDA"
                          " and PG.PROPOSTA = PR.PROPOSTA and PG.NEGOCIACAO = PR.NEGOCIACAO_FINAL"
                          " join FIN_TITULO CR on CR.EMPRESA = PG.EMPRESA"
                          " and CR.REVENDA = coalesce(PG.REVENDA_TITULO, PG.REVENDA) and CR.TITULO = PG.TITULO"
                          " and CR.DUPLICATA = PG.DUPLICATA and CR.CLIENTE = PG.CLIENTE and CR.TIPO = PG.TIPO");
}

// Keeps only rows of the invoice's operation whose receivable is a 'CR' still 'EM'. QuitaTitulo
// writes 'PT', so a receivable already settled drops out and a later call does not settle it
// twice.
QString FiltroDaNota(int Empresa, int Revenda, int Operacao)
{
    return QStringLiteral(" where MC.EMPRESA = ") + rtl::IntToStr(Empresa) + QStringLiteral(" and MC.REVENDA = ") +
           rtl::IntToStr(Revenda) + QStringLiteral(" and MC.OPERACAO = ") + rtl::IntToStr(Operacao) +
           QStringLiteral(" and CR.TIPO = 'CR' and CR.STATUS = 'EM'");
}

} // namespace

// One title of an offset, as the payment rows name it.
struct TdmIntegracaoFinanceiraServer::TTituloCompensado
{
    // Each field is filled by Le from the alias-prefixed columns that Colunas selects.
    int Empresa = 0;
    int Revenda = 0;
    // Trimmed on reading, as Duplicata is; both go into Chave and into the payment rows written
    // for this title.
    QString Tipo;
    double Titulo = 0;
    QString Duplicata;
    int Cliente = 0;
    // -1 when the ORIGEM column is null; it is passed as the origin to BuscaRefCruzada.
    int Origem = -1;
    // The title's own operation, passed to LancaContabilidade next to the new operation of the
    // offset.
    int Operacao = 0;

    // Reads the columns of alias A ("CR" or "CP") of the current row.
    static TTituloCompensado Le(const TConsultaAberta &c, const char *A)
    {
        // Builds the alias-prefixed column name; for A = "CP" and nome = "TITULO" it reads
        // "CP_TITULO", the name Colunas gives that column.
        const auto campo = [&](const char *nome) {
            return c.Campo((QByteArray(A) + '_' + nome).constData());
        };
        TTituloCompensado t;
        t.Empresa = campo("EMPRESA")->AsInteger();
        t.Revenda = campo("REVENDA")->AsInteger();
        t.Tipo = campo("TIPO")->AsString().trimmed();
        t.Titulo = campo("TITULO")->AsFloat();
        t.Duplicata = campo("DUPLICATA")->AsString().trimmed();
        t.Cliente = campo("CLIENTE")->AsInteger();
        // A null ORIGEM becomes -1 and is never read as 0.
        t.Origem = campo("ORIGEM")->IsNull() ? -1 : campo("ORIGEM")->AsInteger();
        t.Operacao = campo("OPERACAO")->AsInteger();
        return t;
    }
    // For A = "CR" it yields "CR.EMPRESA as CR_EMPRESA, CR.REVENDA as CR_REVENDA, …", eight
    // columns in all. They are the same names Le reads, so a new field must be added to both
    // lists.
    static QString Colunas(const char *A)
    {
        QStringList c;
        for (const char *nome : {"EMPRESA", "REVENDA", "TIPO", "TITULO", "DUPLICATA", "CLIENTE", "ORIGEM", "OPERACAO"})
            c << QString::fromLatin1(A) + QLatin1Char('.') + QString::fromLatin1(nome) + QStringLiteral(" as ") +
                     QString::fromLatin1(A) + QLatin1Char('_') + QString::fromLatin1(nome);
        return c.join(QStringLiteral(", "));
    }
    // The title's WHERE clause, appended to the update, select and max statements that target this
    // title.
    QString Chave() const
    {
        return ChaveTitulo(Empresa, Revenda, Titulo, Duplicata, Cliente, Tipo);
    }
};

// ---- the link -----------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::VinculaPagamentoProposta(
    int Empresa, int Revenda, TDBXCallback *cbPfMensagem, QChar Modo, rtl::TDateTime Vencimento,
    double Valor, const QString &BancoDados, const QString &Tipo, const QString &Duplicata, int,
    int Cliente, double Titulo, int Operacao, int Contato)
{
    // Sets FcbEtapa to this call's callback and restores the previous one on any exit, exceptions
    // included; NovaOperacaoProposta reads FcbEtapa through this.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    // Whether this call failed, not whether the run has: a failure of an
    // earlier title must survive the link of a later one.
    const TEtapa etapa(*this);
    try {
        // Runs in both modes before the proposal payment is touched. If it marks a failure, the
        // call stops before the update or any offset is made.
        VinculaTituloPagarProposta(Empresa, Revenda);
        if (etapa.Falhou())
            return false;
        // Only 'N' links. Any other mode clears the link.
        const bool vincula = Modo == QLatin1Char('N');
        QString chave;
        bool descontoAgregado = false;
        // When no payment matches, nothing is updated, but the trade-in offset below can still
        // run, since it works from the invoice's operation rather than from this payment.
        const bool achou = LocalizaPagamentoVinculo(Empresa, Revenda, Modo, BancoDados, Vencimento, Valor, Tipo,
                                                    Duplicata, Cliente, Titulo, Contato, chave,
                                                    descontoAgregado);
        if (achou) {
            // Unlinking sets all five title columns to null. Linking stores the title under
            // REVENDA_TITULO, the column PagamentosDaNota joins on first.
            const QString valores =
                vincula ? QStringLiteral("REVENDA_TITULO = ") + rtl::IntToStr(Revenda) + QStringLiteral(", TITULO = ") +
                              Digitos(Titulo) + QStringLiteral(", DUPLICATA = ") + rtl::QuotedStr(Duplicata) +
                              QStringLiteral(", CLIENTE = ") + rtl::IntToStr(Cliente) + QStringLiteral(", TIPO = ") +
                              rtl::QuotedStr(Tipo)
                        : QStringLiteral("REVENDA_TITULO = null, TITULO = null, DUPLICATA = null,"
                                         " CLIENTE = null, TIPO = null");
            // Its result is not read here. A failed update shows through etapa.Falhou(), which
            // keeps the offsets below from running.
            ExecutaProtegido(QStringLiteral("update VEI_PAGAMENTO set ") + valores + chave);
        }
        const auto texto = [this](const char *c) {
            return cdsInformacaoNota->FieldByName(QString::fromLatin1(c))->AsString().trimmed();
        };
        // Offsets run only when linking, only with no failure so far in this call, and only for an
        // invoice of TIPO 'S' and SUBTIPO_TRANSACAO 'N'.
        if (vincula && !etapa.Falhou() && texto("TIPO") == QLatin1String("S")
            && texto("SUBTIPO_TRANSACAO") == QLatin1String("N")) {
            const int operacao = cdsInformacaoNota->FieldByName(QStringLiteral("OPERACAO"))->AsInteger();
            // Repeated for every title linked on the invoice. Later calls find only the rows whose
            // titles are still 'EM'.
            CompensaUsadoContaPagar(Empresa, Revenda, cbPfMensagem, BancoDados, operacao);
            // Runs only when the payment just linked is itself a DESCONTO_AGREGADO one. It then
            // pays off every such payment of the operation that is still open.
            if (achou && descontoAgregado)
                BaixaDescontoAgregado(Empresa, Revenda, cbPfMensagem, BancoDados, operacao);
        }
    } catch (...) {
        // Marking the error makes etapa.Falhou() true, so the exception becomes a false return.
        MarcaErroExcecao(QStringLiteral("VinculaPagamentoProposta"));
    }
    // Reports only this call's failures. A failure of an earlier title stays marked for the run
    // but does not make this title fail.
    return !etapa.Falhou();
}

// Link mode: the payment of the title's amount, of the condition's
// identification and number (a term condition without a number: the one due
// with the title). Unlink mode: the payment the title is linked to, whatever
// row of the conditions is current.
bool TdmIntegracaoFinanceiraServer::LocalizaPagamentoVinculo(int Empresa, int Revenda, QChar Modo,
                                                             const QString &BancoDados,
                                                             rtl::TDateTime Vencimento, double Valor,
                                                             const QString &Tipo, const QString &Duplicata,
                                                             int Cliente, double Titulo, int Contato,
                                                             QString &Chave, bool &DescontoAgregado)
{
    // Only the payments of the proposal's final negotiation, with the proposal found by the
    // invoice's contact.
    QString sql = QStringLiteral("select PA.EMPRESA, PA.REVENDA, PA.PROPOSTA, PA.NEGOCIACAO, PA.NUMERO_PAGAMENTO,"
                                 " PA.DESCONTO_AGREGADO from VEI_PROPOSTA PR"
                                 " join VEI_PAGAMENTO PA on PA.EMPRESA = PR.EMPRESA and PA.REVENDA = PR.REVENDA"
                                 " and PA.PROPOSTA = PR.PROPOSTA and PA.NEGOCIACAO = PR.NEGOCIACAO_FINAL"
                                 " where PR.EMPRESA = ") +
                  rtl::IntToStr(Empresa) + QStringLiteral(" and PR.REVENDA = ") + rtl::IntToStr(Revenda) +
                  QStringLiteral(" and PR.CONTATO = ") + rtl::IntToStr(Contato);
    // In link mode the current row of cdsCondicoesNota is read, so the caller must have positioned
    // it on the title's condition.
    if (Modo == QLatin1Char('N')) {
        const auto condicao = [this](const char *c) {
            return cdsCondicoesNota->FieldByName(QString::fromLatin1(c));
        };
        // The amount is compared as the text TextoDinheiro builds, the same form used for values
        // elsewhere in the integration.
        sql += QStringLiteral(" and PA.VAL_PAGAMENTO = ") + TInsercaoTitulo::TextoDinheiro(Valor, QStringLiteral("VALOR"));
        const QString identificacao = condicao("IDENTIFICACAO")->AsString().trimmed();
        // An empty identification adds no filter, so the payment of any identification can match.
        if (!identificacao.isEmpty())
            sql += QStringLiteral(" and PA.IDENTIFICACAO = ") + rtl::QuotedStr(identificacao);
        // A null number counts as 0 and so does not filter by number.
        const int numero = condicao("NUMERO_PAGAMENTO")->IsNull() ? 0 : condicao("NUMERO_PAGAMENTO")->AsInteger();
        const QString tipoPagto = condicao("TIPO_PAGTO")->AsString().trimmed();
        // A number wins over the due date. Without a number, only a 'F' condition filters by due
        // date; any other condition matches on amount and identification alone.
        if (numero >= 1)
            sql += QStringLiteral(" and PA.NUMERO_PAGAMENTO = ") + rtl::IntToStr(numero);
        else if (tipoPagto.startsWith(QLatin1Char('F')))
            sql += QStringLiteral(" and PA.DTA_VENCIMENTO = ") + DataPSql(BancoDados, Vencimento);
    } else {
        // Matches the title exactly as link mode stored it, REVENDA_TITULO included.
        sql += QStringLiteral(" and PA.REVENDA_TITULO = ") + rtl::IntToStr(Revenda) + QStringLiteral(" and PA.TITULO = ") +
               Digitos(Titulo) + QStringLiteral(" and PA.DUPLICATA = ") + rtl::QuotedStr(Duplicata) +
               QStringLiteral(" and PA.CLIENTE = ") + rtl::IntToStr(Cliente) + QStringLiteral(" and PA.TIPO = ") +
               rtl::QuotedStr(Tipo);
    }
    // With several matches, the lowest payment number is the one taken.
    sql += QStringLiteral(" order by PA.NUMERO_PAGAMENTO");
    TConsultaAberta c(sdsAuxiliar, sql);
    if (c.Vazia())
        return false;
    // Built from the found row, so the update touches that one payment only.
    Chave = QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(c.Campo("EMPRESA")->AsInteger()) +
            QStringLiteral(" and REVENDA = ") + rtl::IntToStr(c.Campo("REVENDA")->AsInteger()) +
            QStringLiteral(" and PROPOSTA = ") + rtl::IntToStr(c.Campo("PROPOSTA")->AsInteger()) +
            QStringLiteral(" and NEGOCIACAO = ") + rtl::IntToStr(c.Campo("NEGOCIACAO")->AsInteger()) +
            QStringLiteral(" and NUMERO_PAGAMENTO = ") + rtl::IntToStr(c.Campo("NUMERO_PAGAMENTO")->AsInteger());
    // Only an exact "S" counts as an aggregated discount.
    DescontoAgregado = c.Texto("DESCONTO_AGREGADO") == QLatin1String("S");
    return true;
}

// ---- shared steps of the two offsets ---------------------------------------------------

int TdmIntegracaoFinanceiraServer::NovaOperacaoProposta(int Empresa, int Revenda, const QString &BancoDados)
{
    // A null user is passed as -1.
    TField *usuario = cdsInformacaoNota->FieldByName(QStringLiteral("USUARIO"));
    // A step of its own: the operation counts as written only if GravaOperacaoFinanceira marked no
    // failure.
    const TEtapa etapa(*this);
    // Receives the callback the caller put in FcbEtapa.
    const int numero = GravaOperacaoFinanceira(Empresa, Revenda, FcbEtapa, DataAtual,
                                               usuario->IsNull() ? -1 : usuario->AsInteger(), BancoDados);
    // No payment is written under an operation that was not.
    return !etapa.Falhou() && numero > 0 ? numero : 0;
}

// The next payment number of the title: with payments 1 and 2 it returns 3, and with none it
// returns 1. It returns -1 when there is no dmConexao or the read fails, and in that case it logs
// the key and marks the error.
int TdmIntegracaoFinanceiraServer::ProximoPagamento(const TTituloCompensado &t)
{
    // On the run's connection: the payments this run wrote count.
    const int numero = dmConexao ? dmConexao->ExecutaSQLInteger(
                                       QStringLiteral("select coalesce(max(NRO_PAGAMENTO), 0) + 1 from"
                                                      " FIN_TITULO_PAGAMENTO") +
                                       t.Chave())
                                 : -1;
    if (numero < 1) {
        // A number that could not be read would store payment 0.
        RegistraLogIntegracao(QStringLiteral("ProximoPagamento: "),
                              QStringLiteral("número do pagamento não obtido:") + t.Chave());
        MarcaErro();
        return -1;
    }
    return numero;
}

// Looks up the cross reference for a 'PG' payment of the title's origin and type. It returns the
// reference and fills RevendaRef. A negative reference is logged with the title's key and marked
// as an error, and the caller skips the payment.
int TdmIntegracaoFinanceiraServer::RefCruzadaPagamento(int Empresa, int Revenda, const TTituloCompensado &t,
                                                       TDBXCallback *cbPfMensagem, int &RevendaRef)
{
    QString texto;
    const int ref = BuscaRefCruzada(Empresa, Revenda, -1, -1, t.Origem, t.Tipo, QStringLiteral("PG"),
                                    QStringLiteral("P"), RevendaRef, texto, cbPfMensagem, true, QString());
    if (ref < 0) {
        // A -1 stored as the reference would post the payment nowhere.
        RegistraLogIntegracao(QStringLiteral("RefCruzadaPagamento: "),
                              QStringLiteral("referência cruzada não obtida:") + t.Chave());
        MarcaErro();
    }
    return ref;
}

// Writes one payment row of Titulo. Outro, when given, records the counterpart title and its
// payment number, so each side of a trade-in names the other; the discount passes nullptr.
bool TdmIntegracaoFinanceiraServer::GravaPagamentoCompensado(const TTituloCompensado &Titulo, int Nro,
                                                             double Valor, int Operacao,
                                                             int RevendaPagamento, const QString &BancoDados,
                                                             int RevendaRef, int Ref,
                                                             const TTituloCompensado *Outro, int NroOutro)
{
    const auto nota = [this](const char *c) { return cdsInformacaoNota->FieldByName(QString::fromLatin1(c)); };
    TPagamentoTitulo p;
    p.Empresa = Titulo.Empresa;
    p.Revenda = Titulo.Revenda;
    p.Tipo = Titulo.Tipo;
    p.Titulo = Titulo.Titulo;
    p.Duplicata = Titulo.Duplicata;
    p.Cliente = Titulo.Cliente;
    p.NroPagamento = Nro;
    // Department and user are set only when the invoice has them, otherwise TPagamentoTitulo keeps
    // its defaults.
    if (!nota("DEPARTAMENTO")->IsNull())
        p.Departamento = nota("DEPARTAMENTO")->AsInteger();
    // The payment is dated at the invoice's entry/exit date, while QuitaTitulo stamps the current
    // date as the last change.
    p.Data = nota("DTA_ENTRADA_SAIDA")->AsDateTime();
    p.Valor = Valor;
    p.RevendaPagamento = RevendaPagamento;
    p.Operacao = Operacao;
    if (!nota("USUARIO")->IsNull())
        p.Usuario = nota("USUARIO")->AsInteger();
    TInsercaoTitulo ins = MontaInsercaoPagamento(p, BancoDados);
    if (Outro)
        ins.Inteiro(QStringLiteral("EMPRESA_PGTO"), Outro->Empresa)
            .Inteiro(QStringLiteral("REVENDA_PGTO"), Outro->Revenda)
            .Numero(QStringLiteral("TITULO_PGTO"), Outro->Titulo)
            .Texto(QStringLiteral("DUPLICATA_PGTO"), Outro->Duplicata)
            .Inteiro(QStringLiteral("CLIENTE_PGTO"), Outro->Cliente)
            .Texto(QStringLiteral("TIPO_PGTO"), Outro->Tipo)
            .Inteiro(QStringLiteral("NRO_PAGAMENTO_PGTO"), NroOutro);
    // The insert is run after PreencheRefCruzada puts the reference pair into the command.
    return ExecutaProtegido(PreencheRefCruzada(ins.ComIntegracao().Comando(), RevendaRef, Ref));
}

// Marks the title 'PT'. Only with ComHistorico is the history replaced, cut to its first 200
// characters.
bool TdmIntegracaoFinanceiraServer::QuitaTitulo(const TTituloCompensado &t, const QString &BancoDados,
                                                const QString &Historico, bool ComHistorico)
{
    QString comando = QStringLiteral("update FIN_TITULO set STATUS = 'PT', DTA_ULTIMA_ALTERACAO = ") +
                      DataPSql(BancoDados, DataAtual);
    if (ComHistorico)
        comando += QStringLiteral(", HISTORICO = ") + rtl::QuotedStr(Historico.left(200));
    return ExecutaProtegido(comando + t.Chave());
}

// ---- the trade-in ----------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::CompensaUsadoContaPagar(int Empresa, int Revenda,
                                                            TDBXCallback *cbPfMensagem,
                                                            const QString &BancoDados, int Operacao)
{
    // Restores FcbEtapa on exit, even though the caller already set the same callback.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    try {
        struct TCompensacao
        {
            TTituloCompensado Receber, Pagar;
            double Valor = 0;
        };
        std::vector<TCompensacao> compensacoes;
        {
            // Each payment with an AVALIACAO whose payable was recorded in USADO_CP_* by
            // VinculaTituloPagarProposta, paired with its receivable. Both titles must still be
            // open 'EM'. Distinct removes rows the joins repeat.
            TConsultaAberta c(
                sdsAuxiliar,
                QStringLiteral("select distinct PG.PROPOSTA, PG.NEGOCIACAO, PG.NUMERO_PAGAMENTO, PG.VAL_PAGAMENTO, ") +
                    TTituloCompensado::Colunas("CR") + QStringLiteral(", ") + TTituloCompensado::Colunas("CP") +
                    PagamentosDaNota(Empresa, Revenda, Operacao) +
                    QStringLiteral(" join FIN_TITULO CP on CP.EMPRESA = PG.USADO_CP_EMPRESA"
                                   " and CP.REVENDA = PG.USADO_CP_REVENDA and CP.TITULO = PG.USADO_CP_TITULO"
                                   " and CP.DUPLICATA = PG.USADO_CP_DUPLICATA and CP.CLIENTE = PG.USADO_CP_CLIENTE"
                                   " and CP.TIPO = PG.USADO_CP_TIPO") +
                    FiltroDaNota(Empresa, Revenda, Operacao) +
                    QStringLiteral(" and PG.AVALIACAO is not null and CP.TIPO = 'CP' and CP.STATUS = 'EM'"
                                   " order by PG.NUMERO_PAGAMENTO"));
            // All pairs are copied out before any operation or payment is written.
            for (sdsAuxiliar->First(); !sdsAuxiliar->Eof(); sdsAuxiliar->Next())
                compensacoes.push_back({TTituloCompensado::Le(c, "CR"), TTituloCompensado::Le(c, "CP"),
                                        c.Valor("VAL_PAGAMENTO")});
        }
        // With nothing to offset, no financial operation is generated.
        if (compensacoes.empty())
            return;
        // One new operation for every offset of this call. When it could not be written (0),
        // nothing is offset.
        const int nova = NovaOperacaoProposta(Empresa, Revenda, BancoDados);
        if (nova <= 0)
            return;
        const int usuario = cdsInformacaoNota->FieldByName(QStringLiteral("USUARIO"))->AsInteger();
        for (const TCompensacao &c : compensacoes) {
            const int nroReceber = ProximoPagamento(c.Receber);
            const int nroPagar = ProximoPagamento(c.Pagar);
            // A pair with a number missing is skipped; ProximoPagamento already marked the error.
            // Later pairs are still tried.
            if (nroReceber < 1 || nroPagar < 1)
                continue;
            int revendaRefReceber = 0, revendaRefPagar = 0;
            const int refReceber = RefCruzadaPagamento(Empresa, Revenda, c.Receber, cbPfMensagem, revendaRefReceber);
            const int refPagar = RefCruzadaPagamento(Empresa, Revenda, c.Pagar, cbPfMensagem, revendaRefPagar);
            if (refReceber < 0 || refPagar < 0)
                continue;
            // The receivable is settled only when its payment was inserted.
            if (GravaPagamentoCompensado(c.Receber, nroReceber, c.Valor, nova, Revenda, BancoDados,
                                         revendaRefReceber, refReceber, &c.Pagar, nroPagar))
                QuitaTitulo(c.Receber, BancoDados);
            // The payable's payment is written even if the receivable's failed. If the payable's
            // payment fails, its settling and its accounting are skipped.
            if (!GravaPagamentoCompensado(c.Pagar, nroPagar, c.Valor, nova, Revenda, BancoDados, revendaRefPagar,
                                          refPagar, &c.Receber, nroReceber))
                continue;
            QuitaTitulo(c.Pagar, BancoDados);
            // Accounting is posted for the payable side only.
            if (!LancaContabilidade(QStringLiteral("P"), sdsIntegraFinanceiro->SQLConnection(), c.Pagar.Empresa,
                                    Revenda, nova, c.Pagar.Operacao, usuario, cbPfMensagem,
                                    QStringLiteral("null"), QStringLiteral("0"), 0, QString(), 0, QString())) {
                RegistraLogIntegracao(QStringLiteral("CompensaUsadoContaPagar: "),
                                      QStringLiteral("lançamento contábil recusado:") + c.Pagar.Chave());
                // A rejected entry fails the run, and the next pair is still processed.
                MarcaErro();
            }
        }
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("CompensaUsadoContaPagar"));
    }
}

// ---- the aggregated discount -----------------------------------------------------------

void TdmIntegracaoFinanceiraServer::BaixaDescontoAgregado(int Empresa, int Revenda,
                                                          TDBXCallback *cbPfMensagem,
                                                          const QString &BancoDados, int Operacao)
{
    // Restores FcbEtapa on exit.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    try {
        struct TDesconto
        {
            TTituloCompensado Receber;
            double Valor = 0;
            QString Historico;
        };
        std::vector<TDesconto> descontos;
        {
            // Each open receivable paid by a DESCONTO_AGREGADO payment of the invoice's proposal.
            // DES_PAGAMENTO becomes the settled title's history.
            TConsultaAberta c(sdsAuxiliar,
                              QStringLiteral("select distinct PG.PROPOSTA, PG.NEGOCIACAO, PG.NUMERO_PAGAMENTO,"
                                             " PG.VAL_PAGAMENTO, PG.DES_PAGAMENTO, ") +
                                  TTituloCompensado::Colunas("CR") + PagamentosDaNota(Empresa, Revenda, Operacao) +
                                  FiltroDaNota(Empresa, Revenda, Operacao) +
                                  QStringLiteral(" and PG.DESCONTO_AGREGADO = 'S' order by PG.NUMERO_PAGAMENTO"));
            for (sdsAuxiliar->First(); !sdsAuxiliar->Eof(); sdsAuxiliar->Next())
                descontos.push_back({TTituloCompensado::Le(c, "CR"), c.Valor("VAL_PAGAMENTO"),
                                     c.Campo("DES_PAGAMENTO")->AsString()});
        }
        // No discount payments means no operation is generated.
        if (descontos.empty())
            return;
        const int nova = NovaOperacaoProposta(Empresa, Revenda, BancoDados);
        if (nova <= 0)
            return;
        const int usuario = cdsInformacaoNota->FieldByName(QStringLiteral("USUARIO"))->AsInteger();
        for (const TDesconto &d : descontos) {
            // Each payment by its own failures: the next one is still tried.
            const TEtapa pagamento(*this);
            const int nro = ProximoPagamento(d.Receber);
            if (nro < 1)
                continue;
            int revendaRef = 0;
            const int ref = RefCruzadaPagamento(Empresa, Revenda, d.Receber, cbPfMensagem, revendaRef);
            if (ref < 0)
                continue;
            // No counterpart title. A failure this payment's steps have marked also stops it here.
            if (!GravaPagamentoCompensado(d.Receber, nro, d.Valor, nova, Revenda, BancoDados, revendaRef, ref,
                                          nullptr, 0)
                || pagamento.Falhou())
                continue;
            // Settles the title with the payment description as its history, cut to 200
            // characters.
            if (!QuitaTitulo(d.Receber, BancoDados, d.Historico, true) || pagamento.Falhou())
                continue;
            if (!LancaContabilidade(QStringLiteral("P"), sdsIntegraFinanceiro->SQLConnection(), d.Receber.Empresa,
                                    Revenda, nova, d.Receber.Operacao, usuario, cbPfMensagem,
                                    QStringLiteral("null"), QStringLiteral("0"), 0, QString(), 0, QString())) {
                // The rejection is logged with the title's key and fails the run, and the loop
                // goes on to the next discount.
                RegistraLogIntegracao(QStringLiteral("BaixaDescontoAgregado: "),
                                      QStringLiteral("lançamento contábil recusado:") + d.Receber.Chave());
                MarcaErro();
            }
        }
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("BaixaDescontoAgregado"));
    }
}
