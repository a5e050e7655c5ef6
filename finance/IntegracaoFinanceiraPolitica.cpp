// The transfer of a new vehicle's purchase payable by commercial policy: when
// the vehicle is sold, the payable of the purchase is kept as an origin
// record (FIN_TITULO_ORIGEM), retired, and replaced by the installments of the
// policy's payment condition for the days the vehicle stayed in stock. The
// users of function 286 hear of the payables of the purchase that are no
// longer open. Dates are written for the session's database kind.
#include "finance/ChaveTitulo.h"
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "platform/data/DBFields.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"
#include "server/SessaoServidor.h"

#include <cmath>
#include <vector>

namespace {

using integracao::Digitos;

// The function whose users hear of the payables that cannot be transferred.
constexpr int kFuncaoAvisoTransferencia = 286;

// One value of the origin record's INSERT, by the kind ValorParaSQL knows:
// "N" a number, "A" a text, "D" a date, "F" money (its text with the
// process's decimal comma). A null field is an empty value: NULL.
QString ValorOrigem(const TField *Campo, char Tipo, const QString &BancoDados, int Maximo = 0)
{
    // The null check comes before the switch, so no kind reads a value from a null field.
    if (Campo->IsNull())
        return ValorParaSQL(QString(), QString(QLatin1Char(Tipo)), BancoDados);
    QString valor;
    switch (Tipo) {
    case 'N':
        // Kind 'N' is written without decimals, so 12.6 becomes "13".
        valor = QString::number(Campo->AsFloat(), 'f', 0);
        break;
    case 'D':
        // The floor drops the time of day, and only the date is written.
        valor = rtl::DateToStr(std::floor(Campo->AsDateTime()));
        break;
    case 'F':
        // Kind 'F' has two decimals and no thousands grouping: 1234.5 becomes "1234.50".
        valor = rtl::FormatFloat(QStringLiteral("########0.00"), Campo->AsFloat());
        break;
    default:
        valor = Campo->AsString();
        // Only kind 'A' callers that pass Maximo are cut; HISTORICO is cut at 200 characters.
        if (Maximo > 0)
            valor = valor.left(Maximo);
        break;
    }
    return ValorParaSQL(valor, QString(QLatin1Char(Tipo)), BancoDados);
}

} // namespace

// Finds the policy's payment condition for a stay of Dias days. The row wins whose
// DIAS_INICIO..DIAS_FIM range holds Dias, taking the lowest start when ranges overlap. For
// example, Dias 45 with ranges 0–30 and 31–60 picks the second. With no row or a null condition it
// answers false and leaves iPvCondicaoPolitica as it was.
bool TdmIntegracaoFinanceiraServer::BuscaCondicaoPolitica(int Empresa, int Revenda, int Dias,
                                                          int Politica)
{
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select CONDICAO_PAGAMENTO from FIN_POLITICA_DIAS where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and POLITICA_COMERCIALIZACAO = ") + rtl::IntToStr(Politica) +
                          QStringLiteral(" and DIAS_INICIO <= ") + rtl::IntToStr(Dias) +
                          QStringLiteral(" and DIAS_FIM >= ") + rtl::IntToStr(Dias) +
                          QStringLiteral(" order by DIAS_INICIO"));
    if (c.Vazia() || c.Campo("CONDICAO_PAGAMENTO")->IsNull())
        return false;
    iPvCondicaoPolitica = c.Campo("CONDICAO_PAGAMENTO")->AsInteger();
    return true;
}

void TdmIntegracaoFinanceiraServer::EnviaMensagemFuncao(int Funcao, const QString &Assunto,
                                                        const QString &Mensagem,
                                                        const QString &BancoDados)
{
    // The users first: the query is closed before anything is written, on
    // every way out.
    std::vector<int> usuarios;
    {
        // Users are read in USUARIO order, so their messages are written in that order too.
        TConsultaAberta c(sdsAuxiliarB,
                          QStringLiteral("select USUARIO from GER_FUNCAO_USUARIO where FUNCAO = ") +
                              rtl::IntToStr(Funcao) + QStringLiteral(" order by USUARIO"));
        for (; !sdsAuxiliarB->Eof(); sdsAuxiliarB->Next())
            usuarios.push_back(c.Campo("USUARIO")->AsInteger());
    }
    for (const int usuario : usuarios) {
        // The run's date with the time of day: one message a second, so the
        // key (moment, sender, receiver) of each is its own.
        const rtl::TDateTime momento = std::floor(DataAtual) + rtl::Time();
        // Closing first lets the same dataset take each new INSERT text.
        sdsIntegraFinanceiro->Close();
        sdsIntegraFinanceiro->SetCommandText(
            QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO,"
                           " ASSUNTO, MENSAGEM, SITUACAO) values (") +
            DataHoraPSql(BancoDados, momento) + QStringLiteral(", 0, ") + rtl::IntToStr(usuario) +
            QStringLiteral(", ") + rtl::QuotedStr(Assunto) + QStringLiteral(", ") +
            rtl::QuotedStr(Mensagem) + QStringLiteral(", 'N')"));
        sdsIntegraFinanceiro->ExecSQL();
        // Waiting a second after every insert keeps the moments apart, but it makes the call last
        // about one second per user of the function.
        rtl::Sleep(1000);
    }
}

// The payable being transferred, as step 4 reads it from
// cdsTitulosPolitica.
struct TdmIntegracaoFinanceiraServer::TTituloPolitica
{
    // The emission and accounting dates are whole days. LeTituloPolitica fills them with DataAtual
    // when the payable has none.
    rtl::TDateTime Emissao = 0;
    rtl::TDateTime Contabil = 0;
    double Total = 0;
    double Titulo = 0;
    QString Duplicata;
    int Cliente = 0;
    QString Chave;  // its WHERE
};

// Runs the transfer steps in order, and a step that answers false ends it quietly after logging.
// Any exception from any step is caught here and recorded through MarcaErroExcecao, so the caller
// never sees it. The origin record and the deletes run before the new installments, each through
// ExecutaProtegido.
void TdmIntegracaoFinanceiraServer::TransfereTituloPolitica(int Empresa, int Revenda, int Operacao,
                                                            int Politica)
{
    const QString banco = BancoSessao();
    try {
        // ultima is read before the old payable is deleted, so the new duplicates continue after
        // every numeric duplicate of the operation, including the retired one. With duplicates 1
        // and 2, the new ones start at 3.
        const int ultima = AvisaTitulosPolitica(Empresa, Revenda, Operacao, banco);
        if (!CarregaTituloPolitica(Empresa, Revenda, Operacao, Politica))
            return;
        const TTituloPolitica titulo = LeTituloPolitica(Empresa, Revenda);
        if (!RetiraTituloPolitica(titulo, Empresa, Revenda, banco))
            return;
        GravaParcelasPolitica(titulo, Empresa, Revenda, ultima, banco);
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("TransfereTituloPolitica"));
    }
}

// 1. The payables of the operation: those no longer open are told to the
// users of function 286. Answers the last numeric installment.
int TdmIntegracaoFinanceiraServer::AvisaTitulosPolitica(int Empresa, int Revenda, int Operacao,
                                                        const QString &BancoDados)
{
    // A copy of each payable's fields, so the query can be closed before any message is written.
    struct TParcela
    {
        double Titulo = 0;
        QString Duplicata;
        int Cliente = 0;
        QString Status;
    };
    std::vector<TParcela> parcelas;
    {
        // Every CP payable of the operation is read here, whatever its status.
        TConsultaAberta c(sdsAuxiliarA,
                          QStringLiteral("select TITULO, DUPLICATA, CLIENTE, STATUS from FIN_TITULO"
                                         " where EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                              QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(Operacao) +
                              QStringLiteral(" and TIPO = 'CP' order by DUPLICATA"));
        for (; !sdsAuxiliarA->Eof(); sdsAuxiliarA->Next())
            parcelas.push_back({c.Valor("TITULO"), c.Texto("DUPLICATA"),
                                c.Campo("CLIENTE")->AsInteger(), c.Texto("STATUS")});
    }
    int ultima = 0;
    for (const TParcela &p : parcelas) {
        // Only payables not in status "EM" produce a message, and each one goes to every user of
        // function 286.
        if (p.Status != QLatin1String("EM"))
            EnviaMensagemFuncao(
                kFuncaoAvisoTransferencia, QStringLiteral("AVISO DE TRANSF. TÍTULO A PAGAR"),
                QStringLiteral("O título a pagar: <") + Digitos(p.Titulo) + QLatin1Char('-') +
                    p.Duplicata + QStringLiteral("> do fornecedor: <") +
                    rtl::FormatFloat(QStringLiteral("0"), p.Cliente) +
                    QStringLiteral("> não pode ser alterado a data de emissão e data contábil, por "
                                   "estar com a situação diferente de EM-Emitida."),
                BancoDados);
        // ultima takes the value of the last numeric duplicate met in DUPLICATA order. Non-numeric
        // duplicates are skipped, and with none it stays 0.
        if (IsNumber(p.Duplicata))
            ultima = static_cast<int>(p.Duplicata.toDouble());
    }
    return ultima;
}

// 2. and 3. Exactly one open payable of an origin of the policy, copied into
// cdsTitulosPolitica, and the installments of the policy's condition: a
// condition without days would leave the debt without any title, so they
// are loaded before the old payable is retired.
bool TdmIntegracaoFinanceiraServer::CarregaTituloPolitica(int Empresa, int Revenda, int Operacao,
                                                          int Politica)
{
    // Closed before the new text, because sdsAuxiliarA was used by step 1.
    sdsAuxiliarA->Close();
    sdsAuxiliarA->SetCommandText(
        QStringLiteral("select FT.* from FIN_TITULO FT where FT.EMPRESA = ") + rtl::IntToStr(Empresa) +
        QStringLiteral(" and FT.REVENDA = ") + rtl::IntToStr(Revenda) + QStringLiteral(" and FT.OPERACAO = ") +
        rtl::IntToStr(Operacao) +
        QStringLiteral(" and FT.TIPO = 'CP' and FT.STATUS = 'EM' and exists (select 1 from"
                       " FIN_POLITICA_ORIGEM PO where PO.EMPRESA = FT.EMPRESA and PO.REVENDA = FT.REVENDA"
                       " and PO.ORIGEM = FT.ORIGEM and PO.POLITICA_COMERCIALIZACAO = ") +
        rtl::IntToStr(Politica) + QLatin1Char(')'));
    CopiaParaClientDataSet(sdsAuxiliarA, cdsTitulosPolitica);
    // Zero open payables, or more than one, are logged and stop the transfer before anything is
    // deleted or inserted.
    if (cdsTitulosPolitica->RecordCount() != 1) {
        RegistraLogIntegracao(QStringLiteral("TransfereTituloPolitica: operação ") + rtl::IntToStr(Operacao) +
                                  QStringLiteral(" - "),
                              rtl::IntToStr(cdsTitulosPolitica->RecordCount()) +
                                  QStringLiteral(" títulos em aberto da política: nada transferido."));
        return false;
    }
    // The log names the condition held in iPvCondicaoPolitica. If that condition has no rows, the
    // old payable stays as it is.
    CarregaCondicaoDiasPolitica(Empresa);
    if (cdsCondicaoDiasPolitica->IsEmpty()) {
        RegistraLogIntegracao(QStringLiteral("TransfereTituloPolitica: operação ") + rtl::IntToStr(Operacao) +
                                  QStringLiteral(" - "),
                              QStringLiteral("condição ") + rtl::IntToStr(iPvCondicaoPolitica) +
                                  QStringLiteral(" sem parcelas: nada transferido."));
        return false;
    }
    return true;
}

// 4. (first part) The dates, amount and key of the payable.
TdmIntegracaoFinanceiraServer::TTituloPolitica
TdmIntegracaoFinanceiraServer::LeTituloPolitica(int Empresa, int Revenda) const
{
    // Reads the single row CarregaTituloPolitica left in cdsTitulosPolitica, so it must follow a
    // load that answered true.
    TClientDataSet *t = cdsTitulosPolitica;
    const auto campo = [t](const char *nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    TTituloPolitica p;
    p.Emissao = campo("DTA_EMISSAO")->IsNull() ? DataAtual : std::floor(campo("DTA_EMISSAO")->AsDateTime());
    p.Contabil = campo("DTA_CONTABIL")->IsNull() ? DataAtual : std::floor(campo("DTA_CONTABIL")->AsDateTime());
    p.Total = campo("VAL_TITULO")->AsFloat();
    p.Titulo = campo("TITULO")->AsFloat();
    p.Duplicata = campo("DUPLICATA")->AsString().trimmed();
    p.Cliente = campo("CLIENTE")->AsInteger();
    // The key is built from company, reseller, title, trimmed duplicate, client and "CP". The same
    // string serves every delete in RetiraTituloPolitica.
    p.Chave = ChaveTitulo(Empresa, Revenda, p.Titulo, p.Duplicata, p.Cliente, QStringLiteral("CP"));
    return p;
}

// 4. The old payable kept as its origin record, then retired.
bool TdmIntegracaoFinanceiraServer::RetiraTituloPolitica(const TTituloPolitica &Titulo, int Empresa,
                                                         int Revenda, const QString &BancoDados)
{
    // Any origin record already under this key is removed first, so the insert that follows is the
    // only one. The first statement that fails stops the method with false, and whatever already
    // ran stays done.
    if (!ExecutaProtegido(QStringLiteral("delete from FIN_TITULO_ORIGEM") + Titulo.Chave))
        return false;
    if (!ExecutaProtegido(InsercaoOrigemPolitica(Empresa, Revenda, BancoDados)))
        return false;
    // The deletes run in this order, and the payable itself goes last.
    for (const char *tabela : {"FIN_DEVOLUCAO", "VWB_NOTAS_FA3", "FIN_TITULO"})
        if (!ExecutaProtegido(QStringLiteral("delete from ") + QLatin1String(tabela) + Titulo.Chave))
            return false;
    return true;
}

// 4.2. The INSERT of the origin record: the payable's columns in the
// record's order, its kind, side, authorization and status fixed.
QString TdmIntegracaoFinanceiraServer::InsercaoOrigemPolitica(int Empresa, int Revenda,
                                                              const QString &BancoDados) const
{
    // Builds the column list and the value string side by side, so each name and its value must be
    // added at the same position. A new column needs both added together. The value string is
    // trimmed of commas at its ends by RemoveVirgulasExtremas before use.
    TClientDataSet *t = cdsTitulosPolitica;
    const auto campo = [t](const char *nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    const QString &banco = BancoDados;
    struct TColuna
    {
        const char *Nome;
        char Tipo;
    };
    static const TColuna kColunas[] = {
        {"TIPO_COBRANCA", 'A'}, {"DEPARTAMENTO", 'N'}, {"BANCO", 'N'}, {"USUARIO", 'N'},
        {"OPERACAO", 'N'}, {"ORIGEM", 'N'}, {"DTA_EMISSAO", 'D'}, {"DTA_VENCIMENTO", 'D'},
        {"DTA_CONTABIL", 'D'}, {"VAL_TITULO", 'F'},
    };
    static const TColuna kColunasFinais[] = {
        {"DIG_AGENCIA_FAVORECIDO", 'A'}, {"CODIGO_RECEITA_TRIBUTO", 'A'},
        {"MES_ANO_COMPETENCIA", 'N'}, {"VAL_PREVISTO_PAGTO_INSS", 'F'},
        {"VAL_OUTRAS_ENTIDADES", 'F'}, {"ATUALIZACAO_MONETARIA", 'F'},
        {"PERIODO_APURACAO", 'D'}, {"NUMERO_REFERENCIA", 'A'}, {"VAL_RECEITA_BRUTA_ACUM", 'F'},
        {"PERC_RECEITA_BRUTA_ACUM", 'F'}, {"ANO_BASE", 'N'}, {"RENAVAM", 'N'}, {"UF_PLACA", 'A'},
        {"CODIGO_MUNICIPIO", 'N'}, {"PLACA_VEICULO", 'A'}, {"OPCAO_PAGAMENTO", 'A'},
        {"OPCAO_RETIRADA_CRVL", 'A'}, {"REVENDA_COMPROMISSO", 'N'},
    };
    // The key columns come first: company and reseller from the arguments, title, duplicate and
    // client from the payable, and TIPO fixed as "CP".
    QStringList colunas{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("TITULO"),
                        QStringLiteral("DUPLICATA"), QStringLiteral("CLIENTE"), QStringLiteral("TIPO")};
    QString valores = ValorParaSQL(rtl::IntToStr(Empresa), QStringLiteral("N"), banco) +
                      ValorParaSQL(rtl::IntToStr(Revenda), QStringLiteral("N"), banco) +
                      ValorOrigem(campo("TITULO"), 'N', banco) +
                      ValorOrigem(campo("DUPLICATA"), 'A', banco) +
                      ValorOrigem(campo("CLIENTE"), 'N', banco) +
                      ValorParaSQL(QStringLiteral("CP"), QStringLiteral("A"), banco);
    for (const TColuna &c : kColunas) {
        colunas << QString::fromLatin1(c.Nome);
        valores += ValorOrigem(campo(c.Nome), c.Tipo, banco);
    }
    // Six columns follow with fixed or derived values: side "P", authorization "N", the history
    // cut to 200 characters, status "EM", FATOPERACAO, and USUARIO_PREVISAO taken from the
    // payable's USUARIO.
    colunas << QStringLiteral("PAGAR_RECEBER") << QStringLiteral("AUTORIZACAO")
            << QStringLiteral("HISTORICO") << QStringLiteral("STATUS") << QStringLiteral("FATOPERACAO")
            << QStringLiteral("USUARIO_PREVISAO");
    valores += ValorParaSQL(QStringLiteral("P"), QStringLiteral("A"), banco) +
               ValorParaSQL(QStringLiteral("N"), QStringLiteral("A"), banco) +
               ValorOrigem(campo("HISTORICO"), 'A', banco, 200) +
               ValorParaSQL(QStringLiteral("EM"), QStringLiteral("A"), banco) +
               ValorOrigem(campo("FATOPERACAO"), 'N', banco) + ValorOrigem(campo("USUARIO"), 'N', banco);
    for (const TColuna &c : kColunasFinais) {
        colunas << QString::fromLatin1(c.Nome);
        valores += ValorOrigem(campo(c.Nome), c.Tipo, banco);
    }
    return QStringLiteral("insert into FIN_TITULO_ORIGEM (") + colunas.join(QStringLiteral(", ")) +
           QStringLiteral(") values (") + RemoveVirgulasExtremas(valores) + QLatin1Char(')');
}

// 5. The policy condition's installments, numbered after Ultima, the last
// taking the rest.
void TdmIntegracaoFinanceiraServer::GravaParcelasPolitica(const TTituloPolitica &Titulo, int Empresa,
                                                          int Revenda, int Ultima, const QString &BancoDados)
{
    // Writes one CP payable per row of cdsCondicaoDiasPolitica, all with the old payable's title,
    // client and dates. The rows' percentages apply to the old total.
    TClientDataSet *t = cdsTitulosPolitica;
    const auto campo = [t](const char *nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    const int quantidade = cdsCondicaoDiasPolitica->RecordCount();
    int n = 0;
    double acumulado = 0;
    for (cdsCondicaoDiasPolitica->First(); !cdsCondicaoDiasPolitica->Eof(); cdsCondicaoDiasPolitica->Next()) {
        // Duplicates are numbered Ultima+1, Ultima+2 and onward, one per row.
        ++Ultima;
        ++n;
        // Every installment but the last is its percentage of the total, rounded to cents, and the
        // last takes what is left. For example, 1000.00 at 33.33% three times gives 333.30, 333.30
        // and then 1000.00 - 666.60 = 333.40.
        const double valor =
            n == quantidade
                ? rtl::SimpleRoundTo(Titulo.Total - acumulado, -2)
                : rtl::SimpleRoundTo(
                      cdsCondicaoDiasPolitica->FieldByName(QStringLiteral("PERAMORTIZA"))->AsFloat() *
                          Titulo.Total / 100,
                      -2);
        acumulado += valor;
        // The due date counts the row's days from the run's date, not from the old payable's
        // emission.
        const int dias = cdsCondicaoDiasPolitica->FieldByName(QStringLiteral("QUANTIDADE_DIAS"))->AsInteger();
        TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
        ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
            .Inteiro(QStringLiteral("REVENDA"), Revenda)
            .InteiroDoCampo(QStringLiteral("FATOPERACAO"), campo("FATOPERACAO"))
            .Texto(QStringLiteral("TIPO"), QStringLiteral("CP"))
            .Texto(QStringLiteral("TIPO_COBRANCA"), QStringLiteral("S"))
            .Texto(QStringLiteral("AUTORIZACAO"), QStringLiteral("S"))
            .Texto(QStringLiteral("STATUS"), QStringLiteral("EM"))
            .Numero(QStringLiteral("TITULO"), Titulo.Titulo)
            .Duplicata(QStringLiteral("DUPLICATA"), Ultima)
            .Inteiro(QStringLiteral("CLIENTE"), Titulo.Cliente)
            // A null operation, department, user or bank is written as
            // null, as the origin is.
            .InteiroDoCampo(QStringLiteral("OPERACAO"), campo("OPERACAO"))
            .InteiroDoCampo(QStringLiteral("DEPARTAMENTO"), campo("DEPARTAMENTO"))
            .InteiroDoCampo(QStringLiteral("USUARIO"), campo("USUARIO"))
            .Data(QStringLiteral("DTA_EMISSAO"), Titulo.Emissao)
            .Data(QStringLiteral("DTA_CONTABIL"), Titulo.Contabil)
            .Data(QStringLiteral("DTA_VENCIMENTO"), std::floor(DataAtual) + dias)
            .Texto(QStringLiteral("PAGAR_RECEBER"), QStringLiteral("P"))
            .TextoDoCampo(QStringLiteral("HISTORICO"), campo("HISTORICO"))
            .Dinheiro(QStringLiteral("VAL_TITULO"), valor)
            .InteiroDoCampo(QStringLiteral("BANCO"), campo("BANCO"))
            .Texto(QStringLiteral("PREVISAO"), QStringLiteral("N"))
            .InteiroDoCampo(QStringLiteral("ORIGEM"), campo("ORIGEM"))
            .Dinheiro(QStringLiteral("BASE_PCC"), campo("BASE_PCC")->AsFloat())
            .Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual);
        // A failed insert ends the loop. The installments already written stay, and the old
        // payable has already been retired.
        if (!ExecutaProtegido(ins.Comando()))
            return;
    }
}
