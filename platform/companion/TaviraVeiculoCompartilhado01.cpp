/*
 * Answers the shared vehicle library's calls from the program's own tables, on the connection the
 * object holds. ConexaoInformada raises when there is none, and both LerVeiculo and
 * BuscaDadosBonus go through it before anything else. LerVeiculo checks that the vehicle exists in
 * VEI_VEICULO. BuscaDadosBonus first checks that VEI_BONUS_VEICULO and its columns exist, then
 * packs the vehicle's bonus rows into one text of separated records. BuscaReferencia only echoes
 * the processing date. The DLL_ functions call the installed implementation, or the default built
 * on first use.
 */
#include "platform/companion/TaviraVeiculoCompartilhado01.h"

#include "platform/companion/ComandosBiblioteca.h"
#include "platform/companion/TabelasBiblioteca.h"
#include "platform/rtl/Conversions.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

using biblioteca::Executa;

ITaviraVeiculoCompartilhado01 *gInstaladaVeiculoCompartilhado01 = nullptr;

// Separates the records of BuscaDadosBonus' result; ';' separates the fields inside one.
const QString kSeparadorRegistros = QStringLiteral("§");

// A field of a bonus record, without the characters that separate fields
// and records.
QString CampoBonus(const QVariant &Valor)
{
    // Null reads as empty; the text is trimmed and both separators become spaces, so 'A;B' is
    // written 'A B' and each record still splits into four fields.
    QString t = Valor.isNull() ? QString() : Valor.toString().trimmed();
    t.replace(QLatin1Char(';'), QLatin1Char(' '));
    t.replace(kSeparadorRegistros, QStringLiteral(" "));
    return t;
}

} // namespace

TSQLConnection &TTaviraVeiculoCompartilhado01Padrao::ConexaoInformada() const
{
    // Without a connection every query method raises instead of answering, so an unset connection
    // never reads as a vehicle that does not exist.
    if (!FConexao)
        throw EDatabaseError(
            QStringLiteral("TaviraVeiculoCompartilhado01: nenhuma conexão foi informada."));
    return *FConexao;
}

int TTaviraVeiculoCompartilhado01Padrao::LerVeiculo(int Empresa, const QString &Veiculo, bool,
                                                    int)
{
    TSQLConnection &con = ConexaoInformada();
    bool numero = false;
    // The code must be a whole number once trimmed: ' 123 ' reads 123, while 'ABC' or an empty
    // text answers 0 without a query.
    const qint64 veiculo = Veiculo.trimmed().toLongLong(&numero);
    if (!numero)
        return 0;
    biblioteca::TConsulta q = Executa(con,
                          QStringLiteral("select VEICULO from VEI_VEICULO"
                                         " where EMPRESA = ? and VEICULO = ?"),
                          {Empresa, veiculo});
    // 1 when at least one row matches, else 0.
    return q.next() ? 1 : 0;
}

void TTaviraVeiculoCompartilhado01Padrao::BuscaDadosBonus(
    QString &Resultado, const QString &Veiculo, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &, int Empresa, int, int, int,
    const QString &GrupoBonus, int, int)
{
    // Cleared first, so the caller holds an empty text after an early return or an exception.
    Resultado.clear();
    TSQLConnection &con = ConexaoInformada();
    // The check runs before the vehicle code is read, so a missing table or column raises even for
    // a code that is not a number.
    const QString falta = biblioteca::FaltaNoBanco(
        con, {QStringLiteral("VEI_BONUS_VEICULO"),
              true,
              {QStringLiteral("EMPRESA"), QStringLiteral("VEICULO"), QStringLiteral("ORDEM"),
               QStringLiteral("GRUPO"), QStringLiteral("REFERENCIA"), QStringLiteral("VALOR")},
              {}});
    // No answer would read as a vehicle without bonus: its titles would be
    // missing without a word. The caller's posting stops on the error.
    if (!falta.isEmpty())
        throw EDatabaseError(QStringLiteral("Bônus do veículo indisponível: ") + falta +
                             QStringLiteral(". Títulos do bônus não gerados."));
    bool numero = false;
    const qint64 veiculo = Veiculo.trimmed().toLongLong(&numero);
    // A code that is not a number leaves the empty result, read the same as no bonus.
    if (!numero)
        return;
    QString sql = QStringLiteral("select GRUPO, REFERENCIA, VALOR from VEI_BONUS_VEICULO"
                                 " where EMPRESA = ? and VEICULO = ?");
    QVariantList valores{Empresa, veiculo};
    const QString grupo = GrupoBonus.trimmed();
    // A blank group takes every group of the vehicle; otherwise the group is bound as one more
    // parameter.
    if (!grupo.isEmpty()) {
        sql += QStringLiteral(" and GRUPO = ?");
        valores << grupo;
    }
    sql += QStringLiteral(" order by ORDEM");
    biblioteca::TConsulta q = Executa(con, sql, valores);
    QStringList registros;
    while (q.next()) {
        // Records are number;group;reference;value, numbered from 1 in ORDEM order, with a null
        // value written as 0: two rows give '1;G;R;v1§2;G;R;v2'.
        registros << QString::number(registros.size() + 1) + QLatin1Char(';')
                         + CampoBonus(q.value(0)) + QLatin1Char(';') + CampoBonus(q.value(1))
                         + QLatin1Char(';')
                         + rtl::FloatToStr(q.value(2).isNull() ? 0.0 : q.value(2).toDouble());
    }
    // No rows give an empty text.
    Resultado = registros.join(kSeparadorRegistros);
}

double TTaviraVeiculoCompartilhado01Padrao::BuscaReferencia(const QString &, const QString &, int,
                                                           int, rtl::TDateTime DataProcessamento,
                                                           int)
{
    // The date comes back unchanged, whatever the vehicle, formula and line.
    return DataProcessamento;
}

TTaviraVeiculoCompartilhado01Padrao &TaviraVeiculoCompartilhado01Padrao()
{
    static TTaviraVeiculoCompartilhado01Padrao padrao;
    return padrao;
}

ITaviraVeiculoCompartilhado01 &TaviraVeiculoCompartilhado01()
{
    // When nothing is installed, the default is used.
    return gInstaladaVeiculoCompartilhado01 ? *gInstaladaVeiculoCompartilhado01 : TaviraVeiculoCompartilhado01Padrao();
}

void InstalaTaviraVeiculoCompartilhado01(ITaviraVeiculoCompartilhado01 *Implementacao)
{
    gInstaladaVeiculoCompartilhado01 = Implementacao;
}

int DLL_LerVeiculo(int Empresa, const QString &Veiculo, bool Flag, int IDSessao)
{
    return TaviraVeiculoCompartilhado01().LerVeiculo(Empresa, Veiculo, Flag, IDSessao);
}

void DLL_BuscaDadosBonus(QString &Resultado, const QString &Veiculo, const QString &Chassi,
                         const QString &Modelo, const QString &Edicao, const QString &Pacote,
                         const QString &DtaFatFabrica, const QString &DtaVenda, int Empresa,
                         int AnoFabricacao, int AnoModelo, int Portas, const QString &GrupoBonus,
                         int Opcao, int IDSessao)
{
    TaviraVeiculoCompartilhado01().BuscaDadosBonus(Resultado, Veiculo, Chassi, Modelo, Edicao,
                                                   Pacote, DtaFatFabrica, DtaVenda, Empresa,
                                                   AnoFabricacao, AnoModelo, Portas, GrupoBonus,
                                                   Opcao, IDSessao);
}

double DLL_BuscaReferencia(const QString &Veiculo, const QString &Formula, int Empresa,
                           int LinhaFormula, rtl::TDateTime DataProcessamento, int IDSessao)
{
    return TaviraVeiculoCompartilhado01().BuscaReferencia(Veiculo, Formula, Empresa, LinhaFormula,
                                                          DataProcessamento, IDSessao);
}
