// TcxDBGridPanelBrevik: the strip of glyph buttons that works on one bound
// TcxDBGridBrevik: layout maintenance, spreadsheet and HTML export, printing,
// save and restore of the default layout (with pop-up menus of the other saved
// layouts), collapse and expand of all groups, and the chart view. It also
// offers a menu of the grids of a container when it serves several grids.
//
// Export, print and row-by-row expand are done by the export routines
// (IExportacaoGrade), installed per bar or for the whole process; the bar
// calls them only after the user's right was granted (function 339 for the
// exports, 340 for printing, asked whatever the language). Without routines
// installed the component set's own (TExportacaoGrid, ExportacaoGrid.h) do
// the work; a bar whose routines were set to none says so and does nothing.
//
// The user's rights come from GER_FUNCAO_USUARIO over the grid's connection,
// unless a check of the session's own is installed (SetVerificaPermissao or
// DefineVerificaPermissaoPadrao).
#pragma once

#include "components/cxDBGridBrevik.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include <QMenu>
class QToolButton;
class TcxDBGridPanelBrevik;

enum gTipoExpansao { teGrupo, teMasterDetail, teTodos };
enum gTipoGrafico { gValor, gQuantidade, gPercentuais, gTodos };
enum gPSOrientacao { PSRetrato, PSPaisagem };

// The routines behind the spreadsheet, HTML, single-line, print and
// row-by-row group buttons. The bar has already checked the bound grid and the
// user's right when it calls them; they report their own failures.
class IExportacaoGrade
{
public:
    virtual ~IExportacaoGrade() = default;
    virtual void ExportaExcel(TcxDBGridPanelBrevik &barra) = 0;
    virtual void ExportaExcelLinhaUnica(TcxDBGridPanelBrevik &barra) = 0;
    virtual void ExportaHTML(TcxDBGridPanelBrevik &barra) = 0;
    virtual void Imprimir(TcxDBGridPanelBrevik &barra) = 0;
    // Expands (true) or collapses every row one by one, with progress on the
    // bar's message panel and cancel by a click on it.
    virtual void AgrupaExpandeLinhas(TcxDBGridPanelBrevik &barra, bool expandir) = 0;
};

// The component set's own routines (TExportacaoGrid, ExportacaoGrid.cpp), for
// bars given none of their own in a process without routines installed.
IExportacaoGrade *ExportacaoGradeEmbutida();

// The message panel of the bar: a click sets the bar's cancel flag.
class TPanelMensagemGrade : public QLabel
{
    Q_OBJECT
public:
    explicit TPanelMensagemGrade(QWidget *parent);
signals:
    void Clicado();

protected:
    void mousePressEvent(QMouseEvent *e) override;
};

class TcxDBGridPanelBrevik : public QWidget
{
    Q_OBJECT
public:
    explicit TcxDBGridPanelBrevik(QWidget *owner = nullptr, const QString &name = QString());
    ~TcxDBGridPanelBrevik() override;

    // --- Published properties
    TcxDBGridBrevik *cxDBGridBrevik() const { return m_grade; }
    void SetcxDBGridBrevik(TcxDBGridBrevik *grade);
    QWidget *ComponentePaiGrid() const { return m_componentePai; }
    void SetComponentePaiGrid(QWidget *c);
    int Idioma() const { return m_idioma; }
    void SetIdioma(int v) { m_idioma = v; }
    gTipoExpansao TipoAgrupaExpande = teGrupo;
    gTipoGrafico TipoGrafico = gTodos;
    TcxGridDBChartView *Grafico() const { return m_grafico; }
    void SetGrafico(TcxGridDBChartView *g) { m_grafico = g; }
    bool SetarGraficoPadrao = true;
    QString ArqExcelExporta;
    QString ArqHTMLExporta;
    QString NomeAbaExcel;
    bool ExpExcelRegistroUnico() const { return m_expExcelRegistroUnico; }
    void SetExpExcelRegistroUnico(bool v) { m_expExcelRegistroUnico = v; }
    bool FormatoNativo = true;
    QString TituloRelatorio;
    QString DescEmpresa;
    QString DescRevenda;
    QString NomeUsuario;
    QString TextoFootNotes;
    QString LogoTipo;
    gPSOrientacao RelOrientacao = PSRetrato;
    bool AjustarAPagina = false;
    bool EncolherAPagina = false;
    bool ImprimirUmGrupoPorPagina = false;
    bool ImprimirBandHeaders = true;
    bool ImprimirGroupFooters = true;
    bool ImprimirCaption = true;
    bool ImprimirHeaders = true;
    bool ImprimirFooters = true;
    bool ImprimirFilterBar = true;
    // Open the exported file afterwards.
    bool AbrirArquivoExportado = true;
    QMenu *PopUpImprimir() const { return m_popUpImprimir; }
    void SetPopUpImprimir(QMenu *m);
    bool HabilitarBotoesAgrupamentoAutomatico = true;
    bool EnableDefault() const;
    void SetEnableDefault(bool v);
    bool EnableExcel() const;
    void SetEnableExcel(bool v);
    bool EnableHTML() const;
    void SetEnableHTML(bool v);
    bool EnableImprimir() const;
    void SetEnableImprimir(bool v);
    bool EnableSalvarConf() const;
    void SetEnableSalvarConf(bool v);
    bool EnableRestaurarConf() const;
    void SetEnableRestaurarConf(bool v);
    bool EnableAgrupa() const;
    void SetEnableAgrupa(bool v);
    bool EnableDesagrupa() const;
    void SetEnableDesagrupa(bool v);
    bool EnableGrafico() const;
    void SetEnableGrafico(bool v);
    bool VisibleBtnGrafico() const { return m_visibleBtnGrafico; }
    void SetVisibleBtnGrafico(bool v);
    // Read back as: the group button is hidden.
    bool PanelSimples() const;
    void SetPanelSimples(bool v);
    QString Tecnologia;
    QObject *RemoteServer = nullptr;

    // --- Public operations
    void Imprimir();
    void AjustaOpcoesAgrupamento();

    // --- Hooks
    // Export routines of this bar (else the process-wide ones).
    // A bar never given routines, in a process without routines installed,
    // uses the component set's own (TExportacaoGrid); one set to none says so.
    void SetExportacao(std::shared_ptr<IExportacaoGrade> e)
    {
        m_exportacao = std::move(e);
        m_exportacaoAtribuida = true;
    }
    static void DefineExportacaoPadrao(std::shared_ptr<IExportacaoGrade> e);
    // Rights check (user, function number) of this bar, else the process-wide
    // one, else the bar's own query on GER_FUNCAO_USUARIO.
    using TVerificaPermissao = std::function<bool(int usuario, int funcao)>;
    void SetVerificaPermissao(TVerificaPermissao f) { m_verificaPermissao = std::move(f); }
    static void DefineVerificaPermissaoPadrao(TVerificaPermissao f);

    // --- State the export routines use
    TPanelMensagemGrade *PanelMensagem() const { return fPanelMsg; }
    bool Cancelado() const { return m_cancelado; }
    void SetCancelado(bool v) { m_cancelado = v; }
    // User right by function number (shows the grid box when none is bound).
    bool TemPermissao(int funcao);
    // The same, with the refusal message "Usuário não possui permissão (N)...".
    bool TemPermissaoMsg(int funcao);
    bool GradeAssociada();
    bool TemConexao() const;

    // Menus attached to the save and restore buttons (null when none).
    QMenu *MenuAbrir() const { return m_menuAbrirLigado ? m_menuAbrir : nullptr; }
    QMenu *MenuGravar() const { return m_menuGravarLigado ? m_menuGravar : nullptr; }
    QMenu *MenuGrades() const { return m_menuGrades; }
    QMenu *MenuExportacaoExcel() const { return m_menuExcel; }

    // Button handlers (the buttons' clicks).
    void AbreManutencao();
    void MostraGrafico();
    void ClickExcel();
    void ClickExcelLinhaUnica();
    void ClickHTML();
    void ClickImprimir();
    void ClickSalvarConf();
    void ClickRestaurarConf();
    void ClickAgrupa();
    void ClickDesagrupa();

    // Rebuilds the open and save menus (the maintenance form calls it too).
    void MontaMenuAbrir();
    void MontaMenuGravar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *CriaBotao(const QString &nome, void (TcxDBGridPanelBrevik::*clique)());
    void AjustaTextos();
    void AjustaGlifos();
    void AtualizaMenusConfiguracao();
    void MontaMenuGrades();
    void AplicaPanelSimples(bool v);
    QString Msg(const char *pt, const char *es) const;
    void Erro(const QString &texto);
    IExportacaoGrade *Exportacao() const;
    void Exporta(void (IExportacaoGrade::*rotina)(TcxDBGridPanelBrevik &));
    void AgrupaExpande(bool expandir);
    // The form name the saved layouts are kept under (set on the grid once).
    QString NomeFormPaiDaGrade();
    void MontaMenusConfiguracao(bool abrir, bool gravar);
    void PreencheMenuConfiguracao(QMenu *menu, bool abrir, const QList<std::pair<QString, QString>> &salvas);
    void LigaMenu(QToolButton *botao, QMenu *menu, bool ligar);

    QPointer<TcxDBGridBrevik> m_grade;
    QPointer<QWidget> m_componentePai;
    QPointer<TcxGridDBChartView> m_grafico;
    QPointer<QMenu> m_popUpImprimir;
    int m_idioma = 1;
    bool m_expExcelRegistroUnico = false;
    bool m_visibleBtnGrafico = true;
    bool m_panelSimples = false;

    TPanelMensagemGrade *fPanelMsg = nullptr;
    QLabel *fImgGrid = nullptr;
    QToolButton *fBtnDefault = nullptr;
    QToolButton *fBtnExcel = nullptr;
    QToolButton *fBtnHTML = nullptr;
    QToolButton *fBtnImprimir = nullptr;
    QToolButton *fBtnSalvarConf = nullptr;
    QToolButton *fBtnRestaurarConf = nullptr;
    QToolButton *fBtnAgrupa = nullptr;
    QToolButton *fBtnDesagrupa = nullptr;
    QToolButton *fBtnGrafico = nullptr;

    QMenu *m_menuAbrir = nullptr;
    QMenu *m_menuGravar = nullptr;
    QMenu *m_menuGrades = nullptr;
    QMenu *m_menuExcel = nullptr;
    bool m_menuAbrirLigado = false;
    bool m_menuGravarLigado = false;
    bool m_cancelado = false;
    bool m_textosFeitos = false;
    bool m_agrupamentoFeito = false;
    QString m_ultimaView;
    TSQLDataSet *m_sdsPermissao = nullptr;

    std::shared_ptr<IExportacaoGrade> m_exportacao;
    bool m_exportacaoAtribuida = false;
    TVerificaPermissao m_verificaPermissao;
};
