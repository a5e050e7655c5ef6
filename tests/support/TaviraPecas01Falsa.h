#pragma once
// A recording TaviraPecas01 for tests: installed while it lives, it keeps
// each item closing's arguments, in order, and answers as the test sets,
// writing nothing. The other functions behave as the default library.
//
//     TTaviraPecas01Falsa pecas01;
//     pecas01.Resposta = false;   // the next closings fail
#include "platform/companion/TaviraPecas01.h"
#include "platform/rtl/Conversions.h"

#include <QString>
#include <QStringList>

class TTaviraPecas01Falsa : public TTaviraPecas01Padrao
{
public:
    TTaviraPecas01Falsa() { InstalaTaviraPecas01(this); }
    ~TTaviraPecas01Falsa() override { InstalaTaviraPecas01(nullptr); }
    TTaviraPecas01Falsa(const TTaviraPecas01Falsa &) = delete;
    TTaviraPecas01Falsa &operator=(const TTaviraPecas01Falsa &) = delete;

    bool LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno,
                               rtl::TDateTime DataInicial, int IDSessao,
                               bool Encerramento) override
    {
        Encerramentos << QStringLiteral("LancaEncerramentoItem(%1, %2, %3, %4, %5, %6)")
                             .arg(QString::number(Empresa), QString::number(Revenda),
                                  QString::number(Codigo_Interno),
                                  rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), DataInicial),
                                  QString::number(IDSessao),
                                  Encerramento ? QStringLiteral("true") : QStringLiteral("false"));
        return Resposta;
    }

    // Every closing in order: "LancaEncerramentoItem(1, 1, 101, 17/03/2025 00:00, 0, false)".
    QStringList Encerramentos;
    bool Resposta = true;  // the answer of every closing
};
