// Function rights answered from the module's per-user cache, the rule for
// changing finance titles by document type, and the situation of the latest
// approval request (GER_APROVACAO). The billing-client check reads the
// approvals; the finance screens ask the title rule through TdmGeral.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsLog.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <QScopeGuard>

#include <cmath>

namespace {

// Line break used in the refusal message.
const QString kCrLf = QStringLiteral("\r\n");

// One row of the finance-title rule: the function a user needs for the
// document type, and the text appended to the refusal when he lacks it.
struct TFuncaoTitulo
{
    // Document type in upper case, compared exactly with the upper-cased input.
    const char *Tipo;
    // Compared with the caller's flag exactly as given, without upper-casing, so "r" matches no AD
    // row.
    const char *PagarReceber;  // "" for any
    // Function the user must hold to change a title of this type.
    int Funcao;
    // Text added to the refusal message when the user lacks the function.
    const char *Texto;
};

// Title maintenance in the session's dealership.
const TFuncaoTitulo kManutencaoTitulo[] = {
    {"CH", "", 1002, "[1002] MANUTENÇÃO DE TÍTULOS DO TIPO CH -> CHEQUE PRÉ-DATADO"},
    {"AD", "R", 1003, "[1003] MANUTENÇÃO DE TÍTULOS DO TIPO AD -> ADIANTAMENTO (A RECEBER)"},
    {"AD", "P", 1004, "[1004] MANUTENÇÃO DE TÍTULOS DO TIPO AD -> ADIANTAMENTO (A PAGAR)"},
    {"CR", "", 1005, "[1005] MANUTENÇÃO DE TÍTULOS DO TIPO CR -> CONTAS A RECEBER"},
    {"CP", "", 1006, "[1006] MANUTENÇÃO DE TÍTULOS DO TIPO CP -> CONTAS A PAGAR"},
    {"CT", "", 1007, "[1007] MANUTENÇÃO DE TÍTULOS DO TIPO CT -> CARTÃO DE CRÉDITO"},
};

// Title maintenance in another dealership.
const TFuncaoTitulo kManutencaoOutra[] = {
    {"CH", "", 996, "[0996] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CH -> CHEQUE PRÉ-DATADO"},
    {"AD", "R", 997, "[0997] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO AD -> ADIANTAMENTO (A RECEBER)"},
    {"AD", "P", 998, "[0998] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO AD -> ADIANTAMENTO (A PAGAR)"},
    {"CR", "", 999, "[0999] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CR -> CONTAS A RECEBER"},
    {"CP", "", 1000, "[1000] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CP -> CONTAS A PAGAR"},
    {"CT", "", 1001, "[1001] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CT -> CARTÃO DE CRÉDITO"},
};

// Same numbers as the rows of kManutencaoTitulo, written into the IN list of the count. A row
// added to the table must be added here too.
const char *const kFuncoesTitulo = "1002, 1003, 1004, 1005, 1006, 1007";
// Same numbers as the rows of kManutencaoOutra, used for the count in the same way.
const char *const kFuncoesOutra = "996, 997, 998, 999, 1000, 1001";

// The row of the table for the type (upper case) and the payable/receivable
// flag; null for type AD with a flag other than "R" or "P".
template <size_t N>
const TFuncaoTitulo *FuncaoDoTipo(const TFuncaoTitulo (&tabela)[N], const QString &tipo,
                                  const QString &pagarReceber)
{
    // Linear scan returning the first match: CH, CR, CP and CT match any flag; AD with "R" gives
    // 1003 in the title table and 997 in the other-dealership table.
    for (const TFuncaoTitulo &f : tabela) {
        if (tipo != QLatin1String(f.Tipo))
            continue;
        if (*f.PagarReceber == '\0' || pagarReceber == QLatin1String(f.PagarReceber))
            return &f;
    }
    return nullptr;
}

// Reads the exception in flight, so it may be called only from inside a catch block.
void RegistraFalha(const QString &titulo)
{
    GravaLog(PastaLog() + QStringLiteral("/Log.txt"), titulo, MensagemExcecao(std::current_exception()));
}

}  // namespace

// Answers from cdsPermissaoFuncao, which holds the function rows of one user at a time.
bool TdmGeralServer::PermissaoFuncaoServer(int PUsuario, int PFuncao)
{
    // A user without function rows leaves the cache empty: every question
    // for him reloads it.
    const bool vencido = !cdsPermissaoFuncao->Active() || cdsPermissaoFuncao->IsEmpty()
                         || iPvUsuarioFuncao != PUsuario;
    // Reloading refills the cache for the new user, drops every index and makes one on FUNCAO
    // current, so FindKey looks up function numbers.
    if (vencido) {
        iPvUsuarioFuncao = PUsuario;
        PermissaoFuncaoA(PUsuario);
        // The index list is copied before the loop, so deleting indices does not change the list
        // being walked.
        const QVector<TIndexDef> indices = cdsPermissaoFuncao->IndexDefs();
        for (const TIndexDef &i : indices)
            cdsPermissaoFuncao->DeleteIndex(i.Name);
        cdsPermissaoFuncao->AddIndex(QStringLiteral("IDX_CHAVE"), QStringLiteral("FUNCAO"));
        cdsPermissaoFuncao->SetIndexName(QStringLiteral("IDX_CHAVE"));
    }
    // User 0 is granted every function, but only after the cache has been reloaded for him.
    if (PUsuario == 0)
        return true;
    return cdsPermissaoFuncao->FindKey({PFuncao});
}

// Returns whether a finance title may be changed. Types outside CH, AD, CR, CP and CT keep the
// button's state, and a refusal lists in sPfMsge the functions the user lacks.
bool TdmGeralServer::PermiteAlterarPorTipoDocumento(const QString &sPfTipoDocumento,
                                                    const QString &sPfPagarReceber,
                                                    bool bPfBotaoHabilitado, bool bPfManutencaoTitulo,
                                                    bool bPfManutencaoOutra, int iPfUsuario,
                                                    bool &bPfExistemFuncoesComplementares,
                                                    QString &sPfMsge)
{
    bPfExistemFuncoesComplementares = false;
    sPfMsge.clear();
    const QString tipo = rtl::UpperCase(sPfTipoDocumento);
    static const QStringList tipos = {QStringLiteral("CH"), QStringLiteral("AD"), QStringLiteral("CR"),
                                      QStringLiteral("CP"), QStringLiteral("CT")};
    // For any other type the message stays empty.
    if (!tipos.contains(tipo))
        return bPfBotaoHabilitado;

    // Refusal header. The texts of the missing functions are appended below it.
    sPfMsge = QStringLiteral("Não é possível prosseguir! Alteração do Título depende de permissão da função: ")
              + kCrLf;
    bool resultado = false;

    // Each maintenance kind counts the user's functions of its group: a user
    // holding none of them keeps the button's state.
    const auto verifica = [&](const char *funcoes, const auto &tabela) {
        try {
            sdsConsultaLoc->Close();
            sdsConsultaLoc->SetCommandText(
                rtl::Preenche(QStringLiteral("SELECT COUNT(FUNCAO) FUNCAO FROM GER_FUNCAO_USUARIO WHERE FUNCAO IN (%1) AND USUARIO = %2"),
                              QLatin1String(funcoes), iPfUsuario));
            int quantidade = 0;
            {
                // Closes the dataset even when opening or reading the count throws.
                const auto fecha = qScopeGuard([this] { sdsConsultaLoc->Close(); });
                sdsConsultaLoc->Open();
                quantidade = sdsConsultaLoc->FieldByName(QStringLiteral("FUNCAO"))->AsInteger();
            }
            if (quantidade == 0) {
                resultado = bPfBotaoHabilitado;
                return;
            }
            bPfExistemFuncoesComplementares = true;
            // Reached only when the user holds at least one function of the group, so the specific
            // one for the type is now required.
            const TFuncaoTitulo *f = FuncaoDoTipo(tabela, tipo, sPfPagarReceber);
            // AD with a flag other than "R" or "P" has no row and is refused without adding a
            // text.
            if (!f) {
                resultado = false;
                return;
            }
            // The function is checked through PermissaoFuncao. On refusal, the row's text joins
            // the message.
            resultado = PermissaoFuncao(iPfUsuario, f->Funcao);
            if (!resultado)
                sPfMsge += QString::fromUtf8(f->Texto);
        } catch (...) {
            // The failure is logged, and the button's state is returned.
            // bPfExistemFuncoesComplementares may already be true at this point.
            RegistraFalha(QStringLiteral("PermiteAlterarPorTipoDocumento: "));
            resultado = bPfBotaoHabilitado;
        }
    };
    // When both kinds are asked, the second call overwrites resultado, so the other-dealership
    // rule decides while the message keeps the texts of both.
    if (bPfManutencaoTitulo)
        verifica(kFuncoesTitulo, kManutencaoTitulo);
    if (bPfManutencaoOutra)
        verifica(kFuncoesOutra, kManutencaoOutra);

    // The closing advice is appended on every path past the type check, even when the change is
    // allowed.
    sPfMsge += kCrLf + kCrLf
               + QStringLiteral("Caso o Título tenha sido criado de forma indesejada, cancele este Título e refaça o processo.");
    return resultado;
}

// Returns 0 when no request matches, 1 when APROVADO is null (pending), 2 for "N" or "C", and 3
// for "S" or "B". Aprovacao is written only when the result is above 0; any other APROVADO value
// gives 0.
int TdmGeralServer::BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int &Aprovacao,
                                           int Condicao, double Valor_aprovacao)
{
    const QString chave = QStringLiteral("EMPRESA = %1 and %5REVENDA = %2 and %5CONTATO = %3 and %5FUNCAO = %4");
    // %5 supplies the prefix. Empresa 1, Revenda 2, Contato 3 and Funcao 368 give "GA.EMPRESA = 1
    // and GA.REVENDA = 2 and GA.CONTATO = 3 and GA.FUNCAO = 368"; filtroUltimo gets the same text
    // with no prefix.
    QString filtro = QStringLiteral("GA.") + rtl::Preenche(chave, Empresa, Revenda, Contato, Funcao, QStringLiteral("GA."));
    QString filtroUltimo = rtl::Preenche(chave, Empresa, Revenda, Contato, Funcao, QString());
    // A condition of -1 means any condition.
    if (Condicao > -1) {
        filtro += QStringLiteral(" and GA.CONDICAO = %1").arg(Condicao);
        filtroUltimo += QStringLiteral(" and CONDICAO = %1").arg(Condicao);
    }
    // The value goes only into the outer filter, and the subquery picks the latest request
    // whatever its value. When that request has another value, no row returns and the result is 0.
    if (Valor_aprovacao > 0) {
        // An infinite value would be written as a word, not a number.
        if (!std::isfinite(Valor_aprovacao))
            throw rtl::Exception(QStringLiteral("Valor de aprovação inválido."));
        // A comma decimal separator is replaced with a dot, so 150,5 reaches the statement as
        // 150.5.
        filtro += QStringLiteral(" and GA.VAL_SOLICITADO = %1")
                      .arg(rtl::FloatToStr(Valor_aprovacao).replace(QLatin1Char(','), QLatin1Char('.')));
    }

    TSQLDataSet *sdsAux = SqlDataSet(QStringLiteral("sdsAux"));
    sdsAux->Close();
    sdsAux->SetCommandText(QStringLiteral("select GA.APROVACAO, GA.APROVADO from GER_APROVACAO GA where %1"
                                          " and GA.APROVACAO = (select max(APROVACAO) from GER_APROVACAO where %2)")
                               .arg(filtro, filtroUltimo));
    // Closes sdsAux on every way out, including the early return on an empty result.
    const auto fecha = qScopeGuard([sdsAux] { sdsAux->Close(); });
    sdsAux->Open();
    if (sdsAux->IsEmpty())
        return 0;

    TField *aprovado = sdsAux->FieldByName(QStringLiteral("APROVADO"));
    int situacao = 0;
    if (aprovado->IsNull())
        situacao = 1;
    else if (aprovado->AsString() == QLatin1String("N") || aprovado->AsString() == QLatin1String("C"))
        situacao = 2;
    else if (aprovado->AsString() == QLatin1String("S") || aprovado->AsString() == QLatin1String("B"))
        situacao = 3;
    if (situacao > 0)
        Aprovacao = sdsAux->FieldByName(QStringLiteral("APROVACAO"))->AsInteger();
    return situacao;
}
