// Numbering and invoice forms of the general server module.
#include "server/NumeroNota.h"
#include "server/udmGeralServer.h"

#include "framework/UAplicacao.h"
#include "platform/companion/Numerador.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"
#include "server/SessaoServidor.h"

#include <QDir>
#include <QFileInfo>

namespace {

// One table name shared by the counter's where clause and its insert, so the row that is looked up
// is the same row that gets created.
const QString kTabelaNF = QStringLiteral("FAT_MOVIMENTO_CAPA");

// With no application object the database type is Indefinido, and that value is still passed on to
// SorteiaContador.
TTipoBanco TipoSessao()
{
    return Aplicacao ? Aplicacao->TipoBanco() : TTipoBanco::Indefinido;
}

// A null callback drops the message silently. Callers in this file then signal failure only
// through their return value.
void Avisa(TDBXCallback *cb, const QString &texto)
{
    if (cb)
        cb->Execute(TJSONValue(texto.toStdString()));
}

// Folders in GER_REVENDA are written on Windows desktops: "\" separates.
bool PastaExiste(const QString &pasta)
{
    // A blank or all-space folder counts as missing rather than letting QFileInfo look at an empty
    // path.
    if (pasta.trimmed().isEmpty())
        return false;
    QString caminho = pasta;
    // For example, a stored value of C:\NFe\Emitidas is checked as C:/NFe/Emitidas.
    caminho.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(caminho).isDir();  // QFileInfo follows symbolic links
}

} // namespace

// Builds the counter's name from the form code. Form 12 with PScan "S" gives NUMERO_NOTA_SCAN_12,
// and any other PScan value, empty included, gives NUMERO_NOTA_12.
QString NomeContadorNF(int PCodFormulario, const QString &PScan)
{
    return (PScan == QLatin1String("S") ? QStringLiteral("NUMERO_NOTA_SCAN_")
                                        : QStringLiteral("NUMERO_NOTA_"))
           + QString::number(PCodFormulario);
}

// Picks one GER_NUMERADOR row by company, branch, counter name and table. The counter name is
// quoted, so it is matched literally.
QString CondicaoNumeroNF(int Empresa, int Revenda, const QString &Contador)
{
    return QStringLiteral(" where EMPRESA   = ") + QString::number(Empresa)
           + QStringLiteral(" and   REVENDA   = ") + QString::number(Revenda)
           + QStringLiteral(" and   NUMERADOR = ") + rtl::QuotedStr(Contador)
           + QStringLiteral(" and   TABELA    = ") + rtl::QuotedStr(kTabelaNF);
}

// Values are given by position with no column list, so this depends on GER_NUMERADOR's column
// order: company, branch, counter, table, then 2.
QString InsercaoNumeroNF(int Empresa, int Revenda, const QString &Contador)
{
    return QStringLiteral("insert into GER_NUMERADOR values(") + QString::number(Empresa)
           + QStringLiteral(",") + QString::number(Revenda) + QStringLiteral(",")
           + rtl::QuotedStr(Contador) + QStringLiteral(",") + rtl::QuotedStr(kTabelaNF)
           + QStringLiteral(",2)");
}

// Draws the next invoice number from the shared counter table with increment 1. The callback hands
// SorteiaContador the insert for a new counter row together with 1 as a TPrimeiroNumero. The
// result is narrowed to int.
int SorteiaNumeroNF(TSQLConnection &Conexao, TTipoBanco Tipo, int Empresa, int Revenda,
                    int PCodFormulario, const QString &PScan)
{
    const QString contador = NomeContadorNF(PCodFormulario, PScan);
    return int(SorteiaContador(Conexao, Tipo, QStringLiteral("GER_NUMERADOR"),
                               QStringLiteral("PROXIMO_NUMERO"), 1,
                               CondicaoNumeroNF(Empresa, Revenda, contador), [&] {
                                   return TPrimeiroNumero{
                                       InsercaoNumeroNF(Empresa, Revenda, contador), 1};
                               }));
}

int TdmGeralServer::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString &PTabela,
                                       const QString &PCampo, TDBXCallback *cbPfMensagem,
                                       int PIncremento)
{
    // Refreshes the companion library's context on the shared connection before each call. The
    // library then works with the current session. Without an application object it receives an
    // empty database name and version 0.
    DLL_AtualizaTAplicacaoGeral01(ContextoTavira(), ConexaoCompartilhada(), iPvIDSessao);
    return DLL_BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo, cbPfMensagem, PIncremento,
                                  Aplicacao ? Aplicacao->BancoDados() : QString(),
                                  Aplicacao ? Aplicacao->VersaoSQLServer() : 0, iPvIDSessao);
}

int TdmGeralServer::BuscaProximoNumeroTran(TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                                           const QString &PTabela, const QString &PCampo,
                                           int PIncremento)
{
    // Unlike BuscaProximoNumero, the context is pointed at the caller's connection, so the number
    // is drawn through PConexao rather than the shared one.
    DLL_AtualizaTAplicacaoGeral01(ContextoTavira(), PConexao, iPvIDSessao);
    return DLL_BuscaProximoNumeroTran(PConexao, PEmpresa, PRevenda, PTabela, PCampo, PIncremento,
                                      Aplicacao ? Aplicacao->BancoDados() : QString(),
                                      Aplicacao ? Aplicacao->VersaoSQLServer() : 0, iPvIDSessao);
}

int TdmGeralServer::BuscaNumeroNF(int PCodFormulario, const QString &PScan)
{
    TSQLConnection *conexao = ConexaoCompartilhada();
    // Raises instead of dereferencing a missing shared connection.
    if (!conexao)
        throw EDatabaseError(QStringLiteral("Sem conexão com o banco de dados."));
    return SorteiaNumeroNF(*conexao, TipoSessao(), EmpresaSessao(), RevendaSessao(),
                           PCodFormulario, PScan);
}

int TdmGeralServer::BuscaFormularioNotas(const QString &PSaidaEntrada, const QString &POrigem,
                                         TDBXCallback *cbPfMensagem)
{
    // Cleared first, so a failed lookup never leaves the NF-e flag or series from an earlier call.
    FbPbFormularioEhNFe = false;
    FsPbSerieNFe.clear();
    FsPbSerieNFeContingencia.clear();
    int formulario = -1;
    sdsConsulta->Close();
    sdsConsulta->SetCommandText(
        QStringLiteral("SELECT MODELO_NFVEICULOS, MODELO_NFPECAS, MODELO_NFOFICINA, "
                       "MODELO_NFENTRADA FROM GER_REVENDA WHERE EMPRESA = ")
        + QString::number(EmpresaSessao()) + QStringLiteral(" and REVENDA = ")
        + QString::number(RevendaSessao()));
    sdsConsulta->Open();
    // No GER_REVENDA row for the session's company and branch: the user is told and -1 is returned
    // before the form query runs.
    if (sdsConsulta->IsEmpty()) {
        sdsConsulta->Close();
        Avisa(cbPfMensagem,
              QStringLiteral("mtError#$#[Erro 2050] A Revenda [%1] não possui formulário de nota "
                             "fiscal cadastrado.")
                  .arg(RevendaSessao()));
        return -1;
    }
    auto coluna = [this](const char *nome) {
        return sdsConsulta->FieldByName(QString::fromLatin1(nome))->AsInteger();
    };
    // An entry whose MODELO_NFENTRADA is null falls through to the origin. For example, "E" with a
    // null entry model and origin "Oficina" reads 'O' and returns MODELO_NFOFICINA.
    if (PSaidaEntrada == QLatin1String("E")
        && !sdsConsulta->FieldByName(QStringLiteral("MODELO_NFENTRADA"))->IsNull()) {
        formulario = coluna("MODELO_NFENTRADA");
    } else if (!POrigem.isEmpty()) {  // an empty origin is as unknown as any other
        // Only the origin's first character is examined. An unlisted letter keeps formulario at
        // -1.
        switch (POrigem.at(0).unicode()) {
        case 'A': case 'P':
            formulario = coluna("MODELO_NFPECAS");
            break;
        case 'F': case 'L': case 'O': case 'S':
            formulario = coluna("MODELO_NFOFICINA");
            break;
        case 'V':
            formulario = coluna("MODELO_NFVEICULOS");
            break;
        default:
            break;
        }
    }
    // This runs even when formulario is still -1. When no GER_FORMULARIO_CAPA row matches, the
    // NF-e flag and series stay as cleared above.
    sdsConsulta->Close();
    sdsConsulta->SetCommandText(
        QStringLiteral("SELECT NF_E, SERIE_CONTINGENCIA, SERIE FROM GER_FORMULARIO_CAPA  WHERE "
                       "EMPRESA = ")
        + QString::number(EmpresaSessao()) + QStringLiteral(" AND   FORMULARIO = ")
        + QString::number(formulario));
    sdsConsulta->Open();
    if (!sdsConsulta->IsEmpty()) {
        // Only an exact "S" in NF_E marks the form as NF-e.
        FbPbFormularioEhNFe =
            sdsConsulta->FieldByName(QStringLiteral("NF_E"))->AsString() == QLatin1String("S");
        FsPbSerieNFe = sdsConsulta->FieldByName(QStringLiteral("SERIE"))->AsString();
        FsPbSerieNFeContingencia =
            sdsConsulta->FieldByName(QStringLiteral("SERIE_CONTINGENCIA"))->AsString();
    }
    sdsConsulta->Close();
    return formulario;
}

// Returns the form's series for the session's company, or an empty string after sending the error
// message when the form is absent.
QString TdmGeralServer::BuscaSerieNota(int CodFormulario, TDBXCallback *cbPfMensagem)
{
    QString serie;
    sdsConsultaLoc->Close();
    sdsConsultaLoc->SetCommandText(
        QStringLiteral("SELECT SERIE FROM GER_FORMULARIO_CAPA WHERE EMPRESA = ")
        + QString::number(EmpresaSessao()) + QStringLiteral(" and FORMULARIO = ")
        + QString::number(CodFormulario));
    sdsConsultaLoc->Open();
    if (!sdsConsultaLoc->IsEmpty())
        serie = sdsConsultaLoc->Fields()[0]->AsString();
    else
        Avisa(cbPfMensagem,
              rtl::Preenche(QStringLiteral("mtError#$#[Erro 2064] Não foi encontrada a séria da nota fiscal,\r\n "
                                           "código do formulário [%1], Empresa [%2], Revenda [%3]"),
                            CodFormulario, EmpresaSessao(), RevendaSessao()));
    sdsConsultaLoc->Close();
    return serie;
}

// True unless the branch uses NF-e and its issued-invoice folder does not exist. A missing branch
// row, or USA_NFE other than "S", also gives true.
bool TdmGeralServer::AchouDirNFe(QString &pPasta)
{
    pPasta.clear();
    sdsConsultaLoc->Close();
    sdsConsultaLoc->SetCommandText(
        QStringLiteral(" select GRE.USA_NFE, GRE.PASTA_NFE_EMITIDA               from "
                       "GER_REVENDA GRE                                 where GRE.EMPRESA = ")
        + QString::number(EmpresaSessao()) + QStringLiteral("    and GRE.REVENDA = ")
        + QString::number(RevendaSessao()));
    sdsConsultaLoc->Open();
    bool achou = true;
    if (!sdsConsultaLoc->IsEmpty()
        && sdsConsultaLoc->FieldByName(QStringLiteral("USA_NFE"))->AsString() == QLatin1String("S")) {
        const QString pasta = sdsConsultaLoc->FieldByName(QStringLiteral("PASTA_NFE_EMITIDA"))->AsString();
        if (!PastaExiste(pasta)) {
            // The configured value, possibly blank, is handed back so the caller can show which
            // folder is missing. In every other case pPasta stays empty.
            pPasta = pasta;
            achou = false;
        }
    }
    sdsConsultaLoc->Close();
    return achou;
}

// Same rule as AchouDirNFe, applied to the schema folder, but the path is not returned.
bool TdmGeralServer::AchouSchemaNfe()
{
    sdsConsultaLoc->Close();
    sdsConsultaLoc->SetCommandText(
        QStringLiteral(" select USA_NFE, PATH_SCHEMA_NFE                 from GER_REVENDA        "
                       "                     where EMPRESA = ")
        + QString::number(EmpresaSessao()) + QStringLiteral("    and REVENDA = ")
        + QString::number(RevendaSessao()));
    sdsConsultaLoc->Open();
    bool achou = true;
    if (!sdsConsultaLoc->IsEmpty()
        && sdsConsultaLoc->FieldByName(QStringLiteral("USA_NFE"))->AsString() == QLatin1String("S"))
        achou = PastaExiste(sdsConsultaLoc->FieldByName(QStringLiteral("PATH_SCHEMA_NFE"))->AsString());
    sdsConsultaLoc->Close();
    return achou;
}
