#pragma once
// Process-wide values of the interface components. The components copy them
// when they are created; the session context and the connection check write
// them. Everything here lives on the user-interface thread.

#include <QString>

class QObject;
class TdmConexaoServerClient;

// Technology text the grid components copy: "DATASNAP" would send them through
// the remote provider; the connection check leaves it empty.
extern QString TecnologiaPadrao;
// The database kind as the components see it (copied from TAplicacao::BancoDados
// by the connection check).
extern QString BancoDadosPadrao;
// Export folder the grid button bar puts in front of its default file names;
// kept equal to TAplicacao::DirArquivosExportacao by that property's writer.
extern QString DiretorioExportacaoPadrao;
// Remote-server component and client proxy the grid components copy for the
// remote path; nothing in this program assigns them.
extern QObject *RemoteServerPadrao;
extern TdmConexaoServerClient *ConexaoServerClientPadrao;
// Code of the menu entry in use (nothing in this program sets it).
extern int MenuAtual;

// Other modules know the same variables by these names.
inline QString &TecnologiaGlobal = TecnologiaPadrao;
inline QString &BancoDadosGlobal = BancoDadosPadrao;
inline QString &DirArquivosExportacaoGlobal = DiretorioExportacaoPadrao;
inline QObject *&RemoteServerGlobal = RemoteServerPadrao;
inline TdmConexaoServerClient *&ConexaoServerClientGlobal = ConexaoServerClientPadrao;

// Who receives contacts distributed to a campaign; handed to the server as the
// ordinal number. Scoped, so that the short names cannot clash with fields and
// variables of the same names elsewhere.
enum class TTipoEncaminhamento { Operador = 0, Vendedor = 1, Ambos = 2 };
enum class TPrioridadeEncaminhamento { UltimoUsuario = 0, VendedorCadastroCliente = 1 };

// Empties the text variables, as the unit does when the process ends.
void LimpaVariaveisPadrao();
