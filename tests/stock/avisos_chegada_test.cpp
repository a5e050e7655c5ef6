// The arrival notices of an entry row (TTransacaoNota::AvisaChegadaPendentes)
// on the stock fixture's entry (invoice user 3, item 101 "P101" / "FILTRO DE
// OLEO", order 900, operation time 02/03/2026 10:00:00): recipients and
// copies by the dealership's parameters, full and partial texts, rows
// without order, the Toyota demand mark, the Cummins observation, the SMS,
// quotes in names, and contacts without an opener; then a whole posting.
#include "estoque_fixture.h"

#include "server/udmFuncoesGeraisServer.h"

#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Records the SMS calls and answers as told.
class SMSGravado : public IFuncoesGeraisServer
{
public:
    // These three flags are the answers given by UtilizaMensagemSMS, PermiteSMSEvento and
    // ClienteAceitaSMS.
    bool Utiliza = true, Permite = true, Aceita = true;
    // Handed out through ClienteAceitaSMS. The cases that set either one to 0 expect no SMS.
    int DDD = 11, Celular = 987654321;
    // Holds one "|"-joined line per GeraMensagemSMS call, in call order.
    QStringList Chamadas;

    bool ClienteAceitaSMS(int, int &PaisCelular, int &DDDCelular, int &Celular_) override
    {
        // The country code is always 55, whatever the client.
        PaisCelular = 55;
        DDDCelular = DDD;
        Celular_ = Celular;
        return Aceita;
    }
    bool PermiteSMSEvento(int, int, const QString &Evento, const QString &TiposOS) override
    {
        // Only event "P" with an empty OS-type list is allowed; any other event or type list is
        // refused.
        return Permite && Evento == QLatin1String("P") && TiposOS.isEmpty();
    }
    bool UtilizaMensagemSMS(int, int) override { return Utiliza; }
    bool GeraMensagemSMS(int Cliente, int PaisCelular, int DDDCelular, int Celular_, const QString &TipoSMS,
                         const QString &Valor, bool Confirmar, TDBXCallback *cb, const QString &TiposOS, int NroOS,
                         int Contato, int EmpresaProposta, int RevendaProposta, int Proposta,
                         int TipoRevisaoServico, const QString &Chassi, const QString &CampanhaRecall) override
    {
        // The fields are client, country, DDD, number, type, value and a confirm flag of 1 or 0.
        // The last field is "vazios" only when every remaining argument is null, empty or zero,
        // and "outros" otherwise.
        Chamadas << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                        .arg(QString::number(Cliente), QString::number(PaisCelular), QString::number(DDDCelular),
                             QString::number(Celular_), TipoSMS, Valor, Confirmar ? "1" : "0",
                             (cb || !TiposOS.isEmpty() || NroOS || Contato || EmpresaProposta || RevendaProposta
                              || Proposta || TipoRevisaoServico || !Chassi.isEmpty() || !CampanhaRecall.isEmpty())
                                 ? "outros"
                                 : "vazios");
        return true;
    }
};

// Builds one entry line: 5 units of item 101 on order 900 at dealership 1, with CONFERENCIA 'N',
// on an invoice of user 3. TIPO_AVISO_RECEBIMENTO starts as 'T', and sms is installed as the
// general-functions server.
class AvisosChegada : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        InstalaFuncoesGeraisServer(&sms);
        nota.Cabecalho["USUARIO"] = "3";
        nota.Estoque[101] = {{"DES_ITEM_ESTOQUE", Txt("FILTRO DE OLEO")}};
        auto &l = nota.AdicionaItem(50, 101);
        l["QUANTIDADE"] = "5";
        l["PEDIDO"] = "900";
        l["REVENDA_PEDIDO"] = "1";
        l["CONFERENCIA"] = Txt("N");
        parametro = {{"TIPO_AVISO_RECEBIMENTO", Txt("T")}};
    }
    void TearDown() override
    {
        // The server pointer is cleared before the base teardown, because sms is destroyed along
        // with the fixture.
        InstalaFuncoesGeraisServer(nullptr);
        EstoqueFirebird::TearDown();
    }
    // Statements are queued on the invoice fixture instead of being run immediately.
    void Extra(const QString &sql) { nota.Extras << sql; }

    // A request of item 101 on order 900 opened by `abriu` (null: none) for a
    // client named `nome`.
    void Pedido(int contato, const char *abriu, const char *nome = nullptr, const char *status = "5",
                const char *observacao = "null", const char *pedido = "900")
    {
        // The client number is 1000 + contact, so contact 50's client is 1050, which is the first
        // field of its SMS line. The opener is spliced in raw, so passing "null" gives a contact
        // with no opener.
        Extra(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, USUARIO_ABRIU, CLIENTE) values "
                             "(1, 1, %1, %2, %3)")
                  .arg(QString::number(contato), QLatin1String(abriu), QString::number(1000 + contato)));
        // A FAT_CLIENTE row is written only when a name is given. Without one, the notice reads
        // "CLIENTE []".
        if (nome)
            Extra(QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME) values (%1, %2)")
                      .arg(QString::number(1000 + contato), Txt(QString::fromUtf8(nome))));
        // Each request is for 2 units of item 101, with CONTADOR 1 and the opener as requester.
        // Status, observation and order go in raw, so observation must be null or a quoted
        // literal, and order "null" gives a request with no order.
        Extra(QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, "
                             "PEDIDO, REVENDA_PEDIDO, QUANTIDADE, STATUS_PROVIDENCIA, OBSERVACAO, USUARIO_SOLICITANTE) "
                             "values (1, 1, %1, 101, 1, %2, 1, 2, '%3', %4, %5)")
                  .arg(QString::number(contato), QLatin1String(pedido), QLatin1String(status),
                       QLatin1String(observacao), QLatin1String(abriu)));
    }
    // Each listed user gets NOTIFICACAO_PECA 'S' at company 1, dealership 1.
    void Sinalizados(std::initializer_list<int> usuarios)
    {
        for (int u : usuarios)
            Extra(QStringLiteral("insert into GER_USUARIO_REVENDA (EMPRESA, REVENDA, USUARIO, NOTIFICACAO_PECA) "
                                 "values (1, 1, %1, 'S')")
                      .arg(u));
    }

    // The notices of the entry row for these lists, on a call run up to its
    // item copy (the fixture's invoice written first).
    void Avisa(TListasChegada listas, bool semPedido = false)
    {
        if (semPedido)
            nota.Itens[0]["PEDIDO"] = "null";
        // The parameters are copied over before Grava, so each test can change parametro right up
        // to this call.
        nota.ParametroPecas = parametro;
        nota.Grava(db);
        TArgumentosTransacaoNota a = Argumentos();
        a.DataHoraOperacao = QStringLiteral("02/03/2026 10:00:00");
        t = std::make_unique<TTransacaoNota>(*modulo, a);
        t->ValidaArgumentos();
        t->Prepara();
        t->LeParametros();
        t->LeCabecalho();
        t->LeItens();
        t->Linha.ItemEstoque = 101;
        // The order list defaults to '900', the line's order, unless the caller gave one or the
        // row has no order.
        if (listas.Pedidos.isEmpty() && !semPedido)
            listas.Pedidos = QStringLiteral("'900'");
        listas.ColunaPendente = QStringLiteral("REVENDA_PEDIDO");
        t->AvisaChegadaPendentes(listas);
    }
    // Marks these contacts as fully arrived on order 900.
    static TListasChegada Total(const QString &contatos)
    {
        TListasChegada l;
        l.ContatosTotal = contatos;
        l.PedidosTotal = QStringLiteral("'900'");
        return l;
    }

    struct TMensagem
    {
        // Only the time of day is kept, as HH:mm:ss.
        QString Hora;
        int Origem = 0, Destino = 0;
        QString Assunto, Mensagem;
    };
    // Messages are listed newest stamp first, and every one of them is checked to be in situation
    // 'N'.
    QList<TMensagem> Mensagens()
    {
        QList<TMensagem> r;
        QSqlQuery q(db.database());
        q.exec("select DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO from GER_MENSAGEM "
               "order by DTA_MENSAGEM desc");
        while (q.next()) {
            EXPECT_EQ(q.value(5).toString().trimmed(), "N");
            r.push_back({q.value(0).toDateTime().toString("HH:mm:ss"), q.value(1).toInt(), q.value(2).toInt(),
                         q.value(3).toString(), q.value(4).toString()});
        }
        return r;
    }
    QList<int> Destinos()
    {
        QList<int> d;
        for (const TMensagem &m : Mensagens())
            d << m.Destino;
        return d;
    }

    // Avisa copies this into nota.ParametroPecas.
    NotaEntradaFixture::Colunas parametro;
    SMSGravado sms;
    std::unique_ptr<TTransacaoNota> t;
};

} // namespace

TEST_F(AvisosChegada, ChegadaTotalAvisaQuemAbriuECopiaOsSinalizados)
{
    Pedido(50, "7", "JOSE DA SILVA");
    Pedido(51, "8");
    Sinalizados({7, 9, 10});
    // Contact 50 gets a notice to its opener 7 plus copies to 9 and 10. The flagged opener is not
    // copied twice. Contact 51 gets a notice to 8 plus copies to 7, 9 and 10.
    Avisa(Total("50,51"));

    const auto m = Mensagens();
    ASSERT_EQ(m.size(), 7);
    EXPECT_EQ(Destinos(), QList<int>({7, 9, 10, 8, 7, 9, 10}));
    // The seven stamps step back one second each, starting from 09:59:59, one second before the
    // 10:00:00 operation time.
    const QStringList horas = {"09:59:59", "09:59:58", "09:59:57", "09:59:56", "09:59:55", "09:59:54", "09:59:53"};
    for (int i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].Hora, horas[i]);
        EXPECT_EQ(m[i].Origem, 3);
        EXPECT_EQ(m[i].Assunto, "CHEGADA DE ITEM PENDENTE EMP/REV: 1/1");
    }
    EXPECT_EQ(m[0].Mensagem, "ITEM [P101 - FILTRO DE OLEO] DO PEDIDO [900] PENDENTE CONFORME CONTATO [50] EMP/REV "
                             "[1/1] CLIENTE [JOSE DA SILVA] DEU ENTRADA NO ESTOQUE.");
    // The copy to user 9 carries the same text as the notice to the opener.
    EXPECT_EQ(m[1].Mensagem, m[0].Mensagem);
    // Contact 51's client has no name.
    EXPECT_TRUE(m[3].Mensagem.endsWith("CONTATO [51] EMP/REV [1/1] CLIENTE [] DEU ENTRADA NO ESTOQUE."));
}

TEST_F(AvisosChegada, ChegadaParcialEMarcaDeDemandaToyota)
{
    aplicacao.SetMarca(QStringLiteral("TOYO"));
    Pedido(50, "7", "JOSE DA SILVA");
    Pedido(51, "8");
    // Contacts 50 and 51 each have a counter row for item 101, and contact 50 also has one for
    // item 102.
    for (int c : {50, 51})
        Extra(QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM) "
                             "values (1, 1, %1, 101, 1)")
                  .arg(c));
    Extra("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM) values (1, 1, 50, 102, 2)");
    TListasChegada l = Total("50");
    l.ContatosParcial = "51";
    l.PedidosParcial = "'900'";
    // With no TIPO_AVISO_RECEBIMENTO at all, only the two openers are notified.
    parametro.clear();
    Avisa(l);

    const auto m = Mensagens();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].Destino, 7);
    EXPECT_EQ(m[1].Destino, 8);
    EXPECT_EQ(m[1].Assunto, "CHEGADA PARCIAL DE ITEM PENDENTE EMP/REV: 1/1");
    EXPECT_TRUE(m[1].Mensagem.endsWith("CLIENTE [] DEU ENTRADA PARCIAL NO ESTOQUE."));
    QSqlQuery q(db.database());
    q.exec("select ATENDE_BALCAO, ITEM_ESTOQUE, DEMANDA_CRIADA from PEC_PECA_BALCAO order by 1, 2");
    QStringList marcas;
    while (q.next())
        marcas << q.value(0).toString() + "/" + q.value(1).toString() + ":" + q.value(2).toString().trimmed();
    // Only the fully arrived contact 50's row for item 101 gets the 'X' mark. The partial contact
    // 51 and item 102 stay blank.
    EXPECT_EQ(marcas, QStringList({"50/101:X", "50/102:", "51/101:"}));
}

TEST_F(AvisosChegada, CopiasSoAQuemPediuOuSolicitou)
{
    // With 'U', a flagged user is copied only if they placed order 900 (user 9) or asked for a
    // request on it (users 11 and 7). User 10 placed order 901 and gets nothing.
    parametro = {{"TIPO_AVISO_RECEBIMENTO", Txt("U")}};
    Pedido(50, "7");
    Sinalizados({7, 9, 10, 11});
    Extra("insert into PEC_PEDIDO (EMPRESA, REVENDA, PEDIDO, USUARIO) values (1, 1, 900, 9)");
    Extra("insert into PEC_PEDIDO (EMPRESA, REVENDA, PEDIDO, USUARIO) values (1, 1, 901, 10)");
    // User 11 asked for a request of the order; 7 did too (the opener).
    Extra("update OFI_PECA_PENDENTE set USUARIO_SOLICITANTE = 11");
    Extra("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, PEDIDO, REVENDA_PEDIDO, "
          "QUANTIDADE, STATUS_PROVIDENCIA, USUARIO_SOLICITANTE) values (1, 1, 52, 101, 1, 900, 1, 1, '0', 7)");
    Avisa(Total("50"));
    EXPECT_EQ(Destinos(), QList<int>({7, 9, 11}));
}

TEST_F(AvisosChegada, SemCopiasNaConferencia)
{
    // With type '1' and purchase-receipt control on, only opener 7 is written to, and flagged user
    // 9 gets no copy.
    parametro = {{"TIPO_AVISO_RECEBIMENTO", Txt("1")}, {"CONTROLE_RECEBIMENTO_COMPRA", Txt("S")}};
    Pedido(50, "7");
    Sinalizados({9});
    Avisa(Total("50"));
    EXPECT_EQ(Destinos(), QList<int>({7}));
}

struct CasoSemPedido
{
    // A nullptr notificacao or usuario leaves that parameter unset.
    const char *nome, *notificacao, *usuario;
    QList<int> destinos;
};

class AvisosSemPedido : public AvisosChegada, public ::testing::WithParamInterface<CasoSemPedido>
{
};

TEST_P(AvisosSemPedido, LinhaSemPedidoAvisaOsPedidosDoItem)
{
    const CasoSemPedido &c = GetParam();
    // Flagged user 9 is never copied here, because the row has no order.
    parametro = {{"TIPO_AVISO_RECEBIMENTO", Txt("T")}};
    if (c.notificacao)
        parametro["NOTIFICACAO_SEM_PEDIDO"] = Txt(QLatin1String(c.notificacao));
    if (c.usuario)
        parametro["USUARIO_NOTIFICACAO_SEM_PEDIDO"] = QLatin1String(c.usuario);
    Sinalizados({9});
    // Requests of the item waiting without an order.
    Pedido(50, "7", nullptr, "0", "null", "null");
    Pedido(51, "8", nullptr, "3", "null", "null");
    Pedido(52, "4", nullptr, "6", "null", "null");  // partly arrived: not notified
    Pedido(53, "6", nullptr, "5", "null", "null");
    Avisa(TListasChegada(), true);
    EXPECT_EQ(Destinos(), c.destinos);
    for (const TMensagem &m : Mensagens())
        EXPECT_TRUE(m.Mensagem.startsWith("ITEM [P101 - FILTRO DE OLEO] PENDENTE CONFORME CONTATO [")) << m.Mensagem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, AvisosSemPedido,
    ::testing::Values(
        // Every waiting request's opener, no copies (the row has no order).
        CasoSemPedido{"Vazio", nullptr, nullptr, {7, 8, 6}},
        CasoSemPedido{"N", "N", nullptr, {}},
        CasoSemPedido{"S", "S", "12", {12, 12, 12}}),
    [](const ::testing::TestParamInfo<CasoSemPedido> &i) { return std::string(i.param.nome); });

TEST_F(AvisosChegada, UsuarioSemPedidoRecebeTambemOsDeLinhaComPedido)
{
    // With the "S" notification on and user 12 set, a line that has an order sends its notice to
    // 12 instead of opener 7. Flagged user 9 is still copied, and flagged user 12 is not copied
    // again.
    parametro["NOTIFICACAO_SEM_PEDIDO"] = Txt("S");
    parametro["USUARIO_NOTIFICACAO_SEM_PEDIDO"] = "12";
    Pedido(50, "7");
    Sinalizados({9, 12});
    Avisa(Total("50"));
    EXPECT_EQ(Destinos(), QList<int>({12, 9}));
}

TEST_F(AvisosChegada, AspasECummins)
{
    aplicacao.SetMarca(QStringLiteral("CUMI"));
    nota.Estoque[101] = {{"DES_ITEM_ESTOQUE", Txt("O'RING")}};
    // The item description loses its quote and becomes ORING. The client name keeps its quote, and
    // the observation 'URGENTE' appears as OBSERVACAO [URGENTE].
    Pedido(50, "7", "AUTOPECAS D'ÁGUA", "5", "'URGENTE'");
    Avisa(Total("50"));
    const auto m = Mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].Mensagem, QString::fromUtf8("ITEM [P101 - ORING] DO PEDIDO [900] OBSERVACAO [URGENTE] PENDENTE "
                                               "CONFORME CONTATO [50] EMP/REV [1/1] CLIENTE [AUTOPECAS D'ÁGUA] DEU "
                                               "ENTRADA NO ESTOQUE."));
}

TEST_F(AvisosChegada, SMSUmaVezPorAvisoSemCopias)
{
    Pedido(50, "7", "JOSE DA SILVA");
    Pedido(51, "8");
    Sinalizados({9});
    // One SMS goes out per notice, for clients 1050 and 1051. The copy to user 9 sends none. The
    // value is the item description and the confirm flag is 0.
    Avisa(Total("50,51"));
    EXPECT_EQ(sms.Chamadas, QStringList({"1050|55|11|987654321|P|FILTRO DE OLEO|0|vazios",
                                         "1051|55|11|987654321|P|FILTRO DE OLEO|0|vazios"}));
}

TEST_F(AvisosChegada, SemSMSQuandoAlgumaRespostaNega)
{
    struct Caso
    {
        const char *nome;
        bool utiliza, permite, aceita;
        int ddd, celular;
    };
    const Caso casos[] = {
        {"SMS desligado", false, true, true, 11, 987654321},
        {"evento nao permitido", true, false, true, 11, 987654321},
        {"cliente recusa", true, true, false, 11, 987654321},
        {"sem DDD", true, true, true, 0, 987654321},
        {"sem numero", true, true, true, 11, 0},
    };
    Pedido(50, "7");
    // The invoice is written once. Each round only clears the messages and runs a new transaction
    // up to the notice.
    nota.ParametroPecas = parametro;
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        sms.Utiliza = c.utiliza;
        sms.Permite = c.permite;
        sms.Aceita = c.aceita;
        sms.DDD = c.ddd;
        sms.Celular = c.celular;
        db.exec("delete from GER_MENSAGEM");
        auto t = Transacao();
        t->Prepara();
        t->LeParametros();
        t->LeCabecalho();
        t->LeItens();
        t->Linha.ItemEstoque = 101;
        TListasChegada l = Total("50");
        l.Pedidos = "'900'";
        l.ColunaPendente = "REVENDA_PEDIDO";
        t->AvisaChegadaPendentes(l);
        // The notice to opener 7 is still written each time, but no SMS is generated.
        EXPECT_EQ(Destinos(), QList<int>({7}));
        EXPECT_TRUE(sms.Chamadas.isEmpty());
    }
}

TEST_F(AvisosChegada, ContatoSemAberturaPerdeSoOAvisoNaoAsCopias)
{
    // 50 has no contact row; 51's has no opener.
    Pedido(50, "null");
    // Contact 50's row is deleted, so only its request remains. Contact 51's row exists but has no
    // opener.
    Extra("delete from CAC_CONTATO");
    Pedido(51, "null");
    Sinalizados({9, 10});
    Avisa(Total("50,51"));
    // Neither opener is notified, yet 9 and 10 are still copied for each contact, which makes four
    // messages.
    EXPECT_EQ(Destinos(), QList<int>({9, 10, 9, 10}));
}

TEST_F(AvisosChegada, NotaSemUsuarioNaoAvisa)
{
    // Without the invoice user, nothing is written at all, not even the copies.
    nota.Cabecalho.remove("USUARIO");
    Pedido(50, "7");
    Sinalizados({9});
    Avisa(Total("50"));
    EXPECT_TRUE(Mensagens().isEmpty());
}

// A whole posting: the entry arrives in full for the request opened by 7.
TEST_F(AvisosChegada, EntradaPostadaAvisaQuemAbriu)
{
    // A status-0 request for 5 units, matching the line's 5 units, so the whole posting treats it
    // as fully arrived.
    Pedido(50, "7", "JOSE DA SILVA", "0");
    Extra("update OFI_PECA_PENDENTE set QUANTIDADE = 5");
    Extra("insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA, QTDE_BAIXADA, SITUACAO) "
          "values (1, 1, 900, 101, 5, 0, '0')");
    Extra("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, QTD_PEDIDA) "
          "values (1, 1, 101, 10, 100, 5)");
    nota.ParametroPecas = parametro;
    nota.Grava(db);
    // Transaciona returns 0 on success. On failure, the module's error text is shown.
    ASSERT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    const auto m = Mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].Destino, 7);
    EXPECT_EQ(m[0].Origem, 3);
    EXPECT_TRUE(m[0].Mensagem.contains("CONTATO [50]"));
}

// A posting at 00:00:01 whose notices step back past midnight: the notices
// keep their own stamps (00:00:00, then the day before), while the requests
// served after them and the invoice's contact closing still get the
// operation's day.
TEST_F(AvisosChegada, AvisosAntesDaMeiaNoiteNaoMudamODiaDaOperacao)
{
    // Contacts 50 and 51 request item 101, and contact 52 requests item 102. All three were opened
    // by user 7, so the posting writes three notices.
    Pedido(50, "7", "JOSE", "0");
    Pedido(51, "7", "MARIA", "0");
    auto &l = nota.AdicionaItem(20, 102);
    l["QUANTIDADE"] = "2";
    l["PEDIDO"] = "900";
    l["REVENDA_PEDIDO"] = "1";
    l["CONFERENCIA"] = Txt("N");
    Extra("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, USUARIO_ABRIU) values (1, 1, 52, 7)");
    Extra("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, PEDIDO, REVENDA_PEDIDO, "
          "QUANTIDADE, STATUS_PROVIDENCIA) values (1, 1, 52, 102, 1, 900, 1, 2, '0')");
    for (int item : {101, 102})
        Extra(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) "
                             "values (1, 1, %1, 10, 100)")
                  .arg(item));
    // The invoice's own counter attendance, closed by the posting.
    nota.Cabecalho["CONTATO"] = "80";
    Extra("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO) values (1, 1, 80, 'P', 'A')");
    nota.ParametroPecas = parametro;
    nota.Grava(db);
    TArgumentosTransacaoNota a = Argumentos();
    a.DataHoraOperacao = QStringLiteral("02/03/2026 00:00:01");
    ASSERT_EQ(Transaciona(a), 0) << modulo->sPbMensagemErro.toStdString();

    QStringList horas;
    for (const TMensagem &m : Mensagens())
        horas << m.Hora;
    // The stamps step back from 00:00:01 into the day before: 00:00:00, then 23:59:59 and
    // 23:59:58.
    EXPECT_EQ(horas, QStringList({"00:00:00", "23:59:59", "23:59:58"}));
    EXPECT_EQ(db.scalar("select min(DTA_MENSAGEM) from GER_MENSAGEM").toDate(), QDate(2026, 3, 1));
    // All three requests end with status 5.
    EXPECT_EQ(Conta("select count(*) from OFI_PECA_PENDENTE where STATUS_PROVIDENCIA = '5'"), 3);
    EXPECT_EQ(db.scalar("select min(DTA_ULT_ALT) from OFI_PECA_PENDENTE").toDate(), QDate(2026, 3, 2));
    EXPECT_EQ(db.scalar("select DTA_FECHAMENTO from CAC_CONTATO where CONTATO = 80").toDate(), QDate(2026, 3, 2));
}
