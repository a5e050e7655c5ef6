// Shared pieces of the record search dialog and record picker tests: a
// Firebird copy whose menu 10 is a maintenance screen (type 'M') and is the
// menu in use, with the process-wide kind "INTERBASE"; motives of company 1,
// one of them inactive for consultation.
#pragma once

#include "grid_apoio.h"

#include "components/EditSelRegistro.h"
#include "framework/UVariaveis.h"

#include <QSqlQuery>
#include <memory>

namespace selregteste {

class ComMenuManutencao : public gridteste::ComDialogos
{
protected:
    void SetUp() override
    {
        banco = std::make_unique<gridteste::Banco>();
        menuAnterior = MenuAtual;
        bancoAnterior = BancoDadosGlobal;
        MenuAtual = 10;
        BancoDadosGlobal = QStringLiteral("INTERBASE");
        TEditSelRegistro::EsqueceTipoTela();
        Db().exec(QStringLiteral("insert into GER_MENU (MENU, TIPO_TELA) values (10, 'M')"));
    }
    void TearDown() override
    {
        banco.reset();
        MenuAtual = menuAnterior;
        BancoDadosGlobal = bancoAnterior;
        TEditSelRegistro::EsqueceTipoTela();
    }

    TestDatabase &Db() { return banco->db; }
    TSQLConnection *Conexao() { return banco->conexao.get(); }

    // Motives 1 (type 'A', active), 2 ('B', inactive) and 3 ('a', no flag)
    // of company 1; motive 4 ('C') of company 2.
    void InsereMotivos()
    {
        Db().load({
            QStringLiteral("insert into GER_MOTIVO (EMPRESA, REVENDA, MOTIVO, TIPO_MOTIVO, INATIVO_CONSULTAS) "
                           "values (1, 1, 1, 'A', 'N')"),
            QStringLiteral("insert into GER_MOTIVO (EMPRESA, REVENDA, MOTIVO, TIPO_MOTIVO, INATIVO_CONSULTAS) "
                           "values (1, 1, 2, 'B', 'S')"),
            QStringLiteral("insert into GER_MOTIVO (EMPRESA, REVENDA, MOTIVO, TIPO_MOTIVO) values (1, 2, 3, 'a')"),
            QStringLiteral("insert into GER_MOTIVO (EMPRESA, REVENDA, MOTIVO, TIPO_MOTIVO, INATIVO_CONSULTAS) "
                           "values (2, 1, 4, 'C', 'N')"),
        });
    }

    // Rows a statement returns on the test database.
    int Linhas(const QString &sql)
    {
        QSqlQuery q(Db().database());
        if (!q.exec(sql)) {
            ADD_FAILURE() << "statement failed: " << sql.toStdString();
            return -1;
        }
        int n = 0;
        while (q.next())
            ++n;
        return n;
    }

    std::unique_ptr<gridteste::Banco> banco;

private:
    int menuAnterior = 0;
    QString bancoAnterior;
};

} // namespace selregteste
