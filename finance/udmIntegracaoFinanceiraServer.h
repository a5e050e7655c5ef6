#pragma once
// The financial integration's server data module (TdmIntegracaoFinanceiraServer)
// and the unit routines its steps share: the bridges to the accounting and
// vehicle companion libraries and the cross-reference placeholders of the
// title statements.
//
// Bridges: each accounting bridge first hands TaviraIntegracaoContabil01 the
// session context, a connection and the server-session id (0 in this
// program); the vehicle bridges make no context call and pass the session id
// last. Nothing around the library calls catches: a library's exception
// reaches the caller unchanged.
#include "platform/rtl/DateTime.h"

#include <QString>

class TSQLConnection;
class TDBXCallback;

// ---- accounting (TaviraIntegracaoContabil01) ------------------------------------
// The cross-reference number of a title posting, -1 on failure; out: the
// reference's dealership and text. Works on the shared connection. Caixa,
// Banco and Origem are -1 when there is none.
int BuscaRefCruzada(int Empresa, int Revenda, int Caixa, int Banco, int Origem,
                    const QString &Tipo, const QString &Evento, const QString &TipoCobranca,
                    int &RevendaRefCruzada, QString &RefCruzada, TDBXCallback *cbPfMensagem,
                    bool Flag, const QString &PagarReceber);
// The accounting posting of a financial operation; false when it failed. The
// context call gets `Conexao`. `Data` is a date-time text in the process's
// format ("0" or empty: no date, the date-time 0); any other text that is no
// date raises rtl::EConvertError before the library is called.
bool LancaContabilidade(const QString &Tipo, TSQLConnection *Conexao, int Empresa, int Revenda,
                        int Operacao, int OperacaoSegunda, int Usuario,
                        TDBXCallback *cbPfMensagem, const QString &Nulo, const QString &Data,
                        int Zero, const QString &Duplicata, int Numero,
                        const QString &Documento);

// ---- vehicle data (TaviraVeiculoCompartilhado01) ------------------------------
int LerVeiculo(int Empresa, const QString &Veiculo, bool Flag);
// The bonus text: records separated by "§", fields by ";" (field 2 the group,
// 3 the communiqué reference, 4 the amount).
void BuscaDadosBonus(QString &Resultado, const QString &Veiculo, const QString &Chassi,
                     const QString &Modelo, const QString &Edicao, const QString &Pacote,
                     const QString &DtaFatFabrica, const QString &DtaVenda, int Empresa,
                     int AnoFabricacao, int AnoModelo, int Portas, const QString &GrupoBonus,
                     int Opcao);
double BuscaReferencia(const QString &Veiculo, const QString &Formula, int Empresa,
                       int LinhaFormula, rtl::TDateTime DataProcessamento);

// ---- cross-reference placeholders of a title statement --------------------------
// A writer's INSERT carries "@CAMPO_INTEGRACAO@" behind its last column and
// "@VALOR_INTEGRACAO@" behind its last value (case ignored). Filling them adds
// the columns REVENDA_REFCRUZADA and REFCRUZADA with the two numbers; removing
// them leaves the statement without. Only the statement's code is rewritten:
// the same words inside a quoted value (a history typed by a user) stay as
// they are.
QString PreencheRefCruzada(const QString &Comando, int RevendaRefCruzada, int RefCruzada);
QString RemoveRefCruzada(const QString &Comando);

// The server-session id handed to the companion libraries: this process has
// one session, 0.
inline constexpr int kIDSessaoFinanceiro = 0;
