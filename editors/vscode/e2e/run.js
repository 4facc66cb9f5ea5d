// The extension in a real editor, as an author uses it: code-server (the
// editor in a browser) with the packaged .vsix installed, driven through
// Debian's Chromium by playwright-core. Each check prints one line
// "RESULT ok|not ok - WHAT" (scripts/ci-vscode.sh turns them into TAP) and
// leaves a screenshot of its step in the artifacts folder.
//   SB_VSIX        the .vsix to install (linux-x64, with scenario-tool inside)
//   SCENARIO_TOOL  scenario-tool, to write the example texts
//   SB_ARTIFACTS   where the screenshots go
//   SB_CHROMIUM    the browser (default /usr/bin/chromium)
'use strict';

const cp = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { prepara } = require('./testi');

const vsix = process.env.SB_VSIX;
const tool = process.env.SCENARIO_TOOL;
const artefatti = process.env.SB_ARTIFACTS || path.resolve('artifacts');
const browser = process.env.SB_CHROMIUM || '/usr/bin/chromium';
const codeServer = path.join(__dirname, 'node_modules', 'code-server', 'out', 'node', 'entry.js');
const mod = 'Control';

let passo = 0;
let page;

function log(...a) {
  console.log('#', ...a);
}

async function foto(nome) {
  passo += 1;
  const file = path.join(artefatti, `${String(passo).padStart(2, '0')}-${nome}.png`);
  try {
    await page.screenshot({ path: file });
  } catch (err) {
    log(`no screenshot ${file}: ${err.message}`);
  }
}

// One check: runs FN, prints its result, takes the step's screenshot.
async function verifica(cosa, nome, fn) {
  let ok = false;
  try {
    const esito = await fn();
    ok = esito !== false;
  } catch (err) {
    log(`${cosa}: ${err.stack || err.message}`.split('\n').slice(0, 6).join('\n# '));
  }
  await foto(nome);
  console.log(`RESULT ${ok ? 'ok' : 'not ok'} - ${cosa}`);
  return ok;
}

async function attendi(fn, ms = 15000, passo_ms = 200) {
  const fine = Date.now() + ms;
  let ultimo;
  for (;;) {
    try {
      ultimo = await fn();
      if (ultimo) return ultimo;
    } catch (err) {
      ultimo = err;
    }
    if (Date.now() > fine) throw new Error(`timed out (${ms} ms)${ultimo instanceof Error ? `: ${ultimo.message}` : ''}`);
    await new Promise((r) => setTimeout(r, passo_ms));
  }
}

// ---- the editor ---------------------------------------------------------

async function comando(titolo) {
  await page.keyboard.press('F1');
  const input = page.locator('.quick-input-widget input');
  await input.waitFor({ state: 'visible' });
  await input.fill(`>${titolo}`);
  await page.locator('.quick-input-widget .monaco-list-row').first().waitFor();
  await page.waitForTimeout(300);
  log(`command: ${await page.locator('.quick-input-widget .monaco-list-row').first().innerText()}`);
  await foto('comando');
  await page.keyboard.press('Enter');
}

async function apri(nome) {
  await page.keyboard.press(`${mod}+P`);
  const input = page.locator('.quick-input-widget input');
  await input.waitFor({ state: 'visible' });
  await input.fill(nome);
  await attendi(async () => (await page.locator('.quick-input-widget .monaco-list-row').count()) > 0);
  await page.waitForTimeout(200);
  await page.keyboard.press('Enter');
  await attendi(async () => (await page.locator('.editor-group-container.active .tab.active').first().getAttribute('aria-label') || '').includes(nome));
  await page.waitForTimeout(300);
}

async function focusEditor() {
  // Monaco's text area takes the keyboard only when focused as the editor does.
  await page.locator('.editor-group-container.active .monaco-editor textarea').first().focus();
}

async function vaiA(riga, colonna = 1) {
  await focusEditor();
  await page.keyboard.press(`${mod}+G`);
  const input = page.locator('.quick-input-widget input');
  await input.waitFor({ state: 'visible' });
  await input.fill(`:${riga}:${colonna}`);
  await page.waitForTimeout(150);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(150);
}

async function cursore() {
  const t = await page.locator('#status\\.editor\\.selection').innerText();
  const m = /Ln (\d+), Col (\d+)/.exec(t);
  return m ? { riga: Number(m[1]), colonna: Number(m[2]) } : null;
}

async function problemi() {
  // Read at once: the list redraws its rows as the diagnostics change.
  return page.locator('.markers-panel .monaco-list-row').allInnerTexts();
}

// The rows of Problems whose file or text holds `testo` (the panel's filter).
async function problemiDi(testo) {
  await mostraProblemi();
  const filtro = page.getByPlaceholder(/^Filter \(e\.g\. text/).first();
  await filtro.fill(testo);
  await page.waitForTimeout(600);
  const righe = await problemi();
  await filtro.fill('');
  await focusEditor();
  return righe;
}

async function mostraProblemi() {
  if (!(await page.locator('.markers-panel').isVisible().catch(() => false))) await page.keyboard.press(`${mod}+Shift+M`);
  await page.locator('.markers-panel').waitFor({ state: 'visible' });
}

// ---- the run ------------------------------------------------------------

async function main() {
  fs.mkdirSync(artefatti, { recursive: true });
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'scenario-e2e-'));
  const dati = path.join(tmp, 'user-data');
  const estensioni = path.join(tmp, 'extensions');
  const config = path.join(tmp, 'config.yaml');
  const xdg = path.join(tmp, 'xdg');
  fs.mkdirSync(path.join(dati, 'User'), { recursive: true });
  fs.writeFileSync(config, 'auth: none\ncert: false\n');
  const impostazioni = path.join(dati, 'User', 'settings.json');
  const base_impostazioni = {
    'workbench.startupEditor': 'none',
    'workbench.colorTheme': 'Default Light Modern',
    'workbench.tips.enabled': false,
    'workbench.enableExperiments': false,
    'security.workspace.trust.enabled': false,
    'telemetry.telemetryLevel': 'off',
    'extensions.autoCheckUpdates': false,
    'extensions.autoUpdate': false,
    'update.mode': 'none',
    'editor.hover.delay': 200,
    'editor.minimap.enabled': false,
    'window.restoreWindows': 'none',
    'files.hotExit': 'off',
    'chat.commandCenter.enabled': false,
    'scenarioTexts.kmPostHints': true,
  };
  // Settings changed as an author changes them: the editor reads the file again.
  const imposta = async (altre) => {
    fs.writeFileSync(impostazioni, JSON.stringify({ ...base_impostazioni, ...altre }, null, 2));
    await page.waitForTimeout(1000);
  };
  fs.writeFileSync(impostazioni, JSON.stringify(base_impostazioni, null, 2));
  const ambiente = { ...process.env, XDG_DATA_HOME: path.join(xdg, 'data'), XDG_CONFIG_HOME: path.join(xdg, 'config'),
                     XDG_CACHE_HOME: path.join(xdg, 'cache') };
  const base = ['--config', config, '--user-data-dir', dati, '--extensions-dir', estensioni];
  const ws = prepara(tool, path.join(tmp, 'testi'));

  let server;
  let chiuso = false;
  const fine = async () => {
    if (chiuso) return;
    chiuso = true;
    if (server) server.kill('SIGTERM');
  };
  process.on('exit', () => { if (server && !chiuso) server.kill('SIGKILL'); });

  let br;
  try {
    const ok = await verifica('code-server installs the .vsix', 'install', async () => {
      const r = cp.spawnSync(process.execPath, [codeServer, ...base, '--install-extension', vsix], { env: ambiente, encoding: 'utf8', timeout: 120000 });
      log((r.stdout + r.stderr).trim().split('\n').slice(-3).join('\n# '));
      return r.status === 0 && fs.readdirSync(estensioni).some((d) => d.startsWith('scenario-builder.scenario-texts'));
    });
    if (!ok) return;

    server = cp.spawn(process.execPath, [codeServer, ...base, '--bind-addr', '127.0.0.1:0', '--disable-telemetry',
      '--disable-update-check', '--disable-workspace-trust', '--disable-getting-started-override', '--ignore-last-opened',
      '--locale', 'en'], { env: ambiente, stdio: ['ignore', 'pipe', 'pipe'] });
    let registro = '';
    server.stdout.on('data', (d) => { registro += d; });
    server.stderr.on('data', (d) => { registro += d; });
    const url = await attendi(async () => {
      const m = /HTTP server listening on (http:\/\/[^\s]+)/.exec(registro);
      return m && m[1].replace(/\/$/, '');
    }, 60000);
    log(`code-server at ${url}`);

    br = await chromium.launch({ executablePath: browser, args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
    const ctx = await br.newContext({ viewport: { width: 1440, height: 900 } });
    page = await ctx.newPage();
    await page.goto(`${url}/?folder=${encodeURIComponent(ws.cartella)}`);
    await page.locator('.monaco-workbench').waitFor({ timeout: 60000 });
    await page.waitForTimeout(1500);

    const passi = require('./passi');
    const e = { problemiDi, imposta, page, ws, verifica, attendi, apri, comando, vaiA, cursore, problemi, mostraProblemi, focusEditor, log, mod, foto };
    await passi.esegui(e);
    await passi.seguito(e);
  } catch (err) {
    log(err.stack);
    console.log('RESULT not ok - the run went to its end');
  } finally {
    if (br) await br.close().catch(() => {});
    await fine();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

main();
