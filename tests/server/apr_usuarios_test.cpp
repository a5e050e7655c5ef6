// The password test, the log-in refresh of the session context and the
// look-ups between users, salespeople and managers, on a Firebird copy.
#include "apr_fixture.h"

#include "framework/BrevikUtilsDatas.h"

#include <gtest/gtest.h>

namespace {

class AprUsuarios : public AprServidor
{
protected:
    void SetUp() override
    {
        // User 7 gets an enciphered password, extension 2040 and manager 3; user 8 a stored value
        // that is no cipher; 9 a null password; 10 an empty one; 11 a lower-case enciphered word.
        // User 7 is salesperson 15 in department 4 and mechanic 33 of dealership 1, user 8
        // salesperson 16 of dealership 2 only; department 4 has modality V, department 6 modality
        // O.
        AprServidor::SetUp();
        Usuario(7, QStringLiteral("'%1'").arg(Cript(QStringLiteral("SEGREDO"))), QStringLiteral("'2040'"), QStringLiteral("3"));
        Usuario(8, QStringLiteral("'ZZ-nao-cifrado'"), QStringLiteral("null"), QStringLiteral("null"));
        Usuario(9, QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("null"));
        Usuario(10, QStringLiteral("''"), QStringLiteral("null"), QStringLiteral("null"));
        Usuario(11, QStringLiteral("'%1'").arg(Cript(QStringLiteral("minúscula"))), QStringLiteral("null"), QStringLiteral("null"));
        db.exec(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, DEPARTAMENTO, USUARIO) values (1, 1, 15, 4, 7)"));
        db.exec(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, DEPARTAMENTO, USUARIO) values (1, 2, 16, 6, 8)"));
        db.exec(QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 1, 4, 'V')"));
        db.exec(QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 1, 6, 'O')"));
        db.exec(QStringLiteral("insert into OFI_MECANICO (EMPRESA, REVENDA, MECANICO, USUARIO) values (1, 1, 33, 7)"));
        db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, TIPO_MARCA) values (1, 1, 'A')"));
    }
    // A user who typed wrong passwords on 01/12/2026.
    void Usuario(int usuario, const QString &senha, const QString &ramal, const QString &gerente)
    {
        db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, SENHA, RAMAL_TELEFONICO, GERENTE, IP, "
                               "DTA_DIGITACAO_SENHA_ERRADA, NRO_DIGITACAO_SENHA_ERRADA) "
                               "values (%1, %2, %3, %4, '10.0.0.1', '2026-12-01', 3)")
                    .arg(usuario)
                    .arg(senha, ramal, gerente));
    }
    // The session as an earlier log-in left it.
    void SessaoAnterior()
    {
        // These values match no fixture row, so a test can tell a kept session value from a
        // looked-up one.
        aplicacao.SetRamalUsuario(QStringLiteral("r-antigo"));
        aplicacao.SetVendedorUsuario(99);
        aplicacao.SetDepartamentoUsuario(6);
        aplicacao.SetModalidade(QStringLiteral("m-antiga"));
        aplicacao.SetMecanicoUsuario(44);
        aplicacao.SetTipoMarca(QStringLiteral("t-antigo"));
    }
    // The "chamador" and -1 defaults mark outputs that AtualizaVarLogin left unwritten.
    struct TSaida
    {
        QString ramal = QStringLiteral("chamador"), modalidade = QStringLiteral("chamador"),
                tipoMarca = QStringLiteral("chamador");
        int vendedor = -1, departamento = -1, mecanico = -1;
    };
    TSaida AtualizaVarLogin(int usuario, int empresa, int revenda, const QString &ip)
    {
        TSaida s;
        servidor->AtualizaVarLogin(usuario, empresa, revenda, ip, s.ramal, s.modalidade, s.tipoMarca, s.vendedor,
                                   s.departamento, s.mecanico);
        return s;
    }
    QString Linha(int usuario)
    {
        return db.scalar(QStringLiteral("select IP || '|' || coalesce(cast(DTA_DIGITACAO_SENHA_ERRADA as varchar(20)), '-')"
                                        " || '|' || coalesce(NRO_DIGITACAO_SENHA_ERRADA, -1) from GER_USUARIO where USUARIO = %1")
                                 .arg(usuario))
            .toString();
    }
};

// Passwords match without regard to case; null and empty stored passwords accept only an empty
// entry; unknown users and stored values that cannot be deciphered refuse every entry.
TEST_F(AprUsuarios, PasswordTest)
{
    const struct
    {
        int usuario;
        const char *senha;
        bool esperado;
    } casos[] = {
        {7, "segredo", true}, {7, "SEGREDO", true}, {7, "SeGrEdO", true}, {7, "segred", false}, {7, "", false},
        {99, "segredo", false},            // unknown user
        {99, "", false},
        {8, "", false},                    // stored form that cannot be deciphered
        {8, "ZZ-nao-cifrado", false},
        {9, "", true},  {9, "x", false},   // null password
        {10, "", true}, {10, "x", false},  // empty password
        {11, "MINÚSCULA", true}, {11, "minúscula", true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(servidor->ValidaSenhaUsuario(c.usuario, QString::fromUtf8(c.senha)), c.esperado)
            << c.usuario << " '" << c.senha << "'";
}

TEST_F(AprUsuarios, LoginOfASalespersonAndMechanic)
{
    SessaoAnterior();
    const TSaida s = AtualizaVarLogin(7, 1, 1, QStringLiteral("192.168.0.7"));
    // The log-in writes the new IP and nulls the wrong-password date and count, and each looked-up
    // value reaches both the outputs and the session.
    EXPECT_EQ(Linha(7), "192.168.0.7|-|-1");
    EXPECT_EQ(s.ramal, "2040");
    EXPECT_EQ(s.vendedor, 15);
    EXPECT_EQ(s.departamento, 4);
    EXPECT_EQ(s.modalidade, "V");
    EXPECT_EQ(s.mecanico, 33);
    EXPECT_EQ(s.tipoMarca, "A");
    EXPECT_EQ(aplicacao.VendedorUsuario(), 15);
    EXPECT_EQ(aplicacao.DepartamentoUsuario(), 4);
    EXPECT_EQ(aplicacao.Modalidade(), "V");
    EXPECT_EQ(aplicacao.MecanicoUsuario(), 33);
    EXPECT_EQ(aplicacao.TipoMarca(), "A");
    EXPECT_EQ(aplicacao.RamalUsuario(), "2040");
    EXPECT_EQ(Linha(8), "10.0.0.1|2026-12-01|3");  // other users untouched
}

TEST_F(AprUsuarios, LookUpsWithoutRowsKeepTheSessionValues)
{
    SessaoAnterior();
    // User 8 is a salesperson of dealership 2 only, and no mechanic; dealership
    // 3 is not registered.
    const TSaida s = AtualizaVarLogin(8, 1, 3, QStringLiteral("10.0.0.'8"));
    EXPECT_EQ(Linha(8), "10.0.0.'8|-|-1");  // an IP with a quote is stored as typed
    EXPECT_EQ(s.ramal, "");                  // the row came back with no extension
    // No salesperson, department, mechanic or dealership row matched, so these outputs carry the
    // previous session values.
    EXPECT_EQ(s.vendedor, 99);
    EXPECT_EQ(s.departamento, 6);
    EXPECT_EQ(s.modalidade, "m-antiga");
    EXPECT_EQ(s.mecanico, 44);
    EXPECT_EQ(s.tipoMarca, "t-antigo");

    // In dealership 1 the previous department 6 has a modality of its own.
    const TSaida s1 = AtualizaVarLogin(8, 1, 1, QStringLiteral("10.0.0.8"));
    // User 8 is no salesperson of dealership 1 either, so salesperson and department stay 99 and
    // 6, but the modality is looked up from the kept department 6 and gives O.
    EXPECT_EQ(s1.vendedor, 99);
    EXPECT_EQ(s1.departamento, 6);
    EXPECT_EQ(s1.modalidade, "O");
    EXPECT_EQ(s1.tipoMarca, "A");

    int departamento = 5;
    // With no salesperson row, the look-up returns 0 and also writes 0 to departamento instead of
    // keeping its 5.
    EXPECT_EQ(servidor->BuscaVendedorPorUsuario(1, 1, 8, departamento), 0);
    EXPECT_EQ(departamento, 0);
}

TEST_F(AprUsuarios, AFailedStepEndsTheRefreshSilently)
{
    SessaoAnterior();
    // The address does not fit the column: the first statement fails.
    const TSaida s = AtualizaVarLogin(7, 1, 1, QString(80, QLatin1Char('9')));
    // The refresh stops without an exception: outputs keep their defaults, the session keeps
    // salesperson 99 and the user's row is unchanged.
    EXPECT_EQ(s.ramal, "chamador");
    EXPECT_EQ(s.vendedor, -1);
    EXPECT_EQ(s.mecanico, -1);
    EXPECT_EQ(aplicacao.VendedorUsuario(), 99);
    EXPECT_EQ(Linha(7), "10.0.0.1|2026-12-01|3");
}

TEST_F(AprUsuarios, SalespersonUserAndManagerLookUps)
{
    int departamento = -1;
    EXPECT_EQ(servidor->BuscaVendedorPorUsuario(1, 1, 7, departamento), 15);
    EXPECT_EQ(departamento, 4);
    EXPECT_EQ(servidor->BuscaVendedorPorUsuario(1, 2, 7, departamento), 0);
    EXPECT_EQ(departamento, 0);

    const struct
    {
        int revenda, vendedor, usuario;
    } vendedores[] = {{1, 15, 7}, {2, 16, 8}, {2, 15, 0}, {1, 17, 0}};
    // The user look-up matches dealership and salesperson together, so salesperson 15 in
    // dealership 2 gives 0.
    for (const auto &v : vendedores)
        EXPECT_EQ(servidor->BuscaUsuarioPorVendedor(1, v.revenda, v.vendedor), v.usuario) << v.revenda << "/" << v.vendedor;

    // Returns the manager column, and 0 both for a null manager and for an unknown user.
    EXPECT_EQ(servidor->BuscaGerenteUsuario(7), 3);
    EXPECT_EQ(servidor->BuscaGerenteUsuario(8), 0);   // no manager
    EXPECT_EQ(servidor->BuscaGerenteUsuario(99), 0);  // no user
}

}  // namespace
