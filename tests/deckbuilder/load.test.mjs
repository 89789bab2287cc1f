// Starting the page, the plug-in's hand-off, opening files, validation and hostile deck content.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  launchBrowser, openPage, userHandoff, handoffScript, cardRows, stats, status, openFile, previewDeck, until, MAX_NESTING,
} from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const FACTORY_SEEDED = {
  format: 'Quenmara Ideas',
  version: 2,
  description: 'Factory deck of Quenmara. Ids are permanent; new entries get new ids instead of renumbering.',
  ideas: [
    { id: 'QM-000001', text: 'Abolish the obvious hierarchy.' },
    { id: 'QM-000002', text: 'Accelerate the least important part.' },
    { id: 'QM-000010', text: 'Avoid the centre.' },
  ],
};

const GENERAL_STEPS = [
  'Save deck anywhere you like (Downloads is fine).',
  'In Quenmara, right-click EDIT DECK › Import a deck as my default deck… and choose the file. Your previous deck is backed up automatically.',
  'To try a deck in one instance only, right-click RELOAD DECK instead.',
];

async function overview(page) {
  return {
    title: await page.title(),
    source: await page.textContent('#source'),
    steps: await page.$$eval('#howto li', (items) => items.map((li) => li.textContent)),
    status: await status(page),
    name: await page.inputValue('#deckName'),
    stats: await stats(page),
  };
}

test('without a hand-off deck the page starts empty and quiet', async () => {
  const ctx = await openPage(browser);
  const { page } = ctx;
  for (const handoff of [undefined, userHandoff(null)]) {
    await ctx.load(handoff);
    assert.deepEqual(await overview(page), {
      title: 'Quenmara Deck Builder',
      source: 'New deck. Add cards, or open an existing deck.',
      steps: GENERAL_STEPS,
      status: 'Open a deck, or start adding cards.',
      name: 'My Quenmara Deck',
      stats: [0, 0, 0, 0],
    });
    assert.equal(await page.textContent('#cardList'),
      'This deck is empty. Add a card, paste a list on the right, or open an existing deck.');
    assert.equal(await page.getAttribute('#btnSaveAs', 'title'), 'Download a copy');
    assert.equal(await page.textContent('#jsonPreview'), JSON.stringify({
      format: 'Quenmara Ideas', version: 2, description: 'My Quenmara Deck', ideas: [],
    }, null, 2) + '\n');
    assert.deepEqual(ctx.errors, []);
  }
  await ctx.close();
});

test('the editable deck handed over by the plug-in loads as "Your Quenmara deck" and grows USER ids', async () => {
  const handoff = userHandoff(FACTORY_SEEDED, 'C:\\Users\\someone\\AppData\\Roaming\\Corvanthe\\Quenmara');
  const ctx = await openPage(browser, { handoff });
  const { page } = ctx;
  assert.deepEqual(await overview(page), {
    title: 'Quenmara Deck Builder',
    source: 'Your Quenmara deck (the default deck every instance uses), loaded from:' + handoff.path,
    steps: GENERAL_STEPS,
    status: 'Loaded 3 cards from Quenmara v0.4.0. Edits stay here until you save.',
    name: 'My Quenmara Deck',
    stats: [3, 0, 0, 0],
  });
  assert.deepEqual(await cardRows(page), [
    { num: '1', idLine: 'QM-000001', text: 'Abolish the obvious hierarchy.' },
    { num: '2', idLine: 'QM-000002', text: 'Accelerate the least important part.' },
    { num: '3', idLine: 'QM-000010', text: 'Avoid the centre.' },
  ]);

  await page.click('#btnAdd');
  await page.keyboard.press('Control+Enter');
  const rows = await cardRows(page);
  assert.deepEqual(rows.slice(0, 2).map((r) => r.idLine), ['USER-0002 · new', 'USER-0001 · new']);
  assert.equal(await page.title(), '• Quenmara Deck Builder');
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('deck name and id prefix follow the hand-off', async () => {
  const deck = (description, ideas = [{ id: 'A', text: 'a' }], removedIds) =>
    ({ format: 'Quenmara Ideas', version: 2, description, ideas, ...(removedIds ? { removedIds } : {}) });
  const cases = [
    // [hand-off, expected deck name, expected first new id]
    [{ kind: 'custom', path: '/decks/Live Set.json', deck: deck('') }, 'Live Set', 'LIVE-SET-0001'],
    [{ kind: 'custom', path: '/decks/x.JSON', deck: deck('Night Drive. Custom deck generated with Quenmara Deck Builder.') },
      'Night Drive', 'NIGHT-DRIVE-0001'],
    [{ kind: 'custom', path: '/d/x.json', deck: deck('Ünïcødé  Déck') }, 'Ünïcødé  Déck', 'UNIC-DE-DECK-0001'],
    [{ kind: 'custom', path: 'C:\\decks\\Long.json', deck: deck('x'.repeat(121)) }, 'Long', 'LONG-0001'],
    [{ kind: 'user', path: '/q/QuenmaraIdeas.json', deck: deck('Mine', [{ id: 'USER-0007', text: 'a' }], ['USER-0041']) },
      'Mine', 'USER-0042'],
    [{ kind: 'user', path: '/q/QuenmaraIdeas.json', deck: deck('Mine', [{ id: 'USER-9999', text: 'a' }]) },
      'Mine', 'USER-10000'],
    [{ kind: 'whatever', path: '/q/QuenmaraIdeas.json', deck: deck('Mine', [{ id: 'USER-0001', text: 'a' }], ['USER-0002']) },
      'Mine', 'USER-0003'],
  ];
  const ctx = await openPage(browser);
  const { page } = ctx;
  for (const [handoff, name, firstId] of cases) {
    await ctx.load({ pluginVersion: '0.4.0', ...handoff });
    assert.equal(await page.inputValue('#deckName'), name, handoff.path);
    await page.click('#btnAdd');
    assert.equal((await cardRows(page))[0].idLine, firstId + ' · new', handoff.path);
  }
  await ctx.close();
});

test('a custom deck tells how to save it in place', async () => {
  const ctx = await openPage(browser, {
    handoff: { path: '/decks/Live Set.json', defaultPath: '/q/QuenmaraIdeas.json', kind: 'custom', pluginVersion: '', deck: FACTORY_SEEDED },
  });
  const o = await overview(ctx.page);
  assert.equal(o.source, 'Custom deck currently loaded in Quenmara, from:/decks/Live Set.json');
  assert.deepEqual(o.steps, [
    'Save deck and choose the same file shown above to update it in place; Quenmara reloads it within a second.',
    'Or save a copy and load it in Quenmara with right-click RELOAD DECK.',
  ]);
  assert.equal(o.status, 'Loaded 3 cards from Quenmara. Edits stay here until you save.');
  await ctx.close();
});

test('a hand-off deck that fails validation is reported and the page stays empty', async () => {
  const cases = [
    [[], 'The JSON root must be an object.'],
    ['text', 'The JSON root must be an object.'],
    [{ format: 'Quenmara Ideas' }, 'The deck must contain an "ideas" array.'],
    [{ ideas: 'none' }, 'The deck must contain an "ideas" array.'],
    [{ ideas: [{ id: 'A', text: 'x' }, 5] }, 'Card 2 must be an object.'],
    [{ ideas: [{ id: 'A', text: 'x' }, ['B', 'y']] }, 'Card 2 must be an object.'],
    [{ ideas: [{ id: 'A', text: 'x' }, { id: 'B', text: 'y' }, { text: 'z' }] }, 'Card 3 has no "id".'],
    [{ ideas: [{ id: '   ', text: 'x' }] }, 'Card 1 has no "id".'],
    [{ ideas: [{ id: ' A ', text: '  ' }] }, 'Card "A" has no text.'],
    [{ ideas: [{ id: 'A', text: null }] }, 'Card "A" has no text.'],
    [{ ideas: [{ id: ' A ', text: 'x' }, { id: 'A', text: 'y' }] }, 'The id "A" is used more than once.'],
  ];
  const ctx = await openPage(browser);
  const { page } = ctx;
  for (const [deck, message] of cases) {
    await ctx.load(userHandoff(deck));
    assert.equal(await status(page), 'Quenmara handed over a deck that could not be read: ' + message);
    assert.equal(await page.getAttribute('#status', 'class'), 'status error');
    assert.equal(await page.textContent('#source'), 'New deck. Add cards, or open an existing deck.');
    assert.deepEqual(await stats(page), [0, 0, 0, 0]);
    assert.deepEqual(ctx.errors, []);
  }
  await ctx.close();
});

test('a number id is read as text', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff({ ideas: [{ id: 7, text: ' seven ' }] }) });
  assert.deepEqual(await cardRows(ctx.page), [{ num: '1', idLine: '7', text: 'seven' }]);
  await ctx.close();
});

test('ids are read the way the plug-in reads them: strings trimmed, whole numbers as digits, nothing else', async () => {
  // Raw JSON text, so that spellings such as 7.0 and 1e3 reach the page as written.
  const cases = [
    // [id as JSON text, id read, or null when the card has no id]
    ['" A-1 "', 'A-1'],
    ['"7"', '7'],
    ['"\\t"', null],
    ['7', '7'],
    ['7.0', '7'],
    ['-3', '-3'],
    ['1e3', '1000'],
    ['-2.5E1', '-25'],
    ['0', '0'],
    ['-0', '0'],
    ['9007199254740992', '9007199254740992'],
    ['-9007199254740992', '-9007199254740992'],
    ['9007199254740994', null],
    ['1e300', null],
    ['7.5', null],
    ['-0.1', null],
    ['true', null],
    ['false', null],
    ['null', null],
    ['{}', null],
    ['{"id":"X"}', null],
    ['[]', null],
    ['["X"]', null],
  ];
  const ctx = await openPage(browser);
  const { page } = ctx;
  for (const [json, id] of cases) {
    await openFile(page, 'ids.json', '{"ideas":[{"id":"first","text":"a"},{"id":' + json + ',"text":"b"}]}');
    if (id === null) {
      assert.equal(await status(page), 'Card 2 has no "id".', json);
    } else {
      assert.equal(await status(page), 'Opened ids.json: 2 cards.', json);
      assert.deepEqual((await cardRows(page)).map((r) => r.idLine), ['first', id], json);
    }
  }
  // A card without "id" at all, and ids that meet only once read.
  const refused = [
    ['{"ideas":[{"text":"a"}]}', 'Card 1 has no "id".'],
    ['{"ideas":[{"id":7,"text":"a"},{"id":" 7","text":"b"}]}', 'The id "7" is used more than once.'],
    ['{"ideas":[{"id":"1000","text":"a"},{"id":1e3,"text":"b"}]}', 'The id "1000" is used more than once.'],
    ['{"ideas":[{"id":-0,"text":"a"},{"id":0.0,"text":"b"}]}', 'The id "0" is used more than once.'],
  ];
  for (const [json, message] of refused) {
    await openFile(page, 'ids.json', json);
    assert.equal(await status(page), message, json);
  }
  // Removed ids follow the same reading; entries that read as no id stay as the empty id.
  await openFile(page, 'removed.json',
    '{"ideas":[{"id":"A","text":"a"}],"removedIds":[7, 7.0, " QM-000001 ", true, null, {"a":1}, [2], 1.5, "B"]}');
  assert.deepEqual((await previewDeck(page)).removedIds, ['', '7', 'B', 'QM-000001']);
  assert.equal(await page.textContent('#btnRestore'), 'Restore 1 factory card');
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('a "__proto__" key in the hand-off script is no part of the deck', async () => {
  // The plug-in writes the deck as JSON inside a script, where this key sets the prototype;
  // the plug-in itself reads it as an ordinary key, so neither ideas nor ids come from it.
  const cases = [
    ['{"__proto__":{"ideas":[{"id":"P","text":"p"}]},"description":"D"}', 'The deck must contain an "ideas" array.'],
    ['{"ideas":[{"__proto__":{"id":"P","text":"p"},"text":"own"}]}', 'Card 1 has no "id".'],
    ['{"ideas":[{"__proto__":{"id":"P","text":"p"},"id":"A"}]}', 'Card "A" has no text.'],
  ];
  const ctx = await openPage(browser);
  const { page } = ctx;
  for (const [deck, message] of cases) {
    await ctx.load(handoffScript({ path: '/q/QuenmaraIdeas.json', kind: 'user', pluginVersion: '1' })
      .replace('"pluginVersion":"1"', '"pluginVersion":"1","deck":' + deck));
    assert.equal(await status(page), 'Quenmara handed over a deck that could not be read: ' + message, deck);
    assert.deepEqual(await stats(page), [0, 0, 0, 0], deck);
  }
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('a deck nested deeper than the plug-in reads is refused, and the edits on show stay', async () => {
  const deep = (n) => '['.repeat(n) + ']'.repeat(n);
  const card = '{"id":"X","text":"x"}';
  // The root object is the first level; "ideas" and a card are the second and third.
  const refused = [
    '{"ideas":[' + card + '],"custom":' + deep(MAX_NESTING) + '}',
    '{"ideas":[' + card + ',{"id":"Y","text":' + deep(MAX_NESTING - 2) + '}]}',
    '{"ideas":[' + card + '],"description":' + deep(20000) + '}',
    // Neither JSON nor shallow: the depth is what the plug-in reports first, too.
    '{"ideas":[' + card + '],"custom":' + '['.repeat(20000),
  ];
  const ctx = await openPage(browser, { handoff: userHandoff(FACTORY_SEEDED) });
  const { page } = ctx;
  await page.fill('#cardList textarea >> nth=0', 'Unsaved');
  await until(page, () => document.querySelector('#cardList .idline').textContent === 'QM-000001 · edited');
  for (const text of refused) {
    await openFile(page, 'deep.json', text);
    assert.equal(await status(page), 'The deck is nested too deeply.', text.slice(0, 80));
    assert.deepEqual((await cardRows(page)).map((r) => r.idLine + ' ' + r.text),
      ['QM-000001 · edited Unsaved', 'QM-000002 Accelerate the least important part.', 'QM-000010 Avoid the centre.']);
    assert.equal(await page.title(), '• Quenmara Deck Builder');
  }

  // At the limit a deck loads as usual, and brackets inside strings are no nesting at all.
  const accepted = [
    ['{"ideas":[' + card + '],"custom":' + deep(MAX_NESTING - 1) + '}', ['X x']],
    ['{"ideas":[{"id":"X","text":' + deep(MAX_NESTING - 3) + '}]}', ['X ' + deep(MAX_NESTING - 3)]],
    ['{"ideas":[{"id":"X","text":"' + '['.repeat(20000) + '"}]}', ['X ' + '['.repeat(20000)]],
  ];
  for (const [text, rows] of accepted) {
    await openFile(page, 'fine.json', text);
    assert.equal(await status(page), 'Opened fine.json: 1 cards.', text.slice(0, 80));
    assert.deepEqual((await cardRows(page)).map((r) => r.idLine + ' ' + r.text), rows);
  }
  await page.click('#btnAdd');
  assert.equal((await previewDeck(page)).ideas.length, 1);

  // A hand-off is held to the same depth.
  const arrays = (levels) => (levels === 1 ? [] : [arrays(levels - 1)]);
  await ctx.load(userHandoff({ ideas: [{ id: 'X', text: 'x' }], custom: arrays(MAX_NESTING) }));
  assert.equal(await status(page), 'Quenmara handed over a deck that could not be read: The deck is nested too deeply.');
  await ctx.load(userHandoff({ ideas: [{ id: 'X', text: 'x' }], custom: arrays(MAX_NESTING - 1) }));
  assert.equal(await status(page), 'Loaded 1 cards from Quenmara v0.4.0. Edits stay here until you save.');
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('opening a file asks before discarding edits and keeps the deck when the file is bad', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(FACTORY_SEEDED) });
  const { page } = ctx;
  const open = async (name, text) => {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#btnOpen')]);
    await chooser.setFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
  };

  await page.fill('#cardList textarea >> nth=0', 'Changed');
  ctx.confirmAnswer = false;
  await page.click('#btnOpen');
  assert.deepEqual(ctx.dialogs.pop(), { type: 'confirm', message: 'Discard unsaved changes to this deck?' });

  ctx.confirmAnswer = true;
  await open('broken.json', '{ "ideas": [ ');
  await page.waitForSelector('#status.error');
  assert.match(await status(page), /^That file is not valid JSON: \S/);
  await open('dupes.json', '{"ideas":[{"id":"A","text":"a"},{"id":"A","text":"b"}]}');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('more than once'));
  assert.equal(await status(page), 'The id "A" is used more than once.');
  assert.equal((await cardRows(page))[0].text, 'Changed');
  assert.equal(await page.title(), '• Quenmara Deck Builder');

  await open('Good Deck.json', JSON.stringify({ description: '', ideas: [{ id: 'G-1', text: 'g' }, { id: 'G-2', text: 'h' }], factoryUpdates: false }));
  await page.waitForSelector('#status.ok');
  assert.deepEqual(await overview(page), {
    title: 'Quenmara Deck Builder',
    source: 'Good Deck.json opened from your computer.',
    steps: GENERAL_STEPS,
    status: 'Opened Good Deck.json: 2 cards.',
    name: 'Good Deck',
    stats: [2, 0, 0, 0],
  });
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('markup in a deck is shown as text and never runs', async () => {
  const evil = '<img src=x onerror="window.__pwned=1;alert(1)">';
  const handoff = {
    path: '/decks/' + evil + '.json',
    defaultPath: '/q/QuenmaraIdeas.json',
    kind: 'custom',
    pluginVersion: '<b>0.4</b>',
    deck: {
      description: evil,
      ideas: [{ id: evil, text: evil }, { id: 'B', text: '</textarea><script>window.__pwned=2</script>' }],
      removedIds: [evil],
    },
  };
  const ctx = await openPage(browser, { handoff });
  const { page } = ctx;
  assert.equal(await page.inputValue('#deckName'), evil);
  assert.equal(await page.textContent('#source .path'), handoff.path);
  assert.equal(await status(page), 'Loaded 2 cards from Quenmara v<b>0.4</b>. Edits stay here until you save.');
  assert.deepEqual((await cardRows(page)).map((r) => [r.idLine, r.text]),
    [[evil, evil], ['B', '</textarea><script>window.__pwned=2</script>']]);
  await page.click('#cardList .del >> nth=0');   // its text also goes into the Undo notice
  assert.equal(await page.textContent('#toastText'), 'Deleted “' + evil.slice(0, 41) + '…”');

  // A file whose name is markup, opened from disk.
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#btnOpen')]);
  await chooser.setFiles({ name: evil + '.json', mimeType: 'application/json', buffer: Buffer.from('{"ideas":[{"id":"x","text":"y"}]}') });
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Opened'));
  const name = await page.$eval('#source b', (b) => b.textContent);

  assert.equal(name, evil + '.json');
  assert.equal(await page.$$eval('img, script:not([src])', (els) => els.length), 1);   // only the page's own script
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(ctx.dialogs.filter((d) => d.type !== 'confirm'), []);
  assert.deepEqual(ctx.errors, []);
  await ctx.close();
});

test('dragging shows the drop overlay; a dropped non-JSON file is refused after asking', async () => {
  const ctx = await openPage(browser, { handoff: userHandoff(FACTORY_SEEDED) });
  const { page } = ctx;
  const dataTransfer = await page.evaluateHandle(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(['just some notes'], 'notes.txt', { type: 'text/plain' }));
    return dt;
  });
  const drag = (type, target = 'body') => page.dispatchEvent(target, type, { dataTransfer });
  const overlay = () => page.isVisible('#dropOverlay');

  await drag('dragenter');
  await drag('dragenter', '#cardList');   // crossing into a child element
  await drag('dragleave');
  assert.equal(await overlay(), true);
  await drag('dragleave', '#cardList');
  await drag('dragleave');                // one leave too many must not leave the count below zero
  assert.equal(await overlay(), false);
  await drag('dragenter');
  assert.equal(await overlay(), true);
  assert.equal(await page.textContent('#dropOverlay'), 'Drop a Quenmara .json deck');

  await page.fill('#cardList textarea >> nth=0', 'Edited before the drop');
  await drag('drop');
  assert.equal(await overlay(), false);
  await page.waitForSelector('#status.error');
  assert.deepEqual(ctx.dialogs, [{ type: 'confirm', message: 'Discard unsaved changes to this deck?' }]);
  assert.match(await status(page), /^That file is not valid JSON: /);
  assert.equal((await cardRows(page))[0].text, 'Edited before the drop');
  assert.equal(await page.title(), '• Quenmara Deck Builder');
  await ctx.close();
});
