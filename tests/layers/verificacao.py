"""What the source checks of this folder share (check_arg.py, check_types.py):
the sources read with their comments and string contents blanked, and the
command line of a check.

A check is run as

  CHECK ROOT [--folder F ...] [--expect-fault TEXT ...] [its own options]

and prints every fault it finds. Exit 0 when the faults found are exactly the
expected ones (none by default): the fixture trees name theirs.
"""
import argparse
import os
import re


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


def fontes(raiz, pastas, pula=()):
    """(path relative to raiz, text) of each .cpp and .h under the folders of
    raiz, in path order; the folders in pula (relative to raiz) are not
    entered."""
    for pasta in pastas:
        for dp, dirnames, arquivos in os.walk(os.path.join(raiz, pasta)):
            rel_dp = os.path.relpath(dp, raiz).replace(os.sep, "/")
            dirnames[:] = sorted(d for d in dirnames if f"{rel_dp}/{d}" not in pula)
            for nome in sorted(arquivos):
                if not nome.endswith((".cpp", ".h")):
                    continue
                caminho = os.path.join(dp, nome)
                rel = os.path.relpath(caminho, raiz).replace(os.sep, "/")
                with open(caminho, encoding="utf-8", errors="replace") as f:
                    yield rel, f.read()


def executa(faltas, pastas, opcoes=None):
    """Runs a check from the command line: faltas(args) answers the faults
    found, args.folder being the folders asked for or else pastas; opcoes(p)
    adds the check's own options to the parser. Answers the exit status."""
    p = argparse.ArgumentParser()
    p.add_argument("raiz")
    p.add_argument("--folder", action="append")
    p.add_argument("--expect-fault", action="append", default=[])
    if opcoes:
        opcoes(p)
    a = p.parse_args()
    a.folder = a.folder or pastas
    achadas = faltas(a)
    ok = sorted(achadas) == sorted(a.expect_fault)
    for f in achadas:
        print(f)
    if not ok:
        for f in a.expect_fault:
            if f not in achadas:
                print(f"expected but not found: {f}")
    return 0 if ok else 1
