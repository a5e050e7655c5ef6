#pragma once
// TfrmPrincipal: the program's only form. It builds the shared modules at
// start-up (FormCreate), takes the company, dealership, month and kind of
// check, runs the check statement (ComandosVerificacao) through the
// connection module and shows the rows in the configurable grid with its
// button bar.
//
// Controls carry the names of the original form as objectName; tests find
// them by that name. Every box goes through the dialog service and "now"
// through the run-time clock, so the form can be driven offscreen.
#include "components/cxDBGridBrevik.h"
#include "components/cxDBGridPanelBrevik.h"
#include "platform/data/DBClient.h"
#include "platform/ui/ControlesVcl.h"
#include "platform/ui/CursorEspera.h"

#include <QGroupBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TConsultaSegundoPlano;

// Data source: hands the dataset it carries to the views bound to it.
class TFonteDados : public QObject
{
    Q_OBJECT
public:
    explicit TFonteDados(QObject *parent = nullptr) : QObject(parent) {}
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);

signals:
    void DataSetChanged(TDataSet *dataSet);

private:
    QPointer<TDataSet> m_dataSet;
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// What start-up may be told from outside (the program passes nothing).
struct TOpcoesPrincipal
{
    // Owner of the modules built by FormCreate; the application when null.
    QObject *DonoModulos = nullptr;
    // Folder where meridan.ini is looked for; the program's folder when empty.
    QString DiretorioPrograma;
};

class TfrmPrincipal : public QWidget
{
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate.
    explicit TfrmPrincipal(QWidget *parent = nullptr, TOpcoesPrincipal opcoes = {});
    ~TfrmPrincipal() override;

    // ---- designed controls (objectName = member name) ----------------------
    QTabWidget *pgcGeral = nullptr;
    QWidget *tstSelecao = nullptr;
    QFrame *pnlGeral = nullptr;
    QLabel *lblEmpresa = nullptr;
    QLineEdit *edtEmpresa = nullptr;
    QLabel *lblRevenda = nullptr;
    QLineEdit *edtRevenda = nullptr;
    QLabel *lblMesAnterior = nullptr;
    QDateEdit *dtpMesAnterior = nullptr;
    QLabel *lblMesSeguinte = nullptr;
    QDateEdit *dtpMesSeguinte = nullptr;
    TRadioGroup *rgTipo = nullptr;
    QCheckBox *chkSalvarSQL = nullptr;
    QPushButton *btnExecutar = nullptr;
    QLabel *lblProcessando = nullptr;  // shown while a check runs
    QWidget *tstResultado = nullptr;
    TcxDBGridBrevik *cxdbgrdResultado = nullptr;
    TcxGridLevel *gdrlwResultado = nullptr;
    TcxGridDBTableView *gdrResultado = nullptr;
    QFrame *pnlRodape = nullptr;
    TcxDBGridPanelBrevik *cxdbgrdpnlbrevik1 = nullptr;
    TFonteDados *dtsConsulta = nullptr;

    // ---- handlers ----------------------------------------------------------
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormClose(QObject *Sender, TCloseAction &Action);
    void dtpMesAnteriorChange(QObject *Sender);
    void pgcGeralChange(QObject *Sender);
    void btnExecutarClick(QObject *Sender);

    // The result of the last check (null before the first one with rows or
    // after the form closed).
    TClientDataSet *ResultadoConsulta() const { return cdsPvConsulta.get(); }
    // The month pickers as moments (the checked month and the next one).
    TDateTime MesAnterior() const;
    TDateTime MesSeguinte() const;
    // A check's statement is running (its result not yet shown).
    bool VerificacaoEmAndamento() const;

signals:
    // A check's statement has ended and its result or its failure has been
    // shown (a click stopped before the statement, such as an empty company,
    // emits nothing).
    void VerificacaoConcluida();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CriaControles();
    void MontaColunasResultado();
    void ExecutaVerificacao();
    void ExecutaOcupado();
    void MostraOcupado(bool ocupado);
    void TerminaVerificacao();
    void MostraResultado(std::unique_ptr<TClientDataSet> resultado);
    void RecentraNaTela();
    void SetMesSeguinte();
    QString MensagemSemConexao() const;

    // The print header of a check (the button bar's DescEmpresa, DescRevenda
    // and TituloRelatorio), taken when it starts and given to the bar with
    // its result.
    struct TCabecalhoVerificacao
    {
        QString empresa;
        QString revenda;
        QString titulo;
    };
    TCabecalhoVerificacao CabecalhoVerificacao() const;

    TOpcoesPrincipal m_opcoes;
    std::unique_ptr<TClientDataSet> cdsPvConsulta;
    bool bPvCentralizado = false;
    // The check's statement on its worker; while it runs, a new check is
    // refused and the hourglass is up.
    TConsultaSegundoPlano *m_consulta = nullptr;
    std::optional<ui::TCursorEspera> m_espera;
    bool m_custoEmAndamento = false;
    TCabecalhoVerificacao m_cabecalho;
};

// The program's main form.
extern TfrmPrincipal *frmPrincipal;

// Frees what FormCreate built, last created first (the general modules, the
// connection module, then the session context), as the application frees
// the components it owns at exit. The program calls it after its event loop.
void LiberaModulos();
