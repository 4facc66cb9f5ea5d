// The checks of the end-to-end run, in the order an author meets the
// features. Each is one verifica(WHAT, SCREENSHOT, FN): FN throws or returns
// false when the editor does not show what it should.
'use strict';

async function esegui(e) {
  const { page, ws, verifica, attendi, apri, comando, vaiA, cursore, problemi, mostraProblemi, log } = e;
  const r = ws.righe;

  await verifica('the extension activates on a train run and its output channel names the server', 'activation', async () => {
    await apri(ws.nomeCorsa);
    await attendi(async () => (await page.locator('.statusbar-item', { hasText: /Scenario train run/ }).count()) > 0, 30000);
    await comando('View: Toggle Output');
    const scelta = page.locator('.part.panel select.monaco-select-box', { has: page.locator('option', { hasText: 'Scenario texts' }) }).filter({ visible: true }).first();
    await scelta.waitFor({ state: 'visible' });
    const voci = await scelta.locator('option').allInnerTexts();
    log(`output channels: ${voci.join(', ')}`);
    await scelta.selectOption({ label: 'Scenario texts' });
    const testo = await attendi(async () => {
      const t = await page.locator('.part.panel .view-lines').filter({ visible: true }).first().innerText();
      return /scenario-tool \S+ is running: .*bin\/scenario-tool/.test(t.replace(/\u00a0/g, ' ')) && t;
    }, 30000);
    log(testo.split('\n').slice(0, 3).join(' | '));
  });

  await verifica('the planted error and warnings are in Problems with their codes linked', 'problems', async () => {
    await mostraProblemi();
    const righe = await attendi(async () => {
      const p = await problemi();
      return p.length >= 4 && p;
    }, 20000);
    log(righe.join(' | '));
    const voce = (codice, riga) => righe.some((t) => t.includes(`\n${codice}\n[Ln ${riga},`));
    log(righe.map((t) => t.split('\n')[0]).join(' | '));
    if (!voce('8', r.storta) || !voce('W1', r.segnalle) || !voce('W4', r.velocita) || !voce('W10', r.aderenza)) return false;
    log((await page.locator('.markers-panel .monaco-list-row').nth(1).innerHTML()).slice(0, 1500));
    const link = page.locator('.markers-panel .monaco-list-row a.monaco-link[href]');
    const href = await link.first().getAttribute('href').catch(() => null);
    log(`first code link: ${href}`);
    return (await link.count()) >= 4 && /codes\.md#code-/.test(href || '');
  });
}

// The rest of the checks, after the two above.
async function seguito(e) {
  const { page, ws, verifica, attendi, apri, comando, vaiA, cursore, problemi, log } = e;
  const r = ws.righe;
  const tasti = async (...k) => { for (const t of k) await page.keyboard.press(t); };

  // Hover: one row of each kind, in both texts.
  const hover = async (file, riga, colonna, atteso) => {
    await apri(file);
    await vaiA(riga, colonna);
    await page.waitForTimeout(300);
    // The mouse over the item under the cursor, as an author hovers.
    const c = await page.locator('.editor-group-container.active .monaco-editor .cursors-layer .cursor').first().boundingBox();
    await page.mouse.move(c.x + 12, c.y + c.height / 2);
    const t = await attendi(async () => {
      const testi = await page.locator('.monaco-hover-content').filter({ visible: true }).allInnerTexts();
      return testi.find((x) => atteso.test(x));
    }, 8000);
    log(`hover: ${t.replace(/\n+/g, ' / ').slice(0, 200)}`);
    await page.mouse.move(5, 5);
    await page.keyboard.press('Escape');
    return true;
  };
  const prove = [
    [ws.nomeCorsa, r.stazione, 'stazione'], [ws.nomeCorsa, r.segnale, 'segnale'], [ws.nomeCorsa, r.aderenza + 1, 'aderenza'],
    [ws.nomeCorsa, r.velocita + 1, 'velocita'], [ws.nomeCorsa, r.rallentamento, 'rallentamento'],
    [ws.nomeLinea, r.curva, 'curva'], [ws.nomeLinea, r.pendenza + 1, 'pendenza'],
  ];
  for (const [file, riga, tipo] of prove) {
    await verifica(`hover on a '${tipo}' row names its place on the route`, `hover-${tipo}`, () =>
      hover(file, riga, 2, /\bcell\b/));
  }

  // ---- the route panel ----
  const pannello = () => page.frameLocator('iframe.webview.ready').frameLocator('iframe#active-frame');
  const segni = () => pannello().locator('#route .segno');
  const nota = () => pannello().locator('#note').innerText();
  // A real click in the middle of a mark's drawn circle (not its target).
  const cliccaSegno = async (tipo, riga) => {
    const cerchio = tipo === 'plan' ? 'circle[fill="none"]:not(.presa)' : 'circle:not([fill="none"]):not(.presa)';
    const g = pannello().locator(`#route .segno[data-line="${riga - 1}"]`, { has: page.locator(cerchio) }).first();
    await g.locator(cerchio).first().click({ force: true });
  };
  const suRiga = async (riga) => attendi(async () => (await cursore()).riga === riga, 8000);

  await verifica('the route panel shows the picture with its marks and lists a diagnostic with no place', 'panel', async () => {
    await apri(ws.nomeCorsa);
    await comando('Scenario texts: Show the route being edited');
    await attendi(async () => (await segni().count()) >= 2, 30000);
    const t = await attendi(async () => { const n = await nota(); return /marked on the route/.test(n) && n; });
    log(`note: ${t}`);
    const elenco = await pannello().locator('#unplaced button').allInnerTexts();
    log(`listed: ${elenco.join(' | ')}`);
    return /^LORVENA-CASTIRO _R47093-\.txt: \d+ diagnostics? marked/.test(t) && elenco.some((x) => x.startsWith(`line ${r.segnalle}:`));
  });
  await verifica('a click in the middle of a plan mark puts the cursor on its row', 'panel-plan-click', async () => {
    await vaiA(1);
    await cliccaSegno('plan', r.storta);
    return suRiga(r.storta);
  });
  await verifica('a click on a profile mark puts the cursor on its row', 'panel-profile-click', async () => {
    await vaiA(1);
    await cliccaSegno('profile', r.storta);
    return suRiga(r.storta);
  });
  await verifica('a click on a listed diagnostic puts the cursor on its row', 'panel-list-click', async () => {
    await vaiA(1);
    await pannello().locator(`#unplaced button[data-line="${r.segnalle - 1}"]`).click();
    return suRiga(r.segnalle);
  });

  // ---- quick fixes, each diagnostic gone after it ----
  const correggi = async (file, riga, colonna, titolo, codice) => {
    await apri(file);
    await vaiA(riga, colonna);
    await page.waitForTimeout(300);
    await page.keyboard.press(`${e.mod}+.`);
    // The fix offered first, as Enter takes it.
    await attendi(async () => (await page.locator('.action-widget').filter({ visible: true }).allInnerTexts()).join('\n').includes(titolo), 8000);
    await page.keyboard.press('Enter');
    await e.mostraProblemi();
    await attendi(async () => !(await problemi()).some((t) => t.includes(`\n${codice}\n[Ln ${riga},`)), 10000);
    return true;
  };
  const marchi_prima = await segni().count().catch(() => 0);
  await verifica("the quick fix 'did you mean' a keyword mends the row", 'fix-keyword', () =>
    correggi(ws.nomeCorsa, r.segnalle, 3, "Replace with 'segnale'", 'W1'));
  await verifica("the quick fix 'did you mean' a number mends the row", 'fix-number', () =>
    correggi(ws.nomeCorsa, r.velocita, 16, "Replace with '900'", 'W4'));
  await verifica('the quick fix of a value cut to its field sets the bound', 'fix-bound', () =>
    correggi(ws.nomeCorsa, r.aderenza, 24, 'Set to 255', 'W10'));
  await verifica('the panel follows the edits', 'panel-refresh', async () => {
    const n = await attendi(async () => { const k = await segni().count(); return k !== marchi_prima && String(k); }, 10000);
    log(`marks: ${marchi_prima} -> ${n}`);
    return true;
  });

  // ---- signature help, outline, folding, hints ----
  await verifica('signature help names the item under the cursor', 'signature', async () => {
    await vaiA(r.stazione, 21);
    await page.keyboard.press(`${e.mod}+Shift+Space`);
    const t = await attendi(async () => {
      const w = page.locator('.parameter-hints-widget').filter({ visible: true });
      return (await w.count()) > 0 && (await w.first().innerText());
    }, 8000);
    log(`signature: ${t.replace(/\n+/g, ' / ').slice(0, 160)}`);
    await page.keyboard.press('Escape');
    return /stazione/.test(t);
  });
  await verifica('the outline lists the sections and the stations', 'outline', async () => {
    await comando('Explorer: Focus on Outline View');
    const t = await attendi(async () => {
      const x = (await page.locator('.outline-pane .monaco-list-row').allInnerTexts()).join(' | ');
      return /stazioni/.test(x) && x;
    }, 10000);
    log(`outline: ${t.slice(0, 200)}`);
    await page.locator('.outline-pane .monaco-list-row', { hasText: 'stazioni' }).first().click();
    await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(400);
    const dopo = (await page.locator('.outline-pane .monaco-list-row').allInnerTexts()).join(' | ');
    return /LORVENA/.test(dopo);
  });
  await verifica('the sections fold', 'folding', async () => {
    await apri(ws.nomeCorsa);
    await vaiA(r.stazione);
    await comando('Fold All');
    const chiuse = await attendi(async () => (await page.locator('.editor-group-container.active .codicon-folding-collapsed').count()) >= 3 && true, 8000);
    await comando('Unfold All');
    return chiuse;
  });
  await verifica('kilometre posts show as inlay hints when turned on', 'inlay-hints', async () => {
    await vaiA(r.velocita + 1);
    const t = await attendi(async () => {
      const x = await page.locator('.editor-group-container.active .view-line').filter({ hasText: 'velocita,' }).allInnerTexts();
      return x.find((l) => /2850/.test(l) && /km/.test(l));
    }, 15000);
    log(`hints: '${t}'`);
    return /0\+850/.test(t);
  });

  // ---- the other texts ----
  await verifica('a train run alone is checked, and gets "[generale]" by a quick fix', 'run-alone', async () => {
    await apri(ws.nomeSolo);
    await e.mostraProblemi();
    const p = await attendi(async () => { const x = await problemi(); return x.some((t) => t.includes('SOLO_R1-.txt')) && x; }, 15000);
    log(p.filter((t) => /generale/.test(t)).join(' | ').slice(0, 200));
    return correggi(ws.nomeSolo, 2, 1, 'Add "[generale]"', 'W6');
  });
  await verifica('an edit to the line description checks the unopened train run again', 'line-edit', async () => {
    await apri(ws.nomeLinea);
    await vaiA(r.lunghezza, 21);
    await page.keyboard.press('End');
    for (let i = 0; i < 6; i++) await page.keyboard.press('Backspace');
    await page.keyboard.type('50000');
    // The unopened train run gets its problems: its row in the explorer shows their count.
    const altra = async () => (await e.problemiDi(ws.nomeAltra)).filter((t) => /\n15\n\[Ln/.test(t));
    const t = await attendi(async () => { const x = await altra(); return x.length > 0 && x; }, 20000);
    log(`${ws.nomeAltra}: ${t[0].split('\n')[0]}`);
    // The route length as it was, and the unopened train run clean again.
    await vaiA(r.lunghezza);
    await page.keyboard.press('Home');
    await page.keyboard.press('Shift+End');
    await page.keyboard.type('lunghezza percorso,    105500');
    await attendi(async () => (await altra()).length === 0, 20000);
    return true;
  });
  await verifica('the panel follows the active editor', 'panel-follows', async () => {
    await apri(ws.nomeCorsa);
    await apri(ws.nomeLinea);
    const t = await attendi(async () => { const n = await nota(); return n.startsWith(ws.nomeLinea) && n; }, 10000);
    log(`note: ${t}`);
    return true;
  });
  await verifica('a saved train run holds its Windows-1252 bytes with CR LF', 'save', async () => {
    await apri(ws.nomeCorsa);
    await vaiA(1);
    await page.keyboard.press('End');
    await page.keyboard.type(' Frèjus');
    await page.keyboard.press(`${e.mod}+S`);
    const atteso = ws.atteso();
    const fs = require('node:fs');
    await attendi(async () => fs.readFileSync(ws.corsa).equals(atteso), 10000);
    return true;
  });

  // ---- the timetable card ----
  // The card's W17 warnings at its row of AVIGLIANA, in Problems.
  const w17 = async () => (await e.problemiDi(ws.nomeScheda)).filter((t) => t.includes('\nW17\n') && t.includes(`[Ln ${ws.scheda.riga},`));
  await verifica('the timetable card gets its W17 warning as it is edited', 'card-w17', async () => {
    await apri(ws.nomeScheda);
    await e.mostraProblemi();
    await vaiA(ws.scheda.riga, ws.scheda.partenza);
    for (let i = 0; i < 5; i++) await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.type('13:05');
    const t = await attendi(async () => { const x = await w17(); return x.length > 0 && x; }, 10000);
    log(`card: ${t[0].split('\n')[0]}`);
    await page.keyboard.press(`${e.mod}+Z`);
    await attendi(async () => (await w17()).length === 0, 10000);
    return true;
  });
  await verifica('a station renamed in the train run is renamed in the card', 'card-rename', async () => {
    await apri(ws.nomeCorsa);
    await vaiA(r.avigliana, ws.nomeAvigliana + 2);
    await page.keyboard.press('F2');
    const input = page.locator('.rename-box input, .rename-box textarea').first();
    await input.waitFor({ state: 'visible', timeout: 8000 });
    await input.fill('AVIGLIANA BORGO');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(800);
    await apri(ws.nomeScheda);
    const t = await attendi(async () => {
      const x = await page.locator('.editor-group-container.active .view-line').allInnerTexts();
      return x.map((l) => l.replace(/\u00a0/g, ' ')).find((l) => l.includes('AVIGLIANA BORGO'));
    }, 10000);
    log(`card: ${t.replace(/\u00a0/g, ' ')}`);
    return (await w17()).length === 0;
  });
}

module.exports = { esegui, seguito };
