#pragma once
// The ground of the tax titles' tests (and of the titles that stand beside
// them in the run): the tax steps within reach and the entry invoice that the
// tests vary.
//
// Dealership 1/1 in SP (collecting body 7001), partners' state RJ (7002);
// entry invoice 1001 'E01' of FATOPERACAO 88, OPERACAO 77, entered 02/03/2026,
// document of 27/02/2026, processing date 04/03/2026. FIN_PARAMETRO: DIFAL
// switch on, entry-side condition 900 and origin 40, exit-side condition 901
// and origin 41. Condition 900: base 'E', day rows 40 and 20, bank 341;
// condition 901: base 'E', 10 days, bank 237. Origins 40 and 41 make no
// forecasts.
#include "fin_titulos_apoio.h"
#include "platform/rtl/Conversions.h"
#include "support/FakesFinanceiro.h"

#include <QSqlQuery>

class ModuloTributo : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::AbreTributo;
    using TdmIntegracaoFinanceiraServer::GeraTitulosDIFAL;
    using TdmIntegracaoFinanceiraServer::GravaTituloTributo;
    using TdmIntegracaoFinanceiraServer::GeraTitulosFCP;
    using TdmIntegracaoFinanceiraServer::GeraTitulosICMSAntecipado;
    using TdmIntegracaoFinanceiraServer::GeraTitulosICMSRetido;
    using TdmIntegracaoFinanceiraServer::GeraTitulosFunrural;
    using TdmIntegracaoFinanceiraServer::GeraTitulosICMSST;
};

using Driver = bool (ModuloTributo::*)(int, int, int, const QString &, TSQLConnection *, TDBXCallback *);

class TitulosTributo : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        db.load({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('T01', 'S', 'T')",
            "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'E01', FATOPERACAO = 88, OPERACAO = 77,"
            " DTA_ENTRADA_SAIDA = '2026-03-02', DTA_DOCUMENTO = '2026-02-27', UF_CLIENTE = 'RJ',"
            " USUARIO = 5",
            "insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 1, 'SP')",
            "insert into GER_ESTADO (UF, FORNEC_TIT_ICMSST_NAO_DECLAR) values ('SP', 7001)",
            "insert into GER_ESTADO (UF, FORNEC_TIT_ICMSST_NAO_DECLAR) values ('RJ', 7002)",
            "update FIN_PARAMETRO set GERA_TITULO_PAGAR_DIFAL = 'S', COND_PAGTO_ICMSST_DF_GNRE = 900,"
            " ORIGEM_ICMSST_DF_GNRE = 40, COND_PAGTO_ICMSST_ND_GNRE = 901, ORIGEM_PAGTO_ICMSST_ND_GNRE = 41",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DTA_BASE_PAGAMENTO)"
            " values (1, 900, 'F', 'E')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DTA_BASE_PAGAMENTO)"
            " values (1, 901, 'F', 'E')",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 900, 40)",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 900, 20)",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 901, 10)",
            "insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 900, 341)",
            "insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 901, 237)",
            "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR) values (1, 1, 40, 'N')",
            "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR) values (1, 1, 41, 'N')",
        });
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 4));
        modulo.reset();
        auto *t = new ModuloTributo;
        modulo.reset(t);
        m = t;
    }

    void Partilha(double remetente, double destino)
    {
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_ICMS_PARTIL_UF_REM = ") +
                QString::number(remetente, 'f', 2) + QStringLiteral(", VAL_ICMS_PARTIL_UF_DEST = ") +
                QString::number(destino, 'f', 2));
    }

    // What the integration does before its tax titles, then the driver.
    void Gera()
    {
        ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
        m->DataAtual = rtl::EncodeDate(2026, 3, 4);
        m->ParcelasProcessadas = 1;
        m->GeraTitulosDIFAL(1, 1, 88, "INTERBASE", Compartilhada(), &callback);
    }

    // The same for another family's driver; the counter as it stands.
    void GeraFamilia(Driver driver, TDBXCallback *cb = nullptr, bool zeraParcela = true)
    {
        ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
        m->DataAtual = rtl::EncodeDate(2026, 3, 4);
        if (zeraParcela)
            m->ParcelasProcessadas = 1;
        (m->*driver)(1, 1, 88, "INTERBASE", Compartilhada(), cb ? cb : &callback);
    }

    // One text per FIN_TITULO row (that meets `filtro`, when given).
    QStringList Coluna(const QString &expressao, const QString &filtro = QString())
    {
        QStringList valores;
        QSqlQuery q(db.database());
        q.exec("select " + expressao + " from FIN_TITULO" +
               (filtro.isEmpty() ? QString() : " where " + filtro) + " order by TITULO, DUPLICATA, CLIENTE");
        while (q.next())
            valores << (q.value(0).isNull() ? "null" : q.value(0).toString().trimmed());
        return valores;
    }
    // "duplicata/cliente/valor" per title.
    QStringList Titulos() { return Coluna("DUPLICATA || '/' || CLIENTE || '/' || cast(VAL_TITULO as varchar(20))"); }
    QStringList RefCruzadas() const { return contabil.chamadas.filter("BuscaRefCruzada"); }
    QStringList Lancamentos() const { return contabil.chamadas.filter("LancaContabilidade"); }

    fakes::ContabilFake contabil;
    fakes::InstalaFake usaContabil{contabil};
    ModuloTributo *m = nullptr;
};
