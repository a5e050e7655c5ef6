#pragma once
// The JSON models of TdmGeral's web menus and partner calls: the user's web
// menu list and the web front end's build (read from the DMS web API), the
// invoice-cancellation notice (sent to it) and the parameter list of a
// front-end screen. The login token's models are in
// framework/TokenExternalLogin.h.
#include "framework/TokenExternalLogin.h"
#include "framework/superobject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One menu of the user's web-menu list.
class TMenuUsuario
{
public:
    QString menu;       // menu code, decimal text
    QString menuPai;
    QString desMenu;
    QString rota;       // front-end route
    QString aplicacao;  // web application ("KovraDMSPrincipal", "KovraDMSOficina"...)

    static void DescreveJson(TDescricaoJson<TMenuUsuario> &d)
    {
        d.Classe("udmGeral", "TMenuUsuario");
        d.Campo("menu", &TMenuUsuario::menu);
        d.Campo("menuPai", &TMenuUsuario::menuPai);
        d.Campo("desMenu", &TMenuUsuario::desMenu);
        d.Campo("rota", &TMenuUsuario::rota);
        d.Campo("aplicacao", &TMenuUsuario::aplicacao);
    }
    DMS_METODOS_JSON(TMenuUsuario)
};

// The user's web-menu list; owns its elements.
class TListaMenus
{
public:
    std::vector<std::unique_ptr<TMenuUsuario>> Menus;

    static void DescreveJson(TDescricaoJson<TListaMenus> &d)
    {
        d.Classe("udmGeral", "TListaMenus");
        d.Campo("Menus", &TListaMenus::Menus);
    }
    DMS_METODOS_JSON(TListaMenus)
};

// The web front end's application information: the first eight characters
// of the build are its date, yyyymmdd.
class TInfoAplicacaoKovraDMSWeb
{
public:
    QString versaoBuildAplicacao;

    static void DescreveJson(TDescricaoJson<TInfoAplicacaoKovraDMSWeb> &d)
    {
        d.Classe("udmGeral", "TInfoAplicacaoKovraDMSWeb");
        d.Campo("versaoBuildAplicacao", &TInfoAplicacaoKovraDMSWeb::versaoBuildAplicacao);
    }
    DMS_METODOS_JSON(TInfoAplicacaoKovraDMSWeb)
};

// An incoming invoice of an NF-e XML batch cancelled or deleted in the
// system (CancelaNotaEntradaLoteXml). The caller creates, fills and frees it.
class NotaFiscalModel
{
public:
    int Empresa = 0;
    int Revenda = 0;
    int NumeroNotaFiscal = 0;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    int Contador = 0;
    QString ChaveAcessoNfe;
    int UsuarioCancelamento = 0;

    static void DescreveJson(TDescricaoJson<NotaFiscalModel> &d)
    {
        d.Classe("udmGeral", "NotaFiscalModel");
        d.Campo("Empresa", &NotaFiscalModel::Empresa);
        d.Campo("Revenda", &NotaFiscalModel::Revenda);
        d.Campo("NumeroNotaFiscal", &NotaFiscalModel::NumeroNotaFiscal);
        d.Campo("SerieNotaFiscal", &NotaFiscalModel::SerieNotaFiscal);
        d.Campo("TipoTransacao", &NotaFiscalModel::TipoTransacao);
        d.Campo("Contador", &NotaFiscalModel::Contador);
        d.Campo("ChaveAcessoNfe", &NotaFiscalModel::ChaveAcessoNfe);
        d.Campo("UsuarioCancelamento", &NotaFiscalModel::UsuarioCancelamento);
    }
    DMS_METODOS_JSON(NotaFiscalModel)
};

// The parameters handed to a front-end screen (AbreMenuWeb).
using ListaParametros = QStringList;

// The menus that exist only in the web front end (ascending).
extern const std::vector<int> MenusSomenteWeb;
