#!/usr/bin/env python3
"""Lists the functions longer than a screen.

    scripts/lunghezze.py [--max N] [PATH...]

Walks the C++ sources (.cpp, .hpp), the shell scripts (.sh) and the Python
scripts (.py) under each PATH (default: src tests bench scripts) and prints
each function, lambda or test body over N lines (default 60), longest
first, as "FILE:LINE: NAME: N lines". The body is found by layout, as the
formatter leaves it: the line that opens it ends with "{" (C++, shell) or
":" (Python), and it ends at the next line, indented as the opening
statement, that closes it. Exits 0 whatever it finds: it informs, it does
not judge.
"""

import argparse
import os
import re
import sys

CONTROLLO = re.compile(r"^(if|else|for|while|do|switch|case|default|try|catch|namespace|struct|class|union|enum|extern|template)\b")
NOME_CPP = re.compile(r"([~\w:]+|operator\S+)\s*\((?!.*\()")  # the last name before a "("
NOME_SH = re.compile(r"^(\s*)(?:function\s+)?([\w-]+)\s*\(\)\s*\{\s*$")
NOME_PY = re.compile(r"^(\s*)(?:async\s+)?def\s+(\w+)\s*\(")


def rientro(riga):
    return len(riga) - len(riga.lstrip(" "))


def inizio_istruzione(righe, i):
    """The index of the line where the statement ending at line i starts."""
    j = i
    while j > 0:
        prima = righe[j - 1].rstrip()
        if not prima or prima.endswith((";", "{", "}", ":")) or prima.lstrip().startswith(("//", "#", "*", "/*")):
            break
        j -= 1
    return j


def chiusura(righe, i, r0):
    """The line after line i that is "}" indented by r0 (C++, shell)."""
    for k in range(i + 1, len(righe)):
        if righe[k].startswith(" " * r0 + "}") and rientro(righe[k]) == r0:
            return k
    return None


def nome_cpp(firma):
    """What to call a body by its opening statement."""
    if re.match(r"TEST\w*\(", firma):
        return firma[: firma.index(")") + 1]
    if "](" in firma.replace("] (", "]("):
        m = re.search(r"(\w+)\s*=\s*\[", firma)
        return "lambda " + m.group(1) if m else "lambda"
    m = NOME_CPP.search(firma.split("{")[0].split(" : ")[0])
    return m.group(1) if m else firma[:40]


def funzioni_cpp(righe):
    for i, riga in enumerate(righe):
        testo = riga.rstrip()
        if not testo.endswith("{") or testo.lstrip().startswith(("//", "#")):
            continue
        j = inizio_istruzione(righe, i)
        firma = " ".join(r.strip() for r in righe[j:i + 1])
        if CONTROLLO.match(firma) or ")" not in firma or "(" not in firma:
            continue
        if re.search(r"\b(if|for|while|switch|catch)\s*\(", firma.split("(")[0] + "("):
            continue
        # A brace before the first parenthesis opens a value (a table's
        # entry, "voce{"1", ...}"), not a function's body.
        if "{" in firma.split("(")[0]:
            continue
        k = chiusura(righe, i, rientro(righe[j]))
        if k is not None:
            yield j, k, nome_cpp(firma)


def funzioni_sh(righe):
    for i, riga in enumerate(righe):
        m = NOME_SH.match(riga)
        k = chiusura(righe, i, len(m.group(1))) if m else None
        if k is not None:
            yield i, k, m.group(2)


def funzioni_py(righe):
    for i, riga in enumerate(righe):
        m = NOME_PY.match(riga)
        if not m:
            continue
        r0 = len(m.group(1))
        ultima = i
        for k in range(i + 1, len(righe)):
            if righe[k].strip():
                if rientro(righe[k]) <= r0:
                    break
                ultima = k
        yield i, ultima, m.group(2)


def file_da_guardare(percorsi):
    for p in percorsi:
        if os.path.isfile(p):
            yield p
            continue
        for cartella, sotto, nomi in os.walk(p):
            sotto[:] = sorted(s for s in sotto if not s.startswith(".") and s not in ("node_modules", "corpus", "data"))
            for n in sorted(nomi):
                if n.endswith((".cpp", ".hpp", ".sh", ".py")):
                    yield os.path.join(cartella, n)


def main():
    a = argparse.ArgumentParser(description="Lists the functions longer than a screen.")
    a.add_argument("--max", type=int, default=60, help="the longest body that passes unlisted (lines)")
    a.add_argument("percorsi", nargs="*", default=["src", "tests", "bench", "scripts"])
    o = a.parse_args()
    trovate = []
    for f in file_da_guardare(o.percorsi):
        with open(f, encoding="utf-8", errors="replace") as h:
            righe = h.read().split("\n")
        if f.endswith(".sh"):
            cerca = funzioni_sh
        elif f.endswith(".py"):
            cerca = funzioni_py
        else:
            cerca = funzioni_cpp
        for inizio, fine, nome in cerca(righe):
            n = fine - inizio + 1
            if n > o.max:
                trovate.append((n, f, inizio + 1, nome))
    for n, f, riga, nome in sorted(trovate, key=lambda t: (-t[0], t[1], t[2])):
        print(f"{f}:{riga}: {nome}: {n} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
