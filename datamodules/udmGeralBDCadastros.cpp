// The maintained datasets of TdmGeralBD: the internal messages and the three
// monthly registers (department objectives, cost and profitability
// percentages, the same by economic lot). Each insert, change and delete is
// audited through TdmFuncoesGerais::GravaLogCadastros; the monthly registers
// are applied at once. Also the handlers that wire every dataset of the
// module (LigaEventos) and the display set-up of these registers.
#include "datamodules/udmGeralBD.h"

#include "datamodules/udmFuncoesGerais.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

namespace {

// The audited datasets: dataset, table written into the audit, key fields,
// and whether it is a monthly register (null keys refused, applied at once).
struct TCadastroBD
{
    // Matched against the dataset's objectName by CadastroDe.
    const char *DataSet;
    // The table name written into the audit by GravaLogCadastros.
    const char *Tabela;
    // The order matters: ChaveCadastro joins the values with "-" for the audit key, and
    // BeforeDelete joins the names with ";" for Locate.
    QStringList Chaves;
    // True gives the null-key refusal in BeforePost and the immediate apply and cancel handlers;
    // false gives the message calculated field and AfterOpen handlers.
    bool Mensal;
};

// The static table is built on the first call. The lot register adds LOTE_ECONOMICO as a fifth
// key, and both message datasets audit into GER_MENSAGEM.
const std::vector<TCadastroBD> &CadastrosBD()
{
    static const QStringList mensal = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                       QStringLiteral("DEPARTAMENTO"), QStringLiteral("ANO_MES")};
    static const QStringList mensagem = {QStringLiteral("DTA_MENSAGEM"), QStringLiteral("USUARIO_ORIGEM"),
                                         QStringLiteral("USUARIO_DESTINO")};
    static const std::vector<TCadastroBD> cadastros = {
        {"cdscustoRentabilidade", "GER_CUSTO_RENTABILIDADE", mensal, true},
        {"cdsCustoRentabilidadeLote", "GER_CUSTO_RENTABILIDADE_LOTE", mensal + QStringList{QStringLiteral("LOTE_ECONOMICO")},
         true},
        {"cdsObjetivoDepartamento", "GER_OBJETIVO_DEPARTAMENTO", mensal, true},
        {"cdsMensagemRec", "GER_MENSAGEM", mensagem, false},
        {"cdsMensagemEnv", "GER_MENSAGEM", mensagem, false},
    };
    return cadastros;
}

// This is a linear search by object name. A dataset carrying these handlers but missing from the
// table, or renamed, throws instead of being audited.
const TCadastroBD &CadastroDe(TDataSet *DataSet)
{
    for (const TCadastroBD &c : CadastrosBD())
        if (DataSet->objectName() == QLatin1String(c.DataSet))
            return c;
    throw rtl::Exception(QStringLiteral("Conjunto de dados sem auditoria: %1").arg(DataSet->objectName()));
}

// Field names the dataset lacks are skipped without error.
void Formata(TDataSet *DataSet, std::initializer_list<const char *> Campos, const QString &Formato)
{
    for (const char *campo : Campos)
        if (TField *f = DataSet->FindField(QString::fromLatin1(campo)))
            f->SetDisplayFormat(Formato);
}

} // namespace

// Called from the constructor after the named pointers are set, and dereferences them with no null
// check.
void TdmGeralBD::LigaEventos()
{
    cdsRevenda->AfterOpen = [this](TDataSet *d) { cdsRevendaAfterOpen(d); };
    cdsAlternativa->AfterOpen = [this](TDataSet *d) { cdsAlternativaAfterOpen(d); };
    cdsKitCon->AfterOpen = [this](TDataSet *d) { cdsKitConAfterOpen(d); };
    cdsDetPeca->AfterOpen = [this](TDataSet *d) { cdsDetPecaAfterOpen(d); };
    cdsSelPeca->BeforeOpen = [this](TDataSet *d) { cdsSelPecaBeforeOpen(d); };
    cdsSelPeca->AfterOpen = [this](TDataSet *d) { cdsSelPecaAfterOpen(d); };
    cdsSelPeca->OnCalcFields = [this](TDataSet *d) { cdsSelPecaCalcFields(d); };

    for (const TCadastroBD &c : CadastrosBD()) {
        TClientDataSet *cds = ClientDataSet(QString::fromLatin1(c.DataSet));
        cds->BeforePost = [this](TDataSet *d) { cdsCadastroBeforePost(d); };
        cds->BeforeDelete = [this](TDataSet *d) { cdsCadastroBeforeDelete(d); };
        cds->AfterDelete = [this](TDataSet *d) { cdsCadastroAfterDelete(d); };
        // The update kind is dropped; every refusal is handled the same way.
        cds->OnReconcileError = [this](TCustomClientDataSet *d, EReconcileError &e, TUpdateKind,
                                       TReconcileAction &a) { AposAplicacao(d, e, a); };
        if (c.Mensal) {
            cds->AfterPost = [this](TDataSet *d) { cdsMensalAfterPost(d); };
            cds->AfterCancel = [this](TDataSet *d) { cdsMensalAfterCancel(d); };
        } else {
            // Both message datasets, received and sent, get the received box's calculated field
            // and labels.
            cds->OnCalcFields = [this](TDataSet *d) { cdsMensagemRecCalcFields(d); };
            cds->AfterOpen = [this](TDataSet *d) { cdsMensagemRecAfterOpen(d); };
        }
    }
    // Only the monthly registers get these formatting handlers; the loop gave AfterOpen only to
    // the message datasets.
    cdscustoRentabilidade->AfterOpen = [this](TDataSet *d) { cdscustoRentabilidadeAfterOpen(d); };
    cdsCustoRentabilidadeLote->AfterOpen = [this](TDataSet *d) { cdsCustoRentabilidadeLoteAfterOpen(d); };
    cdsObjetivoDepartamento->AfterOpen = [this](TDataSet *d) { cdsObjetivoDepartamentoAfterOpen(d); };
}

// ---------------------------------------------------------------------------
// The audit
// ---------------------------------------------------------------------------
QString TdmGeralBD::ChaveCadastro(TDataSet *DataSet, bool Antigo) const
{
    // There is one part per key field. With value texts t1 to t4 the key is "t1-t2-t3-t4", and a
    // missing field leaves an empty slot, as in "t1--t3-t4".
    QStringList partes;
    for (const QString &chave : CadastroDe(DataSet).Chaves) {
        TField *f = DataSet->FindField(chave);
        // Antigo selects the values read from the database, which the delete audit needs because
        // the copy's row holds them.
        partes << (f ? TextoValorAuditoria(Antigo ? f->OldValue() : f->Value()) : QString());
    }
    return partes.join(QLatin1Char('-'));
}

void TdmGeralBD::cdsCadastroBeforePost(TDataSet *DataSet)
{
    const TCadastroBD &cadastro = CadastroDe(DataSet);
    // A monthly row with any null key field is stopped with a silent abort: no post, no audit and
    // no message.
    if (cadastro.Mensal)
        for (const QString &chave : cadastro.Chaves)
            if (DataSet->FieldByName(chave)->IsNull())
                rtl::Abort();
    QString tipo;
    // Only edit and insert are audited, as "A" and "I"; any other state returns without writing.
    if (DataSet->State() == dsEdit)
        tipo = QStringLiteral("A");
    else if (DataSet->State() == dsInsert)
        tipo = QStringLiteral("I");
    else
        return;
    FuncoesGerais()->GravaLogCadastros(DataSet, QString::fromLatin1(cadastro.Tabela), ChaveCadastro(DataSet, false),
                                       tipo, -1, -1);
}

void TdmGeralBD::cdsCadastroBeforeDelete(TDataSet *DataSet)
{
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    if (!cds)
        return;
    // The copy takes the whole data packet and the same object name, so CadastroDe and
    // ChaveCadastro work on it.
    auto copia = std::make_unique<TClientDataSet>();
    copia->setObjectName(DataSet->objectName());
    copia->SetData(cds->Data());
    // The copy is positioned first by record number.
    copia->SetRecNo(cds->RecNo());
    // The packet holds every row in its own order: under a filter or an index
    // the same number may be another row, which the key finds.
    const QStringList chaves = CadastroDe(DataSet).Chaves;
    // When the keys differ, Locate searches the copy by all key fields at once, with names joined
    // by ";" and values in the same order.
    if (ChaveCadastro(copia.get(), false) != ChaveCadastro(DataSet, false)) {
        QVariantList valores;
        for (const QString &chave : chaves)
            valores << DataSet->FieldByName(chave)->Value();
        copia->Locate(chaves.join(QLatin1Char(';')), QVariant(valores));
    }
    // Replacing the previous copy frees it.
    cdsLcDelete = std::move(copia);
}

void TdmGeralBD::cdsCadastroAfterDelete(TDataSet *DataSet)
{
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    if (!cds)
        return;
    // ApplyUpdates sends every pending change of the dataset, not only this delete. On refusal,
    // CancelUpdates likewise drops all of them.
    if (!AplicaAlteracoes(cds)) {
        // Refused by the database: the row comes back, nothing is audited,
        // and the user reads why.
        cds->CancelUpdates();
        ui::MessageDlg(FErrosAplicacao.join(QLatin1Char('\n')), ui::mtError, ui::mbOK);
        return;
    }
    // With no usable copy the delete stays applied but is not audited.
    if (!cdsLcDelete || !cdsLcDelete->Active() || cdsLcDelete->IsEmpty())
        return;
    // The row is gone from DataSet, so the audit reads the copy and its old values, with type "E".
    FuncoesGerais()->GravaLogCadastros(cdsLcDelete.get(), QString::fromLatin1(CadastroDe(DataSet).Tabela),
                                       ChaveCadastro(cdsLcDelete.get(), true), QStringLiteral("E"), -1, -1);
}

// ---------------------------------------------------------------------------
// Applying the monthly registers
// ---------------------------------------------------------------------------
void TdmGeralBD::AposAplicacao(TCustomClientDataSet *, EReconcileError &E, TReconcileAction &Action)
{
    // AplicaAlteracoes clears this list before each apply, so it holds only the current apply's
    // refusals.
    FErrosAplicacao << E.Message();
    // The change stays in the log: a post goes back to edit, a delete is
    // cancelled by its handler.
    Action = raSkip;
}

bool TdmGeralBD::AplicaAlteracoes(TCustomClientDataSet *DataSet)
{
    FErrosAplicacao.clear();
    // A limit of -1 lets the apply go through all changes; success means no row was refused.
    return DataSet->ApplyUpdates(-1) == 0;
}

void TdmGeralBD::cdsMensalAfterPost(TDataSet *DataSet)
{
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    // Datasets that are not client datasets, and successful applies, need nothing more.
    if (!cds || AplicaAlteracoes(cds))
        return;
    // The row keeps the user's values, in edit state, and the database's
    // refusal is shown.
    DataSet->Edit();
    ui::MessageDlg(FErrosAplicacao.join(QLatin1Char('\n')), ui::mtError, ui::mbOK);
}

void TdmGeralBD::cdsMensalAfterCancel(TDataSet *DataSet)
{
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    // After a refused post followed by cancel, this discards the pending change so the row returns
    // to its database values.
    if (cds && cds->ChangeCount() > 0)
        cds->CancelUpdates();
}

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------
void TdmGeralBD::cdsMensagemRecCalcFields(TDataSet *DataSet)
{
    // LIDA is "N" only when SITUACAO is exactly "N"; any other value, empty included, gives "S".
    const bool naoLida = DataSet->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("N");
    DataSet->FieldByName(QStringLiteral("LIDA"))->SetAsString(naoLida ? QStringLiteral("N") : QStringLiteral("S"));
}

void TdmGeralBD::cdsMensagemRecAfterOpen(TDataSet *DataSet)
{
    if (TField *f = DataSet->FindField(QStringLiteral("ASSUNTO")))
        f->SetDisplayLabel(QStringLiteral("Assunto"));
    if (TField *f = DataSet->FindField(QStringLiteral("DTA_MENSAGEM")))
        f->SetDisplayLabel(QStringLiteral("Data/Hora"));
}

void TdmGeralBD::cdscustoRentabilidadeAfterOpen(TDataSet *DataSet)
{
    // A value such as 202403 displays as 2024/03 under the "0000/00" mask.
    Formata(DataSet, {"ANO_MES"}, QStringLiteral("0000/00"));
    Formata(DataSet, {"PERCENTUAL"}, QStringLiteral("##,##0"));
}

void TdmGeralBD::cdsCustoRentabilidadeLoteAfterOpen(TDataSet *DataSet)
{
    // The lot register shares its field names, so the same formatting applies.
    cdscustoRentabilidadeAfterOpen(DataSet);
}

void TdmGeralBD::cdsObjetivoDepartamentoAfterOpen(TDataSet *DataSet)
{
    Formata(DataSet, {"ANO_MES"}, QStringLiteral("0000/00"));
    // Counts and average terms are shown as grouped integers, and the money fields below with two
    // decimals.
    Formata(DataSet,
            {"QTD_VENDEDORES", "QTD_PRODUTIVOS", "QTD_FUNCIONARIOS_ADM", "PRAZO_MEDIO_PAGAMENTO",
             "PRAZO_MEDIO_RECEBIMENTO", "QTD_VEICULOS_OBJETIVO", "QTD_VEICULOS_VENDIDOS"},
            QStringLiteral("##,##0"));
    Formata(DataSet,
            {"VAL_OBJETIVO_PECAS", "VAL_DESPESA_PECAS", "VAL_OBJETIVO_SERVICOS", "VAL_DESPESA_SERVICOS",
             "VAL_MARGEM_PECAS", "VAL_OBJETIVO_ESTOQUE", "VAL_OBJETIVO_COMPRA", "VAL_FOLHA_PAGAMENTO",
             "VAL_BONUS_PECAS", "VAL_OUTRAS_DESPESAS", "VAL_OUTRAS_RECEITAS", "VAL_DESPESAS_SEMI_FIXAS",
             "VAL_RATEIO_ADMINISTRATIVO", "VAL_DESPESAS_ADM_CONCESSAO", "VAL_COBERTURA_FIXA", "VAL_DWP", "VAL_ISC"},
            QStringLiteral("###,###,##0.00"));
}
