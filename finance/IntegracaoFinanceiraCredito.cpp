// Paying an entry invoice with a receivable the client already holds (its
// credit), and the client's invoice statistics kept after a normal run.
#include "finance/ChaveTitulo.h"
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"

#include <cmath>
#include <optional>

namespace {

using integracao::Digitos;

} // namespace

// ---- the client's credit ('V' of an entry invoice) -------------------------------------

void TdmIntegracaoFinanceiraServer::UtilizaCreditoCliente(int Empresa, int Revenda,
                                                          const QString &BancoDados)
{
    // Both read the datasets' current records: nota reads the invoice's header row, and condicao
    // reads the condition row the caller stands on, whose amount and origin this method pays with.
    const auto nota = [this](const char *nome) {
        return cdsInformacaoNota->FieldByName(QString::fromLatin1(nome));
    };
    const auto condicao = [this](const char *nome) {
        return cdsCondicoesNota->FieldByName(QString::fromLatin1(nome));
    };
    try {
        // A leasing client found for the invoice's contact replaces the invoice's client in the
        // search by origin and amount, and 0 means none: leasing 0 with CLIENTE 57 searches client
        // 57.
        const int leasing = BuscaClienteLeasing(Empresa, Revenda, InteiroNota("CONTATO"));
        const int cliente = leasing != 0 ? leasing : InteiroNota("CLIENTE");
        // This one amount both finds the credit in the search by origin and becomes the payment
        // written.
        const double valor = condicao("VAL_OPERACAO_CONDICAO")->AsFloat();

        // The credit the invoice names (a null title counts as 0), else an
        // open receivable of the client with the condition's origin and amount.
        QString sql = QStringLiteral("select EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                                     " DEPARTAMENTO from FIN_TITULO where STATUS = 'EM' and ");
        // A named credit is found by its full stored key. Its company and dealership come from the
        // invoice's USADO_CR_ columns rather than from Empresa and Revenda, and its amount is not
        // compared with the condition's.
        if (nota("USADO_CR_TITULO")->AsFloat() != 0) {
            sql += QStringLiteral("EMPRESA = ") + rtl::IntToStr(nota("USADO_CR_EMPRESA")->AsInteger()) +
                   QStringLiteral(" and REVENDA = ") + rtl::IntToStr(nota("USADO_CR_REVENDA")->AsInteger()) +
                   QStringLiteral(" and TITULO = ") + Digitos(nota("USADO_CR_TITULO")->AsFloat()) +
                   QStringLiteral(" and DUPLICATA = ") +
                   rtl::QuotedStr(nota("USADO_CR_DUPLICATA")->AsString().trimmed()) +
                   QStringLiteral(" and CLIENTE = ") + rtl::IntToStr(nota("USADO_CR_CLIENTE")->AsInteger()) +
                   QStringLiteral(" and TIPO = ") + rtl::QuotedStr(nota("USADO_CR_TIPO")->AsString().trimmed());
        } else {
            // A null origin needs 'is null', because '= null' matches no row in SQL.
            TField *origem = condicao("ORIGEM");
            sql += QStringLiteral("EMPRESA = ") + rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                   QStringLiteral(" and CLIENTE = ") + rtl::IntToStr(cliente) + QStringLiteral(" and TIPO = 'CR' and ORIGEM") +
                   (origem->IsNull() ? QStringLiteral(" is null")
                                     : QStringLiteral(" = ") + rtl::IntToStr(origem->AsInteger())) +
                   QStringLiteral(" and VAL_TITULO = ") +
                   TInsercaoTitulo::TextoDinheiro(valor, QStringLiteral("VAL_TITULO"));
        }
        // The first one, the same on every run.
        sql += QStringLiteral(" order by TITULO, DUPLICATA");

        TPagamentoTitulo p;
        {
            // The block ends c before sdsAuxiliar is queried again for the payment number.
            TConsultaAberta c(sdsAuxiliar, sql);
            // No credit: nothing to write, and no failure of this step.
            if (c.Vazia())
                return;
            // Only the first row in the order above is read; any other match keeps its status.
            p.Empresa = c.Campo("EMPRESA")->AsInteger();
            p.Revenda = c.Campo("REVENDA")->AsInteger();
            p.Titulo = c.Valor("TITULO");
            p.Duplicata = c.Texto("DUPLICATA");
            p.Cliente = c.Campo("CLIENTE")->AsInteger();
            p.Tipo = c.Texto("TIPO");
            if (!c.Campo("DEPARTAMENTO")->IsNull())
                p.Departamento = c.Campo("DEPARTAMENTO")->AsInteger();
        }
        // The found title's own key: a named credit may be another
        // dealership's.
        const QString chave = ChaveTitulo(p.Empresa, p.Revenda, p.Titulo, p.Duplicata, p.Cliente, p.Tipo);
        {
            // The next payment number for the title is the highest it has plus one, so 3 becomes
            // 4. chave is appended right after the table name here and after the set list below,
            // so it carries its own where clause.
            TConsultaAberta n(sdsAuxiliar,
                              QStringLiteral("select max(NRO_PAGAMENTO) as NRO from FIN_TITULO_PAGAMENTO") + chave);
            p.NroPagamento = n.Campo("NRO")->AsInteger() + 1;
        }
        p.TipoCobranca = QStringLiteral("P");
        // The payment is dated with the invoice's DTA_ENTRADA_SAIDA, while the title's last change
        // below takes the processing date DataAtual.
        p.Data = nota("DTA_ENTRADA_SAIDA")->AsDateTime();
        p.Valor = valor;
        // This is the run's dealership, which differs from p.Revenda when the named credit belongs
        // to another dealership.
        p.RevendaPagamento = Revenda;
        p.Operacao = InteiroNota("OPERACAO");
        // Left unset when the invoice has no user.
        if (!nota("USUARIO")->IsNull())
            p.Usuario = InteiroNota("USUARIO");
        // A payment that could not be written leaves the credit's status untouched, so the credit
        // stays 'EM' and can be found again.
        if (!ExecutaProtegido(MontaInsercaoPagamento(p, BancoDados).Comando()))
            return;
        // 'PT' takes the credit out of the STATUS = 'EM' search above, so a later run does not pay
        // with it twice.
        ExecutaProtegido(QStringLiteral("update FIN_TITULO set STATUS = 'PT', DTA_ULTIMA_ALTERACAO = ") +
                         DataPSql(BancoDados, DataAtual) + chave);
    } catch (...) {
        // Any exception of the search, the payment or the status update ends here, recorded under
        // this method's name.
        MarcaErroExcecao(QStringLiteral("UtilizaCreditoCliente"));
    }
}

// ---- the client's statistics -------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::AtualizaEstatisticaCliente(int Cliente, const QString &BancoDados,
                                                               rtl::TDateTime DataProcessamento)
{
    // Nothing here reaches Erro: a statistic that cannot be kept is only
    // written to the text log.
    try {
        // Only TIPO 'S' with SUBTIPO_TRANSACAO 'N' counts as a sale, and only a sale writes the
        // invoice and purchase columns.
        const bool venda = TextoNota("TIPO") == QLatin1String("S")
                           && TextoNota("SUBTIPO_TRANSACAO") == QLatin1String("N");
        double maior = 0;
        std::optional<double> primeira;
        // The date is kept as a whole day, so a non-sale writes DTA_ULTIMO_MOVIMENTO only when the
        // processing day differs. A stored day 10 at 18:00 and a processing day 10 at 09:00 both
        // floor to 10, and nothing is written.
        std::optional<rtl::TDateTime> ultimoMovimento;
        {
            TConsultaAberta c(sdsAuxiliar,
                              QStringLiteral("select VAL_MAIOR_FATURA, VAL_PRIMEIRA_FATURA,"
                                             " DTA_ULTIMO_MOVIMENTO from FAT_CLIENTE where CLIENTE = ") +
                                  rtl::IntToStr(Cliente));
            // A client without its row has no statistics to keep.
            if (c.Vazia())
                return;
            maior = c.Valor("VAL_MAIOR_FATURA");
            if (!c.Campo("VAL_PRIMEIRA_FATURA")->IsNull())
                primeira = c.Valor("VAL_PRIMEIRA_FATURA");
            if (!c.Campo("DTA_ULTIMO_MOVIMENTO")->IsNull())
                ultimoMovimento = std::floor(c.Campo("DTA_ULTIMO_MOVIMENTO")->AsDateTime());
        }
        // One date text serves every column written, so the last, largest and first invoice dates
        // and the movement date all agree.
        const QString data = DataPSql(BancoDados, DataProcessamento);
        const QString onde = QStringLiteral(" where CLIENTE = ") + rtl::IntToStr(Cliente);
        const auto dinheiro = [](double Valor, const char *Coluna) {
            return TInsercaoTitulo::TextoDinheiro(Valor, QString::fromLatin1(Coluna));
        };

        // 1. The invoices: last, largest and first.
        if (venda && ValorTotalFaturado > 0) {
            const QString valor = dinheiro(ValorTotalFaturado, "VAL_ULTIMA_FATURA");
            QString sets = QStringLiteral("VAL_ULTIMA_FATURA = ") + valor +
                           QStringLiteral(", DTA_ULTIMA_FATURA = ") + data;
            // A total of 500 against a stored largest of 300 also rewrites the largest invoice,
            // while against 800 it does not. An equal total leaves the stored largest as it is.
            if (ValorTotalFaturado > maior)
                sets += QStringLiteral(", VAL_MAIOR_FATURA = ") + valor +
                        QStringLiteral(", DTA_MAIOR_FATURA = ") + data;
            // A first invoice that is null or within 0.001 of zero is taken over by this one; a
            // stored 0.0004 becomes the current total.
            if (!primeira || std::fabs(*primeira) <= 0.001)
                sets += QStringLiteral(", VAL_PRIMEIRA_FATURA = ") + valor +
                        QStringLiteral(", DTA_PRIMEIRA_FATURA = ") + data;
            ExecutaSemFalha(QStringLiteral("AtualizaEstatisticaCliente"),
                            QStringLiteral("update FAT_CLIENTE set ") + sets + onde);
        }
        // 2. The movement: any sale sets the last purchase.
        if (venda)
            ExecutaSemFalha(QStringLiteral("AtualizaEstatisticaCliente"),
                            QStringLiteral("update FAT_CLIENTE set VAL_ULTIMA_COMPRA = ") +
                                dinheiro(ValorTotalNota, "VAL_ULTIMA_COMPRA") +
                                QStringLiteral(", DTA_ULTIMO_MOVIMENTO = ") + data + onde);
        else if (!ultimoMovimento || *ultimoMovimento != std::floor(DataProcessamento))
            ExecutaSemFalha(QStringLiteral("AtualizaEstatisticaCliente"),
                            QStringLiteral("update FAT_CLIENTE set DTA_ULTIMO_MOVIMENTO = ") + data + onde);
    } catch (...) {
        // The log line names the client ahead of the exception's message, and nothing is rethrown.
        RegistraLogIntegracao(QStringLiteral("AtualizaEstatisticaCliente: cliente ") + rtl::IntToStr(Cliente) +
                                  QStringLiteral(" - "),
                              MensagemExcecao(std::current_exception()));
    }
}
