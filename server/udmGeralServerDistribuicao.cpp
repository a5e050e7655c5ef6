// Contact distribution of the general server module: a list of customers is
// shared out over salespeople (the customer's salesperson from a selection
// list or the last active handler, the others in turn) and one contact per
// customer is recorded through GravaContatoCampanha, dated, when the
// dealership uses daily quotas, on the first business day with room in the
// salesperson's quota. A refusal of GravaContatoCampanha ends the whole
// distribution; what was written before stays in the caller's transaction.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "platform/data/DBClient.h"
#include "platform/data/DialetoBanco.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/SessaoServidor.h"

#include <QHash>
#include <QRegularExpression>

#include <memory>

namespace {

// Without an application object, date expressions are built for Firebird.
TTipoBanco TipoBancoOuFirebird() { return Aplicacao ? Aplicacao->TipoBanco() : TTipoBanco::Firebird; }

// 120 days: the reach of the distribution's calendar and of the quota search.
constexpr int kDiasCalendario = 2880 / 24;

// The text is trimmed before parsing. On failure valor is 0 and false is returned, so " 12 "
// passes and "12a" does not.
bool Inteiro(const QString &texto, int &valor)
{
    bool ok = false;
    valor = texto.trimmed().toInt(&ok);
    return ok;
}

// The salespeople served in turn, one code a line. A line that is not a code
// stops the distribution before anything is written.
class TRodizio
{
public:
    // Lines may be split by any run of CR or LF. Blank lines are skipped, and any other line that
    // is not an integer throws at construction.
    explicit TRodizio(const QString &lista)
    {
        for (const QString &linha : lista.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
            if (linha.trimmed().isEmpty())
                continue;
            int vendedor = 0;
            if (!Inteiro(linha, vendedor))
                throw rtl::Exception(
                    QStringLiteral("Vendedor inválido na lista de distribuição: \"%1\".").arg(linha.trimmed()));
            m_vendedores << vendedor;
        }
    }
    // Throws only when a turn is actually needed. An empty list therefore passes as long as every
    // customer reaching it already has a salesperson.
    int Atual() const
    {
        if (m_vendedores.isEmpty())
            throw rtl::Exception(QStringLiteral("Nenhum vendedor informado na lista de distribuição dos contatos."));
        return m_vendedores.at(m_posicao);
    }
    // The customer's own salesperson, else the one whose turn it is.
    int Ou(int vendedor) const { return vendedor > 0 ? vendedor : Atual(); }
    // The position wraps around. With three salespeople it goes 0, 1, 2, 0.
    void Avanca()
    {
        if (!m_vendedores.isEmpty())
            m_posicao = (m_posicao + 1) % m_vendedores.size();
    }

private:
    // Salesperson codes in the order given, duplicates kept, so a code listed twice gets two turns
    // per round.
    QList<int> m_vendedores;
    // Index into m_vendedores of the salesperson whose turn it is.
    int m_posicao = 0;
};

// "empresa.revenda.departamento" items, quotes ignored; only numbers may
// reach the statement.
QString ListaDepartamentosValida(const QString &Lista)
{
    // Quotes are removed and the items split on commas. Each item must be three digit groups
    // joined by dots, then its spaces are dropped. Example: "'1. 2.30', 1.2.31" gives
    // "1.2.30,1.2.31". An empty list gives an empty string, and any other item throws.
    QString lista = Lista;
    lista.remove(QLatin1Char('\''));
    static const QRegularExpression item(QStringLiteral("^\\s*\\d+\\s*\\.\\s*\\d+\\s*\\.\\s*\\d+\\s*$"));
    QStringList itens;
    for (const QString &i : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!item.match(i).hasMatch())
            throw rtl::Exception(QStringLiteral("Lista de departamentos inválida: \"%1\".").arg(Lista));
        QString limpo = i;
        itens << limpo.remove(QLatin1Char(' '));
    }
    return itens.join(QLatin1Char(','));
}

// The returned dataset owns the unpacked data and is opened, ready for navigation.
std::unique_ptr<TClientDataSet> AbrePacote(const DataPacket &pacote)
{
    auto cds = std::make_unique<TClientDataSet>(nullptr);
    cds->SetData(pacote);
    cds->Open();
    return cds;
}

} // namespace

// Returns " - " plus the trimmed description for appending to a contact text, or an empty string
// when the revision type has no row.
QString TdmGeralServer::DescricaoRevisaoServico(int TipoRevisao)
{
    QString descricao;
    LePrimeiraLinha(sdsConsultaLoc1,
                    QStringLiteral("Select DES_REVISAO_SERVICO from OFI_REVISAO_SERVICO  where TIPO_REVISAO_SERVICO = %1").arg(TipoRevisao),
                    [&](TSQLDataSet *s) { descricao = QStringLiteral(" - ") + s->Fields()[0]->AsString().trimmed(); });
    return descricao;
}

// The selection list is read first: each "empresa.revenda.vendedor" item is looked up with the
// customer in VendedorCliente's current index, and the first linked one wins. Items that do not
// parse are skipped.
int TdmGeralServer::BuscaUltimoVendedorCliente(int Cliente, const QString &SelVendedores,
                                               bool EncaminharUltimo, TClientDataSet *VendedorCliente,
                                               int TipoEncaminhamento, int Prioridade,
                                               const QString &ListaDepartamentos)
{
    int vendedor = 0;
    QString selecao = SelVendedores;
    selecao.remove(QLatin1Char('\''));
    for (const QString &item : selecao.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList partes = item.split(QLatin1Char('.'));
        int empresa = 0, revenda = 0, codigo = 0;
        if (partes.size() < 3 || !Inteiro(partes[0], empresa) || !Inteiro(partes[1], revenda)
            || !Inteiro(partes[2], codigo))
            continue;  // not a salesperson key: no link can match it
        // FindKey needs the index on EMPRESA, REVENDA, VENDEDOR and CLIENTE that DistribuiContatos
        // sets. A null dataset skips the list entirely.
        if (VendedorCliente && VendedorCliente->FindKey({empresa, revenda, codigo, Cliente})) {
            vendedor = codigo;
            break;
        }
    }

    // The last handler is looked up when nothing was found, or always when Prioridade is 0. In
    // that case an active last handler replaces the list's choice.
    if (EncaminharUltimo && (vendedor == 0 || Prioridade == 0)) {
        QString sql = rtl::Preenche(QStringLiteral(
                                        "Select FVE.VENDEDOR, coalesce(FVE.ATIVO,'S') ATIVO   from CAC_CONTATO CCO, FAT_VENDEDOR FVE"
                                        " where CCO.EMPRESA = %1   and CCO.REVENDA = %2   and CCO.CLIENTE = %3"
                                        "   and FVE.EMPRESA = CCO.EMPRESA   and FVE.REVENDA = CCO.REVENDA"
                                        "   and FVE.USUARIO = CCO.USUARIO_ENCAMINHADO_ORIGINAL"),
                                    EmpresaSessao(), RevendaSessao(), Cliente);
        // Type 0 limits the search to function "O" and type 1 to "V". Any other type adds no
        // function filter.
        if (TipoEncaminhamento == 0)
            sql += QStringLiteral("   and FVE.FUNCAO = 'O'");
        else if (TipoEncaminhamento == 1)
            sql += QStringLiteral("   and FVE.FUNCAO = 'V'");
        // The department list is checked again here, so a malformed list throws instead of
        // reaching the statement.
        const QString departamentos = ListaDepartamentosValida(ListaDepartamentos);
        if (!departamentos.isEmpty())
            sql += QStringLiteral("   and ")
                   + MontaFiltroChaves({QStringLiteral("FVE.EMPRESA"), QStringLiteral("FVE.REVENDA"),
                                        QStringLiteral("FVE.DEPARTAMENTO")},
                                       departamentos);
        sql += QStringLiteral(" order by CCO.CONTATO desc");
        // Only the most recent contact is read. If its handler is inactive, the earlier result
        // stands and older contacts are not tried.
        LePrimeiraLinha(sdsConsultaLoc1, sql, [&](TSQLDataSet *s) {
            if (s->Fields()[1]->AsString().trimmed() == QLatin1String("S"))
                vendedor = s->Fields()[0]->AsInteger();
        });
    }
    return vendedor;
}

// Returns the earliest calendar day on or after DataInicial on which the salesperson's user has
// fewer contacts than the quota. Returns 0 with no quota, no calendar or no such day, and the
// caller then keeps its own date.
rtl::TDateTime TdmGeralServer::BuscaDataLivreVendedor(int Vendedor, TClientDataSet *Calendario,
                                                      rtl::TDateTime DataInicial)
{
    int usuario = 0, cota = 0;
    LePrimeiraLinha(sdsConsultaLoc1,
                    rtl::Preenche(QStringLiteral("select USUARIO, NRO_CONTATOS from FAT_VENDEDOR where EMPRESA = %1 and REVENDA = %2 and VENDEDOR = %3"),
                                  EmpresaSessao(), RevendaSessao(), Vendedor),
                    [&](TSQLDataSet *s) {
                        // Negative values are clamped to 0, so a negative quota counts as none.
                        usuario = std::max(0, s->Fields()[0]->AsInteger());
                        cota = std::max(0, s->Fields()[1]->AsInteger());
                    });
    if (cota < 1 || !Calendario)
        return 0;

    // Contacts per whole day of the salesperson's user over the calendar's
    // reach (any company, dealership and situation): a day without a row
    // holds none.
    const rtl::TDateTime inicio = rtl::DateOf(DataInicial);
    const QString dia = DiaDoMomentoSql(TipoBancoOuFirebird(), QStringLiteral("DTA_CONTATO"));
    // The window runs from midnight of the start day to 23:59:59 on the 120th day after it.
    const QString sql = rtl::Preenche(QStringLiteral("select %1 as PERIODO, count(CONTATO) as QTDE from CAC_CONTATO"
                                                     " where DTA_CONTATO between %2 and %3 and USUARIO_ENCAMINHADO = %4"
                                                     " group by %1 order by 1"),
                                      dia, DataHoraPSql(BancoSessao(), inicio),
                                      DataHoraPSql(BancoSessao(), inicio + kDiasCalendario + rtl::EncodeTime(23, 59, 59, 0)),
                                      usuario);
    // Keyed by the whole-day number of the date, the same key the calendar loop uses.
    QHash<int, int> porDia;
    {
        TConsultaAberta c(sdsConsultaLoc1, sql);
        for (; !sdsConsultaLoc1->Eof(); sdsConsultaLoc1->Next())
            porDia.insert(int(rtl::DateOf(sdsConsultaLoc1->Fields()[0]->AsDateTime())),
                          sdsConsultaLoc1->Fields()[1]->AsInteger());
    }
    // The calendar's unique index keeps it in date order, so the first day with room is the
    // earliest. Example: quota 5, with 5 contacts on the first business day and 3 on the next,
    // returns the next.
    for (Calendario->First(); !Calendario->Eof(); Calendario->Next()) {
        const rtl::TDateTime util = rtl::DateOf(Calendario->FieldByName(QStringLiteral("DTA_CALENDARIO"))->AsDateTime());
        if (util >= inicio && porDia.value(int(util), 0) < cota)
            return util;
    }
    return 0;
}

void TdmGeralServer::DistribuiContatos(
    const DataPacket &pClientes, const DataPacket &pcdsVenCliente, const DataPacket &pVeiculos,
    const QString &psLcOrigem, const QString &, const QString &pedtSelCampanha,
    const QString &plstVendedorCampanha, const QString &, const QString &pDestino,
    const QString &pedtSelVendedorCampanha, const QString &pedtDescricaoContatoGerado,
    int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato,
    int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha, bool pckbVerificarContatoAberto,
    bool pckbEncaminharUltimoUsuario, const QString &pDataInicialContato, int pTipoEncaminhamento,
    int pPrioridadeEncaminhamento, const QString &ListaDepartamentos, TDBXCallback *cbPfMensagem)
{
    // An empty date means the processing day. Any other text goes through LeDataContato.
    const rtl::TDateTime dataInicial = pDataInicialContato.trimmed().isEmpty()
                                           ? rtl::DateOf(Aplicacao->DataProcessamento())
                                           : LeDataContato(pDataInicialContato, "Data inicial do contato");
    // The rotation list and the department list are both validated here, so malformed input stops
    // the run before any contact is written.
    TRodizio rodizio(plstVendedorCampanha);
    ListaDepartamentosValida(ListaDepartamentos);  // refused before any contact is written
    const int empresaSessao = EmpresaSessao(), revendaSessao = RevendaSessao();

    // The business-day calendar is built only when daily quotas are on. Each customer's date
    // search reads it again.
    const bool usaCota = ParametroCRMLigado("UTILIZAR_NRO_CONTATOS");
    std::unique_ptr<TClientDataSet> calendario;
    if (usaCota) {
        calendario = std::make_unique<TClientDataSet>(nullptr);
        calendario->FieldDefs().Add(QStringLiteral("DTA_CALENDARIO"), ftDateTime);
        // The primary unique index keeps the days in order and free of duplicates.
        calendario->AddIndex(QStringLiteral("IDX_DATA"), QStringLiteral("DTA_CALENDARIO"), TIndexOptions(ixPrimary) | ixUnique);
        calendario->CreateDataSet();
        calendario->SetIndexName(QStringLiteral("IDX_DATA"));
        // Only days of type "N" are loaded, from the start day through 120 days later inclusive.
        TConsultaAberta c(sdsConsultaLoc1,
                          rtl::Preenche(QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO where EMPRESA = %1 and REVENDA = %2"
                                                       " and DTA_CALENDARIO between %3 and %4 and TIPO_DA_DATA = 'N' order by DTA_CALENDARIO"),
                                        empresaSessao, revendaSessao, DataPSql(BancoSessao(), dataInicial),
                                        DataPSql(BancoSessao(), dataInicial + kDiasCalendario)));
        for (; !sdsConsultaLoc1->Eof(); sdsConsultaLoc1->Next())
            calendario->AppendRecord({sdsConsultaLoc1->Fields()[0]->AsDateTime()});
    }

    auto clientes = AbrePacote(pClientes);
    auto vinculos = AbrePacote(pcdsVenCliente);
    // The index fields are in the order BuscaUltimoVendedorCliente passes to FindKey.
    vinculos->AddIndex(QStringLiteral("IDX_CHAVE"), QStringLiteral("EMPRESA;REVENDA;VENDEDOR;CLIENTE"));
    vinculos->SetIndexName(QStringLiteral("IDX_CHAVE"));
    auto veiculos = AbrePacote(pVeiculos);
    const bool revisao = psLcOrigem == QLatin1String("R");
    const bool campanha = !pedtSelCampanha.isEmpty();

    for (clientes->First(); !clientes->Eof(); clientes->Next()) {
        const int cliente = clientes->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
        int tipoRevisao = piLcTipoRevisaoServico;
        if (revisao)
            tipoRevisao = clientes->FieldByName(QStringLiteral("TIPO_REVISAO_SERVICO"))->AsInteger();

        // The pending contact and its company and dealership stay -1 unless found. The customer
        // row supplies them when the packet has a CONTATO column; otherwise the customer's first
        // vehicle in the vehicle packet does, when it carries a positive CONTATO_REPARO_PEND.
        QString chassi;
        int contatoPend = -1, empresaPend = -1, revendaPend = -1;
        if (clientes->FindField(QStringLiteral("CONTATO"))) {
            chassi = clientes->FieldByName(QStringLiteral("CHASSI"))->AsString().trimmed();
            contatoPend = clientes->FieldByName(QStringLiteral("CONTATO"))->AsInteger();
            empresaPend = clientes->FieldByName(QStringLiteral("EMPRESA_ORIGEM"))->AsInteger();
            revendaPend = clientes->FieldByName(QStringLiteral("REVENDA_ORIGEM"))->AsInteger();
        } else if (veiculos->Locate(QStringLiteral("CLIENTE"), cliente)) {
            chassi = veiculos->FieldByName(QStringLiteral("CHASSI"))->AsString().trimmed();
            TField *pend = veiculos->FindField(QStringLiteral("CONTATO_REPARO_PEND"));
            if (pend && pend->AsInteger() > 0) {
                contatoPend = pend->AsInteger();
                empresaPend = veiculos->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
                revendaPend = veiculos->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
            }
        }

        // For revisions, any contact with the same revision type and chassis counts. For other
        // origins, only an open contact with the same type, subtype, form and traffic origin
        // counts.
        if (pckbVerificarContatoAberto) {
            QString sql = rtl::Preenche(QStringLiteral("Select CONTATO from CAC_CONTATO where EMPRESA  = %1 and REVENDA = %2"
                                                       " and CLIENTE = %3 and ORIGEM = %4"),
                                        empresaSessao, revendaSessao, cliente, rtl::QuotedStr(psLcOrigem));
            if (revisao)
                sql += rtl::Preenche(QStringLiteral(" and TIPO_REVISAO_SERVICO = %1 and CHASSI = %2"), tipoRevisao, rtl::QuotedStr(chassi));
            else
                sql += rtl::Preenche(QStringLiteral(" and SITUACAO = 'A' and TIPO_CONTATO = %1 and SUB_TIPO_CONTATO = %2"
                                                    " and FORMA_CONTATO = %3 and ORIGEM_TRAFEGO = %4"),
                                     piLcTipoContato, piLcSubTipoContato, piLcFormaContato, piLcOrigemTrafego);
            if (!TConsultaAberta(sdsConsultaLoc1, sql).Vazia())
                continue;  // already has one: skipped without taking a turn
        }

        const int vendedor = BuscaUltimoVendedorCliente(cliente, pedtSelVendedorCampanha, pckbEncaminharUltimoUsuario,
                                                        vinculos.get(), pTipoEncaminhamento,
                                                        pPrioridadeEncaminhamento, ListaDepartamentos);
        // Without quotas, or with no free day found, the caller's date text is passed as given,
        // even when empty.
        QString dia = pDataInicialContato;
        if (usaCota) {
            // The date search uses the customer's salesperson, or the one whose turn it is, and
            // throws here if neither exists.
            const rtl::TDateTime livre = BuscaDataLivreVendedor(rodizio.Ou(vendedor), calendario.get(), dataInicial);
            if (livre > 0)
                dia = rtl::DateToStr(livre);
        }

        auto grava = [&](int empresa, int revenda, int campanhaContato, int vendedorContato,
                         const QString &descricao, const QString &origem) {
            GravaContatoCampanha(empresa, revenda, cliente, campanhaContato, vendedorContato, cbPfMensagem,
                                 descricao, origem, tipoRevisao, chassi, piLcTipoContato, piLcSubTipoContato,
                                 piLcAno, piLcMes, piLcFormaContato, piLcOrigemTrafego, 0, QString(), dia,
                                 contatoPend, empresaPend, revendaPend);
        };
        // Destination "A" writes to the rotation and "M" to the user's own salesperson; "T" writes
        // both contacts. The rotation advances after the first write even when the customer's own
        // salesperson received it. Example: with list 10, 20 and a first customer owned by 30, the
        // next unowned customer goes to 20.
        if (campanha) {
            if (pDestino == QLatin1String("A") || pDestino == QLatin1String("T")) {
                grava(empresaSessao, revendaSessao, pCampanha, rodizio.Ou(vendedor), QString(), QString());
                rodizio.Avanca();
            }
            if (pDestino == QLatin1String("M") || pDestino == QLatin1String("T"))
                grava(empresaSessao, revendaSessao, pCampanha, Aplicacao->VendedorUsuario(), QString(), QString());
        } else {
            QString descricao = pedtDescricaoContatoGerado;
            if (revisao)
                descricao += DescricaoRevisaoServico(tipoRevisao);
            int empresa = empresaSessao, revenda = revendaSessao;
            // A revision contact with no salesperson found is written in the customer's origin
            // company and dealership, when both are positive.
            if (revisao && tipoRevisao > 0 && vendedor == 0 && clientes->FindField(QStringLiteral("EMPRESA_ORIGEM"))) {
                const int e = clientes->FieldByName(QStringLiteral("EMPRESA_ORIGEM"))->AsInteger();
                const int r = clientes->FieldByName(QStringLiteral("REVENDA_ORIGEM"))->AsInteger();
                if (e > 0 && r > 0) {
                    empresa = e;
                    revenda = r;
                }
            }
            // The rotation advances after every contact written here, whether or not the turn was
            // used.
            grava(empresa, revenda, 0, rodizio.Ou(vendedor), descricao, psLcOrigem);
            rodizio.Avanca();
        }
    }
}
