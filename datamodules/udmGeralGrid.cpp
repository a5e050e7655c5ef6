// Saved grid layouts of TdmGeral: LeGrid, SalvaGrid, RemoveGrid. The table
// format and the writes are those of framework/LayoutGrade, shared with the
// data grid's own layouts.
#include "datamodules/udmGeral.h"

#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"

namespace {
// Form name under which grid errors are reported through MensagemErro.
const QString kFormulario = QStringLiteral("dmGeral");
const QString kErroApagar = QStringLiteral("Erro ao apagar configuração da grade.");
const QString kErroGravar = QStringLiteral("Erro ao gravar configuração da grade.");
} // namespace

TSQLDataSet *TdmGeral::SdsAAux()
{
    // Created on first use and owned by the module. Its connection is reassigned on every call, so
    // it follows the current shared connection.
    if (!sdsAAux) {
        sdsAAux = new TSQLDataSet(this);
        sdsAAux->setObjectName(QStringLiteral("sdsAAux"));
        sdsAAux->SetGetMetadata(false);
        // Titles typed by the user may hold ":"; the statements carry no parameters.
        sdsAAux->SetParamCheck(false);
    }
    sdsAAux->SetSQLConnection(ConexaoCompartilhada());
    return sdsAAux;
}

void TdmGeral::LiberaLeGrid()
{
    // Clearing the user and the unit as well forces the next LeGrid to reload. This runs before
    // every save or removal, so a read never returns rows older than the last write.
    cdsPvLeGrid.reset();
    iPvUsuarioLeGrid = -1;
    sPvNomeUnitAnt.clear();
}

void TdmGeral::LeGrid(const QString &NomeUnit, ILayoutGrade &XGrid)
{
    const int usuario = Aplicacao->Usuario();
    const QString unit = NomeUnit.toUpper();
    // The rows of every grid of the unit are kept until the next save or
    // removal; they belong to one user and one unit.
    if (!cdsPvLeGrid || iPvUsuarioLeGrid != usuario || sPvNomeUnitAnt != unit) {
        std::unique_ptr<TClientDataSet> novo;
        // The rows load into a separate dataset and are swapped in only on success. A failed load
        // throws the connection module's message and leaves the previous cache as it was.
        if (!dmConexao->RetornaDataset(novo, layoutgrade::SQLLeituraUnit(usuario, unit)))
            throw rtl::Exception(dmConexao->GetMensagemErro());
        cdsPvLeGrid = std::move(novo);
        iPvUsuarioLeGrid = usuario;
        sPvNomeUnitAnt = unit;
    }
    // Narrows the cached rows of the unit to one grid by its upper-cased name.
    cdsPvLeGrid->SetFilter(QStringLiteral("NOME_GRID = ") + rtl::QuotedStr(XGrid.NomeGradeLayout().toUpper()));
    cdsPvLeGrid->SetFiltered(true);
    std::vector<TLinhaLayoutGrade> linhas;
    try {
        linhas = layoutgrade::LinhasDoDataSet(cdsPvLeGrid.get());
    } catch (...) {
        // The filter is cleared on both paths, so the cache stays whole for the next grid of the
        // unit.
        cdsPvLeGrid->SetFiltered(false);
        throw;
    }
    cdsPvLeGrid->SetFiltered(false);
    layoutgrade::Aplica(XGrid, linhas);
}

void TdmGeral::SalvaGrid(const QString &NomeUnit, ILayoutGrade &XGrid)
{
    LiberaLeGrid();
    // A blank unit name saves nothing, although the cache has already been cleared.
    if (rtl::Trim(NomeUnit).isEmpty())
        return;
    TSQLConnection *conexao = ConexaoCompartilhada();
    const TChaveLayoutGrade chave(Aplicacao->Usuario(), NomeUnit, XGrid.NomeGradeLayout());
    try {
        const auto linhas = layoutgrade::LinhasDaGrade(XGrid, layoutgrade::TamanhoTitulo(conexao));
        // A false result from Grava means a transaction is already open. It is reported as a
        // deletion failure, carrying the deletion statement for the key.
        if (!layoutgrade::Grava(conexao, SdsAAux(), chave, linhas))
            throw TFalhaLayoutGrade(QStringLiteral("Há uma transação em andamento na conexão."), true,
                                    layoutgrade::SQLExclusao(chave));
    } catch (const TFalhaLayoutGrade &e) {
        // Failures are reported through MensagemErro and not rethrown, so the caller goes on after
        // a failed save.
        MensagemErro(kFormulario, e.exclusao ? kErroApagar : kErroGravar, e.sql, e.Message(), Aplicacao->Usuario(),
                     Aplicacao->Empresa(), Aplicacao->Revenda(), Aplicacao->DataHora(false, true));
    }
}

void TdmGeral::RemoveGrid(const QString &NomeUnit, ILayoutGrade &XGrid)
{
    LiberaLeGrid();
    try {
        // A removal failure is likewise reported and swallowed.
        layoutgrade::Remove(SdsAAux(), TChaveLayoutGrade(Aplicacao->Usuario(), NomeUnit, XGrid.NomeGradeLayout()));
    } catch (const TFalhaLayoutGrade &e) {
        MensagemErro(kFormulario, kErroApagar, e.sql, e.Message(), Aplicacao->Usuario(), Aplicacao->Empresa(),
                     Aplicacao->Revenda(), Aplicacao->DataHora(false, true));
    }
}
