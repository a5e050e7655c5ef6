// The origin policy of the parts server module on a private database: which
// percentage a dealership's parts parameters give for a part's origin, and
// what is left when the policy is off or the read fails.
#include "stock/udmPecaServer.h"
#include "support/SessaoFirebird.h"

#include <optional>

namespace {

class PoliticaOrigem : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        IniciaSessao(db.path(), 1, 1);
        modulo = std::make_unique<TdmPecaServer>(nullptr);
    }
    void TearDown() override
    {
        modulo.reset();
        EncerraSessao();
    }

    void Parametro(const QString &utiliza)
    {
        db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLITICA_ORIGEM_PC_IT, "
                               "PER_ORIGEM_NACIONAL_PC_IT, PER_ORIGEM_IMPORTADO_PC_IT) values (1, 1, %1, 10, 25)")
                    .arg(utiliza));
    }

    std::unique_ptr<TdmPecaServer> modulo;
};

struct TCasoOrigem
{
    const char *Utiliza;   // SQL literal of UTILIZA_POLITICA_ORIGEM_PC_IT, or nullptr for no row
    const char *Origem;
    bool Resultado;
    double Percentual;
};

} // namespace

TEST_F(PoliticaOrigem, PercentualPorOrigem)
{
    const TCasoOrigem casos[] = {
        {nullptr, "I", false, 0}, {"'S'", "I", true, 25}, {"'S'", "N", true, 10}, {"'S'", "i", true, 10},
        {"'S'", "", true, 10},    {"'N'", "I", false, 0}, {"null", "I", false, 0}, {"'s'", "I", false, 0},
    };
    for (const TCasoOrigem &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 / '%2'").arg(QString::fromLatin1(c.Utiliza ? c.Utiliza : "sem linha"),
                                                    QString::fromLatin1(c.Origem))
                         .toStdString());
        db.exec(QStringLiteral("delete from PEC_PARAMETRO"));
        if (c.Utiliza)
            Parametro(QString::fromLatin1(c.Utiliza));
        double percentual = -7;
        EXPECT_EQ(modulo->BuscaPercentualPoliticaOrigem(1, 1, QString::fromLatin1(c.Origem), percentual), c.Resultado);
        EXPECT_DOUBLE_EQ(percentual, c.Percentual);
        EXPECT_FALSE(modulo->sdsAuxA->Active());
    }
    // Another dealership's row does not count.
    double percentual = -7;
    EXPECT_FALSE(modulo->BuscaPercentualPoliticaOrigem(1, 2, QStringLiteral("I"), percentual));
    EXPECT_DOUBLE_EQ(percentual, 0);
}

TEST_F(PoliticaOrigem, LeituraQueFalhaChegaAoChamadorComODataSetFechado)
{
    db.exec(QStringLiteral("alter table PEC_PARAMETRO drop PER_ORIGEM_IMPORTADO_PC_IT"));
    double percentual = -7;
    EXPECT_ANY_THROW(modulo->BuscaPercentualPoliticaOrigem(1, 1, QStringLiteral("I"), percentual));
    EXPECT_DOUBLE_EQ(percentual, 0);
    EXPECT_FALSE(modulo->sdsAuxA->Active());
}
