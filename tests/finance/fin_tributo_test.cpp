// Tax payable titles: the DIFAL driver and the writer all tax families share,
// run as the integration runs them after the title generation (the invoice
// loaded, the processing date in DataAtual, the installment counter at 1).
//
// Dealership 1/1 in SP (collecting body 7001), partners' state RJ (7002);
// entry invoice 1001 'E01' of FATOPERACAO 88, OPERACAO 77, entered 02/03/2026,
// document of 27/02/2026, processing date 04/03/2026. FIN_PARAMETRO: DIFAL
// switch on, entry-side condition 900 and origin 40, exit-side condition 901
// and origin 41. Condition 900: base 'E', day rows 40 and 20, bank 341;
// condition 901: base 'E', 10 days, bank 237. Origins 40 and 41 make no
// forecasts.
#include "fin_titulos_apoio.h"
#include "platform/rtl/Conversions.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/FakesFinanceiro.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using rtl::EncodeDate;

class ModuloTributo : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::AbreTributo;
    using TdmIntegracaoFinanceiraServer::GeraTitulosDIFAL;
    using TdmIntegracaoFinanceiraServer::GravaTituloTributo;
};

const QString kPergunta = QStringLiteral(
    "mtConfirmation#$#O Fornecedor para Faturamento de ICMS ST (campo \"Fornecedor Faturamento ICMS "
    "ST\") não está definido no Cadastro de Estados para a UF \"%1\" e não será possível gerar o "
    "título a pagar.\r\n\r\nDeseja continuar?");
const QString kHistoricoEntrada = QStringLiteral(
    "LANCAMENTO REF. A DIF. DE VALOR DE DIFAL DA(S) NOTA(S) FISCAL(IS): 1001 OPERACAO: 88");
const QString kHistoricoSaida = QStringLiteral(
    "LANCAMENTO REF. AO VALOR DE DIFAL DA(S) NOTA(S) FISCAL(IS): 1001 OPERACAO: 88");
const QString kErroPrevisao = QStringLiteral(
    "mtError#$#É necessário informar uma origem no campo [Origem ICMS ST / NF Saída], da aba "
    "[Geração de Títulos de ICMS ST] nos parâmetros do Financeiro");

class TitulosTributo : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        db.load({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('T01', 'S', 'T')",
            "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'E01', FATOPERACAO = 88, OPERACAO = 77,"
            " DTA_ENTRADA_SAIDA = '2026-03-02', DTA_DOCUMENTO = '2026-02-27', UF_CLIENTE = 'RJ',"
            " USUARIO = 5",
            "insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 1, 'SP')",
            "insert into GER_ESTADO (UF, FORNEC_TIT_ICMSST_NAO_DECLAR) values ('SP', 7001)",
            "insert into GER_ESTADO (UF, FORNEC_TIT_ICMSST_NAO_DECLAR) values ('RJ', 7002)",
            "update FIN_PARAMETRO set GERA_TITULO_PAGAR_DIFAL = 'S', COND_PAGTO_ICMSST_DF_GNRE = 900,"
            " ORIGEM_ICMSST_DF_GNRE = 40, COND_PAGTO_ICMSST_ND_GNRE = 901, ORIGEM_PAGTO_ICMSST_ND_GNRE = 41",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DTA_BASE_PAGAMENTO)"
            " values (1, 900, 'F', 'E')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DTA_BASE_PAGAMENTO)"
            " values (1, 901, 'F', 'E')",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 900, 40)",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 900, 20)",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 901, 10)",
            "insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 900, 341)",
            "insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 901, 237)",
            "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR) values (1, 1, 40, 'N')",
            "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR) values (1, 1, 41, 'N')",
        });
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        aplicacao.SetDataProcessamento(EncodeDate(2026, 3, 4));
        modulo.reset();
        auto *t = new ModuloTributo;
        modulo.reset(t);
        m = t;
    }

    void Partilha(double remetente, double destino)
    {
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_ICMS_PARTIL_UF_REM = ") +
                QString::number(remetente, 'f', 2) + QStringLiteral(", VAL_ICMS_PARTIL_UF_DEST = ") +
                QString::number(destino, 'f', 2));
    }

    // What the integration does before its tax titles, then the driver.
    void Gera()
    {
        ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
        m->DataAtual = EncodeDate(2026, 3, 4);
        m->ParcelasProcessadas = 1;
        m->GeraTitulosDIFAL(1, 1, 88, "INTERBASE", Compartilhada(), &callback);
    }

    QStringList Coluna(const QString &expressao)
    {
        QStringList valores;
        QSqlQuery q(db.database());
        q.exec("select " + expressao + " from FIN_TITULO order by TITULO, DUPLICATA, CLIENTE");
        while (q.next())
            valores << (q.value(0).isNull() ? "null" : q.value(0).toString().trimmed());
        return valores;
    }
    // "duplicata/cliente/valor" per title.
    QStringList Titulos() { return Coluna("DUPLICATA || '/' || CLIENTE || '/' || cast(VAL_TITULO as varchar(20))"); }
    QStringList RefCruzadas() const { return contabil.chamadas.filter("BuscaRefCruzada"); }
    QStringList Lancamentos() const { return contabil.chamadas.filter("LancaContabilidade"); }

    fakes::ContabilFake contabil;
    fakes::InstalaFake usaContabil{contabil};
    ModuloTributo *m = nullptr;
};

TEST_F(TitulosTributo, TituloDoDestinoDeUmaEntrada)
{
    Partilha(0, 80.00);
    Gera();
    EXPECT_EQ(Titulos(), QStringList({"01/7001/80.00"}));
    EXPECT_EQ(Coluna("TITULO || TIPO || TIPO_COBRANCA || PAGAR_RECEBER || AUTORIZACAO || PREVISAO || STATUS"
                     " || EXCLUI_TITULO_NA_DEVOLUCAO"),
              QStringList({"1001CPSPSNEMS"}));
    EXPECT_EQ(Coluna("HISTORICO"), QStringList({kHistoricoEntrada}));
    EXPECT_EQ(Coluna("DTA_EMISSAO || ' ' || DTA_CONTABIL || ' ' || DTA_VENCIMENTO || ' ' || DTA_ULTIMA_ALTERACAO"),
              QStringList({"2026-03-02 2026-03-02 2026-03-22 2026-03-04"}));
    EXPECT_EQ(Coluna("ORIGEM || '/' || FATOPERACAO || '/' || OPERACAO || '/' || DEPARTAMENTO || '/' || USUARIO"),
              QStringList({"40/88/77/4/5"}));
    EXPECT_EQ(Coluna("REVENDA_REFCRUZADA || '/' || REFCRUZADA"), QStringList({"1/42"}));
    // Without family group, transaction or commitment: null; no BANCO.
    EXPECT_EQ(Coluna("coalesce(GRUPO, TRANSACAO, REVENDA_COMPROMISSO, BANCO)"), QStringList({"null"}));
    ASSERT_EQ(RefCruzadas().size(), 1);
    EXPECT_TRUE(RefCruzadas()[0].startsWith("BuscaRefCruzada(1,1,-1,341,40,CP,LC,S,")) << RefCruzadas()[0].toStdString();
    ASSERT_EQ(Lancamentos().size(), 1);
    EXPECT_TRUE(Lancamentos()[0].contains(",01,0,1001,")) << Lancamentos()[0].toStdString();
    EXPECT_TRUE(Lancamentos()[0].startsWith("LancaContabilidade(L,")) << Lancamentos()[0].toStdString();
    EXPECT_EQ(contabil.datas, QList<rtl::TDateTime>({EncodeDate(2026, 3, 2)}));
    EXPECT_FALSE(m->Erro);
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(TitulosTributo, GrupoTransacaoEOrigemDaFamilia)
{
    db.exec("update FIN_PARAMETRO set ORIGEM_DIFAL = 44, GRUPO_DIFAL = 7, TRANSACAO_DIFAL = 9");
    db.exec("update FAT_MOVIMENTO_CAPA set REVENDA_COMPROMISSO = 3");
    Partilha(0, 80.00);
    Gera();
    EXPECT_EQ(Coluna("ORIGEM || '/' || GRUPO || '/' || TRANSACAO || '/' || REVENDA_COMPROMISSO"),
              QStringList({"44/7/9/3"}));
    ASSERT_EQ(RefCruzadas().size(), 1);
    EXPECT_TRUE(RefCruzadas()[0].startsWith("BuscaRefCruzada(1,1,-1,341,44,")) << RefCruzadas()[0].toStdString();
}

TEST_F(TitulosTributo, VencimentoPelaBaseDaCondicaoEBanco)
{
    struct Caso
    {
        const char *ajuste;
        const char *vencimento;
        const char *banco;
    } casos[] = {
        {"update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'E' where CONDICAO = 900", "2026-03-22", "341"},
        {"update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'P' where CONDICAO = 900", "2026-03-24", "341"},
        {"update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'X' where CONDICAO = 900", "2026-03-19", "341"},
        {"delete from FAT_CONDICAO_DIAS where CONDICAO = 900", "2026-03-02", "341"},
        {"update FIN_PARAMETRO set BANCO_DIFAL = 104", "2026-03-22", "104"},
        // No bank for the condition: 0 goes to the cross reference as found.
        {"delete from FAT_REF_CONDICAO_BANCO", "2026-03-22", "0"},
        {"update FIN_PARAMETRO set BANCO_DIFAL = 0", "2026-03-22", "0"},
    };
    Partilha(0, 80.00);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ajuste);
        db.load({"delete from FIN_TITULO", "update FIN_PARAMETRO set BANCO_DIFAL = null",
                 "update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'E' where CONDICAO = 900",
                 "delete from FAT_CONDICAO_DIAS where CONDICAO = 900",
                 "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 900, 40)",
                 "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 900, 20)",
                 "delete from FAT_REF_CONDICAO_BANCO where CONDICAO = 900",
                 "insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 900, 341)"});
        db.exec(c.ajuste);
        contabil.chamadas.clear();
        Gera();
        EXPECT_EQ(Coluna("DTA_VENCIMENTO"), QStringList({c.vencimento}));
        ASSERT_EQ(RefCruzadas().size(), 1);
        EXPECT_TRUE(RefCruzadas()[0].startsWith(QStringLiteral("BuscaRefCruzada(1,1,-1,") + c.banco + ",40,"))
            << RefCruzadas()[0].toStdString();
    }
}

TEST_F(TitulosTributo, PrevisaoEDuplicataDaPrevisao)
{
    // The body and the origin both make forecasts.
    db.load({"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TITULO_PREVISAO) values (7001, 'SEFAZ SP', 'J', 'S')",
             "update FIN_ORIGEM set GERAR_PREVISAO_PAGAR = 'S' where ORIGEM = 40"});
    struct Caso
    {
        const char *previsaoNota;       // null: none
        const char *duplicataPrevisao;  // null: none
        bool existeAA;
        const char *esperado;           // "duplicata/previsao", "" for no title
    } casos[] = {
        {nullptr, "AA", false, ""},
        {"S", "AA", false, "AA/S"},
        {"S", "AA", true, "01/S"},
        {"S", "nn", false, "01/S"},
        {"S", nullptr, false, "01/S"},
        {"S", "  ", false, "01/S"},
        {"X", "AA", false, "AA/X"},
    };
    Partilha(0, 80.00);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.previsaoNota ? c.previsaoNota : "null") + " " +
                     (c.duplicataPrevisao ? c.duplicataPrevisao : "null") + (c.existeAA ? " AA" : ""));
        db.exec("delete from FIN_TITULO");
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set PREVISAO = ") +
                (c.previsaoNota ? QStringLiteral("'%1'").arg(c.previsaoNota) : QStringLiteral("null")));
        db.exec(QStringLiteral("update FIN_PARAMETRO set DUPLICATA_PREVISAO = ") +
                (c.duplicataPrevisao ? QStringLiteral("'%1'").arg(c.duplicataPrevisao) : QStringLiteral("null")));
        if (c.existeAA)
            // Any client's payable with that installment keeps it taken.
            db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO)"
                    " values (1, 1, 1001, 'AA', 500, 'CP', 1.00)");
        mensagens.clear();
        m->Erro = false;
        const int falhas = m->FalhasRegistradas();
        Gera();
        const QStringList titulos = Coluna("DUPLICATA || '/' || PREVISAO || '/' || CLIENTE");
        if (QString(c.esperado).isEmpty()) {
            EXPECT_TRUE(titulos.filter("/7001").isEmpty()) << titulos.join(' ').toStdString();
            EXPECT_EQ(mensagens, QStringList({kErroPrevisao}));
            EXPECT_TRUE(m->Erro);
            EXPECT_EQ(m->FalhasRegistradas(), falhas + 1);
        } else {
            EXPECT_TRUE(titulos.contains(QString(c.esperado) + "/7001")) << titulos.join(' ').toStdString();
            EXPECT_TRUE(mensagens.isEmpty());
            EXPECT_FALSE(m->Erro);
        }
    }
}

TEST_F(TitulosTributo, PartilhasPorTipoDeNota)
{
    struct Caso
    {
        const char *nome;
        const char *ajuste;
        double remetente, destino;
        QStringList titulos;
        const char *historico;
    } casos[] = {
        {"entrada do mesmo estado", "update FAT_MOVIMENTO_CAPA set UF_CLIENTE = 'SP'", 30.00, 70.00, {}, ""},
        {"entrada, duas partilhas ao estado da revenda", "", 30.00, 70.00,
         {"01/7001/30.00", "02/7001/70.00"}, "E"},
        {"saída, duas partilhas ao estado do cliente", "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01'",
         30.00, 70.00, {"01/7002/30.00", "02/7002/70.00"}, "S"},
        {"partilhas iguais", "", 50.00, 50.00, {"01/7001/50.00", "02/7001/50.00"}, "E"},
        {"valor com uma casa", "", 0, 1234.5, {"01/7001/1234.50"}, "E"},
        {"chave desligada", "update FIN_PARAMETRO set GERA_TITULO_PAGAR_DIFAL = 'N'", 30.00, 70.00, {}, ""},
        {"transferência", "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'T01'", 30.00, 70.00, {}, ""},
        {"sem partilha", "", 0, 0, {}, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.load({"delete from FIN_TITULO",
                 "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'E01', UF_CLIENTE = 'RJ'",
                 "update FIN_PARAMETRO set GERA_TITULO_PAGAR_DIFAL = 'S'"});
        if (*c.ajuste)
            db.exec(c.ajuste);
        Partilha(c.remetente, c.destino);
        Gera();
        EXPECT_EQ(Titulos(), c.titulos);
        if (!c.titulos.isEmpty()) {
            EXPECT_EQ(Coluna("HISTORICO").first(), QString(*c.historico == 'S' ? kHistoricoSaida : kHistoricoEntrada));
        }
        // Run again: the titles already written stand for both shares.
        Gera();
        EXPECT_EQ(Titulos(), c.titulos);
        EXPECT_FALSE(m->Erro);
        EXPECT_TRUE(mensagens.isEmpty());
    }
}

TEST_F(TitulosTributo, SaidaUsaCondicaoEOrigemDaSaida)
{
    db.exec("update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01'");
    Partilha(0, 25.00);
    Gera();
    EXPECT_EQ(Coluna("DUPLICATA || '/' || CLIENTE || '/' || ORIGEM || '/' || DTA_VENCIMENTO"),
              QStringList({"01/7002/41/2026-03-12"}));
    ASSERT_EQ(RefCruzadas().size(), 1);
    EXPECT_TRUE(RefCruzadas()[0].startsWith("BuscaRefCruzada(1,1,-1,237,41,")) << RefCruzadas()[0].toStdString();
}

TEST_F(TitulosTributo, ParcelaAvancaAlemDasJaUsadas)
{
    db.load({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO)"
             " values (1, 1, 1001, '01', 7001, 'CP', 1.00)",
             // Another client's installment does not count.
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO)"
             " values (1, 1, 1001, '02', 500, 'CP', 1.00)"});
    Partilha(30.00, 70.00);
    Gera();
    EXPECT_EQ(Titulos(), QStringList({"01/7001/1.00", "02/500/1.00", "02/7001/30.00", "03/7001/70.00"}));
    EXPECT_EQ(m->ParcelasProcessadas, 3);
}

TEST_F(TitulosTributo, EstadoSemOrgaoArrecadador)
{
    struct Caso
    {
        const char *nome;
        const char *ajuste;
        double remetente, destino;
        bool resposta;
        QStringList perguntas;
        QStringList titulos;
        bool falha;
    } casos[] = {
        {"RJ sem órgão, recusado", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'RJ'",
         0, 80.00, false, {kPergunta.arg("RJ")}, {}, true},
        {"RJ sem órgão, aceito", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 0 where UF = 'RJ'",
         0, 80.00, true, {kPergunta.arg("RJ")}, {}, false},
        // The sender's question declined: the destination share is not written.
        {"SP sem órgão, recusado", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'SP'",
         30.00, 70.00, false, {kPergunta.arg("SP")}, {}, true},
        // Accepted: only that share is skipped; the destination goes to RJ.
        {"SP sem órgão, aceito", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'SP'",
         30.00, 70.00, true, {kPergunta.arg("SP")}, {"01/7002/70.00"}, false},
        // An exit whose sender share has its body but the partner's state
        // none: asked for RJ, never a payable to client 0.
        {"saída, RJ sem órgão", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'RJ'",
         20.00, 0, true, {kPergunta.arg("RJ")}, {}, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.load({"delete from FIN_TITULO", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 7001 where UF = 'SP'",
                 "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 7002 where UF = 'RJ'",
                 QStringLiteral("update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = '") +
                     (QString(c.nome).startsWith("saída") ? "S01" : "E01") + "'"});
        db.exec(c.ajuste);
        Partilha(c.remetente, c.destino);
        mensagens.clear();
        m->Erro = false;
        const int falhas = m->FalhasRegistradas();
        TMessageCallback responde([&](const TJSONValue &v) {
            mensagens << TextoValorJSON(v);
            return TJSONValue(c.resposta);
        });
        ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
        m->DataAtual = EncodeDate(2026, 3, 4);
        m->ParcelasProcessadas = 1;
        m->GeraTitulosDIFAL(1, 1, 88, "INTERBASE", Compartilhada(), &responde);
        EXPECT_EQ(mensagens, c.perguntas);
        EXPECT_EQ(Titulos(), c.titulos);
        EXPECT_EQ(m->Erro, c.falha);
        EXPECT_EQ(m->FalhasRegistradas(), falhas + (c.falha ? 1 : 0));
    }
}

TEST_F(TitulosTributo, FalhaAnteriorNaoApagadaNemImpedeOTitulo)
{
    Partilha(30.00, 70.00);
    m->Erro = true;  // an earlier step of the run failed
    Gera();
    EXPECT_EQ(Titulos(), QStringList({"01/7001/30.00", "02/7001/70.00"}));
    EXPECT_TRUE(m->Erro);
}

TEST_F(TitulosTributo, FalhasDoTitulo)
{
    Partilha(30.00, 70.00);
    {
        SCOPED_TRACE("referência cruzada recusada: nenhuma linha, a segunda partilha não é tentada");
        contabil.refCruzada = -1;
        Gera();
        EXPECT_TRUE(Titulos().isEmpty());
        EXPECT_EQ(RefCruzadas().size(), 1);
        EXPECT_TRUE(Lancamentos().isEmpty());
        EXPECT_TRUE(m->Erro);
    }
    {
        SCOPED_TRACE("lançamento contábil recusado: o título fica, a segunda partilha não é tentada");
        contabil.refCruzada = 42;
        contabil.resultado = false;
        contabil.chamadas.clear();
        m->Erro = false;
        Gera();
        EXPECT_EQ(Titulos(), QStringList({"01/7001/30.00"}));
        EXPECT_EQ(Lancamentos().size(), 1);
        EXPECT_TRUE(m->Erro);
    }
    {
        SCOPED_TRACE("inserção recusada: sem lançamento contábil");
        db.load({"delete from FIN_TITULO", "create exception E_TITULO_RECUSADO 'titulo recusado'",
                 "create trigger T_RECUSA_TITULO for FIN_TITULO before insert as begin"
                 " exception E_TITULO_RECUSADO; end"});
        contabil.resultado = true;
        contabil.chamadas.clear();
        m->Erro = false;
        Gera();
        EXPECT_TRUE(Titulos().isEmpty());
        EXPECT_EQ(RefCruzadas().size(), 1);
        EXPECT_TRUE(Lancamentos().isEmpty());
        EXPECT_TRUE(m->Erro);
    }
}

// The query's options for the families that take the entry-side condition
// whatever the kind and ask for another state only on exits.
TEST_F(TitulosTributo, ConsultaDaFamiliaPelasSuasOpcoes)
{
    ModuloTributo::TFamiliaTributo familia = ModuloTributo::FamiliaDIFAL();
    familia.Valores = {{"coalesce(CAPA.VAL_ICMS_PARTIL_UF_DEST, 0) + 1", "VALOR"}};
    familia.ColunaOrigem.clear();
    familia.ColunaBanco.clear();
    familia.ColunasParametro = {"DUPLICATA_PREVISAO"};
    TClientDataSet linhas;
    const auto abre = [&](const QString &tipoNota) {
        m->AbreTributo(familia, m->sdsAux, &linhas, 1, 1, 88, tipoNota);
        QStringList r;
        for (linhas.First(); !linhas.Eof(); linhas.Next())
            r << Campo(&linhas, "CONDICAO") + "/" + Campo(&linhas, "ORIGEM") + "/" + Campo(&linhas, "VALOR") + "/" +
                     Campo(&linhas, "CLIENTE_REVENDA") + "/" + Campo(&linhas, "CLIENTE") + "/" +
                     Campo(&linhas, "UF_REVENDA") + "/" + Campo(&linhas, "UF_CLIENTE") + "/" +
                     Campo(&linhas, "DTA_BASE_PAGAMENTO");
        return r;
    };
    Partilha(0, 0);
    EXPECT_EQ(abre("E"), QStringList({"900/40/1/7001/7002/SP/RJ/E"}));
    EXPECT_EQ(abre("S"), QStringList({"901/41/1/7001/7002/SP/RJ/E"}));
    EXPECT_NE(linhas.FindField("DUPLICATA_PREVISAO"), nullptr);
    EXPECT_EQ(linhas.FindField("ORIGEM_DIFAL"), nullptr);
    db.exec("update FAT_MOVIMENTO_CAPA set UF_CLIENTE = 'SP'");
    EXPECT_TRUE(abre("E").isEmpty());
    familia.SempreCondicaoEntrada = true;
    familia.InterestadualSoSaida = true;
    EXPECT_EQ(abre("E"), QStringList({"900/40/1/7001/7001/SP/SP/E"}));
    EXPECT_TRUE(abre("S").isEmpty());
    db.exec("update FAT_MOVIMENTO_CAPA set UF_CLIENTE = 'RJ'");
    EXPECT_EQ(abre("S"), QStringList({"900/40/1/7001/7002/SP/RJ/E"}));
    db.exec("update FIN_PARAMETRO set GERA_TITULO_PAGAR_DIFAL = 'N'");
    EXPECT_TRUE(abre("S").isEmpty());
}

// The frame's bank guard, which a family that needs the condition's bank
// turns on: a warning with OK only, no cross reference, no row.
TEST_F(TitulosTributo, FamiliaQueExigeBancoSemBanco)
{
    auto dialogos = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService usaDialogos(dialogos);
    dialogos->Enqueue(ui::mrOk);
    ModuloTributo::TFamiliaTributo familia = ModuloTributo::FamiliaDIFAL();
    familia.ColunaOrigem.clear();
    familia.ColunaBanco.clear();
    familia.ColunaGrupo.clear();
    familia.ColunaTransacao.clear();
    familia.PadraoDuplicado.clear();
    familia.AvisoSemBanco = QStringLiteral("Sem banco para a condição. ");

    ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
    m->DataAtual = EncodeDate(2026, 3, 4);
    m->ParcelasProcessadas = 1;
    TClientDataSet linha;
    m->sdsAux->Close();
    m->sdsAux->SetCommandText("select cast('2026-03-02' as date) as DTA_ENTRADA_SAIDA, 5 as USUARIO,"
                              " 77 as OPERACAO, 1001 as NUMERO_NOTA_FISCAL, 4 as DEPARTAMENTO,"
                              " 900 as CONDICAO, 40 as ORIGEM, 'E' as DTA_BASE_PAGAMENTO from RDB$DATABASE");
    m->CopiaParaClientDataSet(m->sdsAux, &linha);

    db.exec("delete from FAT_REF_CONDICAO_BANCO");
    EXPECT_FALSE(m->GravaTituloTributo(familia, &linha, 1, 1, 88, "INTERBASE", 33.30, &callback, "E", 7001));
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(dialogos->Last().text, familia.AvisoSemBanco);
    EXPECT_EQ(dialogos->Last().type, ui::mtWarning);
    EXPECT_EQ(dialogos->Last().buttons, ui::TMsgDlgButtons(ui::mbOK));
    EXPECT_TRUE(RefCruzadas().isEmpty());
    EXPECT_TRUE(Titulos().isEmpty());
    EXPECT_TRUE(m->Erro);

    // With the condition's bank the title is written, without GRUPO or
    // TRANSACAO columns of its own.
    db.exec("insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 900, 341)");
    EXPECT_TRUE(m->GravaTituloTributo(familia, &linha, 1, 1, 88, "INTERBASE", 33.30, &callback, "E", 7001));
    EXPECT_EQ(Titulos(), QStringList({"01/7001/33.30"}));
    EXPECT_EQ(dialogos->Calls().size(), 1u);
}

} // namespace
