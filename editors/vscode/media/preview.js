// The route panel's page: shows the picture the language server draws for
// the text being edited, and tells the extension which row a clicked mark
// stands for. The page receives {svg, note} messages; it posts
// {type: 'reveal', line} (0-based) back.
(function () {
  'use strict';
  const vscode = typeof acquireVsCodeApi === 'function' ? acquireVsCodeApi() : { postMessage() {} };
  const route = document.getElementById('route');
  const note = document.getElementById('note');

  function show(m) {
    note.textContent = m.note || '';
    if (!m.svg) {
      route.textContent = '';
      document.body.dataset.marks = '0';
      return;
    }
    // The picture is the server's own SVG, its texts escaped there.
    route.innerHTML = m.svg;
    const marks = route.querySelectorAll('.segno');
    for (const g of marks) {
      g.addEventListener('click', () => vscode.postMessage({ type: 'reveal', line: Number(g.dataset.line) }));
    }
    document.body.dataset.marks = String(marks.length);
  }

  window.addEventListener('message', (e) => {
    if (e.data && typeof e.data === 'object' && 'svg' in e.data) show(e.data);
  });
})();
