// The invoice stock transaction up to the item copy: the direction signs,
// the switches read before the items, the header's derived values, the
// returned operation and its vendors, the attendance's OS record, the item
// copy, and the failure path (result, message, "integrapecas.txt").
#include "estoque_fixture.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/data/DBClient.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class TransacaoNota : public EstoqueFirebird
{
protected:
    // The attendance 5 of the invoice with an OS 10 of that chassis.
    void AtendimentoComOS(const QString &chassi)
    {
        // The chassis goes through Txt, so a quote in it ends up quoted in the inserted literal.
        nota.Cabecalho["CONTATO"] = "5";
        nota.Extras << QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI, "
                                      "CONTATO_BOUTIQUE) values (1, 1, 5, %1, 'N')")
                           .arg(Txt(chassi))
                    << QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) "
                                      "values (1, 1, 5, 10)");
    }
    // What a call may write, summed: the OS record and the invoice's vendors.
    int Escritos()
    {
        // Zero means the call wrote neither an OS record nor vendors.
        return Conta(QStringLiteral("select count(*) from OFI_FICHA_MOVIMENTO"))
               + Conta(QStringLiteral("select count(*) from FAT_NOTAS_VENDEDOR"));
    }
};

} // namespace

TEST_F(TransacaoNota, SinaisPorTipoEAcao)
{
    struct Caso
    {
        const char *tipo;
        const char *acao;
        const char *movimento;
        const char *contador;
    };
    // A new entry adds to the movement and subtracts from the counter. Cancelling or deleting an
    // entry reverses both, and an exit mirrors the entry: S/N gives " - " and " + ". The signs
    // carry their surrounding spaces.
    const Caso casos[] = {{"E", "N", " + ", " - "}, {"E", "C", " - ", " + "}, {"E", "E", " - ", " + "},
                          {"S", "N", " - ", " + "}, {"S", "C", " + ", " - "}};
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.acao);
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = '%1'").arg(QLatin1String(c.tipo)));
        // Only fields already filled when ComCabecalho returns are checked here.
        auto t = ComCabecalho(QLatin1String(c.acao));
        EXPECT_EQ(t->Tipo, QLatin1Char(c.tipo[0]));
        EXPECT_EQ(t->SinalMovimento, QLatin1String(c.movimento));
        EXPECT_EQ(t->SinalContador, QLatin1String(c.contador));
    }
}

TEST_F(TransacaoNota, CabecalhoEValoresDerivados)
{
    nota.Cabecalho["USUARIO"] = "33";
    nota.Cabecalho["CLIENTE"] = "500";
    nota.Cabecalho["DEPARTAMENTO"] = "4";
    nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-01 08:15:00");
    nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2026-02-27");
    nota.Cabecalho["ENCOMENDA_ENTREGA_FUTURA"] = Txt("S");
    nota.Cabecalho["NF_FECHA_MOV_INT"] = Txt("S");
    nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt("T");
    nota.TipoTransacao["NOTA_ORDEM"] = Txt("S");
    nota.TipoTransacao["ATUALIZA_DEMANDA"] = Txt("S");
    // The destination dealership is the highest one whose customer is the
    // invoice's.
    nota.Revenda["CLIENTE"] = "500";
    nota.Extras << "insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE) values (1, 3, 500)"
                << "insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE) values (1, 4, 501)"
                << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) "
                   "values (1, 1, 4, 'P')";
    nota.Grava(db);
    auto t = ComCabecalho();
    EXPECT_EQ(t->UsuarioNota, 33);
    // Dealerships 1 and 3 both have customer 500 and 4 has 501, so the highest match is 3.
    EXPECT_EQ(t->RevendaDestino, 3);
    EXPECT_EQ(t->Cliente, 500);
    EXPECT_EQ(t->Subtipo, QLatin1Char('T'));
    EXPECT_EQ(t->NotaOrdem, QStringLiteral("S"));
    EXPECT_EQ(t->AtualizaDemanda, QStringLiteral("S"));
    EXPECT_TRUE(t->EntregaFutura);
    // Only the delivery flag was set, so the future-sale flag stays false.
    EXPECT_FALSE(t->VendaFutura);
    EXPECT_TRUE(t->FechaMovInterno);
    // The GER_DEPARTAMENTO row for department 4 sets TemDepartamento and supplies the
    // identification 'P'.
    EXPECT_TRUE(t->TemDepartamento);
    EXPECT_EQ(t->IdentificacaoDepartamento, QStringLiteral("P"));
    // DataMovimento keeps the time of day, while both SQL forms are built from the date alone in
    // the INTERBASE format.
    EXPECT_EQ(t->DataMovimento, rtl::EncodeDate(2026, 3, 1) + rtl::EncodeTime(8, 15, 0, 0));
    EXPECT_EQ(t->DataMovimentoSQL, DataPSql(QStringLiteral("INTERBASE"), rtl::EncodeDate(2026, 3, 1)));
    EXPECT_EQ(t->DataDocumentoSQL, DataPSql(QStringLiteral("INTERBASE"), rtl::EncodeDate(2026, 2, 27)));
    // The session user is 7 whatever the invoice's USUARIO (33) is.
    EXPECT_EQ(t->UsuarioSessao, 7);
    EXPECT_FALSE(t->SerieAjuste);
    // The header query is no longer open once its values are read.
    EXPECT_FALSE(modulo->sdsTrNF01->Active());
}

TEST_F(TransacaoNota, ParametrosAusentesDeixamOsPadroes)
{
    nota.Grava(db);
    auto t = ComCabecalho();
    // With no parameter rows at all, each switch keeps its default: flags false, acquisition
    // options "N", double taxation empty.
    EXPECT_FALSE(t->ComprometeItemPendente);
    EXPECT_EQ(t->DuplaTributacao, QString());
    EXPECT_EQ(t->ValorUltimaAquisicao, QStringLiteral("N"));
    EXPECT_EQ(t->ICMSRetidoUltimaAquisicao, QStringLiteral("N"));
    EXPECT_EQ(t->FreteUltimaAquisicao, QStringLiteral("N"));
    EXPECT_FALSE(t->AtualizaItemPendente);
    EXPECT_FALSE(t->RecompraGM);
    EXPECT_FALSE(t->RecompraMBB);
    EXPECT_FALSE(t->SaidaBackOrder);
    EXPECT_FALSE(t->ProcessoVovozo);
    // Without a back-order exit the repurchase column is QTD_CONFERENCIA.
    EXPECT_EQ(t->ColunaRecompra, QStringLiteral("QTD_CONFERENCIA"));
    EXPECT_EQ(t->NovaGarantia, QStringLiteral("N"));
}

TEST_F(TransacaoNota, ParametrosLidos)
{
    nota.ParametroPecas = {{"COMPROMETE_ITEM_PENDENTE", Txt("S")},
                           {"PECA_MAIS_DE_UMA_TRIBUTACAO", Txt("X")},
                           {"CON_TEL_CON_VAL_ULT_AQUISICAO", Txt("S")},
                           {"CON_ICMS_RET_REC_ULT_AQUISICAO", Txt("N")},
                           {"CON_FRET_POR_FOR_ULT_AQUISICAO", Txt("S")}};
    const QString saida = QStringLiteral("EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, "
                                         "TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA");
    // The GM row carries the invoice's own key 1001/'1'/E01 with counter 1.
    nota.Extras << "insert into OFI_PARAMETRO (EMPRESA, REVENDA, ATUALIZAR_ITEM_PENDENTE) values (1, 1, 'S')"
                << QStringLiteral("insert into GMC_RECOMPRA (%1, NUMERO_ORDEM_RETORNO) "
                                  "values (1, 1, 1001, '1', 'E01', 1, 9)").arg(saida)
                // Another counter: not this invoice.
                << QStringLiteral("insert into MBB_RECOMPRA (%1, NUMERO_ORDEM_RETORNO) "
                                  "values (1, 1, 1001, '1', 'E01', 2, 9)").arg(saida);
    nota.Grava(db);
    auto t = ComCabecalho();
    EXPECT_TRUE(t->ComprometeItemPendente);
    EXPECT_EQ(t->DuplaTributacao, QStringLiteral("N"));  // neither 'S' nor missing
    EXPECT_EQ(t->ValorUltimaAquisicao, QStringLiteral("S"));
    EXPECT_EQ(t->ICMSRetidoUltimaAquisicao, QStringLiteral("N"));
    EXPECT_EQ(t->FreteUltimaAquisicao, QStringLiteral("S"));
    EXPECT_TRUE(t->AtualizaItemPendente);
    // Only the GM row matches the invoice's counter, so only GM repurchase is on.
    EXPECT_TRUE(t->RecompraGM);
    EXPECT_FALSE(t->RecompraMBB);
}

TEST_F(TransacaoNota, SaidaDeBackOrderEscolheAColunaDaRecompra)
{
    struct Caso
    {
        const char *nome;
        bool linhaPartnet;
        const char *controle;  // CUM_PARAMETRO.QTD_CONTROLE_SALDO_ITENS, or null for no row
        bool backOrder;
        const char *coluna;
    };
    // QTD_COMPROMETIDA is chosen only when this invoice has a CUM_PARTNET row and the balance
    // control is 1. A control of 0 or no parameter row leaves QTD_CONFERENCIA, and without the
    // CUM_PARTNET row there is no back order at all.
    const Caso casos[] = {
        {"back order, controle 1", true, "1", true, "QTD_COMPROMETIDA"},
        {"back order, controle 0", true, "0", true, "QTD_CONFERENCIA"},
        {"back order sem parâmetro", true, nullptr, true, "QTD_CONFERENCIA"},
        {"sem back order", false, "1", false, "QTD_CONFERENCIA"},
    };
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both tables are emptied each case so rows from the previous case cannot decide this one.
        db.exec(QStringLiteral("delete from CUM_PARTNET"));
        db.exec(QStringLiteral("delete from CUM_PARAMETRO"));
        if (c.linhaPartnet)
            db.exec(QStringLiteral("insert into CUM_PARTNET (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, "
                                   "SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, PEDIDO) "
                                   "values (1, 1, 1001, '1', 'E01', 1, 70)"));
        if (c.controle)
            db.exec(QStringLiteral("insert into CUM_PARAMETRO (EMPRESA, REVENDA, QTD_CONTROLE_SALDO_ITENS) "
                                   "values (1, 1, %1)").arg(QLatin1String(c.controle)));
        auto t = Transacao();
        // Prepara and LeParametros are called directly, so the parameters are read without going
        // through the header.
        t->Prepara();
        t->LeParametros();
        EXPECT_EQ(t->SaidaBackOrder, c.backOrder);
        EXPECT_EQ(t->ColunaRecompra, QLatin1String(c.coluna));
        EXPECT_FALSE(t->ProcessoVovozo);
    }
}

TEST_F(TransacaoNota, MarcaDaRevenda)
{
    struct Caso
    {
        const char *marca;
        const char *tipoOS;
        const char *novaGarantia;
    };
    nota.Cabecalho["TIPO_OS"] = Txt("IG");
    nota.Extras << "insert into REN_PARAMETRO (EMPRESA, REVENDA, NOVA_GARANTIA) values (1, 1, 'S')";
    nota.Grava(db);
    // SCA turns TIPO_OS "IG" into "I" and keeps NOVA_GARANTIA "N". RENA keeps "IG" and takes 'S'
    // from REN_PARAMETRO, while FORD keeps "IG" but ignores that parameter.
    for (const Caso &c : {Caso{"SCA", "I", "N"}, Caso{"RENA", "IG", "S"}, Caso{"FORD", "IG", "N"}}) {
        SCOPED_TRACE(c.marca);
        aplicacao.SetMarca(QLatin1String(c.marca));
        auto t = ComCabecalho();
        EXPECT_EQ(t->TipoOS, QLatin1String(c.tipoOS));
        EXPECT_EQ(t->NovaGarantia, QLatin1String(c.novaGarantia));
    }
    // An SCA invoice without an OS type keeps it empty.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set TIPO_OS = null"));
    aplicacao.SetMarca(QStringLiteral("SCA"));
    // A null TIPO_OS under SCA stays empty rather than becoming "I".
    EXPECT_EQ(ComCabecalho()->TipoOS, QString());
}

namespace {

// A return (subtype 'D') of the operation 55: invoice 2001 of type 'S01', an
// ordinary exit (S/N) of merchandise 100 with two vendors; the return had one
// vendor of its own already.
class DevolucaoVendedores : public TransacaoNota
{
protected:
    void SetUp() override
    {
        TransacaoNota::SetUp();
        // Subtype 'D' together with FATOPERACAO_ORIGINAL 55 points this invoice at invoice 2001,
        // whose FATOPERACAO is 55.
        nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt("D");
        nota.Cabecalho["FATOPERACAO_ORIGINAL"] = "55";
        nota.AdicionaItem(10);
        nota.Extras
            << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'N')"
            << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
               "TIPO_TRANSACAO, CONTADOR, FATOPERACAO, TOT_MERCADORIA) values (1, 1, 2001, '1', 'S01', 1, 55, 100)"
            << Vendedor(2001, "S01", 21, 1) << Vendedor(2001, "S01", 22, 2)
            << Vendedor(1001, "E01", 9, 1)
            // The stock the return brought in, which its deletion takes out.
            << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) values (1, 1, 101, 1)";
    }
    static QString Vendedor(int nota, const char *tipo, int vendedor, int tipoVendedor)
    {
        // Series '1' and counter 1 are fixed, so only number, type, vendor and vendor type vary.
        return QStringLiteral("insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                              "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) "
                              "values (1, 1, %1, '1', '%2', 1, %3, %4)")
            .arg(nota)
            .arg(QLatin1String(tipo))
            .arg(vendedor)
            .arg(tipoVendedor);
    }
    QStringList VendedoresDaNota()
    {
        QStringList v;
        QSqlQuery q(db.database());
        // Returns this invoice's vendors as "vendor/type", ordered by vendor, e.g. "21/1".
        q.exec(QStringLiteral("select VENDEDOR, TIPO_VENDEDOR from FAT_NOTAS_VENDEDOR "
                              "where NUMERO_NOTA_FISCAL = 1001 order by VENDEDOR"));
        while (q.next())
            v << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
        return v;
    }
};

} // namespace

TEST_F(DevolucaoVendedores, OperacaoDevolvidaEVendedoresCopiados)
{
    nota.Grava(db);
    auto t = ComCabecalho();
    t->LeOperacaoDevolvida();
    // The returned invoice's type S01 gives TIPO 'S' and SUBTIPO 'N'.
    EXPECT_EQ(t->TipoDevolvida, QStringLiteral("S"));
    EXPECT_EQ(t->SubtipoDevolvida, QStringLiteral("N"));
    t->LeAtendimento();
    // Copying replaces the return's own vendor 9/1 with the returned invoice's two vendors.
    t->CopiaVendedoresDevolucao();
    EXPECT_EQ(VendedoresDaNota(), QStringList({"21/1", "22/2"}));
    // The returned invoice keeps its own.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_NOTAS_VENDEDOR where NUMERO_NOTA_FISCAL = 2001")), 2);
    // A second posting replaces them again: no duplicate key.
    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(VendedoresDaNota(), QStringList({"21/1", "22/2"}));
}

TEST_F(DevolucaoVendedores, ExclusaoNaoCopiaNenhum)
{
    nota.Grava(db);
    EXPECT_EQ(Transaciona(QStringLiteral("E")), 0) << modulo->sPbMensagemErro.toStdString();
    // A deletion copies nothing, and the result holds no vendor at all, not even its own 9/1.
    EXPECT_EQ(VendedoresDaNota(), QStringList());
}

TEST_F(DevolucaoVendedores, SemMercadoriaOuOutroSubtipoNadaMuda)
{
    // The returned invoice without merchandise gives no vendor.
    nota.Grava(db);
    // With TOT_MERCADORIA 0 the returned invoice gives no vendor, and the return's own vendor 9/1
    // is gone after the call as well.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set TOT_MERCADORIA = 0 where NUMERO_NOTA_FISCAL = 2001"));
    EXPECT_EQ(Transaciona(), 0);
    EXPECT_EQ(VendedoresDaNota(), QStringList());
    // Not a return: the vendors of the invoice stay, and no returned
    // operation is read.
    db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = 'N' where TIPO_TRANSACAO = 'E01'"));
    // The vendor is inserted again because the previous call left the invoice with none.
    db.exec(Vendedor(1001, "E01", 9, 1));
    auto t = ComCabecalho();
    t->LeOperacaoDevolvida();
    // For a type that is not a return, the returned operation's type stays empty.
    EXPECT_EQ(t->TipoDevolvida, QString());
    EXPECT_EQ(Transaciona(), 0);
    EXPECT_EQ(VendedoresDaNota(), QStringList({"9/1"}));
}

TEST_F(TransacaoNota, AtendimentoGravaAFichaDoChassiUmaVez)
{
    // The quote and colon check that the chassis is written as a literal: it is looked up below as
    // '9BW''X:1'.
    AtendimentoComOS(QStringLiteral("9BW'X:1"));
    nota.Extras << "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 5, 'W')";
    nota.Grava(db);
    auto t = ComCabecalho();
    t->LeAtendimento();
    EXPECT_EQ(t->ChassiOS, QStringLiteral("9BW'X:1"));
    EXPECT_EQ(t->NroOS, 10);
    EXPECT_EQ(t->ContatosAtendimento, QStringLiteral("5"));
    EXPECT_EQ(t->OrigemContato, QStringLiteral("W"));
    EXPECT_FALSE(t->AtendimentoBoutique);
    // LeAtendimento itself writes the OS record, before any item is read.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from OFI_FICHA_MOVIMENTO")), 1);
    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    // After two more whole calls there is still exactly one record for this chassis, invoice, type
    // and OS.
    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from OFI_FICHA_MOVIMENTO where CHASSI = '9BW''X:1' "
                                   "and NUMERO_NOTA_FISCAL = 1001 and TIPO_TRANSACAO = 'E01' and NRO_OS = 10")),
              1);
}

TEST_F(TransacaoNota, AtendimentoSemChassiOuSemOSNaoGravaFicha)
{
    AtendimentoComOS(QString());
    nota.Grava(db);
    EXPECT_EQ(Transaciona(), 0);
    // Now there is a chassis but OS number 0. Together with the empty chassis before, neither case
    // writes a record, and the boutique flag is still read.
    db.exec(QStringLiteral("update OFI_ATENDIMENTO set CHASSI = 'ABC', CONTATO_BOUTIQUE = 'S'"));
    db.exec(QStringLiteral("update OFI_ORDEM_SERVICO set NRO_OS = 0"));
    auto t = ComCabecalho();
    t->LeAtendimento();
    EXPECT_TRUE(t->AtendimentoBoutique);
    EXPECT_EQ(t->ChassiOS, QString());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from OFI_FICHA_MOVIMENTO")), 0);
}

TEST_F(TransacaoNota, CopiaDosItensOrdenadaPorItemEPedido)
{
    // The items are added out of order: 103, 101 with order 8, 101 with order 7, then 102 with
    // quantity 2.5.
    nota.AdicionaItem(30, 103);
    nota.AdicionaItem(10, 101)["PEDIDO"] = "8";
    nota.AdicionaItem(20, 101)["PEDIDO"] = "7";
    nota.AdicionaItem(40, 102)["QUANTIDADE"] = "2.5";
    nota.TipoTransacao["ATUALIZA_DEMANDA"] = Txt("S");
    nota.Grava(db);
    auto t = ComCabecalho();
    t->LeOperacaoDevolvida();
    t->LeAtendimento();
    t->CopiaVendedoresDevolucao();
    t->LeItens();
    TClientDataSet *cds = modulo->cdsTrNF02;
    ASSERT_TRUE(cds->Active());
    EXPECT_FALSE(modulo->sdsTrNF02->Active());
    QStringList linhas;
    for (cds->First(); !cds->Eof(); cds->Next())
        linhas << cds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsString() + QLatin1Char('/')
                      + cds->FieldByName(QStringLiteral("PEDIDO"))->AsString();
    // The rows are ordered by item, then by order, and an item without an order reads as an empty
    // text.
    EXPECT_EQ(linhas, QStringList({"101/7", "101/8", "102/", "103/"}));
    cds->First();
    // The first row is 101/7, the third item added. It also carries the header's type E01 and the
    // type's ATUALIZA_DEMANDA 'S'.
    EXPECT_EQ(cds->FieldByName(QStringLiteral("ORDEM"))->AsInteger(), 3);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("TIPO_TRANSACAO"))->AsString(), QStringLiteral("E01"));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("ATUALIZA_DEMANDA"))->AsString(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(cds->FieldByName(QStringLiteral("VAL_TOTAL_NOTA_ITEM"))->AsFloat(), 20);
    // No field of the copy is left required.
    for (int i = 0; i < cds->Fields().Count(); ++i)
        EXPECT_FALSE(cds->FieldDefs()[i].Required) << cds->FieldDefs()[i].Name.toStdString();
    // The second copy is the same rows, walked on its own.
    ASSERT_TRUE(t->cdsTrNF02Pendentes);
    EXPECT_EQ(t->cdsTrNF02Pendentes->RecordCount(), 4);
    // Moving the pending copy to its last row (103, value 30) leaves cdsTrNF02 on its first row:
    // the two cursors are independent.
    t->cdsTrNF02Pendentes->Last();
    EXPECT_DOUBLE_EQ(t->cdsTrNF02Pendentes->FieldByName(QStringLiteral("VAL_TOTAL_NOTA_ITEM"))->AsFloat(), 30);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("ORDEM"))->AsInteger(), 3);
    t->cdsTrNF02Pendentes->First();
    t->cdsTrNF02Pendentes->Next();
    t->cdsTrNF02Pendentes->Next();
    // The third row of the pending copy is item 102, with its quantity of 2.5.
    EXPECT_DOUBLE_EQ(t->cdsTrNF02Pendentes->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat(), 2.5);

    // Finaliza closes the copy and releases the pending copy.
    t->Finaliza();
    EXPECT_FALSE(cds->Active());
    EXPECT_FALSE(t->cdsTrNF02Pendentes);
}

TEST_F(TransacaoNota, ChamadaInteiraResponde0SemMensagem)
{
    nota.AdicionaItem(10);
    nota.Grava(db);
    // A message left by an earlier call must be cleared by a successful one.
    modulo->sPbMensagemErro = QStringLiteral("resto de uma chamada anterior");
    EXPECT_EQ(Transaciona(), 0);
    EXPECT_EQ(modulo->sPbMensagemErro, QString());
    // Success writes no integration file and leaves every statement and copy data set closed.
    EXPECT_TRUE(IntegraPecas().isNull());
    for (TDataSet *ds : std::initializer_list<TDataSet *>{modulo->sdsTrNF01, modulo->sdsTrNF02,
                                                         modulo->sdsTrNF03, modulo->cdsTrNF02,
                                                         modulo->sdsAuxMensagem})
        EXPECT_FALSE(ds->Active()) << ds->objectName().toStdString();
    // The statement data sets run on the caller's connection.
    EXPECT_EQ(modulo->sdsTrNF03->SQLConnection(), conexao->SQLConnection);
}

TEST_F(TransacaoNota, SemCabecalhoResponde3PeloCaminhoDeFalha)
{
    AtendimentoComOS(QStringLiteral("ABC"));
    nota.Grava(db);
    // Another number: no header.
    EXPECT_EQ(Transaciona(Argumentos(QStringLiteral("N"), 1002)), 3);
    EXPECT_EQ(modulo->sPbMensagemErro,
              QStringLiteral("Nota fiscal 1002/1/E01/1 não encontrada para a transação de estoque."));
    EXPECT_EQ(Escritos(), 0);
    const QString arquivo = IntegraPecas();
    // The file starts with the header query text, holds the requested number and ends with CRLF.
    EXPECT_TRUE(arquivo.startsWith(QStringLiteral("cdsTrNF01: select FMC.USUARIO"))) << arquivo.toStdString();
    EXPECT_TRUE(arquivo.contains(QStringLiteral("FMC.NUMERO_NOTA_FISCAL = 1002")));
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("\r\n")));

    // A quote in the series or the type stays inside its literal: no invoice
    // is found, none other is posted.
    TArgumentosTransacaoNota aspas = Argumentos();
    aspas.SerieNotaFiscal = QStringLiteral("1' or '1'='1");
    aspas.TipoTransacao = QStringLiteral("E0'1");
    EXPECT_EQ(Transaciona(aspas), 3);
    EXPECT_TRUE(modulo->sPbMensagemErro.startsWith(QStringLiteral("Nota fiscal 1001/1' or '1'='1/E0'1/1 ")));
    // Quotes in the series are doubled inside the literal, so the query matches nothing and the
    // file shows the doubled text.
    EXPECT_TRUE(IntegraPecas().contains(QStringLiteral("'1'' or ''1''=''1'")));
    EXPECT_EQ(Escritos(), 0);

    // The invoice's type without its FAT_TIPO_TRANSACAO row: the same.
    db.exec(QStringLiteral("delete from FAT_TIPO_TRANSACAO"));
    EXPECT_EQ(Transaciona(), 3);
    EXPECT_EQ(modulo->sPbMensagemErro,
              QStringLiteral("Nota fiscal 1001/1/E01/1 não encontrada para a transação de estoque."));
    EXPECT_EQ(Escritos(), 0);
}

TEST_F(TransacaoNota, ArgumentosInvalidosRecusadosAntesDeQualquerComando)
{
    AtendimentoComOS(QStringLiteral("ABC"));
    nota.Grava(db);
    struct Caso
    {
        const char *nome;
        TArgumentosTransacaoNota args;
        QString mensagem;
    };
    TArgumentosTransacaoNota acao = Argumentos(QStringLiteral("X"));
    TArgumentosTransacaoNota acaoVazia = Argumentos(QString());
    TArgumentosTransacaoNota semConexao = Argumentos();
    semConexao.Conexao = nullptr;
    TArgumentosTransacaoNota data = Argumentos();
    // 31 February does not exist, so the date is invalid.
    data.DataHoraOperacao = QStringLiteral("31/02/2026 10:00:00");
    const Caso casos[] = {
        {"ação X", acao, QStringLiteral("Ação [X] inválida na transação da nota fiscal.")},
        {"ação vazia", acaoVazia, QStringLiteral("Ação [] inválida na transação da nota fiscal.")},
        {"sem conexão", semConexao, QStringLiteral("Conexão não informada para a transação da nota fiscal.")},
        {"data inválida", data, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Transaciona(c.args), 3);
        // The invalid date has no fixed text here; the test only requires a message.
        if (c.mensagem.isEmpty())
            EXPECT_FALSE(modulo->sPbMensagemErro.isEmpty());
        else
            EXPECT_EQ(modulo->sPbMensagemErro, c.mensagem);
        EXPECT_TRUE(IntegraPecas().isNull());
        EXPECT_EQ(Escritos(), 0);
        // The header query's command text stays empty, so the call stops before any statement is
        // built.
        EXPECT_TRUE(modulo->sdsTrNF01->CommandText().isEmpty());
    }
}

TEST_F(TransacaoNota, ComandoQueFalhaResponde3EGravaOsTresTextos)
{
    AtendimentoComOS(QStringLiteral("ABC"));
    nota.AdicionaItem(10);
    nota.Grava(db);
    // The trigger makes every insert into OFI_FICHA_MOVIMENTO fail with this exception text, which
    // must reach the message.
    db.exec(QStringLiteral("create exception E_FICHA_TESTE 'ficha recusada pelo teste'"));
    db.exec(QStringLiteral("create trigger T_FICHA_TESTE for OFI_FICHA_MOVIMENTO before insert as "
                           "begin exception E_FICHA_TESTE; end"));
    EXPECT_EQ(Transaciona(), 3);
    EXPECT_TRUE(modulo->sPbMensagemErro.contains(QStringLiteral("ficha recusada pelo teste")))
        << modulo->sPbMensagemErro.toStdString();
    const QStringList linhas = IntegraPecas().split(QStringLiteral("\r\n"));
    // There are three "name: text" lines, each ending in CRLF, so splitting leaves a fourth, empty
    // part.
    ASSERT_EQ(linhas.size(), 4) << IntegraPecas().toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("cdsTrNF01: select FMC.USUARIO")));
    EXPECT_EQ(linhas[1], QStringLiteral("sdsTrNF02: "));  // the item query had not run
    // The failing statement's text is the OS record insert.
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("sdsTrNF03: Insert into OFI_FICHA_MOVIMENTO")));
    EXPECT_EQ(linhas[3], QString());
    EXPECT_FALSE(modulo->sdsTrNF01->Active());
    EXPECT_FALSE(modulo->sdsTrNF03->Active());

    // A folder that cannot take the file: the same result and message.
    const QString mensagem = modulo->sPbMensagemErro;
    // A path that is not a folder makes the file write fail. The result and message stay those of
    // the failing statement.
    modulo->sPbPastaIntegraPecas = CaminhoIntegraPecas() + QStringLiteral("/nao_e_pasta");
    EXPECT_EQ(Transaciona(), 3);
    EXPECT_EQ(modulo->sPbMensagemErro, mensagem);

    // The next call that succeeds answers 0 with the text emptied.
    db.exec(QStringLiteral("drop trigger T_FICHA_TESTE"));
    // With the trigger gone the call succeeds, and the previous message is cleared.
    EXPECT_EQ(Transaciona(), 0);
    EXPECT_EQ(modulo->sPbMensagemErro, QString());
}
