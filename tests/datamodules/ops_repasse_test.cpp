// The general module's wrappers of the general server operations, against a
// recording double: what reaches each operation (order, conversions, defaults,
// callbacks) and what comes back; and, without the double, the refusal of the
// operations whose business routine is not written yet.
#include "gen_fixture.h"
#include "ops_gravador.h"

#include "datamodules/udmGeralCallback.h"
#include "platform/companion/Skins.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/DateTime.h"
#include "server/IOperacoesGeraisServer.h"
#include "support/TextoUtf8.h"

#include <functional>

namespace {

using rtl::EncodeDate;
using rtl::EncodeDateTime;

// Expected texts use kDia as a day-only string and kMomento as a day-and-time string. Cases that
// send either value can be checked by text.
const rtl::TDateTime kDia = EncodeDate(2024, 1, 15);
const rtl::TDateTime kMomento = EncodeDateTime(2024, 1, 15, 10, 30, 0, 0);

class OpsRepasse : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        ASSERT_TRUE(Inicia());
        geral->InstalaOperacoesGerais(&gravador);
    }

    // Pointers are compared as addresses, matching how the double records connection and callback
    // arguments.
    QVariant Conexao() const { return Endereco(conexao->SQLConnection); }
    QVariant Geral() const { return Endereco(CallbackMensagemGeral.get()); }
    QVariant Brevik() const { return Endereco(CallbackMensagemBrevik.get()); }

    TOperacoesGeraisGravador gravador;
};

// One wrapper call: the operation it must reach, the arguments as they must
// arrive, and the answer the double gives (none for operations without a
// result), which the wrapper must hand back unchanged.
struct TCasoRepasse
{
    const char *nome;
    QString operacao;
    QVariantList argumentos;
    QVariant resposta;
    std::function<QVariant(TdmGeral &)> chama;
};

TEST_F(OpsRepasse, EachWrapperReachesItsOperationInOrderAndAnswersUnchanged)
{
    // The dropped callback must be rebuilt by CreateCallback. The assertion stops the cases that
    // expect either address if one is missing.
    CallbackMensagemBrevik.reset();
    CreateCallback();
    ASSERT_TRUE(CallbackMensagemGeral && CallbackMensagemBrevik);
    // Wrappers that default to the processing date, such as ItemEmPromocao without a date, must
    // send kDia's day-only text.
    aplicacao.SetDataProcessamento(kDia);
    // Empty packets given to DistribuiContatos are expected to arrive as 0, the first three
    // arguments of both cases.
    const DataPacket vazio;

    // The short Desconto_Individual overload must insert 0.0 for the value and 0 for the policy.
    // MovimentaItem must prepend the shared connection and default the transaction flag to true.
    // Both DiasUteis month forms must append the Brevik callback. Each case's operation name picks
    // the overload reached, for example DiasUteisA, B or C.
    const std::vector<TCasoRepasse> casos = {
        // Parts pricing: overload defaults and the processing date.
        {"Desconto_Individual sem valor e política", T("Desconto_Individual"),
         {10, 12.5, 0.0, true, 77, 0, T("B")}, 8,
         [](TdmGeral &g) { return g.Desconto_Individual(10, 12.5, true, 77, T("B")); }},
        {"Desconto_Individual completo", T("Desconto_Individual"),
         {10, 12.5, 99.9, false, 77, 3, T("P")}, 0,
         [](TdmGeral &g) { return g.Desconto_Individual(10, 12.5, 99.9, false, 77, 3, T("P")); }},
        {"MovimentaItem de seis argumentos", T("MovimentaItem"),
         {Conexao(), 1, 2, 55, T("DISPONIVEL"), T("BALCAO"), 0.0, true}, 3.5,
         [](TdmGeral &g) { return g.MovimentaItem(1, 2, 55, T("DISPONIVEL"), T("BALCAO"), 0); }},
        {"MovimentaItem sem transação", T("MovimentaItem"),
         {Conexao(), 1, 2, 55, T("DISPONIVEL"), T("OFICINA"), 2.0, false}, -1.0,
         [](TdmGeral &g) { return g.MovimentaItem(1, 2, 55, T("DISPONIVEL"), T("OFICINA"), 2, false); }},
        {"ItemEmPromocao na data de processamento", T("ItemEmPromocao"),
         {1, 2, 55, 0.0, T("15/01/2024")}, 42,
         [](TdmGeral &g) { return g.ItemEmPromocao(1, 2, 55); }},
        {"ItemEmPromocao datado", T("ItemEmPromocao"),
         {1, 2, 55, 0.0, T("15/01/2024 10:30:00")}, 7,
         [](TdmGeral &g) {
             // preco starts at 0 and is sent as 0.0. With kMomento the date goes out with its
             // time.
             double preco = 0;
             return g.ItemEmPromocao(1, 2, 55, preco, kMomento);
         }},
        {"LancaEncerramentoItem", T("LancaEncerramentoItem"),
         {1, 2, 55, T("15/01/2024"), true}, true,
         [](TdmGeral &g) { return g.LancaEncerramentoItem(1, 2, 55, kDia, true); }},
        {"CalculaCustoFidelidade", T("CalculaCustoFidelidade"), {1, 2, 55, 3.5, true}, 123.45,
         [](TdmGeral &g) { return g.CalculaCustoFidelidade(1, 2, 55, 3.5, true); }},
        {"BuscaUltimaNotaCompra (a data como data)", T("BuscaUltimaNotaCompra"),
         {1, 2, T("P-1"), T("P"), kMomento}, {},
         [](TdmGeral &g) {
             // No result: the lambda returns an invalid QVariant, so the loop compares only the
             // arguments.
             g.BuscaUltimaNotaCompra(1, 2, T("P-1"), T("P"), kMomento);
             return QVariant();
         }},
        // Incoming invoices and taxes.
        {"RetornaCFO (tipo do item como texto)", T("RetornaCFO"),
         {1, 2, T("SP"), T("V"), 300, 10, T("P"), T("N"), T("8708"), 1, 2.0}, 5405,
         [](TdmGeral &g) {
             // The item type is passed as a character and must arrive as the one-letter string
             // "P". The 2 must arrive as 2.0.
             return g.RetornaCFO(1, 2, T("SP"), T("V"), 300, 10, QLatin1Char('P'), T("N"), T("8708"), 1, 2);
         }},
        {"RetornaCodTributacao com benefício", T("RetornaCodTributacaoBenef"),
         {1, 2, T("V"), 10, T("SP0001"), 300, T("8708"), 1}, 20,
         [](TdmGeral &g) {
             // A QString variable selects the benefit overload, which reaches
             // RetornaCodTributacaoBenef with the code right after the 10.
             QString beneficio = T("SP0001");
             return g.RetornaCodTributacao(1, 2, T("V"), 10, beneficio, 300, T("8708"), 1);
         }},
        {"RetornaCodTributacao sem benefício", T("RetornaCodTributacao"),
         {1, 2, T("V"), 10, 300, T("8708"), 1}, 21,
         [](TdmGeral &g) { return g.RetornaCodTributacao(1, 2, T("V"), 10, 300, T("8708"), 1); }},
        {"RetornaCodigoCST", T("RetornaCodigoCST"), {1, 10}, T("060"),
         [](TdmGeral &g) { return g.RetornaCodigoCST(1, 10); }},
        {"UtilizaNovaRefCTCFOP", T("UtilizaNovaRefCTCFOP"), {}, false,
         [](TdmGeral &g) { return g.UtilizaNovaRefCTCFOP(); }},
        // Customer credit: the processing date as text.
        {"VerificaCreditoCliente A", T("VerificaCreditoClienteA"),
         {1, 2, 900, 1, 33, 300, 0, T("O"), T("15/01/2024"), T("INTERBASE"), T("3")}, 2,
         [](TdmGeral &g) {
             return g.VerificaCreditoCliente(1, 2, 900, 1, 33, 300, 0, T("O"), kDia, T("INTERBASE"), T("3"));
         }},
        {"VerificaCreditoCliente B", T("VerificaCreditoClienteB"),
         {1, 2, 900, 1, 33, 300, 0, T("O"), T("15/01/2024 10:30:00"), T("INTERBASE"), 1.5, 2.5, T("3"),
          true},
         0,
         [](TdmGeral &g) {
             // The two amounts are passed by reference and go out with their current values, 1.5
             // and 2.5.
             double prazo = 1.5, vencido = 2.5;
             return g.VerificaCreditoCliente(1, 2, 900, 1, 33, 300, 0, T("O"), kMomento, T("INTERBASE"),
                                             prazo, vencido, T("3"), true);
         }},
        // Business days: the month's count with the utility unit's callback.
        {"DiasUteis do mês", T("DiasUteisA"), {1, 2024, Brevik()}, 21.5,
         [](TdmGeral &g) { return g.DiasUteis(1, 2024); }},
        {"DiasUteisEmpRev", T("DiasUteisEmpRev"), {3, 4, 2, 2024, Brevik()}, 20.0,
         [](TdmGeral &g) { return g.DiasUteisEmpRev(3, 4, 2, 2024); }},
        {"DiasUteis do período", T("DiasUteisB"), {T("15/01/2024"), T("15/01/2024 10:30:00")}, 1.0,
         [](TdmGeral &g) { return g.DiasUteis(kDia, kMomento); }},
        {"DiasUteis de um dia", T("DiasUteisC"), {T("15/01/2024")}, 0.5,
         [](TdmGeral &g) { return g.DiasUteis(kDia); }},
        {"NroFeriados", T("NroFeriados"), {T("15/01/2024"), T("15/01/2024")}, 1,
         [](TdmGeral &g) { return g.NroFeriados(kDia, kDia); }},
        // Contacts: the general callback right after the salesperson.
        {"GravaContatoCampanha", T("GravaContatoCampanha"),
         {1, 2, 300, 8, 15, Geral(), T("Revisão"), T("C"), 4, T("9BW"), 1, 2, 2024, 1, 3, 4, 30, T("R"),
          T("15/01/2024"), 5, 6, 7},
         901,
         [](TdmGeral &g) {
             // The caller passes no callback. The general one must be inserted sixth, right after
             // the salesperson 15.
             return g.GravaContatoCampanha(1, 2, 300, 8, 15, T("Revisão"), T("C"), 4, T("9BW"), 1, 2, 2024,
                                           1, 3, 4, 30, T("R"), T("15/01/2024"), 5, 6, 7);
         }},
        {"GravaContatoPosVenda na conexão compartilhada", T("GravaContatoPosVenda"),
         {Conexao(), 1, 2, 300, 900, 5, T("O"), T("INTERBASE"), T("R"), T("N"), T("9BW")}, {},
         [](TdmGeral &g) {
             // Prepends the shared connection, like FechaContatoPosVenda below.
             g.GravaContatoPosVenda(1, 2, 300, 900, 5, T("O"), T("INTERBASE"), T("R"), T("N"), T("9BW"));
             return QVariant();
         }},
        {"FechaContatoPosVenda na conexão compartilhada", T("FechaContatoPosVenda"),
         {Conexao(), 1, 2, 900, T("INTERBASE"), 3}, {},
         [](TdmGeral &g) {
             g.FechaContatoPosVenda(1, 2, 900, T("INTERBASE"), 3);
             return QVariant();
         }},
        {"DistribuiContatos sem data inicial", T("DistribuiContatos"),
         {0, 0, 0, T("O"), T("9BW"), T("8"), T("15;16"), T("D"), T("V"), T("15"), T("G"), 1, 2, 3, 4, 5,
          2024, 1, 8, true, false, T(""), 2, 1, T("1,2"), Geral()},
         {},
         [&](TdmGeral &g) {
             // A start date of 0 goes out as an empty string. Ambos arrives as 2 and
             // VendedorCadastroCliente as 1. The general callback goes last.
             g.DistribuiContatos(vazio, vazio, vazio, T("O"), T("9BW"), T("8"), T("15;16"), T("D"), T("V"),
                                 T("15"), T("G"), 1, 2, 3, 4, 5, 2024, 1, 8, true, false, 0,
                                 TTipoEncaminhamento::Ambos,
                                 TPrioridadeEncaminhamento::VendedorCadastroCliente, T("1,2"));
             return QVariant();
         }},
        {"DistribuiContatos com data (só o dia)", T("DistribuiContatos"),
         {0, 0, 0, T(""), T(""), T(""), T(""), T(""), T(""), T(""), T(""), 0, 0, 0, 0, 0, 0, 0, 0, false,
          true, T("15/01/2024"), 0, 0, T(""), Geral()},
         {},
         [&](TdmGeral &g) {
             // With a date set, kMomento is sent as the day only. Operador and UltimoUsuario both
             // arrive as 0, and the empty texts as "".
             g.DistribuiContatos(vazio, vazio, vazio, {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0, 0,
                                 false, true, kMomento, TTipoEncaminhamento::Operador,
                                 TPrioridadeEncaminhamento::UltimoUsuario, {});
             return QVariant();
         }},
        {"BuscaStatusLeads", T("BuscaStatusLeads"), {1, T("15/01/2024 10:30:00")}, 3,
         [](TdmGeral &g) { return g.BuscaStatusLeads(1, kMomento); }},
        {"BuscaNomeCliente", T("BuscaNomeCliente"), {300}, T("José da Silva"),
         [](TdmGeral &g) { return g.BuscaNomeCliente(300); }},
        // Users and approvals.
        {"BuscaSituacaoAprovacao", T("BuscaSituacaoAprovacao"), {1, 2, 900, 368, 0, -1, 10.0}, 3,
         [](TdmGeral &g) {
             // The approval out value is sent as its current 0, and the 10 arrives as 10.0.
             int aprovacao = 0;
             return g.BuscaSituacaoAprovacao(1, 2, 900, 368, aprovacao, -1, 10);
         }},
        {"ValidaSenhaUsuario", T("ValidaSenhaUsuario"), {5, T("segredo")}, true,
         [](TdmGeral &g) { return g.ValidaSenhaUsuario(5, T("segredo")); }},
        // Workshop parts: the general callback last.
        {"GravaPecaPendenteOS", T("GravaPecaPendenteOS"), {1, 2, 900, 4, 5, 33, Geral()}, true,
         [](TdmGeral &g) { return g.GravaPecaPendenteOS(1, 2, 900, 4, 5, 33); }},
        {"SomaQuantidadePecPecaDuasTributacoes", T("SomaQuantidadePecPecaDuasTributacoes"),
         {1, 2, 123, T("1"), T("V"), 9, 55, 1, 2.0}, {},
         [](TdmGeral &g) {
             g.SomaQuantidadePecPecaDuasTributacoes(1, 2, 123, T("1"), T("V"), 9, 55, 1, 2);
             return QVariant();
         }},
        // Web log, trace and e-mail.
        {"GravaSisLogAsync", T("GravaSisLogAsync"), {1, 2, 5, 10, 20, 3, T("texto")}, {},
         [](TdmGeral &g) {
             g.GravaSisLogAsync(1, 2, 5, 10, 20, 3, T("texto"));
             return QVariant();
         }},
        {"MonitorAtivo", T("MonitorAtivo"), {}, true, [](TdmGeral &g) { return g.MonitorAtivo(); }},
        {"RetornaLogoCorpoEmail", T("RetornaLogoCorpoEmail"), {1, 2, T("<p>Oi</p>")}, T("<html/>"),
         [](TdmGeral &g) { return g.RetornaLogoCorpoEmail(1, 2, T("<p>Oi</p>")); }},
    };

    // Chamadas is cleared per case. Respostas is overwritten per operation, so cases sharing an
    // operation each get their own answer.
    for (const TCasoRepasse &c : casos) {
        SCOPED_TRACE(c.nome);
        gravador.Chamadas.clear();
        gravador.Respostas.insert(c.operacao, c.resposta);
        const QVariant resultado = c.chama(*geral);
        ASSERT_EQ(gravador.Chamadas.size(), 1u);
        EXPECT_EQ(gravador.Ultima().Operacao, c.operacao);
        EXPECT_EQ(gravador.Ultima().Argumentos, c.argumentos);
        // Cases without a result carry an invalid QVariant, so only the arguments are checked for
        // them.
        if (c.resposta.isValid()) {
            EXPECT_EQ(resultado, c.resposta);
        }
    }
    // No wrapper may show a box on success.
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(OpsRepasse, ByReferenceArgumentsComeBackFromTheOperation)
{
    gravador.Saidas.insert(T("ItemEmPromocao.PrecoPromocao"), 19.9);
    double preco = 0;
    // The comma expression sets the answer to 4 before the call. The out price must come from
    // Saidas, not from the result.
    EXPECT_EQ((gravador.Respostas[T("ItemEmPromocao")] = 4, geral->ItemEmPromocao(1, 2, 55, preco)), 4);
    EXPECT_DOUBLE_EQ(preco, 19.9);

    gravador.Saidas.insert(T("RetornaIndPresEConsFinal.PIndPres"), 9);
    gravador.Saidas.insert(T("RetornaIndPresEConsFinal.PConsFinal"), T("S"));
    gravador.Saidas.insert(T("RetornaIndPresEConsFinal.PEhZonaFrancaManaus"), true);
    int indPres = 0;
    QString consFinal;
    bool manaus = false;
    // All three outs are filled from keys named after the operation's parameters.
    geral->RetornaIndPresEConsFinal(1, 2, 900, indPres, consFinal, T("AM"), manaus);
    EXPECT_EQ(indPres, 9);
    EXPECT_EQ(consFinal, T("S"));
    EXPECT_TRUE(manaus);

    gravador.Saidas.insert(T("VerificaCreditoClienteB.dPfTotPrazo"), 1000.5);
    gravador.Saidas.insert(T("VerificaCreditoClienteB.dPfTotVencido"), 20.25);
    double prazo = 0, vencido = 0;
    // The B variant is chosen here by the two by-reference amounts, so its out keys are
    // VerificaCreditoClienteB.*.
    geral->VerificaCreditoCliente(1, 2, 900, 1, 33, 300, 0, T("O"), kDia, T("INTERBASE"), prazo, vencido,
                                  T(""), false);
    EXPECT_DOUBLE_EQ(prazo, 1000.5);
    EXPECT_DOUBLE_EQ(vencido, 20.25);
}

TEST_F(OpsRepasse, AtualizaParametrosSendsTheDatesAsTextAndParsesWhatComesBack)
{
    gravador.Saidas.insert(T("AtualizaParametros.pClienteOSGarantiaFabrica"), 4500);
    gravador.Saidas.insert(T("AtualizaParametros.iDiasLembrar"), 3);
    gravador.Saidas.insert(T("AtualizaParametros.pBuscarDados"), false);
    gravador.Saidas.insert(T("AtualizaParametros.pDataLembrar"), T("18/01/2024 10:30:00"));
    gravador.Saidas.insert(T("AtualizaParametros.pDataPreAgendado"), T("19/01/2024"));
    // Every reference goes out with its current value. Only outs present in Saidas are expected to
    // change: cliente, lembrar, buscar and the first two dates.
    int cliente = 0, lembrar = 1, preAgendado = 2, toleranciaPre = 3, toleranciaLem = 4;
    bool buscar = true;
    // The leap day checks day/month formatting. dTolLem, 0, must go out as the zero date's text
    // and come back still 0.
    rtl::TDateTime dLembrar = kMomento, dPre = kDia, dTolPre = EncodeDate(2024, 2, 29), dTolLem = 0;

    geral->AtualizaParametros(cliente, lembrar, preAgendado, toleranciaPre, toleranciaLem, buscar, dLembrar,
                              dPre, dTolPre, dTolLem);

    EXPECT_EQ(gravador.Ultima().Argumentos,
              (QVariantList{0, 1, 2, 3, 4, true, T("15/01/2024 10:30:00"), T("15/01/2024"), T("29/02/2024"),
                            T("30/12/1899"), Endereco(CallbackMensagemGeral.get())}));
    EXPECT_EQ(cliente, 4500);
    EXPECT_EQ(lembrar, 3);
    EXPECT_FALSE(buscar);
    EXPECT_EQ(dLembrar, EncodeDateTime(2024, 1, 18, 10, 30, 0, 0));
    EXPECT_EQ(dPre, EncodeDate(2024, 1, 19));
    EXPECT_EQ(dTolPre, EncodeDate(2024, 2, 29));
    EXPECT_EQ(dTolLem, 0.0);
}

TEST_F(OpsRepasse, CalculaDataValidadeParsesTheTextResult)
{
    // The text result must be parsed back into a date with no time part.
    gravador.Respostas.insert(T("CalculaDataValidade"), T("22/01/2024"));
    EXPECT_EQ(geral->CalculaDataValidade(1, 2, 7, kMomento), EncodeDate(2024, 1, 22));
    EXPECT_EQ(gravador.Ultima().Argumentos, (QVariantList{1, 2, 7, T("15/01/2024 10:30:00")}));
}

// The dataset is expected under the parameter name pDatset as spelled. The double hands back the
// two month rows built here.
TEST_F(OpsRepasse, ValorTitulosAbertoMensalHandsBackAnOpenDatasetOfTheModule)
{
    TClientDataSet modelo;
    modelo.FieldDefs().Add(QStringLiteral("MES"), ftString, 7);
    modelo.FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
    modelo.FieldDefs().Add(QStringLiteral("SALDO"), ftFloat);
    modelo.CreateDataSet();
    modelo.AppendRecord({T("01/2024"), 1500.0, 500.0});
    modelo.AppendRecord({T("02/2024"), 300.0, 200.0});
    gravador.Pacotes.insert(T("ValorTitulosAbertoMensal.pDatset"), modelo.Data());
    gravador.Respostas.insert(T("ValorTitulosAbertoMensal"), true);

    // Passed in as null. The wrapper must create an open dataset owned by the module and fill it
    // from the packet.
    TClientDataSet *titulos = nullptr;
    EXPECT_TRUE(geral->ValorTitulosAbertoMensal(titulos, 300, 0));

    ASSERT_NE(titulos, nullptr);
    EXPECT_EQ(titulos->parent(), geral.get());
    EXPECT_TRUE(titulos->Active());
    ASSERT_EQ(titulos->RecordCount(), 2);
    titulos->Last();
    EXPECT_EQ(titulos->FieldByName(T("MES"))->AsString(), T("02/2024"));
    EXPECT_EQ(titulos->FieldByName(T("SALDO"))->AsFloat(), 200.0);
    // The dataset argument leads as 0, and nothing was sent in under pDatset.
    EXPECT_EQ(gravador.Ultima().Argumentos, (QVariantList{0, 300, 0}));
    EXPECT_TRUE(gravador.Recebidos.value(T("ValorTitulosAbertoMensal.pDatset")).IsNull());
}

TEST_F(OpsRepasse, AtualizaVarLoginAppliesTheSkinAfterTheOperation)
{
    TSkinsFalso skins;
    skins.Linhas = {T("Grafite=GRAFITE")};
    // Fake skins installed before the call. No skin list exists until AtualizaVarLogin runs.
    InstalaSkins(&skins);
    ASSERT_EQ(geral->RetornaListaSkins(), nullptr);
    bool skinAntes = true;
    // The hook runs inside the operation, so skinAntes records whether the skin list already
    // existed at that moment. It must not.
    gravador.AoChamar = [&](const QString &) { skinAntes = geral->RetornaListaSkins() != nullptr; };
    gravador.Saidas.insert(T("AtualizaVarLogin.pRamalUsuario"), T("2040"));
    gravador.Saidas.insert(T("AtualizaVarLogin.pVendedorUsuario"), 15);
    QString ramal, modalidade, tipoMarca;
    int vendedor = 0, departamento = 0, mecanico = 0;

    geral->AtualizaVarLogin(5, 1, 2, T("10.0.0.7"), ramal, modalidade, tipoMarca, vendedor, departamento,
                            mecanico);
    // Uninstalled at once so the fake does not leak into later tests.
    InstalaSkins(nullptr);

    EXPECT_FALSE(skinAntes);
    EXPECT_NE(geral->RetornaListaSkins(), nullptr);
    EXPECT_EQ(gravador.Ultima().Argumentos,
              (QVariantList{5, 1, 2, T("10.0.0.7"), T(""), T(""), T(""), 0, 0, 0}));
    EXPECT_EQ(ramal, T("2040"));
    EXPECT_EQ(vendedor, 15);
}

TEST_F(OpsRepasse, AnOperationThatFailsReachesTheCaller)
{
    // The double's error must propagate to the caller as an exception carrying its text, not be
    // turned into a box.
    gravador.Falhas.insert(T("BuscaGerenteUsuario"), T("falhou"));
    try {
        geral->BuscaGerenteUsuario(5);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception &e) {
        EXPECT_EQ(MensagemExcecao(e), T("falhou"));
    }
}

// An implementation of the operations that leaves one out refuses it with
// its name; without the double the module's own twin answers them all.
TEST_F(GenInicio, OperationsLeftOutRefuseWithTheirNameAndTheModuleAnswers)
{
    // Overrides nothing, so every call falls to the interface's own default, which throws with the
    // operation's name.
    struct SemOperacoes : IOperacoesGeraisServer
    {
    } vazio;
    const struct
    {
        const char *operacao;
        std::function<void(IOperacoesGeraisServer &)> chama;
    } casos[] = {
        {"ItemSubstituido", [](IOperacoesGeraisServer &o) { o.ItemSubstituido(1, 1); }},
        {"BuscaNomeCliente", [](IOperacoesGeraisServer &o) { o.BuscaNomeCliente(1); }},
        {"NroFeriados", [](IOperacoesGeraisServer &o) { o.NroFeriados(T("15/01/2024"), T("15/01/2024")); }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        try {
            c.chama(vazio);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception &e) {
            EXPECT_EQ(MensagemExcecao(e),
                      QStringLiteral("Operação %1 não disponível nesta versão.").arg(QLatin1String(c.operacao)));
        }
    }
    // Without a double installed, the module's own implementation answers: 0, true and false.
    ASSERT_TRUE(Inicia());
    EXPECT_EQ(geral->ItemSubstituido(1, 1), 0);
    EXPECT_TRUE(geral->UtilizaNovaRefCTCFOP());
    EXPECT_FALSE(geral->MonitorAtivo());
}

} // namespace
