/*
 * Registers this layer's controls with the screen-control mapping. Each control class gets a name,
 * a number, a test that recognizes it, and a pair of functions that read its value as text and
 * write it back. The grids and the data source get a function that reaches the client dataset
 * behind them instead.
 */
#include "components/ControlesTelaComponentes.h"

#include "components/DBGrids.h"
#include "components/DatePicker.h"
#include "components/EditSelRegistro.h"
#include "components/cxGridViews.h"
#include "framework/ControlesTela.h"
#include "platform/rtl/Conversions.h"

void InstalaControlesTela()
{
    // The picker holds whole days: its text is the date alone.
    RegistraClasseControleTela(
        {QStringLiteral("TDatePicker"), 100,
         [](const QObject *o) { return qobject_cast<const TDatePicker *>(o) != nullptr; },
         [](const QObject *o) { return rtl::DateToStr(qobject_cast<const TDatePicker *>(o)->GetDate()); },
         [](QObject *o, const QString &v) { qobject_cast<TDatePicker *>(o)->SetDate(rtl::StrToDateTime(v)); }});
    // The edit's text is recorded and restored as it stands, with no conversion.
    RegistraClasseControleTela(
        {QStringLiteral("TEditSelRegistro"), 120,
         [](const QObject *o) { return qobject_cast<const TEditSelRegistro *>(o) != nullptr; },
         [](const QObject *o) { return qobject_cast<const TEditSelRegistro *>(o)->Text(); },
         [](QObject *o, const QString &v) { qobject_cast<TEditSelRegistro *>(o)->SetText(v); }});
    RegistraGradeTela(QStringLiteral("TDBGrid"), [](const QObject *o) -> TClientDataSet * {
        auto *grade = qobject_cast<const TDBGrid *>(o);
        // An object of another class, a grid without a data source, or a dataset that is not a
        // client dataset all give null.
        if (!grade || !grade->DataSource())
            return nullptr;
        return dynamic_cast<TClientDataSet *>(grade->DataSource()->DataSet());
    });
    RegistraGradeTela(QStringLiteral("TcxGridDBTableView"), [](const QObject *o) -> TClientDataSet * {
        auto *visao = qobject_cast<const TcxGridDBTableView *>(o);
        return visao ? dynamic_cast<TClientDataSet *>(visao->DataSet()) : nullptr;
    });
    RegistraFonteDadosTela(QStringLiteral("TDataSource"), [](const QObject *o) -> TClientDataSet * {
        auto *fonte = qobject_cast<const TDataSource *>(o);
        return fonte ? dynamic_cast<TClientDataSet *>(fonte->DataSet()) : nullptr;
    });
}
