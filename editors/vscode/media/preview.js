// The route panel's page: shows the picture the language server draws for
// the text being edited, lists the diagnostics the picture has no place for,
// and tells the extension which row a clicked mark or listed diagnostic
// stands for. The page receives {svg, name, diagnostics: [{line, severity,
// message}], note} messages; it posts {type: 'reveal', line} (0-based) back.
(function (radice) {
  'use strict';

  // The line above the picture: how many diagnostics are marked on it, and
  // how many have no place on the route (listed below the picture).
  function nota(nome, segnati, senza_posto) {
    const conta = (n) => `${n} diagnostic${n === 1 ? '' : 's'}`;
    let t;
    if (segnati === 0) t = `${nome}: no diagnostics marked on the route`;
    else if (segnati === 1) t = `${nome}: 1 diagnostic marked on the route (click it to go to its row)`;
    else t = `${nome}: ${conta(segnati)} marked on the route (click one to go to its row)`;
    if (senza_posto > 0) t += `; ${conta(senza_posto)} with no place on it, listed below (click to go to the row)`;
    return t;
  }

  // The diagnostics whose row has no mark in the picture.
  function senza_posto(diagnostiche, righe_segnate) {
    return (diagnostiche || []).filter((d) => Number.isInteger(d.line) && !righe_segnate.has(d.line));
  }

  if (typeof module === 'object' && module.exports) {
    module.exports = { nota, senza_posto };
    return;
  }

  const document = radice.document;
  const vscode = typeof radice.acquireVsCodeApi === 'function' ? radice.acquireVsCodeApi() : { postMessage() {} };
  const route = document.getElementById('route');
  const note = document.getElementById('note');
  const elenco = document.getElementById('unplaced');
  const reveal = (line) => vscode.postMessage({ type: 'reveal', line });

  // Each mark's target at least 12 px across on screen, whatever the
  // picture's scale in the panel.
  function allarga_prese() {
    const svg = route.querySelector('svg');
    if (!svg || !svg.viewBox || !svg.viewBox.baseVal || !svg.viewBox.baseVal.width) return;
    const scala = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
    if (!(scala > 0)) return;
    for (const c of route.querySelectorAll('.presa')) {
      const base = Number(c.dataset.r) || 0;
      c.setAttribute('r', String(Math.max(base, 6.5 / scala)));
    }
  }

  function show(m) {
    elenco.textContent = '';
    if (!m.svg) {
      note.textContent = m.note || '';
      route.textContent = '';
      document.body.dataset.marks = '0';
      document.body.dataset.unplaced = '0';
      return;
    }
    // The picture is the server's own SVG, its texts escaped there.
    route.innerHTML = m.svg;
    const marks = route.querySelectorAll('.segno');
    const righe = new Set();
    for (const g of marks) {
      righe.add(Number(g.dataset.line));
      g.addEventListener('click', () => reveal(Number(g.dataset.line)));
    }
    allarga_prese();
    const fuori = senza_posto(m.diagnostics, righe);
    for (const d of fuori) {
      const li = document.createElement('li');
      li.className = `sev-${d.severity}`;
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'fuori';
      b.dataset.line = String(d.line);
      b.textContent = `line ${d.line + 1}: ${d.message}`;
      b.addEventListener('click', () => reveal(d.line));
      li.appendChild(b);
      elenco.appendChild(li);
    }
    // A diagnostic may be marked twice, on the plan and on the profile: the
    // note counts diagnostics.
    const segnati = Array.isArray(m.diagnostics) ? m.diagnostics.length - fuori.length : righe.size;
    note.textContent = m.name !== undefined ? nota(m.name, segnati, fuori.length) : m.note || '';
    document.body.dataset.marks = String(marks.length);
    document.body.dataset.unplaced = String(fuori.length);
  }

  radice.addEventListener('resize', allarga_prese);
  radice.addEventListener('message', (e) => {
    if (e.data && typeof e.data === 'object' && 'svg' in e.data) show(e.data);
  });
})(typeof window === 'object' ? window : globalThis);
