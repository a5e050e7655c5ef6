#pragma once
// Fixture of the web API tests: the HTTP client trusts the certificate of the
// scripted HTTPS peers (tests/support/PeerHTTPS.h) while a test runs, and the
// header list, the status and the total time-out are back to their rest
// state around it.
#include "framework/BrevikUtilsREST.h"
#include "support/PeerHTTPS.h"

#include <gtest/gtest.h>

class RESTPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
        ListaCabecalhos.clear();
        StatusRequisicaoREST = 200;
    }

    void TearDown() override
    {
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString());
        net::TCustomIdHTTP::DefineTempoLimiteTotal(net::TCustomIdHTTP::TempoLimiteTotalPadrao);
        ListaCabecalhos.clear();
    }
};

// The token answer of the tests.
inline TRespostaRoteiro RespostaToken()
{
    return Resposta(200, R"({"access_token":"tk-7Q2","expires_in":3600,"token_type":"bearer"})");
}

// The message of what `f` raised; empty when it raised nothing.
template <class F>
QString MensagemDe(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return MensagemExcecao(e);
    }
    return QString();
}
