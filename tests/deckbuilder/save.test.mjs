// What a saved deck looks like byte for byte, and the ways it leaves the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, userHandoff, cardRows, stats, status, saveByDownload, statusWritten, settled } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const STUDIO = {
  format: 'Old Format',
  factoryUpdates: false,
  version: 1,
  description: 'Studio deck',
  ideas: [
    { id: 'QM-000002', text: 'Two  spaces\tand tab' },
    { id: 'QM-000001', text: ' Keep\nline break ' },
    { id: 'QM-000003', text: 'Nbsp\u00a0here' },
    { id: 'X-1', text: 'gone' },
    { id: 'X-2', text: 'emptied' },
    { id: 'X-3', text: 'card keys beyond id and text are not kept', tags: ['a'] },
  ],
  removedIds: ['QM-000009', 'B-2', 'a-1'],
  custom: { nested: [1, 2] },
};

const STUDIO_SAVED = String.raw`{
  "format": "Quenmara Ideas",
  "version": 2,
  "factoryUpdates": false,
  "custom": {
    "nested": [
      1,
      2
    ]
  },
  "description": "Studio deck",
  "ideas": [
    {
      "id": "USER-0001",
      "text": "new card"
    },
    {
      "id": "QM-000002",
      "text": "Two spaces and tab"
    },
    {
      "id": "QM-000001",
      "text": "Keep\nline break"
    },
    {
      "id": "QM-000003",
      "text": "Nbsp here"
    },
    {
      "id": "X-3",
      "text": "card keys beyond id and text are not kept"
    }
  ],
  "removedIds": [
    "B-2",
    "QM-000009",
    "X-1",
    "a-1"
  ]
}
`;

test('saving without pickers downloads the deck exactly as built', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(STUDIO) });
  const { page } = ctx;
  await page.click('[aria-label="Delete X-1"]');
  await page.fill('[aria-label="Sortil X-2"]', ' \t ');
  await page.click('#btnAdd');
  await page.fill('[aria-label="Sortil USER-0001"]', '  new \t card  ');

  const saved = await saveByDownload(page);
  assert.equal(saved.name, 'QuenmaraIdeas.json');
  assert.equal(saved.text, STUDIO_SAVED);
  assert.equal(await page.textContent('#jsonPreview'), STUDIO_SAVED);
  assert.equal(await status(page),
    'Saved 5 cards to QuenmaraIdeas.json (Downloads). In Quenmara: right-click EDIT DECK › “Import a deck as my default deck…”.');
  assert.equal(await page.textContent('#toastText'), 'Deck saved');
  assert.equal(await page.title(), 'Quenmara Deck Builder');
  // The saved state is the new reference for the markers and counts.
  assert.deepEqual(await stats(page), [6, 0, 0, 0]);
  assert.deepEqual((await cardRows(page)).map((r) => r.idLine), ['USER-0001', 'QM-000002', 'QM-000001', 'QM-000003', 'X-2', 'X-3']);

  // Ctrl+S saves too.
  await page.click('#btnAdd');
  assert.equal((await cardRows(page))[0].idLine, 'USER-0002 · new');
  await page.keyboard.type('Second');
  const [again] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Control+s')]);
  assert.equal(again.suggestedFilename(), 'QuenmaraIdeas.json');
  await ctx.close();
});

test('decks opened from disk are saved under a name made from the deck name', async () => {
  const cases = [
    ['Épique — Deck!', 'epique-deck.json'],
    ['  ', 'deck-file.json'],                  // falls back to the file name, then the slug of it
    ['«»', 'quenmara-deck.json'],
    ['A'.repeat(60), 'a'.repeat(50) + '.json'],
  ];
  const ctx = await openPage(browser);
  const { page } = ctx;
  for (const [description, fileName] of cases) {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#btnOpen')]);
    const opened = await statusWritten(page);   // the last deck's "Opened ..." is on show until then
    await chooser.setFiles({
      name: 'Deck File.json',
      mimeType: 'application/json',
      buffer: Buffer.from(JSON.stringify({ description, ideas: [{ id: 'a', text: 'b' }] })),
    });
    await opened();
    assert.equal(await status(page), 'Opened Deck File.json: 1 cards.', description);
    const saved = await saveByDownload(page, '#btnSaveAs');
    assert.equal(saved.name, fileName, description);
  }
  await ctx.close();
});

test('a deck without any non-empty card is not saved', async () => {
  const ctx = await openPage(browser);
  const { page } = ctx;
  let downloads = 0;
  page.on('download', () => downloads++);
  await page.click('#btnSave');
  assert.equal(await status(page), 'Nothing to save. Add at least one card first.');
  await page.click('#btnAdd');
  await page.keyboard.type('   ');
  await page.click('#btnSave');
  assert.equal(await status(page), 'Nothing to save. Add at least one card first.');
  assert.equal(await page.getAttribute('#status', 'class'), 'status error');
  assert.equal(await page.title(), '• Quenmara Deck Builder');
  assert.equal(downloads, 0);
  await ctx.close();
});

// Stand-ins for the File System Access pickers; every call is logged in window.__log.
function fakePickers() {
  window.__log = [];
  window.__next = 'ok';
  window.showOpenFilePicker = async () => {
    window.__log.push(['open']);
    throw new DOMException('The user aborted a request.', 'AbortError');
  };
  window.showSaveFilePicker = async (options) => {
    window.__log.push(['pick', options.suggestedName, JSON.stringify(options.types)]);
    if (window.__next === 'abort') throw new DOMException('The user aborted a request.', 'AbortError');
    if (window.__next === 'fail') throw new DOMException('Disk is full', 'NotAllowedError');
    return {
      name: 'picked.json',
      createWritable: async () => ({
        write: async (text) => window.__log.push(['write', text]),
        close: async () => window.__log.push(['close']),
      }),
    };
  };
}

test('with pickers a deck is written through its handle, and a failed write falls back to a download', async () => {
  const handoff = { path: '/decks/live.json', defaultPath: '/q/QuenmaraIdeas.json', kind: 'custom', pluginVersion: '0.4.0',
    deck: { description: 'Live Set', ideas: [{ id: 'L-1', text: 'One' }] } };
  const ctx = await openPage(browser, { handoff, initScript: fakePickers });
  const { page } = ctx;
  const takeLog = () => page.evaluate(() => window.__log.splice(0));
  const types = JSON.stringify([{ description: 'Quenmara deck', accept: { 'application/json': ['.json'] } }]);
  assert.equal(await page.getAttribute('#btnSaveAs', 'title'), 'Save a copy under a new name');

  await page.click('#btnOpen');   // a cancelled picker changes nothing
  await page.waitForFunction(() => window.__log.length === 1);
  await settled(page);
  assert.deepEqual(await takeLog(), [['open']]);
  assert.equal(await status(page), 'Loaded 1 cards from Quenmara v0.4.0. Edits stay here until you save.');

  await page.click('#btnSave');
  await page.waitForSelector('#toast.show');
  const json = await page.textContent('#jsonPreview');
  assert.deepEqual(await takeLog(), [['pick', 'live-set.json', types], ['write', json], ['close']]);
  assert.equal(await status(page),
    'Saved 1 cards to picked.json. If that is the custom deck Quenmara has loaded, it reloads automatically.');

  // The handle is kept: the next save writes without asking, "Save as…" always asks.
  await page.fill('[aria-label="Sortil L-1"]', 'One more');
  await page.click('#btnSave');
  await page.waitForFunction(() => window.__log.length === 2);
  assert.deepEqual((await takeLog()).map((e) => e[0]), ['write', 'close']);
  await page.keyboard.press('Control+Shift+S');
  await page.waitForFunction(() => window.__log.length === 3);
  assert.deepEqual((await takeLog()).map((e) => e[0]), ['pick', 'write', 'close']);

  await page.fill('[aria-label="Sortil L-1"]', 'Changed');
  await page.evaluate(() => { window.__next = 'abort'; });
  await page.click('#btnSaveAs');
  await page.waitForFunction(() => window.__log.length === 1);
  await settled(page);
  assert.deepEqual((await takeLog()).map((e) => e[0]), ['pick']);
  assert.equal(await page.title(), '• Quenmara Deck Builder');

  await page.evaluate(() => { window.__next = 'fail'; });
  const saved = await saveByDownload(page, '#btnSaveAs');
  assert.equal(saved.name, 'live-set.json');
  assert.equal(JSON.parse(saved.text).ideas[0].text, 'Changed');
  // The failure stays on show after the download has gone through.
  assert.equal(await status(page), 'Could not save there (Disk is full). Downloading instead.');
  assert.equal(await page.title(), 'Quenmara Deck Builder');
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

// Pickers whose dialog and write stay open until the test lets them go: window.__release()
// finishes the oldest pending step ('abort' cancels a dialog). Like Chromium, only one save
// dialog may be open at a time.
function gatedPickers() {
  window.__log = [];
  const waiting = [];
  window.__waiting = () => waiting.length;
  window.__release = (how) => waiting.shift()(how);
  const gate = () => new Promise((resolve) => waiting.push(resolve));
  let dialogOpen = false;
  window.showOpenFilePicker = async () => { throw new DOMException('The user aborted a request.', 'AbortError'); };
  window.showSaveFilePicker = async () => {
    if (dialogOpen) throw new DOMException('File picker already active.', 'NotAllowedError');
    dialogOpen = true;
    window.__log.push('pick');
    const how = await gate();
    dialogOpen = false;
    if (how === 'abort') throw new DOMException('The user aborted a request.', 'AbortError');
    return {
      name: 'picked.json',
      createWritable: async () => ({
        write: async (text) => { window.__log.push('write'); window.__written = text; await gate(); },
        close: async () => { window.__log.push('close'); },
      }),
    };
  };
}

async function gated(page) {
  return {
    log: () => page.evaluate(() => window.__log.join(' ')),
    written: async () => JSON.parse(await page.evaluate(() => window.__written)),
    // Waits for the page to stand at a pending step, lets the oldest one go on and waits
    // until the page stands at the next one.
    release: async (how, waitFor) => {
      await page.waitForFunction(() => window.__waiting() > 0);
      await page.evaluate((h) => window.__release(h), how);
      await page.waitForFunction((w) => window.__log.join(' ') === w, waitFor);
    },
  };
}

const LIVE = { path: '/decks/live.json', defaultPath: '/q/QuenmaraIdeas.json', kind: 'custom', pluginVersion: '0.4.0',
  deck: { description: 'Live Set', ideas: [{ id: 'L-1', text: 'One' }, { id: 'L-2', text: 'Two' }] } };

test('what changes while a save is being written stays unsaved', async () => {
  const ctx = await openPage(browser, { handoff: LIVE, initScript: gatedPickers });
  const { page } = ctx;
  const fs = await gated(page);

  await page.fill('[aria-label="Sortil L-2"]', 'Two, edited');
  let saved = await statusWritten(page);
  await page.click('#btnSave');
  await fs.release('ok', 'pick write');
  // The deck on its way out was built at the click; these edits come after it.
  await page.fill('[aria-label="Sortil L-1"]', 'One, edited later');
  await page.click('#btnAdd');
  await page.keyboard.type('Three');
  await fs.release('ok', 'pick write close');
  await saved();
  assert.deepEqual((await fs.written()).ideas.map((c) => c.text), ['One', 'Two, edited']);
  assert.equal(await status(page),
    'Saved 2 cards to picked.json. If that is the custom deck Quenmara has loaded, it reloads automatically.');
  assert.equal(await page.title(), '• Quenmara Deck Builder');
  assert.deepEqual((await cardRows(page)).map((r) => r.idLine), ['LIVE-SET-0001 · new', 'L-1 · edited', 'L-2']);
  assert.deepEqual(await stats(page), [3, 1, 1, 0]);

  // The next save writes the rest to the same file, and then nothing is left unsaved.
  await page.click('#btnSave');
  await fs.release('ok', 'pick write close write close');
  await page.waitForFunction(() => document.title === 'Quenmara Deck Builder');
  assert.deepEqual((await fs.written()).ideas.map((c) => c.text), ['Three', 'One, edited later', 'Two, edited']);
  assert.deepEqual((await cardRows(page)).map((r) => r.idLine), ['LIVE-SET-0001', 'L-1', 'L-2']);

  // A changed deck name is part of what is saved too.
  saved = await statusWritten(page);
  await page.click('#btnSave');
  await page.waitForFunction(() => window.__log.length === 6);
  await page.fill('#deckName', 'Renamed');
  await fs.release('ok', 'pick write close write close write close');
  await saved();
  assert.match(await status(page), /^Saved 3 cards to picked\.json\./);
  assert.equal(await page.title(), '• Quenmara Deck Builder');
  assert.equal((await fs.written()).description, 'Live Set');
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('a save that ends after another deck was opened leaves that deck alone', async () => {
  const ctx = await openPage(browser, { handoff: LIVE, initScript: gatedPickers });
  const { page } = ctx;
  const fs = await gated(page);
  await page.fill('[aria-label="Sortil L-1"]', 'One, edited');
  await page.click('#btnSave');
  await fs.release('ok', 'pick write');
  const dataTransfer = await page.evaluateHandle(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(['{"description":"Other","ideas":[{"id":"O-1","text":"Other card"}]}'], 'other.json'));
    return dt;
  });
  await page.dispatchEvent('body', 'drop', { dataTransfer });
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Opened other.json: 1 cards.');
  await fs.release('ok', 'pick write close');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Saved 2 cards to picked.json.'));
  assert.deepEqual((await fs.written()).ideas.map((c) => c.text), ['One, edited', 'Two']);
  // The opened deck keeps its own clean state and markers, and is not tied to the file just written.
  assert.equal(await page.title(), 'Quenmara Deck Builder');
  assert.deepEqual(await cardRows(page), [{ num: '1', idLine: 'O-1', text: 'Other card' }]);
  await page.click('#btnSave');
  await page.waitForFunction(() => window.__log.length === 4);
  assert.equal(await fs.log(), 'pick write close pick');
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('a save asked for while another is under way starts nothing', async () => {
  const ctx = await openPage(browser, { handoff: LIVE, initScript: gatedPickers });
  const { page } = ctx;
  const fs = await gated(page);
  let downloads = 0;
  page.on('download', () => downloads++);
  const loaded = 'Loaded 2 cards from Quenmara v0.4.0. Edits stay here until you save.';
  const askAgain = async () => {
    await page.click('#btnSave');
    await page.keyboard.press('Control+s');
    await page.click('#btnSaveAs');
    await page.keyboard.press('Control+Shift+S');
  };

  await page.click('#btnSave');        // its dialog stays open
  await askAgain();
  await settled(page);
  assert.equal(await fs.log(), 'pick');
  assert.equal(await status(page), loaded);
  await fs.release('ok', 'pick write');
  await askAgain();                   // now its write is under way
  await settled(page);
  assert.equal(await fs.log(), 'pick write');
  await fs.release('ok', 'pick write close');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Saved'));

  // Once it is over, saving works as before, also after a cancelled dialog.
  await page.click('#btnSaveAs');
  await fs.release('abort', 'pick write close pick');
  await page.click('#btnSaveAs');
  await fs.release('ok', 'pick write close pick pick write');
  await fs.release('ok', 'pick write close pick pick write close');
  assert.equal(downloads, 0);
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('U+0000 never reaches a saved deck, since the plug-in could not read it', async () => {
  const deck = { description: 'Null\u0000 Deck', ideas: [{ id: 'A', text: 'a\u0000b' }, { id: 'B', text: '\u0000' }] };
  const ctx = await openPage(browser, { handoff: userHandoff(deck) });
  const { page } = ctx;
  await page.evaluate(() => {
    const area = document.getElementById('impText');
    area.value = '- one\u0000 two\n- \u0000\n- three';
    area.dispatchEvent(new Event('input'));
  });
  assert.equal(await page.textContent('#impNote'), '2 new Sortils found as a list.');
  await page.click('#btnImpAdd');
  assert.equal(await page.textContent('#cardsNote'), '1 empty card will be left out');
  const saved = await saveByDownload(page);
  assert.doesNotMatch(saved.text, /\\u0000/);
  assert.deepEqual(JSON.parse(saved.text).ideas.map((c) => c.text), ['ab', 'one two', 'three']);
  assert.equal(JSON.parse(saved.text).description, 'Null Deck');
  await ctx.close();
});

test('Copy JSON puts the deck on the clipboard, or says how to copy it by hand', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(STUDIO) });
  const { page } = ctx;
  const clipboard = (refuse) => page.evaluate((no) => {
    window.__clip = null;
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: async (text) => { if (no) throw new DOMException('Denied', 'NotAllowedError'); window.__clip = text; } },
    });
  }, refuse);
  await page.click('summary');
  await clipboard(false);
  await page.click('#btnCopy');
  await page.waitForSelector('#toast.show');
  assert.equal(await page.textContent('#toastText'), 'Deck JSON copied');
  assert.equal(await page.evaluate(() => window.__clip), await page.textContent('#jsonPreview'));
  await clipboard(true);
  await page.click('#btnCopy');
  await page.waitForSelector('#status.error');
  assert.equal(await status(page), 'Clipboard access was blocked. Select the JSON above and copy it manually.');
  await ctx.close();
});

test('number-like top-level keys stay between version and description, and every removed id is kept as text', async () => {
  const deck = { 2024: 'year', zeta: 1, format: 'x', description: 'D', ideas: [{ id: 'A', text: 'a' }], removedIds: ['B', '', 7] };
  const ctx = await openPage(browser, { handoff: userHandoff(deck) });
  const saved = await saveByDownload(ctx.page);
  assert.equal(saved.text, String.raw`{
  "format": "Quenmara Ideas",
  "version": 2,
  "2024": "year",
  "zeta": 1,
  "description": "D",
  "ideas": [
    {
      "id": "A",
      "text": "a"
    }
  ],
  "removedIds": [
    "",
    "7",
    "B"
  ]
}
`);
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});
