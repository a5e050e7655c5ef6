// Reporting periods: the movements a save records, the screen text and
// grid rows of "G" with the change log between two recordings, the file of
// a closing, the restore of a screen and the parts-report block.
#include "periodo_apoio.h"

#include <QDir>
#include <QFile>

// Saving G with no period creates the period with status A, one G movement, no log rows, one grid
// row (TIPO C) named after the dataset and one text row (TIPO T).
TEST_F(Periodo, PrimeiraGravacaoCriaPeriodoAbertoComTextoELinhasDaGrade)
{
    TelaTeste tela;
    tela.Preenche();
    Salva("G", tela.form.get());

    EXPECT_EQ(db.scalar(QStringLiteral("select STATUS from GER_PERIODO")).toString().trimmed(), QStringLiteral("A"));
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOVIMENTACAO where STATUS = 'G'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_LOG")), 0);
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_CONFTELA where TIPO = 'C'")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select CAMPO from GER_PERIODO_MOV_CONFTELA where TIPO = 'C'")).toString(),
              QStringLiteral("cdsItens"));
    EXPECT_TRUE(db.scalar(QStringLiteral("select CONFIGURACAO from GER_PERIODO_MOV_CONFTELA where TIPO = 'C'"))
                    .toString()
                    .contains(QStringLiteral("Óleo")));
    const QString texto =
        db.scalar(QStringLiteral("select CONFIGURACAO from GER_PERIODO_MOV_CONFTELA where TIPO = 'T'")).toString();
    // Controls appear in creation order under their object names. Radio group and combo are stored
    // as indexes, the check box as True, each check-list item as its own clbItens[i] entry and
    // list items each followed by CR LF. The memo's newline is stored as CR LF. The panel,
    // dataset, data source and grid have no entry here.
    EXPECT_EQ(texto, QStringLiteral("edtBairro||Centro;;mmoObs||linha 1\r\nlinha 2;;rgTipo||1;;lcbCidade||20;;"
                                    "jleVendedor||7;;cbxUF||2;;ckbAtivo||True;;speIdade||42;;"
                                    "clbItens[0]||True;;clbItens[1]||False;;clbItens[2]||True;;"
                                    "dtpInicio||15/03/2024;;lbxNomes||Ana\r\nBeto\r\n;;esrCliente||123;;"));
}

TEST_F(Periodo, SegundaGravacaoRegistraAlteracoesEDeixaSoAConfiguracaoNova)
{
    TelaTeste tela;
    tela.Preenche();
    // Unchecked before the first save so the second save sees a change to log.
    tela.ckbAtivo->setChecked(false);
    Salva("G", tela.form.get());
    tela.edtBairro->setText(QStringLiteral("Batel"));
    tela.ckbAtivo->setChecked(true);
    tela.rgTipo->SetItemIndex(0);
    tela.clbItens->SetChecked(1, true);
    // Set between the saves, so only the second save names the check-list item by it.
    tela.clbItens->setProperty("HelpKeyword", QStringLiteral("Itens"));
    Salva("G", tela.form.get());

    // Log values are readable text: the radio item's caption, and Marcado or Desmarcado for check
    // states. A check-list item is named by its keyword, Item:, and the item caption; a control
    // with no keyword is named by its object name. Only the four changed controls are logged.
    struct Caso { QString campo, anterior, atual; };
    const std::vector<Caso> casos{
        {QStringLiteral("Bairro"), QStringLiteral("Centro"), QStringLiteral("Batel")},
        {QStringLiteral("rgTipo"), QStringLiteral("Jurídica"), QStringLiteral("Física")},
        {QStringLiteral("ckbAtivo"), QStringLiteral("Desmarcado"), QStringLiteral("Marcado")},
        {QStringLiteral("Itens Item: Serviços"), QStringLiteral("Desmarcado"), QStringLiteral("Marcado")},
    };
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_LOG")), int(casos.size()));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo.toStdString());
        EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_LOG where TIPO = 'A' and CAMPO = '%1' and "
                                       "VALOR_ANTERIOR = '%2' and VALOR_ATUAL = '%3'")
                            .arg(c.campo, c.anterior, c.atual)),
                  1);
    }
    // Only the second movement keeps its configuration rows.
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOVIMENTACAO")), 2);
    // Both remaining rows, text and grid, belong to the newest movement; the first movement's rows
    // are gone.
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_CONFTELA")), 2);
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO = "
                                   "(select max(ID) from GER_PERIODO_MOVIMENTACAO)")),
              2);
}

// A control whose name ends another's ("Nome" inside "edtNome") reads its
// own entry only.
TEST_F(Periodo, NomeContidoEmOutroNaoLeOValorDoOutro)
{
    QWidget form;
    form.setObjectName(QStringLiteral("frmNomes"));
    auto *longo = new QLineEdit(&form);
    longo->setObjectName(QStringLiteral("edtNome"));
    auto *curto = new QLineEdit(&form);
    curto->setObjectName(QStringLiteral("Nome"));
    longo->setText(QStringLiteral("Maria"));
    Salva("G", &form);
    longo->setText(QStringLiteral("João"));
    Salva("G", &form);
    // One log row, since only edtNome changed between the saves.
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_LOG")), 1);

    longo->clear();
    curto->setText(QStringLiteral("x"));
    // Nome's stored value is empty, so it is cleared instead of taking João from the edtNome
    // entry.
    geral->CarregaConfTelaPeriodo(5, 1, 300, inicio, fim, &form);
    EXPECT_EQ(longo->text(), QStringLiteral("João"));
    EXPECT_EQ(curto->text(), QString());

    EXPECT_EQ(geral->LeValor(QStringLiteral("Nome"), QStringLiteral("edtNome||a;;Nome||b;;")), QStringLiteral("b"));
    // With no entry named exactly Nome, the ending inside edtNome gives nothing.
    EXPECT_EQ(geral->LeValor(QStringLiteral("Nome"), QStringLiteral("edtNome||a;;")), QString());
}

TEST_F(Periodo, CodigosSemPeriodoAbertoESituacao)
{
    // Steps run in order on one database, each checking period and movement counts and the
    // situation reported after its save.
    struct Passo { const char *status; int periodos, movimentos; const char *situacao; };
    // A and C without an open period record nothing; C then G makes a new period.
    const std::vector<Passo> passos{
        {"A", 0, 0, ""}, {"C", 0, 0, ""}, {"X", 0, 0, ""}, {"F", 1, 1, "F"}, {"A", 1, 2, "A"},
        {"C", 1, 3, "C"}, {"A", 1, 3, "C"}, {"G", 2, 4, "A"}, {"F", 2, 5, "F"},
    };
    QWidget vazio;
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.status);
        // Following the table: X with no period records nothing and F opens a period reported as
        // F. After C, an A adds no movement and the situation stays C, and the G that follows
        // opens a second period reported as A.
        Salva(p.status, &vazio);
        EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO")), p.periodos);
        EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOVIMENTACAO")), p.movimentos);
        EXPECT_EQ(geral->BuscaSituacaoPeriodo(5, 1, 300, inicio, fim), QString::fromLatin1(p.situacao));
    }
    // Another menu is another period.
    EXPECT_EQ(geral->BuscaSituacaoPeriodo(5, 1, 301, inicio, fim), QString());
}

TEST_F(Periodo, FechamentoGuardaOArquivoEBaixaNaPastaSoPeloNome)
{
    QTemporaryDir origem, destino;
    const QString caminho = origem.filePath(QStringLiteral("relatorio.csv"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Seven bytes, a zero and a high byte among them, so the copy must match byte for byte.
    const QByteArray bytes("a;b\r\n\x00\xff", 7);
    f.write(bytes);
    f.close();

    // A missing file still records the F movement but stores no file, so fetching it gives an
    // empty path.
    Salva("F", nullptr, origem.filePath(QStringLiteral("nao-existe.csv")));
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOVIMENTACAO where STATUS = 'F'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_ARQ")), 0);
    EXPECT_EQ(geral->BaixaArquivoPeriodo(5, 1, 300, inicio, fim, destino.path()), QString());

    Salva("F", nullptr, caminho);
    EXPECT_EQ(db.scalar(QStringLiteral("select NOME_ARQUIVO from GER_PERIODO_MOV_ARQ")).toString(),
              QStringLiteral("relatorio.csv"));
    // Returns the full path of the written copy: the chosen folder plus the stored name.
    const QString baixado = geral->BaixaArquivoPeriodo(5, 1, 300, inicio, fim, destino.path());
    EXPECT_EQ(baixado, destino.path() + QStringLiteral("/relatorio.csv"));
    QFile lido(baixado);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), bytes);
    // A folder of only spaces gives an empty result.
    EXPECT_EQ(geral->BaixaArquivoPeriodo(5, 1, 300, inicio, fim, QStringLiteral("  ")), QString());

    // A stored name with a folder lands as its file name in the chosen folder.
    struct Caso { const char *guardado, *esperado; };
    // Relative parts, backslash separators and an absolute path are all cut to the final name, a
    // trailing backslash on the folder is accepted, and a name of .. gives nothing.
    for (const Caso &c : {Caso{"../x.txt", "x.txt"}, Caso{"..\\..\\y.txt", "y.txt"}, Caso{"/etc/z.txt", "z.txt"},
                          Caso{"..", ""}}) {
        SCOPED_TRACE(c.guardado);
        db.exec(QStringLiteral("update GER_PERIODO_MOV_ARQ set NOME_ARQUIVO = '%1'").arg(QString::fromLatin1(c.guardado)));
        const QString r = geral->BaixaArquivoPeriodo(5, 1, 300, inicio, fim, destino.path() + QStringLiteral("\\"));
        if (*c.esperado) {
            EXPECT_EQ(r, destino.path() + QStringLiteral("/") + QString::fromLatin1(c.esperado));
            EXPECT_TRUE(QFile::exists(r));
        } else {
            EXPECT_EQ(r, QString());
        }
    }
    // Nothing was written one level above the chosen folder.
    QDir acima(destino.path());
    acima.cdUp();
    EXPECT_FALSE(QFile::exists(acima.filePath(QStringLiteral("x.txt"))));
}

TEST_F(Periodo, RestauraCadaControleEODataSet)
{
    TelaTeste tela;
    tela.Preenche();
    Salva("G", tela.form.get());
    tela.Limpa();
    // Returns the name of the data source whose dataset was refilled.
    EXPECT_EQ(geral->CarregaConfTelaPeriodo(5, 1, 300, inicio, fim, tela.form.get()), QStringLiteral("dsItens"));

    EXPECT_EQ(tela.edtBairro->text(), QStringLiteral("Centro"));
    EXPECT_EQ(tela.mmoObs->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_EQ(tela.rgTipo->ItemIndex(), 1);
    EXPECT_EQ(tela.lcbCidade->KeyValue().toString(), QStringLiteral("20"));
    EXPECT_EQ(tela.jleVendedor->LookupValue(), QStringLiteral("7"));
    EXPECT_EQ(tela.cbxUF->currentIndex(), 2);
    EXPECT_TRUE(tela.ckbAtivo->isChecked());
    EXPECT_EQ(tela.speIdade->value(), 42);
    EXPECT_TRUE(tela.clbItens->Checked(0));
    EXPECT_FALSE(tela.clbItens->Checked(1));
    EXPECT_TRUE(tela.clbItens->Checked(2));
    EXPECT_EQ(tela.dtpInicio->GetDate(), Data("15/03/2024"));
    EXPECT_EQ(tela.lbxNomes->count(), 2);
    EXPECT_EQ(tela.esrCliente->Text(), QStringLiteral("123"));
    EXPECT_EQ(tela.cdsItens->RecordCount(), 2);

    // Nothing recorded for another period: nothing changes.
    tela.Limpa();
    // Menu 999 has no period: an empty result, and the cleared controls stay clear.
    EXPECT_EQ(geral->CarregaConfTelaPeriodo(5, 1, 999, inicio, fim, tela.form.get()), QString());
    EXPECT_EQ(tela.edtBairro->text(), QString());
}

TEST_F(Periodo, InteiroInvalidoNaRestauracaoNomeiaOControle)
{
    TelaTeste tela;
    Salva("G", tela.form.get());
    db.exec(QStringLiteral("update GER_PERIODO_MOV_CONFTELA set CONFIGURACAO = 'edtBairro||Sul;;speIdade||abc;;' "
                           "where TIPO = 'T'"));
    try {
        // speIdade holds abc, which is not a whole number.
        geral->CarregaConfTelaPeriodo(5, 1, 300, inicio, fim, tela.form.get());
        FAIL() << "an invalid integer must raise";
    } catch (const rtl::Exception &e) {
        // The message names the control whose value failed.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("speIdade"))) << e.Message().toStdString();
    }
    // The edit, listed before the bad entry, keeps its restored value after the exception.
    EXPECT_EQ(tela.edtBairro->text(), QStringLiteral("Sul"));
}

// Another workstation takes the drawn ID between the draw and the insert.
TEST_F(Periodo, IDTomadoPorOutroGravadorSorteiaDeNovo)
{
    int chamadas = 0;
    // Called with the table and the drawn ID before each insert; on the first movement draw it
    // inserts a row with that ID, so the save must draw again.
    geral->GanchoNovoIDPeriodo = [&](const QString &tabela, int id) {
        if (tabela == QLatin1String("GER_PERIODO_MOVIMENTACAO") && chamadas++ == 0)
            db.exec(QStringLiteral("insert into GER_PERIODO_MOVIMENTACAO (ID, ID_PERIODO, STATUS) values (%1, 0, 'X')")
                        .arg(id));
    };
    Salva("F");
    // Two calls: the clash was found and a new ID drawn, the movement ends with ID 2, and no
    // dialog was shown.
    EXPECT_EQ(chamadas, 2);
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOVIMENTACAO")), 2);
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOVIMENTACAO where STATUS = 'F' and ID = 2")), 1);
    EXPECT_TRUE(dialogs->Calls().empty());
}

// A failure in the middle leaves neither the period nor its movement.
TEST_F(Periodo, FalhaNoMeioNaoDeixaMovimentoPelaMetade)
{
    TelaTeste tela;
    tela.Preenche();
    Salva("G", tela.form.get());
    // Throws when the screen configuration rows are about to be inserted.
    geral->GanchoNovoIDPeriodo = [&](const QString &tabela, int) {
        if (tabela == QLatin1String("GER_PERIODO_MOV_CONFTELA"))
            throw rtl::Exception(QStringLiteral("falha simulada"));
    };
    EXPECT_THROW(Salva("G", tela.form.get()), rtl::Exception);
    // No transaction is left open and the counts match those after the first save: the second
    // movement and its rows were undone.
    EXPECT_FALSE(conexao->EmTransacao());
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOVIMENTACAO")), 1);
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_CONFTELA")), 2);
}

TEST_F(Periodo, BloqueiaRelPecasPorMesDeClassificacao)
{
    // The company set here is 5; the row for company 6 never appears in any list.
    aplicacao.SetEmpresa(5);
    db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (5, 1, '2024-04-02')"));
    db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (5, 2, '2024-03-31')"));
    db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (5, 3, '2024-01-31')"));
    db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (6, 1, '2020-01-31')"));
    const QString inicioTexto = QStringLiteral("A classificação de itens referente ao período informado não foi "
                                               "realizada na(s) revenda(s) [");
    struct Caso { const char *revendas, *tipo, *lista, *sufixo; };
    // Reseller 1 closes after the report month, 2 at its end and 3 earlier. Type B blocks 2, while
    // X and A block only 3. A list may hold plain numbers or company.reseller pairs, and an empty
    // list blocks nothing. A list of 9 still reports 5.3.
    const std::vector<Caso> casos{
        {"1, 2", "B", "5.2", " É necessário a classificação do período 4/2024."},
        {"1, 2", "X", "", ""},
        {"", "B", "", ""},
        {"5.1,5.3", "X", "5.3", ""},
        {"9", "A", "5.3", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.revendas) + "/" + c.tipo);
        const QString r = geral->BloqueiaRelPecas(Data("15/03/2024"), QString::fromLatin1(c.revendas),
                                                  QString::fromLatin1(c.tipo));
        if (!*c.lista) {
            EXPECT_EQ(r, QString());
            continue;
        }
        // The message opens with the blocked resellers as company.reseller in brackets.
        EXPECT_TRUE(r.startsWith(inicioTexto + QString::fromLatin1(c.lista) + QStringLiteral("]."))) << r.toStdString();
        EXPECT_EQ(r.endsWith(QString::fromUtf8(c.sufixo)), true) << r.toStdString();
        // An empty suffix matches any ending, so the cases without a suffix check the closing
        // sentence directly.
        if (!*c.sufixo) {
            EXPECT_TRUE(r.endsWith(QStringLiteral("Classificação por Freqüencia e Valor.")));
        }
    }
    // A reseller text that is neither numbers nor pairs raises instead of returning a message.
    EXPECT_THROW(geral->BloqueiaRelPecas(Data("15/03/2024"), QStringLiteral("1) or (1=1"), QStringLiteral("X")),
                 std::exception);
}
