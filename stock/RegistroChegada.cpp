/*
 * Records in PEC_CHEGADA_PENDENTE what each step of a pending-part arrival changed, so that an
 * invoice's posting can be undone row by row. Inicia locks the request and copies its state before
 * the step into a new numbered row. Completa then stores the amounts the step added and renumbers
 * the row once everything it touched is locked. Marca adds a row with an all-zero request key that
 * only marks the invoice. Estorna undoes the invoice's rows newest first, handing saved states on
 * to later rows of other invoices. The remaining members read or rewrite a request's earliest
 * rows.
 */
#include "stock/RegistroChegada.h"

#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/ComandoEstoque.h"
#include "stock/MovimentoEstoque.h"
#include "stock/OSPendente.h"

#include <QStringList>
#include <QVector>

#include <initializer_list>

namespace {

const QString kTabelaRegistro = QStringLiteral("PEC_CHEGADA_PENDENTE");

QString NumeroRegistro(double Valor)
{
    // Goes through the posting's checked number text, so a NaN or an infinity raises before any
    // record statement is built.
    return movimento::NumeroCalculado(Valor);
}

// One row of the record as read back.
struct TLinhaRegistro
{
    int Sequencia = 0;
    TChavePendente Chave;
    TPassoChegada Passo;
    // Set when SITUACAO_SOL_ANTERIOR was not null on the row; only then does the reversal touch
    // the requested part's status.
    bool SituacaoAlterada = false;
};

// " - (n)": what a step added, taken off.
QString Menos(double Valor)
{
    // The brackets keep a negative amount right: Menos(-2) gives " - (-2)", so the reversal adds 2
    // back.
    return QStringLiteral(" - (") + NumeroRegistro(Valor) + QLatin1Char(')');
}

// The record's rows of one request, of any invoice.
QString DoPendente(const QString &empresa, const TChavePendente &c)
{
    // Uses the record's own column names, REVENDA_PENDENTE and CONTADOR_PENDENTE, with no invoice
    // filter, so rows of every invoice for the request match.
    return QStringLiteral(" where EMPRESA           = ") + empresa
           + QStringLiteral("   and REVENDA_PENDENTE  = ") + QString::number(c.Revenda)
           + QStringLiteral("   and CONTATO           = ") + QString::number(c.Contato)
           + QStringLiteral("   and ITEM_ESTOQUE      = ") + QString::number(c.Item)
           + QStringLiteral("   and CONTADOR_PENDENTE = ") + QString::number(c.Contador);
}

// The record's rows whose step changed one requested part (its allocation or
// its status), of whichever request: requests of one contact and item may
// share it.
QString DaSolicitada(const QString &empresa, const TChavePendente &c, int Solicitacao, int Lancamento)
{
    // There is no counter condition, so rows of every request of this contact and item that
    // touched the same part match.
    return QStringLiteral(" where EMPRESA            = ") + empresa
           + QStringLiteral("   and REVENDA_PENDENTE   = ") + QString::number(c.Revenda)
           + QStringLiteral("   and CONTATO            = ") + QString::number(c.Contato)
           + QStringLiteral("   and ITEM_ESTOQUE       = ") + QString::number(c.Item)
           + QStringLiteral("   and NRO_SOLICITACAO    = ") + QString::number(Solicitacao)
           + QStringLiteral("   and NRO_LANCAMENTO_SOL = ") + QString::number(Lancamento)
           + QStringLiteral("   and (QTD_ALOCADA_SOL <> 0 or SITUACAO_SOL_ANTERIOR is not null)");
}

// The record's rows whose step changed one counter line (added to its
// commitment), of whichever request.
QString DoBalcao(const QString &empresa, const TChavePendente &c, int Ordem)
{
    // ORDEM_BALCAO is matched against the counter line's order, and rows that committed nothing on
    // it are left out.
    return QStringLiteral(" where EMPRESA          = ") + empresa
           + QStringLiteral("   and REVENDA_PENDENTE = ") + QString::number(c.Revenda)
           + QStringLiteral("   and CONTATO          = ") + QString::number(c.Contato)
           + QStringLiteral("   and ITEM_ESTOQUE     = ") + QString::number(c.Item)
           + QStringLiteral("   and ORDEM_BALCAO     = ") + QString::number(Ordem)
           + QStringLiteral("   and QTDE_COMPROMETIDA_BALCAO <> 0");
}

// Of the rows `Condicao` picks, the first one numbered after `Depois` (after
// none when negative).
QString NoPrimeiro(const QString &Condicao, int Depois = -1)
{
    // Condicao starts with " where", so it serves both as the outer filter and, repeated, as the
    // subquery's. For rows numbered 4, 7 and 9, Depois -1 picks 4 and Depois 4 picks 7. With no
    // row after Depois the min is null, and "SEQUENCIA = null" matches nothing.
    return Condicao + QStringLiteral("   and SEQUENCIA = (select min(SEQUENCIA) from ") + kTabelaRegistro + Condicao
           + (Depois < 0 ? QString() : QStringLiteral("   and SEQUENCIA > ") + QString::number(Depois))
           + QLatin1Char(')');
}

} // namespace

// The company is kept once as digits in empresa, because every filter text built later needs it in
// that form.
TRegistroChegada::TRegistroChegada(int AEmpresa, const QString &AValoresNota, const QString &AFiltroNota,
                                   TSQLDataSet *AExecutor, TSQLDataSet *ALeitor)
    : Empresa(AEmpresa), empresa(QString::number(AEmpresa)), ValoresNota(AValoresNota), FiltroNota(AFiltroNota),
      Executor(AExecutor), Leitor(ALeitor)
{
}

int TRegistroChegada::ProximaSequencia()
{
    // Numbered after every row of the table, of any invoice, read afresh
    // each time and only once the rows the step changes are locked by this
    // transaction (the callers see to that): a posting that changes a row
    // another posting changed waits for it to commit, then reads its
    // numbers, so the steps on one row are numbered in the order they ran.
    Sequencia = 0;
    LePrimeiraLinha(Leitor, QStringLiteral("select max(SEQUENCIA) as SEQUENCIA   from ") + kTabelaRegistro,
                    [this](TSQLDataSet *q) {
                        Sequencia = q->FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger();
                    });
    // Kept in Sequencia so that Inicia can return the number RegistraPendentes just used. A read
    // that leaves it at 0 gives 1.
    return ++Sequencia;
}

QString TRegistroChegada::FiltroPendente(const TChavePendente &c) const
{
    // These are OFI_PECA_PENDENTE's own columns, REVENDA and CONTADOR, not the record's
    // REVENDA_PENDENTE and CONTADOR_PENDENTE.
    return QStringLiteral(" where EMPRESA      = ") + empresa + QStringLiteral("   and REVENDA      = ")
           + QString::number(c.Revenda) + QStringLiteral("   and CONTATO      = ") + QString::number(c.Contato)
           + QStringLiteral("   and ITEM_ESTOQUE = ") + QString::number(c.Item)
           + QStringLiteral("   and CONTADOR     = ") + QString::number(c.Contador);
}

void TRegistroChegada::Marca()
{
    // The mark carries the invoice's six values and a zero request key (dealership, contact, item
    // and counter all 0). Estorna tells it from step rows by that key.
    ExecutaComandoEstoque(Executor, QStringLiteral("insert into ") + kTabelaRegistro
                                        + QStringLiteral(" (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                                                         " TIPO_TRANSACAO, CONTADOR, SEQUENCIA, REVENDA_PENDENTE,"
                                                         " CONTATO, ITEM_ESTOQUE, CONTADOR_PENDENTE) values (")
                                        + ValoresNota + QStringLiteral(", ") + QString::number(ProximaSequencia())
                                        + QStringLiteral(", 0, 0, 0, 0)"));
}

void TRegistroChegada::RegistraPendentes(const QString &FiltroPendente, int Ordem)
{
    // The requests locked before the number is taken (an update that
    // changes nothing: the portable way to lock a row).
    ExecutaComandoEstoque(Executor, QStringLiteral("update OFI_PECA_PENDENTE   set STATUS_PROVIDENCIA = "
                                                   "STATUS_PROVIDENCIA ")
                                        + FiltroPendente);
    // The lock above has already run when this text is built, so ProximaSequencia reads the
    // maximum under the lock. The insert-select writes one row per request the filter picks, all
    // with the same number and Ordem. The current status, dates and quantity become the ANTERIOR
    // columns, and NRO_LANCAMENTO fills both NRO_LANCAMENTO_SOL and ORDEM_BALCAO.
    ExecutaComandoEstoque(
        Executor, QStringLiteral("insert into ") + kTabelaRegistro
                      + QStringLiteral(" (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
                                       " CONTADOR, SEQUENCIA, ORDEM, REVENDA_PENDENTE, CONTATO, ITEM_ESTOQUE,"
                                       " CONTADOR_PENDENTE, STATUS_ANTERIOR, DTA_ULT_ALT_ANTERIOR,"
                                       " DTA_CONCLUSAO_ANTERIOR, QUANTIDADE_ANTERIOR, NRO_SOLICITACAO,"
                                       " NRO_LANCAMENTO_SOL, ORDEM_BALCAO)"
                                       " select ")
                      + ValoresNota + QStringLiteral(", ") + QString::number(ProximaSequencia())
                      + QStringLiteral(", ") + QString::number(Ordem)
                      + QStringLiteral(", REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, STATUS_PROVIDENCIA,"
                                       " DTA_ULT_ALT, DTA_CONCLUSAO, QUANTIDADE, NRO_SOLICITACAO, NRO_LANCAMENTO,"
                                       " NRO_LANCAMENTO   from OFI_PECA_PENDENTE ")
                      + FiltroPendente);
}

int TRegistroChegada::Inicia(const TChavePendente &Chave, int Ordem)
{
    // The returned number identifies the step's row until Completa gives it a new one.
    RegistraPendentes(FiltroPendente(Chave), Ordem);
    return Sequencia;
}

void TRegistroChegada::Completa(int ASequencia, const TChavePendente &c, const TPassoChegada &p)
{
    QStringList colunas;
    const auto numero = [&colunas](const char *coluna, double valor) {
        colunas << QString::fromLatin1(coluna) + QStringLiteral(" = ") + NumeroRegistro(valor);
    };
    const auto inteiro = [&colunas](const char *coluna, int valor) {
        colunas << QString::fromLatin1(coluna) + QStringLiteral(" = ") + QString::number(valor);
    };
    // Every amount is written, zeros included; Estorna skips zero amounts when it reverses them.
    numero("QTD_ORCADA", p.Orcada);
    numero("QTD_ALOCADA", p.Alocada);
    numero("QTD_COMPROMETIDA", p.Comprometida);
    numero("QTD_NEGOCIACAO", p.Negociacao);
    // Written only when the step gave a previous status, and stored as its digit code. Left null,
    // it tells Estorna the status was not changed.
    if (!p.SituacaoSolicitadaAnterior.isEmpty())
        inteiro("SITUACAO_SOL_ANTERIOR", pendentes::Codigo(p.SituacaoSolicitadaAnterior));
    numero("QTD_ALOCADA_SOL", p.AlocadaSolicitada);
    inteiro("NRO_LANCAMENTO_OS", p.LancamentoOS);
    numero("QTD_OS", p.QuantidadeOS);
    numero("QTD_ROMANEIO", p.QuantidadeRomaneio);
    numero("QTDE_COMPROMETIDA_BALCAO", p.ComprometidaBalcao);
    // Every row the step changed is locked now.
    inteiro("SEQUENCIA", ProximaSequencia());
    // The row is found by its old number ASequencia and gets the new one in the same statement.
    // Afterwards LinhaDoPasso with ASequencia no longer finds it, so a GuardaBalcao for the step
    // has to come before Completa.
    ExecutaComandoEstoque(Executor, QStringLiteral("update ") + kTabelaRegistro + QStringLiteral("   set ")
                                        + colunas.join(QStringLiteral(",       ")) + LinhaDoPasso(ASequencia, c));
}

void TRegistroChegada::GuardaBalcao(int ASequencia, const TChavePendente &c, const QString &FiltroBalcao)
{
    // Each column is a subquery on the counter line as it stands when this update runs. A
    // FiltroBalcao that picks no line leaves the three columns null.
    const auto daLinha = [&FiltroBalcao](const char *coluna) {
        return QStringLiteral("(select ") + QString::fromLatin1(coluna) + QStringLiteral(" from PEC_PECA_BALCAO")
               + FiltroBalcao + QLatin1Char(')');
    };
    ExecutaComandoEstoque(Executor, QStringLiteral("update ") + kTabelaRegistro
                                        + QStringLiteral("   set COMPROMETIDO_ANTERIOR = ") + daLinha("COMPROMETIDO")
                                        + QStringLiteral(",       QTDE_DISPONIVEL_ANTERIOR = ")
                                        + daLinha("QTDE_DISPONIVEL") + QStringLiteral(",       VAL_TOTAL_ANTERIOR = ")
                                        + daLinha("VAL_TOTAL") + LinhaDoPasso(ASequencia, c));
}

QString TRegistroChegada::LinhaDoPasso(int ASequencia, const TChavePendente &c) const
{
    // FiltroNota is a bare condition, so it comes right after " where" and the step's number and
    // key follow it.
    return QStringLiteral(" where ") + FiltroNota + QStringLiteral("   and SEQUENCIA = ") + QString::number(ASequencia)
           + QStringLiteral("   and REVENDA_PENDENTE = ") + QString::number(c.Revenda)
           + QStringLiteral("   and CONTATO = ") + QString::number(c.Contato)
           + QStringLiteral("   and ITEM_ESTOQUE = ") + QString::number(c.Item)
           + QStringLiteral("   and CONTADOR_PENDENTE = ") + QString::number(c.Contador);
}

namespace {

// The reversal of one row of the record, one member per step.
class TEstornoRegistro
{
public:
    // Company, dealership, contact and item become digit texts once, and every filter of the
    // reversal is built from them.
    TEstornoRegistro(int AEmpresa, const QString &AFiltroNota, TSQLDataSet *AExecutor, TSQLDataSet *ALeitor,
                     const TLinhaRegistro &ALinha)
        : empresa(QString::number(AEmpresa)), revenda(QString::number(ALinha.Chave.Revenda)),
          contato(QString::number(ALinha.Chave.Contato)), item(QString::number(ALinha.Chave.Item)),
          Executor(AExecutor), Leitor(ALeitor), l(ALinha), p(l.Passo)
    {
        // chaveLinha picks exactly this row: this invoice, this number and this request.
        // DoPendente's " where " is turned into "   and " so it can follow the sequence test.
        chaveLinha = QStringLiteral(" where ") + AFiltroNota + QStringLiteral("   and SEQUENCIA = ")
                     + QString::number(l.Sequencia)
                     + DoPendente(empresa, l.Chave).replace(QStringLiteral(" where "), QStringLiteral("   and "));
        // filtroPendente is the request's own row on OFI_PECA_PENDENTE.
        filtroPendente = QStringLiteral(" where EMPRESA      = ") + empresa + QStringLiteral("   and REVENDA      = ")
                         + revenda + QStringLiteral("   and CONTATO      = ") + contato
                         + QStringLiteral("   and ITEM_ESTOQUE = ") + item
                         + QStringLiteral("   and CONTADOR     = ") + QString::number(l.Chave.Contador);
    }

    void Executa()
    {
        // A request that no longer exists is only reported; none of its reversal steps run.
        if (!PendenteExiste()) {
            Ignora(QStringLiteral("pendência"));
        } else {
            // DevolveBalcao runs before RestauraEstado because it sets balcaoAusente, which
            // RestauraEstado reads.
            DevolveContadores();
            DevolveSolicitada();
            DevolveLinhaOS();
            DevolveBalcao();
            RestauraEstado();
        }
        // Runs in every case and after RestauraEstado, whose subqueries read this row; deleting it
        // earlier would leave them reading nothing.
        ExecutaComandoEstoque(Executor, QStringLiteral("delete from ") + kTabelaRegistro + chaveLinha);
    }

private:
    bool PendenteExiste()
    {
        // Returns whether the read found the request, as LePrimeiraLinha reports it; the empty
        // callback reads no column.
        return LePrimeiraLinha(Leitor, QStringLiteral("select CONTATO   from OFI_PECA_PENDENTE") + filtroPendente,
                               [](TSQLDataSet *) {});
    }
    // A part of the record whose row is gone (deleted by hand, or by the
    // workshop since): skipped, and said in the trace.
    void Ignora(const QString &oQue)
    {
        ModuloGeralEstoque().RegistraMonitor(
            QStringLiteral("estorno da chegada: ") + oQue
            + QStringLiteral(" do registro não encontrada, ignorada (contato ") + contato
            + QStringLiteral(", item ") + item + QStringLiteral(", sequência ") + QString::number(l.Sequencia)
            + QLatin1Char(')'));
    }
    void Executa(const QString &comando, const QString &oQue)
    {
        // A statement that changed no row means its target is gone, so the part is reported and
        // the reversal goes on.
        if (ExecutaComandoEstoque(Executor, comando) < 1)
            Ignora(oQue);
    }

    void DevolveContadores()
    {
        QStringList clausulas;
        // What was added comes off, down to 0 at most: the posting's own
        // recount of the reservations (from the workshop and counter tables)
        // may have set the counter since, and recounts it after the reversal.
        const auto devolve = [&clausulas](const char *coluna, double valor) {
            const QString c = QString::fromLatin1(coluna);
            // A positive amount comes off with a floor at 0. QTD_ALOCADA 5 with 3 added gives 2,
            // and a counter recounted to 2 gives 0. A negative amount is added back with no floor,
            // so -2 gives "QTD_ALOCADA - (-2)". Zero adds no clause.
            if (valor > 0)
                clausulas << c + QStringLiteral(" = case when ") + c + QStringLiteral(" > ") + NumeroRegistro(valor)
                                 + QStringLiteral(" then ") + c + Menos(valor) + QStringLiteral(" else 0 end");
            else if (valor < 0)
                clausulas << c + QStringLiteral(" = ") + c + Menos(valor);
        };
        devolve("QTD_ORCADA", p.Orcada);
        devolve("QTD_ALOCADA", p.Alocada);
        devolve("QTD_COMPROMETIDA", p.Comprometida);
        devolve("QTD_NEGOCIACAO", p.Negociacao);
        // When all four amounts are zero, no statement runs at all.
        if (!clausulas.isEmpty())
            Executa(movimento::AtualizaItemRevenda(clausulas.join(QStringLiteral(", ")),
                                                   movimento::FiltroItem(empresa.toInt(), revenda.toInt(),
                                                                         item.toInt())),
                    QStringLiteral("linha do item na revenda"));
    }

    QString FiltroSolicitada() const
    {
        // On OFI_PECA_SOLICITADA the launch column is NRO_LANCAMENTO, filled from the record's
        // NRO_LANCAMENTO_SOL.
        return QStringLiteral(" where EMPRESA         = ") + empresa + QStringLiteral("   and REVENDA         = ")
               + revenda + QStringLiteral("   and CONTATO         = ") + contato
               + QStringLiteral("   and ITEM_ESTOQUE    = ") + item
               + QStringLiteral("   and NRO_SOLICITACAO = ") + QString::number(p.Solicitacao)
               + QStringLiteral("   and NRO_LANCAMENTO  = ") + QString::number(p.LancamentoSolicitada);
    }
    void DevolveSolicitada()
    {
        // Compared with 0 exactly, so any non-zero amount, however small, is taken off.
        if (p.AlocadaSolicitada != 0)
            Executa(QStringLiteral("update OFI_PECA_SOLICITADA   set QTD_ALOCADA = QTD_ALOCADA")
                        + Menos(p.AlocadaSolicitada) + FiltroSolicitada(),
                    QStringLiteral("peça solicitada"));
    }

    // The OS line loses what the step added; a line left without quantity
    // was the step's own and goes.
    void DevolveLinhaOS()
    {
        // Nothing to undo on the OS or the picking list when the step added to neither.
        if (p.QuantidadeOS == 0 && p.QuantidadeRomaneio == 0)
            return;
        // The OS line is found by the requested part's request and launch plus the step's own
        // launch on the OS.
        const QString linha = QStringLiteral(" where EMPRESA            = ") + empresa
                              + QStringLiteral("   and REVENDA            = ") + revenda
                              + QStringLiteral("   and CONTATO            = ") + contato
                              + QStringLiteral("   and ITEM_ESTOQUE       = ") + item
                              + QStringLiteral("   and NRO_SOLICITACAO    = ") + QString::number(p.Solicitacao)
                              + QStringLiteral("   and NRO_LANCAMENTO_SOL = ")
                              + QString::number(p.LancamentoSolicitada)
                              + QStringLiteral("   and NRO_LANCAMENTO     = ") + QString::number(p.LancamentoOS);
        if (p.QuantidadeOS != 0) {
            if (ExecutaComandoEstoque(Executor, QStringLiteral("update OFI_PECA_OS   set QUANTIDADE = QUANTIDADE")
                                                    + Menos(p.QuantidadeOS) + linha)
                < 1) {
                Ignora(QStringLiteral("linha da O.S."));
            } else {
                // Runs only after the subtraction found the line. A quantity left under
                // pendentes::kTolerancia counts as none, so a line the step raised from 0 to 3
                // goes, while one left at 2 stays.
                ExecutaComandoEstoque(Executor, QStringLiteral("delete from OFI_PECA_OS") + linha
                                                    + QStringLiteral("   and QUANTIDADE < ")
                                                    + NumeroRegistro(pendentes::kTolerancia));
            }
        }
        if (p.QuantidadeRomaneio != 0)
            Executa(QStringLiteral("update PEC_ROMANEIO   set QUANTIDADE = QUANTIDADE") + Menos(p.QuantidadeRomaneio)
                        + QStringLiteral(" where EMPRESA        = ") + empresa
                        + QStringLiteral("   and REVENDA        = ") + revenda
                        + QStringLiteral("   and CONTATO        = ") + contato
                        + QStringLiteral("   and ITEM_ESTOQUE   = ") + item
                        + QStringLiteral("   and NRO_LANCAMENTO = ") + QString::number(p.LancamentoOS),
                    QStringLiteral("linha do romaneio"));
    }

    QString FiltroBalcao() const
    {
        return QStringLiteral(" where EMPRESA       = ") + empresa + QStringLiteral("   and REVENDA       = ")
               + revenda + QStringLiteral("   and ATENDE_BALCAO = ") + contato
               + QStringLiteral("   and ITEM_ESTOQUE  = ") + item
               + QStringLiteral("   and ORDEM         = ") + QString::number(p.OrdemBalcao);
    }
    void DevolveBalcao()
    {
        // When the counter line is missing, it is reported, and balcaoAusente keeps RestauraEstado
        // from writing to it too.
        if (p.ComprometidaBalcao != 0
            && ExecutaComandoEstoque(Executor, QStringLiteral("update PEC_PECA_BALCAO   set QTDE_COMPROMETIDA = "
                                                              "QTDE_COMPROMETIDA")
                                                   + Menos(p.ComprometidaBalcao) + FiltroBalcao())
                   < 1) {
            Ignora(QStringLiteral("linha do balcão"));
            balcaoAusente = true;
        }
    }

    // The state before the step, row by row (the request, its requested
    // part, its counter line): handed to the first step written after it
    // that changed the same row, by an entry still standing, so that row
    // keeps what that step wrote; put back on the row when there is none.
    // Requests of one contact and item may share the requested part and the
    // counter line: the steps of another request count as much as the
    // request's own. Copied column to column, so a null comes back null.
    void RestauraEstado()
    {
        // Rows of this invoice numbered after this one are already gone because Estorna runs
        // newest first, so any later row found here is another invoice's. If this step found
        // status 1 and a later step of another invoice found 2, the 1 moves onto that row.
        // Reversing that step later brings the request back to 1, and meanwhile the request keeps
        // the status the later step left.
        if (!PassaAoSeguinte(DoPendente(empresa, l.Chave),
                             {"STATUS_ANTERIOR", "DTA_ULT_ALT_ANTERIOR", "DTA_CONCLUSAO_ANTERIOR",
                              "QUANTIDADE_ANTERIOR"}))
            ExecutaComandoEstoque(Executor, QStringLiteral("update OFI_PECA_PENDENTE   set STATUS_PROVIDENCIA = ")
                                                + deste("STATUS_ANTERIOR") + QStringLiteral(",       DTA_ULT_ALT = ")
                                                + deste("DTA_ULT_ALT_ANTERIOR")
                                                + QStringLiteral(",       DTA_CONCLUSAO = ")
                                                + deste("DTA_CONCLUSAO_ANTERIOR")
                                                + QStringLiteral(",       QUANTIDADE = ")
                                                + deste("QUANTIDADE_ANTERIOR") + filtroPendente);
        // Only when this step saved a status. Any later row on the same part that DaSolicitada
        // picks, including one that only moved the allocation, takes it over.
        if (l.SituacaoAlterada
            && !PassaAoSeguinte(DaSolicitada(empresa, l.Chave, p.Solicitacao, p.LancamentoSolicitada),
                                {"SITUACAO_SOL_ANTERIOR"}))
            Executa(QStringLiteral("update OFI_PECA_SOLICITADA   set SITUACAO = ") + deste("SITUACAO_SOL_ANTERIOR")
                        + FiltroSolicitada(),
                    QStringLiteral("peça solicitada"));
        // Skipped when the step committed nothing on the counter line, or when DevolveBalcao found
        // the line missing.
        if (p.ComprometidaBalcao != 0 && !balcaoAusente
            && !PassaAoSeguinte(DoBalcao(empresa, l.Chave, p.OrdemBalcao),
                                {"COMPROMETIDO_ANTERIOR", "QTDE_DISPONIVEL_ANTERIOR", "VAL_TOTAL_ANTERIOR"}))
            Executa(QStringLiteral("update PEC_PECA_BALCAO   set COMPROMETIDO = ") + deste("COMPROMETIDO_ANTERIOR")
                        + QStringLiteral(",       QTDE_DISPONIVEL = ") + deste("QTDE_DISPONIVEL_ANTERIOR")
                        + QStringLiteral(",       VAL_TOTAL = ") + deste("VAL_TOTAL_ANTERIOR") + FiltroBalcao(),
                    QStringLiteral("linha do balcão"));
    }
    // One column of this step's row, as an expression.
    QString deste(const char *coluna) const
    {
        // A subquery on this very row, read when the enclosing update runs; Executa deletes the
        // row only after all of these.
        return QStringLiteral("(select ") + QString::fromLatin1(coluna) + QStringLiteral(" from ") + kTabelaRegistro
               + chaveLinha + QLatin1Char(')');
    }
    // `colunas` of this row copied onto the first later row `mesmaLinha`
    // picks; whether there was one.
    bool PassaAoSeguinte(const QString &mesmaLinha, std::initializer_list<const char *> colunas)
    {
        // All the columns are copied in one update onto the first later row, and the count of
        // changed rows tells whether there was one.
        QStringList atribuicoes;
        for (const char *c : colunas)
            atribuicoes << QString::fromLatin1(c) + QStringLiteral(" = ") + deste(c);
        return ExecutaComandoEstoque(Executor, QStringLiteral("update ") + kTabelaRegistro + QStringLiteral("   set ")
                                                   + atribuicoes.join(QStringLiteral(",       "))
                                                   + NoPrimeiro(mesmaLinha, l.Sequencia))
               > 0;
    }

    const QString empresa, revenda, contato, item;
    TSQLDataSet *const Executor;
    TSQLDataSet *const Leitor;
    const TLinhaRegistro l;
    // p refers into the member l, so l must stay declared before p for p to bind to a constructed
    // object.
    const TPassoChegada &p;
    QString chaveLinha, filtroPendente;
    // Set by DevolveBalcao and read by RestauraEstado.
    bool balcaoAusente = false;
};

} // namespace

bool TRegistroChegada::Estorna()
{
    // Read whole before the first statement; only this invoice's rows.
    QVector<TLinhaRegistro> linhas;
    {
        // Newest first, with ties broken by the request key descending, so each step is undone
        // before those it followed. The query's scope ends before any reversal, because the
        // reversal reuses Leitor for its own reads.
        TConsultaAberta q(Leitor, QStringLiteral("select *   from ") + kTabelaRegistro + QStringLiteral(" where ")
                                      + FiltroNota
                                      + QStringLiteral("  order by SEQUENCIA desc, REVENDA_PENDENTE desc,"
                                                       " CONTATO desc, ITEM_ESTOQUE desc, CONTADOR_PENDENTE desc"));
        for (Leitor->First(); !Leitor->Eof(); Leitor->Next()) {
            TLinhaRegistro l;
            const auto inteiro = [&q](const char *c) { return q.Campo(c)->AsInteger(); };
            l.Sequencia = inteiro("SEQUENCIA");
            l.Chave = {inteiro("REVENDA_PENDENTE"), inteiro("CONTATO"), inteiro("ITEM_ESTOQUE"),
                       inteiro("CONTADOR_PENDENTE")};
            TPassoChegada &p = l.Passo;
            p.Orcada = q.Valor("QTD_ORCADA");
            p.Alocada = q.Valor("QTD_ALOCADA");
            p.Comprometida = q.Valor("QTD_COMPROMETIDA");
            p.Negociacao = q.Valor("QTD_NEGOCIACAO");
            p.Solicitacao = inteiro("NRO_SOLICITACAO");
            p.LancamentoSolicitada = inteiro("NRO_LANCAMENTO_SOL");
            // The null test alone decides; the text read on the next line is only the value kept.
            l.SituacaoAlterada = !q.Campo("SITUACAO_SOL_ANTERIOR")->IsNull();
            p.SituacaoSolicitadaAnterior = q.Texto("SITUACAO_SOL_ANTERIOR");
            p.AlocadaSolicitada = q.Valor("QTD_ALOCADA_SOL");
            p.LancamentoOS = inteiro("NRO_LANCAMENTO_OS");
            p.QuantidadeOS = q.Valor("QTD_OS");
            p.QuantidadeRomaneio = q.Valor("QTD_ROMANEIO");
            p.OrdemBalcao = inteiro("ORDEM_BALCAO");
            p.ComprometidaBalcao = q.Valor("QTDE_COMPROMETIDA_BALCAO");
            linhas.push_back(l);
        }
    }
    // No row for this invoice means nothing to reverse, and the caller learns it from false.
    if (linhas.isEmpty())
        return false;
    // A row whose four key parts are all 0 is Marca's mark and is only deleted.
    for (const TLinhaRegistro &l : linhas) {
        // The mark holds no request.
        if (l.Chave.Contato == 0 && l.Chave.Item == 0 && l.Chave.Contador == 0 && l.Chave.Revenda == 0)
            ExecutaComandoEstoque(Executor, QStringLiteral("delete from ") + kTabelaRegistro
                                                + QStringLiteral(" where ") + FiltroNota
                                                + QStringLiteral("   and SEQUENCIA = ") + QString::number(l.Sequencia)
                                                + QStringLiteral("   and CONTATO = 0   and REVENDA_PENDENTE = 0"));
        else
            TEstornoRegistro(Empresa, FiltroNota, Executor, Leitor, l).Executa();
    }
    return true;
}

const QString &TRegistroChegada::Tabela()
{
    return kTabelaRegistro;
}

QString TRegistroChegada::StatusAntesDoRegistro(const TChavePendente &Chave)
{
    // Starts empty and is only set in the callback, so a request with no record row gives "". A
    // stored null gives "-", which keeps the two cases apart.
    QString status;
    LePrimeiraLinha(Leitor,
                    QStringLiteral("select STATUS_ANTERIOR   from ") + kTabelaRegistro
                        + NoPrimeiro(DoPendente(empresa, Chave)),
                    [&status](TSQLDataSet *q) {
                        TField *f = q->FieldByName(QStringLiteral("STATUS_ANTERIOR"));
                        status = f->IsNull() ? QStringLiteral("-") : f->AsString().trimmed();
                    });
    return status;
}

namespace {

double Soma(TSQLDataSet *Leitor, const QString &Coluna, const QString &Condicao)
{
    // Starts at 0 and is only set in the callback. The sum spans the rows of every invoice that
    // the condition picks.
    double soma = 0;
    LePrimeiraLinha(Leitor,
                    QStringLiteral("select sum(") + Coluna + QStringLiteral(") as SOMA   from ") + kTabelaRegistro
                        + Condicao,
                    [&soma](TSQLDataSet *q) { soma = q->FieldByName(QStringLiteral("SOMA"))->AsFloat(); });
    return soma;
}

} // namespace

double TRegistroChegada::AlocadaRegistrada(const TChavePendente &Chave, int Solicitacao, int Lancamento)
{
    // The allocation that record rows of every invoice hold on the requested part.
    return Soma(Leitor, QStringLiteral("QTD_ALOCADA_SOL"), DaSolicitada(empresa, Chave, Solicitacao, Lancamento));
}

double TRegistroChegada::ComprometidaRegistrada(const TChavePendente &Chave, int Ordem)
{
    // The commitment that record rows of every invoice hold on the counter line.
    return Soma(Leitor, QStringLiteral("QTDE_COMPROMETIDA_BALCAO"), DoBalcao(empresa, Chave, Ordem));
}

void TRegistroChegada::ReabreNoRegistro(const TChavePendente &Chave)
{
    // Rewrites only the request's earliest record row, which holds the state before any recorded
    // step. A reversal of every row then ends with the request at status '3' and no conclusion
    // date.
    ExecutaComandoEstoque(Executor, QStringLiteral("update ") + kTabelaRegistro
                                        + QStringLiteral("   set STATUS_ANTERIOR = '3',"
                                                         "       DTA_CONCLUSAO_ANTERIOR = null")
                                        + NoPrimeiro(DoPendente(empresa, Chave)));
}

void TRegistroChegada::SolicitadaNoRegistro(const TChavePendente &Chave, int Solicitacao, int Lancamento)
{
    // The earliest row that touched the requested part now holds 4 as its prior status. Since the
    // column is no longer null, Estorna treats the status as changed.
    ExecutaComandoEstoque(Executor, QStringLiteral("update ") + kTabelaRegistro
                                        + QStringLiteral("   set SITUACAO_SOL_ANTERIOR = 4")
                                        + NoPrimeiro(DaSolicitada(empresa, Chave, Solicitacao, Lancamento)));
}

void TRegistroChegada::BalcaoNoRegistro(const TChavePendente &Chave, int Ordem, double Disponivel)
{
    // The earliest row with a commitment on the counter line now says the line was not committed
    // ('N'), with Disponivel available. VAL_TOTAL_ANTERIOR keeps what was stored.
    ExecutaComandoEstoque(Executor, QStringLiteral("update ") + kTabelaRegistro
                                        + QStringLiteral("   set COMPROMETIDO_ANTERIOR = 'N',"
                                                         "       QTDE_DISPONIVEL_ANTERIOR = ")
                                        + NumeroRegistro(Disponivel) + NoPrimeiro(DoBalcao(empresa, Chave, Ordem)));
}
