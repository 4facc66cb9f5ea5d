// Builds the one self-contained page: the checker's module and the worker
// code in one script the page starts as a worker from a blob, the editors
// and the page's code bundled by esbuild, and the style, all inline. Run by scripts/playground.sh.
//   node build.js MODULE.js OUT.html
'use strict';
const fs = require('fs');
const path = require('path');
const esbuild = require('esbuild');

const [modulo, uscita] = process.argv.slice(2);
const src = (f) => path.join(__dirname, 'src', f);

function pacchetto(entrata, define) {
  const r = esbuild.buildSync({
    entryPoints: [src(entrata)],
    bundle: true,
    format: 'iife',
    minify: true,
    write: false,
    target: 'es2020',
    legalComments: 'none',
    define,
  });
  return r.outputFiles[0].text;
}

const worker = fs.readFileSync(modulo, 'utf8') + '\n' + pacchetto('worker.js', {});
const script = pacchetto('pagina.js', {
  SORGENTE_WORKER: JSON.stringify(worker),
});
// Inside an inline script, "</script" would end it.
const sicuro = script.replace(/<\/(script)/gi, '<\\/$1');
const html = fs
  .readFileSync(src('pagina.html'), 'utf8')
  .replace('/*STILE*/', () => fs.readFileSync(src('stile.css'), 'utf8'))
  .replace('/*SCRIPT*/', () => sicuro)
  .replaceAll('/*VERSIONE*/', () => require('./package.json').version);
fs.writeFileSync(uscita, html);
