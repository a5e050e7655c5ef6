// The incoming-invoice auxiliary operations of the general server module on a
// Firebird copy: the zero-value condition of a contact, the supplier's
// duplicate invoice across companies, and the overwrite of a header's totals,
// including values that must not reach the statement as they are.
#include "servidor_apoio.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

#define T QStringLiteral

QString MensagemNumero(const QString &valor)
{
    return T("'%1' não é um número válido para o comando SQL").arg(valor);
}

class AuxNotaEntrada : public ServidorGeralFirebird<>
{
protected:
    void SetUp() override
    {
        ServidorGeralFirebird::SetUp();
        // E1: incoming return; E2: ordinary incoming; S1: outgoing.
        db.exec(T("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E1', 'E', 'D')"));
        db.exec(T("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E2', 'E', 'N')"));
        db.exec(T("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S1', 'S', 'N')"));
    }

    int contador = 0;
    void Capa(int empresa, int revenda, int nota, const QString &serie, const QString &transacao,
              const QString &colunas, const QString &valores)
    {
        db.exec(T("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                  "TIPO_TRANSACAO, CONTADOR%1) values (%2, %3, %4, '%5', '%6', %7%8)")
                    .arg(colunas.isEmpty() ? QString() : T(", ") + colunas)
                    .arg(empresa)
                    .arg(revenda)
                    .arg(nota)
                    .arg(QString(serie).replace(T("'"), T("''")), transacao)
                    .arg(++contador)
                    .arg(valores.isEmpty() ? QString() : T(", ") + valores));
    }
};

// ---- BloqueiaCondicaoZerada

TEST_F(AuxNotaEntrada, ZeroNetReturnExcusesTheContactOnlyWhereTheWorkshopDoesNotBlock)
{
    db.exec(T("insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_OS_ZERADA) values (1, 1, 'N')"));
    db.exec(T("insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_OS_ZERADA) values (1, 2, 'N')"));
    // Returned invoices: 900 nets to zero, 901 to 10.00.
    Capa(1, 1, 10, T("1"), T("S1"), T("FATOPERACAO, TOT_NOTA_FISCAL, VALDESCONTO"), T("900, 100, 100"));
    Capa(1, 1, 11, T("1"), T("S1"), T("FATOPERACAO, TOT_NOTA_FISCAL, VALDESCONTO"), T("901, 100, 90"));
    // Contact 51 returned the zero-net invoice; 52 the other; 53 one that is
    // not there (the sum over no rows is 0, so it counts as zero-net, as
    // the statement reads); 54 a zero-net one through an ordinary incoming transaction;
    // 55 a zero-net one in another dealership.
    Capa(1, 1, 20, T("1"), T("E1"), T("CONTATO, FATOPERACAO_ORIGINAL"), T("51, 900"));
    Capa(1, 1, 21, T("1"), T("E1"), T("CONTATO, FATOPERACAO_ORIGINAL"), T("52, 901"));
    Capa(1, 1, 22, T("1"), T("E1"), T("CONTATO, FATOPERACAO_ORIGINAL"), T("53, 999"));
    Capa(1, 1, 23, T("1"), T("E2"), T("CONTATO, FATOPERACAO_ORIGINAL"), T("54, 900"));
    Capa(1, 2, 10, T("1"), T("S1"), T("FATOPERACAO, TOT_NOTA_FISCAL, VALDESCONTO"), T("900, 0, 0"));
    Capa(1, 2, 20, T("1"), T("E1"), T("CONTATO, FATOPERACAO_ORIGINAL"), T("55, 900"));

    const struct
    {
        int contato;
        bool esperado;
    } casos[] = {{50, true}, {51, false}, {52, true}, {53, false}, {54, true}, {55, true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.contato);
        EXPECT_EQ(servidor->BloqueiaCondicaoZerada(c.contato), c.esperado);
    }

    // A dealership that blocks zero-value service orders excuses nobody.
    db.exec(T("update OFI_PARAMETRO set BLOQUEAR_OS_ZERADA = 'S' where REVENDA = 1"));
    EXPECT_TRUE(servidor->BloqueiaCondicaoZerada(51));
    // The look-up leaves no cursor open on the module's dataset.
    EXPECT_FALSE(servidor->sdsConsultaLoc->Active());
}

// ---- ExisteNFMesmaNumeracaoSerieFornecedor

class AuxNotaFornecedor : public AuxNotaEntrada
{
protected:
    void SetUp() override
    {
        AuxNotaEntrada::SetUp();
        // 300 and 301 share a company tax id; 310 holds it too but is of no
        // known kind; 320 and 321 share a personal tax id.
        Cliente(300, T("'J'"));
        Cliente(301, T("'J'"));
        Cliente(302, T("'J'"));
        Cliente(310, T("'X'"));
        Cliente(311, T("null"));
        Cliente(320, T("'F'"));
        Cliente(321, T("'F'"));
        for (int c : {300, 301, 310, 311})
            db.exec(T("insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (%1, '12.345.678/0001-90')").arg(c));
        db.exec(T("insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (302, '99.999.999/0001-99')"));
        db.exec(T("insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (320, '123.456.789-09')"));
        db.exec(T("insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (321, '123.456.789-09')"));

        // Invoice 4512/1 of customer 301, consolidated, in company 1 dealership 2.
        Capa(1, 2, 4512, T("1"), T("E2"), T("CLIENTE, STATUS"), T("301, 'F'"));
        // Invoice 7/U of customer 321 in company 2 dealership 3.
        Capa(2, 3, 7, T("U"), T("E2"), T("CLIENTE, STATUS"), T("321, 'F'"));
        // Same number from 301 but not consolidated, and an outgoing one.
        Capa(1, 1, 5000, T("1"), T("E2"), T("CLIENTE, STATUS"), T("301, 'A'"));
        Capa(1, 1, 5001, T("1"), T("S1"), T("CLIENTE, STATUS"), T("301, 'F'"));
    }
    void Cliente(int cliente, const QString &fisJur)
    {
        db.exec(T("insert into FAT_CLIENTE (CLIENTE, FISJUR) values (%1, %2)").arg(cliente).arg(fisJur));
    }
    struct TResposta
    {
        bool existe = false;
        QString nota = T("chamador"), serie = T("chamador"), fornecedor = T("chamador"), empRevenda = T("chamador");
    };
    TResposta Existe(const QString &nota, const QString &serie, const QString &cliente)
    {
        TResposta r;
        r.existe = servidor->ExisteNFMesmaNumeracaoSerieFornecedor(nota, serie, cliente, r.nota, r.serie,
                                                                  r.fornecedor, r.empRevenda);
        return r;
    }
};

TEST_F(AuxNotaFornecedor, DuplicateIsFoundByTaxIdInAnyCompanyAndDealership)
{
    const TResposta r = Existe(T("4512"), T("1"), T("300"));
    EXPECT_TRUE(r.existe);
    EXPECT_EQ(r.nota, T("4512"));
    EXPECT_EQ(r.serie, T("1"));
    EXPECT_EQ(r.fornecedor, T("301"));
    EXPECT_EQ(r.empRevenda, T("1.2"));

    const TResposta f = Existe(T("7"), T("U"), T("320"));
    EXPECT_TRUE(f.existe);
    EXPECT_EQ(f.fornecedor, T("321"));
    EXPECT_EQ(f.empRevenda, T("2.3"));
}

TEST_F(AuxNotaFornecedor, NoDuplicateAnswersFalseWithEmptyOutputs)
{
    const struct
    {
        const char *caso, *nota, *serie, *cliente;
    } casos[] = {
        {"kind other than F or J", "4512", "1", "310"},
        {"kind not filled in", "4512", "1", "311"},
        {"unknown supplier", "4512", "1", "999"},
        {"another tax id", "4512", "1", "302"},
        {"another series", "4512", "2", "300"},
        {"not consolidated", "5000", "1", "300"},
        {"outgoing transaction", "5001", "1", "300"},
        {"a quote in the series is matched literally", "4512", "1' or '1' = '1", "300"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const TResposta r = Existe(QString::fromUtf8(c.nota), QString::fromUtf8(c.serie), QString::fromUtf8(c.cliente));
        EXPECT_FALSE(r.existe);
        EXPECT_EQ(r.nota, QString());
        EXPECT_EQ(r.serie, QString());
        EXPECT_EQ(r.fornecedor, QString());
        EXPECT_EQ(r.empRevenda, QString());
    }
}

TEST_F(AuxNotaFornecedor, NumberAndSupplierMustReadAsNumbers)
{
    const struct
    {
        const char *nota, *cliente, *invalido;
    } casos[] = {
        {"1,5", "300", "1,5"},
        {"4512 or 1=1", "300", "4512 or 1=1"},
        {"", "300", ""},
        {"4512", "300 or 1=1", "300 or 1=1"},
        {"4512", "", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nota + std::string(" / ") + c.cliente);
        try {
            Existe(QString::fromUtf8(c.nota), T("1"), QString::fromUtf8(c.cliente));
            ADD_FAILURE() << "no exception";
        } catch (const std::exception &e) {
            EXPECT_EQ(MensagemExcecao(e), MensagemNumero(QString::fromUtf8(c.invalido)));
        }
    }
}

// ---- AtualizaTotalOutros

class AuxTotalOutros : public AuxNotaEntrada
{
protected:
    void SetUp() override
    {
        AuxNotaEntrada::SetUp();
        // The header to update (its series holds a quote) and its neighbours:
        // the same number with series "A", the same key in another
        // dealership, another transaction and another contact.
        for (const auto &[revenda, serie, transacao, contato] :
             {std::tuple{1, "A'1", "E2", 60}, std::tuple{1, "A", "E2", 60}, std::tuple{2, "A'1", "E2", 60},
              std::tuple{1, "A'1", "E1", 60}, std::tuple{1, "A'1", "E2", 61}})
            Capa(1, revenda, 77, QString::fromUtf8(serie), QString::fromUtf8(transacao), T("CONTATO, VAL_ICMS"),
                 T("%1, 1.11").arg(contato));
    }
    // The sixteen values, in the order of the operation's arguments after the
    // series; `troca` replaces one of them.
    void Atualiza(const QString &contato, const QString &nota, int troca = -1, const QString &valor = {})
    {
        QStringList v;
        for (int i = 0; i < 16; ++i)
            v << QString::number(10 + i) + T(".25");
        if (troca >= 0)
            v[troca] = valor;
        servidor->AtualizaTotalOutros(contato, nota, T("E2"), T("A'1"), v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                      v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]);
    }
    std::string Linhas()
    {
        return db.scalar(T("select list(REVENDA || '/' || SERIE_NOTA_FISCAL || '/' || TIPO_TRANSACAO || '/' || "
                           "CONTATO || '=' || coalesce(VAL_ICMS, -1) || ';' || coalesce(VAL_COFINS, -1), ' ') "
                           "from (select * from FAT_MOVIMENTO_CAPA order by CONTADOR)"))
            .toString()
            .toStdString();
    }
};

TEST_F(AuxTotalOutros, WritesTheSixteenValuesOfOneHeaderOnly)
{
    Atualiza(T("60"), T("77"));
    // Arguments (after the series) to columns: PBaseICMS 10.25 ... PValorICMSRetARecol 25.25.
    EXPECT_EQ(db.scalar(T("select VAL_BASE_ICMS || ' ' || VAL_ICMS || ' ' || VAL_ISENTO || ' ' || VAL_OUTROS_ICMS"
                          " || ' ' || VAL_BASE_ICM_RETIDO || ' ' || VAL_ICMS_RETIDO || ' ' || BASE_ICMS_AUX_OUTROS"
                          " || ' ' || VALOR_ICMS_AUX_OUTROS || ' ' || VAL_BASE_PIS || ' ' || VAL_PIS"
                          " || ' ' || VAL_BASE_COFINS || ' ' || VAL_COFINS || ' ' || TOT_CUSTO_MEDIO"
                          " || ' ' || TOT_CUSTO_MEDIO_SEM_ICMSRET || ' ' || BASE_ICMSRET_ARECOLHER"
                          " || ' ' || VALOR_ICMSRET_ARECOLHER from FAT_MOVIMENTO_CAPA where CONTADOR = 1"))
                  .toString(),
              T("10.25 11.25 12.25 13.25 14.25 15.25 16.25 17.25 18.25 19.25 20.25 21.25 22.25 23.25 24.25 25.25"));
    EXPECT_EQ(Linhas(), "1/A'1/E2/60=11.25;21.25 1/A/E2/60=1.11;-1.00 2/A'1/E2/60=1.11;-1.00 1/A'1/E1/60=1.11;-1.00 "
                        "1/A'1/E2/61=1.11;-1.00");
}

TEST_F(AuxTotalOutros, ValueThatIsNotANumberRaisesAndNothingIsWritten)
{
    const std::string antes = Linhas();
    const struct
    {
        int troca;  // -1: the contact; -2: the number; else one of the sixteen values
        const char *valor;
    } casos[] = {
        {0, "1,5"},           {15, "1,5"}, {7, ""}, {3, "0, VAL_ICMS = 0"}, {11, "1 -- "},
        {-1, "60 or 1 = 1"}, {-1, ""},    {-2, "77 or 1 = 1"}, {-2, "1,5"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.troca) + " " + c.valor);
        const QString valor = QString::fromUtf8(c.valor);
        try {
            if (c.troca == -1)
                Atualiza(valor, T("77"));
            else if (c.troca == -2)
                Atualiza(T("60"), valor);
            else
                Atualiza(T("60"), T("77"), c.troca, valor);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception &e) {
            EXPECT_EQ(MensagemExcecao(e), MensagemNumero(valor));
        }
        EXPECT_EQ(Linhas(), antes);
    }
}

} // namespace

#undef T
