// A zip archive of files stored as they are (no compression): the package
// downloaded from the page.
'use strict';

const TABELLA = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(byte) {
  let c = 0xffffffff;
  for (let i = 0; i < byte.length; ++i) c = TABELLA[(c ^ byte[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// `file`: [{nome, byte}], names in Windows-1252 bytes (the package's names
// are). Gives the archive's bytes.
function zip(file) {
  const parti = [];
  const centrale = [];
  let offset = 0;
  for (const f of file) {
    const nome = f.nome_byte;
    const crc = crc32(f.byte);
    const locale = new DataView(new ArrayBuffer(30));
    locale.setUint32(0, 0x04034b50, true);
    locale.setUint16(4, 20, true);
    locale.setUint32(14, crc, true);
    locale.setUint32(18, f.byte.length, true);
    locale.setUint32(22, f.byte.length, true);
    locale.setUint16(26, nome.length, true);
    parti.push(new Uint8Array(locale.buffer), nome, f.byte);
    const c = new DataView(new ArrayBuffer(46));
    c.setUint32(0, 0x02014b50, true);
    c.setUint16(4, 20, true);
    c.setUint16(6, 20, true);
    c.setUint32(16, crc, true);
    c.setUint32(20, f.byte.length, true);
    c.setUint32(24, f.byte.length, true);
    c.setUint16(28, nome.length, true);
    c.setUint32(42, offset, true);
    centrale.push(new Uint8Array(c.buffer), nome);
    offset += 30 + nome.length + f.byte.length;
  }
  const dimensione = centrale.reduce((n, p) => n + p.length, 0);
  const fine = new DataView(new ArrayBuffer(22));
  fine.setUint32(0, 0x06054b50, true);
  fine.setUint16(8, file.length, true);
  fine.setUint16(10, file.length, true);
  fine.setUint32(12, dimensione, true);
  fine.setUint32(16, offset, true);
  return new Blob([...parti, ...centrale, new Uint8Array(fine.buffer)], { type: 'application/zip' });
}

module.exports = { zip, crc32 };
