#include "framework/TokenExternalLogin.h"

#include "framework/UAplicacao.h"
#include "framework/uJson.h"

QString CodificaBase64MIME(const QString &Texto)
{
    return Base64ComQuebras(Texto.toUtf8());
}

namespace {

// The session's login and the front end's path in one of the two shapes
// (the factory's classes differ from the dealership's only in their names).
template <class Usuario, class DadosLogin>
QString TextoLogin(const QString &PathFrontend, const TObjetoJson *Dados)
{
    Usuario user;
    user.login = Aplicacao->LoginUsuario();
    user.senha = Aplicacao->sPbSenhaUsuario();
    DadosLogin dados;
    dados.empresa = Aplicacao->Empresa();
    dados.revenda = Aplicacao->Revenda();
    dados.user = &user;
    dados.pathFrontend = PathFrontend;
    dados.data = Dados;
    return TextoJSON(dados.ToJson());
}

} // namespace

QString TextoExternalLogin(const QString &PathFrontend, bool Fabrica, const TObjetoJson *Dados)
{
    return Fabrica ? TextoLogin<TUsuarioExternalLoginFabrica, TDadosExternalLoginFabrica>(PathFrontend, Dados)
                   : TextoLogin<TUsuarioExternalLogin, TDadosExternalLogin>(PathFrontend, Dados);
}

QString TokenExternalLogin(const QString &PathFrontend, bool Fabrica, const TObjetoJson *Dados)
{
    return CodificaBase64MIME(TextoExternalLogin(PathFrontend, Fabrica, Dados));
}

QString TokenSemQuebras(const QString &Token)
{
    return QString(Token).remove(QStringLiteral("\r\n"));
}
