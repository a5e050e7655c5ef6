#include "server/udmFuncoesGeraisServer.h"

#include "framework/BrevikUtilsArredondamento.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DialetoBanco.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Windows1252.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>
#include <memory>

// Set by FuncoesGeraisServerModulo when it creates the module and cleared by the module's
// destructor; any other TdmFuncoesGeraisServer leaves it alone.
TdmFuncoesGeraisServer *dmFuncoesGeraisServer = nullptr;

namespace {

// When non-null, FuncoesGeraisServer hands this out instead of the module.
IFuncoesGeraisServer *gInstalado = nullptr;

} // namespace

// The first call creates the module as a child of the QCoreApplication object, so Qt deletes it
// with the application; without an application object it has no parent. Later calls return the
// same instance.
TdmFuncoesGeraisServer &FuncoesGeraisServerModulo()
{
    if (!dmFuncoesGeraisServer)
        dmFuncoesGeraisServer = new TdmFuncoesGeraisServer(QCoreApplication::instance());
    return *dmFuncoesGeraisServer;
}

IFuncoesGeraisServer &FuncoesGeraisServer()
{
    // An installed implementation wins even when the module already exists, and the module is only
    // created when nothing is installed.
    return gInstalado ? *gInstalado : FuncoesGeraisServerModulo();
}

void InstalaFuncoesGeraisServer(IFuncoesGeraisServer *Modulo)
{
    gInstalado = Modulo;
}

// ---------------------------------------------------------------------------
// The module
// ---------------------------------------------------------------------------
TdmFuncoesGeraisServer::TdmFuncoesGeraisServer(QObject *AOwner)
    : TModuloServidor(AOwner, RegrasConexaoServer())
{
    setObjectName(QStringLiteral("dmFuncoesGeraisServer"));
    // Each dataset is parented to the module, so Qt deletes it with the module.
    auto cria = [this](const char *nome) {
        auto *sds = new TSQLDataSet(this);
        sds->setObjectName(QLatin1String(nome));
        // The statements carry their values as literals; a ":" inside one
        // (the history's "Sld:") is text, not a parameter.
        sds->SetParamCheck(false);
        return sds;
    };
    sdsDML = cria("sdsDML");
    sdsConsulta = cria("sdsConsulta");
    sdsMovimentos = cria("sdsMovimentos");
    sdsHistorico = cria("sdsHistorico");
    sdsEnviaSMS = cria("sdsEnviaSMS");
    // sdsEnviaSMS alone turns parameter checking back on, before its command text is set.
    sdsEnviaSMS->SetParamCheck(true);
    sdsEnviaSMS->SetCommandText(ComandoEnviaSMS());
    CriaCdsImpostos();
    // Binds the datasets to the current dmConexao connection at creation;
    // CalculaMediaMovelPonderada rebinds on each call.
    SetaConexao();
}

TdmFuncoesGeraisServer::~TdmFuncoesGeraisServer()
{
    // Only the instance the global points at clears it, so destroying any other instance keeps the
    // global one reachable.
    if (dmFuncoesGeraisServer == this)
        dmFuncoesGeraisServer = nullptr;
}

void TdmFuncoesGeraisServer::SetaConexao()
{
    TSQLConnection *conexao = dmConexao ? dmConexao->SQLConnection : nullptr;
    // Rebinding happens when the connection changed or when sdsDML still has none; otherwise the
    // call does nothing.
    if (conexao != Conexao() || !sdsDML->SQLConnection())
        VinculaDataSets(conexao);
}

void TdmFuncoesGeraisServer::CriaCdsImpostos()
{
    // Field layout of the average's working rows: one row per EMPRESA, REVENDA, ITEM_ESTOQUE and
    // day, holding the four unit values, the balance QUANTIDADE and the HISTORICO text of the
    // day's invoices. AbreCds creates the dataset empty on each calculation.
    cdsImpostos = new TClientDataSet(this);
    cdsImpostos->setObjectName(QStringLiteral("cdsImpostos"));
    TFieldDefs &defs = cdsImpostos->FieldDefs();
    defs.Add(QStringLiteral("EMPRESA"), ftInteger);
    defs.Add(QStringLiteral("REVENDA"), ftInteger);
    defs.Add(QStringLiteral("ITEM_ESTOQUE"), ftInteger);
    defs.Add(QStringLiteral("ITEM_ESTOQUE_PUB"), ftString, 40);
    defs.Add(QStringLiteral("DTA_OPERACAO"), ftDateTime);
    defs.Add(QStringLiteral("VL_UNIT_ICMS_OP_ESTOQUE"), ftFloat);
    defs.Add(QStringLiteral("VL_UNIT_ICMS_ST_ESTOQUE"), ftFloat);
    defs.Add(QStringLiteral("VL_UNIT_FCP_ICMS_ST_ESTOQUE"), ftFloat);
    // 400 matches kTamanhoHistorico, the length AcrescentaHistorico cuts to.
    defs.Add(QStringLiteral("HISTORICO"), ftString, 400);
    defs.Add(QStringLiteral("QUANTIDADE"), ftFloat);
    defs.Add(QStringLiteral("VL_BASE_ICMS_ST_ESTOQUE"), ftFloat);
}

bool TdmFuncoesGeraisServer::ExecutaComandoDML(TSQLConnection *Conexao, const QString &SQL)
{
    try {
        // Closing first lets the one shared sdsDML take a new connection and command for every
        // statement.
        sdsDML->Close();
        sdsDML->SetSQLConnection(Conexao);
        sdsDML->SetCommandText(SQL);
        sdsDML->ExecSQL(true);
        return true;
    } catch (const std::exception &e) {
        // Only std::exception is caught: its message is kept in FUltimoErro and the caller gets
        // false, while any other exception passes through.
        FUltimoErro = QString::fromUtf8(e.what());
        return false;
    }
}

// ---------------------------------------------------------------------------
// Moving weighted average
// ---------------------------------------------------------------------------
namespace {

// At least one integer digit and always two decimals, with no thousands separator.
const QString kMascara = QStringLiteral("#######0.00");
// The stored and working history holds 400 characters (VARCHAR(400)); a busy
// day's list of invoices is cut there rather than failing the day's insert.
constexpr int kTamanhoHistorico = 400;

// A value of a statement: the mask with a point for the decimal separator,
// whatever the settings' separator is.
QString ValorSql(double v)
{
    // Example: 1234.5 formats as 1234,50 in the Brazilian settings and becomes 1234.50; the mask
    // has no grouping, so the decimal comma is the only separator present to replace.
    rtl::FormatSettings fs = rtl::FormatSettings::Brazilian();
    return rtl::FormatFloat(kMascara, v, fs).replace(fs.DecimalSeparator, u'.');
}

// A value of a log: the mask in the Brazilian settings (decimal comma).
QString ValorLog(double v)
{
    static const rtl::FormatSettings fs = rtl::FormatSettings::Brazilian();
    return rtl::FormatFloat(kMascara, v, fs);
}

// The last field of a log line, a free text: quoted the CSV way, so a ";" or
// a quote inside it does not split the line.
QString TextoLog(const QString &s)
{
    // Example: the text a"b;c becomes "a""b;c", with the inner quote doubled.
    return rtl::AnsiQuotedStr(s, u'"');
}

// One of the three logs: windows-1252 text, an existing file replaced.
class TArquivoLog
{
public:
    void Abre(const QString &nome, const QString &cabecalho)
    {
        if (QFile::exists(nome))
            QFile::remove(nome);
        FArquivo.setFileName(nome);
        // A failed open raises an exception that ends the whole calculation; the header becomes
        // the first line.
        if (!FArquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw rtl::Exception(
                QStringLiteral("Não foi possível criar o arquivo de log %1: %2")
                    .arg(nome, FArquivo.errorString()));
        Escreve(cabecalho);
    }
    void Escreve(const QString &linha)
    {
        // A log that was never opened, or is already closed, swallows the line silently.
        if (!FArquivo.isOpen())
            return;
        // Each line ends with CR LF, and a write that stores fewer bytes than given raises an
        // exception.
        QByteArray bytes = rtl::ParaWindows1252(linha);
        bytes.append("\r\n");
        if (FArquivo.write(bytes) != bytes.size())
            throw rtl::Exception(QStringLiteral("Erro ao gravar o arquivo de log %1: %2")
                                     .arg(FArquivo.fileName(), FArquivo.errorString()));
    }
    // Errors while closing are of no consequence to the averages.
    void Fecha() noexcept
    {
        if (FArquivo.isOpen())
            FArquivo.close();
    }

private:
    QFile FArquivo;
};

// One call of CalculaMediaMovelPonderada: its arguments, switches and the
// running state of the item being replayed, shared by its routines.
class TCalculoMediaMovel
{
public:
    TCalculoMediaMovel(TdmFuncoesGeraisServer &m, int empresa, int revenda, int item,
                       rtl::TDateTime dataIni, rtl::TDateTime dataFim, const QString &caminhoLog)
        : M(m), Empresa(empresa), Revenda(revenda), Item(item), CaminhoLog(caminhoLog)
    {
        // The marker is split off first because Recalcula and GravaLog depend on what remains of
        // the path.
        SeparaMarcador();
        // The requested dates pass through PrimeiroDiaTdt and UltimoDiaTdt; the queries, the
        // delete and the opening row's date all use these adjusted bounds.
        DataIni = PrimeiroDiaTdt(dataIni);
        DataFim = UltimoDiaTdt(dataFim);
        // Banco picks the SQL dialect for date literals and day expressions; it is empty when
        // there is no Aplicacao.
        Banco = Aplicacao ? Aplicacao->BancoDados() : QString();
    }

    void Executa();

private:
    TdmFuncoesGeraisServer &M;
    int Empresa, Revenda, Item;
    rtl::TDateTime DataIni = 0, DataFim = 0;
    QString CaminhoLog, Marcador, Banco;
    // Recalcula is set when a marker was found, and GravaLog when a path remains.
    bool Recalcula = false, GravaLog = false;

    // Running state of the current item.
    double Saldo = 0, MediaIcms = 0, MediaSt = 0, MediaBaseSt = 0, MediaFcp = 0;
    // Operands of MediaPonderada: quantity already averaged and the movement's.
    double Q0 = 0, Q1 = 0;

    // Opened only when GravaLog is set; otherwise their writes do nothing.
    TArquivoLog LogPorNota, LogMedia, LogSaldoInic;

    // Reads the current record of cdsImpostos, whichever row the caller positioned.
    TField *Campo(const char *nome) const { return M.cdsImpostos->FieldByName(QLatin1String(nome)); }
    static double Valor(TDataSet *ds, const char *nome)
    {
        return ds->FieldByName(QLatin1String(nome))->AsFloat();
    }
    static QString Texto(TDataSet *ds, const char *nome)
    {
        return ds->FieldByName(QLatin1String(nome))->AsString();
    }
    // An invoice number or quantity in the default text form of floats.
    static QString Numero(double v) { return rtl::FloatToStr(v); }
    // Date literal in the dialect named by Banco, used in every statement built here.
    QString Data(rtl::TDateTime d) const { return DataPSql(Banco, d); }

    void SeparaMarcador();
    bool EstadoUsaMedia();
    void AbreCds();
    void FechaLogs() noexcept;
    void MontaSqlMovimentos(bool Historico, int ItemSql, QString &SQL) const;
    double MediaPonderada(double Atual, double Movimento) const;
    void BuscaUltimaMedia(int ItemMedia);
    void RecalculaSaldoInicial();
    void ExcluiMediasPeriodo();
    void AbreLogs();
    void GravaLogPorNota(const QString &Tipo, double Quantidade);
    void AcrescentaHistorico(const QString &texto);
    void LeMediasDaLinha();
    void Executa(const QString &sql);
    void GravaLinhas();
};

void TCalculoMediaMovel::SeparaMarcador()
{
    const int ini = CaminhoLog.indexOf(QStringLiteral("/*"));
    if (ini >= 0) {
        const int fim = CaminhoLog.indexOf(QStringLiteral("*/"), ini + 2);
        if (fim >= 0) {
            Marcador = CaminhoLog.mid(ini + 2, fim - ini - 2).trimmed();
            CaminhoLog = CaminhoLog.mid(fim + 2).trimmed();
        }
    }
    Recalcula = !Marcador.isEmpty();
    GravaLog = !CaminhoLog.isEmpty();
}

bool TCalculoMediaMovel::EstadoUsaMedia()
{
    // The UF comes from Aplicacao; with no Aplicacao the query looks up an empty UF.
    const QString uf = Aplicacao ? Aplicacao->UFRevenda() : QString();
    TSQLDataSet *q = M.sdsConsulta;
    q->Close();
    q->SetCommandText(QStringLiteral("select USA_MEDIA_MOVEL_PONDERADA from GER_ESTADO  where UF = ")
                      + rtl::QuotedStr(uf));
    q->Open();
    // True only when a row exists and its first row's flag, trimmed, is exactly S. No row means
    // the whole calculation is skipped.
    const bool usa = !q->IsEmpty() && q->FieldByName(QStringLiteral("USA_MEDIA_MOVEL_PONDERADA"))->AsString().trimmed() == u"S";
    q->Close();
    return usa;
}

void TCalculoMediaMovel::AbreCds()
{
    TClientDataSet *cds = M.cdsImpostos;
    // Close and CreateDataSet give an empty dataset on every call, so rows of an earlier
    // calculation never carry over.
    cds->Close();
    cds->CreateDataSet();
    cds->SetLogChanges(false);
    // Any IDX_TIPO left by an earlier call is dropped before it is added again; Executa's FindKey
    // searches this index's four fields.
    cds->DeleteIndex(QStringLiteral("IDX_TIPO"));
    cds->AddIndex(QStringLiteral("IDX_TIPO"),
                  QStringLiteral("EMPRESA;REVENDA;ITEM_ESTOQUE;DTA_OPERACAO"));
    cds->SetIndexName(QStringLiteral("IDX_TIPO"));
}

void TCalculoMediaMovel::AbreLogs()
{
    // The path is joined directly to the file name, so it needs its own trailing separator. The
    // suffix is the two numbers side by side: Empresa 1 and Revenda 2 give 12.csv.
    const QString sufixo = QString::number(Empresa) + QString::number(Revenda) + QStringLiteral(".csv");
    LogPorNota.Abre(CaminhoLog + QStringLiteral("Log_MediaMovelPonderada_PorNota") + sufixo,
                    QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Nota;"
                                   "Entrada/Saída;Quantidade Saldo;Méd.ICMS;Méd.ICMS ST;"
                                   "Méd.Base ICMS ST;Méd.FCP;ICMS NF;ICMS ST NF;Base ICMS ST NF;"
                                   "FCP NF;NFs"));
    LogMedia.Abre(CaminhoLog + QStringLiteral("Log_MediaMovelPonderada") + sufixo,
                  QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Saldo;"
                                 "Vlr. Unit. ICMS OP;Vlr. Unit. ICMS ST;Vlr. Base Unit ICMS ST;"
                                 "Vlr. Unit FCP;NFs"));
    LogSaldoInic.Abre(CaminhoLog + QStringLiteral("Log_MediaMovelPonderada_SaldoInic") + sufixo,
                      QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Nota;"
                                     "Entrada/Saída;Quantidade Saldo;ICMS;ICMS ST;Base ICMS ST;"
                                     "FCP;NFs"));
}

void TCalculoMediaMovel::FechaLogs() noexcept
{
    LogPorNota.Fecha();
    LogMedia.Fecha();
    LogSaldoInic.Fecha();
}

void TCalculoMediaMovel::MontaSqlMovimentos(bool Historico, int ItemSql, QString &SQL) const
{
    // Every unit value divides by the group's summed quantity, which the where clause keeps
    // positive.
    const QString q = QStringLiteral("sum(FMI.QUANTIDADE)");
    // A unit value: the group's sum divided by the group's quantity.
    auto unit = [&q](const QString &col) {
        return QStringLiteral("sum(FMI.%1) / %2").arg(col, q);
    };
    auto sum = [](const QString &col) { return QStringLiteral("sum(FMI.%1)").arg(col); };
    // A finished invoice that holds the same item with the same quantity on
    // the same day, linked to this one by `ligacao`: a purchase and its whole
    // return leave no trace.
    const TTipoBanco tipo = TipoBancoDeTexto(Banco);
    const QString diaDev = DiaDoMomentoSql(tipo, QStringLiteral("DEV.DTA_ENTRADA_SAIDA"));
    const QString diaFmc = DiaDoMomentoSql(tipo, QStringLiteral("FMC.DTA_ENTRADA_SAIDA"));
    auto devolucao = [&diaDev, &diaFmc](const QString &ligacao) {
        return QStringLiteral(
                   " and not exists (select 1 from FAT_MOVIMENTO_CAPA DEV"
                   "   join FAT_MOVIMENTO_ITEM DEVI on DEVI.EMPRESA = DEV.EMPRESA"
                   "    and DEVI.REVENDA = DEV.REVENDA"
                   "    and DEVI.TIPO_TRANSACAO = DEV.TIPO_TRANSACAO"
                   "    and DEVI.NUMERO_NOTA_FISCAL = DEV.NUMERO_NOTA_FISCAL"
                   "    and DEVI.SERIE_NOTA_FISCAL = DEV.SERIE_NOTA_FISCAL"
                   "    and DEVI.CONTADOR = DEV.CONTADOR"
                   "  where DEV.EMPRESA = FMC.EMPRESA"
                   "    and DEV.REVENDA = FMC.REVENDA"
                   "    and DEV.STATUS = 'F'"
                   "    and %1"
                   "    and DEVI.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE"
                   "    and DEVI.QUANTIDADE = FMI.QUANTIDADE"
                   "    and %2 = %3)")
            .arg(ligacao, diaDev, diaFmc);
    };
    // The three ST sources are tried in this order. The first whose group sum is positive gives
    // both VAL_ICMS_ST and BASE_ICMS_ST, so value and base come from the same source; with none
    // positive, both are null.
    const QString st1 = sum(QStringLiteral("VAL_ICMS_RETIDO"));
    const QString st2 = sum(QStringLiteral("VALOR_ICMSRET_ARECOLHER"));
    const QString st3 = sum(QStringLiteral("VAL_ICMS_RET_ULT_COMPRA"));
    // ICMS takes the first of its three sources with a non-zero sum rather than a positive one.
    // Example: VAL_ICMS summing to 0 and VALOR_ICMS_AUX_OUTROS to 30 over a quantity of 10 give
    // VALOR_ICMS 3.
    const QString ic1 = sum(QStringLiteral("VAL_ICMS"));
    const QString ic2 = sum(QStringLiteral("VALOR_ICMS_AUX_OUTROS"));
    const QString ic3 = sum(QStringLiteral("VAL_ICMS_ULT_COMPRA"));

    SQL = QStringLiteral(" select FMC.EMPRESA, FMC.REVENDA, FMI.ITEM_ESTOQUE, FMI.ORDEM_TRANSACAO,"
                         " max(FMC.TIPO_TRANSACAO) TIPO_TRANSACAO, TT.TIPO, TT.SUBTIPO_TRANSACAO,"
                         " FMC.NUMERO_NOTA_FISCAL, FMC.DTA_ENTRADA_SAIDA, PIE.ITEM_ESTOQUE_PUB,"
                         " FMC.FATOPERACAO_ORIGINAL, ")
          + q + QStringLiteral(" Quantidade, PEI.QTD_CONTABIL,")
          + QStringLiteral(" case when %1 > 0 then %2 when %3 > 0 then %4 when %5 > 0 then %6 end VAL_ICMS_ST,")
                .arg(st1, unit(QStringLiteral("VAL_ICMS_RETIDO")), st2,
                     unit(QStringLiteral("VALOR_ICMSRET_ARECOLHER")), st3,
                     unit(QStringLiteral("VAL_ICMS_RET_ULT_COMPRA")))
          + QStringLiteral(" case when %1 > 0 then %2 when %3 > 0 then %4 when %5 > 0 then %6 end BASE_ICMS_ST,")
                .arg(st1, unit(QStringLiteral("VAl_BASE_ICM_RETIDO")), st2,
                     unit(QStringLiteral("BASE_ICMSRET_ARECOLHER")), st3,
                     unit(QStringLiteral("BASE_ICMS_RET_ULT_COMPRA")))
          + QStringLiteral(" ") + unit(QStringLiteral("VAL_FCP_ST")) + QStringLiteral(" VAL_FCP_ST,")
          + QStringLiteral(" case when %1 <> 0 then %2 when %3 <> 0 then %4 when %5 <> 0 then %6 end VALOR_ICMS")
                .arg(ic1, unit(QStringLiteral("VAL_ICMS")), ic2,
                     unit(QStringLiteral("VALOR_ICMS_AUX_OUTROS")), ic3,
                     unit(QStringLiteral("VAL_ICMS_ULT_COMPRA")))
          + QStringLiteral("  from FAT_MOVIMENTO_CAPA FMC"
                           "  join FAT_MOVIMENTO_ITEM FMI on FMI.EMPRESA = FMC.EMPRESA"
                           "   and FMI.REVENDA = FMC.REVENDA"
                           "   and FMI.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                           "   and FMI.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL"
                           "   and FMI.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL"
                           "   and FMI.CONTADOR = FMC.CONTADOR"
                           "  join FAT_TIPO_TRANSACAO TT on TT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                           "  join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = FMI.EMPRESA"
                           "   and PIE.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE"
                           "  left join PEC_ESTOQUEINICIAL PEI on PEI.EMPRESA = FMI.EMPRESA"
                           "   and PEI.REVENDA = FMI.REVENDA"
                           "   and PEI.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE")
          + rtl::Preenche(QStringLiteral("   and PEI.ANO = %1   and PEI.MES = %2"), Ano(DataIni), Mes(DataIni))
          + rtl::Preenche(QStringLiteral(" where FMC.EMPRESA = %1   and FMC.REVENDA = %2"), Empresa, Revenda)
          + QStringLiteral("   and FMC.STATUS = 'F'   and FMI.QUANTIDADE > 0");
    // A positive item limits the query to that item; zero or less takes every item.
    if (ItemSql > 0)
        SQL += QStringLiteral("   and FMI.ITEM_ESTOQUE = %1").arg(ItemSql);
    if (Historico) {
        // The history looks only at entries before the period with subtypes T, N or D, read newest
        // first by the descending order below.
        SQL += QStringLiteral("   and FMC.DTA_ENTRADA_SAIDA < ") + Data(DataIni)
               + QStringLiteral("   and TT.TIPO = 'E' and TT.SUBTIPO_TRANSACAO in ('T', 'N', 'D')");
    } else {
        // DTA_ENTRADA_SAIDA holds the time of day: the period runs to the last
        // moment of its last day.
        SQL += QStringLiteral("   and FMC.DTA_ENTRADA_SAIDA >= ") + Data(DataIni)
               + QStringLiteral("   and FMC.DTA_ENTRADA_SAIDA < ") + Data(DataFim + 1)
               + QStringLiteral("   and ((TT.TIPO = 'E' and TT.SUBTIPO_TRANSACAO in ('T', 'A', 'N', 'D'))"
                                "     or TT.TIPO = 'S')");
    }
    // The two filters drop a movement that has a matching finished invoice in either direction of
    // the FATOPERACAO link: one pointing back at this invoice, or the one this invoice points back
    // at.
    SQL += devolucao(QStringLiteral("DEV.FATOPERACAO_ORIGINAL = FMC.FATOPERACAO"));
    SQL += devolucao(QStringLiteral("DEV.FATOPERACAO = FMC.FATOPERACAO_ORIGINAL"));
    // Lines of the same item, invoice, moment and transaction order collapse into one row.
    // TIPO_TRANSACAO is taken by max because it is not grouped, and PEI.QTD_CONTABIL is null when
    // DataIni's year and month have no PEC_ESTOQUEINICIAL row.
    SQL += QStringLiteral(" group by FMC.EMPRESA, FMC.REVENDA, FMI.ITEM_ESTOQUE, FMI.ORDEM_TRANSACAO,"
                          " TT.TIPO, TT.SUBTIPO_TRANSACAO, FMC.NUMERO_NOTA_FISCAL,"
                          " FMC.DTA_ENTRADA_SAIDA, PIE.ITEM_ESTOQUE_PUB, FMC.FATOPERACAO_ORIGINAL,"
                          " PEI.QTD_CONTABIL");
    // For the history, every column after the item runs descending, so the latest purchase before
    // the period comes first.
    const QString dir = Historico ? QStringLiteral(" desc") : QString();
    // Ordering by item first keeps each item's movements together, which Executa relies on to
    // reset its running state only when the item changes. Within an item, the order follows
    // ORDEM_TRANSACAO, then the moment.
    SQL += QStringLiteral(" order by FMI.ITEM_ESTOQUE");
    for (const char *col : {"FMI.ORDEM_TRANSACAO", "FMC.DTA_ENTRADA_SAIDA", "TT.TIPO",
                            "TT.SUBTIPO_TRANSACAO", "FMC.NUMERO_NOTA_FISCAL",
                            "FMC.FATOPERACAO_ORIGINAL"})
        SQL += QStringLiteral(", ") + QLatin1String(col) + dir;
}

double TCalculoMediaMovel::MediaPonderada(double Atual, double Movimento) const
{
    // A zero total weight gives zero instead of dividing by zero.
    if (Q0 + Q1 == 0)
        return 0;
    // Example: 10 units averaged at 2.00 (Q0) and 5 entering at 5.00 (Q1) give (20 + 25) / 15 =
    // 3.00 before ArredondaValor.
    return ArredondaValor(-2, (Q0 * Atual + Q1 * Movimento) / (Q0 + Q1));
}

void TCalculoMediaMovel::BuscaUltimaMedia(int ItemMedia)
{
    TSQLDataSet *q = M.sdsConsulta;
    q->Close();
    // Only the first row is read: the latest stored date before the period for this item, Empresa
    // and Revenda.
    q->SetCommandText(QStringLiteral(" select emm.VL_UNIT_ICMS_OP_ESTOQUE, emm.VL_UNIT_ICMS_ST_ESTOQUE,"
                                     "     emm.VL_BASE_ICMS_ST_ESTOQUE, emm.VL_UNIT_FCP_ICMS_ST_ESTOQUE"
                                     "  from efd_media_movel_ponderada emm  where emm.ITEM_ESTOQUE = ")
                      + QString::number(ItemMedia)
                      + QStringLiteral("   and emm.EMPRESA = ") + QString::number(Empresa)
                      + QStringLiteral("   and emm.REVENDA = ") + QString::number(Revenda)
                      + QStringLiteral("   and emm.dta_operacao < ") + Data(DataIni)
                      + QStringLiteral(" order by emm.dta_operacao desc"));
    q->Open();
    if (!q->IsEmpty()) {
        MediaIcms = Valor(q, "VL_UNIT_ICMS_OP_ESTOQUE");
        MediaSt = Valor(q, "VL_UNIT_ICMS_ST_ESTOQUE");
        MediaBaseSt = Valor(q, "VL_BASE_ICMS_ST_ESTOQUE");
        MediaFcp = Valor(q, "VL_UNIT_FCP_ICMS_ST_ESTOQUE");
    } else {
        // Without an earlier stored average, the item starts with all four averages at zero.
        MediaIcms = MediaSt = MediaBaseSt = MediaFcp = 0;
    }
    q->Close();
}

void TCalculoMediaMovel::RecalculaSaldoInicial()
{
    // Runs while sdsMovimentos sits on the item's first movement of the period, which supplies the
    // item and its public code.
    TSQLDataSet *mov = M.sdsMovimentos;
    const int item = mov->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    const QString itemPub = Texto(mov, "ITEM_ESTOQUE_PUB");

    QString sql;
    MontaSqlMovimentos(true, item, sql);
    TSQLDataSet *h = M.sdsHistorico;
    h->Close();
    h->SetCommandText(sql);
    h->Open();
    // Walks earlier purchases newest first until they cover the opening balance Saldo. A purchase
    // larger than what remains counts only for the remainder.
    double restante = Saldo;
    double somado = 0;
    QString notas;
    // If the history ends first, the averages cover less than Saldo, yet the row below still
    // records the whole Saldo.
    while (restante > 0 && !h->Eof()) {
        const double quantidade = Valor(h, "Quantidade");
        const double tomado = std::min(quantidade, restante);
        // Q0 is the full quantity of the purchases already walked, and Q1 the part taken from this
        // one. Example: Saldo 15, newest purchase 10 units at ST 2.00, next 20 at 5.00. The first
        // step gives 2.00 (Q0 0, Q1 10), the second gives (10 x 2 + 5 x 5) / 15 = 3.00 (Q0 10, Q1
        // 5), and 0 remains, ending the walk.
        Q0 = somado;
        Q1 = tomado;
        MediaSt = MediaPonderada(MediaSt, Valor(h, "VAL_ICMS_ST"));
        MediaBaseSt = MediaPonderada(MediaBaseSt, Valor(h, "BASE_ICMS_ST"));
        MediaIcms = MediaPonderada(MediaIcms, Valor(h, "VALOR_ICMS"));
        MediaFcp = MediaPonderada(MediaFcp, Valor(h, "VAL_FCP_ST"));
        somado += quantidade;
        restante -= tomado;
        // The notes grow with each invoice and the quantity taken from it; every log line of the
        // walk carries the notes so far.
        notas += QStringLiteral(" NF:") + Numero(Valor(h, "NUMERO_NOTA_FISCAL")) + u'='
                 + Numero(tomado);
        if (GravaLog)
            LogSaldoInic.Escreve(
                QStringList{QString::number(Empresa), QString::number(Revenda),
                            rtl::DateToStr(std::floor(h->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime())),
                            itemPub, QString::number(item), ValorLog(quantidade),
                            Texto(h, "TIPO"), ValorLog(tomado), ValorLog(Valor(h, "VALOR_ICMS")),
                            ValorLog(Valor(h, "VAL_ICMS_ST")), ValorLog(Valor(h, "BASE_ICMS_ST")),
                            ValorLog(Valor(h, "VAL_FCP_ST")), TextoLog(notas)}
                    .join(u';'));
        h->Next();
    }
    h->Close();

    TClientDataSet *cds = M.cdsImpostos;
    // The opening row is dated the day before the period, so GravaLinhas deletes that day's stored
    // row for this item before inserting it.
    cds->Append();
    Campo("EMPRESA")->SetAsInteger(Empresa);
    Campo("REVENDA")->SetAsInteger(Revenda);
    Campo("ITEM_ESTOQUE")->SetAsInteger(item);
    Campo("ITEM_ESTOQUE_PUB")->SetAsString(itemPub);
    Campo("DTA_OPERACAO")->SetAsDateTime(DataIni - 1);
    Campo("VL_UNIT_ICMS_OP_ESTOQUE")->SetAsFloat(MediaIcms);
    Campo("VL_UNIT_ICMS_ST_ESTOQUE")->SetAsFloat(MediaSt);
    Campo("VL_BASE_ICMS_ST_ESTOQUE")->SetAsFloat(MediaBaseSt);
    Campo("VL_UNIT_FCP_ICMS_ST_ESTOQUE")->SetAsFloat(MediaFcp);
    Campo("QUANTIDADE")->SetAsFloat(Saldo);
    // HISTORICO is emptied first so AcrescentaHistorico starts from nothing, giving the marker,
    // the balance and the notes, e.g. X (15 NF:1234=10 NF:1240=5).
    Campo("HISTORICO")->SetAsString(QString());
    AcrescentaHistorico(Marcador + QStringLiteral(" (") + Numero(Saldo) + notas + u')');
    cds->Post();
    // Logged as type I, which leaves the invoice columns of the line blank.
    if (GravaLog)
        GravaLogPorNota(QStringLiteral("I"), Saldo);
}

void TCalculoMediaMovel::Executa(const QString &sql)
{
    if (!M.ExecutaComandoDML(M.Conexao(), sql))
        throw rtl::Exception(M.UltimoErro());
}

void TCalculoMediaMovel::ExcluiMediasPeriodo()
{
    // With the recomputation the day before the period is not in this
    // delete: each item that gets a new opening row has its row of that day
    // deleted just before the insert, so the other items' rows stay.
    QString sql = QStringLiteral(" delete from EFD_MEDIA_MOVEL_PONDERADA   where  EMPRESA = ")
                  + QString::number(Empresa) + QStringLiteral("  and    REVENDA = ")
                  + QString::number(Revenda) + QStringLiteral("  and    DTA_OPERACAO BETWEEN ")
                  + Data(DataIni) + QStringLiteral(" AND ") + Data(DataFim);
    // With a positive Item, only that item's stored rows of the period are deleted.
    if (Item > 0)
        sql += QStringLiteral(" and ITEM_ESTOQUE =") + QString::number(Item);
    Executa(sql);
}

void TCalculoMediaMovel::GravaLogPorNota(const QString &Tipo, double Quantidade)
{
    // The four invoice values are written only for entries; for exits and the opening row, those
    // columns stay empty.
    const bool entrada = Tipo == u"E";
    TSQLDataSet *mov = M.sdsMovimentos;
    auto nf = [&](const char *nome) { return entrada ? ValorLog(Valor(mov, nome)) : QString(); };
    // The other columns come from the current cdsImpostos row, so the caller must have that row
    // positioned.
    LogPorNota.Escreve(
        QStringList{Campo("EMPRESA")->AsString(), Campo("REVENDA")->AsString(),
                    rtl::DateToStr(Campo("DTA_OPERACAO")->AsDateTime()),
                    Campo("ITEM_ESTOQUE_PUB")->AsString(), Campo("ITEM_ESTOQUE")->AsString(),
                    ValorLog(Quantidade), Tipo, ValorLog(Campo("QUANTIDADE")->AsFloat()),
                    ValorLog(Campo("VL_UNIT_ICMS_OP_ESTOQUE")->AsFloat()),
                    ValorLog(Campo("VL_UNIT_ICMS_ST_ESTOQUE")->AsFloat()),
                    ValorLog(Campo("VL_BASE_ICMS_ST_ESTOQUE")->AsFloat()),
                    ValorLog(Campo("VL_UNIT_FCP_ICMS_ST_ESTOQUE")->AsFloat()), nf("VALOR_ICMS"),
                    nf("VAL_ICMS_ST"), nf("BASE_ICMS_ST"), nf("VAL_FCP_ST"),
                    TextoLog(Campo("HISTORICO")->AsString())}
            .join(u';'));
}

void TCalculoMediaMovel::AcrescentaHistorico(const QString &texto)
{
    TField *f = Campo("HISTORICO");
    // Once the text reaches 400 characters, later additions are lost, so the earliest invoices of
    // a day survive.
    f->SetAsString((f->AsString() + texto).left(kTamanhoHistorico));
}

void TCalculoMediaMovel::LeMediasDaLinha()
{
    // After an entry, the running averages are reloaded from the row, whatever the entry wrote to
    // it.
    MediaIcms = Campo("VL_UNIT_ICMS_OP_ESTOQUE")->AsFloat();
    MediaSt = Campo("VL_UNIT_ICMS_ST_ESTOQUE")->AsFloat();
    MediaBaseSt = Campo("VL_BASE_ICMS_ST_ESTOQUE")->AsFloat();
    MediaFcp = Campo("VL_UNIT_FCP_ICMS_ST_ESTOQUE")->AsFloat();
}

void TCalculoMediaMovel::GravaLinhas()
{
    const QString insert = QStringLiteral(
        " insert into EFD_MEDIA_MOVEL_PONDERADA(              EMPRESA             ,REVENDA"
        "             ,ITEM_ESTOQUE             ,DTA_OPERACAO             ,VL_UNIT_ICMS_OP_ESTOQUE"
        "             ,VL_UNIT_ICMS_ST_ESTOQUE             ,VL_BASE_ICMS_ST_ESTOQUE"
        "             , HISTORICO                          ,VL_UNIT_FCP_ICMS_ST_ESTOQUE  ) values (  ");
    const rtl::TDateTime diaAnterior = DataIni - 1;
    TClientDataSet *cds = M.cdsImpostos;
    // Rows are written in index order: by item, then by day, with the opening row first.
    cds->First();
    while (!cds->Eof()) {
        const double icms = Campo("VL_UNIT_ICMS_OP_ESTOQUE")->AsFloat();
        const double st = Campo("VL_UNIT_ICMS_ST_ESTOQUE")->AsFloat();
        const double base = Campo("VL_BASE_ICMS_ST_ESTOQUE")->AsFloat();
        const double fcp = Campo("VL_UNIT_FCP_ICMS_ST_ESTOQUE")->AsFloat();
        const double saldo = Campo("QUANTIDADE")->AsFloat();
        // A row whose five values add up to zero is not written.
        if (icms + st + base + saldo + fcp != 0) {
            const rtl::TDateTime dia = Campo("DTA_OPERACAO")->AsDateTime();
            const QString item = Campo("ITEM_ESTOQUE")->AsString();
            // Only opening rows carry the day before the period. ExcluiMediasPeriodo left that day
            // alone, so the stored row for this item is deleted here.
            if (dia == diaAnterior)
                Executa(QStringLiteral(" delete from EFD_MEDIA_MOVEL_PONDERADA   where  EMPRESA = ")
                        + QString::number(Empresa) + QStringLiteral("  and    REVENDA = ")
                        + QString::number(Revenda) + QStringLiteral("  and    DTA_OPERACAO = ")
                        + Data(dia) + QStringLiteral(" and ITEM_ESTOQUE =") + item);
            // Values are written with a point as decimal separator and the history as a quoted
            // literal; each insert is its own statement.
            const QString sql =
                insert
                + QStringList{Campo("EMPRESA")->AsString(), Campo("REVENDA")->AsString(), item,
                              Data(dia), ValorSql(icms), ValorSql(st), ValorSql(base),
                              rtl::QuotedStr(Campo("HISTORICO")->AsString()), ValorSql(fcp)}
                      .join(QStringLiteral(" ,"))
                + u')';
            Executa(sql);
            if (GravaLog)
                LogMedia.Escreve(QStringList{Campo("EMPRESA")->AsString(),
                                             Campo("REVENDA")->AsString(), rtl::DateToStr(dia),
                                             Campo("ITEM_ESTOQUE_PUB")->AsString(), item,
                                             ValorLog(saldo), ValorLog(icms), ValorLog(st),
                                             ValorLog(base), ValorLog(fcp),
                                             TextoLog(Campo("HISTORICO")->AsString())}
                                     .join(u';'));
        }
        cds->Next();
    }
}

void TCalculoMediaMovel::Executa()
{
    // When the UF does not use the average, nothing is deleted or written.
    if (!EstadoUsaMedia())
        return;
    AbreCds();
    try {
        if (GravaLog)
            AbreLogs();
        // Deletion precedes the replay, so the inserts in GravaLinhas meet no stored row of the
        // period.
        ExcluiMediasPeriodo();

        QString sql;
        MontaSqlMovimentos(false, Item, sql);
        TSQLDataSet *mov = M.sdsMovimentos;
        TClientDataSet *cds = M.cdsImpostos;
        mov->Close();
        mov->SetCommandText(sql);
        mov->Open();
        TField *fItem = mov->FieldByName(QStringLiteral("ITEM_ESTOQUE"));
        TField *fData = mov->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"));
        bool primeiro = true;
        int itemAnterior = 0;
        while (!mov->Eof()) {
            const int item = fItem->AsInteger();
            if (primeiro || item != itemAnterior) {
                primeiro = false;
                itemAnterior = item;
                // Each item starts from a zero balance and zero averages. Only a positive
                // QTD_CONTABIL seeds a balance and an opening average, so an item without one
                // starts empty even when Recalcula is set.
                Saldo = MediaIcms = MediaSt = MediaBaseSt = MediaFcp = 0;
                const double qtdContabil = Valor(mov, "QTD_CONTABIL");
                if (qtdContabil > 0) {
                    Saldo = qtdContabil;
                    if (Recalcula)
                        RecalculaSaldoInicial();
                    else
                        BuscaUltimaMedia(item);
                }
                // The item's first line in the average log states the opening balance, not a
                // stored row.
                if (GravaLog)
                    LogMedia.Escreve(QStringList{QString::number(Empresa), QString::number(Revenda),
                                                 rtl::DateToStr(DataIni), Texto(mov, "ITEM_ESTOQUE_PUB"),
                                                 QString::number(item) + QStringLiteral(" SALDO INICIAL = "),
                                                 ValorLog(qtdContabil)}
                                         .join(u';'));
            }

            // The working row is the item's day: the movement's time of day
            // does not make a row of its own.
            const rtl::TDateTime dia = std::floor(fData->AsDateTime());
            // Several movements of one item on one day meet the same row: the first creates it and
            // later ones edit it, so the row ends with the day's last balance and averages.
            if (cds->FindKey({Empresa, Revenda, item, dia})) {
                cds->Edit();
            } else {
                cds->Append();
                Campo("EMPRESA")->SetAsInteger(Empresa);
                Campo("REVENDA")->SetAsInteger(Revenda);
                Campo("ITEM_ESTOQUE")->SetAsInteger(item);
                Campo("DTA_OPERACAO")->SetAsDateTime(dia);
                Campo("ITEM_ESTOQUE_PUB")->SetAsString(Texto(mov, "ITEM_ESTOQUE_PUB"));
            }

            const QString tipo = Texto(mov, "TIPO").trimmed();
            const double quantidade = Valor(mov, "Quantidade");
            QString sinal;
            // An exit keeps the averages unchanged, copies them to the row and lowers the balance,
            // which may go below zero.
            if (tipo == u"S") {
                Campo("VL_UNIT_ICMS_OP_ESTOQUE")->SetAsFloat(MediaIcms);
                Campo("VL_UNIT_ICMS_ST_ESTOQUE")->SetAsFloat(MediaSt);
                Campo("VL_BASE_ICMS_ST_ESTOQUE")->SetAsFloat(MediaBaseSt);
                Campo("VL_UNIT_FCP_ICMS_ST_ESTOQUE")->SetAsFloat(MediaFcp);
                Saldo -= quantidade;
                Campo("QUANTIDADE")->SetAsFloat(Saldo);
                sinal = QStringLiteral("-");
            } else if (quantidade > 0) {
                sinal = QStringLiteral("+");
                // An entry weighs the balance before it (Q0) against its own quantity (Q1).
                Q0 = Saldo;
                Q1 = quantidade;
                Saldo += quantidade;
                Campo("QUANTIDADE")->SetAsFloat(Saldo);
                // With no positive balance after the entry, the row's averages are not touched.
                if (Saldo > 0) {
                    const QString subtipo = Texto(mov, "SUBTIPO_TRANSACAO").trimmed();
                    // Subtypes A and D copy the current averages without weighing the entry's
                    // values.
                    if (subtipo == u"A" || subtipo == u"D") {
                        Campo("VL_UNIT_ICMS_OP_ESTOQUE")->SetAsFloat(MediaIcms);
                        Campo("VL_UNIT_ICMS_ST_ESTOQUE")->SetAsFloat(MediaSt);
                        Campo("VL_BASE_ICMS_ST_ESTOQUE")->SetAsFloat(MediaBaseSt);
                        Campo("VL_UNIT_FCP_ICMS_ST_ESTOQUE")->SetAsFloat(MediaFcp);
                    } else {
                        // FCP is always weighed. ST is weighed only when the entry or the average
                        // is positive, and its base only inside that case; ICMS follows the same
                        // rule. Example: balance 10 at ST 2.00 with an entry of 5 at 5.00 gives
                        // 3.00, while an entry with ST 0 on an average of 0 leaves ST as the row
                        // had it.
                        Campo("VL_UNIT_FCP_ICMS_ST_ESTOQUE")
                            ->SetAsFloat(MediaPonderada(MediaFcp, Valor(mov, "VAL_FCP_ST")));
                        const double st = Valor(mov, "VAL_ICMS_ST");
                        if (st > 0 || MediaSt > 0) {
                            Campo("VL_UNIT_ICMS_ST_ESTOQUE")->SetAsFloat(MediaPonderada(MediaSt, st));
                            const double base = Valor(mov, "BASE_ICMS_ST");
                            if (base > 0 || MediaBaseSt > 0)
                                Campo("VL_BASE_ICMS_ST_ESTOQUE")
                                    ->SetAsFloat(MediaPonderada(MediaBaseSt, base));
                        }
                        const double icms = Valor(mov, "VALOR_ICMS");
                        if (icms > 0 || MediaIcms > 0)
                            Campo("VL_UNIT_ICMS_OP_ESTOQUE")->SetAsFloat(MediaPonderada(MediaIcms, icms));
                    }
                }
                LeMediasDaLinha();
            }

            // Appends, e.g., 1234(X +5 Sld:15): invoice, transaction type, signed quantity and the
            // balance after it. A movement that is neither an exit nor a positive entry gets no
            // sign.
            AcrescentaHistorico(u' ' + Numero(Valor(mov, "NUMERO_NOTA_FISCAL")) + u'('
                                + Texto(mov, "TIPO_TRANSACAO").trimmed() + u' ' + sinal
                                + Numero(quantidade) + QStringLiteral(" Sld:")
                                + Numero(Campo("QUANTIDADE")->AsFloat()) + u')');
            // Logged before Post, while the row still holds this movement's values.
            if (GravaLog)
                GravaLogPorNota(tipo, quantidade);
            cds->Post();
            mov->Next();
        }
        mov->Close();

        GravaLinhas();
    } catch (...) {
        // On any failure, the datasets and logs are closed and the exception goes on; cdsImpostos
        // keeps whatever rows were built.
        M.sdsMovimentos->Close();
        M.sdsHistorico->Close();
        FechaLogs();
        throw;
    }

    M.sdsMovimentos->Close();
    FechaLogs();
}

} // namespace

void TdmFuncoesGeraisServer::CalculaMediaMovelPonderada(int Empresa, int Revenda, int Item,
                                                        rtl::TDateTime DataIni,
                                                        rtl::TDateTime DataFim,
                                                        const QString &CaminhoLog)
{
    // Rebinds to the current connection first, so a connection changed since the last call is
    // used.
    SetaConexao();
    // Each call builds its own calculation state, so nothing carries over between calls except
    // cdsImpostos, which AbreCds recreates.
    TCalculoMediaMovel calculo(*this, Empresa, Revenda, Item, DataIni, DataFim, CaminhoLog);
    calculo.Executa();
}
