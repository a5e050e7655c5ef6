// The purchase payables of vehicles after the title generation: the due dates
// of a new vehicle's payables once it is sold, the bank-guarantee payable of
// a used vehicle, the price index of a purchase and the texts of the
// histories.
//
// Dealership 1/1. New vehicle 55 (chassis 9BWZZZ377VT004251, commercialisation
// type 4) bought from supplier 800 on entry 1001 (FATOPERACAO 88, OPERACAO 77,
// entry and document 20/02/2026); its payables of operation 77: '01'
// 50000.00 origin 40 and '02' 800.00 origin 41, both due 22/03/2026; sold to
// client 900 on exit 2001 (FATOPERACAO 95) on 02/03/2026 with one 'F'
// condition.
#include "fin_veiculo_apoio.h"
#include "platform/rtl/Exceptions.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Republishes four protected steps of the financial module as public so the tests can call each
// one on its own, outside IntegraFinanceiro; MontaTextoVeiculo and CarregaInformacaoNota are
// called without being listed here.
class ModuloVeiculo : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::AtualizaIndiceCompra;
    using TdmIntegracaoFinanceiraServer::AtualizaVencimentoGarantia;
    using TdmIntegracaoFinanceiraServer::AtualizaVencimentoVeiculo;
    using TdmIntegracaoFinanceiraServer::MontaTextoSinistro;
};

class VeiculoFinanceiro : public SessaoVeiculo
{
protected:
    // Each test starts from one sale: new vehicle 55 bought on entry 1001 and sold on exit 2001.
    // The rule columns of FIN_PARAMETRO and of type 4 start empty, so each test or case turns on
    // only the rules it checks.
    void SetUp() override
    {
        SessaoVeiculo::SetUp();
        // Type 4 gets only its keys here; its DIAS_VENCIMENTO_VEICULO, ORIGEM and index columns
        // are set by each case.
        db.load(Cadastros() + QStringList{
            "insert into VEI_TIPO_COMERCIALIZACAO (EMPRESA, TIPO_COMERCIALIZACAO) values (1, 4)",
        });
        // Compra writes the placeholder chassis 'CHASSI55'.
        Compra(1, 1001, 88, 77, 55, "N");
        // Puts the real chassis in place of that placeholder; TextosDoHistorico expects it in the
        // vehicle text. The exit header has DEPARTAMENTO 4, the vehicle department.
        db.load({
            "update VEI_VEICULO set CHASSI = '9BWZZZ377VT004251' where VEICULO = 55",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA,"
            " DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL)"
            " values (1, 1, 2001, '1', 'S01', 1, 95, 78, 900, 4, '2026-03-02', '2026-03-02', 3, 90000.00)",
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
            " VAL_OPERACAO_CONDICAO) values (1, 1, 95, 1, 10, 90000.00)",
        });
        Vende(1, 2001, 55, 1);
        // Two payables of the same operation 77 with different origins and values. The origin-list
        // cases tell them apart by origin, and the cases without a list by value.
        Titulo(1, 1001, "01", 77, 50000.00, 40);
        Titulo(1, 1001, "02", 77, 800.00, 41);
        // The module is built as ModuloVeiculo, which is what makes the static_cast in Veiculo()
        // valid.
        modulo = std::make_unique<ModuloVeiculo>();
    }

    // Prints with no decimals, so the int keys passed in (converted to double) go into the SQL as
    // plain integers, e.g. 1001 rather than 1001.000000.
    static QString N(double v) { return QString::number(v, 'f', 0); }

    // Entry `nota` of the dealership (FATOPERACAO, OPERACAO) that brought in
    // the vehicle, and the vehicle itself, of type 4.
    void Compra(int revenda, int nota, int fatOperacao, int operacao, int veiculo, const char *novoUsado)
    {
        // Every purchase header has the same supplier 800, entry and document date 20/02/2026 and
        // total 50800.00. Only the dealership, number, FATOPERACAO and OPERACAO vary, so a second
        // purchase differs in its keys alone.
        db.exec("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA,"
                " DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL) values (1, " +
                N(revenda) + ", " + N(nota) + ", '1', 'E01', 1, " + N(fatOperacao) + ", " + N(operacao) +
                ", 800, 4, '2026-02-20', '2026-02-20', 3, 50800.00)");
        // The entry line links the note to the vehicle with ORDEM 1.
        db.exec("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                " TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, " +
                N(revenda) + ", " + N(nota) + ", '1', 'E01', 1, 1, " + N(veiculo) + ")");
        // The vehicle points back to its entry note through the *_NFENTRADA columns, with the
        // chassis 'CHASSI' plus its number and type 4. Tests that need another type update it
        // afterwards.
        db.exec("insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, NOVO_USADO, TIPO_COMERCIALIZACAO,"
                " EMPRESA_NFENTRADA, REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA,"
                " TIPO_TRANSACAO_NFENTRADA, CONTADOR_NFENTRADA) values (1, " +
                N(veiculo) + ", 'CHASSI" + N(veiculo) + "', '" + novoUsado + "', 4, 1, " + N(revenda) + ", " +
                N(nota) + ", '1', 'E01', 1)");
    }
    // A line of exit `nota` of the dealership selling the vehicle.
    void Vende(int revenda, int nota, int veiculo, int ordem)
    {
        // ORDEM is a parameter so one exit can carry several vehicles in a chosen order.
        db.exec("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                " TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, " +
                N(revenda) + ", " + N(nota) + ", '1', 'S01', 1, " + N(ordem) + ", " + N(veiculo) + ")");
    }
    // An open purchase payable to 800, due 22/03/2026.
    void Titulo(int revenda, int titulo, const char *duplicata, int operacao, double valor, int origem)
    {
        // Status 'EM' and the fixed due date 22/03/2026 are the starting state that every expected
        // list compares against. The value keeps two decimals, unlike the keys.
        db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO,"
                " VAL_TITULO, ORIGEM, DTA_VENCIMENTO, PAGAR_RECEBER) values (1, " +
                N(revenda) + ", " + N(titulo) + ", '" + duplicata + "', 800, 'CP', 'EM', " + N(operacao) + ", " +
                QString::number(valor, 'f', 2) + ", " + N(origem) + ", '2026-03-22', 'P')");
    }

    // The sale through IntegraFinanceiro as the consolidation calls it, in a
    // transaction this test opens and commits.
    void IntegraVenda()
    {
        // The sale integration runs inside a transaction this helper opens and commits itself, so
        // its changes are visible to the Vencimentos query that follows.
        ASSERT_TRUE(conexao->IniciaTransacao());
        // Always integrates dealership 1, FATOPERACAO 95, at the 02/03/2026 sale date passed as
        // text. Cases that move DTA_ENTRADA_SAIDA change the note, not this argument.
        modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 95, "INTERBASE", "S", "N", "02/03/2026 00:00:00",
                                  &callback, -1, QString(), QString(), -1);
        ASSERT_TRUE(conexao->ComitaTransacao());
    }

    // "<REVENDA>/<TITULO>-<DUPLICATA> <due date>" of the payables to 800.
    QStringList Vencimentos()
    {
        // One string per payable, compared as a whole list, so a payable that should not change
        // still fails the test if its date moves.
        QStringList linhas;
        QSqlQuery q(db.database());
        // Only the supplier's CP payables, sorted by dealership, title and duplicate, so the order
        // of the expected lists is fixed.
        q.exec("select REVENDA, TITULO, DUPLICATA, DTA_VENCIMENTO from FIN_TITULO"
               " where CLIENTE = 800 and TIPO = 'CP' order by REVENDA, TITULO, DUPLICATA");
        // The duplicate is trimmed and the date is formatted dd/MM/yyyy, e.g. "1/1001-01
        // 22/03/2026".
        while (q.next())
            linhas << q.value(0).toString() + "/" + q.value(1).toString() + "-" + q.value(2).toString().trimmed() +
                          " " + q.value(3).toDate().toString("dd/MM/yyyy");
        return linhas;
    }
    // Valid only because SetUp creates modulo as ModuloVeiculo.
    ModuloVeiculo *Veiculo() { return static_cast<ModuloVeiculo *>(modulo.get()); }

};

TEST_F(VeiculoFinanceiro, VencimentoDaCompraDepoisDaVenda)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        QStringList esperados;
    };
    // The seeded due date: any payable still showing it was not rewritten.
    const QString antes = "22/03/2026";
    const auto vencimentos = [&](const QString &um, const QString &dois) {
        return QStringList{"1/1001-01 " + um, "1/1001-02 " + dois};
    };
    // Worked dates, from a sale on Monday 02/03/2026 unless moved. 30 calendar days gives 01/04. A
    // grace of 60 days after the 20/02 purchase gives 21/04, which wins over 01/04. Five business
    // days from Friday 06/03 gives 13/03, or 16/03 when Wednesday 11/03 is a holiday. The bank's
    // 45 days from 02/03 give 16/04. With no origin list, only the largest open payable is dated:
    // '01', or '02' once '01' is paid.
    const Caso casos[] = {
        {"parâmetro: 30 dias corridos, carência de 60 depois da compra",
         {"update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = 30, DIAS_CARENCIA = 60"},
         vencimentos("21/04/2026", antes)},
        {"parâmetro: 30 dias corridos sem carência",
         {"update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = 30, DIAS_CARENCIA = 0"},
         vencimentos("01/04/2026", antes)},
        {"tipo 4: 5 dias úteis de uma venda na sexta",
         {"update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = 30",
          "update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = 5, TIPO_DIAS_VENCIMENTO = 'U'",
          "update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '2026-03-06' where FATOPERACAO = 95"},
         vencimentos("13/03/2026", antes)},
        {"tipo 4: dias úteis com um feriado na quarta",
         {"update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = 5, TIPO_DIAS_VENCIMENTO = 'U'",
          "update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '2026-03-06' where FATOPERACAO = 95",
          "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
          " values (1, 1, '2026-03-11', 'F')"},
         vencimentos("16/03/2026", antes)},
        {"garantia bancária da compra: os dias do banco",
         {"update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = 30, DIAS_CARENCIA = 0",
          "insert into VEI_GARANTIA_BANCARIA (EMPRESA, REVENDA, OPERACAO, VEICULO, BANCO) values (1, 1, 77, 55, 237)",
          "insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, DIAS_VENCTO_APOS_VENDA) values (1, 1, 237, 45)"},
         vencimentos("16/04/2026", antes)},
        {"garantia bancária mas o banco sem dias: a regra",
         {"update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = 30",
          "insert into VEI_GARANTIA_BANCARIA (EMPRESA, REVENDA, OPERACAO, VEICULO, BANCO) values (1, 1, 77, 55, 237)",
          "insert into FIN_BANCO (EMPRESA, REVENDA, BANCO) values (1, 1, 237)"},
         vencimentos("01/04/2026", antes)},
        {"nenhuma regra", {}, vencimentos(antes, antes)},
        {"garantia bancária sem regra nenhuma",
         {"insert into VEI_GARANTIA_BANCARIA (EMPRESA, REVENDA, OPERACAO, VEICULO, BANCO) values (1, 1, 77, 55, 237)",
          "insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, DIAS_VENCTO_APOS_VENDA) values (1, 1, 237, 45)"},
         vencimentos(antes, antes)},
        {"origens do tipo: todos os títulos listados",
         {"update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = 30, ORIGEM = ' 40, 41 '",
          "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO,"
          " VAL_TITULO, ORIGEM, DTA_VENCIMENTO) values (1, 1, 1001, '03', 800, 'CP', 'EM', 77, 90000, 42,"
          " '2026-03-22')"},
         vencimentos("01/04/2026", "01/04/2026") << "1/1001-03 " + antes},
        {"título já pago: o maior título em aberto",
         {"update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = 30",
          "update FIN_TITULO set STATUS = 'PT' where DUPLICATA = '01'"},
         vencimentos(antes, "01/04/2026")},
        {"política comercial: nada gravado",
         {"update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = 30",
          "update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = 30, TIPO_DIAS_VENCIMENTO = 'P',"
          " POLITICA_COMERCIALIZACAO = 5, ORIGEM = '40,41'"},
         vencimentos(antes, antes)},
        {"política 0: dias corridos",
         {"update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = 30, TIPO_DIAS_VENCIMENTO = 'P',"
          " POLITICA_COMERCIALIZACAO = 0"},
         vencimentos("01/04/2026", antes)},
    };
    // All cases share one database inside this test, so each pass first undoes what earlier cases
    // set.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears every rule column of the parameter and of type 4 and restores the sale date. It
        // also drops the extra '03' payable, puts both payables back to 22/03 'EM', and empties
        // the calendar, guarantee and bank tables.
        db.load({"update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = null, DIAS_CARENCIA = null,"
                 " TIPO_DIAS_VENCIMENTO = null, POLITICA_COMERCIALIZACAO = null",
                 "update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = null, TIPO_DIAS_VENCIMENTO = null,"
                 " POLITICA_COMERCIALIZACAO = null, DIAS_CARENCIA = null, ORIGEM = null",
                 "update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '2026-03-02' where FATOPERACAO = 95",
                 "delete from FIN_TITULO where DUPLICATA = '03'",
                 "update FIN_TITULO set DTA_VENCIMENTO = '2026-03-22', STATUS = 'EM'",
                 "delete from GER_CALENDARIO", "delete from VEI_GARANTIA_BANCARIA", "delete from FIN_BANCO"});
        db.load(c.preparo);
        // Each case integrates and commits, so the reset above is what keeps one case's writes out
        // of the next.
        IntegraVenda();
        // On failure, the actual list is printed joined with " | " next to the expected one.
        EXPECT_EQ(Vencimentos(), c.esperados) << Vencimentos().join(" | ").toStdString();
    }
}

TEST_F(VeiculoFinanceiro, CadaTituloComASuaRegraESoAsNotasDaRevenda)
{
    // Vehicle 57 of type 6 (no rule of its own) bought on entry 1003
    // (operation 79), sold on the same exit as 55.
    Compra(1, 1003, 89, 79, 57, "N");
    // ORDEM 2 puts vehicle 57 on the same exit 2001 after vehicle 55, so a single integration has
    // two vehicles, each with its own payable.
    Vende(1, 2001, 57, 2);
    Titulo(1, 1003, "01", 79, 40000.00, 40);
    // Dealership 2 sells its own vehicle 56 on its exit of the same
    // FATOPERACAO 95; that purchase payable is the largest of all.
    Compra(2, 3001, 60, 66, 56, "N");
    // At 60000.00 this payable is larger than any of dealership 1's. Leaving it untouched shows
    // that dealership 1's integration did not pick it, even though its exit shares FATOPERACAO 95.
    Titulo(2, 3001, "01", 66, 60000.00, 40);
    db.load({
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
        " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA,"
        " DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL)"
        " values (1, 2, 3002, '1', 'S01', 1, 95, 68, 900, 4, '2026-03-02', '2026-03-02', 3, 70000.00)",
        "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
        " TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 2, 3002, '1', 'S01', 1, 1, 56)",
        "insert into VEI_TIPO_COMERCIALIZACAO (EMPRESA, TIPO_COMERCIALIZACAO) values (1, 6)",
        "update VEI_VEICULO set TIPO_COMERCIALIZACAO = 6 where VEICULO = 57",
        // The 30-day rule of the parameter; type 4 (vehicle 55) lists the
        // origins; operation 77 of vehicle 55 is guaranteed by bank 237.
        "update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = 30, DIAS_CARENCIA = 0",
        "update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = 30, ORIGEM = '40' where TIPO_COMERCIALIZACAO = 4",
        "insert into VEI_GARANTIA_BANCARIA (EMPRESA, REVENDA, OPERACAO, VEICULO, BANCO) values (1, 1, 77, 55, 237)",
        "insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, DIAS_VENCTO_APOS_VENDA) values (1, 1, 237, 45)",
    });
    IntegraVenda();
    // Expected: 55's origin-40 payable takes the bank's 45 days (16/04) and origin 41 is outside
    // type 4's list. 57, of type 6, falls back to the parameter's 30 days (01/04). Dealership 2's
    // payable stays as it was.
    EXPECT_EQ(Vencimentos(), QStringList({"1/1001-01 16/04/2026", "1/1001-02 22/03/2026", "1/1003-01 01/04/2026",
                                          "2/3001-01 22/03/2026"}));

    // Dealership 2's own step dates its payable (by type 4 of vehicle 56).
    Veiculo()->AtualizaVencimentoVeiculo(1, 2, 95, "INTERBASE");
    // Called directly with dealership 2, this dates its payable 30 days after the sale (01/04).
    // Bank 237's 45 days do not apply, since that guarantee belongs to dealership 1's operation
    // 77.
    EXPECT_EQ(Vencimentos().last(), "2/3001-01 01/04/2026");
}

TEST_F(VeiculoFinanceiro, OrigensQueNaoSaoNumerosNaoGravamNada)
{
    // A ';' separator, where the origin-list case uses commas.
    db.load({"update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = 30, ORIGEM = '40;41'"});
    ASSERT_TRUE(conexao->IniciaTransacao());
    // The conversion error must come out of IntegraFinanceiro carrying the bad list in its
    // message. Reaching ADD_FAILURE means no error was raised.
    try {
        modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 95, "INTERBASE", "S", "N", "02/03/2026 00:00:00",
                                  &callback, -1, QString(), QString(), -1);
        ADD_FAILURE() << "a lista de origens inválida passou";
    } catch (const rtl::EConvertError &e) {
        EXPECT_TRUE(MensagemExcecao(e).contains("40;41")) << MensagemExcecao(e).toStdString();
    }
    // The rollback comes after the catch, so the check below shows that nothing written before the
    // error survives.
    conexao->RollbackTransacao();
    EXPECT_EQ(Vencimentos(), QStringList({"1/1001-01 22/03/2026", "1/1001-02 22/03/2026"}));
}

TEST_F(VeiculoFinanceiro, AtualizacaoRecusadaDeixaOTituloEAFalhaDeFora)
{
    // The trigger makes every update of FIN_TITULO raise a database exception, so both steps below
    // hit a refused write.
    db.load({"update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = 30, INDICE = 3",
             "create exception E_TITULO_BLOQUEADO 'título bloqueado'",
             "create trigger TITULO_BLOQUEADO for FIN_TITULO before update as"
             " begin exception E_TITULO_BLOQUEADO; end"});
    // Loads the note information before the two steps are called directly, as the guarantee test
    // also does before reading CONTATO from cdsInformacaoNota.
    ASSERT_TRUE(Veiculo()->CarregaInformacaoNota(1, 1, 95, QString()));
    Veiculo()->AtualizaVencimentoVeiculo(1, 1, 95, "INTERBASE");
    Veiculo()->AtualizaIndiceCompra(1, 1, 88, "INTERBASE");
    // The refused update leaves Erro unset and records no failure, and the payables keep their
    // dates.
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 0);
    EXPECT_EQ(Vencimentos(), QStringList({"1/1001-01 22/03/2026", "1/1001-02 22/03/2026"}));
}

TEST_F(VeiculoFinanceiro, GarantiaBancariaDoUsadoDaProposta)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        const char *vencimento;
    };
    // Only the first case changes the date: 3 business days after the Friday 06/03 note gives 9,
    // 10 and 11 March. Each other case removes one condition (parameter, matching proposal
    // contact, note contact, used vehicle, open payable) and leaves 22/03.
    const Caso casos[] = {
        {"3 dias úteis de uma nota de sexta", {}, "11/03/2026"},
        {"sem o parâmetro", {"update FIN_PARAMETRO set DIAS_VENCTO_VEICULO_GARANTIA = null"}, "22/03/2026"},
        {"proposta de outro contato", {"update VEI_PROPOSTA set CONTATO = 601"}, "22/03/2026"},
        {"nota sem contato", {"update FAT_MOVIMENTO_CAPA set CONTATO = null where FATOPERACAO = 95"}, "22/03/2026"},
        {"veículo novo", {"update VEI_VEICULO set NOVO_USADO = 'N' where VEICULO = 70"}, "22/03/2026"},
        {"título pago", {"update FIN_TITULO set STATUS = 'PT' where OPERACAO = 90"}, "22/03/2026"},
    };
    // Used vehicle 70 on entry 1005, operation 90, with its own open payable. The guarantee and
    // proposal rows of each pass point to it.
    Compra(1, 1005, 87, 90, 70, "U");
    Titulo(1, 1005, "01", 90, 30000.00, 40);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Restores every condition each case relies on, because the cases share the database and
        // each one breaks a different condition.
        db.load({"update FIN_PARAMETRO set DIAS_VENCTO_VEICULO_GARANTIA = 3",
                 "update FAT_MOVIMENTO_CAPA set CONTATO = 600, DTA_ENTRADA_SAIDA = '2026-03-06' where FATOPERACAO = 95",
                 "delete from VEI_PROPOSTA",
                 "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, VEICULO) values (1, 1, 1, 600, 70)",
                 "delete from VEI_GARANTIA_BANCARIA",
                 "insert into VEI_GARANTIA_BANCARIA (EMPRESA, REVENDA, OPERACAO, VEICULO, BANCO) values (1, 1, 90, 70, 237)",
                 "update VEI_VEICULO set NOVO_USADO = 'U' where VEICULO = 70",
                 "update FIN_TITULO set DTA_VENCIMENTO = '2026-03-22', STATUS = 'EM'"});
        db.load(c.preparo);
        ASSERT_TRUE(Veiculo()->CarregaInformacaoNota(1, 1, 95, QString()));
        // The contact passed in is whatever the loaded note carries. In the "nota sem contato"
        // case that is a null CONTATO read through AsInteger.
        Veiculo()->AtualizaVencimentoGarantia(1, 1, modulo->cdsInformacaoNota->FieldByName("CONTATO")->AsInteger(),
                                              "INTERBASE");
        // Vehicle 55's payables must stay at 22/03 in every case. Only payable 1005 may move.
        EXPECT_EQ(Vencimentos(), QStringList({"1/1001-01 22/03/2026", "1/1001-02 22/03/2026",
                                              QStringLiteral("1/1005-01 ") + c.vencimento}));
        EXPECT_FALSE(modulo->Erro);
    }
}

TEST_F(VeiculoFinanceiro, IndiceDaCompraDoVeiculoNovo)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        const char *indice;  // INDICE/TIPO_INDICE of 1001 '01' afterwards
    };
    // The expected text is INDICE/TIPO_INDICE of payable '01'. The type's TIPO_INDICE wins over
    // the parameter's, and each column is written only when a rule sets it, so "3/ANTIGO" keeps
    // the old type. A used vehicle gets nothing.
    const Caso casos[] = {
        {"parâmetro e tipo: o tipo vence", {"update FIN_PARAMETRO set INDICE = 3, TIPO_INDICE = 'IGPM'",
                                            "update VEI_TIPO_COMERCIALIZACAO set TIPO_INDICE = 'INCC'"},
         "3/INCC"},
        {"só o índice: só ele é gravado", {"update FIN_PARAMETRO set INDICE = 3"}, "3/ANTIGO"},
        {"só o tipo do índice", {"update VEI_TIPO_COMERCIALIZACAO set TIPO_INDICE = 'IPCA-E'"}, "9/IPCA-E"},
        {"nenhum índice", {}, "9/ANTIGO"},
        {"veículo usado", {"update FIN_PARAMETRO set INDICE = 3", "update VEI_VEICULO set NOVO_USADO = 'U'"},
         "9/ANTIGO"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every pass starts from the marker 9/'ANTIGO' on all payables, so any change shows up in
        // the comparison.
        db.load({"update FIN_PARAMETRO set INDICE = null, TIPO_INDICE = null",
                 "update VEI_TIPO_COMERCIALIZACAO set INDICE = null, TIPO_INDICE = null",
                 "update VEI_VEICULO set NOVO_USADO = 'N'",
                 "update FIN_TITULO set INDICE = 9, TIPO_INDICE = 'ANTIGO'"});
        db.load(c.preparo);
        // Called with dealership 1 and the purchase FATOPERACAO 88, not the sale's 95.
        Veiculo()->AtualizaIndiceCompra(1, 1, 88, "INTERBASE");
        EXPECT_EQ(db.scalar("select INDICE || '/' || TIPO_INDICE from FIN_TITULO where DUPLICATA = '01'").toString(),
                  c.indice);
        // Only the first payable of the purchase.
        EXPECT_EQ(db.scalar("select INDICE || '/' || TIPO_INDICE from FIN_TITULO where DUPLICATA = '02'").toString(),
                  "9/ANTIGO");
    }

    // Dealership 2's entry of the same FATOPERACAO is not dealership 1's.
    Compra(2, 3001, 88, 66, 56, "N");
    Titulo(2, 3001, "01", 66, 60000.00, 40);
    db.exec("update FIN_TITULO set INDICE = 9, TIPO_INDICE = 'ANTIGO'");
    db.exec("update FIN_PARAMETRO set INDICE = 3");
    // Dealership 1's payables are removed, so dealership 2's is the only candidate left. Its
    // staying at 9/ANTIGO shows the step keeps to the dealership it was given.
    db.exec("delete from FIN_TITULO where REVENDA = 1");
    Veiculo()->AtualizaIndiceCompra(1, 1, 88, "INTERBASE");
    EXPECT_EQ(db.scalar("select INDICE || '/' || TIPO_INDICE from FIN_TITULO where REVENDA = 2").toString(),
              "9/ANTIGO");
}

TEST_F(VeiculoFinanceiro, TextosDoHistorico)
{
    // The sale note gets both a claim and a plate. The purchase note gets only a plate, to check
    // that the claim label is left out when there is no claim.
    db.load({"update FAT_MOVIMENTO_CAPA set SINISTRO = '123/2026', PLACA_SINISTRO = 'ABC1D23' where FATOPERACAO = 95",
             "update FAT_MOVIMENTO_CAPA set PLACA_SINISTRO = 'XYZ9A99' where FATOPERACAO = 88",
             // An exit without vehicle lines.
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA)"
             " values (1, 1, 2002, '1', 'S01', 1, 96, 79, 900, 4, '2026-03-02')"});
    // Each case calls one builder on one FATOPERACAO. It expects the text in sPvVeiculo and
    // whether a row was found.
    struct Caso
    {
        const char *nome;
        int fatOperacao;
        bool sinistro;  // MontaTextoSinistro, else MontaTextoVeiculo
        bool achou;
        const char *texto;
    };
    // Texts start with two spaces per label. An unknown note (999) or an exit without vehicle
    // lines (96) returns false and leaves an empty text.
    const Caso casos[] = {
        {"sinistro e placa", 95, true, true, "  SINISTRO: 123/2026  PLACA SINISTRO: ABC1D23"},
        {"só a placa", 88, true, true, "  PLACA SINISTRO: XYZ9A99"},
        {"nota desconhecida", 999, true, false, ""},
        {"veículo da venda", 95, false, true, "  COD. VEICULO: 55  CHASSI: 9BWZZZ377VT004251"},
        {"nota sem veículo", 96, false, false, ""},
        {"nota desconhecida, veículo", 999, false, false, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The seed proves that a miss empties the text rather than leaving the previous value.
        modulo->sPvVeiculo = "anterior";
        const bool achou = c.sinistro ? Veiculo()->MontaTextoSinistro(1, 1, c.fatOperacao)
                                      : Veiculo()->MontaTextoVeiculo(1, 1, c.fatOperacao);
        EXPECT_EQ(achou, c.achou);
        EXPECT_EQ(modulo->sPvVeiculo, c.texto);
    }

    // Two vehicles on the sale: the one of the first line (ORDEM), whatever
    // order the rows were written in.
    Compra(1, 1003, 89, 79, 57, "N");
    // ORDEM 0 sorts before vehicle 55's ORDEM 1, even though this row is inserted later.
    Vende(1, 2001, 57, 0);
    EXPECT_TRUE(Veiculo()->MontaTextoVeiculo(1, 1, 95));
    // Vehicle 57 keeps the placeholder chassis from Compra, since only 55's was replaced in SetUp.
    EXPECT_EQ(modulo->sPvVeiculo, "  COD. VEICULO: 57  CHASSI: CHASSI57");
}

} // namespace
