// The folder of example texts the end-to-end run opens, with the mistakes
// an author makes planted in it:
//   linea/  the example line description, its train run with one fault of
//           each kind a quick fix mends and one error, a second train run
//           of the same line never opened, and the driver's documents;
//   solo/   a train run with no line description beside it and no
//           "[generale]".
'use strict';

const cp = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const cp1252 = new TextDecoder('windows-1252');

// Windows-1252 bytes of a text of Latin-1 characters (all the texts here).
function in1252(testo) {
  return Buffer.from(testo, 'latin1');
}

function righe(file) {
  return cp1252.decode(fs.readFileSync(file)).split('\r\n');
}

// The 1-based number of the first line starting with PREFIX.
function riga(linee, prefisso) {
  const i = linee.findIndex((l) => l.startsWith(prefisso));
  if (i < 0) throw new Error(`no line starts with '${prefisso}'`);
  return i + 1;
}

function prepara(tool, cartella) {
  const linea = path.join(cartella, 'linea');
  const solo = path.join(cartella, 'solo');
  fs.mkdirSync(solo, { recursive: true });
  cp.execFileSync(tool, ['example', '--out', linea]);
  const nomeCorsa = 'LORVENA-CASTIRO _R47093-.txt';
  const corsa = path.join(linea, nomeCorsa);
  const l = righe(corsa);
  const sostituisci = (prefisso, nuova) => { l[riga(l, prefisso) - 1] = nuova; };
  // The other train run, unopened: the example as it is.
  const nomeAltra = 'LORVENA-CASTIRO _R47094-.txt';
  fs.copyFileSync(corsa, path.join(linea, nomeAltra));
  sostituisci('aderenza,    2000', 'aderenza,    2000,    300');         // W10: cut to 255
  sostituisci('velocita,     900', 'velocita,     900.4,    60');        // W4: did you mean 900
  l.splice(riga(l, '[stazioni]') + 2, 0,                                 // error 8: off the 50 m grid
    'stazione,    6025, 26,  200,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, STORTA');
  sostituisci('segnale,     900', 'segnalle,     900,   1, 5, 6,  0, 1,    0,  0,0,0, 0'); // W1: did you mean 'segnale'
  fs.writeFileSync(corsa, in1252(l.join('\r\n')));

  const nomeSolo = 'SOLO_R1-.txt';
  fs.writeFileSync(path.join(solo, nomeSolo), in1252([
    'Una corsa sola, senza descrizione della linea accanto.',
    'velocita,   0,    30',
    'segnale,    3000,   2, 4, 1,  0, 0,    2,  2,1,0, 0',
    '[fine]',
    '',
  ].join('\r\n')));

  // What the author's edits make of the planted train run: the three quick
  // fixes, and " Frèjus" typed at the end of the first line.
  const atteso = () => {
    const a = l.slice();
    a[riga(a, 'segnalle') - 1] = a[riga(a, 'segnalle') - 1].replace('segnalle', 'segnale');
    a[riga(a, 'velocita,     900.4') - 1] = 'velocita,     900,    60';
    a[riga(a, 'aderenza,    2000') - 1] = 'aderenza,    2000,    255';
    a[0] += ' Frèjus';
    return in1252(a.join('\r\n'));
  };
  const nomeScheda = 'LORVENA-CASTIRO _R47093_scheda_treno.txt';
  const sc = righe(path.join(linea, nomeScheda));
  const rigaScheda = riga(sc.map((x) => x.replace(/^[ |+\d]*\| */, '')), 'AVIGLIANA');
  const nomeLinea = 'LORVENA-CASTIRO _linea.txt';
  const ll = righe(path.join(linea, nomeLinea));
  return {
    cartella,
    linea,
    solo,
    nomeCorsa,
    nomeAltra,
    nomeLinea,
    nomeSolo,
    nomeScheda,
    // The card's row of AVIGLIANA, the column of its departure, and the
    // column of the name in the train run's row (1-based).
    scheda: { riga: rigaScheda, partenza: sc[rigaScheda - 1].indexOf('13:00') + 1 },
    nomeAvigliana: l[riga(l, 'stazione,   24900') - 1].indexOf('AVIGLIANA') + 1,
    corsa,
    // 1-based lines of the planted faults and of one row of each kind.
    righe: {
      aderenza: riga(l, 'aderenza,    2000'),
      velocita: riga(l, 'velocita,     900.4'),
      storta: riga(l, 'stazione,    6025'),
      segnalle: riga(l, 'segnalle'),
      stazione: riga(l, 'stazione,       0'),
      avigliana: riga(l, 'stazione,   24900'),
      segnale: riga(l, 'segnale,    1650'),
      rallentamento: riga(l, 'rallentamento'),
      lunghezza: riga(ll, 'lunghezza percorso'),
      curva: riga(ll, '[curve]') + 1,
      pendenza: riga(ll, '[pendenze]') + 1,
    },
    atteso,
  };
}

module.exports = { prepara };
