// The configuration files of the session context: meridan.ini beside the
// program (the server folder), conexao.dat in the server folder, senhabd.dat
// and memoria.txt in the update folder that conexao.dat names.
#include "framework/UAplicacao.h"

#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsSenha.h"
#include "framework/LocalServidor.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringConverter>
#include <QStringDecoder>


namespace {

const QString kErroAbrirArquivo = QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].");

// The files come from Windows installations: "\" separates folders there.
QString CaminhoLocal(const QString &nome)
{
    QString caminho = nome;
    caminho.replace(u'\\', u'/');
    return caminho;
}

bool ArquivoExiste(const QString &nome)
{
    const QFileInfo info(CaminhoLocal(nome));
    return info.exists() && info.isFile();
}

// The lines of a configuration file. The files are read as UTF-8 and, when
// they are not valid UTF-8 (files written by the Windows tools), as Latin-1.
// A line ends at LF or CR LF. A file that exists but cannot be read raises
// the input/output error.
QStringList LinhasArquivo(const QString &nome)
{
    QFile arquivo(CaminhoLocal(nome));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw rtl::Exception(QStringLiteral("Erro de entrada/saída ao ler o arquivo [%1]: %2")
                                 .arg(nome, arquivo.errorString()));
    const QByteArray bytes = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError)
        throw rtl::Exception(QStringLiteral("Erro de entrada/saída ao ler o arquivo [%1]: %2")
                                 .arg(nome, arquivo.errorString()));

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);

    QStringList linhas = texto.split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();  // the line break that ends the last line
    for (QString &linha : linhas)
        if (linha.endsWith(u'\r'))
            linha.chop(1);
    return linhas;
}

// meridan.ini is an ANSI file, as the other tools of the installation write
// it. A folder name with a character outside the single-byte page would be
// damaged there, so such a name is kept whole in UTF-8 (LinhasArquivo reads
// both).
QByteArray BytesAnsi(const QString &texto)
{
    for (const QChar c : texto)
        if (c.unicode() > 0xFF)
            return texto.toUtf8();
    return texto.toLatin1();
}

// Only the first line counts in meridan.ini, senhabd.dat and memoria.txt; an
// empty file reads as one empty line.
QString PrimeiraLinha(const QString &nome)
{
    const QStringList linhas = LinhasArquivo(nome);
    return linhas.isEmpty() ? QString() : linhas.first();
}

// Value of a key on a line: the text after the first "=" (the whole line when
// it has none), cut to the key's maximum length.
QString ValorDaLinha(const QString &linha, int tamanhoMaximo)
{
    return rtl::Copy(linha, rtl::Pos(QStringLiteral("="), linha) + 1, tamanhoMaximo);
}

// "[MEMORIA]": a value that is no integer, or one below 10, means 85 percent.
int PercentualMemoria(const QString &valor)
{
    int percentual = 0;
    if (!rtl::TryStrToInt(valor, percentual) || percentual < 10)
        return 85;
    return percentual;
}

// A bad "[IDIOMA]" ends the reading of conexao.dat.
class EIdiomaInvalido : public rtl::EConvertError
{
public:
    using rtl::EConvertError::EConvertError;
};

}  // namespace

QString TAplicacao::DiretorioPrograma() const
{
    return sPvDiretorioPrograma.isEmpty() ? QCoreApplication::applicationDirPath()
                                          : sPvDiretorioPrograma;
}

void TAplicacao::ReportaErroConfiguracao(const QString &Mensagem)
{
    if (OcultoEIS())
        GravaLinhaArquivo(QStringLiteral("logeis.txt"), Mensagem);
    else
        ui::MessageDlg(Mensagem, ui::mtError, ui::mbOK);
}

bool TAplicacao::AbriArqIni()
{
    const QString nomeArquivo = DiretorioPrograma() + QStringLiteral("/meridan.ini");

    if (ArquivoExiste(nomeArquivo)) {
        SetLocalServidor(PrimeiraLinha(nomeArquivo));
        return true;
    }

    TfrmLocalServidor frmLocalServidor;
    if (ui::ShowModal(frmLocalServidor) == ui::mrOk) {
        const QString localServidor = frmLocalServidor.edtLocalServidor->text();
        SetLocalServidor(localServidor);
        QFile arquivo(CaminhoLocal(nomeArquivo));
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || arquivo.write(BytesAnsi(localServidor) + "\r\n") < 0 || !arquivo.flush())
            throw rtl::Exception(QStringLiteral("Erro de entrada/saída ao gravar o arquivo [%1]: %2")
                                     .arg(nomeArquivo, arquivo.errorString()));
        return true;
    }

    ReportaErroConfiguracao(kErroAbrirArquivo.arg(nomeArquivo));
    return false;
}

bool TAplicacao::AbriArqDat()
{
    const QString nomeArquivo = LocalServidor() + QStringLiteral("\\conexao.dat");
    bool resultado = false;

    if (ArquivoExiste(nomeArquivo)) {
        SetUsuarioPadraoFirebird(true);
        SetPorta(QString());
        SetDataBase(QString());
        SetEspelhado(QString());
        try {
            for (const QString &linha : LinhasArquivo(nomeArquivo))
                TrataLinhaConexao(linha);
        } catch (const EIdiomaInvalido &erro) {
            // The lines before the bad one stay applied; start-up stops here.
            ReportaErroConfiguracao(
                QStringLiteral("[Erro 2001] Não foi possível ler o arquivo [%1]: %2")
                    .arg(CaminhoLocal(nomeArquivo), erro.Message()));
            return false;
        }
        if (Porta().isEmpty())
            SetPorta(QStringLiteral("211"));
        resultado = true;
    } else {
        ReportaErroConfiguracao(kErroAbrirArquivo.arg(CaminhoLocal(nomeArquivo)));
    }

    const QString dirAtualizacao = DirAtualizacao();
    if (!dirAtualizacao.isEmpty()) {
        const bool temSeparador = dirAtualizacao.endsWith(u'\\') || dirAtualizacao.endsWith(u'/');
        const QString prefixo = temSeparador ? dirAtualizacao : dirAtualizacao + u'/';

        const QString nomeSenha = prefixo + QStringLiteral("senhabd.dat");
        if (ArquivoExiste(nomeSenha))
            SetSenhadoBanco(DesembaralhaTexto(PrimeiraLinha(nomeSenha)));

        const QString nomeMemoria = prefixo + QStringLiteral("memoria.txt");
        if (ArquivoExiste(nomeMemoria)) {
            const QString linha = PrimeiraLinha(nomeMemoria);
            if (linha.contains(QStringLiteral("[MEMORIA]")))
                SetPctMaxMemoriaUsada(PercentualMemoria(ValorDaLinha(linha, 100)));
        }
    }

    return resultado;
}

void TAplicacao::TrataLinhaConexao(const QString &Linha)
{
    if (Linha.startsWith(QStringLiteral("//")))
        return;

    // Each key is looked for anywhere in the line, case-sensitively; one line
    // may hold several keys.
    const auto tem = [&Linha](const char *chave) { return Linha.contains(QLatin1String(chave)); };
    const auto valor = [&Linha](int tamanhoMaximo) { return ValorDaLinha(Linha, tamanhoMaximo); };

    if (tem("[BANCODADOS]"))
        SetBancoDados(valor(20));
    if (tem("[DATABASE]") && DataBase().isEmpty())
        SetDataBase(valor(100));
    if (tem("[ESPELHADO]") && Espelhado().isEmpty())
        SetEspelhado(valor(100));
    if (tem("[DESENVOLVIMENTO]") && Desenvolvimento().isEmpty())
        SetDesenvolvimento(valor(100));
    if (tem("[URL_AZURE]") && URLAzure().isEmpty())
        SetURLAzure(valor(150));
    if (tem("[AutenticaKovraDMS]") && URLAzure().isEmpty())
        SetAutenticaKovraDMS(TextoParaBooleano(valor(150)));
    if (tem("[URL_API_KOVRA]") && URLAzure().isEmpty())
        SetURL_API_KOVRA(valor(150));
    if (tem("[DATABASE]="))
        lstServers.append(valor(150));
    if (tem("[REDIRECIONADOR]"))
        SetRedirecionador(valor(100));
    if (tem("[USUARIO_ORACLE]"))
        SetUsuarioOracle(valor(100));
    if (tem("[TEMPO_LOCK]"))
        SetTempoLock(rtl::StrToIntDef(valor(100), -1));
    if (tem("[LOGINPADRAO]"))
        SetLoginPadrao(valor(100));
    if (tem("[SENHAPADRAO]"))
        SetSenhaPadrao(valor(100));
    if (tem("[DIRATUALIZACAO]"))
        SetDirAtualizacao(valor(100));
    if (tem("[DIRATUALIZACAOSCRIPT]"))
        SetDirAtualizacaoScript(valor(100));
    if (tem("[EDITOR]"))
        SetEditorPadrao(valor(100));
    if (tem("[USUARIOPADRAOFIREBIRD]"))
        SetUsuarioPadraoFirebird(rtl::UpperCase(rtl::Trim(valor(3))) != QLatin1String("NAO"));
    if (tem("[MODULO_DANFE]"))
        SetModuloDanfe(valor(100));
    if (tem("[MEMORIA]"))
        SetPctMaxMemoriaUsada(PercentualMemoria(valor(100)));
    if (tem("[IDIOMA]")) {
        const QString idioma = rtl::Trim(valor(100));
        int codigo = 0;
        if (!rtl::TryStrToInt(idioma, codigo))
            throw EIdiomaInvalido(
                QStringLiteral("'%1' não é um valor válido para [IDIOMA].").arg(idioma));
        SetIdioma(codigo);
    }
    if (tem("[NAVEGADOR]"))
        SetNavegadorPadrao(valor(100));
    if (tem("[MONITORSQL]"))
        SetMonitorSQLNaAbertura(rtl::Trim(valor(100)) == QLatin1String("S"));
    if (tem("[ABRIR_MENUSWEB_NODESKTOP]"))
        SetAbrirMenusWebNoDesktop(rtl::Trim(valor(100)) == QLatin1String("S"));
    // This program's own key: the accounting library writes entries into the
    // dealership's ledger (CTB_LANCAMENTO) only when it says "S".
    if (tem("[LANCAMENTOS_CONTABEIS]"))
        SetLancamentosContabeis(rtl::Trim(valor(100)) == QLatin1String("S"));
}

QString TAplicacao::BuscaCnpjBase(const QString &PCNPJ) const
{
    const QString cnpj = rtl::Trim(PCNPJ);
    if (cnpj.size() < 7)
        return QString();
    return rtl::Copy(cnpj, 1, int(cnpj.size()) - 6);
}

bool TAplicacao::VersaoOk() const
{
    return true;
}

bool TAplicacao::VersaoBDValida()
{
    CarregaAutenticacaoFederada();
    return true;
}
