// A posting repeated is refused, and only that: an invoice integrated one
// line kind per call (separate titles for parts and services, conditions of
// operation type 'P' and 'S' sharing a condition), cancelled and posted
// again, each run through IntegraFinanceiro inside a transaction the test
// commits (or rolls back on false), as the consolidation runs it.
//
// Invoice NF 1001 of client 500 (fin_titulos_apoio.h: FATOPERACAO 9, OPERACAO
// 300, department 4 'O', CONTATO 70), an exit 'S01' or an entry 'E02', with
// one item line and one service line; FIN_PARAMETRO asks for separate
// titles; the invoice's modality 'U' leaves the boxes' days unasked.
// Conditions: 10 'F' (50 % at 30 and 60 days), 11 'N', 20 and 21 'C' (cash),
// 30 'T' (card), 40 'P' (cheque), 50 'A' (advance).
#include "fin_titulos_apoio.h"
#include "support/ImprimeQString.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

class Repeticao : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        geral.Instala();
        db.load({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E02', 'E', 'N')",
            "update FIN_PARAMETRO set TITULO_PECA_SERVICO_SEPARADO = 'S'",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 11, 'N', 'UNICA')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 20, 'C', 'A VISTA')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 21, 'C', 'A VISTA 2')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 30, 'T', 'CARTAO')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 40, 'P', 'CHEQUE')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 50, 'A', 'ADIANTAMENTO')",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 10, 30, 50)",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 10, 60, 50)",
            "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL, CAIXA_INATIVO)"
            " values (1, 1, 1, 'CAIXA 1', 'N', 'N')",
            "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL, CAIXA_INATIVO)"
            " values (1, 1, 2, 'CAIXA 2', 'N', 'N')",
            "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
            " values (1, 1, 'LANCA_CAIXA', 'FIN_TITULO', 4001)",
        });
        Nota(false);
    }
    void TearDown() override
    {
        modulo.reset();
        geral.Restaura();
        NotaFinanceira::TearDown();
    }

    // The invoice as an exit or an entry, with nothing integrated and no
    // condition: its item and service lines follow its transaction.
    void Nota(bool entrada)
    {
        const QString tt = entrada ? QStringLiteral("E02") : QStringLiteral("S01");
        db.load({"delete from FIN_TITULO", "delete from FIN_TITULO_PAGAMENTO", "delete from GER_PORTARIA",
                 "delete from FIN_RECIBO", "delete from FAT_OPERACAO_CONDICAO", "delete from OFI_FORMA_PAGAMENTO",
                 "delete from FAT_MOVIMENTO_ITEM", "delete from FAT_MOVIMENTO_SERVICO",
                 "update GER_NUMERADOR set PROXIMO_NUMERO = 4001 where NUMERADOR = 'LANCA_CAIXA'",
                 "update FAT_MOVIMENTO_CAPA set MODALIDADE = 'U', STATUS = 'F', TIPO_TRANSACAO = '" + tt + "'",
                 "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                 " TIPO_TRANSACAO, CONTADOR, ORDEM) values (1, 1, 1001, '1', '" +
                     tt + "', 1, 1)",
                 "insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                 " TIPO_TRANSACAO, CONTADOR) values (1, 1, 1001, '1', '" +
                     tt + "', 1)"});
    }

    // One condition row of the invoice: its line kind ('P', 'S' or null),
    // its box (cash), installments (card) and cheque number, as SQL.
    void Linha(int contador, int condicao, double valor, const QString &tipoOperacao, int caixa = 1,
               int parcelasCartao = 1)
    {
        Condicao(contador, condicao, valor,
                 ", TIPO_OPERACAO, CAIXA, NUMERO_PARCELAS_CARTAO, NUMERO_CHEQUE, DTA_VENCIMENTO_CHEQUE",
                 ", " + (tipoOperacao.isEmpty() ? QStringLiteral("null") : "'" + tipoOperacao + "'") + ", " +
                     QString::number(caixa) + ", " + QString::number(parcelasCartao) + ", '" +
                     QString::number(7000 + contador) + "', '2025-03-16'");
        if (condicao == 50) {
            // The advance that pays the row, found by the attendance's
            // payment form (its day count is the row's counter).
            db.load({QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                                    " STATUS, VAL_TITULO) values (1, 1, %1, '01', 500, 'AD', 'EM', 5000.00)")
                         .arg(800 + contador),
                     QStringLiteral("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_TITULO,"
                                    " CONDICAO, CONTADOR, NRO_DIAS, VALOR, TITULO, DUPLICATA)"
                                    " values (1, 1, 70, 500, 50, 1, %1, %2, %3, '01')")
                         .arg(contador)
                         .arg(valor, 0, 'f', 2)
                         .arg(800 + contador)});
        }
    }

    // One call as the consolidation makes it: committed when it succeeds,
    // rolled back otherwise.
    bool Integra(const char *modo, const QString &tipo = QString())
    {
        mensagens.clear();
        TDBXTransaction *t = Compartilhada()->BeginTransaction();
        const bool ok = modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 9, "INTERBASE", "S", modo, "20/05/2025",
                                                  &callback, -1, tipo, QString(), -1);
        if (ok)
            Compartilhada()->CommitFreeAndNil(t);
        else
            Compartilhada()->RollbackFreeAndNil(t);
        return ok;
    }
    bool Recusada() const
    {
        return mensagens.size() == 1 && mensagens.first().startsWith("mtError#$#Nota fiscal 1001 já integrada ao "
                                                                     "financeiro: ")
               && mensagens.first().endsWith("; nada foi gerado.");
    }

    // The three tables a posting writes, as the test reads them.
    QStringList Titulos()
    {
        return Linhas("select TIPO || '/' || coalesce(CONDICAO, 0) || '/' || coalesce(CONTADOR_OPERACAO_CONDICAO, 0)"
                      " || '/' || coalesce(CAIXA, 0) || '/' || PAGAR_RECEBER || '/' || VAL_TITULO || '/' || STATUS"
                      " from FIN_TITULO where TIPO <> 'AD' order by 1");
    }
    QStringList Pagamentos()
    {
        return Linhas("select TIPO || '/' || TITULO || '/' || VAL_PAGAMENTO || '/' || OPERACAO"
                      " from FIN_TITULO_PAGAMENTO order by 1");
    }
    QStringList Portaria()
    {
        return Linhas("select TIPO || '/' || VAL_PAGAMENTO || '/' || SITUACAO from GER_PORTARIA order by 1");
    }
    // Whether the database keeps an advance payment's condition row (a
    // column of this program's own, optional).
    bool ContadorNoPagamento()
    {
        return Conta("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FIN_TITULO_PAGAMENTO'"
                     " and RDB$FIELD_NAME = 'CONTADOR_OPERACAO_CONDICAO'") > 0;
    }
    struct Tabelas
    {
        QStringList titulos, pagamentos, portaria;
    };
    void Confere(const Tabelas &esperado, const char *passo)
    {
        SCOPED_TRACE(passo);
        EXPECT_EQ(Titulos(), esperado.titulos);
        EXPECT_EQ(Pagamentos(), esperado.pagamentos);
        EXPECT_EQ(Portaria(), esperado.portaria);
    }

    GeralInstalado geral;
};

QStringList Mais(QStringList a, const QStringList &b)
{
    a << b;
    a.sort();
    return a;
}

// One condition shared by the parts ('P', row 1) and the services ('S', row
// 2) of the invoice: each kind integrates once, in either order of the
// kinds asked; a kind run again is refused naming the invoice and writes
// nothing.
TEST_F(Repeticao, CadaTipoDeLinhaIntegraUmaVez)
{
    struct Caso
    {
        const char *nome;
        bool entrada;
        int condicao;
        Tabelas pecas, servicos;  // what each kind writes
    };
    const std::vector<Caso> casos = {
        {"CaixaNaSaida", false, 20,
         {{"CX/20/1/1/R/200.00/PT"}, {}, {"CX/200.00/N"}},
         {{"CX/20/2/1/R/100.00/PT"}, {}, {"CX/100.00/N"}}},
        {"CaixaNaEntrada", true, 20, {{"CX/20/1/1/P/200.00/PT"}, {}, {}}, {{"CX/20/2/1/P/100.00/PT"}, {}, {}}},
        {"PrazoNaEntrada", true, 10,
         {{"CP/10/1/0/P/100.00/EM", "CP/10/1/0/P/100.00/EM"}, {}, {}},
         {{"CP/10/2/0/P/50.00/EM", "CP/10/2/0/P/50.00/EM"}, {}, {}}},
        {"PrazoNaSaida", false, 10,
         {{"CR/10/1/0/R/100.00/EM", "CR/10/1/0/R/100.00/EM"}, {}, {"CR/100.00/N", "CR/100.00/N"}},
         {{"CR/10/2/0/R/50.00/EM", "CR/10/2/0/R/50.00/EM"}, {}, {"CR/50.00/N", "CR/50.00/N"}}},
        {"CartaoNaSaida", false, 30,
         {{"CT/30/1/0/R/200.00/EM"}, {}, {"CT/200.00/N"}},
         {{"CT/30/2/0/R/100.00/EM"}, {}, {"CT/100.00/N"}}},
        {"ChequeNaSaida", false, 40,
         {{"CH/40/1/0/R/200.00/EM"}, {}, {"CH/200.00/N"}},
         {{"CH/40/2/0/R/100.00/EM"}, {}, {"CH/100.00/N"}}},
        {"AdiantamentoNaSaida", false, 50,
         {{}, {"AD/801/200.00/300"}, {"AD/200.00/N"}},
         {{}, {"AD/802/100.00/300"}, {"AD/100.00/N"}}},
    };
    for (const Caso &c : casos) {
        // Without the payment's condition row only a run of the whole
        // invoice knows its advances paid.
        if (c.condicao == 50 && !ContadorNoPagamento())
            continue;
        for (const bool servicosPrimeiro : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (servicosPrimeiro ? " S antes de P" : " P antes de S"));
            Nota(c.entrada);
            Linha(1, c.condicao, 200.00, "P");
            Linha(2, c.condicao, 100.00, "S");
            const auto &primeiro = servicosPrimeiro ? c.servicos : c.pecas;
            const QString tipo1 = servicosPrimeiro ? "S" : "P", tipo2 = servicosPrimeiro ? "P" : "S";

            ASSERT_TRUE(Integra("N", tipo1)) << mensagens.join('|').toStdString();
            EXPECT_FALSE(Recusada());
            Confere(primeiro, "primeiro tipo");
            const auto umTipo = Retrato({});

            EXPECT_FALSE(Integra("N", tipo1));
            EXPECT_TRUE(Recusada()) << mensagens.join('|').toStdString();
            EXPECT_EQ(Retrato({}), umTipo);

            ASSERT_TRUE(Integra("N", tipo2)) << mensagens.join('|').toStdString();
            EXPECT_FALSE(Recusada());
            const Tabelas ambos{Mais(c.pecas.titulos, c.servicos.titulos),
                                Mais(c.pecas.pagamentos, c.servicos.pagamentos),
                                Mais(c.pecas.portaria, c.servicos.portaria)};
            Confere(ambos, "os dois tipos");
            const auto doisTipos = Retrato({});

            for (const QString &tipo : {QStringLiteral("P"), QStringLiteral("S"), QString()}) {
                SCOPED_TRACE("repetido: '" + tipo.toStdString() + "'");
                EXPECT_FALSE(Integra("N", tipo));
                EXPECT_TRUE(Recusada()) << mensagens.join('|').toStdString();
                EXPECT_EQ(Retrato({}), doisTipos);
            }
        }
    }
}

// Two cash conditions of one invoice, on one box and on two: posted,
// cancelled (each reversal under the condition row of the posting it
// reverses) and posted again into one open set; a post again refused.
TEST_F(Repeticao, DuasCondicoesDeCaixaCanceladasEPostadasDeNovo)
{
    for (const int segundaCaixa : {1, 2}) {
        SCOPED_TRACE("segunda caixa " + std::to_string(segundaCaixa));
        Nota(false);
        Linha(1, 20, 200.00, QString(), 1);
        Linha(2, 21, 100.00, QString(), segundaCaixa);
        const QString caixa2 = QString::number(segundaCaixa);
        const QStringList lancados = {"CX/20/1/1/R/200.00/PT", "CX/21/2/" + caixa2 + "/R/100.00/PT"};
        const QStringList estornos = {"CX/20/1/1/P/200.00/PT", "CX/21/2/" + caixa2 + "/P/100.00/PT"};
        // The gatehouse takes each cash posting of an exit, its reversal's too.
        const QStringList portaria = {"CX/100.00/N", "CX/200.00/N"};

        ASSERT_TRUE(Integra("N")) << mensagens.join('|').toStdString();
        Confere({lancados, {}, portaria}, "postada");

        ASSERT_TRUE(Integra("C")) << mensagens.join('|').toStdString();
        Confere({Mais(lancados, estornos), {}, Mais(portaria, portaria)}, "cancelada");
        EXPECT_EQ(Linhas("select CONDICAO || '/' || sum(case when PAGAR_RECEBER = 'R' then VAL_TITULO"
                         " else -VAL_TITULO end) from FIN_TITULO where TIPO = 'CX' group by CONDICAO order by 1"),
                  QStringList({"20/0.00", "21/0.00"}));

        ASSERT_TRUE(Integra("N")) << mensagens.join('|').toStdString();
        EXPECT_FALSE(Recusada());
        const Tabelas deNovo{Mais(Mais(lancados, estornos), lancados), {}, Mais(Mais(portaria, portaria), portaria)};
        Confere(deNovo, "postada de novo");

        const auto postada = Retrato({});
        EXPECT_FALSE(Integra("N"));
        EXPECT_TRUE(Recusada()) << mensagens.join('|').toStdString();
        EXPECT_EQ(Retrato({}), postada);
    }
}

// ---- seeded random sequences ----------------------------------------------------------

// One condition row of a generated invoice.
struct LinhaGerada
{
    int contador = 0;
    int condicao = 0;
    double valor = 0;
    QString tipoOperacao;  // 'P', 'S', or empty for a whole run
    int caixa = 1;
    int parcelas = 1;      // card installments
};

// A seed's invoice, conditions and actions, as a failure names them.
QString Descreve(bool entrada, const std::vector<LinhaGerada> &linhas)
{
    QString t = entrada ? QStringLiteral("entrada:") : QStringLiteral("saída:");
    for (const LinhaGerada &l : linhas)
        t += QStringLiteral(" [%1 cond %2 %3 %4 caixa %5 parcelas %6]")
                 .arg(l.contador)
                 .arg(l.condicao)
                 .arg(l.valor, 0, 'f', 2)
                 .arg(l.tipoOperacao.isEmpty() ? QStringLiteral("-") : l.tipoOperacao)
                 .arg(l.caixa)
                 .arg(l.parcelas);
    return t;
}

class SementesRepeticao : public Repeticao
{
protected:
    // What one condition row has standing: its open titles (kind, side,
    // amount, due date; no numbers, which a posting again draws afresh), its
    // cash postings net of their reversals, and for an advance the payments
    // of the invoice's operation.
    QStringList Aberto(const LinhaGerada &l)
    {
        const QString contador = QString::number(l.contador);
        QStringList s = Linhas("select TIPO || '/' || PAGAR_RECEBER || '/' || VAL_TITULO || '/' ||"
                               " coalesce(cast(DTA_VENCIMENTO as varchar(10)), '-') from FIN_TITULO"
                               " where OPERACAO = 300 and TIPO in ('CR', 'CP', 'CH', 'CT') and STATUS <> 'CA'"
                               " and CONDICAO = " +
                               QString::number(l.condicao) + " and CONTADOR_OPERACAO_CONDICAO = " + contador +
                               " order by 1");
        s << Linhas("select 'CX/' || sum(case when PAGAR_RECEBER = 'R' then 1 else -1 end)"
                    " || '/' || sum(case when PAGAR_RECEBER = 'R' then VAL_TITULO else -VAL_TITULO end)"
                    " from FIN_TITULO where OPERACAO = 300 and TIPO = 'CX' and CONDICAO = " +
                    QString::number(l.condicao) + " and CONTADOR_OPERACAO_CONDICAO = " + contador +
                    " having sum(case when PAGAR_RECEBER = 'R' then 1 else -1 end) <> 0");
        if (l.condicao == 50)
            s << Linhas("select 'AD/' || VAL_PAGAMENTO from FIN_TITULO_PAGAMENTO where OPERACAO = 300"
                        " and TIPO = 'AD' and TITULO = " +
                        QString::number(800 + l.contador));
        return s;
    }
    // What a single clean post of the row has standing, counted: its number
    // of open titles and their sum, or its cash standing once.
    static QString Esperado(const LinhaGerada &l, bool entrada)
    {
        switch (l.condicao) {
        case 10:
            return QStringLiteral("2/%1").arg(l.valor, 0, 'f', 2);
        case 20:
        case 21:
            return QStringLiteral("caixa %1/%2").arg(entrada ? -1 : 1).arg(entrada ? -l.valor : l.valor, 0, 'f', 2);
        case 30:
            return QStringLiteral("%1/%2").arg(l.parcelas).arg(l.valor, 0, 'f', 2);
        case 50:
            return QStringLiteral("pago/%1").arg(l.valor, 0, 'f', 2);
        default:
            return QStringLiteral("1/%1").arg(l.valor, 0, 'f', 2);
        }
    }
    static QString Contado(const QStringList &aberto, int condicao)
    {
        if (aberto.isEmpty())
            return QString();
        if (condicao == 20 || condicao == 21) {
            const QStringList p = aberto.first().split('/');
            return p.size() == 3 ? QStringLiteral("caixa %1/%2").arg(p[1], p[2]) : aberto.join('|');
        }
        if (condicao == 50)
            return QStringLiteral("pago/") + aberto.join('|').section('/', 1);
        double soma = 0;
        for (const QString &t : aberto)
            soma += t.section('/', 2, 2).toDouble();
        return QStringLiteral("%1/%2").arg(aberto.size()).arg(soma, 0, 'f', 2);
    }

    bool contadorNoPagamento = true;

    void Semente(unsigned semente)
    {
        std::mt19937 g(semente);
        const auto ate = [&g](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
        const bool entrada = ate(4) == 0;
        const bool porTipo = ate(2) == 0;
        // Cash, term and single on an entry; every kind on an exit; an
        // advance in a run of one line kind only where the payment keeps its
        // condition row.
        std::vector<int> condicoes = entrada ? std::vector<int>{10, 11, 20, 21}
                                             : std::vector<int>{10, 11, 20, 21, 30, 40};
        if (!entrada && (!porTipo || contadorNoPagamento))
            condicoes.push_back(50);
        std::vector<LinhaGerada> linhas;
        const int n = 1 + ate(3);
        for (int i = 1; i <= n; ++i) {
            LinhaGerada l;
            l.contador = i;
            // Often the condition of an earlier row, with its own counter.
            l.condicao = (i > 1 && ate(2) == 0) ? linhas[ate(i - 1)].condicao : condicoes[ate(condicoes.size())];
            l.valor = (1 + ate(40000)) / 100.0 + 50;
            l.caixa = 1 + ate(2);
            l.parcelas = 1 + ate(3);
            if (porTipo)
                l.tipoOperacao = ate(2) == 0 ? QStringLiteral("P") : QStringLiteral("S");
            linhas.push_back(l);
        }
        Nota(entrada);
        for (const LinhaGerada &l : linhas)
            Linha(l.contador, l.condicao, l.valor, l.tipoOperacao, l.caixa, l.parcelas);

        std::vector<QString> tipos;
        for (const LinhaGerada &l : linhas)
            if (std::find(tipos.begin(), tipos.end(), l.tipoOperacao) == tipos.end())
                tipos.push_back(l.tipoOperacao);
        std::vector<bool> postado(tipos.size(), false);
        std::vector<QStringList> limpo(linhas.size());  // each row's first post
        QStringList acoes;
        SCOPED_TRACE(QStringLiteral("semente %1 (DMS_REPETICAO_SEMENTE=%1): %2")
                         .arg(semente)
                         .arg(Descreve(entrada, linhas))
                         .toStdString());

        const int passos = 6 + ate(6);
        for (int p = 0; p < passos && !HasFailure(); ++p) {
            const bool cancela = ate(4) == 0;
            if (cancela) {
                acoes << QStringLiteral("cancela");
                SCOPED_TRACE(acoes.join(", ").toStdString());
                ASSERT_TRUE(Integra("C")) << mensagens.join('|').toStdString();
                std::fill(postado.begin(), postado.end(), false);
                EXPECT_EQ(Conta("select count(*) from FIN_TITULO where OPERACAO = 300"
                                " and TIPO in ('CR', 'CP', 'CH', 'CT') and STATUS <> 'CA'"),
                          0);
                EXPECT_EQ(Conta("select count(*) from FIN_TITULO_PAGAMENTO where OPERACAO = 300"), 0);
                EXPECT_EQ(Linhas("select CONDICAO || '/' || CONTADOR_OPERACAO_CONDICAO from FIN_TITULO"
                                 " where TIPO = 'CX' group by CONDICAO, CONTADOR_OPERACAO_CONDICAO"
                                 " having sum(case when PAGAR_RECEBER = 'R' then VAL_TITULO"
                                 " else -VAL_TITULO end) <> 0 or sum(case when PAGAR_RECEBER = 'R' then 1"
                                 " else -1 end) <> 0"),
                          QStringList());
            } else {
                const int k = ate(static_cast<int>(tipos.size()));
                const QString tipo = tipos[k];
                acoes << (postado[k] ? QStringLiteral("repete '") : QStringLiteral("posta '")) + tipo +
                             QLatin1Char('\'');
                SCOPED_TRACE(acoes.join(", ").toStdString());
                if (postado[k]) {
                    const auto antes = Retrato({});
                    EXPECT_FALSE(Integra("N", tipo));
                    EXPECT_TRUE(Recusada()) << mensagens.join('|').toStdString();
                    EXPECT_EQ(Retrato({}), antes);
                } else {
                    ASSERT_TRUE(Integra("N", tipo)) << mensagens.join('|').toStdString();
                    EXPECT_FALSE(Recusada());
                    postado[k] = true;
                }
            }
            // Every row: what a clean post gives while its kind stands
            // posted, nothing otherwise.
            for (size_t i = 0; i < linhas.size(); ++i) {
                const LinhaGerada &l = linhas[i];
                const auto k = std::find(tipos.begin(), tipos.end(), l.tipoOperacao) - tipos.begin();
                const QStringList aberto = Aberto(l);
                SCOPED_TRACE("linha " + std::to_string(l.contador) + ": " + aberto.join('|').toStdString());
                if (!postado[k]) {
                    EXPECT_EQ(Contado(aberto, l.condicao), QString());
                    continue;
                }
                EXPECT_EQ(Contado(aberto, l.condicao), Esperado(l, entrada));
                if (limpo[i].isEmpty())
                    limpo[i] = aberto;
                else
                    EXPECT_EQ(aberto, limpo[i]);
            }
        }
        if (HasFailure())
            std::printf("semente %u: %s\n  ações: %s\n", semente, qPrintable(Descreve(entrada, linhas)),
                        qPrintable(acoes.join(", ")));
    }
};

// DMS_REPETICAO_SEMENTES sets how many seeds run (20 by default, 1 to n);
// DMS_REPETICAO_SEMENTE runs that one seed alone.
TEST_F(SementesRepeticao, PostaCancelaRepeteEmQualquerOrdem)
{
    bool ok = false;
    const int uma = qEnvironmentVariableIntValue("DMS_REPETICAO_SEMENTE", &ok);
    int primeira = 1, ultima = 20;
    if (ok) {
        primeira = ultima = uma;
    } else {
        const int n = qEnvironmentVariableIntValue("DMS_REPETICAO_SEMENTES", &ok);
        if (ok && n > 0)
            ultima = n;
    }
    contadorNoPagamento = ContadorNoPagamento();
    for (int s = primeira; s <= ultima && !HasFailure(); ++s)
        Semente(static_cast<unsigned>(s));
    std::printf("sementes %d a %d\n", primeira, ultima);
}

} // namespace
