// FindKey on an index of many records finds the same record a scan of the
// index order finds: the first one with the key, whatever the index's
// descending and case-insensitive fields, a partial key, nulls and a filter.
#include "platform/data/DBClient.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The position (RecNo) of the first record in index order whose first
// values equal `chave`; 0 when none. Reads the rows the way the cursor does.
int PrimeiroPorVarredura(TClientDataSet &cds, const QVariantList &chave, bool semCaixa)
{
    // Key position 0 is GRUPO, compared as integers; position 1 is NOME, compared as text with the
    // index's case rule; a null key value matches only a null field.
    const QStringList campos{QStringLiteral("GRUPO"), QStringLiteral("NOME")};
    cds.First();
    while (!cds.Eof()) {
        bool igual = true;
        // A partial key (one value) checks only GRUPO, so the first record of the group wins
        // whatever its NOME.
        for (int k = 0; k < chave.size() && igual; ++k) {
            TField *f = cds.FieldByName(campos[k]);
            if (chave[k].isNull())
                igual = f->IsNull();
            else if (k == 1)
                igual = !f->IsNull()
                        && f->AsString().compare(chave[k].toString(),
                                                 semCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
            else
                igual = !f->IsNull() && f->AsInteger() == chave[k].toInt();
        }
        // The scan walks from First in index order with the filter in force, so the RecNo returned
        // is the position FindKey must land on.
        if (igual)
            return cds.RecNo();
        cds.Next();
    }
    return 0;
}

TEST(UltFindKey, BuscaPorMetadeIgualAVarredura)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    cds.FieldDefs().Add(QStringLiteral("GRUPO"), ftInteger);
    cds.FieldDefs().Add(QStringLiteral("NOME"), ftString, 10);
    cds.CreateDataSet();
    // The fixed seed 43 gives the same 600 records every run; about one in ten GRUPO and NOME
    // values stays null, and GRUPO ranges from -5 to 34.
    QRandomGenerator gerador(43);
    // Names that differ only in case ("B"/"b", "Dd"/"dD") put equal keys next to each other under
    // a case-insensitive index.
    const QStringList nomes{"a", "B", "b", "c", "Dd", "dD", "e"};
    for (int i = 0; i < 600; ++i) {
        cds.Append();
        cds.FieldByName(QStringLiteral("ID"))->SetAsInteger(i);
        if (gerador.bounded(10) != 0)
            cds.FieldByName(QStringLiteral("GRUPO"))->SetAsInteger(int(gerador.bounded(40)) - 5);
        if (gerador.bounded(10) != 0)
            cds.FieldByName(QStringLiteral("NOME"))->SetAsString(nomes[int(gerador.bounded(nomes.size()))]);
        cds.Post();
    }

    // Per index: options for all fields, the fields sorted descending, the fields compared without
    // case, and whether the filter ID > 100 applies.
    const struct
    {
        const char *nome;
        TIndexOptions opcoes;
        const char *descendentes;
        const char *semCaixa;
        bool filtro;
    } indices[] = {
        {"IDX_A", {}, "", "", false},
        {"IDX_B", TIndexOptions(ixDescending), "", "", false},
        {"IDX_C", {}, "GRUPO", "NOME", false},
        {"IDX_D", TIndexOptions(ixCaseInsensitive), "NOME", "", true},
    };
    for (const auto &ix : indices) {
        SCOPED_TRACE(ix.nome);
        // The filter is switched off before each new index so the previous case's filter does not
        // carry over.
        cds.SetFiltered(false);
        cds.AddIndex(QString::fromLatin1(ix.nome), QStringLiteral("GRUPO;NOME"), ix.opcoes,
                     QString::fromLatin1(ix.descendentes), QString::fromLatin1(ix.semCaixa));
        cds.SetIndexName(QString::fromLatin1(ix.nome));
        if (ix.filtro) {
            cds.SetFilter(QStringLiteral("ID > 100"));
            cds.SetFiltered(true);
        }
        // NOME is compared without case when the whole index is case-insensitive or NOME is in its
        // case-insensitive list, as with IDX_C and IDX_D.
        const bool semCaixa = ix.opcoes.testFlag(ixCaseInsensitive) || QLatin1String(ix.semCaixa) == QLatin1String("NOME");
        // Groups -7 to 37 go past the data's -5..34 at both ends, so keys with no match are tried
        // too.
        for (int grupo = -7; grupo <= 37; ++grupo) {
            // Key shapes: group alone, group plus a name in two cases, group plus a null name, and
            // a null group plus a name.
            for (const QVariantList &chave :
                 {QVariantList{grupo}, QVariantList{grupo, QStringLiteral("b")}, QVariantList{grupo, QStringLiteral("dd")},
                  QVariantList{grupo, QVariant()}, QVariantList{QVariant(), QStringLiteral("c")}}) {
                const int esperado = PrimeiroPorVarredura(cds, chave, semCaixa);
                // FindKey starts from the same first record; on success its RecNo must equal the
                // scanned position.
                cds.First();
                const bool achou = cds.FindKey(chave);
                EXPECT_EQ(achou, esperado != 0) << grupo;
                if (achou) {
                    EXPECT_EQ(cds.RecNo(), esperado) << grupo;
                }
            }
        }
    }
}

} // namespace
