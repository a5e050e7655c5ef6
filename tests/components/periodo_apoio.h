/*
 * Builds the shared fixture for the period tests: TelaTeste makes a parentless form holding one
 * named control of each kind the configuration code handles, plus a two-record client dataset that
 * reaches a grid through a data source. Preenche gives every control a known value and Limpa
 * resets them, so a test can save, clear, restore and compare. Periodo extends GenInicio: SetUp
 * creates the modules and requires a working connection before any test body runs. It also offers
 * helpers that save a movement over the fixed inicio..fim range and count rows.
 */
#pragma once
// A screen holding one recorded control of each class, a client dataset
// shown in a data grid, and the general module started on a private
// database: the ground of the period and screen-configuration tests.
#include "components/ControlesTelaComponentes.h"
#include "components/DBGrids.h"
#include "components/DatePicker.h"
#include "components/EditSelRegistro.h"
#include "datamodules/gen_fixture.h"
#include "platform/rtl/Conversions.h"
#include "platform/ui/ControlesVcl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>

struct TelaTeste
{
    // Every control and dataset below is created with the form, or a child of it, as Qt parent, so
    // destroying the form frees them all; the raw pointers must not outlive it.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    QLineEdit *edtBairro = nullptr;
    QPlainTextEdit *mmoObs = nullptr;
    TRadioGroup *rgTipo = nullptr;
    TDBLookupComboBox *lcbCidade = nullptr;
    TJvDBLookupEdit *jleVendedor = nullptr;
    QComboBox *cbxUF = nullptr;
    QCheckBox *ckbAtivo = nullptr;
    QSpinBox *speIdade = nullptr;
    TCheckListBox *clbItens = nullptr;
    TDatePicker *dtpInicio = nullptr;
    QListWidget *lbxNomes = nullptr;
    TEditSelRegistro *esrCliente = nullptr;
    TClientDataSet *cdsItens = nullptr;
    TDataSource *dsItens = nullptr;
    TDBGrid *dbgItens = nullptr;

    // Creates a T under pai, or under the form when pai is null, and names it so its configuration
    // entry is keyed by object name (as in edtBairro||Centro). pai goes through qobject_cast, so a
    // parent that is not a widget yields a null parent and a top-level control.
    template <class T>
    T *Cria(const char *nome, QObject *pai = nullptr)
    {
        auto *c = new T(qobject_cast<QWidget *>(pai ? pai : form.get()));
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    }

    TelaTeste()
    {
        InstalaControlesTela();
        form->setObjectName(QStringLiteral("frmTeste"));
        edtBairro = Cria<QLineEdit>("edtBairro");
        // The keyword carries surrounding spaces; the second-save test expects the change log to
        // record this control's field as plain Bairro, so it is trimmed there.
        edtBairro->setProperty("HelpKeyword", QStringLiteral(" Bairro "));
        mmoObs = Cria<QPlainTextEdit>("mmoObs");
        rgTipo = Cria<TRadioGroup>("rgTipo");
        rgTipo->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")});
        lcbCidade = Cria<TDBLookupComboBox>("lcbCidade");
        lcbCidade->SetLista({QStringLiteral("10"), QStringLiteral("20")},
                            {QStringLiteral("Curitiba"), QStringLiteral("Londrina")});
        jleVendedor = Cria<TJvDBLookupEdit>("jleVendedor");
        cbxUF = Cria<QComboBox>("cbxUF");
        cbxUF->addItems({QStringLiteral("PR"), QStringLiteral("SC"), QStringLiteral("SP")});
        ckbAtivo = Cria<QCheckBox>("ckbAtivo");
        speIdade = Cria<QSpinBox>("speIdade");
        // Widened so 42 from Preenche and 7 from the configuration tests are both within range.
        speIdade->setRange(0, 200);
        // Inside a plain container: still one component of the form.
        auto *painel = Cria<QWidget>("pnlItens");
        clbItens = Cria<TCheckListBox>("clbItens", painel);
        clbItens->SetItems({QStringLiteral("Peças"), QStringLiteral("Serviços"), QStringLiteral("Veículos")});
        dtpInicio = Cria<TDatePicker>("dtpInicio");
        lbxNomes = Cria<QListWidget>("lbxNomes");
        // Built with its own constructor instead of Cria, then given the object name its entries
        // are read under.
        esrCliente = new TEditSelRegistro(form.get(), QStringLiteral("esrCliente"));
        esrCliente->setObjectName(QStringLiteral("esrCliente"));

        cdsItens = new TClientDataSet(form.get());
        cdsItens->setObjectName(QStringLiteral("cdsItens"));
        // The field definitions come before CreateDataSet, which builds the dataset from them so
        // AppendRecord can add the two rows the tests count.
        cdsItens->FieldDefs().Add(QStringLiteral("CODIGO"), ftInteger);
        cdsItens->FieldDefs().Add(QStringLiteral("NOME"), ftString, 40);
        cdsItens->CreateDataSet();
        cdsItens->AppendRecord({1, QStringLiteral("Filtro")});
        cdsItens->AppendRecord({2, QStringLiteral("Óleo")});
        dsItens = new TDataSource(form.get());
        dsItens->setObjectName(QStringLiteral("dsItens"));
        dsItens->SetDataSet(cdsItens);
        // The grid reaches the data only through dsItens; the restore test expects
        // CarregaConfTelaPeriodo to return that data source's name.
        dbgItens = Cria<TDBGrid>("dbgItens");
        dbgItens->SetDataSource(dsItens);
    }

    // Gives each control a value unlike its Limpa state. Items 0 and 2 of the check list are
    // checked and 1 is not, so the saved text holds both True and False items.
    void Preenche()
    {
        edtBairro->setText(QStringLiteral("Centro"));
        mmoObs->setPlainText(QStringLiteral("linha 1\nlinha 2"));
        rgTipo->SetItemIndex(1);
        lcbCidade->SetKeyValue(QStringLiteral("20"));
        jleVendedor->SetLookupValue(QStringLiteral("7"));
        cbxUF->setCurrentIndex(2);
        ckbAtivo->setChecked(true);
        speIdade->setValue(42);
        clbItens->SetChecked(0, true);
        clbItens->SetChecked(2, true);
        dtpInicio->SetDate(rtl::StrToDateTime(QStringLiteral("15/03/2024")));
        lbxNomes->addItems({QStringLiteral("Ana"), QStringLiteral("Beto")});
        esrCliente->SetText(QStringLiteral("123"));
    }

    // Every control back to an untouched state; the dataset emptied.
    void Limpa()
    {
        edtBairro->clear();
        mmoObs->clear();
        rgTipo->SetItemIndex(-1);
        lcbCidade->SetKeyValue(QVariant());
        jleVendedor->SetLookupValue(QString());
        // Index 0 rather than -1, so the combo still shows its first item.
        cbxUF->setCurrentIndex(0);
        ckbAtivo->setChecked(false);
        speIdade->setValue(0);
        for (int i = 0; i < clbItens->Count(); ++i)
            clbItens->SetChecked(i, false);
        dtpInicio->SetDate(0);
        lbxNomes->clear();
        esrCliente->SetText(QString());
        // The fields stay and only the rows go, so a restore must bring back both records to reach
        // a count of two.
        cdsItens->EmptyDataSet();
    }
};

// The start-up up to the general modules, as the main form runs it (the
// application's deferred quit recorded instead of run).
class Periodo : public GenInicio
{
protected:
    // ASSERT_TRUE stops the test at once when the general module has no working connection, since
    // every test goes through geral and the database.
    void SetUp() override
    {
        GenInicio::SetUp();
        CriaModulos();
        ASSERT_TRUE(geral->ConexaoOK());
    }

    // Parses day-first text, the same form the stored dates and expectations use.
    static rtl::TDateTime Data(const char *texto) { return rtl::StrToDateTime(QString::fromLatin1(texto)); }

    // Records one movement with the given status for menu 300 unless told otherwise; a different
    // menu lands in a different period, as the file and situation tests show. arquivo is the file
    // kept with a closing.
    void Salva(const char *status, QObject *form = nullptr, const QString &arquivo = {}, int menu = 300)
    {
        geral->SalvaPeriodo(5, 1, menu, inicio, fim, QString::fromLatin1(status), form, arquivo, false);
    }

    // The argument follows select count(*) from, so it is a table name, optionally with a where
    // clause.
    int Conta(const QString &sql) { return db.scalar(QStringLiteral("select count(*) from ") + sql).toInt(); }

    // Every save and lookup in the tests uses this one range; a lookup with another range or menu
    // finds a different period.
    rtl::TDateTime inicio = Data("01/03/2024");
    rtl::TDateTime fim = Data("31/03/2024");
};
