// The editor side: starts `scenario-tool lsp` for line descriptions and
// train runs and hands it the open texts; shows the route being edited in a
// panel beside the text. Colouring, the language configuration and the
// files' encoding come from package.json.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const { pagina } = require('./preview-page');

let client;
let panel;          // the route panel, when open
let panelUri;       // the text it shows
let lastRequest = 0;
let output;         // "Scenario texts": the server's log, there from activation

const exe = process.platform === 'win32' ? 'scenario-tool.exe' : 'scenario-tool';

// The server: the copy packaged with the extension first, then the setting,
// then whatever the PATH finds. Also says where it was found.
function findServer(context) {
  const own = path.join(context.extensionPath, 'bin', exe);
  if (fs.existsSync(own)) return { command: own, where: 'the copy packaged with the extension' };
  const config = vscode.workspace.getConfiguration('scenarioTexts');
  const set = config.get('server.path');
  if (set) return { command: set, where: 'the setting scenarioTexts.server.path' };
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (dir && fs.existsSync(path.join(dir, exe))) return { command: path.join(dir, exe), where: 'the PATH' };
  }
  return { command: exe, where: 'the PATH (not found there)' };
}

function serverCommand(context) {
  return findServer(context).command;
}

function serverOptions(context) {
  const config = vscode.workspace.getConfiguration('scenarioTexts');
  const args = ['lsp', ...(config.get('server.extraArgs') || [])];
  return { command: serverCommand(context), args };
}

function isScenario(doc) {
  return doc && (doc.languageId === 'scenario-linea' || doc.languageId === 'scenario-corsa');
}

// The picture of `uri`, after its check, into the panel.
async function refreshPanel() {
  if (!panel || !client || !panelUri) return;
  const ask = ++lastRequest;
  let result;
  try {
    result = await client.sendRequest('scenario/preview', { textDocument: { uri: panelUri } });
  } catch (err) {
    result = { svg: null, note: `No picture: ${err.message}` };
  }
  if (!panel || ask !== lastRequest) return;
  const name = decodeURIComponent(panelUri.split('/').pop());
  // Every diagnostic of the text: the page lists those the picture has no
  // place for.
  const diagnostics = vscode.languages.getDiagnostics(vscode.Uri.parse(panelUri)).map((d) => ({
    line: d.range.start.line,
    severity: d.severity + 1,
    message: `${d.code !== undefined ? `${typeof d.code === 'object' ? d.code.value : d.code}: ` : ''}${d.message.split('\n')[0]}`,
  }));
  panel.webview.postMessage(result && result.svg
    ? { svg: result.svg, name, diagnostics }
    : { svg: null, note: (result && result.note) || `${name}: no picture yet (the line description gives no route length)` });
}

function showRoute(context) {
  const editor = vscode.window.activeTextEditor;
  if (!editor || !isScenario(editor.document)) {
    vscode.window.showInformationMessage('Scenario texts: open a line description or a train run first.');
    return;
  }
  panelUri = editor.document.uri.toString();
  if (panel) {
    panel.reveal(vscode.ViewColumn.Beside, true);
  } else {
    panel = vscode.window.createWebviewPanel('scenarioRoute', 'Route', { viewColumn: vscode.ViewColumn.Beside, preserveFocus: true }, {
      enableScripts: true,
      localResourceRoots: [vscode.Uri.joinPath(context.extensionUri, 'media')],
    });
    const nonce = crypto.randomBytes(16).toString('hex');
    panel.webview.html = pagina({
      scriptUri: panel.webview.asWebviewUri(vscode.Uri.joinPath(context.extensionUri, 'media', 'preview.js')),
      cspSource: panel.webview.cspSource,
      nonce,
    });
    panel.webview.onDidReceiveMessage(async (m) => {
      if (!m || m.type !== 'reveal' || !Number.isInteger(m.line)) return;
      const doc = await vscode.workspace.openTextDocument(vscode.Uri.parse(panelUri));
      const shown = await vscode.window.showTextDocument(doc, { viewColumn: vscode.ViewColumn.One });
      const at = new vscode.Position(Math.min(m.line, doc.lineCount - 1), 0);
      shown.selection = new vscode.Selection(at, at);
      shown.revealRange(new vscode.Range(at, at), vscode.TextEditorRevealType.InCenter);
    }, null, context.subscriptions);
    panel.onDidDispose(() => { panel = undefined; }, null, context.subscriptions);
  }
  refreshPanel();
}

async function start(context) {
  const config = vscode.workspace.getConfiguration('scenarioTexts');
  const clientOptions = {
    documentSelector: [
      { scheme: 'file', language: 'scenario-linea' },
      { scheme: 'file', language: 'scenario-corsa' },
      { scheme: 'untitled', language: 'scenario-linea' },
      { scheme: 'untitled', language: 'scenario-corsa' },
      // The timetable card, checked against the train run beside it.
      { scheme: 'file', language: 'scenario-scheda' },
    ],
    // The train runs are checked with the line description beside them:
    // a change to one on disk is a reason to check again.
    synchronize: {
      fileEvents: [
        vscode.workspace.createFileSystemWatcher('**/*_linea.txt'),
        vscode.workspace.createFileSystemWatcher('**/*-.txt'),
      ],
      configurationSection: 'scenarioTexts',
    },
    initializationOptions: {
      kmPostHints: config.get('kmPostHints') === true,
      // The codes explained, as packaged with the extension.
      ...(fs.existsSync(path.join(context.extensionPath, 'codes.md'))
        ? { codesUrl: vscode.Uri.file(path.join(context.extensionPath, 'codes.md')).toString() }
        : {}),
    },
    outputChannel: output,
    middleware: {
      // Each check ends with its diagnostics: the picture follows them.
      handleDiagnostics(uri, diagnostics, next) {
        next(uri, diagnostics);
        if (panel && uri.toString() === panelUri) refreshPanel();
      },
    },
  };
  const found = findServer(context);
  output.appendLine(`Starting ${found.command} lsp (from ${found.where})`);
  client = new LanguageClient('scenarioTexts', 'Scenario texts', serverOptions(context), clientOptions);
  await client.start();
  const info = client.initializeResult && client.initializeResult.serverInfo;
  output.appendLine(`${info ? `${info.name} ${info.version || ''}`.trim() : 'The server'} is running: ${found.command}`);
  context.subscriptions.push(client);
}

async function activate(context) {
  output = vscode.window.createOutputChannel('Scenario texts');
  context.subscriptions.push(
    output,
    vscode.commands.registerCommand('scenarioTexts.showRoute', () => showRoute(context)),
    vscode.window.onDidChangeActiveTextEditor((e) => {
      if (panel && e && isScenario(e.document) && e.document.uri.toString() !== panelUri) {
        panelUri = e.document.uri.toString();
        refreshPanel();
      }
    }),
    vscode.workspace.onDidChangeConfiguration(async (e) => {
      if (!e.affectsConfiguration('scenarioTexts.server')) return;
      if (client) await client.stop();
      await start(context);
    }),
  );
  try {
    await start(context);
  } catch (err) {
    output.appendLine(`Could not start the server: ${err.message}`);
    vscode.window.showErrorMessage(
      `Scenario texts: could not start "${serverCommand(context)} lsp" (${err.message}). ` +
        'Set scenarioTexts.server.path to the scenario-tool executable.',
    );
  }
}

async function deactivate() {
  if (client) await client.stop();
}

module.exports = { activate, deactivate, serverCommand };
