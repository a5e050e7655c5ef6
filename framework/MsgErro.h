#pragma once
// Error notice "Aviso de Erro" and the rows of GER_LOG_ERRO.
//
// GER_LOG_ERRO gets one row per reported error (USUARIO, DTA_ERRO, FORMULARIO,
// EMESSAGE, SQL, MENSAGEM, EMPRESA, REVENDA, KOVRA_DMS = 'N'). It has three
// writers:
//   - TfrmMsgErro::GravaLogErro, when an error is shown to the user (the
//     general module creates the form, lets it write the row, shows it and
//     frees it: MostraMsgErro below does the same in one call);
//   - the failure path of the connection server module's execution
//     operations (SQLLogErroExecucao);
//   - the general insert routine from plain arguments (InsereLogErro).
// Every text value of the statements goes through rtl::QuotedStr.
#include "platform/data/DBClient.h"
#include "platform/rtl/DateTime.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

// Statement of the failure path of the connection server module:
//   USUARIO digits, DTA_ERRO the given date-time literal, FORMULARIO
//   'udmConexaoServer', EMESSAGE the message cut to 4000 characters, SQL the
//   failed statement with runs of blanks reduced to one and trimmed, cut to
//   4000 characters, MENSAGEM "Erro ao executar a rotina [<rotina>]",
//   EMPRESA and REVENDA digits, KOVRA_DMS 'N'.
QString SQLLogErroExecucao(int Usuario, const QString &DataHoraLiteral,
                           const QString &MensagemExcecao, const QString &ComandoFalho,
                           const QString &Rotina, int Empresa, int Revenda);

// Statement of the general insert routine: FORMULARIO, EMESSAGE, SQL and
// MENSAGEM are null when blank (otherwise written untrimmed); EMPRESA and
// REVENDA are both null when either is below 1; KOVRA_DMS is always quoted.
QString SQLInsereLogErro(int Usuario, const QString &DataHoraLiteral, const QString &Formulario,
                         const QString &EMessage, const QString &SQL, const QString &Mensagem,
                         int Empresa, int Revenda, const QString &KovraDMS);

// Writes a row from plain arguments through TdmConexao::ExecutaDML (no
// cloned connection), stamped with the session context's DataHora(False,
// True); answers the result of ExecutaDML. (TdmFuncoesGerais.InsereLogErro.)
bool InsereLogErro(int Usuario, const QString &Formulario, const QString &EMessage,
                   const QString &SQL, const QString &Mensagem, int Empresa, int Revenda,
                   const QString &KovraDMS);

// The notice form. The only way out is btnOk.
class TfrmMsgErro : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMsgErro(QWidget *parent = nullptr);
    ~TfrmMsgErro() override;

    // The client dataset the row is written through (dtsLogErro's dataset:
    // the general module's cdsLogErro, bound to a provider that accepts the
    // client's statement and applies a post at once).
    TClientDataSet *cdsLogErro() const { return FLogErro; }
    void SetLogErro(TClientDataSet *dataSet) { FLogErro = dataSet; }

    // Writes the row through the dataset and fills the form; the caller shows
    // it. An exception while opening the dataset reaches the caller.
    void GravaLogErro(const QString &PForm, const QString &PMens, const QString &PSQL,
                      const QString &PEmesage, int PUsuario, int PEmpresa, int PRevenda,
                      rtl::TDateTime PDataHora);

    // Components (objectName as named here).
    QLabel *IconImage = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *labFormulario = nullptr;
    QLabel *labDataErro = nullptr;
    QPlainTextEdit *memoLog = nullptr;
    QLabel *Panel1 = nullptr;
    QPushButton *btnOk = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<TClientDataSet> FLogErro;
};

// The form's unit variable while it is shown.
extern TfrmMsgErro *frmMsgErro;

// Creates the form, lets it write the row through `cdsLogErro`, shows it
// modally through the dialog service and frees it (what the general module's
// MensagemErro does).
void MostraMsgErro(TClientDataSet *cdsLogErro, const QString &PForm, const QString &PMens,
                   const QString &PSQL, const QString &PEmesage, int PUsuario, int PEmpresa,
                   int PRevenda, rtl::TDateTime PDataHora);
