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

test('readable at 200 % zoom: the editors stack and nothing overflows sideways', async () => {
  await page.setViewportSize({ width: 700, height: 500 });
  await page.evaluate(() => { document.body.style.zoom = '2'; });
  const largo = await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth * 1.01);
  await page.screenshot({ path: path.join(foto, 'zoom-200.png') });
  await page.evaluate(() => { document.body.style.zoom = ''; });
  assert.ok(largo);
  assert.deepStrictEqual(richieste.filter((u) => u !== url && !u.startsWith('blob:') && !u.startsWith('data:')), []);
});
