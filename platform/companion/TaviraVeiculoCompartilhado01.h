#pragma once
// Our own TaviraVeiculoCompartilhado01: the shared vehicle library of the DMS,
// as far as the costing-formula bonus titles use it (vehicle look-up, bonus
// data, reference date). Its functions take the session id as their last
// argument and no session context: the default reads on the connection handed
// to it by DefineConexao (the financial integration module hands it the shared
// connection when it is created).
//
// Behind ITaviraVeiculoCompartilhado01 so that a test can install a fake
// (InstalaTaviraVeiculoCompartilhado01).
//
// Behaviour of the default implementation (TTaviraVeiculoCompartilhado01Padrao):
// - DLL_LerVeiculo answers 1 when VEI_VEICULO has the vehicle (its code given
//   as text) for the company, else 0 (also for a code that is not a whole
//   number). The flag is not used.
// - DLL_BuscaDadosBonus answers the rows of VEI_BONUS_VEICULO of the vehicle
//   (company and code) and the bonus group (every group when the group text
//   is empty), in ORDEM order, as records "n;GRUPO;REFERENCIA;VALOR" (n counts
//   from 1, a null text is empty, VALOR by rtl::FloatToStr: decimal comma, no
//   thousands separator) joined by "§"; "" when there are none. A ";" or "§"
//   inside GRUPO or REFERENCIA becomes a blank, so a record always reads back
//   as four fields. The other vehicle data and the option number are not used.
// - DLL_BuscaReferencia answers the date it was given.
// Without a connection, and on any database failure, the first two raise
// EDatabaseError. VEI_BONUS_VEICULO is this program's own table
// (db/upgrade/bibliotecas.sql): on a database without it, or without one of
// its columns (the catalogue asked once per connection, TabelasBiblioteca.h),
// DLL_BuscaDadosBonus raises EDatabaseError "Bônus do veículo indisponível: a
// tabela VEI_BONUS_VEICULO não existe neste banco (db/upgrade/bibliotecas.sql).
// Títulos do bônus não gerados." before it reads anything.
#include "platform/rtl/DateTime.h"

#include <QPointer>
#include <QString>

class TSQLConnection;

class ITaviraVeiculoCompartilhado01
{
public:
    virtual ~ITaviraVeiculoCompartilhado01() = default;
    virtual int LerVeiculo(int Empresa, const QString &Veiculo, bool Flag, int IDSessao) = 0;
    virtual void BuscaDadosBonus(QString &Resultado, const QString &Veiculo,
                                 const QString &Chassi, const QString &Modelo,
                                 const QString &Edicao, const QString &Pacote,
                                 const QString &DtaFatFabrica, const QString &DtaVenda,
                                 int Empresa, int AnoFabricacao, int AnoModelo, int Portas,
                                 const QString &GrupoBonus, int Opcao, int IDSessao) = 0;
    virtual double BuscaReferencia(const QString &Veiculo, const QString &Formula, int Empresa,
                                   int LinhaFormula, rtl::TDateTime DataProcessamento,
                                   int IDSessao) = 0;
};

class TTaviraVeiculoCompartilhado01Padrao : public ITaviraVeiculoCompartilhado01
{
public:
    int LerVeiculo(int Empresa, const QString &Veiculo, bool Flag, int IDSessao) override;
    void BuscaDadosBonus(QString &Resultado, const QString &Veiculo, const QString &Chassi,
                         const QString &Modelo, const QString &Edicao, const QString &Pacote,
                         const QString &DtaFatFabrica, const QString &DtaVenda, int Empresa,
                         int AnoFabricacao, int AnoModelo, int Portas, const QString &GrupoBonus,
                         int Opcao, int IDSessao) override;
    double BuscaReferencia(const QString &Veiculo, const QString &Formula, int Empresa,
                           int LinhaFormula, rtl::TDateTime DataProcessamento,
                           int IDSessao) override;

    // The connection the default reads on.
    void DefineConexao(TSQLConnection *Conexao) { FConexao = Conexao; }
    TSQLConnection *Conexao() const { return FConexao; }

private:
    TSQLConnection &ConexaoInformada() const;
    QPointer<TSQLConnection> FConexao;
};

ITaviraVeiculoCompartilhado01 &TaviraVeiculoCompartilhado01();
void InstalaTaviraVeiculoCompartilhado01(ITaviraVeiculoCompartilhado01 *Implementacao);
TTaviraVeiculoCompartilhado01Padrao &TaviraVeiculoCompartilhado01Padrao();

int DLL_LerVeiculo(int Empresa, const QString &Veiculo, bool Flag, int IDSessao);
void DLL_BuscaDadosBonus(QString &Resultado, const QString &Veiculo, const QString &Chassi,
                         const QString &Modelo, const QString &Edicao, const QString &Pacote,
                         const QString &DtaFatFabrica, const QString &DtaVenda, int Empresa,
                         int AnoFabricacao, int AnoModelo, int Portas, const QString &GrupoBonus,
                         int Opcao, int IDSessao);
double DLL_BuscaReferencia(const QString &Veiculo, const QString &Formula, int Empresa,
                           int LinhaFormula, rtl::TDateTime DataProcessamento, int IDSessao);
