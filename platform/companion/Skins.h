// Skins: the stand-in of the companion library Skins.dll, which carries the
// skins (looks) a user may choose for the screens. Each skin is a resource of
// type "DXSKINS" under a resource name; the resource's first line names the
// skin and the rest is a Qt style sheet. Read by TdmGeral (VerificaSkin,
// TrocaSkin) through the interface below; tests install TSkinsFalso.
//
// The default implementation holds two skins of our own, Qt resources of
// this library: "Grafite=GRAFITE" and "Oceano=OCEANO".
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

// The module whose resources hold the skins (what ExportHandle hands out).
class TModuloSkins
{
public:
    virtual ~TModuloSkins() = default;
    // The resource `nome` of type `tipo` as a stream; raises rtl::Exception
    // when the module has no such resource.
    virtual std::unique_ptr<QIODevice> AbreRecurso(const QString &nome, const QString &tipo) const = 0;
};

class ISkins
{
public:
    virtual ~ISkins() = default;
    // Appends one line per skin: display name "=" resource name.
    virtual void AssignSkins(QStringList &Lista) = 0;
    virtual const TModuloSkins &ExportHandle() = 0;
};

class TSkinsPadrao : public ISkins, public TModuloSkins
{
public:
    TSkinsPadrao();
    void AssignSkins(QStringList &Lista) override;
    const TModuloSkins &ExportHandle() override { return *this; }
    std::unique_ptr<QIODevice> AbreRecurso(const QString &nome, const QString &tipo) const override;
};

// A library for tests: the lines and resources it is given, and how often
// each operation was called.
class TSkinsFalso : public ISkins, public TModuloSkins
{
public:
    QStringList Linhas;
    QMap<QString, QByteArray> Recursos;  // resource name -> bytes (type "DXSKINS")
    int ChamadasAssign = 0;
    mutable QStringList RecursosAbertos;

    void AssignSkins(QStringList &Lista) override;
    const TModuloSkins &ExportHandle() override { return *this; }
    std::unique_ptr<QIODevice> AbreRecurso(const QString &nome, const QString &tipo) const override;
};

// The implementation in use (the default one unless a test installed another).
ISkins &Skins();
// Installs an implementation (not owned); nullptr puts the default back.
void InstalaSkins(ISkins *Implementacao);
