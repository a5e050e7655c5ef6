#pragma once
// Ground of the workshop-invoice posting tests: a field attendance of company
// 1, dealership 1 whose parts went out and come back on a return invoice.
//
//   attendance 80 (type 'R', origin 'P', NRO_ATENDIMENTO_EXTERNO 70), its CRM
//   contact 80 (origin 'E', opened by user 7 with form 2, one earlier
//   measure) and two counter lines; a counter line of attendance 81;
//   the sending attendance 70 with its OS 700;
//   items 101 (held outside 5, allocated 1, order 10), 102 (3 / 0 / 4) and
//   103 (1 / 0 / 7);
//   OS parts, each with a requested part of its own (situation 5):
//     lanc. 1  OS 700, item 101, contact 70, remittance 70, 'T'
//     lanc. 2  OS 700, item 102, contact 70, remittance 70, 'T'
//     lanc. 3  OS 700, item 103, contact 70, remittance 70, 'T'  (not on the invoice)
//     lanc. 4  OS 700, item 101, contact 70, no remittance,  'T'
//     lanc. 5  OS 701, item 102, contact 99, remittance 70, 'A'  (another contact, another state)
//     lanc. 6  OS 700, item 101, contact 70, remittance 70, 'T', entry type 2
//   the return invoice: lines of 2 units of item 101 (costs 20.00 / 18.00)
//   and 3 units of item 102 (31.50 / 30.00), header contact 80; and another
//   invoice (counter 2) with a line of item 101 that nothing may touch.
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace oficina {

inline QStringList Ambiente()
{
    QStringList s;
    s << QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, TIPO_ATENDIMENTO, ORIGEM,"
                        " NRO_ATENDIMENTO_EXTERNO, SITUACAO) values (1, 1, 80, 'R', 'P', 70, 1)")
      << QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, TIPO_ATENDIMENTO, ORIGEM,"
                        " SITUACAO) values (1, 1, 70, 'E', 'P', 1)")
      << QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, USUARIO_ABRIU,"
                        " FORMA_CONTATO) values (1, 1, 80, 'E', 'A', 7, 2)")
      << QStringLiteral("insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, USUARIO,"
                        " DES_PROVIDENCIA) values (1, 1, 80, 1, 7, 'ABERTURA')")
      << QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM,"
                        " QUANTIDADE) values (1, 1, 80, 101, 1, 2)")
      << QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM,"
                        " QUANTIDADE) values (1, 1, 80, 102, 2, 3)")
      << QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM,"
                        " QUANTIDADE) values (1, 1, 81, 101, 1, 1)")
      << QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 700, 70)")
      << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_TERCEIROS,"
                        " QTD_ALOCADA, ORDEM_TRANSACAO) values (1, 1, 101, 5, 1, 10)")
      << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_TERCEIROS,"
                        " QTD_ALOCADA, ORDEM_TRANSACAO) values (1, 1, 102, 3, 0, 4)")
      << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_TERCEIROS,"
                        " QTD_ALOCADA, ORDEM_TRANSACAO) values (1, 1, 103, 1, 0, 7)");
    struct TPeca
    {
        int Os, Lanc, Item, Contato;
        const char *Remessa, *Situacao;
        int TipoLancamento;
    };
    const TPeca pecas[] = {
        {700, 1, 101, 70, "70", "T", 1},   {700, 2, 102, 70, "70", "T", 1},
        {700, 3, 103, 70, "70", "T", 1},   {700, 4, 101, 70, "null", "T", 1},
        {701, 5, 102, 99, "70", "A", 1},   {700, 6, 101, 70, "70", "T", 2},
    };
    for (const TPeca &p : pecas) {
        s << QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, ITEM_ESTOQUE,"
                            " CONTATO, CONTATO_NF_REMESSA, SITUACAO, TIPO_LANCAMENTO, NRO_SOLICITACAO,"
                            " NRO_LANCAMENTO_SOL) values (1, 1, %1, %2, %3, %4, %5, '%6', %7, 1, %2)")
                 .arg(QString::number(p.Os), QString::number(p.Lanc), QString::number(p.Item),
                      QString::number(p.Contato), QLatin1String(p.Remessa), QLatin1String(p.Situacao),
                      QString::number(p.TipoLancamento));
        s << QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO,"
                            " NRO_LANCAMENTO, ITEM_ESTOQUE, SITUACAO) values (1, 1, %1, 1, %2, %3, 5)")
                 .arg(QString::number(p.Contato), QString::number(p.Lanc), QString::number(p.Item));
    }
    return s;
}

// The return invoice 2001, series '1', type 'E02', counter 1 (and its
// neighbour of counter 2).
inline QStringList NotaRetorno()
{
    QStringList s;
    s << QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)"
                        " values ('E02', 'E', 'N')");
    for (int contador : {1, 2})
        s << QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
                            " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, STATUS)"
                            " values (1, 1, 2001, '1', 'E02', %1, 80, 'F')")
                 .arg(contador);
    const char *linhas[] = {
        "1, 1, 101, 2, 20.00, 18.00",
        "1, 2, 102, 3, 31.50, 30.00",
        "2, 1, 101, 4, 9.00, 9.00",
    };
    for (const char *l : linhas)
        s << QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
                            " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE,"
                            " VAL_CUSTO_MEDIO, VAL_CUSTO_MEDIO_SEM_ICMSRET, CALCULADO)"
                            " values (1, 1, 2001, '1', 'E02', ")
                 + QLatin1String(l) + QStringLiteral(", 'N')");
    return s;
}

// Readers of the results, each as one text a test compares whole.
class Leitura
{
public:
    explicit Leitura(TestDatabase &db) : db(db) {}

    // "terceiros/alocada/ordem" of an item ("3/3/11").
    QString Item(int item)
    {
        return Texto(QStringLiteral("select cast(QTD_TERCEIROS as integer) || '/' || cast(QTD_ALOCADA as integer)"
                                    " || '/' || coalesce(ORDEM_TRANSACAO, -1) from PEC_ITEM_REVENDA"
                                    " where EMPRESA = 1 and REVENDA = 1 and ITEM_ESTOQUE = ")
                     + QString::number(item));
    }
    // "order CALCULADO" of each line of an invoice counter, in ORDEM ("11 F|5 F").
    QString Linhas(int contador = 1)
    {
        return Lista(QStringLiteral("select coalesce(ORDEM_TRANSACAO, -1) || ' ' || CALCULADO from FAT_MOVIMENTO_ITEM"
                                    " where CONTADOR = ")
                     + QString::number(contador) + QStringLiteral(" order by ORDEM"));
    }
    // "STATUS custo/sem ICMS-ST cancelada usuario" of the header ("F 51.50/48.00 - -").
    QString Capa(int contador = 1)
    {
        return Texto(QStringLiteral("select STATUS || ' ' || coalesce(cast(TOT_CUSTO_MEDIO as varchar(20)), '-')"
                                    " || '/' || coalesce(cast(TOT_CUSTO_MEDIO_SEM_ICMSRET as varchar(20)), '-')"
                                    " || ' ' || coalesce(cast(DTA_CANCELAMENTO_NOTA as varchar(10)), '-')"
                                    " || ' ' || coalesce(cast(USUARIO_CANCELAMENTO as varchar(10)), '-')"
                                    " from FAT_MOVIMENTO_CAPA where CONTADOR = ")
                     + QString::number(contador));
    }
    // "lanc:situation:return contact" of every OS part, in NRO_LANCAMENTO
    // ("1:R:80 2:R:80 3:T:- ...").
    QString PecasOS()
    {
        return Lista(QStringLiteral("select NRO_LANCAMENTO || ':' || SITUACAO || ':' ||"
                                    " coalesce(cast(CONTATO_NF_RETORNO as varchar(10)), '-') from OFI_PECA_OS order by NRO_LANCAMENTO"),
                     QStringLiteral(" "));
    }
    // "lanc:situation" of every requested part ("1:9 2:9 3:5 ...").
    QString Solicitadas()
    {
        return Lista(QStringLiteral("select NRO_LANCAMENTO || ':' || SITUACAO from OFI_PECA_SOLICITADA"
                                    " order by NRO_LANCAMENTO"),
                     QStringLiteral(" "));
    }
    // "SITUACAO RESULTADO closing date" of contact 80 ("F R 2026-03-02").
    QString Contato()
    {
        return Texto(QStringLiteral("select SITUACAO || ' ' || coalesce(RESULTADO, '-') || ' ' ||"
                                    " coalesce(cast(cast(DTA_FECHAMENTO as date) as varchar(10)), '-')"
                                    " from CAC_CONTATO where CONTATO = 80"));
    }
    int Atendimento() { return db.scalar(QStringLiteral("select SITUACAO from OFI_ATENDIMENTO where CONTATO = 80")).toInt(); }
    // The measures of contact 80 after the first, as
    // "n user form type subtype date text a/p forwarded".
    QString Providencias()
    {
        return Lista(QStringLiteral("select PROVIDENCIA || ' ' || USUARIO || ' ' || FORMA_CONTATO || ' ' ||"
                                    " TIPO_PROVIDENCIA || ' ' || SUB_TIPO_PROVIDENCIA || ' ' ||"
                                    " cast(DTA_PROVIDENCIA as varchar(24)) || ' ' || DES_PROVIDENCIA || ' ' ||"
                                    " ATIVO_PASSIVO || ' ' || USUARIO_ENCAMINHADO from CAC_PROVIDENCIA"
                                    " where CONTATO = 80 and PROVIDENCIA > 1 order by PROVIDENCIA"));
    }
    // The attendances whose counter lines remain ("80 80 81").
    QString Balcao()
    {
        return Lista(QStringLiteral("select ATENDE_BALCAO from PEC_PECA_BALCAO order by ATENDE_BALCAO, ORDEM"),
                     QStringLiteral(" "));
    }

    QString Texto(const QString &sql)
    {
        const QVariant v = db.scalar(sql);
        return v.isValid() ? v.toString().trimmed() : QStringLiteral("<sem linha>");
    }
    QString Lista(const QString &sql, const QString &separador = QStringLiteral("|"));

private:
    TestDatabase &db;
};

inline QString Leitura::Lista(const QString &sql, const QString &separador)
{
    QSqlQuery q(db.database());
    if (!q.exec(sql))
        return QStringLiteral("<erro: ") + sql + QStringLiteral(">");
    QStringList linhas;
    while (q.next())
        linhas << q.value(0).toString().trimmed();
    return linhas.join(separador);
}

} // namespace oficina
