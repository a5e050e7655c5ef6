#pragma once
// Parameter cache of the session context.
//
// Answers that come from parameter tables and are asked often (feature
// projects of GER_PROJETOS, single Yes/No parameters of the workshop and
// after-sales modules) are kept for 900 seconds in a process-wide two-level
// dictionary: group name -> key -> cell. The group "PGER" holds single
// parameters under their own names; a project code ("P639") holds the answers
// of that project under the caller's procedure name (often empty).
//
// A cell keeps one value and the moment of its last change, taken from the run
// time's clock (rtl::Now), so tests move time with rtl::ScopedClock. A new
// cell is born 480 hours old, so its first use always reads the database.
//
// No lock: the cache is used on the thread of the session context (the user
// interface thread).
#include "platform/rtl/DateTime.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class IDataStore
{
public:
    virtual ~IDataStore() = default;
    virtual std::shared_ptr<IDataStore> SetData(bool AValue) = 0;
    virtual std::shared_ptr<IDataStore> SetData(const QString &AValue) = 0;
    virtual bool GetDataAsBoolean() = 0;
    virtual QString GetDataAsString() = 0;
    virtual TDateTime LastChange() = 0;
};

// The cache cell. Shared ownership stands for the interface's reference count:
// cells are only ever held through std::shared_ptr (Novo), so that SetData can
// hand the cell itself back.
class TDataStore : public IDataStore, public std::enable_shared_from_this<TDataStore>
{
public:
    // A cell whose last change lies 480 hours before now (expired at once).
    TDataStore();
    static std::shared_ptr<TDataStore> Novo() { return std::make_shared<TDataStore>(); }

    // True is stored as "T", False as "F"; both stamp the cell with now.
    std::shared_ptr<IDataStore> SetData(bool AValue) override;
    std::shared_ptr<IDataStore> SetData(const QString &AValue) override;
    // True exactly when the stored text is "T" (nothing stored reads "").
    bool GetDataAsBoolean() override;
    QString GetDataAsString() override;
    TDateTime LastChange() override;

private:
    QString FData;        // the value; unassigned reads as the empty text
    bool FAtribuido = false;
    TDateTime FLastChange = 0;
};

using TGrupoCache = QHash<QString, std::shared_ptr<IDataStore>>;
using TCacheParametros = QHash<QString, TGrupoCache>;

// The process-wide cache (created empty before the session context exists).
TCacheParametros &CacheParametros();

// Seconds a cell is trusted after its last change.
inline constexpr int SegundosValidadeCache = 900;

// A cell is fresh while now is not later than its last change plus 900
// seconds. Compared in whole milliseconds so that the boundary does not
// depend on floating-point rounding of the day fraction.
bool CelulaValida(IDataStore &ACelula);

// The statement of the feature-project switch. The brand is written as an SQL
// text literal (quotes doubled); Firebird ("INTERBASE") gets POSITION, Oracle
// INSTR, every other kind CHARINDEX.
QString MontaSQLProjeto(const QString &AProjeto, bool AConsideraTodasMarcas, bool ALiberado,
                        const QString &ATipo, bool ForcaValidacao, const QString &ABancoDados,
                        const QString &AMarca);

// The session values a project row is checked against.
struct TSessaoProjeto
{
    int Usuario = 0;
    int Empresa = 0;
    int Revenda = 0;
    QString TipoMarca;
    QString Marca;
};

// The columns of a project row, as read.
struct TRegistroProjeto
{
    QString Usuario;
    QString EmpresaRevenda;
    QString TipoMarca;
    QString Marca;
};

// Whether a project row applies to the session: each non-blank column must
// contain the session's value (optional separators around it: commas, and for
// "empresa.revenda" also double quotes); TIPO_MARCA "X" stands for any kind.
// The session values are matched literally, never as pattern syntax.
bool ProjetoConfereRegistro(const TRegistroProjeto &ARegistro, const TSessaoProjeto &ASessao);

// Whether a text occurs in a list (case-insensitive, as the brand lists of the
// session context compare).
bool ExisteNaLista(const QStringList &ALista, const QString &ATexto);
