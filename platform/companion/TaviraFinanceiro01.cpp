/*
 * Exposes the finance library's entry points as DLL_ functions, each of which resolves, at call
 * time, either an installed implementation or one static default. The default keeps the
 * connection, clock, user and message sender handed to AtualizaTAplicacaoFinanceiro01, and falls
 * back on them when an operation gets no connection, so that call must come first for such
 * operations. LancaCaixaBancos checks the catalogue with FaltaNoBanco before its single insert.
 * Both advance creators turn their input into a TAdiantamento and pass it to GravaAdiantamento,
 * which numbers and inserts the FIN_TITULO row inside one transaction; database errors come back
 * as false plus a message.
 */
#include "platform/companion/TaviraFinanceiro01.h"

#include "platform/companion/ComandosBiblioteca.h"
#include "platform/companion/TabelasBiblioteca.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/rtl/Conversions.h"

#include <QDate>
#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

namespace {

using biblioteca::Executa;
using biblioteca::Nulo;
using biblioteca::NumaTransacao;

// Null means no implementation is installed and TaviraFinanceiro01 answers the static default.
ITaviraFinanceiro01 *gInstaladaFinanceiro01 = nullptr;

const QString kValorInvalido = QStringLiteral("Valor do adiantamento inválido.");
const QString kPagamentoNaoEncontrado = QStringLiteral("Pagamento não encontrado.");

// A code below 1 means "none" and is written as the typed null from Nulo: Banco 0 or -3 leaves
// BANCO null, while Banco 5 writes 5.
QVariant CodigoOuNulo(int Codigo)
{
    return Codigo >= 1 ? QVariant(Codigo) : Nulo(QMetaType::Int);
}

// Blank or whitespace-only text becomes a typed null. Other text is written trimmed, so "  L12 "
// is stored as "L12".
QVariant TextoOuNulo(const QString &Texto)
{
    const QString t = Texto.trimmed();
    return t.isEmpty() ? Nulo(QMetaType::QString) : QVariant(t);
}

// The day of a date text: empty or "0" is `Padrao`; anything else must be a
// date (with or without a time).
bool LeDia(const QString &Texto, rtl::TDateTime Padrao, rtl::TDateTime &Dia)
{
    const QString t = Texto.trimmed();
    if (t.isEmpty() || t == QLatin1String("0")) {
        // DateOf drops the time part, so the processing date's clock time never reaches the four
        // date columns.
        Dia = rtl::DateOf(Padrao);
        return true;
    }
    rtl::TDateTime lido = 0;
    if (!rtl::TryStrToDateTime(t, lido))
        return false;
    Dia = rtl::DateOf(lido);
    return true;
}

} // namespace

bool TTaviraFinanceiro01Padrao::InicializaFinanceiro01(const QString &, int IDSessao)
{
    // The database version is ignored and the call cannot fail. The set only feeds SessaoAtiva,
    // and no operation checks it before working.
    sPvSessoes.insert(IDSessao);
    return true;
}

void TTaviraFinanceiro01Padrao::VersaoFinanceiro01(QString &Versao)
{
    Versao = QStringLiteral("1.0.0.0");
}

void TTaviraFinanceiro01Padrao::FinalizaFinanceiro01(int IDSessao)
{
    sPvSessoes.remove(IDSessao);
}

void TTaviraFinanceiro01Padrao::AtualizaTAplicacaoFinanceiro01(const TContextoTavira &Aplicacao,
                                                               TSQLConnection *Conexao, int)
{
    // FConexao is a QPointer, so if the connection object is destroyed it reads as null and
    // ConexaoDe raises instead of using a dangling pointer.
    FConexao = Conexao;
    FDataHora = Aplicacao.DataHora;
    FUsuario = Aplicacao.Usuario;
    FEnviaMensagem = Aplicacao.EnviaMensagem;
}

// An explicit connection always wins over the stored one. The error is raised only when both are
// missing.
TSQLConnection &TTaviraFinanceiro01Padrao::ConexaoDe(TSQLConnection *Conexao) const
{
    if (Conexao)
        return *Conexao;
    if (!FConexao)
        throw EDatabaseError(QStringLiteral("TaviraFinanceiro01: nenhuma conexão foi informada."));
    return *FConexao;
}

rtl::TDateTime TTaviraFinanceiro01Padrao::DataProcessamento() const
{
    // Without a context clock, the local date from rtl::Date() is used.
    return FDataHora ? FDataHora(false, false) : rtl::Date();
}

bool TTaviraFinanceiro01Padrao::LancaCaixaBancos(
    TSQLConnection *Conexao, int Empresa, int Revenda, int RevendaTitulo, int Operacao,
    int OperacaoPagamento, int NrPagamento, const QString &BancoDados,
    const QString &TipoIntegracao, const QString &DataLancamento, TDBXCallback *cbPfMensagem,
    int pUsuario, double pTitulo, const QString &pDuplicata, const QString &pTipo, int)
{
    TSQLConnection &con = ConexaoDe(Conexao);
    // Propria is true and all thirteen columns of the insert are listed, so the catalogue check
    // covers every column the statement names.
    const biblioteca::TTabelaExigida exigida{
        QStringLiteral("FIN_LANCA_CAIXA_BANCOS"),
        true,
        {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("REVENDA_TITULO"),
         QStringLiteral("OPERACAO"), QStringLiteral("OPERACAO_PAGAMENTO"), QStringLiteral("NRO_PAGAMENTO"),
         QStringLiteral("BANCO_DADOS"), QStringLiteral("TIPO_INTEGRACAO"), QStringLiteral("DATA_LANCAMENTO"),
         QStringLiteral("USUARIO"), QStringLiteral("TITULO"), QStringLiteral("DUPLICATA"), QStringLiteral("TIPO")},
        {}};
    try {
        // FaltaNoBanco itself raises EDatabaseError when the catalogue cannot be read; that lands
        // in the catch below, which logs and answers false without sending any message.
        const QString falta = biblioteca::FaltaNoBanco(con, exigida);
        if (!falta.isEmpty()) {
            const QString texto = QStringLiteral("Lançamento de caixa e bancos indisponível: ") + falta +
                                  QStringLiteral(". Lançamento não gerado.");
            // The warning is logged on every refusal, even when the callback message below is
            // suppressed as a repeat within the transaction.
            qWarning().noquote() << QStringLiteral("TaviraFinanceiro01: LancaCaixaBancos: ") + texto;
            // The user sees the refusal only when the context supplied a sender, the caller
            // supplied a callback, and this is the first refusal with this text in the
            // transaction.
            if (FEnviaMensagem && cbPfMensagem && biblioteca::PrimeiraRecusaNaTransacao(con, texto))
                FEnviaMensagem(cbPfMensagem, QStringLiteral("mtError#$#") + texto);
            return false;
        }
        // DataLancamento is stored as the text given. pTitulo arrives as a double and is truncated
        // toward zero by the qint64 conversion, so 1234.0 is stored as 1234 and 12.7 as 12.
        Executa(con,
                QStringLiteral("insert into FIN_LANCA_CAIXA_BANCOS (EMPRESA, REVENDA,"
                               " REVENDA_TITULO, OPERACAO, OPERACAO_PAGAMENTO, NRO_PAGAMENTO,"
                               " BANCO_DADOS, TIPO_INTEGRACAO, DATA_LANCAMENTO, USUARIO, TITULO,"
                               " DUPLICATA, TIPO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {Empresa, Revenda, RevendaTitulo, Operacao, OperacaoPagamento, NrPagamento,
                 BancoDados, TipoIntegracao, DataLancamento, pUsuario, qint64(pTitulo),
                 pDuplicata, pTipo});
    } catch (const EDatabaseError &e) {
        // A failed insert or catalogue read is only logged; the callback gets nothing, unlike the
        // missing-table case.
        qWarning().noquote() << QStringLiteral("TaviraFinanceiro01: LancaCaixaBancos: ")
                                    + e.Message();
        return false;
    }
    return true;
}

int TTaviraFinanceiro01Padrao::GravaAdiantamento(TSQLConnection &Conexao, const TAdiantamento &d)
{
    int titulo = 0;
    // The max read and the insert run in the same transaction, so the number chosen and the row
    // carrying it are written together or not at all.
    NumaTransacao(Conexao, [&] {
        biblioteca::TConsulta q = Executa(Conexao,
                              QStringLiteral("select max(TITULO) from FIN_TITULO"
                                             " where EMPRESA = ? and REVENDA = ? and CLIENTE = ?"
                                             " and TIPO = 'AD'"),
                              {d.Empresa, d.Revenda, d.Cliente});
        // A null max means the client has no 'AD' title in this company and dealership, which
        // gives 1. A max of 41 gives 42.
        titulo = (q.next() && !q.value(0).isNull()) ? int(q.value(0).toLongLong()) + 1 : 1;
        // One day serves as issue, accounting, due and last-change date.
        const QDate dia = rtl::DateTimeToQDate(d.Data);
        Executa(Conexao,
                QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA,"
                               " CLIENTE, TIPO, TIPO_COBRANCA, AUTORIZACAO, STATUS, OPERACAO,"
                               " BANCO, USUARIO, ORIGEM, DEPARTAMENTO, HISTORICO,"
                               " NUMERO_LOTE_CARTAO, DTA_EMISSAO, DTA_CONTABIL, DTA_VENCIMENTO,"
                               " DTA_ULTIMA_ALTERACAO, PAGAR_RECEBER, VAL_TITULO)"
                               " values (?, ?, ?, '00', ?, 'AD', 'C', 'S', 'EM', ?, ?, ?, ?, ?,"
                               " ?, ?, ?, ?, ?, ?, 'P', ?)"),
                {d.Empresa, d.Revenda, titulo, d.Cliente, d.Operacao, CodigoOuNulo(d.Banco),
                 d.Usuario, CodigoOuNulo(d.Origem), CodigoOuNulo(d.Departamento),
                 TextoOuNulo(d.Historico.left(kTamanhoHistoricoTitulo)), TextoOuNulo(d.NroLote),
                 dia, dia, dia, dia, d.Valor});
    });
    // The method only returns after the transaction body finishes. If a statement raises, the
    // exception leaves here and no number comes back.
    return titulo;
}

bool TTaviraFinanceiro01Padrao::CriaAdiantamentoTEF(
    TSQLConnection *cPfConexao, int iPfEmpresa, int iPfRevenda, int iPfOperacao, int iPfCliente,
    int iPfBanco, int iPfUsuario, const QString &sPfNroLote, int, int iPfOrigem,
    int iPfDepartamento, double dPfValor, const QString &, const QString &sPfHistorico,
    const QString &tPfDataOperacao, int &iPfTitulo, QString &vMensagemErro, TDBXCallback *, int,
    int, bool, int, int, int, double)
{
    TSQLConnection &con = ConexaoDe(cPfConexao);
    // vMensagemErro is cleared up front, so it is empty on every true answer.
    vMensagemErro.clear();
    // The negated comparison also rejects NaN, since NaN > 0 is false; 0 and -5 are rejected too.
    if (!(dPfValor > 0)) {
        vMensagemErro = kValorInvalido;
        return false;
    }
    TAdiantamento d;
    // The date is checked before anything is written. An empty text or "0" takes the context's
    // processing date.
    if (!LeDia(tPfDataOperacao, DataProcessamento(), d.Data)) {
        vMensagemErro = QStringLiteral("Data da operação inválida: ") + tPfDataOperacao;
        return false;
    }
    d.Empresa = iPfEmpresa;
    d.Revenda = iPfRevenda;
    d.Operacao = iPfOperacao;
    d.Cliente = iPfCliente;
    d.Banco = iPfBanco;
    d.Usuario = iPfUsuario;
    d.Origem = iPfOrigem;
    d.Departamento = iPfDepartamento;
    d.Valor = dPfValor;
    d.Historico = sPfHistorico;
    d.NroLote = sPfNroLote;
    try {
        // On a database error iPfTitulo is left untouched and the engine's text becomes the
        // message.
        iPfTitulo = GravaAdiantamento(con, d);
    } catch (const EDatabaseError &e) {
        vMensagemErro = e.Message();
        return false;
    }
    return true;
}

bool TTaviraFinanceiro01Padrao::CriaAdiantamentoTitulo(
    TSQLConnection *pConexao, int pEmpresa, int pRevenda, int pOperacaoPagto, int pNroPagamento,
    const QString &, const QString &pHistorico, const QString &pTipo, int &vTitulo,
    QString &vDuplicata, QString &vMensagemErro, TDBXCallback *, int)
{
    TSQLConnection &con = ConexaoDe(pConexao);
    vMensagemErro.clear();
    TAdiantamento d;
    try {
        const QString tipo = pTipo.trimmed();
        QString sql = QStringLiteral("select CLIENTE, VAL_PAGAMENTO from FIN_TITULO_PAGAMENTO"
                                     " where EMPRESA = ? and REVENDA = ? and OPERACAO = ?"
                                     " and NRO_PAGAMENTO = ?");
        QVariantList valores{pEmpresa, pRevenda, pOperacaoPagto, pNroPagamento};
        // A blank pTipo adds no filter, so a payment of any TIPO matches.
        if (!tipo.isEmpty()) {
            sql += QStringLiteral(" and TIPO = ?");
            valores << tipo;
        }
        // Only the first row is read, so this ordering decides which payment wins when several
        // share the operation and number.
        sql += QStringLiteral(" order by TITULO, DUPLICATA, CLIENTE, TIPO");
        biblioteca::TConsulta q = Executa(con, sql, valores);
        if (!q.next()) {
            vMensagemErro = kPagamentoNaoEncontrado;
            return false;
        }
        d.Cliente = q.value(0).toInt();
        d.Valor = q.value(1).toDouble();
    } catch (const EDatabaseError &e) {
        vMensagemErro = e.Message();
        return false;
    }
    // The value is checked after the read, so a payment of 0 is found but then refused as an
    // invalid value.
    if (!(d.Valor > 0)) {
        vMensagemErro = kValorInvalido;
        return false;
    }
    d.Empresa = pEmpresa;
    d.Revenda = pRevenda;
    d.Operacao = pOperacaoPagto;
    // The user is the context's (0 if AtualizaTAplicacaoFinanceiro01 never ran). Banco, Origem and
    // Departamento stay 0 and NroLote stays empty, so their columns are written null.
    d.Usuario = FUsuario;
    d.Historico = pHistorico;
    d.Data = rtl::DateOf(DataProcessamento());
    try {
        vTitulo = GravaAdiantamento(con, d);
    } catch (const EDatabaseError &e) {
        vMensagemErro = e.Message();
        return false;
    }
    // vDuplicata is set only on success, matching the '00' the insert writes.
    vDuplicata = QStringLiteral("00");
    return true;
}

TTaviraFinanceiro01Padrao &TaviraFinanceiro01Padrao()
{
    // Created on first use and shared by every session id. The stored connection and context are
    // the last ones handed in, whichever session gave them.
    static TTaviraFinanceiro01Padrao padrao;
    return padrao;
}

ITaviraFinanceiro01 &TaviraFinanceiro01()
{
    return gInstaladaFinanceiro01 ? *gInstaladaFinanceiro01 : TaviraFinanceiro01Padrao();
}

void InstalaTaviraFinanceiro01(ITaviraFinanceiro01 *Implementacao)
{
    gInstaladaFinanceiro01 = Implementacao;
}

// Each DLL_ function asks TaviraFinanceiro01 again, so it reaches whatever implementation is
// installed at that moment.
bool DLL_InicializaFinanceiro01(const QString &VersaoBD, int IDSessao)
{
    return TaviraFinanceiro01().InicializaFinanceiro01(VersaoBD, IDSessao);
}

void DLL_VersaoFinanceiro01(QString &Versao)
{
    TaviraFinanceiro01().VersaoFinanceiro01(Versao);
}

void DLL_FinalizaFinanceiro01(int IDSessao)
{
    TaviraFinanceiro01().FinalizaFinanceiro01(IDSessao);
}

void DLL_AtualizaTAplicacaoFinanceiro01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                        int IDSessao)
{
    TaviraFinanceiro01().AtualizaTAplicacaoFinanceiro01(Aplicacao, Conexao, IDSessao);
}

bool DLL_LancaCaixaBancos(TSQLConnection *Conexao, int Empresa, int Revenda, int RevendaTitulo,
                          int Operacao, int OperacaoPagamento, int NrPagamento,
                          const QString &BancoDados, const QString &TipoIntegracao,
                          const QString &DataLancamento, TDBXCallback *cbPfMensagem,
                          int pUsuario, double pTitulo, const QString &pDuplicata,
                          const QString &pTipo, int IDSessao)
{
    return TaviraFinanceiro01().LancaCaixaBancos(Conexao, Empresa, Revenda, RevendaTitulo,
                                                 Operacao, OperacaoPagamento, NrPagamento,
                                                 BancoDados, TipoIntegracao, DataLancamento,
                                                 cbPfMensagem, pUsuario, pTitulo, pDuplicata,
                                                 pTipo, IDSessao);
}

bool DLL_CriaAdiantamentoTEF(TSQLConnection *cPfConexao, int iPfEmpresa, int iPfRevenda,
                             int iPfOperacao, int iPfCliente, int iPfBanco, int iPfUsuario,
                             const QString &sPfNroLote, int iPfParcelas, int iPfOrigem,
                             int iPfDepartamento, double dPfValor, const QString &sPfBancoDados,
                             const QString &sPfHistorico, const QString &tPfDataOperacao,
                             int &iPfTitulo, QString &vMensagemErro, TDBXCallback *cbPfMensagem,
                             int IDSessao, int iPfOrigemCartao, bool PixStoneBanking,
                             int iPfGrupo, int iPfTransacao, int iPfCondPag, double dPfTaxaAdmin)
{
    // Arguments the default ignores are still forwarded, so an installed implementation receives
    // every one of them.
    return TaviraFinanceiro01().CriaAdiantamentoTEF(
        cPfConexao, iPfEmpresa, iPfRevenda, iPfOperacao, iPfCliente, iPfBanco, iPfUsuario,
        sPfNroLote, iPfParcelas, iPfOrigem, iPfDepartamento, dPfValor, sPfBancoDados, sPfHistorico,
        tPfDataOperacao, iPfTitulo, vMensagemErro, cbPfMensagem, IDSessao, iPfOrigemCartao,
        PixStoneBanking, iPfGrupo, iPfTransacao, iPfCondPag, dPfTaxaAdmin);
}

bool DLL_CriaAdiantamentoTitulo(TSQLConnection *pConexao, int pEmpresa, int pRevenda,
                                int pOperacaoPagto, int pNroPagamento, const QString &pBancoDados,
                                const QString &pHistorico, const QString &pTipo, int &vTitulo,
                                QString &vDuplicata, QString &vMensagemErro,
                                TDBXCallback *cbPfMensagem, int IDSessao)
{
    return TaviraFinanceiro01().CriaAdiantamentoTitulo(
        pConexao, pEmpresa, pRevenda, pOperacaoPagto, pNroPagamento, pBancoDados, pHistorico,
        pTipo, vTitulo, vDuplicata, vMensagemErro, cbPfMensagem, IDSessao);
}
