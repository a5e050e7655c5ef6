// The parts selection of TdmGeralBD: availability texts of the stock by
// dealership, the alternative and kit parts and the selection itself, the
// promotions valid today read before the selection opens, and the per-row
// calculation (interstate surcharge, origin policy, then the server's
// AtualizaSelPeca in server/udmGeralBDServerSelecao.cpp). The display set-up
// of these datasets is here too.
#include "datamodules/udmGeralBD.h"

#include "datamodules/udmGeral.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "stock/udmPecaServer.h"

namespace {

// Mask shared by every availability text in this file: three decimals with grouped thousands.
const QString kMascaraDisponivel = QStringLiteral("###,###,##0.000");

// Availability of a counter row: a negative quantity shows as none.
QString TextoDisponivel(double Disponivel)
{
    // A negative balance such as -2.5 gives the fixed text "0,000" instead of a formatted
    // "-2,500". That literal always uses a comma, whatever separator FormatFloat applies to other
    // values.
    return Disponivel < 0 ? QStringLiteral("0,000") : rtl::FormatFloat(kMascaraDisponivel, Disponivel);
}

// Asks the general module's MovimentaItem for the DISPONIVEL movement of one item under an option
// text ("BALCAO" or "OFICINA" in this file), passing a final 0 unchanged.
double Disponivel(int Empresa, int Revenda, int Item, const QString &Opcao)
{
    return dmGeral->MovimentaItem(Empresa, Revenda, Item, QStringLiteral("DISPONIVEL"), Opcao, 0);
}

// Uses FieldByName rather than FindField, so callers pass only fields the row is expected to have.
int Inteiro(TDataSet *DataSet, const char *Campo)
{
    return DataSet->FieldByName(QString::fromLatin1(Campo))->AsInteger();
}

// Label, width and format of a field the dataset may lack.
void Apresenta(TDataSet *DataSet, const char *Campo, const QString &Rotulo, int Largura, const QString &Formato = {})
{
    // A missing field is skipped without error, so one set-up serves queries that return different
    // column sets.
    TField *f = DataSet->FindField(QString::fromLatin1(Campo));
    if (!f)
        return;
    // An empty label, a zero width or an empty format leaves that property as it was;
    // FormataApresentacao relies on this to set only the format.
    if (!Rotulo.isEmpty())
        f->SetDisplayLabel(Rotulo);
    if (Largura > 0)
        f->SetDisplayWidth(Largura);
    if (!Formato.isEmpty())
        f->SetDisplayFormat(Formato);
}

// Gives each listed field the same display format and leaves its label and width alone; Apresenta
// skips any absent field.
void FormataApresentacao(TDataSet *DataSet, std::initializer_list<const char *> Campos, const QString &Formato)
{
    for (const char *campo : Campos)
        Apresenta(DataSet, campo, QString(), 0, Formato);
}

QString OpcaoDisponivel()
{
    // The last menu opened picks the option: menus 70200, 70730 and 70780 read the "OFICINA"
    // availability, and any other menu reads "BALCAO".
    const int menu = Aplicacao->UltimoMenuChamado();
    return menu == 70200 || menu == 70730 || menu == 70780 ? QStringLiteral("OFICINA") : QStringLiteral("BALCAO");
}

} // namespace

// ---------------------------------------------------------------------------
// Availability
// ---------------------------------------------------------------------------
void TdmGeralBD::cdsRevendaAfterOpen(TDataSet *DataSet)
{
    // Availability is not stored in these rows but computed each time its text is asked for; the
    // handler is attached only when the query returned a DISPONIVEL field.
    if (TField *f = DataSet->FindField(QStringLiteral("DISPONIVEL")))
        f->OnGetText = [this](TField *s, QString &t, bool d) { cdsRevendaDISPONIVELGetText(s, t, d); };
}

void TdmGeralBD::cdsRevendaDISPONIVELGetText(TField *Sender, QString &Text, bool)
{
    TDataSet *ds = Sender->DataSet();
    // Uses the row's own company, dealership and item, so each row shows the stock of the
    // dealership it lists, always under the "BALCAO" option.
    Text = TextoDisponivel(Disponivel(Inteiro(ds, "EMPRESA"), Inteiro(ds, "REVENDA"), Inteiro(ds, "ITEM_ESTOQUE"),
                                      QStringLiteral("BALCAO")));
}

void TdmGeralBD::cdsAlternativaAfterOpen(TDataSet *DataSet)
{
    if (TField *f = DataSet->FindField(QStringLiteral("DISPONIVEL")))
        f->OnGetText = [this](TField *s, QString &t, bool d) { cdsAlternativaDISPONIVELGetText(s, t, d); };
}

void TdmGeralBD::cdsKitConAfterOpen(TDataSet *DataSet)
{
    if (TField *f = DataSet->FindField(QStringLiteral("DISPONIVEL")))
        f->OnGetText = [this](TField *s, QString &t, bool d) { cdsKitConDISPONIVELGetText(s, t, d); };
}

void TdmGeralBD::cdsKitConDISPONIVELGetText(TField *Sender, QString &Text, bool)
{
    TDataSet *ds = Sender->DataSet();
    // The kit row supplies the company, but the dealership is always the session's, from
    // Aplicacao.
    Text = TextoDisponivel(
        Disponivel(Inteiro(ds, "PK_EMPRESA"), Aplicacao->Revenda(), Inteiro(ds, "IE_ITEM_ESTOQUE"), QStringLiteral("BALCAO")));
}

void TdmGeralBD::cdsSelPecaDISPONIVELGetText(TField *Sender, QString &Text, bool)
{
    const int item = Inteiro(Sender->DataSet(), "ITEM_ESTOQUE");
    double disponivel = 0;
    // Pairs with CalculaLinhaSelPeca, which stores the row's item in iPvItemEstoque and its
    // availability in dPvDisponivel. A text request for that same item reuses the stored value
    // instead of asking the counter again.
    if (item == iPvItemEstoque) {
        // The row's calculation has just asked the counter: that answer
        // serves this one text.
        disponivel = dPvDisponivel;
        // Zeroed so the stored value serves a single request; a repeat request for the same item
        // goes to the counter.
        iPvItemEstoque = 0;
    } else {
        // Any other row is queried with the session's company and dealership and the option chosen
        // by the last menu.
        disponivel = Disponivel(Aplicacao->Empresa(), Aplicacao->Revenda(), item, OpcaoDisponivel());
    }
    // Unlike TextoDisponivel, this path formats a negative value as it is instead of replacing it
    // with zero.
    Text = rtl::FormatFloat(kMascaraDisponivel, disponivel);
}

void TdmGeralBD::cdsDetPecaAfterOpen(TDataSet *DataSet)
{
    // Three quantity fields get two decimals; any of them the query lacks is skipped.
    FormataApresentacao(DataSet, {"QTD_PERTENCE_TERCEIROS", "QTD_ENTREGA_FUTURA", "QTD_VENDA_FUTURA"},
            QStringLiteral("###,###,##0.00"));
}

bool TdmGeralBD::BuscaPercentualPoliticaOrigem(int Empresa, int Revenda, const QString &Origem, double &Percentual)
{
    // CalculaLinhaSelPeca uses Percentual only when this returns true.
    return PecaServer()->BuscaPercentualPoliticaOrigem(Empresa, Revenda, Origem, Percentual);
}

TdmPecaServer *TdmGeralBD::PecaServer() const
{
    return FPecaServer;
}

// ---------------------------------------------------------------------------
// Parts selection
// ---------------------------------------------------------------------------
void TdmGeralBD::cdsSelPecaBeforeOpen(TDataSet *DataSet)
{
    // The default opening step runs first. Both lists are then rebuilt from scratch, so rows of
    // this opening never see promotions left from an earlier one.
    cdsPadraoBeforeOpen(DataSet);
    Promocoes.clear();
    Validades.clear();
    // The processing date, not the clock, selects the promotions; it is written as a literal for
    // the database in use.
    const QString hoje = DataPSql(Aplicacao->BancoDados(), Aplicacao->DataProcessamento());
    sdsItensPromo->Close();
    // Both date bounds are inclusive: a promotion that starts or ends on the processing date is
    // still read. Only the session's company and dealership are queried.
    sdsItensPromo->SetCommandText(QStringLiteral("select PROMOCAO, DEPARTAMENTOS_VALIDADE   from PEC_PROMOCAO  where EMPRESA = ")
                                  + QString::number(Aplicacao->Empresa()) + QStringLiteral("   and REVENDA = ")
                                  + QString::number(Aplicacao->Revenda()) + QStringLiteral("   and DTA_INICIO <= ") + hoje
                                  + QStringLiteral("   and DTA_FIM >= ") + hoje);
    sdsItensPromo->Open();
    for (sdsItensPromo->First(); !sdsItensPromo->Eof(); sdsItensPromo->Next()) {
        // A promotion takes part when sPbDeptoPromo is found in its department list. Validades
        // gets one S or N per promotion read, in query order, while Promocoes keeps only the codes
        // that take part.
        const bool participa = EncontrouCampo(
            sdsItensPromo->FieldByName(QStringLiteral("DEPARTAMENTOS_VALIDADE"))->AsString(), sPbDeptoPromo);
        Validades << (participa ? QStringLiteral("S") : QStringLiteral("N"));
        if (participa)
            Promocoes << sdsItensPromo->FieldByName(QStringLiteral("PROMOCAO"))->AsString();
    }
    // Closed after reading because CalculaLinhaSelPeca reuses the same dataset for its per-row
    // query.
    sdsItensPromo->Close();
}

void TdmGeralBD::cdsSelPecaCalcFields(TDataSet *DataSet)
{
    // A row runs several look-ups (class, policies, promotions, availability,
    // cost). Each statement outside a transaction is a transaction of its own,
    // and on Firebird every one of them is a synchronous write of the database
    // header: the row's look-ups share one read-committed transaction when the
    // caller has none open.
    TSQLConnection *conexao = ConexaoCompartilhada();
    // A transaction is opened only if the shared connection exists, is connected and has none
    // open. Otherwise the look-ups run in the caller's transaction, or each in its own, and
    // nothing is committed here.
    TDBXTransaction *leitura =
        conexao && conexao->Connected() && !conexao->InTransaction() ? conexao->BeginTransaction(ReadCommitted) : nullptr;
    try {
        CalculaLinhaSelPeca(DataSet);
    } catch (...) {
        // On failure the row's own transaction is rolled back and freed before the exception goes
        // on to the caller.
        if (leitura)
            conexao->RollbackFreeAndNil(leitura);
        throw;
    }
    // Committed only when it was opened above, so a caller's transaction is never ended here.
    if (leitura)
        conexao->CommitFreeAndNil(leitura);
}

void TdmGeralBD::CalculaLinhaSelPeca(TDataSet *DataSet)
{
    const int empresa = Aplicacao->Empresa();
    const int revenda = Aplicacao->Revenda();
    // The cost starts at zero for every row before AtualizaSelPeca receives it.
    dPvPrecoCusto = 0;
    // Marks this row's item so the DISPONIVEL text handler can reuse the dPvDisponivel obtained
    // below.
    iPvItemEstoque = Inteiro(DataSet, "ITEM_ESTOQUE");
    TField *campoPreco = DataSet->FindField(QStringLiteral("PRECO"));
    // Without a PRECO field the price starts at zero, and its absence is passed to the server as
    // the campoPreco == nullptr flag.
    double preco = campoPreco ? campoPreco->AsFloat() : 0;

    // Interstate sharing: a sale to another state's final customer.
    if (sPbUFCLiente != Aplicacao->UFRevenda()
        && (iPbIndicadorPresenca == 2 || iPbIndicadorPresenca == 3 || iPbIndicadorPresenca == 9)) {
        // Reached only when the customer's state differs from the dealership's and the presence
        // indicator is 2, 3 or 9. A result of -1 from RetornaCFO means no operation was found.
        const int operacao = dmGeral->RetornaCFO(empresa, revenda, sPbUFCLiente, sPbTipoTransacao,
                                                 Aplicacao->Codigo_do_Cliente(), Inteiro(DataSet, "CODIGO_TRIBUTACAO_S"),
                                                 QLatin1Char('P'), QString(), QString(), 0, 0);
        // Without an operation there is no destination to read.
        if (operacao != -1) {
            sdsItensPromo->Close();
            sdsItensPromo->SetCommandText(
                QStringLiteral("select IDENT_DESTINO   from FAT_CODFISCAL_OPERACAO  where EMPRESA = ")
                + QString::number(empresa) + QStringLiteral("   and REVENDA = ") + QString::number(revenda)
                + QStringLiteral("   and CODFISCAL_OPERACAO = ") + QString::number(operacao));
            sdsItensPromo->Open();
            // An operation with no row in FAT_CODFISCAL_OPERACAO gives an empty destination, and
            // so no surcharge.
            const QString destino = sdsItensPromo->IsEmpty()
                                      ? QString()
                                      : rtl::Trim(sdsItensPromo->FieldByName(QStringLiteral("IDENT_DESTINO"))->AsString());
            sdsItensPromo->Close();
            double acrescimo = 0;
            // Only destination "2" or "3" fetches the sharing surcharge from the server; any other
            // leaves it at zero.
            if (destino == QLatin1String("2") || destino == QLatin1String("3"))
                FServidor->RetornaPercAcrePartilha(operacao, sPbUFCLiente, acrescimo);
            if (acrescimo > 0) {
                // A price of 100 with a surcharge of 12 becomes 100 + 12/100 × 100 = 112. That
                // value is stored in PRECO_ACRESCIMO_PARTILHA and is also the price passed to
                // AtualizaSelPeca.
                preco = preco + acrescimo / 100 * preco;
                DataSet->FieldByName(QStringLiteral("PRECO_ACRESCIMO_PARTILHA"))->SetAsFloat(preco);
            }
        }
    }

    // Stays -1 when the row has no ORIGEM_PECA field or no percentage is found. A found percentage
    // is passed as it is, including 0.
    double politicaOrigem = -1;
    if (TField *origem = DataSet->FindField(QStringLiteral("ORIGEM_PECA"))) {
        double percentual = 0;
        if (BuscaPercentualPoliticaOrigem(empresa, revenda, origem->AsString(), percentual))
            politicaOrigem = percentual;
    }

    double giro = 0, precoReal = 0;
    int prazo = 0;
    QString classe, temPromocao;
    // The promotion codes read at opening travel as a single newline-separated text, as in
    // "P1\nP2"; with no promotion this text is empty.
    FServidor->AtualizaSelPeca(giro, precoReal, dPvPrecoCusto, dPvDisponivel, prazo, classe, temPromocao,
                               iPvItemEstoque, Inteiro(DataSet, "ITEM_ESTOQUE_SUBSTITUTO"), campoPreco == nullptr,
                               sPbValorizacao, Promocoes.join(QLatin1Char('\n')), dPbPctPolitica1Gar,
                               dPbPctPolitica2Gar, dPbPctPolitica3Gar, dPbPctPolitica4Gar, preco,
                               bPbUtilizaPoliticaItem, iPbDepartamento, politicaOrigem);

    // These fields are written through FieldByName, so every selection query must supply them;
    // only PRC_CUSTO is optional.
    DataSet->FieldByName(QStringLiteral("GIRO_IDEAL"))->SetAsFloat(giro);
    DataSet->FieldByName(QStringLiteral("PRAZO_ENTREGA"))->SetAsFloat(prazo);
    DataSet->FieldByName(QStringLiteral("CL_ABC123"))->SetAsString(classe);
    DataSet->FieldByName(QStringLiteral("PRECO_REAL"))->SetAsFloat(precoReal);
    DataSet->FieldByName(QStringLiteral("TEM_PROMOCAO"))->SetAsString(temPromocao);
    // Writing DISPONIVEL here and keeping dPvDisponivel lets the text handler show this same value
    // without a second counter query.
    DataSet->FieldByName(QStringLiteral("DISPONIVEL"))->SetAsFloat(dPvDisponivel);
    if (TField *custo = DataSet->FindField(QStringLiteral("PRC_CUSTO")))
        custo->SetAsFloat(dPvPrecoCusto);
}

void TdmGeralBD::cdsSelPecaAfterOpen(TDataSet *DataSet)
{
    // Money fields get two decimals with grouped thousands; the percentage mask has fewer digit
    // groups.
    const QString valor = QStringLiteral("###,###,##0.00");
    const QString percentual = QStringLiteral("###,##0.00");
    Apresenta(DataSet, "ITEM_ESTOQUE_PUB", QStringLiteral("Item Estoque"), 22);
    Apresenta(DataSet, "DES_ITEM_ESTOQUE", QStringLiteral("Descrição"), 40);
    Apresenta(DataSet, "UNIDADE_MEDIDA", QStringLiteral("UM"), 3);
    Apresenta(DataSet, "PRECO", QStringLiteral("Preço"), 15, valor);
    // PRECO and PRECO_REAL share the caption "Preço", so whichever the query returns carries the
    // same label.
    Apresenta(DataSet, "PRECO_REAL", QStringLiteral("Preço"), 15, valor);
    Apresenta(DataSet, "ITEM_ESTOQUE_SUBSTITUTO", QStringLiteral("Substituto"), 10);
    Apresenta(DataSet, "ITEM_PUB_REFERENCIADO", QStringLiteral("Item Alternativo"), 22);
    FormataApresentacao(DataSet, {"DISPONIVEL", "PRECO_GARANTIA", "PRECO_A_VISTA"}, valor);
    // These five fields get the shorter mask.
    FormataApresentacao(DataSet, {"PCT_DESCONTO", "PCT_DESCONTO_VENDA", "PRECO_ALTERNATIVO", "MVA", "PRECO_ACRESCIMO_PARTILHA"},
            percentual);
}
