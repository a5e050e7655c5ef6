// The operations of TaviraGeral01 that the general server module calls
// (tax codes, costs, internal messages, post-sale contacts): the exported
// functions, the interface's forwarding to the default, and the default's
// behaviour described in TaviraGeral01.h.
#include "platform/companion/TaviraGeral01.h"

#include "platform/companion/ComandosBiblioteca.h"

#include "platform/data/DBErrors.h"
#include "platform/data/SqlExpr.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

using biblioteca::Executa;
using biblioteca::FalhaBanco;
using biblioteca::NumaTransacao;

// True when GER_MENSAGEM already has a row with exactly this stamp, sender and recipient.
// GravaMensagem calls it before each insert to skip a taken second, and again after a failed
// insert to tell a key clash from any other database failure.
bool ChaveMensagemOcupada(TSQLConnection &Conexao, const QDateTime &Momento, int Origem,
                          int Destino)
{
    biblioteca::TConsulta q = Executa(Conexao,
                          QStringLiteral("select USUARIO_ORIGEM from GER_MENSAGEM"
                                         " where DTA_MENSAGEM = ? and USUARIO_ORIGEM = ?"
                                         " and USUARIO_DESTINO = ?"),
                          {Momento, Origem, Destino});
    // Only whether a row comes back matters; the selected column's value is never read.
    return q.next();
}

} // namespace

// Returns the connection handed last to AtualizaTAplicacaoGeral01. Because FConexao is a QPointer,
// a connection object that has since been destroyed reads as null and raises the same
// EDatabaseError as one never handed.
TSQLConnection &TTaviraGeral01Padrao::ConexaoInformada() const
{
    if (!FConexao)
        throw EDatabaseError(QStringLiteral("TaviraGeral01: nenhuma conexão foi informada."));
    return *FConexao;
}

rtl::TDateTime TTaviraGeral01Padrao::RelogioContexto() const
{
    // The real moment (database clock, server time zone), not the processing
    // date: a message or a contact happened now.
    return FContexto.DataHora ? FContexto.DataHora(true, true) : rtl::Now();
}

// Every argument is ignored, so the answer is -1 whatever the state, transaction or customer.
int TTaviraGeral01Padrao::RetornaCFO(int, int, const QString &, const QString &, int, int,
                                     const QString &, const QString &, const QString &, int,
                                     double, int)
{
    return -1;
}

int TTaviraGeral01Padrao::RetornaCodTributacao(int, int, const QString &, int CodTributacao,
                                               QString &CodigoBeneficioFiscal, int,
                                               const QString &, int, int)
{
    // Cleared on every call, so the caller never keeps a benefit code left over from an earlier
    // item.
    CodigoBeneficioFiscal.clear();
    // The tax code comes back unchanged; for example, 40 in gives 40 out.
    return CodTributacao;
}

// Parses the stock key, picks the entry or exit tax column, and reads that column and the two
// PIS/COFINS bases for the context's company. It needs a connection only after the key has parsed.
int TTaviraGeral01Padrao::PegaCodTributacaoPeca(const QString &ItemEstoque,
                                                const QString &EntradaSaida, double &BasePis,
                                                double &BaseCofins, int)
{
    bool numero = false;
    // The key is trimmed before parsing: " 123 " becomes 123, while "12A" or an empty key fails
    // and returns 0 before any query runs.
    const qint64 item = ItemEstoque.trimmed().toLongLong(&numero);
    if (!numero)
        return 0;
    // Only "E" after trimming and uppercasing, so " e " too, selects the entry column; "S", an
    // empty text or anything else selects the exit column.
    const QString coluna = EntradaSaida.trimmed().toUpper() == QLatin1String("E")
                               ? QStringLiteral("CODIGO_TRIBUTACAO_E")
                               : QStringLiteral("CODIGO_TRIBUTACAO_S");
    // The column name always comes from one of the two fixed literals above, and the company and
    // item go as bound parameters.
    biblioteca::TConsulta q = Executa(ConexaoInformada(),
                          QStringLiteral("select %1, BASE_PIS, BASE_COFINS from PEC_ITEM_ESTOQUE"
                                         " where EMPRESA = ? and ITEM_ESTOQUE = ?")
                              .arg(coluna),
                          {FContexto.Empresa, item});
    // No row means the bases are never touched, so the caller's own values survive.
    if (!q.next())
        return 0;
    BasePis = q.value(1).toDouble();
    BaseCofins = q.value(2).toDouble();
    // Index 0 is the tax column chosen above; a null there reads as 0.
    return q.value(0).toInt();
}

void TTaviraGeral01Padrao::CalculaImpostoNFAjuste(
    int, int, double, double, bool, const QString &, const QString &, double, double, double,
    double, double &BaseICMS, double &AliqICMS, double &ValorICMS, double &Isento,
    double &Outros, double &BaseICMSRet, double &ValorICMSRet, double &BaseICMS_Outros,
    double &AliqICMS_Outros, double &ValorICMS_Outros, double &BasePis, double &ValorPis,
    double &BaseCofins, double &ValorCofins, int)
{
    // Each of the fourteen outputs is zeroed through its pointer, and every input is ignored.
    for (double *v : {&BaseICMS, &AliqICMS, &ValorICMS, &Isento, &Outros, &BaseICMSRet,
                      &ValorICMSRet, &BaseICMS_Outros, &AliqICMS_Outros, &ValorICMS_Outros,
                      &BasePis, &ValorPis, &BaseCofins, &ValorCofins})
        *v = 0;
}

double TTaviraGeral01Padrao::CalculaCustoReposicao(int, int, int, int)
{
    return 0;
}

void TTaviraGeral01Padrao::GravaMensagem(int UsuarioOrigem, int UsuarioDestino,
                                         const QString &Assunto, const QString &Mensagem, int)
{
    // The connection is checked first, so without one nothing is read or truncated before the
    // exception.
    TSQLConnection &con = ConexaoInformada();
    QDateTime momento = rtl::DateTimeToQDateTime(RelogioContexto());
    // Milliseconds are dropped so the stamp holds whole seconds and stepping back lands on whole
    // seconds; for example, 10:15:30.742 becomes 10:15:30, and if that key is taken the next try
    // is 10:15:29.
    momento.setTime(QTime(momento.time().hour(), momento.time().minute(),
                          momento.time().second()));
    // left() cuts only text longer than the column; a 75-character subject keeps its first 60
    // characters, and shorter text is unchanged.
    const QString assunto = Assunto.left(kTamanhoAssuntoMensagem);
    const QString texto = Mensagem.left(kTamanhoTextoMensagem);
    // A day of seconds is far more than two users can write to each other;
    // the bound only keeps a broken clock from looping for ever.
    for (int tentativa = 0; tentativa < 86400; ++tentativa, momento = momento.addSecs(-1)) {
        // continue runs the loop's step, so the next try is one second earlier.
        if (ChaveMensagemOcupada(con, momento, UsuarioOrigem, UsuarioDestino))
            continue;
        // A fresh query for each attempt, so FalhaBanco reports the error of this insert and not
        // an earlier one.
        biblioteca::TConsulta q;
        // A true result from Roda ends the call with the row written; on a false result the key is
        // probed again below.
        if (biblioteca::Roda(con,
                             q,
                             QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM,"
                                            " USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO)"
                                            " values (?, ?, ?, ?, ?, 'N')"),
                             {momento, UsuarioOrigem, UsuarioDestino, assunto, texto}))
            return;
        // Another session took the same second between the look and the
        // insert: go on one second back. Any other failure is reported.
        if (!ChaveMensagemOcupada(con, momento, UsuarioOrigem, UsuarioDestino))
            FalhaBanco(q);
    }
    // Reached only after 86400 attempts, that is a full day of seconds back from the first stamp,
    // all taken or clashing.
    throw EDatabaseError(QStringLiteral("TaviraGeral01: não há horário livre para a mensagem."));
}

// Draws the next CAC_CONTATO number, inserts the open contact with it, then points the source
// contact at it. The update depends on the number drawn by the first step, so the order matters.
void TTaviraGeral01Padrao::GravaContatoPosVenda(int Empresa, int Revenda, int Cliente,
                                                int Contato, int Usuario, const QString &,
                                                const QString &Banco, const QString &,
                                                const QString &, const QString &Chassi, int)
{
    // Checked outside the transaction: without a connection nothing is drawn or written.
    TSQLConnection &con = ConexaoInformada();
    // Taken once, before the transaction, and unlike a message stamp it keeps its sub-second part.
    QDateTime momento = rtl::DateTimeToQDateTime(RelogioContexto());
    // The draw runs inside the same transaction as the two writes, so a failed insert or update
    // also undoes the counter step.
    NumaTransacao(con, [&] {
        // Banco only chooses the counter statement's dialect. The increment of 1 makes consecutive
        // contacts get consecutive numbers per company and dealership.
        const int novo = SorteiaNumeradorGeral(con, TipoBancoDeTexto(Banco), Empresa, Revenda,
                                               QStringLiteral("CAC_CONTATO"),
                                               QStringLiteral("CONTATO"), 1);
        // A blank chassis is stored as a typed null string; otherwise it is trimmed and cut, so a
        // 25-character chassis keeps its first 20.
        Executa(con,
                QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO,"
                               " SITUACAO, CLIENTE, USUARIO_ABRIU, CHASSI)"
                               " values (?, ?, ?, ?, 'A', ?, ?, ?)"),
                {Empresa, Revenda, novo, momento, Cliente, Usuario,
                 Chassi.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                            : QVariant(Chassi.trimmed().left(20))});
        // If no contact matches Contato, the statement changes no row and the new contact stays
        // unlinked.
        Executa(con,
                QStringLiteral("update CAC_CONTATO set CONTATO_POSVENDA = ?"
                               " where EMPRESA = ? and REVENDA = ? and CONTATO = ?"),
                {novo, Empresa, Revenda, Contato});
    });
}

// ---- forwarding of the interface to the default, and the exported functions

int ITaviraGeral01::RetornaCFO(int Empresa, int Revenda, const QString &UF,
                               const QString &TipoTransacao, int Cliente, int Tributacao,
                               const QString &TipoItem, const QString &UFForaMunicipio,
                               const QString &NCM, int IndicadorPresenca,
                               double EndClienteEmissaoNF, int IDSessao)
{
    // A fake that does not override this gets the default instance's answer, which uses the
    // default's own context and connection, not anything the fake holds.
    return TaviraGeral01Padrao().RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente,
                                            Tributacao, TipoItem, UFForaMunicipio, NCM,
                                            IndicadorPresenca, EndClienteEmissaoNF, IDSessao);
}

int ITaviraGeral01::RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                                         int CodTributacao, QString &CodigoBeneficioFiscal,
                                         int CodCliente, const QString &NCM,
                                         int IndicadorPresenca, int IDSessao)
{
    return TaviraGeral01Padrao().RetornaCodTributacao(Empresa, Revenda, TipoTransacao,
                                                      CodTributacao, CodigoBeneficioFiscal,
                                                      CodCliente, NCM, IndicadorPresenca,
                                                      IDSessao);
}

int ITaviraGeral01::PegaCodTributacaoPeca(const QString &ItemEstoque,
                                          const QString &EntradaSaida, double &BasePis,
                                          double &BaseCofins, int IDSessao)
{
    // The bases go by reference to the default, so its untouched-on-miss rule reaches the fake's
    // caller unchanged.
    return TaviraGeral01Padrao().PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, BasePis,
                                                       BaseCofins, IDSessao);
}

void ITaviraGeral01::CalculaImpostoNFAjuste(
    int CodTributacao, int CodFiscalOperacao, double MargemLucro, double Valor_Item,
    bool EstPecas_St, const QString &EntradaSaida, const QString &CalculaPisCofins,
    double PctPis, double PctCofins, double PercentPis, double PercentCofins, double &BaseICMS,
    double &AliqICMS, double &ValorICMS, double &Isento, double &Outros, double &BaseICMSRet,
    double &ValorICMSRet, double &BaseICMS_Outros, double &AliqICMS_Outros,
    double &ValorICMS_Outros, double &BasePis, double &ValorPis, double &BaseCofins,
    double &ValorCofins, int IDSessao)
{
    TaviraGeral01Padrao().CalculaImpostoNFAjuste(
        CodTributacao, CodFiscalOperacao, MargemLucro, Valor_Item, EstPecas_St, EntradaSaida,
        CalculaPisCofins, PctPis, PctCofins, PercentPis, PercentCofins, BaseICMS, AliqICMS,
        ValorICMS, Isento, Outros, BaseICMSRet, ValorICMSRet, BaseICMS_Outros, AliqICMS_Outros,
        ValorICMS_Outros, BasePis, ValorPis, BaseCofins, ValorCofins, IDSessao);
}

double ITaviraGeral01::CalculaCustoReposicao(int Empresa, int Revenda, int Codigo_Interno,
                                             int IDSessao)
{
    // Forwards to the default, which answers 0 whatever the company, dealership or code.
    return TaviraGeral01Padrao().CalculaCustoReposicao(Empresa, Revenda, Codigo_Interno,
                                                       IDSessao);
}

void ITaviraGeral01::GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                                   const QString &Mensagem, int IDSessao)
{
    // The default writes on the connection handed to the default instance; a fake that only
    // overrides AtualizaTAplicacaoGeral01 leaves that connection unset.
    TaviraGeral01Padrao().GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem,
                                        IDSessao);
}

void ITaviraGeral01::GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato,
                                          int Usuario, const QString &Tipo, const QString &Banco,
                                          const QString &TipoServicoOS,
                                          const QString &TipoVeiculo, const QString &Chassi,
                                          int IDSessao)
{
    // Tipo, TipoServicoOS and TipoVeiculo are passed through only so a fake can see them; the
    // default ignores them.
    TaviraGeral01Padrao().GravaContatoPosVenda(Empresa, Revenda, Cliente, Contato, Usuario, Tipo,
                                               Banco, TipoServicoOS, TipoVeiculo, Chassi,
                                               IDSessao);
}

int DLL_RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                   int Cliente, int Tributacao, const QString &TipoItem,
                   const QString &UFForaMunicipio, const QString &NCM, int IndicadorPresenca,
                   double EndClienteEmissaoNF, int IDSessao)
{
    // Resolved on every call, so an implementation installed or removed between calls takes effect
    // at once.
    return TaviraGeral01().RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao,
                                      TipoItem, UFForaMunicipio, NCM, IndicadorPresenca,
                                      EndClienteEmissaoNF, IDSessao);
}

int DLL_RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                             int CodTributacao, QString &CodigoBeneficioFiscal, int CodCliente,
                             const QString &NCM, int IndicadorPresenca, int IDSessao)
{
    return TaviraGeral01().RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao,
                                                CodigoBeneficioFiscal, CodCliente, NCM,
                                                IndicadorPresenca, IDSessao);
}

int DLL_PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                              double &BasePis, double &BaseCofins, int IDSessao)
{
    // The caller's BasePis and BaseCofins are passed by reference straight through, so any
    // implementation may write them or leave them.
    return TaviraGeral01().PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, BasePis, BaseCofins,
                                                 IDSessao);
}

void DLL_CalculaImpostoNFAjuste(int CodTributacao, int CodFiscalOperacao, double MargemLucro,
                                double Valor_Item, bool EstPecas_St, const QString &EntradaSaida,
                                const QString &CalculaPisCofins, double PctPis, double PctCofins,
                                double PercentPis, double PercentCofins, double &BaseICMS,
                                double &AliqICMS, double &ValorICMS, double &Isento,
                                double &Outros, double &BaseICMSRet, double &ValorICMSRet,
                                double &BaseICMS_Outros, double &AliqICMS_Outros,
                                double &ValorICMS_Outros, double &BasePis, double &ValorPis,
                                double &BaseCofins, double &ValorCofins, int IDSessao)
{
    // All fourteen outputs pass by reference; with the default each ends as 0.
    TaviraGeral01().CalculaImpostoNFAjuste(
        CodTributacao, CodFiscalOperacao, MargemLucro, Valor_Item, EstPecas_St, EntradaSaida,
        CalculaPisCofins, PctPis, PctCofins, PercentPis, PercentCofins, BaseICMS, AliqICMS,
        ValorICMS, Isento, Outros, BaseICMSRet, ValorICMSRet, BaseICMS_Outros, AliqICMS_Outros,
        ValorICMS_Outros, BasePis, ValorPis, BaseCofins, ValorCofins, IDSessao);
}

double DLL_CalculaCustoReposicao(int Empresa, int Revenda, int Codigo_Interno, int IDSessao)
{
    return TaviraGeral01().CalculaCustoReposicao(Empresa, Revenda, Codigo_Interno, IDSessao);
}

void DLL_GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                       const QString &Mensagem, int IDSessao)
{
    // Any EDatabaseError, whether from a missing connection, a failed insert or no free second,
    // leaves this function to its caller.
    TaviraGeral01().GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem, IDSessao);
}

void DLL_GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                              const QString &Tipo, const QString &Banco,
                              const QString &TipoServicoOS, const QString &TipoVeiculo,
                              const QString &Chassi, int IDSessao)
{
    // With the default, a failure in any of the three steps reaches the caller as EDatabaseError.
    TaviraGeral01().GravaContatoPosVenda(Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco,
                                         TipoServicoOS, TipoVeiculo, Chassi, IDSessao);
}
