// SMS rules of the CRM: whether a dealership, an event and a customer allow a
// text message, and the composition of the message from the dealership's
// letter templates. A message is stored as an open CRM contact (CAC_CONTATO,
// ORIGEM 'A') that waits in the outbox (sdsEnviaSMS) for whatever sends it;
// nothing here sends. Every statement runs in the caller's transaction.
#include "server/udmFuncoesGeraisServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"
#include "server/SessaoServidor.h"

#include <QStringList>

// One event letter: its caption, the CAC_PARAMETRO switch that allows it,
// the column holding its letter template and the placeholder of its value.
struct TEventoSMS
{
    char Letra;
    const char *Legenda;
    const char *Chave;
    const char *Carta;
    const char *Marcador;
};

namespace {

const TEventoSMS kEventos[] = {
    {'A', "Abertura de O.S.", "SMS_ABERTURA_OS", "SMS_ABERTURA_OS_CARTA", "<NRO OS>"},
    {'I', "Início de Serviço", "SMS_INICIO_OS", "SMS_INICIO_OS_CARTA", "<NRO OS>"},
    {'C', "Conclusão de O.S.", "SMS_CONCLUSAO_OS", "SMS_CONCLUSAO_OS_CARTA", "<NRO OS>"},
    {'P', "Recebimento de Peça Requisitada", "SMS_PECA_REQ", "SMS_PECA_REQ_CARTA", "<DES ITEM ESTOQUE>"},
    {'O', "Orçamento", "SMS_ORCAMENTO", "SMS_ORCAMENTO_CARTA", "<NRO ORCAMENTO>"},
    {'S', "Vencimento de Seguro", "SMS_SEGURO", "SMS_SEGURO_CARTA", "<DTA VEN SEGURO>"},
    {'R', "Revisão", "SMS_REVISAO", "SMS_REVISAO_CARTA", "<DES REVISAO>"},
    {'N', "Aniversário", "SMS_ANIVER", "SMS_ANIVER_CARTA", "<DTA ANIVERSARIO>"},
    {'E', "Recall", "SMS_RECALL", "SMS_RECALL_CARTA", "<DES RECALL>"},
    {'G', "Agendamento da Oficina", "SMS_AGENDA", "SMS_AGENDA_CARTA", "<DTA AGENDAMENTO>"},
    {'T', "Entrega do veículo(Pós Venda)", "SMS_ENTREGA_VEI", "SMS_ENTREGA_VEI_CARTA", ""},
    {'M', "Mala Direta", "", "", ""},
};

const TEventoSMS *EventoSMS(const QString &Evento)
{
    if (Evento.size() != 1)
        return nullptr;
    for (const TEventoSMS &e : kEventos)
        if (Evento.at(0) == QLatin1Char(e.Letra))
            return &e;
    return nullptr;
}

QString Legenda(const TEventoSMS *e)
{
    return e ? QString::fromUtf8(e->Legenda) : QString();
}

bool EventoDeOS(const QString &Evento)
{
    return Evento == QLatin1String("A") || Evento == QLatin1String("I")
           || Evento == QLatin1String("C");
}

bool MarcaSCA()
{
    return Aplicacao && Aplicacao->Marca() == QLatin1String("SCA");
}

// Sends kind#$#text and answers whether the user said yes.
bool Envia(TDBXCallback *cb, const char *tipo, const QString &texto)
{
    if (!cb)
        return false;
    const TJSONValue r =
        cb->Execute(TJSONValue((QLatin1String(tipo) + SeparadorMensagem + texto).toStdString()));
    return r.is_boolean() && r.get<bool>();
}

QString CondicaoParametro(int Empresa, int Revenda)
{
    return rtl::Preenche(QStringLiteral(" where EMPRESA = %1 and   REVENDA = %2"), Empresa, Revenda);
}

// The kind wording of the question of events A, I and C: the first kind
// present in this order; "C" (service contract) exists for SCA dealers only.
QString DescricaoTiposOS(const QString &TiposOS)
{
    const struct
    {
        char letra;
        const char *texto;
    } tipos[] = {{'E', "Externa"}, {'I', "Interna"}, {'G', "Garantia"}, {'R', "Revisão"}};
    for (const auto &t : tipos)
        if (TiposOS.contains(QLatin1Char(t.letra)))
            return QString::fromUtf8(t.texto);
    if (MarcaSCA() && TiposOS.contains(QLatin1Char('C')))
        return QStringLiteral("Contrato PMS");
    return QString();
}

} // namespace

QString TdmFuncoesGeraisServer::ComandoEnviaSMS()
{
    // The number parts come from the contact for both branches: a follow-up
    // goes to the mobile of the contact it belongs to.
    return QStringLiteral(
        "select C.EMPRESA, C.REVENDA, C.CONTATO, C.SMS, C.PAIS_CELULAR_SMS, C.DDD_CELULAR_SMS, C.CELULAR_SMS,"
        "       cast(C.PAIS_CELULAR_SMS as varchar(5)) || cast(C.DDD_CELULAR_SMS as varchar(5))"
        "       || cast(C.CELULAR_SMS as varchar(12)) as DESTINO_SMS,"
        "       C.STATUS_SMS, C.TIPO_SMS, F.NOME, C.DTA_CONTATO as DATA, 0 as PROVIDENCIA,"
        "       'C' as ORIGEM_SMS, 'Contato' as DES_ORIGEM_SMS"
        "  from CAC_CONTATO C left join FAT_CLIENTE F on F.CLIENTE = C.CLIENTE"
        " where C.EMPRESA = :Empresa and C.REVENDA = :Revenda and C.ORIGEM = 'A'"
        "   and C.STATUS_SMS is null and C.PAIS_CELULAR_SMS > 0 and C.DDD_CELULAR_SMS > 0"
        "   and C.CELULAR_SMS > 0"
        " union all "
        "select C.EMPRESA, C.REVENDA, C.CONTATO, P.SMS, C.PAIS_CELULAR_SMS, C.DDD_CELULAR_SMS, C.CELULAR_SMS,"
        "       cast(C.PAIS_CELULAR_SMS as varchar(5)) || cast(C.DDD_CELULAR_SMS as varchar(5))"
        "       || cast(C.CELULAR_SMS as varchar(12)) as DESTINO_SMS,"
        "       P.STATUS_SMS, C.TIPO_SMS, F.NOME, P.DTA_PROVIDENCIA as DATA, P.PROVIDENCIA,"
        "       'P' as ORIGEM_SMS, 'Providência' as DES_ORIGEM_SMS"
        "  from CAC_PROVIDENCIA P"
        "  join CAC_CONTATO C on C.EMPRESA = P.EMPRESA and C.REVENDA = P.REVENDA and C.CONTATO = P.CONTATO"
        "  left join FAT_CLIENTE F on F.CLIENTE = C.CLIENTE"
        " where C.EMPRESA = :Empresa and C.REVENDA = :Revenda and C.ORIGEM = 'A'"
        "   and P.STATUS_SMS is null and C.PAIS_CELULAR_SMS > 0 and C.DDD_CELULAR_SMS > 0"
        "   and C.CELULAR_SMS > 0");
}

// ---------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------
bool TdmFuncoesGeraisServer::UtilizaMensagemSMS(int Empresa, int Revenda)
{
    SetaConexao();
    TConsultaAberta c(sdsConsulta, QStringLiteral("select ENVIAR_MENSAGEM_SMS   from CAC_PARAMETRO ")
                                       + CondicaoParametro(Empresa, Revenda));
    return !c.Vazia() && c.Texto("ENVIAR_MENSAGEM_SMS") == QLatin1String("S");
}

bool TdmFuncoesGeraisServer::PermiteSMSTipoOS(const QString &TiposOS, TDataSet *Parametros)
{
    auto ligado = [Parametros](const char *coluna) {
        return Parametros->FieldByName(QLatin1String(coluna))->AsString().trimmed()
               == QLatin1String("S");
    };
    // The last kind present decides; a service contract follows the
    // warranty switch, and only for SCA dealers.
    bool permite = false;
    if (TiposOS.contains(QLatin1Char('I')))
        permite = ligado("SMS_OS_INTERNA");
    if (TiposOS.contains(QLatin1Char('E')))
        permite = ligado("SMS_OS_EXTERNA");
    if (TiposOS.contains(QLatin1Char('G')))
        permite = ligado("SMS_OS_GARANTIA");
    if (TiposOS.contains(QLatin1Char('R')))
        permite = ligado("SMS_OS_REVISAO");
    if (MarcaSCA() && TiposOS.contains(QLatin1Char('C')))
        permite = ligado("SMS_OS_GARANTIA");
    return permite;
}

bool TdmFuncoesGeraisServer::PermiteSMSEvento(int Empresa, int Revenda, const QString &Evento,
                                              const QString &TiposOS)
{
    SetaConexao();
    const TEventoSMS *e = EventoSMS(Evento);
    if (!e || !*e->Chave)
        return false;
    TConsultaAberta c(sdsConsulta,
                      QStringLiteral("select * from CAC_PARAMETRO ") + CondicaoParametro(Empresa, Revenda));
    if (c.Vazia() || c.Texto(e->Chave) != QLatin1String("S"))
        return false;
    return !EventoDeOS(Evento) || PermiteSMSTipoOS(TiposOS, sdsConsulta);
}

bool TdmFuncoesGeraisServer::ClienteAceitaSMS(int Cliente, int &PaisCelular, int &DDDCelular,
                                              int &Celular)
{
    if (!UtilizaMensagemSMS(EmpresaSessao(), RevendaSessao()))
        return false;
    TConsultaAberta c(sdsConsulta,
                      QStringLiteral("select ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR   from FAT_CLIENTE  where CLIENTE = ")
                          + QString::number(Cliente));
    if (c.Vazia() || c.Texto("ACEITA_SMS") != QLatin1String("S"))
        return false;
    PaisCelular = c.Campo("PAIS_CELULAR")->AsInteger();
    DDDCelular = c.Campo("DDD_CELULAR")->AsInteger();
    Celular = c.Campo("CELULAR")->AsInteger();
    return true;
}

QString TdmFuncoesGeraisServer::PrimeiraPalavra(const QString &Texto)
{
    const QString t = Texto.trimmed();
    const int branco = t.indexOf(QLatin1Char(' '));
    return branco < 0 ? t : t.left(branco).trimmed();
}

// ---------------------------------------------------------------------------
// Composition
// ---------------------------------------------------------------------------
void TdmFuncoesGeraisServer::EmpresaDoContato(int Contato, int Cliente, int &Empresa, int &Revenda)
{
    if (Contato <= 0)
        return;
    const QString proprio = rtl::Preenche(QStringLiteral(
                      "select CONTATO from CAC_CONTATO where EMPRESA = %1 and REVENDA = %2 and CONTATO = %3 and CLIENTE = %4"),
                                          Empresa, Revenda, Contato, Cliente);
    if (!TConsultaAberta(sdsConsulta, proprio).Vazia())
        return;
    // A contact of the customer opened in another company or dealership:
    // the message belongs there, with that dealership's parameters.
    LePrimeiraLinha(sdsConsulta,
                    rtl::Preenche(QStringLiteral("select EMPRESA, REVENDA from CAC_CONTATO where CONTATO = %1 and CLIENTE = %2"
                                                 " order by DTA_CONTATO desc"),
                                  Contato, Cliente),
                    [&](TSQLDataSet *s) {
                        Empresa = s->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
                        Revenda = s->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
                    });
}

QString TdmFuncoesGeraisServer::NomeCliente(int Cliente)
{
    QString nome;
    LePrimeiraLinha(sdsConsulta,
                    QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = ") + QString::number(Cliente),
                    [&](TSQLDataSet *s) { nome = s->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(); });
    return nome;
}

void TdmFuncoesGeraisServer::SubstituiMarcadores(TDadosMensagemSMS &d, QString &Texto)
{
    auto troca = [&Texto](const char *marcador, const QString &valor) {
        Texto.replace(QLatin1String(marcador), valor);
    };
    if (d.Evento == QLatin1String("T")) {
        // The delivery names its proposal, and the proposal its vehicle
        // (VEI_PROPOSTA.VEICULO). No column of VEI_AGENDA_ENTREGA known to
        // hold the delivering user: the consultant's name stays empty, as the
        // customer's does when the customer is not found.
        QString modelo;
        LePrimeiraLinha(sdsConsulta,
                        rtl::Preenche(QStringLiteral("select M.DES_MODELO from VEI_AGENDA_ENTREGA A"
                                                     " left join VEI_PROPOSTA P on P.EMPRESA = A.EMPRESA"
                                                     " and P.REVENDA = A.REVENDA and P.PROPOSTA = A.PROPOSTA"
                                                     " left join VEI_VEICULO V on V.EMPRESA = P.EMPRESA and V.VEICULO = P.VEICULO"
                                                     " left join VEI_MODELO M on M.MODELO = V.MODELO"
                                                     " where A.EMPRESA = %1 and A.REVENDA = %2 and A.PROPOSTA = %3"),
                                      d.EmpresaProposta, d.RevendaProposta, d.Proposta),
                        [&](TSQLDataSet *s) {
                            modelo = PrimeiraPalavra(s->FieldByName(QStringLiteral("DES_MODELO"))->AsString());
                        });
        if (Texto.contains(QLatin1String("<NOME CONSULTOR>")))
            GravaLog(PastaLog() + QStringLiteral("/Log.txt"), QStringLiteral("GeraMensagemSMS: "),
                     QStringLiteral("entrega da proposta ") + QString::number(d.Proposta) +
                         QStringLiteral(": <NOME CONSULTOR> fica vazio, VEI_AGENDA_ENTREGA não tem coluna"
                                        " conhecida do usuário que entrega o veículo."));
        troca("<MODELO>", modelo);
        troca("<NOME CONSULTOR>", QString());
        troca("<NOME CLIENTE>", PrimeiraPalavra(NomeCliente(d.Cliente)));
    }

    QString chassi;
    LePrimeiraLinha(sdsConsulta,
                    rtl::Preenche(QStringLiteral("select V.NOME, A.CHASSI from OFI_ATENDIMENTO A"
                                                 " left join FAT_VENDEDOR V on V.EMPRESA = A.EMPRESA and V.REVENDA = A.REVENDA"
                                                 " and V.VENDEDOR = A.VENDEDOR_AGENDADO"
                                                 " where A.EMPRESA = %1 and A.REVENDA = %2 and A.CONTATO = %3"),
                                  d.Empresa, d.Revenda, d.Contato),
                    [&](TSQLDataSet *s) {
                        chassi = s->FieldByName(QStringLiteral("CHASSI"))->AsString().trimmed();
                        TField *nome = s->FieldByName(QStringLiteral("NOME"));
                        if (d.Evento == QLatin1String("G") && !nome->IsNull())
                            troca("<NOME CONSULTOR>", PrimeiraPalavra(nome->AsString()));
                    });

    if (Texto.contains(QLatin1String("<NOME CLIENTE>"))
        || Texto.contains(QLatin1String("<PRIMEIRO NOME CLIENTE>"))) {
        const QString nome = NomeCliente(d.Cliente);
        troca("<NOME CLIENTE>", nome);
        troca("<PRIMEIRO NOME CLIENTE>", PrimeiraPalavra(nome));
        QString modelo;
        QString sql = rtl::Preenche(QStringLiteral(
                                        "select M.DES_MODELO from OFI_FICHA_SEGUIMENTO S"
                                        " join OFI_FICHA_PROPRIETARIO P on P.CHASSI = S.CHASSI"
                                        " join VEI_MODELO M on M.MODELO = S.MODELO"
                                        " where P.REVENDA = %1 and P.EMPRESA = %2 and P.CLIENTE = %3"
                                        " and P.PROPRIETARIO_ATUAL = 'S'"),
                                    d.Revenda, d.Empresa, d.Cliente);
        if (!chassi.isEmpty())
            sql += QStringLiteral(" and P.CHASSI = ") + rtl::QuotedStr(chassi);
        LePrimeiraLinha(sdsConsulta, sql, [&](TSQLDataSet *s) {
            modelo = PrimeiraPalavra(s->FieldByName(QStringLiteral("DES_MODELO"))->AsString());
        });
        troca("<MODELO>", modelo);
    }
    if (d.Definicao && *d.Definicao->Marcador)
        troca(d.Definicao->Marcador, d.Valor);
}

bool TdmFuncoesGeraisServer::GeraMensagemSMS(int Cliente, int PaisCelular, int DDDCelular,
                                             int Celular, const QString &TipoSMS,
                                             const QString &Valor, bool Confirmar,
                                             TDBXCallback *cbPfMensagem, const QString &TiposOS,
                                             int NroOS, int Contato, int EmpresaProposta,
                                             int RevendaProposta, int Proposta,
                                             int TipoRevisaoServico, const QString &Chassi,
                                             const QString &CampanhaRecall)
{
    SetaConexao();
    TDadosMensagemSMS d;
    d.Evento = TipoSMS;
    d.Definicao = EventoSMS(TipoSMS);
    d.Valor = Valor;
    d.Cliente = Cliente;
    d.Contato = Contato;
    d.EmpresaProposta = EmpresaProposta;
    d.RevendaProposta = RevendaProposta;
    d.Proposta = Proposta;
    d.Empresa = EmpresaSessao();
    d.Revenda = RevendaSessao();
    const QString legenda = Legenda(d.Definicao);
    QString tipos = TiposOS;
    if (TipoSMS == QLatin1String("C"))
        tipos.remove(QLatin1Char('\''));
    const QString descricaoTipos = DescricaoTiposOS(tipos);

    EmpresaDoContato(Contato, Cliente, d.Empresa, d.Revenda);

    if (TipoSMS == QLatin1String("C")) {
        // One conclusion message per work order.
        const QString sql = rtl::Preenche(QStringLiteral(
                          "select CONTATO from CAC_CONTATO where ORIGEM = 'A' and EMPRESA = %1 and REVENDA = %2"
                          " and NRO_OS = %3 and TIPO_SMS = 'C'"),
                                          d.Empresa, d.Revenda, NroOS);
        if (!TConsultaAberta(sdsConsulta, sql).Vazia())
            return false;
    }

    TParametrosSMS p;
    {
        TConsultaAberta c(sdsConsulta, QStringLiteral("select * from CAC_PARAMETRO ")
                                           + CondicaoParametro(d.Empresa, d.Revenda));
        const bool semCarta = d.Definicao && *d.Definicao->Carta && !c.Vazia()
                              && c.Campo(d.Definicao->Carta)->IsNull();
        if (c.Vazia() || semCarta) {
            Envia(cbPfMensagem, "mtWarning",
                  QStringLiteral("Parâmetros não informados para o tipo de mensagem SMS selecionado [%1] (Parâmetros Relacora).")
                      .arg(legenda));
            return false;
        }
        if (d.Definicao && *d.Definicao->Carta)
            p.Carta = c.Campo(d.Definicao->Carta)->AsInteger();
        p.TipoContato = c.Campo("TIPO_CONTATO_SMS")->AsInteger();
        p.SubTipoContato = c.Campo("SUB_TIPO_CONTATO_SMS")->AsInteger();
        p.FormaContato = c.Campo("FORMA_CONTATO_SMS")->AsInteger();
        p.OrigemTrafego = c.Campo("ORIGEM_TRAFEGO_SMS")->AsInteger();
        p.AgendaTempo = c.Campo("SMS_AGENDA_TEMPO")->AsInteger();
        p.EntregaHora = c.Campo("SMS_ENTREGA_HORA")->IsNull() ? 0 : c.Campo("SMS_ENTREGA_HORA")->AsDateTime();
        if (PaisCelular == 0)
            PaisCelular = c.Campo("PAIS_CELULAR_PADRAO")->AsInteger();
    }

    // The appointment of event G must be a date and time before anything is
    // written: its reminder is computed from it.
    rtl::TDateTime agendamento = 0;
    if (TipoSMS == QLatin1String("G") && !rtl::TryStrToDateTime(Valor.trimmed(), agendamento))
        throw rtl::EConvertError(
            QStringLiteral("Data de agendamento inválida para a mensagem SMS: \"%1\".").arg(Valor));

    QString mensagem;
    if (TipoSMS == QLatin1String("M")) {
        mensagem = Valor;
    } else {
        LePrimeiraLinha(sdsConsulta,
                        rtl::Preenche(QStringLiteral("select TEXTO  from CAC_TEXTO_CARTA where EMPRESA = %1   and TEXTO_CARTA = %2"),
                                      d.Empresa, p.Carta),
                        [&](TSQLDataSet *s) { mensagem = s->FieldByName(QStringLiteral("TEXTO"))->AsString(); });
        if (mensagem.trimmed().isEmpty()) {
            Envia(cbPfMensagem, "mtWarning",
                  QStringLiteral("Carta não cadastrada para o tipo de mensagem SMS selecionado [%1].").arg(legenda));
            return false;
        }
        SubstituiMarcadores(d, mensagem);
    }

    if (Confirmar) {
        QString pergunta;
        if (EventoDeOS(TipoSMS))
            pergunta = QStringLiteral("Enviar mensagem SMS [%1] ao cliente?")
                           .arg(descricaoTipos.isEmpty() ? legenda : legenda + QStringLiteral(" - ") + descricaoTipos);
        else if (TipoSMS == QLatin1String("G"))
            pergunta = QStringLiteral("Enviar mensagem SMS [%1] ao cliente?").arg(legenda);
        else
            pergunta = QStringLiteral("Confirma geração da mensagem SMS?");
        if (!Envia(cbPfMensagem, "mtConfirmation", pergunta))
            return false;
    }

    rtl::TDateTime envio = Aplicacao->DataHora(false, true);
    if (TipoSMS == QLatin1String("T"))
        envio = rtl::DateOf(envio + 1) + rtl::TimeOf(p.EntregaHora);

    bool gravou = GravaContatoSMS(mensagem, TipoSMS, envio, p.TipoContato, p.SubTipoContato,
                                  p.FormaContato, p.OrigemTrafego, PaisCelular, DDDCelular, Celular,
                                  Cliente, NroOS, cbPfMensagem, Contato, TipoRevisaoServico, Chassi,
                                  CampanhaRecall);

    if (TipoSMS == QLatin1String("G") && p.AgendaTempo > 0) {
        const rtl::TDateTime lembrete = rtl::IncHour(agendamento, -qint64(p.AgendaTempo));
        if (lembrete > envio)
            gravou = GravaContatoSMS(QStringLiteral("Lembrete: ") + mensagem, TipoSMS, lembrete,
                                     p.TipoContato, p.SubTipoContato, p.FormaContato,
                                     p.OrigemTrafego, PaisCelular, DDDCelular, Celular, Cliente,
                                     NroOS, cbPfMensagem, Contato, TipoRevisaoServico, Chassi,
                                     CampanhaRecall);
    }
    return gravou;
}

// ---------------------------------------------------------------------------
// The contact row
// ---------------------------------------------------------------------------
bool TdmFuncoesGeraisServer::GravaContatoSMS(const QString &Mensagem, const QString &TipoSMS,
                                             rtl::TDateTime DataHoraContato, int TipoContato,
                                             int SubTipoContato, int FormaContato,
                                             int OrigemTrafego, int PaisCelular, int DDDCelular,
                                             int Celular, int Cliente, int NroOS,
                                             TDBXCallback *cbPfMensagem, int Contato,
                                             int TipoRevisaoServico, const QString &Chassi,
                                             const QString &CampanhaRecall)
{
    int empresa = EmpresaSessao();
    int revenda = RevendaSessao();
    EmpresaDoContato(Contato, Cliente, empresa, revenda);

    int departamento = 0;
    const bool achou = LePrimeiraLinha(
        sdsConsulta,
        rtl::Preenche(QStringLiteral("select DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = %1 and REVENDA = %2 and USUARIO = %3"),
                      empresa, revenda, UsuarioSessao()),
        [&](TSQLDataSet *s) { departamento = s->FieldByName(QStringLiteral("DEPARTAMENTO"))->AsInteger(); });
    if (!achou && Contato > 0)
        LePrimeiraLinha(sdsConsulta,
                        rtl::Preenche(QStringLiteral("select DEPARTAMENTO from CAC_CONTATO where EMPRESA = %1 and REVENDA = %2 and CONTATO = %3"),
                                      empresa, revenda, Contato),
                        [&](TSQLDataSet *s) { departamento = s->FieldByName(QStringLiteral("DEPARTAMENTO"))->AsInteger(); });

    // Drawn on the shared connection, so the number belongs to the caller's
    // open transaction and goes back with it on a rollback.
    TSQLConnection *conexao = Conexao();
    DLL_AtualizaTAplicacaoGeral01(ContextoTavira(), conexao, 0);
    const int numero = DLL_BuscaProximoNumeroTran(conexao, empresa, revenda, QStringLiteral("CAC_CONTATO"),
                                                  QStringLiteral("CONTATO"), 1, BancoSessao(),
                                                  Aplicacao ? Aplicacao->VersaoSQLServer() : 0, 0);

    const QString usuario = QString::number(UsuarioSessao());
    QString colunas = QStringLiteral(
        "insert into CAC_CONTATO (EMPRESA,REVENDA,CONTATO,DTA_CONTATO,       SITUACAO,DES_CONTATO,ATIVO_PASSIVO,DEPARTAMENTO, NRO_OS,       TIPO_CONTATO,SUB_TIPO_CONTATO,USUARIO_ABRIU,       USUARIO_ENCAMINHADO_ORIGINAL,USUARIO_ENCAMINHADO,       CLIENTE,FORMA_CONTATO,ORIGEM_TRAFEGO,ORIGEM,FORMA_CADASTRO,       PAIS_CELULAR_SMS, DDD_CELULAR_SMS, CELULAR_SMS, TIPO_SMS ");
    QStringList valores = {
        QString::number(empresa), QString::number(revenda), QString::number(numero),
        DataHoraPSql(BancoSessao(), DataHoraContato), QStringLiteral("'A'"), rtl::QuotedStr(Mensagem),
        QStringLiteral("'P'"), QString::number(departamento),
        NroOS == 0 ? QStringLiteral("null") : QString::number(NroOS),
        QString::number(TipoContato), QString::number(SubTipoContato), usuario, usuario, usuario,
        QString::number(Cliente), QString::number(FormaContato), QString::number(OrigemTrafego),
        QStringLiteral("'A'"), QStringLiteral("'A'"), QString::number(PaisCelular),
        QString::number(DDDCelular), QString::number(Celular), rtl::QuotedStr(TipoSMS)};
    if (TipoRevisaoServico > 0) {
        colunas += QStringLiteral(",TIPO_REVISAO_SERVICO");
        valores << QString::number(TipoRevisaoServico);
    }
    if (!Chassi.isEmpty()) {
        colunas += QStringLiteral(",CHASSI");
        valores << rtl::QuotedStr(Chassi);
    }
    if (!CampanhaRecall.isEmpty()) {
        colunas += QStringLiteral(",CAMPANHA_RECALL");
        valores << rtl::QuotedStr(CampanhaRecall);
    }
    if (Contato > 0) {
        colunas += QStringLiteral(",CONTATO_ORIGEM_SMS");
        valores << QString::number(Contato);
    }
    const QString sql = colunas + QStringLiteral(") values (") + valores.join(QLatin1Char(',')) + QStringLiteral(")");
    try {
        sdsDML->Close();
        sdsDML->SetSQLConnection(conexao);
        sdsDML->SetCommandText(sql);
        sdsDML->ExecSQL(true);
        return true;
    } catch (const std::exception &e) {
        Envia(cbPfMensagem, "mtError",
              QStringLiteral("Erro ao gravar o contato de SMS\r\nErro ocorrido: \r\n") + MensagemExcecao(e));
        return false;
    }
}
