// Windows-1252, the code page of the scenario texts: a file's bytes to the
// editor's text and back. Every byte is one character (the five bytes the
// code page leaves undefined stand for the control characters of the same
// number, as the tool reads them), so a column of the editor is a byte
// column of the file; a character the code page lacks is saved as "?".
'use strict';

const ALTI = [
  0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039, 0x152, 0x8d, 0x17d, 0x8f,
  0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178,
];
const INVERSO = new Map(ALTI.map((c, i) => [c, 0x80 + i]));

function decodifica(byte) {
  let s = '';
  for (let i = 0; i < byte.length; i += 8192) {
    const pezzo = byte.subarray(i, i + 8192);
    s += String.fromCharCode(...Array.from(pezzo, (b) => (b >= 0x80 && b < 0xa0 ? ALTI[b - 0x80] : b)));
  }
  return s;
}

// The bytes of `testo` and the characters that became "?" ({offset, carattere}).
function codifica(testo) {
  const byte = new Uint8Array(testo.length);
  const persi = [];
  for (let i = 0; i < testo.length; ++i) {
    const c = testo.charCodeAt(i);
    if (c < 0x80 || (c >= 0xa0 && c < 0x100)) {
      byte[i] = c;
    } else if (INVERSO.has(c)) {
      byte[i] = INVERSO.get(c);
    } else {
      byte[i] = 0x3f;
      persi.push({ offset: i, carattere: testo.codePointAt(i) });
    }
  }
  return { byte, persi };
}

// The line end a file uses most ("\r\n" for a file with none).
function fine_riga(testo) {
  const crlf = (testo.match(/\r\n/g) || []).length;
  const lf = (testo.match(/(^|[^\r])\n/g) || []).length;
  const cr = (testo.match(/\r(?!\n)/g) || []).length;
  if (lf > crlf && lf >= cr) return '\n';
  if (cr > crlf && cr > lf) return '\r';
  return '\r\n';
}

module.exports = { decodifica, codifica, fine_riga };
