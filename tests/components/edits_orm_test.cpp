// Table objects and form binding: the marked field list, Abrir and Salvar
// over the four bound control kinds, the Brazilian conversions into
// properties that are not text, and the boxes for missing properties and
// values that do not convert.
#include "components/DatePicker.h"
#include "components/EditNumero.h"
#include "components/KovraEditORM.h"
#include "components/KovraORMBase.h"
#include "components/KovraTabelaORM.h"
#include "components/cxCurrencyCalcEdit.h"
#include "platform/rtl/Rtl.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QDate>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The class has seven properties, and six of them carry a CampoTabela mark. `movidos` counts calls
// to MoveToObj, and GuardaAnterior passes a record to SetOld so tests can check Old().
class TOficina : public TTabela
{
    Q_OBJECT
    Q_PROPERTY(QString NOME MEMBER NOME)
    Q_PROPERTY(QDate DATA MEMBER DATA)
    Q_PROPERTY(double QTD MEMBER QTD)
    Q_PROPERTY(QString VALOR MEMBER VALOR)
    Q_PROPERTY(double TOTAL MEMBER TOTAL)
    Q_PROPERTY(int VISITAS MEMBER VISITAS)
    Q_PROPERTY(QString OBSERVACAO MEMBER OBSERVACAO)
    Q_CLASSINFO("CampoTabela", "NOME")
    Q_CLASSINFO("CampoTabela", "DATA")
    Q_CLASSINFO("CampoTabela", "QTD")
    Q_CLASSINFO("CampoTabela", "VALOR")
    Q_CLASSINFO("CampoTabela", "TOTAL")
    Q_CLASSINFO("CampoTabela", "VISITAS")

public:
    QString NOME = QStringLiteral("Oficina");
    QDate DATA = QDate(2024, 3, 5);
    double QTD = 1234.5;
    QString VALOR = QStringLiteral("R$ 1234,56");
    double TOTAL = 1234.56;
    int VISITAS = 3;
    // OBSERVACAO is a readable property but has no CampoTabela mark, so Fields() leaves it out.
    QString OBSERVACAO; // not a table field
    int movidos = 0;

    void MoveToObj() override { ++movidos; }
    void GuardaAnterior(TTabela *anterior) { SetOld(anterior); }
};

class EditsORM : public ::testing::Test
{
protected:
    std::shared_ptr<ui::ScriptedDialogService> dialogos = std::make_shared<ui::ScriptedDialogService>();

private:
    // Declared after `dialogos` so it is built from an already filled pointer.
    ui::ScopedDialogService m_uso{dialogos};
};

// A form bound to `orm`: name, date, quantity ("#,##0.00"), the value as text
// and the total as a number (both with "R$").
struct FormOficina
{
    // `form` is declared first, so it exists before the children below take it as their parent. As
    // their Qt parent, it deletes them when it is destroyed.
    QWidget form;
    TKovraTabelaORM *orm = new TKovraTabelaORM(&form);
    TKovraEditORM *edtNome = new TKovraEditORM(&form);
    TDatePicker *dtpData = new TDatePicker(&form);
    TEditNumero *edtQtd = new TEditNumero(&form);
    TcxMoedaEdit *edtValor = new TcxMoedaEdit(&form);
    TcxMoedaEdit *edtTotal = new TcxMoedaEdit(&form);

    FormOficina()
    {
        Liga(edtNome, "NOME");
        Liga(dtpData, "DATA");
        // The quantity edit gets the "#,##0.00" mask, which is why QTD 1234.5 opens as "1.234,50".
        edtQtd->SetMascaraEdicao(QStringLiteral("#,##0.00"));
        Liga(edtQtd, "QTD");
        edtValor->SetSimboloMoeda(true);
        Liga(edtValor, "VALOR");
        edtTotal->SetSimboloMoeda(true);
        Liga(edtTotal, "TOTAL");
    }
    // Liga binds to `componente` when one is given and to the form's own `orm` otherwise. This
    // lets a test bind a control to another binding component.
    template <typename C>
    void Liga(C *c, const char *campo, TKovraTabelaORM *componente = nullptr)
    {
        c->SetTabelaORM(componente ? componente : orm);
        c->SetNomeCampo(QString::fromLatin1(campo));
    }
};

} // namespace

// Fields() follows the order of the marks and gives the same list on a second call. A new record
// reports operation "C" and has no previous record until SetOld.
TEST_F(EditsORM, TableObjectListsItsMarkedProperties)
{
    TOficina t;
    EXPECT_EQ(t.Fields(), QStringList({QStringLiteral("NOME"), QStringLiteral("DATA"), QStringLiteral("QTD"),
                                       QStringLiteral("VALOR"), QStringLiteral("TOTAL"), QStringLiteral("VISITAS")}));
    EXPECT_EQ(t.Fields(), t.Fields()); // rebuilt, not appended to
    EXPECT_EQ(t.OperacaoOrm(), QStringLiteral("C"));
    EXPECT_EQ(t.Old(), nullptr);
    TOficina anterior;
    t.GuardaAnterior(&anterior);
    EXPECT_EQ(t.Old(), &anterior);
    TTabela &base = t;
    // MoveToObj is virtual: calling it through a TTabela reference runs the override and
    // increments `movidos`.
    base.MoveToObj();
    EXPECT_EQ(t.movidos, 1);
}

// Abrir fills each bound control from the record. The date 2024-03-05 shows as "05/03/2024". VALOR
// is a text property, "R$ 1234,56", yet it opens as "R$ 1.234,56", the same as the double TOTAL.
TEST_F(EditsORM, AbrirShowsTheRecordInEveryBoundControl)
{
    FormOficina f;
    TOficina t;
    f.orm->Abrir(&f.form, &t);
    EXPECT_EQ(f.edtNome->text(), QStringLiteral("Oficina"));
    EXPECT_EQ(f.dtpData->Text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(f.dtpData->Date(), rtl::EncodeDate(2024, 3, 5));
    EXPECT_EQ(f.edtQtd->Text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(f.edtValor->text(), QStringLiteral("R$ 1.234,56"));
    EXPECT_EQ(f.edtTotal->text(), QStringLiteral("R$ 1.234,56"));
    EXPECT_DOUBLE_EQ(f.edtTotal->Value(), 1234.56);
    EXPECT_TRUE(dialogos->Calls().empty());

    // A record without a date empties the picker.
    t.DATA = QDate();
    // An invalid QDate empties the picker: its Date() is 0 and its text is empty.
    f.orm->Abrir(&f.form, &t);
    EXPECT_EQ(f.dtpData->Date(), 0);
    EXPECT_EQ(f.dtpData->Text(), QString());
}

// Salvar copies each control back and converts its text to the property's type. "2500,75" becomes
// the double 2500.75. The string property VALOR keeps the symbol and the comma but loses the
// thousands dots.
TEST_F(EditsORM, SalvarWritesTheControlsBackConvertingNonTextProperties)
{
    FormOficina f;
    TOficina t;
    f.orm->Abrir(&f.form, &t);
    f.edtNome->setText(QStringLiteral("Oficina Centro"));
    f.dtpData->SetDate(rtl::EncodeDate(2024, 4, 10));
    f.edtQtd->SetText(QStringLiteral("2500,75"));
    f.edtValor->SetValue(98765.43);
    f.edtTotal->SetValue(-1234.56);
    f.orm->Salvar(&f.form, &t);
    EXPECT_TRUE(dialogos->Calls().empty()) << dialogos->Messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(t.NOME, QStringLiteral("Oficina Centro"));
    EXPECT_EQ(t.DATA, QDate(2024, 4, 10));
    EXPECT_DOUBLE_EQ(t.QTD, 2500.75);
    // The text keeps the symbol and the "," and loses the "." separators.
    EXPECT_EQ(t.VALOR, QStringLiteral("R$ 98765,43"));
    EXPECT_DOUBLE_EQ(t.TOTAL, -1234.56);

    // Round trip: what was saved opens again as it was shown.
    FormOficina outra;
    outra.orm->Abrir(&outra.form, &t);
    EXPECT_EQ(outra.edtValor->text(), QStringLiteral("R$ 98.765,43"));
    EXPECT_EQ(outra.edtTotal->text(), QStringLiteral("R$ -1.234,56"));
    EXPECT_EQ(outra.edtQtd->Text(), QStringLiteral("2.500,75"));

    // Emptied controls: no date, zero.
    f.dtpData->Clear();
    // An empty picker saves an invalid QDate, and an empty numeric edit saves 0.
    f.edtQtd->SetText(QString());
    f.orm->Salvar(&f.form, &t);
    EXPECT_FALSE(t.DATA.isValid());
    EXPECT_DOUBLE_EQ(t.QTD, 0);
}

// A control bound to a property the record lacks shows its own error box. The test expects the
// boxes in the order INEXISTENTE, OUTRO, and Salvar shows both again. The other controls are still
// copied. "observacao" reaches OBSERVACAO, so binding needs no mark and ignores letter case.
TEST_F(EditsORM, EachControlOnAMissingPropertyGivesItsOwnBoxAndTheOthersAreCopied)
{
    FormOficina f;
    auto *a = new TKovraEditORM(&f.form);
    f.Liga(a, "INEXISTENTE");
    auto *b = new TEditNumero(&f.form);
    f.Liga(b, "OUTRO");
    auto *semMarca = new TKovraEditORM(&f.form);
    f.Liga(semMarca, "observacao"); // any property, whatever its case
    TOficina t;
    t.OBSERVACAO = QStringLiteral("revisar freios");

    f.orm->Abrir(&f.form, &t);
    EXPECT_EQ(dialogos->Messages(),
              QStringList({QStringLiteral("Campo INEXISTENTE da integração ORM inválido."),
                           QStringLiteral("Campo OUTRO da integração ORM inválido.")}));
    for (const auto &c : dialogos->Calls())
        EXPECT_EQ(c.type, ui::mtError);
    EXPECT_EQ(f.edtNome->text(), QStringLiteral("Oficina"));
    EXPECT_EQ(semMarca->text(), QStringLiteral("revisar freios"));

    dialogos->Clear();
    f.edtNome->setText(QStringLiteral("Nova"));
    f.orm->Salvar(&f.form, &t);
    EXPECT_EQ(dialogos->Messages().size(), 2);
    EXPECT_EQ(t.NOME, QStringLiteral("Nova"));
}

// Controls bound to another binding component, or to none, are left alone by Abrir and Salvar.
// That holds even for one naming a missing property, so no box appears.
TEST_F(EditsORM, ControlsOfAnotherBindingComponentAreLeftAlone)
{
    FormOficina f;
    auto *outroOrm = new TKovraTabelaORM(&f.form);
    auto *alheio = new TKovraEditORM(&f.form);
    f.Liga(alheio, "NOME", outroOrm);
    alheio->setText(QStringLiteral("não mexer"));
    auto *alheioMoeda = new TcxMoedaEdit(&f.form);
    f.Liga(alheioMoeda, "INEXISTENTE", outroOrm);
    auto *solto = new TKovraEditORM(&f.form); // bound to nothing
    solto->SetNomeCampo(QStringLiteral("NOME"));

    TOficina t;
    f.orm->Abrir(&f.form, &t);
    EXPECT_EQ(alheio->text(), QStringLiteral("não mexer"));
    EXPECT_EQ(solto->text(), QString());
    f.orm->Salvar(&f.form, &t);
    EXPECT_EQ(t.NOME, QStringLiteral("Oficina"));
    EXPECT_TRUE(dialogos->Calls().empty());
}

// Each text that does not convert shows a box naming the text and the field. The property keeps
// its old value: QTD stays 1234.5, VISITAS 3 and DATA 2024-03-05.
TEST_F(EditsORM, TextThatDoesNotConvertLeavesThePropertyAndSaysWhich)
{
    QWidget form;
    TKovraTabelaORM orm(&form);
    auto *qtd = new TKovraEditORM(&form);
    qtd->SetTabelaORM(&orm);
    qtd->SetNomeCampo(QStringLiteral("QTD"));
    auto *visitas = new TKovraEditORM(&form);
    visitas->SetTabelaORM(&orm);
    visitas->SetNomeCampo(QStringLiteral("VISITAS"));
    auto *data = new TKovraEditORM(&form);
    data->SetTabelaORM(&orm);
    data->SetNomeCampo(QStringLiteral("DATA"));
    qtd->setText(QStringLiteral("doze"));
    visitas->setText(QStringLiteral("2,5"));
    data->setText(QStringLiteral("31/02/2024"));

    TOficina t;
    orm.Salvar(&form, &t);
    EXPECT_EQ(dialogos->Messages(),
              QStringList({QStringLiteral("Valor [doze] inválido para o campo QTD da integração ORM."),
                           QStringLiteral("Valor [2,5] inválido para o campo VISITAS da integração ORM."),
                           QStringLiteral("Valor [31/02/2024] inválido para o campo DATA da integração ORM.")}));
    EXPECT_DOUBLE_EQ(t.QTD, 1234.5);
    EXPECT_EQ(t.VISITAS, 3);
    EXPECT_EQ(t.DATA, QDate(2024, 3, 5));
}

// TextoParaValor reads Brazilian text. "R$" is dropped, "." separates thousands and "," is the
// decimal point, so "1234.56" gives 123456. Empty text and a bare "R$" give 0. An Int accepts
// "3,0" but not "3,5", and 99999999999 overflows an Int but fits a LongLong. Dates are
// day/month/year, and 31/02 is refused. Bool text ignores letter case, and strings pass through
// unchanged.
TEST_F(EditsORM, BrazilianConversionsIntoPropertyTypes)
{
    const struct
    {
        const char *texto;
        QMetaType::Type tipo;
        bool ok;
        QVariant valor;
    } casos[] = {
        {"R$ 1234,56", QMetaType::Double, true, QVariant(1234.56)},
        {"1.234.567,5", QMetaType::Double, true, QVariant(1234567.5)},
        {"-0,01", QMetaType::Double, true, QVariant(-0.01)},
        {"1234.56", QMetaType::Double, true, QVariant(123456.0)}, // "." is a thousands separator
        {"", QMetaType::Double, true, QVariant(0.0)},
        {"R$", QMetaType::Double, true, QVariant(0.0)},
        {"12a", QMetaType::Double, false, QVariant()},
        {"1,2,3", QMetaType::Double, false, QVariant()},
        {"42", QMetaType::Int, true, QVariant(42)},
        {"1.000", QMetaType::Int, true, QVariant(1000)},
        {"3,0", QMetaType::Int, true, QVariant(3)},
        {"3,5", QMetaType::Int, false, QVariant()},
        {"99999999999", QMetaType::Int, false, QVariant()},
        {"99999999999", QMetaType::LongLong, true, QVariant(qlonglong(99999999999))},
        {"05/03/2024", QMetaType::QDate, true, QVariant(QDate(2024, 3, 5))},
        {"", QMetaType::QDate, true, QVariant(QDate())},
        {"31/02/2024", QMetaType::QDate, false, QVariant()},
        {"True", QMetaType::Bool, true, QVariant(true)},
        {"false", QMetaType::Bool, true, QVariant(false)},
        {"talvez", QMetaType::Bool, false, QVariant()},
        {" texto com espaços ", QMetaType::QString, true, QVariant(QStringLiteral(" texto com espaços "))},
    };
    for (const auto &c : casos) {
        QVariant valor;
        const bool ok = kovraorm::TextoParaValor(QString::fromUtf8(c.texto), QMetaType(c.tipo), valor);
        EXPECT_EQ(ok, c.ok) << c.texto << " as " << QMetaType(c.tipo).name();
        // The value and its type are compared only when both the expected and the actual result
        // succeeded, so a failed conversion reports just the mismatch in `ok`.
        if (ok && c.ok) {
            EXPECT_EQ(valor, c.valor) << c.texto;
            EXPECT_EQ(valor.typeId(), int(c.tipo)) << c.texto;
        }
    }
}

#include "edits_orm_test.moc"
