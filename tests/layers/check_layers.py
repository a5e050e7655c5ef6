#!/usr/bin/env python3
"""Reads every #include "..." of the project and checks what the build states.

Fails (exit 1, one line per fault) when
  - a file of a layer includes a header of a higher layer, or of another
    folder of its own layer (the layers come from DMS_LAYERS in the root
    CMakeLists.txt, lowest first; "stock finance" is one layer);
  - two units (a header and its .cpp, by name) include each other, unless the
    pair is one of the known pairs given with --known-pair;
  - a module of a layer folder links (DEPS of dms_module) a project module it
    includes nothing of, or includes a project module it does not reach
    through its links.
Test files (tests/<layer>/...) are held to their layer; tests/support, bench
and db are above every layer.

Usage: check_layers.py ROOT --layers platform framework server "stock finance" ...
                            [--known-pair components/A:components/B ...]
                            [--expect-fault TEXT ...]
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
MODULE = re.compile(r'dms_module\(\s*(\w+)((?:\s+[^\s()]+)*)\s*\)')
SOURCES = ('.h', '.cpp')


def le_arquivos(root, pastas):
    """Relative paths of the sources under the given folders."""
    arquivos = []
    for pasta in pastas:
        base = os.path.join(root, pasta)
        for dirpath, dirnames, filenames in os.walk(base):
            rel = os.path.relpath(dirpath, root).replace(os.sep, '/')
            # The fixture trees of this check hold faults on purpose.
            dirnames[:] = [d for d in dirnames if f'{rel}/{d}' != 'tests/layers/fixtures']
            for nome in filenames:
                if nome.endswith(SOURCES):
                    arquivos.append(f'{rel}/{nome}' if rel != '.' else nome)
    return sorted(arquivos)


def resolve(existentes, arquivo, include):
    """The project file an include names, or None (Qt, system, generated)."""
    candidatos = [os.path.join(os.path.dirname(arquivo), include), include,
                  os.path.join('tests', include), os.path.join('tests/support', include)]
    for c in candidatos:
        c = os.path.normpath(c).replace(os.sep, '/')
        if c in existentes:
            return c
    return None


def pasta_de(caminho, pastas):
    """The layer folder (or platform sub-folder) a path belongs to."""
    partes = caminho.split('/')
    if partes[0] == 'tests' and len(partes) > 2 and partes[1] in pastas:
        partes = partes[1:]
    if partes[0] == 'platform' and len(partes) > 2:
        return 'platform/' + partes[1]
    return partes[0] if partes[0] in pastas else None


def camada_de(pasta):
    return pasta.split('/')[0] if pasta else None


def unidade(caminho):
    return os.path.splitext(caminho)[0]


def verifica_camadas(includes, ordem):
    falhas = []
    for arquivo, alvos in includes.items():
        origem = camada_de(pasta_de(arquivo, ordem))
        if origem is None:
            continue
        for alvo in alvos:
            destino = camada_de(pasta_de(alvo, ordem))
            if destino is None or destino == origem:
                continue
            if ordem[destino] > ordem[origem]:
                falhas.append(f'{arquivo}: includes {alvo} of the higher layer {destino}')
            elif ordem[destino] == ordem[origem]:
                falhas.append(f'{arquivo}: includes {alvo} of {destino}, a folder of its own layer')
    return falhas


def verifica_pares(includes, conhecidos):
    usa = {}
    for arquivo, alvos in includes.items():
        for alvo in alvos:
            if unidade(alvo) != unidade(arquivo):
                usa.setdefault(unidade(arquivo), set()).add(unidade(alvo))
    pares = {tuple(sorted((a, b))) for a, bs in usa.items() for b in bs if a in usa.get(b, ())}
    falhas = [f'{a} and {b} include each other' for a, b in sorted(pares - conhecidos)]
    for a, b in sorted(conhecidos - pares):
        print(f'note: {a} and {b} no longer include each other: drop the pair from the known list')
    return falhas


def le_modulos(root, camadas):
    """Module name -> (folder, project modules it links)."""
    modulos = {}
    listas = [os.path.join(d, 'CMakeLists.txt') for c in camadas
              for d, _, nomes in os.walk(os.path.join(root, c)) if 'CMakeLists.txt' in nomes]
    for caminho in listas:
        pasta = os.path.relpath(os.path.dirname(caminho), root).replace(os.sep, '/')
        with open(caminho, encoding='utf-8') as f:
            texto = re.sub(r'#[^\n]*', '', f.read())
        for nome, args in MODULE.findall(texto):
            deps = args.split()
            deps = deps[deps.index('DEPS') + 1:] if 'DEPS' in deps else []
            modulos[nome] = (pasta, deps)
    return modulos


def verifica_ligacoes(root, includes, ordem):
    modulos = le_modulos(root, ordem)
    modulo_da_pasta = {pasta: nome for nome, (pasta, _) in modulos.items()}
    falhas = []

    def alcancaveis(nome, vistos):
        for dep in modulos.get(nome, (None, []))[1]:
            if dep in modulos and dep not in vistos:
                vistos.add(dep)
                alcancaveis(dep, vistos)
        return vistos

    for nome, (pasta, deps) in sorted(modulos.items()):
        proprios = [a for a in includes if not a.startswith('tests/') and pasta_de(a, ordem) == pasta]
        if not proprios:
            continue  # a folder with no sources yet only states what it will need
        usados = set()
        for arquivo in proprios:
            alvos = includes[arquivo]
            for alvo in alvos:
                m = modulo_da_pasta.get(pasta_de(alvo, ordem))
                if m and m != nome:
                    usados.add(m)
        for dep in deps:
            if dep in modulos and dep not in usados:
                falhas.append(f'{pasta}/CMakeLists.txt: {nome} links {dep} but includes nothing of it')
        faltando = usados - alcancaveis(nome, set())
        for dep in sorted(faltando):
            falhas.append(f'{pasta}/CMakeLists.txt: {nome} includes {dep} without linking it')
    return falhas


def main():
    p = argparse.ArgumentParser()
    p.add_argument('root')
    p.add_argument('--layers', nargs='+', required=True)
    p.add_argument('--known-pair', action='append', default=[])
    # For the fixture trees: succeed only when exactly these faults are found.
    p.add_argument('--expect-fault', action='append', default=[])
    args = p.parse_args()

    ordem = {}
    for i, camada in enumerate(args.layers):
        for pasta in camada.split():
            ordem[pasta] = i
    conhecidos = {tuple(sorted(par.split(':'))) for par in args.known_pair}

    arquivos = le_arquivos(args.root, list(ordem) + ['tests', 'bench', 'db'])
    existentes = set(arquivos)
    includes = {}
    for arquivo in arquivos:
        with open(os.path.join(args.root, arquivo), encoding='utf-8', errors='replace') as f:
            nomes = INCLUDE.findall(f.read())
        includes[arquivo] = [r for r in (resolve(existentes, arquivo, n) for n in nomes) if r]

    falhas = (verifica_camadas(includes, ordem) + verifica_pares(includes, conhecidos)
              + verifica_ligacoes(args.root, includes, ordem))
    for falha in falhas:
        print(falha)
    print(f'{len(arquivos)} files read, {len(falhas)} faults')
    if args.expect_fault:
        esperadas = set(args.expect_fault)
        for falha in sorted(esperadas - set(falhas)):
            print(f'expected, not found: {falha}')
        for falha in sorted(set(falhas) - esperadas):
            print(f'found, not expected: {falha}')
        return 0 if set(falhas) == esperadas else 1
    return 1 if falhas else 0


if __name__ == '__main__':
    sys.exit(main())
