// Random and hostile input against the real page: pasted lists and deck files. Every run
// draws a new seed unless DECKBUILDER_SEED is set; a failure names the seed that reproduces it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, handoffScript, MAX_NESTING } from './harness.mjs';

const SEED = process.env.DECKBUILDER_SEED !== undefined
  ? Number(process.env.DECKBUILDER_SEED) >>> 0
  : (Math.random() * 2 ** 32) >>> 0;

// mulberry32: small, fast and the same on every machine.
function rng(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    int: (n) => Math.floor(next() * n),
    chance: (p) => next() < p,
    pick: (list) => list[Math.floor(next() * list.length)],
  };
}

async function withSeed(t, stream, body) {
  t.diagnostic(`seed ${SEED}`);
  try {
    await body(rng((SEED ^ Math.imul(stream, 0x9e3779b9)) >>> 0));
  } catch (e) {
    e.message = `${e.message}\n    (seed ${SEED}; rerun with DECKBUILDER_SEED=${SEED})`;
    throw e;
  }
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// ---- Helpers that run inside the page --------------------------------------------------

// Installed before the page's own script at every load: no pickers (as in browsers without
// them), a record of errors and of rejections nobody handled, and the page's own elements
// of the kinds markup could smuggle in, counted once the page is built.
function setUp() {
  delete window.showOpenFilePicker;
  delete window.showSaveFilePicker;
  window.__problems = [];
  window.addEventListener('error', (e) => window.__problems.push('error: ' + e.message));
  window.addEventListener('unhandledrejection', (e) => window.__problems.push('unhandled rejection: ' + e.reason));
  window.__tags = ['script', 'img', 'iframe', 'object', 'embed', 'svg', 'math', 'link', 'a', 'style', 'meta', 'base', 'form'];
  document.addEventListener('DOMContentLoaded', () => {
    window.__baseline = window.__tags.map((tag) => document.getElementsByTagName(tag).length);
  });
}

// Everything on show is built from known elements; anything else is markup that came from a
// deck or a paste.
function problems() {
  const found = window.__problems.splice(0);
  const allowed = {
    cardList: ['DIV.card', 'DIV.num', 'DIV.', 'DIV.idline', 'SPAN.mark', 'SPAN.dup', 'TEXTAREA.', 'TEXTAREA.empty',
      'TEXTAREA.glow', 'TEXTAREA.empty glow', 'BUTTON.del', 'DIV.emptyrow'],
    source: ['B.', 'SPAN.path'],
    howto: ['LI.', 'B.'],
    status: [], toastText: [], impNote: [], filterNote: [], cardsNote: [], jsonPreview: [],
  };
  for (const [id, kinds] of Object.entries(allowed)) {
    for (const e of document.getElementById(id).querySelectorAll('*')) {
      const kind = e.tagName + '.' + e.className;
      if (!kinds.includes(kind)) found.push(`unexpected <${kind}> in #${id}`);
    }
  }
  window.__tags.forEach((tag, i) => {
    const n = document.getElementsByTagName(tag).length;
    if (n !== window.__baseline[i]) found.push(`${n} <${tag}> elements instead of ${window.__baseline[i]}`);
  });
  if (window.__pwned !== undefined) found.push('injected script ran');
  return found;
}

// The cards on show: the id from the text area's label, its text, and whether it is marked new.
function cards() {
  return Array.from(document.querySelectorAll('#cardList .card'), (r) => {
    const id = r.querySelector('textarea').getAttribute('aria-label').slice('Sortil '.length);
    const marks = r.querySelector('.idline').textContent.slice(id.length);
    return { id, text: r.querySelector('textarea').value, isNew: marks.startsWith(' · new') };
  });
}

// Everything a user can see of the deck: the cards with their markers, the counts, the JSON
// that would be saved (name, extra keys, removed ids), the dirty title, source and search.
function snapshot() {
  const text = (id) => document.getElementById(id).textContent;
  return {
    rows: Array.from(document.querySelectorAll('#cardList .card'), (r) => [
      r.querySelector('textarea').getAttribute('aria-label'),
      r.querySelector('.idline').textContent,
      r.querySelector('textarea').value,
    ]),
    stats: ['statCards', 'statAdded', 'statEdited', 'statRemoved', 'cardsNote', 'btnRestore'].map(text),
    restoreHidden: document.getElementById('btnRestore').hidden,
    json: text('jsonPreview'),
    title: document.title,
    name: document.getElementById('deckName').value,
    search: document.getElementById('search').value,
    source: text('source'),
    howto: text('howto'),
  };
}

function view() {
  const h = window.__h;
  return {
    cards: h.cards(), snap: h.snapshot(), json: document.getElementById('jsonPreview').textContent,
    title: document.title, status: document.getElementById('status').textContent,
    statusClass: document.getElementById('status').className,
  };
}

// A small edit, so that a deck about to be refused has unsaved work to keep; it ends with
// "+ Add card", which refreshes the counts and preview at once and so also shows whether
// they still work with the deck just loaded.
function fiddle(k) {
  const rows = document.querySelectorAll('#cardList .card');
  if (k === 0 && rows.length) rows[0].querySelector('.del').click();
  if (k === 1 && rows.length) {
    const area = rows[rows.length - 1].querySelector('textarea');
    area.value += ' edited';
    area.dispatchEvent(new Event('input', { bubbles: true }));
  }
  if (k === 2) {
    const name = document.getElementById('deckName');
    name.value = 'Renamed ' + name.value.length;
    name.dispatchEvent(new Event('input', { bubbles: true }));
  }
  document.getElementById('btnAdd').click();
}

function pasteAndImport(encoded, o) {
  const bytes = Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0));
  const units = new Uint16Array(bytes.buffer);
  let s = '';
  for (let k = 0; k < units.length; k += 8192) s += String.fromCharCode.apply(null, units.subarray(k, k + 8192));
  const h = window.__h;
  const before = { cards: h.cards(), json: document.getElementById('jsonPreview').textContent, snap: h.snapshot() };
  document.getElementById('impFormat').value = o.mode;
  document.getElementById('impDedupe').checked = o.dedupe;
  document.getElementById('impCap').checked = o.capitalise;
  const area = document.getElementById('impText');
  area.value = s;
  area.dispatchEvent(new Event('input', { bubbles: true }));
  const sent = area.value;
  const note = document.getElementById('impNote').textContent;
  const button = document.getElementById(o.replace ? 'btnImpReplace' : 'btnImpAdd');
  const enabled = !button.disabled;
  button.click();
  return {
    sent, before, note, enabled,
    after: { cards: h.cards(), json: document.getElementById('jsonPreview').textContent, snap: h.snapshot() },
    status: document.getElementById('status').textContent,
    left: area.value,
    title: document.title,
    problems: h.problems(),
  };
}

// Chooses a file as the hidden file input would and waits for the page's report; a small
// edit may come before, and one comes after to show that the page still works.
async function chooseFile(encoded, name, editBefore, editAfter) {
  const h = window.__h;
  const found = [];
  if (editBefore >= 0) {
    window.__fiddle(editBefore);
    found.push(...h.problems().map((p) => 'edit before: ' + p));
  }
  const was = window.__view();
  const bytes = Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0));
  const files = new DataTransfer();
  files.items.add(new File([bytes], name, { type: 'application/json' }));
  const status = document.getElementById('status');
  const reported = new Promise((resolve) => {
    const watch = new MutationObserver(() => { watch.disconnect(); resolve(); });
    watch.observe(status, { childList: true, characterData: true, subtree: true, attributes: true });
  });
  const input = document.getElementById('fileInput');
  input.files = files.files;
  input.dispatchEvent(new Event('change'));
  await Promise.race([reported, new Promise((resolve) => setTimeout(resolve, 10000))]);
  const now = window.__view();
  found.push(...h.problems());
  window.__fiddle(editAfter);
  found.push(...h.problems().map((p) => 'edit after: ' + p));
  return { was, now, found };
}

const PAGE_SCRIPT = {
  content: `(${setUp})();\nwindow.__h = { problems: ${problems}, cards: ${cards}, snapshot: ${snapshot} };\n` +
    `window.__view = ${view};\nwindow.__fiddle = ${fiddle};\nwindow.__paste = ${pasteAndImport};\n` +
    `window.__choose = ${chooseFile};\n`,
};

function assertSound(ctx, found, what) {
  assert.deepEqual(found, [], what);
  assert.deepEqual(ctx.errors, [], what);
  assert.deepEqual(ctx.dialogs.filter((d) => d.type === 'alert' || d.type === 'prompt'), [], what);
}

// U+0000 goes too: the plug-in's JSON reader refuses a whole deck for one "\u0000".
const normalizeWhitespace = (s) => s.replace(/\u0000/g, '').replace(/\u00a0/g, ' ').replace(/[ \t]+/g, ' ').trim();

// ---- Pasted lists ---------------------------------------------------------------------

const BULLETS = ['•', '●', '◦', '▪', '▫', '◆', '◇', '‣', '⁃', '·', '*', '+', '-', '–', '—'];
const NUMBERS = ['1.', '2)', '(3)', '4]', '5:', '6-', '7 –', '8—', '(9', '10)', '123456.', '1234567.', '0.', '007)', '1.5', '٣.'];
const HOSTILE = [
  '<img src=x onerror="window.__pwned=1">', '<script>window.__pwned=2</script>', '</textarea><b>bold</b>',
  '<svg onload="window.__pwned=3">', '&lt;b&gt;', '&amp;', '"quoted"', "it's", '\\', '${x}', '{{x}}', 'javascript:alert(1)',
  '\u202e reversed', '\u200b', '\ufeff', '\u2028', '\u2029', '\u0085', '\u3000', '\u00a0', '\t', '\v', '\f',
  '\u0000', '\u0001', '\u001f', '\u007f', '\ud800', '\udfff', '\udbff\udfff', '😀', 'e\u0301', 'ﬁ', 'ß', 'İ', 'ǅ',
  'QM-000001', 'USER-0001', 'USER-9999', '__proto__', 'constructor',
];
const WORDS = ['listen', 'Remove', 'the', 'obvious', 'LAYER', 'reverse', 'tape', 'échos', 'Ωmega', 'x', '42'];

function randomLine(r) {
  const parts = [];
  if (r.chance(0.35)) parts.push(r.pick(['', ' ', '\t', '\u00a0', '  ']) + r.pick(r.chance(0.5) ? BULLETS : NUMBERS) +
    r.pick([' ', '', '\t', '\u00a0', '  ']));
  for (let i = r.int(7); i > 0; i--) {
    parts.push(r.chance(0.2) ? r.pick(HOSTILE) : r.pick(WORDS));
    parts.push(r.pick([' ', ' ', ' ', '  ', '\t', '\u00a0', '']));
  }
  return parts.join('');
}

function randomList(r) {
  const count = r.chance(0.03) ? 500 + r.int(2500) : r.int(12);
  const lines = [];
  for (let i = 0; i < count; i++) lines.push(r.chance(0.12) ? r.pick(['', ' ', '\t', '\u00a0']) : randomLine(r));
  if (r.chance(0.05)) lines.splice(r.int(lines.length + 1), 0, randomLine(r) + ' long'.repeat(4000 + r.int(16000)));
  let text = '';
  for (const line of lines) text += line + r.pick(['\n', '\n', '\r\n', '\r', '\n\n']);
  return r.chance(0.5) ? text : text.trimEnd();
}

// UTF-16 units travel as base64, so that lone surrogates reach the page unchanged.
function utf16(s) {
  const units = new Uint16Array(s.length);
  for (let i = 0; i < s.length; i++) units[i] = s.charCodeAt(i);
  return Buffer.from(units.buffer).toString('base64');
}

test('pasted lists, however hostile, only ever append cards with fresh ids', async (t) => {
  await withSeed(t, 1, async (r) => {
    const deck = {
      description: 'Property',
      ideas: [{ id: 'QM-000001', text: 'Remove the obvious layer' }, { id: 'USER-0002', text: 'listen' },
        { id: ' USER-0007 ', text: '<b>kept</b>' }],
      removedIds: ['USER-0004', 'QM-000009', 'USER-0010'],
    };
    const ctx = await openPage(browser, {
      initScript: PAGE_SCRIPT,
      handoff: { path: '/q/QuenmaraIdeas.json', defaultPath: '/q/QuenmaraIdeas.json', kind: 'user', pluginVersion: '1', deck },
    });
    const { page } = ctx;
    for (let i = 0; i < 60; i++) {
      const text = randomList(r);
      const options = {
        mode: r.pick(['auto', 'auto', 'plain', 'bullets', 'numbered']),
        dedupe: r.chance(0.7),
        capitalise: r.chance(0.3),
        replace: r.chance(0.15),
      };
      ctx.confirmAnswer = r.chance(0.8);
      const what = `list ${i}: ${JSON.stringify(options)} ${JSON.stringify(text.slice(0, 300))}`;
      const result = await page.evaluate(([encoded, o]) => window.__paste(encoded, o), [utf16(text), options]);
      assertSound(ctx, result.problems, what);
      // A text area keeps every character but turns CR LF and CR into LF.
      const pasted = text.replace(/\r\n?/g, '\n');
      assert.equal(result.sent, pasted, what);

      const m = /^(\d+) new Sortils? found as (a list|plain lines)(, (\d+) duplicates? skipped)?\.$/.exec(result.note);
      if (!/\S/.test(text)) assert.equal(result.note, 'Nothing to add yet.', what);
      else assert.ok(m, what + ' note ' + result.note);
      const found = m ? Number(m[1]) : 0;
      assert.equal(result.enabled, found > 0, what);
      const declined = options.replace && ctx.confirmAnswer === false && result.before.cards.length > 0;
      if (found === 0 || declined) {
        assert.deepEqual(result.after.snap, result.before.snap, what);
        assert.equal(result.left, pasted, what);
        continue;
      }

      const kept = options.replace ? [] : result.before.cards;
      const added = result.after.cards.slice(kept.length);
      assert.deepEqual(result.after.cards.slice(0, kept.length), kept, what);
      // The note counts duplicates against the deck as it stands; a replaced deck no longer
      // holds them, so replacing may bring in more.
      if (options.replace) assert.ok(added.length >= found, what);
      else assert.equal(added.length, found, what);
      const n = added.length;
      assert.equal(result.status,
        `${n} ${n === 1 ? 'Sortil' : 'Sortils'} ${options.replace ? 'now make up the deck' : 'added to the end of the deck'}.`, what);
      assert.equal(result.left, '', what);
      assert.equal(result.title, '• Quenmara Deck Builder', what);

      // Fresh ids: unused by any card or removed id before, unique, of the deck's own pattern.
      // A replaced card that was never saved simply goes, so its id may be given again.
      const beforeRemoved = JSON.parse(result.before.json).removedIds || [];
      const stays = options.replace ? result.before.cards.filter((c) => !c.isNew) : result.before.cards;
      const taken = new Set([...stays.map((c) => c.id), ...beforeRemoved]);
      const ids = added.map((c) => c.id);
      assert.equal(new Set(ids).size, ids.length, what);
      for (const c of added) {
        assert.ok(!taken.has(c.id), `${what}: ${c.id} was already taken`);
        assert.match(c.id, /^USER-\d{4,}$/, what);
        assert.ok(c.isNew, what);
      }
      // Replacing records every card that came from the deck as removed.
      if (options.replace) {
        const removed = new Set(JSON.parse(result.after.json).removedIds || []);
        for (const c of result.before.cards) if (!c.isNew) assert.ok(removed.has(c.id), `${what}: ${c.id} not recorded`);
      }

      // Texts: one line each, already normalised, never empty, and saved as they stand.
      const savedTexts = new Map(JSON.parse(result.after.json).ideas.map((c) => [c.id, c.text]));
      for (const c of added) {
        assert.notEqual(c.text, '', what);
        assert.equal(c.text, normalizeWhitespace(c.text), what);
        assert.doesNotMatch(c.text, /[\r\n]/, what);
        assert.equal(savedTexts.get(c.id), c.text, what);
        if (options.capitalise) {
          const first = String.fromCodePoint(c.text.codePointAt(0));
          assert.equal(first.toUpperCase(), first, what);
        }
      }
      if (options.dedupe) {
        const seen = new Set(kept.map((c) => normalizeWhitespace(c.text).toLowerCase()));
        for (const c of added) {
          const key = c.text.toLowerCase();
          assert.ok(!seen.has(key), `${what}: duplicate ${JSON.stringify(c.text)}`);
          seen.add(key);
        }
      }
      if (options.mode === 'plain') {
        // Plain lines are simple enough to say exactly what they give.
        let expected = text.split(/\r\n|\r|\n/).map(normalizeWhitespace).filter((s) => s !== '');
        if (options.capitalise) expected = expected.map((s) => s.replace(/^./su, (c) => c.toUpperCase()));
        if (options.dedupe) {
          const seen = new Set(kept.map((c) => normalizeWhitespace(c.text).toLowerCase()));
          expected = expected.filter((s) => !seen.has(s.toLowerCase()) && seen.add(s.toLowerCase()));
        }
        assert.deepEqual(added.map((c) => c.text), expected, what);
      }

      // Now and then start again from the loaded deck, so that the list stays small.
      const volume = result.after.cards.reduce((sum, c) => sum + c.text.length, 0);
      if (result.after.cards.length > 400 || volume > 100000 || r.chance(0.05)) {
        await page.reload();
        ctx.errors.length = 0;
        ctx.dialogs.length = 0;
      }
    }
    await ctx.close();
  });
});

// ---- Deck files and hand-offs ---------------------------------------------------------

// JSON text is written by hand, so that number spellings, repeated keys and "__proto__" keys
// reach the page exactly as a file could hold them.
const str = (s) => JSON.stringify(s);

function numberText(r, n) {
  if (Object.is(n, -0)) return r.pick(['-0', '-0.0', '-0e5']);
  const plain = String(n);
  if (!Number.isInteger(n) || plain.includes('e')) return plain;
  return r.pick([plain, plain, plain + '.0', plain + 'e0', plain + '.000E+0', Math.abs(n) >= 10 && n % 10 === 0 ? n / 10 + 'e1' : plain]);
}

function randomString(r) {
  let s = r.pick(['', ' ', '\t', '\u00a0', '\u2028']);
  for (let i = r.int(4); i > 0; i--) s += (r.chance(0.3) ? r.pick(HOSTILE) : r.pick(WORDS)) + r.pick([' ', '  ', '\t', '']);
  if (r.chance(0.005)) s += 'x'.repeat(50000);
  return s;
}

const KEYS = ['__proto__', 'constructor', 'toString', 'hasOwnProperty', 'valueOf', 'ideas', 'id', 'text', 'removedIds',
  'description', 'format', 'version', '2024', '0', '', 'factoryUpdates', 'tags', '<b>k</b>', '\u0000', '\ud800'];

function randomValue(r, depth) {
  const k = depth > 3 ? r.int(4) : r.int(7);
  if (k === 0) return str(randomString(r));
  if (k === 1) return numberText(r, r.pick([0, -0, 1, -7, 2.5, 1e21, 9007199254740993, -1e-7]));
  if (k === 2) return r.pick(['true', 'false', 'null']);
  if (k === 3) return str(r.pick(HOSTILE));
  if (k === 4) return '[' + Array.from({ length: r.int(4) }, () => randomValue(r, depth + 1)).join(',') + ']';
  return '{' + Array.from({ length: r.int(4) }, () => str(r.pick(KEYS)) + ':' + randomValue(r, depth + 1)).join(',') + '}';
}

function nested(r, depth) {
  let open = '', close = '';
  for (let i = 0; i < depth; i++) {
    if (r.chance(0.5)) { open += '['; close = ']' + close; } else { open += '{"a":'; close = '}' + close; }
  }
  return open + randomValue(r, 9) + close;
}

function randomId(r, n) {
  const k = r.int(100);
  if (k < 55) return str(r.pick(['', ' ', '\t', '\u00a0']) + 'C-' + n + r.pick(['', ' ', '\u3000']));
  if (k < 70) return numberText(r, r.pick([n, -n, 1000 + n, 9007199254740992, -9007199254740992]));
  if (k < 73) return str(r.pick(HOSTILE) + n);
  if (k < 76) return numberText(r, r.pick([n + 0.5, 9007199254740994, 1e300, -0]));
  if (k < 78) return r.pick(['true', 'false', 'null', '{}', '[]', '["C-1"]', '{"id":"C-1"}', '" "', '""']);
  if (k < 80) return str('C-' + r.int(Math.max(1, n)));                   // may repeat an earlier id
  if (k < 81) return str(' C-' + r.int(Math.max(1, n)) + ' ');             // ... or repeat it once trimmed
  return str('C-' + n);
}

function randomCard(r, n, o) {
  if (r.chance(0.005)) return r.pick(['null', '7', '"card"', '[]', '["C-1","x"]', 'true']);
  const fields = [];
  // Keys a JavaScript object literal would take as the card's prototype.
  const proto = r.chance(o.proto);
  if (proto) fields.push('"__proto__":{"id":"P-' + n + '","text":"from the prototype"}');
  if (!(proto ? r.chance(0.5) : r.chance(0.005))) fields.push('"id":' + randomId(r, n));
  const textKind = r.int(400);
  if (textKind < 2) fields.push('"text":' + r.pick(['null', '" "', '""', '"\\t\\u00a0"']));
  else if (textKind < 4) fields.push('"text":' + r.pick(['7', '7.50', 'true', '{"a":[1]}', '[1,"x"]']));
  else if (textKind === 4 && o.deep) fields.push('"text":' + nested(r, 20000));
  else if (textKind !== 5 && !(proto && r.chance(0.5))) fields.push('"text":' + str(randomString(r) + 'card ' + n));
  if (r.chance(0.05)) fields.push(str(r.pick(KEYS)) + ':' + randomValue(r, 1));
  if (r.chance(0.01)) fields.push('"id":' + randomId(r, n + 1));             // a repeated key: the last one counts
  for (let i = fields.length - 1; i > 0; i--) {
    if (r.chance(0.2)) { const j = r.int(i + 1); [fields[i], fields[j]] = [fields[j], fields[i]]; }
  }
  return '{' + fields.join(',') + '}';
}

function randomDeck(r, o) {
  const k = r.int(100);
  if (k === 0) return r.pick(['[]', '"deck"', '7', 'null', 'true', '[{"ideas":[]}]']);
  if (k === 1 && !o.handoff) {
    return r.pick(['', '{', '{"ideas":[}', '{"ideas":[{"id":"a","text":"b"}]', 'NaN', "{'ideas':[]}", '{"a":01}',
      '{"ideas":[{"id":"a","text":"b"}]} x', '\u0000']);
  }
  const parts = [];
  const count = r.chance(0.02) ? 1000 + r.int(1500) : r.int(14);
  const protoRoot = r.chance(o.proto);
  if (protoRoot) parts.push('"__proto__":{"ideas":[{"id":"P","text":"from the prototype"}],"description":"proto"}');
  if (k < 4) parts.push('"ideas":' + r.pick(['null', '{}', '"x"', '7', '{"0":{"id":"a","text":"b"}}']));
  else if (!(protoRoot && r.chance(0.5))) {
    parts.push('"ideas":[' + Array.from({ length: count }, (_, n) => randomCard(r, n + 1, o)).join(',') + ']');
  }
  if (r.chance(0.5)) parts.push('"description":' + (r.chance(0.8) ? str(randomString(r)) : randomValue(r, 1)));
  if (r.chance(0.5)) {
    parts.push('"removedIds":' + (r.chance(0.9)
      ? '[' + Array.from({ length: r.int(6) }, () => r.chance(0.6) ? randomId(r, r.int(30)) : str('QM-00000' + r.int(10))).join(',') + ']'
      : randomValue(r, 1)));
  }
  for (let i = r.int(4); i > 0; i--) parts.push(str(r.pick(KEYS)) + ':' + randomValue(r, 1));
  if (r.chance(0.05)) parts.push('"deep":' + nested(r, 1 + r.int(60)));
  if (o.deep && r.chance(0.03)) parts.push('"deeper":' + nested(r, 20000 + r.int(20000)));
  if (r.chance(0.02)) parts.push('"ideas":[{"id":"LAST","text":"the last ideas key counts"}]');
  for (let i = parts.length - 1; i > 0; i--) {
    if (r.chance(0.3)) { const j = r.int(i + 1); [parts[i], parts[j]] = [parts[j], parts[i]]; }
  }
  return r.pick(['', ' ', '\n', '\ufeff']) + '{' + parts.join(r.pick([',', ',\n  ', ' , '])) + '}' + r.pick(['', '\n', ' \r\n']);
}

// What a deck must read as, from the reading rules alone. The plug-in sees every key of a
// JSON object as data, so only own keys count; a deck nested deeper than the plug-in reads
// is refused before anything else is looked at.
const own = (o, k) => (Object.prototype.hasOwnProperty.call(o, k) ? o[k] : undefined);
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function readId(v) {
  if (typeof v === 'string') return v.trim();
  if (typeof v === 'number' && Number.isInteger(v) && Math.abs(v) <= 2 ** 53) return String(v);
  return '';
}

function readText(v) {
  if (v === null || v === undefined) return '';
  if (typeof v === 'string') return v;
  return typeof v === 'object' ? JSON.stringify(v) : String(v);
}

const TOO_DEEP = 'The deck is nested too deeply.';

// How deeply a JSON text nests arrays and objects: the strings taken out (an unclosed one up
// to the end), the brackets left counted.
function nestingOf(text) {
  let depth = 0, deepest = 0;
  for (const c of text.replace(/"(?:[^"\\]|\\[\s\S])*"?/g, '')) {
    if (c === '[' || c === '{') deepest = Math.max(deepest, ++depth);
    else if ((c === ']' || c === '}') && depth > 0) depth--;
  }
  return deepest;
}

function expectedReading(root) {
  if (!isObject(root)) return { error: 'The JSON root must be an object.' };
  const ideas = own(root, 'ideas');
  if (!Array.isArray(ideas)) return { error: 'The deck must contain an "ideas" array.' };
  const seen = new Set();
  const cards = [];
  for (const [n, card] of ideas.entries()) {
    if (!isObject(card)) return { error: `Card ${n + 1} must be an object.` };
    const id = readId(own(card, 'id'));
    if (!id) return { error: `Card ${n + 1} has no "id".` };
    const text = readText(own(card, 'text')).trim();
    if (!text) return { error: `Card "${id}" has no text.` };
    if (seen.has(id)) return { error: `The id "${id}" is used more than once.` };
    seen.add(id);
    cards.push({ id, text });
  }
  const removed = Array.isArray(own(root, 'removedIds')) ? own(root, 'removedIds').map(readId) : [];
  const extra = Object.keys(root).filter((k) => k !== 'ideas' && k !== 'removedIds' && k !== 'description');
  return { cards, removed, extra };
}

// Top-level keys of the JSON preview in written order (a plain parse would move "2024" first).
const topKeys = (json) => json.split('\n').map((l) => /^ {2}("(?:[^"\\]|\\.)*"): /.exec(l)).filter(Boolean).map((m) => JSON.parse(m[1]));

function checkAccepted(v, reading, what, { handoff }) {
  assert.deepEqual(v.cards.map((c) => [c.id, c.text]), reading.cards.map((c) => [c.id, c.text]), what);
  assert.equal(v.title, 'Quenmara Deck Builder', what);
  const saved = JSON.parse(v.json);
  const ideas = reading.cards.map((c) => ({ id: c.id, text: normalizeWhitespace(c.text) })).filter((c) => c.text);
  assert.deepEqual(saved.ideas, ideas, what);
  const savedIds = new Set(ideas.map((c) => c.id));
  const removed = [...new Set(reading.removed)].filter((id) => !savedIds.has(id)).sort();
  assert.deepEqual(saved.removedIds || [], removed, what);
  // A JavaScript object literal turns a "__proto__" key into the object's prototype, so the
  // hand-off script cannot carry that key; a file can.
  const extra = reading.extra.filter((k) => k !== 'format' && k !== 'version' && !(handoff && k === '__proto__'));
  const keys = ['format', 'version', ...extra, 'description', 'ideas'];
  if (saved.removedIds) keys.push('removedIds');
  assert.deepEqual(topKeys(v.json), keys, what);
}

test('deck files and hand-offs, however hostile, load whole or leave the page as it was', async (t) => {
  await withSeed(t, 2, async (r) => {
    const start = { path: '/q/QuenmaraIdeas.json', defaultPath: '/q/QuenmaraIdeas.json', kind: 'user', pluginVersion: '1',
      deck: { description: 'Start', factoryUpdates: false, ideas: [{ id: 'QM-000001', text: 'a' }, { id: 'B', text: 'b  b' }],
        removedIds: ['QM-000002'] } };
    const ctx = await openPage(browser, { initScript: PAGE_SCRIPT, handoff: start });
    const { page } = ctx;
    const look = () => page.evaluate(() => ({ ...window.__view(), problems: window.__h.problems() }));
    const fiddle = (k) => page.evaluate((kind) => { window.__fiddle(kind); return window.__h.problems(); }, k);

    for (let i = 0; i < 96; i++) {
      const viaHandoff = i % 6 === 5;
      const text = randomDeck(r, viaHandoff ? { handoff: true, proto: 0.3, deep: false } : { proto: 0.01, deep: true });
      const what = `deck ${i}${viaHandoff ? ' (hand-off)' : ''}: ${text.length > 400 ? text.slice(0, 400) + '…' : text}`;
      let root, parsed = true;
      try { root = JSON.parse(text.replace(/^\ufeff/, '')); } catch { parsed = false; }

      if (viaHandoff && parsed) {
        // The plug-in writes the deck back out as JSON inside a script, so the page reads it
        // with JavaScript's object-literal rules.
        const script = handoffScript({ path: '/d/deck.json', defaultPath: '/q/QuenmaraIdeas.json', kind: 'custom', pluginVersion: '1' })
          .replace('"pluginVersion":"1"', '"pluginVersion":"1","deck":' + JSON.stringify(root));
        await ctx.load(script);
        const v = await look();
        assertSound(ctx, v.problems, what);
        const reading = root === null ? { error: null }
          : nestingOf(JSON.stringify(root)) > MAX_NESTING ? { error: TOO_DEEP } : expectedReading(root);
        if (root === null) {
          assert.equal(v.status, 'Open a deck, or start adding cards.', what);
        } else if (reading.error) {
          assert.equal(v.status, 'Quenmara handed over a deck that could not be read: ' + reading.error, what);
          assert.deepEqual(v.cards, [], what);
        } else {
          assert.equal(v.status, `Loaded ${reading.cards.length} cards from Quenmara v1. Edits stay here until you save.`, what);
          checkAccepted(v, reading, what, { handoff: true });
        }
        assertSound(ctx, await fiddle(r.int(4)), what + ' (then edited)');
        continue;
      }

      const junk = r.chance(0.03);   // bytes that are no UTF-8: never a JSON text
      const bytes = junk ? Buffer.concat([Buffer.from(text), Buffer.from([0xff, 0xfe, 0x80])]) : Buffer.from(text);
      const { was, now: v, found } = await page.evaluate(([encoded, before, after]) => window.__choose(encoded, 'deck.json', before, after),
        [bytes.toString('base64'), r.chance(0.5) ? r.int(4) : -1, r.int(4)]);
      assertSound(ctx, found, what);
      const reading = nestingOf(text) > MAX_NESTING ? { error: TOO_DEEP } : parsed && !junk ? expectedReading(root) : null;
      if (!reading || reading.error) {
        if (reading) assert.equal(v.status, reading.error, what);
        else assert.match(v.status, /^That file is not valid JSON: /, what);
        assert.equal(v.statusClass, 'status error', what);
        assert.deepEqual(v.snap, was.snap, what);
      } else {
        assert.equal(v.status, `Opened deck.json: ${reading.cards.length} cards.`, what);
        checkAccepted(v, reading, what, { handoff: false });
      }
    }
    await ctx.close();
  });
});
