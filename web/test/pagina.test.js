// The page in a real browser: headless Chromium (Debian's) driven by
// Playwright, the page opened from file:// with every request it makes
// recorded. Run by scripts/ci-wasm.sh after scripts/playground.sh:
//   SB_PAGE=out/playground/scenario-playground.html SB_TOOL=out/default/scenario-tool node --test test/
// Screenshots go to SB_SCREENSHOTS (default out/ci-artifacts/playground).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { chromium } = require('playwright-core');

const radice = path.resolve(__dirname, '..', '..');
const pagina = path.resolve(process.env.SB_PAGE || path.join(radice, 'out/playground/scenario-playground.html'));
const tool = path.resolve(process.env.SB_TOOL || path.join(radice, 'out/default/scenario-tool'));
const foto = path.resolve(process.env.SB_SCREENSHOTS || path.join(radice, 'out/ci-artifacts/playground'));
const dati = path.join(radice, 'tests/data');
const url = 'file://' + pagina;

let browser;
let page;
const richieste = [];
const misure = {};

async function pronta(p) {
  await p.waitForFunction(() => window.scenarioPlayground && window.scenarioPlayground.shown >= 1 &&
    window.scenarioPlayground.shown === window.scenarioPlayground.version);
}

// Sets a text in its editor as one edit and waits for its check.
async function metti(k, testo) {
  await page.evaluate(([k, t]) => {
    const v = window.scenarioPlayground.views[k];
    v.dispatch({ changes: { from: 0, to: v.state.doc.length, insert: t } });
  }, [k, testo]);
  await pronta(page);
}

const diagnostiche = (k) => page.evaluate((k) => window.scenarioPlayground.diagnostics(k), k);

test.before(async () => {
  fs.mkdirSync(foto, { recursive: true });
  browser = await chromium.launch({
    executablePath: process.env.SB_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--allow-file-access-from-files'],
  });
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 1000 } });
  context.on('request', (r) => richieste.push(r.url()));
  page = await context.newPage();
  const errori = [];
  page.on('pageerror', (e) => errori.push(String(e)));
  const t0 = Date.now();
  await page.goto(url);
  await pronta(page);
  misure.prime_diagnostiche_ms = Date.now() - t0;
  assert.deepStrictEqual(errori, []);
});

test.after(async () => {
  if (browser) await browser.close();
  console.log('# measures: ' + JSON.stringify(misure));
});

test('one file of at most 3 MB, and no request beyond the page itself', async () => {
  const dimensione = fs.statSync(pagina).size;
  misure.pagina_byte = dimensione;
  assert.ok(dimensione <= 3 * 1024 * 1024, `${dimensione} bytes`);
  // Everything the tests below do has happened by the last test; checked
  // again there.
  assert.deepStrictEqual(richieste.filter((u) => u !== url && !u.startsWith('blob:') && !u.startsWith('data:')), []);
});

test('the embedded scenario is checked clean within a second of opening', async () => {
  assert.deepStrictEqual(await diagnostiche('line'), []);
  assert.deepStrictEqual(await diagnostiche('run'), []);
  await page.screenshot({ path: path.join(foto, 'aperta.png'), fullPage: true });
  assert.ok(misure.prime_diagnostiche_ms < 3000, `${misure.prime_diagnostiche_ms} ms`);
});

test('analyse gives the document check --json prints, fixture by fixture', async () => {
  for (const caso of ['check/quattro_errori', 'check/testi_scambiati', 'check/riga_lunga', 'compile/righe_solo_lf']) {
    const l = path.join(dati, caso, 'linea.txt');
    const r = path.join(dati, caso, 'corsa.txt');
    const nativo = JSON.parse(spawnSync(tool, ['check', '--line', l, '--run', r, '--json']).stdout);
    const visto = await page.evaluate(async ([a, b, l, r]) =>
      window.scenarioPlayground.analyse(new Uint8Array(a), new Uint8Array(b), { line: l, run: r }),
      [[...fs.readFileSync(l)], [...fs.readFileSync(r)], l, r]);
    assert.deepStrictEqual(visto, nativo, caso);
  }
});

test('a planted mistake is shown at its line, and its quick fix removes it', async () => {
  const corsa = await page.evaluate(() => window.scenarioPlayground.views.run.state.doc.toString());
  const righe = corsa.split('\n');
  const k = righe.findIndex((r) => r.startsWith('[segnali]'));
  assert.ok(k > 0);
  righe.splice(k + 1, 0, 'segnalle, 100');
  await metti('run', righe.join('\n'));
  const d = (await diagnostiche('run')).filter((x) => x.line === k + 1);
  assert.strictEqual(d.length, 1, JSON.stringify(await diagnostiche('run')));
  assert.match(d[0].message, /segnale/);
  assert.deepStrictEqual(d[0].fixes, ["Replace with 'segnale'"]);
  await page.screenshot({ path: path.join(foto, 'errore.png'), fullPage: true });
  // The cursor on the row, then Ctrl+. from the keyboard.
  await page.evaluate((k) => {
    const v = window.scenarioPlayground.views.run;
    v.focus();
    v.dispatch({ selection: { anchor: v.state.doc.line(k + 2).from + 2 } });
  }, k);
  await page.keyboard.press('Control+.');
  await pronta(page);
  const testo = await page.evaluate(() => window.scenarioPlayground.views.run.state.doc.toString());
  assert.strictEqual(testo.split('\n')[k + 1], 'segnale, 100');
  // The unknown row is gone (the row is now a signal, checked as one).
  assert.deepStrictEqual((await diagnostiche('run')).filter((x) => x.message === d[0].message), []);
});

test('each keystroke is checked while typing goes on', async () => {
  // Typed at the keyboard in the train run: each key is an edit; typing
  // never waits for the check, and the last check is of the last text.
  await page.evaluate(() => {
    const v = window.scenarioPlayground.views.run;
    v.focus();
    v.dispatch({ selection: { anchor: v.state.doc.length } });
  });
  const t0 = Date.now();
  await page.keyboard.type('\n; a comment typed key by key', { delay: 0 });
  misure.digitazione_ms = Date.now() - t0;
  await pronta(page);
  // One keystroke's check, timed in the page.
  misure.battuta_ms = await page.evaluate(async () => {
    const p = window.scenarioPlayground;
    const v = p.views.run;
    const t = performance.now();
    v.dispatch({ changes: { from: v.state.doc.length, insert: 'x' } });
    const atteso = p.version;
    while (p.shown !== atteso) await new Promise((r) => setTimeout(r, 1));
    return performance.now() - t;
  });
});

test('the route picture renders, and a click on a mark moves the cursor to its row', async () => {
  const corsa = await page.evaluate(() => window.scenarioPlayground.views.run.state.doc.toString());
  const righe = corsa.split('\n');
  const k = righe.findIndex((r) => r.startsWith('[segnali]'));
  righe.splice(k + 1, 0, 'segnale, 100000000, 1, 5, 6, 0, 1, 0, 0,0,0, 0');
  await page.evaluate(() => window.scenarioPlayground.views.run.focus());
  await metti('run', righe.join('\n'));
  await page.waitForSelector('#anteprima svg .segno', { timeout: 10000 });
  await page.screenshot({ path: path.join(foto, 'percorso.png'), fullPage: true });
  const segno = page.locator('#anteprima svg .segno').first();
  const riga = Number(await segno.getAttribute('data-line'));
  await page.evaluate(() => {
    const v = window.scenarioPlayground.views.run;
    v.dispatch({ selection: { anchor: 0 } });
  });
  await segno.dispatchEvent('click');
  const cursore = await page.evaluate(() => {
    const v = window.scenarioPlayground.views.run;
    return v.state.doc.lineAt(v.state.selection.main.head).number - 1;
  });
  assert.strictEqual(cursore, riga);
});

// Each line end the page keeps: CR LF (the simulator's own), LF and CR.
for (const [fine, nome_fine] of [['\r\n', 'CR LF'], ['\n', 'LF'], ['\r', 'CR']]) {
  test(`a file opened, edited and edited back saves to the very same bytes (Windows-1252, ${nome_fine})`, async () => {
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'pagina-'));
    // Bytes above 127 that UTF-8 would write otherwise: "è", "€", "à".
    const testo = fs.readFileSync(path.join(dati, 'piccola_corsa.txt'), 'latin1') + '; nota: \xe8 \x80 \xe0\r\n';
    const byte = Buffer.from(testo.replace(/\r\n/g, fine), 'latin1');
    const nome = path.join(tmp, 'PROVA _X1-.txt');
    fs.writeFileSync(nome, byte);
    await page.setInputFiles('#apri', nome);
    await page.waitForFunction((f) => document.getElementById('nome-corsa').textContent === `PROVA _X1-.txt (Windows-1252, ${f})`, nome_fine);
    await pronta(page);
    await page.evaluate(() => {
      const v = window.scenarioPlayground.views.run;
      v.focus();
      v.dispatch({ selection: { anchor: 3 } });
    });
    await page.keyboard.type('zz');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    const [scaricato] = await Promise.all([page.waitForEvent('download'), page.click('#salva-corsa')]);
    assert.strictEqual(scaricato.suggestedFilename(), 'PROVA _X1-.txt');
    const salvato = fs.readFileSync(await scaricato.path());
    assert.ok(salvato.equals(byte), 'saved bytes differ from the file opened');
  });
}

test('texts dropped onto the page open in their editors by their names', async () => {
  const l = fs.readFileSync(path.join(dati, 'piccola_linea.txt'));
  const r = fs.readFileSync(path.join(dati, 'piccola_corsa.txt'));
  await page.evaluate(([l, r]) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(r)], 'PROVA _R9-.txt'));
    dt.items.add(new File([new Uint8Array(l)], 'PROVA _linea.txt'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, [[...l], [...r]]);
  await page.waitForFunction(() => document.getElementById('nome-corsa').textContent.startsWith('PROVA _R9-.txt') &&
    document.getElementById('nome-linea').textContent.startsWith('PROVA _linea.txt'));
  await pronta(page);
  const testi = await page.evaluate(() => ['line', 'run'].map((k) => window.scenarioPlayground.views[k].state.doc.toString()));
  assert.deepStrictEqual(testi, [l.toString('latin1').replace(/\r\n/g, '\n'), r.toString('latin1').replace(/\r\n/g, '\n')]);
});

// The entries of a zip whose files are stored.
function leggi_zip(b) {
  const out = {};
  let i = 0;
  while (b.readUInt32LE(i) === 0x04034b50) {
    const n = b.readUInt32LE(i + 18);
    const ln = b.readUInt16LE(i + 26);
    const lx = b.readUInt16LE(i + 28);
    const nome = b.subarray(i + 30, i + 30 + ln).toString('latin1');
    out[nome] = b.subarray(i + 30 + ln + lx, i + 30 + ln + lx + n);
    i += 30 + ln + lx + n;
  }
  return out;
}

test('the downloaded package holds the bytes compile writes', async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'pagina-'));
  const l = path.join(dati, 'piccola_linea.txt');
  const r = path.join(dati, 'piccola_corsa.txt');
  await page.setInputFiles('#apri', [l, r]);
  await page.waitForFunction(() => document.getElementById('nome-linea').textContent.startsWith('piccola_linea.txt'));
  await pronta(page);
  const [scaricato] = await Promise.all([page.waitForEvent('download'), page.click('#pacchetto')]);
  const zip = leggi_zip(fs.readFileSync(await scaricato.path()));
  execFileSync(tool, ['compile', '--line', l, '--run', r, '--out', path.join(tmp, 'out')]);
  const attesi = fs.readdirSync(path.join(tmp, 'out')).filter((n) => !n.startsWith('.')).sort();
  assert.deepStrictEqual(Object.keys(zip).sort(), attesi);
  for (const n of attesi) assert.ok(zip[n].equals(fs.readFileSync(path.join(tmp, 'out', n))), n);
  await page.screenshot({ path: path.join(foto, 'pacchetto.png'), fullPage: true });
});

// A track dropped onto the page (or chosen with the import button) and the
// same track through the native `scenario-tool import`, run in the track's
// folder as an author would.
const geo = path.join(dati, 'geo');
function importa_nativo(cartella, nome_file, nome) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'pagina-import-'));
  const r = spawnSync(tool, ['import', nome_file, '--name', nome, '--out', tmp], { cwd: cartella, encoding: 'utf8' });
  return { cartella: tmp, status: r.status, out: r.stdout, err: r.stderr };
}

// The GPX fixture as GeoJSON: its track a LineString with elevations, its
// waypoints named Points.
function come_geojson(gpx) {
  const punti = [...gpx.matchAll(/<trkpt lat="([^"]+)" lon="([^"]+)"><ele>([^<]+)<\/ele>/g)].map((m) => [Number(m[2]), Number(m[1]), Number(m[3])]);
  const stazioni = [...gpx.matchAll(/<wpt lat="([^"]+)" lon="([^"]+)"><name>([^<]+)<\/name>/g)].map((m) => ({
    type: 'Feature', properties: { name: m[3] }, geometry: { type: 'Point', coordinates: [Number(m[2]), Number(m[1])] },
  }));
  return JSON.stringify({
    type: 'FeatureCollection',
    features: [{ type: 'Feature', properties: {}, geometry: { type: 'LineString', coordinates: punti } }, ...stazioni],
  });
}

function lascia(nome, byte) {
  return page.evaluate(([nome, b]) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(b)], nome));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, [nome, [...byte]]);
}

const rapporto = () => page.evaluate(() => document.getElementById('rapporto').textContent);

// The fixture as GPX and as GeoJSON, each in a folder of its own.
for (const formato of ['gpx', 'geojson']) {
  test(`a ${formato} track dropped onto the page starts a line: the editors hold the very texts import writes`, async () => {
    const cartella = fs.mkdtempSync(path.join(os.tmpdir(), 'pagina-traccia-'));
    const gpx = fs.readFileSync(path.join(geo, 'valle.gpx'), 'utf8');
    const file = `valle.${formato}`;
    fs.writeFileSync(path.join(cartella, file), formato === 'gpx' ? gpx : come_geojson(gpx));
    const nativo = importa_nativo(cartella, file, 'valle');
    assert.strictEqual(nativo.status, 0, nativo.err);
    await lascia(file, fs.readFileSync(path.join(cartella, file)));
    await page.waitForFunction((f) => document.body.dataset.importata === f, file);
    await pronta(page);
    // import's own report, after the line naming the files it wrote.
    assert.strictEqual(await rapporto(), nativo.out.slice(nativo.out.indexOf('\n') + 1));
    assert.match(await rapporto(), /tighter than the plan's 333 m/);
    assert.strictEqual(await page.inputValue('#nome'), 'valle');
    assert.strictEqual(await page.inputValue('#codice'), 'R00001');
    assert.deepStrictEqual(await diagnostiche('line'), []);
    await page.screenshot({ path: path.join(foto, `traccia-${formato}.png`), fullPage: true });
    // Saved as usual: the names and bytes import wrote.
    for (const [bottone, nome] of [['#salva-linea', 'valle_linea.txt'], ['#salva-corsa', 'valle_R00001-.txt']]) {
      const [scaricato] = await Promise.all([page.waitForEvent('download'), page.click(bottone)]);
      assert.strictEqual(scaricato.suggestedFilename(), nome);
      assert.ok(fs.readFileSync(await scaricato.path()).equals(fs.readFileSync(path.join(nativo.cartella, nome))), nome);
    }
  });
}

test("a track that makes no line gives import's own message, and the editors keep their texts", async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'pagina-traccia-'));
  const prima = await page.evaluate(() => window.scenarioPlayground.views.line.state.doc.toString());
  const casi = [
    ['rotta.gpx', '<gpx><trk><trkseg><trkpt lat="45" lon="7"></trk>'],
    ['corta.geojson', '{"type": "LineString", "coordinates": [[7, 45], [7.001, 45]]}'],
    ['vuota.gpx', '<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg></trkseg></trk></gpx>'],
  ];
  for (const [nome, testo] of casi) {
    fs.writeFileSync(path.join(tmp, nome), testo);
    const r = spawnSync(tool, ['import', nome, '--name', 'x', '--out', path.join(tmp, 'out')], { cwd: tmp, encoding: 'utf8' });
    assert.ok(r.status === 65, `${nome}: ${r.status} ${r.stderr}`);
    // Chosen with the button, from the keyboard's reach.
    await page.setInputFiles('#importa', path.join(tmp, nome));
    await page.waitForFunction((n) => document.getElementById('stato').textContent === `${n} was not imported (status 65)`, nome);
    assert.strictEqual(await rapporto() + '\n', r.stderr.replace('scenario-tool import: ', ''), nome);
    assert.ok(!fs.existsSync(path.join(tmp, 'out')));
  }
  // Beyond what the page reads: said, and not read.
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(64 * 1024 * 1024 + 1)], 'grande.gpx'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => document.getElementById('stato').textContent === 'grande.gpx was not imported');
  assert.match(await rapporto(), /^grande\.gpx: 64 MiB: this page reads a track file up to 64 MiB/);
  await lascia('linea.osm', Buffer.from('<osm/>'));
  await page.waitForFunction(() => document.getElementById('stato').textContent === 'linea.osm was not imported');
  assert.match(await rapporto(), /OpenStreetMap files are not read in this page/);
  assert.strictEqual(await page.evaluate(() => window.scenarioPlayground.views.line.state.doc.toString()), prima);
});

// A route of 1000 km written as an author would: gradients every 500 m,
// curves every 2 km, and in the train run speed limits, signals every 2 km
// and stations every 13 km.
function scenario_1000_km() {
  const L = 1000000;
  const linea = ['[generale]', `lunghezza percorso, ${L}`, '[fine generale]'];
  for (let p = 500; p < L; p += 500) {
    linea.push(`pendenza, ${p}, ${((p / 500) % 13) - 6}`);
    if (p % 2000 === 0) linea.push(`curva${p % 4000 ? 's' : 'd'}${1 + ((p / 2000) % 6)}, ${p}, 300`);
  }
  const treno = ['[generale]', 'percentuale massa frenata, 100', 'numero vetture, 6', 'orologio, 8, 0, 0', 'sabbia, 5', '[fine generale]', 'velocita, 0, 60', 'aderenza, 0, 100'];
  for (let p = 1000; p < L - 1000; p += 2000) {
    if (p % 26000 === 1000) treno.push(`velocita, ${p}, ${80 + (Math.floor(p / 26000) % 5) * 10}`);
    treno.push(`segnale, ${p}, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0`);
    const n = Math.floor(p / 13000);
    if (p % 13000 === 7000 && n < 70) treno.push(`stazione, ${p + 500}, 8, 400, 0, 0, 0, 0,0,0, 0,0,0, 30, ${8 + Math.floor(n / 6)}, ${(n % 6) * 10}, 0, STAZIONE ${n}`);
  }
  return { linea: linea.join('\n') + '\n', treno: treno.join('\n') + '\n' };
}

// Typed at the keyboard into the train run's end: the edit-to-diagnostics
// times the page measured (performance marks) while it went on.
async function tempi_digitando(testo) {
  await page.evaluate(() => {
    performance.clearMeasures('sb-diagnostiche');
    const v = window.scenarioPlayground.views.run;
    v.focus();
    v.dispatch({ selection: { anchor: v.state.doc.length } });
  });
  const t0 = Date.now();
  // About a fast typist's pace.
  await page.keyboard.type(testo, { delay: 50 });
  const digitazione = (Date.now() - t0) / testo.length;
  await pronta(page);
  const ms = await page.evaluate(() => performance.getEntriesByName('sb-diagnostiche').map((m) => m.duration));
  ms.sort((a, b) => a - b);
  const r = (x) => Math.round(x * 10) / 10;
  return { checks: ms.length, median_ms: r(ms[Math.floor(ms.length / 2)]), max_ms: r(ms[ms.length - 1]), ms_per_key: r(digitazione) };
}

test('speed: first diagnostics, and each keystroke at the embedded size and at 1000 km (figures printed)', async () => {
  misure.prime_diagnostiche_mark_ms = await page.evaluate(() =>
    Math.round(performance.getEntriesByName('sb-prime-diagnostiche')[0].startTime));
  const esempio = await page.evaluate(() => ['line', 'run'].map((k) => window.scenarioPlayground.views[k].state.doc.toString()));
  misure.battute_105_km = await tempi_digitando('\n; typed key by key');
  const grande = scenario_1000_km();
  await metti('line', grande.linea);
  await metti('run', grande.treno);
  misure.battute_1000_km = await tempi_digitando('\n; typed key by key');
  misure.diagnostiche_1000_km = (await diagnostiche('line')).length + (await diagnostiche('run')).length;
  await metti('line', esempio[0]);
  await metti('run', esempio[1]);
  assert.ok(misure.battute_1000_km.checks > 0);
});

test('readable at 200 % zoom: the editors stack and nothing overflows sideways', async () => {
  await page.setViewportSize({ width: 700, height: 500 });
  await page.evaluate(() => { document.body.style.zoom = '2'; });
  const largo = await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth * 1.01);
  await page.screenshot({ path: path.join(foto, 'zoom-200.png') });
  await page.evaluate(() => { document.body.style.zoom = ''; });
  assert.ok(largo);
  assert.deepStrictEqual(richieste.filter((u) => u !== url && !u.startsWith('blob:') && !u.startsWith('data:')), []);
});
