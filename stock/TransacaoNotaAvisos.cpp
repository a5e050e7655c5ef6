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

} // namespace

void TTransacaoNota::AvisaChegadaPendentes(const TListasChegada &Listas)
{
    TAplicacao &apl = SessaoEstoque();
    TdmConexao &conexao = ConexaoEstoque();
    const QString empresa = QString::number(Args.Empresa);
    const QString revenda = QString::number(Args.Revenda);
    const QString item = QString::number(Linha.ItemEstoque);
    const QString filtroRevenda = QStringLiteral("  WHERE EMPRESA = ") + empresa
                                  + QStringLiteral("    AND REVENDA = ") + revenda;
    TClientDataSet *cdsLinha = Modulo.cdsTrNF02;
    const QString pedidoLinha = Texto(cdsLinha, "PEDIDO");
    const QString conferencia = Texto(cdsLinha, "CONFERENCIA");
    // The order lists come quoted from the arrival; contacts as digits.
    for (const QString &c : (Listas.ContatosTotal + QLatin1Char(',') + Listas.ContatosParcial).split(QLatin1Char(','),
                                                                                                    Qt::SkipEmptyParts))
        ExigeNumeroSQL(c.trimmed());
    const QString coluna = Listas.ColunaPendente == QLatin1String("REVENDA") ? QStringLiteral("REVENDA")
                                                                              : QStringLiteral("REVENDA_PEDIDO");

    // 1. Who gets copies.
    QList<int> copias;
    if (!Listas.Pedidos.isEmpty()) {
        const QString tipoAviso = conexao.ExecutaSQLString(
            QStringLiteral("SELECT TIPO_AVISO_RECEBIMENTO   FROM PEC_PARAMETRO") + filtroRevenda).trimmed();
        const QString controle = conexao.ExecutaSQLString(
            QStringLiteral("SELECT CONTROLE_RECEBIMENTO_COMPRA   FROM PEC_PARAMETRO") + filtroRevenda).trimmed();
        const bool semCopias = controle == QLatin1String("S")
                               && (tipoAviso == QLatin1String("1") || tipoAviso == QLatin1String("2"))
                               && conferencia == QLatin1String("N");
        QString comando;
        if (semCopias)
            comando.clear();
        else if (tipoAviso == QLatin1String("U"))
            comando = QStringLiteral("SELECT GUR.USUARIO   FROM GER_USUARIO_REVENDA GUR  WHERE GUR.EMPRESA = ") + empresa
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
                      + QStringLiteral("    AND OPP.PEDIDO IN (") + Listas.Pedidos
                      + QStringLiteral(")  ORDER BY 1");
        else
            comando = QStringLiteral("SELECT GUR.USUARIO   FROM GER_USUARIO_REVENDA GUR"
                                     "  INNER JOIN PEC_PARAMETRO PAR ON PAR.EMPRESA = GUR.EMPRESA"
                                     "                             AND PAR.REVENDA = GUR.REVENDA"
                                     "  WHERE GUR.EMPRESA = ")
                      + empresa + QStringLiteral("    AND GUR.REVENDA = ") + revenda
                      + QStringLiteral("    AND GUR.NOTIFICACAO_PECA = 'S'"
                                       "   and PAR.TIPO_AVISO_RECEBIMENTO IN ('T','U')  ORDER BY GUR.USUARIO");
        if (!comando.isEmpty()) {
            TConsultaAberta q(Modulo.sdsAuxMensagem, comando);
            for (Modulo.sdsAuxMensagem->First(); !Modulo.sdsAuxMensagem->Eof(); Modulo.sdsAuxMensagem->Next())
                copias << q.Campo("USUARIO")->AsInteger();
        }
    }

    // 2. The no-order rule and the item.
    const QString semPedido = conexao.ExecutaSQLString(
        QStringLiteral("SELECT NOTIFICACAO_SEM_PEDIDO   FROM PEC_PARAMETRO") + filtroRevenda).trimmed();
    const QString usuarioSemPedido = conexao.ExecutaSQLString(
        QStringLiteral("SELECT USUARIO_NOTIFICACAO_SEM_PEDIDO   FROM PEC_PARAMETRO") + filtroRevenda).trimmed();
    QString itemPublico, descricao;
    LePrimeiraLinha(Modulo.sdsAuxMensagem,
                    QStringLiteral("SELECT ITEM_ESTOQUE_PUB,        DES_ITEM_ESTOQUE   FROM PEC_ITEM_ESTOQUE"
                                   "  WHERE EMPRESA = ")
                        + empresa + QStringLiteral("    AND ITEM_ESTOQUE = ") + item,
                    [&](TSQLDataSet *q) {
                        itemPublico = Texto(q, "ITEM_ESTOQUE_PUB");
                        descricao = Texto(q, "DES_ITEM_ESTOQUE");
                    });

    // 3. The notices: full and partial arrivals, or every waiting request
    // of a row without order.
    const auto linhas = [&](const QString &rotulo, const QString &pedidos, const QString &contatos,
                            const QString &colunaRevenda, const QString &condicao) {
        return QStringLiteral("SELECT DISTINCT CONTATO,        '") + rotulo
               + QStringLiteral("' TOTAL_PARCIAL,        PEDIDO,        OBSERVACAO   FROM OFI_PECA_PENDENTE"
                                "  WHERE EMPRESA = ")
               + empresa + QStringLiteral("    AND ") + colunaRevenda + QStringLiteral(" = ") + revenda
               + QStringLiteral("    AND ITEM_ESTOQUE = ") + item
               + (pedidos.isEmpty() ? QString() : QStringLiteral("    AND PEDIDO IN (") + pedidos + QLatin1Char(')'))
               + (contatos.isEmpty() ? QString() : QStringLiteral("    AND CONTATO IN (") + contatos + QLatin1Char(')'))
               + condicao;
    };
    const bool temTotal = !Listas.ContatosTotal.isEmpty();
    const bool temParcial = !Listas.ContatosParcial.isEmpty();
    QString mensagens;
    if (temTotal && temParcial)
        mensagens = linhas(QStringLiteral("TOTAL"), Listas.PedidosTotal, Listas.ContatosTotal, coluna, QString())
                    + QStringLiteral(" UNION ")
                    + linhas(QStringLiteral("PARCIAL"), Listas.PedidosParcial, Listas.ContatosParcial, coluna, QString());
    else if (temTotal)
        mensagens = linhas(QStringLiteral("TOTAL"), Listas.PedidosTotal, Listas.ContatosTotal, coluna, QString());
    else if (temParcial)
        mensagens = linhas(QStringLiteral("PARCIAL"), Listas.PedidosParcial, Listas.ContatosParcial, coluna, QString());
    else if (pedidoLinha.isEmpty() && semPedido != QLatin1String("N"))
        mensagens = linhas(QStringLiteral("TOTAL"), QString(), QString(), QStringLiteral("REVENDA"),
                           QStringLiteral("   AND STATUS_PROVIDENCIA IN ('0','2','3','5') "));
    if (mensagens.isEmpty())
        return;
    mensagens += QStringLiteral("  ORDER BY 1, 3");

    // Read whole before the inserts reuse the statement runner.
    TClientDataSet *cds = Modulo.cdsTrNF03;
    cds->Close();
    cds->FieldDefs().Clear();
    cds->FieldDefs().Add(QStringLiteral("CONTATO"), ftString, 20);
    cds->FieldDefs().Add(QStringLiteral("TOTAL_PARCIAL"), ftString, 7);
    cds->FieldDefs().Add(QStringLiteral("PEDIDO"), ftString, 20);
    cds->FieldDefs().Add(QStringLiteral("OBSERVACAO"), ftString, 400);
    cds->CreateDataSet();
    {
        TConsultaAberta q(Modulo.sdsTrNF03, mensagens);
        for (Modulo.sdsTrNF03->First(); !Modulo.sdsTrNF03->Eof(); Modulo.sdsTrNF03->Next())
            cds->AppendRecord({q.Texto("CONTATO"), q.Texto("TOTAL_PARCIAL"), q.Texto("PEDIDO"), q.Texto("OBSERVACAO")});
    }

    // An invoice without its user has no sender: nothing is written.
    const bool temRemetente = !conexao
                                   .ExecutaSQLString(QStringLiteral("SELECT USUARIO   FROM FAT_MOVIMENTO_CAPA  WHERE ")
                                                     + ChaveNota())
                                   .trimmed()
                                   .isEmpty();
    const int remetente = UsuarioNota;
    const QString descricaoSemAspas = QString(descricao).remove(QLatin1Char('\''));
    const QString marca = apl.Marca();

    // 4. One notice per row, then its copies.
    for (cds->First(); !cds->Eof(); cds->Next()) {
        TAviso aviso;
        aviso.Contato = Texto(cds, "CONTATO");
        aviso.Total = Texto(cds, "TOTAL_PARCIAL") == QLatin1String("TOTAL");
        aviso.Pedido = Texto(cds, "PEDIDO");
        aviso.Observacao = Texto(cds, "OBSERVACAO");
        ExigeNumeroSQL(aviso.Contato);

        // a. The order part of the text.
        QString partePedido;
        if (!aviso.Pedido.isEmpty())
            partePedido = QStringLiteral("] DO PEDIDO [") + aviso.Pedido;
        if (marca == QLatin1String("CUMI"))
            partePedido += QStringLiteral("] OBSERVACAO [") + aviso.Observacao;

        // b. The recipient and the client.
        bool temDestino = false;
        int destino = 0, cliente = 0;
        LePrimeiraLinha(Modulo.sdsAuxMensagem,
                        QStringLiteral("SELECT USUARIO_ABRIU, CLIENTE   FROM CAC_CONTATO") + filtroRevenda
                            + QStringLiteral("   AND CONTATO = ") + aviso.Contato,
                        [&](TSQLDataSet *q) {
                            TField *abriu = q->FieldByName(QStringLiteral("USUARIO_ABRIU"));
                            temDestino = !abriu->IsNull();
                            destino = abriu->AsInteger();
                            cliente = q->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
                        });
        if (semPedido == QLatin1String("S") && !usuarioSemPedido.isEmpty()) {
            destino = ExigeNumeroSQL(usuarioSemPedido).toInt();
            temDestino = true;
        }
        QString nomeCliente;
        LePrimeiraLinha(Modulo.sdsAuxMensagem,
                        QStringLiteral("SELECT NOME   FROM FAT_CLIENTE  WHERE CLIENTE = ") + QString::number(cliente),
                        [&nomeCliente](TSQLDataSet *q) { nomeCliente = Texto(q, "NOME"); });

        const QString empRev = empresa + QLatin1Char('/') + revenda;
        const QString assunto = (aviso.Total ? QStringLiteral("CHEGADA DE ITEM PENDENTE EMP/REV: ")
                                             : QStringLiteral("CHEGADA PARCIAL DE ITEM PENDENTE EMP/REV: "))
                                + empRev;
        const QString mensagem = QStringLiteral("ITEM [") + itemPublico + QStringLiteral(" - ") + descricaoSemAspas
                                 + partePedido + QStringLiteral("] PENDENTE CONFORME CONTATO [") + aviso.Contato
                                 + QStringLiteral("] EMP/REV [") + empRev + QStringLiteral("]")
                                 + QStringLiteral(" CLIENTE [") + nomeCliente
                                 + (aviso.Total ? QStringLiteral("] DEU ENTRADA NO ESTOQUE.")
                                                : QStringLiteral("] DEU ENTRADA PARCIAL NO ESTOQUE."));
        const auto grava = [&](int usuario) {
            const QString carimbo = CarimboMensagem(remetente, usuario);
            ExecutaComandoEstoque(Modulo.sdsTrNF03,
                                  QStringLiteral(" insert into GER_MENSAGEM (   DTA_MENSAGEM,   USUARIO_ORIGEM,"
                                                 "   USUARIO_DESTINO,   ASSUNTO,   MENSAGEM,   SITUACAO) values (")
                                      + carimbo + QStringLiteral(",   ") + QString::number(remetente)
                                      + QStringLiteral(",   ") + QString::number(usuario) + QStringLiteral(",   ")
                                      + rtl::QuotedStr(assunto) + QStringLiteral(",   ") + rtl::QuotedStr(mensagem)
                                      + QStringLiteral(",   'N' )"));
        };

        // c. The notice.
        if (temRemetente && temDestino)
            grava(destino);
        // d. A full arrival at a Toyota dealership created demand.
        if (aviso.Total && marca == QLatin1String("TOYO"))
            ExecutaComandoEstoque(Modulo.sdsTrNF03,
                                  QStringLiteral("update PEC_PECA_BALCAO set DEMANDA_CRIADA = 'X' where EMPRESA = ")
                                      + empresa + QStringLiteral(" and REVENDA = ") + revenda
                                      + QStringLiteral(" and ATENDE_BALCAO = ") + aviso.Contato
                                      + QStringLiteral(" and ITEM_ESTOQUE = ") + item);
        // e. The client's SMS; its scheduling is no part of the posting's outcome.
        IFuncoesGeraisServer &sms = FuncoesGeraisServer();
        if (sms.UtilizaMensagemSMS(Args.Empresa, Args.Revenda)
            && sms.PermiteSMSEvento(Args.Empresa, Args.Revenda, QStringLiteral("P"), QString())) {
            int pais = 0, ddd = 0, celular = 0;
            if (sms.ClienteAceitaSMS(cliente, pais, ddd, celular) && ddd > 0 && celular > 0)
                sms.GeraMensagemSMS(cliente, pais, ddd, celular, QStringLiteral("P"), descricao, false, nullptr,
                                    QString(), 0, 0, 0, 0, 0, 0, QString(), QString());
        }
        // f. The copies.
        if (!temRemetente)
            continue;
        for (int usuario : copias)
            if (!temDestino || usuario != destino)
                grava(usuario);
    }
    cds->Close();
}
