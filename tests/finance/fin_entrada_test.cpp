// IntegraFinanceiro, the run of the financial integration: the mode each
// invoice runs in, the steps of a normal invoice in their order and under
// their conditions, the failure flag of a run, the invoices it refuses and
// what it leaves closed on every way out. The steps not written yet answer
// with their refusal text, which is what the recording callback shows here.
#include "fin_titulos_apoio.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// The fixture's condition 10 is a term condition without installment days:
// the generation refuses it.
const QString kGeracao = QString::fromUtf8(
    "mtError#$#Condição de pagamento [10] sem dias de parcelamento: títulos não gerados.");
const QString kSemCadastro = QString::fromUtf8(
    "mtError#$#Nota fiscal da operação [9]: cliente, tipo de transação, departamento, condição de "
    "pagamento ou parâmetros do financeiro não cadastrados: títulos não gerados.");

// The steps of the run within reach.
class ModuloEntrada : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::GeraTitulosDIFAL;
    using TdmIntegracaoFinanceiraServer::PegaInformacaoFormula;
};

// The fixture's exit invoice (operation 9) with condition 10 of 500.00.
class EntradaFinanceira : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        modulo = std::make_unique<ModuloEntrada>();
        entrada = static_cast<ModuloEntrada *>(modulo.get());
        Condicao(1, 10, 500.00);
    }

    bool Integra(const QString &modo = QStringLiteral("N"),
                 const QString &data = QStringLiteral("05/12/2024"))
    {
        return modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 9, "INTERBASE", "S", modo, data,
                                         &callback, -1, QString(), QString(), -1);
    }
    // A line of the invoice's own key in the table.
    void Linha(const char *tabela)
    {
        db.exec(QStringLiteral("insert into ") + QString::fromLatin1(tabela) +
                QStringLiteral(" (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                               " TIPO_TRANSACAO, CONTADOR) values (1, 1, 1001, '1', 'S01', 1)"));
    }
    void Parametro(const QString &atribuicao)
    {
        db.exec(QStringLiteral("update FIN_PARAMETRO set ") + atribuicao);
    }

    ModuloEntrada *entrada = nullptr;
};

TEST_F(EntradaFinanceira, ModoDaNotaDecideAsEtapas)
{
    struct Caso
    {
        const char *nome;
        const char *subtipo;
        const char *original;  // FATOPERACAO_ORIGINAL
        bool veiculo;
        const char *modo;
        QStringList esperadas;
    };
    const Caso casos[] = {
        // A return run: its condition, not taken by the automatic return, goes
        // to its ordinary writer.
        {"devolução com a nota devolvida, pedida N", "D", "5", false, "N", {kGeracao}},
        {"devolução sem a nota devolvida, pedida D", "D", "null", false, "D", {kGeracao}},
        {"nota normal pedida D", "N", "null", false, "D", {kGeracao}},
        // A return cancelled: no title of its own, nothing it offset.
        {"devolução pedida C", "D", "5", false, "C", {}},
        {"cancelamento sem veículo e sem títulos", "N", "null", false, "C", {}},
        // No advance of the proposal to give back, no title to cancel.
        {"cancelamento de veículo", "N", "null", true, "C", {}},
        {"venda de veículo", "N", "null", true, "N", {kGeracao}},
        {"letra desconhecida", "N", "null", true, "X", {}},
        {"sem letra", "N", "null", false, "", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = '") +
                QString::fromLatin1(c.subtipo) + QLatin1Char('\''));
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set FATOPERACAO_ORIGINAL = ") +
                QString::fromLatin1(c.original));
        db.exec("delete from FAT_MOVIMENTO_VEICULO");
        if (c.veiculo)
            Linha("FAT_MOVIMENTO_VEICULO");
        mensagens.clear();
        EXPECT_EQ(Integra(QString::fromLatin1(c.modo)), c.esperadas.isEmpty());
        EXPECT_EQ(mensagens, c.esperadas);
        EXPECT_EQ(modulo->Erro, !c.esperadas.isEmpty());
    }
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
}

TEST_F(EntradaFinanceira, CadaExecucaoComecaSemAFaturaDaAnterior)
{
    modulo->sPvFatura = "4711";
    modulo->ValorTotalNota = 99;
    Integra();
    EXPECT_EQ(modulo->sPvFatura, QString());
    // This invoice's condition only, not the 99 of the earlier run.
    EXPECT_EQ(modulo->ValorTotalNota, 500);
}

TEST_F(EntradaFinanceira, SemCondicaoNadaAIntegrarMesmoDepoisDeUmaFalha)
{
    EXPECT_FALSE(Integra());
    EXPECT_EQ(mensagens, QStringList({kGeracao}));

    // The flag of the failed run is not this run's answer.
    db.exec("delete from FAT_OPERACAO_CONDICAO");
    mensagens.clear();
    EXPECT_TRUE(Integra());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(modulo->Erro);
    EXPECT_TRUE(Integra(QStringLiteral("C")));
    EXPECT_TRUE(Integra(QStringLiteral("D")));
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
}

TEST_F(EntradaFinanceira, CadastroAusenteNaoPassaPorIntegrada)
{
    struct Caso
    {
        const char *nome;
        const char *remocao;
        const char *modo;
    };
    const Caso casos[] = {
        {"departamento", "delete from GER_DEPARTAMENTO", "N"},
        {"cliente", "delete from FAT_CLIENTE", "N"},
        {"tipo de transação", "delete from FAT_TIPO_TRANSACAO", "N"},
        {"condição de pagamento", "delete from FAT_CONDICAO_PAGAMENTO", "N"},
        {"parâmetros do financeiro", "delete from FIN_PARAMETRO", "N"},
        {"parâmetros do financeiro, cancelamento", "delete from FIN_PARAMETRO", "C"},
        {"departamento, devolução", "delete from GER_DEPARTAMENTO", "D"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from GER_DEPARTAMENTO");
        db.exec("delete from FAT_CLIENTE");
        db.exec("delete from FAT_TIPO_TRANSACAO");
        db.exec("delete from FAT_CONDICAO_PAGAMENTO");
        db.exec("delete from FIN_PARAMETRO");
        db.load({"insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
                 " values (1, 1, 4, 'O')",
                 "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'OFICINA', 'J')",
                 "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)"
                 " values ('S01', 'S', 'N')",
                 "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                 " values (1, 10, 'F', 'A PRAZO')",
                 "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
                 QString::fromLatin1(c.remocao)});
        mensagens.clear();
        EXPECT_FALSE(Integra(QString::fromLatin1(c.modo)));
        EXPECT_EQ(mensagens, QStringList({kSemCadastro}));
    }
    // A line kind that the invoice lacks is no missing registration.
    db.exec("delete from GER_DEPARTAMENTO");
    mensagens.clear();
    EXPECT_TRUE(modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 9, "INTERBASE", "S", "N",
                                          "05/12/2024", &callback, -1, "P", QString(), -1));
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(EntradaFinanceira, EtapasDepoisDaGeracaoSegundoANota)
{
    struct Caso
    {
        const char *nome;
        const char *parametros;
        const char *subtipo;
        bool servico;
        QStringList esperadas;
    };
    const Caso casos[] = {
        // DIFAL is written by its own writer: this invoice owes no share.
        {"DIFAL numa venda", "GERA_TITULO_PAGAR_DIFAL = 'S'", "N", false, {kGeracao}},
        // The tax families are written by their own drivers: this invoice owes
        // none of their amounts.
        {"FCP sem serviços", "GERA_TITULO_PAGAR_FCP = 'S'", "N", false, {kGeracao}},
        {"FCP com serviços", "GERA_TITULO_PAGAR_FCP = 'S'", "N", true, {kGeracao}},
        {"retido sem a chave do ICMS ST", "GERA_TITULO_PAGAR_ICMS_RAR = 'S'", "N", false,
         {kGeracao}},
        {"todas as famílias, na ordem",
         "CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S', GERA_TITULO_PAGAR_DIFAL = 'S',"
         " GERA_TITULO_PAGAR_FCP = 'S', GERA_TITULO_PAGAR_ICMS_ANTEC = 'S',"
         " GERA_TITULO_PAGAR_ICMS_RAR = 'S', GERA_TITULO_PAGAR_FUNRURAL = 'S'",
         "N", false, {kGeracao}},
        {"ICMS ST numa transferência", "CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S'", "T", false,
         {kGeracao}},
        // The guarantee step writes or not, and never refuses.
        {"garantia com proposta do atendimento", "DIAS_VENCTO_VEICULO_GARANTIA = 10", "N", false,
         {kGeracao}},
    };
    db.exec("insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO) values (1, 1, 1, 70)");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from FIN_PARAMETRO");
        db.exec("insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)");
        Parametro(QString::fromLatin1(c.parametros));
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = '") +
                QString::fromLatin1(c.subtipo) + QLatin1Char('\''));
        db.exec("delete from FAT_MOVIMENTO_SERVICO");
        if (c.servico)
            Linha("FAT_MOVIMENTO_SERVICO");
        mensagens.clear();
        modulo->ParcelasProcessadas = 7;
        EXPECT_FALSE(Integra());
        EXPECT_EQ(mensagens, c.esperadas);
        EXPECT_EQ(modulo->ParcelasProcessadas, 1);
    }
    // The proposal of another attendance owes no guarantee title.
    db.exec("update VEI_PROPOSTA set CONTATO = 71");
    mensagens.clear();
    Integra();
    EXPECT_EQ(mensagens, QStringList({kGeracao}));
}

TEST_F(EntradaFinanceira, SoOInicioDaExecucaoLimpaAFalha)
{
    modulo->MarcaErro();
    // A routine that succeeds after an earlier failure says so, leaving the
    // failure set.
    EXPECT_TRUE(modulo->VerificaADCR(Compartilhada(), 1, 1, 9, 300));
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    EXPECT_TRUE(entrada->GeraTitulosDIFAL(1, 1, 9, "INTERBASE", Compartilhada(), &callback));
    EXPECT_TRUE(entrada->PegaInformacaoFormula(1, 1, 9, "INTERBASE", Compartilhada(), &callback));
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 1);

    // The run starts clean, fails at the generation, and no later step
    // clears that: the run answers false.
    db.exec("update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = 'T'");
    EXPECT_FALSE(Integra());
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 2);
}

TEST_F(EntradaFinanceira, DataQueNaoEhDataLevantaAntesDeTudo)
{
    modulo->ParcelasProcessadas = 7;
    try {
        Integra(QStringLiteral("N"), QStringLiteral("31/02/2025"));
        FAIL() << "sem exceção";
    } catch (const rtl::EConvertError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("31/02/2025")) << e.what();
    }
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(modulo->ParcelasProcessadas, 7);
    EXPECT_FALSE(modulo->Erro);
    // A date with its time is a date.
    EXPECT_FALSE(Integra(QStringLiteral("N"), QStringLiteral("05/12/2024 10:30:00")));
    EXPECT_EQ(modulo->DataAtual, rtl::EncodeDate(2024, 12, 5) + rtl::TDateTime(10.5 / 24));
}

TEST_F(EntradaFinanceira, ConjuntosFechadosEmQualquerSaida)
{
    const auto abertos = [this] {
        QStringList nomes;
        for (TDataSet *ds : {static_cast<TDataSet *>(modulo->cdsInformacaoNota),
                             static_cast<TDataSet *>(modulo->cdsCondicoesNota),
                             static_cast<TDataSet *>(modulo->sdsInformacaoNota),
                             static_cast<TDataSet *>(modulo->sdsCondicoesNota),
                             static_cast<TDataSet *>(modulo->sdsIntegraFinanceiro),
                             static_cast<TDataSet *>(modulo->sdsAuxiliar)})
            if (ds->Active())
                nomes << ds->objectName();
        return nomes;
    };
    EXPECT_FALSE(Integra());
    EXPECT_EQ(abertos(), QStringList());
    EXPECT_EQ(modulo->sdsInformacaoNota->SQLConnection(), Compartilhada());

    // The conditions' loader fails once the header is loaded: the exception
    // reaches the caller and the header is closed all the same.
    db.exec("alter table FAT_OPERACAO_CONDICAO alter TIPO_OPERACAO to TIPO_OPERACAO_ANTIGO");
    modulo->ValorAdTroco = 12.5;
    EXPECT_ANY_THROW(Integra());
    EXPECT_EQ(abertos(), QStringList());
    EXPECT_EQ(modulo->ValorAdTroco, 0);
}

} // namespace
