// Operations of the general server module that serve the entry of supplier
// invoices: whether a zero-value condition is excused for a contact (the
// incoming-invoice validation asks it about negative costs), whether the
// supplier already has a consolidated invoice with the typed number and
// series, and the overwrite of a header's tax and cost totals. TdmGeral
// forwards its wrappers of the same names here.
//
// The statements are built as text. Values written without quotes must read
// as numbers and texts go through rtl::QuotedStr, so a caller's value can
// never change a statement: a "1,5" or a quote in a series raises or is
// matched literally instead of breaking or rewriting the SQL.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/SessaoServidor.h"

#include <QStringList>

namespace {

// A value written into a statement without quotes. The insert builder's
// numeric kind does the check (and its message); it writes an empty value as
// NULL, which here would silently clear a total, so an empty one is refused
// with the same message.
QString TextoNumeroSQL(const QString &valor)
{
    if (valor.isEmpty())
        throw rtl::EConvertError(
            QStringLiteral("'%1' não é um número válido para o comando SQL").arg(valor));
    QString sql = ValorParaSQL(valor, QStringLiteral("N"), QString());
    sql.chop(1);  // the builder's trailing ","
    return sql;
}

// ---- BloqueiaCondicaoZerada

const char *const kSQLCondicaoZerada =
    " select 1"
    "    from FAT_MOVIMENTO_CAPA FMC"
    "   inner join FAT_TIPO_TRANSACAO FTT"
    "     on (FMC.TIPO_TRANSACAO = FTT.TIPO_TRANSACAO)"
    "   inner join (select OP.EMPRESA,"
    "                      OP.REVENDA"
    "                 from OFI_PARAMETRO OP"
    "                where OP.BLOQUEAR_OS_ZERADA = 'N') OFI_PAR"
    "     on (FMC.EMPRESA = OFI_PAR.EMPRESA and"
    "         FMC.REVENDA = OFI_PAR.REVENDA)"
    "   where FMC.EMPRESA = %1"
    "    and FMC.REVENDA = %2"
    "    and FMC.CONTATO = %3"
    "    and FTT.TIPO = 'E' "
    "    and FTT.SUBTIPO_TRANSACAO = 'D' "
    "    and coalesce((select coalesce(sum(FMC2.TOT_NOTA_FISCAL), 0) - "
    "                coalesce(sum(FMC2.VALDESCONTO), 0) "
    "         from FAT_MOVIMENTO_CAPA FMC2 "
    "        where FMC.EMPRESA = FMC2.EMPRESA "
    "          and FMC.REVENDA = FMC2.REVENDA "
    "          and FMC.FATOPERACAO_ORIGINAL = FMC2.FATOPERACAO), -1) = 0 ";

// ---- ExisteNFMesmaNumeracaoSerieFornecedor

// The supplier's tax id and the customers sharing it, by kind of person.
struct TConsultaDocumento
{
    const char *documento;  // " ... where CLIENTE = " supplier
    const char *clientes;   // " ... where <id> = " quoted id
    const char *campo;
};

const TConsultaDocumento kPessoaFisica{
    " select FPF.CPF   from FAT_PESSOA_FISICA FPF  where FPF.CLIENTE = ",
    " select FPF.CLIENTE   from FAT_PESSOA_FISICA FPF  where FPF.CPF = ", "CPF"};
const TConsultaDocumento kPessoaJuridica{
    " select FPJ.CGC   from FAT_PESSOA_JURIDICA FPJ  where FPJ.CLIENTE = ",
    " select FPJ.CLIENTE   from FAT_PESSOA_JURIDICA FPJ  where FPJ.CGC = ", "CGC"};

const char *const kSQLNotaExistente =
    " select FMC.NUMERO_NOTA_FISCAL,"
    "        FMC.SERIE_NOTA_FISCAL,"
    "        FMC.CLIENTE,"
    "        FMC.EMPRESA,"
    "        FMC.REVENDA"
    "   from FAT_MOVIMENTO_CAPA FMC"
    " inner join FAT_TIPO_TRANSACAO FTT on (FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO)"
    "  where FMC.NUMERO_NOTA_FISCAL = %1"
    "    and FMC.SERIE_NOTA_FISCAL  = %2"
    "    and FMC.STATUS             = 'F'"
    "    and FTT.TIPO               = 'E'"
    "    and FMC.CLIENTE in (%3)";

// Customers (joined with ",") who share the supplier's tax id; empty for a
// kind of person other than natural or legal.
QString ClientesMesmoDocumento(TSQLDataSet *sds, const QString &cliente)
{
    QString fisJur;
    LePrimeiraLinha(sds, QStringLiteral(" select FISJUR   from FAT_CLIENTE  where CLIENTE = ") + cliente,
                    [&](TSQLDataSet *s) { fisJur = s->FieldByName(QStringLiteral("FISJUR"))->AsString().trimmed(); });
    const TConsultaDocumento *consulta = nullptr;
    if (fisJur == QLatin1String("F"))
        consulta = &kPessoaFisica;
    else if (fisJur == QLatin1String("J"))
        consulta = &kPessoaJuridica;
    else
        return QString();

    QString documento;
    LePrimeiraLinha(sds, QString::fromLatin1(consulta->documento) + cliente, [&](TSQLDataSet *s) {
        documento = s->FieldByName(QString::fromLatin1(consulta->campo))->AsString();
    });
    QString lista;
    TConsultaAberta clientes(sds, QString::fromLatin1(consulta->clientes) + rtl::QuotedStr(documento));
    for (sds->First(); !sds->Eof(); sds->Next())
        lista += QString::number(sds->FieldByName(QStringLiteral("CLIENTE"))->AsInteger()) + QLatin1Char(',');
    return RemoveVirgulasExtremas(lista);
}

} // namespace

bool TdmGeralServer::BloqueiaCondicaoZerada(int pContato)
{
    TConsultaAberta consulta(sdsConsultaLoc, rtl::Preenche(QString::fromLatin1(kSQLCondicaoZerada),
                                                           EmpresaSessao(), RevendaSessao(), pContato));
    return consulta.Vazia();
}

bool TdmGeralServer::ExisteNFMesmaNumeracaoSerieFornecedor(
    const QString &pNroNotaDigitada, const QString &pSerieNotaDigitada,
    const QString &pClienteNotaDigitada, QString &pNroNotaExistente, QString &pSerieExistente,
    QString &pCodFornecNotaExistente, QString &pEmpRevenda)
{
    pNroNotaExistente.clear();
    pSerieExistente.clear();
    pCodFornecNotaExistente.clear();
    pEmpRevenda.clear();
    // Both checked before any statement runs.
    const QString numero = TextoNumeroSQL(pNroNotaDigitada);
    const QString cliente = TextoNumeroSQL(pClienteNotaDigitada);

    TSQLDataSet *sdsAAux = SqlDataSet(QStringLiteral("sdsAAux"));
    const QString clientes = ClientesMesmoDocumento(sdsAAux, cliente);
    if (clientes.isEmpty())
        return false;
    return LePrimeiraLinha(
        sdsAAux,
        QString::fromLatin1(kSQLNotaExistente).arg(numero, rtl::QuotedStr(pSerieNotaDigitada), clientes),
        [&](TSQLDataSet *s) {
            pNroNotaExistente = s->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsString();
            pSerieExistente = s->FieldByName(QStringLiteral("SERIE_NOTA_FISCAL"))->AsString();
            pCodFornecNotaExistente = s->FieldByName(QStringLiteral("CLIENTE"))->AsString();
            pEmpRevenda = s->FieldByName(QStringLiteral("EMPRESA"))->AsString() + QLatin1Char('.')
                          + s->FieldByName(QStringLiteral("REVENDA"))->AsString();
        });
}

void TdmGeralServer::AtualizaTotalOutros(
    const QString &PNrContato, const QString &PNrNota, const QString &PTransacao,
    const QString &PSerie, const QString &PBaseICMS, const QString &PValorICMS,
    const QString &PIsento, const QString &POutros, const QString &PBaseICMSRet,
    const QString &PValorICMSRet, const QString &PBaseICMS_Outros,
    const QString &PValorICMS_Outros, const QString &PBasePis, const QString &PValorPis,
    const QString &PBaseCofins, const QString &PValorCofins, const QString &PCustoComICMSRet,
    const QString &PCustoSemICMSRet, const QString &PBaseICMSRetARecol,
    const QString &PValorICMSRetARecol)
{
    // Every value is checked while the text is built, so a bad one raises
    // before the statement reaches the database.
    const QString sql =
        QStringLiteral(" update FAT_MOVIMENTO_CAPA ") + QStringLiteral(" SET VAL_BASE_ICMS = ")
        + TextoNumeroSQL(PBaseICMS) + QStringLiteral(",") + QStringLiteral(" VAL_ICMS = ") + TextoNumeroSQL(PValorICMS)
        + QStringLiteral(",") + QStringLiteral(" VAL_ISENTO = ") + TextoNumeroSQL(PIsento) + QStringLiteral(",")
        + QStringLiteral(" VAL_OUTROS_ICMS = ") + TextoNumeroSQL(POutros) + QStringLiteral(",")
        + QStringLiteral(" TOT_CUSTO_MEDIO = ") + TextoNumeroSQL(PCustoComICMSRet) + QStringLiteral(",")
        + QStringLiteral(" TOT_CUSTO_MEDIO_SEM_ICMSRET = ") + TextoNumeroSQL(PCustoSemICMSRet) + QStringLiteral(",")
        + QStringLiteral(" VAL_BASE_ICM_RETIDO = ") + TextoNumeroSQL(PBaseICMSRet) + QStringLiteral(",")
        + QStringLiteral(" VAL_ICMS_RETIDO = ") + TextoNumeroSQL(PValorICMSRet) + QStringLiteral(",")
        + QStringLiteral(" BASE_ICMS_AUX_OUTROS = ") + TextoNumeroSQL(PBaseICMS_Outros) + QStringLiteral(",")
        + QStringLiteral(" VALOR_ICMS_AUX_OUTROS  = ") + TextoNumeroSQL(PValorICMS_Outros) + QStringLiteral(",")
        + QStringLiteral(" VAL_BASE_PIS = ") + TextoNumeroSQL(PBasePis) + QStringLiteral(",")
        + QStringLiteral(" VAL_PIS      = ") + TextoNumeroSQL(PValorPis) + QStringLiteral(",")
        + QStringLiteral(" VAL_BASE_COFINS = ") + TextoNumeroSQL(PBaseCofins) + QStringLiteral(",")
        + QStringLiteral(" VAL_COFINS      = ") + TextoNumeroSQL(PValorCofins) + QStringLiteral(", ")
        + QStringLiteral(" BASE_ICMSRET_ARECOLHER = ") + TextoNumeroSQL(PBaseICMSRetARecol) + QStringLiteral(", ")
        + QStringLiteral(" VALOR_ICMSRET_ARECOLHER = ") + TextoNumeroSQL(PValorICMSRetARecol)
        + QStringLiteral(" where  EMPRESA = ") + QString::number(EmpresaSessao())
        + QStringLiteral(" and    REVENDA = ") + QString::number(RevendaSessao())
        + QStringLiteral(" and    CONTATO = ") + TextoNumeroSQL(PNrContato)
        + QStringLiteral(" and    NUMERO_NOTA_FISCAL = ") + TextoNumeroSQL(PNrNota)
        + QStringLiteral(" and    SERIE_NOTA_FISCAL  = ") + rtl::QuotedStr(PSerie)
        + QStringLiteral(" and    TIPO_TRANSACAO = ") + rtl::QuotedStr(PTransacao);

    TSQLDataSet *sdsAux = SqlDataSet(QStringLiteral("sdsAux"));
    sdsAux->Close();
    sdsAux->SetCommandText(sql);
    sdsAux->ExecSQL();
}
