// The general-functions client module: the change audit of the maintained
// registers, the error-log insert, the destination companies and the SMS
// forwarders (against a recording server module).
#include "gen_fixture.h"

#include "datamodules/udmFuncoesGerais.h"
#include "datamodules/udmGeralCallback.h"
#include "platform/data/DBClient.h"
#include "server/udmFuncoesGeraisServer.h"

#include <QSqlQuery>

#include <vector>

namespace {

// Starts the general modules before each test. An assertion failure in SetUp stops the test body
// from running.
class AuditoriaFuncoes : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        ASSERT_TRUE(Inicia());
    }

    // A register of the given text columns (each 500 long, so the audit's
    // own limit is what cuts), with one stored row.
    std::unique_ptr<TClientDataSet> Cadastro(const QStringList &campos, const QVariantList &linha)
    {
        // Every column is a 500-long string. The audit's own limit, not the field size, decides
        // what gets logged.
        auto cds = std::make_unique<TClientDataSet>();
        for (const QString &c : campos)
            cds->FieldDefs().Add(c, ftString, 500);
        cds->CreateDataSet();
        if (!linha.isEmpty())
            cds->AppendRecord(linha);
        // MergeChangeLog turns the appended row into the stored original, so a later Edit has an
        // old value for the audit to compare against.
        cds->MergeChangeLog();
        cds->First();
        return cds;
    }

    // "TIPO|TABELA|EMPRESA|REVENDA|USUARIO" of each header, by number.
    QStringList Cabecalhos()
    {
        QStringList r;
        // Reads the log tables straight from the database, so the check does not depend on the
        // module under test.
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select LOG_CADASTROS, trim(TIPO_ALTERACAO), TABELA, EMPRESA, REVENDA, USUARIO, "
                              "DTA_ALTERACAO from GER_LOG_CADASTROS order by LOG_CADASTROS"));
        while (q.next()) {
            // Every header must carry a change date, even though the date is left out of the
            // returned text.
            EXPECT_FALSE(q.value(6).isNull());
            QStringList c;
            for (int i = 0; i < 6; ++i)
                c << q.value(i).toString();
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
    // "NUMERO|CAMPO|ANTERIOR|ATUAL|CHAVE" of each item.
    QStringList Itens()
    {
        QStringList r;
        QSqlQuery q(db.database());
        // Ordered by header number, then field name, so each case lists its expected items
        // alphabetically within a header.
        q.exec(QStringLiteral("select LOG_CADASTROS, CAMPO, VALOR_ANTERIOR, VALOR_ATUAL, CONTEUDO_CHAVE "
                              "from GER_LOG_CADASTROS_ITENS order by LOG_CADASTROS, CAMPO"));
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < 5; ++i)
                c << q.value(i).toString();
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
    // Counts rows of GER_NUMERADOR. When nothing is logged, no number may be drawn.
    int Sorteios()
    {
        return db.scalar(QStringLiteral("select count(*) from GER_NUMERADOR")).toInt();
    }

    // Built with the fixture, before SetUp runs Inicia.
    TdmFuncoesGerais modulo;
};

using Passo = std::function<void(TdmFuncoesGerais &, TClientDataSet &)>;

// Sets one field of the register; the name is read as Latin-1.
void Muda(TClientDataSet &cds, const char *campo, const QVariant &valor)
{
    cds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

} // namespace

// Runs a table of cases. Each one starts from empty log tables, builds its register, applies its
// step and compares headers and items. The default ids -1, -1 appear in the expected headers as
// company 1, dealer 1 and user 0.
TEST_F(AuditoriaFuncoes, AuditoriaDeCadastros)
{
    const QString longo400(400, QLatin1Char('x')), longo401(401, QLatin1Char('y'));
    const QStringList estado = {QStringLiteral("UF"), QStringLiteral("NOME")};
    const QStringList revenda = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("NOME"),
                                 QStringLiteral("USA_NFE"), QStringLiteral("PASTA_NFE_EMITIDA"),
                                 QStringLiteral("SENHA_EMAIL"), QStringLiteral("NFE_SENHA_EMAIL"),
                                 QStringLiteral("USA_CONTROLE_SENHAS")};
    struct Caso
    {
        const char *nome;
        QStringList campos;
        QVariantList linha;
        Passo passo;
        QStringList cabecalhos, itens;
    };
    const Caso casos[] = {
        {"edicao sem mudanca", estado, {"SP", "Sao Paulo"},
         [](TdmFuncoesGerais &m, TClientDataSet &c) {
             c.Edit();
             Muda(c, "NOME", "Sao Paulo");
             // The value is rewritten unchanged, so no header, item or number is expected.
             m.GravaLogCadastros(&c, "GER_ESTADO", "SP", "A", -1, -1);
         },
         {}, {}},
        {"novo nome do estado", estado, {"SP", "Sao Paulo"},
         [](TdmFuncoesGerais &m, TClientDataSet &c) {
             c.Edit();
             // Only the accent changes, and the item records the old and new text with key SP.
             Muda(c, "NOME", "São Paulo");
             m.GravaLogCadastros(&c, "GER_ESTADO", "SP", "A", -1, -1);
         },
         {"1|A|GER_ESTADO|1|1|0"}, {"1|NOME|Sao Paulo|São Paulo|SP"}},
        {"nova marca", {"MARCA", "DESCRICAO"}, {},
         [](TdmFuncoesGerais &m, TClientDataSet &c) {
             // Only the MARCA item is expected for this insert on an empty register; DESCRICAO
             // does not appear.
             c.Append();
             Muda(c, "MARCA", "FIAT");
             Muda(c, "DESCRICAO", "Fiat Automoveis");
             m.GravaLogCadastros(&c, "GER_MARCA", "FIAT", "I", -1, -1);
         },
         {"1|I|GER_MARCA|1|1|0"}, {"1|MARCA||FIAT|FIAT"}},
        {"atendimento so pelo departamento", {"CONTATO", "DEPARTAMENTO"}, {},
         [](TdmFuncoesGerais &m, TClientDataSet &c) {
             c.Append();
             Muda(c, "CONTATO", "9");
             m.GravaLogCadastros(&c, "OFI_ATENDIMENTO", "9", "I", -1, -1);
             Muda(c, "DEPARTAMENTO", "3");
             // The same insert is logged twice. The expectation is one header and a single
             // DEPARTAMENTO item keyed 9.
             m.GravaLogCadastros(&c, "OFI_ATENDIMENTO", "9", "I", -1, -1);
         },
         {"1|I|OFI_ATENDIMENTO|1|1|0"}, {"1|DEPARTAMENTO||3|9"}},
        {"exclusao da revenda 1-2", revenda, {"1", "2", "Loja", "S", QVariant(), "segredo", "", "S"},
         [](TdmFuncoesGerais &m, TClientDataSet &c) {
             // A deletion logs each stored non-empty value as old with a blank new value. The null
             // and the empty field are absent, and SENHA_EMAIL shows as eight asterisks.
             m.GravaLogCadastros(&c, "GER_REVENDA", "1-2", "E", -1, -1);
         },
         {"1|E|GER_REVENDA|1|1|0"},
         {"1|EMPRESA|1||1-2", "1|NOME|Loja||1-2", "1|REVENDA|2||1-2",
          "1|SENHA_EMAIL|********||1-2", "1|USA_CONTROLE_SENHAS|S||1-2", "1|USA_NFE|S||1-2"}},
        {"senhas mudadas aparecem mascaradas", revenda, {"1", "2", "", "S", "", "velha", "", "N"},
         [](TdmFuncoesGerais &m, TClientDataSet &c) {
             c.Edit();
             Muda(c, "SENHA_EMAIL", "nova");
             Muda(c, "NFE_SENHA_EMAIL", "outra");
             Muda(c, "USA_CONTROLE_SENHAS", "S");
             // Password fields appear masked on whichever side has a value. NFE_SENHA_EMAIL goes
             // from empty to masked.
             m.GravaLogCadastros(&c, "GER_REVENDA", "1-2", "A", -1, -1);
             // Same secret typed again: nothing changed, nothing logged.
             c.Cancel();
             c.Edit();
             Muda(c, "SENHA_EMAIL", "velha");
             m.GravaLogCadastros(&c, "GER_REVENDA", "1-2", "A", -1, -1);
         },
         {"1|A|GER_REVENDA|1|1|0"},
         {"1|NFE_SENHA_EMAIL||********|1-2", "1|SENHA_EMAIL|********|********|1-2",
          "1|USA_CONTROLE_SENHAS|N|S|1-2"}},
        {"400 caracteres sim, 401 nao", {"A", "B"}, {"a", "b"},
         [longo400, longo401](TdmFuncoesGerais &m, TClientDataSet &c) {
             c.Edit();
             Muda(c, "A", longo400);
             Muda(c, "B", longo401);
             // A 400-character value is logged; the 401-character one in B is not.
             m.GravaLogCadastros(&c, "T", "k", "A", -1, -1);
         },
         {"1|A|T|1|1|0"}, {"1|A|a|" + longo400 + "|k"}},
        {"aspas dobradas", estado, {"RO", "Rondonia"},
         [](TdmFuncoesGerais &m, TClientDataSet &c) {
             c.Edit();
             Muda(c, "NOME", "D'Oeste");
             // Single quotes in both the value and the key must be stored exactly as given.
             m.GravaLogCadastros(&c, "GER_ESTADO", "R'O", "A", -1, -1);
         },
         {"1|A|GER_ESTADO|1|1|0"}, {"1|NOME|Rondonia|D'Oeste|R'O"}},
        {"numeros seguidos qualquer que seja a empresa", estado, {"MG", "Minas"},
         [](TdmFuncoesGerais &m, TClientDataSet &c) {
             c.Edit();
             Muda(c, "NOME", "Minas Gerais");
             // The headers are numbered 1 and 2 in a row, even though the companies differ.
             // Explicit company and dealer values are stored as given.
             m.GravaLogCadastros(&c, "GER_ESTADO", "MG", "A", 5, 0);
             m.GravaLogCadastros(&c, "GER_ESTADO", "MG", "X", 7, 3);
         },
         {"1|A|GER_ESTADO|5|0|0", "2|X|GER_ESTADO|7|3|0"},
         {"1|NOME|Minas|Minas Gerais|MG", "2|NOME|Minas|Minas Gerais|MG"}},
        {"transacao desfeita leva as linhas", estado, {"SP", "Sao Paulo"},
         [this](TdmFuncoesGerais &m, TClientDataSet &c) {
             // Rolling back the transaction must remove the header, the items and the drawn number
             // alike.
             ASSERT_TRUE(conexao->IniciaTransacao());
             c.Edit();
             Muda(c, "NOME", "Sampa");
             m.GravaLogCadastros(&c, "GER_ESTADO", "SP", "A", -1, -1);
             ASSERT_TRUE(conexao->RollbackTransacao());
         },
         {}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Tables are emptied so each case's numbers start at 1.
        db.exec(QStringLiteral("delete from GER_LOG_CADASTROS"));
        db.exec(QStringLiteral("delete from GER_LOG_CADASTROS_ITENS"));
        db.exec(QStringLiteral("delete from GER_NUMERADOR"));
        auto cds = Cadastro(c.campos, c.linha);
        c.passo(modulo, *cds);
        EXPECT_EQ(Cabecalhos(), c.cabecalhos);
        EXPECT_EQ(Itens(), c.itens);
        if (c.cabecalhos.isEmpty()) {
            EXPECT_EQ(Sorteios(), 0) << "no number is drawn for nothing";
        }
    }
    // No case may show a dialog.
    EXPECT_TRUE(dialogs->Calls().empty());
}

// A zero company or dealer stores both as null, and a blank form name stores a null form.
TEST_F(AuditoriaFuncoes, InsereLogErroGravaNulos)
{
    struct Caso { const char *form; int empresa, revenda; const char *esperado; };
    const Caso casos[] = {
        {"frmX", 5, 0, "frmX|||"},
        {"   ", 5, 2, "|5|2|"},
        {"frmY", 0, 2, "frmY|||"},
        {"frmZ", 1, 1, "frmZ|1|1|"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.form);
        db.exec(QStringLiteral("delete from GER_LOG_ERRO"));
        EXPECT_TRUE(modulo.InsereLogErro(3, QString::fromLatin1(c.form), QStringLiteral("e"), QStringLiteral("s"),
                                         QStringLiteral("m"), c.empresa, c.revenda, QString()));
        // coalesce turns a null into an empty section. The last column is not coalesced, so a null
        // there would make the whole result null.
        EXPECT_EQ(db.scalar(QStringLiteral("select coalesce(FORMULARIO, '') || '|' || coalesce(EMPRESA, '') "
                                           "|| '|' || coalesce(REVENDA, '') || '|' || trim(KOVRA_DMS) from GER_LOG_ERRO"))
                      .toString(),
                  QString::fromLatin1(c.esperado));
    }
}

// Company 1 is the master and company 2 is not. Each case rewrites company 1's destination text
// before the call.
TEST_F(AuditoriaFuncoes, EmpresasDestino)
{
    db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, EMPRESA_MASTER) values (1, 'S')"));
    db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, EMPRESA_MASTER, EMPRESAS_DESTINO) values (2, 'N', '5')"));
    struct Caso { bool loja; int empresa; const char *destino; QList<int> esperado; };
    // Cases: an empty item gives 0 ("3,,4" gives 3, 0, 4); "3,x" gives 3, 0; empty or null text
    // gives nothing. A store flag of false, a non-master company or an unknown company also give
    // nothing.
    const Caso casos[] = {
        {true, 1, "3,,4", {3, 0, 4}},
        {true, 1, "3,x", {3, 0}},
        {true, 1, "7", {7}},
        {true, 1, "", {}},
        {true, 1, nullptr, {}},
        {false, 1, "3,4", {}},
        {true, 2, "3,4", {}},  // not a master company
        {true, 9, "3,4", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.destino ? c.destino : "null");
        aplicacao.SetLojaDPK(c.loja);
        // A null case writes SQL null rather than an empty string.
        db.exec(QStringLiteral("update GER_EMPRESA set EMPRESAS_DESTINO = %1 where EMPRESA = 1")
                    .arg(c.destino ? QStringLiteral("'%1'").arg(QLatin1String(c.destino)) : QStringLiteral("null")));
        // Pre-filled with 99 to show that the call clears the list before filling it.
        QList<int> lista = {99};
        modulo.BuscaEmpresasDestino(c.empresa, lista);
        // Compared as vectors: QList's own equality hands memcmp a null
        // pointer for two empty lists, which the sanitizer build reports.
        EXPECT_EQ(std::vector<int>(lista.begin(), lista.end()),
                  std::vector<int>(c.esperado.begin(), c.esperado.end()));
    }
}

namespace {

// Records each call with its arguments as text.
struct ServidorGravador : IFuncoesGeraisServer
{
    QStringList chamadas;
    TDBXCallback *callback = nullptr;
    // Overwrites the out values with fixed numbers, so the test can see them carried back through
    // the module.
    bool ClienteAceitaSMS(int Cliente, int &P, int &D, int &C) override
    {
        chamadas << QStringLiteral("ClienteAceitaSMS %1 %2 %3 %4").arg(Cliente).arg(P).arg(D).arg(C);
        P = 55;
        D = 11;
        C = 912345678;
        return true;
    }
    // Returns false to show that the module forwards the server's answer and does not replace it.
    bool PermiteSMSEvento(int E, int R, const QString &Ev, const QString &T) override
    {
        chamadas << QStringLiteral("PermiteSMSEvento %1 %2 %3 %4").arg(E).arg(R).arg(Ev, T);
        return false;
    }
    bool UtilizaMensagemSMS(int E, int R) override
    {
        chamadas << QStringLiteral("UtilizaMensagemSMS %1 %2").arg(E).arg(R);
        return true;
    }
    // Records every argument except the callback, which is kept apart so the test can compare it.
    bool GeraMensagemSMS(int Cl, int P, int D, int C, const QString &Tipo, const QString &Valor,
                         bool Conf, TDBXCallback *cb, const QString &TiposOS, int a, int b, int c,
                         int d, int e, int f, const QString &Chassi, const QString &Recall) override
    {
        callback = cb;
        chamadas << QStringList{QString::number(Cl), QString::number(P), QString::number(D), QString::number(C),
                                Tipo, Valor, Conf ? QStringLiteral("true") : QStringLiteral("false"),
                                TiposOS, QString::number(a), QString::number(b), QString::number(c),
                                QString::number(d), QString::number(e), QString::number(f), Chassi, Recall}
                        .join(QLatin1Char(' '));
        return true;
    }
};

} // namespace

TEST_F(AuditoriaFuncoes, SMSEncaminhadoNaOrdem)
{
    // Installed as the server for the module's SMS calls.
    ServidorGravador dublê;
    InstalaFuncoesGeraisServer(&dublê);
    int p = 1, d = 2, c = 3;
    EXPECT_TRUE(modulo.ClienteAceitaSMS(42, p, d, c));
    // The recorded call saw the inputs 1, 2, 3, and the caller got the recorder's values back.
    EXPECT_EQ(std::vector<int>({p, d, c}), std::vector<int>({55, 11, 912345678}));
    EXPECT_FALSE(modulo.PermiteSMSEvento(1, 2, QStringLiteral("P"), QStringLiteral("EI")));
    EXPECT_TRUE(modulo.UtilizaMensagemSMS(3, 4));
    EXPECT_TRUE(modulo.GeraMensagemSMS(42, 55, 11, 9876, QStringLiteral("P"), QStringLiteral("Filtro"), true,
                                       QStringLiteral("G"), 1, 2, 3, 4, 5, 6, QStringLiteral("9BW"),
                                       QStringLiteral("R1")));
    // Uninstalled before the checks, so nothing still refers to the local recorder once the test
    // ends.
    InstalaFuncoesGeraisServer(nullptr);
    EXPECT_EQ(dublê.chamadas,
              QStringList({"ClienteAceitaSMS 42 1 2 3", "PermiteSMSEvento 1 2 P EI", "UtilizaMensagemSMS 3 4",
                           "42 55 11 9876 P Filtro true G 1 2 3 4 5 6 9BW R1"}));
    EXPECT_NE(dublê.callback, nullptr);
    // The callback handed to the server is the general message callback.
    EXPECT_EQ(dublê.callback, CallbackMensagemGeral.get());
}

// FuncoesGerais makes one instance on its first call and returns it afterwards. Deleting it must
// reset the unit variable to null.
TEST(FuncoesGeraisModulo, UmaInstanciaFeitaNoPrimeiroUso)
{
    TdmFuncoesGerais *primeiro = FuncoesGerais();
    EXPECT_EQ(FuncoesGerais(), primeiro);
    EXPECT_EQ(dmFuncoesGerais, primeiro);
    delete primeiro;
    EXPECT_EQ(dmFuncoesGerais, nullptr);
}
