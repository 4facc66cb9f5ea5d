#!/usr/bin/env python3
"""The language server at size, measured from outside as an editor drives it.

  scripts/lsp-misure.py [TOOL] [--corse N] [--file N] [--notifiche N] [--mib N]

  messaggio  one didOpen of MIB MiB (a text of no scenario kind, so that no
             check runs): the growth of the process's peak memory against the
             message's size
  corse      a line description open beside N (at most 64, as many as the
             server checks again unopened) unopened train runs of 1 MB of
             unknown rows, all checked again after one edit of the line: the
             resident size before, at its highest, and once all published
  tempesta   NOTIFICHE didChangeWatchedFiles of the line description in a
             folder of FILE other files, a hover after every 100: the longest
             hover wait and the time until the last answer
Prints one line per measure.
"""
import json, os, subprocess, sys, tempfile, threading, time, queue, argparse

def leggi_kb(pid, chiave):
    with open(f"/proc/{pid}/status") as f:
        for riga in f:
            if riga.startswith(chiave + ":"):
                return int(riga.split()[1])
    return 0

class Server:
    def __init__(self, tool, cartella):
        self.p = subprocess.Popen([tool, "lsp", "--delay", "0"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, cwd=cartella)
        self.risposte = {}
        self.pubblicate = queue.Queue()
        self.cv = threading.Condition()
        self.id = 0
        threading.Thread(target=self._leggi, daemon=True).start()

    def _leggi(self):
        out = self.p.stdout
        while True:
            n = None
            while True:
                riga = out.readline()
                if not riga:
                    return
                riga = riga.strip()
                if not riga:
                    break
                if riga.lower().startswith(b"content-length:"):
                    n = int(riga.split(b":")[1])
            m = json.loads(out.read(n))
            if m.get("method") == "textDocument/publishDiagnostics":
                self.pubblicate.put((time.monotonic(), m["params"]["uri"],
                                     len(m["params"]["diagnostics"])))
            elif "id" in m and "method" not in m:
                with self.cv:
                    self.risposte[m["id"]] = (time.monotonic(), m)
                    self.cv.notify_all()

    def manda(self, m):
        b = json.dumps(m).encode()
        self.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(b) + b)
        self.p.stdin.flush()

    def chiedi(self, metodo, params):
        self.id += 1
        i = self.id
        t0 = time.monotonic()
        self.manda({"jsonrpc": "2.0", "id": i, "method": metodo, "params": params})
        with self.cv:
            self.cv.wait_for(lambda: i in self.risposte, timeout=120)
            t1, m = self.risposte.pop(i)
        return t1 - t0, m

    def nota(self, metodo, params):
        self.manda({"jsonrpc": "2.0", "method": metodo, "params": params})

    def avvia(self, cartella):
        self.chiedi("initialize", {"rootUri": "file://" + cartella, "capabilities": {}})
        self.nota("initialized", {})

    def apri(self, uri, testo, lingua="scenario"):
        self.nota("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": lingua, "version": 1, "text": testo}})

    def fine(self):
        self.chiedi("shutdown", None)
        self.nota("exit", None)
        self.p.wait(timeout=30)

def attendi(s, uri_set, entro=600):
    visti = set()
    t_fine = time.monotonic() + entro
    while visti != uri_set and time.monotonic() < t_fine:
        try:
            t, uri, _ = s.pubblicate.get(timeout=1)
        except queue.Empty:
            continue
        if uri in uri_set:
            visti.add(uri)
    return visti == uri_set

def esempio(tool, cartella):
    subprocess.run([tool, "example", "--out", cartella], check=True, stdout=subprocess.DEVNULL)
    nomi = os.listdir(cartella)
    linea = next(n for n in nomi if n.endswith("_linea.txt"))
    corsa = next(n for n in nomi if n.endswith("-.txt"))
    return (open(os.path.join(cartella, linea), "rb").read(),
            open(os.path.join(cartella, corsa), "rb").read())

def misura_messaggio(tool, mib):
    with tempfile.TemporaryDirectory() as d:
        s = Server(tool, d)
        s.avvia(d)
        time.sleep(0.2)
        prima = leggi_kb(s.p.pid, "VmHWM")
        testo = ("note, " + "x" * 57 + "\r\n") * (mib * 1024 * 1024 // 68)
        dim = len(json.dumps(testo))
        s.apri("file://" + d + "/appunti.md", testo, "markdown")
        s.chiedi("textDocument/hover", {"textDocument": {"uri": "file://" + d + "/appunti.md"},
                                        "position": {"line": 0, "character": 0}})
        dopo = leggi_kb(s.p.pid, "VmHWM")
        s.fine()
        print(f"messaggio: {dim / 2**20:.1f} MiB body, peak grew {(dopo - prima) / 1024:.1f} MiB "
              f"= {(dopo - prima) * 1024 / dim:.2f}x the message")

def misura_corse(tool, n):
    with tempfile.TemporaryDirectory() as d:
        linea, corsa = esempio(tool, d)
        for f in os.listdir(d):
            os.unlink(os.path.join(d, f))
        i = corsa.find(b"[fine]")
        grande = corsa[:i] + b"nonesuch, 1\r\n" * (1000000 // 13) + corsa[i:]
        for k in range(n):
            open(os.path.join(d, f"L_R{k}-.txt"), "wb").write(grande)
        open(os.path.join(d, "L_linea.txt"), "wb").write(linea)
        s = Server(tool, d)
        s.avvia(d)
        uri_l = "file://" + d + "/L_linea.txt"
        corse = {"file://" + d + f"/L_R{k}-.txt" for k in range(n)}
        s.apri(uri_l, linea.decode("cp1252"))
        attendi(s, corse | {uri_l})
        time.sleep(0.5)
        inizio = leggi_kb(s.p.pid, "VmRSS")
        t0 = time.monotonic()
        s.nota("textDocument/didChange", {"textDocument": {"uri": uri_l, "version": 2},
                                          "contentChanges": [{"text": linea.decode("cp1252")}]})
        ok = attendi(s, corse | {uri_l})
        t1 = time.monotonic()
        time.sleep(1.0)
        fine = leggi_kb(s.p.pid, "VmRSS")
        picco = leggi_kb(s.p.pid, "VmHWM")
        s.fine()
        print(f"corse: {n} unopened runs of 1 MB checked again in {t1 - t0:.1f} s (all published: "
              f"{ok}); RSS {inizio / 1024:.0f} MiB before, {fine / 1024:.0f} MiB after "
              f"({100 * (fine - inizio) / max(inizio, 1):+.0f} %), peak {picco / 1024:.0f} MiB")

def misura_tempesta(tool, file, notifiche):
    with tempfile.TemporaryDirectory() as d:
        linea, corsa = esempio(tool, d)
        for k in range(file):
            open(os.path.join(d, f"f{k:06d}.dat"), "wb").close()
        s = Server(tool, d)
        s.avvia(d)
        nome_c = next(n for n in os.listdir(d) if n.endswith("-.txt"))
        nome_l = next(n for n in os.listdir(d) if n.endswith("_linea.txt"))
        uri_c = "file://" + d + "/" + nome_c.replace(" ", "%20")
        uri_l = "file://" + d + "/" + nome_l.replace(" ", "%20")
        s.apri(uri_c, corsa.decode("cp1252"))
        attendi(s, {uri_c})
        attese = []
        t0 = time.monotonic()
        for k in range(notifiche):
            s.nota("workspace/didChangeWatchedFiles", {"changes": [{"uri": uri_l, "type": 2}]})
            if k % 100 == 99:
                dt, _ = s.chiedi("textDocument/hover", {"textDocument": {"uri": uri_c},
                                                        "position": {"line": 3, "character": 2}})
                attese.append(dt)
        dt, _ = s.chiedi("textDocument/hover", {"textDocument": {"uri": uri_c},
                                                "position": {"line": 3, "character": 2}})
        attese.append(dt)
        t1 = time.monotonic()
        s.fine()
        attese.sort()
        print(f"tempesta: {notifiche} notifications in a folder of {file} files handled in "
              f"{t1 - t0:.1f} s; hover wait median {1000 * attese[len(attese) // 2]:.1f} ms, "
              f"max {1000 * attese[-1]:.1f} ms")

def main():
    a = argparse.ArgumentParser()
    a.add_argument("tool", nargs="?", default="out/default/scenario-tool")
    a.add_argument("--corse", type=int, default=60)  # at most 64 are checked again
    a.add_argument("--file", type=int, default=100000)
    a.add_argument("--notifiche", type=int, default=10000)
    a.add_argument("--mib", type=int, default=63)
    a.add_argument("--solo", choices=["messaggio", "corse", "tempesta"])
    o = a.parse_args()
    tool = os.path.abspath(o.tool)
    if o.solo in (None, "messaggio"):
        misura_messaggio(tool, o.mib)
    if o.solo in (None, "tempesta"):
        misura_tempesta(tool, o.file, o.notifiche)
    if o.solo in (None, "corse"):
        misura_corse(tool, o.corse)

if __name__ == "__main__":
    main()
