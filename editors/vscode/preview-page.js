// The HTML of the route panel, apart from the editor so that a browser can
// load it in a test: a strict content policy, the picture scaled to the
// panel's width, and media/preview.js.
'use strict';

function pagina({ scriptUri, cspSource, nonce }) {
  return `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src ${cspSource} data:; style-src ${cspSource} 'unsafe-inline'; script-src 'nonce-${nonce}';">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Route</title>
<style>
  body { margin: 0; padding: 8px; background: #fff; color: #222; font-family: sans-serif; }
  #note { font-size: 12px; color: #555; margin-bottom: 6px; }
  #route svg { width: 100%; height: auto; display: block; }
  #route .segno:hover circle:not(.presa) { stroke: #000; }
  #unplaced { font-size: 12px; margin: 6px 0 0; padding-left: 18px; }
  #unplaced button { font: inherit; color: #06c; background: none; border: 0; padding: 0; cursor: pointer; text-align: left; }
  #unplaced .sev-1 { color: #b00000; }
  #unplaced .sev-2 { color: #8a6d00; }
</style>
</head>
<body data-marks="0">
<div id="note">Waiting for the check…</div>
<div id="route"></div>
<ol id="unplaced"></ol>
<script nonce="${nonce}" src="${scriptUri}"></script>
</body>
</html>`;
}

module.exports = { pagina };
