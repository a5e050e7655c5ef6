#!/usr/bin/env python3
"""Finds chained QString::arg() calls in the program's sources.

QString("... %1 ... %2").arg(a).arg(b) hands b the lowest "%N" left after a
is in, one inside a itself included: a series "%6" or an IP "%2" then
rewrites the statement. Text that carries values is filled in one pass
(rtl::Preenche, or one multi-argument arg()) or concatenated. Every
.arg(...) followed by another .arg( is reported, across lines; comments and
the contents of string literals are not read.

  check_arg.py ROOT [--folder F ...] [--allow PATH ...] [--expect-fault TEXT ...]

Exit 0 when the faults found are exactly the expected ones (none by default).
"""
import argparse
import os
import re
import sys

PASTAS = ["platform", "framework", "server", "stock", "finance", "datamodules", "components", "check", "db"]


def apaga_comentarios_e_textos(s):
    """The text with comments blanked and string/char contents replaced by x,
    lines kept where they are."""
    out, i, n = [], 0, len(s)
    while i < n:
        if s.startswith("//", i):
            j = s.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif s.startswith("/*", i):
            j = s.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", s[i:j]))
            i = j
        elif s[i] == '"' and i > 0 and s[i - 1] == "R":
            m = re.match(r'"([^(\s]*)\(', s[i:])
            fim = s.find(")" + (m.group(1) if m else "") + '"', i)
            fim = n if fim < 0 else fim + len(m.group(1) if m else "") + 2
            out.append(re.sub(r"[^\n]", "x", s[i:fim]))
            i = fim
        elif s[i] in "\"'":
            q, j = s[i], i + 1
            while j < n and s[j] != q and s[j] != "\n":
                j += 2 if s[j] == "\\" else 1
            out.append(q + "x" * (j - i - 1) + q)
            i = j + 1
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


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
    for pasta in pastas:
        for dp, _, arquivos in os.walk(os.path.join(raiz, pasta)):
            for nome in sorted(arquivos):
                if not nome.endswith((".cpp", ".h")):
                    continue
                caminho = os.path.join(dp, nome)
                rel = os.path.relpath(caminho, raiz).replace(os.sep, "/")
                if rel in permitidos:
                    continue
                with open(caminho, encoding="utf-8", errors="replace") as f:
                    s = apaga_comentarios_e_textos(f.read())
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
    p = argparse.ArgumentParser()
    p.add_argument("raiz")
    p.add_argument("--folder", action="append")
    p.add_argument("--allow", action="append", default=[])
    p.add_argument("--expect-fault", action="append", default=[])
    a = p.parse_args()
    achadas = faltas(a.raiz, a.folder or PASTAS, set(a.allow))
    ok = sorted(achadas) == sorted(a.expect_fault)
    for f in achadas:
        print(f)
    if not ok:
        for f in a.expect_fault:
            if f not in achadas:
                print(f"expected but not found: {f}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
