// The DMS user seen by the general server module: the password test, the
// refresh of the session context's user data at log-in, and the look-ups
// between users, salespeople (FAT_VENDEDOR) and managers (GER_USUARIO).
// TdmGeral forwards its wrappers of the same names here.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

#include <QScopeGuard>

// The stored password of the user is read through sdsConsUsuario, and an unknown user gives false.
// The stored text is decrypted, uppercased and encrypted again, then compared with the typed text
// uppercased and encrypted.
bool TdmGeralServer::ValidaSenhaUsuario(int PUsuario, const QString &PSenha)
{
    TSQLDataSet *sdsConsUsuario = SqlDataSet(QStringLiteral("sdsConsUsuario"));
    sdsConsUsuario->Close();
    sdsConsUsuario->ParamByName(QStringLiteral("Usuario")).SetAsBCD(PUsuario);
    // The guard closes the shared query on every return, including the early false ones.
    const auto fecha = qScopeGuard([sdsConsUsuario] { sdsConsUsuario->Close(); });
    sdsConsUsuario->Open();
    if (sdsConsUsuario->IsEmpty())
        return false;

    const QString gravada = sdsConsUsuario->FieldByName(QStringLiteral("SENHA"))->AsString();
    const QString decifrada = DeCript(gravada);
    // DeCript answers the empty text for a stored form it cannot read; taken
    // as it comes, that would let the empty password in.
    if (!gravada.isEmpty() && decifrada.isEmpty())
        return false;
    // Both sides pass through the same Cript of the uppercase text, so "abc" and "ABC" match.
    const QString armazenada = Cript(rtl::AnsiUpperCase(decifrada));
    const QString digitada = Cript(rtl::AnsiUpperCase(PSenha));
    return armazenada == digitada;
}

// The user's row is updated first. Then each look-up sets a value in Aplicacao when it reads a
// row. Finally the outputs are copied from Aplicacao.
void TdmGeralServer::AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString &pIP,
                                      QString &pRamalUsuario, QString &pModalidade, QString &pTipoMarca,
                                      int &pVendedorUsuario, int &pDepartamentoUsuario, int &pMecanicoUsuario)
{
    try {
        // The update runs first, so the IP is recorded and the wrong-password counters are cleared
        // even if a later look-up fails.
        sdsConsultaLoc->Close();
        sdsConsultaLoc->SetCommandText(
            rtl::Preenche(QStringLiteral("update ger_usuario set IP = %1, DTA_DIGITACAO_SENHA_ERRADA = NULL, "
                                         "NRO_DIGITACAO_SENHA_ERRADA = NULL where usuario = %2"),
                          rtl::QuotedStr(pIP), pUsuario));
        sdsConsultaLoc->ExecSQL();

        // One filter by company and dealership is shared by the look-ups in per-dealership tables.
        const QString empresaRevenda = rtl::Preenche(QStringLiteral("empresa = %1 and revenda = %2"), pEmpresa, pRevenda);
        LePrimeiraLinha(sdsConsultaLoc,
                        QStringLiteral("select ramal_telefonico from ger_usuario where usuario = %1").arg(pUsuario),
                        [](TSQLDataSet *s) { Aplicacao->SetRamalUsuario(s->FieldByName(QStringLiteral("ramal_telefonico"))->AsString()); });
        LePrimeiraLinha(sdsConsultaLoc,
                        rtl::Preenche(QStringLiteral("select vendedor, departamento from fat_vendedor where %1 and usuario = %2"),
                                      empresaRevenda, pUsuario),
                        [](TSQLDataSet *s) {
                            Aplicacao->SetVendedorUsuario(s->FieldByName(QStringLiteral("vendedor"))->AsInteger());
                            Aplicacao->SetDepartamentoUsuario(s->FieldByName(QStringLiteral("departamento"))->AsInteger());
                        });
        // The department of the session: the one just read, or the previous
        // one when the user is no salesperson here.
        LePrimeiraLinha(sdsConsultaLoc,
                        rtl::Preenche(QStringLiteral("select modalidade from ger_departamento where %1 and departamento = %2"),
                                      empresaRevenda, Aplicacao->DepartamentoUsuario()),
                        [](TSQLDataSet *s) { Aplicacao->SetModalidade(s->FieldByName(QStringLiteral("modalidade"))->AsString()); });
        LePrimeiraLinha(sdsConsultaLoc,
                        rtl::Preenche(QStringLiteral("select mecanico from ofi_mecanico where %1 and usuario = %2"),
                                      empresaRevenda, pUsuario),
                        [](TSQLDataSet *s) { Aplicacao->SetMecanicoUsuario(s->FieldByName(QStringLiteral("mecanico"))->AsInteger()); });
        LePrimeiraLinha(sdsConsultaLoc,
                        QStringLiteral("select TIPO_MARCA from GER_REVENDA where %1").arg(empresaRevenda),
                        [](TSQLDataSet *s) { Aplicacao->SetTipoMarca(s->FieldByName(QStringLiteral("TIPO_MARCA"))->AsString()); });

        // The outputs are read back only after every look-up. Where a look-up read no row, they
        // hold whatever value Aplicacao already had.
        pRamalUsuario = Aplicacao->RamalUsuario();
        pModalidade = Aplicacao->Modalidade();
        pTipoMarca = Aplicacao->TipoMarca();
        pVendedorUsuario = Aplicacao->VendedorUsuario();
        pDepartamentoUsuario = Aplicacao->DepartamentoUsuario();
        pMecanicoUsuario = Aplicacao->MecanicoUsuario();
    } catch (...) {
        // The log-in goes on with the data already refreshed; the cause goes
        // to the text log.
        GravaLog(PastaLog() + QStringLiteral("/Log.txt"), QStringLiteral("AtualizaVarLogin: "),
                 MensagemExcecao(std::current_exception()));
    }
}

// Departamento is reset first, so the caller never keeps an older value. Both results stay 0
// unless the callback sets them from a salesperson row of the user at that dealership.
int TdmGeralServer::BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int &Departamento)
{
    Departamento = 0;
    int vendedor = 0;
    LePrimeiraLinha(SqlDataSet(QStringLiteral("sdsAAux")),
                    rtl::Preenche(QStringLiteral("SELECT VENDEDOR, DEPARTAMENTO FROM FAT_VENDEDOR WHERE EMPRESA = %1 AND REVENDA = %2 AND USUARIO = %3"),
                                  Empresa, Revenda, Usuario),
                    [&](TSQLDataSet *s) {
                        vendedor = s->FieldByName(QStringLiteral("VENDEDOR"))->AsInteger();
                        Departamento = s->FieldByName(QStringLiteral("DEPARTAMENTO"))->AsInteger();
                    });
    return vendedor;
}

int TdmGeralServer::BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor)
{
    // The result stays 0 unless the callback sets it from a salesperson row. When several rows
    // match, only the first is read.
    int usuario = 0;
    LePrimeiraLinha(SqlDataSet(QStringLiteral("sdsAAux")),
                    rtl::Preenche(QStringLiteral("SELECT USUARIO FROM FAT_VENDEDOR WHERE EMPRESA = %1 AND REVENDA = %2 AND VENDEDOR = %3"),
                                  Empresa, Revenda, Vendedor),
                    [&](TSQLDataSet *s) { usuario = s->FieldByName(QStringLiteral("USUARIO"))->AsInteger(); });
    return usuario;
}

int TdmGeralServer::BuscaGerenteUsuario(int PUsuario)
{
    // The result stays 0 unless the callback sets it from the user's row in GER_USUARIO.
    int gerente = 0;
    LePrimeiraLinha(SqlDataSet(QStringLiteral("sdsAAux")),
                    QStringLiteral("SELECT GERENTE FROM GER_USUARIO WHERE USUARIO = %1").arg(PUsuario),
                    [&](TSQLDataSet *s) { gerente = s->FieldByName(QStringLiteral("GERENTE"))->AsInteger(); });
    return gerente;
}
