#pragma once
// Fixture of the web-menu and partner tests: the general modules started on a
// private database, the user "joao" with a password, the HTTPS test peer
// trusted, the recording launcher installed, the browser setting at its
// default, and helpers that read what was launched.
#include "gen_fixture.h"

#include "platform/net/CustomIdHTTP.h"
#include "platform/ui/Lancador.h"
#include "support/PeerHTTPS.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QTemporaryDir>

class WebFixture : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
        ui::DefineProgramaNavegador(QString());
        aplicacao.SetDiretorioPrograma(pasta.path());
        aplicacao.SetLoginUsuario(QStringLiteral("joao"));
        aplicacao.SetsPbSenhaUsuario(QStringLiteral("s3gr&do"));
        aplicacao.SetURLKovraDMS(QStringLiteral("https://dms.example/KovraDMSPrincipal"));
        ASSERT_TRUE(Inicia());
    }

    void TearDown() override
    {
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString());
        GenInicio::TearDown();
    }

    static TRespostaRoteiro RespostaToken()
    {
        return Resposta(200, R"({"access_token":"tk-9","expires_in":3600,"token_type":"bearer"})");
    }

    void Executa(const QString &sql)
    {
        QSqlQuery q(db.database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    // The single argument of the only program launched.
    QString ArgumentoUnico() const
    {
        const auto &l = lancador.Lancamentos();
        if (l.size() != 1 || l[0].Argumentos.size() != 1)
            return QStringLiteral("<%1 lançamentos>").arg(l.size());
        return l[0].Argumentos[0];
    }

    // The token of a "--app=...token=<token>[&urlParams=...]" argument.
    static QString TokenDe(const QString &argumento)
    {
        QString token = argumento.mid(argumento.indexOf(QStringLiteral("token=")) + 6);
        const int fim = token.indexOf(QStringLiteral("&urlParams="));
        return fim < 0 ? token : token.left(fim);
    }

    // The JSON text a token carries.
    static QString Decodifica(const QString &token)
    {
        return QString::fromUtf8(QByteArray::fromBase64(QString(token).remove(QStringLiteral("\r\n")).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors));
    }

    QTemporaryDir pasta;
    ui::TLancadorGravador lancador;
};
