// Handlers of the general registers that TdmGeral maintains (companies,
// departments, brands, states, tax codes, numerators, documents, approvals...):
// defaults of a new record, checks before a post, and the change audit before
// a post and after a delete through TdmFuncoesGerais::GravaLogCadastros.
// The dealership handlers are in udmGeralRevenda.cpp.
#include "datamodules/udmGeral.h"

#include "datamodules/udmFuncoesGerais.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QRegularExpression>

namespace {

// The audited registers: dataset, table written into the audit, key fields.
// The dealership datasets get theirs in udmGeralRevenda.cpp.
struct TCadastroAuditado
{
    // Name under which ClientDataSet looks the dataset up; a name the module doesn't have gets no
    // events.
    const char *DataSet;
    // Table name handed to GravaLogCadastros; several datasets share one, as the five tax-code
    // datasets share GER_CODIGO_TRIBUTACAO.
    const char *Tabela;
    // Key field names, in the order their texts are joined into the audit key and handed to Locate
    // when a deleted row is searched for in its copy.
    QStringList Chaves;
};

// Built once, on the first call, and kept for the life of the process; LigaEventosManutencao walks
// it to give each listed dataset the same three audit events.
const std::vector<TCadastroAuditado> &CadastrosAuditados()
{
    static const std::vector<TCadastroAuditado> cadastros = {
        {"cdsEmpresa", "GER_EMPRESA", {"EMPRESA"}},
        {"cdsDepartamento", "GER_DEPARTAMENTO", {"EMPRESA", "REVENDA", "DEPARTAMENTO"}},
        {"cdsMarca", "GER_MARCA", {"MARCA"}},
        {"cdsMarcaVovozo", "GER_MARCA", {"MARCA"}},
        {"cdsEstado", "GER_ESTADO", {"UF"}},
        {"cdsTipoVia", "GER_TIPOVIA", {"TIPOVIA"}},
        {"cdsCodigoTributacao", "GER_CODIGO_TRIBUTACAO", {"EMPRESA", "CODIGO_TRIBUTACAO"}},
        {"cdsCodigoTributacaoSai", "GER_CODIGO_TRIBUTACAO", {"EMPRESA", "CODIGO_TRIBUTACAO"}},
        {"cdsCodigoTributacaoBonif", "GER_CODIGO_TRIBUTACAO", {"EMPRESA", "CODIGO_TRIBUTACAO"}},
        {"cdsCSTCBSIBS", "GER_CODIGO_TRIBUTACAO", {"EMPRESA", "CODIGO_TRIBUTACAO"}},
        {"cdsCSTIS", "GER_CODIGO_TRIBUTACAO", {"EMPRESA", "CODIGO_TRIBUTACAO"}},
        {"cdsObservacaoPadrao", "GER_OBSERVACAO_PADRAO", {"EMPRESA", "REVENDA", "OBSERVACAO_PADRAO"}},
        {"cdsImpressora", "GER_IMPRESSORA", {"EMPRESA", "REVENDA", "IMPRESSORA"}},
        {"cdsICMSSimplesNac", "FAT_ICMS_SIMPLES_NACIONAL", {"EMPRESA", "REVENDA", "ANO", "MES"}},
        {"cdsMntNumerador", "GER_NUMERADOR", {"EMPRESA", "REVENDA", "NUMERADOR", "TABELA"}},
        {"cdsDocumento", "GER_DOCUMENTO", {"EMPRESA", "DOCUMENTO"}},
    };
    return cadastros;
}

// The key text of the audit: each key field's text joined with "-". The
// tax-code datasets over GER_CST may lack a key column: it counts as empty.
QString ChaveAuditoria(TDataSet *DataSet, const QStringList &Chaves, bool Antigo)
{
    // Example: keys EMPRESA, REVENDA, DEPARTAMENTO whose texts are 1, 2 and 30 give "1-2-30";
    // without a REVENDA column the key is "1--30".
    QStringList partes;
    for (const QString &chave : Chaves) {
        TField *f = DataSet->FindField(chave);
        // Antigo picks the values as they were before the change, which is what the delete audit
        // reads from its copy.
        partes << (f ? TextoValorAuditoria(Antigo ? f->OldValue() : f->Value()) : QString());
    }
    return partes.join(QLatin1Char('-'));
}

// Shows the message and then abandons the post it is called from through rtl::Abort.
void Recusa(const QString &Mensagem, ui::TMsgDlgType Tipo)
{
    ui::MessageDlg(Mensagem, Tipo, ui::mbOK);
    rtl::Abort();
}

// Each of the fields that is null takes the parameter of the same name of
// `Origem` (when it has one).
void PreencheNulosDosParametros(TDataSet *Registro, TCustomClientDataSet *Origem, const QStringList &Campos)
{
    // A field that already has a value keeps it, and a name missing from either the record or the
    // parameters is skipped.
    for (const QString &campo : Campos) {
        TField *f = Registro->FindField(campo);
        TParam *p = Origem->Params().FindParam(campo);
        if (f && p && f->IsNull())
            f->SetValue(p->Value());
    }
}

// A table name written into a statement must be a plain identifier that the
// database catalogue knows; answers its columns in upper case, or none.
QStringList ColunasDaTabela(const QString &Tabela)
{
    // Examples: GER_USUARIO passes; "GER USUARIO", or a name with a quote or a semicolon, fails
    // and yields no columns.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    const QString nome = rtl::Trim(Tabela);
    // No connection or no server is treated like an unknown table: an empty list.
    if (!identificador.match(nome).hasMatch() || !dmConexao || !dmConexao->Servidor())
        return {};
    try {
        QStringList colunas = dmConexao->Servidor()->RetornaColunasTabela(nome);
        // Upper case so that contains() in the caller matches the trimmed, upper-case names it
        // compares.
        for (QString &c : colunas)
            c = c.toUpper();
        return colunas;
    } catch (const std::exception &) {
        return {};
    }
}

double NumeroDoTexto(const QString &Texto)
{
    bool ok = false;
    // Accepts a comma as decimal separator: "1234,5" gives 1234.5, while "1.234,5" becomes
    // "1.234.5", which doesn't parse.
    const double v = rtl::Trim(Texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Text that doesn't parse counts as 0.
    return ok ? v : 0;
}

} // namespace

void TdmGeral::LigaEventosManutencao()
{
    // Runs the action only when the module has a dataset of that name, so a missing name is
    // skipped without error.
    auto liga = [this](const char *nome, auto &&acao) {
        if (TClientDataSet *cds = ClientDataSet(QString::fromLatin1(nome)))
            acao(cds);
    };
    for (const TCadastroAuditado &c : CadastrosAuditados()) {
        // Copied into locals so that each event lambda below keeps its own copy of the table and
        // keys after the loop moves on.
        const QString tabela = QString::fromLatin1(c.Tabela);
        const QStringList chaves = c.Chaves;
        liga(c.DataSet, [&](TClientDataSet *cds) {
            // BeforeDelete keeps a copy of the row and AfterDelete applies the delete and audits
            // from that copy, so the two must stay on the same dataset.
            cds->BeforePost = [this, tabela, chaves](TDataSet *d) { AuditaAntesGravar(d, tabela, chaves); };
            cds->BeforeDelete = [this, chaves](TDataSet *d) { CopiaAntesExcluir(d, chaves); };
            cds->AfterDelete = [this, tabela, chaves](TDataSet *d) { AuditaAposExcluir(d, tabela, chaves); };
        });
    }
    // cdsDepartamento keeps the audit events from the loop and adds defaults on insert;
    // cdsConDepartamento and cdsCadDepartamento are not in the audit list.
    liga("cdsDepartamento", [this](TClientDataSet *cds) {
        cds->AfterInsert = [this](TDataSet *d) { cdsDepartamentoAfterInsert(d); };
    });
    liga("cdsConDepartamento", [this](TClientDataSet *cds) {
        cds->AfterInsert = [this](TDataSet *d) { cdsDepartamentoAfterInsert(d); };
    });
    liga("cdsCadDepartamento", [this](TClientDataSet *cds) {
        cds->AfterInsert = [this](TDataSet *d) { cdsDepartamentoAfterInsert(d); };
        // This is cdsCadDepartamento's only BeforePost, so its posts write no audit.
        cds->BeforePost = [this](TDataSet *d) { cdsCadDepartamentoBeforePost(d); };
    });
    // These five keep the audit events from the loop; only the reconcile handler is added.
    for (const char *nome : {"cdsCodigoTributacao", "cdsCodigoTributacaoSai", "cdsCodigoTributacaoBonif",
                             "cdsCSTCBSIBS", "cdsCSTIS"})
        liga(nome, [this](TClientDataSet *cds) {
            cds->OnReconcileError = [this](TCustomClientDataSet *d, EReconcileError &e, TUpdateKind k,
                                           TReconcileAction &a) { cdsCodigoTributacaoReconcileError(d, e, k, a); };
        });
    liga("cdsMntNumerador", [this](TClientDataSet *cds) {
        // Replaces the BeforePost the loop gave cdsMntNumerador, so the numbering check runs first
        // and a refusal stops the post before the audit is written.
        cds->BeforePost = [this](TDataSet *d) {
            cdsMntNumeradorBeforePost(d);
            // Same table and keys as the cdsMntNumerador entry in CadastrosAuditados; a change to
            // one must be made in the other.
            AuditaAntesGravar(d, QStringLiteral("GER_NUMERADOR"),
                              {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("NUMERADOR"),
                               QStringLiteral("TABELA")});
        };
    });
    liga("cdsDocumento", [this](TClientDataSet *cds) {
        cds->AfterInsert = [this](TDataSet *d) { cdsDocumentoAfterInsert(d); };
    });
    for (const char *nome : {"cdsMotivo", "cdsMotivo1"})
        liga(nome, [this](TClientDataSet *cds) { cds->AfterInsert = [this](TDataSet *d) { cdsMotivoAfterInsert(d); }; });
    liga("cdsServidorNFe", [this](TClientDataSet *cds) {
        cds->AfterInsert = [this](TDataSet *d) { cdsServidorNFeAfterInsert(d); };
    });
    liga("cdsRomaneioUsuario", [this](TClientDataSet *cds) {
        cds->BeforePost = [this](TDataSet *d) { cdsRomaneioUsuarioBeforePost(d); };
    });
    // The three approval datasets share one handler, which fills each record from its own
    // dataset's parameters.
    for (const char *nome : {"cdsAprovacao", "cdsAprovacoes", "cdsConAprovacao"})
        liga(nome, [this](TClientDataSet *cds) { cds->BeforePost = [this](TDataSet *d) { cdsAprovacaoBeforePost(d); }; });
    liga("cdsMntAprovacao", [this](TClientDataSet *cds) {
        cds->BeforePost = [this](TDataSet *d) { cdsMntAprovacaoBeforePost(d); };
    });
    liga("cdsRealizaChamada", [this](TClientDataSet *cds) {
        cds->AfterPost = [this](TDataSet *d) { cdsRealizaChamadaAfterPost(d); };
    });
    // The three datasets share one handler that turns change logging off after every open.
    for (const char *nome : {"cdsBuscaCliente", "cdsDigitroStatus", "cdsContatosAbertos"})
        liga(nome, [this](TClientDataSet *cds) { cds->AfterOpen = [this](TDataSet *d) { cdsBuscaClienteAfterOpen(d); }; });
    for (const char *nome : {"cdsUsuarioCon", "cdsUsuarioConUsuLog", "cdsUsuarioConAlt", "cdsUsuario", "cdsUsuarioV",
                             "cdsUsuarioConfirmacaoEntrega"})
        liga(nome, [this](TClientDataSet *cds) { cds->AfterOpen = [this](TDataSet *d) { cdsUsuarioConAfterOpen(d); }; });
    // Runs after every assignment above, so any event it sets on a dataset named here replaces the
    // one set here.
    LigaEventosRevenda();
}

// ---------------------------------------------------------------------------
// The audit pattern
// ---------------------------------------------------------------------------
void TdmGeral::AuditaAntesGravar(TDataSet *DataSet, const QString &Tabela, const QStringList &Chaves)
{
    QString tipo;
    // An edit is audited as "A" and an insert as "I"; any other state returns without writing an
    // audit.
    if (DataSet->State() == dsEdit)
        tipo = QStringLiteral("A");
    else if (DataSet->State() == dsInsert)
        tipo = QStringLiteral("I");
    else
        return;
    // The key is built from current values, so an edit that changes a key field is logged under
    // its new key.
    FuncoesGerais()->GravaLogCadastros(DataSet, Tabela, ChaveAuditoria(DataSet, Chaves, false), tipo, -1, -1);
}

void TdmGeral::CopiaAntesExcluir(TDataSet *DataSet, const QStringList &Chaves)
{
    // Only a client dataset has the data packet the copy needs; any other dataset keeps no copy.
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    if (!cds)
        return;
    // The copy of the previous delete goes now.
    auto copia = std::make_unique<TClientDataSet>();
    // The copy takes the whole packet, so it still holds the row after the delete removes it from
    // the dataset.
    copia->SetData(cds->Data());
    copia->SetRecNo(cds->RecNo());
    // The packet holds every row in its own order: under a filter or an index
    // the same number may be another row, which the key finds.
    if (ChaveAuditoria(copia.get(), Chaves, false) != ChaveAuditoria(DataSet, Chaves, false)) {
        QVariantList valores;
        for (const QString &chave : Chaves)
            valores << DataSet->FieldByName(chave)->Value();
        // Several keys are searched as a field list such as "EMPRESA;DOCUMENTO" with a list of
        // values such as [1, 7]; a single key passes its value alone.
        copia->Locate(Chaves.join(QLatin1Char(';')), Chaves.size() == 1 ? valores.first() : QVariant(valores));
    }
    // Replaces the copy kept by the last delete; AuditaAposExcluir reads this one.
    cdsLcDelete = std::move(copia);
}

void TdmGeral::AuditaAposExcluir(TDataSet *DataSet, const QString &Tabela, const QStringList &Chaves)
{
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    if (!cds)
        return;
    // Each delete is sent to the database at once; a result above zero counts the changes the
    // database refused.
    if (cds->ApplyUpdates(-1) > 0) {
        // Refused by the database: the row comes back and nothing is audited.
        cds->CancelUpdates();
        return;
    }
    // Without a copy, or with a closed or empty one, the delete stands but no audit is written.
    if (!cdsLcDelete || !cdsLcDelete->Active() || cdsLcDelete->IsEmpty())
        return;
    // Logged as "E", with the key built from the copy's old values.
    FuncoesGerais()->GravaLogCadastros(cdsLcDelete.get(), Tabela, ChaveAuditoria(cdsLcDelete.get(), Chaves, true),
                                       QStringLiteral("E"), -1, -1);
}

// ---------------------------------------------------------------------------
// Defaults and checks
// ---------------------------------------------------------------------------
QString TdmGeral::BuscaNFeEnviaPDF()
{
    // Uses the module's shared work dataset cdsAux, closed before and after, so whatever cdsAux
    // held is lost.
    TClientDataSet *cdsAux = ClientDataSet(QStringLiteral("cdsAux"));
    cdsAux->Close();
    // Filters by the application's current company and dealership, not by those of the record
    // being inserted.
    cdsAux->SetCommandText(rtl::Preenche(QStringLiteral("select NFE_ENVIA_PDF from GER_REVENDA where EMPRESA = %1 and REVENDA = %2"),
                                         Aplicacao->Empresa(), Aplicacao->Revenda()));
    cdsAux->Open();
    // "S" only when a row exists and its flag is exactly "S"; no row, a null or any other text
    // gives "N".
    const bool envia = !cdsAux->IsEmpty()
                    && cdsAux->FieldByName(QStringLiteral("NFE_ENVIA_PDF"))->AsString() == QLatin1String("S");
    cdsAux->Close();
    return envia ? QStringLiteral("S") : QStringLiteral("N");
}

void TdmGeral::cdsDepartamentoAfterInsert(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("COBRA_TAXA"))->SetAsString(QStringLiteral("N"));
    // Runs a query against GER_REVENDA on every insert into any of the three department datasets.
    DataSet->FieldByName(QStringLiteral("NFE_ENVIA_PDF"))->SetAsString(BuscaNFeEnviaPDF());
}

void TdmGeral::cdsCadDepartamentoBeforePost(TDataSet *DataSet)
{
    TField *modalidade = DataSet->FieldByName(QStringLiteral("MODALIDADE"));
    // Only a null modality becomes "V"; a value the user chose is kept.
    if (modalidade->IsNull())
        modalidade->SetAsString(QStringLiteral("V"));
}

void TdmGeral::cdsCodigoTributacaoReconcileError(TCustomClientDataSet *DataSet, EReconcileError &E,
                                                 TUpdateKind UpdateKind, TReconcileAction &Action)
{
    // A check constraint of the tax-code table that this version's
    // complementary script widens.
    if (QString::fromUtf8(E.what()).toUpper().contains(QLatin1String("CHECK"))) {
        ui::MessageDlg(QStringLiteral("Execute o scrip complementar da versão 2.07."), ui::mtError, ui::mbOK);
        // Returns with Action as the caller passed it, and the default handler is not called.
        return;
    }
    // Every other error goes to the module's default reconcile handler.
    cdsPadraoReconcileError(DataSet, E, UpdateKind, Action);
}

void TdmGeral::cdsMntNumeradorBeforePost(TDataSet *DataSet)
{
    // Both names are trimmed and upper-cased, e.g. " ger_usuario " becomes "GER_USUARIO".
    const QString tabela = rtl::Trim(DataSet->FieldByName(QStringLiteral("TABELA"))->AsString()).toUpper();
    const QString numerador = rtl::Trim(DataSet->FieldByName(QStringLiteral("NUMERADOR"))->AsString()).toUpper();
    // The columns come from the catalogue, so that the table and numerator
    // names written into the statement below are ones the database has. A
    // table it does not know counts as a failed probe.
    const QStringList colunas = ColunasDaTabela(tabela);
    // All three stay false unless the catalogue probe or the GER_USUARIO rule below sets them.
    bool temEmpresa = false, temRevenda = false, temNumerador = false;
    if (!colunas.isEmpty()) {
        temEmpresa = colunas.contains(QStringLiteral("EMPRESA"));
        temRevenda = colunas.contains(QStringLiteral("REVENDA"));
        // The numerator must be a column of the given table, NUMERO_CUPOM included, even though
        // that one's max is then read from another table.
        temNumerador = colunas.contains(numerador);
    } else {
        // Users are numbered without company: GER_USUARIO is checked even when
        // the probe fails, but only with a column name that is an identifier.
        static const QRegularExpression identificador(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
        // In this fallback only temNumerador is set, so the max below runs over the whole table
        // with no where clause.
        temNumerador = tabela == QLatin1String("GER_USUARIO") && identificador.match(numerador).hasMatch();
    }
    // A numerator that isn't a column of the table is posted without a check.
    if (!temNumerador)
        return;

    // The application's current company and dealership, not the record's EMPRESA and REVENDA,
    // restrict the max.
    const QString empresa = QString::number(Aplicacao->Empresa());
    const QString revenda = QString::number(Aplicacao->Revenda());
    QString comando;
    // NUMERO_CUPOM takes the highest invoice number of series 'ECF' among the outgoing ('S')
    // transaction types of the current company and dealership.
    if (numerador == QLatin1String("NUMERO_CUPOM")) {
        comando = QStringLiteral("select max(C.NUMERO_NOTA_FISCAL) from FAT_MOVIMENTO_CAPA C, FAT_TIPO_TRANSACAO T"
                                 " where C.EMPRESA = %1 and C.REVENDA = %2 and C.SERIE_NOTA_FISCAL = 'ECF'"
                                 " and T.TIPO_TRANSACAO = C.TIPO_TRANSACAO and T.TIPO = 'S'")
                      .arg(empresa, revenda);
    } else {
        // Example: numerator USUARIO on GER_USUARIO without EMPRESA or REVENDA columns gives
        // "select max(USUARIO) from GER_USUARIO".
        comando = QStringLiteral("select max(%1) from %2").arg(numerador, tabela);
        // A table with REVENDA but no EMPRESA gets no where clause at all.
        if (temEmpresa && temRevenda)
            comando += QStringLiteral(" where EMPRESA = %1 and REVENDA = %2").arg(empresa, revenda);
        else if (temEmpresa)
            comando += QStringLiteral(" where EMPRESA = %1").arg(empresa);
    }
    // A max that doesn't parse compares as 0, so it refuses only a PROXIMO_NUMERO of 0 or below.
    const double maior = NumeroDoTexto(dmConexao->ExecutaSQLString(comando));
    // Refused when the highest number in use reaches the next one: a max of 150 refuses
    // PROXIMO_NUMERO 150 and accepts 151.
    if (maior >= DataSet->FieldByName(QStringLiteral("PROXIMO_NUMERO"))->AsFloat())
        Recusa(QStringLiteral("Número menor que o mínimo [%1] aceitável para esta tabela").arg(rtl::FloatToStr(maior)),
               ui::mtWarning);
}

void TdmGeral::cdsDocumentoAfterInsert(TDataSet *DataSet)
{
    // The company comes from the application's current company, not from any parameter of the
    // dataset.
    DataSet->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(Aplicacao->Empresa());
    DataSet->FieldByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("C"));
}

void TdmGeral::cdsMotivoAfterInsert(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("TIPO_MOTIVO"))->SetAsString(QStringLiteral("T"));
}

void TdmGeral::cdsServidorNFeAfterInsert(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("CRIADO"))->SetAsString(QStringLiteral("N"));
    DataSet->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("N"));
}

void TdmGeral::cdsRomaneioUsuarioBeforePost(TDataSet *DataSet)
{
    // The dataset is its own source, so the record is filled from its own parameters.
    PreencheNulosDosParametros(DataSet, qobject_cast<TCustomClientDataSet *>(DataSet),
                               {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("USUARIO")});
}

void TdmGeral::cdsAprovacaoBeforePost(TDataSet *DataSet)
{
    // Each of the three approval datasets fills its own record from its own
    // parameters (cdsAprovacoes and cdsConAprovacao have no Aprovacao one).
    PreencheNulosDosParametros(DataSet, qobject_cast<TCustomClientDataSet *>(DataSet),
                               {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("APROVACAO")});
    // Only a dataset that has DTA_INCLUSAO, and only while it is null, gets today's date from
    // rtl::Date.
    if (TField *inclusao = DataSet->FindField(QStringLiteral("DTA_INCLUSAO")); inclusao && inclusao->IsNull())
        inclusao->SetAsDateTime(rtl::Date());
}

void TdmGeral::cdsMntAprovacaoBeforePost(TDataSet *DataSet)
{
    PreencheNulosDosParametros(DataSet, qobject_cast<TCustomClientDataSet *>(DataSet),
                               {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("APROVACAO")});
}

void TdmGeral::cdsRealizaChamadaAfterPost(TDataSet *DataSet)
{
    // The default after-post runs first, whatever the application's phone flag says.
    cdsPadraoAfterPost(DataSet);
    if (!Aplicacao->AtualizaTelefoneChamada())
        return;
    TField *ddd = DataSet->FieldByName(QStringLiteral("DDD_PESSOA"));
    TField *fone = DataSet->FieldByName(QStringLiteral("FONE_PESSOA"));
    // A null DDD is written as SQL null; otherwise it is written as a number.
    const QString valorDDD = ddd->IsNull() ? QStringLiteral("null") : QString::number(ddd->AsLargeInt());
    // A null phone becomes SQL null; otherwise the phone goes in as a quoted string.
    const QString valorFone = fone->IsNull() ? QStringLiteral("null") : rtl::QuotedStr(fone->AsString());
    const QString cliente = QString::number(DataSet->FieldByName(QStringLiteral("CLIENTE"))->AsLargeInt());
    // Only "F" updates FAT_PESSOA_FISICA; any other FISJUR value updates FAT_PESSOA_JURIDICA.
    const bool fisica = DataSet->FieldByName(QStringLiteral("FISJUR"))->AsString() == QLatin1String("F");
    const QString comando =
        fisica ? QStringLiteral("update FAT_PESSOA_FISICA set DDD_COMERCIAL = %1, TELEFONE_COMERCIAL = %2 where CLIENTE = %3")
               : QStringLiteral("update FAT_PESSOA_JURIDICA set DDD_LOCADOR = %1, TELEFONE_LOCADOR = %2 where CLIENTE = %3");
    // Example: FISJUR "F", DDD 11, phone 12345678 and client 10 give "update FAT_PESSOA_FISICA set
    // DDD_COMERCIAL = 11, TELEFONE_COMERCIAL = '12345678' where CLIENTE = 10".
    dmConexao->ExecutaDML(comando.arg(valorDDD, valorFone, cliente));
}

void TdmGeral::cdsBuscaClienteAfterOpen(TDataSet *DataSet)
{
    // Only a client dataset has the setting; it is set again on every open.
    if (auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet))
        cds->SetLogChanges(false);
}

void TdmGeral::cdsUsuarioConAfterOpen(TDataSet *DataSet)
{
    // Applied on each open, and only to those of the six user datasets that have a USUARIO field.
    if (TField *usuario = DataSet->FindField(QStringLiteral("USUARIO")))
        usuario->SetDisplayWidth(7);
}
