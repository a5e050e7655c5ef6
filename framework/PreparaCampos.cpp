/*
 * Creates fields at run time and attaches them to a dataset. PreparaCamposSds walks the fields of
 * a dataset opened on a statement and clones each through CopiaCampo into a new field of the same
 * class, handing it to AnexaCampo. The IncluiCampo routines build calculated, lookup or
 * nested-dataset fields and pass them through IncluiCalculado, which also ends in AnexaCampo. A
 * new field stays in a unique_ptr until AnexaCampo has checked its name, then passes to the
 * dataset. EncontrouCampo is a separate scan of a comma list.
 */
#include "framework/PreparaCampos.h"

#include "platform/ui/Dialogs.h"

#include <memory>

namespace {

// Gives the field its component name and hands it to the dataset, appended
// after the fields already there.
void AnexaCampo(TDataSet *MDataSet, std::unique_ptr<TField> campo)
{
    // The clash test is case-insensitive, so "cdsXvalor" collides with an existing "cdsXVALOR".
    const QString nome = MDataSet->Name() + campo->FieldName();
    for (TField *existente : MDataSet->Fields())
        if (existente->Name().compare(nome, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(QStringLiteral("A component named %1 already exists.").arg(nome));
    // The release happens only after the check: when the throw fires, the unique_ptr still owns
    // the field and deletes it.
    campo->SetName(nome);
    TField *f = campo.release();
    // From here the dataset holds the field; nothing in this function deletes it.
    f->SetDataSet(MDataSet);
}

template <typename T>
std::unique_ptr<TField> Novo()
{
    return std::make_unique<T>();
}

// A new field of the same class as the source, or null for a class not
// foreseen. Class names are compared exactly: subclasses are other classes.
std::unique_ptr<TField> CopiaCampo(const TField *origem)
{
    const QString classe = origem->ClassName();
    std::unique_ptr<TField> novo;
    if (classe == QLatin1String("TIntegerField"))
        novo = Novo<TIntegerField>();
    else if (classe == QLatin1String("TSmallintField"))
        novo = Novo<TSmallintField>();
    else if (classe == QLatin1String("TLargeintField"))
        novo = Novo<TLargeintField>();
    else if (classe == QLatin1String("TBCDField"))
        novo = Novo<TBCDField>();
    else if (classe == QLatin1String("TFMTBCDField"))
        novo = Novo<TFMTBCDField>();
    else if (classe == QLatin1String("TStringField"))
        novo = Novo<TStringField>();
    else if (classe == QLatin1String("TWideStringField"))
        novo = Novo<TWideStringField>();
    else if (classe == QLatin1String("TSQLTimeStampField"))
        novo = Novo<TSQLTimeStampField>();
    else if (classe == QLatin1String("TDateField"))
        novo = Novo<TDateField>();
    else if (classe == QLatin1String("TFloatField"))
        novo = Novo<TFloatField>();
    else if (classe == QLatin1String("TBlobField"))
        novo = Novo<TBlobField>();
    else if (classe == QLatin1String("TMemoField"))
        novo = Novo<TMemoField>();
    else
        return nullptr;

    novo->SetFieldName(origem->FieldName());
    // Matches both TBCDField and TFMTBCDField, which take size and precision.
    if (classe.endsWith(QLatin1String("BCDField"))) {
        novo->SetSize(origem->Size());
        novo->SetPrecision(origem->Precision());
    } else if (classe == QLatin1String("TIntegerField") || classe == QLatin1String("TSmallintField")
               || classe == QLatin1String("TLargeintField")) {
        novo->SetSize(origem->Size());
    } else if (classe.endsWith(QLatin1String("StringField"))) {
        // Reached for TStringField and TWideStringField alike; both are handled through
        // TStringField here.
        novo->SetSize(origem->Size());
        // A CHAR column stays a fixed-length text of the same class.
        static_cast<TStringField *>(novo.get())
            ->SetFixedChar(static_cast<const TStringField *>(origem)->FixedChar());
    } else if (classe == QLatin1String("TBlobField")) {
        // The blob sub-type is taken from the source's data type.
        static_cast<TBlobField *>(novo.get())->SetBlobType(origem->DataType());
    }
    // Always a data field, whatever the source's kind. TSQLTimeStampField, TDateField, TFloatField
    // and TMemoField get only the field name.
    novo->SetFieldKind(fkData);
    return novo;
}

void IncluiCalculado(TDataSet *MDataSet, std::unique_ptr<TField> campo, const QString &Nome,
                     const QString &Rotulo, TFieldKind tipo)
{
    // Also used for lookup and nested-dataset fields, which pass fkLookup and fkData as the kind.
    campo->SetFieldName(Nome);
    campo->SetDisplayLabel(Rotulo);
    campo->SetFieldKind(tipo);
    AnexaCampo(MDataSet, std::move(campo));
}

} // namespace

void PreparaCamposSds(TClientDataSet *cdsPreparaCampos, const QString &sPfComando,
                      TDataSet *MDataSet, bool pJaAberto)
{
    // With pJaAberto, the dataset's current fields are cloned as they stand and sPfComando is not
    // used.
    if (!pJaAberto) {
        cdsPreparaCampos->Close();
        cdsPreparaCampos->SetCommandText(sPfComando);
        cdsPreparaCampos->Open();
    }
    for (TField *origem : cdsPreparaCampos->Fields()) {
        std::unique_ptr<TField> novo = CopiaCampo(origem);
        // Stops at the first unforeseen class: fields already appended stay on MDataSet and the
        // rest are skipped.
        if (!novo) {
            ui::MessageDlg(QStringLiteral("Campo do tipo [%1] encontrado e não previsto!")
                               .arg(origem->ClassName()),
                           ui::mtError, ui::mbOK);
            return;
        }
        // A name clash throws out of here, which likewise leaves the earlier fields in place.
        AnexaCampo(MDataSet, std::move(novo));
    }
}

void IncluiCampoInteiroCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo)
{
    IncluiCalculado(MDataSet, std::make_unique<TIntegerField>(), Nome, Rotulo, fkCalculated);
}

void IncluiCampoLargeIntCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo)
{
    IncluiCalculado(MDataSet, std::make_unique<TLargeintField>(), Nome, Rotulo, fkCalculated);
}

void IncluiCampoDataCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo)
{
    IncluiCalculado(MDataSet, std::make_unique<TDateField>(), Nome, Rotulo, fkCalculated);
}

void IncluiCampoFloatCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Mascara,
                               const QString &Rotulo, int Precisao)
{
    auto campo = std::make_unique<TFloatField>();
    campo->SetPrecision(Precisao);
    campo->SetDisplayFormat(Mascara);
    IncluiCalculado(MDataSet, std::move(campo), Nome, Rotulo, fkCalculated);
}

void IncluiCampoStringCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo,
                                int Tamanho)
{
    auto campo = std::make_unique<TStringField>();
    campo->SetSize(Tamanho);
    IncluiCalculado(MDataSet, std::move(campo), Nome, Rotulo, fkCalculated);
}

void IncluiCampoStringLookUp(TDataSet *MDataSet, TDataSet *LkMDataSet, const QString &Nome,
                             const QString &Rotulo, const QString &CampoChave,
                             const QString &LkCampoChave, const QString &LkCampoResultado,
                             int Tamanho)
{
    auto campo = std::make_unique<TStringField>();
    campo->SetSize(Tamanho);
    // The lookup dataset and the three key and result names are stored as given; nothing here
    // checks that they exist.
    campo->SetLookupDataSet(LkMDataSet);
    campo->SetKeyFields(CampoChave);
    campo->SetLookupKeyFields(LkCampoChave);
    campo->SetLookupResultField(LkCampoResultado);
    IncluiCalculado(MDataSet, std::move(campo), Nome, Rotulo, fkLookup);
}

void IncluiCampoDataSet(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo)
{
    IncluiCalculado(MDataSet, std::make_unique<TDataSetField>(), Nome, Rotulo, fkData);
}

bool EncontrouCampo(const QString &lista, const QString &Campo)
{
    const QChar aspa = QLatin1Char('\'');
    QString elemento;
    const int n = lista.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = lista.at(i);
        const bool ultimo = i == n - 1;
        // The last character ends the final element as a comma would. It is appended unless it is
        // a quote, so "'20'" and "20" both yield 20.
        if (c == QLatin1Char(',') || ultimo) {
            if (ultimo && c != aspa)
                elemento += c;
            if (elemento == Campo)
                return true;
            elemento.clear();
            // The blank after the comma is skipped unread.
            if (c == QLatin1Char(','))
                ++i;
            continue;
        }
        // Quotes are dropped wherever they occur, not only at the ends of an element.
        if (c == aspa)
            continue;
        elemento += c;
    }
    // An empty list never matches, not even an empty Campo.
    return false;
}
