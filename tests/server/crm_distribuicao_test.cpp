// Contact distribution on a Firebird copy: the first day with room in a
// salesperson's daily quota, the round robin, the campaign destinations, the
// last handler against the selection list, the skipped customers and the
// lists that stop the distribution.
#include "framework/UAplicacao.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "server/udmGeralServer.h"
#include "servidor_apoio.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An in-memory packet with integer columns (CHASSI is text).
DataPacket Pacote(const QStringList &colunas, const QList<QVariantList> &linhas)
{
    // Every column is an integer except CHASSI, a 20-character string. Rows are appended in the
    // given order, and the data set's content is returned.
    TClientDataSet cds(nullptr);
    for (const QString &c : colunas)
        if (c == QLatin1String("CHASSI"))
            cds.FieldDefs().Add(c, ftString, 20);
        else
            cds.FieldDefs().Add(c, ftInteger);
    cds.CreateDataSet();
    for (const QVariantList &l : linhas)
        cds.AppendRecord(l);
    return cds.Data();
}

struct Distribuicao
{
    QList<int> clientes;
    QList<QVariantList> vinculos;  // EMPRESA, REVENDA, VENDEDOR, CLIENTE
    QString origem = QStringLiteral("C");
    QString selCampanha;
    // The round-robin salespeople, one per line separated by CRLF.
    QString rodizio = QStringLiteral("71\r\n72\r\n73");
    // Destination 'A' gives each customer one contact from the round robin.
    QString destino = QStringLiteral("A");
    QString selVendedores;
    int campanha = 0;
    bool verificarAberto = false, encaminharUltimo = false;
    int tipoEncaminhamento = 1, prioridade = 0;
    QString departamentos;
};

class Distribui : public ServidorGeralFirebird<>
{
protected:
    void PreparaSessao() override
    {
        // User 7 and salesperson 70 belong to the session, and 03/03/2025 is a Monday.
        aplicacao.SetUsuario(7);
        aplicacao.SetVendedorUsuario(70);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 3));
    }
    void SetUp() override
    {
        ServidorGeralFirebird::SetUp();
        QStringList dados;
        // Salesperson 7x belongs to user 2x (70 is the session user's).
        for (int v : {70, 71, 72, 73})
            dados << QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO, FUNCAO)"
                                    " values (1, 1, %1, %2, 40, 'V')").arg(v).arg(v == 70 ? 7 : v - 50);
        // Campaign 8 covers all of March with destination 'T'.
        dados << QStringLiteral("insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, TIPO, DES_CAMPANHA, DTA_VALIDADE_INI,"
                                " DTA_VALIDADE_FIM, DESTINO) values (1, 8, 'V', 'Março', '2025-03-01', '2025-03-31', 'T')");
        // 3 to 7, 10 and 11 March are business days. 8 March is marked 'S'.
        for (int dia : {3, 4, 5, 6, 7, 10, 11})
            dados << QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
                                    " values (1, 1, '2025-03-%1', 'N')").arg(dia, 2, 10, QLatin1Char('0'));
        dados << QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
                                " values (1, 1, '2025-03-08', 'S')");
        db.load(dados);
    }

    void Executa(const Distribuicao &d)
    {
        QList<QVariantList> clientes;
        for (int c : d.clientes)
            clientes << QVariantList{c};
        // Customers go in a one-column packet and the vehicle packet is always empty. The date
        // text matches the processing date.
        servidor->DistribuiContatos(
            Pacote({QStringLiteral("CLIENTE")}, clientes),
            Pacote({QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("VENDEDOR"), QStringLiteral("CLIENTE")}, d.vinculos),
            Pacote({QStringLiteral("CLIENTE"), QStringLiteral("CHASSI")}, {}), d.origem, QString(), d.selCampanha,
            d.rodizio, QString(), d.destino, d.selVendedores, QStringLiteral("Contato gerado"), 0, 2, 3, 5, 6, 2025, 3,
            d.campanha, d.verificarAberto, d.encaminharUltimo, QStringLiteral("03/03/2025"), d.tipoEncaminhamento,
            d.prioridade, d.departamentos, nullptr);
    }
    // Salesperson (by user) of each contact written, in contact order, from
    // the first number above `desde`.
    QList<int> Vendedores(int desde = 0)
    {
        QList<int> r;
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(QStringLiteral("select USUARIO_ENCAMINHADO from CAC_CONTATO where CONTATO > %1 and FORMA_CADASTRO = 'A'"
                                          " order by CONTATO").arg(desde)));
        while (q.next())
            r << (q.value(0).toInt() == 7 ? 70 : q.value(0).toInt() + 50);
        return r;
    }
    std::unique_ptr<TClientDataSet> Calendario(const QList<QDate> &dias)
    {
        // Builds an in-memory calendar with one row per day, in the given order.
        auto cds = std::make_unique<TClientDataSet>(nullptr);
        cds->FieldDefs().Add(QStringLiteral("DTA_CALENDARIO"), ftDateTime);
        cds->CreateDataSet();
        for (const QDate &d : dias)
            cds->AppendRecord({rtl::QDateToDateTime(d)});
        return cds;
    }
    void Contato(int numero, const QString &momento, int usuario)
    {
        // Adds an open contact for a given user at a given moment, for the quota counts.
        db.exec(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, USUARIO_ENCAMINHADO, SITUACAO)"
                               " values (1, 1, %1, '%2', %3, 'A')").arg(numero).arg(momento).arg(usuario));
    }
};

TEST_F(Distribui, PrimeiroDiaUtilComVagaNaCota)
{
    // Salesperson 71 now belongs to user 7 and has a quota of 2.
    db.exec(QStringLiteral("update FAT_VENDEDOR set USUARIO = 7, NRO_CONTATOS = 2 where VENDEDOR = 71"));
    Contato(1, QStringLiteral("2025-03-03 09:00:00"), 7);
    // Two contacts on 03/03 at different hours both count for that day, so it is full.
    Contato(2, QStringLiteral("2025-03-03 15:30:00"), 7);
    Contato(3, QStringLiteral("2025-03-05 10:00:00"), 7);
    Contato(4, QStringLiteral("2025-03-08 10:00:00"), 7);
    // User 8's contact does not count and 08/03 is outside the calendar, so 04/03 is the first day
    // with room.
    Contato(5, QStringLiteral("2025-03-04 10:00:00"), 8);  // another user
    auto cal = Calendario({QDate(2025, 3, 3), QDate(2025, 3, 4), QDate(2025, 3, 5), QDate(2025, 3, 6)});
    const rtl::TDateTime segunda = rtl::EncodeDate(2025, 3, 3);
    EXPECT_EQ(servidor->BuscaDataLivreVendedor(71, cal.get(), segunda), rtl::EncodeDate(2025, 3, 4));

    // 04/03 now holds two and 05/03 holds one, so the answer moves to 05/03.
    Contato(6, QStringLiteral("2025-03-04 08:00:00"), 7);
    Contato(7, QStringLiteral("2025-03-04 18:00:00"), 7);
    EXPECT_EQ(servidor->BuscaDataLivreVendedor(71, cal.get(), segunda), rtl::EncodeDate(2025, 3, 5));
    Contato(8, QStringLiteral("2025-03-05 11:00:00"), 7);
    // 05/03 and 06/03 now hold two each, and the calendar has no later day.
    Contato(9, QStringLiteral("2025-03-06 11:00:00"), 7);
    Contato(10, QStringLiteral("2025-03-06 12:00:00"), 7);
    EXPECT_EQ(servidor->BuscaDataLivreVendedor(71, cal.get(), segunda), 0.0);  // the calendar ends
    // Salesperson 72 has no quota, which also gives 0.
    EXPECT_EQ(servidor->BuscaDataLivreVendedor(72, cal.get(), segunda), 0.0);  // no quota
}

TEST_F(Distribui, RodizioEntreTresVendedores)
{
    Distribuicao d;
    d.clientes = {601, 602, 603, 604, 605, 606, 607};
    Executa(d);
    // Seven customers wrap round 71, 72 and 73; salesperson 70 is not in the list.
    EXPECT_EQ(Vendedores(), QList<int>({71, 72, 73, 71, 72, 73, 71}));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from CAC_CONTATO where DES_CONTATO = 'Contato gerado'"
                                       " and ORIGEM = 'C' and DTA_CONTATO >= '2025-03-03'")).toInt(), 7);
}

TEST_F(Distribui, DestinosDaCampanha)
{
    Distribuicao d;
    d.clientes = {601, 602};
    d.selCampanha = QStringLiteral("8");
    d.campanha = 8;
    d.destino = QStringLiteral("T");
    Executa(d);
    // Destination 'T' writes two contacts per customer: one from the round robin and one for the
    // session's 70, each with the campaign's name as description.
    EXPECT_EQ(Vendedores(), QList<int>({71, 70, 72, 70}));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from CAC_CONTATO where CAMPANHA = 8 and DES_CONTATO = 'Março'")).toInt(), 4);

    const int ate = db.scalar(QStringLiteral("select max(CONTATO) from CAC_CONTATO")).toInt();
    // 'M' assigns only the session's salesperson. The following 'A' run begins with 71 rather than
    // continuing where the round robin stopped.
    d.destino = QStringLiteral("M");
    d.clientes = {603, 604};
    Executa(d);
    d.destino = QStringLiteral("A");
    d.clientes = {605};
    Executa(d);  // a new distribution starts the round robin again
    EXPECT_EQ(Vendedores(ate), QList<int>({70, 70, 71}));
}

TEST_F(Distribui, UltimoAtendenteContraAListaDeSelecao)
{
    // Customer 600 is linked to 72 in the list; its last contact was handled
    // by the user of 73.
    db.exec(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, USUARIO_ENCAMINHADO_ORIGINAL, ORIGEM)"
                           " values (1, 1, 1, 600, 23, 'V')"));
    // 73 wins even though it is not in selVendedores. A null ATIVO counts as active. 'N', priority
    // 1 or type 0 each fall back to the linked 72.
    const struct
    {
        const char *caso;
        int prioridade;
        const char *ativo73;
        int tipo;
        int esperado;
    } casos[] = {
        {"last handler wins", 0, "S", 1, 73},
        {"null ATIVO is active", 0, nullptr, 1, 73},
        {"inactive last handler", 0, "N", 1, 72},
        {"the list wins", 1, "S", 1, 72},
        {"handler of another function", 0, "S", 0, 72},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        db.exec(QStringLiteral("update FAT_VENDEDOR set ATIVO = %1 where VENDEDOR = 73")
                    .arg(c.ativo73 ? QStringLiteral("'%1'").arg(QLatin1String(c.ativo73)) : QStringLiteral("null")));
        // Only contacts after this number are read, which leaves out the fixture contact and
        // earlier cases.
        const int ate = db.scalar(QStringLiteral("select max(CONTATO) from CAC_CONTATO")).toInt();
        Distribuicao d;
        d.clientes = {600};
        d.vinculos = {{1, 1, 72, 600}};
        d.selVendedores = QStringLiteral("'1.1.71', '1.1.72'");
        d.encaminharUltimo = true;
        d.prioridade = c.prioridade;
        d.tipoEncaminhamento = c.tipo;
        d.departamentos = QStringLiteral("1.1.40");
        Executa(d);
        EXPECT_EQ(Vendedores(ate), QList<int>({c.esperado}));
    }
}

TEST_F(Distribui, ClienteComContatoAbertoIgualFicaDeFora)
{
    // 602's open contact has the same type, sub-type, form and traffic as the distribution.
    db.exec(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_CONTATO,"
                           " SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO) values (1, 1, 1, 602, 'C', 'A', 2, 3, 5, 6)"));
    // 603's open contact differs only in traffic (9 against 6), so it does not block.
    db.exec(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_CONTATO,"
                           " SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO) values (1, 1, 2, 603, 'C', 'A', 2, 3, 5, 9)"));
    Distribuicao d;
    d.clientes = {601, 602, 603};
    d.verificarAberto = true;
    Executa(d);
    // 602 is skipped without taking a turn, so 601 gets 71 and 603 gets 72.
    EXPECT_EQ(Vendedores(2), QList<int>({71, 72}));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from CAC_CONTATO where CLIENTE = 602")).toInt(), 1);
}

TEST_F(Distribui, CotaDaRevendaDataOContatoNoDiaLivre)
{
    // With the dealership's quota switch on, salesperson 71 may hold one contact a day.
    db.load({
        QStringLiteral("insert into CAC_PARAMETRO (EMPRESA, REVENDA, UTILIZAR_NRO_CONTATOS) values (1, 1, 'S')"),
        QStringLiteral("update FAT_VENDEDOR set NRO_CONTATOS = 1 where VENDEDOR = 71"),
    });
    // User 21, who owns salesperson 71, already fills 03/03.
    Contato(1, QStringLiteral("2025-03-03 09:00:00"), 21);
    Distribuicao d;
    d.clientes = {601, 602};
    d.rodizio = QStringLiteral("71");
    Executa(d);
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("select cast(DTA_CONTATO as date) from CAC_CONTATO where CONTATO > 1 order by CONTATO")));
    QList<QDate> dias;
    while (q.next())
        dias << q.value(0).toDate();
    // The first contact takes 04/03 and fills it, so the second goes to 05/03.
    EXPECT_EQ(dias, QList<QDate>({QDate(2025, 3, 4), QDate(2025, 3, 5)}));
}

TEST_F(Distribui, ListasInvalidasParamAntesDeGravar)
{
    const struct
    {
        // An empty round robin, a non-numeric salesperson and a department list with brackets are
        // each refused with a message quoting the bad text.
        const char *rodizio, *departamentos, *mensagem;
    } casos[] = {
        {"", "", "Nenhum vendedor informado na lista de distribuição dos contatos."},
        {"71\r\nX1", "", "Vendedor inválido na lista de distribuição: \"X1\"."},
        {"71", "1.1.40) or (1=1", "Lista de departamentos inválida: \"1.1.40) or (1=1\"."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        Distribuicao d;
        d.clientes = {601};
        d.rodizio = QLatin1String(c.rodizio);
        d.departamentos = QLatin1String(c.departamentos);
        d.encaminharUltimo = true;
        try {
            Executa(d);
            ADD_FAILURE() << "no error";
        } catch (const std::exception &e) {
            EXPECT_EQ(MensagemExcecao(e), QString::fromUtf8(c.mensagem));
        }
        // Checked after each case: nothing is written before the error.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from CAC_CONTATO")).toInt(), 0);
    }
}

} // namespace
