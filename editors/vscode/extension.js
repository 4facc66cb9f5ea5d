// The editor side: starts `scenario-tool lsp` for line descriptions and
// train runs and hands it the open texts. Colouring, the language
// configuration and the files' encoding come from package.json.
'use strict';

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function serverOptions() {
  const config = vscode.workspace.getConfiguration('scenarioTexts');
  const command = config.get('server.path') || 'scenario-tool';
  const args = ['lsp', ...(config.get('server.extraArgs') || [])];
  return { command, args };
}

async function start(context) {
  const clientOptions = {
    documentSelector: [
      { scheme: 'file', language: 'scenario-linea' },
      { scheme: 'file', language: 'scenario-corsa' },
      { scheme: 'untitled', language: 'scenario-linea' },
      { scheme: 'untitled', language: 'scenario-corsa' },
    ],
    // The train runs are checked with the line description beside them:
    // a change to one on disk is a reason to check again.
    synchronize: {
      fileEvents: vscode.workspace.createFileSystemWatcher('**/*_linea.txt'),
    },
  };
  client = new LanguageClient('scenarioTexts', 'Scenario texts', serverOptions(), clientOptions);
  await client.start();
  context.subscriptions.push(client);
}

async function activate(context) {
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (e) => {
      if (!e.affectsConfiguration('scenarioTexts.server')) return;
      if (client) await client.stop();
      await start(context);
    }),
  );
  try {
    await start(context);
  } catch (err) {
    vscode.window.showErrorMessage(
      `Scenario texts: could not start "${serverOptions().command} lsp" (${err.message}). ` +
        'Set scenarioTexts.server.path to the scenario-tool executable.',
    );
  }
}

async function deactivate() {
  if (client) await client.stop();
}

module.exports = { activate, deactivate };
