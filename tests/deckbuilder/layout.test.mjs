// The page's fixed texts, palette and the way it folds up on narrow windows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('every fixed text reads exactly as written, also as rendered', async () => {
  const ctx = await openPage(browser);
  const { page } = ctx;
  // innerText is what the reader sees, so a style that recases a label shows up here.
  const seen = (selector) => page.$eval(selector, (e) => e.innerText.trim());
  await page.click('summary');   // the JSON section opens, so that its button is rendered
  const cases = [
    ['.sigil', '◇ ◉ ◇'],
    ['h1', 'Quenmara Deck Builder'],
    ['.subtitle', 'Edit, extend or forge Sortil decks for Quenmara. Change any card, add new ones, paste whole lists, delete what no longer speaks to you, then save and hand the deck back to the plug-in.'],
    ['#btnOpen', 'Open deck…'],
    ['#btnNew', 'New deck'],
    ['#btnSaveAs', 'Save as…'],
    ['#btnSave', 'Save deck'],
    ['#cardsHead', 'Cards'],
    ['label:has(#deckName) > span', 'Deck name'],
    ['label:has(#search) > span', 'Find'],
    ['#btnAdd', '+ Add card'],
    ['#deckHead', 'Deck'],
    ['.stat:nth-child(1) span', 'Cards'],
    ['.stat:nth-child(2) span', 'Added'],
    ['.stat:nth-child(3) span', 'Edited'],
    ['.stat:nth-child(4) span', 'Removed'],
    ['#status', 'Open a deck, or start adding cards.'],
    ['.permanent', 'Card IDs are permanent. New cards get new IDs; deleted factory cards are remembered so updates never bring them back.'],
    ['#btnCopy', 'Copy JSON'],
    ['#importHead', 'Add from a list'],
    ['label:has(#impFormat) > span', 'Input format'],
    ['label:has(#impText) > span', 'Sortils'],
    ['.hint:has(code)', 'Prefixes such as • - * 1. 1) (1) are stripped. In bulleted or numbered lists, unmarked lines continue the item above.'],
    ['label:has(#impDedupe)', 'Skip Sortils already in the deck or repeated in the list.'],
    ['label:has(#impCap)', 'Capitalise the first letter of each Sortil.'],
    ['#impNote', 'Nothing to add yet.'],
    ['#btnImpAdd', 'Add to deck'],
    ['#btnImpReplace', 'Replace deck'],
    ['#btnImpExample', 'Load example'],
    ['#btnImpClear', 'Clear'],
    ['footer', 'Quenmara deck format v2 · single offline HTML file · Corvanthe Audio'],
  ];
  for (const [selector, text] of cases) assert.equal(await seen(selector), text, selector);
  assert.equal(await page.$eval('.pill', (e) => e.textContent), '● Runs entirely in your browser, offline. Nothing is uploaded.');
  assert.equal(await page.$eval('summary', (e) => e.textContent), 'Show deck JSON');
  assert.equal(await page.$eval('#dropOverlay', (e) => e.textContent), 'Drop a Quenmara .json deck');
  assert.equal(await page.$eval('#btnRestore', (e) => e.textContent), 'Restore factory cards');
  assert.deepEqual(await page.$$eval('#impFormat option', (os) => os.map((o) => [o.value, o.textContent])), [
    ['auto', 'Auto-detect'], ['plain', 'Plain — one Sortil per line'], ['bullets', 'Bullet list'], ['numbered', 'Numbered list'],
  ]);
  assert.deepEqual(await page.$$eval('.hint code', (cs) => cs.map((c) => c.textContent)), ['•', '-', '*', '1.', '1)', '(1)']);

  const attributes = [
    ['#btnOpen', 'title', 'Open a Quenmara .json deck (Ctrl+O)'],
    ['#btnSave', 'title', 'Save (Ctrl+S)'],
    ['#btnAdd', 'title', 'Add a new card at the top (Ctrl+Enter)'],
    ['#btnRestore', 'title', 'Allow deleted factory cards to return'],
    ['#deckName', 'maxlength', '120'],
    ['#search', 'placeholder', 'Search text or ID…'],
    ['#impText', 'placeholder', 'Paste one Sortil per line, or a bulleted / numbered list:\n\n1. Remove the obvious layer\n2. Listen only to what changes'],
    ['#fileInput', 'accept', '.json,application/json'],
    ['html', 'lang', 'en'],
  ];
  for (const [selector, name, value] of attributes) assert.equal(await page.getAttribute(selector, name), value, selector + ' ' + name);
  assert.equal(await page.inputValue('#deckName'), 'My Quenmara Deck');
  assert.deepEqual(await page.$$eval('#impDedupe, #impCap', (cs) => cs.map((c) => c.checked)), [true, false]);
  assert.deepEqual(await page.$$eval('#btnNew, #btnRestore, #btnCopy, #btnImpReplace, #btnImpExample, #btnImpClear',
    (bs) => bs.map((b) => b.className)), ['quiet', 'quiet', 'quiet', 'quiet', 'quiet', 'quiet']);
  assert.deepEqual(await page.$$eval('#btnSave, #btnImpAdd', (bs) => bs.map((b) => b.className)), ['main', 'main']);
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('the palette and fonts are the fixed ones', async () => {
  const ctx = await openPage(browser);
  const { page } = ctx;
  const palette = {
    '--bg': '#070706', '--panel': '#0e0d0b', '--gold': '#c99335', '--gold-hi': '#f0c564', '--gold-dim': '#72501e',
    '--ember': '#fff1c4', '--amber': '#ffb84a', '--text': '#eee4cf', '--muted': '#a89b82', '--faint': '#6f6555',
    '--danger': '#e47b6d', '--line': 'rgba(201,147,53,.34)', '--serif': 'Georgia, "Times New Roman", serif',
    '--sans': 'system-ui, -apple-system, "Segoe UI", sans-serif', '--mono': 'ui-monospace, SFMono-Regular, Consolas, monospace',
  };
  const actual = await page.evaluate((names) => {
    const style = getComputedStyle(document.documentElement);
    return Object.fromEntries(names.map((n) => [n, style.getPropertyValue(n).trim()]));
  }, Object.keys(palette));
  assert.deepEqual(actual, palette);
  assert.equal(await page.$eval('meta[name="color-scheme"]', (m) => m.content), 'dark');
  assert.match(await page.$eval('meta[name="viewport"]', (m) => m.content), /width=device-width/);
  await ctx.close();
});

test('narrow windows fold the columns, the stats and the header lines', async () => {
  const look = (page) => page.evaluate(() => {
    const columns = (sel) => getComputedStyle(document.querySelector(sel)).gridTemplateColumns.split(' ').length;
    return {
      columns: columns('.columns'),
      stats: columns('.stats'),
      pairs: columns('.pair'),
      nameAndFind: columns('.row2'),
      numbers: getComputedStyle(document.querySelector('.num') || document.body).display !== 'none',
      headerLines: getComputedStyle(document.querySelector('.hdr'), '::before').display !== 'none',
    };
  });
  const cases = [
    [{ width: 1280, height: 900 }, { columns: 2, stats: 4, pairs: 2, nameAndFind: 2, numbers: true, headerLines: true }],
    [{ width: 899, height: 900 }, { columns: 1, stats: 4, pairs: 2, nameAndFind: 2, numbers: true, headerLines: true }],
    [{ width: 559, height: 900 }, { columns: 1, stats: 2, pairs: 1, nameAndFind: 1, numbers: false, headerLines: false }],
  ];
  for (const [viewport, expected] of cases) {
    const ctx = await openPage(browser, { viewport });
    await ctx.page.click('#btnAdd');   // a card row, so that its number cell exists
    assert.deepEqual(await look(ctx.page), expected, String(viewport.width));
    await ctx.close();
  }
});
