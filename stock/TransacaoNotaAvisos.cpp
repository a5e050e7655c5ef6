// The arrival notices of an entry row (TTransacaoNota::AvisaChegadaPendentes):
// the user who opened each attendance whose pending part arrived, in full or
// in part, gets a message in GER_MENSAGEM from the invoice's user; the users
// the dealership's parameters name get a copy; the client may get an SMS;
// and at a Toyota dealership the counter lines of a full arrival are marked
// as having created demand. A row without order may notify every request
// still waiting for the item.
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmFuncoesGeraisServer.h"
#include "stock/ComandoEstoque.h"
#include "stock/udmPecaServer.h"

#include <QList>

namespace {

// One notice to send, as the message query gave it.
struct TAviso
{
    QString Contato;
    bool Total = true;
    QString Pedido;
    QString Observacao;
};

// The no-order rule of the dealership and the posting item's texts (2.).
struct TParametrosAviso
{
    QString SemPedido;         // NOTIFICACAO_SEM_PEDIDO
    QString UsuarioSemPedido;  // USUARIO_NOTIFICACAO_SEM_PEDIDO
    QString ItemPublico;
    QString Descricao;
};

// Who receives one notice, and its client.
struct TDestinoAviso
{
    bool TemDestino = false;
    int Destino = 0;
    int Cliente = 0;
    QString NomeCliente;
};

// One call of TTransacaoNota::AvisaChegadaPendentes, one member per step in
// the order they run.
class TAvisosChegada
{
public:
    // Every text is built once per call: company, dealership and item as decimal text, and a
    // filter that starts with WHERE so Parametro and LeDestino can append their own AND terms. The
    // order and conference texts come from the current cdsTrNF02 row, so that row must be the
    // entry row when the object is built.
    TAvisosChegada(TTransacaoNota &ATransacao, const TListasChegada &AListas)
        : t(ATransacao), m(ATransacao.Modulo), Listas(AListas), apl(SessaoEstoque()), conexao(ConexaoEstoque()),
          empresa(QString::number(ATransacao.Args.Empresa)), revenda(QString::number(ATransacao.Args.Revenda)),
          item(QString::number(ATransacao.Linha.ItemEstoque)),
          filtroRevenda(QStringLiteral("  WHERE EMPRESA = ") + empresa + QStringLiteral("    AND REVENDA = ")
                        + revenda),
          pedidoLinha(Texto(ATransacao.Modulo.cdsTrNF02, "PEDIDO")),
          conferencia(Texto(ATransacao.Modulo.cdsTrNF02, "CONFERENCIA"))
    {
    }

    // The steps run in a fixed order: check the contacts, choose the column, read the copy users
    // and the parameters, and build the notice query. Nothing is copied or written when that query
    // is empty.
    void Executa()
    {
        // The order lists come quoted from the arrival; contacts as digits.
        for (const QString &c : (Listas.ContatosTotal + QLatin1Char(',') + Listas.ContatosParcial)
                                    .split(QLatin1Char(','), Qt::SkipEmptyParts))
            ExigeNumeroSQL(c.trimmed());
        // Only the exact text "REVENDA" keeps that column; any other value, empty included, gives
        // REVENDA_PEDIDO. So the name spliced into the SQL is always one of these two.
        coluna = Listas.ColunaPendente == QLatin1String("REVENDA") ? QStringLiteral("REVENDA")
                                                                    : QStringLiteral("REVENDA_PEDIDO");
        const QList<int> copias = LeCopias();
        const TParametrosAviso parametros = LeParametros();
        const QString mensagens = ComandoAvisos(parametros);
        if (mensagens.isEmpty())
            return;
        // CopiaAvisos must come first, since EnviaAvisos walks cdsTrNF03 and sends every insert
        // and update through sdsTrNF03, the statement that read the notices.
        CopiaAvisos(mensagens);
        EnviaAvisos(parametros, copias);
    }

private:
    // A column of the dealership's PEC_PARAMETRO, trimmed.
    QString Parametro(const char *coluna) const
    {
        // The column name comes only from literals in this file; the filter limits the row to this
        // company and dealership.
        return conexao
            .ExecutaSQLString(QStringLiteral("SELECT ") + QString::fromLatin1(coluna)
                              + QStringLiteral("   FROM PEC_PARAMETRO") + filtroRevenda)
            .trimmed();
    }
    // 1. Who gets copies.
    QList<int> LeCopias();
    // It reads coluna, so it gives a valid statement only after Executa has set that member.
    QString ComandoCopias(const QString &tipoAviso) const;
    // 2. The no-order rule and the item.
    TParametrosAviso LeParametros();
    // 3. The notices: full and partial arrivals, or every waiting request of
    // a row without order; empty for none.
    QString ComandoAvisos(const TParametrosAviso &parametros) const;
    // The request rows labelled `rotulo`, of the orders and contacts given.
    QString LinhasAviso(const QString &rotulo, const QString &pedidos, const QString &contatos,
                        const QString &colunaRevenda, const QString &condicao) const;
    // Read whole into cdsTrNF03 before the inserts reuse the statement runner.
    void CopiaAvisos(const QString &mensagens);
    // 4. One notice per row, then its copies.
    void EnviaAvisos(const TParametrosAviso &parametros, const QList<int> &copias);
    TDestinoAviso LeDestino(const TAviso &aviso, const TParametrosAviso &parametros);
    void GravaMensagem(int remetente, int usuario, const QString &assunto, const QString &mensagem);
    void EnviaSMS(const TDestinoAviso &destino, const QString &descricao);

    // The transaction supplies Args, Linha, ChaveNota, UsuarioNota and CarimboMensagem.
    TTransacaoNota &t;
    // Its datasets are shared by every step: sdsAuxMensagem for one-row lookups, sdsTrNF03 for the
    // notice query and all writes, and cdsTrNF03 for the copied notices.
    TdmPecaServer &m;
    const TListasChegada &Listas;
    TAplicacao &apl;
    TdmConexao &conexao;
    const QString empresa;
    const QString revenda;
    const QString item;
    const QString filtroRevenda;
    const QString pedidoLinha;
    const QString conferencia;
    // The OFI_PECA_PENDENTE column that must equal the dealership.
    QString coluna;
};

// No copies are read when the arrival lists no orders. For example, with control "S", notice type
// "1" and conference "N", none are read. With conference "S", the copy query still runs.
QList<int> TAvisosChegada::LeCopias()
{
    QList<int> copias;
    if (Listas.Pedidos.isEmpty())
        return copias;
    const QString tipoAviso = Parametro("TIPO_AVISO_RECEBIMENTO");
    const QString controle = Parametro("CONTROLE_RECEBIMENTO_COMPRA");
    const bool semCopias = controle == QLatin1String("S")
                           && (tipoAviso == QLatin1String("1") || tipoAviso == QLatin1String("2"))
                           && conferencia == QLatin1String("N");
    if (semCopias)
        return copias;
    // The query stays open while the loop walks the same dataset, and each step reads the USUARIO
    // of the current row.
    TConsultaAberta q(m.sdsAuxMensagem, ComandoCopias(tipoAviso));
    for (m.sdsAuxMensagem->First(); !m.sdsAuxMensagem->Eof(); m.sdsAuxMensagem->Next())
        copias << q.Campo("USUARIO")->AsInteger();
    return copias;
}

// 'U': the flagged users tied to the orders or the requests; any other
// value: the flagged users of a dealership that sends copies to all ('T').
QString TAvisosChegada::ComandoCopias(const QString &tipoAviso) const
{
    // For type 'U', the first SELECT takes the flagged users who placed one of the listed orders.
    // The second takes the flagged users who requested this item under those orders. UNION removes
    // users found by both, and the list comes back sorted by user.
    if (tipoAviso == QLatin1String("U"))
        return QStringLiteral("SELECT GUR.USUARIO   FROM GER_USUARIO_REVENDA GUR  WHERE GUR.EMPRESA = ") + empresa
               + QStringLiteral("    AND GUR.REVENDA = ") + revenda
               + QStringLiteral("    AND GUR.NOTIFICACAO_PECA = 'S'"
                                "    AND GUR.USUARIO IN (SELECT PP.USUARIO   FROM PEC_PEDIDO PP"
                                "  WHERE PP.EMPRESA = GUR.EMPRESA    AND PP.REVENDA = GUR.REVENDA"
                                "    AND PP.PEDIDO IN (")
               + Listas.Pedidos
               + QStringLiteral(")) UNION SELECT GUR.USUARIO   FROM GER_USUARIO_REVENDA GUR"
                                "  INNER JOIN OFI_PECA_PENDENTE OPP ON OPP.EMPRESA = GUR.EMPRESA"
                                "                                  AND OPP.")
               + coluna
               + QStringLiteral(" = GUR.REVENDA"
                                "                                  AND OPP.USUARIO_SOLICITANTE = GUR.USUARIO"
                                "  WHERE GUR.EMPRESA = ")
               + empresa + QStringLiteral("    AND GUR.REVENDA = ") + revenda
               + QStringLiteral("    AND GUR.NOTIFICACAO_PECA = 'S'    AND OPP.ITEM_ESTOQUE = ") + item
               + QStringLiteral("    AND OPP.PEDIDO IN (") + Listas.Pedidos + QStringLiteral(")  ORDER BY 1");
    // This branch ignores the argument's value. Which users it returns depends on the stored
    // TIPO_AVISO_RECEBIMENTO of this dealership being 'T' or 'U', checked through the join.
    return QStringLiteral("SELECT GUR.USUARIO   FROM GER_USUARIO_REVENDA GUR"
                          "  INNER JOIN PEC_PARAMETRO PAR ON PAR.EMPRESA = GUR.EMPRESA"
                          "                             AND PAR.REVENDA = GUR.REVENDA"
                          "  WHERE GUR.EMPRESA = ")
           + empresa + QStringLiteral("    AND GUR.REVENDA = ") + revenda
           + QStringLiteral("    AND GUR.NOTIFICACAO_PECA = 'S'"
                            "   and PAR.TIPO_AVISO_RECEBIMENTO IN ('T','U')  ORDER BY GUR.USUARIO");
}

// The two user parameters are kept as read; LeDestino decides how they apply to each notice.
TParametrosAviso TAvisosChegada::LeParametros()
{
    TParametrosAviso p;
    p.SemPedido = Parametro("NOTIFICACAO_SEM_PEDIDO");
    p.UsuarioSemPedido = Parametro("USUARIO_NOTIFICACAO_SEM_PEDIDO");
    // The item is looked up by company and item only, without the dealership. Its public code and
    // description stay empty unless the callback runs, and the message then reads "ITEM [ - ...".
    LePrimeiraLinha(m.sdsAuxMensagem,
                    QStringLiteral("SELECT ITEM_ESTOQUE_PUB,        DES_ITEM_ESTOQUE   FROM PEC_ITEM_ESTOQUE"
                                   "  WHERE EMPRESA = ")
                        + empresa + QStringLiteral("    AND ITEM_ESTOQUE = ") + item,
                    [&p](TSQLDataSet *q) {
                        p.ItemPublico = Texto(q, "ITEM_ESTOQUE_PUB");
                        p.Descricao = Texto(q, "DES_ITEM_ESTOQUE");
                    });
    return p;
}

// An empty order or contact list drops that filter rather than matching nothing. The condition is
// appended as given, so it must begin with a space and AND. For example, "TOTAL", orders
// "'12','13'" and contact "501" give rows labelled TOTAL with PEDIDO IN ('12','13') AND CONTATO IN
// (501).
QString TAvisosChegada::LinhasAviso(const QString &rotulo, const QString &pedidos, const QString &contatos,
                                    const QString &colunaRevenda, const QString &condicao) const
{
    return QStringLiteral("SELECT DISTINCT CONTATO,        '") + rotulo
           + QStringLiteral("' TOTAL_PARCIAL,        PEDIDO,        OBSERVACAO   FROM OFI_PECA_PENDENTE"
                            "  WHERE EMPRESA = ")
           + empresa + QStringLiteral("    AND ") + colunaRevenda + QStringLiteral(" = ") + revenda
           + QStringLiteral("    AND ITEM_ESTOQUE = ") + item
           + (pedidos.isEmpty() ? QString() : QStringLiteral("    AND PEDIDO IN (") + pedidos + QLatin1Char(')'))
           + (contatos.isEmpty() ? QString() : QStringLiteral("    AND CONTATO IN (") + contatos + QLatin1Char(')'))
           + condicao;
}

// Any contact list selects arrival notices. The notices for every waiting request are built only
// when the row has no order and NOTIFICACAO_SEM_PEDIDO is not "N". That case always compares the
// REVENDA column and filters on the status codes instead of orders or contacts.
QString TAvisosChegada::ComandoAvisos(const TParametrosAviso &parametros) const
{
    const bool temTotal = !Listas.ContatosTotal.isEmpty();
    const bool temParcial = !Listas.ContatosParcial.isEmpty();
    QString mensagens;
    // The label column differs between the two SELECTs, so a contact found in both lists gives one
    // TOTAL row and one PARCIAL row.
    if (temTotal && temParcial)
        mensagens = LinhasAviso(QStringLiteral("TOTAL"), Listas.PedidosTotal, Listas.ContatosTotal, coluna, QString())
                    + QStringLiteral(" UNION ")
                    + LinhasAviso(QStringLiteral("PARCIAL"), Listas.PedidosParcial, Listas.ContatosParcial, coluna,
                                  QString());
    else if (temTotal)
        mensagens = LinhasAviso(QStringLiteral("TOTAL"), Listas.PedidosTotal, Listas.ContatosTotal, coluna, QString());
    else if (temParcial)
        mensagens =
            LinhasAviso(QStringLiteral("PARCIAL"), Listas.PedidosParcial, Listas.ContatosParcial, coluna, QString());
    else if (pedidoLinha.isEmpty() && parametros.SemPedido != QLatin1String("N"))
        mensagens = LinhasAviso(QStringLiteral("TOTAL"), QString(), QString(), QStringLiteral("REVENDA"),
                                QStringLiteral("   AND STATUS_PROVIDENCIA IN ('0','2','3','5') "));
    if (mensagens.isEmpty())
        return mensagens;
    // Sorting by contact, then order, applies to the whole union.
    return mensagens + QStringLiteral("  ORDER BY 1, 3");
}

// The copy has fixed text sizes; seven characters are enough for the longer label, PARCIAL.
void TAvisosChegada::CopiaAvisos(const QString &mensagens)
{
    TClientDataSet *cds = m.cdsTrNF03;
    cds->Close();
    cds->FieldDefs().Clear();
    cds->FieldDefs().Add(QStringLiteral("CONTATO"), ftString, 20);
    cds->FieldDefs().Add(QStringLiteral("TOTAL_PARCIAL"), ftString, 7);
    cds->FieldDefs().Add(QStringLiteral("PEDIDO"), ftString, 20);
    cds->FieldDefs().Add(QStringLiteral("OBSERVACAO"), ftString, 400);
    cds->CreateDataSet();
    // Each row of the query is appended in the order the query returned it.
    TConsultaAberta q(m.sdsTrNF03, mensagens);
    for (m.sdsTrNF03->First(); !m.sdsTrNF03->Eof(); m.sdsTrNF03->Next())
        cds->AppendRecord({q.Texto("CONTATO"), q.Texto("TOTAL_PARCIAL"), q.Texto("PEDIDO"), q.Texto("OBSERVACAO")});
}

// The sender check runs once for the invoice; each copied notice row then yields at most one
// notice, its copies, an optional demand mark and an optional SMS.
void TAvisosChegada::EnviaAvisos(const TParametrosAviso &parametros, const QList<int> &copias)
{
    // An invoice without its user has no sender: nothing is written.
    const bool temRemetente =
        !conexao.ExecutaSQLString(QStringLiteral("SELECT USUARIO   FROM FAT_MOVIMENTO_CAPA  WHERE ") + t.ChaveNota())
             .trimmed()
             .isEmpty();
    // The select above only tests that the invoice has a user; the sender number itself is the
    // transaction's UsuarioNota.
    const int remetente = t.UsuarioNota;
    // Apostrophes are taken out of the description only for the message text; the SMS gets the
    // description unchanged.
    const QString descricaoSemAspas = QString(parametros.Descricao).remove(QLatin1Char('\''));
    const QString marca = apl.Marca();
    TClientDataSet *cds = m.cdsTrNF03;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        TAviso aviso;
        aviso.Contato = Texto(cds, "CONTATO");
        aviso.Total = Texto(cds, "TOTAL_PARCIAL") == QLatin1String("TOTAL");
        aviso.Pedido = Texto(cds, "PEDIDO");
        aviso.Observacao = Texto(cds, "OBSERVACAO");
        // The contact read back from the database is checked again because LeDestino and the
        // Toyota update splice it unquoted.
        ExigeNumeroSQL(aviso.Contato);

        // a. The order part of the text.
        QString partePedido;
        // Each part closes the bracket before it. For example, order "77" makes "... - DESC] DO
        // PEDIDO [77] PENDENTE ...".
        if (!aviso.Pedido.isEmpty())
            partePedido = QStringLiteral("] DO PEDIDO [") + aviso.Pedido;
        // This part is added even when there is no order, giving "... - DESC] OBSERVACAO [obs]
        // PENDENTE ...".
        if (marca == QLatin1String("CUMI"))
            partePedido += QStringLiteral("] OBSERVACAO [") + aviso.Observacao;
        // b. The recipient and the client.
        const TDestinoAviso destino = LeDestino(aviso, parametros);

        const QString empRev = empresa + QLatin1Char('/') + revenda;
        const QString assunto = (aviso.Total ? QStringLiteral("CHEGADA DE ITEM PENDENTE EMP/REV: ")
                                             : QStringLiteral("CHEGADA PARCIAL DE ITEM PENDENTE EMP/REV: "))
                                + empRev;
        const QString mensagem = QStringLiteral("ITEM [") + parametros.ItemPublico + QStringLiteral(" - ")
                                 + descricaoSemAspas + partePedido + QStringLiteral("] PENDENTE CONFORME CONTATO [")
                                 + aviso.Contato + QStringLiteral("] EMP/REV [") + empRev + QStringLiteral("]")
                                 + QStringLiteral(" CLIENTE [") + destino.NomeCliente
                                 + (aviso.Total ? QStringLiteral("] DEU ENTRADA NO ESTOQUE.")
                                                : QStringLiteral("] DEU ENTRADA PARCIAL NO ESTOQUE."));
        // c. The notice.
        if (temRemetente && destino.TemDestino)
            GravaMensagem(remetente, destino.Destino, assunto, mensagem);
        // d. A full arrival at a Toyota dealership created demand.
        if (aviso.Total && marca == QLatin1String("TOYO"))
            ExecutaComandoEstoque(m.sdsTrNF03,
                                  QStringLiteral("update PEC_PECA_BALCAO set DEMANDA_CRIADA = 'X' where EMPRESA = ")
                                      + empresa + QStringLiteral(" and REVENDA = ") + revenda
                                      + QStringLiteral(" and ATENDE_BALCAO = ") + aviso.Contato
                                      + QStringLiteral(" and ITEM_ESTOQUE = ") + item);
        // e. The client's SMS.
        EnviaSMS(destino, parametros.Descricao);
        // f. The copies.
        if (!temRemetente)
            continue;
        // The recipient is skipped so no one gets the same message twice. When there is no
        // recipient, every copy user receives it.
        for (int usuario : copias)
            if (!destino.TemDestino || usuario != destino.Destino)
                GravaMensagem(remetente, usuario, assunto, mensagem);
    }
    // Closing the dataset drops the copied notices once all have been handled.
    cds->Close();
}

// The recipient is the user who opened the contact, and the client is the contact's client. If no
// contact row is found, there is no recipient and the client is 0.
TDestinoAviso TAvisosChegada::LeDestino(const TAviso &aviso, const TParametrosAviso &parametros)
{
    TDestinoAviso d;
    LePrimeiraLinha(m.sdsAuxMensagem,
                    QStringLiteral("SELECT USUARIO_ABRIU, CLIENTE   FROM CAC_CONTATO") + filtroRevenda
                        + QStringLiteral("   AND CONTATO = ") + aviso.Contato,
                    [&d](TSQLDataSet *q) {
                        TField *abriu = q->FieldByName(QStringLiteral("USUARIO_ABRIU"));
                        d.TemDestino = !abriu->IsNull();
                        d.Destino = abriu->AsInteger();
                        d.Cliente = q->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
                    });
    // When NOTIFICACAO_SEM_PEDIDO is "S" and a user is named, that user replaces the opener for
    // every notice, including those with an order. For example, opener 14 with the named user "30"
    // gives recipient 30; the client stays the contact's.
    if (parametros.SemPedido == QLatin1String("S") && !parametros.UsuarioSemPedido.isEmpty()) {
        d.Destino = ExigeNumeroSQL(parametros.UsuarioSemPedido).toInt();
        d.TemDestino = true;
    }
    // The client's name is looked up even for client 0; if the lookup finds no name, the message
    // shows "CLIENTE []".
    LePrimeiraLinha(m.sdsAuxMensagem,
                    QStringLiteral("SELECT NOME   FROM FAT_CLIENTE  WHERE CLIENTE = ") + QString::number(d.Cliente),
                    [&d](TSQLDataSet *q) { d.NomeCliente = Texto(q, "NOME"); });
    return d;
}

// One GER_MENSAGEM row, stamped by the notices' clock.
void TAvisosChegada::GravaMensagem(int remetente, int usuario, const QString &assunto, const QString &mensagem)
{
    // The stamp is spliced unquoted as the DTA_MENSAGEM value, while the subject and message go
    // through QuotedStr. Each row starts with SITUACAO 'N'.
    const QString carimbo = t.CarimboMensagem(remetente, usuario);
    ExecutaComandoEstoque(m.sdsTrNF03, QStringLiteral(" insert into GER_MENSAGEM (   DTA_MENSAGEM,   USUARIO_ORIGEM,"
                                                      "   USUARIO_DESTINO,   ASSUNTO,   MENSAGEM,   SITUACAO) values (")
                                           + carimbo + QStringLiteral(",   ") + QString::number(remetente)
                                           + QStringLiteral(",   ") + QString::number(usuario) + QStringLiteral(",   ")
                                           + rtl::QuotedStr(assunto) + QStringLiteral(",   ")
                                           + rtl::QuotedStr(mensagem) + QStringLiteral(",   'N' )"));
}

// Its scheduling is no part of the posting's outcome.
void TAvisosChegada::EnviaSMS(const TDestinoAviso &destino, const QString &descricao)
{
    // Nothing is scheduled unless the dealership uses SMS and allows the "P" event.
    IFuncoesGeraisServer &sms = FuncoesGeraisServer();
    if (!sms.UtilizaMensagemSMS(t.Args.Empresa, t.Args.Revenda)
        || !sms.PermiteSMSEvento(t.Args.Empresa, t.Args.Revenda, QStringLiteral("P"), QString()))
        return;
    int pais = 0, ddd = 0, celular = 0;
    // ClienteAceitaSMS fills the country, area code and mobile number through its reference
    // arguments. A message is scheduled only when both the area code and the number are positive;
    // the country may stay 0.
    if (sms.ClienteAceitaSMS(destino.Cliente, pais, ddd, celular) && ddd > 0 && celular > 0)
        sms.GeraMensagemSMS(destino.Cliente, pais, ddd, celular, QStringLiteral("P"), descricao, false, nullptr,
                            QString(), 0, 0, 0, 0, 0, 0, QString(), QString());
}

} // namespace

void TTransacaoNota::AvisaChegadaPendentes(const TListasChegada &Listas)
{
    // A fresh object for each call, so the column and cached texts never carry over from an
    // earlier entry row.
    TAvisosChegada(*this, Listas).Executa();
}
