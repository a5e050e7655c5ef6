// Difference titles of a return run: the new title of the return invoice for
// a returned amount that no title of the original invoice absorbs. A payable
// ("CP") or advance ("AD") owed to the client when the return invoice is an
// entry, a receivable ("CR") otherwise. Five builders share one construction;
// kRegras says how each differs. The titles are inserted after the
// collection, in list order (GravaTitulosDiferenca).
#include "finance/InsercaoTitulo.h"
#include "finance/NotaFiscalDevolucao.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

namespace {

const QString kNulo = QStringLiteral("null");

// ---- the builders' table -------------------------------------------------------------

enum class TTipoRegra {
    PelaNota,       // "CR" for an exit invoice, FIN_PARAMETRO's type for an entry
    PeloParametro,  // FIN_PARAMETRO's type whatever the invoice
    SempreCP,
};
enum class TCobrancaRegra {
    PeloTipo,  // "C"/"S" by the condition's cash box or bank
    DaNota,    // the invoice's TIPO_COBRANCA, else PeloTipo
    Simples,   // "S"
};
enum class TVencimentoRegra {
    Entrada,                     // the invoice's DTA_ENTRADA_SAIDA
    Cheque,                      // the condition's DTA_VENCIMENTO_CHEQUE
    DocumentoMaisDias,           // DTA_DOCUMENTO + the current installment's days
    DocumentoMaisDiasPrimeiros,  // DTA_DOCUMENTO + the condition's first installment's days
    Agora,
};
enum class THistoricoRegra { Simples, NotaFiscal, Troco, Formula };
enum class TRefRegra {
    Nenhuma,
    PelaCondicao,  // when the condition's INT_CONTABIL_DEV is "T"
    Formula,       // always, with the bonus title's origin
};

struct TRegraDiferenca
{
    TTipoRegra Tipo;
    bool LeOrigens;  // ORIGEM_CP / ORIGEM_AD of FIN_PARAMETRO
    TCobrancaRegra Cobranca;
    TVencimentoRegra Vencimento;
    THistoricoRegra Historico;
    TRefRegra RefCruzada;
    // Client and origin of the bonus title; no bank, cash box, condition or
    // PIS/COFINS/CSLL base; forecast "N"; last change now.
    bool DadosDoBonus;
};

// Indexed by TConstrutorDiferenca.
constexpr TRegraDiferenca kRegras[] = {
    /* Cartao */ {TTipoRegra::PelaNota, true, TCobrancaRegra::PeloTipo, TVencimentoRegra::Entrada,
                  THistoricoRegra::Simples, TRefRegra::Nenhuma, false},
    /* Cheque */ {TTipoRegra::PelaNota, false, TCobrancaRegra::DaNota, TVencimentoRegra::Cheque,
                  THistoricoRegra::Simples, TRefRegra::Nenhuma, false},
    /* Faturado */ {TTipoRegra::PelaNota, true, TCobrancaRegra::PeloTipo,
                    TVencimentoRegra::DocumentoMaisDias, THistoricoRegra::NotaFiscal,
                    TRefRegra::PelaCondicao, false},
    /* Troco */ {TTipoRegra::PeloParametro, true, TCobrancaRegra::PeloTipo,
                 TVencimentoRegra::DocumentoMaisDiasPrimeiros, THistoricoRegra::Troco,
                 TRefRegra::PelaCondicao, false},
    /* Formula */ {TTipoRegra::SempreCP, false, TCobrancaRegra::Simples, TVencimentoRegra::Agora,
                   THistoricoRegra::Formula, TRefRegra::Formula, true},
};

const TRegraDiferenca &Regra(TConstrutorDiferenca Construtor)
{
    return kRegras[static_cast<int>(Construtor)];
}

// ---- reading the invoice, condition and installment rows ------------------------------

struct TLeitura
{
    TClientDataSet *Nota;
    TClientDataSet *Condicao;
    TClientDataSet *Dias;

    TField *Campo(TClientDataSet *ds, const char *nome) const
    {
        return ds->FieldByName(QString::fromLatin1(nome));
    }
    QString Texto(TClientDataSet *ds, const char *nome) const
    {
        return Campo(ds, nome)->AsString().trimmed();
    }
    // A whole number of a row as the text a statement takes ("4321").
    QString Numero(TClientDataSet *ds, const char *nome) const
    {
        return QString::number(Campo(ds, nome)->AsFloat(), 'f', 0);
    }
    // The condition's bank or cash box as a statement value: its number, or
    // "null" when it is 0 or missing.
    QString CodigoCondicao(const char *nome) const
    {
        TField *f = Campo(Condicao, nome);
        return f->IsNull() || f->AsInteger() == 0 ? kNulo : rtl::IntToStr(f->AsInteger());
    }
    int DiasParcela(bool Primeira) const
    {
        if (!Dias || !Dias->Active() || Dias->IsEmpty())
            return 0;
        if (Primeira)
            Dias->First();
        return Campo(Dias, "QUANTIDADE_DIAS")->AsInteger();
    }
};

// -1 for "null", an empty text or a text that is no whole number: what the
// cross reference takes for "none".
int NumeroOuMenosUm(const QString &Valor)
{
    bool ok = false;
    const int n = Valor.trimmed().toInt(&ok);
    return ok ? n : -1;
}

// A statement value that must be a whole number or the word null; anything
// else raises naming it.
bool EhNulo(const QString &Valor) { return Valor.trimmed().compare(kNulo, Qt::CaseInsensitive) == 0; }

qint64 InteiroDaInsercao(const QString &Valor, const QString &Coluna)
{
    bool ok = false;
    const qint64 n = Valor.trimmed().toLongLong(&ok);
    if (!ok)
        throw rtl::EConvertError(QStringLiteral("Valor inválido para a coluna ") + Coluna +
                                 QStringLiteral(" do título de diferença: '") + Valor +
                                 QLatin1Char('\''));
    return n;
}

void InteiroOuNulo(TInsercaoTitulo &Insercao, const QString &Coluna, const QString &Valor)
{
    if (Valor.trimmed().isEmpty() || EhNulo(Valor))
        Insercao.Nulo(Coluna);
    else
        Insercao.Inteiro(Coluna, InteiroDaInsercao(Valor, Coluna));
}

QString Historico(const TRegraDiferenca &r, const TLeitura &l, const TTituloOrigem *Referencia)
{
    switch (r.Historico) {
    case THistoricoRegra::Simples:
        return QStringLiteral("Título gerado no processo de devolução automática.");
    case THistoricoRegra::NotaFiscal:
        return QStringLiteral("Título gerado no processo de devolução automática da Nota Fiscal ") +
               l.Numero(l.Nota, "NUMERO_NOTA_FISCAL") + QStringLiteral(" operação ") +
               l.Numero(l.Nota, "FATOPERACAO") + QStringLiteral(". ");
    case THistoricoRegra::Troco:
        return QStringLiteral("Título gerado no processo de devolução automática referente ao "
                              "adiantamento de troco na troca ") +
               (Referencia ? rtl::IntToStr(Referencia->Titulo) + QStringLiteral(" - ") + Referencia->Duplicata
                           : QStringLiteral(" - "));
    case THistoricoRegra::Formula:
        return QStringLiteral("Título gerado porque na nota fiscal de venda tiveram títulos de "
                              "bônus e a linha da fórmula que gerou o título estava com a opção "
                              "<Devolver título na devolução do veículo> marcada.");
    }
    return QString();
}

rtl::TDateTime Vencimento(const TRegraDiferenca &r, const TLeitura &l)
{
    switch (r.Vencimento) {
    case TVencimentoRegra::Entrada:
        return l.Campo(l.Nota, "DTA_ENTRADA_SAIDA")->AsDateTime();
    case TVencimentoRegra::Cheque:
        return l.Campo(l.Condicao, "DTA_VENCIMENTO_CHEQUE")->AsDateTime();
    case TVencimentoRegra::DocumentoMaisDias:
    case TVencimentoRegra::DocumentoMaisDiasPrimeiros:
        return l.Campo(l.Nota, "DTA_DOCUMENTO")->AsDateTime() +
               l.DiasParcela(r.Vencimento == TVencimentoRegra::DocumentoMaisDiasPrimeiros);
    case TVencimentoRegra::Agora:
        return rtl::Clock().Now();
    }
    return 0;
}

} // namespace

// ---- construction ---------------------------------------------------------------------

TTituloDiferenca TNotaFiscalDevolucao::MontaTituloDiferenca(TConstrutorDiferenca Construtor,
                                                            double Valor,
                                                            TDBXCallback *cbPfMensagem,
                                                            const TTituloOrigem *Referencia)
{
    const TRegraDiferenca &r = Regra(Construtor);
    TdmIntegracaoFinanceiraServer *m = dmIntegracaoFinanceiraServer;
    const TLeitura l{m->cdsInformacaoNota, m->cdsCondicoesNota, m->cdsCondicaoDias};
    TTituloDiferenca t;

    // The session's company and dealership, the return invoice's operation.
    t.Empresa = EmpresaSessao();
    t.Revenda = RevendaSessao();
    t.FatOperacao = l.Campo(l.Nota, "FATOPERACAO")->AsInteger();

    TipoDiferenca(t, r.Tipo == TTipoRegra::SempreCP, r.Tipo == TTipoRegra::PelaNota, r.LeOrigens);
    NumeroDiferenca(t);

    // Amount and charging type.
    t.ValorTitulo = Valor;
    const auto cobrancaPeloTipo = [&] {
        if (t.Tipo == QLatin1String("AD"))
            return l.CodigoCondicao("BANCO") != kNulo ? QStringLiteral("S") : QStringLiteral("C");
        return l.CodigoCondicao("CAIXA") != kNulo ? QStringLiteral("C") : QStringLiteral("S");
    };
    if (r.Cobranca == TCobrancaRegra::Simples)
        t.TipoCobranca = QStringLiteral("S");
    else if (r.Cobranca == TCobrancaRegra::DaNota && !l.Texto(l.Nota, "TIPO_COBRANCA").isEmpty())
        t.TipoCobranca = l.Texto(l.Nota, "TIPO_COBRANCA");
    else
        t.TipoCobranca = cobrancaPeloTipo();

    // The invoice's people and dates; due date and history by builder.
    t.Autorizacao = QStringLiteral("S");
    t.Status = QStringLiteral("EM");
    t.Cliente = r.DadosDoBonus && Referencia ? Referencia->Cliente
                                             : l.Campo(l.Nota, "CLIENTE")->AsInteger();
    t.Operacao = l.Campo(l.Nota, "OPERACAO")->AsInteger();
    t.Departamento = l.Campo(l.Nota, "DEPARTAMENTO")->AsInteger();
    t.Usuario = l.Campo(l.Nota, "USUARIO")->AsInteger();
    t.DataEmissao = t.DataContabil = l.Campo(l.Nota, "DTA_ENTRADA_SAIDA")->AsDateTime();
    t.DataVencimento = Vencimento(r, l);
    t.Historico = Historico(r, l, Referencia);

    if (r.DadosDoBonus) {
        t.Banco = t.Caixa = t.Condicao = kNulo;
        t.Previsao = QStringLiteral("N");
        t.Origem = Referencia && !Referencia->Origem.trimmed().isEmpty()
                       ? Referencia->Origem.trimmed()
                       : kNulo;
        t.BasePCC = 0;
        t.DataUltimaAtualizacao = rtl::Clock().Now();
    } else {
        // Bank, cash box, forecast, origin, base, condition of the current rows.
        t.Banco = l.CodigoCondicao("BANCO");
        t.Caixa = l.CodigoCondicao("CAIXA");
        const QString previsao = l.Texto(l.Nota, "PREVISAO");
        t.Previsao = previsao.isEmpty() ? QStringLiteral("N") : previsao;
        if (t.Origem.isEmpty()) {
            TField *origem = l.Campo(l.Condicao, "ORIGEM");
            t.Origem = origem->IsNull() ? kNulo : rtl::IntToStr(origem->AsInteger());
        }
        t.BasePCC = BasePCCDiferenca(Valor);
        t.DataUltimaAtualizacao = t.DataEmissao;
        TField *condicao = l.Campo(l.Condicao, "CONDICAO");
        t.Condicao = condicao->IsNull() ? kNulo : rtl::IntToStr(condicao->AsInteger());
    }
    t.RefCruzada = kNulo;

    // Cross reference.
    if (r.RefCruzada == TRefRegra::PelaCondicao) {
        t.IntegraPeloTitulo = l.Texto(l.Condicao, "INT_CONTABIL_DEV") == QLatin1String("T");
        if (t.IntegraPeloTitulo)
            RefCruzadaDiferenca(t, NumeroOuMenosUm(t.Caixa), NumeroOuMenosUm(t.Banco),
                                t.TipoCobranca, t.PagarReceber, cbPfMensagem);
    } else if (r.RefCruzada == TRefRegra::Formula) {
        RefCruzadaDiferenca(t, -1, -1, QStringLiteral("S"), QStringLiteral("P"), cbPfMensagem);
    }
    return t;
}

// The type, and with LeOrigens the origin FIN_PARAMETRO gives it.
// PelaNota: an exit invoice gives "CR" without reading FIN_PARAMETRO.
void TNotaFiscalDevolucao::TipoDiferenca(TTituloDiferenca &t, bool SempreCP, bool PelaNota,
                                         bool LeOrigens)
{
    TdmIntegracaoFinanceiraServer *m = dmIntegracaoFinanceiraServer;
    const QString tipoNota =
        m->cdsInformacaoNota->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed();
    if (SempreCP) {
        t.Tipo = QStringLiteral("CP");
        return;
    }
    if (PelaNota && tipoNota != QLatin1String("E")) {
        t.Tipo = QStringLiteral("CR");
        return;
    }
    // TIPO_TITULO_GERAR is the CASE's alias, not a column.
    TConsultaAberta p(m->sdsAuxiliar,
                      QStringLiteral("select case TIPO_DEVOLUCAO_AUTOMATICA when 1 then 'CP'"
                                     " when 2 then 'AD' end as TIPO_TITULO_GERAR,"
                                     " ORIGEM_CP, ORIGEM_AD from FIN_PARAMETRO"
                                     " where EMPRESA = ") +
                          rtl::IntToStr(t.Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(t.Revenda));
    const QString tipo = p.Vazia() ? QString() : p.Texto("TIPO_TITULO_GERAR");
    t.Tipo = tipo.isEmpty() ? QStringLiteral("CP") : tipo;
    if (LeOrigens && !p.Vazia()) {
        TField *origem = p.Campo(t.Tipo == QLatin1String("AD") ? "ORIGEM_AD" : "ORIGEM_CP");
        if (!origem->IsNull())
            t.Origem = rtl::IntToStr(origem->AsInteger());
    }
}

// An advance takes the client's next advance number and "00"; a
// payable or receivable the invoice's number and its first free installment.
void TNotaFiscalDevolucao::NumeroDiferenca(TTituloDiferenca &t)
{
    TdmIntegracaoFinanceiraServer *m = dmIntegracaoFinanceiraServer;
    TClientDataSet *nota = m->cdsInformacaoNota;
    if (t.Tipo == QLatin1String("AD")) {
        t.PagarReceber = QStringLiteral("P");
        TConsultaAberta c(m->sdsAuxiliar,
                          QStringLiteral("select coalesce(max(TITULO), 0) as ULTIMO from FIN_TITULO"
                                         " where EMPRESA = ") +
                              rtl::IntToStr(t.Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(t.Revenda) +
                              QStringLiteral(" and TIPO = 'AD' and CLIENTE = ") +
                              rtl::IntToStr(nota->FieldByName(QStringLiteral("CLIENTE"))->AsInteger()));
        t.Titulo = c.Vazia() ? 1 : static_cast<int>(c.Valor("ULTIMO")) + 1;
        t.Duplicata = QStringLiteral("00");
        return;
    }
    t.PagarReceber = t.Tipo == QLatin1String("CR") ? QStringLiteral("R") : QStringLiteral("P");
    t.Titulo = static_cast<int>(nota->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsFloat());
    t.Duplicata = PrimeiraDuplicataLivre(t, t.Tipo);
}

int TNotaFiscalDevolucao::AdicionaTituloDiferenca(TConstrutorDiferenca Construtor, double Valor,
                                                  TDBXCallback *cbPfMensagem,
                                                  const TTituloOrigem *Referencia)
{
    return TitulosDiferenca.Add(MontaTituloDiferenca(Construtor, Valor, cbPfMensagem, Referencia));
}

// The title's share of the invoice's PIS/COFINS/CSLL base, when the
// client is subject to any of them.
double TNotaFiscalDevolucao::BasePCCDiferenca(double Valor) const
{
    const TdmIntegracaoFinanceiraServer *m = dmIntegracaoFinanceiraServer;
    return TdmIntegracaoFinanceiraServer::BasePCCTitulo(
        Valor, m->cdsInformacaoNota->FieldByName(QStringLiteral("TOT_NOTA_FISCAL"))->AsFloat(),
        m->BasePCCNotaFiscal());
}

// The cross-reference look-up. A failure (-1) stays in RefCruzada, so the title is not
// written, and fails the run now.
void TNotaFiscalDevolucao::RefCruzadaDiferenca(TTituloDiferenca &t, int Caixa, int Banco,
                                               const QString &TipoCobranca,
                                               const QString &PagarReceber,
                                               TDBXCallback *cbPfMensagem)
{
    int revendaRef = 0;
    QString textoRef;
    const int ref = BuscaRefCruzada(t.Empresa, t.Revenda, Caixa, Banco, NumeroOuMenosUm(t.Origem),
                                    t.Tipo, QStringLiteral("LC"), TipoCobranca, revendaRef,
                                    textoRef, cbPfMensagem, true, PagarReceber);
    t.RefCruzada = rtl::IntToStr(ref);
    t.RevendaRefCruzada = revendaRef;
    if (ref < 0) {
        RegistraLogIntegracao(QStringLiteral("TituloDiferenca: "),
                              QStringLiteral("referência cruzada não obtida para o título ") +
                                  t.Tipo + QLatin1Char(' ') + rtl::IntToStr(t.Titulo) + QLatin1Char('-') +
                                  t.Duplicata);
        dmIntegracaoFinanceiraServer->MarcaErro();
    }
}

QString TNotaFiscalDevolucao::PrimeiraDuplicataLivre(const TTituloDiferenca &ATituloDiferenca,
                                                     const QString &Tipo)
{
    TdmIntegracaoFinanceiraServer *m = dmIntegracaoFinanceiraServer;
    TClientDataSet *nota = m->cdsInformacaoNota;
    const QString titulo = QString::number(
        nota->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsFloat(), 'f', 0);
    const QString cliente =
        QString::number(nota->FieldByName(QStringLiteral("CLIENTE"))->AsFloat(), 'f', 0);
    // DUPLICATA holds three characters: past "999" there is none to give.
    for (int n = 1; n <= 999; ++n) {
        const QString candidata = CompletaZeros(n, 2);
        TConsultaAberta c(m->sdsAuxiliar,
                          QStringLiteral("select count(*) as QTDE from FIN_TITULO where EMPRESA = ") +
                              rtl::IntToStr(ATituloDiferenca.Empresa) + QStringLiteral(" and REVENDA = ") +
                              rtl::IntToStr(ATituloDiferenca.Revenda) + QStringLiteral(" and TITULO = ") +
                              titulo + QStringLiteral(" and DUPLICATA = ") +
                              rtl::QuotedStr(candidata) + QStringLiteral(" and TIPO = ") +
                              rtl::QuotedStr(Tipo) + QStringLiteral(" and CLIENTE = ") + cliente);
        if (c.Valor("QTDE") <= 0)
            return candidata;
    }
    throw rtl::Exception(QStringLiteral("Nenhuma parcela livre para o título ") + titulo +
                         QStringLiteral(" do cliente ") + cliente);
}

void TNotaFiscalDevolucao::RenumeraTituloDiferenca(int Indice)
{
    if (Indice <= 0)
        return;
    const TTituloDiferenca *anterior = TitulosDiferenca.Items(Indice - 1);
    TTituloDiferenca *atual = TitulosDiferenca.Items(Indice);
    if (atual->Empresa == anterior->Empresa && atual->Revenda == anterior->Revenda
        && atual->Titulo == anterior->Titulo && atual->Cliente == anterior->Cliente
        && atual->Tipo == anterior->Tipo)
        atual->Duplicata = CompletaZeros(anterior->Duplicata.trimmed().toInt() + 1, 2);
}

// ---- insertion ---------------------------------------------------------------------------

namespace {

// The installment after the highest one FIN_TITULO holds for the title's key
// (compared as text); "01" when there is none or the look-up fails: it never
// raises.
QString ProximaDuplicata(const TTituloDiferenca &t)
{
    QString maior;
    try {
        if (dmConexao)
            maior = dmConexao->ExecutaSQLString(
                QStringLiteral("select max(DUPLICATA) from FIN_TITULO where EMPRESA = ") +
                rtl::IntToStr(t.Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(t.Revenda) +
                QStringLiteral(" and TITULO = ") + rtl::IntToStr(t.Titulo) + QStringLiteral(" and TIPO = ") +
                rtl::QuotedStr(t.Tipo.trimmed()) + QStringLiteral(" and CLIENTE = ") +
                rtl::IntToStr(t.Cliente));
    } catch (...) {
        RegistraLogIntegracao(QStringLiteral("ProximaDuplicata - "),
                              MensagemExcecao(std::current_exception()));
        maior.clear();
    }
    bool ok = false;
    const int n = maior.trimmed().toInt(&ok);
    return CompletaZeros((ok ? n : 0) + 1, 2);
}

QString InsercaoTituloDiferenca(const TTituloDiferenca &t, const QString &Duplicata,
                                const QString &BancoDados)
{
    TInsercaoTitulo i(QStringLiteral("FIN_TITULO"), BancoDados);
    i.Inteiro(QStringLiteral("EMPRESA"), t.Empresa)
        .Inteiro(QStringLiteral("REVENDA"), t.Revenda)
        .Inteiro(QStringLiteral("FATOPERACAO"), t.FatOperacao)
        .Texto(QStringLiteral("TIPO"), t.Tipo.trimmed())
        .Texto(QStringLiteral("PAGAR_RECEBER"), t.PagarReceber)
        .Inteiro(QStringLiteral("TITULO"), t.Titulo)
        .Texto(QStringLiteral("DUPLICATA"), Duplicata)
        .Dinheiro(QStringLiteral("VAL_TITULO"), t.ValorTitulo)
        .Texto(QStringLiteral("TIPO_COBRANCA"), QStringLiteral("P"))
        .Texto(QStringLiteral("AUTORIZACAO"), t.Autorizacao)
        .Texto(QStringLiteral("STATUS"), t.Status)
        .Inteiro(QStringLiteral("CLIENTE"), t.Cliente)
        .Inteiro(QStringLiteral("OPERACAO"), t.Operacao)
        .Inteiro(QStringLiteral("DEPARTAMENTO"), t.Departamento)
        .Inteiro(QStringLiteral("USUARIO"), t.Usuario)
        .Data(QStringLiteral("DTA_EMISSAO"), t.DataEmissao)
        .Data(QStringLiteral("DTA_CONTABIL"), t.DataContabil)
        .Data(QStringLiteral("DTA_VENCIMENTO"), t.DataVencimento)
        .Texto(QStringLiteral("HISTORICO"), t.Historico)
        .Nulo(QStringLiteral("BANCO"))
        .Nulo(QStringLiteral("CAIXA"))
        .Texto(QStringLiteral("PREVISAO"), t.Previsao);
    InteiroOuNulo(i, QStringLiteral("ORIGEM"), t.Origem);
    i.Dinheiro(QStringLiteral("BASE_PCC"), t.BasePCC)
        .Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), t.DataUltimaAtualizacao);
    InteiroOuNulo(i, QStringLiteral("CONDICAO"), t.Condicao);
    if (!EhNulo(t.RefCruzada)) {
        i.Inteiro(QStringLiteral("REFCRUZADA"),
                  InteiroDaInsercao(t.RefCruzada, QStringLiteral("REFCRUZADA")))
            .Inteiro(QStringLiteral("REVENDA_REFCRUZADA"), t.RevendaRefCruzada);
    }
    return i.Comando();
}

} // namespace

void TNotaFiscalDevolucao::GravaTituloDiferenca(TTituloDiferenca &ATituloDiferenca,
                                                const QString &BancoDados,
                                                TDBXCallback *cbPfMensagem)
{
    TdmIntegracaoFinanceiraServer *m = dmIntegracaoFinanceiraServer;
    const TTituloDiferenca &t = ATituloDiferenca;
    const bool comReferencia = !EhNulo(t.RefCruzada);
    // A title without its cross reference would be posted under none.
    if (comReferencia && InteiroDaInsercao(t.RefCruzada, QStringLiteral("REFCRUZADA")) < 0) {
        RegistraLogIntegracao(QStringLiteral("GravaTituloDiferenca: "),
                              QStringLiteral("título ") + t.Tipo + QLatin1Char(' ') + rtl::IntToStr(t.Titulo) +
                                  QStringLiteral(" não gravado: referência cruzada não obtida"));
        m->MarcaErro();
        return;
    }

    const QString duplicata = ProximaDuplicata(t);
    const QString comando = InsercaoTituloDiferenca(t, duplicata, BancoDados);
    m->sdsIntegraFinanceiro->Close();
    m->sdsIntegraFinanceiro->SetCommandText(comando);
    m->sdsIntegraFinanceiro->ExecSQL();

    if (!comReferencia)
        return;
    // The posting names the installment the row was written with: the
    // record's own may be an advance's "00" or a number taken meanwhile.
    const bool lancado = LancaContabilidade(
        t.Tipo.trimmed() == QLatin1String("AD") ? QStringLiteral("A") : QStringLiteral("L"),
        m->sdsIntegraFinanceiro->SQLConnection(), t.Empresa, t.Revenda, t.Operacao, t.Operacao,
        Aplicacao ? Aplicacao->Usuario() : 0, cbPfMensagem, kNulo,
        rtl::DateTimeToStr(t.DataContabil), 0, duplicata, 0, QString());
    if (!lancado) {
        RegistraLogIntegracao(QStringLiteral("GravaTituloDiferenca: "),
                              QStringLiteral("lançamento contábil recusado para o título ") +
                                  t.Tipo + QLatin1Char(' ') + rtl::IntToStr(t.Titulo) + QLatin1Char('-') +
                                  duplicata);
        m->MarcaErro();
    }
}

void TNotaFiscalDevolucao::GravaTitulosDiferenca(const QString &BancoDados,
                                                 TDBXCallback *cbPfMensagem)
{
    for (int i = 0; i < TitulosDiferenca.Count(); ++i) {
        RenumeraTituloDiferenca(i);
        GravaTituloDiferenca(*TitulosDiferenca.Items(i), BancoDados, cbPfMensagem);
    }
}
