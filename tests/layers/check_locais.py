#!/usr/bin/env python3
"""Finds functions of a source's own that another source of the same folder
also defines.

The sources of a folder are compiled in batches (one unit including several
sources), so the file-scope functions of two sources meet: two with the same
name and the same number of parameters do not compile, or, where the
parameter types convert, become overloads, and a call of one source may take
the other's function without a word. Each folder's sources give their own
functions names of their own, or share one definition from a header.
Reported: a name defined at file scope (column 0, not a member) in two or
more sources of one folder, when a call could match both by its number of
arguments (defaults counted). A definition is read with whatever stands
before its name: a template head, static, inline, constexpr, any attribute
([[noreturn]], [[maybe_unused]]...), a return type holding parentheses
(std::function<void(int)>) or a trailing one (auto F() -> T). PrintTo,
GoogleTest's printer, is left out: each takes a type of its own.

  check_locais.py ROOT [--folder F ...] [--expect-fault TEXT ...]

The command line and exit status: verificacao.py.
"""
import collections
import os
import re
import sys

from verificacao import apaga_comentarios_e_textos, executa, fontes

PASTAS = ["platform", "framework", "server", "stock", "finance", "datamodules", "components", "check", "tests"]

NAO_NOMES = {"if", "for", "while", "switch", "return", "sizeof", "catch", "defined", "static_assert", "decltype",
             "alignof", "PrintTo", "TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P",
             "Q_DECLARE_METATYPE", "Q_OBJECT", "main"}

# The argument list of a template, nested two deep, parentheses allowed
# inside: <int>, std::map<int, std::function<void(int)>>.
ARGS_MODELO = r"<(?:[^<>;{}]|<(?:[^<>;{}]|<[^<>;{}]*>)*>)*>"
# Any attribute: [[noreturn]], [[maybe_unused]], [[nodiscard("...")]], [[gnu::pure]].
ATRIBUTO = r"\[\[(?:[^\[\]]|\[[^\[\]]*\])*\]\]"
# One piece of a type: a name, "::", blanks, "*", "&" or a template's arguments.
PECA_TIPO = rf"(?:[\w:\s\*&,]|{ARGS_MODELO})"

DEFINICAO = re.compile(
    rf"^(?:template\s*{ARGS_MODELO}\s*)?(?:(?:static|inline|constexpr|consteval|extern)\s+|{ATRIBUTO}\s*)*"
    r"(?!return\b|else\b|case\b|delete\b|new\b|throw\b|using\b|typedef\b|namespace\b|class\b|struct\b|enum\b"
    r"|union\b|friend\b|public\b|private\b|protected\b|goto\b)"
    rf"[A-Za-z_]{PECA_TIPO}*?[\s\*&]([A-Za-z_]\w*)\s*\(((?:[^;{{}}()]|\{{\}}|\([^()]*\))*)\)"
    r"\s*(?:const\s*)?(?:noexcept\s*(?:\([^()]*\)\s*)?)?"
    rf"(?:->(?:{PECA_TIPO}|\([^(){{}};]*\))+?)?(?=\{{|\n\s*\{{)",
    re.M)


def aridade(parametros):
    """(least, most) arguments a call may pass."""
    p = parametros.strip()
    if not p or p == "void":
        return 0, 0
    nivel, partes, atual = 0, [], ""
    for c in p:
        if c in "<({[":
            nivel += 1
        elif c in ">)}]":
            nivel -= 1
        if c == "," and nivel == 0:
            partes.append(atual)
            atual = ""
        else:
            atual += c
    partes.append(atual)
    if any("..." in x for x in partes):
        return 0, 99
    obrigatorios = sum(1 for x in partes if "=" not in x)
    return obrigatorios, len(partes)


def faltas(raiz, pastas):
    por_pasta = collections.defaultdict(lambda: collections.defaultdict(list))
    for rel, texto in fontes(raiz, pastas, pula={"tests/layers"}):
        if not rel.endswith(".cpp"):
            continue
        s = apaga_comentarios_e_textos(texto)
        pasta = os.path.dirname(rel)
        for m in DEFINICAO.finditer(s):
            nome = m.group(1)
            if nome in NAO_NOMES or s[m.start():m.start(1)].rstrip().endswith("::"):
                continue
            por_pasta[pasta][nome].append((rel, aridade(m.group(2))))
    achadas = []
    for pasta in sorted(por_pasta):
        for nome, defs in sorted(por_pasta[pasta].items()):
            fontes_nome = sorted({r for r, _ in defs})
            if len(fontes_nome) < 2:
                continue
            encontram = any(a[0] <= b[1] and b[0] <= a[1]
                            for i, (ra, a) in enumerate(defs) for rb, b in defs[i + 1:] if ra != rb)
            if encontram:
                achadas.append(f"{pasta}: {nome}() is defined by {', '.join(fontes_nome)}; "
                               "give each its own name or share one definition")
    return achadas


def main():
    return executa(lambda a: faltas(a.raiz, a.folder), PASTAS)


if __name__ == "__main__":
    sys.exit(main())
