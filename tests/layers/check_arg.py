#!/usr/bin/env python3
"""Finds chained QString::arg() calls in the program's sources.

QString("... %1 ... %2").arg(a).arg(b) hands b the lowest "%N" left after a
is in, one inside a itself included: a series "%6" or an IP "%2" then
rewrites the statement. Text that carries values is filled in one pass
(rtl::Preenche, or one multi-argument arg()) or concatenated. Every
.arg(...) followed by another .arg( is reported, across lines; comments and
the contents of string literals are not read.

  check_arg.py ROOT [--folder F ...] [--allow PATH ...] [--expect-fault TEXT ...]

The command line and exit status: verificacao.py.
"""
import re
import sys

from verificacao import apaga_comentarios_e_textos, executa, fontes

PASTAS = ["platform", "framework", "server", "stock", "finance", "datamodules", "components", "check", "db"]


def fecha(s, i):
    nivel = 0
    for j in range(i, len(s)):
        if s[j] == "(":
            nivel += 1
        elif s[j] == ")":
            nivel -= 1
            if nivel == 0:
                return j
    return len(s) - 1


def faltas(raiz, pastas, permitidos):
    achadas = []
    for rel, texto in fontes(raiz, pastas):
        if rel in permitidos:
            continue
        s = apaga_comentarios_e_textos(texto)
        seguintes = set()  # the later calls of a chain already reported
        for m in re.finditer(r"\.arg\s*\(", s):
            if m.start() in seguintes:
                continue
            fim = fecha(s, m.end() - 1)
            proxima = re.match(r"\s*\.arg\s*\(", s[fim + 1:])
            if not proxima:
                continue
            linha = s.count("\n", 0, m.start()) + 1
            achadas.append(f"{rel}:{linha}: chained arg(); fill the text in one pass (rtl::Preenche)")
            while proxima:
                inicio = fim + 1 + proxima.group(0).index(".")
                seguintes.add(inicio)
                fim = fecha(s, fim + proxima.end())
                proxima = re.match(r"\s*\.arg\s*\(", s[fim + 1:])
    return achadas


def main():
    return executa(lambda a: faltas(a.raiz, a.folder, set(a.allow)), PASTAS,
                   lambda p: p.add_argument("--allow", action="append", default=[]))


if __name__ == "__main__":
    sys.exit(main())
