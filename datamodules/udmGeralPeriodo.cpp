// TdmGeral: reporting periods (their movements, the exported file of a
// closing, the recorded screen configuration with its change log) and the
// screen configuration applied to a form from a period or from a file.
// The recorded controls are those of framework/ControlesTela.h.
#include "datamodules/udmGeral.h"

#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/ControlesTela.h"
#include "framework/UAplicacao.h"
#include "framework/superobject.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ControlesVcl.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QSaveFile>
#include <QScreen>
#include <QStringConverter>

#include <memory>

namespace {

// kSep ends an entry's name and kFim ends its value. One entry reads "nome||valor;;", and a
// configuration text is these entries joined one after another.
const QString kSep = QStringLiteral("||");
const QString kFim = QStringLiteral(";;");

// ---- wait window ---------------------------------------------------------------

// The borderless 500 x 200 window shown while a period or a file is written;
// closed when it goes out of scope, whatever ended the work.
class TJanelaEspera
{
public:
    // Nothing is shown when exibe is false or the application object is not a QApplication, since
    // a widget needs one. m_janela then stays empty and the destructor returns at once.
    TJanelaEspera(bool exibe, const QString &texto, const QRect &rotulo, int tamanhoFonte)
    {
        if (!exibe || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        // The frame has no Qt parent and is owned only by m_janela. Resetting it in the destructor
        // deletes the frame and, through Qt's parent ownership, its label.
        m_janela = std::make_unique<QFrame>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_janela->setObjectName(QStringLiteral("frmAguarde"));
        m_janela->setFrameShape(QFrame::Box);
        m_janela->resize(500, 200);
        // Centres the frame by subtracting half its size, (250, 100), from the centre of the
        // available area. With an area of 1920 x 1040 whose centre is (960, 520), the top-left
        // corner lands at (710, 420).
        if (QScreen *tela = QGuiApplication::primaryScreen())
            m_janela->move(tela->availableGeometry().center() - QPoint(250, 100));
        auto *label = new QLabel(texto, m_janela.get());
        label->setObjectName(QStringLiteral("lblAguarde"));
        // The rectangle is the caller's, in the frame's own coordinates, so it must fit inside 500
        // x 200.
        label->setGeometry(rotulo);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        QFont fonte = label->font();
        fonte.setPointSize(tamanhoFonte);
        label->setFont(fonte);
        m_janela->show();
        // repaint paints at once instead of queuing, so the text shows even though the caller then
        // blocks the event loop with database work.
        m_janela->repaint();
    }

    ~TJanelaEspera()
    {
        if (!m_janela)
            return;
        m_janela.reset();
        // Gives the event loop a chance to repaint the area the closed window covered, because the
        // caller may go on working without returning to the loop.
        QCoreApplication::processEvents();
    }

private:
    std::unique_ptr<QFrame> m_janela;
};

// ---- configuration text ----------------------------------------------------------

// Start of the entry `nome` ("nome||") in `texto`, or -1. An entry starts the
// text or follows ";;", so that "Nome" is not found inside "edtNome||".
qsizetype PosicaoEntrada(const QString &texto, const QString &nome)
{
    // Example: with texto "edtNome||x;;Nome||y;;" and nome "Nome", the first "Nome||" is found at
    // 3 and is preceded by "dt". The search resumes at 4 and finds 13, which follows ";;", so 13
    // is returned.
    const QString alvo = nome + kSep;
    qsizetype p = texto.indexOf(alvo);
    while (p >= 0) {
        // A match not at the start and not right after ";;" lies inside a longer name, so the
        // search moves on one character past it.
        if (p == 0 || texto.mid(p - 2, 2) == kFim)
            return p;
        p = texto.indexOf(alvo, p + 1);
    }
    return -1;
}

// The value of the entry: from its "||" to the first ";;" after it.
bool ValorEntrada(const QString &texto, const QString &nome, QString &valor)
{
    const qsizetype p = PosicaoEntrada(texto, nome);
    valor.clear();
    if (p < 0)
        return false;
    // a is the index of the entry's "||" and b is the first ";;" from the entry's start. For
    // "Nome||y;;" at 0: a = 4, b = 7, valor = mid(6, 1) = "y". When no ";;" follows, b is -1, so
    // valor stays empty but the entry still counts as found.
    const qsizetype a = p + nome.size();
    const qsizetype b = texto.indexOf(kFim, p);
    if (b > a + 1)
        valor = texto.mid(a + 2, b - a - 2);
    return true;
}

QString Entrada(const QString &nome, const QString &valor)
{
    // Builds the text that PosicaoEntrada and ValorEntrada read back. The value is joined as
    // given, so a value holding ";;" is read back only up to that point.
    return nome + kSep + valor + kFim;
}

// ---- SQL -------------------------------------------------------------------------

QString Banco()
{
    // With no Aplicacao the name is empty; DataPSql receives it to format the date literals of
    // FiltroPeriodo.
    return Aplicacao ? Aplicacao->BancoDados() : QString();
}

// The period key, each column behind `alias` ("GP." or empty).
QString FiltroPeriodo(const QString &alias, int empresa, int revenda, int menu, rtl::TDateTime inicio,
                      rtl::TDateTime fim)
{
    // A period is identified by five columns. Example: alias "GP.", empresa 1, revenda 2, menu 3
    // gives "GP.EMPRESA = 1 and GP.REVENDA = 2 and GP.MENU = 3 and GP.DATA_INICIO = … and
    // GP.DATA_FIM = …", with the dates formatted by DataPSql.
    return alias + QStringLiteral("EMPRESA = ") + QString::number(empresa) + QStringLiteral(" and ") + alias
           + QStringLiteral("REVENDA = ") + QString::number(revenda) + QStringLiteral(" and ") + alias
           + QStringLiteral("MENU = ") + QString::number(menu) + QStringLiteral(" and ") + alias
           + QStringLiteral("DATA_INICIO = ") + DataPSql(Banco(), inicio) + QStringLiteral(" and ") + alias
           + QStringLiteral("DATA_FIM = ") + DataPSql(Banco(), fim);
}

// The latest "G" movement of a period not cancelled; 0 when none.
QString SQLUltimaGravacao(int empresa, int revenda, int menu, rtl::TDateTime inicio, rtl::TDateTime fim)
{
    // Cancelled periods are excluded. Ordering by movement ID descending lets the caller's First()
    // take the newest "G" movement.
    return QStringLiteral("select GPV.ID as ID_PERIODO_MOVIMENTACAO from GER_PERIODO GP, "
                          "GER_PERIODO_MOVIMENTACAO GPV where ")
           + FiltroPeriodo(QStringLiteral("GP."), empresa, revenda, menu, inicio, fim)
           + QStringLiteral(" and GP.STATUS <> 'C' and GP.ID = GPV.ID_PERIODO and GPV.STATUS = 'G' "
                            "order by GPV.ID desc");
}

// Runs a query; a failure raises with the connection module's message.
std::unique_ptr<TClientDataSet> Consulta(const QString &sql, const QString &tabela = {},
                                         const QString &chave = {})
{
    std::unique_ptr<TClientDataSet> cds;
    // Both a false return and a null dataset raise, so callers dereference the result without
    // checking. Callers that append or edit rows pass tabela and chave.
    if (!dmConexao->RetornaDataset(cds, sql, tabela, chave) || !cds)
        throw rtl::Exception(dmConexao->GetMensagemErro());
    return cds;
}

int UltimaGravacao(int empresa, int revenda, int menu, rtl::TDateTime inicio, rtl::TDateTime fim)
{
    const auto cds = Consulta(SQLUltimaGravacao(empresa, revenda, menu, inicio, fim));
    // 0 doubles as "no recorded configuration"; CarregaConfTelaPeriodo, CarregaConfTelaPeriodoExt
    // and GravaConfig return early on it.
    if (cds->IsEmpty())
        return 0;
    cds->First();
    return cds->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO"))->AsInteger();
}

std::unique_ptr<TClientDataSet> LinhasConfTela(int movimento)
{
    // Ordering by ID gives insertion order. GravaConfiguracao inserts the "C" rows of grids before
    // the single "T" row.
    return Consulta(QStringLiteral("select * from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO = ")
                    + QString::number(movimento) + QStringLiteral(" order by ID"));
}

// CONFIGURACAO of the row of that TIPO (and CAMPO for 'C'); false when none.
bool ConfiguracaoDe(TClientDataSet *cds, const QString &tipo, const QString &campo, QString &texto)
{
    // Each call rescans from the first row, so one dataset can be searched repeatedly. TIPO is
    // compared trimmed and CAMPO untrimmed, and CAMPO only matters for "C". The first matching row
    // wins.
    texto.clear();
    for (cds->First(); !cds->Eof(); cds->Next()) {
        if (cds->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed() != tipo)
            continue;
        if (tipo == QLatin1String("C") && cds->FieldByName(QStringLiteral("CAMPO"))->AsString() != campo)
            continue;
        texto = cds->FieldByName(QStringLiteral("CONFIGURACAO"))->AsString();
        return true;
    }
    return false;
}

QString JsonDoDataSet(TClientDataSet *cds)
{
    // Only a string JSON result gives text; any other kind of result is stored as an empty
    // configuration.
    const ISuperObject j = ToJson(*cds);
    return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString();
}

// ---- SalvaPeriodo ----------------------------------------------------------------

// One SalvaPeriodo: its rows, the previous configuration and the nested
// routines of the recording (GravaConfTela, GravaLogAlteracao,
// ComparaValorAnterior).
struct TGravacaoPeriodo
{
    // Lives for a single SalvaPeriodo. Executa sets idMovimento before any conftela or log row is
    // inserted, and GravaConfiguracao loads configAnterior before ComparaValorAnterior reads it.
    explicit TGravacaoPeriodo(TdmGeral *dono) : modulo(dono) {}

    TdmGeral *modulo;
    int idMovimento = 0;
    QString configAnterior;

    // Draws ID as the largest plus one and inserts the row that `preenche`
    // fills. Another workstation may take the drawn ID first: a key
    // violation draws again.
    int InsereLinha(const QString &tabela, const std::function<void(TClientDataSet *)> &preenche)
    {
        // "where 1 = 0" returns no rows but carries the table's columns, giving an empty editable
        // dataset keyed on ID to append to.
        auto cds = Consulta(QStringLiteral("select * from ") + tabela + QStringLiteral(" where 1 = 0"), tabela,
                            QStringLiteral("ID"));
        for (int tentativa = 0;; ++tentativa) {
            // Example: max(ID) = 41 gives 42. Text that is not a number, as for an empty table,
            // converts to 0, giving 1.
            const int id = dmConexao->ExecutaSQLString(QStringLiteral("select max(ID) FROM ") + tabela).toInt() + 1;
            // The hook, when set, sees the table and the drawn ID before the row is filled.
            if (modulo->GanchoNovoIDPeriodo)
                modulo->GanchoNovoIDPeriodo(tabela, id);
            cds->Append();
            cds->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            preenche(cds.get());
            cds->Post();
            // A change count of zero after Post is taken as the row having been accepted; a
            // pending change means it was refused.
            if (cds->ChangeCount() == 0)
                return id;
            // Drops the refused row so the next attempt again appends to an empty dataset.
            cds->CancelUpdates();
            // The refused row's reason stays with the provider: an ID that
            // now exists tells that another writer took it.
            const bool tomado = dmConexao->ExecutaSQLInteger(QStringLiteral("select count(*) from ") + tabela
                                                             + QStringLiteral(" where ID = ")
                                                             + QString::number(id))
                                > 0;
            // Retries only while the refusal is explained by a taken ID, and gives up on attempt
            // 21 (tentativa 0 to 20). trimmed() drops the trailing space when the provider message
            // is empty.
            if (!tomado || tentativa >= 20) {
                const QString mensagem = dmConexao->GetMensagemErro();
                throw rtl::Exception(QStringLiteral("Não foi possível gravar em %1. %2").arg(tabela, mensagem).trimmed());
            }
        }
    }

    void GravaConfTela(const QString &tipo, const QString &campo, const QString &configuracao)
    {
        // Capturing by reference is fine because InsereLinha calls the lambda before returning.
        InsereLinha(QStringLiteral("GER_PERIODO_MOV_CONFTELA"), [&](TClientDataSet *c) {
            c->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO"))->SetAsInteger(idMovimento);
            c->FieldByName(QStringLiteral("TIPO"))->SetAsString(tipo);
            c->FieldByName(QStringLiteral("CAMPO"))->SetAsString(campo);
            c->FieldByName(QStringLiteral("CONFIGURACAO"))->SetAsString(configuracao);
        });
    }

    // The columns hold 60 and 400 characters: a longer label or value (a
    // memo) is cut rather than failing the whole recording.
    void GravaLogAlteracao(const QString &tipo, const QString &campo, const QString &anterior,
                           const QString &atual)
    {
        InsereLinha(QStringLiteral("GER_PERIODO_MOV_LOG"), [&](TClientDataSet *c) {
            c->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO"))->SetAsInteger(idMovimento);
            c->FieldByName(QStringLiteral("TIPO"))->SetAsString(tipo);
            c->FieldByName(QStringLiteral("CAMPO"))->SetAsString(campo.left(60));
            c->FieldByName(QStringLiteral("VALOR_ANTERIOR"))->SetAsString(anterior.left(400));
            c->FieldByName(QStringLiteral("VALOR_ATUAL"))->SetAsString(atual.left(400));
        });
    }

    // Makes stored values readable for the log. Radio group and combo box values are indexes,
    // turned into the item text of the current control, or empty when not a number. Example: "2"
    // gives TextoItemControle(controle, 2). Check box values become "Marcado" only for "True",
    // otherwise "Desmarcado". Other classes pass through unchanged.
    static QString Legivel(const QObject *controle, const QString &classe, const QString &valor)
    {
        if (classe == QLatin1String("TRadioGroup") || classe == QLatin1String("TComboBox")) {
            bool ok = false;
            const int indice = valor.toInt(&ok);
            return ok ? TextoItemControle(controle, indice) : QString();
        }
        if (classe == QLatin1String("TCheckBox") || classe == QLatin1String("TCheckListBox"))
            return valor == QLatin1String("True") ? QStringLiteral("Marcado") : QStringLiteral("Desmarcado");
        return valor;
    }

    void ComparaValorAnterior(const QObject *controle, const QString &nome, const QString &rotulo,
                              const QString &valor, const QString &classe)
    {
        // A period without a previous "T" text, such as at its first recording, logs nothing.
        if (configAnterior.trimmed().isEmpty())
            return;
        QString anterior;
        // Only a name present in the previous text with a different value is logged, so controls
        // new to the form produce no log row.
        if (!ValorEntrada(configAnterior, nome, anterior) || anterior == valor)
            return;
        // The log shows the trimmed label, or the component name when the label is blank.
        const QString campo = rotulo.trimmed().isEmpty() ? nome : rotulo.trimmed();
        GravaLogAlteracao(QStringLiteral("A"), campo, Legivel(controle, classe, anterior),
                          Legivel(controle, classe, valor));
    }

    // Steps 6 to 8: the previous text, the new one with its log, the grids.
    void GravaConfiguracao(int idPeriodo, QObject *form)
    {
        // Stays 0 when the period has no earlier "T" row, which skips the final delete.
        int movAnterior = 0;
        {
            // Takes the newest "T" row across all movements of this period, ordered by movement ID
            // descending.
            const auto cds = Consulta(
                QStringLiteral("select GPMC.CONFIGURACAO, GPMC.ID, GPMC.ID_PERIODO_MOVIMENTACAO from "
                               "GER_PERIODO_MOVIMENTACAO GPM, GER_PERIODO_MOV_CONFTELA GPMC where GPM.ID_PERIODO = ")
                + QString::number(idPeriodo)
                + QStringLiteral(" and GPM.ID = GPMC.ID_PERIODO_MOVIMENTACAO and GPMC.TIPO = 'T' "
                                 "order by GPM.ID desc"));
            if (!cds->IsEmpty()) {
                cds->First();
                configAnterior = cds->FieldByName(QStringLiteral("CONFIGURACAO"))->AsString();
                movAnterior = cds->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO"))->AsInteger();
            }
        }
        QString texto;
        // Grids add one "C" row each with their dataset's JSON and no text entry. Other
        // non-control components are skipped. Each control adds its entry to the single text.
        for (const TComponenteTela &c : ComponentesTela(form)) {
            if (c.Tipo == TTipoComponenteTela::Grade) {
                if (c.DataSet)
                    GravaConfTela(QStringLiteral("C"), c.DataSet->objectName(), JsonDoDataSet(c.DataSet));
                continue;
            }
            if (c.Tipo != TTipoComponenteTela::Controle)
                continue;
            const QString ajuda = HelpKeyword(c.Objeto);
            if (c.EhClasse("TCheckListBox")) {
                auto *lista = qobject_cast<TCheckListBox *>(c.Objeto);
                // Check list items are logged as "<label> Item: <item text>", using the help
                // keyword or the component name.
                const QString rotulo = (ajuda.trimmed().isEmpty() ? c.Nome() : ajuda.trimmed());
                for (int i = 0; i < lista->Count(); ++i) {
                    // One entry per item, named by index. Example:
                    // "chkLista[0]||True;;chkLista[1]||False;;".
                    const QString nome = c.Nome() + QStringLiteral("[%1]").arg(i);
                    const QString valor = lista->Checked(i) ? QStringLiteral("True") : QStringLiteral("False");
                    texto += Entrada(nome, valor);
                    ComparaValorAnterior(c.Objeto, nome, rotulo + QStringLiteral(" Item: ") + lista->Item(i),
                                         valor, QStringLiteral("TCheckListBox"));
                }
                continue;
            }
            // Le turns the control's state into text, and Aplica in the restore functions turns it
            // back.
            const QString valor = c.Classe->Le(c.Objeto);
            texto += Entrada(c.Nome(), valor);
            const QString &classe = c.Classe->Classe;
            const bool legivel = classe == QLatin1String("TRadioGroup") || classe == QLatin1String("TComboBox")
                                 || classe == QLatin1String("TCheckBox");
            // Only these three classes get readable log values; others pass an empty class, so
            // Legivel logs the raw text.
            ComparaValorAnterior(c.Objeto, c.Nome(), ajuda, valor, legivel ? classe : QString());
        }
        GravaConfTela(QStringLiteral("T"), QString(), texto);
        // The previous movement's conftela rows, both "T" and "C", are deleted only after the new
        // ones are inserted. Inside SalvaPeriodo's transaction, a failure undoes both steps.
        if (movAnterior != 0
            && !dmConexao->ExecutaDML(QStringLiteral("delete from GER_PERIODO_MOV_CONFTELA where "
                                                     "ID_PERIODO_MOVIMENTACAO = ")
                                      + QString::number(movAnterior)))
            throw rtl::Exception(dmConexao->GetMensagemErro());
    }

    void Executa(int empresa, int revenda, int menu, rtl::TDateTime inicio, rtl::TDateTime fim,
                 const QString &status, QObject *form, const QString &arquivo)
    {
        // A "G" call stores "A" on the period, while the movement keeps "G" (see the movement
        // row). Example: "F" stays "F" on both.
        const QString situacao = status == QLatin1String("G") ? QStringLiteral("A") : status;
        // Loaded editable, with table and key, so the Edit and Post below update the stored row.
        auto periodo = Consulta(QStringLiteral("select * from GER_PERIODO where ")
                                    + FiltroPeriodo(QString(), empresa, revenda, menu, inicio, fim)
                                    + QStringLiteral(" and STATUS <> 'C'"),
                                QStringLiteral("GER_PERIODO"), QStringLiteral("ID"));
        int idPeriodo = 0;
        if (!periodo->IsEmpty()) {
            periodo->First();
            idPeriodo = periodo->FieldByName(QStringLiteral("ID"))->AsInteger();
            periodo->Edit();
            periodo->FieldByName(QStringLiteral("STATUS"))->SetAsString(situacao);
            periodo->Post();
            // A change still pending after Post means the update was refused.
            if (periodo->ChangeCount() != 0)
                throw rtl::Exception(dmConexao->GetMensagemErro());
        } else if (status == QLatin1String("A") || status == QLatin1String("C")) {
            return;
        } else {
            idPeriodo = InsereLinha(QStringLiteral("GER_PERIODO"), [&](TClientDataSet *c) {
                c->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(empresa);
                c->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(revenda);
                c->FieldByName(QStringLiteral("MENU"))->SetAsInteger(menu);
                c->FieldByName(QStringLiteral("DATA_INICIO"))->SetAsDateTime(inicio);
                c->FieldByName(QStringLiteral("DATA_FIM"))->SetAsDateTime(fim);
                c->FieldByName(QStringLiteral("STATUS"))->SetAsString(situacao);
                c->FieldByName(QStringLiteral("DATA_INCLUSAO"))->SetAsDateTime(rtl::Now());
            });
        }
        // Every accepted call adds exactly one movement, with the original status, the user (0
        // without Aplicacao) and the current time.
        idMovimento = InsereLinha(QStringLiteral("GER_PERIODO_MOVIMENTACAO"), [&](TClientDataSet *c) {
            c->FieldByName(QStringLiteral("ID_PERIODO"))->SetAsInteger(idPeriodo);
            c->FieldByName(QStringLiteral("STATUS"))->SetAsString(status);
            c->FieldByName(QStringLiteral("USUARIO"))->SetAsInteger(Aplicacao ? Aplicacao->Usuario() : 0);
            c->FieldByName(QStringLiteral("DATA_INCLUSAO"))->SetAsDateTime(rtl::Now());
        });
        // The file is stored only for "F" with a path naming an existing regular file; otherwise
        // this step is skipped without error.
        if (status == QLatin1String("F") && !arquivo.trimmed().isEmpty() && QFileInfo(arquivo).isFile()) {
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly))
                throw rtl::Exception(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].").arg(arquivo));
            const QByteArray bytes = f.readAll();
            InsereLinha(QStringLiteral("GER_PERIODO_MOV_ARQ"), [&](TClientDataSet *c) {
                c->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO"))->SetAsInteger(idMovimento);
                // Only the file name is stored; BaixaArquivoPeriodo writes it into the folder
                // chosen at download time.
                c->FieldByName(QStringLiteral("NOME_ARQUIVO"))->SetAsString(QFileInfo(arquivo).fileName());
                c->FieldByName(QStringLiteral("ARQUIVO"))->SetAsBytes(bytes);
            });
        }
        // Only "G" records the screen configuration; form is where ComponentesTela finds the
        // components.
        if (status == QLatin1String("G"))
            GravaConfiguracao(idPeriodo, form);
    }
};

// ---- restore ---------------------------------------------------------------------

// Sets a client dataset from its JSON rows; failures leave it as it was.
void CarregaDataSet(TClientDataSet *cds, const QString &json)
{
    // A null dataset is ignored. A std::exception from FromJson is only logged as a warning, so
    // one bad dataset does not stop the restore.
    if (!cds)
        return;
    try {
        FromJson(*cds, json);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Dados de %1 não restaurados: %2")
                                    .arg(cds->objectName(), MensagemExcecao(e));
    }
}

void RestauraControle(const TComponenteTela &c, const QString &texto)
{
    // Items without an entry keep their current check state.
    if (c.EhClasse("TCheckListBox")) {
        auto *lista = qobject_cast<TCheckListBox *>(c.Objeto);
        for (int i = 0; i < lista->Count(); ++i) {
            QString valor;
            if (ValorEntrada(texto, c.Nome() + QStringLiteral("[%1]").arg(i), valor))
                lista->SetChecked(i, valor == QLatin1String("True"));
        }
        return;
    }
    QString valor;
    const bool achou = ValorEntrada(texto, c.Nome(), valor);
    // The list box is cleared before checking whether an entry was found, so it ends empty when
    // the text has none.
    if (c.EhClasse("TListBox"))
        qobject_cast<QListWidget *>(c.Objeto)->clear();
    if (!achou)
        return;
    if (c.EhClasse("TComboBox") || c.EhClasse("TDatePicker")) {
        // An EConvertError from these two classes is swallowed. Any other exception reaches
        // CarregaConfTelaPeriodo, which adds the component name.
        try {
            c.Classe->Aplica(c.Objeto, valor);
        } catch (const rtl::EConvertError &) {
            // Kept as it was: the Part's restore ignores these two.
        }
        return;
    }
    c.Classe->Aplica(c.Objeto, valor);
}

// Applies the value of one file or period to a component (ConfiguraComponente).
void Configura(const TComponenteTela &c, const QString &valor, const QString &config)
{
    // Grids are not restored here. Datasets load their JSON only when valor is non-empty and a
    // dataset is attached. Controls go on below.
    switch (c.Tipo) {
    case TTipoComponenteTela::Grade:
        return;
    case TTipoComponenteTela::ClientDataSet:
    case TTipoComponenteTela::FonteDados:
        if (!valor.isEmpty() && c.DataSet)
            FromJson(*c.DataSet, valor);
        return;
    case TTipoComponenteTela::Controle:
        break;
    }
    // Unlike RestauraControle, every item is set, and an item with no entry is unchecked because v
    // stays empty.
    if (c.EhClasse("TCheckListBox")) {
        auto *lista = qobject_cast<TCheckListBox *>(c.Objeto);
        for (int i = 0; i < lista->Count(); ++i) {
            QString v;
            ValorEntrada(config, c.Nome() + QStringLiteral("[%1]").arg(i), v);
            lista->SetChecked(i, v == QLatin1String("True"));
        }
        return;
    }
    // An empty value selects index "0" on a radio group and leaves combo box, spin edit and date
    // picker untouched. Any other class receives the empty value through Aplica.
    if (c.EhClasse("TRadioGroup") && valor.isEmpty()) {
        c.Classe->Aplica(c.Objeto, QStringLiteral("0"));
        return;
    }
    if ((c.EhClasse("TComboBox") || c.EhClasse("TSpinEdit") || c.EhClasse("TDatePicker")) && valor.isEmpty())
        return;
    c.Classe->Aplica(c.Objeto, valor);
}

} // namespace

// ---- Period persistence ------------------------------------------------------------

void TdmGeral::SalvaPeriodo(int piEmpresa, int piRevenda, int piMenu, rtl::TDateTime pdDataInicio,
                            rtl::TDateTime pdDataFim, const QString &psStatus, QObject *PForm,
                            const QString &pArquivo, bool pExibeTela)
{
    // The window opens before the status check, so it appears briefly even for a status that is
    // then ignored. It closes on return or throw.
    const TJanelaEspera espera(pExibeTela, QStringLiteral("Aguarde, salvando os dados para exportação..."),
                               QRect(50, 80, 400, 100), 14);
    static const QStringList codigos{QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("C"),
                                     QStringLiteral("G")};
    // Any status other than F, A, C or G returns without touching the database.
    if (!codigos.contains(psStatus))
        return;
    // One transaction: a failure leaves no half movement and keeps the
    // previous configuration. A caller's transaction is joined, not closed.
    const bool propria = !dmConexao->EmTransacao();
    if (propria && !dmConexao->IniciaTransacao())
        throw rtl::Exception(dmConexao->GetMensagemErro());
    try {
        TGravacaoPeriodo gravacao{this};
        gravacao.Executa(piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim, psStatus, PForm, pArquivo);
        // The commit is inside the try, so a failed commit also reaches the rollback below.
        if (propria && !dmConexao->ComitaTransacao())
            throw rtl::Exception(dmConexao->GetMensagemErro());
    } catch (...) {
        // Only a transaction opened here is rolled back, and only if still open. The exception is
        // then rethrown unchanged.
        if (propria && dmConexao->EmTransacao())
            dmConexao->RollbackTransacao();
        throw;
    }
}

QString TdmGeral::BaixaArquivoPeriodo(int piEmpresa, int piRevenda, int piMenu, rtl::TDateTime pdDataInicio,
                                      rtl::TDateTime pdDataFim, const QString &pCaminhoArquivo)
{
    // An empty path returns at once, before any query.
    if (pCaminhoArquivo.trimmed().isEmpty())
        return QString();
    // Requires the period and the movement both to have status "F"; the newest such movement is
    // passed to the overload below.
    const auto cds = Consulta(QStringLiteral("select GPV.ID from GER_PERIODO GP, GER_PERIODO_MOVIMENTACAO GPV where ")
                              + FiltroPeriodo(QStringLiteral("GP."), piEmpresa, piRevenda, piMenu, pdDataInicio,
                                              pdDataFim)
                              + QStringLiteral(" and GP.STATUS = 'F' and GP.ID = GPV.ID_PERIODO and GPV.STATUS = 'F' "
                                               "order by GPV.ID desc"));
    if (cds->IsEmpty())
        return QString();
    cds->First();
    return BaixaArquivoPeriodo(double(cds->FieldByName(QStringLiteral("ID"))->AsInteger()), pCaminhoArquivo);
}

QString TdmGeral::BaixaArquivoPeriodo(double pdID_PERIODO_MOVIMENTACAO, const QString &pCaminhoArquivo)
{
    if (pCaminhoArquivo.trimmed().isEmpty())
        return QString();
    // Example: "C:\Export" becomes "C:/Export/", so the file name can be appended directly.
    QString pasta = pCaminhoArquivo.trimmed();
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    // A movement number is whole; anything else names no movement.
    const qint64 movimento = qint64(pdID_PERIODO_MOVIMENTACAO);
    // Example: 12.0 passes, while 12.5 truncates to 12, differs, and gives an empty result.
    if (double(movimento) != pdID_PERIODO_MOVIMENTACAO)
        return QString();
    const auto cds = Consulta(
        QStringLiteral("select ARQUIVO, NOME_ARQUIVO from GER_PERIODO_MOV_ARQ where ID_PERIODO_MOVIMENTACAO = ")
        + QString::number(movimento));
    if (cds->IsEmpty())
        return QString();
    cds->First();
    // Only the file-name part of the stored name: a name with a folder or
    // ".." cannot write outside the chosen folder.
    QString nome = cds->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString().trimmed();
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Example: "..\x\rel.txt" becomes "../x/rel.txt" and then "rel.txt". With no slash,
    // lastIndexOf is -1 and the whole name is kept.
    nome = nome.mid(nome.lastIndexOf(QLatin1Char('/')) + 1);
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        return QString();
    const QString caminho = pasta + nome;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly)
        || arquivo.write(cds->FieldByName(QStringLiteral("ARQUIVO"))->AsBytes()) < 0 || !arquivo.commit())
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(caminho));
    // The full path of the written file; an empty result means there was nothing to write.
    return caminho;
}

QString TdmGeral::BuscaSituacaoPeriodo(int piEmpresa, int piRevenda, int piMenu, rtl::TDateTime pdDataInicio,
                                       rtl::TDateTime pdDataFim)
{
    // Unlike the other queries, cancelled periods are included; the status comes from the newest
    // row with that key.
    const auto cds = Consulta(QStringLiteral("select GP.STATUS from GER_PERIODO GP where ")
                              + FiltroPeriodo(QStringLiteral("GP."), piEmpresa, piRevenda, piMenu, pdDataInicio,
                                              pdDataFim)
                              + QStringLiteral(" order by GP.ID desc"));
    if (cds->IsEmpty())
        return QString();
    cds->First();
    return cds->FieldByName(QStringLiteral("STATUS"))->AsString();
}

QString TdmGeral::CarregaConfTelaPeriodo(int piEmpresa, int piRevenda, int piMenu, rtl::TDateTime pdDataInicio,
                                         rtl::TDateTime pdDataFim, QObject *PForm)
{
    // Holds the name of the last component handled; stays empty when nothing was recorded.
    QString resultado;
    const int movimento = UltimaGravacao(piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim);
    if (movimento == 0)
        return resultado;
    const auto linhas = LinhasConfTela(movimento);
    QString texto;
    if (!ConfiguracaoDe(linhas.get(), QStringLiteral("T"), QString(), texto) || texto.isEmpty())
        return resultado;
    for (const TComponenteTela &c : ComponentesTela(PForm)) {
        if (c.Tipo == TTipoComponenteTela::Grade)
            continue;
        // Set before the restore so that the error message below can name the component that
        // failed.
        resultado = c.Nome();
        try {
            if (c.Tipo == TTipoComponenteTela::Controle) {
                RestauraControle(c, texto);
                continue;
            }
            QString json;
            // Non-control components with a dataset load the JSON of the "C" row named after them,
            // if such a row exists.
            if (c.DataSet && ConfiguracaoDe(linhas.get(), QStringLiteral("C"), c.Nome(), json))
                CarregaDataSet(c.DataSet, json);
        } catch (const std::exception &e) {
            // The caller learns which component could not take its value.
            throw rtl::Exception(QStringLiteral("Componente %1: %2").arg(resultado, MensagemExcecao(e)));
        }
    }
    return resultado;
}

QString TdmGeral::BloqueiaRelPecas(rtl::TDateTime PDataFim, const QString &PRevendaRel, const QString &PTipoRel)
{
    // Type "B" checks the month after PDataFim; other types check PDataFim's own month.
    const bool tipoB = PTipoRel == QLatin1String("B");
    const rtl::TDateTime referencia = tipoB ? rtl::IncMonth(PDataFim, 1) : PDataFim;
    QString revendas = PRevendaRel;
    revendas.remove(QLatin1Char(' '));
    // A list that is empty once spaces are removed blocks nothing, for every type including "A".
    if (revendas.isEmpty())
        return QString();
    const int empresa = Aplicacao ? Aplicacao->Empresa() : 0;
    // Dealers given without a company get the current one. Example: empresa 5 and "1, 3" give
    // "5.1,5.3".
    if (!revendas.contains(QLatin1Char('.'))) {
        QStringList pares;
        for (const QString &r : revendas.split(QLatin1Char(',')))
            pares << QString::number(empresa) + QLatin1Char('.') + r;
        revendas = pares.join(QLatin1Char(','));
    }
    const QString filtro = PTipoRel == QLatin1String("A")
                               ? QStringLiteral("EMPRESA = ") + QString::number(empresa)
                               : MontaFiltroEmpresaRevenda(revendas, QStringLiteral("EMPRESA"),
                                                           QStringLiteral("REVENDA"), 2);
    const auto cds = Consulta(
        QStringLiteral("select EMPRESA, REVENDA, DATA_ENCERRAMENTO from PEC_PARAMETRO where ") + filtro);
    const int anoRef = Ano(referencia), mesRef = Mes(referencia);
    QStringList bloqueadas;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const rtl::TDateTime data = cds->FieldByName(QStringLiteral("DATA_ENCERRAMENTO"))->AsDateTime();
        const int ano = Ano(data), mes = Mes(data);
        // Blocked when the closing's year and month come before the reference's. With a reference
        // in month 4 of a year, a closing in month 3 of that year, or any month of an earlier
        // year, blocks that company and dealer.
        if (ano < anoRef || (ano == anoRef && mes < mesRef))
            bloqueadas << cds->FieldByName(QStringLiteral("EMPRESA"))->AsString() + QLatin1Char('.')
                              + cds->FieldByName(QStringLiteral("REVENDA"))->AsString();
    }
    if (bloqueadas.isEmpty())
        return QString();
    QString texto = QStringLiteral("A classificação de itens referente ao período informado não foi realizada "
                                   "na(s) revenda(s) [%1]. Esse processo deve ser realizado em Peças > "
                                   "Gerenciamento do Estoque > Planejamento > Classificação por Freqüencia e "
                                   "Valor.")
                        .arg(bloqueadas.join(QLatin1Char(',')));
    // Type "B" also names the reference month as "month/year", for example "4/" followed by the
    // year.
    if (tipoB)
        texto += QStringLiteral(" É necessário a classificação do período ") + QString::number(mesRef)
                 + QLatin1Char('/') + QString::number(anoRef) + QLatin1Char('.');
    return texto;
}

// ---- Screen configuration persistence ----------------------------------------------

QString TdmGeral::LeValor(const QString &ComponentName, const QString &Config)
{
    QString valor;
    // Missing and empty entries both give an empty string.
    ValorEntrada(Config, ComponentName, valor);
    return valor;
}

void TdmGeral::ConfiguraComponente(QObject *Component, const QString &ValorComp, const QString &Config)
{
    try {
        TComponenteTela c;
        // Components that ComponenteTelaDe does not recognise are left alone. Errors are only
        // logged, so one bad value does not stop the rest of the form.
        if (ComponenteTelaDe(Component, c))
            Configura(c, ValorComp, Config);
    } catch (const std::exception &e) {
        // A value that does not fit its control is skipped.
        qWarning().noquote() << QStringLiteral("ConfiguraComponente %1: %2")
                                    .arg(Component ? Component->objectName() : QString(), MensagemExcecao(e));
    }
}

void TdmGeral::CarregaConfTelaPeriodoExt(int piEmpresa, int piRevenda, int piMenu, rtl::TDateTime pdDataIni,
                                         rtl::TDateTime pdDataFim, QObject *PForm)
{
    try {
        // Any error is logged as a warning and never reaches the caller.
        const int movimento = UltimaGravacao(piEmpresa, piRevenda, piMenu, pdDataIni, pdDataFim);
        if (movimento == 0)
            return;
        const auto linhas = LinhasConfTela(movimento);
        if (linhas->IsEmpty())
            return;
        QString texto;
        // Without a "T" row texto stays empty. Controls then get empty values, which Configura
        // handles per class, for example a radio group going to index 0.
        ConfiguracaoDe(linhas.get(), QStringLiteral("T"), QString(), texto);
        for (const TComponenteTela &c : ComponentesTela(PForm)) {
            // Datasets receive their "C" row's JSON both as value and as configuration; all other
            // components read their entry from the "T" text.
            if (c.Tipo == TTipoComponenteTela::ClientDataSet || c.Tipo == TTipoComponenteTela::FonteDados) {
                QString json;
                ConfiguracaoDe(linhas.get(), QStringLiteral("C"), c.Nome(), json);
                ConfiguraComponente(c.Objeto, json, json);
            } else {
                ConfiguraComponente(c.Objeto, LeValor(c.Nome(), texto), texto);
            }
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("CarregaConfTelaPeriodoExt: %1").arg(MensagemExcecao(e));
    }
}

namespace {

// Stands in for CR LF inside keys and values, so each entry takes one line of the file.
// CarregaConfig turns it back into CR LF in the Components text.
const QString kQuebra = QStringLiteral("$|#");

QString SemQuebras(QString texto)
{
    return texto.replace(QStringLiteral("\r\n"), kQuebra);
}

// The configuration file: "ANSI" (windows-1252), lines ended by CR LF.
void EscreveArquivoConfig(const QString &arquivo, const QString &form, TClientDataSet *linhas)
{
    // The "[form]" header is written first; LeArquivoConfig skips it. The "T" row, which has no
    // CAMPO, is written under the key "Components".
    QString conteudo = QLatin1Char('[') + form + QStringLiteral("]\r\n");
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const QString campo = linhas->FieldByName(QStringLiteral("CAMPO"))->AsString();
        const QString chave = campo.isEmpty() ? QStringLiteral("Components") : campo;
        conteudo += SemQuebras(chave) + QLatin1Char('=')
                    + SemQuebras(linhas->FieldByName(QStringLiteral("CONFIGURACAO"))->AsString())
                    + QStringLiteral("\r\n");
        // Keeps the wait window and the rest of the interface responsive while rows are written.
        QCoreApplication::processEvents();
    }
    // Falls back to Latin-1 when no windows-1252 encoder is available.
    QStringEncoder ansi(QStringConverter::Latin1);
    if (auto cp = QStringEncoder("windows-1252"); cp.isValid())
        ansi = std::move(cp);
    const QByteArray bytes = ansi.encode(conteudo);
    QSaveFile f(arquivo);
    // A short write counts as a failure. The target is replaced only on commit.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(arquivo));
}

// The lines of a configuration file by key (ignoring case), the first line
// left out. UTF-8, or windows-1252 when the bytes are not UTF-8.
QHash<QString, QString> LeArquivoConfig(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw rtl::Exception(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].").arg(arquivo));
    const QByteArray bytes = f.readAll();
    // Stateless decoding, then hasError: invalid UTF-8 falls back to windows-1252, or to Latin-1
    // when that decoder is missing. Files from EscreveArquivoConfig use windows-1252, and pure
    // ASCII text reads the same either way.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder cp("windows-1252");
        texto = cp.isValid() ? cp.decode(bytes) : QString::fromLatin1(bytes);
    }
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QHash<QString, QString> valores;
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    // Starts at 1 to skip the header. Lines without "=", or starting with it, are skipped. Keys
    // are lowercased, and for a repeated key the first line wins.
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const qsizetype igual = linhas.at(i).indexOf(QLatin1Char('='));
        if (igual <= 0)
            continue;
        const QString chave = linhas.at(i).left(igual).toLower();
        if (!valores.contains(chave))
            valores.insert(chave, linhas.at(i).mid(igual + 1));
    }
    return valores;
}

} // namespace

void TdmGeral::GravaConfig(const QString &Arquivo, int piEmpresa, int piRevenda, int piMenu,
                           rtl::TDateTime pdDataIni, rtl::TDateTime pdDataFim, QObject *PForm, bool pExibeTela,
                           bool pLimpaTabelas)
{
    const TJanelaEspera espera(pExibeTela, QStringLiteral("Aguarde, gerando o arquivo..."),
                               QRect(100, 80, 300, 100), 14);
    try {
        const int movimento = UltimaGravacao(piEmpresa, piRevenda, piMenu, pdDataIni, pdDataFim);
        if (movimento == 0)
            return;
        const auto linhas = LinhasConfTela(movimento);
        EscreveArquivoConfig(Arquivo, PForm ? PForm->objectName() : QString(), linhas.get());
        // After the file is written, all conftela rows of every movement of the period are
        // deleted. Errors here and above are shown to the user, not thrown.
        if (pLimpaTabelas
            && !dmConexao->ExecutaDML(
                QStringLiteral("delete from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO in "
                               "(select GPV.ID from GER_PERIODO GP, GER_PERIODO_MOVIMENTACAO GPV where ")
                + FiltroPeriodo(QStringLiteral("GP."), piEmpresa, piRevenda, piMenu, pdDataIni, pdDataFim)
                + QStringLiteral(" and GP.ID = GPV.ID_PERIODO)")))
            throw rtl::Exception(dmConexao->GetMensagemErro());
    } catch (const std::exception &e) {
        ui::ShowMessage(MensagemExcecao(e));
    }
}

void TdmGeral::CarregaConfig(const QString &Arquivo, QObject *PForm, bool pExibeTela)
{
    const TJanelaEspera espera(pExibeTela, QStringLiteral("Aguarde, carregando o arquivo..."),
                               QRect(80, 80, 340, 100), 16);
    try {
        const QHash<QString, QString> valores = LeArquivoConfig(Arquivo);
        // Only the Components text gets its CR LF back; a dataset's value is passed on as read.
        QString componentes = valores.value(QStringLiteral("components"));
        componentes.replace(kQuebra, QStringLiteral("\r\n"));
        for (const TComponenteTela &c : ComponentesTela(PForm)) {
            if (c.Tipo == TTipoComponenteTela::ClientDataSet || c.Tipo == TTipoComponenteTela::FonteDados)
                ConfiguraComponente(c.Objeto, valores.value(c.Nome().toLower()), componentes);
            else
                ConfiguraComponente(c.Objeto, LeValor(c.Nome(), componentes), componentes);
        }
    } catch (const std::exception &e) {
        // A file that cannot be read, or any error while applying it, is only logged as a warning.
        qWarning().noquote() << QStringLiteral("CarregaConfig %1: %2").arg(Arquivo, MensagemExcecao(e));
    }
}
