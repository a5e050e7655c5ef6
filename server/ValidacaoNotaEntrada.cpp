// Frame of the incoming-invoice validation: the order of the phases, the
// refusals and the two exits (server/ValidacaoNotaEntrada.h).
#include "server/ValidacaoNotaEntrada.h"

#include "framework/BrevikUtilsCallback.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/DBErrors.h"
#include "server/udmGeralServer.h"

#include <cmath>

// While a run lasts, a row the database refuses on the module's invoice
// datasets does not open the reconcile dialog (no dialog may come from inside
// a server operation): its text is kept and the post that caused it refuses
// the run. The handlers in force before are put back on every exit.
class TValidacaoNotaEntrada::TGuardaGravacao
{
public:
    TGuardaGravacao(TValidacaoNotaEntrada &v) : m_v(v)
    {
        for (TClientDataSet *ds : {v.Modulo.cdsNota, v.Modulo.cdsItens, v.Modulo.cdsMovtoImpostos}) {
            if (!ds)
                continue;
            m_anteriores.push_back({ds, ds->OnReconcileError});
            ds->OnReconcileError = [this](TCustomClientDataSet *, EReconcileError &E, TUpdateKind,
                                          TReconcileAction &Action) {
                if (m_v.m_erroGravacao.isEmpty())
                    m_v.m_erroGravacao = E.Message();
                Action = raCancel;
            };
        }
    }
    ~TGuardaGravacao()
    {
        for (const auto &a : m_anteriores)
            a.first->OnReconcileError = a.second;
    }

private:
    TValidacaoNotaEntrada &m_v;
    std::vector<std::pair<TClientDataSet *, TReconcileErrorEvent>> m_anteriores;
};

TValidacaoNotaEntrada::TValidacaoNotaEntrada(TdmGeralServer &Modulo_,
                                             const TArgumentosValidacaoNota &Args_,
                                             TDBXCallback *cbPfMensagem_)
    : Modulo(Modulo_), Args(Args_), cbPfMensagem(cbPfMensagem_)
{
}

TValidacaoNotaEntrada::~TValidacaoNotaEntrada() = default;

bool TValidacaoNotaEntrada::Envia(const QString &Texto)
{
    if (!cbPfMensagem)
        return false;
    const TJSONValue resposta = cbPfMensagem->Execute(TJSONValue(Texto.toStdString()));
    return resposta.is_boolean() && resposta.get<bool>();
}

void TValidacaoNotaEntrada::Recusa(const QString &Texto)
{
    throw TRecusaNota{Texto};
}

void TValidacaoNotaEntrada::Grava(TCustomClientDataSet *DataSet)
{
    DataSet->Post();
    ConfereGravacao(DataSet);
}

void TValidacaoNotaEntrada::ConfereGravacao(TCustomClientDataSet *DataSet)
{
    if (m_erroGravacao.isEmpty())
        return;
    // The after-post rule leaves a refused row in edit mode; the row was
    // reverted by the handler, so leaving edit mode loses nothing stored.
    if (DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert))
        DataSet->Cancel();
    Recusa(QStringLiteral("mtError#$#")
           + (EhConflito(m_erroGravacao)
                  ? QStringLiteral("Nota fiscal alterada em outra estação: consolidação não será executada! ")
                  : QString())
           + m_erroGravacao);
}

bool TValidacaoNotaEntrada::EhConflito(const QString &Texto)
{
    return Texto.contains(QLatin1String("conflict"), Qt::CaseInsensitive)
           || Texto.contains(QLatin1String("deadlock"), Qt::CaseInsensitive);
}

double TValidacaoNotaEntrada::Divide(double Numerador, double Denominador, const QString &Campo)
{
    const double r = Denominador == 0 ? NAN : Numerador / Denominador;
    if (!std::isfinite(r))
        Recusa(QStringLiteral("mtError#$#Total zerado no cálculo da nota [%1].").arg(Campo));
    return r;
}

double TValidacaoNotaEntrada::Cab(const char *Campo) const
{
    return Modulo.cdsNota->FieldByName(QString::fromLatin1(Campo))->AsFloat();
}

QString TValidacaoNotaEntrada::CabTexto(const char *Campo) const
{
    return Modulo.cdsNota->FieldByName(QString::fromLatin1(Campo))->AsString().trimmed();
}

QString TValidacaoNotaEntrada::CabChave(const char *Campo) const
{
    return Modulo.cdsNota->FieldByName(QString::fromLatin1(Campo))->AsString();
}

double TValidacaoNotaEntrada::Item(const char *Campo) const
{
    return Modulo.cdsItens->FieldByName(QString::fromLatin1(Campo))->AsFloat();
}

QString TValidacaoNotaEntrada::ItemTexto(const char *Campo) const
{
    return Modulo.cdsItens->FieldByName(QString::fromLatin1(Campo))->AsString().trimmed();
}

bool TValidacaoNotaEntrada::TemDI() const
{
    return cdsNCMsDaDI && cdsNCMsDaDI->Active() && !cdsNCMsDaDI->IsEmpty();
}

bool TValidacaoNotaEntrada::Executa(DataPacket &poNota, const DataPacket &poNCMsDaDI,
                                    bool &pNotaEntradaErro)
{
    m_guardaGravacao = std::make_unique<TGuardaGravacao>(*this);
    try {
        AbreCabecalho(poNota);
        if (!poNCMsDaDI.IsNull()) {
            cdsNCMsDaDI = std::make_unique<TClientDataSet>();
            cdsNCMsDaDI->SetData(poNCMsDaDI);
            if (!cdsNCMsDaDI->Active())
                cdsNCMsDaDI->Open();
        }
        LeConfiguracoes();
        if (!Args.ImprimeNota) {
            ConfereCabecalho();
            ConfereItensECondicoes();
        }

        CriaListaItens();
        PrimeiraPassagemItens();
        ConfereTotaisPrimeiraPassagem();
        RateiaValores();
        CalculaImpostosItens();
        ConfereICMSRetidoEAcessorios();
        GravaImpostosCabecalho();
        CalculaICMSRetidoARessarcir();
        GravaItens();
        AjustaRestosCabecalho();
        TotalizaNota();
        ConsolidaNota();
    } catch (const TRecusaNota &r) {
        // An empty text: the check already sent its own warning.
        if (!r.Mensagem.isEmpty())
            Envia(r.Mensagem);
        pNotaEntradaErro = true;
        SaidaComErro();
        return false;
    } catch (...) {
        SaidaComErro();
        throw;
    }
    EncerraValidacao(poNota, pNotaEntradaErro);
    return true;
}

void TValidacaoNotaEntrada::SaidaComErro()
{
    // Only once the item list exists can the consolidation have opened the
    // shared connection's transaction.
    if (bLcListaCriada && dmConexao && dmConexao->EmTransacao())
        dmConexao->RollbackTransacao();
    Libera();
}

void TValidacaoNotaEntrada::Libera()
{
    Itens.clear();
    Itens.shrink_to_fit();
    bLcListaCriada = false;
    cdsNCMsDaDI.reset();
    if (Modulo.cdsMovtoImpostos && Modulo.cdsMovtoImpostos->Active())
        Modulo.cdsMovtoImpostos->Close();
    m_guardaGravacao.reset();
}

