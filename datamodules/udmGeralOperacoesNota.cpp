// TdmGeral::ValidaItensNotaEntrada (datamodules/udmGeral.h): the incoming
// invoice's header row and its import declaration's NCM rows go to the
// general server operation as data packets, and the recalculated header comes
// back into the note's dataset.
#include "datamodules/udmGeral.h"
#include "framework/DlgFrontend.h"
#include "framework/UAplicacao.h"
#include "datamodules/udmGeralCallback.h"
#include "platform/data/DBClient.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CursorEspera.h"

#include <memory>

namespace {

// Shown when the note's STATUS is F or C. The server operation is never reached in that case.
const QString kNotaConsolidada = QStringLiteral("NF já consolidada, não permite alteração!");
const QString kErroDadosNota = QStringLiteral("Erro ao acessar os dados da nota - ");

// The fields that identify the note: the write-back leaves them alone.
bool EhChaveNota(const QString &campo)
{
    // Built once and compared case-insensitively, so "empresa" and "EMPRESA" both count as keys.
    static const QStringList chaves{QStringLiteral("EMPRESA"),           QStringLiteral("REVENDA"),
                                    QStringLiteral("NUMERO_NOTA_FISCAL"), QStringLiteral("SERIE_NOTA_FISCAL"),
                                    QStringLiteral("TIPO_TRANSACAO"),     QStringLiteral("CONTADOR")};
    return chaves.contains(campo, Qt::CaseInsensitive);
}

TDataSet *DataSetDaFonte(TDataSource *fonte, const char *nome)
{
    // A null source and a source with no dataset both throw. The message carries the name given by
    // the caller.
    TDataSet *dataSet = fonte ? fonte->DataSet() : nullptr;
    if (!dataSet)
        throw rtl::Exception(
            QStringLiteral("A fonte de dados %1 não tem conjunto de dados.").arg(QLatin1String(nome)));
    return dataSet;
}

TClientDataSet *ClientDataSetDaFonte(TDataSource *fonte, const char *nome)
{
    // qobject_cast yields null for any other dataset class. That case throws, naming the source.
    auto *cds = qobject_cast<TClientDataSet *>(DataSetDaFonte(fonte, nome));
    if (!cds)
        throw rtl::Exception(
            QStringLiteral("O conjunto de dados de %1 não é um TClientDataSet.").arg(QLatin1String(nome)));
    return cds;
}

// The values of the origin's current row go into the destination's current
// (inserted) row by field name.
void CopiaRegistro(const TDataSet &origem, TDataSet &destino)
{
    // Walks the destination's fields, so every destination field must also exist by name in the
    // origin. Extra origin fields are ignored.
    for (TField *campo : destino.Fields())
        campo->SetValue(origem.FieldByName(campo->FieldName())->Value());
}

// A copy of a client dataset's structure, without rows, owned by `dono`.
std::unique_ptr<TClientDataSet> CopiaVazia(const TClientDataSet &origem, QObject *dono)
{
    auto copia = std::make_unique<TClientDataSet>(dono);
    // SetData brings the structure along with the rows. EmptyDataSet then drops the rows and keeps
    // only the fields.
    copia->SetData(origem.Data());
    copia->Open();
    copia->EmptyDataSet();
    return copia;
}

} // namespace

bool TdmGeral::ValidaItensNotaEntrada(
    TDataSource *dtsNota, TDataSource * /*dtsItens: the operation reads the items itself*/,
    TDataSource *dtsNCMsDaDI, bool GravarDados, bool ImprimeNota, bool EstPecas_ST,
    bool Soma_FretePF_ICMRet, bool PedeCodTributacao, int Tipo_Desconto, double Margem_Lucro,
    bool Nota_Devolvida, bool Conferencia, double TotMercadoria_devol, bool UsarEstesVlrsICMSRet,
    bool CalculaICMSRetARessarcir, bool UsarEstesVlrsICMSNormal, bool UsarEstesVlrsPisCofins,
    bool UsarEsteVlrFreteRateio, bool UsarEstesVlrsICMSOutros, bool UsarBasePisCofinsInformada,
    bool UsarEstesVlrsICMSRetRecol, bool bPbUsarCustoMedio, bool PAjustarDiferencas,
    double AliqICMSDiferRev, TDlgFrontend &MsgFront)
{
    const int usuario = Aplicacao->Usuario();
    try {
        // Reading the status before anything else means a consolidated note costs no copying and
        // no server call.
        const QString status =
            DataSetDaFonte(dtsNota, "dtsNota")->FieldByName(QStringLiteral("STATUS"))->AsString();
        if (status == QLatin1String("F") || status == QLatin1String("C")) {
            MsgFront.DialogoAviso(kNotaConsolidada, usuario, itExit, 0, nullptr);
            return false;
        }
    } catch (const std::exception &e) {
        // Any failure reading the status is reported with the exception text, and the method
        // returns false.
        MsgFront.DialogoAviso(kErroDadosNota + MensagemExcecao(e), usuario, itExit, 0, nullptr);
        return false;
    }

    // The step label in effect when an exception occurs is put into the error message, to show how
    // far the routine got.
    QString passo;
    bool resultado = false;
    TDataSet *nota = nullptr;
    TDataSetNotifyEvent aposGravar;
    bool semAposGravar = false;
    // The wait cursor stays for the whole routine, including the write-back, until the method
    // returns.
    const ui::TCursorEspera espera;
    try {
        passo = QStringLiteral("01");
        TClientDataSet *cdsNota = ClientDataSetDaFonte(dtsNota, "dtsNota");
        nota = cdsNota;
        // Copies only the note's current row into a one-row dataset. The server sees the header
        // alone.
        std::unique_ptr<TClientDataSet> cdsNotaTemp = CopiaVazia(*cdsNota, this);
        cdsNotaTemp->Insert();
        CopiaRegistro(*cdsNota, *cdsNotaTemp);
        cdsNotaTemp->Post();

        passo = QStringLiteral("02");
        DataPacket pacoteNota = cdsNotaTemp->Data();
        TClientDataSet *cdsNCMs = ClientDataSetDaFonte(dtsNCMsDaDI, "dtsNCMsDaDI");
        std::unique_ptr<TClientDataSet> cdsNCMsTemp = CopiaVazia(*cdsNCMs, this);

        passo = QStringLiteral("03");
        // Copies every NCM row in order. This moves the caller's NCM dataset cursor, which is left
        // past the last row.
        for (cdsNCMs->First(); !cdsNCMs->Eof(); cdsNCMs->Next()) {
            cdsNCMsTemp->Insert();
            CopiaRegistro(*cdsNCMs, *cdsNCMsTemp);
            cdsNCMsTemp->Post();
        }

        passo = QStringLiteral("03.1");
        DataPacket pacoteNCMs = cdsNCMsTemp->Data();

        passo = QStringLiteral("04");
        // bPbNotaEntradaERRO is a member of this module, passed along with the caller's flags.
        // pacoteNota is the packet whose returned contents are read back at step 06.
        resultado = OperacoesGerais().ValidaItensNotaEntrada(
            pacoteNota, pacoteNCMs, GravarDados, ImprimeNota, EstPecas_ST, Soma_FretePF_ICMRet,
            PedeCodTributacao, Tipo_Desconto, Margem_Lucro, Nota_Devolvida, Conferencia,
            TotMercadoria_devol, UsarEstesVlrsICMSRet, CalculaICMSRetARessarcir,
            UsarEstesVlrsICMSNormal, UsarEstesVlrsPisCofins, UsarEsteVlrFreteRateio,
            UsarEstesVlrsICMSOutros, UsarBasePisCofinsInformada, UsarEstesVlrsICMSRetRecol,
            bPbNotaEntradaERRO, CallbackMensagemGeral.get(), bPbUsarCustoMedio, PAjustarDiferencas,
            AliqICMSDiferRev);

        passo = QStringLiteral("05");
        // Both temporary datasets are freed before the returned header is loaded. Their packets
        // are already taken.
        cdsNotaTemp.reset();
        cdsNCMsTemp.reset();
        auto cdsRetorno = std::make_unique<TClientDataSet>(this);
        // The note's AfterPost handler is kept so it can be put back both on success and in the
        // error path.
        aposGravar = nota->AfterPost;

        passo = QStringLiteral("06");
        cdsRetorno->SetData(std::move(pacoteNota));
        cdsRetorno->Open();
        // Without its handler the post below only writes the row back; it
        // does not apply the note's updates.
        nota->AfterPost = nullptr;
        semAposGravar = true;

        passo = QStringLiteral("07");
        nota->Edit();
        try {
            for (TField *campo : nota->Fields()) {
                // Only data fields are written. Calculated and lookup fields, and the six key
                // fields, keep their current values.
                if (campo->FieldKind() != fkData || EhChaveNota(campo->FieldName()))
                    continue;
                // Each written field must exist by name in the returned header.
                campo->SetValue(cdsRetorno->FieldByName(campo->FieldName())->Value());
            }
            nota->Post();
        } catch (...) {
            // A half-written header left in edit mode would be posted by the
            // next action of the screen: the row stays as it was.
            if (nota->State() == dsEdit)
                nota->Cancel();
            throw;
        }

        passo = QStringLiteral("08");
        // Restoring the handler and clearing the flag together keeps the error path from restoring
        // it a second time.
        nota->AfterPost = aposGravar;
        semAposGravar = false;
    } catch (const std::exception &e) {
        MsgFront.DialogoAviso(QStringLiteral("Erro ao executar a rotina ValidaItensNotaEntrada passo[") +
                                  passo + QStringLiteral("] - ") + MensagemExcecao(e),
                              usuario, itExit, 0, nullptr);
        // The handler is put back only if it was actually cleared. A failure before step 06 leaves
        // AfterPost untouched.
        if (semAposGravar)
            nota->AfterPost = aposGravar;
    }
    // The result is false when the routine fails before step 04 completes. After step 04 it keeps
    // the server's answer, even if the write-back then fails.
    return resultado;
}
