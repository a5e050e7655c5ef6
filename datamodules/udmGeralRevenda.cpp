// The dealership parameters that TdmGeral maintains: cdsRevenda (the
// dealerships of the company current in cdsEmpresa) and cdsRevendaAtual.
// Defaults of a new dealership, the CNPJ and FlyChat checks, the e-commerce
// change marks, and after a post the EIS mapping, the single head office and
// the copy of the parameters to the destination companies of a master company.
#include "datamodules/udmGeral.h"

#include "datamodules/udmFuncoesGerais.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMascaras.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

namespace {

// The key columns of a GER_REVENDA row. The audit and delete-copy helpers below receive them so
// they can tell which dealership a change belongs to.
const QStringList kChaveRevenda = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")};

// Shows the refusal and then calls rtl::Abort, which ends the BeforePost handler that called it.
// Later checks are skipped and the post does not go ahead, so the user sees only the first refusal
// met.
void RecusaRevenda(const QString &Mensagem, ui::TMsgDlgType Tipo)
{
    ui::MessageDlg(Mensagem, Tipo, ui::mbOK);
    rtl::Abort();
}

// Used for the text columns of the integration check. A null field and an empty string both count
// as missing.
bool Vazio(TField *f)
{
    return f->IsNull() || f->AsString().isEmpty();
}

// Used for the numeric columns of the integration check, where a code of 0 means nothing was
// chosen.
bool ZeroOuNulo(TField *f)
{
    return f->IsNull() || f->AsFloat() == 0;
}

// The old and new values of a field differ (null differs from any value).
bool Alterado(TField *f)
{
    // Both the old and the new value are read from the field itself. A field that was never edited
    // in this post has equal values, so it reports no change.
    const QVariant antigo = f->OldValue(), novo = f->Value();
    const bool antigoNulo = IsNullValue(antigo), novoNulo = IsNullValue(novo);
    // When one side is null, the field changed only if the other side is not null. Two nulls count
    // as unchanged.
    if (antigoNulo || novoNulo)
        return antigoNulo != novoNulo;
    // When neither side is null, they are compared as the text the audit would write. For example,
    // an old 1.5 and a new 1.5 give the same text and count as unchanged.
    return TextoValorAuditoria(antigo) != TextoValorAuditoria(novo);
}

// The company whose dealership is edited: the record's, or the session's
// when the record has none yet.
int EmpresaDoRegistro(TDataSet *DataSet)
{
    // For example, a new row whose EMPRESA is still null, in a session on company 2, is checked
    // against the dealerships of company 2.
    TField *f = DataSet->FieldByName(QStringLiteral("EMPRESA"));
    return f->IsNull() ? Aplicacao->Empresa() : f->AsInteger();
}

} // namespace

// Each handler is attached only when its dataset exists, and any missing dataset is skipped. Call
// this before the datasets are opened or edited, because a handler attached later never sees the
// events that came before it.
void TdmGeral::LigaEventosRevenda()
{
    if (TClientDataSet *cds = ClientDataSet(QStringLiteral("cdsRevenda"))) {
        cds->BeforeOpen = [this](TDataSet *d) { cdsRevendaBeforeOpen(d); };
        cds->AfterOpen = [this](TDataSet *d) { cdsRevendaAfterOpen(d); };
        cds->AfterInsert = [this](TDataSet *d) { cdsRevendaAfterInsert(d); };
        cds->BeforePost = [this](TDataSet *d) { cdsRevendaBeforePost(d); };
        cds->AfterPost = [this](TDataSet *d) { cdsRevendaAfterPost(d); };
        cds->BeforeDelete = [this](TDataSet *d) { cdsRevendaBeforeDelete(d); };
        cds->AfterDelete = [this](TDataSet *d) { cdsRevendaAfterDelete(d); };
    }
    if (TClientDataSet *cds = ClientDataSet(QStringLiteral("cdsRevendaAtual"))) {
        cds->BeforePost = [this](TDataSet *d) { cdsRevendaAtualBeforePost(d); };
        cds->BeforeDelete = [this](TDataSet *d) { cdsRevendaAtualBeforeDelete(d); };
        cds->AfterDelete = [this](TDataSet *d) { cdsRevendaAtualAfterDelete(d); };
    }
    if (TClientDataSet *cds = ClientDataSet(QStringLiteral("cdsEmpresa")))
        cds->AfterScroll = [this](TDataSet *d) { cdsEmpresaAfterScroll(d); };
}

// ---------------------------------------------------------------------------
// Opening for the current company
// ---------------------------------------------------------------------------
void TdmGeral::cdsRevendaBeforeOpen(TDataSet *DataSet)
{
    // The shared open step runs first. Only after it come this dataset's own company handling and
    // parameter.
    cdsPadraoBeforeOpen(DataSet);
    TClientDataSet *cdsEmpresa = ClientDataSet(QStringLiteral("cdsEmpresa"));
    // cdsEmpresa is opened here only when it is closed. In that case its cursor is moved to the
    // session's company, so both datasets show the same company.
    if (!cdsEmpresa->Active()) {
        // Its scroll would reopen this dataset, which is opening now.
        const QScopedValueRollback guarda(bPvAbrindoEmpresa, true);
        // While bPvAbrindoEmpresa is true, cdsEmpresaAfterScroll returns at once. The rollback
        // sets the flag back to its earlier value even if Open or Locate throws.
        cdsEmpresa->Open();
        cdsEmpresa->Locate(QStringLiteral("EMPRESA"), Aplicacao->Empresa());
    }
    // The EMPRESA parameter always comes from the session here. This is why cdsEmpresaAfterScroll
    // switches the session company around its own Open.
    static_cast<TCustomClientDataSet *>(DataSet)->Params().ParamByName(QStringLiteral("EMPRESA")).SetAsBCD(
        Aplicacao->Empresa());
}

void TdmGeral::cdsEmpresaAfterScroll(TDataSet *DataSet)
{
    // Nothing is done while cdsRevendaBeforeOpen is opening cdsEmpresa, when the cdsRevenda member
    // is null, or when the company list has no row.
    if (bPvAbrindoEmpresa || !cdsRevenda || DataSet->IsEmpty())
        return;
    const int empresa = DataSet->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    // The dataset is closed before its parameter changes, so the next Open reads with the new
    // company.
    cdsRevenda->Close();
    cdsRevenda->Params().ParamByName(QStringLiteral("EMPRESA")).SetAsBCD(empresa);
    // The session is on that company only while cdsRevenda opens (its
    // BeforeOpen reads it), and gets its own back also when the open fails.
    const int anterior = Aplicacao->Empresa();
    // The guard runs when the method returns or throws. Either way the session goes back to its
    // earlier company once the dealerships of the scrolled company are loaded.
    const auto devolve = qScopeGuard([anterior] { Aplicacao->SetEmpresa(anterior); });
    Aplicacao->SetEmpresa(empresa);
    // BeforeOpen writes the parameter again from Aplicacao->Empresa(). At this point that is the
    // scrolled company, so the value set just before is kept.
    cdsRevenda->Open();
}

void TdmGeral::cdsRevendaAfterOpen(TDataSet *DataSet)
{
    // FindField is used so a query without a CNPJ column gets no mask and raises no error.
    if (TField *f = DataSet->FindField(QStringLiteral("CNPJ")))
        f->SetEditMask(QStringLiteral("99\\.999\\.999\\.0000\\-00;0;_"));
    // Both block-time fields share one mask. The user types hours and minutes, and the escaped
    // zeros put a fixed 00 in the seconds.
    for (const char *nome : {"HORARIO_BLOQUEIO_INI", "HORARIO_BLOQUEIO_FIM"})
        if (TField *f = DataSet->FindField(QString::fromLatin1(nome)))
            f->SetEditMask(QStringLiteral("!90:00:\\0\\0;1;_"));
}

// ---------------------------------------------------------------------------
// A new dealership
// ---------------------------------------------------------------------------
void TdmGeral::cdsRevendaAfterInsert(TDataSet *DataSet)
{
    TClientDataSet *cdsEmpresa = ClientDataSet(QStringLiteral("cdsEmpresa"));
    // The company comes from the row current in cdsEmpresa, so a dealership added while another
    // company is browsed belongs to that company. Without such a row, the session's company is
    // used.
    const int empresa = cdsEmpresa->Active() && !cdsEmpresa->IsEmpty()
                            ? cdsEmpresa->FieldByName(QStringLiteral("EMPRESA"))->AsInteger()
                            : Aplicacao->Empresa();
    // The CNPJ of dealership 1 of that company is read. Only the part that BuscaCnpjBase returns
    // from it is put on the new row, and the user completes the rest.
    const QString cnpj = dmConexao->ExecutaSQLString(
        QStringLiteral("select CNPJ from GER_REVENDA where EMPRESA = %1 and REVENDA = 1").arg(empresa));
    DataSet->FieldByName(QStringLiteral("CNPJ"))->SetAsString(Aplicacao->BuscaCnpjBase(cnpj));
    DataSet->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(empresa);
    // The processing date starts as today's date.
    DataSet->FieldByName(QStringLiteral("DTA_PROCESSAMENTO"))->SetAsDateTime(rtl::Date());
    // These seven flags must exist in the dataset, because FieldByName is used. Each one starts as
    // N.
    for (const char *nome : {"DESC_ICMS", "SEPARAR_NOTAS_PECAS_ST", "BLOQ_VENDA_VEIC_NOVO_OS_INT",
                             "BLOQ_VENDA_VEIC_USADO_OS_INT", "CDCI_AUTOMATICO", "ESTPECAS_ST", "SOMA_FRETEPF_ICMRET"})
        DataSet->FieldByName(QString::fromLatin1(nome))->SetAsString(QStringLiteral("N"));
    // These six percentages start at 0 instead of null, so later calculations read a number.
    for (const char *nome : {"PCT_IR", "PCT_IR_SERVICOS_GOVERNO", "PCT_ISSQN", "PCT_PIS", "PCT_COFINS", "MARGEM_LUCRO"})
        DataSet->FieldByName(QString::fromLatin1(nome))->SetAsFloat(0);
    // This flag is optional. It is set to S only when the query returns the column.
    if (TField *f = DataSet->FindField(QStringLiteral("EH_ENCERRAMES_CONVERSAO")))
        f->SetAsString(QStringLiteral("S"));
}

// ---------------------------------------------------------------------------
// Checks before a post
// ---------------------------------------------------------------------------
void TdmGeral::cdsRevendaBeforePost(TDataSet *DataSet)
{
    // The check runs on the CNPJ as the field returns it. An invalid one stops the post before any
    // query is made.
    const QString cnpj = DataSet->FieldByName(QStringLiteral("CNPJ"))->AsString();
    if (!ValidaCNPJ(cnpj))
        RecusaRevenda(QStringLiteral("CNPJ informado não é válido."), ui::mtWarning);

    // Every stored dealership of the company, this one's stored row included.
    const QString raiz = Aplicacao->BuscaCnpjBase(cnpj);
    std::unique_ptr<TClientDataSet> revendas;
    // All the stored dealerships of the record's company are read, including the stored version of
    // the row being posted.
    dmConexao->RetornaDataset(revendas, QStringLiteral("select CNPJ from GER_REVENDA where EMPRESA = %1")
                                            .arg(EmpresaDoRegistro(DataSet)));
    // When RetornaDataset leaves no dataset, the comparison is skipped. Otherwise the first stored
    // CNPJ whose base differs stops the post. For example, with stored bases X and X and a posted
    // base Y, it is refused at the first row.
    if (revendas)
        for (revendas->First(); !revendas->Eof(); revendas->Next())
            if (Aplicacao->BuscaCnpjBase(revendas->Fields()[0]->AsString()) != raiz)
                RecusaRevenda(QStringLiteral("[Erro 2011] Parte inicial do CNPJ deve ser igual em todas as revendas "
                                      "cadastradas."),
                       ui::mtError);

    TField *flychat = DataSet->FindField(QStringLiteral("USA_INTEGRACAO_FLYCHAT"));
    // The four integration fields are required only when the flag exists and is S. A null or N
    // flag skips the whole check.
    if (flychat && flychat->AsString() == QLatin1String("S")) {
        // Every missing field is added to one list, so a single refusal names all of them at once
        // rather than one per attempt.
        QString faltam;
        if (Vazio(DataSet->FieldByName(QStringLiteral("TIPO_TRANSACAO_FLYCHAT"))))
            faltam += QStringLiteral("Tipos de Transação na aba FlyChats.\n");
        if (ZeroOuNulo(DataSet->FieldByName(QStringLiteral("USUARIO_FLYCHAT"))))
            faltam += QStringLiteral("Usuário na aba FlyChats.\n");
        if (Vazio(DataSet->FieldByName(QStringLiteral("VENDEDORES_FLYCHAT"))))
            faltam += QStringLiteral("Vendedores na aba FlyChats.\n");
        if (ZeroOuNulo(DataSet->FieldByName(QStringLiteral("DEPARTAMENTO_FLYCHAT"))))
            faltam += QStringLiteral("Departamento na aba FlyChats.\n");
        if (!faltam.isEmpty())
            RecusaRevenda(QStringLiteral("ATENÇÃO. É necessário informar os campos abaixo: \n") + faltam, ui::mtWarning);
    }

    // A change to either commerce pricing column marks the integrated items, kits and groups as
    // changed. This runs before the audit and before the row is applied.
    if (Alterado(DataSet->FieldByName(QStringLiteral("COEF_PADRAO_KOVRACOMMERCE")))
        || Alterado(DataSet->FieldByName(QStringLiteral("PRECIFICACAO_KOVRACOMMERCE"))))
        MarcaAlteracaoECommerce();

    // The audit comes last. Since each refusal aborts, only posts that passed every check reach
    // it.
    AuditaAntesGravar(DataSet, QStringLiteral("GER_REVENDA"), kChaveRevenda);
}

void TdmGeral::MarcaAlteracaoECommerce()
{
    // One timestamp is built from the database time and formatted for the session's database type.
    // All three updates share it, so they carry the same moment.
    const QString carimbo = DataHoraPSql(Aplicacao->BancoDados(), DataHoraBD(false, true));
    // The session's company and dealership are used here, not the values of the posted row.
    const QString e = QString::number(Aplicacao->Empresa());
    const QString r = QString::number(Aplicacao->Revenda());
    // Only items of the company that have no commerce index, or an index of 0, are stamped. They
    // must also be integrated with INTEGRADO = 'S' at this dealership.
    dmConexao->ExecutaDML(
        QStringLiteral("update PEC_ITEM_ESTOQUE set DTA_ALTER_PRECO_ECOMMERCE = %1"
                       " where (INDICE_KOVRACOMMERCE is null or INDICE_KOVRACOMMERCE = 0) and EMPRESA = %2"
                       " and ITEM_ESTOQUE in (select distinct PIR.ITEM_ESTOQUE from PEC_ITEM_REVENDA PIR,"
                       " PEC_ITENS_INTEGRADOS PII where PIR.EMPRESA = %2 and PIR.REVENDA = %3"
                       " and PII.EMPRESA = PIR.EMPRESA and PII.REVENDA = PIR.REVENDA"
                       " and PII.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE and PII.INTEGRADO = 'S')")
            .arg(carimbo, e, r));
    // Kits are stamped for the whole company, not per dealership. Only active kits whose
    // integration record has INTEGRADO = 'S' are stamped.
    dmConexao->ExecutaDML(QStringLiteral("update PEC_KIT set DTA_ULTIMA_ALTERACAO = %1 where KIT_ATIVO = 'S'"
                                         " and EMPRESA = %2 and KIT in (select distinct KIT from PEC_KITS_INTEGRADOS"
                                         " where EMPRESA = %2 and INTEGRADO = 'S')")
                              .arg(carimbo, e));
    // Every integrated group of the session's dealership is stamped, whatever its integration
    // flag.
    dmConexao->ExecutaDML(
        QStringLiteral("update PEC_GRUPOS_INTEGRADOS set DTA_ALTERACAO = %1 where EMPRESA = %2 and REVENDA = %3")
            .arg(carimbo, e, r));
}

// ---------------------------------------------------------------------------
// After a post
// ---------------------------------------------------------------------------
void TdmGeral::cdsRevendaAfterPost(TDataSet *DataSet)
{
    // The EIS mapping is updated before the row is applied, except when the system is NFE.
    if (Aplicacao->Sistema() != QLatin1String("NFE"))
        DesvinculaRevendaEIS();
    auto *cds = static_cast<TCustomClientDataSet *>(DataSet);
    // ApplyUpdates returns the number of errors. Any error counts as a refusal.
    if (cds->ApplyUpdates(-1) > 0) {
        // Refused: the row stays for correction; no other dealership or
        // company changes on account of a row the database does not hold.
        cds->Edit();
        return;
    }
    const int empresa = DataSet->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    const int revenda = DataSet->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
    // This update has no WHERE clause, so it touches every row of GER_REVENDA in every company.
    // The posted dealership becomes S and all others become N, which leaves one head office in the
    // whole table.
    if (DataSet->FieldByName(QStringLiteral("EMPRESA_REVENDA_MATRIZ"))->AsString() == QLatin1String("S"))
        dmConexao->ExecutaDML(rtl::Preenche(QStringLiteral("update GER_REVENDA set EMPRESA_REVENDA_MATRIZ = case when EMPRESA = %1"
                                                           " and REVENDA = %2 then 'S' else 'N' end"),
                                            empresa, revenda));
    QList<int> destinos;
    // The destination companies of the posted row's company are collected. With an empty list, no
    // copy is made.
    FuncoesGerais()->BuscaEmpresasDestino(empresa, destinos);
    // Each destination gets the posted dealership's parameters, one command per company.
    for (int destino : destinos)
        CopiaParametrosRevenda(empresa, revenda, destino);
}

void TdmGeral::cdsRevendaBeforeDelete(TDataSet *DataSet)
{
    // The row's values are copied while the row still exists, so the audit after the delete can
    // still describe it.
    CopiaAntesExcluir(DataSet, kChaveRevenda);
}

void TdmGeral::cdsRevendaAfterDelete(TDataSet *DataSet)
{
    // The audit runs only after the delete has succeeded, using the same key as the copy made
    // before it.
    AuditaAposExcluir(DataSet, QStringLiteral("GER_REVENDA"), kChaveRevenda);
}

// cdsRevendaAtual gets only the audit. The CNPJ, integration and commerce checks and the
// after-post steps belong to cdsRevenda alone.
void TdmGeral::cdsRevendaAtualBeforePost(TDataSet *DataSet)
{
    AuditaAntesGravar(DataSet, QStringLiteral("GER_REVENDA"), kChaveRevenda);
}

// This is the same copy-then-audit pair as cdsRevenda uses for deletes.
void TdmGeral::cdsRevendaAtualBeforeDelete(TDataSet *DataSet)
{
    CopiaAntesExcluir(DataSet, kChaveRevenda);
}

// The audit runs after the delete, keyed by EMPRESA and REVENDA.
void TdmGeral::cdsRevendaAtualAfterDelete(TDataSet *DataSet)
{
    AuditaAposExcluir(DataSet, QStringLiteral("GER_REVENDA"), kChaveRevenda);
}

// ---------------------------------------------------------------------------
// EIS mapping
// ---------------------------------------------------------------------------
void TdmGeral::DesvinculaRevendaEIS()
{
    // Without codes from a dealership screen the mapping is not known to have
    // changed: detaching would drop the EIS link of every saved dealership.
    if (!FCodigosEIS.Informados)
        return;
    // Any EIS row already mapped to the posted dealership is looked up by its MERIDAN columns.
    TClientDataSet *eis = ClientDataSet(QStringLiteral("cdsRevendaEIS"));
    eis->Close();
    eis->SetCommandText(rtl::Preenche(QStringLiteral("select * from EIS_REVENDA where EMPRESA_MERIDAN = %1 and REVENDA_MERIDAN = %2"),
                                      cdsRevenda->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                                      cdsRevenda->FieldByName(QStringLiteral("REVENDA"))->AsInteger()));
    eis->Open();
    // Only the first mapped row is cleared, by setting both MERIDAN columns to 0. If more rows
    // point to this dealership, the others keep their mapping.
    if (!eis->IsEmpty()) {
        eis->First();
        eis->Edit();
        eis->FieldByName(QStringLiteral("EMPRESA_MERIDAN"))->SetAsInteger(0);
        eis->FieldByName(QStringLiteral("REVENDA_MERIDAN"))->SetAsInteger(0);
        eis->Post();
    }
    // The new mapping is written after the old one is cleared. If the same EIS row is chosen
    // again, GravaRevendaEIS edits it once more and points it back here.
    GravaRevendaEIS();
}

void TdmGeral::GravaRevendaEIS()
{
    // Both EIS codes must be given and above 0. For example, with an EIS company of 0, only the
    // clearing above happens and the dealership is left without a mapping.
    if (!FCodigosEIS.Informados || FCodigosEIS.Empresa <= 0 || FCodigosEIS.Revenda <= 0)
        return;
    const QString empresaEIS = QString::number(FCodigosEIS.Empresa);
    TClientDataSet *eis = ClientDataSet(QStringLiteral("cdsRevendaEIS"));
    eis->Close();
    // The EIS row is looked up by its own EIS key, not by the MERIDAN columns.
    eis->SetCommandText(rtl::Preenche(QStringLiteral("select * from EIS_REVENDA where EMPRESA = %1 and REVENDA = %2"),
                                      empresaEIS, FCodigosEIS.Revenda));
    eis->Open();
    // An existing EIS row is reused. Otherwise a new one is appended.
    if (!eis->IsEmpty()) {
        eis->Edit();
    } else {
        // When the EIS company has no row in EIS_EMPRESA, one is inserted first, so the new
        // EIS_REVENDA row has a company to belong to.
        if (dmConexao->ExecutaSQLInteger(QStringLiteral("select count(*) from EIS_EMPRESA where EMPRESA = ")
                                         + empresaEIS)
            <= 0)
            dmConexao->ExecutaDML(QStringLiteral("insert into EIS_EMPRESA (EMPRESA) values (%1)").arg(empresaEIS));
        eis->Append();
    }
    // The key and the mapping are set the same way on both paths. The MERIDAN columns take the
    // cdsRevenda row's company and dealership.
    eis->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(FCodigosEIS.Empresa);
    eis->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(FCodigosEIS.Revenda);
    eis->FieldByName(QStringLiteral("EMPRESA_MERIDAN"))->SetAsInteger(cdsRevenda->FieldByName(QStringLiteral("EMPRESA"))->AsInteger());
    eis->FieldByName(QStringLiteral("REVENDA_MERIDAN"))->SetAsInteger(cdsRevenda->FieldByName(QStringLiteral("REVENDA"))->AsInteger());
    eis->Post();
}

// ---------------------------------------------------------------------------
// Copy of the parameters to the destination companies
// ---------------------------------------------------------------------------
const QStringList &ColunasParametrosRevenda()
{
    // The list is built once and split on single spaces, so each name must be separated by exactly
    // one blank. The key columns EMPRESA and REVENDA and the head-office flag
    // EMPRESA_REVENDA_MATRIZ are not in it, so a copy never moves a row or changes the head
    // office.
    static const QStringList colunas = QStringLiteral(
        "TRIBUTA_FRETE TRIBUTA_SEGURO TRIBUTA_ENCARGOS TRIBUTA_FRANQUIA MODELO_NFVEICULOS MODELO_NFPECAS "
        "MODELO_NFOFICINA MODELO_NFENTRADA MODELO_FATURA MODELO_DUPLICATA MODELO_BLOQUETO CODFISCAL_OPERACAO "
        "CODFISCAL_OPERACAO_ENTRADAS PCT_ISSQN PCT_PIS PCT_COFINS PCT_IR CDCI_AUTOMATICO LUCRO_PRESUMIDO "
        "IPI_BASE_PIS DIR_ARQUIVOS DESC_ICMS PCT_PIS_USADOS OBS_PADRAO_BCRED PCT_CSLL PCT_PIS_ST PCT_COFINS_ST "
        "IMP_BRUTO_SERV_NF COD_TRIBUT_BCRED PCT_COFINS_USADOS OBS_ISS_RETIDO BLOQ_VENDA_PRAZO ESTPECAS_ST "
        "MARGEM_LUCRO SOMA_FRETEPF_ICMRET OBRIGATORIO_CGCCPF USUARIO_NOTIFICACAO_CGCCPF OBRIGATORIO_CFOP "
        "USUARIO_NOTIFICACAO_CFOP CODFISCAL_OPERACAO_FRANQUIA IPI_VENDA CODFISCAL_OPERACAO_FRANQUIA_FE "
        "PROCESSO_DESPESA ICMS_INTERESTADUAL CODFISCAL_OPERACAODE_NFCUPOM CODFISCAL_OPERACAOFE_NFCUPOM "
        "TEMPO_NOTA CALCULAR_RETENCAO_ISSQN IMPRIME_NF_AJUSTE_INV DIR_ARQUIVOS_EXPORTACAO SEPARAR_NOTAS_PECAS_ST "
        "ALIQUOTA_ISSQN_LEASING MODELO_NFPRESTSERV BASE_ISSQN_BRUTA EMITIR_CONTRANOTA PCT_PIS_MAQ_USADA "
        "PCT_COFINS_MAQ_USADA ISSQN_MINIMO_RETENCAO BLOQUEAR_CLI_VEND_OFI BLOQUEAR_CLI_VEND_PEC "
        "BLOQUEAR_CLI_VEND_VEI CONTROLA_ECF_SC FRETE_RATEADO_NOTA OBS_FRETE DIR_IMAGEM_CLIENTE "
        "DIR_IMAGEM_NOTA_FISCAL TERMINACAO_IMAGEM SEPARADOR_IMAGEM IMPRIME_NSU IMP_VLRBRUTO_NF_ISSRET "
        "EH_ENCERRAMES_CONVERSAO LIMPAR_PARAMETROS_CONSULTAS IMPNF_PECSERV_FORM_SEPARADO MODELO_NFENTRADA_VEICULO "
        "CONTROLA_ECF_MG PCT_INSS OBS_INSS_RETIDO USUARIO_EMAIL SENHA_EMAIL HOST_EMAIL PORT_EMAIL EMAIL_AGENDA "
        "HORARIO_BLOQUEIO_INI HORARIO_BLOQUEIO_FIM QTDE_DIAS_PERMITIDOS OBS_ICMS_COMO_DESC USUARIO_RETORNO "
        "COD_SERVICO_ISSQN COD_CNAE_FISCAL DEVOLVE_COM_ADJUDICACAO VERIFICA_MUNICIPIO TROCA_SENHA_PERIODICA "
        "QTDE_DIAS_TROCA_SENHA QTDE_DIAS_AVISA_TROCA ORDENA_NOTA OBS_SUFRAMA IMP_VLRBRUTO_NF_INSSRET "
        "IMP_TOTAL_CST_ALIQICMS_NF IMPRIME_NFSERVICOS_OUTROFORM RATEIO_DESPESA_CONTABIL RATEIO_DESPESA_GERENCIAL "
        "PCT_LIVRE_BD TAMANHO_MAXIMO_BD CONTABILIDADE_SUMARIZADA LOGOMARCA PRECISA_SECAOOFI_NFDESPESA "
        "PERGUNTA_SEPARA_PECSERV GERA_DET_VEICULO USUARIO_SMS SENHA_SMS IMP_TITULOS_VLR_PROPORC "
        "GERA_NRO_CUPOM_RAPIDO DET_VEICULOS_USADO PERMITE_NF_DESP_CLIENTE OBS_DADOS_ADICIONAIS EXTENSAO_RELATORIO "
        "PCT_IR_PECAS OBS_PCC TIPO_MARCA NAO_IMP_DADOS_VEIC_OS PCT_IR_SERVICOS_GOVERNO COD_REGIME_TRIBUTARIO "
        "ENV_HORA_SAIDA IMP_DATAHORA_SAIDA MODELO_FICHA_INDIVIDUAL ARREDONDA_ISSQN CONSISTE_SIMULACAO_RES "
        "REVENDA_MONTADORA USA_CONVENIO_DESPESAS OBS_RECIBOS BLOQ_VENDA_VEIC_NOVO_OS_INT "
        "BLOQ_VENDA_VEIC_USADO_OS_INT HOMOLOGACAO NAOTIRA_ICMS_FRETEPF_ICMRET PCT_MVA_ICMSST_FPF "
        "PCT_ALIQICMS_ICMSRET_PF IMP_OBSERVACAO_REVENDA_NFSE INTEGRA_TITULOPGTO_CONT QUEBRA_LINHA "
        "NF_SEM_IMPRIMIR_VAL_IPI ARRENDONDA_ISSQN ARREDONDAMENTO_DECIMAIS SELECIONA_MUNICIPIO_ISSQN "
        "OBRIGAR_FONTE_FORNEC_NFENTRADA TEMPOESPERA_SAP ALTERA_PLANO_CONTAS TEMPO_MAXIMO_CANC_NOTA "
        "QDT_HORAS_DIF_SERVIDOR ENVIA_QTD_IGUAL_1_DSF VER_ORCAMENTO_DESPESA IMP_DADOS_DI_NF_SAIDA "
        "CALCULA_ISSQN_COM_ISSQN_RETIDO SO_CANCELAR_RPS_VALIDADA DIAS_UTILIZAR_NFRETROATIVA MODELO_NFRETROATIVA "
        "PATH_SCHEMA_NFE IMP_MARCA_AGUA_NOTAS UTILIZA_OFFICE_365 GERA_ISS_NORMAL_COM_ISS_RET REALIZA_ASSINATURA "
        "TEMPO_CONSULTA_ENVIO EMPRESA_RODAPE_ZELMORA BLOQ_EMISSAO_DATA_DIF_ATUAL CONSISTIR_CNPXML "
        "EXIGE_REFER_CST_PIS_COFINS READTIMEOUT BLOQ_CLIENTE_OUTROS CODIGO_DUPLICATA_ESPECIAL "
        "VAL_MINIMO_RETER_IRRF TROCAR_REVENDA_FRENTE_CAIXA OBS_SIMPLES_NACIONAL TRIBUTA_PCC_VALOR_VENDA "
        "PCC_EMNOME_CLIENTE DOWNLOAD_NFE CONF_OPERACAO_AUTO DOWNLOAD_RAIZ_CNPJ PCT_PARTILHA_ICMS_INTER "
        "FORMA_CALC_IMPOSTOS_NT2015_03 UF_NAO_ACEITAM_ISENTO_NFST MODELO_NFDEBITO DIR_ARQUIVOS_TXT "
        "WS_PAF_ECF_ENVIAR WS_PAF_ECF_CONSULTAR WS_PAF_ECF_VALIDAR CEST_NCM_DESC_CUPOM INTEGRA_TITULOPGTO_CONT_CP "
        "USAR_4DECIMAIS_PECAS INTEGRA_DESCONTO_SEPARADO IMPRIMIR_ROMANEIO_DANFE RESPEITA_LIMITE_FUNCIONARIO "
        "IMPORTAR_DESPESAS_SAIDAS CLICAR_UMA_VEZ_NFE NFSE_XML_HYUNDAI OBS_RETENCAO_PIS_COFINS "
        "USAR_PER_ACRESCIMO_PARTILHA FCI_USA_PEPS OBS_VERTICAL_DUPL_LASER OBS_HORIZONTAL_DUPL_LASER "
        "TIPO_LANCAMENTO_PREVISAO INTEGRA_NFDESCLIV_CONT IMPEDENFSE_NOME_REVENDA SUBTRICMSRET_TOTNF_LANCCONTAB "
        "USAR_CTRL_EXPEDICAO_FCX VERIFICA_EMPREV_IMP_ATIVO ALTERAR_DTA_ENTRADA_SAIDA COMO_CALCULAR_ICMS_COMO_DESC "
        "VALIDA_CHAVE_NFE_ENTRADA PCC_REGIME_CAIXA SUBTRAI_VAL_ISS_BASE_PISCOFINS USA_CONTROLE_SENHAS "
        "NRO_SENHAS_UTILIZADAS LIMITE_SENHAS_DIGITADAS RETER_PISCOFINS_ST_MONO_OP INTEGRAR_NF_BRUTO "
        "WS_CAPTURA_LEADS_ITAU CALCULA_SN_TRATAMENTODIF CONTRIBUINTE_IPI REVENDA_VENDE_OUTRA_MARCA "
        "HABILITA_FECHPERIODO_MENU55845 HABILITA_FECHPERIODO_MENU55859 DIR_IMAGEM_ITEM ICMSRET_ULT_COMPRA_NFTRANSF "
        "DIR_ARQUIVOS_WEB SUBTRAI_ICMSST_PIS_COFINS TROCA_SENHA_USR_NOVO URL_KOVRA_DMS GRAVA_LANC_CX_NFCANCEL "
        "ICMSDESONERADO_NOVAFORMULA BASE_PCC_TPROD_ICMSST NAODESCONTAR_ICMSDESONERADO UTILIZA_ICMS125_SP "
        "OBS_ITENS_SEM_FCP OBS_CAPANF_SEM_FCP VALIDA_LANC_CONTRAPARTIDA REQUER_TLS_EMAIL EFDICMSIPI_COMPLETO "
        "PRECIFICACAO_KOVRACOMMERCE COEF_PADRAO_KOVRACOMMERCE USA_LGPD NAO_PERMITE_LANC_MSM_CONTA "
        "INTEGRA_IRDESPNOTA_CP CONTROLA_MULTI_EMISSOES PERMITE_ALTERAR_ENDERECO_NF VENDE_VEI_INACABADO "
        "URL_API_KOVRA_DMS_PUBLICA DTA_ALTERACAO PIS_COFINS_NFDESP_CONCILIADOR TIPO_CC_CTB_IMP_OS SOLICITA_FATURAS "
        "TEMPO_MAX_RETORNO_SEFAZ IMPRIME_NFAJUSTE_SAIDA UTILIZA_PROC_APROVA_USADO OBRIGA_APROV_UTILIZ_TRANSAC "
        "TRANSACAO_APROV_UTILIZACAO LOCAL_IMG_LOGO_DANFE TEXTO_MARCA_DAGUA USA_MOV_CENTRO_CUSTO "
        "UTILIZA_PROC_APROVA_ZERO CALCULA_FUNRURAL INSS_FUNRURAL RAT_FUNRURAL SENAR_FUNRURAL SUBIR_APROVACOES "
        "APROVACAO_NOVO_PRODUTO APROVACAO_NOVO_SERVICO DADOS_RECEB_BENEF VAL_LIMITE_TROCO NAO_USA_CONTABILIDADE "
        "CNPJ_EMPRESA_DESENV CONSIDERA_DATA_REVENDA_TITULO SERVICO_AGRUP_SERV_OS DESCR_SERV_AGRUP_SERV_OS "
        "TIPO_CALC_IR_PEC TIPO_CALC_IR_SER ARREDONDA_TRUNCA_IR TIPO_CALC_PCC_SER ARREDONDA_TRUNCA_PCC "
        "GERA_LCTO_TRANSITORIO_IMPOSTOS HABILITA_BOTAO_ALTPAGTO EXCL_PIS_COFINS_SUFRAMA_NORDT SERVIDOR_NFE "
        "SERVIDOR_NFE_BKP NFE_CERTIFICADO NFE_AMBIENTE NFE_UF_NORMAL NFE_UF_CONTINGENCIA NFE_ENVIA_EMAIL "
        "NFE_SERVIDOR_EMAIL NFE_PORTA_EMAIL NFE_USUARIO_EMAIL NFE_SENHA_EMAIL NFE_ASSUNTO_EMAIL NFE_MENSAGEM_EMAIL "
        "NFE_EMAIL_ENVIO IMPRIMIR_DEDUCOES_NFSE ENVIA_NFE_TRANSPORTADORA IMPRIMIR_INFCOMPLEM_OUTRASINF "
        "NFS_ENVIA_EMAIL NFS_SERVIDOR_EMAIL NFS_PORTA_EMAIL NFS_USUARIO_EMAIL NFS_SENHA_EMAIL NFS_ASSUNTO_EMAIL "
        "NFS_MENSAGEM_EMAIL NFS_EMAIL_ENVIO NFS_EMAIL_COPIA")
                                          .split(QLatin1Char(' '));
    return colunas;
}

QString ComandoCopiaParametrosRevenda(TTipoBanco Tipo, int EmpresaOrigem, int Revenda, int EmpresaDestino)
{
    const QString origem = QString::number(EmpresaOrigem);
    const QString revenda = QString::number(Revenda);
    const QString destino = QString::number(EmpresaDestino);
    const QStringList &colunas = ColunasParametrosRevenda();
    QStringList itens, atribuicoes;
    // The form of the command is chosen by how the session's database dialect updates from a join.
    switch (DialetoBanco(Tipo).AtualizacaoJuncao) {
    // Here an inline join view is updated. For the column PCT_PIS, it selects d.PCT_PIS PCT_PIS_d
    // and o.PCT_PIS PCT_PIS_o, and sets PCT_PIS_d = PCT_PIS_o.
    case TFormaAtualizacaoJuncao::VisaoJuncao:
        itens << QStringLiteral("d.EMPRESA") << QStringLiteral("d.REVENDA");
        for (const QString &c : colunas) {
            itens << QStringLiteral("d.%1 %1_d").arg(c) << QStringLiteral("o.%1 %1_o").arg(c);
            atribuicoes << QStringLiteral("%1_d = %1_o").arg(c);
        }
        // The destination is matched by the same dealership number. Origin 1 with dealership 3 and
        // destination 5 copies onto the row (5, 3).
        return QStringLiteral("update (select ") + itens.join(QStringLiteral(", "))
             + QStringLiteral(" from GER_REVENDA d, GER_REVENDA o where d.REVENDA = o.REVENDA and o.EMPRESA = ") + origem
             + QStringLiteral(" and o.REVENDA = ") + revenda + QStringLiteral(" and d.EMPRESA = ") + destino
             + QStringLiteral(") set ") + atribuicoes.join(QStringLiteral(", "));
    case TFormaAtualizacaoJuncao::Merge:
        for (const QString &c : colunas)
            atribuicoes << QStringLiteral("%1 = o.%1").arg(c);
        // There is only a matched clause, so a destination company without that dealership number
        // gets no new row and is left as it is.
        return QStringLiteral("merge into GER_REVENDA d using (select * from GER_REVENDA where EMPRESA = ") + origem
             + QStringLiteral(" and REVENDA = ") + revenda + QStringLiteral(") o on (d.EMPRESA = ") + destino
             + QStringLiteral(" and d.REVENDA = o.REVENDA) when matched then update set ")
             + atribuicoes.join(QStringLiteral(", "));
    // UpdateFrom, like any other value not handled above, leaves the switch and uses the UPDATE
    // ... FROM form below.
    case TFormaAtualizacaoJuncao::UpdateFrom:
        break;
    }
    for (const QString &c : colunas)
        atribuicoes << QStringLiteral("%1 = o.%1").arg(c);
    // The origin rows are read from a derived table aliased o, and the updated table is named in
    // full in the conditions. With the earlier example this is o.EMPRESA = 1, o.REVENDA = 3 and
    // GER_REVENDA.EMPRESA = 5.
    return QStringLiteral("update GER_REVENDA set ") + atribuicoes.join(QStringLiteral(", "))
         + QStringLiteral(" from (select * from GER_REVENDA) as o where o.EMPRESA = ") + origem
         + QStringLiteral(" and o.REVENDA = ") + revenda + QStringLiteral(" and GER_REVENDA.EMPRESA = ") + destino
         + QStringLiteral(" and GER_REVENDA.REVENDA = o.REVENDA");
}

void CopiaParametrosRevenda(int EmpresaOrigem, int Revenda, int EmpresaDestino)
{
    // The session's database type picks the form, and one statement is run for each destination
    // company.
    dmConexao->ExecutaDML(ComandoCopiaParametrosRevenda(Aplicacao->TipoBanco(), EmpresaOrigem, Revenda, EmpresaDestino));
}
