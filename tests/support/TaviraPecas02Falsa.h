#pragma once
// A recording TaviraPecas02 for tests: installed while it lives, it keeps
// every call with its arguments, in order, and raises on demand instead of
// correcting anything.
//
//     TTaviraPecas02Falsa pecas02;
//     pecas02.Falha = "sem licença";   // the next AcertaEstoque calls raise it
#include "platform/companion/TaviraPecas02.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TTaviraPecas02Falsa : public ITaviraPecas02
{
public:
    struct TAcerto
    {
        int Empresa = 0, Revenda = 0, ItemEstoque = 0;
        rtl::TDateTime Data = 0;
        bool Indicador = false;
        int Opcao = 0;
    };

    TTaviraPecas02Falsa() { InstalaTaviraPecas02(this); }
    ~TTaviraPecas02Falsa() override { InstalaTaviraPecas02(nullptr); }
    TTaviraPecas02Falsa(const TTaviraPecas02Falsa &) = delete;
    TTaviraPecas02Falsa &operator=(const TTaviraPecas02Falsa &) = delete;

    void AtualizaTAplicacaoPecas02(const TContextoTavira &, TSQLConnection *PConexao,
                                   int IDSessao) override
    {
        Conexao = PConexao;
        Chamadas << QStringLiteral("AtualizaTAplicacaoPecas02(%1)").arg(IDSessao);
    }
    void AcertaEstoque(int Empresa, int Revenda, int ItemEstoque, rtl::TDateTime Data,
                       bool Indicador, int Opcao) override
    {
        Acertos.push_back({Empresa, Revenda, ItemEstoque, Data, Indicador, Opcao});
        Chamadas << QStringLiteral("AcertaEstoque(%1, %2, %3, %4, %5, %6)")
                        .arg(QString::number(Empresa), QString::number(Revenda),
                             QString::number(ItemEstoque),
                             rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), Data),
                             Indicador ? QStringLiteral("true") : QStringLiteral("false"),
                             QString::number(Opcao));
        if (!Falha.isEmpty())
            throw rtl::Exception(Falha);
    }

    // Every call in order: "AtualizaTAplicacaoPecas02(0)",
    // "AcertaEstoque(1, 1, 100, 17/03/2026 00:00, false, 0)".
    QStringList Chamadas;
    QVector<TAcerto> Acertos;
    TSQLConnection *Conexao = nullptr;  // the last one handed over
    QString Falha;                      // not empty: AcertaEstoque raises it
};
