#!/usr/bin/env python3
"""Byte identity of the package against another build of the tools.

For every pair of texts (the fixtures under tests/data, the fuzz corpus, and
generated scenarios with faults planted in them) both `scenario-tool compile`
(with the plan and without it) are run, and compared: the exit status, the
code, the position and the list of files written of `--json`, and every
written file byte for byte. The builder `R47093` is run in a folder of its own
from each side and its folder compared the same way.

usage: scripts/identity.py BASELINE_DIR [NEW_DIR] [--generated N] [--seed S]
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

RADICE = Path(__file__).resolve().parent.parent
SEPARATORE = b"=====treno====="


def coppie_fisse():
    dati = RADICE / "tests" / "data"
    for d in sorted(p for p in dati.rglob("*") if p.is_dir()):
        linee = [d / n for n in ("linea.txt",) if (d / n).exists()]
        corse = [d / n for n in ("corsa.txt",) if (d / n).exists()]
        if linee and corse:
            yield str(d.relative_to(RADICE)), linee[0].read_bytes(), corse[0].read_bytes()
    testi = sorted(dati.glob("*.txt"))
    linee = [p for p in testi if "linea" in p.name]
    corse = [p for p in testi if "corsa" in p.name]
    for l in linee:
        for c in corse:
            yield f"{l.name}+{c.name}", l.read_bytes(), c.read_bytes()
    for p in sorted((RADICE / "tests" / "data" / "bad").glob("*")):
        if p.is_file():
            b = p.read_bytes()
            yield f"bad/{p.name} as line", b, (dati / "piccola_corsa.txt").read_bytes()
            yield f"bad/{p.name} as run", (dati / "piccola_linea.txt").read_bytes(), b
    for p in sorted((RADICE / "tests" / "fuzz" / "corpus" / "compila").glob("*")):
        b = p.read_bytes()
        i = b.find(SEPARATORE)
        if i < 0:
            yield f"corpus/{p.name}", b, b""
        else:
            resto = b[i + len(SEPARATORE):]
            if resto[:2] == b"\r\n":
                resto = resto[2:]
            elif resto[:1] in (b"\n", b"\r"):
                resto = resto[1:]
            yield f"corpus/{p.name}", b[:i], resto


# --- generated scenarios, with faults planted in some rows ---------------------

def genera(rnd: random.Random):
    L = rnd.choice([3000, 8000, 20000, 60000, 150000])
    fine = rnd.choice(["\r\n", "\r\n", "\n", "\r"])
    guasti = rnd.random() < 0.8

    def pos(m=0, passo=50):
        v = rnd.randrange(m, L + 200, passo)
        if guasti and rnd.random() < 0.03:
            v += rnd.choice([1, 25, 7000, 10 ** 7])
        return v

    def num(a, b):
        if guasti and rnd.random() < 0.01:
            return rnd.choice(["x", "", "99999999999", "1.5", "-", "3 4"])
        return str(rnd.randint(a, b))

    linea = genera_linea(rnd, L, guasti, pos, num)
    treno = genera_treno(rnd, guasti, pos, num)
    cod = lambda rr: (fine.join(rr) + (fine if rnd.random() < 0.9 else "")).encode("cp1252", "replace")
    return cod(linea), cod(treno)


def genera_linea(rnd, L, guasti, pos, num):
    """The line description's rows: its general section, then a body of
    gradients, curves, mountain sections, boards and signs, a few garbled."""
    g = ["[generale]", f"lunghezza percorso, {L if not (guasti and rnd.random() < 0.02) else -5}"]
    for parola in ("tre", "due", "uno"):
        if rnd.random() < 0.6:
            g.append(f"progressiva chilometrica {parola}, {pos()}, {rnd.randrange(0, 90000, 50 if rnd.random() < 0.9 else 10)}, {rnd.randint(0, 1)}")
    for parola in ("uno", "due", "tre"):
        if rnd.random() < 0.3:
            g.append(f"sfondo {parola}, {rnd.randint(0, 9)}")
    if rnd.random() < 0.4:
        g.append(f"ripetizione segnali {rnd.choice(['4', '9', ''])} codici, {rnd.randrange(0, 3000, rnd.choice([50, 25]))}, {rnd.randrange(0, 3000, 50)}")
    g.append(rnd.choice(["[corpo]", "[curve]", "[fine generale]"]))
    corpo = []
    for _ in range(rnd.randint(0, 60)):
        k = rnd.random()
        if k < 0.35:
            corpo.append(f"pendenza, {pos()}, {num(-30, 30)}")
        elif k < 0.55:
            corpo.append(f"curva{rnd.choice('sd')}{rnd.choice('1234567') if rnd.random() < 0.97 else ''}, {pos()}, {rnd.randrange(50, 800, 50)}")
        elif k < 0.7:
            a = pos()
            corpo.append(f"montagna, {a}, {a + rnd.randrange(0, 2000, 50)}, {rnd.randint(0, 14)}")
        elif k < 0.85:
            corpo.append("indicatori_vmax, " + ", ".join([str(pos(50))] + [num(0, 200) for _ in range(8)]))
        elif k < 0.97:
            corpo.append(f"cartello_indicatore, {pos()}, TESTO {rnd.randint(0, 99)}")
        else:
            corpo.append(rnd.choice(["- pendenza, 100, 2", "pendenza, 100", "xx, 1, 2", "pendenza 100, 3"]))
    corpo.sort(key=lambda r: rnd.random() if guasti and rnd.random() < 0.1 else 0)
    return g + corpo


def genera_treno(rnd, guasti, pos, num):
    """The train run's rows: its general section, then speed limits, adhesion,
    signals, slowdowns, code reductions and stations, a few garbled."""
    t = ["[generale]", f"percentuale massa frenata, {num(50, 120)}", f"numero vetture, {num(1, 12)}",
         f"orologio, {num(0, 23)}, {num(0, 59)}, {num(0, 59)}", f"sabbia, {num(0, 9)}"]
    righe = []
    for _ in range(rnd.randint(0, 60)):
        k = rnd.random()
        if k < 0.15:
            righe.append(f"velocita, {pos()}, {num(0, 200) if rnd.random() < 0.98 else '2000'}")
        elif k < 0.25:
            righe.append(f"aderenza, {pos()}, {num(0, 300)}")
        elif k < 0.5:
            righe.append("segnale, " + ", ".join([str(pos(100))] + [num(0, 3) for _ in range(9)] + [num(0, 200)]))
        elif k < 0.62:
            righe.append(f"rallentamento, {pos(100)}, {num(10, 150)}, {rnd.randrange(0, 2000, 50)}, {num(0, 2)}, {num(0, 1)}, {num(0, 9)}")
        elif k < 0.75:
            righe.append(f"abbattimento, {pos()}, {num(-5, 400)}")
        elif k < 0.97:
            p = pos(300, rnd.choice([50, 50, 50, 25]))
            righe.append(f"stazione, {p}, {num(0, 30)}, {rnd.randrange(100, 900, rnd.choice([100, 100, 50]))}, 0, {num(0, 1)}, {num(0, 1)}, 0,0,0, 0,0,0, {num(0, 23)}, {num(0, 59)}, {num(0, 59)}, STAZ{rnd.randint(0, 99)}")
        else:
            righe.append(rnd.choice(["- segnale, 100", "stazione, 1000", "velocita 100, 50", "abbattimento"]))
    righe.sort(key=lambda r: (0 if rnd.random() < 0.9 or not guasti else rnd.random(), int(r.split(",")[1]) if r.count(",") and r.split(",")[1].strip().lstrip("-").isdigit() else 0))
    treno = t + righe
    if guasti and rnd.random() < 0.05:
        treno[0] = "[generael]"
    return treno


# --- running both sides ---------------------------------------------------------

def contenuto(cartella: Path):
    out = {}
    for p in sorted(cartella.iterdir()):
        if p.is_file():
            out[p.name] = hashlib.sha256(p.read_bytes()).hexdigest()
    return out


def compila(tool: Path, linea: Path, treno: Path, out: Path, piano: bool):
    args = [str(tool), "compile", "--line", str(linea), "--run", str(treno), "--out", str(out), "--json"]
    if not piano:
        args.append("--no-plan")
    r = subprocess.run(args, capture_output=True, timeout=120)
    try:
        j = json.loads(r.stdout.decode("utf-8", "replace"))
        sintesi = (j.get("codice_errore"), j.get("posizione_errore"), j.get("written"))
    except ValueError:
        sintesi = ("no JSON", r.stdout[:200])
    return r.returncode, sintesi, contenuto(out)


def main():
    a = argparse.ArgumentParser()
    a.add_argument("base")
    a.add_argument("nuovo", nargs="?", default=str(RADICE / "out" / "default"))
    a.add_argument("--generated", type=int, default=2000)
    a.add_argument("--seed", type=int, default=22)
    a.add_argument("--keep", help="folder where differing cases are kept")
    o = a.parse_args()
    base, nuovo = Path(o.base), Path(o.nuovo)
    strumenti = [base / "scenario-tool", nuovo / "scenario-tool"]
    for s in strumenti:
        if not s.exists():
            sys.exit(f"identity: {s} not found")

    rnd = random.Random(o.seed)
    casi = list(coppie_fisse())
    casi += [(f"generated {k}", *genera(rnd)) for k in range(o.generated)]
    diverse = 0
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        for n, (nome, linea, treno) in enumerate(casi):
            l, t = tmp / "linea.txt", tmp / "corsa.txt"
            l.write_bytes(linea)
            t.write_bytes(treno)
            for piano in (True, False):
                esiti = []
                for k, tool in enumerate(strumenti):
                    out = tmp / f"out{k}"
                    shutil.rmtree(out, ignore_errors=True)
                    out.mkdir()
                    esiti.append(compila(tool, l, t, out, piano))
                if esiti[0] != esiti[1]:
                    diverse += 1
                    print(f"DIFFERS: {nome} ({'plan' if piano else 'no plan'})\n  base: {esiti[0][:2]}\n  new:  {esiti[1][:2]}")
                    if o.keep:
                        d = Path(o.keep) / f"caso{n}"
                        d.mkdir(parents=True, exist_ok=True)
                        (d / "linea.txt").write_bytes(linea)
                        (d / "corsa.txt").write_bytes(treno)
        # The builder, each in a folder of its own.
        builder = []
        for k, d in enumerate((base, nuovo)):
            if not (d / "R47093").exists():
                continue
            cart = tmp / f"builder{k}"
            cart.mkdir()
            shutil.copy(d / "R47093", cart / "R47093")
            r = subprocess.run([str(cart / "R47093")], cwd=cart, capture_output=True, timeout=120)
            c = contenuto(cart)
            c.pop("R47093", None)
            builder.append((r.returncode, c))
        if len(builder) == 2 and builder[0] != builder[1]:
            diverse += 1
            print(f"DIFFERS: R47093\n  base: {builder[0]}\n  new:  {builder[1]}")
    print(f"{len(casi)} cases, each with and without the plan; R47093 {'compared' if len(builder) == 2 else 'not found on both sides'}; {diverse} differ")
    return 1 if diverse else 0


if __name__ == "__main__":
    sys.exit(main())
