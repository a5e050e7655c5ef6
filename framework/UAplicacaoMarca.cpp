// Brand-specific checks of the session context: the Volkswagen serial-revision
// programme (membership, valid period of each revision and the refusal
// message), the revision a workshop request stands for, and whether a Ford
// dealership uses the Ford SEIS integration.
#include "framework/UAplicacao.h"

#include "framework/BrevikUtilsSQL.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <cmath>

namespace {

TClientDataSet &AbreAuxMarca(const QString &sql)
{
    if (!dmConexao)
        throw rtl::Exception(QStringLiteral("Conexão com o banco de dados não criada."));
    TClientDataSet *cds = dmConexao->cdsAux;
    cds->Close();
    cds->SetCommandText(sql);
    cds->Open();
    return *cds;
}

// Whole months between two dates, in either order: periods of 30.4375 days
// counted on the millisecond difference.
qint64 MesesEntre(TDateTime a, TDateTime b)
{
    const qint64 msPorMes = std::llround(30.4375 * 86400000.0);
    return rtl::MilliSecondsBetween(a, b) / msPorMes;
}

// The window of each revision, in months after the base date: more than the
// first bound and at most the second.
struct TJanelaRevisao
{
    int inicio;
    int fim;
};

bool JanelaRevisao(int periodo, TJanelaRevisao &janela)
{
    switch (periodo) {
    case 1: janela = {0, 15}; return true;
    case 2: janela = {15, 30}; return true;
    case 3: janela = {30, 45}; return true;
    default: return false;
    }
}

int RevisaoPorNome(const QString &nome)
{
    if (nome == QLatin1String("PRIMEIRA REVISAO"))
        return 1;
    if (nome == QLatin1String("SEGUNDA REVISAO"))
        return 2;
    if (nome == QLatin1String("TERCEIRA REVISAO"))
        return 3;
    return 0;
}

} // namespace

bool TAplicacao::VeiculoValidaRevisaoSerieVW(const QString &pChassi)
{
    if (!ProjetoAtivo_GerProjetos(QStringLiteral("P417")))
        return false;

    // The vehicle's own flag or its model edition's is enough; the follow-up
    // record is not restricted to the current company.
    TClientDataSet &cds = AbreAuxMarca(
        QStringLiteral("  SELECT OFS.MODELO   FROM OFI_FICHA_SEGUIMENTO OFS   LEFT JOIN VEI_MODELO_EDICAO VME  "
                       "ON (VME.EMPRESA = OFS.EMPRESA AND VME.MODELO = OFS.MODELO AND VME.ANO_MODELO = "
                       "OFS.ANO_MODELO  AND VME.EDICAO = OFS.EDICAO)   WHERE OFS.CHASSI    = ")
        + rtl::QuotedStr(pChassi) + QStringLiteral("  AND (  (OFS.PROG_REVISAO_SERIE = 'S') ")
        + QStringLiteral("     OR  (VME.PROG_REVISAO_SERIE = 'S') ) "));
    const bool resposta = !cds.IsEmpty();
    cds.Close();
    return resposta;
}

TDateTime TAplicacao::DataBaseRevisaoSerieVW(const QString &pChassi)
{
    TClientDataSet &cds = AbreAuxMarca(
        QStringLiteral("  SELECT DTA_PRIMEIRA_VENDA,          DTA_VENDA   FROM OFI_FICHA_SEGUIMENTO OFS   "
                       "WHERE OFS.CHASSI    = ")
        + rtl::QuotedStr(pChassi) + QStringLiteral("    AND OFS.EMPRESA = ") + QString::number(Empresa()));
    TDateTime base = 0;
    if (!cds.IsEmpty()) {
        base = cds.FieldByName(QStringLiteral("DTA_PRIMEIRA_VENDA"))->AsDateTime();
        if (base == 0)
            base = cds.FieldByName(QStringLiteral("DTA_VENDA"))->AsDateTime();
    }
    cds.Close();
    return base;
}

bool TAplicacao::PeriodoValidoRevisaoSerieVW(const QString &pChassi, int pPeriodo, TDateTime pdtSolicitacao)
{
    const TDateTime base = DataBaseRevisaoSerieVW(pChassi);
    const TDateTime solicitacao = pdtSolicitacao == 0 ? DataProcessamento() : pdtSolicitacao;
    const qint64 meses = MesesEntre(base, solicitacao);
    TJanelaRevisao janela{};
    if (!JanelaRevisao(pPeriodo, janela))
        return false;
    // The first revision's window starts at the base date itself.
    return (pPeriodo == 1 || meses > janela.inicio) && meses <= janela.fim;
}

QString TAplicacao::RetornaMsgPeriodoInvalidoRevisaoSerieVW(const QString &pChassi, int pPeriodo)
{
    const TDateTime base = DataBaseRevisaoSerieVW(pChassi);
    TJanelaRevisao janela{};
    if (!JanelaRevisao(pPeriodo, janela))
        return QString();
    return QStringLiteral("Data da ") + QString::number(pPeriodo)
           + QStringLiteral("º revisão não está dentro do período valido de ")
           + rtl::DateTimeToStr(rtl::IncMonth(base, janela.inicio)) + QStringLiteral(" a ")
           + rtl::DateTimeToStr(rtl::IncMonth(base, janela.fim));
}

int TAplicacao::RetornaFaixaSolicitacaoRevisaoVW(int pContato, int pSolicitacao)
{
    if (!dmConexao)
        throw rtl::Exception(QStringLiteral("Conexão com o banco de dados não criada."));
    const QString sql = QStringLiteral("SELECT DES_SOLICITACAO   FROM OFI_SOLICITACAO  WHERE EMPRESA = ")
                        + QString::number(Empresa()) + QStringLiteral("   AND REVENDA = ")
                        + QString::number(Revenda()) + QStringLiteral("   AND CONTATO = ")
                        + QString::number(pContato) + QStringLiteral("   AND NRO_SOLICITACAO = ")
                        + QString::number(pSolicitacao);
    const QString descricao = dmConexao->ExecutaSQLString(sql);
    const int revisao = RevisaoPorNome(descricao);
    if (revisao != 0 || descricao != QLatin1String("COMPONENTES DA REVISAO"))
        return revisao;
    // The components of a revision are requested right after the revision
    // itself: the database evaluates the previous request number.
    return RevisaoPorNome(dmConexao->ExecutaSQLString(sql + QStringLiteral("-1")));
}

bool TAplicacao::VerificaFordSEIS()
{
    const QString sql = AdaptaSQLBanco(
        QStringLiteral("select coalesce(UTILIZA_FORDSEIS, 'N') AS \"UTILIZA_FORDSEIS\" from FOR_PARAMETRO "
                       "where EMPRESA = ")
            + QString::number(Empresa()) + QStringLiteral("  and REVENDA = ") + QString::number(Revenda()),
        BancoDados(), 1, false);
    TClientDataSet &cds = AbreAuxMarca(sql);
    const bool resposta = !cds.IsEmpty() && cds.FieldByName(QStringLiteral("UTILIZA_FORDSEIS"))->AsString() != QLatin1String("N");
    cds.Close();
    return resposta;
}
