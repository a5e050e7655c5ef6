#include "framework/TokenExternalLogin.h"

#include "framework/UAplicacao.h"
#include "framework/uJson.h"

QString CodificaBase64MIME(const QString &Texto)
{
    return Base64ComQuebras(Texto.toUtf8());
}

QString TextoExternalLogin(const QString &PathFrontend, bool Fabrica, const TObjetoJson *Dados)
{
    const int empresa = Aplicacao->Empresa();
    const int revenda = Aplicacao->Revenda();
    if (Fabrica) {
        TUsuarioExternalLoginFabrica user;
        user.login = Aplicacao->LoginUsuario();
        user.senha = Aplicacao->sPbSenhaUsuario();
        TDadosExternalLoginFabrica dados;
        dados.empresa = empresa;
        dados.revenda = revenda;
        dados.user = &user;
        dados.pathFrontend = PathFrontend;
        dados.data = Dados;
        return TextoJSON(dados.ToJson());
    }
    TUsuarioExternalLogin user;
    user.login = Aplicacao->LoginUsuario();
    user.senha = Aplicacao->sPbSenhaUsuario();
    TDadosExternalLogin dados;
    dados.empresa = empresa;
    dados.revenda = revenda;
    dados.user = &user;
    dados.pathFrontend = PathFrontend;
    dados.data = Dados;
    return TextoJSON(dados.ToJson());
}

QString TokenExternalLogin(const QString &PathFrontend, bool Fabrica, const TObjetoJson *Dados)
{
    return CodificaBase64MIME(TextoExternalLogin(PathFrontend, Fabrica, Dados));
}

QString TokenSemQuebras(const QString &Token)
{
    return QString(Token).remove(QStringLiteral("\r\n"));
}
