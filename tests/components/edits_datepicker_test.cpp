// Date picker: whole days, the texts it offers, typed text taken over on
// Enter or on leaving (with and without a repairing handler), OnChange, and
// the drop-down calendar with its closing rules.
#include "components/Calendario.h"
#include "components/DatePicker.h"
#include "platform/rtl/Rtl.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Day, month, year in that order, passed to EncodeDate as year, month, day.
TDateTime Dia(int d, int m, int a)
{
    return rtl::EncodeDate(a, m, d);
}

class EditsDatePicker : public ::testing::Test
{
protected:
    // Dialogs the picker shows go to this scripted service, which records them in Calls.
    std::shared_ptr<ui::ScriptedDialogService> dialogos = std::make_shared<ui::ScriptedDialogService>();
    // "Today" is 14/12/2026 10:20 for every test.
    rtl::ScopedClock relogio{std::make_shared<rtl::FixedClock>(Dia(14, 12, 2026) + 10.0 / 24 + 20.0 / 1440)};

private:
    // Installs dialogos for the test's lifetime; declared after dialogos, it is built after it and
    // destroyed before it.
    ui::ScopedDialogService m_uso{dialogos};
};

// sendEvent delivers the key at once to w, whatever has the focus; texto carries the character the
// edit inserts.
void Envia(QWidget *w, QEvent::Type tipo, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier,
           const QString &texto = QString())
{
    QKeyEvent e(tipo, tecla, mods, texto);
    QApplication::sendEvent(w, &e);
}

// Press then release, as typing does.
void TeclaData(QWidget *w, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &texto = QString())
{
    Envia(w, QEvent::KeyPress, tecla, mods, texto);
    Envia(w, QEvent::KeyRelease, tecla, mods, texto);
}

void Enter(TDatePicker &p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Return with "\r" as its text, sent straight to the inner edit FEdit.
    TeclaData(p.FEdit, Qt::Key_Return, mods, QStringLiteral("\r"));
}

// Digits typed into the masked edit from its start (the mask skips the "/").
void DigitaData(TDatePicker &p, const QString &digitos)
{
    // Clearing and putting the cursor at 0 makes each digit fill the next mask place; Key_0 plus
    // digitValue gives the key code because Qt's digit keys are consecutive, so '7' becomes Key_7.
    // Only digits are passed.
    p.FEdit->clear();
    p.FEdit->setCursorPosition(0);
    for (QChar c : digitos)
        TeclaData(p.FEdit, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
}

void Foco(QWidget *w, QEvent::Type tipo)
{
    // Focus events are sent without moving the real focus, so the picker's handlers run even with
    // no window shown.
    QFocusEvent e(tipo, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

void EntraData(TDatePicker &p) { Foco(p.FEdit, QEvent::FocusIn); }
void SaiData(TDatePicker &p) { Foco(p.FEdit, QEvent::FocusOut); }

void Mouse(QWidget *w, QEvent::Type tipo, const QPoint &pos)
{
    // Press and double click carry the left button as held; the release carries none.
    QMouseEvent e(tipo, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                  tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void CliqueDuplo(QWidget *w, const QPoint &pos)
{
    // Press, release, double click, release is the order Qt delivers for a real double click.
    Mouse(w, QEvent::MouseButtonPress, pos);
    Mouse(w, QEvent::MouseButtonRelease, pos);
    Mouse(w, QEvent::MouseButtonDblClick, pos);
    Mouse(w, QEvent::MouseButtonRelease, pos);
}

} // namespace

TEST_F(EditsDatePicker, KeepsWholeDaysAndOffersItsTexts)
{
    TDatePicker p;
    // The fixed clock says 14/12/2026 10:20; Date() keeps only the day.
    EXPECT_EQ(p.Date(), Dia(14, 12, 2026)); // today, without the time
    EXPECT_EQ(p.size(), QSize(120, 21));
    EXPECT_EQ(p.FButton->width(), 18);
    EXPECT_FALSE(p.FButton->icon().isNull()); // glyph "DATEPICKER"
    EXPECT_TRUE(p.DayNameFont().Fonte.bold());
    EXPECT_EQ(p.GrayDateFont().Cor, cx::clSilver);
    EXPECT_FALSE(p.NormalDateFont().Fonte.bold());
    EXPECT_TRUE(p.SelectedDateFont().Fonte.bold());
    EXPECT_EQ(p.SelectedDateFont().Cor, cx::clBlue);

    // Each written value is cut to its whole day: 5/3/2024 15:30 reads back as 5/3/2024, and
    // 29/2/2024 plus 0.999 of a day stays on 29/2 rather than rounding to 1/3; 0.75 has whole day
    // 0, which means no date and an empty Text.
    const struct
    {
        TDateTime escrito;
        TDateTime lido;
        const char *texto;
    } casos[] = {
        {Dia(5, 3, 2024) + 15.5 / 24, Dia(5, 3, 2024), "05/03/2024"},
        {Dia(29, 2, 2024) + 0.999, Dia(29, 2, 2024), "29/02/2024"},
        {Dia(1, 1, 1900), Dia(1, 1, 1900), "01/01/1900"},
        {0.75, 0, ""},
        {0, 0, ""},
    };
    for (const auto &c : casos) {
        p.SetDate(c.escrito);
        EXPECT_EQ(p.GetDate(), c.lido) << c.texto;
        EXPECT_EQ(p.Text(), QString::fromLatin1(c.texto));
        // With no date the edit shows kTextoVazio; otherwise the same text as Text().
        EXPECT_EQ(p.GetEditText(), c.lido == 0 ? QString::fromLatin1(TDatePicker::kTextoVazio) : p.Text());
    }
    p.SetDate(Dia(5, 3, 2024));
    // Clear gives date 0 and the edit shows the empty mask, with blanks where the digits go.
    p.Clear();
    EXPECT_EQ(p.Date(), 0);
    EXPECT_EQ(p.EditText(), QStringLiteral("  /  /    "));
}

TEST_F(EditsDatePicker, TextWriterTakesDatesAndEmptiesAndGivesTheEditTheText)
{
    TDatePicker p;
    p.SetText(QStringLiteral("10/04/2024"));
    EXPECT_EQ(p.Date(), Dia(10, 4, 2024));
    EXPECT_EQ(p.EditText(), QStringLiteral("10/04/2024"));
    p.SetText(QString());
    EXPECT_EQ(p.Date(), 0);
    EXPECT_EQ(p.Text(), QString());
    p.SetDate(Dia(10, 4, 2024));
    // 31/02/2024 is no date: SetText keeps the held date and only shows the text.
    p.SetText(QStringLiteral("31/02/2024")); // no date: the date stays, the edit shows the text
    EXPECT_EQ(p.Date(), Dia(10, 4, 2024));
    EXPECT_EQ(p.EditText(), QStringLiteral("31/02/2024"));
    // SetEditText changes the shown text but not the date.
    p.SetEditText(QStringLiteral("01/01/2000"));
    EXPECT_EQ(p.EditText(), QStringLiteral("01/01/2000"));
    EXPECT_EQ(p.Date(), Dia(10, 4, 2024)); // only Enter or leaving takes it over
}

TEST_F(EditsDatePicker, TypedTextIsTakenOverOnEnterAndOnLeaving)
{
    // What the handler does: nothing set, repair to 29/2/2024, set the date to 0, or ask for the
    // error message.
    enum Handler { Nenhum, Repara, ParaZero, Levanta };
    const struct
    {
        const char *caso;
        const char *digitos;
        Handler handler;
        bool saindo;
        TDateTime data;
        const char *editText;
        bool caixa;
    } casos[] = {
        {"a date", "10042024", Nenhum, false, Dia(10, 4, 2024), "10/04/2024", false},
        {"a date, leaving", "10042024", Nenhum, true, Dia(10, 4, 2024), "10/04/2024", false},
        {"31/02 without a handler", "31022024", Nenhum, false, Dia(5, 3, 2024), "05/03/2024", false},
        {"31/02 without a handler, leaving", "31022024", Nenhum, true, Dia(5, 3, 2024), "05/03/2024", false},
        {"half typed", "1004", Nenhum, false, Dia(5, 3, 2024), "05/03/2024", false},
        {"repaired by the handler", "31022024", Repara, false, Dia(29, 2, 2024), "29/02/2024", false},
        {"handler gives no date", "31022024", ParaZero, false, 0, "  /  /    ", false},
        {"handler asks to raise", "31022024", Levanta, false, 0, "  /  /    ", true},
        {"handler asks to raise, leaving", "31022024", Levanta, true, 0, "  /  /    ", true},
        {"emptied", "", Nenhum, true, 0, "  /  /    ", false},
        {"emptied, Enter", "", Levanta, false, 0, "  /  /    ", false},
    };
    for (const auto &c : casos) {
        TDatePicker p;
        p.SetDate(Dia(5, 3, 2024));
        QString recebido;
        // Starts at -1, which no case passes in, so the check below shows the handler was given
        // the held date.
        TDateTime dataRecebida = -1;
        if (c.handler != Nenhum) {
            // p, recebido and dataRecebida are captured by reference and the handler kind by
            // value; the handler gets the typed text, the held date to change, and levanta, which
            // must come in false.
            p.OnDateConvertError = [&, h = c.handler](QObject *sender, const QString &texto, TDateTime &data,
                                                      bool &levanta) {
                EXPECT_EQ(sender, &p);
                EXPECT_FALSE(levanta);
                recebido = texto;
                dataRecebida = data;
                if (h == Repara)
                    data = Dia(29, 2, 2024);
                else if (h == ParaZero)
                    data = 0;
                else
                    levanta = true;
            };
        }
        // Without a handler an invalid or half-typed text puts the held 5/3/2024 back in the edit;
        // a handler setting levanta leaves date 0 and one message box; an emptied edit gives date
        // 0 without calling the handler, so the Levanta case with no digits shows no box.
        EntraData(p);
        DigitaData(p, QString::fromLatin1(c.digitos));
        if (c.saindo)
            SaiData(p);
        else
            Enter(p);
        EXPECT_EQ(p.Date(), c.data) << c.caso;
        EXPECT_EQ(p.EditText(), QString::fromLatin1(c.editText)) << c.caso;
        // Only full eight-digit entries reach the handler here, with the typed 31/02/2024 and the
        // held 5/3/2024.
        if (c.handler != Nenhum && QString::fromLatin1(c.digitos).size() == 8) {
            EXPECT_EQ(recebido, QStringLiteral("31/02/2024")) << c.caso;
            EXPECT_EQ(dataRecebida, Dia(5, 3, 2024)) << c.caso;
        }
        if (c.caixa) {
            ASSERT_EQ(dialogos->Calls().size(), 1u) << c.caso;
            EXPECT_TRUE(dialogos->Calls()[0].text.contains(QStringLiteral("'31/02/2024' não é uma data válida")))
                << dialogos->Calls()[0].text.toStdString();
        } else {
            EXPECT_TRUE(dialogos->Calls().empty()) << c.caso;
        }
        // The service is shared by the cases, so its calls are cleared before the next one.
        dialogos->Clear();
    }
}

// Shift, Ctrl or Alt on Return, and Tab, leave the held date; no focus-out is sent here.
TEST_F(EditsDatePicker, EnterWithAModifierOrAnotherKeyTakesNothingOver)
{
    for (Qt::KeyboardModifiers mods : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        TDatePicker p;
        p.SetDate(Dia(5, 3, 2024));
        DigitaData(p, QStringLiteral("10042024"));
        Enter(p, mods);
        EXPECT_EQ(p.Date(), Dia(5, 3, 2024)) << int(mods);
        TeclaData(p.FEdit, Qt::Key_Tab);
        EXPECT_EQ(p.Date(), Dia(5, 3, 2024));
    }
}

TEST_F(EditsDatePicker, OnChangeFiresForEveryTextChangeAndAfterEnterOrLeaving)
{
    TDatePicker p;
    p.SetDate(Dia(5, 3, 2024));
    int mudancas = 0;
    p.OnChange = [&](QObject *sender) {
        EXPECT_EQ(sender, &p);
        ++mudancas;
    };
    // Setting the edit text fires OnChange once.
    p.SetEditText(QStringLiteral("10/04/2024"));
    EXPECT_EQ(mudancas, 1);
    Enter(p); // the text is already the date: only the closing Change
    EXPECT_EQ(mudancas, 2);
    EntraData(p);
    // Leaving fires OnChange again even though the text did not change.
    SaiData(p);
    EXPECT_EQ(mudancas, 3);
    p.FEdit->setCursorPosition(0);
    // Typing 2 over the first digit turns "10" into "20" in place, one change; Enter then takes
    // over 20/04/2024 and fires once more.
    TeclaData(p.FEdit, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    EXPECT_EQ(mudancas, 4);
    EXPECT_EQ(p.EditText(), QStringLiteral("20/04/2024"));
    Enter(p);
    EXPECT_EQ(mudancas, 5);
    EXPECT_EQ(p.Date(), Dia(20, 4, 2024));
}

TEST_F(EditsDatePicker, FormEventsReplaceThePickersOwnAndKeysAreForwarded)
{
    TDatePicker p;
    p.SetDate(Dia(5, 3, 2024));
    int entradas = 0, saidas = 0;
    QList<int> teclas;
    // With OnEnter and OnExit set the picker's own enter and exit handling does not run: leaving
    // does not take the typed text over, so the date stays 5/3/2024.
    p.OnEnter = [&](QObject *) { ++entradas; };
    p.OnExit = [&](QObject *) { ++saidas; };
    p.OnKeyDown = [&](QObject *sender, int &tecla, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, &p);
        // Forwarded after the text was taken over.
        if (tecla == Qt::Key_Return) {
            EXPECT_EQ(p.Date(), Dia(10, 4, 2024));
        }
        teclas << tecla;
    };
    EntraData(p);
    DigitaData(p, QStringLiteral("10042024"));
    SaiData(p); // the form's OnExit replaces the take-over
    EXPECT_EQ(entradas, 1);
    EXPECT_EQ(saidas, 1);
    EXPECT_EQ(p.Date(), Dia(5, 3, 2024));
    // Enter still takes the text over, then forwards Return to OnKeyDown, which sees the new date.
    Enter(p);
    EXPECT_EQ(p.Date(), Dia(10, 4, 2024));
    ASSERT_FALSE(teclas.isEmpty());
    EXPECT_EQ(teclas.last(), int(Qt::Key_Return));
}

TEST_F(EditsDatePicker, DoubleClickInTheEditGivesTodayAndEnabledReachesTheChildren)
{
    TDatePicker p;
    p.SetDate(Dia(5, 3, 2024));
    // A double click in the edit sets the fixed clock's today, 14/12/2026.
    CliqueDuplo(p.FEdit, QPoint(5, 5));
    EXPECT_EQ(p.Date(), Dia(14, 12, 2026));

    // SetEnabled passes on to the edit and to the button.
    p.SetEnabled(false);
    EXPECT_FALSE(p.Enabled());
    EXPECT_FALSE(p.FEdit->isEnabled());
    EXPECT_FALSE(p.FButton->isEnabled());
    p.SetEnabled(true);
    EXPECT_TRUE(p.FEdit->isEnabled());
    EXPECT_TRUE(p.FButton->isEnabled());
}

TEST_F(EditsDatePicker, CalendarDropsDownBelowAndClosesOnADayNotOnTheTitle)
{
    QWidget form;
    form.resize(300, 200);
    auto *p = new TDatePicker(&form);
    p->move(20, 30);
    p->SetDate(Dia(5, 3, 2024));
    form.show();
    int cliques = 0;
    p->OnClick = [&](QObject *) { ++cliques; };

    // The button fires OnClick once and drops the calendar down.
    p->FButton->click();
    EXPECT_EQ(cliques, 1);
    ASSERT_TRUE(p->DroppedDown());
    ASSERT_NE(p->FCalendario, nullptr);
    TDropDown *dd = p->FCalendario;
    EXPECT_TRUE(dd->isVisible());
    // The drop-down sits at the picker's bottom-left corner in global coordinates and is two
    // pixels wider and taller than the calendar.
    EXPECT_EQ(dd->pos(), p->mapToGlobal(QPoint(0, p->height())));
    EXPECT_EQ(dd->Calendario->selectedDate(), QDate(2024, 3, 5));
    EXPECT_EQ(dd->size(), dd->Calendario->size() + QSize(2, 2));

    auto *vista = dd->Calendario->findChild<QTableView *>();
    ASSERT_NE(vista, nullptr);
    // The title: the navigation bar and the row of day names.
    auto *barra = dd->Calendario->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
    ASSERT_NE(barra, nullptr);
    // Double clicks on the navigation bar and on row 0 of the day view, the day names, leave the
    // calendar open and the date unchanged.
    CliqueDuplo(barra, QPoint(barra->width() / 2, barra->height() / 2));
    CliqueDuplo(vista->viewport(), vista->visualRect(vista->model()->index(0, 3)).center());
    EXPECT_TRUE(dd->isVisible());
    EXPECT_TRUE(p->DroppedDown());
    EXPECT_EQ(p->Date(), Dia(5, 3, 2024));

    // Day 20 appears once in the view of March 2024.
    QModelIndex dia20;
    // Rows start at 1 to skip the day names; break leaves only the inner loop, and the outer
    // condition stops once the day is found.
    for (int l = 1; l < vista->model()->rowCount() && !dia20.isValid(); ++l)
        for (int c = 0; c < vista->model()->columnCount(); ++c)
            if (vista->model()->index(l, c).data().toInt() == 20) {
                dia20 = vista->model()->index(l, c);
                break;
            }
    ASSERT_TRUE(dia20.isValid());
    // A double click on a day closes the calendar and takes that day.
    CliqueDuplo(vista->viewport(), vista->visualRect(dia20).center());
    EXPECT_FALSE(dd->isVisible());
    EXPECT_FALSE(p->DroppedDown());
    EXPECT_EQ(p->Date(), Dia(20, 3, 2024));
    EXPECT_EQ(p->Text(), QStringLiteral("20/03/2024"));
}

TEST_F(EditsDatePicker, CalendarLosingTheActivationHandsItsDateOver)
{
    QWidget form;
    auto *p = new TDatePicker(&form);
    // With date 0 the calendar opens on the fixed clock's today.
    p->SetDate(0);
    form.show();
    p->FButton->click();
    ASSERT_NE(p->FCalendario, nullptr);
    // No date: the calendar opens on today.
    EXPECT_EQ(p->FCalendario->Calendario->selectedDate(), QDate(2026, 12, 14));
    p->FCalendario->Calendario->setSelectedDate(QDate(2025, 7, 9));
    // Closing the pop-up hands the selected day to the picker.
    p->FCalendario->close(); // what a click elsewhere does to the pop-up
    EXPECT_FALSE(p->DroppedDown());
    EXPECT_EQ(p->Date(), Dia(9, 7, 2025));

    // Opened again, and taken back by the button: the same hand-over.
    p->FButton->click();
    EXPECT_TRUE(p->FCalendario->isVisible());
    // Reopened, the calendar shows the picker's date, 9/7/2025.
    EXPECT_EQ(p->FCalendario->Calendario->selectedDate(), QDate(2025, 7, 9));
    p->FCalendario->Calendario->setSelectedDate(QDate(2025, 7, 10));
    // ClicaBotao while open closes the pop-up and takes the selected day, as closing did.
    p->ClicaBotao();
    EXPECT_FALSE(p->FCalendario->isVisible());
    EXPECT_FALSE(p->DroppedDown());
    EXPECT_EQ(p->Date(), Dia(10, 7, 2025));
}
