// TfrmFindRegistro: the modal dialog in which the user picks one record, or
// ticks several, from a list the caller builds in memory. The record picker
// (EditSelRegistro.h) is its caller in this program.
//
// Order of use: create the form; set its caption, SelecaoMultipla and the other
// public state; CriaCamposGrid for every grid column and CriaCampos for every
// field; CriaDataSet (or CriaIndice); fill cdsConsRegistro; optionally
// SelecionaRegistros; ShowModal; read the current record (or the records whose
// "Sel" is true); FinalizaSelecao; free the form.
//
// It also rewrites lookup statements so that records flagged as inactive for
// consultation are left out (VerificaColunaInativo, FiltroInativo.h), when the
// current menu's screen is of type 'M'. Database errors of those queries reach
// the caller.
//
// This program has no remote server: "DATASNAP" changes nothing here and the
// queries always run through sdsBuscaInativo on the caller's connection.
#pragma once

#include "components/cxDBGridBrevik.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;
class QStatusBar;

class TfrmFindRegistro : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFindRegistro(QWidget *owner = nullptr);
    ~TfrmFindRegistro() override;

    // --- Controls and components
    QWidget *pnlConsulta;
    TcxDBGridBrevik *cxdbgrdcnpConsulta;
    TcxGridDBTableView *cxgrdbtblvwConsulta;
    TcxGridLevel *cxgrdlvlConsulta;
    TcxGridDBColumn *columnCheck;
    QWidget *pnlProcura;
    QPushButton *btnMarcaTodos;
    QPushButton *btnNenhum;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QStatusBar *barMsg;
    // The list shown (the grid's view is bound to it directly: there is no
    // separate data-source object in this program's data layer).
    TClientDataSet *cdsConsRegistro;
    // Screen-type and column queries; the caller sets its connection.
    TSQLDataSet *sdsBuscaInativo;
    // The remote path's dataset (provider "dspBuscaInativo"); not used here.
    TClientDataSet *cdsBuscaInativo;

    // --- Public state set by the caller
    bool SelecaoMultipla = false;
    // No "Sel" field even in a multiple selection.
    bool EscolhaSelecao = false;
    // Open ordered by the first field.
    bool VAbrirOrdenada = false;
    // "MOBILE" switches the inactive filter off.
    QString Tecnologia;
    // Database kind or driver name for the column probes; empty = the driver
    // of sdsBuscaInativo's connection.
    QString BancoDados;
    QStringList ListaCamposChave;
    QString SelecaoString;
    // Kept for the callers; nothing in the dialog reads them.
    QString LinhaSELECT;
    QString LinhaJOIN;
    QString LinhaORDEM;
    QString LinhaSELECT_Detalhe;
    QString CamposSelecionados;
    QString NomeCampoSelecionados;
    QString CamposChave;
    bool TemDetalhes = false;

    // --- Operations
    void CriaCamposGrid(const QString &TituloCampo, int Index);
    void CriaCampos(const QString &TNome, TFieldType TTipo, int TTamanho, const QString &TCampoSQL);
    void CriaDataSet();
    void CriaIndice(const QString &TIndice);
    // Ticks the records whose key fields (ListaCamposChave) read the keys of
    // the list: keys joined by ",", the parts of a key joined by "."; "-1"
    // stands for SelecaoString.
    void SelecionaRegistros(const QString &RegSelecionados);
    QString VerificaColunaInativo(const QString &pCommandText);
    bool VerificaTipoTelaManutencao();
    void FinalizaSelecao();

    // The fields of the primary index and the field;SQL-column entries.
    QString Indice() const { return vIndice; }
    const QStringList &CamposSQL() const { return LstCampos; }
    const QStringList &NomesColunas() const { return LstNomeCol; }

    // --- Handlers
    void FormCreate();
    void FormShow();
    void btnMarcaTodosClick();
    void btnNenhumClick();
    void cxgrdbtblvwConsultaColumn1PropertiesChange();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void MarcaTodos(bool marcado);
    // The driver name that stands for the kind when BancoDados is empty.
    QString BancoDaConexao() const;

    QString vIndice;
    QStringList LstCampos;
    QStringList LstCamposDetalhe;
    QStringList LstNomeCol;
};
