// TDatePicker: the date editor of the component set. A masked edit for
// "dd/mm/yyyy" with a button that drops down a month calendar (TDropDown,
// Calendario.h). The date is kept as a whole day (0 = no date); typed text
// becomes the date when the user presses Enter or leaves the picker, and a
// handler (OnDateConvertError) may repair a text that is not a date.
//
// Events are plain callbacks named as the desktop platform names them; the
// picker fills OnEnter and OnExit with its own behaviour at creation (the edit
// takes the focus; the typed text is taken over), and a form that assigns
// them replaces that behaviour.
//
// Used by the general client module's forms (Date, EditText) and bound to
// table objects through TabelaORM and NomeCampo (KovraTabelaORM.h).
#pragma once

#include "components/cxCores.h"
#include "platform/rtl/DateTime.h"

#include <QFont>
#include <QFrame>
#include <QString>
#include <functional>

class QLineEdit;
class QToolButton;
class TDropDown;
class TKovraTabelaORM;

class TDatePicker : public QFrame
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TKeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
    using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;
    using TMouseEvent = std::function<void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                           int X, int Y)>;
    using TDateConvertErrorEvent = std::function<void(QObject *Sender, const QString &DateString, TDateTime &Date,
                                                      bool &RaiseException)>;

    // The edit mask's text of an empty picker.
    static constexpr const char *kTextoVazio = "  /  /    ";

    explicit TDatePicker(QWidget *owner = nullptr);
    ~TDatePicker() override;

    QLineEdit *FEdit = nullptr;
    QToolButton *FButton = nullptr;
    // Created at the first drop-down.
    TDropDown *FCalendario = nullptr;

    // The date, a whole day; 0 = no date.
    TDateTime Date() const { return GetDate(); }
    TDateTime GetDate() const { return FDate; }
    // Keeps the whole day; shows it as "dd/mm/yyyy", or empties the edit for 0.
    void SetDate(TDateTime value);
    void Clear() { SetDate(0); }
    // "dd/mm/yyyy", or empty for no date.
    QString Text() const;
    // Empty clears the date; a date text becomes the date; the edit then
    // receives the value as given.
    void SetText(const QString &value);
    // The edit's raw text ("  /  /    " when empty).
    QString EditText() const { return GetEditText(); }
    QString GetEditText() const;
    void SetEditText(const QString &value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool DroppedDown() const { return FDroppedDown; }

    TKovraTabelaORM *TabelaORM() const { return m_tabelaORM; }
    void SetTabelaORM(TKovraTabelaORM *t) { m_tabelaORM = t; }
    QString NomeCampo() const { return m_nomeCampo; }
    void SetNomeCampo(const QString &n) { m_nomeCampo = n; }

    // The platform's focus, then the edit's when both are enabled.
    void SetFocus();
    // Fires OnChange.
    virtual void Change();
    // Takes the typed text over as the date (on Enter and on leaving). Raises
    // the conversion error when OnDateConvertError asks for it; the picker's
    // own event handlers show it in an error box.
    void ConverteTexto();
    // The calendar closed on Data.
    void FechaPopup(QObject *Sender, TDateTime Data);
    // The button's click: forwards OnClick and drops the calendar down or
    // takes it back.
    void ClicaBotao();

    TNotifyEvent OnChange;
    TDateConvertErrorEvent OnDateConvertError;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnClick;

    // Kept for the form descriptions; no behaviour.
    cx::TColor HeaderColor = 0x800000;
    cx::TColor CalendarColor = 0xFFFFFF;
    cx::TColor FooterColor = 0xC0C0C0;
    cx::TColor TodayColor = 0xFF;
    // A font of the platform carries its colour.
    struct TFonte
    {
        QFont Fonte;
        cx::TColor Cor = cx::clWindowText;
        bool operator==(const TFonte &) const = default;
    };
    // The picker's font in bold; in silver; plain; in bold blue. The writers
    // copy the font given.
    const TFonte &DayNameFont() const { return m_dayNameFont; }
    void SetDayNameFont(const TFonte &f) { m_dayNameFont = f; }
    const TFonte &GrayDateFont() const { return m_grayDateFont; }
    void SetGrayDateFont(const TFonte &f) { m_grayDateFont = f; }
    const TFonte &NormalDateFont() const { return m_normalDateFont; }
    void SetNormalDateFont(const TFonte &f) { m_normalDateFont = f; }
    const TFonte &SelectedDateFont() const { return m_selectedDateFont; }
    void SetSelectedDateFont(const TFonte &f) { m_selectedDateFont = f; }
    QString TodayCaption = QStringLiteral("\"Hoje: \"d \" de \" mmmm, yyy");
    bool Checked = false;
    bool AllowNoDate = false;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Resize();
    bool EventoEdit(QEvent *event);
    bool EventoBotao(QEvent *event);
    void Entrou();
    void Saiu(QFocusEvent *e);

    TDateTime FDate = 0;
    bool FDroppedDown = false;
    bool FEnabled = true;
    // The focus is in the picker (its edit).
    bool m_dentro = false;
    TKovraTabelaORM *m_tabelaORM = nullptr;
    QString m_nomeCampo;
    TFonte m_dayNameFont;
    TFonte m_grayDateFont;
    TFonte m_normalDateFont;
    TFonte m_selectedDateFont;
};
