// Parameter cache and feature projects of the session context: the cache cell,
// the process-wide dictionary, the feature-project switch with its statement
// and row matcher, the cached workshop parameter and the accounting flag.
#include "framework/UAplicacaoCache.h"

#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QByteArray>

// ---------------------------------------------------------------------------
// Cache cell
// ---------------------------------------------------------------------------

TDataStore::TDataStore()
    // Born 480 hours in the past: the first use of a new cell must read the
    // database even right after start-up.
    : FLastChange(rtl::IncHour(rtl::Now(), -480))
{
}

std::shared_ptr<IDataStore> TDataStore::SetData(bool AValue)
{
    return SetData(AValue ? QStringLiteral("T") : QStringLiteral("F"));
}

std::shared_ptr<IDataStore> TDataStore::SetData(const QString &AValue)
{
    FData = AValue;
    FAtribuido = true;
    FLastChange = rtl::Now();
    return shared_from_this();
}

bool TDataStore::GetDataAsBoolean()
{
    return GetDataAsString() == QLatin1String("T");
}

QString TDataStore::GetDataAsString()
{
    return FAtribuido ? FData : QString();
}

TDateTime TDataStore::LastChange()
{
    return FLastChange;
}

// ---------------------------------------------------------------------------
// The dictionary
// ---------------------------------------------------------------------------

TCacheParametros &CacheParametros()
{
    // Created on first use, before any session context asks for it, and
    // destroyed with the process.
    static TCacheParametros cache;
    return cache;
}

bool CelulaValida(IDataStore &ACelula)
{
    const TDateTime agora = rtl::Now();
    const TDateTime ultima = ACelula.LastChange();
    if (agora <= ultima)
        return true;
    return rtl::MilliSecondsBetween(agora, ultima) <= qint64(SegundosValidadeCache) * 1000;
}

namespace {

// The group of a name, created empty when missing. The dictionary is
// trimmed after each insertion so that it holds no spare room.
TGrupoCache &GrupoCache(const QString &AGrupo)
{
    TCacheParametros &cache = CacheParametros();
    auto it = cache.find(AGrupo);
    if (it == cache.end()) {
        it = cache.insert(AGrupo, TGrupoCache());
        cache.squeeze();
        it = cache.find(AGrupo);
    }
    return it.value();
}

// The cell of a key in a group; ANova tells whether it had to be created.
std::shared_ptr<IDataStore> CelulaCache(const QString &AGrupo, const QString &AChave, bool &ANova)
{
    TGrupoCache &grupo = GrupoCache(AGrupo);
    auto it = grupo.find(AChave);
    ANova = it == grupo.end();
    if (ANova) {
        grupo.insert(AChave, TDataStore::Novo());
        grupo.squeeze();
        it = grupo.find(AChave);
    }
    return it.value();
}

// Session values go into the patterns as literal text: every character that
// is not a letter or a digit is escaped (a backslash before any such
// character is a literal in PCRE2).
QString EscapaPadrao(const QString &ATexto)
{
    QString saida;
    saida.reserve(ATexto.size() * 2);
    for (const QChar c : ATexto) {
        if (!c.isLetterOrNumber() && c.unicode() < 128)
            saida += u'\\';
        saida += c;
    }
    return saida;
}

// A case-sensitive, unanchored PCRE2 search.
bool EncontraPadrao(const QString &APadrao, const QString &ATexto)
{
    const QByteArray padrao = APadrao.toUtf8();
    int codigoErro = 0;
    PCRE2_SIZE posicaoErro = 0;
    pcre2_code *re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(padrao.constData()), padrao.size(),
                                   PCRE2_UTF, &codigoErro, &posicaoErro, nullptr);
    if (!re)
        throw rtl::Exception(QStringLiteral("Expressão regular inválida: ") + APadrao);
    pcre2_match_data *dados = pcre2_match_data_create_from_pattern(re, nullptr);
    const QByteArray texto = ATexto.toUtf8();
    const int rc = pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(texto.constData()), texto.size(), 0,
                               0, dados, nullptr);
    pcre2_match_data_free(dados);
    pcre2_code_free(re);
    return rc >= 0;
}

// The string value of a column, empty for null.
QString TextoCampo(TDataSet &ADataset, const QString &ACampo)
{
    return ADataset.FieldByName(ACampo)->AsString();
}

} // namespace

// ---------------------------------------------------------------------------
// Feature projects
// ---------------------------------------------------------------------------

QString MontaSQLProjeto(const QString &AProjeto, bool AConsideraTodasMarcas, bool ALiberado,
                        const QString &ATipo, bool ForcaValidacao, const QString &ABancoDados,
                        const QString &AMarca)
{
    QString sql = QStringLiteral("SELECT USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, "
                                 "DESCRICAO FROM GER_PROJETOS WHERE      PROJETO = ")
                  + rtl::QuotedStr(AProjeto) + QStringLiteral(" AND ATIVO   = 'S' ");
    if (ForcaValidacao)
        return sql;

    sql += QStringLiteral(" AND TIPO = ") + rtl::QuotedStr(ATipo) + QStringLiteral(" ");
    if (!AConsideraTodasMarcas) {
        // The brand column holds a list of codes; the session's brand must
        // be one of them, commas on both sides so that "VW" does not match
        // inside "VWC".
        const QString marca = rtl::QuotedStr(QLatin1Char(',') + rtl::Trim(AMarca) + QLatin1Char(','));
        sql += DialetoBanco(ABancoDados).CondicaoMarca(marca);
    }
    sql += ALiberado ? QStringLiteral(" AND SITUACAO IN('L')") : QStringLiteral(" AND SITUACAO IN('H','L')");
    return sql;
}

bool ProjetoConfereRegistro(const TRegistroProjeto &ARegistro, const TSessaoProjeto &ASessao)
{
    const QString virgula = QStringLiteral(",?");

    if (!rtl::Trim(ARegistro.Usuario).isEmpty()
        && !EncontraPadrao(virgula + QString::number(ASessao.Usuario) + virgula, ARegistro.Usuario))
        return false;

    if (!rtl::Trim(ARegistro.EmpresaRevenda).isEmpty()) {
        const QString separador = QStringLiteral("[,\"]?");
        const QString padrao = separador + QString::number(ASessao.Empresa) + QStringLiteral("\\.")
                               + QString::number(ASessao.Revenda) + separador;
        if (!EncontraPadrao(padrao, ARegistro.EmpresaRevenda))
            return false;
    }

    if (!rtl::Trim(ARegistro.TipoMarca).isEmpty()
        && !EncontraPadrao(virgula + EscapaPadrao(ASessao.TipoMarca) + virgula, ARegistro.TipoMarca)
        && ARegistro.TipoMarca != QLatin1String("X"))
        return false;

    if (!rtl::Trim(ARegistro.Marca).isEmpty()
        && !EncontraPadrao(virgula + EscapaPadrao(ASessao.Marca) + virgula, ARegistro.Marca))
        return false;

    return true;
}

bool TAplicacao::CriaParametroCache(const QString &ANome)
{
    bool nova = false;
    CelulaCache(QStringLiteral("PGER"), ANome, nova);
    return nova;
}

bool TAplicacao::ProjetoAtivo_GerProjeto(const QString &AProjeto, const QString &AProcName,
                                         bool AConsideraTodasMarcas, bool ALiberado,
                                         const QString &ATipo, bool ForcaValidacao)
{
    // The answer is kept per (project, procedure name) only: other filters and
    // a change of user, company or brand reuse it until it expires.
    bool nova = false;
    std::shared_ptr<IDataStore> celula = CelulaCache(AProjeto, AProcName, nova);
    if (!nova && CelulaValida(*celula))
        return celula->GetDataAsBoolean();

    std::unique_ptr<TClientDataSet> cds;
    const QString sql = MontaSQLProjeto(AProjeto, AConsideraTodasMarcas, ALiberado, ATipo,
                                        ForcaValidacao, BancoDados(), Marca());
    // When the query fails the connection module has recorded the error; the
    // project counts as inactive and the cell stays as it was, so the next
    // call asks the database again.
    if (!dmConexao || !dmConexao->RetornaDataset(cds, sql) || !cds)
        return false;

    bool resposta = false;
    if (!cds->IsEmpty()) {
        TRegistroProjeto registro;
        registro.Usuario = TextoCampo(*cds, QStringLiteral("USUARIO"));
        registro.EmpresaRevenda = TextoCampo(*cds, QStringLiteral("EMPRESA_REVENDA"));
        registro.TipoMarca = TextoCampo(*cds, QStringLiteral("TIPO_MARCA"));
        registro.Marca = TextoCampo(*cds, QStringLiteral("MARCA"));
        resposta = ProjetoConfereRegistro(
            registro, TSessaoProjeto{Usuario(), Empresa(), Revenda(), TipoMarca(), Marca()});
    }
    celula->SetData(resposta);
    if (cds->Active())
        cds->Close();
    return resposta;
}

bool TAplicacao::ProjetoAtivo_GerProjetos(const QString &AProjeto)
{
    return ProjetoAtivo_GerProjeto(AProjeto, QString(), false, false, QString(), true);
}

bool TAplicacao::ProjetoAtivo_StatusGerProjetos(const QString &AProjeto)
{
    const bool resposta = ProjetoAtivo_GerProjetos(AProjeto);
    SetNomeLogXMLPPSo(QStringLiteral("ILS_PPSVW_XML"));
    if (AProjeto == QLatin1String("P537") && resposta)
        SetNomeLogXMLPPSo(QStringLiteral("ILS_PPSVW_XML_RWIL"));
    return resposta;
}

bool TAplicacao::ParOfi_UtilizaGarRecall()
{
    const QString nome = QStringLiteral("ParOfi_UtilizaGarRecall");
    const bool nova = CriaParametroCache(nome);
    std::shared_ptr<IDataStore> celula = CacheParametros()[QStringLiteral("PGER")][nome];
    if (!nova && CelulaValida(*celula))
        return celula->GetDataAsBoolean();

    std::unique_ptr<TClientDataSet> cds;
    const QString sql = QStringLiteral("SELECT UTILIZA_GAR_RECALL FROM OFI_PARAMETRO WHERE EMPRESA = ")
                        + QString::number(Empresa()) + QStringLiteral(" AND REVENDA = ")
                        + QString::number(Revenda());
    // As for the projects: a failed query answers False without touching the
    // cell.
    if (!dmConexao || !dmConexao->RetornaDataset(cds, sql) || !cds)
        return false;

    const bool resposta =
        !cds->IsEmpty() && TextoCampo(*cds, QStringLiteral("UTILIZA_GAR_RECALL")) == QLatin1String("S");
    celula->SetData(resposta);
    return resposta;
}

bool TAplicacao::NaoUsaContabilidade()
{
    if (bPvPovoouNaoUsaContabilidade)
        return bPvNaoUsaContabilidade;
    if (!dmConexao)
        throw rtl::Exception(QStringLiteral("Conexão com o banco de dados não criada."));

    TClientDataSet *cds = dmConexao->cdsAux;
    cds->Close();
    cds->SetCommandText(QStringLiteral("select NAO_USA_CONTABILIDADE  from GER_REVENDA  where EMPRESA = ")
                        + QString::number(Empresa()) + QStringLiteral(" and REVENDA = ")
                        + QString::number(Revenda()));
    cds->Open();
    if (cds->Active() && !cds->IsEmpty()) {
        bPvNaoUsaContabilidade =
            TextoCampo(*cds, QStringLiteral("NAO_USA_CONTABILIDADE")) == QLatin1String("S");
        bPvPovoouNaoUsaContabilidade = true;
    }
    cds->Close();
    return bPvNaoUsaContabilidade;
}

void TAplicacao::RelerParametros_GERProjeto()
{
    CacheParametros().clear();
}
