// The page: the line description and the train run side by side in two
// editors, checked by the worker as the author types, with the build's
// diagnostics and quick fixes, the hover, the outline and the route
// picture; files opened and saved in Windows-1252 with their line ends, a
// GPX or GeoJSON track made a new line as `scenario-tool import` makes it,
// and the package downloaded as a zip. Nothing is fetched from anywhere.
'use strict';
const { EditorView, basicSetup } = require('codemirror');
const { EditorState } = require('@codemirror/state');
const { keymap, hoverTooltip } = require('@codemirror/view');
const { setDiagnostics, lintGutter, lintKeymap, forEachDiagnostic } = require('@codemirror/lint');
const { decodifica, codifica, fine_riga } = require('./cp1252.js');
const { zip } = require('./zip.js');

/* global SORGENTE_WORKER */

// --- the workers ---------------------------------------------------------------

// Two workers from one script, each with the checker's module: one checks
// each change (and answers the hover and the package), the other draws the
// route picture and the outlines once typing pauses, so that a slow picture
// of a long route never holds a keystroke's diagnostics back.
const url_worker = URL.createObjectURL(new Blob([SORGENTE_WORKER], { type: 'text/javascript' }));
function lavoratore() {
  const worker = new Worker(url_worker);
  let prossimo_id = 0;
  const attese = new Map();
  worker.onmessage = (e) => {
    const a = attese.get(e.data.id);
    attese.delete(e.data.id);
    if (!a) return;
    if (e.data.errore) a.rifiuta(new Error(e.data.errore));
    else a.risolvi(e.data.risposta);
  };
  return (messaggio) =>
    new Promise((risolvi, rifiuta) => {
      const id = ++prossimo_id;
      attese.set(id, { risolvi, rifiuta });
      worker.postMessage({ id, ...messaggio });
    });
}
const chiedi = lavoratore();
// Started with the first picture, so that it does not compete with the
// first check for the processor.
let disegnatore = null;
const chiedi_disegno = (messaggio) => (disegnatore ||= lavoratore())(messaggio);

// --- the two texts ------------------------------------------------------------

const $ = (id) => document.getElementById(id);
const stato = $('stato');
function di(messaggio) {
  stato.textContent = messaggio;
}

// One text: its editor, its file's name and the line end it is saved with.
const testi = {
  line: { nome: 'linea.txt', fine: '\r\n', vista: null, area: $('linea'), etichetta: $('nome-linea') },
  run: { nome: 'corsa.txt', fine: '\r\n', vista: null, area: $('corsa'), etichetta: $('nome-corsa') },
};
let ultimo_attivo = 'run';

function byte_di(t) {
  const doc = t.vista.state.doc;
  return codifica(doc.toJSON().join(t.fine));
}

// A position of the analysis (line, column in UTF-16 units) in an editor.
function offset_di(doc, p) {
  const riga = doc.line(Math.min(p.line + 1, doc.lines));
  return Math.min(riga.from + p.character, riga.to);
}

function diagnostiche_cm(t, analisi, persi) {
  const doc = t.vista.state.doc;
  const gravita = { 1: 'error', 2: 'warning', 3: 'info', 4: 'hint' };
  const correzioni = new Map(analisi.fixes.map((f) => [f.diagnostic, f]));
  const out = analisi.diagnostics.map((d, i) => {
    const from = offset_di(doc, d.range.start);
    const to = Math.max(from, offset_di(doc, d.range.end));
    const diag = {
      from,
      to,
      severity: gravita[d.severity] || 'info',
      source: d.code ? `[${d.code}]` : undefined,
      message: d.message,
    };
    const f = correzioni.get(i);
    if (f) {
      diag.actions = [
        {
          name: f.title,
          apply(vista) {
            const d = vista.state.doc;
            vista.dispatch({
              changes: { from: offset_di(d, f.range.start), to: offset_di(d, f.range.end), insert: f.newText },
            });
          },
        },
      ];
    }
    return diag;
  });
  // What the file will not hold once saved.
  for (const p of persi) {
    const c = String.fromCodePoint(p.carattere);
    out.push({
      from: p.offset,
      to: p.offset + c.length,
      severity: 'warning',
      message: `'${c}' (U+${p.carattere.toString(16).toUpperCase().padStart(4, '0')}) is not a Windows-1252 character: the file will not hold it, and saved it becomes "?"`,
    });
  }
  return out;
}

// --- the check as the author types --------------------------------------------

let versione = 0;     // of the pair of texts
let tempo_versione = 0;  // when that version was made (performance.now())
const mostrata = { versione: -1, prime: false, misure: 0 };
// One request at a time to each worker; a change meanwhile asks again once
// it answers, with the newest texts.
const controllo = { in_corso: false, da_rifare: false };
const disegno = { in_corso: false, da_rifare: false, timer: null };

function richiesta(altro) {
  const linea = byte_di(testi.line);
  const corsa = byte_di(testi.run);
  return {
    linea,
    corsa,
    messaggio: {
      tipo: 'analizza',
      linea: linea.byte,
      treno: corsa.byte,
      opzioni: { lineName: testi.line.nome, runName: testi.run.nome, ...altro },
    },
  };
}

async function controlla() {
  if (controllo.in_corso) {
    controllo.da_rifare = true;
    return;
  }
  controllo.in_corso = true;
  const v = versione;
  const t0 = tempo_versione;
  const { linea, corsa, messaggio } = richiesta({});
  try {
    const r = await chiedi(messaggio);
    if (v === versione) {
      for (const [k, t, b] of [['line', testi.line, linea], ['run', testi.run, corsa]]) {
        t.vista.dispatch(setDiagnostics(t.vista.state, diagnostiche_cm(t, r[k], b.persi)));
      }
      const { errors, warnings } = r.check;
      di(`${errors} error${errors === 1 ? '' : 's'}, ${warnings} warning${warnings === 1 ? '' : 's'} (checked in ${Math.round(r.ms)} ms)`);
      mostrata.versione = v;
      document.body.dataset.versione = String(v);
      // The time from the edit to its diagnostics on screen, and the first
      // diagnostics since the page opened, for whoever measures the page.
      // (At most 500 of them kept, so that a long session does not grow.)
      if (!mostrata.prime) {
        mostrata.prime = true;
        performance.mark('sb-prime-diagnostiche');
      } else if (mostrata.misure++ < 500) performance.measure('sb-diagnostiche', { start: t0, end: performance.now() });
      clearTimeout(disegno.timer);
      disegno.timer = setTimeout(disegna, 400);
    }
  } catch (err) {
    di(`the check failed: ${err.message}`);
  } finally {
    controllo.in_corso = false;
  }
  if (controllo.da_rifare || v !== versione) {
    controllo.da_rifare = false;
    controlla();
  }
}

// The picture and the outlines of the texts as they are once typing pauses.
async function disegna() {
  if (disegno.in_corso) {
    disegno.da_rifare = true;
    return;
  }
  disegno.in_corso = true;
  const v = versione;
  const k = ultimo_attivo;
  try {
    const r = await chiedi_disegno(richiesta({ preview: k, outline: true }).messaggio);
    if (v === versione) {
      mostra_struttura('line', r.line.outline);
      mostra_struttura('run', r.run.outline);
      if (r.preview) mostra_anteprima(r.preview, k);
      document.body.dataset.disegnata = String(v);
    }
  } catch (err) {
    di(`the picture failed: ${err.message}`);
  } finally {
    disegno.in_corso = false;
  }
  if (disegno.da_rifare) {
    disegno.da_rifare = false;
    disegna();
  }
}

function cambiato() {
  ++versione;
  tempo_versione = performance.now();
  clearTimeout(disegno.timer);
  controlla();
}

// --- the route picture ----------------------------------------------------------

function vai_a(k, riga) {
  const v = testi[k].vista;
  const l = v.state.doc.line(Math.min(riga + 1, v.state.doc.lines));
  v.dispatch({ selection: { anchor: l.from }, scrollIntoView: true });
  v.focus();
}

function mostra_anteprima(p, k) {
  const area = $('anteprima');
  if (!p.svg) {
    area.textContent = 'No picture: the line description gives no route length.';
    return;
  }
  area.innerHTML = p.svg;
  area.dataset.testo = k;
  for (const s of area.querySelectorAll('.segno')) {
    s.setAttribute('tabindex', '0');
    s.setAttribute('role', 'button');
    const riga = Number(s.getAttribute('data-line'));
    s.addEventListener('click', () => vai_a(k, riga));
    s.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        vai_a(k, riga);
      }
    });
  }
}

// --- the outline ----------------------------------------------------------------

function mostra_struttura(k, simboli) {
  const lista = $(k === 'line' ? 'struttura-linea' : 'struttura-corsa');
  lista.replaceChildren();
  const aggiungi = (s, dentro) => {
    const li = document.createElement('li');
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = s.detail ? `${s.name} (${s.detail})` : s.name;
    b.addEventListener('click', () => vai_a(k, s.selectionRange.start.line));
    li.append(b);
    dentro.append(li);
    if (s.children && s.children.length) {
      const ul = document.createElement('ul');
      li.append(ul);
      for (const c of s.children) aggiungi(c, ul);
    }
  };
  for (const s of simboli) aggiungi(s, lista);
}

// --- the editors ----------------------------------------------------------------

// Ctrl-. applies the first quick fix at the cursor.
function correggi(vista) {
  const pos = vista.state.selection.main.head;
  let fatto = false;
  forEachDiagnostic(vista.state, (d, from, to) => {
    if (!fatto && d.actions && d.actions.length && from <= pos && pos <= to) {
      d.actions[0].apply(vista, from, to);
      fatto = true;
    }
  });
  return fatto;
}

function crea_editor(k) {
  const t = testi[k];
  const suggerimento = hoverTooltip(async (vista, pos) => {
    if (mostrata.versione !== versione) return null;
    const riga = vista.state.doc.lineAt(pos);
    const h = await chiedi({ tipo: 'hover', linea: k === 'line', riga: riga.number - 1, carattere: pos - riga.from });
    if (!h) return null;
    return {
      pos: offset_di(vista.state.doc, h.range.start),
      end: offset_di(vista.state.doc, h.range.end),
      create() {
        const dom = document.createElement('div');
        dom.className = 'hover';
        dom.textContent = h.contents.value.replace(/\*\*|`/g, '');
        return { dom };
      },
    };
  });
  t.vista = new EditorView({
    parent: t.area,
    state: EditorState.create({
      doc: '',
      extensions: [
        basicSetup,
        lintGutter(),
        keymap.of([{ key: 'Mod-.', run: correggi }, ...lintKeymap]),
        suggerimento,
        EditorView.contentAttributes.of({ 'aria-label': k === 'line' ? 'Line description' : 'Train run' }),
        EditorView.updateListener.of((u) => {
          if (u.docChanged) cambiato();
          if (u.focusChanged && u.view.hasFocus) ultimo_attivo = k;
        }),
      ],
    }),
  });
}

function carica(k, nome, byte) {
  const t = testi[k];
  const testo = decodifica(byte);
  t.nome = nome;
  t.fine = fine_riga(testo);
  t.etichetta.textContent = `${nome} (Windows-1252, ${t.fine === '\r\n' ? 'CR LF' : t.fine === '\n' ? 'LF' : 'CR'})`;
  t.vista.dispatch({ changes: { from: 0, to: t.vista.state.doc.length, insert: testo } });
}

// --- files ----------------------------------------------------------------------

// Which text a file is by its name: "NAME_linea.txt" a line description,
// "NAME_CODE-.txt" a train run; otherwise "linea" or "corsa" in the name.
function genere_di(nome) {
  const n = nome.toLowerCase();
  if (!n.endsWith('.txt')) return null;
  if (n.endsWith('_linea.txt')) return 'line';
  if (n.endsWith('-.txt')) return 'run';
  if (n.includes('linea')) return 'line';
  if (n.includes('corsa')) return 'run';
  return null;
}

async function apri_file(file) {
  const presi = new Set();
  for (const f of file) {
    const k = genere_di(f.name);
    if (!k || presi.has(k)) continue;
    presi.add(k);
    carica(k, f.name, new Uint8Array(await f.arrayBuffer()));
  }
  if (presi.size > 0) return;
  // No text: a track starts a new line.
  const traccia = file.find((f) => genere_traccia(f.name));
  if (traccia) await importa_traccia(traccia);
  else di('No scenario text or track among the files: a line description ends in "_linea.txt", a train run in "-.txt", a track in ".gpx" or ".geojson".');
}

// --- a real track -----------------------------------------------------------------

// A track file by its name: GPX and GeoJSON are imported here; an
// OpenStreetMap file needs the tool's own import.
function genere_traccia(nome) {
  const n = nome.toLowerCase();
  if (/\.(gpx|geojson|json)$/.test(n)) return 'traccia';
  if (/\.(osm|pbf)$/.test(n)) return 'osm';
  return null;
}

// The largest track read in the page: the module holds the file, the
// track and the fit in its memory at once (the tool's import reads up to
// 512 MiB). A track of a point a metre over 200 km is under 20 MiB of GPX.
const traccia_massima = 64 * 1024 * 1024;

function mostra_rapporto(nome, testo) {
  $('importazione').hidden = false;
  $('nome-traccia').textContent = nome;
  $('rapporto').textContent = testo;
}

// The track made a line as `scenario-tool import` makes it, in the worker:
// both editors get its texts, named as import names them, the scenario's
// name and code are set for the package, and import's report is shown. A
// track that makes no line leaves the editors as they were, with import's
// message.
async function importa_traccia(f) {
  if (genere_traccia(f.name) === 'osm') {
    mostra_rapporto(f.name, `${f.name}: OpenStreetMap files are not read in this page: run "scenario-tool import ${f.name} --select LINE --name NAME --out DIR" and open the two texts it writes.`);
    di(`${f.name} was not imported`);
    return;
  }
  if (f.size > traccia_massima) {
    mostra_rapporto(f.name, `${f.name}: ${Math.floor(f.size / 2 ** 20)} MiB: this page reads a track file up to 64 MiB (scenario-tool import reads up to 512 MiB)`);
    di(`${f.name} was not imported`);
    return;
  }
  di(`importing ${f.name}…`);
  let r;
  try {
    r = await chiedi({ tipo: 'importa', nome: f.name, byte: new Uint8Array(await f.arrayBuffer()) });
  } catch (err) {
    mostra_rapporto(f.name, `the import failed: ${err.message}`);
    di(`${f.name} was not imported`);
    return;
  }
  if (r.error) {
    mostra_rapporto(f.name, r.error);
    di(`${f.name} was not imported (status ${r.status})`);
    return;
  }
  const byte = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  carica('line', r.line.name, byte(r.line.base64));
  carica('run', r.run.name, byte(r.run.base64));
  $('nome').value = r.name;
  $('codice').value = r.code;
  mostra_rapporto(f.name, r.text);
  document.body.dataset.importata = f.name;
}

function scarica(nome, blob) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = nome;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

function salva(k) {
  const t = testi[k];
  const { byte, persi } = byte_di(t);
  scarica(t.nome, new Blob([byte], { type: 'application/octet-stream' }));
  di(persi.length
    ? `${t.nome} saved in Windows-1252: ${persi.length} character(s) the code page lacks became "?"`
    : `${t.nome} saved in Windows-1252`);
}

async function scarica_pacchetto() {
  di('compiling the package…');
  const r = await chiedi({
    tipo: 'analizza',
    linea: byte_di(testi.line).byte,
    treno: byte_di(testi.run).byte,
    opzioni: { lineName: testi.line.nome, runName: testi.run.nome, package: true, name: $('nome').value, code: $('codice').value },
  });
  const c = r.compile;
  if (!c.files.length) {
    di(`no package: ${c.document.message || (c.document.error && c.document.error.reason) || 'the compilation wrote nothing'} (status ${c.status})`);
    return;
  }
  const file = c.files.map((f) => ({
    nome_byte: codifica(f.name).byte,
    byte: Uint8Array.from(atob(f.base64), (ch) => ch.charCodeAt(0)),
  }));
  scarica(`${$('nome').value.trim() || 'scenario'}_${$('codice').value}.zip`, zip(file));
  di(`package compiled (status ${c.status}): ${c.files.map((f) => f.name).join(', ')}`);
}

// Files or a whole folder dropped onto the page.
async function file_lasciati(e) {
  e.preventDefault();
  const file = [];
  const entrate = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
  const leggi = (entrata) =>
    new Promise((fatto) => {
      if (entrata.isFile) {
        entrata.file((f) => {
          file.push(f);
          fatto();
        }, fatto);
      } else {
        entrata.createReader().readEntries(async (figli) => {
          for (const f of figli) await leggi(f);
          fatto();
        }, fatto);
      }
    });
  if (entrate.length) {
    for (const en of entrate) await leggi(en);
  } else {
    file.push(...e.dataTransfer.files);
  }
  await apri_file(file);
}

// --- start ----------------------------------------------------------------------

crea_editor('line');
crea_editor('run');
// The embedded scenario's texts to start with.
chiedi({ tipo: 'esempio' }).then((e) => {
  carica('line', 'LORVENA-CASTIRO _linea.txt', e.linea);
  carica('run', 'LORVENA-CASTIRO _R47093-.txt', e.treno);
});

$('apri').addEventListener('change', (e) => apri_file([...e.target.files]));
$('apri-cartella').addEventListener('change', (e) => apri_file([...e.target.files]));
$('importa').addEventListener('change', (e) => e.target.files.length && importa_traccia(e.target.files[0]));
$('salva-linea').addEventListener('click', () => salva('line'));
$('salva-corsa').addEventListener('click', () => salva('run'));
$('pacchetto').addEventListener('click', () => scarica_pacchetto());
document.addEventListener('dragover', (e) => e.preventDefault());
document.addEventListener('drop', file_lasciati);

// For tests and for embedding: the document `check --json` prints for two
// texts' bytes.
window.scenarioPlayground = {
  // `names`: {line, run}, the file names the diagnostics give
  // ("linea.txt" and "corsa.txt" when not given).
  async analyse(line, run, names) {
    const opzioni = names ? { lineName: names.line, runName: names.run } : {};
    const r = await chiedi({ tipo: 'analizza', linea: line, treno: run, opzioni });
    return r.check;
  },
  views: { line: testi.line.vista, run: testi.run.vista },
  // The diagnostics an editor shows: {line (0-based), severity, message, fixes}.
  diagnostics(k) {
    const v = testi[k].vista;
    const out = [];
    forEachDiagnostic(v.state, (d, from) => {
      out.push({
        line: v.state.doc.lineAt(from).number - 1,
        severity: d.severity,
        message: d.message,
        fixes: (d.actions || []).map((a) => a.name),
      });
    });
    return out;
  },
  // The version of the pair of texts last checked and shown, and the
  // current one.
  get shown() {
    return mostrata.versione;
  },
  get version() {
    return versione;
  },
};
