// TdmGeral::ExisteNFMesmaNumeracaoSerieFornecedor against a recording double:
// nothing shown without a duplicate; with one, a question for a user holding
// function 456 (No is the default) and a warning for the others.
#include "gen_fixture.h"
#include "ops_gravador.h"
#include "support/TextoUtf8.h"

namespace {

// The duplicate text built from the double's outputs. The suffix is ". Prosseguir?" for the
// question and empty for the warning. The literal "%2" expects the supplier code to appear as
// sent, not treated as a placeholder.
QString Mensagem(const char *sufixo)
{
    return T("Nota Fiscal/Série já foi digitada para o mesmo fornecedor(CNPJ/CPF).\r\n"
             "Nota Fiscal [4512 - 1]\r\n"
             "Fornecedor  [%2]\r\n"
             "Empresa/Revenda [1.3] ") +
           T(sufixo) +
           T("\r\n\r\n"
             "Não será possível cadastrar a nova nota\r\n"
             "O usuário deve possuir a função 456 para incluir uma nova nota com a mesma numeração.");
}

class OpsNotaFornecedor : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        // User 7 holds 456. User 8 holds only 455, so a holder of a nearby function must still get
        // the warning.
        db.exec(T("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 456)"));
        db.exec(T("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (8, 455)"));
        ASSERT_TRUE(Inicia());
        geral->InstalaOperacoesGerais(&gravador);
        // A supplier code holding "%2" shows as it is.
        gravador.Saidas.insert(T("ExisteNFMesmaNumeracaoSerieFornecedor.pNroNotaExistente"), T("4512"));
        gravador.Saidas.insert(T("ExisteNFMesmaNumeracaoSerieFornecedor.pSerieExistente"), T("1"));
        gravador.Saidas.insert(T("ExisteNFMesmaNumeracaoSerieFornecedor.pCodFornecNotaExistente"), T("%2"));
        gravador.Saidas.insert(T("ExisteNFMesmaNumeracaoSerieFornecedor.pEmpRevenda"), T("1.3"));
    }

    // The out strings are cleared first, so each case sees only what this call filled in.
    bool Existe()
    {
        numero.clear();
        serie.clear();
        fornecedor.clear();
        return geral->ExisteNFMesmaNumeracaoSerieFornecedor(T("4512"), T("1"), T("300"), numero, serie,
                                                            fornecedor);
    }

    TOperacoesGeraisGravador gravador;
    QString numero, serie, fornecedor;
};

TEST_F(OpsNotaFornecedor, NoDuplicateShowsNothing)
{
    gravador.Respostas.insert(T("ExisteNFMesmaNumeracaoSerieFornecedor"), false);
    EXPECT_FALSE(Existe());
    // Three inputs, then four empty strings: the three outs passed by the caller plus a fourth,
    // not exposed by the wrapper, whose value (pEmpRevenda) shows up in the message.
    EXPECT_EQ(gravador.Ultima().Argumentos, (QVariantList{T("4512"), T("1"), T("300"), T(""), T(""), T(""), T("")}));
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(OpsNotaFornecedor, DuplicateAsksOrWarnsByFunction456)
{
    // Traced by case: user 7 answering Yes gets false and goes ahead with the same number. No, or
    // Enter on the default No, gets true. User 0 is treated as holding every function, so it gets
    // the question too. User 8 gets only the warning and true.
    gravador.Respostas.insert(T("ExisteNFMesmaNumeracaoSerieFornecedor"), true);
    const struct
    {
        const char *nome;
        int usuario;
        ui::DialogAnswer resposta;
        bool existe;
    } casos[] = {
        {"com a função, Sim: segue com a mesma numeração", 7, ui::DialogAnswer::Result(ui::mrYes), false},
        {"com a função, Não", 7, ui::DialogAnswer::Result(ui::mrNo), true},
        {"com a função, Enter", 7, ui::DialogAnswer::Enter(), true},
        {"usuário 0 tem todas as funções", 0, ui::DialogAnswer::Result(ui::mrYes), false},
        {"sem a função", 8, ui::DialogAnswer::Result(ui::mrOk), true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        aplicacao.SetUsuario(c.usuario);
        dialogs->Clear();
        // One answer is queued per case, and exactly one box must be shown, not flagged as
        // unexpected.
        dialogs->Enqueue(c.resposta);

        EXPECT_EQ(Existe(), c.existe);

        // The outs come from the double's Saidas whatever the answer was.
        EXPECT_EQ(numero, T("4512"));
        EXPECT_EQ(serie, T("1"));
        EXPECT_EQ(fornecedor, T("%2"));
        ASSERT_EQ(dialogs->Calls().size(), 1u);
        const ui::DialogCall &caixa = dialogs->Last();
        EXPECT_FALSE(caixa.unexpected);
        // Only user 8 lacks function 456, so only that user gets the OK-only warning.
        if (c.usuario == 8) {
            EXPECT_EQ(caixa.text, Mensagem(""));
            EXPECT_EQ(caixa.type, ui::mtWarning);
            EXPECT_EQ(caixa.buttons, ui::TMsgDlgButtons(ui::mbOK));
        } else {
            EXPECT_EQ(caixa.text, Mensagem(". Prosseguir?"));
            EXPECT_EQ(caixa.type, ui::mtConfirmation);
            EXPECT_EQ(caixa.buttons, ui::mbYesNo);
            EXPECT_EQ(caixa.defaultButton, ui::mbNo);
        }
    }
}

} // namespace
