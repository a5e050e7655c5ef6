#pragma once
// TdmGeralBDServer: the server twin of the parts-selection module TdmGeralBD.
// It holds the SQL data sets and providers of the parts selection, the stock
// by dealership, the internal messages and the monthly department tables
// (catalogue rows of mcGeralBD), bound to the shared connection with the
// frame's hooks (no statement store), and the key-field handlers of the
// maintained data sets.
#include "framework/ModuloDados.h"
#include "server/IOperacoesGeraisServer.h"

#include <functional>

#include <QHash>
#include <QString>
#include <QStringList>

class TdmGeralBDServer : public TModuloServidor
{
    Q_OBJECT
public:
    explicit TdmGeralBDServer(QObject *AOwner);
    ~TdmGeralBDServer() override;

    // Asks the web front end to show the form of this module (its class
    // name goes in the question) and answers the front end's result; waits
    // without a time-out (ShowModalWeb).
    int ShowModalKovra();

    void SetaConexao();
    void CriadmServer() {}
    void FechaSds(const QString &pNomeSds) { FechaSdsPadrao(pNomeSds); }

    TSQLDataSet *SqlDataSet(const QString &nome) const;
    TDataSetProvider *Provedor(const QString &nome) const { return FindProvider(this, nome); }

    // Classification, price, availability and cost of a selected part, for
    // the session's company and dealership (udmGeralBDServerSelecao.cpp).
    // Class and turnover come from the substitute when there is one; price,
    // promotions, availability and cost are those of pItemEstoque. With
    // pPreco only the classification is computed. Promotion codes that are
    // not numbers are skipped. Errors of the look-ups reach the caller, but
    // for the department policy, whose errors count as no policy.
    void AtualizaSelPeca(double &pGiroIdeal, double &pPrecoReal, double &pPrecoCusto,
                         double &pDisponivel, int &pPrazoEntrega, QString &pClABC123,
                         QString &pTemPromocao, int pItemEstoque, int pItemEstoqueSubstituto,
                         bool pPreco, const QString &pValorizacao, const QString &pPromocoes,
                         double pPctPolitica1Gar, double pPctPolitica2Gar, double pPctPolitica3Gar,
                         double pPctPolitica4Gar, double pValPreco, bool pUtilizaPoliticaItem,
                         int pDepartamento, double dLcPctPoliticaOrigem);
    // The interstate sharing surcharge of the fiscal operation for the
    // customer's state: the first FAT_CFOP_UF row of that state with both
    // rates above 0 (and different), when the dealership uses the surcharge;
    // otherwise pPercAcrescimoPartilha keeps the value it came with.
    void RetornaPercAcrePartilha(int pCFOP, const QString &pUFCliente, double &pPercAcrescimoPartilha);

    // The general server operations AtualizaSelPeca calls (availability and
    // cost). Set by the client module, which hands its own (a test may have
    // installed others there); without it AtualizaSelPeca refuses.
    std::function<IOperacoesGeraisServer *()> OperacoesGerais;

    TSQLDataSet *sdsConsultaLoc = nullptr;
    TSQLDataSet *sdsConsultaLoc1 = nullptr;

private:
    struct TChaves
    {
        QStringList Chaves;
        bool Opcionais = false;
    };
    QHash<QString, TChaves> FChaves;
    void MarcaChaves(TDataSet *DataSet);
};

extern TdmGeralBDServer *dmGeralBDServer;
