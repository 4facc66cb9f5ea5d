// scenario-tool lsp driven through vscode-jsonrpc, the library the editor's
// own language client is built on: the life cycle, diagnostics at the
// right lines and their update after an edit, hover, completion, outline,
// and malformed messages answered with the protocol's errors.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const cp = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const rpc = require('vscode-jsonrpc/node');

const tool =
  process.env.SCENARIO_TOOL || path.resolve(__dirname, '../../../out/default/scenario-tool');
const cp1252 = new TextDecoder('windows-1252');

// A folder with the embedded scenario's texts, as `example` writes them.
function scenario() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'scenario-lsp-'));
  cp.execFileSync(tool, ['example', '--out', dir]);
  const run = path.join(dir, 'LORVENA-CASTIRO _R47093-.txt');
  return { dir, run, uri: pathToFileURL(run).href, text: cp1252.decode(fs.readFileSync(run)) };
}

// The text with a row inserted after the line holding `after`; the 0-based
// line of the new row.
function insertRow(text, after, row) {
  const lines = text.split('\r\n');
  const at = lines.findIndex((l) => l.startsWith(after)) + 1;
  assert.ok(at > 0, `no line ${after}`);
  lines.splice(at, 0, row);
  return { text: lines.join('\r\n'), line: at };
}

function start(args = []) {
  const proc = cp.spawn(tool, ['lsp', '--delay', '50', ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => proc.on('exit', (code) => resolve(code)));
  return { proc, exited };
}

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

test('diagnostics, edits, hover, completion and outline through the client library', async () => {
  const s = scenario();
  const { proc, exited } = start();
  const conn = rpc.createMessageConnection(
    new rpc.StreamMessageReader(proc.stdout),
    new rpc.StreamMessageWriter(proc.stdin),
  );
  const published = [];
  let notify = () => {};
  conn.onNotification('textDocument/publishDiagnostics', (p) => {
    published.push(p);
    notify();
  });
  conn.listen();
  const diagnostics = (pred, what) =>
    withTimeout(
      new Promise((resolve) => {
        const look = () => {
          const hit = published.find(pred);
          if (hit) resolve(hit);
        };
        notify = look;
        look();
      }),
      5000,
      what,
    );

  // A request before initialize gets its error.
  await assert.rejects(conn.sendRequest('textDocument/hover', {}), (e) => e.code === -32002);

  const init = await conn.sendRequest('initialize', {
    processId: process.pid,
    rootUri: pathToFileURL(s.dir).href,
    capabilities: {
      textDocument: {
        completion: { completionItem: { snippetSupport: true } },
        documentSymbol: { hierarchicalDocumentSymbolSupport: true },
      },
    },
  });
  assert.equal(init.capabilities.hoverProvider, true);
  await conn.sendNotification('initialized', {});

  // A second signal 10 m after one: its cell is taken (code 16).
  const broken = insertRow(s.text, 'segnale,    3000', 'segnale,    3010,   2, 4, 1,  0, 0,    2,  2,1,0, 0');
  await conn.sendNotification('textDocument/didOpen', {
    textDocument: { uri: s.uri, languageId: 'scenario-corsa', version: 1, text: broken.text },
  });
  let p = await diagnostics((d) => d.uri === s.uri && d.version === 1, 'diagnostics on open');
  let errors = p.diagnostics.filter((d) => d.severity === 1);
  assert.ok(errors.length >= 1, JSON.stringify(p));
  assert.ok(errors.some((d) => d.code === '16' && d.range.start.line === broken.line), JSON.stringify(errors));

  // Edits in a burst: the last text is the one checked. Now a station off
  // the 50 m grid (code 8) and the signal mended.
  const station = insertRow(
    s.text,
    '[stazioni]',
    'stazione,   1025, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, STORTA',
  );
  for (const [version, text] of [[2, s.text], [3, broken.text], [4, station.text]]) {
    await conn.sendNotification('textDocument/didChange', {
      textDocument: { uri: s.uri, version },
      contentChanges: [{ text }],
    });
  }
  p = await diagnostics((d) => d.uri === s.uri && d.version === 4, 'diagnostics after the edit');
  errors = p.diagnostics.filter((d) => d.severity === 1);
  assert.ok(errors.some((d) => d.code === '8' && d.range.start.line === station.line), JSON.stringify(errors));
  assert.ok(!errors.some((d) => d.code === '16'), JSON.stringify(errors));

  // Hover on a signal row: where it is and what its cell holds.
  const lines = station.text.split('\r\n');
  const signalLine = lines.findIndex((l) => l.startsWith('segnale,    3000'));
  const hover = await conn.sendRequest('textDocument/hover', {
    textDocument: { uri: s.uri },
    position: { line: signalLine, character: 2 },
  });
  assert.match(hover.contents.value, /3000 m/);
  assert.match(hover.contents.value, /cell \d+ holds/);
  assert.match(hover.contents.value, /speed limit \d+ km\/h/);

  // Completion of a row keyword, with its items as a snippet.
  const items = await conn.sendRequest('textDocument/completion', {
    textDocument: { uri: s.uri },
    position: { line: signalLine, character: 0 },
  });
  const signal = items.find((i) => i.label === 'segnale');
  assert.ok(signal, JSON.stringify(items.map((i) => i.label)));
  assert.equal(signal.insertTextFormat, 2);
  assert.match(signal.textEdit.newText, /^segnale,\s+\$\{1:/);

  // The outline.
  const symbols = await conn.sendRequest('textDocument/documentSymbol', { textDocument: { uri: s.uri } });
  const stations = symbols.find((x) => x.name === '[stazioni]');
  assert.ok(stations && stations.children.some((c) => c.name === 'STORTA'), JSON.stringify(symbols));

  // An unknown request gets its error and the server goes on.
  await assert.rejects(conn.sendRequest('scenario/nonesuch', {}), (e) => e.code === -32601);

  await conn.sendRequest('shutdown');
  await conn.sendNotification('exit');
  assert.equal(await withTimeout(exited, 5000, 'exit'), 0);
  conn.dispose();
  fs.rmSync(s.dir, { recursive: true, force: true });
});

// Raw bytes to the server, answers read back with the library's reader.
function rawSession() {
  const { proc, exited } = start();
  const reader = new rpc.StreamMessageReader(proc.stdout);
  const received = [];
  let notify = () => {};
  reader.listen((m) => {
    received.push(m);
    notify();
  });
  const next = (what) =>
    withTimeout(
      new Promise((resolve) => {
        const look = () => {
          if (received.length) resolve(received.shift());
        };
        notify = look;
        look();
      }),
      5000,
      what,
    );
  const frame = (body) => `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
  return { proc, exited, next, frame, write: (s) => proc.stdin.write(s) };
}

test('malformed messages get the protocol errors, never a crash or a hang', async () => {
  const r = rawSession();
  const cases = [
    ['no length', 'Content-Type: text/plain\r\n\r\n', -32700, null],
    ['length not a number', 'Content-Length: twelve\r\n\r\n', -32700, null],
    ['bad JSON', r.frame('{"jsonrpc": "2.0", "id": 1, "method"'), -32700, null],
    ['not an object', r.frame('[]'), -32600, null],
    ['before initialize', r.frame('{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{}}'), -32002, 2],
  ];
  for (const [what, bytes, code, id] of cases) {
    r.write(bytes);
    const m = await r.next(what);
    assert.equal(m.error.code, code, what);
    assert.equal(m.id, id, what);
  }
  r.write(r.frame('{"jsonrpc":"2.0","id":3,"method":"initialize","params":{"capabilities":{}}}'));
  assert.ok((await r.next('initialize')).result.capabilities);
  r.write(r.frame('{"jsonrpc":"2.0","id":4,"method":"workspace/nonesuch","params":{}}'));
  assert.equal((await r.next('unknown method')).error.code, -32601);
  r.write(r.frame('{"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"position":1}}'));
  assert.equal((await r.next('bad params')).error.code, -32602);
  // A UTF-8 body whose length counts bytes, not characters.
  r.write(r.frame('{"jsonrpc":"2.0","id":"è","method":"shutdown"}'));
  assert.equal((await r.next('shutdown')).id, 'è');
  r.write(r.frame('{"jsonrpc":"2.0","id":6,"method":"textDocument/hover","params":{}}'));
  assert.equal((await r.next('after shutdown')).error.code, -32600);
  r.write(r.frame('{"jsonrpc":"2.0","method":"exit"}'));
  assert.equal(await withTimeout(r.exited, 5000, 'exit'), 0);
});

test('the server ends when the editor goes away', async () => {
  const r = rawSession();
  r.write('Content-Length: 100\r\n\r\n{"trunc');
  r.proc.stdin.end();
  assert.equal(await withTimeout(r.exited, 5000, 'end of input'), 1);
});

test("null params as eglot sends them, and a message above the size limit", async () => {
  const r = rawSession();
  r.write(r.frame('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'));
  assert.ok((await r.next('initialize')).result.capabilities);
  r.write(r.frame('{"jsonrpc":"2.0","id":2,"method":"shutdown","params":null}'));
  const m = await r.next('shutdown');
  assert.equal(m.id, 2);
  assert.equal(m.result, null);
  r.write(r.frame('{"jsonrpc":"2.0","method":"exit","params":null}'));
  assert.equal(await withTimeout(r.exited, 5000, 'exit'), 0);

  // A length no message has: refused at once, and the server ends instead
  // of waiting for a terabyte.
  const big = rawSession();
  big.write('Content-Length: 1000000000000\r\n\r\n' + big.frame('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}'));
  assert.equal((await big.next('too large')).error.code, -32700);
  assert.equal(await withTimeout(big.exited, 5000, 'end after a message too large'), 1);
});

test('a long check delays neither a request nor the exit', async () => {
  const s = scenario();
  const r = rawSession();
  r.write(r.frame('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'));
  await r.next('initialize');
  // Tens of thousands of unknown rows: a check of seconds.
  const rows = Array.from({ length: 60000 }, (_, k) => `nonesuch${k}, ${k}`).join('\r\n');
  const text = s.text.replace('[fine]', rows + '\r\n[fine]');
  r.write(r.frame(JSON.stringify({ jsonrpc: '2.0', method: 'textDocument/didOpen',
    params: { textDocument: { uri: s.uri, languageId: 'scenario-corsa', version: 1, text } } })));
  await new Promise((res) => setTimeout(res, 300));
  const t0 = Date.now();
  r.write(r.frame(JSON.stringify({ jsonrpc: '2.0', id: 2, method: 'textDocument/hover',
    params: { textDocument: { uri: s.uri }, position: { line: 0, character: 0 } } })));
  let m;
  do m = await r.next('hover'); while (m.id !== 2);
  r.write(r.frame('{"jsonrpc":"2.0","id":3,"method":"shutdown"}'));
  do m = await r.next('shutdown'); while (m.id !== 3);
  r.write(r.frame('{"jsonrpc":"2.0","method":"exit"}'));
  assert.equal(await withTimeout(r.exited, 5000, 'exit'), 0);
  assert.ok(Date.now() - t0 < 1500, `answered and ended after ${Date.now() - t0} ms`);
  fs.rmSync(s.dir, { recursive: true, force: true });
});
