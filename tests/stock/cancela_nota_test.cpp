// Cancellation and deletion of an invoice by the whole invoice stock
// transaction, and the weekly demand a cancelled Toyota exit takes back.
// Company 1, dealership 1 (its customer code 9001), session user 12,
// operation time 20/03/2025 10:00. Items 101 and 102 have 100 units in stock,
// so that taking an entry back is never refused.
//
// What is seen: the header cancelled with its date and user; the open
// transfer entry of a cancelled or deleted transfer exit deleted in the other
// dealership, and nothing else; the rows of a deleted invoice gone from every
// dependent table, rows of the same number under another series or counter
// kept; the entry's service lines and vendors kept; the header that will not
// go refused with "[Erro 2213]"; the weekly demand of a Toyota exit.
#include "estoque_fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using Colunas = NotaEntradaFixture::Colunas;

// The six key columns of an invoice of company 1, as SQL literals.
Colunas Chave(int revenda, int numero, const char *serie, const char *tipo, int contador)
{
    return {{"EMPRESA", "1"},
            {"REVENDA", QString::number(revenda)},
            {"NUMERO_NOTA_FISCAL", QString::number(numero)},
            {"SERIE_NOTA_FISCAL", Txt(QLatin1String(serie))},
            {"TIPO_TRANSACAO", Txt(QLatin1String(tipo))},
            {"CONTADOR", QString::number(contador)}};
}

QString Insere(const QString &tabela, Colunas c, const Colunas &mais = {})
{
    for (auto it = mais.cbegin(); it != mais.cend(); ++it)
        c.insert(it.key(), it.value());
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(tabela, QStringList(c.keys()).join(QStringLiteral(", ")),
             QStringList(c.values()).join(QStringLiteral(", ")));
}

// An invoice header with one item row per (item, quantity).
QStringList Nota(const Colunas &chave, const Colunas &capa, const QList<std::pair<int, const char *>> &itens)
{
    QStringList sql{Insere(QStringLiteral("FAT_MOVIMENTO_CAPA"), chave, capa)};
    int ordem = 0;
    for (const auto &[item, quantidade] : itens)
        sql << Insere(QStringLiteral("FAT_MOVIMENTO_ITEM"), chave,
                      {{"ORDEM", QString::number(++ordem)},
                       {"ITEM_ESTOQUE", QString::number(item)},
                       {"QUANTIDADE", QLatin1String(quantidade)},
                       {"VAL_CUSTO_MEDIO", "10"},
                       {"VAL_CUSTO_MEDIO_SEM_ICMSRET", "10"},
                       {"CALCULADO", Txt("N")}});
    return sql;
}

class CancelaNota : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 20));
        aplicacao.SetUsuario(12);
        aplicacao.SetClienteRevenda(9001);
        nota.AdicionaItem(10, 101)["QUANTIDADE"] = "2";
        nota.AdicionaItem(20, 102)["QUANTIDADE"] = "3";
        nota.Cabecalho["STATUS"] = Txt("A");
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2025-03-17 09:00:00");
        nota.Extras << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S55', 'S', 'N')"
                    << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('ST5', 'S', 'T')"
                    << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('ET5', 'E', 'T')";
        for (int item : {101, 102})
            nota.Extras << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, "
                                          "QTD_CONTABIL, VAL_ESTOQUE) values (1, 1, %1, 100, 1000)")
                               .arg(item);
    }

    // Attendance 5 of the invoice with OS 10 of chassis "9BW'CH1".
    void AtendimentoComOS(int numero = NotaEntradaFixture::kNumero, const char *tipo = "E01")
    {
        nota.Cabecalho["CONTATO"] = "5";
        nota.Extras << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI, CONTATO_BOUTIQUE) "
                       "values (1, 1, 5, '9BW''CH1', 'N')"
                    << "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) values (1, 1, 5, 10)"
                    << Insere(QStringLiteral("OFI_FICHA_MOVIMENTO"), Chave(1, numero, "1", tipo, 1),
                              {{"CHASSI", Txt("9BW'CH1")}, {"NRO_OS", "10"}});
    }

    // The call on invoice `numero` of type `tipo`, series '1', counter 1.
    int Executa(const QString &acao, int numero = NotaEntradaFixture::kNumero, const char *tipo = "E01")
    {
        TArgumentosTransacaoNota a = Argumentos(acao, numero);
        a.TipoTransacao = QLatin1String(tipo);
        a.DataHoraOperacao = QStringLiteral("20/03/2025 10:00:00");
        return Transaciona(a);
    }
    void ConfereSucesso(int resultado)
    {
        EXPECT_EQ(resultado, 0) << modulo->sPbMensagemErro.toStdString();
        EXPECT_EQ(modulo->sPbMensagemErro, QString());
    }

    // Read on the call's own connection: inside its open transaction too.
    QSqlQuery Consulta() const { return QSqlQuery(conexao->SQLConnection->Database()); }
    void Comando(const QString &sql)
    {
        QSqlQuery q = Consulta();
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // Every row of a query, its columns joined by ",", the rows by " ".
    QString Lista(const QString &sql)
    {
        QSqlQuery q = Consulta();
        if (!q.exec(sql))
            return QStringLiteral("erro: ") + sql;
        QStringList linhas;
        const int colunas = q.record().count();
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

TEST_F(CancelaNota, CancelamentoDeEntradaPostada)
{
    AtendimentoComOS();
    // A second record of the invoice (another OS), and one of another invoice.
    nota.Extras << Insere(QStringLiteral("OFI_FICHA_MOVIMENTO"), Chave(1, 1001, "1", "E01", 1),
                          {{"CHASSI", Txt("9BWOUTRO")}, {"NRO_OS", "11"}})
                << Insere(QStringLiteral("OFI_FICHA_MOVIMENTO"), Chave(1, 1001, "1", "E01", 2),
                          {{"CHASSI", Txt("9BW'CH1")}, {"NRO_OS", "10"}});
    nota.Grava(db);
    ConfereSucesso(Executa(QStringLiteral("N")));
    EXPECT_EQ(Lista("select STATUS, QTD_CONTABIL from FAT_MOVIMENTO_CAPA, PEC_ITEM_REVENDA "
                    "where NUMERO_NOTA_FISCAL = 1001 and ITEM_ESTOQUE = 101"),
              QStringLiteral("F,102"));

    ConfereSucesso(Executa(QStringLiteral("C")));
    EXPECT_EQ(Lista("select STATUS, DTA_CANCELAMENTO_NOTA, USUARIO_CANCELAMENTO from FAT_MOVIMENTO_CAPA "
                    "where NUMERO_NOTA_FISCAL = 1001"),
              QStringLiteral("C,2025-03-20,12"));
    EXPECT_EQ(Lista("select CALCULADO from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 1001 order by ORDEM"),
              QStringLiteral("F F"));
    EXPECT_EQ(Lista("select CONTADOR, CHASSI, NRO_OS from OFI_FICHA_MOVIMENTO"), QStringLiteral("2,9BW'CH1,10"));
    // The movements taken back.
    EXPECT_EQ(Lista("select ITEM_ESTOQUE, QTD_CONTABIL from PEC_ITEM_REVENDA order by ITEM_ESTOQUE"),
              QStringLiteral("101,100 102,100"));
}

namespace {

// Transfer exit 555 series '1' (type ST5) of dealership 1 to dealership 2,
// whose customer code is 600; the entry it left in dealership 2 (type ET5,
// customer 9001, NF_ORIGINAL_TRANS 555) with two items.
class CancelaTransferencia : public CancelaNota
{
protected:
    void SetUp() override
    {
        CancelaNota::SetUp();
        nota.Extras << "insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE) values (1, 2, 600)"
                    << Nota(Chave(1, 555, "1", "ST5", 1), {{"STATUS", Txt("F")}, {"CLIENTE", "600"},
                                                             {"CONTATO", "0"},
                                                             {"DTA_ENTRADA_SAIDA", Txt("2025-03-17")}},
                            {{101, "1"}})
                    << Nota(Chave(1, 555, "1", "E01", 1), {{"STATUS", Txt("F")}, {"CLIENTE", "700"},
                                                             {"CONTATO", "0"},
                                                             {"DTA_ENTRADA_SAIDA", Txt("2025-03-17")}},
                            {{101, "1"}})
                    << Nota(Chave(2, 555, "1", "ET5", 1), {{"STATUS", Txt("A")}, {"CLIENTE", "9001"},
                                                             {"NF_ORIGINAL_TRANS", "555"}},
                            {{101, "1"}, {102, "1"}});
    }
    // The entry's header and item count in dealership 2.
    QString Entrada()
    {
        return Lista("select STATUS, (select count(*) from FAT_MOVIMENTO_ITEM I where I.EMPRESA = C.EMPRESA "
                     "and I.REVENDA = C.REVENDA and I.NUMERO_NOTA_FISCAL = C.NUMERO_NOTA_FISCAL "
                     "and I.SERIE_NOTA_FISCAL = C.SERIE_NOTA_FISCAL and I.TIPO_TRANSACAO = C.TIPO_TRANSACAO "
                     "and I.CONTADOR = C.CONTADOR) from FAT_MOVIMENTO_CAPA C where C.REVENDA = 2");
    }
};

} // namespace

TEST_F(CancelaTransferencia, SoAEntradaAbertaDaSaidaCanceladaOuExcluidaEhExcluida)
{
    struct Caso
    {
        const char *nome;
        const char *antes;  // run inside the transaction, before the call
        const char *tipo;   // the cancelled invoice 555 / '1'
        const char *entrada;
    };
    const Caso casos[] = {
        {"entrada aberta", "", "ST5", ""},
        {"entrada já consolidada", "update FAT_MOVIMENTO_CAPA set STATUS = 'F' where REVENDA = 2", "ST5", "F,2"},
        {"outro cliente", "update FAT_MOVIMENTO_CAPA set CLIENTE = 9002 where REVENDA = 2", "ST5", "A,2"},
        {"outra série", "update FAT_MOVIMENTO_CAPA set SERIE_NOTA_FISCAL = '2' where REVENDA = 2", "ST5", "A,0"},
        {"outra nota original",
         "update FAT_MOVIMENTO_CAPA set NF_ORIGINAL_TRANS = 554 where REVENDA = 2", "ST5", "A,2"},
        {"entrada de outro subtipo", "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'E01' where REVENDA = 2",
         "ST5", "A,0"},
        // A supplier's invoice of the same number and series is no transfer
        // exit: the other dealership's entry is not its own.
        {"compra de mesmo número", "", "E01", "A,2"},
    };
    nota.Grava(db);
    // A deletion of the exit takes the same entry as its cancellation.
    for (const char *acao : {"C", "E"})
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(acao) + " " + c.nome);
            ASSERT_TRUE(conexao->IniciaTransacao());
            if (*c.antes)
                Comando(QLatin1String(c.antes));
            ConfereSucesso(Executa(QLatin1String(acao), 555, c.tipo));
            EXPECT_EQ(Entrada(), QLatin1String(c.entrada));
            EXPECT_EQ(Lista(QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA where REVENDA = 1 and "
                                           "NUMERO_NOTA_FISCAL = 555 and TIPO_TRANSACAO = '%1'")
                                .arg(QLatin1String(c.tipo))),
                      *acao == 'C' ? QStringLiteral("C") : QString());
            ASSERT_TRUE(conexao->RollbackTransacao());
        }
}

namespace {

// Invoice 555 / '1' / counter 1 with one row in every table a deletion
// clears and an OS record of its attendance; the same rows for 555 under
// series '2' and under counter 2.
class ExcluiNota : public CancelaNota
{
protected:
    static constexpr const char *kTabelas[] = {
        "VWB_PEDIDO_RECEBIDO",   "VWB_PEDIDO",         "VWB_PEDIDO_TERCEIRO",
        "VWB_VENDA_NORMAL_NF",   "FAT_NFE_EVENTO",     "FAT_MOVIMENTO_IMPOSTOS",
        "FAT_MOVIMENTO_ITEM_DEVOLUCAO", "FAT_MOVIMENTO_ITEM", "FAT_PARAMETROS_IMPORTACAO_XML",
        "FAT_MOVIMENTO_SERVICO", "FAT_NOTAS_VENDEDOR", "FAT_MOVIMENTO_NFE",
        "FAT_MOVIMENTO_CAPA",    "OFI_FICHA_MOVIMENTO"};

    void Grava(const char *tipo)
    {
        nota.Cabecalho["CONTATO"] = "5";
        nota.Extras << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI, CONTATO_BOUTIQUE) "
                       "values (1, 1, 5, '9BW''CH1', 'N')"
                    << "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) values (1, 1, 5, 10)";
        for (const auto &[serie, contador] : {std::pair{"1", 1}, std::pair{"2", 1}, std::pair{"1", 2}})
            for (const char *tabela : kTabelas)
                nota.Extras << Linha(tabela, Chave(1, 555, serie, tipo, contador));
        nota.Grava(db);
    }
    static QString Linha(const char *tabela, Colunas chave)
    {
        const QString t = QLatin1String(tabela);
        if (t == QLatin1String("FAT_MOVIMENTO_CAPA"))
            return Insere(t, chave, {{"STATUS", Txt("F")}, {"CONTATO", "5"}, {"CLIENTE", "500"},
                                     {"DTA_ENTRADA_SAIDA", Txt("2025-03-17")}});
        if (t == QLatin1String("FAT_MOVIMENTO_ITEM"))
            return Insere(t, chave, {{"ORDEM", "1"}, {"ITEM_ESTOQUE", "101"}, {"QUANTIDADE", "1"},
                                     {"CALCULADO", Txt("N")}});
        if (t == QLatin1String("FAT_MOVIMENTO_IMPOSTOS"))
            return Insere(t, chave, {{"ORDEM_ITEM", "1"}});
        if (t == QLatin1String("FAT_NOTAS_VENDEDOR"))
            return Insere(t, chave, {{"VENDEDOR", "3"}, {"TIPO_VENDEDOR", "1"}});
        if (t == QLatin1String("OFI_FICHA_MOVIMENTO"))
            return Insere(t, chave, {{"CHASSI", Txt("9BW'CH1")}, {"NRO_OS", "10"}});
        if (t == QLatin1String("FAT_PARAMETROS_IMPORTACAO_XML"))  // the number held as text
            chave["NUMERO_NOTA_FISCAL"] = Txt(chave["NUMERO_NOTA_FISCAL"]);
        return Insere(t, chave);
    }
    // The tables that still hold rows of 555 / series / counter, joined by
    // blanks.
    std::string ComLinhas(const char *serie, int contador)
    {
        QStringList t;
        for (const char *tabela : kTabelas)
            if (Lista(QStringLiteral("select count(*) from %1 where NUMERO_NOTA_FISCAL = '555' and "
                                     "SERIE_NOTA_FISCAL = '%2' and CONTADOR = %3")
                          .arg(QLatin1String(tabela), QLatin1String(serie), QString::number(contador)))
                != QLatin1String("0"))
                t << QLatin1String(tabela);
        return t.join(QLatin1Char(' ')).toStdString();
    }
    std::string Todas() const
    {
        QStringList t;
        for (const char *tabela : kTabelas)
            t << QLatin1String(tabela);
        return t.join(QLatin1Char(' ')).toStdString();
    }
};

} // namespace

TEST_F(ExcluiNota, SaidaExcluidaDeTodasAsTabelas)
{
    Grava("S55");
    ConfereSucesso(Executa(QStringLiteral("E"), 555, "S55"));
    EXPECT_EQ(ComLinhas("1", 1), "");
    EXPECT_EQ(ComLinhas("2", 1), Todas());
    EXPECT_EQ(ComLinhas("1", 2), Todas());
    // The exit's unit back in stock.
    EXPECT_EQ(Lista("select QTD_CONTABIL from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 101"), QStringLiteral("101"));
}

// An entry keeps its service lines and vendors; its OS record, written by the
// call itself for any invoice of an attendance with an OS, goes with it.
TEST_F(ExcluiNota, EntradaMantemServicoEVendedoresSemAFicha)
{
    Grava("E01");
    ConfereSucesso(Executa(QStringLiteral("E"), 555, "E01"));
    EXPECT_EQ(ComLinhas("1", 1), "FAT_MOVIMENTO_SERVICO FAT_NOTAS_VENDEDOR");
    EXPECT_EQ(ComLinhas("2", 1), Todas());
    EXPECT_EQ(ComLinhas("1", 2), Todas());
}

TEST_F(ExcluiNota, CapaQueVoltaDepoisDaExclusaoEhErro)
{
    Grava("S55");
    db.load({QStringLiteral("create trigger T_CAPA_VOLTA for FAT_MOVIMENTO_CAPA after delete as begin "
                            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                            "TIPO_TRANSACAO, CONTADOR) values (old.EMPRESA, old.REVENDA, old.NUMERO_NOTA_FISCAL, "
                            "old.SERIE_NOTA_FISCAL, old.TIPO_TRANSACAO, old.CONTADOR); end")});
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_EQ(Executa(QStringLiteral("E"), 555, "S55"), 3);
    EXPECT_EQ(modulo->sPbMensagemErro, QStringLiteral("[Erro 2213] Erro na Exclusão da Capa da Nota Fiscal."));
    EXPECT_TRUE(IntegraPecas().contains(QStringLiteral("sdsTrNF02: SELECT NUMERO_NOTA_FISCAL   FROM "
                                                       "FAT_MOVIMENTO_CAPA  WHERE EMPRESA = 1")))
        << IntegraPecas().toStdString();
    ASSERT_TRUE(conexao->RollbackTransacao());
    EXPECT_EQ(ComLinhas("1", 1), Todas());
    EXPECT_EQ(Lista("select QTD_CONTABIL from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 101"), QStringLiteral("100"));
}

namespace {

// A Toyota dealership's exit 555 / '1' (type S55, which counts for the
// demand) of 2 units of item 101 and 0.5 of item 102, moved on 17/03/2025,
// week 12 of 2025. The weekly demand rows: 101 at 5 / 3 and 102 at 4 / 1 in
// week 202512; 101 at 7 / 4 in the week before.
class DemandaSemanal : public CancelaNota
{
protected:
    void SetUp() override
    {
        CancelaNota::SetUp();
        aplicacao.SetMarca(QStringLiteral("TOYO"));
        nota.Extras << "update FAT_TIPO_TRANSACAO set ATUALIZA_DEMANDA = 'S' where TIPO_TRANSACAO = 'S55'"
                    << Nota(Chave(1, 555, "1", "S55", 1), {{"STATUS", Txt("F")}, {"CONTATO", "0"}, {"CLIENTE", "500"},
                                                            {"DTA_ENTRADA_SAIDA", Txt("2025-03-17 15:30:00")}},
                            {{101, "2"}, {102, "0.5"}})
                    << "insert into TOY_DATA_SEMANA (DATA, SEMANA) values ('2025-03-16', 11)"
                    << "insert into TOY_DATA_SEMANA (DATA, SEMANA) values ('2025-03-17', 12)"
                    << "insert into TOY_DEMANDA_SEMANA (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO_SEMANA, DEMANDA, "
                       "FREQUENCIA) values (1, 1, 101, 202512, 5, 3)"
                    << "insert into TOY_DEMANDA_SEMANA (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO_SEMANA, DEMANDA, "
                       "FREQUENCIA) values (1, 1, 102, 202512, 4, 1)"
                    << "insert into TOY_DEMANDA_SEMANA (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO_SEMANA, DEMANDA, "
                       "FREQUENCIA) values (1, 1, 101, 202511, 7, 4)";
        nota.Grava(db);
    }
    QString Demanda()
    {
        return Lista("select ITEM_ESTOQUE, ANO_SEMANA, DEMANDA, FREQUENCIA from TOY_DEMANDA_SEMANA "
                     "order by ANO_SEMANA, ITEM_ESTOQUE");
    }
    static constexpr const char *kIntacta = "101,202511,7,4 101,202512,5,3 102,202512,4,1";
};

} // namespace

TEST_F(DemandaSemanal, SaidaCanceladaDevolveADemandaDaSemana)
{
    ConfereSucesso(Executa(QStringLiteral("C"), 555, "S55"));
    EXPECT_EQ(Demanda(), QStringLiteral("101,202511,7,4 101,202512,3,2 102,202512,3.5,0"));
}

TEST_F(DemandaSemanal, SemSemanaOuForaDaRegraNadaMuda)
{
    struct Caso
    {
        const char *nome;
        const char *antes;
        const char *marca;
        const char *acao;
    };
    const Caso casos[] = {
        {"data sem semana", "delete from TOY_DATA_SEMANA where SEMANA = 12", "TOYO", "C"},
        {"semana sem a linha do item", "update TOY_DEMANDA_SEMANA set ANO_SEMANA = ANO_SEMANA + 100", "TOYO", "C"},
        {"outra marca", "", "FORD", "C"},
        {"exclusão", "", "TOYO", "E"},
        {"tipo que não atualiza a demanda", "update FAT_TIPO_TRANSACAO set ATUALIZA_DEMANDA = 'N'", "TOYO", "C"},
        {"entrada", "update FAT_TIPO_TRANSACAO set TIPO = 'E' where TIPO_TRANSACAO = 'S55'", "TOYO", "C"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        aplicacao.SetMarca(QLatin1String(c.marca));
        ASSERT_TRUE(conexao->IniciaTransacao());
        if (*c.antes)
            Comando(QLatin1String(c.antes));
        const QString antes = Demanda();
        ConfereSucesso(Executa(QLatin1String(c.acao), 555, "S55"));
        EXPECT_EQ(Demanda(), antes);
        ASSERT_TRUE(conexao->RollbackTransacao());
    }
}
