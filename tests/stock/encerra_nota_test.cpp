// The closing of a posted invoice (phase 11 of the invoice stock transaction)
// and the counter-sale archive: the rows marked calculated and the header
// closed with its cost totals; the counter lines of the attendance archived
// column by column and deleted, old archived lines purged; the sales contact
// and the attendance closed with the action "VENDA EXECUTADA"; what stays
// untouched for other origins, parameters and an invoice without attendance;
// and a failing statement through the call's failure path.
//
// The calls run on a double of the transaction whose item postings do
// nothing and whose valuation only sums the costs the way the valuation
// does, so that what is seen is this phase's work.
#include "estoque_fixture.h"

#include "platform/data/DBClient.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

class TransacaoEncerramento : public TTransacaoNota
{
public:
    using TTransacaoNota::TTransacaoNota;

    // Stock value of an item whose exit empties its stock: the row costs it
    // in place of VAL_CUSTO_MEDIO.
    QMap<int, double> ValorEstoque;

    void ValorizaItem() override
    {
        TClientDataSet *cds = Modulo.cdsTrNF02;
        const int item = cds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
        TotalCusto += ValorEstoque.value(item, cds->FieldByName(QStringLiteral("VAL_CUSTO_MEDIO"))->AsFloat());
        TotalCustoSemICMSRetido += cds->FieldByName(QStringLiteral("VAL_CUSTO_MEDIO_SEM_ICMSRET"))->AsFloat();
    }
    void EstornaPecasPendentes() override {}
    void PostaItemNormal() override {}
    void PostaTransferenciaRecompraItem() override {}
    void LiberaReservasItem() override {}
    void PostaSubtiposItem() override {}
    void PostaEntradaItem() override {}
    void AcertaResiduoItem() override {}
    void RecalculaReservasItens() override {}
    void ChegadaPecasPendentes() override {}
    void EstornaDemandaSemanal() override {}
};

// Company 1, dealership 1, processing date 20/03/2025: the fixture's entry
// with two rows costed 10.00 and 0 (9.00 and 0 without ICMS-retained).
class EncerraNota : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 20));
        nota.Cabecalho["STATUS"] = Txt("A");
        Custo(nota.AdicionaItem(10, 101), "10.00", "9.00");
        Custo(nota.AdicionaItem(5, 102), "0", "0");
    }
    static void Custo(NotaEntradaFixture::Colunas &linha, const char *custo, const char *semST)
    {
        linha["VAL_CUSTO_MEDIO"] = QLatin1String(custo);
        linha["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = QLatin1String(semST);
    }

    // One whole call on the double.
    int Encerra(const QString &acao = QStringLiteral("N"), const QString &origem = QStringLiteral("null"),
                const QMap<int, double> &valorEstoque = {})
    {
        TArgumentosTransacaoNota a = Argumentos(acao);
        a.DataHoraOperacao = QStringLiteral("20/03/2025 10:00:00");
        a.Origem = origem;
        TransacaoEncerramento t(*modulo, a);
        t.ValorEstoque = valorEstoque;
        return t.Executa();
    }
    void ConfereSucesso(int resultado)
    {
        EXPECT_EQ(resultado, 0) << modulo->sPbMensagemErro.toStdString();
        EXPECT_EQ(modulo->sPbMensagemErro, QString());
    }

    // Read on the call's own connection: inside its open transaction too.
    QSqlQuery Consulta() const { return QSqlQuery(conexao->SQLConnection->Database()); }

    QString Capa()
    {
        QSqlQuery q = Consulta();
        q.exec(QStringLiteral("select STATUS, TOT_CUSTO_MEDIO, TOT_CUSTO_MEDIO_SEM_ICMSRET from FAT_MOVIMENTO_CAPA "
                              "where NUMERO_NOTA_FISCAL = 1001"));
        if (!q.next())
            return QStringLiteral("sem capa");
        const auto valor = [&q](int i) { return q.isNull(i) ? QStringLiteral("-") : q.value(i).toString(); };
        return q.value(0).toString().trimmed() + QLatin1Char(' ') + valor(1) + QLatin1Char('/') + valor(2);
    }
    // CALCULADO of the invoice's rows, in ORDEM.
    QString Calculados()
    {
        return Lista(QStringLiteral("select CALCULADO from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 1001 "
                                    "order by ORDEM"));
    }
    // Every row of a query, its columns joined by ",", the rows by " ".
    QString Lista(const QString &sql)
    {
        QSqlQuery q = Consulta();
        if (!q.exec(sql))
            return QStringLiteral("erro: ") + sql;
        QStringList linhas;
        const int colunas = q.record().count();  // the driver reads the catalogue for it
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < colunas; ++i)
                c << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString().trimmed());
            linhas << c.join(QLatin1Char(','));
        }
        return linhas.join(QLatin1Char(' '));
    }
};

} // namespace

TEST_F(EncerraNota, PostagemFechaANotaComOsTotaisDeCusto)
{
    nota.Grava(db);
    ConfereSucesso(Encerra());
    EXPECT_EQ(Capa(), QStringLiteral("F 10/9"));
    EXPECT_EQ(Calculados(), QStringLiteral("F F"));
    // The statement data sets are left closed, the item copy too.
    EXPECT_FALSE(modulo->cdsTrNF02->Active());
    EXPECT_FALSE(modulo->sdsTrNF02->Active());
}

TEST_F(EncerraNota, TotaisEscritosComPontoDecimal)
{
    struct Caso
    {
        const char *nome;
        QMap<int, double> valorEstoque;
        const char *capa;
    };
    // An exit that empties the stock of item 101 costs its whole stock value
    // (123.45) instead of the row's 10.00; sums of cents stay exact.
    const Caso casos[] = {
        {"custo das linhas", {}, "F 10/9"},
        {"valor do estoque", {{101, 123.45}}, "F 123.45/9"},
        {"centavos somados", {{101, 49.98}, {102, 40.0}}, "F 89.98/9"},
    };
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ConfereSucesso(Encerra(QStringLiteral("N"), QStringLiteral("null"), c.valorEstoque));
        EXPECT_EQ(Capa(), QLatin1String(c.capa));
    }
}

TEST_F(EncerraNota, CancelamentoMarcaAsLinhasSemOsTotaisDeCusto)
{
    nota.Grava(db);
    ConfereSucesso(Encerra(QStringLiteral("C")));
    EXPECT_EQ(Calculados(), QStringLiteral("F F"));
    EXPECT_EQ(Capa(), QStringLiteral("C -/-"));
}

namespace {

// Attendance 40 of the invoice: counter lines of items 7 and 8 with every
// column filled (attendance 41 has one too), its sales contact (origin 'P',
// opened by user 7 by form of contact 2, with actions 1 and 2) and its
// workshop attendance; the dealership archives its counter lines and has one
// taxation per part. Archived lines of older attendances 50 to 52 wait for
// the purge: 50's invoice is dated 09/04/2021 (more than 1440 days before
// the processing date), 51's 10/04/2021, 52's 09/04/2021 but cancelled.
class EncerraBalcao : public EncerraNota
{
protected:
    void SetUp() override
    {
        EncerraNota::SetUp();
        nota.Cabecalho["CONTATO"] = "40";
        nota.ParametroPecas = {{"PECA_MAIS_DE_UMA_TRIBUTACAO", Txt("N")},
                               {"CANCEL_NF_RET_PECAS_E_CONTATO", Txt("S")}};
        nota.Extras
            << "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, RESULTADO, "
               "USUARIO_ABRIU, FORMA_CONTATO) values (1, 1, 40, 'P', 'A', null, 7, 2)"
            << "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 1, 40, 1)"
            << "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 1, 40, 2)"
            << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO) values (1, 1, 40, 'P', 1)";
        for (const auto &[numero, contato, data, status] :
             {std::tuple{9001, 50, "2021-04-09", "F"}, std::tuple{9002, 51, "2021-04-10", "F"},
              std::tuple{9003, 52, "2021-04-09", "C"}}) {
            nota.Extras << QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                          "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, DTA_DOCUMENTO, "
                                          "STATUS) values (1, 1, %1, '1', 'S01', 1, %2, '%3', '%4')")
                               .arg(numero)
                               .arg(contato)
                               .arg(QLatin1String(data), QLatin1String(status))
                        << QStringLiteral("insert into PEC_PECA_BALCAO_NFEMITIDA (EMPRESA, REVENDA, "
                                          "ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM) values (1, 1, %1, 1, 1)")
                               .arg(contato);
        }
    }
    void Grava()
    {
        nota.Grava(db);
        LinhaBalcao(40, 7);
        LinhaBalcao(40, 8);
        LinhaBalcao(41, 7);
    }

    // The columns of a table (name, type, length, precision, scale), in
    // their order.
    QList<QStringList> Colunas(const char *tabela)
    {
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select trim(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, "
                              "coalesce(F.RDB$FIELD_PRECISION, 0), coalesce(F.RDB$FIELD_SCALE, 0) "
                              "from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                              "where RF.RDB$RELATION_NAME = '%1' order by RF.RDB$FIELD_POSITION")
                   .arg(QLatin1String(tabela)));
        QList<QStringList> c;
        while (q.next())
            c << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString()};
        return c;
    }
    // A counter line with a value of its own in every column.
    void LinhaBalcao(int atendimento, int item)
    {
        QStringList nomes, valores;
        int n = 0;
        for (const QStringList &c : Colunas("PEC_PECA_BALCAO")) {
            ++n;
            const QString &nome = c[0];
            const int tipo = c[1].toInt();
            QString v;
            if (nome == QLatin1String("EMPRESA") || nome == QLatin1String("REVENDA")
                || nome == QLatin1String("ORDEM"))
                v = QStringLiteral("1");
            else if (nome == QLatin1String("ATENDE_BALCAO"))
                v = QString::number(atendimento);
            else if (nome == QLatin1String("ITEM_ESTOQUE"))
                v = QString::number(item);
            else if (tipo == 14 || tipo == 37)  // CHAR, VARCHAR
                v = Txt((QStringLiteral("T%1-%2").arg(item).arg(n)).left(c[2].toInt()));
            else if (tipo == 35)  // TIMESTAMP
                v = Txt(QStringLiteral("2025-03-%1 10:%2:00").arg(item, 2, 10, QLatin1Char('0')).arg(n % 60));
            else if (tipo == 12)  // DATE
                v = Txt(QStringLiteral("2025-02-%1").arg(item, 2, 10, QLatin1Char('0')));
            else if (c[4].toInt() < 0)  // NUMERIC
                v = QStringLiteral("%1.%2").arg(n).arg(item);
            else
                v = QString::number(1000 * item + n);
            nomes << nome;
            valores << v;
        }
        db.exec(QStringLiteral("insert into PEC_PECA_BALCAO (%1) values (%2)")
                    .arg(nomes.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    }
    // Every column of the rows of a table, in the archive's column order.
    QString Linhas(const char *tabela, const QString &filtro)
    {
        QStringList nomes;
        for (const QStringList &c : Colunas("PEC_PECA_BALCAO_NFEMITIDA"))
            nomes << c[0];
        return Lista(QStringLiteral("select %1 from %2 where %3 order by ITEM_ESTOQUE, ORDEM")
                         .arg(nomes.join(QStringLiteral(", ")), QLatin1String(tabela), filtro));
    }
    QString Balcao() { return Lista(QStringLiteral("select ATENDE_BALCAO, ITEM_ESTOQUE from PEC_PECA_BALCAO "
                                                   "order by ATENDE_BALCAO, ITEM_ESTOQUE")); }
    QString Arquivo() { return Lista(QStringLiteral("select ATENDE_BALCAO, ITEM_ESTOQUE from PEC_PECA_BALCAO_NFEMITIDA "
                                                    "order by ATENDE_BALCAO, ITEM_ESTOQUE")); }
    QString Contato()
    {
        return Lista(QStringLiteral("select SITUACAO, RESULTADO, cast(DTA_FECHAMENTO as date) from CAC_CONTATO "
                                    "where CONTATO = 40"));
    }
    QString Atendimento() { return Lista(QStringLiteral("select SITUACAO from OFI_ATENDIMENTO where CONTATO = 40")); }
    QString Providencias()
    {
        return Lista(QStringLiteral("select PROVIDENCIA, USUARIO, FORMA_CONTATO, TIPO_PROVIDENCIA, SUB_TIPO_PROVIDENCIA, "
                                    "cast(DTA_PROVIDENCIA as date), DES_PROVIDENCIA, ATIVO_PASSIVO, USUARIO_ENCAMINHADO "
                                    "from CAC_PROVIDENCIA where CONTATO = 40 order by PROVIDENCIA"));
    }
    static constexpr const char *kPurgados = "51,1 52,1";
    static constexpr const char *kNadaPurgado = "50,1 51,1 52,1";
    static constexpr const char *kProvidenciasAntes = "1,-,-,-,-,-,-,-,- 2,-,-,-,-,-,-,-,-";
};

} // namespace

TEST_F(EncerraBalcao, ArquivoTemAsMesmasColunasDaLinhaDeBalcao)
{
    const QList<QStringList> balcao = Colunas("PEC_PECA_BALCAO");
    QList<QStringList> arquivo = Colunas("PEC_PECA_BALCAO_NFEMITIDA");
    EXPECT_EQ(arquivo.size(), 152);
    QList<QStringList> ordenadas = balcao;
    std::sort(ordenadas.begin(), ordenadas.end());
    std::sort(arquivo.begin(), arquivo.end());
    EXPECT_EQ(ordenadas, arquivo);
}

TEST_F(EncerraBalcao, PostagemArquivaEExcluiAsLinhasEFechaOContato)
{
    Grava();
    const QString origem = Linhas("PEC_PECA_BALCAO", QStringLiteral("ATENDE_BALCAO = 40"));
    ConfereSucesso(Encerra());
    // Both lines archived with all their columns, none left; the other
    // attendance's line stays; the old invoice's archive is purged.
    EXPECT_EQ(Linhas("PEC_PECA_BALCAO_NFEMITIDA", QStringLiteral("ATENDE_BALCAO = 40")).toStdString(),
              origem.toStdString());
    EXPECT_EQ(Balcao(), QStringLiteral("41,7"));
    EXPECT_EQ(Arquivo(), QStringLiteral("40,7 40,8 51,1 52,1"));

    EXPECT_EQ(Contato(), QStringLiteral("F,R,2025-03-20"));
    EXPECT_EQ(Atendimento(), QStringLiteral("9"));
    EXPECT_EQ(Providencias(), QLatin1String(kProvidenciasAntes)
                                  + QStringLiteral(" 3,7,2,F,N,2025-03-20,VENDA EXECUTADA,P,7"));
    EXPECT_EQ(Capa(), QStringLiteral("F 10/9"));
}

TEST_F(EncerraBalcao, ParametrosDecidemArquivoEExclusao)
{
    struct Caso
    {
        const char *nome;
        const char *comandoParametro;
        const char *balcao;
        const char *arquivo;
    };
    const Caso casos[] = {
        {"sem arquivo", "update PEC_PARAMETRO set CANCEL_NF_RET_PECAS_E_CONTATO = 'N'", "41,7", kNadaPurgado},
        {"arquivo nulo", "update PEC_PARAMETRO set CANCEL_NF_RET_PECAS_E_CONTATO = null", "41,7", kNadaPurgado},
        {"dupla tributação", "update PEC_PARAMETRO set PECA_MAIS_DE_UMA_TRIBUTACAO = 'S'", "40,7 40,8 41,7",
         kNadaPurgado},
        {"sem parâmetro", "delete from PEC_PARAMETRO", "40,7 40,8 41,7", kNadaPurgado},
    };
    Grava();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(conexao->IniciaTransacao());
        db.exec(QLatin1String(c.comandoParametro));
        ConfereSucesso(Encerra());
        EXPECT_EQ(Balcao(), QLatin1String(c.balcao));
        EXPECT_EQ(Arquivo(), QLatin1String(c.arquivo));
        // The contact is closed whatever the counter lines' fate.
        EXPECT_EQ(Contato(), QStringLiteral("F,R,2025-03-20"));
        ASSERT_TRUE(conexao->RollbackTransacao());
        // db.exec commits at once: put the parameters back.
        db.exec(QStringLiteral("delete from PEC_PARAMETRO"));
        db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PECA_MAIS_DE_UMA_TRIBUTACAO, "
                               "CANCEL_NF_RET_PECAS_E_CONTATO) values (1, 1, 'N', 'S')"));
    }
}

TEST_F(EncerraBalcao, ContatoSemUsuarioOuDeOutraOrigem)
{
    Grava();
    // Without the user who opened it: closed, no action.
    db.exec(QStringLiteral("update CAC_CONTATO set USUARIO_ABRIU = 0"));
    ASSERT_TRUE(conexao->IniciaTransacao());
    ConfereSucesso(Encerra());
    EXPECT_EQ(Contato(), QStringLiteral("F,R,2025-03-20"));
    EXPECT_EQ(Atendimento(), QStringLiteral("9"));
    EXPECT_EQ(Providencias(), QLatin1String(kProvidenciasAntes));
    ASSERT_TRUE(conexao->RollbackTransacao());

    // Nor without its form of contact; and a first action is number 1.
    db.exec(QStringLiteral("update CAC_CONTATO set USUARIO_ABRIU = 7, FORMA_CONTATO = null"));
    ASSERT_TRUE(conexao->IniciaTransacao());
    ConfereSucesso(Encerra());
    EXPECT_EQ(Providencias(), QLatin1String(kProvidenciasAntes));
    ASSERT_TRUE(conexao->RollbackTransacao());
    db.exec(QStringLiteral("update CAC_CONTATO set FORMA_CONTATO = 2"));
    db.exec(QStringLiteral("delete from CAC_PROVIDENCIA"));
    ASSERT_TRUE(conexao->IniciaTransacao());
    ConfereSucesso(Encerra());
    EXPECT_EQ(Providencias(), QStringLiteral("1,7,2,F,N,2025-03-20,VENDA EXECUTADA,P,7"));
    ASSERT_TRUE(conexao->RollbackTransacao());

    // A contact and an attendance of another origin are not closed; the
    // counter lines still go.
    db.exec(QStringLiteral("update CAC_CONTATO set ORIGEM = 'O'"));
    db.exec(QStringLiteral("update OFI_ATENDIMENTO set ORIGEM = 'O'"));
    ConfereSucesso(Encerra());
    EXPECT_EQ(Contato(), QStringLiteral("A,-,-"));
    EXPECT_EQ(Atendimento(), QStringLiteral("1"));
    EXPECT_EQ(Providencias(), QString());
    EXPECT_EQ(Balcao(), QStringLiteral("41,7"));
}

TEST_F(EncerraBalcao, SoAsOrigensDoBalcaoEncerramOAtendimento)
{
    Grava();
    for (const char *origem : {"null", "", "ST", "ATENDIMENTOBALCAO"}) {
        SCOPED_TRACE(origem);
        ASSERT_TRUE(conexao->IniciaTransacao());
        ConfereSucesso(Encerra(QStringLiteral("N"), QLatin1String(origem)));
        EXPECT_EQ(Balcao(), QStringLiteral("41,7"));
        EXPECT_EQ(Contato(), QStringLiteral("F,R,2025-03-20"));
        ASSERT_TRUE(conexao->RollbackTransacao());
    }
    // Any other origin, and a cancellation, close the invoice's rows only.
    for (const auto &[acao, origem] : {std::pair{"N", "X"}, std::pair{"N", "st"}, std::pair{"C", "null"}}) {
        SCOPED_TRACE(std::string(acao) + "/" + origem);
        ASSERT_TRUE(conexao->IniciaTransacao());
        ConfereSucesso(Encerra(QLatin1String(acao), QLatin1String(origem)));
        EXPECT_EQ(Calculados(), QStringLiteral("F F"));
        EXPECT_EQ(Balcao(), QStringLiteral("40,7 40,8 41,7"));
        EXPECT_EQ(Arquivo(), QLatin1String(kNadaPurgado));
        EXPECT_EQ(Contato(), QStringLiteral("A,-,-"));
        EXPECT_EQ(Atendimento(), QStringLiteral("1"));
        EXPECT_EQ(Providencias(), QLatin1String(kProvidenciasAntes));
        ASSERT_TRUE(conexao->RollbackTransacao());
    }
}

// A supplier's invoice has no attendance: its null CONTATO reads 0, and the
// counter line, contact and attendance numbered 0 are not its own.
TEST_F(EncerraBalcao, NotaSemAtendimentoNaoTocaNoBalcao)
{
    nota.Cabecalho.remove("CONTATO");
    nota.Extras << "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, USUARIO_ABRIU, "
                   "FORMA_CONTATO) values (1, 1, 0, 'P', 'A', 7, 2)"
                << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO) values (1, 1, 0, 'P', 1)";
    Grava();
    LinhaBalcao(0, 7);
    ConfereSucesso(Encerra());
    EXPECT_EQ(Capa(), QStringLiteral("F 10/9"));
    EXPECT_EQ(Balcao(), QStringLiteral("0,7 40,7 40,8 41,7"));
    EXPECT_EQ(Arquivo(), QLatin1String(kNadaPurgado));
    EXPECT_EQ(Lista(QStringLiteral("select SITUACAO from CAC_CONTATO order by CONTATO")), QStringLiteral("A A"));
    EXPECT_EQ(Lista(QStringLiteral("select SITUACAO from OFI_ATENDIMENTO order by CONTATO")), QStringLiteral("1 1"));
    EXPECT_EQ(Lista(QStringLiteral("select count(*) from CAC_PROVIDENCIA")), QStringLiteral("2"));
}

TEST_F(EncerraBalcao, ArquivoDeUmItemOuDeAtendimentoQueNaoEhNumero)
{
    Grava();
    // Lines of attendance 0 exist: a text that is not a number must not
    // reach them, nor any other attendance.
    LinhaBalcao(0, 7);
    struct Caso
    {
        const char *atendimento;
        int item;
        const char *arquivo;
    };
    const Caso casos[] = {
        {"40", 7, "40,7 51,1 52,1"},
        {"40", -1, "40,7 40,8 51,1 52,1"},
        {"40", 9, kPurgados},  // the attendance has lines: the purge still runs
        {"abc", -1, kNadaPurgado},
        {"40 or 1=1", -1, kNadaPurgado},
        {"", -1, kNadaPurgado},
        {"41", 8, kPurgados},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.atendimento) + " item " + std::to_string(c.item));
        ASSERT_TRUE(conexao->IniciaTransacao());
        modulo->sdsTrNF03->SetSQLConnection(conexao->SQLConnection);
        modulo->ArquivaPecasBalcaoNFEmitida(modulo->sdsTrNF03, 1, 1, QLatin1String(c.atendimento), c.item);
        EXPECT_EQ(Arquivo(), QLatin1String(c.arquivo));
        // The archive copies; deleting the lines is the caller's.
        EXPECT_EQ(Balcao(), QStringLiteral("0,7 40,7 40,8 41,7"));
        ASSERT_TRUE(conexao->RollbackTransacao());
    }
    modulo->sdsTrNF03->SetSQLConnection(conexao->SQLConnection);
    EXPECT_TRUE(modulo->PermiteArquivarBalcao(modulo->sdsTrNF03, 1, 1, 40));
    EXPECT_FALSE(modulo->PermiteArquivarBalcao(modulo->sdsTrNF03, 1, 1, 42));  // no line
    EXPECT_FALSE(modulo->PermiteArquivarBalcao(modulo->sdsTrNF03, 1, 2, 40));  // no parameters
}

// A statement that fails ends the call through the failure path, and the
// caller's rollback leaves the invoice open with nothing archived.
TEST_F(EncerraBalcao, FalhaDesfeitaPeloChamador)
{
    Grava();
    db.load({QStringLiteral("create exception E_PROVIDENCIA_TESTE 'providência recusada pelo teste'"),
             QStringLiteral("create trigger T_PROVIDENCIA_TESTE for CAC_PROVIDENCIA before insert as "
                            "begin exception E_PROVIDENCIA_TESTE; end")});
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_EQ(Encerra(), 3);
    EXPECT_TRUE(modulo->sPbMensagemErro.contains(QStringLiteral("providência recusada pelo teste")))
        << modulo->sPbMensagemErro.toStdString();
    const QStringList linhas = IntegraPecas().split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 4) << IntegraPecas().toStdString();
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("sdsTrNF02: SELECT MAX(PROVIDENCIA)"))) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("sdsTrNF03: INSERT INTO CAC_PROVIDENCIA"))) << linhas[2].toStdString();
    ASSERT_TRUE(conexao->RollbackTransacao());

    EXPECT_EQ(Capa(), QStringLiteral("A -/-"));
    EXPECT_EQ(Calculados(), QStringLiteral("N N"));
    EXPECT_EQ(Balcao(), QStringLiteral("40,7 40,8 41,7"));
    EXPECT_EQ(Arquivo(), QLatin1String(kNadaPurgado));
    EXPECT_EQ(Contato(), QStringLiteral("A,-,-"));
}
