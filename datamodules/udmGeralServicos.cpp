// Small services of TdmGeral that screens call directly: the e-mail cleaner,
// the production-database mark, look-ups and holders of values between
// screens.
#include "datamodules/udmGeral.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/DialetoBanco.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Characters that RemoveCaracterEspecialEmail keeps. They are compared after upper-casing, so
// lower-case letters pass and are kept as typed.
const QString kCaracteresEmail = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_.@-");

// Folders kept in the database were typed on Windows.
QString PastaLocal(QString pasta)
{
    // For example, "C:\Fotos\Dir" becomes "C:/Fotos/Dir"; every other character is left as it is.
    return pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

QString TdmGeral::RemoveCaracterEspecialEmail(const QString &Email)
{
    QString r;
    for (const QChar c : Email) {
        // Only ASCII: some letters outside it upper-case into the set ("ı" to "I").
        if (c.unicode() < 0x80 && kCaracteresEmail.contains(c.toUpper()))
            r += c;
    }
    return r;
}

// Compares company 1's BASE_PRODUCAO with a mark that Cript builds from this connection's
// upper-cased database name and UsuarioOracle. An empty column is filled with the current mark,
// stored, and answers true, so the first connection to call this fixes the mark. After that, only
// a connection with the same name and user answers true. A failed read or a missing company 1
// raises rtl::Exception.
bool TdmGeral::EhBaseDeProducao()
{
    const QString marca = Cript(Aplicacao->DataBase().toUpper() + QLatin1Char('-') + Aplicacao->UsuarioOracle());
    std::unique_ptr<TClientDataSet> cds;
    if (!dmConexao->RetornaDataset(cds, QStringLiteral("SELECT EMPRESA, BASE_PRODUCAO FROM GER_EMPRESA WHERE EMPRESA = 1"),
                                   QStringLiteral("GER_EMPRESA"), QStringLiteral("EMPRESA")))
        throw rtl::Exception(dmConexao->GetMensagemErro());
    if (cds->IsEmpty())
        throw rtl::Exception(QStringLiteral("Empresa 1 não cadastrada em GER_EMPRESA."));
    TField *campo = cds->FieldByName(QStringLiteral("BASE_PRODUCAO"));
    if (!campo->AsString().isEmpty())
        return campo->AsString() == marca;
    cds->Edit();
    campo->SetAsString(marca);
    cds->Post();
    // A mark that was not stored must not answer that this is the production database.
    if (!dmConexao->ApplyUpdatesMem(cds.get(), QStringLiteral("GER_EMPRESA"), 0, QStringLiteral("EMPRESA")))
        throw rtl::Exception(dmConexao->GetMensagemErro());
    return true;
}

bool TdmGeral::UsaListag()
{
    // Non-Oracle databases answer false without a query. On Oracle, the answer is whether the
    // listagg query over GER_REVENDA returns non-empty text.
    if (Aplicacao->TipoBanco() != TTipoBanco::Oracle)
        return false;
    return !dmConexao
                ->ExecutaSQLString(QStringLiteral(
                    "select listagg(NOME_FANTASIA,',') within group (order by NOME_FANTASIA) from GER_REVENDA"))
                .isEmpty();
}

QString TdmGeral::SQLEmpresaRevenda(const QString &PListaEmpresas, const QString &PCampoEmpresa,
                                    const QString &PCampoRevenda, int Opcao)
{
    return MontaFiltroEmpresaRevenda(PListaEmpresas, PCampoEmpresa, PCampoRevenda, Opcao);
}

QString TdmGeral::ObterDirFotoVei(int pEmpresa)
{
    return PastaLocal(dmConexao->ExecutaSQLString(QStringLiteral("SELECT DIR_FOTO_VEI FROM GER_EMPRESA WHERE EMPRESA = ") +
                                                  QString::number(pEmpresa)));
}

// Returns the dealership's DIR_ARQUIVOS with forward slashes. A failed read or a missing row gives
// an empty string, and a blank folder gives the program directory with a trailing "/".
QString TdmGeral::BuscaDirArquivo(int pfEmpresa, int pfRevenda)
{
    std::unique_ptr<TClientDataSet> cds;
    if (!dmConexao->RetornaDataset(cds, QStringLiteral("SELECT DIR_ARQUIVOS FROM GER_REVENDA WHERE EMPRESA = ") +
                                            QString::number(pfEmpresa) + QStringLiteral(" AND REVENDA = ") +
                                            QString::number(pfRevenda)) ||
        cds->IsEmpty())
        return QString();
    const QString pasta = cds->FieldByName(QStringLiteral("DIR_ARQUIVOS"))->AsString();
    if (!pasta.trimmed().isEmpty())
        return PastaLocal(pasta);
    return Aplicacao->DiretorioPrograma() + QLatin1Char('/');
}

QString TdmGeral::RetornaCNPJAPlicacao()
{
    return Aplicacao->CNPJ();
}

void TdmGeral::SetaNroCampanha(int NroCampanha, const QString &TipoCampanha)
{
    Nro_Campanha = NroCampanha;
    Tipo_Campanha = TipoCampanha;
}

// Returns the number that the last SetaNroCampanha stored, and passes back its type through
// TipoCampanha.
int TdmGeral::BuscaNroCampanha(QString &TipoCampanha)
{
    TipoCampanha = Tipo_Campanha;
    return Nro_Campanha;
}

void TdmGeral::SetaLigacaoTelefonica(int DDD, int Numero)
{
    SetDDDLigacaoTelefonica(DDD);
    SetNroLigacaoTelefonica(Numero);
}
