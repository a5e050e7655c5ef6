// A dataset's field look-up by name: the rules of QString::compare without
// case, the first of two fields of the same name, and the answers after
// fields are added, removed, moved or renamed once look-ups have been made.
#include "platform/data/DBClient.h"
#include <gtest/gtest.h>

#include <memory>

namespace {

// A field of `cds` named `nome`, made as a form makes its persistent fields.
TField *Campo(TClientDataSet &cds, const QString &nome)
{
    auto *f = new TStringField;
    f->SetFieldName(nome);
    f->SetSize(10);
    f->SetDataSet(&cds);
    return f;
}

// The position of the field `nome` finds in `cds`, -1 when none.
int Posicao(const TClientDataSet &cds, const QString &nome)
{
    const TField *f = cds.FindField(nome);
    return f ? f->Index() : -1;
}

TEST(DataFindField, NamesMatchAsTheComparisonWithoutCaseSays)
{
    TClientDataSet cds;
    const QStringList nomes{QStringLiteral("CODIGO"),       QStringLiteral("Descrição"), QStringLiteral("VALOR"),
                            QStringLiteral("valor"),        QStringLiteral("ΣΑΛΑ"),     QStringLiteral("KM"),
                            QStringLiteral("STRASSE"),      QStringLiteral("A\U0001D11EB"), QString()};
    for (const QString &n : nomes)
        Campo(cds, n);

    const struct
    {
        QString nome;
        int posicao;
    } casos[] = {
        {QStringLiteral("CODIGO"), 0},
        {QStringLiteral("codigo"), 0},
        {QStringLiteral("CoDiGo"), 0},
        {QStringLiteral("DESCRIÇÃO"), 1},           // accented letters fold too
        {QStringLiteral("descricao"), -1},          // but do not lose their accent
        {QStringLiteral("Valor"), 2},               // of two of the same name, the first
        {QStringLiteral("σαλα"), 4},
        {QStringLiteral("ςαλα"), 4},                // final sigma folds to sigma
        {QStringLiteral("\u212Am"), 5},             // the Kelvin sign folds to k
        {QStringLiteral("straße"), -1},             // ß is one letter, not "ss"
        {QStringLiteral("a\U0001D11Eb"), 7},        // a character outside the basic plane
        {QStringLiteral("a\uFFFD\uFFFDb"), -1},     // is not two replacement characters
        {QStringLiteral("CODIG"), -1},              // no prefix
        {QStringLiteral("CODIGO "), -1},            // nor trailing space
        {QStringLiteral("NAO_EXISTE"), -1},
        {QString(), 8},                             // the empty name is a name
    };
    for (const auto &c : casos)
        EXPECT_EQ(Posicao(cds, c.nome), c.posicao) << qPrintable(c.nome);
    EXPECT_THROW(cds.FieldByName(QStringLiteral("NAO_EXISTE")), EDatabaseError);
}

TEST(DataFindField, FieldsAddedRemovedMovedOrRenamedAfterALookUpAreFoundWhereTheyAre)
{
    TClientDataSet cds;
    Campo(cds, QStringLiteral("CODIGO"));
    TField *maiusculo = Campo(cds, QStringLiteral("VALOR"));
    TField *minusculo = Campo(cds, QStringLiteral("valor"));
    ASSERT_EQ(cds.FindField(QStringLiteral("Valor")), maiusculo);
    ASSERT_EQ(cds.FindField(QStringLiteral("NOVO")), nullptr);

    TField *novo = Campo(cds, QStringLiteral("NOVO"));
    EXPECT_EQ(cds.FindField(QStringLiteral("novo")), novo);

    minusculo->SetIndex(0);  // now the first of the two
    EXPECT_EQ(cds.FindField(QStringLiteral("VALOR")), minusculo);
    minusculo->SetIndex(2);
    EXPECT_EQ(cds.FindField(QStringLiteral("VALOR")), maiusculo);

    std::unique_ptr<TField> fora(maiusculo);
    maiusculo->SetDataSet(nullptr);  // no longer the dataset's
    EXPECT_EQ(cds.FindField(QStringLiteral("VALOR")), minusculo);
    minusculo->SetDataSet(nullptr);
    delete minusculo;
    EXPECT_EQ(cds.FindField(QStringLiteral("VALOR")), nullptr);

    novo->SetFieldName(QStringLiteral("RENOMEADO"));
    EXPECT_EQ(cds.FindField(QStringLiteral("NOVO")), nullptr);
    EXPECT_EQ(cds.FindField(QStringLiteral("renomeado")), novo);
    EXPECT_EQ(cds.FindField(QStringLiteral("CODIGO"))->Index(), 0);
    EXPECT_EQ(cds.FieldCount(), 2);
}

TEST(DataFindField, FieldsMadeFromTheDefinitionsOnOpenReplaceTheOldOnes)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(QStringLiteral("CODIGO"), ftInteger);
    cds.FieldDefs().Add(QStringLiteral("NOME"), ftString, 20);
    cds.CreateDataSet();
    EXPECT_EQ(Posicao(cds, QStringLiteral("nome")), 1);
    cds.Close();

    cds.FieldDefs().Clear();
    cds.FieldDefs().Add(QStringLiteral("ITEM"), ftInteger);
    cds.CreateDataSet();
    EXPECT_EQ(Posicao(cds, QStringLiteral("item")), 0);
    EXPECT_EQ(cds.FindField(QStringLiteral("NOME")), nullptr);
    EXPECT_EQ(cds.FindField(QStringLiteral("CODIGO")), nullptr);
}

} // namespace
