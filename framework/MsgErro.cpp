/*
 * Builds the rows of GER_LOG_ERRO and shows the error notice. Two routines assemble literal insert
 * statements from plain values, and every text passes through TextoDaColuna so it fits its
 * column's character set and size. InsereLogErro runs the general statement through dmConexao. The
 * notice form writes its own row through a client dataset in GravaLogErro, then fills its labels
 * and memo. MostraMsgErro creates the form on the stack, points frmMsgErro at it while it exists,
 * has it write the row and shows it modally.
 */
#include "framework/MsgErro.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsCadeias.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <iterator>

// MostraMsgErro sets this while its form exists; the destructor clears it only while it still
// points at the form being destroyed.
TfrmMsgErro *frmMsgErro = nullptr;

namespace {

// Column sizes of GER_LOG_ERRO (db/schema/ger.sql). Every text is cut to its
// column before the insert: a longer one fails the whole row ("string right
// truncation") and the error it reports would be lost.
const int TamanhoMaximoTexto = 4000;  // EMESSAGE, SQL
const int TamanhoFormulario = 60;
const int TamanhoMensagem = 400;
// KOVRA_DMS holds one character, so a longer KovraDMS argument keeps only its first.
const int TamanhoKovraDMS = 1;

// Shared head of both generated statements; the value lists below must follow this column order
// exactly.
const QString InsertLogErro = QStringLiteral(
    "insert into GER_LOG_ERRO (USUARIO,    DTA_ERRO,   FORMULARIO, EMESSAGE,   SQL,        "
    "MENSAGEM,   EMPRESA,    REVENDA,    KOVRA_DMS)   values (");

// True when windows-1252, the character set of the GER_LOG_ERRO columns (the
// database's), holds the character.
bool CabeEmWindows1252(char32_t c)
{
    // Beyond ASCII and U+00A0–U+00FF, only the code points listed here are accepted.
    static const char16_t especiais[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                         0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                         0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    // Example: 'A' (0x41) and 'é' (0xE9) pass here; a code point from 0x80 to 0x9F falls through
    // to the list and is rejected, since none of the listed values lies in that range.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    return std::find(std::begin(especiais), std::end(especiais), c) != std::end(especiais);
}

// The text as its column can hold it: every character windows-1252 lacks
// ("Ω", "中", an emoji, a lone surrogate) becomes "?", then the text is cut
// to the column. Either would fail the whole row ("Cannot transliterate
// character between character sets", "string right truncation") and the
// error it reports would be lost.
QString TextoDaColuna(const QString &texto, int tamanho)
{
    QString r;
    r.reserve(qMin(texto.size(), qsizetype(tamanho)));
    // The loop stops once the result reaches tamanho, so tamanho counts output characters: a
    // 5000-character message with tamanho 4000 keeps its first 4000, and a surrogate pair counts
    // as one.
    for (qsizetype i = 0; i < texto.size() && r.size() < tamanho; ++i) {
        const QChar c = texto[i];
        // A character outside the first plane is two UTF-16 units: one "?".
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
        r += CabeEmWindows1252(c.unicode()) ? c : QChar(u'?');
    }
    return r;
}

// A text value of the general insert: null when blank, else quoted as it is
// (as its column holds it).
QString TextoOuNulo(const QString &texto, int tamanho)
{
    // Blankness is judged on the trimmed text, but the written value keeps its blanks: "  " gives
    // null, while " x " gives ' x '. The null keyword is emitted unquoted.
    return rtl::Trim(texto).isEmpty() ? QStringLiteral("null") : rtl::QuotedStr(TextoDaColuna(texto, tamanho));
}

} // namespace

QString SQLLogErroExecucao(int Usuario, const QString &DataHoraLiteral,
                           const QString &MensagemExcecao, const QString &ComandoFalho,
                           const QString &Rotina, int Empresa, int Revenda)
{
    // Blank runs are collapsed before the cut, so the 4000-character limit applies to the
    // compacted statement.
    const QString comando = TextoDaColuna(RemoveEspacosDuplos(ComandoFalho, true), TamanhoMaximoTexto);
    // Unlike SQLInsereLogErro, no value here is ever null, even when blank or below 1.
    const QString valores[] = {
        QString::number(Usuario),
        DataHoraLiteral,
        rtl::QuotedStr(QStringLiteral("udmConexaoServer")),
        rtl::QuotedStr(TextoDaColuna(MensagemExcecao, TamanhoMaximoTexto)),
        rtl::QuotedStr(comando),
        rtl::QuotedStr(TextoDaColuna(QStringLiteral("Erro ao executar a rotina [%1]").arg(Rotina), TamanhoMensagem)),
        QString::number(Empresa),
        QString::number(Revenda),
    };
    QString sql = InsertLogErro;
    for (const QString &v : valores)
        sql += v + QStringLiteral(",  ");
    sql += QStringLiteral("'N' )");
    return sql;
}

QString SQLInsereLogErro(int Usuario, const QString &DataHoraLiteral, const QString &Formulario,
                         const QString &EMessage, const QString &SQL, const QString &Mensagem,
                         int Empresa, int Revenda, const QString &KovraDMS)
{
    // Example: Empresa 5 with Revenda 0 writes null to both columns, never one number and one
    // null.
    const bool semEmpresa = Empresa < 1 || Revenda < 1;
    const QStringList valores = {
        QString::number(Usuario),
        DataHoraLiteral,
        TextoOuNulo(Formulario, TamanhoFormulario),
        TextoOuNulo(EMessage, TamanhoMaximoTexto),
        TextoOuNulo(SQL, TamanhoMaximoTexto),
        TextoOuNulo(Mensagem, TamanhoMensagem),
        semEmpresa ? QStringLiteral("null") : QString::number(Empresa),
        semEmpresa ? QStringLiteral("null") : QString::number(Revenda),
        rtl::QuotedStr(TextoDaColuna(KovraDMS, TamanhoKovraDMS)),
    };
    // Values are joined by ", " here, unlike the ",  " of SQLLogErroExecucao.
    return InsertLogErro + valores.join(QStringLiteral(", ")) + QStringLiteral(" )");
}

bool InsereLogErro(int Usuario, const QString &Formulario, const QString &EMessage,
                   const QString &SQL, const QString &Mensagem, int Empresa, int Revenda,
                   const QString &KovraDMS)
{
    // Without the connection module or the application context, nothing is attempted and false is
    // answered.
    if (!dmConexao || !Aplicacao)
        return false;
    // The timestamp is the application's DataHora, turned by DataHoraPSql into a literal for the
    // configured database.
    const QString literal =
        DataHoraPSql(Aplicacao->BancoDados(), Aplicacao->DataHora(false, true));
    // Answers ExecutaDML's result unchanged.
    return dmConexao->ExecutaDML(SQLInsereLogErro(Usuario, literal, Formulario, EMessage, SQL,
                                                  Mensagem, Empresa, Revenda, KovraDMS),
                                 false);
}

// ---------------------------------------------------------------------------
// The form
// ---------------------------------------------------------------------------
TfrmMsgErro::TfrmMsgErro(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The window flags given to QDialog keep only the title, with no close or other border
    // buttons. Together with Escape being swallowed in keyPressEvent, this leaves btnOk as the
    // only way out.
    setObjectName(QStringLiteral("frmMsgErro"));
    setWindowTitle(QStringLiteral("Aviso de Erro"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The size is fixed because every child below is placed with absolute geometry and no layout.
    setFixedSize(456, 263);
    setModal(true);

    IconImage = new QLabel(this);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setGeometry(8, 8, 32, 32);
    IconImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));

    // Makes a bold label, 16 px high, at the given spot in the given stylesheet colour. The
    // captions are black; the value labels that GravaLogErro fills are red.
    auto rotulo = [this](const QString &nome, const QString &texto, int x, int y, int w,
                         const char *cor) {
        auto *l = new QLabel(texto, this);
        l->setObjectName(nome);
        l->setGeometry(x, y, w, 16);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(cor)));
        return l;
    };
    Label1 = rotulo(QStringLiteral("Label1"), QStringLiteral("Form:"), 52, 10, 40, "black");
    Label2 = rotulo(QStringLiteral("Label2"), QStringLiteral("Data:"), 52, 28, 40, "black");
    labFormulario = rotulo(QStringLiteral("labFormulario"), QString(), 94, 10, 350, "red");
    labDataErro = rotulo(QStringLiteral("labDataErro"), QString(), 94, 28, 350, "red");

    memoLog = new QPlainTextEdit(this);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    memoLog->setGeometry(8, 50, 440, 140);

    Panel1 = new QLabel(QStringLiteral("Consultar Configuração/Log de erros para maiores detalhes"),
                        this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setGeometry(8, 196, 440, 24);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(190, 228, 75, 25);
    btnOk->setDefault(true);
    btnOk->setFocus();
    // Closes with mrOk as the result; the form offers no reject path.
    connect(btnOk, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
}

TfrmMsgErro::~TfrmMsgErro()
{
    // Clears the global only when it refers to this instance, so destroying some other notice
    // leaves it intact.
    if (frmMsgErro == this)
        frmMsgErro = nullptr;
}

void TfrmMsgErro::keyPressEvent(QKeyEvent *event)
{
    // No border icons: Escape does not close the notice either.
    if (event->key() == Qt::Key_Escape) {
        // Accepting and returning keeps QDialog's own handler, which would reject on Escape, from
        // running.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmMsgErro::GravaLogErro(const QString &PForm, const QString &PMens, const QString &PSQL,
                               const QString &PEmesage, int PUsuario, int PEmpresa, int PRevenda,
                               rtl::TDateTime PDataHora)
{
    // FLogErro is a QPointer, so a dataset destroyed after SetLogErro reads as null here.
    TClientDataSet *cds = FLogErro;
    if (!cds)
        DatabaseError(QStringLiteral("Missing data source"), this);

    // The dataset is closed first so the new command text takes effect on Open.
    cds->Close();
    // Only rows with USUARIO -1 are fetched; the open serves to give Append the table's fields.
    cds->SetCommandText(QStringLiteral("select * from GER_LOG_ERRO where USUARIO = -1"));
    cds->Open();
    cds->Append();
    cds->FieldByName(QStringLiteral("USUARIO"))->SetAsInteger(PUsuario);
    cds->FieldByName(QStringLiteral("DTA_ERRO"))->SetAsDateTime(PDataHora);
    cds->FieldByName(QStringLiteral("FORMULARIO"))->SetAsString(TextoDaColuna(PForm, TamanhoFormulario));
    cds->FieldByName(QStringLiteral("MENSAGEM"))->SetAsString(TextoDaColuna(PMens, TamanhoMensagem));
    cds->FieldByName(QStringLiteral("SQL"))->SetAsString(TextoDaColuna(PSQL, TamanhoMaximoTexto));
    cds->FieldByName(QStringLiteral("EMESSAGE"))->SetAsString(TextoDaColuna(PEmesage, TamanhoMaximoTexto));
    // Unlike SQLInsereLogErro, EMPRESA and REVENDA are written as given, even below 1, and
    // KOVRA_DMS is always "N".
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(PEmpresa);
    cds->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(PRevenda);
    cds->FieldByName(QStringLiteral("KOVRA_DMS"))->SetAsString(QStringLiteral("N"));
    // The dataset's post handler applies the row at once; a refused row is
    // handled there (reconcile dialog, row left in edit) and the notice goes on.
    cds->Post();
    // After a refused post the dataset can still be in edit or insert state; cancelling drops the
    // pending row before the dataset is closed.
    if (cds->State() == dsEdit || cds->State() == dsInsert)
        cds->Cancel();
    cds->Close();

    // The form shows the texts uncut; only the stored row is truncated.
    labFormulario->setText(PForm);
    labDataErro->setText(rtl::DateTimeToStr(PDataHora));
    memoLog->setPlainText(PMens);
}

void MostraMsgErro(TClientDataSet *cdsLogErro, const QString &PForm, const QString &PMens,
                   const QString &PSQL, const QString &PEmesage, int PUsuario, int PEmpresa,
                   int PRevenda, rtl::TDateTime PDataHora)
{
    // The form is parented to the active window, if there is one. Being a stack object, it is
    // destroyed on return, and its destructor clears frmMsgErro.
    TfrmMsgErro form(qobject_cast<QWidget *>(QApplication::activeWindow()));
    frmMsgErro = &form;
    // Must come before GravaLogErro, which reads the dataset set here.
    form.SetLogErro(cdsLogErro);
    form.GravaLogErro(PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda, PDataHora);
    ui::ShowModal(form);
}
