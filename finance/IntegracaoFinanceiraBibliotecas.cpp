// The unit routines of udmIntegracaoFinanceiraServer that bridge to the
// accounting and vehicle companion libraries, and the cross-reference
// placeholders of the title statements.
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "platform/companion/TaviraGeral01.h"
#include "platform/companion/TaviraIntegracaoContabil01.h"
#include "platform/companion/TaviraVeiculoCompartilhado01.h"
#include "platform/data/SqlTrechos.h"
#include "platform/rtl/Conversions.h"
#include "server/udmGeralServer.h"

namespace {

// The date-time of a date text of the postings: "0" or empty is 0.
rtl::TDateTime DataLancamento(const QString &Texto)
{
    // Surrounding blanks are ignored, so " 0 " and "" both give 0. Any other text is parsed as a
    // date-time.
    const QString t = Texto.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return 0;
    return rtl::StrToDateTime(t);
}

// Applies `Troca` to the code stretches of an SQL text; literals, quoted
// identifiers and comments pass unchanged.
template <class F>
QString TrocaNoCodigo(const QString &Comando, F Troca)
{
    // Rebuilds the text stretch by stretch. Placeholder text that sits inside a string literal, a
    // quoted identifier or a comment, for example within a HISTORICO value, is copied without
    // change.
    QString saida;
    saida.reserve(Comando.size() + 64);
    for (const TTrechoSQL &t : TrechosSQL(Comando)) {
        QString parte = Comando.mid(t.Inicio, t.Tamanho);
        if (t.Tipo == TTipoTrecho::Codigo)
            Troca(parte);
        saida += parte;
    }
    return saida;
}

// These are the placeholders TInsercaoTitulo puts behind the last column and the last value. The
// search for them ignores case.
const QString kCampoIntegracao = QStringLiteral("@CAMPO_INTEGRACAO@");
const QString kValorIntegracao = QStringLiteral("@VALOR_INTEGRACAO@");

} // namespace

int BuscaRefCruzada(int Empresa, int Revenda, int Caixa, int Banco, int Origem,
                    const QString &Tipo, const QString &Evento, const QString &TipoCobranca,
                    int &RevendaRefCruzada, QString &RefCruzada, TDBXCallback *cbPfMensagem,
                    bool Flag, const QString &PagarReceber)
{
    // Refreshes the companion library's accounting context on the shared connection before each
    // lookup. The finance session identifier is passed along.
    DLL_AtualizaTAplicacaoIntegracaoContabil01(ContextoTavira(), ConexaoCompartilhada(),
                                               kIDSessaoFinanceiro);
    return DLL_BuscaRefCruzada(Empresa, Revenda, Caixa, Banco, Origem, Tipo, Evento, TipoCobranca,
                               RevendaRefCruzada, RefCruzada, cbPfMensagem, Flag, PagarReceber,
                               kIDSessaoFinanceiro);
}

bool LancaContabilidade(const QString &Tipo, TSQLConnection *Conexao, int Empresa, int Revenda,
                        int Operacao, int OperacaoSegunda, int Usuario,
                        TDBXCallback *cbPfMensagem, const QString &Nulo, const QString &Data,
                        int Zero, const QString &Duplicata, int Numero,
                        const QString &Documento)
{
    // Converts the posting date text first, so "0" or blank reaches the library as date 0. The
    // context is refreshed on the caller's connection, not the shared one.
    const rtl::TDateTime data = DataLancamento(Data);
    DLL_AtualizaTAplicacaoIntegracaoContabil01(ContextoTavira(), Conexao, kIDSessaoFinanceiro);
    return DLL_LancaContabilidade(Tipo, Conexao, Empresa, Revenda, Operacao, OperacaoSegunda,
                                  Usuario, cbPfMensagem, Nulo, data, Zero, Duplicata, Numero,
                                  Documento, kIDSessaoFinanceiro);
}

// This wrapper, like the two below, passes straight through with the finance session identifier
// and refreshes no context.
int LerVeiculo(int Empresa, const QString &Veiculo, bool Flag)
{
    return DLL_LerVeiculo(Empresa, Veiculo, Flag, kIDSessaoFinanceiro);
}

void BuscaDadosBonus(QString &Resultado, const QString &Veiculo, const QString &Chassi,
                     const QString &Modelo, const QString &Edicao, const QString &Pacote,
                     const QString &DtaFatFabrica, const QString &DtaVenda, int Empresa,
                     int AnoFabricacao, int AnoModelo, int Portas, const QString &GrupoBonus,
                     int Opcao)
{
    DLL_BuscaDadosBonus(Resultado, Veiculo, Chassi, Modelo, Edicao, Pacote, DtaFatFabrica,
                        DtaVenda, Empresa, AnoFabricacao, AnoModelo, Portas, GrupoBonus, Opcao,
                        kIDSessaoFinanceiro);
}

double BuscaReferencia(const QString &Veiculo, const QString &Formula, int Empresa,
                       int LinhaFormula, rtl::TDateTime DataProcessamento)
{
    return DLL_BuscaReferencia(Veiculo, Formula, Empresa, LinhaFormula, DataProcessamento,
                               kIDSessaoFinanceiro);
}

// Works in two passes. The placeholders first become ",REVENDA_REFCRUZADA,REFCRUZADA" and
// ",@REVENDA_REFCRUZADA@,@REFCRUZADA@", and the inner tokens then take the numbers. With revenda 2
// and reference 815, "...USUARIO@CAMPO_INTEGRACAO@) values (...,7@VALOR_INTEGRACAO@)" becomes
// "...USUARIO,REVENDA_REFCRUZADA,REFCRUZADA) values (...,7,2,815)".
QString PreencheRefCruzada(const QString &Comando, int RevendaRefCruzada, int RefCruzada)
{
    const QString revenda = QString::number(RevendaRefCruzada);
    const QString numero = QString::number(RefCruzada);
    return TrocaNoCodigo(Comando, [&](QString &codigo) {
        codigo.replace(kCampoIntegracao, QStringLiteral(",REVENDA_REFCRUZADA,REFCRUZADA"),
                       Qt::CaseInsensitive);
        codigo.replace(kValorIntegracao, QStringLiteral(",@REVENDA_REFCRUZADA@,@REFCRUZADA@"),
                       Qt::CaseInsensitive);
        codigo.replace(QStringLiteral("@REVENDA_REFCRUZADA@"), revenda, Qt::CaseInsensitive);
        codigo.replace(QStringLiteral("@REFCRUZADA@"), numero, Qt::CaseInsensitive);
    });
}

// Deleting both placeholders leaves the statement with its own columns and values, with no
// cross-reference columns.
QString RemoveRefCruzada(const QString &Comando)
{
    return TrocaNoCodigo(Comando, [](QString &codigo) {
        codigo.remove(kCampoIntegracao, Qt::CaseInsensitive);
        codigo.remove(kValorIntegracao, Qt::CaseInsensitive);
    });
}
