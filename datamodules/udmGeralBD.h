#pragma once
// TdmGeralBD: the client module of the parts screens (parts selection, stock
// by dealership, alternative and kit parts, internal messages, monthly
// department objectives and cost percentages). It owns TdmGeralBDServer and
// reads through its providers. PreparaCampos (once) gives four datasets
// persistent fields from statements that return no rows, then their
// calculated and lookup fields; the start-up runs it after the connection
// check, and any dataset's first open runs it otherwise.
#include "framework/ModuloDados.h"
#include "framework/PreparaCampos.h"
#include "server/udmGeralBDServer.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class TdmGeralBD : public TModuloCliente
{
    Q_OBJECT
public:
    explicit TdmGeralBD(QObject *AOwner = nullptr);
    ~TdmGeralBD() override;

    // Asks the web front end to show the form of this module (its class
    // name goes in the question) and answers the front end's result; waits
    // without a time-out (ShowModalWeb).
    int ShowModalKovra();

    QObject *ServidorAtual() const override { return FServidor; }
    TSQLConnection *ConexaoCompartilhada() const override;
    TdmGeralBDServer *Servidor() const { return FServidor; }

    // Creates the twin and binds the datasets (provider names by the
    // case-sensitive "sds"/"cds" replacement, found ignoring case).
    void SetaConexao();
    // Field structures of cdsAlternativa, cdsSelPeca, cdsMensagemRec and
    // cdsMensagemEnv; nothing after the first time.
    void PreparaCampos();
    // Default BeforeOpen: PreparaCampos, then the provider look-up again.
    void cdsPadraoBeforeOpen(TDataSet *DataSet);

    // Display texts attached by PreparaCampos.
    void cdsAlternativaDISPONIVELGetText(TField *Sender, QString &Text, bool DisplayText);
    void cdsSelPecaPRC_CUSTOGetText(TField *Sender, QString &Text, bool DisplayText);

    TClientDataSet *ClientDataSet(const QString &nome) const;

    // ---- fields ----------------------------------------------------------------
    bool dtsspreparados = false;
    int iPvItemEstoque = 0;
    double dPvDisponivel = 0;
    double dPvPrecoCusto = 0;
    QStringList Promocoes;
    QStringList Validades;
    QString Origem;
    QString sPbDeptoPromo;
    QString sPbValorizacao;
    QString sPbUFCLiente;
    QString sPbTipoTransacao;
    double dPbPctPolitica1Gar = 0, dPbPctPolitica2Gar = 0, dPbPctPolitica3Gar = 0,
           dPbPctPolitica4Gar = 0;
    bool bPbUtilizaPoliticaItem = false;
    int iPbDepartamento = 0;
    int iPbIndicadorPresenca = 0;
    TClientDataSet *cdsLcDelete = nullptr;

    // ---- designed datasets used in code ------------------------------------------------
    TClientDataSet *cdsRevenda = nullptr;
    TClientDataSet *cdsDetPeca = nullptr;
    TClientDataSet *cdsAlternativa = nullptr;
    TClientDataSet *cdsSelPeca = nullptr;
    TClientDataSet *cdsKitCon = nullptr;
    TClientDataSet *cdsMensagemRec = nullptr;
    TClientDataSet *cdsMensagemEnv = nullptr;
    TClientDataSet *cdsPrecoRegiao = nullptr;
    TClientDataSet *cdsObjetivoDepartamento = nullptr;
    TClientDataSet *cdscustoRentabilidade = nullptr;
    TClientDataSet *cdsCustoRentabilidadeLote = nullptr;

private:
    QPointer<TdmGeralBDServer> FServidor;
};

// The statement that gives cdsAlternativa its structure (no row).
QString ComandoPreparaAlternativa();

extern TdmGeralBD *dmGeralBD;
