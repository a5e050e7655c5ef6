#include "components/DatePickerMes.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

TDatePickerMes::TDatePickerMes(QWidget *parent) : QDateEdit(parent)
{
    // The click lands on the inner line edit, which places the cursor.
    lineEdit()->installEventFilter(this);
}

bool TDatePickerMes::eventFilter(QObject *watched, QEvent *event)
{
    const bool tratado = QDateEdit::eventFilter(watched, event);
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && !lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
    return tratado;
}

void TDatePickerMes::keyPressEvent(QKeyEvent *event)
{
    const QString digitado = event->text();
    if (digitado.size() == 1 && digitado.front().isDigit() && lineEdit()->hasSelectedText())
        SelecionaParteDaSelecao();
    QDateEdit::keyPressEvent(event);
}

void TDatePickerMes::SelecionaParteDaSelecao()
{
    const QString texto = lineEdit()->text();
    qsizetype p = lineEdit()->selectionStart();
    const qsizetype fim = p + lineEdit()->selectionLength();
    while (p < fim && !texto.at(p).isDigit())
        ++p;
    // A cursor just after a part's first digit stands inside that part; one
    // on its first character could be taken for the end of the part before.
    lineEdit()->setCursorPosition(int(qMin(p + 1, texto.size())));
    setSelectedSection(currentSection());
}
