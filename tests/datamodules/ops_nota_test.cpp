// TdmGeral::ValidaItensNotaEntrada: the note's row and the NCM rows go to the
// general server operation (a recording double here) as data packets, the
// recalculated row comes back into the note's dataset, and every refusal or
// failure lands on the caller's dialog queue, never in a box.
#include "datamodules/gen_fixture.h"
#include "datamodules/ops_gravador.h"

#include "datamodules/udmGeralCallback.h"
#include "framework/DlgFrontend.h"
#include "platform/data/DBClient.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlExpr.h"
#include "support/TextoUtf8.h"

#include <memory>

namespace {

// The note's header row: the keys, the status and two recalculated values.
std::unique_ptr<TClientDataSet> CriaNota(QObject *dono = nullptr)
{
    // Field order matters: Linha compares whole rows by position, and Retorno builds the server's
    // answer with this same layout so that the write-back can match it field by field.
    auto cds = std::make_unique<TClientDataSet>(dono);
    cds->FieldDefs().Add(T("EMPRESA"), ftInteger);
    cds->FieldDefs().Add(T("REVENDA"), ftInteger);
    cds->FieldDefs().Add(T("NUMERO_NOTA_FISCAL"), ftInteger);
    cds->FieldDefs().Add(T("SERIE_NOTA_FISCAL"), ftString, 3);
    cds->FieldDefs().Add(T("TIPO_TRANSACAO"), ftString, 3);
    cds->FieldDefs().Add(T("CONTADOR"), ftInteger);
    cds->FieldDefs().Add(T("STATUS"), ftString, 1);
    cds->FieldDefs().Add(T("VAL_TOTAL"), ftFloat);
    cds->FieldDefs().Add(T("OBS"), ftString, 40);
    cds->CreateDataSet();
    return cds;
}

// Two distinct NCM rows, so the test can check that both reach the operation even though their
// order does not survive.
std::unique_ptr<TClientDataSet> CriaNCMs()
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(T("NCM"), ftString, 10);
    cds->FieldDefs().Add(T("VALOR"), ftFloat);
    cds->CreateDataSet();
    cds->AppendRecord({T("87083090"), 100.0});
    cds->AppendRecord({T("40111000"), 250.0});
    return cds;
}

// Captures the current record's values in field order. Comparing two such lists before and after a
// call catches a change to any field, the keys included.
QVariantList Linha(const TDataSet &ds)
{
    QVariantList valores;
    for (TField *campo : ds.Fields())
        valores << campo->Value();
    return valores;
}

class OpsNota : public GenInicio
{
protected:
    // User 7 is set before Inicia because Avisos expects every queued dialog to name 7 as
    // approver. The double replaces the module's operations only after a successful start.
    void SetUp() override
    {
        GenInicio::SetUp();
        aplicacao.SetUsuario(7);
        ASSERT_TRUE(Inicia());
        geral->InstalaOperacoesGerais(&gravador);
        nota->AppendRecord({1, 2, 100, T("1"), T("E"), 1, T("D"), 10.0, T("primeira")});
        nota->AppendRecord({1, 2, 101, T("1"), T("E"), 2, T("D"), 20.0, T("segunda")});
        // Merging the change log leaves both notes as unchanged rows, so a later write-back or a
        // failed one can be judged against a clean baseline.
        nota->MergeChangeLog();
        // The handler is installed after the appends, so their posts are not counted and
        // aposGravar starts at zero.
        nota->AfterPost = [this](TDataSet *) { ++aposGravar; };
        fonteNota.SetDataSet(nota.get());
        fonteNCMs.SetDataSet(ncms.get());
    }

    // The flags alternate and the numbers are distinct, so any swap shows up. The call passes 18
    // flags and then true, false, 4.5. ValidNote... expects those 18 after the row's EMPRESA and
    // REVENDA (1, 2), then an extra false, then the general callback's address, then true, false,
    // 4.5.
    bool Valida()
    {
        return geral->ValidaItensNotaEntrada(&fonteNota, &fonteItens, &fonteNCMs, true, false, true, false,
                                             true, 2, 30.5, false, true, 99.5, true, false, true, false,
                                             true, false, true, false, true, false, 4.5, fila);
    }

    // The server's row: every field changed, the keys too.
    DataPacket Retorno(bool comObs = true)
    {
        // With OBS, every field of the server's row differs from the note's, keys too (9, 9, 999,
        // "9", "S", 9), so the test can tell which fields were taken and which were kept.
        auto cds = CriaNota();
        if (!comObs) {
            // This variant drops OBS and declares the keys as 20-character strings.
            // FailedWriteBack... expects the write-back of this row to fail with a step-07
            // message.
            cds = std::make_unique<TClientDataSet>();
            for (const char *campo : {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL",
                                      "TIPO_TRANSACAO", "CONTADOR", "STATUS", "VAL_TOTAL"})
                cds->FieldDefs().Add(T(campo), QByteArray(campo) == "VAL_TOTAL" ? ftFloat : ftString, 20);
            cds->CreateDataSet();
            cds->AppendRecord({T("9"), T("9"), T("999"), T("9"), T("S"), T("9"), T("F"), 21.5});
            return cds->Data();
        }
        cds->AppendRecord({9, 9, 999, T("9"), T("S"), 9, T("F"), 21.5, T("recalculada")});
        return cds->Data();
    }

    // Each dialog is checked as it is read: function 0, approver 7, code 412. An empty queue
    // checks nothing and yields an empty list.
    QStringList Avisos() const
    {
        QStringList textos;
        for (const auto &dlg : fila.ListaDlgMsg) {
            EXPECT_EQ(dlg->FFuncao, 0);
            EXPECT_EQ(dlg->UsuarioAprovador, 7);
            EXPECT_EQ(dlg->StatusCode, 412);
            textos << dlg->TextoDeConfirmacao;
        }
        return textos;
    }

    // The recording double. Its maps are keyed by the operation name, or by "Operation.parameter":
    // Respostas holds results, Saidas holds out values, Pacotes holds data packets to hand back,
    // Falhas holds errors to raise, Recebidos holds the packets sent in, and Chamadas holds each
    // call.
    TOperacoesGeraisGravador gravador;
    std::unique_ptr<TClientDataSet> nota = CriaNota();
    std::unique_ptr<TClientDataSet> ncms = CriaNCMs();
    // fonteItens never gets a dataset. It is only passed through to the call.
    TDataSource fonteNota, fonteItens, fonteNCMs;
    TDlgFrontend fila;
    // Counts AfterPost calls. It shows whether the write-back posted through the handler and
    // whether the handler still fires afterwards.
    int aposGravar = 0;
};

TEST_F(OpsNota, ConsolidatedNoteIsRefusedWithoutCallingTheServer)
{
    for (const char *status : {"F", "C"}) {
        SCOPED_TRACE(status);
        // The status is posted and merged so the row is in browse state with a clean log before
        // the snapshot. aposGravar is reset afterwards because that post fired the handler itself.
        fila.Limpar();
        nota->Edit();
        nota->FieldByName(T("STATUS"))->SetAsString(T(status));
        nota->Post();
        nota->MergeChangeLog();
        const QVariantList antes = Linha(*nota);
        aposGravar = 0;

        // Both F and C must be refused before any server call. The refusal goes to the queue with
        // an exit interruption, and the row is left untouched.
        EXPECT_FALSE(Valida());

        EXPECT_EQ(Avisos(), QStringList{T("NF já consolidada, não permite alteração!")});
        EXPECT_TRUE(fila.InterrupcaoExit());
        EXPECT_TRUE(gravador.Chamadas.empty());
        EXPECT_EQ(nota->State(), dsBrowse);
        EXPECT_EQ(Linha(*nota), antes);
        EXPECT_EQ(aposGravar, 0);
    }
    // dialogs records message boxes: the refusal must reach only the caller's queue.
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(OpsNota, ValidNoteTakesTheServersRowExceptItsKeys)
{
    // Pacotes supplies the poNota packet the operation hands back. Saidas sets the
    // pNotaEntradaErro out flag, which the test expects to end up in bPbNotaEntradaERRO.
    gravador.Pacotes.insert(T("ValidaItensNotaEntrada.poNota"), Retorno());
    gravador.Respostas.insert(T("ValidaItensNotaEntrada"), true);
    gravador.Saidas.insert(T("ValidaItensNotaEntrada.pNotaEntradaErro"), true);
    // Moving to note 101 shows that only the current record is sent: the packet holds one row,
    // with 101 and "segunda".
    nota->Last();

    EXPECT_TRUE(Valida());

    ASSERT_EQ(gravador.Chamadas.size(), 1u);
    EXPECT_EQ(gravador.Ultima().Argumentos,
              (QVariantList{1, 2, true, false, true, false, true, 2, 30.5, false, true, 99.5, true, false, true,
                            false, true, false, true, false, false, Endereco(CallbackMensagemGeral.get()),
                            true, false, 4.5}));
    // Recebidos holds what the wrapper passed in, as opposed to Pacotes, which is what the double
    // returns.
    const DataPacket enviada = gravador.Recebidos.value(T("ValidaItensNotaEntrada.poNota"));
    ASSERT_EQ(enviada.RecordCount(), 1);
    EXPECT_EQ(enviada.Value(0, T("NUMERO_NOTA_FISCAL")), QVariant(101));
    EXPECT_EQ(enviada.Value(0, T("OBS")), QVariant(T("segunda")));
    const DataPacket ncmsEnviados = gravador.Recebidos.value(T("ValidaItensNotaEntrada.poNCMsDaDI"));
    ASSERT_EQ(ncmsEnviados.RecordCount(), 2);
    // Each row is inserted at the copy's cursor: the order is not kept, the rows are.
    QStringList ncmsRecebidos{ncmsEnviados.Value(0, T("NCM")).toString(), ncmsEnviados.Value(1, T("NCM")).toString()};
    ncmsRecebidos.sort();
    EXPECT_EQ(ncmsRecebidos, (QStringList{T("40111000"), T("87083090")}));
    EXPECT_TRUE(geral->bPbNotaEntradaERRO);

    EXPECT_EQ(nota->State(), dsBrowse);
    // The keys stay the note's own (1, 2, 101, "1", "E", 2) although the server sent 9, 9, 999,
    // "9", "S", 9. STATUS, VAL_TOTAL and OBS take the server's F, 21.5 and "recalculada".
    EXPECT_EQ(Linha(*nota), (QVariantList{1, 2, 101, T("1"), T("E"), 2, T("F"), 21.5, T("recalculada")}));
    // The write-back must not fire AfterPost. The manual edit and post that follow must fire it
    // exactly once, which shows the handler is back in place.
    EXPECT_EQ(aposGravar, 0);
    nota->Edit();
    nota->Post();
    EXPECT_EQ(aposGravar, 1);
    EXPECT_FALSE(fila.TemMensagem());
}

TEST_F(OpsNota, FailedWriteBackLeavesTheRowAndItsHandlerAsTheyWere)
{
    // The result is still true, yet the write-back of this mismatched row must fail.
    gravador.Pacotes.insert(T("ValidaItensNotaEntrada.poNota"), Retorno(false));
    gravador.Respostas.insert(T("ValidaItensNotaEntrada"), true);
    const QVariantList antes = Linha(*nota);

    // The server answered: its answer stands.
    EXPECT_TRUE(Valida());

    const QStringList avisos = Avisos();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith(T("Erro ao executar a rotina ValidaItensNotaEntrada passo[07] - ")))
        << avisos[0].toStdString();
    EXPECT_EQ(nota->State(), dsBrowse);
    // No field may be partly written: the whole row matches the snapshot taken before the call.
    EXPECT_EQ(Linha(*nota), antes);
    nota->Edit();
    nota->Post();
    EXPECT_EQ(aposGravar, 1);
}

TEST_F(OpsNota, FailuresBeforeTheServerAnswersGiveTheStepAndFalse)
{
    // A SQL dataset, not a client dataset, opened on a one-row system table. It is the step-01
    // case of a note source whose dataset has the wrong kind.
    TSQLDataSet naoCliente;
    naoCliente.SetSQLConnection(conexao->SQLConnection);
    naoCliente.SetCommandText(T("select 'A' as STATUS from RDB$DATABASE"));
    naoCliente.Open();
    TDataSource fonteNaoCliente;
    fonteNaoCliente.SetDataSet(&naoCliente);
    // A data source with no dataset. It serves both the note case and the NCM case.
    TDataSource semDataSet;

    // Each case gives the sources, an optional server error and the message prefix. A note source
    // without a dataset gives the data-access message with no step. A wrong dataset kind gives
    // step 01. A missing NCM dataset or source gives step 02. A server error gives step 04
    // followed by the server's own text.
    const struct
    {
        const char *nome;
        TDataSource *fonteNota;
        TDataSource *fonteNCMs;
        const char *falhaServidor;
        const char *inicio;
    } casos[] = {
        {"nota sem conjunto de dados", &semDataSet, &fonteNCMs, nullptr,
         "Erro ao acessar os dados da nota - "},
        {"nota que não é um client dataset", &fonteNaoCliente, &fonteNCMs, nullptr,
         "Erro ao executar a rotina ValidaItensNotaEntrada passo[01] - "},
        {"NCMs sem conjunto de dados", &fonteNota, &semDataSet, nullptr,
         "Erro ao executar a rotina ValidaItensNotaEntrada passo[02] - "},
        {"NCMs sem fonte", &fonteNota, nullptr, nullptr,
         "Erro ao executar a rotina ValidaItensNotaEntrada passo[02] - "},
        {"servidor falha", &fonteNota, &fonteNCMs, "Operação recusada.",
         "Erro ao executar a rotina ValidaItensNotaEntrada passo[04] - Operação recusada."},
    };
    const QVariantList antes = Linha(*nota);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        fila.Limpar();
        // Calls and failures are cleared per case so that counts and errors do not carry over into
        // the next one.
        gravador.Chamadas.clear();
        gravador.Falhas.clear();
        if (c.falhaServidor)
            gravador.Falhas.insert(T("ValidaItensNotaEntrada"), T(c.falhaServidor));

        // The items source is null and every flag is false or zero. Only the step reached and its
        // message are under test here.
        EXPECT_FALSE(geral->ValidaItensNotaEntrada(c.fonteNota, nullptr, c.fonteNCMs, false, false, false,
                                                   false, false, 0, 0, false, false, 0, false, false, false,
                                                   false, false, false, false, false, false, false, 0, fila));

        const QStringList avisos = Avisos();
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos[0].startsWith(T(c.inicio))) << avisos[0].toStdString();
        // Only the server-error case gets as far as the double, and it does so exactly once.
        EXPECT_EQ(gravador.Chamadas.size(), c.falhaServidor ? 1u : 0u);
        EXPECT_EQ(Linha(*nota), antes);
        EXPECT_EQ(nota->State(), dsBrowse);
    }
    // After all five failures the handler still fires, once.
    nota->Edit();
    nota->Post();
    EXPECT_EQ(aposGravar, 1);
}

// Without the double the module's own operation runs: a note that is not in
// the database is refused through the message channel (a box), and nothing
// reaches the caller's queue.
TEST_F(OpsNota, WithoutTheDoubleTheModulesOperationRefusesAnUnknownNote)
{
    // Passing null puts the module's own implementation back in place of the double.
    geral->InstalaOperacoesGerais(nullptr);
    EXPECT_FALSE(Valida());
    // On failure, the queued texts are joined with '|' so they appear in the test output.
    EXPECT_TRUE(Avisos().isEmpty()) << Avisos().join('|').toStdString();
    EXPECT_EQ(dialogs->Messages(), QStringList{T("Nota fiscal não encontrada.")});
}

} // namespace
