#!/usr/bin/env python3
"""Finds a type or a test defined in two test files outside an anonymous namespace.

The test files of a program are linked into one binary: two different
`struct Caso` at global scope (or in the same named namespace) break the one
definition rule, and the program may then run one file's code on the other's
data (a sanitizer build aborts while listing the tests). Every struct, class,
union and enum defined at namespace scope of a file under tests/ is read, with
the named namespaces around it; a name defined in two files is a fault. A
helper type belongs in its file's anonymous namespace. TEST, TEST_F and TEST_P
define a global class named after the suite and the test, so a suite and test
name used in two files is a fault too. Comments, string contents and
preprocessor lines are not read.

  check_types.py ROOT [--folder F ...] [--expect-fault TEXT ...]

The command line and exit status: verificacao.py.
"""
import re
import sys

from verificacao import apaga_comentarios_e_textos, executa, fontes

PASTAS = ["tests"]
TIPO = re.compile(r"\b(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:alignas\s*\([^()]*\)\s*)?"
                  r"([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^(){};]*)?$")
ESPACO = re.compile(r"\bnamespace\s*([A-Za-z_][\w:]*)?\s*$")
TESTE = re.compile(r"\bTEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")


def sem_preprocessador(s):
    """The text with its preprocessor lines (continuations included) blanked."""
    linhas = s.split("\n")
    continua = False
    for i, linha in enumerate(linhas):
        if continua or linha.lstrip().startswith("#"):
            continua = linha.endswith("\\")
            linhas[i] = ""
    return "\n".join(linhas)


def definicoes(s):
    """(qualified name, line) of each type defined outside an anonymous
    namespace, type or function, and ("test Suite.Test", line) of each test."""
    achadas = []
    pilha = []  # per open brace: namespace name, "" for an anonymous one, None otherwise
    inicio = 0  # where the text before the next brace starts
    for m in re.finditer(r"[{};]", s):
        cabeca, de = s[inicio:m.start()], inicio
        inicio = m.end()
        if m.group() == ";":
            continue
        if m.group() == "}":
            if pilha:
                pilha.pop()
            continue
        fora = all(p for p in pilha)  # only named namespaces around
        espaco = ESPACO.search(cabeca)
        if espaco and (not pilha or pilha[-1] is not None):
            pilha.append(espaco.group(1) or "")
            continue
        tipo = TIPO.search(cabeca.rstrip())
        if fora and tipo and "(" not in cabeca and "=" not in cabeca:
            nome = "::".join(pilha + [tipo.group(1)])
            achadas.append((nome, s.count("\n", 0, de + tipo.start(1)) + 1))
        teste = TESTE.search(cabeca)
        if fora and teste:
            achadas.append((f"test {teste.group(1)}.{teste.group(2)}", s.count("\n", 0, de + teste.start()) + 1))
        pilha.append(None)
    return achadas


def faltas(raiz, pastas):
    onde = {}  # name -> [(file, line)]
    # The fixture trees of the checks hold faults on purpose.
    for rel, texto in fontes(raiz, pastas, pula={"tests/layers/fixtures"}):
        for definido, linha in definicoes(sem_preprocessador(apaga_comentarios_e_textos(texto))):
            lugares = onde.setdefault(definido, [])
            if not any(a == rel for a, _ in lugares):
                lugares.append((rel, linha))
    achadas = []
    for definido, lugares in sorted(onde.items()):
        if len(lugares) > 1:
            lista = " and ".join(f"{a}:{l}" for a, l in lugares)
            conserto = "rename one" if definido.startswith("test ") else \
                "put each file's own in its anonymous namespace"
            achadas.append(f"{definido} is defined in {lista}; {conserto}")
    return achadas


def main():
    return executa(lambda a: faltas(a.raiz, a.folder), PASTAS)


if __name__ == "__main__":
    sys.exit(main())
