// Editing cards: markers and stats, adding, deleting with Undo, restoring factory cards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, userHandoff, cardRows, stats, status, until, previewDeck } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const DECK = {
  format: 'Quenmara Ideas',
  version: 2,
  description: 'Studio',
  ideas: [
    { id: 'QM-000001', text: 'Alpha' },
    { id: 'QM-000002', text: 'Beta  two' },          // double space: normalises differently
    { id: 'QM-000003', text: 'Gamma\u00a0ray' },      // no-break space: likewise
    { id: 'MINE-1', text: 'alpha' },                  // same text as the first, other case
  ],
  removedIds: ['QM-000005', 'USER-0001'],
};

const statsSettled = (page, expected) =>
  until(page, (want) => ['statCards', 'statAdded', 'statEdited', 'statRemoved']
    .map((id) => Number(document.getElementById(id).textContent)).join() === want.join(), expected);

test('loaded texts are compared in normalised form and duplicates are marked', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(DECK) });
  const { page } = ctx;
  assert.deepEqual((await cardRows(page)).map((r) => r.idLine), [
    'QM-000001 · duplicate text',
    'QM-000002 · edited',
    'QM-000003 · edited',
    'MINE-1 · duplicate text',
  ]);
  assert.deepEqual(await stats(page), [4, 0, 2, 0]);
  assert.equal(await page.title(), 'Quenmara Deck Builder');

  // Typing refreshes markers and stats after a pause, without rebuilding the row being typed in.
  const area = page.locator('#cardList textarea').nth(0);
  await area.fill('Alpha!');
  await statsSettled(page, [4, 0, 3, 0]);
  assert.deepEqual((await cardRows(page)).map((r) => r.idLine),
    ['QM-000001 · edited', 'QM-000002 · edited', 'QM-000003 · edited', 'MINE-1']);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Sortil QM-000001');
  assert.equal(await page.title(), '• Quenmara Deck Builder');
  await area.fill('Alpha');
  await statsSettled(page, [4, 0, 2, 0]);

  // An emptied card is flagged and announced as left out.
  await page.locator('#cardList textarea').nth(3).fill('  ');
  await until(page, () => document.getElementById('cardsNote').textContent !== '');
  assert.equal(await page.textContent('#cardsNote'), '1 empty card will be left out');
  assert.equal(await page.locator('#cardList textarea').nth(3).evaluate((t) => t.classList.contains('empty')), true);
  assert.deepEqual((await cardRows(page)).map((r) => r.idLine),
    ['QM-000001', 'QM-000002 · edited', 'QM-000003 · edited', 'MINE-1 · edited']);

  // Line breaks survive, spaces and tabs collapse.
  await page.locator('#cardList textarea').nth(0).fill(' Alpha \t and\n  beta ');
  await until(page, () => document.getElementById('jsonPreview').textContent.includes('and\\n'));
  assert.equal((await previewDeck(page)).ideas[0].text, 'Alpha and\n beta');

  // The deck name is an edit too, and becomes the description.
  await page.fill('#deckName', '  Night   Drive ');
  await until(page, () => document.getElementById('jsonPreview').textContent.includes('Night Drive'));
  assert.equal((await previewDeck(page)).description, 'Night Drive');
  await page.fill('#deckName', '');
  await until(page, () => document.getElementById('jsonPreview').textContent.includes('Custom Quenmara Deck'));
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('adding clears the search, puts the card on top and focuses it', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(DECK) });
  const { page } = ctx;
  await page.fill('#search', 'GAM');
  assert.equal(await page.textContent('#filterNote'), '1 of 4 shown');
  assert.deepEqual((await cardRows(page)).map((r) => r.num), ['3']);   // numbers count the full list
  await page.fill('#search', 'mine-');
  assert.deepEqual((await cardRows(page)).map((r) => r.num), ['4']);
  await page.fill('#search', 'nothing like it');
  assert.equal(await page.textContent('#cardList'), 'No cards match your search.');

  await page.click('#btnAdd');
  assert.equal(await page.inputValue('#search'), '');
  assert.equal(await page.textContent('#filterNote'), '');
  const rows = await cardRows(page);
  // "USER-0001" was deleted once, so it is never handed out again.
  assert.deepEqual(rows[0], { num: '1', idLine: 'USER-0002 · new', text: '' });
  assert.equal(rows.length, 5);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Sortil USER-0002');
  assert.deepEqual(await stats(page), [5, 1, 2, 0]);
  assert.equal(await page.textContent('#cardsNote'), '1 empty card will be left out');
  await ctx.close();
});

test('a deleted card can be brought back with Undo', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(DECK) });
  const { page } = ctx;
  await page.click('[aria-label="Delete QM-000002"]');
  assert.deepEqual((await cardRows(page)).map((r) => r.idLine), ['QM-000001 · duplicate text', 'QM-000003 · edited', 'MINE-1 · duplicate text']);
  assert.deepEqual(await stats(page), [3, 0, 1, 1]);
  assert.equal(await page.textContent('#toastText'), 'Deleted “Beta  two”');
  assert.deepEqual((await previewDeck(page)).removedIds, ['QM-000002', 'QM-000005', 'USER-0001']);
  assert.equal(await page.textContent('#btnRestore'), 'Restore 2 factory cards');
  assert.equal(await page.title(), '• Quenmara Deck Builder');

  await page.click('#toastAction');
  assert.deepEqual((await cardRows(page)).map((r) => r.num + ' ' + r.idLine), [
    '1 QM-000001 · duplicate text', '2 QM-000002 · edited', '3 QM-000003 · edited', '4 MINE-1 · duplicate text',
  ]);
  assert.deepEqual(await stats(page), [4, 0, 2, 0]);
  assert.deepEqual((await previewDeck(page)).removedIds, ['QM-000005', 'USER-0001']);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Sortil QM-000002');
  assert.equal(await page.title(), '• Quenmara Deck Builder');   // undo does not make the deck clean
  assert.equal(await page.$('#toast.show'), null);
  // Back in the deck, an emptied card is left out of the save without being recorded as removed.
  await page.fill('[aria-label="Sortil QM-000002"]', '');
  await until(page, () => !document.getElementById('jsonPreview').textContent.includes('Beta'));
  assert.deepEqual((await previewDeck(page)).removedIds, ['QM-000005', 'USER-0001']);

  await ctx.close();
});

test('Undo puts the card back between the neighbours it had, whatever was added meanwhile', async () => {
  const deck = { description: 'Order', ideas: ['A', 'B', 'C', 'D'].map((id) => ({ id, text: id.toLowerCase() })) };
  const cases = [
    // [steps, ids afterwards]
    [['del B', 'add', 'undo'], ['USER-0001', 'A', 'B', 'C', 'D']],
    [['del A', 'add', 'undo'], ['USER-0001', 'A', 'B', 'C', 'D']],
    [['del D', 'add', 'add', 'undo'], ['USER-0002', 'USER-0001', 'A', 'B', 'C', 'D']],
    [['del D', 'import', 'undo'], ['A', 'B', 'C', 'D', 'USER-0001', 'USER-0002']],
    [['del C', 'import', 'add', 'undo'], ['USER-0003', 'A', 'B', 'C', 'D', 'USER-0001', 'USER-0002']],
    [['search d', 'del D', 'add', 'undo'], ['USER-0001', 'A', 'B', 'C', 'D']],
    [['del B', 'del C', 'add', 'undo'], ['USER-0001', 'A', 'C', 'D']],   // only the last delete can be undone
    // With both neighbours replaced, the card goes to the end, or to the top if it was first there.
    [['del B', 'replace', 'undo'], ['USER-0001', 'USER-0002', 'B']],
    [['del A', 'replace', 'undo'], ['A', 'USER-0001', 'USER-0002']],
  ];
  const ctx = await openPage(browser);
  const { page } = ctx;
  for (const [steps, ids] of cases) {
    await ctx.load(userHandoff(deck));
    for (const step of steps) {
      const [verb, arg] = step.split(' ');
      if (verb === 'del') await page.click(`[aria-label="Delete ${arg}"]`);
      else if (verb === 'add') await page.click('#btnAdd');
      else if (verb === 'search') await page.fill('#search', arg);
      else if (verb === 'undo') await page.click('#toastAction');
      else if (verb === 'import' || verb === 'replace') {
        await page.fill('#impText', 'x\ny');
        await page.click(verb === 'import' ? '#btnImpAdd' : '#btnImpReplace');
      }
    }
    const rows = await cardRows(page);
    assert.deepEqual(rows.map((r) => r.idLine.split(' ')[0]), ids, steps.join(', '));
    assert.deepEqual(rows.map((r) => r.num), ids.map((_, i) => String(i + 1)), steps.join(', '));
    const restored = steps.filter((s) => s.startsWith('del ')).at(-1).slice(4);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Sortil ' + restored, steps.join(', '));
  }
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('restoring lets deleted factory cards return and keeps other removed ids', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(DECK) });
  const { page } = ctx;
  assert.equal(await page.textContent('#btnRestore'), 'Restore 1 factory card');
  await page.click('[aria-label="Delete QM-000001"]');
  await page.click('[aria-label="Delete MINE-1"]');
  assert.equal(await page.textContent('#btnRestore'), 'Restore 2 factory cards');
  await page.click('#btnRestore');
  assert.equal(await status(page), '2 factory cards will return the next time Quenmara starts with this deck.');
  assert.equal(await page.isVisible('#btnRestore'), false);
  assert.deepEqual((await previewDeck(page)).removedIds, ['MINE-1', 'USER-0001']);
  assert.deepEqual(await stats(page), [2, 0, 2, 2]);

  // With no deleted factory card the button is absent.
  await ctx.load(userHandoff({ ideas: [{ id: 'QM-000001', text: 'a' }], removedIds: ['QM-000001', 'QM-1', 'qm-000002'] }));
  assert.equal(await page.isVisible('#btnRestore'), false);
  await ctx.close();
});

test('New deck asks before discarding edits and starts empty', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(DECK) });
  const { page } = ctx;
  await page.click('[aria-label="Delete QM-000001"]');
  ctx.confirmAnswer = false;
  await page.click('#btnNew');
  assert.deepEqual(ctx.dialogs, [{ type: 'confirm', message: 'Discard unsaved changes to this deck?' }]);
  assert.deepEqual(await stats(page), [3, 0, 2, 1]);

  ctx.confirmAnswer = true;
  await page.click('#btnNew');
  assert.deepEqual(await stats(page), [0, 0, 0, 0]);
  assert.equal(await status(page), 'New empty deck. Add cards, or paste a list on the right.');
  assert.equal(await page.textContent('#source'), 'New deck. Add cards, or open an existing deck.');
  assert.equal(await page.title(), 'Quenmara Deck Builder');
  await page.click('#btnAdd');
  assert.equal((await cardRows(page))[0].idLine, 'MY-QUENMARA-DECK-0001 · new');
  await ctx.close();
});

test('Ctrl or Cmd shortcuts work with any other modifier and keep the browser out', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(DECK) });
  const { page } = ctx;
  await page.evaluate(() => {
    window.__prevented = [];
    window.addEventListener('keydown', (e) => {
      if (/^(s|o|enter)$/i.test(e.key)) window.__prevented.push(e.key + ' ' + e.defaultPrevented);
    });
  });
  const adds = ['Control+Enter', 'Meta+Enter', 'Control+Shift+Enter', 'Control+Alt+Enter', 'Meta+Alt+Enter'];
  for (const [i, keys] of adds.entries()) {
    await page.keyboard.press(keys);
    assert.equal((await cardRows(page)).length, DECK.ideas.length + i + 1, keys);
  }
  for (const keys of ['Control+o', 'Control+Shift+O', 'Control+Alt+o', 'Meta+O']) {
    ctx.confirmAnswer = false;   // the deck is dirty: declining keeps the file chooser shut
    ctx.dialogs.length = 0;
    await page.keyboard.press(keys);
    assert.deepEqual(ctx.dialogs, [{ type: 'confirm', message: 'Discard unsaved changes to this deck?' }], keys);
  }
  for (const keys of ['Control+s', 'Control+Alt+S', 'Meta+s']) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press(keys)]);
    assert.equal(download.suggestedFilename(), 'QuenmaraIdeas.json', keys);
  }
  const prevented = await page.evaluate(() => window.__prevented);
  assert.equal(prevented.length, 12);
  assert.deepEqual(prevented.filter((p) => !p.endsWith(' true')), []);
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});
