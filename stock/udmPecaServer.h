#pragma once
// TdmPecaServer: the parts server module, on which the stock posting of an
// invoice's parts builds. Here it holds the look-ups of the dealership's parts
// parameters that the parts selection asks for (the origin policy); it is
// owned by a client module and bound to the shared connection like the other
// server twins. Its data sets keep the frame's hooks of the connection
// module (no statement store).
#include "framework/ModuloDados.h"

#include <QString>

class TdmPecaServer : public TModuloServidor
{
    Q_OBJECT
public:
    explicit TdmPecaServer(QObject *AOwner);
    ~TdmPecaServer() override;

    // Binds the module's SQL data sets to the shared connection.
    void SetaConexao();

    // Origin policy of the dealership's parts parameters (PEC_PARAMETRO):
    // Percentual := 0; when UTILIZA_POLITICA_ORIGEM_PC_IT is exactly "S",
    // Percentual := PER_ORIGEM_IMPORTADO_PC_IT for the origin "I" (exactly)
    // and PER_ORIGEM_NACIONAL_PC_IT for any other origin, and true. Without
    // a row, or with the policy off, false and 0. A failing read reaches the
    // caller, with sdsAuxA closed.
    bool BuscaPercentualPoliticaOrigem(int Empresa, int Revenda, const QString &Origem,
                                       double &Percentual);

    TSQLDataSet *sdsAuxA = nullptr;
};

// The process's module, while one exists.
extern TdmPecaServer *dmPecaServer;
