// The workshop server module and its posting of an invoice of a field
// attendance (TransacionaNotaOficina): the held-outside and allocated counters
// of the invoice's items, the item order stamps, the OS parts that went out
// for the attendance and came back (or are taken back), and the closing of
// the invoice, its counter lines, CRM contact and attendance.
//
// Unlike the parts stock posting, one failing statement does not end the
// call: every INSERT, UPDATE and DELETE runs in its own guard, which logs the
// error and turns the answer false, and the posting goes on. The caller rolls
// back on false.
#include "stock/udmOficinaServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBErrors.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/MovimentoEstoque.h"

#include <cmath>
#include <functional>

TdmOficinaServer *dmOficinaServer = nullptr;

TdmOficinaServer::TdmOficinaServer(QObject *AOwner) : TModuloServidor(AOwner, RegrasConexaoServer())
{
    setObjectName(QStringLiteral("dmOficinaServer"));
    auto cria = [this](const char *nome) {
        auto *sds = new TSQLDataSet(this);
        sds->setObjectName(QString::fromLatin1(nome));
        // Every statement is one literal text: a ":" inside a quoted value
        // is no parameter.
        sds->SetParamCheck(false);
        return sds;
    };
    sdsAuxFechaNF = cria("sdsAuxFechaNF");
    sdsGravaItemAlocado = cria("sdsGravaItemAlocado");
    sdsAux = cria("sdsAux");
    sdsGravaOS = cria("sdsGravaOS");
    SetaConexao();
    dmOficinaServer = this;
}

TdmOficinaServer::~TdmOficinaServer()
{
    if (dmOficinaServer == this)
        dmOficinaServer = nullptr;
}

void TdmOficinaServer::SetaConexao()
{
    VinculaDataSets(dmConexao ? dmConexao->SQLConnection : nullptr);
}

namespace {

const char *const kMsgReabreSolicitada =
    "Nota fiscal de atendimento de campo que foi feito a devolução de item na O.S.";

// The text log of the statements the posting could not run.
void RegistraFalha(const QString &Comando, const QString &Erro)
{
    GravaLog(PastaLog() + QStringLiteral("/Log.txt"),
             QStringLiteral("TransacionaNotaOficina: ") + Comando + QStringLiteral(" - "), Erro);
}

// The invoice number as plain digits: a number that is not whole (or not a
// number at all) never reaches a statement.
QString NumeroNotaSQL(double Numero)
{
    if (!std::isfinite(Numero) || Numero != std::trunc(Numero) || std::fabs(Numero) >= 1e15)
        throw rtl::EConvertError(QStringLiteral("'") + rtl::FloatToStr(Numero)
                                 + QStringLiteral("' não é um número de nota fiscal válido"));
    return QString::number(qint64(Numero));
}

struct TArgumentosNotaOficina
{
    TSQLConnection *Conexao;
    int Empresa;
    int Revenda;
    int Contato;
    double NumeroNotaFiscal;
    int Contador;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    QString Acao;
    QString BancoDados;
    QString DataHora;
    QString Origem;
};

// One call of TransacionaNotaOficina, one member per step.
class TTransacaoNotaOficina
{
public:
    TTransacaoNotaOficina(TdmOficinaServer &Modulo, const TArgumentosNotaOficina &Args,
                          QString &MensagemErro)
        : M(Modulo), A(Args), MensagemErro(MensagemErro)
    {
    }

    bool Executa()
    {
        MensagemErro.clear();
        Prepara();
        // The four data sets are closed on every way out, a failing read too.
        struct TFecha
        {
            TdmOficinaServer &M;
            ~TFecha()
            {
                for (TSQLDataSet *sds : {M.sdsAuxFechaNF, M.sdsGravaItemAlocado, M.sdsAux, M.sdsGravaOS})
                    sds->Close();
            }
        } fecha{M};
        LeNota();
        PostaItens();
        if (Cancela() || Exclui())
            DesfazRetorno();
        if (A.Acao == QLatin1String("D"))
            MarcaRetorno();
        if (!Cancela() && !Exclui())
            FechaNota();
        return Resultado;
    }

private:
    bool Cancela() const { return A.Acao == QLatin1String("C"); }
    bool Exclui() const { return A.Acao == QLatin1String("E"); }
    bool Retorno() const { return A.Acao == QLatin1String("D"); }
    bool Remessa() const { return A.Acao == QLatin1String("S"); }

    // The arguments every statement depends on are checked here, before any
    // runs: the connection, the session, the operation's date and the
    // invoice number.
    void Prepara()
    {
        if (!A.Conexao)
            throw rtl::Exception(
                QStringLiteral("Conexão não informada para a transação da nota de atendimento externo."));
        if (!Aplicacao)
            throw rtl::Exception(
                QStringLiteral("Contexto da aplicação não criado para a transação da nota de atendimento externo."));
        DataOperacaoSQL = DataPSql(A.BancoDados, rtl::StrToDateTime(A.DataHora));
        NumeroNota = NumeroNotaSQL(A.NumeroNotaFiscal);
        Usuario = Aplicacao->Usuario();
        EmpresaSessao = Aplicacao->Empresa();
        RevendaSessao = Aplicacao->Revenda();
        if (Retorno())
            OrigemContato = QStringLiteral("E");
        else if (Remessa())
            OrigemContato = QStringLiteral("P");
        for (TSQLDataSet *sds : {M.sdsAuxFechaNF, M.sdsGravaItemAlocado, M.sdsAux, M.sdsGravaOS}) {
            sds->Close();
            sds->SetSQLConnection(A.Conexao);
        }
    }

    // ---- SQL pieces

    // The invoice key, its columns prefixed by Prefixo ("FMC." or nothing).
    QString ChaveNota(const QString &Prefixo = QString()) const
    {
        return Prefixo + QStringLiteral("EMPRESA = ") + QString::number(A.Empresa)
               + QStringLiteral("   AND ") + Prefixo + QStringLiteral("REVENDA = ")
               + QString::number(A.Revenda) + QStringLiteral("   AND ") + Prefixo
               + QStringLiteral("NUMERO_NOTA_FISCAL = ") + NumeroNota + QStringLiteral("   AND ")
               + Prefixo + QStringLiteral("SERIE_NOTA_FISCAL = ") + rtl::QuotedStr(A.SerieNotaFiscal)
               + QStringLiteral("   AND ") + Prefixo + QStringLiteral("TIPO_TRANSACAO = ")
               + rtl::QuotedStr(A.TipoTransacao) + QStringLiteral("   AND ") + Prefixo
               + QStringLiteral("CONTADOR = ") + QString::number(A.Contador);
    }
    // Company and dealership of the arguments.
    QString EmpresaRevenda() const
    {
        return QStringLiteral("EMPRESA = ") + QString::number(A.Empresa)
               + QStringLiteral("   AND REVENDA = ") + QString::number(A.Revenda);
    }

    // Runs one statement in its own guard. A database error is logged and
    // makes the answer false; the posting goes on. A value of a row that does
    // not read as a number (a null quantity) fails its statement the same
    // way: the statement cannot be written, as it could not run.
    bool Grava(TSQLDataSet *sds, const std::function<QString()> &Monta)
    {
        QString comando;
        try {
            comando = Monta();
        } catch (const rtl::EConvertError &e) {
            RegistraFalha(QStringLiteral("(comando não montado)"), MensagemExcecao(e));
            Resultado = false;
            return false;
        }
        try {
            sds->Close();
            sds->SetCommandText(comando);
            sds->ExecSQL(true);
            return true;
        } catch (const EDatabaseError &e) {
            RegistraFalha(comando, MensagemExcecao(e));
            Resultado = false;
            return false;
        }
    }
    bool Grava(TSQLDataSet *sds, const QString &Comando)
    {
        return Grava(sds, [&Comando] { return Comando; });
    }

    // ---- Steps

    // The invoice's contact (0 without a header) and the attendance whose OS
    // sent the parts (0 without one).
    void LeNota()
    {
        LePrimeiraLinha(M.sdsAuxFechaNF,
                        QStringLiteral("SELECT FMC.CONTATO"
                                       "  FROM FAT_MOVIMENTO_CAPA FMC"
                                       " INNER JOIN FAT_TIPO_TRANSACAO FTT"
                                       "    ON FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                                       " WHERE ")
                            + ChaveNota(QStringLiteral("FMC.")),
                        [this](TSQLDataSet *sds) {
                            ContatoNota = sds->FieldByName(QStringLiteral("CONTATO"))->AsInteger();
                        });
        LePrimeiraLinha(M.sdsAux,
                        QStringLiteral("SELECT NRO_ATENDIMENTO_EXTERNO FROM OFI_ATENDIMENTO WHERE ")
                            + EmpresaRevenda() + QStringLiteral("   AND CONTATO = ")
                            + QString::number(ContatoNota),
                        [this](TSQLDataSet *sds) {
                            AtendimentoExterno =
                                sds->FieldByName(QStringLiteral("NRO_ATENDIMENTO_EXTERNO"))->AsInteger();
                        });
    }

    // Per line: the counters, the cost totals and the item order stamp.
    void PostaItens()
    {
        TConsultaAberta linhas(M.sdsAuxFechaNF,
                               QStringLiteral("Select * from FAT_MOVIMENTO_ITEM WHERE ") + ChaveNota());
        TSQLDataSet *sds = M.sdsAuxFechaNF;
        for (sds->First(); !sds->Eof(); sds->Next()) {
            const int item = sds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
            const TField *quantidade = sds->FieldByName(QStringLiteral("QUANTIDADE"));
            if (Cancela() || Exclui() || Retorno())
                MovimentaContadores(item, quantidade);
            TotalCustoMedio += sds->FieldByName(QStringLiteral("VAL_CUSTO_MEDIO"))->AsFloat();
            TotalCustoMedioSemICMSRet +=
                sds->FieldByName(QStringLiteral("VAL_CUSTO_MEDIO_SEM_ICMSRET"))->AsFloat();
            if (Remessa() || Retorno())
                CarimbaOrdemTransacao(item);
        }
    }

    // A return brings the quantity back from outside into the allocated
    // stock; a cancellation or deletion of it sends it out again.
    void MovimentaContadores(int Item, const TField *Quantidade)
    {
        const QString saida = Retorno() ? movimento::kSinalMenos : movimento::kSinalMais;
        Grava(M.sdsGravaItemAlocado, [&] {
            const QString q = movimento::NumeroCampo(Quantidade);
            return movimento::AtualizaItemRevenda(
                movimento::Movimento(QStringLiteral("QTD_TERCEIROS"), saida, q) + QStringLiteral(", ")
                    + movimento::Movimento(QStringLiteral("QTD_ALOCADA"), movimento::TrocaSinal(saida), q),
                movimento::FiltroItem(A.Empresa, A.Revenda, Item));
        });
    }

    // The item's transaction order moves on by one and the invoice's lines
    // of the item carry the new value. A null order stays null in the item
    // and is stamped as 0 on the lines.
    void CarimbaOrdemTransacao(int Item)
    {
        const QString filtroItem = movimento::FiltroItem(A.Empresa, A.Revenda, Item);
        Grava(M.sdsGravaItemAlocado,
              movimento::AtualizaItemRevenda(QStringLiteral("ORDEM_TRANSACAO = ORDEM_TRANSACAO + 1"),
                                             filtroItem));
        int ordem = 0;
        LePrimeiraLinha(M.sdsGravaItemAlocado,
                        QStringLiteral("SELECT ORDEM_TRANSACAO FROM PEC_ITEM_REVENDA") + filtroItem,
                        [&ordem](TSQLDataSet *sds) {
                            ordem = sds->FieldByName(QStringLiteral("ORDEM_TRANSACAO"))->AsInteger();
                        });
        Grava(M.sdsGravaItemAlocado,
              QStringLiteral("UPDATE FAT_MOVIMENTO_ITEM SET ORDEM_TRANSACAO = ") + QString::number(ordem)
                  + QStringLiteral(" WHERE ") + ChaveNota() + QStringLiteral("   AND ITEM_ESTOQUE = ")
                  + QString::number(Item));
    }

    // Cancellation or deletion of a return: the header goes, the requested
    // parts of the OS parts it returned are reopened and the parts go back
    // to 'T' without a return contact.
    void DesfazRetorno()
    {
        if (Cancela()) {
            Grava(M.sdsAuxFechaNF,
                  QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET STATUS = 'C', DTA_CANCELAMENTO_NOTA = ")
                      + DataOperacaoSQL + QStringLiteral(", USUARIO_CANCELAMENTO = ")
                      + QString::number(Usuario) + QStringLiteral(" WHERE ") + ChaveNota());
        } else {
            Grava(M.sdsAuxFechaNF, QStringLiteral("DELETE FROM FAT_MOVIMENTO_ITEM WHERE ") + ChaveNota());
            Grava(M.sdsAuxFechaNF, QStringLiteral("DELETE FROM FAT_MOVIMENTO_CAPA WHERE ") + ChaveNota());
        }
        ReabreSolicitadas();
        Grava(M.sdsAuxFechaNF,
              QStringLiteral("UPDATE OFI_PECA_OS SET CONTATO_NF_RETORNO = NULL, SITUACAO = 'T'"
                             " WHERE EMPRESA = ")
                  + QString::number(EmpresaSessao) + QStringLiteral("   AND REVENDA = ")
                  + QString::number(RevendaSessao) + QStringLiteral("   AND CONTATO_NF_RETORNO = ")
                  + QString::number(ContatoNota));
    }

    void ReabreSolicitadas()
    {
        TConsultaAberta pecas(M.sdsAux, QStringLiteral("SELECT * FROM OFI_PECA_OS WHERE ") + EmpresaRevenda()
                                            + QStringLiteral("   AND CONTATO_NF_RETORNO = ")
                                            + QString::number(ContatoNota));
        TSQLDataSet *sds = M.sdsAux;
        auto campo = [sds](const char *nome) { return sds->FieldByName(QString::fromLatin1(nome)); };
        for (sds->First(); !sds->Eof(); sds->Next()) {
            // A part that was not requested has no requested part to reopen.
            if (campo("CONTATO")->IsNull() || campo("NRO_SOLICITACAO")->IsNull()
                || campo("NRO_LANCAMENTO_SOL")->IsNull())
                continue;
            const QString comando =
                QStringLiteral("UPDATE OFI_PECA_SOLICITADA SET SITUACAO = 5 WHERE EMPRESA = ")
                + QString::number(campo("EMPRESA")->AsInteger()) + QStringLiteral("   AND REVENDA = ")
                + QString::number(campo("REVENDA")->AsInteger()) + QStringLiteral("   AND CONTATO = ")
                + QString::number(campo("CONTATO")->AsInteger())
                + QStringLiteral("   AND NRO_SOLICITACAO = ")
                + QString::number(campo("NRO_SOLICITACAO")->AsInteger())
                + QStringLiteral("   AND NRO_LANCAMENTO = ")
                + QString::number(campo("NRO_LANCAMENTO_SOL")->AsInteger());
            if (!Grava(M.sdsGravaItemAlocado, comando))
                MensagemErro = QString::fromUtf8(kMsgReabreSolicitada);
        }
    }

    // A return: the OS parts of the sending attendance among this invoice's
    // items come back, and their requested parts are done. Without an OS of
    // that attendance the parts are found by their remittance contact alone;
    // with one, by the attendance as their contact, sent out and still away.
    void MarcaRetorno()
    {
        int nroOS = 0;
        LePrimeiraLinha(M.sdsAux,
                        QStringLiteral("SELECT NRO_OS FROM OFI_ORDEM_SERVICO WHERE ") + EmpresaRevenda()
                            + QStringLiteral("   AND CONTATO = ") + QString::number(AtendimentoExterno),
                        [&nroOS](TSQLDataSet *sds) {
                            nroOS = sds->FieldByName(QStringLiteral("NRO_OS"))->AsInteger();
                        });
        const QString atendimento = QString::number(AtendimentoExterno);
        const bool semOS = nroOS < 1;

        Grava(M.sdsAuxFechaNF,
              QStringLiteral("UPDATE OFI_PECA_OS SET CONTATO_NF_RETORNO = ") + QString::number(A.Contato)
                  + QStringLiteral(", SITUACAO = 'R' WHERE ") + EmpresaRevenda()
                  + QStringLiteral("   AND TIPO_LANCAMENTO = 1"
                                   "   AND ITEM_ESTOQUE IN (SELECT ITEM_ESTOQUE FROM FAT_MOVIMENTO_ITEM WHERE ")
                  + ChaveNota() + QStringLiteral(")")
                  + (semOS ? QStringLiteral("   AND CONTATO_NF_REMESSA = ") + atendimento
                           : QStringLiteral("   AND CONTATO = ") + atendimento
                                 + QStringLiteral("   AND CONTATO_NF_REMESSA IS NOT NULL "
                                                  "   AND SITUACAO = 'T'")));

        const QString empresa = QString::number(A.Empresa);
        const QString revenda = QString::number(A.Revenda);
        Grava(M.sdsAuxFechaNF,
              QStringLiteral("UPDATE OFI_PECA_SOLICITADA SET SITUACAO = 9"
                             " WHERE EXISTS (SELECT 1 FROM OFI_PECA_OS OPO"
                             " WHERE OPO.EMPRESA = ")
                  + empresa + QStringLiteral("   AND OPO.REVENDA = ") + revenda
                  + QStringLiteral("   AND OPO.SITUACAO = 'R'"
                                   "   AND OPO.TIPO_LANCAMENTO = 1"
                                   "   AND OPO.NRO_LANCAMENTO_SOL IS NOT NULL"
                                   "   AND OPO.EMPRESA = OFI_PECA_SOLICITADA.EMPRESA"
                                   "   AND OPO.REVENDA = OFI_PECA_SOLICITADA.REVENDA"
                                   "   AND OPO.CONTATO = OFI_PECA_SOLICITADA.CONTATO"
                                   "   AND OPO.NRO_SOLICITACAO = OFI_PECA_SOLICITADA.NRO_SOLICITACAO"
                                   "   AND OPO.NRO_LANCAMENTO_SOL = OFI_PECA_SOLICITADA.NRO_LANCAMENTO")
                  + (semOS ? QStringLiteral("   AND OPO.CONTATO_NF_REMESSA = ") + atendimento
                           : QStringLiteral("   AND OPO.CONTATO = ") + atendimento
                                 + QStringLiteral("   AND OPO.CONTATO_NF_REMESSA IS NOT NULL "
                                                  "   AND OPO.CONTATO_NF_RETORNO IS NOT NULL "))
                  + QStringLiteral(")"));
    }

    // Every action but a cancellation or deletion closes the invoice.
    void FechaNota()
    {
        Grava(M.sdsAuxFechaNF,
              QStringLiteral("UPDATE FAT_MOVIMENTO_ITEM SET CALCULADO = 'F' WHERE ") + ChaveNota());
        if (Retorno() || Remessa())
            Grava(M.sdsAuxFechaNF, [this] {
                return QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET TOT_CUSTO_MEDIO = ")
                       + movimento::NumeroCalculado(TotalCustoMedio)
                       + QStringLiteral(", TOT_CUSTO_MEDIO_SEM_ICMSRET = ")
                       + movimento::NumeroCalculado(TotalCustoMedioSemICMSRet)
                       + QStringLiteral(" WHERE ") + ChaveNota();
            });
        // An invoice without an attendance (a supplier's) has no counter
        // lines or attendance of its own: those numbered 0 are not its to
        // delete or close.
        if (ContatoNota != 0 && (A.Origem.isEmpty() || A.Origem == QLatin1String("ST")))
            Grava(M.sdsAuxFechaNF, QStringLiteral("DELETE FROM PEC_PECA_BALCAO WHERE ") + EmpresaRevenda()
                                       + QStringLiteral("   AND ATENDE_BALCAO = ")
                                       + QString::number(ContatoNota));
        // An action without a contact origin closes no contact. The statement
        // is not run at all: a blank CHAR(1) origin equals '' on Firebird and
        // SQL Server, and such a contact is not this posting's to close.
        if (!OrigemContato.isEmpty())
            Grava(M.sdsAuxFechaNF,
                  QStringLiteral("UPDATE CAC_CONTATO SET SITUACAO = 'F', RESULTADO = 'R', DTA_FECHAMENTO = ")
                      + DataOperacaoSQL + QStringLiteral(" WHERE ") + FiltroContato());
        if (ContatoNota != 0)
            Grava(M.sdsAuxFechaNF, QStringLiteral("UPDATE OFI_ATENDIMENTO SET SITUACAO = 9 WHERE ")
                                       + EmpresaRevenda() + QStringLiteral("   AND CONTATO = ")
                                       + QString::number(ContatoNota)
                                       + QStringLiteral("   AND ORIGEM = 'P'"));
        if (!OrigemContato.isEmpty())
            RegistraProvidencia();
    }

    QString FiltroContato() const
    {
        return EmpresaRevenda() + QStringLiteral("   AND CONTATO = ") + QString::number(ContatoNota)
               + QStringLiteral("   AND ORIGEM = ") + rtl::QuotedStr(OrigemContato);
    }

    // The closing recorded on the contact as a measure by the user who
    // opened it, when the contact knows that user and its form of contact.
    void RegistraProvidencia()
    {
        int usuarioAbriu = 0;
        int formaContato = 0;
        LePrimeiraLinha(M.sdsAux,
                        QStringLiteral("SELECT USUARIO_ABRIU, FORMA_CONTATO FROM CAC_CONTATO WHERE ")
                            + FiltroContato(),
                        [&](TSQLDataSet *sds) {
                            usuarioAbriu = sds->FieldByName(QStringLiteral("USUARIO_ABRIU"))->AsInteger();
                            formaContato = sds->FieldByName(QStringLiteral("FORMA_CONTATO"))->AsInteger();
                        });
        if (usuarioAbriu <= 0 || formaContato <= 0)
            return;
        int providencia = 1;
        LePrimeiraLinha(M.sdsAux,
                        QStringLiteral("SELECT MAX(PROVIDENCIA) AS PROVIDENCIA FROM CAC_PROVIDENCIA WHERE ")
                            + EmpresaRevenda() + QStringLiteral("   AND CONTATO = ")
                            + QString::number(ContatoNota),
                        [&providencia](TSQLDataSet *sds) {
                            providencia = sds->FieldByName(QStringLiteral("PROVIDENCIA"))->AsInteger() + 1;
                        });
        const QString usuario = QString::number(usuarioAbriu);
        Grava(M.sdsAuxFechaNF,
              QStringLiteral("INSERT INTO CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, USUARIO,"
                             " FORMA_CONTATO, TIPO_PROVIDENCIA, SUB_TIPO_PROVIDENCIA, DTA_PROVIDENCIA,"
                             " DES_PROVIDENCIA, ATIVO_PASSIVO, USUARIO_ENCAMINHADO) VALUES (")
                  + QString::number(A.Empresa) + QStringLiteral(", ") + QString::number(A.Revenda)
                  + QStringLiteral(", ") + QString::number(ContatoNota) + QStringLiteral(", ")
                  + QString::number(providencia) + QStringLiteral(", ") + usuario + QStringLiteral(", ")
                  + QString::number(formaContato) + QStringLiteral(", 'F', 'N', ") + DataOperacaoSQL
                  + QStringLiteral(", 'VENDA EXECUTADA', 'P', ") + usuario + QStringLiteral(")"));
    }

    TdmOficinaServer &M;
    const TArgumentosNotaOficina &A;
    QString &MensagemErro;

    bool Resultado = true;
    QString DataOperacaoSQL;
    QString NumeroNota;
    int Usuario = 0;
    int EmpresaSessao = 0;
    int RevendaSessao = 0;
    QString OrigemContato;
    int ContatoNota = 0;
    int AtendimentoExterno = 0;
    double TotalCustoMedio = 0;
    double TotalCustoMedioSemICMSRet = 0;
};

} // namespace

bool TdmOficinaServer::TransacionaNotaOficina(TSQLConnection *Conexao, int Empresa, int Revenda,
                                              int Contato, double NumeroNotaFiscal, int Contador,
                                              const QString &SerieNotaFiscal,
                                              const QString &TipoTransacao, const QString &Acao,
                                              const QString &BancoDados, const QString &DataHora,
                                              QString &MensagemErro, const QString &Origem)
{
    const TArgumentosNotaOficina args{Conexao,       Empresa, Revenda,    Contato,
                                      NumeroNotaFiscal, Contador, SerieNotaFiscal, TipoTransacao,
                                      Acao,          BancoDados, DataHora, Origem};
    return TTransacaoNotaOficina(*this, args, MensagemErro).Executa();
}
