// TDatePickerMes: a date edit that takes typing as the date fields of the
// desktop do. The main form's month pickers ("Mês anterior", "Mês seguinte",
// display format "MM/yyyy") are of this class.
//
// A plain QDateEdit edits one part (month, year) at a time and only when the
// selection is exactly that part: digits typed over a selection that takes in
// a separator, several parts or the whole text (Ctrl+A) are refused, and a
// click only places the cursor, in front of which new digits are refused too.
// Here a click selects the part clicked, and a digit typed over any selection
// starts the part where the selection's first digit stands afresh, so typing
// continues from there part by part: "03/2025" or "032025" typed over the
// whole text gives 03/2025.
#pragma once

#include <QDateEdit>

class TDatePickerMes : public QDateEdit
{
public:
    explicit TDatePickerMes(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Selects the part that holds the first digit of the selected text (the
    // part after it when the selection holds no digit).
    void SelecionaParteDaSelecao();
};
