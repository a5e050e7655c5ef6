/*
 * Provides the default skin library backed by Qt resources, a test double that serves in-memory
 * bytes and records its calls, and a process-wide switch between the two. Skins() returns the
 * installed implementation, or a static default built on first use. InstalaSkins only stores the
 * pointer.
 */
#include "platform/companion/Skins.h"

#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <algorithm>
#include <QFile>

namespace {

// Not owned; null means the static default is in use.
ISkins *gSkins = nullptr;

rtl::Exception RecursoNaoEncontrado(const QString &nome)
{
    return rtl::Exception(QStringLiteral("Resource %1 not found").arg(nome));
}

} // namespace

static void IniciaRecursoSkins()
{
    // The skins live in a static library: their resource is registered by hand.
    Q_INIT_RESOURCE(Skins);
}

TSkinsPadrao::TSkinsPadrao()
{
    IniciaRecursoSkins();
}

void TSkinsPadrao::AssignSkins(QStringList &Lista)
{
    Lista << QStringLiteral("Grafite=GRAFITE") << QStringLiteral("Oceano=OCEANO");
}

std::unique_ptr<QIODevice> TSkinsPadrao::AbreRecurso(const QString &nome, const QString &tipo) const
{
    // Resource names are plain words; anything else names no resource.
    const bool simples = !nome.isEmpty() && std::all_of(nome.cbegin(), nome.cend(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_');
    });
    if (!simples || tipo != QLatin1String("DXSKINS"))
        throw RecursoNaoEncontrado(nome);
    auto arquivo = std::make_unique<QFile>(QStringLiteral(":/DXSKINS/") + nome.toUpper());
    if (!arquivo->open(QIODevice::ReadOnly))
        throw RecursoNaoEncontrado(nome);
    return arquivo;
}

void TSkinsFalso::AssignSkins(QStringList &Lista)
{
    ++ChamadasAssign;
    Lista << Linhas;
}

std::unique_ptr<QIODevice> TSkinsFalso::AbreRecurso(const QString &nome, const QString &tipo) const
{
    // Every request is recorded, including those that are then refused.
    RecursosAbertos << nome;
    if (tipo != QLatin1String("DXSKINS") || !Recursos.contains(nome))
        throw RecursoNaoEncontrado(nome);
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(Recursos.value(nome));
    // Opened before it is returned, so callers read it just like the opened file of the default.
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

ISkins &Skins()
{
    // Built on the first call even when a test has installed another implementation, and its
    // constructor registers the resource.
    static TSkinsPadrao padrao;
    return gSkins ? *gSkins : padrao;
}

void InstalaSkins(ISkins *Implementacao)
{
    gSkins = Implementacao;
}
