// The compact record values give back every value exactly as it was stored:
// same type, same value, same null-ness (a typed null, a null text and an
// empty text are three different things to the fields and the providers).
#include "platform/data/DBClient.h"
#include "platform/data/DBValoresCompactos.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct Caso
{
    const char *nome;
    QVariant valor;
};

std::vector<Caso> Casos()
{
    return {
        {"invalido", QVariant()},
        {"nulo inteiro", QVariant(QMetaType::fromType<int>())},
        {"nulo texto", QVariant(QMetaType::fromType<QString>())},
        {"nulo double", QVariant(QMetaType::fromType<double>())},
        {"inteiro", QVariant(-2147483647 - 1)},
        {"int64", QVariant(qint64(9007199254740993LL))},
        {"double", QVariant(-10.5)},
        {"menos zero", QVariant(-0.0)},
        {"infinito", QVariant(std::numeric_limits<double>::infinity())},
        {"booleano", QVariant(true)},
        {"data", QVariant(QDate(2025, 3, 31))},
        {"data invalida", QVariant(QDate())},
        {"hora", QVariant(QTime(23, 59, 59, 999))},
        {"hora invalida", QVariant(QTime())},
        {"data e hora", QVariant(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)))},
        {"texto nulo", QVariant(QString())},
        {"texto vazio", QVariant(QStringLiteral(""))},
        {"texto latin1", QVariant(QStringLiteral("Óleo ç ÿ"))},
        {"texto unicode", QVariant(QStringLiteral("Ωmega 中文 \U0001F600"))},
        {"bytes nulos", QVariant(QByteArray())},
        {"bytes vazios", QVariant(QByteArray(""))},
        {"bytes", QVariant(QByteArray("a\0b", 3))},
        {"nao atribuido", UnassignedValue()},
        {"lista", QVariant(QVariantList{1, QStringLiteral("x")})},
        {"sem sinal", QVariant(uint(4000000000u))},
    };
}

void EsperaIgual(const QVariant &lido, const QVariant &esperado, const char *nome)
{
    SCOPED_TRACE(nome);
    EXPECT_EQ(lido.metaType(), esperado.metaType());
    EXPECT_EQ(lido.isNull(), esperado.isNull());
    EXPECT_EQ(IsNullValue(lido), IsNullValue(esperado));
    if (esperado.metaType().id() == QMetaType::Double) {
        const double a = lido.toDouble(), b = esperado.toDouble();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    } else if (esperado.metaType().id() == QMetaType::QString) {
        EXPECT_EQ(lido.toString(), esperado.toString());
        EXPECT_EQ(lido.toString().isNull(), esperado.toString().isNull());
    } else if (esperado.metaType().id() == QMetaType::QByteArray) {
        EXPECT_EQ(lido.toByteArray(), esperado.toByteArray());
        EXPECT_EQ(lido.toByteArray().isNull(), esperado.toByteArray().isNull());
    } else if (esperado.isValid() && !esperado.isNull()) {
        EXPECT_EQ(lido, esperado);
    }
}

} // namespace

TEST(ValoresCompactos, GuardaCadaValorComoEra)
{
    const std::vector<Caso> casos = Casos();
    QVector<QVariant> lista;
    for (const Caso &c : casos)
        lista << c.valor;
    const TValoresCompactos valores(lista);
    ASSERT_EQ(valores.size(), int(casos.size()));
    for (size_t i = 0; i < casos.size(); ++i)
        EsperaIgual(valores.value(int(i)), casos[i].valor, casos[i].nome);
    EXPECT_FALSE(valores.value(-1).isValid());
    EXPECT_FALSE(valores.value(int(casos.size())).isValid());

    // Copies and moves keep every value (those kept apart too), each copy on
    // its own.
    TValoresCompactos copia(valores);
    TValoresCompactos movida(std::move(copia));
    EXPECT_TRUE(copia.isEmpty());
    const QVector<QVariant> deVolta = movida.toVector();
    for (size_t i = 0; i < casos.size(); ++i)
        EsperaIgual(deVolta[int(i)], casos[i].valor, casos[i].nome);
}

// Every kind of value written over every other, between texts of both
// encodings: the value written comes back, its neighbours stay, and the
// values before the change are kept by a copy made first.
TEST(ValoresCompactos, TrocaUmValorSemMexerNosOutros)
{
    const std::vector<Caso> casos = Casos();
    for (const Caso &antes : casos) {
        for (const Caso &depois : casos) {
            SCOPED_TRACE(antes.nome);
            TValoresCompactos valores(
                QVector<QVariant>{QStringLiteral("início"), antes.valor, QStringLiteral("fim Ω"), QVariant(3.5)});
            const TValoresCompactos copia(valores);
            valores.set(1, depois.valor);
            EsperaIgual(valores.value(1), depois.valor, depois.nome);
            EXPECT_EQ(valores.value(0).toString(), QStringLiteral("início"));
            EXPECT_EQ(valores.value(2).toString(), QStringLiteral("fim Ω"));
            EXPECT_EQ(valores.value(3), QVariant(3.5));
            EsperaIgual(copia.value(1), antes.valor, antes.nome);
            EsperaIgual(TValoresCompactos(valores).value(1), depois.valor, depois.nome);
        }
    }
    TValoresCompactos vazios(3);
    EXPECT_EQ(vazios.size(), 3);
    EXPECT_FALSE(vazios.value(2).isValid());
    vazios.resize(5);
    EXPECT_EQ(vazios.size(), 5);
    vazios.clear();
    EXPECT_TRUE(vazios.isEmpty());
}

// A value written again and again (a text growing, shrinking, going null)
// in a record of several texts takes the room a record built with those
// values takes.
TEST(ValoresCompactos, TrocaValoresDeOutroTamanho)
{
    TValoresCompactos valores(4);
    const QVector<QVariant> passos[] = {
        {QStringLiteral("a"), QStringLiteral("Ωmega"), QByteArray("xy"), 1},
        {QStringLiteral("abcdef"), QString(), QByteArray("xy"), QStringLiteral("1")},
        {QStringLiteral(""), QStringLiteral("ab"), QByteArray(), QVariantList{2}},
        {QStringLiteral("abcdeg"), QStringLiteral("中文中文"), QByteArray("z"), QStringLiteral("fim")},
    };
    for (const QVector<QVariant> &passo : passos) {
        for (int i = 0; i < passo.size(); ++i)
            valores.set(i, passo[i]);
        for (int i = 0; i < passo.size(); ++i)
            EsperaIgual(valores.value(i), passo[i], "passo");
        EXPECT_EQ(valores.Bytes(), TValoresCompactos(passo).Bytes());
    }
}

// What a client dataset hands back after a round through its records, an
// edit, the change log and a cancel.
TEST(ValoresCompactos, ConjuntoDevolveOsValoresDosCampos)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(QStringLiteral("CODIGO"), ftInteger);
    cds.FieldDefs().Add(QStringLiteral("NOME"), ftString, 20);
    cds.FieldDefs().Add(QStringLiteral("GRANDE"), ftLargeint);
    cds.FieldDefs().Add(QStringLiteral("DATA"), ftDate);
    cds.CreateDataSet();
    cds.AppendRecord({1, QStringLiteral("Ωmega 中文"), qint64(9007199254740993LL), QDate(2025, 3, 1)});
    cds.AppendRecord({2, QString(), QVariant(), QVariant()});
    cds.MergeChangeLog();

    cds.First();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ωmega 中文"));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("GRANDE"))->Value().toLongLong(), 9007199254740993LL);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("DATA"))->Value().toDate(), QDate(2025, 3, 1));
    cds.Edit();
    cds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Novo"));
    cds.Post();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("NOME"))->OldValue().toString(), QStringLiteral("Ωmega 中文"));
    EXPECT_EQ(cds.ChangeCount(), 1);
    cds.CancelUpdates();
    cds.First();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ωmega 中文"));
    cds.Next();
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("GRANDE"))->IsNull());
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("DATA"))->IsNull());
}
