/*
 * Builds the client module for the parts screens and prepares its datasets. The constructor
 * creates a client dataset for each catalogue entry of module mcGeralBD and routes its BeforeOpen
 * to cdsPadraoBeforeOpen. It then looks up the datasets used in code by name, wires their handlers
 * and creates the server twin through SetaConexao. The first open that reaches cdsPadraoBeforeOpen
 * runs PreparaCampos once, which needs dmGeral to be set already, before the base class continues
 * the open. Two GetText handlers render availability and cost, showing a zero text for values
 * below (or, for cost, at) zero.
 */
#include "datamodules/udmGeralBD.h"
#include "framework/UAplicacaoWeb.h"

#include "datamodules/udmGeral.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "server/CatalogoGeral.h"
#include "server/ComponentesCatalogo.h"
#include "stock/udmPecaServer.h"

// The destructor resets this pointer only while it still points at the instance being destroyed,
// so a second module cannot clear another one's registration.
TdmGeralBD *dmGeralBD = nullptr;

QString ComandoPreparaAlternativa()
{
    // PreparaCamposSds uses this statement to give cdsAlternativa its columns. The aliases here,
    // such as PRECO for PRECO_PUBLICO_ATUAL, become field names that the DISPONIVEL handler and
    // the screens read.
    return QStringLiteral("select PIA.EMPRESA, PIA.ITEM_ESTOQUE,        PIA.ITEM_ESTOQUE_REFERENCIADO,        PIA.COD_REFERENCIA_MBB,        PIE.ITEM_ESTOQUE_PUB, PIR.REVENDA,        PIE.PRECO_PUBLICO_ATUAL PRECO,        PIE.PRECO_ALTERNATIVO   from PEC_ITEM_ESTOQUE PIE,        PEC_ITEM_ALTERNATIVO PIA  left join PEC_ITEM_REVENDA PIR ON (PIA.EMPRESA = PIR.EMPRESA AND        PIA.ITEM_ESTOQUE_REFERENCIADO = PIR.ITEM_ESTOQUE)  where PIA.EMPRESA = PIE.EMPRESA    and PIA.ITEM_ESTOQUE_REFERENCIADO = PIE.ITEM_ESTOQUE    and PIA.EMPRESA = 0    and PIA.ITEM_ESTOQUE = 0 ");
}

TdmGeralBD::TdmGeralBD(QObject *AOwner) : TModuloCliente(AOwner, Qt::CaseSensitive)
{
    setObjectName(QStringLiteral("dmGeralBD"));
    // Entries of other modules are skipped, so only this module's datasets are created here.
    for (const TEntradaCatalogo &e : CatalogoGeral()) {
        if (e.Modulo != TModuloCatalogo::mcGeralBD)
            continue;
        TClientDataSet *cds = CriaClienteCatalogo(this, e);
        // Every dataset opens through the module's own BeforeOpen.
        cds->BeforeOpen = [this](TDataSet *ds) { cdsPadraoBeforeOpen(ds); };
    }
    // These name look-ups must come after the creation loop, because they search the module's
    // children by object name; LigaEventos then dereferences every pointer found here.
    cdsRevenda = ClientDataSet(QStringLiteral("cdsRevenda"));
    cdsDetPeca = ClientDataSet(QStringLiteral("cdsDetPeca"));
    cdsAlternativa = ClientDataSet(QStringLiteral("cdsAlternativa"));
    cdsSelPeca = ClientDataSet(QStringLiteral("cdsSelPeca"));
    cdsKitCon = ClientDataSet(QStringLiteral("cdsKitCon"));
    cdsMensagemRec = ClientDataSet(QStringLiteral("cdsMensagemRec"));
    cdsMensagemEnv = ClientDataSet(QStringLiteral("cdsMensagemEnv"));
    cdsPrecoRegiao = ClientDataSet(QStringLiteral("cdsPrecoRegiao"));
    cdsObjetivoDepartamento = ClientDataSet(QStringLiteral("cdsObjetivoDepartamento"));
    cdscustoRentabilidade = ClientDataSet(QStringLiteral("cdscustoRentabilidade"));
    cdsCustoRentabilidadeLote = ClientDataSet(QStringLiteral("cdsCustoRentabilidadeLote"));
    sdsItensPromo = ClientDataSet(QStringLiteral("sdsItensPromo"));
    // This runs after the loop, so its assignment to cdsSelPeca's BeforeOpen replaces the default
    // one set above for that dataset only.
    LigaEventos();
    // DataModuleCreate
    SetaConexao();
}

// Clears the promotion lists and frees the copy kept for the delete audit.
TdmGeralBD::~TdmGeralBD()
{
    // DataModuleDestroy
    Promocoes.clear();
    Validades.clear();
    cdsLcDelete.reset();
    if (dmGeralBD == this)
        dmGeralBD = nullptr;
}

TSQLConnection *TdmGeralBD::ConexaoCompartilhada() const
{
    // Gives null while the connection module has not been created.
    return dmConexao ? dmConexao->SQLConnection : nullptr;
}

TClientDataSet *TdmGeralBD::ClientDataSet(const QString &nome) const
{
    return FilhoPorNome<TClientDataSet>(this, nome);
}

void TdmGeralBD::SetaConexao()
{
    // The server is parented to this module and also published through the global dmGeralBDServer.
    FServidor = new TdmGeralBDServer(this);
    dmGeralBDServer = FServidor;
    // The price computation reaches the general server operations through
    // the general client module, so that it meets the same ones.
    FServidor->OperacoesGerais = []() -> IOperacoesGeraisServer * {
        return dmGeral ? &dmGeral->OperacoesGerais() : nullptr;
    };
    // Deletes the previous parts server before the new one replaces it; on the first call the
    // guarded pointer is null and the delete does nothing.
    delete FPecaServer.data();
    FPecaServer = new TdmPecaServer(this);
    VinculaClientes();
    // Clearing the flag makes the next default BeforeOpen run PreparaCampos again.
    dtsspreparados = false;
    iPvItemEstoque = 0;
    dPvDisponivel = 0;
    dPvPrecoCusto = 0;
    Promocoes.clear();
    Validades.clear();
    Origem.clear();
    sPbValorizacao.clear();
    // Resets the four per-guarantee policy percentages used by the price calculation.
    dPbPctPolitica1Gar = dPbPctPolitica2Gar = dPbPctPolitica3Gar = dPbPctPolitica4Gar = 0;
    bPbUtilizaPoliticaItem = false;
    iPbDepartamento = 0;
}

void TdmGeralBD::cdsPadraoBeforeOpen(TDataSet *DataSet)
{
    // Fields must exist before the base class opens the dataset, so preparation comes first.
    PreparaCampos();
    TModuloCliente::cdsPadraoBeforeOpen(DataSet);
}

void TdmGeralBD::PreparaCampos()
{
    // Later calls return at once, so only the first open pays for the preparation.
    if (dtsspreparados)
        return;
    // The general module must exist and be in its unit variable (start-up
    // creates it first).
    TdmGeral *geral = dmGeral;
    // Throwing here stops the open; the flag stays false, so the next open tries again.
    if (!geral)
        throw rtl::Exception(QStringLiteral("Módulo geral não criado."));
    const QString mascara = QStringLiteral("###,###,##0.00");

    // The last argument false runs the statement; the second message dataset below passes true to
    // reuse it.
    geral->PreparaCamposSds(ComandoPreparaAlternativa(), cdsAlternativa, false);
    IncluiCampoFloatCalculado(cdsAlternativa, QStringLiteral("DISPONIVEL"), mascara,
                              QStringLiteral("Disponível"), 2);
    // The handler is attached only if the calculated field was actually created.
    if (TField *f = cdsAlternativa->FindField(QStringLiteral("DISPONIVEL")))
        f->OnGetText = [this](TField *s, QString &t, bool d) { cdsAlternativaDISPONIVELGetText(s, t, d); };

    geral->PreparaCamposSds(ComandoSelecaoPecas(), cdsSelPeca, false);
    IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRECO_REAL"), mascara,
                              QStringLiteral("Preço Real"), 2);
    IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRC_CUSTO"), mascara,
                              QStringLiteral("Preço Custo"), 2);
    if (TField *f = cdsSelPeca->FindField(QStringLiteral("PRC_CUSTO")))
        f->OnGetText = [this](TField *s, QString &t, bool d) { cdsSelPecaPRC_CUSTOGetText(s, t, d); };
    // GIRO_IDEAL and PRAZO_ENTREGA are float fields; the "#####0" mask shows the delivery term
    // without decimals.
    IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("GIRO_IDEAL"), QStringLiteral("###,##0.00"),
                              QStringLiteral("Giro"), 2);
    IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRAZO_ENTREGA"), QStringLiteral("#####0"),
                              QStringLiteral("Prazo"), 2);
    IncluiCampoStringCalculado(cdsSelPeca, QStringLiteral("CL_ABC123"), QStringLiteral("CL"), 2);

    // Both message datasets are prepared from this same text, which lets the second call reuse the
    // open statement.
    const QString mensagens = QStringLiteral(
        "select * from GER_MENSAGEM where DTA_MENSAGEM is null AND USUARIO_ORIGEM = -1 AND USUARIO_DESTINO = -1");
    geral->PreparaCamposSds(mensagens, cdsMensagemRec, false);
    IncluiCampoStringCalculado(cdsMensagemRec, QStringLiteral("LIDA"), QStringLiteral("Lida"), 1);
    // ENVIADOPOR matches USUARIO_ORIGEM to USUARIO in cdsUsuarioCon and shows its LOGIN, up to 15
    // characters.
    IncluiCampoStringLookUp(cdsMensagemRec, geral->cdsUsuarioCon, QStringLiteral("ENVIADOPOR"),
                            QStringLiteral("De"), QStringLiteral("USUARIO_ORIGEM"),
                            QStringLiteral("USUARIO"), QStringLiteral("LOGIN"), 15);

    // Same statement, still open: not run again.
    geral->PreparaCamposSds(mensagens, cdsMensagemEnv, true);
    IncluiCampoStringCalculado(cdsMensagemEnv, QStringLiteral("LIDA"), QStringLiteral("Lida"), 1);
    // The sent box looks up the recipient instead, through USUARIO_DESTINO.
    IncluiCampoStringLookUp(cdsMensagemEnv, geral->cdsUsuarioCon, QStringLiteral("ENVIADOPARA"),
                            QStringLiteral("Para"), QStringLiteral("USUARIO_DESTINO"),
                            QStringLiteral("USUARIO"), QStringLiteral("LOGIN"), 15);

    // The flag is set only after all four datasets are prepared, so an exception earlier leaves it
    // false.
    dtsspreparados = true;
}

void TdmGeralBD::cdsAlternativaDISPONIVELGetText(TField *Sender, QString &Text, bool)
{
    TDataSet *ds = Sender->DataSet();
    // Availability is taken for the referenced item, which is the alternative part and not the
    // item being viewed, at the company and dealership of the row.
    const double disponivel = dmGeral->MovimentaItem(
        ds->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
        ds->FieldByName(QStringLiteral("REVENDA"))->AsInteger(),
        ds->FieldByName(QStringLiteral("ITEM_ESTOQUE_REFERENCIADO"))->AsInteger(),
        QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0);
    // A negative quantity such as -2 shows as "0,000"; zero and positive values go through the
    // three-decimal grouped mask.
    Text = disponivel < 0 ? QStringLiteral("0,000")
                          : rtl::FormatFloat(QStringLiteral("###,###,##0.000"), disponivel);
}

void TdmGeralBD::cdsSelPecaPRC_CUSTOGetText(TField *Sender, QString &Text, bool)
{
    const double valor = Sender->AsFloat();
    // Costs at or below zero, including exactly 0, show as the fixed "0,00".
    Text = valor <= 0 ? QStringLiteral("0,00")
                      : rtl::FormatFloat(QStringLiteral("###,###,##0.00"), valor);
}

int TdmGeralBD::ShowModalKovra()
{
    // Blocks until the web front end answers, with no time-out.
    return ShowModalWeb(this);
}
