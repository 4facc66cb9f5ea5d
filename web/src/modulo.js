// Calls into the WebAssembly module of the checker (src/tool/pagina_wasm.cpp):
// the two texts' bytes in, the analysis' JSON document out. Shared by the
// page's worker and by scripts/wasm-identity.js, so that what the comparison
// with the native build checks is the page's own path.
'use strict';

// Bytes into the module's memory; the caller frees the pointer.
function copia(M, byte) {
  const p = M._malloc(Math.max(byte.length, 1));
  M.HEAPU8.set(byte, p);
  return p;
}

function stringa(M, testo) {
  const byte = new TextEncoder().encode(testo);
  const p = M._malloc(byte.length + 1);
  M.HEAPU8.set(byte, p);
  M.HEAPU8[p + byte.length] = 0;
  return p;
}

// The analysis of a line description and a train run (Uint8Array each, the
// files' bytes). `opzioni`: lineName, runName, preview ("line"/"run"),
// outline (true: each text's outline too), package (true: compile the
// package too), name, code.
function analizza(M, linea, treno, opzioni) {
  const pl = copia(M, linea);
  const pt = copia(M, treno);
  const po = stringa(M, JSON.stringify(opzioni || {}));
  try {
    return JSON.parse(M.UTF8ToString(M._sb_analizza(pl, linea.length, pt, treno.length, po)));
  } finally {
    M._free(pl);
    M._free(pt);
    M._free(po);
  }
}

// The hover at a line and column of the last analysis' text (null off a row).
function hover(M, linea, riga, carattere) {
  return JSON.parse(M.UTF8ToString(M._sb_hover(linea ? 1 : 0, riga, carattere)));
}

// The embedded scenario's texts (Uint8Array each).
function esempio(M) {
  const testo = (linea) => Uint8Array.from(atob(M.UTF8ToString(M._sb_esempio(linea ? 1 : 0))), (c) => c.charCodeAt(0));
  return { linea: testo(true), treno: testo(false) };
}

// A track file (its name and its bytes, Uint8Array) made a line as
// `scenario-tool import` makes it: {status, error, name, code, line and run
// ({name, base64}), report (import --json's document), text (its report)}.
function importa(M, nome, byte) {
  const pn = stringa(M, nome);
  const pb = copia(M, byte);
  try {
    return JSON.parse(M.UTF8ToString(M._sb_importa(pn, pb, byte.length)));
  } finally {
    M._free(pn);
    M._free(pb);
  }
}

module.exports = { analizza, hover, esempio, importa };
