#pragma once
// Our own TaviraIntegracaoContabil01: the accounting-integration library of
// the DMS, as far as the financial integration uses it (session context,
// cross references of the title postings, accounting postings).
//
// Behind ITaviraIntegracaoContabil01 so that a test can install a fake
// (InstalaTaviraIntegracaoContabil01); the DLL_... functions call the
// implementation installed at the time of the call.
//
// Behaviour of the default implementation (TTaviraIntegracaoContabil01Padrao):
// - DLL_AtualizaTAplicacaoIntegracaoContabil01 keeps the context and the
//   connection for the calls that follow.
// - DLL_BuscaRefCruzada answers one number per set of its nine inputs
//   (company, dealership, cash box, bank, origin, title kind, event,
//   collection kind, side; texts trimmed, an empty one kept as "-"), kept in
//   CTB_REFCRUZADA; the first use of a set draws its number from the counter
//   GER_NUMERADOR CTB_REFCRUZADA/REFCRUZADA of the company and dealership and
//   stores the set, draw and row together (inside the caller's open
//   transaction, or in one of their own). The out dealership is the
//   dealership, the out text the number as text. The connection is the one of
//   the context; the flag is not used. -1 (out dealership 0, out text empty)
//   when the database fails or no connection was handed; the failure is
//   written to the Qt log. CTB_REFCRUZADA is this program's own table: on a
//   database without it (or without one of its columns) the answer is -1
//   before anything is written, and the callback is sent "mtError#$#"
//   "Integração contábil indisponível: a tabela CTB_REFCRUZADA não existe
//   neste banco (db/upgrade/bibliotecas.sql). Título não gerado." (once per
//   transaction of the connection: the writers of a posting go on after a
//   refusal and would be refused again for the same reason).
// - DLL_LancaContabilidade answers true and writes nothing unless the context
//   says LancamentosContabeis (conexao.dat's "[LANCAMENTOS_CONTABEIS]=S"):
//   the ledger is the dealership's, kept by its own account rules. When it
//   does, it needs CTB_LANCAMENTO with the columns below, TIPO_LANCAMENTO and
//   USUARIO being this program's own; without them it answers false before
//   anything is written and sends "Integração contábil indisponível: a tabela
//   CTB_LANCAMENTO não tem as colunas ... neste banco (db/upgrade/
//   bibliotecas.sql). Lançamento contábil não gerado." as above. It then
//   writes one CTB_LANCAMENTO row on the connection it
//   is given (the context's when none): EMPRESA, REVENDA, ANO_MES (yyyymm of the
//   date, or, for the date 0, of the context's processing date),
//   LANCAMENTO (counter GER_NUMERADOR CTB_LANCAMENTO/LANCAMENTO of the company
//   and dealership), OPERACAO (the first operation), REVENDA_OPERACAO (the
//   dealership), DOCUMENTO (the document number; null when empty), ORIGEM 'T',
//   VAL_LANCAMENTO (VAL_TITULO summed over the FIN_TITULO rows of the company,
//   dealership and operation, narrowed to TITULO = the document and DUPLICATA =
//   the installment when these are given; 0 when none), HIS_COMPLEMENTAR
//   (kind, a blank and the installment, trimmed), TIPO_LANCAMENTO (the kind)
//   and USUARIO. Draw and row are written together, as above. Answers false,
//   written to the Qt log, when a statement fails, when no connection was
//   handed, and for a document text that is not a whole number. The second
//   operation, the "null" text and the number are not used.
// The catalogue is asked once per connection and table (TabelasBiblioteca.h).
#include "platform/rtl/DateTime.h"

#include <QPointer>
#include <QString>

#include <functional>

class TSQLConnection;
class TDBXCallback;
struct TContextoTavira;
namespace biblioteca {
struct TTabelaExigida;
}

class ITaviraIntegracaoContabil01
{
public:
    virtual ~ITaviraIntegracaoContabil01() = default;
    virtual void AtualizaTAplicacaoIntegracaoContabil01(const TContextoTavira &Aplicacao,
                                                        TSQLConnection *Conexao,
                                                        int IDSessao) = 0;
    virtual int BuscaRefCruzada(int Empresa, int Revenda, int Caixa, int Banco, int Origem,
                                const QString &Tipo, const QString &Evento,
                                const QString &TipoCobranca, int &RevendaRefCruzada,
                                QString &RefCruzada, TDBXCallback *cbPfMensagem, bool Flag,
                                const QString &PagarReceber, int IDSessao) = 0;
    virtual bool LancaContabilidade(const QString &Tipo, TSQLConnection *Conexao, int Empresa,
                                    int Revenda, int Operacao, int OperacaoSegunda, int Usuario,
                                    TDBXCallback *cbPfMensagem, const QString &Nulo,
                                    rtl::TDateTime Data, int Zero, const QString &Duplicata,
                                    int Numero, const QString &Documento, int IDSessao) = 0;
};

class TTaviraIntegracaoContabil01Padrao : public ITaviraIntegracaoContabil01
{
public:
    void AtualizaTAplicacaoIntegracaoContabil01(const TContextoTavira &Aplicacao,
                                                TSQLConnection *Conexao, int IDSessao) override;
    int BuscaRefCruzada(int Empresa, int Revenda, int Caixa, int Banco, int Origem,
                        const QString &Tipo, const QString &Evento, const QString &TipoCobranca,
                        int &RevendaRefCruzada, QString &RefCruzada, TDBXCallback *cbPfMensagem,
                        bool Flag, const QString &PagarReceber, int IDSessao) override;
    bool LancaContabilidade(const QString &Tipo, TSQLConnection *Conexao, int Empresa,
                            int Revenda, int Operacao, int OperacaoSegunda, int Usuario,
                            TDBXCallback *cbPfMensagem, const QString &Nulo, rtl::TDateTime Data,
                            int Zero, const QString &Duplicata, int Numero,
                            const QString &Documento, int IDSessao) override;

private:
    // Whether the catalogue of `Conexao` has the table with its columns;
    // when not, the refusal is logged and sent through the callback.
    bool TemTabela(TSQLConnection &Conexao, const biblioteca::TTabelaExigida &Exigida,
                   const QString &Rotina, const QString &Consequencia, TDBXCallback *cbPfMensagem);

    QPointer<TSQLConnection> FConexao;
    std::function<rtl::TDateTime(bool, bool)> FDataHora;
    QString FBancoDados;
    bool FLancamentosContabeis = false;
    std::function<void(TDBXCallback *, const QString &)> FEnviaMensagem;
};

ITaviraIntegracaoContabil01 &TaviraIntegracaoContabil01();
void InstalaTaviraIntegracaoContabil01(ITaviraIntegracaoContabil01 *Implementacao);
TTaviraIntegracaoContabil01Padrao &TaviraIntegracaoContabil01Padrao();

void DLL_AtualizaTAplicacaoIntegracaoContabil01(const TContextoTavira &Aplicacao,
                                                TSQLConnection *Conexao, int IDSessao);
int DLL_BuscaRefCruzada(int Empresa, int Revenda, int Caixa, int Banco, int Origem,
                        const QString &Tipo, const QString &Evento, const QString &TipoCobranca,
                        int &RevendaRefCruzada, QString &RefCruzada, TDBXCallback *cbPfMensagem,
                        bool Flag, const QString &PagarReceber, int IDSessao);
bool DLL_LancaContabilidade(const QString &Tipo, TSQLConnection *Conexao, int Empresa,
                            int Revenda, int Operacao, int OperacaoSegunda, int Usuario,
                            TDBXCallback *cbPfMensagem, const QString &Nulo, rtl::TDateTime Data,
                            int Zero, const QString &Duplicata, int Numero,
                            const QString &Documento, int IDSessao);
