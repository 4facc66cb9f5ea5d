// The WebAssembly module over many pairs of texts, in one run: for each
// folder named in the list (one a line, each holding linea.txt and
// corsa.txt), the page's analysis with the package, written beside the texts
// as wasm-check.json (check's document), wasm-compile.json (compile's status
// and document) and wasm/NAME (each file of the package). Called by
// scripts/wasm-identity.py, which compares them with the native build's.
//   node scripts/wasm-identity.js out/wasm/scenario-playground.js LIST
'use strict';
const fs = require('fs');
const path = require('path');
const { analizza } = require('../web/src/modulo.js');

const [modulo, elenco] = process.argv.slice(2);
require(path.resolve(modulo))().then((M) => {
  for (const d of fs.readFileSync(elenco, 'utf8').split('\n').filter(Boolean)) {
    const l = path.join(d, 'linea.txt');
    const r = path.join(d, 'corsa.txt');
    const doc = analizza(M, fs.readFileSync(l), fs.readFileSync(r), { lineName: l, runName: r, package: true });
    fs.writeFileSync(path.join(d, 'wasm-check.json'), JSON.stringify(doc.check));
    const { status, document } = doc.compile;
    fs.writeFileSync(path.join(d, 'wasm-compile.json'), JSON.stringify({ status, document }));
    fs.mkdirSync(path.join(d, 'wasm'), { recursive: true });
    for (const f of doc.compile.files) fs.writeFileSync(path.join(d, 'wasm', f.name), Buffer.from(f.base64, 'base64'));
  }
});
