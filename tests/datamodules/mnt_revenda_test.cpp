// The dealership parameters on the general client module: opening for the
// company current in cdsEmpresa, defaults of a new dealership, the checks
// that refuse a post, and after a post the head office, the copy to the
// destination companies, the EIS mapping and the e-commerce marks.
#include "gen_fixture.h"

#include "datamodules/udmFuncoesGerais.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"

#include <QSqlQuery>

namespace {

// CNPJs with valid check digits, all of one root.
const QString kCnpj1 = QStringLiteral("12345678000195");
const QString kCnpj2 = QStringLiteral("12345678000276");
const QString kCnpj4 = QStringLiteral("12345678000438");

// Companies 1, 2, 3, 5 and 6 exist before the module starts. Companies 4 and 9 do not, which the
// destination lists below rely on.
class Revenda : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        for (int e : {1, 2, 3, 5, 6})
            db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (%1)").arg(e));
        ASSERT_TRUE(Inicia());
    }

    TClientDataSet *Cds(const char *nome) { return geral->ClientDataSet(QString::fromLatin1(nome)); }
    int Conta(const QString &sql) { return db.scalar(sql).toInt(); }
    // Inserts a dealership row directly into the table. A matriz of "S" marks it as head office.
    void InsereRevenda(int empresa, int revenda, const QString &cnpj, const char *matriz = "N")
    {
        db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, EMPRESA_REVENDA_MATRIZ) "
                               "values (%1, %2, '%3', '%4')")
                    .arg(empresa)
                    .arg(revenda)
                    .arg(cnpj, QString::fromLatin1(matriz)));
    }
    // cdsRevenda on the dealerships of the session company, on `revenda`.
    TClientDataSet *AbreRevenda(int revenda)
    {
        // Uses EXPECT rather than ASSERT, so if the dealership is missing the test goes on with
        // whatever row is current.
        TClientDataSet *cds = Cds("cdsRevenda");
        cds->Open();
        EXPECT_TRUE(cds->Locate(QStringLiteral("REVENDA"), revenda));
        return cds;
    }
    // Saves the current dealership with a new trade name.
    void Grava(TClientDataSet *cds, const QString &nome = QStringLiteral("Loja"))
    {
        cds->Edit();
        cds->FieldByName(QStringLiteral("NOME_FANTASIA"))->SetAsString(nome);
        cds->Post();
    }
    // Lists every head office as "company.dealership" in key order, joined by commas; for example
    // "1.1,3.1".
    QString Matrizes()
    {
        QStringList r;
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select EMPRESA, REVENDA from GER_REVENDA where EMPRESA_REVENDA_MATRIZ = 'S' "
                              "order by EMPRESA, REVENDA"));
        while (q.next())
            r << q.value(0).toString() + QLatin1Char('.') + q.value(1).toString();
        return r.join(QLatin1Char(','));
    }
};

} // namespace

TEST_F(Revenda, NovaRevendaDaEmpresaCorrente)
{
    // The clock is set at 10:00, so the DTA_PROCESSAMENTO check shows that only the date is kept.
    rtl::ScopedClock relogio(std::make_shared<rtl::FixedClock>(rtl::EncodeDateTime(2026, 5, 4, 10, 0, 0, 0)));
    InsereRevenda(5, 1, QStringLiteral("12345678000199"));
    InsereRevenda(5, 2, QStringLiteral("12345678000270"));
    InsereRevenda(6, 2, QStringLiteral("98765432000198"));
    TClientDataSet *revendas = Cds("cdsRevenda");
    TClientDataSet *empresas = Cds("cdsEmpresa");

    // Opened for the session company, with cdsEmpresa on it.
    revendas->Open();
    EXPECT_EQ(empresas->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(), 1);
    // Company 1 has no dealerships, so the dataset starts empty.
    EXPECT_EQ(revendas->RecordCount(), 0);

    struct Caso
    {
        int empresa;
        int revendas;
        const char *cnpj;
    };
    // Moving cdsEmpresa scopes cdsRevenda to that company. For company 5, with two dealerships, a
    // new row's CNPJ starts with the root "12345678". For company 6, with one dealership, the CNPJ
    // starts empty.
    for (const Caso &c : {Caso{5, 2, "12345678"}, Caso{6, 1, ""}}) {
        SCOPED_TRACE(c.empresa);
        ASSERT_TRUE(empresas->Locate(QStringLiteral("EMPRESA"), c.empresa));
        EXPECT_EQ(revendas->RecordCount(), c.revendas);
        // The session company stays 1 while cdsEmpresa moves.
        EXPECT_EQ(aplicacao.Empresa(), 1);
        revendas->Append();
        EXPECT_EQ(revendas->FieldByName(QStringLiteral("CNPJ"))->AsString(), QString::fromLatin1(c.cnpj));
        EXPECT_EQ(revendas->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(), c.empresa);
        EXPECT_EQ(revendas->FieldByName(QStringLiteral("DTA_PROCESSAMENTO"))->AsDateTime(), rtl::EncodeDate(2026, 5, 4));
        for (const char *n : {"DESC_ICMS", "SEPARAR_NOTAS_PECAS_ST", "BLOQ_VENDA_VEIC_NOVO_OS_INT",
                              "BLOQ_VENDA_VEIC_USADO_OS_INT", "CDCI_AUTOMATICO", "ESTPECAS_ST", "SOMA_FRETEPF_ICMRET"})
            EXPECT_EQ(revendas->FieldByName(QString::fromLatin1(n))->AsString(), QStringLiteral("N")) << n;
        for (const char *n : {"PCT_IR", "PCT_IR_SERVICOS_GOVERNO", "PCT_ISSQN", "PCT_PIS", "PCT_COFINS", "MARGEM_LUCRO"})
            EXPECT_FALSE(revendas->FieldByName(QString::fromLatin1(n))->IsNull()) << n;
        EXPECT_EQ(revendas->FieldByName(QStringLiteral("EH_ENCERRAMES_CONVERSAO"))->AsString(), QStringLiteral("S"));
        // The mask's literals are escaped with backslashes. In the standard edit-mask form, the
        // trailing ";0;_" means the literals are not stored and "_" marks a blank.
        EXPECT_EQ(revendas->FieldByName(QStringLiteral("CNPJ"))->EditMask(), QStringLiteral("99\\.999\\.999\\.0000\\-00;0;_"));
        revendas->Cancel();
    }
}

TEST_F(Revenda, EmpresaDevolvidaQuandoAAberturaFalha)
{
    InsereRevenda(5, 1, kCnpj1);
    // Every row of the table now fails to be read.
    db.exec(QStringLiteral("alter table GER_REVENDA add ERRO_TESTE computed by (1 / 0)"));
    TClientDataSet *empresas = Cds("cdsEmpresa");
    empresas->Open();
    // Moving to company 5 reloads its dealerships and throws. The session company must still be 1
    // afterwards.
    EXPECT_ANY_THROW(empresas->Locate(QStringLiteral("EMPRESA"), 5));
    EXPECT_EQ(aplicacao.Empresa(), 1);
}

TEST_F(Revenda, PostsRecusados)
{
    InsereRevenda(1, 1, kCnpj1);
    InsereRevenda(1, 2, kCnpj2);
    struct Caso
    {
        const char *nome;
        std::function<void(TClientDataSet *)> muda;
        QString mensagem;
    };
    // Returns a closure that sets one named field to the given value on the dataset it receives.
    auto muda = [](const char *campo, const QVariant &v) {
        return [=](TClientDataSet *c) { c->FieldByName(QString::fromLatin1(campo))->SetValue(v); };
    };
    // Each case breaks one check on dealership 2: wrong check digits, a root unlike dealership
    // 1's, FlyChat switched on with all four fields empty, or FlyChat with user 0. The last case
    // lists only the user, so 0 counts as not informed.
    const Caso casos[] = {
        {"digitos", muda("CNPJ", QStringLiteral("12345678000196")), QStringLiteral("CNPJ informado não é válido.")},
        {"raiz", muda("CNPJ", QStringLiteral("98765432000198")),
         QStringLiteral("[Erro 2011] Parte inicial do CNPJ deve ser igual em todas as revendas cadastradas.")},
        {"flychat", muda("USA_INTEGRACAO_FLYCHAT", QStringLiteral("S")),
         QStringLiteral("ATENÇÃO. É necessário informar os campos abaixo: \nTipos de Transação na aba FlyChats.\n"
                        "Usuário na aba FlyChats.\nVendedores na aba FlyChats.\nDepartamento na aba FlyChats.\n")},
        {"flychat incompleto",
         [](TClientDataSet *c) {
             c->FieldByName(QStringLiteral("USA_INTEGRACAO_FLYCHAT"))->SetAsString(QStringLiteral("S"));
             c->FieldByName(QStringLiteral("TIPO_TRANSACAO_FLYCHAT"))->SetAsString(QStringLiteral("S1"));
             c->FieldByName(QStringLiteral("USUARIO_FLYCHAT"))->SetAsInteger(0);
             c->FieldByName(QStringLiteral("VENDEDORES_FLYCHAT"))->SetAsString(QStringLiteral("4"));
             c->FieldByName(QStringLiteral("DEPARTAMENTO_FLYCHAT"))->SetAsInteger(2);
         },
         QStringLiteral("ATENÇÃO. É necessário informar os campos abaixo: \nUsuário na aba FlyChats.\n")},
    };
    TClientDataSet *cds = AbreRevenda(2);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->Clear();
        cds->Edit();
        c.muda(cds);
        // Each refusal raises EAbort after one message and leaves the dataset in edit mode, so
        // Cancel discards the change.
        EXPECT_THROW(cds->Post(), rtl::EAbort);
        EXPECT_EQ(dialogs->Messages(), QStringList{c.mensagem});
        EXPECT_EQ(cds->State(), dsEdit);
        cds->Cancel();
    }
    // Refused posts write no audit, and dealership 2 keeps its original CNPJ.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_REVENDA where CNPJ = '%1'").arg(kCnpj2)), 1);
}

// Making dealership 2 of company 1 the head office clears the flag on every other row, company 3's
// included. The database ends with a single head office.
TEST_F(Revenda, UnicaMatrizDoBanco)
{
    InsereRevenda(1, 1, kCnpj1, "S");
    InsereRevenda(1, 2, kCnpj2);
    InsereRevenda(3, 1, QStringLiteral("98765432000198"), "S");
    TClientDataSet *cds = AbreRevenda(2);
    cds->Edit();
    cds->FieldByName(QStringLiteral("EMPRESA_REVENDA_MATRIZ"))->SetAsString(QStringLiteral("S"));
    cds->Post();
    EXPECT_EQ(Matrizes(), QStringLiteral("1.2"));
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(Revenda, PostRecusadoPeloBancoNaoMudaOutrasRevendas)
{
    InsereRevenda(1, 1, kCnpj1, "S");
    InsereRevenda(1, 4, kCnpj4);
    InsereRevenda(2, 4, kCnpj4);
    // Company 1 is master with destination 2, and LojaDPK is on. Without the refusal, the post
    // would copy parameters to company 2's dealership 4.
    db.exec(QStringLiteral("update GER_EMPRESA set EMPRESA_MASTER = 'S', EMPRESAS_DESTINO = '2' where EMPRESA = 1"));
    db.exec(QStringLiteral("create exception E_RECUSA 'recusado pelo banco'"));
    db.exec(QStringLiteral("create trigger T_RECUSA for GER_REVENDA before update as begin "
                           "if (new.NOME_FANTASIA = 'RECUSA') then exception E_RECUSA; end"));
    aplicacao.SetLojaDPK(true);

    TClientDataSet *cds = AbreRevenda(4);
    cds->Edit();
    cds->FieldByName(QStringLiteral("EMPRESA_REVENDA_MATRIZ"))->SetAsString(QStringLiteral("S"));
    cds->FieldByName(QStringLiteral("PCT_PIS"))->SetAsFloat(1.65);
    cds->FieldByName(QStringLiteral("NOME_FANTASIA"))->SetAsString(QStringLiteral("RECUSA"));
    // The post does not raise even though the database refuses it.
    cds->Post();

    // The dataset stays in edit mode, and dealership 1.1 is still the only head office.
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(Matrizes(), QStringLiteral("1.1"));
    // No row holds a PIS value, so neither the refused row nor the copy to company 2 was written.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_REVENDA where PCT_PIS is not null")), 0);
    // The audit written before the post stays.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_REVENDA'")), 1);
}

TEST_F(Revenda, CopiaDosParametrosParaAsEmpresasDestino)
{
    // Every parameter column of dealership 4 of company 1 gets a value of its
    // type; those of companies 2, 3 and 5 stay null.
    InsereRevenda(1, 1, kCnpj1);
    InsereRevenda(1, 4, kCnpj4);
    for (int e : {2, 3, 5})
        InsereRevenda(e, 4, kCnpj4);
    QSqlQuery tipos(db.database());
    // Reads the type code of each GER_REVENDA column from the database's system tables.
    ASSERT_TRUE(tipos.exec(QStringLiteral(
        "select trim(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE from RDB$RELATION_FIELDS RF join RDB$FIELDS F "
        "on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE where RF.RDB$RELATION_NAME = 'GER_REVENDA'")));
    QMap<QString, int> tipoColuna;
    while (tipos.next())
        tipoColuna[tipos.value(0).toString()] = tipos.value(1).toInt();
    QStringList valores;
    for (const QString &c : ColunasParametrosRevenda()) {
        ASSERT_TRUE(tipoColuna.contains(c)) << c.toStdString();
        const int t = tipoColuna[c];
        // Codes 12, 35 and 13 get a date, a timestamp and a time literal. Codes 14, 37 and 261 get
        // 'S'. Any other code gets 1.
        const QString v = t == 12 ? QStringLiteral("'2026-01-02'")
                        : t == 35 ? QStringLiteral("'2026-01-02 10:11:12'")
                        : t == 13 ? QStringLiteral("'10:11:12'")
                        : (t == 14 || t == 37 || t == 261) ? QStringLiteral("'S'")
                                               : QStringLiteral("1");
        valores << c + QStringLiteral(" = ") + v;
    }
    db.exec(QStringLiteral("update GER_REVENDA set ") + valores.join(QStringLiteral(", "))
            + QStringLiteral(" where EMPRESA = 1 and REVENDA = 4"));
    // The destinations are 2, 3 and 9. Company 9 has no dealership and company 5 is not listed, so
    // 5 must stay null.
    db.exec(QStringLiteral("update GER_EMPRESA set EMPRESA_MASTER = 'S', EMPRESAS_DESTINO = '2,3,9' where EMPRESA = 1"));

    // Adds 1 for each parameter column where the destination differs from the origin. "is not
    // distinct from" makes two nulls count as equal, so a total of 0 means every parameter
    // matches.
    auto iguais = [&](int empresa) {
        QStringList diferentes;
        for (const QString &c : ColunasParametrosRevenda())
            diferentes << QStringLiteral("iif(d.%1 is not distinct from o.%1, 0, 1)").arg(c);
        return Conta(QStringLiteral("select %1 from GER_REVENDA d, GER_REVENDA o where o.EMPRESA = 1 and "
                                    "o.REVENDA = 4 and d.EMPRESA = %2 and d.REVENDA = 4")
                         .arg(diferentes.join(QStringLiteral(" + ")))
                         .arg(empresa))
            == 0;
    };
    TClientDataSet *cds = AbreRevenda(4);

    // With LojaDPK off, the post copies nothing. With it on, the post copies to the listed
    // companies that have the dealership.
    aplicacao.SetLojaDPK(false);
    Grava(cds, QStringLiteral("Sem copia"));
    EXPECT_FALSE(iguais(2));
    EXPECT_FALSE(iguais(3));

    aplicacao.SetLojaDPK(true);
    Grava(cds, QStringLiteral("Com copia"));
    EXPECT_TRUE(iguais(2));
    EXPECT_TRUE(iguais(3));
    EXPECT_FALSE(iguais(5));
    // Only the parameters: the trade name is the destination's own.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_REVENDA where NOME_FANTASIA is not null")), 1);
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST(RevendaTextos, CopiaDosParametrosPorTipoDeBanco)
{
    const QStringList &colunas = ColunasParametrosRevenda();
    // The column set has 306 entries with no duplicates, and its first and last entries are fixed.
    ASSERT_EQ(colunas.size(), 306);
    EXPECT_EQ(QSet<QString>(colunas.begin(), colunas.end()).size(), 306);
    EXPECT_EQ(colunas.first(), QStringLiteral("TRIBUTA_FRETE"));
    EXPECT_EQ(colunas.last(), QStringLiteral("NFS_EMAIL_COPIA"));

    // The Oracle form updates an inline join of destination and origin, giving each column _d and
    // _o aliases and setting each _d from its _o.
    const QString oracle = ComandoCopiaParametrosRevenda(TTipoBanco::Oracle, 1, 4, 2);
    EXPECT_TRUE(oracle.startsWith(QStringLiteral(
        "update (select d.EMPRESA, d.REVENDA, d.TRIBUTA_FRETE TRIBUTA_FRETE_d, o.TRIBUTA_FRETE TRIBUTA_FRETE_o, "
        "d.TRIBUTA_SEGURO TRIBUTA_SEGURO_d, ")));
    EXPECT_TRUE(oracle.contains(QStringLiteral(
        ", d.NFS_EMAIL_COPIA NFS_EMAIL_COPIA_d, o.NFS_EMAIL_COPIA NFS_EMAIL_COPIA_o from GER_REVENDA d, GER_REVENDA o "
        "where d.REVENDA = o.REVENDA and o.EMPRESA = 1 and o.REVENDA = 4 and d.EMPRESA = 2) set "
        "TRIBUTA_FRETE_d = TRIBUTA_FRETE_o, TRIBUTA_SEGURO_d = TRIBUTA_SEGURO_o, ")));
    EXPECT_TRUE(oracle.endsWith(QStringLiteral(", NFS_EMAIL_COPIA_d = NFS_EMAIL_COPIA_o")));
    // Every column but the last is followed by a comma in the select list and in the set list.
    EXPECT_EQ(oracle.count(QStringLiteral("_o,")), 2 * 305);

    const QString sqlServer = ComandoCopiaParametrosRevenda(TTipoBanco::SqlServer, 1, 4, 2);
    EXPECT_TRUE(sqlServer.startsWith(
        QStringLiteral("update GER_REVENDA set TRIBUTA_FRETE = o.TRIBUTA_FRETE, TRIBUTA_SEGURO = o.TRIBUTA_SEGURO, ")));
    EXPECT_TRUE(sqlServer.endsWith(QStringLiteral(
        ", NFS_EMAIL_COPIA = o.NFS_EMAIL_COPIA from (select * from GER_REVENDA) as o where o.EMPRESA = 1 and "
        "o.REVENDA = 4 and GER_REVENDA.EMPRESA = 2 and GER_REVENDA.REVENDA = o.REVENDA")));
    // 306 assignments and the join on the dealership.
    EXPECT_EQ(sqlServer.count(QStringLiteral(" = o.")), 307);
    // DB2 has no form of its own.
    EXPECT_EQ(ComandoCopiaParametrosRevenda(TTipoBanco::DB2, 1, 4, 2), sqlServer);
}

TEST_F(Revenda, MapeamentoEIS)
{
    InsereRevenda(1, 1, kCnpj1);
    InsereRevenda(1, 2, kCnpj2);
    // Lists the EIS mappings as "empresa.revenda>empresa_meridan.revenda_meridan" in key order.
    auto mapeamentos = [&] {
        QStringList r;
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select EMPRESA, REVENDA, EMPRESA_MERIDAN, REVENDA_MERIDAN from EIS_REVENDA "
                              "order by EMPRESA, REVENDA"));
        while (q.next())
            r << QStringLiteral("%1.%2>%3.%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                  q.value(2).toString(), q.value(3).toString());
        return r.join(QLatin1Char(','));
    };
    struct Caso
    {
        const char *nome;
        std::optional<std::pair<int, int>> codigos;
        const char *esperado;
        int empresasEIS;
    };
    // Each case starts from EIS company 5 mapping 5.5 to 1.2. Without codes, the mapping stays.
    // Codes 7 and 1 zero the old mapping to 0.0, add 7.1>1.2 and create EIS company 7. Codes 0 and
    // 0 zero the old mapping and add nothing.
    const Caso casos[] = {
        {"sem codigos", std::nullopt, "5.5>1.2", 1},
        {"codigos 7 e 1", std::pair{7, 1}, "5.5>0.0,7.1>1.2", 2},
        {"codigos zero", std::pair{0, 0}, "5.5>0.0", 1},
    };
    TClientDataSet *cds = AbreRevenda(2);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec(QStringLiteral("delete from EIS_REVENDA"));
        db.exec(QStringLiteral("delete from EIS_EMPRESA"));
        db.exec(QStringLiteral("insert into EIS_EMPRESA (EMPRESA) values (5)"));
        db.exec(QStringLiteral("insert into EIS_REVENDA values (5, 5, 1, 2)"));
        if (c.codigos)
            geral->InformaCodigosEIS(c.codigos->first, c.codigos->second);
        else
            geral->LimpaCodigosEIS();
        Grava(cds, QString::fromLatin1(c.nome));
        EXPECT_EQ(mapeamentos(), QString::fromLatin1(c.esperado));
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from EIS_EMPRESA")), c.empresasEIS);
    }
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(Revenda, MarcasDoECommerce)
{
    InsereRevenda(1, 1, kCnpj1);
    // Items 10 (integrated), 11 (not integrated) and 12 (integrated, own
    // index); kits 1 (active, integrated) and 2 (inactive); one group.
    for (int i : {10, 11, 12}) {
        // Item 12 alone gets an index, 3; items 10 and 11 get null.
        db.exec(QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, INDICE_KOVRACOMMERCE) "
                               "values (1, %1, %2)")
                    .arg(i)
                    .arg(i == 12 ? QStringLiteral("3") : QStringLiteral("null")));
        db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (1, 1, %1)").arg(i));
        // Item 11 is marked N, and items 10 and 12 are marked S.
        db.exec(QStringLiteral("insert into PEC_ITENS_INTEGRADOS values (1, 1, %1, '%2')")
                    .arg(i)
                    .arg(i == 11 ? QLatin1Char('N') : QLatin1Char('S')));
    }
    db.exec(QStringLiteral("insert into PEC_KIT (EMPRESA, KIT, KIT_ATIVO) values (1, 1, 'S')"));
    db.exec(QStringLiteral("insert into PEC_KIT (EMPRESA, KIT, KIT_ATIVO) values (1, 2, 'N')"));
    db.exec(QStringLiteral("insert into PEC_KITS_INTEGRADOS values (1, 1, 'S')"));
    db.exec(QStringLiteral("insert into PEC_KITS_INTEGRADOS values (1, 2, 'S')"));
    db.exec(QStringLiteral("insert into PEC_GRUPOS_INTEGRADOS (EMPRESA, REVENDA) values (1, 1)"));
    db.exec(QStringLiteral("create table CARIMBOS_TESTE (N integer)"));
    // Counts updates of the group table, so the test can tell whether the post touched it.
    db.exec(QStringLiteral("create trigger T_CARIMBO for PEC_GRUPOS_INTEGRADOS after update as begin "
                           "insert into CARIMBOS_TESTE values (1); end"));

    TClientDataSet *cds = AbreRevenda(1);
    // A post that changes neither e-commerce column must not touch the group table.
    Grava(cds);  // neither column changed
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from CARIMBOS_TESTE")), 0);

    cds->Edit();
    cds->FieldByName(QStringLiteral("COEF_PADRAO_KOVRACOMMERCE"))->SetAsFloat(1.2);
    cds->FieldByName(QStringLiteral("PRECIFICACAO_KOVRACOMMERCE"))->SetAsString(QStringLiteral("S"));
    // Changing both e-commerce columns causes one update of the groups and stamps item 10 only.
    // Item 11 is not integrated and item 12 has its own index. Of the kits, only kit 1, the active
    // one, is stamped.
    cds->Post();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from CARIMBOS_TESTE")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_ITEM_ESTOQUE where DTA_ALTER_PRECO_ECOMMERCE is not null")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where DTA_ALTER_PRECO_ECOMMERCE is not null")), 10);
    EXPECT_EQ(Conta(QStringLiteral("select KIT from PEC_KIT where DTA_ULTIMA_ALTERACAO is not null")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_GRUPOS_INTEGRADOS where DTA_ALTERACAO is not null")), 1);
}

TEST_F(Revenda, ExclusaoAuditadaPelaEmpresaERevenda)
{
    InsereRevenda(1, 1, kCnpj1);
    InsereRevenda(1, 2, kCnpj2);
    TClientDataSet *cds = AbreRevenda(2);
    cds->Delete();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_REVENDA")), 1);
    // The deleted dealership's items are keyed "company-dealership", here '1-2', and keep the old
    // CNPJ as the previous value.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS where CONTEUDO_CHAVE = '1-2' "
                                   "and CAMPO = 'CNPJ' and VALOR_ANTERIOR = '%1'")
                        .arg(kCnpj2)),
              1);
}
