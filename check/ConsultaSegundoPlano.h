#pragma once
// The check's statement run on a worker thread, so that the main form keeps
// painting (and shows that it works) while the engine computes the result.
// Called by TfrmPrincipal::ExecutaVerificacao.
//
// The process has one connection. For the time of the statement it is lent
// to the worker (TSQLConnection::EmprestaPara): the form refuses a new check
// while EmAndamento() is true, and the connection's timers skip their turn.
// The worker runs TdmConexao::RetornaDataset, hands the dataset it made to
// the form's thread and gives the connection back;
// only then is Concluida emitted, on the form's thread, and the result may
// be taken. Nothing of the result is read on the form's thread before that,
// and no event loop is started here: the form's own loop keeps running.
#include "platform/data/DBClient.h"

#include <QObject>
#include <QString>

#include <exception>
#include <memory>

class QThread;
class TdmConexao;

class TConsultaSegundoPlano : public QObject
{
    Q_OBJECT
public:
    explicit TConsultaSegundoPlano(QObject *parent = nullptr) : QObject(parent) {}
    // Waits for a statement still running (the form closing during a check).
    ~TConsultaSegundoPlano() override;

    // Starts `comando` on a worker. Raises (nothing started) when one is
    // running already or the connection cannot be lent.
    void Inicia(TdmConexao *conexao, const QString &comando);
    bool EmAndamento() const { return m_thread != nullptr; }
    // Blocks until a running statement ended; its result is dropped and
    // Concluida is not emitted.
    void Aguarda();

    // ---- the result, read in the Concluida handler --------------------------
    // What RetornaDataset answered (false: the message is in the connection
    // module's GetMensagemErro, as before).
    bool Consultou() const { return m_consultou; }
    // The dataset made by the worker, now owned by the caller's thread.
    std::unique_ptr<TClientDataSet> TomaDataSet() { return std::move(m_dataSet); }
    // An exception the worker caught (none when null); the caller rethrows it
    // where it reports failures of the check.
    std::exception_ptr Excecao() const { return m_excecao; }

signals:
    void Concluida();

private:
    void Termina();

    QThread *m_thread = nullptr;
    bool m_consultou = false;
    std::unique_ptr<TClientDataSet> m_dataSet;
    std::exception_ptr m_excecao;
};
