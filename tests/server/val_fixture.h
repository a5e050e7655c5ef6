#pragma once
// Ground of the incoming-invoice validation tests: one small invoice (header,
// items, CFOP, tax codes, stock items and their relations, transaction type,
// dealership and parts parameters) written into the test database, a
// message channel that records what the operation sends and answers as
// scripted, and the server module with the validation's private routines
// opened up.
#include "server/ValidacaoNotaEntrada.h"
#include "server/udmGeralServer.h"
#include "servidor_apoio.h"

#include "framework/BrevikUtilsCallback.h"
#include "platform/data/DBClient.h"

#include <QMap>
#include <QStringList>
#include <QVector>

#include <deque>
#include <optional>

// Records every text sent through it; answers the scripted replies in order,
// then `Padrao`.
class CallbackRoteirizado : public TDBXCallback
{
public:
    QStringList Recebidas;
    std::deque<TJSONValue> Respostas;
    TJSONValue Padrao = true;
    TJSONValue Execute(const TJSONValue &Arg) override
    {
        Recebidas << QString::fromStdString(Arg.is_string() ? Arg.get<std::string>() : Arg.dump());
        if (Respostas.empty())
            return Padrao;
        TJSONValue r = Respostas.front();
        Respostas.pop_front();
        return r;
    }
};

// The module with the validation's own routines reachable, and the contact's
// presence and final-consumer answer scriptable (the real one reads contact
// data no validation test needs).
class TdmGeralServerValidacao : public TdmGeralServer
{
public:
    using TdmGeralServer::TdmGeralServer;
    using TdmGeralServer::AcumulaValorPorNCM;
    using TdmGeralServer::CalculaRebateItem;
    using TdmGeralServer::CriaValorPorNCM;

    struct TConsumidor
    {
        int IndPres = 0;
        QString ConsFinal;
        bool ZonaFranca = false;
    };
    std::optional<TConsumidor> Consumidor;
    void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int &PIndPres,
                                  QString &PConsFinal, const QString &PUFRevenda,
                                  bool &PEhZonaFrancaManaus) override
    {
        if (!Consumidor) {
            TdmGeralServer::RetornaIndPresEConsFinal(PEmpresa, PRevenda, PContato, PIndPres,
                                                     PConsFinal, PUFRevenda,
                                                     PEhZonaFrancaManaus);
            return;
        }
        PIndPres = Consumidor->IndPres;
        PConsFinal = Consumidor->ConsFinal;
        PEhZonaFrancaManaus = Consumidor->ZonaFranca;
    }
};

// SQL literals for the column maps below.
inline QString Num(double v)
{
    return QString::number(v, 'f', 6);
}
inline QString Txt(const QString &v)
{
    QString t = v;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// An invoice of company 1, dealership 1: number 1001, series '1',
// transaction 'E01', counter 1. Every table gets one plain row that the
// tests change column by column (values are SQL literals) before Grava.
class NotaEntradaFixture
{
public:
    using Colunas = QMap<QString, QString>;

    static constexpr int kEmpresa = 1;
    static constexpr int kRevenda = 1;
    static constexpr int kNumero = 1001;
    static constexpr int kCFOP = 1102;
    static constexpr int kTributacao = 10;

    // FAT_MOVIMENTO_CAPA beyond the key. TOT_MERCADORIA, when not set, is the
    // sum of the items' values.
    Colunas Cabecalho{{"CALCULAR_IPI", Txt("N")}, {"TOT_IPI", "0"}, {"CONTATO", "0"},
                      {"CLIENTE", "500"}, {"UF_CLIENTE", Txt("SP")}};
    // FAT_MOVIMENTO_ITEM beyond the key and ORDEM (1, 2, ... in list order).
    QVector<Colunas> Itens;
    Colunas TipoTransacao{{"CALCULA_PIS_COFINS", Txt("S")}, {"TIPO", Txt("E")},
                          {"SUBTIPO_TRANSACAO", Txt("N")}};
    Colunas Revenda{{"TRIBUTA_FRETE", "10"}, {"TRIBUTA_SEGURO", "10"},
                    {"TRIBUTA_ENCARGOS", "10"}, {"PCT_PIS", "1.65"}, {"PCT_COFINS", "7.6"}};
    Colunas CFOP{{"ALIQUOTA_ICMS", "18"}, {"ARREDONDA_ICMS", Txt("S")}};
    // Tax codes of company 1 by code.
    QMap<int, Colunas> Tributacoes{
        {kTributacao, {{"OPERACAO_FISCAL", Txt("1")}, {"BASE_ICM", "100"},
                       {"SUBSTITUICAO", Txt("N")}, {"BCRED_ISEN_OUT", Txt("O")}}}};
    // PEC_PARAMETRO of the dealership (none when empty).
    Colunas ParametroPecas;
    // FAT_TOLERANCIA of the dealership (none when empty).
    Colunas Tolerancia;
    // PEC_ITEM_ESTOQUE rows by stock item; every item the invoice names gets
    // a row and a relation to itself unless it is listed in SemRelacao.
    QMap<int, Colunas> Estoque;
    QList<int> SemRelacao;
    // Any further statement, run after the rows above.
    QStringList Extras;
    // Every stock item gets, after Extras, a stock row of the dealership
    // (quantity and value 0) unless one was written: an entry of an item
    // without one is refused.
    bool EstoqueNaRevenda = true;
    // The invoice's series (the key's text part that callers type).
    QString Serie = QStringLiteral("1");

    // Adds an item of that value and stock item (101, 102... by default).
    Colunas &AdicionaItem(double valor, int item = 0)
    {
        if (item == 0)
            item = 101 + int(Itens.size());
        Itens.push_back({{"ITEM_ESTOQUE", QString::number(item)},
                         {"QUANTIDADE", "1"},
                         {"VAL_TOTAL_NOTA_ITEM", Num(valor)},
                         {"INDTOT", "1"},
                         {"CODFISCAL_OPERACAO", QString::number(kCFOP)},
                         {"CODTRIBUTACAO_ITEM", QString::number(kTributacao)},
                         {"CALCULADO", Txt("N")}});
        return Itens.back();
    }

    void Grava(TestDatabase &db)
    {
        QStringList sql;
        sql << Insere("GER_REVENDA", Com(Revenda, {{"EMPRESA", "1"}, {"REVENDA", "1"}}));
        sql << Insere("FAT_TIPO_TRANSACAO", Com(TipoTransacao, {{"TIPO_TRANSACAO", Txt("E01")}}));
        sql << Insere("FAT_CODFISCAL_OPERACAO",
                      Com(CFOP, {{"EMPRESA", "1"}, {"REVENDA", "1"},
                                 {"CODFISCAL_OPERACAO", QString::number(kCFOP)}}));
        for (auto it = Tributacoes.cbegin(); it != Tributacoes.cend(); ++it)
            sql << Insere("GER_CODIGO_TRIBUTACAO",
                          Com(*it, {{"EMPRESA", "1"}, {"CODIGO_TRIBUTACAO", QString::number(it.key())}}));
        if (!ParametroPecas.isEmpty())
            sql << Insere("PEC_PARAMETRO", Com(ParametroPecas, {{"EMPRESA", "1"}, {"REVENDA", "1"}}));
        if (!Tolerancia.isEmpty())
            sql << Insere("FAT_TOLERANCIA", Com(Tolerancia, {{"EMPRESA", "1"}, {"REVENDA", "1"}}));

        QMap<int, Colunas> estoque = Estoque;
        double total = 0;
        for (const Colunas &i : Itens) {
            total += i.value("VAL_TOTAL_NOTA_ITEM").toDouble();
            const int item = i.value("ITEM_ESTOQUE").toInt();
            if (!estoque.contains(item))
                estoque.insert(item, {});
        }
        for (auto it = estoque.cbegin(); it != estoque.cend(); ++it) {
            const QString item = QString::number(it.key());
            sql << Insere("PEC_ITEM_ESTOQUE",
                          Com(*it, {{"EMPRESA", "1"}, {"ITEM_ESTOQUE", item},
                                    {"ITEM_ESTOQUE_PUB", Txt("P" + item)}}));
            if (!SemRelacao.contains(it.key()))
                sql << QStringLiteral("insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, "
                                      "ITEM_ESTOQUE) values (1, %1, %1)")
                           .arg(item);
        }

        Colunas capa = Com(Cabecalho, Chave());
        if (!capa.contains("TOT_MERCADORIA"))
            capa.insert("TOT_MERCADORIA", Num(total));
        sql << Insere("FAT_MOVIMENTO_CAPA", capa);
        for (int i = 0; i < Itens.size(); ++i) {
            Colunas item = Com(Itens[i], Chave());
            item.insert("ORDEM", QString::number(i + 1));
            sql << Insere("FAT_MOVIMENTO_ITEM", item);
        }
        sql << Extras;
        if (EstoqueNaRevenda)
            for (auto it = estoque.cbegin(); it != estoque.cend(); ++it)
                sql << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL,"
                                      " VAL_ESTOQUE) select 1, 1, %1, 0, 0 from RDB$DATABASE where not exists"
                                      " (select 1 from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 1"
                                      " and ITEM_ESTOQUE = %1)")
                           .arg(it.key());
        db.load(sql);
    }

    // The key packet the caller sends as poNota (another number: no header).
    static DataPacket PacoteChave(int numero = kNumero, const QString &serie = QStringLiteral("1"))
    {
        TClientDataSet cds;
        cds.FieldDefs().Add(QStringLiteral("EMPRESA"), ftInteger);
        cds.FieldDefs().Add(QStringLiteral("REVENDA"), ftInteger);
        cds.FieldDefs().Add(QStringLiteral("NUMERO_NOTA_FISCAL"), ftFloat);
        cds.FieldDefs().Add(QStringLiteral("SERIE_NOTA_FISCAL"), ftString, 5);
        cds.FieldDefs().Add(QStringLiteral("TIPO_TRANSACAO"), ftString, 5);
        cds.FieldDefs().Add(QStringLiteral("CONTADOR"), ftInteger);
        cds.CreateDataSet();
        cds.AppendRecord({kEmpresa, kRevenda, double(numero), serie, QStringLiteral("E01"), 1});
        return cds.Data();
    }

    // An import-declaration packet with one row (its content is not read:
    // only whether it has rows).
    static DataPacket PacoteDI()
    {
        TClientDataSet cds;
        cds.FieldDefs().Add(QStringLiteral("NUMERO_ADICAO"), ftInteger);
        cds.FieldDefs().Add(QStringLiteral("POSICAO_FISCAL"), ftString, 8);
        cds.CreateDataSet();
        cds.AppendRecord({1, QStringLiteral("87089990")});
        return cds.Data();
    }

private:
    Colunas Chave() const
    {
        return {{"EMPRESA", "1"}, {"REVENDA", "1"}, {"NUMERO_NOTA_FISCAL", QString::number(kNumero)},
                {"SERIE_NOTA_FISCAL", Txt(Serie)}, {"TIPO_TRANSACAO", Txt("E01")}, {"CONTADOR", "1"}};
    }
    static Colunas Com(Colunas base, const Colunas &mais)
    {
        for (auto it = mais.cbegin(); it != mais.cend(); ++it)
            if (!base.contains(it.key()))
                base.insert(it.key(), it.value());
        return base;
    }
    static QString Insere(const QString &tabela, const Colunas &c)
    {
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(tabela, QStringList(c.keys()).join(QStringLiteral(", ")),
                 QStringList(c.values()).join(QStringLiteral(", ")));
    }
};

// The module on a private database with the fixture and the channel; Valida
// runs the whole operation with the switches in `args`.
class ValidacaoNotaFirebird : public ServidorGeralFirebird<TdmGeralServerValidacao>
{
protected:
    void PreparaSessao() override { aplicacao.SetUFRevenda(QStringLiteral("SP")); }

    bool Valida(DataPacket *nota = nullptr, DataPacket di = {})
    {
        DataPacket chave = NotaEntradaFixture::PacoteChave(NotaEntradaFixture::kNumero, this->nota.Serie);
        DataPacket &poNota = nota ? *nota : chave;
        const TArgumentosValidacaoNota &a = args;
        return servidor->ValidaItensNotaEntrada(
            poNota, di, a.GravarDados, a.ImprimeNota, a.EstPecas_ST, a.Soma_FretePF_ICMRet,
            a.PedeCodTributacao, a.Tipo_Desconto, a.Margem_Lucro, a.Nota_Devolvida,
            a.Conferencia, a.TotMercadoria_devol, a.UsarEstesVlrsICMSRet,
            a.CalculaICMSRetARessarcir, a.UsarEstesVlrsICMSNormal, a.UsarEstesVlrsPisCofins,
            a.UsarEsteVlrFreteRateio, a.UsarEstesVlrsICMSOutros, a.UsarBasePisCofinsInformada,
            a.UsarEstesVlrsICMSRetRecol, erro, &callback, a.UsarCustoMedio,
            a.PAjustarDiferencas, a.AliqICMSDiferRev);
    }

    // A run held by the test, for running phases one by one.
    std::unique_ptr<TValidacaoNotaEntrada> NovaValidacao()
    {
        return std::make_unique<TValidacaoNotaEntrada>(*servidor, args, &callback);
    }
    // Header opened and settings read (the header checks are not run).
    std::unique_ptr<TValidacaoNotaEntrada> Configurada()
    {
        auto v = NovaValidacao();
        v->AbreCabecalho(NotaEntradaFixture::PacoteChave(NotaEntradaFixture::kNumero, nota.Serie));
        v->LeConfiguracoes();
        return v;
    }
    // Every phase up to and including the per-item tax walk.
    std::unique_ptr<TValidacaoNotaEntrada> Calculada()
    {
        auto v = Configurada();
        v->CriaListaItens();
        v->PrimeiraPassagemItens();
        v->ConfereTotaisPrimeiraPassagem();
        v->RateiaValores();
        v->CalculaImpostosItens();
        return v;
    }

    QVariant Coluna(const QString &sql) { return db.scalar(sql); }
    // A column of the stored invoice row of a given ORDEM.
    QVariant LinhaVar(int ordem, const char *campo)
    {
        return Coluna(QStringLiteral("select %1 from FAT_MOVIMENTO_ITEM where ORDEM = %2")
                          .arg(QLatin1String(campo))
                          .arg(ordem));
    }
    double Linha(int ordem, const char *campo) { return LinhaVar(ordem, campo).toDouble(); }

    NotaEntradaFixture nota;
    TArgumentosValidacaoNota args;
    CallbackRoteirizado callback;
    bool erro = false;
};
