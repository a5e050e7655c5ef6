/*
 * Every override in TOperacoesGeraisGravador follows the same steps: it builds its argument list,
 * hands that list to Registra, copies any by-reference outputs the test set through Devolve or
 * DevolvePacote, and then, if it returns something, reads the result from Respostas or Pacotes.
 * The argument list is built before Registra runs. So Pacote has already put an incoming packet
 * into Recebidos, and by-reference parameters are recorded before any output overwrites them.
 * Registra appends to Chamadas, runs AoChamar, and then throws if Falhas names the operation, so a
 * failing call is still recorded while its outputs and return are never touched. All calls share
 * the public maps: a test fills them before the call under test and reads Chamadas and Recebidos
 * afterward.
 */
#pragma once
// A recording double of the general server operations for the wrapper tests:
// every call is kept (operation name and arguments as they arrived, by-reference
// ones with their value on entry; a data packet as its row count, the packet
// itself in Recebidos; a connection or callback as its address), and it
// answers what the test set: Respostas by operation name, by-reference outputs
// in Saidas and packets in Pacotes under "Operacao.argumento" (a packet result
// under the operation's name). An operation named in Falhas raises that text.
#include "server/IOperacoesGeraisServer.h"

#include "platform/rtl/Exceptions.h"

#include <QMap>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <vector>

// One entry of Chamadas. Operacao is the exact string the override passed to Registra, and
// Argumentos holds one value per parameter in the method's declared order, so an operation with no
// parameters records an empty list.
struct TChamadaOperacao {
    QString Operacao;
    QVariantList Argumentos;
};

// The address of a connection or callback as the double records it.
inline QVariant Endereco(const void *p)
{
    // The pointer goes through quintptr so the cast is well-defined for any pointer width, then
    // widens to qulonglong, which QVariant stores directly. A null connection or callback records
    // as 0, and a test checks the argument by comparing it with Endereco of the same object.
    return QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(p)));
}

// Implements IOperacoesGeraisServer, so the code under test can take this object wherever that
// interface is expected. No argument ever affects an answer: each result and output comes only
// from the maps below, looked up by name.
class TOperacoesGeraisGravador : public IOperacoesGeraisServer
{
public:
    // Grows by one entry per call, in call order, including calls that then throw because of
    // Falhas. No method of the class clears it, so a test that reuses the object also sees earlier
    // calls.
    std::vector<TChamadaOperacao> Chamadas;
    QMap<QString, QVariant> Respostas;
    // Keyed "Operacao.parametro" with the parameter's exact spelling, such as
    // "ItemEmPromocao.PrecoPromocao". QMap keys are case-sensitive, so
    // "ItemEmPromocao.precoPromocao" matches nothing, and that parameter silently keeps the value
    // the caller passed in.
    QMap<QString, QVariant> Saidas;
    // Holds two kinds of entry. Packet results are keyed by operation name and read only by
    // BuscaUltimaNotaCompra. Packets written back into non-const DataPacket parameters are keyed
    // "Operacao.parametro". A missing result key gives a default-constructed DataPacket; a missing
    // parameter key leaves the argument as passed.
    QMap<QString, DataPacket> Pacotes;
    // Filled by Pacote with each packet as it arrived, under its "Operacao.parametro" key.
    // QMap::insert replaces an existing key, so a second call of the same operation keeps only the
    // newer packet, while Chamadas keeps the row count of each call.
    QMap<QString, DataPacket> Recebidos;
    // Maps an operation name to the message of the rtl::Exception that Registra throws. The entry
    // is never removed here, so every later call of that operation fails as well until the test
    // takes it out.
    QMap<QString, QString> Falhas;
    // Runs inside each call, after it is recorded (name of the operation).
    std::function<void(const QString &)> AoChamar;

    // Returns the newest entry by reference. Chamadas must hold at least one call, and the
    // reference stays valid only until the next call appends, because push_back may reallocate the
    // vector.
    const TChamadaOperacao &Ultima() const { return Chamadas.back(); }

    // ---- Parts pricing, cost, promotion and stock movement
    double MovimentaItem(TSQLConnection *PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                         const QString &PCampo, const QString &Opcao, double Quantidade,
                         bool UsaTransacao) override
    {
        // The connection is recorded only as its address, at index 0, with UsaTransacao last at
        // index 7. The double result comes from Respostas whatever the quantity or field name, so
        // a test of stock movement sets the expected balance directly.
        Registra(QStringLiteral("MovimentaItem"),
                 {Endereco(PConexao), QVariant(PEmpresa), QVariant(PRevenda),
                  QVariant(Codigo_Interno), QVariant(PCampo), QVariant(Opcao), QVariant(Quantidade),
                  QVariant(UsaTransacao)});
        return Respostas.value(QStringLiteral("MovimentaItem")).toDouble();
    }
    // Records seven arguments with OrigemContato last at index 6. The int result is
    // Respostas["Desconto_Individual"], so it is 0 unless the test sets that key.
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                            bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                            const QString &OrigemContato) override
    {
        Registra(QStringLiteral("Desconto_Individual"),
                 {QVariant(Item_Estoque), QVariant(Pct_Desconto), QVariant(Vlr_Peca),
                  QVariant(VerificarPermissaoItem), QVariant(Nro_cliente), QVariant(Politica),
                  QVariant(OrigemContato)});
        return Respostas.value(QStringLiteral("Desconto_Individual")).toInt();
    }
    // Recorded as [PEmpresa, PRevenda, Codigo_Interno], so a test reads the item code from
    // Ultima().Argumentos[2]. The cost returned is Respostas converted to double.
    double CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno) override
    {
        Registra(QStringLiteral("CalculaCustoReposicao"),
                 {QVariant(PEmpresa), QVariant(PRevenda), QVariant(Codigo_Interno)});
        return Respostas.value(QStringLiteral("CalculaCustoReposicao")).toDouble();
    }
    // Perc_Lote is kept as a double at index 3 and pGeral as a bool at index 4. The returned cost
    // does not depend on either, only on Respostas["CalculaCustoFidelidade"].
    double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote,
                                  bool pGeral) override
    {
        Registra(QStringLiteral("CalculaCustoFidelidade"),
                 {QVariant(PEmpresa), QVariant(PRevenda), QVariant(Codigo_Interno),
                  QVariant(Perc_Lote), QVariant(pGeral)});
        return Respostas.value(QStringLiteral("CalculaCustoFidelidade")).toDouble();
    }
    // pCds is both input and output. Pacote stores the incoming packet and records its row count
    // before Registra runs, and only afterward does DevolvePacote replace pCds from
    // Pacotes["CalculaCustoFidelidadeDataset.pCds"]. Recebidos therefore keeps the original even
    // when a replacement is set, and if Falhas names this operation, pCds is left as passed.
    void CalculaCustoFidelidadeDataset(DataPacket &pCds) override
    {
        Registra(QStringLiteral("CalculaCustoFidelidadeDataset"),
                 {Pacote("CalculaCustoFidelidadeDataset.pCds", pCds)});
        DevolvePacote("CalculaCustoFidelidadeDataset.pCds", pCds);
    }
    // Five arguments, with the transaction type string at index 3 and PValor at 4. The price comes
    // from Respostas, 0.0 if unset.
    double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque,
                                 const QString &PTipoTransacao, double PValor) override
    {
        Registra(QStringLiteral("CalculaPrecoAcrescimo"),
                 {QVariant(PEmpresa), QVariant(PRevenda), QVariant(PItemEstoque),
                  QVariant(PTipoTransacao), QVariant(PValor)});
        return Respostas.value(QStringLiteral("CalculaPrecoAcrescimo")).toDouble();
    }
    // Same shape as CalculaPrecoAcrescimo except that the last argument is the int customer
    // pCliente, at index 4.
    double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque,
                             const QString &TipoTransacao, int pCliente) override
    {
        Registra(QStringLiteral("CalculaPrecoCusto"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(ItemEstoque),
                  QVariant(TipoTransacao), QVariant(pCliente)});
        return Respostas.value(QStringLiteral("CalculaPrecoCusto")).toDouble();
    }
    // PrecoPromocao is recorded at index 3 with its entry value and then overwritten from Saidas.
    // For example, passing 0.0 with Saidas["ItemEmPromocao.PrecoPromocao"] = 19.9 and
    // Respostas["ItemEmPromocao"] = 1 records 0.0, leaves the caller's variable at 19.9 and
    // returns 1.
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao,
                       const QString &PData) override
    {
        Registra(QStringLiteral("ItemEmPromocao"),
                 {QVariant(PEmpresa), QVariant(PRevenda), QVariant(CodigoInterno),
                  QVariant(PrecoPromocao), QVariant(PData)});
        Devolve("ItemEmPromocao.PrecoPromocao", PrecoPromocao,
                [](const QVariant &v) { return v.toDouble(); });
        return Respostas.value(QStringLiteral("ItemEmPromocao")).toInt();
    }
    // Two ints recorded as [codempresa, coditem]; the substitute code is Respostas as int, 0 if
    // unset.
    int ItemSubstituido(int codempresa, int coditem) override
    {
        Registra(QStringLiteral("ItemSubstituido"), {QVariant(codempresa), QVariant(coditem)});
        return Respostas.value(QStringLiteral("ItemSubstituido")).toInt();
    }
    // Records the single item argument; the printer code is Respostas as int.
    int ImpressoraRomaneio(int Item_Estoque) override
    {
        Registra(QStringLiteral("ImpressoraRomaneio"), {QVariant(Item_Estoque)});
        return Respostas.value(QStringLiteral("ImpressoraRomaneio")).toInt();
    }
    // The starting date is recorded as the string given at index 3, with no parsing. The bool
    // result is false unless Respostas sets the key.
    bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                               const QString &pDataInicialMovimento, bool pEncerramento) override
    {
        Registra(QStringLiteral("LancaEncerramentoItem"),
                 {QVariant(PEmpresa), QVariant(PRevenda), QVariant(Codigo_Interno),
                  QVariant(pDataInicialMovimento), QVariant(pEncerramento)});
        return Respostas.value(QStringLiteral("LancaEncerramentoItem")).toBool();
    }
    // The only operation whose result is a packet. It is read from Pacotes under the bare
    // operation name, not from Respostas, so a value in Respostas["BuscaUltimaNotaCompra"] is
    // ignored. With no entry the caller gets a default-constructed DataPacket, and the date
    // argument is wrapped straight into a QVariant at index 4.
    DataPacket BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                     const QString &PTipoProduto,
                                     rtl::TDateTime PDataEntSai) override
    {
        Registra(QStringLiteral("BuscaUltimaNotaCompra"),
                 {QVariant(PEmpresa), QVariant(PRevenda), QVariant(PCodigoProduto),
                  QVariant(PTipoProduto), QVariant(PDataEntSai)});
        return Pacotes.value(QStringLiteral("BuscaUltimaNotaCompra"));
    }
    // ---- Incoming invoices and invoice taxes
    bool ValidaItensNotaEntrada(DataPacket &poNota, DataPacket &poNCMsDaDI, bool GravarDados,
                                bool ImprimeNota, bool EstPecas_ST, bool Soma_FretePF_ICMRet,
                                bool PedeCodTributacao, int Tipo_Desconto, double Margem_Lucro,
                                bool Nota_Devolvida, bool Conferencia, double TotMercadoria_devol,
                                bool UsarEstesVlrsICMSRet, bool CalculaICMSRetARessarcir,
                                bool UsarEstesVlrsICMSNormal, bool UsarEstesVlrsPisCofins,
                                bool UsarEsteVlrFreteRateio, bool UsarEstesVlrsICMSOutros,
                                bool UsarBasePisCofinsInformada, bool UsarEstesVlrsICMSRetRecol,
                                bool &pNotaEntradaErro, TDBXCallback *cbPfMensagem,
                                bool UsarCustoMedio, bool PAjustarDiferencas,
                                double AliqICMSDiferRev) override
    {
        // Twenty-five arguments are recorded, so positions matter. The two packets become row
        // counts at 0 and 1, the entry value of pNotaEntradaErro is at 20, the callback address is
        // at 21, and AliqICMSDiferRev is last at 24. The callback is only recorded and never
        // invoked, so no messages reach it. After recording, both packets and then
        // pNotaEntradaErro may be replaced, and the bool result comes from Respostas.
        Registra(QStringLiteral("ValidaItensNotaEntrada"),
                 {Pacote("ValidaItensNotaEntrada.poNota", poNota),
                  Pacote("ValidaItensNotaEntrada.poNCMsDaDI", poNCMsDaDI),
                  QVariant(GravarDados),
                  QVariant(ImprimeNota),
                  QVariant(EstPecas_ST),
                  QVariant(Soma_FretePF_ICMRet),
                  QVariant(PedeCodTributacao),
                  QVariant(Tipo_Desconto),
                  QVariant(Margem_Lucro),
                  QVariant(Nota_Devolvida),
                  QVariant(Conferencia),
                  QVariant(TotMercadoria_devol),
                  QVariant(UsarEstesVlrsICMSRet),
                  QVariant(CalculaICMSRetARessarcir),
                  QVariant(UsarEstesVlrsICMSNormal),
                  QVariant(UsarEstesVlrsPisCofins),
                  QVariant(UsarEsteVlrFreteRateio),
                  QVariant(UsarEstesVlrsICMSOutros),
                  QVariant(UsarBasePisCofinsInformada),
                  QVariant(UsarEstesVlrsICMSRetRecol),
                  QVariant(pNotaEntradaErro),
                  Endereco(cbPfMensagem),
                  QVariant(UsarCustoMedio),
                  QVariant(PAjustarDiferencas),
                  QVariant(AliqICMSDiferRev)});
        // Each packet is written back independently: setting only the poNota key replaces poNota
        // and leaves poNCMsDaDI as the caller passed it.
        DevolvePacote("ValidaItensNotaEntrada.poNota", poNota);
        DevolvePacote("ValidaItensNotaEntrada.poNCMsDaDI", poNCMsDaDI);
        Devolve("ValidaItensNotaEntrada.pNotaEntradaErro", pNotaEntradaErro, &QVariant::toBool);
        return Respostas.value(QStringLiteral("ValidaItensNotaEntrada")).toBool();
    }
    // Records the contact; the blocking answer is false unless Respostas sets it.
    bool BloqueiaCondicaoZerada(int pContato) override
    {
        Registra(QStringLiteral("BloqueiaCondicaoZerada"), {QVariant(pContato)});
        return Respostas.value(QStringLiteral("BloqueiaCondicaoZerada")).toBool();
    }
    // All twenty values arrive as strings and are recorded as strings in parameter order, from
    // PNrContato at index 0 to PValorICMSRetARecol at 19. There is no result and no output, so
    // only Chamadas and Falhas matter for a test of this call.
    void AtualizaTotalOutros(const QString &PNrContato, const QString &PNrNota,
                             const QString &PTransacao, const QString &PSerie,
                             const QString &PBaseICMS, const QString &PValorICMS,
                             const QString &PIsento, const QString &POutros,
                             const QString &PBaseICMSRet, const QString &PValorICMSRet,
                             const QString &PBaseICMS_Outros, const QString &PValorICMS_Outros,
                             const QString &PBasePis, const QString &PValorPis,
                             const QString &PBaseCofins, const QString &PValorCofins,
                             const QString &PCustoComICMSRet, const QString &PCustoSemICMSRet,
                             const QString &PBaseICMSRetARecol,
                             const QString &PValorICMSRetARecol) override
    {
        Registra(QStringLiteral("AtualizaTotalOutros"), {QVariant(PNrContato),
                                                         QVariant(PNrNota),
                                                         QVariant(PTransacao),
                                                         QVariant(PSerie),
                                                         QVariant(PBaseICMS),
                                                         QVariant(PValorICMS),
                                                         QVariant(PIsento),
                                                         QVariant(POutros),
                                                         QVariant(PBaseICMSRet),
                                                         QVariant(PValorICMSRet),
                                                         QVariant(PBaseICMS_Outros),
                                                         QVariant(PValorICMS_Outros),
                                                         QVariant(PBasePis),
                                                         QVariant(PValorPis),
                                                         QVariant(PBaseCofins),
                                                         QVariant(PValorCofins),
                                                         QVariant(PCustoComICMSRet),
                                                         QVariant(PCustoSemICMSRet),
                                                         QVariant(PBaseICMSRetARecol),
                                                         QVariant(PValorICMSRetARecol)});
    }
    // Four of the seven strings are outputs, and indices 3 to 6 hold their text on entry. Each is
    // written back only from its own Saidas key, so a test that sets only pNroNotaExistente leaves
    // the series, supplier and pEmpRevenda as passed, even when the bool result says a matching
    // invoice exists.
    bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString &pNroNotaDigitada,
                                               const QString &pSerieNotaDigitada,
                                               const QString &pClienteNotaDigitada,
                                               QString &pNroNotaExistente, QString &pSerieExistente,
                                               QString &pCodFornecNotaExistente,
                                               QString &pEmpRevenda) override
    {
        Registra(QStringLiteral("ExisteNFMesmaNumeracaoSerieFornecedor"),
                 {QVariant(pNroNotaDigitada), QVariant(pSerieNotaDigitada),
                  QVariant(pClienteNotaDigitada), QVariant(pNroNotaExistente),
                  QVariant(pSerieExistente), QVariant(pCodFornecNotaExistente),
                  QVariant(pEmpRevenda)});
        Devolve("ExisteNFMesmaNumeracaoSerieFornecedor.pNroNotaExistente", pNroNotaExistente,
                &QVariant::toString);
        Devolve("ExisteNFMesmaNumeracaoSerieFornecedor.pSerieExistente", pSerieExistente,
                &QVariant::toString);
        Devolve("ExisteNFMesmaNumeracaoSerieFornecedor.pCodFornecNotaExistente",
                pCodFornecNotaExistente, &QVariant::toString);
        Devolve("ExisteNFMesmaNumeracaoSerieFornecedor.pEmpRevenda", pEmpRevenda,
                &QVariant::toString);
        return Respostas.value(QStringLiteral("ExisteNFMesmaNumeracaoSerieFornecedor")).toBool();
    }
    // Eleven arguments, with the double EndClienteEmissaoNF last at index 10 and
    // PIndicadorPresenca before it at 9. The CFO returned is Respostas["RetornaCFO"] converted to
    // int.
    int RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                   int Cliente, int Tributacao, const QString &TipoItem,
                   const QString &UFForaMunicipio, const QString &NCM, int PIndicadorPresenca,
                   double EndClienteEmissaoNF) override
    {
        Registra(QStringLiteral("RetornaCFO"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(UF), QVariant(TipoTransacao),
                  QVariant(Cliente), QVariant(Tributacao), QVariant(TipoItem),
                  QVariant(UFForaMunicipio), QVariant(NCM), QVariant(PIndicadorPresenca),
                  QVariant(EndClienteEmissaoNF)});
        return Respostas.value(QStringLiteral("RetornaCFO")).toInt();
    }
    // vCodigoBeneficioFiscal is recorded at index 4 with its text on entry, then replaced from
    // Saidas if the key exists. The tax code is returned separately from Respostas, so a test can
    // set either, both or neither.
    int RetornaCodTributacaoBenef(int Empresa, int Revenda, const QString &TipoTransacao,
                                  int CodTributacao, QString &vCodigoBeneficioFiscal,
                                  int pCodCliente, const QString &NCM,
                                  int PIndicadorPresenca) override
    {
        Registra(QStringLiteral("RetornaCodTributacaoBenef"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(TipoTransacao),
                  QVariant(CodTributacao), QVariant(vCodigoBeneficioFiscal), QVariant(pCodCliente),
                  QVariant(NCM), QVariant(PIndicadorPresenca)});
        Devolve("RetornaCodTributacaoBenef.vCodigoBeneficioFiscal", vCodigoBeneficioFiscal,
                &QVariant::toString);
        return Respostas.value(QStringLiteral("RetornaCodTributacaoBenef")).toInt();
    }
    // Takes the inputs of RetornaCodTributacaoBenef without the benefit-code output, so it records
    // seven arguments and reads no Saidas key.
    int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                             int CodTributacao, int pCodCliente, const QString &NCM,
                             int PIndicadorPresenca) override
    {
        Registra(QStringLiteral("RetornaCodTributacao"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(TipoTransacao),
                  QVariant(CodTributacao), QVariant(pCodCliente), QVariant(NCM),
                  QVariant(PIndicadorPresenca)});
        return Respostas.value(QStringLiteral("RetornaCodTributacao")).toInt();
    }
    // The string result uses toString, so storing the int 60 in Respostas returns "60".
    QString RetornaCodigoCST(int PEmpresa, int PCodTributacao) override
    {
        Registra(QStringLiteral("RetornaCodigoCST"),
                 {QVariant(PEmpresa), QVariant(PCodTributacao)});
        return Respostas.value(QStringLiteral("RetornaCodigoCST")).toString();
    }
    // Same two arguments as RetornaCodigoCST, told apart in Chamadas only by Operacao; the answer
    // comes from its own Respostas key.
    QString RetornaSubstituicao(int PEmpresa, int PCodTributacao) override
    {
        Registra(QStringLiteral("RetornaSubstituicao"),
                 {QVariant(PEmpresa), QVariant(PCodTributacao)});
        return Respostas.value(QStringLiteral("RetornaSubstituicao")).toString();
    }
    // Nine inputs, then four double outputs recorded at indices 9 to 12 with their entry values.
    // Each output is overwritten only when its own "RetornaPctPisPctCofins.<name>" key is present,
    // so with no keys set all four keep what the caller passed.
    void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString &UF,
                                const QString &TipoTransacao, int Cliente, int Tributacao,
                                const QString &TipoItem, const QString &UFForaMunicipio,
                                const QString &NCM, double &PctPISRefNCM, double &PctCOFINSRefNCM,
                                double &PBasePISNCM, double &PBaseCOFINSNCM) override
    {
        Registra(QStringLiteral("RetornaPctPisPctCofins"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(UF), QVariant(TipoTransacao),
                  QVariant(Cliente), QVariant(Tributacao), QVariant(TipoItem),
                  QVariant(UFForaMunicipio), QVariant(NCM), QVariant(PctPISRefNCM),
                  QVariant(PctCOFINSRefNCM), QVariant(PBasePISNCM), QVariant(PBaseCOFINSNCM)});
        Devolve("RetornaPctPisPctCofins.PctPISRefNCM", PctPISRefNCM,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("RetornaPctPisPctCofins.PctCOFINSRefNCM", PctCOFINSRefNCM,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("RetornaPctPisPctCofins.PBasePISNCM", PBasePISNCM,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("RetornaPctPisPctCofins.PBaseCOFINSNCM", PBaseCOFINSNCM,
                [](const QVariant &v) { return v.toDouble(); });
    }
    // Records the rounding mode string, base and rate. The rounded value is Respostas as double,
    // not anything computed from the base and rate.
    double ArredondamentoISSQN(const QString &PArredondaISSQN, double PBaseISSQN,
                               double PAliquotaISSQN) override
    {
        Registra(QStringLiteral("ArredondamentoISSQN"),
                 {QVariant(PArredondaISSQN), QVariant(PBaseISSQN), QVariant(PAliquotaISSQN)});
        return Respostas.value(QStringLiteral("ArredondamentoISSQN")).toDouble();
    }
    // ItemEstoque and EntradaSaida are strings at indices 0 and 1, and the two base outputs are at
    // 2 and 3. The bases are written back before the int tax code is read from Respostas.
    int PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                              double &PBasePis, double &PBaseCofins) override
    {
        Registra(QStringLiteral("PegaCodTributacaoPeca"),
                 {QVariant(ItemEstoque), QVariant(EntradaSaida), QVariant(PBasePis),
                  QVariant(PBaseCofins)});
        Devolve("PegaCodTributacaoPeca.PBasePis", PBasePis,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("PegaCodTributacaoPeca.PBaseCofins", PBaseCofins,
                [](const QVariant &v) { return v.toDouble(); });
        return Respostas.value(QStringLiteral("PegaCodTributacaoPeca")).toInt();
    }
    // Eleven inputs (indices 0 to 10) are followed by fourteen double outputs (11 to 24), all
    // recorded with their entry values. With only Saidas["CalculaImpostoNFAjuste.PValorICMS"] =
    // 18.0 set, PValorICMS becomes 18.0 and the other thirteen outputs keep the caller's values;
    // the call returns nothing.
    void CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro,
                                double PValor_Item, bool PEstPecas_St, const QString &PEntradaSaida,
                                const QString &PCalculaPisCofins, double PPctPis, double PPctCofins,
                                double PPercentPis, double PPercentCofins, double &PBaseICMS,
                                double &PAliqICMS, double &PValorICMS, double &PIsento,
                                double &POutros, double &PBaseICMSRet, double &PValorICMSRet,
                                double &PBaseICMS_Outros, double &PAliqICMS_Outros,
                                double &PValorICMS_Outros, double &PBasePis, double &PValorPis,
                                double &PBaseCofins, double &PValorCofins) override
    {
        Registra(QStringLiteral("CalculaImpostoNFAjuste"),
                 {QVariant(PCodTributacao),    QVariant(PCodFiscalOperacao),
                  QVariant(PMargemLucro),      QVariant(PValor_Item),
                  QVariant(PEstPecas_St),      QVariant(PEntradaSaida),
                  QVariant(PCalculaPisCofins), QVariant(PPctPis),
                  QVariant(PPctCofins),        QVariant(PPercentPis),
                  QVariant(PPercentCofins),    QVariant(PBaseICMS),
                  QVariant(PAliqICMS),         QVariant(PValorICMS),
                  QVariant(PIsento),           QVariant(POutros),
                  QVariant(PBaseICMSRet),      QVariant(PValorICMSRet),
                  QVariant(PBaseICMS_Outros),  QVariant(PAliqICMS_Outros),
                  QVariant(PValorICMS_Outros), QVariant(PBasePis),
                  QVariant(PValorPis),         QVariant(PBaseCofins),
                  QVariant(PValorCofins)});
        // The outputs are applied in parameter order. If a caller passes the same variable for two
        // outputs, the key applied later wins.
        Devolve("CalculaImpostoNFAjuste.PBaseICMS", PBaseICMS,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PAliqICMS", PAliqICMS,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PValorICMS", PValorICMS,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PIsento", PIsento,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.POutros", POutros,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PBaseICMSRet", PBaseICMSRet,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PValorICMSRet", PValorICMSRet,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PBaseICMS_Outros", PBaseICMS_Outros,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PAliqICMS_Outros", PAliqICMS_Outros,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PValorICMS_Outros", PValorICMS_Outros,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PBasePis", PBasePis,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PValorPis", PValorPis,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PBaseCofins", PBaseCofins,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaImpostoNFAjuste.PValorCofins", PValorCofins,
                [](const QVariant &v) { return v.toDouble(); });
    }
    // Records company and item; whether the item bears IPI is false unless Respostas says true.
    bool ItemTributaIPI(int PEmpresa, int CodigoInterno) override
    {
        Registra(QStringLiteral("ItemTributaIPI"), {QVariant(PEmpresa), QVariant(CodigoInterno)});
        return Respostas.value(QStringLiteral("ItemTributaIPI")).toBool();
    }
    // PCfop comes first, before company and dealer, so it sits at index 0 with pEmpresa at 1. The
    // rate is Respostas as double.
    double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda) override
    {
        Registra(QStringLiteral("BuscaAliquotaICMS"),
                 {QVariant(PCfop), QVariant(pEmpresa), QVariant(pRevenda)});
        return Respostas.value(QStringLiteral("BuscaAliquotaICMS")).toDouble();
    }
    // Records three ints; the bool answer comes from Respostas only.
    bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato) override
    {
        Registra(QStringLiteral("ExisteIndicadorPresenca"),
                 {QVariant(PEmpresa), QVariant(PRevenda), QVariant(PContato)});
        return Respostas.value(QStringLiteral("ExisteIndicadorPresenca")).toBool();
    }
    // Three outputs of different types (int, string and bool), each converted by its own function.
    // The input PUFRevenda sits between them at index 5, so the outputs' entry values are at 3, 4
    // and 6.
    void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int &PIndPres,
                                  QString &PConsFinal, const QString &PUFRevenda,
                                  bool &PEhZonaFrancaManaus) override
    {
        Registra(QStringLiteral("RetornaIndPresEConsFinal"),
                 {QVariant(PEmpresa), QVariant(PRevenda), QVariant(PContato), QVariant(PIndPres),
                  QVariant(PConsFinal), QVariant(PUFRevenda), QVariant(PEhZonaFrancaManaus)});
        Devolve("RetornaIndPresEConsFinal.PIndPres", PIndPres,
                [](const QVariant &v) { return v.toInt(); });
        Devolve("RetornaIndPresEConsFinal.PConsFinal", PConsFinal, &QVariant::toString);
        Devolve("RetornaIndPresEConsFinal.PEhZonaFrancaManaus", PEhZonaFrancaManaus,
                &QVariant::toBool);
    }
    // Takes the same eight arguments in the same order as RetornaCodBenefCredPresumido. Chamadas
    // tells the two apart only by Operacao, and each answers from its own Respostas key.
    QString RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                     const QString &pTipoTransacao, const QString &pUF,
                                     const QString &PNCM, int PIndicadorPresenca) override
    {
        Registra(QStringLiteral("RetornaCodBenefFiscalRBC"),
                 {QVariant(pEmpresa), QVariant(pRevenda), QVariant(pCliente),
                  QVariant(PCodTributacao), QVariant(pTipoTransacao), QVariant(pUF), QVariant(PNCM),
                  QVariant(PIndicadorPresenca)});
        return Respostas.value(QStringLiteral("RetornaCodBenefFiscalRBC")).toString();
    }
    // Shares the argument list of RetornaCodBenefFiscalRBC; the code returned is
    // Respostas["RetornaCodBenefCredPresumido"] as a string, empty if unset.
    QString RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente,
                                         int PCodTributacao, const QString &pTipoTransacao,
                                         const QString &pUF, const QString &PNCM,
                                         int PIndicadorPresenca) override
    {
        Registra(QStringLiteral("RetornaCodBenefCredPresumido"),
                 {QVariant(pEmpresa), QVariant(pRevenda), QVariant(pCliente),
                  QVariant(PCodTributacao), QVariant(pTipoTransacao), QVariant(pUF), QVariant(PNCM),
                  QVariant(PIndicadorPresenca)});
        return Respostas.value(QStringLiteral("RetornaCodBenefCredPresumido")).toString();
    }
    // Four inputs and two double outputs at indices 4 and 5. No credit is computed from base and
    // rate, so a test supplies both results through Saidas.
    void CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS,
                                   int PCodFiscal, double &pAliqICMSEFetiva,
                                   double &pValCredPresumido) override
    {
        Registra(QStringLiteral("CalculaValorCredPresumido"),
                 {QVariant(pBaseICMS), QVariant(pAliqICMS), QVariant(pValICMS),
                  QVariant(PCodFiscal), QVariant(pAliqICMSEFetiva), QVariant(pValCredPresumido)});
        Devolve("CalculaValorCredPresumido.pAliqICMSEFetiva", pAliqICMSEFetiva,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("CalculaValorCredPresumido.pValCredPresumido", pValCredPresumido,
                [](const QVariant &v) { return v.toDouble(); });
    }
    // No parameters, so the recorded Argumentos is empty. A test can still make the call return
    // true through Respostas or throw through Falhas.
    bool UtilizaNovaRefCTCFOP() override
    {
        Registra(QStringLiteral("UtilizaNovaRefCTCFOP"), {});
        return Respostas.value(QStringLiteral("UtilizaNovaRefCTCFOP")).toBool();
    }
    // ---- Customer credit
    int VerificaCreditoClienteA(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                int Cliente, int Status, const QString &Tipo_Servico_OS,
                                const QString &DataProcessamento, const QString &BancoDados,
                                const QString &pParcelas) override
    {
        // Differs from VerificaCreditoClienteB by having no outputs and no pConsideraContatoAtual,
        // so a test can see which check the code chose from Operacao. The eleven arguments end
        // with pParcelas at index 10.
        Registra(QStringLiteral("VerificaCreditoClienteA"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Contato), QVariant(Contador),
                  QVariant(Nro_OS), QVariant(Cliente), QVariant(Status), QVariant(Tipo_Servico_OS),
                  QVariant(DataProcessamento), QVariant(BancoDados), QVariant(pParcelas)});
        return Respostas.value(QStringLiteral("VerificaCreditoClienteA")).toInt();
    }
    int VerificaCreditoClienteB(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                int Cliente, int Status, const QString &Tipo_Servico_OS,
                                const QString &DataProcessamento, const QString &BancoDados,
                                double &dPfTotPrazo, double &dPfTotVencido,
                                const QString &pParcelas, bool pConsideraContatoAtual) override
    {
        // dPfTotPrazo and dPfTotVencido are recorded at indices 10 and 11, between BancoDados and
        // pParcelas, and then replaced from Saidas. The int status comes from Respostas on its
        // own.
        Registra(QStringLiteral("VerificaCreditoClienteB"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Contato), QVariant(Contador),
                  QVariant(Nro_OS), QVariant(Cliente), QVariant(Status), QVariant(Tipo_Servico_OS),
                  QVariant(DataProcessamento), QVariant(BancoDados), QVariant(dPfTotPrazo),
                  QVariant(dPfTotVencido), QVariant(pParcelas), QVariant(pConsideraContatoAtual)});
        Devolve("VerificaCreditoClienteB.dPfTotPrazo", dPfTotPrazo,
                [](const QVariant &v) { return v.toDouble(); });
        Devolve("VerificaCreditoClienteB.dPfTotVencido", dPfTotVencido,
                [](const QVariant &v) { return v.toDouble(); });
        return Respostas.value(QStringLiteral("VerificaCreditoClienteB")).toInt();
    }
    int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                 const QString &Tipo_Servico_os) override
    {
        // Six arguments with the order-type string last at index 5; the int result is 0 unless
        // Respostas sets it.
        Registra(QStringLiteral("ValidaClienteFaturamento"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Contato), QVariant(Nro_os),
                  QVariant(ClienteFat), QVariant(Tipo_Servico_os)});
        return Respostas.value(QStringLiteral("ValidaClienteFaturamento")).toInt();
    }
    bool ValorTitulosAbertoMensal(DataPacket &pDatset, int pCliente, int pGrupo) override
    {
        // The row count of pDatset is recorded at index 0. The packet is written back from Pacotes
        // before the bool result is read.
        Registra(QStringLiteral("ValorTitulosAbertoMensal"),
                 {Pacote("ValorTitulosAbertoMensal.pDatset", pDatset), QVariant(pCliente),
                  QVariant(pGrupo)});
        DevolvePacote("ValorTitulosAbertoMensal.pDatset", pDatset);
        return Respostas.value(QStringLiteral("ValorTitulosAbertoMensal")).toBool();
    }
    double BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato,
                                    bool pConsideraContatoAtual) override
    {
        // Records customer, group, contact and the flag. The amount returned is Respostas as
        // double, whatever the flag says.
        Registra(QStringLiteral("BuscaValoresNaoFaturados"),
                 {QVariant(pCliente), QVariant(pGrupo), QVariant(pcontato),
                  QVariant(pConsideraContatoAtual)});
        return Respostas.value(QStringLiteral("BuscaValoresNaoFaturados")).toDouble();
    }
    bool ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente,
                                     double dPfLimiteRequisitado, QString &sPfRetorno,
                                     bool bPfVerificarUtilizaIntegracao) override
    {
        // sPfRetorno is an in-out string: index 4 shows what the caller sent, and Saidas supplies
        // what it receives. The bool result is independent of it.
        Registra(QStringLiteral("ConsultarAnaliseCreditoDeps"),
                 {QVariant(iPfEmpresa), QVariant(iPfRevenda), QVariant(iPfCliente),
                  QVariant(dPfLimiteRequisitado), QVariant(sPfRetorno),
                  QVariant(bPfVerificarUtilizaIntegracao)});
        Devolve("ConsultarAnaliseCreditoDeps.sPfRetorno", sPfRetorno, &QVariant::toString);
        return Respostas.value(QStringLiteral("ConsultarAnaliseCreditoDeps")).toBool();
    }
    void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente,
                            bool pbVerificaUtilizaIntegracao) override
    {
        // No result and no output, so Falhas is the only way to make this call visibly fail.
        Registra(QStringLiteral("GravaLimiteCredito"),
                 {QVariant(piEmpresa), QVariant(piRevenda), QVariant(piCliente),
                  QVariant(pbVerificaUtilizaIntegracao)});
    }
    // ---- Business-day calendar
    double DiasUteisA(int Mes, int Ano, TDBXCallback *cbPfMensagem) override
    {
        // The callback's address is recorded at index 2, and the callback is never invoked. The
        // day count is Respostas as double.
        Registra(QStringLiteral("DiasUteisA"),
                 {QVariant(Mes), QVariant(Ano), Endereco(cbPfMensagem)});
        return Respostas.value(QStringLiteral("DiasUteisA")).toDouble();
    }
    double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano,
                           TDBXCallback *cbPfMensagem) override
    {
        // Same as DiasUteisA with company and dealer added in front, which moves the callback
        // address to index 4.
        Registra(QStringLiteral("DiasUteisEmpRev"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Mes), QVariant(Ano),
                  Endereco(cbPfMensagem)});
        return Respostas.value(QStringLiteral("DiasUteisEmpRev")).toDouble();
    }
    double DiasUteisB(const QString &pDataIni, const QString &pDataFim) override
    {
        // The dates are plain strings recorded as given, with no parsing or range check. The
        // business-day count is whatever Respostas holds, 0.0 if unset.
        Registra(QStringLiteral("DiasUteisB"), {QVariant(pDataIni), QVariant(pDataFim)});
        return Respostas.value(QStringLiteral("DiasUteisB")).toDouble();
    }
    double DiasUteisC(const QString &DataRef) override
    {
        // One reference date recorded as text; the result comes from Respostas.
        Registra(QStringLiteral("DiasUteisC"), {QVariant(DataRef)});
        return Respostas.value(QStringLiteral("DiasUteisC")).toDouble();
    }
    int NroFeriados(const QString &DataIni, const QString &DataFim) override
    {
        // Records the two date strings; the holiday count is Respostas as int.
        Registra(QStringLiteral("NroFeriados"), {QVariant(DataIni), QVariant(DataFim)});
        return Respostas.value(QStringLiteral("NroFeriados")).toInt();
    }
    // NroDias and DataBase play no part in the answer, so a test sets the expected validity date
    // directly in Respostas; an unset key returns an empty string.
    QString CalculaDataValidade(int Empresa, int Revenda, int NroDias,
                                const QString &DataBase) override
    {
        Registra(QStringLiteral("CalculaDataValidade"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(NroDias), QVariant(DataBase)});
        return Respostas.value(QStringLiteral("CalculaDataValidade")).toString();
    }
    // ---- Contacts, campaigns and customers
    void DistribuiContatos(const DataPacket &pClientes, const DataPacket &pcdsVenCliente,
                           const DataPacket &pVeiculos, const QString &psLcOrigem,
                           const QString &psLcChassi, const QString &pedtSelCampanha,
                           const QString &plstVendedorCampanha, const QString &psLcDescricao,
                           const QString &pDestino, const QString &pedtSelVendedorCampanha,
                           const QString &pedtDescricaoContatoGerado, int piLcTipoRevisaoServico,
                           int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato,
                           int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                           bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                           const QString &pDataInicialContato, int pTipoEncaminhamento,
                           int pPrioridadeEncaminhamento, const QString &ListaDepartamentos,
                           TDBXCallback *cbPfMensagem) override
    {
        // The three packets are const, so Pacote stores them in Recebidos and records their row
        // counts at indices 0 to 2, but none is written back and no Pacotes key is read. The other
        // 23 arguments follow in parameter order, ending with the callback address at index 25.
        Registra(QStringLiteral("DistribuiContatos"),
                 {Pacote("DistribuiContatos.pClientes", pClientes),
                  Pacote("DistribuiContatos.pcdsVenCliente", pcdsVenCliente),
                  Pacote("DistribuiContatos.pVeiculos", pVeiculos),
                  QVariant(psLcOrigem),
                  QVariant(psLcChassi),
                  QVariant(pedtSelCampanha),
                  QVariant(plstVendedorCampanha),
                  QVariant(psLcDescricao),
                  QVariant(pDestino),
                  QVariant(pedtSelVendedorCampanha),
                  QVariant(pedtDescricaoContatoGerado),
                  QVariant(piLcTipoRevisaoServico),
                  QVariant(piLcTipoContato),
                  QVariant(piLcSubTipoContato),
                  QVariant(piLcFormaContato),
                  QVariant(piLcOrigemTrafego),
                  QVariant(piLcAno),
                  QVariant(piLcMes),
                  QVariant(pCampanha),
                  QVariant(pckbVerificarContatoAberto),
                  QVariant(pckbEncaminharUltimoUsuario),
                  QVariant(pDataInicialContato),
                  QVariant(pTipoEncaminhamento),
                  QVariant(pPrioridadeEncaminhamento),
                  QVariant(ListaDepartamentos),
                  Endereco(cbPfMensagem)});
    }
    int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                             TDBXCallback *cbPfMensagem, const QString &Descricao,
                             const QString &Origem, int pTipoRevisaoServico, const QString &pChassi,
                             int pTipoContato, int pSubTipoContato, int Ano_Agenda, int Mes_Agenda,
                             int pFormaContato, int pOrigemTrafego, int pPeriodoRespostaQues,
                             const QString &pQuestionarioResp, const QString &pDataInicialContato,
                             int pContatoReparoPendente, int pEmpresaReparoPendente,
                             int pRevendaReparoPendente) override
    {
        // Twenty-two arguments are recorded in declared order, which puts the callback address at
        // index 5 rather than at the end. The contact number returned is Respostas as int.
        Registra(QStringLiteral("GravaContatoCampanha"), {QVariant(Empresa),
                                                          QVariant(Revenda),
                                                          QVariant(Cliente),
                                                          QVariant(Campanha),
                                                          QVariant(Vendedor),
                                                          Endereco(cbPfMensagem),
                                                          QVariant(Descricao),
                                                          QVariant(Origem),
                                                          QVariant(pTipoRevisaoServico),
                                                          QVariant(pChassi),
                                                          QVariant(pTipoContato),
                                                          QVariant(pSubTipoContato),
                                                          QVariant(Ano_Agenda),
                                                          QVariant(Mes_Agenda),
                                                          QVariant(pFormaContato),
                                                          QVariant(pOrigemTrafego),
                                                          QVariant(pPeriodoRespostaQues),
                                                          QVariant(pQuestionarioResp),
                                                          QVariant(pDataInicialContato),
                                                          QVariant(pContatoReparoPendente),
                                                          QVariant(pEmpresaReparoPendente),
                                                          QVariant(pRevendaReparoPendente)});
        return Respostas.value(QStringLiteral("GravaContatoCampanha")).toInt();
    }
    void GravaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente,
                              int Contato, int Usuario, const QString &Tipo, const QString &Banco,
                              const QString &TipoServicoOS, const QString &TipoVeiculo,
                              const QString &pChassi) override
    {
        // The connection is recorded as its address at index 0, and pChassi is last at index 10;
        // the call returns nothing.
        Registra(QStringLiteral("GravaContatoPosVenda"),
                 {Endereco(Conexao), QVariant(Empresa), QVariant(Revenda), QVariant(Cliente),
                  QVariant(Contato), QVariant(Usuario), QVariant(Tipo), QVariant(Banco),
                  QVariant(TipoServicoOS), QVariant(TipoVeiculo), QVariant(pChassi)});
    }
    void FechaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                              const QString &Banco, int TipoPesquisa) override
    {
        // Same connection-first layout as GravaContatoPosVenda, with TipoPesquisa last at index 5.
        Registra(QStringLiteral("FechaContatoPosVenda"),
                 {Endereco(Conexao), QVariant(Empresa), QVariant(Revenda), QVariant(Contato),
                  QVariant(Banco), QVariant(TipoPesquisa)});
    }
    void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD,
                                int Telefone, const QString &Origem) override
    {
        // DDD and Telefone are ints at indices 4 and 5, and Origem is last; nothing is returned.
        Registra(QStringLiteral("FechaContatoLigacaoTel"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Cliente), QVariant(Contato),
                  QVariant(DDD), QVariant(Telefone), QVariant(Origem)});
    }
    void AtualizaParametros(int &pClienteOSGarantiaFabrica, int &iDiasLembrar,
                            int &iDiasPreAgendado, int &iDiasToleranciaPre, int &iDiasToleranciaLem,
                            bool &pBuscarDados, QString &pDataLembrar, QString &pDataPreAgendado,
                            QString &pDataToleranciaPre, QString &pDataToleranciaLem,
                            TDBXCallback *cbPfMensagem) override
    {
        // Every parameter except the callback is an output, so indices 0 to 9 show what the caller
        // held before the call. Each of the ten may then be replaced from Saidas: the five ints
        // first, then pBuscarDados, then the four date strings.
        Registra(QStringLiteral("AtualizaParametros"),
                 {QVariant(pClienteOSGarantiaFabrica), QVariant(iDiasLembrar),
                  QVariant(iDiasPreAgendado), QVariant(iDiasToleranciaPre),
                  QVariant(iDiasToleranciaLem), QVariant(pBuscarDados), QVariant(pDataLembrar),
                  QVariant(pDataPreAgendado), QVariant(pDataToleranciaPre),
                  QVariant(pDataToleranciaLem), Endereco(cbPfMensagem)});
        Devolve("AtualizaParametros.pClienteOSGarantiaFabrica", pClienteOSGarantiaFabrica,
                [](const QVariant &v) { return v.toInt(); });
        Devolve("AtualizaParametros.iDiasLembrar", iDiasLembrar,
                [](const QVariant &v) { return v.toInt(); });
        Devolve("AtualizaParametros.iDiasPreAgendado", iDiasPreAgendado,
                [](const QVariant &v) { return v.toInt(); });
        Devolve("AtualizaParametros.iDiasToleranciaPre", iDiasToleranciaPre,
                [](const QVariant &v) { return v.toInt(); });
        Devolve("AtualizaParametros.iDiasToleranciaLem", iDiasToleranciaLem,
                [](const QVariant &v) { return v.toInt(); });
        Devolve("AtualizaParametros.pBuscarDados", pBuscarDados, &QVariant::toBool);
        Devolve("AtualizaParametros.pDataLembrar", pDataLembrar, &QVariant::toString);
        Devolve("AtualizaParametros.pDataPreAgendado", pDataPreAgendado, &QVariant::toString);
        Devolve("AtualizaParametros.pDataToleranciaPre", pDataToleranciaPre, &QVariant::toString);
        Devolve("AtualizaParametros.pDataToleranciaLem", pDataToleranciaLem, &QVariant::toString);
    }
    bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString &Tipo,
                                 QString &contatos, int Cliente) override
    {
        // contatos is written back from Saidas independently of the bool answer, so a test can
        // return false and still fill the contact list.
        Registra(QStringLiteral("PossuiAtendimentoAberto"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Vendedor), QVariant(Tipo),
                  QVariant(contatos), QVariant(Cliente)});
        Devolve("PossuiAtendimentoAberto.contatos", contatos, &QVariant::toString);
        return Respostas.value(QStringLiteral("PossuiAtendimentoAberto")).toBool();
    }
    int BuscaStatusLeads(int Status, const QString &DtaContato) override
    {
        // Records status and contact date; the lead status returned is Respostas as int.
        Registra(QStringLiteral("BuscaStatusLeads"), {QVariant(Status), QVariant(DtaContato)});
        return Respostas.value(QStringLiteral("BuscaStatusLeads")).toInt();
    }
    bool MostrarCampanhas() override
    {
        // No parameters; returns false unless Respostas sets the key to true.
        Registra(QStringLiteral("MostrarCampanhas"), {});
        return Respostas.value(QStringLiteral("MostrarCampanhas")).toBool();
    }
    bool UtilizaIntegracaoCentralTelefonica() override
    {
        // No parameters and an empty Argumentos; the answer comes only from Respostas.
        Registra(QStringLiteral("UtilizaIntegracaoCentralTelefonica"), {});
        return Respostas.value(QStringLiteral("UtilizaIntegracaoCentralTelefonica")).toBool();
    }
    QString Procura_Email(const QString &email_casa, const QString &email_trabalho,
                          int CodCli) override
    {
        // Records both addresses and the customer code. The string returned, empty if unset, is
        // taken from Respostas.
        Registra(QStringLiteral("Procura_Email"),
                 {QVariant(email_casa), QVariant(email_trabalho), QVariant(CodCli)});
        return Respostas.value(QStringLiteral("Procura_Email")).toString();
    }
    QString Procura_Telefones(const QString &ddd, const QString &telefone,
                              const QString &dddcelular, const QString &celular,
                              int CodCli) override
    {
        // All four phone parts are strings, recorded as given, followed by the customer code at
        // index 4.
        Registra(QStringLiteral("Procura_Telefones"),
                 {QVariant(ddd), QVariant(telefone), QVariant(dddcelular), QVariant(celular),
                  QVariant(CodCli)});
        return Respostas.value(QStringLiteral("Procura_Telefones")).toString();
    }
    QString BuscaNomeCliente(int Cliente) override
    {
        // The name returned comes from Respostas, not from the customer code.
        Registra(QStringLiteral("BuscaNomeCliente"), {QVariant(Cliente)});
        return Respostas.value(QStringLiteral("BuscaNomeCliente")).toString();
    }
    int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario) override
    {
        // Records three ints; the user code is Respostas as int.
        Registra(QStringLiteral("BuscaUsuarioResgate"),
                 {QVariant(iPfEmpresa), QVariant(iPfRevenda), QVariant(iPfUsuario)});
        return Respostas.value(QStringLiteral("BuscaUsuarioResgate")).toInt();
    }
    // ---- Users, approvals and internal messages
    void IntervaloMsgTimer(int pUsuario, bool &pAbreMensagem, bool &pAbreAutoriza,
                           bool &pAbreSolicita) override
    {
        // Three bool flags go in and come out. With no Saidas keys they keep the caller's values,
        // so a flag passed as false stays false.
        Registra(QStringLiteral("IntervaloMsgTimer"),
                 {QVariant(pUsuario), QVariant(pAbreMensagem), QVariant(pAbreAutoriza),
                  QVariant(pAbreSolicita)});
        Devolve("IntervaloMsgTimer.pAbreMensagem", pAbreMensagem, &QVariant::toBool);
        Devolve("IntervaloMsgTimer.pAbreAutoriza", pAbreAutoriza, &QVariant::toBool);
        Devolve("IntervaloMsgTimer.pAbreSolicita", pAbreSolicita, &QVariant::toBool);
    }
    bool ValidaSenhaUsuario(int PUsuario, const QString &PSenha) override
    {
        // The password text is stored in Chamadas as given. The answer is false unless Respostas
        // says otherwise, so a test of the accepted path must set it.
        Registra(QStringLiteral("ValidaSenhaUsuario"), {QVariant(PUsuario), QVariant(PSenha)});
        return Respostas.value(QStringLiteral("ValidaSenhaUsuario")).toBool();
    }
    void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString &pIP,
                          QString &pRamalUsuario, QString &pModalidade, QString &pTipoMarca,
                          int &pVendedorUsuario, int &pDepartamentoUsuario,
                          int &pMecanicoUsuario) override
    {
        // Four inputs, then six outputs: three strings at indices 4 to 6 and three ints at 7 to 9,
        // each replaced only from its own Saidas key.
        Registra(QStringLiteral("AtualizaVarLogin"),
                 {QVariant(pUsuario), QVariant(pEmpresa), QVariant(pRevenda), QVariant(pIP),
                  QVariant(pRamalUsuario), QVariant(pModalidade), QVariant(pTipoMarca),
                  QVariant(pVendedorUsuario), QVariant(pDepartamentoUsuario),
                  QVariant(pMecanicoUsuario)});
        Devolve("AtualizaVarLogin.pRamalUsuario", pRamalUsuario, &QVariant::toString);
        Devolve("AtualizaVarLogin.pModalidade", pModalidade, &QVariant::toString);
        Devolve("AtualizaVarLogin.pTipoMarca", pTipoMarca, &QVariant::toString);
        Devolve("AtualizaVarLogin.pVendedorUsuario", pVendedorUsuario,
                [](const QVariant &v) { return v.toInt(); });
        Devolve("AtualizaVarLogin.pDepartamentoUsuario", pDepartamentoUsuario,
                [](const QVariant &v) { return v.toInt(); });
        Devolve("AtualizaVarLogin.pMecanicoUsuario", pMecanicoUsuario,
                [](const QVariant &v) { return v.toInt(); });
    }
    int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int &Departamento) override
    {
        // Departamento is written back from Saidas before the seller code is read from Respostas;
        // the two come from separate maps and can be set independently.
        Registra(QStringLiteral("BuscaVendedorPorUsuario"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Usuario), QVariant(Departamento)});
        Devolve("BuscaVendedorPorUsuario.Departamento", Departamento,
                [](const QVariant &v) { return v.toInt(); });
        return Respostas.value(QStringLiteral("BuscaVendedorPorUsuario")).toInt();
    }
    int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor) override
    {
        // The reverse lookup of BuscaVendedorPorUsuario, with no outputs; the user code is
        // Respostas as int.
        Registra(QStringLiteral("BuscaUsuarioPorVendedor"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Vendedor)});
        return Respostas.value(QStringLiteral("BuscaUsuarioPorVendedor")).toInt();
    }
    int BuscaGerenteUsuario(int PUsuario) override
    {
        // Records one user; the manager code comes from Respostas.
        Registra(QStringLiteral("BuscaGerenteUsuario"), {QVariant(PUsuario)});
        return Respostas.value(QStringLiteral("BuscaGerenteUsuario")).toInt();
    }
    int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int &Aprovacao,
                               int Condicao, double Valor_aprovacao) override
    {
        // Aprovacao is in-out at index 4, between Funcao and Condicao. The situation code returned
        // is separate and comes from Respostas.
        Registra(QStringLiteral("BuscaSituacaoAprovacao"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Contato), QVariant(Funcao),
                  QVariant(Aprovacao), QVariant(Condicao), QVariant(Valor_aprovacao)});
        Devolve("BuscaSituacaoAprovacao.Aprovacao", Aprovacao,
                [](const QVariant &v) { return v.toInt(); });
        return Respostas.value(QStringLiteral("BuscaSituacaoAprovacao")).toInt();
    }
    bool PermiteAlterarPorTipoDocumento(const QString &sPfTipoDocumento,
                                        const QString &sPfPagarReceber, bool bPfBotaoHabilitado,
                                        bool bPfManutencaoTitulo, bool bPfManutencaoOutra,
                                        int iPfUsuario, bool &bPfExistemFuncoesComplementares,
                                        QString &sPfMsge) override
    {
        // The bool output sits at index 6 and the message at 7. Both may be set from Saidas while
        // the permission result stays false, so a test can check how a denial message is shown.
        Registra(QStringLiteral("PermiteAlterarPorTipoDocumento"),
                 {QVariant(sPfTipoDocumento), QVariant(sPfPagarReceber),
                  QVariant(bPfBotaoHabilitado), QVariant(bPfManutencaoTitulo),
                  QVariant(bPfManutencaoOutra), QVariant(iPfUsuario),
                  QVariant(bPfExistemFuncoesComplementares), QVariant(sPfMsge)});
        Devolve("PermiteAlterarPorTipoDocumento.bPfExistemFuncoesComplementares",
                bPfExistemFuncoesComplementares, &QVariant::toBool);
        Devolve("PermiteAlterarPorTipoDocumento.sPfMsge", sPfMsge, &QVariant::toString);
        return Respostas.value(QStringLiteral("PermiteAlterarPorTipoDocumento")).toBool();
    }
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                       const QString &Mensagem) override
    {
        // Records sender, recipient, subject and text; no message is stored anywhere else.
        Registra(QStringLiteral("GravaMensagem"),
                 {QVariant(UsuarioOrigem), QVariant(UsuarioDestino), QVariant(Assunto),
                  QVariant(Mensagem)});
    }
    // ---- Workshop parts and dual-taxation balances
    bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                             int Nro_Lancamento, int Nro_OS, TDBXCallback *cbPfMensagem) override
    {
        // Six ints, then the callback address at index 6. The bool result is false unless
        // Respostas sets it.
        Registra(QStringLiteral("GravaPecaPendenteOS"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Contato),
                  QVariant(Nro_Solicitacao), QVariant(Nro_Lancamento), QVariant(Nro_OS),
                  Endereco(cbPfMensagem)});
        return Respostas.value(QStringLiteral("GravaPecaPendenteOS")).toBool();
    }
    bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento,
                       double Quantidade) override
    {
        // Quantidade is a double at index 5, so a fractional quantity such as 1.5 is recorded
        // exactly as passed.
        Registra(QStringLiteral("DevolveItemOS"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Contato), QVariant(NroSolicitacao),
                  QVariant(NroLancamento), QVariant(Quantidade)});
        return Respostas.value(QStringLiteral("DevolveItemOS")).toBool();
    }
    bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                        int NroLancamento) override
    {
        // Same first five arguments as DevolveItemOS without the quantity; the bool answer comes
        // from Respostas.
        Registra(QStringLiteral("ExclusaoItemOS"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Contato), QVariant(NroSolicitacao),
                  QVariant(NroLancamento)});
        return Respostas.value(QStringLiteral("ExclusaoItemOS")).toBool();
    }
    void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                 const QString &SerieNotaFiscal,
                                                 const QString &TipoTransacao, int Contador,
                                                 int ItemEstoque, int OrdemItemNf,
                                                 double quantidadeUtilizada) override
    {
        // Nine arguments with the quantity used last at index 8; no balance is changed, the call
        // is only recorded.
        Registra(QStringLiteral("SubtraiQuantidadePecPecaDuasTributacoes"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(NumeroNotaFiscal),
                  QVariant(SerieNotaFiscal), QVariant(TipoTransacao), QVariant(Contador),
                  QVariant(ItemEstoque), QVariant(OrdemItemNf), QVariant(quantidadeUtilizada)});
    }
    void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                              const QString &SerieNotaFiscal,
                                              const QString &TipoTransacao, int Contador,
                                              int ItemEstoque, int OrdemItemNf,
                                              double quantidadeDevolvida) override
    {
        // Takes the same nine arguments as SubtraiQuantidadePecPecaDuasTributacoes, so only
        // Operacao tells them apart in Chamadas; here the last value is the quantity returned.
        Registra(QStringLiteral("SomaQuantidadePecPecaDuasTributacoes"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(NumeroNotaFiscal),
                  QVariant(SerieNotaFiscal), QVariant(TipoTransacao), QVariant(Contador),
                  QVariant(ItemEstoque), QVariant(OrdemItemNf), QVariant(quantidadeDevolvida)});
    }
    bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato,
                                              int NroOrcamento, int NroSolicitacao,
                                              int NroLancamento, int ItemEstoque,
                                              const QString &TipoOperacao) override
    {
        // TipoOperacao is the string at the last index, 7. The bool answer comes from Respostas
        // regardless of it.
        Registra(QStringLiteral("Orcamento_OperacoesNaPecPecaDuasTrib"),
                 {QVariant(Empresa), QVariant(Revenda), QVariant(Contato), QVariant(NroOrcamento),
                  QVariant(NroSolicitacao), QVariant(NroLancamento), QVariant(ItemEstoque),
                  QVariant(TipoOperacao)});
        return Respostas.value(QStringLiteral("Orcamento_OperacoesNaPecPecaDuasTrib")).toBool();
    }
    bool VeiculoPossuiOSInternaAberta(const QString &psTipoTransacao, const QString &psChassi,
                                      QString &sPfMsge) override
    {
        // sPfMsge is in-out at index 2 and is written back before the bool result is read.
        Registra(QStringLiteral("VeiculoPossuiOSInternaAberta"),
                 {QVariant(psTipoTransacao), QVariant(psChassi), QVariant(sPfMsge)});
        Devolve("VeiculoPossuiOSInternaAberta.sPfMsge", sPfMsge, &QVariant::toString);
        return Respostas.value(QStringLiteral("VeiculoPossuiOSInternaAberta")).toBool();
    }
    bool EncerrarOSPorSolicitacaoScania() override
    {
        // No parameters; the answer comes only from Respostas.
        Registra(QStringLiteral("EncerrarOSPorSolicitacaoScania"), {});
        return Respostas.value(QStringLiteral("EncerrarOSPorSolicitacaoScania")).toBool();
    }
    // ---- Web API log, SQL trace and e-mail
    void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao,
                          int PSeveridade, const QString &PDescricao) override
    {
        // Recorded at the moment of the call and nothing runs in the background, so a test can
        // check Chamadas right after the code under test returns.
        Registra(QStringLiteral("GravaSisLogAsync"),
                 {QVariant(PEmpresa), QVariant(PRevenda), QVariant(PUsuario), QVariant(PProcesso),
                  QVariant(POperacao), QVariant(PSeveridade), QVariant(PDescricao)});
    }
    void RegistraMonitor(const QString &sPfRegistro) override
    {
        // Records the single text argument.
        Registra(QStringLiteral("RegistraMonitor"), {QVariant(sPfRegistro)});
    }
    bool MonitorAtivo() const override
    {
        // The only const override, which is why Registra is const. It still appends to Chamadas
        // and can still throw through Falhas.
        Registra(QStringLiteral("MonitorAtivo"), {});
        return Respostas.value(QStringLiteral("MonitorAtivo")).toBool();
    }
    void EnviaEmail(const QString &pAssunto, const QString &pMensagem, const QString &pDestinatario,
                    const QString &pAnexo, const QString &pEmailResposta,
                    const QString &pEmailCopia, const QString &pNomeConsultor) override
    {
        // Nothing is sent: the seven strings are only recorded, in parameter order.
        Registra(QStringLiteral("EnviaEmail"),
                 {QVariant(pAssunto), QVariant(pMensagem), QVariant(pDestinatario),
                  QVariant(pAnexo), QVariant(pEmailResposta), QVariant(pEmailCopia),
                  QVariant(pNomeConsultor)});
    }
    QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString &pConteudo) override
    {
        // pConteudo is recorded but not used to build the result. The text returned is whatever
        // Respostas holds, empty if unset.
        Registra(QStringLiteral("RetornaLogoCorpoEmail"),
                 {QVariant(pEmpresa), QVariant(pRevenda), QVariant(pConteudo)});
        return Respostas.value(QStringLiteral("RetornaLogoCorpoEmail")).toString();
    }

private:
    // The call is appended first, so it is in Chamadas even if AoChamar or the Falhas check
    // throws. AoChamar runs before the override reads Respostas or Saidas, so it can change the
    // answer of the call in progress, for example setting Respostas["DiasUteisB"] to 3.0 only from
    // the second call on. Because Falhas is checked after it, the hook can also add or remove a
    // failure for the same call.
    void Registra(const QString &operacao, const QVariantList &argumentos) const
    {
        // Casting away const lets the const MonitorAtivo override record too. Writing through the
        // result is defined only while the recorder object itself is not a const object.
        auto *eu = const_cast<TOperacoesGeraisGravador *>(this);
        // The name and the already built list are stored by value, so later changes to the
        // caller's variables do not alter the record.
        eu->Chamadas.push_back({operacao, argumentos});
        // Invoking an empty std::function throws std::bad_function_call, so an unset hook is
        // skipped.
        if (AoChamar)
            AoChamar(operacao);
        // Throwing here skips write-backs and the return value. A packet handed to Pacote is
        // already in Recebidos by then.
        if (Falhas.contains(operacao))
            throw rtl::Exception(Falhas.value(operacao));
    }
    // Called while the argument list is built, so it runs before Registra. It stores the packet
    // under chave, replacing any earlier one, and returns the row count that Argumentos records; a
    // three-row packet records 3.
    QVariant Pacote(const char *chave, const DataPacket &pacote)
    {
        Recebidos.insert(QLatin1String(chave), pacote);
        return pacote.RecordCount();
    }
    // Replaces the caller's packet only when Pacotes holds the exact key; without one the argument
    // stays as passed, even if it was empty.
    void DevolvePacote(const char *chave, DataPacket &pacote)
    {
        // contains is checked first because QMap::value would otherwise return a
        // default-constructed DataPacket and wipe the caller's packet.
        if (Pacotes.contains(QLatin1String(chave)))
            pacote = Pacotes.value(QLatin1String(chave));
    }
    // Generic over the output type T and the converter F. std::invoke lets F be a parameterless
    // QVariant member such as &QVariant::toString or a lambda, and the converter's result must be
    // assignable to T.
    template <class T, class F> void Devolve(const char *chave, T &valor, F converte)
    {
        // Without this check an absent key would assign the converted invalid QVariant and turn
        // every unset output into 0, false or an empty string. With it, the caller's value
        // survives: an int passed as 7 stays 7.
        if (Saidas.contains(QLatin1String(chave)))
            valor = std::invoke(converte, Saidas.value(QLatin1String(chave)));
    }
};
