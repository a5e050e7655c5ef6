/*
 * Test doubles for three companion-library interfaces that only record. Every override appends a
 * line naming the call and its inputs to chamadas. The two fakes that receive connections also
 * push each connection onto conexoes. Results and out parameters come straight from public fields
 * that a test sets beforehand. Nothing is computed from the inputs except the refused cross
 * reference in ContabilFake. InstalaFake registers a fake through the library's install function
 * and installs nullptr again when it goes out of scope, so a fake must outlive its guard.
 */
#pragma once
// Recording fakes of the companion libraries of the financial integration
// (TaviraFinanceiro01, TaviraIntegracaoContabil01, TaviraVeiculoCompartilhado01):
// each call is written down with its arguments (GravadorChamadas.h), the
// connections handed over are kept in order, and the answers are the fake's
// fields. A context call is written with the context's company, dealership
// and user: "AtualizaTAplicacao...(E1,R1,U0,con,0)".
//
// Install with the library's Instala... function (InstalaFake does it and
// puts the default back when the guard goes).
#include "platform/companion/TaviraFinanceiro01.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/companion/TaviraIntegracaoContabil01.h"
#include "platform/companion/TaviraVeiculoCompartilhado01.h"
#include "support/GravadorChamadas.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace fakes {

// Formats a context as in the header example: company 1, dealership 1 and user 0 give "E1,R1,U0".
inline QString Contexto(const TContextoTavira &c)
{
    return QStringLiteral("E%1,R%2,U%3").arg(c.Empresa).arg(c.Revenda).arg(c.Usuario);
}

// Each method records first and then answers, so a call that throws (FinalizaFinanceiro01) is
// still in chamadas.
class FinanceiroFake : public ITaviraFinanceiro01
{
public:
    QStringList chamadas;
    QList<TSQLConnection *> conexoes;
    // What InicializaFinanceiro01 returns; versao is what VersaoFinanceiro01 hands back.
    bool inicializa = true;
    QString versao = QStringLiteral("9.9");
    bool falhaFinalizacao = false;
    // Shared answer of LancaCaixaBancos and both CriaAdiantamento calls. titulo, duplicata and
    // mensagemErro fill their out parameters and stay zero or empty unless a test sets them.
    bool resultado = true;
    int titulo = 0;
    QString duplicata;
    QString mensagemErro;

    bool InicializaFinanceiro01(const QString &VersaoBD, int IDSessao) override
    {
        chamadas << gravador::Junta("InicializaFinanceiro01", VersaoBD, IDSessao);
        return inicializa;
    }
    void VersaoFinanceiro01(QString &Versao) override
    {
        chamadas << gravador::Junta("VersaoFinanceiro01");
        Versao = versao;
    }
    void FinalizaFinanceiro01(int IDSessao) override
    {
        chamadas << gravador::Junta("FinalizaFinanceiro01", IDSessao);
        // Lets a test make shutdown fail with std::runtime_error after the call has been recorded.
        if (falhaFinalizacao)
            throw std::runtime_error("a biblioteca falhou ao finalizar");
    }
    // The context is recorded in its E/R/U form rather than field by field, so an expected line
    // must match Contexto's format.
    void AtualizaTAplicacaoFinanceiro01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                        int IDSessao) override
    {
        chamadas << gravador::Junta("AtualizaTAplicacaoFinanceiro01", Contexto(Aplicacao), Conexao,
                                    IDSessao);
        conexoes << Conexao;
    }
    // Records all sixteen arguments, including the connection and callback pointers, so expected
    // lines depend on the pointer values the test passes.
    bool LancaCaixaBancos(TSQLConnection *Conexao, int Empresa, int Revenda, int RevendaTitulo,
                          int Operacao, int OperacaoPagamento, int NrPagamento,
                          const QString &BancoDados, const QString &TipoIntegracao,
                          const QString &DataLancamento, TDBXCallback *cbPfMensagem,
                          int pUsuario, double pTitulo, const QString &pDuplicata,
                          const QString &pTipo, int IDSessao) override
    {
        chamadas << gravador::Junta("LancaCaixaBancos", Conexao, Empresa, Revenda, RevendaTitulo,
                                    Operacao, OperacaoPagamento, NrPagamento, BancoDados,
                                    TipoIntegracao, DataLancamento, cbPfMensagem, pUsuario, pTitulo,
                                    pDuplicata, pTipo, IDSessao);
        conexoes << Conexao;
        return resultado;
    }
    // Only the inputs are recorded. iPfTitulo and vMensagemErro are overwritten from titulo and
    // mensagemErro on every call, whatever the caller passed in.
    bool CriaAdiantamentoTEF(TSQLConnection *cPfConexao, int iPfEmpresa, int iPfRevenda,
                             int iPfOperacao, int iPfCliente, int iPfBanco, int iPfUsuario,
                             const QString &sPfNroLote, int iPfParcelas, int iPfOrigem,
                             int iPfDepartamento, double dPfValor, const QString &sPfBancoDados,
                             const QString &sPfHistorico, const QString &tPfDataOperacao,
                             int &iPfTitulo, QString &vMensagemErro, TDBXCallback *cbPfMensagem,
                             int IDSessao, int iPfOrigemCartao, bool PixStoneBanking,
                             int iPfGrupo, int iPfTransacao, int iPfCondPag,
                             double dPfTaxaAdmin) override
    {
        chamadas << gravador::Junta("CriaAdiantamentoTEF", cPfConexao, iPfEmpresa, iPfRevenda,
                                    iPfOperacao, iPfCliente, iPfBanco, iPfUsuario, sPfNroLote,
                                    iPfParcelas, iPfOrigem, iPfDepartamento, dPfValor,
                                    sPfBancoDados, sPfHistorico, tPfDataOperacao, cbPfMensagem,
                                    IDSessao, iPfOrigemCartao, PixStoneBanking, iPfGrupo,
                                    iPfTransacao, iPfCondPag, dPfTaxaAdmin);
        conexoes << cPfConexao;
        iPfTitulo = titulo;
        vMensagemErro = mensagemErro;
        return resultado;
    }
    // Likewise, vTitulo, vDuplicata and vMensagemErro are left out of the record. They are always
    // replaced from the fields, even when resultado is false.
    bool CriaAdiantamentoTitulo(TSQLConnection *pConexao, int pEmpresa, int pRevenda,
                                int pOperacaoPagto, int pNroPagamento, const QString &pBancoDados,
                                const QString &pHistorico, const QString &pTipo, int &vTitulo,
                                QString &vDuplicata, QString &vMensagemErro,
                                TDBXCallback *cbPfMensagem, int IDSessao) override
    {
        chamadas << gravador::Junta("CriaAdiantamentoTitulo", pConexao, pEmpresa, pRevenda,
                                    pOperacaoPagto, pNroPagamento, pBancoDados, pHistorico, pTipo,
                                    cbPfMensagem, IDSessao);
        conexoes << pConexao;
        vTitulo = titulo;
        vDuplicata = duplicata;
        vMensagemErro = mensagemErro;
        return resultado;
    }
};

class ContabilFake : public ITaviraIntegracaoContabil01
{
public:
    QStringList chamadas;
    QList<TSQLConnection *> conexoes;
    QList<rtl::TDateTime> datas;  // of the accounting postings
    // Both are handed out by every BuscaRefCruzada call; refCruzada also goes out as text, so 42
    // gives "42".
    int refCruzada = 42;
    int revendaRefCruzada = 1;
    bool resultado = true;
    // The cross reference of this origin only is refused (-1).
    int origemRecusada = -2;

    void AtualizaTAplicacaoIntegracaoContabil01(const TContextoTavira &Aplicacao,
                                                TSQLConnection *Conexao, int IDSessao) override
    {
        chamadas << gravador::Junta("AtualizaTAplicacaoIntegracaoContabil01", Contexto(Aplicacao),
                                    Conexao, IDSessao);
        conexoes << Conexao;
    }
    // The out parameters are set even on refusal. With origemRecusada = 7, a call with Origem 7
    // returns -1 yet still yields RevendaRefCruzada 1 and RefCruzada "42", and any other origin
    // returns 42. The default -2 is refused only if a caller passes that origin.
    int BuscaRefCruzada(int Empresa, int Revenda, int Caixa, int Banco, int Origem,
                        const QString &Tipo, const QString &Evento, const QString &TipoCobranca,
                        int &RevendaRefCruzada, QString &RefCruzada, TDBXCallback *cbPfMensagem,
                        bool Flag, const QString &PagarReceber, int IDSessao) override
    {
        chamadas << gravador::Junta("BuscaRefCruzada", Empresa, Revenda, Caixa, Banco, Origem,
                                    Tipo, Evento, TipoCobranca, cbPfMensagem, Flag, PagarReceber,
                                    IDSessao);
        RevendaRefCruzada = revendaRefCruzada;
        RefCruzada = QString::number(refCruzada);
        return Origem == origemRecusada ? -1 : refCruzada;
    }
    // Each posting date is kept in datas in call order, alongside the recorded line, so tests can
    // compare dates without parsing chamadas.
    bool LancaContabilidade(const QString &Tipo, TSQLConnection *Conexao, int Empresa,
                            int Revenda, int Operacao, int OperacaoSegunda, int Usuario,
                            TDBXCallback *cbPfMensagem, const QString &Nulo, rtl::TDateTime Data,
                            int Zero, const QString &Duplicata, int Numero,
                            const QString &Documento, int IDSessao) override
    {
        chamadas << gravador::Junta("LancaContabilidade", Tipo, Conexao, Empresa, Revenda,
                                    Operacao, OperacaoSegunda, Usuario, cbPfMensagem, Nulo, Data,
                                    Zero, Duplicata, Numero, Documento, IDSessao);
        conexoes << Conexao;
        datas << Data;
        return resultado;
    }
};

// Unlike the other two fakes, it keeps no connection list; its answers come from veiculo, bonus
// and referencia.
class VeiculoFake : public ITaviraVeiculoCompartilhado01
{
public:
    QStringList chamadas;
    int veiculo = 1;
    QString bonus;
    double referencia = 0;

    int LerVeiculo(int Empresa, const QString &Veiculo, bool Flag, int IDSessao) override
    {
        chamadas << gravador::Junta("LerVeiculo", Empresa, Veiculo, Flag, IDSessao);
        return veiculo;
    }
    // Resultado is the out parameter and is not recorded; it is overwritten with bonus, which is
    // empty by default.
    void BuscaDadosBonus(QString &Resultado, const QString &Veiculo, const QString &Chassi,
                         const QString &Modelo, const QString &Edicao, const QString &Pacote,
                         const QString &DtaFatFabrica, const QString &DtaVenda, int Empresa,
                         int AnoFabricacao, int AnoModelo, int Portas, const QString &GrupoBonus,
                         int Opcao, int IDSessao) override
    {
        chamadas << gravador::Junta("BuscaDadosBonus", Veiculo, Chassi, Modelo, Edicao, Pacote,
                                    DtaFatFabrica, DtaVenda, Empresa, AnoFabricacao, AnoModelo,
                                    Portas, GrupoBonus, Opcao, IDSessao);
        Resultado = bonus;
    }
    double BuscaReferencia(const QString &Veiculo, const QString &Formula, int Empresa,
                           int LinhaFormula, rtl::TDateTime DataProcessamento,
                           int IDSessao) override
    {
        chamadas << gravador::Junta("BuscaReferencia", Veiculo, Formula, Empresa, LinhaFormula,
                                    DataProcessamento, IDSessao);
        return referencia;
    }
};

// Installs a fake for the guard's lifetime, then puts the default back.
class InstalaFake
{
public:
    // m_volta is set before the fake is installed, so the destructor always has the matching
    // uninstall. The fake's type chooses which of the three constructors runs.
    explicit InstalaFake(ITaviraFinanceiro01 &f)
        : m_volta([] { InstalaTaviraFinanceiro01(nullptr); })
    {
        InstalaTaviraFinanceiro01(&f);
    }
    explicit InstalaFake(ITaviraIntegracaoContabil01 &f)
        : m_volta([] { InstalaTaviraIntegracaoContabil01(nullptr); })
    {
        InstalaTaviraIntegracaoContabil01(&f);
    }
    explicit InstalaFake(ITaviraVeiculoCompartilhado01 &f)
        : m_volta([] { InstalaTaviraVeiculoCompartilhado01(nullptr); })
    {
        InstalaTaviraVeiculoCompartilhado01(&f);
    }
    // Installs nullptr for that interface whatever was installed before the guard, so nested
    // guards for the same interface do not restore the outer fake.
    ~InstalaFake() { m_volta(); }
    // Copying is forbidden so that the uninstall runs once per guard.
    InstalaFake(const InstalaFake &) = delete;
    InstalaFake &operator=(const InstalaFake &) = delete;

private:
    // Holds the uninstall for the interface the constructor chose.
    std::function<void()> m_volta;
};

} // namespace fakes
