// The parameters of a record selection as the web front end receives them:
// every field under its declared name, in declaration order, the datasets as
// the text of their rows, and the same members when the object is held
// through the serializer's object base by a class that does not know it.
#include "components/SelRegistro.h"
#include "platform/data/DBClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TClientDataSet> DataSetChaves()
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("CODIGO"), ftInteger, 0);
    cds->FieldDefs().Add(QStringLiteral("NOME"), ftString, 20);
    cds->CreateDataSet();
    const std::pair<int, const char *> linhas[] = {{1, "Filtro"}, {2, "Vela"}};
    for (const auto &[codigo, nome] : linhas) {
        cds->Append();
        cds->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(codigo);
        cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(nome));
        cds->Post();
    }
    return cds;
}

std::vector<std::string> Chaves(const ISuperObject &obj)
{
    std::vector<std::string> nomes;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        nomes.push_back(it.key());
    return nomes;
}

// A holder below components/ knows the parameters only by their base.
class TPerguntaTeste
{
public:
    int id = 0;
    TObjetoJson *dados = nullptr;
    static void DescreveJson(TDescricaoJson<TPerguntaTeste> &d)
    {
        d.Classe("uTeste", "TPerguntaTeste");
        d.Campo("id", &TPerguntaTeste::id);
        d.Campo("dados", &TPerguntaTeste::dados);
    }
    DMS_METODOS_JSON(TPerguntaTeste)
};

} // namespace

TEST(SelRegistroJson, EveryFieldInDeclarationOrderUnderItsOwnName)
{
    TPropriedadesSelResgistro p;
    EXPECT_EQ(Chaves(p.ToJson()),
              (std::vector<std::string>{"fIndice", "fCommandText", "fSeparadorRegistro", "fCampoChave",
                                        "fCaption", "fMultiplaEscolha", "fChaveTipoString", "fCampoDescricao",
                                        "fSeparadorCampo", "fSelecionados", "FTClientDataSet", "FListaColunas"}));
    const ISuperObject vazio = p.ToJson();
    EXPECT_TRUE(vazio["FTClientDataSet"].is_null());
    EXPECT_TRUE(vazio["FListaColunas"].is_null());
    EXPECT_EQ(vazio["fIndice"], 0);
    EXPECT_EQ(vazio["fMultiplaEscolha"], false);
}

// Each property must land in its own field: the separators and the two
// datasets have names that are easy to cross.
TEST(SelRegistroJson, EachPropertyWritesItsOwnMember)
{
    auto linhas = DataSetChaves();
    auto colunas = DataSetChaves();
    struct Caso
    {
        const char *membro;
        std::function<void(TPropriedadesSelResgistro &)> ajusta;
        ISuperObject esperado;
    };
    const std::vector<Caso> casos = {
        {"fCaption", [](auto &p) { p.SetCaption(QStringLiteral("Peças")); }, "Peças"},
        {"fMultiplaEscolha", [](auto &p) { p.SetMultiplaEscolha(true); }, true},
        {"fChaveTipoString", [](auto &p) { p.SetChaveTipoString(true); }, true},
        {"fSeparadorCampo", [](auto &p) { p.SetSeparadorCampos(QStringLiteral(".")); }, "."},
        {"fSeparadorRegistro", [](auto &p) { p.SetSeparadorRegistros(QStringLiteral(",")); }, ","},
        {"fIndice", [](auto &p) { p.SetIndice(3); }, 3},
        {"fCampoChave", [](auto &p) { p.SetCampoChave(QStringLiteral("CODIGO")); }, "CODIGO"},
        {"fCampoDescricao", [](auto &p) { p.SetCampoDescricao(QStringLiteral("NOME")); }, "NOME"},
        {"fSelecionados", [](auto &p) { p.SetSelecionados(QStringLiteral("'1','2'")); }, "'1','2'"},
    };
    for (const Caso &c : casos) {
        TPropriedadesSelResgistro p;
        const ISuperObject antes = p.ToJson();
        c.ajusta(p);
        const ISuperObject depois = p.ToJson();
        for (auto it = depois.begin(); it != depois.end(); ++it) {
            if (it.key() == c.membro)
                EXPECT_EQ(it.value(), c.esperado) << c.membro;
            else
                EXPECT_EQ(it.value(), antes[it.key()]) << c.membro << " also changed " << it.key();
        }
    }

    TPropriedadesSelResgistro p;
    p.SetListaSelecao(linhas.get());
    EXPECT_EQ(p.ListaSelecao(), linhas.get());
    EXPECT_TRUE(p.ToJson()["FListaColunas"].is_null());
    EXPECT_TRUE(p.ToJson()["FTClientDataSet"].is_string());
    p.SetListaSelecao(nullptr);
    p.SetListaColunas(colunas.get());
    EXPECT_TRUE(p.ToJson()["FTClientDataSet"].is_null());
    EXPECT_TRUE(p.ToJson()["FListaColunas"].is_string());
}

TEST(SelRegistroJson, DatasetsTravelAsTheTextOfTheirRows)
{
    auto linhas = DataSetChaves();
    linhas->First();
    linhas->Next();  // the current row must not limit what is written
    TPropriedadesSelResgistro p;
    p.SetListaSelecao(linhas.get());

    const ISuperObject texto = p.ToJson()["FTClientDataSet"];
    ASSERT_TRUE(texto.is_string());
    const ISuperObject rows = ISuperObject::parse(texto.get<std::string>());
    ASSERT_TRUE(rows.is_array());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 2u);
    EXPECT_NE(rows[0].dump().find("Filtro"), std::string::npos);
    EXPECT_NE(rows[1].dump().find("Vela"), std::string::npos);
}

TEST(SelRegistroJson, HeldThroughTheObjectBaseItIsWrittenWhole)
{
    auto linhas = DataSetChaves();
    TPropriedadesSelResgistro p;
    p.SetCaption(QStringLiteral("Itens"));
    p.SetListaSelecao(linhas.get());

    TPerguntaTeste pergunta;
    pergunta.id = 7;
    EXPECT_TRUE(pergunta.ToJson()["dados"].is_null());
    pergunta.dados = &p;
    const ISuperObject escrito = pergunta.ToJson();
    EXPECT_EQ(escrito["id"], 7);
    EXPECT_EQ(escrito["dados"], p.ToJson());

    // Reading back leaves a null member null and refuses an object it could
    // not place.
    TPerguntaTeste lida;
    EXPECT_TRUE(lida.FromJson(ISuperObject::parse(R"({"id":3,"dados":null})")));
    EXPECT_EQ(lida.dados, nullptr);
    EXPECT_FALSE(lida.FromJson(escrito));
    EXPECT_EQ(lida.dados, nullptr);
}
