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

#include <memory>

class TdmPecaServer;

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

    // ---- Parts selection, stock and availability (udmGeralBDSelecao.cpp) -------------
    // Availability texts: the counter's available quantity (MovimentaItem,
    // field "DISPONIVEL") as "###,###,##0.000", a negative one as "0,000".
    void cdsRevendaAfterOpen(TDataSet *DataSet);
    void cdsRevendaDISPONIVELGetText(TField *Sender, QString &Text, bool DisplayText);
    void cdsAlternativaAfterOpen(TDataSet *DataSet);
    void cdsKitConAfterOpen(TDataSet *DataSet);
    void cdsKitConDISPONIVELGetText(TField *Sender, QString &Text, bool DisplayText);
    // For the screens (attached by none here): the value the row's
    // calculation cached serves once, then the counter is asked again.
    void cdsSelPecaDISPONIVELGetText(TField *Sender, QString &Text, bool DisplayText);
    void cdsDetPecaAfterOpen(TDataSet *DataSet);
    // The promotions valid today for the department sPbDeptoPromo.
    void cdsSelPecaBeforeOpen(TDataSet *DataSet);
    // Per row: interstate surcharge, origin policy, then the server's
    // AtualizaSelPeca; writes the calculated fields and TEM_PROMOCAO,
    // DISPONIVEL and PRECO_ACRESCIMO_PARTILHA into the row. The row's
    // look-ups share one read transaction unless the caller has one open.
    void cdsSelPecaCalcFields(TDataSet *DataSet);
    void cdsSelPecaAfterOpen(TDataSet *DataSet);
    // The origin policy of the parts server module, unchanged.
    bool BuscaPercentualPoliticaOrigem(int Empresa, int Revenda, const QString &Origem, double &Percentual);
    TdmPecaServer *PecaServer() const;

    // ---- Internal messages and monthly registers (udmGeralBDCadastros.cpp) ------------
    // The audit: BeforePost 'A'/'I' under the key joined with "-" (a monthly
    // row with a null key is not posted, silently); BeforeDelete keeps a copy
    // in cdsLcDelete; AfterDelete applies and audits 'E' from the copy, or
    // brings the row back and reports the database's refusal.
    void cdsCadastroBeforePost(TDataSet *DataSet);
    void cdsCadastroBeforeDelete(TDataSet *DataSet);
    void cdsCadastroAfterDelete(TDataSet *DataSet);
    // Monthly registers: applied at once; a refused post stays in edit state
    // and the database's text is shown.
    void cdsMensalAfterPost(TDataSet *DataSet);
    void cdsMensalAfterCancel(TDataSet *DataSet);
    void cdsMensagemRecCalcFields(TDataSet *DataSet);
    void cdsMensagemRecAfterOpen(TDataSet *DataSet);
    void cdscustoRentabilidadeAfterOpen(TDataSet *DataSet);
    void cdsCustoRentabilidadeLoteAfterOpen(TDataSet *DataSet);
    void cdsObjetivoDepartamentoAfterOpen(TDataSet *DataSet);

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
    // The copy of the last deleted row's dataset (freed when replaced).
    std::unique_ptr<TClientDataSet> cdsLcDelete;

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
    TClientDataSet *sdsItensPromo = nullptr;

private:
    QPointer<TdmGeralBDServer> FServidor;
    QPointer<TdmPecaServer> FPecaServer;
    // The texts of the last apply's refused rows (the monthly and message
    // datasets' OnReconcileError).
    QStringList FErrosAplicacao;

    void LigaEventos();
    void CalculaLinhaSelPeca(TDataSet *DataSet);
    void AposAplicacao(TCustomClientDataSet *DataSet, EReconcileError &E, TReconcileAction &Action);
    bool AplicaAlteracoes(TCustomClientDataSet *DataSet);
    QString ChaveCadastro(TDataSet *DataSet, bool Antigo) const;
};

// The statement that gives cdsAlternativa its structure (no row).
QString ComandoPreparaAlternativa();

extern TdmGeralBD *dmGeralBD;
