// The configuration readers: conexao.dat (every key), senhabd.dat and
// memoria.txt in the update folder, written from the input into a folder of
// the run and read by TAplicacao.AbriArqDat. The input holds up to three
// files separated by NUL bytes; a missing file is simply absent.
#include "FuzzApoio.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void Grava(const QString &caminho, const QByteArray &bytes, bool existe)
{
    QFile::remove(caminho);
    if (!existe)
        return;
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Aplicacao();
    static QTemporaryDir pasta;
    static auto dialogos = std::make_shared<ui::ScriptedDialogService>();
    static ui::ScopedDialogService servico(dialogos);
    dialogos->Clear();

    const QList<QByteArray> arquivos = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QString atualizacao = pasta.path() + QStringLiteral("/atualizacao");
    QDir().mkpath(atualizacao);
    // The update folder comes from the file itself ("[DIRATUALIZACAO]="); it
    // is pointed here only when the input names no folder of its own.
    QByteArray conexao = arquivos.value(0);
    if (!conexao.contains("[DIRATUALIZACAO]"))
        conexao += "\n[DIRATUALIZACAO]=" + atualizacao.toUtf8();
    Grava(pasta.path() + QStringLiteral("/conexao.dat"), conexao, true);
    Grava(atualizacao + QStringLiteral("/senhabd.dat"), arquivos.value(1), arquivos.size() > 1);
    Grava(atualizacao + QStringLiteral("/memoria.txt"), arquivos.value(2), arquivos.size() > 2);

    TAplicacao aplicacao;
    aplicacao.SetLocalServidor(pasta.path());
    try {
        (void)aplicacao.AbriArqDat();
    } catch (const rtl::Exception &) {
    }
    return 0;
}
