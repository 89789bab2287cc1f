// The "Add from a list" panel: how pasted text becomes cards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, userHandoff, cardRows, status, previewDeck } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const DECK = { description: 'Mine', ideas: [{ id: 'QM-000001', text: 'remove  the obvious layer' }] };

async function paste(page, text, { mode = 'auto', dedupe = true, capitalise = false } = {}) {
  await page.selectOption('#impFormat', mode);
  await page.setChecked('#impDedupe', dedupe);
  await page.setChecked('#impCap', capitalise);
  await page.fill('#impText', text);
  return page.textContent('#impNote');
}

test('pasted text is read as plain lines or as a list', async () => {
  const BULLETS = ['•', '●', '◦', '▪', '▫', '◆', '◇', '‣', '⁃', '·', '*', '+', '-', '–', '—'];
  const cases = [
    // [what it shows, text, options, note, cards added]
    ['one marked line among plain lines keeps its marker', '- Do this\nPlain line\n\n  Another  ', {},
      '3 new Sortils found as plain lines.', ['- Do this', 'Plain line', 'Another']],
    ['numbered items wrap onto unmarked lines', '1. Mute the\n   obvious\tlayer\r\n2) Listen only\rto what changes\n\n(3) Third', {},
      '3 new Sortils found as a list.', ['Mute the obvious layer', 'Listen only to what changes', 'Third']],
    ['every bullet marker', BULLETS.map((b, i) => ' ' + b + '\u00a0item ' + i).join('\n'), {},
      '15 new Sortils found as a list.', BULLETS.map((_, i) => 'item ' + i)],
    ['every numbered form', '1. a\n2) b\n3] c\n4: d\n5- e\n(6) f\n(7. g\n8 – h\n9—i\n10 - j\n123456. k', {},
      '11 new Sortils found as a list.', ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k']],
    ['a number followed by a dot is a marker in a list', '1.5 dB louder\n2. Quieter\n1234567. seven digits', {},
      '2 new Sortils found as a list.', ['5 dB louder', 'Quieter 1234567. seven digits']],
    ['in bullet mode numbers continue, text before the first bullet stands alone', 'Intro\n• one\n1. two\n◆ three', { mode: 'bullets' },
      '3 new Sortils found as a list.', ['Intro', 'one 1. two', 'three']],
    ['one marked line is enough when the kind is chosen', 'Intro\n3) three\nmore', { mode: 'numbered' },
      '2 new Sortils found as a list.', ['Intro', 'three more']],
    ['an empty marker starts an item that later lines fill', '- \nfilled later\n- b\n-  ', {},
      '2 new Sortils found as a list.', ['filled later', 'b']],
    ['plain mode keeps markers', '- a\n- b', { mode: 'plain' }, '2 new Sortils found as plain lines.', ['- a', '- b']],
    ['duplicates of the deck and of the list are skipped', 'Remove the obvious layer\nNew idea\nnew  IDEA\nOther', {},
      '2 new Sortils found as plain lines, 2 duplicates skipped.', ['New idea', 'Other']],
    ['one of each', '* REMOVE THE OBVIOUS LAYER\n* fresh', {},
      '1 new Sortil found as a list, 1 duplicate skipped.', ['fresh']],
    ['without dedupe everything stays', 'Remove the obvious layer\nx\nx', { dedupe: false },
      '3 new Sortils found as plain lines.', ['Remove the obvious layer', 'x', 'x']],
    ['capitalising', '- alpha\n- éclair\n- 3 bars', { capitalise: true },
      '3 new Sortils found as a list.', ['Alpha', 'Éclair', '3 bars']],
  ];
  const ctx = await openPage(browser);
  const { page } = ctx;
  for (const [what, text, options, note, added] of cases) {
    await ctx.load(userHandoff(DECK));
    assert.equal(await paste(page, text, options), note, what);
    await page.click('#btnImpAdd');
    const rows = await cardRows(page);
    assert.deepEqual(rows.slice(1).map((r) => r.text), added, what);
    assert.ok(rows[1].idLine.startsWith('USER-0001 · new'), what);
    const sortils = added.length === 1 ? ' Sortil' : ' Sortils';
    assert.equal(await status(page), added.length + sortils + ' added to the end of the deck.', what);
    assert.equal(await page.inputValue('#impText'), '', what);
    assert.equal(await page.textContent('#impNote'), 'Nothing to add yet.', what);
    assert.equal(await page.title(), '• Quenmara Deck Builder', what);
  }
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('the import buttons wait for something to add', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(DECK) });
  const { page } = ctx;
  const disabled = () => Promise.all(['#btnImpAdd', '#btnImpReplace'].map((b) => page.isDisabled(b)));
  assert.deepEqual(await disabled(), [true, true]);
  assert.equal(await paste(page, ' \n\t\n'), 'Nothing to add yet.');
  assert.deepEqual(await disabled(), [true, true]);
  assert.equal(await paste(page, 'Remove the obvious layer'), '0 new Sortils found as plain lines, 1 duplicate skipped.');
  assert.deepEqual(await disabled(), [true, true]);
  await page.uncheck('#impDedupe');   // the note follows the options at once
  assert.equal(await page.textContent('#impNote'), '1 new Sortil found as plain lines.');
  assert.deepEqual(await disabled(), [false, false]);

  await page.click('#btnImpExample');
  assert.equal(await page.inputValue('#impFormat'), 'auto');
  assert.equal(await page.inputValue('#impText'), [
    '1. Remove the obvious layer', '2. Listen only to what changes', '3. Reverse the role of foreground and background',
    '4. Introduce a boundary and slowly forget it', '5. Add a different percussion layer'].join('\n'));
  assert.equal(await page.textContent('#impNote'), '5 new Sortils found as a list.');
  await page.click('#btnImpClear');
  assert.equal(await page.inputValue('#impText'), '');
  assert.equal(await page.textContent('#impNote'), 'Nothing to add yet.');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'impText');
  await ctx.close();
});

test('replacing records the old cards as removed and asks first only when there are cards', async () => {
  const deck = {
    description: 'Mine',
    ideas: [{ id: 'QM-000001', text: 'Remove the obvious layer' }, { id: 'USER-0003', text: 'Mine' }],
    removedIds: ['QM-000004'],
  };
  const ctx = await openPage(browser, { handoff: userHandoff(deck) });
  const { page } = ctx;
  await page.click('#btnAdd');   // a card never saved simply goes, and its id may be given again
  await paste(page, '- Remove the obvious layer\n- Fresh\n- fresh');
  ctx.confirmAnswer = false;
  await page.click('#btnImpReplace');
  assert.deepEqual(ctx.dialogs, [{ type: 'confirm', message: 'Replace all 3 cards with the pasted list?' }]);
  assert.equal((await cardRows(page)).length, 3);
  assert.equal(await page.inputValue('#impText'), '- Remove the obvious layer\n- Fresh\n- fresh');

  ctx.confirmAnswer = true;
  await page.click('#btnImpReplace');
  // Once the deck is emptied, duplicates are only looked for within the pasted list.
  assert.deepEqual((await cardRows(page)).map((r) => [r.idLine, r.text]),
    [['USER-0004 · new', 'Remove the obvious layer'], ['USER-0005 · new', 'Fresh']]);
  assert.equal(await status(page), '2 Sortils now make up the deck.');
  assert.deepEqual((await previewDeck(page)).removedIds, ['QM-000001', 'QM-000004', 'USER-0003']);
  assert.equal(await page.textContent('#btnRestore'), 'Restore 2 factory cards');

  // An empty deck is replaced without a question.
  await page.click('#btnNew');
  ctx.dialogs.length = 0;
  await paste(page, 'only');
  await page.click('#btnImpReplace');
  assert.deepEqual(ctx.dialogs, []);
  assert.equal(await status(page), '1 Sortil now make up the deck.');
  assert.deepEqual((await cardRows(page)).map((r) => r.idLine), ['MY-QUENMARA-DECK-0001 · new']);
  await ctx.close();
});
