#include "check/ConsultaSegundoPlano.h"

#include "framework/udmConexao.h"
#include "platform/data/DBErrors.h"

#include <QScopeGuard>
#include <QThread>

TConsultaSegundoPlano::~TConsultaSegundoPlano()
{
    Aguarda();
}

void TConsultaSegundoPlano::Inicia(TdmConexao *conexao, const QString &comando)
{
    if (m_thread)
        throw EDatabaseError(QStringLiteral("Uma consulta já está em andamento."));
    if (!conexao)
        throw EDatabaseError(QStringLiteral("Módulo de conexão não criado."));
    m_consultou = false;
    m_dataSet.reset();
    m_excecao = nullptr;

    TSQLConnection *sql = conexao->SQLConnection;
    QThread *dono = thread();
    std::unique_ptr<QThread> trabalho(QThread::create([this, conexao, sql, comando, dono] {
        // The connection goes back on every exit, before the thread ends
        // (finished is emitted after this returns).
        const auto devolve = qScopeGuard([sql, dono] { sql->Devolve(dono); });
        try {
            std::unique_ptr<TClientDataSet> cds;
            m_consultou = conexao->RetornaDataset(cds, comando);
            // Made on this thread: it must belong to the form's thread, whose
            // views connect to its signals.
            if (cds)
                cds->moveToThread(dono);
            m_dataSet = std::move(cds);
        } catch (...) {
            m_excecao = std::current_exception();
        }
    }));
    sql->EmprestaPara(trabalho.get());
    m_thread = trabalho.release();
    connect(m_thread, &QThread::finished, this, &TConsultaSegundoPlano::Termina);
    m_thread->start();
}

// On this object's thread, after the worker returned: the results written by
// the worker are visible once wait() has answered.
void TConsultaSegundoPlano::Termina()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    emit Concluida();
}

void TConsultaSegundoPlano::Aguarda()
{
    if (!m_thread)
        return;
    disconnect(m_thread, nullptr, this, nullptr);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_dataSet.reset();
}
