// The maintained datasets of the parts-selection client module on a private
// database: the audit of the internal messages around a delete (applied or
// refused by the database), the monthly registers' null keys, their apply
// after a post and what a refused post leaves, and their display set-up.
#include "gen_fixture.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace {

class CadastrosBD : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        ASSERT_TRUE(Inicia());
    }

    int Conta(const QString &sql) { return db.scalar(sql).toInt(); }
    int Cabecalhos() { return Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS")); }

    // A trigger that refuses every change of that kind ("delete", "update")
    // on the table.
    void Recusa(const QString &tabela, const QString &evento)
    {
        db.exec(QStringLiteral("create exception E_RECUSA 'recusado pelo banco'"));
        db.exec(QStringLiteral("create trigger T_RECUSA for %1 before %2 as begin exception E_RECUSA; end")
                    .arg(tabela, evento));
    }

    TClientDataSet *AbreMensagens()
    {
        TClientDataSet *cds = geralBD->cdsMensagemRec;
        cds->ParamByName(QStringLiteral("DataIni")).SetAsDateTime(rtl::EncodeDate(2026, 1, 1));
        cds->ParamByName(QStringLiteral("Usuario")).SetAsInteger(2);
        cds->Open();
        return cds;
    }

    TClientDataSet *AbreObjetivos()
    {
        TClientDataSet *cds = geralBD->cdsObjetivoDepartamento;
        cds->SetCommandText(QStringLiteral("select * from GER_OBJETIVO_DEPARTAMENTO order by ANO_MES"));
        cds->Open();
        return cds;
    }
};

} // namespace

TEST_F(CadastrosBD, MensagemExcluidaAuditadaOuDevolvida)
{
    db.exec(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) "
                           "values ('2026-03-10 08:30:00', 1, 2, 'Peças', 'N')"));
    db.exec(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) "
                           "values ('2026-03-11 09:00:00', 3, 2, 'Oficina', 'S')"));
    db.exec(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO) "
                           "values ('2026-03-12 10:00:00', 4, 2, 'Sem situação')"));
    TClientDataSet *cds = AbreMensagens();
    ASSERT_EQ(cds->RecordCount(), 3);

    // Read or not, by the message's situation.
    QStringList lidas;
    for (cds->First(); !cds->Eof(); cds->Next())
        lidas << cds->FieldByName(QStringLiteral("LIDA"))->AsString();
    EXPECT_EQ(lidas, (QStringList{QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("S")}));

    // Applied: one 'E' header, keyed by time, origin and destination.
    cds->First();
    cds->Delete();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_MENSAGEM")), 2);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TIPO_ALTERACAO = 'E' "
                                   "and TABELA = 'GER_MENSAGEM'")),
              1);
    EXPECT_EQ(Cabecalhos(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select distinct CONTEUDO_CHAVE from GER_LOG_CADASTROS_ITENS")).toString(),
              QStringLiteral("10/03/2026 08:30:00-1-2"));
    ASSERT_NE(geralBD->cdsLcDelete, nullptr);

    // Refused: the row comes back, no audit, and the user reads why.
    Recusa(QStringLiteral("GER_MENSAGEM"), QStringLiteral("delete"));
    cds->First();
    cds->Delete();
    EXPECT_EQ(Cabecalhos(), 1);
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(cds->RecordCount(), 2);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_MENSAGEM")), 2);
    ASSERT_EQ(dialogs->Messages().size(), 1);
    EXPECT_TRUE(dialogs->Messages().first().contains(QStringLiteral("recusado pelo banco")));
}

TEST_F(CadastrosBD, MensagemGravadaEsperaATela)
{
    db.exec(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) "
                           "values ('2026-03-10 08:30:00', 1, 2, 'Peças', 'N')"));
    TClientDataSet *cds = AbreMensagens();
    cds->Edit();
    cds->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("S"));
    cds->Post();
    // Audited as a change, not applied: the screen applies it.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TIPO_ALTERACAO = 'A'")), 1);
    EXPECT_EQ(cds->ChangeCount(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select SITUACAO from GER_MENSAGEM")).toString().trimmed(), QStringLiteral("N"));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("ASSUNTO"))->DisplayLabel(), QStringLiteral("Assunto"));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("DTA_MENSAGEM"))->DisplayLabel(), QStringLiteral("Data/Hora"));
}

TEST_F(CadastrosBD, RegistroMensalComChaveNulaNaoEGravado)
{
    TClientDataSet *cds = AbreObjetivos();
    for (const char *nula : {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES"}) {
        SCOPED_TRACE(nula);
        cds->Append();
        for (const char *chave : {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES"})
            if (qstrcmp(chave, nula) != 0)
                cds->FieldByName(QString::fromLatin1(chave))->SetAsInteger(chave[0] == 'A' ? 202603 : 1);
        EXPECT_THROW(cds->Post(), rtl::EAbort);
        EXPECT_EQ(cds->State(), dsInsert);
        cds->Cancel();
    }
    EXPECT_EQ(Cabecalhos(), 0);
    EXPECT_TRUE(dialogs->Messages().isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_OBJETIVO_DEPARTAMENTO")), 0);
}

TEST_F(CadastrosBD, RegistroMensalAplicadoOuDevolvidoParaEdicao)
{
    TClientDataSet *cds = AbreObjetivos();
    cds->Append();
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(1);
    cds->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(1);
    cds->FieldByName(QStringLiteral("DEPARTAMENTO"))->SetAsInteger(2);
    cds->FieldByName(QStringLiteral("ANO_MES"))->SetAsInteger(202603);
    cds->FieldByName(QStringLiteral("VAL_ISC"))->SetAsFloat(10);
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_OBJETIVO_DEPARTAMENTO where ANO_MES = 202603")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TIPO_ALTERACAO = 'I' "
                                   "and TABELA = 'GER_OBJETIVO_DEPARTAMENTO'")),
              1);
    EXPECT_EQ(db.scalar(QStringLiteral("select distinct CONTEUDO_CHAVE from GER_LOG_CADASTROS_ITENS")).toString(),
              QStringLiteral("1-1-2-202603"));

    // Refused by the database: the row stays in edit with the user's value,
    // and the database's text is shown.
    Recusa(QStringLiteral("GER_OBJETIVO_DEPARTAMENTO"), QStringLiteral("update"));
    cds->Edit();
    cds->FieldByName(QStringLiteral("VAL_ISC"))->SetAsFloat(20);
    cds->Post();
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_DOUBLE_EQ(cds->FieldByName(QStringLiteral("VAL_ISC"))->AsFloat(), 20);
    ASSERT_EQ(dialogs->Messages().size(), 1);
    EXPECT_TRUE(dialogs->Messages().first().contains(QStringLiteral("recusado pelo banco")));
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select VAL_ISC from GER_OBJETIVO_DEPARTAMENTO")).toDouble(), 10);

    // Giving up puts the stored row back.
    cds->Cancel();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_DOUBLE_EQ(cds->FieldByName(QStringLiteral("VAL_ISC"))->AsFloat(), 10);
}

TEST_F(CadastrosBD, FormatosDosRegistrosMensais)
{
    db.exec(QStringLiteral("insert into GER_CUSTO_RENTABILIDADE_LOTE (EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES, "
                           "LOTE_ECONOMICO, PERCENTUAL) values (1, 1, 2, 202603, 5, 12.5)"));
    TClientDataSet *lote = geralBD->cdsCustoRentabilidadeLote;
    lote->SetCommandText(QStringLiteral("select * from GER_CUSTO_RENTABILIDADE_LOTE"));
    lote->Open();
    EXPECT_EQ(lote->FieldByName(QStringLiteral("ANO_MES"))->DisplayFormat(), QStringLiteral("0000/00"));
    EXPECT_EQ(lote->FieldByName(QStringLiteral("PERCENTUAL"))->DisplayFormat(), QStringLiteral("##,##0"));

    TClientDataSet *objetivos = AbreObjetivos();
    struct TCaso
    {
        const char *Campo, *Formato;
    };
    for (const TCaso &c : {TCaso{"ANO_MES", "0000/00"}, TCaso{"QTD_VENDEDORES", "##,##0"},
                           TCaso{"PRAZO_MEDIO_RECEBIMENTO", "##,##0"}, TCaso{"VAL_ISC", "###,###,##0.00"},
                           TCaso{"VAL_RATEIO_ADMINISTRATIVO", "###,###,##0.00"}}) {
        SCOPED_TRACE(c.Campo);
        EXPECT_EQ(objetivos->FieldByName(QString::fromLatin1(c.Campo))->DisplayFormat(), QString::fromLatin1(c.Formato));
    }
}
