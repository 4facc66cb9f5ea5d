#!/usr/bin/env python3
"""The WebAssembly build against the native one, pair of texts by pair.

Over every fixture under tests/data (with --corpus, the fuzz corpus too) and generated
scenarios with planted faults (scripts/identity.py makes both), the page's
module (out/wasm/scenario-playground.js, run by node through
scripts/wasm-identity.js) and the native `scenario-tool` are given the same
texts: `check --json`'s document, `compile --json`'s exit status and
document (the work folders' names aside) and every file of the package must
be the same. Prints one line per difference and a summary; exits 1 on any.

usage: scripts/wasm-identity.py [--tool out/default/scenario-tool]
         [--module out/wasm/scenario-playground.js] [--generated N] [--seed S] [--corpus]
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import identity  # noqa: E402  (the fixtures and the generator)

RADICE = identity.RADICE
LAVORO_WASM = "/tmp/scenario-playground"  # the module's work folder


def nativo(tool: Path, d: Path):
    l, r = str(d / "linea.txt"), str(d / "corsa.txt")
    c = subprocess.run([str(tool), "check", "--line", l, "--run", r, "--json"], capture_output=True, timeout=300)
    k = subprocess.run([str(tool), "compile", "--line", l, "--run", r, "--out", str(d / "nativo"), "--json"],
                       capture_output=True, timeout=300)
    return c.stdout, k.returncode, k.stdout


def contenuto(d: Path):
    return {p.name: p.read_bytes() for p in sorted(d.iterdir())} if d.is_dir() else {}


def confronta(tool: Path, nome: str, d: Path):
    check, stato, documento = nativo(tool, d)
    diff = []
    if json.loads(check) != json.loads((d / "wasm-check.json").read_bytes()):
        diff.append("check --json")
    wasm = json.loads((d / "wasm-compile.json").read_bytes())
    # The module compiles in its own folder: its names are put where the
    # native run's are before the documents are compared.
    testo = json.dumps(wasm["document"]).replace(LAVORO_WASM + "/pacchetto", str(d / "nativo"))
    testo = testo.replace(LAVORO_WASM, str(d))
    if stato != wasm["status"]:
        diff.append(f"compile status {stato} != {wasm['status']}")
    if json.loads(documento) != json.loads(testo):
        diff.append("compile --json")
    a, b = contenuto(d / "nativo"), contenuto(d / "wasm")
    a = {k: v for k, v in a.items() if not k.startswith(".")}
    if a.keys() != b.keys():
        diff.append(f"files {sorted(a)} != {sorted(b)}")
    diff += [f"bytes of {k}" for k in sorted(a.keys() & b.keys()) if a[k] != b[k]]
    return nome, diff


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--tool", default=str(RADICE / "out" / "default" / "scenario-tool"))
    a.add_argument("--module", default=str(RADICE / "out" / "wasm" / "scenario-playground.js"))
    a.add_argument("--generated", type=int, default=300)
    a.add_argument("--seed", type=int, default=39)
    a.add_argument("--corpus", action="store_true", help="the fuzz corpus's pairs too")
    o = a.parse_args()
    tool, modulo = Path(o.tool), Path(o.module)
    for p in (tool, modulo):
        if not p.exists():
            sys.exit(f"wasm-identity: {p} not found")
    rnd = random.Random(o.seed)
    casi = [c for c in identity.coppie_fisse() if o.corpus or not c[0].startswith("corpus/")]
    casi += [(f"generated {k}", *identity.genera(rnd)) for k in range(o.generated)]
    with tempfile.TemporaryDirectory() as tmp:
        cartelle = []
        for n, (nome, linea, treno) in enumerate(casi):
            d = Path(tmp) / f"caso{n}"
            d.mkdir()
            (d / "linea.txt").write_bytes(linea)
            (d / "corsa.txt").write_bytes(treno)
            cartelle.append((nome, d))
        elenco = Path(tmp) / "elenco"
        elenco.write_text("".join(f"{d}\n" for _, d in cartelle))
        env = dict(os.environ, NODE_OPTIONS="--max-old-space-size=4096")
        subprocess.run(["node", str(RADICE / "scripts" / "wasm-identity.js"), str(modulo), str(elenco)],
                       check=True, env=env)
        with ThreadPoolExecutor(max_workers=2) as ex:
            esiti = list(ex.map(lambda c: confronta(tool, *c), cartelle))
    diverse = [(n, d) for n, d in esiti if d]
    for n, d in diverse:
        print(f"DIFFERS: {n}: {'; '.join(d)}")
    print(f"{len(casi)} pairs ({o.generated} generated): check --json, compile --json and the package's bytes; "
          f"{len(diverse)} differ")
    return 1 if diverse else 0


if __name__ == "__main__":
    sys.exit(main())
