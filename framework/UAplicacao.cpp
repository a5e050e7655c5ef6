/*
 * Builds the session context and keeps the property rules. The constructor gives every table
 * property its default through its writer, then fills the always-visible menus, the database
 * password, the component texts, the brand families and the parameter cache. SetMarca keeps
 * MeridanVW consistent with the brand, and the export folder is kept equal to
 * DiretorioExportacaoPadrao. The brand functions trim and upper-case the stored codes before
 * mapping them to enums.
 */
#include "framework/UAplicacao.h"

#include "framework/BrevikUtilsListas.h"
#include "framework/UVariaveis.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"

TAplicacao *Aplicacao = nullptr;

namespace {

TDateTime HojeSemHora()
{
    return rtl::Date();
}

QString ValorDoAmbiente(const char *variavel, const QString &padrao)
{
    const QString valor = qEnvironmentVariable(variavel);
    // A variable that is unset and one set to an empty value both give the default.
    return valor.isEmpty() ? padrao : valor;
}

// Brand and kind are compared after removing control characters and blanks
// around them (everything up to code 32) and upper-casing.
QString TextoComparavel(const QString &texto)
{
    return rtl::UpperCase(rtl::Trim(texto));
}

}  // namespace

QString SenhaBancoPadrao()
{
    return ValorDoAmbiente("DMS_SENHA_BANCO", QStringLiteral("pedralouvar"));
}

QString UsuarioBancoPadrao()
{
    return ValorDoAmbiente("DMS_USUARIO_BANCO", QStringLiteral("Brevik"));
}

TAplicacao::TAplicacao(QObject *AOwner)
    : QObject(nullptr)  // the owner is deliberately not registered
{
    // 1. and 2.: the component itself and lstServers (empty) are members.

    // 3. Every property gets its default through its writer, in table order;
    //    the ones with rules follow at the place the table marks for them.
#define DMS_APLICACAO_PADRAO(Tipo, Nome, Padrao) Set##Nome(Padrao);
    // Expands to Set<Name>(default) for each table row, in table order. The hand-written
    // properties come after it because the table leaves them out.
    DMS_APLICACAO_PROPRIEDADES(DMS_APLICACAO_PADRAO)
#undef DMS_APLICACAO_PADRAO
    SetMarca(QString());
    SetMeridanVW(false);
    SetDirArquivosExportacao(QString());
    SetAPIKovraDMS(QString());
    SetPosicaoForm(0);

    // 4. Menu codes open to every user.
    LstMenuSempreVisivel = std::make_unique<TIntList>();
    for (qint64 menu : {10000, 19000, 980000, 982000, 983000, 984000, 990000, 999000})
        LstMenuSempreVisivel->Add(menu);
    // Keeps the list ascending, as its users expect; the codes above are already in order.
    LstMenuSempreVisivel->Sort();

    // 5. Database password until senhabd.dat gives one.
    SetSenhadoBanco(SenhaBancoPadrao());

    // 6.
    SetPodeAtualizarIcone(true);

    // 7. Components show their texts in Portuguese from now on.
    TraduzTextosFiltro();

    // 8.
    SetDesenvolvimento(QString());
    SetURLAzure(QString());

    // 9. Brand families.
    fMarcaCherry = QStringLiteral("CHE,CH,CHER,CAOA").split(u',');
    fMarcaHyundai = QStringLiteral("HYU,HYUN,HYD,HMB").split(u',');

    // 10. Start with an empty parameter cache.
    RelerParametros_GERProjeto();
}

TAplicacao::~TAplicacao() = default;

void TAplicacao::SetMarca(const QString &valor)
{
    fMarca = valor;
    // The brand is compared here without trimming, unlike in Get_Marca. Example: "VW" with
    // TipoMarca "A" gives true, and with "C" gives false. TipoMarca is read at this moment, so it
    // must be set before Marca.
    SetMeridanVW((fMarca == QLatin1String("AUDI"))
                 || (fMarca == QLatin1String("VW") && TipoMarca() == QLatin1String("A")));
}

void TAplicacao::SetMeridanVW(bool valor)
{
    fMeridanVW = valor || fMarca == QLatin1String("AUDI");
}

void TAplicacao::SetDirArquivosExportacao(const QString &valor)
{
    fDirArquivosExportacao = valor;
    DiretorioExportacaoPadrao = valor;
}

QString TAplicacao::APIKovraDMS() const
{
    return fURL_API_KOVRA.isEmpty() ? fAPIKovraDMS : fURL_API_KOVRA;
}

TMarca TAplicacao::Get_Marca() const
{
    // Example: " vw " becomes "VW" and gives tmVolkswagen; a code not in the table gives tmNone.
    const QString marca = TextoComparavel(fMarca);
    struct Par
    {
        const char *codigo;
        TMarca marca;
    };
    static const Par tabela[] = {
        {"FIAT", tmFiat},     {"LEAP", tmFiat},     {"MBB", tmMercedes},     {"GM", tmGM},
        {"HYUN", tmHyundai},  {"NISS", tmNissan},   {"NIS", tmNissan},       {"TOYO", tmToyota},
        {"AUDI", tmAudi},     {"JEEP", tmJeep},     {"CHRY", tmChrysler},    {"VW", tmVolkswagen},
        {"BYD", tmBYD},       {"CHER", tmCHER},     {"CH", tmCH},            {"CAOA", tmCAOA},
        {"CHE", tmCHE},
    };
    // Needs an exact match, and the first hit wins. "CH" and "CHE" are separate entries, so
    // neither matches the other as a prefix.
    for (const Par &par : tabela)
        if (marca == QLatin1String(par.codigo))
            return par.marca;
    return tmNone;
}

bool TAplicacao::Get_Marca(TMarca AMarca, TTipoMarca ATipoMarca) const
{
    // Example: Get_Marca(tmNone, ttmAutomoveis) is true for any brand whose TipoMarca reads "A".
    return (AMarca == tmNone || AMarca == Get_Marca())
           && (ATipoMarca == ttmNone || ATipoMarca == Get_TipoMarca());
}

TTipoMarca TAplicacao::Get_TipoMarca() const
{
    const QString tipo = TextoComparavel(TipoMarca());
    if (tipo == QLatin1String("Q"))
        return ttmMaquinas;
    if (tipo == QLatin1String("A"))
        return ttmAutomoveis;
    if (tipo == QLatin1String("C"))
        return ttmCaminhoes;
    if (tipo == QLatin1String("M"))
        return ttmMotos;
    if (tipo == QLatin1String("T"))
        return ttmTratores;
    if (tipo == QLatin1String("P"))
        return ttmPostos;
    return ttmNone;
}

bool TAplicacao::Get_TipoMarca(TTipoMarca ATipoMarca) const
{
    return ATipoMarca == Get_TipoMarca();
}

QString TAplicacao::TabelaAGCO(TTipoTabela ATipoTabela) const
{
    // The brand is compared as stored, without trimming or case folding; any brand other than
    // "FEND" gets the MAS_ names.
    const bool fendt = fMarca == QLatin1String("FEND");
    switch (ATipoTabela) {
    case tttTabelaDIn:
        return fendt ? QStringLiteral("FEN_D_IN") : QStringLiteral("MAS_D_IN");
    case tttTabelaParametro:
        return QStringLiteral("AGC_PARAMETRO");
    case tttTabelaXML:
        return fendt ? QStringLiteral("FEN_XML") : QStringLiteral("MAS_XML");
    }
    // Reached only for a value outside the three enumerators; gives an empty table name.
    return QString();
}
