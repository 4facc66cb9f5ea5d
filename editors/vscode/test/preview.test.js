// The route panel's page in a real browser (Debian's headless Chromium): the
// picture scenario-tool lsp draws for a train run with a planted fault is
// put into the page as the extension does; the page must render it, not
// blank, with the fault's mark on it, and a click on the mark must ask for
// the mark's row.
//   SB_CHROMIUM   the browser (default: chromium on the PATH)
//   SB_CHROMIUM_REQUIRED=1   fail instead of skipping when there is none
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const cp = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');
const rpc = require('vscode-jsonrpc/node');
const { pagina } = require('../preview-page');

const tool =
  process.env.SCENARIO_TOOL || path.resolve(__dirname, '../../../out/default/scenario-tool');
const browser = process.env.SB_CHROMIUM || 'chromium';
const cp1252 = new TextDecoder('windows-1252');

function haveBrowser() {
  try {
    cp.execFileSync(browser, ['--version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

function runBrowser(profile, args, width = 1200) {
  return cp.execFileSync(
    browser,
    [
      '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
      `--window-size=${width},900`, '--virtual-time-budget=3000', ...args,
    ],
    { encoding: 'buffer', stdio: ['ignore', 'pipe', 'ignore'], timeout: 60000 },
  );
}

// The picture for a train run with a station off the 50 m grid (code 8).
async function previewOfFault() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'scenario-preview-'));
  cp.execFileSync(tool, ['example', '--out', dir]);
  const run = path.join(dir, 'LORVENA-CASTIRO _R47093-.txt');
  const lines = cp1252.decode(fs.readFileSync(run)).split('\r\n');
  const at = lines.findIndex((l) => l.startsWith('[stazioni]')) + 1;
  lines.splice(at, 0, 'stazione,   1025, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, STORTA');
  const proc = cp.spawn(tool, ['lsp', '--delay', '0'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const conn = rpc.createMessageConnection(new rpc.StreamMessageReader(proc.stdout), new rpc.StreamMessageWriter(proc.stdin));
  const uri = pathToFileURL(run).href;
  const checked = new Promise((resolve) => conn.onNotification('textDocument/publishDiagnostics', (p) => {
    if (p.uri === uri) resolve(p);
  }));
  conn.listen();
  await conn.sendRequest('initialize', { processId: process.pid, capabilities: {} });
  await conn.sendNotification('initialized', {});
  await conn.sendNotification('textDocument/didOpen', {
    textDocument: { uri, languageId: 'scenario-corsa', version: 1, text: lines.join('\r\n') },
  });
  await checked;
  const preview = await conn.sendRequest('scenario/preview', { textDocument: { uri } });
  await conn.sendRequest('shutdown');
  await conn.sendNotification('exit');
  conn.dispose();
  fs.rmSync(dir, { recursive: true, force: true });
  return { preview, line: at };
}

// The distinct byte values of a PNG's pixel rows: a blank page has two or three.
function pngVariety(png) {
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  const parts = [];
  for (let i = 8; i < png.length;) {
    const n = png.readUInt32BE(i);
    const type = png.subarray(i + 4, i + 8).toString();
    if (type === 'IDAT') parts.push(png.subarray(i + 8, i + 8 + n));
    i += 12 + n;
  }
  const raw = zlib.inflateSync(Buffer.concat(parts));
  return new Set(raw).size;
}

test('the route panel renders the picture with its marks in Chromium', async (t) => {
  if (!haveBrowser()) {
    if (process.env.SB_CHROMIUM_REQUIRED === '1') assert.fail(`no browser at ${browser}`);
    t.skip(`no browser at ${browser}`);
    return;
  }
  const { preview, line } = await previewOfFault();
  assert.ok(preview.svg, 'a picture');
  assert.ok(preview.marks.some((m) => m.line === line), JSON.stringify(preview.marks));

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'scenario-panel-'));
  const nonce = 'n' + Date.now();
  // The page as the extension makes it; a stand-in for the editor's message
  // channel records what the page posts, and a probe writes what it sees
  // into the page once the picture is in.
  // The picture's diagnostics, and one of a row the route has no place for.
  const diagnostics = [
    ...preview.marks.map((m) => ({ line: m.line, severity: m.severity, message: m.message })),
    { line: 2, severity: 1, message: '9: no place on the route' },
  ];
  let html = pagina({ scriptUri: pathToFileURL(path.resolve(__dirname, '../media/preview.js')).href, cspSource: 'file:', nonce });
  const stand_in = `<script nonce="${nonce}">window.posted = []; window.acquireVsCodeApi = () => ({ postMessage: (m) => window.posted.push(m) });</script>`;
  const probe = `<script nonce="${nonce}">
    window.addEventListener('load', () => {
      window.postMessage(${JSON.stringify({ svg: preview.svg, name: 'corsa', diagnostics })}, '*');
      setTimeout(() => {
        const svg = document.querySelector('#route svg');
        const box = svg ? svg.getBoundingClientRect() : { width: 0, height: 0 };
        const marks = document.querySelectorAll('#route .segno');
        let shown = 0;
        // Whether a click in the middle of each drawn mark lands on a mark (a
        // neighbour's target may cover it), and the smallest target on screen.
        const hits = [];
        let target = Infinity;
        for (const g of marks) {
          const b = g.getBoundingClientRect();
          if (b.width > 0 && b.height > 0) shown++;
          for (const c of g.querySelectorAll('circle:not(.presa)')) {
            const r = c.getBoundingClientRect();
            const at = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            hits.push(!!at && !!at.closest('.segno') ? true : at && at.outerHTML.slice(0, 80));
          }
          for (const c of g.querySelectorAll('.presa')) target = Math.min(target, c.getBoundingClientRect().width);
        }
        if (marks.length) marks[0].dispatchEvent(new MouseEvent('click', { bubbles: true }));
        const listed = [...document.querySelectorAll('#unplaced button')];
        for (const b of listed) b.click();
        const out = document.createElement('pre');
        out.id = 'probe';
        out.textContent = JSON.stringify({ width: box.width, height: box.height, marks: marks.length, shown, hits, target,
          listed: listed.map((b) => b.textContent), note: document.getElementById('note').textContent, posted: window.posted });
        document.body.appendChild(out);
      }, 300);
    });
  </script>`;
  html = html.replace('<body', `${stand_in}\n<body`).replace('</body>', `${probe}\n</body>`);
  const page = path.join(dir, 'panel.html');
  fs.writeFileSync(page, html);

  // A narrow panel: the picture at about a third of its size.
  const dom = runBrowser(path.join(dir, 'profile-dom'), ['--dump-dom', pathToFileURL(page).href], 520).toString();
  const m = dom.match(/<pre id="probe">([^<]*)<\/pre>/);
  assert.ok(m, dom.slice(0, 2000));
  const seen = JSON.parse(m[1].replace(/&quot;/g, '"').replace(/&amp;/g, '&'));
  assert.ok(seen.width > 300 && seen.height > 100, JSON.stringify(seen));
  assert.ok(seen.marks >= 1 && seen.shown >= 1, JSON.stringify(seen));
  // A click in the middle of a mark, plan ring or profile handle, takes.
  assert.ok(seen.hits.length >= 2 && seen.hits.every((h) => h === true), JSON.stringify(seen.hits));
  assert.ok(seen.target >= 12, `a mark's target is ${seen.target} px across`);
  assert.deepEqual(seen.posted[0], { type: 'reveal', line: preview.marks[0].line });
  assert.deepEqual(seen.listed, ['line 3: 9: no place on the route']);
  assert.deepEqual(seen.posted[1], { type: 'reveal', line: 2 });
  // Each diagnostic counted once, though marked on the plan and on the profile.
  const n = preview.marks.length;
  assert.ok(seen.marks > n, JSON.stringify(seen));
  assert.ok(seen.note.startsWith(`corsa: ${n} diagnostic${n === 1 ? '' : 's'} marked on the route`), seen.note);
  assert.match(seen.note, /; 1 diagnostic with no place on it/);

  const shot = path.join(dir, 'panel.png');
  runBrowser(path.join(dir, 'profile-shot'), [`--screenshot=${shot}`, pathToFileURL(page).href]);
  assert.ok(pngVariety(fs.readFileSync(shot)) > 20, 'the screenshot is not blank');
  fs.rmSync(dir, { recursive: true, force: true });
});

test('the panel\'s note counts the marks and what has no place', () => {
  const { nota } = require('../media/preview.js');
  const cases = [
    [0, 0, 'r: no diagnostics marked on the route'],
    [1, 0, 'r: 1 diagnostic marked on the route (click it to go to its row)'],
    [3, 0, 'r: 3 diagnostics marked on the route (click one to go to its row)'],
    [0, 1, 'r: no diagnostics marked on the route; 1 diagnostic with no place on it, listed below (click to go to the row)'],
    [2, 4, 'r: 2 diagnostics marked on the route (click one to go to its row); 4 diagnostics with no place on it, listed below (click to go to the row)'],
  ];
  for (const [segnati, fuori, atteso] of cases) assert.equal(nota('r', segnati, fuori), atteso, `${segnati} marked, ${fuori} unplaced`);
});
