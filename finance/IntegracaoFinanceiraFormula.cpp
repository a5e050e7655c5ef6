// Costing-formula bonus titles of a vehicle: the lines of its costing formula
// that ask for a payable ('P') or a receivable ('R') become FIN_TITULO rows,
// for the vehicles of an invoice (PegaInformacaoFormula, inside the run) or
// for the vehicle of a direct-sale proposal (PegaInformacaoFormulaVD, under a
// new financial operation).
//
// A bonus line of individual titles takes its amounts from the vehicle
// library, one title per bonus group; a group whose amounts come to nothing
// gets no title (an open title of 0.00 nobody would ever settle).
//
// The writers record their failures through MarcaErro and never clear Erro;
// the drivers' and writers' reads are not guarded and raise to the caller,
// only the inserts are.
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMascaras.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"
#include "finance/ApoioIntegracao.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using integracao::Campo;
using integracao::Digitos;

// Trims the column's text so that flag and party columns compare equal to 'P', 'S', 'U' and the
// rest even when the stored value carries padding blanks; a blank column reads as empty.
QString TextoDaLinha(TClientDataSet *Linha, const char *Nome) { return Campo(Linha, Nome)->AsString().trimmed(); }

// The columns both settings read, up to GRUPO_BONUS: the vehicle's.
const char *const kColunasVeiculo =
    "VI.VEICULO, VI.CHASSI, VI.MODELO, VI.EDICAO, VI.PACOTE, VI.DTA_FAT_FABRICA, VI.DTA_VENDA,"
    " VI.EMPRESA, VI.ANO_FABRICACAO, VI.ANO_MODELO, VI.PORTAS, VI.GRUPO_BONUS";
// The formula line's columns between the invoice's and the party's document.
const char *const kColunasLinha =
    "FL.GERAR_TITULO, FL.PREVISAO, FL.TIPO_VECTO, FL.DIAS_VECTO, FL.CLIENTE,"
    " FC.NOME, PF.CPF, PJ.CGC";
// The line's reference is not kept by this database: the column stands for
// the callers that read the row whole.
const char *const kReferencia = "cast(null as varchar(60)) as REFERENCIA";

// The amount condition of a line: a positive amount of its kind, or a
// negative one when the line lets negative amounts produce titles.
QString CondicaoValor(const QString &Historico, const QString &Presente, bool Negativos)
{
    // Builds the amount test on the line's kind: 'H' reads the historic expression, 'P' the
    // present one. Zero never qualifies, and a line whose TIPO_VALOR is neither 'H' nor 'P' never
    // qualifies. With "VC.VAL_HISTORICO" and "VC.VAL_PRESENTE" this gives "((FL.TIPO_VALOR = 'H'
    // and VC.VAL_HISTORICO > 0.00) or (FL.TIPO_VALOR = 'P' and VC.VAL_PRESENTE > 0.00))".
    QString c = QStringLiteral("((FL.TIPO_VALOR = 'H' and ") + Historico +
                QStringLiteral(" > 0.00) or (FL.TIPO_VALOR = 'P' and ") + Presente +
                QStringLiteral(" > 0.00))");
    // The negative branch is ORed on and counts only where the line's GERAR_TITULO_VALOR_NEGATIVO
    // is 'S'. The invoice selects pass true; the proposal select passes false, so a proposal only
    // ever yields positive amounts.
    if (Negativos)
        c = QStringLiteral("(") + c +
            QStringLiteral(" or (FL.GERAR_TITULO_VALOR_NEGATIVO = 'S' and ((FL.TIPO_VALOR = 'H' and ") +
            Historico + QStringLiteral(" < 0.00) or (FL.TIPO_VALOR = 'P' and ") + Presente +
            QStringLiteral(" < 0.00))))");
    // The result is a bare condition with no leading "and"; callers join it on.
    return c;
}

// One select of the invoice's union; `Custeio`: the costing lines, else the
// fund reserve lines of the vehicle's own formula.
QString SelectFormulaNota(bool Custeio, int Empresa, int Revenda, int FatOperacao)
{
    // In the fund reserve select both expressions are the invoice's MC.VAL_FUNDO_RESERVA, so
    // whether the line asks for 'H' or 'P', it reads the same amount.
    const QString historico = Custeio ? QStringLiteral("VC.VAL_HISTORICO") : QStringLiteral("MC.VAL_FUNDO_RESERVA");
    const QString presente = Custeio ? QStringLiteral("VC.VAL_PRESENTE") : QStringLiteral("MC.VAL_FUNDO_RESERVA");
    // Both calls produce the same column list in the same order, which the union in
    // PegaInformacaoFormula needs. Only CLIENTE_FI (VC.CLIENTE_FI or FL.CLIENTE), the amount
    // expressions, the formula join and the extra reserve filter differ. The keys go in as
    // integers through IntToStr, so no quoting is involved.
    return QStringLiteral("select ") + QLatin1String(kColunasVeiculo) +
           QStringLiteral(", MC.OPERACAO, MC.DEPARTAMENTO, MC.USUARIO, MC.NUMERO_NOTA_FISCAL, MC.CONTATO,"
                          " MC.DTA_ENTRADA_SAIDA, ") +
           QLatin1String(kColunasLinha) + QStringLiteral(", ") +
           (Custeio ? QStringLiteral("VC.CLIENTE_FI") : QStringLiteral("FL.CLIENTE")) +
           QStringLiteral(" as CLIENTE_FI, MC.CLIENTE as CLIENTE_PROPOSTA, FL.ORIGEM, FL.TIPO_VALOR,"
                          " FL.INCIDENCIA, FL.TITULO_INDIVIDUAL_BONUS, FL.EXCLUI_TITULO_NA_DEVOLUCAO, ") +
           historico + QStringLiteral(" as VAL_HISTORICO, ") + presente +
           QStringLiteral(" as VAL_PRESENTE, FL.FORMULA, FL.LINHA_FORMULA, ") + QLatin1String(kReferencia) +
           QStringLiteral(", FL.GERAR_TITULO_VALOR_NEGATIVO, MC.REVENDA_COMPROMISSO\n"
                          "  from FAT_MOVIMENTO_CAPA MC\n"
                          "  join FAT_MOVIMENTO_VEICULO MV on MV.EMPRESA = MC.EMPRESA and MV.REVENDA = MC.REVENDA"
                          " and MV.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL"
                          " and MV.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL"
                          " and MV.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and MV.CONTADOR = MC.CONTADOR\n"
                          "  join FAT_TIPO_TRANSACAO TT on TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO\n"
                          "  join VEI_VEICULO VI on VI.EMPRESA = MV.EMPRESA and VI.VEICULO = MV.VEICULO\n"
                          "  join OFI_FICHA_SEGUIMENTO FS on FS.CHASSI = VI.CHASSI\n") +
           (Custeio ? QStringLiteral("  join VEI_VEICULO_CUSTEIO VC on VC.EMPRESA = MV.EMPRESA and VC.VEICULO = MV.VEICULO\n"
                                     "  join VEI_FORMULA_LINHA FL on FL.EMPRESA = VC.EMPRESA and FL.FORMULA = VC.FORMULA"
                                     " and FL.LINHA_FORMULA = VC.LINHA_FORMULA\n")
                    : QStringLiteral("  join VEI_FORMULA_LINHA FL on FL.EMPRESA = VI.EMPRESA and FL.FORMULA = VI.FORMULA\n")) +
           QStringLiteral("  left join FAT_CLIENTE FC on FC.CLIENTE = MC.CLIENTE\n"
                          "  left join FAT_PESSOA_FISICA PF on PF.CLIENTE = MC.CLIENTE\n"
                          "  left join FAT_PESSOA_JURIDICA PJ on PJ.CLIENTE = MC.CLIENTE\n"
                          " where MC.EMPRESA = ") +
           rtl::IntToStr(Empresa) + QStringLiteral(" and MC.REVENDA = ") + rtl::IntToStr(Revenda) +
           QStringLiteral(" and MC.FATOPERACAO = ") + rtl::IntToStr(FatOperacao) +
           QStringLiteral("\n   and TT.TIPO = FL.TIPO_TRANSACAO and TT.SUBTIPO_TRANSACAO = 'N'"
                          " and FL.GERAR_TITULO in ('P', 'R')\n") +
           (Custeio ? QString()
                    : QStringLiteral("   and FL.INCIDENCIA = '(' and FL.TIPO = 'B' and FL.STATUS = 'A'\n")) +
           QStringLiteral("   and ") + CondicaoValor(historico, presente, true);
}

// An amount of the bonus text, read as the process reads numbers; 0 when it
// is none.
double ValorBonus(const QString &Texto)
{
    // Starts at 0 so a failed parse leaves nothing behind.
    double v = 0;
    // An empty, non-numeric, infinite or NaN text gives 0, so one bad record adds nothing to its
    // group's sum rather than stopping the loop.
    return rtl::TryStrToFloat(Texto.trimmed(), v) && std::isfinite(v) ? v : 0;
}

// Tests the amount at whole cents: 0.004 rounds to 0 and gives false, 0.005 rounds to 1 and gives
// true, and -0.01 gives true, so a negative group sum still produces a title.
bool TemCentavos(double Valor) { return std::llround(Valor * 100) != 0; }

} // namespace

// ---- the drivers ------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::PegaInformacaoFormula(int Empresa, int Revenda, int FatOperacao,
                                                          const QString &BancoDados,
                                                          TSQLConnection *,
                                                          TDBXCallback *cbPfMensagem)
{
    // Closed before its command text is replaced. `union` also drops rows repeated between or
    // within the two selects, so a line matching both the costing and the reserve join with the
    // same values yields one row.
    sdsInformacaoFormula->Close();
    sdsInformacaoFormula->SetCommandText(SelectFormulaNota(true, Empresa, Revenda, FatOperacao) +
                                         QStringLiteral("\nunion\n") +
                                         SelectFormulaNota(false, Empresa, Revenda, FatOperacao));
    CopiaParaClientDataSet(sdsInformacaoFormula, cdsInformacaoFormula);
    // The invoice's operation itself is the operation passed down, with origin 'V'. The result is
    // always true: failures of the writers only go through MarcaErro.
    LinhasFormula(Empresa, Revenda, FatOperacao, BancoDados, cbPfMensagem, QStringLiteral("V"));
    return true;
}

// Opens a new financial operation only when the proposal has at least one qualifying line. The
// result is false exactly when the step records a failure while these titles are written.
bool TdmIntegracaoFinanceiraServer::PegaInformacaoFormulaVD(int Empresa, int Revenda, int Proposta,
                                                            int Usuario,
                                                            const QString &DataProcessamento,
                                                            const QString &BancoDados,
                                                            TSQLConnection *Conexao,
                                                            TDBXCallback *cbPfMensagem)
{
    // A date that is no date raises before anything is bound or written.
    const rtl::TDateTime data = rtl::StrToDateTime(DataProcessamento);
    // Each dataset is closed before it is rebound, so none stays open on a previous connection.
    // sdsCondicoesNota is among them, and its connection is the one GravaTituloFormula hands to
    // the accounting posting.
    for (TSQLDataSet *sds :
         {sdsCondicoesNota, sdsIntegraFinanceiro, sdsInformacaoNota, sdsInformacaoFormula,
          sdsCondicaoDias, sdsTaxaAdministradora, sdsTitulosLancados, sdsSaldoCaixa, sdsDevolucoes,
          sdsPagamentos, sdsVeiPagamento, sdsFormaPagamento, sdsParametro, sdsAux, sdsAuxiliar,
          sdsAuxA, sdsAuxiliarA, sdsAuxiliarB, sdsInformacaoVeiculo, sdsCondicaoDiasPolitica,
          sdsPagamentoPorConta}) {
        sds->Close();
        sds->SetSQLConnection(Conexao);
    }
    // The titles are stamped with, and the references looked up on, this
    // call's date, not the one an earlier run of the module left.
    DataAtual = data;
    // Constructed after the rebinding and the date are in place; its Falhou() at the end decides
    // the return value.
    const TEtapa etapa(*this);

    // Fills the same columns as the invoice select so LinhasFormula and the writers read both
    // alike. OPERACAO and REVENDA_COMPROMISSO are null, USUARIO is the caller's, the number is the
    // vehicle's direct-sale invoice number, and the entry date is its sale date. There is no
    // transaction-type filter and negatives are excluded.
    sdsInformacaoFormula->Close();
    sdsInformacaoFormula->SetCommandText(
        QStringLiteral("select ") + QLatin1String(kColunasVeiculo) +
        QStringLiteral(", cast(null as integer) as OPERACAO, VI.DEPARTAMENTO, ") + rtl::IntToStr(Usuario) +
        QStringLiteral(" as USUARIO, VI.NUMERO_NOTA_VENDA_DIRETA as NUMERO_NOTA_FISCAL, VP.CONTATO,"
                       " VI.DTA_VENDA as DTA_ENTRADA_SAIDA, ") +
        QLatin1String(kColunasLinha) +
        QStringLiteral(", VC.CLIENTE_FI, CC.CLIENTE as CLIENTE_PROPOSTA, FL.ORIGEM, FL.TIPO_VALOR,"
                       " FL.INCIDENCIA, FL.TITULO_INDIVIDUAL_BONUS, FL.EXCLUI_TITULO_NA_DEVOLUCAO,"
                       " VC.VAL_HISTORICO, VC.VAL_PRESENTE, FL.FORMULA, FL.LINHA_FORMULA, ") +
        QLatin1String(kReferencia) +
        QStringLiteral(", cast(null as numeric(15,0)) as REVENDA_COMPROMISSO\n"
                       "  from VEI_PROPOSTA VP\n"
                       "  join CAC_CONTATO CC on CC.EMPRESA = VP.EMPRESA and CC.REVENDA = VP.REVENDA"
                       " and CC.CONTATO = VP.CONTATO\n"
                       "  join VEI_VEICULO VI on VI.EMPRESA = VP.EMPRESA and VI.VEICULO = VP.VEICULO\n"
                       "  join OFI_FICHA_SEGUIMENTO FS on FS.CHASSI = VI.CHASSI\n"
                       "  join VEI_VEICULO_CUSTEIO VC on VC.EMPRESA = VP.EMPRESA and VC.VEICULO = VP.VEICULO\n"
                       "  join VEI_FORMULA_LINHA FL on FL.EMPRESA = VC.EMPRESA and FL.FORMULA = VC.FORMULA"
                       " and FL.LINHA_FORMULA = VC.LINHA_FORMULA\n"
                       "  left join FAT_CLIENTE FC on FC.CLIENTE = CC.CLIENTE\n"
                       "  left join FAT_PESSOA_FISICA PF on PF.CLIENTE = CC.CLIENTE\n"
                       "  left join FAT_PESSOA_JURIDICA PJ on PJ.CLIENTE = CC.CLIENTE\n"
                       " where VP.EMPRESA = ") +
        rtl::IntToStr(Empresa) + QStringLiteral(" and VP.REVENDA = ") + rtl::IntToStr(Revenda) +
        QStringLiteral(" and VP.PROPOSTA = ") + rtl::IntToStr(Proposta) + QStringLiteral("\n   and ") +
        CondicaoValor(QStringLiteral("VC.VAL_HISTORICO"), QStringLiteral("VC.VAL_PRESENTE"), false) +
        QStringLiteral(" and FL.GERAR_TITULO in ('P', 'R')"));
    // With no rows, no operation is created and nothing is written; the call then succeeds unless
    // the step already failed.
    CopiaParaClientDataSet(sdsInformacaoFormula, cdsInformacaoFormula);
    if (!cdsInformacaoFormula->IsEmpty()) {
        // The new operation's number becomes the Operacao every title of this proposal carries,
        // both in OPERACAO and in the accounting posting, because the rows' own OPERACAO is null.
        const int operacao =
            GravaOperacaoFinanceira(Empresa, Revenda, cbPfMensagem, data, Usuario, BancoDados);
        LinhasFormula(Empresa, Revenda, operacao, BancoDados, cbPfMensagem, QStringLiteral("D"));
    }
    return !etapa.Falhou();
}

// The row loop of both settings: 'V' an invoice, 'D' a proposal.
void TdmIntegracaoFinanceiraServer::LinhasFormula(int Empresa, int Revenda, int Operacao,
                                                  const QString &BancoDados,
                                                  TDBXCallback *cbPfMensagem,
                                                  const QString &TipoOrigem)
{
    // The writers read the current row of this same dataset, so each write belongs to the row the
    // loop is on.
    TClientDataSet *linha = cdsInformacaoFormula;
    // Chooses the writer by the row's GERAR_TITULO; any other value writes nothing. The writers'
    // return values are not used: their failures go through MarcaErro.
    const auto titulo = [&](double valor, const QString &referencias) {
        const QString gerar = TextoDaLinha(linha, "GERAR_TITULO");
        if (gerar == QLatin1String("P"))
            GravaTituloPagarFormula(Empresa, Revenda, Operacao, BancoDados, valor, cbPfMensagem,
                                    TipoOrigem, referencias);
        else if (gerar == QLatin1String("R"))
            GravaTituloReceberFormula(Empresa, Revenda, Operacao, BancoDados, valor, cbPfMensagem,
                                      TipoOrigem, referencias);
    };
    // Each row is handled on its own; one row may produce several titles (bonus groups) or one.
    for (linha->First(); !linha->Eof(); linha->Next()) {
        // Only costing lines with incidence 'U' and individual bonus titles 'S' take this path.
        // The reserve rows of an invoice carry incidence '(' and never come here.
        if (TextoDaLinha(linha, "INCIDENCIA") == QLatin1String("U")
            && TextoDaLinha(linha, "TITULO_INDIVIDUAL_BONUS") == QLatin1String("S")) {
            // 1. The bonus amounts of the vehicle library, by group.
            QString bonus;
            // The row's vehicle attributes go in and the bonus text comes back in `bonus`; the
            // line's own amount is not used on this path.
            BuscaDadosBonus(bonus, TextoDaLinha(linha, "VEICULO"), TextoDaLinha(linha, "CHASSI"),
                            TextoDaLinha(linha, "MODELO"), TextoDaLinha(linha, "EDICAO"), TextoDaLinha(linha, "PACOTE"),
                            TextoDaLinha(linha, "DTA_FAT_FABRICA"), TextoDaLinha(linha, "DTA_VENDA"),
                            Campo(linha, "EMPRESA")->AsInteger(),
                            Campo(linha, "ANO_FABRICACAO")->AsInteger(),
                            Campo(linha, "ANO_MODELO")->AsInteger(),
                            Campo(linha, "PORTAS")->AsInteger(), TextoDaLinha(linha, "GRUPO_BONUS"), 4);
            // Records are separated by U+00A7 and their fields by ';': field 2 is the group key, 3
            // the reference, 4 the amount. Consecutive records with one key are summed into one
            // title; a key change closes the group. For "x;A;R1;10", "x;A;R2;5", "x;B;R3;0",
            // "x;C;R4;2" the titles are 15 ("R1, R2") and 2 ("R4"); group B sums to 0 and gets
            // none.
            QString chaveAtual, referencias;
            double soma = 0;
            // Ends at the first record that is empty after trimming.
            for (int n = 1;; ++n) {
                const QString registro = ExtraiCampo(bonus, n, QChar(0x00A7)).trimmed();
                if (registro.isEmpty())
                    break;
                QString chave = ExtraiCampo(registro, 2, QLatin1Char(';')).trimmed();
                // A record with no key gets its own position plus U+00A7 as key. That character
                // separates records, so no real key can equal it, and each keyless record becomes
                // a group of its own.
                if (chave.isEmpty())
                    chave = rtl::IntToStr(n) + QChar(0x00A7);
                const QString referencia = ExtraiCampo(registro, 3, QLatin1Char(';')).trimmed();
                const double valor = ValorBonus(ExtraiCampo(registro, 4, QLatin1Char(';')));
                // The first record opens the first group instead of closing an empty one.
                if (n == 1)
                    chaveAtual = chave;
                // Groups are formed only from neighbouring records: the same key appearing again
                // after another key opens a new group and a new title.
                if (chave == chaveAtual) {
                    soma += valor;
                    referencias += (referencias.isEmpty() ? QString() : QStringLiteral(", ")) + referencia;
                    continue;
                }
                // The finished group is written before the current record starts the next one,
                // with its references joined by ", ".
                if (TemCentavos(soma))
                    titulo(soma, referencias);
                soma = valor;
                referencias = referencia;
                chaveAtual = chave;
            }
            // The last group is only written here; an empty bonus text leaves the sum at 0 and
            // writes nothing.
            if (TemCentavos(soma))
                titulo(soma, referencias);
            continue;
        }
        // 2. Other lines: the amount of the line's kind.
        double valor = TextoDaLinha(linha, "TIPO_VALOR") == QLatin1String("H")
                           ? Campo(linha, "VAL_HISTORICO")->AsFloat()
                           : Campo(linha, "VAL_PRESENTE")->AsFloat();
        // On an invoice, a negative amount on a line that allows negative titles is written as its
        // absolute value: -250.00 becomes 250.00. Proposal rows never hold negatives, since their
        // select excludes them.
        if (TipoOrigem == QLatin1String("V") && valor < 0
            && TextoDaLinha(linha, "GERAR_TITULO_VALOR_NEGATIVO") == QLatin1String("S"))
            valor = -valor;
        // Without references, the history gets no factory communication part.
        titulo(valor, QString());
    }
}

// ---- the writers ------------------------------------------------------------------

rtl::TDateTime TdmIntegracaoFinanceiraServer::CalculaVencimentoFormula(const QString &TipoVecto,
                                                                      int Dias,
                                                                      rtl::TDateTime Data)
{
    // Kinds other than 'S' and 'C' count Dias calendar days from Data, so a negative Dias moves
    // the date back.
    const QString tipo = TipoVecto.trimmed();
    if (tipo != QLatin1String("S") && tipo != QLatin1String("C"))
        return Data + Dias;
    // 'C' keeps Data's month and 'S' moves to the following one, rolling December into January of
    // the next year.
    int ano = 0, mes = 0, dia = 0;
    rtl::DecodeDate(Data, ano, mes, dia);
    if (tipo == QLatin1String("S") && ++mes > 12) {
        mes = 1;
        ++ano;
    }
    // A positive Dias sets the day of the month; otherwise Data's own day is kept.
    if (Dias > 0)
        dia = Dias;
    int ultimoAno = 0, ultimoMes = 0, ultimoDia = 0;
    // The month's last day is found from its first day, so any requested day is clamped to it.
    // Data 31 Jan with 'S' and Dias 0 gives the last day of February; Data 15 Dec with 'S' and
    // Dias 10 gives 10 Jan of the next year; Dias 40 with 'C' gives the month's last day.
    const rtl::TDateTime ultimo =
        rtl::StrToDate(UltimoDiaStr(rtl::DateToStr(rtl::EncodeDate(ano, mes, 1))));
    rtl::DecodeDate(ultimo, ultimoAno, ultimoMes, ultimoDia);
    return rtl::EncodeDate(ano, mes, std::min(dia, ultimoDia));
}

// What the payable and the receivable writer share: steps 1 to 9 give the
// row's values; false when the title is not to be written (a failure
// recorded).
struct TdmIntegracaoFinanceiraServer::TTituloFormula
{
    QString Tipo;  // "CP" or "CR"
    int Cliente = 0;
    double Titulo = 0;
    // The installment number, in the two-place form built from ParcelasProcessadas.
    QString Duplicata;
    // Empty when the vehicle is not found or its category is null or below 1, and the column is
    // then written null.
    std::optional<int> Categoria;
    bool Veiculo = false;  // the vehicle of the invoice was found
    rtl::TDateTime Vencimento = 0;
    QString Historico;
    QString Previsao;
    // The origin text as VerificaOrigem leaves it; it is written as an integer only when it parses
    // as one.
    QString Origem;
    // Filled by BuscaRefCruzada together with Ref; a Ref of -1 stops the title.
    int RevendaRef = 0;
    int Ref = 0;
};

// Runs steps 1 to 9 in order on the current formula row. Any false return means no insert, and the
// writers still report true, so a stopped title is known only through MarcaErro or what
// ProcuraParcelaLivre records.
bool TdmIntegracaoFinanceiraServer::PreparaTituloFormula(TTituloFormula &t, int Empresa, int Revenda,
                                                         int Operacao, double Valor,
                                                         TDBXCallback *cbPfMensagem,
                                                         const QString &TipoOrigem,
                                                         const QString &Referencias)
{
    TClientDataSet *linha = cdsInformacaoFormula;
    // Read once and shared by the number and the history, so both show the same invoice number.
    const double numeroNota = Campo(linha, "NUMERO_NOTA_FISCAL")->AsFloat();
    // 1. The next installment (ProcuraParcelaLivre refuses one past the
    // limit).
    ++ParcelasProcessadas;
    // The party goes first because the installment search below is done per party.
    ParteTituloFormula(t);
    if (!NumeroTituloFormula(t, numeroNota, Empresa, Revenda, TipoOrigem))
        return false;
    // 3. Past the installments already taken for the number written (the
    // invoice's, or its FATURA number) and the party.
    if (!ProcuraParcelaLivre(ParcelasProcessadas, Empresa, Revenda, t.Titulo, t.Tipo, t.Cliente,
                             QStringLiteral("Fórmula ") + TextoDaLinha(linha, "FORMULA") +
                                 QStringLiteral(", linha ") + TextoDaLinha(linha, "LINHA_FORMULA"),
                             cbPfMensagem))
        return false;
    // Built after the search, so it carries the installment number as the search leaves it.
    t.Duplicata = CompletaZeros(ParcelasProcessadas, 2);
    // Uses the Operacao passed in, which for a proposal is the newly created operation.
    VeiculoTituloFormula(t, Empresa, Revenda, Operacao, TipoOrigem);
    VencimentoTituloFormula(t, Empresa);
    t.Historico = HistoricoTituloFormula(numeroNota, Operacao, Referencias);
    // 8. Forecast, origin, amount.
    const QString previsao = TextoDaLinha(linha, "PREVISAO");
    // An empty forecast becomes "N"; otherwise only its first character is kept, so "Sim" gives
    // "S".
    t.Previsao = previsao.isEmpty() ? QStringLiteral("N") : previsao.left(1);
    VerificaOrigem(Empresa, Revenda, t.Origem, TextoDaLinha(linha, "ORIGEM"));
    // The run's ValorTotal holds this title's amount from here on, before the cross-reference
    // step.
    ValorTotal = Valor;
    return RefCruzadaTituloFormula(t, Empresa, Revenda, cbPfMensagem);
}

// 2. The party: the finance company, the line's party, the invoice's or the
// proposal's client.
void TdmIntegracaoFinanceiraServer::ParteTituloFormula(TTituloFormula &t) const
{
    TClientDataSet *linha = cdsInformacaoFormula;
    // The finance company wins; otherwise the line's own party if its column is not blank, and the
    // invoice's or proposal's client last. With CLIENTE_FI 0 and CLIENTE blank, CLIENTE_PROPOSTA
    // is used.
    const int clienteFi = Campo(linha, "CLIENTE_FI")->AsInteger();
    if (clienteFi != 0)
        t.Cliente = clienteFi;
    else if (!TextoDaLinha(linha, "CLIENTE").isEmpty())
        t.Cliente = Campo(linha, "CLIENTE")->AsInteger();
    else
        t.Cliente = Campo(linha, "CLIENTE_PROPOSTA")->AsInteger();
}

// 2. The number: the invoice's; a receivable's is the run's invoice
// (FATURA) number drawn for its first installment. False when none could be
// drawn (the failure recorded).
bool TdmIntegracaoFinanceiraServer::NumeroTituloFormula(TTituloFormula &t, double NumeroNota, int Empresa,
                                                        int Revenda, const QString &TipoOrigem)
{
    // Payables, invoices with NotaFiscalFatura 'S' and proposals keep the invoice number; for a
    // proposal this is the vehicle's direct-sale invoice number.
    t.Titulo = NumeroNota;
    if (t.Tipo != QLatin1String("CR") || NotaFiscalFatura == QLatin1Char('S') || TipoOrigem == QLatin1String("D"))
        return true;
    // A later installment with no number kept draws one as well: a
    // receivable is never written without its number.
    if ((ParcelasProcessadas == 1 || sPvFatura.isEmpty())
        && !SorteiaNumeroFatura(Empresa, Revenda, QStringLiteral("GravaTituloReceberFormula: ")))
        return false;
    // The drawn number is kept in sPvFatura and reused by the following receivables of the run; a
    // text that does not parse as a number gives 0.
    t.Titulo = sPvFatura.toDouble();
    return true;
}

// 4. and 5. The invoice again, and its vehicle's category.
void TdmIntegracaoFinanceiraServer::VeiculoTituloFormula(TTituloFormula &t, int Empresa, int Revenda,
                                                         int Operacao, const QString &TipoOrigem)
{
    // When the invoice information is inactive, empty or not a vehicle invoice, Veiculo stays
    // false and Categoria empty, so TIPO_ITEM and CATEGORIA are written null.
    CarregaInformacaoNota(Empresa, Revenda, Operacao, TipoOrigem);
    if (!cdsInformacaoNota->Active() || cdsInformacaoNota->IsEmpty()
        || TextoNota("NOTA_VEICULO") != QLatin1String("S"))
        return;
    LePrimeiraLinha(
        sdsAuxiliar,
        QStringLiteral("select MV.VEICULO, VI.CHASSI, VI.CATEGORIA_VEICULO"
                       " from FAT_MOVIMENTO_CAPA MC"
                       " join FAT_MOVIMENTO_VEICULO MV on MV.EMPRESA = MC.EMPRESA"
                       " and MV.REVENDA = MC.REVENDA and MV.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL"
                       " and MV.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL"
                       " and MV.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and MV.CONTADOR = MC.CONTADOR"
                       " join VEI_VEICULO VI on VI.EMPRESA = MV.EMPRESA and VI.VEICULO = MV.VEICULO"
                       " where MC.EMPRESA = ") +
            rtl::IntToStr(Empresa) + QStringLiteral(" and MC.REVENDA = ") + rtl::IntToStr(Revenda) +
            QStringLiteral(" and MC.FATOPERACAO = ") + rtl::IntToStr(Operacao),
        [&](TSQLDataSet *sds) {
            // The vehicle counts as found even when its category is null or below 1.
            t.Veiculo = true;
            TField *categoria = sds->FieldByName(QStringLiteral("CATEGORIA_VEICULO"));
            if (!categoria->IsNull() && categoria->AsInteger() >= 1)
                t.Categoria = categoria->AsInteger();
        });
}

// 6. Due date: the vehicle library's reference, or the line's rule.
void TdmIntegracaoFinanceiraServer::VencimentoTituloFormula(TTituloFormula &t, int Empresa)
{
    TClientDataSet *linha = cdsInformacaoFormula;
    // 'R' dates come from the vehicle library's reference for this formula and line, looked up on
    // this call's DataAtual; LerVeiculo is called first, ahead of the lookup.
    if (TextoDaLinha(linha, "TIPO_VECTO") == QLatin1String("R")) {
        LerVeiculo(Empresa, TextoDaLinha(linha, "VEICULO"), false);
        t.Vencimento = BuscaReferencia(TextoDaLinha(linha, "VEICULO"), TextoDaLinha(linha, "FORMULA"), Empresa,
                                       Campo(linha, "LINHA_FORMULA")->AsInteger(), DataAtual);
    } else {
        // Every other kind is computed from the row's entry date by CalculaVencimentoFormula.
        t.Vencimento = CalculaVencimentoFormula(TextoDaLinha(linha, "TIPO_VECTO"),
                                                Campo(linha, "DIAS_VECTO")->AsInteger(),
                                                Campo(linha, "DTA_ENTRADA_SAIDA")->AsDateTime());
    }
}

// 7. History.
QString TdmIntegracaoFinanceiraServer::HistoricoTituloFormula(double NumeroNota, int Operacao,
                                                              const QString &Referencias) const
{
    TClientDataSet *linha = cdsInformacaoFormula;
    QString documento;
    // CPF first, then CGC. With neither, the client part reads "-" followed by the name.
    if (!TextoDaLinha(linha, "CPF").isEmpty())
        documento = FormataCPF(TextoDaLinha(linha, "CPF"));
    else if (!TextoDaLinha(linha, "CGC").isEmpty())
        documento = FormataCNPJ(TextoDaLinha(linha, "CGC"));
    QString historico = QStringLiteral("LANCAMENTO REF. NOTA(S) FISCAL(IS) : ") +
                        Digitos(NumeroNota) +
                        QStringLiteral(" OPERACAO: ") + rtl::IntToStr(Operacao) + QStringLiteral("  CLIENTE: ") +
                        documento + QLatin1Char('-') + TextoDaLinha(linha, "NOME") +
                        QStringLiteral("  VEICULO: ") + TextoDaLinha(linha, "VEICULO") +
                        QStringLiteral("  CHASSI: ") + TextoDaLinha(linha, "CHASSI");
    // Only bonus titles carry references, so only they list the factory communications.
    if (!Referencias.isEmpty())
        historico += QStringLiteral(" NR. COMUNICADO(S) DA FÁBRICA: ") + Referencias;
    return historico;
}

// 9. Cross reference; none: no title (the failure recorded).
bool TdmIntegracaoFinanceiraServer::RefCruzadaTituloFormula(TTituloFormula &t, int Empresa, int Revenda,
                                                            TDBXCallback *cbPfMensagem)
{
    QString textoRef;
    bool origemNumero = false;
    // A non-numeric origin is passed as -1.
    const int origem = t.Origem.toInt(&origemNumero);
    // Receivables add "R" to the lookup; payables pass an empty text.
    t.Ref = BuscaRefCruzada(Empresa, Revenda, -1, -1, origemNumero ? origem : -1, t.Tipo,
                            QStringLiteral("LC"), QStringLiteral("S"), t.RevendaRef, textoRef,
                            cbPfMensagem, true, t.Tipo == QLatin1String("CR") ? QStringLiteral("R") : QString());
    // -1 means no reference was found: the failure is logged and marked, and the writer skips the
    // insert.
    if (t.Ref == -1) {
        RegistraLogIntegracao(QStringLiteral("GravaTituloFormula: "),
                              QStringLiteral("referência cruzada não obtida para o título ") +
                                  Digitos(t.Titulo) + QLatin1Char('-') + t.Duplicata);
        MarcaErro();
        return false;
    }
    return true;
}

// Step 10: the insert; after a title written, its accounting posting.
void TdmIntegracaoFinanceiraServer::GravaTituloFormula(const TTituloFormula &t,
                                                       const QString &Comando, int Empresa,
                                                       int Revenda, int Operacao,
                                                       TDBXCallback *cbPfMensagem)
{
    // A failed insert returns here, so an accounting posting is only made for a title that was
    // written.
    if (!ExecutaProtegido(Comando))
        return;
    TClientDataSet *linha = cdsInformacaoFormula;
    TField *operacao = Campo(linha, "OPERACAO");
    // Invoice rows post under their own operation; proposal rows, whose OPERACAO is null, post
    // under the Operacao passed in.
    const int operacaoLinha = operacao->IsNull() ? Operacao : operacao->AsInteger();
    TField *emissao = Campo(linha, "DTA_ENTRADA_SAIDA");
    // A missing entry date is sent as the text "0".
    const QString data = emissao->IsNull() ? QStringLiteral("0") : rtl::DateTimeToStr(emissao->AsDateTime());
    if (!LancaContabilidade(QStringLiteral("L"), sdsCondicoesNota->SQLConnection(), Empresa, Revenda,
                            operacaoLinha, operacaoLinha, Campo(linha, "USUARIO")->AsInteger(),
                            cbPfMensagem, QStringLiteral("null"), data, 0, t.Duplicata, 0,
                            QString())) {
        // The title already inserted is not removed here; the marked failure is what lets the
        // caller undo the run.
        RegistraLogIntegracao(QStringLiteral("GravaTituloFormula: "),
                              QStringLiteral("lançamento contábil recusado para o título ") +
                                  Digitos(t.Titulo) + QLatin1Char('-') + t.Duplicata);
        MarcaErro();
    }
}

namespace {

// The columns both statements share, in their order, up to CLIENTE.
void InicioTituloFormula(TInsercaoTitulo &ins, const QString &Tipo, int Empresa, int Revenda,
                         int Operacao, bool Nota, TField *RevendaCompromisso, double Titulo,
                         const QString &Duplicata, int Cliente)
{
    // TIPO_COBRANCA, AUTORIZACAO and STATUS are fixed at "S", "S" and "EM" for every formula
    // title.
    ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
        .Inteiro(QStringLiteral("REVENDA"), Revenda)
        .Texto(QStringLiteral("TIPO"), Tipo)
        .Texto(QStringLiteral("TIPO_COBRANCA"), QStringLiteral("S"))
        .Texto(QStringLiteral("AUTORIZACAO"), QStringLiteral("S"))
        .Texto(QStringLiteral("STATUS"), QStringLiteral("EM"));
    // Only titles of invoice rows carry FATOPERACAO; proposal titles write it null.
    if (Nota)
        ins.Inteiro(QStringLiteral("FATOPERACAO"), Operacao);
    else
        ins.Nulo(QStringLiteral("FATOPERACAO"));
    // Taken from the row's REVENDA_COMPROMISSO, which a proposal row selects as null.
    ins.InteiroDoCampo(QStringLiteral("REVENDA_COMPROMISSO"), RevendaCompromisso)
        .Numero(QStringLiteral("TITULO"), Titulo)
        .Texto(QStringLiteral("DUPLICATA"), Duplicata)
        .Inteiro(QStringLiteral("CLIENTE"), Cliente);
}

// Whether the row comes from an invoice (TipoOrigem 'V' or 'N').
bool OrigemNota(const QString &TipoOrigem)
{
    // A proposal ('D') is not an invoice origin.
    return TipoOrigem == QLatin1String("V") || TipoOrigem == QLatin1String("N");
}

// OPERACAO: the row's own for an invoice, else the operation integrated.
void OperacaoFormula(TInsercaoTitulo &ins, bool Nota, TClientDataSet *Linha, int Operacao)
{
    // For an invoice the row's own operation, which may differ from the one passed; for a proposal
    // the operation created for it.
    if (Nota)
        ins.InteiroDoCampo(QStringLiteral("OPERACAO"), Campo(Linha, "OPERACAO"));
    else
        ins.Inteiro(QStringLiteral("OPERACAO"), Operacao);
}

// The row's department and user, its entry date as issue and accounting
// date, and the title's due date.
void EmissaoFormula(TInsercaoTitulo &ins, TClientDataSet *Linha, rtl::TDateTime Vencimento)
{
    // Issue and accounting dates are both the row's entry date, or the sale date for a proposal.
    ins.InteiroDoCampo(QStringLiteral("DEPARTAMENTO"), Campo(Linha, "DEPARTAMENTO"))
        .InteiroDoCampo(QStringLiteral("USUARIO"), Campo(Linha, "USUARIO"))
        .Data(QStringLiteral("DTA_EMISSAO"), Campo(Linha, "DTA_ENTRADA_SAIDA")->AsDateTime())
        .Data(QStringLiteral("DTA_CONTABIL"), Campo(Linha, "DTA_ENTRADA_SAIDA")->AsDateTime())
        .Data(QStringLiteral("DTA_VENCIMENTO"), Vencimento);
}

// Payable or receivable, history, amount and no bank.
void ValorFormula(TInsercaoTitulo &ins, const QString &PagarReceber, const QString &Historico, double Valor)
{
    // The amount goes in as given; the bank is always left null.
    ins.Texto(QStringLiteral("PAGAR_RECEBER"), PagarReceber)
        .Texto(QStringLiteral("HISTORICO"), Historico)
        .Dinheiro(QStringLiteral("VAL_TITULO"), Valor)
        .Nulo(QStringLiteral("BANCO"));
}

// The cross reference, and the row's return and costing flags.
void ReferenciaFormula(TInsercaoTitulo &ins, TClientDataSet *Linha, int RevendaRef, int Ref)
{
    // ORIGEM_FORMULA_CUSTEIO receives the line's INCIDENCIA, so bonus titles are written with 'U'
    // and invoice reserve titles with '('.
    ins.Inteiro(QStringLiteral("REVENDA_REFCRUZADA"), RevendaRef)
        .Inteiro(QStringLiteral("REFCRUZADA"), Ref)
        .TextoDoCampo(QStringLiteral("EXCLUI_TITULO_NA_DEVOLUCAO"), Campo(Linha, "EXCLUI_TITULO_NA_DEVOLUCAO"))
        .TextoDoCampo(QStringLiteral("ORIGEM_FORMULA_CUSTEIO"), Campo(Linha, "INCIDENCIA"));
}

void OrigemFormula(TInsercaoTitulo &ins, const QString &Origem)
{
    // "12" is written as 12; an empty or non-numeric origin is written null.
    bool ok = false;
    const int v = Origem.toInt(&ok);
    if (ok)
        ins.Inteiro(QStringLiteral("ORIGEM"), v);
    else
        ins.Nulo(QStringLiteral("ORIGEM"));
}

} // namespace

// Always returns true: a title stopped in preparation and a failed write both leave only the
// failure marked.
bool TdmIntegracaoFinanceiraServer::GravaTituloPagarFormula(int Empresa, int Revenda, int Operacao,
                                                            const QString &BancoDados, double Valor,
                                                            TDBXCallback *cbPfMensagem,
                                                            const QString &TipoOrigem,
                                                            const QString &Referencias)
{
    TTituloFormula t;
    t.Tipo = QStringLiteral("CP");
    if (!PreparaTituloFormula(t, Empresa, Revenda, Operacao, Valor, cbPfMensagem, TipoOrigem,
                              Referencias))
        return true;
    TClientDataSet *linha = cdsInformacaoFormula;
    const bool nota = OrigemNota(TipoOrigem);
    // Columns are added in the order of the calls below, which differs from the receivable
    // writer's.
    TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
    InicioTituloFormula(ins, t.Tipo, Empresa, Revenda, Operacao, nota,
                        Campo(linha, "REVENDA_COMPROMISSO"), t.Titulo, t.Duplicata, t.Cliente);
    EmissaoFormula(ins, linha, t.Vencimento);
    OperacaoFormula(ins, nota, linha, Operacao);
    ValorFormula(ins, QStringLiteral("P"), t.Historico, Valor);
    // Only payables write the forecast.
    ins.Texto(QStringLiteral("PREVISAO"), t.Previsao);
    OrigemFormula(ins, t.Origem);
    ReferenciaFormula(ins, linha, t.RevendaRef, t.Ref);
    ins.Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual);
    // Added last, after every other column.
    CategoriaFormula(ins, t);
    GravaTituloFormula(t, ins.Comando(), Empresa, Revenda, Operacao, cbPfMensagem);
    return true;
}

// Same preparation as the payable; this writer adds IMPRESSAO and writes no PREVISAO.
bool TdmIntegracaoFinanceiraServer::GravaTituloReceberFormula(int Empresa, int Revenda,
                                                              int Operacao,
                                                              const QString &BancoDados,
                                                              double Valor,
                                                              TDBXCallback *cbPfMensagem,
                                                              const QString &TipoOrigem,
                                                              const QString &Referencias)
{
    TTituloFormula t;
    t.Tipo = QStringLiteral("CR");
    if (!PreparaTituloFormula(t, Empresa, Revenda, Operacao, Valor, cbPfMensagem, TipoOrigem,
                              Referencias))
        return true;
    TClientDataSet *linha = cdsInformacaoFormula;
    const bool nota = OrigemNota(TipoOrigem);
    TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
    InicioTituloFormula(ins, t.Tipo, Empresa, Revenda, Operacao, nota,
                        Campo(linha, "REVENDA_COMPROMISSO"), t.Titulo, t.Duplicata, t.Cliente);
    OperacaoFormula(ins, nota, linha, Operacao);
    // Receivables are always written as not printed.
    ins.Texto(QStringLiteral("IMPRESSAO"), QStringLiteral("N"));
    EmissaoFormula(ins, linha, t.Vencimento);
    ValorFormula(ins, QStringLiteral("R"), t.Historico, Valor);
    ins.Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual);
    ReferenciaFormula(ins, linha, t.RevendaRef, t.Ref);
    OrigemFormula(ins, t.Origem);
    CategoriaFormula(ins, t);
    GravaTituloFormula(t, ins.Comando(), Empresa, Revenda, Operacao, cbPfMensagem);
    return true;
}

// A found vehicle marks the title's item type "V"; the category goes in only when it is 1 or
// higher.
void TdmIntegracaoFinanceiraServer::CategoriaFormula(TInsercaoTitulo &ins, const TTituloFormula &t)
{
    if (t.Veiculo)
        ins.Texto(QStringLiteral("TIPO_ITEM"), QStringLiteral("V"));
    else
        ins.Nulo(QStringLiteral("TIPO_ITEM"));
    if (t.Categoria)
        ins.Inteiro(QStringLiteral("CATEGORIA"), *t.Categoria);
    else
        ins.Nulo(QStringLiteral("CATEGORIA"));
}
