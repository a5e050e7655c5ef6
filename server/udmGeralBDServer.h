#pragma once
// TdmGeralBDServer: the server twin of the parts-selection module TdmGeralBD.
// It holds the SQL data sets and providers of the parts selection, the stock
// by dealership, the internal messages and the monthly department tables
// (catalogue rows of mcGeralBD), bound to the shared connection with the
// frame's hooks (no statement store), and the key-field handlers of the
// maintained data sets.
#include "framework/ModuloDados.h"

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
