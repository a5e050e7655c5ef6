/*
 * Keeps a line edit in step with one field of a dataset. The dataset's signals reload the text,
 * typing puts the dataset into edit mode and writes the text into the field at each change, and
 * leaving the edit writes it a last time and reformats it with the mask. Two flags keep these
 * directions apart: m_gravando marks text coming from or going to the field, so the dataset's own
 * signals do not reload over the user's typing, and sem_eventos marks text the edit sets itself,
 * which Change ignores.
 */
#include "components/DBEditNumero.h"
#include "components/SlotProtegido.h"

#include "platform/rtl/Conversions.h"
#include "platform/ui/Dialogs.h"

#include <QFocusEvent>
#include <QKeyEvent>

TDBEditNumero::TDBEditNumero(QWidget *owner)
    : QLineEdit(owner)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, Protegido([this]() { Change(); }));
}

TDBEditNumero::~TDBEditNumero() = default;

void TDBEditNumero::SetDataSource(TDataSet *ds)
{
    // Connections to the previous dataset are dropped first, so only the current one can reload
    // the text.
    for (const auto &c : std::as_const(m_conexoes))
        disconnect(c);
    m_conexoes.clear();
    m_dataSet = ds;
    if (ds) {
        auto recarrega = [this]() {
            // Skipped while the field is being written, so the field's own change signals do not
            // overwrite the text being typed.
            if (!m_gravando)
                Carrega();
        };
        m_conexoes << connect(ds, &TDataSet::recordScrolled, this, Protegido(recarrega))
                   << connect(ds, &TDataSet::dataSetChanged, this, Protegido(recarrega))
                   << connect(ds, &TDataSet::recordChanged, this, Protegido(recarrega))
                   << connect(ds, &TDataSet::activeChanged, this, Protegido(recarrega))
                   << connect(ds, &TDataSet::stateChanged, this, Protegido([this](int estado) {
                          // Cancel or a new record brings the field's value back.
                          if (!m_gravando && (estado == dsBrowse || estado == dsInsert))
                              Carrega();
                      }));
    }
    Carrega();
}

void TDBEditNumero::SetDataField(const QString &f)
{
    m_dataField = f;
    Carrega();
}

TField *TDBEditNumero::Field() const
{
    return m_dataSet && m_dataSet->Active() && !m_dataField.isEmpty() ? m_dataSet->FindField(m_dataField) : nullptr;
}

bool TDBEditNumero::EmEdicao() const
{
    return m_dataSet && (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert);
}

void TDBEditNumero::DefineSemEventos(const QString &texto)
{
    // The previous flag is restored rather than cleared, so a nested call leaves an outer one
    // still in force.
    const bool antes = sem_eventos;
    sem_eventos = true;
    setText(texto);
    sem_eventos = antes;
}

void TDBEditNumero::Carrega()
{
    TField *f = Field();
    const QString texto = !f ? QString() : (hasFocus() ? f->Text() : f->DisplayText());
    // With the flag raised, Change treats this text as the dataset's value, and the text then
    // counts as unmodified.
    m_gravando = true;
    setText(texto);
    m_gravando = false;
    m_modificado = false;
}

void TDBEditNumero::GravaCampo(bool final)
{
    TField *f = Field();
    // Nothing is written outside edit or insert state, or when the user changed nothing since the
    // last load or final write.
    if (!f || !EmEdicao() || !m_modificado)
        return;
    m_gravando = true;
    try {
        f->SetText(text());
    } catch (...) {
        m_gravando = false;
        // While typing a partial number may not be readable yet.
        if (final)
            throw;
        return;
    }
    m_gravando = false;
    // Only the final write clears the flag, so a text written while typing is written again when
    // the focus leaves.
    if (final)
        m_modificado = false;
}

void TDBEditNumero::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    ui::ReportExceptions([this]() { DoEnter(); });
}

void TDBEditNumero::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    ui::ReportExceptions([this]() { DoExit(); });
}

void TDBEditNumero::keyPressEvent(QKeyEvent *e)
{
    bool tomada = false;
    ui::ReportExceptions([&]() { tomada = KeyDown(e->key(), e->modifiers()); });
    if (tomada) {
        // The key replaces the selected value.
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The platform's data-aware edit: an editing key puts the dataset into
    // edit mode.
    const bool editaTexto = !e->text().isEmpty() || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
    if (editaTexto && !isReadOnly() && m_dataSet && m_dataSet->Active() && m_dataSet->State() == dsBrowse &&
        Field()) {
        // When the switch to edit mode fails, the key is dropped, so no text is typed that the
        // field could not take.
        const bool ok = ui::ReportExceptions([this]() { m_dataSet->Edit(); });
        if (!ok)
            return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDBEditNumero::DoEnter()
{
    // The mask as it stands (0 = no limit).
    setMaxLength(m_mascara.isEmpty() ? 32767 : int(m_mascara.size()));
    val_entrada = text();
    limpar = false;
    // The length limit above uses the mask before it is normalized here; the checks in Change use
    // the normalized mask.
    m_mascara = editnumero::NormalizaMascara(m_mascara);
    if (TField *f = Field())
        DefineSemEventos(f->Text());
    if (!text().isEmpty()) {
        QString t = text();
        t.remove(QLatin1Char('.'));
        DefineSemEventos(t);
        ult_texto = text();
    }
}

void TDBEditNumero::Recusa()
{
    const bool antes = sem_eventos;
    sem_eventos = true;
    // Removes the character before the cursor, normally the one just typed, without running Change
    // again.
    backspace();
    sem_eventos = antes;
}

void TDBEditNumero::Change()
{
    if (sem_eventos || !m_dataSet)
        return;
    if (m_gravando) {
        // The dataset is showing its value: only the display format follows.
        if (!hasFocus())
            if (TField *f = Field(); f && dynamic_cast<TNumericField *>(f))
                f->SetDisplayFormat(m_mascara);
        return;
    }
    if (EmEdicao() && text().contains(QLatin1Char('.'))) {
        QString t = text();
        t.remove(QLatin1Char('.'));
        DefineSemEventos(t);
    }
    // Raised by KeyDown when the whole value is replaced: the first change in edit mode empties
    // the text once.
    if (limpar) {
        limpar = false;
        if (!text().isEmpty())
            DefineSemEventos(QString());
    }
    if (!hasFocus()) {
        if (TField *f = Field(); f && dynamic_cast<TNumericField *>(f))
            f->SetDisplayFormat(m_mascara);
        return;
    }
    // The platform's change: the field link takes the text.
    m_modificado = true;
    GravaCampo(false);
    emit OnChange();

    const QString t = text();
    QString permitidos = QStringLiteral("0123456789");
    // The comma, typed as the decimal separator, counts only when the mask has a decimal point.
    if (m_mascara.contains(QLatin1Char('.')))
        permitidos += QLatin1Char(',');
    // The search starts past the first character, so a leading minus passes. With the cursor at
    // the end, '12-' has digits, so the minus is taken back; '--' has none, so the text becomes
    // '-'.
    if (t.indexOf(QLatin1Char('-'), 1) > 0) {
        bool temPermitido = false;
        for (QChar c : t)
            temPermitido = temPermitido || permitidos.contains(c);
        if (temPermitido)
            Recusa();
        else
            DefineSemEventos(t.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString());
    } else if (!m_mascara.isEmpty()) {
        const auto lim = editnumero::LimitesMascara(m_mascara);
        const int virgula = t.indexOf(QLatin1Char(','));
        if (virgula < 0) {
            QString semPonto = m_mascara;
            semPonto.remove(QLatin1Char('.'));
            // A text longer than the mask's digits goes back to the last accepted text; one that
            // only passes the integer limit loses the character just typed.
            if (t.size() > semPonto.size())
                DefineSemEventos(ult_texto);
            else if (t.size() > lim.inteiros)
                Recusa();
        } else if (t.mid(virgula + 1, 20).size() > lim.decimais || virgula > lim.inteiros) {
            // With a limit of two decimals, '1,234' loses its last digit and becomes '1,23'.
            Recusa();
        }
    }
    ult_texto = text();
    GravaCampo(false);
}

bool TDBEditNumero::KeyDown(int key, Qt::KeyboardModifiers)
{
    // Ctrl twice in a row opens the calculator.
    if (key == Qt::Key_Control) {
        // Any other key in between resets the count, so only two Ctrl presses in a row open the
        // calculator.
        if (++m_ctrl >= 2) {
            m_ctrl = 0;
            AbreCalculadora();
        }
        return false;
    }
    m_ctrl = 0;
    // Only a browsed record whose whole text is selected gets the replace handling; any other key
    // goes the usual way.
    if (!m_dataSet || !m_dataSet->Active() || EmEdicao() || isReadOnly() || text().isEmpty() ||
        selectedText() != text())
        return false;
    if (key == Qt::Key_Backspace)
        key = Qt::Key_Delete;
    if (key == Qt::Key_Delete) {
        limpar = true;
        m_modificado = true;
        m_dataSet->Edit();
        return false;
    }
    const bool numero = (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Minus || key == Qt::Key_Comma ||
                        key == Qt::Key_Period;
    if (!numero)
        return false;
    // Start over from an empty text in edit mode; the key then goes in.
    limpar = true;
    // limpar holds only while Edit runs, so a change caused by the switch to edit mode comes out
    // empty; the text is then cleared, and true lets the key go into it.
    m_dataSet->Edit();
    limpar = false;
    DefineSemEventos(QString());
    m_modificado = true;
    return true;
}

void TDBEditNumero::AbreCalculadora()
{
    auto *calc = TEditNumero::CriaCalculadora(this);
    double atual = 0;
    // Dots are removed before reading; an unreadable text seeds the calculator with 0.
    rtl::TryStrToFloat(QString(text()).remove(QLatin1Char('.')), atual);
    calc->SetValor(atual);
    try {
        if (ui::ShowModal(*calc) == ui::mrOk) {
            if (m_dataSet && m_dataSet->Active() && !EmEdicao())
                m_dataSet->Edit();
            m_mascara = editnumero::NormalizaMascara(m_mascara);
            const QString maximo = editnumero::MaximoMascara(m_mascara);
            double vMax = 0;
            if (editnumero::TextoNumerico(maximo) && rtl::TryStrToFloat(maximo, vMax) && vMax >= calc->Valor()) {
                setText(rtl::FloatToStr(calc->Valor()));
                m_modificado = true;
                GravaCampo(false);
            } else {
                ui::MessageDlg(QStringLiteral("Número inválido!"), ui::mtError, ui::mbOK);
                DefineSemEventos(QString());
            }
        }
    } catch (...) {
        // Any exception inside leaves the text empty and is not passed on.
        DefineSemEventos(QString());
    }
    delete calc;
    m_ctrl = 0;
}

void TDBEditNumero::DoExit()
{
    if (EmEdicao() && text().contains(QLatin1Char('.'))) {
        QString t = text();
        t.remove(QLatin1Char('.'));
        DefineSemEventos(t);
    }
    GravaCampo(true);
    if (!m_mascara.isEmpty() && !text().isEmpty()) {
        QString t = text();
        t.remove(QLatin1Char('.'));
        // A text that is no number reaches the caller's exception handling.
        const double v = rtl::StrToFloat(t);
        QString formatado = rtl::FormatFloat(m_mascara, v);
        // The mask's output loses its dots too, so the text left behind has the form DoEnter and
        // Change work with.
        formatado.remove(QLatin1Char('.'));
        DefineSemEventos(formatado);
    }
}
