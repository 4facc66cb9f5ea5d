// The page's worker: the checker's module, loaded once, answers the page's
// messages one after the other, so that typing in the page never waits for
// a check. `creaModulo` is the module's factory, put before this code in
// the worker's script.
'use strict';
const { analizza, hover, esempio, importa } = require('./modulo.js');

/* global creaModulo */
const pronto = creaModulo();

self.onmessage = async (e) => {
  const M = await pronto;
  const { id, tipo } = e.data;
  try {
    let risposta;
    if (tipo === 'analizza') {
      const t0 = performance.now();
      risposta = analizza(M, e.data.linea, e.data.treno, e.data.opzioni);
      risposta.ms = performance.now() - t0;
    } else if (tipo === 'hover') {
      risposta = hover(M, e.data.linea, e.data.riga, e.data.carattere);
    } else if (tipo === 'esempio') {
      risposta = esempio(M);
    } else if (tipo === 'importa') {
      risposta = importa(M, e.data.nome, e.data.byte);
    }
    self.postMessage({ id, risposta });
  } catch (err) {
    self.postMessage({ id, errore: String(err && err.stack ? err.stack : err) });
  }
};
