#!/usr/bin/env python3
"""The --json documents of two builds of scenario-tool, compared as JSON.

Every verb that prints JSON (compile, check, dump) is run by both tools over
the fixtures under tests/data: each pair of texts, the texts alone, inputs
that are missing, a folder that cannot be written, and every file a compile
wrote (dumped whole, by a range of points, and cut short). The documents are
parsed and compared as values, with the order of members; the exit status
and stderr are compared byte for byte. Documents that differ only in layout
are counted apart.

usage: scripts/json-identity.py OLD_TOOL NEW_TOOL
"""
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

RADICE = Path(__file__).resolve().parent.parent
DATI = RADICE / "tests" / "data"


def casi():
    """(name, folder, line text, run text): folders hold linea.txt/corsa.txt."""
    for d in sorted(p for p in DATI.rglob("*") if p.is_dir()):
        if (d / "linea.txt").exists() or (d / "corsa.txt").exists():
            yield str(d.relative_to(DATI)), d, "linea.txt", "corsa.txt"
    for f in sorted(DATI.rglob("*.txt")):
        if f.parent.name in ("dump",) or f.name in ("linea.txt", "corsa.txt") or "golden" in f.name:
            continue
        if f.name.endswith((".json", "compile.txt", "check.txt")):
            continue
        if "linea" in f.name:
            yield f.name, f.parent, f.name, str(DATI / "piccola_corsa.txt")
        elif "corsa" in f.name or "treno" in f.name:
            yield f.name, f.parent, str(DATI / "piccola_linea.txt"), f.name


def esegui(tool, args, cwd):
    r = subprocess.run([tool] + args, cwd=cwd, capture_output=True, timeout=120)
    return r.returncode, r.stdout, r.stderr


def confronta(nome, vecchio, nuovo, esito):
    (uv, ov, ev), (un, on, en) = vecchio, nuovo
    guasti = []
    if uv != un:
        guasti.append(f"exit {uv} != {un}")
    if ev != en:
        guasti.append("stderr differs")
    try:
        jv = json.loads(ov, object_pairs_hook=list) if ov.strip() else None
    except ValueError as e:
        jv = ("not JSON", str(e))
    try:
        jn = json.loads(on, object_pairs_hook=list) if on.strip() else None
    except ValueError as e:
        jn = ("not JSON", str(e))
    if jv != jn:
        guasti.append("document differs")
    esito["casi"] += 1
    if ov != on and not guasti:
        esito["layout"] += 1
    if guasti:
        esito["diversi"] += 1
        print(f"DIFFER {nome}: {', '.join(guasti)}")
        if "document differs" in guasti:
            print("  old:", ov[:400])
            print("  new:", on[:400])


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 64
    vecchio, nuovo = (str(Path(a).resolve()) for a in sys.argv[1:])
    esito = {"casi": 0, "diversi": 0, "layout": 0}
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        for nome, d, linea, corsa in casi():
            for extra in ([], ["--no-plan"], ["--deny-warnings"]):
                uscite = {}
                for lato, tool in (("old", vecchio), ("new", nuovo)):
                    out = tmp / lato
                    shutil.rmtree(out, ignore_errors=True)
                    out.mkdir()
                    uscite[lato] = esegui(tool, ["compile", "--line", linea, "--run", corsa, "--out", str(out),
                                                 "--json"] + extra, d)
                confronta(f"{nome} compile {' '.join(extra)}", uscite["old"], uscite["new"], esito)
                if extra:
                    continue
                # Every file written, dumped by both tools.
                for f in sorted((tmp / "new").iterdir()):
                    varianti = [[]]
                    if f.name.endswith("_linea.dat"):
                        varianti = [[], ["--points", "0:200"], ["--points", "900:1100"]]
                    for v in varianti:
                        confronta(f"{nome} dump {f.name} {' '.join(v)}", esegui(vecchio, ["dump", str(f), "--json"] + v, d),
                                  esegui(nuovo, ["dump", str(f), "--json"] + v, d), esito)
                    corto = tmp / ("corto_" + f.name)
                    dati = f.read_bytes()
                    corto.write_bytes(dati[: max(0, len(dati) - 7)])
                    confronta(f"{nome} dump short {f.name}", esegui(vecchio, ["dump", str(corto), "--json"], d),
                              esegui(nuovo, ["dump", str(corto), "--json"], d), esito)
            confronta(f"{nome} check", esegui(vecchio, ["check", "--line", linea, "--run", corsa, "--json"], d),
                      esegui(nuovo, ["check", "--line", linea, "--run", corsa, "--json"], d), esito)
        d = DATI / "compile" / "pulito"
        for args in (["compile", "--line", "linea.txt", "--run", "corsa.txt", "--out", "/proc/no/such", "--json"],
                     ["compile", "--line", "nessuna.txt", "--run", "corsa.txt", "--out", str(tmp), "--json"],
                     ["check", "--line", "nessuna.txt", "--run", "corsa.txt", "--json"],
                     ["dump", "nessuno.dat", "--json"]):
            confronta(" ".join(args), esegui(vecchio, args, d), esegui(nuovo, args, d), esito)
    print(f"{esito['casi']} documents, {esito['layout']} differ in layout only, {esito['diversi']} differ")
    return 1 if esito["diversi"] else 0


if __name__ == "__main__":
    sys.exit(main())
