// Campaign contacts of the general server module: one CRM contact
// (CAC_CONTATO) for a customer, dated by the campaign's validity, the
// salesperson's daily quota and the business-day calendar, with the contact
// defaults of its origin; and the dealership's small CRM switches. The
// refusals end in a silent abort (rtl::EAbort) after their message: the
// caller owns the transaction and nothing is written.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/CursorEspera.h"
#include "server/ConsultaAberta.h"
#include "server/SessaoServidor.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Sends an error to the user and stops silently. The box gets the arrow even
// when the caller shows the hourglass; the caller's wait cursor comes back
// as the abort unwinds its scope.
[[noreturn]] void RecusaComMensagem(TDBXCallback *cb, const QString &texto)
{
    {
        // Shows the arrow only while this block runs. The cursor object is destroyed before the
        // abort.
        ui::TCursorNormal cursor;
        // With no callback the message is lost, but the abort still happens.
        if (cb)
            cb->Execute(TJSONValue((QStringLiteral("mtError") + SeparadorMensagem + texto).toStdString()));
    }
    // The silent exception unwinds to the caller, who owns the transaction.
    rtl::Abort();
}

// The questionnaires are written into "QUESTIONARIO in (...)": only a comma
// list of numbers may reach the statement.
bool ListaDeNumeros(const QString &lista)
{
    // "12, 15,20" matches; an empty text, "12," and "12;15" do not.
    static const QRegularExpression re(QStringLiteral("^\\s*\\d+\\s*(,\\s*\\d+\\s*)*$"));
    return re.match(lista).hasMatch();
}

// Where the contact defaults of an origin come from.
struct TPadraoOrigem
{
    // Parameter table holding the defaults of the origin.
    const char *Tabela;
    // Column names selected in this order and read back by index: form 0, type 1, sub-type 2,
    // traffic 3.
    const char *Forma, *Tipo, *SubTipo, *Trafego;
};

const TPadraoOrigem *PadraoOrigem(const QString &Origem)
{
    // Origin "P" reads PEC_PARAMETRO, "O" and "R" read OFI_PARAMETRO, and "V" reads VEI_PARAMETRO.
    // "C" and "G" both read CAC_PARAMETRO, from columns with the _CON or _SEG suffix.
    static const TPadraoOrigem pec{"PEC_PARAMETRO", "FORMA_CONTATO", "TIPO_CONTATO", "SUB_TIPO_CONTATO", "ORIGEM_TRAFEGO"};
    static const TPadraoOrigem ofi{"OFI_PARAMETRO", "FORMA_CONTATO", "TIPO_CONTATO", "SUB_TIPO_CONTATO", "ORIGEM_TRAFEGO"};
    static const TPadraoOrigem vei{"VEI_PARAMETRO", "FORMA_CONTATO", "TIPO_CONTATO", "SUB_TIPO_CONTATO", "ORIGEM_TRAFEGO"};
    static const TPadraoOrigem con{"CAC_PARAMETRO", "FORMA_CONTATO_CON", "TIPO_CONTATO_CON", "SUB_TIPO_CONTATO_CON", "ORIGEM_TRAFEGO_CON"};
    static const TPadraoOrigem seg{"CAC_PARAMETRO", "FORMA_CONTATO_SEG", "TIPO_CONTATO_SEG", "SUB_TIPO_CONTATO_SEG", "ORIGEM_TRAFEGO_SEG"};
    if (Origem == QLatin1String("P"))
        return &pec;
    if (Origem == QLatin1String("O") || Origem == QLatin1String("R"))
        return &ofi;
    if (Origem == QLatin1String("V"))
        return &vei;
    if (Origem == QLatin1String("C"))
        return &con;
    if (Origem == QLatin1String("G"))
        return &seg;
    // Any other origin reads no defaults, and the caller's values are kept as given.
    return nullptr;
}

} // namespace

// Parses the trimmed text with the process date format and drops the time. A text that does not
// parse raises EConvertError naming the field in Nome.
rtl::TDateTime TdmGeralServer::LeDataContato(const QString &Texto, const char *Nome)
{
    rtl::TDateTime data = 0;
    if (!rtl::TryStrToDate(Texto.trimmed(), data))
        throw rtl::EConvertError(QStringLiteral("%1 inválida: \"%2\".").arg(QLatin1String(Nome), Texto));
    return rtl::DateOf(data);
}

int TdmGeralServer::ContatosAbertosUsuarioDia(int Usuario, const QString &Origem, rtl::TDateTime Data)
{
    // Origins V, R and K always count; the contact's own origin is added when it is not blank.
    QString origens = QStringLiteral("'V', 'R', 'K'");
    if (!Origem.trimmed().isEmpty())
        origens += QStringLiteral(", ") + rtl::QuotedStr(Origem);
    const rtl::TDateTime dia = rtl::DateOf(Data);
    // The window runs from 00:00:00 to 23:59:59 of the day. DTA_NOVO_CONTATO wins over DTA_CONTATO
    // when set, and contacts in situation 'F' are left out.
    const QString sql =
        rtl::Preenche(QStringLiteral(" select count(*) as QTD_CONTATO   from CAC_CONTATO   where EMPRESA = %1"
                                     "    and REVENDA = %2    and ORIGEM in (%3)    and USUARIO_ENCAMINHADO = %4"
                                     "    and coalesce(DTA_NOVO_CONTATO,DTA_CONTATO) between %5 and %6"
                                     "    and SITUACAO <> 'F'"),
                      EmpresaSessao(), RevendaSessao(), origens, Usuario, DataHoraPSql(BancoSessao(), dia),
                      DataHoraPSql(BancoSessao(), dia + rtl::EncodeTime(23, 59, 59, 0)));
    TConsultaAberta c(sdsConsultaLoc, sql);
    return c.Vazia() ? 0 : c.Campo("QTD_CONTATO")->AsInteger();
}

// Finds the first 'N' calendar date after the day and keeps only the hour of Data. From a day at
// 14:30 it returns the next business day at 14:00.
rtl::TDateTime TdmGeralServer::ProximoDiaUtil(rtl::TDateTime Data)
{
    const QString sql =
        rtl::Preenche(QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO where EMPRESA = %1 and REVENDA = %2"
                                     " and DTA_CALENDARIO > %3 and TIPO_DA_DATA = 'N' order by 1 "),
                      EmpresaSessao(), RevendaSessao(), DataPSql(BancoSessao(), rtl::DateOf(Data)));
    rtl::TDateTime proximo = 0;
    if (!LePrimeiraLinha(sdsConsultaLoc, sql, [&](TSQLDataSet *s) {
            proximo = rtl::DateOf(s->Fields()[0]->AsDateTime());
        }))
        rtl::Abort();  // the calendar ends: no day to move the contact to
    // IncHour on the date part carries the hour over; minutes and seconds are dropped.
    return rtl::IncHour(proximo, rtl::HourOf(Data));
}

// Inserts one open CAC_CONTATO and returns its number. The steps run in order: questionnaire
// check, user and department, campaign, origin defaults, quota, insert. Each refusal raises a
// silent abort before anything is written.
int TdmGeralServer::GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha,
                                         int Vendedor, TDBXCallback *cbPfMensagem,
                                         const QString &Descricao, const QString &Origem,
                                         int pTipoRevisaoServico, const QString &pChassi,
                                         int pTipoContato, int pSubTipoContato, int Ano_Agenda,
                                         int Mes_Agenda, int pFormaContato, int pOrigemTrafego,
                                         int pPeriodoRespostaQues, const QString &pQuestionarioResp,
                                         const QString &pDataInicialContato,
                                         int pContatoReparoPendente, int pEmpresaReparoPendente,
                                         int pRevendaReparoPendente)
{
    const QString banco = BancoSessao();
    // A blank start text uses the processing date; any other text must parse as a date.
    rtl::TDateTime dia = pDataInicialContato.trimmed().isEmpty()
                             ? rtl::DateOf(Aplicacao->DataProcessamento())
                             : LeDataContato(pDataInicialContato, "Data inicial do contato");
    QString origem = Origem;
    QString descricao = Descricao;

    // A period of 0 or less skips the questionnaire check.
    if (pPeriodoRespostaQues > 0) {
        if (!ListaDeNumeros(pQuestionarioResp))
            RecusaComMensagem(cbPfMensagem, QStringLiteral("Lista de questionários inválida: ") + pQuestionarioResp);
        // The period is a number of days, subtracted from the current moment to open the window.
        const rtl::TDateTime agora = Aplicacao->DataHora(false, true);
        const QString sql =
            rtl::Preenche(QStringLiteral(" Select RESPOSTA from CAC_RESPOSTA   where CLIENTE = %1    and QUESTIONARIO in (%2)"
                                         "    and DTA_RESPOSTA between %3 and %4    and MOTIVO is null"),
                          Cliente, pQuestionarioResp.simplified(),
                          DataHoraPSql(banco, agora - pPeriodoRespostaQues), DataHoraPSql(banco, agora));
        if (!TConsultaAberta(sdsConsultaLoc, sql).Vazia())
            rtl::Abort();  // answered in the period: no new contact
    }

    int usuario = 0;
    int departamento = 0;
    // For a service revision, the user comes from the salesperson at the session dealership, and
    // the department from that user's salesperson row at the target dealership.
    if (pTipoRevisaoServico != 0) {
        // Stays -1 when the salesperson row is missing. A user below 1 skips the department read
        // and so ends in the refusal.
        usuario = -1;
        LePrimeiraLinha(sdsConsultaLoc,
                        rtl::Preenche(QStringLiteral("select coalesce(USUARIO,-1) as USUARIO from FAT_VENDEDOR"
                                                     " where EMPRESA = %1 and REVENDA = %2 and VENDEDOR = %3"),
                                      EmpresaSessao(), RevendaSessao(), Vendedor),
                        [&](TSQLDataSet *s) { usuario = s->Fields()[0]->AsInteger(); });
        if (usuario >= 1)
            LePrimeiraLinha(sdsConsultaLoc,
                            rtl::Preenche(QStringLiteral("select DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = %1 and REVENDA = %2 and USUARIO = %3"),
                                          Empresa, Revenda, usuario),
                            [&](TSQLDataSet *s) { departamento = s->Fields()[0]->AsInteger(); });
        // With no department found, the refusal names the user's login and the target dealership.
        if (departamento == 0) {
            QString login;
            LePrimeiraLinha(sdsConsultaLoc,
                            QStringLiteral("select LOGIN from GER_USUARIO where USUARIO = %1").arg(usuario),
                            [&](TSQLDataSet *s) { login = s->Fields()[0]->AsString().trimmed(); });
            RecusaComMensagem(cbPfMensagem,
                              rtl::Preenche(QStringLiteral("O vendedor vinculado ao usuário %1 não está cadastrado na revenda %2.%3!\r"
                                                           "Inclua o cadastro de um vendedor para este usuário para continuar o encaminhamento."),
                                            login, Empresa, Revenda));
        }
    } else {
        // Without a revision, both values come from the salesperson row at the target dealership.
        // With no row they stay 0, and the contact is written with them.
        LePrimeiraLinha(sdsConsultaLoc,
                        rtl::Preenche(QStringLiteral("select USUARIO, DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = %1 and REVENDA = %2 and VENDEDOR = %3"),
                                      Empresa, Revenda, Vendedor),
                        [&](TSQLDataSet *s) {
                            usuario = s->Fields()[0]->AsInteger();
                            departamento = s->Fields()[1]->AsInteger();
                        });
    }

    // A found campaign replaces the given origin and description with its own type and name.
    LePrimeiraLinha(sdsConsultaLoc,
                    rtl::Preenche(QStringLiteral("select TIPO, DES_CAMPANHA, DTA_VALIDADE_INI, DTA_VALIDADE_FIM from CAC_CAMPANHA"
                                                 " where EMPRESA = %1 and CAMPANHA = %2"),
                                  Empresa, Campanha),
                    [&](TSQLDataSet *s) {
                        origem = s->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed();
                        descricao = s->FieldByName(QStringLiteral("DES_CAMPANHA"))->AsString();
                        TField *fim = s->FieldByName(QStringLiteral("DTA_VALIDADE_FIM"));
                        TField *ini = s->FieldByName(QStringLiteral("DTA_VALIDADE_INI"));
                        // Refused once the processing date is past the campaign's end date.
                        if (!fim->IsNull() && rtl::DateOf(Aplicacao->DataProcessamento()) > rtl::DateOf(fim->AsDateTime())) {
                            RecusaComMensagem(cbPfMensagem,
                                              QStringLiteral("Data de processamento menor que a data final da campanha."
                                                             " Não é possível gravar o contato."));
                        }
                        // A campaign starting after the chosen day moves the day to its start.
                        if (!ini->IsNull() && rtl::DateOf(ini->AsDateTime()) > dia)
                            dia = rtl::DateOf(ini->AsDateTime());
                    });

    // 0 for form and traffic, and -1 for type and sub-type, ask for the origin's default. Any
    // other value is kept.
    int tipo = pTipoContato, subTipo = pSubTipoContato, forma = pFormaContato, trafego = pOrigemTrafego;
    if (const TPadraoOrigem *padrao = PadraoOrigem(origem)) {
        LePrimeiraLinha(sdsConsultaLoc,
                        rtl::Preenche(QStringLiteral("select %1, %2, %3, %4 from %5 where EMPRESA = %6 and REVENDA = %7"),
                                      QLatin1String(padrao->Forma), QLatin1String(padrao->Tipo),
                                      QLatin1String(padrao->SubTipo), QLatin1String(padrao->Trafego),
                                      QLatin1String(padrao->Tabela), Empresa, Revenda),
                        [&](TSQLDataSet *s) {
                            if (forma == 0)
                                forma = s->Fields()[0]->AsInteger();
                            if (tipo == -1)
                                tipo = s->Fields()[1]->AsInteger();
                            if (subTipo == -1)
                                subTipo = s->Fields()[2]->AsInteger();
                            if (trafego == 0)
                                trafego = s->Fields()[3]->AsInteger();
                        });
    }
    // Schedule year and month are kept only for origins "O" and "R"; other origins write 0.
    const bool agendaOficina = origem == QLatin1String("O") || origem == QLatin1String("R");
    const int ano = agendaOficina ? Ano_Agenda : 0;
    const int mes = agendaOficina ? Mes_Agenda : 0;

    // Only a salesperson above 0 is subject to the daily quota, read with the user it counts
    // against.
    if (Vendedor > 0) {
        int usuarioCota = 0, cota = 0;
        LePrimeiraLinha(sdsConsultaLoc,
                        rtl::Preenche(QStringLiteral("select USUARIO, NRO_CONTATOS from FAT_VENDEDOR where EMPRESA = %1 and REVENDA = %2 and VENDEDOR = %3"),
                                      Empresa, Revenda, Vendedor),
                        [&](TSQLDataSet *s) {
                            usuarioCota = s->Fields()[0]->AsInteger();
                            cota = s->Fields()[1]->AsInteger();
                        });
        // While the user already has cota open contacts on the day, the contact moves to the next
        // business day. With a quota of 3 and 3 open, it moves once. The loop stops because
        // ProximoDiaUtil aborts when the calendar ends.
        if (cota > 0)
            while (ContatosAbertosUsuarioDia(usuarioCota, origem, dia) >= cota)
                dia = ProximoDiaUtil(dia);
    }

    // The number is taken only after every refusal point has passed.
    const int numero = BuscaProximoNumero(Empresa, Revenda, QStringLiteral("CAC_CONTATO"),
                                          QStringLiteral("CONTATO"), cbPfMensagem, 1);
    const QString usu = QString::number(usuario);
    // Twenty fixed columns, paired by position with the twenty entries of valores; both lists must
    // change together.
    QString colunas = QStringLiteral(
        "INSERT INTO CAC_CONTATO (EMPRESA,REVENDA,CONTATO,DTA_CONTATO,       SITUACAO,DES_CONTATO,ATIVO_PASSIVO,DEPARTAMENTO,       TIPO_CONTATO,SUB_TIPO_CONTATO,USUARIO_ABRIU,       USUARIO_ENCAMINHADO_ORIGINAL,USUARIO_ENCAMINHADO,       CLIENTE,FORMA_CONTATO,FORMA_CADASTRO, ANO_AGENDAMENTO,        MES_AGENDAMENTO,ORIGEM_TRAFEGO,ORIGEM ");
    // DTA_CONTATO is the chosen day plus the current time of day, and the same user fills the
    // three user columns.
    QStringList valores = {QString::number(Empresa), QString::number(Revenda), QString::number(numero),
                           DataHoraPSql(banco, rtl::DateOf(dia) + rtl::Time()), QStringLiteral("'A'"),
                           rtl::QuotedStr(descricao), QStringLiteral("'A'"), QString::number(departamento),
                           QString::number(tipo), QString::number(subTipo), usu, usu, usu,
                           QString::number(Cliente), QString::number(forma), QStringLiteral("'A'"),
                           QString::number(ano), QString::number(mes), QString::number(trafego),
                           rtl::QuotedStr(origem)};
    // Adds a column and its value together, so the pairing by position holds for the optional
    // part.
    auto opcional = [&](bool inclui, const char *coluna, const QString &valor) {
        if (!inclui)
            return;
        colunas += QLatin1Char(',') + QLatin1String(coluna);
        valores << valor;
    };
    opcional(pTipoRevisaoServico > 0, "TIPO_REVISAO_SERVICO", QString::number(pTipoRevisaoServico));
    opcional(!pChassi.isEmpty(), "CHASSI", rtl::QuotedStr(pChassi));
    opcional(Campanha > 0, "CAMPANHA", QString::number(Campanha));
    // -1 leaves the pending-repair columns out, while 0 is written as a value.
    opcional(pContatoReparoPendente >= 0, "CONTATO_REPARO_PEND", QString::number(pContatoReparoPendente));
    opcional(pEmpresaReparoPendente >= 0, "EMPRESA_REPARO_PEND", QString::number(pEmpresaReparoPendente));
    opcional(pRevendaReparoPendente >= 0, "REVENDA_REPARO_PEND", QString::number(pRevendaReparoPendente));

    // Closed first because the reads above left sdsConsultaLoc open with their last statement.
    sdsConsultaLoc->Close();
    sdsConsultaLoc->SetCommandText(colunas + QStringLiteral(") VALUES (") + valores.join(QLatin1Char(','))
                                   + QStringLiteral(")"));
    sdsConsultaLoc->ExecSQL(true);
    return numero;
}

// The column name goes into the statement text as given; the callers here pass only literal names.
bool TdmGeralServer::ParametroCRMLigado(const char *Coluna)
{
    TConsultaAberta c(sdsConsultaLoc, rtl::Preenche(QStringLiteral("select %1 from CAC_PARAMETRO where EMPRESA = %2 and REVENDA = %3"),
                                                    QLatin1String(Coluna), EmpresaSessao(), RevendaSessao()));
    // A missing parameter row counts as off, and any value other than "S" counts as off too.
    return !c.Vazia() && c.Texto(Coluna) == QLatin1String("S");
}

bool TdmGeralServer::MostrarCampanhas()
{
    return ParametroCRMLigado("MOSTRAR_CAMPANHAS");
}

bool TdmGeralServer::UtilizaIntegracaoCentralTelefonica()
{
    return ParametroCRMLigado("INTEGRACAO_CENTRAL_TELEFONICA");
}

// Returns the module's stored campaign number and passes its type back through TipoCampanha. It
// does not query the database.
int TdmGeralServer::BuscaNroCampanha(QString &TipoCampanha)
{
    TipoCampanha = Tipo_Campanha;
    return Nro_Campanha;
}

void TdmGeralServer::sdsConCampanhaAfterOpen(TDataSet *DataSet)
{
    // The catalogue row of sdsConCampanha names the contact's key and the
    // campaign columns of the join, which never go back to CAC_CONTATO.
    MarcaChaves(DataSet);
}
