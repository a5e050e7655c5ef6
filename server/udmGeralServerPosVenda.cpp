// Post-sale and telephone contacts of the general server module: recording
// and closing the after-sale contact of a contact, closing the call contact
// once a contact has been opened for the call (with its follow-up row), the
// alert status of a lead by its age in business hours, the workshop agenda
// dates of the session, and the customer look-ups that warn of duplicates.
// Nothing here catches: database errors reach the caller, which owns the
// transaction.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/data/DialetoBanco.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/SessaoServidor.h"

#include <QList>
#include <QRegularExpression>

#include <memory>

namespace {

bool SoDigitos(const QString &texto)
{
    // Matches one to eighteen digits and nothing else. "051" passes, while "", "51-9" and " 51"
    // fail.
    static const QRegularExpression re(QStringLiteral("^\\d{1,18}$"));
    return re.match(texto).hasMatch();
}

// Holder customers (a dependent is never reported) other than the one being
// edited.
QString FiltroTitulares(int CodCli)
{
    // Callers append their own "and" conditions to this select. CLIENTE <> CodCli keeps the
    // customer being edited out of its own duplicate check.
    return QStringLiteral("select NOME from FAT_CLIENTE where (TIPO_DEPENDENTE = 'T' or TIPO_DEPENDENTE is null)"
                          " and CLIENTE <> %1").arg(CodCli);
}

} // namespace

rtl::TDateTime TdmGeralServer::LeDataHoraInformada(const QString &Texto, const char *Nome)
{
    // The text is trimmed and read with the default date settings. A failure raises EConvertError
    // naming the field, for example 'Data do lead inválida: "abc".'.
    rtl::TDateTime valor = 0;
    if (!rtl::TryStrToDateTime(Texto.trimmed(), valor))
        throw rtl::EConvertError(QStringLiteral("%1 inválida: \"%2\".").arg(QLatin1String(Nome), Texto));
    return valor;
}

QString TdmGeralServer::PrimeiroNome(const QString &sql)
{
    QString nome;
    // Ordering by CLIENTE makes the lowest customer code win when several customers match. The
    // name is trimmed, and an empty text means no match.
    LePrimeiraLinha(sdsConsultaLoc, sql + QStringLiteral(" order by CLIENTE"),
                    [&](TSQLDataSet *s) { nome = s->Fields()[0]->AsString().trimmed(); });
    return nome;
}

// ---------------------------------------------------------------------------
// Post-sale contacts
// ---------------------------------------------------------------------------
void TdmGeralServer::GravaContatoPosVenda(TSQLConnection *, int Empresa, int Revenda, int Cliente,
                                          int Contato, int Usuario, const QString &Tipo,
                                          const QString &Banco, const QString &TipoServicoOS,
                                          const QString &TipoVeiculo, const QString &pChassi)
{
    // The companion library's application state is refreshed for this session before the library
    // records the contact. The connection argument is not used.
    DLL_AtualizaTAplicacaoGeral01(ContextoTavira(), ConexaoCompartilhada(), iPvIDSessao);
    DLL_GravaContatoPosVenda(Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco, TipoServicoOS,
                             TipoVeiculo, pChassi, iPvIDSessao);
}

void TdmGeralServer::FechaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda,
                                          int Contato, const QString &Banco, int TipoPesquisa)
{
    // Every statement runs on the caller's connection (its transaction).
    TSQLDataSet sds(nullptr);
    // With no connection given, the shared connection is used instead.
    sds.SetSQLConnection(Conexao ? Conexao : ConexaoCompartilhada());
    sds.SetGetMetadata(false);
    sds.SetParamCheck(false);
    // The key ends at "CONTATO = " so the same text serves both contacts. The given contact's
    // number is appended to read its link, and the post-sale contact's number to close it.
    const QString chave = rtl::Preenche(QStringLiteral(" where EMPRESA = %1   and REVENDA = %2   and CONTATO = "), Empresa, Revenda);

    int posVenda = 0;
    LePrimeiraLinha(&sds, QStringLiteral("select CONTATO_POSVENDA from CAC_CONTATO") + chave + QString::number(Contato),
                    [&](TSQLDataSet *s) { posVenda = s->Fields()[0]->AsInteger(); });
    // No row, or a link of 0 or less, means there is no post-sale contact to close.
    if (posVenda <= 0)
        return;

    // With a positive survey type, the post-sale contact is closed only when its agenda's survey
    // is of that type. If the survey join finds no row, outraPesquisa stays false and the contact
    // is closed.
    if (TipoPesquisa > 0) {
        bool outraPesquisa = false;
        LePrimeiraLinha(&sds,
                        rtl::Preenche(QStringLiteral("select P.TIPO_PESQUISA from CAC_CONTATO C join CAC_AGENDA_PESQUISA P"
                                                     " on P.EMPRESA = C.EMPRESA and P.REVENDA = C.REVENDA"
                                                     " and P.AGENDA_PESQUISA = C.AGENDA_PESQUISA"
                                                     " where C.EMPRESA = %1 and C.REVENDA = %2 and C.CONTATO = %3"),
                                      Empresa, Revenda, posVenda),
                        [&](TSQLDataSet *s) { outraPesquisa = s->Fields()[0]->AsInteger() != TipoPesquisa; });
        if (outraPesquisa)
            return;
    }

    // The database clock of the kind the caller names, as its dialect reads it.
    const TDialetoBanco &dialeto = DialetoBanco(Banco);
    rtl::TDateTime relogio = 0;
    // Dialects that answer the clock as text have it parsed with StrToDateTime, which raises on a
    // text it cannot read. The others read it as a date field. With no row the clock stays 0.
    LePrimeiraLinha(&sds, dialeto.ComandoRelogio, [&](TSQLDataSet *s) {
        relogio = dialeto.RelogioEmTexto ? rtl::StrToDateTime(s->Fields()[0]->AsString())
                                         : s->Fields()[0]->AsDateTime();
    });
    // The read dataset is closed before the same object runs the update.
    sds.Close();
    sds.SetCommandText(QStringLiteral("Update CAC_CONTATO set SITUACAO = 'F',       DTA_FECHAMENTO = ")
                       + DataPSql(Banco, relogio) + chave + QString::number(posVenda));
    sds.ExecSQL(true);
}

// ---------------------------------------------------------------------------
// Telephone contacts
// ---------------------------------------------------------------------------
void TdmGeralServer::FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato,
                                            int DDD, int Telefone, const QString &Origem)
{
    // The attend-call flag is cleared first, even when no call contact is found.
    FAtendeLigacao = false;
    const QString banco = BancoSessao();
    // Finds the newest telephone-origin contact of the customer with this number, the highest
    // CONTATO through the descending order. The DDD joins the filter only when non-zero.
    QString sql = rtl::Preenche(QStringLiteral("select CONTATO, FORMA_CONTATO from CAC_CONTATO where EMPRESA = %1 and REVENDA = %2"
                                               " and CLIENTE = %3 and TELEFONE_1 = %4"),
                                Empresa, Revenda, Cliente, Telefone);
    if (DDD != 0)
        sql += QStringLiteral(" and DDD_1 = %1").arg(DDD);
    sql += QStringLiteral(" and ORIGEM = 'T' order by CONTATO desc");
    int ligacao = 0, forma = 0;
    if (!LePrimeiraLinha(sdsConsultaLoc, sql, [&](TSQLDataSet *s) {
            ligacao = s->Fields()[0]->AsInteger();
            forma = s->Fields()[1]->AsInteger();
        }))
        return;

    const QString chave = rtl::Preenche(QStringLiteral(" where EMPRESA = %1 and REVENDA = %2 and CONTATO = %3"),
                                        Empresa, Revenda, ligacao);
    auto executa = [this](const QString &comando) {
        sdsConsultaLoc->Close();
        sdsConsultaLoc->SetCommandText(comando);
        sdsConsultaLoc->ExecSQL(true);
    };
    // The call contact is closed with the application's date and time, and the follow-up is then
    // added to that same contact.
    executa(QStringLiteral("Update CAC_CONTATO set DTA_FECHAMENTO = ")
            + DataHoraPSql(banco, Aplicacao->DataHora(false, true)) + QStringLiteral(", SITUACAO = 'F'") + chave);

    int providencia = 1;
    // The next follow-up number is the highest existing one plus 1, for example 4 gives 5.
    LePrimeiraLinha(sdsConsultaLoc, QStringLiteral("select max(PROVIDENCIA) from CAC_PROVIDENCIA") + chave,
                    [&](TSQLDataSet *s) { providencia = s->Fields()[0]->AsInteger() + 1; });

    QString descricao;
    // Only the first letter of Origem picks the text: O workshop, P parts, V vehicles. Any other
    // letter leaves the description empty. The text names Contato, the newly opened contact, not
    // the call contact being closed.
    const QString letra = Origem.left(1);
    if (letra == QLatin1String("O"))
        descricao = QStringLiteral("Aberto contato nro. %1 na oficina.").arg(Contato);
    else if (letra == QLatin1String("P"))
        descricao = QStringLiteral("Aberto contato nro. %1 em peças.").arg(Contato);
    else if (letra == QLatin1String("V"))
        descricao = QStringLiteral("Aberto contato nro. %1 em veículos.").arg(Contato);

    // The session user fills both USUARIO and USUARIO_ENCAMINHADO. DTA_PROVIDENCIA takes the
    // processing date, not the time used to close the call contact.
    const QString usuario = QString::number(UsuarioSessao());
    executa(QStringLiteral("Insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, USUARIO, FORMA_CONTATO,"
                           " TIPO_PROVIDENCIA, SUB_TIPO_PROVIDENCIA, DTA_PROVIDENCIA, DES_PROVIDENCIA, ATIVO_PASSIVO,"
                           " USUARIO_ENCAMINHADO) values (")
            + QStringList{QString::number(Empresa), QString::number(Revenda), QString::number(ligacao),
                          QString::number(providencia), usuario, QString::number(forma), QStringLiteral("'F'"),
                          QStringLiteral("'R'"), DataHoraPSql(banco, Aplicacao->DataProcessamento()),
                          rtl::QuotedStr(descricao), QStringLiteral("'P'"), usuario}
                  .join(QLatin1Char(','))
            + QStringLiteral(")"));
}

// ---------------------------------------------------------------------------
// Lead status and agenda dates
// ---------------------------------------------------------------------------
int TdmGeralServer::BuscaStatusLeads(int Status, const QString &DtaContato)
{
    // The date is parsed before the status test, so an unreadable date raises even for a status
    // that would come back unchanged.
    const rtl::TDateTime contato = LeDataHoraInformada(DtaContato, "Data do lead");
    if (Status != 1 && Status != 2)
        return Status;
    const rtl::TDateTime agora = rtl::Now();
    // The age is the minutes from the lead to now, less what NroFeriados answers for that span,
    // converted to hours.
    const qint64 minutos = rtl::MinutesBetween(agora, contato);
    const int fora = NroFeriados(DtaContato, rtl::DateTimeToStr(agora));
    const double horas = double(minutos - fora) / 60.0;

    int inicio = 0, fim = 0;
    LePrimeiraLinha(sdsConsultaLoc,
                    rtl::Preenche(QStringLiteral("select HORA_ALERTA_INI, HORA_ALERTA_FIM from CAC_PARAMETRO where EMPRESA = %1 and REVENDA = %2"),
                                  EmpresaSessao(), RevendaSessao()),
                    [&](TSQLDataSet *s) {
                        inicio = s->Fields()[0]->AsInteger();
                        fim = s->Fields()[1]->AsInteger();
                    });
    // With an alert start of 2 and an end of 4, 90 minutes (1.5 h) gives 1, 200 minutes (about 3.3
    // h) gives 2 and 300 minutes (5 h) gives 3. With no parameter row both limits stay 0, so any
    // positive age gives 3.
    if (horas <= inicio)
        return 1;
    if (horas <= fim)
        return 2;
    return 3;
}

void TdmGeralServer::AtualizaParametros(int &pClienteOSGarantiaFabrica, int &iDiasLembrar,
                                        int &iDiasPreAgendado, int &iDiasToleranciaPre,
                                        int &iDiasToleranciaLem, bool &pBuscarDados,
                                        QString &pDataLembrar, QString &pDataPreAgendado,
                                        QString &pDataToleranciaPre, QString &pDataToleranciaLem,
                                        TDBXCallback *cbPfMensagem)
{
    const QString revenda = rtl::Preenche(QStringLiteral("EMPRESA = %1 and REVENDA = %2"), EmpresaSessao(), RevendaSessao());
    int fabricante = 0;
    // The manufacturer is read only when OS_GARANTIA_FABRICA is 'S'; otherwise 0 is stored in the
    // application.
    LePrimeiraLinha(sdsConsultaLoc,
                    QStringLiteral(" select FABRICANTE from OFI_PARAMETRO    where %1     and OS_GARANTIA_FABRICA = 'S'").arg(revenda),
                    [&](TSQLDataSet *s) { fabricante = s->Fields()[0]->AsInteger(); });
    Aplicacao->SetClienteOSGarantiaFabrica(fabricante);

    // With no parameter row the four day counts keep the values the caller passed in.
    LePrimeiraLinha(sdsConsultaLoc,
                    QStringLiteral("select AGENDA_DIAS_LEMBRAR, AGENDA_DIAS_PREAGENDA, AGENDA_DIAS_TOLER_PRE,"
                                   " AGENDA_DIAS_TOLER_LEM from OFI_PARAMETRO where %1").arg(revenda),
                    [&](TSQLDataSet *s) {
                        iDiasLembrar = s->Fields()[0]->AsInteger();
                        iDiasPreAgendado = s->Fields()[1]->AsInteger();
                        iDiasToleranciaPre = s->Fields()[2]->AsInteger();
                        iDiasToleranciaLem = s->Fields()[3]->AsInteger();
                    });

    QList<rtl::TDateTime> dias;
    {
        // Collects the normal calendar dates after the processing date, in ascending order, as
        // dates without time.
        TConsultaAberta c(sdsConsultaLoc,
                          QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO where %1 and DTA_CALENDARIO > %2"
                                         " and TIPO_DA_DATA = 'N' order by DTA_CALENDARIO")
                              .arg(revenda, DataPSql(BancoSessao(), rtl::DateOf(Aplicacao->DataProcessamento()))));
        for (; !sdsConsultaLoc->Eof(); sdsConsultaLoc->Next())
            dias << rtl::DateOf(sdsConsultaLoc->Fields()[0]->AsDateTime());
    }
    // Fewer than 15 such dates sends the information message, when a callback is given, and turns
    // off the date calculation below.
    if (dias.size() < 15) {
        if (cbPfMensagem)
            cbPfMensagem->Execute(TJSONValue(
                (QStringLiteral("mtInformation") + SeparadorMensagem
                 + QStringLiteral("O calendário para o próximo mês não está cadastrado.\r"
                                  "Acesse o menu: Configuração > Cadastros > Calendário, e inclua os dados solicitados."))
                    .toStdString()));
        pBuscarDados = false;
    }

    if (pBuscarDados) {
        rtl::TDateTime anterior = rtl::Now();
        // Count n picks the n-th collected date, 1-based. A count past the end picks the last
        // date, and a count of 0 or less repeats the previous answer, starting from now. The call
        // order therefore matters: with 20 dates, counts 3, 0 and 25 give the 3rd, the 3rd again
        // and the 20th.
        auto diaUtil = [&](int n) {
            if (n > 0)
                anterior = n > dias.size() ? dias.last() : dias.at(n - 1);
            return anterior;
        };
        Aplicacao->SetDataLembrar(diaUtil(iDiasLembrar));
        Aplicacao->SetDataPreAgendado(diaUtil(iDiasPreAgendado));
        Aplicacao->SetDataToleranciaPre(diaUtil(iDiasToleranciaPre));
        Aplicacao->SetDataToleranciaLem(diaUtil(iDiasToleranciaLem));
    }

    // The outputs are read back from the application, so when the calculation was skipped they
    // carry the dates it already held.
    pClienteOSGarantiaFabrica = Aplicacao->ClienteOSGarantiaFabrica();
    pDataLembrar = rtl::DateTimeToStr(Aplicacao->DataLembrar());
    pDataPreAgendado = rtl::DateTimeToStr(Aplicacao->DataPreAgendado());
    pDataToleranciaPre = rtl::DateTimeToStr(Aplicacao->DataToleranciaPre());
    pDataToleranciaLem = rtl::DateTimeToStr(Aplicacao->DataToleranciaLem());
}

// ---------------------------------------------------------------------------
// Customer look-ups
// ---------------------------------------------------------------------------
QString TdmGeralServer::Procura_Email(const QString &email_casa, const QString &email_trabalho, int CodCli)
{
    // The home address is tried first, then the work address. Each is matched against both
    // columns, and the first name found is answered.
    for (const QString &email : {email_casa, email_trabalho}) {
        if (email.isEmpty())
            continue;
        const QString valor = rtl::QuotedStr(email);
        const QString nome = PrimeiroNome(FiltroTitulares(CodCli)
                                          + QStringLiteral(" and (E_MAIL_CASA = %1 or E_MAIL_TRABALHO = %1)").arg(valor));
        if (!nome.isEmpty())
            return nome;
    }
    return QString();
}

QString TdmGeralServer::Procura_Telefones(const QString &ddd, const QString &telefone,
                                          const QString &dddcelular, const QString &celular, int CodCli)
{
    // Typed texts reach the statement only as digits; anything else makes
    // that test find nothing. TELEFONE is a text column: compared as text.
    if (SoDigitos(ddd) && SoDigitos(telefone)) {
        // The landline DDD is compared as a number and the phone as quoted text. The mobile test
        // runs only when this one was skipped or found nothing, and there both values go unquoted.
        const QString nome = PrimeiroNome(FiltroTitulares(CodCli)
                                          + QStringLiteral(" and DDD_TELEFONE = %1 and TELEFONE = %2")
                                                .arg(ddd, rtl::QuotedStr(telefone)));
        if (!nome.isEmpty())
            return nome;
    }
    if (SoDigitos(dddcelular) && SoDigitos(celular))
        return PrimeiroNome(FiltroTitulares(CodCli)
                            + QStringLiteral(" and DDD_CELULAR = %1 and CELULAR = %2").arg(dddcelular, celular));
    return QString();
}

QString TdmGeralServer::BuscaNomeCliente(int Cliente)
{
    QString nome;
    // Unlike the duplicate look-ups, this reads any customer, dependents included, and leaves the
    // name untrimmed. An unknown code answers an empty text.
    LePrimeiraLinha(sdsConsultaLoc, QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = %1").arg(Cliente),
                    [&](TSQLDataSet *s) { nome = s->Fields()[0]->AsString(); });
    return nome;
}
