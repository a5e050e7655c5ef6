/*
 * Keeps the text in force for each row of the component text table, looked up by identifier,
 * together with the callbacks told when the date formats change. The registry is built on first
 * use from the table's English defaults. Texto, DefineTexto, InstalaGrupo and RestauraPadroes all
 * read or write its texts by table row, so row index, identifier and text stay aligned.
 */
#include "framework/TextosComponentes.h"

#include <QHash>

#include <map>
#include <vector>

namespace {

struct Registro
{
    // identifier -> row of the table
    QHash<QString, std::size_t> indices;
    // identifier of each row, in table order
    std::vector<QString> ids;
    // text in force of each row (the English default until replaced)
    std::vector<QString> textos;
};

Registro &registro()
{
    static Registro r = [] {
        Registro novo;
        const auto tabela = TabelaTextosComponentes();
        QHash<QString, int> vistos;  // group:default -> occurrences so far
        novo.ids.reserve(tabela.size());
        novo.textos.reserve(tabela.size());
        for (std::size_t i = 0; i < tabela.size(); ++i) {
            const QString padrao = QString::fromUtf8(tabela[i].Padrao);
            // Counts occurrences per group and default: the first "Center" of group E gets
            // occurrence 1 and id "E:Center", the second gets 2 and id "E:Center#2".
            const int ocorrencia = ++vistos[QString(QLatin1Char(tabela[i].Grupo)) + u':' + padrao];
            const QString id = IdTextoComponente(tabela[i].Grupo, padrao, ocorrencia);
            novo.indices.insert(id, i);
            novo.ids.push_back(id);
            novo.textos.push_back(padrao);
        }
        return novo;
    }();
    return r;
}

std::map<int, std::function<void()>> &ouvintes()
{
    static std::map<int, std::function<void()>> o;
    return o;
}

int proximoOuvinte = 1;

}  // namespace

QString IdTextoComponente(char grupo, QStringView padrao, int ocorrencia)
{
    QString id = QString(QLatin1Char(grupo)) + u':' + padrao.toString();
    if (ocorrencia > 1)
        id += u'#' + QString::number(ocorrencia);
    return id;
}

QString IdTextoComponente(std::size_t indice)
{
    const auto &r = registro();
    // An index past the end of the table gives an empty identifier instead of failing.
    return indice < r.ids.size() ? r.ids[indice] : QString();
}

namespace TextosComponentes {

QString Texto(QStringView id)
{
    const auto &r = registro();
    const auto it = r.indices.constFind(id.toString());
    return it == r.indices.constEnd() ? QString() : r.textos[it.value()];
}

QString Texto(char grupo, QStringView padrao, int ocorrencia)
{
    return Texto(IdTextoComponente(grupo, padrao, ocorrencia));
}

bool DefineTexto(QStringView id, const QString &texto)
{
    auto &r = registro();
    const auto it = r.indices.constFind(id.toString());
    if (it == r.indices.constEnd())
        return false;
    r.textos[it.value()] = texto;
    return true;
}

void InstalaGrupo(char grupo)
{
    auto &r = registro();
    // Writes r.textos by table row. This matches because the registry was built from the same
    // table, in the same order.
    const auto tabela = TabelaTextosComponentes();
    for (std::size_t i = 0; i < tabela.size(); ++i)
        if (tabela[i].Grupo == grupo)
            r.textos[i] = QString::fromUtf8(tabela[i].Portugues);
}

void RestauraPadroes()
{
    auto &r = registro();
    const auto tabela = TabelaTextosComponentes();
    for (std::size_t i = 0; i < tabela.size(); ++i)
        r.textos[i] = QString::fromUtf8(tabela[i].Padrao);
}

int RegistraOuvinteFormatos(std::function<void()> ouvinte)
{
    // Ids start at 1 and grow by one per registration, so removing a listener does not make its id
    // available again.
    const int id = proximoOuvinte++;
    ouvintes().emplace(id, std::move(ouvinte));
    return id;
}

void RemoveOuvinteFormatos(int id)
{
    ouvintes().erase(id);
}

void NotificaFormatos()
{
    // A listener may remove itself while being told; work on a copy.
    const auto copia = ouvintes();
    // Listeners run in ascending id order, which is registration order. An empty function is
    // skipped.
    for (const auto &[id, ouvinte] : copia)
        if (ouvinte)
            ouvinte();
}

}  // namespace TextosComponentes
